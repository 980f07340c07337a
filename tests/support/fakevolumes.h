#pragma once

#include "common/volumesource.h"

namespace vt::test {

// Volumes as a test says: usually temporary folders standing in for mounts.
class FakeVolumeSource : public IVolumeSource
{
public:
    explicit FakeVolumeSource(QVector<TVolume> volumes = {})
        : m_volumes(std::move(volumes))
    {
    }
    QVector<TVolume> Volumes() const override { return m_volumes; }
    // A mount appeared or vanished.
    void SetVolumes(QVector<TVolume> volumes)
    {
        m_volumes = std::move(volumes);
        emit VolumesChanged();
    }

private:
    QVector<TVolume> m_volumes;
};

} // namespace vt::test
