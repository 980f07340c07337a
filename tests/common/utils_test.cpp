/*
 * Checks the text helpers with small tables of input and result, then the opening of addresses and
 * documents. UrlOpener hands an accepted address to a launcher, which the tests replace by a
 * lambda, so no real program starts and the calls can be counted. Both the launcher and the
 * environment variables belong to the whole process and have to be set back at the end of the test
 * that changes them.
 */
#include "common/urlopener.h"
#include "common/format.h"
#include "common/stringtable.h"
#include "common/utils.h"
#include "support/messagerecorder.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vt;

TEST(Utils, IsValidEmail)
{
    // Blanks around an address are ignored, but one inside it makes it invalid. The other refusals
    // are a leading underscore, a digit or a single letter in the ending, a dot right after the @,
    // and a missing name or ending.
    const struct {
        const char *address;
        bool valid;
    } cases[] = {
        {"a@b.com", true},        {"_a@b.com", false},        {"a@b.c0m1", false},   {"a@.bcom", false},
        {"ab@c.d", false},        {" john.doe@example.org ", true}, {"jo hn@example.org", false},
        {"@example.org", false},  {"john@examplecom", false}, {"j-o_h.n@mail.example.de", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsValidEmail(QString::fromLatin1(c.address)), c.valid) << c.address;
}

TEST(Utils, IsValidURL)
{
    const struct {
        const char *url;
        bool valid;
    } cases[] = {
        {"http://a.com", false},              // exactly 12 characters
        {"http://ab.com", true},
        {"HTTP://WWW.EXAMPLE.COM", true},
        {"http://www.example.com/?q=1", false},
        {"http://www.example.com/a%20b", false},
        {"http://www.example.com/#top", false},
        {"https://www.example.com/~me/a_b-c+d$", true},
        {"ftp://www.example.com", false},
        {"www.example.com/page", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsValidURL(QString::fromLatin1(c.url)), c.valid) << c.url;
}

TEST(Utils, ReplacePlaceholders)
{
    // Codes are replaced one after the other over the whole text. With "#D #U" and the values
    // "#U^v", the first step gives "#U #U" and the second turns both into v. A single value "1"
    // for three codes goes to the last one, so the first two become empty and "--1" remains.
    const struct {
        const char *text, *codes, *values, *result;
    } cases[] = {
        {"#D-#U-#T", "#D#U#T", "1^2^3", "1-2-3"},
        {"#D-#U-#T", "#D#U#T", "1", "--1"},          // missing values are empty, the last takes the rest
        {"#D#D", "#D", "x", "xx"},
        {"#D", "#D#U", "#D^#U", "#D"},               // a value holding its own code stays
        {"#D #U", "#D#U", "#U^v", "v v"},            // earlier values are searched by later codes
        {"#D", "", "x", "#D"},
        {"#D", "#D", "", "#D"},
        {"#D#U", "#D#U", "a^^b", "ab"},              // the last takes the rest without one leading caret
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReplacePlaceholders(QString::fromLatin1(c.text), QString::fromLatin1(c.codes),
                                      QString::fromLatin1(c.values)),
                  QString::fromLatin1(c.result))
            << c.text << " " << c.values;
}

TEST(Utils, CountWordsAndStripChars)
{
    // Every character of the second text is a separator, and a run of them parts words once;
    // blanks at either end add no word.
    EXPECT_EQ(CountWords(QStringLiteral("  one  two three  "), QStringLiteral(" ")), 3);
    EXPECT_EQ(CountWords(QString(), QStringLiteral(" ")), 0);
    EXPECT_EQ(CountWords(QStringLiteral(" ,, "), QStringLiteral(" ,")), 0);
    EXPECT_EQ(CountWords(QStringLiteral("a,b c"), QStringLiteral(" ,")), 3);
    EXPECT_EQ(StripChars(QStringLiteral("a\"b<c>d"), QStringLiteral("\"<>")), QStringLiteral("abcd"));
    EXPECT_EQ(StripChars(QStringLiteral("abc"), QString()), QStringLiteral("abc"));
}

TEST(UrlOpener, OpensOnlyWebMailAndExistingDocuments)
{
    QList<QUrl> opened;
    // The lambda refers to the local list while the opener lives on, so another launcher has to
    // replace it before this test ends.
    UrlOpener::instance().setLauncher([&](const QUrl &url) {
        opened << url;
        return true;
    });
    EXPECT_TRUE(OpenURLInBrowser(QStringLiteral("https://www.example.com/")));
    EXPECT_TRUE(OpenURLInBrowser(QStringLiteral("mailto:someone@example.com")));
    EXPECT_FALSE(OpenURLInBrowser(QStringLiteral("javascript:alert(1)")));
    EXPECT_FALSE(OpenURLInBrowser(QStringLiteral("file:///etc/passwd")));
    EXPECT_FALSE(OpenURLInBrowser(QStringLiteral("/usr/bin/xterm")));

    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("reply.html"));
    QFile f(page);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(UrlOpener::instance().openLocalFile(page));
    EXPECT_FALSE(UrlOpener::instance().openLocalFile(dir.filePath(QStringLiteral("missing.html"))));
    // Being a local file is not enough: a program is refused where a page is opened.
    EXPECT_FALSE(UrlOpener::instance().openLocalFile(QStringLiteral("/bin/sh")));
    // Two addresses and one page were passed on; the refused ones did not reach the launcher.
    EXPECT_EQ(opened.size(), 3);

    // A desktop that cannot start the program: the user is told, by name.
    test::MessageRecorder messages;
    UrlOpener::instance().setLauncher([](const QUrl &) { return false; });
    EXPECT_FALSE(OpenURLInBrowser(QStringLiteral("https://www.example.com/")));
    EXPECT_FALSE(OpenURLInBrowser(QStringLiteral("mailto:someone@example.com")));
    EXPECT_FALSE(UrlOpener::instance().openLocalFile(page));
    EXPECT_FALSE(OpenURLInBrowser(QStringLiteral("javascript:alert(1)"))); // refused, nothing started
    const StringTable st(QStringLiteral("urlopener"));
    // Four attempts but three messages, because an address refused beforehand is no failed start.
    ASSERT_EQ(messages.texts.size(), 3);
    // Where a web browser was wanted, how to set one up.
    const QString advice = QStringLiteral("\n\n") + st.text("BrowserAdvice");
    EXPECT_EQ(messages.texts[0], Format(st.text("BrowserFailed"), QStringLiteral("https://www.example.com/")) + advice);
    EXPECT_EQ(messages.texts[1], Format(st.text("MailFailed"), QStringLiteral("mailto:someone@example.com")));
    EXPECT_EQ(messages.texts[2], Format(st.text("DocumentFailed"), page) + advice);
    EXPECT_TRUE(advice.contains(QStringLiteral("BROWSER")) && advice.contains(QStringLiteral("xdg-mime default")));
    UrlOpener::instance().setLauncher([](const QUrl &) { return true; });
}

// A desktop without a program for the address (no browser installed) is
// found out before anything starts, so the user hears of it.
TEST(UrlOpener, KnowsWhenTheDesktopHasNoProgramForAnAddress)
{
    QTemporaryDir bin;
    // Writes a small shell script under the given name into the temporary folder. It is closed
    // before it is made executable, as Linux does not run a file that is still open for writing.
    const auto script = [&](const char *name, const QByteArray &body) {
        QFile f(bin.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + body + "\n");
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    };
    const QByteArray savedPath = qgetenv("PATH");
    const QByteArray savedBrowser = qgetenv("BROWSER");
    // With this folder as the whole path, the desktop tools installed on the machine cannot be
    // found. The scripts still run, as they name /bin/sh in full and use commands built into the
    // shell.
    qputenv("PATH", QFile::encodeName(bin.path()));
    qunsetenv("BROWSER");
    const QUrl web(QStringLiteral("https://www.example.com/"));

    EXPECT_FALSE(UrlOpener::desktopHasHandler(web)); // no opener at all
    script("xdg-open", "exit 0");
    script("xdg-mime", "exit 0"); // knows no program
    EXPECT_FALSE(UrlOpener::desktopHasHandler(web));
    EXPECT_FALSE(UrlOpener::desktopHasHandler(QUrl(QStringLiteral("mailto:someone@example.com"))));
    // BROWSER names a web browser, so it settles the question for https but not for mailto.
    qputenv("BROWSER", "some-browser");
    EXPECT_TRUE(UrlOpener::desktopHasHandler(web));
    EXPECT_FALSE(UrlOpener::desktopHasHandler(QUrl(QStringLiteral("mailto:someone@example.com"))));
    qunsetenv("BROWSER");
    // The third argument is the type asked for. This script names a program for https and prints
    // nothing for anything else, which is the answer for "no program".
    script("xdg-mime", "[ \"$3\" = x-scheme-handler/https ] && echo browser.desktop\nexit 0");
    EXPECT_TRUE(UrlOpener::desktopHasHandler(web));
    EXPECT_FALSE(UrlOpener::desktopHasHandler(QUrl(QStringLiteral("mailto:someone@example.com"))));

    qputenv("PATH", savedPath);
    if (!savedBrowser.isEmpty())
        qputenv("BROWSER", savedBrowser);
}
