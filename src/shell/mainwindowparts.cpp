#include "shell/mainwindowparts.h"

#include "data/datenmodul.h"
#include "shell/hauptformularunit.h"
#include "submission/detailmulti.h"
#include "submission/expressmulti.h"
#include "submission/kenndatenhost.h"
#include "submission/kenndatenimportunit.h"
#include "submission/kenndatenunit.h"
#include "submission/multisubmission.h"

namespace vt {

namespace {

// The website-details page in section 1: it works on the main window's
// current project.
class DetailsPage : public IDetailsPage, public IKenndatenHost
{
public:
    explicit DetailsPage(TfrmHauptFormular &window)
        : m_window(window)
        , m_page(new tfrmkenndaten(this))
    {
        m_page->SetProjectActions(window.Action(QStringLiteral("DateiNeuCmd")),
                                  window.Action(QStringLiteral("DateiSpeichernCmd")),
                                  window.Action(QStringLiteral("DateiOeffnenCmd")));
    }

    QWidget *Widget() override { return m_page; }
    void SetProject(TVTProjectData *project) override { m_project = project; }
    void DetailsToForm() override { m_page->DetailsToForm(); }
    void FormToDetails() override { m_page->FormToDetails(); }
    void ShowGroup(int group) override { m_page->ShowGroup(group); }

    TVTProjectData *CurrentProject() override { return m_project; }
    void SetWndDescription(const QString &text) override { m_window.SetWndDescription(text); }
    void SetStatusText(const QString &text) override { m_window.SetStatusText(text); }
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
    parts.tools.insert(tools::ImportDetails, [](TfrmHauptFormular &window) {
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
    return parts;
}

} // namespace vt
