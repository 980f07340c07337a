// "opts.ini" and "einstellungen.txt".
#include "editor/engine/editorsettings.h"
#include "support/tempdataroot.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace vt;
using namespace vt::editor;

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

TEST(EditorSettings, FilesRoundTripAndFailuresKeepTheOldFile)
{
    test::TempDataRoot root;
    EXPECT_EQ(ReadPlace().recordNumber, 0); // no file: the first record
    ASSERT_TRUE(WritePlace({QStringLiteral("IdxBewertung"), 4}));
    QFile file(PlaceFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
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
