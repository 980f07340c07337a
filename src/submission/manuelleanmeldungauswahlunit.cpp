/*
 * Builds the dialog that narrows the module's service list and shows how many services remain. The
 * widgets drive one slot, ChoiceChanged, which pushes the mode and the flags into the module and
 * refreshes the count in the status line. The dialog keeps no copy of the filter: the radio group
 * and the two boxes hold the choice, and the module holds the result. Stored choices are read in
 * the constructor before the signals are connected, and written back in done(), which both ways of
 * closing pass through.
 */
#include "submission/manuelleanmeldungauswahlunit.h"

#include "common/format.h"
#include "common/globvars.h"
#include "common/inifile.h"
#include "common/messages.h"
#include "common/savefailures.h"
#include "data/datenmodul.h"
#include "ui/languagefollow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vt {

namespace {

constexpr int kHelpContext = 413;
const QString kSection = QStringLiteral("TFormMHAuswahl");

// Reads the file afresh on each call and returns it by value, so RestoreChoices and StoreChoices
// share no state. The name is appended without a separator, so ProgrammPfad has to end with one.
IniFile choicesFile()
{
    IniFile ini(GlobaleVariablen.ProgrammPfad + QStringLiteral("ma"));
    ini.load();
    return ini;
}

} // namespace

tfrmmanuelleanmeldungauswahl::tfrmmanuelleanmeldungauswahl(tdatenmodul *module, QWidget *parent)
    : QDialog(parent)
    , TfrmVT(this)
    , m_module(module)
{
    setObjectName(QStringLiteral("frmManuelleAnmeldungAuswahl"));
    SetHelpContext(kHelpContext);
    resize(430, 250);

    auto *main = new QVBoxLayout(this);
    rgSDAuswahl = new QGroupBox(this);
    m_auswahl = new QButtonGroup(this);
    auto *choices = new QVBoxLayout(rgSDAuswahl);
    for (int i = 0; i < 2; ++i) {
        SDAuswahlItems[i] = new QRadioButton(rgSDAuswahl);
        // The button ids 0 and 1 are also the values stored in the file and tested in
        // ChoiceChanged; renumbering them would change the meaning of choices already saved.
        m_auswahl->addButton(SDAuswahlItems[i], i);
        choices->addWidget(SDAuswahlItems[i]);
    }
    chkbNurMarkierteSD = new QCheckBox(this);
    chkbNurMarkierteSD->setObjectName(QStringLiteral("chkbNurMarkierteSD"));
    chkbFilterBeruecksichtigen = new QCheckBox(this);
    chkbFilterBeruecksichtigen->setObjectName(QStringLiteral("chkbFilterBeruecksichtigen"));
    main->addWidget(rgSDAuswahl);
    main->addWidget(chkbNurMarkierteSD);
    main->addWidget(chkbFilterBeruecksichtigen);
    main->addStretch(1);

    auto *buttons = new QHBoxLayout;
    btnWeiter = new QPushButton(this);
    btnAbbrechen = new QPushButton(this);
    btnHilfe = new QPushButton(this);
    btnWeiter->setDefault(true);
    buttons->addStretch(1);
    for (QPushButton *b : {btnWeiter, btnAbbrechen, btnHilfe})
        buttons->addWidget(b);
    buttons->addStretch(1);
    main->addLayout(buttons);
    StatusBar = new QLabel(this);
    StatusBar->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    main->addWidget(StatusBar);

    connect(btnWeiter, &QPushButton::clicked, this, &tfrmmanuelleanmeldungauswahl::btnWeiterClick);
    connect(btnAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHilfe, &QPushButton::clicked, this, [this] { ShowHelp(); });

    m_module->SetModeFilter(tdatenmodul::ModeManual);
    // The second choice is checked before the file is read, so the group has a checked button even
    // when the stored value is unusable, and checkedId() cannot return -1 later.
    SDAuswahlItems[1]->setChecked(true);
    RestoreChoices();
    // Connected after RestoreChoices, so restoring up to three controls does not recount the list
    // each time; the single call at the end of the constructor applies them together. A switch
    // makes idToggled fire twice, once for the button going off and once for the one going on; the
    // test on "on" keeps one of the two.
    connect(m_auswahl, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            ChoiceChanged();
    });
    for (QCheckBox *box : {chkbNurMarkierteSD, chkbFilterBeruecksichtigen})
        connect(box, &QCheckBox::toggled, this, [this] { ChoiceChanged(); });
    FollowLanguage(this, [this] { ApplyLanguage(); });
    ChoiceChanged();
}

void tfrmmanuelleanmeldungauswahl::ApplyLanguage()
{
    setWindowTitle(m_st.text(QStringLiteral("Caption")));
    rgSDAuswahl->setTitle(m_st.text(QStringLiteral("rgSDAuswahl")));
    SDAuswahlItems[0]->setText(m_st.text(QStringLiteral("SDAuswahl0")));
    SDAuswahlItems[1]->setText(m_st.text(QStringLiteral("SDAuswahl1")));
    chkbNurMarkierteSD->setText(m_st.text(QStringLiteral("chkbNurMarkierteSD")));
    chkbFilterBeruecksichtigen->setText(m_st.text(QStringLiteral("chkbFilterBeruecksichtigen")));
    btnWeiter->setText(m_st.text(QStringLiteral("btnWeiter")));
    btnAbbrechen->setText(m_st.text(QStringLiteral("btnAbbrechen")));
    btnHilfe->setText(m_st.text(QStringLiteral("btnHilfe")));
    // The count is part of a translated sentence, so it has to be built again after a language
    // switch.
    StatusBar->setText(Format(m_st.text(QStringLiteral("ST_2")), m_module->CountListed()));
    // While the dialog is hidden the description is left alone; showEvent sets it when the dialog
    // appears.
    if (isVisible())
        SetWndDescription(m_st.text(QStringLiteral("ST_5")));
}

void tfrmmanuelleanmeldungauswahl::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    SetWndDescription(m_st.text(QStringLiteral("ST_5")));
}

// Replaces the whole filter from the present state of the controls, so the order in which the user
// clicked does not matter. With both boxes ticked the flags are the two bits combined; with
// neither they are 0.
void tfrmmanuelleanmeldungauswahl::ChoiceChanged()
{
    m_module->SetModeFilter(m_auswahl->checkedId() == 0 ? tdatenmodul::ModeAll : tdatenmodul::ModeManual);
    quint8 flags = 0;
    if (chkbNurMarkierteSD->isChecked())
        flags |= tdatenmodul::FlagOnlySelected;
    if (chkbFilterBeruecksichtigen->isChecked())
        flags |= tdatenmodul::FlagUserFilter;
    m_module->SetFilterFlags(flags);
    // Counted after both setters, so the number belongs to the new filter.
    StatusBar->setText(Format(m_st.text(QStringLiteral("ST_2")), m_module->CountListed()));
}

// Stored values other than the two choices are ignored.
void tfrmmanuelleanmeldungauswahl::RestoreChoices()
{
    const IniFile ini = choicesFile();
    // A missing entry gives 1. A stored 7 fails the test below and leaves the button checked that
    // the constructor chose.
    const int choice = ini.readInteger(kSection, QStringLiteral("rgSDAuswahl.ItemIndex"), 1);
    if (choice == 0 || choice == 1)
        SDAuswahlItems[choice]->setChecked(true);
    chkbNurMarkierteSD->setChecked(ini.readBool(kSection, QStringLiteral("chkbNurMarkierteSD.Checked"), false));
    chkbFilterBeruecksichtigen->setChecked(
        ini.readBool(kSection, QStringLiteral("chkbFilterBeruecksichtigen.Checked"), false));
}

void tfrmmanuelleanmeldungauswahl::StoreChoices() const
{
    // Starts from what the file holds now and sets just the three entries of this dialog.
    IniFile ini = choicesFile();
    ini.writeInteger(kSection, QStringLiteral("rgSDAuswahl.ItemIndex"), m_auswahl->checkedId());
    ini.writeBool(kSection, QStringLiteral("chkbNurMarkierteSD.Checked"), chkbNurMarkierteSD->isChecked());
    ini.writeBool(kSection, QStringLiteral("chkbFilterBeruecksichtigen.Checked"),
                  chkbFilterBeruecksichtigen->isChecked());
    SaveSettingsFile(ini);
}

// An empty list keeps the dialog open after the message, so the user can widen the choice and try
// again.
void tfrmmanuelleanmeldungauswahl::btnWeiterClick()
{
    if (m_module->CountListed() == 0) {
        showInformation(m_st.text(QStringLiteral("ST_3")) + QLatin1Char(' ') + m_st.text(QStringLiteral("ST_4")));
        return;
    }
    accept();
}

// QDialog's accept() and reject() both end here, so the choices are stored after Cancel as well.
// The module's filter is not put back either; it stays as last applied.
void tfrmmanuelleanmeldungauswahl::done(int result)
{
    StoreChoices();
    QDialog::done(result);
}

} // namespace vt
