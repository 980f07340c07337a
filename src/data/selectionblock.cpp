/*
 * Converts a selection file's bytes to slots and back, and reads such a file with one block as the
 * upper size limit. ReadSelectionBytes does not look for a file that is too short; fromBytes turns
 * that one down.
 */
#include "data/selectionblock.h"

#include "common/regularfile.h"

#include <QtEndian>

namespace vt {

std::optional<SelectionBlock> SelectionBlock::fromBytes(QByteArrayView bytes)
{
    if (bytes.size() < kSize)
        return std::nullopt;
    SelectionBlock block;
    for (int i = 0; i < kSlotCount; ++i) {
        const char *slot = bytes.data() + qsizetype(i) * kSlotSize;
        // Slot 2 starts at byte 16, with its flag at byte 20. Bytes 5 to 7 are not kept, so
        // toBytes writes them as zero.
        block.m_slots[size_t(i)] = {qFromLittleEndian<qint32>(slot), quint8(slot[4])};
    }
    return block;
}

QByteArray SelectionBlock::toBytes() const
{
    QByteArray bytes(kSize, '\0');
    for (int i = 0; i < kSlotCount; ++i) {
        char *slot = bytes.data() + qsizetype(i) * kSlotSize;
        qToLittleEndian(m_slots[size_t(i)].Nr, slot);
        slot[4] = char(m_slots[size_t(i)].Ausgewaehlt);
    }
    return bytes;
}

SelectionFileStatus ReadSelectionBytes(const QString &path, QByteArray &bytes, QString *why)
{
    QString error;
    const FileReadResult result = readRegularFile(path, SelectionBlock::kSize, bytes, &error);
    switch (result) {
    case FileReadResult::Ok:
        return SelectionFileStatus::Read;
    case FileReadResult::Missing:
        return SelectionFileStatus::NotFound;
    // Reported without a text: *why is filled for Unreadable only.
    case FileReadResult::TooLarge:
        return SelectionFileStatus::Invalid;
    case FileReadResult::NotRegular:
    case FileReadResult::Failed:
        break;
    }
    if (why)
        *why = fileReadMessage(result, path, SelectionBlock::kSize, error);
    return SelectionFileStatus::Unreadable;
}

} // namespace vt
