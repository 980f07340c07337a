#pragma once

#include "common/inifile.h"
#include "common/messages.h"
#include "common/stringtable.h"
#include "data/servicedatabase.h"
#include "submission/engine/assistantforms.h"
#include "ui/embeddedbrowser.h"
#include "ui/formmitinfofenster.h"

#include <QDialog>
#include <QToolButton>
#include <array>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QMenuBar;
class QProgressBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace vt {

class TVTProjectData;
class tdatenmodul;

// A button that carries one website detail (its hint) into a field of the
// page: dragged onto the browser, the value goes into the field where the
// mouse is released; clicked from the keyboard, it goes to the clipboard.
// A mouse press alone does not press it.
class TDragDropSpeedbutton : public QToolButton
{
    Q_OBJECT
public:
    explicit TDragDropSpeedbutton(QWidget *parent = nullptr);
    QString Value() const { return toolTip(); }
    bool Dragging() const { return m_dragging; }

signals:
    // The drag ended over the screen point; the window decides what is there.
    void dropped(const QPoint &globalPos, const QString &value);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_dragging = false;
    bool m_moved = false;
};

// The Submission Assistant: the services to submit to by hand on the left,
// the embedded browser on the right. For the selected service it opens the
// submission page, fills the service's form with the website's details,
// transfers it and records the submission (submission date, the project's
// status list and RunStatusReport).
//   TfrmBrowserAnmeldung assistant(datenmodul, &project, parent);
//   assistant.SetServices(services);
//   assistant.exec();
class TfrmBrowserAnmeldung : public QDialog, public TfrmVT
{
    Q_OBJECT
public:
    static constexpr int kDragButtons = 12;

    TfrmBrowserAnmeldung(tdatenmodul *module, TVTProjectData *project, QWidget *parent = nullptr);
    ~TfrmBrowserAnmeldung() override;

    // The services to offer, state open.
    void SetServices(const QList<ServiceRecord> &services);
    // The search-service page's context menu, shown on the service list
    // without its last three items (separator, select all, select none);
    // makeCurrent moves the page to a service so the menu acts on it.
    void SetServiceMenu(QMenu *menu, std::function<void(int nr)> makeCurrent);

    // Actions.
    void aNavigateExecute();
    void aFillSelectedExecute();
    void aSubmitExecute();
    void aClearFormExecute();
    void aSubmitAllExecute();
    void aStatusSetzenExecute();
    void aDeleteURLExecute();
    void aLoadListExecute();
    void aSaveListExecute();
    void aFirstExecute();
    void aPriorExecute();
    void aNextExecute();
    void aLastExecute();
    void aExitExecute();
    void NavigateToAddress();
    void BackExecute();
    void ForwardExecute();
    void StopExecute();
    // The work of Load and Save list once the file is chosen.
    bool LoadList(const QString &path);
    bool SaveList(const QString &path);
    // Puts value into the text field at a point of the browser widget.
    bool InsertValueAt(const QPoint &browserPoint, const QString &value);

    // State, for the starter and for tests.
    int NodeCount() const;
    QString NodeText(int row) const;
    AssistantNodeState NodeState(int row) const;
    void SelectNode(int row); // -1: none
    int SelectedRow() const;
    const AssistantFieldList &FieldList() const { return m_fieldList; }
    const QStringList &History() const { return m_history; }
    int HistoryPosition() const { return m_historyPos; }
    bool Busy() const { return m_busy > 0; }

    bool RememberResubmit() const { return m_rememberResubmit; }
    bool DoResubmit() const { return m_doResubmit; }
    bool RememberDelete() const { return m_rememberDelete; }
    bool RememberClearForm() const { return m_rememberClearForm; }
    void SetRememberResubmit(bool value);
    void SetDoResubmit(bool value);
    void SetRememberDelete(bool value);
    void SetRememberClearForm(bool value);

    // A message with a "do not show again" box; *dontShow goes in and out.
    static MsgButton MessageDlgDontShowAgain(const QString &text, MsgType type, int buttons, bool *dontShow);

    QTreeWidget *tvURLs;
    TEmbeddedBrowser *wbBrowser;
    QComboBox *URLs;
    QLabel *LabelAddress;
    QCheckBox *chkBoxBrowserStart;
    std::array<TDragDropSpeedbutton *, kDragButtons> DragButtons{};
    QMenuBar *MenuBar;
    QAction *aNavigate, *aFillSelected, *aSubmit, *aClearForm, *aSubmitAll, *aStatusSetzen, *aDeleteURL,
        *aLoadList, *aSaveList, *aFirst, *aPrior, *aNext, *aLast, *aExit, *aHelpContent, *BackAction,
        *ForwardAction, *StopAction, *RefreshAction;
    std::array<QLabel *, 4> StatusPanels{};
    QProgressBar *ProgressBar;
    QLabel *ProgressLabel;

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    enum class Outcome { Done, NotLoaded, Failed, Missing, Gone };
    class BusyScope;

    void CreateControls();
    void CreateActions();
    void ApplyLanguage();
    void FormActivate();
    void RestorePlacement();
    void SavePlacement();
    void WriteSwitch(const char *key, bool value);

    QTreeWidgetItem *itemById(int id) const;
    QTreeWidgetItem *selectedItem() const;
    int idOf(QTreeWidgetItem *item) const;
    void setState(QTreeWidgetItem *item, AssistantNodeState state);
    std::optional<ServiceRecord> serviceOf(QTreeWidgetItem *item) const;
    void MarkMissingServices();
    void tvURLsChange();
    void UpdateNavigationButtons();
    void UpdateActions();
    void UpdateSubmittedCount();
    void UpdateHistoryButtons();
    void MoveTo(int row);
    void makeServiceCurrent(const ServiceRecord &service);

    Outcome Navigate();
    Outcome FillSelected();
    Outcome Submit();
    bool pageReady(const ServiceRecord &service) const;
    bool WaitForBrowser(int serial);
    bool FlagAsSubmitted(const ServiceRecord &service);
    bool runScript(const QJsonObject &arguments, QVariant *result);
    void notLoaded();
    int timeoutMs() const;

    void beforeNavigate(const QUrl &url);
    void showProgress(int percent);
    void clearProgress();
    void dragDropped(const QPoint &globalPos, const QString &value);
    void buttonClicked(TDragDropSpeedbutton *button);
    QString detailValue(int tag) const;
    void finishExit();
    QString tx(const char *id) const { return m_st.text(QString::fromLatin1(id)); }

    tdatenmodul *m_module;
    TVTProjectData *m_project;
    StringTable m_st{QStringLiteral("browseranmeldung")};
    IniFile m_store;
    QMenu *m_serviceMenu = nullptr;
    std::function<void(int)> m_makeCurrent;
    AssistantFieldList m_fieldList;
    QStringList m_history;
    int m_historyPos = -1;
    bool m_addressTyped = false;
    bool m_rememberResubmit = false;
    bool m_doResubmit = true;
    bool m_rememberDelete = false;
    bool m_rememberClearForm = false;
    int m_busy = 0;
    int m_nextId = 1;
    bool m_exitRequested = false;
    bool m_stopRequested = false;
    bool m_activated = false;
};

} // namespace vt
