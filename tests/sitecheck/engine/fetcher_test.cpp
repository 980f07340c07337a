/*
 * Exercises the page fetcher against a local HTTP server, and then the parts that store and
 * present what a check found: report templates, the list of pages held in memory, result records,
 * the string pool and the stored options. The fetcher tests set a URL, call Get and read the
 * outcome from the fetcher's fields, while the server's request log shows what was really sent.
 * Most other tests write data, read it back and compare, with damaged or out-of-range input among
 * the cases.
 */
#include "common/componentstream.h"
#include "common/globvars.h"
#include "common/inifile.h"
#include "sitecheck/engine/checkoptions.h"
#include "sitecheck/engine/filelist.h"
#include "sitecheck/engine/reporter.h"
#include "sitecheck/engine/webfileinfo.h"
#include "sitecheck/engine/wigeturl.h"
#include "support/loopbackserver.h"

#include <QFile>
#include <QTemporaryDir>

#include <QBuffer>

#include <gtest/gtest.h>

#include <algorithm>

using namespace vt;
using vt::test::LoopbackServer;
using vt::test::ServerReply;

// The base is the host and path up to the last slash, so "/a/b/c.html" gives "host/a/b". A
// trailing slash is dropped first, which is why "host/dir/" has the path "/dir" and the base
// "host".
TEST(WIGetURL, SplitsTheUrlIntoHostPathAndBase)
{
    struct Case {
        const char *url, *host, *path, *base;
    } cases[] = {
        {"http://host", "host", "", "host"},
        {"HTTP://host/a/b/c.html", "host", "/a/b/c.html", "host/a/b"},
        {"host/dir/", "host", "/dir", "host"},
        {"https://host:8080/x.html", "host:8080", "/x.html", "host:8080"},
        {"http://", "", "", ""},
    };
    for (const Case &c : cases) {
        TWIGetURL get;
        get.SetURL(QString::fromLatin1(c.url));
        EXPECT_EQ(get.Host(), QLatin1String(c.host)) << c.url;
        EXPECT_EQ(get.Path(), QLatin1String(c.path)) << c.url;
        EXPECT_EQ(get.BaseURL(), QLatin1String(c.base)) << c.url;
    }
}

TEST(WIGetURL, FetchesTheWholeUrlAndReportsFailuresWithTheirCode)
{
    LoopbackServer server;
    server.setReply("/page.html", ServerReply::text(200, "OK", "<html>hi</html>"));
    server.setReply("/gone", ServerReply::text(404, "Gone Away", "nothing"));
    server.setReply("/bare", ServerReply::text(500, "", "x"));

    TWIGetURL get;
    int progress = 0;
    // Counts the calls only; how often progress is reported depends on how the data arrives, so
    // the test asks for at least one.
    get.OnFileProgress = [&](qint64) { ++progress; };
    get.SetURL(server.url("/page.html?x=1")); // explicit port and a query, sent as written
    // Get returns 0 for success and another value for failure; the details are in the Error
    // fields.
    EXPECT_EQ(get.Get(), 0);
    EXPECT_EQ(get.Content, "<html>hi</html>");
    EXPECT_EQ(get.ErrorFlag, 0);
    EXPECT_GT(progress, 0);
    EXPECT_EQ(server.requests().last().target, "/page.html?x=1");
    EXPECT_EQ(server.requests().last().version, "HTTP/1.0");

    // The same object is used again, so the empty Content below shows two things: the body of an
    // error answer is not kept, and neither is the page fetched before.
    get.SetURL(server.url("/gone"));
    EXPECT_NE(get.Get(), 0);
    EXPECT_EQ(get.ErrorCode, 404);
    EXPECT_EQ(get.ErrorMessage, "Gone Away");
    EXPECT_EQ(get.ErrorFlag, 1);
    EXPECT_TRUE(get.Content.isEmpty());

    get.SetURL(server.url("/bare")); // an empty reason phrase gets the standard one
    EXPECT_NE(get.Get(), 0);
    EXPECT_EQ(get.ErrorMessage, "Internal Server Error");

    get.SetURL(server.url("/page.html"));
    // The callback can refuse the body once the header is known. Get then fails, but ErrorFlag
    // stays 0, unlike after the 404 above.
    get.OnHeaderReceived = [](int, bool &retrieve) { retrieve = false; };
    EXPECT_NE(get.Get(), 0);
    EXPECT_EQ(get.ErrorMessage, "Retrieval Denied");
    EXPECT_EQ(get.ErrorFlag, 0);
}

TEST(WIGetURL, ACappedOrBrokenBodyFailsAndLeavesNoHalfFile)
{
    LoopbackServer server;
    server.setReply("/big", ServerReply::text(200, "OK", QByteArray(5000, 'x')));
    ServerReply dropped = ServerReply::text(200, "OK", QByteArray(5000, 'y'));
    // Fewer bytes are delivered than the 5000 the reply holds, so the body ends early.
    dropped.dropAfter = 1000;
    server.setReply("/dropped", dropped);
    QTemporaryDir dir;
    const QString target = dir.filePath("page.htm");

    TWIGetURL get;
    // The body is five times the limit. Passing it is a failure both when reading into memory and
    // when writing to a file.
    get.MaxBodyBytes = 1000;
    get.SetURL(server.url("/big"));
    EXPECT_NE(get.Get(), 0);
    EXPECT_EQ(get.ErrorMessage, "Retrieval Interrupted");
    EXPECT_NE(get.Get(target), 0);
    EXPECT_FALSE(QFile::exists(target));

    // The limit is now 1048576 bytes, far above the body, so only the early end can make this
    // fetch fail.
    get.MaxBodyBytes = 1 << 20;
    get.SetURL(server.url("/dropped"));
    EXPECT_NE(get.Get(target), 0);
    EXPECT_FALSE(QFile::exists(target));

    // After the failures, the same object and the same target name must still work for a complete
    // body.
    get.SetURL(server.url("/big"));
    EXPECT_EQ(get.Get(target), 0);
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray(5000, 'x'));
}

TEST(WIGetURL, FollowsRedirectsWithinABoundUnlessTold)
{
    LoopbackServer server;
    server.setReply("/old", ServerReply::redirect(302, "/new.html"));
    server.setReply("/new.html", ServerReply::text(200, "OK", "moved here"));
    // Redirects to itself, so only the fetcher's own bound ends the chain.
    server.setReply("/loop", ServerReply::redirect(302, "/loop"));

    TWIGetURL get;
    std::vector<int> statuses;
    get.OnStatus = [&](int status, const QString &) { statuses.push_back(status); };
    get.SetURL(server.url("/old"));
    EXPECT_EQ(get.Get(), 0);
    EXPECT_EQ(get.Content, "moved here");
    EXPECT_EQ(get.EffectiveURL, server.url("/new.html"));
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.front(), isConnectedToServer);
    EXPECT_EQ(statuses.back(), isRequestComplete);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), int(isResponseReceived)), 2); // one per answer

    // The server's count includes the requests made above, so only the difference is compared.
    const int before = server.requestCount();
    get.SetURL(server.url("/loop"));
    EXPECT_NE(get.Get(), 0);
    EXPECT_EQ(get.ErrorCode, 302);
    // The first request is not a redirect, hence the one added to the bound. When the bound is
    // reached, the code of the last answer is reported.
    EXPECT_EQ(server.requestCount() - before, get.MaxRedirects + 1);

    // Adds the flag to the options already set. The redirect answer then becomes the result
    // itself, as a failure without content.
    get.OpenURLOptions |= OpenURLOption(ouNoAutoRedirect);
    get.SetURL(server.url("/old"));
    EXPECT_NE(get.Get(), 0);
    EXPECT_EQ(get.ErrorCode, 302);
    EXPECT_TRUE(get.Content.isEmpty());
}

// The fetcher takes the program's proxy handed in; the direct kinds leave it out.
TEST(WIGetURL, OpenOptionsChooseBetweenTheProxyAndADirectConnection)
{
    // Both servers answer the same path with different text, so the content tells which of them
    // was asked.
    LoopbackServer proxy, site;
    proxy.setReply("/p.html", ServerReply::text(200, "OK", "from the proxy"));
    site.setReply("/p.html", ServerReply::text(200, "OK", "direct"));
    // The settings are a global shared with the other tests. They are put back as soon as the
    // fetcher is built, so everything below relies on what the fetcher took over at construction.
    const TRegistryEintraege saved = RegistryEintraege;
    RegistryEintraege.IDProxyVorauswahl = 1;
    // The address carries a scheme and a trailing slash and the port is kept apart; the proxy has
    // to be reached all the same.
    RegistryEintraege.IDGlobProxy = QStringLiteral("http://127.0.0.1/");
    RegistryEintraege.IDGlobProxyPort = QString::number(proxy.port());
    RegistryEintraege.IDTimeOut = 7;
    TWIGetURL get(net::netOptionsFromSettings());
    RegistryEintraege = saved;
    // The setting is in seconds: 7 becomes 7000 ms without data, and five times that for the whole
    // fetch.
    EXPECT_EQ(get.IdleTimeoutMs, 7000);
    EXPECT_EQ(get.TotalTimeoutMs, 35000);
    get.SetURL(site.url("/p.html"));
    EXPECT_EQ(get.Get(), 0);
    EXPECT_EQ(get.Content, "from the proxy");
    EXPECT_TRUE(proxy.requests().last().viaProxy);
    EXPECT_EQ(proxy.requests().last().header("Cache-Control"), "no-cache");

    // The URL stays set from before; only the way to the server changes.
    get.OpenOptions = TOpenOptions::ooDirect;
    // Clearing these options is what removes the Cache-Control header that the first request
    // carried.
    get.OpenURLOptions = 0;
    EXPECT_EQ(get.Get(), 0);
    EXPECT_EQ(get.Content, "direct");
    EXPECT_FALSE(site.requests().last().hasHeader("Cache-Control"));
}

TEST(Reporter, FillsEachPlaceholderOnceAndNeverExpandsInsertedText)
{
    QStringList tags;
    // The value for ROOTURL looks like a placeholder itself, so a filler that scanned its own
    // output again would ask for it again and again.
    auto onTag = [&](const QString &tag, QString &text) {
        tags << tag;
        text = tag == u"ROOTURL" ? QStringLiteral("<#ROOTURL>") : QStringLiteral("[%1]").arg(tag);
    };
    // Two ROOTURL and one X give exactly three calls, and the inserted "<#ROOTURL>" texts remain
    // in the result as they are.
    EXPECT_EQ(TReporter::Fill(QStringLiteral("a<#ROOTURL>b<#ROOTURL>c<#X>"), onTag), "a<#ROOTURL>b<#ROOTURL>c[X]");
    EXPECT_EQ(tags, QStringList({"ROOTURL", "ROOTURL", "X"}));
    // A placeholder without its end copies the rest unchanged.
    EXPECT_EQ(TReporter::Fill(QStringLiteral("<#A>x<#B no end"), onTag), "[A]x<#B no end");
    // With no callback a placeholder is replaced by nothing.
    EXPECT_EQ(TReporter::Fill(QStringLiteral("<#A>"), nullptr), "");
}

TEST(Reporter, WritesATemplateResourceAndRefusesAMissingOne)
{
    QTemporaryDir dir;
    TReporter reporter;
    reporter.ResName = QStringLiteral("CHKREPORT");
    reporter.OutFileName = dir.filePath("LastReport.htm");
    // The value goes into the page as given. It has to be escaped by the callback, as the "&amp;"
    // here already is.
    reporter.OnTag = [](const QString &tag, QString &text) { text = tag == u"ROOTURL" ? QStringLiteral("R&amp;") : QString(); };
    ASSERT_TRUE(reporter.Execute()) << reporter.ErrorString.toStdString();
    QFile file(reporter.OutFileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("<a href=\"R&amp;\">R&amp;</a>"));

    reporter.ResName = QStringLiteral("NOSUCH");
    QStringList list;
    // An unknown resource is reported by the return value and adds no lines to the list.
    EXPECT_FALSE(reporter.ExecuteToStrings(list));
    EXPECT_TRUE(list.isEmpty());
}

TEST(Reporter, EscapesAndFiltersHrefs)
{
    // Both kinds of quotes are escaped, so the result can also stand inside an attribute value.
    EXPECT_EQ(HtmlEscape(QStringLiteral("<a href=\"x\">'&")), "&lt;a href=&quot;x&quot;&gt;&#39;&amp;");
    // Links with the javascript or file scheme are replaced by "#", while https links and relative
    // paths pass through unchanged.
    EXPECT_EQ(SafeHref(QStringLiteral("javascript:alert(1)")), "#");
    EXPECT_EQ(SafeHref(QStringLiteral("file:///etc/passwd")), "#");
    EXPECT_EQ(SafeHref(QStringLiteral("https://host/a")), "https://host/a");
    EXPECT_EQ(SafeHref(QStringLiteral("dir/page.html")), "dir/page.html");
}

// A name is taken when its ending is one of the page endings in any case, when it has no ending,
// or when it ends in a slash. Refused names leave no entry.
TEST(FileList, AcceptsHtmlLikeNamesOnlyAndReplacesByName)
{
    TFileList list;
    struct Case {
        const char *name;
        bool accepted;
    } cases[] = {{"index.HTM", true},        {"README", true},   {"http://host/dir/", true},
                 {"logo.gif", false},        {"page.shtml", true}, {"http://www.host.com", false},
                 {"http://host/a.asp", true}};
    for (const Case &c : cases)
        EXPECT_EQ(list.AddFile(QString::fromLatin1(c.name), "t"), c.accepted) << c.name;
    EXPECT_EQ(list.Count(), 5);
    // The name exists, so its text is replaced in place. It is at index 1 because "index.HTM" was
    // accepted before it.
    list.SetFile(QStringLiteral("README"), "new");
    EXPECT_EQ(list.FileText(1), "new");
    list.SetFile(QStringLiteral("b.html"), "b");
    EXPECT_EQ(list.Count(), 6);
    // Removing the first entry moves the rest down by one, so "b.html" goes from 5 to 4 and the
    // search by name must follow.
    list.Delete(0);
    EXPECT_EQ(list.IndexOf(QStringLiteral("b.html")), 4);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);

    // Empty pages leave a large list at once; the others keep their order,
    // their texts, and a name that comes twice is found at its first entry.
    TFileList big;
    QStringList names, texts;
    // Each of the 1000 names is added three times and every third text is empty, so 2000 of the
    // 3000 entries should remain.
    for (int i = 0; i < 3000; ++i) {
        const QString name = QStringLiteral("p%1.html").arg(i % 1000);
        big.AddFile(name, i % 3 ? QByteArray::number(i) : QByteArray());
        if (i % 3) {
            names << name;
            texts << QString::number(i);
        }
    }
    big.DeleteEmpty();
    EXPECT_EQ(big.Names(), names);
    QStringList read;
    for (int i = 0; i < big.Count(); ++i)
        read << QString::fromLatin1(big.FileText(i));
    EXPECT_EQ(read, texts);
    // For "p0.html" the entry at 0 is empty and goes; the one added at 1000 survives and ends up
    // at index 666, after the 666 pages with text before it. The index by name must be corrected
    // for all of this.
    for (const QString &name : {QStringLiteral("p0.html"), QStringLiteral("p1.html"), QStringLiteral("p999.html")})
        EXPECT_EQ(big.IndexOf(name), names.indexOf(name)) << name.toStdString();
}

TEST(WebFileInfo, ResultFilesRoundTripAndADamagedFileChangesNothing)
{
    TWebFileInfo a;
    a.Available = true;
    a.Redirected = true;
    // Needs more than 32 bits.
    a.Size = 5'000'000'000LL;
    // A letter outside ASCII and the signs "+" and "%" must come back exactly as they went in.
    a.URL = QStringLiteral("http://host/ä+%.html");
    a.FileType = QStringLiteral("text/html");
    a.Title = QStringLiteral("Title");
    a.FileDate = QDateTime(QDate(2020, 5, 6), QTime(7, 8, 9));
    a.Server = QStringLiteral("srv");
    a.Status = QStringLiteral("ok");
    a.ErrorText = QStringLiteral("warn");
    a.LinksIn = 2;
    a.LinksOut = 1;
    a.LinksFrom = QStringList{"p1", "p2"};
    a.LinksOn = QStringList{"x.html"};
    a.ErrorCode = 302;
    // Has little more than a URL and a status, so it shows how unset fields are written and read.
    TWebFileInfo b;
    b.URL = QStringLiteral("mailto:x");
    b.Status = QStringLiteral("skip type");

    const QByteArray data = WriteWebFileInfos({&a, &b});
    // The signature at the start of a Delphi component stream.
    EXPECT_TRUE(data.startsWith("TPF0"));
    TWebFileInfos read;
    ASSERT_TRUE(ReadWebFileInfos(data, read));
    ASSERT_EQ(read.size(), 2u);
    const TWebFileInfo &r = *read[0];
    EXPECT_TRUE(r.Available && r.Redirected);
    EXPECT_EQ(r.Size, a.Size);
    EXPECT_EQ(r.URL, a.URL);
    EXPECT_EQ(r.FileDate, a.FileDate);
    EXPECT_EQ(r.LinksFrom, a.LinksFrom);
    EXPECT_EQ(r.LinksOn, a.LinksOn);
    EXPECT_EQ(r.ErrorCode, 302);
    EXPECT_FALSE(read[1]->FileDate.isValid());

    // Only what has a value is written: no empty texts, no zero date, no
    // empty lists; numbers and flags always.
    const QByteArray bare = WriteWebFileInfos({&b});
    // Property names stand in the stream as plain text, so searching the bytes is enough to see
    // whether a property was written.
    for (const char *absent : {"FileType", "Title", "FileDate", "Server", "ErrorText", "LinksFrom", "LinksOn"})
        EXPECT_FALSE(bare.contains(absent)) << absent;
    for (const char *present : {"Available", "Redirected", "Size", "LinksIn", "LinksOut", "ErrorCode"})
        EXPECT_TRUE(bare.contains(present)) << present;

    // Sizes of any sign and width come back; none is written with the
    // 64-bit integer tag (19), which the file format does not have.
    for (const qint64 size : {-5LL, 2'147'483'647LL, 2'147'483'648LL, 5'000'000'000LL}) {
        TWebFileInfo s;
        s.Size = size;
        const QByteArray one = WriteWebFileInfos({&s});
        // A property name is stored after its length byte, here 4. Those five bytes are skipped to
        // reach the type tag of the value.
        const qsizetype at = one.indexOf("\x04Size") + 5;
        EXPECT_NE(one.at(at), char(19)) << size;
        TWebFileInfos back;
        ASSERT_TRUE(ReadWebFileInfos(one, back));
        EXPECT_EQ(back[0]->Size, size);
    }
    // Files written before still read.
    StreamComponent old;
    // Builds by hand a record that has what the writer now leaves out: a zero date and an empty
    // text. A zero date must read as no date.
    old.className = QStringLiteral("TWebFileInfo");
    old.add(QStringLiteral("Size"), StreamValue::fromInt(5'000'000'000LL));
    old.add(QStringLiteral("FileDate"), StreamValue::fromFloat(0));
    old.add(QStringLiteral("Title"), StreamValue::fromString(QString()));
    ComponentStreamWriter writer;
    writer.writeComponent(old);
    TWebFileInfos fromOld;
    ASSERT_TRUE(ReadWebFileInfos(writer.data(), fromOld));
    EXPECT_EQ(fromOld[0]->Size, 5'000'000'000LL);
    EXPECT_FALSE(fromOld[0]->FileDate.isValid());

    // Read a few bytes at a time, records cut anywhere come back whole; the
    // texts they repeat are one copy.
    TWebFileInfo c = a;
    // The repeated "p2" must not be merged away: a list keeps its order and its duplicates even
    // though the texts are shared.
    c.LinksFrom = QStringList{"p2", "p1", "p2"};
    const QByteArray three = WriteWebFileInfos({&a, &b, &c});
    // A chunk of 1 cuts inside every name, number and text, while 4096 may hold several records at
    // once.
    for (qint64 chunk : {1, 7, 64, 4096}) {
        QBuffer device;
        device.setData(three);
        device.open(QIODevice::ReadOnly);
        TWebFileInfos pieces;
        ASSERT_TRUE(ReadWebFileInfos(device, pieces, nullptr, chunk)) << chunk;
        ASSERT_EQ(pieces.size(), 3u);
        EXPECT_EQ(pieces[2]->LinksFrom, QStringList({"p2", "p1", "p2"})) << chunk;
        EXPECT_EQ(pieces[0]->URL, a.URL);
        // Compares addresses, not contents: both strings must use the same buffer. The next line
        // does the same for "p1", which is second in one list and first in the other.
        EXPECT_EQ(pieces[2]->URL.constData(), pieces[0]->URL.constData());
        EXPECT_EQ(pieces[2]->LinksFrom.at(1).constData(), pieces[0]->LinksFrom.at(0).constData());
    }

    QString error;
    // Passes the list filled earlier. A failed read must leave it alone, which the size check
    // further down confirms after all the failed attempts.
    EXPECT_FALSE(ReadWebFileInfos(data.left(data.size() - 10), read, &error));
    EXPECT_FALSE(error.isEmpty());
    // The error names the place in the file, as a reader of the whole file does.
    const QByteArray cutShort = three.left(three.size() - 10);
    // Reads until the damage stops it, which leaves the expected message in the reader.
    ComponentStreamReader whole(cutShort);
    StreamComponent any;
    while (whole.readComponent(any))
        ;
    // One size cuts the data into tiny pieces and the other exceeds the file; the reported place
    // must not depend on it.
    for (qint64 chunk : {3, 1 << 20}) {
        QBuffer device;
        device.setData(cutShort);
        device.open(QIODevice::ReadOnly);
        QString cut;
        EXPECT_FALSE(ReadWebFileInfos(device, read, &cut, chunk));
        EXPECT_EQ(cut.toStdString(), whole.errorString().toStdString()) << chunk;
    }
    EXPECT_EQ(read.size(), 2u);
    QByteArray otherClass = data;
    // The replacement has the same length, so the stream stays well formed and only the class name
    // is wrong.
    otherClass.replace("TWebFileInfo", "TWebFileInfX");
    EXPECT_FALSE(ReadWebFileInfos(otherClass, read));
}

// Numbers are given from 0 in the order in which texts are first seen, and they stay the same
// while the pool grows.
TEST(StringPool, EachTextHasOneNumberAndOneCopy)
{
    TStringPool pool;
    QStringList texts;
    for (int i = 0; i < 5000; ++i)
        texts << QStringLiteral("http://h/p%1.html").arg(i);
    for (int i = 0; i < texts.size(); ++i)
        ASSERT_EQ(pool.Id(texts[i]), quint32(i));
    for (int i = texts.size() - 1; i >= 0; --i) {
        // The text is built anew so that the lookup has to compare contents; the same buffer would
        // prove less.
        const QString again = QStringLiteral("http://h/p%1.html").arg(i); // another copy of the text
        ASSERT_EQ(pool.Id(again), quint32(i));
        EXPECT_EQ(pool.At(quint32(i)), texts[i]);
    }
    EXPECT_EQ(pool.Count(), 5000);
    // Intern hands back the pool's own copy, not the string passed in.
    EXPECT_EQ(pool.Intern(QStringLiteral("http://h/p7.html")).constData(), pool.At(7).constData());

    // Both lists put their texts into one pool, so three appends of the same address store it
    // once, while each list still counts its own entries.
    TStringPoolRef shared(new TStringPool);
    TAddressList from(shared), on(shared);
    from.append(texts[1]);
    from.append(texts[1]);
    on.append(QStringLiteral("http://h/p1.html"));
    EXPECT_EQ(shared->Count(), 1);
    EXPECT_EQ(from.toStringList(), QStringList({texts[1], texts[1]}));
    EXPECT_FALSE(from == on);
    on.append(texts[1]);
    EXPECT_TRUE(from == on);
    // A list made from plain strings does not share the pool, so the numbers cannot be compared
    // and the texts must decide.
    EXPECT_TRUE(TAddressList(QStringList{texts[1], texts[1]}) == from); // lists of different pools
}

TEST(CheckerOptions, StoredValuesAreCheckedWhenRead)
{
    IniFile ini;
    // Holds thread counts above and below the range, a list that claims two items but names one,
    // and a list that claims 99999 and names none.
    ini.loadFromText(QStringLiteral("[CheckerOptions]\nckbTD.Checked=0\nseThreads.Value=5000\n"
                                    "lbSkipLinks.Items.Count=2\nlbSkipLinks.Items.Item0=news\n"
                                    "[LoadTimeOptions]\nseThreads.Value=-3\nlbSpeeds.Items.Count=99999\n"));
    const TCheckerOptions o = ReadCheckerOptions(ini, kCheckerOptionsSection);
    // Values out of range move to the nearest limit: 5000 becomes 100, and -3 becomes 1 in the
    // other section.
    EXPECT_EQ(o.Threads, 100);
    // Only the one tag switched off is missing; tags that the section does not mention stay on.
    EXPECT_EQ(o.Tags, kAllLinkTags & ~LinkTagBit(ltTD));
    EXPECT_EQ(o.SkipLinks, QStringList{"news"});
    const TCheckerOptions lt = ReadCheckerOptions(ini, kLoadTimeOptionsSection);
    EXPECT_EQ(lt.Threads, 1);
    EXPECT_TRUE(lt.Speeds.isEmpty());

    TCheckerOptions changed;
    changed.Speeds = {"1"};
    // Replaces the bad values in the section: the stored -3 gives way to the default of 15
    // threads.
    WriteCheckerOptions(ini, kLoadTimeOptionsSection, changed, true);
    EXPECT_EQ(ReadCheckerOptions(ini, kLoadTimeOptionsSection).Speeds, QStringList{"1"});
    EXPECT_EQ(ReadCheckerOptions(ini, kLoadTimeOptionsSection).Threads, 15);
}
