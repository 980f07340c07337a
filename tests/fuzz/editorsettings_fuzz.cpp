// "einstellungen.txt" and "opts.ini" as vendrel reads them.
#include "common/textcodec.h"
#include "editor/engine/editorsettings.h"

#include <cstddef>
#include <cstdint>

// Feeds the same bytes to two readers: ParsePlace takes them raw and must not yield a negative
// record number, while ParseOptions gets decoded text and need only return.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const vt::editor::EditorPlace place = vt::editor::ParsePlace(bytes);
    if (place.recordNumber < 0)
        __builtin_trap();
    vt::editor::ParseOptions(vt::decodeText(bytes));
    return 0;
}
