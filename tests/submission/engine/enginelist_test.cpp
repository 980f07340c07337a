/*
 * Checks how the list of search services for a submission is built from the services database.
 * Each test gets a new database in a temporary folder, sets the filter and the ticks in the data
 * module, and compares the names of the engines that come back, in order. A service that cannot be
 * used is left out of the list, gets an entry in the status report and is marked as manual in the
 * database. That mark lasts, so a test that builds repeatedly has to take it back in between.
 */
#include "common/stringtable.h"
#include "data/datenmodul.h"
#include "data/projectdata.h"
#include "submission/engine/enginelist.h"
#include "support/messagerecorder.h"
#include "submission/servicefixture.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace vt;

namespace {

QStringList names(const TEnginesArray &engines)
{
    QStringList out;
    for (const TDetailEngine &e : engines)
        out << e.Name;
    return out;
}

// Lists the services marked as manual. AllServices has to reach past the current filter for this:
// the first test leaves the automatic mode on and still expects 3, 5 and 6.
QList<int> manualOnly(const tdatenmodul &db)
{
    QList<int> out;
    for (const ServiceRecord &s : db.AllServices()) {
        if (s.NurManuell)
            out << s.Nr;
    }
    return out;
}

class EngineList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The database must exist before DataModuleCreate opens it. The base address passed here
        // comes back in the form addresses the tests compare, such as the one ending in "/get".
        test::makeSubmissionDatabase(StandardDatabaseFolder(), QStringLiteral("http://127.0.0.1:9"));
        ASSERT_TRUE(db.DataModuleCreate());
    }
    // Declared first so that it is destroyed last, after the data module that works on the files
    // in the folder.
    test::TempDataRoot root;
    test::MessageRecorder messages;
    tdatenmodul db;
    TStatusbericht status;
};

} // namespace

TEST_F(EngineList, TakesTheUsableTickedServicesAndMarksTheUnusable)
{
    db.SetModeFilter(tdatenmodul::ModeAutomatic);
    db.SetFilterFlags(tdatenmodul::FlagOnlySelected);
    // Service 7 is "Unticked". With FlagOnlySelected set it has to stay out of the list below.
    db.SetSelected(7, false);

    const TEnginesArray engines = BuildEngineList(db, status);

    EXPECT_EQ(names(engines), (QStringList{"Getter", "Poster", "Other"}));
    const TDetailEngine &getter = engines.first();
    EXPECT_EQ(getter.Methode, QStringLiteral("G"));
    EXPECT_EQ(getter.Action, QStringLiteral("http://127.0.0.1:9/get"));
    EXPECT_EQ(getter.Parameter1, QStringLiteral("src=vt"));
    EXPECT_TRUE(getter.Ref);
    EXPECT_EQ(getter.FeldNameInEngine, (QStringList{"title;60", "url;100", "cat;20"}));
    // This list runs parallel to the one before it: "title;60" belongs to number 1, "url;100" to 2
    // and "cat;20" to 7. The two category lists are paired in the same way, "four" with 4 and
    // "shops" with 5.
    EXPECT_EQ(getter.FeldNrInZembrat, (QList<int>{1, 2, 7}));
    EXPECT_EQ(getter.KategorieInEngine, (QStringList{"four", "shops"}));
    EXPECT_EQ(getter.KategorieNRInZembrat, (QList<int>{4, 5}));
    EXPECT_TRUE(engines.at(2).KategorieInEngine.isEmpty());

    // The build marked service 3 because it has no method. 5 and 6 are manual as well but get no
    // status entry, so the report holds just one.
    EXPECT_EQ(manualOnly(db), (QList<int>{3, 5, 6}));
    ASSERT_EQ(status.Count(), 1);
    const TStatusberichtItem &entry = status.GetItem(0);
    EXPECT_EQ(entry.Suchdienst, QStringLiteral("NoMethod"));
    EXPECT_EQ(entry.Details.Fehlermeldung, QStringLiteral("Not available! (database error)"));
    EXPECT_EQ(entry.Details.Fehlercode, -1);
    EXPECT_EQ(entry.Details.EngineNr, 3);
    EXPECT_EQ(entry.Details.URLAnmeldeseite, QStringLiteral("http://127.0.0.1:9/nomethod.html"));
    EXPECT_TRUE(entry.Date.isValid());
    // The list shows what it showed before.
    EXPECT_EQ(db.ModeFilter(), tdatenmodul::ModeAutomatic);
    EXPECT_EQ(db.FilterFlags(), tdatenmodul::FlagOnlySelected);
}

TEST_F(EngineList, MultipleSubmissionsTakeKindsAndTheListFlags)
{
    // The manual mode must not influence the result: "Getter", which the automatic list contains,
    // is still found. The mode and the flags are read again at the end to see that the calls left
    // them alone.
    db.SetModeFilter(tdatenmodul::ModeManual);
    db.SetFilterFlags(0);

    EXPECT_EQ(names(BuildMultiEngineList(db, true, true, status)), (QStringList{"Getter"}));
    // The first switch keeps to the ticked services and the second narrows them to certain kinds.
    // Without the second, the ticked list grows from "Getter" alone to three names.
    EXPECT_EQ(names(BuildMultiEngineList(db, true, false, status)), (QStringList{"Getter", "Poster", "Other"}));
    // Without "only ticked" the page's flags hold: here none, so unticked services count too.
    EXPECT_EQ(names(BuildMultiEngineList(db, false, true, status)), (QStringList{"Getter", "Unticked"}));
    EXPECT_EQ(db.ModeFilter(), tdatenmodul::ModeManual);
    EXPECT_EQ(db.FilterFlags(), 0);
}

TEST_F(EngineList, FromASelectionFile)
{
    // A file that ticks only Other and Unticked.
    db.DeselectAllServices();
    db.SetSelected(7, true);
    db.SetSelected(8, true);
    const QString file = root.filePath(QStringLiteral("two.suc"));
    ASSERT_TRUE(db.SaveSelectionFile(file));
    // Now the ticks in the database differ from those in the file, so the two names expected below
    // can only come from the file.
    db.SelectAllServices();

    EXPECT_EQ(names(BuildMultiEngineListFromFile(db, file, status)), (QStringList{"Unticked", "Other"}));
    EXPECT_TRUE(messages.texts.isEmpty());

    EXPECT_TRUE(BuildMultiEngineListFromFile(db, root.filePath(QStringLiteral("none.suc")), status).isEmpty());
    EXPECT_EQ(messages.texts.last(), QStringLiteral("File not found!"));

    // A tick the database refuses is said once, with its reason; the ticks
    // that could be applied still count.
    db.SelectAllServices();
    // A temporary trigger exists only for the connection that made it, so it has to be created
    // through the data module's own. Service 7 was ticked by SelectAllServices just before, and a
    // refused update leaves it ticked, which is why both names are still expected.
    ASSERT_TRUE(QSqlQuery(db.database())
                    .exec(QStringLiteral("CREATE TEMP TRIGGER refuse_one BEFORE UPDATE OF Ausgewaehlt ON main.dba "
                                         "WHEN NEW.Nr = 7 BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    messages.clear();
    EXPECT_EQ(names(BuildMultiEngineListFromFile(db, file, status)), (QStringList{"Unticked", "Other"}));
    EXPECT_EQ(messages.texts, QStringList{db.WriteFailureText()});
    EXPECT_TRUE(messages.texts.value(0).endsWith(QStringLiteral("database error (refused).")));
}

// A ticked service without a form action has nowhere to send to, and its
// status entry says so in the user's language; one without a method keeps
// the database-error entry.
TEST_F(EngineList, AServiceWithoutAFormActionIsNamedAsSuch)
{
    // The data module lets go of the file while a second connection changes it, and opens it again
    // afterwards.
    ASSERT_TRUE(db.CloseDatabase());
    {
        // The inner block ends the life of this handle before removeDatabase is called; Qt
        // complains about a connection that is still in use when it is removed.
        QSqlDatabase sql = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("noaction"));
        sql.setDatabaseName(StandardDatabaseFolder() + QStringLiteral("services.db"));
        ASSERT_TRUE(sql.open());
        ASSERT_TRUE(QSqlQuery(QStringLiteral("UPDATE dba SET Action = '' WHERE Nr = 8"), sql).isActive());
        sql.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("noaction"));
    ASSERT_TRUE(db.OpenDatabase());

    const StringTable texts(QStringLiteral("autoanmeldung"));
    for (int language : {LangEnglish, LangGerman, LangFrench}) {
        LanguageDispatcher::instance().setActiveLanguage(language);
        // A new report for each language, so the entries count from 0 again.
        TStatusbericht entries;
        // The build of the previous round marked both services as manual. Without taking the marks
        // back they would be passed over, and the next language would get no entries.
        db.SetNurManuell(3, false);
        db.SetNurManuell(8, false);
        EXPECT_EQ(names(BuildEngineList(db, entries)), (QStringList{"Getter", "Poster"}));
        ASSERT_EQ(entries.Count(), 2);
        EXPECT_EQ(entries.GetItem(0).Suchdienst, QStringLiteral("NoMethod"));
        EXPECT_EQ(entries.GetItem(0).Details.Fehlermeldung, texts.text(QStringLiteral("ST_106"), language));
        EXPECT_EQ(entries.GetItem(1).Suchdienst, QStringLiteral("Other"));
        EXPECT_EQ(entries.GetItem(1).Details.Fehlermeldung, texts.text(QStringLiteral("NoFormAction"), language));
    }
    // The active language belongs to the whole process, so it is set back to English for the tests
    // that follow.
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
    EXPECT_EQ(StringTable(QStringLiteral("autoanmeldung")).text(QStringLiteral("NoFormAction")),
              QStringLiteral("Not sent: this search service has no form to send the submission to. Submit to it manually."));
}
