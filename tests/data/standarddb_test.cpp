/*
 * Tests the script splitter with a single string, then takes a fresh data root from seeding to
 * reading. In the second test the order matters: the root is seeded before the module opens it,
 * every service is tallied in one loop, and the manual tally is later compared with what the mode
 * filter lists. The message recorder stands from the start, so its final check covers all steps
 * between.
 */
#include "common/dataroot.h"
#include "data/datenmodul.h"
#include "data/sqlscript.h"

#include "support/messagerecorder.h"
#include "support/tempdataroot.h"

#include <QSet>
#include <QUrl>
#include <gtest/gtest.h>

using namespace vt;

TEST(SqlScript, SplitsAtSemicolonsOutsideQuotesAndComments)
{
    // Semicolons sit in both comment styles, in single quotes, after a doubled '' and in double
    // quotes. The lone ; must give no empty entry, and SELECT 1 counts without a closing
    // semicolon.
    const QString script = QStringLiteral("-- heading; not a statement\n"
                                          "CREATE TABLE t (x TEXT); /* a; comment */\n"
                                          "INSERT INTO t VALUES ('a;b'), ('it''s; fine'), (\"q;\");\n"
                                          "  ;  \n"
                                          "SELECT 1 -- trailing; comment\n");
    EXPECT_EQ(SplitSqlScript(script),
              (QStringList{QStringLiteral("CREATE TABLE t (x TEXT)"),
                           QStringLiteral("INSERT INTO t VALUES ('a;b'), ('it''s; fine'), (\"q;\")"),
                           QStringLiteral("SELECT 1")}));
}

TEST(StandardDatabase, SeededAtFirstStartAndOpened)
{
    test::TempDataRoot root;
    test::MessageRecorder messages;
    QString error;
    ASSERT_TRUE(SeedDataRoot(root.path(), &error)) << error.toStdString();

    tdatenmodul module;
    ASSERT_TRUE(module.DataModuleCreate());
    const QList<ServiceRecord> services = module.AllServices();
    ASSERT_GE(services.size(), 25);

    QSet<QString> kinds, methods, countries;
    int paid = 0, manual = 0, automatic = 0;
    for (const ServiceRecord &s : services) {
        kinds << s.Kategorie;
        methods << s.Methode;
        countries << s.Land;
        paid += s.KostetGeld;
        manual += s.NurManuell;
        // A service that is both paid and manual goes into both tallies above, so the three need
        // not add up to the list size.
        automatic += !s.NurManuell && !s.KostetGeld && s.Status == 0 && !s.Action.isEmpty();
        for (const QString &address : {s.URL, s.ManuellURL, s.Action}) {
            // An empty address has no host and would fail the domain check below.
            if (address.isEmpty())
                continue;
            const QString host = QUrl(address).host();
            const bool reserved = host.endsWith(QLatin1String("example.com"))
                                  || host.endsWith(QLatin1String("example.net"))
                                  || host.endsWith(QLatin1String("example.org"));
            EXPECT_TRUE(reserved) << address.toStdString();
        }
        // Has to be an ASSERT, as last() on the next line needs a list that is not empty.
        ASSERT_EQ(module.Categories(s.Nr).size(), 146) << s.Name.toStdString();
        EXPECT_EQ(module.Categories(s.Nr).last().KategorieNRInZembrat, 146);
        EXPECT_FALSE(module.Fields(s.Nr).isEmpty()) << s.Name.toStdString();
    }
    EXPECT_EQ(kinds, (QSet<QString>{QStringLiteral("S"), QStringLiteral("V"), QStringLiteral("A")}));
    EXPECT_EQ(methods, (QSet<QString>{QStringLiteral("G"), QStringLiteral("P")}));
    EXPECT_GE(countries.size(), 5);
    EXPECT_GE(paid, 2);
    EXPECT_GE(manual, 2);
    EXPECT_GE(automatic, 15);

    module.SetModeFilter(tdatenmodul::ModeManual);
    // The tally was taken before the filter was set, so the filter must select exactly the
    // services with NurManuell.
    EXPECT_EQ(module.CountListed(), manual);

    // The empty user database is seeded beside it, ready for the editor.
    ASSERT_TRUE(module.UseUserDatabase());
    EXPECT_TRUE(module.AllServices().isEmpty());
    EXPECT_TRUE(messages.texts.isEmpty());
}
