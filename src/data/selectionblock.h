#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>
#include <optional>

namespace vt {

// The content of a selection file ("*.suc", "aktuell.suc"): 700 slots of
// 8 bytes, each a service number (32-bit little-endian, 0 = empty slot), a
// byte 1 = ticked / 0 = not ticked and three zero bytes.
class SelectionBlock
{
public:
    static constexpr int kSlotCount = 700;
    static constexpr int kSlotSize = 8;
    static constexpr int kSize = kSlotCount * kSlotSize; // 5,600 bytes

    struct Slot {
        qint32 Nr = 0;
        quint8 Ausgewaehlt = 0; // as stored; only 1 means ticked
        bool operator==(const Slot &) const = default;
    };

    // Reads the first block of the bytes; nullopt when fewer than kSize.
    static std::optional<SelectionBlock> fromBytes(QByteArrayView bytes);
    QByteArray toBytes() const;

    const Slot &slot(int index) const { return m_slots.at(size_t(index)); }
    void setSlot(int index, qint32 nr, bool ticked) { m_slots.at(size_t(index)) = {nr, quint8(ticked ? 1 : 0)}; }

    bool operator==(const SelectionBlock &) const = default;

private:
    std::array<Slot, kSlotCount> m_slots{};
};

// Unreadable: something is there but cannot be read as a file (a FIFO, a
// device, a folder, no permission); the reason is known.
enum class SelectionFileStatus { Read, NotFound, Invalid, Unreadable };

// Reads the bytes of a selection file: one longer than one block is no
// selection file (Invalid). For Unreadable, *why (when given) names the file
// and the reason in the interface language.
SelectionFileStatus ReadSelectionBytes(const QString &path, QByteArray &bytes, QString *why = nullptr);

} // namespace vt
