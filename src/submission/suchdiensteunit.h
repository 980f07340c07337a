#pragma once

#include "common/stringtable.h"
#include "submission/servicepagehost.h"

#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QToolBar;
class QToolButton;

namespace vt {

class TFieldHint;

class TGrafikButton;
class TServiceGrid;
class TServiceListModel;
class TVTURL;
class tdatenmodul;
class tfrmdetailszumsuchdienst;

// The search-service page of sections 3 (services that allow automatic
// submission) and 4 (services for manual submission): the services of the
// database module in a grid to sort, search, filter and tick, selection
// files, the service dialogs, and the start of both kinds of submission.
//
// The main window creates it once, docks it and calls:
//   InitServiceTable()           once after docking; false: report the failure;
//   SetAutomaticMode(true/false) when it shows section 3 / 4;
//   ListedCount()                for its status bar;
//   SetHandOver(...)             to connect the two submission roads;
//   ApplyLanguage()              runs on its own after every language switch.
// The automatic submission's start command uses SaveCurrentSelection,
// GotoDetailField, MarkSubmittedServices and RefreshSelectionControls.
class TfrmSuchdiensteAuswahl : public QWidget
{
    Q_OBJECT
public:
    enum ListMode { ModeAutomatic = 1, ModeManual = 2 };

    // Neither host nor module may be null.
    TfrmSuchdiensteAuswahl(IServicePageHost *host, tdatenmodul *module, QWidget *parent = nullptr);
    ~TfrmSuchdiensteAuswahl() override;

    // For the main window.
    bool InitServiceTable();
    void SetAutomaticMode(bool automatic);
    int ListMode() const { return m_listMode; }
    int ListedCount() const;
    void SetHandOver(SubmissionHandOver handOver) { m_handOver = std::move(handOver); }
    void ApplyLanguage();

    // For the submission road.
    void SetStep(int step);
    int Step() const { return m_step; }
    void GotoDetailField(int code);
    // Writes "aktuell.suc"; a failure is reported (the selection is then
    // kept in memory for restoring) and gives false.
    bool SaveCurrentSelection();
    // Dates the services the current project's status list says were
    // submitted; returns how many.
    int MarkSubmittedServices();
    void RefreshSelectionControls();
    // The service of the grid's current row, 0 when none.
    int CurrentServiceNr() const;
    // Makes the listed service the grid's current row (the context menu then
    // acts on it); false when it is not listed.
    bool MakeServiceCurrent(int nr);

    // Commands.
    void SuchdiensteFilterSetzenCmdExecute();
    void SuchdiensteAuswahlSpeichernCmdExecute();
    void SuchdiensteAuswahlLadenCmdExecute();
    void SuchdiensteAlleAuswaehlenCmdExecute();
    void SuchdiensteKeinenAuswaehlenCmdExecute();
    void SuchdiensteAutoAnmeldungStartenCmdExecute();
    void SuchdiensteAnmeldehilfeCmdExecute();
    void SuchdiensteDetailsCmdExecute();
    void SuchdiensteStatusSetzenExecute();
    void SuchdiensteStatusLoeschenExecute();
    void SuchdiensteZurStartseiteCmdExecute();
    void SuchdiensteZurAnmeldeseiteCmdExecute();
    // The work of Save and Load selection once the file is chosen.
    bool SaveSelection(const QString &path);
    void LoadSelection(const QString &path);
    // Toggles the tick of a row (the current row with -1).
    void ToggleTick(int row = -1);

    QWidget *PanelDetailSchaltflaechen;
    TGrafikButton *GB_AutoAuswahl, *GB_AutoAnmeld;
    QGroupBox *GroupBoxSuchdiensteAuswahl;
    QLabel *LabelSuchen, *LabelSortierung;
    QLineEdit *SearchEditSuchdienste;
    QComboBox *OvcDbIndexSelect1;
    QToolButton *sbFirst, *sbPrior, *sbNext, *sbLast;
    QCheckBox *CheckBoxNurAuswahl, *CheckBoxFilterAktivieren;
    TServiceGrid *DBTabelle;
    TServiceListModel *Model;
    QGroupBox *GroupBoxGehezu;
    TVTURL *URLHyperlink1, *ManuellURLHyperlink;
    QToolBar *ToolBarSuchdienste;
    QToolButton *TBtnHilfe4;
    // The search field's hint, under the list: it takes no key from the field.
    TFieldHint *SearchHint;
    QMenu *PopupMenuDetails;
    QAction *SuchdiensteFilterSetzenCmd, *SuchdiensteAuswahlSpeichernCmd, *SuchdiensteAuswahlLadenCmd,
        *SuchdiensteAlleAuswaehlenCmd, *SuchdiensteKeinenAuswaehlenCmd, *SuchdiensteAutoAnmeldungStartenCmd,
        *SuchdiensteAnmeldehilfeCmd, *SuchdiensteDetailsCmd, *SuchdiensteStatusSetzen, *SuchdiensteStatusLoeschen,
        *SuchdiensteZurStartseiteCmd, *SuchdiensteZurAnmeldeseiteCmd;
    tfrmdetailszumsuchdienst *frmDetails;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateControls();
    void CreateActions();
    void SetColours();
    void SetListMode(int mode);
    void ShowStep(int step);
    void SetupColumns();
    void IndexChosen();
    void RefreshIndexChooser();
    void SearchTextEdited(const QString &text);
    bool SearchKey(QKeyEvent *event);
    void MoveTo(int move);
    void UpdateNavigation();
    void UpdateLinks();
    void ApplySelectionCheckboxes(QCheckBox *clicked);
    void ShowCount();
    void ModelRefreshed();
    void ShowHintLater(int kind);
    void StatusCommand(int action);
    void RunManualSubmission();
    QString tx(const char *id) const { return m_st.text(QString::fromLatin1(id)); }

    IServicePageHost *m_host;
    tdatenmodul *m_module;
    SubmissionHandOver m_handOver;
    int m_listMode = 0;
    int m_step = 1;
    bool m_selectionClickedBefore = false;
    bool m_running = false;
    int m_keepNr = 0; // the service to keep current across a new query
    // A closed database takes the grid's columns with it; they are set up
    // again with the next list that has them.
    bool m_columnsSetUp = false;
    StringTable m_st{QStringLiteral("suchdienste")};
};

} // namespace vt
