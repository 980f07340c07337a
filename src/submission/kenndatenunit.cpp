/*
 * Edits a project's website record on a page of four field groups, one shown at a time.
 * DetailsToForm copies the record into the fields; FormToDetails writes them back as a whole when
 * a field is left or the keywords dialog is accepted. An event filter on each field judges keys
 * before the field gets them and queues FeldExit and FeldEnter for focus moves. While m_filling is
 * above zero the program is writing, and the project is not marked as changed; m_returning keeps
 * the rules quiet while the page itself puts the focus back.
 */
#include "submission/kenndatenunit.h"

#include "common/format.h"
#include "common/lists.h"
#include "common/messages.h"
#include "data/projectdata.h"
#include "submission/auswertungunit.h"
#include "submission/engine/detailrules.h"
#include "submission/fieldhint.h"
#include "submission/kenndatenhost.h"
#include "submission/schluesselwoerterunit.h"
#include "ui/fetchurl.h"
#include "ui/grafikbutton.h"
#include "ui/helptopic.h"
#include "ui/histeditunit.h"
#include "ui/idcombobox.h"
#include "ui/languagefollow.h"
#include "ui/skin.h"
#include "ui/toolbarkeys.h"
#include "ui/typinglimit.h"
#include "ui/vtkategorien.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <tuple>
#include <vector>

namespace vt {

namespace {

const QColor kPageColor(2, 104, 177);
const QColor kFontColor(240, 240, 240);
const QColor kFieldColor(213, 211, 211);

constexpr int kLeft = 125;      // left edge of the fields
constexpr int kLabelLeft = 8;
constexpr int kTop = 24;        // first row inside a group
constexpr int kRow = 30;        // row pitch
constexpr int kRowHeight = 24;
// The buttons, 30 pixels high and placed at 7, fit into this strip; the groups begin right below
// it.
constexpr int kButtonPanelHeight = 44;
// LimitDescription enforces this by hand, as a plain text edit has no maximum length of its own.
constexpr int kDescriptionMaxLength = 255;
// Both the action and the event filter use this constant. If they differed, a line edit could
// swallow the key before the action gets it.
const QKeySequence kKeywordsKey(Qt::CTRL | Qt::Key_K);

// The hint kind that entering a field shows first, 0 for none.
int hintKindOfTag(int tag)
{
    switch (tag) {
    case tfrmkenndaten::TagURL: return 14;
    case tfrmkenndaten::TagCategory: return 15;
    case tfrmkenndaten::TagWebmasterEmail:
    case tfrmkenndaten::TagEmail: return 9;
    case tfrmkenndaten::TagPassword: return 13;
    default: return 0;
    }
}

bool trimsOnExit(int tag)
{
    using T = tfrmkenndaten;
    switch (tag) {
    case T::TagDescriptionShort: case T::TagFirstName: case T::TagLastName: case T::TagTitlePerson:
    case T::TagWebmasterName: case T::TagPassword: case T::TagCompany:
        return true;
    default:
        // Takes a range, so it depends on the order of the Tag values: a tag placed between
        // TagState and TagProducts is trimmed without being named here. Fields with a case of
        // their own in FeldExit do not get this far.
        return tag >= T::TagState && tag <= T::TagProducts;
    }
}

// Blanks and control characters off both ends, as the fields are stored.
QString trimmedField(const QString &text)
{
    // Works inwards from both ends and leaves blanks inside alone: "  Anna Maria\t" becomes "Anna
    // Maria". Text of blanks only ends with start equal to end and gives an empty string. A
    // no-break space lies above the blank and stays.
    qsizetype start = 0, end = text.size();
    while (start < end && text.at(start) <= QLatin1Char(' '))
        ++start;
    while (end > start && text.at(end - 1) <= QLatin1Char(' '))
        --end;
    return text.mid(start, end - start);
}

// Sets the colour for several roles because line edits, lists and buttons paint their ground from
// different ones. The text is made black as well, since the page's own palette has a light window
// text that its children would take over.
void colourField(QWidget *w, const QColor &colour = kFieldColor)
{
    QPalette p = w->palette();
    for (const auto role : {QPalette::Base, QPalette::Button, QPalette::Window})
        p.setColor(role, colour);
    for (const auto role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
        p.setColor(role, Qt::black);
    w->setPalette(p);
}

// Switching to another window or opening a list or menu also takes the focus away, but the user
// has not left the field. Without this test a message box would itself set off the rules for
// leaving.
bool isFocusMoveByUser(const QFocusEvent *event)
{
    return event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
}

// Keys that move the focus, edit or modify others pass every typing filter:
// the filters judge typed characters only (Delete carries U+007F as text).
bool passesFilters(const QKeyEvent *event)
{
    // Shortcuts go through here, Ctrl+V among them, so pasted text is not judged key by key but by
    // the rules that run when the field is left.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return true;
    switch (event->key()) {
    case Qt::Key_Tab: case Qt::Key_Backtab: case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_Escape:
    case Qt::Key_Shift: case Qt::Key_Control: case Qt::Key_Alt: case Qt::Key_Meta: case Qt::Key_AltGr:
    case Qt::Key_Delete: case Qt::Key_Backspace: case Qt::Key_Insert: case Qt::Key_Home: case Qt::Key_End:
    case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down:
    case Qt::Key_PageUp: case Qt::Key_PageDown:
        return true;
    default:
        // Keys that produce no text, such as the function keys, have nothing a filter could judge.
        return event->text().isEmpty();
    }
}

enum Column { ColumnFull, ColumnLeft, ColumnRight };
// A place in the grid of a group, with rows counted from 0 at the top. One row is the default, so
// only the taller fields need to name a height.
struct Place {
    int row;
    Column column;
    int rows = 1;
};

// Where a field stands in its group: its row and column.
Place PlaceOf(int tag)
{
    using T = tfrmkenndaten;
    // Serves the layout and the Tab order alike. Tall fields use up the rows below them: the
    // description covers rows 3 to 5 and the keywords 6 and 7, so the next field starts at 8. A
    // change in height means renumbering what follows.
    switch (tag) {
    case T::TagTitle: return {0, ColumnFull};
    case T::TagURL: return {1, ColumnFull};
    case T::TagDescriptionShort: return {2, ColumnFull};
    case T::TagDescription: return {3, ColumnFull, 3};
    case T::TagKeywords: return {6, ColumnFull, 2};
    case T::TagLanguage: return {8, ColumnLeft};
    case T::TagWebtype: return {8, ColumnRight};
    case T::TagCategory: return {9, ColumnFull};
    case T::TagFirstName: return {0, ColumnFull};
    case T::TagLastName: return {1, ColumnFull};
    case T::TagGreeting: return {2, ColumnFull};
    case T::TagTitlePerson: return {3, ColumnFull};
    case T::TagAge: return {4, ColumnFull};
    case T::TagWebmasterName: return {0, ColumnFull};
    case T::TagWebmasterEmail: return {1, ColumnFull};
    case T::TagPassword: return {2, ColumnFull};
    case T::TagCompany: return {0, ColumnFull};
    case T::TagCountry: return {1, ColumnLeft};
    case T::TagState: return {1, ColumnRight};
    case T::TagAddress: return {2, ColumnLeft};
    case T::TagPostcode: return {2, ColumnRight};
    case T::TagCity: return {3, ColumnLeft};
    case T::TagEmail: return {3, ColumnRight};
    case T::TagPhone: return {4, ColumnLeft};
    case T::TagFax: return {4, ColumnRight};
    case T::TagMobile: return {5, ColumnLeft};
    case T::TagTollfree: return {5, ColumnRight};
    default: return {6, ColumnFull}; // products
    }
}

} // namespace

// What the page knows of a field. The group counts from 1, while Groups counts from 0. The widgets
// belong to their Qt parents, and labelId is kept as a pointer only, so it has to be a string
// literal or live as long as the page.
struct tfrmkenndaten::Field {
    QWidget *control;
    int tag;
    QLabel *label;
    const char *labelId;
    int group;
};

tfrmkenndaten::tfrmkenndaten(IKenndatenHost *host, QWidget *parent)
    : QWidget(parent)
    , m_host(host)
{
    setObjectName(QStringLiteral("frmKenndaten"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, kPageColor);
    p.setColor(QPalette::WindowText, kFontColor);
    setPalette(p);

    CreateControls();
    // Has to exist before the texts are set and a group is shown: ApplyLanguage ends in
    // FormResize, which asks whether the hint is hidden, and ShowGroup hides it.
    FieldHint = new TFieldHint(this);
    FieldHint->hide();
    // Made up front because FormToDetails reads the keywords from this dialog's edits at each
    // field exit, even if the dialog has never been opened.
    frmKeywords = new tfrmkeywords(this);
    FollowLanguage(this, [this] { ApplyLanguage(); });
    ShowGroup(GroupWebsite);
}

// Stands here and not in the class because destroying m_fields needs the full type of Field, which
// is defined above.
tfrmkenndaten::~tfrmkenndaten() = default;

QString tfrmkenndaten::tx(const char *id) const
{
    return m_st.text(QString::fromLatin1(id));
}

void tfrmkenndaten::CreateControls()
{
    m_buttonPanel = new QWidget(this);
    for (int i = 0; i < 4; ++i) {
        GroupButtons[i] = new TGrafikButton(m_buttonPanel);
        GroupButtons[i]->setFocusPolicy(Qt::TabFocus); // the groups are chosen by keyboard too
        // The array index becomes the group number, which starts at 1.
        connect(GroupButtons[i], &TGrafikButton::clicked, this, [this, i] { ShowGroup(i + 1); });
        Groups[i] = new QGroupBox(this);
    }
    static const char *const groupNames[] = {"grpBoxWebsite", "grpBoxKenndaten", "grpBoxWebmaster", "grpBoxFirma"};
    static const char *const buttonNames[] = {"GB_Website", "GB_Person", "GB_Webmaster", "GB_Firma"};
    for (int i = 0; i < 4; ++i) {
        Groups[i]->setObjectName(QLatin1String(groupNames[i]));
        GroupButtons[i]->setObjectName(QLatin1String(buttonNames[i]));
    }

    // Makes a line edit with a typing limit inside the numbered group. A null section leaves it
    // without a history.
    auto history = [this](const char *name, int group, int maxLength, const char *section) {
        auto *edit = new THistoryEdit(Groups[group - 1]);
        edit->setObjectName(QLatin1String(name));
        LimitTyping(edit, maxLength);
        if (section)
            edit->ConfigureHistory(QLatin1String(section));
        return edit;
    };
    auto memo = [this](const char *name) {
        // Memos exist only in the website group, hence the fixed parent. With tabChangesFocus the
        // Tab key leaves the memo instead of writing a tab into the text.
        auto *m = new QPlainTextEdit(Groups[0]);
        m->setObjectName(QLatin1String(name));
        m->setTabChangesFocus(true);
        m->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        return m;
    };

    TitleEdit = history("TitleEdit", 1, 50, "TitleEdit");
    URLEdit = history("URLEdit", 1, 100, "URLEdit");
    DescriptionShortEdit = history("DescriptionShortEdit", 1, 60, "DescriptionShortEdit");
    DescriptionMemo = memo("DescriptionMemo");
    KeywordsMemo = memo("KeywordsMemo");
    // Shows the keywords but does not take them; they are edited in frmKeywords, and the event
    // filter leads the opening keys there.
    KeywordsMemo->setReadOnly(true);
    LanguageCombo = new TSprachenCombobox(Groups[0]);
    LanguageCombo->setObjectName(QStringLiteral("LanguageCombo"));
    webtypeCombo = new QComboBox(Groups[0]);
    webtypeCombo->setObjectName(QStringLiteral("webtypeCombo"));
    KategorienCombo = new TVTKategorien(Groups[0]);
    KategorienCombo->setObjectName(QStringLiteral("KategorienCombo"));

    FirstNameEdit = history("FirstNameEdit", 2, 30, "FirstNameEdit");
    LastNameEdit = history("LastNameEdit", 2, 30, "LastNameEdit");
    GreetingCombo = new QComboBox(Groups[1]);
    GreetingCombo->setObjectName(QStringLiteral("GreetingCombo"));
    title_personEdit = history("title_personEdit", 2, 30, "title_personEdit");
    ageEdit = new QLineEdit(Groups[1]);
    ageEdit->setObjectName(QStringLiteral("ageEdit"));
    LimitTyping(ageEdit, 2);
    // Refuses anything but a number from 0 to 99. What it turns down comes back as inputRejected,
    // which is connected to ageEditError below.
    ageEdit->setValidator(new QIntValidator(0, 99, ageEdit));

    // The last name is that of the history section and differs from the object name; making the
    // two alike would cut the field off from its saved entries.
    NameVornameWebMasterEdit = history("NameVornameWebMasterEdit", 3, 100, "FirstLastWebMasterEdit");
    WebmasterEmailEdit = history("WebmasterEmailEdit", 3, 60, "WebmasterEmailEdit");
    // With no section given, typed passwords are not set up to go into a history.
    passwordedit = history("passwordedit", 3, 60, nullptr);
    passwordedit->SetPasswordMode(true);

    CompanyEdit = history("CompanyEdit", 4, 50, "CompanyEdit");
    emailEdit = history("emailEdit", 4, 60, "emailEdit");
    countryCombo = new TLaenderComboBox(Groups[3]);
    countryCombo->setObjectName(QStringLiteral("countryCombo"));
    StateEdit = history("StateEdit", 4, 30, "StateEdit");
    AddressEdit = history("AddressEdit", 4, 60, "AddressEdit");
    PostcodeEdit = history("PostcodeEdit", 4, 15, "PostcodeEdit");
    CityEdit = history("CityEdit", 4, 50, "CityEdit");
    phoneEdit = history("phoneEdit", 4, 30, "phoneEdit");
    FaxEdit = history("FaxEdit", 4, 30, "FaxEdit");
    mobileEdit = history("mobileEdit", 4, 30, "mobileEdit");
    tollfreeEdit = history("tollfreeEdit", 4, 30, "tollfreeEdit");
    productsEdit = history("productsEdit", 4, 50, "productsEdit");

    // A control becomes a field of the page only through AddField. One left out would get no
    // label, colour, place or Tab position, and its keys and focus would go unwatched.
    AddField(TitleEdit, TagTitle, "lblTitle", 1);
    AddField(URLEdit, TagURL, "lblURL", 1);
    AddField(DescriptionShortEdit, TagDescriptionShort, "lblDescriptionShort", 1);
    AddField(DescriptionMemo, TagDescription, "lblDescriptionLong", 1);
    AddField(KeywordsMemo, TagKeywords, "lblKeywords", 1);
    AddField(LanguageCombo, TagLanguage, "lblLanguage", 1);
    AddField(webtypeCombo, TagWebtype, "lblWebtype", 1);
    AddField(KategorienCombo, TagCategory, "lblCategory", 1);
    AddField(FirstNameEdit, TagFirstName, "lblFirstName", 2);
    AddField(LastNameEdit, TagLastName, "lblLastName", 2);
    AddField(GreetingCombo, TagGreeting, "lblGreeting", 2);
    AddField(title_personEdit, TagTitlePerson, "lblTitlePerson", 2);
    AddField(ageEdit, TagAge, "lblAge", 2);
    AddField(NameVornameWebMasterEdit, TagWebmasterName, "lblWebmasterName", 3);
    AddField(WebmasterEmailEdit, TagWebmasterEmail, "lblWebmasterEmail", 3);
    AddField(passwordedit, TagPassword, "lblPassword", 3);
    AddField(CompanyEdit, TagCompany, "lblCompany", 4);
    AddField(emailEdit, TagEmail, "lblEmail", 4);
    AddField(countryCombo, TagCountry, "lblCountry", 4);
    AddField(StateEdit, TagState, "lblState", 4);
    AddField(AddressEdit, TagAddress, "lblAddress", 4);
    AddField(PostcodeEdit, TagPostcode, "lblPostcode", 4);
    AddField(CityEdit, TagCity, "lblCity", 4);
    AddField(phoneEdit, TagPhone, "lblPhone", 4);
    AddField(FaxEdit, TagFax, "lblFax", 4);
    AddField(mobileEdit, TagMobile, "lblMobile", 4);
    AddField(tollfreeEdit, TagTollfree, "lblTollfree", 4);
    AddField(productsEdit, TagProducts, "lblProducts", 4);
    // Tab follows the fields as they stand, row by row and left to right,
    // not the order they were made in.
    std::vector<const Field *> order;
    // These pointers lead into m_fields, so no field may be added until the Tab order has been
    // set.
    for (const Field &f : m_fields)
        order.push_back(&f);
    // Compares group, then row, then column. The company's e-mail was added second but stands at
    // row 3 on the right, so it comes after the city at row 3 on the left; ColumnLeft sorts before
    // ColumnRight.
    std::stable_sort(order.begin(), order.end(), [](const Field *a, const Field *b) {
        const Place pa = PlaceOf(a->tag), pb = PlaceOf(b->tag);
        return std::tuple(a->group, pa.row, int(pa.column)) < std::tuple(b->group, pb.row, int(pb.column));
    });
    for (size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1]->control, order[i]->control);

    btnURLPruefen = new QPushButton(Groups[0]);
    btnURLPruefen->setObjectName(QStringLiteral("btnURLPruefen"));
    // Clicking the button must not take the focus from the field, or each check would also set off
    // the rules for leaving it.
    btnURLPruefen->setFocusPolicy(Qt::NoFocus);
    connect(btnURLPruefen, &QPushButton::clicked, this, &tfrmkenndaten::btnURLPruefenClick);
    btnKeywoerter = new QToolButton(Groups[0]);
    btnKeywoerter->setObjectName(QStringLiteral("btnKeywoerter"));
    btnKeywoerter->setIcon(QIcon(skin::Glyph(QStringLiteral("key")))); // the messages speak of the key icon
    btnKeywoerter->setFocusPolicy(Qt::TabFocus);
    connect(btnKeywoerter, &QToolButton::clicked, this, &tfrmkenndaten::btnKeywoerterClick);
    // The loop above knows only fields, so the key button is put in afterwards, between the
    // keywords and the language that follows them.
    QWidget::setTabOrder(KeywordsMemo, btnKeywoerter);
    QWidget::setTabOrder(btnKeywoerter, LanguageCombo);
    // The keywords by keyboard from anywhere on the page; the memo's message names the key.
    aKeywords = new QAction(this);
    aKeywords->setObjectName(QStringLiteral("aKeywords"));
    aKeywords->setShortcut(kKeywordsKey);
    // Keeps the key to the page: it works with the focus on the page or any control in it, but not
    // elsewhere in the main window.
    aKeywords->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(aKeywords, &QAction::triggered, this, &tfrmkenndaten::btnKeywoerterClick);
    addAction(aKeywords);

    ToolBarKenndaten = new QToolBar(this);
    ToolBarKenndaten->setObjectName(QStringLiteral("ToolBarKenndaten"));
    ToolBarKenndaten->setToolButtonStyle(Qt::ToolButtonTextOnly);
    TBtnHilfe = new QToolButton(ToolBarKenndaten);
    TBtnHilfe->setObjectName(QStringLiteral("TBtnHilfe"));
    connect(TBtnHilfe, &QToolButton::clicked, this, &tfrmkenndaten::TBtnHilfeClick);
    ToolBarKenndaten->addWidget(TBtnHilfe);

    // What the user changes marks the project; what the program fills in does not.
    for (QLineEdit *edit : findChildren<QLineEdit *>()) {
        // The search finds every line edit below the page, including ones inside other controls.
        // Only those registered as fields count.
        if (FieldOf(edit)) {
            connect(edit, &QLineEdit::textChanged, this, &tfrmkenndaten::FeldChange);
            connect(edit, &QLineEdit::textChanged, this, &tfrmkenndaten::MarkOverLong);
        }
    }
    // The description has its own handler, which undoes text over the limit and passes accepted
    // text on to FeldChange.
    connect(DescriptionMemo, &QPlainTextEdit::textChanged, this, &tfrmkenndaten::LimitDescription);
    for (QComboBox *combo : {static_cast<QComboBox *>(LanguageCombo), webtypeCombo, GreetingCombo,
                             static_cast<QComboBox *>(countryCombo)})
        connect(combo, &QComboBox::currentIndexChanged, this, &tfrmkenndaten::FeldChange);
    // A stored age above 99 is shown as it is, not reported as a typing error.
    connect(ageEdit, &QLineEdit::inputRejected, this, [this] {
        if (!m_filling)
            ageEditError();
    });
}

// Gives the control a label in its group and registers it. The control must already be a child of
// that same group, since label and field are placed by the same coordinates.
void tfrmkenndaten::AddField(QWidget *control, int tag, const char *labelId, int group)
{
    auto *label = new QLabel(Groups[group - 1]);
    label->setBuddy(control);
    m_fields.push_back({control, tag, label, labelId, group});
    control->installEventFilter(this);
    colourField(control);
}

// Tells a field from any other object; null means the page has no rules for it.
const tfrmkenndaten::Field *tfrmkenndaten::FieldOf(const QObject *control) const
{
    for (const Field &f : m_fields)
        if (f.control == control)
            return &f;
    return nullptr;
}

QWidget *tfrmkenndaten::FieldControl(int tag) const
{
    for (const Field &f : m_fields)
        if (f.tag == tag)
            return f.control;
    return nullptr;
}

// Relies on the tags rising group by group: all up to TagCategory are website fields, then person
// up to TagAge, webmaster up to TagPassword, and the rest company.
int tfrmkenndaten::GroupOfTag(int tag)
{
    if (tag <= TagCategory)
        return GroupWebsite;
    if (tag <= TagAge)
        return GroupPerson;
    if (tag <= TagPassword)
        return GroupWebmaster;
    return GroupCompany;
}

void tfrmkenndaten::SetProjectActions(QAction *newProject, QAction *saveProject, QAction *openProject)
{
    // Help is the first action only as long as nothing has been put in front of it, so this counts
    // on being called once. Each action goes directly before Help, which gives New, Save, Open,
    // Help.
    QAction *help = ToolBarKenndaten->actions().value(0);
    for (QAction *action : {newProject, saveProject, openProject})
        if (action)
            ToolBarKenndaten->insertAction(help, action);
    // New, Save and Open are the menu's commands with the menu's keys
    // (Ctrl+N, Ctrl+S, Ctrl+O): their buttons take no Alt letter of their
    // own, which would meet the menu bar's; Help keeps its own letter.
    MakeToolBarTabStops(ToolBarKenndaten);
    // Tab follows the buttons as they stand (Help was made first).
    QWidget *previous = nullptr;
    for (QAction *action : ToolBarKenndaten->actions()) {
        QWidget *button = ToolBarKenndaten->widgetForAction(action);
        if (previous && button)
            QWidget::setTabOrder(previous, button);
        // An action without a widget is passed over, and the chain goes on from the last real
        // button.
        previous = button ? button : previous;
    }
}

void tfrmkenndaten::ApplyLanguage()
{
    // Refilling the lists changes their current index, which would otherwise mark the project as
    // changed by a mere switch of language. It is a counter, so that fillings may nest.
    ++m_filling;
    const int language = LanguageDispatcher::instance().activeLanguage();
    const int column = ListColumnForInterface(language);

    static const char *const groupIds[] = {"grpBoxWebsite", "grpBoxKenndaten", "grpBoxWebmaster", "grpBoxFirma"};
    static const char *const hintIds[] = {"GB_Website", "GB_Person", "GB_Webmaster", "GB_Firma"};
    static const char *const captionIds[] = {"GB_WebsiteCaption", "GB_PersonCaption", "GB_WebmasterCaption",
                                             "GB_FirmaCaption"};
    int left = 0;
    for (int i = 0; i < 4; ++i) {
        Groups[i]->setTitle(tx(groupIds[i]));
        const QString caption = tx(captionIds[i]);
        // The ampersand marks the Alt letter and is not drawn, so it must not add to the width. It
        // is removed from a copy, as the caption itself still needs it.
        const QString shown = QString(caption).remove(QLatin1Char('&'));
        const QSize size(GroupButtons[i]->fontMetrics().horizontalAdvance(shown) + 36, 30);
        // The hint first: a button that moves under the mouse reports it at once.
        GroupButtons[i]->setToolTip(tx(hintIds[i]));
        GroupButtons[i]->SetCaption(caption);
        GroupButtons[i]->SetPictures(skin::ButtonPictures(size, caption, kPageColor.lighter(130)));
        GroupButtons[i]->setGeometry(left, 7, size.width(), size.height());
        // Buttons stand 10 pixels apart and are as wide as their text plus 36: a text of 64 pixels
        // gives a button of 100, and the next one starts at 110.
        left += size.width() + 10;
    }
    for (const Field &f : m_fields)
        f.label->setText(tx(f.labelId));

    LanguageCombo->SetSprache(column);
    // The list is told its own ID again after the change of language, so the choice stays the same
    // entry under its new name. Country and category are treated alike.
    LanguageCombo->SetLandID(LanguageCombo->LandID());
    countryCombo->SetSprache(column);
    countryCombo->SetLandID(countryCombo->LandID());
    KategorienCombo->SetSprache(column);
    KategorienCombo->SetKategorieID(KategorienCombo->KategorieID());
    for (THistoryEdit *edit : findChildren<THistoryEdit *>())
        edit->SetLanguage(language);
    FillWebtypeCombo();
    FillGreetingCombo();

    btnURLPruefen->setText(tx("btnURLPruefen"));
    btnURLPruefen->setToolTip(tx("btnURLPruefenHint"));
    btnKeywoerter->setToolTip(tx("btnKeywoerterHint"));
    TBtnHilfe->setText(tx("TBtnHilfe"));
    TBtnHilfe->setToolTip(tx("TBtnHilfeHint"));
    --m_filling;
    // Comes last because the new label texts decide where the fields begin.
    FormResize();
}

// The order of the site types depends on the language, so each item carries its
// language-independent position as data, and that is what the record stores. If position 4 is
// listed first, index 0 still yields 4. With no choice, -1 is not found and the list stays without
// one.
void tfrmkenndaten::FillWebtypeCombo()
{
    const int chosen = webtypeCombo->currentData().isValid() ? webtypeCombo->currentData().toInt() : -1;
    const int language = LanguageDispatcher::instance().activeLanguage();
    const QStringList names = SiteTypeNames(language);
    webtypeCombo->clear();
    for (int position : SiteTypeDisplayOrder(language))
        webtypeCombo->addItem(names[position], position);
    webtypeCombo->setCurrentIndex(webtypeCombo->findData(chosen));
}

// Both greetings stand in the same order in each language, so here the index itself can be kept;
// -1 stays no choice.
void tfrmkenndaten::FillGreetingCombo()
{
    const int chosen = GreetingCombo->currentIndex();
    GreetingCombo->clear();
    GreetingCombo->addItems({tx("Greeting0"), tx("Greeting1")});
    GreetingCombo->setCurrentIndex(chosen);
}

void tfrmkenndaten::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

void tfrmkenndaten::FormResize()
{
    const int W = width();
    const int toolBarHeight = ToolBarKenndaten->sizeHint().height();
    m_buttonPanel->setGeometry(0, 0, W, kButtonPanelHeight);
    ToolBarKenndaten->setGeometry(0, height() - toolBarHeight, W, toolBarHeight);
    for (QGroupBox *group : Groups)
        group->setGeometry(0, kButtonPanelHeight, W, height() - kButtonPanelHeight - toolBarHeight);

    // Fields start right of the widest label (at least where they always
    // stood) and end 10 pixels from the right edge.
    int labelWidth = kLeft - kLabelLeft - 4;
    // Labels of the right column are measured apart: they stand between the two columns and must
    // not push the left edge of all fields.
    int rightLabelWidth = 0;
    for (const Field &f : m_fields) {
        const int needed = f.label->fontMetrics().horizontalAdvance(f.label->text()) + 6;
        const Place place = PlaceOf(f.tag);
        if (place.column == ColumnRight)
            rightLabelWidth = std::max(rightLabelWidth, needed);
        else
            labelWidth = std::max(labelWidth, needed);
    }
    // With no label wider than 113 pixels this is 8 + 113 + 4 = 125, which is kLeft. A wider one
    // moves the fields of all groups, so the edge does not jump when the group changes.
    const int left = kLabelLeft + labelWidth + 4;
    const int full = W - left - 10;
    for (const Field &f : m_fields) {
        const Place place = PlaceOf(f.tag);
        const int y = kTop + place.row * kRow;
        // The gap below a field is not part of it: one row gives 30 - 6 = 24 pixels, the
        // description with three rows 90 - 6 = 84.
        const int height = place.rows * kRow - (kRow - kRowHeight);
        // Language and site type share a row, and so do the company group's pairs.
        const int half = full / 2 - (f.group == GroupWebsite ? 50 : 40);
        // For the company group with left 125 and full 400, half is 160 and the right column
        // starts at 355 at the earliest. A right label of 90 needs 285 + 90 + 8 = 383, so it
        // starts there, and its fields are 525 - 383 = 142 wide.
        const int rightLeft = std::max(left + half + (f.group == GroupWebsite ? 90 : 70),
                                       left + half + rightLabelWidth + 8);
        int x = left, w = full;
        QWidget *attached = f.tag == TagURL ? static_cast<QWidget *>(btnURLPruefen)
                            : f.tag == TagKeywords ? static_cast<QWidget *>(btnKeywoerter)
                                                   : nullptr;
        if (place.column == ColumnLeft) {
            w = half;
        } else if (place.column == ColumnRight) {
            x = rightLeft;
            w = left + full - rightLeft;
        }
        // The button is cut out of the field's own width, so the right edge stays in line with the
        // other fields. Next to the taller keywords memo it sits at the top.
        if (attached) {
            const int button = f.tag == TagURL ? btnURLPruefen->sizeHint().width() : kRowHeight;
            w -= button;
            attached->setGeometry(x + w, y, button, kRowHeight);
        }
        // In a very narrow window the sum can turn negative; 20 pixels are kept so the field does
        // not vanish.
        f.control->setGeometry(x, y, std::max(w, 20), height);
        if (place.column == ColumnRight) {
            f.label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The label fills the gap between the columns, from 4 pixels after the left field to 2
            // before the right one. In the example above that is 92 pixels for a label that needs
            // 90.
            f.label->setGeometry(left + half + 4, y, x - 2 - (left + half + 4), kRowHeight);
        } else {
            f.label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            f.label->setGeometry(kLabelLeft, y, labelWidth, kRowHeight);
        }
    }
    PlaceHint();
}

// The hint stands above the tool bar, below the fields of every group.
void tfrmkenndaten::PlaceHint()
{
    if (FieldHint->isHidden())
        return;
    const int w = width() - 2 * kLabelLeft;
    int h = FieldHint->heightForWidth(w);
    // A layout that has no height depending on the width answers with a negative number; the plain
    // size hint is used then.
    if (h <= 0)
        h = FieldHint->sizeHint().height();
    FieldHint->setGeometry(kLabelLeft, height() - ToolBarKenndaten->sizeHint().height() - h - 6, w, h);
    // The hint is a sibling of the groups and may overlap them when the window is low, so it is
    // brought to the front.
    FieldHint->raise();
}

void tfrmkenndaten::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // The page focused as a whole (the main window showing section 1) puts
    // the focus into the first field of the group shown.
    if (hasFocus())
        FocusFirstField();
}

void tfrmkenndaten::FocusFirstField()
{
    // One entry for each group, in the order of the group numbers, which start at 1.
    static const Tag firstFields[] = {TagTitle, TagFirstName, TagWebmasterName, TagCompany};
    QWidget *first = FieldControl(firstFields[m_group - 1]);
    // Entering the first field must not replace the group's description.
    m_groupFocus = first->hasFocus() ? nullptr : first;
    first->setFocus(Qt::OtherFocusReason);
}

// Switches to a group and gives its first field the focus; a number outside the four groups is
// ignored. The group's description is set at once, while the field's entry runs later from the
// queue and is told by m_groupFocus not to replace it.
void tfrmkenndaten::ShowGroup(int Group)
{
    if (Group < GroupWebsite || Group > GroupCompany)
        return;
    FieldHint->hide(); // it spoke of a field of the group left
    m_group = Group;
    for (int i = 0; i < 4; ++i) {
        GroupButtons[i]->SetSelected(i == Group - 1);
        Groups[i]->setVisible(i == Group - 1);
    }
    // Comes after the groups have been switched, since a field in a hidden group cannot take the
    // focus right away.
    FocusFirstField();
    static const char *const descriptions[] = {"ST_1", "ST_2", "ST_3", "ST_4"};
    if (m_host)
        m_host->SetWndDescription(tx(descriptions[Group - 1]));
}

// Sees the events of each field before the field does; returning true keeps the event from it.
// What comes from other objects is left to the base class.
bool tfrmkenndaten::eventFilter(QObject *watched, QEvent *event)
{
    const Field *field = FieldOf(watched);
    if (!field)
        return QWidget::eventFilter(watched, event);
    const int tag = field->tag;
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // The keywords key wins over a line edit's own binding of it.
        if (QKeySequence(static_cast<QKeyEvent *>(event)->keyCombination()) == kKeywordsKey) {
            // Qt sends this event to ask whether the control wants the key for itself. Ignored and
            // kept from the field, the key goes on to the aKeywords shortcut.
            event->ignore();
            return true;
        }
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        // Done before the tests below, so the colour follows the focus even where the rules are
        // skipped.
        MarkFocus(field->control, event->type() == QEvent::FocusIn);
        // A field that loses the focus because its window is disabled (a
        // wait box over a save or a load) is not left by the user.
        if (m_returning || !isFocusMoveByUser(static_cast<QFocusEvent *>(event)) || !field->control->isEnabled())
            break;
        // The rules may ask questions and move the focus; they run after the
        // focus change has finished, leaving before entering as it happened.
        QPointer<QWidget> control = field->control;
        const bool byGroup = m_groupFocus == field->control;
        // Read and cleared now, not in the queued call: by the time that runs, another group may
        // have been shown and set the mark anew.
        m_groupFocus = nullptr;
        if (event->type() == QEvent::FocusOut) {
            QMetaObject::invokeMethod(this, [this, tag] { FeldExit(tag); }, Qt::QueuedConnection);
        } else {
            QMetaObject::invokeMethod(
                this, [this, tag, control, byGroup] {
                    // A rule for the field just left may have moved the focus back in the
                    // meantime, and then this entry no longer counts. The QPointer turns null if
                    // the control is gone by then.
                    if (control && control->hasFocus())
                        FeldEnter(tag, !byGroup);
                },
                Qt::QueuedConnection);
        }
        break;
    }
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        // Escape puts the hint away; without one it is the field's.
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && !FieldHint->isHidden()) {
            FieldHint->hide();
            return true;
        }
        const bool edits = key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace;
        const bool opens = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space;
        // Ctrl and Alt combinations are left out, so they keep whatever meaning they have
        // elsewhere.
        if (tag == TagKeywords && opens && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            btnKeywoerterClick();
            return true;
        }
        // Delete and Backspace are named on their own because passesFilters lets them through.
        // Moving about, copying and F1 still reach the memo.
        if (tag == TagKeywords && key->key() != Qt::Key_F1 && (edits || !passesFilters(key))) {
            KeywordsMemoKeyDown();
            return true;
        }
        // The age takes two digits; a third is refused quietly, as the
        // typing limit does elsewhere, not reported as a wrong number.
        if (tag == TagAge && !passesFilters(key)
            && ageEdit->text().size() - ageEdit->selectedText().size() >= TypingLimit(ageEdit)) {
            // With "42" in the field and nothing selected, 2 - 0 meets the limit of two and the
            // key is refused. With both digits selected it is 2 - 2 = 0, so a new digit may
            // replace them.
            QApplication::beep();
            return true;
        }
        const bool url = tag == TagURL;
        const bool email = tag == TagWebmasterEmail || tag == TagEmail;
        if ((url || email) && !passesFilters(key)) {
            // A key may bring several characters at once; a single one that is not allowed refuses
            // them all.
            for (const QChar c : key->text()) {
                if (!(url ? URLCharAllowed(c) : EmailCharAllowed(c))) {
                    QApplication::beep();
                    return true;
                }
            }
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// A field in m_overLong stays red whether focused or not; MarkOverLong gives it back the colour
// for its focus once the text is short enough.
void tfrmkenndaten::MarkFocus(QWidget *control, bool focused)
{
    // The field with the focus is drawn white, so the focus shows on every
    // kind of field (a list's own focus frame is hard to see on grey).
    if (m_overLong.contains(control))
        return;
    colourField(control, focused ? QColor(Qt::white) : kFieldColor);
}

void tfrmkenndaten::FeldEnter(int tag, bool describe)
{
    // Not a dialog: the user is typing, and every key goes on into the field.
    if (const int kind = hintKindOfTag(tag); kind && FieldHint->ShowOnce(kind))
        PlaceHint();
    if (m_host) {
        // The texts come in pairs, an odd number for the status bar and the next even one for the
        // description: tag 3 reads ST_35 and ST_36. Changing a tag's value therefore changes its
        // help.
        m_host->SetStatusText(m_st.text(QStringLiteral("ST_%1").arg(29 + 2 * tag)));
        if (describe)
            m_host->SetWndDescription(m_st.text(QStringLiteral("ST_%1").arg(30 + 2 * tag)));
    }
}

// Asks with Yes as the default and returns true for Yes, which in FeldExit leads back to the
// field.
bool tfrmkenndaten::Ask(const char *first, const char *second)
{
    return askUser(MsgType::Confirmation, tx(first) + QLatin1String("\n\n") + tx(second), MsgYes | MsgNo, MsgYes)
           == MsgYes;
}

void tfrmkenndaten::Inform(const char *id)
{
    showInformation(tx(id));
}

// ShowGroup first focuses the first field of the group, then the wanted field gets the focus. With
// m_returning set neither move queues any rules, or going back would count as leaving yet another
// field and bring up its questions.
void tfrmkenndaten::BackToGroup(int group, QWidget *field)
{
    m_returning = true;
    ShowGroup(group);
    field->setFocus(Qt::OtherFocusReason);
    m_returning = false;
}

// Runs from the queue after a field was left, applies its rule and then stores the whole form. The
// storing happens whatever the rule found, so a value the user insists on reaches the record too.
void tfrmkenndaten::FeldExit(int tag)
{
    QWidget *control = FieldControl(tag);
    if (!control)
        return;
    // Null for lists and memos; only the cases that know they have a line edit, and the default
    // after a test, use it.
    auto *edit = qobject_cast<QLineEdit *>(control);
    switch (tag) {
    case TagTitle: {
        // One title can bring several warnings, and each is shown with its own question.
        for (const TitleWarning warning : CheckTitle(TitleEdit->text())) {
            static const char *const ids[][2] = {{"ST_11", "ST_12"}, {"ST_13", "ST_14"}, {"ST_15", "ST_16"}};
            // The warning's number picks the message and its question, so the rows have to stand
            // in the order of TitleWarning.
            const auto &pair = ids[int(warning)];
            Inform(pair[0]);
            // Here No leads back to the field, the reverse of the questions put through Ask. A new
            // wording of the text has to keep that sense.
            if (askUser(MsgType::Confirmation, tx(pair[1]), MsgYes | MsgNo, MsgYes) == MsgNo)
                BackToGroup(GroupWebsite, TitleEdit);
        }
        break;
    }
    case TagURL: {
        const URLProblem problem = CheckURL(URLEdit->text());
        switch (problem) {
        case URLProblem::Ok: break;
        case URLProblem::NotHttp:
            if (Ask("ST_17", "ST_18"))
                BackToGroup(GroupWebsite, URLEdit);
            break;
        case URLProblem::MakerName:
        case URLProblem::ProductName:
            Inform(problem == URLProblem::MakerName ? "ST_19" : "ST_20");
            // These names are not accepted: the field is emptied and gets the focus back without a
            // question, whereas an address that is merely invalid may stay if the user wants it.
            URLEdit->clear();
            BackToGroup(GroupWebsite, URLEdit);
            break;
        case URLProblem::Invalid:
            if (Ask("ST_21", "ST_22"))
                BackToGroup(GroupWebsite, URLEdit);
            break;
        }
        break;
    }
    case TagCategory:
        if (!IsOfferedCategory(KategorienCombo->KategorieID()) && Ask("ST_27", "ST_28"))
            BackToGroup(GroupWebsite, KategorienCombo);
        break;
    case TagWebmasterEmail:
    case TagEmail: {
        // E-mail fields exist in two groups, and going back has to show the right one.
        const int group = tag == TagEmail ? GroupCompany : GroupWebmaster;
        const EmailProblem problem = CheckEmail(edit->text());
        switch (problem) {
        case EmailProblem::Ok: break;
        case EmailProblem::Invalid:
            if (Ask("ST_23", "ST_24"))
                BackToGroup(group, edit);
            break;
        case EmailProblem::MakerName:
        case EmailProblem::ProductName:
            Inform(problem == EmailProblem::MakerName ? "ST_25" : "ST_26");
            edit->clear();
            BackToGroup(group, edit);
            break;
        }
        break;
    }
    default:
        if (edit && trimsOnExit(tag)) {
            // Only a text that really gets shorter is written back; that write counts as a change
            // of the project, just like typing.
            const QString trimmed = trimmedField(edit->text());
            if (trimmed != edit->text())
                edit->setText(trimmed);
        }
        break;
    }
    FormToDetails();
}

// Marks the project for changes by the user. Without a host or a project there is nothing to mark.
void tfrmkenndaten::FeldChange()
{
    if (m_filling)
        return;
    if (TVTProjectData *project = m_host ? m_host->CurrentProject() : nullptr)
        project->Geaendert = true;
}

void tfrmkenndaten::LimitDescription()
{
    // The typed limit; text put in by the program may be longer.
    const QString text = DescriptionMemo->toPlainText();
    // Refuses only growth beyond the limit. An imported text of 300 characters may be shortened to
    // 299, but not extended to 301.
    if (!m_filling && text.size() > kDescriptionMaxLength && text.size() > m_descriptionBefore.size()) {
        // Puts the cursor back where it was before the insertion: one character typed at position
        // 10 leaves it at 11, and 11 - (256 - 255) is 10 again.
        const int cursor = DescriptionMemo->textCursor().position() - int(text.size() - m_descriptionBefore.size());
        // Setting the old text would otherwise call this method again from within itself.
        const QSignalBlocker block(DescriptionMemo);
        DescriptionMemo->setPlainText(m_descriptionBefore);
        QTextCursor c = DescriptionMemo->textCursor();
        c.setPosition(std::clamp(cursor, 0, int(m_descriptionBefore.size())));
        DescriptionMemo->setTextCursor(c);
        QApplication::beep();
        return;
    }
    // Remembers accepted text only, including what the program puts in, so there is always a valid
    // text to return to.
    m_descriptionBefore = text;
    MarkOverLong();
    FeldChange();
}

// Copies the record into the form, or just the keywords when KeywordsOnly is set. Without a
// project the form is left as it is.
void tfrmkenndaten::DetailsToForm(bool KeywordsOnly)
{
    TVTProjectData *project = m_host ? m_host->CurrentProject() : nullptr;
    if (!project)
        return;
    const TProjektDetails &d = project->ProjektDetails;
    ++m_filling;
    if (!KeywordsOnly) {
        TitleEdit->setText(d.Title());
        URLEdit->setText(d.URL());
        DescriptionShortEdit->setText(d.DescriptionShort());
        DescriptionMemo->setPlainText(d.DescriptionLong());
        // A stored greeting beyond the list shows as no choice instead of a wrong entry; a site
        // type the list does not have ends the same way through findData.
        GreetingCombo->setCurrentIndex(d.Greeting() < GreetingCombo->count() ? d.Greeting() : -1);
        webtypeCombo->setCurrentIndex(webtypeCombo->findData(d.webtype()));
        countryCombo->SetLandID(d.country());
        LanguageCombo->SetLandID(d.Language());
        // The record counts categories from 0 and the list from 1: a stored 4 is shown as ID 5,
        // and a negative value as no choice. FormToDetails takes the 1 off again.
        KategorienCombo->SetKategorieID(d.Category() >= 0 ? d.Category() + 1 : -1);
        // An age of 0 stands for none given and is shown as an empty field, which toInt turns back
        // into 0.
        ageEdit->setText(d.Age() > 0 ? QString::number(d.Age()) : QString());
        FirstNameEdit->setText(d.Firstname());
        LastNameEdit->setText(d.Lastname());
        title_personEdit->setText(d.Title_person());
        NameVornameWebMasterEdit->setText(d.FirstLastNameWebMaster());
        WebmasterEmailEdit->setText(d.WebmasterEmail());
        passwordedit->setText(d.password());
        CompanyEdit->setText(d.Company());
        emailEdit->setText(d.GeneralEmail());
        StateEdit->setText(d.State());
        AddressEdit->setText(d.Address());
        PostcodeEdit->setText(d.Postcode());
        CityEdit->setText(d.City());
        phoneEdit->setText(d.phone());
        FaxEdit->setText(d.Fax());
        mobileEdit->setText(d.mobile());
        tollfreeEdit->setText(d.tollfree());
        productsEdit->setText(d.products());
    }
    // The edits of the keywords dialog have to match the record even while it is closed, since
    // FormToDetails writes them at each field exit. They count from 0, the record's keys from 1.
    for (int i = 0; i < kKeywordCount; ++i)
        frmKeywords->key[i]->setText(d.Key(i + 1));
    KeywordsMemo->setPlainText(d.AKeywords());
    --m_filling;
    MarkOverLong();
}

void tfrmkenndaten::MarkOverLong()
{
    // A value longer than its typing limit (from an import or an older
    // project) is kept whole; the field says so in red.
    auto mark = [this](QWidget *field, bool over) {
        // Acts only when the state changes, so the palette is not set again at each typed
        // character.
        if (over == m_overLong.contains(field))
            return;
        if (over) {
            m_overLong.insert(field);
            QPalette p = field->palette();
            p.setColor(QPalette::Base, Qt::red);
            p.setColor(QPalette::Text, Qt::white);
            field->setPalette(p);
        } else {
            m_overLong.remove(field);
            colourField(field, field->hasFocus() ? QColor(Qt::white) : kFieldColor);
        }
    };
    for (const Field &f : m_fields) {
        // A line edit without a typing limit cannot be too long and is passed over.
        if (auto *edit = qobject_cast<QLineEdit *>(f.control); edit && TypingLimit(edit) > 0)
            mark(edit, edit->text().size() > TypingLimit(edit));
    }
    mark(DescriptionMemo, DescriptionMemo->toPlainText().size() > kDescriptionMaxLength);
}

// Writes the whole form into the record, not just the field that was left. KeywordsMemo is not
// read, as it only shows the keywords joined together. The project is not marked here; that is up
// to the handlers of the changes.
void tfrmkenndaten::FormToDetails()
{
    TVTProjectData *project = m_host ? m_host->CurrentProject() : nullptr;
    if (!project)
        return;
    TProjektDetails &d = project->ProjektDetails;
    d.setTitle(TitleEdit->text());
    d.setURL(URLEdit->text());
    d.setDescriptionShort(DescriptionShortEdit->text());
    d.setDescriptionLong(DescriptionMemo->toPlainText());
    d.setAge(ageEdit->text().toInt());
    d.setLanguage(LanguageCombo->LandID());
    d.setcountry(countryCombo->LandID());
    d.setwebtype(webtypeCombo->currentData().isValid() ? webtypeCombo->currentData().toInt() : -1);
    d.setGreeting(GreetingCombo->currentIndex());
    // The reverse of the shift in DetailsToForm: ID 5 is stored as 4, and no choice as -1.
    d.setCategory(KategorienCombo->KategorieID() > 0 ? KategorienCombo->KategorieID() - 1 : -1);
    d.setFirstname(FirstNameEdit->text());
    d.setLastname(LastNameEdit->text());
    d.setTitle_person(title_personEdit->text());
    d.setFirstLastNameWebMaster(NameVornameWebMasterEdit->text());
    d.setWebmasterEmail(WebmasterEmailEdit->text());
    d.setpassword(passwordedit->text());
    d.setCompany(CompanyEdit->text());
    d.setGeneralEmail(emailEdit->text());
    d.setState(StateEdit->text());
    d.setAddress(AddressEdit->text());
    d.setPostcode(PostcodeEdit->text());
    d.setCity(CityEdit->text());
    d.setphone(phoneEdit->text());
    d.setFax(FaxEdit->text());
    d.setmobile(mobileEdit->text());
    d.settollfree(tollfreeEdit->text());
    d.setproducts(productsEdit->text());
    for (int i = 0; i < kKeywordCount; ++i)
        d.setKey(i + 1, frmKeywords->key[i]->text());
}

void tfrmkenndaten::btnKeywoerterClick()
{
    // Loads the record's keywords first, so the dialog starts from what is stored.
    DetailsToForm(true);
    if (frmKeywords->exec() != QDialog::Accepted) {
        // Abort drops the edits, so the next field exit cannot write them.
        DetailsToForm(true);
        return;
    }
    TVTProjectData *project = m_host ? m_host->CurrentProject() : nullptr;
    // The old keywords have to be fetched before FormToDetails overwrites them, or there would be
    // nothing to compare with.
    const QString before = project ? project->ProjektDetails.AKeywords() : QString();
    FormToDetails();
    if (!project)
        return;
    ++m_filling;
    KeywordsMemo->setPlainText(project->ProjektDetails.AKeywords());
    --m_filling;
    // Pressing OK without changing a keyword leaves the project unmarked.
    if (project->ProjektDetails.AKeywords() != before)
        project->Geaendert = true;
}

// Answers an attempt to type into the keywords memo, which cannot be edited directly.
void tfrmkenndaten::KeywordsMemoKeyDown()
{
    showInformation(tx("ST_5") + QLatin1String("\n\n") + tx("ST_6"));
}

void tfrmkenndaten::ageEditError()
{
    Inform("ST_7");
    // The message took the focus away, so the field gets it back for the correction.
    ageEdit->setFocus(Qt::OtherFocusReason);
}

void tfrmkenndaten::TBtnHilfeClick()
{
    ShowHelpTopic(40);
}

// Fetches the page and, if that works, rates its head. URLFehler follows the outcome: true after a
// failure, false after a success, unchanged when the field is empty or the user cancelled.
void tfrmkenndaten::btnURLPruefenClick()
{
    const QString url = URLEdit->text();
    // An empty field proves nothing about the address on record, so the error mark is left alone.
    if (url.isEmpty()) {
        Inform("ST_10");
        return;
    }
    QStringList lines;
    int status = 0;
    QString reason;
    bool cancelled = false;
    TVTProjectData *project = m_host ? m_host->CurrentProject() : nullptr;
    if (!FetchURL(false, url, QString(), QString(), &lines, status, reason, nullptr, &cancelled)) {
        // A check the user cancelled has found nothing out about the address.
        if (cancelled)
            return;
        if (project)
            project->URLFehler = true;
        // Without a reply there is no code to show, only the cause.
        showError(tx("ST_8") + QLatin1Char('\n') + (status > 0 ? Format(tx("ST_9"), status, reason) : reason));
        return;
    }
    if (project)
        project->URLFehler = false;
    const TPageHead head = ReadPageHead(lines);
    tfrmauswertung rating(this);
    rating.PageTitle = head.Title;
    rating.RefreshDelay = head.RefreshDelay;
    // As the text of a memo, each ends in a line break, which the length
    // bands of the rating count.
    rating.PageKeywords = head.Keywords + QLatin1String("\r\n");
    // An empty description thus counts as 2 characters and not as 0, and the same goes for the
    // keywords.
    rating.PageDescription = head.Description + QLatin1String("\r\n");
    rating.exec();
}

} // namespace vt
