/*
 * Wraps a Scintilla text area in a widget with tool bars, a status line, search and replace,
 * printing and an options dialog. Text, cursor and clipboard signals end in UpdateStatus(), which
 * sets the status panels, the enabled commands and the margin width, while SetModified() keeps the
 * widget's changed mark and Scintilla's in step. Fonts, colours and switches live in the user's
 * settings: StoreSettings() writes them and LoadSettings() applies them. Open editors stand in one
 * shared list, so that options confirmed in one are read again by the others.
 */
#include "sitecheck/texteditor.h"

#include "common/messages.h"
#include "common/safefile.h"
#include "ui/helptopic.h"
#include "ui/languagefollow.h"
#include "ui/toolbarkeys.h"

#include <Qsci/qscilexerhtml.h>
#include <Qsci/qsciprinter.h>
#include <Qsci/qsciscintilla.h>

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QSpinBox>
#include <QStyle>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QVBoxLayout>

#include <utility>

namespace vt {

namespace {

// The editor's form has no help page of its own: the contents stand in.
constexpr int kHelpContext = 0;

// Takes colour names as well as "#rrggbb". Anything else, an empty text included, gives an invalid
// colour, which ReadAttributes() and LoadSettings() test for before they replace a value.
QColor ColorByName(const QString &Name)
{
    return QColor::isValidColorName(Name) ? QColor::fromString(Name) : QColor();
}

// A named colour is stored by its name, any other as "#rrggbb".
QString ColorText(const QColor &Color)
{
    // An invalid colour is written as an empty text. For a background, ReadAttributes() takes that
    // as "no colour of its own".
    if (!Color.isValid())
        return {};
    // Some colours have two names, such as gray and grey. The first in Qt's list is taken, and it
    // reads back as the same colour.
    for (const QString &name : QColor::colorNames())
        if (QColor::fromString(name) == Color)
            return name;
    return Color.name();
}

// One kind of text the user can style, covering several style numbers of the lexer. Key serves
// both as the settings group and, after "Attr", as the key of the label in the string table, so
// renaming it would lose stored values and the label.
struct TAttributeEntry {
    const char *Key;
    QList<int> Styles;
    THighlightStyle Default;
};

// The position in this table is the index used for FAttributes and for the attribute list of the
// options dialog, so the order here is the order the user sees.
const TAttributeEntry &AttributeEntry(int Index)
{
    using L = QsciLexerHTML;
    // Without a back colour, Back stays invalid, which lets the editor's own background show
    // through.
    auto style = [](const char *fore, const char *back = nullptr, bool bold = false) {
        THighlightStyle s;
        s.Fore = QColor::fromString(QLatin1String(fore));
        if (back)
            s.Back = QColor::fromString(QLatin1String(back));
        s.Bold = bold;
        return s;
    };
    // Built once, at the first call, so the references handed out stay valid for the rest of the
    // run.
    static const TAttributeEntry entries[TfrmTextEditor::kAttributeCount] = {
        {"EscapeSymbols", {L::Entity, L::SGMLEntity}, style("black", nullptr, true)},
        {"ASP", {L::ASPAtStart, L::ASPStart, L::ASPXCComment}, style("black", "yellow")},
        {"Comments", {L::HTMLComment, L::SGMLComment, L::SGMLParameterComment}, style("green")},
        {"Identifier", {L::Attribute}, style("maroon")},
        {"Key", {L::Tag, L::XMLStart, L::XMLEnd, L::SGMLCommand}, style("navy")},
        {"Space", {L::OtherInTag}, style("black")},
        {"Symbol", {L::XMLTagEnd, L::SGMLDefault, L::SGMLSpecial}, style("navy")},
        {"Text", {L::Default, L::CDATA}, style("black")},
        {"WrongTag", {L::UnknownTag, L::UnknownAttribute, L::SGMLError}, style("red", nullptr, true)},
        {"Value",
         {L::HTMLNumber, L::HTMLDoubleQuotedString, L::HTMLSingleQuotedString, L::HTMLValue, L::SGMLParameter,
          L::SGMLDoubleQuotedString, L::SGMLSingleQuotedString},
         style("black")},
    };
    // The index is clamped, so -1 gives the first entry and a number too high the last, instead of
    // a read outside the array. SetAttribute() ignores such an index instead.
    return entries[std::clamp(Index, 0, TfrmTextEditor::kAttributeCount - 1)];
}

// The editors are not owned here: each adds itself in its constructor and takes itself out in its
// destructor. The list sits inside the function so that it exists by the time the first editor
// asks for it.
QList<TfrmTextEditor *> &OpenEditors()
{
    static QList<TfrmTextEditor *> editors;
    return editors;
}

// The colours the lists offer by name, the sixteen of HTML; the string table
// holds each name as "Colour_" + the name. Any other colour shows as #rrggbb.
constexpr const char *kNamedColors[] = {"black", "maroon", "green", "olive",  "navy", "purple", "teal", "gray",
                                        "silver", "red",   "lime",  "yellow", "blue", "fuchsia", "aqua", "white"};

QString ColorLabel(const StringTable &Texts, const QColor &Color)
{
    // Compared by colour and not by text, so a stored "#ff0000" is also shown under the name for
    // red.
    for (const char *name : kNamedColors)
        if (QColor::fromString(QLatin1String(name)) == Color)
            return Texts.text(QStringLiteral("Colour_") + QLatin1String(name));
    return Color.name();
}

void AddColor(QComboBox *Box, const StringTable &Texts, const QColor &Color)
{
    // Framed, so white shows on a white list.
    QPixmap swatch(16, 16);
    swatch.fill(Color);
    // A one-pixel pen draws a rectangle one pixel larger than its size, so 15 by 15 covers pixels
    // 0 to 15, the edge of the 16-pixel swatch. The painter is a temporary and has finished before
    // the icon is made from the pixmap.
    QPainter(&swatch).drawRect(0, 0, 15, 15);
    Box->addItem(QIcon(swatch), ColorLabel(Texts, Color), Color);
}

// The open list shows whole names even where the box is narrower.
void FitPopup(QComboBox *Box)
{
    // Adds the widest entry, both frame edges and a scroll bar. With 90, 1 and 16 pixels the open
    // list is at least 90 + 2 + 16 = 108 wide.
    QAbstractItemView *view = Box->view();
    view->parentWidget()->setMinimumWidth(view->sizeHintForColumn(0) + 2 * view->frameWidth()
                                          + view->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

// A colour list: every named colour with its swatch; the options' background
// list starts with the editor's own colour.
void FillColorList(QComboBox *Box, const StringTable &Texts, const QString &EditorColorText = QString())
{
    // The menu-like items of some styles paint wider than they measure,
    // which cuts long names: plain items measure true.
    Box->setItemDelegate(new QStyledItemDelegate(Box));
    // Null and empty differ here: the default argument is a null text and adds no entry. The entry
    // carries an invalid colour as its data, which SelectColor() finds when an attribute has no
    // background.
    if (!EditorColorText.isNull())
        Box->addItem(EditorColorText, QColor());
    for (const char *name : kNamedColors)
        AddColor(Box, Texts, QColor::fromString(QLatin1String(name)));
    FitPopup(Box);
}

// A colour missing from the list is appended and stays there. Changing the index fires
// currentIndexChanged, so the callers block the box's signals while they merely show a value.
void SelectColor(QComboBox *Box, const StringTable &Texts, const QColor &Color)
{
    int index = Box->findData(Color);
    if (index < 0) {
        AddColor(Box, Texts, Color);
        index = Box->count() - 1;
    }
    Box->setCurrentIndex(index);
}

} // namespace

QString TfrmTextEditor::AttributeKey(int Index)
{
    return QString::fromLatin1(AttributeEntry(Index).Key);
}

QList<int> TfrmTextEditor::AttributeStyles(int Index)
{
    return AttributeEntry(Index).Styles;
}

THighlightStyle TfrmTextEditor::DefaultAttribute(int Index)
{
    return AttributeEntry(Index).Default;
}

// Without this, ReloadOtherEditors() in another editor would call into a destroyed object.
TfrmTextEditor::~TfrmTextEditor()
{
    OpenEditors().removeAll(this);
}

// Changes the style in memory and on screen but does not store it, which lets the options dialog
// preview a style and take it back. StoreAttributes() is the step that writes.
void TfrmTextEditor::SetAttribute(int Index, const THighlightStyle &Style)
{
    if (Index < 0 || Index >= kAttributeCount)
        return;
    FAttributes[Index] = Style;
    ApplyHighlighter();
}

// Works from the general to the particular: font and paper for all styles first (-1 means every
// style), then the attributes over them. In the other order the general calls would wipe out the
// single styles.
void TfrmTextEditor::ApplyHighlighter()
{
    // The base class has to be named, because QsciLexerHTML declares a defaultFont() with a style
    // argument that hides the one without.
    const QFont base = hkHTMLSyn1->QsciLexer::defaultFont();
    hkHTMLSyn1->setFont(base, -1);
    if (FPaper.isValid())
        hkHTMLSyn1->setPaper(FPaper, -1);
    for (int i = 0; i < kAttributeCount; ++i) {
        const THighlightStyle &a = FAttributes[i];
        QFont font = base;
        font.setBold(a.Bold);
        font.setItalic(a.Italic);
        font.setUnderline(a.Underline);
        font.setStrikeOut(a.StrikeOut);
        // An invalid colour is skipped and leaves the style as it is, so an attribute without a
        // background shows the paper set above. The font is set in every case, which also takes
        // away bold or italic that was switched off.
        for (int style : AttributeStyles(i)) {
            if (a.Fore.isValid())
                hkHTMLSyn1->setColor(a.Fore, style);
            if (a.Back.isValid())
                hkHTMLSyn1->setPaper(a.Back, style);
            hkHTMLSyn1->setFont(font, style);
        }
    }
}

// Expects the settings to stand in the "TextEditor" group, as OpenSettings() leaves them, and
// returns them there: each beginGroup() has its endGroup().
void TfrmTextEditor::ReadAttributes(QSettings &Settings)
{
    Settings.beginGroup(QStringLiteral("Highlighter"));
    for (int i = 0; i < kAttributeCount; ++i) {
        THighlightStyle a = DefaultAttribute(i);
        Settings.beginGroup(AttributeKey(i));
        // A colour that cannot be read keeps the default, never black.
        const QColor fore = ColorByName(Settings.value(QStringLiteral("Foreground")).toString());
        if (fore.isValid())
            a.Fore = fore;
        // A missing value keeps the default, while an empty one removes the background. ASP, for
        // example, is yellow by default: once the user picks the editor's colour, an empty text is
        // stored, and without this difference the yellow would return at the next load.
        if (Settings.contains(QStringLiteral("Background"))) {
            const QString back = Settings.value(QStringLiteral("Background")).toString();
            if (back.isEmpty())
                a.Back = QColor();
            else if (ColorByName(back).isValid())
                a.Back = ColorByName(back);
        }
        a.Bold = Settings.value(QStringLiteral("Bold"), a.Bold).toBool();
        a.Italic = Settings.value(QStringLiteral("Italic"), a.Italic).toBool();
        a.Underline = Settings.value(QStringLiteral("Underline"), a.Underline).toBool();
        a.StrikeOut = Settings.value(QStringLiteral("StrikeOut"), a.StrikeOut).toBool();
        Settings.endGroup();
        FAttributes[i] = a;
    }
    Settings.endGroup();
}

// Writes every value, including those that equal the default. Once a user has stored the
// attributes, a new default in the table no longer shows for that user.
void TfrmTextEditor::WriteAttributes(QSettings &Settings) const
{
    Settings.beginGroup(QStringLiteral("Highlighter"));
    for (int i = 0; i < kAttributeCount; ++i) {
        const THighlightStyle &a = FAttributes[i];
        Settings.beginGroup(AttributeKey(i));
        Settings.setValue(QStringLiteral("Foreground"), ColorText(a.Fore));
        Settings.setValue(QStringLiteral("Background"), ColorText(a.Back));
        Settings.setValue(QStringLiteral("Bold"), a.Bold);
        Settings.setValue(QStringLiteral("Italic"), a.Italic);
        Settings.setValue(QStringLiteral("Underline"), a.Underline);
        Settings.setValue(QStringLiteral("StrikeOut"), a.StrikeOut);
        Settings.endGroup();
    }
    Settings.endGroup();
}

// The others read from the settings and not from this editor, so the values have to be stored
// before the call.
void TfrmTextEditor::ReloadOtherEditors()
{
    for (TfrmTextEditor *other : OpenEditors())
        if (other != this)
            other->LoadSettings();
}

void TfrmTextEditor::StoreAttributes()
{
    StoreSettings(QStringLiteral("Highlighter"), [this](QSettings &s) { WriteAttributes(s); });
    ReloadOtherEditors();
}

namespace {

// QSettings says only that its write failed. A trial write of a file of about
// that size through the program's own writer, dropped afterwards, finds the
// reason (no room, over the size limit, no permission, no folder) and names
// the file as every save does.
QString WhyNotWritten(const QString &Path)
{
    AtomicSaveFile trial(Path);
    if (!trial.open(QIODevice::WriteOnly))
        return trial.errorString();
    // The present size plus 1024 bytes leaves room for a few new values: for a file of 3000 bytes
    // the trial writes 4024 spaces. A file that does not exist counts as size 0.
    const QByteArray bytes(QFileInfo(Path).size() + 1024, ' ');
    const bool written = trial.write(bytes) == bytes.size();
    // Fetched before cancelWriting(), so that the text belongs to the write.
    const QString why = trial.errorString();
    trial.cancelWriting();
    // If the trial succeeds or gives no reason, the path alone goes into the message, which so
    // still names the file.
    return written || why.isEmpty() ? QDir::toNativeSeparators(Path) : why;
}

} // namespace

// Change receives the settings with the "TextEditor" group open and sets its values there. What
// names the kind of change; it is used to keep repeated failures quiet and is not shown to the
// user.
bool TfrmTextEditor::StoreSettings(const QString &What, const std::function<void(QSettings &)> &Change)
{
    std::unique_ptr<QSettings> s(OpenSettings());
    Change(*s);
    // Writes at once, because status() can tell of a failed write only after the attempt. Left to
    // the destructor, a failure would go unnoticed.
    s->sync();
    if (s->status() == QSettings::NoError) {
        FFailedStore.clear();
        return true;
    }
    // Stores the new name and compares the old one in a single step. While the font size is
    // stepped from 10 to 15 on a full disk, the first failure is told and the next four return
    // quietly. Another kind of change, or a success in between, makes the message possible again.
    if (std::exchange(FFailedStore, What) == What)
        return false;
    showError(StringTable(QStringLiteral("sitechecker"))
                  .text(QStringLiteral("SettingsSaveError"))
                  .arg(WhyNotWritten(s->fileName())));
    return false;
}

// The caller owns the returned object. Its group is left open on purpose, so keys used later fall
// under it, for example "TextEditor/Highlighter/ASP/Bold".
QSettings *TfrmTextEditor::OpenSettings()
{
    auto *s = new QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Strelvix"),
                            QStringLiteral("HTMLValidator"));
    s->beginGroup(QStringLiteral("TextEditor"));
    return s;
}

// Order matters here: the actions, lists and status panels have to exist before the language, the
// settings or a text signal reaches the methods that use them.
TfrmTextEditor::TfrmTextEditor(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmTextEditor"));
    reScript = new QsciScintilla(this);
    reScript->setObjectName(QStringLiteral("reScript"));
    reScript->setUtf8(true);
    hkHTMLSyn1 = new QsciLexerHTML(reScript);
    hkHTMLSyn1->setDefaultFont(QFont(QStringLiteral("Courier New"), 10));
    for (int i = 0; i < kAttributeCount; ++i)
        FAttributes[i] = DefaultAttribute(i);
    // Joins the list that ReloadOtherEditors() walks; the destructor leaves it again.
    OpenEditors() << this;
    reScript->setLexer(hkHTMLSyn1);
    reScript->setMarginLineNumbers(0, true);
    reScript->setTabWidth(8);
    reScript->setContextMenuPolicy(Qt::CustomContextMenu);

    PopupMenu1 = new QMenu(this);
    // Makes one command for the context menu and the keyboard. The id is the object name, under
    // which ApplyLanguage() finds the text and UpdateStatus() the enabling rule, so all three have
    // to agree. The action is added to this widget as well, and its shortcut works while the focus
    // is in the editor or one of its children, which keeps two open editors apart.
    auto add = [this](const char *id, QKeySequence key, auto slot) {
        auto *a = new QAction(this);
        a->setObjectName(QString::fromLatin1(id));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, slot);
        PopupMenu1->addAction(a);
        addAction(a);
        m_actions << a;
        return a;
    };
    pnEditAction = new QToolBar(this);
    pnEditAction->setObjectName(QStringLiteral("pnEditAction"));
    pnEditAction->addAction(add("CutBtn", QKeySequence::Cut, [this] { reScript->cut(); }));
    pnEditAction->addAction(add("CopyBtn", QKeySequence::Copy, [this] { reScript->copy(); }));
    pnEditAction->addAction(add("PasteBtn", QKeySequence::Paste, [this] { reScript->paste(); }));
    pnEditAction->addAction(add("UndoBtn", QKeySequence::Undo, [this] { reScript->undo(); }));
    pnEditAction->addAction(add("sbRedo", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), [this] { reScript->redo(); }));
    pnEditAction->addAction(add("FindBtn", QKeySequence(Qt::CTRL | Qt::Key_F), [this] { ShowFindDialog(false); }));
    pnEditAction->addAction(add("sbReplace", QKeySequence(Qt::CTRL | Qt::Key_R), [this] { ShowFindDialog(true); }));
    pnEditAction->addAction(add("sbDel", QKeySequence(Qt::CTRL | Qt::Key_Delete), [this] { reScript->removeSelectedText(); }));
    // In the menu and on the keyboard, but without a button in the tool bar.
    add("sbGotoLine", QKeySequence(Qt::CTRL | Qt::Key_G), [this] { ShowGotoLineDialog(); });
    pnEditAction->addAction(add("sbEditOptions", QKeySequence(Qt::CTRL | Qt::Key_O), [this] { ShowOptionsDialog(); }));
    connect(reScript, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu1->popup(reScript->mapToGlobal(p)); });

    pnFont = new QToolBar(this);
    pnFont->setObjectName(QStringLiteral("pnFont"));
    cbFont = new QFontComboBox(pnFont);
    edFontSize = new QSpinBox(pnFont);
    edFontSize->setRange(kMinFontSize, kMaxFontSize);
    edFontSize->setValue(10);
    cbBGColor = new QComboBox(pnFont);
    FillColorList(cbBGColor, m_st);
    pnFont->addWidget(cbFont);
    pnFont->addWidget(edFontSize);
    pnFont->addWidget(cbBGColor);
    // The three handlers below work alike: change the lexer or the paper, apply it, then store the
    // one value. Other open editors are not told and pick the value up when they next load their
    // settings. Capturing by reference is sound because StoreSettings() runs the function before
    // it returns.
    connect(cbFont, &QFontComboBox::currentFontChanged, this, [this](const QFont &f) {
        QFont font = hkHTMLSyn1->QsciLexer::defaultFont();
        font.setFamily(f.family());
        hkHTMLSyn1->setDefaultFont(font);
        ApplyHighlighter();
        StoreSettings(QStringLiteral("FontName"),
                      [&f](QSettings &s) { s.setValue(QStringLiteral("FontName"), f.family()); });
    });
    connect(edFontSize, &QSpinBox::valueChanged, this, [this](int size) {
        QFont font = hkHTMLSyn1->QsciLexer::defaultFont();
        font.setPointSize(size);
        hkHTMLSyn1->setDefaultFont(font);
        ApplyHighlighter();
        StoreSettings(QStringLiteral("EditorFontSize"),
                      [size](QSettings &s) { s.setValue(QStringLiteral("EditorFontSize"), size); });
    });
    connect(cbBGColor, &QComboBox::currentIndexChanged, this, [this] {
        // An entry without a valid colour is passed over, so FPaper is not replaced by an invalid
        // one.
        const QColor c = cbBGColor->currentData().value<QColor>();
        if (!c.isValid())
            return;
        FPaper = c;
        ApplyHighlighter();
        StoreSettings(QStringLiteral("EditorColor"),
                      [&c](QSettings &s) { s.setValue(QStringLiteral("EditorColor"), ColorText(c)); });
    });

    auto *status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    const int widths[4] = {80, 90, 75, 550};
    // The widths are minimums; the last panel, which shows the changed mark, has stretch 1 and
    // takes the space that is left.
    for (int i = 0; i < 4; ++i) {
        StatusPanels[i] = new QLabel(status);
        StatusPanels[i]->setMinimumWidth(widths[i]);
        status->addWidget(StatusPanels[i], i == 3 ? 1 : 0);
    }
    StatusPanels[0]->setAlignment(Qt::AlignCenter);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // One row each, the editing commands on top: side by side they would not
    // fit the validator's width in every language.
    layout->addWidget(pnEditAction);
    layout->addWidget(pnFont);
    MakeToolBarTabStops(pnEditAction);
    layout->addWidget(reScript, 1);
    layout->addWidget(status);

    connect(reScript, &QsciScintilla::textChanged, this, [this] { UpdateStatus(); });
    // The mark follows the undo history: undoing back to the text last loaded
    // or saved clears it, and redoing past it sets it again.
    connect(reScript, &QsciScintilla::modificationChanged, this, [this](bool m) { SetModified(m); });
    connect(reScript, &QsciScintilla::cursorPositionChanged, this, [this] { UpdateStatus(); });
    connect(reScript, &QsciScintilla::selectionChanged, this, [this] { UpdateStatus(); });
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { UpdateStatus(); });
    reScript->installEventFilter(this);
    // Registered after the controls are complete, since ApplyLanguage() goes through the actions,
    // the colour list and the status panels.
    FollowLanguage(this, [this] { ApplyLanguage(); });
    // Comes after the handlers are connected, which is why LoadSettings() blocks the signals of
    // the three controls.
    LoadSettings();
    SetModified(false);
    // Focus given to this widget lands in the text area, so callers need not know the inner
    // control.
    setFocusProxy(reScript);
}

void TfrmTextEditor::ApplyLanguage()
{
    // One string holds both texts, split at the first bar: "A|B" gives the label A and the status
    // tip B. Without a bar the tip is empty.
    for (QAction *a : m_actions) {
        const QString text = m_st.text(a->objectName());
        a->setText(text.section(QLatin1Char('|'), 0, 0));
        a->setStatusTip(text.section(QLatin1Char('|'), 1));
    }
    pnEditAction->setWindowTitle(m_st.text(QStringLiteral("pnEditAction")));
    pnFont->setWindowTitle(m_st.text(QStringLiteral("pnFont")));
    // The names are made again from the colours kept as item data, so colours added later as
    // "#rrggbb" are covered too. The popup is then measured anew, as names differ in length
    // between languages.
    for (int i = 0; i < cbBGColor->count(); ++i)
        cbBGColor->setItemText(i, ColorLabel(m_st, cbBGColor->itemData(i).value<QColor>()));
    FitPopup(cbBGColor);
    UpdateStatus();
}

// Can be called at any time, and runs at the start, after the options dialog and when another
// editor has stored its options. A missing font, size or background keeps what the editor has,
// while the switches and the tab width fall back to fixed defaults.
void TfrmTextEditor::LoadSettings()
{
    std::unique_ptr<QSettings> s(OpenSettings());
    const QFont current = hkHTMLSyn1->QsciLexer::defaultFont();
    QFont font = current;
    const QString family = s->value(QStringLiteral("FontName"), current.family()).toString();
    if (!family.trimmed().isEmpty())
        font.setFamily(family);
    bool ok = false;
    const int size = s->value(QStringLiteral("EditorFontSize"), current.pointSize()).toInt(&ok);
    // A size outside the allowed range is moved to its nearer end, and a text that is no number
    // gives 10.
    font.setPointSize(ok ? std::clamp(size, int(kMinFontSize), int(kMaxFontSize)) : 10);
    hkHTMLSyn1->setDefaultFont(font);
    {
        // Without the blocks, showing the values would fire the handlers, which would write back
        // to the settings what was just read from them.
        const QSignalBlocker b1(cbFont), b2(edFontSize), b3(cbBGColor);
        cbFont->setCurrentFont(font);
        edFontSize->setValue(font.pointSize());
        const QColor paper = ColorByName(s->value(QStringLiteral("EditorColor")).toString());
        if (paper.isValid())
            FPaper = paper;
        // The list names the colour the editor really has.
        SelectColor(cbBGColor, m_st, FPaper.isValid() ? FPaper : hkHTMLSyn1->paper(QsciLexerHTML::Default));
    }
    ReadAttributes(*s);
    ApplyHighlighter();
    FWantTabs = s->value(QStringLiteral("WantTabs"), true).toBool();
    const int tab = s->value(QStringLiteral("TabWidth"), 8).toInt(&ok);
    // A stored 0 becomes 1, 40 becomes 16, and a text that is no number gives 8.
    reScript->setTabWidth(ok ? std::clamp(tab, 1, 16) : 8);
    FGutter = s->value(QStringLiteral("ShowGutter"), true).toBool();
    FLineNumbers = s->value(QStringLiteral("DisplayLineNumbers"), true).toBool();
    reScript->setMarginLineNumbers(0, FLineNumbers);
    // No digit count equals -1, so UpdateStatus() sets the margin again even if the number of
    // digits is unchanged. That is needed because a new font changes the width of the same digits.
    FMarginDigits = -1; // laid out afresh below
    reScript->setAutoIndent(s->value(QStringLiteral("AutoIndent"), false).toBool());
    // Without drag-and-drop editing the text area takes no drops, so a file
    // dropped on it reaches the window around it.
    reScript->viewport()->setAcceptDrops(s->value(QStringLiteral("DragDropEdit"), true).toBool());
    UpdateStatus();
}

// Replaces the whole text and makes it the new starting point, with no undo step and no changed
// mark. Whether earlier changes may be lost is not asked here; CanClose() has that question.
void TfrmTextEditor::LoadText(const QString &Text)
{
    reScript->setText(Text);
    // Undoing ends at the loaded text.
    reScript->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    SetModified(false);
}

// Called by the owner of the text after loading or saving, and by Scintilla's own signal when the
// undo history crosses the saved point.
void TfrmTextEditor::SetModified(bool Value)
{
    // The old value is compared and the new one set before Scintilla is told. Its
    // setModified(false) signals back into this method, and that inner call then finds no
    // difference, so ModifiedChanged is emitted once.
    const bool changed = FModified != Value;
    FModified = Value;
    // The text as it is now is the one undoing leads back to.
    if (!Value && reScript->isModified())
        reScript->setModified(false);
    StatusPanels[3]->setText(Value ? m_st.text(QStringLiteral("IDS_5")) : QString());
    if (changed)
        emit ModifiedChanged(Value);
}

// Runs after every edit and cursor move, so it has to stay quick and must not change the text.
void TfrmTextEditor::UpdateStatus()
{
    int line = 0, index = 0;
    reScript->getCursorPosition(&line, &index);
    // Scintilla counts lines and columns from 0, the panel from 1: the start of the text shows as
    // 1 and 1.
    StatusPanels[0]->setText(m_st.text(QStringLiteral("IDS_2")).arg(line + 1).arg(index + 1));
    StatusPanels[1]->setText(m_st.text(QStringLiteral("IDS_3")).arg(reScript->lines()));
    StatusPanels[2]->setText(m_st.text(reScript->overwriteMode() ? QStringLiteral("IDS_1") : QStringLiteral("IDS_0")));
    const bool selected = reScript->hasSelectedText();
    const bool writable = !reScript->isReadOnly();
    // Commands not named below, such as finding, going to a line and the options, stay enabled,
    // also in a read-only text.
    for (QAction *a : m_actions) {
        if (a->objectName() == u"CutBtn" || a->objectName() == u"sbDel")
            a->setEnabled(selected && writable);
        else if (a->objectName() == u"CopyBtn")
            a->setEnabled(selected);
        else if (a->objectName() == u"PasteBtn")
            a->setEnabled(writable && !QGuiApplication::clipboard()->text().isEmpty());
        else if (a->objectName() == u"UndoBtn")
            a->setEnabled(writable && reScript->isUndoAvailable());
        else if (a->objectName() == u"sbRedo")
            a->setEnabled(writable && reScript->isRedoAvailable());
        else if (a->objectName() == u"sbReplace")
            a->setEnabled(writable);
    }
    // The line numbers always fit: the margin grows and shrinks with the
    // number of digits of the line count.
    const int digits = !FGutter ? 0 : FLineNumbers ? int(QString::number(reScript->lines()).size()) : 1;
    // Sets the margin when the count of digits changes and not at every key. Going from 99 to 100
    // lines raises it from 2 to 3, and the width becomes that of "0000", one digit more than
    // needed as a border. Without line numbers 1 stands in, giving a narrow strip; 0 hides the
    // margin.
    if (digits != FMarginDigits) {
        FMarginDigits = digits;
        if (digits == 0)
            reScript->setMarginWidth(0, 0);
        else
            reScript->setMarginWidth(0, QString(digits + 1, QLatin1Char('0')));
    }
}

// An unchanged text closes without a question; otherwise Yes alone lets it close. The widget's own
// close event asks here, and a window around the editor can do the same.
bool TfrmTextEditor::CanClose()
{
    return !FModified
           || askUser(MsgType::Confirmation, m_st.text(QStringLiteral("strSChangedConfirm")), MsgYes | MsgNo, MsgNo)
                  == MsgYes;
}

void TfrmTextEditor::closeEvent(QCloseEvent *event)
{
    if (!CanClose()) {
        event->ignore();
        return;
    }
    reScript->setReadOnly(false);
    event->accept();
}

bool TfrmTextEditor::eventFilter(QObject *watched, QEvent *event)
{
    // Key presses on the text area are looked at before Scintilla gets them. Returning true
    // swallows the key; passing it on leaves it to the normal handling.
    if (watched != reScript || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // Escape closes the window the editor is in (itself, or the validator),
    // through the same question as every other way out.
    if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
        window()->close();
        return true;
    }
    // Tab is typed as text while "Want tabs" is on; Ctrl+Tab and
    // Ctrl+Shift+Tab always leave the text, so the tool bars are reached
    // by keyboard in either case.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    // Qt reports Shift+Tab mostly as Key_Backtab, so both keys are tested, and either that key or
    // the Shift modifier means backwards.
    const bool tabKey = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
    // Combinations with Alt or Meta are left alone. With "Want tabs" on, a plain Tab fails the
    // second test and is typed, while Ctrl+Tab passes; with it off, both move the focus.
    if (tabKey && !(mods & ~(Qt::ShiftModifier | Qt::ControlModifier))
        && (!FWantTabs || (mods & Qt::ControlModifier))) {
        const bool back = key->key() == Qt::Key_Backtab || (mods & Qt::ShiftModifier);
        QWidget *next = back ? reScript->previousInFocusChain() : reScript->nextInFocusChain();
        // The focus chain is a ring that also holds hidden, disabled and click-only widgets. The
        // loop skips these and ends at the text area itself if there is nothing else to go to.
        while (next && next != reScript && !(next->isVisible() && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus)))
            next = back ? next->previousInFocusChain() : next->nextInFocusChain();
        // If the ring led back to the text area the focus stays, but the key is still swallowed,
        // so no tab is typed by accident.
        if (next && next != reScript)
            next->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Scintilla counts in UTF-8 bytes; the search works on characters.
qsizetype TfrmTextEditor::SelectionStart() const
{
    // Takes the bytes before the selection and counts them as characters. With "äb" in front of it
    // the position is 3 bytes, as ä takes two, and the result is 2. QScintilla ends the array with
    // a null byte, which chopped(1) removes.
    const long bytes = reScript->SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART);
    return QString::fromUtf8(reScript->bytes(0, int(bytes)).chopped(1)).size();
}

// A downward search starts here and not at the selection's start, so that it goes on behind the
// match it selected last.
qsizetype TfrmTextEditor::SelectionEnd() const
{
    const long bytes = reScript->SendScintilla(QsciScintilla::SCI_GETSELECTIONEND);
    return QString::fromUtf8(reScript->bytes(0, int(bytes)).chopped(1)).size();
}

// The way back from characters to bytes: in "äbc", From 1 and Length 1 give start 2 and end 3,
// which selects the b. Using the character numbers directly would cut the ä in half.
void TfrmTextEditor::SelectChars(qsizetype From, qsizetype Length)
{
    const QString text = reScript->text();
    const long start = long(text.left(From).toUtf8().size());
    const long end = start + long(text.mid(From, Length).toUtf8().size());
    reScript->SendScintilla(QsciScintilla::SCI_SETSEL, start, end);
}

// Searches from the selection in the chosen direction and selects the match. Quiet suppresses both
// messages, so the caller has to look at the result.
bool TfrmTextEditor::FindNext(const QString &What, const TSearchOptions &Options, bool Quiet)
{
    if (What.isEmpty()) {
        if (!Quiet)
            showError(m_st.text(QStringLiteral("strSCanSearchEmpty")));
        return false;
    }
    // Remembered before the search, so the dialog offers the text again even if it was not found.
    FLastSearch = What;
    const QString text = reScript->text();
    const qsizetype at = FindInText(text, What, Options.Down ? SelectionEnd() : SelectionStart(), Options);
    if (at < 0) {
        if (!Quiet)
            showInformation(m_st.text(QStringLiteral("strSNotFound")).arg(What));
        return false;
    }
    SelectChars(at, What.size());
    return true;
}

// Answers how many places were replaced, 0 also for an empty search text. With All it works from
// the selection in the chosen direction, not through the whole text.
int TfrmTextEditor::Replace(const QString &What, const QString &With, const TSearchOptions &Options, bool All)
{
    if (What.isEmpty()) {
        showError(m_st.text(QStringLiteral("strSCanSearchEmpty")));
        return 0;
    }
    if (All) {
        int count = 0;
        const QString text = reScript->text();
        // Splits the text in two. With 100 characters and a selection starting at 40, a downward
        // run replaces the span of 60 from there, and an upward run the first 40.
        const qsizetype from = SelectionStart();
        qsizetype spanStart = from, spanLength = text.size() - from;
        QString replacement;
        if (Options.Down) {
            // The result is a whole text, from which the part behind the starting point is cut to
            // match the span.
            replacement = ReplaceAllInText(text, What, With, from, Options, count).mid(from);
        } else {
            // Upwards: every match before the selection, nearest first, as
            // searching up and replacing again and again would find them.
            QString replaced = text;
            // Each search goes on from the left edge of the last match, so the loop moves towards
            // the start and does not look into the text it has just put in, even when With
            // contains What.
            for (qsizetype pos = from;;) {
                const qsizetype at = FindInText(replaced, What, pos, Options);
                if (at < 0)
                    break;
                replaced.replace(at, What.size(), With);
                ++count;
                pos = at;
            }
            spanStart = 0;
            spanLength = from;
            // The part from the selection on is unchanged, so its length is taken off the end.
            // With 10 characters, from at 6 and one match of 3 replaced by 5, the new text has 12,
            // and 12 - (10 - 6) = 8 are kept for the old 6.
            replacement = replaced.left(replaced.size() - (text.size() - from));
        }
        // Leaves before the text is touched, so a run without a match adds no undo step and keeps
        // the selection.
        if (count == 0) {
            showInformation(m_st.text(QStringLiteral("strSNotFound")).arg(What));
            return 0;
        }
        // One undo step: the changed span is replaced as a whole.
        reScript->beginUndoAction();
        SelectChars(spanStart, spanLength);
        reScript->replaceSelectedText(replacement);
        reScript->endUndoAction();
        showInformation(m_st.text(QStringLiteral("strSReplaces")).arg(count));
        return count;
    }
    const Qt::CaseSensitivity cs = Options.MatchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // If the selected text already is the one searched for, it is replaced at once; otherwise the
    // next match is looked for and replaced in the same call. A failed search has already told the
    // user.
    if (reScript->selectedText().compare(What, cs) != 0 && !FindNext(What, Options))
        return 0;
    reScript->replaceSelectedText(With);
    return 1;
}

// Takes line and column counted from 1 and puts the cursor there, bringing both into range, so a
// position from an older state of the text does no harm.
void TfrmTextEditor::GotoLineCol(int Line, int Col, bool AsTopLine)
{
    // In a text of 20 lines, 0 becomes the first line and 500 the last, which are 0 and 19 for
    // Scintilla.
    const int line = std::clamp(Line, 1, std::max(1, reScript->lines())) - 1;
    const long start = reScript->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, line);
    const long end = reScript->SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, line);
    // Keeps the cursor on its line. For a line from position 100 to 120, column 1 gives 100,
    // column 50 gives 120 and column 0 gives 100.
    const long pos = std::clamp(start + long(Col) - 1, start, end);
    reScript->SendScintilla(QsciScintilla::SCI_GOTOPOS, pos);
    // Comes after the jump, which may scroll the view itself to show the cursor.
    if (AsTopLine)
        reScript->setFirstVisibleLine(line);
    reScript->setFocus();
}

void TfrmTextEditor::PrintDocument()
{
    QsciPrinter printer;
    printer.setWrapMode(QsciScintilla::WrapNone);
    // Real page margins: the printer's own minimum plus a readable border.
    printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        printer.printRange(reScript);
}

// One modal dialog for finding and replacing. It stays open after each command, so the user can go
// from match to match until Close.
void TfrmTextEditor::ShowFindDialog(bool WithReplace)
{
    QDialog dialog(this);
    dialog.setWindowTitle(m_st.text(WithReplace ? QStringLiteral("ReplaceTitle") : QStringLiteral("FindTitle")));
    auto *form = new QFormLayout(&dialog);
    // The last search text has priority; the selection is offered only as long as nothing has been
    // searched for in this editor.
    auto *what = new QLineEdit(FLastSearch.isEmpty() ? reScript->selectedText() : FLastSearch, &dialog);
    auto *with = new QLineEdit(&dialog);
    auto *matchCase = new QCheckBox(m_st.text(QStringLiteral("MatchCase")), &dialog);
    auto *wholeWord = new QCheckBox(m_st.text(QStringLiteral("WholeWord")), &dialog);
    auto *up = new QCheckBox(m_st.text(QStringLiteral("Upwards")), &dialog);
    form->addRow(m_st.text(QStringLiteral("FindWhat")), what);
    if (WithReplace)
        form->addRow(m_st.text(QStringLiteral("ReplaceWith")), with);
    form->addRow(matchCase);
    form->addRow(wholeWord);
    form->addRow(up);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    buttons->button(QDialogButtonBox::Close)->setText(m_st.text(QStringLiteral("FindClose")));
    // Reads the boxes at each click, so changes between two searches count. The box asks for
    // upwards while the option says down, hence the negation.
    auto options = [=] { return TSearchOptions{matchCase->isChecked(), wholeWord->isChecked(), !up->isChecked()}; };
    buttons->addButton(m_st.text(QStringLiteral("FindNext")), QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::clicked, &dialog, [=, this, &dialog](QAbstractButton *b) {
        // The two replace buttons carry a role in this property. The find button has none, so its
        // empty role ends in the last branch.
        const QString role = b->property("vtRole").toString();
        if (buttons->standardButton(b) == QDialogButtonBox::Close)
            dialog.reject();
        else if (role == u"replace")
            Replace(what->text(), with->text(), options(), false);
        else if (role == u"all")
            Replace(what->text(), with->text(), options(), true);
        else
            FindNext(what->text(), options());
    });
    // Added after the connection, which is no problem: the box's own clicked signal reports every
    // button it holds.
    if (WithReplace) {
        buttons->addButton(m_st.text(QStringLiteral("ReplaceOne")), QDialogButtonBox::ActionRole)
            ->setProperty("vtRole", QStringLiteral("replace"));
        buttons->addButton(m_st.text(QStringLiteral("ReplaceAll")), QDialogButtonBox::ActionRole)
            ->setProperty("vtRole", QStringLiteral("all"));
    }
    form->addRow(buttons);
    dialog.exec();
}

void TfrmTextEditor::ShowGotoLineDialog()
{
    bool ok = false;
    // The dialog limits the number to the existing lines, counted from 1 as GotoLineCol() expects.
    const int line = QInputDialog::getInt(this, m_st.text(QStringLiteral("GotoTitle")),
                                          m_st.text(QStringLiteral("GotoLine")), 1, 1,
                                          std::max(1, reScript->lines()), 1, &ok);
    if (ok)
        GotoLineCol(line, 1);
}

// The two halves work differently. Switches and tab width are read from their controls on OK,
// stored and then applied by LoadSettings(); highlighter styles act on FAttributes and the text
// right away, so Cancel has to undo them.
void TfrmTextEditor::ShowOptionsDialog()
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("dlgEditorOptions"));
    dialog.setWindowTitle(m_st.text(QStringLiteral("IDS_4")));
    auto *layout = new QVBoxLayout(&dialog);
    auto *groups = new QHBoxLayout;
    layout->addLayout(groups);

    auto *editor = new QGroupBox(m_st.text(QStringLiteral("GroupEditor")), &dialog);
    auto *form = new QFormLayout(editor);
    // The id is at once the key of the text, the object name and, as written out below, the name
    // of the setting.
    auto box = [&](const char *id, bool on) {
        auto *c = new QCheckBox(m_st.text(QString::fromLatin1(id)), editor);
        c->setObjectName(QString::fromLatin1(id));
        c->setChecked(on);
        form->addRow(c);
        return c;
    };
    QCheckBox *autoIndent = box("AutoIndent", reScript->autoIndent());
    QCheckBox *wantTabs = box("WantTabs", FWantTabs);
    // The viewport itself holds this state, so there is no member to keep in step with it.
    QCheckBox *dragDrop = box("DragDropEdit", reScript->viewport()->acceptDrops());
    QCheckBox *gutter = box("ShowGutter", FGutter);
    QCheckBox *numbers = box("DisplayLineNumbers", FLineNumbers);
    auto *tab = new QSpinBox(editor);
    tab->setRange(1, 16);
    tab->setValue(reScript->tabWidth());
    form->addRow(m_st.text(QStringLiteral("TabWidth")), tab);
    groups->addWidget(editor);

    // The highlighter: every change shows in the text at once; Cancel puts
    // back what was there.
    auto *highlighter = new QGroupBox(m_st.text(QStringLiteral("GroupHighlighter")), &dialog);
    auto *hform = new QFormLayout(highlighter);
    auto *attr = new QComboBox(highlighter);
    attr->setObjectName(QStringLiteral("cbxAttrSelect"));
    for (int i = 0; i < kAttributeCount; ++i)
        attr->addItem(m_st.text(QStringLiteral("Attr") + AttributeKey(i)));
    auto *fore = new QComboBox(highlighter);
    fore->setObjectName(QStringLiteral("cbAttrFGColor"));
    FillColorList(fore, m_st);
    auto *back = new QComboBox(highlighter);
    back->setObjectName(QStringLiteral("cbAttrBGColor"));
    // Has the extra first entry without a colour, so a style can go back to the editor's
    // background.
    FillColorList(back, m_st, m_st.text(QStringLiteral("EditorColour")));
    hform->addRow(m_st.text(QStringLiteral("cbxAttrSelect")), attr);
    hform->addRow(m_st.text(QStringLiteral("cbAttrFGColor")), fore);
    hform->addRow(m_st.text(QStringLiteral("cbAttrBGColor")), back);
    auto *styleBox = new QGroupBox(m_st.text(QStringLiteral("gbStyle")), highlighter);
    auto *styleRow = new QHBoxLayout(styleBox);
    QCheckBox *styles[4];
    const char *styleIds[4] = {"ckbBold", "ckbItalic", "ckbUnderline", "ckbStrikeOut"};
    for (int i = 0; i < 4; ++i) {
        styles[i] = new QCheckBox(m_st.text(QString::fromLatin1(styleIds[i])), styleBox);
        styles[i]->setObjectName(QString::fromLatin1(styleIds[i]));
        styleRow->addWidget(styles[i]);
    }
    hform->addRow(styleBox);
    groups->addWidget(highlighter);

    // A copy of all styles from before the first change, for Cancel.
    std::vector<THighlightStyle> kept(FAttributes, FAttributes + kAttributeCount);
    bool showing = false;
    // Brings the chosen attribute into the controls. The lists are kept quiet by blocking their
    // signals; the check boxes are not blocked, and the showing flag makes change() ignore them.
    // Otherwise the first box set would write a mixture of the old and the new attribute back.
    auto show = [&] {
        const QSignalBlocker b1(fore), b2(back);
        const THighlightStyle &a = FAttributes[std::max(0, attr->currentIndex())];
        showing = true;
        SelectColor(fore, m_st, a.Fore.isValid() ? a.Fore : QColor(Qt::black));
        SelectColor(back, m_st, a.Back);
        const bool flags[4] = {a.Bold, a.Italic, a.Underline, a.StrikeOut};
        for (int i = 0; i < 4; ++i)
            styles[i]->setChecked(flags[i]);
        showing = false;
    };
    // Builds the whole style from the controls and not just the part that changed, so every
    // control has to show the current attribute before this may run.
    auto change = [&] {
        if (showing)
            return;
        THighlightStyle a;
        a.Fore = fore->currentData().value<QColor>();
        a.Back = back->currentData().value<QColor>();
        a.Bold = styles[0]->isChecked();
        a.Italic = styles[1]->isChecked();
        a.Underline = styles[2]->isChecked();
        a.StrikeOut = styles[3]->isChecked();
        SetAttribute(attr->currentIndex(), a);
    };
    connect(attr, &QComboBox::currentIndexChanged, &dialog, show);
    connect(fore, &QComboBox::currentIndexChanged, &dialog, change);
    connect(back, &QComboBox::currentIndexChanged, &dialog, change);
    for (QCheckBox *c : styles)
        connect(c, &QCheckBox::toggled, &dialog, change);
    // Called once by hand, because the connection reacts only to a later change of the attribute.
    show();

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(m_st.text(QStringLiteral("OptionsOK")));
    buttons->button(QDialogButtonBox::Cancel)->setText(m_st.text(QStringLiteral("OptionsCancel")));
    QPushButton *help = buttons->addButton(m_st.text(QStringLiteral("Button3")), QDialogButtonBox::HelpRole);
    help->setObjectName(QStringLiteral("Button3"));
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, &dialog, [] { ShowHelpTopic(kHelpContext); });
    layout->addWidget(buttons);
    // Puts back every style, as the user may have changed several before cancelling. Nothing was
    // stored, so the other editors need no call.
    if (dialog.exec() != QDialog::Accepted) {
        for (int i = 0; i < kAttributeCount; ++i)
            SetAttribute(i, kept[size_t(i)]);
        return;
    }
    // One OK, one store: a failure is told once.
    FFailedStore.clear();
    // Switches and styles go into one call, so there is one write and at most one message.
    StoreSettings(QStringLiteral("Options"), [&](QSettings &s) {
        s.setValue(QStringLiteral("AutoIndent"), autoIndent->isChecked());
        s.setValue(QStringLiteral("WantTabs"), wantTabs->isChecked());
        s.setValue(QStringLiteral("DragDropEdit"), dragDrop->isChecked());
        s.setValue(QStringLiteral("ShowGutter"), gutter->isChecked());
        s.setValue(QStringLiteral("DisplayLineNumbers"), numbers->isChecked());
        s.setValue(QStringLiteral("TabWidth"), tab->value());
        WriteAttributes(s);
    });
    ReloadOtherEditors();
    // Applies the new switches to this editor, which ReloadOtherEditors() leaves out.
    LoadSettings();
}

} // namespace vt
