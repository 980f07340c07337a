#include "common/inifile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using vt::IniFile;

TEST(IniFile, WindowsSemantics)
{
    IniFile ini;
    ini.loadFromText(QStringLiteral("; comment\r\n[Sdt]\r\nKey = value with = sign \r\nkey=second\r\n"
                                    "no equals line\r\n[other]\nA=1\n[SDT]\nLate=x\n"));
    // Case-insensitive names, value = rest of the line, first occurrence wins,
    // a section named twice is one section.
    EXPECT_EQ(ini.readString(QStringLiteral("sdt"), QStringLiteral("KEY")), QStringLiteral("value with = sign"));
    EXPECT_EQ(ini.readString(QStringLiteral("Sdt"), QStringLiteral("Late")), QStringLiteral("x"));
    EXPECT_EQ(ini.sections(), QStringList({QStringLiteral("Sdt"), QStringLiteral("other")}));

    ini.writeString(QStringLiteral("SDT"), QStringLiteral("key"), QStringLiteral("new\nline"));
    ini.writeInteger(QStringLiteral("New"), QStringLiteral("N"), -5);
    EXPECT_EQ(ini.toText(), QStringLiteral("[Sdt]\nKey=new line\nLate=x\n\n[other]\nA=1\n\n[New]\nN=-5\n"));
}

TEST(IniFile, ParsesIntegersAndBooleans)
{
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
    f.write("[S]\nName=M\xfcller \x80\n");
    f.close();

    IniFile ini(path);
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("Name")), QStringLiteral("Müller €"));
    ASSERT_TRUE(ini.save());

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
    ini.deleteKey(QStringLiteral("s"), QStringLiteral("SRV.ITEM5"));
    EXPECT_FALSE(ini.valueExists(QStringLiteral("S"), QStringLiteral("Srv.Item5")));
    EXPECT_EQ(ini.readInteger(QStringLiteral("S"), QStringLiteral("srv.item1999"), -1), 1999);

    ini.deleteKeysWithPrefix(QStringLiteral("S"), QStringLiteral("srv."));
    EXPECT_EQ(ini.keys(QStringLiteral("S")), QStringList{QStringLiteral("Other")});
    ini.writeString(QStringLiteral("S"), QStringLiteral("OTHER"), QStringLiteral("new"));
    ini.writeString(QStringLiteral("S"), QStringLiteral("Srv.Item1"), QStringLiteral("back"));
    EXPECT_EQ(ini.toText(), QStringLiteral("[S]\nOther=new\nSrv.Item1=back\n"));
}
