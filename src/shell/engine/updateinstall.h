#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace vt {

// Limits of what an update archive may unpack to.
struct ExtractLimits {
    qint64 maxEntries = 20000;
    qint64 maxBytes = qint64(1) << 30; // 1 GiB unpacked
};

// Checks that the open file has the given size and SHA-256; the file is left
// at its start so that the same open file can be unpacked.
bool VerifyOpenFile(int fd, qint64 size, const QByteArray &sha256, QString *error);

// Unpacks the zip (or other libarchive format) read from fd into target, an
// empty folder. Only regular files and folders are written; entries with "..",
// absolute paths, links, devices or names outside target refuse the whole
// archive, as do more entries or bytes than the limits allow.
bool ExtractArchiveSecurely(int fd, const QString &target, QString *error, const ExtractLimits &limits = {});

// Where the installers work.
struct UpdateFolders {
    QString programFolder; // the data root, ending in "/"
    QString updatesFolder() const { return programFolder + QStringLiteral("Updates/"); }
    QString dataFolder() const { return programFolder + QStringLiteral("DATEN/"); }
    QString helpFolder() const { return programFolder + QStringLiteral("help/"); }
    QString documentationFolder() const { return programFolder + QStringLiteral("dokumentation/"); }
};

// A downloaded file with what the update list says of it.
struct UpdateArchive {
    QString path;
    qint64 size = 0;
    QByteArray sha256;
};

// What a swap replaced: each replaced file moved under a name of its own into
// a backup folder below "Updates/", and each file that was new. Until it is
// discarded, restore() puts the installed files back as they were.
class UpdateBackup
{
public:
    UpdateBackup() = default;
    UpdateBackup(const UpdateBackup &) = delete;
    UpdateBackup &operator=(const UpdateBackup &) = delete;
    ~UpdateBackup(); // keeps what it holds: a later start may still need it

    bool isEmpty() const { return m_entries.isEmpty(); }
    // Removes the new files and moves every replaced one back.
    bool restore(QString *error = nullptr);
    // Deletes the kept files: the new ones are in use.
    void discard();

private:
    friend bool SwapInFiles(const QList<QPair<QString, QString>> &, const UpdateFolders &, UpdateBackup &, QString *);
    struct Entry {
        QString target;
        QString backup; // empty: the target was new
    };
    QList<Entry> m_entries;
    QString m_folder;
};

// Moves each staged file (first) over its target (second). Replaced files go
// into a fresh backup folder below "Updates/"; nothing of the target folders
// is deleted or renamed in place, so a user's "<name>.old" stays. On a failure
// everything is put back.
bool SwapInFiles(const QList<QPair<QString, QString>> &moves, const UpdateFolders &folders, UpdateBackup &backup,
                 QString *error);

// Each installer checks the archive on the open file it then unpacks into a
// staging folder under "Updates/", validates what it found, and only then
// moves it into place; on any failure the installed files stay as they were
// and the staging folder is removed. The archive is deleted only after a
// successful install.

// The standard database: only files directly in the archive's top level (or
// under "DATEN/") whose name ends in ".db" are taken, each must open as a
// services database with every table and column the program reads; "CUSTOM"
// is never touched. The replaced files stay in *backup until the caller has
// opened the new database (discard) or could not (restore).
bool InstallDatabaseArchive(const UpdateArchive &archive, const UpdateFolders &folders, QString *error,
                            UpdateBackup *backup = nullptr);

// Help pages: only into "help/<en|de|fr>/", only .htm/.html/.css/.png/.jpg/.gif/.svg files.
bool InstallHelpArchive(const UpdateArchive &archive, const UpdateFolders &folders, QString *error);

// The documentation: everything of the archive into "dokumentation/".
bool InstallDocumentationArchive(const UpdateArchive &archive, const UpdateFolders &folders, QString *error);

// The program: unpacks into "Updates/program/" and returns the path of the
// new program file (the archive must hold exactly one regular file named
// "orvanta", in any case), made executable.
bool StageProgramArchive(const UpdateArchive &archive, const UpdateFolders &folders, QString *newProgram,
                         QString *error);

// Swaps newProgram in for program (a copy beside the program, then a rename
// over it), keeping the program's permissions. Used by the upgrader.
bool ReplaceProgramFile(const QString &program, const QString &newProgram, QString *error);

} // namespace vt
