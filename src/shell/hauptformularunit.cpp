/*
 * Builds and runs the main window: a column of section buttons, a stack of pages, the menus and a
 * three-part status bar. The constructor creates the controls and an empty project, and FormShow
 * does the start-up work once the window is on screen. ShowSection switches pages, RunTool starts
 * the tools handed in with the window's parts, and the project commands load and save m_container.
 * m_currentProject points into that container, so whatever replaces its contents must set the
 * pointer again and tell the pages. Texts are looked up by id, which lets ApplyLanguage renew them
 * when the language changes.
 */
#include "shell/hauptformularunit.h"

#include "common/dmstorage.h"
#include "common/format.h"
#include "common/globvars.h"
#include "common/inifile.h"
#include "common/messages.h"
#include "common/qttranslations.h"
#include "common/savefailures.h"
#include "common/settingsstore.h"
#include "common/utils.h"
#include "data/datenmodul.h"
#include "shell/sectionpictures.h"
#include "shell/statusview.h"
#include "ui/detailerklaerungunit.h"
#include "ui/elidedlabel.h"
#include "ui/grafikbutton.h"
#include "ui/grafikpanel.h"
#include "ui/helptopic.h"
#include "ui/infofensterunit.h"
#include "ui/newwait.h"
#include "ui/skin.h"
#include "ui/windowplacement.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenuBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

namespace vt {

namespace {

// The list belongs to the user's work, not to a window's looks: a failure is
// said with the action that changed the list.
void saveRecentFiles(const TRecentFiles &list)
{
    QString why;
    if (!list.Save(&why))
        TellNotStored(why, StringTable(QStringLiteral("global")).text(QStringLiteral("RecentFilesNotStored")));
}

// Cut, Copy, Paste, Undo, Redo and Select all, as the platform binds them.
bool IsStandardEditingKey(const QKeyEvent &key)
{
    // The set is the exception in eventFilter: these keys stay with an editor even when a menu
    // action has the same shortcut.
    for (const QKeySequence::StandardKey editing : {QKeySequence::Cut, QKeySequence::Copy, QKeySequence::Paste,
                                                    QKeySequence::Undo, QKeySequence::Redo, QKeySequence::SelectAll})
        if (key.matches(editing))
            return true;
    return false;
}

const QColor kBlue(2, 104, 177);
// Where the window's place is kept between runs.
const QString kPlacementSection = QStringLiteral("MainWindow");
const QColor kLightGrey(240, 240, 240);

// Section -> help topic of its button.
constexpr int kSectionTopics[7] = {40, 740, 255, 80, 70, 0, 0};

// The numbers of a page section's texts: "ST_n" of status panel 2 and of the
// window description.
struct SectionTexts {
    int status;
    int description;
};
// Indexed by section - 1: section 3 shows ST_6 in the status bar and ST_7 as its description.
// Sections 6 and 7 have no row, so the section must be checked before the lookup.
constexpr SectionTexts kSectionTexts[5] = {{1, 2}, {4, 5}, {6, 7}, {8, 9}, {10, 11}};

// The website language and country that suit an interface language.
struct LanguageDefaults {
    int language;
    int country;
};
// Indexed by interface language - 1, in the order English, German, French of the language menu.
constexpr LanguageDefaults kLanguageDefaults[3] = {{12, 221}, {16, 81}, {15, 72}};

// Shows the wait box for the lifetime of the object; hides it in any case.
class WaitBox
{
public:
    WaitBox(QWidget *window, const QString &caption, const QString &text)
        : m_window(window)
    {
        ShowWaitDialog(window, caption, text, false, false);
        // While the object lives the window takes no input, so no command can start on a project
        // that is being loaded or saved. The window must outlive the object.
        m_window->setEnabled(false);
    }
    ~WaitBox()
    {
        m_window->setEnabled(true);
        HideWaitDialog();
    }

private:
    QWidget *m_window;
};

} // namespace

TfrmHauptFormular::TfrmHauptFormular(TMainWindowParts parts, QWidget *parent)
    : QMainWindow(parent)
    , TfrmVT(this)
    , m_parts(std::move(parts))
    , m_recentFiles(GlobaleVariablen.ProgrammPfad + QStringLiteral("mru"))
    , m_fileChooser(std::make_unique<TFileDialogChooser>())
{
    setObjectName(QStringLiteral("frmHauptFormular"));
    // The filter sits on the application and so sees the events of every widget, those of other
    // windows included; eventFilter sorts out the ones that belong here.
    qApp->installEventFilter(this); // the hints of the controls under the mouse
    // Language first, so everything is created in it; Qt's own dialogs and
    // standard buttons follow it too.
    LanguageDispatcher::instance().setActiveLanguage(RegistryEintraege.IDUISprache);
    (new QtTranslations(this))->FollowInterfaceLanguage();
    // Panels and menus are created without their texts and pictures; ApplyLanguage at the end of
    // the constructor supplies them.
    createPanels();
    createMenus();
    m_languageItems[LanguageDispatcher::instance().activeLanguage() - 1]->setChecked(true);
    // The tip of the day waits for the window's first paint.
    m_firstPaint = true;
    // The standard database until the service page opens the user's.
    setStatusPanel(0, m_st.text(QStringLiteral("StdDb")));
    // The default size, then the placement of the last run.
    setMinimumSize(MainWindowDefaultWidth, MainWindowDefaultHeight);
    // Set before the stored placement is read, so this size stands when there is none.
    resize(MainWindowDefaultWidth, MainWindowDefaultHeight);
    restorePlacement();
    // The project before the pages that show it.
    NewDefaultProject();
    // The pages of sections 1 and 2.
    if (m_parts.createDetailsPage)
        m_detailsPage = m_parts.createDetailsPage(*this);
    // The factory may be missing or return nothing, which is why uses of m_detailsPage are guarded
    // throughout. NewDefaultProject ran before the page existed, so the page gets the project
    // here.
    if (m_detailsPage) {
        PanelKenndaten->layout()->addWidget(m_detailsPage->Widget());
        m_detailsPage->SetProject(m_currentProject);
    }
    if (m_parts.createMetaTagPage)
        PanelMetaTags->layout()->addWidget(m_parts.createMetaTagPage(*this));
    m_statusView->SetProject(m_currentProject);
    // The recent-projects menu, then the state every new run starts from.
    m_recentFiles.Load();
    updateRecentMenu();
    // Clears m_createdOk when the data folder cannot be made; the constructor then ends before the
    // window follows language changes.
    ResetState();
    if (!m_createdOk)
        return;
    connect(&LanguageDispatcher::instance(), &LanguageDispatcher::languageChanged, this,
            &TfrmHauptFormular::ApplyLanguage);
    ApplyLanguage();
}

TfrmHauptFormular::~TfrmHauptFormular()
{
    // The global pointer does not own the report. It is cleared only if it still points at this
    // window's own, so a report set by someone else is left alone.
    if (RunStatusReport == m_runStatusReport.get())
        RunStatusReport = nullptr;
}

void TfrmHauptFormular::createPanels()
{
    auto *central = new QWidget(this);
    central->setAutoFillBackground(true);
    QPalette pal = central->palette();
    pal.setColor(QPalette::Window, kBlue);
    central->setPalette(pal);
    auto *row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    PN_Buttons = new TGrafikPanel(central);
    PN_Buttons->setObjectName(QStringLiteral("PN_Buttons"));
    PN_Buttons->setFixedWidth(130);
    PN_Buttons->SetColor(kBlue);
    PN_Buttons->SetPictures(skin::PanelPictures(QColor(4, 70, 130), 8, 4));
    auto *buttons = new QVBoxLayout(PN_Buttons);
    buttons->setContentsMargins(9, 14, 9, 8);
    buttons->setSpacing(6);
    static const char *names[7] = {"GB_MainDaten", "GB_MainMeta", "GB_MainAuto", "GB_MainManuell",
                                   "GB_MainStatus", "GB_MainCheck", "GB_MainRanking"};
    // The position in names is the section: button i opens section i + 1, and its Tag holds the
    // same number.
    for (int i = 0; i < 7; ++i) {
        auto *b = new TGrafikButton(PN_Buttons);
        b->setObjectName(QLatin1String(names[i]));
        b->setProperty("Tag", i + 1);
        b->setCursor(Qt::PointingHandCursor);
        connect(b, &TGrafikButton::clicked, this, [this, i] { ShowSection(i + 1); });
        buttons->addWidget(b, 0, Qt::AlignHCenter);
        m_buttons[i] = b;
    }
    buttons->addStretch();
    row->addWidget(PN_Buttons);

    GPN_Main = new TGrafikPanel(central);
    GPN_Main->setObjectName(QStringLiteral("GPN_Main"));
    GPN_Main->SetColor(kBlue);
    GPN_Main->SetPictures(skin::PanelPictures(QColor(4, 70, 130), 8, 4));
    auto *mainColumn = new QVBoxLayout(GPN_Main);
    mainColumn->setContentsMargins(6, 6, 6, 4);
    // Four pages serve five sections, because sections 3 and 4 share PanelSuchdiensteAuswahl.
    m_pages = new QStackedWidget(GPN_Main);
    auto makePanel = [this](const char *name) {
        auto *panel = new QWidget(m_pages);
        panel->setObjectName(QLatin1String(name));
        // The constructor and FormShow add the pages through panel->layout(), so each panel needs
        // its layout from the start.
        auto *l = new QVBoxLayout(panel);
        l->setContentsMargins(0, 0, 0, 0);
        m_pages->addWidget(panel);
        return panel;
    };
    PanelKenndaten = makePanel("PanelKenndaten");
    PanelMetaTags = makePanel("PanelMetaTags");
    PanelSuchdiensteAuswahl = makePanel("PanelSuchdiensteAuswahl");
    m_statusView = new TStatusView(m_pages);
    m_statusView->setAutoFillBackground(true);
    QPalette statusPal = m_statusView->palette();
    statusPal.setColor(QPalette::WindowText, kLightGrey);
    statusPal.setColor(QPalette::Window, kBlue);
    m_statusView->setPalette(statusPal);
    m_pages->addWidget(m_statusView);
    mainColumn->addWidget(m_pages, 1);

    auto *bar = new QStatusBar(GPN_Main);
    bar->setObjectName(QStringLiteral("stBarHauptformular"));
    bar->setSizeGripEnabled(false);
    bar->setStyleSheet(QStringLiteral("QStatusBar { background: rgb(240,240,240); }"));
    // Panels 0 and 1 grow with their texts; the hint panel takes the rest and
    // elides a longer hint, which its tool tip then shows whole.
    const int widths[3] = {60, 110, 0};
    for (int i = 0; i < 3; ++i) {
        m_statusPanels[i] = new TElidedLabel(bar);
        m_statusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        m_statusPanels[i]->setLeastWidth(widths[i]);
        m_statusPanels[i]->setFrameShape(QFrame::StyledPanel);
        // A width of 0 marks the panel that stretches. Permanent widgets are not covered by the
        // status bar's temporary messages.
        bar->addPermanentWidget(m_statusPanels[i], widths[i] ? 0 : 1);
    }
    mainColumn->addWidget(bar);
    row->addWidget(GPN_Main, 1);
    setCentralWidget(central);
}

// Menus and actions start with empty texts and are filed under their ids. ApplyLanguage uses the
// same id to find the text, so a new entry here needs one in the string table under that id.
void TfrmHauptFormular::createMenus()
{
    auto addMenu = [this](const char *id) {
        QMenu *m = menuBar()->addMenu(QString());
        m_menus.insert(QLatin1String(id), m);
        return m;
    };
    auto addAction = [this](QMenu *menu, const char *id, const QKeySequence &key, auto slot) {
        QAction *a = menu->addAction(QString());
        a->setObjectName(QLatin1String(id));
        if (!key.isEmpty())
            a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        m_actions.insert(QLatin1String(id), a);
        return a;
    };
    // The name is captured by value and looked up in RunTool at the click, so the menu entry
    // exists whether or not such a tool was handed in.
    auto tool = [this](const QString &name) { return [this, name] { RunTool(name); }; };

    QMenu *file = addMenu("MenuFile");
    addAction(file, "DateiNeuCmd", QKeySequence(Qt::CTRL | Qt::Key_N), [this] { DateiNeuCmdExecute(); });
    addAction(file, "DateiOeffnenCmd", QKeySequence(Qt::CTRL | Qt::Key_O), [this] { DateiOeffnenCmdExecute(); });
    addAction(file, "DateiSpeichernCmd", QKeySequence(Qt::CTRL | Qt::Key_S), [this] { DateiSpeichernCmdExecute(); });
    addAction(file, "DateiSpeichernUnterCmd", {}, [this] { DateiSpeichernUnterCmdExecute(); });
    file->addSeparator();
    // The helper connects slots without an argument, but this item needs the new check state. Its
    // empty slot is therefore disconnected and replaced by one that takes the flag.
    QAction *userDb = addAction(file, "DateiBenutzerDatenbank", QKeySequence(Qt::Key_F9), [] {});
    userDb->setCheckable(true);
    disconnect(userDb, &QAction::triggered, this, nullptr);
    connect(userDb, &QAction::triggered, this, [this](bool on) { DateiBenutzerDatenbankExecute(on); });
    file->addSeparator();
    addAction(file, "UpdateManagerCmd", QKeySequence(Qt::CTRL | Qt::Key_U), tool(tools::UpdateManager));
    // updateRecentMenu puts the recent projects between this separator and the next. While there
    // are none, Qt shows the two neighbours as one line.
    m_recentSeparator = file->addSeparator();
    file->addSeparator();
    addAction(file, "DateiBeendenCmd", QKeySequence(Qt::CTRL | Qt::Key_X), [this] { close(); });

    QMenu *extras = addMenu("MenuTools");
    addAction(extras, "ExtrasAssistentCmd", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_A), tool(tools::Assistant));
    addAction(extras, "ExtrasSuchdiensteExportCmd", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_J),
              tool(tools::ExportServices));
    extras->addSeparator();
    addAction(extras, "ExtrasKenndatenImport", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_K), tool(tools::ImportDetails));
    addAction(extras, "ExtrasHTMLEditorCmd", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_E), tool(tools::HtmlEditor));
    addAction(extras, "ExtrasExpressMultianmeldung", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_M),
              tool(tools::MultiExpress));
    addAction(extras, "ExtrasDetailMultiAnmeldung", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_T),
              tool(tools::MultiDetail));
    addAction(extras, "ExtrasWebsiteScanner", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S),
              tool(tools::WebsiteScanner));
    extras->addSeparator();
    addAction(extras, "ExtrasProgrammoptionenCmd", QKeySequence(Qt::Key_F11), tool(tools::Options));

    QMenu *gehezu = addMenu("MenuGoto");
    static const char *gotoIds[7] = {"aGeheZuKenndaten", "aGehezuMetaTags", "aGehezuAuto", "aGehezuManuell",
                                     "aGehezuStatus", "aGehezuSitechecker", "aGeheZuRanker"};
    for (int i = 0; i < 7; ++i) {
        // The function keys have consecutive codes, so the sections get F2 to F8; F9 is the user
        // database's.
        QAction *a = addAction(gehezu, gotoIds[i], QKeySequence(Qt::Key_F2 + i), [this, i] { ShowSection(i + 1); });
        a->setData(702 + i);
    }

    QMenu *language = addMenu("MenuLanguage");
    // An action group is exclusive by default, so checking one language unchecks the others.
    auto *group = new QActionGroup(this);
    static const char *languageIds[3] = {"LangEnglish", "LangGerman", "LangFrench"};
    for (int i = 0; i < 3; ++i) {
        QAction *a = addAction(language, languageIds[i], {}, [this, i] { ChooseLanguage(i + 1); });
        a->setCheckable(true);
        group->addAction(a);
        m_languageItems[i] = a;
    }

    QMenu *help = addMenu("MenuHelp");
    addAction(help, "HilfeInhaltCmd", {}, [] { ShowHelpTopic(0); });
    help->addSeparator();
    // The address is read from the string table at the click and so follows the current language.
    addAction(help, "HilfeFAQCmd", {}, [this] { OpenURLInBrowser(m_st.text(QStringLiteral("URL_FAQS"))); });
    addAction(help, "HilfeSupportForumCmd", {}, [this] { OpenURLInBrowser(m_st.text(QStringLiteral("URL_FORUM"))); });
    addAction(help, "HilfeTippsKnowHowCmd", {}, [this] { OpenURLInBrowser(m_st.text(QStringLiteral("ST_601"))); });
    help->addSeparator();
    addAction(help, "Hilfe10HinweiseCmd", {}, [] { ShowHelpTopic(300); });
    addAction(help, "HilfeTippDesTagesCmd", {}, tool(tools::TipOfTheDay));
    help->addSeparator();
    addAction(help, "HilfeNeuerSuchdienstCmd", {}, [] { ShowHelpTopic(750); });
    help->addSeparator();
    addAction(help, "HilfeInfoCmd", {}, tool(tools::About));
}

// Called once by the constructor, after the panels, menus and first project exist, since it uses
// the pages, the container and the title.
void TfrmHauptFormular::ResetState()
{
    // A status report of this run's own; no hint shown yet; no quick
    // submission running.
    m_runStatusReport = std::make_unique<TStatusbericht>();
    // m_runStatusReport owns the report and the global pointer only refers to it, so the two must
    // be set and cleared together.
    RunStatusReport = m_runStatusReport.get();
    HintShownThisRun.fill(false);
    QuickSubmissionMode = false;
    // Section 1's page, under an untitled project.
    m_pages->setCurrentWidget(PanelKenndaten);
    m_container.FileName = untitledName();
    SetTitle(untitledName());
    // No report written yet; the data folder beside the program, made when
    // it is missing.
    GlobaleVariablen.PfadLetzterRTFBericht.clear();
    GlobaleVariablen.DatenPfad = GlobaleVariablen.ProgrammPfad + QStringLiteral("DATEN/");
    // mkpath also succeeds when the folder is already there, so only a real failure gets to the
    // message.
    if (!QDir().mkpath(GlobaleVariablen.DatenPfad)) {
        showError(Format(m_st.text(QStringLiteral("ST_19")), 219910));
        m_createdOk = false;
        return;
    }
    // The version record the update manager sends.
    FillVersionInfo();
}

// Runs at the end of the constructor and again on every languageChanged. It sets texts anew
// without rebuilding controls, so the section, the project and the pages stay as they are.
void TfrmHauptFormular::ApplyLanguage()
{
    const int language = LanguageDispatcher::instance().activeLanguage();
    for (int i = 0; i < 7; ++i) {
        m_buttons[i]->SetPictures(SectionButtonPictures(i + 1, language));
        // The pictures are chosen by language, so the button takes the size of its new one each
        // time.
        m_buttons[i]->setFixedSize(m_buttons[i]->GetPicture(TGrafikButton::PicNormal).size());
    }
    for (auto it = m_menus.cbegin(); it != m_menus.cend(); ++it)
        it.value()->setTitle(m_st.text(it.key()));
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
        it.value()->setText(m_st.text(it.key()));
    // The untitled name follows the language while the project has none.
    if (isUntitled(m_container.FileName)) {
        // The dispatcher already has the new language here while FileName still holds the old
        // word; isUntitled finds it because it compares with all three languages.
        m_container.FileName = untitledName();
        SetTitle(m_container.FileName);
    }
    if (m_currentSection >= 1 && m_currentSection <= 5)
        setStatusPanel(2, m_st.text(QStringLiteral("ST_%1").arg(kSectionTexts[m_currentSection - 1].status)));
    // The info window speaks the new language at once.
    if (!m_descriptionIds.isEmpty())
        describe(m_descriptionIds);
    const bool userDatabase = datenmodul && datenmodul->IsOpen() && datenmodul->UsingUserDatabase();
    setStatusPanel(0, m_st.text(userDatabase ? QStringLiteral("UserDb") : QStringLiteral("StdDb")));
    applyLanguageToDefaultProject();
}

void TfrmHauptFormular::applyLanguageToDefaultProject()
{
    // Only a new project that nobody has touched takes the language's
    // website language and country; it does not count as changed for that.
    if (!m_currentProject || !isUntitled(m_container.FileName) || m_container.AnyChanged())
        return;
    // Languages count from 1 and the table from 0: German is language 2 and takes the second row,
    // 16 and 81.
    const LanguageDefaults d = kLanguageDefaults[LanguageDispatcher::instance().activeLanguage() - 1];
    m_currentProject->ProjektDetails.setLanguage(d.language);
    m_currentProject->ProjektDetails.setcountry(d.country);
    if (m_detailsPage)
        m_detailsPage->DetailsToForm();
}

void TfrmHauptFormular::ChooseLanguage(int language)
{
    // An unknown number changes nothing; the check mark goes back to the language in use.
    if (language < LangEnglish || language > LangFrench) {
        m_languageItems[LanguageDispatcher::instance().activeLanguage() - 1]->setChecked(true);
        return;
    }
    // setChecked does not send triggered, so this does not call ChooseLanguage again.
    // ApplyLanguage is not called directly either: it runs through the dispatcher's
    // languageChanged signal.
    m_languageItems[language - 1]->setChecked(true);
    RegistryEintraege.IDUISprache = language;
    LanguageDispatcher::instance().setActiveLanguage(language);
}

void TfrmHauptFormular::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Show events can come more than once in a window's life, and the flag keeps the start-up work
    // to the first. The queued call lets this event finish before FormShow opens boxes or pages.
    if (!m_shown) {
        m_shown = true;
        // Run the start-up work once the window is on screen.
        QMetaObject::invokeMethod(this, &TfrmHauptFormular::FormShow, Qt::QueuedConnection);
    }
}

void TfrmHauptFormular::FormShow()
{
    // Section 1 on its first group of fields.
    ShowSection(1);
    if (m_detailsPage)
        m_detailsPage->ShowGroup(1);
    // The service page, which opens the service database.
    if (m_parts.createServicePage)
        m_servicePage = m_parts.createServicePage(*this);
    if (m_servicePage) {
        PanelSuchdiensteAuswahl->layout()->addWidget(m_servicePage->Widget());
        QString error;
        // After a failure the page stays in place and the start goes on; the user only gets the
        // message.
        if (!m_servicePage->InitServiceTable(&error))
            showError(Format(m_st.text(QStringLiteral("ST_43")), "11pp8") + QStringLiteral("\n")
                      + m_st.text(QStringLiteral("ST_43b")));
    }
    // The assistant, when the user asked for it at every start.
    if (RegistryEintraege.IDAssi)
        RunTool(tools::Assistant);
    // The info window, docked where the user left it.
    InfoWindowPos = RegistryEintraege.IDInfoFensterPos;
    // An info window that already exists is left as it is, neither created again nor docked anew.
    if (RegistryEintraege.IDInfoFenster && !TfrmInfoFenster::instance()) {
        TfrmInfoFenster::Create()->show();
        DockInfoWindow();
    }
    // The greeting alone would leave the info window empty under it.
    describe({QStringLiteral("ST_39"), QStringLiteral("Welcome")});
    // The update check the user switched on, behind a wait box.
    if (RegistryEintraege.IDAutoUpdatesSuche && m_parts.updatesAvailable) {
        bool available = false;
        {
            // WaitBox is not used here, so this code leaves the window enabled during the check.
            // That is why its visibility has to be tested before the question.
            ShowWaitDialog(this, m_st.text(QStringLiteral("ST_40")), m_st.text(QStringLiteral("ST_41")), false, false);
            available = m_parts.updatesAvailable(*this);
            HideWaitDialog();
        }
        // Exit during the check closed the window: the program is ending.
        if (available && isVisible()
            && askUser(MsgType::Confirmation, m_st.text(QStringLiteral("ST_42")), MsgYes | MsgNo) == MsgYes)
            RunTool(tools::UpdateManager);
    }
}

void TfrmHauptFormular::paintEvent(QPaintEvent *event)
{
    QMainWindow::paintEvent(event);
    if (m_firstPaint) {
        // Cleared before anything else, so later paints do not start the tip again. The tip is
        // queued because a tool may open a dialog, which must not run its event loop inside a
        // paint event.
        m_firstPaint = false;
        if (RegistryEintraege.IDTDT && m_parts.tools.contains(tools::TipOfTheDay))
            QMetaObject::invokeMethod(this, [this] { RunTool(tools::TipOfTheDay); }, Qt::QueuedConnection);
    }
}

void TfrmHauptFormular::SelectMainButton(int section)
{
    // A number outside 1 to 7 leaves no button selected.
    for (int i = 0; i < 7; ++i)
        m_buttons[i]->SetSelected(i + 1 == section);
}

TGrafikButton *TfrmHauptFormular::SectionButton(int section) const
{
    return section >= 1 && section <= 7 ? m_buttons[section - 1] : nullptr;
}

int TfrmHauptFormular::VisiblePage() const
{
    const QWidget *page = m_pages->currentWidget();
    if (page == PanelKenndaten)
        return 1;
    if (page == PanelMetaTags)
        return 2;
    if (page == PanelSuchdiensteAuswahl)
        return 3;
    // 4 is not a possible result, since sections 3 and 4 share a page and both answer 3. Whatever
    // is not one of the three panels is the status view.
    return 5;
}

void TfrmHauptFormular::describe(const QStringList &ids)
{
    // The ids are kept rather than the texts, so that ApplyLanguage can build the same description
    // in another language.
    m_descriptionIds = ids;
    QStringList texts;
    for (const QString &id : ids)
        texts << m_st.text(id);
    SetWndDescription(texts.join(QStringLiteral("\n\n")));
}

// Sections 1 to 5 are pages and become the current section. Sections 6 and 7 are tools: they run
// while this method waits, and m_currentSection keeps the page beneath.
void TfrmHauptFormular::ShowSection(int section)
{
    SelectMainButton(section);
    if (section >= 1 && section <= 5) {
        QWidget *panels[5] = {PanelKenndaten, PanelMetaTags, PanelSuchdiensteAuswahl, PanelSuchdiensteAuswahl,
                              m_statusView};
        m_pages->setCurrentWidget(panels[section - 1]);
        setStatusPanel(2, m_st.text(QStringLiteral("ST_%1").arg(kSectionTexts[section - 1].status)));
        describe({QStringLiteral("ST_%1").arg(kSectionTexts[section - 1].description)});
        SetHelpContext(kSectionTopics[section - 1]);
        if (section == 3 || section == 4) {
            // Sections 3 and 4 use the same page widget, so it is told which of the two it stands
            // for before its count is read.
            if (m_servicePage) {
                m_servicePage->SetSection(section);
                m_servicePage->Widget()->setFocus();
                setStatusPanel(1, m_st.text(QStringLiteral("ST_500")) + QLatin1Char(' ')
                                      + QString::number(m_servicePage->ListedCount()));
            }
        } else {
            setStatusPanel(1, QString());
        }
        if (section == 1 && m_detailsPage)
            m_detailsPage->Widget()->setFocus();
        if (section == 5) {
            // The view is given the project and refreshed on each visit, so it shows what has
            // changed since the last one.
            m_statusView->SetProject(m_currentProject);
            m_statusView->RefreshStatusView();
            if (RegistryEintraege.IDMsgH_Codes)
                ShowHintOnce(4, this);
        }
    } else if (section == 6 || section == 7) {
        // The tools are modal over the page shown: that page, its button and
        // its status texts are the section again afterwards.
        const QString description = WndDescription();
        const QString count = StatusPanelText(1);
        setStatusPanel(1, QString());
        showToolModally(section == 6 ? tools::SiteChecker : tools::Ranker);
        SetWndDescription(description);
        setStatusPanel(1, count);
        // ShowSection marked the tool's button on entry; m_currentSection was not touched, so it
        // still names the button to go back to.
        SelectMainButton(m_currentSection);
        return;
    }
    m_currentSection = section;
}

void TfrmHauptFormular::showToolModally(const QString &tool)
{
    RunTool(tool);
}

void TfrmHauptFormular::RunTool(const QString &tool)
{
    // A tool that was not handed in does nothing, without a message. The others get this window as
    // their argument.
    const auto it = m_parts.tools.constFind(tool);
    if (it != m_parts.tools.constEnd())
        it.value()(*this);
}

void TfrmHauptFormular::setStatusPanel(int panel, const QString &text)
{
    // panel must be 0 (database), 1 (count of listed services) or 2 (hint or section text).
    m_statusPanels[panel]->setText(text);
}

QString TfrmHauptFormular::StatusPanelText(int panel) const
{
    return panel >= 0 && panel < 3 ? m_statusPanels[panel]->text() : QString();
}

void TfrmHauptFormular::ApplicationHint(const QString &hint)
{
    // Controls without a hint leave the last text standing, so the panel does not go blank
    // whenever the mouse crosses one.
    if (hint.isEmpty())
        return;
    setStatusPanel(2, hint);
    if (RegistryEintraege.IDInfoFensterMausSensitiv)
        SetWndDescription(hint);
}

bool TfrmHauptFormular::event(QEvent *event)
{
    // The hint of the control under the mouse goes to the status bar (and to
    // the info window when it follows the mouse).
    if (event->type() == QEvent::StatusTip) {
        ApplicationHint(static_cast<QStatusTipEvent *>(event)->tip());
        // The event ends here because the status bar sits inside GPN_Main and was not set as
        // QMainWindow's own, so the base class would not reach it.
        return true;
    }
    return QMainWindow::event(event);
}

bool TfrmHauptFormular::eventFilter(QObject *watched, QEvent *event)
{
    // The menu's keys win over the editors' own bindings (a line edit takes
    // Ctrl+U to erase its line): an editor of this window that is asked
    // whether it wants one of them is not asked, so the shortcut runs. The
    // standard editing keys stay the editor's (Exit's Ctrl+X cuts in a text
    // field); where no editor wants them, the menu has them.
    if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == this
        && !IsStandardEditingKey(*static_cast<QKeyEvent *>(event))) {
        // Qt sends ShortcutOverride before a key press. An editor that accepts it gets the key as
        // input; ignoring the event here and stopping it sends the key on to the shortcuts.
        const QKeySequence pressed(static_cast<QKeyEvent *>(event)->keyCombination());
        for (const QAction *a : std::as_const(m_actions)) {
            // A disabled action does not claim its key, which then goes to the editor as usual.
            if (a->isEnabled() && a->shortcuts().contains(pressed)) {
                event->ignore();
                return true;
            }
        }
    }
    // The controls' hints are their tool tips; the mouse entering one of this
    // window's controls makes its hint the current one.
    if (event->type() == QEvent::Enter && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->window() == this) {
            // A status tip comes before the tool tip. Tool tips may hold rich text, which is
            // reduced to plain text because the hint also goes to the status bar.
            QString hint = widget->statusTip().isEmpty() ? widget->toolTip() : widget->statusTip();
            if (Qt::mightBeRichText(hint))
                hint = QTextDocumentFragment::fromHtml(hint).toPlainText();
            ApplicationHint(hint);
        }
    }
    // The Enter event is passed on, so the control itself still receives it.
    return QMainWindow::eventFilter(watched, event);
}

void TfrmHauptFormular::DateiBenutzerDatenbankExecute(bool useUserDatabase)
{
    if (!datenmodul)
        return;
    QString reason;
    const bool ok = useUserDatabase ? datenmodul->UseUserDatabase(&reason) : datenmodul->UseStandardDatabase(&reason);
    QAction *item = m_actions.value(QStringLiteral("DateiBenutzerDatenbank"));
    if (!ok) {
        const QString failed = m_st.text(useUserDatabase ? QStringLiteral("ST_110") : QStringLiteral("ST_109"));
        showError(reason.isEmpty() ? failed : failed + QStringLiteral("\n\n") + reason);
        // The click has already switched the check mark, so after a failure it is set to the
        // database that is really in use.
        item->setChecked(datenmodul->UsingUserDatabase());
        return;
    }
    setStatusPanel(0, m_st.text(useUserDatabase ? QStringLiteral("UserDb") : QStringLiteral("StdDb")));
    // The other database may list a different number of services, so the count is read again while
    // a section that shows it is open.
    if (m_servicePage && (m_currentSection == 3 || m_currentSection == 4))
        setStatusPanel(1, m_st.text(QStringLiteral("ST_500")) + QLatin1Char(' ')
                              + QString::number(m_servicePage->ListedCount()));
}

void TfrmHauptFormular::BringToFront()
{
    if (isMinimized())
        showNormal();
    // An open modal dialog blocks this window, so the dialog is the one to activate. One that is
    // hidden or disabled could not take input either, and the main window is used instead.
    QWidget *target = QApplication::activeModalWidget();
    if (!target || !target->isVisible() || !target->isEnabled())
        target = this;
    target->raise();
    target->activateWindow();
}

// ---- project commands ----------------------------------------------------

QString TfrmHauptFormular::untitledName() const
{
    return TdmStorage::instance().text(QStringLiteral("GlobUnbenannteDateiName"));
}

bool TfrmHauptFormular::isUntitled(const QString &fileName) const
{
    // An empty name counts as untitled; NewDefaultProject and a failed load leave one behind.
    if (fileName.isEmpty())
        return true;
    // All languages are compared because the name may have been given before the language changed.
    // The loop needs the language numbers from LangEnglish to LangFrench to be consecutive.
    for (int lang = LangEnglish; lang <= LangFrench; ++lang)
        if (fileName == TdmStorage::instance().globalTable().text(QStringLiteral("GlobUnbenannteDateiName"), lang))
            return true;
    return false;
}

void TfrmHauptFormular::SetTitle(const QString &FileName)
{
    // The title shows the file name without its folder.
    setWindowTitle(Format(QStringLiteral("%s - %s"), kProgramName, QFileInfo(FileName).fileName()));
}

// Leaves the container with one unchanged project and an empty file name; callers that want the
// untitled name set it afterwards. Unsaved work is dropped without a question, so
// offerToSaveChanges has to come first.
void TfrmHauptFormular::NewDefaultProject()
{
    m_container.Clear();
    m_container.FileName.clear();
    m_container.SetChanged(false);
    TVTProjectData &project = m_container.Add();
    project.ProjectName = QStringLiteral("Standard");
    project.ProjectDescription = QStringLiteral("Standardprojekt");
    // Clear has removed the project the old pointer referred to. The pointer is set at once and
    // handed to the pages, which otherwise would keep the old one.
    m_currentProject = &project;
    // The constructor calls this method before it creates the details page, so the pointer can
    // still be null.
    if (m_detailsPage)
        m_detailsPage->SetProject(m_currentProject);
    if (m_statusView)
        m_statusView->SetProject(m_currentProject);
}

// True means that the caller may replace or drop the project: nothing had changed, the user said
// No, or the save worked. Cancel and a failed save both give false.
bool TfrmHauptFormular::offerToSaveChanges(const QString &namedQuestion, const QString &untitledQuestion)
{
    if (!m_container.AnyChanged())
        return true;
    const int buttons = MsgYes | MsgNo | MsgCancel;
    if (!isUntitled(m_container.FileName)) {
        const MsgButton answer =
            askUser(MsgType::Confirmation, Format(m_st.text(namedQuestion), m_container.FileName), buttons);
        if (answer == MsgCancel)
            return false;
        // A save that fails keeps everything as it is: nothing is lost.
        return answer != MsgYes || SaveProject(m_container.FileName);
    }
    const MsgButton answer = askUser(MsgType::Confirmation, m_st.text(untitledQuestion), buttons);
    if (answer == MsgCancel)
        return false;
    QString chosen;
    // Leaving the file dialog without a name counts as a failed save, so the caller stops as it
    // does on Cancel.
    return answer != MsgYes || SaveProjectAs(chosen);
}

bool TfrmHauptFormular::NewProject(bool ResetDates)
{
    if (!offerToSaveChanges(QStringLiteral("ST_76"), QStringLiteral("ST_77")))
        return false;
    NewDefaultProject();
    // Must follow NewDefaultProject, which empties the name, and come before SetTitle and later
    // untitled checks.
    m_container.FileName = untitledName();
    applyLanguageToDefaultProject();
    if (m_detailsPage)
        m_detailsPage->DetailsToForm();
    SetTitle(untitledName());
    // Clears the submission dates in the service database, so a new project does not start with
    // those of the last one.
    if (ResetDates && datenmodul)
        datenmodul->ResetSubmitDates();
    return true;
}

bool TfrmHauptFormular::OpenProject(const QString &FileName, QString &OpenedName)
{
    QString file = FileName;
    // An empty name, as File > Open passes it, leads to the dialog. So does a recent project whose
    // file is gone, and its old path is then the dialog's preset.
    if (!QFileInfo(file).isFile()) {
        file = m_fileChooser->OpenFile(this, m_st.text(QStringLiteral("ST_72")), m_st.text(QStringLiteral("ST_73")),
                                       FileName);
        if (file.isEmpty())
            return false;
    }
    // The questions come before the wait box, and a cancelled Save As loads
    // nothing.
    if (!offerToSaveChanges(QStringLiteral("ST_76"), QStringLiteral("ST_77")))
        return false;

    // Loaded into a container of its own, so that m_container is not left half filled. The file
    // must hold exactly one project.
    TVTProjectContainer loaded;
    loaded.FileName = file;
    bool ok = false;
    {
        // The inner block ends the wait box before an error message can appear; the window would
        // still be disabled otherwise.
        WaitBox wait(this, m_st.text(QStringLiteral("ST_74")), m_st.text(QStringLiteral("ST_75")));
        ok = loaded.Load() && loaded.Count() == 1;
    }
    if (!ok) {
        // The empty project in its place is the one File > New gives.
        NewDefaultProject();
        applyLanguageToDefaultProject();
        if (m_detailsPage)
            m_detailsPage->DetailsToForm();
        showError(Format(m_st.text(QStringLiteral("ST_602")), file));
        OpenedName.clear();
        SetTitle(QString());
        return false;
    }
    // The move replaces the projects m_currentProject pointed into. Nothing may use the pointer
    // until it is set again two lines below.
    m_container = std::move(loaded);
    m_container.SetChanged(false);
    m_currentProject = &m_container.GetItem(0);
    m_currentProject->Geaendert = false;
    if (m_detailsPage) {
        m_detailsPage->SetProject(m_currentProject);
        m_detailsPage->DetailsToForm();
    }
    m_statusView->SetProject(m_currentProject);
    // The result is not used: if the dates cannot be written, the user is told and the project
    // stays open.
    ApplyProjectDates(*m_currentProject);
    m_recentFiles.Add(file);
    saveRecentFiles(m_recentFiles);
    updateRecentMenu();
    OpenedName = file;
    SetTitle(file);
    ShowSection(1);
    if (m_detailsPage)
        m_detailsPage->ShowGroup(1);
    return true;
}

bool TfrmHauptFormular::ApplyProjectDates(TVTProjectData &Project)
{
    // Without a database there is no message, only false.
    if (!datenmodul)
        return false;
    if (datenmodul->WriteSubmitDates(Project.AnmeldeStatus))
        return true;
    showError(Format(m_st.text(QStringLiteral("ST_71")), datenmodul->WriteFailureText()));
    return false;
}

// Collects first and writes last: the form's fields go into the project, then the submission dates
// from the database, then the container goes to the file. A failure on the way keeps the project
// under its former name.
bool TfrmHauptFormular::SaveProject(const QString &FileName)
{
    bool ok = false;
    QString error;
    // Save gets no name as an argument, so the new one is put into the container beforehand and
    // taken back if saving fails. Without that, the next Ctrl+S would go to a file that was not
    // written.
    const QString previousName = m_container.FileName;
    {
        WaitBox wait(this, m_st.text(QStringLiteral("ST_63")), m_st.text(QStringLiteral("ST_64")));
        if (m_detailsPage)
            m_detailsPage->FormToDetails();
        // A project saved without its dates would lose them for good.
        TSDAnmeldeStatus dates;
        const bool dated = !datenmodul || datenmodul->ReadSubmitDates(dates, &error);
        if (dated)
            m_currentProject->AnmeldeStatus = std::move(dates);
        m_container.FileName = FileName;
        // When the dates could not be read, Save is not called and the file on disk stays as it
        // was; error then holds the database's reason.
        ok = dated && m_container.Save(&error);
    }
    if (!ok) {
        m_container.FileName = previousName;
        showError(Format(m_st.text(QStringLiteral("SaveFailed")), FileName, error));
        return false;
    }
    m_recentFiles.Add(FileName);
    saveRecentFiles(m_recentFiles);
    updateRecentMenu();
    return true;
}

bool TfrmHauptFormular::SaveProjectAs(QString &FileName)
{
    const QString chosen = m_fileChooser->SaveFile(this, m_st.text(QStringLiteral("ST_61")),
                                                   m_st.text(QStringLiteral("ST_62")), QStringLiteral("sit"));
    if (chosen.isEmpty() || !SaveProject(chosen))
        return false;
    // Title and FileName change only after the file has been written, so a cancelled or failed
    // save leaves both alone.
    SetTitle(chosen);
    FileName = chosen;
    return true;
}

void TfrmHauptFormular::DateiNeuCmdExecute()
{
    // Section 1 comes up before the question about unsaved changes, so the user sees the project
    // it is about.
    if (m_currentSection != 1)
        ShowSection(1);
    NewProject(true);
}

void TfrmHauptFormular::DateiOeffnenCmdExecute()
{
    QString opened;
    OpenProject(QString(), opened);
}

void TfrmHauptFormular::DateiSpeichernCmdExecute()
{
    if (!isUntitled(m_container.FileName)) {
        // The success text goes to the hint panel and stays until the next hint or section
        // replaces it. A failure has already been reported by SaveProject.
        if (SaveProject(m_container.FileName))
            setStatusPanel(2, Format(m_st.text(QStringLiteral("ST_81")), m_container.FileName));
        return;
    }
    QString chosen;
    if (SaveProjectAs(chosen))
        setStatusPanel(2, Format(m_st.text(QStringLiteral("ST_80")), chosen));
}

void TfrmHauptFormular::DateiSpeichernUnterCmdExecute()
{
    QString chosen;
    SaveProjectAs(chosen);
}

void TfrmHauptFormular::updateRecentMenu()
{
    QMenu *file = m_menus.value(QStringLiteral("MenuFile"));
    for (QAction *a : std::as_const(m_recentActions)) {
        file->removeAction(a);
        // This can run inside the triggered handler of one of these actions, when a recent project
        // is being opened. deleteLater keeps the sender alive until the handler is done.
        a->deleteLater();
    }
    m_recentActions.clear();
    const QStringList &items = m_recentFiles.Items();
    QAction *before = nullptr;
    const QList<QAction *> actions = file->actions();
    const qsizetype at = actions.indexOf(m_recentSeparator);
    // The old entries are gone by now, so the action after m_recentSeparator is the closing
    // separator. With nothing behind it, before is null and insertAction appends.
    before = at >= 0 && at + 1 < actions.size() ? actions.at(at + 1) : nullptr;
    for (int i = 0; i < items.size(); ++i) {
        // The path is filled in last, so a "%1" inside it is not taken for a place marker. The "&"
        // makes the number's first digit the menu key.
        auto *a = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(items.at(i))), file);
        // The handler keeps its own copy of the path, because opening the project changes the list
        // and rebuilds this menu.
        const QString entry = items.at(i);
        connect(a, &QAction::triggered, this, [this, entry] {
            QString opened;
            OpenProject(entry, opened);
        });
        file->insertAction(before, a);
        m_recentActions << a;
    }
}

// ---- closing -------------------------------------------------------------

bool TfrmHauptFormular::FormCloseQuery()
{
    // The flag skips both questions, the one about leaving and the one about unsaved changes.
    if (CloseWithoutAsking)
        return true;
    if (askUser(MsgType::Confirmation, m_st.text(QStringLiteral("ST_21")), MsgYes | MsgNo) != MsgYes)
        return false;
    // The user has agreed to leave by now, but Cancel or a failed save here still keeps the
    // program open.
    return offerToSaveChanges(QStringLiteral("ST_22"), QStringLiteral("ST_23"));
}

void TfrmHauptFormular::FormClose()
{
    TfrmInfoFenster::Release();
    // The global pointer goes first, so it does not refer to a deleted report.
    RunStatusReport = nullptr;
    m_runStatusReport.reset();
    CloseWithoutAsking = false;
    UpdateRequiresExit = false;
    // Taken while the window still has its place on screen. It is written to the same file as the
    // settings saved below.
    savePlacement();
    QString why;
    QStringList told;
    if (!SaveSettings(&why)) {
        showError(Format(m_st.text(QStringLiteral("ST_17")), QDir::toNativeSeparators(SettingsFilePath()))
                  + QStringLiteral("\n\n") + why);
        // This file has already been reported above, so its path is handed to the summary that
        // follows.
        told << SettingsFilePath();
    }
    // The places of this run's windows that could not be kept, all at once.
    TellWindowPlaceFailures(told);
}

void TfrmHauptFormular::restorePlacement()
{
    IniFile ini(SettingsFilePath());
    // Without a readable settings file the default size from the constructor stands.
    if (!ini.load())
        return;
    // A place on a screen that is no longer there is moved onto one.
    ReadWindowPlacement(ini, kPlacementSection, this, minimumSize());
}

void TfrmHauptFormular::savePlacement() const
{
    IniFile ini(SettingsFilePath());
    // The file is read whole and one section changed in it. When it cannot be read nothing is
    // saved, so a nearly empty file does not take its place.
    if (!ini.load())
        return;
    WriteWindowPlacement(ini, kPlacementSection, this);
    SaveWindowPlace(ini);
}

void TfrmHauptFormular::closeEvent(QCloseEvent *event)
{
    if (!FormCloseQuery()) {
        // Ignoring the event keeps the window open. FormClose must not run in that case, because
        // it releases the info window and the run's report.
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

} // namespace vt
