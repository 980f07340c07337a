/*
 * Steps TTipFile through the life of a tip file: load, move to another tip, save, then compare the
 * bytes on disk. Saving rotates the file so that the current tip comes first, which makes the file
 * itself the record of where the next start begins. A table of byte strings covers line ends,
 * encodings and empty input. The other tests look at file names per language, a missing file and
 * the tip files built into the program's resources.
 */
#include "shell/engine/tipfile.h"

#include "common/stringtable.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vt;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives a marker, not empty bytes, so the "empty file" row cannot
    // pass when the file is gone.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Returns void because ASSERT_TRUE leaves the function with a plain return.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(TipFile, NamesFollowTheLanguage)
{
    EXPECT_EQ(TipFileName(LangEnglish), QStringLiteral("tips_en.txt"));
    EXPECT_EQ(TipFileName(LangGerman), QStringLiteral("tips_de.txt"));
    EXPECT_EQ(TipFileName(LangFrench), QStringLiteral("tips_fr.txt"));
}

TEST(TipFile, RotationTable)
{
    struct Case {
        const char *name;
        int nextPresses;
        QByteArray before;
        const char *shown; // after the presses
        QByteArray after;  // written by OK
    };
    // "Next then OK" traced: A is current after loading, one press shows B, OK steps on to C, and
    // saving from C writes C, A, B.
    const Case cases[] = {
        {"OK", 0, "A\nB\nC\n", "A", "B\nC\nA\n"},
        {"Next then OK", 1, "A\nB\nC\n", "B", "C\nA\nB\n"},
        {"Next all around", 3, "A\nB\nC\n", "A", "B\nC\nA\n"},
        {"one tip", 2, "A\n", "A", "A\n"},
        {"CRLF kept, blank lines dropped", 0, "A\r\n\r\nB\r\n", "A", "B\r\nA\r\n"},
        {"stray CRs and a lone BOM hold no tip", 0, "A\r\r\n\xEF\xBB\xBF\r\nB\r\n", "A", "B\r\nA\r\n"},
        {"no line end at the end", 0, "A\nB", "A", "B\nA\n"},
        {"BOM kept", 0, "\xEF\xBB\xBFM\xC3\xBC\nN\n", "M\xC3\xBC", "\xEF\xBB\xBFN\nM\xC3\xBC\n"},
        {"Windows-1252 kept", 0, "Caf\xE9 \x80\nZ\x81\n", "Caf\xC3\xA9 \xE2\x82\xAC", "Z\x81\nCaf\xE9 \x80\n"},
        {"empty file", 1, "", "", ""},
        {"blank lines only", 0, "\n \r\n", "", ""},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        // The rows share one path; WriteOnly truncates, so nothing of the row before remains.
        const QString path = dir.filePath(QStringLiteral("tips_en.txt"));
        writeAll(path, c.before);
        TTipFile tips;
        ASSERT_TRUE(tips.Load(path)) << c.name;
        for (int i = 0; i < c.nextPresses; ++i)
            tips.Next();
        EXPECT_EQ(tips.Current(), QString::fromUtf8(c.shown)) << c.name;
        // OK: the next start shows the tip after the one shown.
        tips.Next();
        ASSERT_TRUE(tips.Save()) << c.name;
        EXPECT_EQ(readAll(path), c.after) << c.name;
    }
}

TEST(TipFile, MissingFileLoadsNothing)
{
    QTemporaryDir dir;
    TTipFile tips;
    EXPECT_FALSE(tips.Load(dir.filePath(QStringLiteral("tips_de.txt"))));
    EXPECT_TRUE(tips.IsEmpty());
    EXPECT_TRUE(tips.Current().isEmpty());
}

TEST(TipFile, ShippedTipFilesHoldOneTipPerLine)
{
    // The files the program seeds into the data root.
    for (int language : {LangEnglish, LangGerman, LangFrench}) {
        QFile seed(QStringLiteral(":/seed/") + TipFileName(language));
        ASSERT_TRUE(seed.open(QIODevice::ReadOnly)) << language;
        TTipFile tips;
        tips.Parse(seed.readAll());
        EXPECT_GE(tips.Tips().size(), 10) << language;
        // U+FFFD is what a decoder puts in place of bytes it cannot read, so finding one means the
        // encoding was misjudged.
        for (const QString &tip : tips.Tips())
            EXPECT_FALSE(tip.contains(QChar(0xFFFD))) << tip.toStdString();
    }
}
