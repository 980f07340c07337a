/*
 * Installs downloaded update archives for the service database, the help, the documentation and
 * the program itself. Each archive is opened once, checked for size and SHA-256, and unpacked
 * below the updates folder before any installed file is touched. The first three kinds share
 * installStaged, where a pick function maps staged files to targets and a transaction moves them
 * in together with the version. The program is only staged here; ReplaceProgramFile puts it in
 * place as a separate step. The note functions carry a failure text from one run to a later one
 * through a file.
 */
#include "shell/engine/updateinstall.h"

#include "common/regularfile.h"
#include "common/safefile.h"
#include "common/stringtable.h"
#include "data/servicedatabase.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

#include <archive.h>
#include <archive_entry.h>
#include <nettle/sha2.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>

namespace vt {

namespace {

// Always returns false, so a caller can set the reason and leave in one statement; error may be
// null.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// The update manager shows these reasons inside its own messages.
QString reason(const char *id)
{
    return StringTable(QStringLiteral("upmanager")).text(QString::fromLatin1(id));
}

QString archiveText(archive *a)
{
    return QString::fromUtf8(archive_error_string(a));
}

// A name inside an archive that may become a path below the target.
bool safeEntryName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.size() > 1024)
        return false;
    // Refuses control characters and the backslash, so a name like "..\x" cannot pass as one
    // harmless-looking segment.
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c == QLatin1Char('\\') || c.unicode() == 0x7f)
            return false;
    QString trimmed = name;
    // Folder entries end with a slash, which would otherwise give an empty last segment.
    // "help/de/" passes, while "help//de" and "help/../x" are refused by the loop below.
    while (trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    for (const QString &segment : trimmed.split(QLatin1Char('/')))
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            return false;
    return true;
}

// Frees the libarchive handle on each return path of the extraction; freeing also closes it.
struct ArchiveReader {
    archive *a = archive_read_new();
    ~ArchiveReader() { archive_read_free(a); }
};
struct ArchiveWriter {
    archive *a = archive_write_disk_new();
    ~ArchiveWriter() { archive_write_free(a); }
};

// A fresh staging folder below "Updates/", removed again when the install
// is over (or at the next start, should the program end before).
class Staging
{
public:
    // The random part of the name keeps two installs, or one and the leftovers of another, out of
    // each other's folder.
    Staging(const UpdateFolders &folders, const QString &kind)
        : m_path(folders.updatesFolder() + QStringLiteral("staging-%1-%2/").arg(kind, QUuid::createUuid().toString(QUuid::Id128)))
    {
        m_ok = filestep::MakePath(m_path);
    }
    // Runs on success and failure alike, so staged files that were not moved into place go with
    // the folder.
    ~Staging() { filestep::RemoveTree(m_path); }
    bool ok() const { return m_ok; }
    const QString &path() const { return m_path; }

private:
    QString m_path;
    bool m_ok = false;
};

// Opens the archive, checks it and unpacks it into the staging folder.
bool unpackVerified(const UpdateArchive &archive, const QString &target, QString *error)
{
    // Its size is known: a bigger file, or one that is not regular, is not it.
    QFile file;
    QString why;
    const FileReadResult opened = openRegularFile(archive.path, archive.size, file, &why);
    if (opened != FileReadResult::Ok)
        return fail(error, fileReadMessage(opened, archive.path, archive.size, why));
    // The same descriptor is checked and then unpacked, so a file put at the path in between is
    // not picked up. It belongs to the QFile and stays valid until this function returns.
    const int fd = file.handle();
    if (!VerifyOpenFile(fd, archive.size, archive.sha256, error))
        return false;
    if (!filestep::Allowed("extract", target))
        return fail(error, reason("InstCannotUnpackInto").arg(QDir::toNativeSeparators(target)));
    return ExtractArchiveSecurely(fd, target, error);
}

QStringList filesBelow(const QString &folder)
{
    QStringList out;
    // Links are left out and hidden files included. Sorting makes the order of the moves
    // independent of the order in which the file system lists them.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    out.sort();
    return out;
}

// The file must pass SQLite's own check and hold the three tables with
// every column the program reads.
bool isServicesDatabase(const QString &path)
{
    // Qt keeps connections in one table by name, so a random name avoids replacing a connection
    // already in use.
    const QString name = QStringLiteral("vt-update-check-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    bool ok = false;
    {
        // The handle and the query live in this inner block because removeDatabase below expects
        // that nothing uses the connection any more.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery check(db);
            // quick_check answers with a single row "ok" for a sound file and with descriptions of
            // the damage otherwise.
            ok = check.exec(QStringLiteral("PRAGMA quick_check")) && check.next()
                 && check.value(0).toString() == QLatin1String("ok");
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (!ok)
        return false;
    // The tables are checked by the reader the program itself opens them with,
    // which wants the file under its standard name.
    const QString folder = QFileInfo(path).absolutePath() + QStringLiteral("/check-%1/").arg(QUuid::createUuid().toString(QUuid::Id128));
    const QString link = folder + QLatin1String(kServiceDatabaseFile);
    // A link gives the file its standard name without copying it. The folder has a random name of
    // its own, so several databases in one archive can be checked in turn.
    if (!filestep::MakePath(folder) || !filestep::Allowed("link", link) || !QFile::link(path, link)) {
        filestep::RemoveTree(folder);
        return false;
    }
    // The connection name is free again after removeDatabase above and is used a second time.
    ok = OpenServiceDatabase(name, folder, DatabaseAccess::Shared);
    if (ok)
        CloseServiceDatabase(name);
    filestep::RemoveTree(folder);
    return ok;
}

// Unpacks the checked archive into a staging folder, lets pick choose which
// staged files go where (false with *error refuses the update; the targets
// are relative to the program folder), and moves them into place as one step
// with the version; the archive is deleted once everything is in place.
using StagedMoves = QList<QPair<QString, QString>>;
// The order matters: unpack and check, choose the files, swap them in, run the caller's check on
// the installed state, then commit with the version. A failure before the swap leaves the program
// folder as it was.
bool installStaged(const UpdateArchive &archive, const UpdateFolders &folders, const QString &kind,
                   const std::function<bool(const QString &staged, const QString &relative, StagedMoves &moves, QString *error)> &pick,
                   const QString &nothingText, const InstallCommit &commit, QString *error)
{
    // Declared first so that it outlives the transaction, which takes its files from this folder.
    Staging staging(folders, kind);
    if (!staging.ok())
        return fail(error, reason("InstNoFolderBelow").arg(QDir::toNativeSeparators(folders.updatesFolder())));
    if (!unpackVerified(archive, staging.path(), error))
        return false;
    StagedMoves moves;
    // The list is complete before the first pick, so check folders made by a pick do not show up
    // in it. A pick that returns true without adding a move just skips the file.
    for (const QString &relative : filesBelow(staging.path()))
        if (!pick(staging.path(), relative, moves, error))
            return false;
    // An archive with no fitting file is an error, so its version is not recorded as installed.
    if (moves.isEmpty())
        return fail(error, nothingText);
    InstallTransaction install(folders.programFolder, commit.version);
    if (!install.swapIn(staging.path(), moves, error))
        return false;
    QString why;
    // The check is optional and runs with the new files in place but not yet committed, so they
    // can still be rolled back. If the undo fails too, its reason is added to the first one.
    if (commit.check && !commit.check(&why)) {
        QString undoError;
        if (!install.rollBack(&undoError))
            why += QLatin1Char(' ') + undoError;
        return fail(error, why);
    }
    if (!install.commit(commit.saveVersion, error))
        return false;
    // Deleted only after the commit, so the download is still there when an earlier step fails.
    // The result is not looked at, as the update itself is complete.
    filestep::Remove(archive.path);
    return true;
}

} // namespace

// Expects the raw 32 bytes of the digest in sha256, not hexadecimal text. On success the
// descriptor stands at the start again, ready for the unpacker.
bool VerifyOpenFile(int fd, qint64 size, const QByteArray &sha256, QString *error)
{
    struct stat st {};
    // Rewinds first, so the hash covers the whole file wherever the descriptor stood.
    if (fd < 0 || ::fstat(fd, &st) != 0 || ::lseek(fd, 0, SEEK_SET) != 0)
        return fail(error, reason("InstUnreadable"));
    // Comparing the size is cheap and spares hashing a download that was cut short.
    if (qint64(st.st_size) != size)
        return fail(error, reason("InstWrongSize").arg(qint64(st.st_size)).arg(size));
    sha256_ctx ctx;
    sha256_init(&ctx);
    char buffer[65536];
    qint64 total = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0)
            return fail(error, reason("InstUnreadable"));
        if (n == 0)
            break;
        sha256_update(&ctx, size_t(n), reinterpret_cast<const uint8_t *>(buffer));
        total += n;
    }
    QByteArray digest(SHA256_DIGEST_SIZE, '\0');
    sha256_digest(&ctx, SHA256_DIGEST_SIZE, reinterpret_cast<uint8_t *>(digest.data()));
    // Rewinds for the next reader. The count of bytes read is compared as well, since the file
    // could have grown or shrunk after fstat.
    if (::lseek(fd, 0, SEEK_SET) != 0 || total != size)
        return fail(error, reason("InstUnreadable"));
    if (digest != sha256)
        return fail(error, reason("InstBadChecksum"));
    return true;
}

// Unpacks entry by entry and stops at the first one that breaks a rule. What was written until
// then stays in the target, so the callers unpack into a folder of their own and remove it on
// failure.
bool ExtractArchiveSecurely(int fd, const QString &target, QString *error, const ExtractLimits &limits)
{
    QString root = QDir(target).absolutePath();
    if (!QDir().mkpath(root))
        return fail(error, reason("InstCannotCreate").arg(QDir::toNativeSeparators(root)));
    ArchiveReader reader;
    ArchiveWriter writer;
    // Only ZIP is enabled, so other formats fail even though libarchive knows them.
    archive_read_support_format_zip(reader.a);
    // Entry names are checked above and then placed below the target by an
    // absolute path of our own, so absolute paths are allowed to the writer.
    archive_write_disk_set_options(writer.a, ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_SYMLINKS
                                                 | ARCHIVE_EXTRACT_NO_OVERWRITE);
    // Reads from the descriptor's current position, which is why the check before it rewinds. The
    // descriptor is not closed by libarchive.
    if (archive_read_open_fd(reader.a, fd, 65536) != ARCHIVE_OK)
        return fail(error, reason("InstArchiveUnreadable").arg(archiveText(reader.a)));
    qint64 entries = 0, bytes = 0;
    archive_entry *entry = nullptr;
    for (;;) {
        const int r = archive_read_next_header(reader.a, &entry);
        if (r == ARCHIVE_EOF)
            break;
        // Warnings count as damage too, because anything but ARCHIVE_OK is refused.
        if (r != ARCHIVE_OK)
            return fail(error, reason("InstArchiveDamaged").arg(archiveText(reader.a)));
        // Folders count as entries, and exactly maxEntries are still accepted.
        if (++entries > limits.maxEntries)
            return fail(error, reason("InstTooManyFiles"));
        const char *utf8 = archive_entry_pathname_utf8(entry);
        // When the name cannot be given as UTF-8, the stored bytes are tried. If both are missing,
        // the name is empty and the next test refuses it.
        const QString name = QString::fromUtf8(utf8 ? utf8 : archive_entry_pathname(entry));
        const auto type = archive_entry_filetype(entry);
        // Only regular files and folders are let through. Links could lead later entries out of
        // the target, and devices or pipes have no place in an update.
        if (!safeEntryName(name) || archive_entry_hardlink(entry) || archive_entry_symlink(entry)
            || (type != AE_IFREG && type != AE_IFDIR))
            return fail(error, reason("InstBadEntry").arg(name.left(200)));
        const QByteArray full = QFile::encodeName(root + QLatin1Char('/') + name);
        archive_entry_copy_pathname(entry, full.constData());
        // The permissions in the archive are dropped: folders get 0755 and files 0644, so nothing
        // arrives executable or with special bits.
        archive_entry_set_perm(entry, type == AE_IFDIR ? 0755 : 0644);
        if (archive_write_header(writer.a, entry) != ARCHIVE_OK)
            return fail(error, reason("InstCannotUnpackEntry").arg(name.left(200), archiveText(writer.a)));
        const void *block = nullptr;
        size_t length = 0;
        la_int64_t offset = 0;
        for (;;) {
            const int d = archive_read_data_block(reader.a, &block, &length, &offset);
            if (d == ARCHIVE_EOF)
                break;
            if (d != ARCHIVE_OK)
                return fail(error, reason("InstArchiveDamaged").arg(archiveText(reader.a)));
            // Counts the data really unpacked over all entries, not the sizes the archive claims,
            // and does so before writing. With a limit of 100, blocks of 60 and 60 end the work
            // before the second is written.
            bytes += qint64(length);
            if (bytes > limits.maxBytes)
                return fail(error, reason("InstTooBig"));
            if (archive_write_data_block(writer.a, block, length, offset) != ARCHIVE_OK)
                return fail(error, reason("InstCannotUnpackEntry").arg(name.left(200), archiveText(writer.a)));
        }
        // Finishing can fail although each block was written, so its result is checked as well.
        if (archive_write_finish_entry(writer.a) != ARCHIVE_OK)
            return fail(error, reason("InstCannotUnpack").arg(name.left(200)));
    }
    return true;
}

bool InstallDatabaseArchive(const UpdateArchive &archive, const UpdateFolders &folders, const InstallCommit &commit,
                            QString *error)
{
    auto pick = [](const QString &staged, const QString &relative, StagedMoves &moves, QString *error) {
        QString name = relative;
        // Archives may hold the files with or without the folder. "daten/x.db" and "x.db" both
        // become "DATEN/x.db", with the folder spelled as the program expects.
        if (name.startsWith(QLatin1String("DATEN/"), Qt::CaseInsensitive))
            name = name.mid(6);
        // Only the standard database's own files; the user's database is never replaced.
        if (name.contains(QLatin1Char('/')) || !name.endsWith(QLatin1String(".db"), Qt::CaseInsensitive))
            return true;
        // One unusable database refuses the whole update, including good ones picked before it,
        // since nothing has been moved yet.
        if (!isServicesDatabase(staged + relative))
            return fail(error, reason("InstNoUsableDatabase").arg(name));
        moves.append({staged + relative, QStringLiteral("DATEN/") + name});
        return true;
    };
    return installStaged(archive, folders, QStringLiteral("db"), pick, reason("InstNoDatabase"), commit,
                         error);
}

bool InstallHelpArchive(const UpdateArchive &archive, const UpdateFolders &folders, const InstallCommit &commit,
                        QString *error)
{
    static const QStringList languages = {QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("fr")};
    static const QStringList kinds = {QStringLiteral("htm"), QStringLiteral("html"), QStringLiteral("css"), QStringLiteral("png"),
                                      QStringLiteral("jpg"), QStringLiteral("gif"), QStringLiteral("svg")};
    // The two lists are static, so the lambda uses them without capturing them. It never refuses;
    // files that do not fit are left in staging.
    auto pick = [](const QString &staged, const QString &relative, StagedMoves &moves, QString *) {
        QString name = relative;
        if (name.startsWith(QLatin1String("help/"), Qt::CaseInsensitive))
            name = name.mid(5);
        const QStringList parts = name.split(QLatin1Char('/'));
        // Exactly one language folder and one file name are accepted, so deeper folders are
        // skipped. "Help/DE/Index.HTM" goes to "help/de/Index.HTM": the language is lowered, the
        // file name keeps its case.
        if (parts.size() == 2 && languages.contains(parts.at(0).toLower())
            && kinds.contains(QFileInfo(parts.at(1)).suffix().toLower()))
            moves.append({staged + relative, QStringLiteral("help/") + parts.at(0).toLower() + QLatin1Char('/') + parts.at(1)});
        return true;
    };
    return installStaged(archive, folders, QStringLiteral("help"), pick, reason("InstNoHelp"),
                         commit, error);
}

bool InstallDocumentationArchive(const UpdateArchive &archive, const UpdateFolders &folders, const InstallCommit &commit,
                                 QString *error)
{
    // Takes every file with its folders unchanged; the relative path comes from entry names
    // already checked during unpacking.
    auto pick = [](const QString &staged, const QString &relative, StagedMoves &moves, QString *) {
        moves.append({staged + relative, QStringLiteral("dokumentation/") + relative});
        return true;
    };
    return installStaged(archive, folders, QStringLiteral("doc"), pick, reason("InstNoDocumentation"),
                         commit, error);
}

// Uses a fixed folder without the Staging class, because the unpacked program has to remain there
// after this function returns.
bool StageProgramArchive(const UpdateArchive &archive, const UpdateFolders &folders, QString *newProgram, QString *error)
{
    const QString target = folders.updatesFolder() + QStringLiteral("program/");
    // Leftovers of an earlier attempt must go: the unpacker does not overwrite files, and an extra
    // file would fail the test for a single one.
    QDir(target).removeRecursively();
    if (!QDir().mkpath(target))
        return fail(error, reason("InstCannotCreate").arg(QDir::toNativeSeparators(target)));
    if (!unpackVerified(archive, target, error)) {
        QDir(target).removeRecursively();
        return false;
    }
    const QStringList files = filesBelow(target);
    // The archive must hold the program and nothing else; the name may differ in case, and the
    // path handed out keeps the archive's spelling.
    if (files.size() != 1 || files.first().compare(QLatin1String("orvanta"), Qt::CaseInsensitive) != 0) {
        QDir(target).removeRecursively();
        return fail(error, reason("InstProgramAlone"));
    }
    const QString program = target + files.first();
    // Amounts to 0755. Unpacking gave the file 0644, so without this step it could not be started.
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                       | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    QFile::remove(archive.path);
    if (newProgram)
        *newProgram = program;
    return true;
}

bool ReplaceProgramFile(const QString &program, const QString &newProgram, QString *error)
{
    const QFileInfo old(program);
    // Only an existing file is replaced, so a wrong path does not create a new program somewhere
    // else.
    if (!old.isFile())
        return fail(error, reason("InstNotProgram").arg(QDir::toNativeSeparators(program)));
    // The program's own permissions (it is executable) carry over.
    QByteArray bytes;
    // The new program is held whole in memory before the old one is touched, so a read error
    // leaves the old file as it was.
    if (readRegularFile(newProgram, ExtractLimits().maxBytes, bytes) != FileReadResult::Ok)
        return fail(error, reason("InstCannotRead").arg(QDir::toNativeSeparators(newProgram)));
    return WriteFileAtomically(program, bytes, error);
}

QString UpgraderNotePath(const QString &programFolder)
{
    return UpdateFolders{programFolder}.updatesFolder() + QStringLiteral("upgrader-failed.txt");
}

bool LeaveUpgraderNote(const QString &programFolder, const QString &reason, QString *error)
{
    QDir().mkpath(UpdateFolders{programFolder}.updatesFolder()); // a failure fails the write, which says why
    // Here reason is the parameter, which hides the function of the same name.
    return WriteFileAtomically(UpgraderNotePath(programFolder), reason.toUtf8(), error);
}

// Reads the note and removes it, so a failure is reported once. An empty result means that there
// is no note.
QString TakeUpgraderNote(const QString &programFolder)
{
    const QString path = UpgraderNotePath(programFolder);
    // Anything but a small regular file there is not the upgrader's note and
    // is left alone.
    QByteArray bytes;
    if (readRegularFile(path, 64 * 1024, bytes, nullptr, FileLinks::Refuse) != FileReadResult::Ok)
        return {};
    filestep::Remove(path);
    const QString reason = QString::fromUtf8(bytes).trimmed();
    // An empty note still tells of a failure, so its path is returned in place of the missing
    // text.
    return reason.isEmpty() ? QDir::toNativeSeparators(path) : reason;
}

} // namespace vt
