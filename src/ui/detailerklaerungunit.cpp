/*
 * Holds the table of numbered hints, decides whether a hint is due and shows it in a small dialog.
 * ShowHintOnce asks TakeHintOnce first, which combines the stored switch with the flags of this
 * run, and then sets HintKind before the dialog opens, because FormShow picks the texts by it. The
 * check box writes back to the same switch through SetHintNotShownAnymore.
 */
#include "ui/detailerklaerungunit.h"

#include "common/savefailures.h"
#include "common/settingsstore.h"
#include "ui/helptopic.h"
#include "ui/languagefollow.h"
#include "ui/vturl.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace vt {

// Kept in memory alone, so a hint whose switch is still on can appear again after the next start.
std::array<bool, kHintKindCount> HintShownThisRun{};

namespace {

using R = TRegistryEintraege;
constexpr int kHelpContext = 115;

// The position is the kind: row 0 holds kind 1. A row inserted in the middle would renumber the
// hints after it. The switch is a pointer to a member, resolved against RegistryEintraege in
// HintSwitch.
const THinweis kHints[kHintKindCount] = {
    {"X_1", "X_2", 11, 0, &R::IDMsgH_Assistent},
    {"X_3", "X_4", 56, 0, &R::IDMsgH_SDAuswahl},
    {"X_5", "X_6", 2030, 0, &R::IDMsgH_EdtSuchen},
    {"X_7", "X_8", 71, 0, &R::IDMsgH_Codes},
    {"X_9", "X_10", 130, 0, &R::IDMsgH_Keywords},
    {"X_11", "X_12", 2010, 0, &R::IDMsgH_ChkAuswahl},
    {"X_13", "X_14", 2020, 0, &R::IDMsgH_ChkFilter},
    {"X_15", "X_16", 33, 0, &R::IDMsgH_Upmanager},
    {"X_17", "X_18", 565, 1, &R::IDMsgT_Email},
    {"X_19", "X_20", 51, 1, &R::IDMsgT_Kontextmenu},
    {"X_21", "X_22", 250, 1, &R::IDMsgT_RTF},
    {"X_23", "X_24", 92, 1, &R::IDMsgT_Threads},
    {"X_25", "X_26", 685, 2, &R::IDMsgW_Kennwort},
    {"X_27", "X_28", 580, 2, &R::IDMsgW_URL},
    {"X_29", "X_30", 550, 0, &R::IDMsgH_Kategorien},
    {"", "", 0, 0, nullptr},
    {"", "", 0, 0, nullptr},
};

} // namespace

const THinweis &Hinweis(int kind)
{
    static const THinweis none{"", "", 0, 0, nullptr};
    // Kinds 0 and 18 give the static empty row, so callers can use the reference without checking
    // the kind.
    return kind >= 1 && kind <= kHintKindCount ? kHints[kind - 1] : none;
}

bool *HintSwitch(int kind)
{
    const THinweis &h = Hinweis(kind);
    // The pointer leads into the live settings; writing through it changes the setting itself.
    return h.setting ? &(RegistryEintraege.*h.setting) : nullptr;
}

void SetHintNotShownAnymore(int kind, bool notAnymore)
{
    // The box says "not anymore" while the switch says "on", hence the negation.
    if (bool *on = HintSwitch(kind); on && kind <= 15)
        *on = !notAnymore;
    QString why;
    // When saving fails the user is told, but the switch in memory keeps its new value for this
    // run.
    if (!SaveSettings(&why))
        TellNotStored(why);
}

bool TakeHintOnce(int kind)
{
    const bool *on = HintSwitch(kind);
    // The null test comes first and also protects the array: a kind outside the table has no
    // switch, so kind - 1 is never used as an index for it.
    if (!on || !*on || HintShownThisRun[kind - 1])
        return false;
    HintShownThisRun[kind - 1] = true;
    return true;
}

bool ShowHintOnce(int kind, QWidget *parent)
{
    if (!TakeHintOnce(kind))
        return false;
    tfrmdetailerklaerung dialog(parent);
    dialog.HintKind = kind;
    dialog.exec();
    return true;
}

tfrmdetailerklaerung::tfrmdetailerklaerung(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDetailErklaerung"));
    setFixedSize(389, 213);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    Memo1->setFrameStyle(QFrame::NoFrame);
    QPalette p = Memo1->palette();
    // The field takes the window's background, so the text looks like part of the dialog and not
    // like an input.
    p.setColor(QPalette::Base, palette().color(QPalette::Window));
    Memo1->setPalette(p);
    OvcURL1 = new TVTURL(this);
    chkBoxNichtmehrZeigen = new QCheckBox(this);
    QFont bold = chkBoxNichtmehrZeigen->font();
    bold.setBold(true);
    chkBoxNichtmehrZeigen->setFont(bold);
    Button1 = new QPushButton(this);
    Button1->setFixedSize(75, 25);
    Button1->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Memo1, 1);
    layout->addWidget(OvcURL1);
    layout->addWidget(chkBoxNichtmehrZeigen);
    layout->addLayout(buttons);

    connect(OvcURL1, &TVTURL::clicked, this, &tfrmdetailerklaerung::OvcURL1Click);
    connect(chkBoxNichtmehrZeigen, &QCheckBox::clicked, this, &tfrmdetailerklaerung::chkBoxNichtmehrZeigenClick);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    auto *help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, [] { ShowHelpTopic(kHelpContext); });
    FollowLanguage(this, [this] { ApplyLanguage(); });
}

void tfrmdetailerklaerung::ApplyLanguage()
{
    const THinweis &h = Hinweis(HintKind);
    const QString caption = QLatin1String(h.captionId);
    // A hidden dialog gets the general caption, since HintKind may not be set yet. A visible one
    // keeps its hint's title and text when the language changes.
    setWindowTitle(caption.isEmpty() || !isVisible() ? m_st.text(QStringLiteral("Caption")) : m_st.text(caption));
    if (isVisible() && *h.bodyId)
        Memo1->setPlainText(m_st.text(QLatin1String(h.bodyId)));
    OvcURL1->SetCaption(m_st.text(QStringLiteral("OvcURL1")));
    chkBoxNichtmehrZeigen->setText(m_st.text(QStringLiteral("chkBoxNichtmehrZeigen")));
    Button1->setText(m_st.text(QStringLiteral("Button1")));
}

void tfrmdetailerklaerung::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void tfrmdetailerklaerung::FormShow()
{
    const THinweis &h = Hinweis(HintKind);
    Memo1->setPlainText(*h.bodyId ? m_st.text(QLatin1String(h.bodyId)) : QString());
    if (*h.captionId)
        setWindowTitle(m_st.text(QLatin1String(h.captionId)));
    // setChecked does not emit clicked, so this leaves the stored switch alone.
    chkBoxNichtmehrZeigen->setChecked(false);
}

void tfrmdetailerklaerung::OvcURL1Click()
{
    ShowHelpTopic(Hinweis(HintKind).helpContext);
}

void tfrmdetailerklaerung::chkBoxNichtmehrZeigenClick()
{
    // Unticking the box before closing switches the hint on again and saves that too.
    SetHintNotShownAnymore(HintKind, chkBoxNichtmehrZeigen->isChecked());
}

} // namespace vt
