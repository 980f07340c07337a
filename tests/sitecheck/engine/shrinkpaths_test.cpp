/*
 * Checks how a page's address becomes a place on disk. PagePath first turns the address into
 * decoded folder names and a file name relative to the root page's folder, and LocalTarget then
 * joins such names to a chosen folder. Each step refuses bad names itself, because the second one
 * receives names that are already decoded.
 */
#include "sitecheck/engine/shrinkpaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vt;

namespace {

TEST(ShrinkPaths, PagesKeepTheirFoldersBelowTheRootsFolder)
{
    struct Case { const char *root, *page, *folders, *file; };
    // With root "/a/start.htm", the page "/a/./../b.htm?x=1#top" resolves to "/b.htm": no folders
    // remain, and query and fragment are dropped. Another host becomes the first folder, and
    // climbing above the top of the site stops there.
    const Case cases[] = {
        {"file:///site/index.htm", "file:///site/index.htm", "", "index.htm"},
        {"file:///site/index.htm", "file:///site/sub/index.htm", "sub", "index.htm"},
        {"http://h.test", "http://h.test/a/b/c.htm", "a/b", "c.htm"},
        {"http://h.test/a/", "http://h.test/a/x%20y/", "x y", ""},
        {"http://h.test/a/start.htm", "http://h.test/a/./../b.htm?x=1#top", "", "b.htm"},
        {"http://h.test/", "http://other.test/p/q.htm", "other.test/p", "q.htm"},
        {"http://h.test/", "http://h.test/%2e%2e/%2E%2E/etc/passwd", "etc", "passwd"},
    };
    for (const Case &c : cases) {
        const TPagePath p = PagePath(QString::fromUtf8(c.root), QString::fromUtf8(c.page));
        ASSERT_TRUE(p.ok()) << c.page << ": " << p.Error.toStdString();
        EXPECT_EQ(p.Folders.join(QLatin1Char('/')), QString::fromUtf8(c.folders)) << c.page;
        EXPECT_EQ(p.FileName, QString::fromUtf8(c.file)) << c.page;
    }
}

TEST(ShrinkPaths, SeparatorsAndControlCharactersAreRefused)
{
    // "%2F" and "%5C" would decode to separators and split one name in two. A path that ends in a
    // dot segment leaves no usable name.
    for (const char *page : {"http://h.test/a%2Fb.htm", "http://h.test/a%5Cb/c.htm", "http://h.test/x%0D%0ADELE%20y",
                             "http://h.test/a\tb.htm", "http://h.test/..", "http://h.test/%2e"}) {
        const TPagePath p = PagePath(QStringLiteral("http://h.test/"), QString::fromUtf8(page));
        EXPECT_FALSE(p.ok()) << page;
    }
}

TEST(ShrinkPaths, LocalTargetsStayInsideTheChosenFolder)
{
    QTemporaryDir dir;
    QString target, error;
    ASSERT_TRUE(LocalTarget(dir.path(), {QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("p.htm"), target, error));
    EXPECT_EQ(target, dir.path() + QStringLiteral("/a/b/p.htm"));
    EXPECT_FALSE(LocalTarget(dir.path(), {QStringLiteral("..")}, QStringLiteral("p.htm"), target, error));
    EXPECT_FALSE(LocalTarget(dir.path(), {}, QStringLiteral("../p.htm"), target, error));
    EXPECT_FALSE(LocalTarget(dir.path(), {}, QString(), target, error));

    // Names arrive decoded: a "%" is part of the name and is not decoded again.
    for (const QString &name : {QStringLiteral("100%.htm"), QStringLiteral("a%41b.htm"), QStringLiteral("%2e%2e")}) {
        ASSERT_TRUE(LocalTarget(dir.path(), {QStringLiteral("50%")}, name, target, error)) << error.toStdString();
        EXPECT_EQ(target, dir.path() + QStringLiteral("/50%/") + name);
    }
    EXPECT_FALSE(LocalTarget(dir.path(), {QStringLiteral("a/b")}, QStringLiteral("p.htm"), target, error));

    QTemporaryDir outside;
    // No name here contains "..", so the text of the path looks harmless. The refusal depends on
    // following the link, although "new" does not exist behind it.
    ASSERT_TRUE(QFile::link(outside.path(), dir.filePath(QStringLiteral("escape"))));
    EXPECT_FALSE(LocalTarget(dir.path(), {QStringLiteral("escape"), QStringLiteral("new")}, QStringLiteral("p.htm"),
                             target, error));
    EXPECT_TRUE(error.contains(QStringLiteral("outside")));
}

} // namespace
