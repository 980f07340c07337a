/*
 * Turns the text of the mount table into a sorted list of volumes and keeps that list current with
 * a timer. Parsing splits each line into fields, classifies the mount by file system, source and
 * place, and drops what is no place for files. Polling compares twice, first the raw table and
 * then the parsed list, and signals only when the list differs. VolumeOfPath works on a list
 * handed to it and needs no source object.
 */
#include "common/volumesource.h"

#include <QFile>
#include <QSet>

#include <algorithm>

namespace vt {

namespace {

// A backslash with three octal digits becomes one byte: "\040" is 32, a space. Anything else is
// copied as it stands. The bytes are decoded as UTF-8 only at the end, because one character may
// be spread over several escapes.
QString unescapeMountField(const QByteArray &field)
{
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field.at(i) == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool ok = false;
            const int code = digits.toInt(&ok, 8);
            if (ok && digits.size() == 3 && code > 0 && code < 256) {
                out += char(code);
                i += 3;
                continue;
            }
        }
        out += field.at(i);
    }
    return QString::fromUtf8(out);
}

QString labelOf(const QString &mountPoint)
{
    if (mountPoint == QLatin1String("/"))
        return QStringLiteral("/");
    // "/media/usb" is shown as "usb (/media/usb)".
    return mountPoint.section(QLatin1Char('/'), -1) + QStringLiteral(" (") + mountPoint + QLatin1Char(')');
}

} // namespace

TVolumeKind VolumeKindOf(const QString &fsType, const QString &source, const QString &mountPoint)
{
    static const QSet<QString> remote = {QStringLiteral("nfs"), QStringLiteral("nfs4"), QStringLiteral("cifs"),
                                         QStringLiteral("smb3"), QStringLiteral("smbfs"), QStringLiteral("fuse.sshfs"),
                                         QStringLiteral("sshfs"), QStringLiteral("9p"), QStringLiteral("afs"),
                                         QStringLiteral("ceph"), QStringLiteral("glusterfs"), QStringLiteral("davfs"),
                                         QStringLiteral("fuse.davfs2"), QStringLiteral("fuse.rclone")};
    static const QSet<QString> optical = {QStringLiteral("iso9660"), QStringLiteral("udf")};
    static const QSet<QString> memory = {QStringLiteral("tmpfs"), QStringLiteral("ramfs")};
    static const QSet<QString> disk = {QStringLiteral("ext2"), QStringLiteral("ext3"), QStringLiteral("ext4"),
                                       QStringLiteral("xfs"), QStringLiteral("btrfs"), QStringLiteral("f2fs"),
                                       QStringLiteral("vfat"), QStringLiteral("exfat"), QStringLiteral("ntfs"),
                                       QStringLiteral("ntfs3"), QStringLiteral("fuseblk"), QStringLiteral("zfs"),
                                       QStringLiteral("overlay"), QStringLiteral("jfs"), QStringLiteral("reiserfs")};
    // The file system type is asked before the source, so an iso9660 disc on /dev/sr0 is a CdRom
    // and not a disk.
    if (remote.contains(fsType))
        return TVolumeKind::Remote;
    if (optical.contains(fsType))
        return TVolumeKind::CdRom;
    if (memory.contains(fsType))
        return TVolumeKind::RamDisk;
    // A type missing from the set still counts as a disk when its source is a device, for example
    // squashfs on /dev/loop0.
    if (disk.contains(fsType) || source.startsWith(QLatin1String("/dev/"))) {
        // Removable is decided by the mount point alone, not by the hardware: an ext4 disk under
        // /mnt/ counts as removable too.
        const bool media = mountPoint.startsWith(QLatin1String("/media/")) || mountPoint.startsWith(QLatin1String("/run/media/"))
                           || mountPoint.startsWith(QLatin1String("/mnt/"));
        return media ? TVolumeKind::Removable : TVolumeKind::Fixed;
    }
    return TVolumeKind::Unknown;
}

QVector<TVolume> ParseMountInfo(const QByteArray &table)
{
    QVector<TVolume> volumes;
    QSet<QString> seen;
    for (const QByteArray &line : table.split('\n')) {
        // id parent major:minor root mountpoint options [optional...] - fstype source superoptions
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype dash = fields.indexOf("-");
        // Six fixed fields stand before the optional ones, so the "-" cannot come before index 6,
        // and the type and the source must follow it.
        if (fields.size() < 5 || dash < 6 || dash + 2 >= fields.size())
            continue;
        const QString mountPoint = unescapeMountField(fields.at(4));
        const QString fsType = QString::fromUtf8(fields.at(dash + 1));
        const QString source = unescapeMountField(fields.at(dash + 2));
        if (!mountPoint.startsWith(QLatin1Char('/')) || seen.contains(mountPoint))
            continue;
        TVolumeKind kind = VolumeKindOf(fsType, source, mountPoint);
        // Memory file systems are mostly the system's own (/run, /dev/shm);
        // only /tmp and those the user mounted elsewhere are places for files.
        if (kind == TVolumeKind::RamDisk
            && (mountPoint.startsWith(QLatin1String("/run")) || mountPoint.startsWith(QLatin1String("/dev"))
                || mountPoint.startsWith(QLatin1String("/sys")) || mountPoint.startsWith(QLatin1String("/proc"))))
            continue;
        if (kind == TVolumeKind::Unknown && mountPoint != QLatin1String("/"))
            continue;
        // The root stays in the list even with an unknown type, so that an absolute path finds a
        // volume in VolumeOfPath.
        if (mountPoint == QLatin1String("/") && kind == TVolumeKind::Unknown)
            kind = TVolumeKind::Fixed;
        // Entered only for accepted lines: a skipped entry does not block a later one at the same
        // mount point, while an accepted one does.
        seen.insert(mountPoint);
        volumes.append({mountPoint, labelOf(mountPoint), kind,
                        QString::fromUtf8(fields.at(2)) + QLatin1Char(' ') + source});
    }
    // The fixed order also keeps a mere reshuffling of the table's lines from looking like a
    // change in Poll.
    std::sort(volumes.begin(), volumes.end(), [](const TVolume &a, const TVolume &b) { return a.RootPath < b.RootPath; });
    return volumes;
}

int VolumeOfPath(const QVector<TVolume> &volumes, const QString &path)
{
    int best = -1;
    qsizetype bestLength = -1;
    for (int i = 0; i < volumes.size(); ++i) {
        const QString &root = volumes.at(i).RootPath;
        // The added "/" keeps "/media/usb2/a" out of the volume "/media/usb".
        const bool inside = root == QLatin1String("/")
                                ? path.startsWith(QLatin1Char('/'))
                                : path == root || path.startsWith(root + QLatin1Char('/'));
        // With "/" and "/home" mounted, "/home/x" matches both; length 5 beats length 1, whatever
        // the order of the list.
        if (inside && root.size() > bestLength) {
            best = i;
            bestLength = root.size();
        }
    }
    return best;
}

TSystemVolumeSource::TSystemVolumeSource(QObject *parent, const QString &mountInfoPath)
    : IVolumeSource(parent)
    , m_path(mountInfoPath)
{
    // The first reading happens here, so Volumes() is filled as soon as the object exists. The
    // signal it may send reaches nobody yet.
    Poll();
    // The mount table cannot be watched through the file system; reading it
    // is cheap and touches no volume.
    m_timer.setInterval(2000);
    connect(&m_timer, &QTimer::timeout, this, &TSystemVolumeSource::Poll);
    m_timer.start();
}

void TSystemVolumeSource::Poll()
{
    QFile file(m_path);
    // A table that cannot be read leaves the last known list in place and sends no signal.
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray table = file.readAll();
    if (table == m_lastTable)
        return;
    m_lastTable = table;
    const QVector<TVolume> volumes = ParseMountInfo(table);
    // Other bytes need not mean other volumes: a changed mount option alters the table but not the
    // list.
    if (volumes == m_volumes)
        return;
    m_volumes = volumes;
    emit VolumesChanged();
}

} // namespace vt
