#pragma once

// What the Ranking Analyzer reports of a run: for every domain, engine and
// keyword the first position of a result address that contains the domain,
// how many do and how many results were read. Every outside value (domains,
// keywords, engine names, links) is escaped; links are shown as text.

#include "sitecheck/engine/queryrun.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace vt {

int GetTopPosition(const QStringList &Links, const QString &Domain); // 0: none
int CountHits(const QStringList &Links, const QString &Domain);

struct TRankReportInput {
    QStringList Domains;
    QStringList Keywords; // the keyword lines that started jobs
    int EngineCount = 0;
    int ErrorCount = 0;
    std::vector<TQueryResult> Results;
};

// The filled "rankreport" template.
QString RankReportHtml(const TRankReportInput &Input);
// Written atomically; false with Error set when it cannot be written.
bool WriteRankReport(const TRankReportInput &Input, const QString &FileName, QString *Error);

// A report file must be an HTML document: ".htm" or ".html", any case.
bool IsHtmlFileName(const QString &FileName);

} // namespace vt

namespace vt {

// The popularity checker's section of the site checker's combined report:
// per URL and engine the number of result links that came back.
struct TPopularityReportInput {
    int EngineCount = 0;
    int UrlCount = 0;
    int ErrorCount = 0;
    std::vector<TQueryResult> Results; // Term: the URL asked for
};
QString PopularityReportHtml(const TPopularityReportInput &Input);

} // namespace vt
