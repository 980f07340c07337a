#pragma once

#include "common/net/http.h"
#include "sitecheck/engine/checkgrid.h"
#include "sitecheck/engine/stringpool.h"
#include "sitecheck/engine/webfileinfo.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QThreadPool>
#include <QUrl>

#include <atomic>
#include <climits>
#include <deque>
#include <functional>

class QEventLoop;

namespace vt {

enum TLinkTag { ltA, ltAPPLET, ltAREA, ltBODY, ltFRAME, ltIFRAME, ltINPUT, ltLINK, ltTABLE, ltTD, ltTH, ltIMG };
using TLinkTags = quint16; // bit n: TLinkTag n
constexpr int kLinkTagCount = 12;
constexpr TLinkTags kAllLinkTags = (1u << kLinkTagCount) - 1;
constexpr TLinkTags LinkTagBit(TLinkTag Tag) { return TLinkTags(1u << Tag); }
// "A", "APPLET", ... "IMG".
QString LinkTagName(int Tag);

// Set by any engine's StopAll and by AbortLinkChecks(); cleared by each Start.
// Every running check ends at once when it is set.
extern std::atomic<bool> LinkCheckAborted;
// Sets LinkCheckAborted and wakes every running check and every waiting
// request of every engine, so a hanging server cannot hold a check.
void AbortLinkChecks();

// The depth of URL below Root: Root itself 0, "Root/a.html" 1,
// "Root/dir/a.html" 2, "Root/dir/" 1.
int LinkDepth(const QString &Root, const QString &Url);

// The title and the links of a page: the link attribute of every element of
// the page's tree whose tag is in Tags (elements closed implicitly or never
// included), read as the parser goes without building the tree; values that
// are empty or hold "#" are left out. With EmbeddedOnly given, only elements
// named in it (any case) count.
void CollectLinks(const QByteArray &Html, TLinkTags Tags, const QStringList *EmbeddedOnly, QStringList &Links,
                  QString &Title);

// What a worker needs to know; copied for each run.
struct TCheckSettings {
    TLinkTags Tags = kAllLinkTags;
    bool EmbeddedOnly = false;
    QStringList EmbeddedLinks;
    QString RootURL;  // the start URL as a folder: the base of depths
    QString StartURL; // as its row lists it
    bool StartPageOnly = false;
    bool LocalMode = false; // the check started at a local file
    bool CrawlMode = false;
    int MaxDepth = INT_MAX;
    net::Proxy Proxy;
    QByteArray UserAgent;
    int ConnectTimeoutMs = 20000;
    int IdleTimeoutMs = 30000;
    int TotalTimeoutMs = 120000;
    qint64 MaxBodyBytes = 16 * 1024 * 1024;
    net::AbortToken Abort;
};

// The request a check makes for a page; also for a page fetched on its own
// (the validator opening a page the check did not read).
net::Request PageRequest(const QString &Url, const TCheckSettings &Settings);
// Settings for such a page: the program's proxy and time-out, as a check
// started now takes them. Only in the application's thread.
TCheckSettings SingleFetchSettings();

struct TCheckResult {
    TWebFileInfo Info;
    QStringList Links;     // links found on the page, when it was read
    QString RedirectTarget; // absolute Location of a redirect
    bool ReadFailed = false; // the page should have been read but was not
    bool Aborted = false;
};

// Checks one URL in the calling thread (a worker): its status, type, size
// and date, and for an internal HTML page its title and links.
TCheckResult CheckURL(const QString &Url, bool External, const TCheckSettings &Settings);

// Checks a start URL and every link found from it, with up to MaxThreadCount
// requests at once. Everything but the fetching runs in the UI thread: the
// workers hand each result over by a queued call and never wait for the UI.
class TsxLinkChecker : public QObject
{
    Q_OBJECT
public:
    explicit TsxLinkChecker(QObject *parent = nullptr);
    ~TsxLinkChecker() override;

    void SetReportGrid(TCheckGrid *Grid) { m_grid = Grid; }
    TCheckGrid *ReportGrid() const { return m_grid; }

    TLinkTags ReportLinks = kAllLinkTags;
    bool CheckExternalLinks = false;
    int MaxThreadCount = 30;
    QStringList SkipTypes;
    bool FreeInfosOnStart = true;
    bool CrawlMode = false;
    int MaxDepth = INT_MAX;
    net::Proxy Proxy;
    QString ApplicationName;
    int ConnectTimeoutMs = 20000;
    int IdleTimeoutMs = 30000;
    int TotalTimeoutMs = 120000;
    // Each Start takes the proxy and the time-out from the program's
    // settings; off, the fields above are used as they are.
    bool NetFromSettings = true;

    // Begins a check at Url and returns when it has ended or was stopped;
    // the UI thread keeps processing events meanwhile.
    virtual void Start(const QString &Url);
    // Start with "file://" in front unless Path begins with it.
    void CheckFile(const QString &Path);
    // Queues or records one URL found on the page Referrer (empty: the start URL).
    void AddURL(const QString &Url, const QString &Referrer);
    void AddLinks(const QString &PageUrl, const QStringList &Links);
    // Ends every check at once; pending rows become "aborted" and the engine
    // is ready for the next Start.
    void StopAll();
    // Checks the row's URL again (not while it is pending).
    bool Recheck(int Row);
    bool IsSkipType(const QString &Url) const;

    int RunningCount() const { return m_running; }
    // URLs queued or being checked.
    int OpenCount() const { return m_running + int(m_pending.size()); }
    // The records the engine keeps (freed on Start when FreeInfosOnStart).
    int InfoCount() const { return int(m_infos.size()); }
    bool Running() const { return m_waiting; }
    // The start URL's folder ("http://h/dir/" for "http://h/dir" and
    // "http://h/dir/a.html"); depths and the internal-URL rule count from it.
    QString RootURL() const { return m_rootFolder; }
    bool LocalMode() const { return m_localMode; }
    bool StartPageOnly() const { return m_startPageOnly; }

signals:
    void ThreadCountChange(int ThreadCount);
    void URLAdded(const QString &Url);
    void URLInfo(const TWebFileInfo &Info);

protected:
    virtual void UpdateURLInfo(int Row, const TWebFileInfo &Info);
    virtual TCheckSettings Settings() const;
    TWebFileInfo *NewInfo();

private:
    friend void AbortLinkChecks();
    bool isInternal(const QUrl &Url) const;
    void addRow(const QString &Key, const QString &Status, const QString &Referrer, bool Pending, int ErrorCode = 0);
    void countLink(int Row, const QString &Referrer);
    void StartNextThread();
    void SetThreadCount(int Count);
    void finished(quint64 Generation, const QString &Url, const TCheckResult &Result);
    void endRun();
    void wake();

    QPointer<TCheckGrid> m_grid;
    TWebFileInfos m_infos;
    TStringPoolRef m_texts; // the texts the records share
    std::deque<QString> m_pending;
    QUrl m_root;
    QString m_rootKey;
    QString m_rootFolder;
    bool m_localMode = false;
    bool m_startPageOnly = false;
    bool m_stopped = false;
    bool m_waiting = false;
    int m_running = 0;
    quint64 m_generation = 0;
    net::AbortToken m_abort;
    QEventLoop *m_loop = nullptr;
    QThreadPool m_pool;
};

// The load-time variant: columns 5 ... hold the time each URL needs at each
// speed of CheckSpeeds (bits per second).
class TsxLoadTimeChecker : public TsxLinkChecker
{
    Q_OBJECT
public:
    explicit TsxLoadTimeChecker(QObject *parent = nullptr);

    QStringList CheckSpeeds() const { return m_speeds; }
    // Also sets the grid's speed columns and their headings.
    void SetCheckSpeeds(const QStringList &Speeds);
    QStringList EmbeddedLinks;
    QStringList DocExtensions;
    bool EmbeddedOnly = false;
    bool ForceEmbeddedOnly = false;

    // A start URL whose last path segment has a document extension is
    // checked with its embedded objects only.
    void Start(const QString &Url) override;

protected:
    void UpdateURLInfo(int Row, const TWebFileInfo &Info) override;
    TCheckSettings Settings() const override;

private:
    void showSpeeds();
    QStringList m_speeds;
};

// "8.0 s": Size × 8 / Speed seconds with one decimal; "wrong speed" when Speed
// is not a positive number; empty for a size of 0.
QString LoadTimeText(qint64 Size, const QString &Speed);
// A time as the cells show it ("2.2 s", with the system's decimal separator)
// and the number in front of such a text.
QString LoadTimeSeconds(double Seconds);
double LoadTimeValue(const QString &Cell);

// Collects a site's URLs for the website scanner.
struct TCrawlOptions {
    QString Url;
    net::Proxy Proxy;
    TLinkTags Tags = kAllLinkTags;
    int Flags = 0; // 1: HTML pages only; 2: internal URLs only
    int Threads = 10;
    int MaxPages = 1000;
    int MaxDepth = 100;
};
// OnURL runs after each URL collected with the count so far; setting Abort
// (or reaching MaxPages) ends the crawl with what was collected.
QStringList CrawlSite(const TCrawlOptions &Options, const std::function<void(int Count, bool &Abort)> &OnURL);

} // namespace vt
