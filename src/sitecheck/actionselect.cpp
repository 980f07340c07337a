/*
 * Lets the user pick which of six tools run, through checkable buttons, an OK button that follows
 * the choice and a check box stored with them. Arrays are indexed by tool number, while kOrder
 * alone decides where a button sits and which pressed one is reported first. A click passes
 * through clicked, which settles conflicts, and then updateOk. ShowActionDialog saves an accepted
 * choice and rolls back a cancelled one, and LoadState brings the stored choice back from the ini
 * file.
 */
#include "sitecheck/actionselect.h"

#include "common/inifile.h"
#include "sitecheck/checkini.h"
#include "ui/languagefollow.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace vt {

namespace {
// Buttons in the order of the chooser; their tool numbers and stored names,
// which name their captions too.
const int kOrder[6] = {1, 2, 3, 4, 0, 5};
// Indexed by tool number, not by position. Each name serves as object name, caption id and ini
// key, so renaming one loses both its caption and its stored state.
const char *kStoreNames[6] = {"sbDefAll", "sbDefCheck", "sbDefValid", "sbDefLoad", "sbDefPopul", "sbDefShrink"};

// Wide enough for the caption in the title bar, bold as window managers set
// it, beside the window's icon and its three buttons.
int TitleWidth(const QWidget *Window)
{
    QFont bold = Window->font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(Window->windowTitle()) + 150;
}

} // namespace

TfrmActionSelect::TfrmActionSelect(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmActionSelect"));
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(this);
    auto *grid = new QGridLayout(group);
    for (int i = 0; i < 6; ++i) {
        // Position i and tool number differ: i = 0 puts tool 1 at the top left, and i = 4 puts
        // tool 0 in row 2, column 0.
        const int tool = kOrder[i];
        auto *b = new QPushButton(group);
        b->setCheckable(true);
        // Enter confirms the choice; it must not press the focused tool again.
        b->setAutoDefault(false);
        b->setObjectName(QString::fromLatin1(kStoreNames[tool]));
        b->setMinimumHeight(36);
        m_buttons[tool] = b;
        grid->addWidget(b, i / 2, i % 2);
        connect(b, &QPushButton::clicked, this, [this, tool] { clicked(tool); });
    }
    layout->addWidget(group);
    ckbDefault = new QCheckBox(this);
    ckbDefault->setObjectName(QStringLiteral("ckbDefault"));
    connect(ckbDefault, &QCheckBox::toggled, this, &TfrmActionSelect::updateOk);
    layout->addWidget(ckbDefault);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btOK = new QPushButton(this);
    btOK->setDefault(true);
    btOK->setEnabled(false);
    btCancel = new QPushButton(this);
    // Return confirms, also when Cancel had the focus last.
    btCancel->setAutoDefault(false);
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    layout->addLayout(buttons);
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    FollowLanguage(this, [this, group] {
        // The title must be set before TitleWidth is called, because the width is measured from
        // the current window title.
        setWindowTitle(m_st.text(QStringLiteral("ActionCaption")));
        setMinimumWidth(TitleWidth(this));
        group->setTitle(m_st.text(QStringLiteral("ActAvailable")));
        for (int t = 0; t < 6; ++t)
            m_buttons[t]->setText(m_st.text(QString::fromLatin1(kStoreNames[t])));
        ckbDefault->setText(m_st.text(QStringLiteral("ckbDefault")));
        btOK->setText(m_st.text(QStringLiteral("btOK")));
        btCancel->setText(m_st.text(QStringLiteral("btCancel")));
    });
}

QPushButton *TfrmActionSelect::Button(int Tool) const
{
    return Tool >= 0 && Tool < 6 ? m_buttons[Tool] : nullptr;
}

void TfrmActionSelect::clicked(int Tool)
{
    // Outside ConfigMode tool 0 excludes the others. A click on an already pressed tool 0 has just
    // released it, so it is pressed again here and can only be cleared by choosing another tool.
    // setChecked does not emit clicked, so this does not call itself.
    if (!ConfigMode) {
        btOK->setEnabled(false);
        if (Tool == 0) {
            m_buttons[0]->setChecked(true);
            for (int t = 1; t < 6; ++t)
                m_buttons[t]->setChecked(false);
        } else {
            m_buttons[0]->setChecked(false);
        }
    }
    updateOk();
}

void TfrmActionSelect::updateOk()
{
    // In ConfigMode an empty choice may be confirmed too; otherwise at least one button must be
    // down.
    if (ConfigMode) {
        btOK->setEnabled(true);
        return;
    }
    bool any = false;
    for (QPushButton *b : m_buttons)
        any = any || b->isChecked();
    btOK->setEnabled(any);
}

void TfrmActionSelect::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // ConfigMode can change after construction, and LoadState checks buttons without emitting
    // clicked, so OK is worked out again at each showing.
    updateOk();
}

bool TfrmActionSelect::IsToolSelected(int Tool) const
{
    // Without the dialog the buttons are ignored and ChosenTool or AllChosen decides. With it, a
    // pressed tool 0 counts as a yes for each tool number.
    if (!FromDialog)
        return Tool == ChosenTool || AllChosen;
    return (Button(Tool) && Button(Tool)->isChecked()) || m_buttons[0]->isChecked();
}

bool TfrmActionSelect::MultipleSelected() const
{
    int n = 0;
    // Tool 0 is left out of the count: tools 1 and 3 give 2 and so true, tool 0 alone gives 0 and
    // so false.
    for (int t = 1; t < 6; ++t)
        n += m_buttons[t]->isChecked();
    return n > 1;
}

int TfrmActionSelect::FirstPressed() const
{
    for (int tool : kOrder)
        if (m_buttons[tool]->isChecked())
            return tool;
    return -1;
}

bool TfrmActionSelect::ShowActionDialog()
{
    // The widgets keep their state between showings, so it is copied before exec lets the user
    // change it.
    bool kept[6];
    for (int t = 0; t < 6; ++t)
        kept[t] = m_buttons[t]->isChecked();
    const bool keptDefault = ckbDefault->isChecked();
    if (exec() == QDialog::Accepted) {
        SaveState(); // kept from now on
        return true;
    }
    for (int t = 0; t < 6; ++t)
        m_buttons[t]->setChecked(kept[t]);
    ckbDefault->setChecked(keptDefault);
    return false;
}

void TfrmActionSelect::LoadState()
{
    IniFile ini(CheckIniPath());
    ini.load();
    const QString section = QStringLiteral("DefAction");
    for (int t = 0; t < 6; ++t)
        m_buttons[t]->setChecked(ini.readBool(section, m_buttons[t]->objectName() + QStringLiteral(".Down"), false));
    ckbDefault->setChecked(ini.readBool(section, QStringLiteral("ckbDefault.Checked"), false));
}

bool TfrmActionSelect::SaveState() const
{
    IniFile ini(CheckIniPath());
    // Loaded first so that the values other code keeps in the same file are still there when it is
    // written back.
    ini.load();
    const QString section = QStringLiteral("DefAction");
    for (int t = 0; t < 6; ++t)
        ini.writeBool(section, m_buttons[t]->objectName() + QStringLiteral(".Down"), m_buttons[t]->isChecked());
    ini.writeBool(section, QStringLiteral("ckbDefault.Checked"), ckbDefault->isChecked());
    return SaveCheckIni(ini);
}

} // namespace vt
