/*
 * Runs the HTML validator: a main window that loads one page into a text editor, checks it, shows
 * it as a tag tree or a rendered preview, and saves it in the encoding it was read in. Pages come
 * from the checked page list, the web or the disk, and OpenDocument changes the current document
 * once the bytes are in hand. Messages are kept in a list widget that exists twice, one docked in
 * the window and one filled for the hub by ValidatorEntry; both get their messages from
 * ValidatePage. Activating a message emits GoToMessage, which opens the page if it is not the
 * current one and moves the editor there. The window is reached through a guarded global pointer,
 * so code that lets events run must test its pointers again afterwards.
 */
#include "sitecheck/valmain.h"

#include "common/inifile.h"
#include "common/net/failuretext.h"
#include "common/net/http.h"
#include "common/messages.h"
#include "common/safefile.h"
#include "common/regularfile.h"
#include "common/safefile.h"
#include "common/textcodec.h"
#include "sitecheck/checkini.h"
#include "sitecheck/chkmain.h"
#include "sitecheck/engine/asciitext.h"
#include "sitecheck/engine/filelist.h"
#include "sitecheck/engine/htmlparser.h"
#include "sitecheck/engine/htmltext.h"
#include "sitecheck/engine/linkchecker.h"
#include "sitecheck/engine/reporter.h"
#include "sitecheck/texteditor.h"
#include "sitecheck/valoptions.h"
#include "ui/embeddedbrowser.h"
#include "ui/fetchurl.h"
#include "ui/windowplacement.h"
#include "ui/languagefollow.h"
#include "ui/modalkeeper.h"
#include "ui/toolbarkeys.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QEventLoop>
#include <QRegularExpression>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>
#include <stack>

namespace vt {

namespace {

// Becomes null by itself when the window is destroyed, as happens on close after RunHtmlEditor;
// EnsureValidatorWindow then builds a new one.
QPointer<TfrmValidator> g_window;

// Kind is tested before IsError, so the line saying there are no errors gets the information
// picture whatever its error flag holds.
QIcon KindIcon(const THTMLMessage &m)
{
    const QStyle *style = QApplication::style();
    if (m.Kind == mkNoErrors)
        return style->standardIcon(QStyle::SP_MessageBoxInformation);
    return style->standardIcon(m.IsError ? QStyle::SP_MessageBoxCritical : QStyle::SP_MessageBoxWarning);
}

const QString kSection = QStringLiteral("HTMLVALIDATOR");
// Raised whenever the tool bars or docks change, so an older layout is not applied.
constexpr int kLayoutVersion = 1;

// Reads a stored list such as "300,600" as a whole or not at all. "300,x" and "300,-1" both give
// an empty list, as does "0,0". RestorePlacement compares the length with the splitter's pane
// count, so an empty list leaves the default sizes in place.
QList<int> ReadSizes(const IniFile &Ini, const QString &Key)
{
    QList<int> sizes;
    for (const QString &part : Ini.readString(kSection, Key).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int v = part.trimmed().toInt(&ok);
        if (!ok || v < 0 || v > 100000)
            return {};
        sizes << v;
    }
    // A splitter never shown has no sizes worth keeping.
    return std::accumulate(sizes.begin(), sizes.end(), 0) > 0 ? sizes : QList<int>();
}

// The pictures of the tag tree: 0 the document, 1 comments and declarations,
// 2 tables, 3 forms, 4 text, 5 any other element.
QIcon TagPicture(int Index)
{
    // A static inside the function is built on the first call, when the application object already
    // exists, and not at program start. Index is not checked and must be 0 to 5.
    static const QIcon pictures[] = {
        QIcon(QStringLiteral(":/pictures/TAGTREE_0.svg")), QIcon(QStringLiteral(":/pictures/TAGTREE_1.svg")),
        QIcon(QStringLiteral(":/pictures/TAGTREE_2.svg")), QIcon(QStringLiteral(":/pictures/TAGTREE_3.svg")),
        QIcon(QStringLiteral(":/pictures/TAGTREE_4.svg")), QIcon(QStringLiteral(":/pictures/TAGTREE_5.svg")),
    };
    return pictures[Index];
}

// Never gives 0, which ShowTags sets itself on the root item. Elements and CDATA nodes are told
// apart by name without regard to case, so "TABLE" gives 2, "form" gives 3 and "div" gives 5.
int TagPictureIndex(const THierarchyNode &Node)
{
    switch (Node.Kind) {
    case nkText:
        return 4;
    case nkElement:
    case nkCData:
        if (ascii::IEquals(Node.Name, "table"))
            return 2;
        return ascii::IEquals(Node.Name, "form") ? 3 : 5;
    default:
        return 1;
    }
}

// The charset a page declares in a META or an XML declaration near its
// start, lower case; empty when none.
QString DeclaredCharset(const QByteArray &Bytes)
{
    // Takes the first match wherever it stands in the markup. With encoding="ISO-8859-1" the quote
    // is skipped and the name is captured, then lowered to iso-8859-1, the form the callers
    // compare with.
    static const QRegularExpression declared(QStringLiteral("(?:charset|encoding)\\s*=\\s*[\"']?\\s*([A-Za-z0-9._:-]+)"),
                                             QRegularExpression::CaseInsensitiveOption);
    // Latin-1 turns each byte into one character, so bytes in an unknown encoding can be searched
    // without a decoding failure. A declaration that starts beyond the first 4096 bytes is not
    // seen.
    return declared.match(QString::fromLatin1(Bytes.left(4096))).captured(1).toLower();
}

// Expects a lower-case name. "iso-8859-1" shrinks to "iso88591", 8 characters, and matches;
// "iso_8859-1:1987" matches because a colon follows. "iso-8859-15" becomes "iso885915", where the
// ninth character is "5", and is rejected: a plain prefix test would confuse the two charsets.
bool IsLatin1Name(QString Charset)
{
    Charset.remove(QLatin1Char('-')).remove(QLatin1Char('_'));
    return Charset.startsWith(u"iso88591") ? Charset.size() == 8 || Charset.mid(8).startsWith(u':')
                                           : Charset == u"latin1" || Charset == u"l1" || Charset == u"cp819";
}

// How a page is written again. Bytes that are not UTF-8 were read as
// Windows-1252 and are written so again, or as ISO-8859-1 where the page says
// so; a page of ASCII alone reads the same either way, so the charset it
// declares decides. A UTF-8 mark is kept: without it a page that declares no
// charset would no longer read as UTF-8.
TfrmValidator::TEncoding EncodingOf(const QByteArray &Bytes)
{
    using TEncoding = TfrmValidator::TEncoding;
    // The mark outranks the declared charset, so it is looked for before the declaration is read.
    if (Bytes.startsWith("\xEF\xBB\xBF"))
        return TEncoding::Utf8WithMark;
    const QString charset = DeclaredCharset(Bytes);
    if (isValidUtf8(Bytes)) {
        const bool ascii = std::none_of(Bytes.begin(), Bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
        // Bytes above 0x7F that form valid UTF-8 settle the matter whatever the page declares. An
        // ASCII page declaring iso-8859-1 falls through to Latin1, so an "é" typed later is
        // written as the single byte 0xE9 that its declaration calls for.
        if (!ascii || charset.isEmpty() || charset == u"utf-8" || charset == u"utf8")
            return TEncoding::Utf8;
    }
    return IsLatin1Name(charset) ? TEncoding::Latin1 : TEncoding::Windows1252;
}

// The text in Windows-1252 or ISO-8859-1; a character the code page cannot
// hold becomes a numeric character reference, so the page keeps its encoding
// and its text. ISO-8859-1 has control characters where Windows-1252 has
// "€" and the like, so those are references there too.
QByteArray SingleByteWithReferences(const QString &Text, bool Latin1)
{
    QByteArray out;
    out.reserve(Text.size());
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const char16_t u = Text[i].unicode();
        // Zero stands for "no such byte" here. "€" (U+20AC) becomes 0x80 in Windows-1252, while
        // for Latin-1 it gives 0 and ends up as &#8364;. Under Latin-1 the range U+0080 to U+009F
        // gives 0 as well.
        const unsigned char byte = u < 0x80 ? static_cast<unsigned char>(u)
                                   : Latin1 ? (u >= 0xA0 && u <= 0xFF ? static_cast<unsigned char>(u) : 0)
                                            : windows1252Byte(u);
        // A real U+0000 also yields byte 0, so it is let through by its own test and not turned
        // into a reference.
        if (byte != 0 || u == 0) {
            out += static_cast<char>(byte);
            continue;
        }
        char32_t code = u;
        // A character outside the basic plane takes two UTF-16 units but must become one
        // reference: D83D DE00 is joined to U+1F600 and written as &#128512;. The extra step of i
        // keeps the low half from being written again. An unpaired half is written with its own
        // number.
        if (Text[i].isHighSurrogate() && i + 1 < Text.size() && Text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(Text[i], Text[i + 1]);
            ++i;
        }
        out += "&#" + QByteArray::number(uint(code)) + ';';
    }
    return out;
}

// True for an empty text too. ShowTags uses it to leave out the white space between tags, which
// would otherwise fill the tree with empty nodes.
bool IsBlankText(const std::string &Text)
{
    return std::all_of(Text.begin(), Text.end(), [](char c) { return ascii::IsBlank(c); });
}

// The text of every text node below Node, in document order; false when it
// would pass Limit bytes.
bool InnerTextUpTo(const THierarchyNode &Node, size_t Limit, std::string &Out)
{
    Out.clear();
    // An explicit stack replaces recursion, so the nesting depth of a page costs heap memory and
    // not call stack.
    std::vector<const THierarchyNode *> pending{&Node};
    while (!pending.empty()) {
        const THierarchyNode *node = pending.back();
        pending.pop_back();
        if (node->Kind == nkText) {
            // Out never grows past Limit, so the subtraction cannot wrap around. With Limit 10 and
            // 7 bytes gathered, a text of 3 bytes still fits and one of 4 ends the walk. Out then
            // holds a partial text that the caller must not use.
            if (node->Text.size() > Limit - Out.size())
                return false;
            Out += node->Text;
            continue;
        }
        // Pushed last to first, so the first child is popped next and the texts come out in
        // document order.
        for (int i = node->ChildCount() - 1; i >= 0; --i)
            pending.push_back(node->Children(i));
    }
    return true;
}

// The counterpart of ReadSizes: {300, 600} is written as "300,600".
QString SizesText(const QList<int> &Sizes)
{
    QStringList parts;
    for (int v : Sizes)
        parts << QString::number(v);
    return parts.join(QLatin1Char(','));
}

} // namespace

// ---------------------------------------------------------------------------

TfrmResults::TfrmResults(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmResults"));
    lvMessages = new QListWidget(this);
    lvMessages->setObjectName(QStringLiteral("lvMessages"));
    lvMessages->setUniformItemSizes(true);
    lvMessages->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The actions added to the list below serve as its context menu, so there is no separate menu
    // to keep in step.
    lvMessages->setContextMenuPolicy(Qt::ActionsContextMenu);
    lbTip = new QLabel(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lvMessages, 1);
    layout->addWidget(lbTip);
    // The id has three uses: it is the object name, the key of the action's text in ApplyLanguage,
    // and, through its ending "Source", the mark by which UpdateMenu tells actions that need a
    // current row. Renaming one changes all of these.
    auto add = [this](const char *id, QKeySequence key, auto slot) {
        auto *a = new QAction(this);
        a->setObjectName(QString::fromLatin1(id));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, slot);
        lvMessages->addAction(a);
        m_menu << a;
    };
    // Row n of the list shows FMessages[n], and the code that fills or empties one does the same
    // to the other. The range test covers a current row of -1 and a row that has no message. The
    // line about no errors names no place in a page and leads nowhere.
    auto go = [this](bool edit) {
        const int row = lvMessages->currentRow();
        if (row >= 0 && row < int(FMessages.size()) && FMessages[size_t(row)].Kind != mkNoErrors)
            emit GoToMessage(FMessages[size_t(row)], edit);
    };
    add("mnShowSource", QKeySequence(Qt::CTRL | Qt::Key_V), [go] { go(false); });
    add("mnEditSource", QKeySequence(Qt::CTRL | Qt::Key_S), [go] { go(true); });
    add("mnDeleteErrors", {}, [this] { DeleteRows(true); });
    add("mnDeleteMessages", {}, [this] { DeleteRows(false); });
    add("mnSaveToFile", {}, [this] {
        const QString path = QFileDialog::getSaveFileName(this, m_st.text(QStringLiteral("ResIDS_1")), QString(),
                                                          QStringLiteral("*.txt"));
        QString why;
        if (!path.isEmpty() && !SaveToFile(path.endsWith(u".txt", Qt::CaseInsensitive) ? path : path + ".txt", &why))
            showError(m_st.text(QStringLiteral("IDS_17")).arg(why));
    });
    connect(lvMessages, &QListWidget::itemDoubleClicked, this, [go] { go(true); });
    connect(lvMessages, &QListWidget::currentRowChanged, this, [this](int row) {
        // Kind 0 means no tip, which also covers the row of -1 reported when nothing is current.
        // The number becomes part of the string key, so kind 3 looks up MessageTip3.
        const int kind = row >= 0 && row < int(FMessages.size()) ? FMessages[size_t(row)].Kind : 0;
        lbTip->setText(kind ? m_st.text(QStringLiteral("MessageTip%1").arg(kind)) : QString());
        UpdateMenu();
    });
    FollowLanguage(this, [this] { ApplyLanguage(); });
    UpdateMenu();
}

void TfrmResults::ApplyLanguage()
{
    setWindowTitle(m_st.text(QStringLiteral("ResultsCaption")));
    for (QAction *a : m_menu)
        a->setText(m_st.text(a->objectName()));
}

bool TfrmResults::OnlyNoErrorLine() const
{
    return !FMessages.empty() && FMessages.front().Kind == mkNoErrors;
}

// The two actions that go to the source need a current row; deleting and saving need a real
// message in the list. An empty list and the line about no errors both switch the whole menu off.
void TfrmResults::UpdateMenu()
{
    const bool any = !FMessages.empty() && !OnlyNoErrorLine();
    const bool selected = any && lvMessages->currentRow() >= 0;
    for (QAction *a : m_menu)
        a->setEnabled(a->objectName().endsWith(u"Source") ? selected : any);
}

// The menu is updated last because it is worked out from FMessages, which must already be empty by
// then.
void TfrmResults::Clear()
{
    lvMessages->clear();
    FMessages.clear();
    lbTip->clear();
    UpdateMenu();
}

// Appends to what is there, so ValidatorEntry can add one page after another to the same list.
// Callers that want a fresh list call Clear first.
void TfrmResults::AddMessages(std::vector<THTMLMessage> Messages)
{
    if (Messages.empty())
        return;
    lvMessages->setUpdatesEnabled(false);
    // Both pictures are looked up once for the batch by means of sample messages. KindIcon looks
    // at the error flag and at whether the kind is mkNoErrors, so other kinds would serve as well
    // as these two.
    const QIcon error = KindIcon({QString(), 0, 0, true, QString(), mkEndTag});
    const QIcon warning = KindIcon({QString(), 0, 0, false, QString(), mkBraces});
    for (THTMLMessage &m : Messages) {
        // The item takes its text before the message is moved into FMessages; the other way round
        // it would read a moved-from string.
        lvMessages->addItem(new QListWidgetItem(m.IsError ? error : warning, m.Text));
        FMessages.push_back(std::move(m));
    }
    lvMessages->setUpdatesEnabled(true);
    UpdateMenu();
}

// Does nothing once there are messages, so ValidatorEntry can call it at the end of a run without
// first looking at the outcome.
void TfrmResults::AddNoErrorLine()
{
    if (!FMessages.empty())
        return;
    // Only the text is filled in. OnlyNoErrorLine recognises the line by its kind, so this relies
    // on a default message being of kind mkNoErrors.
    THTMLMessage m;
    m.Text = m_st.text(QStringLiteral("strNoError"));
    lvMessages->addItem(new QListWidgetItem(KindIcon(m), m.Text));
    FMessages.push_back(m);
    UpdateMenu();
}

// True removes the errors and keeps the warnings, false does the reverse: of 3 errors and 2
// warnings, DeleteRows(true) leaves the 2 warnings. The list is rebuilt from the kept messages, so
// the current row is lost.
void TfrmResults::DeleteRows(bool Errors)
{
    std::vector<THTMLMessage> kept;
    for (THTMLMessage &m : FMessages)
        if (Errors ? !m.IsError : m.IsError)
            kept.push_back(std::move(m));
    // The line about no errors is not a warning the user chose to keep, so it is dropped in both
    // cases.
    kept.erase(std::remove_if(kept.begin(), kept.end(), [](const THTMLMessage &m) { return m.Kind == mkNoErrors; }),
               kept.end());
    // The kept messages were moved out of FMessages, which now holds emptied entries; it has to be
    // cleared before AddMessages fills it again.
    Clear();
    AddMessages(std::move(kept));
}

bool TfrmResults::SaveToFile(const QString &Path, QString *Error) const
{
    QByteArray bytes;
    for (const THTMLMessage &m : FMessages)
        bytes += m.Text.toUtf8() + '\n';
    return WriteFileAtomically(Path, bytes, Error);
}

// ---------------------------------------------------------------------------

TfrmValidator::TfrmValidator(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmValidator"));
    setAcceptDrops(true);
    // The preview's web view comes after the window is shown.
    KeepModalityWhenRecreated(this);
    // The order in which pages are added fixes their numbers: 0 the editor, 1 the tag tree, 2 the
    // preview. ShowTags, ShowPreview and GoToMessage use these numbers directly, so a page
    // inserted in between would break them.
    Pages = new QStackedWidget(this);
    m_editor = new TfrmTextEditor(Pages);
    Pages->addWidget(m_editor);
    spTags = new QSplitter(Pages);
    spTags->setObjectName(QStringLiteral("spTags"));
    tvTags = new QTreeWidget(spTags);
    tvTags->setHeaderHidden(true);
    // As wide as its widest shown node, so deep nodes are reached by scrolling.
    tvTags->header()->setStretchLastSection(false);
    tvTags->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tvTags->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    spDetails = new QSplitter(Qt::Vertical, spTags);
    spDetails->setObjectName(QStringLiteral("spDetails"));
    memoText = new QTextEdit(spDetails);
    memoText->setReadOnly(true);
    sgParams = new QTableWidget(0, 2, spDetails);
    sgParams->horizontalHeader()->setStretchLastSection(true);
    Pages->addWidget(spTags);
    // An empty holder with a layout keeps page 2 in place until ShowPreview creates the browser on
    // first use and adds it to this layout.
    auto *previewHost = new QWidget(Pages);
    new QVBoxLayout(previewHost);
    previewHost->layout()->setContentsMargins(0, 0, 0, 0);
    Pages->addWidget(previewHost);
    setCentralWidget(Pages);

    // Created without a parent; the dock takes ownership when the widget is set on it.
    m_results = new TfrmResults;
    m_dock = new QDockWidget(this);
    m_dock->setObjectName(QStringLiteral("dockResults"));
    m_dock->setWidget(m_results);
    addDockWidget(Qt::BottomDockWidgetArea, m_dock);
    m_dock->hide();

    // Actions start disabled and stay so until EnableDocumentActions finds a document or a typed
    // text. The id is also the key under which ApplyLanguage looks up the text.
    auto make = [this](const char *id, QKeySequence key, bool checkable = false) {
        auto *a = new QAction(this);
        a->setObjectName(QString::fromLatin1(id));
        a->setShortcut(key);
        a->setCheckable(checkable);
        a->setEnabled(false);
        return a;
    };
    aSave = make("aSave", QKeySequence(Qt::CTRL | Qt::Key_S));
    aSaveAs = make("aSaveAs", {});
    aPrint = make("aPrint", QKeySequence(Qt::CTRL | Qt::Key_P));
    aValidate = make("aValidate", QKeySequence(Qt::CTRL | Qt::Key_F9));
    aShowTags = make("aShowTags", QKeySequence(Qt::Key_F3), true);
    aPreview = make("aPreview", QKeySequence(Qt::CTRL | Qt::Key_W), true);
    connect(aSave, &QAction::triggered, this, [this] { SaveDocument(); });
    connect(aSaveAs, &QAction::triggered, this, [this] { AskSaveDocumentAs(); });
    connect(aPrint, &QAction::triggered, m_editor, &TfrmTextEditor::PrintDocument);
    connect(aValidate, &QAction::triggered, this, [this] { ValidateDocument(); });
    // Both views hang on toggled and not on triggered, so setChecked from code also runs ShowTags
    // or ShowPreview. That is how the views switch each other off and how other methods return to
    // the editor by unchecking them.
    connect(aShowTags, &QAction::toggled, this, [this](bool on) { ShowTags(on); });
    connect(aPreview, &QAction::toggled, this, [this](bool on) { ShowPreview(on); });

    auto *file = menuBar()->addMenu(QString());
    file->setObjectName(QStringLiteral("mnFile"));
    file->addActions({aSave, aSaveAs, aPrint});
    file->addSeparator();
    auto *exit = file->addAction(QString(), this, &QWidget::close);
    exit->setObjectName(QStringLiteral("mnExit"));
    mnEdit = menuBar()->addMenu(QString());
    mnEdit->setObjectName(QStringLiteral("mnEdit"));
    mnEdit->addActions(m_editor->PopupMenu1->actions());
    auto *view = menuBar()->addMenu(QString());
    view->setObjectName(QStringLiteral("mnView"));
    view->addActions({aValidate, aShowTags, aPreview});
    pnToolBar = addToolBar(QString());
    pnToolBar->setObjectName(QStringLiteral("pnToolBar"));
    pnToolBar->addActions({aSave, aPrint, aValidate, aShowTags, aPreview});
    MakeToolBarTabStops(pnToolBar);
    view->addSeparator();
    auto *toolbars = view->addMenu(QString());
    toolbars->setObjectName(QStringLiteral("mnToolbars"));
    // Ties a menu entry to a bar in both directions. The state is read with isHidden and not
    // isVisible, since a bar in a window that is not on screen is not visible although nobody
    // switched it off.
    auto toggle = [this, toolbars](const char *id, QToolBar *bar) {
        QAction *a = toolbars->addAction(QString());
        a->setObjectName(QString::fromLatin1(id));
        a->setCheckable(true);
        a->setChecked(!bar->isHidden());
        connect(a, &QAction::toggled, bar, &QWidget::setVisible);
        connect(bar, &QToolBar::visibilityChanged, a, [a, bar] { a->setChecked(!bar->isHidden()); });
        // A bar hidden before the window shows sends no signal.
        connect(toolbars, &QMenu::aboutToShow, a, [a, bar] { a->setChecked(!bar->isHidden()); });
        // RestorePlacement finds the bar again through this property when it sets the check marks
        // after loading the layout.
        a->setProperty("vtBar", QVariant::fromValue<QObject *>(bar));
        m_barActions << a;
        return a;
    };
    Maintoolbar1 = toggle("Maintoolbar1", pnToolBar);
    toggle("mnEditorCommands", m_editor->pnEditAction);
    toggle("mnFontEditor", m_editor->pnFont);
    view->addAction(m_dock->toggleViewAction());

    connect(m_results, &TfrmResults::GoToMessage, this, &TfrmValidator::GoToMessage);
    // Runs with no item when the tree is emptied, and with a null node for the root item, which
    // carries no node. In both cases the two panes are just cleared.
    connect(tvTags, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        memoText->clear();
        sgParams->setRowCount(0);
        const THierarchyNode *node = item ? TagNodeOf(item) : nullptr;
        if (!node)
            return;
        memoText->setPlainText(TagNodeText(*node));
        sgParams->setRowCount(int(node->Attributes.size()));
        for (int i = 0; i < int(node->Attributes.size()); ++i) {
            const QString entry = QString::fromStdString(node->Attributes[size_t(i)]);
            // Splits at the first equals sign only, so "href=a?x=1" gives the name "href" and the
            // value "a?x=1". An attribute without one, such as "checked", fills the name column
            // and leaves the value empty.
            const qsizetype eq = entry.indexOf(QLatin1Char('='));
            sgParams->setItem(i, 0, new QTableWidgetItem(eq < 0 ? entry : entry.left(eq)));
            sgParams->setItem(i, 1, new QTableWidgetItem(eq < 0 ? QString() : entry.mid(eq + 1)));
        }
    });
    connect(m_editor, &TfrmTextEditor::ModifiedChanged, this, [this] {
        UpdateCaption();
        EnableDocumentActions();
    });
    // Escape leaves as every other way out does, through the same question.
    auto *escape = new QAction(this);
    escape->setObjectName(QStringLiteral("aEscape"));
    escape->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(escape, &QAction::triggered, this, &QWidget::close);
    addAction(escape);
    FollowLanguage(this, [this] { ApplyLanguage(); });
    resize(900, 650);
    // Must come last: restoreState finds tool bars and docks by object name, so they have to exist
    // and be named before the stored layout is applied.
    RestorePlacement();
}

void TfrmValidator::GoToMessage(const THTMLMessage &m, bool Edit)
{
    if (m.FileName != DocumentName()) {
        if (!CanLeaveDocument())
            return;
        // Keeps OpenDocument from clearing the window's message list. The message in hand may be
        // an entry of that very list, and it is still read below for its line and column.
        HubDriven = true;
        const bool opened = OpenDocument(m.FileName);
        HubDriven = false;
        if (!opened)
            return;
    }
    // Unchecking runs the toggled handlers, which leave the tag tree or the preview, so the editor
    // is in front before the cursor moves.
    aShowTags->setChecked(false);
    aPreview->setChecked(false);
    Pages->setCurrentIndex(0);
    m_editor->GotoLineCol(m.Line, m.Col, !Edit);
}

TfrmValidator::~TfrmValidator()
{
    // The tag tree's items point into the parse, which goes first.
    disconnect(tvTags, nullptr, this, nullptr);
    // Emptying the tree changes its current item; with the connection cut first, no handler runs
    // on a window that is being taken down.
    tvTags->clear();
    // A closed window has stored its placement in closeEvent and is no longer visible. This covers
    // a window destroyed while still on screen. Quiet mode turns a failed write into a logged
    // warning.
    if (isVisible())
        SavePlacement(true);
}

// Object names serve as string keys here, so an action or menu named in the constructor needs an
// entry of the same name in the string table.
void TfrmValidator::ApplyLanguage()
{
    for (QAction *a : {aSave, aSaveAs, aPrint, aValidate, aShowTags, aPreview})
        a->setText(m_st.text(a->objectName()));
    for (QMenu *m : menuBar()->findChildren<QMenu *>())
        if (!m->objectName().isEmpty())
            m->setTitle(m_st.text(m->objectName()));
    for (QAction *a : menuBar()->findChildren<QAction *>())
        if (a->objectName() == u"mnExit")
            a->setText(m_st.text(a->objectName()));
    m_dock->setWindowTitle(m_st.text(QStringLiteral("ResultsCaption")));
    // The dock names its menu entry after its title; the entry has a letter.
    m_dock->toggleViewAction()->setText(m_st.text(QStringLiteral("mnResults")));
    for (QAction *a : std::as_const(m_barActions))
        a->setText(m_st.text(a->objectName()));
    // The same string labels the menu entry, where "&" marks the access key; the title of the bar
    // is wanted without it.
    pnToolBar->setWindowTitle(m_st.text(QStringLiteral("Maintoolbar1")).remove(QLatin1Char('&')));
    sgParams->setHorizontalHeaderLabels({m_st.text(QStringLiteral("ParamName")), m_st.text(QStringLiteral("ParamValue"))});
    UpdateToggleHints();
    UpdateCaption();
}

// Gives for example "Caption [/home/page.htm] *". The star depends on the editor alone, so it also
// shows for a text typed while no document is open.
void TfrmValidator::UpdateCaption()
{
    const QString main = m_st.text(QStringLiteral("strMainCaption"));
    const QString name = DocumentName();
    setWindowTitle((DocumentOpen && !name.isEmpty() ? main + QStringLiteral(" [") + name + QStringLiteral("]") : main)
                   + (m_editor->Modified() ? QStringLiteral(" *") : QString()));
}

void TfrmValidator::EnableDocumentActions()
{
    // The first loop treats the six actions alike; the second then widens the rule for the two
    // save actions, so the order of the loops matters.
    for (QAction *a : {aSave, aSaveAs, aPrint, aValidate, aShowTags, aPreview})
        a->setEnabled(DocumentOpen);
    // A text typed without a document can be saved as one.
    for (QAction *a : {aSave, aSaveAs})
        a->setEnabled(DocumentOpen || m_editor->Modified());
}

bool TfrmValidator::OpenDocument(const QString &Name)
{
    // Everything is read first: a failed load changes nothing, so the
    // previous document keeps its name and Save never writes under another's.
    QByteArray bytes;
    // The page list is asked first, so a page that was checked opens with the text held there and
    // is neither fetched nor read again.
    const int listed = PageList ? PageList->IndexOf(Name) : -1;
    const bool web = Name.startsWith(u"http://", Qt::CaseInsensitive) || Name.startsWith(u"https://", Qt::CaseInsensitive);
    if (listed >= 0) {
        bytes = PageList->FileText(listed);
    } else if (web) {
        // A page the check listed but did not read (it checked one page,
        // not a folder) is fetched as the check fetches its pages.
        if (!FetchPage(Name, bytes))
            return false;
    } else {
        const QString path = PageList || Name.startsWith(u"file:", Qt::CaseInsensitive)
                                 ? QUrl(Name).toLocalFile().isEmpty() ? Name : QUrl(Name).toLocalFile()
                                 : Name;
        switch (readRegularFile(path, kMaxDocumentBytes, bytes)) {
        case FileReadResult::Ok:
            break;
        case FileReadResult::NotRegular:
            showError(m_st.text(QStringLiteral("NotRegularFile")).arg(path));
            return false;
        case FileReadResult::TooLarge:
            showError(m_st.text(QStringLiteral("FileTooLarge")).arg(path).arg(kMaxDocumentBytes / (1024 * 1024)));
            return false;
        default:
            showError(m_st.text(QStringLiteral("IDS_16")).arg(path));
            return false;
        }
    }
    // One of the two names is filled and the other cleared. DocumentPath and PreviewBase tell by
    // that whether the document has a file of its own or is known by its address.
    if ((PageList && listed >= 0) || web) {
        DocumentFile.clear();
        DocumentURL = Name;
    } else {
        DocumentFile = Name.startsWith(u"file:", Qt::CaseInsensitive) ? QUrl(Name).toLocalFile() : Name;
        DocumentURL.clear();
    }
    // Has to be worked out from the raw bytes, since the decoded text no longer shows how it was
    // stored. SaveDocumentAs relies on it later.
    m_encoding = EncodingOf(bytes);
    Pages->setCurrentIndex(0);
    show();
    m_editor->LoadText(decodeText(bytes));
    m_editor->setFocus();
    DocumentOpen = true;
    aShowTags->setChecked(false);
    aPreview->setChecked(false);
    EnableDocumentActions();
    UpdateCaption();
    // A document opened by the user makes the old messages meaningless; one opened by following a
    // message keeps the list the user is working through.
    if (!HubDriven) {
        m_results->Clear();
        m_dock->hide();
    }
    return true;
}

bool TfrmValidator::FetchPage(const QString &Url, QByteArray &Bytes)
{
    TCheckSettings settings = SingleFetchSettings();
    // The same limit holds for files from disk and for saving, so a page that can be fetched is
    // not too large for the other two ways.
    settings.MaxBodyBytes = kMaxDocumentBytes;
    net::Request request = PageRequest(Url, settings);
    request.followRedirects = true;
    // The wait window is modal, so its Cancel (and Escape) work above the
    // hub and this window, whichever is modal now. It has no parent: it
    // lives on the stack, whatever becomes of this window meanwhile.
    TfrmFetchURL wait;
    wait.setWindowModality(Qt::ApplicationModal);
    wait.show();
    net::Hooks hooks;
    hooks.abort = wait.abortToken();
    // The stage report is queued and may arrive after this function has returned and its wait
    // window is gone. The guarded pointer is null by then and the report is dropped.
    QPointer<TfrmFetchURL> bar(&wait);
    hooks.onStage = [bar](net::Stage stage) {
        QMetaObject::invokeMethod(
            qApp, [bar, stage] { if (bar) bar->StageReached(stage); }, Qt::QueuedConnection);
    };
    const QPointer<TfrmValidator> self(this);
    const net::Response reply = net::performInEventLoop(request, hooks);
    // The window may have gone while the fetch kept the events running.
    if (!self)
        return false;
    wait.hide();
    // The user's own cancel ends quietly. It is tested before the failures below, which show a
    // message.
    if (reply.aborted())
        return false;
    if (reply.capped()) {
        showError(m_st.text(QStringLiteral("PageTooLarge")).arg(Url).arg(kMaxDocumentBytes / (1024 * 1024)));
        return false;
    }
    // Any status outside 200 to 299 counts as not fetched, so the body of a 404 page never ends up
    // in the editor as if it were the document.
    if (!reply.completed() || reply.statusCode < 200 || reply.statusCode >= 300) {
        showError(m_st.text(QStringLiteral("PageNotFetched")).arg(Url, net::FailureText(reply)));
        return false;
    }
    Bytes = reply.body;
    return true;
}

// True means the caller may replace or close the text. After Yes the answer is that of the save
// itself, so a failed save or a cancelled file dialog keeps the user in the document.
bool TfrmValidator::CanLeaveDocument()
{
    if (!m_editor->Modified())
        return true;
    switch (askUser(MsgType::Confirmation, m_st.text(QStringLiteral("IDS_11")), MsgYes | MsgNo | MsgCancel, MsgYes)) {
    case MsgYes:
        return SaveDocument();
    case MsgNo:
        return true;
    default:
        return false;
    }
}

// Empty for a page known by a web address, which makes SaveDocument ask for a name. A file:
// address from the page list yields its local path and is saved without asking.
QString TfrmValidator::DocumentPath() const
{
    if (!DocumentFile.isEmpty())
        return DocumentFile;
    const QUrl url(DocumentURL);
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

bool TfrmValidator::SaveDocument()
{
    const QString path = DocumentPath();
    return path.isEmpty() ? AskSaveDocumentAs() : SaveDocumentAs(path);
}

bool TfrmValidator::AskSaveDocumentAs()
{
    const QString path = QFileDialog::getSaveFileName(this, m_st.text(QStringLiteral("SaveTitle")), DocumentPath(),
                                                      QStringLiteral("HTML (*.htm *.html);;* (*)"));
    if (path.isEmpty())
        return false;
    return SaveDocumentAs(QFileInfo(path).suffix().isEmpty() ? path + QStringLiteral(".htm") : path);
}

bool TfrmValidator::SaveDocumentAs(const QString &Path)
{
    const QString text = m_editor->reScript->text();
    // Kept in the encoding it was read in, whatever was typed.
    QByteArray bytes;
    switch (m_encoding) {
    case TEncoding::Utf8WithMark:
        bytes = "\xEF\xBB\xBF" + text.toUtf8();
        break;
    case TEncoding::Utf8:
        bytes = text.toUtf8();
        break;
    default:
        bytes = SingleByteWithReferences(text, m_encoding == TEncoding::Latin1);
    }
    // What is saved must open again.
    if (bytes.size() > kMaxDocumentBytes) {
        showError(m_st.text(QStringLiteral("SaveTooLarge")).arg(Path).arg(kMaxDocumentBytes / (1024 * 1024)));
        return false;
    }
    QString why;
    // On failure nothing below runs, so the text stays marked as modified and the document keeps
    // its former name.
    if (!WriteFileAtomically(Path, bytes, &why)) {
        showError(m_st.text(QStringLiteral("IDS_17")).arg(why));
        return false;
    }
    // A page of the hub's list saved to its own file keeps its address: the
    // hub's messages still lead to it.
    if (Path != DocumentPath()) {
        DocumentFile = Path;
        DocumentURL.clear();
    }
    // A new text becomes the document it was saved as.
    DocumentOpen = true;
    m_editor->SetModified(false);
    EnableDocumentActions();
    UpdateCaption();
    return true;
}

void TfrmValidator::ValidateText(const QByteArray &Text, const QString &Name)
{
    m_results->AddMessages(ValidatePage(Text, Name));
}

// Returns the messages and leaves the window's own list alone, which lets ValidatorEntry use it
// for the hub's list.
std::vector<THTMLMessage> TfrmValidator::ValidatePage(const QByteArray &Text, const QString &Name)
{
    TValidatorState &state = ValidatorState();
    // A negative Loaded means the settings have not been read yet, so the first check reads them.
    // Model and options are set anew for each page, so a change in the shared state takes effect
    // with the next one.
    if (state.Loaded < 0)
        state.Restore();
    m_validator.Model = &state.Model;
    m_validator.Options = state.Options;
    std::vector<THTMLMessage> messages;
    m_validator.Validate(std::string_view(Text.constData(), size_t(Text.size())), Name, messages);
    return messages;
}

void TfrmValidator::DockResults()
{
    if (m_dock->widget() != m_results) {
        m_results->setParent(nullptr);
        m_dock->setWidget(m_results);
    }
    // A widget that is given a new parent is hidden by Qt, so it has to be shown again explicitly,
    // besides the dock itself.
    m_results->show();
    m_dock->show();
}

int TfrmValidator::ValidateDocument()
{
    if (!DocumentOpen)
        return 0;
    aShowTags->setChecked(false);
    aPreview->setChecked(false);
    Pages->setCurrentIndex(0);
    m_results->Clear();
    // Checks the text in the editor and not the file, so unsaved changes are included and the line
    // numbers match what the user sees.
    ValidateText(m_editor->reScript->text().toUtf8(), DocumentName());
    // Counted before the line about no errors is added, so a clean page returns 0. The same 0
    // comes back when no document is open.
    const int count = int(m_results->Messages().size());
    if (count == 0) {
        m_results->AddNoErrorLine();
        statusBar()->showMessage(m_st.text(QStringLiteral("strNoError")));
        if (m_dock->widget() == m_results)
            m_dock->hide();
        showInformation(m_st.text(QStringLiteral("IDS_2")));
    } else {
        statusBar()->clearMessage();
        DockResults();
    }
    return count;
}

void TfrmValidator::ShowTags(bool On)
{
    UpdateToggleHints();
    if (!On) {
        // The page is changed only if the tree is the one showing, so switching the tree off does
        // not disturb another view.
        if (Pages->currentIndex() == 1)
            Pages->setCurrentIndex(0);
        return;
    }
    // Comes before the status message: switching the preview off runs ShowPreview, which clears
    // the status bar and returns to the editor.
    aPreview->setChecked(false);
    statusBar()->showMessage(m_st.text(QStringLiteral("strSWaitPlease")));
    // The items point into the parse tree: they go before the tree they show.
    tvTags->clear();
    // Kept as a member because the tree items store bare pointers to its nodes; they hold until
    // the next parse replaces it.
    m_tagParser = std::make_unique<THTMLParser>();
    const QByteArray text = m_editor->reScript->text().toUtf8();
    m_tagParser->Parse(std::string_view(text.constData(), size_t(text.size())));
    auto *root = new QTreeWidgetItem(tvTags, {m_st.text(QStringLiteral("TagTreeRoot"))});
    root->setIcon(0, TagPicture(0));
    // Iterative: a deeply nested page cannot exhaust the stack. An item
    // holds its node's name and picture only; the text below an element is
    // gathered when the element is selected, so the tree grows with the page
    // and not with its depth.
    std::stack<std::pair<const THierarchyNode *, QTreeWidgetItem *>> todo;
    todo.push({m_tagParser->Root(), root});
    while (!todo.empty()) {
        auto [node, item] = todo.top();
        todo.pop();
        // Walks the children from last to first and inserts each at the front, so children a, b, c
        // go in as c, b, a and end up in document order.
        for (int i = node->ChildCount() - 1; i >= 0; --i) {
            const THierarchyNode *child = node->Children(i);
            if (child->Kind == nkText && IsBlankText(child->Text))
                continue;
            auto *childItem = new QTreeWidgetItem({QString::fromStdString(child->Name)});
            childItem->setIcon(0, TagPicture(TagPictureIndex(*child)));
            childItem->setData(0, Qt::UserRole, QVariant::fromValue(quintptr(child)));
            item->insertChild(0, childItem);
            todo.push({child, childItem});
        }
    }
    root->setExpanded(true);
    tvTags->scrollToTop();
    Pages->setCurrentIndex(1);
    statusBar()->clearMessage();
}

// Reads back the pointer ShowTags stored in the item. The root item has none stored, so the value
// is 0 and the result null, which callers must test for.
const THierarchyNode *TfrmValidator::TagNodeOf(const QTreeWidgetItem *Item) const
{
    return reinterpret_cast<const THierarchyNode *>(Item->data(0, Qt::UserRole).value<quintptr>());
}

QString TfrmValidator::TagNodeText(const THierarchyNode &Node) const
{
    if (Node.Kind != nkElement)
        return QString::fromStdString(Node.Text);
    std::string text;
    // The limit counts the bytes before entities are decoded. An element whose text would exceed
    // it shows a message in place of a cut-off text.
    if (!InnerTextUpTo(Node, kMaxTagText, text))
        return m_st.text(QStringLiteral("IDS_3"));
    text = DecodeEntities(text);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

void TfrmValidator::UpdateToggleHints()
{
    // While a page other than the editor shows, its button leads back.
    const QString back = m_st.text(QStringLiteral("strSBackToEdit"));
    for (QAction *a : {aShowTags, aPreview}) {
        const bool on = a->isChecked();
        a->setToolTip(on ? back.section(QLatin1Char('|'), 0, 0) : QString());
        a->setStatusTip(on ? back.section(QLatin1Char('|'), 1) : QString());
    }
}

// Serves twice in ShowPreview: it goes to the browser along with the text, and the address of a
// finished load is compared with it. A local file address is rebuilt from its path, so both uses
// see the same spelling.
QUrl TfrmValidator::PreviewBase() const
{
    if (!DocumentURL.isEmpty())
        return DocumentURL.startsWith(u"file:", Qt::CaseInsensitive) ? QUrl::fromLocalFile(QUrl(DocumentURL).toLocalFile())
                                                                      : QUrl(DocumentURL);
    return QUrl::fromLocalFile(QFileInfo(DocumentFile).absoluteFilePath());
}

void TfrmValidator::ShowPreview(bool On)
{
    UpdateToggleHints();
    if (!On) {
        if (m_preview)
            m_preview->Stop();
        if (Pages->currentIndex() == 2)
            Pages->setCurrentIndex(0);
        statusBar()->clearMessage();
        return;
    }
    aShowTags->setChecked(false);
    // The page is saved first, so what the preview shows is what is on disk;
    // a page without a file of its own (from the hub's list) shows as edited.
    if (!DocumentFile.isEmpty() && m_editor->Modified() && !SaveDocument()) {
        aPreview->setChecked(false);
        return;
    }
    if (!m_preview) {
        m_preview = new TEmbeddedBrowser(Pages->widget(2));
        m_preview->setObjectName(QStringLiteral("wbPreview"));
        Pages->widget(2)->layout()->addWidget(m_preview);
        // Pages reached from the preview tell how they came; the document
        // itself is the editor's text and has no status of its own.
        connect(m_preview, &TEmbeddedBrowser::loadEnded, this, [this](const TEmbeddedBrowser::LoadResult &r) {
            // A load may end after the user has gone back to the editor; its message would then
            // overwrite a status bar that belongs to another view.
            if (!aPreview->isChecked())
                return;
            // The part after "#" is ignored in the comparison, so a jump from page.htm to
            // page.htm#top still counts as the document itself and reports nothing.
            const QUrl url = m_preview->Url();
            if (url.adjusted(QUrl::RemoveFragment) == PreviewBase().adjusted(QUrl::RemoveFragment) && r.loaded())
                statusBar()->clearMessage();
            else if (r.loaded())
                statusBar()->showMessage(m_st.text(QStringLiteral("PreviewLoaded")).arg(url.toDisplayString()).arg(r.httpStatus));
            else
                statusBar()->showMessage(m_st.text(QStringLiteral("PreviewFailed"))
                                             .arg(url.toDisplayString(), r.httpStatus ? QString::number(r.httpStatus) : r.error));
        });
        connect(m_preview, &TEmbeddedBrowser::navigationRefused, this, [this](const QUrl &url) {
            statusBar()->showMessage(m_st.text(QStringLiteral("PreviewRefused")).arg(url.toDisplayString()));
        });
    }
    statusBar()->showMessage(m_st.text(QStringLiteral("strSWaitPlease")));
    Pages->setCurrentIndex(2);
    m_preview->ShowText(m_editor->reScript->text(), PreviewBase());
}

void TfrmValidator::closeEvent(QCloseEvent *event)
{
    if (!CanLeaveDocument()) {
        event->ignore();
        return;
    }
    // Cleared because the window object can outlive its closing and be shown again. Dropping the
    // modified mark keeps changes the user chose to discard from being asked about a second time.
    DocumentOpen = false;
    m_editor->SetModified(false);
    SavePlacement();
    event->accept();
}

void TfrmValidator::dragEnterEvent(QDragEnterEvent *event)
{
    // Accepts whatever carries addresses; whether the first one is an HTML file is settled in
    // dropEvent.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TfrmValidator::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty())
        return;
    // Only the first of several files is taken. An address that is not a local file gives an empty
    // path, has no suffix and is turned away below.
    const QString path = urls.first().toLocalFile();
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != u"htm" && suffix != u"html")
        return;
    // Asked first, so a dropped file never silently replaces unsaved work.
    if (!CanLeaveDocument())
        return;
    // With the page list still set, OpenDocument would look the path up there and read it as an
    // address. A dropped file is a plain disk path.
    PageList = nullptr;
    OpenDocument(path);
    event->acceptProposedAction();
}

void TfrmValidator::RestorePlacement()
{
    IniFile ini(CheckIniPath());
    ini.load();
    ReadWindowPlacement(ini, kSection, this, QSize(200, 150));
    // Where the tool bar and the message window sit, docked or afloat; a
    // damaged value is refused by restoreState and changes nothing.
    restoreState(QByteArray::fromBase64(ini.readString(kSection, QStringLiteral("Layout")).toLatin1()), kLayoutVersion);
    // The messages show when there are some, not at start.
    m_dock->hide();
    // The second key is consulted when the first is missing, and a bar with neither is shown.
    // SavePlacement writes the same value to both.
    const bool barVisible = ini.readBool(kSection, QStringLiteral("Maintoolbar1.Checked"),
                                         ini.readBool(kSection, QStringLiteral("pnToolBar.Visible"), true));
    pnToolBar->setVisible(barVisible);
    // The stored position is used only if the bar floats now and floated when saved; SavePlacement
    // writes 0 for a docked bar.
    if (pnToolBar->isFloating() && ini.readBool(kSection, QStringLiteral("pnToolBar_Floating"), false))
        pnToolBar->move(ini.readInteger(kSection, QStringLiteral("pnToolBar_Left"), pnToolBar->x()),
                        ini.readInteger(kSection, QStringLiteral("pnToolBar_Top"), pnToolBar->y()));
    m_editor->pnEditAction->setVisible(ini.readBool(kSection, QStringLiteral("pnEditAction.Visible"), true));
    m_editor->pnFont->setVisible(ini.readBool(kSection, QStringLiteral("pnFont.Visible"), true));
    // Set by hand, since the bars send no signal before the window is shown.
    for (QAction *a : std::as_const(m_barActions))
        a->setChecked(!qobject_cast<QWidget *>(a->property("vtBar").value<QObject *>())->isHidden());
    for (QSplitter *splitter : {spTags, spDetails}) {
        const QList<int> sizes = ReadSizes(ini, splitter->objectName() + QStringLiteral(".Sizes"));
        // A list of the wrong length, including the empty one ReadSizes gives for bad input, is
        // ignored.
        if (sizes.size() == splitter->count())
            splitter->setSizes(sizes);
    }
}

bool TfrmValidator::SavePlacement(bool Quiet) const
{
    IniFile ini(CheckIniPath());
    // The stored file is read first and then changed, so entries that this method does not write
    // stay as they were.
    ini.load();
    WriteWindowPlacement(ini, kSection, this);
    const bool barVisible = !pnToolBar->isHidden();
    const bool floating = pnToolBar->isFloating();
    ini.writeBool(kSection, QStringLiteral("pnToolBar.Visible"), barVisible);
    ini.writeInteger(kSection, QStringLiteral("pnHostTop.Height"), barVisible && !floating ? pnToolBar->height() : 0);
    ini.writeBool(kSection, QStringLiteral("Maintoolbar1.Checked"), barVisible);
    ini.writeInteger(kSection, QStringLiteral("pnToolBar_Left"), floating ? pnToolBar->x() : 0);
    ini.writeInteger(kSection, QStringLiteral("pnToolBar_Top"), floating ? pnToolBar->y() : 0);
    ini.writeBool(kSection, QStringLiteral("pnToolBar_Floating"), floating);
    ini.writeString(kSection, QStringLiteral("Layout"),
                    QString::fromLatin1(saveState(kLayoutVersion).toBase64()));
    ini.writeBool(kSection, QStringLiteral("pnEditAction.Visible"), !m_editor->pnEditAction->isHidden());
    ini.writeBool(kSection, QStringLiteral("pnFont.Visible"), !m_editor->pnFont->isHidden());
    for (const QSplitter *splitter : {spTags, spDetails}) {
        const QList<int> sizes = splitter->sizes();
        // A splitter that was never laid out adds up to 0; skipping it keeps the sizes stored by
        // an earlier session.
        if (std::accumulate(sizes.begin(), sizes.end(), 0) > 0)
            ini.writeString(kSection, splitter->objectName() + QStringLiteral(".Sizes"), SizesText(sizes));
    }
    if (!Quiet)
        return SaveCheckIni(ini);
    QString why;
    if (ini.save(&why))
        return true;
    qWarning("The validator's layout could not be stored: %s", qPrintable(why));
    return false;
}

// ---------------------------------------------------------------------------

TfrmValidator *ValidatorWindow()
{
    // Null when no window has been made yet or the last one is gone; unlike EnsureValidatorWindow
    // this creates nothing.
    return g_window;
}

TfrmValidator *EnsureValidatorWindow()
{
    if (!g_window)
        g_window = new TfrmValidator;
    return g_window;
}

void PrepareValidatorModality(TfrmValidator *Window)
{
    // A window behind an application-modal one takes no input: while the hub
    // (or another modal window) is open, the validator is shown modal itself.
    QWidget *modal = QApplication::activeModalWidget();
    const Qt::WindowModality wanted = modal && modal != Window ? Qt::ApplicationModal : Qt::NonModal;
    if (Window->windowModality() == wanted)
        return;
    const bool visible = Window->isVisible();
    // Qt applies a new modality only when a window is shown, so a visible one is hidden for the
    // change and then shown again.
    Window->hide();
    Window->setWindowModality(wanted);
    if (visible)
        Window->show();
}

void RunHtmlEditor()
{
    TfrmValidator *window = EnsureValidatorWindow();
    window->hide();
    window->setWindowModality(Qt::ApplicationModal);
    // Turns an accepted close into the destruction of the window, which is what ends the loop
    // below. If the user cancels the close, the window lives on and so does the loop.
    window->setAttribute(Qt::WA_DeleteOnClose);
    QEventLoop loop;
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->show();
    window->raise();
    window->activateWindow();
    // Returns once the window has been destroyed, so the local pointer must not be used after
    // this.
    loop.exec();
}

namespace {

// The hub's "HTML Validator" tab: a message list the tab owns, filled by the
// entry. The validator window keeps its own list, so neither window holds a
// widget of the other and either may go first.
QPointer<TfrmResults> g_hubResults;

TfrmResults *HubResults(QWidget *ReportParent)
{
    // Without a parent from the caller the validator window owns the list, so that window must
    // exist before the call; ValidatorEntry sees to it.
    QWidget *owner = ReportParent ? ReportParent : g_window;
    if (g_hubResults && g_hubResults->parentWidget() == owner)
        return g_hubResults;
    // A change of owner discards the old list together with its messages. Deleting null is
    // harmless, and the guarded pointer resets itself.
    delete g_hubResults;
    g_hubResults = new TfrmResults(owner);
    // Nobody docks the list in this case, but it still holds the messages that ValidatorReport
    // reads.
    if (!ReportParent)
        g_hubResults->hide();
    QObject::connect(g_hubResults, &TfrmResults::GoToMessage, g_hubResults, [](const THTMLMessage &m, bool edit) {
        // Looked up when a message is followed, not when the list is made, since the window may
        // have been closed and deleted in between. Its modality is settled first because
        // GoToMessage may show the window.
        TfrmValidator *window = EnsureValidatorWindow();
        PrepareValidatorModality(window);
        window->GoToMessage(m, edit);
        window->show();
        window->raise();
        window->activateWindow();
    });
    return g_hubResults;
}

} // namespace

TfrmResults *ValidatorHubResults()
{
    return g_hubResults;
}

void ValidatorEntry(const QString &Root, TFileList *FileList, const TToolStartEvent &OnStart,
                    const TToolProgressEvent &OnProgress, const TToolEndEvent &OnEnd, QWidget *ReportParent)
{
    QPointer<TfrmValidator> window = EnsureValidatorWindow();
    // Reads the settings afresh for each run, before the first page is checked.
    ValidatorState().Restore();
    if (OnStart)
        OnStart(StringTable(QStringLiteral("validator")).text(QStringLiteral("IDS_0")));
    // Lets OpenDocument find a listed page later, when the user follows one of the messages.
    window->PageList = FileList;
    const TFileListRef files = FileList;
    QPointer<TfrmResults> results = HubResults(ReportParent);
    results->Clear();
    bool go = true;
    const int total = files ? files->Count() : 0;
    results->PageCount = total;
    results->LocalSite = Root.startsWith(u"file:", Qt::CaseInsensitive);
    for (int i = 0; i < total && go; ++i) {
        results->AddMessages(window->ValidatePage(files->FileText(i), files->Name(i)));
        // Reports finished pages, 1 of 3 up to 3 of 3. The callback gets go by reference and stops
        // the run by setting it to false.
        if (OnProgress)
            OnProgress(i + 1, total, go);
        // Keeps the program responsive during a long run, at the price that the user can close
        // windows or drop the list meanwhile. Hence the three tests that follow.
        QCoreApplication::processEvents();
        // Whatever went meanwhile ends the run.
        if (!window || !results || !files)
            return;
    }
    // Also called for a run that was stopped through go, but not for one abandoned because
    // something it needs has gone.
    if (OnEnd)
        OnEnd();
    // A stopped run must not claim that there are no errors, so it gets no such line and is not
    // docked. Messages gathered so far stay in the list.
    if (!go || !ReportParent)
        return;
    results->AddNoErrorLine();
    DockToolWindow(results, ReportParent);
}

// Gives false and leaves List alone when no run has been made or its list went with its owner.
bool ValidatorReport(QStringList &List)
{
    if (!g_hubResults)
        return false;
    const StringTable st(QStringLiteral("validator"));
    const TValidatorReportData data = ValidatorReportData(g_hubResults->Messages(), st.text(QStringLiteral("strNoError")),
                                                          st.text(QStringLiteral("IDS_15")), g_hubResults->LocalSite);
    TReporter reporter;
    reporter.ResName = QStringLiteral("VALREPORT");
    // The data is captured by reference, which holds because the report is produced before this
    // function returns. A tag not named here leaves the text as it was handed in.
    reporter.OnTag = [&data, count = g_hubResults->PageCount](const QString &tag, QString &text) {
        if (tag == u"FILECOUNT")
            text = QString::number(count);
        else if (tag == u"ERRORCOUNT")
            text = QString::number(data.Errors);
        else if (tag == u"WARNINGCOUNT")
            text = QString::number(data.Warnings);
        else if (tag == u"DETAILS")
            text = data.Details;
    };
    return reporter.ExecuteToStrings(List);
}

QString HtmlDocumentArgument(const QStringList &Arguments)
{
    // Starts at 1 because the first argument is the program itself.
    for (qsizetype i = 1; i < Arguments.size(); ++i) {
        const QString &a = Arguments[i];
        // The option's value is skipped with it. For "--data-dir /x/old.htm page.HTML" the result
        // is "page.HTML"; without the skip, the directory would be taken for the document.
        if (a == u"--data-dir") {
            ++i;
            continue;
        }
        if (a.startsWith(QLatin1Char('-')))
            continue;
        const QString suffix = QFileInfo(a).suffix().toLower();
        if (suffix == u"htm" || suffix == u"html")
            return a;
    }
    return {};
}

} // namespace vt
