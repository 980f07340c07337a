#pragma once

#include "common/stringtable.h"
#include "sitecheck/engine/ftpinfo.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace vt {

// "FTP server": the stored server entries, listed by host name, with the
// details of the selected one. The store is written only on OK.
class TfrmFTPServers : public QDialog
{
    Q_OBJECT
public:
    // KeyFile: the SecretProtector's key (empty: the user's default).
    explicit TfrmFTPServers(QWidget *parent = nullptr, const QString &KeyFile = {});

    TServers &Servers() { return m_servers; }
    // The entry selected when the dialog closed with OK (a copy).
    TFtpServerInfo Selected() const { return m_selected; }

    void Add();
    void Refresh(); // the details into the selected entry
    void Delete();

    QListWidget *lbServers;
    QLineEdit *edHost, *edPort, *edUser, *edPassword, *edDir;
    QCheckBox *ckBinary, *ckPassive;
    QPushButton *btOK, *btCancel, *btDelete, *btRefresh, *btAdd;

public slots:
    void accept() override;
    // With typed details or changed entries every way out asks whether to keep them.
    void reject() override;

private:
    void applyLanguage();
    void fillList();
    void selectionChanged();
    TFtpServerInfo *current() const;
    // The entries and the details as shown, to tell whether anything was typed.
    QStringList Values() const;
    QStringList detailValues() const;
    void detailsInto(TFtpServerInfo &Server) const;
    // What was typed goes into the selected entry, or into a new one when
    // none is selected.
    void keepTyped();
    // Writes the entries; false with the message shown.
    bool Store();

    StringTable m_st{QStringLiteral("shrinker")};
    QString m_keyFile;
    TServers m_servers;
    TFtpServerInfo m_selected;
    QStringList m_shown;
    QStringList m_blankDetails; // the details shown with no entry selected
    QGroupBox *gbDetails;
    QLabel *m_labels[5];
};

} // namespace vt
