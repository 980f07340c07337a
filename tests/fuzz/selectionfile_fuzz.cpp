// The selection-file check over any bytes: a block it accepts is read and
// written back byte for byte.
#include "submission/engine/selectionfile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto block = vt::SelectionBlock::fromBytes(bytes);
    if (block.has_value() != (bytes.size() >= vt::SelectionBlock::kSize))
        __builtin_trap();
    if (vt::IsValidSelectionBlock(bytes) && block->toBytes() != bytes)
        __builtin_trap();
    return 0;
}
