/*
 * Shows one checked address with the links on it and the pages linking to it, in a read-only modal
 * dialog. The constructor builds the fields, Show fills them from a record, and ShowLinkProperties
 * does both and waits until the dialog is closed. The texts are copied into the widgets, so the
 * record is not needed once Show returns.
 */
#include "sitecheck/props.h"

#include "sitecheck/engine/webfileinfo.h"
#include "ui/languagefollow.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace vt {

TfrmProps::TfrmProps(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmProps"));
    auto *grid = new QGridLayout(this);
    auto *lbURL = new QLabel(this);
    edURL = new QLineEdit(this);
    edURL->setReadOnly(true);
    auto *lbOn = new QLabel(this);
    lbLinksOnCount = new QLabel(this);
    mmLinksOn = new QPlainTextEdit(this);
    mmLinksOn->setReadOnly(true);
    auto *lbFrom = new QLabel(this);
    lbLinksFromCount = new QLabel(this);
    mmLinksFrom = new QPlainTextEdit(this);
    mmLinksFrom->setReadOnly(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(lbURL, 0, 0);
    grid->addWidget(edURL, 0, 1, 1, 2);
    grid->addWidget(lbOn, 1, 0);
    grid->addWidget(lbLinksOnCount, 1, 1);
    grid->addWidget(mmLinksOn, 2, 0, 1, 3);
    grid->addWidget(lbFrom, 3, 0);
    grid->addWidget(lbLinksFromCount, 3, 1);
    grid->addWidget(mmLinksFrom, 4, 0, 1, 3);
    grid->addWidget(buttons, 5, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    resize(520, 420);
    // The labels are local variables, so their pointers are captured by value. The callback can
    // run again long after the constructor has returned, and a reference would then dangle.
    FollowLanguage(this, [=, this] {
        setWindowTitle(m_st.text(QStringLiteral("PropsCaption")));
        lbURL->setText(m_st.text(QStringLiteral("PropsURL")));
        lbOn->setText(m_st.text(QStringLiteral("PropsLinksOn")));
        lbFrom->setText(m_st.text(QStringLiteral("PropsLinksFrom")));
        buttons->button(QDialogButtonBox::Close)->setText(m_st.text(QStringLiteral("btClose")));
    });
}

void TfrmProps::Show(const TWebFileInfo &Info)
{
    edURL->setText(Info.URL);
    // The count comes from its own field of the record, not from the length of the list shown
    // below it. The same holds for the incoming links.
    lbLinksOnCount->setText(QString::number(Info.LinksOut));
    mmLinksOn->setPlainText(Info.LinksOn.toStringList().join(u'\n'));
    lbLinksFromCount->setText(QString::number(Info.LinksIn));
    mmLinksFrom->setPlainText(Info.LinksFrom.toStringList().join(u'\n'));
}

void ShowLinkProperties(QWidget *parent, const TWebFileInfo &Info)
{
    TfrmProps dialog(parent);
    dialog.Show(Info);
    dialog.exec();
}

} // namespace vt
