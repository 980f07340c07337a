// The Submission Assistant's service list files come from anywhere on disk.
#include "submission/engine/servicelistfile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList names =
        vt::ParseServiceList(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    for (const QString &name : names) {
        if (name.isEmpty() || name != name.trimmed())
            __builtin_trap();
    }
    return 0;
}
