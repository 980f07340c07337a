// The component-stream reader over any bytes: no crash, and whatever it reads
// is written back into a stream it reads the same way.
#include "common/componentstream.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    vt::ComponentStreamReader reader(QByteArrayView(data, qsizetype(size)));
    vt::ComponentStreamWriter writer;
    int read = 0;
    while (!reader.atEnd()) {
        vt::StreamComponent component;
        if (!reader.readComponent(component))
            break;
        writer.writeComponent(component);
        ++read;
    }
    vt::ComponentStreamReader again(writer.data());
    vt::ComponentStreamWriter rewritten;
    for (int i = 0; i < read; ++i) {
        vt::StreamComponent component;
        if (!again.readComponent(component))
            __builtin_trap();
        rewritten.writeComponent(component);
    }
    if (!again.atEnd() || rewritten.data() != writer.data())
        __builtin_trap();
    return 0;
}
