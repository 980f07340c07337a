/*
 * Checks the helpers that prepare site details for web forms and the file format of service name
 * lists. Field numbers are turned into values, rows of a form description into name and value
 * pairs, and those into JSON arguments for a script whose answers are read back from a QVariant.
 * Further tests cover address comparison, the status entry for a manual submission, and reading
 * and writing list files. Each test stands alone; the last one works in its own temporary folder.
 */
#include "submission/engine/assistantforms.h"
#include "submission/engine/servicelistfile.h"
#include "support/sampledetails.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vt;

TEST(AssistantFields, ValuesFollowTheFieldNumbersRawWithoutCategory)
{
    TProjektDetails d = completeDetails();
    d.setURL(QStringLiteral("no scheme & <b>"));
    // Values come back unescaped, as the "&" and "<b>" of field 2 show. Keyword n has number 30 +
    // n, so 31 gives "key1" and 45 gives "key15". Field 7, the category, and numbers outside the
    // known range such as 0, 47 and 99 give an empty string, not an error.
    const std::vector<std::pair<int, QString>> cases = {
        {1, "My Site"}, {2, "no scheme & <b>"}, {3, d.AKeywords()}, {4, "long"}, {5, "3"}, {6, "6"}, {7, ""},
        {8, "Ann"},     {10, "1"},              {14, "pw"},         {17, "17"},  {26, "42"}, {27, ""},
        {29, "web@my.example.com"}, {31, "key1"}, {45, "key15"}, {46, "short"}, {0, ""}, {47, ""}, {48, ""}, {99, ""},
    };
    for (const auto &[number, value] : cases)
        EXPECT_EQ(AssistantFieldValue(number, d), value) << number;
}

TEST(AssistantFields, FieldListTakesNamesBeforeTheSemicolonAndTheFirstValueOfAName)
{
    const TProjektDetails d = completeDetails();
    // The third column is the field number. Both "who" rows get "Lee" from field 9, because the
    // first row of a name fixes its value and field 8 ("Ann") is ignored. A row with no name
    // before the semicolon is dropped, whereas an unknown number such as 47 keeps its entry with
    // an empty value, so six rows give five entries.
    const QList<FieldRow> rows = {
        {1, 1, 1, QStringLiteral("title;80")},  {2, 1, 9, QStringLiteral("who;40")},
        {3, 1, 8, QStringLiteral("who;40")},    {4, 1, 7, QStringLiteral("cat")},
        {5, 1, 2, QStringLiteral(";20")},       {6, 1, 47, QStringLiteral("extra;;x")},
    };
    const AssistantFieldList expected = {
        {"title", "My Site"}, {"who", "Lee"}, {"who", "Lee"}, {"cat", ""}, {"extra", ""},
    };
    EXPECT_EQ(BuildFieldList(rows, d), expected);
    EXPECT_TRUE(BuildFieldList({}, d).isEmpty());
}

TEST(AssistantFields, FormIdentifierAndScriptArguments)
{
    EXPECT_EQ(FormIdentifier(std::nullopt), QString());
    EXPECT_EQ(FormIdentifier(2), QStringLiteral("2"));
    // The quote in the value must stay as it is inside the JSON object; escaping it here would put
    // a backslash into the form field.
    const QJsonObject fill = FillArguments(QStringLiteral("2"), {{"a", "x\"y"}});
    EXPECT_EQ(fill.value("action").toString(), QStringLiteral("fill"));
    EXPECT_EQ(fill.value("fields").toArray().at(0).toObject().value("value").toString(), QStringLiteral("x\"y"));
    EXPECT_EQ(SubmitArguments(QString()).value("form").toString(), QString());
    EXPECT_EQ(InsertArguments(3, 4, "v").value("y").toInt(), 4);

    EXPECT_EQ(FilledCount(QVariantMap{{"forms", 1.0}, {"filled", 2.0}}), 2);
    // An answer without a usable count gives -1, which keeps it apart from 0 fields filled.
    EXPECT_EQ(FilledCount(QVariant()), -1);
    EXPECT_EQ(FilledCount(QVariantMap{{"filled", "x"}}), -1);
    EXPECT_TRUE(WasSubmitted(QVariantMap{{"submitted", true}}));
    EXPECT_FALSE(WasSubmitted(QVariant(QStringLiteral("true-ish"))));
}

TEST(AssistantFields, SamePageComparesNormalisedAddresses)
{
    // Case of scheme and host, the default port (80 for http, 443 for https), an empty path
    // against "/", the fragment and outer blanks make no difference. Case in the path, the query,
    // another port or another scheme do. Text that is no address still equals itself.
    const std::vector<std::tuple<const char *, const char *, bool>> cases = {
        {"http://h", "http://h/", true},
        {"HTTP://H.example/a", "http://h.example/a", true},
        {"http://h:80/a", "http://h/a", true},
        {"https://h:443/", "https://h", true},
        {"http://h/a#top", "http://h/a", true},
        {" http://h/a ", "http://h/a", true},
        {"http://h/a", "http://h/A", false},
        {"http://h/a?x=1", "http://h/a", false},
        {"http://h:8080/", "http://h/", false},
        {"https://h/", "http://h/", false},
        {"", "http://h/", false},
        {"not a url", "not a url", true},
    };
    for (const auto &[a, b, same] : cases)
        EXPECT_EQ(SamePage(QString::fromLatin1(a), QString::fromLatin1(b)), same) << a << " / " << b;
}

TEST(AssistantFields, ManualStatusItemRecordsTheService)
{
    ServiceRecord s;
    s.Nr = 7;
    s.Name = QStringLiteral("eta");
    s.ManuellURL = QStringLiteral("http://eta/add");
    const QDateTime when(QDate(2024, 1, 2), QTime(3, 4));
    // A manual submission counts as a success, so the error code is 0 and the given text goes into
    // the message field. The service's manual address is recorded as the submission page, and
    // there is no answer page to point to.
    const TStatusberichtItem item = ManualStatusItem(s, when, QStringLiteral("OK (manually)"));
    EXPECT_EQ(item.Suchdienst, QStringLiteral("eta"));
    EXPECT_EQ(item.Date, when);
    EXPECT_EQ(item.Details.EngineNr, 7);
    EXPECT_EQ(item.Details.Fehlercode, 0);
    EXPECT_EQ(item.Details.Fehlermeldung, QStringLiteral("OK (manually)"));
    EXPECT_EQ(item.Details.URLAnmeldeseite, QStringLiteral("http://eta/add"));
    EXPECT_TRUE(item.Details.PfadAntwortSeite.isEmpty());
}

TEST(ServiceListFile, LinesAreTrimmedAndBlankLinesSkipped)
{
    // The byte order mark is removed even in front of a later line, as happens when files are
    // joined.
    EXPECT_EQ(ParseServiceList("  Alpha \r\n\r\n\tBeta\n \n\xEF\xBB\xBFGamma"),
              QStringList({"Alpha", "Beta", "Gamma"}));
    // A lone E9 byte is not valid UTF-8, so the text is read as Windows-1252; the next line holds
    // the same name in valid UTF-8.
    EXPECT_EQ(ParseServiceList("Caf\xE9\n"), QStringList({QString::fromUtf8("Café")})); // Windows-1252
    EXPECT_EQ(ParseServiceList("Caf\xC3\xA9\n"), QStringList({QString::fromUtf8("Café")}));
    // The explicit length carries the zero byte past the end of a C string; the parser drops it
    // and joins "a" and "b".
    EXPECT_EQ(ParseServiceList(QByteArray("a\0b\n", 4)), QStringList({"ab"}));
    EXPECT_TRUE(ParseServiceList("").isEmpty());
}

TEST(ServiceListFile, ReadFailuresLeaveTheListAndSavesAreAtomic)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("list.txt");
    // Filled beforehand so that a failed read which cleared the list would show. The successful
    // read below replaces this entry instead of adding to it.
    QStringList names = {"kept"};
    EXPECT_FALSE(ReadServiceListFile(dir.filePath("missing.txt"), &names));
    EXPECT_FALSE(ReadServiceListFile(dir.path(), &names)); // a folder
    EXPECT_EQ(names, QStringList({"kept"}));

    ASSERT_TRUE(WriteServiceListFile(path, {"O'Brien; DROP TABLE dba", QString::fromUtf8("Zürich")}));
    ASSERT_TRUE(ReadServiceListFile(path, &names));
    EXPECT_EQ(names, QStringList({"O'Brien; DROP TABLE dba", QString::fromUtf8("Zürich")}));

    // A save into a folder that does not exist fails and changes nothing.
    EXPECT_FALSE(WriteServiceListFile(dir.filePath("no/such/list.txt"), {"x"}));
    // Saving over a folder fails and leaves it.
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken"));
    EXPECT_FALSE(WriteServiceListFile(dir.filePath("taken"), {"x"}));
    EXPECT_TRUE(QFileInfo(dir.filePath("taken")).isDir());
}
