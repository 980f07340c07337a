/*
 * Builds and runs an editor window for RTF and plain text, with menus, a toolbar, a ruler and a
 * status bar around one QTextEdit. Formatting goes from the controls into the text through small
 * handlers, and SelectionChange brings the state at the cursor back to the controls, with
 * m_updating set so that this echo is not taken for an edit. LoadFile and writeFile share the file
 * name, the unnamed flag and m_lost, which remembers what the reader had to drop. Opening,
 * dropping a file and closing all pass through QuerySaveChanges first.
 */
#include "submission/statusberichtunit.h"

#include "common/format.h"
#include "common/messages.h"
#include "common/regularfile.h"
#include "common/safefile.h"
#include "common/textcodec.h"
#include "submission/engine/rtfcodec.h"
#include "ui/helptopic.h"
#include "ui/languagefollow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSpinBox>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QVBoxLayout>

#include <array>
#include <utility>

namespace vt {

namespace {

constexpr int kHelpContext = 2101;
constexpr int kFormattingInset = 6; // pixels between the editor's edges and its text

// The toolbar's pictures by number; the bold, italic and underline letters
// follow the interface language.
QIcon picture(int number)
{
    QPixmap pixmap(20, 20);
    // A new QPixmap has undefined content, so it is cleared before drawing. A number without a
    // case, such as 15, yields this empty picture.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 30, 30), 1.6));
    auto letter = [&p](const QString &text, bool bold, bool italic, bool underline) {
        QFont font(QStringLiteral("DejaVu Serif"), 11);
        font.setBold(bold);
        font.setItalic(italic);
        font.setUnderline(underline);
        p.setFont(font);
        p.drawText(QRect(0, 0, 20, 20), Qt::AlignCenter, text);
    };
    // Draws four strokes at y = 4, 8, 12 and 16 between the given x positions. The centre
    // picture's {3, 6, 3, 7} and {17, 14, 17, 13} give widths of 14, 8, 14 and 6 around the
    // middle.
    auto lines = [&p](const int (&starts)[4], const int (&ends)[4]) {
        for (int i = 0; i < 4; ++i)
            p.drawLine(starts[i], 4 + i * 4, ends[i], 4 + i * 4);
    };
    switch (number) {
    case 0: p.drawRect(4, 6, 13, 10); p.drawLine(4, 6, 8, 3); p.drawLine(8, 3, 12, 6); break; // open
    case 1: p.drawRect(3, 3, 14, 14); p.drawRect(6, 3, 8, 5); break;                        // save
    case 2: p.drawRect(3, 8, 14, 7); p.drawRect(6, 3, 8, 5); p.drawRect(6, 13, 8, 5); break;  // print
    case 3: // undo: a turn to the left
        // drawArc counts in sixteenths of a degree, so this is a sweep of 250 degrees,
        // counter-clockwise from the three o'clock position.
        p.drawArc(4, 5, 12, 10, 0, 250 * 16);
        p.drawLine(10, 5, 13, 2);
        p.drawLine(10, 5, 13, 8);
        break;
    case 4: letter(QStringLiteral("\u2702"), false, false, false); break;                     // cut
    case 5: p.drawRect(3, 3, 9, 11); p.drawRect(8, 7, 9, 11); break;                          // copy
    case 6: p.drawRect(4, 4, 12, 14); p.drawRect(7, 2, 6, 4); break;                          // paste
    case 7: letter(QStringLiteral("B"), true, false, false); break;
    case 8: letter(QStringLiteral("K"), true, true, false); break;
    case 9: letter(QStringLiteral("U"), true, false, true); break;
    case 10: lines({3, 3, 3, 3}, {17, 12, 17, 10}); break;  // align left
    case 11: lines({3, 6, 3, 7}, {17, 14, 17, 13}); break;  // centre
    case 12: lines({3, 8, 3, 10}, {17, 17, 17, 17}); break; // align right
    case 13: // bullets
        for (int i = 0; i < 3; ++i) {
            p.drawEllipse(QPointF(4, 5 + i * 5), 1.2, 1.2);
            p.drawLine(8, 5 + i * 5, 17, 5 + i * 5);
        }
        break;
    case 14: letter(QStringLiteral("I"), true, true, false); break;
    case 16: letter(QStringLiteral("F"), true, false, false); break;
    case 17: letter(QStringLiteral("G"), true, false, false); break;
    case 18: letter(QStringLiteral("S"), true, false, true); break;
    default: break;
    }
    return QIcon(pixmap);
}

// "Name (*.X)|*.X|..." as a Qt filter; patterns match either case.
QString qtFilter(const QString &filter)
{
    // The parts alternate between name and patterns, so the loop goes in steps of two and ignores
    // a name left without patterns. "Text (*.TXT)|*.TXT" becomes "Text (*.txt *.TXT)".
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts.at(i);
        // The pattern list inside the name is cut off because the Qt filter gets its own in
        // parentheses; a name that starts with the parenthesis stays whole.
        const int paren = name.indexOf(u'(');
        if (paren > 0)
            name = name.left(paren).trimmed();
        QStringList patterns;
        for (const QString &pattern : parts.at(i + 1).split(u';')) {
            patterns << pattern.toLower();
            // A pattern without letters, such as "*.*", is the same in both cases and is listed
            // once.
            if (pattern.toUpper() != pattern.toLower())
                patterns << pattern.toUpper();
        }
        out << QStringLiteral("%1 (%2)").arg(name, patterns.join(u' '));
    }
    return out.join(QStringLiteral(";;"));
}

// Returns an empty path when the user cancels; readOnly is written only when a file was chosen, so
// the caller has to initialise it.
QString openDialog(QWidget *parent, const QString &folder, const QString &filter, bool *readOnly)
{
    const StringTable st(QStringLiteral("statusbericht"));
    QFileDialog dialog(parent, st.text(QStringLiteral("OpenTitle")), folder, qtFilter(filter));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog); // for the read-only box
    auto *box = new QCheckBox(st.text(QStringLiteral("ReadOnly")), &dialog);
    // Qt's own dialog lays itself out in a grid. The box gets a new row at the bottom, from column
    // 1 to the last column, which is what the span of -1 means.
    if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout()))
        grid->addWidget(box, grid->rowCount(), 0, 1, -1);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    *readOnly = box->isChecked();
    return dialog.selectedFiles().constFirst();
}

QString saveDialog(QWidget *parent, const QString &folder, const QString &filter, const QString &name)
{
    const StringTable st(QStringLiteral("statusbericht"));
    QFileDialog dialog(parent, st.text(QStringLiteral("SaveTitle")), QDir(folder).filePath(name), qtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("rtf"));
    // The editor asks its own question about overwriting, once.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

bool isPlainTextFile(const QString &path)
{
    // Only the last suffix counts, in either case: "a.rtf.TXT" is plain text, "a.txt.rtf" is not.
    return QFileInfo(path).suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0;
}

// Judges by content rather than by name: white space at the start is skipped, then the RTF
// signature has to follow. Empty or blank data ends with an empty view and gives false.
bool looksLikeRtf(const QByteArray &data)
{
    qsizetype i = 0;
    // The cast to uchar keeps bytes above 127 from turning negative and being widened to a wrong
    // code point.
    while (i < data.size() && QChar::isSpace(uchar(data[i])))
        ++i;
    return QByteArrayView(data).sliced(i).startsWith("{\\rtf");
}

} // namespace

std::array<int, 3> tfrmstatusbericht::StylePictures(int language)
{
    switch (language) {
    case LangGerman: return {16, 8, 9};
    case LangFrench: return {17, 14, 18};
    default: return {7, 14, 9};
    }
}

tfrmstatusbericht::tfrmstatusbericht(QWidget *parent)
    : QDialog(parent)
    , TfrmVT(this)
{
    setObjectName(QStringLiteral("tfrmstatusbericht"));
    setSizeGripEnabled(true);
    resize(760, 560);
    SetHelpContext(kHelpContext);
    // The file and print dialogs are called through m_dialogs, so they can be replaced without
    // touching the commands that use them. Each replacement has to keep the meaning of an empty
    // path or false as "cancelled".
    m_dialogs.open = &openDialog;
    m_dialogs.save = &saveDialog;
    m_dialogs.print = [](QWidget *p, QPrinter &printer) {
        QPrintDialog dialog(&printer, p);
        return dialog.exec() == QDialog::Accepted;
    };

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *menuBar = new QMenuBar(this);
    layout->setMenuBar(menuBar);
    auto *bar = new QToolBar(this);
    bar->setIconSize(QSize(20, 20));
    layout->addWidget(bar);
    Ruler = new TRuler(this);
    layout->addWidget(Ruler);
    RichEdit1 = new QTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setAcceptRichText(true);
    RichEdit1->setLineWrapMode(QTextEdit::WidgetWidth);
    layout->addWidget(RichEdit1, 1);
    auto *status = new QStatusBar(this);
    // The dialog has its own size grip, so the status bar's is turned off.
    status->setSizeGripEnabled(false);
    const int widths[3] = {120, 60, 50};
    for (int i = 0; i < 3; ++i) {
        StatusPanels[i] = new QLabel(status);
        StatusPanels[i]->setMinimumWidth(widths[i]);
        StatusPanels[i]->setFrameShape(QFrame::StyledPanel);
        status->addWidget(StatusPanels[i]);
    }
    StatusPanels[1]->setAlignment(Qt::AlignCenter);
    layout->addWidget(status);

    // Needs RichEdit1, since the edit buttons are connected straight to its slots, and creates
    // FontName, which is filled further down.
    buildToolBar(bar);
    m_fileMenu = menuBar->addMenu(QString());
    m_editMenu = menuBar->addMenu(QString());
    buildMenus();
    // Menus and actions are created without text; applyLanguage fills them in and finds this
    // action again by its object name.
    QAction *help = menuBar->addAction(QString());
    help->setObjectName(QStringLiteral("HelpMenu"));
    connect(help, &QAction::triggered, this, [this] { ShowHelp(); });

    QStringList families = QFontDatabase::families();
    families.sort(Qt::CaseInsensitive);
    FontName->addItems(families);

    applyFormattingRect();
    // Several signals lead to the same slot because a selection or the typing format can change
    // while the cursor stays where it is.
    connect(RichEdit1, &QTextEdit::cursorPositionChanged, this, &tfrmstatusbericht::SelectionChange);
    connect(RichEdit1, &QTextEdit::selectionChanged, this, &tfrmstatusbericht::SelectionChange);
    connect(RichEdit1, &QTextEdit::currentCharFormatChanged, this, &tfrmstatusbericht::SelectionChange);
    connect(RichEdit1->document(), &QTextDocument::modificationChanged, this, &tfrmstatusbericht::richEditChange);
    connect(RichEdit1->document(), &QTextDocument::undoAvailable, this, &tfrmstatusbericht::richEditChange);
    connect(RichEdit1, &QTextEdit::textChanged, this, &tfrmstatusbericht::richEditChange);
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &tfrmstatusbericht::updatePaste);
    connect(Ruler, &TRuler::IndentsChanged, this, &tfrmstatusbericht::setIndents);

    // A scroll area gets its drag and drop events through the viewport, so the filter is installed
    // on both objects.
    RichEdit1->installEventFilter(this);
    RichEdit1->viewport()->installEventFilter(this);
    FollowLanguage(this, [this] { applyLanguage(); });
    // The signals report changes only, so the first state of the controls is set by hand.
    SelectionChange();
    richEditChange();
    updatePaste();
}

tfrmstatusbericht::~tfrmstatusbericht() = default;

void tfrmstatusbericht::buildToolBar(QToolBar *bar)
{
    // The member is passed by reference, so each call creates the action and stores it in one go.
    // The parameter "picture" hides the function of that name, which is why the call is qualified
    // with vt.
    auto add = [this, bar](QAction *&action, const char *name, int picture, bool checkable = false) {
        action = bar->addAction(vt::picture(picture), QString());
        action->setObjectName(QLatin1String(name));
        action->setCheckable(checkable);
    };
    add(OpenButton, "OpenButton", 0);
    add(SaveButton, "SaveButton", 1);
    add(PrintButton, "PrintButton", 2);
    bar->addSeparator();
    add(UndoButton, "UndoButton", 3);
    add(CutButton, "CutButton", 4);
    add(CopyButton, "CopyButton", 5);
    add(PasteButton, "PasteButton", 6);
    bar->addSeparator();
    FontName = new QComboBox(bar);
    FontName->setObjectName(QStringLiteral("FontName"));
    FontName->setEditable(false);
    FontName->setMinimumContentsLength(18);
    bar->addWidget(FontName);
    FontSize = new QSpinBox(bar);
    FontSize->setObjectName(QStringLiteral("FontSize"));
    FontSize->setRange(1, 1638);
    bar->addWidget(FontSize);
    bar->addSeparator();
    // These three pictures match the default set of StylePictures; applyLanguage replaces them for
    // the active language.
    add(BoldButton, "BoldButton", 7, true);
    add(ItalicButton, "ItalicButton", 14, true);
    add(UnderlineButton, "UnderlineButton", 9, true);
    bar->addSeparator();
    add(LeftAlign, "LeftAlign", 10, true);
    add(CenterAlign, "CenterAlign", 11, true);
    add(RightAlign, "RightAlign", 12, true);
    bar->addSeparator();
    add(BulletsButton, "BulletsButton", 13, true);

    connect(OpenButton, &QAction::triggered, this, &tfrmstatusbericht::FileOpen);
    connect(SaveButton, &QAction::triggered, this, &tfrmstatusbericht::FileSave);
    connect(PrintButton, &QAction::triggered, this, &tfrmstatusbericht::FilePrint);
    connect(UndoButton, &QAction::triggered, RichEdit1, &QTextEdit::undo);
    connect(CutButton, &QAction::triggered, RichEdit1, &QTextEdit::cut);
    connect(CopyButton, &QAction::triggered, RichEdit1, &QTextEdit::copy);
    connect(PasteButton, &QAction::triggered, RichEdit1, &QTextEdit::paste);
    // textActivated is sent only for a choice made by the user, so setting the box from
    // SelectionChange does not come back here.
    connect(FontName, &QComboBox::textActivated, this, [this](const QString &family) {
        QTextCharFormat f;
        f.setFontFamilies(QStringList{family});
        mergeCharFormat(f);
    });
    // valueChanged is also sent when SelectionChange sets the number. mergeCharFormat then returns
    // early because m_updating is set; the toggled signals of the buttons below rely on the same
    // check.
    connect(FontSize, &QSpinBox::valueChanged, this, [this](int size) {
        QTextCharFormat f;
        f.setFontPointSize(size);
        mergeCharFormat(f);
    });
    connect(BoldButton, &QAction::toggled, this, [this](bool down) {
        QTextCharFormat f;
        f.setFontWeight(down ? QFont::Bold : QFont::Normal);
        mergeCharFormat(f);
    });
    connect(ItalicButton, &QAction::toggled, this, [this](bool down) {
        QTextCharFormat f;
        f.setFontItalic(down);
        mergeCharFormat(f);
    });
    connect(UnderlineButton, &QAction::toggled, this, [this](bool down) {
        QTextCharFormat f;
        f.setFontUnderline(down);
        mergeCharFormat(f);
    });
    // Tags as the alignment values: 0 left, 1 right, 2 centre.
    connect(LeftAlign, &QAction::triggered, this, [this] { alignButtonClick(0); });
    // triggered, unlike toggled, is not sent by setChecked, so only a user's click reaches the
    // alignment handler.
    connect(RightAlign, &QAction::triggered, this, [this] { alignButtonClick(1); });
    connect(CenterAlign, &QAction::triggered, this, [this] { alignButtonClick(2); });
    // Sent by setChecked as well, so bulletsButtonClick has to test m_updating itself.
    connect(BulletsButton, &QAction::toggled, this, &tfrmstatusbericht::bulletsButtonClick);
}

void tfrmstatusbericht::buildMenus()
{
    // The handler may be a member function or a lambda. Editor commands need the lambda, because
    // the receiver is this window and not the QTextEdit. Without a key the action gets an empty
    // shortcut.
    auto item = [this](QMenu *menu, QAction *&action, const char *name, auto handler, QKeySequence key = {}) {
        action = menu->addAction(QString());
        action->setObjectName(QLatin1String(name));
        action->setShortcut(key);
        connect(action, &QAction::triggered, this, handler);
    };
    item(m_fileMenu, FileOpenItem, "FileOpenItem", &tfrmstatusbericht::FileOpen, QKeySequence::Open);
    item(m_fileMenu, FileSaveItem, "FileSaveItem", &tfrmstatusbericht::FileSave, QKeySequence::Save);
    item(m_fileMenu, FileSaveAsItem, "FileSaveAsItem", &tfrmstatusbericht::FileSaveAs);
    m_fileMenu->addSeparator();
    item(m_fileMenu, FilePrintItem, "FilePrintItem", &tfrmstatusbericht::FilePrint, QKeySequence::Print);
    m_fileMenu->addSeparator();
    item(m_fileMenu, FileExitItem, "FileExitItem", &tfrmstatusbericht::FileExit);
    // The undo and clipboard entries carry no shortcut of their own; QTextEdit handles the
    // standard keys for them itself.
    item(m_editMenu, EditUndoItem, "EditUndoItem", [this] { RichEdit1->undo(); });
    m_editMenu->addSeparator();
    item(m_editMenu, EditCutItem, "EditCutItem", [this] { RichEdit1->cut(); });
    item(m_editMenu, EditCopyItem, "EditCopyItem", [this] { RichEdit1->copy(); });
    item(m_editMenu, EditPasteItem, "EditPasteItem", [this] { RichEdit1->paste(); });
    m_editMenu->addSeparator();
    item(m_editMenu, EditFontItem, "EditFontItem", &tfrmstatusbericht::selectFont);
}

void tfrmstatusbericht::applyLanguage()
{
    const auto t = [this](const char *id) { return m_st.text(QLatin1String(id)); };
    m_fileMenu->setTitle(t("mnuFile"));
    m_editMenu->setTitle(t("mnuEdit"));
    if (auto *help = findChild<QAction *>(QStringLiteral("HelpMenu")))
        help->setText(t("mnuHelp"));
    // A row with a text is a menu entry, and its hint goes to the status bar only. A row without
    // one is a toolbar button, whose hint serves as status tip, tool tip and text together. A row
    // without a hint sets the text alone.
    const struct {
        QAction *action;
        const char *text;
        const char *hint;
    } items[] = {
        {FileOpenItem, "FileOpen", "FileOpenHint"},      {FileSaveItem, "FileSave", "FileSaveHint"},
        {FileSaveAsItem, "FileSaveAs", "FileSaveAsHint"}, {FilePrintItem, "FilePrint", "FilePrintHint"},
        {FileExitItem, "FileExit", "FileExitHint"},      {EditUndoItem, "EditUndo", nullptr},
        {EditCutItem, "EditCut", nullptr},               {EditCopyItem, "EditCopy", "EditCopyHint"},
        {EditPasteItem, "EditPaste", nullptr},           {EditFontItem, "EditFont", nullptr},
        {OpenButton, nullptr, "FileOpenButton"},         {SaveButton, nullptr, "FileSaveButton"},
        {PrintButton, nullptr, "FilePrintButton"},       {UndoButton, nullptr, "EditUndoButton"},
        {CutButton, nullptr, "EditCutButton"},           {CopyButton, nullptr, "EditCopyButton"},
        {PasteButton, nullptr, "EditPasteButton"},       {BoldButton, nullptr, "Bold"},
        {ItalicButton, nullptr, "Italic"},               {UnderlineButton, nullptr, "Underline"},
        {LeftAlign, nullptr, "AlignLeft"},               {CenterAlign, nullptr, "AlignCenter"},
        {RightAlign, nullptr, "AlignRight"},             {BulletsButton, nullptr, "Bullets"},
    };
    for (const auto &i : items) {
        if (i.text)
            i.action->setText(t(i.text));
        if (i.hint) {
            i.action->setStatusTip(t(i.hint));
            if (!i.text) {
                i.action->setToolTip(t(i.hint));
                i.action->setText(t(i.hint));
            }
        }
    }
    // "Short|Long" hints: the short part over the control, the long one in the status bar.
    FontName->setToolTip(t("FontNameHint").section(u'|', 0, 0));
    // section with only a start index returns everything after the first bar. "Font|Choose a font"
    // gives "Font" as the tool tip and "Choose a font" here; a hint without a bar leaves the
    // status tip empty.
    FontName->setStatusTip(t("FontNameHint").section(u'|', 1));
    FontSize->setToolTip(t("FontSizeHint").section(u'|', 0, 0) + QLatin1Char('\n') + t("FontSizeUpDown"));
    FontSize->setStatusTip(t("FontSizeHint").section(u'|', 1));

    const std::array<int, 3> pictures = StylePictures(LanguageDispatcher::instance().activeLanguage());
    BoldButton->setIcon(picture(pictures[0]));
    ItalicButton->setIcon(picture(pictures[1]));
    UnderlineButton->setIcon(picture(pictures[2]));
    // While the window is hidden the description is left alone; showEvent sets it when the window
    // appears.
    if (isVisible())
        SetWndDescription(t("ST_20"));
    // The caption and the status panels contain translated words too, so they are rebuilt along
    // with the menus.
    updateCaption();
    SelectionChange();
    richEditChange();
}

void tfrmstatusbericht::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. They must not reset the focus or start a load.
    if (event->spontaneous())
        return;
    SetWndDescription(m_st.text(QStringLiteral("ST_20")));
    SelectionChange();
    richEditChange();
    RichEdit1->setFocus();
    updatePaste();
    // The path is taken out of m_fileToOpen before loading, so showing the window again later does
    // not load the file over the user's edits. A path that is no longer a file is dropped without
    // a message.
    const QString file = std::exchange(m_fileToOpen, QString());
    if (!file.isEmpty() && QFileInfo(file).isFile())
        LoadFile(file);
}

bool tfrmstatusbericht::Modified() const
{
    return RichEdit1->document()->isModified();
}

void tfrmstatusbericht::setFileName(const QString &path, bool unnamed)
{
    m_fileName = path;
    m_unnamed = unnamed;
    updateCaption();
}

void tfrmstatusbericht::updateCaption()
{
    const QString name = m_unnamed ? m_st.text(QStringLiteral("ST_15")) : QFileInfo(m_fileName).fileName();
    setWindowTitle(QStringLiteral("%1 - %2").arg(name, m_st.text(QStringLiteral("Caption"))));
}

// The margins belong to the document's root frame and not to the widget, so LoadFile applies them
// again after replacing the content.
void tfrmstatusbericht::applyFormattingRect()
{
    QTextDocument *document = RichEdit1->document();
    // Changing the frame format counts as an edit, so the modified flag is remembered and put
    // back; otherwise an untouched text would ask to be saved.
    const bool modified = document->isModified();
    QTextFrameFormat frame = document->rootFrame()->frameFormat();
    frame.setLeftMargin(kFormattingInset);
    frame.setRightMargin(kFormattingInset);
    frame.setTopMargin(2);
    frame.setBottomMargin(0);
    document->rootFrame()->setFrameFormat(frame);
    document->setModified(modified);
}

bool tfrmstatusbericht::LoadFile(const QString &path)
{
    // Shows the reason and returns false, so a refusal can be written as a single return
    // statement.
    const auto refuse = [&](const QString &reason) {
        showError(Format(m_st.text(QStringLiteral("NotRtf")), QDir::toNativeSeparators(path), reason));
        return false;
    };
    QByteArray data;
    switch (readRegularFile(path, kRtfMaxInput, data)) {
    case FileReadResult::Ok:
        break;
    case FileReadResult::Missing:
    case FileReadResult::Failed:
        showError(Format(m_st.text(QStringLiteral("IDS_100")), QDir::toNativeSeparators(path)));
        return false;
    case FileReadResult::NotRegular:
        return refuse(m_st.text(QStringLiteral("NotAFile")));
    case FileReadResult::TooLarge:
        // The limit is a number of bytes and is shown in whole megabytes.
        return refuse(Format(m_st.text(QStringLiteral("TooLarge")), qint64(kRtfMaxInput / (1024 * 1024))));
    }
    QTextDocument *document = RichEdit1->document();
    int lost = 0;
    // Content comes before the name: data with the RTF signature is read as RTF under any suffix.
    // Without it, "notes.txt" or "notes.log" loads as plain text, while a suffix that starts with
    // "rtf" is refused.
    if (looksLikeRtf(data)) {
        const RtfReadResult result = ReadRtf(data, *document);
        if (!result.ok)
            return refuse(result.error);
        lost = result.lost;
    } else if (isPlainTextFile(path) || !QFileInfo(path).suffix().startsWith(QLatin1String("rtf"), Qt::CaseInsensitive)) {
        RichEdit1->setPlainText(decodeText(data));
    } else {
        return refuse(m_st.text(QStringLiteral("NoRtfDocument")));
    }
    applyFormattingRect();
    // Clears the history so that Undo cannot go back beyond the loaded text. It follows
    // applyFormattingRect, whose frame change would otherwise remain as a step to undo.
    document->clearUndoRedoStacks();
    document->setModified(false);
    // Each successful load makes the text editable again; FileOpen sets read-only afterwards if
    // the user asked for it.
    RichEdit1->setReadOnly(false);
    // Recorded only for a successful load, together with the name; confirmLoss needs both to
    // belong to the same file.
    m_lost = lost;
    setFileName(path, false);
    // m_skipFocus holds for one successful load and is cleared as it is read.
    if (!std::exchange(m_skipFocus, false))
        RichEdit1->setFocus();
    RichEdit1->moveCursor(QTextCursor::Start);
    richEditChange();
    SelectionChange();
    return true;
}

// Asked before a save that would remove what the editor could not read.
bool tfrmstatusbericht::confirmLoss(const QString &path)
{
    // Another file can take the text; the opened one keeps its content.
    if (m_lost == 0 || m_unnamed || QFileInfo(path) != QFileInfo(m_fileName))
        return true;
    // m_lost is a set of bits, so a file that lost both tables and pictures gets one question
    // naming both.
    QStringList kinds;
    if (m_lost & RtfLostTables)
        kinds << m_st.text(QStringLiteral("LostTables"));
    if (m_lost & RtfLostNumbering)
        kinds << m_st.text(QStringLiteral("LostNumbering"));
    if (m_lost & RtfLostPictures)
        kinds << m_st.text(QStringLiteral("LostPictures"));
    return askUser(MsgType::Warning,
                   Format(m_st.text(QStringLiteral("LostContent")), QDir::toNativeSeparators(path),
                          kinds.join(QStringLiteral(", "))),
                   MsgYes | MsgNo, MsgNo)
           == MsgYes;
}

// Returns true only when the file has been written. The callers mark the text as saved after that
// alone, so a refusal or an error leaves it modified.
bool tfrmstatusbericht::writeFile(const QString &path)
{
    if (!confirmLoss(path))
        return false;
    QByteArray data;
    // The suffix chooses the format: "txt" gets the bare text as UTF-8, without formatting, and
    // any other name gets RTF.
    if (isPlainTextFile(path)) {
        QString text = RichEdit1->document()->toPlainText();
        // U+2028 is a line break within a paragraph; a text file gets an ordinary newline for it.
        text.replace(QChar(0x2028), u'\n');
        data = text.toUtf8();
    } else {
        data = WriteRtf(*RichEdit1->document());
    }
    QString why;
    if (WriteFileAtomically(path, data, &why))
        return true;
    showError(Format(m_st.text(QStringLiteral("SaveFailed")), QDir::toNativeSeparators(path), why));
    return false;
}

void tfrmstatusbericht::markSaved()
{
    m_lost = 0; // the file no longer holds it
    RichEdit1->document()->setModified(false);
    // Cleared at the start of every save and set only here, so it tells whether the last attempt
    // succeeded.
    m_saved = true;
    richEditChange();
}

bool tfrmstatusbericht::FileSave()
{
    if (m_unnamed)
        return FileSaveAs();
    m_saved = false;
    if (!writeFile(m_fileName))
        return false;
    markSaved();
    return true;
}

bool tfrmstatusbericht::FileSaveAs()
{
    m_saved = false;
    // A text without a name starts in m_openFolder with no name proposed; a named one starts
    // beside its file.
    const QString folder = m_unnamed ? m_openFolder : QFileInfo(m_fileName).absolutePath();
    const QString name = m_unnamed ? QString() : QFileInfo(m_fileName).fileName();
    QString path = m_dialogs.save(this, folder, m_st.text(QStringLiteral("ST_14")), name);
    if (path.isEmpty())
        return false;
    // The suffix is added before the test for an existing file, so the question is about the file
    // that will really be written: "report" is checked as "report.rtf".
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".rtf");
    // No and Cancel have the same effect here: the save ends and nothing is written.
    if (QFileInfo::exists(path)
        && askUser(MsgType::Confirmation, Format(m_st.text(QStringLiteral("ST_18")), QDir::toNativeSeparators(path)),
                   MsgYes | MsgNo | MsgCancel, MsgNo)
            != MsgYes)
        return false;
    if (!writeFile(path))
        return false;
    // The name changes only after the write. Setting it earlier would make confirmLoss take the
    // new path for the opened file, and a failed save would leave the window with a name that
    // holds nothing.
    setFileName(path, false);
    markSaved();
    return true;
}

// True means the caller may discard the text: it was unmodified, has been saved, or the user gave
// it up. A save that was cancelled or failed returns false, so the text stays in the editor.
bool tfrmstatusbericht::QuerySaveChanges()
{
    if (!Modified())
        return true;
    const QString name = m_unnamed ? m_st.text(QStringLiteral("ST_15")) : QDir::toNativeSeparators(m_fileName);
    switch (askUser(MsgType::Confirmation, Format(m_st.text(QStringLiteral("ST_12")), name), MsgYes | MsgNo | MsgCancel,
                    MsgYes)) {
    case MsgYes: return FileSave();
    case MsgNo: return true;
    default: return false;
    }
}

void tfrmstatusbericht::FileOpen()
{
    if (!QuerySaveChanges())
        return;
    bool readOnly = false;
    const QString path = m_dialogs.open(this, m_openFolder, m_st.text(QStringLiteral("ST_13")), &readOnly);
    if (path.isEmpty())
        return;
    // Comes after the load, because LoadFile resets the flag. If the load fails, the editor's
    // read-only state is left alone.
    if (LoadFile(path))
        RichEdit1->setReadOnly(readOnly);
}

void tfrmstatusbericht::FilePrint()
{
    QPrinter printer(QPrinter::HighResolution);
    if (m_dialogs.print(this, printer))
        PrintTo(printer);
}

void tfrmstatusbericht::PrintTo(QPrinter &printer)
{
    printer.setDocName(m_unnamed ? m_st.text(QStringLiteral("ST_15")) : m_fileName);
    RichEdit1->print(&printer);
}

void tfrmstatusbericht::FileExit()
{
    // close() sends a close event, and closeEvent asks about unsaved changes, so nothing is asked
    // here.
    close();
}

void tfrmstatusbericht::closeEvent(QCloseEvent *event)
{
    if (QuerySaveChanges())
        event->accept();
    else
        event->ignore();
}

// Escape reaches a QDialog through reject and not through closeEvent, so the question about
// unsaved changes is needed here too.
void tfrmstatusbericht::reject()
{
    if (QuerySaveChanges())
        QDialog::reject();
}

void tfrmstatusbericht::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    SelectionChange(); // the right mark keeps its distance from the ruler's end
}

void tfrmstatusbericht::mergeCharFormat(const QTextCharFormat &format)
{
    // A call during SelectionChange is only the control following the cursor. Applying it would
    // change the text just because the cursor moved.
    if (m_updating)
        return;
    // Merging sets only the properties present in the format, so switching to bold keeps the font
    // and size. Without a selection it applies to what is typed next.
    RichEdit1->mergeCurrentCharFormat(format);
    RichEdit1->setFocus();
}

void tfrmstatusbericht::selectFont()
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, RichEdit1->currentCharFormat().font(), this);
    if (ok) {
        QTextCharFormat f;
        // The format takes over the whole font, so family, size, weight and slant are all replaced
        // in the selection.
        f.setFont(font);
        mergeCharFormat(f);
    }
    RichEdit1->setFocus();
}

void tfrmstatusbericht::alignButtonClick(int tag)
{
    if (m_updating)
        return;
    // The order follows the tags, so tag 2 picks AlignHCenter; qBound keeps any other number
    // inside the array.
    static const Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
    // AlignAbsolute keeps left and right from being swapped in paragraphs that run from right to
    // left.
    RichEdit1->setAlignment(aligns[qBound(0, tag, 2)] | Qt::AlignAbsolute);
    // A click toggles only its own button, and a click on the active one would even clear it.
    // Reading the paragraph back leaves just the right one down.
    SelectionChange();
}

void tfrmstatusbericht::bulletsButtonClick(bool down)
{
    if (m_updating)
        return;
    QTextCursor cursor = RichEdit1->textCursor();
    // The edit block joins the changes to all paragraphs into one undo step.
    cursor.beginEditBlock();
    if (down) {
        // A list that is already there, a numbered one included, is kept as it is.
        if (!cursor.currentList())
            cursor.createList(QTextListFormat::ListDisc);
    } else {
        // Goes through every paragraph the selection touches; without a selection, start and end
        // are the same paragraph.
        QTextBlock block = RichEdit1->document()->findBlock(cursor.selectionStart());
        const QTextBlock last = RichEdit1->document()->findBlock(cursor.selectionEnd());
        for (; block.isValid(); block = block.next()) {
            if (QTextList *list = block.textList()) {
                list->remove(block);
                // Read after the removal, so that the format no longer refers to the list. Taking
                // a block out of a QTextList hands it the list's indent, which is set back to 0
                // here to return the text to the margin.
                QTextBlockFormat f = block.blockFormat();
                f.setIndent(0);
                QTextCursor(block).setBlockFormat(f);
            }
            // Tested after the work is done, so the last paragraph is included.
            if (block == last)
                break;
        }
    }
    cursor.endEditBlock();
    SelectionChange();
}

void tfrmstatusbericht::setIndents(const TIndents &indents)
{
    // Points to the document's pixels; the other lines hang from the first.
    QTextBlockFormat f;
    // At 96 pixels and 72 points to the inch, a point is 4/3 pixels. With first 36 and left 18,
    // the margin is 54 * 4 / 3 = 72 and the text indent -24, so the first line starts at 48
    // pixels, which is 36 points.
    f.setLeftMargin((indents.first + indents.left) * 4.0 / 3.0);
    f.setTextIndent(-indents.left * 4.0 / 3.0);
    f.setRightMargin(indents.right * 4.0 / 3.0);
    // Merging leaves the paragraph's alignment and its list untouched.
    RichEdit1->textCursor().mergeBlockFormat(f);
    SelectionChange();
}

void tfrmstatusbericht::SelectionChange()
{
    // A call before the editor and the size box exist does nothing.
    if (!RichEdit1 || !FontSize)
        return;
    // Set while the controls are filled, since setValue and setChecked send signals that would
    // otherwise format the text. No return may be added before it is cleared at the end.
    m_updating = true;
    const QTextCursor cursor = RichEdit1->textCursor();
    const QTextBlockFormat block = cursor.blockFormat();
    TIndents indents;
    // The reverse of setIndents: a margin of 72 and a text indent of -24 give first 36 and left
    // 18. int() drops fractions, so 25 pixels show as 18 points.
    indents.first = int((block.leftMargin() + block.textIndent()) * 3 / 4);
    indents.left = int(-block.textIndent() * 3 / 4);
    indents.right = int(block.rightMargin() * 3 / 4);
    Ruler->SetIndents(indents);

    const QTextCharFormat chars = RichEdit1->currentCharFormat();
    // Text of DemiBold weight also shows the button as down, although the button itself applies
    // Bold.
    BoldButton->setChecked(chars.fontWeight() >= QFont::DemiBold);
    ItalicButton->setChecked(chars.fontItalic());
    UnderlineButton->setChecked(chars.fontUnderline());
    BulletsButton->setChecked(cursor.currentList() != nullptr);
    // A format without a point size reports 0, and the document's default size is shown instead.
    // Fractions are cut, so 10.5 shows as 10; m_updating keeps that 10 from being written into the
    // text.
    FontSize->setValue(int(chars.fontPointSize() > 0 ? chars.fontPointSize() : RichEdit1->document()->defaultFont().pointSizeF()));
    const QStringList families = chars.fontFamilies().toStringList();
    FontName->setCurrentText(families.isEmpty() ? RichEdit1->document()->defaultFont().family() : families.first());
    const Qt::Alignment align = block.alignment() & Qt::AlignHorizontal_Mask;
    CenterAlign->setChecked(align & Qt::AlignHCenter);
    RightAlign->setChecked(!(align & Qt::AlignHCenter) && (align & (Qt::AlignRight | Qt::AlignTrailing)));
    // Left is what remains, so exactly one button is down; a justified paragraph counts as left
    // too.
    LeftAlign->setChecked(!CenterAlign->isChecked() && !RightAlign->isChecked());

    // Block and position count from 0, hence the + 1. The line shown is the paragraph, not the
    // wrapped line on screen. Both are padded to three places, so 7 becomes two spaces and a 7.
    StatusPanels[0]->setText(Format(m_st.text(QStringLiteral("ST_19")),
                                    QString::number(cursor.blockNumber() + 1).rightJustified(3),
                                    QString::number(cursor.positionInBlock() + 1).rightJustified(3)));
    const bool selected = cursor.hasSelection();
    for (QAction *a : {CopyButton, CutButton, EditCopyItem, EditCutItem})
        a->setEnabled(selected);
    m_updating = false;
}

void tfrmstatusbericht::richEditChange()
{
    // buildMenus creates this item after the toolbar's button, so testing it covers both.
    if (!EditUndoItem)
        return;
    StatusPanels[1]->setText(Modified() ? m_st.text(QStringLiteral("ST_21")) : QString());
    const bool undo = RichEdit1->document()->isUndoAvailable();
    UndoButton->setEnabled(undo);
    EditUndoItem->setEnabled(undo);
}

void tfrmstatusbericht::updatePaste()
{
    // The menu item is created after PasteButton, so once it exists both can be set.
    if (!EditPasteItem)
        return;
    const bool canPaste = RichEdit1->canPaste();
    PasteButton->setEnabled(canPaste);
    EditPasteItem->setEnabled(canPaste);
}

// Only the first local file is opened. The result is true even when the user cancels or the load
// fails, because the drop has been dealt with and must not also reach the text. Without a local
// file it is false.
bool tfrmstatusbericht::dropFiles(const QList<QUrl> &urls)
{
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            continue;
        if (QuerySaveChanges())
            LoadFile(url.toLocalFile());
        return true;
    }
    return false;
}

bool tfrmstatusbericht::eventFilter(QObject *watched, QEvent *event)
{
    // Files dropped on the text open in the editor; other drops are the text's own.
    if (watched == RichEdit1 || watched == RichEdit1->viewport()) {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            // Drag enter and drag move events derive from QDropEvent, so the cast holds for both.
            auto *drag = static_cast<QDropEvent *>(event);
            if (drag->mimeData()->hasUrls()) {
                drag->acceptProposedAction();
                // Returning true keeps the editor from judging the drag itself. Any URL is
                // accepted at this stage; whether it is a local file is decided at the drop.
                return true;
            }
        } else if (event->type() == QEvent::Drop) {
            auto *drop = static_cast<QDropEvent *>(event);
            // A dropped web link is not a local file, so it passes on to the text, which handles
            // it as usual.
            if (drop->mimeData()->hasUrls() && dropFiles(drop->mimeData()->urls())) {
                drop->acceptProposedAction();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vt
