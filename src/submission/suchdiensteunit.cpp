/*
 * Lists the search services on a page where the user sorts, searches, filters and ticks them, and
 * starts the automatic or the manual submission. The order, the filter and the ticks live in the
 * data module: the page changes them there and then sets its controls from the module's state.
 * After a query the model's refreshed signal leads to ModelRefreshed(), which restores the current
 * row, the navigation buttons and the links. InitServiceTable() must run first, since it attaches
 * the model to the grid. Larger changes run inside a DeferredList, and m_keepNr carries the
 * current service from one query to the next.
 */
#include "submission/suchdiensteunit.h"

#include "common/format.h"
#include "common/globvars.h"
#include "common/messages.h"
#include "common/urlopener.h"
#include "data/datenmodul.h"
#include "data/projectdata.h"
#include "submission/engine/detailfield.h"
#include "submission/detailszumsuchdienstunit.h"
#include "submission/filterdlgunit.h"
#include "submission/manuelleanmeldungauswahlunit.h"
#include "submission/engine/selectionfile.h"
#include "submission/fieldhint.h"
#include "submission/engine/servicedetails.h"
#include "submission/servicegrid.h"
#include "submission/servicelistmodel.h"
#include "submission/statussetzenunit.h"
#include "submission/engine/submittedservices.h"
#include "ui/detailerklaerungunit.h"
#include "ui/grafikbutton.h"
#include "ui/helptopic.h"
#include "ui/languagefollow.h"
#include "ui/newwait.h"
#include "ui/skin.h"
#include "ui/toolbarkeys.h"
#include "ui/vturl.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSqlRecord>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace vt {

namespace {

constexpr int kHelpContext = 400;
const QColor kPageColour(0x02, 0x68, 0xb1);
const QColor kLightText(0xf0, 0xf0, 0xf0);
const QColor kSkyBlue(0xa6, 0xca, 0xf0);
const QColor kStepColour(0xd9, 0x7a, 0x00);
// Widest link caption in pixels. UpdateLinks() changes to the short text above it, so 210 still
// fits and 211 does not.
constexpr int kLinkWidth = 210;

// The moves of the navigation buttons.
enum Move { kMoveFirst, kMovePrior, kMoveNext, kMoveLast };

// The hints of the page (kinds of the hint dialog).
enum Hint { HintTick = 2, HintSearch = 3, HintSelection = 6, HintFilter = 7, HintContextMenu = 10 };

// The orders of the index chooser: label and index name of the module.
struct IndexChoice {
    // The id of a text, not the text itself. ApplyLanguage() looks it up by the entry's position,
    // so the items of the combo box must keep the order of this table.
    const char *label;
    // Stored as the item's data and compared with the module's IndexName() regardless of case.
    const char *index;
};
constexpr IndexChoice kIndexChoices[] = {
    {"ST_3", ""},           {"ST_4", "FF$PRIMARY"}, {"ST_5", "IdxBewertung"},
    {"ST_6", "IdxKategorie"}, {"ST_7", "IdxLand"},    {"ST_8", "IdxName"},
};

// The grid's visible columns and their widths (0: the rest of the width).
struct GridColumn {
    // SetupColumns() turns the name into a column number, so this table does not depend on the
    // order of the fields in the query.
    const char *field;
    int width;
};
constexpr GridColumn kGridColumns[] = {
    {"Name", 220},
    {"Kategorie", 25},
    {"Bewertung", 40}, // four stars of 28 pixels and the cell margins
    {"Ausgewaehlt", 25},
    {"ZuletztRegistriert", 115},
    {"CodeFuerFlagge", 0},
};
// The fixed widths above add up to 220 + 25 + 40 + 25 + 115 = 425; this value is 20 more. It is
// handed over with the column of width 0, so look at it again whenever one of those widths
// changes.
constexpr int kFixedColumnsWidth = 445;

// Labels, check boxes, group box titles and tool buttons on the page's colour;
// input fields keep their own colours.
void setTextColour(QWidget *widget, const QColor &colour)
{
    // Starts from the widget's present palette, so the colour roles not set here stay as they are.
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, colour);
    if (qobject_cast<QToolBar *>(widget)) {
        p.setColor(QPalette::ButtonText, colour);
        // A button under the mouse is drawn in the button colour: a dark
        // one, so that the light text stays readable.
        p.setColor(QPalette::Button, kPageColour.darker(140));
    }
    widget->setPalette(p);
}

QString supportAddress()
{
    // The prefix has seven characters, hence mid(7). An address without it is returned unchanged;
    // the comparison is case-sensitive.
    const QString address = InstallationSettings.EmailSupport;
    return address.startsWith(QLatin1String("mailto:")) ? address.mid(7) : address;
}

// Keeps the model from querying again until the end of a block of work.
class DeferredList
{
public:
    // Use it as a local variable around the work: the destructor ends the deferral on every way
    // out, early returns included. It cannot be copied, because the first copy destroyed would end
    // the deferral too soon.
    explicit DeferredList(TServiceListModel *model)
        : m_model(model)
    {
        m_model->SetDeferred(true);
    }
    ~DeferredList() { m_model->SetDeferred(false); }
    DeferredList(const DeferredList &) = delete;
    DeferredList &operator=(const DeferredList &) = delete;

private:
    TServiceListModel *m_model;
};

} // namespace

TfrmSuchdiensteAuswahl::TfrmSuchdiensteAuswahl(IServicePageHost *host, tdatenmodul *module, QWidget *parent)
    : QWidget(parent)
    , m_host(host)
    , m_module(module)
{
    setObjectName(QStringLiteral("frmSuchdiensteAuswahl"));
    // The actions come first because CreateControls() puts them into the tool bar and the menu.
    // SetColours() and ApplyLanguage() then need the finished widgets.
    CreateActions();
    CreateControls();
    SetColours();
    // One details dialog serves the page for its whole life; SuchdiensteDetailsCmdExecute() gives
    // it another service each time.
    frmDetails = new tfrmdetailszumsuchdienst(this);
    FollowLanguage(this, [this] { ApplyLanguage(); });
}

TfrmSuchdiensteAuswahl::~TfrmSuchdiensteAuswahl() = default;

void TfrmSuchdiensteAuswahl::CreateActions()
{
    // Creates one action, names it and connects it to its handler. The object name is also the id
    // under which ApplyLanguage() finds the action's text, so no text is set here.
    const auto action = [this](QAction *&a, const char *name, void (TfrmSuchdiensteAuswahl::*handler)()) {
        a = new QAction(this);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, handler);
    };
    action(SuchdiensteFilterSetzenCmd, "SuchdiensteFilterSetzenCmd",
           &TfrmSuchdiensteAuswahl::SuchdiensteFilterSetzenCmdExecute);
    action(SuchdiensteAuswahlSpeichernCmd, "SuchdiensteAuswahlSpeichernCmd",
           &TfrmSuchdiensteAuswahl::SuchdiensteAuswahlSpeichernCmdExecute);
    action(SuchdiensteAuswahlLadenCmd, "SuchdiensteAuswahlLadenCmd",
           &TfrmSuchdiensteAuswahl::SuchdiensteAuswahlLadenCmdExecute);
    action(SuchdiensteAlleAuswaehlenCmd, "SuchdiensteAlleAuswaehlenCmd",
           &TfrmSuchdiensteAuswahl::SuchdiensteAlleAuswaehlenCmdExecute);
    action(SuchdiensteKeinenAuswaehlenCmd, "SuchdiensteKeinenAuswaehlenCmd",
           &TfrmSuchdiensteAuswahl::SuchdiensteKeinenAuswaehlenCmdExecute);
    action(SuchdiensteAutoAnmeldungStartenCmd, "SuchdiensteAutoAnmeldungStartenCmd",
           &TfrmSuchdiensteAuswahl::SuchdiensteAutoAnmeldungStartenCmdExecute);
    action(SuchdiensteAnmeldehilfeCmd, "SuchdiensteAnmeldehilfeCmd",
           &TfrmSuchdiensteAuswahl::SuchdiensteAnmeldehilfeCmdExecute);
    action(SuchdiensteDetailsCmd, "SuchdiensteDetailsCmd", &TfrmSuchdiensteAuswahl::SuchdiensteDetailsCmdExecute);
    action(SuchdiensteStatusSetzen, "SuchdiensteStatusSetzen", &TfrmSuchdiensteAuswahl::SuchdiensteStatusSetzenExecute);
    action(SuchdiensteStatusLoeschen, "SuchdiensteStatusLoeschen",
           &TfrmSuchdiensteAuswahl::SuchdiensteStatusLoeschenExecute);
    action(SuchdiensteZurStartseiteCmd, "SuchdiensteZurStartseiteCmd",
           &TfrmSuchdiensteAuswahl::SuchdiensteZurStartseiteCmdExecute);
    action(SuchdiensteZurAnmeldeseiteCmd, "SuchdiensteZurAnmeldeseiteCmd",
           &TfrmSuchdiensteAuswahl::SuchdiensteZurAnmeldeseiteCmdExecute);
}

// Builds the page from top to bottom: the step buttons, the group with search row, check boxes,
// grid and links, then the search hint and the tool bar. The captions are left to ApplyLanguage().
void TfrmSuchdiensteAuswahl::CreateControls()
{
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(6, 6, 6, 0);
    page->setSpacing(4);

    PanelDetailSchaltflaechen = new QWidget(this);
    PanelDetailSchaltflaechen->setObjectName(QStringLiteral("PanelDetailSchaltflaechen"));
    PanelDetailSchaltflaechen->setFixedHeight(40);
    GB_AutoAuswahl = new TGrafikButton(PanelDetailSchaltflaechen);
    GB_AutoAuswahl->setObjectName(QStringLiteral("GB_AutoAuswahl"));
    // The Tag is the step number the click handler passes to SetStep(): 1 for choosing services, 2
    // for submitting.
    GB_AutoAuswahl->setProperty("Tag", 1);
    GB_AutoAnmeld = new TGrafikButton(PanelDetailSchaltflaechen);
    GB_AutoAnmeld->setObjectName(QStringLiteral("GB_AutoAnmeld"));
    GB_AutoAnmeld->setProperty("Tag", 2);
    // Both submissions start from the keyboard too: Tab, then Space.
    for (TGrafikButton *b : {GB_AutoAuswahl, GB_AutoAnmeld})
        b->setFocusPolicy(Qt::TabFocus);
    for (TGrafikButton *b : {GB_AutoAuswahl, GB_AutoAnmeld})
        connect(b, &TGrafikButton::clicked, this, [this, b] {
            const int tag = b->property("Tag").toInt();
            if (tag == 1 || tag == 2)
                SetStep(tag);
        });
    page->addWidget(PanelDetailSchaltflaechen);

    GroupBoxSuchdiensteAuswahl = new QGroupBox(this);
    GroupBoxSuchdiensteAuswahl->setObjectName(QStringLiteral("GroupBoxSuchdiensteAuswahl"));
    auto *group = new QVBoxLayout(GroupBoxSuchdiensteAuswahl);

    auto *tools = new QHBoxLayout;
    LabelSuchen = new QLabel(GroupBoxSuchdiensteAuswahl);
    SearchEditSuchdienste = new QLineEdit(GroupBoxSuchdiensteAuswahl);
    SearchEditSuchdienste->setObjectName(QStringLiteral("SearchEditSuchdienste"));
    LabelSuchen->setBuddy(SearchEditSuchdienste);
    LabelSortierung = new QLabel(GroupBoxSuchdiensteAuswahl);
    OvcDbIndexSelect1 = new QComboBox(GroupBoxSuchdiensteAuswahl);
    OvcDbIndexSelect1->setObjectName(QStringLiteral("OvcDbIndexSelect1"));
    LabelSortierung->setBuddy(OvcDbIndexSelect1);
    // Only the index name is stored now, as item data; ApplyLanguage() fills in the empty
    // captions.
    for (const IndexChoice &choice : kIndexChoices)
        OvcDbIndexSelect1->addItem(QString(), QString::fromLatin1(choice.index));
    tools->addWidget(LabelSuchen);
    tools->addWidget(SearchEditSuchdienste, 2);
    tools->addSpacing(8);
    tools->addWidget(LabelSortierung);
    tools->addWidget(OvcDbIndexSelect1, 1);
    tools->addSpacing(8);
    // Despite its name, the row parameter carries a Move value, which MoveTo() turns into a row at
    // the time of the click.
    const auto navButton = [&](QToolButton *&b, const char *name, Qt::ArrowType arrow, int row) {
        b = new QToolButton(GroupBoxSuchdiensteAuswahl);
        b->setObjectName(QLatin1String(name));
        b->setArrowType(arrow);
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, [this, row] { MoveTo(row); });
        tools->addWidget(b);
    };
    navButton(sbFirst, "sbFirst", Qt::UpArrow, kMoveFirst);
    navButton(sbPrior, "sbPrior", Qt::LeftArrow, kMovePrior);
    navButton(sbNext, "sbNext", Qt::RightArrow, kMoveNext);
    navButton(sbLast, "sbLast", Qt::DownArrow, kMoveLast);
    group->addLayout(tools);

    auto *boxes = new QHBoxLayout;
    CheckBoxNurAuswahl = new QCheckBox(GroupBoxSuchdiensteAuswahl);
    CheckBoxNurAuswahl->setObjectName(QStringLiteral("CheckBoxNurAuswahl"));
    CheckBoxFilterAktivieren = new QCheckBox(GroupBoxSuchdiensteAuswahl);
    CheckBoxFilterAktivieren->setObjectName(QStringLiteral("CheckBoxFilterAktivieren"));
    boxes->addWidget(CheckBoxNurAuswahl);
    boxes->addSpacing(16);
    boxes->addWidget(CheckBoxFilterAktivieren);
    boxes->addStretch(1);
    group->addLayout(boxes);

    DBTabelle = new TServiceGrid(GroupBoxSuchdiensteAuswahl);
    DBTabelle->setObjectName(QStringLiteral("DBTabelle"));
    // The model is not yet attached to the grid. InitServiceTable() does that once the database is
    // open.
    Model = new TServiceListModel(m_module, this);
    group->addWidget(DBTabelle, 1);

    GroupBoxGehezu = new QGroupBox(GroupBoxSuchdiensteAuswahl);
    auto *links = new QVBoxLayout(GroupBoxGehezu);
    links->setContentsMargins(8, 2, 8, 4);
    URLHyperlink1 = new TVTURL(GroupBoxGehezu);
    URLHyperlink1->setObjectName(QStringLiteral("URLHyperlink1"));
    ManuellURLHyperlink = new TVTURL(GroupBoxGehezu);
    ManuellURLHyperlink->setObjectName(QStringLiteral("ManuellURLHyperlink"));
    links->addWidget(URLHyperlink1);
    links->addWidget(ManuellURLHyperlink);
    group->addWidget(GroupBoxGehezu);
    page->addWidget(GroupBoxSuchdiensteAuswahl, 1);
    SearchHint = new TFieldHint(this);
    SearchHint->hide();
    page->addWidget(SearchHint);

    ToolBarSuchdienste = new QToolBar(this);
    ToolBarSuchdienste->setObjectName(QStringLiteral("ToolBarSuchdienste"));
    ToolBarSuchdienste->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBarSuchdienste->addAction(SuchdiensteFilterSetzenCmd);
    ToolBarSuchdienste->addAction(SuchdiensteAuswahlSpeichernCmd);
    ToolBarSuchdienste->addAction(SuchdiensteAuswahlLadenCmd);
    ToolBarSuchdienste->addSeparator();
    TBtnHilfe4 = new QToolButton(ToolBarSuchdienste);
    TBtnHilfe4->setObjectName(QStringLiteral("TBtnHilfe4"));
    TBtnHilfe4->setAutoRaise(true);
    ToolBarSuchdienste->addWidget(TBtnHilfe4);
    connect(TBtnHilfe4, &QToolButton::clicked, this, [] { ShowHelpTopic(kHelpContext); });
    page->addWidget(ToolBarSuchdienste);

    PopupMenuDetails = new QMenu(this);
    PopupMenuDetails->addAction(SuchdiensteDetailsCmd);
    PopupMenuDetails->addAction(SuchdiensteStatusSetzen);
    PopupMenuDetails->addAction(SuchdiensteStatusLoeschen);
    PopupMenuDetails->addAction(SuchdiensteZurStartseiteCmd);
    PopupMenuDetails->addAction(SuchdiensteZurAnmeldeseiteCmd);
    PopupMenuDetails->addSeparator();
    PopupMenuDetails->addAction(SuchdiensteAlleAuswaehlenCmd);
    PopupMenuDetails->addAction(SuchdiensteKeinenAuswaehlenCmd);
    // Checked each time the menu opens, because a filter may have emptied the list since. The two
    // commands that tick all or none stay as they are.
    connect(PopupMenuDetails, &QMenu::aboutToShow, this, [this] {
        const bool any = ListedCount() > 0;
        for (QAction *a : {SuchdiensteDetailsCmd, SuchdiensteStatusSetzen, SuchdiensteStatusLoeschen,
                           SuchdiensteZurStartseiteCmd, SuchdiensteZurAnmeldeseiteCmd})
            a->setEnabled(any);
    });
    DBTabelle->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position in the coordinates of its viewport, so the viewport has
    // to map it to the screen.
    connect(DBTabelle, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenuDetails->popup(DBTabelle->viewport()->mapToGlobal(pos)); });

    // activated, textEdited and clicked are sent for user input only. RefreshIndexChooser() and
    // RefreshSelectionControls() rely on that: they set the same controls without starting these
    // handlers again.
    connect(OvcDbIndexSelect1, &QComboBox::activated, this, [this] { IndexChosen(); });
    connect(SearchEditSuchdienste, &QLineEdit::textEdited, this, &TfrmSuchdiensteAuswahl::SearchTextEdited);
    connect(CheckBoxNurAuswahl, &QCheckBox::clicked, this, [this] { ApplySelectionCheckboxes(CheckBoxNurAuswahl); });
    connect(CheckBoxFilterAktivieren, &QCheckBox::clicked, this,
            [this] { ApplySelectionCheckboxes(CheckBoxFilterAktivieren); });
    connect(DBTabelle, &TServiceGrid::toggleRequested, this, [this](int row) { ToggleTick(row); });
    connect(DBTabelle, &TServiceGrid::tickClicked, this, [this] { ShowHintLater(HintTick); });
    connect(DBTabelle, &TServiceGrid::gridClicked, this, [this] { ShowHintLater(HintContextMenu); });
    connect(DBTabelle, &TServiceGrid::helpRequested, this, [] { ShowHelpTopic(kHelpContext); });
    connect(DBTabelle, &TServiceGrid::left, this, &TfrmSuchdiensteAuswahl::UpdateLinks);
    connect(Model, &TServiceListModel::refreshed, this, &TfrmSuchdiensteAuswahl::ModelRefreshed);

    // eventFilter() tells these four apart by pointer and treats the last one as the remaining
    // case, so a fifth widget needs a case of its own there.
    for (QWidget *w : {static_cast<QWidget *>(SearchEditSuchdienste), static_cast<QWidget *>(OvcDbIndexSelect1),
                       static_cast<QWidget *>(CheckBoxNurAuswahl), static_cast<QWidget *>(CheckBoxFilterAktivieren)})
        w->installEventFilter(this);
}

void TfrmSuchdiensteAuswahl::SetColours()
{
    // A plain child widget does not paint its Window colour by itself; without this the page
    // colour would not show.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, kPageColour);
    setPalette(p);
    for (QWidget *w : std::initializer_list<QWidget *>{GroupBoxSuchdiensteAuswahl, GroupBoxGehezu, LabelSuchen,
                                                       LabelSortierung, CheckBoxNurAuswahl, CheckBoxFilterAktivieren,
                                                       ToolBarSuchdienste})
        setTextColour(w, kLightText);
    for (TVTURL *link : {URLHyperlink1, ManuellURLHyperlink}) {
        setTextColour(link, kSkyBlue);
        link->SetHighlightColor(Qt::white);
    }
    DBTabelle->SetColours(kPageColour, kLightText, QColor(0xff, 0xff, 0x00));
}

// Sets the texts that depend on the language, and the sizes that follow from them. It may run
// again at any time, so it derives everything from the current state, such as the title from
// m_listMode.
void TfrmSuchdiensteAuswahl::ApplyLanguage()
{
    GroupBoxSuchdiensteAuswahl->setTitle(tx(m_listMode == ModeManual ? "ST_57" : "ST_54"));
    LabelSuchen->setText(tx("LabelSuchen"));
    LabelSortierung->setText(tx("LabelSortierung"));
    CheckBoxNurAuswahl->setText(tx("CheckBoxNurAuswahl"));
    CheckBoxFilterAktivieren->setText(tx("CheckBoxFilterAktivieren"));
    GroupBoxGehezu->setTitle(tx("GroupBoxGehezu"));
    TBtnHilfe4->setText(tx("TBtnHilfe4"));
    sbFirst->setToolTip(tx("sbFirst"));
    sbPrior->setToolTip(tx("sbPrior"));
    sbNext->setToolTip(tx("sbNext"));
    sbLast->setToolTip(tx("sbLast"));

    const struct {
        QAction *action;
        const char *id;
    } actions[] = {
        {SuchdiensteFilterSetzenCmd, "SuchdiensteFilterSetzenCmd"},
        {SuchdiensteAuswahlSpeichernCmd, "SuchdiensteAuswahlSpeichernCmd"},
        {SuchdiensteAuswahlLadenCmd, "SuchdiensteAuswahlLadenCmd"},
        {SuchdiensteAlleAuswaehlenCmd, "SuchdiensteAlleAuswaehlenCmd"},
        {SuchdiensteKeinenAuswaehlenCmd, "SuchdiensteKeinenAuswaehlenCmd"},
        {SuchdiensteAutoAnmeldungStartenCmd, "SuchdiensteAutoAnmeldungStartenCmd"},
        {SuchdiensteAnmeldehilfeCmd, "SuchdiensteAnmeldehilfeCmd"},
        {SuchdiensteDetailsCmd, "SuchdiensteDetailsCmd"},
        {SuchdiensteStatusSetzen, "SuchdiensteStatusSetzen"},
        {SuchdiensteStatusLoeschen, "SuchdiensteStatusLoeschen"},
        {SuchdiensteZurStartseiteCmd, "SuchdiensteZurStartseiteCmd"},
        {SuchdiensteZurAnmeldeseiteCmd, "SuchdiensteZurAnmeldeseiteCmd"},
    };
    for (const auto &a : actions)
        a.action->setText(tx(a.id));
    MakeToolBarKeyboardReady(ToolBarSuchdienste);

    // The step buttons: one picture per language, step 2 ten pixels right of step 1.
    int left = 0;
    // The width is the caption plus 48 pixels. A caption of 80 pixels gives a button 128 wide, and
    // the next one then starts at 128 + 10 = 138.
    for (TGrafikButton *b : {GB_AutoAuswahl, GB_AutoAnmeld}) {
        const bool first = b == GB_AutoAuswahl;
        const QString caption = tx(first ? "StepAuswahl" : "StepAnmelden");
        const int width = b->fontMetrics().horizontalAdvance(caption) + 48;
        b->SetPictures(skin::ButtonPictures(QSize(width, 34), caption, kStepColour));
        b->setGeometry(left, 3, width, 34);
        b->setToolTip(tx(first ? "GB_AutoAuswahl" : "GB_AutoAnmeld"));
        left += width + 10;
    }

    // Only the captions change; the index names in the item data and the current choice stay.
    for (int i = 0; i < OvcDbIndexSelect1->count(); ++i)
        OvcDbIndexSelect1->setItemText(i, tx(kIndexChoices[i].label));
    DBTabelle->setToolTip(tx("ST_60"));
    // Column titles and country names follow the language.
    emit Model->headerDataChanged(Qt::Horizontal, 0, std::max(0, Model->columnCount() - 1));
    DBTabelle->viewport()->update();
    UpdateLinks();
}

// Attaches the model to the grid the first time the database is open. Returns true at once when
// that is already done, and false while the module is closed, so it can be called again later.
bool TfrmSuchdiensteAuswahl::InitServiceTable()
{
    if (DBTabelle->model())
        return true;
    if (!m_module->IsOpen())
        return false;
    // Must come before Refresh(): ModelRefreshed() returns early while the grid has no model, and
    // the columns would not be set up.
    DBTabelle->setModel(Model);
    // A switch of database or an update closes it and opens it again.
    connect(m_module, &tdatenmodul::aboutToClose, this, [this] { m_columnsSetUp = false; });
    Model->Refresh();
    if (Model->FieldColumn(QStringLiteral("Nr")) < 0)
        return false;
    // The grid has this selection model only since setModel() above, so the connection cannot be
    // made in CreateControls().
    connect(DBTabelle->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                // An invalid current row, as after a reset of the model, leaves m_keepNr alone;
                // ModelRefreshed() needs it to find the service again.
                if (current.isValid())
                    m_keepNr = Model->NrAt(current.row());
                UpdateNavigation();
                UpdateLinks();
            });
    RefreshSelectionControls();
    return true;
}

// Hides all columns first and then shows those of kGridColumns, so a field added to the query
// stays hidden until it is listed there.
void TfrmSuchdiensteAuswahl::SetupColumns()
{
    const QSqlRecord record = Model->record();
    for (int column = 0; column < record.count(); ++column)
        DBTabelle->setColumnHidden(column, true);
    for (const GridColumn &c : kGridColumns) {
        const int column = Model->FieldColumn(QLatin1String(c.field));
        DBTabelle->setColumnHidden(column, false);
        if (c.width > 0)
            DBTabelle->setColumnWidth(column, c.width);
        else
            DBTabelle->SetStretchColumn(column, kFixedColumnsWidth);
    }
    DBTabelle->SetTickColumn(Model->FieldColumn(QStringLiteral("Ausgewaehlt")));
    // Later refreshes leave the columns alone until the database closes, which clears the flag.
    m_columnsSetUp = true;
}

// Does nothing when the mode stays the same; otherwise the page would go back to step 1 and the
// filter would be set again.
void TfrmSuchdiensteAuswahl::SetAutomaticMode(bool automatic)
{
    const int mode = automatic ? ModeAutomatic : ModeManual;
    if (mode != m_listMode)
        SetListMode(mode);
}

// Changes the list between manual and automatic services. It goes back to step 1, sets the
// module's mode filter and reads the order back into the chooser.
void TfrmSuchdiensteAuswahl::SetListMode(int mode)
{
    m_listMode = mode;
    ShowStep(1);
    GroupBoxSuchdiensteAuswahl->setTitle(tx(mode == ModeManual ? "ST_57" : "ST_54"));
    m_module->SetModeFilter(mode == ModeManual ? tdatenmodul::ModeManual : tdatenmodul::ModeAutomatic);
    RefreshIndexChooser();
}

// Asks the module, because the model's row count covers just the rows fetched so far. A closed
// database counts as 0.
int TfrmSuchdiensteAuswahl::ListedCount() const
{
    return m_module->IsOpen() ? m_module->CountListed() : 0;
}

// Only marks the step and its button. Starting a submission is left to SetStep(), so the commands
// can call this while one is running.
void TfrmSuchdiensteAuswahl::ShowStep(int step)
{
    m_step = step;
    GB_AutoAuswahl->SetSelected(step == 1);
    GB_AutoAnmeld->SetSelected(step == 2);
}

// Step 1 is only marked. Step 2 runs the submission that fits the list mode and returns to step 1
// when the command comes back.
void TfrmSuchdiensteAuswahl::SetStep(int step)
{
    if (m_running)
        return;
    ShowStep(step);
    if (step != 2)
        return;
    // Dialogs opened by the command keep handling events, so another click on a step button can
    // arrive here. The flag makes the check at the top ignore it.
    m_running = true;
    if (m_listMode == ModeManual)
        SuchdiensteAnmeldehilfeCmdExecute();
    else
        SuchdiensteAutoAnmeldungStartenCmdExecute();
    m_running = false;
    ShowStep(1);
}

// --- Sorting, search and navigation -------------------------------------------

void TfrmSuchdiensteAuswahl::IndexChosen()
{
    // The chooser is then set from IndexName(), so it shows the order the module really uses.
    m_module->SetIndexName(OvcDbIndexSelect1->currentData().toString());
    RefreshIndexChooser();
}

void TfrmSuchdiensteAuswahl::RefreshIndexChooser()
{
    // Selects the entry whose index name matches the module's. If none matches, the chooser keeps
    // its entry.
    const QString index = m_module->IndexName();
    for (int i = 0; i < OvcDbIndexSelect1->count(); ++i) {
        if (OvcDbIndexSelect1->itemData(i).toString().compare(index, Qt::CaseInsensitive) == 0)
            OvcDbIndexSelect1->setCurrentIndex(i);
    }
    const bool byName = index.compare(QLatin1String(kIdxName), Qt::CaseInsensitive) == 0;
    // The search field accepts typing only in name order; SearchKey() explains this to a user who
    // types in another order.
    SearchEditSuchdienste->setReadOnly(!byName);
    // A fresh QPalette holds no colours of its own, so setting it unchanged takes the read-only
    // background away again.
    QPalette p;
    if (!byName)
        p.setColor(QPalette::Base, p.color(QPalette::Button));
    SearchEditSuchdienste->setPalette(p);
}

// Makes the first service current whose name starts with the text, regardless of case: "al" finds
// "AltaVista". With no match, or an empty text, the current row stays. The focus remains in the
// field.
void TfrmSuchdiensteAuswahl::SearchTextEdited(const QString &text)
{
    SearchHint->ShowOnce(HintSearch); // not a dialog: the user goes on typing
    if (text.isEmpty())
        return;
    const int nameColumn = Model->FieldColumn(QStringLiteral("Name"));
    // The model may hold only part of the list; all rows are fetched so that a match further down
    // is found.
    while (Model->canFetchMore())
        Model->fetchMore();
    for (int row = 0; row < Model->rowCount(); ++row) {
        if (Model->data(Model->index(row, nameColumn)).toString().startsWith(text, Qt::CaseInsensitive)) {
            DBTabelle->setCurrentIndex(Model->index(row, nameColumn));
            return;
        }
    }
}

// Returns true when the key is swallowed.
bool TfrmSuchdiensteAuswahl::SearchKey(QKeyEvent *event)
{
    const bool empty = Model->rowCount() == 0;
    // Backspace, Escape and the like bring no text or a control character, so they do not count as
    // characters.
    const bool character = !event->text().isEmpty() && event->text().at(0).isPrint();
    // Tested before the empty list, so in another order than by name this message wins. Other
    // keys, such as the arrows, pass through if the list has entries.
    if (character && SearchEditSuchdienste->isReadOnly()) {
        showInformation(tx("ST_104"));
        return true;
    }
    // With no services listed, every key press is swallowed here, but only a character brings up
    // the message.
    if (empty) {
        if (character)
            showInformation(tx("IDS_0"));
        return true;
    }
    return false;
}

// Turns a Move value into a row and makes it current. kMoveFirst needs no branch, since row starts
// at 0.
void TfrmSuchdiensteAuswahl::MoveTo(int move)
{
    int row = 0;
    if (move == kMoveLast) {
        while (Model->canFetchMore())
            Model->fetchMore();
        row = Model->rowCount() - 1;
    } else if (move == kMovePrior || move == kMoveNext) {
        // Without a current row, row() is -1: next then gives row 0, and prior gives -2, which the
        // range check below rejects.
        row = DBTabelle->currentIndex().row() + (move == kMovePrior ? -1 : 1);
        // Stepping past the last fetched row loads more. With 256 rows loaded and row 255 current,
        // next asks for row 256, which exists only after fetchMore().
        if (row >= Model->rowCount() && Model->canFetchMore())
            Model->fetchMore();
    }
    // Also rejects the -1 that kMoveLast yields for an empty list.
    if (row >= 0 && row < Model->rowCount()) {
        const int column = Model->FieldColumn(QStringLiteral("Name"));
        DBTabelle->setCurrentIndex(Model->index(row, column));
        DBTabelle->scrollTo(Model->index(row, column));
    }
    UpdateNavigation();
}

// Switches off the moves that lead nowhere. A row of -1 counts as the start, and the last fetched
// row counts as the end only if the model has nothing more to fetch.
void TfrmSuchdiensteAuswahl::UpdateNavigation()
{
    const int row = DBTabelle->currentIndex().row();
    const int count = Model->rowCount();
    const bool atStart = count == 0 || row <= 0;
    const bool atEnd = count == 0 || (row >= count - 1 && !Model->canFetchMore());
    sbFirst->setEnabled(!atStart);
    sbPrior->setEnabled(!atStart);
    sbNext->setEnabled(!atEnd);
    sbLast->setEnabled(!atEnd);
}

// Brings the page back in line after each query: the columns if needed, the current service, the
// buttons, the links and the count.
void TfrmSuchdiensteAuswahl::ModelRefreshed()
{
    if (!DBTabelle->model())
        return;
    // The Nr field serves as the sign that the query delivered the service table; without it the
    // setup waits for a later refresh.
    if (!m_columnsSetUp && Model->FieldColumn(QStringLiteral("Nr")) >= 0)
        SetupColumns();
    // Looks for the service that was current before. If number 57 is no longer listed, say because
    // of a filter, the first row becomes current instead; an empty list gets no current row.
    int row = m_keepNr > 0 ? Model->RowOfNr(m_keepNr) : -1;
    if (row < 0 && Model->rowCount() > 0)
        row = 0;
    if (row >= 0)
        DBTabelle->setCurrentIndex(Model->index(row, Model->FieldColumn(QStringLiteral("Name"))));
    UpdateNavigation();
    UpdateLinks();
    // The count belongs to the status bar only while the page is shown.
    if (isVisible())
        ShowCount();
}

// Reads the number from the model by the current row, which is -1 when there is none.
int TfrmSuchdiensteAuswahl::CurrentServiceNr() const
{
    return Model->NrAt(DBTabelle->currentIndex().row());
}

// Returns false and changes nothing when the model finds no row for the number; the filter is not
// widened to make the service appear.
bool TfrmSuchdiensteAuswahl::MakeServiceCurrent(int nr)
{
    const int row = Model->RowOfNr(nr);
    if (row < 0)
        return false;
    DBTabelle->setCurrentIndex(Model->index(row, Model->FieldColumn(QStringLiteral("Name"))));
    UpdateNavigation();
    UpdateLinks();
    return true;
}

// --- Links -------------------------------------------------------------------

void TfrmSuchdiensteAuswahl::UpdateLinks()
{
    const int row = DBTabelle->currentIndex().row();
    // Without a service the record is empty and its values read as empty strings, so both links
    // below end up disabled.
    const QSqlRecord record = Model->NrAt(row) > 0 ? Model->Row(row) : QSqlRecord();
    const QString name = record.value(QStringLiteral("Name")).toString();
    const auto show = [&](TVTURL *link, const QString &address, const char *caption, const char *hint,
                          const char *shortCaption, const char *none) {
        // The link gets the address this function returns, not the one in the record; an empty
        // result disables the link.
        const QString url = OpenableServiceAddress(address);
        if (name.isEmpty() || url.isEmpty()) {
            link->SetCaption(tx(none));
            link->SetURL(QString());
            link->setToolTip(QString());
            link->setEnabled(false);
            return;
        }
        // The long caption contains the service name and is measured in the link's own font. When
        // it is too wide the short one is shown, and the name is still in the tool tip.
        QString text = Format(tx(caption), name);
        if (link->fontMetrics().horizontalAdvance(text) > kLinkWidth)
            text = tx(shortCaption);
        link->SetCaption(text);
        link->SetURL(url);
        link->setToolTip(Format(tx(hint), name));
        link->setEnabled(true);
    };
    show(URLHyperlink1, record.value(QStringLiteral("URL")).toString(), "ST_61", "ST_62", "ST_63", "ST_67");
    show(ManuellURLHyperlink, record.value(QStringLiteral("ManuellURL")).toString(), "ST_64", "ST_65", "ST_66",
         "ST_68");
}

// Relies on UpdateLinks(), which has already tested the address and enabled the link only for one
// that can be opened.
void TfrmSuchdiensteAuswahl::SuchdiensteZurStartseiteCmdExecute()
{
    if (URLHyperlink1->isEnabled())
        UrlOpener::instance().openUrl(URLHyperlink1->URL());
}

void TfrmSuchdiensteAuswahl::SuchdiensteZurAnmeldeseiteCmdExecute()
{
    if (ManuellURLHyperlink->isEnabled())
        UrlOpener::instance().openUrl(ManuellURLHyperlink->URL());
}

// --- Ticks, Selection and Filter ---------------------------------------------

void TfrmSuchdiensteAuswahl::ToggleTick(int row)
{
    // A negative row stands for the current one.
    if (row < 0)
        row = DBTabelle->currentIndex().row();
    const int nr = Model->NrAt(row);
    if (nr <= 0)
        return;
    // Read before the current row moves or anything is written, since the row number holds only
    // for the present query.
    const bool ticked = Model->Row(row).value(QStringLiteral("Ausgewaehlt")).toInt() != 0;
    // Set before the write: if that leads to a new query, ModelRefreshed() finds the service by
    // its number even in another row.
    m_keepNr = nr;
    // The ticked service is the current one, whether or not the list is
    // queried again.
    if (DBTabelle->currentIndex().row() != row)
        DBTabelle->setCurrentIndex(Model->index(row, Model->FieldColumn(QStringLiteral("Name"))));
    if (!m_module->SetSelected(nr, !ticked))
        m_module->ReportRefusedWrite();
}

// Turns the state of both check boxes into the module's filter flags. Called for clicks, with the
// box that was clicked.
void TfrmSuchdiensteAuswahl::ApplySelectionCheckboxes(QCheckBox *clicked)
{
    // There is no user filter to switch on yet, so the box is cleared again before the flags are
    // read from it. setChecked() sends no clicked signal, so this method is not entered twice.
    if (clicked == CheckBoxFilterAktivieren && CheckBoxFilterAktivieren->isChecked() && UserFilter.isEmpty()) {
        showInformation(tx("ST_22") + QLatin1Char('\n') + tx("ST_23"));
        CheckBoxFilterAktivieren->setChecked(false);
    }
    // Built anew from both boxes: with both ticked the two flags are combined, with neither the
    // value is 0.
    quint8 flags = 0;
    if (CheckBoxNurAuswahl->isChecked())
        flags |= tdatenmodul::FlagOnlySelected;
    if (CheckBoxFilterAktivieren->isChecked())
        flags |= tdatenmodul::FlagUserFilter;
    m_module->SetFilterFlags(flags);
    RefreshIndexChooser();
    ShowCount();
    UpdateNavigation();
    // The hint on the selection box is skipped for the click that first sets
    // m_selectionClickedBefore and requested on later ones.
    if (clicked == CheckBoxNurAuswahl) {
        if (m_selectionClickedBefore)
            ShowHintLater(HintSelection);
        m_selectionClickedBefore = true;
    } else {
        ShowHintLater(HintFilter);
    }
}

// The opposite direction of ApplySelectionCheckboxes(): sets the chooser and the boxes from the
// module. Needed after each command that changes order, filter or ticks without using these
// controls.
void TfrmSuchdiensteAuswahl::RefreshSelectionControls()
{
    RefreshIndexChooser();
    const quint8 flags = m_module->FilterFlags();
    CheckBoxNurAuswahl->setChecked(flags & tdatenmodul::FlagOnlySelected);
    CheckBoxFilterAktivieren->setChecked(flags & tdatenmodul::FlagUserFilter);
    ShowCount();
    UpdateNavigation();
}

// Writes the number of listed services to status field 1; field 2 is used for the saved selection
// file.
void TfrmSuchdiensteAuswahl::ShowCount()
{
    m_host->SetStatusText(1, Format(tx("ST_105"), ListedCount()));
}

void TfrmSuchdiensteAuswahl::SuchdiensteAlleAuswaehlenCmdExecute()
{
    // The wait dialog stays up beyond the write, because the model may query again when the inner
    // block ends and the controls are refreshed after that.
    ShowWaitDialog(this, tx("ST_39"), tx("ST_40"), false, false);
    bool selected = false;
    {
        DeferredList deferred(Model);
        selected = m_module->SelectAllServices();
    }
    // Must follow the inner block: the navigation buttons depend on the model's rows, which are up
    // to date only after the deferral.
    RefreshSelectionControls();
    HideWaitDialog();
    // A refused write is reported once the wait dialog is gone, so the two do not overlap.
    if (!selected)
        m_module->ReportRefusedWrite();
    UpdateNavigation();
    ShowHintLater(HintTick);
}

// Works in the same order as the command that ticks all services: deferred write, refresh, end of
// the wait dialog, then the report of a refusal.
void TfrmSuchdiensteAuswahl::SuchdiensteKeinenAuswaehlenCmdExecute()
{
    ShowWaitDialog(this, tx("ST_41"), tx("ST_42"), false, false);
    bool deselected = false;
    {
        DeferredList deferred(Model);
        deselected = m_module->DeselectAllServices();
    }
    RefreshSelectionControls();
    HideWaitDialog();
    if (!deselected)
        m_module->ReportRefusedWrite();
    UpdateNavigation();
}

// --- Filter ------------------------------------------------------------------

void TfrmSuchdiensteAuswahl::SuchdiensteFilterSetzenCmdExecute()
{
    if (m_step != 1)
        ShowStep(1);
    // Mode, flags and filter are kept so that Cancel can undo whatever changes while the dialog is
    // open.
    const quint8 mode = m_module->ModeFilter();
    const quint8 flags = m_module->FilterFlags();
    const ServiceFilter filter = UserFilter;
    {
        // Declared before the dialog and so destroyed after it: the model is released only when
        // the dialog is gone and the filter is settled.
        DeferredList deferred(Model);
        TfrmFilterDlg dialog(m_module, this);
        if (dialog.exec() == QDialog::Accepted) {
            // OK returns to the page's own mode and adds the user filter to the earlier flags, so
            // "only selected" stays in force if it was on.
            m_module->SetModeFilter(m_listMode == ModeManual ? tdatenmodul::ModeManual : tdatenmodul::ModeAutomatic);
            m_module->SetFilterFlags(flags | tdatenmodul::FlagUserFilter);
        } else {
            // UserFilter is kept outside the module, so it has to be put back along with the
            // module's mode and flags.
            UserFilter = filter;
            m_module->SetModeFilter(mode);
            m_module->SetFilterFlags(flags);
        }
    }
    UpdateLinks();
    RefreshSelectionControls();
}

// --- Selection files ---------------------------------------------------------

void TfrmSuchdiensteAuswahl::SuchdiensteAuswahlSpeichernCmdExecute()
{
    if (m_step != 1)
        ShowStep(1);
    QString path = QFileDialog::getSaveFileName(this, tx("ST_26"), GlobaleVariablen.ProgrammPfad, tx("ST_27"));
    if (path.isEmpty())
        return;
    // The extension is added only to a name without one: "engines" becomes "engines.suc", while
    // "engines.txt" stays.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".suc");
    SaveSelection(path);
}

// Writes the ticked services to path. Returns false, after an error message with the reason, when
// the file could not be written.
bool TfrmSuchdiensteAuswahl::SaveSelection(const QString &path)
{
    ShowWaitDialog(this, tx("ST_28"), tx("ST_29"), false, false);
    int unrecorded = 0;
    QString why;
    // CurrentSelectionBlock() also counts the ticked services it could not record. That does not
    // stop the save; it leads to a warning below, even if the file was written.
    const bool saved = WriteSelectionFile(path, m_module->CurrentSelectionBlock(&unrecorded), &why);
    HideWaitDialog();
    if (unrecorded > 0)
        showWarning(Format(tx("TooManySelected"), unrecorded));
    if (!saved) {
        showError(Format(tx("WriteError"), why));
        return false;
    }
    m_host->SetStatusText(2, Format(tx("ST_30"), QFileInfo(path).fileName()));
    return true;
}

bool TfrmSuchdiensteAuswahl::SaveCurrentSelection()
{
    return m_module->SaveCurrentSelection();
}

void TfrmSuchdiensteAuswahl::SuchdiensteAuswahlLadenCmdExecute()
{
    if (m_step != 1)
        ShowStep(1);
    const QString path = QFileDialog::getOpenFileName(this, tx("ST_31"), GlobaleVariablen.ProgrammPfad, tx("ST_32"));
    if (path.isEmpty()) {
        UpdateNavigation();
        return;
    }
    LoadSelection(path);
}

// Reads the file into a block and hands it to the module only when it was read completely as a
// selection; in the other cases the ticks stay and a message tells why.
void TfrmSuchdiensteAuswahl::LoadSelection(const QString &path)
{
    ShowWaitDialog(this, tx("ST_33"), tx("ST_34"), false, false);
    SelectionBlock block;
    QString why;
    const SelectionFileStatus status = ReadSelectionFile(path, &block, &why);
    // Hidden before the switch, because each failure opens a message of its own.
    HideWaitDialog();
    switch (status) {
    case SelectionFileStatus::NotFound:
        showWarning(tx("ST_35"));
        break;
    case SelectionFileStatus::Invalid:
        showError(Format(tx("InvalidFile"), path));
        break;
    case SelectionFileStatus::Unreadable:
        showError(why);
        break;
    case SelectionFileStatus::Read:
        if (!m_module->ApplySelectionBlock(block))
            showError(Format(tx("ST_36"), QStringLiteral("yaa09"), supportAddress()));
        break;
    }
    // Done for each result, so the page matches the module even after a failure.
    UpdateLinks();
    RefreshSelectionControls();
}

// --- Service dialogs ---------------------------------------------------------

void TfrmSuchdiensteAuswahl::SuchdiensteDetailsCmdExecute()
{
    // Empty when there is no current service; the command then does nothing.
    const auto service = m_module->Service(CurrentServiceNr());
    if (!service)
        return;
    frmDetails->SetService(*service);
    frmDetails->exec();
}

// Opens the status dialog for the current service with the action preset. The dialog writes to the
// module itself when accepted, so its result is not needed here.
void TfrmSuchdiensteAuswahl::StatusCommand(int action)
{
    TfrmStatusSetzen dialog(m_module, CurrentServiceNr(), this);
    dialog.SetAktion(action);
    dialog.exec();
}

void TfrmSuchdiensteAuswahl::SuchdiensteStatusSetzenExecute()
{
    StatusCommand(TfrmStatusSetzen::SetStatus);
}

void TfrmSuchdiensteAuswahl::SuchdiensteStatusLoeschenExecute()
{
    StatusCommand(TfrmStatusSetzen::DeleteStatus);
}

// --- Submission --------------------------------------------------------------

void TfrmSuchdiensteAuswahl::SuchdiensteAutoAnmeldungStartenCmdExecute()
{
    // The start of the automatic submission is supplied from outside through m_handOver; without
    // it the command does nothing.
    if (m_handOver.StartAutomatic)
        m_handOver.StartAutomatic(*this);
}

// Leads the user to the input field that belongs to a code of the details check. A code without a
// field is ignored.
void TfrmSuchdiensteAuswahl::GotoDetailField(int code)
{
    const auto target = DetailFieldOf(code);
    if (!target)
        return;
    // The section is opened first, then the field within it.
    m_host->ShowSection(1);
    m_host->ShowDetailField(target->group, QLatin1String(target->control));
}

// Dates the services that the project's status list reports as submitted and returns their number,
// 0 without a project.
int TfrmSuchdiensteAuswahl::MarkSubmittedServices()
{
    TVTProjectData *project = m_host->CurrentProject();
    if (!project)
        return 0;
    // Each dated service is a separate write; the model waits until all are done.
    DeferredList deferred(Model);
    // The vt:: is required: inside the class the plain name finds this method, which takes no
    // arguments, and hides the free function.
    return vt::MarkSubmittedServices(*m_module, project->Status, QDateTime::currentDateTime());
}

// Runs the manual submission: changes to the manual list, checks the project's details, then hands
// over to RunManualSubmission() and restores the list afterwards.
void TfrmSuchdiensteAuswahl::SuchdiensteAnmeldehilfeCmdExecute()
{
    if (m_listMode != ModeManual)
        SetListMode(ModeManual);
    TVTProjectData *project = m_host->CurrentProject();
    // The question below appears only when a check is supplied and returns true. The check also
    // receives GotoDetailField(), so it can lead the user to a field.
    if (project && m_handOver.CheckDetails
        && m_handOver.CheckDetails(project->ProjektDetails, true, [this](int code) { GotoDetailField(code); })) {
        const QString question = tx("ST_44") + QStringLiteral("\n\n") + tx("ST_45") + QStringLiteral("\n\n") + tx("ST_46");
        // No is the default, and anything but Yes ends the command before the list is touched.
        if (askUser(MsgType::Confirmation, question, MsgYes | MsgNo, MsgNo) != MsgYes) {
            ShowStep(1);
            return;
        }
    }
    // Saved after the change to the manual list, so what comes back at the end is that list with
    // its flags and order.
    const quint8 mode = m_module->ModeFilter();
    const quint8 flags = m_module->FilterFlags();
    const QString index = m_module->IndexName();
    {
        // The filter and order used during the run are put back before the deferral ends. This
        // also holds when RunManualSubmission() returns early, since it leaves the restoring to
        // this block.
        DeferredList deferred(Model);
        RunManualSubmission();
        m_module->SetModeFilter(mode);
        m_module->SetFilterFlags(flags);
        m_module->SetIndexName(index);
    }
    RefreshSelectionControls();
    ShowStep(1);
}

// The selection dialog, then the Submission Assistant over the chosen
// services, the report and section 5.
void TfrmSuchdiensteAuswahl::RunManualSubmission()
{
    {
        // The inner block destroys the selection dialog before the assistant opens.
        tfrmmanuelleanmeldungauswahl dialog(m_module, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    if (!m_handOver.RunAssistant)
        return;
    TVTProjectData *project = m_host->CurrentProject();
    if (!project)
        return;
    // Set before the services are read, so the assistant receives them in name order.
    m_module->SetIndexName(QLatin1String(kIdxName));
    const QList<ServiceRecord> services = m_module->ListedServices();
    // Emptied before the assistant starts, so entries of an earlier run do not remain.
    if (RunStatusReport)
        RunStatusReport->Clear();
    // When the assistant returns false, no report is written and the page stays in its section.
    if (!m_handOver.RunAssistant(*project, services))
        return;
    if (m_handOver.WriteReport)
        m_handOver.WriteReport(*project);
    m_host->ShowSection(5);
}

// --- Hints and descriptions --------------------------------------------------

// Hints are modal; they wait until the click or key that caused them is done.
void TfrmSuchdiensteAuswahl::ShowHintLater(int kind)
{
    // A delay of 0 runs the hint from the event loop after the current event. With the page as
    // context, the call is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [this, kind] { ShowHintOnce(kind, this); });
}

// Sets the window description when one of the watched controls gets the focus, and filters the
// keys of the search field. Returning true keeps an event from the control.
bool TfrmSuchdiensteAuswahl::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        const char *id = watched == SearchEditSuchdienste ? "ST_1"
                         : watched == OvcDbIndexSelect1   ? "ST_2"
                         : watched == CheckBoxNurAuswahl  ? "ST_21"
                                                          : "ST_24";
        m_host->SetWndDescription(tx(id));
    }
    if (watched == SearchEditSuchdienste) {
        if (event->type() == QEvent::MouseButtonPress)
            SearchHint->ShowOnce(HintSearch);
        if (event->type() == QEvent::KeyPress) {
            // Escape is handled before SearchKey(), which on an empty list would swallow it and
            // leave the hint standing.
            auto *key = static_cast<QKeyEvent *>(event);
            // Escape puts the hint away; without one it is the field's.
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && !SearchHint->isHidden()) {
                SearchHint->hide();
                return true;
            }
            if (SearchKey(key))
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vt
