// Selection files: the bytes written, the round trip, and files that are refused.
#include "submission/engine/selectionfile.h"

#include "servicepagefixture.h"
#include "support/fifowatchdog.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

using namespace vt;

namespace {

// Adds nothing of its own; the name groups these tests, while the module, the data folder and the
// messages come from the base class.
class SelectionFileTest : public test::ServicesTest
{
};

// Builds one slot of eight bytes: the number as 32-bit little-endian, the tick in byte 4 and three
// zero bytes. Service 3 ticked is 03 00 00 00 01 00 00 00.
QByteArray slot(qint32 nr, quint8 ticked)
{
    QByteArray bytes(8, '\0');
    qToLittleEndian(nr, bytes.data());
    bytes[4] = char(ticked);
    return bytes;
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    // Opening for writing empties the file, so one path can serve case after case. The destructor
    // closes it before the caller reads it.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST_F(SelectionFileTest, WritesEveryServiceInNumberOrderThenZeros)
{
    const QString path = root.filePath(QStringLiteral("choice.suc"));
    ASSERT_TRUE(WriteSelectionFile(path, module.CurrentSelectionBlock()));
    QByteArray expected;
    for (auto [nr, tick] : {std::pair{1, 1}, {2, 0}, {3, 0}, {4, 1}, {5, 1}, {6, 0}, {7, 0}})
        expected += slot(nr, quint8(tick));
    // Seven services take 56 bytes; the rest of the fixed block must be zeros.
    expected += QByteArray(SelectionBlock::kSize - expected.size(), '\0');
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), expected);
    // A missing folder is not created, and the failure comes back as false.
    EXPECT_FALSE(WriteSelectionFile(root.filePath(QStringLiteral("no/such/folder/x.suc")), SelectionBlock()));
}

TEST_F(SelectionFileTest, RoundTrip)
{
    const QString path = root.filePath(QStringLiteral("choice.suc"));
    ASSERT_TRUE(WriteSelectionFile(path, module.CurrentSelectionBlock()));
    // With all ticks gone, the 1, 4 and 5 expected below can come only from the file.
    module.DeselectAllServices();
    SelectionBlock block;
    ASSERT_EQ(ReadSelectionFile(path, &block), SelectionFileStatus::Read);
    ASSERT_TRUE(module.ApplySelectionBlock(block));
    EXPECT_EQ(ticked(), QList<int>({1, 4, 5}));
    EXPECT_TRUE(messages.texts.isEmpty());
}

TEST_F(SelectionFileTest, RefusesFilesThatAreNotOneValidBlock)
{
    // One used slot followed by empty ones. `withSlot` swaps just the first eight bytes, so those
    // cases differ from a valid block in a single slot.
    const QByteArray good = slot(3, 1) + QByteArray(SelectionBlock::kSize - 8, '\0');
    const auto withSlot = [&](const QByteArray &first) { return first + good.mid(8); };
    QByteArray padded = slot(3, 1);
    // Byte 6 lies behind the tick and belongs to the part that must be zero.
    padded[6] = 1;
    // Wrong lengths and wrong contents are both covered. The "text" case has the right length and
    // so must fail on its contents.
    const struct {
        const char *what;
        QByteArray bytes;
        SelectionFileStatus status;
    } cases[] = {
        {"a valid block", good, SelectionFileStatus::Read},
        {"empty", {}, SelectionFileStatus::Invalid},
        {"one byte short", good.left(SelectionBlock::kSize - 1), SelectionFileStatus::Invalid},
        {"one byte long", good + 'x', SelectionFileStatus::Invalid},
        {"text", QByteArray(SelectionBlock::kSize, 'a'), SelectionFileStatus::Invalid},
        {"tick byte 2", withSlot(slot(3, 2)), SelectionFileStatus::Invalid},
        {"padding not zero", withSlot(padded), SelectionFileStatus::Invalid},
        {"negative number", withSlot(slot(-3, 1)), SelectionFileStatus::Invalid},
        {"empty slot ticked", withSlot(slot(0, 1)), SelectionFileStatus::Invalid},
    };
    const QString path = root.filePath(QStringLiteral("bad.suc"));
    for (const auto &c : cases) {
        writeBytes(path, c.bytes);
        SelectionBlock block;
        // Marks the block, to show that a refused file leaves the caller's data alone instead of
        // half filling it.
        block.setSlot(0, 42, true);
        EXPECT_EQ(ReadSelectionFile(path, &block), c.status) << c.what;
        if (c.status == SelectionFileStatus::Invalid) {
            EXPECT_EQ(block.slot(0).Nr, 42) << c.what;
        }
    }
    SelectionBlock block;
    EXPECT_EQ(ReadSelectionFile(root.filePath(QStringLiteral("missing.suc")), &block), SelectionFileStatus::NotFound);
}

// "aktuell.suc" that cannot be replaced: the writer's reason is said, and the
// selection comes back from memory without the file being read.
TEST_F(SelectionFileTest, AFailedSaveOfTheCurrentSelectionKeepsItInMemory)
{
    const QString current = tdatenmodul::CurrentSelectionPath();
    {
        // The pipe stands where the selection would be saved, so replacing it must be refused. The
        // inner scope ends the watchdog before the path is used for an ordinary file.
        test::FifoWatchdog watchdog(current);
        EXPECT_FALSE(module.SaveCurrentSelection());
        EXPECT_EQ(messages.texts,
                  QStringList{QStringLiteral("The current selection of search services could not be saved: %1 is not a "
                                             "regular file (a folder, a device, a pipe or a socket), so it was not "
                                             "replaced.\nIt is kept in memory and restored after the submission.")
                                  .arg(QDir::toNativeSeparators(current))});
        // Unticking everything makes sure that the ticks found after loading were really restored,
        // here from the copy in memory.
        module.DeselectAllServices();
        messages.clear();
        module.LoadCurrentSelection();
        EXPECT_EQ(ticked(), QList<int>({1, 4, 5}));
        EXPECT_TRUE(messages.texts.isEmpty());
        EXPECT_FALSE(watchdog.released()) << "the pipe was read";
    }
    // Once a save succeeds, the file is what comes back.
    ASSERT_TRUE(QFile::remove(current));
    // The extra tick makes this selection differ from the one kept in memory before. Loading a
    // leftover copy would give 1, 4, 5 without the 2.
    module.SetSelected(2, true);
    ASSERT_TRUE(module.SaveCurrentSelection());
    module.DeselectAllServices();
    module.LoadCurrentSelection();
    EXPECT_EQ(ticked(), QList<int>({1, 2, 4, 5}));
    EXPECT_TRUE(messages.texts.isEmpty());
}
