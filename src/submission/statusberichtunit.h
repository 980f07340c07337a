#pragma once

#include "common/stringtable.h"
#include "submission/ruler.h"
#include "ui/formmitinfofenster.h"

#include <QDialog>
#include <QUrl>
#include <array>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPrinter;
class QSpinBox;
class QTextCharFormat;
class QTextEdit;
class QToolBar;

namespace vt {

class TVTProjectData;

// The file and print dialogs of the report editor; tests put scripted ones
// in their place. An empty path means the user cancelled.
struct TReportEditorDialogs {
    // The file to open and whether to open it read-only.
    std::function<QString(QWidget *parent, const QString &folder, const QString &filter, bool *readOnly)> open;
    // The file to save as; the dialog asks nothing about overwriting.
    std::function<QString(QWidget *parent, const QString &folder, const QString &filter, const QString &name)> save;
    // Sets up the printer; false when cancelled.
    std::function<bool(QWidget *parent, QPrinter &printer)> print;
};

// The status report editor: reads, edits, prints and saves the RTF status
// reports (and plain text files).
class tfrmstatusbericht : public QDialog, public TfrmVT
{
    Q_OBJECT
public:
    explicit tfrmstatusbericht(QWidget *parent = nullptr);
    ~tfrmstatusbericht() override;

    void SetProject(TVTProjectData *project) { m_project = project; }
    // Opened when the window is shown, if the file exists.
    void SetFileToOpen(const QString &path) { m_fileToOpen = path; }
    void SetOpenFolder(const QString &folder) { m_openFolder = folder; }
    void SetSkipFocus(bool skip) { m_skipFocus = skip; }
    void SetDialogs(const TReportEditorDialogs &dialogs) { m_dialogs = dialogs; }

    // The path being edited; empty while the document has no name.
    QString FileName() const { return m_unnamed ? QString() : m_fileName; }
    bool Saved() const { return m_saved; }
    bool Modified() const;

    // Loads path (RTF, or plain text); on failure says so and keeps the text.
    bool LoadFile(const QString &path);
    // Asks whether to save a modified text; false ends the asking command.
    bool QuerySaveChanges();
    void FileOpen();
    bool FileSave();
    bool FileSaveAs();
    void FilePrint();
    void FileExit();
    // Prints the text with the file name as the job's title.
    void PrintTo(QPrinter &printer);
    void SelectionChange();
    // Escape and the window's close button ask about saving, too.
    void reject() override;

    QTextEdit *RichEdit1 = nullptr;
    TRuler *Ruler = nullptr;
    QComboBox *FontName = nullptr;
    QSpinBox *FontSize = nullptr;
    QAction *OpenButton = nullptr, *SaveButton = nullptr, *PrintButton = nullptr, *UndoButton = nullptr,
            *CutButton = nullptr, *CopyButton = nullptr, *PasteButton = nullptr, *BoldButton = nullptr,
            *ItalicButton = nullptr, *UnderlineButton = nullptr, *LeftAlign = nullptr, *CenterAlign = nullptr,
            *RightAlign = nullptr, *BulletsButton = nullptr;
    QAction *FileOpenItem = nullptr, *FileSaveItem = nullptr, *FileSaveAsItem = nullptr, *FilePrintItem = nullptr,
            *FileExitItem = nullptr, *EditUndoItem = nullptr, *EditCutItem = nullptr, *EditCopyItem = nullptr,
            *EditPasteItem = nullptr, *EditFontItem = nullptr;
    QLabel *StatusPanels[3] = {};

    // The picture numbers of the bold, italic and underline buttons for an
    // interface language.
    static std::array<int, 3> StylePictures(int language);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    void buildToolBar(QToolBar *bar);
    void applyLanguage();
    void setFileName(const QString &path, bool unnamed);
    void updateCaption();
    void markSaved();
    bool confirmLoss(const QString &path);
    bool writeFile(const QString &path);
    void richEditChange();
    void updatePaste();
    void applyFormattingRect();
    void mergeCharFormat(const QTextCharFormat &format);
    void setIndents(const TIndents &indents);
    void selectFont();
    void alignButtonClick(int tag);
    void bulletsButtonClick(bool down);
    bool dropFiles(const QList<QUrl> &urls);

    StringTable m_st{QStringLiteral("statusbericht")};
    TReportEditorDialogs m_dialogs;
    TVTProjectData *m_project = nullptr;
    QString m_fileName;
    bool m_unnamed = true;
    QString m_fileToOpen;
    QString m_openFolder;
    bool m_skipFocus = false;
    bool m_saved = false;
    int m_lost = 0; // RtfLostContent the opened file held: a save would remove it
    bool m_updating = false;
    QMenu *m_fileMenu = nullptr, *m_editMenu = nullptr;
};

} // namespace vt
