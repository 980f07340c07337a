/*
 * Runs SuchdiensteAutoAnmeldungStarten from its first checks to the status report, against a
 * loopback server and a sample database. The fixture fills a TAutoSubmissionContext whose
 * callbacks only log into calls, so a case reads the outcome from the result, the messages, the
 * logged calls, the project's status list and the requests the server saw. One case drives the
 * real submission window; others replace it through context.RunSubmissionWindow, whose return
 * value says whether a run was started. The thread setting, the quick mode and the file step hook
 * are global, so the fixture, the table loop or a scope guard sets them back.
 */
#include "common/format.h"
#include "common/globvars.h"
#include "common/safefile.h"
#include "common/stringtable.h"
#include "data/datenmodul.h"
#include "data/projectdata.h"
#include "submission/senddata.h"
#include "submission/startcommand.h"
#include "support/sampledetails.h"
#include "servicefixture.h"
#include "support/loopbackserver.h"
#include "support/messagerecorder.h"
#include "ui/messageboxservice.h"
#include "ui/newwait.h"
#include "ui/uitest.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QFile>
#include <QScopeGuard>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

using namespace vt;
using vt::test::LoopbackServer;
using vt::test::ServerReply;

namespace {

class StartCommand : public ::testing::Test
{
public: // the cases of a table arrange the fixture
    void SetUp() override
    {
        ASSERT_TRUE(server.isListening());
        // A path without a reply of its own gets this 200. The redirect for /other leads to a
        // foreign host and has to turn up in the results as code 302.
        server.setDefaultReply(ServerReply::text(200, "OK", "<html>thanks</html>"));
        server.setReply("/other", ServerReply::redirect(302, "http://elsewhere.example.com/"));
        // The server's own address goes into the database, which is why the services' requests
        // arrive at the loopback server.
        test::makeSubmissionDatabase(StandardDatabaseFolder(), server.url(QString()).chopped(1));
        ASSERT_TRUE(db.DataModuleCreate());
        // Both filters are compared again after a full run, which has to leave them as they are
        // set here.
        db.SetModeFilter(tdatenmodul::ModeAutomatic);
        db.SetFilterFlags(tdatenmodul::FlagOnlySelected);
        QFile::copy(QStringLiteral(":/seed/schablone.rtf"), RegistryEintraege.IDPfadRTFSchablone);
        RegistryEintraege.IDGlobAnzThreads = 4;
        // Complete details pass the form checks, so a refusal comes from the one thing a case
        // spoils.
        project.ProjektDetails = completeDetails();

        context.Project = &project;
        context.Datenmodul = &db;
        // Each callback leaves one entry such as "field 3" or "step 1", so a case can check what
        // the page was asked to do and what came last.
        context.GotoDetailField = [this](int code) { calls << QStringLiteral("field %1").arg(code); };
        context.SetStep = [this](int step) { calls << QStringLiteral("step %1").arg(step); };
        context.ShowSection = [this](int section) { calls << QStringLiteral("section %1").arg(section); };
        context.RefreshSelectionControls = [this] { calls << QStringLiteral("refresh"); };
    }
    // The flag is global and one table case switches it on. Resetting it here also covers a test
    // that a failed ASSERT ends early.
    void TearDown() override { QuickSubmissionMode = false; }

    // Presses Start in the submission window and Exit once the run is over.
    static void pressStartThenExit()
    {
        // Has to be set up before the submission is started: the window is modal, so the start
        // command does not return until this code has pressed Exit. The ASSERTs leave only the
        // lambda, not the test that called it.
        test::onNextModal([](QWidget *modal) {
            auto *window = qobject_cast<tfrmsenddata *>(modal);
            ASSERT_NE(window, nullptr);
            window->StartenButton->click();
            // qWaitFor keeps the event loop going, so the run can proceed while this waits. It
            // gives up after 15 seconds.
            ASSERT_TRUE(QTest::qWaitFor([window] { return window->SchliessenButton->isEnabled(); }, 15000));
            window->SchliessenButton->click();
        });
    }

    // An invalid date means that the service has not been submitted.
    QDateTime submitted(int nr) const { return db.Service(nr)->ZuletztRegistriert; }

    // Built before the other members and destroyed after them, so db is gone before the data root
    // is.
    test::TempDataRoot root;
    test::MessageRecorder messages;
    LoopbackServer server;
    tdatenmodul db;
    TVTProjectData project;
    TAutoSubmissionContext context;
    QStringList calls;
};

} // namespace

TEST_F(StartCommand, SubmitsTheTickedServicesAndFinishesWithReportDatesAndSection5)
{
    pressStartThenExit();
    EXPECT_EQ(SuchdiensteAutoAnmeldungStarten(context), TAutoSubmissionResult::Submitted);

    // The requests as the services' forms describe them.
    QMap<QByteArray, test::RecordedRequest> seen;
    // Looked up by path, since the order in which the requests arrive is not part of the check
    // when several threads are set.
    for (const auto &r : server.requests())
        seen.insert(r.path, r);
    ASSERT_EQ(seen.size(), 3);
    // The query is form encoded: the space in "My Site" becomes +, the colon %3A and each slash
    // %2F.
    EXPECT_EQ(seen["/get"].target, "/get?src=vt&title=My+Site&url=http%3A%2F%2Fmy.example.com%2F&cat=shops");
    EXPECT_EQ(seen["/get"].header("Referer"), server.url("/get").toUtf8() + "?src=vt&title=My+Site&url=http%3A%2F%2Fmy.example.com%2F&cat=shops");
    EXPECT_EQ(seen["/post"].method, "POST");
    EXPECT_EQ(seen["/post"].body, "title=My+Site&email=web%40my.example.com");
    EXPECT_EQ(seen["/other"].target, "/other?url=http%3A%2F%2Fmy.example.com%2F");

    // The status list: the unusable ticked service first, then the results.
    ASSERT_EQ(project.Status.Count(), 4);
    // NoMethod never reaches the server but still gets an entry: one for it and three for the
    // requests make the four counted above.
    EXPECT_EQ(project.Status.GetItem(0).Suchdienst, QStringLiteral("NoMethod"));
    EXPECT_EQ(project.Status.GetItem(0).Details.Fehlercode, -1);
    // The three results are compared as a map because they may finish in any order.
    QMap<QString, int> codes;
    for (int i = 1; i < 4; ++i)
        codes.insert(project.Status.GetItem(i).Suchdienst, project.Status.GetItem(i).Details.Fehlercode);
    EXPECT_EQ(codes, (QMap<QString, int>{{"Getter", 200}, {"Poster", 200}, {"Other", 302}}));

    // The report, the dates, the marks and the list state.
    QFile report(GlobaleVariablen.PfadLetzterRTFBericht);
    ASSERT_TRUE(report.open(QIODevice::ReadOnly)) << GlobaleVariablen.PfadLetzterRTFBericht.toStdString();
    const QByteArray rtf = report.readAll();
    EXPECT_TRUE(rtf.contains("Other, Code: 302, Message: Found"));
    EXPECT_TRUE(rtf.contains("NoMethod, Code: -1, Message: Not available! (database error)"));
    // A tick alone does not set a date: services 3 and 4 are ticked in the sample database too,
    // but only 1, 2 and 8 were sent.
    for (const int nr : {1, 2, 8})
        EXPECT_TRUE(submitted(nr).isValid()) << nr;
    for (const int nr : {3, 4, 7})
        EXPECT_FALSE(submitted(nr).isValid()) << nr;
    EXPECT_TRUE(db.Service(3)->NurManuell);
    EXPECT_TRUE(db.Service(6)->NurManuell);
    EXPECT_TRUE(QFile::exists(tdatenmodul::CurrentSelectionPath()));
    // The page returns to step 1 at the very end, after section 5 was shown. A refused start ends
    // on the same step.
    EXPECT_EQ(calls.last(), QStringLiteral("step 1"));
    EXPECT_TRUE(calls.contains(QStringLiteral("section 5")));
    EXPECT_EQ(db.ModeFilter(), tdatenmodul::ModeAutomatic);
    EXPECT_EQ(db.FilterFlags(), tdatenmodul::FlagOnlySelected);
    // The question counts the usable services only, so the ticked NoMethod is not among the 3.
    EXPECT_TRUE(messages.texts.contains(
        QStringLiteral("You have selected 3 search service(s) for submission.\n\nMake sure you are connected to the "
                       "Internet! If you are not connected, connect now and then click 'OK'.")));
}

TEST_F(StartCommand, ChecksBeforeAnythingIsSent)
{
    // One row of the table. arrange spoils a fixture that would otherwise pass. An empty message
    // means that the text is not compared, though some message must still appear.
    struct Case {
        const char *what;
        std::function<void(StartCommand &)> arrange;
        QString message;  // the last message shown
        QString call;     // a call the page received
    };
    const QList<Case> cases = {
        {"url test failed, answered No", [](StartCommand &t) {
             t.project.URLFehler = true;
             t.messages.answers = {MsgNo};
         }, QStringLiteral("Current URL could not be accessed during last test. Continue submission?"), "step 1"},
        {"thread setting 25", [](StartCommand &) { RegistryEintraege.IDGlobAnzThreads = 25; },
         QStringLiteral("You have activated 25 threads! Activate 1 to 24 threads. Go to 'Tools/Program options'.)"),
         "step 1"},
        {"url without scheme", [](StartCommand &t) { t.project.ProjektDetails.setURL(QStringLiteral("www.example.com")); },
         {}, "field 3"},
        {"nothing ticked", [](StartCommand &t) { t.db.DeselectAllServices(); },
         QStringLiteral("Select at least one search service before submission!"), "step 1"},
        {"strict check: fax missing", [](StartCommand &t) { t.project.ProjektDetails.setFax({}); }, {}, "field 16"},
        {"basic check: city missing", [](StartCommand &t) {
             // The quick mode leads to the basic check, which still wants a city. The row before
             // it runs without the quick mode and is refused for the fax alone.
             QuickSubmissionMode = true;
             t.project.ProjektDetails.setCity({});
         }, {}, "field 12"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes what earlier rows changed: 25 threads, the quick mode, the project's details and
        // the ticks. arrange has to come last, or these lines would wipe out what it set.
        RegistryEintraege.IDGlobAnzThreads = 4;
        QuickSubmissionMode = false;
        project = TVTProjectData();
        project.ProjektDetails = completeDetails();
        // One old entry shows whether a refused start touches the list: clearing it would give 0
        // and adding to it 2, so the count must stay 1.
        project.Status.Add().Suchdienst = QStringLiteral("earlier");
        db.SelectAllServices();
        messages.clear();
        calls.clear();
        c.arrange(*this);

        EXPECT_EQ(SuchdiensteAutoAnmeldungStarten(context), TAutoSubmissionResult::Refused);
        ASSERT_FALSE(messages.texts.isEmpty());
        if (!c.message.isEmpty()) {
            EXPECT_EQ(messages.texts.last(), c.message);
        }
        EXPECT_TRUE(calls.contains(c.call)) << calls.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(calls.last(), QStringLiteral("step 1"));
        EXPECT_EQ(project.Status.Count(), 1); // untouched
    }
    // Still the messages of the last row, the missing city, because the loop clears them only at
    // the start of a round.
    EXPECT_TRUE(messages.texts.last().startsWith(QStringLiteral("All form fields in the assistant")));
    // Covers all rows together, since the server's count is not reset between them.
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(StartCommand, NoUsableServiceAndAWindowClosedWithoutStartSendNothing)
{
    db.DeselectAllServices();
    db.SetSelected(3, true); // unusable
    EXPECT_EQ(SuchdiensteAutoAnmeldungStarten(context), TAutoSubmissionResult::NoJobs);
    EXPECT_TRUE(messages.texts.contains(QStringLiteral("No search service for automatic submission selected!")));
    // Even without a job the unusable service is entered in the status list, so the user can see
    // why nothing was sent.
    ASSERT_EQ(project.Status.Count(), 1);
    EXPECT_EQ(project.Status.GetItem(0).Details.Fehlermeldung, QStringLiteral("Not available! (database error)"));

    db.SetSelected(1, true);
    int windows = 0;
    context.RunSubmissionWindow = [&windows](const TEnginesZuSenden &jobs, TStatusbericht &) {
        // Adds up jobs, not calls. Services 1 and 3 are ticked but only 1 is usable, so a single
        // call with one job gives 1.
        windows += int(jobs.size());
        return false; // closed without Start
    };
    EXPECT_EQ(SuchdiensteAutoAnmeldungStarten(context), TAutoSubmissionResult::NotStarted);
    EXPECT_EQ(windows, 1);
    // No run means no report: the path stays empty and section 5 is not shown.
    EXPECT_TRUE(GlobaleVariablen.PfadLetzterRTFBericht.isEmpty());
    EXPECT_FALSE(calls.contains(QStringLiteral("section 5")));
    EXPECT_EQ(server.requestCount(), 0);
}

// "aktuell.suc" cannot be replaced and still holds an older selection: the
// user is told, and the ticks after the run are the ones the user set, not
// the older file's.
TEST_F(StartCommand, AFailedSaveOfTheSelectionIsSaidAndTheTicksStay)
{
    // A selection with all eight services unticked; slots count from 0 and services from 1, so
    // service 8 is in slot 7. If the run read this file back, the ticks would be gone, which the
    // check below would notice.
    SelectionBlock stale;
    for (int nr = 1; nr <= 8; ++nr)
        stale.setSlot(nr - 1, nr, false);
    QFile file(tdatenmodul::CurrentSelectionPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(stale.toBytes());
    file.close();
    // A hook that returns false makes the step fail. Only the rename onto aktuell.suc is hit;
    // other steps and files go through.
    filestep::SetHook([](const char *step, const QString &path) {
        return !(QByteArray(step) == "rename" && path.endsWith(QLatin1String("aktuell.suc")));
    });
    // The hook is global; the guard takes it out even when an ASSERT leaves the test early.
    const auto unhook = qScopeGuard([] { filestep::SetHook({}); });
    // Returning true counts as a run that was started, without a window or a request.
    context.RunSubmissionWindow = [](const TEnginesZuSenden &, TStatusbericht &) { return true; };

    EXPECT_EQ(SuchdiensteAutoAnmeldungStarten(context), TAutoSubmissionResult::Submitted);
    QList<int> ticked;
    for (const ServiceRecord &s : db.AllServices())
        if (s.Ausgewaehlt)
            ticked << s.Nr;
    EXPECT_EQ(ticked, (QList<int>{1, 2, 3, 4, 5, 8}));
    ASSERT_FALSE(messages.texts.isEmpty());
    EXPECT_TRUE(messages.texts.first().startsWith(
        QStringLiteral("The current selection of search services could not be saved: ")
        + QDir::toNativeSeparators(tdatenmodul::CurrentSelectionPath())))
        << messages.texts.first().toStdString();
    EXPECT_TRUE(messages.texts.first().endsWith(QStringLiteral("It is kept in memory and restored after the submission.")));
}

// The status report that cannot be written is said above the wait box
// "Generating status report...", not under it: the wait box steps aside while
// the message is shown, and the message belongs to the main window.
TEST_F(StartCommand, AReportThatCannotBeWrittenIsSaidAboveTheWaitBox)
{
    {
        // An ordinary file stands where a folder is needed, so creating blocker/reports fails with
        // ENOTDIR. The inner scope closes it before the run.
        QFile blocker(root.filePath(QStringLiteral("blocker")));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    const QString reportRoot = RegistryEintraege.IDStammRTF;
    RegistryEintraege.IDStammRTF = root.filePath(QStringLiteral("blocker/reports"));
    const auto restoreRoot = qScopeGuard([reportRoot] { RegistryEintraege.IDStammRTF = reportRoot; });
    context.RunSubmissionWindow = [](const TEnginesZuSenden &, TStatusbericht &) { return true; };
    QWidget mainWindow;
    mainWindow.show();
    context.MainWindow = &mainWindow;

    // Every box answered by Return, as a user does, noting what was above it.
    TMessageBoxService boxes;
    // The fixture's recorder shows no box, so real message boxes take its place here.
    // restoreService is declared after boxes and so runs first, which means the service never
    // points at a destroyed object.
    IMessageService *recorder = messageService();
    setMessageService(&boxes);
    const auto restoreService = qScopeGuard([recorder] { setMessageService(recorder); });
    struct Seen {
        QString text;
        bool waitShown;
        QWidget *parent;
    };
    QList<Seen> seen;
    // A QPointer turns null when its box is deleted, so a later box at the same address is not
    // taken for the one already answered.
    QPointer<QMessageBox> answered;
    QTimer user;
    // The box blocks the test in its own event loop, but the timer still fires there, every 10 ms,
    // and plays the user.
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box == answered)
            return;
        // Marked before the key is sent, so a later tick that still finds this box closing does
        // not answer it twice.
        answered = box;
        TfrmWaitDialog *wait = WaitDialogInstance();
        // Noted before Return: once the box closes, the wait box may be shown again and the parent
        // can no longer be asked.
        seen.append({box->text(), wait && wait->isVisible(), box->parentWidget()});
        QTest::keyClick(box, Qt::Key_Return);
    });
    user.start(10);
    // A report that cannot be written does not change the result, because the submission itself
    // has taken place.
    EXPECT_EQ(SuchdiensteAutoAnmeldungStarten(context), TAutoSubmissionResult::Submitted);
    user.stop();

    // The report's failure, once, naming the folder and why.
    const QString failed =
        Format(StringTable(QStringLiteral("rtfreport")).text(QStringLiteral("CreateFailed")),
               QDir::toNativeSeparators(root.filePath(QStringLiteral("blocker/reports/"))), SaveFailureReason(ENOTDIR));
    // Other boxes, such as the question about the connection, are in the list as well, so the
    // failure is found by its full text.
    const auto report = std::find_if(seen.cbegin(), seen.cend(), [&failed](const Seen &s) { return s.text == failed; });
    ASSERT_NE(report, seen.cend()) << (seen.isEmpty() ? std::string() : seen.first().text.toStdString());
    EXPECT_EQ(std::count_if(seen.cbegin(), seen.cend(), [&failed](const Seen &s) { return s.text == failed; }), 1);
    EXPECT_FALSE(report->waitShown) << report->text.toStdString();
    EXPECT_EQ(report->parent, &mainWindow);
    // The wait box stepped aside only for the message; once the command has returned it must be
    // gone altogether.
    EXPECT_EQ(WaitDialogInstance(), nullptr);
}
