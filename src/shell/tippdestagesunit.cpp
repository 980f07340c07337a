/*
 * Loads a list of tips from disk, shows one of them and turns the list on as the user goes through
 * it. showEvent starts FormShow, which fills m_tips from the file of the active language;
 * NextBtnClick moves that list on in memory, and OKBtnClick moves it once more, saves it and
 * closes. m_tips is empty when the load failed, so the button handlers test it before use.
 */
#include "shell/tippdestagesunit.h"

#include "common/format.h"
#include "common/globvars.h"
#include "common/messages.h"
#include "ui/languagefollow.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace vt {

TfrmTippDesTages::TfrmTippDesTages(QWidget *parent)
    : QDialog(parent)
    , TfrmVT(this)
{
    setObjectName(QStringLiteral("frmTippDesTages"));
    SetHelpContext(19);
    resize(460, 250);

    auto *column = new QVBoxLayout(this);
    auto *card = new QFrame(this);
    card->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    card->setStyleSheet(QStringLiteral("QFrame { background: white; }"));
    auto *cardColumn = new QVBoxLayout(card);
    Label1 = new QLabel(card);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont bold = Label1->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    Label1->setFont(bold);
    Tip = new QLabel(card);
    Tip->setObjectName(QStringLiteral("Tip"));
    Tip->setTextFormat(Qt::PlainText); // tips are text, never markup
    Tip->setWordWrap(true);
    Tip->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    cardColumn->addWidget(Label1);
    cardColumn->addWidget(Tip, 1);
    column->addWidget(card, 1);

    auto *row = new QHBoxLayout;
    ShowOnStartup = new QCheckBox(this);
    ShowOnStartup->setObjectName(QStringLiteral("ShowOnStartup"));
    NextBtn = new QPushButton(this);
    NextBtn->setObjectName(QStringLiteral("NextBtn"));
    // A QDialog makes its buttons auto-default, so Enter would press Next while it has the focus.
    // With this off, Enter goes to the default button, OK.
    NextBtn->setAutoDefault(false);
    OKBtn = new QPushButton(this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    row->addWidget(ShowOnStartup, 1);
    row->addWidget(NextBtn);
    row->addWidget(OKBtn);
    column->addLayout(row);

    connect(NextBtn, &QPushButton::clicked, this, &TfrmTippDesTages::NextBtnClick);
    connect(OKBtn, &QPushButton::clicked, this, &TfrmTippDesTages::OKBtnClick);
    FollowLanguage(this, [this] { ApplyLanguage(); });
}

void TfrmTippDesTages::ApplyLanguage()
{
    setWindowTitle(m_st.text(QStringLiteral("Caption")));
    Label1->setText(m_st.text(QStringLiteral("Label1")));
    OKBtn->setText(m_st.text(QStringLiteral("OKBtn")));
    NextBtn->setText(m_st.text(QStringLiteral("NextBtn")));
    ShowOnStartup->setText(m_st.text(QStringLiteral("ShowOnStartup")));
    SetWndDescription(m_st.text(QStringLiteral("ST_1")));
}

void TfrmTippDesTages::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as a restore after a minimise. Loading
    // again then would throw away the place reached with Next.
    if (!event->spontaneous())
        FormShow();
}

void TfrmTippDesTages::FormShow()
{
    const QString name = TipFileName(LanguageDispatcher::instance().activeLanguage());
    const QString path = GlobaleVariablen.ProgrammPfad + name;
    // Emptied before the load, so that a failed load cannot leave the list of an earlier showing
    // behind.
    m_tips.reset();
    TTipFile tips;
    QString refusal;
    if (tips.Load(path, &refusal)) {
        m_tips = std::move(tips);
        Tip->setText(m_tips->Current());
    } else {
        Tip->clear();
        showError(QFileInfo::exists(path) ? refusal
                                          : Format(m_st.text(QStringLiteral("ST_59")), QDir::toNativeSeparators(path)));
    }
    ShowOnStartup->setChecked(RegistryEintraege.IDTDT);
}

void TfrmTippDesTages::NextBtnClick()
{
    if (!m_tips)
        return;
    m_tips->Next();
    Tip->setText(m_tips->Current());
}

void TfrmTippDesTages::OKBtnClick()
{
    // Disabled before anything is stored: keyPressEvent tests OKBtn, so a second Escape cannot
    // turn the list twice.
    OKBtn->setEnabled(false);
    NextBtn->setEnabled(false);
    ShowOnStartup->setEnabled(false);
    RegistryEintraege.IDTDT = ShowOnStartup->isChecked();
    // An empty file stays as it is.
    if (m_tips && !m_tips->IsEmpty()) {
        // With tips A, B and C and B on show, this step puts C first in the saved file. A failed
        // save only warns; the dialog closes all the same.
        m_tips->Next();
        QString why;
        if (!m_tips->Save(&why))
            showWarning(Format(m_st.text(QStringLiteral("SaveFailed")), why));
    }
    m_tips.reset();
    accept();
}

void TfrmTippDesTages::keyPressEvent(QKeyEvent *event)
{
    // OK is also the cancel button; only the window's close button leaves
    // everything untouched.
    if (event->key() == Qt::Key_Escape && OKBtn->isEnabled()) {
        OKBtnClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace vt
