#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <functional>

namespace vt {

// What a save does with a symbolic link at its path: Follow writes the file
// the link leads to (see below); Replace puts the new file in the link's
// place and leaves whatever it pointed to untouched.
enum class LinkAtPath { Follow, Replace };

// Writes bytes to path so that a crash at any moment leaves either the old
// file or the new one: the bytes go to a temporary in the same folder, every
// write is checked, the file is flushed to disk and renamed over path, and
// the folder is flushed too. The temporary's name is one only this program
// makes (IsProgramTemporary). Only a regular file is replaced, or a new one
// made: a link is followed only to a regular file (or to nothing yet), and a
// folder, device, FIFO or socket at path or behind a link is refused. The new
// file keeps the permissions of the one it replaces; ownerOnly makes it
// readable by its owner alone in any case. On failure the old file is whole
// and *error names the file and the reason.
bool WriteFileAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr, bool ownerOnly = false,
                         LinkAtPath links = LinkAtPath::Follow);

// Why a write failed with the system's error number, in the interface
// language where the reason is one a user can act on (no space, file too
// large, no permission, ...); the system's words otherwise.
QString SaveFailureReason(int error);

// The same save for writers that stream into a QIODevice: nothing replaces
// the target until commit() has found every write and the sync good. A write
// that fails fails the commit; without commit() the temporary goes and the
// old file stays. errorString() names the file and the reason.
class AtomicSaveFile : public QIODevice
{
public:
    explicit AtomicSaveFile(const QString &path, bool ownerOnly = false, LinkAtPath links = LinkAtPath::Follow);
    ~AtomicSaveFile() override;

    // Only WriteOnly; refuses what WriteFileAtomically refuses.
    bool open(OpenMode mode) override;
    bool commit();
    void cancelWriting();
    QString fileName() const { return m_path; }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override;

private:
    bool failed(const QString &why);
    void discard();

    QString m_path;
    QString m_target;
    QString m_temporary;
    bool m_ownerOnly = false;
    LinkAtPath m_links = LinkAtPath::Follow;
    unsigned m_mode = 0;
    int m_fd = -1;
    bool m_writeFailed = false;
};

// Why a write failed with this errno, in the interface language, for the
// causes a user can act on (no space, a file too large, no permission, a
// read-only disk, no folder); "" for any other.
QString SaveReasonText(int error);
// name, cut at a character (never below its first one) so that its bytes
// and reservedBytes more fit the folder's limit on names.
QString NameWithinFolderLimit(const QString &folder, const QString &name, qsizetype reservedBytes);

// Whether a file name is that of a temporary of WriteFileAtomically:
// "." + the target's name + ".veltrane-save-" + six letters or digits. A
// target's name too long for that within the folder's limit on names is cut
// (never below its first character).
bool IsProgramTemporary(const QString &fileName);

// Lets a write past the process's file-size limit (RLIMIT_FSIZE, set by a
// shell's "ulimit -f" or a service manager) fail with EFBIG, which every save
// reports as a file too large, instead of ending the program by SIGXFSZ with
// the user's work unsaved and a temporary left. Each program calls it first
// thing at start.
void PrepareProcessForSaves();

// Removes the temporaries that saves into folder left when they were killed.
// Only the program's own names go, and only those older than ten minutes:
// the other program of the suite may be saving right now.
void RemoveStaleTemporaries(const QString &folder);

// Moves a file the program cannot read out of the way of the new one it is
// about to write there: "<name>.unreadable-YYYY-MM-DD-hhmmss" beside it
// (local time), with "-2", "-3", ... appended when that name is taken; no
// existing file is ever replaced. The file itself stays as it was. Returns
// the new path; empty (with *error) when it could not be moved.
QString KeepUnreadableFile(const QString &path, QString *error = nullptr);

// Tells the user that a file was kept so, in a warning in the interface
// language (from the UI thread); IniFile::save calls it.
void ReportKeptFile(const QString &path, const QString &keptAs);

// The single steps of multi-step file changes (an atomic save, an update
// install) go through here, so that a test can fail any one of them, or stop
// there as if the process had been killed, and check what a restart finds.
// The hook is asked before each step with its name and path; false makes the
// step fail without doing anything. Without a hook every step runs.
namespace filestep {
using Hook = std::function<bool(const char *step, const QString &path)>;
void SetHook(Hook hook);
bool Allowed(const char *step, const QString &path);
bool MakePath(const QString &folder);
// rename(2): replaces an existing file at to.
bool Rename(const QString &from, const QString &to);
// Removes a file or a link (never what a link points to).
bool Remove(const QString &path);
bool RemoveTree(const QString &folder);
} // namespace filestep

} // namespace vt
