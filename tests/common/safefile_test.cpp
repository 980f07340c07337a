// Reading files that may be anything, keeping the ones the program cannot
// read, and saving through the program's own temporaries.
#include "common/safefile.h"

#include "support/testfiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>


using namespace vt;

using test::readFile;
using test::writeFile;

TEST(SafeFile, OnlyRegularFilesAreReadAndNeverPastTheirCap)
{
    QTemporaryDir dir;
    const QString regular = dir.filePath(QStringLiteral("a.ini"));
    writeFile(regular, "12345678");
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    test::makeFile(fifo, test::FileKind::Fifo);
    const QString zero = dir.filePath(QStringLiteral("zero"));
    test::makeFile(zero, test::FileKind::LinkToZero);
    const QString linked = dir.filePath(QStringLiteral("linked"));
    ASSERT_TRUE(QFile::link(regular, linked));
    const struct {
        QString path;
        qint64 cap;
        ReadStatus status;
        QByteArray bytes;
    } cases[] = {
        {regular, 8, ReadStatus::Ok, "12345678"},
        {regular, 7, ReadStatus::TooLarge, {}},
        {linked, 100, ReadStatus::Ok, "12345678"},
        {fifo, 100, ReadStatus::NotRegular, {}}, // no writer: a blocking open would wait forever
        {zero, 100, ReadStatus::NotRegular, {}},
        {dir.path(), 100, ReadStatus::NotRegular, {}},
        {dir.filePath(QStringLiteral("missing")), 100, ReadStatus::Missing, {}},
        {QStringLiteral("/proc/self/status"), 1 << 20, ReadStatus::Ok, {}}, // no size, but text
    };
    for (const auto &c : cases) {
        QByteArray bytes = "stale";
        QString error;
        EXPECT_EQ(ReadRegularFile(c.path, c.cap, &bytes, &error), c.status) << c.path.toStdString();
        if (c.path.startsWith(QLatin1String("/proc")))
            EXPECT_TRUE(bytes.startsWith("Name:")) << bytes.left(40).constData();
        else
            EXPECT_EQ(bytes, c.bytes) << c.path.toStdString();
        EXPECT_EQ(error.isEmpty(), c.status == ReadStatus::Ok) << c.path.toStdString();
    }
}

TEST(SafeFile, KeptFilesNeverReplaceAnExistingOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vt.ini"));
    // Every name the next seconds could give is taken already.
    const QDateTime now = QDateTime::currentDateTime();
    QStringList taken;
    for (int s = 0; s < 3; ++s) {
        taken << path + QStringLiteral(".unreadable-") + now.addSecs(s).toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
        writeFile(taken.last(), "earlier copy");
    }
    writeFile(path, "\x01\x02 the user's file");
    const QString kept = KeepUnreadableFile(path);
    ASSERT_FALSE(kept.isEmpty());
    EXPECT_FALSE(taken.contains(kept));
    EXPECT_TRUE(kept.endsWith(QLatin1String("-2")));
    EXPECT_EQ(readFile(kept), QByteArray("\x01\x02 the user's file"));
    for (const QString &t : taken)
        EXPECT_EQ(readFile(t), QByteArray("earlier copy"));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(KeepUnreadableFile(path).isEmpty()); // nothing there to keep
}

TEST(SafeFile, AtomicWriteFollowsLinksKeepsPermissionsAndLeavesNoTemporary)
{
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real.ini"));
    const QString link = dir.filePath(QStringLiteral("link.ini"));
    writeFile(real, "old");
    QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    ASSERT_TRUE(QFile::link(real, link));
    ASSERT_TRUE(WriteFileAtomically(link, "new"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(real), QByteArray("new"));
    EXPECT_EQ(QFile::permissions(real) & (QFile::ReadGroup | QFile::ReadOther), QFile::ReadGroup);
    ASSERT_TRUE(WriteFileAtomically(real, "secret", nullptr, true));
    EXPECT_FALSE(QFile::permissions(real) & QFile::ReadGroup);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              (QStringList{QStringLiteral("link.ini"), QStringLiteral("real.ini")}));

    // A failed step leaves the old file and no temporary.
    filestep::SetHook([](const char *step, const QString &) { return QByteArray(step) != "rename"; });
    EXPECT_FALSE(WriteFileAtomically(real, "lost"));
    filestep::SetHook({});
    EXPECT_EQ(readFile(real), QByteArray("secret"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);
    EXPECT_TRUE(IsProgramTemporary(QStringLiteral(".vt.ini.veltrane-save-a1B2c3")));
    EXPECT_FALSE(IsProgramTemporary(QStringLiteral("vt.ini.a1B2c3")));
    EXPECT_FALSE(IsProgramTemporary(QStringLiteral(".vt.ini.veltrane-save-a1B2c")));
}
