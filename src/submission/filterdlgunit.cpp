/*
 * Builds the filter dialog and shows at once how a service filter made from its boxes works out.
 * Showing the dialog fills the country list from the stored ticks and sets the boxes from
 * UserFilter; after that a changed box, country tick or active date leads to RebuildPreview, which
 * reads the boxes through Choices and has the module count the services. While the code itself
 * writes to the boxes and the list, m_filling holds the preview back, so a half-set dialog is not
 * taken for a filter. Closing the dialog, with OK or Cancel, stores the country ticks for the next
 * time.
 */
#include "submission/filterdlgunit.h"

#include "common/format.h"
#include "common/globvars.h"
#include "common/lists.h"
#include "data/datenmodul.h"
#include "submission/servicepictures.h"
#include "ui/languagefollow.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace vt {

namespace {

constexpr int kHelpContext = 410;
// The country list shows five columns of eleven rows.
constexpr int kCountryColumns = 5;
constexpr int kCountryRows = 11;
// Used for the minimum height of the list and for the height of its cells; both must use the same
// value, or the rows would no longer fill a column as planned.
constexpr int kCountryRowHeight = 18;

// Makes one sunken cell of the status line. The parent owns the label, so the caller keeps only a
// plain pointer.
QLabel *panel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    label->setContentsMargins(4, 1, 4, 1);
    return label;
}

} // namespace

// The module is kept as a bare pointer and used without a null check in RebuildPreview, so it has
// to be there and outlive the dialog. ApplyLanguage writes to the controls made here, which is why
// they are created before it is registered.
TfrmFilterDlg::TfrmFilterDlg(tdatenmodul *module, QWidget *parent)
    : TfrmVTDialogfeld(parent)
    , m_module(module)
{
    setObjectName(QStringLiteral("frmFilterDlg"));
    SetHelpContext(kHelpContext);
    resize(720, 600);
    CreateControls();
    FollowLanguage(this, [this] { ApplyLanguage(); });
}

void TfrmFilterDlg::CreateControls()
{
    auto *main = new QVBoxLayout(pnlMain);
    main->setContentsMargins(8, 8, 8, 4);

    GroupTypes = new QGroupBox(pnlMain);
    auto *types = new QGridLayout(GroupTypes);
    // Adds one row: a check box without text wrapping beside a label that explains it. Box and
    // label come in as references to the member pointers, so the call itself sets the members.
    const auto kind = [&](QCheckBox *&box, QLabel *&label, const char *name, int row) {
        box = new QCheckBox(GroupTypes);
        box->setObjectName(QLatin1String(name));
        label = new QLabel(GroupTypes);
        label->setWordWrap(true);
        types->addWidget(box, row, 0, Qt::AlignTop);
        types->addWidget(label, row, 1);
    };
    kind(DirectoriesChkBox, DirectoriesLbl, "DirectoriesChkBox", 0);
    kind(SpiderEnginesChkBox, SpiderEnginesLbl, "SpiderEnginesChkBox", 1);
    kind(OtherChkBox, OtherLbl, "OtherChkBox", 2);
    types->setColumnStretch(1, 1);
    main->addWidget(GroupTypes);

    GroupCountries = new QGroupBox(pnlMain);
    auto *countries = new QVBoxLayout(GroupCountries);
    LaenderBegrenzungChkBox = new QCheckBox(GroupCountries);
    LaenderBegrenzungChkBox->setObjectName(QStringLiteral("LaenderBegrenzungChkBox"));
    LaenderListeChkBox = new QListWidget(GroupCountries);
    LaenderListeChkBox->setObjectName(QStringLiteral("LaenderListeChkBox"));
    LaenderListeChkBox->setViewMode(QListView::ListMode);
    // Columns fill from the top; a column is as wide as the longest name, and
    // when five such columns do not fit, the list scrolls sideways instead of
    // cutting names.
    LaenderListeChkBox->setFlow(QListView::TopToBottom);
    LaenderListeChkBox->setWrapping(true);
    LaenderListeChkBox->setResizeMode(QListView::Adjust);
    LaenderListeChkBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    LaenderListeChkBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Eleven rows of 18 pixels make 198, to which come 6 pixels and the thickness of a scroll bar;
    // the sideways scroll bar can then appear without covering the last row.
    LaenderListeChkBox->setMinimumHeight(kCountryRows * kCountryRowHeight + 6
                                         + LaenderListeChkBox->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    // The width of the columns depends on the viewport, not on the list widget around it, so it is
    // the viewport's resizing that eventFilter watches.
    LaenderListeChkBox->viewport()->installEventFilter(this);
    LaenderListeChkBox->setIconSize(QSize(20, 13));
    countries->addWidget(LaenderBegrenzungChkBox);
    countries->addWidget(LaenderListeChkBox, 1);
    main->addWidget(GroupCountries, 1);

    GroupOther = new QGroupBox(pnlMain);
    auto *other = new QVBoxLayout(GroupOther);
    NurFehlerhafteRegChkBox = new QCheckBox(GroupOther);
    NurFehlerhafteRegChkBox->setObjectName(QStringLiteral("NurFehlerhafteRegChkBox"));
    AbDatumChkBox = new QCheckBox(GroupOther);
    AbDatumChkBox->setObjectName(QStringLiteral("AbDatumChkBox"));
    DateTimePicker1 = new QDateEdit(QDate::currentDate(), GroupOther);
    DateTimePicker1->setCalendarPopup(true);
    AbDatumLbl = new QLabel(GroupOther);
    auto *dateRow = new QHBoxLayout;
    dateRow->setSpacing(5);
    dateRow->addWidget(AbDatumChkBox);
    dateRow->addWidget(DateTimePicker1);
    dateRow->addWidget(AbDatumLbl);
    dateRow->addStretch(1);
    NurTop100ChkBox = new QCheckBox(GroupOther);
    NurTop100ChkBox->setObjectName(QStringLiteral("NurTop100ChkBox"));
    other->addWidget(NurFehlerhafteRegChkBox);
    other->addLayout(dateRow);
    other->addWidget(NurTop100ChkBox);
    main->addWidget(GroupOther);

    auto *statusBar = new QHBoxLayout;
    StatusPanel0 = panel(pnlMain);
    StatusPanel1 = panel(pnlMain);
    statusBar->addWidget(StatusPanel0);
    statusBar->addWidget(StatusPanel1, 1);
    main->addLayout(statusBar);

    // These signals also come when the code sets a box, not just on a click; SetBoxesFrom relies
    // on m_filling to keep them quiet.
    for (QCheckBox *box : {DirectoriesChkBox, SpiderEnginesChkBox, OtherChkBox, LaenderBegrenzungChkBox,
                           NurFehlerhafteRegChkBox, AbDatumChkBox, NurTop100ChkBox})
        connect(box, &QCheckBox::toggled, this, [this] { RebuildPreview(); });
    // The date counts only while its box is ticked. Without the tick a new date changes nothing in
    // the filter, so the services are not listed again.
    connect(DateTimePicker1, &QDateEdit::dateChanged, this, [this] {
        if (AbDatumChkBox->isChecked())
            RebuildPreview();
    });
    // The list reports new texts, tips and icons through this signal too, not just ticks, so
    // FillCountries has to hold m_filling while it works.
    connect(LaenderListeChkBox, &QListWidget::itemChanged, this, [this] { RebuildPreview(); });
}

// Only looks on: the event always goes to the base class and then to the viewport, which still
// needs its own resize.
bool TfrmFilterDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == LaenderListeChkBox->viewport() && event->type() == QEvent::Resize)
        FitCountryColumns();
    return TfrmVTDialogfeld::eventFilter(watched, event);
}

void TfrmFilterDlg::ApplyLanguage()
{
    setWindowTitle(tx("Caption"));
    GroupTypes->setTitle(tx("GroupTypes"));
    DirectoriesChkBox->setText(tx("DirectoriesChkBox"));
    DirectoriesLbl->setText(tx("DirectoriesLbl"));
    SpiderEnginesChkBox->setText(tx("SpiderEnginesChkBox"));
    SpiderEnginesLbl->setText(tx("SpiderEnginesLbl"));
    OtherChkBox->setText(tx("OtherChkBox"));
    OtherLbl->setText(tx("OtherLbl"));
    GroupCountries->setTitle(tx("GroupCountries"));
    LaenderBegrenzungChkBox->setText(tx("LaenderBegrenzungChkBox"));
    GroupOther->setTitle(tx("GroupOther"));
    NurFehlerhafteRegChkBox->setText(tx("NurFehlerhafteRegChkBox"));
    AbDatumChkBox->setText(tx("AbDatumChkBox"));
    AbDatumLbl->setText(tx("AbDatumLbl"));
    NurTop100ChkBox->setText(tx("NurTop100ChkBox"));
    // An empty list means the dialog has not been shown yet; showEvent fills it then, in the
    // language active at that time.
    if (LaenderListeChkBox->count() > 0)
        FillCountries();
    // Before the dialog is shown the boxes do not yet stand for UserFilter, so a preview would
    // list the services through a wrong filter. showEvent does both steps itself.
    if (isVisible()) {
        SetWndDescription(tx("ST_4"));
        RebuildPreview();
    }
}

// Sets the cell size so that five columns share the width, unless a name needs more. A viewport of
// 701 pixels gives a share of 700 / 5 = 140: with a widest entry of 120 the cells stay at 140,
// with one of 150 they grow to 154 and the list scrolls.
void TfrmFilterDlg::FitCountryColumns()
{
    // The widest cell the list's own painting needs: check box, flag, name.
    int widest = 0;
    for (int i = 0; i < LaenderListeChkBox->count(); ++i)
        widest = std::max(widest, LaenderListeChkBox->sizeHintForIndex(LaenderListeChkBox->model()->index(i, 0)).width());
    // Taking one pixel off first keeps five cells narrower than the viewport, so the fifth column
    // does not wrap out of sight.
    const int share = (LaenderListeChkBox->viewport()->width() - 1) / kCountryColumns;
    const QSize grid(std::max({share, widest + 4, 40}), kCountryRowHeight);
    // An unchanged grid is left alone, since this runs at each resize. It also ends the chain when
    // the new layout brings in the scroll bar and so resizes the viewport again.
    if (grid != LaenderListeChkBox->gridSize()) {
        LaenderListeChkBox->setGridSize(grid);
        LaenderListeChkBox->doItemsLayout(); // the scroll bar follows at once
    }
}

// Creates the countries, or only renames them when all are there already. Countries are numbered
// from 1 for the name and code lookups, but from 0 in the list and in CountryFilterChecked, hence
// the row - 1.
void TfrmFilterDlg::FillCountries()
{
    const int column = ListColumnForInterface(LanguageDispatcher::instance().activeLanguage());
    m_filling = true;
    // On a change of language the items stay and get new names, so ticks the user has set but not
    // yet stored survive. Fresh items take their ticks from CountryFilterChecked.
    const bool refill = LaenderListeChkBox->count() == kFilterCountryCount;
    for (int row = 1; row <= kFilterCountryCount; ++row) {
        QListWidgetItem *item = refill ? LaenderListeChkBox->item(row - 1) : new QListWidgetItem(LaenderListeChkBox);
        item->setText(FilterCountryName(row, column));
        item->setToolTip(item->text());
        if (!refill) {
            // Without the selectable flag a click cannot leave a highlighted row that might be
            // mistaken for a ticked one.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState(CountryFilterChecked[size_t(row - 1)] ? Qt::Checked : Qt::Unchecked);
            const QPixmap flag = FlagPicture(FilterCountryCode(row));
            if (!flag.isNull())
                item->setIcon(flag);
        }
    }
    m_filling = false;
    // Names differ in width from language to language, so the columns are measured again after
    // each fill.
    FitCountryColumns();
}

void TfrmFilterDlg::SetBoxesFrom(const ServiceFilter &filter)
{
    // Without this each setChecked that changes a box would list the services through a mix of old
    // and new conditions. The flag is simply cleared at the end, so this must not run inside
    // another filling.
    m_filling = true;
    const quint8 c = filter.criteria;
    DirectoriesChkBox->setChecked(c & ServiceFilter::Directories);
    SpiderEnginesChkBox->setChecked(c & ServiceFilter::SearchEngines);
    OtherChkBox->setChecked(c & ServiceFilter::Others);
    LaenderBegrenzungChkBox->setChecked(c & ServiceFilter::Countries);
    NurFehlerhafteRegChkBox->setChecked(c & ServiceFilter::NeverSubmitted);
    AbDatumChkBox->setChecked(c & ServiceFilter::SubmittedOnOrBefore);
    NurTop100ChkBox->setChecked(c & ServiceFilter::RatedAboveOne);
    // The picker cannot show an invalid date; a filter without one starts at today.
    DateTimePicker1->setDate(filter.submittedOnOrBefore.isValid() ? filter.submittedOnOrBefore : QDate::currentDate());
    m_filling = false;
}

void TfrmFilterDlg::showEvent(QShowEvent *event)
{
    TfrmVTDialogfeld::showEvent(event);
    SetWndDescription(tx("ST_4"));
    // Emptying the list makes FillCountries build it anew and read the stored ticks again instead
    // of keeping those of the last showing.
    LaenderListeChkBox->clear();
    FillCountries();
    SetBoxesFrom(UserFilter);
    // One count after everything is set replaces those that m_filling held back.
    RebuildPreview();
}

// Collects the boxes as criteria bits. Date and country ticks are copied even when their boxes are
// off, so it is the bits that tell whether they were asked for.
FilterChoices TfrmFilterDlg::Choices() const
{
    FilterChoices choices;
    const auto bit = [&](QCheckBox *box, quint8 criterion) {
        if (box->isChecked())
            choices.criteria |= criterion;
    };
    bit(DirectoriesChkBox, ServiceFilter::Directories);
    bit(SpiderEnginesChkBox, ServiceFilter::SearchEngines);
    bit(OtherChkBox, ServiceFilter::Others);
    bit(NurFehlerhafteRegChkBox, ServiceFilter::NeverSubmitted);
    bit(NurTop100ChkBox, ServiceFilter::RatedAboveOne);
    bit(AbDatumChkBox, ServiceFilter::SubmittedOnOrBefore);
    bit(LaenderBegrenzungChkBox, ServiceFilter::Countries);
    choices.date = DateTimePicker1->date();
    // Both bounds are needed: the list may still be empty, and the array has only
    // kFilterCountryCount places.
    for (int i = 0; i < LaenderListeChkBox->count() && i < kFilterCountryCount; ++i)
        choices.countries[size_t(i)] = LaenderListeChkBox->item(i)->checkState() == Qt::Checked;
    return choices;
}

void TfrmFilterDlg::RebuildPreview()
{
    if (m_filling)
        return;
    // Greying out the list keeps its ticks, so they are back when the limit to countries is
    // switched on again.
    LaenderListeChkBox->setEnabled(LaenderBegrenzungChkBox->isChecked());
    const FilterPreview preview = PreviewFilter(*m_module, ToServiceFilter(Choices()));
    StatusPanel0->setText(tx(preview.applied ? "ST_1" : "ST_2"));
    StatusPanel1->setText(Format(tx("ST_3"), preview.listed, preview.manual, preview.automatic));
}

// Runs for OK and for Cancel, so the ticks are kept either way. If the dialog was never shown the
// list is empty, the loop stores nothing and the earlier ticks stay.
void TfrmFilterDlg::done(int result)
{
    for (int i = 0; i < LaenderListeChkBox->count() && i < kFilterCountryCount; ++i)
        CountryFilterChecked[size_t(i)] = LaenderListeChkBox->item(i)->checkState() == Qt::Checked;
    TfrmVTDialogfeld::done(result);
}

} // namespace vt
