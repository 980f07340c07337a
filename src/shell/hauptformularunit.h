#pragma once

#include "common/stringtable.h"
#include "data/projectdata.h"
#include "shell/filechooser.h"
#include "shell/engine/recentfiles.h"
#include "shell/sectionpages.h"
#include "ui/formmitinfofenster.h"

#include <QMainWindow>
#include <array>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QStackedWidget;

namespace vt {

class TElidedLabel;
class TGrafikButton;
class TGrafikPanel;
class TStatusView;

// The program's main window: seven section buttons, the four docked pages,
// the status bar and the menus; it holds the current project and runs the
// program's start and end.
class TfrmHauptFormular : public QMainWindow, public TfrmVT
{
    Q_OBJECT
public:
    explicit TfrmHauptFormular(TMainWindowParts parts = {}, QWidget *parent = nullptr);
    ~TfrmHauptFormular() override;

    // False when the window could not set itself up (the data folder); the
    // program then ends.
    bool CreatedOk() const { return m_createdOk; }

    // Sections 1 website details, 2 META tags, 3 automatic and 4 manual
    // submission, 5 status report, 6 site checker, 7 Ranking Analyzer.
    void ShowSection(int section);
    int CurrentSection() const { return m_currentSection; }
    int VisiblePage() const;

    TVTProjectData *CurrentProject() { return m_currentProject; }
    TVTProjectContainer &VTProjectContainer() { return m_container; }
    IDetailsPage *DetailsPage() { return m_detailsPage.get(); }
    IServicePage *ServicePage() { return m_servicePage.get(); }
    TStatusView *StatusViewPage() { return m_statusView; }

    // Project commands.
    void NewDefaultProject();
    bool NewProject(bool ResetDates);
    bool OpenProject(const QString &FileName, QString &OpenedName);
    bool SaveProject(const QString &FileName);
    bool SaveProjectAs(QString &FileName);
    bool ApplyProjectDates(TVTProjectData &Project);
    void SetTitle(const QString &FileName);
    void DateiNeuCmdExecute();
    void DateiOeffnenCmdExecute();
    void DateiSpeichernCmdExecute();
    void DateiSpeichernUnterCmdExecute();
    const TRecentFiles &FileMenuList() const { return m_recentFiles; }

    // Language items: 1 English, 2 German, 3 French.
    void ChooseLanguage(int language);
    // The user-database check item; the tick goes back when the switch fails.
    void DateiBenutzerDatenbankExecute(bool useUserDatabase);
    void RunTool(const QString &tool);

    // Status bar panels 0 (database), 1 (count), 2 (section text or hint).
    QString StatusPanelText(int panel) const;
    void SetStatusText(const QString &text) { setStatusPanel(2, text); }
    // Panel 1: the count of listed services.
    void SetCountText(const QString &text) { setStatusPanel(1, text); }
    // A command of the menus by its name ("DateiNeuCmd", ...).
    QAction *Action(const QString &name) const { return m_actions.value(name); }

    // A later start of the program asks for the window.
    void BringToFront();

    void SetFileChooser(std::unique_ptr<IFileChooser> chooser) { m_fileChooser = std::move(chooser); }
    IFileChooser &FileChooser() { return *m_fileChooser; }

    // The close question and save offers; true when the window may close.
    bool FormCloseQuery();

    TGrafikButton *SectionButton(int section) const;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The hint of the control under the mouse: status panel 2, and the
    // description when the info window follows the mouse.
    void ApplicationHint(const QString &hint);
    void FormShow();
    void FormClose();
    void ResetState();
    void restorePlacement();
    void savePlacement() const;
    void ApplyLanguage();
    void createMenus();
    void createPanels();
    void SelectMainButton(int section);
    // The description made of these texts of the window, now and in the
    // language the user switches to.
    void describe(const QStringList &ids);
    void setStatusPanel(int panel, const QString &text);
    void updateRecentMenu();
    QString untitledName() const;
    bool isUntitled(const QString &fileName) const;
    // Yes saves (and goes on only when the save worked), No discards, Cancel
    // and Escape keep everything as it is; false: stop here.
    bool offerToSaveChanges(const QString &namedQuestion, const QString &untitledQuestion);
    void showToolModally(const QString &tool);
    void applyLanguageToDefaultProject();

    TMainWindowParts m_parts;
    StringTable m_st{QStringLiteral("hauptformular")};
    bool m_createdOk = true;
    bool m_shown = false;
    bool m_firstPaint = true;
    // The section of the page shown (1 to 5); the modal tools of sections 6
    // and 7 leave it as it is.
    int m_currentSection = 0;
    QStringList m_descriptionIds;

    TVTProjectContainer m_container;
    TVTProjectData *m_currentProject = nullptr;
    std::unique_ptr<TStatusbericht> m_runStatusReport;
    TRecentFiles m_recentFiles;
    std::unique_ptr<IFileChooser> m_fileChooser;

    TGrafikPanel *PN_Buttons = nullptr;
    TGrafikPanel *GPN_Main = nullptr;
    std::array<TGrafikButton *, 7> m_buttons{};
    QStackedWidget *m_pages = nullptr;
    QWidget *PanelKenndaten = nullptr;
    QWidget *PanelMetaTags = nullptr;
    QWidget *PanelSuchdiensteAuswahl = nullptr;
    TStatusView *m_statusView = nullptr;
    std::unique_ptr<IDetailsPage> m_detailsPage;
    std::unique_ptr<IServicePage> m_servicePage;
    std::array<TElidedLabel *, 3> m_statusPanels{};

    QHash<QString, QAction *> m_actions;
    QHash<QString, QMenu *> m_menus;
    std::array<QAction *, 3> m_languageItems{};
    QAction *m_recentSeparator = nullptr;
    QList<QAction *> m_recentActions;
};

} // namespace vt
