#pragma once

#include "sitecheck/engine/webfileinfo.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace vt {

class StringTable;
class TCheckGrid;

// How a row counts in a link report; the first match wins.
enum class TRowClass { Redirected, Skipped, External, Interrupted, Broken, Ok };
TRowClass ClassifyRow(const TWebFileInfo &Info);

struct TLinkStatistic {
    int Total = 0, Redirected = 0, Broken = 0, Skipped = 0, External = 0, Interrupted = 0;
};
TLinkStatistic CountRows(const std::vector<const TWebFileInfo *> &Rows);

// The text for a placeholder of the link and load-time reports (DATE,
// OURFILE, ROOTURL, STATISTIC, BROKENLINKS, REDIRECTED, FTP_GOPHER), with
// every outside value escaped. Texts come from the tool's string table
// ("linkchecker" or "loadtime"); ids as in their tables.
QString LinkReportTag(const QString &Tag, const std::vector<const TWebFileInfo *> &Rows, const QString &RootUrl,
                      const StringTable &Texts);

// The load-time table of the rows shown: heading row, every "ok" row without
// the status column, and a totals row.
QString LoadTimeTable(const TCheckGrid &Grid, const StringTable &Texts, const QString &RootUrl = {});
// The sum of the times of a column as shown ("2.2 s" + ...), or 0.
double LoadTimeColumnTotal(const TCheckGrid &Grid, int Column);

} // namespace vt
