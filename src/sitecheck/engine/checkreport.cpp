/*
 * Turns the records and grid rows of a check into report text. LinkReportTag answers one
 * placeholder at a time, and its statistic and broken-link list share ClassifyRow, so their
 * numbers agree. LoadTimeTable builds a complete table from the grid's displayed texts, using
 * pieces from the string table. URLs, statuses and cell texts pass through HtmlEscape on their way
 * into the output.
 */
#include "sitecheck/engine/checkreport.h"

#include "common/stringtable.h"
#include "sitecheck/engine/checkgrid.h"
#include "sitecheck/engine/linkchecker.h"
#include "sitecheck/engine/reporter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>

namespace vt {

TRowClass ClassifyRow(const TWebFileInfo &Info)
{
    // Tested first, so a redirected row with code 404 counts as redirected, not broken.
    if (Info.Redirected)
        return TRowClass::Redirected;
    if (Info.Status == u"skip type")
        return TRowClass::Skipped;
    if (Info.Status == u"skip external")
        return TRowClass::External;
    if (Info.Status == u"aborted")
        return TRowClass::Interrupted;
    // Code and status must both speak against the row: code 404 with status "ok" is not broken,
    // nor is code 200 with a status not matched above.
    if (Info.ErrorCode != 200 && Info.ErrorCode != 302 && Info.Status != u"ok")
        return TRowClass::Broken;
    return TRowClass::Ok;
}

TLinkStatistic CountRows(const std::vector<const TWebFileInfo *> &Rows)
{
    TLinkStatistic s;
    s.Total = int(Rows.size());
    for (const TWebFileInfo *info : Rows) {
        switch (ClassifyRow(*info)) {
        case TRowClass::Redirected: ++s.Redirected; break;
        case TRowClass::Skipped: ++s.Skipped; break;
        case TRowClass::External: ++s.External; break;
        case TRowClass::Interrupted: ++s.Interrupted; break;
        case TRowClass::Broken: ++s.Broken; break;
        // Ok rows have no counter; they show only in Total.
        case TRowClass::Ok: break;
        }
    }
    return s;
}

namespace {

int percent(int count, int total)
{
    // Rounds down, so 1 of 3 gives 33 and the shares need not add up to 100. The 64-bit product
    // cannot overflow, and a total of 0 gives 0.
    return total > 0 ? int(qint64(count) * 100 / total) : 0;
}

QString linkLine(const QString &format, int number, const QString &url, bool local)
{
    // Both texts go in with one arg call, so a "%20" or "%2F" inside the URL is not taken for a
    // placeholder by a later replacement.
    return format.arg(number).arg(HtmlEscape(SafeHref(url, local)), HtmlEscape(url));
}

bool isLocalRoot(const QString &root)
{
    return root.startsWith(u"file:", Qt::CaseInsensitive);
}

} // namespace

QString LinkReportTag(const QString &Tag, const std::vector<const TWebFileInfo *> &Rows, const QString &RootUrl,
                      const StringTable &Texts)
{
    if (Tag == u"DATE")
        return HtmlEscape(QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
    if (Tag == u"OURFILE")
        return HtmlEscape(QCoreApplication::applicationFilePath());
    if (Tag == u"ROOTURL")
        return HtmlEscape(RootUrl);
    if (Tag == u"STATISTIC") {
        const TLinkStatistic s = CountRows(Rows);
        return QStringList{Texts.text(QStringLiteral("RPT_TOTAL")).arg(s.Total),
                           Texts.text(QStringLiteral("RPT_REDIRECTED")).arg(s.Redirected).arg(percent(s.Redirected, s.Total)),
                           Texts.text(QStringLiteral("RPT_BROKEN")).arg(s.Broken).arg(percent(s.Broken, s.Total)),
                           Texts.text(QStringLiteral("RPT_SKIPPED")).arg(s.Skipped).arg(percent(s.Skipped, s.Total)),
                           Texts.text(QStringLiteral("RPT_EXTERNAL")).arg(s.External).arg(percent(s.External, s.Total)),
                           Texts.text(QStringLiteral("RPT_INTERRUPTED")).arg(s.Interrupted).arg(percent(s.Interrupted, s.Total))}
            .join(u'\n');
    }
    const QString line = Texts.text(QStringLiteral("RPT_LINK"));
    QStringList out;
    // Numbers the entries and, if still 0 at the end, selects the text for an empty list.
    int n = 0;
    if (Tag == u"BROKENLINKS") {
        for (const TWebFileInfo *info : Rows) {
            if (ClassifyRow(*info) != TRowClass::Broken)
                continue;
            out << linkLine(line, ++n, info->URL, isLocalRoot(RootUrl))
                << Texts.text(QStringLiteral("RPT_ERROR")).arg(info->ErrorCode).arg(HtmlEscape(info->Status))
                << Texts.text(QStringLiteral("RPT_LINKEDFROM"));
            for (const QString &from : info->LinksFrom)
                out << u'\t' + HtmlEscape(from);
            // Once joined by line feeds, the empty entry separates one broken link's block from
            // the next.
            out << QString();
        }
        return n ? out.join(u'\n') : Texts.text(QStringLiteral("RPT_NOBROKEN"));
    }
    if (Tag == u"REDIRECTED") {
        for (const TWebFileInfo *info : Rows)
            if (info->Redirected)
                out << linkLine(line, ++n, info->URL, isLocalRoot(RootUrl));
        return n ? out.join(u'\n') : Texts.text(QStringLiteral("RPT_NOREDIRECTED"));
    }
    if (Tag == u"FTP_GOPHER") {
        // Goes by scheme alone, so a link listed here can also appear among the broken or
        // redirected ones.
        for (const TWebFileInfo *info : Rows)
            if (info->URL.startsWith(u"ftp://", Qt::CaseInsensitive) || info->URL.startsWith(u"gopher://", Qt::CaseInsensitive))
                out << linkLine(line, ++n, info->URL, isLocalRoot(RootUrl));
        return n ? out.join(u'\n') : Texts.text(QStringLiteral("RPT_NOFTP"));
    }
    return {};
}

double LoadTimeColumnTotal(const TCheckGrid &Grid, int Column)
{
    double total = 0;
    for (int row = 0; row < Grid.RowCount(); ++row) {
        const QString cell = Grid.Cell(row, Column);
        // Counts rows of any status, unlike the totals in LoadTimeTable, which take "ok" rows
        // only.
        if (!cell.isEmpty())
            total += LoadTimeValue(cell);
    }
    return total;
}

QString LoadTimeTable(const TCheckGrid &Grid, const StringTable &Texts, const QString &RootUrl)
{
    auto t = [&](const char *id) { return Texts.text(QString::fromLatin1(id)); };
    QString out = t("TT_TABLE") + u'\n';
    // A negative r writes the heading row; other values write that grid row.
    auto row = [&](int r) {
        out += t("TT_TR") + u'\n';
        for (int c = 0; c < Grid.ColumnCount(); ++c) {
            // The status column is left out, since only "ok" rows are passed in below.
            if (c == 1)
                continue;
            if (r < 0) {
                out += t("TT_HEADCELL") + HtmlEscape(Grid.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString())
                    + t("TT_HEADEND");
                continue;
            }
            const QString cell = Grid.Cell(r, c);
            if (c == 0) {
                out += t("TT_URLCELL") + HtmlEscape(SafeHref(cell, isLocalRoot(RootUrl))) + t("TT_URLMID") + HtmlEscape(cell) + t("TT_URLEND");
                continue;
            }
            // Columns from 5 on hold the times that the totals row adds up.
            out += c >= 5 ? t("TT_SPEEDCELL") : t("TT_CELL");
            out += cell.isEmpty() ? t("TT_EMPTYEND") : HtmlEscape(cell) + t("TT_CELLEND");
        }
        out += t("TT_TREND") + u'\n';
    };
    row(-1);
    for (int r = 0; r < Grid.RowCount(); ++r)
        if (Grid.Cell(r, 1) == u"ok")
            row(r);
    // Three blanks and the label stand in for columns 0, 2, 3 and 4, as column 1 is not shown, so
    // the first total falls under column 5.
    out += t("TT_TR") + u'\n' + t("TT_BLANK") + t("TT_BLANK") + t("TT_BLANK") + t("TT_TOTAL");
    for (int c = 5; c < Grid.ColumnCount(); ++c) {
        double total = 0;
        for (int r = 0; r < Grid.RowCount(); ++r)
            if (Grid.Cell(r, 1) == u"ok" && !Grid.Cell(r, c).isEmpty())
                total += LoadTimeValue(Grid.Cell(r, c));
        out += t("TT_TOTALCELL") + LoadTimeSeconds(total) + t("TT_HEADEND");
    }
    out += t("TT_TREND") + u'\n' + t("TT_TABLEEND") + u'\n';
    return out;
}

} // namespace vt
