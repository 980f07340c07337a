#pragma once

#include "common/net/http.h"
#include "common/stringtable.h"
#include "shell/engine/updateinstall.h"
#include "shell/engine/updatelist.h"
#include "ui/formmitinfofenster.h"

#include <QDialog>
#include <array>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace vt {

class tdatenmodul;

// Where updates come from: the list's address, the base of the files, the
// server's credentials, the key that signs the list, and the proxy.
struct UpdateServer {
    QString listUrl;
    QString baseUrl;
    QString user;
    QString password;
    QString publicKey;
    net::Proxy proxy;
    int timeoutMs = 60000;  // longest silence of the server, and longest time for the list
    int minBytesPerSecond = 4096; // a download may take its size at this rate on top of timeoutMs
};

// From the installation settings and the proxy settings.
UpdateServer UpdateServerFromSettings();

// The update manager: a wizard of seven pages that reads the signed update
// list, offers what applies, downloads the chosen parts into "Updates/" and
// installs them.
class tfrmupmanager : public QDialog, public TfrmVT
{
    Q_OBJECT
public:
    explicit tfrmupmanager(tdatenmodul *database, QWidget *parent = nullptr);

    // The check of page 2 without showing the window. It ends at once when
    // the parent window is closed meanwhile (the main window's Exit).
    bool CheckForUpdates();
    // Ends any running transfer and refuses further ones.
    void Abort();

    void SetServer(const UpdateServer &server) { m_server = server; }
    // Starts the upgrader; by default a detached process. Tests replace it.
    std::function<bool(const QString &program, const QStringList &arguments, const QString &folder)> StartUpgrader;
    // The folder of the running program and its upgrader. Tests replace it.
    QString ProgramFolder;

    int CurrentPage() const { return m_page; }
    bool UpdatesFound() const { return m_updatesFound; }
    const UpdateSlots &Slots() const { return m_slots; }
    QString Summary() const { return m_summary; }

    QPushButton *BtnWeiter = nullptr;
    QPushButton *BtnCancel = nullptr;
    QTreeWidget *OvcOutline1 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QPlainTextEdit *MemoInstalliert = nullptr;
    std::array<QPlainTextEdit *, 3> MemoFehler{};
    QLabel *LabelOK1 = nullptr, *LabelOK2 = nullptr, *LabelFehler = nullptr, *LabelOK3 = nullptr;

    void BtnWeiterClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    enum ButtonMode { ModeNext, ModeExit, ModeBusy };
    struct StepLine {
        QLabel *mark = nullptr;
        QLabel *text = nullptr;
    };

    QWidget *makePage(int page, const QStringList &textIds);
    void ApplyLanguage();
    void SetWizardButtons(ButtonMode mode);
    void ShowUpdateStep(int page);
    void ShowErrorPage(const QString &a, const QString &b, const QString &c);
    void Mark(StepLine &line, bool done);
    bool RunCheck();
    bool FetchUpdateList(QString &error);
    void FillOutline();
    void OutlineChanged(QTreeWidgetItem *item);
    void DownloadUpdates();
    bool Download(tupdateinfofelder &slot, const QString &localFile, QString &lastError, int &lastCode, bool &cancelled);
    void InstallUpdates();
    void AddSummary(const QString &text, bool failed);
    void InstallDatabase(tupdateinfofelder &slot);
    void InstallHelp(tupdateinfofelder &slot);
    void InstallDocumentation(tupdateinfofelder &slot);
    void InstallProgram(tupdateinfofelder &slot);
    void InstallSetup(tupdateinfofelder &slot);
    bool mayClose();
    net::Response fetch(net::Request request, net::Hooks hooks = {});
    bool SaveVersion(QString &setting, const QString &version, QString *error);
    // The journaled install of a slot whose version the setting (named key
    // in the settings file) holds.
    InstallCommit CommitFor(QString &setting, const char *key, const tupdateinfofelder &slot, QString *versionError);
    void RelabelOutline();

    tdatenmodul *m_database;
    UpdateServer m_server;
    StringTable m_st{QStringLiteral("upmanager")};
    StringTable m_global{QStringLiteral("global")};
    QStackedWidget *m_pages = nullptr;
    QList<QLabel *> m_texts; // labels whose text ids are in their objectName
    std::array<StepLine, 3> m_checkSteps{};
    std::array<StepLine, 3> m_downloadSteps{};
    StepLine m_installStep{};
    QLabel *m_title = nullptr, *m_subTitle = nullptr, *m_picture = nullptr;
    int m_page = 1;
    ButtonMode m_mode = ModeNext;
    bool m_updatesFound = false;
    bool m_mayClose = false;
    bool m_installError = false;
    bool m_busy = false;
    bool m_fetching = false;      // a transfer runs; Cancel may end it
    bool m_closeAfterFetch = false;
    bool m_aborted = false;
    net::AbortToken m_abort;
    QString m_summary;
    UpdateSlots m_slots;
};

} // namespace vt
