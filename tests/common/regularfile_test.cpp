/*
 * Runs readRegularFile() on a table of paths in a temporary folder and compares both its result
 * code and the bytes it hands back.
 */
#include "common/regularfile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace vt;

// Only regular files are read, and none past the cap: a link to an endless
// device and a FIFO without a writer are refused at once.
TEST(ReadRegularFile, ReadsRegularFilesUpToTheCapAndRefusesTheRest)
{
    QTemporaryDir dir;
    auto path = [&](const char *name) { return dir.filePath(QString::fromLatin1(name)); };
    {
        // The inner block closes the file at its end, which flushes the ten bytes before they are
        // read.
        QFile f(path("page.htm"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("0123456789");
    }
    ASSERT_TRUE(QFile::link(path("page.htm"), path("link.htm")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path("zero.htm")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo.htm")).constData(), 0600), 0);
    // The cap is inclusive: ten bytes pass with a cap of 10 and are too large with 9.
    const struct {
        const char *name;
        qint64 cap;
        FileReadResult result;
        QByteArray bytes;
    } cases[] = {
        {"page.htm", 10, FileReadResult::Ok, "0123456789"},
        {"link.htm", 10, FileReadResult::Ok, "0123456789"},
        {"page.htm", 9, FileReadResult::TooLarge, {}},
        {"zero.htm", 10, FileReadResult::NotRegular, {}},
        {"fifo.htm", 10, FileReadResult::NotRegular, {}},
        {"missing.htm", 10, FileReadResult::Missing, {}},
        {".", 10, FileReadResult::NotRegular, {}},
    };
    for (const auto &c : cases) {
        // Filled beforehand to show that a refused read empties the buffer instead of leaving old
        // content.
        QByteArray bytes = "stale";
        EXPECT_EQ(readRegularFile(path(c.name), c.cap, bytes), c.result) << c.name;
        EXPECT_EQ(bytes, c.bytes) << c.name;
    }
}
