/*
 * Writes or clears the submission date of one service, or of all services, in the data module. The
 * constructor builds two pairs of radio buttons whose group ids equal the Extent and Action
 * values, so the getters can return checkedId() as it is. Nothing reaches the module before
 * accept(), which reads both choices and the date. A caller wanting a preset other than "set the
 * date of the current service" calls SetAktion() or SetUmfang() before exec().
 */
#include "submission/statussetzenunit.h"

#include "data/datenmodul.h"
#include "ui/languagefollow.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vt {

namespace {

constexpr int kHelpContext = 412;

} // namespace

TfrmStatusSetzen::TfrmStatusSetzen(tdatenmodul *module, int currentNr, QWidget *parent)
    : TfrmVTDialogfeld(parent)
    , m_module(module)
    , m_currentNr(currentNr)
{
    setObjectName(QStringLiteral("frmStatusSetzen"));
    SetHelpContext(kHelpContext);
    resize(420, 260);

    auto *main = new QVBoxLayout(pnlMain);
    main->setContentsMargins(10, 10, 10, 10);
    rgrpUmfang = new QGroupBox(pnlMain);
    rgrpAktion = new QGroupBox(pnlMain);
    m_umfang = new QButtonGroup(this);
    m_aktion = new QButtonGroup(this);
    auto *umfang = new QVBoxLayout(rgrpUmfang);
    auto *aktion = new QGridLayout(rgrpAktion);
    for (int i = 0; i < 2; ++i) {
        UmfangItems[i] = new QRadioButton(rgrpUmfang);
        m_umfang->addButton(UmfangItems[i], i);
        umfang->addWidget(UmfangItems[i]);
        AktionItems[i] = new QRadioButton(rgrpAktion);
        m_aktion->addButton(AktionItems[i], i);
        aktion->addWidget(AktionItems[i], i, 0);
    }
    Datum = new QDateEdit(QDate::currentDate(), rgrpAktion);
    Datum->setObjectName(QStringLiteral("Datum"));
    Datum->setCalendarPopup(true);
    // Grid row 1 is the row of the SetStatus button, the action that uses the date.
    aktion->addWidget(Datum, 1, 1, Qt::AlignLeft);
    aktion->setColumnStretch(2, 1);
    main->addWidget(rgrpUmfang);
    main->addWidget(rgrpAktion);
    main->addStretch(1);

    // The presets come before the connect and so do not reach AktionChanged(); the explicit call
    // below brings the date field in line with them.
    UmfangItems[OnlySelected]->setChecked(true);
    AktionItems[SetStatus]->setChecked(true);
    connect(m_aktion, &QButtonGroup::idToggled, this, [this] { AktionChanged(); });
    AktionChanged();
    FollowLanguage(this, [this] { ApplyLanguage(); });
}

void TfrmStatusSetzen::ApplyLanguage()
{
    setWindowTitle(m_st.text(QStringLiteral("Caption")));
    rgrpUmfang->setTitle(m_st.text(QStringLiteral("rgrpUmfang")));
    UmfangItems[0]->setText(m_st.text(QStringLiteral("Umfang0")));
    UmfangItems[1]->setText(m_st.text(QStringLiteral("Umfang1")));
    rgrpAktion->setTitle(m_st.text(QStringLiteral("rgrpAktion")));
    AktionItems[0]->setText(m_st.text(QStringLiteral("Aktion0")));
    AktionItems[1]->setText(m_st.text(QStringLiteral("Aktion1")));
    if (isVisible())
        SetWndDescription(m_st.text(QStringLiteral("ID_1")));
}

void TfrmStatusSetzen::showEvent(QShowEvent *event)
{
    TfrmVTDialogfeld::showEvent(event);
    SetWndDescription(m_st.text(QStringLiteral("ID_1")));
}

int TfrmStatusSetzen::Umfang() const
{
    return m_umfang->checkedId();
}

void TfrmStatusSetzen::SetUmfang(int extent)
{
    // button() returns null for an id other than 0 and 1, so an unknown value leaves the choice as
    // it was.
    if (QAbstractButton *b = m_umfang->button(extent))
        b->setChecked(true);
}

int TfrmStatusSetzen::Aktion() const
{
    return m_aktion->checkedId();
}

void TfrmStatusSetzen::SetAktion(int action)
{
    if (QAbstractButton *b = m_aktion->button(action))
        b->setChecked(true);
}

void TfrmStatusSetzen::AktionChanged()
{
    Datum->setEnabled(Aktion() == SetStatus);
}

void TfrmStatusSetzen::accept()
{
    // The time part is midnight: picking 5 March stores 5 March, 00:00.
    const QDateTime date(Datum->date(), QTime(0, 0));
    const bool set = Aktion() == SetStatus;
    if (Umfang() == AllServices) {
        if (set)
            m_module->SetAllSubmitDates(date);
        else
            m_module->ClearAllSubmitDates();
    } else if (m_currentNr > 0) {
        // Deleting passes a null QDateTime. With a current number of 0 nothing is written, yet the
        // dialog still closes as accepted.
        m_module->SetSubmitDate(m_currentNr, set ? date : QDateTime());
    }
    TfrmVTDialogfeld::accept();
}

} // namespace vt
