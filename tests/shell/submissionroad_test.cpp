// The road of an automatic submission through the program's real windows:
// ticked services of the shipped database, sent to a server of the test,
// down to the status list, the dates of the services and the RTF report.
#include "common/dataroot.h"
#include "common/globvars.h"
#include "data/datenmodul.h"
#include "data/servicedatabase.h"
#include "shell/hauptformularunit.h"
#include "shell/mainwindowparts.h"
#include "shell/statusview.h"
#include "submission/engine/rtfcodec.h"
#include "submission/ovcrvpdg.h"
#include "submission/statusberichtunit.h"
#include "submission/senddata.h"
#include "submission/suchdiensteunit.h"
#include "support/loopbackserver.h"
#include "support/messagerecorder.h"
#include "support/pdfpeers.h"
#include "support/rtfpeers.h"
#include "support/sampledetails.h"
#include "support/tempdataroot.h"
#include "ui/uitest.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <gtest/gtest.h>

using namespace vt;

namespace {

// After the submission: the user opens the last report from the status
// section, makes a line bold, saves, reopens it unchanged and prints the
// status list to a PDF file.
void reportRoad(TfrmHauptFormular &window)
{
    TStatusView *status = window.StatusViewPage();
    ASSERT_TRUE(status);
    // The path comes from the global that the submission filled in. The saved bytes are read from
    // the same path further down, so the window and the test look at one file.
    const QString report = GlobaleVariablen.PfadLetzterRTFBericht;
    QString unrtfError;
    // unrtf reads the report independently of the program's own codec, so a mistake shared by the
    // program's writer and reader still shows as a difference. An empty result ends the helper
    // here with unrtf's own message.
    const QString unrtf = test::UnrtfText(report, &unrtfError);
    ASSERT_FALSE(unrtf.isEmpty()) << unrtfError.toStdString();

    QString shown;
    // The handler is set before the click because the modal window runs its own event loop:
    // click() returns only once the window has closed. The handler therefore has to close it, and
    // hands its findings out through captured locals.
    test::onNextModal([&](QWidget *modal) {
        auto *editor = qobject_cast<tfrmstatusbericht *>(modal);
        ASSERT_TRUE(editor);
        shown = editor->RichEdit1->toPlainText();
        // Blocks count from 0, so block 2 is the third line. The cursor starts at the beginning of
        // the block, and moving it with KeepAnchor selects the line to its end. Without the
        // selection there would be no text for Bold to act on.
        QTextCursor line(editor->RichEdit1->document()->findBlockByNumber(2));
        line.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        editor->RichEdit1->setTextCursor(line);
        editor->BoldButton->trigger();
        editor->FileSaveItem->trigger();
        editor->FileExitItem->trigger();
    });
    status->btnRTFBericht->click();
    // simplified() turns each run of white space into one space, so the two readers may break
    // lines differently and still agree.
    EXPECT_EQ(shown.simplified(), unrtf.simplified());
    // Read after the first window has closed and before the second opens, so these bytes hold the
    // bold line and serve as the reference for the unchanged reopening.
    const QByteArray saved = [&] {
        QFile f(report);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    bool bold = false;
    QByteArray again;
    test::onNextModal([&](QWidget *modal) {
        auto *editor = qobject_cast<tfrmstatusbericht *>(modal);
        ASSERT_TRUE(editor);
        const QTextBlock line = editor->RichEdit1->document()->findBlockByNumber(2);
        // The whole line was selected before, so the format of its first fragment is enough to
        // show whether bold survived the saving and loading.
        bold = line.begin().fragment().charFormat().fontWeight() >= QFont::DemiBold;
        // Writing the loaded document again must give the bytes on disk, which shows that a load
        // followed by a save changes nothing. Modified() must also stay false, as loading is not
        // an edit.
        again = WriteRtf(*editor->RichEdit1->document());
        EXPECT_FALSE(editor->Modified());
        editor->close();
    });
    status->btnRTFBericht->click();
    EXPECT_TRUE(bold);
    EXPECT_EQ(again, saved);

    // The package step installs poppler; without it the printed half would
    // go unchecked.
    ASSERT_TRUE(test::HavePoppler()) << "poppler-utils is not installed; scripts/packages installs it";
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("status.pdf"));
    // The file dialog is replaced by a function that returns the path at once, so printing needs
    // no second window. The temporary folder removes the PDF when this function ends.
    status->OvcRvPrintDialog1->ChoosePdfFile = [&](QWidget *) { return pdf; };
    test::onNextModal([](QWidget *modal) {
        auto *form = qobject_cast<TOvcfrmRptVwPrintDlg *>(modal);
        ASSERT_TRUE(form);
        form->PrinterCombo->setCurrentText(TOvcfrmRptVwPrintDlg::PdfPrinterName());
        form->OKBtn->click();
    });
    status->btnDrucken->click();
    const QString text = test::PdfText(pdf);
    const TStatusbericht &entries = window.CurrentProject()->Status;
    // Only the first 20 characters of each name are looked for, so a longer name still matches if
    // the print cuts or wraps it after that point.
    for (int i = 0; i < entries.Count(); ++i)
        EXPECT_TRUE(text.contains(entries.GetItem(i).Suchdienst.left(20))) << text.toStdString();
}

} // namespace

// The order of the stages matters: the data folder is seeded, the database is edited through a
// connection of its own, the data module opens it, and only then is the window built on top.
// Taking down runs the other way, window first and module last.
TEST(SubmissionRoad, TickedServicesEndInTheStatusListAndTheReport)
{
    test::TempDataRoot root;
    // These settings are global and are set before the window exists, so its start-up work already
    // finds them.
    RegistryEintraege.IDMsgH_Codes = RegistryEintraege.IDMsgH_SDAuswahl = RegistryEintraege.IDMsgT_Threads = false;
    RegistryEintraege.IDMsgH_ChkAuswahl = RegistryEintraege.IDMsgH_ChkFilter = RegistryEintraege.IDMsgT_Kontextmenu = false;
    RegistryEintraege.IDMsgT_RTF = RegistryEintraege.IDMsgH_EdtSuchen = false;
    RegistryEintraege.IDTDT = false; // no tip of the day at the start
    ASSERT_TRUE(SeedDataRoot(root.path()));

    test::LoopbackServer server;
    // The same reply goes out for any path, which is why each status entry further down must carry
    // the code 200.
    server.setDefaultReply(test::ServerReply::text(200, "OK", "<html><body>Thank you</body></html>"));

    // Point three automatic services of the shipped database at the server.
    QList<int> chosen;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("prepare"));
        db.setDatabaseName(root.filePath(QStringLiteral("DATEN/services.db")));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // Picks services that need no manual work, cost nothing and have an address and a method.
        // Ordering by Nr makes the choice the same on each run, and fewer than three matches stop
        // the test before any later count of 3 could mislead.
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT Nr FROM dba WHERE Status = 0 AND NurManuell = 0 AND KostetGeld = 0 "
                                          "AND Action <> '' AND Methode <> '' ORDER BY Nr LIMIT 3")));
        while (q.next())
            chosen << q.value(0).toInt();
        ASSERT_EQ(chosen.size(), 3);
        for (int nr : chosen) {
            QSqlQuery u(db);
            u.prepare(QStringLiteral("UPDATE dba SET Action = ?, Ausgewaehlt = 1 WHERE Nr = ?"));
            // Each service gets a path of its own, so Nr 12 would be sent to /submit/12. The
            // values are bound in the order of the question marks: address first, then number.
            u.addBindValue(server.url(QStringLiteral("/submit/%1").arg(nr)));
            u.addBindValue(nr);
            ASSERT_TRUE(u.exec());
        }
        db.close();
    }
    // Qt wants a connection removed only when no database or query object still uses it. The
    // braces above end the life of both before this call.
    QSqlDatabase::removeDatabase(QStringLiteral("prepare"));

    test::MessageRecorder messages;
    messages.answers = {MsgOk}; // confirm the number of services
    tdatenmodul database;
    // The global points at a local object, so it is valid only while this function runs and is
    // cleared at the end. The module is opened after the rows were changed, so it reads the test's
    // addresses.
    datenmodul = &database;
    ASSERT_TRUE(database.DataModuleCreate());
    {
        TfrmHauptFormular window(MainWindowParts());
        window.show();
        QTest::qWait(50); // the start-up work docks the service page
        TProjektDetails details = completeDetails();
        details.setURL(QStringLiteral("http://www.example.org/bikes/"));
        details.setwebtype(2);
        window.CurrentProject()->ProjektDetails = details;
        // The details were put straight into the project; this carries them into the form, so that
        // both hold the same values before the submission starts.
        window.DetailsPage()->DetailsToForm();
        window.ShowSection(3);
        auto *page = qobject_cast<TfrmSuchdiensteAuswahl *>(window.ServicePage()->Widget());
        ASSERT_TRUE(page);

        // Shows that the send window really came up. If the submission stops earlier, the check
        // after the call fails with the recorded messages as its explanation.
        bool windowSeen = false;
        test::onNextModal([&](QWidget *modal) {
            auto *send = qobject_cast<tfrmsenddata *>(modal);
            ASSERT_TRUE(send);
            windowSeen = true;
            send->StartenButton->click();
            // Both conditions are needed: a Close button that is enabled before the start must not
            // end the wait. An ASSERT in here leaves only the handler, not the test.
            ASSERT_TRUE(QTest::qWaitFor([&] { return send->SchliessenButton->isEnabled() && send->Started(); }, 20000));
            EXPECT_TRUE(QTest::qWaitFor([&] { return server.requestCount() >= 3; }, 20000));
            // The event loop runs a little longer, so that a request beyond the three can still
            // arrive and upset the exact count checked later.
            QTest::qWait(200);
            send->SchliessenButton->click();
        });
        page->SuchdiensteAutoAnmeldungStartenCmdExecute();
        ASSERT_TRUE(windowSeen) << messages.texts.join(QLatin1Char('\n')).toStdString();

        // The test itself went to section 3, so a 5 here means the program changed the section
        // after the submission.
        EXPECT_EQ(window.CurrentSection(), 5);
        const TStatusbericht &status = window.CurrentProject()->Status;
        ASSERT_EQ(status.Count(), 3);
        for (int i = 0; i < status.Count(); ++i) {
            EXPECT_EQ(status.GetItem(i).Details.Fehlercode, 200);
            EXPECT_TRUE(QFileInfo::exists(status.GetItem(i).Details.PfadAntwortSeite));
        }
        EXPECT_EQ(RunStatusReport->Count(), 3);
        for (int nr : chosen)
            EXPECT_TRUE(database.Service(nr)->ZuletztRegistriert.isValid()) << nr;
        EXPECT_TRUE(QFileInfo::exists(GlobaleVariablen.PfadLetzterRTFBericht));
        EXPECT_TRUE(GlobaleVariablen.PfadLetzterRTFBericht.endsWith(QStringLiteral(".rtf")));
        // Each service got the site's address in its form.
        ASSERT_EQ(server.requests().size(), 3);
        // The address may travel in the query of the target or in the body, so either place
        // counts. Only the host is searched for, because letters and dots survive form encoding
        // while the colon and slashes of the full address would not.
        for (const auto &request : server.requests())
            EXPECT_TRUE(request.target.contains("example.org") || request.body.contains("example.org"))
                << request.target.toStdString() << " " << request.body.toStdString();
        reportRoad(window);
        window.hide();
    }
    // The window is gone by now, and the module is destroyed on return, so the global must not
    // keep its address.
    datenmodul = nullptr;
}
