/*
 * Walks a list of services and, for the selected one, opens its submission page in an embedded
 * browser, fills the form from the project's details by script, sends it and records the
 * submission. Navigate, FillSelected and Submit are the steps; each returns an Outcome, and
 * aSubmitAllExecute runs them in that order over the list. Events still arrive while a step waits,
 * so nodes are found again by id afterwards. A busy count locks the commands that start work
 * meanwhile, and an exit asked for then is carried out once the count is back at 0.
 */
#include "submission/browseranmeldung.h"

#include "common/globvars.h"
#include "common/savefailures.h"
#include "common/settingsstore.h"
#include "data/datenmodul.h"
#include "data/projectdata.h"
#include "submission/engine/servicelistfile.h"
#include "ui/modalkeeper.h"
#include "ui/languagefollow.h"
#include "ui/toolbarkeys.h"
#include "ui/windowplacement.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vt {

namespace {

constexpr int kHelpContext = 110;
const QString kSection = QStringLiteral("Browser");
// Data kept in column 0 of a node: an id that is not handed out twice while the window lives, the
// service's number (0 until a name has been looked up) and the AssistantNodeState as an int.
constexpr int kIdRole = Qt::UserRole;
constexpr int kNrRole = Qt::UserRole + 1;
constexpr int kStateRole = Qt::UserRole + 2;

// The tag chooses the detail in detailValue(), so the two must agree. The position in the table is
// the button's index in DragButtons and its place in the grid: btnBesch at index 3 sits in row 1,
// column 1. The name is also the key of the caption.
struct DragButtonSpec {
    const char *name;
    int tag;
};
constexpr std::array<DragButtonSpec, TfrmBrowserAnmeldung::kDragButtons> kDragButtonSpecs{{
    {"btnTitel", 1}, {"btnURL", 2}, {"btnKurzBesch", 3}, {"btnBesch", 4}, {"btnKeys", 5}, {"btnVorname", 6},
    {"btnNachname", 7}, {"btnEmail", 8}, {"btnFirma", 9}, {"btnPLZ", 10}, {"btnOrt", 11}, {"btnStrasse", 12},
}};

QIcon stateIcon(AssistantNodeState state)
{
    QStyle *style = QApplication::style();
    switch (state) {
    case AssistantNodeState::Submitted: return style->standardIcon(QStyle::SP_DialogApplyButton);
    case AssistantNodeState::Missing: return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case AssistantNodeState::Failed: return style->standardIcon(QStyle::SP_DialogCancelButton);
    // Open leaves the switch and gets the plain file icon below.
    case AssistantNodeState::Open: break;
    }
    return style->standardIcon(QStyle::SP_FileIcon);
}

// Climbs the parent chain, beginning with the widget itself, so a child nested at some depth is
// found too. A null widget gives false.
bool isInside(QWidget *widget, QWidget *ancestor)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (w == ancestor)
            return true;
    }
    return false;
}

} // namespace

// --- Drag buttons -------------------------------------------------------------

TDragDropSpeedbutton::TDragDropSpeedbutton(QWidget *parent)
    : QToolButton(parent)
{
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setAutoRaise(true);
}

void TDragDropSpeedbutton::mousePressEvent(QMouseEvent *event)
{
    // A left press merely arms the drag; the clipboard stays as it is until the mouse moves.
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_moved = false;
    }
    event->accept(); // a press alone does not press the button
}

void TDragDropSpeedbutton::mouseMoveEvent(QMouseEvent *event)
{
    // The first move does the work and later ones return here, so the clipboard is written once
    // per drag. Qt keeps sending moves to the pressed button after the pointer has left it.
    if (!m_dragging || m_moved)
        return;
    m_moved = true;
    QApplication::clipboard()->setText(Value());
    setCursor(Qt::DragCopyCursor);
}

void TDragDropSpeedbutton::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    unsetCursor();
    // A press and release without a move ends quietly. The position is given in screen coordinates
    // because the target lies outside the button; the receiver finds out what was hit.
    if (m_moved)
        emit dropped(event->globalPosition().toPoint(), Value());
}

// --- Busy state ---------------------------------------------------------------

// While an action waits for the page only Stop and Exit stay usable; the
// window closes once the outermost action has unwound when Exit came meanwhile.
class TfrmBrowserAnmeldung::BusyScope
{
public:
    explicit BusyScope(TfrmBrowserAnmeldung *window)
        : m_window(window)
    {
        // Scopes nest: Submit all holds one around the scopes of its waits and scripts. The step
        // from 0 to 1 is what locks the controls, so the inner scopes change nothing on screen.
        if (m_window->m_busy++ == 0)
            m_window->UpdateActions();
    }
    ~BusyScope()
    {
        // The QPointer is null if the window was deleted while the scope was open; there is then
        // no count left to lower.
        if (!m_window)
            return;
        if (--m_window->m_busy == 0) {
            m_window->UpdateActions();
            // The exit is put off to the event loop so that the action owning this scope returns
            // before the window closes. With the window as context, the call is dropped if the
            // window goes first.
            if (m_window->m_exitRequested)
                QTimer::singleShot(0, m_window, [w = m_window.data()] { w->finishExit(); });
        }
    }

private:
    QPointer<TfrmBrowserAnmeldung> m_window;
};

// --- Creation -----------------------------------------------------------------

TfrmBrowserAnmeldung::TfrmBrowserAnmeldung(tdatenmodul *module, TVTProjectData *project, QWidget *parent)
    : QDialog(parent, Qt::Window)
    , TfrmVT(this)
    , m_module(module)
    , m_project(project)
    , m_store(SettingsFilePath())
{
    setObjectName(QStringLiteral("frmBrowserAnmeldung"));
    setModal(true);
    // Its web view draws its first page after the window is shown.
    KeepModalityWhenRecreated(this);
    SetHelpContext(kHelpContext);
    // The order matters: the menus and tool bars take the finished actions, RestorePlacement()
    // reads from the loaded store, and ApplyLanguage() and the updates need the controls.
    CreateActions();
    CreateControls();
    m_store.load();
    RestorePlacement();
    FollowLanguage(this, [this] { ApplyLanguage(); });
    UpdateActions();
    UpdateSubmittedCount();
}

TfrmBrowserAnmeldung::~TfrmBrowserAnmeldung()
{
    // finishExit() shows these entries again on the normal way out; this covers a window deleted
    // without it. The menu comes from outside through SetServiceMenu(), so the entries must not
    // stay hidden in it.
    if (m_serviceMenu) {
        for (QAction *a : m_serviceMenu->actions().mid(qMax(0, m_serviceMenu->actions().size() - 3)))
            a->setVisible(true);
    }
}

void TfrmBrowserAnmeldung::CreateActions()
{
    // The object name is more than a label: ApplyLanguage() uses it as the key of the action's
    // text and, with Hint appended, of its hint. Renaming an action here loses its texts unless
    // the string table follows.
    const auto make = [this](const char *name, void (TfrmBrowserAnmeldung::*handler)()) {
        auto *action = new QAction(this);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    aNavigate = make("aNavigate", &TfrmBrowserAnmeldung::aNavigateExecute);
    aFillSelected = make("aFillSelected", &TfrmBrowserAnmeldung::aFillSelectedExecute);
    aSubmit = make("aSubmit", &TfrmBrowserAnmeldung::aSubmitExecute);
    aClearForm = make("aClearForm", &TfrmBrowserAnmeldung::aClearFormExecute);
    aSubmitAll = make("aSubmitAll", &TfrmBrowserAnmeldung::aSubmitAllExecute);
    aStatusSetzen = make("aStatusSetzen", &TfrmBrowserAnmeldung::aStatusSetzenExecute);
    aDeleteURL = make("aDeleteURL", &TfrmBrowserAnmeldung::aDeleteURLExecute);
    aLoadList = make("aLoadList", &TfrmBrowserAnmeldung::aLoadListExecute);
    aSaveList = make("aSaveList", &TfrmBrowserAnmeldung::aSaveListExecute);
    aFirst = make("aFirst", &TfrmBrowserAnmeldung::aFirstExecute);
    aPrior = make("aPrior", &TfrmBrowserAnmeldung::aPriorExecute);
    aNext = make("aNext", &TfrmBrowserAnmeldung::aNextExecute);
    aLast = make("aLast", &TfrmBrowserAnmeldung::aLastExecute);
    aExit = make("aExit", &TfrmBrowserAnmeldung::aExitExecute);
    aHelpContent = new QAction(this);
    aHelpContent->setObjectName(QStringLiteral("aHelpContent"));
    connect(aHelpContent, &QAction::triggered, this, [this] { ShowHelp(); });
    // No key of its own: F1 is the window's (TfrmVT) and opens the same topic;
    // a second F1 would make the key ambiguous, and it would do nothing.
    BackAction = make("BackAction", &TfrmBrowserAnmeldung::BackExecute);
    ForwardAction = make("ForwardAction", &TfrmBrowserAnmeldung::ForwardExecute);
    StopAction = make("StopAction", &TfrmBrowserAnmeldung::StopExecute);
    RefreshAction = make("RefreshAction", &TfrmBrowserAnmeldung::NavigateToAddress);
    // The main road by keyboard; none of these keys is an editor's own (the
    // address box and the page's fields keep theirs).
    aNavigate->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    aFillSelected->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    aSubmit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    aPrior->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    aNext->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));

    QStyle *s = style();
    aNavigate->setIcon(s->standardIcon(QStyle::SP_DialogOpenButton));
    aFillSelected->setIcon(s->standardIcon(QStyle::SP_FileDialogContentsView));
    aSubmit->setIcon(s->standardIcon(QStyle::SP_DialogApplyButton));
    aClearForm->setIcon(s->standardIcon(QStyle::SP_DialogResetButton));
    aSubmitAll->setIcon(s->standardIcon(QStyle::SP_MediaSeekForward));
    aStatusSetzen->setIcon(s->standardIcon(QStyle::SP_DialogYesButton));
    aDeleteURL->setIcon(s->standardIcon(QStyle::SP_TrashIcon));
    aLoadList->setIcon(s->standardIcon(QStyle::SP_DirOpenIcon));
    aSaveList->setIcon(s->standardIcon(QStyle::SP_DialogSaveButton));
    aFirst->setIcon(s->standardIcon(QStyle::SP_MediaSkipBackward));
    aPrior->setIcon(s->standardIcon(QStyle::SP_ArrowUp));
    aNext->setIcon(s->standardIcon(QStyle::SP_ArrowDown));
    aLast->setIcon(s->standardIcon(QStyle::SP_MediaSkipForward));
    BackAction->setIcon(s->standardIcon(QStyle::SP_ArrowBack));
    ForwardAction->setIcon(s->standardIcon(QStyle::SP_ArrowForward));
    StopAction->setIcon(s->standardIcon(QStyle::SP_BrowserStop));
    RefreshAction->setIcon(s->standardIcon(QStyle::SP_BrowserReload));
}

void TfrmBrowserAnmeldung::CreateControls()
{
    // The menus start without titles. ApplyLanguage() finds them as direct children of the bar and
    // looks up their titles by object name.
    MenuBar = new QMenuBar(this);
    QMenu *file = MenuBar->addMenu(QString());
    file->setObjectName(QStringLiteral("MenuFile"));
    file->addAction(aLoadList);
    file->addAction(aSaveList);
    file->addSeparator();
    file->addAction(aExit);
    QMenu *urls = MenuBar->addMenu(QString());
    urls->setObjectName(QStringLiteral("MenuURLs"));
    urls->addAction(aDeleteURL);
    urls->addSeparator();
    for (QAction *a : {aNavigate, aFillSelected, aSubmit, aClearForm, aSubmitAll})
        urls->addAction(a);
    QMenu *help = MenuBar->addMenu(QString());
    help->setObjectName(QStringLiteral("MenuHelp"));
    help->addAction(aHelpContent);

    auto *tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("ToolBar"));
    tools->setIconSize(QSize(20, 20));
    for (QAction *a : {aDeleteURL, aLoadList, aSaveList, aNavigate, aFillSelected, aSubmit, aClearForm})
        tools->addAction(a);
    tools->addSeparator();
    for (QAction *a : {aFirst, aPrior, aNext, aLast, aStatusSetzen})
        tools->addAction(a);
    tools->addSeparator();
    chkBoxBrowserStart = new QCheckBox(tools);
    chkBoxBrowserStart->setObjectName(QStringLiteral("chkBoxBrowserStart"));
    tools->addWidget(chkBoxBrowserStart);
    // The commands' letters are the menus', their keys the actions' own.
    MakeToolBarTabStops(tools);

    tvURLs = new QTreeWidget(this);
    tvURLs->setObjectName(QStringLiteral("tvURLs"));
    tvURLs->setHeaderHidden(true);
    tvURLs->setRootIsDecorated(false);
    tvURLs->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvURLs->setSelectionMode(QAbstractItemView::SingleSelection);
    tvURLs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvURLs->setContextMenuPolicy(Qt::CustomContextMenu);
    // A mouse press makes the item current before it selects it; the
    // commands follow the selection, so they listen to its change.
    connect(tvURLs, &QTreeWidget::itemSelectionChanged, this, [this] { tvURLsChange(); });
    // The handler is called directly, past the action, so the action's enabled state has to be
    // tested here.
    connect(tvURLs, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (aNavigate->isEnabled())
            aNavigateExecute();
    });
    // The menu is the one handed to SetServiceMenu(). Without one, or during a wait, a right click
    // does nothing.
    connect(tvURLs, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (m_serviceMenu && !Busy())
            m_serviceMenu->popup(tvURLs->viewport()->mapToGlobal(pos));
    });

    auto *details = new QGroupBox(this);
    details->setObjectName(QStringLiteral("GroupDetails"));
    auto *grid = new QGridLayout(details);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(2);
    for (int i = 0; i < kDragButtons; ++i) {
        auto *button = new TDragDropSpeedbutton(details);
        button->setObjectName(QLatin1String(kDragButtonSpecs[i].name));
        button->setProperty("tag", kDragButtonSpecs[i].tag);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(button, &TDragDropSpeedbutton::dropped, this, &TfrmBrowserAnmeldung::dragDropped);
        // The button's own mouse handlers do not pass events on to QToolButton, so clicked comes
        // from the keyboard. It copies the value and leaves the pasting to the user.
        connect(button, &QToolButton::clicked, this, [this, button] { buttonClicked(button); });
        DragButtons[i] = button;
        grid->addWidget(button, i / 2, i % 2);
    }

    auto *left = new QWidget(this);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(tvURLs, 1);
    leftLayout->addWidget(details);

    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(2);
    auto *addressRow = new QHBoxLayout;
    addressRow->setSpacing(3);
    LabelAddress = new QLabel(right);
    auto *browserBar = new QToolBar(right);
    browserBar->setIconSize(QSize(16, 16));
    for (QAction *a : {BackAction, ForwardAction, StopAction, RefreshAction})
        browserBar->addAction(a);
    MakeToolBarTabStops(browserBar);
    URLs = new QComboBox(right);
    URLs->setObjectName(QStringLiteral("URLs"));
    URLs->setEditable(true);
    // The box does not add typed text by itself; beforeNavigate() enters an address once its
    // navigation starts.
    URLs->setInsertPolicy(QComboBox::NoInsert);
    URLs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(URLs->lineEdit(), &QLineEdit::returnPressed, this, &TfrmBrowserAnmeldung::NavigateToAddress);
    connect(URLs, &QComboBox::activated, this, [this] { NavigateToAddress(); });
    connect(URLs, &QComboBox::editTextChanged, this, [this] { UpdateHistoryButtons(); });
    addressRow->addWidget(LabelAddress);
    addressRow->addWidget(browserBar);
    addressRow->addWidget(URLs, 1);
    wbBrowser = new TEmbeddedBrowser(right);
    wbBrowser->setObjectName(QStringLiteral("wbBrowser"));
    rightLayout->addLayout(addressRow);
    rightLayout->addWidget(wbBrowser, 1);
    connect(wbBrowser, &TEmbeddedBrowser::navigationStarting, this, &TfrmBrowserAnmeldung::beforeNavigate);
    connect(wbBrowser, &TEmbeddedBrowser::loadProgress, this, &TfrmBrowserAnmeldung::showProgress);
    connect(wbBrowser, &TEmbeddedBrowser::loadEnded, this, [this] { clearProgress(); });
    // These handlers look up StatusPanels when they run; the panels are created further down in
    // this method.
    connect(wbBrowser, &TEmbeddedBrowser::navigationRefused, this,
            [this](const QUrl &url) { StatusPanels[0]->setText(tx("ST_18").arg(url.toDisplayString())); });
    connect(wbBrowser, &TEmbeddedBrowser::refused, this,
            [this](const QString &what) { StatusPanels[0]->setText(tx("ST_19").arg(what)); });
    connect(wbBrowser, &TEmbeddedBrowser::pageMessage, this,
            [this](const QString &text) { StatusPanels[0]->setText(text.left(300)); });

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({230, 770});

    auto *status = new QStatusBar(this);
    status->setSizeGripEnabled(true);
    constexpr std::array<int, 4> widths{250, 150, 120, 50};
    for (int i = 0; i < 4; ++i) {
        StatusPanels[i] = new QLabel(status);
        StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        StatusPanels[i]->setMinimumWidth(widths[i]);
    }
    // The bar lives inside the second panel. Its own text is off because ProgressLabel, laid over
    // it, shows the percentage and can be blank when nothing loads.
    ProgressBar = new QProgressBar(StatusPanels[1]);
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);
    ProgressLabel = new QLabel(ProgressBar);
    ProgressLabel->setAlignment(Qt::AlignCenter);
    ProgressLabel->setStyleSheet(QStringLiteral("color: white;"));
    auto *progressLayout = new QHBoxLayout(StatusPanels[1]);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    progressLayout->addWidget(ProgressBar);
    auto *labelLayout = new QHBoxLayout(ProgressBar);
    labelLayout->setContentsMargins(0, 0, 0, 0);
    labelLayout->addWidget(ProgressLabel);
    status->addWidget(StatusPanels[0], 1);
    for (int i = 1; i < 4; ++i)
        status->addPermanentWidget(StatusPanels[i]);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(MenuBar);
    layout->addWidget(tools);
    layout->addWidget(splitter, 1);
    layout->addWidget(status);
    resize(800, 600); // the smallest screen the program supports
}

void TfrmBrowserAnmeldung::ApplyLanguage()
{
    setWindowTitle(tx("Caption"));
    SetWndDescription(tx("Caption"));
    for (QAction *a : {aNavigate, aFillSelected, aSubmit, aClearForm, aSubmitAll, aStatusSetzen, aDeleteURL,
                       aLoadList, aSaveList, aFirst, aPrior, aNext, aLast}) {
        const QString name = a->objectName();
        a->setText(m_st.text(name));
        // A hint holds two texts parted by a bar. For aNavigate, "Open|Opens the page" would give
        // the tool tip "Open (Ctrl+G)" and the status tip "Opens the page"; without a bar the
        // status tip is empty.
        const QString hint = m_st.text(name + QStringLiteral("Hint"));
        const QString key = a->shortcut().toString(QKeySequence::NativeText);
        a->setToolTip(hint.section(QLatin1Char('|'), 0, 0) + (key.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(key)));
        a->setStatusTip(hint.section(QLatin1Char('|'), 1));
    }
    for (QAction *a : {aExit, aHelpContent, BackAction, ForwardAction, StopAction, RefreshAction})
        a->setText(m_st.text(a->objectName()));
    for (QMenu *menu : MenuBar->findChildren<QMenu *>(Qt::FindDirectChildrenOnly))
        menu->setTitle(m_st.text(menu->objectName()));
    chkBoxBrowserStart->setText(tx("chkBoxBrowserStart"));
    LabelAddress->setText(tx("LabelAddress"));
    if (auto *group = findChild<QGroupBox *>(QStringLiteral("GroupDetails")))
        group->setTitle(tx("GroupDetails"));
    for (TDragDropSpeedbutton *b : DragButtons)
        b->setText(m_st.text(b->objectName()));
    UpdateSubmittedCount();
}

void TfrmBrowserAnmeldung::SetServices(const QList<ServiceRecord> &services)
{
    // Replaces the list. Nodes made here carry the service's number at once, unlike those of
    // LoadList(), and begin as Open. The ids keep counting up, so an id from the former list
    // matches no new node.
    tvURLs->clear();
    for (const ServiceRecord &service : services) {
        auto *item = new QTreeWidgetItem(tvURLs, {service.Name});
        item->setData(0, kIdRole, m_nextId++);
        item->setData(0, kNrRole, service.Nr);
        setState(item, AssistantNodeState::Open);
    }
    UpdateSubmittedCount();
    tvURLsChange();
}

void TfrmBrowserAnmeldung::SetServiceMenu(QMenu *menu, std::function<void(int)> makeCurrent)
{
    m_serviceMenu = menu;
    m_makeCurrent = std::move(makeCurrent);
}

// The hints of the actions and menus go to the first status panel.
bool TfrmBrowserAnmeldung::event(QEvent *event)
{
    // Returning true ends the event here, so it does not travel on to a parent window.
    if (event->type() == QEvent::StatusTip) {
        StatusPanels[0]->setText(static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    return QDialog::event(event);
}

void TfrmBrowserAnmeldung::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Show events can come more than once, for instance after the window was minimised; the flag
    // lets FormActivate() run a single time. The zero timer takes it out of the show event,
    // because it may open the first page and wait for it.
    if (!m_activated) {
        m_activated = true;
        QTimer::singleShot(0, this, [this] { FormActivate(); });
    }
}

// First service, the page's context menu without its list commands, and the
// values behind the drag buttons.
void TfrmBrowserAnmeldung::FormActivate()
{
    // Of ten entries mid(7) yields those at 7 to 9; with three or fewer, qMax keeps the start at 0
    // and the whole menu is hidden. finishExit() and the destructor must use the same slice to
    // bring the entries back.
    if (m_serviceMenu) {
        for (QAction *a : m_serviceMenu->actions().mid(qMax(0, m_serviceMenu->actions().size() - 3)))
            a->setVisible(false);
    }
    for (TDragDropSpeedbutton *b : DragButtons)
        b->setToolTip(detailValue(b->property("tag").toInt()));
    aFirstExecute();
}

// Which detail each drag button carries. The three that were mixed up in
// the past carry what their captions say.
QString TfrmBrowserAnmeldung::detailValue(int tag) const
{
    // The numbers below are the tags of kDragButtonSpecs. Without a project, or for a tag outside
    // 1 to 12, the value is empty.
    if (!m_project)
        return {};
    const TProjektDetails &d = m_project->ProjektDetails;
    switch (tag) {
    case 1: return d.Title();
    case 2: return d.URL();
    case 3: return d.DescriptionShort();
    case 4: return d.DescriptionLong();
    case 5: return d.AKeywords();
    case 6: return d.Firstname();
    case 7: return d.Lastname();
    case 8: return d.WebmasterEmail();
    case 9: return d.Company();
    case 10: return d.Postcode();
    case 11: return d.City();
    case 12: return d.Address();
    default: return {};
    }
}

// --- Stored switches and placement ---------------------------------------------

void TfrmBrowserAnmeldung::RestorePlacement()
{
    // A missing key reads as false, except for DoResubmit, which starts as true. SavePlacement()
    // repeats these defaults and must be changed together with them.
    m_rememberResubmit = m_store.readBool(kSection, QStringLiteral("RememberResubmit"), false);
    m_doResubmit = m_store.readBool(kSection, QStringLiteral("DoResubmit"), true);
    m_rememberDelete = m_store.readBool(kSection, QStringLiteral("RememberDelete"), false);
    m_rememberClearForm = m_store.readBool(kSection, QStringLiteral("RememberClearForm"), false);
    ReadWindowPlacement(m_store, kSection, this, QSize(400, 300));
}

void TfrmBrowserAnmeldung::SavePlacement()
{
    // Works on a fresh reading of the file and not on m_store, whose contents date from the
    // opening of the window, so settings stored by others in between are kept.
    IniFile ini(m_store.path());
    ini.load();
    WriteWindowPlacement(ini, kSection, this);
    const struct {
        const char *key;
        bool value;
        bool unset; // as RestorePlacement reads a missing key
    } answers[] = {
        {"RememberResubmit", m_rememberResubmit, false},
        {"DoResubmit", m_doResubmit, true},
        {"RememberDelete", m_rememberDelete, false},
        {"RememberClearForm", m_rememberClearForm, false},
    };
    bool answersChanged = false;
    for (const auto &answer : answers) {
        // Reading with the default makes a missing key equal to an untouched answer: no DoResubmit
        // in the file and true here is no change, while false is one. The comparison has to come
        // before writeBool(), which would make both sides equal.
        answersChanged |= ini.readBool(kSection, QLatin1String(answer.key), answer.unset) != answer.value;
        ini.writeBool(kSection, QLatin1String(answer.key), answer.value);
    }
    // Answers the user asked to be remembered are said to be lost at once; a
    // place alone waits for the end of the program.
    if (answersChanged)
        SaveSettingsFile(ini, StringTable(QStringLiteral("global")).text(QStringLiteral("AnswersNotStored")));
    else
        SaveWindowPlace(ini);
}

void TfrmBrowserAnmeldung::WriteSwitch(const char *key, bool value)
{
    // Keeps m_store in step with the members. SavePlacement() takes the values for the file from
    // the members themselves.
    m_store.writeBool(kSection, QLatin1String(key), value);
}

void TfrmBrowserAnmeldung::SetRememberResubmit(bool value)
{
    // std::exchange stores the new value and returns the old one, so the store is touched when the
    // value has really changed. The three setters below work the same way.
    if (std::exchange(m_rememberResubmit, value) != value)
        WriteSwitch("RememberResubmit", value);
}

void TfrmBrowserAnmeldung::SetDoResubmit(bool value)
{
    if (std::exchange(m_doResubmit, value) != value)
        WriteSwitch("DoResubmit", value);
}

void TfrmBrowserAnmeldung::SetRememberDelete(bool value)
{
    if (std::exchange(m_rememberDelete, value) != value)
        WriteSwitch("RememberDelete", value);
}

void TfrmBrowserAnmeldung::SetRememberClearForm(bool value)
{
    if (std::exchange(m_rememberClearForm, value) != value)
        WriteSwitch("RememberClearForm", value);
}

MsgButton TfrmBrowserAnmeldung::MessageDlgDontShowAgain(const QString &text, MsgType type, int buttons,
                                                        bool *dontShow)
{
    static const StringTable table(QStringLiteral("browseranmeldung"));
    // The tick is handed back through dontShow; whether it is remembered is up to the caller.
    return askUserWithCheck(type, text, buttons, MsgNone, table.text(QStringLiteral("DontShowAgain")).trimmed(),
                            dontShow);
}

// --- Closing ------------------------------------------------------------------

void TfrmBrowserAnmeldung::aExitExecute()
{
    // The window must not close under a running action. The request is noted, the load is stopped
    // so that the wait can end, and the outermost BusyScope calls finishExit() when it closes.
    if (Busy()) {
        m_exitRequested = true;
        wbBrowser->Stop();
        return;
    }
    finishExit();
}

void TfrmBrowserAnmeldung::finishExit()
{
    // Another action may have begun between the start of the timer and this call. The request then
    // stays set, and the end of that action leads here again.
    if (Busy())
        return;
    m_exitRequested = false;
    SavePlacement();
    // Undoes what FormActivate() hid.
    if (m_serviceMenu) {
        for (QAction *a : m_serviceMenu->actions().mid(qMax(0, m_serviceMenu->actions().size() - 3)))
            a->setVisible(true);
    }
    done(QDialog::Accepted);
}

void TfrmBrowserAnmeldung::closeEvent(QCloseEvent *event)
{
    // Closing the window takes the same way as the Exit command, as does Escape through reject().
    // The event is ignored because done() does the closing, after a wait if one is running.
    event->ignore();
    aExitExecute();
}

void TfrmBrowserAnmeldung::reject()
{
    aExitExecute();
}

// --- Nodes --------------------------------------------------------------------

QTreeWidgetItem *TfrmBrowserAnmeldung::itemById(int id) const
{
    // A pointer to a node does not survive its deletion or a newly loaded list, so code that waits
    // keeps the id and asks here afterwards. Null means that the node is gone.
    for (int i = 0; i < tvURLs->topLevelItemCount(); ++i) {
        if (QTreeWidgetItem *item = tvURLs->topLevelItem(i); idOf(item) == id)
            return item;
    }
    return nullptr;
}

QTreeWidgetItem *TfrmBrowserAnmeldung::selectedItem() const
{
    // An item can be current without being selected. The commands follow the selection, so such an
    // item counts as none.
    QTreeWidgetItem *item = tvURLs->currentItem();
    return item && item->isSelected() ? item : nullptr;
}

int TfrmBrowserAnmeldung::idOf(QTreeWidgetItem *item) const
{
    return item ? item->data(0, kIdRole).toInt() : 0;
}

void TfrmBrowserAnmeldung::setState(QTreeWidgetItem *item, AssistantNodeState state)
{
    // Role and icon are changed together here, so the picture agrees with the state that
    // NodeState() reads back.
    item->setData(0, kStateRole, int(state));
    item->setIcon(0, stateIcon(state));
}

int TfrmBrowserAnmeldung::NodeCount() const
{
    return tvURLs->topLevelItemCount();
}

QString TfrmBrowserAnmeldung::NodeText(int row) const
{
    QTreeWidgetItem *item = tvURLs->topLevelItem(row);
    return item ? item->text(0) : QString();
}

AssistantNodeState TfrmBrowserAnmeldung::NodeState(int row) const
{
    // topLevelItem() returns null for a row outside the list, which is reported as Open.
    QTreeWidgetItem *item = tvURLs->topLevelItem(row);
    return item ? AssistantNodeState(item->data(0, kStateRole).toInt()) : AssistantNodeState::Open;
}

void TfrmBrowserAnmeldung::SelectNode(int row)
{
    // A row outside the list, such as the -1 used by LoadList(), clears the selection.
    QTreeWidgetItem *item = tvURLs->topLevelItem(row);
    if (item) {
        tvURLs->setCurrentItem(item);
        item->setSelected(true);
    } else {
        tvURLs->clearSelection();
        tvURLs->setCurrentItem(nullptr);
    }
    // Called directly as well, because the tree sends no signal when the selection stays the same.
    tvURLsChange();
}

int TfrmBrowserAnmeldung::SelectedRow() const
{
    QTreeWidgetItem *item = selectedItem();
    return item ? tvURLs->indexOfTopLevelItem(item) : -1;
}

// Nodes of the starter carry the service's number; names from a list file
// are looked up once and then carry it too.
std::optional<ServiceRecord> TfrmBrowserAnmeldung::serviceOf(QTreeWidgetItem *item) const
{
    if (!item || !m_module)
        return std::nullopt;
    // A number above 0 is looked up as such, otherwise the name decides. A hit by name is written
    // back to the node, so the next call goes by number. The method is const, yet it changes the
    // item in this way.
    const int nr = item->data(0, kNrRole).toInt();
    std::optional<ServiceRecord> service = nr > 0 ? m_module->Service(nr) : m_module->ServiceByName(item->text(0));
    if (service)
        item->setData(0, kNrRole, service->Nr);
    return service;
}

void TfrmBrowserAnmeldung::MarkMissingServices()
{
    // Goes through the whole list and overwrites whatever state a node without a service had. It
    // sets marks but takes none back.
    for (int i = 0; i < tvURLs->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = tvURLs->topLevelItem(i);
        if (!serviceOf(item))
            setState(item, AssistantNodeState::Missing);
    }
}

void TfrmBrowserAnmeldung::makeServiceCurrent(const ServiceRecord &service)
{
    if (m_makeCurrent)
        m_makeCurrent(service.Nr);
}

void TfrmBrowserAnmeldung::tvURLsChange()
{
    // The commands are updated first, then the callback from SetServiceMenu() learns the current
    // service. If the selected node has no service, others may lack theirs too, so the whole list
    // is checked.
    UpdateActions();
    if (QTreeWidgetItem *item = selectedItem()) {
        if (const auto service = serviceOf(item))
            makeServiceCurrent(*service);
        else
            MarkMissingServices();
    }
}

void TfrmBrowserAnmeldung::UpdateActions()
{
    const bool idle = !Busy();
    const bool selected = selectedItem() != nullptr;
    // Runs when the busy count leaves or returns to 0 and when the selection changes. Stop and
    // Exit stay enabled below, as they are the user's way out of a wait.
    for (QAction *a : {aDeleteURL, aNavigate, aFillSelected, aSubmit, aClearForm})
        a->setEnabled(idle && selected);
    aSubmitAll->setEnabled(idle && NodeCount() > 0);
    for (QAction *a : {aStatusSetzen, aLoadList, aSaveList, aHelpContent, RefreshAction})
        a->setEnabled(idle);
    StopAction->setEnabled(true);
    aExit->setEnabled(true);
    tvURLs->setEnabled(idle);
    URLs->setEnabled(idle);
    chkBoxBrowserStart->setEnabled(idle);
    UpdateNavigationButtons();
    UpdateHistoryButtons();
}

void TfrmBrowserAnmeldung::UpdateNavigationButtons()
{
    const bool idle = !Busy();
    const int row = SelectedRow();
    const int count = NodeCount();
    // With nothing selected row is -1, so first and prior are off. In a list of three, -1 < 2
    // leaves next and last usable, and next then goes to row 0; in an empty list -1 < -1 turns
    // them off as well.
    aFirst->setEnabled(idle && row > 0);
    aPrior->setEnabled(idle && row > 0);
    aNext->setEnabled(idle && row < count - 1);
    aLast->setEnabled(idle && row < count - 1);
}

void TfrmBrowserAnmeldung::UpdateSubmittedCount()
{
    // Counted afresh from the node states, with no running total kept. Code that marks a node as
    // Submitted or alters the list has to call this for the panel to follow.
    int submitted = 0;
    for (int i = 0; i < NodeCount(); ++i) {
        if (NodeState(i) == AssistantNodeState::Submitted)
            ++submitted;
    }
    StatusPanels[2]->setText(tx("ST_9").arg(submitted).arg(NodeCount()));
}

void TfrmBrowserAnmeldung::MoveTo(int row)
{
    // The range test also catches the -1 that aLastExecute() passes for an empty list.
    if (row < 0 || row >= NodeCount())
        return;
    SelectNode(row);
    UpdateNavigationButtons();
    // With the box checked, moving to a node opens its page at once and therefore waits for it.
    if (chkBoxBrowserStart->isChecked())
        aNavigateExecute();
}

void TfrmBrowserAnmeldung::aFirstExecute()
{
    if (NodeCount() > 0)
        MoveTo(0);
}

void TfrmBrowserAnmeldung::aPriorExecute()
{
    // SelectedRow() is -1 without a selection, so nothing happens then. aNextExecute() lets the
    // same -1 through and lands on row 0.
    if (SelectedRow() > 0)
        MoveTo(SelectedRow() - 1);
}

void TfrmBrowserAnmeldung::aNextExecute()
{
    if (SelectedRow() < NodeCount() - 1)
        MoveTo(SelectedRow() + 1);
}

void TfrmBrowserAnmeldung::aLastExecute()
{
    MoveTo(NodeCount() - 1);
}

// --- Waiting for the page ---------------------------------------------------------

int TfrmBrowserAnmeldung::timeoutMs() const
{
    // The setting is in seconds and is held between 1 and 3600 before the conversion: 0 becomes
    // 1000 ms and 5000 becomes 3600000 ms, which still fits an int.
    return qBound(1, RegistryEintraege.IDTimeOut, 3600) * 1000;
}

// Ends on load finished, Stop, close or the time-out; only a page that came
// with a status below 400 counts as loaded.
bool TfrmBrowserAnmeldung::WaitForBrowser(int serial)
{
    // serial is the LoadSerial() that the caller took before starting the load. The scope keeps
    // the controls locked for the length of the wait.
    BusyScope busy(this);
    const TEmbeddedBrowser::LoadResult result = wbBrowser->WaitForLoad(serial, timeoutMs());
    clearProgress();
    return result.loaded();
}

bool TfrmBrowserAnmeldung::runScript(const QJsonObject &arguments, QVariant *result)
{
    // The return value tells whether the script answered. What it achieved is in result, which the
    // callers read with FilledCount(), WasSubmitted() or WasInserted().
    BusyScope busy(this);
    return wbBrowser->CallScript(AssistantPageScript(), arguments, result, timeoutMs());
}

void TfrmBrowserAnmeldung::showProgress(int percent)
{
    // The two ends of a load show as an empty bar without a figure; 45 fills the bar to 45 and
    // shows 45%.
    if (percent <= 0 || percent >= 100) {
        clearProgress();
        return;
    }
    ProgressBar->setValue(percent);
    ProgressLabel->setText(QStringLiteral("%1%").arg(percent));
}

void TfrmBrowserAnmeldung::clearProgress()
{
    ProgressBar->setValue(0);
    ProgressLabel->clear();
}

// The page is the service's submission page, and it came.
bool TfrmBrowserAnmeldung::pageReady(const ServiceRecord &service) const
{
    // The address alone is not enough: it can already be the right one while the page is still
    // loading or after its load has failed.
    return SamePage(wbBrowser->Url().toString(), service.ManuellURL) && !wbBrowser->IsLoading()
           && wbBrowser->LastLoad().loaded();
}

void TfrmBrowserAnmeldung::notLoaded()
{
    showError(tx("ST_10"));
}

// --- Go to, Complete form, Transfer, Clear form -------------------------------------

TfrmBrowserAnmeldung::Outcome TfrmBrowserAnmeldung::Navigate()
{
    QTreeWidgetItem *item = selectedItem();
    if (!item)
        return Outcome::Gone;
    // The id is taken before the wait, during which the node can disappear; the last line needs it
    // to tell Done from Gone.
    const int id = idOf(item);
    const auto service = serviceOf(item);
    if (!service) {
        setState(item, AssistantNodeState::Missing);
        return Outcome::Missing;
    }
    makeServiceCurrent(*service);
    // Built for this service and used later by FillSelected() and aClearFormExecute(). A service
    // that was found means m_module is set, since serviceOf() yields nothing without it. Without a
    // project there are no values and the list stays empty.
    m_fieldList = m_project ? BuildFieldList(m_module->Fields(service->Nr), m_project->ProjektDetails)
                            : AssistantFieldList();
    // A page already open at this address is not loaded again. That lets FillSelected() call this
    // method right after Submit all has done so.
    if (!SamePage(wbBrowser->Url().toString(), service->ManuellURL)) {
        // Taken before Navigate() and handed to the wait, as the mark of where things stood before
        // this load.
        const int serial = wbBrowser->LoadSerial();
        if (wbBrowser->Navigate(QUrl(service->ManuellURL)))
            WaitForBrowser(serial);
    }
    // Done says that the node still exists, not that the page came; the callers test that with
    // pageReady().
    return itemById(id) ? Outcome::Done : Outcome::Gone;
}

void TfrmBrowserAnmeldung::aNavigateExecute()
{
    if (Busy())
        return;
    Navigate();
}

TfrmBrowserAnmeldung::Outcome TfrmBrowserAnmeldung::FillSelected()
{
    if (!selectedItem() || !m_module)
        return Outcome::Gone;
    const int id = idOf(selectedItem());
    const Outcome navigated = Navigate();
    if (navigated != Outcome::Done)
        return navigated;
    // Navigate() may have waited, so the node and its service are fetched anew and not carried
    // over from before.
    QTreeWidgetItem *item = itemById(id);
    const auto service = serviceOf(item);
    if (!service) {
        MarkMissingServices();
        return Outcome::Missing;
    }
    if (!pageReady(*service))
        return Outcome::NotLoaded;
    // A service without fields to fill counts as done, and no script is run.
    if (m_fieldList.isEmpty())
        return Outcome::Done;
    QVariant result;
    const bool answered = runScript(FillArguments(FormIdentifier(service->FormNumber), m_fieldList), &result);
    // The script is waited for as well, so the node is looked up once more before its state is
    // set.
    if (!(item = itemById(id)))
        return Outcome::Gone;
    // A partly filled form is a failure here: with five fields in the list, a count of four gives
    // Failed.
    if (!answered || FilledCount(result) < m_fieldList.size()) {
        setState(item, AssistantNodeState::Failed);
        return Outcome::Failed;
    }
    return Outcome::Done;
}

void TfrmBrowserAnmeldung::aFillSelectedExecute()
{
    if (Busy())
        return;
    // NotLoaded gets a message because it leaves no mark on the node; Failed and Missing show as
    // icons in the list. Submit all calls FillSelected() itself and so runs without this message.
    if (FillSelected() == Outcome::NotLoaded)
        notLoaded();
}

TfrmBrowserAnmeldung::Outcome TfrmBrowserAnmeldung::Submit()
{
    QTreeWidgetItem *item = selectedItem();
    if (!item || !m_module)
        return Outcome::Gone;
    const int id = idOf(item);
    const auto service = serviceOf(item);
    if (!service) {
        MarkMissingServices();
        return Outcome::Missing;
    }
    // Submit() does not navigate. The form must already be on screen, from aNavigateExecute() or
    // FillSelected().
    if (!pageReady(*service))
        return Outcome::NotLoaded;
    // Read before the script sends the form, because the wait below is for the load that the form
    // sets off.
    const int serial = wbBrowser->LoadSerial();
    QVariant result;
    const bool answered = runScript(SubmitArguments(FormIdentifier(service->FormNumber)), &result);
    // The order of the tests matters: if the script gave no answer or sent nothing, the wait is
    // skipped and does not run into its time-out. A form that was sent counts once the reply page
    // has loaded.
    const bool loaded = answered && WasSubmitted(result) && WaitForBrowser(serial);
    if (!(item = itemById(id)))
        return Outcome::Gone;
    if (!loaded) {
        setState(item, AssistantNodeState::Failed);
        return Outcome::Failed;
    }
    // Reached when the reply page came. The date and the reports are written first, then the node
    // and the count in the status bar follow.
    FlagAsSubmitted(*service);
    setState(item, AssistantNodeState::Submitted);
    UpdateSubmittedCount();
    return Outcome::Done;
}

void TfrmBrowserAnmeldung::aSubmitExecute()
{
    if (Busy())
        return;
    if (Submit() == Outcome::NotLoaded)
        notLoaded();
}

void TfrmBrowserAnmeldung::aClearFormExecute()
{
    if (Busy())
        return;
    QTreeWidgetItem *item = selectedItem();
    if (!item || !m_module)
        return;
    const int id = idOf(item);
    const auto service = serviceOf(item);
    if (!service) {
        MarkMissingServices();
        return;
    }
    if (!pageReady(*service)) {
        notLoaded();
        return;
    }
    // Once the question has been switched off, the form is cleared without asking.
    if (!m_rememberClearForm) {
        bool remember = m_rememberClearForm;
        const MsgButton answer = MessageDlgDontShowAgain(tx("ST_3"), MsgType::Confirmation, MsgYes | MsgNo, &remember);
        SetRememberClearForm(remember);
        if (answer != MsgYes)
            return;
    }
    // Clearing runs the same script as filling, with the values blanked in a copy. m_fieldList
    // keeps its values, so the form can be filled again afterwards.
    AssistantFieldList empty = m_fieldList;
    for (AssistantField &field : empty)
        field.value.clear();
    QVariant result;
    // The question above lets events through, so the node is checked again. An empty list needs no
    // script.
    if (!empty.isEmpty() && itemById(id))
        runScript(FillArguments(FormIdentifier(service->FormNumber), empty), &result);
}

// --- Submit all ------------------------------------------------------------------

void TfrmBrowserAnmeldung::aSubmitAllExecute()
{
    if (Busy() || NodeCount() == 0)
        return;
    bool anySubmitted = false;
    for (int i = 0; i < NodeCount(); ++i)
        anySubmitted = anySubmitted || NodeState(i) == AssistantNodeState::Submitted;
    // Asked once before the run and not for each node. Yes sends submitted services again, No
    // skips them, and Cancel ends here before an answer is stored. With a remembered answer
    // m_doResubmit applies unasked.
    if (anySubmitted && !m_rememberResubmit) {
        bool remember = m_rememberResubmit;
        const MsgButton answer =
            MessageDlgDontShowAgain(tx("ST_4"), MsgType::Confirmation, MsgYes | MsgNo | MsgCancel, &remember);
        if (answer == MsgCancel)
            return;
        SetDoResubmit(answer == MsgYes);
        SetRememberResubmit(remember);
    }
    // The ids are noted first, so the run does not depend on row numbers or pointers; a node no
    // longer found is skipped. The selection moves along with the run, and keep brings it back at
    // the end.
    const int keep = idOf(selectedItem());
    QList<int> ids;
    for (int i = 0; i < NodeCount(); ++i)
        ids << idOf(tvURLs->topLevelItem(i));

    // One scope spans the run, so the controls do not unlock between two nodes. The Execute slots
    // return while busy, which is why the steps are called directly below.
    BusyScope busy(this);
    QPointer<TfrmBrowserAnmeldung> self(this);
    m_stopRequested = false;
    for (int id : ids) {
        QTreeWidgetItem *item = itemById(id);
        if (!item)
            continue;
        // StopExecute() and aExitExecute() set these flags during a wait. They are looked at
        // before a node is begun, so the node in progress still goes through its remaining steps.
        if (m_stopRequested || m_exitRequested)
            break;
        if (AssistantNodeState(item->data(0, kStateRole).toInt()) == AssistantNodeState::Submitted && !m_doResubmit)
            continue;
        const QString name = item->text(0);
        // Navigate(), FillSelected() and Submit() work on the selected node, so it has to be
        // selected first.
        tvURLs->setCurrentItem(item);
        item->setSelected(true);
        StatusPanels[0]->setText(tx("ST_11") + name);
        // repaint() draws the text at once and does not wait for the event loop.
        StatusPanels[0]->repaint();
        Outcome outcome = Navigate();
        if (outcome == Outcome::Done) {
            StatusPanels[0]->setText(tx("ST_12") + name);
            StatusPanels[0]->repaint();
            outcome = FillSelected();
        }
        if (outcome == Outcome::Done || outcome == Outcome::Failed) {
            // A form that lacks a field is still sent, partly filled.
            StatusPanels[0]->setText(tx("ST_13") + name);
            StatusPanels[0]->repaint();
            outcome = Submit();
        }
        // The single commands answer this with a message, which would hold up a run, so here the
        // node is marked and the loop goes on. For Failed and Missing the steps have set the state
        // themselves.
        if (outcome == Outcome::NotLoaded) {
            if (QTreeWidgetItem *again = itemById(id))
                setState(again, AssistantNodeState::Failed);
        }
    }
    if (!self)
        return;
    m_stopRequested = false;
    // Going back to the former node also makes its service current again through tvURLsChange().
    // If that node is gone, the selection is cleared.
    if (QTreeWidgetItem *item = itemById(keep))
        SelectNode(tvURLs->indexOfTopLevelItem(item));
    else
        SelectNode(-1);
    UpdateSubmittedCount();
}

// --- Flag as submitted, delete, lists ------------------------------------------------

bool TfrmBrowserAnmeldung::FlagAsSubmitted(const ServiceRecord &service)
{
    // One time stamp serves the stored date and the status entries, so they agree.
    const QDateTime now = QDateTime::currentDateTime();
    // The stored date comes first: if it cannot be written, neither status list gets an entry.
    // m_module is used without a test, so callers have to check it beforehand.
    if (!m_module->SetSubmitDate(service.Nr, now)) {
        showError(tx("ST_15"));
        return false;
    }
    if (m_project) {
        m_project->Geaendert = true;
        m_project->Status.Add(ManualStatusItem(service, now, tx("ST_14")));
    }
    if (RunStatusReport)
        RunStatusReport->Add(ManualStatusItem(service, now, tx("ST_14")));
    return true;
}

void TfrmBrowserAnmeldung::aStatusSetzenExecute()
{
    if (Busy())
        return;
    // Three cases get a message of their own: no node selected, no services to look in, and a node
    // whose service is not among them.
    QTreeWidgetItem *item = selectedItem();
    if (!item) {
        showError(tx("ST_5"));
        return;
    }
    if (!m_module || m_module->AllServices().isEmpty()) {
        showError(tx("ST_6"));
        return;
    }
    const auto service = serviceOf(item);
    if (!service) {
        MarkMissingServices();
        showError(tx("ST_7"));
        return;
    }
    FlagAsSubmitted(*service);
}

void TfrmBrowserAnmeldung::aDeleteURLExecute()
{
    QTreeWidgetItem *item = selectedItem();
    if (Busy() || !item)
        return;
    if (!m_rememberDelete) {
        bool remember = m_rememberDelete;
        const MsgButton answer = MessageDlgDontShowAgain(tx("ST_1"), MsgType::Confirmation, MsgYes | MsgNo, &remember);
        SetRememberDelete(remember);
        if (answer != MsgYes)
            return;
    }
    // Deleting the item takes it out of the tree; the service's record is not touched.
    delete item;
    UpdateSubmittedCount();
    tvURLsChange();
}

bool TfrmBrowserAnmeldung::LoadList(const QString &path)
{
    QStringList names;
    QString why;
    // The file is read before the tree is cleared, so a failed read leaves the present list as it
    // was.
    if (!ReadServiceListFile(path, &names, &why)) {
        showError(tx("ST_16").arg(path) + QLatin1Char('\n') + why);
        return false;
    }
    tvURLs->clear();
    for (const QString &name : names) {
        auto *item = new QTreeWidgetItem(tvURLs, {name});
        item->setData(0, kIdRole, m_nextId++);
        // 0 makes serviceOf() search by name. MarkMissingServices() below does so for the whole
        // list: known names get their number, the others the warning icon.
        item->setData(0, kNrRole, 0);
        setState(item, AssistantNodeState::Open);
    }
    MarkMissingServices();
    UpdateSubmittedCount();
    SelectNode(-1);
    return true;
}

bool TfrmBrowserAnmeldung::SaveList(const QString &path)
{
    QStringList names;
    // The names alone are written. States and numbers are not part of the file, so a list loaded
    // again starts with Open nodes and a new search by name.
    for (int i = 0; i < NodeCount(); ++i)
        names << NodeText(i);
    QString why;
    if (!WriteServiceListFile(path, names, &why)) {
        showError(tx("ST_17").arg(why));
        return false;
    }
    return true;
}

void TfrmBrowserAnmeldung::aLoadListExecute()
{
    if (Busy())
        return;
    const QString path = QFileDialog::getOpenFileName(this, tx("LoadTitle"), QStringLiteral("."), tx("LoadFilter"));
    if (!path.isEmpty())
        LoadList(path);
}

void TfrmBrowserAnmeldung::aSaveListExecute()
{
    if (Busy())
        return;
    QFileDialog dialog(this, tx("SaveTitle"), QStringLiteral("."), tx("LoadFilter"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an ending gets this one: services becomes services.txt.
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        SaveList(dialog.selectedFiles().constFirst());
}

// --- Browser history and address box -----------------------------------------------

void TfrmBrowserAnmeldung::beforeNavigate(const QUrl &url)
{
    const QString address = url.toString();
    // An address already in the history just moves the position, so it is not entered twice. A new
    // one first cuts off what lies ahead: with A, B, C and position 0, going to D leaves A, D and
    // position 1, while going to C keeps the three and sets position 2.
    const qsizetype known = m_history.indexOf(address);
    if (known >= 0) {
        m_historyPos = int(known);
    } else {
        m_history = m_history.mid(0, m_historyPos + 1);
        m_history << address;
        m_historyPos = int(m_history.size() - 1);
    }
    // Set by NavigateToAddress(), so links and the Back and Forward commands do not fill the
    // drop-down list. An address already listed moves to the top and does not appear twice.
    if (m_addressTyped) {
        m_addressTyped = false;
        const int index = URLs->findText(address);
        if (index >= 0)
            URLs->removeItem(index);
        URLs->insertItem(0, address);
    }
    URLs->setEditText(address);
    StatusPanels[0]->setText(address);
    UpdateHistoryButtons();
}

void TfrmBrowserAnmeldung::UpdateHistoryButtons()
{
    const bool idle = !Busy();
    // With three entries, position 0 allows forward, 1 both directions and 2 back.
    BackAction->setEnabled(idle && !m_history.isEmpty() && m_historyPos > 0);
    ForwardAction->setEnabled(idle && !m_history.isEmpty() && m_historyPos < m_history.size() - 1);
}

void TfrmBrowserAnmeldung::NavigateToAddress()
{
    if (Busy())
        return;
    // fromUserInput() completes what was typed, for instance a bare host name with its scheme.
    const QUrl url = QUrl::fromUserInput(URLs->currentText().trimmed());
    // Set before Navigate(), so that beforeNavigate() finds it when the navigation starts. It is
    // taken back after a refusal; otherwise the next link followed would be entered as typed.
    m_addressTyped = true;
    if (!wbBrowser->Navigate(url))
        m_addressTyped = false;
}

void TfrmBrowserAnmeldung::BackExecute()
{
    if (Busy() || m_historyPos <= 0)
        return;
    // The position is not changed here. beforeNavigate() finds the address in the history and
    // moves the position when the navigation starts; ForwardExecute() relies on the same.
    URLs->setEditText(m_history.at(m_historyPos - 1));
    wbBrowser->Navigate(QUrl(m_history.at(m_historyPos - 1)));
}

void TfrmBrowserAnmeldung::ForwardExecute()
{
    if (Busy() || m_historyPos >= m_history.size() - 1)
        return;
    URLs->setEditText(m_history.at(m_historyPos + 1));
    wbBrowser->Navigate(QUrl(m_history.at(m_historyPos + 1)));
}

void TfrmBrowserAnmeldung::StopExecute()
{
    // During an action the flag ends a Submit all run before its next node. Outside one it becomes
    // false and Stop just ends the load.
    m_stopRequested = Busy();
    wbBrowser->Stop();
}

// --- Drag buttons --------------------------------------------------------------

void TfrmBrowserAnmeldung::dragDropped(const QPoint &globalPos, const QString &value)
{
    // The widget under the pointer can be a child inside the browser, so isInside() climbs from it
    // to the browser. A drop elsewhere, outside the program's windows or during a wait, inserts
    // nothing.
    QWidget *target = QApplication::widgetAt(globalPos);
    if (!target || !isInside(target, wbBrowser) || Busy())
        return; // the value stays on the clipboard
    InsertValueAt(wbBrowser->mapFromGlobal(globalPos), value);
}

bool TfrmBrowserAnmeldung::InsertValueAt(const QPoint &browserPoint, const QString &value)
{
    // The script is given a point of the page, so the point of the widget is converted first. The
    // result is false if the script gave no answer and also if it found no place to insert the
    // value.
    const QPoint page = wbBrowser->PagePoint(browserPoint);
    QVariant result;
    return runScript(InsertArguments(page.x(), page.y(), value), &result) && WasInserted(result);
}

void TfrmBrowserAnmeldung::buttonClicked(TDragDropSpeedbutton *button)
{
    QApplication::clipboard()->setText(button->Value());
    // Reading the clipboard back shows whether there was something to copy; for an empty detail
    // the user is told.
    if (QApplication::clipboard()->text().isEmpty()) {
        // The tick is thrown away, so the notice comes again the next time.
        bool unused = false;
        MessageDlgDontShowAgain(tx("ST_8"), MsgType::Warning, MsgOk, &unused);
    }
}

} // namespace vt
