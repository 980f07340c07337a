#pragma once

#include "common/stringtable.h"
#include "sitecheck/engine/filelist.h"
#include "sitecheck/toolentry.h"
#include "ui/formmitinfofenster.h"

#include <QDialog>
#include <QPointer>

#include <vector>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QSplitter;
class QTabWidget;
class QToolButton;
class QModelIndex;
class QTreeView;
class QTreeWidget;
class QFileSystemModel;

namespace vt {

class TURLTreeModel;
class TfrmActionSelect;
class TfrmStrelvpOptions;

// The progress box of a run: the tool's caption, a bar with "n of m" and Cancel.
class TfrmWebsiteKorvexSplash : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmWebsiteKorvexSplash(QWidget *parent);
    QLabel *lbTool, *lbCount;
    QProgressBar *pbProgress;
    QPushButton *btCancel;
    std::function<void()> OnCancel;

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    StringTable m_st{QStringLiteral("sitechecker")};
};

// The site checker hub: the user gives a root (a local page or a URL), the
// hub runs the chosen tools one after another through their entries, docks
// each tool's result into a tab, draws the checked URLs as a tree and writes
// the combined report.
class TfrmWebsiteKorvexMain : public QDialog, public TfrmVT
{
    Q_OBJECT
public:
    // Tools in the order link checker, HTML validator, load-time checker,
    // popularity checker, code shrinker (tool numbers 1 ... 5).
    explicit TfrmWebsiteKorvexMain(QWidget *parent = nullptr, std::vector<TSiteTool> Tools = DefaultTools());
    ~TfrmWebsiteKorvexMain() override;

    static std::vector<TSiteTool> DefaultTools();

    // The description its opener gives the window (the info window shows it,
    // and again after each hint); without one it describes itself.
    void SetDescription(const QString &Description);

    QString RootURL() const { return m_root; }
    TFileList &FileList() { return m_fileList; }
    bool Cancelled() const { return m_cancelled; }
    TfrmActionSelect *ActionSelect() const { return m_actionSelect; }
    TfrmStrelvpOptions *Options() const { return m_options; }
    QTabWidget *ReportTabs() const { return pcReport; }
    QTreeView *URLTree() const { return tvURLTree; }
    TURLTreeModel *URLTreeModel() const { return m_urlTree; }
    TfrmWebsiteKorvexSplash *ProgressBox() const { return m_splash; }

    // Choose the tool set, then run (false when the chooser was cancelled).
    bool OpenURL(const QString &Url);
    bool OpenFile(const QString &Path);
    void InspectSite(int Tool);
    // Runs a tool action (as its menu item does).
    void Inspect(int Tool);

    // The combined report; false with a message when it cannot be written.
    bool SaveReport(const QString &FileName);
    QString ReportTag(const QString &Tag);

    void ToolStart(const QString &Caption);
    void ToolProgress(int Position, int Maximum, bool &Continue);
    void ToolEnd();

    void ShowURLTreeAsList();
    void ClearURLTree();
    // The explorer's file list shows the HTML files of Folder.
    void ListFolder(const QString &Folder);
    QTreeWidget *FileListView() const { return lvFiles; }
    void ShowURLTreeAsHierarchy();
    // Told on the thread that builds the hierarchy, after each row: the rows
    // done and the nodes made so far.
    std::function<void(int Rows, int Nodes)> OnHierarchyProgress;
    // Opens a page of the site in the HTML validator.
    void OpenInValidator(const QString &Url);

    QAction *aChecker, *aValidator, *aLoadTime, *aPopul, *aShrinker, *aInspect, *aSaveReport, *aOpenFile, *aOpenURL,
        *aToolOptions, *aToolsConfig, *aViewExplorer, *aViewURLTree, *aOpenFromTree, *aAsList, *aAsHierarchy;

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void buildMenus();
    void refreshFolders();
    void buildPanels();
    void applyLanguage();
    QString description() const;
    void setRoot(const QString &Root);
    void addRecent(const QString &Key, const QString &Value);
    void rebuildRecentMenus();
    void runEntry(int Index, TFileList *Files);
    bool chooseTool(int &Tool);
    void setBusy(bool Busy);
    void updatePanels();
    void placePanels();
    void openFromTree();
    const struct TWebFileInfo *treeInfo(const QModelIndex &Node) const;
    void treeShown();
    void saveState();

    std::vector<TSiteTool> m_tools;
    TFileList m_fileList;
    QString m_root;
    QString m_description; // from the opener
    bool m_cancelled = false;
    bool m_running = false;
    bool m_placed = false; // the panels have their widths
    int m_explorerWidth = 200, m_treeWidth = 200;
    TfrmActionSelect *m_actionSelect;
    TfrmStrelvpOptions *m_options;
    QPointer<TfrmWebsiteKorvexSplash> m_splash;
    QWidget *m_body;
    QWidget *m_menuBar;
    QWidget *m_toolBar;
    QSplitter *m_splitter;
    QSplitter *m_left;
    QWidget *pnExplorer;
    QTreeView *tvFolders;
    QFileSystemModel *m_folders;
    QTreeWidget *lvFiles;
    QTreeView *tvURLTree;
    TURLTreeModel *m_urlTree;
    QTabWidget *pcReport;
    QWidget *m_tabs[5];
    QLabel *m_status;
    QMenu *mmFiles, *mmURLs;
    QToolButton *tbRecentFiles, *tbRecentURLs;
    StringTable m_st{QStringLiteral("sitechecker")};
};

} // namespace vt
