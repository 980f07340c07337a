#include "sitecheck/urldlg.h"

#include "ui/helpkey.h"
#include "ui/helptopic.h"
#include "ui/languagefollow.h"

#include <QComboBox>
#include <QCompleter>
#include <QAbstractItemView>
#include <QGridLayout>
#include <QKeyEvent>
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
    // Offered selected: what the user types replaces it.
    cbURL->lineEdit()->selectAll();
    // Recent URLs are offered below the field; what the user types is never
    // replaced by a longer one that merely starts the same way.
    cbURL->completer()->setCompletionMode(QCompleter::PopupCompletion);
    cbURL->completer()->setCaseSensitivity(Qt::CaseSensitive);
    cbURL->setMinimumWidth(360);
    label->setBuddy(cbURL);
    btOK = new QPushButton(this);
    btOK->setDefault(true);
    btCancel = new QPushButton(this);
    btHelp = new QPushButton(this);
    btHelp->setObjectName(QStringLiteral("btHelp"));
    btHelp->setAutoDefault(false);
    grid->addWidget(label, 0, 0);
    grid->addWidget(cbURL, 0, 1, 1, 4);
    grid->addWidget(btOK, 1, 2);
    grid->addWidget(btCancel, 1, 3);
    grid->addWidget(btHelp, 1, 4);
    grid->setColumnStretch(1, 1);
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The dialog has no topic of its own; the help's index leads to the site checker.
    connect(btHelp, &QPushButton::clicked, this, [] { ShowHelpTopic(0); });
    MarkHelpButton(btHelp);
    auto check = [this] { btOK->setEnabled(!cbURL->currentText().trimmed().isEmpty()); };
    connect(cbURL, &QComboBox::editTextChanged, this, check);
    check();
    // Enter in either list of recent URLs (the drop-down, or the one offered
    // while typing) takes the entry, and then the dialog, as Enter in the
    // field does.
    for (QObject *list : {static_cast<QObject *>(cbURL->view()), static_cast<QObject *>(cbURL->completer()->popup())})
        list->installEventFilter(this);
    FollowLanguage(this, [=, this] {
        setWindowTitle(m_st.text(QStringLiteral("OpenURLCaption")));
        label->setText(m_st.text(QStringLiteral("OpenURLLabel")));
        btOK->setText(m_st.text(QStringLiteral("btOK")));
        btCancel->setText(m_st.text(QStringLiteral("btCancel")));
        btHelp->setText(m_st.text(QStringLiteral("btHelp")));
    });
}

bool TfrmOpenURL::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(Event)->key();
        // Queued: the list takes its entry first.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            QMetaObject::invokeMethod(this, [this] {
                if (btOK->isEnabled())
                    accept();
            }, Qt::QueuedConnection);
    }
    return QDialog::eventFilter(Watched, Event);
}

QString AskURL(QWidget *parent, const QStringList &History)
{
    TfrmOpenURL dialog(History, parent);
    return dialog.exec() == QDialog::Accepted ? dialog.cbURL->currentText() : QString();
}

} // namespace vt
