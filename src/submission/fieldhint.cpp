/*
 * Shows a framed hint in tooltip colours inside its parent, for a kind given as a number. ShowOnce
 * asks whether that kind may still appear and stores it in m_kind. The texts, the help link and
 * the check box look m_kind up when they run, so one widget serves different kinds in turn. The
 * button merely hides the frame, ready for the next hint.
 */
#include "submission/fieldhint.h"

#include "ui/detailerklaerungunit.h"
#include "ui/helptopic.h"
#include "ui/languagefollow.h"
#include "ui/vturl.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vt {

TFieldHint::TFieldHint(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("FieldHint"));
    setFrameShape(QFrame::Box);
    // Without this the frame would let its parent's background through, and the Window colour set
    // below would not be seen.
    setAutoFillBackground(true);
    QPalette p = QApplication::palette();
    p.setColor(QPalette::Window, p.color(QPalette::ToolTipBase));
    p.setColor(QPalette::WindowText, p.color(QPalette::ToolTipText));
    setPalette(p);

    lblCaption = new QLabel(this);
    QFont bold = lblCaption->font();
    bold.setBold(true);
    lblCaption->setFont(bold);
    lblText = new QLabel(this);
    lblText->setWordWrap(true);
    OvcURL1 = new TVTURL(this);
    chkBoxNichtmehrZeigen = new QCheckBox(this);
    Button1 = new QPushButton(this);
    // The field the user types into keeps the focus whatever is clicked here.
    for (QWidget *w : {static_cast<QWidget *>(OvcURL1), static_cast<QWidget *>(chkBoxNichtmehrZeigen),
                       static_cast<QWidget *>(Button1)})
        w->setFocusPolicy(Qt::NoFocus);

    auto *row = new QHBoxLayout;
    row->addWidget(OvcURL1);
    row->addStretch();
    row->addWidget(Button1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(4);
    layout->addWidget(lblCaption);
    layout->addWidget(lblText);
    layout->addWidget(chkBoxNichtmehrZeigen);
    layout->addLayout(row);

    connect(OvcURL1, &TVTURL::clicked, this, [this] { ShowHelpTopic(Hinweis(m_kind).helpContext); });
    // Uses clicked, not toggled: setChecked in ShowOnce does not emit it, so clearing the box
    // there changes no stored choice.
    connect(chkBoxNichtmehrZeigen, &QCheckBox::clicked, this,
            [this](bool checked) { SetHintNotShownAnymore(m_kind, checked); });
    connect(Button1, &QPushButton::clicked, this, &QWidget::hide);
    FollowLanguage(this, [this] { ApplyLanguage(); });
}

bool TFieldHint::ShowOnce(int kind)
{
    // A refusal changes nothing, not even m_kind, so a hint still on view keeps its own texts and
    // link.
    if (!TakeHintOnce(kind))
        return false;
    m_kind = kind;
    // A tick left from the previous kind would seem to belong to this one.
    chkBoxNichtmehrZeigen->setChecked(false);
    ApplyLanguage();
    show();
    // Puts the frame above sibling widgets that share its place in the window.
    raise();
    return true;
}

void TFieldHint::ApplyLanguage()
{
    const THinweis &h = Hinweis(m_kind);
    // The ids are tested by their first character, so they may be empty but not null. An empty
    // caption id falls back to the general caption, an empty body id to no text.
    lblCaption->setText(*h.captionId ? m_st.text(QLatin1String(h.captionId)) : m_st.text(QStringLiteral("Caption")));
    lblText->setText(*h.bodyId ? m_st.text(QLatin1String(h.bodyId)) : QString());
    OvcURL1->SetCaption(m_st.text(QStringLiteral("OvcURL1")));
    chkBoxNichtmehrZeigen->setText(m_st.text(QStringLiteral("chkBoxNichtmehrZeigen")));
    // No letter: the window it stands in has its own (French "&Outils").
    Button1->setText(StringTable(QStringLiteral("global")).text(QStringLiteral("BtnOK")));
}

} // namespace vt
