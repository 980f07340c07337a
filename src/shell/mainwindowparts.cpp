/*
 * Supplies the main window with its section pages and its tools as a set of callbacks, so the
 * window can create them without knowing their classes. The pages for sections 1, 3 and 4 sit
 * behind small adapters that hold the widget, offer the window an interface to it, and act as the
 * host through which the widget calls back into the window. The META-tag page is a widget that
 * owns such a host itself. The tools mostly run as modal dialogs on the stack, parented to the
 * window. The global datenmodul is read when a callback runs, not when the table is built.
 */
#include "shell/mainwindowparts.h"

#include "common/globvars.h"
#include "data/datenmodul.h"
#include "shell/aboutboxunit.h"
#include "shell/assistentunit.h"
#include "shell/hauptformularunit.h"
#include "shell/optionenunit.h"
#include "shell/tippdestagesunit.h"
#include "shell/upmanagerunit.h"
#include "sitecheck/rankingmain.h"
#include "sitecheck/sitescanner.h"
#include "sitecheck/strelv.h"
#include "sitecheck/valmain.h"
#include "submission/browseranmeldung.h"
#include "submission/detailmulti.h"
#include "submission/enginesexportunit.h"
#include "submission/expressmulti.h"
#include "submission/kenndatenhost.h"
#include "submission/kenndatenimportunit.h"
#include "submission/kenndatenunit.h"
#include "submission/metatagsunit.h"
#include "submission/multisubmission.h"
#include "submission/engine/requestbuilder.h"
#include "submission/engine/rtfreport.h"
#include "submission/startcommand.h"
#include "submission/suchdiensteunit.h"


namespace vt {

namespace {

// The website-details page in section 1: it works on the main window's
// current project.
class DetailsPage : public IDetailsPage, public IKenndatenHost
{
public:
    // The widget receives this adapter as its host, so the adapter has to stay alive for as long
    // as the widget may call back. The widget is made without a parent and is not deleted here;
    // its lifetime lies with whoever takes it through Widget().
    explicit DetailsPage(TfrmHauptFormular &window)
        : m_window(window)
        , m_page(new tfrmkenndaten(this))
    {
        // The actions are looked up by name while the page is being made, so the window must have
        // created them before it calls createDetailsPage.
        m_page->SetProjectActions(window.Action(QStringLiteral("DateiNeuCmd")),
                                  window.Action(QStringLiteral("DateiSpeichernCmd")),
                                  window.Action(QStringLiteral("DateiOeffnenCmd")));
    }

    QWidget *Widget() override { return m_page; }
    // Keeps just the pointer, without taking ownership. The window has to call this again when its
    // project object is replaced; showing the new data is a separate step through DetailsToForm.
    void SetProject(TVTProjectData *project) override { m_project = project; }
    void DetailsToForm() override { m_page->DetailsToForm(); }
    void FormToDetails() override { m_page->FormToDetails(); }
    void ShowGroup(int group) override { m_page->ShowGroup(group); }

    TVTProjectData *CurrentProject() override { return m_project; }
    void SetWndDescription(const QString &text) override { m_window.SetWndDescription(text); }
    void SetStatusText(const QString &text) override { m_window.SetStatusText(text); }
    // Section 1 is brought to the front before the project is made, and the switch is skipped when
    // it already shows. The window's result goes back to the page unchanged.
    bool NewProject() override
    {
        if (m_window.CurrentSection() != 1)
            m_window.ShowSection(1);
        return m_window.NewProject(true);
    }

    tfrmkenndaten *Page() const { return m_page; }

private:
    TfrmHauptFormular &m_window;
    tfrmkenndaten *m_page;
    TVTProjectData *m_project = nullptr;
};

// The search-service page in sections 3 and 4, with the automatic
// submission behind its start command.
class ServicePage : public IServicePage, public IServicePageHost
{
public:
    explicit ServicePage(TfrmHauptFormular &window)
        : m_window(window)
        , m_page(new TfrmSuchdiensteAuswahl(this, datenmodul))
    {
        // The page knows the submission only through these callbacks. They capture this adapter,
        // so it must outlive any start command the page can run.
        SubmissionHandOver road;
        road.StartAutomatic = [this](TfrmSuchdiensteAuswahl &page) { SuchdiensteAutoAnmeldungStarten(context(page)); };
        road.CheckDetails = &CheckDetails;
        // Inside this class the name finds the member RunAssistant, which hides the free function
        // of the same name that the Assistant tool uses further down.
        road.RunAssistant = [this](TVTProjectData &project, const QList<ServiceRecord> &services) {
            return RunAssistant(project, services);
        };
        road.WriteReport = [](TVTProjectData &project) { WriteReport(project); };
        m_page->SetHandOver(road);
    }

    QWidget *Widget() override { return m_page; }
    bool InitServiceTable(QString *error) override { return m_page->InitServiceTable(); }
    // Section 3 switches automatic mode on; any other number, 4 included, switches it off.
    void SetSection(int section) override { m_page->SetAutomaticMode(section == 3); }
    int ListedCount() const override { return m_page->ListedCount(); }

    TVTProjectData *CurrentProject() override { return m_window.CurrentProject(); }
    void ShowSection(int section) override { m_window.ShowSection(section); }
    void ShowDetailField(int group, const QString &controlName) override;
    // Panel 1 carries the count and the other panels plain text. A count that arrives while
    // section 2 is showing, for example, is dropped, whereas text for panel 0 is passed on in any
    // section.
    void SetStatusText(int panel, const QString &text) override
    {
        // The count belongs to the sections that show the list.
        if (panel != 1)
            m_window.SetStatusText(text);
        else if (m_window.CurrentSection() == 3 || m_window.CurrentSection() == 4)
            m_window.SetCountText(text);
    }
    void SetWndDescription(const QString &text) override { m_window.SetWndDescription(text); }

private:
    // The Submission Assistant over the chosen services; the page's context
    // menu follows the assistant's selected service.
    bool RunAssistant(TVTProjectData &project, const QList<ServiceRecord> &services)
    {
        TfrmBrowserAnmeldung assistant(datenmodul, &project, &m_window);
        assistant.SetServices(services);
        assistant.SetServiceMenu(m_page->PopupMenuDetails, [this](int nr) { m_page->MakeServiceCurrent(nr); });
        assistant.exec();
        // The dialog's result is not evaluated: the caller gets true however the assistant was
        // closed.
        return true;
    }

    // Built afresh for each start, so Project is the one current at that moment. The callbacks
    // hold the page by reference and must not be used after it is gone.
    TAutoSubmissionContext context(TfrmSuchdiensteAuswahl &page)
    {
        TAutoSubmissionContext c;
        c.Project = m_window.CurrentProject();
        c.Datenmodul = datenmodul;
        c.Page = &page;
        c.MainWindow = &m_window;
        c.GotoDetailField = [&page](int code) { page.GotoDetailField(code); };
        c.RefreshSelectionControls = [&page] { page.RefreshSelectionControls(); };
        c.SetStep = [&page](int step) { page.SetStep(step); };
        c.ShowSection = [this](int section) { m_window.ShowSection(section); };
        return c;
    }

    TfrmHauptFormular &m_window;
    TfrmSuchdiensteAuswahl *m_page;
};

// Opens the group before looking for the control, so the focus goes to a field on the group just
// shown. An unknown name leaves the focus where it is. The section itself is not switched here.
void ServicePage::ShowDetailField(int group, const QString &controlName)
{
    // The static cast is valid because createDetailsPage below makes a DetailsPage. A null page
    // stays null through the cast and is caught by the next test.
    auto *details = static_cast<DetailsPage *>(m_window.DetailsPage());
    if (!details)
        return;
    details->ShowGroup(group);
    if (auto *control = details->Page()->findChild<QWidget *>(controlName))
        control->setFocus(Qt::OtherFocusReason);
}

// The META-tag page in section 2, over the main window's current project.
class MetaTagsHost : public IMetaTagsHost
{
public:
    explicit MetaTagsHost(TfrmHauptFormular &window)
        : m_window(window)
    {
    }
    TVTProjectData *CurrentProject() override { return m_window.CurrentProject(); }
    void ShowSection(int section) override { m_window.ShowSection(section); }
    void SetStatusText(const QString &text) override { m_window.SetStatusText(text); }
    IFileChooser &FileChooser() override { return m_window.FileChooser(); }

private:
    TfrmHauptFormular &m_window;
};

// The page owns its host, so both live as long as the main window's panel.
class MetaTagsPage : public tfrmmetatags
{
public:
    // The base class is initialised before m_host, so it takes the raw pointer while the parameter
    // still owns the host; the move follows. On destruction m_host goes before the base class's
    // destructor runs, which therefore must not call the host.
    explicit MetaTagsPage(std::unique_ptr<MetaTagsHost> host)
        : tfrmmetatags(host.get())
        , m_host(std::move(host))
    {
    }

private:
    std::unique_ptr<MetaTagsHost> m_host;
};

// A text of the main window's table: the descriptions it gives its tools.
QString windowText(const QString &id)
{
    return StringTable(QStringLiteral("hauptformular")).text(id);
}

// ProjectStatus points into the window's current project, or is null without one. The context is
// thus meant for a modal dialog that ends before the project is replaced.
TMultiSubmissionContext multiContext(TfrmHauptFormular &window)
{
    TMultiSubmissionContext context;
    context.Datenmodul = datenmodul;
    context.ProjectStatus = window.CurrentProject() ? &window.CurrentProject()->Status : nullptr;
    context.ShowSection = [&window](int section) { window.ShowSection(section); };
    return context;
}

} // namespace

TMainWindowParts MainWindowParts()
{
    TMainWindowParts parts;
    parts.createDetailsPage = [](TfrmHauptFormular &window) -> std::unique_ptr<IDetailsPage> {
        return std::make_unique<DetailsPage>(window);
    };
    parts.createMetaTagPage = [](TfrmHauptFormular &window) -> QWidget * {
        return new MetaTagsPage(std::make_unique<MetaTagsHost>(window));
    };
    parts.createServicePage = [](TfrmHauptFormular &window) -> std::unique_ptr<IServicePage> {
        // Without the data module there is no service page, so code that asks the window for it
        // has to expect null, as the Assistant tool below does.
        if (!datenmodul)
            return nullptr;
        return std::make_unique<ServicePage>(window);
    };
    parts.tools.insert(tools::ExportServices, [](TfrmHauptFormular &window) {
        if (!datenmodul)
            return;
        tfrmenginesexport dialog(datenmodul, &window);
        dialog.exec();
    });
    parts.tools.insert(tools::ImportDetails, [](TfrmHauptFormular &window) {
        // The import needs the tfrmkenndaten widget with its own type, which DetailsPage::Page()
        // gives, hence the cast back to the class made above.
        auto *page = static_cast<DetailsPage *>(window.DetailsPage());
        ImportWebsiteDetails(&window, page, page->Page());
    });
    parts.tools.insert(tools::MultiExpress, [](TfrmHauptFormular &window) {
        tfrmexpressmulti dialog(&window, multiContext(window));
        dialog.exec();
    });
    parts.tools.insert(tools::MultiDetail, [](TfrmHauptFormular &window) {
        tfrmdetailmulti dialog(&window, multiContext(window));
        dialog.exec();
    });
    parts.tools.insert(tools::UpdateManager, [](TfrmHauptFormular &window) {
        tfrmupmanager dialog(datenmodul, &window);
        // The exit flag is read after the dialog has closed. The close call is queued, so it runs
        // from the event loop once this callback has returned and the dialog on its stack is
        // destroyed.
        dialog.exec();
        // A program update ends the program so that the upgrader can replace it.
        if (UpdateRequiresExit)
            QMetaObject::invokeMethod(&window, &QWidget::close, Qt::QueuedConnection);
    });
    parts.updatesAvailable = [](TfrmHauptFormular &window) {
        // The dialog is constructed for its check alone and is not executed here.
        tfrmupmanager dialog(datenmodul, &window);
        return dialog.CheckForUpdates();
    };
    parts.tools.insert(tools::Options, [](TfrmHauptFormular &window) {
        {
            tfrmoptionendlg dialog(&window);
            dialog.exec();
        }
        // Runs after the inner block has destroyed the dialog, and whether it was accepted or
        // cancelled; after a cancel the info window settings are simply applied again.
        ApplyInfoWindowSettings(window);
    });
    parts.tools.insert(tools::Assistant, [](TfrmHauptFormular &window) {
        TAssistantRun run;
        run.MainWindow = &window;
        run.Project = window.CurrentProject();
        run.Datenmodul = datenmodul;
        run.ShowDetails = [&window] {
            if (window.DetailsPage())
                window.DetailsPage()->DetailsToForm();
        };
        run.StartAutomaticSubmission = [&window] {
            if (!window.ServicePage())
                return;
            // The page interface has no start command, so the concrete widget is fetched; the cast
            // gives null for another widget type and nothing starts.
            if (auto *page = qobject_cast<TfrmSuchdiensteAuswahl *>(window.ServicePage()->Widget()))
                page->SuchdiensteAutoAnmeldungStartenCmdExecute();
        };
        RunAssistant(run);
    });
    parts.tools.insert(tools::About, [](TfrmHauptFormular &window) {
        TfrmAboutBox dialog(&window);
        dialog.exec();
    });
    parts.tools.insert(tools::TipOfTheDay, [](TfrmHauptFormular &window) {
        TfrmTippDesTages dialog(&window);
        dialog.exec();
    });
    parts.tools.insert(tools::SiteChecker, [](TfrmHauptFormular &window) {
        // Made once and kept with the main window: results, tabs and tool
        // windows outlive a visit of another section.
        auto *hub = window.findChild<TfrmWebsiteKorvexMain *>(QString(), Qt::FindDirectChildrenOnly);
        // The window becomes the parent, which lets the search above find the hub next time and
        // makes Qt delete it with the window.
        if (!hub)
            hub = new TfrmWebsiteKorvexMain(&window);
        // Set on each visit, so a reused hub does not keep the text of its first one.
        hub->SetDescription(windowText(QStringLiteral("ST_12")));
        hub->exec();
    });
    parts.tools.insert(tools::HtmlEditor, [](TfrmHauptFormular &) { RunHtmlEditor(); });
    parts.tools.insert(tools::Ranker, [](TfrmHauptFormular &window) {
        tfrmrankingmain ranker(&window);
        ranker.SetDescription(windowText(QStringLiteral("ST_13")));
        ranker.exec();
    });
    parts.tools.insert(tools::WebsiteScanner, [](TfrmHauptFormular &window) {
        TfrmSiteScanner scanner(&window);
        scanner.SetWndDescription(windowText(QStringLiteral("ST_107")));
        scanner.exec();
    });
    return parts;
}

} // namespace vt
