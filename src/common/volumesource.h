#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVector>

#include <utility>

namespace vt {

// The kinds of volume a folder tree can show, in place of drive types.
enum class TVolumeKind { Unknown, Removable, Fixed, Remote, CdRom, RamDisk };

struct TVolume {
    TVolume(QString rootPath = {}, QString label = {}, TVolumeKind kind = TVolumeKind::Unknown, QString identity = {})
        : RootPath(std::move(rootPath)), Label(std::move(label)), Kind(kind), Identity(std::move(identity))
    {
    }
    QString RootPath;  // the mount point, without a trailing "/" except for "/"
    QString Label;     // what the tree shows
    TVolumeKind Kind = TVolumeKind::Unknown;
    // What is mounted there (device and source): another value at the same
    // mount point means another disk was put in.
    QString Identity;
    bool operator==(const TVolume &) const = default;
};

// Where a folder tree learns which volumes are mounted. Reading the list
// never touches the volumes themselves, so a dead network mount cannot stall
// the caller. Tests put a fake in its place.
class IVolumeSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Sorted by root path.
    virtual QVector<TVolume> Volumes() const = 0;
signals:
    // The set of mounted volumes changed.
    void VolumesChanged();
};

// The system's mount table (/proc/self/mountinfo), watched for mounts that
// appear and vanish.
class TSystemVolumeSource : public IVolumeSource
{
    Q_OBJECT
public:
    explicit TSystemVolumeSource(QObject *parent = nullptr, const QString &mountInfoPath = QStringLiteral("/proc/self/mountinfo"));
    QVector<TVolume> Volumes() const override { return m_volumes; }

private:
    void Poll();

    QString m_path;
    QByteArray m_lastTable;
    QVector<TVolume> m_volumes;
    QTimer m_timer;
};

// The volumes a mount table names: real file systems (block devices,
// network and memory file systems) and the root; kernel and container
// pseudo file systems are left out. Octal escapes ("\040") are decoded.
QVector<TVolume> ParseMountInfo(const QByteArray &table);
TVolumeKind VolumeKindOf(const QString &fsType, const QString &source, const QString &mountPoint);

// The volume of a path: the one whose root is the longest prefix of it
// (whole components only); -1 when none is.
int VolumeOfPath(const QVector<TVolume> &volumes, const QString &path);

} // namespace vt
