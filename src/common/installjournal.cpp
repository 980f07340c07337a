#include "common/installjournal.h"

#include "common/inifile.h"
#include "common/safefile.h"
#include "common/settingsstore.h"
#include "common/stringtable.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <QUuid>

namespace vt {

struct InstallJournal {
    struct File {
        QString target; // relative to the root
        QString source; // relative to the root
        bool existed = false;
    };
    InstalledVersion version;
    QString staging; // relative to the root, ending in "/"
    QString backup;  // relative to the root, ending in "/"
    QList<File> files;
};

namespace {

using Journal = InstallJournal;

const QString kUpdates = QStringLiteral("Updates/");
const QString kInstall = QStringLiteral("Install");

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

// Paths in the journal are percent-encoded: an INI value is trimmed.
QString encoded(const QString &path)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(path, "/"));
}

QString decoded(const QString &text)
{
    return QUrl::fromPercentEncoding(text.toLatin1());
}

// A path below the root that names no parent and no absolute place.
bool isInsideRoot(const QString &relative)
{
    if (relative.isEmpty() || relative.startsWith(QLatin1Char('/')))
        return false;
    const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return !parts.isEmpty() && !parts.contains(QStringLiteral("..")) && !parts.contains(QStringLiteral("."));
}

// The folders installs make below "Updates/".
const QRegularExpression &stagingName()
{
    static const QRegularExpression re(QStringLiteral("^staging-[a-z]+-[0-9a-f]{32}$"));
    return re;
}

const QRegularExpression &backupName()
{
    static const QRegularExpression re(QStringLiteral("^backup-[0-9a-f]{32}$"));
    return re;
}

bool exists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

bool holdsFiles(const QString &folder)
{
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    return it.hasNext();
}

bool writeJournal(const QString &root, const Journal &j, QString *error)
{
    IniFile ini(InstallJournalPath(root));
    ini.writeString(kInstall, QStringLiteral("VersionFile"), encoded(j.version.file));
    ini.writeString(kInstall, QStringLiteral("VersionSection"), j.version.section);
    ini.writeString(kInstall, QStringLiteral("VersionKey"), j.version.key);
    ini.writeString(kInstall, QStringLiteral("Before"), j.version.before);
    ini.writeString(kInstall, QStringLiteral("After"), j.version.after);
    ini.writeString(kInstall, QStringLiteral("Staging"), encoded(j.staging));
    ini.writeString(kInstall, QStringLiteral("Backup"), encoded(j.backup));
    ini.writeInteger(kInstall, QStringLiteral("Files"), int(j.files.size()));
    for (qsizetype i = 0; i < j.files.size(); ++i) {
        const QString section = QStringLiteral("File%1").arg(i + 1);
        ini.writeString(section, QStringLiteral("Target"), encoded(j.files[i].target));
        ini.writeString(section, QStringLiteral("Source"), encoded(j.files[i].source));
        ini.writeBool(section, QStringLiteral("Existed"), j.files[i].existed);
    }
    if (!ini.save())
        return fail(error, reason("InstCannotWrite").arg(QDir::toNativeSeparators(ini.path())));
    return true;
}

// False when the journal cannot be read or names places outside its own.
bool readJournal(const QString &root, Journal *j)
{
    IniFile ini(InstallJournalPath(root));
    if (!ini.load() || !ini.sectionExists(kInstall))
        return false;
    j->version.file = decoded(ini.readString(kInstall, QStringLiteral("VersionFile")));
    j->version.section = ini.readString(kInstall, QStringLiteral("VersionSection"));
    j->version.key = ini.readString(kInstall, QStringLiteral("VersionKey"));
    j->version.before = ini.readString(kInstall, QStringLiteral("Before"));
    j->version.after = ini.readString(kInstall, QStringLiteral("After"));
    j->staging = decoded(ini.readString(kInstall, QStringLiteral("Staging")));
    j->backup = decoded(ini.readString(kInstall, QStringLiteral("Backup")));
    const auto ownFolder = [](const QString &folder, const QRegularExpression &name) {
        return folder.startsWith(kUpdates) && folder.endsWith(QLatin1Char('/'))
               && name.match(folder.mid(kUpdates.size()).chopped(1)).hasMatch();
    };
    if (!ownFolder(j->staging, stagingName()) || !ownFolder(j->backup, backupName()))
        return false;
    const int count = ini.readInteger(kInstall, QStringLiteral("Files"), -1);
    if (count < 0 || count > 1000000)
        return false;
    for (int i = 1; i <= count; ++i) {
        const QString section = QStringLiteral("File%1").arg(i);
        Journal::File f;
        f.target = decoded(ini.readString(section, QStringLiteral("Target")));
        f.source = decoded(ini.readString(section, QStringLiteral("Source")));
        f.existed = ini.readBool(section, QStringLiteral("Existed"), true);
        if (!isInsideRoot(f.target) || f.target.startsWith(kUpdates) || !f.source.startsWith(j->staging)
            || !isInsideRoot(f.source))
            return false;
        j->files << f;
    }
    return true;
}

// Whether the version file (the settings) holds the version the install
// brings: then the install was complete when it was written. It is read as
// the settings are.
bool versionWritten(const QString &root, const InstalledVersion &v)
{
    if (v.after.isEmpty() || v.after == v.before || !isInsideRoot(v.file))
        return false;
    IniFile ini(root + v.file);
    return ini.load(kMaxSettingsFileBytes) && ini.readString(v.section, v.key) == v.after;
}

// Every replaced file back in its place, every new one gone; the folders and
// the journal go once that is done. Each step may have been done already by
// an earlier attempt that a crash cut short.
bool undo(const QString &root, const Journal &j, QString *error)
{
    bool ok = true;
    for (auto it = j.files.crbegin(); it != j.files.crend(); ++it) {
        const QString target = root + it->target;
        const QString kept = root + j.backup + it->target;
        if (exists(kept)) {
            if (!filestep::Rename(kept, target)) {
                ok = false;
                fail(error, reason("InstPutBack")
                                .arg(QDir::toNativeSeparators(target), QDir::toNativeSeparators(kept)));
            }
        } else if (!it->existed && exists(target) && !exists(root + it->source)) {
            // It came from the staging folder: the install put it there.
            if (!filestep::Remove(target)) {
                ok = false;
                fail(error, reason("InstCannotRemove").arg(QDir::toNativeSeparators(target)));
            }
        }
    }
    return ok;
}

bool finish(const QString &root, const Journal &j)
{
    return filestep::RemoveTree(root + j.backup) && filestep::RemoveTree(root + j.staging)
           && filestep::Remove(InstallJournalPath(root));
}

std::unique_ptr<QLockFile> installLock(const QString &root)
{
    auto lock = std::make_unique<QLockFile>(root + kUpdates + QStringLiteral("install.lock"));
    // Only a lock whose process is gone is stale, however long it is held.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return nullptr;
    return lock;
}

// What installs left in "Updates/" that no journal needs: staging folders,
// backup folders without files (one that still holds files, from a program
// that kept no journal, stays: nothing says where they belong), and the
// temporaries of journal writes.
void removeLeftovers(const QString &root)
{
    const QDir updates(root + kUpdates);
    for (const QFileInfo &folder : updates.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (folder.isSymLink())
            continue;
        const QString name = folder.fileName();
        if (stagingName().match(name).hasMatch()
            || (backupName().match(name).hasMatch() && !holdsFiles(folder.absoluteFilePath())))
            filestep::RemoveTree(folder.absoluteFilePath());
    }
    const QString journalName = QFileInfo(InstallJournalPath(root)).fileName();
    for (const QFileInfo &file : updates.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        if (IsProgramTemporary(file.fileName()) && file.fileName().startsWith(QLatin1Char('.') + journalName))
            filestep::Remove(file.absoluteFilePath());
}

} // namespace

QString InstallJournalPath(const QString &root)
{
    return root + kUpdates + QStringLiteral("install.journal");
}

InstallTransaction::InstallTransaction(const QString &root, InstalledVersion version)
    : m_root(root)
    , m_journal(std::make_unique<InstallJournal>())
{
    m_journal->version = std::move(version);
}

InstallTransaction::~InstallTransaction()
{
    if (m_open)
        rollBack(nullptr);
}

bool InstallTransaction::swapIn(const QString &stagingFolder, const QList<QPair<QString, QString>> &moves, QString *error)
{
    if (!filestep::MakePath(m_root + kUpdates))
        return fail(error, reason("InstCannotCreate").arg(QDir::toNativeSeparators(m_root + kUpdates)));
    m_lock = installLock(m_root);
    if (!m_lock)
        return fail(error, reason("InstBusy"));
    Journal &j = *m_journal;
    const QDir root(m_root);
    j.staging = root.relativeFilePath(stagingFolder) + QLatin1Char('/');
    j.backup = kUpdates + QStringLiteral("backup-%1/").arg(QUuid::createUuid().toString(QUuid::Id128));
    j.files.clear();
    for (const auto &[source, target] : moves)
        j.files.append({target, root.relativeFilePath(source), exists(m_root + target)});
    if (!writeJournal(m_root, j, error)) {
        m_lock.reset();
        return false;
    }
    m_open = true;
    for (const Journal::File &f : std::as_const(j.files)) {
        const QString target = m_root + f.target;
        const QString kept = m_root + j.backup + f.target;
        if (!filestep::MakePath(QFileInfo(target).absolutePath())
            || (f.existed && (!filestep::MakePath(QFileInfo(kept).absolutePath()) || !filestep::Rename(target, kept)))) {
            rollBack(nullptr);
            return fail(error, reason("InstCannotReplace").arg(QDir::toNativeSeparators(target)));
        }
        if (!filestep::Rename(m_root + f.source, target)) {
            rollBack(nullptr);
            return fail(error, reason("InstCannotWrite").arg(QDir::toNativeSeparators(target)));
        }
    }
    return true;
}

bool InstallTransaction::commit(const std::function<bool()> &saveVersion, QString *error)
{
    if (!m_open)
        return fail(error, reason("InstNothing"));
    if (saveVersion && !saveVersion()) {
        rollBack(nullptr);
        return fail(error, reason("InstVersionNotSaved"));
    }
    m_open = false;
    // A crash before the journal is gone leaves the clearing to the next start.
    finish(m_root, *m_journal);
    m_lock.reset();
    return true;
}

bool InstallTransaction::rollBack(QString *error)
{
    if (!m_open)
        return true;
    m_open = false;
    const bool undone = undo(m_root, *m_journal, error);
    if (undone)
        finish(m_root, *m_journal);
    m_lock.reset();
    return undone;
}

bool RecoverInterruptedInstall(const QString &root, QString *error)
{
    if (!QFileInfo(root + kUpdates).isDir())
        return true;
    const auto lock = installLock(root);
    if (!lock)
        return true; // another process is installing right now
    if (exists(InstallJournalPath(root))) {
        Journal j;
        if (!readJournal(root, &j))
            return fail(error, reason("InstJournalUnreadable")
                                   .arg(QDir::toNativeSeparators(InstallJournalPath(root))));
        if (!versionWritten(root, j.version) && !undo(root, j, error))
            return false;
        finish(root, j);
    }
    removeLeftovers(root);
    return true;
}

} // namespace vt
