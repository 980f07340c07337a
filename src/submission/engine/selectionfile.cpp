/*
 * Loads and stores a block of service numbers with their ticks, checking the raw bytes slot by
 * slot before they become a SelectionBlock.
 */
#include "submission/engine/selectionfile.h"

#include "common/safefile.h"

#include <QtEndian>

namespace vt {

bool IsValidSelectionBlock(const QByteArray &bytes)
{
    if (bytes.size() != SelectionBlock::kSize)
        return false;
    for (int offset = 0; offset < bytes.size(); offset += SelectionBlock::kSlotSize) {
        const char *slot = bytes.constData() + offset;
        const qint32 nr = qFromLittleEndian<qint32>(slot);
        const quint8 ticked = quint8(slot[4]);
        // Bytes 0 to 3 hold the number and byte 4 the tick: number 7 passes with tick 0 or 1,
        // number 0 only with tick 0.
        if (slot[5] != 0 || slot[6] != 0 || slot[7] != 0 || nr < 0 || ticked > 1 || (nr == 0 && ticked != 0))
            return false;
    }
    return true;
}

SelectionFileStatus ReadSelectionFile(const QString &path, SelectionBlock *block, QString *why)
{
    QByteArray bytes;
    if (const SelectionFileStatus read = ReadSelectionBytes(path, bytes, why); read != SelectionFileStatus::Read)
        return read;
    // This check must come before the conversion, because the result of fromBytes is dereferenced
    // without a test.
    if (!IsValidSelectionBlock(bytes))
        return SelectionFileStatus::Invalid;
    *block = *SelectionBlock::fromBytes(bytes);
    return SelectionFileStatus::Read;
}

bool WriteSelectionFile(const QString &path, const SelectionBlock &block, QString *error)
{
    return WriteFileAtomically(path, block.toBytes(), error);
}

} // namespace vt
