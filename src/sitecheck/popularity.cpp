/*
 * Asks every selected search engine about every URL of the site and lists how many links each
 * query returned. PopularityEntry builds the jobs, runs them while a local event loop keeps the
 * program responsive, and then fills the window and g_report from the same results. The report is
 * kept apart from the window, so PopularityReport can answer even when the window no longer
 * exists.
 */
#include "sitecheck/popularity.h"

#include "common/globvars.h"
#include "common/stringtable.h"
#include "sitecheck/chkmain.h"
#include "sitecheck/engine/filelist.h"
#include "sitecheck/headingwidths.h"
#include "sitecheck/engine/queryrun.h"
#include "sitecheck/engine/rankreport.h"
#include "sitecheck/strelvoptions.h"
#include "ui/languagefollow.h"

#include <QEventLoop>
#include <QHeaderView>
#include <QPointer>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace vt {

namespace {

QPointer<TfrmLPReport> g_window;
bool g_ran = false;
TPopularityReportInput g_report;

} // namespace

TfrmLPReport::TfrmLPReport(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TfrmLPReport"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    lvReport = new QTableWidget(0, 3, this);
    lvReport->setObjectName(QStringLiteral("lvReport"));
    lvReport->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvReport->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvReport->verticalHeader()->hide();
    layout->addWidget(lvReport);
    FollowLanguage(this, [this] {
        const StringTable st(QStringLiteral("rankingmain"));
        lvReport->setHorizontalHeaderLabels({st.text(QStringLiteral("ColURL")), st.text(QStringLiteral("ColService")),
                                             st.text(QStringLiteral("ColMatches"))});
        // The widths depend on the heading texts and the note's height on the widths, so headings,
        // widths and note have to be set in this order.
        SetColumnWidths(lvReport, {250, 175, 60});
        showNote();
    });
}

void TfrmLPReport::ShowNoEngineNote(bool Show)
{
    m_noEngineNote = Show;
    showNote();
}

// The note spans every column, wrapped over as many lines as its text needs
// in the current language.
void TfrmLPReport::showNote()
{
    if (!m_noEngineNote) {
        // Without this the span of an earlier note would stay on row 0 and cover the cells of the
        // first result.
        lvReport->clearSpans();
        return;
    }
    const QString text = StringTable(QStringLiteral("rankingmain")).text(QStringLiteral("PopulNoEngine"));
    lvReport->setRowCount(1);
    lvReport->setSpan(0, 0, 1, lvReport->columnCount());
    auto *note = new QTableWidgetItem(text);
    note->setToolTip(text);
    lvReport->setItem(0, 0, note);
    int span = 0;
    for (int c = 0; c < lvReport->columnCount(); ++c)
        span += lvReport->columnWidth(c);
    // Room left and right of the text: a style margin of 2 gives 2 * (2 + 1) = 6 pixels that the
    // words cannot use.
    const int margin = 2 * (lvReport->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, lvReport) + 1);
    // The rectangle's height of 0 is no limit. With word wrap only the width binds, and the result
    // tells how tall the text becomes.
    const QRect needed = lvReport->fontMetrics().boundingRect(QRect(0, 0, span - margin, 0), Qt::TextWordWrap, text);
    lvReport->setRowHeight(0, std::max(lvReport->verticalHeader()->defaultSectionSize(), needed.height() + margin));
}

TfrmLPReport *PopularityWindow()
{
    return g_window;
}

void PopularityEntry(const QString &Root, TFileList *FileList, const TToolStartEvent &OnStart,
                     const TToolProgressEvent &OnProgress, const TToolEndEvent &OnEnd, QWidget *ReportParent)
{
    // Without a file list the root alone is checked. Empty names are dropped, so an empty root
    // leaves no jobs at all.
    QStringList urls = FileList && FileList->Count() > 0 ? FileList->Names() : QStringList{Root};
    urls.removeAll(QString());

    // The engines file and the match count are the hub's run options.
    const TfrmStrelvpOptions *options = SiteCheckerOptions();
    TEngines all;
    // The options window may not exist. Then the engines file in the program folder and 30 matches
    // are used.
    all.LoadFromFile(options ? options->EnginesFile() : GlobaleVariablen.ProgrammPfad + QStringLiteral("engines.cfg"));
    TEngines engines;
    for (const TEngineInfo &e : all.Items)
        if (e.Selected)
            engines.Items.push_back(e);
    const int matches = options ? options->SearchMatches() : 30;

    std::vector<TQueryJob> jobs;
    for (int e = 0; e < engines.Count(); ++e)
        for (const QString &url : urls)
            jobs.push_back({e, url});

    if (g_window)
        g_window->hide();
    if (OnStart)
        OnStart(StringTable(QStringLiteral("rankingmain")).text(QStringLiteral("PopulStart")));

    TQueryRun run(engines, jobs, matches, AllLinkKinds);
    run.Net = net::netOptionsFromSettings();
    bool cancelled = false;
    const int total = int(run.Jobs().size());
    QEventLoop loop;
    QObject::connect(&run, &TQueryRun::Finished, &loop, &QEventLoop::quit);
    auto progress = [&] {
        bool go = true;
        if (OnProgress)
            OnProgress(total - run.QueryThreadCount(), total, go);
        if (!go && run.IsRunning()) {
            cancelled = true;
            run.Stop();
        }
    };
    QTimer tick;
    tick.setInterval(100);
    QObject::connect(&tick, &QTimer::timeout, &loop, progress);
    run.Start();
    // A run that is already over, or had no jobs, must not enter the loop, since the signal that
    // ends it might never come.
    if (run.IsRunning()) {
        tick.start();
        loop.exec();
    }
    tick.stop();
    if (!cancelled)
        progress();

    g_ran = true;
    // A cancelled run leaves a report with its counts but no results.
    g_report = {engines.Count(), int(urls.size()), run.QueryErrorCount(), cancelled ? std::vector<TQueryResult>() : run.Results()};
    // Tested only now, because the window may have been closed and deleted while the event loop
    // ran.
    if (!g_window)
        g_window = new TfrmLPReport;
    QTableWidget *list = g_window->lvReport;
    list->setRowCount(0);
    for (const TQueryResult &r : g_report.Results) {
        const int row = list->rowCount();
        list->insertRow(row);
        list->setItem(row, 0, new QTableWidgetItem(r.Term));
        list->setItem(row, 1, new QTableWidgetItem(r.EngineName));
        auto *count = new QTableWidgetItem(QString::number(r.Links.size()));
        count->setTextAlignment(Qt::AlignCenter);
        list->setItem(row, 2, count);
    }
    // An empty list would not say why: no engine was active.
    g_window->ShowNoEngineNote(engines.Count() == 0);
    if (OnEnd)
        OnEnd();
    if (!cancelled)
        DockToolWindow(g_window, ReportParent);
}

bool PopularityReport(QStringList &List)
{
    if (!g_ran)
        return false;
    List << PopularityReportHtml(g_report);
    return true;
}

} // namespace vt
