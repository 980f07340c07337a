#pragma once

#include "common/stringtable.h"
#include "sitecheck/engine/filelist.h"
#include "sitecheck/engine/htmlvalidator.h"
#include "sitecheck/toolentry.h"

#include <QMainWindow>

#include <memory>
#include <vector>

class QAction;
class QDockWidget;
class QLabel;
class QListWidget;
class QStackedWidget;
class QTableWidget;
class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;
class QSplitter;
class QToolBar;

namespace vt {

class TEmbeddedBrowser;
class TfrmTextEditor;

// "Validator messages": one row per message; double click edits the source
// at the message's line.
class TfrmResults : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmResults(QWidget *parent = nullptr);

    QListWidget *lvMessages;
    QLabel *lbTip;

    void Clear();
    // Appends the rows in one go: a list of tens of thousands fills at once.
    void AddMessages(std::vector<THTMLMessage> Messages);
    // The "no errors" line, when the list is empty.
    void AddNoErrorLine();
    const std::vector<THTMLMessage> &Messages() const { return FMessages; }
    bool OnlyNoErrorLine() const;
    void DeleteRows(bool Errors);
    // False with *Error naming the file and the reason.
    bool SaveToFile(const QString &Path, QString *Error = nullptr) const;

    // Of the hub's run that filled the list, for its report: how many pages
    // were validated, and whether they are a local site's files.
    int PageCount = 0;
    bool LocalSite = false;

signals:
    void GoToMessage(const THTMLMessage &Message, bool Edit);

private:
    void ApplyLanguage();
    void UpdateMenu();
    StringTable m_st{QStringLiteral("validator")};
    std::vector<THTMLMessage> FMessages;
    QList<QAction *> m_menu;
};

// The HTML validator: one document in the source editor, validated against
// the chosen DTD, with its tag tree and a preview.
class TfrmValidator : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfrmValidator(QWidget *parent = nullptr);
    ~TfrmValidator() override;

    QString DocumentFile;
    QString DocumentURL;
    bool DocumentOpen = false;
    bool HubDriven = false;
    TFileListRef PageList; // the hub's, while the hub keeps it

    // Pages are read whole into the editor; bigger ones are refused, and
    // none that big is saved.
    static constexpr qint64 kMaxDocumentBytes = 64LL * 1024 * 1024;
    enum class TEncoding { Utf8, Utf8WithMark, Windows1252, Latin1 };

    TfrmTextEditor *Editor() const { return m_editor; }
    TfrmResults *Results() const { return m_results; }
    QAction *aSave, *aSaveAs, *aPrint, *aValidate, *aShowTags, *aPreview;
    QTreeWidget *tvTags;
    QStackedWidget *Pages;

    // False, with the window unchanged, when the document cannot be read.
    bool OpenDocument(const QString &Name);
    // Asks whenever the editor's text is modified, a new text's too.
    bool CanLeaveDocument();
    // Fetches a web page the hub's list does not hold, with a wait window
    // whose Cancel ends it; false (the user told why, unless cancelled)
    // when no page came.
    bool FetchPage(const QString &Url, QByteArray &Bytes);
    // A text without a file of its own asks for one.
    bool SaveDocument();
    bool AskSaveDocumentAs();
    bool SaveDocumentAs(const QString &Path);
    // Validates the editor's text into the message list; the number of messages.
    int ValidateDocument();
    QString DocumentName() const { return DocumentFile.isEmpty() ? DocumentURL : DocumentFile; }
    // The file a save writes to: the document's own, or that of a local page
    // taken from the hub's list; empty for a page of the web or a new text.
    QString DocumentPath() const;
    // Validates Text as Name into the message list (the hub's pages).
    void ValidateText(const QByteArray &Text, const QString &Name);
    // The messages of Text validated as Name with the current options.
    std::vector<THTMLMessage> ValidatePage(const QByteArray &Text, const QString &Name);
    // Opens the message's document when another one is shown and goes to its
    // line (selected to edit, or only shown).
    void GoToMessage(const THTMLMessage &Message, bool Edit);
    // The address the preview shows the editor's text as: relative links
    // resolve against it.
    QUrl PreviewBase() const;
    TEmbeddedBrowser *Preview() const { return m_preview; }
    QToolBar *pnToolBar;
    QAction *Maintoolbar1;
    QSplitter *spTags, *spDetails;

    // Placement, tool bars, docks and splitters in "check.ini" [HTMLVALIDATOR].
    void RestorePlacement();
    // Into check.ini; a failure is told with the reason unless Quiet (the
    // window going away with the program), when it is only logged.
    bool SavePlacement(bool Quiet = false) const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void ApplyLanguage();
    void UpdateCaption();
    void EnableDocumentActions();
    void ShowTags(bool On);
    void UpdateToggleHints();
    const THierarchyNode *TagNodeOf(const QTreeWidgetItem *Item) const;
    // What the details memo shows for a node of the tag tree.
    QString TagNodeText(const THierarchyNode &Node) const;
    void ShowPreview(bool On);
    void DockResults();

    StringTable m_st{QStringLiteral("validator")};
    TfrmTextEditor *m_editor;
    TfrmResults *m_results;
    QDockWidget *m_dock;
    QTextEdit *memoText;
    QTableWidget *sgParams;
    TEmbeddedBrowser *m_preview = nullptr;
    QList<QAction *> m_barActions;
    THTMLValidator m_validator;
    // The parse the tag tree shows; its items point into it.
    std::unique_ptr<THTMLParser> m_tagParser;
    // Text below an element up to this size shows in the details memo.
    static constexpr size_t kMaxTagText = 1 << 20;
    TEncoding m_encoding = TEncoding::Utf8; // the document's, kept on saving
    QMenu *mnEdit;
};

TfrmValidator *ValidatorWindow();
TfrmValidator *EnsureValidatorWindow();
void ValidatorEntry(const QString &Root, TFileList *FileList, const TToolStartEvent &OnStart,
                    const TToolProgressEvent &OnProgress, const TToolEndEvent &OnEnd, QWidget *ReportParent);
bool ValidatorReport(QStringList &List);
// The message list of the hub's "HTML Validator" tab, once the entry has run.
TfrmResults *ValidatorHubResults();
// Lets the validator take input while a modal window is open: call before it is shown.
void PrepareValidatorModality(TfrmValidator *Window);
// Tools > HTML editor: the validator shown modally, released when closed.
void RunHtmlEditor();
// The first argument after the program's name that names an .htm or .html
// file ("--data-dir DIR" and other options passed over); empty when none.
QString HtmlDocumentArgument(const QStringList &Arguments);

} // namespace vt
