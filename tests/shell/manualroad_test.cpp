// The road of a manual submission through the program's real windows: two
// ticked services of the shipped database in section 4, Submit, the
// Submission Assistant with the real browser engine filling and transferring
// the first service's form to a server of the test, then section 5 and the
// RTF report.
#include "common/dataroot.h"
#include "common/globvars.h"
#include "data/datenmodul.h"
#include "data/servicedatabase.h"
#include "shell/hauptformularunit.h"
#include "shell/mainwindowparts.h"
#include "submission/browseranmeldung.h"
#include "submission/manuelleanmeldungauswahlunit.h"
#include "submission/suchdiensteunit.h"
#include "support/loopbackserver.h"
#include "support/messagerecorder.h"
#include "support/sampledetails.h"
#include "support/screenshot.h"
#include "support/tempdataroot.h"
#include "ui/grafikbutton.h"
#include "ui/uitest.h"

#include <QCheckBox>
#include <QFile>
#include <QJsonValue>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <gtest/gtest.h>

using namespace vt;

// Runs the whole chain in one process by nesting: the rows are changed through a private
// connection, the data module then opens, and one click on Submit drives two modal dialogs whose
// handlers were registered beforehand. The second handler is registered inside the first, so the
// assistant's steps run while the click is still in progress. Checks on the project, the database,
// the server's requests and the report come after the click has returned.
TEST(ManualSubmissionRoad, TheAssistantFillsTransfersAndTheReportFollows)
{
    test::TempDataRoot root;
    // These switches are off before the window exists because the handlers below take the next
    // modal widget and assert its class, so an additional dialog in between would be caught
    // instead.
    RegistryEintraege.IDMsgH_Codes = RegistryEintraege.IDMsgH_SDAuswahl = RegistryEintraege.IDMsgT_Threads = false;
    RegistryEintraege.IDMsgH_ChkAuswahl = RegistryEintraege.IDMsgH_ChkFilter = RegistryEintraege.IDMsgT_Kontextmenu = false;
    RegistryEintraege.IDMsgT_RTF = RegistryEintraege.IDMsgH_EdtSuchen = false;
    RegistryEintraege.IDTimeOut = 20;
    ASSERT_TRUE(SeedDataRoot(root.path()));

    test::LoopbackServer server;
    test::ServerReply form = test::ServerReply::text(
        200, "OK",
        "<html><body><h1>Add your site</h1><form action='/thanks' method='post'>"
        "<p>Title <input name='site_title' size='40'></p><p>URL <input name='site_url' size='40'></p>"
        "<p>Email <input name='mail' size='40'></p><p><input type='submit' value='Add'></p></form></body></html>");
    // Replaces the reply's whole header list, so the form is served as UTF-8 HTML.
    form.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    server.setReply("/add", form);
    // Answers paths without a reply of their own, here the POST to /thanks.
    server.setDefaultReply(test::ServerReply::text(200, "OK", "<html><body>Thank you</body></html>"));

    // Two services for manual submission, ticked; the first by name gets
    // the server's form.
    QList<QPair<int, QString>> chosen;
    {
        // A named connection leaves the default one alone. The block makes db and its queries die
        // before removeDatabase, which Qt requires for a connection no longer in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("prepare"));
        db.setDatabaseName(root.filePath(QStringLiteral("DATEN/services.db")));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // Clears the shipped ticks first, so that exactly the two services chosen below are ticked
        // and the assistant's count of 2 holds.
        ASSERT_TRUE(q.exec(QStringLiteral("UPDATE dba SET Ausgewaehlt = 0")));
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT Nr, Name FROM dba WHERE NurManuell = 1 ORDER BY Name LIMIT 2")));
        while (q.next())
            chosen << qMakePair(q.value(0).toInt(), q.value(1).toString());
        ASSERT_EQ(chosen.size(), 2);
        for (const auto &[nr, name] : chosen) {
            QSqlQuery u(db);
            // Both services get the same address and the same fields; they differ only in that the
            // first is submitted later.
            u.prepare(QStringLiteral("UPDATE dba SET Ausgewaehlt = 1, ManuellURL = ?, FormNumber = 1 WHERE Nr = ?"));
            u.addBindValue(server.url(QStringLiteral("/add")));
            u.addBindValue(nr);
            ASSERT_TRUE(u.exec());
            QSqlQuery d(db);
            // Drops the shipped field rows so that the three inserted below are the only ones,
            // which the exact comparison of the posted body relies on.
            d.prepare(QStringLiteral("DELETE FROM dbd WHERE EngineID = ?"));
            d.addBindValue(nr);
            ASSERT_TRUE(d.exec());
            // Pairs a field number with the name of an input in the served form; that name is the
            // part before the semicolon. The posted body shows 1 arriving as the title, 2 as the
            // URL and 15 as the mail address.
            for (const auto &[no, field] : {qMakePair(1, QStringLiteral("site_title;60")),
                                            qMakePair(2, QStringLiteral("site_url;100")),
                                            qMakePair(15, QStringLiteral("mail"))}) {
                QSqlQuery i(db);
                i.prepare(QStringLiteral("INSERT INTO dbd (EngineID, FeldNrInZembrat, FeldNameInEngine) VALUES (?, ?, ?)"));
                i.addBindValue(nr);
                i.addBindValue(no);
                i.addBindValue(field);
                ASSERT_TRUE(i.exec()) << i.lastError().text().toStdString();
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("prepare"));

    test::MessageRecorder messages;
    // The global pointer refers to this local object, so it is set before the window is built and
    // cleared after the inner block has destroyed the window.
    tdatenmodul database;
    datenmodul = &database;
    ASSERT_TRUE(database.DataModuleCreate());
    {
        TfrmHauptFormular window(MainWindowParts());
        window.show();
        QTest::qWait(50);
        TProjektDetails details = completeDetails();
        // The ampersand and spaces make the title a test of form encoding as well.
        details.setTitle(QStringLiteral("Bikes & More"));
        details.setURL(QStringLiteral("http://www.example.org/bikes/"));
        window.CurrentProject()->ProjektDetails = details;
        window.DetailsPage()->DetailsToForm();
        window.ShowSection(4);
        auto *page = qobject_cast<TfrmSuchdiensteAuswahl *>(window.ServicePage()->Widget());
        ASSERT_TRUE(page);

        bool assistantSeen = false;
        // Must be registered before the click, which does not return while the dialog is open. A
        // failed ASSERT in a handler leaves only that handler, hence the assistantSeen flag
        // checked afterwards.
        test::onNextModal([&](QWidget *modal) {
            auto *choice = qobject_cast<tfrmmanuelleanmeldungauswahl *>(modal);
            ASSERT_TRUE(choice);
            choice->SDAuswahlItems[1]->click();
            // A click toggles the box, so it is sent only when the box is still off.
            if (!choice->chkbNurMarkierteSD->isChecked())
                choice->chkbNurMarkierteSD->click();
            test::onNextModal([&](QWidget *next) {
                auto *assistant = qobject_cast<TfrmBrowserAnmeldung *>(next);
                ASSERT_TRUE(assistant);
                assistantSeen = true;
                QTest::qWait(50); // activation selects the first service
                ASSERT_EQ(assistant->NodeCount(), 2);
                EXPECT_EQ(assistant->SelectedRow(), 0);
                assistant->aFillSelectedExecute();
                QVariant value;
                // Reads the value back from the live page, where it is still plain text; the
                // encoding appears only in the request.
                ASSERT_TRUE(assistant->wbBrowser->CallScript(
                    QStringLiteral("function () { return document.forms[0].elements['site_title'].value; }"),
                    QJsonValue(), &value, 10000));
                EXPECT_EQ(value.toString(), QStringLiteral("Bikes & More"));
                test::saveScreenshot(assistant, QStringLiteral("submission_assistant_road"));
                assistant->aSubmitExecute();
                EXPECT_EQ(assistant->NodeState(0), AssistantNodeState::Submitted);
                // Leaves with the second service untouched, which the later checks for a single
                // entry depend on.
                assistant->aExitExecute();
            });
            choice->btnWeiter->click();
        });
        // Calling the signal directly runs the connected slots within this call, so the results
        // can be checked on the next lines.
        page->GB_AutoAnmeld->clicked(); // "Submit" of section 4
        ASSERT_TRUE(assistantSeen) << messages.texts.join(QLatin1Char('\n')).toStdString();

        EXPECT_EQ(window.CurrentSection(), 5);
        const TStatusbericht &status = window.CurrentProject()->Status;
        ASSERT_EQ(status.Count(), 1);
        EXPECT_EQ(status.GetItem(0).Suchdienst, chosen[0].second);
        EXPECT_EQ(status.GetItem(0).Details.Fehlermeldung, QStringLiteral("OK (manually)"));
        EXPECT_EQ(RunStatusReport->Count(), 1);
        // Only the submitted service may carry a registration date; the second proves that being
        // ticked is not enough.
        EXPECT_TRUE(database.Service(chosen[0].first)->ZuletztRegistriert.isValid());
        EXPECT_FALSE(database.Service(chosen[1].first)->ZuletztRegistriert.isValid());

        QList<test::RecordedRequest> posts;
        // Loading the form is also recorded as a request, so only the POSTs are counted.
        for (const test::RecordedRequest &r : server.requests()) {
            if (r.method == "POST")
                posts << r;
        }
        ASSERT_EQ(posts.size(), 1);
        EXPECT_EQ(posts[0].path, QByteArray("/thanks"));
        // Inputs appear in form order: "Bikes & More" becomes Bikes+%26+More, and the colon,
        // slashes and @ become %3A, %2F and %40. The submit button has no name and so sends
        // nothing. The mail address comes from completeDetails, since only title and URL were
        // replaced.
        EXPECT_EQ(posts[0].body,
                  QByteArray("site_title=Bikes+%26+More&site_url=http%3A%2F%2Fwww.example.org%2Fbikes%2F"
                             "&mail=web%40my.example.com"));

        // The path is read from the global state after the run, so the test need not know the
        // report's file name.
        QFile report(GlobaleVariablen.PfadLetzterRTFBericht);
        ASSERT_TRUE(report.open(QIODevice::ReadOnly)) << GlobaleVariablen.PfadLetzterRTFBericht.toStdString();
        const QByteArray rtf = report.readAll();
        EXPECT_TRUE(rtf.startsWith("{\\rtf"));
        EXPECT_TRUE(rtf.contains("OK (manually)")) << rtf.left(400).toStdString();
        window.hide();
    }
    datenmodul = nullptr;
}
