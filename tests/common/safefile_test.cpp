// Keeping the files the program cannot read, and saving through the
// program's own temporaries.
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
