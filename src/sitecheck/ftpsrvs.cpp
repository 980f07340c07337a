/*
 * Edits the list of FTP servers and lets the user choose one. Row i of the list box stands for
 * entry i of m_servers.FTPServers, and selectionChanged copies the chosen entry into the detail
 * fields. The way back is explicit: typed details reach an entry through detailsInto, called by
 * Refresh and keepTyped. accept() takes the details over, stores the list and leaves the choice in
 * m_selected, while reject() compares Values() with m_shown and asks before changes are dropped.
 */
#include "sitecheck/ftpsrvs.h"

#include "common/messages.h"
#include "common/secretprotector.h"
#include "sitecheck/checkini.h"
#include "ui/languagefollow.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace vt {

TfrmFTPServers::TfrmFTPServers(QWidget *parent, const QString &KeyFile)
    : QDialog(parent)
    , m_keyFile(KeyFile)
{
    setObjectName(QStringLiteral("frmFTPServers"));
    lbServers = new QListWidget(this);
    lbServers->setObjectName(QStringLiteral("lbServers"));
    gbDetails = new QGroupBox(this);
    auto *form = new QFormLayout(gbDetails);
    auto line = [this](const char *name) {
        auto *edit = new QLineEdit(gbDetails);
        edit->setObjectName(QLatin1String(name));
        return edit;
    };
    edHost = line("edHost");
    edPort = line("edPort");
    edUser = line("edUser");
    edPassword = line("edPassword");
    edPassword->setEchoMode(QLineEdit::Password);
    edDir = line("edDir");
    // The labels are numbered in this order, and applyLanguage lists its text ids in the same one;
    // change both together.
    QLineEdit *edits[5] = {edHost, edPort, edUser, edPassword, edDir};
    for (int i = 0; i < 5; ++i) {
        m_labels[i] = new QLabel(gbDetails);
        m_labels[i]->setBuddy(edits[i]);
        form->addRow(m_labels[i], edits[i]);
    }
    ckBinary = new QCheckBox(gbDetails);
    ckPassive = new QCheckBox(gbDetails);
    form->addRow(ckBinary);
    form->addRow(ckPassive);

    // The object name doubles as the id of the button's text in applyLanguage. Push buttons in a
    // dialog are auto-default, so without setAutoDefault(false) Enter could press one of them
    // instead of OK.
    auto button = [this](const char *name) {
        auto *b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    btOK = button("btOK");
    btOK->setDefault(true);
    btCancel = button("btCancel");
    btDelete = button("btDelete");
    btRefresh = button("btRefresh");
    btAdd = button("btAdd");
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {btOK, btCancel, btDelete, btRefresh, btAdd})
        buttons->addWidget(b);
    buttons->addStretch();
    auto *left = new QVBoxLayout;
    left->addWidget(lbServers);
    left->addWidget(gbDetails);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);

    connect(btOK, &QPushButton::clicked, this, &TfrmFTPServers::accept);
    connect(btCancel, &QPushButton::clicked, this, &TfrmFTPServers::reject);
    connect(btAdd, &QPushButton::clicked, this, &TfrmFTPServers::Add);
    connect(btRefresh, &QPushButton::clicked, this, &TfrmFTPServers::Refresh);
    connect(btDelete, &QPushButton::clicked, this, &TfrmFTPServers::Delete);
    connect(lbServers, &QListWidget::currentRowChanged, this, &TfrmFTPServers::selectionChanged);

    SecretProtector protector(m_keyFile);
    QString warnings;
    m_servers.LoadFile(CheckIniPath(), protector, &warnings);
    FollowLanguage(this, [this] { applyLanguage(); });
    fillList();
    // Taken after fillList because Values() includes the detail fields, which are filled there.
    m_shown = Values();
    if (!warnings.isEmpty())
        showWarning(m_st.text(QStringLiteral("PasswordsUnreadable")) + QLatin1Char('\n') + warnings);
}

void TfrmFTPServers::applyLanguage()
{
    setWindowTitle(m_st.text(QStringLiteral("FtpCaption")));
    gbDetails->setTitle(m_st.text(QStringLiteral("gbDetails")));
    const char *labels[5] = {"lbHost", "lbPort", "lbUser", "lbPassword", "lbDir"};
    for (int i = 0; i < 5; ++i)
        m_labels[i]->setText(m_st.text(QLatin1String(labels[i])));
    ckBinary->setText(m_st.text(QStringLiteral("ckBinary")));
    ckPassive->setText(m_st.text(QStringLiteral("ckPassive")));
    for (QPushButton *b : {btOK, btCancel, btDelete, btRefresh, btAdd})
        b->setText(m_st.text(b->objectName()));
}

void TfrmFTPServers::fillList()
{
    // Copied first, since a change of the current row runs selectionChanged, which writes LastFTP.
    const QString last = m_servers.LastFTP;
    lbServers->clear();
    int selected = -1;
    for (int i = 0; i < m_servers.FTPServers.Count(); ++i) {
        const QString host = m_servers.FTPServers.Item(i).HostName;
        lbServers->addItem(host);
        // Of several entries with the same host the first is chosen: for hosts a, b, b and last
        // host b, that is row 1. Without a match the row stays -1 and nothing is chosen.
        if (selected < 0 && host == last)
            selected = i;
    }
    lbServers->setCurrentRow(selected);
    // Needed when the row does not change, as with -1 in a cleared list: no signal comes then, yet
    // the buttons and m_blankDetails must be set.
    selectionChanged();
}

// Null when no row is chosen. The const_cast lets a const method hand out an entry that its
// callers may change.
TFtpServerInfo *TfrmFTPServers::current() const
{
    const int row = lbServers->currentRow();
    return row >= 0 && row < m_servers.FTPServers.Count() ? &const_cast<TServers &>(m_servers).FTPServers.Item(row)
                                                          : nullptr;
}

void TfrmFTPServers::selectionChanged()
{
    TFtpServerInfo *s = current();
    for (QPushButton *b : {btOK, btRefresh, btDelete})
        b->setEnabled(s != nullptr);
    // With no entry chosen the fields show the defaults of a fresh entry, except for the password,
    // which stays empty.
    const TFtpServerInfo empty;
    const TFtpServerInfo &shown = s ? *s : empty;
    edHost->setText(shown.HostName);
    edPort->setText(shown.Port);
    edUser->setText(shown.UserName);
    edPassword->setText(s ? shown.PassWord : QString());
    edDir->setText(shown.HostDirName);
    ckBinary->setChecked(shown.Binary);
    ckPassive->setChecked(shown.Passive);
    // Choosing a row makes it the last used server. Without one, the fields are read back as the
    // state that later tells whether the user typed anything.
    if (s)
        m_servers.LastFTP = lbServers->currentItem()->text();
    else
        m_blankDetails = detailValues();
}

void TfrmFTPServers::Add()
{
    // Details typed with no entry chosen go into the new entry, as when they
    // are kept on leaving; otherwise it starts from the defaults.
    if (!current() && detailValues() != m_blankDetails) {
        keepTyped();
        // keepTyped adds its row with the list's signals blocked, so the buttons and details are
        // brought up to date here.
        selectionChanged();
        return;
    }
    // The entry comes before its row, so that selectionChanged finds it when the new row becomes
    // current.
    m_servers.FTPServers.Add();
    lbServers->addItem(QString());
    lbServers->setCurrentRow(lbServers->count() - 1);
    selectionChanged();
}

// The entry, the row's text and LastFTP take the new host name together, because fillList finds
// the last server by its name.
void TfrmFTPServers::Refresh()
{
    TFtpServerInfo *s = current();
    if (!s)
        return;
    detailsInto(*s);
    lbServers->currentItem()->setText(s->HostName);
    m_servers.LastFTP = s->HostName;
}

void TfrmFTPServers::detailsInto(TFtpServerInfo &Server) const
{
    // Blanks around host, port and directory are dropped; user name and password are taken exactly
    // as typed, since blanks may belong to them.
    Server.HostName = edHost->text().trimmed();
    Server.Port = edPort->text().trimmed();
    Server.UserName = edUser->text();
    // The comparison leaves UnreadableSeal alone while the password field is unchanged, so editing
    // the port, for example, does not discard it.
    if (edPassword->text() != Server.PassWord) {
        Server.PassWord = edPassword->text();
        Server.UnreadableSeal.clear(); // a newly typed password replaces one that could not be read
    }
    Server.HostDirName = edDir->text().trimmed();
    Server.Binary = ckBinary->isChecked();
    Server.Passive = ckPassive->isChecked();
}

void TfrmFTPServers::keepTyped()
{
    if (current()) {
        Refresh();
        return;
    }
    // Details typed with no entry chosen become a new entry; a password
    // left empty keeps the new entry's anonymous one.
    if (detailValues() == m_blankDetails)
        return;
    TFtpServerInfo &added = m_servers.FTPServers.Add();
    // Copied now because detailsInto overwrites the password, even with an empty text.
    const QString anonymous = added.PassWord;
    detailsInto(added);
    if (added.PassWord.isEmpty())
        added.PassWord = anonymous;
    // Blocked so that the new row does not run selectionChanged in the middle of this method.
    const QSignalBlocker block(lbServers);
    lbServers->addItem(added.HostName);
    lbServers->setCurrentRow(lbServers->count() - 1);
    m_servers.LastFTP = added.HostName;
}

void TfrmFTPServers::Delete()
{
    const int row = lbServers->currentRow();
    if (!current())
        return;
    // The entry goes first and its row second. takeItem hands the item over to the caller, hence
    // the delete, and may move the current row by itself, so the details are filled again once
    // both lists match.
    m_servers.FTPServers.Delete(row);
    delete lbServers->takeItem(row);
    selectionChanged();
}

// Flattens the state into strings for comparison: six for each server and six for the detail
// fields, so two servers give 18. Including the fields makes text typed but not yet taken over
// count as a change.
QStringList TfrmFTPServers::Values() const
{
    QStringList values;
    for (int i = 0; i < m_servers.FTPServers.Count(); ++i) {
        const TFtpServerInfo &s = m_servers.FTPServers.Item(i);
        values << s.HostName << s.Port << s.UserName << s.PassWord << s.HostDirName
               << QString::number(s.Binary) + QString::number(s.Passive);
    }
    return values << detailValues();
}

QStringList TfrmFTPServers::detailValues() const
{
    QStringList values;
    for (const QLineEdit *edit : {edHost, edPort, edUser, edPassword, edDir})
        values << edit->text();
    // Both boxes share one string: binary on and passive off give "10".
    return values << QString::number(ckBinary->isChecked()) + QString::number(ckPassive->isChecked());
}

void TfrmFTPServers::reject()
{
    const TypedValuesChoice choice = Values() == m_shown
                                         ? TypedValuesChoice::Discard
                                         : askAboutTypedValues(m_st.text(QStringLiteral("FtpKeepQuestion")));
    // Keeping stores what was typed and leaves without choosing a server:
    // only OK starts an upload.
    if (choice == TypedValuesChoice::Keep)
        keepTyped();
    // If storing fails, the dialog stays open. A new entry is by then in the list and chosen, so
    // keeping again refreshes it instead of adding a second one.
    if (choice == TypedValuesChoice::Discard || (choice == TypedValuesChoice::Keep && Store()))
        QDialog::reject();
}

// Writes the whole list to the file it was loaded from, with a protector made from the same key
// file as for loading. On failure the message is shown here and the lists stay as they are.
bool TfrmFTPServers::Store()
{
    SecretProtector protector(m_keyFile);
    QString error;
    if (m_servers.SaveFile(CheckIniPath(), protector, error))
        return true;
    showError(m_st.text(QStringLiteral("StoreFailed")).arg(error));
    return false;
}

// OK takes what the details show, so an edit is not lost for want of "Refresh".
void TfrmFTPServers::accept()
{
    // Without an entry there is nothing to choose, so the dialog stays open.
    if (!current())
        return;
    Refresh();
    if (!Store())
        return;
    // Copied once storing has succeeded, so a failed attempt leaves the former choice in place.
    m_selected = *current();
    QDialog::accept();
}

} // namespace vt
