// The hub and the validator live on their own: a hub made again, a validator
// that outlives the hub, a validator opened over the modal hub.
#include "common/inifile.h"
#include "sitecheck/actionselect.h"
#include "sitecheck/checkini.h"
#include "sitecheck/chkmain.h"
#include "sitecheck/engine/urltree.h"
#include "sitecheck/strelv.h"
#include "sitecheck/texteditor.h"
#include "ui/embeddedbrowser.h"
#include "ui/fetchurl.h"
#include "ui/uitest.h"
#include "sitecheck/valmain.h"
#include "sitecheck/valoptions.h"
#include "sitecheck/tempeditorsettings.h"
#include "support/loopbackserver.h"
#include "support/messagerecorder.h"
#include "support/screenshot.h"
#include "support/tempdataroot.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QFile>
#include <QListWidget>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <QUrl>

#include <gtest/gtest.h>

using namespace vt;
using vt::test::LoopbackServer;
using vt::test::MessageRecorder;
using vt::test::ServerReply;
using vt::test::TempDataRoot;
using vt::test::TempSettings;

namespace {

void rememberTools(TfrmActionSelect *chooser, std::initializer_list<int> tools)
{
    for (int t = 0; t < 6; ++t)
        chooser->Button(t)->setChecked(std::find(tools.begin(), tools.end(), t) != tools.end());
    chooser->ckbDefault->setChecked(true);
}

QString writePage(const QTemporaryDir &dir, const QString &name, const QByteArray &text)
{
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return f.fileName();
}

ServerReply html(const QByteArray &body)
{
    ServerReply reply = ServerReply::text(200, "OK", body);
    reply.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    return reply;
}

// Runs steps inside the hub's own modal loop, as the program shows it, and
// ends the loop whatever the steps left.
void inModalHub(TfrmWebsiteKorvexMain &hub, const std::function<void()> &steps)
{
    bool ran = false;
    vt::test::onNextModal([&](QWidget *modal) {
        ran = true;
        EXPECT_EQ(modal, &hub);
        if (modal == &hub)
            steps();
        hub.done(0);
    });
    hub.exec();
    EXPECT_TRUE(ran);
}

// Opens a row of the link checker's list in the validator by a double
// click, as the user does.
TfrmValidator *openRow(const QString &url)
{
    TfrmCheckMain *checker = LinkCheckerWindow();
    if (!checker)
        return nullptr;
    QTableView *view = checker->View();
    const int row = checker->Grid()->RowOf(url);
    if (row < 0)
        return nullptr;
    view->scrollTo(checker->Grid()->index(row, 0));
    const QPoint at = view->visualRect(checker->Grid()->index(row, 0)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    return ValidatorWindow();
}

} // namespace

TEST(SiteCheckerHubLife, TheValidatorRunsAgainInAHubMadeAgainAndOutlivesIt)
{
    TempDataRoot root;
    TempSettings settings;
    MessageRecorder boxes;
    {
        IniFile ini(CheckIniPath());
        TValidatorOptions o;
        o.CompleteCheck();
        o.HTMLVersion = QStringLiteral("HTML_4");
        WriteValidatorOptions(ini, o);
        ini.save();
    }
    QTemporaryDir site;
    const QString page = writePage(site, QStringLiteral("index.html"), "<p bogus=1>x</p>\n");

    // Leaving the hub and coming back: every visit runs the validator again.
    for (int visit = 0; visit < 2; ++visit) {
        TfrmWebsiteKorvexMain hub;
        rememberTools(hub.ActionSelect(), {2});
        ASSERT_TRUE(hub.OpenFile(page));
        ASSERT_TRUE(hub.ReportTabs()->isTabVisible(1)) << visit;
        TfrmResults *results = ValidatorHubResults();
        ASSERT_NE(results, nullptr);
        EXPECT_TRUE(hub.ReportTabs()->widget(1)->isAncestorOf(results));
        EXPECT_EQ(results->Messages().size(), 1u) << visit;
        ASSERT_NE(ValidatorWindow(), nullptr);
        EXPECT_EQ(ValidatorWindow()->PageList, &hub.FileList());
        if (visit == 0) {
            // A message of the tab opens its page in the validator.
            const THTMLMessage message = results->Messages().front();
            emit results->GoToMessage(message, false);
            EXPECT_TRUE(ValidatorWindow()->isVisible());
            EXPECT_EQ(ValidatorWindow()->DocumentName(), message.FileName);
            ValidatorWindow()->close();
        }
    }

    // The validator window stays and no longer reaches the hub's page list.
    TfrmValidator *validator = ValidatorWindow();
    ASSERT_NE(validator, nullptr);
    EXPECT_EQ(validator->PageList, nullptr);
    EXPECT_EQ(ValidatorHubResults(), nullptr);
    ASSERT_TRUE(validator->OpenDocument(page));
    EXPECT_EQ(validator->ValidateDocument(), 1);
    EXPECT_EQ(validator->Results()->Messages().size(), 1u);
    delete validator;
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();
}

TEST(SiteCheckerHubLife, AValidatorOpenedFromTheModalHubTakesInput)
{
    TempDataRoot root;
    TempSettings settings;
    MessageRecorder boxes;
    QTemporaryDir site;
    const QString page = writePage(site, QStringLiteral("index.html"), "<p>x</p>\n");
    TfrmWebsiteKorvexMain hub;
    hub.setWindowModality(Qt::ApplicationModal);
    hub.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &hub);

    hub.OpenInValidator(QUrl::fromLocalFile(page).toString());
    TfrmValidator *validator = ValidatorWindow();
    ASSERT_NE(validator, nullptr);
    EXPECT_TRUE(validator->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), validator);
    EXPECT_TRUE(validator->DocumentOpen);

    // Closed, the hub takes input again.
    validator->close();
    EXPECT_EQ(QApplication::activeModalWidget(), &hub);
    hub.hide();
    delete validator;
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();
}

TEST(SiteCheckerHubLife, ACancelledRunLeavesNoTreeNodeOnFreedRecords)
{
    TempDataRoot root;
    MessageRecorder boxes;
    LoopbackServer server;
    ServerReply page = ServerReply::text(200, "OK", "<a href=\"a.html\">a</a><a href=\"b.html\">b</a>");
    page.headers = {{"Content-Type", "text/html"}};
    server.setReply("/", page);
    ServerReply slow = page;
    slow.delayMs = 200;
    server.setDefaultReply(slow);

    TfrmWebsiteKorvexMain hub;
    rememberTools(hub.ActionSelect(), {1});
    ASSERT_TRUE(hub.OpenURL(server.url("/")));
    TURLTreeModel *tree = hub.URLTreeModel();
    const QModelIndex siteLinks = tree->RootIndex();
    ASSERT_EQ(tree->rowCount(siteLinks), 3);

    // The next check frees the records the tree was drawn from; cancelled,
    // it leaves the tree empty rather than pointing at them.
    QTimer::singleShot(50, &hub, [&] {
        ASSERT_NE(hub.ProgressBox(), nullptr);
        hub.ProgressBox()->btCancel->click();
    });
    hub.Inspect(1);
    EXPECT_EQ(tree->rowCount(siteLinks), 0);
    EXPECT_FALSE(hub.aOpenFromTree->isEnabled());

    // A full run draws it again; its nodes open what the grid holds now.
    hub.Inspect(1);
    ASSERT_EQ(tree->rowCount(siteLinks), 3);
    hub.URLTree()->setCurrentIndex(tree->index(0, 0, siteLinks));
    EXPECT_TRUE(hub.aOpenFromTree->isEnabled());
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();
}

// The validator opened from the hub's list stays the window that takes
// input when its preview first shows a web view, and stays where it was;
// closed, it hands control back to the hub.
TEST(SiteCheckerHubLife, PreviewKeepsTheValidatorModalOverTheHubAndInItsPlace)
{
    TempDataRoot root;
    TempSettings settings;
    MessageRecorder boxes;
    LoopbackServer server;
    server.setReply("/", html("<title>Home</title><p id=t>home</p>"));
    TfrmWebsiteKorvexMain hub;
    rememberTools(hub.ActionSelect(), {1});
    hub.resize(900, 600);
    inModalHub(hub, [&] {
        ASSERT_TRUE(hub.OpenURL(server.url("/")));
        TfrmValidator *validator = openRow(server.url("/"));
        ASSERT_NE(validator, nullptr);
        ASSERT_TRUE(validator->isVisible());
        ASSERT_EQ(QApplication::activeModalWidget(), validator);
        QApplication::setActiveWindow(validator);
        ASSERT_TRUE(QTest::qWaitForWindowActive(validator));
        const QRect place = validator->geometry();

        QTest::keyClick(validator->Editor()->reScript, Qt::Key_W, Qt::ControlModifier);
        ASSERT_TRUE(validator->aPreview->isChecked());
        ASSERT_NE(validator->Preview(), nullptr);
        ASSERT_TRUE(validator->Preview()->WaitForLoad(0, 15000).loaded());
        QVariant shown;
        ASSERT_TRUE(validator->Preview()->CallScript(
            QStringLiteral("function () { return document.getElementById('t').textContent; }"), {}, &shown, 15000));
        EXPECT_EQ(shown.toString(), QStringLiteral("home"));
        // Whatever the web view did to the native window meanwhile has been
        // handled once the events it posted are done.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_TRUE(validator->isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), validator);
        ASSERT_NE(validator->windowHandle(), nullptr);
        EXPECT_EQ(validator->windowHandle()->modality(), Qt::ApplicationModal);
        EXPECT_TRUE(validator->windowHandle()->isVisible());
        EXPECT_EQ(validator->geometry(), place);
        vt::test::saveScreenshot(validator, QStringLiteral("validator_preview_over_hub"));

        // Back to the text and out: the hub takes input again.
        QTest::keyClick(validator, Qt::Key_W, Qt::ControlModifier);
        EXPECT_FALSE(validator->aPreview->isChecked());
        EXPECT_TRUE(validator->close());
        EXPECT_FALSE(validator->isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), &hub);
    });
    delete ValidatorWindow();
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();
}

// A check of one page lists the pages it links to without reading them; the
// validator fetches such a page when its row is opened, and says why when
// it cannot.
TEST(SiteCheckerHubLife, APageTheCheckDidNotReadIsFetchedForTheValidator)
{
    TempDataRoot root;
    TempSettings settings;
    MessageRecorder boxes;
    LoopbackServer server;
    server.setReply("/index.html", html("<a href=\"about.html\">about</a><a href=\"gone.html\">gone</a>"));
    server.setReply("/about.html", html("<p>about us</p>"));
    server.setReply("/gone.html", html("<p>here for the check</p>"));
    TfrmWebsiteKorvexMain hub;
    rememberTools(hub.ActionSelect(), {1});
    hub.resize(900, 600);
    inModalHub(hub, [&] {
        ASSERT_TRUE(hub.OpenURL(server.url("/index.html")));
        const QString about = server.url("/about.html");
        ASSERT_EQ(hub.FileList().IndexOf(about), -1); // listed, not read
        const int before = server.requestCount();
        TfrmValidator *validator = openRow(about);
        ASSERT_NE(validator, nullptr);
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();
        EXPECT_GT(server.requestCount(), before);
        EXPECT_TRUE(validator->isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), validator);
        EXPECT_EQ(validator->DocumentName(), about);
        EXPECT_EQ(validator->Editor()->reScript->text(), QStringLiteral("<p>about us</p>"));
        EXPECT_TRUE(validator->DocumentFile.isEmpty());
        EXPECT_EQ(validator->ValidateDocument(), 0);

        // Gone since the check: the user is told which page and why, and
        // the open page stays.
        boxes.clear();
        server.setReply("/gone.html", ServerReply::text(404, "Not Found", "no"));
        validator->close();
        EXPECT_EQ(QApplication::activeModalWidget(), &hub);
        openRow(server.url("/gone.html"));
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_TRUE(boxes.texts[0].contains(server.url("/gone.html"))) << boxes.texts[0].toStdString();
        EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("404"))) << boxes.texts[0].toStdString();
        EXPECT_FALSE(validator->isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), &hub);

        // A server that does not answer: the wait window's Cancel ends the
        // fetch, and nothing opens or is said.
        boxes.clear();
        ServerReply hang = html("<p>never</p>");
        hang.hang = true;
        server.setReply("/gone.html", hang);
        bool cancelled = false;
        const int asked = server.requestCount();
        vt::test::onNextModal([&](QWidget *modal) {
            auto *wait = qobject_cast<TfrmFetchURL *>(modal);
            EXPECT_NE(wait, nullptr);
            if (!wait)
                return;
            EXPECT_TRUE(server.waitForRequests(asked + 1, 10000)); // the fetch is under way
            cancelled = true;
            QTest::mouseClick(wait->Button1, Qt::LeftButton);
        });
        openRow(server.url("/gone.html"));
        EXPECT_TRUE(cancelled);
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();
        EXPECT_FALSE(validator->isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), &hub);
    });
    delete ValidatorWindow();
}
