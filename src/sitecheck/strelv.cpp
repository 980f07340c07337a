/*
 * Drives the site tools from one window: the user picks a page or folder file, and InspectSite
 * runs the chosen tools on it one after another. The link checker normally goes first because it
 * fills m_fileList, which the other tools then work through. Each tool reports through ToolStart,
 * ToolProgress and ToolEnd, which own the progress box, and its Cancel comes back as m_cancelled.
 * m_running keeps a second run from starting while the first still handles events. Tool numbers
 * are 1 to 5 in menus and in the selection, with 0 for several tools, but 0 to 4 as indexes into
 * m_tools and m_tabs.
 */
#include "sitecheck/strelv.h"

#include "common/globvars.h"
#include "common/inifile.h"
#include "common/messages.h"
#include "sitecheck/actionselect.h"
#include "sitecheck/checkeroptionspage.h"
#include "sitecheck/checkini.h"
#include "sitecheck/chkmain.h"
#include "sitecheck/engine/checkoptions.h"
#include "sitecheck/engine/htmltext.h"
#include "sitecheck/engine/linkchecker.h"
#include "sitecheck/engine/reporter.h"
#include "sitecheck/engine/urltree.h"
#include "sitecheck/engineseditor.h"
#include "sitecheck/ltmain.h"
#include "sitecheck/popularity.h"
#include "sitecheck/shrmain.h"
#include "sitecheck/shropt.h"
#include "sitecheck/strelvoptions.h"
#include "sitecheck/urldlg.h"
#include "sitecheck/valmain.h"
#include "sitecheck/valoptions.h"
#include "ui/languagefollow.h"

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QShortcut>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <atomic>
#include <climits>
#include <thread>

namespace vt {

namespace {

// Applied when a recent list is read as well as when it is written.
const int kRecentMax = 10;

// A file of the explorer's list: sorts by name without regard to case, by
// size as a number and by date, not by the texts shown.
class TExplorerItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Compares the raw values ListFolder stores under UserRole. As texts, "10 KB" would come
    // before "9 KB". An item outside a tree has no sort column and is compared by name.
    bool operator<(const QTreeWidgetItem &other) const override
    {
        switch (treeWidget() ? treeWidget()->sortColumn() : 0) {
        case 1:
            return data(1, Qt::UserRole).toLongLong() < other.data(1, Qt::UserRole).toLongLong();
        case 2:
            return data(2, Qt::UserRole).toDateTime() < other.data(2, Qt::UserRole).toDateTime();
        default:
            return text(0).compare(other.text(0), Qt::CaseInsensitive) < 0;
        }
    }
};

// The hub's section in the store it shares with the tools.
const QString kSection = QStringLiteral("HAUPT");

// A file's date in the explorer's list, in the interface language.
QString fileDateText(const QDateTime &Date)
{
    return QLocale().toString(Date, QLocale::ShortFormat);
}

// A report tab is shown and enabled together: the arrow keys pass over a
// hidden tab, as the mouse does.
void showTab(QTabWidget *Tabs, int Index, bool Shown)
{
    Tabs->setTabVisible(Index, Shown);
    Tabs->setTabEnabled(Index, Shown);
}

// A file's size there: whole kilobytes, written as the interface language
// writes numbers and units.
QString sizeText(const StringTable &Strings, qint64 Kilobytes)
{
    return Strings.text(QStringLiteral("SizeKB")).arg(QLocale().toString(Kilobytes));
}

// The URL tree as the hub draws it: one picture per kind of node, shared by
// every node of that kind, and broken links in red.
class TDrawnURLTree : public TURLTreeModel
{
public:
    TDrawnURLTree(const QStyle *Style, QObject *parent)
        : TURLTreeModel(parent)
        , m_skipped(Style->standardIcon(QStyle::SP_ArrowRight))
        , m_reached(Style->standardIcon(QStyle::SP_FileIcon))
        , m_broken(Style->standardIcon(QStyle::SP_MessageBoxCritical))
    {
    }

    // Picture and text colour are decided here, the remaining roles by the base model. A kind
    // without a picture gets an empty value.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DecorationRole) {
            switch (Kind(index)) {
            case nkSkipped: return m_skipped;
            case nkReached: return m_reached;
            case nkBroken: return m_broken;
            default: return {};
            }
        }
        if (role == Qt::ForegroundRole && Kind(index) == nkBroken)
            return QColor(Qt::red);
        return TURLTreeModel::data(index, role);
    }

private:
    QIcon m_skipped, m_reached, m_broken;
};

} // namespace

// ---------------------------------------------------------------------------

TfrmWebsiteKorvexSplash::TfrmWebsiteKorvexSplash(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmWebsiteKorvexSplash"));
    setWindowTitle(m_st.text(QStringLiteral("SplashCaption")));
    auto *layout = new QVBoxLayout(this);
    lbTool = new QLabel(this);
    pbProgress = new QProgressBar(this);
    pbProgress->setRange(0, 100);
    pbProgress->setTextVisible(false);
    lbCount = new QLabel(pbProgress);
    lbCount->setAlignment(Qt::AlignCenter);
    // A layout inside the bar lays the count over its whole area; the bar's own percentage text is
    // switched off for that.
    auto *bar = new QVBoxLayout(pbProgress);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addWidget(lbCount);
    btCancel = new QPushButton(m_st.text(QStringLiteral("btCancel")), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    layout->addWidget(lbTool);
    layout->addWidget(pbProgress);
    layout->addWidget(btCancel, 0, Qt::AlignHCenter);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::close);
    setMinimumWidth(355);
}

// The Cancel button, the window's close box and Escape end up here, so cancelling has one path.
// OnCancel is empty once ToolEnd has let go of the box, hence the test.
void TfrmWebsiteKorvexSplash::closeEvent(QCloseEvent *event)
{
    if (OnCancel)
        OnCancel();
    QDialog::closeEvent(event);
}

// QDialog calls this for Escape; going through close makes closeEvent run and with it OnCancel.
void TfrmWebsiteKorvexSplash::reject()
{
    close();
}

// ---------------------------------------------------------------------------

std::vector<TSiteTool> TfrmWebsiteKorvexMain::DefaultTools()
{
    // The order is fixed: InspectSite, the report tabs and ReportTag address the tools by these
    // positions. Tool number 3, for example, is entry 2, the load time.
    std::vector<TSiteTool> tools(5);
    tools[0] = {QStringLiteral("ActChecker"), &LinkCheckerEntry, &ChkReportToStrings,
                [](QWidget *parent) -> IToolOptionsPage * { return new TCheckerOptionsPage(false, parent); }};
    tools[1] = {QStringLiteral("ActValidator"), &ValidatorEntry, &ValidatorReport,
                [](QWidget *parent) -> IToolOptionsPage * { return new TfrmValOptions(parent); }};
    tools[2] = {QStringLiteral("ActLoad"), &LoadTimeEntry, &LTReportToStrings,
                [](QWidget *parent) -> IToolOptionsPage * { return new TCheckerOptionsPage(true, parent); }};
    tools[3] = {QStringLiteral("ActPopul"), &PopularityEntry, &PopularityReport,
                [](QWidget *parent) -> IToolOptionsPage * { return new TPopularityOptionsPage(parent); }};
    tools[4] = {QStringLiteral("ActShrinker"), &ShrinkerEntry, &ShrinkerReport,
                [](QWidget *parent) -> IToolOptionsPage * { return new TfrmShrOptions(parent); }};
    return tools;
}

TfrmWebsiteKorvexMain::TfrmWebsiteKorvexMain(QWidget *parent, std::vector<TSiteTool> Tools)
    : QDialog(parent, Qt::Window)
    , TfrmVT(this)
    , m_tools(std::move(Tools))
{
    setObjectName(QStringLiteral("frmWebsiteKorvexMain"));
    // A shorter list is filled up with empty tools, so indexes 0 to 4 are valid; runEntry and
    // ReportTag skip a tool without functions.
    m_tools.resize(5);
    m_actionSelect = new TfrmActionSelect(this);
    m_actionSelect->LoadState();
    m_options = new TfrmStrelvpOptions(m_tools, this);
    buildMenus();
    buildPanels();
    // An empty root disables the tool actions. They have to exist by now, so this follows
    // buildMenus.
    setRoot(QString());
    resize(790, 560); // fits the smallest screen the program runs on
    // This handler holds a pointer to the hub, so the destructor has to take it out again.
    ValidatorOpener() = [this](const QString &url) { OpenInValidator(url); };
    FollowLanguage(this, [this] { applyLanguage(); });
}

TfrmWebsiteKorvexMain::~TfrmWebsiteKorvexMain()
{
    // The opener captured this window; a call after its destruction would reach a dead object.
    ValidatorOpener() = nullptr;
    // The validator outlives the hub: it must not keep reading its page list.
    if (TfrmValidator *validator = ValidatorWindow(); validator && validator->PageList == &m_fileList)
        validator->PageList = nullptr;
}

// Creates the actions first and then places the same objects in both menus and tool bar, so
// enabling or renaming one shows in both. It also creates the window's layout, which buildPanels
// extends.
void TfrmWebsiteKorvexMain::buildMenus()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *menuBar = new QMenuBar(this);
    m_menuBar = menuBar;
    layout->setMenuBar(menuBar);
    auto *toolBar = new QToolBar(this);
    m_toolBar = toolBar;
    layout->addWidget(toolBar);

    // The object name doubles as the key of the action's text in applyLanguage, so it can't be
    // changed alone.
    auto make = [this](const char *name, QKeySequence key = {}) {
        auto *a = new QAction(this);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty())
            a->setShortcut(key);
        return a;
    };
    aOpenFile = make("sbOpenFile", QKeySequence(Qt::CTRL | Qt::Key_O));
    aOpenFile->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    aOpenURL = make("sbOpenURL", QKeySequence(Qt::CTRL | Qt::Key_U));
    aOpenURL->setIcon(style()->standardIcon(QStyle::SP_DriveNetIcon));
    aSaveReport = make("btSaveHTML");
    aSaveReport->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    // Enabled by InspectSite when a run ends without being cancelled.
    aSaveReport->setEnabled(false);
    aChecker = make("aChecker", QKeySequence(Qt::CTRL | Qt::Key_L));
    aValidator = make("aValidator", QKeySequence(Qt::CTRL | Qt::Key_D));
    aLoadTime = make("aLoadTime", QKeySequence(Qt::CTRL | Qt::Key_T));
    aPopul = make("aPopul", QKeySequence(Qt::CTRL | Qt::Key_P));
    aShrinker = make("aShrinker", QKeySequence(Qt::CTRL | Qt::Key_H));
    aInspect = make("aInspect", QKeySequence(Qt::CTRL | Qt::Key_A));
    aToolOptions = make("aToolOptions");
    aToolsConfig = make("aToolsConfig");
    aViewExplorer = make("aViewExplorer", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    aViewURLTree = make("aViewURLTree", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_U));
    aOpenFromTree = make("aOpenFromTree");
    aAsList = make("aAsList");
    aAsHierarchy = make("aAsHierarchy");
    aViewExplorer->setCheckable(true);
    aViewURLTree->setCheckable(true);

    const QList<QAction *> toolActions{aChecker, aValidator, aLoadTime, aPopul, aShrinker, aInspect};
    // Parallel to toolActions. Numbers 1 to 5 name one tool, 0 at the end stands for the combined
    // check. The number is also kept as the action's data for the explorer's context menu.
    const int tags[6] = {1, 2, 3, 4, 5, 0};
    for (int i = 0; i < 6; ++i) {
        const int tag = tags[i];
        toolActions[i]->setData(tag);
        connect(toolActions[i], &QAction::triggered, this, [this, tag] { Inspect(tag); });
    }
    connect(aOpenFile, &QAction::triggered, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, m_st.text(QStringLiteral("SelectHtml")), QString(),
                                                          m_st.text(QStringLiteral("HtmlFilter")));
        if (!path.isEmpty())
            OpenFile(path);
    });
    connect(aOpenURL, &QAction::triggered, this, [this] {
        IniFile ini(CheckIniPath());
        ini.load();
        const QString answer = AskURL(this, ReadIniList(ini, kSection, QStringLiteral("RecentURLs"), {}, kRecentMax));
        // An empty or blank answer opens nothing; otherwise the address is normalized before it
        // becomes the root and enters the recent list.
        if (!answer.trimmed().isEmpty())
            OpenURL(QString::fromStdString(NormalizeURL(answer.trimmed().toStdString())));
    });
    connect(aSaveReport, &QAction::triggered, this, [this] {
        // The dialog starts at the last report written.
        IniFile ini(CheckIniPath());
        ini.load();
        QString start = ini.readString(kSection, QStringLiteral("sdSaveHTML.FileName"));
        if (start.isEmpty())
            start = ini.readString(kSection, QStringLiteral("sdSaveHTML.InitialDir"));
        const QString name = QFileDialog::getSaveFileName(this, m_st.text(QStringLiteral("SelectHtml")), start,
                                                          m_st.text(QStringLiteral("HtmlFilter")));
        // A name without a suffix gets one: "report" is saved as "report.htm", while "report.html"
        // stays as typed.
        if (!name.isEmpty())
            SaveReport(QFileInfo(name).suffix().isEmpty() ? name + QStringLiteral(".htm") : name);
    });
    connect(aToolOptions, &QAction::triggered, m_options, [this] { m_options->exec(); });
    connect(aToolsConfig, &QAction::triggered, this, [this] {
        // ConfigMode holds just while this dialog is open. Left on, it would still be set when
        // chooseTool shows the same dialog to start a check.
        m_actionSelect->ConfigMode = true;
        m_actionSelect->ShowActionDialog();
        m_actionSelect->ConfigMode = false;
    });

    QMenu *file = menuBar->addMenu(QString());
    file->setObjectName(QStringLiteral("mnFile"));
    file->addAction(aOpenFile);
    // The two recent menus get no object name, so applyLanguage gives them their titles
    // separately.
    mmFiles = file->addMenu(QString());
    file->addAction(aOpenURL);
    mmURLs = file->addMenu(QString());
    file->addSeparator();
    file->addAction(aSaveReport);
    file->addSeparator();
    QAction *exit = file->addAction(QString(), this, &QWidget::close);
    exit->setObjectName(QStringLiteral("aExit"));
    QMenu *tools = menuBar->addMenu(QString());
    tools->setObjectName(QStringLiteral("mnTools"));
    tools->addActions(toolActions);
    QMenu *options = menuBar->addMenu(QString());
    options->setObjectName(QStringLiteral("mnOptions"));
    options->addAction(aToolOptions);
    options->addAction(aToolsConfig);
    QMenu *view = menuBar->addMenu(QString());
    view->setObjectName(QStringLiteral("mnView"));
    view->addAction(aViewExplorer);
    view->addAction(aViewURLTree);

    // The recent lists drop down from the tool bar beside their open buttons.
    auto recentButton = [toolBar](QMenu *menu, const char *name) {
        auto *button = new QToolButton(toolBar);
        button->setObjectName(QString::fromLatin1(name));
        button->setMenu(menu);
        button->setPopupMode(QToolButton::InstantPopup);
        button->setArrowType(Qt::DownArrow);
        // The button already shows a down arrow as its picture; the style's menu indicator would
        // add a second one.
        button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
        toolBar->addWidget(button);
        return button;
    };
    toolBar->addAction(aOpenFile);
    tbRecentFiles = recentButton(mmFiles, "tbRecentFiles");
    toolBar->addAction(aOpenURL);
    tbRecentURLs = recentButton(mmURLs, "tbRecentURLs");
    toolBar->addAction(aSaveReport);
    toolBar->addSeparator();
    toolBar->addActions(toolActions);
    // Comes last because it enables or disables the two recent buttons created just above.
    rebuildRecentMenus();
}

// Builds the window below the tool bar: explorer and URL tree on the left, report tabs on the
// right, status line at the bottom. Then it restores the stored view. The order matters near the
// end, where signals connected earlier are meant to fire and others are connected late so that
// they don't.
void TfrmWebsiteKorvexMain::buildPanels()
{
    m_body = new QWidget(this);
    auto *bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Horizontal, m_body);
    bodyLayout->addWidget(m_splitter);
    // The cast relies on buildMenus having installed a QVBoxLayout. m_body is the part setBusy
    // disables during a run.
    static_cast<QVBoxLayout *>(layout())->addWidget(m_body, 1);

    m_left = new QSplitter(Qt::Horizontal, m_splitter);
    // The explorer: folders above the HTML files of the chosen folder.
    pnExplorer = new QWidget(m_left);
    auto *explorer = new QVBoxLayout(pnExplorer);
    explorer->setContentsMargins(0, 0, 0, 0);
    auto *folders = new QSplitter(Qt::Vertical, pnExplorer);
    explorer->addWidget(folders);
    m_folders = new QFileSystemModel(this);
    m_folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_folders->setRootPath(QDir::rootPath());
    tvFolders = new QTreeView(folders);
    tvFolders->setModel(m_folders);
    // Leaves the name column and hides the file model's further ones, such as size and date.
    for (int c = 1; c < m_folders->columnCount(); ++c)
        tvFolders->hideColumn(c);
    tvFolders->header()->hide();
    lvFiles = new QTreeWidget(folders);
    lvFiles->setObjectName(QStringLiteral("lvFiles"));
    lvFiles->setRootIsDecorated(false);
    lvFiles->setColumnCount(3);
    lvFiles->setSortingEnabled(true);
    lvFiles->sortByColumn(0, Qt::AscendingOrder);
    // The sorted column clicked again turns the order; another one sorts ascending.
    for (int c = 0; c < 3; ++c)
        lvFiles->headerItem()->setData(c, Qt::InitialSortOrderRole, int(Qt::AscendingOrder));
    lvFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvFiles->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The popularity tool is missing here on purpose of use: these entries open local files, and
    // InspectSite never runs that tool on a local root.
    const QList<QAction *> inspectActions{aChecker, aValidator, aLoadTime, aShrinker, aInspect};
    for (QAction *a : inspectActions) {
        // Separate actions and not the shared ones, since these first make the selected file the
        // root. The "Popup" ending is five letters long, which applyLanguage cuts off to find the
        // text of the original action.
        auto *item = new QAction(lvFiles);
        item->setObjectName(a->objectName() + QStringLiteral("Popup"));
        const int tag = a->data().toInt();
        connect(item, &QAction::triggered, this, [this, tag] {
            const auto selected = lvFiles->selectedItems();
            // The list allows several files to be selected, but a check has a single root; with
            // none or more than one selected nothing happens.
            if (selected.size() != 1)
                return;
            const QString path = selected.first()->data(0, Qt::UserRole).toString();
            const TCheckIniFailures failures;
            // Goes to Inspect without chooseTool, because the menu entry has already named the
            // tool.
            setRoot(QUrl::fromLocalFile(path).toString());
            addRecent(QStringLiteral("RecentFiles"), path);
            Inspect(tag);
        });
        lvFiles->addAction(item);
    }
    // Connected before the start folder is chosen below, so that choosing it fills the file list.
    connect(tvFolders->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &i) { ListFolder(m_folders->filePath(i)); });
    // A widget shortcut: F5 refreshes while the folder tree itself has the focus.
    auto *refresh = new QShortcut(QKeySequence(Qt::Key_F5), tvFolders, nullptr, nullptr, Qt::WidgetShortcut);
    connect(refresh, &QShortcut::activated, this, &TfrmWebsiteKorvexMain::refreshFolders);
    connect(lvFiles, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) {
        OpenFile(item->data(0, Qt::UserRole).toString());
    });

    tvURLTree = new QTreeView(m_left);
    tvURLTree->setObjectName(QStringLiteral("tvURLTree"));
    m_urlTree = new TDrawnURLTree(style(), this);
    tvURLTree->setModel(m_urlTree);
    tvURLTree->header()->hide();
    // The rows are equally high, and saying so spares the view from measuring each one in a large
    // tree.
    tvURLTree->setUniformRowHeights(true);
    // Nodes show the part of their address that tells them apart, its start
    // and its end: cut in the middle, to the column's width, which follows
    // the panel's; the tip shows the whole address.
    tvURLTree->setTextElideMode(Qt::ElideMiddle);
    tvURLTree->header()->setStretchLastSection(true);
    tvURLTree->setContextMenuPolicy(Qt::ActionsContextMenu);
    tvURLTree->addActions({aOpenFromTree, aAsList, aAsHierarchy});
    connect(aOpenFromTree, &QAction::triggered, this, &TfrmWebsiteKorvexMain::openFromTree);
    connect(tvURLTree, &QTreeView::doubleClicked, this, &TfrmWebsiteKorvexMain::openFromTree);
    connect(aAsList, &QAction::triggered, this, &TfrmWebsiteKorvexMain::ShowURLTreeAsList);
    connect(aAsHierarchy, &QAction::triggered, this, &TfrmWebsiteKorvexMain::ShowURLTreeAsHierarchy);
    // Opening is offered for a reachable text file. openFromTree repeats the test, because a
    // double click gets there without this action.
    connect(tvURLTree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        const TWebFileInfo *info = treeInfo(tvURLTree->currentIndex());
        aOpenFromTree->setEnabled(info && info->Available && info->FileType.contains(QStringLiteral("text")));
    });

    pcReport = new QTabWidget(m_splitter);
    pcReport->setObjectName(QStringLiteral("pcReport"));
    // In the order of m_tools; ReportTag too takes a tab's index for the tool's.
    const char *names[5] = {"tsChkReport", "tsValReport", "tsLTReport", "tsPopReport", "tsShrReport"};
    for (int i = 0; i < 5; ++i) {
        m_tabs[i] = new QWidget(pcReport);
        m_tabs[i]->setObjectName(QString::fromLatin1(names[i]));
        pcReport->addTab(m_tabs[i], QString());
        showTab(pcReport, i, false);
    }
    // Extra width goes to the report when the window grows.
    m_splitter->setStretchFactor(1, 1);

    auto *status = new QStatusBar(this);
    m_status = new QLabel(status);
    status->addWidget(m_status, 1);
    layout()->addWidget(status);

    IniFile ini(CheckIniPath());
    ini.load();
    aViewExplorer->setChecked(ini.readBool(kSection, QStringLiteral("ExplorerVisible"), true));
    aViewURLTree->setChecked(ini.readBool(kSection, QStringLiteral("URLTreeVisible"), true));
    // Keeps a damaged or extreme value usable: 0 becomes 50 and 5000 becomes 2000. The widths are
    // applied later by placePanels.
    m_explorerWidth = std::clamp(ini.readInteger(kSection, QStringLiteral("ExplorerWidth"), 200), 50, 2000);
    m_treeWidth = std::clamp(ini.readInteger(kSection, QStringLiteral("URLTreeWidth"), 200), 50, 2000);
    // INT_MIN marks a missing coordinate, since 0 and negative values are valid places on a
    // desktop with several screens.
    const QPoint place(ini.readInteger(kSection, QStringLiteral("Left"), INT_MIN),
                       ini.readInteger(kSection, QStringLiteral("Top"), INT_MIN));
    // Tests a point a little inside the window: (-10, -10) gives (10, 10) and is accepted if a
    // screen is there. A place on a screen since removed fails, and the window system chooses one.
    if (place.x() != INT_MIN && place.y() != INT_MIN && QGuiApplication::screenAt(place + QPoint(20, 20)))
        move(place);
    const QString lastDir = ini.readString(kSection, QStringLiteral("LastExpDir"));
    const QModelIndex last = lastDir.isEmpty() ? QModelIndex() : m_folders->index(lastDir);
    // A remembered folder that no longer exists gives an invalid index, and the home folder is
    // shown.
    tvFolders->setCurrentIndex(last.isValid() ? last : m_folders->index(QDir::homePath()));
    // Connected after the stored states were set, so the panels are updated once by the call below
    // and not at each setChecked.
    connect(aViewExplorer, &QAction::toggled, this, &TfrmWebsiteKorvexMain::updatePanels);
    connect(aViewURLTree, &QAction::toggled, this, &TfrmWebsiteKorvexMain::updatePanels);
    updatePanels();
}

// The common splitter is hidden too when both panels are off; otherwise it would keep an empty
// strip beside the report.
void TfrmWebsiteKorvexMain::updatePanels()
{
    pnExplorer->setVisible(aViewExplorer->isChecked());
    tvURLTree->setVisible(aViewURLTree->isChecked());
    m_left->setVisible(aViewExplorer->isChecked() || aViewURLTree->isChecked());
}

// Lists the HTML files of one folder, without its subfolders. An empty path just clears the list.
void TfrmWebsiteKorvexMain::ListFolder(const QString &Folder)
{
    lvFiles->clear();
    if (Folder.isEmpty())
        return;
    const QFileInfoList files = QDir(Folder).entryInfoList(
        {QStringLiteral("*.htm"), QStringLiteral("*.html"), QStringLiteral("*.shtml")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &f : files) {
        auto *item = new TExplorerItem(lvFiles);
        // Rounded to the nearest kilobyte but at least 1: 1535 bytes give 1, 1536 give 2, and an
        // empty file still shows 1.
        const qint64 kb = std::max<qint64>(1, (f.size() + 512) / 1024);
        item->setText(0, f.fileName());
        item->setText(1, sizeText(m_st, kb));
        // UserRole holds the plain values behind the texts: size and date for sorting and for a
        // change of language, the full path in column 0 for opening.
        item->setData(1, Qt::UserRole, kb);
        item->setText(2, fileDateText(f.lastModified()));
        item->setData(2, Qt::UserRole, f.lastModified());
        item->setData(0, Qt::UserRole, f.absoluteFilePath());
        item->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
    }
}

// Sets the window's texts again from the string table, mostly using object names as keys. It can
// run with files already listed and a root already chosen, so both are taken into account.
void TfrmWebsiteKorvexMain::applyLanguage()
{
    setWindowTitle(m_root.isEmpty() ? m_st.text(QStringLiteral("strSDefaultTitle"))
                                    : m_st.text(QStringLiteral("strSDefaultTitle")) + QStringLiteral(" [") + m_root + u']');
    for (QAction *a : {aOpenFile, aOpenURL, aSaveReport, aChecker, aValidator, aLoadTime, aPopul, aShrinker, aInspect,
                       aToolOptions, aToolsConfig, aViewExplorer, aViewURLTree, aOpenFromTree, aAsList, aAsHierarchy})
        a->setText(m_st.text(a->objectName()));
    // The same actions as above without the three of the URL tree's context menu, which get no
    // status tip.
    for (QAction *a : {aOpenFile, aOpenURL, aSaveReport, aChecker, aValidator, aLoadTime, aPopul, aShrinker, aInspect,
                       aToolOptions, aToolsConfig, aViewExplorer, aViewURLTree})
        a->setStatusTip(m_st.text(QStringLiteral("Hint") + a->objectName()));
    // The tool bar shows every tool at the window's first size in each
    // language: short names there, the whole name as the tip.
    for (QAction *a : {aChecker, aValidator, aLoadTime, aPopul, aShrinker, aInspect})
        a->setIconText(m_st.text(QStringLiteral("tb") + a->objectName().mid(1)));
    // "aCheckerPopup" without its last five letters is "aChecker", so both entries share one text.
    for (QAction *a : lvFiles->actions())
        a->setText(m_st.text(a->objectName().chopped(5)));
    // Menus without a name have no key to look up and are skipped; the two recent menus follow by
    // hand.
    for (QMenu *menu : findChildren<QMenu *>())
        if (!menu->objectName().isEmpty())
            menu->setTitle(m_st.text(menu->objectName()));
    mmFiles->setTitle(m_st.text(QStringLiteral("mmFiles")));
    mmURLs->setTitle(m_st.text(QStringLiteral("mmURLs")));
    if (QAction *exit = findChild<QAction *>(QStringLiteral("aExit")))
        exit->setText(m_st.text(QStringLiteral("aExit")));
    const char *tabs[5] = {"ActChecker", "ActValidator", "TabLoad", "ActPopul", "ActShrinker"};
    for (int i = 0; i < 5; ++i)
        pcReport->setTabText(i, m_st.text(QString::fromLatin1(tabs[i])));
    lvFiles->setHeaderLabels({m_st.text(QStringLiteral("colName")), m_st.text(QStringLiteral("colSize")),
                              m_st.text(QStringLiteral("colModified"))});
    // Size and date texts contain the language's own number and date format, so they are written
    // anew from the stored values without reading the folder again.
    for (int i = 0; i < lvFiles->topLevelItemCount(); ++i) {
        QTreeWidgetItem *file = lvFiles->topLevelItem(i);
        file->setText(1, sizeText(m_st, file->data(1, Qt::UserRole).toLongLong()));
        file->setText(2, fileDateText(file->data(2, Qt::UserRole).toDateTime()));
    }
    m_urlTree->SetRootText(m_st.text(QStringLiteral("SiteLinks")));
    SetWndDescription(description());
}

void TfrmWebsiteKorvexMain::SetDescription(const QString &Description)
{
    m_description = Description;
    SetWndDescription(description());
}

// A description set from outside wins; without one the standard text is looked up at each call and
// so follows the language.
QString TfrmWebsiteKorvexMain::description() const
{
    return m_description.isEmpty() ? m_st.text(QStringLiteral("IDS_12")) : m_description;
}

// m_root is the one place that says what is checked. The tool actions are enabled with it, since
// Inspect does nothing without a root.
void TfrmWebsiteKorvexMain::setRoot(const QString &Root)
{
    m_root = Root;
    for (QAction *a : {aChecker, aValidator, aLoadTime, aPopul, aShrinker, aInspect})
        a->setEnabled(!Root.isEmpty());
    const QString title = m_st.text(QStringLiteral("strSDefaultTitle"));
    setWindowTitle(Root.isEmpty() ? title : title + QStringLiteral(" [") + Root + u']');
}

// Puts Value first and removes an earlier copy: opening b with a, b, c stored gives b, a, c. With
// ten other entries stored, the eleventh falls off the end. The store is loaded afresh, so that
// what other windows saved meanwhile is kept.
void TfrmWebsiteKorvexMain::addRecent(const QString &Key, const QString &Value)
{
    IniFile ini(CheckIniPath());
    ini.load();
    QStringList list = ReadIniList(ini, kSection, Key, {}, kRecentMax);
    list.removeAll(Value);
    list.prepend(Value);
    WriteIniList(ini, kSection, Key, list.mid(0, kRecentMax));
    SaveCheckIni(ini);
    rebuildRecentMenus();
}

// Reads the lists back from the store, so the menus show what was really kept there. An empty list
// disables both the menu and its tool bar button.
void TfrmWebsiteKorvexMain::rebuildRecentMenus()
{
    IniFile ini(CheckIniPath());
    ini.load();
    mmFiles->clear();
    for (const QString &path : ReadIniList(ini, kSection, QStringLiteral("RecentFiles"), {}, kRecentMax))
        mmFiles->addAction(path, this, [this, path] { OpenFile(path); });
    mmURLs->clear();
    for (const QString &url : ReadIniList(ini, kSection, QStringLiteral("RecentURLs"), {}, kRecentMax))
        mmURLs->addAction(url, this, [this, url] { OpenURL(url); });
    mmFiles->setEnabled(!mmFiles->isEmpty());
    mmURLs->setEnabled(!mmURLs->isEmpty());
    tbRecentFiles->setEnabled(!mmFiles->isEmpty());
    tbRecentURLs->setEnabled(!mmURLs->isEmpty());
}

// Shows the selection dialog unless the user has made a selection the default and it names a tool.
// False means the dialog was left or nothing is chosen; Tool is then not to be used.
bool TfrmWebsiteKorvexMain::chooseTool(int &Tool)
{
    if (!m_actionSelect->ckbDefault->isChecked() || m_actionSelect->FirstPressed() < 0) {
        if (!m_actionSelect->ShowActionDialog())
            return false;
    }
    Tool = m_actionSelect->FirstPressed();
    return Tool >= 0;
}

// Asks for the tools before anything changes, so a cancelled dialog leaves root and recent list as
// they were. Returns true once a check was started, even if that check was cancelled.
bool TfrmWebsiteKorvexMain::OpenURL(const QString &Url)
{
    const TCheckIniFailures failures; // told once, when the run has ended
    int tool = 0;
    // The running check is tested first, so the dialog doesn't appear in the middle of a run.
    if (m_running || !chooseTool(tool))
        return false;
    setRoot(Url);
    addRecent(QStringLiteral("RecentURLs"), Url);
    m_actionSelect->FromDialog = true;
    // With several tools selected the number 0 is passed, and InspectSite asks for each tool
    // whether it is wanted.
    InspectSite(m_actionSelect->MultipleSelected() ? 0 : tool);
    return true;
}

bool TfrmWebsiteKorvexMain::OpenFile(const QString &Path)
{
    const TCheckIniFailures failures;
    int tool = 0;
    if (m_running || !chooseTool(tool))
        return false;
    // The root is kept as a file URL of the absolute path, whose "file:" start tells InspectSite
    // that the site is local. The recent list keeps the path as it was given.
    setRoot(QUrl::fromLocalFile(QFileInfo(Path).absoluteFilePath()).toString());
    addRecent(QStringLiteral("RecentFiles"), Path);
    m_actionSelect->FromDialog = true;
    InspectSite(m_actionSelect->MultipleSelected() ? 0 : tool);
    return true;
}

// Starts a check of the present root from a menu or the tool bar, without the dialog. The choice
// is handed to the selection object first, because InspectSite asks that object which tools are
// selected.
void TfrmWebsiteKorvexMain::Inspect(int Tool)
{
    if (m_root.isEmpty() || m_running)
        return;
    const TCheckIniFailures failures;
    m_actionSelect->FromDialog = false;
    m_actionSelect->AllChosen = Tool == 0;
    m_actionSelect->ChosenTool = Tool;
    InspectSite(Tool);
}

// Index counts from 0. Files may be null, which the popularity tool gets when just the root is to
// be checked. The callbacks lead the tool's progress back to this window, and its report goes into
// the tab of the same index.
void TfrmWebsiteKorvexMain::runEntry(int Index, TFileList *Files)
{
    const TSiteTool &tool = m_tools[Index];
    if (!tool.Entry)
        return;
    tool.Entry(
        m_root, Files, [this](const QString &caption) { ToolStart(caption); },
        [this](int position, int maximum, bool &go) { ToolProgress(position, maximum, go); }, [this] { ToolEnd(); },
        m_tabs[Index]);
}

// Runs the link checker and then the wanted tools in a fixed order, looking at m_cancelled before
// each further one. Tabs, report and tree are brought back just after a complete run. m_running is
// set before the first tool and cleared as the last step, because events are handled in between
// and could start another check.
void TfrmWebsiteKorvexMain::InspectSite(int Tool)
{
    if (m_root.isEmpty() || m_running)
        return;
    m_running = true;
    m_cancelled = false;
    aSaveReport->setEnabled(false);
    m_fileList.Clear();
    for (int i = 0; i < 5; ++i)
        showTab(pcReport, i, false);
    // The tree was drawn from the previous check's rows, which this check
    // replaces: it is emptied now and drawn again when the run has ended, so
    // a cancelled run leaves it empty.
    ClearURLTree();

    const bool rootOnly = m_options->CheckRootOnly();
    const bool local = m_root.startsWith(u"file:", Qt::CaseInsensitive);
    // The link checker runs even if another tool was asked for, since it fills the file list. The
    // exception is popularity for the root alone, which needs no list.
    if (!(Tool == 4 && rootOnly))
        runEntry(0, &m_fileList);
    // Done before the other tools see the list, so they don't meet its empty entries.
    m_fileList.DeleteEmpty();
    TFileList *popularityFiles = rootOnly ? nullptr : &m_fileList;
    auto selected = [this](int t) { return m_actionSelect->IsToolSelected(t); };
    switch (Tool) {
    // Several tools: selected takes the number from 1, runEntry the index from 0. The link
    // checker, number 1, has already run. Popularity is left out for a local site.
    case 0:
        if (!m_cancelled && selected(2))
            runEntry(1, &m_fileList);
        if (!m_cancelled && selected(3))
            runEntry(2, &m_fileList);
        if (!m_cancelled && selected(4) && !local)
            runEntry(3, popularityFiles);
        if (!m_cancelled && selected(5))
            runEntry(4, &m_fileList);
        break;
    case 2: case 3: case 5:
        if (!m_cancelled)
            runEntry(Tool - 1, &m_fileList);
        break;
    case 4:
        if (!m_cancelled && !local)
            runEntry(3, popularityFiles);
        break;
    // Tool 1 ends up here, as its work was done above.
    default:
        break;
    }
    // Takes down a progress box that is still up. If the tools have ended theirs, this finds none
    // and merely enables the window.
    ToolEnd();
    if (!m_cancelled) {
        aSaveReport->setEnabled(true);
        // A tab appears if its tool exists and was asked for, directly or through the selection.
        // Number 4 has its own line because a local site never shows it.
        for (int n : {1, 2, 3, 5})
            showTab(pcReport, n - 1, bool(m_tools[n - 1].Entry) && (Tool == n || selected(n)));
        showTab(pcReport, 3, bool(m_tools[3].Entry) && (Tool == 4 || selected(4)) && !local);
        ShowURLTreeAsList();
    }
    m_running = false;
}

void TfrmWebsiteKorvexMain::setBusy(bool Busy)
{
    // Only the hub's own parts are disabled, never the progress box over it.
    m_body->setEnabled(!Busy);
    m_menuBar->setEnabled(!Busy);
    m_toolBar->setEnabled(!Busy);
}

// The box is created for the first tool and reused if one is still there; position and caption
// start anew each time.
void TfrmWebsiteKorvexMain::ToolStart(const QString &Caption)
{
    if (!m_splash) {
        m_splash = new TfrmWebsiteKorvexSplash(this);
        // Cancelling doesn't end the tool by itself: it sets the flag ToolProgress reports and
        // stops running link checks, while the box stays until ToolEnd.
        m_splash->OnCancel = [this] {
            setBusy(false);
            m_cancelled = true;
            AbortLinkChecks();
        };
    }
    m_splash->pbProgress->setValue(0);
    m_splash->lbTool->setText(m_st.text(QStringLiteral("SplashProcessing")) + u' ' + Caption);
    m_splash->lbCount->setText(m_st.text(QStringLiteral("IDS_1")));
    m_splash->show();
    m_splash->raise();
    setBusy(true);
}

// Without a box there is nobody to cancel, so the tool is told to stop.
void TfrmWebsiteKorvexMain::ToolProgress(int Position, int Maximum, bool &Continue)
{
    if (!m_splash) {
        Continue = false;
        return;
    }
    // At least 1, because a QProgressBar from 0 to 0 turns into a busy animation. A call with
    // position 7 and maximum 0 therefore shows a full bar, 1 of 1.
    m_splash->pbProgress->setMaximum(std::max(1, Maximum));
    m_splash->pbProgress->setValue(std::clamp(Position, 0, std::max(1, Maximum)));
    m_splash->lbCount->setText(m_st.text(QStringLiteral("IDS_2")).arg(Position).arg(Maximum));
    Continue = !m_cancelled;
}

void TfrmWebsiteKorvexMain::ToolEnd()
{
    if (m_splash) {
        // Cleared before the box goes, so that closing it late can't cancel the next tool.
        // deleteLater is used because this may run while the box is still handling an event.
        m_splash->OnCancel = nullptr;
        m_splash->deleteLater();
        m_splash->hide();
        m_splash = nullptr;
    }
    setBusy(false);
}

void TfrmWebsiteKorvexMain::ClearURLTree()
{
    m_urlTree->Clear();
    treeShown();
}

// Has to follow each change of the tree's content. A tree with a single node holds just its root
// and counts as empty; opening stays off until a node becomes current.
void TfrmWebsiteKorvexMain::treeShown()
{
    const bool filled = m_urlTree->NodeCount() > 1;
    aAsList->setEnabled(filled);
    aAsHierarchy->setEnabled(filled);
    aOpenFromTree->setEnabled(false);
}

// Takes the rows straight from the link checker's grid; without that window the tree is emptied.
void TfrmWebsiteKorvexMain::ShowURLTreeAsList()
{
    if (TfrmCheckMain *checker = LinkCheckerWindow())
        m_urlTree->ShowList(*checker->Grid());
    else
        m_urlTree->Clear();
    tvURLTree->expandAll();
    treeShown();
}

void TfrmWebsiteKorvexMain::ShowURLTreeAsHierarchy()
{
    TfrmCheckMain *checker = LinkCheckerWindow();
    if (!checker) {
        ClearURLTree();
        return;
    }
    // InspectSite calls the list view while m_running is set; the hierarchy refuses then, since it
    // sets and clears that flag itself.
    if (m_running)
        return;
    // A large site's hierarchy takes a while: it is built from a copy of the
    // rows on a thread of its own while the window goes on, showing the
    // progress box with its Cancel, and replaces the tree when complete.
    m_running = true;
    m_cancelled = false;
    // The builder works on this copy, so the grid is not read from a second thread.
    TURLTreeModel::TRowsCopy rows = TURLTreeModel::CopyRows(*checker->Grid());
    const int total = int(rows.Rows.size());
    ToolStart(m_st.text(QStringLiteral("HierarchyCaption")));
    // Shared by the builder and this thread, hence atomic: done carries the progress out, stop
    // carries the cancel in.
    std::atomic<int> done{0};
    std::atomic<bool> stop{false};
    // Cancel reaches the builder at once, not only at the next look at the
    // progress, which still catches a run ended otherwise (the hub closing).
    if (m_splash) {
        // Keeps the handler ToolStart installed and calls it after stop is set. It refers to the
        // local stop, which is sound because ToolEnd removes the handler before this method
        // returns.
        m_splash->OnCancel = [&stop, cancelRun = m_splash->OnCancel] {
            stop = true;
            if (cancelRun)
                cancelRun();
        };
    }
    // Belongs to the builder until join has returned; reading it earlier would be a race.
    TURLTreeModel::TNodes nodes;
    QEventLoop loop;
    std::thread builder([&] {
        // The copy goes with the build, before the tree is shown: its links
        // row by row, the rest when the build ends.
        nodes = TURLTreeModel::BuildHierarchy(std::move(rows), [&](int Done, int Nodes) {
            // This callback runs on the builder's thread, OnHierarchyProgress included, so it must
            // not touch widgets. Returning false ends the build.
            done = Done;
            if (OnHierarchyProgress)
                OnHierarchyProgress(Done, Nodes);
            return !stop;
        });
        // Queued, so a build that finishes before loop.exec starts still ends the loop. A direct
        // quit at that moment would be lost.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    QTimer progress;
    connect(&progress, &QTimer::timeout, this, [&] {
        bool go = true;
        ToolProgress(done, total, go);
        // Once set, stop stays set, whatever a later tick reports.
        stop = stop || !go;
    });
    progress.start(100);
    loop.exec();
    // The loop ends just before the thread does; joining makes the result complete and is required
    // before the thread object is destroyed.
    builder.join();
    progress.stop();
    ToolEnd();
    // After a cancel the tree shown before stays as it was. Otherwise the root alone is opened,
    // not each level as in the list view.
    if (!stop && !m_cancelled) {
        m_urlTree->ShowNodes(std::move(nodes));
        tvURLTree->expand(m_urlTree->RootIndex());
        treeShown();
    }
    m_running = false;
}

// Null without a link checker window or for a node without an address, so callers have to test the
// result.
const TWebFileInfo *TfrmWebsiteKorvexMain::treeInfo(const QModelIndex &Node) const
{
    // Looked up in the grid each time: a record the grid no longer shows is gone.
    const TfrmCheckMain *checker = LinkCheckerWindow();
    const QString address = m_urlTree->Address(Node);
    return checker && !address.isEmpty() ? checker->Grid()->Info(checker->Grid()->RowOf(address)) : nullptr;
}

// Reached from the context menu and by double click. A page opened here becomes the new root and
// goes through the same tool choice as one opened from the menu.
void TfrmWebsiteKorvexMain::openFromTree()
{
    const QModelIndex node = tvURLTree->currentIndex();
    if (!node.isValid() || node == m_urlTree->RootIndex())
        return;
    const TWebFileInfo *info = treeInfo(node);
    if (!info || !info->Available || !info->FileType.contains(QStringLiteral("text")))
        return;
    const QString url = m_urlTree->Text(node);
    // OpenFile expects a path and makes the URL itself, so a file address is turned back into a
    // path first.
    if (url.contains(QStringLiteral("file://")))
        OpenFile(QUrl(url).toLocalFile());
    else
        OpenURL(url);
}

// Shows one page in the validator window, creating that window if necessary. It gives up before
// changing anything if the local file is missing, if the page is already open, or if the open
// document may not be left.
void TfrmWebsiteKorvexMain::OpenInValidator(const QString &Url)
{
    const QString decoded = QString::fromStdString(DecodeURL(Url.toStdString()));
    if (decoded.startsWith(u"file://", Qt::CaseInsensitive) && !QFileInfo::exists(QUrl(Url).toLocalFile())) {
        showError(m_st.text(QStringLiteral("IDS_11")));
        return;
    }
    TfrmValidator *validator = EnsureValidatorWindow();
    if (validator->DocumentOpen && validator->DocumentName() == Url)
        return;
    if (!validator->CanLeaveDocument())
        return;
    PrepareValidatorModality(validator);
    // Marks just this one opening as coming from the hub; it is reset as soon as OpenDocument
    // returns.
    validator->HubDriven = true;
    // A pointer to the hub's own list and not a copy, which is why the destructor takes it away
    // from the validator.
    validator->PageList = &m_fileList;
    validator->OpenDocument(Url);
    validator->HubDriven = false;
    validator->raise();
    validator->activateWindow();
}

// Supplies the text for one tag of the report template. The tag's position in either list is the
// tool's index, and its tab must be visible, so the report covers what the last run shows. An
// unknown tag or a hidden tool gives an empty text.
QString TfrmWebsiteKorvexMain::ReportTag(const QString &Tag)
{
    if (Tag == u"DATE")
        return HtmlEscape(QLocale().toString(QDateTime::currentDateTime(), QLocale::LongFormat));
    if (Tag == u"URL")
        return HtmlEscape(m_root);
    const QStringList is{QStringLiteral("ISCHECKER"), QStringLiteral("ISVALIDATOR"), QStringLiteral("ISLOADTIME"),
                         QStringLiteral("ISPOPULAR"), QStringLiteral("ISSHRINKER")};
    const QStringList sections{QStringLiteral("CHECKERREPORT"), QStringLiteral("VALIDATOR"), QStringLiteral("LOADTIME"),
                               QStringLiteral("POPULAR"), QStringLiteral("SHRINKER")};
    int i = int(is.indexOf(Tag));
    // Index 2, "ISLOADTIME", uses the text IDS_7.
    if (i >= 0)
        return pcReport->isTabVisible(i) ? m_st.text(QStringLiteral("IDS_%1").arg(5 + i)) : QString();
    i = int(sections.indexOf(Tag));
    if (i < 0 || !pcReport->isTabVisible(i) || !m_tools[i].Report)
        return {};
    QStringList section;
    m_tools[i].Report(section);
    // Every tool names its anchors alike ("top", "broken", ...): each section
    // gets its own, so a table of contents stays inside its section.
    static const char *prefixes[5] = {"LC", "LV", "LT", "LP", "LS"};
    return UniqueAnchors(section.join(QString()), QString::fromLatin1(prefixes[i])) + QStringLiteral("<br>")
        + m_st.text(QStringLiteral("IDS_10"));
}

// Fills the report template through ReportTag and writes it to FileName. The file and its folder
// are remembered just after success, so the next save dialog doesn't start at a failed attempt.
bool TfrmWebsiteKorvexMain::SaveReport(const QString &FileName)
{
    TReporter reporter;
    reporter.ResName = QStringLiteral("REPORT");
    reporter.OutFileName = FileName;
    reporter.OnTag = [this](const QString &tag, QString &text) { text = ReportTag(tag); };
    if (!reporter.Execute()) {
        showError(m_st.text(QStringLiteral("ReportError")).arg(reporter.ErrorString));
        return false;
    }
    IniFile ini(CheckIniPath());
    ini.load();
    ini.writeString(kSection, QStringLiteral("sdSaveHTML.FileName"), FileName);
    ini.writeString(kSection, QStringLiteral("sdSaveHTML.InitialDir"), QFileInfo(FileName).absolutePath());
    SaveCheckIni(ini);
    return true;
}

// Stores the view for the next start. The store is loaded first, which keeps the recent lists and
// the tools' own sections.
void TfrmWebsiteKorvexMain::saveState()
{
    IniFile ini(CheckIniPath());
    ini.load();
    ini.writeBool(kSection, QStringLiteral("ExplorerVisible"), aViewExplorer->isChecked());
    ini.writeBool(kSection, QStringLiteral("URLTreeVisible"), aViewURLTree->isChecked());
    // A splitter gives 0 for a hidden panel. Such a width is not written, so the panel returns
    // with the one it had when last visible.
    const QList<int> sizes = m_left->sizes();
    if (sizes.size() == 2 && sizes[0] > 0)
        ini.writeInteger(kSection, QStringLiteral("ExplorerWidth"), sizes[0]);
    if (sizes.size() == 2 && sizes[1] > 0)
        ini.writeInteger(kSection, QStringLiteral("URLTreeWidth"), sizes[1]);
    ini.writeString(kSection, QStringLiteral("LastExpDir"), m_folders->filePath(tvFolders->currentIndex()));
    // The hub keeps its place, not its size.
    ini.writeInteger(kSection, QStringLiteral("Left"), x());
    ini.writeInteger(kSection, QStringLiteral("Top"), y());
    SaveCheckIni(ini);
}

void TfrmWebsiteKorvexMain::placePanels()
{
    // The panels get the widths they were left with; the report takes the
    // rest. Shared out in proportion, they would shrink at every start.
    const bool explorer = aViewExplorer->isChecked(), tree = aViewURLTree->isChecked();
    // With two panels of 200 and handles of 5 the left side gets 405; a splitter 790 wide then
    // leaves 380 for the report.
    const int left = (explorer ? m_explorerWidth : 0) + (tree ? m_treeWidth : 0)
        + (explorer && tree ? m_left->handleWidth() : 0);
    m_left->setSizes({m_explorerWidth, m_treeWidth});
    // At least 1, should the window be narrower than the stored panels.
    m_splitter->setSizes({left, std::max(1, m_splitter->width() - left - m_splitter->handleWidth())});
}

bool TfrmWebsiteKorvexMain::event(QEvent *event)
{
    // Waits for the first show, since placePanels needs the splitter's width. It is not repeated,
    // so widths the user has dragged survive hiding and showing.
    if (event->type() == QEvent::Show && !m_placed) {
        m_placed = true;
        placePanels();
    }
    if (event->type() == QEvent::StatusTip) {
        // The hint of the control under the mouse; leaving it gives an empty
        // one, and the window's own description comes back.
        const QString tip = static_cast<QStatusTipEvent *>(event)->tip();
        m_status->setText(tip);
        if (RegistryEintraege.IDInfoFensterMausSensitiv)
            SetWndDescription(tip.isEmpty() ? description() : tip);
        return true;
    }
    return QDialog::event(event);
}

// Replaces the file system model by a new one, which forgets what the old one had read. What hung
// on the old model, its hidden columns and the selection signal, has to be set up again.
void TfrmWebsiteKorvexMain::refreshFolders()
{
    // The folder tree is read again from the top; the chosen folder stays.
    const QString current = m_folders->filePath(tvFolders->currentIndex());
    QFileSystemModel *old = m_folders;
    m_folders = new QFileSystemModel(this);
    m_folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_folders->setRootPath(QDir::rootPath());
    // The view gets a new selection model along with the new model, so the connection made in
    // buildPanels no longer applies. The old model may be deleted once the view has let go of it.
    tvFolders->setModel(m_folders);
    delete old;
    for (int c = 1; c < m_folders->columnCount(); ++c)
        tvFolders->hideColumn(c);
    connect(tvFolders->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &i) { ListFolder(m_folders->filePath(i)); });
    const QModelIndex again = current.isEmpty() ? QModelIndex() : m_folders->index(current);
    tvFolders->setCurrentIndex(again.isValid() ? again : m_folders->index(QDir::homePath()));
    // Lists the files again explicitly, so the list is refreshed whether or not a change of the
    // current folder was signalled.
    ListFolder(m_folders->filePath(tvFolders->currentIndex()));
}

// While a check runs, the methods below on the call stack still use this window. So the close is
// refused, the run told to stop, and the close posted again, until m_running is clear. Then
// QDialog passes a visible window on to reject.
void TfrmWebsiteKorvexMain::closeEvent(QCloseEvent *event)
{
    if (m_running) {
        // The run ends at once now; the window closes after it.
        m_cancelled = true;
        AbortLinkChecks();
        event->ignore();
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    QDialog::closeEvent(event);
}

// Escape comes here directly and closing comes by way of closeEvent, so the state is saved in this
// one place. During a run it postpones itself in the same manner as closeEvent.
void TfrmWebsiteKorvexMain::reject()
{
    m_cancelled = true;
    AbortLinkChecks();
    if (m_running) {
        QMetaObject::invokeMethod(this, &TfrmWebsiteKorvexMain::reject, Qt::QueuedConnection);
        return;
    }
    saveState();
    QDialog::reject();
}

} // namespace vt
