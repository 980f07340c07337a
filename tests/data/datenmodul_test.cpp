/*
 * Tests the module that holds the open service database: which services it lists, how ticks and
 * submit dates are written, and what it tells the user when something fails. SetUp writes a
 * database with seven services into a temporary root, and the test then calls open() to load it; a
 * test that needs other content rebuilds the file first. Mode, filter flags and the global
 * UserFilter decide which rows ListedServices returns, while AllServices ignores them and serves
 * to check what was really written. Messages go to a recorder, so their number, type and text can
 * be compared.
 */
#include "data/datenmodul.h"
#include "data/projectdata.h"
#include "common/stringtable.h"

#include "support/fifowatchdog.h"
#include "support/fulldisk.h"
#include "support/messagerecorder.h"
#include "support/servicedbfixture.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QtEndian>

#include <sys/stat.h>

using namespace vt;

namespace {

// Keeps the order of the list, so comparing the result checks the sorting as well as the choice of
// rows.
QList<int> numbers(const QList<ServiceRecord> &services)
{
    QList<int> out;
    for (const ServiceRecord &s : services)
        out << s.Nr;
    return out;
}

// Reads all services and not the listed ones, so a tick outside the current filter is seen too.
QList<int> ticked(const tdatenmodul &module)
{
    QList<int> out;
    for (const ServiceRecord &s : module.AllServices()) {
        if (s.Ausgewaehlt)
            out << s.Nr;
    }
    return out;
}

class Datenmodul : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The file has to be there before open(), because the module does not create a missing
        // database.
        test::makeServiceDatabase(StandardDatabaseFolder(), QString::fromLatin1(test::kFixtureServices));
        // UserFilter is global and outlives the module, so it is cleared before and after each
        // test.
        UserFilter = ServiceFilter();
    }
    void TearDown() override { UserFilter = ServiceFilter(); }

    // A failed ASSERT here leaves this function only; the calling test goes on and fails at its
    // next check.
    void open()
    {
        ASSERT_TRUE(module.DataModuleCreate());
        ASSERT_TRUE(messages.texts.isEmpty());
    }

    // Members are destroyed in reverse order: the module lets go of its database before the
    // recorder and the temporary folder disappear.
    test::TempDataRoot root;
    test::MessageRecorder messages;
    tdatenmodul module;
};

} // namespace

TEST_F(Datenmodul, ListModeFlagsAndFilter)
{
    open();
    ServiceFilter kindsSV;
    kindsSV.criteria = ServiceFilter::SearchEngines | ServiceFilter::Directories;
    ServiceFilter never;
    never.criteria = ServiceFilter::NeverSubmitted;
    ServiceFilter top;
    top.criteria = ServiceFilter::RatedAboveOne;
    ServiceFilter before;
    before.criteria = ServiceFilter::SubmittedOnOrBefore;
    before.submittedOnOrBefore = QDate(2003, 1, 15);
    ServiceFilter countries;
    countries.criteria = ServiceFilter::Countries;
    countries.countries = {16, 5};
    ServiceFilter notKnown;
    notKnown.criteria = ServiceFilter::Countries;
    notKnown.countries = {ServiceFilter::kCountryNotKnown};
    ServiceFilter germanyOrNotKnown = notKnown;
    germanyOrNotKnown.countries << 16;
    ServiceFilter noCountry;
    noCountry.criteria = ServiceFilter::Countries;
    // A criterion for countries with an empty list restricts nothing, so all seven services are
    // expected, not none.
    ServiceFilter otherKinds;
    otherKinds.criteria = ServiceFilter::Directories | ServiceFilter::Others;
    // Kinds widen each other, while different criteria narrow the result. Search engines or
    // directories are 1, 2, 3, 4 and 7; never submitted leaves 1, 4 and 7, and all of these are
    // rated above one.
    ServiceFilter combined = kindsSV;
    combined.criteria |= ServiceFilter::NeverSubmitted | ServiceFilter::RatedAboveOne;

    // Mode 0 lists all services, 1 the automatic and 2 the manual ones. Flag 1 asks for a tick and
    // flag 2 brings in UserFilter, so 3 asks for both. In the case with mode 1 and flags 3, the
    // mode leaves 1, 3, 5, 6 and 7, the tick leaves 1 and 5, and the kinds leave 5.
    const struct {
        const char *what;
        quint8 mode;
        quint8 flags;
        ServiceFilter filter;
        QList<int> expected;
    } cases[] = {
        {"all", 0, 0, {}, {1, 2, 3, 4, 5, 6, 7}},
        {"automatic", 1, 0, {}, {1, 3, 5, 6, 7}},
        {"manual", 2, 0, {}, {2, 4}},
        {"ticked", 0, 1, {}, {1, 4, 5}},
        {"automatic and ticked", 1, 1, {}, {1, 5}},
        {"user filter without its flag", 0, 0, kindsSV, {1, 2, 3, 4, 5, 6, 7}},
        {"kinds", 0, 2, kindsSV, {1, 2, 3, 4, 7}},
        {"never submitted", 0, 2, never, {1, 4, 7}},
        {"rated above one", 0, 2, top, {1, 2, 4, 7}},
        {"submitted on or before a day", 0, 2, before, {2, 3, 5}},
        {"countries", 0, 2, countries, {2, 3, 4}},
        {"country not known: no flag code", 0, 2, notKnown, {6}},
        {"a country or not known", 0, 2, germanyOrNotKnown, {2, 3, 6}},
        {"country criterion without countries", 0, 2, noCountry, {1, 2, 3, 4, 5, 6, 7}},
        {"criteria joined", 0, 2, combined, {1, 4, 7}},
        {"mode, ticked and user filter", 1, 3, otherKinds, {5}},
        {"manual and never submitted", 2, 2, never, {4}},
    };
    for (const auto &c : cases) {
        UserFilter = c.filter;
        module.SetModeFilter(c.mode);
        module.SetFilterFlags(c.flags);
        EXPECT_EQ(numbers(module.ListedServices()), c.expected) << c.what;
        EXPECT_EQ(module.CountListed(), c.expected.size()) << c.what;
    }

    // Each join in its own parentheses, nested to the left; values are bound.
    UserFilter = kindsSV;
    module.SetModeFilter(1);
    module.SetFilterFlags(3);
    EXPECT_EQ(module.CurrentFilter().text,
              QStringLiteral("(((NurManuell = 0) AND (Ausgewaehlt = 1)) AND (Kategorie IN (?, ?)))"));
    // The values stand in the order of the question marks, as they are bound by position.
    EXPECT_EQ(module.CurrentFilter().values, (QVariantList{QStringLiteral("V"), QStringLiteral("S")}));
    module.SetModeFilter(0);
    module.SetFilterFlags(0);
    EXPECT_TRUE(module.CurrentFilter().isEmpty());

    // The filter in force is the one taken when the filter was applied.
    UserFilter = never;
    module.SetFilterFlags(2);
    // Changing the global has no effect by itself: the list stays at 1, 4 and 7 until UpdateFilter
    // takes the new criteria over.
    UserFilter = top;
    EXPECT_EQ(numbers(module.ListedServices()), (QList<int>{1, 4, 7}));
    module.UpdateFilter();
    EXPECT_EQ(numbers(module.ListedServices()), (QList<int>{1, 2, 4, 7}));
}

TEST_F(Datenmodul, ListingForViews)
{
    open();
    module.SetModeFilter(1);
    // The number of automatic services does not depend on the mode, so both modes give 5.
    EXPECT_EQ(module.CountAutomaticServices(), 5);
    module.SetModeFilter(0);
    EXPECT_EQ(module.CountAutomaticServices(), 5);
    EXPECT_EQ(numbers(module.ListedServices(ServiceFilter::SearchEngines)), (QList<int>{1, 2, 7}));

    // The name of an order is found whatever its case and is kept in its own spelling. An unknown
    // name is refused and the order in force stays.
    EXPECT_TRUE(module.SetIndexName(QStringLiteral("idxname")));
    EXPECT_EQ(module.IndexName(), QStringLiteral("IdxName"));
    EXPECT_EQ(numbers(module.ListedServices()), (QList<int>{1, 2, 4, 5, 7, 3, 6}));
    EXPECT_FALSE(module.SetIndexName(QStringLiteral("Name; DROP TABLE dba")));
    EXPECT_EQ(module.IndexName(), QStringLiteral("IdxName"));
    EXPECT_TRUE(module.SetIndexName(QStringLiteral("IdxBewertung")));
    // Service 6 comes first because it has no rating, and SQLite sorts NULL before any number;
    // service 1 with its 4 comes last.
    EXPECT_EQ(numbers(module.ListedServices()), (QList<int>{6, 5, 3, 2, 7, 4, 1}));

    QSqlQuery query = module.ListedServicesQuery();
    ASSERT_TRUE(query.isActive());
    ASSERT_TRUE(query.next());
    // Columns are checked by position, since a view that reads them by index would show the wrong
    // field after a change of order.
    EXPECT_EQ(query.record().fieldName(0), QStringLiteral("Nr"));
    EXPECT_EQ(query.record().fieldName(32), QStringLiteral("Wartung"));
    EXPECT_EQ(query.value(0).toInt(), 6);
    // Ends the statement. A query still active would hold on to the connection when the database
    // is switched below.
    query = QSqlQuery();

    // A view's model follows the list and lets go of the database on a switch.
    test::makeServiceDatabase(UserDatabaseFolder(), QStringLiteral("INSERT INTO dba (Nr) VALUES (50)"));
    QSqlQueryModel model;
    model.setQuery(module.ListedServicesQuery());
    EXPECT_EQ(model.rowCount(), 7);
    // The two signals work as a pair: the model drops its query before the connection closes and
    // asks for a new one once the view has changed. Without the first, it would hold a statement
    // of a database that is being closed.
    QObject::connect(&module, &tdatenmodul::aboutToClose, &model, [&model] { model.clear(); });
    QObject::connect(&module, &tdatenmodul::viewChanged, &model,
                     [&] { model.setQuery(module.ListedServicesQuery()); });
    ASSERT_TRUE(module.UseUserDatabase());
    EXPECT_EQ(model.rowCount(), 1);
    ASSERT_TRUE(module.UseStandardDatabase());
    // The flag alone makes the model load again; the ticked services 1, 4 and 5 are its three
    // rows.
    module.SetFilterFlags(tdatenmodul::FlagOnlySelected);
    EXPECT_EQ(model.rowCount(), 3);
    QObject::disconnect(&module, nullptr, &model, nullptr);

    const auto alpha = module.Service(1);
    ASSERT_TRUE(alpha.has_value());
    EXPECT_EQ(alpha->Bewertung, 4);
    // A missing rating is an empty optional and not 0, so the two can be told apart.
    EXPECT_FALSE(module.Service(6)->Bewertung.has_value());
    EXPECT_EQ(module.Service(2)->ZuletztRegistriert, QDateTime(QDate(2003, 1, 10), QTime(10, 0)));
    EXPECT_FALSE(module.Service(99).has_value());
    ASSERT_EQ(module.Fields(1).size(), 2);
    EXPECT_EQ(module.Fields(1).at(1).FeldNameInEngine, QStringLiteral("email;"));
    ASSERT_EQ(module.Categories(1).size(), 2);
    EXPECT_EQ(module.Categories(1).at(0).KategorieInEngine, QStringLiteral("general"));
    EXPECT_TRUE(module.Fields(2).isEmpty());
}

TEST_F(Datenmodul, SingleRowWrites)
{
    open();
    EXPECT_TRUE(module.SetSelected(2, true));
    EXPECT_TRUE(module.SetNurManuell(3, true));
    const QDateTime when(QDate(2005, 6, 7), QTime(8, 9, 10));
    EXPECT_TRUE(module.SetSubmitDate(1, when));
    // An invalid date is accepted and removes the stored one; service 2 had a date before.
    EXPECT_TRUE(module.SetSubmitDate(2, QDateTime()));
    // A number that matches no row is reported as a failure, although the SQL itself would run
    // without an error.
    EXPECT_FALSE(module.SetSelected(99, true));
    EXPECT_TRUE(module.Service(2)->Ausgewaehlt);
    EXPECT_TRUE(module.Service(3)->NurManuell);
    EXPECT_EQ(module.Service(1)->ZuletztRegistriert, when);
    EXPECT_FALSE(module.Service(2)->ZuletztRegistriert.isValid());
}

TEST_F(Datenmodul, BulkUpdatesRestoreModeAndFlags)
{
    open();
    module.SetModeFilter(1);
    module.SetFilterFlags(1);
    // Mode 1 and flag 1 list just services 1 and 5 here, yet all seven must be ticked. The bulk
    // update works without the filter, and mode and flags are in force again after it.
    ASSERT_TRUE(module.SelectAllServices());
    EXPECT_EQ(ticked(module), (QList<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(module.ModeFilter(), 1);
    EXPECT_EQ(module.FilterFlags(), 1);
    EXPECT_EQ(numbers(module.ListedServices()), (QList<int>{1, 3, 5, 6, 7}));

    ASSERT_TRUE(module.DeselectAllServices());
    EXPECT_TRUE(ticked(module).isEmpty());
    // The flag for ticked services is still on, so once no tick is left the list is empty.
    EXPECT_TRUE(module.ListedServices().isEmpty());

    const QDateTime when(QDate(2006, 1, 2), QTime(3, 4, 5));
    ASSERT_TRUE(module.SetAllSubmitDates(when));
    for (const ServiceRecord &s : module.AllServices())
        EXPECT_EQ(s.ZuletztRegistriert, when) << s.Nr;
    ASSERT_TRUE(module.ClearAllSubmitDates());
    // One date is set first, so that ResetSubmitDates has something to remove.
    ASSERT_TRUE(module.SetSubmitDate(3, when));
    ASSERT_TRUE(module.ResetSubmitDates());
    for (const ServiceRecord &s : module.AllServices())
        EXPECT_FALSE(s.ZuletztRegistriert.isValid()) << s.Nr;
    EXPECT_EQ(module.ModeFilter(), 1);
    EXPECT_EQ(module.FilterFlags(), 1);
}

TEST_F(Datenmodul, SelectSpiderServicesWorksOnTheListedRows)
{
    open();
    module.SetModeFilter(1); // 1, 3, 5, 6, 7 listed; 2 and 4 not
    // Of the listed services, 1 and 7 end up ticked; 5 loses the tick it had.
    ASSERT_TRUE(module.SelectSpiderServices());
    EXPECT_EQ(ticked(module), (QList<int>{1, 4, 7})); // 4 is outside the list and keeps its tick
}

TEST_F(Datenmodul, FailedBulkUpdateChangesNothing)
{
    // The trigger stops the update at service 6, when others may already have been changed. The
    // whole step has to be undone, so the ticks are again those of 1, 4 and 5.
    test::makeServiceDatabase(StandardDatabaseFolder(), QString::fromLatin1(test::kFixtureServices),
                              {QStringLiteral("CREATE TRIGGER broken BEFORE UPDATE ON dba WHEN NEW.Nr = 6 "
                                              "BEGIN SELECT RAISE(ABORT, 'disk trouble'); END")});
    open();
    module.SetModeFilter(2);
    module.SetFilterFlags(1);
    EXPECT_FALSE(module.SelectAllServices());
    EXPECT_EQ(ticked(module), (QList<int>{1, 4, 5}));
    EXPECT_EQ(module.ModeFilter(), 2);
    EXPECT_EQ(module.FilterFlags(), 1);
    // Manual and ticked leaves service 4, which shows that mode and flags are applied again after
    // a failure, not merely stored.
    EXPECT_EQ(numbers(module.ListedServices()), (QList<int>{4}));
}

TEST_F(Datenmodul, RefusesNewRows)
{
    open();
    const struct {
        tdatenmodul::Table table;
        const char *insert;
        int number;
    } cases[] = {
        {tdatenmodul::Table::dba, "INSERT INTO dba (Name) VALUES ('New')", 890001},
        {tdatenmodul::Table::dbd, "INSERT INTO dbd (EngineID, FeldNrInZembrat) VALUES (1, 2)", 890002},
        {tdatenmodul::Table::dbc, "INSERT INTO dbc (EngineID, KategorieNRInZembrat) VALUES (1, 3)", 890003},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(tdatenmodul::RefusalNumber(c.table), c.number);
        messages.clear();
        // This call only tells the user, with a number that belongs to the table.
        module.RefuseNewRecord(c.table);
        EXPECT_EQ(messages.texts, QStringList{QStringLiteral("Non-critical error! Error no. %1").arg(c.number)});
        EXPECT_EQ(messages.types, QList<MsgType>{MsgType::Error});

        // SQL run directly on the connection is refused as well, and the database error carries
        // the same number as the message. The rule thus holds in the database itself and not just
        // in the module's methods.
        QSqlQuery query(module.database());
        EXPECT_FALSE(query.exec(QString::fromLatin1(c.insert))) << c.insert;
        EXPECT_TRUE(query.lastError().text().contains(QString::number(c.number))) << c.insert;
    }
    EXPECT_EQ(module.AllServices().size(), 7);
    EXPECT_EQ(module.Fields(1).size(), 2);
}

TEST_F(Datenmodul, SubmitDatesToAndFromAProject)
{
    open();
    TSDAnmeldeStatus saved;
    module.ReadSubmitDates(saved);
    ASSERT_EQ(saved.Count(), 7);
    EXPECT_EQ(saved.GetItem(1).Text, QStringLiteral("Beta"));
    EXPECT_EQ(saved.GetItem(1).Number, 2);
    EXPECT_EQ(saved.GetItem(1).Date, QDateTime(QDate(2003, 1, 10), QTime(10, 0)));
    EXPECT_FALSE(saved.GetItem(0).Date.isValid());

    // Every service gets a date that is not in the saved state. Writing that state back must
    // therefore also remove dates where the project had none.
    ASSERT_TRUE(module.SetAllSubmitDates(QDateTime(QDate(2010, 1, 1), QTime(0, 0))));
    TSDAnmeldeStatusItem &gone = saved.Add();
    gone.Number = 99; // a service no longer in the table: skipped
    gone.Date = QDateTime(QDate(2001, 1, 1), QTime(0, 0));
    ASSERT_TRUE(module.WriteSubmitDates(saved));
    TSDAnmeldeStatus again;
    module.ReadSubmitDates(again);
    // The extra entry for service 99 goes again before the comparison, as the table cannot return
    // it.
    saved.Delete(saved.Count() - 1);
    EXPECT_EQ(again, saved);
    EXPECT_TRUE(messages.texts.isEmpty());
}

TEST_F(Datenmodul, SelectionBlockBytes)
{
    // The block has 700 slots of 8 bytes, 5600 in all. Each holds the service number in four
    // bytes, lowest first, and then the tick: 258 is stored as 02 01 00 00 and -2 as fe ff ff ff.
    // Slot 699 begins at 699 * 8 = 5592.
    SelectionBlock block;
    block.setSlot(0, 1, true);
    block.setSlot(1, 258, false);
    block.setSlot(699, -2, true);
    QByteArray expected(5600, '\0');
    expected.replace(0, 8, QByteArray::fromHex("0100000001000000"));
    expected.replace(8, 8, QByteArray::fromHex("0201000000000000"));
    expected.replace(5592, 8, QByteArray::fromHex("feffffff01000000"));
    EXPECT_EQ(block.toBytes(), expected);
    EXPECT_EQ(SelectionBlock::fromBytes(expected), block);
    // Bytes after the 5600 are ignored, but a single missing one makes the block unreadable.
    EXPECT_EQ(SelectionBlock::fromBytes(expected + "tail"), block);
    EXPECT_FALSE(SelectionBlock::fromBytes(expected.left(5599)).has_value());

    open();
    // Starts at -1 so that the 0 checked below must have been written by the call.
    int unrecorded = -1;
    SelectionBlock current = module.CurrentSelectionBlock(&unrecorded);
    EXPECT_EQ(unrecorded, 0);
    QByteArray fromTable(5600, '\0');
    const int ticks[] = {1, 0, 0, 1, 1, 0, 0};
    // Services fill the slots in the order of their numbers, each with its tick in the fifth byte
    // of the slot; the unused slots stay zero.
    for (int i = 0; i < 7; ++i) {
        qToLittleEndian(qint32(i + 1), fromTable.data() + 8 * i);
        fromTable[8 * i + 4] = char(ticks[i]);
    }
    EXPECT_EQ(current.toBytes(), fromTable);
}

TEST_F(Datenmodul, ApplySelectionBlock)
{
    open();
    module.SetModeFilter(2);
    module.SetFilterFlags(1);
    SelectionBlock block;
    // Slots 3 and 4 are left empty on purpose: a gap is passed over and does not end the block.
    // Service 1 is neither manual nor listed under mode 2, yet it loses its tick, so the filter
    // does not limit what is applied.
    block.setSlot(0, 2, true);
    block.setSlot(1, 99, true);   // not in the table
    block.setSlot(2, 1, false);
    block.setSlot(5, 100, false); // not in the table either
    // Numbers missing from the table lead to a warning, not to a failure; the remaining slots are
    // written.
    EXPECT_TRUE(module.ApplySelectionBlock(block));
    EXPECT_EQ(ticked(module), (QList<int>{2, 4, 5})); // services no slot names keep their tick
    ASSERT_EQ(messages.texts.size(), 1);               // one warning however many are missing
    EXPECT_EQ(messages.types.value(0), MsgType::Warning);
    EXPECT_EQ(messages.texts.value(0),
              QStringLiteral("The number of search engines has changed.\n\nThis problem can be solved as follows: \n"
                             "Save the file and load it again.\nIMPORTANT: Save with command F i l e | S a v e   a s "
                             ". . . (NOT: File|Save)!\n\nIf this error persists, the SIT file is damaged/invalid."));
    EXPECT_EQ(numbers(module.ListedServices()), (QList<int>{2, 4}));

    messages.clear();
    // Slots with number 0 name no service, so an empty block changes nothing and does not count as
    // missing services.
    EXPECT_TRUE(module.ApplySelectionBlock(SelectionBlock()));
    EXPECT_EQ(ticked(module), (QList<int>{2, 4, 5}));
    EXPECT_TRUE(messages.texts.isEmpty());
}

TEST_F(Datenmodul, ApplySelectionBlockReportsFailedWrites)
{
    test::makeServiceDatabase(StandardDatabaseFolder(), QString::fromLatin1(test::kFixtureServices),
                              {QStringLiteral("CREATE TRIGGER broken BEFORE UPDATE ON dba WHEN NEW.Nr = 3 "
                                              "BEGIN SELECT RAISE(ABORT, 'disk trouble'); END")});
    open();
    SelectionBlock block;
    // Slot 0 fails at the trigger for service 3, and slot 1 must still be written. Unlike the bulk
    // updates, a block is applied slot by slot and keeps what succeeded.
    block.setSlot(0, 3, true);
    block.setSlot(1, 6, true);
    EXPECT_FALSE(module.ApplySelectionBlock(block));
    EXPECT_EQ(messages.texts,
              QStringList{QStringLiteral("The search-service database %1 could not be written: database error (disk "
                                         "trouble).")
                              .arg(QDir::toNativeSeparators(StandardDatabaseFolder() + QLatin1String(kServiceDatabaseFile)))});
    EXPECT_EQ(ticked(module), (QList<int>{1, 4, 5, 6})); // the other slot was applied
}

// Restoring the selection after a run, on a disk that refuses the write: one
// message with the reason, no internal error after it, the ticks as they
// were.
TEST_F(Datenmodul, ARestoreTheDiskRefusesIsSaidOnceWithItsReason)
{
    test::makeServiceDatabase(StandardDatabaseFolder(), QString::fromLatin1(test::kFixtureServices),
                              test::kServicesBehindOtherData);
    open();
    ASSERT_TRUE(module.SaveCurrentSelection());
    ASSERT_TRUE(module.DeselectAllServices());
    {
        // The limit is confined to this block, so the selection is saved and the ticks are cleared
        // under normal conditions and only the restoring meets it.
        const test::FileSizeLimit limit(test::kRowsBeyondLimit);
        module.LoadCurrentSelection();
    }
    EXPECT_EQ(messages.texts,
              QStringList{QStringLiteral("The search-service database %1 could not be written: the file would be "
                                         "larger than the system allows.")
                              .arg(QDir::toNativeSeparators(StandardDatabaseFolder() + QLatin1String(kServiceDatabaseFile)))})
        << messages.texts.join(QLatin1Char('\n')).toStdString();
    // The saved selection holds 1, 4 and 5. None of them may come back ticked, as a selection
    // restored by half would be mistaken for the user's own.
    EXPECT_TRUE(ticked(module).isEmpty());
}

TEST_F(Datenmodul, SelectionFiles)
{
    open();
    const QString path = root.filePath(QStringLiteral("mine.suc"));
    ASSERT_TRUE(module.SaveSelectionFile(path));
    ASSERT_TRUE(module.DeselectAllServices());
    EXPECT_EQ(module.LoadSelectionFile(path), tdatenmodul::SelectionFileResult::Applied);
    EXPECT_EQ(ticked(module), (QList<int>{1, 4, 5}));

    ASSERT_TRUE(module.SaveCurrentSelection());
    // All services are ticked beforehand, so loading has to remove ticks as well as set them.
    ASSERT_TRUE(module.SelectAllServices());
    module.LoadCurrentSelection();
    EXPECT_EQ(ticked(module), (QList<int>{1, 4, 5}));
    EXPECT_TRUE(messages.texts.isEmpty());

    // LoadSelectionFile shows no message for a missing file and leaves that to its caller;
    // LoadCurrentSelection below does tell the user.
    EXPECT_EQ(module.LoadSelectionFile(root.filePath(QStringLiteral("none.suc"))),
              tdatenmodul::SelectionFileResult::NotFound);
    QFile::remove(tdatenmodul::CurrentSelectionPath());
    module.LoadCurrentSelection();
    EXPECT_EQ(messages.texts, QStringList{QStringLiteral("Search engine selection file not found!")});

    QFile cut(tdatenmodul::CurrentSelectionPath());
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // 100 bytes are far fewer than the 5600 of a block, so the file is refused as a whole and the
    // ticks stay.
    cut.write(QByteArray(100, '\1'));
    cut.close();
    messages.clear();
    module.LoadCurrentSelection();
    EXPECT_EQ(messages.types, QList<MsgType>{MsgType::Error});
    EXPECT_EQ(ticked(module), (QList<int>{1, 4, 5}));
}

TEST_F(Datenmodul, MoreTickedServicesThanASelectionFileHoldsAreReported)
{
    // Makes services 1 to 705 and ticks those above 698, which are seven. Slots exist for the
    // first 700, so 699 and 700 are stored and the ticks of 701 to 705 are lost: the 5 named in
    // the warning.
    QString many = QStringLiteral("WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 705) "
                                  "INSERT INTO dba (Nr, Name, Ausgewaehlt) SELECT k, 'S' || k, k > 698 FROM n");
    test::makeServiceDatabase(StandardDatabaseFolder(), many);
    open();
    const QString path = root.filePath(QStringLiteral("many.suc"));
    ASSERT_TRUE(module.SaveSelectionFile(path));
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(messages.texts.value(0).contains(QLatin1String("5 selected search services"))) << messages.texts.value(0).toStdString();
    EXPECT_EQ(messages.types.value(0), MsgType::Warning);

    // The file still holds the first 700, and "aktuell.suc" warns of nothing:
    // applying it leaves the services beyond the 700th as they are.
    const auto block = SelectionBlock::fromBytes([&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }());
    ASSERT_TRUE(block.has_value());
    EXPECT_EQ(block->slot(699).Nr, 700);
    EXPECT_EQ(block->slot(699).Ausgewaehlt, 1);
    messages.clear();
    EXPECT_TRUE(module.SaveCurrentSelection());
    EXPECT_TRUE(messages.texts.isEmpty());
}

TEST_F(Datenmodul, SwitchingDatabases)
{
    test::makeServiceDatabase(UserDatabaseFolder(),
                              QStringLiteral("INSERT INTO dba (Nr, Name, Kategorie, NurManuell) VALUES "
                                             "(50, 'Own', 'S', 1), (51, 'Other own', 'V', 0)"));
    open();
    EXPECT_FALSE(module.UsingUserDatabase());
    // The mode is set before the switch and must hold after it: of the two services in the user
    // database, only 50 is manual.
    module.SetModeFilter(2);
    module.SetFilterFlags(0);

    ASSERT_TRUE(module.UseUserDatabase());
    EXPECT_TRUE(module.UsingUserDatabase());
    EXPECT_EQ(module.DatabaseFolder(), UserDatabaseFolder());
    EXPECT_EQ(numbers(module.ListedServices()), QList<int>{50});
    EXPECT_EQ(module.ModeFilter(), 2);

    ASSERT_TRUE(module.UseStandardDatabase());
    EXPECT_FALSE(module.UsingUserDatabase());
    EXPECT_EQ(numbers(module.ListedServices()), (QList<int>{2, 4}));

    // A failed switch leaves the previous database open.
    ASSERT_TRUE(QFile::remove(UserDatabaseFolder() + QLatin1String(kServiceDatabaseFile)));
    // The failure is known from the return value alone; the check at the end of the test finds
    // that no message was shown.
    EXPECT_FALSE(module.UseUserDatabase());
    EXPECT_TRUE(module.IsOpen());
    EXPECT_EQ(module.DatabaseFolder(), StandardDatabaseFolder());
    EXPECT_EQ(numbers(module.ListedServices()), (QList<int>{2, 4}));
    EXPECT_EQ(module.ModeFilter(), 2);

    // Closing for an update and opening again.
    ASSERT_TRUE(module.CloseDatabase());
    EXPECT_FALSE(module.IsOpen());
    // Reading while the database is closed gives an empty list and no error message, so views may
    // ask at that time.
    EXPECT_TRUE(module.AllServices().isEmpty());
    ASSERT_TRUE(module.OpenDatabase());
    EXPECT_EQ(module.AllServices().size(), 7);
    EXPECT_TRUE(messages.texts.isEmpty());
}

TEST_F(Datenmodul, TheOpenDatabaseIsHeldExclusively)
{
    test::makeServiceDatabase(UserDatabaseFolder(), QStringLiteral("INSERT INTO dba (Nr, Name) VALUES (50, 'Own')"));
    open();
    // The editor may write the user database while orvanta uses the standard one.
    QString error;
    ASSERT_TRUE(OpenServiceDatabase(QStringLiteral("editor"), UserDatabaseFolder(), DatabaseAccess::Shared, &error))
        << error.toStdString();
    {
        // The query lives in its own block because Qt wants no query left on a connection when it
        // is removed.
        QSqlQuery insert(QSqlDatabase::database(QStringLiteral("editor")));
        EXPECT_TRUE(insert.exec(QStringLiteral("INSERT INTO dba (Nr, Name) VALUES (51, 'Added')")));
    }
    CloseServiceDatabase(QStringLiteral("editor"));

    // Not the one orvanta holds.
    EXPECT_FALSE(OpenServiceDatabase(QStringLiteral("editor"), StandardDatabaseFolder(), DatabaseAccess::Shared, &error));
    EXPECT_TRUE(error.contains(QLatin1String("locked"))) << error.toStdString();
    // A failed open must also take its connection name back, or the next attempt under that name
    // would meet the leftover.
    EXPECT_FALSE(QSqlDatabase::contains(QStringLiteral("editor")));
}

// A broken file is left as it is and named with what is wrong with it; the
// general start-up error stays for a file that is sound but held elsewhere.
TEST_F(Datenmodul, StartFailsSayingWhatIsWrongWithTheFile)
{
    const QString file = StandardDatabaseFolder() + QLatin1String(kServiceDatabaseFile);
    const QString shown = QDir::toNativeSeparators(file);
    const QString tail = QStringLiteral("\n\nThe file has been left unchanged. Install Veltrane! again or put back a copy "
                                        "of the file.\n\nThis application is now being terminated!");
    QByteArray foreign;
    {
        // A sound SQLite file of another kind.
        test::TempDataRoot other;
        const QString path = other.filePath(QStringLiteral("other.db"));
        {
            // The connection object has to be gone before removeDatabase is called, hence the
            // inner block; Qt warns about a connection still in use otherwise.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
            db.setDatabaseName(path);
            ASSERT_TRUE(db.open());
            QSqlQuery(db).exec(QStringLiteral("CREATE TABLE notes (text TEXT)"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        foreign = f.readAll();
    }
    QByteArray truncated;
    {
        test::makeServiceDatabase(StandardDatabaseFolder(), QString());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        truncated = f.readAll();
        // The header of an SQLite file is 100 bytes long, so the file still looks like a database
        // at its start and fails when its pages are read.
        truncated.truncate(100); // the header survives, the pages do not
    }
    QByteArray view; // the services as a view over a table of another name
    {
        // The view offers the same columns under the same name, so a check of the columns would
        // pass. The kind of object has to be looked at as well.
        test::makeServiceDatabase(StandardDatabaseFolder(), QString(),
                                  {QStringLiteral("ALTER TABLE dba RENAME TO services"),
                                   QStringLiteral("CREATE VIEW dba AS SELECT * FROM services")});
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        view = f.readAll();
    }
    const struct {
        const char *what;
        QByteArray content; // empty with missing set: no file at all
        bool missing;
        // The missing file has a text of its own, because the sentence that the file was left
        // unchanged would make no sense there.
        QString expected;
    } cases[] = {
        {"missing", {}, true,
         QStringLiteral("The search-service database %1 is missing.\n\nInstall Veltrane! again or put back a copy of "
                        "the file.\n\nThis application is now being terminated!").arg(shown)},
        {"empty file", QByteArray(), false, QStringLiteral("The search-service database %1 is empty (0 bytes).").arg(shown) + tail},
        {"garbage", QByteArray(4096, 'g'), false,
         QStringLiteral("The file %1 is damaged or is not a search-service database.").arg(shown) + tail},
        {"truncated", truncated, false,
         QStringLiteral("The file %1 is damaged or is not a search-service database.").arg(shown) + tail},
        {"other schema", foreign, false,
         QStringLiteral("The search-service database %1 lacks tables or columns that this version needs.").arg(shown)
             + tail},
        {"view", view, false, QStringLiteral("The search-service database %1 is damaged: dba is not a table.").arg(shown) + tail},
    };
    for (const auto &c : cases) {
        QFile::remove(file);
        if (!c.missing) {
            // The inner block closes the file, so its content has reached the disk before the
            // module looks at it.
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        messages.clear();
        // Each case takes a new module, and the one of the fixture stays closed until the end, as
        // it would hold the file that is replaced here.
        tdatenmodul failing;
        EXPECT_FALSE(failing.DataModuleCreate()) << c.what;
        EXPECT_FALSE(failing.IsOpen()) << c.what;
        EXPECT_EQ(messages.texts, QStringList{c.expected}) << c.what;
        EXPECT_EQ(messages.types, QList<MsgType>{MsgType::Error}) << c.what;
        // SQLite creates an absent file on opening unless told otherwise, and that would turn the
        // missing database into an empty one.
        EXPECT_EQ(QFile::exists(file), !c.missing) << c.what; // nothing is created in its place
        QFile after(file);
        if (!c.missing && after.open(QIODevice::ReadOnly)) {
            EXPECT_EQ(after.readAll(), c.content) << c.what << ": the file was changed";
        }
    }

    // A FIFO in the file's place is named for what it is, in the user's
    // language; it is never opened, and stays.
    QFile::remove(file);
    {
        const test::FifoWatchdog fifo(file);
        // German is in force just for the attempt, and English returns before the checks, so a
        // failing check cannot leave the wrong language to later tests.
        LanguageDispatcher::instance().setActiveLanguage(LangGerman);
        messages.clear();
        tdatenmodul failing;
        EXPECT_FALSE(failing.DataModuleCreate());
        LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
        EXPECT_FALSE(fifo.released()) << "the FIFO was opened";
        EXPECT_EQ(messages.texts,
                  QStringList{QStringLiteral("%1 wurde nicht gelesen: Es ist keine gewöhnliche Datei, sondern ein Gerät, "
                                             "eine Pipe oder ein Ordner.\n\nDie Datei wurde nicht verändert. Installieren "
                                             "Sie Veltrane! erneut oder legen Sie eine Kopie der Datei zurück.\n\nDie "
                                             "Anwendung wird jetzt beendet!")
                                  .arg(shown)});
        // lstat looks at the entry itself, without opening it or following a link, so the check
        // cannot block on the FIFO.
        struct stat st {};
        EXPECT_TRUE(::lstat(QFile::encodeName(file).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
    }
    // The FIFO has to go before a real database can be written under the same name.
    QFile::remove(file);

    // A sound database that another program holds.
    test::makeServiceDatabase(StandardDatabaseFolder(), QString());
    messages.clear();
    // The fixture's module now holds the file; a second module in the same process meets the lock
    // as another program would.
    open();
    tdatenmodul second;
    EXPECT_FALSE(second.DataModuleCreate());
    EXPECT_EQ(messages.texts,
              QStringList{QStringLiteral("The search-service database %1 is in use by another program (a second start "
                                         "of Veltrane!, or the database editor). Close that program and start again."
                                         "\n\nThis application is now being terminated!")
                              .arg(shown)});
}
