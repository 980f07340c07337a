// The link and load-time checkers' result files ("*.lcf", "*.ltc").
#include "sitecheck/engine/webfileinfo.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    vt::TWebFileInfos infos;
    const bool read = vt::ReadWebFileInfos(bytes, infos);
    // Read a few bytes at a time, the same file gives the same records.
    QBuffer device;
    device.setData(bytes);
    device.open(QIODevice::ReadOnly);
    vt::TWebFileInfos pieces;
    if (vt::ReadWebFileInfos(device, pieces, nullptr, 5) != read || (read && pieces.size() != infos.size()))
        std::abort();
    if (read) {
        std::vector<const vt::TWebFileInfo *> rows;
        for (const auto &info : infos)
            rows.push_back(info.get());
        vt::WriteWebFileInfos(rows);
    }
    return 0;
}
