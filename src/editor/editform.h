#pragma once

#include "common/qttranslations.h"

#include <QDialog>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPrinter;
class QRadioButton;

namespace vt::editor {

// The find dialog: search text, direction, match case, global.
class TFindDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TFindDlg(QWidget *parent = nullptr);
    QLineEdit *SearchText;
    QRadioButton *Forward;
    QRadioButton *Backward;
    QCheckBox *MatchCase;
    QCheckBox *Global;
};

// The replace dialog, created for each use.
class TReplDlg : public QDialog
{
    Q_OBJECT
public:
    enum Result { Cancelled, One, All };
    explicit TReplDlg(QWidget *parent = nullptr);
    QLineEdit *FindText;
    QLineEdit *ReplaceText;
    QCheckBox *MatchCase;
    QCheckBox *WholeWord;
    QCheckBox *Global;
    QRadioButton *Forward;
    QRadioButton *Backward;
};

// A plain-text editor window: open, save with a backup, find and replace, go
// to a line, print and send by mail. It keeps the encoding a file was read in
// and asks before unsaved text is discarded.
class TEditForm : public QDialog
{
    Q_OBJECT
public:
    explicit TEditForm(QWidget *parent = nullptr);
    ~TEditForm() override;

    // Makes the file the editor's file and opens it (a missing file is a new,
    // empty text of that name).
    bool LoadFile(const QString &fileName);
    bool SaveFile(const QString &fileName);
    QString FileName() const { return m_fileName; }
    bool Modified() const;
    // False when the user cancelled or the save failed.
    bool ConfirmDiscard();

    void NewExecute();
    void OpenExecute();
    bool SaveExecute();
    bool SaveAsExecute();
    void PrintExecute();
    // Prints all lines, or the selected ones, onto the printer.
    void PrintTo(QPrinter &printer, bool selectionOnly);
    void SendExecute();
    void FindExecute();
    void FindNextExecute();
    void ReplaceExecute();
    void GotoLineExecute();
    // Searches from the caret; false when nothing was found (after the message).
    bool Find(const QString &text, bool backward, bool matchCase, bool global, bool wholeWord = false);
    // Replaces every occurrence; the number replaced.
    int ReplaceAll(const QString &text, const QString &replacement, bool matchCase, bool wholeWord);

    // How the Tab key fills: spaces to the next stop, a tab character, or
    // spaces up to the next word start of the line above.
    enum TabType { FixedTabs, RealTabs, SmartTabs };
    void SetTabType(TabType type);
    TabType tabType() const { return m_tabType; }
    // The number questions: a text that is no positive number is ignored.
    bool SetTabSize(const QString &text);
    int tabSize() const { return m_tabSize; }
    bool SetWrapColumn(const QString &text);
    int wrapColumn() const { return m_wrapColumn; }
    void SetWrapToWindow(bool on);
    void SetWordStar(bool on);
    bool wordStar() const { return m_wordStar; }
    // The two fixed files of the menu bar, in the program folder.
    static QString formSectionFile();
    static QString htmlFile();
    static bool isFixedFile(const QString &fileName);

    QPlainTextEdit *Editor = nullptr;
    TFindDlg *FindDlg = nullptr;
    QAction *AutoIndentAction = nullptr;
    QAction *WrapAction = nullptr;
    QAction *WrapToWindowAction = nullptr;
    QAction *WrapColumnAction = nullptr;
    QAction *WordStarAction = nullptr;
    QAction *TabActions[3] = {};
    QAction *BackupAction = nullptr;
    QAction *FindNextAction = nullptr;
    // Entries whose state follows the text, the selection and the clipboard.
    QAction *PrintAction = nullptr;
    QAction *SaveAction = nullptr;
    QAction *SaveAsAction = nullptr;
    QAction *UndoAction = nullptr;
    QAction *RedoAction = nullptr;
    QAction *CutAction = nullptr;
    QAction *CopyAction = nullptr;
    QAction *PasteAction = nullptr;
    QAction *SelectAllAction = nullptr;
    QAction *FindAction = nullptr;
    QAction *ReplaceAction = nullptr;
    QAction *GotoLineAction = nullptr;

    // The text of a status panel (0..5).
    QString StatusText(int panel) const;
    // Brings the enabled states of the menu entries up to date, Paste too.
    void updateMenus();

    // Starts the mail program; tests replace it.
    using MailLauncher = std::function<bool(const QString &program, const QStringList &arguments)>;
    static void setMailLauncher(MailLauncher launcher);

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Copies the file about to be replaced to "<name>.BAK"; false (after the
    // message) when that failed, and the save does not go on.
    bool writeBackup(const QString &fileName);
    void updateCaption();
    void updateStatus();
    void updateEntries(); // all but Paste, which asks the clipboard
    QPrinter &printer();
    // The size of the text as saved, kept per line so that typing encodes
    // only the lines it changes.
    qint64 byteCount();
    void textChanged(int position, int added);
    void applyTabs();
    void applyWrap();
    void insertTab();
    bool wordStarKey(int key, bool apply);

    QString m_fileName;
    bool m_utf8 = true;
    TabType m_tabType = RealTabs;
    int m_tabSize = 8;
    int m_wrapColumn = 80;
    bool m_wrapToWindow = false;
    bool m_wordStar = false;
    bool m_bytesKnown = false;
    qint64 m_bytes = 0;
    std::unique_ptr<QPrinter> m_printer; // shared by Print setup and Print
    // Qt's menus, key names and dialogs speak English while the window is up.
    std::unique_ptr<QtTextsInEnglish> m_qtEnglish;
    QLabel *m_status[6] = {};
};

} // namespace vt::editor
