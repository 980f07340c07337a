// The Submission Assistant with the real browser engine against a loopback
// server that records what the page sends.
#include "submission/browseranmeldung.h"

#include "common/globvars.h"
#include "common/inifile.h"
#include "common/savefailures.h"
#include "common/settingsstore.h"
#include "data/datenmodul.h"
#include "data/projectdata.h"
#include "ui/uitest.h"
#include "support/fulldisk.h"
#include "support/loopbackserver.h"
#include "support/messagerecorder.h"
#include "support/sampledetails.h"
#include "support/screenshot.h"
#include "support/servicedbfixture.h"
#include "support/tempdataroot.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QSet>
#include <QToolBar>
#include <QToolButton>
#include <QMenuBar>
#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace vt;
using test::ServerReply;
using State = AssistantNodeState;

namespace {

// The header list is replaced as a whole, so Content-Type is the only header set here. Naming the
// charset makes the browser decode the body as UTF-8. Pages take the default 200; the error pages
// pass their own status and reason, for example 404 with "Not Found".
ServerReply html(const QByteArray &body, int status = 200, const QByteArray &reason = "OK")
{
    ServerReply reply = ServerReply::text(status, reason, body);
    reply.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    return reply;
}

// application/x-www-form-urlencoded as a browser writes it.
QByteArray formEncoded(const QList<QPair<QString, QString>> &fields)
{
    QByteArray out;
    for (const auto &[name, value] : fields) {
        // Each pair writes at least '=', so out is empty only before the first pair, and no stray
        // '&' can lead the body.
        if (!out.isEmpty())
            out += '&';
        // A space first becomes %20 and then '+'. A plus sign in the value is already %2B by then,
        // so the two cannot be confused. '*' is left as it is, as browsers do. Example: "?a=1&b=2"
        // becomes "%3Fa%3D1%26b%3D2".
        out += name.toUtf8().toPercentEncoding("*-._").replace("%20", "+") + '='
               + value.toUtf8().toPercentEncoding("*-._").replace("%20", "+");
    }
    // Qt counts '~' as unreserved and leaves it alone, while form encoding escapes it, so it is
    // replaced last. The separators contain no '~' and are not touched.
    return out.replace('~', "%7E");
}

// Characters that break a value pasted unescaped into a script: double quotes, a closing script
// tag and the line separator U+2028. The umlaut, the euro sign and '&' check the encoding on the
// way to the server.
const QString kTitle = QString::fromUtf8("He said \"hi\" </script> \u2028 Zürich € & more");

// Every test starts with a loopback server, a temporary data folder holding ten services, and an
// assistant that is already shown. The test bodies call the action methods directly, which return
// once the action is finished, and then compare the recorded requests, the node states and the two
// reports.
class AssistantTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The timeout is a global setting, so the old value is kept and put back in TearDown. A
        // short one keeps the test with the hanging reply brief.
        savedTimeout = RegistryEintraege.IDTimeOut;
        RegistryEintraege.IDTimeOut = 2;
        // The cat field is preset to 'x', so a test can see that the fill empties a text field for
        // which there is no value.
        server.setReply("/alpha", html("<form action='/post-alpha' method='post'><input name='title'>"
                                       "<input name='url'><input name='description'><input name='cat' value='x'>"
                                       "</form>"));
        // Both forms have a title field. Filling or sending the first one by mistake shows up as a
        // wrong field value or a post to /wrong.
        server.setReply("/beta", html("<form name='search' action='/wrong' method='post'><input name='title'></form>"
                                      "<form action='/post-beta' method='post'><input name='title'></form>"));
        // The page has a single form, so 7 can only match it by name, not by position. Both
        // selects start with a chosen option: cat has '4', which should survive the fill, and
        // greet has '0', which the fill should change to '1'.
        server.setReply("/gamma", html("<form name='7' action='/post-gamma' method='post'><input name='title'>"
                                       "<select name='cat'><option value=''>--</option><option value='1'>Art"
                                       "</option><option value='4' selected>Arts</option></select>"
                                       "<select name='greet'><option value='0' selected>Mrs</option>"
                                       "<option value='1'>Mr</option></select></form>"));
        server.setReply("/delta", html("<form action='/post-delta' method='post'><input name='title'></form>"));
        server.setReply("/eps", html("<form action='/post-eps' method='post'><input name='title'></form>"));
        // The service's address leads to a page with a usable form, but under another address than
        // the one in the database.
        server.setReply("/zeta-old", ServerReply::redirect(302, server.url("/zeta-new").toUtf8()));
        server.setReply("/zeta-new", html("<form action='/post-zeta' method='post'><input name='title'></form>"));
        // The controls are named after members of the form object, and a control named submit
        // hides the form's own submit method. The script also replaces submit on the prototype and
        // on the form, so a call to either goes to /trap. The _blank target and window.open try to
        // move the work to another window.
        server.setReply("/eta", html("<form name='f' action='/post-eta' method='post' target='_blank'><input name='title'>"
                                     "<input name='submit' value='s'><input name='name' value='n'>"
                                     "<input name='length' value='l'><input name='item' value='i'>"
                                     "<input name='elements' value='e'></form>"
                                     "<script>HTMLFormElement.prototype.submit = function () { location.href = "
                                     "'/trap'; }; document.forms[0].submit = function () { location.href = '/trap'; };"
                                     "window.open('/popup');</script>"));
        // This form and the one of /kappa load normally; only the reply to the post is an error,
        // so a fill succeeds and the submission does not.
        server.setReply("/theta", html("<form action='/post-404' method='post'><input name='title'></form>"));
        server.setReply("/iota", html("<form action='/post-hang' method='post'><input name='title'></form>"));
        server.setReply("/kappa", html("<form action='/post-500' method='post'><input name='title'></form>"));
        server.setReply("/post-404", html("no", 404, "Not Found"));
        server.setReply("/post-500", html("no", 500, "Internal Server Error"));
        ServerReply hang;
        hang.hang = true;
        server.setReply("/post-hang", hang);
        // Paths without a reply of their own, such as /post-alpha, get this page with status 200,
        // which counts as a successful submission.
        server.setDefaultReply(html("<p>Thank you</p>"));

        // The trailing slash is cut off because the addresses below add their own: %1/alpha would
        // otherwise contain two. arg() replaces every %1 in the text with this base.
        QString u = server.url(QStringLiteral("/"));
        u.chop(1);
        // dbd links a detail number to a control name; a part after the semicolon does not belong
        // to the name, as 'title;80' fills the control title. Some rows are there for one test
        // only: Eps has no form number, Delta maps an email control its page lacks, and eta maps
        // details to the awkward control names. triggers holds extra SQL that a derived fixture
        // may add beforehand.
        test::makeServiceDatabase(StandardDatabaseFolder(), QStringLiteral(R"(
INSERT INTO dba (Nr, Name, NurManuell, ManuellURL, FormNumber) VALUES
 (1, 'Alpha', 1, '%1/alpha', 1), (2, 'Beta', 1, '%1/beta', 2), (3, 'Gamma', 1, '%1/gamma', 7),
 (4, 'Delta', 1, '%1/delta', 1), (5, 'Eps', 1, '%1/eps', NULL), (6, 'Zeta', 1, '%1/zeta-old', 1),
 (7, 'eta', 1, '%1/eta', 1), (8, 'Theta', 1, '%1/theta', 1), (9, 'Iota', 1, '%1/iota', 1),
 (10, 'Kappa', 1, '%1/kappa', 1);
INSERT INTO dbd (EngineID, FeldNrInZembrat, FeldNameInEngine) VALUES
 (1, 1, 'title;80'), (1, 2, 'url;255'), (1, 4, 'description;'), (1, 7, 'cat'),
 (2, 1, 'title'), (3, 1, 'title'), (3, 7, 'cat'), (3, 10, 'greet'), (4, 1, 'title'), (4, 15, 'email;60'), (5, 1, 'title'), (6, 1, 'title'),
 (7, 1, 'title'), (7, 11, 'submit'), (7, 8, 'name'), (7, 9, 'length'), (7, 12, 'item'),
 (8, 1, 'title'), (9, 1, 'title'), (10, 1, 'title');
)").arg(u),
                                   triggers);
        // A failure here ends SetUp and the test body is not run. TearDown still runs, and copes
        // with an assistant that was never made.
        ASSERT_TRUE(module.DataModuleCreate());
        TProjektDetails details = completeDetails();
        details.setTitle(kTitle);
        details.setURL(QStringLiteral("http://my.example.com/?a=1&b=2"));
        details.setDescriptionLong(QStringLiteral("long 'desc' <b>"));
        project.ProjektDetails = details;
        // The global pointer refers to a member of this fixture, so TearDown has to clear it
        // before the fixture is gone.
        RunStatusReport = &run;
        assistant = std::make_unique<TfrmBrowserAnmeldung>(&module, &project);
        assistant->SetServices(module.AllServices());
        assistant->show();
        QTest::qWait(20); // activation selects the first service
    }
    void TearDown() override
    {
        // The assistant goes first, while the module, the project and the run report it works with
        // still exist.
        assistant.reset();
        RunStatusReport = nullptr;
        RegistryEintraege.IDTimeOut = savedTimeout;
    }

    // Gives the first row with exactly this text, or -1. Tests also use the -1 to show that a node
    // was removed.
    int rowOf(const QString &name) const
    {
        for (int i = 0; i < assistant->NodeCount(); ++i) {
            if (assistant->NodeText(i) == name)
                return i;
        }
        return -1;
    }
    // The row is looked up anew on each call, since deleting a node shifts the ones below it.
    void select(const QString &name) { assistant->SelectNode(rowOf(name)); }
    State state(const QString &name) const { return assistant->NodeState(rowOf(name)); }
    // Runs a script function in the page now loaded. If the call fails, the test is marked failed
    // but goes on with an invalid value, which reads as an empty string; an expected empty field
    // therefore cannot hide a failed call.
    QVariant page(const QString &function)
    {
        QVariant result;
        EXPECT_TRUE(assistant->wbBrowser->CallScript(function, QJsonValue(), &result, 10000));
        return result;
    }
    // The form index counts from 0, while the FormNumber in the database counts from 1: FormNumber
    // 2 is form 1 here. The name goes into the script as it is, so it must not contain an
    // apostrophe.
    QString fieldValue(const QString &name, int form = 0)
    {
        return page(QStringLiteral("function () { return document.forms[%1].elements['%2'].value; }")
                        .arg(form)
                        .arg(name))
            .toString();
    }
    // Page loads are GET requests and are left out, so the size of the list is the number of forms
    // sent so far, in the order in which the server recorded them.
    QList<test::RecordedRequest> posts() const
    {
        QList<test::RecordedRequest> out;
        for (const test::RecordedRequest &r : server.requests()) {
            if (r.method == "POST")
                out << r;
        }
        return out;
    }

    // Filled by the constructor of a derived fixture, because SetUp already hands it to the
    // database.
    QStringList triggers;
    test::LoopbackServer server;
    test::TempDataRoot root;
    test::MessageRecorder messages;
    tdatenmodul module;
    TVTProjectData project;
    // The report of the program run, kept apart from project.Status. A successful submission adds
    // an entry to both.
    TStatusbericht run;
    // Declared after the module and the project whose addresses it is given, so it is also
    // destroyed before them if TearDown has not already done so.
    std::unique_ptr<TfrmBrowserAnmeldung> assistant;
    int savedTimeout = 60;
};

} // namespace

TEST_F(AssistantTest, FillAndTransferPostExactlyTheDetailsAndRecordTheSubmission)
{
    EXPECT_EQ(assistant->SelectedRow(), 0);
    // Ten is the number of rows that SetUp inserts into dba.
    EXPECT_EQ(assistant->StatusPanels[2]->text(), QStringLiteral("Submitted: 0 of 10"));
    // The fill loads the service's page itself; no navigation is needed before it.
    assistant->aFillSelectedExecute();
    EXPECT_EQ(state("Alpha"), State::Open);
    // One entry for each of the four dbd rows with EngineID 1.
    EXPECT_EQ(assistant->FieldList().size(), 4);
    EXPECT_EQ(fieldValue("title"), kTitle);
    // In Qt a null string equals an empty one, so this holds for an empty field. The page had
    // preset it to 'x'.
    EXPECT_EQ(fieldValue("cat"), QString()); // the category is the user's choice in the page
    test::saveScreenshot(assistant.get(), QStringLiteral("submission_assistant_filled"));
    EXPECT_TRUE(posts().isEmpty());

    // Returns only after the server's reply has been judged, so the requests and the state can be
    // read straight away.
    assistant->aSubmitExecute();
    ASSERT_EQ(posts().size(), 1);
    EXPECT_EQ(posts()[0].path, QByteArray("/post-alpha"));
    // The whole body is compared, so an extra, missing or reordered field fails the test. The
    // emptied category is still sent, as "cat=".
    EXPECT_EQ(posts()[0].body, formEncoded({{"title", kTitle},
                                            {"url", "http://my.example.com/?a=1&b=2"},
                                            {"description", "long 'desc' <b>"},
                                            {"cat", ""}}));
    EXPECT_EQ(state("Alpha"), State::Submitted);
    EXPECT_EQ(assistant->StatusPanels[2]->text(), QStringLiteral("Submitted: 1 of 10"));
    ASSERT_EQ(project.Status.Count(), 1);
    const TStatusberichtItem &item = project.Status.GetItem(0);
    EXPECT_EQ(item.Suchdienst, QStringLiteral("Alpha"));
    EXPECT_EQ(item.Details.Fehlermeldung, QStringLiteral("OK (manually)"));
    EXPECT_EQ(item.Details.EngineNr, 1);
    EXPECT_EQ(item.Details.Fehlercode, 0);
    EXPECT_EQ(item.Details.URLAnmeldeseite, server.url("/alpha"));
    // A submission leaves its trace in four places: the project's report, the run report, the
    // project's changed mark and the service's date of last registration.
    EXPECT_EQ(run.Count(), 1);
    EXPECT_TRUE(project.Geaendert);
    EXPECT_TRUE(module.Service(1)->ZuletztRegistriert.isValid());
    EXPECT_TRUE(messages.texts.isEmpty());
}

TEST_F(AssistantTest, FormsAreChosenByNumberAndByName)
{
    select("Beta"); // the second form
    assistant->aFillSelectedExecute();
    // The first form has a title field too, so its staying empty shows that the fill went into the
    // second form alone.
    EXPECT_EQ(fieldValue("title", 0), QString());
    EXPECT_EQ(fieldValue("title", 1), kTitle);
    assistant->aSubmitExecute();
    select("Gamma"); // FormNumber 7 is the name of the only form
    assistant->aFillSelectedExecute();
    assistant->aSubmitExecute();
    ASSERT_EQ(posts().size(), 2);
    EXPECT_EQ(posts()[0].path, QByteArray("/post-beta"));
    EXPECT_EQ(posts()[1].path, QByteArray("/post-gamma"));
    EXPECT_EQ(state("Beta"), State::Submitted);
    EXPECT_EQ(state("Gamma"), State::Submitted);
}

// The category is the user's pick in the page: a select the program has no
// value for keeps the page's choice and is sent with it; one it has a value
// for takes it.
TEST_F(AssistantTest, ASelectWithoutAValueKeepsThePagesChoice)
{
    select("Gamma");
    assistant->aFillSelectedExecute();
    EXPECT_EQ(state("Gamma"), State::Open);
    // There is no value for detail 7, and the select keeps '4'. The text field cat on Alpha's page
    // is emptied in the same case. For greet there is a value, so '0' becomes '1'.
    EXPECT_EQ(fieldValue("cat"), QStringLiteral("4"));
    EXPECT_EQ(fieldValue("greet"), QStringLiteral("1"));
    assistant->aSubmitExecute();
    ASSERT_EQ(posts().size(), 1);
    EXPECT_EQ(posts()[0].body, formEncoded({{"title", kTitle}, {"cat", "4"}, {"greet", "1"}}));
}

TEST_F(AssistantTest, AMissingFieldFailsTheFillButThePartlyFilledFormIsSent)
{
    select("Delta");
    assistant->aFillSelectedExecute();
    // The page has no email control, which fails the fill as a whole, yet the title was written
    // before or despite that. A failed fill does not bar the submission, and a good reply then
    // turns the state to Submitted.
    EXPECT_EQ(state("Delta"), State::Failed);
    EXPECT_EQ(fieldValue("title"), kTitle);
    assistant->aSubmitExecute();
    ASSERT_EQ(posts().size(), 1);
    EXPECT_EQ(state("Delta"), State::Submitted);
}

// The page does contain a form, but a service whose FormNumber is NULL is not given the first one
// as a default. Both the fill and the submission fail, and nothing reaches the server.
TEST_F(AssistantTest, NoFormNumberMatchesNoForm)
{
    select("Eps");
    assistant->aFillSelectedExecute();
    EXPECT_EQ(state("Eps"), State::Failed);
    select("Eps");
    assistant->aSubmitExecute();
    EXPECT_EQ(state("Eps"), State::Failed);
    EXPECT_TRUE(posts().isEmpty());
    EXPECT_EQ(project.Status.Count(), 0);
}

TEST_F(AssistantTest, ARedirectedSubmissionPageIsNotTheRequestedPage)
{
    select("Zeta");
    assistant->aFillSelectedExecute();
    // The page at the new address loaded without error and its form would match; the differing
    // address alone leads to the message. The submission checks again, hence the second message
    // and no post.
    EXPECT_EQ(messages.texts, QStringList({"The requested page was not loaded!"}));
    assistant->aSubmitExecute();
    EXPECT_EQ(messages.texts.size(), 2);
    EXPECT_TRUE(posts().isEmpty());
}

TEST_F(AssistantTest, FailedRepliesMarkTheServiceFailedAndRecordNothing)
{
    for (const char *name : {"Theta", "Kappa"}) {
        select(QLatin1String(name));
        assistant->aFillSelectedExecute();
        assistant->aSubmitExecute();
        EXPECT_EQ(state(QLatin1String(name)), State::Failed) << name;
    }
    // The forms were sent, so both posts are counted. Only the error status of the reply makes the
    // submission a failure, and then neither the reports nor the date change.
    EXPECT_EQ(posts().size(), 2);
    EXPECT_EQ(project.Status.Count(), 0);
    EXPECT_EQ(run.Count(), 0);
    EXPECT_FALSE(module.Service(8)->ZuletztRegistriert.isValid());
}

TEST_F(AssistantTest, AHangingReplyTimesOutWhileTheWindowStaysResponsive)
{
    select("Iota");
    assistant->aFillSelectedExecute();
    // Each flag starts with the value the test does not expect, so the test also fails if the
    // timer below never fires.
    bool busy = false, fillEnabled = true, stopEnabled = false, exitEnabled = false;
    // Fires inside aSubmitExecute, which keeps handling events while it waits. 500 ms lies well
    // before the timeout, so the submission is still under way. Filling and submitting must be off
    // then, while stop and exit stay usable.
    QTimer::singleShot(500, assistant.get(), [&] {
        busy = assistant->Busy();
        fillEnabled = assistant->aFillSelected->isEnabled() || assistant->aSubmitAll->isEnabled();
        stopEnabled = assistant->StopAction->isEnabled();
        exitEnabled = assistant->aExit->isEnabled();
    });
    QElapsedTimer clock;
    clock.start();
    assistant->aSubmitExecute();
    // The lower bound is set below the timeout of 2 to allow for timer tolerance; it shows that
    // the action really waited for the reply.
    EXPECT_GE(clock.elapsed(), 1500);
    EXPECT_TRUE(busy);
    EXPECT_FALSE(fillEnabled);
    EXPECT_TRUE(stopEnabled);
    EXPECT_TRUE(exitEnabled);
    EXPECT_EQ(state("Iota"), State::Failed);
    EXPECT_EQ(project.Status.Count(), 0);
    EXPECT_FALSE(assistant->Busy());
    EXPECT_TRUE(assistant->aFillSelected->isEnabled());
}

TEST_F(AssistantTest, DeletingTheNodeOrClosingMidSubmissionIsSafe)
{
    select("Iota");
    assistant->aFillSelectedExecute();
    // The tree item is deleted while the submission waits for its reply, and the wait is then
    // stopped. The action has to unwind without using the deleted item, and must not record
    // anything.
    QTimer::singleShot(300, assistant.get(), [&] {
        delete assistant->tvURLs->topLevelItem(rowOf("Iota"));
        assistant->StopExecute();
    });
    assistant->aSubmitExecute();
    EXPECT_EQ(rowOf("Iota"), -1);
    EXPECT_EQ(project.Status.Count(), 0);

    select("Kappa");
    assistant->aFillSelectedExecute();
    ServerReply hanging;
    hanging.hang = true;
    // Iota's row is gone by now, so Kappa's target is made to hang instead. This has to happen
    // before the form is sent.
    server.setReply("/post-500", hanging);
    QTimer::singleShot(300, assistant.get(), [&] { assistant->close(); });
    assistant->aSubmitExecute();
    EXPECT_TRUE(assistant->isVisible()); // closes once the action has unwound
    // Gives the postponed close a chance to run in the event loop.
    QTest::qWait(50);
    EXPECT_FALSE(assistant->isVisible());
    EXPECT_EQ(assistant->result(), QDialog::Accepted);
    EXPECT_EQ(project.Status.Count(), 0);
}

TEST_F(AssistantTest, HostileControlNamesAndOverriddenSubmitCannotDerailThePage)
{
    select("eta");
    assistant->aFillSelectedExecute();
    // The fill has to find the form and its fields even though controls named name, length, item
    // and elements hide the form's own properties.
    EXPECT_EQ(state("eta"), State::Open);
    assistant->aSubmitExecute();
    ASSERT_EQ(posts().size(), 1);
    EXPECT_EQ(posts()[0].path, QByteArray("/post-eta"));
    // No dbd row maps the control elements, so it is sent with the page's own value 'e'; the other
    // five carry the project's details.
    EXPECT_EQ(posts()[0].body, formEncoded({{"title", kTitle}, {"submit", "Dr."}, {"name", "Ann"},
                                            {"length", "Lee"}, {"item", "Lee Ltd"}, {"elements", "e"}}));
    EXPECT_EQ(state("eta"), State::Submitted);
    // A call to one of the replaced submit functions or an opened window would appear among the
    // recorded requests.
    for (const test::RecordedRequest &r : server.requests()) {
        EXPECT_NE(r.path, QByteArray("/trap"));
        EXPECT_NE(r.path, QByteArray("/popup"));
    }
}

TEST_F(AssistantTest, SubmitAllAsksAboutResubmittingAndRemembersTheAnswer)
{
    // Replaces the list of ten with two services that have not been submitted, so the first run
    // has nothing to ask.
    assistant->SetServices({*module.Service(1), *module.Service(3)});
    assistant->aSubmitAllExecute();
    EXPECT_TRUE(messages.texts.isEmpty());
    EXPECT_EQ(posts().size(), 2);
    EXPECT_EQ(state("Alpha"), State::Submitted);
    EXPECT_EQ(state("Gamma"), State::Submitted);
    EXPECT_EQ(run.Count(), 2);

    // Answers are queued before the action, and the recorder gives them to the questions as they
    // come up. Cancel ends the run without sending anything.
    messages.answers << MsgCancel;
    assistant->aSubmitAllExecute();
    EXPECT_EQ(messages.texts, QStringList({"Resubmit completed forms?"}));
    EXPECT_EQ(posts().size(), 2);

    // No together with a ticked box is kept as two settings: the question is remembered, and the
    // answer is not to resubmit.
    messages.answers << MsgNo;
    messages.checks << true;
    assistant->aSubmitAllExecute();
    EXPECT_EQ(messages.texts.size(), 2);
    EXPECT_TRUE(assistant->RememberResubmit());
    EXPECT_FALSE(assistant->DoResubmit());
    EXPECT_EQ(posts().size(), 2);

    assistant->aSubmitAllExecute(); // remembered: nothing asked, nothing resubmitted
    EXPECT_EQ(messages.texts.size(), 2);
    EXPECT_EQ(posts().size(), 2);

    assistant->aExitExecute();
    IniFile ini(SettingsFilePath());
    ASSERT_TRUE(ini.load());
    // Each default is the opposite of the expected value, so an entry missing from the file fails
    // the test. RememberDelete is expected as a stored false even though that question was never
    // asked.
    EXPECT_TRUE(ini.readBool("Browser", "RememberResubmit", false));
    EXPECT_FALSE(ini.readBool("Browser", "DoResubmit", true));
    EXPECT_FALSE(ini.readBool("Browser", "RememberDelete", true));
}

// The box that stops a question from coming back speaks the user's
// language, with a letter of its own beside the question's buttons.
TEST_F(AssistantTest, TheDontShowAgainBoxSpeaksTheUsersLanguage)
{
    const StringTable global(QStringLiteral("global"));
    const struct {
        int language;
        const char *caption;
    } cases[] = {{LangEnglish, "&Do not show this message again."},
                 {LangGerman, "&Meldung nicht mehr zeigen."},
                 {LangFrench, "Ne plus &afficher ce message."}};
    for (const auto &c : cases) {
        LanguageDispatcher::instance().setActiveLanguage(c.language);
        messages.checkCaptions.clear();
        // The No keeps Alpha in the list, and the box stays unticked, so the question comes up
        // again for the next language.
        messages.answers << MsgNo;
        select("Alpha");
        assistant->aDeleteURLExecute();
        ASSERT_EQ(messages.checkCaptions.size(), 1);
        EXPECT_EQ(messages.checkCaptions.first(), QString::fromUtf8(c.caption));
        // The letter after '&' becomes an Alt shortcut: "&Meldung nicht mehr zeigen." gives Alt+M.
        // It has to differ from the letters of Yes and No in the same language, or the key would
        // be ambiguous.
        const QKeySequence letter = QKeySequence::mnemonic(messages.checkCaptions.first());
        EXPECT_FALSE(letter.isEmpty());
        for (const char *button : {"BtnYes", "BtnNo"})
            EXPECT_NE(letter, QKeySequence::mnemonic(global.text(QString::fromLatin1(button)))) << button;
    }
    // The language belongs to the whole process, so it is set back for the tests that follow.
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
    EXPECT_EQ(assistant->NodeCount(), 10);
}

// Answers the user asked to be remembered that cannot be stored as the
// Assistant closes are said at once; its place alone waits for the end of
// the program, where all windows' places are said in one message.
TEST_F(AssistantTest, RememberedAnswersThatCannotBeStoredAreSaidAtOnce)
{
    const StringTable global(QStringLiteral("global"));
    // The reason both messages are expected to carry: the settings file's path, followed by the
    // text for a file that exceeds the size limit.
    const QString why = QDir::toNativeSeparators(SettingsFilePath()) + QStringLiteral(": ")
                        + global.text(QStringLiteral("SaveFileTooBig"));
    messages.answers << MsgYes;
    // The ticked box gives the assistant an answer to store; without one, a failed save at closing
    // would say nothing yet, as the second window shows.
    messages.checks << true;
    select("Alpha");
    assistant->aDeleteURLExecute();
    ASSERT_TRUE(assistant->RememberDelete());
    messages.clear();
    {
        // The limit applies only while this object lives, so the block ends it right after the
        // exit.
        const test::FileSizeLimit fullDisk(16);
        assistant->aExitExecute();
    }
    EXPECT_EQ(messages.texts, QStringList{global.text(QStringLiteral("AnswersNotStored")).arg(why)});

    // Nothing is asked in this second window, so only its place is left to store and its exit
    // stays silent.
    TfrmBrowserAnmeldung again(&module, &project);
    again.show();
    messages.clear();
    {
        const test::FileSizeLimit fullDisk(16);
        again.aExitExecute();
    }
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(u'\n').toStdString();
    // Two windows have failed to store their place by now, yet a single message with a single
    // reason is expected.
    TellWindowPlaceFailures();
    EXPECT_EQ(messages.texts, QStringList{global.text(QStringLiteral("WindowPlacesNotStored")).arg(why)});
}

TEST_F(AssistantTest, SubmitAllMarksPagesThatDidNotLoadAndGoesOn)
{
    // The two services that fail come first, so Beta's submission shows that the run went on after
    // them.
    assistant->SetServices({*module.Service(6), *module.Service(5), *module.Service(2)});
    assistant->aSubmitAllExecute();
    EXPECT_EQ(state("Zeta"), State::Failed);
    EXPECT_EQ(state("Eps"), State::Failed);
    EXPECT_EQ(state("Beta"), State::Submitted);
    // Zeta's redirect brings up a message when it is filled alone; in a run over the list it only
    // marks the node.
    EXPECT_TRUE(messages.texts.isEmpty());
    EXPECT_EQ(project.Status.Count(), 1);
}

TEST_F(AssistantTest, DeleteAndClearAskUnlessRemembered)
{
    select("Alpha");
    assistant->aFillSelectedExecute();
    messages.answers << MsgNo;
    assistant->aClearFormExecute();
    EXPECT_EQ(fieldValue("title"), kTitle);
    messages.answers << MsgYes;
    // The box is ticked only with the second answer, so the first question has not been remembered
    // and both appear in the list below.
    messages.checks << true;
    assistant->aClearFormExecute();
    EXPECT_EQ(fieldValue("title"), QString());
    EXPECT_TRUE(assistant->RememberClearForm());
    EXPECT_EQ(messages.texts, QStringList({"Delete all entries in the form fields?", "Delete all entries in the form fields?"}));

    messages.clear();
    // The remembered answer covers clearing the form only; deleting a service still asks each
    // time.
    messages.answers << MsgNo;
    assistant->aDeleteURLExecute();
    EXPECT_EQ(assistant->NodeCount(), 10);
    messages.answers << MsgYes;
    assistant->aDeleteURLExecute();
    EXPECT_EQ(assistant->NodeCount(), 9);
    EXPECT_EQ(rowOf("Alpha"), -1);
    EXPECT_EQ(messages.texts.size(), 2);
}

TEST_F(AssistantTest, ListFilesLoadMarkMissingServicesAndSave)
{
    const QString path = root.filePath("list.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Mixes surrounding spaces, both kinds of line ends and an empty line. The second name
    // contains quotes that would change a query if pasted into its text; it has to be looked up as
    // a plain name and come out as missing.
    file.write("  Gamma \r\n\r\nNobody' OR '1'='1\nAlpha\n");
    file.close();
    ASSERT_TRUE(assistant->LoadList(path));
    // Three nodes from four lines: the empty one is skipped, and the spaces around Gamma are
    // trimmed.
    ASSERT_EQ(assistant->NodeCount(), 3);
    EXPECT_EQ(assistant->NodeText(0), QStringLiteral("Gamma"));
    EXPECT_EQ(state("Gamma"), State::Open);
    EXPECT_EQ(state("Nobody' OR '1'='1"), State::Missing);
    select("Gamma");
    assistant->aFillSelectedExecute();
    EXPECT_EQ(fieldValue("title"), kTitle);

    EXPECT_FALSE(assistant->LoadList(root.filePath("none.txt")));
    // A file that cannot be read leaves the loaded list as it was and brings one message.
    EXPECT_EQ(assistant->NodeCount(), 3);
    EXPECT_EQ(messages.texts.size(), 1);

    const QString saved = root.filePath("saved.txt");
    ASSERT_TRUE(assistant->SaveList(saved));
    QFile back(saved);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    // The saved file holds the trimmed names, one to a line with a plain line feed, and keeps the
    // service that is missing from the database.
    EXPECT_EQ(back.readAll(), QByteArray("Gamma\nNobody' OR '1'='1\nAlpha\n"));

    // A failed save says the writer's reason.
    messages.clear();
    const QString nowhere = root.filePath("no/folder/list.txt");
    EXPECT_FALSE(assistant->SaveList(nowhere));
    EXPECT_EQ(messages.texts, QStringList{"The list file could not be saved: " + QDir::toNativeSeparators(nowhere)
                                          + ": the folder does not exist"});
}

TEST_F(AssistantTest, ADraggedValueGoesIntoTheFieldWhereItIsReleased)
{
    select("Alpha");
    // Loads the page without filling it, so the fields start empty.
    assistant->aNavigateExecute();
    // The rectangle is relative to the visible part of the page, which is the kind of point
    // InsertValueAt is given here.
    const QVariantList box = page(QStringLiteral(
        "function () { const r = document.forms[0].elements['url'].getBoundingClientRect(); return [r.x, r.y]; }"))
                                 .toList();
    ASSERT_EQ(box.size(), 2);
    // Four pixels inwards, so that the point lies within the field and not on its edge.
    const QPoint inside(int(box[0].toDouble()) + 4, int(box[1].toDouble()) + 4);
    EXPECT_TRUE(assistant->InsertValueAt(inside, QStringLiteral("dragged")));
    EXPECT_EQ(fieldValue("url"), QStringLiteral("dragged"));
    EXPECT_EQ(fieldValue("title"), QString());
    // A point with no field under it inserts nothing and reports false.
    EXPECT_FALSE(assistant->InsertValueAt(QPoint(700, 500), QStringLiteral("nowhere")));
}

TEST_F(AssistantTest, AMouseClickOnAServiceEnablesItsCommands)
{
    // The mouse makes a row current before it selects it; the commands must
    // follow the selection, as they do for the arrow keys.
    const int row = rowOf(QStringLiteral("Gamma"));
    // Row 0 is already selected by the activation, so only another row makes the click change the
    // selection.
    ASSERT_GT(row, 0);
    QTreeWidgetItem *item = assistant->tvURLs->topLevelItem(row);
    const QRect rect = assistant->tvURLs->visualItemRect(item);
    // The item's rectangle is in viewport coordinates, so the click goes to the viewport and not
    // to the tree widget itself.
    QTest::mouseClick(assistant->tvURLs->viewport(), Qt::LeftButton, {}, rect.center());
    ASSERT_EQ(assistant->SelectedRow(), row);
    // Gamma has services above and below it in the list, so the commands for the previous and the
    // next service must both be enabled.
    for (QAction *a : {assistant->aNavigate, assistant->aFillSelected, assistant->aSubmit, assistant->aClearForm,
                       assistant->aFirst, assistant->aPrior, assistant->aNext})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
}

TEST_F(AssistantTest, TheServiceMenuFollowsTheSelectionWithoutItsListCommands)
{
    // Positions used below: the five entries are 0 to 4, the separator is 5, "All" is 6 and "None"
    // is 7. The menu and the list of numbers are declared before the dialog that uses them, so
    // they outlive it.
    QMenu menu;
    for (const char *text : {"Details", "Set", "Clear", "Home", "Submission"})
        menu.addAction(QLatin1String(text));
    menu.addSeparator();
    menu.addAction(QStringLiteral("All"));
    menu.addAction(QStringLiteral("None"));
    QList<int> current;
    TfrmBrowserAnmeldung other(&module, &project);
    other.SetServiceMenu(&menu, [&](int nr) { current << nr; });
    // The order given is the order of the list, so the step to the next service goes from 3 to 1,
    // and the callback receives the service's number, not its row.
    other.SetServices({*module.Service(3), *module.Service(1)});
    other.show();
    QTest::qWait(20);
    EXPECT_FALSE(menu.actions().at(6)->isVisible());
    EXPECT_TRUE(menu.actions().at(4)->isVisible());
    other.aNextExecute();
    EXPECT_EQ(current.last(), 1);
    // The menu is only borrowed: the entry hidden while the assistant is open is shown again when
    // it exits.
    other.aExitExecute();
    EXPECT_TRUE(menu.actions().at(6)->isVisible());
}

// The assistant's web view draws its first page after the window is shown;
// the assistant stays the modal window, in its place, and its exec() goes on.
TEST_F(AssistantTest, TheFirstPageKeepsTheAssistantModalAndInItsPlace)
{
    assistant.reset(); // made and run as the program does, below
    TfrmBrowserAnmeldung other(&module, &project);
    other.SetServices(module.AllServices());
    bool ran = false, goesOn = false;
    // Runs inside exec(), whatever became of the modality, so a regression
    // fails instead of waiting for a modal window.
    QTimer::singleShot(0, &other, [&] {
        ran = true;
        EXPECT_EQ(QApplication::activeModalWidget(), &other);
        // Taken before the first page is drawn, to be compared with the geometry afterwards.
        const QRect place = other.geometry();
        // Activation selects the first service.
        EXPECT_TRUE(QTest::qWaitFor([&] { return other.SelectedRow() == 0; }, 5000));
        other.aFillSelectedExecute();
        QVariant title;
        EXPECT_TRUE(other.wbBrowser->CallScript(
            QStringLiteral("function () { return document.forms[0].elements['title'].value; }"), QJsonValue(), &title,
            10000));
        EXPECT_EQ(title.toString(), kTitle);
        EXPECT_TRUE(other.isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), &other);
        EXPECT_EQ(other.geometry(), place);
        // This second timer can fire only if exec() still handles events after the page has been
        // drawn. done() then ends exec(), so the test returns from the line below.
        QTimer::singleShot(0, &other, [&] {
            goesOn = true;
            other.done(QDialog::Accepted);
        });
    });
    other.exec();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(goesOn);
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join('\n').toStdString();
}

class AssistantDateFailureTest : public AssistantTest
{
protected:
    // The trigger has to be added in the constructor, because SetUp runs after it and builds the
    // database from the list. It refuses updates of the date column only; other changes to dba go
    // through.
    AssistantDateFailureTest()
    {
        triggers << QStringLiteral("CREATE TRIGGER nodate BEFORE UPDATE OF ZuletztRegistriert ON dba "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
};

TEST_F(AssistantDateFailureTest, AFailedDateWriteShowsAnErrorAndAddsNoEntry)
{
    select("Alpha");
    assistant->aStatusSetzenExecute();
    // When the date cannot be stored, the whole entry is dropped: one error message, no line in
    // either report, and the project is not marked as changed.
    EXPECT_EQ(messages.types, QList<MsgType>({MsgType::Error}));
    EXPECT_EQ(project.Status.Count(), 0);
    EXPECT_EQ(run.Count(), 0);
    EXPECT_FALSE(project.Geaendert);
}

TEST_F(AssistantTest, DragButtonsCarryTheirDetailAndNeverThePassword)
{
    const TProjektDetails &d = project.ProjektDetails;
    // In the order of the buttons, so it needs an entry for each index below kDragButtons. Index 8
    // is the company, which is used further down.
    const QStringList expected = {d.Title(),     d.URL(),      d.DescriptionShort(), d.DescriptionLong(),
                                  d.AKeywords(), d.Firstname(), d.Lastname(),        d.WebmasterEmail(),
                                  d.Company(),   d.Postcode(),  d.City(),            d.Address()};
    for (int i = 0; i < TfrmBrowserAnmeldung::kDragButtons; ++i) {
        EXPECT_EQ(assistant->DragButtons[i]->Value(), expected[i]) << i;
        EXPECT_NE(assistant->DragButtons[i]->Value(), d.password());
    }
    assistant->DragButtons[0]->click(); // from the keyboard
    EXPECT_EQ(QApplication::clipboard()->text(), kTitle);
    EXPECT_TRUE(messages.texts.isEmpty());

    // A press alone does not press the button; an empty detail warns on click.
    QTest::mousePress(assistant->DragButtons[1], Qt::LeftButton);
    QTest::mouseRelease(assistant->DragButtons[1], Qt::LeftButton);
    // Button 1 carries the address; the clipboard still holding the title shows that the press and
    // release copied nothing.
    EXPECT_EQ(QApplication::clipboard()->text(), kTitle);
    // Emptied before the new window is made, so that its button 8 has no value to copy.
    project.ProjektDetails.setCompany(QString());
    TfrmBrowserAnmeldung other(&module, &project);
    other.show();
    QTest::qWait(20);
    other.DragButtons[8]->click();
    EXPECT_EQ(messages.texts,
              QStringList({"This field has not been completed in the 'Details' section. Clipboard is empty!"}));
}

// The whole road by keyboard, from the service list and from the address
// box: Ctrl+N to the next service, Ctrl+G to its page, Ctrl+F fills and
// Ctrl+T transfers; the tool bars' buttons are Tab stops and the menus have
// Alt letters of their own in every language.
TEST_F(AssistantTest, TheRoadByKeyboard)
{
    assistant->activateWindow();
    // Shortcuts work only in the active window, so the keys must not be sent before the activation
    // has arrived.
    ASSERT_TRUE(QTest::qWaitForWindowActive(assistant.get()));
    select("Alpha");
    assistant->tvURLs->setFocus();
    QTest::keyClick(assistant->tvURLs, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(assistant->SelectedRow(), rowOf("Beta"));
    QTest::keyClick(assistant->tvURLs, Qt::Key_P, Qt::ControlModifier);
    ASSERT_EQ(assistant->SelectedRow(), rowOf("Alpha"));
    QTest::keyClick(assistant->tvURLs, Qt::Key_G, Qt::ControlModifier);
    // The current history entry is Alpha's address, so Ctrl+G opened the page of the selected
    // service.
    EXPECT_EQ(assistant->History().value(assistant->HistoryPosition()), server.url("/alpha"));
    assistant->URLs->setFocus();
    // Sent to the edit field inside the address box, which could otherwise take the key for
    // itself; the shortcut has to work from there too.
    QTest::keyClick(assistant->URLs->lineEdit(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !assistant->Busy(); }, 10000));
    EXPECT_EQ(fieldValue("title"), kTitle);
    QTest::keyClick(assistant->URLs->lineEdit(), Qt::Key_T, Qt::ControlModifier);
    // The wait ends when the server has recorded the post.
    ASSERT_TRUE(QTest::qWaitFor([&] { return posts().size() == 1; }, 10000));
    EXPECT_EQ(state("Alpha"), State::Submitted);

    for (QToolBar *bar : assistant->findChildren<QToolBar *>())
        for (QAction *a : bar->actions())
            if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(a)))
                EXPECT_EQ(button->focusPolicy(), Qt::TabFocus) << a->objectName().toStdString();
    for (int language : {LangEnglish, LangGerman, LangFrench}) {
        LanguageDispatcher::instance().setActiveLanguage(language);
        test::saveScreenshot(assistant.get(), QStringLiteral("submission_assistant_%1").arg(language));
        // A new set for each language: a letter may be used again in another language, but not
        // twice within one menu bar.
        QSet<QString> letters;
        for (QAction *menu : assistant->MenuBar->actions()) {
            const QString letter = QKeySequence::mnemonic(menu->text()).toString();
            EXPECT_FALSE(letter.isEmpty()) << menu->text().toStdString();
            EXPECT_FALSE(letters.contains(letter)) << menu->text().toStdString();
            letters << letter;
        }
    }
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
}
