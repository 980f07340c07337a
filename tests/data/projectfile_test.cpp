/*
 * Checks how project data gets from memory to disk and back through TVTProjectContainer, in three
 * forms: a binary stream starting with TPF0, text blocks between start and end lines, and a
 * fixed-size legacy record. Builders supply both file images and matching in-memory projects, so a
 * test can compare either direction against something the code under test did not produce. The
 * fixture gives a test its own folder and a recorder that stands in for the message boxes. Later
 * tests cover refused input: a failed load has to leave the open projects alone, and a failed save
 * the old file.
 */
#include "data/projectdata.h"
#include "data/projectproperties.h"

#include "support/fifowatchdog.h"
#include "support/bytefixtures.h"
#include "support/messagerecorder.h"
#include "support/testfiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtEndian>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace vt;

namespace {

using test::bytes;
using test::shortString;

// A type byte 6 goes in front of the length-prefixed text, so "P" becomes 6, 1, 'P'. Because the
// length is a single byte, this helper suits texts of up to 255 bytes.
QByteArray str(const char *text)
{
    return char(6) + shortString(text);
}

// Type byte 2 followed by one signed byte. The mask turns a negative number into its two's
// complement byte: -1 becomes 0xff, 81 stays 0x51. Values outside -128 to 127 would be cut to
// their low byte.
QByteArray int8(int v)
{
    return bytes({2, v & 0xff});
}

// One project, byte by byte from the format description.
QByteArray goldenProject()
{
    // The order of the properties matters, because the saved file is compared with this array byte
    // for byte. Zero numbers such as Greeting and Code and the empty Status list are part of the
    // image, while empty texts such as ProjectDescription and Comment, and a Tag of 0, are left
    // out.
    QByteArray f = "TPF0" + shortString("TVTProjectData") + shortString("");
    f += shortString("Geaendert") + bytes({8});
    f += shortString("URLFehler") + bytes({9});
    f += shortString("ProjectName") + str("P");
    f += shortString("ProjektDetails.Title") + str("T");
    f += shortString("ProjektDetails.Language") + int8(12);
    f += shortString("ProjektDetails.webtype") + int8(-1);
    f += shortString("ProjektDetails.Category") + int8(4);
    f += shortString("ProjektDetails.Greeting") + int8(0);
    f += shortString("ProjektDetails.Age") + int8(30);
    f += shortString("ProjektDetails.country") + int8(81);
    // 14 opens a collection and 1 its first item. At the end of the item one 0 closes the item's
    // properties and a second 0 closes the collection; an empty collection is therefore just 14,
    // 0, as for Status below.
    f += shortString("AnmeldeStatus") + bytes({14, 1});
    f += shortString("Text") + str("S");
    // An 80-bit extended number, lowest byte first, counting days since 1899-12-30. The exponent
    // 0x400e less the bias 16383 gives 15, so the mantissa 0x8eae80... reads as 0x8eae.8, which is
    // 36526.5: day 36526 is 2000-01-01 and the half is noon.
    f += shortString("Date") + bytes({5, 0, 0, 0, 0, 0, 0x80, 0xae, 0x8e, 0x0e, 0x40}); // 2000-01-01 12:00
    f += shortString("Number") + int8(7) + shortString("Code") + int8(0) + bytes({0, 0});
    f += shortString("Status") + bytes({14, 0});
    f += shortString("TextFiles") + bytes({14, 1}) + shortString("Title") + str("x") + bytes({0, 0});
    // The first 0 ends the property list of the project, the second its empty list of child
    // components.
    f += bytes({0, 0});
    return f;
}

// The in-memory counterpart of goldenProject(). Fields that appear there as false or 0, such as
// Geaendert, Greeting and Code, are not set here and rely on their defaults, so a changed default
// breaks the comparison. Change both functions together.
TVTProjectData goldenProjectData()
{
    TVTProjectData p;
    p.URLFehler = true;
    p.ProjectName = QStringLiteral("P");
    p.ProjektDetails.setTitle(QStringLiteral("T"));
    p.ProjektDetails.setLanguage(12);
    p.ProjektDetails.setwebtype(-1);
    p.ProjektDetails.setCategory(4);
    p.ProjektDetails.setAge(30);
    p.ProjektDetails.setcountry(81);
    TSDAnmeldeStatusItem &s = p.AnmeldeStatus.Add();
    s.Text = QStringLiteral("S");
    s.Date = QDateTime(QDate(2000, 1, 1), QTime(12, 0));
    s.Number = 7;
    p.TextFiles.Add().Title = QStringLiteral("x");
    return p;
}

// A project with a distinct value in every field.
TVTProjectData fullProject(int seed)
{
    // Equal seeds give equal projects, so a test can call this again for the expected value
    // instead of keeping a copy. An odd seed leaves URLFehler false, an even one sets it.
    TVTProjectData p;
    p.Tag = 40000 + seed;
    p.URLFehler = seed % 2 == 0;
    p.ProjectName = QStringLiteral("Project %1").arg(seed);
    p.ProjectDescription = QStringLiteral("Beschreibung für Nr. %1").arg(seed);
    int n = 0;
    for (const DetailProperty &prop : DetailProperties()) {
        ++n;
        // Every third property, if it is a number, gets a small negative value, the others a large
        // one: with seed 1, n = 3 gives -3 and n = 4 gives 400001. This exercises the sign as well
        // as numbers too wide for 16 bits. The running n keeps two fields from sharing a value, so
        // swapped fields show up.
        if (prop.isNumber())
            prop.setNumber(p.ProjektDetails, n % 3 == 0 ? -n : n * 100000 + seed);
        else
            prop.setText(p.ProjektDetails, QStringLiteral("%1 value %2 é").arg(prop.name).arg(seed));
    }
    // These three calls have to follow the loop, which would overwrite them. 300 characters are
    // more than a one-byte length can express. The other two texts differ from what the keys and
    // the name parts would yield, so a reader that recomputed them instead of keeping the stored
    // text would fail the comparison.
    p.ProjektDetails.setDescriptionLong(QString(300, QLatin1Char('L')));
    p.ProjektDetails.setAKeywords(QStringLiteral("stored, as, is"));
    p.ProjektDetails.setNameVorname(QStringLiteral("Stored Name"));
    for (int i = 0; i < 3; ++i) {
        TSDAnmeldeStatusItem &item = p.AnmeldeStatus.Add();
        item.Text = QStringLiteral("Service %1").arg(i);
        item.Number = i + 1;
        item.Code = 200 + i;
        item.Comment = i == 1 ? QStringLiteral("c") : QString();
        if (i != 2) // the last one was never submitted
            item.Date = QDateTime(QDate(2003, 4, 5 + i), QTime(13, 14, 15));
    }
    for (int i = 0; i < 2; ++i) {
        TStatusberichtItem &item = p.Status.Add();
        // Only the second entry has -1 in Details, so a negative code inside a nested record is
        // covered too.
        item.Suchdienst = QStringLiteral("Dienst %1").arg(i);
        item.Date = QDateTime(QDate(2004, 1, 2), QTime(3, 4, 5));
        item.Details = {QStringLiteral("OK"), i ? -1 : 200, 10 + i, QStringLiteral("http://submit.example.com/"),
                        QStringLiteral("/tmp/reply %1.html").arg(i)};
    }
    p.TextFiles.Add() = {QStringLiteral("Meta"), QStringLiteral("/data/meta.txt")};
    return p;
}

// Googletest builds a new fixture for each test, so files and recorded messages do not carry over
// from one test to the next. Within a test they do, which is why loops call messages.clear().
class ProjectFiles : public ::testing::Test
{
protected:
    // Creates the file or replaces its content, so a loop may reuse one name. The QFile is closed
    // when the function returns, and so the bytes are on disk before a caller opens the path.
    // EXPECT is used because ASSERT needs a function returning void.
    QString write(const QString &name, const QByteArray &content)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }

    // Deletes the folder with its content when the fixture goes away.
    QTemporaryDir dir;
    test::MessageRecorder messages;
};

} // namespace

// Keywords are joined in the order of their numbers, not of the calls: 7 is set before 3, yet
// "three" comes first. An empty text drops its key from the list, and number 16, one past the last
// key, is ignored when set and reads as empty.
TEST(ProjektDetails, DerivedValues)
{
    TProjektDetails d;
    d.setKey(7, QStringLiteral("seven"));
    d.setKey(3, QStringLiteral("three"));
    EXPECT_EQ(d.AKeywords(), QStringLiteral("three, seven"));
    d.setKey(3, QString());
    EXPECT_EQ(d.AKeywords(), QStringLiteral("seven"));
    d.setKey(16, QStringLiteral("ignored"));
    EXPECT_EQ(d.Key(16), QString());

    const struct {
        const char *first, *last, *joined;
    } names[] = {{"Ann", "Lee", "Ann Lee"}, {"Ann", "", "Ann"}, {"", "Lee", "Lee"}, {"", "", ""}};
    // The space appears only between two non-empty parts, so a missing first or last name leaves
    // no blank at either end.
    for (const auto &c : names) {
        TProjektDetails n;
        n.setFirstname(QString::fromLatin1(c.first));
        n.setLastname(QString::fromLatin1(c.last));
        EXPECT_EQ(n.NameVorname(), QString::fromLatin1(c.joined)) << c.first << "|" << c.last;
    }
}

// Writing and reading are checked separately against the hand-made bytes. A round trip alone would
// not notice a mistake that the writer and the reader share.
TEST_F(ProjectFiles, GoldenBytesOfOneProject)
{
    TVTProjectContainer container;
    container.FileName = dir.filePath(QStringLiteral("golden.sit"));
    container.Add(std::make_unique<TVTProjectData>(goldenProjectData()));
    ASSERT_TRUE(container.Save());
    QFile saved(container.FileName);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Compared as hex with blanks, so that a mismatch prints readable bytes.
    EXPECT_EQ(saved.readAll().toHex(' '), goldenProject().toHex(' '));

    TVTProjectContainer loaded;
    loaded.FileName = write(QStringLiteral("hand.sit"), goldenProject());
    ASSERT_TRUE(loaded.Load());
    ASSERT_EQ(loaded.Count(), 1);
    EXPECT_EQ(loaded.GetItem(0), goldenProjectData());
}

TEST_F(ProjectFiles, RoundTripKeepsEveryField)
{
    TVTProjectContainer container;
    container.FileName = dir.filePath(QStringLiteral("two.sit"));
    container.Add(std::make_unique<TVTProjectData>(fullProject(1)));
    container.Add(std::make_unique<TVTProjectData>(fullProject(2)));
    // Sets the flags first; otherwise the checks after Save would pass even if Save did not reset
    // them.
    container.SetChanged(true);
    ASSERT_TRUE(container.Save());
    EXPECT_FALSE(container.AnyChanged());
    EXPECT_FALSE(container.Changed());

    TVTProjectContainer loaded;
    loaded.FileName = container.FileName;
    ASSERT_TRUE(loaded.Load());
    ASSERT_EQ(loaded.Count(), 2);
    EXPECT_EQ(loaded.GetItem(0), fullProject(1));
    EXPECT_EQ(loaded.GetItem(1), fullProject(2));
    EXPECT_FALSE(loaded.AnyChanged());
    EXPECT_TRUE(messages.texts.isEmpty());
}

TEST_F(ProjectFiles, TextThatIsNoValidUnicodeIsSavedAsItCame)
{
    // A file of an earlier version: a wide string holding a lone surrogate.
    QByteArray f = "TPF0" + shortString("TVTProjectData") + shortString("");
    // Type byte 18, a 32-bit count of UTF-16 units, then the units, low byte first: 0x07, 0xdf is
    // the unit 0xdf07, a low surrogate without its partner. UTF-8 has no valid form for it, so a
    // save that converted the text to UTF-8 would lose it. The title below is a lone high
    // surrogate, 0xd83d.
    f += shortString("ProjectName") + bytes({18, 3, 0, 0, 0, 'a', 0, 0x07, 0xdf, 'b', 0});
    f += shortString("ProjektDetails.Title") + bytes({18, 1, 0, 0, 0, 0x3d, 0xd8});
    f += bytes({0, 0});
    TVTProjectContainer container;
    container.FileName = write(QStringLiteral("wide.sit"), f);
    ASSERT_TRUE(container.Load());
    const QString name = QStringLiteral("a") + QChar(0xdf07) + QStringLiteral("b");
    const QString title(QChar(0xd83d));
    EXPECT_EQ(container.GetItem(0).ProjectName, name);
    ASSERT_TRUE(container.Save());
    TVTProjectContainer again;
    // The second load reads what Save wrote, which shows that the units survive writing as well as
    // reading.
    again.FileName = container.FileName;
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.GetItem(0).ProjectName, name);
    EXPECT_EQ(again.GetItem(0).ProjektDetails.Title(), title);
}

TEST_F(ProjectFiles, TextBlocks)
{
    // Written by the text form, read back.
    QString written;
    {
        QTextStream out(&written);
        fullProject(1).SaveToTextStream(out);
        fullProject(2).SaveToTextStream(out);
    }
    TVTProjectContainer roundTrip;
    // The extra line lies after the last end line and must neither add a project nor spoil the
    // load.
    roundTrip.FileName = write(QStringLiteral("written.sit"), written.toUtf8() + "trailing line\n");
    ASSERT_TRUE(roundTrip.Load());
    ASSERT_EQ(roundTrip.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        TVTProjectData expected = fullProject(i + 1);
        expected.Tag = 0;          // not written in this form
        expected.URLFehler = false; // Booleans are not written either
        EXPECT_EQ(roundTrip.GetItem(i), expected) << i;
    }

    // A file of an earlier version: its date format, keys of the second block
    // missing there but present in the first, a key not at line start, and
    // lines after the last block.
    const QByteArray old = "some header\r\n"
                           "/*** Start project info for: My Site ***/\r\n"
                           "My_Site.ProjectDescription=First\r\n"
                           "My_Site.ProjektDetails.City=Berlin\r\n"
                           "My_Site.ProjektDetails.Age=33\r\n"
                           "My_Site.ProjektDetails.Key2=beta\r\n"
                           "My_Site.Status=1\r\n"
                           "My_Site.Status[0].Date=24.12.2002 18:30:00\r\n"
                           "My_Site.Status[0].Details.Fehlercode=200\r\n"
                           "My_Site.Status[0].Suchdienst=Alpha\r\n"
                           "/*** End project info for: My Site ***/\r\n"
                           "/*** Start project info for: My Site ***/\r\n"
                           "My_Site.ProjectDescription=Second\r\n"
                           "note: My_Site.ProjektDetails.Age=99\r\n"
                           "/*** End project info for: My Site ***/\r\n"
                           "My_Site.ProjektDetails.City=Later\r\n";
    TVTProjectContainer container;
    container.FileName = write(QStringLiteral("old.sit"), old);
    ASSERT_TRUE(container.Load());
    ASSERT_EQ(container.Count(), 2);
    const TVTProjectData &first = container.GetItem(0);
    // The name comes from the start line with its blank, although the keys spell it My_Site.
    EXPECT_EQ(first.ProjectName, QStringLiteral("My Site"));
    EXPECT_EQ(first.ProjectDescription, QStringLiteral("First"));
    EXPECT_EQ(first.ProjektDetails.City(), QStringLiteral("Berlin"));
    EXPECT_EQ(first.ProjektDetails.Age(), 33);
    EXPECT_EQ(first.ProjektDetails.Key(2), QStringLiteral("beta"));
    // Key2 is present, yet the keywords stay empty: reading a text block takes the stored
    // AKeywords and does not derive them from the keys.
    EXPECT_EQ(first.ProjektDetails.AKeywords(), QString()); // its own key is missing
    ASSERT_EQ(first.Status.Count(), 1);
    EXPECT_EQ(first.Status.GetItem(0).Date, QDateTime(QDate(2002, 12, 24), QTime(18, 30)));
    EXPECT_EQ(first.Status.GetItem(0).Details.Fehlercode, 200);
    const TVTProjectData &second = container.GetItem(1);
    EXPECT_EQ(second.ProjectDescription, QStringLiteral("Second"));
    // Neither Berlin from the first block nor Later from behind the last end line may turn up
    // here. Likewise the age is 0, not the 33 of the first block nor the 99 that stands in the
    // middle of a line.
    EXPECT_EQ(second.ProjektDetails.City(), QString());
    EXPECT_EQ(second.ProjektDetails.Age(), 0);
    EXPECT_EQ(second.Status.Count(), 0);
    EXPECT_FALSE(container.AnyChanged());
}

// The end of the file closes the last block, and its last line counts even without a line break.
TEST_F(ProjectFiles, LastTextBlockWithoutItsEndLineLoads)
{
    const QByteArray cut = "/*** Start project info for: A ***/\n"
                           "A.ProjectDescription=first\n"
                           "/*** End project info for: A ***/\n"
                           "/*** Start project info for: B ***/\n"
                           "B.ProjectDescription=second\n"
                           "B.ProjektDetails.City=Bonn";
    TVTProjectContainer container;
    container.FileName = write(QStringLiteral("cut.sit"), cut);
    ASSERT_TRUE(container.Load());
    ASSERT_EQ(container.Count(), 2);
    EXPECT_EQ(container.GetItem(0).ProjectDescription, QStringLiteral("first"));
    EXPECT_EQ(container.GetItem(1).ProjectName, QStringLiteral("B"));
    EXPECT_EQ(container.GetItem(1).ProjektDetails.City(), QStringLiteral("Bonn"));
    // A block never reads the keys of the next one.
    EXPECT_TRUE(container.GetItem(0).ProjektDetails.City().isEmpty());
}

namespace {

// Builds a record of exactly 13195 bytes, zero wherever nothing is put. The age is a parameter
// because it is stored as text, which lets a caller produce a record with an empty one.
QByteArray legacyRecord(const char *age)
{
    QByteArray r(13195, '\0');
    // Writes a length byte and then the characters, without checking the room: the title at 539
    // has 51 bytes up to the URL at 590, one for the length and 50 for text. The age at 930 has
    // three, so two digits fit.
    auto put = [&r](int offset, const char *text) {
        r[offset] = char(qstrlen(text));
        r.replace(offset + 1, qstrlen(text), text);
    };
    auto putInt = [&r](int offset, qint32 v) { qToLittleEndian(v, r.data() + offset); };
    put(0, "Erika");
    put(31, "Muster");
    put(217, "10115");
    put(539, "Beispielseite");
    put(590, "http://www.example.org/");
    put(930, age);
    put(933, "old, keywords");
    put(1189, "Lange Beschreibung");
    // Five 32-bit numbers, low byte first, in the order language, web type, category, country,
    // greeting. All differ, so a reader that mixes up two offsets is caught.
    putInt(1445, 16);
    putInt(1449, 3);
    putInt(1453, 104);
    putInt(1457, 81);
    putInt(1461, 1);
    put(1469, "eins");
    // Key slots are 31 bytes apart, so key n starts at 1469 + 31 * (n - 1). Key 15 starts at 1903
    // and ends right before the name at 1934.
    put(1469 + 31 * 14, "fuenfzehn");
    put(1934, "Muster, Erika");
    return r;
}

} // namespace

TEST_F(ProjectFiles, LegacyRecord)
{
    TVTProjectContainer container;
    container.FileName = write(QStringLiteral("legacy.sit"), legacyRecord("42") + "extra bytes are not read");
    ASSERT_TRUE(container.Load());
    ASSERT_EQ(container.Count(), 1);
    const TVTProjectData &p = container.GetItem(0);
    EXPECT_TRUE(p.Geaendert); // so that leaving the program offers to save it
    const TProjektDetails &d = p.ProjektDetails;
    EXPECT_EQ(d.Firstname(), QStringLiteral("Erika"));
    EXPECT_EQ(d.Lastname(), QStringLiteral("Muster"));
    EXPECT_EQ(d.Postcode(), QStringLiteral("10115"));
    EXPECT_EQ(d.Title(), QStringLiteral("Beispielseite"));
    EXPECT_EQ(d.URL(), QStringLiteral("http://www.example.org/"));
    EXPECT_EQ(d.DescriptionLong(), QStringLiteral("Lange Beschreibung"));
    EXPECT_EQ(d.Age(), 42);
    EXPECT_EQ(d.Language(), 16);
    EXPECT_EQ(d.webtype(), 3);
    EXPECT_EQ(d.Category(), 104);
    EXPECT_EQ(d.country(), 81);
    EXPECT_EQ(d.Greeting(), 1);
    EXPECT_EQ(d.Key(1), QStringLiteral("eins"));
    EXPECT_EQ(d.Key(15), QStringLiteral("fuenfzehn"));
    // The record holds "old, keywords", which the load replaces with the list made from the keys.
    EXPECT_EQ(d.AKeywords(), QStringLiteral("eins, fuenfzehn")); // derived from the keys
    EXPECT_EQ(d.NameVorname(), QStringLiteral("Muster, Erika")); // as the record stores it
}

TEST_F(ProjectFiles, BadFilesAreRefusedAndTheOpenProjectStays)
{
    QByteArray wrongClass = goldenProject();
    // The replacement has the same 14 letters, so the length byte in front still fits and the
    // class name is the only thing wrong.
    wrongClass.replace("TVTProjectData", "TVTProjectDatX");
    QByteArray badLength = legacyRecord("42");
    badLength[539] = char(51); // longer than the 50 characters of the title
    const QByteArray golden = goldenProject();
    // Each case is broken in one way. Cutting 3 bytes off the golden image leaves the last
    // collection open; the unknown property is inserted before the two closing zeros, so the
    // structure itself stays valid; 13194 bytes is one less than a legacy record. In the case of
    // the second project, a complete first one must not be kept either.
    const struct {
        const char *what;
        QByteArray content;
    } cases[] = {
        {"empty", {}},
        {"garbage", QByteArray(200, 'x')},
        {"cut inside a project", golden.left(golden.size() - 3)},
        {"second project cut short", golden + golden.left(40)},
        {"another class", wrongClass},
        {"unknown property", golden.left(golden.size() - 2) + shortString("Extra") + int8(1) + bytes({0, 0})},
        {"text with a broken count", "/*** Start project info for: A ***/\nA.Status=x\n"},
        {"text with a count beyond the block", "/*** Start project info for: A ***/\nA.Status=100000\n"},
        {"text with a broken date", "/*** Start project info for: A ***/\nA.Status=1\nA.Status[0].Date=soon\n"},
        {"legacy record with an empty age", legacyRecord("")},
        {"legacy record with a bad length", badLength},
        {"legacy record cut short", legacyRecord("42").left(13194)},
    };
    for (const auto &c : cases) {
        TVTProjectContainer container;
        container.FileName = write(QStringLiteral("bad.sit"), c.content);
        // An open project that the failed load must not replace. Without it, an unchanged
        // container could not be told from an emptied one.
        container.Add().ProjectName = QStringLiteral("open");
        messages.clear();
        QString error;
        EXPECT_FALSE(container.Load(&error)) << c.what;
        ASSERT_EQ(container.Count(), 1) << c.what;
        EXPECT_EQ(container.GetItem(0).ProjectName, QStringLiteral("open")) << c.what;
        // Comparing the whole list also proves that the message was shown exactly once. The same
        // text has to come back through the error argument.
        EXPECT_EQ(messages.texts, QStringList{QStringLiteral("The file does not have a valid format!")}) << c.what;
        EXPECT_EQ(error, messages.texts.value(0)) << c.what;
    }
}

TEST_F(ProjectFiles, ErrorsReachTheCaller)
{
    TVTProjectContainer container;
    // Marks the project as changed, so that the check after the failed save can show that the flag
    // survives.
    container.Add().Geaendert = true;
    QString error;
    EXPECT_FALSE(container.Save(&error));
    EXPECT_EQ(error, QStringLiteral("FileName property is not set!"));
    EXPECT_FALSE(container.Load(&error));
    EXPECT_EQ(error, QStringLiteral("FileName property is not set!"));

    // The folder does not exist, and Save is expected to fail rather than create it. Loading from
    // there fails too, but without a message box, unlike a file with bad content.
    container.FileName = dir.filePath(QStringLiteral("missing/folder/x.sit"));
    EXPECT_FALSE(container.Save(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(container.AnyChanged()); // nothing was saved
    EXPECT_FALSE(container.Load(&error));
    EXPECT_EQ(container.Count(), 1);
    EXPECT_TRUE(messages.texts.isEmpty()); // the caller reports these
}

TEST_F(ProjectFiles, WhatIsSavedOpensAgainWhateverItsSize)
{
    // Three projects of 24 million characters make a file over 64 MB.
    const QString longText(24 * 1000 * 1000, QLatin1Char('x'));
    // Even at one byte a character the three texts take 72,000,000 bytes, more than the 67,108,864
    // of 64 MB. The size check after saving makes sure that the file really passes that mark.
    TVTProjectContainer saved;
    saved.FileName = dir.filePath(QStringLiteral("big.sit"));
    for (int i = 0; i < 3; ++i)
        saved.Add().ProjectDescription = longText;
    QString error;
    ASSERT_TRUE(saved.Save(&error)) << error.toStdString();
    ASSERT_GT(QFile(saved.FileName).size(), qint64(64) << 20);

    TVTProjectContainer loaded;
    loaded.FileName = saved.FileName;
    EXPECT_TRUE(loaded.Load(&error)) << error.toStdString();
    ASSERT_EQ(loaded.Count(), 3);
    EXPECT_EQ(loaded.GetItem(2).ProjectDescription, longText);
    EXPECT_TRUE(messages.texts.isEmpty());
}

TEST_F(ProjectFiles, OnlyOrdinaryFilesAreRead)
{
    // Each would be read without end, or wait for a writer that never comes.
    const QString zero = dir.filePath(QStringLiteral("zero.sit"));
    // The link has an ordinary name, so only a look at what it leads to can tell that it is a
    // device.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString fifo = dir.filePath(QStringLiteral("fifo.sit"));
    const test::FifoWatchdog watchdog(fifo);
    for (const QString &path : {zero, fifo, dir.path()}) {
        TVTProjectContainer container;
        container.FileName = path;
        container.Add().ProjectName = QStringLiteral("open");
        messages.clear();
        QString error;
        EXPECT_FALSE(container.Load(&error)) << path.toStdString();
        EXPECT_EQ(container.Count(), 1);
        // Exactly one message is expected, with the same text as the error argument.
        EXPECT_EQ(messages.texts, QStringList{error}) << path.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("no ordinary file"))) << error.toStdString();
    }
    // The false result of Load alone would not show whether the FIFO had been opened on the way,
    // so the watchdog is asked as well.
    EXPECT_FALSE(watchdog.released()) << "the FIFO was opened";
}

// A save over the limit is refused from the projects' size, before their
// image is built: it costs none of the memory (nor the time) such an image
// would.
TEST_F(ProjectFiles, SaveOverTheLimitIsRefusedBeforeTheFileIsBuilt)
{
    TVTProjectContainer container;
    container.FileName = write(QStringLiteral("old.sit"), goldenProject());
    // 320 entries share one text of a MiB: little memory, a file of 320 MiB.
    const QString text(1 << 20, QLatin1Char('x'));
    TVTProjectData &project = container.Add();
    for (int i = 0; i < 320; ++i)
        project.Status.Add().Details.Fehlermeldung = text;
    // Taken before the fork as the base for the comparison, since the child starts out with the
    // pages of this process and they count towards its own peak.
    rusage parent {};
    ::getrusage(RUSAGE_SELF, &parent);
    // Save runs in a child process because peak memory is counted per process and does not go down
    // again; wait4 then reports the figure for this child. A failed check in the child would not
    // reach the parent's test result, so the outcome travels as the exit status.
    const pid_t child = ::fork();
    if (child == 0) {
        QString error;
        // 320 texts of 1 MiB plus the bytes around them come to a little over 320 MB, which the
        // message rounds up to 321.
        const bool refused = !container.Save(&error) && error.startsWith(QStringLiteral("The file is too large (321 MB; at most 256 MB)"));
        ::_exit(refused ? 0 : 1);
    }
    int status = 0;
    rusage usage {};
    ASSERT_EQ(::wait4(child, &status, 0, &usage), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Linux gives ru_maxrss in KiB, so the bound is 64 MiB, far below the 320 MiB that building
    // the image would take.
    EXPECT_LT(usage.ru_maxrss - parent.ru_maxrss, 64 * 1024) << "KiB more than the test itself";
    EXPECT_EQ(test::readFile(container.FileName), goldenProject()); // the old file stays
}

TEST_F(ProjectFiles, FilesOverTheLimitAreNeitherWrittenNorRead)
{
    TVTProjectContainer container;
    container.FileName = write(QStringLiteral("old.sit"), goldenProject());
    container.MaxFileSize = 1 << 20;
    // Twice the limit of 1 MiB. With the other fields the file would be slightly over 2 MB,
    // reported as 3 because the size is rounded up.
    container.Add().ProjectDescription = QString(2 << 20, QLatin1Char('x'));
    container.SetChanged(true);
    QString error;
    EXPECT_FALSE(container.Save(&error));
    EXPECT_EQ(error, QStringLiteral("The file is too large (3 MB; at most 1 MB)!"));
    EXPECT_TRUE(container.AnyChanged());
    QFile old(container.FileName);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), goldenProject()); // the old file stays
    EXPECT_TRUE(messages.texts.isEmpty());     // the caller reports a failed save

    // The default limit lets the same project be saved, which puts a file of over 2 MB on disk.
    // Lowering the limit again then makes Load refuse it, this time with a message box, and the
    // open project stays.
    container.MaxFileSize = TVTProjectContainer::kDefaultMaxFileSize;
    ASSERT_TRUE(container.Save(&error));
    container.MaxFileSize = 1 << 20;
    EXPECT_FALSE(container.Load(&error));
    EXPECT_EQ(messages.texts, QStringList{error});
    EXPECT_TRUE(error.startsWith(QStringLiteral("The file is too large"))) << error.toStdString();
    EXPECT_EQ(container.Count(), 1);
}
