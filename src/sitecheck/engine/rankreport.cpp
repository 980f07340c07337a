/*
 * Builds the HTML reports of query runs by filling a template through TReporter, whose OnTag
 * callback supplies the counts and the generated tables. The ranking report exists as a string and
 * as a file, both using the same tag function; the popularity report exists as a string. Markup
 * fragments come from string tables by number, and values from outside are escaped before they are
 * put between them. Summary rows link to the detail sections through anchors made from the job
 * number, so both parts must be built from the same results.
 */
#include "sitecheck/engine/rankreport.h"

#include "common/stringtable.h"
#include "sitecheck/engine/reporter.h"

#include <QFile>

namespace vt {

int GetTopPosition(const QStringList &Links, const QString &Domain)
{
    for (int i = 0; i < Links.size(); ++i)
        if (Links[i].contains(Domain))
            return i + 1;
    return 0;
}

// Counts links, not occurrences: a link that holds the domain twice adds 1.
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
    // Job 7 gives "r7". The job number is used because the same engine or term can occur in
    // several results, while the link and its target still need one common name.
    return QStringLiteral("r%1").arg(r.Job);
}

const QString CrLf = QStringLiteral("\r\n");

// The template in the interface's language, where one is shipped.
QString localTemplate(const QString &Name)
{
    // The order is tied to the indexes chosen below: 1 is German, 2 French, and 0 any other
    // language, which uses the plain name.
    static const char *const suffixes[] = {"", ".de", ".fr"};
    const int language = LanguageDispatcher::instance().activeLanguage();
    // In German, "rankreport" becomes "rankreport.de"; if no such resource exists, the plain
    // template is used, so a missing translation does not stop the report.
    const QString local = Name + QLatin1String(suffixes[language == LangGerman ? 1 : language == LangFrench ? 2 : 0]);
    return QFile::exists(QStringLiteral(":/reports/%1.htm").arg(local)) ? local : Name;
}

// The report's pieces come from the string tables, so a report reads in the
// interface's language; values put between them are escaped.
class Pieces
{
public:
    explicit Pieces(const QString &Table) : m_table(Table) {}
    // An Id of 21 looks up "IDS_21". The numbers select markup as well as wording, so a translated
    // table has to keep the same pieces under the same numbers.
    QString operator()(int Id) const { return m_table.text(QStringLiteral("IDS_%1").arg(Id)); }

private:
    StringTable m_table;
};

// "N:&nbsp;value<br>" per result; a result without a link says so.
QString resultLines(const Pieces &t, const QStringList &Links, int Colon, int Missing, int Break)
{
    // An empty link keeps its number, so the numbers shown here agree with the positions
    // GetTopPosition returns.
    QString out;
    for (int i = 0; i < Links.size(); ++i)
        out += QString::number(i + 1) + t(Colon) + (Links[i].isEmpty() ? t(Missing) : HtmlEscape(Links[i])) + t(Break)
            + CrLf;
    return out;
}

// Writes one table per keyword, with a row for each pairing of a domain and a result for that
// keyword: 2 domains and 3 engines with results give 6 rows. A job that left no result has no row,
// and a keyword without results still gets its heading.
QString summary(const TRankReportInput &in)
{
    const Pieces t(QStringLiteral("rankingmain"));
    auto cell = [&](const QString &text) { return t(21) + text + t(22) + CrLf; };
    QString out;
    for (const QString &keyword : in.Keywords) {
        out += t(11) + HtmlEscape(keyword) + t(12) + CrLf + t(13) + CrLf + t(14) + CrLf;
        for (int id = 15; id <= 19; ++id)
            out += t(id) + CrLf;
        out += t(20) + CrLf;
        for (const QString &domain : in.Domains) {
            for (const TQueryResult &r : in.Results) {
                // The term must equal the keyword exactly, so keywords that differ in case keep
                // separate tables.
                if (r.Term != keyword)
                    continue;
                out += t(14) + CrLf + cell(HtmlEscape(domain))
                    + t(23) + anchor(r) + QLatin1Char('>') + HtmlEscape(r.EngineName) + t(24) + CrLf
                    + cell(QString::number(GetTopPosition(r.Links, domain)))
                    + cell(QString::number(CountHits(r.Links, domain))) + cell(QString::number(r.Links.size()))
                    + t(20) + CrLf;
            }
        }
        out += t(25);
    }
    return out;
}

// Walks keywords and results in the same order as summary, but without the domains, since the
// links of a result are listed once whatever the number of domains.
QString details(const TRankReportInput &in)
{
    const Pieces t(QStringLiteral("rankingmain"));
    QString out;
    for (const QString &keyword : in.Keywords) {
        for (const TQueryResult &r : in.Results) {
            if (r.Term != keyword)
                continue;
            // Both values go into one arg call, which replaces the two markers together; with
            // chained calls, a keyword containing "%2" would have the engine name put into it.
            out += t(26) + anchor(r) + t(27).arg(HtmlEscape(keyword), HtmlEscape(r.EngineName)) + CrLf;
            out += t(28) + CrLf + resultLines(t, r.Links, 29, 30, 31) + t(32) + CrLf + t(33) + CrLf;
        }
    }
    return out;
}

// Tag names match in any case. An unknown tag yields empty text, so its placeholder vanishes from
// the report.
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

// The result is an empty string when the template cannot be opened, because nothing is then added
// to the list.
QString RankReportHtml(const TRankReportInput &Input)
{
    QStringList list;
    TReporter reporter;
    reporter.ResName = localTemplate(QStringLiteral("rankreport"));
    reporter.OnTag = [&](const QString &tag, QString &text) { fillTag(Input, tag, text); };
    reporter.ExecuteToStrings(list);
    return list.join(QString());
}

// Error is written only on failure. An empty FileName makes Execute return true without writing
// anything, so the caller has to make sure there is a name.
bool WriteRankReport(const TRankReportInput &Input, const QString &FileName, QString *Error)
{
    TReporter reporter;
    reporter.ResName = localTemplate(QStringLiteral("rankreport"));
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
    const Pieces t(QStringLiteral("popularity"));
    // Has one row per result in the order given, without grouping by URL; the number shown is the
    // count of links, including empty ones.
    auto summary = [&] {
        QString out = t(9) + CrLf + t(10) + CrLf + t(11) + CrLf + t(12) + CrLf + t(13) + CrLf + t(14) + CrLf;
        for (const TQueryResult &r : Input.Results)
            out += t(10) + CrLf + t(15) + HtmlEscape(r.Term) + t(16) + CrLf
                + t(17) + anchor(r) + t(18) + HtmlEscape(r.EngineName) + t(19) + CrLf
                + t(15) + QString::number(r.Links.size()) + t(16) + CrLf + t(14) + CrLf;
        return out + t(20);
    };
    auto details = [&] {
        QString out;
        for (const TQueryResult &r : Input.Results)
            out += t(21) + anchor(r) + t(22).arg(HtmlEscape(r.Term), HtmlEscape(r.EngineName)) + CrLf + t(23) + CrLf
                + resultLines(t, r.Links, 24, 25, 26) + t(27) + CrLf + t(28) + CrLf;
        return out;
    };
    QStringList list;
    TReporter reporter;
    reporter.ResName = localTemplate(QStringLiteral("POPULREPORT"));
    reporter.OnTag = [&](const QString &tag, QString &text) {
        // This t is the tag and hides the string table of the same name, which is why the tables
        // are built by lambdas defined outside this callback.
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
