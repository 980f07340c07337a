#include "shell/engine/updateinstall.h"

#include "data/servicedatabase.h"
#include "support/servicedbfixture.h"
#include "support/updatefixtures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

using namespace vt;

namespace {

// A database of the program's layout whose first service has that name.
QByteArray servicesDatabase(const QString &folder, const QString &serviceName)
{
    const QString made = folder + QStringLiteral("/made/");
    test::makeServiceDatabase(made, QStringLiteral("INSERT INTO dba (Nr, Name) VALUES (1, '%1');").arg(serviceName));
    QFile f(made + QLatin1String(kServiceDatabaseFile));
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    f.close();
    QDir(made).removeRecursively();
    return bytes;
}

// A sound SQLite file that holds only some of the tables the program reads.
QByteArray partialDatabase(const QString &folder)
{
    const QString path = folder + QStringLiteral("/partial.db");
    const QString connection = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QStringLiteral("CREATE TABLE dba (Nr INTEGER PRIMARY KEY, Name TEXT)")));
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    f.close();
    QFile::remove(path);
    return bytes;
}

// Every file below the folder with its bytes, to show that nothing changed.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        f.open(QIODevice::ReadOnly);
        out.insert(QDir(folder).relativeFilePath(f.fileName()), f.readAll());
    }
    return out;
}

class UpdateInstall : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folders.programFolder = dir.path() + QLatin1Char('/');
        QDir().mkpath(folders.dataFolder() + QStringLiteral("CUSTOM"));
        QDir().mkpath(folders.updatesFolder());
        writeFile(folders.dataFolder() + QStringLiteral("services.db"), servicesDatabase(dir.path(), QStringLiteral("Old")));
        writeFile(folders.dataFolder() + QStringLiteral("CUSTOM/services.db"), "the user's own");
        writeFile(folders.helpFolder() + QStringLiteral("en/index.htm"), "old help");
    }

    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    UpdateArchive archive(const QByteArray &zip, const QString &name = QStringLiteral("DB.ZIP"))
    {
        UpdateArchive a;
        a.path = folders.updatesFolder() + name;
        writeFile(a.path, zip);
        a.size = zip.size();
        a.sha256 = QCryptographicHash::hash(zip, QCryptographicHash::Sha256);
        return a;
    }

    QTemporaryDir dir;
    UpdateFolders folders;
};

} // namespace

TEST_F(UpdateInstall, DatabaseIsSwappedInAndTheUsersDatabaseLeftAlone)
{
    const QByteArray fresh = servicesDatabase(dir.path(), QStringLiteral("New"));
    const UpdateArchive a = archive(test::makeZip({{QStringLiteral("services.db"), fresh},
                                                   {QStringLiteral("CUSTOM/services.db"), "overwrite attempt"}}));
    QString error;
    ASSERT_TRUE(InstallDatabaseArchive(a, folders, &error)) << error.toStdString();
    EXPECT_EQ(snapshot(folders.dataFolder()).value(QStringLiteral("services.db")), fresh);
    EXPECT_EQ(snapshot(folders.dataFolder()).value(QStringLiteral("CUSTOM/services.db")), QByteArray("the user's own"));
    EXPECT_FALSE(QFile::exists(a.path)); // deleted once installed
    EXPECT_EQ(QDir(folders.updatesFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

TEST_F(UpdateInstall, HostileOrDamagedArchivesChangeNothing)
{
    const QByteArray fresh = servicesDatabase(dir.path(), QStringLiteral("New"));
    const QByteArray good = test::makeZip({{QStringLiteral("services.db"), fresh}});
    const struct {
        const char *what;
        QByteArray zip;
        int sizeDelta;
        bool badHash;
    } cases[] = {
        {"wrong hash", good, 0, true},
        {"wrong size", good, 1, false},
        {"truncated", good.left(good.size() / 2), 0, false},
        {"dot-dot", test::makeZip({{QStringLiteral("services.db"), fresh}, {QStringLiteral("../evil"), "x"}}), 0, false},
        {"absolute", test::makeZip({{QStringLiteral("/tmp/evil-update"), "x"}}), 0, false},
        {"symlink", test::makeZip({{QStringLiteral("services.db"), {}, test::ZipEntry::Symlink, QStringLiteral("/etc/passwd")}}), 0, false},
        {"not a database", test::makeZip({{QStringLiteral("services.db"), "this is no SQLite file"}}), 0, false},
        {"no database", test::makeZip({{QStringLiteral("readme.txt"), "x"}}), 0, false},
        {"tables missing", test::makeZip({{QStringLiteral("services.db"), partialDatabase(dir.path())}}), 0, false},
        {"random bytes", QByteArray(3000, '\x5a'), 0, false},
    };
    for (const auto &c : cases) {
        const auto before = snapshot(folders.programFolder);
        UpdateArchive a = archive(c.zip);
        a.size += c.sizeDelta;
        if (c.badHash)
            a.sha256[0] = char(a.sha256[0] ^ 1);
        QString error;
        EXPECT_FALSE(InstallDatabaseArchive(a, folders, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
        QFile::remove(a.path);
        EXPECT_EQ(snapshot(folders.programFolder), before) << c.what;
        EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/evil"))) << c.what;
        EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/evil-update"))) << c.what;
    }
}

TEST_F(UpdateInstall, HelpGoesOnlyIntoTheHelpFolders)
{
    const UpdateArchive a = archive(test::makeZip({{QStringLiteral("en/index.htm"), "new help"},
                                                   {QStringLiteral("de/index.htm"), "neue Hilfe"},
                                                   {QStringLiteral("vt.ini"), "[Sdt]\nIDTimeOut=1\n"},
                                                   {QStringLiteral("en/run.sh"), "#!/bin/sh\n"}}),
                                    QStringLiteral("HILFE.ZIP"));
    QString error;
    ASSERT_TRUE(InstallHelpArchive(a, folders, &error)) << error.toStdString();
    const auto files = snapshot(folders.programFolder);
    EXPECT_EQ(files.value(QStringLiteral("help/en/index.htm")), QByteArray("new help"));
    EXPECT_EQ(files.value(QStringLiteral("help/de/index.htm")), QByteArray("neue Hilfe"));
    EXPECT_FALSE(files.contains(QStringLiteral("vt.ini")));
    EXPECT_FALSE(files.contains(QStringLiteral("help/en/run.sh")));
}

TEST_F(UpdateInstall, ProgramIsStagedAndSwappedOverTheOldFile)
{
    const UpdateArchive a = archive(test::makeZip({{QStringLiteral("ORVANTA"), "#!/bin/sh\necho new\n"}}),
                                    QStringLiteral("ORVANTA.ZIP"));
    QString staged, error;
    ASSERT_TRUE(StageProgramArchive(a, folders, &staged, &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(staged).isExecutable());

    const QString program = folders.programFolder + QStringLiteral("orvanta");
    writeFile(program, "old program");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(ReplaceProgramFile(program, staged, &error)) << error.toStdString();
    EXPECT_EQ(snapshot(folders.programFolder).value(QStringLiteral("orvanta")), QByteArray("#!/bin/sh\necho new\n"));
    EXPECT_TRUE(QFileInfo(program).isExecutable());

    const UpdateArchive two = archive(test::makeZip({{QStringLiteral("orvanta"), "a"}, {QStringLiteral("extra"), "b"}}),
                                      QStringLiteral("ORVANTA.ZIP"));
    EXPECT_FALSE(StageProgramArchive(two, folders, &staged, &error));
}

TEST_F(UpdateInstall, ReplacedFilesAreKeptInUpdatesAndNeverAsTheUsersOldFiles)
{
    // A user's own ".old" files beside the installed ones, and an update that
    // brings a file of that name itself.
    writeFile(folders.dataFolder() + QStringLiteral("services.db.old"), "the user's copy");
    writeFile(folders.documentationFolder() + QStringLiteral("manual.htm"), "old manual");
    const UpdateArchive db = archive(test::makeZip({{QStringLiteral("services.db"), servicesDatabase(dir.path(), QStringLiteral("New"))}}));
    QString error;
    ASSERT_TRUE(InstallDatabaseArchive(db, folders, &error)) << error.toStdString();
    const UpdateArchive doc = archive(test::makeZip({{QStringLiteral("manual.htm"), "new manual"},
                                                     {QStringLiteral("manual.htm.old"), "the previous edition, shipped"}}),
                                      QStringLiteral("DOKU.ZIP"));
    ASSERT_TRUE(InstallDocumentationArchive(doc, folders, &error)) << error.toStdString();

    const auto files = snapshot(folders.programFolder);
    EXPECT_EQ(files.value(QStringLiteral("DATEN/services.db.old")), QByteArray("the user's copy"));
    EXPECT_EQ(files.value(QStringLiteral("dokumentation/manual.htm")), QByteArray("new manual"));
    EXPECT_EQ(files.value(QStringLiteral("dokumentation/manual.htm.old")), QByteArray("the previous edition, shipped"));
    EXPECT_EQ(QDir(folders.updatesFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

TEST_F(UpdateInstall, KeptDatabaseIsPutBackOrDiscardedByTheCaller)
{
    const QByteArray old = snapshot(folders.dataFolder()).value(QStringLiteral("services.db"));
    const QByteArray fresh = servicesDatabase(dir.path(), QStringLiteral("New"));
    QString error;
    {
        UpdateBackup backup;
        ASSERT_TRUE(InstallDatabaseArchive(archive(test::makeZip({{QStringLiteral("services.db"), fresh}})), folders, &error,
                                           &backup)) << error.toStdString();
        EXPECT_EQ(snapshot(folders.dataFolder()).value(QStringLiteral("services.db")), fresh);
        EXPECT_TRUE(snapshot(folders.updatesFolder()).values().contains(old)); // kept until the caller decides
        ASSERT_TRUE(backup.restore(&error)) << error.toStdString();
    }
    EXPECT_EQ(snapshot(folders.dataFolder()).value(QStringLiteral("services.db")), old);
    EXPECT_EQ(QDir(folders.updatesFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());

    UpdateBackup backup;
    ASSERT_TRUE(InstallDatabaseArchive(archive(test::makeZip({{QStringLiteral("services.db"), fresh}})), folders, &error,
                                       &backup)) << error.toStdString();
    backup.discard();
    EXPECT_EQ(snapshot(folders.dataFolder()).value(QStringLiteral("services.db")), fresh);
    EXPECT_EQ(QDir(folders.updatesFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}
