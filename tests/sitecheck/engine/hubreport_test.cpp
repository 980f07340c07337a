// What the hub's combined report and the load-time cells need from the engine:
// anchors unique per section, local links for local sites, times in the
// system's number format.
#include "sitecheck/engine/linkchecker.h"
#include "sitecheck/engine/reporter.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace vt;

TEST(UniqueAnchors, EachSectionAndEachRepeatedCopyGetsItsOwnNames)
{
    struct Case {
        const char *html, *expected;
    } cases[] = {
        // A table of contents and its anchors.
        {R"(<a name="top"></a><a href="#broken">b</a><a name="broken"></a><a href="#top">up</a>)",
         R"(<a name="LC-top"></a><a href="#LC-broken">b</a><a name="LC-broken"></a><a href="#LC-top">up</a>)"},
        // One copy per page: the second copy's links stay in the second copy.
        {R"(<a name="t"></a><a href="#s">s</a><a name="s"></a><a name="t"></a><a href="#s">s</a><a name="s"></a>)",
         R"(<a name="LC-t"></a><a href="#LC-s">s</a><a name="LC-s"></a><a name="LC-1-t"></a><a href="#LC-1-s">s</a><a name="LC-1-s"></a>)"},
        // A link to an anchor the section lacks goes to the section; others stay.
        {R"(<A HREF="#top">up</A> <a href="http://h/#top">x</a>)", R"(<A HREF="#LC">up</A> <a href="http://h/#top">x</a>)"},
        // Unquoted and single-quoted values are links too; text outside a tag stays as written.
        {R"(<a href=#r0>x</a><p><a name=r0></a> <a href='#s'>s</a><a name='s'></a> name=r0 href=#r0)",
         R"(<a href="#LC-r0">x</a><p><a name="LC-r0"></a> <a href='#LC-s'>s</a><a name='LC-s'></a> name=r0 href=#r0)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(UniqueAnchors(QString::fromUtf8(c.html), QStringLiteral("LC")), QString::fromUtf8(c.expected)) << c.html;
}

TEST(SafeHref, ALocalSiteLinksItsFilesAndFtpAWebSiteDoesNot)
{
    const struct {
        const char *url;
        bool local;
        const char *expected;
    } cases[] = {
        {"file:///site/a.html", true, "file:///site/a.html"},
        {"ftp://host/file.zip", true, "ftp://host/file.zip"},
        {"javascript:alert(1)", true, "#"},
        {"file:///etc/passwd", false, "#"},
        {"ftp://host/file.zip", false, "#"},
        {"http://host/a", false, "http://host/a"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SafeHref(QString::fromUtf8(c.url), c.local), QString::fromUtf8(c.expected)) << c.url << c.local;
}

TEST(LoadTimeText, TimesUseTheSystemsDecimalSeparator)
{
    const QLocale kept;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(LoadTimeText(28800, QStringLiteral("14400")), "16,0 s");
    EXPECT_EQ(LoadTimeSeconds(1234.56), "1234,6 s");
    EXPECT_DOUBLE_EQ(LoadTimeValue(QStringLiteral("2,2 s")), 2.2);
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(LoadTimeText(28800, QStringLiteral("14400")), "16.0 s");
    EXPECT_DOUBLE_EQ(LoadTimeValue(QStringLiteral("2.2 s")), 2.2);
    QLocale::setDefault(kept);
}
