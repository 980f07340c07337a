/*
 * Runs the update installers on real zip files in temporary folders and judges them by the bytes
 * left on disk. The UpdateInstall tests cover single installs: what is swapped in, what is
 * refused, and what is put back when the commit callbacks say no. InterruptedInstall repeats an
 * install with a hook that stops it at step 1, 2, 3 and so on, runs the next start's recovery, and
 * demands that files and stored version belong together. The last tests cover the clearing of
 * leftovers and the messages for a refused download. Settings, language and the step hook are
 * global to the process, so tests that change them set them again.
 */
#include "shell/engine/updateinstall.h"

#include "common/dataroot.h"
#include "common/safefile.h"
#include "common/settingsstore.h"
#include "common/stringtable.h"
#include "data/servicedatabase.h"
#include "support/servicedbfixture.h"
#include "support/tempdataroot.h"
#include "support/testfiles.h"
#include "support/updatefixtures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLockFile>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>
#include <optional>

#include <gtest/gtest.h>

using namespace vt;

namespace {

// A database of the program's layout whose first service has that name.
QByteArray servicesDatabase(const QString &folder, const QString &serviceName)
{
    // Callers may pass the program folder itself, so the scratch folder is removed before
    // returning; otherwise it would turn up in later snapshots. The name is pasted into the SQL
    // text and must hold no single quote.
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
    // Qt keeps connections in one table for the whole process, so a fresh name keeps this one from
    // replacing another.
    const QString connection = QUuid::createUuid().toString();
    {
        // The inner block ends the life of the database and query objects before removeDatabase()
        // runs; Qt warns of a connection still in use otherwise.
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
    // Keys are paths relative to the folder, such as "DATEN/services.db", so comparing two
    // snapshots shows added, lost and changed files alike. Folders without files do not appear.
    QMap<QString, QByteArray> out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        f.open(QIODevice::ReadOnly);
        out.insert(QDir(folder).relativeFilePath(f.fileName()), f.readAll());
    }
    return out;
}

// GoogleTest builds a new fixture for each test, so each starts with its own folder holding an old
// database, a user's database under CUSTOM and one old help page.
class UpdateInstall : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The slash at the end matters: the tests append file names such as "orvanta" directly to
        // programFolder.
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

    // The size and hash returned match the bytes written, so a test that wants a mismatch changes
    // the record afterwards. A second call with the same name overwrites the first archive.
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
    // The CUSTOM entry has to be passed over without failing the install: the call below must
    // succeed and the user's file must still hold its own bytes.
    const UpdateArchive a = archive(test::makeZip({{QStringLiteral("services.db"), fresh},
                                                   {QStringLiteral("CUSTOM/services.db"), "overwrite attempt"}}));
    QString error;
    // The empty braces are an InstallCommit with neither a check nor a version to save, so the
    // outcome rests on the archive alone.
    ASSERT_TRUE(InstallDatabaseArchive(a, folders, {}, &error)) << error.toStdString();
    EXPECT_EQ(snapshot(folders.dataFolder()).value(QStringLiteral("services.db")), fresh);
    EXPECT_EQ(snapshot(folders.dataFolder()).value(QStringLiteral("CUSTOM/services.db")), QByteArray("the user's own"));
    EXPECT_FALSE(QFile::exists(a.path)); // deleted once installed
    // An empty list shows that the working folders of the install are gone too, not just the
    // archive.
    EXPECT_EQ(QDir(folders.updatesFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

TEST_F(UpdateInstall, HostileOrDamagedArchivesChangeNothing)
{
    const QByteArray fresh = servicesDatabase(dir.path(), QStringLiteral("New"));
    const QByteArray good = test::makeZip({{QStringLiteral("services.db"), fresh}});
    // Where sizeDelta is 0 and badHash is false, size and hash fit the bytes, so the refusal has
    // to come from the unpacking or the content. This holds for "truncated" as well: archive()
    // hashes the half that is left, and the cut zip passes that first comparison.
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
        // Taken before archive() writes the zip, which is why the zip is removed again before the
        // two snapshots are compared.
        const auto before = snapshot(folders.programFolder);
        UpdateArchive a = archive(c.zip);
        a.size += c.sizeDelta;
        // Flipping the lowest bit of the first byte keeps the hash at its full length, so the
        // comparison of values has to notice it, not a test of the length.
        if (c.badHash)
            a.sha256[0] = char(a.sha256[0] ^ 1);
        QString error;
        EXPECT_FALSE(InstallDatabaseArchive(a, folders, {}, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
        QFile::remove(a.path);
        EXPECT_EQ(snapshot(folders.programFolder), before) << c.what;
        EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/evil"))) << c.what;
        // This path lies outside the program folder, where the snapshot does not look, so it needs
        // a check of its own.
        EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/evil-update"))) << c.what;
    }
}

TEST_F(UpdateInstall, HelpGoesOnlyIntoTheHelpFolders)
{
    // Two entries are pages for language folders. The other two, a settings file at the top and a
    // script beside a page, must be dropped quietly: the install still reports success.
    const UpdateArchive a = archive(test::makeZip({{QStringLiteral("en/index.htm"), "new help"},
                                                   {QStringLiteral("de/index.htm"), "neue Hilfe"},
                                                   {QStringLiteral("vt.ini"), "[Sdt]\nIDTimeOut=1\n"},
                                                   {QStringLiteral("en/run.sh"), "#!/bin/sh\n"}}),
                                    QStringLiteral("HILFE.ZIP"));
    QString error;
    ASSERT_TRUE(InstallHelpArchive(a, folders, {}, &error)) << error.toStdString();
    const auto files = snapshot(folders.programFolder);
    EXPECT_EQ(files.value(QStringLiteral("help/en/index.htm")), QByteArray("new help"));
    EXPECT_EQ(files.value(QStringLiteral("help/de/index.htm")), QByteArray("neue Hilfe"));
    EXPECT_FALSE(files.contains(QStringLiteral("vt.ini")));
    EXPECT_FALSE(files.contains(QStringLiteral("help/en/run.sh")));
}

TEST_F(UpdateInstall, ProgramIsStagedAndSwappedOverTheOldFile)
{
    // The entry is in capitals while the program below is in small letters: the name on disk comes
    // from the path given to ReplaceProgramFile, not from the archive.
    const UpdateArchive a = archive(test::makeZip({{QStringLiteral("ORVANTA"), "#!/bin/sh\necho new\n"}}),
                                    QStringLiteral("ORVANTA.ZIP"));
    QString staged, error;
    // Staging and swapping are separate calls. The path handed back in "staged" is the input of
    // ReplaceProgramFile, so this must succeed first.
    ASSERT_TRUE(StageProgramArchive(a, folders, &staged, &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(staged).isExecutable());

    const QString program = folders.programFolder + QStringLiteral("orvanta");
    writeFile(program, "old program");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(ReplaceProgramFile(program, staged, &error)) << error.toStdString();
    EXPECT_EQ(snapshot(folders.programFolder).value(QStringLiteral("orvanta")), QByteArray("#!/bin/sh\necho new\n"));
    EXPECT_TRUE(QFileInfo(program).isExecutable());

    // One entry has the expected name, yet the extra one beside it is enough for the whole archive
    // to be refused.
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
    ASSERT_TRUE(InstallDatabaseArchive(db, folders, {}, &error)) << error.toStdString();
    // Were the replaced manual kept beside the new one as "manual.htm.old", it would meet the
    // shipped file of that name and one of the two would be lost. Both must arrive with the bytes
    // from the archive.
    const UpdateArchive doc = archive(test::makeZip({{QStringLiteral("manual.htm"), "new manual"},
                                                     {QStringLiteral("manual.htm.old"), "the previous edition, shipped"}}),
                                      QStringLiteral("DOKU.ZIP"));
    ASSERT_TRUE(InstallDocumentationArchive(doc, folders, {}, &error)) << error.toStdString();

    const auto files = snapshot(folders.programFolder);
    EXPECT_EQ(files.value(QStringLiteral("DATEN/services.db.old")), QByteArray("the user's copy"));
    EXPECT_EQ(files.value(QStringLiteral("dokumentation/manual.htm")), QByteArray("new manual"));
    EXPECT_EQ(files.value(QStringLiteral("dokumentation/manual.htm.old")), QByteArray("the previous edition, shipped"));
    EXPECT_EQ(QDir(folders.updatesFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

TEST_F(UpdateInstall, DatabaseThatFailsItsCheckOrWhoseVersionIsNotSavedIsPutBack)
{
    const QByteArray old = snapshot(folders.dataFolder()).value(QStringLiteral("services.db"));
    const QByteArray fresh = servicesDatabase(dir.path(), QStringLiteral("New"));
    const auto zip = test::makeZip({{QStringLiteral("services.db"), fresh}});
    // Only the row with both answers true may install. It comes last because it replaces the old
    // database, which the rows before it expect to find put back.
    const struct {
        const char *what;
        bool opens;
        bool saved;
    } cases[] = {{"does not open", false, true}, {"version not saved", true, false}, {"installed", true, true}};
    for (const auto &c : cases) {
        InstallCommit commit;
        QByteArray seenByCheck;
        bool versionSaved = false;
        // The reason is filled in even when the answer is true, so the install has to go by the
        // returned value and not by whether there is a text.
        commit.check = [&](QString *why) {
            seenByCheck = snapshot(folders.dataFolder()).value(QStringLiteral("services.db"));
            *why = QStringLiteral("does not open");
            return c.opens;
        };
        // The assignment both records the call and gives the answer. In the first row "saved" is
        // true although the check fails: were the version saved regardless, versionSaved would
        // turn true and the comparison with "installed" would fail. That pins the order of check
        // first, version second.
        commit.saveVersion = [&] { return versionSaved = c.saved; };
        QString error;
        // The zip is written anew for each row, since a successful install deletes it.
        const bool installed = InstallDatabaseArchive(archive(zip), folders, commit, &error);
        EXPECT_EQ(installed, c.opens && c.saved) << c.what;
        EXPECT_EQ(seenByCheck, fresh) << c.what; // the check sees the new file in place
        EXPECT_EQ(snapshot(folders.dataFolder()).value(QStringLiteral("services.db")), installed ? fresh : old) << c.what;
        EXPECT_EQ(versionSaved, installed) << c.what;
        // A refused install may leave the archive; it is removed here so that the list below shows
        // just what the install itself left, hidden files included.
        QFile::remove(folders.updatesFolder() + QStringLiteral("DB.ZIP"));
        EXPECT_EQ(QDir(folders.updatesFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList())
            << c.what;
    }
}

namespace {

// One update of a part: the files it brings, the files that stand there now,
// and the setting that holds its version.
struct PartUpdate {
    const char *name;
    const char *versionKey;
    const char *oldVersion; // not below the built-in version of the part
    const char *newVersion;
    // Names here are those inside the zip, while the two maps below use paths from the root:
    // "en/index.htm" in the archive is "help/en/index.htm" there.
    QList<test::ZipEntry> archive;
    QMap<QString, QByteArray> before; // target files now (relative to the root)
    QMap<QString, QByteArray> after;  // the same targets once installed (absent: removed)
    // The installers share this signature, so the same loop over the steps serves the database and
    // the help.
    bool (*install)(const UpdateArchive &, const UpdateFolders &, const InstallCommit &, QString *);
};

// Kill refuses the step and every later one in this process; Fail only that
// step; KillProcess runs the install in a child process that is killed with
// SIGKILL at that step.
enum class Stop { Kill, Fail, KillProcess };

// Where the steps of the install are counted, and the k-th failed. A kill
// refuses every later step too: nothing more reaches the disk, as when the
// process is gone.
struct StepCounter {
    // Counted from 1, because the counter goes up before it is compared; 0 matches no step and
    // lets the install run through.
    int stopAt = 0;
    Stop mode = Stop::Fail;
    int count = 0;
    bool dead = false;
    bool operator()(const char *, const QString &)
    {
        // Once dead, the count stands still. With stopAt 3, Kill leaves count at 3 however many
        // steps follow, while Fail refuses the third and goes on counting.
        if (dead)
            return false;
        if (++count != stopAt)
            return true;
        // SIGKILL cannot be caught, so no destructor or clean-up runs in the child, and the disk
        // stays as the steps before left it.
        if (mode == Stop::KillProcess)
            ::kill(::getpid(), SIGKILL);
        dead = mode == Stop::Kill;
        return false;
    }
};

// The install of one part with every step of it stopped in turn.
class InterruptedInstall : public ::testing::Test
{
protected:
    // A data root with the installed files at their old version, a user's
    // files beside them, and the downloaded archive.
    void prepare(const PartUpdate &part)
    {
        // Seeding comes first so that the part's old files overwrite the seeded ones. The root
        // must exist already; runStoppedAt() creates it.
        QString error;
        ASSERT_TRUE(SeedDataRoot(root->path(), &error)) << error.toStdString();
        for (auto it = part.before.cbegin(); it != part.before.cend(); ++it)
            write(it.key(), it.value());
        // These three belong to the user but have names close to what an install replaces or sets
        // aside, so a recovery that chose by name too broadly would show up in othersOf().
        write(QStringLiteral("DATEN/CUSTOM/services.db"), "the user's own database");
        write(QStringLiteral("DATEN/services.db.old"), "the user's copy");
        write(QStringLiteral("vt.ini.261217"), "the user's copy of the settings");
        // The old version has to reach the disk before the install starts, because the next start
        // reads it from there.
        setVersion(part, QString::fromLatin1(part.oldVersion));
        ASSERT_TRUE(SaveSettings());
        const QByteArray zip = test::makeZip(part.archive);
        archive.path = root->filePath(QStringLiteral("Updates/UPDATE.ZIP"));
        write(QStringLiteral("Updates/UPDATE.ZIP"), zip);
        archive.size = zip.size();
        archive.sha256 = QCryptographicHash::hash(zip, QCryptographicHash::Sha256);
    }

    void write(const QString &relative, const QByteArray &bytes)
    {
        const QString path = root->filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Returns a reference to the global setting, so reading and writing go through the same
    // mapping. A key other than the two named ends up at IDVerDK.
    static QString &setting(const PartUpdate &part)
    {
        // As a QByteArray the key is compared by its text; two plain char pointers would be
        // compared by address.
        const QByteArray key(part.versionKey);
        return key == "IDVerSD" ? RegistryEintraege.IDVerSD : key == "IDVerOH" ? RegistryEintraege.IDVerOH : RegistryEintraege.IDVerDK;
    }

    static void setVersion(const PartUpdate &part, const QString &version) { setting(part) = version; }

    // What the upmanager does: the version goes into the settings once the
    // files are in place, and stays as it was when that fails.
    InstallCommit commitFor(const PartUpdate &part)
    {
        InstallCommit commit;
        // The key and both versions are plain values that can be written down. The saveVersion
        // function below exists just in this process and is gone after a kill, when recovery must
        // still tell the old version from the new.
        commit.version.key = QString::fromLatin1(part.versionKey);
        commit.version.before = QString::fromLatin1(part.oldVersion);
        commit.version.after = QString::fromLatin1(part.newVersion);
        // The part is captured by reference and has to outlive the commit; here it is a local of
        // the test body, which does.
        commit.saveVersion = [&part] {
            setVersion(part, QString::fromLatin1(part.newVersion));
            if (SaveSettings())
                return true;
            // The value in memory goes back as well, so that it does not claim a version the
            // failed save did not store.
            setVersion(part, QString::fromLatin1(part.oldVersion));
            return false;
        };
        return commit;
    }

    // Every file below the root outside "Updates/" but the part's targets,
    // the settings and the program's own temporaries: the user's files.
    QMap<QString, QByteArray> othersOf(const PartUpdate &part) const
    {
        QMap<QString, QByteArray> out;
        QDirIterator it(root->path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString relative = QDir(root->path()).relativeFilePath(it.next());
            // Targets are left out by both maps: "help/de/neu.htm" is in "after" alone and would
            // otherwise look like a new user file once installed.
            if (!relative.startsWith(QLatin1String("Updates/")) && relative != QLatin1String("vt.ini")
                && !part.before.contains(relative) && !part.after.contains(relative)
                && !IsProgramTemporary(it.fileName()))
                out.insert(relative, test::readFile(it.filePath()));
        }
        return out;
    }

    QMap<QString, QByteArray> targetsOf(const PartUpdate &part) const
    {
        QMap<QString, QByteArray> out;
        // A path in both maps is visited twice, which does no harm in a map. A file that is not
        // there is left out, so the result equals "before" only if a newly added page is gone
        // again, not merely empty.
        for (const QString &relative : part.before.keys() + part.after.keys())
            if (QFileInfo::exists(root->filePath(relative)))
                out.insert(relative, test::readFile(root->filePath(relative)));
        return out;
    }

    // The install stopped at step k (mode), then a start: true while k fell
    // within the install.
    bool runStoppedAt(const PartUpdate &part, int k, Stop mode)
    {
        const std::string where = std::string(part.name) + (mode == Stop::Fail ? " failed" : " killed") + " at step "
                                  + std::to_string(k);
        // Each run gets a new root, so that no step inherits what the stop before it left behind.
        root.reset();
        root.emplace();
        prepare(part);
        // Taken after the preparation and before the install: it is the state the user's files
        // must still have after recovery.
        const auto users = othersOf(part);
        StepCounter counter{k, mode};
        QString error;
        if (mode == Stop::KillProcess) {
            // The child works on the same folder on disk but on its own copy of memory. The
            // parent's counter therefore stays at 0, and the exit status has to tell whether step
            // k was reached.
            const pid_t child = ::fork();
            if (child == 0) {
                // The child leaves by _exit, which skips destructors and exit handlers. A normal
                // exit could run clean-up meant for the parent.
                filestep::SetHook(std::ref(counter));
                ::_exit(part.install(archive, UpdateFolders{root->path()}, commitFor(part), &error) ? 0 : 1);
            }
            int status = 0;
            EXPECT_EQ(::waitpid(child, &status, 0), child);
            // No signal means the install ended before step k came up. It must then have
            // succeeded, and false tells the caller that k is past the last step.
            if (!WIFSIGNALED(status)) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << where;
                return false;
            }
            EXPECT_EQ(WTERMSIG(status), SIGKILL) << where;
        } else {
            // Passed by reference, so the count read below is the one the hook has raised; a copy
            // would leave it at 0.
            filestep::SetHook(std::ref(counter));
            const bool installed = part.install(archive, UpdateFolders{root->path()}, commitFor(part), &error);
            // The hook must be gone before the recovery below. After a Kill it would refuse those
            // steps too, and it refers to a counter that ends with this function.
            filestep::SetHook({});
            // With 20 steps and k at 21 the count stops at 20: nothing was refused, so the install
            // must have succeeded. When step k was reached, the return value is not judged; the
            // state on disk decides.
            if (counter.count < k) {
                EXPECT_TRUE(installed) << where << ": " << error.toStdString();
                return false;
            }
        }

        // The next start: recovery, then seeding; then the settings are read.
        EXPECT_TRUE(SeedDataRoot(root->path(), &error)) << where << ": " << error.toStdString();
        // Clears the values the install left in memory, so that the version compared below comes
        // from the settings file, as in a newly started program.
        SetDefaultSettings();
        EXPECT_TRUE(LoadSettings()) << where;
        const QString version = setting(part);
        const auto targets = targetsOf(part);
        // Both outcomes are allowed, since a stop may fall before or after the point where the
        // install counts as done. What must not occur is the version of one with the files of the
        // other.
        if (version == QLatin1String(part.newVersion)) {
            EXPECT_EQ(targets, part.after) << where << ": new version over other files";
        } else {
            EXPECT_EQ(version, QLatin1String(part.oldVersion)) << where;
            EXPECT_EQ(targets, part.before) << where << ": old version over other files";
        }
        // Comparing whole maps finds a lost or changed file and also one that should not have
        // appeared.
        EXPECT_EQ(othersOf(part), users) << where;
        // Nothing of the install is left but the archive, should it not be installed.
        QStringList left = QDir(root->filePath(QStringLiteral("Updates"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        // Removing a name that is not in the list does nothing, so this fits both a finished
        // install and one that was undone.
        left.removeAll(QStringLiteral("UPDATE.ZIP"));
        EXPECT_EQ(left, QStringList()) << where;
        return true;
    }

    void everyStep(const PartUpdate &part)
    {
        for (const Stop mode : {Stop::Kill, Stop::Fail}) {
            // Goes up until a run gets through without reaching step k, so k ends one above the
            // number of steps, hence the k - 1 printed. The lower bound below keeps the test from
            // passing when the hook is hardly called: without a single step the loop would end at
            // once with k at 1.
            int k = 1;
            // A failed ASSERT in prepare() leaves just that function, so the loop has to ask for
            // it here, or it would go on with a half-made root.
            while (runStoppedAt(part, k, mode) && !HasFatalFailure())
                ++k;
            root.reset();
            // Staging, unpacking, checking, the journal, the swap, the
            // version and the clearing up: a good many steps.
            EXPECT_GT(k, 15) << part.name;
            std::printf("%s: %s at each of %d steps\n", part.name, mode == Stop::Kill ? "killed" : "failed", k - 1);
        }
        // A real kill of a process at a few of them: its lock is left behind too.
        for (const int k : {3, 8, 11, 12, 13, 15, 18}) {
            // Each of these numbers has to fall within the install, so an install with fewer than
            // 18 steps fails here and the list needs adjusting.
            ASSERT_TRUE(runStoppedAt(part, k, Stop::KillProcess)) << part.name << " " << k;
            if (HasFatalFailure())
                return;
        }
        root.reset();
    }

    // An optional, so that one test can destroy the root and build it again for each step.
    std::optional<test::TempDataRoot> root;
    UpdateArchive archive;
};

} // namespace

TEST_F(InterruptedInstall, DatabaseAndItsVersionAreOfOneGenerationAfterAStopAtAnyStep)
{
    // The databases are made in a folder of their own, away from the data root, so their scratch
    // files cannot be taken for the user's.
    QTemporaryDir made;
    const QByteArray old = servicesDatabase(made.path(), QStringLiteral("Old"));
    const QByteArray fresh = servicesDatabase(made.path(), QStringLiteral("New"));
    const PartUpdate part{"database", "IDVerSD", "3.0.0.0", "3.0.1.0", {{QStringLiteral("services.db"), fresh}},
                          {{QStringLiteral("DATEN/services.db"), old}}, {{QStringLiteral("DATEN/services.db"), fresh}},
                          &InstallDatabaseArchive};
    everyStep(part);
}

// The new page is in "after" but not in "before": going back means removing it, while the replaced
// page needs its old bytes again. Recovery has to manage both within one install.
TEST_F(InterruptedInstall, HelpAndItsVersionAreOfOneGenerationAfterAStopAtAnyStep)
{
    // One page replaced, one new.
    const PartUpdate part{"help", "IDVerOH", "3.1.0.1", "3.1.1.0",
                          {{QStringLiteral("en/index.htm"), "new help"}, {QStringLiteral("de/neu.htm"), "neue Seite"}},
                          {{QStringLiteral("help/en/index.htm"), "old help"}},
                          {{QStringLiteral("help/en/index.htm"), "new help"}, {QStringLiteral("help/de/neu.htm"), "neue Seite"}},
                          &InstallHelpArchive};
    everyStep(part);
}

TEST(InstallRecovery, LeftoversOfInstallsGoButNothingElseAndNothingWhileAnotherInstallRuns)
{
    test::TempDataRoot root;
    const auto make = [&root](const QString &relative, const QByteArray &bytes) {
        const QString path = root.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // The 32 hex digits are part of the names the installs give their folders. "staging-mine"
    // below has the same beginning without them and must be kept.
    const QString hex = QStringLiteral("0123456789abcdef0123456789abcdef");
    make(QStringLiteral("Updates/staging-db-%1/services.db").arg(hex), "staged");
    // This backup holds an empty folder but no file, so nothing is lost with it and it is expected
    // to go. The one below contains a file and has to stay.
    QDir().mkpath(root.filePath(QStringLiteral("Updates/backup-%1/DATEN").arg(hex)));
    // Kept by a program that wrote no journal: nothing says where it belongs.
    make(QStringLiteral("Updates/backup-fedcba9876543210fedcba9876543210/1"), "a database of an earlier install");
    make(QStringLiteral("Updates/staging-mine/notes.txt"), "the user's");
    make(QStringLiteral("Updates/DB.ZIP"), "downloaded");
    make(QStringLiteral("Updates/.install.journal.veltrane-save-Ab12Cd"), "[Install]");

    // While another process installs, its journal and folders are left alone.
    make(QStringLiteral("Updates/install.journal"), "[Install]\nStaging=Updates/staging-db-" + hex.toLatin1() + "/\n");
    {
        // The lock is held for this block only; the QLockFile destructor releases it, and the next
        // call can then get to work on the same folder.
        QLockFile running(root.filePath(QStringLiteral("Updates/install.lock")));
        ASSERT_TRUE(running.lock());
        // Finding another install at work counts as success, though nothing is cleared: the start
        // may go on.
        ASSERT_TRUE(RecoverInterruptedInstall(root.path()));
        EXPECT_TRUE(QFile::exists(root.filePath(QStringLiteral("Updates/install.journal"))));
        EXPECT_TRUE(QFileInfo::exists(root.filePath(QStringLiteral("Updates/staging-db-%1").arg(hex))));
    }
    // A journal that cannot be read (or names places not its own) is no
    // licence to move anything: it stays and the start is told.
    QString error;
    // The lock is free now, so the journal is read. It names a staging folder and nothing else,
    // which is not enough to act on, and the message has to name the file concerned.
    EXPECT_FALSE(RecoverInterruptedInstall(root.path(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("install.journal"))) << error.toStdString();
    // With the journal out of the way the same call succeeds and clears the staging folder, which
    // shows that the journal alone held it back.
    QFile::remove(root.filePath(QStringLiteral("Updates/install.journal")));

    ASSERT_TRUE(RecoverInterruptedInstall(root.path(), &error)) << error.toStdString();
    // Hidden is needed to see the journal's temporary file, whose name begins with a dot; without
    // it a leftover would go unnoticed.
    QStringList left = QDir(root.filePath(QStringLiteral("Updates"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    // Sorting makes the order independent of the folder listing. Capitals come before small
    // letters, so "DB.ZIP" is first.
    left.sort();
    EXPECT_EQ(left, (QStringList{QStringLiteral("DB.ZIP"), QStringLiteral("backup-fedcba9876543210fedcba9876543210"),
                           QStringLiteral("staging-mine")}));
}

// Why a downloaded file is refused before it is unpacked, in the interface
// language: one row per reason and language.
TEST(UpdateCheck, ARefusedDownloadSaysWhyInTheUsersLanguage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("DB.ZIP"));
    // The text is exactly 12 bytes long, the number the size messages below quote.
    const QByteArray bytes = "twelve bytes";
    test::writeFile(path, bytes);
    const QByteArray sha256 = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    // A proper hash of other bytes: it has the right length, so the values themselves must be
    // compared.
    const QByteArray otherSha256 = QCryptographicHash::hash("other", QCryptographicHash::Sha256);
    enum Fault { Unreadable, WrongSize, BadChecksum };
    const struct {
        Fault fault;
        int language;
        const char *expected;
    } cases[] = {
        {Unreadable, LangEnglish, "The downloaded file cannot be read."},
        {Unreadable, LangGerman, "Die heruntergeladene Datei kann nicht gelesen werden."},
        {Unreadable, LangFrench, "Le fichier téléchargé ne peut pas être lu."},
        {WrongSize, LangEnglish, "The downloaded file has 12 bytes instead of 4096."},
        {WrongSize, LangGerman, "Die heruntergeladene Datei hat 12 Bytes statt 4096."},
        {WrongSize, LangFrench, "Le fichier téléchargé fait 12 octets au lieu de 4096."},
        {BadChecksum, LangEnglish, "The downloaded file does not match its checksum."},
        {BadChecksum, LangGerman, "Die heruntergeladene Datei stimmt nicht mit ihrer Prüfsumme überein."},
        {BadChecksum, LangFrench, "Le fichier téléchargé ne correspond pas à sa somme de contrôle."},
    };
    // One open file serves all rows, so each check has to work wherever an earlier one left the
    // read position. The last call depends on it too, as its hash covers the content from the
    // first byte.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        LanguageDispatcher::instance().setActiveLanguage(c.language);
        QString error;
        // -1 is not a valid descriptor, so reading fails without a file having to be made
        // unreadable, which would not work for a user with full rights.
        const int fd = c.fault == Unreadable ? -1 : file.handle();
        // Each row has one fault only: with the wrong size the checksum is right, and the other
        // way round, so the message can be put down to a single cause.
        EXPECT_FALSE(VerifyOpenFile(fd, c.fault == WrongSize ? 4096 : bytes.size(),
                                    c.fault == BadChecksum ? otherSha256 : sha256, &error));
        EXPECT_EQ(error.toStdString(), c.expected);
    }
    // The language is global to the process; it is set back so that tests running later do not get
    // French texts.
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
    QString error;
    // The counterpart to the refusals: the same file with its true size and hash is accepted.
    EXPECT_TRUE(VerifyOpenFile(file.handle(), bytes.size(), sha256, &error)) << error.toStdString();
}
