// The category mapping: stored values, estimate, general groups, learning
// and the keyword files.
#include "common/stringtable.h"
#include "editor/engine/categorymapping.h"
#include "editor/engine/editordatabase.h"
#include "support/fulldisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vt;
using namespace vt::editor;

namespace {

// Parallel to kValues: the same index gives an option's text and its value. Index 0 is the
// placeholder with an empty value, and Travel has the same string for both.
const QStringList kTexts = {QStringLiteral("-- choose --"), QStringLiteral("Computers & Internet"),
                            QStringLiteral("Business"), QStringLiteral("Arts and Crafts"), QStringLiteral("Travel")};
const QStringList kValues = {QString(), QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12"),
                             QStringLiteral("Travel")};

// The bytes go out unchanged, so tests control the line ends. Leaving the function closes the
// file, which gets the data to disk before a store reads it. A failed ASSERT leaves only this
// helper; the calling test runs on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(CategoryMapping, StoredValuesTheFieldNoLongerOffersAreMarked)
{
    CategoryMapping mapping;
    mapping.SetOptions(kTexts, kValues);
    // Starts as empty strings; index n holds the value of category n + 1.
    QStringList stored(kEditorCategoryCount);
    stored[0] = QStringLiteral("11");
    stored[1] = QStringLiteral("99");
    EXPECT_TRUE(mapping.SetStoredValues(stored));
    // "11" stands at index 2 of kValues, so the entry gets that index and the text Business.
    EXPECT_EQ(mapping.Entries()[0].OptionIndex, 2);
    EXPECT_EQ(mapping.Entries()[0].OptionText, QStringLiteral("Business"));
    // "99" is not on offer. It is kept behind a # rather than dropped, and Values() hands it out
    // with the mark.
    EXPECT_EQ(mapping.Entries()[1].OptionValue, QStringLiteral("#99"));
    EXPECT_EQ(mapping.Values()[1], QStringLiteral("#99"));
    stored[1] = QStringLiteral("12");
    // The result tells whether a value had to be marked. Now 11 and 12 are both offered and the
    // empty entries do not count, so it is false.
    EXPECT_FALSE(mapping.SetStoredValues(stored));
    EXPECT_EQ(CategoryMapping::DistinctValues({"a", "", "b", "a"}), (QStringList{"a", "b"}));
    EXPECT_EQ(EditorCategoryName(30), QStringLiteral("Computer/Software/Benutzerdefinierte Programmierung (Custom Programming)"));
    EXPECT_EQ(EditorCategoryName(146), QStringLiteral("Wissenschaften (Scientific)"));
}

TEST(CategoryMapping, EstimateTakesTheFirstOptionOfTheLastMatchingKeyword)
{
    CategoryMapping mapping;
    mapping.SetOptions(kTexts, kValues);
    // Indexed like the values, one list per category: index 18 belongs to category 19.
    QList<QStringList> keywords(kEditorCategoryCount);
    keywords[18] = {QStringLiteral("computer")};                      // 19
    keywords[100] = {QStringLiteral("ARTS"), QStringLiteral("travel")}; // 101: the later keyword wins
    keywords[2] = {QStringLiteral("   "), QString()};                  // blank keywords match nothing
    // Both "Computers & Internet" and "Business" contain an n; the first in option order wins,
    // which gives 10.
    keywords[8] = {QStringLiteral("n")};                               // first option containing "n"
    mapping.Estimate(keywords);
    EXPECT_EQ(mapping.Values()[18], QStringLiteral("10"));
    // ARTS finds "Arts and Crafts" (12) despite the case, then travel finds "Travel" and replaces
    // it.
    EXPECT_EQ(mapping.Values()[100], QStringLiteral("Travel"));
    EXPECT_EQ(mapping.Values()[2], QString());
    EXPECT_EQ(mapping.Values()[8], QStringLiteral("10"));
    // The guess fills the shown text as a hand-picked choice does.
    EXPECT_EQ(mapping.Entries()[100].OptionText, QStringLiteral("Travel"));
    EXPECT_EQ(mapping.Entries()[18].OptionText, QStringLiteral("Computers & Internet"));
    // An empty keyword would be found in any text, even the placeholder's, whose value is empty
    // too. The value alone could not show such a match, so the text is checked as well.
    EXPECT_EQ(mapping.Entries()[2].OptionText, QString());
}

TEST(CategoryMapping, LaterGroupsOverwriteEarlierOnes)
{
    CategoryMapping mapping;
    mapping.SetOptions(kTexts, kValues);
    // One option index per group, with -1 for no choice. Groups are applied in list order, so the
    // group for all categories has to come first or it would wipe out the special ones.
    QList<int> choices(GeneralCategoryGroups().size(), -1);
    choices[0] = 3; // all: Arts
    choices[1] = 1; // Computing: 10
    choices[2] = 2; // Business: 11
    choices[4] = 4; // Media: Travel
    choices[5] = 1; // Internet: 10
    mapping.ApplyGroups(choices);
    const QStringList v = mapping.Values();
    EXPECT_EQ(v[0], QStringLiteral("12"));
    EXPECT_EQ(v[18], QStringLiteral("10"));
    EXPECT_EQ(v[65], QStringLiteral("10"));
    // Category 66 still takes 10 from a special group, while 67 keeps the 12 given to all. The
    // pair pins down where the range ends.
    EXPECT_EQ(v[66], QStringLiteral("12"));
    EXPECT_EQ(v[110], QStringLiteral("10"));     // 111: Business, then Internet
    EXPECT_EQ(v[95], QStringLiteral("Travel"));  // 96: Business, then Media
    EXPECT_EQ(v[8], QStringLiteral("11"));

    // Passed in empty on purpose: Learn has to extend the list itself before keywords[0] can be
    // read. What it stores is the option's text, not its value 12.
    QList<QStringList> keywords;
    mapping.Learn(keywords);
    EXPECT_EQ(keywords[0], QStringList{QStringLiteral("Arts and Crafts")});
    mapping.Learn(keywords); // no duplicates
    EXPECT_EQ(keywords[0].size(), 1);
}

TEST(KeywordStore, MissingFilesAreEmptyAndOnlyChangedListsAreWritten)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/Schaetzung");
    QDir().mkpath(folder);
    // The number in the file name counts from 1, so this file fills Keywords()[6]. Carriage
    // returns, blank lines and outer spaces must not reach the keywords.
    writeFile(folder + QStringLiteral("/7Schaetzung.txt"), "Behinderung\r\n\r\n  Disabilities  \n");
    writeFile(folder + QStringLiteral("/8Schaetzung.txt"), "Mode\n");
    KeywordStore store(folder);
    // Loading succeeds although only files 7 and 8 exist.
    ASSERT_TRUE(store.Load());
    EXPECT_EQ(store.Keywords()[6], (QStringList{"Behinderung", "Disabilities"}));
    EXPECT_TRUE(store.Keywords()[0].isEmpty());

    // File 8 changes on disk meanwhile; only list 1 was changed here.
    writeFile(folder + QStringLiteral("/8Schaetzung.txt"), "Changed elsewhere\n");
    store.Keywords()[0] << QStringLiteral("Waren");
    ASSERT_TRUE(store.Save());
    QFile eight(folder + QStringLiteral("/8Schaetzung.txt"));
    ASSERT_TRUE(eight.open(QIODevice::ReadOnly));
    // The store still holds "Mode" for list 8. Writing every list would put that back over the
    // newer content.
    EXPECT_EQ(eight.readAll(), QByteArray("Changed elsewhere\n"));
    QFile one(store.FilePath(1));
    ASSERT_TRUE(one.open(QIODevice::ReadOnly));
    EXPECT_EQ(one.readAll(), QByteArray("Waren\n"));
    // List 2 is empty and unchanged, so no file is created for it.
    EXPECT_FALSE(QFile::exists(store.FilePath(2)));
}

// What goes wrong with the keyword files is told in vendrel's German, with
// the file and the reason, whatever orvanta's language is.
TEST(KeywordStore, FailuresNameTheFileAndTheReasonInGerman)
{
    // English is made active so that a message following the active language would differ from the
    // German one expected below.
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
    const StringTable global(QStringLiteral("global"));
    QTemporaryDir dir;

    // A full disk: the old file stays.
    const QString folder = dir.filePath(QStringLiteral("Schaetzung"));
    QDir().mkpath(folder);
    KeywordStore store(folder);
    writeFile(store.FilePath(3), "Audio\n");
    ASSERT_TRUE(store.Load());
    store.Keywords()[2] << QStringLiteral("Klang");
    QString error;
    {
        // Four bytes are too few for the two keywords. The limit has its own block because the
        // later writeFile needs more than that.
        const test::FileSizeLimit fullDisk(4);
        EXPECT_FALSE(store.Save(&error));
    }
    EXPECT_EQ(error, QStringLiteral("Die Stichwörter konnten nicht gespeichert werden:\n%1: %2")
                         .arg(store.FilePath(3), global.text(QStringLiteral("SaveFileTooBig"), LangGerman)));
    QFile three(store.FilePath(3));
    ASSERT_TRUE(three.open(QIODevice::ReadOnly));
    // Truncating the old file before writing would have lost Audio here; a failed save must leave
    // all six bytes.
    EXPECT_EQ(three.readAll(), QByteArray("Audio\n"));

    // A file where the folder belongs.
    const QString blocked = dir.filePath(QStringLiteral("blocked"));
    writeFile(blocked, "not a folder");
    KeywordStore nowhere(blocked);
    // No Load comes first: the lists can already be indexed once the store is constructed.
    nowhere.Keywords()[0] << QStringLiteral("Waren");
    error.clear();
    EXPECT_FALSE(nowhere.Save(&error));
    // Only the start and the end of the message are compared, so the wording between the file name
    // and the reason stays open.
    EXPECT_TRUE(error.startsWith(QStringLiteral("Der Ordner %1/ für die Stichwörter konnte nicht angelegt werden:\n%2: ")
                                     .arg(blocked, nowhere.FilePath(1))))
        << error.toStdString();
    EXPECT_TRUE(error.endsWith(global.text(QStringLiteral("SaveNoFolder"), LangGerman))) << error.toStdString();

    // A folder where a keyword file belongs cannot be read.
    QDir().mkpath(store.FilePath(5));
    error.clear();
    // Unlike a missing file, which counts as an empty list, an entry that exists but is no regular
    // file makes Load fail.
    EXPECT_FALSE(store.Load(&error));
    const StringTable reads(QStringLiteral("regularfile"));
    EXPECT_EQ(error, reads.text(QStringLiteral("NotRead"), LangGerman)
                         .arg(store.FilePath(5), reads.text(QStringLiteral("NotRegular"), LangGerman)));
}
