// vendrel's module over the user database: rows are added, changed and
// deleted with bound values, multi-row writes are all or nothing.
#include "editor/engine/categorymapping.h"
#include "editor/engine/editordatabase.h"
#include "support/servicedbfixture.h"
#include "support/tempdataroot.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

#include <algorithm>

using namespace vt;
using namespace vt::editor;

namespace {

// Counts by direct SQL, independent of the module's own reading methods. A failed query gives -1,
// so it cannot pass for an empty table. The name is joined in as text because SQL cannot bind
// table names.
int countRows(TDatenmodul &db, const QString &table)
{
    QSqlQuery query(db.database());
    query.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table);
    return query.next() ? query.value(0).toInt() : -1;
}

// Gives each test its own database filled with the fixture services. SetUp creates the database
// before opening it, and a failed ASSERT there keeps the test body from running.
class EditorDatabase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::makeServiceDatabase(UserDatabaseFolder(), QString::fromLatin1(test::kFixtureServices));
        QString error;
        ASSERT_TRUE(db.Open(UserDatabaseFolder(), &error)) << error.toStdString();
    }
    // Declared before db, so db is destroyed first and the root after it.
    test::TempDataRoot root;
    TDatenmodul db;
};

} // namespace

TEST_F(EditorDatabase, AddsAndEditsServicesWithTheirValuesWhole)
{
    // The quote and the SQL behind it must arrive as plain data. Joined into a statement, they
    // would end the string early.
    const int nr = db.AddService(QStringLiteral("New'); DROP TABLE dba; --"));
    ASSERT_GT(nr, 7);
    ServiceRecord s = *db.Service(nr);
    EXPECT_EQ(s.Name, QStringLiteral("New'); DROP TABLE dba; --"));
    // 17 characters of prefix and 300 letters make 317, which must come back uncut.
    s.Action = QStringLiteral("http://127.0.0.1/") + QString(300, QLatin1Char('a'));
    s.Methode = QStringLiteral("P");
    s.Parameter1 = QStringLiteral("sid=a%26b&x=1");
    s.FormNumber = 2;
    // An unset value has to come back unset, not as 0.
    s.AufnahmeMin = std::nullopt;
    s.Bewertung = 3;
    ASSERT_TRUE(db.UpdateService(s));
    const ServiceRecord back = *db.Service(nr);
    EXPECT_EQ(back.Action, s.Action);
    EXPECT_EQ(back.Parameter1, s.Parameter1);
    EXPECT_EQ(back.FormNumber, 2);
    EXPECT_FALSE(back.AufnahmeMin.has_value());
    EXPECT_EQ(back.Bewertung, 3);
    // Seven fixture services and the new one; the update must not have added a row.
    EXPECT_EQ(db.Count(), 8);
}

TEST_F(EditorDatabase, SortsAndSearchesByTheSharedOrders)
{
    // Only known order names are accepted, so text cannot slip into the ORDER BY. Case is ignored,
    // and IndexName() returns the known spelling, as the next lines show.
    EXPECT_FALSE(db.SetIndexName(QStringLiteral("Name; DROP TABLE dba")));
    ASSERT_TRUE(db.SetIndexName(QStringLiteral("idxname")));
    EXPECT_EQ(db.IndexName(), QStringLiteral("IdxName"));
    QStringList names;
    for (const ServiceRecord &s : db.Services())
        names << s.Name;
    // Sorted without regard to case: eta stands between Eps and Gamma, where a plain byte order
    // would put it last.
    EXPECT_EQ(names, (QStringList{"Alpha", "Beta", "Delta", "Eps", "eta", "Gamma", "Zeta"}));
    // The search compares beginnings, ignoring case, and returns a position from 0. Beta at 1
    // contains "et" but does not start with it, so eta at 4 is found.
    EXPECT_EQ(db.FindIncremental(QStringLiteral("ET")), 4);
    EXPECT_EQ(db.FindIncremental(QStringLiteral("q")), -1);
    ASSERT_TRUE(db.SetIndexName(QStringLiteral("FF$PRIMARY")));
    // Under this order the search runs on the service number: number 6 is at position 5.
    EXPECT_EQ(db.FindIncremental(QStringLiteral("6")), 5);
}

TEST_F(EditorDatabase, FieldsAreReplacedAsOneSet)
{
    const QList<FieldRow> fields = {{0, 0, 1, QStringLiteral("title;60")}, {0, 0, 13, QStringLiteral("mail;")}};
    ASSERT_TRUE(db.ReplaceFields(1, fields));
    // The same set again must replace the first one; appending would give four rows.
    ASSERT_TRUE(db.ReplaceFields(1, fields));
    const QList<FieldRow> stored = db.Fields(1);
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].FeldNameInEngine, QStringLiteral("title;60"));
    EXPECT_EQ(stored[1].FeldNrInZembrat, 13);
    // A row the table refuses (number out of range) leaves the old set.
    EXPECT_FALSE(db.ReplaceFields(1, {{0, 0, 2, QStringLiteral("u;")}, {0, 0, 99, QStringLiteral("bad;")}}));
    EXPECT_EQ(db.Fields(1).size(), 2);
    ASSERT_TRUE(db.DeleteFields(1));
    EXPECT_TRUE(db.Fields(1).isEmpty());
}

TEST_F(EditorDatabase, CategoriesAreReadAndWrittenByNumber)
{
    // Rows out of order and a duplicate, as an older editor may have left them.
    QSqlQuery query(db.database());
    ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO dbc (EngineID, KategorieNRInZembrat, KategorieInEngine) VALUES "
                                          "(2, 5, 'five'), (2, 1, 'one'), (2, 5, 'again')")));
    // Values are placed by number, not by row order: number 5 lands at index 4, and the earlier of
    // its two rows wins. Numbers without a row give an empty string.
    const QStringList values = db.CategoryValues(2);
    ASSERT_EQ(values.size(), kEditorCategoryCount);
    EXPECT_EQ(values[0], QStringLiteral("one"));
    EXPECT_EQ(values[4], QStringLiteral("five"));
    EXPECT_EQ(values[1], QString());

    QStringList mapping(kEditorCategoryCount, QStringLiteral("x"));
    mapping[110] = QStringLiteral("internet prefix-");
    ASSERT_TRUE(db.WriteCategories(2, mapping));
    const QList<CategoryRow> rows = db.Categories(2);
    // Exactly one row per category is left, so the out-of-order rows and the duplicate are gone.
    ASSERT_EQ(rows.size(), kEditorCategoryCount);
    for (int n = 1; n <= kEditorCategoryCount; ++n)
        EXPECT_EQ(rows[n - 1].KategorieNRInZembrat, n);
    EXPECT_EQ(db.CategoryValues(2)[110], QStringLiteral("internet prefix-"));

    ASSERT_TRUE(db.StripCategoryText(2, QStringLiteral("prefix-")));
    // Only the given text is cut out; the space before it stays.
    EXPECT_EQ(db.CategoryValues(2)[110], QStringLiteral("internet "));
    // An empty search text succeeds and changes nothing.
    ASSERT_TRUE(db.StripCategoryText(2, QString()));
    EXPECT_EQ(db.CategoryValues(2)[0], QStringLiteral("x"));
    ASSERT_TRUE(db.DeleteCategories(2));
    EXPECT_TRUE(db.Categories(2).isEmpty());
}

// Long field and category texts are read cut, by the queries themselves;
// writing the categories back keeps a cut value that comes back as it was
// read or only marked as no longer offered by the form, and writes a changed
// one.
TEST_F(EditorDatabase, LongTextsAreReadCutAndKeptWhenWrittenBackUnchanged)
{
    QSqlQuery query(db.database());
    // hex() gives two digits per byte, so 100000 zero bytes become 200000 characters of '0'. The
    // endings 'end' and 'five' lie far behind the cut and later show whether the full text
    // survived.
    ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO dbc (EngineID, KategorieNRInZembrat, KategorieInEngine) VALUES "
                                          "(2, 3, hex(zeroblob(100000)) || 'end'), (2, 4, hex(zeroblob(100000))), "
                                          "(2, 5, hex(zeroblob(100000)) || 'five')")));
    ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO dbd (EngineID, FeldNrInZembrat, FeldNameInEngine) VALUES "
                                          "(2, 1, hex(zeroblob(100000)))")));
    // Measures the raw query rows, before the module turns them into records; column 3 holds the
    // text.
    const auto longest = [](QSqlQuery rows) {
        int most = 0;
        while (rows.next())
            most = std::max(most, int(rows.value(3).toString().size()));
        return most;
    };
    EXPECT_EQ(longest(db.FieldRowsQuery(2)), kMaxServiceText + 1) << "the query loads whole texts";
    EXPECT_EQ(longest(db.CategoryRowsQuery(2)), kMaxServiceText + 1) << "the query loads whole texts";
    // What a reader sees of a long text: the first kMaxServiceText characters and an ellipsis.
    const QString cut = QString(kMaxServiceText, QLatin1Char('0')) + QChar(0x2026);
    EXPECT_EQ(db.Fields(2).value(0).FeldNameInEngine, cut);
    // The form now offers other options: the stored values come back marked.
    CategoryMapping mapping;
    mapping.SetOptions({QStringLiteral("Arts")}, {QStringLiteral("arts")});
    ASSERT_TRUE(mapping.SetStoredValues(db.CategoryValues(2)));
    QStringList values = mapping.Values();
    EXPECT_EQ(values[2], QLatin1Char('#') + cut);
    EXPECT_EQ(values[4], QLatin1Char('#') + cut);
    // Index 3 is category 4, the only value altered. Categories 3 and 5 go back as # and the cut
    // text.
    values[3] = QStringLiteral("changed");
    ASSERT_TRUE(db.WriteCategories(2, values));
    EXPECT_EQ(db.Categories(2).size(), kEditorCategoryCount);
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT length(KategorieInEngine), substr(KategorieInEngine, -3) FROM dbc "
                                          "WHERE EngineID = 2 AND KategorieNRInZembrat IN (3, 4) "
                                          "ORDER BY KategorieNRInZembrat")));
    ASSERT_TRUE(query.next());
    // 200000 zeros and "end": category 3 kept its full text, without the mark or the ellipsis.
    EXPECT_EQ(query.value(0).toInt(), 200003);
    EXPECT_EQ(query.value(1).toString(), QStringLiteral("end"));
    ASSERT_TRUE(query.next());
    // The length of "changed", so the edited value did replace the long one.
    EXPECT_EQ(query.value(0).toInt(), 7);
    // Categories 3 and 5 look identical once cut. The ending shows that each kept the text of its
    // own number.
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT substr(KategorieInEngine, -4) FROM dbc "
                                          "WHERE EngineID = 2 AND KategorieNRInZembrat = 5")));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toString(), QStringLiteral("five"));
}

TEST_F(EditorDatabase, DeletingAServiceTakesItsRowsAlong)
{
    // Makes sure there are field rows to lose; otherwise the zero count below would prove nothing.
    ASSERT_EQ(db.Fields(1).size(), 2);
    ASSERT_TRUE(db.DeleteService(1));
    EXPECT_FALSE(db.Service(1).has_value());
    EXPECT_EQ(countRows(db, QStringLiteral("dbd")), 0);
    EXPECT_EQ(countRows(db, QStringLiteral("dbc")), 0);

    ASSERT_TRUE(db.DeleteAll());
    EXPECT_EQ(db.Count(), 0);
    EXPECT_TRUE(db.Services().isEmpty());
}

// Does without the fixture, whose SetUp would create the very database that has to be absent.
TEST(EditorDatabaseOpen, AMissingDatabaseIsAnError)
{
    test::TempDataRoot root;
    TDatenmodul db;
    QString error;
    EXPECT_FALSE(db.Open(UserDatabaseFolder(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(db.IsOpen());
    // Calls on a module that is not open give an empty list, and 0 in place of a new service
    // number.
    EXPECT_TRUE(db.Services().isEmpty());
    EXPECT_EQ(db.AddService(QStringLiteral("x")), 0);
}
