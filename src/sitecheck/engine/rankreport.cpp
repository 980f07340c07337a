#include "sitecheck/engine/rankreport.h"

#include "sitecheck/engine/reporter.h"

namespace vt {

int GetTopPosition(const QStringList &Links, const QString &Domain)
{
    for (int i = 0; i < Links.size(); ++i)
        if (Links[i].contains(Domain))
            return i + 1;
    return 0;
}

int CountHits(const QStringList &Links, const QString &Domain)
{
    int n = 0;
    for (const QString &link : Links)
        n += link.contains(Domain) ? 1 : 0;
    return n;
}

bool IsHtmlFileName(const QString &FileName)
{
    return FileName.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive)
        || FileName.endsWith(QLatin1String(".html"), Qt::CaseInsensitive);
}

namespace {

// Anchors are made from the job number, never from outside text.
QString anchor(const TQueryResult &r)
{
    return QStringLiteral("r%1").arg(r.Job);
}

QString cell(const QString &text)
{
    return QStringLiteral("<td><font face=\"Verdana\" size=-1>") + text + QStringLiteral("</font></td>\r\n");
}

QString summary(const TRankReportInput &in)
{
    QString out;
    for (const QString &keyword : in.Keywords) {
        out += QStringLiteral("<p><font face=\"Verdana\">Keyword(s): <strong>") + HtmlEscape(keyword)
            + QStringLiteral("</strong></font></p>\r\n<table border=\"1\" width=\"100%\">\r\n<tr>\r\n");
        for (const char *h : {"Domain", "Search service", "Found top position", "Matches found", "Total matches"})
            out += QStringLiteral("<td><font face=\"Verdana\"><strong>%1</strong></font></td>\r\n").arg(QLatin1String(h));
        out += QStringLiteral("</tr>\r\n");
        for (const QString &domain : in.Domains) {
            for (const TQueryResult &r : in.Results) {
                if (r.Term != keyword)
                    continue;
                out += QStringLiteral("<tr>\r\n") + cell(HtmlEscape(domain))
                    + cell(QStringLiteral("<a href=\"#%1\">%2</a>").arg(anchor(r), HtmlEscape(r.EngineName)))
                    + cell(QString::number(GetTopPosition(r.Links, domain)))
                    + cell(QString::number(CountHits(r.Links, domain))) + cell(QString::number(r.Links.size()))
                    + QStringLiteral("</tr>\r\n");
            }
        }
        out += QStringLiteral("</table>");
    }
    return out;
}

QString details(const TRankReportInput &in)
{
    QString out;
    for (const QString &keyword : in.Keywords) {
        for (const TQueryResult &r : in.Results) {
            if (r.Term != keyword)
                continue;
            out += QStringLiteral("<p><a name=\"%1\"><font face=\"Verdana\">Details for keyword(s) <strong>%2</strong> "
                                  "service name <strong>%3</strong>:</font></a></p>\r\n")
                       .arg(anchor(r), HtmlEscape(keyword), HtmlEscape(r.EngineName));
            out += QStringLiteral("<p><font face=\"Verdana\" size=-1>\r\n");
            for (int i = 0; i < r.Links.size(); ++i)
                out += QStringLiteral("%1:&nbsp;%2<br>\r\n").arg(i + 1).arg(HtmlEscape(r.Links[i]));
            out += QStringLiteral("</font></p>\r\n<p><a href=\"#TOPPOSITION\">Back to top...</a></p>\r\n");
        }
    }
    return out;
}

void fillTag(const TRankReportInput &in, const QString &tag, QString &text)
{
    const QString t = tag.toLower();
    if (t == QLatin1String("enginecount"))
        text = QString::number(in.EngineCount);
    else if (t == QLatin1String("domaincount"))
        text = QString::number(in.Domains.size());
    else if (t == QLatin1String("errorengines"))
        text = QString::number(in.ErrorCount);
    else if (t == QLatin1String("summary"))
        text = summary(in);
    else if (t == QLatin1String("enginedetails"))
        text = details(in);
    else
        text.clear();
}

} // namespace

QString RankReportHtml(const TRankReportInput &Input)
{
    QStringList list;
    TReporter reporter;
    reporter.ResName = QStringLiteral("rankreport");
    reporter.OnTag = [&](const QString &tag, QString &text) { fillTag(Input, tag, text); };
    reporter.ExecuteToStrings(list);
    return list.join(QString());
}

bool WriteRankReport(const TRankReportInput &Input, const QString &FileName, QString *Error)
{
    TReporter reporter;
    reporter.ResName = QStringLiteral("rankreport");
    reporter.OutFileName = FileName;
    reporter.OnTag = [&](const QString &tag, QString &text) { fillTag(Input, tag, text); };
    if (reporter.Execute())
        return true;
    if (Error)
        *Error = reporter.ErrorString;
    return false;
}

} // namespace vt

namespace vt {

QString PopularityReportHtml(const TPopularityReportInput &Input)
{
    auto summary = [&] {
        QString out = QStringLiteral("<table border=\"1\" width=\"100%\">\r\n<tr>\r\n");
        for (const char *h : {"URL", "Search engine", "Matches found"})
            out += QStringLiteral("<td><font face=\"Verdana\"><strong>%1</strong></font></td>\r\n").arg(QLatin1String(h));
        out += QStringLiteral("</tr>\r\n");
        for (const TQueryResult &r : Input.Results)
            out += QStringLiteral("<tr>\r\n") + cell(HtmlEscape(r.Term))
                + cell(QStringLiteral("<a href=\"#%1\">%2</a>").arg(anchor(r), HtmlEscape(r.EngineName)))
                + cell(QString::number(r.Links.size())) + QStringLiteral("</tr>\r\n");
        return out + QStringLiteral("</table>");
    };
    auto details = [&] {
        QString out;
        for (const TQueryResult &r : Input.Results) {
            out += QStringLiteral("<p><a name=\"%1\"><font face=\"Verdana\">Details for URL <strong>%2</strong> engine "
                                  "name <strong>%3</strong>:</font></a></p>\r\n<p><font face=\"Verdana\" size=-1>\r\n")
                       .arg(anchor(r), HtmlEscape(r.Term), HtmlEscape(r.EngineName));
            for (int i = 0; i < r.Links.size(); ++i)
                out += QStringLiteral("%1:&nbsp;%2<br>\r\n").arg(i + 1).arg(HtmlEscape(r.Links[i]));
            out += QStringLiteral("</font></p>\r\n<p><a href=\"#top\">Return to Top...</a></p>\r\n");
        }
        return out;
    };
    QStringList list;
    TReporter reporter;
    reporter.ResName = QStringLiteral("POPULREPORT");
    reporter.OnTag = [&](const QString &tag, QString &text) {
        const QString t = tag.toUpper();
        if (t == QLatin1String("ENGINECOUNT"))
            text = QString::number(Input.EngineCount);
        else if (t == QLatin1String("URLCOUNT"))
            text = QString::number(Input.UrlCount);
        else if (t == QLatin1String("ERRORENGINES"))
            text = QString::number(Input.ErrorCount);
        else if (t == QLatin1String("SUMMARY"))
            text = summary();
        else if (t == QLatin1String("ENGINEDETAILS"))
            text = details();
        else
            text.clear();
    };
    reporter.ExecuteToStrings(list);
    return list.join(QString());
}

} // namespace vt
