/*
 * A plain text editor window around one QPlainTextEdit, with its find and replace dialogs,
 * printing, mailing and file handling. Whatever would drop the current text first passes
 * ConfirmDiscard, which may save through SaveExecute and SaveFile. LoadFile decides whether the
 * text is UTF-8 or Windows-1252 and keeps that in m_utf8, which saving and the byte count then
 * follow. Document signals drive the status line and the menu entries, while keys go through
 * eventFilter before the editor sees them. The file name, the encoding and the modified flag
 * belong together and change only once a load or save has succeeded.
 */
#include "editor/editform.h"

#include "common/globvars.h"
#include "common/messages.h"
#include "common/regularfile.h"
#include "common/safefile.h"
#include "common/stringtable.h"
#include "common/textcodec.h"
#include "editor/engine/textmail.h"
#include "editor/vendrelhelp.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QKeyEvent>
#include <QScrollBar>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGridLayout>
#include <QPushButton>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

namespace vt::editor {

namespace {

// Also the mark of a text that has no file yet: SaveExecute compares m_fileName with it to decide
// whether to ask for a name.
const QString kUntitled = QStringLiteral("UNTITLED");
// Far above any text this editor is meant for; the text is held whole.
constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;
const QString kFilter = QStringLiteral("Text Files (*.txt);;Batch Files (*.bat);;Ini Files (*.ini);;All Files (*)");

// The function that starts the mail program, held in one static object shared by all forms so that
// setMailLauncher can replace it. The default starts the process detached: true means that it was
// started, not that a mail was sent.
TEditForm::MailLauncher &mailLauncher()
{
    static TEditForm::MailLauncher launcher = [](const QString &program, const QStringList &arguments) {
        return QProcess::startDetached(program, arguments);
    };
    return launcher;
}

// Lets the form narrow the text area so lines wrap at a chosen column.
class WrapEdit : public QPlainTextEdit
{
public:
    using QPlainTextEdit::setViewportMargins;
};

// A number typed into one of the option questions; 0 when it is none.
int positiveNumber(const QString &text)
{
    // toInt clears ok for text that is no number or does not fit an int; both end as 0, like zero
    // and negative numbers. " 8 " gives 8, "-3" and "x" give 0.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok && value > 0 ? value : 0;
}

// The editor speaks English whatever vendrel's other windows and the
// interface language speak: its boxes, their buttons and the reasons of the
// readers and writers inside them.
MsgButton ask(MsgType type, const QString &text, int buttons = MsgOk, MsgButton defaultButton = MsgNone)
{
    // A named object, so that it lives until the user has answered the box.
    const TextLanguage english(LangEnglish);
    return askUser(type, text, buttons, defaultButton);
}

void tellError(const QString &text)
{
    ask(MsgType::Error, text);
}

void tellInformation(const QString &text)
{
    ask(MsgType::Information, text);
}

// "OK" and "Cancel" in the editor's English: Qt's standard buttons would
// follow the translations vendrel installs for its German windows.
QDialogButtonBox *okCancel(QDialog *dialog)
{
    // Made without a parent: the dialog's layout takes the box over when the caller adds it. The
    // dialog passed in only receives the signals.
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("O&K"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

// One of the editor's number questions; false when the user cancelled.
bool askText(QWidget *parent, const QString &title, const QString &label, const QString &value, QString &answer)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setTextValue(value);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Cancel"));
    // On Cancel the caller's answer stays as it was.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    answer = dialog.textValue();
    return true;
}

} // namespace

// The form makes this dialog once and keeps it, so text and options outlast each search;
// FindNextExecute reads them straight from its fields. The two direction buttons exclude each
// other because they share the group box as parent.
TFindDlg::TFindDlg(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Find"));
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("&Search Text"));
    SearchText = new QLineEdit;
    label->setBuddy(SearchText);
    row->addWidget(label);
    row->addWidget(SearchText, 1);
    layout->addLayout(row);
    auto *options = new QGroupBox(QStringLiteral("Search &Options"));
    auto *optionLayout = new QVBoxLayout(options);
    Forward = new QRadioButton(QStringLiteral("Search &Forward"));
    Forward->setChecked(true);
    Backward = new QRadioButton(QStringLiteral("Search &Backward"));
    MatchCase = new QCheckBox(QStringLiteral("&Match Case"));
    Global = new QCheckBox(QStringLiteral("&Global Search"));
    for (QWidget *w : std::initializer_list<QWidget *>{Forward, Backward, MatchCase, Global})
        optionLayout->addWidget(w);
    layout->addWidget(options);
    layout->addWidget(okCancel(this));
    InstallHelpKey(this, kHelpTextEditor);
}

// Made anew for each replacement, so it opens blank. It ends with its own result codes instead of
// accept and reject, because there are two ways to go on: one by one, or all at once.
// ReplaceExecute acts on One and All and takes any other result as a cancel.
TReplDlg::TReplDlg(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Replace Text"));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    FindText = new QLineEdit;
    ReplaceText = new QLineEdit;
    auto *findLabel = new QLabel(QStringLiteral("&Text to find:"));
    auto *replaceLabel = new QLabel(QStringLiteral("Replace &with:"));
    findLabel->setBuddy(FindText);
    replaceLabel->setBuddy(ReplaceText);
    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(FindText, 0, 1);
    grid->addWidget(replaceLabel, 1, 0);
    grid->addWidget(ReplaceText, 1, 1);
    layout->addLayout(grid);
    auto *groups = new QHBoxLayout;
    auto *options = new QGroupBox(QStringLiteral("Options"));
    auto *optionLayout = new QVBoxLayout(options);
    MatchCase = new QCheckBox(QStringLiteral("&Match Case"));
    WholeWord = new QCheckBox(QStringLiteral("W&hole Word"));
    Global = new QCheckBox(QStringLiteral("&Global"));
    optionLayout->addWidget(MatchCase);
    optionLayout->addWidget(WholeWord);
    optionLayout->addWidget(Global);
    auto *direction = new QGroupBox(QStringLiteral("Direction"));
    auto *directionLayout = new QVBoxLayout(direction);
    Forward = new QRadioButton(QStringLiteral("&Forward"));
    Forward->setChecked(true);
    Backward = new QRadioButton(QStringLiteral("&Backward"));
    directionLayout->addWidget(Forward);
    directionLayout->addWidget(Backward);
    groups->addWidget(options);
    groups->addWidget(direction);
    layout->addLayout(groups);
    auto *buttons = new QDialogButtonBox;
    QPushButton *ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    // ActionRole emits neither accepted nor rejected, so this button closes the dialog through its
    // own clicked connection.
    QPushButton *all = buttons->addButton(QStringLiteral("Replace &All"), QDialogButtonBox::ActionRole);
    buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { done(One); });
    connect(all, &QPushButton::clicked, this, [this] { done(All); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { done(Cancelled); });
    layout->addWidget(buttons);
    InstallHelpKey(this, kHelpTextEditor);
}

void TEditForm::setMailLauncher(MailLauncher launcher)
{
    mailLauncher() = std::move(launcher);
}

// Builds the window in an order that matters: the find dialog and the actions must exist before
// the first updateEntries, which reads them, and the tab actions before SetTabType checks one. The
// calls at the end then bring tabs, wrapping, caption and status in line with the initial
// settings.
TEditForm::TEditForm(QWidget *parent)
    : QDialog(parent)
{
    setAcceptDrops(true);
    resize(900, 650);
    auto *layout = new QVBoxLayout(this);
    auto *menus = new QMenuBar;
    layout->setMenuBar(menus);
    Editor = new WrapEdit;
    // A file dropped on the text is then passed up to the form, whose dropEvent opens it, instead
    // of being handled by the text area.
    Editor->setAcceptDrops(false);
    // Puts eventFilter in front of the editor for the WordStar keys, Insert, Tab and Return.
    Editor->installEventFilter(this);
    Editor->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(Editor, 1);
    auto *status = new QHBoxLayout;
    // Bound by reference, so that the array itself receives the labels. Their order from left to
    // right is the index that updateStatus and StatusText use.
    for (QLabel *&label : m_status) {
        label = new QLabel;
        status->addWidget(label);
    }
    layout->addLayout(status);
    FindDlg = new TFindDlg(this);

    QMenu *file = menus->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("&New"), this, &TEditForm::NewExecute);
    file->addAction(QStringLiteral("&Open..."), this, &TEditForm::OpenExecute);
    SaveAction = file->addAction(QStringLiteral("&Save"), QKeySequence::Save, this, &TEditForm::SaveExecute);
    SaveAsAction = file->addAction(QStringLiteral("Save &as..."), this, &TEditForm::SaveAsExecute);
    PrintAction = file->addAction(QStringLiteral("&Print..."), QKeySequence::Print, this, &TEditForm::PrintExecute);
    file->addAction(QStringLiteral("P&rint setup..."), this, [this] {
        // The same printer object serves PrintExecute, so the page settings chosen here hold for
        // later prints from this form.
        QPageSetupDialog dialog(&printer(), this);
        dialog.exec();
    });
    file->addSeparator();
    file->addAction(QStringLiteral("S&end"), this, &TEditForm::SendExecute);
    file->addSeparator();
    file->addAction(QStringLiteral("E&xit"), this, &QDialog::close);
    QMenu *edit = menus->addMenu(QStringLiteral("&Edit"));
    UndoAction = edit->addAction(QStringLiteral("&Undo"), QKeySequence(QKeySequence::Undo), Editor, &QPlainTextEdit::undo);
    RedoAction = edit->addAction(QStringLiteral("&Redo"), QKeySequence(QKeySequence::Redo), Editor, &QPlainTextEdit::redo);
    edit->addSeparator();
    CutAction = edit->addAction(QStringLiteral("Cu&t"), QKeySequence(QKeySequence::Cut), Editor, &QPlainTextEdit::cut);
    CopyAction = edit->addAction(QStringLiteral("&Copy"), QKeySequence(QKeySequence::Copy), Editor, &QPlainTextEdit::copy);
    PasteAction = edit->addAction(QStringLiteral("&Paste"), QKeySequence(QKeySequence::Paste), Editor, &QPlainTextEdit::paste);
    // Works on the selection alone; without one it changes nothing.
    edit->addAction(QStringLiteral("&Delete"), Editor, [this] { Editor->textCursor().removeSelectedText(); });
    SelectAllAction = edit->addAction(QStringLiteral("&Select All"), QKeySequence(QKeySequence::SelectAll), Editor,
                                      &QPlainTextEdit::selectAll);
    QMenu *search = menus->addMenu(QStringLiteral("&Search"));
    FindAction = search->addAction(QStringLiteral("&Find..."), QKeySequence(QKeySequence::Find), this, &TEditForm::FindExecute);
    ReplaceAction = search->addAction(QStringLiteral("&Replace..."), this, &TEditForm::ReplaceExecute);
    FindNextAction = search->addAction(QStringLiteral("Find &next"), QKeySequence(Qt::Key_F3), this, &TEditForm::FindNextExecute);
    GotoLineAction = search->addAction(QStringLiteral("&Go to line..."), QKeySequence(Qt::Key_F4), this,
                                       &TEditForm::GotoLineExecute);
    QMenu *options = menus->addMenu(QStringLiteral("&Options"));
    BackupAction = options->addAction(QStringLiteral("Create &backup file"));
    BackupAction->setCheckable(true);
    BackupAction->setChecked(true);
    QAction *indent = options->addAction(QStringLiteral("&Auto-indentation"));
    indent->setCheckable(true);
    // Inserting an action the menu already holds moves it, which puts auto-indentation above the
    // backup entry.
    options->insertAction(BackupAction, indent);
    AutoIndentAction = indent;
    QMenu *tabs = options->addMenu(QStringLiteral("&Tabs"));
    auto *tabGroup = new QActionGroup(this);
    // Indexed by TabType, so the captions must stay in the order of that enum.
    const char *tabCaptions[] = {"&Fixed tabs", "&Real tabs", "&Smart tabs"};
    for (int type = FixedTabs; type <= SmartTabs; ++type) {
        QAction *action = tabs->addAction(QString::fromLatin1(tabCaptions[type]));
        action->setCheckable(true);
        tabGroup->addAction(action);
        // triggered comes from the user's choice and not from setChecked, so the setChecked in
        // SetTabType does not call back here.
        connect(action, &QAction::triggered, this, [this, type] { SetTabType(TabType(type)); });
        TabActions[type] = action;
    }
    options->addAction(QStringLiteral("Tab Si&ze..."), this, [this] {
        QString text;
        if (askText(this, QStringLiteral("Tab Size"), QStringLiteral("Enter Tab Size"), QString::number(m_tabSize), text))
            SetTabSize(text);
    });
    WrapAction = options->addAction(QStringLiteral("&Wordwrap"));
    WrapAction->setCheckable(true);
    // Checked before toggled is connected, so this does not call applyWrap yet; the constructor
    // calls it once everything is set up.
    WrapAction->setChecked(true);
    connect(WrapAction, &QAction::toggled, this, &TEditForm::applyWrap);
    WrapToWindowAction = options->addAction(QStringLiteral("W&rap to Window"));
    WrapToWindowAction->setCheckable(true);
    // toggled fires only on a change. SetWrapToWindow can therefore set the check itself, whether
    // it was called from the menu or from code, without an endless loop. SetWordStar relies on the
    // same.
    connect(WrapToWindowAction, &QAction::toggled, this, &TEditForm::SetWrapToWindow);
    WrapColumnAction = options->addAction(QStringLiteral("Wrap at &Column..."), this, [this] {
        QString text;
        if (askText(this, QStringLiteral("Word Wrap Column"), QStringLiteral("Word Wrap at Column:"),
                    QString::number(m_wrapColumn), text))
            SetWrapColumn(text);
    });
    WordStarAction = options->addAction(QStringLiteral("Word&Star Commands"));
    WordStarAction->setCheckable(true);
    connect(WordStarAction, &QAction::toggled, this, &TEditForm::SetWordStar);
    options->addAction(QStringLiteral("&Font..."), this, [this] {
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, Editor->font(), this, QString(), QFontDialog::MonospacedFonts);
        if (ok)
            Editor->setFont(font);
    });
    menus->addMenu(QStringLiteral("&Help"))->addAction(QStringLiteral("&About..."), this, [] {
        tellInformation(QStringLiteral("Text Edit\nA plain text editor for the keyword files of the categories."));
    });
    // Nothing in the program writes these two files; they are opened like any other.
    menus->addAction(QStringLiteral("Fo&rmularabschnitt"), this, [this] {
        if (ConfirmDiscard())
            LoadFile(formSectionFile());
    });
    menus->addAction(QStringLiteral("H&TML"), this, [this] {
        if (ConfirmDiscard())
            LoadFile(htmlFile());
    });
    // The entries are refreshed just before a menu opens, so they are right even after a change
    // that no other connection here reports.
    for (QMenu *menu : {file, edit, search})
        connect(menu, &QMenu::aboutToShow, this, &TEditForm::updateMenus);
    connect(Editor, &QPlainTextEdit::cursorPositionChanged, this, &TEditForm::updateStatus);
    connect(Editor, &QPlainTextEdit::modificationChanged, this, &TEditForm::updateStatus);
    connect(Editor, &QPlainTextEdit::selectionChanged, this, &TEditForm::updateStatus);
    // contentsChange tells which characters changed, unlike the editor's own textChanged signal,
    // so only the byte counts of the touched lines have to be dropped.
    connect(Editor->document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int added) { textChanged(position, added); });
    connect(Editor, &QPlainTextEdit::textChanged, this, &TEditForm::updateStatus);
    connect(Editor, &QPlainTextEdit::undoAvailable, this, &TEditForm::updateEntries);
    connect(Editor, &QPlainTextEdit::redoAvailable, this, &TEditForm::updateEntries);
    if (QClipboard *clipboard = QApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this, &TEditForm::updateMenus);
    InstallHelpKey(this, kHelpTextEditor);
    setWindowState(Qt::WindowMaximized);
    m_fileName = kUntitled;
    SetTabType(RealTabs);
    applyWrap();
    updateCaption();
    updateStatus();
}

TEditForm::~TEditForm() = default;

// Page setup and printing share this object. The reference stays valid for the life of the form.
QPrinter &TEditForm::printer()
{
    if (!m_printer) // made on first use: asking the print system takes its time
        m_printer = std::make_unique<QPrinter>();
    return *m_printer;
}

QString TEditForm::formSectionFile()
{
    return GlobaleVariablen.ProgrammPfad + QStringLiteral("tmpxyxyxy.txt");
}

QString TEditForm::htmlFile()
{
    return GlobaleVariablen.ProgrammPfad + QStringLiteral("tmpxxxxxxyxy.txt");
}

// Compares the whole path as text with the two fixed names. LoadFile, SaveFile and writeBackup
// refuse symbolic links for these files and follow them for others.
bool TEditForm::isFixedFile(const QString &fileName)
{
    return fileName == formSectionFile() || fileName == htmlFile();
}

// Also checks the menu entry, so that the menu stays in step when code sets the type; the
// exclusive group unchecks the former one.
void TEditForm::SetTabType(TabType type)
{
    m_tabType = type;
    TabActions[type]->setChecked(true);
    applyTabs();
}

// Returns false and keeps the old size when the text is not a positive number.
bool TEditForm::SetTabSize(const QString &text)
{
    const int size = positiveNumber(text);
    if (size == 0)
        return false;
    m_tabSize = size;
    applyTabs();
    return true;
}

void TEditForm::applyTabs()
{
    // The editor wants the distance in pixels. With a space 8 pixels wide and a tab size of 4,
    // stops lie 32 pixels apart. This sets how tab characters are shown; insertTab uses m_tabSize
    // itself for the spaces it inserts.
    Editor->setTabStopDistance(QFontMetricsF(Editor->font()).horizontalAdvance(QLatin1Char(' ')) * m_tabSize);
}

bool TEditForm::SetWrapColumn(const QString &text)
{
    const int column = positiveNumber(text);
    // While the text wraps to the window, applyWrap derives the column from the width and would
    // overwrite a typed one, so it is refused.
    if (column == 0 || m_wrapToWindow)
        return false;
    m_wrapColumn = column;
    applyWrap();
    return true;
}

void TEditForm::SetWrapToWindow(bool on)
{
    m_wrapToWindow = on;
    WrapToWindowAction->setChecked(on);
    WrapColumnAction->setEnabled(!on);
    applyWrap();
}

// QPlainTextEdit wraps at the width of its viewport, so a fixed column is made by widening the
// right margin until just that many characters fit. In window mode it goes the other way: the
// margin is dropped and m_wrapColumn is set to what fits, which is then the column in force when
// the mode is turned off.
void TEditForm::applyWrap()
{
    // Valid because the constructor makes Editor a WrapEdit; the cast is needed to reach
    // setViewportMargins, which is protected in the base class.
    auto *edit = static_cast<WrapEdit *>(Editor);
    const bool wrap = WrapAction->isChecked();
    Editor->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    const qreal charWidth = QFontMetricsF(Editor->font()).horizontalAdvance(QLatin1Char('x'));
    // Pixels of the viewport that hold no characters: the document margin on both sides, the caret
    // and one to spare for rounding.
    const qreal margins = 2 * Editor->document()->documentMargin() + Editor->cursorWidth() + 1;
    int available = Editor->contentsRect().width();
    // contentsRect still includes the scroll bar, which takes its width from the text.
    if (Editor->verticalScrollBar()->isVisible())
        available -= Editor->verticalScrollBar()->width();
    if (m_wrapToWindow) {
        edit->setViewportMargins(0, 0, 0, 0);
        // At least 1, so that a very narrow window does not yield a column of zero or less.
        m_wrapColumn = qMax(1, int((available - margins) / charWidth));
        return;
    }
    const int wanted = int(m_wrapColumn * charWidth + margins);
    // With characters 8 pixels wide, 10 pixels of margins and column 80, wanted is 650; of 900
    // available pixels 250 go to the right margin. A window narrower than the column gets no
    // margin and wraps at its own edge.
    edit->setViewportMargins(0, 0, wrap ? qMax(0, available - wanted) : 0, 0);
}

void TEditForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Both the margin for a fixed column and the column that fits the window depend on the
    // editor's width, so each resize works them out again.
    applyWrap();
}

void TEditForm::SetWordStar(bool on)
{
    m_wordStar = on;
    WordStarAction->setChecked(on);
}

// Real tabs insert a tab character; the other types insert spaces up to a target column. Columns
// count characters from the start of the line, so a tab character before the caret counts as one.
void TEditForm::insertTab()
{
    QTextCursor cursor = Editor->textCursor();
    if (m_tabType == RealTabs) {
        cursor.insertText(QStringLiteral("\t"));
        return;
    }
    const int column = cursor.positionInBlock();
    // The next multiple of the tab size beyond the caret: with size 4, column 5 goes to 8 and
    // column 8 to 12, so at least one space is inserted.
    int target = (column / m_tabSize + 1) * m_tabSize;
    if (m_tabType == SmartTabs) {
        // The next word start of the nearest non-blank line above.
        for (QTextBlock above = cursor.block().previous(); above.isValid(); above = above.previous()) {
            const QString line = above.text();
            if (line.trimmed().isEmpty())
                continue;
            // Skips the rest of the word above the caret and then the gap behind it. With "int
            // value" above and the caret in column 0, i ends at 5, where the next word starts. If
            // no word follows, the fixed target stays.
            int i = column;
            while (i < line.size() && !line.at(i).isSpace())
                ++i;
            while (i < line.size() && line.at(i).isSpace())
                ++i;
            if (i < line.size() && i > column)
                target = i;
            // The nearest line with text decides alone, even when it is too short to give a
            // target.
            break;
        }
    }
    cursor.insertText(QString(target - column, QLatin1Char(' ')));
}

// The WordStar cursor diamond and its neighbours; true when the key is one.
bool TEditForm::wordStarKey(int key, bool apply)
{
    using Move = QTextCursor::MoveOperation;
    Move move = QTextCursor::NoMove;
    // Keys that only move the caret set move; R, C, G and Y are known keys with work of their own
    // below. Any other key is refused, so that it keeps its usual meaning.
    switch (key) {
    case Qt::Key_E: move = QTextCursor::Up; break;
    case Qt::Key_X: move = QTextCursor::Down; break;
    case Qt::Key_S: move = QTextCursor::Left; break;
    case Qt::Key_D: move = QTextCursor::Right; break;
    case Qt::Key_A: move = QTextCursor::PreviousWord; break;
    case Qt::Key_F: move = QTextCursor::NextWord; break;
    case Qt::Key_R:
    case Qt::Key_C:
    case Qt::Key_G:
    case Qt::Key_Y: break;
    default: return false;
    }
    // eventFilter asks this way whether a key is claimed, before the key press itself arrives.
    if (!apply)
        return true;
    QTextCursor cursor = Editor->textCursor();
    if (move != QTextCursor::NoMove) {
        cursor.movePosition(move);
        Editor->setTextCursor(cursor);
    } else if (key == Qt::Key_R || key == Qt::Key_C) {
        // Paging is left to the editor by sending it the plain key. That event passes eventFilter
        // again, which lets it through because it carries no Ctrl.
        QKeyEvent page(QEvent::KeyPress, key == Qt::Key_R ? Qt::Key_PageUp : Qt::Key_PageDown, Qt::NoModifier);
        QCoreApplication::sendEvent(Editor, &page);
    } else if (key == Qt::Key_G) {
        cursor.deleteChar();
    } else { // Ctrl+Y deletes the line the caret is on
        cursor.movePosition(QTextCursor::StartOfBlock);
        // Selects the line with its line break, so the lines below move up.
        cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
        // The last line has no next block to move to and the selection stays empty. Then only its
        // text is removed and an empty line remains.
        if (!cursor.hasSelection() || cursor.position() == cursor.anchor())
            cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    return true;
}

// Qt sends a ShortcutOverride before it tries the menu shortcuts, and a KeyPress when the key is
// to be typed. The first is merely claimed for WordStar keys, the second carries the action out.
// Returning true keeps the event from the editor.
bool TEditForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Editor && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool press = event->type() == QEvent::KeyPress;
        if (m_wordStar && key->modifiers() == Qt::ControlModifier && wordStarKey(key->key(), press)) {
            // The WordStar table wins over the menu shortcuts (Ctrl+X, Ctrl+C, ...).
            event->accept();
            // An accepted override makes Qt deliver the key as a KeyPress instead of firing the
            // shortcut. Only that press is swallowed, which keeps the command from running twice.
            return press;
        }
        if (press && key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier) {
            Editor->setOverwriteMode(!Editor->overwriteMode());
            // The overwrite mode has no signal connected here, so the status line is refreshed by
            // hand.
            updateStatus();
            return true;
        }
        // With a selection the key goes on to the editor, as insertTab works from the caret alone.
        if (press && key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier && !Editor->textCursor().hasSelection()) {
            insertTab();
            return true;
        }
        if (press && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && AutoIndentAction->isChecked()) {
            const QString line = Editor->textCursor().block().text();
            int i = 0;
            while (i < line.size() && (line.at(i) == QLatin1Char(' ') || line.at(i) == QLatin1Char('\t')))
                ++i;
            // The new line starts with the leading spaces and tabs of the current one: Return at
            // the end of "    foo" gives a line of four spaces. Inserting both in one call also
            // makes them one undo step.
            Editor->textCursor().insertText(QStringLiteral("\n") + line.left(i));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TEditForm::Modified() const
{
    return Editor->document()->isModified();
}

void TEditForm::updateCaption()
{
    setWindowTitle(QStringLiteral("Text Edit - ") + m_fileName);
}

// Runs on every caret move and text change, which is why the byte count comes from a cache. Block
// and column numbers start at 0 and are shown from 1.
void TEditForm::updateStatus()
{
    const QTextCursor cursor = Editor->textCursor();
    m_status[0]->setText(QStringLiteral("%1:%2").arg(cursor.blockNumber() + 1).arg(cursor.positionInBlock() + 1));
    m_status[1]->setText(Modified() ? QStringLiteral("Modified") : QString());
    m_status[2]->setText(QStringLiteral("Total: %1").arg(Editor->document()->blockCount()));
    m_status[3]->setText(QStringLiteral("Top: %1").arg(Editor->cursorForPosition(QPoint(0, 0)).blockNumber() + 1));
    m_status[4]->setText(QStringLiteral("Bytes: %1").arg(byteCount()));
    m_status[5]->setText(Editor->overwriteMode() ? QStringLiteral("Overwrite") : QStringLiteral("Insert"));
    updateEntries();
}

QString TEditForm::StatusText(int panel) const
{
    // A panel outside 0 to 5 gives an empty text instead of reading past the array.
    return panel >= 0 && panel < 6 ? m_status[panel]->text() : QString();
}

void TEditForm::textChanged(int position, int added)
{
    // Each line keeps its own byte count in its user state; -1 means not
    // known. Lines the change touched (also those merged into one) count anew.
    QTextDocument *document = Editor->document();
    // When the end of the change lies behind the last block, this block is invalid and the loop
    // below runs on to the end of the document.
    const QTextBlock last = document->findBlock(position + added);
    for (QTextBlock block = document->findBlock(position); block.isValid(); block = block.next()) {
        block.setUserState(-1);
        if (block == last)
            break;
    }
    m_bytesKnown = false;
}

// The size of the text in the file's encoding, with one byte per line break. "ab" and "ü" on two
// lines are 1 + 2 + 2 = 5 bytes in UTF-8 and 4 in Windows-1252. After a change only the lines
// marked -1 are encoded again; the others just add their stored count.
qint64 TEditForm::byteCount()
{
    if (m_bytesKnown)
        return m_bytes;
    qint64 bytes = qMax(0, Editor->document()->blockCount() - 1); // the line breaks
    for (QTextBlock block = Editor->document()->begin(); block.isValid(); block = block.next()) {
        if (block.userState() < 0) {
            const QString text = block.text();
            block.setUserState(m_utf8 ? int(text.toUtf8().size()) : int(text.size()));
        }
        bytes += block.userState();
    }
    m_bytes = bytes;
    m_bytesKnown = true;
    return bytes;
}

// The clipboard is read here and not in updateEntries, which runs with every status update and so
// on every caret move.
void TEditForm::updateMenus()
{
    updateEntries();
    const QClipboard *clipboard = QApplication::clipboard();
    PasteAction->setEnabled(clipboard && !clipboard->text().isEmpty());
}

void TEditForm::updateEntries()
{
    const bool hasText = !Editor->document()->isEmpty();
    const bool selected = Editor->textCursor().hasSelection();
    for (QAction *action : {PrintAction, SaveAction, SaveAsAction, SelectAllAction, FindAction, ReplaceAction, GotoLineAction})
        action->setEnabled(hasText);
    // Find next repeats the text of the find dialog, so it needs one there.
    FindNextAction->setEnabled(hasText && !FindDlg->SearchText->text().isEmpty());
    UndoAction->setEnabled(Editor->document()->isUndoAvailable());
    RedoAction->setEnabled(Editor->document()->isRedoAvailable());
    CutAction->setEnabled(selected);
    CopyAction->setEnabled(selected);
}

// True means that the caller may drop the text. After Yes that depends on the save: a failed save
// or a cancelled file dialog gives false, and the text stays. Cancel gives false as well.
bool TEditForm::ConfirmDiscard()
{
    if (!Modified())
        return true;
    const MsgButton answer = ask(MsgType::Confirmation, QStringLiteral("Data has changed, do you wish to save?"),
                                 MsgYes | MsgNo | MsgCancel, MsgYes);
    if (answer == MsgYes)
        return SaveExecute();
    return answer == MsgNo;
}

bool TEditForm::LoadFile(const QString &fileName)
{
    // Fixed names are easy to plant a link under: never read through one.
    // A missing file reads as empty.
    const TextLanguage english(LangEnglish);
    // Nothing of the form changes until the file has been read, so a failed load leaves the
    // current text, name and encoding in place.
    QByteArray bytes;
    QString why;
    const FileReadResult read = readRegularFile(fileName, kMaxFileBytes, bytes, &why,
                                                isFixedFile(fileName) ? FileLinks::Refuse : FileLinks::Follow);
    if (read != FileReadResult::Ok && read != FileReadResult::Missing) {
        tellError(fileReadMessage(read, fileName, kMaxFileBytes, why));
        return false;
    }
    // Text that is not valid UTF-8 is taken as Windows-1252: "ü" stored as the bytes C3 BC is
    // UTF-8, a lone FC is not. This must be set before setPlainText, whose change signals fill the
    // byte counts by the current encoding.
    m_utf8 = bytes.isEmpty() || isValidUtf8(bytes);
    Editor->setPlainText(m_utf8 ? QString::fromUtf8(bytes) : fromWindows1252(bytes));
    // Filling the editor is not an edit; without this ConfirmDiscard could ask about a text just
    // loaded.
    Editor->document()->setModified(false);
    m_fileName = fileName;
    updateCaption();
    updateStatus();
    return true;
}

// Checks for a link, writes the backup, writes the file, and only then takes over the name and
// clears the modified flag. A failure at any step returns false with the text still marked as
// changed, so that ConfirmDiscard keeps the window from dropping it.
bool TEditForm::SaveFile(const QString &fileName)
{
    const TextLanguage english(LangEnglish);
    if (isFixedFile(fileName) && QFileInfo(fileName).isSymLink()) {
        // A save would write through the link to wherever it points.
        tellError(QStringLiteral("Cannot save %1:\nThe file is a symbolic link.").arg(fileName));
        return false;
    }
    // The backup copies what is on disk, so it has to come before the write. If it fails the save
    // is given up and the old file stays untouched.
    if (BackupAction->isChecked() && !writeBackup(fileName))
        return false;
    const QString text = Editor->toPlainText();
    QString why;
    // The text goes back in the encoding it was loaded with, so saving does not turn a
    // Windows-1252 file into UTF-8.
    if (!WriteFileAtomically(fileName, m_utf8 ? text.toUtf8() : toWindows1252(text), &why)) {
        tellError(QStringLiteral("Cannot save %1:\n%2").arg(fileName, why));
        return false;
    }
    Editor->document()->setModified(false);
    // After "Save as" the form goes on with the new name, and the next plain save writes there.
    m_fileName = fileName;
    updateCaption();
    return true;
}

bool TEditForm::writeBackup(const QString &fileName)
{
    // The old file is read as any file the editor opens: a FIFO would wait
    // for a writer, and a link to a device would never end.
    QByteArray old;
    QString why;
    const FileReadResult read = readRegularFile(fileName, kMaxFileBytes, old, &why,
                                                isFixedFile(fileName) ? FileLinks::Refuse : FileLinks::Follow);
    // A file saved for the first time has nothing to back up; that counts as success.
    if (read == FileReadResult::Missing)
        return true;
    // "name.BAK", its name cut as far as the folder's limit on names needs:
    // a file whose name nearly fills that limit still gets its backup.
    const QFileInfo info(fileName);
    const QString ending = QStringLiteral(".BAK");
    // Only the last extension is replaced: "words.list.txt" becomes "words.list.BAK". The size of
    // the ending is passed in bytes, as the file system encodes it, so that room for it is left.
    const QString backup = info.path() + QLatin1Char('/')
        + NameWithinFolderLimit(info.path(), info.completeBaseName(), QFile::encodeName(ending).size()) + ending;
    // Other read errors are reported only now because the message names the backup file.
    if (read != FileReadResult::Ok) {
        tellError(QStringLiteral("Cannot write the backup file %1:\n%2")
                      .arg(backup, fileReadMessage(read, fileName, kMaxFileBytes, why)));
        return false;
    }
    // A link planted at the backup's name is replaced, never written through.
    if (!WriteFileAtomically(backup, old, &why, false, LinkAtPath::Replace)) {
        tellError(QStringLiteral("Cannot write the backup file %1:\n%2").arg(backup, why));
        return false;
    }
    return true;
}

void TEditForm::NewExecute()
{
    if (!ConfirmDiscard())
        return;
    Editor->clear();
    // Clearing is not an edit to be saved, so the new text starts unmodified.
    Editor->document()->setModified(false);
    m_fileName = kUntitled;
    // A new text is saved as UTF-8, whatever the file before it used.
    m_utf8 = true;
    updateCaption();
}

void TEditForm::OpenExecute()
{
    // The question comes before the file dialog. An empty name from that dialog means it was
    // cancelled, and the current text stays.
    if (!ConfirmDiscard())
        return;
    const QString name = QFileDialog::getOpenFileName(this, QStringLiteral("Open"), {}, kFilter);
    if (!name.isEmpty())
        LoadFile(name);
}

bool TEditForm::SaveExecute()
{
    return m_fileName == kUntitled ? SaveAsExecute() : SaveFile(m_fileName);
}

bool TEditForm::SaveAsExecute()
{
    const QString name = QFileDialog::getSaveFileName(this, QStringLiteral("Save %1 As").arg(m_fileName),
                                                      m_fileName == kUntitled ? QString() : m_fileName, kFilter);
    // A cancelled dialog returns false like a failed save, which ConfirmDiscard takes as a reason
    // to stay.
    return !name.isEmpty() && SaveFile(name);
}

// Prints from a document of its own, so that laying the text out for the page does not disturb the
// one on screen.
void TEditForm::PrintTo(QPrinter &printer, bool selectionOnly)
{
    QTextDocument document;
    document.setDefaultFont(Editor->font());
    QString text = Editor->toPlainText();
    if (selectionOnly && Editor->textCursor().hasSelection()) {
        // Whole lines, with the part before the selection blanked out.
        QTextCursor cursor = Editor->textCursor();
        const QTextBlock first = Editor->document()->findBlock(cursor.selectionStart());
        const int column = cursor.selectionStart() - first.position();
        // A selection that starts in column 10 gets ten spaces in front, so its first line stands
        // where it does in the text. QTextCursor separates lines with U+2029, which becomes a
        // normal line break again.
        text = QString(column, QLatin1Char(' ')) + cursor.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    }
    document.setPlainText(text);
    // Long lines wrap at the page's width rather than running off it.
    document.print(&printer);
}

void TEditForm::PrintExecute()
{
    QPrintDialog dialog(&printer(), this);
    // The choice to print the selection is offered only when there is one.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, Editor->textCursor().hasSelection());
    if (dialog.exec() != QDialog::Accepted)
        return;
    PrintTo(printer(), dialog.printRange() == QAbstractPrintDialog::Selection);
}

void TEditForm::SendExecute()
{
    QString error;
    QStringList lines = Editor->toPlainText().split(QLatin1Char('\n'));
    // Mail lines end in CR LF, the last one too: "a" and "b" on two lines become "a\r\nb\r\n".
    const QString body = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    const QStringList arguments = MailArguments(body, &error);
    // An empty list means that no command could be made from the text; error holds the reason.
    if (arguments.isEmpty()) {
        tellError(QStringLiteral("Error sending mail\n") + error);
        return;
    }
    if (!mailLauncher()(QStringLiteral("xdg-email"), arguments))
        tellError(QStringLiteral("Error sending mail"));
}

// Selects the next hit, or says that there is none and leaves the caret alone. The search does not
// wrap around. QTextDocument starts behind the current selection, or before it when going
// backward, so repeated calls move on from hit to hit.
bool TEditForm::Find(const QString &text, bool backward, bool matchCase, bool global, bool wholeWord)
{
    if (text.isEmpty())
        return false;
    QTextDocument::FindFlags flags;
    if (backward)
        flags |= QTextDocument::FindBackward;
    if (matchCase)
        flags |= QTextDocument::FindCaseSensitively;
    if (wholeWord)
        flags |= QTextDocument::FindWholeWords;
    QTextCursor start = Editor->textCursor();
    // A global search starts at the end of the text it will walk away from: the bottom for
    // backward, the top for forward.
    if (global)
        start.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
    const QTextCursor found = Editor->document()->find(text, start, flags);
    if (found.isNull()) {
        tellInformation(QStringLiteral("Search string '%1' not found").arg(text));
        return false;
    }
    Editor->setTextCursor(found);
    return true;
}

void TEditForm::FindExecute()
{
    if (FindDlg->exec() != QDialog::Accepted)
        return;
    Find(FindDlg->SearchText->text(), FindDlg->Backward->isChecked(), FindDlg->MatchCase->isChecked(),
         FindDlg->Global->isChecked());
    // The dialog's text may have changed, and Find next depends on it.
    updateMenus();
}

void TEditForm::FindNextExecute()
{
    // The global option is left out on purpose of the repeat: with it every call would start at
    // the top again and stop at the same hit.
    Find(FindDlg->SearchText->text(), FindDlg->Backward->isChecked(), FindDlg->MatchCase->isChecked(), false);
}

// Covers the whole document, wherever the caret is, and returns the number of replacements; 0 lets
// the caller say that nothing was found.
int TEditForm::ReplaceAll(const QString &text, const QString &replacement, bool matchCase, bool wholeWord)
{
    if (text.isEmpty())
        return 0;
    QTextDocument::FindFlags flags;
    if (matchCase)
        flags |= QTextDocument::FindCaseSensitively;
    if (wholeWord)
        flags |= QTextDocument::FindWholeWords;
    int count = 0;
    QTextCursor edit(Editor->document());
    // Edit blocks belong to the document, so the changes made through the other cursor below fall
    // into this one and are undone in a single step.
    edit.beginEditBlock();
    QTextCursor found = Editor->document()->find(text, 0, flags);
    while (!found.isNull()) {
        // Replaces the selected hit and leaves the cursor behind the new text, where the next
        // search starts. So "a" replaced by "aa" in "aba" gives "aabaa" after two rounds and ends,
        // as inserted text is not searched again.
        found.insertText(replacement);
        ++count;
        found = Editor->document()->find(text, found, flags);
    }
    edit.endEditBlock();
    return count;
}

void TEditForm::ReplaceExecute()
{
    TReplDlg dialog(this);
    const int result = dialog.exec();
    const QString text = dialog.FindText->text();
    const QString replacement = dialog.ReplaceText->text();
    const bool backward = dialog.Backward->isChecked();
    if (result == TReplDlg::All) {
        if (ReplaceAll(text, replacement, dialog.MatchCase->isChecked(), dialog.WholeWord->isChecked()) == 0)
            tellInformation(QStringLiteral("Search string '%1' not found").arg(text));
        return;
    }
    if (result != TReplDlg::One)
        return;
    bool global = dialog.Global->isChecked();
    // Find selects each hit before the question, so the user sees what would be replaced. The loop
    // ends on Cancel or when Find has reported that nothing more was found.
    while (Find(text, backward, dialog.MatchCase->isChecked(), global, dialog.WholeWord->isChecked())) {
        // Only the first search may start at the edge of the text; later ones go on from the last
        // hit, or a skipped hit would come up again and again.
        global = false;
        const MsgButton answer = ask(MsgType::Confirmation, QStringLiteral("Replace this occurrence?"),
                                     MsgYes | MsgNo | MsgCancel, MsgYes);
        if (answer == MsgCancel)
            return;
        QTextCursor cursor = Editor->textCursor();
        const int start = cursor.selectionStart();
        if (answer == MsgYes)
            cursor.insertText(replacement); // the caret ends behind the replacement
        else
            cursor.setPosition(cursor.selectionEnd());
        if (backward) // searching on backward starts before this occurrence
            cursor.setPosition(start);
        Editor->setTextCursor(cursor);
    }
}

void TEditForm::GotoLineExecute()
{
    const int lines = Editor->document()->blockCount();
    QString text;
    if (!askText(this, QStringLiteral("Go to Line Number"), QStringLiteral("Enter Line Number (1 to %1)").arg(lines),
                 QStringLiteral("1"), text))
        return;
    bool ok = false;
    const int line = text.toInt(&ok);
    // Anything but a line that exists leaves the caret where it is.
    if (!ok || line < 1 || line > lines)
        return;
    // Lines are asked for from 1, blocks are numbered from 0.
    QTextCursor cursor(Editor->document()->findBlockByNumber(line - 1));
    Editor->setTextCursor(cursor);
}

void TEditForm::closeEvent(QCloseEvent *event)
{
    // The event is settled here without QDialog::closeEvent, which would call reject and so put
    // the question a second time.
    if (ConfirmDiscard())
        event->accept();
    else
        event->ignore();
}

// Esc reaches a dialog through reject and not through a close event, so unsaved text has to be
// asked about here too.
void TEditForm::reject()
{
    if (ConfirmDiscard())
        QDialog::reject();
}

void TEditForm::showEvent(QShowEvent *event)
{
    // Before anything of Qt's is made or drawn for the window; a window the
    // desktop merely maps again keeps what it has.
    if (!event->spontaneous() && !m_qtEnglish)
        m_qtEnglish = std::make_unique<QtTextsInEnglish>();
    QDialog::showEvent(event);
}

void TEditForm::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    // Minimising hides the window spontaneously and keeps the object. showEvent skips spontaneous
    // events in the same way, so dropping it here would leave the restored window without it.
    if (!event->spontaneous())
        m_qtEnglish.reset();
}

void TEditForm::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TEditForm::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    // The question about unsaved text comes last, so it is asked only when there is a local file
    // to open. Of several dropped files the first is taken.
    if (urls.isEmpty() || !urls.first().isLocalFile() || !ConfirmDiscard())
        return;
    LoadFile(urls.first().toLocalFile());
    raise();
    activateWindow();
}

} // namespace vt::editor
