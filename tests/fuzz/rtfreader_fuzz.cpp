// The RTF reader over arbitrary bytes, and the writer over what it read.
#include "submission/engine/rtfcodec.h"

#include <QTextDocument>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QTextDocument document;
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    if (vt::ReadRtf(input, document).ok)
        vt::WriteRtf(document);
    return 0;
}
