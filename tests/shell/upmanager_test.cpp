// The update manager against an update server of the test on 127.0.0.1: a
// signed list, a database archive, and the ways either can go wrong.
#include "shell/upmanagerunit.h"

#include "shell/engine/singleinstance.h"
#include "shell/engine/updateinstall.h"

#include "common/dataroot.h"
#include "common/format.h"
#include "common/globvars.h"
#include "common/safefile.h"
#include "common/settingsstore.h"
#include "common/stringtable.h"
#include "data/datenmodul.h"
#include "support/loopbackserver.h"
#include "ui/detailerklaerungunit.h"
#include "support/messagerecorder.h"
#include "support/screenshot.h"
#include "support/servicedbfixture.h"
#include "support/tempdataroot.h"
#include "support/testfiles.h"
#include "support/updatefixtures.h"

#include <QApplication>
#include <QDialog>
#include <QDirIterator>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QTimer>
#include <QtTest/qtestspontaneevent.h>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace vt;

namespace {

// A file that cannot be opened reads as empty, so comparing against expected contents fails for a
// missing file too, without a separate check.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Keys are paths relative to the folder and values are whole contents, so comparing two snapshots
// finds added, removed and changed files alike. Hidden files count, which catches leftover
// temporary files; an empty folder does not show up.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out.insert(QDir(folder).relativeFilePath(path), fileBytes(path));
    }
    return out;
}

class UpdateManager : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegistryEintraege.IDMsgH_Codes = false;
        HintShownThisRun.fill(true);
        // The file has to exist before the data module is created, because the module opens it
        // from the data root. A failed assertion here ends SetUp, and gtest then skips the test
        // body.
        test::makeServiceDatabase(root.filePath(QStringLiteral("DATEN/")), QString::fromLatin1(test::kFixtureServices));
        ASSERT_TRUE(database.DataModuleCreate());
        datenmodul = &database;
        AktuelleVersionInfo.VersionSD = QStringLiteral("3.0.0.0");
        AktuelleVersionInfo.VersionOH = QStringLiteral("3.1.0.1");
        AktuelleVersionInfo.VersionDK = QStringLiteral("3.1.0.0");
        AktuelleVersionInfo.VersionGS = QStringLiteral("3.1");
        AktuelleVersionInfo.ProgrammVersion = QStringLiteral("3.1.0.4");
        AktuelleVersionInfo.VertriebsKennung = QStringLiteral("VELTRANE");
        AktuelleVersionInfo.ProgrammSprache = QStringLiteral("ENGLISCH");

        script();
    }
    // The global pointer refers to a member of this fixture and must not outlive it.
    void TearDown() override { datenmodul = nullptr; }

    // The server's replies: a signed list offering a database update.
    void script()
    {
        // The new database renames the first service.
        const QString made = root.filePath(QStringLiteral("made/"));
        // The extra statement runs after the rows are in, so service 1 is called Alpha in the
        // installed database and Omega in the offered one. That name is how serviceOne tells which
        // generation is in place.
        test::makeServiceDatabase(made, QString::fromLatin1(test::kFixtureServices)
                                            + QStringLiteral("UPDATE dba SET Name = 'Omega' WHERE Nr = 1;"));
        // The archive is held in memory, so the folder it was built from can go at once. It lies
        // inside the data root, where a later snapshot would otherwise count it as a change.
        zip = test::makeZip({{QStringLiteral("services.db"), fileBytes(made + QStringLiteral("services.db"))}});
        QDir(made).removeRecursively();
        // The list line is computed from the archive's bytes, so zip has to be built before this
        // call.
        serve(test::updateLine(QStringLiteral("DATENBANK"), QStringLiteral("3.0.1.0"), QStringLiteral("3.0.0.0"),
                               QStringLiteral("DB/DB.ZIP"), zip));
        server.setReply("/v/DB/DB.ZIP", test::ServerReply::text(200, "OK", zip));
    }

    // Publishes a one-line list and its signature. By default the signature covers the ciphered
    // bytes exactly as they are sent; passing signWith yields a genuine signature by the right key
    // over some other text, which is how a tampered list is made.
    void serve(const QString &plainLine, const QByteArray &signWith = {})
    {
        const QByteArray list = test::cipheredList({plainLine});
        server.setReply("/v/INFOVEL.DAT", test::ServerReply::text(200, "OK", list));
        server.setReply("/v/INFOVEL.DAT.sig", test::ServerReply::text(200, "OK", keys.sign(signWith.isEmpty() ? list : signWith).toBase64()));
    }

    // Points the wizard at the test server and hands it the public half of the key pair that serve
    // signs with. Call it before the first click on Next. Tests pass a long timeout where
    // something other than the deadline has to end the transfer.
    void configure(tfrmupmanager &window, int timeoutMs = 5000)
    {
        UpdateServer s;
        s.listUrl = server.url(QStringLiteral("/v/INFOVEL.DAT"));
        s.baseUrl = server.url(QStringLiteral("/v/"));
        s.user = QStringLiteral("upmanager");
        s.password = QStringLiteral("secret");
        s.publicKey = keys.publicKeyHex();
        s.timeoutMs = timeoutMs;
        window.SetServer(s);
    }

    // Next until the wizard stops moving (done, the error page or a stop on the way).
    static void runToEnd(tfrmupmanager &window)
    {
        // A full run takes five clicks, from page 1 to page 6, so six is enough. The loop also
        // ends when the window closes itself, when the error page 7 is reached, or when a click
        // leaves the page unchanged, as after a failed download on page 4. Each click returns only
        // when its step is done, so the page can be read straight after it.
        for (int i = 0; i < 6 && window.isVisible() && window.CurrentPage() < 6; ++i) {
            const int page = window.CurrentPage();
            window.BtnWeiter->click();
            if (window.CurrentPage() == page)
                break;
        }
    }

    QString netText(const char *id) const { return StringTable(QStringLiteral("net")).text(QLatin1String(id)); }

    // The first service's name in the installed database (read beside the
    // module, which holds it exclusively).
    QString serviceOne()
    {
        // The module has to let go of the file first, and it is opened again below, so callers
        // find the database open as before.
        database.CloseDatabase();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
        db.setDatabaseName(root.filePath(QStringLiteral("DATEN/services.db")));
        // Read-only also keeps SQLite from creating an empty database when the file is missing.
        // The open fails instead, the name stays empty and the caller's comparison fails.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QString name;
        if (db.open()) {
            QSqlQuery q(QStringLiteral("SELECT Name FROM dba WHERE Nr = 1"), db);
            if (q.next())
                name = q.value(0).toString();
            db.close();
        }
        // Qt wants no handle left on a connection when it is removed. The query went out of scope
        // with the block above, and this assignment drops the last one.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("peek"));
        database.OpenDatabase();
        return name;
    }

    // Declared first and therefore destroyed last, so the database module is gone before the
    // folder that holds its file.
    test::TempDataRoot root;
    test::MessageRecorder messages;
    test::LoopbackServer server;
    test::UpdateKeyPair keys;
    tdatenmodul database;
    // The archive the server offers at the moment. A test that replaces it must also publish a
    // matching list and a new reply for the file, since both were made from the old bytes.
    QByteArray zip;
    StringTable st{QStringLiteral("upmanager")};
};

} // namespace

// Clicks through the pages one at a time instead of using runToEnd, so a failure names the page it
// happened on: the list has been fetched on page 2, the choice is made on 3, the download shows on
// 4, and the summary is on 6. Page 7 is the error page.
TEST_F(UpdateManager, DatabaseUpdateIsFoundDownloadedAndInstalled)
{
    tfrmupmanager window(&database);
    configure(window);
    window.show();
    EXPECT_EQ(window.CurrentPage(), 1);
    window.BtnWeiter->click();
    // The fetch and the signature check run inside the click. If they fail, the reason is on the
    // error page, so its text is printed with the assertion.
    ASSERT_EQ(window.CurrentPage(), 2) << window.MemoFehler[0]->toPlainText().toStdString();
    EXPECT_TRUE(window.LabelOK1->isVisible());
    window.BtnWeiter->click();
    ASSERT_EQ(window.CurrentPage(), 3);
    // One line in the list gives one group with one update below it.
    ASSERT_EQ(window.OvcOutline1->topLevelItemCount(), 1);
    ASSERT_EQ(window.OvcOutline1->topLevelItem(0)->childCount(), 1);
    EXPECT_TRUE(window.OvcOutline1->topLevelItem(0)->child(0)->text(0).contains(QStringLiteral("Update")));
    test::saveScreenshot(&window, QStringLiteral("update-manager-choose"));
    window.BtnWeiter->click();
    ASSERT_EQ(window.CurrentPage(), 4);
    EXPECT_TRUE(window.LabelOK2->isVisible()) << messages.texts.join(QLatin1Char('|')).toStdString();
    window.BtnWeiter->click();
    ASSERT_EQ(window.CurrentPage(), 5);
    window.BtnWeiter->click();
    ASSERT_EQ(window.CurrentPage(), 6);
    EXPECT_EQ(window.Summary(), st.text(QStringLiteral("ST_49")));
    EXPECT_EQ(RegistryEintraege.IDVerSD, QStringLiteral("3.0.1.0"));
    EXPECT_EQ(serviceOne(), QStringLiteral("Omega"));
    EXPECT_GT(database.CountListed(), 0); // open again
    // After a successful install the archive is removed. It stays when the install fails, as
    // DatabaseThatDoesNotOpenIsPutBackWithItsVersion checks.
    EXPECT_FALSE(QFile::exists(root.filePath(QStringLiteral("Updates/DB.ZIP"))));

    // The list and the file were asked for with the server's credentials.
    const auto requests = server.requests();
    // At least three requests: the list, its signature and the archive.
    ASSERT_GE(requests.size(), 3);
    EXPECT_EQ(requests.first().header("Authorization"), "Basic " + QByteArray("upmanager:secret").toBase64());
    // The installed version is a global, so it is set back for the tests that run after this one.
    RegistryEintraege.IDVerSD = QString::fromLatin1(kBuiltInVersionSD);
}

TEST_F(UpdateManager, BadListsAndDownloadsLeaveTheDataAsItWas)
{
    // Taken once, before the first case. Every case is compared with this same state, so a change
    // left by one case would show in the later ones too.
    const auto before = snapshot(root.path());
    const struct {
        const char *what;
        std::function<void()> arrange;
        int page; // where the wizard stops
    } cases[] = {
        {"tampered list", [&] { serve(test::updateLine(QStringLiteral("DATENBANK"), QStringLiteral("3.0.1.0"),
                                                       QStringLiteral("3.0.0.0"), QStringLiteral("DB/DB.ZIP"), zip),
                                      "what was signed"); }, 7},
        {"no signature", [&] { server.setReply("/v/INFOVEL.DAT.sig", test::ServerReply::text(404, "Not Found", "")); }, 7},
        {"list missing", [&] { server.setReply("/v/INFOVEL.DAT", test::ServerReply::text(404, "Not Found", "")); }, 7},
        {"wrong checksum", [&] { serve(test::updateLine(QStringLiteral("DATENBANK"), QStringLiteral("3.0.1.0"),
                                                        QStringLiteral("3.0.0.0"), QStringLiteral("DB/DB.ZIP"), zip + "x")); }, 4},
        {"file missing", [&] { server.setReply("/v/DB/DB.ZIP", test::ServerReply::text(404, "Not Found", "")); }, 4},
        {"truncated", [&] {
             // The reply announces success but breaks off after half of the archive's bytes.
             auto reply = test::ServerReply::text(200, "OK", zip);
             reply.dropAfter = zip.size() / 2;
             server.setReply("/v/DB/DB.ZIP", reply);
         }, 4},
    };
    for (const auto &c : cases) {
        // Restores all three replies first, so the fault of the previous case does not carry over.
        // The order matters: arrange reads zip when it is called and then overrides one or two of
        // the fresh replies.
        script();
        c.arrange();
        // Without this, a message from an earlier case would satisfy the check for this one.
        messages.clear();
        tfrmupmanager window(&database);
        configure(window);
        window.show();
        // Page 4 takes three clicks and the error page one. The loop stops on the expected page so
        // that a failed download is not clicked past, and it stops on page 7 in any case, so a
        // wrong early error shows up as a page mismatch.
        for (int i = 0; i < 4 && window.CurrentPage() < c.page && window.CurrentPage() != 7; ++i)
            window.BtnWeiter->click();
        EXPECT_EQ(window.CurrentPage(), c.page) << c.what;
        if (c.page == 4) {
            EXPECT_TRUE(window.LabelFehler->isVisible()) << c.what;
            EXPECT_FALSE(messages.texts.isEmpty()) << c.what;
        } else {
            EXPECT_FALSE(window.MemoFehler[0]->toPlainText().isEmpty()) << c.what;
        }
        // The data root is compared once the wizard has been closed, so leaving it after a failure
        // must not write anything either.
        window.hide();
        EXPECT_EQ(snapshot(root.path()), before) << c.what;
    }
}

TEST_F(UpdateManager, CancelStopsAHangingDownloadAndEmptyKeyRefusesEverything)
{
    auto hang = test::ServerReply::text(200, "OK", zip);
    // The server starts the answer for the archive and never finishes it, so the download cannot
    // end by itself.
    hang.hang = true;
    server.setReply("/v/DB/DB.ZIP", hang);
    tfrmupmanager window(&database);
    // With a deadline of 60 seconds, the cancel button is what ends the download.
    configure(window, 60000);
    window.show();
    window.BtnWeiter->click();
    window.BtnWeiter->click();
    ASSERT_EQ(window.CurrentPage(), 3);
    // The download runs inside click(), so the test cannot act after that call. The timer fires
    // from the event loop that runs during the download and presses the button from there.
    QTimer cancel;
    // Presses whatever push buttons a visible box below the wizard has, so the test does not
    // depend on how the progress box names its button. The timer repeats every 100 ms because the
    // box may not be up at the first tick.
    QObject::connect(&cancel, &QTimer::timeout, [&window] {
        for (QDialog *box : window.findChildren<QDialog *>())
            if (box->isVisible())
                for (QPushButton *b : box->findChildren<QPushButton *>())
                    b->click();
    });
    cancel.start(100);
    window.BtnWeiter->click();
    EXPECT_EQ(window.CurrentPage(), 4);
    EXPECT_TRUE(window.LabelFehler->isVisible());
    ASSERT_FALSE(messages.texts.isEmpty());
    // A cancel the user asked for is reported as information, not as an error.
    EXPECT_EQ(messages.types.last(), MsgType::Information);
    EXPECT_TRUE(QDir(root.filePath(QStringLiteral("Updates"))).isEmpty());

    tfrmupmanager unkeyed(&database);
    configure(unkeyed);
    // SetServer replaces the whole record, so the key that configure set is gone and only the list
    // address remains. The list on the server is validly signed, yet without a key the check has
    // to come back false.
    UpdateServer s;
    s.listUrl = server.url(QStringLiteral("/v/INFOVEL.DAT"));
    unkeyed.SetServer(s);
    EXPECT_FALSE(unkeyed.CheckForUpdates());
}

TEST_F(UpdateManager, InstalledVersionOutlivesACrashSoAReplayedListIsNotOffered)
{
    {
        // The block destroys the wizard before the restart is played, so nothing it still holds
        // can help the second run.
        tfrmupmanager window(&database);
        configure(window);
        window.show();
        runToEnd(window);
        ASSERT_EQ(window.CurrentPage(), 6) << window.Summary().toStdString();
        window.hide();
    }
    // Killed now: no normal exit saves the settings. The next start reads them.
    SetDefaultSettings();
    ASSERT_TRUE(LoadSettings());
    EXPECT_EQ(RegistryEintraege.IDVerSD, QStringLiteral("3.0.1.0"));
    AktuelleVersionInfo.VersionSD = RegistryEintraege.IDVerSD;
    tfrmupmanager again(&database);
    configure(again);
    EXPECT_FALSE(again.CheckForUpdates()); // the same, validly signed list
    EXPECT_EQ(serviceOne(), QStringLiteral("Omega"));
    RegistryEintraege.IDVerSD = QString::fromLatin1(kBuiltInVersionSD);
}

TEST_F(UpdateManager, AStopInsideTheInstallLeavesTheDatabaseAndItsVersionOfOneGeneration)
{
    // Killed while unpacking (the version once stood new over the old file),
    // between moving the old database aside and the new one in (there was
    // none at all), and right after the version was written.
    const struct {
        const char *what;
        // The name of the file step at which the stop happens; pathEnd narrows it to paths with
        // that ending.
        const char *step;
        const char *pathEnd;
        // Which generation the next start has to find: the new one once the version has been
        // written, the old one before that.
        bool installed;
    } cases[] = {
        {"unpacking", "extract", "", false},
        {"between the renames", "rename", "DATEN/services.db", false},
        {"version written", "removetree", "", true},
    };
    for (const auto &c : cases) {
        // The previous case may have left either generation behind, so the database, the version
        // in memory and the version on disk are all set back to the old one.
        test::makeServiceDatabase(root.filePath(QStringLiteral("DATEN/")), QString::fromLatin1(test::kFixtureServices));
        RegistryEintraege.IDVerSD = QStringLiteral("3.0.0.0");
        AktuelleVersionInfo.VersionSD = RegistryEintraege.IDVerSD;
        ASSERT_TRUE(SaveSettings());
        ASSERT_TRUE(database.OpenDatabase());
        bool dead = false;
        filestep::SetHook([&](const char *step, const QString &path) {
            if (!dead && QByteArray(step) == c.step && path.endsWith(QLatin1String(c.pathEnd))
                && (!QByteArray(c.step).startsWith("remove") || RegistryEintraege.IDVerSD == QLatin1String("3.0.1.0")))
                dead = true;
            return !dead;
        });
        {
            // The wizard is closed and destroyed while the hook still refuses, so its own cleanup
            // cannot tidy up after the simulated kill.
            tfrmupmanager window(&database);
            configure(window);
            window.show();
            runToEnd(window);
            window.hide();
        }
        // The hook refers to dead and c by reference and must be gone before they are.
        filestep::SetHook({});
        // Makes sure the stop really happened. If the step were never reached, the rest would only
        // test an ordinary install.
        ASSERT_TRUE(dead) << c.what;

        // The next start.
        database.CloseDatabase();
        QString error;
        // The steps follow the order of a start: data root, settings, database. In the case
        // between the renames the old services.db has been moved aside, so it has to be back in
        // place by the time the database is opened.
        ASSERT_TRUE(SeedDataRoot(root.path(), &error)) << c.what << error.toStdString();
        SetDefaultSettings();
        ASSERT_TRUE(LoadSettings()) << c.what;
        EXPECT_EQ(RegistryEintraege.IDVerSD, QLatin1String(c.installed ? "3.0.1.0" : "3.0.0.0")) << c.what;
        ASSERT_TRUE(database.OpenDatabase()) << c.what;
        EXPECT_EQ(serviceOne(), QLatin1String(c.installed ? "Omega" : "Alpha")) << c.what;
        // The downloaded archive may remain, depending on where the stop fell. Anything else in
        // the folder, hidden or not, is a leftover of the broken install.
        QStringList left = QDir(root.filePath(QStringLiteral("Updates"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        left.removeAll(QStringLiteral("DB.ZIP"));
        EXPECT_EQ(left, QStringList()) << c.what;
    }
    RegistryEintraege.IDVerSD = QString::fromLatin1(kBuiltInVersionSD);
}

TEST_F(UpdateManager, DatabaseThatDoesNotOpenIsPutBackWithItsVersion)
{
    // Every table and column is there, but the program cannot open it (it
    // guards its tables with triggers, which a view does not take).
    const QString made = root.filePath(QStringLiteral("made/"));
    // The view carries the columns of the table it replaces, so a look at names and columns finds
    // nothing missing and the fault shows only when the program opens the database.
    test::makeServiceDatabase(made, QString::fromLatin1(test::kFixtureServices),
                              {QStringLiteral("DROP TABLE dbc"),
                               QStringLiteral("CREATE VIEW dbc AS SELECT 1 AS KategorieID, 1 AS EngineID, "
                                              "1 AS KategorieNRInZembrat, '' AS KategorieInEngine")});
    zip = test::makeZip({{QStringLiteral("services.db"), fileBytes(made + QStringLiteral("services.db"))}});
    QDir(made).removeRecursively();
    serve(test::updateLine(QStringLiteral("DATENBANK"), QStringLiteral("3.0.1.0"), QStringLiteral("3.0.0.0"),
                           QStringLiteral("DB/DB.ZIP"), zip));
    // The reply set up by script still holds the good archive. Without this line the download
    // would fail its checksum on page 4 and the install would never be tried.
    server.setReply("/v/DB/DB.ZIP", test::ServerReply::text(200, "OK", zip));

    tfrmupmanager window(&database);
    configure(window);
    window.show();
    runToEnd(window);
    // A failed install still ends on the summary page, not on the error page; the summary's
    // opening words tell the two outcomes apart.
    ASSERT_EQ(window.CurrentPage(), 6);
    EXPECT_TRUE(window.Summary().startsWith(st.text(QStringLiteral("ST_51")))) << window.Summary().toStdString();
    EXPECT_TRUE(database.IsOpen());
    EXPECT_EQ(serviceOne(), QStringLiteral("Alpha"));
    EXPECT_EQ(RegistryEintraege.IDVerSD, QStringLiteral("3.0.0.0"));
    // Checks the settings file as well as the memory, since the old version has to be in force
    // after a restart too.
    SetDefaultSettings();
    ASSERT_TRUE(LoadSettings());
    EXPECT_EQ(RegistryEintraege.IDVerSD, QStringLiteral("3.0.0.0"));
    // The archive stays for the manual install the summary describes; nothing else of the install does.
    EXPECT_EQ(QDir(root.filePath(QStringLiteral("Updates"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("DB.ZIP")});
}

TEST_F(UpdateManager, DrippingListServerMeetsTheDeadlineCancelAndExit)
{
    // A byte every 100 ms: the list would take about half a minute.
    auto drip = test::ServerReply::text(200, "OK", test::cipheredList({test::updateLine(
        QStringLiteral("DATENBANK"), QStringLiteral("3.0.1.0"), QStringLiteral("3.0.0.0"), QStringLiteral("DB/DB.ZIP"), zip)}));
    // With a byte every 100 ms the connection is never idle for long, so a timeout that starts
    // over with each byte would not fire. Only a limit on the whole fetch can: 1000 ms allows
    // about ten bytes.
    drip.dripBytes = 1;
    drip.dripIntervalMs = 100;
    server.setReply("/v/INFOVEL.DAT", drip);
    QElapsedTimer clock;

    // The deadline ends the fetch although the server never falls silent.
    {
        tfrmupmanager window(&database);
        configure(window, 1000);
        window.show();
        clock.start();
        window.BtnWeiter->click();
        // The bound is generous for slow machines but well below the half minute the whole list
        // would take, so passing it means the fetch was cut short.
        EXPECT_LT(clock.elapsed(), 15000);
        ASSERT_EQ(window.CurrentPage(), 7);
        EXPECT_TRUE(window.MemoFehler[0]->toPlainText().contains(netText("TimedOut")))
            << window.MemoFehler[0]->toPlainText().toStdString();
    }
    // Cancel works while the list is fetched, and asks first.
    {
        tfrmupmanager window(&database);
        configure(window, 60000);
        window.show();
        // Cancel as soon as the list is being fetched (after the step marks).
        bool clicked = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // Cancel enabled while Next is disabled marks the fetch as running. The flag is set
            // before the click because the click asks a question, and a timer tick during it must
            // not click again.
            if (!clicked && window.BtnCancel->isEnabled() && !window.BtnWeiter->isEnabled()) {
                clicked = true;
                window.BtnCancel->click();
            }
        });
        poll.start(50);
        messages.clear();
        // The answer to the question is queued before the click that leads to it, so the recorder
        // can reply at once.
        messages.answers << MsgYes;
        clock.start();
        window.BtnWeiter->click();
        EXPECT_LT(clock.elapsed(), 15000);
        EXPECT_TRUE(clicked);
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(window.result(), QDialog::Rejected);
        EXPECT_TRUE(messages.texts.contains(st.text(QStringLiteral("ST_70"))));
    }
    // The check at start ends when its window is closed (File > Exit).
    {
        // Declared before the wizard so that it is destroyed after it. A parent that went first
        // would delete its child, which here lives on the stack.
        QWidget mainWindow;
        mainWindow.show();
        tfrmupmanager window(&database, &mainWindow);
        configure(window, 60000);
        // CheckForUpdates does not return until the check ends, so the close has to come from a
        // timer that fires while the list is still dripping in.
        QTimer::singleShot(400, &mainWindow, [&] { mainWindow.close(); });
        clock.start();
        EXPECT_FALSE(window.CheckForUpdates());
        EXPECT_LT(clock.elapsed(), 15000);
    }
}

TEST_F(UpdateManager, WithoutAnAddressNothingIsSent)
{
    ASSERT_TRUE(TInstallationSettings().UpdateListeURL.isEmpty()); // no built-in server
    // The wizard is not configured in this test, so it depends on the global settings. They are
    // replaced by the defaults, which have no list address, and put back at the end.
    const TInstallationSettings saved = InstallationSettings;
    InstallationSettings = TInstallationSettings();
    tfrmupmanager window(&database);
    window.show();
    window.BtnWeiter->click();
    EXPECT_EQ(window.CurrentPage(), 7);
    // The setting to make is named, with its section and file.
    const QString said = window.MemoFehler[0]->toPlainText();
    EXPECT_TRUE(said.contains(QStringLiteral("UpdateListURL in section [Setup] of ") + SettingsFilePath()))
        << said.toStdString();
    // The refusal has to come before any request goes out, so the server must have seen nothing.
    EXPECT_TRUE(server.requests().isEmpty());
    InstallationSettings = saved;
}

// A list address that the server answers with a redirect or with a success
// other than 200 brings no list: the error page says what came back (and
// where a redirect points, as the address to set), never an empty code.
TEST_F(UpdateManager, AnAnswerOtherThanTheListIsNamed)
{
    const QString settingsFile = QDir::toNativeSeparators(SettingsFilePath());
    const QString moved = server.url(QStringLiteral("/moved/INFOVEL.DAT"));
    const struct {
        const char *what;
        int language;
        test::ServerReply reply;
        // A redirect's target is shown with at most 200 characters. For the long address the
        // expected text is the first 199 characters and an ellipsis; the 200 letters appended here
        // are enough to fill that length whatever the server's port adds.
        QString expected;
    } cases[] = {
        {"redirect", LangEnglish, test::ServerReply::redirect(302, moved.toUtf8()),
         QStringLiteral("the server answered 302 Found and sends on to %1; set UpdateListURL in section [Setup] of %2 "
                        "to the update list's own address").arg(moved, settingsFile)},
        {"redirect to an address of 60,000 characters, shown cut", LangEnglish,
         test::ServerReply::redirect(302, moved.toUtf8() + QByteArray(60000, 'x')),
         QStringLiteral("the server answered 302 Found and sends on to %1; set UpdateListURL in section [Setup] of %2 "
                        "to the update list's own address")
             .arg((moved + QString(200, QLatin1Char('x'))).left(199) + QChar(0x2026), settingsFile)},
        {"no content", LangGerman, test::ServerReply::text(204, "No Content", ""),
         QStringLiteral("der Server antwortete 204 No Content, statt die Update-Liste zu senden")},
        {"accepted", LangFrench, test::ServerReply::text(202, "Accepted", "later"),
         QStringLiteral("le serveur a répondu 202 Accepted au lieu d'envoyer la liste des mises à jour")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the wizard is built and the expected text is looked up, so both use the
        // language of the case.
        LanguageDispatcher::instance().setActiveLanguage(c.language);
        server.setReply("/v/INFOVEL.DAT", c.reply);
        tfrmupmanager window(&database);
        configure(window);
        window.show();
        window.BtnWeiter->click();
        EXPECT_EQ(window.CurrentPage(), 7);
        // The whole text is compared, not a part of it: the frame comes from the string table in
        // the active language and the reason is filled into it.
        EXPECT_EQ(window.MemoFehler[0]->toPlainText().toStdString(),
                  Format(st.text(QStringLiteral("ST_5")), c.expected).toStdString());
    }
    // The active language is shared by the whole test program, so it goes back to English for the
    // tests that follow.
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
}

TEST_F(UpdateManager, ChoicesSurviveAMinimiseAndALanguageSwitch)
{
    tfrmupmanager window(&database);
    configure(window);
    window.show();
    window.BtnWeiter->click();
    window.BtnWeiter->click();
    ASSERT_EQ(window.CurrentPage(), 3);
    QTreeWidgetItem *update = window.OvcOutline1->topLevelItem(0)->child(0);
    // This is the only update, so clearing it leaves nothing to install and Next turns into the
    // way out.
    update->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(window.BtnWeiter->text(), st.text(QStringLiteral("ST_3"))); // nothing ticked: "&Exit"

    // Restored from a minimise: the system's show event starts nothing anew.
    QShowEvent restored;
    // Qt marks events from the window system as spontaneous, and a program cannot set that flag
    // through the public interface. The QtTest helper can, which makes this event look like a
    // restore and not like a first show.
    QSpontaneKeyEvent::setSpontaneous(&restored);
    qApp->notify(&window, &restored); // sendEvent would clear the flag
    EXPECT_EQ(window.CurrentPage(), 3);

    LanguageDispatcher::instance().setActiveLanguage(LangGerman);
    // The item is fetched again instead of using the pointer from above, since a language switch
    // may rebuild the tree.
    EXPECT_EQ(window.OvcOutline1->topLevelItem(0)->child(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(window.OvcOutline1->topLevelItem(0)->text(0), QStringLiteral("Verfügbare Updates"));
    EXPECT_EQ(window.BtnWeiter->text(), QStringLiteral("&Beenden"));
    test::saveScreenshot(&window, QStringLiteral("update-manager-choose-de"));
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
    // With nothing ticked the button closes the wizard without downloading anything.
    window.BtnWeiter->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(QDir(root.filePath(QStringLiteral("Updates"))).isEmpty() || !QDir(root.filePath(QStringLiteral("Updates"))).exists());
}

TEST_F(UpdateManager, FitsTheSmallestScreen)
{
    // No more than the choice page is reached, so nothing is installed and each language is
    // offered the same update.
    for (const int language : {LangEnglish, LangGerman, LangFrench}) {
        LanguageDispatcher::instance().setActiveLanguage(language);
        tfrmupmanager window(&database);
        configure(window);
        window.show();
        for (int page = 1; page <= 3; ++page) {
            EXPECT_LE(window.frameGeometry().width(), 800) << language << " page " << page;
            EXPECT_LE(window.frameGeometry().height(), 600) << language << " page " << page;
            // The window keeps one size on all three pages and in all three languages, so a longer
            // translation has to fit into it instead of stretching it.
            EXPECT_EQ(window.size(), QSize(596, 359)) << language << " page " << page;
            test::saveScreenshot(&window, QStringLiteral("update-manager-page%1-%2").arg(page).arg(language));
            if (page < 3)
                window.BtnWeiter->click();
        }
    }
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
}

TEST_F(UpdateManager, DownloadsWithoutLengthAndFailingOnes)
{
    // No length announced: the counts show, the bar stays.
    auto noLength = test::ServerReply::text(200, "OK", zip);
    noLength.contentLength = false;
    // Splits the archive into at most four pieces. With 1000 bytes, for example, each would be 251
    // and the last 247. At 100 ms apart, the download lasts long enough for the 20 ms watch timer
    // to see the progress box.
    noLength.dripBytes = int(zip.size() / 4) + 1;
    noLength.dripIntervalMs = 100;
    server.setReply("/v/DB/DB.ZIP", noLength);
    {
        tfrmupmanager window(&database);
        configure(window);
        window.show();
        QString shown;
        // Keeps the highest value any bar showed during the run, starting below zero. If it ends
        // at 0 or less, the bar never moved.
        int bar = -1;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (QDialog *box : window.findChildren<QDialog *>())
                if (box->isVisible())
                    for (QLabel *label : box->findChildren<QLabel *>())
                        if (label->text().contains(QStringLiteral("bytes received")))
                            shown = label->text();
            for (QProgressBar *b : window.findChildren<QProgressBar *>())
                bar = std::max(bar, b->value());
        });
        watch.start(20);
        runToEnd(window);
        EXPECT_EQ(window.CurrentPage(), 6);
        // An unknown total is shown as 0, while the count of received bytes goes on.
        EXPECT_TRUE(shown.endsWith(QStringLiteral(" of 0 bytes received."))) << shown.toStdString();
        EXPECT_LE(bar, 0);
    }
    // A 404: error 1900 with the status and reason.
    AktuelleVersionInfo.VersionSD = QStringLiteral("3.0.0.0");
    script();
    server.setReply("/v/DB/DB.ZIP", test::ServerReply::text(404, "Not Found", ""));
    messages.clear();
    tfrmupmanager window(&database);
    configure(window);
    window.show();
    runToEnd(window);
    EXPECT_EQ(window.CurrentPage(), 4);
    ASSERT_FALSE(messages.texts.isEmpty());
    EXPECT_TRUE(messages.texts.last().contains(QStringLiteral("1900, 404 Not Found"))) << messages.texts.last().toStdString();
    RegistryEintraege.IDVerSD = QString::fromLatin1(kBuiltInVersionSD);
}

TEST_F(UpdateManager, ProgramAndDocumentationUpdatesThroughTheWizard)
{
    const QByteArray program = test::makeZip({{QStringLiteral("orvanta"), "#!/bin/sh\necho new\n"}});
    const QByteArray manual = test::makeZip({{QStringLiteral("manual.htm"), "<p>new</p>"}});
    const QByteArray list = test::cipheredList(
        {test::updateLine(QStringLiteral("PROGRAMM"), QStringLiteral("3.1.0.5"), QStringLiteral("3.1.0.0"), QStringLiteral("P/ORVANTA.ZIP"), program),
         test::updateLine(QStringLiteral("DOKU"), QStringLiteral("3.1.0.1"), QStringLiteral("3.1.0.0"), QStringLiteral("D/DOKU.ZIP"), manual)});
    // Published by hand because serve takes a single line and this list has two.
    server.setReply("/v/INFOVEL.DAT", test::ServerReply::text(200, "OK", list));
    server.setReply("/v/INFOVEL.DAT.sig", test::ServerReply::text(200, "OK", keys.sign(list).toBase64()));
    server.setReply("/v/P/ORVANTA.ZIP", test::ServerReply::text(200, "OK", program));
    server.setReply("/v/D/DOKU.ZIP", test::ServerReply::text(200, "OK", manual));
    // A portable copy: the program's folder is the data root, with its upgrader.
    QFile upgrader(root.filePath(QStringLiteral("upgrader")));
    ASSERT_TRUE(upgrader.open(QIODevice::WriteOnly));
    upgrader.close();
    upgrader.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    tfrmupmanager window(&database);
    configure(window);
    window.ProgramFolder = GlobaleVariablen.ProgrammPfad;
    QStringList started;
    // Takes the place of starting the process and records the program followed by its arguments.
    // Four entries therefore mean one path and three arguments, and entry 2 is the second
    // argument, the unpacked program.
    window.StartUpgrader = [&](const QString &program, const QStringList &arguments, const QString &) {
        started << program << arguments;
        return true;
    };
    // The wizard changes this global when a program update is handed over, so its earlier value is
    // kept and restored below.
    const bool exitWas = UpdateRequiresExit;
    window.show();
    runToEnd(window);
    EXPECT_EQ(fileBytes(root.filePath(QStringLiteral("dokumentation/manual.htm"))), QByteArray("<p>new</p>"));
    EXPECT_EQ(RegistryEintraege.IDVerDK, QStringLiteral("3.1.0.1"));
    ASSERT_EQ(started.size(), 4);
    EXPECT_EQ(started.at(0), GlobaleVariablen.ProgrammPfad + QStringLiteral("upgrader"));
    EXPECT_EQ(started.at(2), QStringLiteral("Updates/program/orvanta"));
    // The manual is installed at once, but the program is only unpacked. Swapping it is left to
    // the upgrader, which can do so after the program has ended.
    EXPECT_EQ(fileBytes(root.filePath(QStringLiteral("Updates/program/orvanta"))), QByteArray("#!/bin/sh\necho new\n"));
    EXPECT_TRUE(UpdateRequiresExit);
    EXPECT_FALSE(window.isVisible());
    UpdateRequiresExit = exitWas;
    CloseWithoutAsking = false;
    RegistryEintraege.IDVerDK = QString::fromLatin1(kBuiltInVersionDK);
}

// Why an install was refused is told in the user's language.
TEST_F(UpdateManager, TheReasonOfARefusedInstallIsInTheUsersLanguage)
{
    // Everything about this update is valid except that the archive holds a second file beside the
    // program, and that is the reason the wizard has to give.
    const QByteArray program = test::makeZip({{QStringLiteral("orvanta"), "new"}, {QStringLiteral("extra"), "x"}});
    const QByteArray list = test::cipheredList({test::updateLine(QStringLiteral("PROGRAMM"), QStringLiteral("3.1.0.5"),
                                                                 QStringLiteral("3.1.0.0"), QStringLiteral("P/ORVANTA.ZIP"), program)});
    server.setReply("/v/INFOVEL.DAT", test::ServerReply::text(200, "OK", list));
    server.setReply("/v/INFOVEL.DAT.sig", test::ServerReply::text(200, "OK", keys.sign(list).toBase64()));
    server.setReply("/v/P/ORVANTA.ZIP", test::ServerReply::text(200, "OK", program));
    QFile upgrader(root.filePath(QStringLiteral("upgrader")));
    ASSERT_TRUE(upgrader.open(QIODevice::WriteOnly));
    upgrader.close();
    upgrader.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    LanguageDispatcher::instance().setActiveLanguage(LangFrench);
    tfrmupmanager window(&database);
    configure(window);
    window.ProgramFolder = GlobaleVariablen.ProgrammPfad;
    window.StartUpgrader = [](const QString &, const QStringList &, const QString &) { return true; };
    window.show();
    runToEnd(window);
    // Reset before the assertions, because a failed ASSERT leaves the test at once and would leave
    // later tests running in French.
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
    ASSERT_EQ(window.CurrentPage(), 7);
    EXPECT_TRUE(window.MemoFehler[0]->toPlainText().contains(
        QStringLiteral("(La mise à jour du programme ne doit contenir que le fichier du programme.)")))
        << window.MemoFehler[0]->toPlainText().toStdString();
}

TEST_F(UpdateManager, ImpossibleDateIsReportedAsInternalError)
{
    QString line = test::updateLine(QStringLiteral("DATENBANK"), QStringLiteral("3.0.1.0"), QStringLiteral("3.0.0.0"),
                                    QStringLiteral("DB/DB.ZIP"), zip);
    // Puts an impossible value in the place of the date that updateLine writes. The line is signed
    // after the change, so the signature holds and the date is the only fault.
    line.replace(QStringLiteral(";45000.5;"), QStringLiteral(";0;"));
    serve(line);
    tfrmupmanager window(&database);
    configure(window);
    window.show();
    window.BtnWeiter->click();
    EXPECT_EQ(window.CurrentPage(), 7);
    EXPECT_TRUE(messages.texts.contains(st.text(QStringLiteral("ST_17")).replace(QStringLiteral("%s"), QStringLiteral("xc880011"))))
        << messages.texts.join(QLatin1Char('|')).toStdString();
}

TEST(Upgrader, ReplacesTheProgramOnceItHasEndedAndStartsIt)
{
    // The second folder stands in for the user's runtime directory, so the lock used here cannot
    // collide with that of a program really running on the machine.
    QTemporaryDir folder, runtime;
    const QString program = folder.filePath(QStringLiteral("orvanta"));
    const QString marker = folder.filePath(QStringLiteral("started"));
    auto write = [](const QString &path, const QByteArray &bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        f.close();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    write(program, "#!/bin/sh\necho old\n");
    // The new program leaves its marker under a relative name, so the marker appears in the folder
    // only if the upgrader starts the program with that folder as its working directory.
    const QByteArray fresh = "#!/bin/sh\necho new > started\n";
    write(folder.filePath(QStringLiteral("Updates/program/orvanta")), fresh);

    // The running program holds its lock; the upgrader waits for it.
    QLockFile running(SingleInstance::lockFilePath(QStringLiteral("orvanta"), runtime.path()));
    ASSERT_TRUE(running.tryLock(0));
    QProcess upgrader;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    upgrader.setProcessEnvironment(env);
    upgrader.setWorkingDirectory(folder.path());
    upgrader.start(QStringLiteral(UPGRADER), {QStringLiteral("orvanta"), QStringLiteral("Updates/program/orvanta"),
                                              QStringLiteral("orvanta")});
    ASSERT_TRUE(upgrader.waitForStarted());
    // After 700 ms the upgrader must still be waiting, and the next check shows that it has not
    // touched the program meanwhile.
    EXPECT_FALSE(upgrader.waitForFinished(700));
    EXPECT_EQ(fileBytes(program), QByteArray("#!/bin/sh\necho old\n"));
    running.unlock();
    ASSERT_TRUE(upgrader.waitForFinished(10000));
    EXPECT_EQ(upgrader.exitCode(), 0) << upgrader.readAllStandardError().toStdString();
    EXPECT_EQ(fileBytes(program), fresh);
    // The upgrader may end before the program it started has written anything, so the marker is
    // awaited for up to 5 seconds.
    for (int i = 0; i < 50 && !QFile::exists(marker); ++i)
        QThread::msleep(100);
    EXPECT_TRUE(QFile::exists(marker)); // started again

    // A source outside the Updates folder has to be turned down with a nonzero exit code.
    QProcess refused;
    refused.setWorkingDirectory(folder.path());
    refused.start(QStringLiteral(UPGRADER), {QStringLiteral("orvanta"), QStringLiteral("/etc/passwd"), QStringLiteral("orvanta")});
    ASSERT_TRUE(refused.waitForFinished(10000));
    EXPECT_NE(refused.exitCode(), 0);
}

// A new program larger than the file-size limit the upgrader runs under (a
// shell's "ulimit -f") is not swapped in: the old program stays whole, the
// reason is left where the program reads it, in the user's language, and the
// old program comes back to say it.
TEST(Upgrader, ANewProgramOverTheFileSizeLimitLeavesTheOldOne)
{
    QTemporaryDir folder, runtime;
    const QString program = folder.filePath(QStringLiteral("orvanta"));
    // Here it is the old program that writes the marker, so the marker proves the old one was
    // started again. The new file is plain filler and could not write it.
    const QByteArray old = "#!/bin/sh\necho old > started\n";
    test::writeFile(program, old);
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Sets the language the upgrader has to use for its note; the check below expects the German
    // text.
    test::writeFile(folder.filePath(QStringLiteral("vt.ini")), "[Sdt]\nIDUISprache=2\n");
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("Updates/program")));
    // Twice the limit of 4096 bytes set below, so copying it has to fail partway.
    test::writeFile(folder.filePath(QStringLiteral("Updates/program/orvanta")), QByteArray(8192, '#'));
    QProcess upgrader;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    upgrader.setProcessEnvironment(env);
    upgrader.setWorkingDirectory(folder.path());
    // The limit as a shell sets it, with SIGXFSZ as a shell leaves it.
    upgrader.setChildProcessModifier([] {
        // An ignored signal stays ignored across exec, so the default is set explicitly. By
        // default this signal ends the process, which means a normal exit shows that the upgrader
        // handles it itself.
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit limit {};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        // Only the soft limit is lowered. The hard limit keeps the value just read, so the call
        // needs no special rights.
        limit.rlim_cur = 4096;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    upgrader.start(QStringLiteral(UPGRADER), {QStringLiteral("orvanta"), QStringLiteral("Updates/program/orvanta"),
                                              QStringLiteral("orvanta")});
    ASSERT_TRUE(upgrader.waitForFinished(10000));
    EXPECT_EQ(upgrader.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(upgrader.exitCode(), 2);
    const QString tooLarge = StringTable(QStringLiteral("global")).text(QStringLiteral("SaveFileTooBig"), LangGerman);
    const QString note = QString::fromUtf8(fileBytes(UpgraderNotePath(folder.path() + QLatin1Char('/'))));
    // The note opens with the path of the program and closes with the reason; the wording between
    // them is left open.
    EXPECT_TRUE(note.startsWith(QDir::toNativeSeparators(program)) && note.endsWith(tooLarge)) << note.toStdString();
    EXPECT_EQ(fileBytes(program), old);
    const QString marker = folder.filePath(QStringLiteral("started"));
    for (int i = 0; i < 100 && !QFile::exists(marker); ++i)
        QThread::msleep(100);
    EXPECT_TRUE(QFile::exists(marker)) << "the old program was not started again";
    // The half-written copy must be gone as well. Its name starts with a dot, so hidden files have
    // to be listed to see it.
    EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral(".*veltrane-save*")}, QDir::Files | QDir::Hidden),
              QStringList());
}
