#include "common/regularfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace vt;

TEST(RegularFile, ReadsOnlyRegularFilesUpToTheirLimit)
{
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain.txt"));
    {
        QFile f(plain);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("0123456789");
    }
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = dir.filePath(QStringLiteral("zero.sit"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString fifoLink = dir.filePath(QStringLiteral("fifo.rtf"));
    ASSERT_TRUE(QFile::link(fifo, fifoLink));
    const QString plainLink = dir.filePath(QStringLiteral("link.txt"));
    ASSERT_TRUE(QFile::link(plain, plainLink));

    const struct {
        QString path;
        qint64 limit;
        FileRead status;
        QByteArray data;
        qint64 size;
    } cases[] = {
        {plain, 10, FileRead::Ok, "0123456789", 10},
        {plainLink, 100, FileRead::Ok, "0123456789", 10},
        {plain, 9, FileRead::TooLarge, {}, 10},
        {zero, 1 << 20, FileRead::NotRegular, {}, 0},
        {fifo, 1 << 20, FileRead::NotRegular, {}, 0}, // no writer: opening it would wait for one
        {fifoLink, 1 << 20, FileRead::NotRegular, {}, 0},
        {dir.path(), 1 << 20, FileRead::NotRegular, {}, 0},
        {dir.filePath(QStringLiteral("missing")), 1 << 20, FileRead::Unreadable, {}, 0},
    };
    for (const auto &c : cases) {
        const RegularFileData read = ReadRegularFile(c.path, c.limit);
        EXPECT_EQ(read.status, c.status) << c.path.toStdString();
        EXPECT_EQ(read.data, c.data) << c.path.toStdString();
        EXPECT_EQ(read.size, c.size) << c.path.toStdString();
    }
    EXPECT_FALSE(ReadRegularFile(dir.filePath(QStringLiteral("missing")), 10).error.isEmpty());
}

TEST(RegularFile, TheSizeTheFileClaimsIsOnlyAHint)
{
    // The system's own files claim a size of 0 and still have content.
    const RegularFileData status = ReadRegularFile(QStringLiteral("/proc/self/status"), 1 << 20);
    ASSERT_EQ(status.status, FileRead::Ok);
    EXPECT_TRUE(status.data.contains("Name:"));
    EXPECT_EQ(ReadRegularFile(QStringLiteral("/proc/self/status"), 8).status, FileRead::TooLarge);
}
