// "opts.ini" and "einstellungen.txt".
#include "common/format.h"
#include "common/globvars.h"
#include "common/stringtable.h"
#include "editor/engine/editorsettings.h"
#include "support/fulldisk.h"
#include "support/messagerecorder.h"
#include "support/tempdataroot.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <functional>

using namespace vt;
using namespace vt::editor;

// The first line is matched against the index names without regard to case and comes back in the
// known spelling; the second is the record number. Each falls back by itself: an unknown name
// above a 2 gives an empty index and record 2, while IdxName above the word seven keeps the index
// and gives record 0. Negative numbers and numbers too large for an int also give 0, and a third
// line is ignored.
TEST(EditorSettings, ThePlaceFileIsReadForgivingly)
{
    struct Case {
        const char *text;
        const char *index;
        int record;
    };
    const Case cases[] = {
        {"", "", 0},
        {"IdxName\n3\n", "IdxName", 3},
        {"idxland\r\n12\r\nold third line\n", "IdxLand", 12},
        {"\n7", "", 7},
        {"IdxName\nseven\n", "IdxName", 0},
        {"Name; DROP TABLE dba\n2\n", "", 2},
        {"IdxName\n-4\n", "IdxName", 0},
        {"IdxName\n99999999999999\n", "IdxName", 0},
    };
    for (const Case &c : cases) {
        const EditorPlace place = ParsePlace(QByteArray(c.text));
        EXPECT_EQ(place.indexName, QLatin1String(c.index)) << c.text;
        EXPECT_EQ(place.recordNumber, c.record) << c.text;
    }
}

// A missing file is not an error: the place starts at record 0 and the options load as defaults.
// The saved options are then read into a new object, so no value checked is left over from the one
// that was saved.
TEST(EditorSettings, FilesRoundTripAndFailuresKeepTheOldFile)
{
    test::TempDataRoot root;
    EXPECT_EQ(ReadPlace().recordNumber, 0); // no file: the first record
    ASSERT_TRUE(WritePlace({QStringLiteral("IdxBewertung"), 4}));
    QFile file(PlaceFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Fixes the stored form byte for byte: index name, then record number, each ended by a
    // newline, in the order ParsePlace expects.
    EXPECT_EQ(file.readAll(), QByteArray("IdxBewertung\n4\n"));
    file.close();
    EXPECT_EQ(ReadPlace().indexName, QStringLiteral("IdxBewertung"));

    EditorOptions options;
    ASSERT_TRUE(LoadOptions(options)); // no file: defaults
    EXPECT_FALSE(options.IDBrowser);
    options.IDBrowser = true;
    options.TestEmail = QStringLiteral("me@example.org");
    ASSERT_TRUE(SaveOptions(options));
    EditorOptions back;
    ASSERT_TRUE(LoadOptions(back));
    EXPECT_TRUE(back.IDBrowser);
    EXPECT_EQ(back.TestEmail, QStringLiteral("me@example.org"));

    // A folder in the way of the file: the save fails.
    const QString blocked = root.filePath(QStringLiteral("blocked.ini"));
    QDir().mkpath(blocked);
    EXPECT_FALSE(SaveOptions(options, blocked));
    EXPECT_FALSE(WritePlace({}, blocked));
}

// A failed save says why in vendrel's German, whatever orvanta's language
// is: the file, and the reason the writer found.
TEST(EditorSettings, AFailedSaveNamesTheFileAndTheReasonInGerman)
{
    test::TempDataRoot root;
    // English is made active so that the German in the errors cannot come from the interface
    // language.
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
    const StringTable global(QStringLiteral("global"));
    const struct {
        const char *what;
        std::function<bool(const QString &path, QString *error)> save;
        QString head;
    } saves[] = {
        {"options", [](const QString &path, QString *error) { return SaveOptions(EditorOptions(), path, error); },
         QStringLiteral("Die Optionen konnten nicht gespeichert werden:\n")},
        {"place", [](const QString &path, QString *error) { return WritePlace({QStringLiteral("IdxName"), 2}, path, error); },
         QStringLiteral("Sortierung und Datensatz der Liste konnten nicht gespeichert werden:\n")},
    };
    for (const auto &save : saves) {
        SCOPED_TRACE(save.what);
        // A folder in the way of the file.
        const QString blocked = root.filePath(QStringLiteral("blocked-") + QLatin1String(save.what));
        ASSERT_TRUE(QDir().mkpath(blocked));
        QString error;
        EXPECT_FALSE(save.save(blocked, &error));
        EXPECT_TRUE(error.startsWith(save.head)) << error.toStdString();
        EXPECT_TRUE(error.contains(Format(global.text(QStringLiteral("SaveNotRegular"), LangGerman), blocked)))
            << error.toStdString();
        // A disk that is full.
        const QString path = root.filePath(QStringLiteral("full-") + QLatin1String(save.what));
        // Cleared so that the checks below cannot pass on the text of the first failure.
        error.clear();
        {
            // The limit stands only in this inner block, around the save, so the checks after it
            // run without it.
            const test::FileSizeLimit fullDisk(4);
            EXPECT_FALSE(save.save(path, &error));
        }
        EXPECT_TRUE(error.startsWith(save.head + path)) << error.toStdString();
        EXPECT_TRUE(error.endsWith(global.text(QStringLiteral("SaveFileTooBig"), LangGerman))) << error.toStdString();
        // A save that breaks off must not leave a shortened file under the final name, where a
        // later load could take it for a whole one.
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}

TEST(EditorSettings, OptionsStandBeforeAnySectionAndOldFilesStillCount)
{
    test::TempDataRoot root;
    // When ASSERT_TRUE fails here it leaves only the lambda, not the test. The QFile closes as the
    // lambda ends, so the text is on disk before LoadOptions opens it, and WriteOnly drops what
    // the previous case wrote.
    auto write = [](const QByteArray &text) {
        QFile file(OptionsFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    auto read = [] {
        QFile file(OptionsFilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    struct Case {
        const char *file;
        bool browser;
    };
    // The key and its value are read without regard to case, and 1 counts as true. A key before
    // any section beats the one in [Optionen], so False above TRUE gives false, and the key in
    // [Other] has no say. A value such as maybe gives false, yet the load succeeds.
    const Case cases[] = {
        {"IDBrowser=True\n", true},
        {"idbrowser=1\r\n[Other]\nIDBrowser=0\n", true},
        {"[Optionen]\nIDBrowser=TRUE\n", true}, // written by earlier versions
        {"IDBrowser=False\n[Optionen]\nIDBrowser=TRUE\n", false},
        {"IDBrowser=maybe\n", false},
    };
    for (const Case &c : cases) {
        write(c.file);
        EditorOptions options;
        ASSERT_TRUE(LoadOptions(options)) << c.file;
        EXPECT_EQ(options.IDBrowser, c.browser) << c.file;
    }

    // Saving over an old file puts the known keys before the first section and takes them out of
    // [Optionen], while the unknown key and the foreign section stay.
    write("[Optionen]\nIDBrowser=TRUE\nOther=kept\n[Fremd]\nx=1\n");
    EditorOptions options;
    options.IDBrowser = true;
    ASSERT_TRUE(SaveOptions(options));
    const QByteArray saved = read();
    EXPECT_TRUE(saved.startsWith("IDBrowser=TRUE\nTestWebsite=")) << saved.constData();
    EXPECT_TRUE(saved.contains("[Optionen]\nOther=kept\n")) << saved.constData();
    EXPECT_TRUE(saved.contains("[Fremd]\nx=1\n")) << saved.constData();
    // A copy left behind in [Optionen] would make this two.
    EXPECT_EQ(saved.count("IDBrowser"), 1);

    // Without a program folder the user is told, and the options still load.
    test::MessageRecorder messages;
    const QString folder = GlobaleVariablen.ProgrammPfad;
    const QString file = OptionsFilePath();
    GlobaleVariablen.ProgrammPfad.clear();
    // EXPECT rather than ASSERT lets the test go on after a failure, so that the global folder is
    // put back on the next line.
    EXPECT_TRUE(LoadOptions(options, file));
    GlobaleVariablen.ProgrammPfad = folder;
    EXPECT_EQ(messages.texts, QStringList{QStringLiteral("Fehler!!!890")});
    EXPECT_TRUE(options.IDBrowser);
}

TEST(EditorSettings, OptionsInUnicodeAreReadAndAFileThatCannotBeIsKeptAside)
{
    using test::FileKind;
    {
        test::TempDataRoot root;
        test::writeFile(OptionsFilePath(), test::utf16(QStringLiteral("IDBrowser=TRUE\r\nTestEmail=jürgen@example.org\r\n")));
        EditorOptions options;
        ASSERT_TRUE(LoadOptions(options));
        EXPECT_TRUE(options.IDBrowser);
        EXPECT_EQ(options.TestEmail, QStringLiteral("jürgen@example.org"));
    }

    const struct {
        const char *what;
        FileKind kind;
        // The binary case gives its length by hand because its first byte is zero, which would end
        // a C string at once: 3 control bytes and 14 characters make 17.
        QByteArray bytes;
    } cases[] = {
        {"empty", FileKind::Regular, {}},
        {"garbage", FileKind::Regular, "nothing but words\n"},
        {"binary", FileKind::Regular, QByteArray("\x00\x01\x02IDBrowser=TRUE", 17)},
        {"FIFO", FileKind::Fifo, {}},
        {"link to a FIFO", FileKind::LinkToFifo, {}},
    };
    for (const auto &c : cases) {
        test::TempDataRoot root;
        test::makeFile(OptionsFilePath(), c.kind, c.bytes);
        test::MessageRecorder messages;
        EditorOptions options;
        // Set to true first, so that false after the failed load shows that LoadOptions resets the
        // options instead of leaving them as they were.
        options.IDBrowser = true;
        EXPECT_FALSE(LoadOptions(options)) << c.what;
        EXPECT_FALSE(options.IDBrowser) << c.what;
        // QDir::System is needed for the FIFO cases, as Qt otherwise leaves FIFOs out of the
        // listing.
        const QStringList kept = QDir(root.path()).entryList({QStringLiteral("opts.ini.unreadable-*")}, QDir::AllEntries | QDir::System);
        ASSERT_EQ(kept.size(), 1) << c.what;
        ASSERT_EQ(messages.texts.size(), 1) << c.what;
        EXPECT_TRUE(messages.texts.first().startsWith(QStringLiteral("Die Optionsdatei "))) << c.what;
        EXPECT_TRUE(messages.texts.first().contains(kept.first())) << c.what;
        // Only regular files are compared by content, since opening a FIFO for reading would wait
        // for a writer.
        if (c.kind == FileKind::Regular) {
            EXPECT_EQ(test::readFile(root.filePath(kept.first())), c.bytes) << c.what;
        }
        // The options saved later take the free place; the kept file stays.
        options.IDBrowser = true;
        ASSERT_TRUE(SaveOptions(options)) << c.what;
        EditorOptions back;
        ASSERT_TRUE(LoadOptions(back)) << c.what;
        EXPECT_TRUE(back.IDBrowser) << c.what;
        EXPECT_TRUE(QFileInfo(root.filePath(kept.first())).exists() || QFileInfo(root.filePath(kept.first())).isSymLink());
    }

    // The place file behind a FIFO or /dev/zero is no place, and no wait.
    test::TempDataRoot root;
    test::makeFile(PlaceFilePath(), FileKind::Fifo);
    EXPECT_EQ(ReadPlace().recordNumber, 0);
    QFile::remove(PlaceFilePath());
    test::makeFile(PlaceFilePath(), FileKind::LinkToZero);
    EXPECT_EQ(ReadPlace().recordNumber, 0);
}
