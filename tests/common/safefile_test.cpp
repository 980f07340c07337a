// Keeping the files the program cannot read, and saving through the
// program's own temporaries.
#include "common/safefile.h"

#include "common/format.h"
#include "common/stringtable.h"
#include "support/fifowatchdog.h"
#include "support/fulldisk.h"
#include "support/testfiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>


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

namespace {

void makeSocket(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    ASSERT_LT(size_t(name.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ::close(fd); // the socket file stays
}

} // namespace

// Only a regular file is replaced, also through links; anything else at the
// path or behind a link is refused by name and stays what it was.
TEST(SafeFile, SavesReplaceOnlyRegularFiles)
{
    QTemporaryDir dir;
    const auto at = [&dir](const char *name) { return dir.filePath(QString::fromLatin1(name)); };
    ASSERT_EQ(::mkfifo(QFile::encodeName(at("fifo")).constData(), 0600), 0);
    makeSocket(at("socket"));
    ASSERT_TRUE(QDir().mkpath(at("folder")));
    for (const char *target : {"fifo", "socket", "folder"})
        ASSERT_TRUE(QFile::link(at(target), at(target) + QStringLiteral(".link")));
    ASSERT_TRUE(QFile::link(at("fifo.link"), at("chain.link"))); // a link to a link to the FIFO

    const struct {
        const char *path;
        const char *named; // what the message names
    } cases[] = {
        {"fifo", "fifo"},           {"socket", "socket"}, {"folder", "folder"}, {"fifo.link", "fifo"},
        {"socket.link", "socket"}, {"folder.link", "folder"}, {"chain.link", "fifo"},
    };
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    for (const auto &c : cases) {
        QString error;
        EXPECT_FALSE(WriteFileAtomically(at(c.path), "settings", &error)) << c.path;
        EXPECT_EQ(error, Format(StringTable(QStringLiteral("global")).text(QStringLiteral("SaveNotRegular")), at(c.named)))
            << c.path;
        AtomicSaveFile file(at(c.path));
        EXPECT_FALSE(file.open(QIODevice::WriteOnly)) << c.path;
        EXPECT_EQ(file.errorString(), error) << c.path;
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), before);
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(at("fifo")).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    // A link to nothing yet makes the file it names; the link stays.
    ASSERT_TRUE(QFile::link(at("new.ini"), at("dangling.link")));
    ASSERT_TRUE(WriteFileAtomically(at("dangling.link"), "made"));
    EXPECT_TRUE(QFileInfo(at("dangling.link")).isSymLink());
    EXPECT_EQ(readFile(at("new.ini")), QByteArray("made"));
}

// A save written in pieces on a disk that fills up: the commit fails, the
// old file stays and no temporary is left; without commit nothing changes.
TEST(SafeFile, StreamedSaveChecksEveryWrite)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("results.lcf"));
    writeFile(path, "old results");
    const auto saveInPieces = [&path](bool commit) {
        AtomicSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        for (int i = 0; i < 100; ++i)
            file.write(QByteArray(1000, 'r'));
        return commit && file.commit();
    };
    EXPECT_EQ(test::saveInChildWithFileSizeLimit(20000, [&] { return saveInPieces(true); }), test::ChildResult::Failed);
    EXPECT_EQ(readFile(path), QByteArray("old results"));
    EXPECT_FALSE(saveInPieces(false));
    EXPECT_EQ(readFile(path), QByteArray("old results"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{QStringLiteral("results.lcf")});
    ASSERT_TRUE(saveInPieces(true));
    EXPECT_EQ(readFile(path), QByteArray(100000, 'r'));
}

// A name that nearly fills the folder's limit (255 bytes) is saved like any
// other: the temporary's name is cut to fit, stays one the program knows as
// its own, and goes once the save is done.
TEST(SafeFile, NamesUpToTheFolderLimitAreSaved)
{
    QTemporaryDir dir;
    const struct {
        const char *what;
        QString name;
    } cases[] = {
        {"234 bytes", QString(230, QLatin1Char('n')) + QStringLiteral(".ini")},
        {"255 bytes", QString(251, QLatin1Char('n')) + QStringLiteral(".sit")},
        {"255 bytes of two-byte letters", QString(125, QChar(0xE9)) + QStringLiteral(".sit")},
        {"letters outside the first plane", QString::fromUtf8("\xF0\x9F\x93\x84").repeated(61) + QStringLiteral(".txt")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(c.name);
        ASSERT_LE(QFile::encodeName(c.name).size(), 255);
        writeFile(path, "old");
        QString temporary;
        filestep::SetHook([&temporary](const char *step, const QString &p) {
            if (QByteArray(step) == "create")
                temporary = p;
            return true;
        });
        QString error;
        const bool saved = WriteFileAtomically(path, "new", &error);
        filestep::SetHook({});
        EXPECT_TRUE(saved) << error.toStdString();
        EXPECT_EQ(readFile(path), QByteArray("new"));
        const QString temporaryName = QFileInfo(temporary).fileName();
        EXPECT_TRUE(IsProgramTemporary(temporaryName)) << temporaryName.toStdString();
        EXPECT_LE(QFile::encodeName(temporaryName).size(), 255);
        EXPECT_TRUE(QFile::encodeName(c.name).startsWith(QFile::encodeName(temporaryName.mid(1, 10))));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{c.name});
        QFile::remove(path);
    }
}

// What is at the target is checked again just before the new file takes its
// place: a FIFO, a folder or a link to another file put there since the save
// began fails the commit, stays as it is, and no temporary is left.
TEST(SafeFile, ATargetReplacedDuringTheSaveIsNotReplaced)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vt.ini"));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.ini"));
    const QString notRegular = StringTable(QStringLiteral("global")).text(QStringLiteral("SaveNotRegular"));
    enum Kind { Fifo, Folder, Link };
    for (const Kind kind : {Fifo, Folder, Link}) {
        SCOPED_TRACE(int(kind));
        writeFile(path, "old");
        writeFile(elsewhere, "other file");
        AtomicSaveFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write("new settings"), 12);
        ASSERT_TRUE(QFile::remove(path));
        std::optional<test::FifoWatchdog> fifo;
        if (kind == Fifo)
            fifo.emplace(path);
        else if (kind == Folder)
            ASSERT_TRUE(QDir().mkdir(path));
        else
            ASSERT_TRUE(QFile::link(elsewhere, path));
        EXPECT_FALSE(file.commit());
        if (kind != Link)
            EXPECT_EQ(file.errorString(), Format(notRegular, path));
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(S_ISFIFO(st.st_mode), kind == Fifo);
        EXPECT_EQ(S_ISDIR(st.st_mode), kind == Folder);
        EXPECT_EQ(S_ISLNK(st.st_mode), kind == Link);
        EXPECT_EQ(readFile(elsewhere), QByteArray("other file"));
        if (fifo) {
            EXPECT_FALSE(fifo->released()) << "the FIFO was opened";
            fifo.reset();
        }
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral(".*veltrane-save*")}, QDir::Files | QDir::Hidden),
                  QStringList());
        if (kind == Folder)
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }
}
