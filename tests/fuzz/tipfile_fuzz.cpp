// The tip files: any bytes are read, rotated and written back; rotating all
// the way round gives the same tips.
#include "shell/engine/tipfile.h"

#include <QByteArray>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    vt::TTipFile tips;
    tips.Parse(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    const QByteArray before = tips.ToBytes();
    for (qsizetype i = 0; i < tips.Tips().size(); ++i)
        tips.Next();
    if (tips.ToBytes() != before)
        __builtin_trap();
    vt::TTipFile again;
    again.Parse(before);
    if (again.ToBytes() != before)
        __builtin_trap();
    return 0;
}
