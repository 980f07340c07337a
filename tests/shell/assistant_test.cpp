// The One-Minute Assistant: its pages, what it copies into the project, and
// its quick submission through the program's real windows to a server of the
// test, after the thread count and the proxy were set in the options dialog.
#include "common/dataroot.h"
#include "common/globvars.h"
#include "common/stringtable.h"
#include "data/datenmodul.h"
#include "shell/assistentunit.h"
#include "shell/hauptformularunit.h"
#include "shell/mainwindowparts.h"
#include "shell/optionenunit.h"
#include "submission/senddata.h"
#include "support/loopbackserver.h"
#include "support/messagerecorder.h"
#include "support/screenshot.h"
#include "support/tempdataroot.h"
#include "ui/detailerklaerungunit.h"
#include "ui/newwait.h"
#include "ui/uitest.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <gtest/gtest.h>

using namespace vt;

namespace {

// Also no tip of the day at the main window's start.
void allHintsOff()
{
    RegistryEintraege.IDTDT = false;
    for (int kind = 1; kind <= kHintKindCount; ++kind)
        if (bool *on = HintSwitch(kind))
            *on = false;
}

TAssistantValues sampleValues()
{
    TAssistantValues v;
    v.Title = QStringLiteral("Bikes of Berlin");
    v.URL = QStringLiteral("http://www.example.org/bikes/");
    v.DescriptionShort = QStringLiteral("Used bikes");
    v.DescriptionLong = QStringLiteral("Used bikes, repairs and tours");
    v.Firstname = QStringLiteral("Ann");
    v.Lastname = QStringLiteral("Lee");
    v.Address = QStringLiteral("Main St 1");
    v.Postcode = QStringLiteral("10115");
    v.City = QStringLiteral("Berlin");
    v.Email = QStringLiteral("ann@example.org");
    v.Company = QStringLiteral("Lee Cycles");
    return v;
}

// Walks the assistant through its pages and finishes it with the choice.
void finishAssistant(QWidget *modal, const TAssistantValues &values, int choice)
{
    auto *assistant = qobject_cast<TfrmAssistent *>(modal);
    ASSERT_TRUE(assistant);
    assistant->SetValues(values);
    (choice == 0 ? assistant->RG_Item0 : assistant->RG_Item1)->setChecked(true);
    for (int i = 0; i < 4; ++i)
        assistant->BtnWeiter->click();
}

} // namespace

TEST(Assistant, WebmasterNameAndChangedFlag)
{
    struct Case {
        const char *first, *last, *webmaster;
    };
    const Case cases[] = {{"Ann", "Lee", "Ann Lee"}, {"", "", ""}, {" Ann ", "", "Ann"}, {"", "Lee", "Lee"}};
    for (const Case &c : cases) {
        TAssistantValues v;
        v.Firstname = QString::fromLatin1(c.first);
        v.Lastname = QString::fromLatin1(c.last);
        TProjektDetails d;
        ApplyAssistantValues(v, d);
        EXPECT_EQ(d.FirstLastNameWebMaster(), QString::fromLatin1(c.webmaster)) << c.first << "|" << c.last;
    }
    TProjektDetails d;
    EXPECT_TRUE(ApplyAssistantValues(sampleValues(), d));
    EXPECT_EQ(d.GeneralEmail(), QStringLiteral("ann@example.org"));
    EXPECT_EQ(d.WebmasterEmail(), QStringLiteral("ann@example.org"));
    EXPECT_FALSE(ApplyAssistantValues(sampleValues(), d)); // nothing new
    EXPECT_FALSE(ApplyAssistantValues(AssistantValuesFromDetails(d), d));
}

TEST(Assistant, PagesAndButtons)
{
    test::TempDataRoot root;
    RegistryEintraege.IDMsgH_Assistent = false;
    TfrmAssistent assistant;
    assistant.show();
    struct State {
        bool previous, abort;
        const char *next;
    };
    const State states[4] = {{false, true, "&Next >"}, {true, true, "&Next >"}, {true, true, "&Next >"},
                             {true, false, "&Finish"}};
    for (int page = 1; page <= 4; ++page) {
        EXPECT_EQ(assistant.CurrentPage(), page);
        EXPECT_EQ(assistant.BtnZurueck->isEnabled(), states[page - 1].previous) << page;
        EXPECT_EQ(assistant.BtnCancel->isEnabled(), states[page - 1].abort) << page;
        EXPECT_EQ(assistant.BtnWeiter->text(), QString::fromLatin1(states[page - 1].next)) << page;
        if (page == 2) {
            test::saveScreenshot(&assistant, QStringLiteral("assistant_page2"));
            // The alternative URL field stays hidden; leaving it hands its text to the URL field.
            EXPECT_TRUE(assistant.EDUrl->isVisible());
            EXPECT_FALSE(assistant.Edit1->isVisible());
            EXPECT_FALSE(assistant.LabelPrefix->isVisible());
            assistant.Edit1->setText(QStringLiteral("www.example.org/"));
            emit assistant.Edit1->editingFinished();
            EXPECT_EQ(assistant.EDUrl->text(), QStringLiteral("www.example.org/"));
        }
        if (page < 4) {
            // The mouse gives the button the focus; the new page takes it on,
            // so that typing goes into its first field.
            QTest::mouseClick(assistant.BtnWeiter, Qt::LeftButton);
            QWidget *focus = assistant.focusWidget();
            EXPECT_TRUE(focus && assistant.Pages->currentWidget()->isAncestorOf(focus)) << page + 1;
        }
    }
    QTest::keyClick(&assistant, Qt::Key_Escape); // no "&Abort" on the last page
    EXPECT_TRUE(assistant.isVisible());
    assistant.BtnZurueck->click();
    EXPECT_EQ(assistant.CurrentPage(), 3);
    assistant.BtnWeiter->click();
    EXPECT_EQ(assistant.SubmissionChoice(), 1); // "return to main program" is preselected
    assistant.BtnWeiter->click();
    EXPECT_EQ(assistant.result(), QDialog::Accepted);
}

TEST(Assistant, CancelCopiesNothingButStillStoresTheStartSwitch)
{
    test::TempDataRoot root;
    RegistryEintraege.IDMsgH_Assistent = false;
    RegistryEintraege.IDAssi = true;
    TVTProjectData project;
    TAssistantRun run;
    run.Project = &project;
    test::onNextModal([](QWidget *modal) {
        auto *assistant = qobject_cast<TfrmAssistent *>(modal);
        ASSERT_TRUE(assistant);
        EXPECT_TRUE(assistant->CB_Start->isChecked());
        assistant->CB_Start->setChecked(false);
        assistant->SetValues(sampleValues());
        assistant->BtnCancel->click();
    });
    test::MessageRecorder messages;
    messages.answers = {MsgNo}; // drop the typed details
    RunAssistant(run);
    EXPECT_FALSE(RegistryEintraege.IDAssi);
    EXPECT_TRUE(project.ProjektDetails.Title().isEmpty());
    EXPECT_FALSE(project.Geaendert);
}

// Abort, Escape and the title bar ask the same question once details were
// typed: Yes keeps them (and starts no submission), No drops them, Cancel
// stays in the assistant.
TEST(Assistant, EveryWayOutAsksBeforeDroppingTypedDetails)
{
    test::TempDataRoot root;
    RegistryEintraege.IDMsgH_Assistent = false;
    test::MessageRecorder messages;
    const QString question = StringTable(QStringLiteral("assistent")).text(QStringLiteral("KeepQuestion"));
    const std::pair<const char *, std::function<void(TfrmAssistent *)>> ways[] = {
        {"Abort", [](TfrmAssistent *a) { a->BtnCancel->click(); }},
        {"Escape", [](TfrmAssistent *a) { QTest::keyClick(a->EDTitel, Qt::Key_Escape); }},
        {"title bar on the last page", [](TfrmAssistent *a) {
             a->ShowPage(4);
             a->RG_Item0->setChecked(true);
             a->close();
         }},
    };
    for (const auto &[way, leave] : ways) {
        for (const MsgButton answer : {MsgYes, MsgNo, MsgCancel}) {
            SCOPED_TRACE(std::string(way) + " " + std::to_string(answer));
            TVTProjectData project;
            project.ProjektDetails.setCity(QStringLiteral("Hamburg"));
            TAssistantRun run;
            run.Project = &project;
            messages.clear();
            messages.answers = {answer, MsgNo};
            bool stayed = false;
            int choice = -1;
            test::onNextModal([&, leave = leave](QWidget *modal) {
                auto *assistant = qobject_cast<TfrmAssistent *>(modal);
                ASSERT_TRUE(assistant);
                assistant->ShowPage(2);
                QTest::keyClicks(assistant->EDTitel, QStringLiteral("Typed title"));
                leave(assistant);
                stayed = assistant->isVisible();
                choice = assistant->SubmissionChoice();
                if (stayed)
                    leave(assistant); // the second answer: No
            });
            RunAssistant(run);
            EXPECT_EQ(stayed, answer == MsgCancel);
            EXPECT_EQ(messages.texts, QStringList(answer == MsgCancel ? 2 : 1, question));
            EXPECT_EQ(project.ProjektDetails.Title(), answer == MsgYes ? QStringLiteral("Typed title") : QString());
            EXPECT_EQ(project.ProjektDetails.City(), QStringLiteral("Hamburg"));
            EXPECT_EQ(project.Geaendert, answer == MsgYes);
            if (answer == MsgYes) {
                EXPECT_EQ(choice, 1); // kept details start no submission
            }
        }
    }
    // Nothing typed: Escape leaves without a question.
    messages.clear();
    TVTProjectData project;
    TAssistantRun run;
    run.Project = &project;
    test::onNextModal([](QWidget *modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    RunAssistant(run);
    EXPECT_TRUE(messages.texts.isEmpty());
}

TEST(Assistant, FinishFillsTheProjectAndMarksItChanged)
{
    test::TempDataRoot root;
    test::MessageRecorder messages;
    RegistryEintraege.IDMsgH_Assistent = false;
    RegistryEintraege.IDInfoFenster = false;
    TfrmHauptFormular window(MainWindowParts());
    window.CurrentProject()->ProjektDetails.setphone(QStringLiteral("030 123"));
    window.DetailsPage()->DetailsToForm();
    ASSERT_FALSE(window.VTProjectContainer().AnyChanged());
    test::onNextModal([](QWidget *modal) {
        auto *assistant = qobject_cast<TfrmAssistent *>(modal);
        ASSERT_TRUE(assistant);
        // The assistant starts from the project.
        EXPECT_TRUE(assistant->EDTitel->text().isEmpty());
        finishAssistant(modal, sampleValues(), 1);
    });
    window.RunTool(tools::Assistant);
    const TProjektDetails &d = window.CurrentProject()->ProjektDetails;
    EXPECT_EQ(d.Title(), QStringLiteral("Bikes of Berlin"));
    EXPECT_EQ(d.City(), QStringLiteral("Berlin"));
    EXPECT_EQ(d.FirstLastNameWebMaster(), QStringLiteral("Ann Lee"));
    EXPECT_EQ(d.phone(), QStringLiteral("030 123")); // untouched
    EXPECT_TRUE(window.VTProjectContainer().AnyChanged());
    // The details page shows it.
    auto *title = window.findChild<QLineEdit *>(QStringLiteral("TitleEdit"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), QStringLiteral("Bikes of Berlin"));
    // Leaving asks to save: answer "No" to the exit question.
    messages.answers = {MsgNo};
    EXPECT_FALSE(window.FormCloseQuery());
    EXPECT_EQ(messages.texts.size(), 1);
}

// The road the user takes: Options (2 connections, a proxy), then the
// assistant with "Start Automatic Submission immediately".
TEST(Assistant, QuickSubmissionUsesTheOptionsAndTicksOnlySpiderEngines)
{
    test::TempDataRoot root;
    allHintsOff();
    RegistryEintraege.IDInfoFenster = false;
    ASSERT_TRUE(SeedDataRoot(root.path()));

    // The proxy: every request must come to it. The services' own addresses
    // point at a closed local port, so nothing could leave the machine anyway.
    test::LoopbackServer proxy;
    test::ServerReply reply = test::ServerReply::text(200, "OK", "<html><body>Thanks</body></html>");
    reply.delayMs = 150;
    proxy.setDefaultReply(reply);

    QSet<int> spiders;   // the search engines a submission can reach
    QSet<int> listed;    // the list of automatic services: ticked when a search engine
    QSet<int> unlisted;  // manual services keep their ticks
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("prepare"));
        db.setDatabaseName(root.filePath(QStringLiteral("DATEN/services.db")));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("UPDATE dba SET Action = 'http://127.0.0.1:9/submit/' || Nr, Ausgewaehlt = "
                                          "CASE WHEN Kategorie = 'S' THEN 0 ELSE 1 END")));
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT Nr, Kategorie = 'S' AND NurManuell = 0 AND KostetGeld = 0 "
                                          "AND Status = 0 AND Methode <> '', NurManuell FROM dba")));
        while (q.next()) {
            if (q.value(1).toBool())
                spiders << q.value(0).toInt();
            (q.value(2).toBool() ? unlisted : listed) << q.value(0).toInt();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("prepare"));
    ASSERT_GE(spiders.size(), 4);

    test::MessageRecorder messages;
    messages.answers = {MsgOk}; // confirm the number of services
    tdatenmodul database;
    datenmodul = &database;
    ASSERT_TRUE(database.DataModuleCreate());
    {
        TfrmHauptFormular window(MainWindowParts());
        window.show();
        QTest::qWait(50); // the start-up work docks the service page

        test::onNextModal([&proxy](QWidget *modal) {
            auto *options = qobject_cast<tfrmoptionendlg *>(modal);
            ASSERT_TRUE(options);
            options->SpinThreads->setValue(2);
            options->PageControl->setCurrentIndex(2);
            options->CheckBoxProxyVerwenden->click();
            options->EditProxy->setText(QStringLiteral("http://127.0.0.1"));
            options->EditProxyPort->setText(QString::number(proxy.port()));
            test::saveScreenshot(options, QStringLiteral("options_proxy"));
            options->btnOK->click();
        });
        window.RunTool(tools::Options);
        ASSERT_EQ(RegistryEintraege.IDGlobAnzThreads, 2);

        bool sendSeen = false;
        test::onNextModal([&](QWidget *modal) {
            finishAssistant(modal, sampleValues(), 0);
            test::onNextModal([&](QWidget *next) {
                auto *send = qobject_cast<tfrmsenddata *>(next);
                ASSERT_TRUE(send);
                sendSeen = true;
                EXPECT_TRUE(QuickSubmissionMode);
                EXPECT_FALSE(window.menuBar()->isEnabled());
                send->StartenButton->click();
                ASSERT_TRUE(QTest::qWaitFor([&] { return send->SchliessenButton->isEnabled() && send->Started(); },
                                            30000));
                send->SchliessenButton->click();
            });
        });
        window.RunTool(tools::Assistant);
        ASSERT_TRUE(sendSeen) << messages.texts.join(QLatin1Char('\n')).toStdString();

        // Of the automatic services only the search engines were ticked
        // (and stay so afterwards).
        for (int nr : listed)
            EXPECT_EQ(database.Service(nr)->Ausgewaehlt, database.Service(nr)->Kategorie == QStringLiteral("S")) << nr;
        for (int nr : unlisted)
            EXPECT_TRUE(database.Service(nr)->Ausgewaehlt) << nr;
        // Their requests came through the proxy, two at a time at most.
        QSet<int> arrived;
        for (const auto &request : proxy.requests()) {
            EXPECT_TRUE(request.viaProxy) << request.target.toStdString();
            arrived << request.path.mid(request.path.lastIndexOf('/') + 1).toInt();
        }
        EXPECT_EQ(arrived, spiders);
        EXPECT_EQ(proxy.maxOpenRequests(), 2);
        // The window is the user's again.
        EXPECT_TRUE(window.menuBar()->isEnabled());
        EXPECT_FALSE(QuickSubmissionMode);
        EXPECT_EQ(WaitDialogInstance(), nullptr);
        EXPECT_EQ(window.CurrentSection(), 5);
        window.hide();
    }
    datenmodul = nullptr;
}

TEST(Assistant, AFailingQuickSubmissionGivesTheWindowBack)
{
    test::TempDataRoot root;
    allHintsOff();
    RegistryEintraege.IDInfoFenster = false;
    ASSERT_TRUE(SeedDataRoot(root.path()));
    test::MessageRecorder messages;
    tdatenmodul database;
    datenmodul = &database;
    ASSERT_TRUE(database.DataModuleCreate());
    database.SetModeFilter(tdatenmodul::ModeManual);
    database.SetFilterFlags(tdatenmodul::FlagOnlySelected);
    {
        TfrmHauptFormular window(MainWindowParts());
        window.show();
        QTest::qWait(50);
        TAssistantValues values = sampleValues();
        values.URL = QStringLiteral("www.example.org"); // no "://": the start refuses
        test::onNextModal([&values](QWidget *modal) { finishAssistant(modal, values, 0); });
        window.RunTool(tools::Assistant);
        ASSERT_FALSE(messages.texts.isEmpty());
        EXPECT_EQ(messages.types.last(), MsgType::Error);
        EXPECT_TRUE(window.menuBar()->isEnabled());
        EXPECT_FALSE(QuickSubmissionMode);
        EXPECT_EQ(WaitDialogInstance(), nullptr);
        // The list looks as before.
        EXPECT_EQ(database.ModeFilter(), tdatenmodul::ModeManual);
        EXPECT_EQ(database.FilterFlags(), tdatenmodul::FlagOnlySelected);
        // A click reaches the window again.
        bool clicked = false;
        QPushButton probe(&window);
        QObject::connect(&probe, &QPushButton::clicked, [&clicked] { clicked = true; });
        probe.show();
        QTest::mouseClick(&probe, Qt::LeftButton);
        EXPECT_TRUE(clicked);
        window.hide();
    }
    datenmodul = nullptr;
}
