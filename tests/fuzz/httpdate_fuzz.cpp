// The date headers of a server's answer (Last-Modified and the like).
#include "common/net/httpdate.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QDateTime date = vt::net::ParseHttpDate(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (date.isValid() && date.timeSpec() != Qt::UTC)
        __builtin_trap();
    return 0;
}
