/*
 * Runs the submission progress window against a local server that answers, fails, hangs or talks
 * garbage, and checks panels, counters, messages and report entries. Tests that send set the
 * thread count in the global `RegistryEintraege`, give the window its jobs and click Start. The
 * answers arrive while the event loop runs, so a test then waits for the closing message before it
 * looks at results. Entries go to the project's report, passed to the window, and to the run's
 * report, reached through the global `RunStatusReport`.
 */
#include "common/globvars.h"
#include "data/projectdata.h"
#include "submission/senddata.h"
#include "support/fulldisk.h"
#include "support/loopbackserver.h"
#include "support/messagerecorder.h"
#include "support/screenshot.h"
#include "support/tempdataroot.h"

#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <QApplication>
#include <QDirIterator>
#include <gtest/gtest.h>

using namespace vt;
using vt::test::LoopbackServer;
using vt::test::ServerReply;

namespace {

TEnginesZuSenden jobsFor(const LoopbackServer &server, int count)
{
    TEnginesZuSenden jobs;
    // Counting from 1 ties the parts together: job 7 is "Service 7", asks for /s7 and can be given
    // its own reply under that path.
    for (int i = 1; i <= count; ++i) {
        TEineEngine job;
        job.ServiceName = QStringLiteral("Service %1").arg(i);
        job.RequestURL = server.url(QStringLiteral("/s%1").arg(i));
        job.EngineNr = i;
        job.PostData = QString::fromLatin1(kGetMarker);
        job.ReplyFileName = job.ServiceName + QStringLiteral(".html");
        job.ReplySubDir = QStringLiteral("Site");
        jobs.append(job);
    }
    return jobs;
}

class SendData : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isListening());
        // Reply pages go below the temporary folder, which also lets a test search for leftovers
        // there.
        RegistryEintraege.IDStammHTML = root.filePath(QStringLiteral("HTML"));
        RegistryEintraege.IDTimeOut = 10;
        // The global points to a member of this fixture, so `TearDown` has to clear it before the
        // member is gone.
        RunStatusReport = &runReport;
    }
    void TearDown() override { RunStatusReport = nullptr; }

    bool waitForText(const QString &text)
    {
        // Keeps the event loop turning for up to 15 seconds, so results can come in meanwhile. The
        // text must equal a whole message, not a part of one.
        return QTest::qWaitFor([&] { return messages.texts.contains(text); }, 15000);
    }

    test::TempDataRoot root;
    test::MessageRecorder messages;
    LoopbackServer server;
    TStatusbericht projectStatus;
    TStatusbericht runReport;
};

} // namespace

TEST_F(SendData, ThreeJobsOnTenThreadsFillThePanelsAndCountTheResults)
{
    RegistryEintraege.IDGlobAnzThreads = 10;
    ServerReply reply = ServerReply::text(200, "OK", "<html>thanks</html>");
    reply.gate = 3; // all three are running before any answers
    server.setDefaultReply(reply);
    tfrmsenddata window(nullptr, &projectStatus);
    window.Jobs = jobsFor(server, 3);
    window.show();

    // Panels count from 0 and their titles from 1. With 10 threads the panels 0 to 9 are ready,
    // and index 10, thread 11, is the first one deactivated.
    EXPECT_EQ(window.GroupBoxTh[3]->title(), QStringLiteral("Thread 4 ready"));
    EXPECT_EQ(window.GroupBoxTh[10]->title(), QStringLiteral("Thread 11 deactivated"));
    window.StartenButton->click();
    // With fewer jobs than threads the panels are filled by the time the click returns, job 1 in
    // panel 0. No event loop has to run first, unlike in the test with 30 jobs.
    EXPECT_EQ(window.Label[0]->text(), QStringLiteral("Service 1"));
    EXPECT_EQ(window.Label[2]->text(), QStringLiteral("Service 3"));
    EXPECT_TRUE(window.Label[3]->text().isEmpty());
    EXPECT_FALSE(window.SchliessenButton->isEnabled());
    // The same button starts and cancels, so a second click during a run means Cancel.
    EXPECT_EQ(window.StartenButton->text(), QStringLiteral("&Cancel"));
    ASSERT_TRUE(waitForText(QStringLiteral("Transfer completed!")));

    test::saveScreenshot(&window, QStringLiteral("senddata_completed"));
    EXPECT_TRUE(window.Started());
    EXPECT_EQ(window.LabelErfolg->text(), QStringLiteral("Successful submissions: 3"));
    EXPECT_EQ(window.LabelFehler->text(), QStringLiteral("Failed submissions: 0"));
    for (int i = 0; i < 3; ++i) {
        // Blue marks a success; the test with a failing service expects red.
        EXPECT_EQ(window.StatusProgBar[i]->palette().color(QPalette::Highlight), QColor(Qt::blue)) << i;
        EXPECT_EQ(window.StatusProgBar[i]->value(), window.StatusProgBar[i]->maximum()) << i;
    }
    EXPECT_FALSE(window.StartenButton->isEnabled());
    EXPECT_TRUE(window.SchliessenButton->isEnabled());
    EXPECT_EQ(window.StatusBar1[0]->text(), QStringLiteral("Active threads: 0"));
    EXPECT_EQ(window.StatusBar1[2]->text(), QStringLiteral("Last message: OK"));
    // A long message is elided; the window keeps its width.
    const int width = window.width();
    window.StatusBar1[2]->setText(QStringLiteral("Last message: ") + QString(400, 'm'));
    QApplication::processEvents();
    EXPECT_EQ(window.width(), width);
    // Checked again after more events were processed, so a second closing message would show up.
    EXPECT_EQ(messages.texts.count(QStringLiteral("Transfer completed!")), 1);

    ASSERT_EQ(projectStatus.Count(), 3);
    // Both reports must receive the same entries, not just the same number.
    EXPECT_EQ(runReport, projectStatus);
    const TStatusberichtItem &item = projectStatus.GetItem(0);
    EXPECT_EQ(item.Details.Fehlercode, 200);
    EXPECT_TRUE(item.Details.PfadAntwortSeite.startsWith(RegistryEintraege.IDStammHTML + QLatin1Char('/')));
    EXPECT_TRUE(item.Date.isValid());
}

// The thread panels of the status bar show their texts whole, before a run
// and after a language switch.
TEST_F(SendData, TheThreadPanelsAreNeverCut)
{
    tfrmsenddata window(nullptr, &projectStatus);
    window.show();
    for (int language : {LangEnglish, LangGerman, LangFrench, LangEnglish}) {
        LanguageDispatcher::instance().setActiveLanguage(language);
        QApplication::processEvents();
        // Covers the two thread panels. Panel 2 holds the last message, which may be shortened
        // when it is long.
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(window.StatusBar1[i]->shownText(), window.StatusBar1[i]->text()) << language << " " << i;
        test::saveScreenshot(&window, QStringLiteral("senddata_statusbar_%1").arg(language));
    }
    EXPECT_EQ(window.StatusBar1[0]->text(), QStringLiteral("Activated threads:"));
}

// The last message shows whole beside busy thread counts: a time-out in
// every language.
TEST_F(SendData, ATimeOutShowsWhole)
{
    // No server is involved: the window's handlers are called directly with a made-up state and
    // result, so the time-out needs no waiting.
    tfrmsenddata window(nullptr, &projectStatus);
    window.show();
    for (int language : {LangEnglish, LangGerman, LangFrench}) {
        LanguageDispatcher::instance().setActiveLanguage(language);
        // Two-digit counts make the neighbouring panels wide and leave the message less room.
        window.sxPostIt1PostThreadsChange(10, 10);
        TWebResult timedOut;
        // -1 stands for a failure without an HTTP status, as for the reply that is no HTTP further
        // down.
        timedOut.Fehlercode = -1;
        timedOut.Fehlermeldung = StringTable(QStringLiteral("postit")).text(QStringLiteral("TimeOut"));
        window.sxPostIt1PostComplete(timedOut);
        QApplication::processEvents();
        EXPECT_EQ(window.StatusBar1[2]->shownText(), window.StatusBar1[2]->text()) << language;
        test::saveScreenshot(&window, QStringLiteral("senddata_timeout_%1").arg(language));
    }
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
}

TEST_F(SendData, ManyJobsOnFewThreadsShareThePanelsAndFailuresShowRed)
{
    // 30 jobs share panels 0 to 4, so each panel is reused and the panels from 5 on must stay
    // empty.
    RegistryEintraege.IDGlobAnzThreads = 5;
    server.setDefaultReply(ServerReply::text(200, "OK", "x"));
    server.setReply("/s7", ServerReply::text(500, "Server Error", "x"));
    tfrmsenddata window(nullptr, &projectStatus);
    window.Jobs = jobsFor(server, 30);
    // No reply page is stored, which is why the path in the report entry is empty at the end.
    window.sxPostIt1->SaveReplyPages = false;
    QColor failedColour;
    // The colour has to be caught when the result arrives, as the panel soon goes to another job.
    // Qt calls slots in the order they were connected, so this one runs after any that the
    // window's constructor connected.
    QObject::connect(window.sxPostIt1, &TsxPostIt::OnPostComplete, [&](const TWebResult &r) {
        for (int i = 0; i < 5 && r.Suchdienst == QStringLiteral("Service 7"); ++i) {
            if (window.Label[i]->text() == r.Suchdienst)
                failedColour = window.StatusProgBar[i]->palette().color(QPalette::Highlight);
        }
    });
    window.show();
    window.StartenButton->click();
    EXPECT_TRUE(window.Label[0]->text().isEmpty()); // panels are handed out as workers start
    // A failure among them: the end says how many succeeded.
    ASSERT_TRUE(waitForText(QStringLiteral("Transfer completed: 29 of 30 submissions succeeded.")));
    EXPECT_FALSE(messages.texts.contains(QStringLiteral("Transfer completed!")));

    EXPECT_EQ(window.LabelErfolg->text(), QStringLiteral("Successful submissions: 29"));
    EXPECT_EQ(window.LabelFehler->text(), QStringLiteral("Failed submissions: 1"));
    EXPECT_EQ(failedColour, QColor(Qt::red));
    for (int i = 5; i < tfrmsenddata::kPanels; ++i)
        EXPECT_TRUE(window.Label[i]->text().isEmpty()) << i;
    EXPECT_EQ(projectStatus.Count(), 30);
    EXPECT_TRUE(projectStatus.GetItem(0).Details.PfadAntwortSeite.isEmpty());
}

TEST_F(SendData, CancelAsksAndOnlyYesStops)
{
    RegistryEintraege.IDGlobAnzThreads = 2;
    // Replies that do not finish keep both threads busy, so two of the four jobs are under way and
    // two are still waiting when Cancel is clicked.
    ServerReply hang;
    hang.hang = true;
    server.setDefaultReply(hang);
    tfrmsenddata window(nullptr, &projectStatus);
    window.Jobs = jobsFor(server, 4);
    window.show();
    window.StartenButton->click();
    // Both requests must have reached the server before cancelling; otherwise the counts of 2
    // below would depend on timing.
    ASSERT_TRUE(server.waitForRequests(2));

    messages.answers = {MsgNo};
    window.StartenButton->click();
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(messages.texts.first().contains(QStringLiteral("Are you sure you want to cancel transfer?")));
    EXPECT_TRUE(window.sxPostIt1->Running());
    EXPECT_FALSE(window.SchliessenButton->isEnabled());

    messages.answers = {MsgYes};
    window.StartenButton->click();
    EXPECT_EQ(window.StartenButton->text(), QStringLiteral("&Start"));
    EXPECT_TRUE(window.SchliessenButton->isEnabled());
    // The total covers the jobs that had started, so it says 0 of 2 and not 0 of 4. The waiting
    // jobs get no report entry and send no request.
    ASSERT_TRUE(waitForText(QStringLiteral("Transfer completed: 0 of 2 submissions succeeded.")));
    EXPECT_EQ(window.LabelFehler->text(), QStringLiteral("Failed submissions: 2"));
    EXPECT_EQ(projectStatus.Count(), 2);
    EXPECT_EQ(server.requestCount(), 2);
}

TEST_F(SendData, AThreadSettingOutOfRangeRefusesTheRunAndExitWithoutStartLeavesNoMark)
{
    RegistryEintraege.IDGlobAnzThreads = 25;
    tfrmsenddata window(nullptr, &projectStatus);
    window.Jobs = jobsFor(server, 1);
    window.show();
    // The refusal comes from showing the window, without a click on Start: 25 is one above the
    // highest setting allowed.
    ASSERT_TRUE(waitForText(QStringLiteral(
        "You have activated 25 threads! Activate 1 to 24 threads. Go to 'Tools/Program options'.)")));
    EXPECT_FALSE(window.StartenButton->isEnabled());
    window.SchliessenButton->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.Started());
    EXPECT_EQ(server.requestCount(), 0);
}

// A run for several websites (a multiple submission) names each entry's
// website; a run for one website keeps the service's name alone.
TEST_F(SendData, EntriesOfSeveralWebsitesNameTheirWebsite)
{
    RegistryEintraege.IDGlobAnzThreads = 10;
    server.setDefaultReply(ServerReply::text(200, "OK", "<html>thanks</html>"));
    tfrmsenddata window(nullptr, &projectStatus);
    window.sxPostIt1->SaveReplyPages = false;
    TEnginesZuSenden jobs = jobsFor(server, 2);
    // `jobsFor` leaves the website empty. Once set, it appears in brackets behind the service's
    // name in the report.
    jobs[0].Website = QStringLiteral("http://a.example.com/");
    jobs[1].Website = QStringLiteral("Bikes");
    window.Jobs = jobs;
    window.show();
    window.StartenButton->click();
    ASSERT_TRUE(waitForText(QStringLiteral("Transfer completed!")));
    QStringList names;
    for (int i = 0; i < projectStatus.Count(); ++i)
        names << projectStatus.GetItem(i).Suchdienst;
    // Jobs on several threads finish in no fixed order, so the names are sorted before comparing.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Service 1 (http://a.example.com/)"), QStringLiteral("Service 2 (Bikes)")}));
}

// A service that got the request and answered counts as sent even when its
// reply page cannot be stored: the entry records its answer and says, with
// the writer's reason, that the page is missing, and no part of the page is
// left. A server that does not speak HTTP is a failure, said in the interface
// language like every other.
TEST_F(SendData, AnAnswerWhosePageCannotBeStoredCountsAsSent)
{
    RegistryEintraege.IDGlobAnzThreads = 2;
    // 256 KiB against the limit of 64 KiB set below: the answer arrives whole, but writing the
    // page has to fail.
    server.setReply("/s1", ServerReply::text(200, "OK", QByteArray(256 * 1024, 'r')));
    ServerReply garbage;
    garbage.raw = "garbage, not HTTP\r\n\r\n";
    server.setReply("/s2", garbage);
    // Set before the run, because the entries keep the text in the language of that moment.
    // Switching back to English later does not change them.
    LanguageDispatcher::instance().setActiveLanguage(LangGerman);
    tfrmsenddata window(nullptr, &projectStatus);
    window.Jobs = jobsFor(server, 2);
    window.show();
    {
        // The limit applies to the whole process, so it is confined to the run and lifted before
        // the screenshot is written.
        const test::FileSizeLimit limit(64 * 1024);
        window.StartenButton->click();
        EXPECT_TRUE(waitForText(QStringLiteral("Übertragung abgeschlossen: 1 von 2 Anmeldungen waren erfolgreich.")))
            << messages.texts.join(QLatin1Char('\n')).toStdString();
    }
    test::saveScreenshot(&window, QStringLiteral("senddata_reply_not_stored_de"));
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
    ASSERT_EQ(projectStatus.Count(), 2);
    // Either service may finish first, so each entry is recognised by its name and not by its
    // position.
    for (int i = 0; i < 2; ++i) {
        const TStatusberichtItem &item = projectStatus.GetItem(i);
        const QString text = item.Details.Fehlermeldung;
        if (item.Suchdienst == QLatin1String("Service 1")) {
            // The server's status stays in the entry although storing failed, and this job is the
            // "1 von 2" in the closing message.
            EXPECT_EQ(item.Details.Fehlercode, 200);
            EXPECT_TRUE(text.startsWith(QStringLiteral("OK - Die Antwortseite konnte nicht gespeichert werden: ")))
                << text.toStdString();
            EXPECT_TRUE(text.endsWith(QStringLiteral("Service 1.html: die Datei würde größer, als das System erlaubt")))
                << text.toStdString();
        } else {
            EXPECT_EQ(item.Details.Fehlercode, -1);
            EXPECT_EQ(text, QStringLiteral("Die Antwort des Servers ist kein HTTP."))
                << text.toStdString();
        }
        EXPECT_TRUE(item.Details.PfadAntwortSeite.isEmpty()) << item.Details.PfadAntwortSeite.toStdString();
    }
    // Hidden files are included, so a partly written page under a temporary hidden name would be
    // found too.
    QDirIterator left(RegistryEintraege.IDStammHTML, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    EXPECT_FALSE(left.hasNext()) << left.next().toStdString();
}
