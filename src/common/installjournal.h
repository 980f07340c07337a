#pragma once

#include <QList>
#include <QLockFile>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>

namespace vt {

// Where an install's version is written once its files are in place.
struct InstalledVersion {
    QString file = QStringLiteral("vt.ini"); // relative to the data root
    QString section = QStringLiteral("Sdt");
    QString key;    // "IDVerSD", "IDVerOH", "IDVerDK"
    QString before; // the version installed now
    QString after;  // the version the install brings
};

struct InstallJournal;

// An install of update files as one step that no crash can cut in two.
// Before the first file is moved, a journal ("Updates/install.journal",
// written atomically and flushed) names every target, whether it existed,
// where its staged successor lies, the backup folder that takes the replaced
// files under their own paths, and both versions. The version is written
// only once every file is in place (and, for the database, has opened); then
// the backups, the staging folder and the journal go. A start that finds a
// journal (RecoverInterruptedInstall) puts the backups back unless the new
// version was written, so the files and the version always belong to one
// generation. Every step goes through filestep (common/safefile.h).
class InstallTransaction
{
public:
    InstallTransaction(const QString &root, InstalledVersion version);
    // An install neither committed nor rolled back is rolled back.
    ~InstallTransaction();
    InstallTransaction(const InstallTransaction &) = delete;
    InstallTransaction &operator=(const InstallTransaction &) = delete;

    // Moves each staged file (first, an absolute path inside stagingFolder)
    // over its target (second, relative to the root). The staging folder
    // belongs to the transaction from here on. On failure everything is put
    // back and the result is false.
    bool swapIn(const QString &stagingFolder, const QList<QPair<QString, QString>> &moves, QString *error);
    // Writes the new version with saveVersion (nothing when empty), then
    // removes the backups, the staging folder and the journal. When the
    // version cannot be written, the old files are put back: false.
    bool commit(const std::function<bool()> &saveVersion, QString *error);
    // Puts every replaced file back and removes the new ones, the staging
    // and backup folders and the journal. False (with *error naming the
    // backup) when a file cannot be put back; the journal then stays for the
    // next start.
    bool rollBack(QString *error);

private:
    QString m_root;
    std::unique_ptr<InstallJournal> m_journal;
    std::unique_ptr<QLockFile> m_lock;
    bool m_open = false;
};

// The journal's path below the data root.
QString InstallJournalPath(const QString &root);

// Run at start before anything is seeded: completes (when the new version
// was written) or undoes an install that a crash interrupted, then removes
// the staging folders, empty backup folders and temporaries that installs
// left in "Updates/". Nothing is done while another process installs. False
// (with *error naming where the backups are) when a file cannot be put back;
// the journal then stays.
bool RecoverInterruptedInstall(const QString &root, QString *error = nullptr);

} // namespace vt
