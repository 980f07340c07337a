/*
 * Checks the way from page details to META tag lines and back. TLastInfo holds the values:
 * BuildTags turns them into lines, ParseLines fills them from lines or a whole page, and
 * SaveToFile and LoadFromFile do the same with a file. Questions and messages to the user go to a
 * MessageRecorder, which gives the prepared answer and keeps the texts for comparison. The
 * remaining tests cover the table of named entities and the delay of a refresh tag.
 */
#include "submission/engine/metatagdaten.h"

#include "common/dmstorage.h"
#include "support/messagerecorder.h"
#include "support/tempdataroot.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace vt;
using vt::test::MessageRecorder;

namespace {

// Fetches a message text by its identifier, so the tests compare with the stored text and need no
// copy of the wording.
QString global(const char *id)
{
    return TdmStorage::instance().text(QString::fromLatin1(id));
}

// Builds the lines with one prepared answer. The answers are replaced, not added to, so nothing is
// left over from an earlier call. An info with nothing to write fails here, as BuildTags then
// returns false.
QStringList build(const TLastInfo &info, MessageRecorder &messages, MsgButton answer = MsgNo)
{
    messages.answers = {answer};
    QStringList lines;
    EXPECT_TRUE(info.BuildTags(lines));
    return lines;
}

TLastInfo parsed(const QStringList &lines, bool expected = true)
{
    TLastInfo info;
    EXPECT_EQ(info.ParseLines(lines), expected) << lines.join('\n').toStdString();
    return info;
}

TLastInfo fullInfo()
{
    TLastInfo info;
    info.Author = QStringLiteral("Anna Muster");
    info.Publisher = QStringLiteral("Muster & Sons");
    info.Copyright = QStringLiteral("(c) 2002 \"Muster\" <GmbH>");
    info.Keywords = QStringList{QStringLiteral("cars, boats; planes")};
    info.Description = QStringList{QStringLiteral("It's the best site")};
    info.PageTopic = QStringLiteral("Auto");
    info.Audience = QStringLiteral("Alle");
    info.ExpiresKind = TLastInfo::ExpiresOnDate;
    info.ExpiresDate = QDateTime(QDate(2003, 10, 31), QTime(0, 0));
    info.PageType = QStringLiteral("Katalog");
    info.Robots = TLastInfo::NoIndexFollow;
    return info;
}

} // namespace

TEST(MetaTagBuild, WritesTheTenTagsInFileOrder)
{
    MessageRecorder messages;
    const QStringList lines = build(fullInfo(), messages);
    // A blank follows each entry of Keywords and Description, hence "planes " and "site ". The
    // reader has to remove it again, or the round trip further down would not give equal values.
    // The apostrophe in "It's" is written as it is.
    const QStringList expected = {
        R"(<META NAME="author" CONTENT="Anna Muster">)",
        R"(<META NAME="publisher" CONTENT="Muster &amp; Sons">)",
        R"(<META NAME="copyright" CONTENT="(c) 2002 &quot;Muster&quot; &lt;GmbH&gt;">)",
        R"(<META NAME="keywords" CONTENT="cars, boats; planes ">)",
        R"(<META NAME="description" CONTENT="It's the best site ">)",
        R"(<META NAME="page-topic" CONTENT="Auto">)",
        R"(<META NAME="audience" CONTENT="Alle">)",
        R"(<META NAME="expires" CONTENT="Fri, 31 Oct 2003 00:00:00 GMT">)",
        R"(<META NAME="page-type" CONTENT="Katalog">)",
        R"(<META NAME="robots" CONTENT="NOINDEX,FOLLOW">)",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(messages.texts.isEmpty()); // nothing beyond the always-escaped characters
}

TEST(MetaTagBuild, ExpiresAndRobotsValues)
{
    MessageRecorder messages;
    // ExpiresNone and RobotsNone write no line at all, which is different from ExpiresNever, whose
    // line says "NEVER", and from ExpiresImmediately, whose line says "0".
    const struct {
        int expires, robots;
        QStringList lines;
    } cases[] = {
        {TLastInfo::ExpiresNever, TLastInfo::RobotsNone, {R"(<META NAME="expires" CONTENT="NEVER">)"}},
        {TLastInfo::ExpiresImmediately, TLastInfo::IndexFollow,
         {R"(<META NAME="expires" CONTENT="0">)", R"(<META NAME="robots" CONTENT="INDEX,FOLLOW">)"}},
        {TLastInfo::ExpiresOnDate, TLastInfo::IndexNoFollow,
         {R"(<META NAME="expires" CONTENT="Tue, 1 Jan 2002 00:00:00 GMT">)",
          R"(<META NAME="robots" CONTENT="INDEX,NOFOLLOW">)"}},
        {TLastInfo::ExpiresNone, TLastInfo::NoIndexNoFollow, {R"(<META NAME="robots" CONTENT="NOINDEX,NOFOLLOW">)"}},
    };
    for (const auto &c : cases) {
        TLastInfo info;
        info.ExpiresKind = c.expires;
        // The date is set in each row but shows up only with ExpiresOnDate. The time 13:45 is not
        // written: the line ends in 00:00:00 GMT, and the day has no leading zero.
        info.ExpiresDate = QDateTime(QDate(2002, 1, 1), QTime(13, 45));
        info.Robots = c.robots;
        EXPECT_EQ(build(info, messages), c.lines);
    }
}

TEST(MetaTagBuild, NamedEntitiesOnlyWhenTheUserAgrees)
{
    MessageRecorder messages;
    TLastInfo info;
    // The "&" is escaped whatever the answer is. The umlauts, the dash and the euro sign are what
    // the question is about: Yes writes them as named entities, No leaves them as they are.
    info.Author = QString::fromUtf8("Jürgen & Söhne – €");

    EXPECT_EQ(build(info, messages, MsgYes),
              QStringList{R"(<META NAME="author" CONTENT="J&uuml;rgen &amp; S&ouml;hne &ndash; &euro;">)"});
    ASSERT_EQ(messages.texts, QStringList{global("SDonderzeichenVorhanden")});
    EXPECT_EQ(build(info, messages, MsgNo),
              QStringList{QString::fromUtf8(R"(<META NAME="author" CONTENT="Jürgen &amp; Söhne – €">)")});
}

TEST(MetaTagBuild, NothingToWriteIsRefusedWithAMessage)
{
    MessageRecorder messages;
    TLastInfo info;
    // A list with one empty text counts as no keywords, so there is nothing to write.
    info.Keywords = QStringList{QString()};
    // The line put in beforehand shows that a refused build does not touch the caller's list.
    QStringList lines{QStringLiteral("kept")};
    EXPECT_FALSE(info.BuildTags(lines));
    EXPECT_EQ(lines, QStringList{"kept"});
    EXPECT_EQ(messages.texts, QStringList{global("SKeineMetaTags")});
}

TEST(MetaTagTable, HoldsTheNamedEntitiesOfTheCodePage)
{
    const auto &table = SonderZeichenTabelle();
    EXPECT_EQ(table.size(), 104u);
    // "&" must not be in the table. With a row for it, a second encoding could turn "&uuml;" into
    // "&amp;uuml;", and the check for stable encoding below would fail.
    for (const QChar absent : {QChar('&'), QChar(160), QChar(182)})
        EXPECT_TRUE(std::none_of(table.begin(), table.end(), [&](const TSonderZeichen &r) { return r.Zeichen == absent; }))
            << int(absent.unicode());
    // Encoding is stable and decoding undoes it.
    QString all;
    // One text with the character of every row takes the whole table through encoding and decoding
    // at once.
    for (const TSonderZeichen &row : table)
        all += row.Zeichen;
    const QString encoded = EncodeSpecialChars(all);
    EXPECT_EQ(EncodeSpecialChars(encoded), encoded);
    EXPECT_EQ(DecodeMetaEntities(encoded), all);
}

TEST(MetaTagRead, BuildThenParseGivesTheSameValues)
{
    MessageRecorder messages;
    // The answer changes how the lines are written, with entities or with the letters themselves,
    // but both must read back to the same values.
    for (const MsgButton answer : {MsgYes, MsgNo}) {
        TLastInfo info = fullInfo();
        info.Author = QString::fromUtf8("Jürgen O'Neil; \"Ölwerk\"");
        const TLastInfo back = parsed(build(info, messages, answer));
        EXPECT_EQ(back.Author, info.Author);
        EXPECT_EQ(back.Publisher, info.Publisher);
        EXPECT_EQ(back.Copyright, info.Copyright);
        EXPECT_EQ(back.Keywords, info.Keywords);
        EXPECT_EQ(back.Description, info.Description);
        EXPECT_EQ(back.PageTopic, info.PageTopic);
        EXPECT_EQ(back.Audience, info.Audience);
        EXPECT_EQ(back.PageType, info.PageType);
        EXPECT_EQ(back.ExpiresKind, TLastInfo::ExpiresOnDate);
        // Only the date is compared, since the time of day is not kept in the tag.
        EXPECT_EQ(back.ExpiresDate.date(), QDate(2003, 10, 31));
        EXPECT_EQ(back.Robots, info.Robots);
        // A second round gives the same lines: nothing grows on the way.
        EXPECT_EQ(build(back, messages, answer), build(info, messages, answer));
    }
}

TEST(MetaTagRead, PagesAsTheyAreWritten)
{
    MessageRecorder messages;
    const QDate before(2001, 5, 6);
    // -1 means that no usable tag was found. Quotes may be single, absent or left open, and
    // "authors" must not be taken for "author". An expiry date needs its time part and has to
    // exist: "Thu, 3 Oct 2002" alone and 31 February both change nothing. In the expected author
    // the literal is split before "A", because the letter would otherwise be read as part of the
    // hex escape.
    const struct {
        const char *html;
        const char *author;
        int expires;
        QDate date;
        int robots;
    } cases[] = {
        {R"(<head><meta name="author" content="Anna"></head>)", "Anna", -1, before, -1},
        {R"(<META content='Anna' NAME = 'AUTHOR' />)", "Anna", -1, before, -1},
        {"<meta\nname=author\ncontent=Anna Muster>", "Anna Muster", -1, before, -1},
        {R"(<META NAME="robots" CONTENT="index, follow"><meta name=author content=Anna>)", "Anna", -1, before, 0},
        {R"(<meta name="author" content="Anna>)", "Anna", -1, before, -1},
        {R"(<meta name="authors" content="Bob"><meta name="author" content="Tom &amp; Jerry &#252;&#x41;">)",
         "Tom & Jerry \xC3\xBC" "A", -1, before, -1},
        {R"(<meta name="expires" content="never">)", "", 0, before, -1},
        {R"(<meta name="expires" content="0">)", "", 1, before, -1},
        {R"(<meta name="expires" content="Thu, 3 oct 2002 00:00:00 GMT">)", "", 2, QDate(2002, 10, 3), -1},
        {R"(<meta name="expires" content="Thu, 3 Oct 2002">)", "", -1, before, -1},
        {R"(<meta name="expires" content="Thu, 31 Feb 2002 00:00:00 GMT">)", "", -1, before, -1},
        {R"(<meta name="robots" content="NOINDEX,NOFOLLOW"><meta name="robots" content="all">)", "", -1, before, 3},
    };
    for (const auto &c : cases) {
        TLastInfo info;
        // Sets a date beforehand, so a row that expects it back shows that a missing or unusable
        // expires tag leaves the date alone.
        info.ExpiresDate = QDateTime(before, QTime(0, 0));
        EXPECT_TRUE(info.ParseLines(QStringList{QString::fromUtf8(c.html)})) << c.html;
        EXPECT_EQ(info.Author, QString::fromUtf8(c.author)) << c.html;
        EXPECT_EQ(info.ExpiresKind, c.expires) << c.html;
        EXPECT_EQ(info.ExpiresDate.date(), c.date) << c.html;
        EXPECT_EQ(info.Robots, c.robots) << c.html;
    }
}

TEST(MetaTagRead, MessagesForMissingEmptyAndRepeatedTags)
{
    // A refresh tag has no name and does not count as a META tag here. One tag without attributes
    // spoils the whole reading, even between two good ones. A repeated name is only reported:
    // upper and lower case are counted together and the first value stays, so reading succeeds.
    const struct {
        const char *html;
        bool result;
        QStringList messages;
    } cases[] = {
        {"<html><head><title>x</title></head></html>", false, {global("SMetaNichtVorhanden")}},
        {R"(<meta http-equiv="refresh" content="5">)", false, {global("SMetaNichtVorhanden")}},
        {R"(<meta name="author" content="a"><META   ><meta name="publisher" content="p">)", false,
         {global("SLeererString")}},
        {R"(<meta name="keywords" content="a"><meta name="KEYWORDS" content="b"><meta name="author" content="x">)",
         true, {global("SMetaVorhanden") + "\nKEYWORDS x 2\n\n" + global("SFirstMeta")}},
    };
    for (const auto &c : cases) {
        MessageRecorder messages;
        TLastInfo info;
        EXPECT_EQ(info.ParseLines(QStringList{c.html}), c.result) << c.html;
        EXPECT_EQ(messages.texts, c.messages) << c.html;
        // Only the row with the repeated keywords succeeds, so "a", the first of its two values,
        // can be expected here.
        if (c.result) {
            EXPECT_EQ(info.Keywords, QStringList{"a"});
        }
    }
}

TEST(MetaTagRead, HundredsOfTagsAreCutOffWithOneMessage)
{
    MessageRecorder messages;
    // The page gets 701 tags, this one and 700 keywords. The count of 499 expected at the end
    // means that reading stopped after 500 tags: the author and the keywords k0 to k498.
    QString page = QStringLiteral("<meta name=\"author\" content=\"first\">");
    for (int i = 0; i < 700; ++i)
        page += QStringLiteral("<meta name=\"keywords\" content=\"k%1\">").arg(i);
    TLastInfo info;
    EXPECT_TRUE(info.ParseLines(QStringList{page}));
    EXPECT_EQ(info.Author, "first");
    EXPECT_EQ(info.Keywords, QStringList{"k0"});
    // The first message is the error about the cut, the second the usual one about repeated names.
    ASSERT_EQ(messages.texts.size(), 2);
    EXPECT_EQ(messages.types.first(), MsgType::Error);
    EXPECT_TRUE(messages.texts.last().contains("KEYWORDS x 499"));
}

TEST(MetaTagRead, RefreshDelay)
{
    // 0 is a real delay, so -1 has to stand for "none". The order of the attributes does not
    // matter, but the word must be in http-equiv: the same word in a name gives -1.
    const struct {
        const char *html;
        int delay;
    } cases[] = {
        {R"(<META HTTP-EQUIV="Refresh" CONTENT="5; URL=http://example.com/">)", 5},
        {R"(<meta http-equiv="refresh" content="12"><meta name="author" content="a b c">)", 12},
        {R"(<meta content="0;url=x.htm" http-equiv=REFRESH>)", 0},
        {R"(<meta http-equiv="refresh" content="soon">)", -1},
        {R"(<meta http-equiv="refresh">)", -1},
        {R"(<meta name="refresh" content="5">)", -1},
        {"<html>no tags</html>", -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetRefreshDelay(QString::fromUtf8(c.html)), c.delay) << c.html;
}

TEST(MetaTagFile, SavesCrLfLinesAndReadsThemBack)
{
    test::TempDataRoot root;
    MessageRecorder messages;
    const QString name = root.filePath("site.mtg");
    TLastInfo info = fullInfo();
    QString error;
    ASSERT_TRUE(info.SaveToFile(name, &error)) << error.toStdString();
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Kept for the comparison further down, which shows that an empty build leaves the file as it
    // was.
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("<META NAME=\"author\" CONTENT=\"Anna Muster\">\r\n<META NAME=\"publisher\""));
    EXPECT_TRUE(bytes.endsWith("CONTENT=\"NOINDEX,FOLLOW\">\r\n"));

    TLastInfo back;
    EXPECT_TRUE(back.LoadFromFile(name, &error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(back.Copyright, info.Copyright);
    EXPECT_EQ(back.Robots, info.Robots);

    // A build that makes nothing writes nothing; the old file stays.
    EXPECT_FALSE(TLastInfo().SaveToFile(name, &error));
    // False with an empty error means that there was nothing to write. The missing file and the
    // missing folder below return false with a reason.
    EXPECT_TRUE(error.isEmpty());
    QFile again(name);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), bytes);

    EXPECT_FALSE(back.LoadFromFile(root.filePath("missing.mtg"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(info.SaveToFile(root.filePath("no/such/folder/x.mtg"), &error));
    EXPECT_FALSE(error.isEmpty());

    // A file beyond the cap is refused unread, with the reason.
    QFile huge(root.filePath("huge.mtg"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // The file starts with a proper tag, so an Author that stays empty shows that the content was
    // not taken in.
    huge.write("<META NAME=\"author\" CONTENT=\"Big\">\r\n");
    // One byte over the cap is the smallest size that has to be refused.
    ASSERT_TRUE(huge.resize(kMaxMetaTagFileBytes + 1));
    huge.close();
    TLastInfo big;
    messages.clear();
    EXPECT_FALSE(big.LoadFromFile(huge.fileName(), &error));
    EXPECT_EQ(error, MetaTagFileTooLargeText());
    EXPECT_TRUE(error.contains("8 MB")) << error.toStdString();
    EXPECT_TRUE(big.Author.isEmpty());
    // The reason is handed back in the error text alone; no message is shown for it.
    EXPECT_TRUE(messages.texts.isEmpty());
}
