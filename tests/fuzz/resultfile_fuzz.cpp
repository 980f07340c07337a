// The link and load-time checkers' result files ("*.lcf", "*.ltc").
#include "sitecheck/engine/webfileinfo.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    vt::TWebFileInfos infos;
    if (vt::ReadWebFileInfos(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), infos)) {
        std::vector<const vt::TWebFileInfo *> rows;
        for (const auto &info : infos)
            rows.push_back(info.get());
        vt::WriteWebFileInfos(rows);
    }
    return 0;
}
