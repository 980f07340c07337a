#include "sitecheck/urldlg.h"

#include "ui/languagefollow.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vt {

TfrmOpenURL::TfrmOpenURL(const QStringList &History, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOpenURL"));
    auto *grid = new QGridLayout(this);
    auto *label = new QLabel(this);
    cbURL = new QComboBox(this);
    cbURL->setEditable(true);
    cbURL->setInsertPolicy(QComboBox::NoInsert);
    cbURL->addItems(History);
    cbURL->setEditText(History.value(0));
    cbURL->setMinimumWidth(360);
    label->setBuddy(cbURL);
    btOK = new QPushButton(this);
    btOK->setDefault(true);
    btCancel = new QPushButton(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(cbURL, 0, 1, 1, 3);
    grid->addWidget(btOK, 1, 2);
    grid->addWidget(btCancel, 1, 3);
    grid->setColumnStretch(1, 1);
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto check = [this] { btOK->setEnabled(!cbURL->currentText().trimmed().isEmpty()); };
    connect(cbURL, &QComboBox::editTextChanged, this, check);
    check();
    FollowLanguage(this, [=, this] {
        setWindowTitle(m_st.text(QStringLiteral("OpenURLCaption")));
        label->setText(m_st.text(QStringLiteral("OpenURLLabel")));
        btOK->setText(m_st.text(QStringLiteral("btOK")));
        btCancel->setText(m_st.text(QStringLiteral("btCancel")));
    });
}

QString AskURL(QWidget *parent, const QStringList &History)
{
    TfrmOpenURL dialog(History, parent);
    return dialog.exec() == QDialog::Accepted ? dialog.cbURL->currentText() : QString();
}

} // namespace vt
