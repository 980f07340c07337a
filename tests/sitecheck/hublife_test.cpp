// The hub and the validator live on their own: a hub made again, a validator
// that outlives the hub, a validator opened over the modal hub.
#include "common/inifile.h"
#include "sitecheck/actionselect.h"
#include "sitecheck/checkini.h"
#include "sitecheck/chkmain.h"
#include "sitecheck/engine/urltree.h"
#include "sitecheck/strelv.h"
#include "sitecheck/texteditor.h"
#include "sitecheck/valmain.h"
#include "sitecheck/valoptions.h"
#include "sitecheck/tempeditorsettings.h"
#include "support/loopbackserver.h"
#include "support/messagerecorder.h"
#include "support/tempdataroot.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QFile>
#include <QListWidget>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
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
