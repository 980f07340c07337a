/*
 * Runs the link checker tool in a single window that is created on first use and kept for later
 * checks. LinkCheckerEntry hands the caller's file list, callbacks and options to that window,
 * lets the check run and then docks the window into the caller's report area. While the check
 * runs, each result passes through urlInfo, which stores the page text and reports progress.
 * ChkReportToStrings reads the rows of the same window afterwards.
 */
#include "sitecheck/chkmain.h"

#include "common/inifile.h"
#include "sitecheck/checkeroptionspage.h"
#include "sitecheck/checkini.h"
#include "sitecheck/engine/filelist.h"
#include "sitecheck/engine/reporter.h"

#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace vt {

namespace {
// QPointer turns null when the window is deleted, for example along with the parent it was docked
// into.
QPointer<TfrmCheckMain> g_window;
}

TfrmCheckMain::TfrmCheckMain(QWidget *parent)
    : TCheckWindow(new TsxLinkChecker, QStringLiteral("linkchecker"), parent)
{
    setObjectName(QStringLiteral("frmCheckMain"));
    m_reportName = QStringLiteral("CHKREPORT");
    Grid()->SetColumnCount(7);
    connect(Engine(), &TsxLinkChecker::URLInfo, this, &TfrmCheckMain::urlInfo);
    connect(Engine(), &TsxLinkChecker::ThreadCountChange, this, [this](int n) {
        m_panels[1]->setText(m_st.text(QStringLiteral("THREADS")).arg(n));
    });
    // A virtual call made while the base constructor runs does not reach this class's override, so
    // the caption is set from here.
    ApplyLanguage();
}

void TfrmCheckMain::ApplyLanguage()
{
    setWindowTitle(m_st.text(QStringLiteral("Caption")));
    TCheckWindow::ApplyLanguage();
}

void TfrmCheckMain::StartCheck(const QString &Url)
{
    BeginCheck(Url);
}

void TfrmCheckMain::urlInfo(const TWebFileInfo &Info)
{
    if (TFileList *files = FileList.get())
        files->SetFile(Info.URL, Info.PageText);
    if (!OnProgress)
        return;
    const int rows = Grid()->RowCount();
    bool go = true;
    // Finished URLs are the rows less the open ones: 40 rows with 15 open report 25 of 40. The
    // callback stops the check by setting go to false.
    OnProgress(rows - Engine()->OpenCount(), rows, go);
    if (!go)
        Engine()->StopAll();
}

bool TfrmCheckMain::ReportToStrings(QStringList &List)
{
    TReporter reporter;
    reporter.ResName = QStringLiteral("CHKREPORT");
    reporter.OnTag = [this](const QString &tag, QString &text) { text = ReportTag(tag); };
    return reporter.ExecuteToStrings(List);
}

TfrmCheckMain *LinkCheckerWindow()
{
    return g_window;
}

void DockToolWindow(QWidget *Window, QWidget *ReportParent)
{
    if (!ReportParent)
        return;
    if (!ReportParent->layout()) {
        auto *layout = new QVBoxLayout(ReportParent);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    Window->setParent(ReportParent);
    // Changing the parent or the window flags hides a widget, hence the show() at the end.
    Window->setWindowFlags(Qt::Widget);
    if (ReportParent->layout()->indexOf(Window) < 0)
        ReportParent->layout()->addWidget(Window);
    Window->show();
}

void LinkCheckerEntry(const QString &Root, TFileList *FileList, const TToolStartEvent &OnStart,
                      const TToolProgressEvent &OnProgress, const TToolEndEvent &OnEnd, QWidget *ReportParent)
{
    if (!g_window)
        g_window = new TfrmCheckMain;
    TfrmCheckMain *window = g_window;
    window->FileList = FileList;
    window->OnProgress = OnProgress;
    window->OpenInValidator = ValidatorOpener();
    if (!ReportParent)
        window->hide();

    TsxLinkChecker *engine = window->Engine();
    TCheckerOptions options;
    bool external = false;
    // An open options page takes precedence over check.ini, so its current entries apply even
    // before they are saved. Without a page, external links are not checked.
    if (TCheckerOptionsPage *page = LinkCheckerOptionsPage()) {
        options = page->Options();
        external = page->CheckExternal();
    } else {
        IniFile ini(CheckIniPath());
        ini.load();
        options = ReadCheckerOptions(ini, kCheckerOptionsSection);
    }
    engine->CheckExternalLinks = external;
    engine->MaxThreadCount = options.Threads;
    engine->SkipTypes = options.SkipLinks;
    engine->ReportLinks = options.Tags;

    if (OnStart)
        OnStart(StringTable(QStringLiteral("linkchecker")).text(QStringLiteral("IDS_0")).left(255));
    window->StartCheck(Root);
    // The window can be gone once the check returns, so g_window is tested before the plain
    // pointer is used again. OnProgress is dropped because it belongs to this call.
    if (g_window) {
        window->StoreEngineSettings(QStringLiteral("LinkCHECKER"));
        DockToolWindow(window, ReportParent);
        window->OnProgress = nullptr;
    }
    Q_UNUSED(OnEnd); // the entry returns when the check has ended
}

bool ChkReportToStrings(QStringList &List)
{
    return g_window && g_window->ReportToStrings(List);
}

} // namespace vt
