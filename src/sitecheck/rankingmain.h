#pragma once

#include "common/stringtable.h"
#include "sitecheck/engine/queryengines.h"
#include "sitecheck/engine/rankermission.h"
#include "sitecheck/engine/rankreport.h"
#include "ui/formmitinfofenster.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QSplitter;
class QToolBar;

namespace vt {

class IniFile;
class TQueryRun;

// The Ranking Analyzer: at which position the user's domains appear in the
// result lists of search engines for given keywords. The job is a mission
// that is kept in "*.raf" files; the window's own settings live in "rank.ini".
class tfrmrankingmain : public QDialog, public TfrmVT
{
    Q_OBJECT
public:
    enum FileKind { OpenMissionFile, SaveMissionFile, ReportFile, EnginesFile };

    explicit tfrmrankingmain(QWidget *parent = nullptr);
    ~tfrmrankingmain() override;

    // The description its opener gives the window (the info window shows it,
    // and again after each hint); without one the window's name stands.
    void SetDescription(const QString &Description);

    // Asked for every file name; tests answer in place of the file dialogs.
    std::function<QString(FileKind)> ChooseFile;
    // Set when a run ended with results that the user sees as a list.
    std::function<void(const TRankReportInput &)> ShowReportList;

    TRankerMission Mission;
    TEngines EngineList;
    QString MissionFile;
    QString EngineFileName;
    bool CheckForPrefixes = true;
    QStringList Prefixes{QStringLiteral("http://"), QStringLiteral("ftp://"), QStringLiteral("mailto:")};
    bool QualifyURL = false;
    int QueryErrorCount = 0;

    void UpdateControls(bool Flag);
    void ShowMission();
    bool OpenMission(const QString &FileName);
    bool SaveMission();
    void SetMissionFile(const QString &FileName);
    bool AskSaveMission();
    // Switches to another engines file; one without engines is refused with
    // a message and the old file and list stay together.
    bool SetEngineFile(const QString &FileName);
    static QString NormalizeDomain(const QString &Text);
    // The prefix rule or the completion of "www." and "ftp." names.
    void ShowOptions();
    bool AddDomain(const QString &Text);
    // The run; Stop keeps the results of the jobs that ended, Cancel reports nothing.
    void Run();
    TQueryRun *CurrentRun() const { return m_run; }

    QComboBox *cbDomain;
    // Under the name while the prefix rule keeps "&Add" grey: what the name must begin with.
    QLabel *lbAddHint;
    QListWidget *lbDomains, *lbEngines;
    QPlainTextEdit *meKeywords;
    QSpinBox *seMatches;
    QCheckBox *ckbToFile;
    QLineEdit *edFileName, *edEngineFileName;
    QPushButton *btAddDomain, *btDelete, *btClear, *btEngines, *btFileName, *btSelEngineFile, *btStart, *btResults,
        *btClose;
    QMenu *mnReopen;
    // Icon-only buttons over the window's own New, Open, Save, Save As and
    // engines editor actions.
    QToolBar *ToolBar1;
    // The domain panel, the keyword box and the engine box side by side; the
    // first two keep the widths stored in "rank.ini".
    QSplitter *spPanels;

    void reject() override;
    void done(int r) override;

protected:
    void hideEvent(QHideEvent *event) override;
    // Hints of the controls under the mouse become the window description
    // while the info window follows the mouse.
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void applyLanguage();
    QString description() const;
    void loadSettings();
    bool saveSettings(QString *error) const;
    void storeSettings();
    void rememberPanelWidths();
    void chooseEngines();
    void updateAddDomain();
    void showEngineFile();
    void report(const TRankReportInput &Input);
    QDialogButtonBox *okCancelButtons(QDialog *dialog) const;
    void rememberMission(const QString &FileName);
    void fillReopen();
    QString choose(FileKind Kind);
    QString settingsPath() const;

    StringTable m_st{QStringLiteral("rankingmain")};
    QString m_description; // from the opener
    QStringList m_recentMissions, m_recentDomains;
    bool m_reportNamedByMission = false;
    bool m_showing = false;
    bool m_settingsStored = false; // at the window's close; else when it goes
    TQueryRun *m_run = nullptr;
    QLabel *m_labels[8];
    QWidget *m_domainPanel, *m_keywordBox;
    // Widths read from or last shown in the window; 0 while unknown.
    int m_panelWidth = 0, m_keywordWidth = 0;
    QMenu *m_file, *m_tools;
    QAction *m_new, *m_open, *m_save, *m_saveAs, *m_exit, *m_engines, *m_options;
};

} // namespace vt
