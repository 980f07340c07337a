/*
 * Checks how a website's details become form submissions: single values are percent-encoded,
 * looked up by field number, joined into a query string, packed into a GET or POST job, and
 * finally combined over services and websites. The last test covers the search for missing
 * details. The tests start from completeDetails() and mostly from engine(), change just the part
 * they are about and compare exact strings, so a change to either helper shifts many expectations.
 */
#include "submission/engine/formencoding.h"
#include "submission/engine/requestbuilder.h"
#include "support/sampledetails.h"

#include <gtest/gtest.h>

using namespace vt;

namespace {

// Field names and numbers go into two parallel lists, as do the category names and numbers, so
// entry i of one belongs to entry i of the other. Category number 5 sits at index 1 and therefore
// selects "shops & more", whose space and ampersand show whether encoding took place.
TDetailEngine engine(const QString &method, const QList<QPair<QString, int>> &fields)
{
    TDetailEngine e;
    e.Name = QStringLiteral("Finder");
    e.Methode = method;
    e.Action = QStringLiteral("http://svc.example.com/add url");
    e.ManuellURL = QStringLiteral("http://svc.example.com/submit.html");
    e.Nr = 12;
    e.Parameter1 = QStringLiteral("fix=1&mode=a");
    e.KategorieInEngine = {QStringLiteral("arts"), QStringLiteral("shops & more")};
    e.KategorieNRInZembrat = {1, 5};
    for (const auto &[name, number] : fields) {
        e.FeldNameInEngine.append(name);
        e.FeldNrInZembrat.append(number);
    }
    return e;
}

} // namespace

TEST(FormEncode, EncodesLikeABrowserForm)
{
    // A space turns into "+", so a literal plus must become %2B or the two could not be told apart
    // on decoding.
    EXPECT_EQ(FormEncode(QStringLiteral("A & B=c+d")), QStringLiteral("A+%26+B%3Dc%2Bd"));
    EXPECT_EQ(FormEncode(QStringLiteral("http://x.example/p?q=1#f")),
              QStringLiteral("http%3A%2F%2Fx.example%2Fp%3Fq%3D1%23f"));
    // Characters outside ASCII are encoded byte by byte from UTF-8: "ë" gives two escapes and "€"
    // three. The tilde is escaped too, while "*-._" stay as they are.
    EXPECT_EQ(FormEncode(QStringLiteral("Zoë €~*-._")), QStringLiteral("Zo%C3%AB+%E2%82%AC%7E*-._"));
}

TEST(GetFieldValue, NumbersEveryWebsiteField)
{
    const TProjektDetails d = completeDetails();
    // Number 7 returns the category text passed in by the caller, not something from the details.
    // Numbers 31 to 45 are the fifteen single keywords, and numbers outside the known range give
    // an empty string instead of failing.
    const QList<QPair<int, QString>> table = {
        {1, "My Site"}, {2, "http://my.example.com/"}, {3, d.AKeywords()}, {4, "long"}, {5, "3"}, {6, "6"},
        {7, "category"}, {8, "Ann"}, {9, "Lee"}, {10, "1"}, {11, "Dr."}, {12, "Lee Ltd"},
        {13, "info@my.example.com"}, {14, "pw"}, {15, "web@my.example.com"}, {16, "State"}, {17, "17"},
        {18, "1 Road"}, {19, "12345"}, {20, "Town"}, {21, "111"}, {22, "222"}, {23, "333"}, {24, "444"},
        {25, "tools"}, {26, "42"}, {27, ""}, {28, "Ann Lee"}, {29, "web@my.example.com"}, {30, "Web Master"},
        {31, "key1"}, {45, "key15"}, {46, "short"}, {0, ""}, {47, ""}, {48, ""}, {-1, ""}, {99, ""}};
    for (const auto &[number, value] : table)
        EXPECT_EQ(GetFieldValue(number, d, QStringLiteral("category")), value) << number;
    // Row 3 compares against AKeywords() itself, so the separator between keywords needs this
    // check of its own.
    EXPECT_TRUE(d.AKeywords().startsWith(QStringLiteral("key1, key2")));

    // In the URL-only variant, fields 15 and 29 fall back to the general address info@ instead of
    // web@, and fields such as title or town come out empty.
    for (const auto &[number, value] : QList<QPair<int, QString>>{
             {2, "http://my.example.com/"}, {13, "info@my.example.com"}, {15, "info@my.example.com"},
             {29, "info@my.example.com"}, {1, ""}, {20, ""}})
        EXPECT_EQ(GetFieldValueUrlOnly(number, d), value) << number;

    TProjektDetails noScheme = d;
    // An address without a scheme yields an error word in place of the value. The two functions
    // spell it with a different first letter, so the comparisons are exact.
    noScheme.setURL(QStringLiteral("www.my.example.com"));
    EXPECT_EQ(GetFieldValue(2, noScheme, {}), QStringLiteral("Fehler!!!"));
    EXPECT_EQ(GetFieldValueUrlOnly(2, noScheme), QStringLiteral("fehler!!!"));
}

TEST(BuildJob, GetAndPostCarryTheEncodedFormAfterTheFixedParameters)
{
    TProjektDetails d = completeDetails();
    d.setTitle(QStringLiteral("A & B Zoë"));
    d.setURL(QStringLiteral("http://my.example.com/x?y=1&z=2"));
    // The part of a name from the semicolon on is not sent. Number 0 has no value, yet its name
    // still appears in the query as "blank=".
    const QList<QPair<QString, int>> fields = {
        {"t;100", 1}, {"u;255", 2}, {"cat", 7}, {"blank;10", 0}, {"mail;50", 15}};
    // The fixed parameters lead and are taken over unencoded, since their "&" and "=" are real
    // separators. The "&" inside the title must be %26, or it would start a new parameter.
    const QString query = QStringLiteral("fix=1&mode=a&t=A+%26+B+Zo%C3%AB&u=http%3A%2F%2Fmy.example.com%2Fx%3Fy%3D1%26z%3D2"
                                         "&cat=shops+%26+more&blank=&mail=web%40my.example.com");

    TEineEngine get;
    ASSERT_TRUE(BuildJob(get, engine(QStringLiteral("g"), fields), d, true));
    // The space in the service address becomes %20, unlike the "+" used for spaces in form values.
    EXPECT_EQ(get.RequestURL, QStringLiteral("http://svc.example.com/add%20url?") + query);
    EXPECT_TRUE(get.isGet());
    EXPECT_EQ(get.ServiceName, QStringLiteral("Finder"));
    EXPECT_EQ(get.ReplyFileName, QStringLiteral("Finder.html"));
    EXPECT_EQ(get.ReplySubDir, QStringLiteral("A & B Zoë"));
    EXPECT_EQ(get.EngineNr, 12);
    EXPECT_EQ(get.SubmissionPageURL, QStringLiteral("http://svc.example.com/submit.html"));

    TEineEngine post;
    ASSERT_TRUE(BuildJob(post, engine(QStringLiteral("P"), fields), d, true));
    // For POST the address stays untouched, space included, and the same query travels in
    // PostData.
    EXPECT_EQ(post.RequestURL, QStringLiteral("http://svc.example.com/add url"));
    EXPECT_EQ(post.PostData, query);

    TEineEngine urlOnly;
    // With false as last argument the values come from the URL-only lookup: title and category are
    // sent empty and the mail field carries the general address.
    ASSERT_TRUE(BuildJob(urlOnly, engine(QStringLiteral("P"), fields), d, false));
    EXPECT_EQ(urlOnly.PostData, QStringLiteral("fix=1&mode=a&t=&u=http%3A%2F%2Fmy.example.com%2Fx%3Fy%3D1%26z%3D2"
                                               "&cat=&blank=&mail=info%40my.example.com"));
}

TEST(BuildJob, EdgesOfTheQuery)
{
    const TProjektDetails d = completeDetails();
    QString query;

    TDetailEngine noFixed = engine(QStringLiteral("G"), {{"cat;9", 7}});
    // Without fixed parameters the query must not begin with a stray "&".
    noFixed.Parameter1.clear();
    ASSERT_TRUE(BuildQueryString(true, noFixed, d, query));
    EXPECT_EQ(query, QStringLiteral("cat=shops+%26+more")); // category 5 is stored as 4

    TProjektDetails noCategory = d;
    noCategory.setCategory(-1);
    ASSERT_TRUE(BuildQueryString(true, noFixed, noCategory, query));
    // The string still held the previous result, so this also shows that BuildQueryString replaces
    // its output and does not append to it.
    EXPECT_EQ(query, QStringLiteral("cat="));

    TEineEngine job;
    EXPECT_FALSE(BuildJob(job, engine(QStringLiteral("G"), {}), d, true)); // fixed parameters alone build nothing
    // An unknown or empty method is refused even though the field list is usable.
    EXPECT_FALSE(BuildJob(job, engine(QStringLiteral("X"), {{"u;9", 2}}), d, true));
    EXPECT_FALSE(BuildJob(job, engine(QString(), {{"u;9", 2}}), d, true));

    // Long addresses and names are kept whole.
    TDetailEngine longOne = engine(QStringLiteral("G"), {{"u;9", 2}});
    longOne.Name = QString(60, QLatin1Char('n'));
    longOne.Action = QStringLiteral("http://svc.example.com/?lang=en&path=") + QString(150, QLatin1Char('p'));
    ASSERT_TRUE(BuildJob(job, longOne, d, true));
    EXPECT_EQ(job.ServiceName.size(), 60);
    // The address already contains a "?", so the query is attached with "&".
    EXPECT_TRUE(job.RequestURL.startsWith(longOne.Action + QStringLiteral("&fix=1&mode=a&u=")));
    // The website address is longer than the 9 in "u;9" and still arrives complete, so that number
    // does not shorten values.
    EXPECT_TRUE(job.RequestURL.endsWith(QStringLiteral("my.example.com%2F")));
}

TEST(BuildJobs, ServicesOuterWebsitesInnerAndUnbuildablePairsLeftOut)
{
    TProjektDetails one = completeDetails();
    TProjektDetails two = completeDetails();
    two.setTitle(QStringLiteral("Second"));
    TDetailEngine first = engine(QStringLiteral("G"), {{"t;9", 1}});
    first.Name = QStringLiteral("First");
    // Without fields no job can be built, so this service drops out for both websites.
    TDetailEngine broken = engine(QStringLiteral("G"), {});
    TDetailEngine last = engine(QStringLiteral("P"), {{"t;9", 1}});
    last.Name = QStringLiteral("Last");
    QList<QPair<int, int>> progress;

    const TEnginesZuSenden jobs = BuildJobs({&one, &two}, true, {first, broken, last},
                                            [&](int built, int pairs) { progress.append({built, pairs}); });

    ASSERT_EQ(jobs.size(), 4);
    QStringList order;
    for (const TEineEngine &job : jobs)
        order.append(job.ServiceName + QLatin1Char('/') + job.ReplySubDir);
    EXPECT_EQ(order, (QStringList{"First/My Site", "First/Second", "Last/My Site", "Last/Second"}));
    // The total counts all 3 x 2 = 6 pairs, but progress is reported just for built jobs. It
    // therefore ends at 4 of 6, and a caller can't wait for both numbers to meet.
    EXPECT_EQ(progress, (QList<QPair<int, int>>{{1, 6}, {2, 6}, {3, 6}, {4, 6}}));
}

// CheckDetails returns true when something is missing and passes the code of that field to the
// callback. Each case empties one field of otherwise complete details, then checks in strict and
// in lenient mode; the strictOnly fields are reported in strict mode alone.
TEST(CheckDetails, ReportsTheFirstMissingFieldWithItsCode)
{
    QList<int> shown;
    const auto gotoField = [&shown](int code) { shown.append(code); };
    EXPECT_FALSE(CheckDetails(completeDetails(), true, gotoField));
    EXPECT_TRUE(shown.isEmpty());

    struct Case {
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*clear)(TProjektDetails &);
        int code;
        bool strictOnly;
    };
    const Case cases[] = {
        {[](TProjektDetails &d) { d.setTitle({}); }, 2, false},
        {[](TProjektDetails &d) { d.setDescriptionLong({}); }, 4, false},
        {[](TProjektDetails &d) { d.setLanguage(-1); }, 23, true},
        {[](TProjektDetails &d) { d.setCategory(-1); }, 25, true},
        {[](TProjektDetails &d) { d.setAge(0); }, 21, true},
        {[](TProjektDetails &d) { d.setCompany({}); }, 8, false},
        {[](TProjektDetails &d) { d.setcountry(-1); }, 26, true},
        {[](TProjektDetails &d) { d.setGeneralEmail({}); }, 9, false},
        {[](TProjektDetails &d) { d.setproducts({}); }, 18, true},
    };
    for (const Case &c : cases) {
        TProjektDetails d = completeDetails();
        c.clear(d);
        shown.clear();
        EXPECT_TRUE(CheckDetails(d, true, gotoField)) << c.code;
        EXPECT_EQ(shown, QList<int>{c.code});
        shown.clear();
        // In lenient mode a strictOnly field must give false and leave the callback uncalled.
        EXPECT_EQ(CheckDetails(d, false, gotoField), !c.strictOnly) << c.code;
        EXPECT_EQ(shown.isEmpty(), c.strictOnly) << c.code;
    }

    TProjektDetails both = completeDetails();
    both.setCity({});
    both.setFax({}); // comes later in the order
    shown.clear();
    EXPECT_TRUE(CheckDetails(both, true, gotoField));
    // City and fax are both empty, yet a single code arrives: the search stops at the first gap.
    EXPECT_EQ(shown, QList<int>{12});
}
