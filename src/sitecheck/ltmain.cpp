/*
 * Runs the load time engine over a list of pages and keeps each page's result rows, so that one
 * page at a time can be put back into the shared grid. LoadTimeEntry applies the options, lets
 * CheckPages collect the pages and then shows the first one. Display, totals bar and report all
 * read the grid, so ShowPage must have loaded a page before its totals or its report section are
 * taken. Columns 0 to 4 are fixed, and one column per connection speed follows from column 5.
 */
#include "sitecheck/ltmain.h"

#include "common/inifile.h"
#include "sitecheck/checkeroptionspage.h"
#include "sitecheck/checkini.h"
#include "sitecheck/chkmain.h"
#include "sitecheck/engine/checkreport.h"
#include "sitecheck/engine/filelist.h"
#include "sitecheck/engine/reporter.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace vt {

namespace {
// Becomes null by itself when the window is destroyed, so it has to be tested before each use.
QPointer<TfrmLoadTime> g_window;
}

TfrmLoadTime::TfrmLoadTime(QWidget *parent)
    : TCheckWindow(new TsxLoadTimeChecker, QStringLiteral("loadtime"), parent)
{
    setObjectName(QStringLiteral("frmLoadTime"));
    m_reportName = QStringLiteral("LTREPORT");
    View()->setSelectionBehavior(QAbstractItemView::SelectItems);
    auto *top = new QHBoxLayout;
    auto *label = new QLabel(this);
    label->setObjectName(QStringLiteral("lbURL"));
    cbURLs = new QComboBox(this);
    cbURLs->setObjectName(QStringLiteral("cbURLs"));
    label->setBuddy(cbURLs);
    top->addWidget(label);
    top->addWidget(cbURLs, 1);
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    // The positions 1 and 3 used here count in the layout that the base class has already filled.
    // A change to the order there moves the page selector and the totals bar.
    layout->insertLayout(1, top);
    hcBottom = new QHeaderView(Qt::Horizontal, this);
    hcBottom->setObjectName(QStringLiteral("hcBottom"));
    m_totals = new QStandardItemModel(this);
    hcBottom->setModel(m_totals);
    hcBottom->setSectionsClickable(false);
    hcBottom->setFixedHeight(hcBottom->fontMetrics().height() + 8);
    layout->insertWidget(3, hcBottom);

    LoadTimeEngine()->SetReportGrid(Grid());
    Grid()->SetColumnCount(5);
    LoadTimeEngine()->SetCheckSpeeds(LoadTimeEngine()->CheckSpeeds());
    connect(cbURLs, &QComboBox::activated, this, &TfrmLoadTime::ShowPage);
    connect(Engine(), &TsxLinkChecker::URLInfo, this, &TfrmLoadTime::updateTotals);
    // The totals bar is a separate header with its own sections. It has to be laid out again
    // whenever a grid column changes its width or the view scrolls sideways.
    connect(View()->horizontalHeader(), &QHeaderView::sectionResized, this, &TfrmLoadTime::updateTotals);
    connect(View()->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TfrmLoadTime::updateTotals);
    connect(Grid(), &QAbstractItemModel::modelReset, this, &TfrmLoadTime::updateTotals);
    ApplyLanguage();
}

TsxLoadTimeChecker *TfrmLoadTime::LoadTimeEngine() const
{
    return static_cast<TsxLoadTimeChecker *>(Engine());
}

void TfrmLoadTime::ApplyLanguage()
{
    setWindowTitle(m_st.text(QStringLiteral("Caption")));
    if (auto *label = findChild<QLabel *>(QStringLiteral("lbURL")))
        label->setText(m_st.text(QStringLiteral("lbURL")));
    TCheckWindow::ApplyLanguage();
    // The speed headings are data rather than translated text, so they are written after the base
    // class has set its headings. The second bound guards against a grid that has fewer headings
    // than there are speeds.
    for (int i = 0; i < LoadTimeEngine()->CheckSpeeds().size() && 5 + i < Grid()->Headings.size(); ++i)
        Grid()->Headings[5 + i] = LoadTimeEngine()->CheckSpeeds()[i];
    updateTotals();
}

bool TfrmLoadTime::CheckPages(const QStringList &Pages, const TToolProgressEvent &OnProgress)
{
    // The stored rows are pointers to records that the engine frees when the first page of a run
    // starts, so the old pages are dropped before that.
    m_pages.clear();
    cbURLs->clear();
    TsxLoadTimeChecker *engine = LoadTimeEngine();
    engine->ForceEmbeddedOnly = true;
    bool go = true;
    for (int i = 0; i < Pages.size() && go; ++i) {
        // The records of every page stay until the run ends; the first page
        // of a run frees those of the run before.
        engine->FreeInfosOnStart = i == 0;
        BeginCheck(Pages[i]);
        engine->StopAll();
        // A page without rows gets neither a stored entry nor a line in the selector. Both grow
        // together, so an index in cbURLs is also the index in m_pages.
        if (Grid()->RowCount() > 0) {
            Page page{Pages[i], {}};
            for (int r = 0; r < Grid()->RowCount(); ++r)
                page.Rows.push_back(Grid()->Info(r));
            m_pages.push_back(std::move(page));
            cbURLs->addItem(Pages[i]);
        }
        if (OnProgress)
            OnProgress(i + 1, int(Pages.size()), go);
    }
    return go;
}

void TfrmLoadTime::StoreMoreSettings(IniFile &Ini, const QString &Section, const QString &Prefix)
{
    WriteIniList(Ini, Section, Prefix + QStringLiteral("CheckSpeeds"), LoadTimeEngine()->CheckSpeeds());
    WriteIniList(Ini, Section, Prefix + QStringLiteral("DocExtensions"), LoadTimeEngine()->DocExtensions);
    WriteIniList(Ini, Section, Prefix + QStringLiteral("EmbeddedLinks"), LoadTimeEngine()->EmbeddedLinks);
}

void TfrmLoadTime::ShowPage(int Index)
{
    // Also takes the -1 that an empty selector reports as its current index, for instance when
    // ReportToStrings restores the page shown before.
    if (Index < 0 || Index >= PageCount())
        return;
    cbURLs->setCurrentIndex(Index);
    const Page &page = m_pages[Index];
    m_rootUrl = page.Url;
    Grid()->Clear();
    Grid()->SetCellText(LoadedCellText());
    for (TWebFileInfo *info : page.Rows)
        Grid()->AddRow(info->URL, info);
    ShowCount();
    updateTotals();
}

TCheckGrid::TCellText TfrmLoadTime::LoadedCellText() const
{
    // Every size, 0 included, and the time at each speed of the headings.
    return [speeds = Grid()->Headings.mid(5)](const TWebFileInfo &Info, int Column) {
        if (Column == 3)
            return QString::number(Info.Size);
        if (Column >= 5)
            return LoadTimeText(Info.Size, speeds.value(Column - 5));
        return TCheckGrid::LinkCheckCell(Info, Column);
    };
}

void TfrmLoadTime::ResultsLoaded()
{
    updateTotals();
}

QString TfrmLoadTime::TotalText(int SpeedIndex) const
{
    return LoadTimeSeconds(LoadTimeColumnTotal(*Grid(), 5 + SpeedIndex));
}

void TfrmLoadTime::updateTotals()
{
    // With 8 grid columns there are 3 speeds and so 4 sections, the first holding the caption.
    // Fewer than 5 columns count as no speeds.
    const int speeds = std::max(0, Grid()->ColumnCount() - 5);
    m_totals->setColumnCount(1 + speeds);
    m_totals->setHorizontalHeaderItem(0, new QStandardItem(m_st.text(QStringLiteral("Total"))));
    for (int s = 0; s < speeds; ++s)
        m_totals->setHorizontalHeaderItem(1 + s, new QStandardItem(TotalText(s)));
    // The bar follows the grid's columns: section 0 spans the visible part of columns 0 to 4.
    const QHeaderView *header = View()->horizontalHeader();
    int first = 0;
    for (int c = 0; c < 5; ++c)
        first += std::max(0, header->sectionViewportPosition(c) + header->sectionSize(c)
                                 - std::max(0, header->sectionViewportPosition(c)));
    hcBottom->resizeSection(0, std::max(0, first));
    for (int s = 0; s < speeds; ++s) {
        const int c = 5 + s;
        const bool visible = header->sectionViewportPosition(c) >= 0;
        hcBottom->resizeSection(1 + s, visible ? header->sectionSize(c) : 0);
    }
}

QString TfrmLoadTime::ReportTag(const QString &Tag)
{
    if (Tag == u"TIMETABLE")
        return LoadTimeTable(*Grid(), m_st, m_rootUrl);
    return TCheckWindow::ReportTag(Tag);
}

bool TfrmLoadTime::ReportToStrings(QStringList &List)
{
    const int shown = cbURLs->currentIndex();
    QString out = m_st.text(QStringLiteral("ReportHeading"));
    TReporter reporter;
    reporter.ResName = QStringLiteral("LTREPORT");
    reporter.OnTag = [this](const QString &tag, QString &text) { text = ReportTag(tag); };
    for (int i = 0; i < PageCount(); ++i) {
        // The template's tags are filled from the grid and m_rootUrl, so every page has to be
        // loaded before its section is made. The page shown before is put back after the loop.
        ShowPage(i);
        QStringList section;
        if (!reporter.ExecuteToStrings(section))
            return false;
        out += section.join(QString()) + QStringLiteral("<hr size=2>");
    }
    ShowPage(shown);
    // The whole report goes into the list as one string, and only when every section succeeded.
    List.append(out);
    return true;
}

TfrmLoadTime *LoadTimeWindow()
{
    return g_window;
}

void LoadTimeEntry(const QString &Root, TFileList *FileList, const TToolStartEvent &OnStart,
                   const TToolProgressEvent &OnProgress, const TToolEndEvent &OnEnd, QWidget *ReportParent)
{
    Q_UNUSED(Root);
    if (!g_window)
        g_window = new TfrmLoadTime;
    TfrmLoadTime *window = g_window;
    window->OpenInValidator = ValidatorOpener();
    TCheckerOptions options;
    // An existing options page wins over the ini file, since it may hold values that are not
    // stored yet.
    if (TCheckerOptionsPage *page = LoadTimeOptionsPage()) {
        options = page->Options();
    } else {
        IniFile ini(CheckIniPath());
        ini.load();
        options = ReadCheckerOptions(ini, kLoadTimeOptionsSection);
    }
    TsxLoadTimeChecker *engine = window->LoadTimeEngine();
    engine->MaxThreadCount = options.Threads;
    engine->SkipTypes = options.SkipLinks;
    engine->SetCheckSpeeds(options.Speeds);
    engine->EmbeddedLinks = options.EmbeddedTags;
    engine->DocExtensions = options.Extensions;
    engine->ReportLinks = options.Tags;
    // With no parent to show it in, a window left from an earlier run is hidden while the new one
    // works.
    if (!ReportParent)
        window->hide();
    if (OnStart)
        OnStart(StringTable(QStringLiteral("loadtime")).text(QStringLiteral("IDS_0")).left(255));
    window->CheckPages(FileList ? FileList->Names() : QStringList(), OnProgress);
    if (OnEnd)
        OnEnd();
    // The callbacks run the caller's code, after which the window may be gone. The plain pointer
    // must not be used before this test.
    if (!g_window)
        return;
    window->StoreEngineSettings(QStringLiteral("LOADTIMECOUNTER"));
    DockToolWindow(window, ReportParent);
    if (window->PageCount() > 0)
        window->ShowPage(0);
}

bool LTReportToStrings(QStringList &List)
{
    return g_window && g_window->ReportToStrings(List);
}

} // namespace vt
