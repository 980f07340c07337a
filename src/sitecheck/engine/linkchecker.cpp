/*
 * Checks a page or site by following its links, one grid row per address. Start enters the first
 * address and waits in a nested event loop; AddURL decides whether an address gets a row and a
 * place in the pending queue, and StartNextThread hands queued addresses to pool threads. There
 * CheckURL fetches or reads the target and collects its links, touching nothing of the engine;
 * finished takes the result back in the engine's thread, fills the row and feeds the links to
 * AddURL. The run ends when no check is left running or an abort comes. The load time checker and
 * CrawlSite build on this engine.
 */
#include "sitecheck/engine/linkchecker.h"

#include "common/net/httpdate.h"
#include "common/net/proxysettings.h"
#include "common/regularfile.h"
#include "sitecheck/engine/htmlparser.h"
#include "sitecheck/engine/htmltext.h"
#include "sitecheck/engine/wigeturl.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <vector>

namespace vt {

// Shared by all engines: AbortLinkChecks sets it, and the Start or Recheck of whichever engine
// comes next clears it.
std::atomic<bool> LinkCheckAborted{false};

namespace {

// Every engine alive, so that one abort reaches all of them (UI thread only).
QSet<TsxLinkChecker *> &engines()
{
    static QSet<TsxLinkChecker *> all;
    return all;
}

// One attribute that carries an address. Tag is in upper case because CollectLinks compares it
// with the upper-cased element name; Kind selects the bit by which a caller turns the row on or
// off.
struct TTagAttrib {
    const char *Tag;
    const char *Attrib;
    TLinkTag Kind;
};

// An element may have several rows: an IMG with both SRC and LowSrc yields two links, and both
// hang on the one ltIMG bit.
const TTagAttrib kLinkTable[] = {
    {"A", "HREF", ltA},         {"APPLET", "CODE", ltAPPLET}, {"AREA", "HREF", ltAREA},
    {"BODY", "BACKGROUND", ltBODY}, {"FRAME", "SRC", ltFRAME}, {"IFRAME", "SRC", ltIFRAME},
    {"INPUT", "SRC", ltINPUT},  {"LINK", "HREF", ltLINK},     {"TABLE", "BACKGROUND", ltTABLE},
    {"TD", "BACKGROUND", ltTD}, {"TH", "BACKGROUND", ltTH},   {"IMG", "SRC", ltIMG},
    {"IMG", "LowSrc", ltIMG},
};

// Bytes that are not valid UTF-8 decode with replacement characters, and then the whole string is
// read as Latin-1 instead. A lone byte E9 thus becomes "é" rather than a question mark sign.
QString fromBytes(const std::string &s)
{
    const QByteArray bytes = QByteArray::fromStdString(s);
    const QString utf8 = QString::fromUtf8(bytes);
    return utf8.contains(QChar::ReplacementCharacter) ? QString::fromLatin1(bytes) : utf8;
}

// Other 3xx codes, such as 304, are not redirects here, so fetch reports them as not available.
bool isRedirect(int code)
{
    return code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
}

// The scheme of a link as written ("mailto" of "mailto:x"); empty when it has none.
QString schemeOf(const QString &link)
{
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    const auto m = scheme.match(link);
    return m.hasMatch() ? m.captured(1).toLower() : QString();
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    if (a.scheme().compare(b.scheme(), Qt::CaseInsensitive) != 0)
        return false;
    if (a.scheme().compare(u"file", Qt::CaseInsensitive) == 0)
        return true;
    const int defaultPort = a.scheme().compare(u"https", Qt::CaseInsensitive) == 0 ? 443 : 80;
    return a.host().compare(b.host(), Qt::CaseInsensitive) == 0
        && a.port(defaultPort) == b.port(defaultPort);
}

// Drops the parameters: "Text/HTML; charset=utf-8" gives "text/html".
QString mediaType(const QString &contentType)
{
    return contentType.section(u';', 0, 0).trimmed().toLower();
}

// A code outside the list falls back to the first 255 characters of the error text, which may be
// empty; fetch then puts "no connection" in its place.
QString statusOfCode(int code, const QString &errorText)
{
    switch (code) {
    case 12002: return QStringLiteral("time-out expired");
    case 12005: return QStringLiteral("invalid URL");
    case 12006: return QStringLiteral("unrecognized scheme");
    case 12007: return QStringLiteral("could not resolve server");
    case 12029: return QStringLiteral("no connection");
    case 12044: return QStringLiteral("authorization required");
    case 12152: return QStringLiteral("invalid server response");
    default: return errorText.left(255);
    }
}

QString localPath(const QString &fileUrl)
{
    // Percent-decoding only: a "+" in a file name stays a "+".
    return QUrl::fromPercentEncoding(fileUrl.mid(7).toUtf8());
}

// Size, type and date are filled for every file found, but the type is only known for .html and
// .htm. The error code stays untouched, so the row keeps the one it has.
void readLocalFile(const QString &url, bool external, const TCheckSettings &s, TCheckResult &result)
{
    TWebFileInfo &info = result.Info;
    const QFileInfo file(localPath(url));
    info.Available = file.isFile();
    if (!info.Available) {
        info.Status = QStringLiteral("File not found");
        return;
    }
    info.Status = QStringLiteral("ok");
    info.Size = file.size();
    const QString suffix = file.suffix().toLower();
    if (suffix == u"html" || suffix == u"htm")
        info.FileType = QStringLiteral("text/html");
    info.FileDate = file.lastModified();
    // Text is loaded only where links are to be followed: an HTML file that is not external and,
    // when only the start page counts, is the start file itself.
    if (external || info.FileType != u"text/html" || (s.StartPageOnly && url != s.StartURL))
        return;
    if (readRegularFile(file.filePath(), s.MaxBodyBytes, info.PageText) != FileReadResult::Ok)
        result.ReadFailed = true;
}

// Runs in a worker thread. The headers decide whether the body is read for links, read only to
// count its bytes, or declined; what follows sorts the outcome into aborted, no answer, an HTTP
// error, a redirect, a broken-off body or a good page.
void fetch(const QString &url, bool external, const TCheckSettings &s, TCheckResult &result)
{
    TWebFileInfo &info = result.Info;
    bool readPage = false;
    const net::Request request = PageRequest(url, s);
    net::Hooks hooks;
    hooks.abort = s.Abort;
    bool answered = false; // the final answer's headers came whole
    hooks.onHeaders = [&](const net::Response &r) {
        answered = true;
        const bool available = (r.statusCode >= 200 && r.statusCode < 300);
        // The body is wanted only for a successful HTML page of the site itself, and in crawl mode
        // only down to MaxDepth. Both URLs compared with the start are in the form AddURL made, so
        // plain equality is enough.
        readPage = available && !external && mediaType(QString::fromLatin1(r.header("Content-Type"))) == u"text/html"
            && (!s.StartPageOnly || url == s.StartURL)
            && (!s.CrawlMode || LinkDepth(s.RootURL, url) <= s.MaxDepth);
        // Without a length, the size is what arrives.
        return readPage || (available && r.contentLength < 0);
    };
    const net::Response r = net::perform(request, hooks);
    if (r.aborted()) {
        result.Aborted = true;
        return;
    }
    // A status line alone is no answer: the headers may break off, run over
    // their limit or never end, and an interim 1xx is never the result.
    if (r.statusCode == 0 || !answered) {
        info.ErrorCode = NetFailureCode(r);
        info.Status = statusOfCode(info.ErrorCode, r.errorText);
        if (info.Status.isEmpty())
            info.Status = QStringLiteral("no connection");
        info.ErrorText = r.errorText.left(255);
        return;
    }
    info.ErrorCode = r.statusCode;
    info.Redirected = isRedirect(r.statusCode);
    // A redirect counts as available and shows "ok"; its target gets a row of its own when
    // finished passes RedirectTarget to AddURL.
    info.Available = (r.statusCode >= 200 && r.statusCode < 300) || info.Redirected;
    QString reason = r.reasonPhrase.trimmed();
    if (reason.isEmpty())
        reason = StandardReasonPhrase(r.statusCode);
    // The server's reason is shown in lower case, so a 404 with "Not Found" reads "not found"; a
    // code with neither a sent nor a standard phrase reads the same.
    info.Status = info.Available ? QStringLiteral("ok") : reason.isEmpty() ? QStringLiteral("not found") : reason.toLower();
    info.ErrorText = QString::fromLatin1(r.header("Warning")).toLower();
    if (info.Redirected) {
        const QByteArray location = r.header("Location");
        if (!location.isEmpty())
            result.RedirectTarget = QUrl(url).resolved(QUrl(QString::fromUtf8(location))).toString();
    }
    if (!info.Available)
        return;
    info.Server = QString::fromLatin1(r.header("Server"));
    info.FileType = QString::fromLatin1(r.header("Content-Type"));
    // A declared length wins even if the body was declined; without one, the hook let the body
    // through so that its bytes could be counted.
    info.Size = r.contentLength >= 0 ? r.contentLength : r.bytesReceived;
    const QByteArray modified = r.header("Last-Modified");
    if (!modified.isEmpty())
        info.FileDate = net::ParseHttpDate(modified);
    // A body that broke off fails the row, whether it was read for links or
    // for its size; one over the cap was only not read whole.
    const bool interrupted = !r.completed() && r.failure != net::Failure::Declined
        && !(r.capped() && !readPage);
    // PageText is left empty here, so no links are taken from half a page, and finished turns
    // ReadFailed into the status "Error". A page wanted for its links that ran over the cap ends
    // here too; a declined body does not.
    if (interrupted) {
        result.ReadFailed = true;
        info.ErrorText = QStringLiteral("Retrieval Interrupted");
        return;
    }
    if (readPage)
        info.PageText = r.body;
}

} // namespace

// The URL is percent-encoded in full only here; rows and keys keep the readable form. The no-cache
// header asks caches on the way to check with the server instead of answering from their store.
net::Request PageRequest(const QString &Url, const TCheckSettings &Settings)
{
    net::Request request;
    request.url = QUrl(Url).toString(QUrl::FullyEncoded);
    request.userAgent = Settings.UserAgent;
    request.proxy = Settings.Proxy;
    request.connectTimeoutMs = Settings.ConnectTimeoutMs;
    request.idleTimeoutMs = Settings.IdleTimeoutMs;
    request.totalTimeoutMs = Settings.TotalTimeoutMs;
    request.maxBodyBytes = Settings.MaxBodyBytes;
    request.headers = {{"Cache-Control", "no-cache"}};
    return request;
}

// For a fetch outside an engine's run; the limits follow the same rule as in Start. A time-out of
// 30000 ms allows 30 s to connect, 30 s of silence and 60 s in all.
TCheckSettings SingleFetchSettings()
{
    TCheckSettings s;
    const net::NetOptions net = net::netOptionsFromSettings();
    s.Proxy = net.proxy;
    s.ConnectTimeoutMs = s.IdleTimeoutMs = net.timeOutMs;
    s.TotalTimeoutMs = 2 * net.timeOutMs;
    return s;
}

// The names are indexed by the tag's number, so their order must follow TLinkTag and a new tag
// needs an entry here. A number out of range gives an empty string.
QString LinkTagName(int Tag)
{
    static const char *names[kLinkTagCount] = {"A", "APPLET", "AREA", "BODY", "FRAME", "IFRAME",
                                               "INPUT", "LINK", "TABLE", "TD", "TH", "IMG"};
    return Tag >= 0 && Tag < kLinkTagCount ? QString::fromLatin1(names[Tag]) : QString();
}

// The flag is set before the loops are woken, because Start tests it as soon as its loop returns
// and would otherwise go on waiting. Rows still pending are not marked here; endRun does that.
void AbortLinkChecks()
{
    LinkCheckAborted = true;
    for (TsxLinkChecker *engine : std::as_const(engines())) {
        engine->m_abort.abort();
        engine->wake();
    }
}

int LinkDepth(const QString &Root, const QString &Url)
{
    QString rest = Url.startsWith(Root) ? Url.mid(Root.size()) : Url;
    int count = 1;
    qsizetype slash;
    while ((slash = rest.indexOf(u'/')) >= 0) {
        rest = rest.mid(slash + 1);
        ++count;
    }
    return rest.isEmpty() ? count - 1 : count;
}

// EmbeddedOnly null means every element of Tags counts; otherwise the element must be in that list
// too. Links are appended as written, unresolved and with repeats, since each occurrence counts as
// a link. Title is left alone when the page has no title element.
void CollectLinks(const QByteArray &Html, TLinkTags Tags, const QStringList *EmbeddedOnly, QStringList &Links,
                  QString &Title)
{
    // Read as the parser goes, without a tree: a page of elements that are
    // never closed would cost a node each. Start tags come in the order of a
    // depth-first walk over the tree; the first title's text is every text
    // read while it is open, which it is until the open elements drop to
    // those outside it.
    THTMLParser parser;
    parser.BuildTree = false;
    enum { Before, Inside, Past } title = Before;
    int outsideTitle = 0; // open elements around the first title
    std::string titleText;
    // There is no end tag callback, so the end of the title is noticed late, by comparing the
    // number of open elements whenever text or a start tag arrives.
    auto inTitle = [&] {
        if (title == Inside && parser.OpenElements() <= outsideTitle)
            title = Past;
        return title == Inside;
    };
    parser.OnText = [&](THTMLParser &, std::string_view text) {
        if (inTitle())
            titleText += text;
    };
    parser.OnStartTag = [&](THTMLParser &, TTagNode *node) {
        const QString name = QString::fromStdString(node->Name).toUpper();
        if (name == u"TITLE") {
            // Only the first title counts: once the state has left Before, a later one, such as
            // that of an inline SVG, changes nothing.
            if (!inTitle() && title == Before) {
                title = Inside;
                outsideTitle = parser.OpenElements();
            }
            return;
        }
        // Called for its side effect. Without it, a closed title followed by new open elements
        // could again look open when their text arrives, and that text would be added to the
        // title.
        inTitle();
        if (EmbeddedOnly && !EmbeddedOnly->contains(name, Qt::CaseInsensitive))
            return;
        for (const TTagAttrib &row : kLinkTable) {
            if (!(Tags & LinkTagBit(row.Kind)) || name != QLatin1String(row.Tag))
                continue;
            // The document of "page.html#part" is checked; "#part" alone
            // points into this page and is no link to check.
            QString value = fromBytes(DecodeEntities(node->AttributeValue(row.Attrib))).trimmed();
            const qsizetype hash = value.indexOf(u'#');
            if (hash >= 0)
                value.truncate(hash);
            if (!value.isEmpty())
                Links.append(value);
        }
    };
    parser.Parse(std::string_view(Html.constData(), size_t(Html.size())));
    if (title != Before)
        Title = fromBytes(DecodeEntities(titleText)).simplified();
}

// Runs in a worker and uses its arguments alone, so an engine may change its settings meanwhile. A
// job that was still queued when the abort came ends at the first test without touching the
// network or the disk.
TCheckResult CheckURL(const QString &Url, bool External, const TCheckSettings &Settings)
{
    TCheckResult result;
    result.Info.URL = Url;
    if (Settings.Abort.isAborted()) {
        result.Aborted = true;
        return result;
    }
    if (Url.startsWith(u"file://", Qt::CaseInsensitive)) {
        // Only a check that starts at a local file may look at the disk; a
        // web page must not learn which files exist here.
        if (!Settings.LocalMode) {
            result.Info.Status = result.Info.FileType = QStringLiteral("skip external");
            return result;
        }
        readLocalFile(Url, External, Settings, result);
    } else {
        fetch(Url, External, Settings, result);
    }
    // No text means there is nothing to search: the page failed, is not HTML, is external or was
    // only measured.
    if (result.Aborted || result.Info.PageText.isEmpty())
        return result;
    CollectLinks(result.Info.PageText, Settings.Tags, Settings.EmbeddedOnly ? &Settings.EmbeddedLinks : nullptr,
                 result.Links, result.Info.Title);
    // The links become the record's list in the UI thread, which pools them.
    result.Info.LinksOut = result.Links.size();
    return result;
}

TsxLinkChecker::TsxLinkChecker(QObject *parent)
    : QObject(parent)
    , SkipTypes{QStringLiteral("javascript"), QStringLiteral("mailto")}
    , ApplicationName(QCoreApplication::applicationName())
    , m_texts(new TStringPool)
{
    engines().insert(this);
    // Idle threads end after two seconds instead of staying for the life of the engine.
    m_pool.setExpiryTimeout(2000);
}

// The order matters. The engine leaves the list so that no later abort reaches it, then the token
// cuts running transfers short, and only then does it wait: the workers hold a pointer to this
// object and post their results to it.
TsxLinkChecker::~TsxLinkChecker()
{
    engines().remove(this);
    m_stopped = true;
    m_abort.abort();
    wake();
    m_pool.waitForDone();
}

// A snapshot taken in the engine's thread for each job; workers read this copy and not the
// members. The depth is measured from the root folder, while the start page is recognized by its
// full key.
TCheckSettings TsxLinkChecker::Settings() const
{
    TCheckSettings s;
    s.Tags = ReportLinks;
    s.RootURL = m_rootFolder;
    s.StartURL = m_rootKey;
    s.StartPageOnly = m_startPageOnly;
    s.LocalMode = m_localMode;
    s.CrawlMode = CrawlMode;
    s.MaxDepth = MaxDepth;
    s.Proxy = Proxy;
    s.UserAgent = ApplicationName.toUtf8();
    s.ConnectTimeoutMs = ConnectTimeoutMs;
    s.IdleTimeoutMs = IdleTimeoutMs;
    s.TotalTimeoutMs = TotalTimeoutMs;
    s.Abort = m_abort;
    return s;
}

// The engine owns the records and the grid holds plain pointers to them, so a record must outlive
// its row.
TWebFileInfo *TsxLinkChecker::NewInfo()
{
    m_infos.push_back(std::make_unique<TWebFileInfo>());
    return m_infos.back().get();
}

// Returns only when the run is over, but events go on being handled in the nested loop meanwhile.
// A second call during that time does nothing.
void TsxLinkChecker::Start(const QString &Url)
{
    if (m_waiting)
        return; // one check at a time
    // The rows go first because they point to the records freed below.
    if (m_grid)
        m_grid->Clear();
    if (FreeInfosOnStart) {
        m_infos.clear();
        m_texts = TStringPoolRef(new TStringPool);
    }
    // Results of an earlier run may still be queued as events; their old number makes finished
    // drop them.
    ++m_generation;
    // A fresh token, since the last one may have been aborted and would end every new job at once.
    m_abort = net::AbortToken();
    m_pending.clear();
    m_root.clear();
    m_rootKey.clear();
    m_rootFolder.clear();
    m_localMode = false;
    m_startPageOnly = false;
    m_stopped = false;
    m_running = 0;
    if (NetFromSettings) { // copied here, in the owner's thread; the workers get Settings()
        const net::NetOptions net = net::netOptionsFromSettings();
        Proxy = net.proxy;
        ConnectTimeoutMs = IdleTimeoutMs = net.timeOutMs;
        TotalTimeoutMs = 2 * net.timeOutMs; // a server that drips forever still ends
    }
    LinkCheckAborted = false;
    m_pool.setMaxThreadCount(std::clamp(MaxThreadCount, 1, 100));

    QEventLoop loop;
    m_loop = &loop;
    m_waiting = true;
    // The root key was cleared above, which is how AddURL recognizes the start address.
    AddURL(Url, QString());
    // The condition is tested before the first wait as well: if AddURL started nothing, or a
    // listener stopped the run at once, nobody would be left to wake the loop.
    while (m_running > 0 && !LinkCheckAborted && !m_stopped)
        loop.exec();
    m_loop = nullptr;
    m_waiting = false;
    if (LinkCheckAborted || m_stopped)
        endRun();
}

void TsxLinkChecker::CheckFile(const QString &Path)
{
    if (Path.startsWith(u"file://", Qt::CaseInsensitive))
        Start(Path);
    else
        Start(QStringLiteral("file://") + QString::fromUtf8(QUrl::toPercentEncoding(Path, "/:~!$&'()*+,;=@")));
}

// Entries match whatever their case, outer spaces or final colon: " MailTo: " covers "mailto:x". A
// link without a scheme is never skipped.
bool TsxLinkChecker::IsSkipType(const QString &Url) const
{
    const QString scheme = schemeOf(Url);
    if (scheme.isEmpty())
        return false;
    for (QString type : SkipTypes) {
        type = type.trimmed().toLower();
        if (type.endsWith(u':'))
            type.chop(1);
        if (type == scheme)
            return true;
    }
    return false;
}

// Decides whether a link is checked at all. StartNextThread decides separately whether it is
// external, so with CheckExternalLinks foreign pages are requested but not searched for links.
bool TsxLinkChecker::isInternal(const QUrl &Url) const
{
    return CheckExternalLinks || sameOrigin(Url, m_root);
}

namespace {

// Longer addresses are refused rather than sent: servers and proxies answer
// them unpredictably, and no real link is that long.
constexpr qsizetype kMaxUrlLength = 8192;

// The folder a start URL names: "http://h/dir" is the folder "http://h/dir/",
// "http://h/dir/a.html" and "http://h/find?q" lie in "http://h/dir/" and "http://h/".
QString folderOf(const QUrl &url)
{
    QUrl folder = url;
    folder.setQuery(QString());
    folder.setFragment(QString());
    QString path = folder.path();
    const QString last = path.section(u'/', -1);
    // A last part without a dot, and without a query behind it, is taken for a folder name;
    // anything else is cut back to the last slash.
    if (!last.isEmpty() && !last.contains(u'.') && !url.hasQuery())
        path += u'/';
    else
        path.truncate(path.lastIndexOf(u'/') + 1);
    folder.setPath(path.isEmpty() ? QStringLiteral("/") : path);
    return folder.toString();
}

} // namespace

// The start address and every link found pass through here. The tests go from cheap refusal to
// queueing: skipped scheme, too deep, already known, too long, then start page, local file,
// internal or external. An address is queued at most once because its row exists from then on.
void TsxLinkChecker::AddURL(const QString &Url, const QString &Referrer)
{
    if (!m_grid || m_stopped || LinkCheckAborted)
        return;
    const QString u = Url.trimmed();
    if (u.isEmpty())
        return;
    const bool first = m_rootKey.isEmpty();

    // Skipped schemes are looked up and stored as written, before any resolving. As a start
    // address they begin no run.
    if (IsSkipType(u)) {
        if (first)
            return;
        const int row = m_grid->RowOf(u);
        if (row >= 0)
            countLink(row, Referrer);
        else
            addRow(u, QStringLiteral("skip type"), Referrer, false);
        return;
    }

    QUrl url = first ? QUrl(u) : QUrl(Referrer).resolved(QUrl(u));
    if (first && url.scheme().isEmpty())
        url = QUrl(QStringLiteral("http://") + u);
    // Without fragments, "a.html#x" and "a.html" share one row and are fetched once.
    url.setFragment(QString());
    const bool isFile = url.scheme().compare(u"file", Qt::CaseInsensitive) == 0;
    // The address is fetched as the page writes it; only a bare host gets its "/".
    if (!isFile && url.path().isEmpty())
        url.setPath(QStringLiteral("/"));
    const QString key = url.toString();

    if (CrawlMode && !first && LinkDepth(m_rootFolder, key) > MaxDepth)
        return;

    const int known = m_grid->RowOf(key);
    if (known >= 0) {
        countLink(known, Referrer);
        return;
    }

    if (key.size() > kMaxUrlLength) {
        addRow(key, QStringLiteral("invalid URL"), Referrer, false, 12005);
        return;
    }
    if (first) {
        // All of this must be set before addRow, which may start the first job at once with a
        // snapshot of these values.
        m_root = url;
        m_rootKey = key;
        m_rootFolder = folderOf(url);
        m_localMode = isFile;
        m_startPageOnly = isFile || (key != m_rootFolder && key + u'/' != m_rootFolder);
        addRow(key, QStringLiteral("pending"), Referrer, true);
        return;
    }
    if (isFile && !m_localMode) {
        addRow(key, QStringLiteral("skip external"), Referrer, false);
        return;
    }
    if (isInternal(url)) {
        addRow(key, QStringLiteral("pending"), Referrer, true);
        return;
    }
    addRow(key, QStringLiteral("skip external"), Referrer, false);
    // The row is not queued, so addRow did not announce it; a crawl still reports addresses of
    // other sites.
    if (CrawlMode)
        emit URLAdded(key);
}

// The one place where rows are made. A row that is not pending is final as entered; for the skip
// kinds the status also stands in as the file type.
void TsxLinkChecker::addRow(const QString &Key, const QString &Status, const QString &Referrer, bool Pending,
                            int ErrorCode)
{
    TWebFileInfo *info = NewInfo();
    const QString key = m_texts->Intern(Key);
    info->URL = key;
    info->Status = Status;
    info->ErrorCode = ErrorCode;
    if (!Pending && Status.startsWith(u"skip"))
        info->FileType = Status;
    info->LinksFrom = TAddressList(m_texts);
    if (!Referrer.isEmpty()) {
        info->LinksIn = 1;
        info->LinksFrom.append(Referrer);
    }
    m_grid->AddRow(key, info);
    if (!Pending)
        return;
    m_pending.push_back(key);
    emit URLAdded(key);
    // A listener of URLAdded may have called StopAll, as CrawlSite's does.
    if (!m_stopped && !LinkCheckAborted)
        StartNextThread();
}

// Every occurrence counts, so a page with two links to the same target adds two. The start address
// has no referrer and adds nothing.
void TsxLinkChecker::countLink(int Row, const QString &Referrer)
{
    if (Referrer.isEmpty())
        return;
    if (TWebFileInfo *info = m_grid->Info(Row)) {
        ++info->LinksIn;
        info->LinksFrom.append(Referrer);
    }
}

void TsxLinkChecker::AddLinks(const QString &PageUrl, const QStringList &Links)
{
    for (const QString &link : Links)
        AddURL(link, PageUrl);
}

// Fills the free slots from the front of the queue, so pages are checked in the order they were
// found. Called after each new pending row and after each finished check.
void TsxLinkChecker::StartNextThread()
{
    bool started = false;
    while (!LinkCheckAborted && !m_stopped && m_running < std::max(1, MaxThreadCount) && !m_pending.empty()) {
        const QString url = m_pending.front();
        m_pending.pop_front();
        // In a local check everything on the web is external; otherwise whatever has another
        // origin than the start page.
        const bool external = m_localMode ? !url.startsWith(u"file://", Qt::CaseInsensitive)
                                          : !sameOrigin(QUrl(url), m_root);
        ++m_running;
        started = true;
        const quint64 generation = m_generation;
        const TCheckSettings settings = Settings();
        // The queued call brings the result back to the engine's thread, so grid, records and
        // queue are changed there alone and need no lock.
        m_pool.start([this, url, external, generation, settings] {
            TCheckResult result = CheckURL(url, external, settings);
            QMetaObject::invokeMethod(
                this, [this, generation, url, result = std::move(result)] { finished(generation, url, result); },
                Qt::QueuedConnection);
        });
    }
    if (started)
        emit ThreadCountChange(m_running);
}

void TsxLinkChecker::SetThreadCount(int Count)
{
    // The lower bound matters when a listener stopped a recheck while its result was being
    // handled: endRun has already set the count to 0 by then.
    m_running = std::max(0, Count);
    // Free slots are refilled before the count is tested; the other way round, Start would be
    // woken while addresses still wait in the queue.
    StartNextThread();
    emit ThreadCountChange(m_running);
    if (m_running == 0)
        wake();
}

// Takes the result of one job. Its slot is given back last, after the new links are queued, so the
// run cannot look finished in between.
void TsxLinkChecker::finished(quint64 Generation, const QString &Url, const TCheckResult &Result)
{
    // The count is not lowered for a dropped result, since endRun or Start has reset it already.
    if (Generation != m_generation || m_stopped || !m_grid)
        return;
    const int row = m_grid->RowOf(Url);
    if (!Result.Aborted && !LinkCheckAborted && row >= 0) {
        TWebFileInfo info = Result.Info;
        if (Result.ReadFailed)
            info.Status = QStringLiteral("Error");
        m_texts->Intern(info);
        info.LinksOn = TAddressList(Result.Links, m_texts);
        UpdateURLInfo(row, info);
        AddLinks(Url, Result.Links);
        if (!Result.RedirectTarget.isEmpty())
            AddURL(Result.RedirectTarget, Url);
    }
    TWebFileInfo *own = m_grid->Info(row);
    // A job that came back without a usable result, though nobody aborted the run, must not leave
    // its row pending for good.
    if (own && own->Status == u"pending" && !LinkCheckAborted) {
        own->Status = QStringLiteral("unexpected error");
        m_grid->RowChanged(row);
        emit URLInfo(*own);
    }
    SetThreadCount(m_running - 1);
}

// Takes over what the check found; the address, the incoming links and their sources belong to the
// row and grow as other pages are read.
void TsxLinkChecker::UpdateURLInfo(int Row, const TWebFileInfo &Info)
{
    TWebFileInfo *own = m_grid->Info(Row);
    if (!own)
        return;
    own->Status = Info.Status;
    own->FileType = Info.FileType;
    own->Title = Info.Title;
    own->Size = Info.Size;
    own->FileDate = Info.FileDate;
    own->Server = Info.Server;
    own->ErrorText = Info.ErrorText;
    own->Available = Info.Available;
    own->Redirected = Info.Redirected;
    own->LinksOut = Info.LinksOut;
    own->LinksOn = Info.LinksOn;
    // Zero means that no code was given, as for local files, and must not erase one the row has.
    if (Info.ErrorCode != 0)
        own->ErrorCode = Info.ErrorCode;
    m_grid->RowChanged(Row);
    // The page's text goes to whoever listens and is not kept with the row:
    // a large site's pages would fill the memory.
    if (Info.PageText.isEmpty()) {
        emit URLInfo(*own);
        return;
    }
    TWebFileInfo shown = *own;
    shown.PageText = Info.PageText;
    emit URLInfo(shown);
}

// Queues one existing row again and returns at once, without a loop of its own: the result arrives
// through the caller's event loop. A row already pending is refused, so the same address is not
// checked twice at a time.
bool TsxLinkChecker::Recheck(int Row)
{
    TWebFileInfo *info = m_grid ? m_grid->Info(Row) : nullptr;
    if (!info || info->Status == u"pending" || m_rootKey.isEmpty())
        return false;
    const QString url = m_grid->Cell(Row, 0);
    if (IsSkipType(url))
        return false;
    m_stopped = false;
    LinkCheckAborted = false;
    // An unused token is kept, as other jobs of this run may still be working with it.
    if (m_abort.isAborted())
        m_abort = net::AbortToken();
    // What the row showed goes until the new result comes.
    info->Status = QStringLiteral("pending");
    info->FileType.clear();
    info->Size = 0;
    info->Title.clear();
    info->FileDate = QDateTime();
    info->Server.clear();
    m_grid->RowChanged(Row);
    m_pending.push_back(url);
    StartNextThread();
    return true;
}

// Aborts the other engines too, not just this one. While Start is waiting, the clean-up is left to
// it, because it calls endRun once its loop has returned.
void TsxLinkChecker::StopAll()
{
    AbortLinkChecks();
    m_stopped = true;
    if (!m_waiting)
        endRun();
}

// Closes a run that was cut short, so that no row is left pending and a late result finds another
// generation number.
void TsxLinkChecker::endRun()
{
    ++m_generation; // results still on their way are dropped
    m_running = 0;
    m_pending.clear();
    if (!m_grid)
        return;
    for (int row = 0; row < m_grid->RowCount(); ++row) {
        TWebFileInfo *info = m_grid->Info(row);
        if (info && info->Status == u"pending") {
            info->Status = QStringLiteral("aborted");
            m_grid->RowChanged(row);
        }
    }
}

void TsxLinkChecker::wake()
{
    if (m_loop)
        m_loop->quit();
}

// ---------------------------------------------------------------------------

TsxLoadTimeChecker::TsxLoadTimeChecker(QObject *parent)
    : TsxLinkChecker(parent)
    , EmbeddedLinks{QStringLiteral("APPLET"), QStringLiteral("BODY"), QStringLiteral("FRAME"),
                    QStringLiteral("IFRAME"), QStringLiteral("INPUT"), QStringLiteral("TABLE"),
                    QStringLiteral("TD"), QStringLiteral("TH"), QStringLiteral("IMG")}
    , DocExtensions{QStringLiteral("html"), QStringLiteral("htm"), QStringLiteral("shtml"), QStringLiteral("asp")}
    , m_speeds{QStringLiteral("14400"), QStringLiteral("28800"), QStringLiteral("33600"), QStringLiteral("57600"),
               QStringLiteral("115200")}
{
}

// The first five columns are fixed and one follows for each speed, so five speeds make ten
// columns. Missing headings are padded with empty ones to keep the first speed at column 5.
void TsxLoadTimeChecker::SetCheckSpeeds(const QStringList &Speeds)
{
    m_speeds = Speeds;
    if (!ReportGrid())
        return;
    showSpeeds();
    ReportGrid()->SetColumnCount(5 + int(Speeds.size()));
    QStringList headings = ReportGrid()->Headings.mid(0, 5);
    while (headings.size() < 5)
        headings.append(QString());
    ReportGrid()->Headings = headings + Speeds;
    emit ReportGrid()->headerDataChanged(Qt::Horizontal, 0, ReportGrid()->ColumnCount() - 1);
}

void TsxLoadTimeChecker::showSpeeds()
{
    // Columns 5 ... hold the time at each speed instead of date and server.
    ReportGrid()->SetCellText([speeds = m_speeds](const TWebFileInfo &Info, int Column) {
        // The speeds are captured by value, so a changed list shows only after showSpeeds is
        // called again.
        return Column < 5 ? TCheckGrid::LinkCheckCell(Info, Column) : LoadTimeText(Info.Size, speeds.value(Column - 5));
    });
}

// A document, such as "page.html", is measured with its embedded parts only; a folder or another
// file type follows all link tags unless ForceEmbeddedOnly is set. The choice must be made before
// the base class starts, because the first job already carries it.
void TsxLoadTimeChecker::Start(const QString &Url)
{
    if (ReportGrid())
        showSpeeds();
    EmbeddedOnly = ForceEmbeddedOnly;
    if (!EmbeddedOnly) {
        const QString last = QUrl(Url).path().section(u'/', -1);
        const qsizetype dot = last.lastIndexOf(u'.');
        EmbeddedOnly = dot >= 0 && DocExtensions.contains(last.mid(dot + 1), Qt::CaseInsensitive);
    }
    TsxLinkChecker::Start(Url);
}

TCheckSettings TsxLoadTimeChecker::Settings() const
{
    TCheckSettings s = TsxLinkChecker::Settings();
    s.EmbeddedOnly = EmbeddedOnly;
    s.EmbeddedLinks = EmbeddedLinks;
    return s;
}

// Unlike the base class, this replaces the whole record and puts back only what belongs to the
// row. The page text is dropped before the signal, so listeners do not get it.
void TsxLoadTimeChecker::UpdateURLInfo(int Row, const TWebFileInfo &Info)
{
    TCheckGrid *grid = ReportGrid();
    TWebFileInfo *own = grid->Info(Row);
    if (!own)
        return;
    TWebFileInfo copy = Info;
    copy.URL = own->URL;
    copy.LinksIn = own->LinksIn;
    copy.LinksFrom = own->LinksFrom;
    copy.PageText.clear();
    if (copy.ErrorCode == 0)
        copy.ErrorCode = own->ErrorCode;
    *own = copy;
    grid->RowChanged(Row);
    emit URLInfo(*own);
}

QString LoadTimeText(qint64 Size, const QString &Speed)
{
    if (Size <= 0)
        return {};
    bool ok = false;
    const double speed = Speed.trimmed().toDouble(&ok);
    if (!ok || speed <= 0)
        return QStringLiteral("wrong speed");
    // Bytes become bits and are divided by bits per second: 36000 bytes at 28800 give 288000 /
    // 28800 = 10.0 s.
    return LoadTimeSeconds(double(Size) * 8.0 / speed);
}

namespace {
// The system's number format without group separators: "1234,5" in German.
QLocale timeLocale()
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}
} // namespace

QString LoadTimeSeconds(double Seconds)
{
    return timeLocale().toString(Seconds, 'f', 1) + QStringLiteral(" s");
}

// The reverse of LoadTimeSeconds, in the same locale, for the text before the first space. A cell
// without a number, such as "wrong speed", gives 0.
double LoadTimeValue(const QString &Cell)
{
    return timeLocale().toDouble(Cell.section(u' ', 0, 0));
}

// ---------------------------------------------------------------------------

QStringList CrawlSite(const TCrawlOptions &Options, const std::function<void(int Count, bool &Abort)> &OnURL)
{
    QStringList found;
    // Declared before the engine that points to it, so it is destroyed after it.
    TCheckGrid grid;
    TsxLinkChecker engine;
    engine.CrawlMode = true;
    // Without a proxy host of its own, the crawl takes proxy and time-outs from the program's
    // settings; with one, the time-outs stay at the engine's defaults.
    if (!Options.Proxy.host.isEmpty()) {
        engine.NetFromSettings = false;
        engine.Proxy = Options.Proxy;
    }
    engine.MaxDepth = std::max(0, Options.MaxDepth);
    engine.MaxThreadCount = std::clamp(Options.Threads, 1, 100);
    engine.ReportLinks = Options.Tags;
    engine.SkipTypes = {QStringLiteral("mailto"), QStringLiteral("javascript"), QStringLiteral("ftp")};
    engine.SetReportGrid(&grid);
    const int maxPages = std::max(1, Options.MaxPages);
    QObject::connect(&engine, &TsxLinkChecker::URLAdded, &engine, [&](const QString &url) {
        if (found.size() >= maxPages || engine.RootURL().isEmpty())
            return;
        if (Options.Flags & 1) {
            const QString last = QUrl(url).path().section(u'/', -1);
            if (last.contains(u'.') && !url.endsWith(u".html", Qt::CaseInsensitive)
                && !url.endsWith(u".htm", Qt::CaseInsensitive))
                return;
        }
        if ((Options.Flags & 2) && !url.startsWith(engine.RootURL()))
            return;
        found.append(url);
        bool abort = false;
        if (OnURL)
            OnURL(found.size(), abort);
        // The address just reported stays in the list even if the callback asks to stop. StopAll
        // is called from inside AddURL here, which is why the engine tests its stop flags again
        // after each signal.
        if (abort || found.size() >= maxPages)
            engine.StopAll();
    });
    engine.Start(Options.Url);
    return found;
}

} // namespace vt
