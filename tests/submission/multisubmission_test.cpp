/*
 * Drives the two multiple-submission windows, one fed from a list of addresses and one from
 * project files, over a database of sample search services. The fixture's context replaces the
 * section switch and the submission window with lambdas, so a submission ends in the recorded
 * `sent` list and no request goes out. Message texts are collected by the recorder, while an input
 * box is answered by a handler that must be queued before the click that opens it. A typical test
 * picks one of the `rdGrpAuswahl` choices, starts the run and compares the jobs, the messages and
 * the ticks left behind.
 */
#include "data/datenmodul.h"
#include "common/safefile.h"
#include "common/format.h"
#include "common/stringtable.h"
#include "data/projectdata.h"
#include "submission/detailmulti.h"
#include "submission/expressmulti.h"
#include "submission/multisubmission.h"
#include "support/sampledetails.h"
#include "servicefixture.h"
#include "support/loopbackserver.h"
#include "support/fifowatchdog.h"
#include "support/messagerecorder.h"
#include "support/screenshot.h"
#include "ui/uitest.h"

#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QRadioButton>

#include <QStyle>
#include <QStyleOptionFrame>
#include <gtest/gtest.h>

using namespace vt;
using vt::test::LoopbackServer;
using vt::test::ServerReply;

namespace {

// Answers the next input box with text.
void answerInput(const QString &text)
{
    // The handler has to be registered before the click that opens the box, because the modal box
    // would otherwise wait for a user. A failed ASSERT leaves this lambda, not the test that
    // called the helper.
    test::onNextModal([text](QWidget *modal) {
        auto *input = qobject_cast<QInputDialog *>(modal);
        ASSERT_NE(input, nullptr);
        input->setTextValue(text);
        input->accept();
    });
}

// `root` is declared first, so it is built before the database object and destroyed after it.
class MultiSubmission : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The sample services are written before `DataModuleCreate` is called on them. Their host
        // is the one the expected request URLs start with. A failed ASSERT in `SetUp` keeps the
        // test body from running.
        test::makeSubmissionDatabase(StandardDatabaseFolder(), QStringLiteral("http://svc.example.com"));
        ASSERT_TRUE(db.DataModuleCreate());
        db.SetModeFilter(tdatenmodul::ModeAutomatic); // the page shows no selection and no filter
        context.Datenmodul = &db;
        context.ProjectStatus = &status;
        context.ShowSection = [this](int section) { sections << section; };
        // Stands in for the submission window: it keeps a copy of the jobs and reports success.
        // Each call replaces `sent` and a run that is refused leaves it as it was, so a second run
        // in one test needs a `sent.clear()` first.
        context.RunSubmissionWindow = [this](const TEnginesZuSenden &jobs, TStatusbericht *) {
            sent = jobs;
            return true;
        };
    }
    // Keeps the order of the jobs, so comparing the result with a list also checks the order of
    // sending.
    QStringList sentUrls() const
    {
        QStringList urls;
        for (const TEineEngine &job : sent)
            urls << job.RequestURL;
        return urls;
    }

    test::TempDataRoot root;
    test::MessageRecorder messages;
    tdatenmodul db;
    TStatusbericht status;
    TMultiSubmissionContext context;
    TEnginesZuSenden sent;
    QList<int> sections;
};

// Writes one project file with one entry per website. A list of two therefore gives a single file
// holding two websites, which the detail window treats differently from two files.
void saveProjects(const QString &path, const QList<TProjektDetails> &websites)
{
    TVTProjectContainer container;
    container.FileName = path;
    for (const TProjektDetails &details : websites)
        container.Add().ProjektDetails = details;
    ASSERT_TRUE(container.Save());
}

} // namespace

TEST_F(MultiSubmission, ExpressSendsEachUrlWithTheAddressToEverySearchEngine)
{
    tfrmexpressmulti window(nullptr, context);
    // The third address has no scheme. It still counts as a document, but its jobs carry
    // "fehler!!!" in place of the address, encoded as fehler%21%21%21.
    for (const char *url : {"http://a.example.com/", "http://b.example.com/", "c.example.com"})
        window.lstURLs->addItem(QString::fromLatin1(url));
    // Choice 0 does not go by the ticks: the jobs expected below include the service at /unticked.
    window.rdGrpAuswahl[0]->click();

    answerInput(QStringLiteral("me@example.org"));
    window.btnAnmeldungStarten->click();

    // The services left out are named in the question.
    EXPECT_TRUE(messages.texts.contains(QStringLiteral(
        "You have selected 3 documents for submission to 2 engines. This corresponds to 6 transfers. Continue?\n\n")
        + SkippedServicesNote({"NoMethod", "Paid"})));
    // The check above builds its expected text with the same function, so the wording is spelled
    // out here once. Otherwise a changed note would pass unnoticed.
    EXPECT_EQ(SkippedServicesNote({"NoMethod", "Paid"}),
              "Left out: 2 search service(s) that charge for a submission, take manual submission only or lack what a "
              "request needs: NoMethod, Paid.");
    // Jobs are grouped by service and then follow the order of the list: 2 services times 3
    // addresses give the 6 transfers named in the question.
    EXPECT_EQ(sentUrls(), (QStringList{
        "http://svc.example.com/get?src=vt&title=&url=http%3A%2F%2Fa.example.com%2F&cat=",
        "http://svc.example.com/get?src=vt&title=&url=http%3A%2F%2Fb.example.com%2F&cat=",
        "http://svc.example.com/get?src=vt&title=&url=fehler%21%21%21&cat=",
        "http://svc.example.com/unticked?url=http%3A%2F%2Fa.example.com%2F",
        "http://svc.example.com/unticked?url=http%3A%2F%2Fb.example.com%2F",
        "http://svc.example.com/unticked?url=fehler%21%21%21"}));
    EXPECT_EQ(sections, QList<int>{5});

    // The sample address left as it is sends nothing.
    sent.clear();
    // Without the clearing above, the six jobs of the first run would still be in `sent` and the
    // check for emptiness would fail.
    answerInput(QStringLiteral("anonymous@example.com"));
    window.btnAnmeldungStarten->click();
    EXPECT_TRUE(messages.texts.last().startsWith(QStringLiteral("You need an URL and an email address")));
    EXPECT_TRUE(sent.isEmpty());
}

// A redirect counts as reachable and keeps its own address, not that of its target. Of the three
// links, 200 and 301 stay and 404 goes, hence "3 - 2 - 1" in the message.
TEST_F(MultiSubmission, ExpressCheckKeepsReachableAddressesOnly)
{
    LoopbackServer server;
    server.setReply("/ok", ServerReply::text(200, "OK", "x"));
    server.setReply("/moved", ServerReply::redirect(301, "http://elsewhere.example.com/"));
    server.setReply("/gone", ServerReply::text(404, "Not Found", ""));
    tfrmexpressmulti window(nullptr, context);
    // The dead link stands in the middle, so its removal must not make the check skip the entry
    // that moves up into its place.
    for (const char *path : {"/ok", "/gone", "/moved"})
        window.lstURLs->addItem(server.url(QString::fromLatin1(path)));

    window.show();
    window.aPruefenExecute();
    test::saveScreenshot(&window, QStringLiteral("expressmulti"));

    // `item(1)` is null in a shorter list, so a wrong count has to end the test here.
    ASSERT_EQ(window.lstURLs->count(), 2);
    EXPECT_EQ(window.lstURLs->item(0)->text(), server.url("/ok"));
    EXPECT_EQ(window.lstURLs->item(1)->text(), server.url("/moved"));
    EXPECT_EQ(messages.texts.last(), QStringLiteral("Links checked: 3 - Valid links: 2 - Invalid/Deleted links: 1"));
}

TEST_F(MultiSubmission, DetailSendsTheCompleteFilesAndNamesTheOthers)
{
    // The trailing slash is needed, as file names are appended directly to `folder`, both here and
    // in the expected message.
    const QString folder = root.filePath(QStringLiteral("sites/"));
    QDir().mkpath(folder);
    TProjektDetails second = completeDetails();
    second.setTitle(QStringLiteral("Second"));
    TProjektDetails noCity = completeDetails();
    noCity.setCity({});
    saveProjects(folder + QStringLiteral("a.sit"), {completeDetails()});
    saveProjects(folder + QStringLiteral("b.sit"), {second});
    saveProjects(folder + QStringLiteral("c.sit"), {noCity});
    // Both websites in this file are complete, yet it is not submitted: of the four files c.sit
    // and d.sit count as the "2 invalid details files", which leaves a.sit and b.sit.
    saveProjects(folder + QStringLiteral("d.sit"), {completeDetails(), second});

    tfrmdetailmulti window(nullptr, context);
    ASSERT_TRUE(window.FillProjectList(folder));
    ASSERT_EQ(window.lstKenndaten->count(), 4);
    window.show();
    test::saveScreenshot(&window, QStringLiteral("detailmulti"));
    window.rdGrpAuswahl[0]->click();
    window.btnStartenClick();

    ASSERT_GE(messages.texts.size(), 3);
    EXPECT_TRUE(messages.texts.at(0).startsWith(QStringLiteral("Error xx1901")));
    // Only the file with the missing city is named in this question; d.sit is not in the list.
    EXPECT_EQ(messages.texts.at(1), QStringLiteral("These files contained errors and were not submitted:\n\n") + folder
                                        + QStringLiteral("c.sit\n\nDo you wish to continue?"));
    EXPECT_TRUE(messages.texts.at(2).startsWith(
              QStringLiteral("You have selected 2 website(s) for submission to 2 search engines (2 invalid details "
                             "files). This corresponds to 4 transfers. Continue?\n\nLeft out: ")));
    // Two websites times two services give four jobs. The first service takes both websites before
    // the second one starts, so entries 0 and 1 differ in their folder.
    ASSERT_EQ(sent.size(), 4);
    EXPECT_EQ(sent.at(0).ReplySubDir, QStringLiteral("My Site"));
    EXPECT_EQ(sent.at(1).ReplySubDir, QStringLiteral("Second"));
    // The query encodes a space as a plus sign and the colon and slashes of the address as percent
    // codes.
    EXPECT_TRUE(sent.at(0).RequestURL.contains(QStringLiteral("title=My+Site&url=http%3A%2F%2Fmy.example.com%2F&cat=shops")));
    EXPECT_EQ(sections, QList<int>{5});
}

namespace {

// The room QLineEdit gives its placeholder: the field's contents less its
// frame and the two-pixel margin on either side.
bool placeholderShowsWhole(const QLineEdit *edit)
{
    // Rebuilds the style option a line edit uses to draw itself, then asks the style for the
    // contents rectangle. The widget's rectangle must be its final one, so callers show the window
    // first.
    QStyleOptionFrame frame;
    frame.initFrom(edit);
    frame.rect = edit->rect();
    frame.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, edit);
    frame.midLineWidth = 0;
    frame.state |= QStyle::State_Sunken;
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &frame, edit);
    const QMargins text = edit->textMargins();
    // The 4 is the two-pixel margin on both sides: contents 200 pixels wide without text margins
    // have room for a hint of 196 pixels.
    return edit->fontMetrics().horizontalAdvance(edit->placeholderText())
        <= contents.width() - text.left() - text.right() - 4;
}

} // namespace

// What a fresh window says before anything is loaded, in each language; its
// hints show whole at the window's first size.
TEST_F(MultiSubmission, FreshWindowsShowClearStates)
{
    const StringTable express(QStringLiteral("expressmulti"));
    const StringTable detail(QStringLiteral("detailmulti"));
    for (int language : {LangEnglish, LangGerman, LangFrench}) {
        LanguageDispatcher::instance().setActiveLanguage(language);
        // The windows are built after the language is switched, so this covers the texts a new
        // window starts with and not the relabelling of an open one.
        tfrmexpressmulti expressWindow(nullptr, context);
        EXPECT_TRUE(expressWindow.rdGrpAuswahl[0]->isChecked()); // a choice stands preselected
        EXPECT_FALSE(expressWindow.edtAuswahldatei->isEnabled());
        EXPECT_EQ(expressWindow.StatusBar[0]->text(), Format(express.text("UrlCount"), 0));
        expressWindow.show();
        EXPECT_TRUE(placeholderShowsWhole(expressWindow.edTextdatei)) << language;
        test::saveScreenshot(&expressWindow, QStringLiteral("expressmulti_fresh_%1").arg(language));

        tfrmdetailmulti detailWindow(nullptr, context);
        // A field without focus takes no typing, so its hint has to tell the user how the folder
        // gets there.
        EXPECT_EQ(detailWindow.edQuellVerzeichnis->focusPolicy(), Qt::NoFocus);
        EXPECT_EQ(detailWindow.edQuellVerzeichnis->placeholderText(), detail.text("FolderPlaceholder"));
        detailWindow.show();
        EXPECT_TRUE(placeholderShowsWhole(detailWindow.edQuellVerzeichnis)) << language;
        test::saveScreenshot(&detailWindow, QStringLiteral("detailmulti_fresh_%1").arg(language));
    }
    // The dispatcher is one shared instance. English is restored because the checks below and
    // later tests would otherwise meet French texts.
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);

    tfrmexpressmulti expressWindow(nullptr, context);
    messages.clear();
    expressWindow.btnAnmeldungStarten->click(); // no URL yet: no address asked
    EXPECT_EQ(messages.texts, QStringList{express.text("ST_1")});

    tfrmdetailmulti detailWindow(nullptr, context);
    messages.clear();
    detailWindow.aRefreshExecute(); // no folder chosen yet
    detailWindow.btnStartenClick();
    // The same text is expected twice, once from the refresh and once from the start, each of
    // which has to notice the missing folder by itself.
    EXPECT_EQ(messages.texts, (QStringList{detail.text("ST_9"), detail.text("ST_9")}));
}

TEST_F(MultiSubmission, DetailNamesTheFilesWhenNoneIsUsable)
{
    const QString folder = root.filePath(QStringLiteral("broken/"));
    QDir().mkpath(folder);
    TProjektDetails noCity = completeDetails();
    noCity.setCity({});
    saveProjects(folder + QStringLiteral("c.sit"), {noCity});
    tfrmdetailmulti window(nullptr, context);
    ASSERT_TRUE(window.FillProjectList(folder));
    window.rdGrpAuswahl[0]->click();
    messages.clear();
    window.btnStartenClick(); // goes on past the list of failed files
    // One message names the failed file and the next says that none is left. Opening messages were
    // cleared before the start, so the count is exact.
    ASSERT_EQ(messages.texts.size(), 2);
    EXPECT_TRUE(messages.texts.at(0).contains(folder + QStringLiteral("c.sit")));
    EXPECT_EQ(messages.texts.at(1), StringTable(QStringLiteral("detailmulti")).text("NoUsableFile"));
    EXPECT_TRUE(sent.isEmpty());
}

// A run from a selection file changes the ticks for its time; afterwards the
// user's own come back, also when "aktuell.suc" could not be replaced and
// still holds an older selection. The failed save is said.
TEST_F(MultiSubmission, TheUsersTicksComeBackAfterAFailedSaveOfTheSelection)
{
    // Number 7 is missing here, and it is the one service the selection file ticks. The two
    // selections share no tick, so neither can be mistaken for the other.
    const QList<int> own{1, 2, 3, 4, 5, 8};
    const auto ticked = [this] {
        QList<int> out;
        for (const ServiceRecord &s : db.AllServices())
            if (s.Ausgewaehlt)
                out << s.Nr;
        return out;
    };
    ASSERT_EQ(ticked(), own);
    SelectionBlock onlyUnticked;
    // Slots count from 0 and services from 1: service 7 goes into slot 6 and is the one set to
    // ticked.
    for (int nr = 1; nr <= 8; ++nr)
        onlyUnticked.setSlot(nr - 1, nr, nr == 7);
    const QString choice = root.filePath(QStringLiteral("choice.suc"));
    // Both files get the same bytes. If the ticks were restored from the stale "aktuell.suc",
    // service 7 alone would be ticked at the end and the comparison with `own` would fail.
    for (const QString &path : {choice, tdatenmodul::CurrentSelectionPath()}) {
        QFile file(path); // "aktuell.suc" holds the older selection
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(onlyUnticked.toBytes());
    }
    // Returning false makes a step fail. Just the final rename onto "aktuell.suc" is refused, so
    // the old file stays in place while other file steps go through.
    filestep::SetHook([](const char *step, const QString &path) {
        return !(QByteArray(step) == "rename" && path.endsWith(QLatin1String("aktuell.suc")));
    });
    // The hook is shared by the whole process, so the guard removes it even when an ASSERT leaves
    // the test early.
    const auto unhook = qScopeGuard([] { filestep::SetHook({}); });

    tfrmexpressmulti window(nullptr, context);
    window.lstURLs->addItem(QStringLiteral("http://a.example.com/"));
    window.rdGrpAuswahl[1]->click();
    window.edtAuswahldatei->setText(choice);
    answerInput(QStringLiteral("me@example.org"));
    window.btnAnmeldungStarten->click();

    // Service 7 alone gets the address, which shows that the chosen file did take effect during
    // the run.
    EXPECT_EQ(sentUrls(), QStringList{"http://svc.example.com/unticked?url=http%3A%2F%2Fa.example.com%2F"});
    EXPECT_EQ(ticked(), own);
    ASSERT_FALSE(messages.texts.isEmpty());
    EXPECT_TRUE(messages.texts.first().startsWith(QStringLiteral("The current selection of search services could not be saved: ")))
        << messages.texts.first().toStdString();
}

// A pipe named as the selection file is refused with its reason, not as a
// file that is missing; nothing is sent.
TEST_F(MultiSubmission, ASelectionFileThatIsAPipeIsNamedWithItsReason)
{
    const QString pipe = root.filePath(QStringLiteral("choice.suc"));
    // Opening a pipe for reading can block until a writer turns up, so the kind of file has to be
    // found out before it is read. The watchdog reports at the end whether a read took place.
    test::FifoWatchdog watchdog(pipe);
    tfrmdetailmulti detail(nullptr, context);
    const QString folder = root.filePath(QStringLiteral("sites/"));
    QDir().mkpath(folder);
    saveProjects(folder + QStringLiteral("a.sit"), {completeDetails()});
    ASSERT_TRUE(detail.FillProjectList(folder));
    tfrmexpressmulti express(nullptr, context);
    express.lstURLs->addItem(QStringLiteral("http://a.example.com/"));

    // Both windows are started with the same pipe, and each has to give the reason once, hence the
    // count of 2 below.
    express.rdGrpAuswahl[1]->click();
    express.edtAuswahldatei->setText(pipe);
    answerInput(QStringLiteral("me@example.org"));
    express.btnAnmeldungStarten->click();
    detail.rdGrpAuswahl[1]->click();
    detail.edtAuswahldatei->setText(pipe);
    detail.btnStartenClick();

    const QString told = QStringLiteral("%1 was not read: it is no ordinary file but a device, a pipe or a folder.")
                             .arg(QDir::toNativeSeparators(pipe));
    EXPECT_EQ(messages.texts.count(told), 2) << messages.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_FALSE(watchdog.released()) << "the selection file was read from a pipe";
}
