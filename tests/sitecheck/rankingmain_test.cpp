/*
 * Drives the ranking analyzer, its mission files, its progress window and its dialogs against a
 * loopback server. The fixture writes an engines file and canned result pages first, since the
 * window reads its engines while it is constructed. A test fills the mission, shows it in the
 * controls and calls Run, which blocks in a modal window; timers and onNextModal callbacks set up
 * beforehand act from inside that loop. Questions and warnings go to the message recorder, which
 * answers them from a prepared list. Language and program settings are shared by the process, so
 * tests that change them put them back.
 */
#include "common/globvars.h"
#include "common/inifile.h"
#include "sitecheck/engine/queryrun.h"
#include "sitecheck/engineseditor.h"
#include "sitecheck/rankingmain.h"
#include "sitecheck/rankprogress.h"
#include "support/fulldisk.h"
#include "support/loopbackserver.h"
#include "support/messagerecorder.h"
#include "support/screenshot.h"
#include "support/tempdataroot.h"
#include "ui/uitest.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QLabel>
#include <QFileInfo>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QSplitter>
#include <QStatusTipEvent>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

using namespace vt;
using vt::test::LoopbackServer;
using vt::test::MessageRecorder;
using vt::test::ServerReply;
using vt::test::TempDataRoot;

namespace {

// The position in the list is the rank, counted from 1: {"a.example", "mysite.example"} puts
// mysite at 2. The "<ol>" and "<li n=*>" marks are the ones the engines file below tells the
// program to look for.
QByteArray resultPage(const QList<QByteArray> &hosts)
{
    QByteArray p = "<ol>";
    for (int i = 0; i < hosts.size(); ++i)
        p += "<li n=" + QByteArray::number(i + 1) + "><a href=\"http://" + hosts[i] + "/\">x</a>\n";
    return p + "</ol>";
}

// An engines file whose services are the loopback server's paths.
void writeEngines(const TempDataRoot &root, const LoopbackServer &server)
{
    // The first page of "seo" on Fast is asked as "/Fast/seo" and the next as "/Fast/seo/10",
    // because $PERPAGE is filled in with 10. The replies in SetUp are keyed by exactly these
    // paths.
    QByteArray text;
    for (const char *name : {"Fast", "Hang", "Broken"}) {
        text += QByteArray("[") + name + "]\r\nTitleBegin=<li n=*>\r\nMatchesStart=<ol>\r\nStartNextMatches=1\r\n";
        text += "URL=" + server.url(QStringLiteral("/%1/$SEARCHTERM").arg(QLatin1String(name))).toUtf8() + "\r\n";
        text += "URLNext=" + server.url(QStringLiteral("/%1/$SEARCHTERM/$PERPAGE").arg(QLatin1String(name))).toUtf8()
            + "\r\n";
    }
    QFile f(root.filePath(QStringLiteral("engines.cfg")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// Rejects whatever modal dialog is open after Ms, so that a run which never
// ends by itself fails its test instead of holding it.
struct ModalWatchdog {
    explicit ModalWatchdog(int Ms)
    {
        timer.setSingleShot(true);
        // Looks up the modal window when the time is over, not when the watchdog is made, since
        // the window does not exist yet at that point. If none is open, nothing happens.
        QObject::connect(&timer, &QTimer::timeout, [] {
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                d->reject();
        });
        timer.start(Ms);
    }
    // As a member the timer ends with the watchdog, so it cannot fire into a later test.
    QTimer timer;
};

// Each test gets its own data root, server and recorder, so no stored setting or message carries
// over.
struct RankingFixture : ::testing::Test {
    TempDataRoot root;
    LoopbackServer server;
    MessageRecorder boxes;

    void SetUp() override
    {
        writeEngines(root, server);
        // mysite stands second for "seo" and first for "SEO", so a run that mixed up the two
        // spellings would report wrong positions. The second pages bring at most one further host.
        server.setReply("/Fast/seo", ServerReply::text(200, "OK", resultPage({"a.example", "mysite.example", "b.example"})));
        server.setReply("/Fast/seo/10", ServerReply::text(200, "OK", resultPage({"a.example"})));
        server.setReply("/Fast/SEO", ServerReply::text(200, "OK", resultPage({"mysite.example"})));
        server.setReply("/Fast/SEO/10", ServerReply::text(200, "OK", resultPage({"a.example"})));
        ServerReply hang;
        // A hanging reply keeps its query open, which lets a test act while the run is still
        // going.
        hang.hang = true;
        server.setReply("/Hang/seo", hang);
    }

    void fill(tfrmrankingmain &w, const QStringList &engines)
    {
        // The mission is set directly and then shown, so no typing or prefix rule is involved. The
        // blank keyword in the middle must be skipped by a run but kept by a mission file.
        w.Mission.Domains = QStringList{"http://mysite.example"};
        w.Mission.Keywords = QStringList{"seo", "", "SEO"};
        w.Mission.Engines = engines;
        w.ShowMission();
        w.UpdateControls(true);
    }
};

} // namespace

TEST_F(RankingFixture, DomainsFollowThePrefixRules)
{
    tfrmrankingmain w;
    w.cbDomain->setEditText(QStringLiteral("www.mysite.example"));
    // Without one of the allowed prefixes the name cannot be added.
    EXPECT_FALSE(w.btAddDomain->isEnabled());
    w.cbDomain->setEditText(QStringLiteral("http://mysite.example"));
    EXPECT_TRUE(w.btAddDomain->isEnabled());
    w.QualifyURL = true;
    EXPECT_TRUE(w.AddDomain(QStringLiteral("WWW.Other.Example")));
    EXPECT_EQ(w.Mission.Domains, QStringList{"http://www.other.example"});
    // The same address in other letter case counts as a duplicate and is refused. The one box
    // belongs to this refusal, so the first call must have passed silently.
    EXPECT_FALSE(w.AddDomain(QStringLiteral("HTTP://www.other.example")));
    EXPECT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(w.Mission.Modified);
}

TEST_F(RankingFixture, RunWritesTheReportAndSkipsUnknownEngines)
{
    tfrmrankingmain w;
    // All three services must have been read by the constructor; otherwise the test would also
    // lose engines it means to use.
    ASSERT_EQ(w.EngineList.Count(), 3);
    fill(w, {"Fast", "Broken", "Gone", "Missing"});
    const QString report = root.filePath(QStringLiteral("rank.htm"));
    w.Mission.Options.WriteToFile = true;
    w.Mission.Options.FileName = report;
    // fill has already shown the mission, so the options set since then have to be brought into
    // the controls before the run.
    w.ShowMission();
    w.UpdateControls(false);
    ASSERT_TRUE(w.btStart->isEnabled());
    w.show();
    vt::test::saveScreenshot(&w, QStringLiteral("ranking_main"));
    w.Run();

    // One warning names both missing services; blank keyword lines ask nothing.
    ASSERT_FALSE(boxes.texts.isEmpty());
    EXPECT_TRUE(boxes.texts.first().contains(QStringLiteral("Gone, Missing")));
    // Broken fails once for "seo" and once for "SEO". A query for the blank keyword would make it
    // 3, and the two unknown services do not count as query errors.
    EXPECT_EQ(w.QueryErrorCount, 2);
    QFile f(report);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(html.contains(QStringLiteral("Engines not responded: 2")));
    EXPECT_TRUE(html.contains(QStringLiteral("size=-1>2</font></td>"))); // top position for "seo"
    EXPECT_TRUE(html.contains(QStringLiteral("http://mysite.example/")));
}

// Runs once with Stop and once with Cancel. Both must end the run at once although one engine
// hangs; they differ in whether the report callback is called.
TEST_F(RankingFixture, StopReportsWhatEndedAndCancelReportsNothing)
{
    for (const bool cancel : {false, true}) {
        tfrmrankingmain w;
        fill(w, {"Fast", "Hang"});
        bool reported = false;
        TRankReportInput input;
        // Replaces the report window by a function that keeps its input, so nothing modal opens
        // after the run.
        w.ShowReportList = [&](const TRankReportInput &in) {
            reported = true;
            input = in;
        };
        qint64 stopMs = -1;
        QTimer poll;
        QElapsedTimer clock;
        poll.setInterval(20);
        // Fires inside the event loop of Run. It waits for two results, which are the two Fast
        // queries, so that Stop has something to report while the query to Hang is still open.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *progress = qobject_cast<TfrmProgressRanker *>(QApplication::activeModalWidget());
            if (!progress || !w.CurrentRun() || w.CurrentRun()->Results().size() < 2)
                return;
            // Stopped before the click, so that a later tick cannot press a button of a window
            // that is closing.
            poll.stop();
            vt::test::saveScreenshot(progress, QStringLiteral("ranking_progress"));
            clock.start();
            (cancel ? progress->btCancel : progress->btStop)->click();
        });
        poll.start();
        const ModalWatchdog watchdog(8000);
        w.Run();
        // The clock is valid only if the button was pressed. If the watchdog ended the run
        // instead, -1 makes the next check fail.
        stopMs = clock.isValid() ? clock.elapsed() : -1;
        ASSERT_GE(stopMs, 0);
        // Less than a second shows that the open query was cut off and not waited for.
        EXPECT_LT(stopMs, 1000);
        EXPECT_EQ(reported, !cancel);
        if (!cancel) {
            ASSERT_EQ(input.Results.size(), 2u); // "seo" and "SEO" on Fast; Hang has none
            EXPECT_EQ(input.Results[0].Term, QStringLiteral("seo"));
            // The search text is only part of the host name, and the position counts from 1:
            // second on the "seo" page, first on the "SEO" page.
            EXPECT_EQ(GetTopPosition(input.Results[0].Links, QStringLiteral("mysite")), 2);
            EXPECT_EQ(GetTopPosition(input.Results[1].Links, QStringLiteral("mysite")), 1);
        }
    }
}

// Follows a mission through save, open, change and a failed load, and makes sure that the failure
// cannot lead to the good file being overwritten.
TEST_F(RankingFixture, MissionsSaveOpenAndNeverOverwriteAfterAFailedLoad)
{
    const QString good = root.filePath(QStringLiteral("good.raf"));
    const QString bad = root.filePath(QStringLiteral("bad.raf"));
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The letter O is no hex digit, so the escape ends after 05 and the file gets ten bytes,
        // which must not load as a mission.
        f.write("TPF0\x05Other");
    }
    tfrmrankingmain w;
    fill(w, {"Fast"});
    // Takes the place of the file dialog. A window that has no mission file yet asks here for a
    // name.
    w.ChooseFile = [&](tfrmrankingmain::FileKind) { return good; };
    ASSERT_TRUE(w.SaveMission());
    EXPECT_FALSE(w.Mission.Modified);
    EXPECT_EQ(w.MissionFile, good);

    tfrmrankingmain other;
    ASSERT_TRUE(other.OpenMission(good));
    // The blank line and both spellings must survive the file, in their order.
    EXPECT_EQ(other.Mission.Keywords, (QStringList{"seo", "", "SEO"}));
    EXPECT_EQ(other.lbEngines->count(), 1);
    EXPECT_FALSE(other.Mission.Modified);
    // Editing the control is enough to mark the mission; no button has to be pressed.
    other.meKeywords->setPlainText(QStringLiteral("changed"));
    EXPECT_TRUE(other.Mission.Modified);
    boxes.answers = {MsgCancel};
    // False tells the caller not to go on, here because the user chose Cancel.
    EXPECT_FALSE(other.AskSaveMission());

    boxes.clear();
    boxes.answers = {MsgOk};
    EXPECT_FALSE(other.OpenMission(bad));
    // The failed load must forget good.raf as well as its contents. With the old name kept, the
    // next save would write an empty mission over the good file.
    EXPECT_TRUE(other.MissionFile.isEmpty());
    EXPECT_TRUE(other.Mission.Keywords.isEmpty());
    // An empty name stands for a file dialog that was cancelled, so the save has to fail without
    // writing.
    other.ChooseFile = [](tfrmrankingmain::FileKind) { return QString(); };
    EXPECT_FALSE(other.SaveMission()); // asks for a name instead of writing over good.raf
    TRankerMission kept;
    // Loaded again from disk, not taken from a window: all three keyword lines must still be
    // there.
    ASSERT_TRUE(kept.LoadFromFile(good));
    EXPECT_EQ(kept.Keywords.size(), 3);
}

// A file that can be read but names no service must leave the window with its old file and its old
// list.
TEST_F(RankingFixture, AnEnginesFileWithoutServicesIsRefused)
{
    tfrmrankingmain w;
    const QString before = w.EngineFileName;
    const QString empty = root.filePath(QStringLiteral("empty.cfg"));
    QFile f(empty);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("; nothing\r\n");
    // Closed so that the text is on disk before the window reads it.
    f.close();
    // The warning names the reason in the user's language.
    LanguageDispatcher::instance().setActiveLanguage(LangGerman);
    EXPECT_FALSE(w.SetEngineFile(empty));
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
    // Name and list must stay together: the old name with an empty list, or the new name with the
    // old list, would both be wrong.
    EXPECT_EQ(w.EngineFileName, before);
    EXPECT_EQ(w.EngineList.Count(), 3);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts.at(0), empty + QStringLiteral(": Die Datei enthält keinen Suchdienst."))
        << boxes.texts.at(0).toStdString();
}

TEST_F(RankingFixture, PanelWidthsComeBackFromRankIni)
{
    const QString iniPath = root.filePath(QStringLiteral("rank.ini"));
    {
        IniFile ini(iniPath);
        // The result is not looked at, because the file need not exist yet; the save below creates
        // it.
        ini.load();
        ini.writeInteger(QStringLiteral("MAIN"), QStringLiteral("Panel2.Width"), 320);
        ini.writeInteger(QStringLiteral("MAIN"), QStringLiteral("gbKeywords.Width"), 170);
        // The widths have to be on disk before the window is made, as it takes them from there.
        ASSERT_TRUE(ini.save());
    }
    {
        tfrmrankingmain w;
        w.resize(800, 520);
        w.show();
        // The splitter has its real sizes only once the window was laid out and shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        const QList<int> shown = w.spPanels->sizes();
        // Only the first two panels are stored; the third takes what is left of the width and is
        // not compared.
        EXPECT_EQ(shown.mid(0, 2), (QList<int>{320, 170}));
        // The user drags the splitters; closing keeps what was last shown.
        w.spPanels->setSizes({340, 150, 800 - 340 - 150});
        // A splitter may change the sizes it is given to fit its minimum widths, so this makes
        // sure that 340 was really taken before the stored value is judged.
        ASSERT_EQ(w.spPanels->sizes().value(0), 340);
        w.hide();
    }
    IniFile after(iniPath);
    after.load();
    // The default of 0 makes a missing entry fail instead of passing by chance.
    EXPECT_EQ(after.readInteger(QStringLiteral("MAIN"), QStringLiteral("Panel2.Width"), 0), 340);
    EXPECT_EQ(after.readInteger(QStringLiteral("MAIN"), QStringLiteral("gbKeywords.Width"), 0), 150);
}

TEST_F(RankingFixture, ToolBarRunsTheWindowsOwnActionsAndHintsDescribeTheWindow)
{
    tfrmrankingmain w;
    // Actions are compared by pointer. A tool bar button with a copy of a menu action would look
    // the same but could differ in its enabled state or its effect.
    QList<QAction *> menuActions;
    for (QMenu *menu : w.findChildren<QMenu *>())
        menuActions += menu->actions();
    QList<QAction *> buttons;
    for (QAction *a : w.ToolBar1->actions())
        if (!a->isSeparator())
            buttons << a;
    ASSERT_EQ(buttons.size(), 5);
    for (QAction *a : buttons) {
        EXPECT_TRUE(menuActions.contains(a)) << a->text().toStdString();
        EXPECT_FALSE(a->icon().isNull());
        EXPECT_FALSE(a->statusTip().isEmpty());
        // The button is made by the tool bar itself, so it can only be reached through its action.
        auto *button = qobject_cast<QToolButton *>(w.ToolBar1->widgetForAction(a));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
    }
    // The tool bar's first button is the window's New: it empties the mission.
    w.Mission.Domains = QStringList{"http://mysite.example"};
    w.ShowMission();
    w.UpdateControls(false);
    // Triggering the action has the same effect as a click on its button.
    buttons.first()->trigger();
    EXPECT_EQ(w.lbDomains->count(), 0);

    // The setting is global and is put back at the end. The checks in between are EXPECTs, which
    // do not leave the test, so the last line is reached.
    const bool followed = RegistryEintraege.IDInfoFensterMausSensitiv;
    const QString own = w.WndDescription();
    for (const bool follow : {false, true}) {
        RegistryEintraege.IDInfoFensterMausSensitiv = follow;
        // Qt sends this event to a window when the pointer rests on an action. With the setting
        // off the window's own description must stay, with it on the hint takes its place.
        QStatusTipEvent tip(buttons[1]->statusTip());
        QApplication::sendEvent(&w, &tip);
        EXPECT_EQ(w.WndDescription(), follow ? buttons[1]->statusTip() : own);
    }
    // An empty tip is what arrives when the pointer leaves the action; the own description must
    // then come back.
    QStatusTipEvent leave{QString()};
    QApplication::sendEvent(&w, &leave);
    EXPECT_EQ(w.WndDescription(), own);
    RegistryEintraege.IDInfoFensterMausSensitiv = followed;
}

TEST_F(RankingFixture, EveryWayOutAsksAboutAModifiedMission)
{
    const std::pair<const char *, std::function<void(tfrmrankingmain &)>> ways[] = {
        {"Escape", [](tfrmrankingmain &w) { QTest::keyClick(&w, Qt::Key_Escape); }},
        {"title bar", [](tfrmrankingmain &w) { w.close(); }},
        {"Close", [](tfrmrankingmain &w) { w.btClose->click(); }},
    };
    for (const auto &[name, leave] : ways) {
        tfrmrankingmain w;
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        // Changing the keywords is what marks the mission as modified and so brings up the
        // question.
        w.meKeywords->setPlainText(QStringLiteral("seo"));
        boxes.clear();
        boxes.answers = {MsgCancel};
        leave(w);
        EXPECT_TRUE(w.isVisible()) << name;
        EXPECT_EQ(boxes.texts.size(), 1) << name;
        // The texts are not cleared between the two tries, so the count goes from 1 to 2: one
        // question for each try.
        boxes.answers = {MsgNo};
        leave(w);
        EXPECT_FALSE(w.isVisible()) << name;
        EXPECT_EQ(boxes.texts.size(), 2) << name;
    }
}

TEST_F(RankingFixture, EngineFileIsShortenedInItsMiddleAndControlHintsDescribeTheWindow)
{
    tfrmrankingmain w;
    const QString longPath = root.filePath(QStringLiteral("a/very/long/folder/name/that/does/not/fit/engines.cfg"));
    // QFile::copy does not create folders, so the long path has to be made first.
    QDir().mkpath(QFileInfo(longPath).absolutePath());
    ASSERT_TRUE(QFile::copy(root.filePath(QStringLiteral("engines.cfg")), longPath));
    // Narrow on purpose, so that the path cannot fit its field.
    w.resize(460, 420);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_TRUE(w.SetEngineFile(longPath));
    const QString shown = w.edEngineFileName->text();
    // Character 2026 hex is the ellipsis. It must stand after at least one character: -1 would
    // mean that nothing was cut, and 0 that the beginning was lost.
    const qsizetype cut = shown.indexOf(QChar(0x2026));
    ASSERT_GT(cut, 0) << shown.toStdString();
    EXPECT_TRUE(longPath.startsWith(shown.left(cut)));
    EXPECT_TRUE(longPath.endsWith(shown.mid(cut + 1))) << "the middle goes, both ends stay";
    EXPECT_FALSE(shown.mid(cut + 1).isEmpty());
    // The tooltip keeps the full path while the field shows a shortened one.
    EXPECT_EQ(w.edEngineFileName->toolTip(), longPath);
    // The field has to work out its text again on each resize, from the full path and not from the
    // shortened text.
    w.resize(1600, 420);
    QApplication::processEvents();
    EXPECT_EQ(w.edEngineFileName->text(), longPath) << "a wider field shows the whole path";

    const bool followed = RegistryEintraege.IDInfoFensterMausSensitiv;
    RegistryEintraege.IDInfoFensterMausSensitiv = true;
    // The event is sent by hand, so the test does not depend on where the real pointer is.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(w.meKeywords, &enter);
    EXPECT_EQ(w.WndDescription(), w.meKeywords->toolTip());
    RegistryEintraege.IDInfoFensterMausSensitiv = followed;
}

TEST_F(RankingFixture, TheEngineChoosersLabelsLeadToTheirLists)
{
    tfrmrankingmain w;
    QStringList labels;
    // Set up before the click, because click() returns only after the modal chooser has closed.
    // The timer then fires in the chooser's own event loop.
    QTimer::singleShot(0, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        for (QLabel *l : dialog->findChildren<QLabel *>()) {
            labels << l->text();
            // The buddy is the widget that gets the focus when the label's Alt letter is pressed;
            // it must be a list.
            EXPECT_NE(qobject_cast<QListWidget *>(l->buddy()), nullptr) << l->text().toStdString();
        }
        // Without this the chooser would stay open and the click below would not return.
        static_cast<QDialog *>(dialog)->reject();
    });
    w.btEngines->click();
    EXPECT_EQ(labels, (QStringList{"&Available engines:", "&Selected engines:"}));
}

// The activity mark follows the run itself: each piece of a result page that
// arrives toggles it, and a completed row rests.
TEST_F(RankingFixture, ProgressRowsBlinkWhileDataArrivesAndRestWhenCompleted)
{
    ServerReply drip = ServerReply::text(200, "OK", resultPage({"a.example", "mysite.example", "b.example"}));
    // The page is 140 bytes long, so it comes in 18 pieces over about 0.7 seconds. The poll every
    // 5 ms has ample time to see the mark change between them.
    drip.dripBytes = 8;
    drip.dripIntervalMs = 40;
    server.setReply("/Fast/seo", drip);
    tfrmrankingmain w;
    fill(w, {"Fast"});
    bool blinked = false, counting = false;
    QList<int> matches;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *progress = qobject_cast<TfrmProgressRanker *>(QApplication::activeModalWidget());
        if (!progress)
            return;
        // std::exchange returns the old value, so the connection is made on the first tick that
        // finds the window and not again. It cannot be made earlier, because the run exists only
        // once Run has started.
        if (!std::exchange(counting, true))
            QObject::connect(w.CurrentRun(), &TQueryRun::RowMatchesChanged, progress, [&](int job, int n) {
                // Job 0 is "seo" on Fast; the counts of the second keyword are left out.
                if (job == 0)
                    matches << n;
            });
        // Looks at the mark only while the row is unfinished, and remembers it once it was seen,
        // since the mark is off at about half of the ticks.
        if (progress->sgProgress->item(0, 4)->text() != QLatin1String("Completed"))
            blinked |= progress->RowMark(0);
    });
    poll.start(5);
    QString state;
    bool rested = false;
    w.ShowReportList = [&](const TRankReportInput &) {
        // The report is asked for while the progress window still exists. It is found as a child
        // of the analyzer, as it need not be the active modal window any more.
        auto *progress = w.findChild<TfrmProgressRanker *>();
        ASSERT_NE(progress, nullptr);
        state = progress->sgProgress->item(0, 4)->text();
        rested = !progress->RowMark(0);
        EXPECT_FALSE(progress->sgProgress->item(0, 5)->icon().isNull());
    };
    const ModalWatchdog watchdog(10000);
    w.Run();
    EXPECT_TRUE(blinked) << "the mark never showed while the page arrived";
    EXPECT_EQ(state, QStringLiteral("Completed"));
    EXPECT_TRUE(rested) << "a completed row rests";
    // The second page repeats a.example, so it must not add a fourth count.
    EXPECT_EQ(matches, (QList<int>{1, 2, 3})) << "the count follows every result";
}

// A silent engine holds a run only for the program's time-out, whatever
// time-out the mission file carries.
TEST_F(RankingFixture, ASilentEngineEndsTheRunAtTheProgramsTimeOut)
{
    // Saved here and put back right after the run, before the checks.
    const int savedTimeOut = RegistryEintraege.IDTimeOut;
    RegistryEintraege.IDTimeOut = 1;
    tfrmrankingmain w;
    fill(w, {"Hang"});
    // One keyword on one engine gives a single query, so exactly one error is expected and one
    // time-out is waited for.
    w.Mission.Keywords = QStringList{"seo"};
    // Deliberately different from the program's value, to show which of the two the run uses.
    w.Mission.Options.TimeOut = 200;
    w.ShowMission();
    bool reported = false;
    QString why;
    w.ShowReportList = [&](const TRankReportInput &) {
        reported = true;
        if (auto *progress = w.findChild<TfrmProgressRanker *>())
            why = progress->sgProgress->item(0, 4)->toolTip();
    };
    int deadlineMs = 0;
    // Read when the progress window opens, while the run certainly exists. The program's value is
    // in seconds and the run's in milliseconds, so 1 becomes 1000.
    test::onNextModal([&](QWidget *) { deadlineMs = w.CurrentRun()->Net.timeOutMs; });
    const ModalWatchdog watchdog(15000);
    w.Run();
    RegistryEintraege.IDTimeOut = savedTimeOut;
    EXPECT_EQ(deadlineMs, 1000) << "the run asks with the program's time-out";
    EXPECT_TRUE(reported) << "the run did not end by itself";
    EXPECT_EQ(w.QueryErrorCount, 1);
    EXPECT_EQ(why, StringTable(QStringLiteral("net")).text(QStringLiteral("TimedOut"))) << "the failed row's hint says why";
    EXPECT_EQ(w.Mission.Options.TimeOut, 200) << "the mission's value stays for its file";
}

// In every language each heading fits its column and the window shows every
// column whole at its first size.
TEST_F(RankingFixture, TheResultListShowsEveryHeadingWhole)
{
    for (const int language : {LangEnglish, LangGerman, LangFrench}) {
        LanguageDispatcher::instance().setActiveLanguage(language);
        tfrmrankingmain w;
        fill(w, {"Fast"});
        QStringList cut, keywords;
        // Stays at -1 when the report window never came up, so the checks below fail instead of
        // passing unseen.
        int rows = -1, hidden = -1;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // The progress window of the run is modal too, so the report is told apart by its
            // object name.
            QWidget *dialog = QApplication::activeModalWidget();
            if (!dialog || dialog->objectName() != QLatin1String("TfrmReport"))
                return;
            auto *list = dialog->findChild<QTableWidget *>(QStringLiteral("lvReport"));
            rows = list->rowCount();
            for (int r = 0; r < rows; ++r)
                keywords << list->item(r, 2)->text();
            // sectionSizeHint is the width the heading asks for; a narrower column would cut its
            // text.
            for (int c = 0; c < list->columnCount(); ++c)
                if (list->columnWidth(c) < list->horizontalHeader()->sectionSizeHint(c))
                    cut << list->horizontalHeaderItem(c)->text();
            // A horizontal scroll bar has the maximum 0 when all columns fit into the view.
            hidden = list->horizontalScrollBar()->maximum();
            vt::test::saveScreenshot(dialog, QStringLiteral("ranking_report_%1").arg(language));
            // Closes the report so that Run can return.
            static_cast<QDialog *>(dialog)->accept();
        });
        poll.start(20);
        w.Run();
        // The mission has three keyword lines, but the blank one gets no row.
        EXPECT_EQ(rows, 2) << "one row per keyword's section";
        EXPECT_EQ(keywords, (QStringList{"seo", "SEO"})) << "the keyword tells the rows of one engine apart";
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(hidden, 0) << "pixels of the columns out of view, language " << language;
    }
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
}

// The progress grid of a run with more rows than it shows at once: every
// heading fits and the activity mark's column stays clear of the scroll bar.
TEST_F(RankingFixture, TheProgressGridShowsEveryColumnWhole)
{
    // Uses the engines file directly, without an analyzer window.
    TEngines engines;
    ASSERT_TRUE(engines.LoadFromFile(root.filePath(QStringLiteral("engines.cfg"))));
    std::vector<TQueryJob> jobs;
    // The keywords go round the three engines in turn: job 0 to the first, job 1 to the second,
    // job 3 to the first again.
    for (int k = 0; k < 20; ++k)
        jobs.push_back({k % engines.Count(), QStringLiteral("keyword %1").arg(k)});
    // The run is not started here; it only supplies the rows. It is declared outside the loop
    // because each progress window holds a pointer to it.
    TQueryRun run(engines, jobs, 30, AllLinkKinds);
    for (const int language : {LangEnglish, LangGerman, LangFrench}) {
        LanguageDispatcher::instance().setActiveLanguage(language);
        TfrmProgressRanker progress(&run, StringTable(QStringLiteral("rankingmain")).text(QStringLiteral("ColKeywords")));
        progress.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&progress));
        QTableWidget *grid = progress.sgProgress;
        for (int c = 0; c < grid->columnCount(); ++c)
            EXPECT_GE(grid->columnWidth(c), grid->horizontalHeader()->sectionSizeHint(c))
                << grid->horizontalHeaderItem(c)->text().toStdString();
        // A condition of the test: only with the vertical bar in view is there less room for the
        // columns.
        EXPECT_TRUE(grid->verticalScrollBar()->isVisible());
        EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0) << "language " << language;
        // Every state in the user's language.
        const char *states[] = {"StateActive", "StateCompleted", "StateError", "StateParsing", "StateReporting"};
        for (int state = 0; state < 5; ++state) {
            // The signal is sent by hand, so row 0 gets state 0, row 1 state 1 and so on. The
            // names in the array must therefore stand in the order of the state numbers.
            emit run.RowStateChanged(state, state);
            EXPECT_EQ(grid->item(state, 4)->text(), StringTable(QStringLiteral("rankingmain")).text(states[state]))
                << states[state] << ", language " << language;
            // The eight extra pixels leave room for the margins of the cell, so the text is not
            // cut off.
            EXPECT_GE(grid->columnWidth(4), grid->fontMetrics().horizontalAdvance(grid->item(state, 4)->text()) + 8)
                << states[state] << ", language " << language;
        }
        vt::test::saveScreenshot(&progress, QStringLiteral("ranking_progress_%1").arg(language));
    }
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
}

// Tab moves on from the keywords and from the allowed prefixes, in every
// language: neither ever holds a tab, nor does a stored keyword.
TEST_F(RankingFixture, TabMovesOnFromTheKeywordsAndTheAllowedPrefixes)
{
    for (const int language : {LangEnglish, LangGerman, LangFrench}) {
        SCOPED_TRACE(language);
        LanguageDispatcher::instance().setActiveLanguage(language);
        tfrmrankingmain w;
        w.show();
        // The focus checks below need an active window, as Qt reports no focus widget otherwise.
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        // Ctrl+Tab is tried as well, because a text field that gives up Tab could still take this
        // one as a character.
        for (const Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(Qt::NoModifier),
                                                      Qt::KeyboardModifiers(Qt::ControlModifier)}) {
            w.meKeywords->setFocus();
            QTest::keyClicks(w.meKeywords, QStringLiteral("seeds"));
            QTest::keyClick(w.meKeywords, Qt::Key_Tab, modifiers);
            EXPECT_NE(QApplication::focusWidget(), w.meKeywords) << "modifiers " << int(modifiers);
            EXPECT_FALSE(w.meKeywords->toPlainText().contains(QLatin1Char('\t')));
            // Emptied for the next round, so that the text of this one cannot mix with it.
            w.meKeywords->clear();
        }
        // Pasted text does not pass through the key handling, so it needs a rule of its own: the
        // tab becomes a blank and the line stays one keyword.
        w.meKeywords->insertPlainText(QStringLiteral("seeds\tand bulbs"));
        EXPECT_EQ(w.Mission.Keywords, QStringList{"seeds and bulbs"}) << "a pasted tab is a blank";

        QString prefixes;
        bool movedOn = false;
        // Prepared before ShowOptions, which blocks until the dialog is closed.
        test::onNextModal([&](QWidget *options) {
            auto *list = options->findChild<QPlainTextEdit *>(QStringLiteral("mePrefixes"));
            list->setFocus();
            QTest::keyClick(list, Qt::Key_Tab);
            // No focus widget at all would also differ from the list, so that case is ruled out
            // first.
            movedOn = QApplication::focusWidget() && QApplication::focusWidget() != list;
            prefixes = list->toPlainText();
            static_cast<QDialog *>(options)->reject();
        });
        w.ShowOptions();
        EXPECT_TRUE(movedOn) << "the focus stayed in the prefix list";
        EXPECT_FALSE(prefixes.contains(QLatin1Char('\t')));
        w.Mission.Modified = false;
    }
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
}

// Escape after a change in the options or in the engine chooser asks whether
// to keep it, to drop it or to stay; without a change it leaves at once.
// Return on a list item of the chooser moves it, as a double click does.
TEST_F(RankingFixture, EscapeAsksBeforeChangedOptionsOrEnginesAreLost)
{
    tfrmrankingmain w;
    const QStringList prefixes = w.Prefixes;
    // No comes first, so both rounds begin with the original prefixes and can be compared with
    // them.
    for (const MsgButton answer : {MsgNo, MsgYes}) {
        bool stayed = false;
        test::onNextModal([&](QWidget *options) {
            auto *list = options->findChild<QPlainTextEdit *>(QStringLiteral("mePrefixes"));
            list->setFocus();
            list->moveCursor(QTextCursor::End);
            QTest::keyClick(list, Qt::Key_Return);
            QTest::keyClicks(list, QStringLiteral("https://"));
            boxes.clear();
            // The answers are used in order: the first Escape gets Cancel and must leave the
            // dialog open, the second gets the answer of this round and closes it.
            boxes.answers = {MsgCancel, answer};
            QTest::keyClick(list, Qt::Key_Escape);
            stayed = options->isVisible();
            QTest::keyClick(list, Qt::Key_Escape);
        });
        w.ShowOptions();
        EXPECT_TRUE(stayed);
        EXPECT_EQ(boxes.texts.size(), 2);
        EXPECT_EQ(w.Prefixes, answer == MsgYes ? prefixes + QStringList{"https://"} : prefixes);
    }
    boxes.clear();
    // Escape goes to the dialog itself this time, with no field touched before it.
    test::onNextModal([](QWidget *options) { QTest::keyClick(options, Qt::Key_Escape); });
    w.ShowOptions();
    EXPECT_TRUE(boxes.texts.isEmpty()) << "nothing changed, nothing asked";

    // Here too No must come first: after a Yes the next round would start with one engine already
    // selected, and the count of 1 would no longer hold.
    for (const MsgButton answer : {MsgNo, MsgYes}) {
        bool stayed = false;
        int moved = 0;
        test::onNextModal([&](QWidget *chooser) {
            auto *available = chooser->findChild<QListWidget *>(QStringLiteral("lbAvailable"));
            auto *selected = chooser->findChild<QListWidget *>(QStringLiteral("lbSelected"));
            available->setFocus();
            // Home makes the first item current; Return needs a current item to move.
            QTest::keyClick(available, Qt::Key_Home);
            QTest::keyClick(available, Qt::Key_Return);
            moved = selected->count();
            boxes.clear();
            boxes.answers = {MsgCancel, answer};
            QTest::keyClick(available, Qt::Key_Escape);
            stayed = chooser->isVisible();
            QTest::keyClick(available, Qt::Key_Escape);
        });
        w.btEngines->click();
        EXPECT_EQ(moved, 1) << "Return moved the engine";
        EXPECT_TRUE(stayed);
        EXPECT_EQ(boxes.texts.size(), 2);
        EXPECT_EQ(w.lbEngines->count(), answer == MsgYes ? 1 : 0);
    }
}

// While the prefix rule keeps "Add" grey for a typed name, a hint says what
// the name must begin with, in the user's language.
TEST_F(RankingFixture, AGreyAddSaysWhatTheDomainMustBeginWith)
{
    for (const int language : {LangEnglish, LangGerman, LangFrench}) {
        SCOPED_TRACE(language);
        LanguageDispatcher::instance().setActiveLanguage(language);
        tfrmrankingmain w;
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        // An empty field also keeps the button grey, but that is no reason for a hint.
        EXPECT_FALSE(w.lbAddHint->isVisible()) << "nothing typed, nothing to say";
        QTest::keyClicks(w.cbDomain->lineEdit(), QStringLiteral("www.mysite.example"));
        EXPECT_FALSE(w.btAddDomain->isEnabled());
        // The expected text is put together from the string table and the prefixes a new window
        // starts with, joined by a comma and a blank.
        const QString hint = StringTable(QStringLiteral("rankingmain"))
                                 .text(QStringLiteral("PrefixHint"))
                                 .arg(QStringLiteral("http://, ftp://, mailto:"));
        EXPECT_TRUE(w.lbAddHint->isVisible());
        EXPECT_EQ(w.lbAddHint->text(), hint);
        vt::test::saveScreenshot(&w, QStringLiteral("ranking_add_hint_%1").arg(language));
        // Cleared first, so that the second name does not end up behind the first one.
        w.cbDomain->lineEdit()->clear();
        QTest::keyClicks(w.cbDomain->lineEdit(), QStringLiteral("http://mysite.example"));
        EXPECT_TRUE(w.btAddDomain->isEnabled());
        EXPECT_FALSE(w.lbAddHint->isVisible());
    }
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
}

// Closing the window stores its settings; when "rank.ini" cannot be written
// the user is told once, with the file and the writer's reason, in the
// interface language, and the old file stays.
TEST_F(RankingFixture, SettingsThatCannotBeStoredAreToldOnceWithTheReason)
{
    const QString iniPath = root.filePath(QStringLiteral("rank.ini"));
    {
        // Made and destroyed without being shown, which is enough to write rank.ini; its contents
        // are the "old file" for the comparison at the end.
        tfrmrankingmain first;
    }
    QFile stored(iniPath);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QByteArray before = stored.readAll();
    stored.close();
    for (const int language : {LangEnglish, LangFrench}) {
        SCOPED_TRACE(language);
        LanguageDispatcher::instance().setActiveLanguage(language);
        // The message is one text with the file, a colon and the reason filled in, both parts in
        // the language set above.
        const QString told = StringTable(QStringLiteral("rankingmain"))
                                 .text(QStringLiteral("SettingsSaveError"))
                                 .arg(iniPath + QStringLiteral(": ")
                                      + StringTable(QStringLiteral("global")).text(QStringLiteral("SaveFileTooBig")));
        boxes.clear();
        {
            // Declared before the window, so the limit still holds while the window is destroyed
            // and ends with the block. A second try to store in the destructor would fail as well.
            const test::FileSizeLimit fullDisk(16);
            tfrmrankingmain w;
            w.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
            w.btClose->click();
            EXPECT_FALSE(w.isVisible());
            EXPECT_EQ(boxes.texts, QStringList{told}) << "said while the window closed";
        }
        // Counted again after the window is gone, so a message repeated by its destructor would be
        // noticed.
        EXPECT_EQ(boxes.texts.size(), 1) << "said once";
    }
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    // A failed save must not cut the file short or leave it half written: the bytes are the same
    // as before both tries.
    EXPECT_EQ(stored.readAll(), before);
}

// An Alt letter whose button is grey types nothing into the field the user is
// in; once the name qualifies, the same key adds it.
TEST_F(RankingFixture, TheAltLetterOfAGreyAddTypesNothing)
{
    tfrmrankingmain w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.cbDomain->setFocus();
    QTest::keyClicks(w.cbDomain, QStringLiteral("www.acme-garden.test"));
    ASSERT_FALSE(w.btAddDomain->isEnabled());
    QTest::keyClick(w.cbDomain, Qt::Key_A, Qt::AltModifier);
    // Neither the letter may reach the field, nor the domain the list.
    EXPECT_EQ(w.cbDomain->currentText(), QStringLiteral("www.acme-garden.test"));
    EXPECT_EQ(w.lbDomains->count(), 0);

    w.cbDomain->lineEdit()->clear();
    QTest::keyClicks(w.cbDomain, QStringLiteral("http://acme-garden.test"));
    QTest::keyClick(w.cbDomain, Qt::Key_A, Qt::AltModifier); // the button shows itself pressed, then clicks
    // The click follows a moment after the key, so the test waits for the item instead of checking
    // at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.lbDomains->count() == 1; }));
    EXPECT_EQ(w.lbDomains->item(0)->text(), QStringLiteral("http://acme-garden.test"));
}

// A window that closes through its "save?" question gives the focus back to
// the window that opened it: the engine chooser and the engines editor to
// the analyzer, the analyzer to the main window.
TEST_F(RankingFixture, AfterTheSaveQuestionTheOpenerHasTheFocusAgain)
{
    // Stands in for the main window; the analyzer is made as its child.
    QWidget opener;
    opener.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&opener));
    tfrmrankingmain w(&opener);
    bool chooserGaveBack = false, editorGaveBack = false;
    // Runs inside w.exec() further down. Each inner callback is set up just before the action that
    // opens its window, so it meets the right one.
    test::onNextModal([&](QWidget *) {
        w.meKeywords->setFocus();
        QTest::keyClicks(w.meKeywords, QStringLiteral("seo"));
        test::onNextModal([&](QWidget *chooser) {
            auto *available = chooser->findChild<QListWidget *>(QStringLiteral("lbAvailable"));
            available->setFocus();
            QTest::keyClick(available, Qt::Key_Home);
            QTest::keyClick(available, Qt::Key_Return);
            // A fresh answer is set before each Escape, since each window asks its own question.
            boxes.answers = {MsgNo};
            QTest::keyClick(available, Qt::Key_Escape);
        });
        w.btEngines->click();
        // Reached after the chooser has closed; waiting is needed because the window system hands
        // over activation with some delay.
        chooserGaveBack = QTest::qWaitForWindowActive(&w);
        test::onNextModal([&](QWidget *editor) {
            auto *url = static_cast<TfrmEngines *>(editor)->edURL;
            url->setFocus();
            QTest::keyClicks(url, QStringLiteral("x"));
            boxes.answers = {MsgNo};
            QTest::keyClick(url, Qt::Key_Escape);
        });
        // Ctrl+E opens the engines editor and, like the click before, returns when it has closed.
        QTest::keyClick(w.meKeywords, Qt::Key_E, Qt::ControlModifier);
        editorGaveBack = QTest::qWaitForWindowActive(&w);
        boxes.answers = {MsgNo};
        // The keywords typed at the start left the mission modified, so the analyzer asks the
        // third question before exec returns.
        QTest::keyClick(w.meKeywords, Qt::Key_Escape);
    });
    const ModalWatchdog watchdog(20000);
    w.exec();
    // The recorder is not cleared in this test, so the count covers the chooser, the editor and
    // the analyzer.
    EXPECT_EQ(boxes.texts.size(), 3) << "every window asked";
    EXPECT_TRUE(chooserGaveBack);
    EXPECT_TRUE(editorGaveBack);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&opener));
}
