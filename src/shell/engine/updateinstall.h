#pragma once

#include "common/installjournal.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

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

// What an install does besides moving its files into place. The files move
// as one journaled step (InstallTransaction): should the program end on the
// way, the next start completes the install or puts the old files back.
struct InstallCommit {
    InstalledVersion version; // the setting that holds the part's version, now and after
    // After the swap: do the new files work? False (with *why) puts the old
    // ones back. Empty: nothing to check.
    std::function<bool(QString *why)> check;
    // Writes the new version into the settings once the files are in place
    // (and checked); false puts the old files back. Empty: nothing to write.
    std::function<bool()> saveVersion;
};

// Each installer checks the archive on the open file it then unpacks into a
// staging folder under "Updates/", validates what it found, and only then
// moves it into place as one step with the version (InstallCommit); on any
// failure the installed files and the version stay as they were and the
// staging folder is removed. The archive is deleted only after a successful
// install.

// The standard database: only files directly in the archive's top level (or
// under "DATEN/") whose name ends in ".db" are taken, each must open as a
// services database with every table and column the program reads; "CUSTOM"
// is never touched.
bool InstallDatabaseArchive(const UpdateArchive &archive, const UpdateFolders &folders, const InstallCommit &commit,
                            QString *error);

// Help pages: only into "help/<en|de|fr>/", only .htm/.html/.css/.png/.jpg/.gif/.svg files.
bool InstallHelpArchive(const UpdateArchive &archive, const UpdateFolders &folders, const InstallCommit &commit,
                        QString *error);

// The documentation: everything of the archive into "dokumentation/".
bool InstallDocumentationArchive(const UpdateArchive &archive, const UpdateFolders &folders, const InstallCommit &commit,
                                 QString *error);

// The program: unpacks into "Updates/program/" and returns the path of the
// new program file (the archive must hold exactly one regular file named
// "orvanta", in any case), made executable.
bool StageProgramArchive(const UpdateArchive &archive, const UpdateFolders &folders, QString *newProgram,
                         QString *error);

// Swaps newProgram in for program (a copy beside the program under a name
// only this program makes, then a rename over it), keeping the program's
// permissions. Used by the upgrader.
bool ReplaceProgramFile(const QString &program, const QString &newProgram, QString *error);

// A program update the upgrader could not finish leaves its reason in a note
// under "Updates/" of the program folder, which the program says at its next
// start (and then removes). False when the note cannot be written.
QString UpgraderNotePath(const QString &programFolder);
bool LeaveUpgraderNote(const QString &programFolder, const QString &reason, QString *error = nullptr);
// The note's reason (empty when there is none), and the note goes. Only a
// small regular file counts as a note; nothing else there is touched.
QString TakeUpgraderNote(const QString &programFolder);

} // namespace vt
