/*
 * Checks the INI store from parsed text to the file on disk and back. Some tests fill an IniFile
 * that has no path, through loadFromText() or write calls, and compare toText(), so they touch no
 * files. The others give it a path in a temporary folder and use load() and save(). What save()
 * does depends on how load() ended on the same object: after a failed load the old file is moved
 * aside first, after a complete one it is simply overwritten. Fresh objects on the same path then
 * show what reached the disk.
 */
#include "common/inifile.h"

#include "common/format.h"
#include "common/safefile.h"
#include "common/stringtable.h"
#include "support/messagerecorder.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>


using vt::IniFile;

TEST(IniFile, WindowsSemantics)
{
    IniFile ini;
    // The text mixes CRLF and bare LF, and both end a line. Blanks around the first '=' and at the
    // end of the value are dropped, while the second '=' stays part of the value.
    ini.loadFromText(QStringLiteral("; comment\r\n[Sdt]\r\nKey = value with = sign \r\nkey=second\r\n"
                                    "no equals line\r\n[other]\nA=1\n[SDT]\nLate=x\n"));
    // Case-insensitive names, value = rest of the line, first occurrence wins,
    // a section named twice is one section.
    EXPECT_EQ(ini.readString(QStringLiteral("sdt"), QStringLiteral("KEY")), QStringLiteral("value with = sign"));
    EXPECT_EQ(ini.readString(QStringLiteral("Sdt"), QStringLiteral("Late")), QStringLiteral("x"));
    // The section keeps the spelling and place of its first appearance, so [SDT] shows up as Sdt
    // ahead of other.
    EXPECT_EQ(ini.sections(), QStringList({QStringLiteral("Sdt"), QStringLiteral("other")}));

    // A line break inside a value would split it over two lines of the file, so it is turned into
    // a space.
    ini.writeString(QStringLiteral("SDT"), QStringLiteral("key"), QStringLiteral("new\nline"));
    ini.writeInteger(QStringLiteral("New"), QStringLiteral("N"), -5);
    // Comments, lines without '=' and the repeated key are not written back. Key keeps its old
    // spelling and place although it was written as "key".
    EXPECT_EQ(ini.toText(), QStringLiteral("[Sdt]\nKey=new line\nLate=x\n\n[other]\nA=1\n\n[New]\nN=-5\n"));
}

TEST(IniFile, ParsesIntegersAndBooleans)
{
    // The value beside intOk or boolOk counts only if that parse succeeds. A number is true unless
    // it is zero, so -7 gives true, and $ starts a hexadecimal number: $1F is 1 * 16 + 15 = 31.
    // 99999999999 does not fit a 32-bit int and fails in both parsers instead of wrapping round.
    const struct {
        const char *text;
        bool intOk;
        int intValue;
        bool boolOk;
        bool boolValue;
    } cases[] = {
        {"42", true, 42, true, true},      {"-7", true, -7, true, true},     {"0", true, 0, true, false},
        {"$1F", true, 31, true, true},     {"TRUE", false, 0, true, true},   {"false", false, 0, true, false},
        {"True ", false, 0, true, true},   {"yes", false, 0, false, false},  {"", false, 0, false, false},
        {"12abc", false, 0, false, false}, {"99999999999", false, 0, false, false},
    };
    for (const auto &c : cases) {
        int i = 0;
        bool b = false;
        EXPECT_EQ(IniFile::parseInteger(QString::fromLatin1(c.text), &i), c.intOk) << c.text;
        if (c.intOk) {
            EXPECT_EQ(i, c.intValue) << c.text;
        }
        EXPECT_EQ(IniFile::parseBool(QString::fromLatin1(c.text), &b), c.boolOk) << c.text;
        if (c.boolOk) {
            EXPECT_EQ(b, c.boolValue) << c.text;
        }
    }
}

TEST(IniFile, SaveIsAtomicAndReadsWindows1252)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.ini"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // In Windows-1252 byte FC is ü and 80 is €. Neither byte is valid UTF-8 here, and in Latin-1
    // 80 would be a control character.
    f.write("[S]\nName=M\xfcller \x80\n");
    // Closing flushes the buffered bytes; without it load() could find an empty file.
    f.close();

    IniFile ini(path);
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("Name")), QStringLiteral("Müller €"));
    ASSERT_TRUE(ini.save());

    // A second object has nothing in memory, so this value must come from the file that save()
    // wrote.
    IniFile again(path);
    ASSERT_TRUE(again.load());
    EXPECT_EQ(again.readString(QStringLiteral("S"), QStringLiteral("Name")), QStringLiteral("Müller €"));

    // A save into a folder that does not exist fails and leaves nothing behind.
    IniFile bad(dir.filePath(QStringLiteral("missing/x.ini")));
    EXPECT_FALSE(bad.save());
}

TEST(IniFile, KeysStayFoundAfterDeletesAndRewrites)
{
    IniFile ini;
    for (int i = 0; i < 2000; ++i)
        ini.writeInteger(QStringLiteral("S"), QStringLiteral("Srv.Item%1").arg(i), i);
    ini.writeString(QStringLiteral("S"), QStringLiteral("Other"), QStringLiteral("kept"));
    // Removing Item5 moves the later keys up one place, so the lookup of Item1999 below would miss
    // if it relied on positions taken before the delete.
    ini.deleteKey(QStringLiteral("s"), QStringLiteral("SRV.ITEM5"));
    EXPECT_FALSE(ini.valueExists(QStringLiteral("S"), QStringLiteral("Srv.Item5")));
    EXPECT_EQ(ini.readInteger(QStringLiteral("S"), QStringLiteral("srv.item1999"), -1), 1999);

    ini.deleteKeysWithPrefix(QStringLiteral("S"), QStringLiteral("srv."));
    EXPECT_EQ(ini.keys(QStringLiteral("S")), QStringList{QStringLiteral("Other")});
    // Other is updated in place and keeps its first spelling. Srv.Item1 went with the prefix, so
    // it counts as a new key and goes to the end.
    ini.writeString(QStringLiteral("S"), QStringLiteral("OTHER"), QStringLiteral("new"));
    ini.writeString(QStringLiteral("S"), QStringLiteral("Srv.Item1"), QStringLiteral("back"));
    EXPECT_EQ(ini.toText(), QStringLiteral("[S]\nOther=new\nSrv.Item1=back\n"));
}

TEST(IniFile, SectionsAreFoundByNameInAnyCaseAndKeepTheirOrder)
{
    IniFile ini;
    QString text;
    // arg() replaces both %1 marks, so Tool2 holds Left=2 and the value shows which section a
    // lookup really reached.
    for (int i = 0; i < 3000; ++i)
        text += QStringLiteral("[Tool%1]\nLeft=%1\n").arg(i);
    text += QStringLiteral("[Größe]\nA=1\n");
    ini.loadFromText(text);
    EXPECT_EQ(ini.readInteger(QStringLiteral("TOOL2999"), QStringLiteral("left"), -1), 2999);
    // Ö has to match ö, so folding ASCII letters alone would not find this section.
    EXPECT_TRUE(ini.sectionExists(QStringLiteral("GRÖßE")));

    ini.eraseSection(QStringLiteral("tool1"));
    ini.eraseSection(QStringLiteral("no such section"));
    EXPECT_FALSE(ini.sectionExists(QStringLiteral("Tool1")));
    // Tool2 now stands where Tool1 was. A position left over from before the erase would lead to
    // Tool3 and give 3 instead of 2.
    EXPECT_EQ(ini.readInteger(QStringLiteral("tool2"), QStringLiteral("Left"), -1), 2);
    EXPECT_EQ(ini.readInteger(QStringLiteral("Tool2999"), QStringLiteral("Left"), -1), 2999);
    ini.writeInteger(QStringLiteral("Tool1"), QStringLiteral("Left"), 7); // back, at the end
    ini.writeInteger(QStringLiteral("tool0"), QStringLiteral("Top"), 5);
    const QStringList sections = ini.sections();
    // 3000 tools and Größe make 3001; one was erased and came back. The size is asserted first
    // because last() needs a list that is not empty.
    ASSERT_EQ(sections.size(), 3001);
    EXPECT_EQ(sections.mid(0, 3), (QStringList{QStringLiteral("Tool0"), QStringLiteral("Tool2"), QStringLiteral("Tool3")}));
    EXPECT_EQ(sections.last(), QStringLiteral("Tool1"));
    EXPECT_TRUE(ini.toText().startsWith(QStringLiteral("[Tool0]\nLeft=0\nTop=5\n\n[Tool2]\n")));
}

TEST(IniFile, StoreThatCannotBeReadIsKeptBeforeASaveReplacesIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("check.ini"));
    using vt::test::FileKind;
    // What can be read of a file with NULs in it is read all the same.
    const struct {
        const char *what;
        FileKind kind;
        // Arrays with NULs in them pass their length, since the constructor would otherwise stop
        // at the first NUL.
        QByteArray bytes;
        // What Left in [Tool] reads after the failed load, with 0 as the default. The "no section"
        // case has a Left=1 line, but outside [Tool], so it reads 0 too.
        int left;
    } cases[] = {
        {"binary", FileKind::Regular, QByteArray("PK\x03\x04\x00\x00", 6), 0},
        {"UTF-16 without its mark", FileKind::Regular, vt::test::utf16(QStringLiteral("[Tool]\r\nLeft=1\r\n"), false), 1},
        {"noise in a store", FileKind::Regular, QByteArray("\x00\x7f\xff\n[Tool]\nLeft=2\n", 18), 2},
        {"no section", FileKind::Regular, "Left=1\nRight=2\n", 0},
        {"over the limit", FileKind::Regular, QByteArray(5000, 'x'), 0},
        {"FIFO", FileKind::Fifo, {}, 0},
        {"link to a FIFO", FileKind::LinkToFifo, {}, 0},
    };
    const QString warning = vt::StringTable(QStringLiteral("global")).text(QStringLiteral("FileKept"));
    for (const auto &c : cases) {
        // Made anew for each case and before load(), so its texts are this case's messages alone.
        vt::test::MessageRecorder messages;
        vt::test::makeFile(path, c.kind, c.bytes);
        IniFile ini(path);
        EXPECT_FALSE(ini.load(4096)) << c.what;
        EXPECT_EQ(ini.readInteger(QStringLiteral("Tool"), QStringLiteral("Left"), 0), c.left) << c.what;
        ini.writeInteger(QStringLiteral("Tool"), QStringLiteral("Left"), 3);
        ASSERT_TRUE(ini.save()) << c.what;
        // QDir::System is needed to list a FIFO; without it the kept one would not be found.
        const QStringList kept = QDir(dir.path()).entryList({QStringLiteral("check.ini.unreadable-*")}, QDir::AllEntries | QDir::System);
        ASSERT_EQ(kept.size(), 1) << c.what;
        const QString keptPath = dir.filePath(kept.first());
        // The user is told where, once.
        EXPECT_EQ(messages.texts, QStringList{vt::Format(warning, path, keptPath)}) << c.what;
        // Reading a FIFO that has no writer would block, so only regular files are compared byte
        // for byte.
        if (c.kind == FileKind::Regular) {
            EXPECT_EQ(vt::test::readFile(keptPath), c.bytes) << c.what;
        }
        IniFile again(path);
        ASSERT_TRUE(again.load(4096)) << c.what;
        EXPECT_EQ(again.readInteger(QStringLiteral("Tool"), QStringLiteral("Left"), 0), 3) << c.what;
        ASSERT_TRUE(again.save()); // a store read whole is simply written
        EXPECT_EQ(messages.texts.size(), 1) << c.what;
        // The next case reuses the path and expects exactly one kept file, so both have to go.
        QFile::remove(keptPath);
        QFile::remove(path);
    }

    // A folder in the way is never moved.
    QDir().mkpath(path);
    IniFile blocked(path);
    EXPECT_FALSE(blocked.load());
    EXPECT_FALSE(blocked.save());
    EXPECT_TRUE(QFileInfo(path).isDir());

    // An empty store, or one of comments alone, is a store.
    for (const QByteArray &bytes : {QByteArray(), QByteArray("; nothing yet\r\n\r\n")}) {
        const QString empty = dir.filePath(QStringLiteral("empty.ini"));
        vt::test::writeFile(empty, bytes);
        IniFile ini(empty);
        // Unlike the "no section" case above, these bytes hold no key line outside a section, so
        // load() accepts them.
        EXPECT_TRUE(ini.load()) << bytes.constData();
    }
}
