/*
 * Drives the Site Checker's windows and dialogs against a loopback web server, or with fake tools
 * that record their calls, and checks what is shown, what is stored and what a new window brings
 * back. Most tests create a TempDataRoot first, so that settings land in a folder of their own,
 * then a MessageRecorder and the server, choose tools with rememberTools() and open a URL. Modal
 * dialogs and menus block their caller, so the code that works them is queued before the call that
 * opens them. A test that changes the language sets it back to English.
 */
#include "common/globvars.h"
#include "common/inifile.h"
#include "common/stringtable.h"
#include "sitecheck/checkini.h"
#include "sitecheck/engineseditor.h"
#include "sitecheck/popularity.h"
#include "sitecheck/actionselect.h"
#include "sitecheck/checkeroptionspage.h"
#include "sitecheck/listeditor.h"
#include "sitecheck/chkmain.h"
#include "sitecheck/engine/checkoptions.h"
#include "sitecheck/engine/filelist.h"
#include "sitecheck/engine/linkchecker.h"
#include "sitecheck/engine/urltree.h"
#include "sitecheck/ltmain.h"
#include "sitecheck/sitescanner.h"
#include "sitecheck/strelv.h"
#include "sitecheck/strelvoptions.h"
#include "sitecheck/urldlg.h"
#include "sitecheck/valoptions.h"
#include "support/fifowatchdog.h"
#include "support/fulldisk.h"
#include "support/generatedsite.h"
#include "support/loopbackserver.h"
#include "support/messagerecorder.h"
#include "support/screenshot.h"
#include "support/tempdataroot.h"
#include "support/windowkeys.h"
#include "ui/uitest.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCompleter>
#include <QComboBox>
#include <QSpinBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThread>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QTreeView>
#include <QSplitter>
#include <QIcon>
#include <QMap>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTableWidget>
#include <QSet>

#include <gtest/gtest.h>
#include <gumbo.h>

#include <sys/stat.h>

using namespace vt;
using vt::test::LoopbackServer;
using vt::test::MessageRecorder;
using vt::test::ServerReply;
using vt::test::TempDataRoot;

namespace {

// Assigns the whole header list of the plain-text reply, so the page goes out with this one
// Content-Type.
ServerReply html(const QByteArray &body)
{
    ServerReply reply = ServerReply::text(200, "OK", body);
    reply.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    return reply;
}

// Gives a site of six addresses: the home page, a.html, gone.html, logo.gif, old.html and a mailto
// link. gone.html gets no reply here and comes out as "not found"; old.html leads to a.html. Many
// checks below count on exactly these six rows.
void serveSite(LoopbackServer &server)
{
    server.setReply("/", html("<title>Home &lt;b&gt;</title><a href=\"a.html\">a</a><a href=\"gone.html\">x</a>"
                              "<img src=\"logo.gif\"><a href=\"mailto:me@here\">m</a>"
                              "<a href=\"old.html\">r</a>"));
    server.setReply("/a.html", html("<title>A</title><a href=\"/\">home</a><img src=\"logo.gif\">"));
    // 14400 bytes make the load time easy to check: 14400 times 8 bits at 14400 bits per second
    // are 8.0 seconds.
    server.setReply("/logo.gif", ServerReply::text(200, "OK", QByteArray(14400, 'g')));
    server.setReply("/old.html", ServerReply::redirect(302, "/a.html"));
}

// Presses exactly the given tool buttons of the chooser and remembers them.
void rememberTools(TfrmActionSelect *chooser, std::initializer_list<int> tools)
{
    // Button 0 is All-in-One and 1 to 5 are the single tools, whose report tabs have the index
    // tool minus 1. Buttons not listed are released, so nothing of an earlier call remains.
    for (int t = 0; t < 6; ++t)
        chooser->Button(t)->setChecked(std::find(tools.begin(), tools.end(), t) != tools.end());
    // With the choice remembered, OpenURL() and OpenFile() run the tools without a chooser that
    // the test would have to answer.
    chooser->ckbDefault->setChecked(true);
}

// Five tools that do no work but record the order of their calls, the root and the file list they
// are given. The entries hold a pointer to this object, so it must outlive the hub and stay where
// it is; the tests declare it before the hub.
struct FakeTools {
    QStringList calls;
    QList<TFileList *> lists;
    std::function<void(int, const TToolProgressEvent &)> during;

    std::vector<TSiteTool> tools()
    {
        std::vector<TSiteTool> t(5);
        for (int i = 0; i < 5; ++i) {
            t[i].Name = QStringLiteral("ActChecker");
            t[i].Entry = [this, i](const QString &root, TFileList *files, const TToolStartEvent &start,
                                   const TToolProgressEvent &progress, const TToolEndEvent &, QWidget *parent) {
                calls << QStringLiteral("%1:%2").arg(i + 1).arg(root);
                lists << files;
                start(QStringLiteral("tool %1").arg(i + 1));
                // Tool 1 acts as the link checker, which fills the file list for the tools after
                // it. The list may be null, so it is tested first.
                if (i == 0 && files)
                    files->AddFile(QStringLiteral("http://h/page.html"), "text");
                // Runs inside the tool, while the hub is still busy with it; this is where a test
                // can press Cancel.
                if (during)
                    during(i + 1, progress);
                Q_UNUSED(parent);
            };
        }
        return t;
    }
};

// The in-report links ("#name") of an HTML page, as a browser reads them, that
// lead to no anchor of the page.
QStringList deadInReportLinks(const QByteArray &Html)
{
    // The tree is walked with an explicit list of pending nodes instead of recursion, so deep
    // nesting costs no call stack. The order of the visit does not matter, because links and
    // anchors are compared afterwards.
    GumboOutput *output = gumbo_parse_with_options(&kGumboDefaultOptions, Html.constData(), size_t(Html.size()));
    QSet<QString> anchors;
    QStringList links;
    std::vector<const GumboNode *> pending{output->root};
    while (!pending.empty()) {
        const GumboNode *node = pending.back();
        pending.pop_back();
        // The node's union holds an element for this type; a text or comment node has no
        // attributes to read.
        if (node->type != GUMBO_NODE_ELEMENT)
            continue;
        const GumboElement &e = node->v.element;
        if (const GumboAttribute *id = gumbo_get_attribute(&e.attributes, "id"))
            anchors.insert(QString::fromUtf8(id->value));
        // A name makes an anchor on an A element only, while an id does so on any element.
        if (const GumboAttribute *name = gumbo_get_attribute(&e.attributes, "name"); name && e.tag == GUMBO_TAG_A)
            anchors.insert(QString::fromUtf8(name->value));
        // A link may stand before its anchor, so links are collected here and judged after the
        // walk. The strings are copied, which lets the tree be freed before that.
        if (const GumboAttribute *href = gumbo_get_attribute(&e.attributes, "href"); href && href->value[0] == '#')
            links << QString::fromUtf8(href->value + 1);
        for (unsigned i = 0; i < e.children.length; ++i)
            pending.push_back(static_cast<const GumboNode *>(e.children.data[i]));
    }
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    QStringList dead;
    for (const QString &link : std::as_const(links))
        if (!anchors.contains(link))
            dead << link;
    return dead;
}

void checkEverything()
{
    // Loading first keeps whatever else is in the file through the save below.
    IniFile ini(CheckIniPath());
    ini.load();
    TValidatorOptions o;
    o.CompleteCheck();
    o.HTMLVersion = QStringLiteral("HTML_4");
    WriteValidatorOptions(ini, o);
    ini.save();
}

// The test site served, the hub shown with the link checker and the
// load-time checker chosen, ready to open the site.
struct CheckedSite {
    // The data folder comes first, so it exists when the hub is built. Members are destroyed in
    // reverse, so the hub goes before the server and the folder it uses.
    TempDataRoot root;
    MessageRecorder boxes;
    LoopbackServer server;
    TfrmWebsiteKorvexMain hub;
    CheckedSite()
    {
        serveSite(server);
        hub.resize(1100, 700);
        hub.show();
        rememberTools(hub.ActionSelect(), {1, 3});
    }
};

} // namespace

TEST(SiteCheckerHub, RunsTheLinkCheckerFirstAndThenTheChosenTools)
{
    TempDataRoot root;
    MessageRecorder boxes;
    FakeTools fake;
    TfrmWebsiteKorvexMain hub(nullptr, fake.tools());

    // Remembered "HTML Validator" alone: link checker, then the validator, one tab.
    rememberTools(hub.ActionSelect(), {2});
    ASSERT_TRUE(hub.OpenURL(QStringLiteral("http://h/")));
    EXPECT_EQ(fake.calls, QStringList({"1:http://h/", "2:http://h/"}));
    EXPECT_TRUE(boxes.texts.isEmpty());
    // The link checker ran although it was not chosen, but only the tab of the chosen tool is
    // shown.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(hub.ReportTabs()->isTabVisible(i), i == 1) << i;
    EXPECT_TRUE(hub.aSaveReport->isEnabled());
    EXPECT_EQ(hub.windowTitle(), "Site Checker [http://h/]");

    // Two tools pressed: run 0 with exactly their tabs.
    fake.calls.clear();
    rememberTools(hub.ActionSelect(), {1, 3});
    hub.OpenURL(QStringLiteral("http://h/"));
    EXPECT_EQ(fake.calls, QStringList({"1:http://h/", "3:http://h/"}));
    EXPECT_TRUE(hub.ReportTabs()->isTabVisible(0));
    EXPECT_TRUE(hub.ReportTabs()->isTabVisible(2));
    EXPECT_FALSE(hub.ReportTabs()->isTabVisible(1));

    // All-in-One on a local root never runs the popularity checker.
    fake.calls.clear();
    QTemporaryDir dir;
    rememberTools(hub.ActionSelect(), {0});
    hub.OpenFile(dir.filePath("index.html"));
    // Four of the five tools run: link popularity, tool 4, is left out for a local root.
    EXPECT_EQ(fake.calls.size(), 4);
    EXPECT_FALSE(fake.calls.join(' ').contains("4:"));
    EXPECT_FALSE(hub.ReportTabs()->isTabVisible(3));

    // Link Popularity with "Check only root URL": no link check, no file list.
    fake.calls.clear();
    fake.lists.clear();
    // The root of the last run still counts here. As it is a local folder, asking for tool 4 does
    // nothing until a web address is opened.
    hub.Inspect(4);
    EXPECT_EQ(fake.calls.size(), 0); // the root is local
    rememberTools(hub.ActionSelect(), {4});
    hub.OpenURL(QStringLiteral("http://h/"));
    EXPECT_EQ(fake.calls, QStringList({"4:http://h/"}));
    // One call with a null list: without a link check before it there is no file list to hand
    // over.
    EXPECT_EQ(fake.lists, QList<TFileList *>({nullptr}));
}

TEST(SiteCheckerHub, CancelStopsTheRunBeforeTheNextTool)
{
    TempDataRoot root;
    FakeTools fake;
    TfrmWebsiteKorvexMain hub(nullptr, fake.tools());
    bool stopped = false;
    // Cancel is pressed from inside tool 1, and progress() is then called as a working tool would
    // do to learn of it. The later tools would return at once here, so a wrong call would still be
    // recorded.
    fake.during = [&](int tool, const TToolProgressEvent &progress) {
        if (tool != 1)
            return;
        // While a tool runs only the hub's own parts are disabled, never the box's Cancel.
        ASSERT_NE(hub.ProgressBox(), nullptr);
        EXPECT_TRUE(hub.ProgressBox()->btCancel->isEnabled());
        EXPECT_TRUE(hub.ProgressBox()->isEnabled());
        QTest::mouseClick(hub.ProgressBox()->btCancel, Qt::LeftButton);
        // Starts as true, so a false afterwards comes from the hub.
        bool go = true;
        progress(1, 2, go);
        stopped = !go;
    };
    rememberTools(hub.ActionSelect(), {0});
    hub.OpenURL(QStringLiteral("http://h/"));
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(LinkCheckAborted);
    // All-in-One on a web root has more tools to run; after the cancel the first call is the only
    // one on record.
    EXPECT_EQ(fake.calls, QStringList({"1:http://h/"}));
    // A cancelled run shows no results: every tab is hidden, there is nothing to save, and the
    // progress box is gone.
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(hub.ReportTabs()->isTabVisible(i));
    EXPECT_FALSE(hub.aSaveReport->isEnabled());
    EXPECT_EQ(hub.ProgressBox(), nullptr);
}

TEST(SiteCheckerHub, TheChooserPutsEveryButtonBackWhenCancelled)
{
    TempDataRoot root;
    TfrmActionSelect chooser;
    chooser.Button(5)->setChecked(true);
    chooser.Button(2)->setChecked(true);
    // ShowActionDialog() returns when the dialog closes, so the clicks are queued before it is
    // called.
    vt::test::onNextModal([&](QWidget *) {
        QTest::mouseClick(chooser.Button(0), Qt::LeftButton); // All-in-One releases the others
        EXPECT_FALSE(chooser.Button(5)->isChecked());
        EXPECT_TRUE(chooser.btOK->isEnabled());
        chooser.reject();
    });
    // All-in-One released tools 5 and 2 inside the dialog. Finding them pressed again shows that a
    // cancel restores the state at opening, not the last one.
    EXPECT_FALSE(chooser.ShowActionDialog());
    EXPECT_TRUE(chooser.Button(5)->isChecked());
    EXPECT_TRUE(chooser.Button(2)->isChecked());
    EXPECT_FALSE(chooser.Button(0)->isChecked());
}

TEST(SiteCheckerHub, TheChooserIsWorkedByKeyboard)
{
    TempDataRoot root;
    TfrmActionSelect chooser;
    vt::test::onNextModal([&](QWidget *) {
        // Space presses the tool that has the focus; Enter then confirms the
        // choice instead of pressing that tool again.
        chooser.Button(1)->setFocus();
        QTest::keyClick(chooser.Button(1), Qt::Key_Space);
        EXPECT_TRUE(chooser.Button(1)->isChecked());
        QTest::keyClick(chooser.Button(1), Qt::Key_Return);
        // If Return did not confirm, the dialog would stay open and the test would hang; reject()
        // turns that into a false result.
        if (chooser.isVisible())
            chooser.reject();
    });
    EXPECT_TRUE(chooser.ShowActionDialog());
    EXPECT_TRUE(chooser.Button(1)->isChecked());
}

// Every choice of the chooser has a letter of its own in each language, and
// Return confirms on every opening, whichever button had the focus last.
TEST(SiteCheckerHub, TheChoosersLettersAndReturnConfirmOnEveryOpening)
{
    TempDataRoot root;
    TfrmActionSelect chooser;
    QList<QAbstractButton *> choices;
    for (int t = 0; t < 6; ++t)
        choices << chooser.Button(t);
    // Six tools, the box that remembers the choice, OK and Cancel: nine letters that have to
    // differ.
    choices << chooser.ckbDefault << chooser.btOK << chooser.btCancel;
    for (const int language : {LangEnglish, LangGerman, LangFrench}) {
        LanguageDispatcher::instance().setActiveLanguage(language);
        QSet<QChar> letters;
        for (QAbstractButton *b : choices) {
            const QString text = b->text();
            const qsizetype amp = text.indexOf(u'&');
            ASSERT_TRUE(amp >= 0 && amp + 1 < text.size()) << text.toStdString();
            // Compared in lower case, because Alt with a letter does not tell the cases apart. A
            // letter used twice makes the set smaller than the list.
            letters << text[amp + 1].toLower();
        }
        EXPECT_EQ(letters.size(), choices.size()) << language;
    }
    // Alt+P below is an English letter, so the language has to be back before it is pressed.
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);

    // The remembered choice; the first opening is left by Cancel, by keyboard.
    chooser.Button(3)->setChecked(true);
    // Opens the chooser, runs keys once its window is active and returns the dialog's answer.
    // Without activation the focus and the Alt letters could not be relied on. A dialog that is
    // still open after keys is rejected, which gives false instead of a hang.
    auto opened = [&](const std::function<void()> &keys) {
        vt::test::onNextModal([&](QWidget *) {
            QApplication::setActiveWindow(&chooser);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&chooser));
            keys();
            if (chooser.isVisible())
                chooser.reject();
        });
        return chooser.ShowActionDialog();
    };
    EXPECT_FALSE(opened([&] {
        chooser.btCancel->setFocus();
        QTest::keyClick(chooser.btCancel, Qt::Key_Space);
    }));
    // The next opening starts where it was left; Return confirms.
    bool focusOnCancel = false;
    // The focus is still on Cancel, where Return might be taken as a press of that button; here it
    // has to confirm all the same.
    EXPECT_TRUE(opened([&] {
        focusOnCancel = chooser.focusWidget() == chooser.btCancel;
        QTest::keyClick(chooser.focusWidget(), Qt::Key_Return);
    }));
    EXPECT_TRUE(focusOnCancel);
    // A tool by its letter, then Return.
    EXPECT_TRUE(opened([&] {
        QTest::keySequence(chooser.focusWidget(), QKeySequence(Qt::ALT | Qt::Key_P));
        EXPECT_TRUE(QTest::qWaitFor([&] { return chooser.Button(4)->isChecked(); }, 1000));
        QTest::keyClick(chooser.focusWidget(), Qt::Key_Return);
    }));
    // The letter adds tool 4 to the remembered tool 3 instead of replacing it.
    EXPECT_TRUE(chooser.Button(3)->isChecked() && chooser.Button(4)->isChecked());
}

// At the default size every tool shows on the tool bar, nothing behind its
// extension button, and the chooser's caption has room in its title bar.
TEST(SiteCheckerHub, EveryToolAndTheChoosersCaptionShowInEveryLanguage)
{
    TempDataRoot root;
    TfrmWebsiteKorvexMain hub;
    hub.show();
    auto *toolBar = hub.findChild<QToolBar *>();
    ASSERT_NE(toolBar, nullptr);
    for (const int language : {LangEnglish, LangGerman, LangFrench}) {
        LanguageDispatcher::instance().setActiveLanguage(language);
        // Lets the tool bar lay itself out with the new texts before visibility is read.
        QApplication::processEvents();
        for (QAction *tool : {hub.aChecker, hub.aValidator, hub.aLoadTime, hub.aPopul, hub.aShrinker, hub.aInspect}) {
            QWidget *button = toolBar->widgetForAction(tool);
            ASSERT_NE(button, nullptr);
            EXPECT_TRUE(button->isVisible()) << tool->text().toStdString() << ", language " << language;
            EXPECT_EQ(button->toolTip(), tool->text().remove(u'&')) << language;
        }
        // Qt gives this object name to the button that holds actions for which a tool bar has no
        // room. If there is no such button, the loop body does not run and the visibility checks
        // above carry the test.
        for (auto *extension : toolBar->findChildren<QToolButton *>(QStringLiteral("qt_toolbar_ext_button")))
            EXPECT_FALSE(extension->isVisible()) << language;
        vt::test::saveScreenshot(&hub, QStringLiteral("sitechecker_hub_toolbar_%1").arg(language));

        TfrmActionSelect *chooser = hub.ActionSelect();
        chooser->show();
        // The caption is measured in bold, as many title bars draw it, and 100 pixels are added
        // for whatever else stands in the bar.
        QFont bold = chooser->font();
        bold.setBold(true);
        EXPECT_GE(chooser->width(), QFontMetrics(bold).horizontalAdvance(chooser->windowTitle()) + 100) << language;
        vt::test::saveScreenshot(chooser, QStringLiteral("sitechecker_chooser_%1").arg(language));
        chooser->hide();
    }
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
}

TEST(SiteCheckerHub, ChecksARealSiteAndWritesTheCombinedReport)
{
    CheckedSite site;
    ASSERT_TRUE(site.hub.OpenURL(site.server.url("/")));
    TfrmWebsiteKorvexMain &hub = site.hub;
    LoopbackServer &server = site.server;
    MessageRecorder &boxes = site.boxes;

    TfrmCheckMain *checker = LinkCheckerWindow();
    ASSERT_NE(checker, nullptr);
    const TCheckGrid *grid = checker->Grid();
    // One row for each address of serveSite(), mailto included; column 1 holds the status.
    EXPECT_EQ(grid->RowCount(), 6);
    EXPECT_EQ(grid->Cell(grid->RowOf(server.url("/gone.html")), 1), "not found");
    // The redirected address keeps a row of its own and is marked. Its target a.html appears once
    // in the file list below, not a second time for the redirect.
    EXPECT_TRUE(grid->Info(grid->RowOf(server.url("/old.html")))->Redirected);
    EXPECT_TRUE(hub.ReportTabs()->isTabVisible(0));
    EXPECT_TRUE(hub.ReportTabs()->isTabVisible(2));
    EXPECT_EQ(checker->parentWidget(), hub.ReportTabs()->widget(0));
    // The pages with their text, for the other tools.
    EXPECT_EQ(hub.FileList().Names(), QStringList({server.url("/"), server.url("/a.html")}));
    EXPECT_EQ(hub.URLTreeModel()->rowCount(hub.URLTreeModel()->RootIndex()), 6);

    TfrmLoadTime *loadTime = LoadTimeWindow();
    ASSERT_NE(loadTime, nullptr);
    // The two HTML pages are counted, and the first is selected, so the grid looked at next holds
    // the objects of the home page.
    EXPECT_EQ(loadTime->PageCount(), 2);
    EXPECT_EQ(loadTime->cbURLs->currentText(), server.url("/"));
    const int logo = loadTime->Grid()->RowOf(server.url("/logo.gif"));
    // The figure follows from the size that serveSite() gives the picture and the first speed,
    // 14400.
    EXPECT_EQ(loadTime->Grid()->Cell(logo, 5), "8.0 s");
    EXPECT_EQ(loadTime->Grid()->RowOf(server.url("/gone.html")), -1); // embedded objects only
    hub.ReportTabs()->setCurrentIndex(2);
    vt::test::saveScreenshot(&hub, QStringLiteral("sitechecker_hub_loadtime"));
    hub.ReportTabs()->setCurrentIndex(0);
    vt::test::saveScreenshot(&hub, QStringLiteral("sitechecker_hub"));

    const QString file = site.root.filePath("report.htm");
    // One file takes the reports of both chosen tools. The checks that follow read it as text,
    // since what matters is the markup as written.
    ASSERT_TRUE(hub.SaveReport(file));
    QFile report(file);
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(report.readAll());
    EXPECT_TRUE(text.contains("<meta charset=\"utf-8\">"));
    EXPECT_TRUE(text.contains("Link Checker report"));
    EXPECT_TRUE(text.contains("Load Time Counter report"));
    EXPECT_TRUE(text.contains("#LC"));
    EXPECT_FALSE(text.contains("#LV"));
    EXPECT_TRUE(text.contains("gone.html"));
    EXPECT_TRUE(text.contains("Home &lt;b&gt;")); // a page title stays text
    EXPECT_FALSE(text.contains("<#"));
    // Each section keeps its own anchors: no name twice, no link to a missing one.
    QStringList names;
    for (auto it = QRegularExpression("name=\"([^\"]*)\"").globalMatch(text); it.hasNext();)
        names << it.next().captured(1);
    // A set drops repeated names, so equal sizes mean that no name occurs twice.
    EXPECT_EQ(names.size(), QSet<QString>(names.begin(), names.end()).size()) << names.join(' ').toStdString();
    for (auto it = QRegularExpression("href=\"#([^\"]*)\"").globalMatch(text); it.hasNext();) {
        const QString target = it.next().captured(1);
        EXPECT_TRUE(names.contains(target)) << target.toStdString();
    }

    // The tools keep what their engines last ran with.
    IniFile ini(CheckIniPath());
    ASSERT_TRUE(ini.load());
    // In a fresh data folder these are the values the tools start with; finding them in the file
    // shows that the run stored them.
    EXPECT_EQ(ini.readInteger("LinkCHECKER", "sxLinkChecker1.MaxThreadCount", 0), 15);
    EXPECT_EQ(ReadIniList(ini, "LOADTIMECOUNTER", "sxLinkChecker1.CheckSpeeds", {}).value(0), "14400");

    // A second run keeps the records of one run, not of both.
    const int records = loadTime->Engine()->InfoCount();
    // A tool that appended to its old records would now hold twice the number taken before this
    // call.
    hub.Inspect(3);
    EXPECT_EQ(loadTime->Engine()->InfoCount(), records);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();
}

// Each result list is one stop of the hub's keyboard round: Tab and Ctrl+Tab
// leave it forward, their Shift forms backward, and the tabs of the other
// tools are reached from there without running a tool again.
TEST(SiteCheckerHub, TabLeavesTheResultListsForTheOtherTabs)
{
    CheckedSite site;
    ASSERT_TRUE(site.hub.OpenURL(site.server.url("/")));
    TfrmWebsiteKorvexMain &hub = site.hub;
    LoopbackServer &server = site.server;
    MessageRecorder &boxes = site.boxes;
    QApplication::setActiveWindow(&hub);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&hub));
    ASSERT_NE(LinkCheckerWindow(), nullptr);
    ASSERT_NE(LoadTimeWindow(), nullptr);
    // Taken after the run, so an equal count at the end shows that moving between the tabs sent no
    // request.
    const int requests = server.requestCount();
    // Sends the key to whichever widget has the focus at that moment, because the focus moves with
    // the presses.
    auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        QApplication::processEvents();
    };
    QTabWidget *tabs = hub.ReportTabs();
    for (int tab : {0, 2}) {
        QTableView *list = tab == 0 ? LinkCheckerWindow()->View() : LoadTimeWindow()->View();
        tabs->setCurrentIndex(tab);
        QWidgetList reached;
        // Qt reports Shift+Tab as Key_Backtab, hence the two keys. Entries 0 and 1 of reached are
        // the forward moves, 2 and 3 the backward ones.
        for (const auto &[key, modifiers] : {std::pair{Qt::Key_Tab, Qt::KeyboardModifiers(Qt::NoModifier)},
                                             std::pair{Qt::Key_Tab, Qt::KeyboardModifiers(Qt::ControlModifier)},
                                             std::pair{Qt::Key_Backtab, Qt::KeyboardModifiers(Qt::ShiftModifier)},
                                             std::pair{Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier}}) {
            list->setFocus();
            // A current cell in row 1 makes a wrong step visible: a table that used Tab for its
            // own cells would move it and keep the focus.
            list->setCurrentIndex(list->model()->index(1, 0));
            ASSERT_TRUE(QTest::qWaitFor([list] { return list->hasFocus(); }, 5000)) << tab;
            press(key, modifiers);
            QWidget *next = QApplication::focusWidget();
            EXPECT_TRUE(next && next != list && !list->isAncestorOf(next)) << tab << " " << key << " " << modifiers;
            EXPECT_EQ(list->currentIndex().row(), 1) << tab; // no step from cell to cell
            reached << next;
        }
        // Both forward keys have to land on the same widget, and so do both backward ones. The
        // assertions in the loop guarantee that four entries are there.
        EXPECT_EQ(reached.at(0), reached.at(1)) << tab;
        EXPECT_EQ(reached.at(2), reached.at(3)) << tab;
    }

    // From the link checker's list, Tab comes to the tabs, where an arrow
    // shows the load-time results.
    tabs->setCurrentIndex(0);
    LinkCheckerWindow()->View()->setFocus();
    // Thirty presses bound the loop, so a focus chain that misses the tab bar fails the next
    // assertion instead of going round for ever.
    for (int i = 0; i < 30 && QApplication::focusWidget() != tabs->tabBar(); ++i)
        press(Qt::Key_Tab, Qt::NoModifier);
    ASSERT_EQ(QApplication::focusWidget(), tabs->tabBar());
    // Tab 1 belongs to the validator, which was not chosen; the arrow passes over the hidden tab
    // from 0 to 2.
    press(Qt::Key_Right, Qt::NoModifier);
    EXPECT_EQ(tabs->currentIndex(), 2);
    EXPECT_EQ(server.requestCount(), requests); // nothing ran again
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();
}

// The hierarchy is built while the window's events go on, with the progress
// box; its Cancel keeps the tree as it was.
TEST(SiteCheckerHub, TheHierarchyIsBuiltWhileTheWindowGoesOnAndCancelKeepsTheTree)
{
    TempDataRoot root;
    MessageRecorder boxes;
    LoopbackServer server;
    serveSite(server);
    TfrmWebsiteKorvexMain hub;
    hub.show();
    rememberTools(hub.ActionSelect(), {1});
    ASSERT_TRUE(hub.OpenURL(server.url("/")));
    TURLTreeModel *tree = hub.URLTreeModel();
    ASSERT_EQ(tree->rowCount(tree->RootIndex()), 6); // the list

    // The cancelled round comes first, while the list of six is there to be kept; the second round
    // then builds from that same list.
    for (const bool cancel : {true, false}) {
        QString shown;
        // trigger() below returns when the build has ended. The timer fires from the events
        // handled meanwhile, when the progress box is up.
        QTimer::singleShot(0, &hub, [&] {
            ASSERT_NE(hub.ProgressBox(), nullptr);
            shown = hub.ProgressBox()->lbTool->text();
            vt::test::saveScreenshot(hub.ProgressBox(), QStringLiteral("sitechecker_hierarchy_progress"));
            EXPECT_FALSE(hub.URLTree()->isEnabled()); // only the box takes input
            if (cancel)
                QTest::mouseClick(hub.ProgressBox()->btCancel, Qt::LeftButton);
        });
        hub.aAsHierarchy->trigger();
        EXPECT_EQ(shown, "Processing: URL tree as hierarchy") << cancel;
        EXPECT_EQ(hub.ProgressBox(), nullptr);
        if (cancel) {
            EXPECT_EQ(tree->rowCount(tree->RootIndex()), 6);
            continue;
        }
        ASSERT_EQ(tree->rowCount(tree->RootIndex()), 1); // the home page, its links below it
        // The other five addresses are all linked from the home page: a.html, gone.html, logo.gif,
        // the mailto link and old.html.
        EXPECT_EQ(tree->rowCount(tree->index(0, 0, tree->RootIndex())), 5);
    }
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();
}

// On a site of a few hundred pages the hierarchy is built on a thread of
// its own; Cancel, pressed while the builder is at its tenth page, stops it
// there, and the list stays. Built to the end, the tree holds far more nodes
// than one page's links.
TEST(SiteCheckerHub, TheHierarchyIsBuiltApartAndCancelStopsItsBuilder)
{
    TempDataRoot root;
    MessageRecorder boxes;
    LoopbackServer server;
    const vt::test::GeneratedSite site = vt::test::ServeGeneratedSite(server, 400);
    TfrmWebsiteKorvexMain hub;
    hub.show();
    rememberTools(hub.ActionSelect(), {1});
    ASSERT_TRUE(hub.OpenURL(site.root));
    TURLTreeModel *tree = hub.URLTreeModel();
    const int listed = tree->rowCount(tree->RootIndex());
    ASSERT_GT(listed, 400);

    constexpr int kOnePage = 41; // a page's links (at most 40) and the page
    // Written by the builder's thread and read by the window's, so they are atomic. A negative
    // atCancel means that the tenth page was not reached.
    std::atomic<bool> onWindowThread{false};
    std::atomic<int> atCancel{-1}, last{0};
    QSemaphore resume;
    bool cancel = true;
    // Called with the pages done and the nodes made so far. At page 10 of the first build it notes
    // the node count and waits for resume, which holds the builder still until Cancel has been
    // pressed; without the wait the build could be over before the click.
    hub.OnHierarchyProgress = [&](int rows, int nodes) {
        if (QThread::currentThread() == hub.thread()) {
            onWindowThread = true; // never wait for the thread that presses Cancel
            return;
        }
        last = nodes;
        if (cancel && rows == 10) {
            atCancel = nodes;
            // The wait ends after 60 seconds, so a click that does not come fails the test instead
            // of blocking it.
            resume.tryAcquire(1, 60000);
        }
    };
    bool shownDisabled = false;
    QTimer::singleShot(0, &hub, [&] {
        // Also ends when the handler ran on the window's own thread, because atCancel then stays
        // negative and the wait would last its full minute.
        ASSERT_TRUE(QTest::qWaitFor([&] { return atCancel >= 0 || onWindowThread; }, 60000));
        shownDisabled = hub.ProgressBox() && hub.ProgressBox()->isVisible() && !hub.URLTree()->isEnabled();
        if (hub.ProgressBox())
            QTest::mouseClick(hub.ProgressBox()->btCancel, Qt::LeftButton);
        // Released after the click, so the builder goes on with the cancel already given. It is
        // released without a progress box too, or the builder would be left waiting.
        resume.release();
    });
    hub.aAsHierarchy->trigger();
    EXPECT_FALSE(onWindowThread);
    EXPECT_TRUE(shownDisabled);
    ASSERT_GE(atCancel, 0);
    // The builder may finish the page at hand, which makes at most 41 more nodes.
    EXPECT_LE(last - atCancel, kOnePage) << "nodes made after Cancel";
    EXPECT_EQ(hub.ProgressBox(), nullptr);
    EXPECT_EQ(tree->rowCount(tree->RootIndex()), listed);

    // The second build runs without a stop. atCancel keeps its value from the first one, so the
    // difference taken below is the work that the cancel saved: more than 410 nodes.
    cancel = false;
    hub.aAsHierarchy->trigger();
    EXPECT_FALSE(onWindowThread);
    EXPECT_GT(last - atCancel, 10 * kOnePage) << "a build long enough to be cancelled";
    EXPECT_EQ(tree->NodeCount(), last);
    // Pages hang below other pages in the hierarchy, so its top level is shorter than the list.
    EXPECT_LT(tree->rowCount(tree->RootIndex()), listed);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();
}

TEST(SiteCheckerHub, TheURLTreeSharesItsPicturesAndFitsAddressesToThePanel)
{
    TempDataRoot root;
    MessageRecorder boxes;
    LoopbackServer server;
    const QByteArray first = "/first/folder/with/a/long/name/index.html";
    const QByteArray second = "/second/folder/with/a/long/name/index.html";
    server.setReply("/", html("<a href=\"" + first + "\">1</a><a href=\"" + second + "\">2</a>"
                              "<a href=\"gone.html\">x</a><a href=\"mailto:me@here\">m</a>"));
    // The page lies six folders deep, so six steps up lead to /gone.html, the same broken address
    // that the home page links.
    server.setReply(first, html("<a href=\"/\">home</a><a href=\"../../../../../../gone.html\">x</a>"));
    server.setReply(second, html("<a href=\"/\">home</a>"));
    TfrmWebsiteKorvexMain hub;
    hub.show();
    rememberTools(hub.ActionSelect(), {1});
    ASSERT_TRUE(hub.OpenURL(server.url("/")));
    TURLTreeModel *tree = hub.URLTreeModel();
    QTreeView *view = hub.URLTree();
    // The panel opens as wide as it was left (200 at first), at every start.
    EXPECT_EQ(view->width(), 200);

    // Every node of a kind shows the one picture of that kind.
    auto pictures = [tree] {
        // Collects the cache keys of the icons for each kind of node. Copies of one QIcon share
        // their key, so a set of size 1 means one shared picture; a kind without nodes would give
        // size 0 and fail the checks as well.
        QMap<int, QSet<qint64>> keys;
        std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &node) {
            for (int i = 0; i < tree->rowCount(node); ++i) {
                const QModelIndex child = tree->index(i, 0, node);
                keys[tree->Kind(child)] << tree->data(child, Qt::DecorationRole).value<QIcon>().cacheKey();
                walk(child);
            }
        };
        walk(tree->RootIndex());
        return keys;
    };
    for (bool hierarchy : {false, true}) {
        if (hierarchy) {
            hub.aAsHierarchy->trigger();
            // A node below a collapsed parent has no visual rectangle, and the drawn width is
            // worked out from it further down.
            view->expandAll();
            for (int language : {LangEnglish, LangGerman, LangFrench}) {
                LanguageDispatcher::instance().setActiveLanguage(language);
                QApplication::processEvents();
                vt::test::saveScreenshot(&hub, QStringLiteral("sitechecker_hub_urltree_hierarchy_%1").arg(language));
                // The checker's window beside it, with its longer German texts, leaves it its width.
                EXPECT_EQ(view->width(), 200) << language;
            }
            LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
        }
        // The two pages below the root page look different as drawn, and so
        // do the rows of the list.
        const QModelIndex parent = hierarchy ? tree->index(0, 0, tree->RootIndex()) : tree->RootIndex();
        QSet<QString> drawn;
        // In the list row 0 is the home page and rows 1 and 2 are the two long addresses; in the
        // hierarchy these are rows 0 and 1 below the home page.
        for (int row : {hierarchy ? 0 : 1, hierarchy ? 1 : 2}) {
            const QModelIndex node = tree->index(row, 0, parent);
            // Repeats what the view does when it paints: the text is shortened to the room beside
            // the icon, less 8 pixels for the gaps. The two addresses differ in their first folder
            // alone, so a cut that loses this part would make them look alike.
            drawn << view->fontMetrics().elidedText(tree->data(node, Qt::DisplayRole).toString(), view->textElideMode(),
                                                   view->visualRect(node).width() - view->iconSize().width() - 8);
        }
        EXPECT_EQ(drawn.size(), 2) << QStringList(drawn.values()).join(' ').toStdString();
        const QMap<int, QSet<qint64>> keys = pictures();
        EXPECT_EQ(keys.value(TURLTreeModel::nkReached).size(), 1) << hierarchy;
        EXPECT_EQ(keys.value(TURLTreeModel::nkBroken).size(), 1) << hierarchy;
        EXPECT_EQ(keys.value(TURLTreeModel::nkSkipped).size(), 1) << hierarchy;
    }
    hub.aAsList->trigger();

    // The addresses take the panel's width, at every width; each shows its
    // whole text as its tip.
    auto *panels = qobject_cast<QSplitter *>(view->parentWidget()->parentWidget());
    ASSERT_NE(panels, nullptr);
    hub.aViewExplorer->trigger(); // the tree alone fills the left panel
    const QModelIndex firstNode = tree->index(1, 0, tree->RootIndex());
    EXPECT_EQ(tree->data(firstNode, Qt::ToolTipRole).toString(), server.url(QString::fromLatin1(first)));
    for (int width : {150, 280}) {
        // The two sizes and the handle add up to the full width, so the splitter can take them as
        // they are instead of scaling them.
        panels->setSizes({width, panels->width() - width - panels->handleWidth()});
        QApplication::processEvents();
        EXPECT_EQ(view->width(), width);
        // right() of a QRect is its last pixel, hence the minus 1: the row ends exactly at the
        // viewport's edge.
        EXPECT_EQ(view->visualRect(firstNode).right(), view->viewport()->width() - 1) << width;
        vt::test::saveScreenshot(&hub, QStringLiteral("sitechecker_hub_urltree_%1").arg(width));
    }
    hub.close();
    TfrmWebsiteKorvexMain again;
    again.show();
    // 280 is the last width set in the loop; closing the first hub stored it, and a new one opens
    // with it.
    EXPECT_EQ(again.URLTree()->width(), 280);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();
}

TEST(LinkCheckerWindow, FiltersSavesAndReopensResults)
{
    TempDataRoot root;
    MessageRecorder boxes;
    LoopbackServer server;
    serveSite(server);
    TfrmCheckMain window;
    window.StartCheck(server.url("/"));
    const int rows = window.Grid()->RowCount();
    ASSERT_EQ(rows, 6);

    ASSERT_TRUE(window.SetBrokenOnly(true));
    int hidden = 0;
    for (int r = 0; r < rows; ++r)
        hidden += window.View()->isRowHidden(r);
    // One of the six addresses is broken. The redirect and the skipped mailto link are hidden
    // along with the good ones.
    EXPECT_EQ(hidden, 5);
    window.SetBrokenOnly(false);

    // The search starts from a known row and makes the row it finds the current one; a search
    // without a match returns false and says so in a box.
    window.SetCurrentRow(0);
    EXPECT_TRUE(window.FindText(QStringLiteral("GONE"), true, false));
    EXPECT_EQ(window.Grid()->Cell(window.CurrentRow(), 0), server.url("/gone.html"));
    EXPECT_FALSE(window.FindText(QStringLiteral("GONE"), true, true));
    EXPECT_EQ(boxes.texts.last(), "Search string 'GONE' not found.");

    // Saved under a bare name, the file gets the extension that Open lists.
    vt::test::onNextFileDialog(root.path(), QStringLiteral("result"));
    window.aSave->trigger();
    ASSERT_EQ(QDir(root.path()).entryList({QStringLiteral("*.lcf")}), QStringList{"result.lcf"});
    const QString file = root.filePath("result.lcf");
    QFile damaged(root.filePath("damaged.lcf"));
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly) && damaged.open(QIODevice::WriteOnly));
    // Without its last 7 bytes the file starts well and ends early. It has to be refused as a
    // whole, before the rows on the screen are touched.
    damaged.write(saved.readAll().chopped(7));
    // Closing writes out what QFile still buffers, so OpenResults() meets the shortened file and
    // not an empty one.
    damaged.close();
    boxes.clear();
    EXPECT_FALSE(window.OpenResults(damaged.fileName()));
    EXPECT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(window.Grid()->RowCount(), rows); // the current results stay

    // A second window that has checked nothing, so its rows can come from the file alone.
    TfrmCheckMain other;
    vt::test::onNextFileDialog(root.path(), QStringLiteral("result.lcf"));
    other.aOpen->trigger();
    ASSERT_EQ(other.Grid()->RowCount(), rows);
    // Five of the columns are compared cell by cell; 3 and 5 are left out.
    for (int r = 0; r < rows; ++r)
        for (int c : {0, 1, 2, 4, 6})
            EXPECT_EQ(other.Grid()->Cell(r, c), window.Grid()->Cell(r, c)) << r << "," << c;
    // The filter finds broken rows among loaded results too, so what it needs is restored from the
    // file and not just the display.
    EXPECT_TRUE(other.SetBrokenOnly(true));

    // Only regular files are read: a link to an endless device and a FIFO
    // are refused at once, and the rows stay.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), root.filePath("zero.lcf")));
    // Opening a FIFO for reading normally waits for a writer. The watchdog ends such a wait, so
    // that the test fails instead of hanging, and released() tells whether it had to.
    vt::test::FifoWatchdog fifo(root.filePath("fifo.lcf"));
    for (const char *name : {"zero.lcf", "fifo.lcf"}) {
        boxes.clear();
        EXPECT_FALSE(other.OpenResults(root.filePath(QString::fromLatin1(name))));
        EXPECT_EQ(boxes.texts, QStringList{"The results file could not be read: it is not a regular file"}) << name;
        EXPECT_EQ(other.Grid()->RowCount(), rows);
    }
    EXPECT_FALSE(fifo.released()); // refused at once, not let go by the watchdog

    // Only "ok" and skipped rows: nothing to filter.
    server.setReply("/gone.html", html("back"));
    // The same window checks again. Now that gone.html answers, no broken row is left: the filter
    // refuses, and its button has to spring back.
    window.StartCheck(server.url("/"));
    boxes.clear();
    EXPECT_FALSE(window.SetBrokenOnly(true));
    EXPECT_FALSE(window.sbBadOnly->isChecked());
    EXPECT_EQ(boxes.texts, QStringList{"No broken links found!"});
}

// A page of the list opens in the validator by Return on its row and from
// the row's menu, as by a double click; other rows open nothing.
TEST(LinkCheckerWindow, ReturnAndTheRowsMenuOpenAPageInTheValidator)
{
    TempDataRoot root;
    MessageRecorder boxes;
    LoopbackServer server;
    serveSite(server);
    TfrmCheckMain window;
    QStringList opened;
    // The hook receives the address in place of a validator window, which lets the test count the
    // openings.
    window.OpenInValidator = [&](const QString &url) { opened << url; };
    window.resize(900, 400);
    window.show();
    window.StartCheck(server.url("/"));
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTableView *view = window.View();
    auto rowRect = [&](const QString &url) {
        return view->visualRect(window.Grid()->index(window.Grid()->RowOf(url), 0));
    };
    // Opens the row's menu by a context-menu event and returns whether the validator entry could
    // be used; if so, it is clicked. The click on the row comes first because the menu acts on the
    // selected row.
    auto menuEntry = [&](const QString &url) {
        const QPoint at = rowRect(url).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        bool enabled = false;
        // The menu has its own event loop inside sendEvent(), so the code that works it is queued
        // beforehand and fires while the menu is open.
        QTimer::singleShot(0, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            enabled = window.aValidate->isEnabled() && menu->actions().contains(window.aValidate);
            vt::test::saveScreenshot(menu, QStringLiteral("sitechecker_row_menu"));
            // The menu has to be left either way, or sendEvent() would not return.
            if (enabled)
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(window.aValidate).center());
            else
                menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &event);
        return enabled;
    };
    for (const QString &url : {server.url("/"), server.url("/a.html"), server.url("/logo.gif"), server.url("/gone.html")}) {
        const bool page = url.endsWith(u'/') || url.endsWith(u"a.html");
        opened.clear();
        QApplication::setActiveWindow(&window); // back from the menu
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rowRect(url).center());
        ASSERT_TRUE(QTest::qWaitFor([view] { return view->hasFocus(); }, 5000)) << url.toStdString();
        QTest::keyClick(view, Qt::Key_Return);
        QTest::keyClick(view, Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_EQ(menuEntry(url), page) << url.toStdString();
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rowRect(url).center());
        // A page opens in four ways: Return, Enter on the keypad, the menu entry and the double
        // click, so its address is expected four times. For the picture and the broken link
        // nothing may be recorded.
        EXPECT_EQ(opened, page ? QStringList(4, url) : QStringList()) << url.toStdString();
    }
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST(LinkCheckerWindow, BrokenOnlySkipsHiddenRowsBothWaysAndBigFilesAreRefused)
{
    TempDataRoot root;
    MessageRecorder boxes;
    TfrmCheckMain window;
    // Rows 1 and 4 count as broken; "ok" and "skip type" do not. The rows are put into the grid
    // directly, with no record behind them, so no server is needed.
    const char *status[] = {"ok", "not found", "ok", "skip type", "Error", "ok"};
    for (int i = 0; i < 6; ++i)
        window.Grid()->SetCell(window.Grid()->AddRow(QStringLiteral("http://h/%1").arg(i), nullptr), 1, status[i]);
    EXPECT_TRUE(window.View()->actions().contains(window.sbBadOnly)); // in the grid's pop-up menu
    ASSERT_TRUE(window.SetBrokenOnly(true));
    // The step from 4 to hidden row 3 goes up, past hidden row 2, and ends at row 1. The next one,
    // from 1 to hidden row 2, goes down, past row 3, and ends at row 4. Looking for a visible row
    // in one fixed direction would fail one of the two.
    window.SetCurrentRow(4);
    window.SetCurrentRow(3); // hidden, reached moving up
    EXPECT_EQ(window.CurrentRow(), 1);
    window.SetCurrentRow(2); // hidden, reached moving down
    EXPECT_EQ(window.CurrentRow(), 4);

    QFile big(root.filePath("big.lcf"));
    // resize() sets the length without the test having to write 256 MB; one byte over the limit is
    // enough to be refused.
    ASSERT_TRUE(big.open(QIODevice::WriteOnly) && big.resize(TCheckWindow::kMaxResultFileBytes + 1));
    big.close();
    EXPECT_FALSE(window.OpenResults(big.fileName()));
    EXPECT_EQ(boxes.texts, QStringList{"The results file could not be read: the file is larger than 256 MB"});
    EXPECT_EQ(window.Grid()->RowCount(), 6);
}

// Every link inside the combined report leads to its anchor, of a web site
// checked with every tool and of a local one; a local site's validator
// section links its pages.
TEST(SiteCheckerHub, EveryLinkInsideTheCombinedReportLeadsToItsAnchor)
{
    TempDataRoot root;
    MessageRecorder boxes;
    // The options and the engines file below are written before the hub exists, so they are in
    // place whenever it reads them.
    checkEverything();
    LoopbackServer server;
    serveSite(server);
    // HTML has no attribute called bogus, so the validator has something to report on this page.
    server.setReply("/a.html", html("<title>A</title><p bogus=1><a href=\"/\">home</a></p>"));
    // The result page of the engine defined below: two numbered list items with an address after
    // each. The star in TitleBegin stands where the reply has 1 and 2.
    server.setReply("/Good", ServerReply::text(200, "OK", "<li n=1> http://x.example/> <li n=2> http://y.example/>"));
    {
        QFile engines(root.filePath("engines.cfg"));
        ASSERT_TRUE(engines.open(QIODevice::WriteOnly));
        engines.write("[Good]\r\nTitleBegin=<li n=*>\r\nStartNextMatches=1\r\nSelected=True\r\nURL="
                      + server.url("/Good?q=$SEARCHTERM").toUtf8() + "\r\nURLNext="
                      + server.url("/Good?q=$SEARCHTERM").toUtf8() + "\r\n");
    }
    QTemporaryDir site;
    const QString page = site.filePath("index.html");
    {
        QFile f(page);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<p bogus=1>x</p><a href=\"other.html\">o</a>");
    }

    TfrmWebsiteKorvexMain hub;
    rememberTools(hub.ActionSelect(), {0});
    // One hub does both rounds, web site first, so the local round also shows that the popularity
    // tab is hidden again after having been visible.
    for (const bool local : {false, true}) {
        ASSERT_TRUE(local ? hub.OpenFile(page) : hub.OpenURL(server.url("/")));
        for (int tab : {0, 1, 2, 4})
            EXPECT_TRUE(hub.ReportTabs()->isTabVisible(tab)) << tab;
        EXPECT_EQ(hub.ReportTabs()->isTabVisible(3), !local);
        const QString file = root.filePath("report.htm");
        ASSERT_TRUE(hub.SaveReport(file));
        QFile report(file);
        ASSERT_TRUE(report.open(QIODevice::ReadOnly));
        const QByteArray text = report.readAll();
        EXPECT_TRUE(text.contains(local ? "Validator Report" : "Popularity Checker Report")) << local;
        // The saved file is parsed whole, so this covers links within a tool's section as well as
        // those from the common head of the report.
        EXPECT_EQ(deadInReportLinks(text), QStringList()) << local;
        if (local) {
            EXPECT_TRUE(text.contains("<p>URL:&nbsp;<a href=\"" + QUrl::fromLocalFile(page).toEncoded() + "\">"))
                << text.constData();
        }
    }
}

TEST(SiteCheckerHub, RecentListsDropDownFromTheToolBarAndThePlaceIsKept)
{
    TempDataRoot root;
    const QStringList urls{QStringLiteral("http://127.0.0.1:9/a.html"), QStringLiteral("http://127.0.0.1:9/b.html")};
    {
        // Stored before the hub is built, because the menu is filled from the settings. No recent
        // files are written, which is why their button is expected to be disabled.
        IniFile ini(CheckIniPath());
        ini.load();
        WriteIniList(ini, QStringLiteral("HAUPT"), QStringLiteral("RecentURLs"), urls);
        ASSERT_TRUE(ini.save());
    }
    QPoint place;
    {
        TfrmWebsiteKorvexMain hub;
        auto *files = hub.findChild<QToolButton *>(QStringLiteral("tbRecentFiles"));
        auto *addresses = hub.findChild<QToolButton *>(QStringLiteral("tbRecentURLs"));
        ASSERT_TRUE(files && addresses && addresses->menu());
        EXPECT_FALSE(files->isEnabled());
        EXPECT_TRUE(addresses->isEnabled());
        QStringList shown;
        for (const QAction *action : addresses->menu()->actions())
            shown << action->text();
        EXPECT_EQ(shown, urls);
        hub.show();
        // Moves the window away from where it opened, so that an equal place in the second hub
        // comes from the stored value and not from the default.
        hub.move(hub.pos() + QPoint(37, 23));
        place = hub.pos();
        hub.close(); // the title bar's way out
    }
    TfrmWebsiteKorvexMain again;
    EXPECT_EQ(again.pos(), place);
}

TEST(SiteCheckerHub, HintsGoToTheStatusBarAndToTheDescriptionWhenSet)
{
    TempDataRoot root;
    // The setting is global to the program, so it is put back at the end for the tests that
    // follow.
    const bool kept = RegistryEintraege.IDInfoFensterMausSensitiv;
    TfrmWebsiteKorvexMain hub;
    // The search goes one level deep to get the hub's own status bar and not one of a window
    // inside it.
    QLabel *status = hub.findChild<QStatusBar *>(QString(), Qt::FindDirectChildrenOnly)->findChild<QLabel *>();
    ASSERT_NE(status, nullptr);
    const QString description = hub.WndDescription();
    for (bool sensitive : {false, true}) {
        RegistryEintraege.IDInfoFensterMausSensitiv = sensitive;
        // Sends the hub the action's hint, as Qt does when the mouse comes over a button. The
        // empty event below is what follows when the mouse leaves, and it has to bring the former
        // description back in both settings.
        hub.aChecker->showStatusText(&hub);
        EXPECT_EQ(status->text(), "Checks every link of the site");
        EXPECT_EQ(hub.WndDescription(), sensitive ? status->text() : description);
        QStatusTipEvent left{QString()};
        QApplication::sendEvent(&hub, &left);
        EXPECT_EQ(hub.WndDescription(), description);
    }
    RegistryEintraege.IDInfoFensterMausSensitiv = kept;
}

TEST(SiteCheckerHub, TheExplorerSortsSizesAsNumbersAndDatesAsDates)
{
    TempDataRoot root;
    QTemporaryDir dir;
    // Sizes chosen so that a comparison as text would go wrong: "10 KB" and "100 KB" would come
    // before "2 KB".
    const struct { const char *name; int kb; int year; } files[] = {
        {"a.htm", 10, 2021}, {"B.htm", 100, 2019}, {"c.htm", 2, 2020}, {"d.htm", 9, 2022}};
    for (const auto &f : files) {
        QFile file(dir.filePath(f.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(f.kb * 1024, 'x'));
        // Data still in the buffer would be written on closing and would renew the file's time, so
        // it is flushed before the time is set.
        file.flush();
        file.setFileTime(QDateTime(QDate(f.year, 1, 1), QTime(12, 0)), QFileDevice::FileModificationTime);
    }
    // A QLocale made without arguments is a copy of the present default, which is put back after
    // the language rounds.
    const QLocale machine;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); // as the program starts
    TfrmWebsiteKorvexMain hub;
    hub.show();
    hub.ListFolder(dir.path());
    QTreeWidget *view = hub.FileListView();
    // Gives the first letters of the rows from top to bottom. "aBcd" is the order of names without
    // regard to case; by character code B would come first.
    auto order = [view] {
        QStringList names;
        for (int i = 0; i < view->topLevelItemCount(); ++i)
            names << view->topLevelItem(i)->text(0).left(1);
        return names.join(QString());
    };
    auto click = [view](int column) {
        QHeaderView *header = view->header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 4, header->height() / 2));
    };
    EXPECT_EQ(order(), "aBcd");
    // The dates and sizes listed before a switch of language follow it.
    const QDateTime date(QDate(2021, 1, 1), QTime(12, 0));
    const struct {
        int language;
        QLocale locale;
        const char *size;
    } languages[] = {{LangGerman, QLocale(QLocale::German, QLocale::Germany), "10 KB"},
                     {LangFrench, QLocale(QLocale::French, QLocale::France), "10 Ko"},
                     {LangEnglish, QLocale(QLocale::English, QLocale::UnitedKingdom), "10 KB"}};
    for (const auto &l : languages) {
        QLocale::setDefault(l.locale); // as the program sets it before a switch
        LanguageDispatcher::instance().setActiveLanguage(l.language);
        QApplication::processEvents();
        // Row 0 is a.htm, 10 times 1024 bytes, dated 2021. The folder is not listed again in the
        // loop, so its texts have to be made anew by the switch itself.
        EXPECT_EQ(view->topLevelItem(0)->text(2), l.locale.toString(date, QLocale::ShortFormat)) << l.language;
        EXPECT_EQ(view->topLevelItem(0)->text(1), l.size) << l.language;
        vt::test::saveScreenshot(&hub, QStringLiteral("sitechecker_hub_explorer_%1").arg(l.language));
    }
    QLocale::setDefault(machine);
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
    // By size the order is c with 2, d with 9, a with 10 and B with 100 KB, and the second click
    // turns it round. By date it is B 2019, c 2020, a 2021 and d 2022.
    click(1);
    EXPECT_EQ(order(), "cdaB");
    click(1);
    EXPECT_EQ(order(), "Badc");
    click(2);
    EXPECT_EQ(order(), "Bcad"); // another column sorts ascending
    click(0);
    EXPECT_EQ(order(), "aBcd");
}

TEST(SiteCheckerHub, LinkPopularityHasOneMatchCountAndItsOwnEnginesFile)
{
    TempDataRoot root;
    MessageRecorder boxes;
    TfrmWebsiteKorvexMain hub;
    TfrmStrelvpOptions *options = hub.Options();
    EXPECT_EQ(options->pcOptions->widget(3)->findChildren<QSpinBox *>(QStringLiteral("seMatches")).size(), 1);
    EXPECT_EQ(options->edEngines->text(), "engines.cfg");
    EXPECT_TRUE(options->edEngines->isReadOnly());
    options->pcOptions->setCurrentIndex(3);
    options->show();
    for (int language : {LangEnglish, LangGerman, LangFrench}) {
        LanguageDispatcher::instance().setActiveLanguage(language);
        for (int turn = 0; turn < 5; ++turn) // the nested layouts settle
            QApplication::processEvents();
        // Every tab, of the pages and inside them, shows whole inside the
        // dialog: no scroll arrows.
        vt::test::ForEachTabPage(options, [&](const QString &state) {
            // The layout raises the width of 1 to the dialog's minimum, the hardest case for the
            // tabs.
            options->resize(1, options->height()); // as narrow as the dialog lets itself be
            QApplication::processEvents();
            for (const QTabBar *tabs : options->findChildren<QTabBar *>()) {
                if (!tabs->isVisible())
                    continue;
                // If the last tab ends inside its bar, those before it do too. The second check
                // uses the dialog's coordinates, because a bar could itself reach past the
                // dialog's edge.
                const QRect last = tabs->tabRect(tabs->count() - 1);
                EXPECT_LE(last.right(), tabs->width()) << "language " << language << state.toStdString();
                EXPECT_LT(tabs->mapTo(options, last.topRight()).x(), options->width())
                    << "language " << language << state.toStdString();
            }
        });
        options->pcOptions->setCurrentIndex(2);
        vt::test::saveScreenshot(options, QStringLiteral("sitechecker_options_loadtime_%1").arg(language));
        options->pcOptions->setCurrentIndex(3);
        vt::test::saveScreenshot(options, QStringLiteral("sitechecker_options_popularity_%1").arg(language));
    }
    options->hide();
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);

    // An engines file with no active engine: the run says why its list is empty.
    const QString file = root.filePath("none.cfg");
    // Saving under a new name also makes that file the current one. Opening it WriteOnly then
    // empties it, and LoadEnginesFile() reads it again, now without any engine.
    ASSERT_TRUE(options->SaveEnginesFile(file));
    EXPECT_EQ(options->edEngines->text(), file);
    QFile none(file);
    ASSERT_TRUE(none.open(QIODevice::WriteOnly));
    none.close();
    options->LoadEnginesFile(file);
    EXPECT_EQ(options->EnginesFile(), file);
    QWidget tab;
    // The tool gets a null file list and null callbacks here and has to manage with the root and
    // the parent widget. It needs no server, as there is no engine to ask.
    PopularityEntry(QStringLiteral("http://127.0.0.1/"), nullptr, nullptr, nullptr, nullptr, &tab);
    ASSERT_NE(PopularityWindow(), nullptr);
    ASSERT_NE(PopularityWindow()->lvReport->item(0, 0), nullptr);
    EXPECT_TRUE(PopularityWindow()->lvReport->item(0, 0)->text().startsWith("No search engine is active"));
    delete PopularityWindow();

    // The match count is a run option, never stored.
    options->seMatches->setValue(99);
    // accept() is called through QDialog, where it is public; since it is virtual, a version of
    // the options dialog's own still runs.
    static_cast<QDialog *>(options)->accept();
    IniFile ini(CheckIniPath());
    ini.load();
    EXPECT_TRUE(ini.readString(QStringLiteral("Popularity"), QStringLiteral("SearchMatches")).isEmpty());
    EXPECT_EQ(options->SearchMatches(), 99);
}

TEST(LinkCheckerEntry, RunsUnderAFakeHubAndStopsWhenToldTo)
{
    TempDataRoot root;
    LoopbackServer server;
    QByteArray links;
    for (int i = 0; i < 30; ++i)
        links += "<a href=\"p" + QByteArray::number(i) + ".html\">x</a>";
    server.setReply("/", html(links));
    ServerReply slow = html("<p>");
    // The delay keeps links of the 30 open when the third progress call stops the run, so that
    // some rows are left to be aborted.
    slow.delayMs = 30;
    server.setDefaultReply(slow);

    TFileList files;
    QWidget sheet;
    QString caption;
    int calls = 0;
    LinkCheckerEntry(
        server.url("/"), &files, [&](const QString &c) { caption = c; },
        [&](int position, int maximum, bool &go) {
            ++calls;
            EXPECT_LE(position, maximum);
            // True on calls 1 and 2, false on call 3. A total of exactly 3 at the end shows that
            // no progress is reported after the stop.
            go = calls < 3;
        },
        nullptr, &sheet);
    EXPECT_EQ(caption, "Checking links...");
    EXPECT_EQ(calls, 3);
    TfrmCheckMain *window = LinkCheckerWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->parentWidget(), &sheet);
    // No download may still be running when the entry returns, although the run was cut short.
    EXPECT_EQ(window->Engine()->RunningCount(), 0);
    int aborted = 0;
    for (int r = 0; r < window->Grid()->RowCount(); ++r)
        aborted += window->Grid()->Cell(r, 1) == u"aborted";
    EXPECT_GT(aborted, 0);
    EXPECT_EQ(files.IndexOf(server.url("/")), 0);
    // A deleted child is taken out of its parent, so sheet does not delete the window a second
    // time.
    delete window;
}

TEST(OpenURLDialog, OkNeedsAUrl)
{
    TfrmOpenURL empty({});
    EXPECT_FALSE(empty.btOK->isEnabled());
    // Blanks alone are no address; blanks around a host name do not keep OK from being enabled.
    empty.cbURL->setEditText(QStringLiteral("   "));
    EXPECT_FALSE(empty.btOK->isEnabled());
    empty.cbURL->setEditText(QStringLiteral("  host "));
    EXPECT_TRUE(empty.btOK->isEnabled());
    TfrmOpenURL recent({QStringLiteral("http://new/"), QStringLiteral("http://old/")});
    EXPECT_EQ(recent.cbURL->currentText(), "http://new/");
    EXPECT_EQ(recent.cbURL->count(), 2);
    EXPECT_EQ(recent.btHelp->text(), "&Help");

    // A recent URL that merely starts like the typed one does not replace it.
    QString typed;
    vt::test::onNextModal([](QWidget *modal) {
        auto *dialog = qobject_cast<TfrmOpenURL *>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->cbURL->clearEditText();
        // The recent address is the typed one with slow.html added. A field that completes while
        // one types could put it in place of the typed text, and OK would open the wrong page.
        QTest::keyClicks(dialog->cbURL->lineEdit(), QStringLiteral("http://127.0.0.1:8611/"));
        dialog->btOK->click();
    });
    typed = AskURL(nullptr, {QStringLiteral("http://127.0.0.1:8611/slow.html")});
    EXPECT_EQ(typed, "http://127.0.0.1:8611/");
}

// What the user types replaces the address offered; Enter takes the field,
// or the entry chosen in the list of recent URLs, and closes the dialog.
TEST(OpenURLDialog, TypingReplacesTheOfferedAddressAndEnterAccepts)
{
    const QStringList recent{QStringLiteral("http://new/"), QStringLiteral("http://old/")};
    // Opens the dialog, hands it to act and returns what AskURL() gives back. act is copied into
    // the queued handler, which runs later, inside the dialog's own loop.
    auto ask = [&](std::function<void(TfrmOpenURL *)> act) {
        vt::test::onNextModal([act](QWidget *modal) {
            auto *dialog = qobject_cast<TfrmOpenURL *>(modal);
            ASSERT_NE(dialog, nullptr);
            // A dialog the keys did not close ends here, with nothing taken.
            QTimer::singleShot(3000, dialog, &QDialog::reject);
            act(dialog);
        });
        return AskURL(nullptr, recent);
    };
    EXPECT_EQ(ask([](TfrmOpenURL *dialog) {
                  // Nothing is cleared first: the offered address has to be selected already, so
                  // that the first key replaces it.
                  QTest::keyClicks(dialog->cbURL->lineEdit(), QStringLiteral("http://127.0.0.1:8611/a.html"));
                  QTest::keyClick(dialog->cbURL->lineEdit(), Qt::Key_Return);
              }),
              "http://127.0.0.1:8611/a.html");
    // The drop-down list: Down to the older address, Enter.
    EXPECT_EQ(ask([](TfrmOpenURL *dialog) {
                  dialog->cbURL->showPopup();
                  QAbstractItemView *list = dialog->cbURL->view();
                  // The list opens on the newest address, which is the current one, so a single
                  // step down reaches the older one.
                  QTest::keyClick(list, Qt::Key_Down);
                  QTest::keyClick(list, Qt::Key_Return);
              }),
              "http://old/");
    // The list offered while typing: the entry taken with Enter.
    EXPECT_EQ(ask([](TfrmOpenURL *dialog) {
                  QTest::keyClicks(dialog->cbURL->lineEdit(), QStringLiteral("http://o"));
                  QAbstractItemView *list = dialog->cbURL->completer()->popup();
                  ASSERT_TRUE(list->isVisible());
                  QTest::keyClick(list, Qt::Key_Down);
                  QTest::keyClick(list, Qt::Key_Return);
              }),
              "http://old/");
}

// After a URL was opened, Ctrl+U offers it selected: the keys typed into the
// shown dialog replace it.
TEST(OpenURLDialog, TheOfferedRecentAddressIsReplacedByTyping)
{
    TempDataRoot root;
    MessageRecorder boxes;
    LoopbackServer server;
    serveSite(server);
    TfrmWebsiteKorvexMain hub;
    hub.show();
    rememberTools(hub.ActionSelect(), {1});
    // serveSite() sets no reply for this address; it is remembered as recent all the same and
    // offered below.
    ASSERT_TRUE(hub.OpenURL(server.url("/index.html")));
    QApplication::setActiveWindow(&hub);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&hub));
    QString shown, typed;
    vt::test::onNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<TfrmOpenURL *>(modal);
        ASSERT_NE(dialog, nullptr);
        // A failed check below must not leave the modal dialog open.
        const auto closeDialog = qScopeGuard([dialog] { dialog->reject(); });
        shown = dialog->cbURL->currentText();
        // As under a window manager: the window is drawn before it is
        // activated and its field takes the focus.
        ASSERT_TRUE(QTest::qWaitFor([dialog] {
            return QApplication::focusWidget() && dialog->isAncestorOf(QApplication::focusWidget());
        }));
        QWidget *field = QApplication::focusWidget();
        // Taking the activation away and giving it back makes the field receive the focus a second
        // time. The offered text has to be selected after that too, or the typed keys would be
        // added to it.
        QApplication::setActiveWindow(nullptr);
        field->repaint();
        QApplication::setActiveWindow(dialog);
        ASSERT_TRUE(QTest::qWaitFor([field] { return field->hasFocus(); }, 5000));
        QTest::keyClicks(field, server.url("/"));
        typed = dialog->cbURL->currentText();
    });
    // Returns after the dialog has closed, so both strings are filled in by the time they are
    // compared.
    QTest::keyClick(&hub, Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(shown, server.url("/index.html"));
    EXPECT_EQ(typed, server.url("/"));
}

TEST(WebsiteScanner, ScansUpToTheLimitAndSavesTheList)
{
    TempDataRoot root;
    LoopbackServer server;
    serveSite(server);
    EXPECT_FALSE(TfrmSiteScanner::AcceptsKey(u'?'));
    EXPECT_FALSE(TfrmSiteScanner::AcceptsKey(u'='));
    EXPECT_TRUE(TfrmSiteScanner::AcceptsKey(u'~'));

    TfrmSiteScanner scanner;
    scanner.show();
    scanner.edURL->setText(QStringLiteral("http://x"));
    QTest::keyClicks(scanner.edURL, QStringLiteral("?a=1"));
    EXPECT_EQ(scanner.edURL->text(), "http://xa1");

    scanner.edURL->setText(server.url("/"));
    scanner.seMaxPages->setValue(2);
    scanner.Scan();
    // The limit of 2 stops the scan early on a site that has more addresses, and the window can be
    // used again afterwards.
    EXPECT_EQ(scanner.ListBox1->count(), 2);
    EXPECT_EQ(scanner.windowTitle(), "2 entries found");
    EXPECT_TRUE(scanner.btnSpeichern->isEnabled());
    EXPECT_TRUE(scanner.isEnabled());

    scanner.seMaxPages->setValue(1000);
    scanner.CheckBox2->setChecked(true);
    scanner.Scan();
    EXPECT_EQ(scanner.ListBox1->count(), 5); // root, a.html, gone.html, logo.gif, old.html; not mailto
    vt::test::saveScreenshot(&scanner, QStringLiteral("sitechecker_scanner"));
    const QString file = root.filePath("urls.txt");
    ASSERT_TRUE(scanner.SaveList(file));
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Five line ends for five entries, so the last line is ended as well.
    EXPECT_EQ(saved.readAll().count('\n'), 5);
}

// A store that cannot be written is told, with the writer's reason, once per
// action: a run that writes it three times, closing the hub, the chooser's
// OK. The options' OK keeps the dialog and what was typed in it.
TEST(SiteCheckerHub, SettingsThatCannotBeStoredAreToldOnceWithTheReason)
{
    TempDataRoot root;
    MessageRecorder boxes;
    LoopbackServer server;
    serveSite(server);
    {
        IniFile ini(CheckIniPath());
        // Gives the store some contents, so that the comparison at the end can show that failed
        // saves left the old file whole.
        ini.writeString(QStringLiteral("HAUPT"), QStringLiteral("Kept"), QStringLiteral("1"));
        ASSERT_TRUE(ini.save());
        QFile engines(root.filePath(QStringLiteral("engines.cfg")));
        ASSERT_TRUE(engines.open(QIODevice::WriteOnly));
        engines.write("[One]\r\nURL=http://one.example/\r\nSelected=True\r\n");
    }
    QFile store(CheckIniPath());
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    const QByteArray before = store.readAll();
    store.close();
    for (const int language : {LangEnglish, LangGerman}) {
        LanguageDispatcher::instance().setActiveLanguage(language);
        // Built after the switch of language, because the table returns the text of the active
        // one. The message names the file, then the writer's reason.
        const QString told = StringTable(QStringLiteral("sitechecker"))
                                 .text(QStringLiteral("SettingsSaveError"))
                                 .arg(CheckIniPath() + QStringLiteral(": ")
                                      + StringTable(QStringLiteral("global")).text(QStringLiteral("SaveFileTooBig")));
        boxes.clear();
        // Held by a pointer so that the hub can be destroyed at a chosen moment, under the limit,
        // further down.
        auto hub = std::make_unique<TfrmWebsiteKorvexMain>();
        hub->show();
        rememberTools(hub->ActionSelect(), {1, 3});
        {
            // The limit holds while this object lives. Ending the block at once gives the rest of
            // the test normal writing again.
            const vt::test::FileSizeLimit fullDisk(16);
            ASSERT_TRUE(hub->OpenURL(server.url("/")));
        }
        EXPECT_EQ(boxes.texts, QStringList{told}) << language; // recent URLs, link and load-time checkers
        ASSERT_NE(LinkCheckerWindow(), nullptr);
        EXPECT_EQ(LinkCheckerWindow()->Grid()->RowCount(), 6); // the run itself went on

        boxes.clear();
        // The chooser opened by aToolsConfig: one more tool is pressed and OK clicked, which makes
        // the hub store the choice and fail once.
        vt::test::onNextModal([&](QWidget *) {
            QTest::mouseClick(hub->ActionSelect()->Button(2), Qt::LeftButton);
            QTest::mouseClick(hub->ActionSelect()->btOK, Qt::LeftButton);
        });
        {
            const vt::test::FileSizeLimit fullDisk(16);
            hub->aToolsConfig->trigger();
        }
        EXPECT_EQ(boxes.texts, QStringList{told}) << language;

        // The options' OK stores the engines file too: one box names both
        // files, each once, with the writer's reason.
        boxes.clear();
        TCheckerOptionsPage *page = LinkCheckerOptionsPage();
        ASSERT_NE(page, nullptr);
        bool stayed = false;
        QStringList toldOnOK;
        vt::test::onNextModal([&](QWidget *dialog) {
            page->seThreads->setValue(42);
            {
                const vt::test::FileSizeLimit fullDisk(16);
                QTest::mouseClick(hub->Options()->btnOK, Qt::LeftButton);
            }
            // Copied here because rejecting the dialog below asks about the changed value and adds
            // a box of its own.
            toldOnOK = boxes.texts;
            stayed = dialog->isVisible() && page->seThreads->value() == 42;
            boxes.answers = {MsgNo}; // Abort: the change is not kept
            static_cast<QDialog *>(dialog)->reject();
        });
        hub->aToolOptions->trigger();
        EXPECT_TRUE(stayed) << language;
        const QString tooBig = StringTable(QStringLiteral("global")).text(QStringLiteral("SaveFileTooBig"));
        EXPECT_EQ(toldOnOK.join(u'|').toStdString(),
                  StringTable(QStringLiteral("sitechecker"))
                      .text(QStringLiteral("SettingsSaveError"))
                      .arg(CheckIniPath() + QStringLiteral(": ") + tooBig + u'\n' + hub->Options()->EnginesFile()
                           + QStringLiteral(": ") + tooBig)
                      .toStdString())
            << language;
        // Answering No brings back 15, the value from before the failed OK.
        EXPECT_EQ(page->seThreads->value(), 15);

        boxes.clear();
        {
            const vt::test::FileSizeLimit fullDisk(16);
            hub->close();
        }
        EXPECT_EQ(boxes.texts, QStringList{told}) << language;
        {
            const vt::test::FileSizeLimit fullDisk(16);
            // The close above has already told of the failure. A destructor that tried to store
            // again would add a second box under this limit.
            hub.reset(); // the program's end writes nothing more
        }
        EXPECT_EQ(boxes.texts.size(), 1) << language;
        ASSERT_TRUE(store.open(QIODevice::ReadOnly));
        // Compared with the bytes read before the first round: not one of the failed saves may
        // have cut or changed the file.
        EXPECT_EQ(store.readAll(), before);
        store.close();
    }
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
}

// Walking the options' pages by Ctrl+Tab changes nothing: Escape closes
// without a question. A value changed on any page asks.
TEST(SiteCheckerOptions, EscapeAsksOnlyWhenAValueChanged)
{
    TempDataRoot root;
    MessageRecorder boxes;
    TfrmWebsiteKorvexMain hub;
    hub.show();
    // The round without a change comes first; the round with one ends with No, so the value is not
    // kept.
    for (const bool change : {false, true}) {
        boxes.clear();
        boxes.answers = {MsgNo}; // not kept
        bool closed = false;
        vt::test::onNextModal([&](QWidget *dialog) {
            QApplication::setActiveWindow(dialog);
            ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
            // Twice the number of pages, so the walk passes each page even if some of the presses
            // are spent inside it.
            for (int i = 0; i < 2 * hub.Options()->pcOptions->count(); ++i) {
                // The focus may be on no widget at all, in which case the key goes to the dialog
                // itself.
                QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : dialog;
                QTest::keyClick(focus, Qt::Key_Tab, Qt::ControlModifier);
                QApplication::processEvents();
            }
            if (change)
                LinkCheckerOptionsPage()->seThreads->setValue(LinkCheckerOptionsPage()->seThreads->value() + 1);
            QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : dialog;
            QTest::keyClick(focus, Qt::Key_Escape);
            closed = !dialog->isVisible();
            // done() ends the dialog directly, so a refused Escape fails the check below instead
            // of leaving the modal loop running.
            if (!closed)
                static_cast<QDialog *>(dialog)->done(QDialog::Rejected);
        });
        hub.aToolOptions->trigger();
        EXPECT_TRUE(closed) << change;
        EXPECT_EQ(boxes.texts.size(), change ? 1 : 0) << change << ": " << boxes.texts.join('\n').toStdString();
    }
}

TEST(CheckerOptionsPage, ListsAreEditedAndStoredAndAbortDiscardsChanges)
{
    TempDataRoot root;
    MessageRecorder boxes;
    TfrmWebsiteKorvexMain hub;
    TCheckerOptionsPage *page = LoadTimeOptionsPage();
    ASSERT_NE(page, nullptr);

    // Speeds take whole numbers only.
    page->lbSpeeds->Edit->setText(QStringLiteral("fast"));
    // The text is refused with a box; the number entered next goes to the end of the list.
    QTest::mouseClick(page->lbSpeeds->btAdd, Qt::LeftButton);
    EXPECT_EQ(boxes.texts, QStringList{"Value must be integer!"});
    page->lbSpeeds->Edit->setText(QStringLiteral("9600"));
    QTest::mouseClick(page->lbSpeeds->btAdd, Qt::LeftButton);
    EXPECT_EQ(page->lbSpeeds->Items().last(), "9600");
    // 9600 is the sixth entry, index 5. Up moves it to index 4, and the selection has to go with
    // it, or a second press would move another entry.
    page->lbSpeeds->List->setCurrentRow(5);
    QTest::mouseClick(page->lbSpeeds->btUp, Qt::LeftButton);
    EXPECT_EQ(page->lbSpeeds->Items()[4], "9600");
    EXPECT_EQ(page->lbSpeeds->List->currentRow(), 4);

    // Delete asks first; "No" keeps the entry.
    boxes.clear();
    boxes.answers = {MsgNo};
    QTest::mouseClick(page->lbSpeeds->btDelete, Qt::LeftButton);
    EXPECT_EQ(boxes.texts, QStringList{"Delete selected transfer rate?"});
    EXPECT_EQ(page->lbSpeeds->Items().size(), 6);

    page->seThreads->setValue(42);
    static_cast<QDialog *>(hub.Options())->accept(); // OK stores the pages
    // Changed after the OK, so the reject() below has something to discard: it has to return to
    // the stored 42, not to the value from before the OK.
    page->seThreads->setValue(7);
    boxes.answers = {MsgNo};
    static_cast<QDialog *>(hub.Options())->reject(); // Abort, and No to keeping the change, reads them back
    EXPECT_EQ(page->seThreads->value(), 42);
    // The added speed was stored by the same OK and is still there after the abort, which makes
    // six.
    EXPECT_EQ(page->Options().Speeds.size(), 6);
    IniFile ini(root.filePath("check.ini"));
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ReadCheckerOptions(ini, kLoadTimeOptionsSection).Threads, 42);
}

// Shift+F10 on the result list opens the row menu the Menu key opens.
TEST(LinkCheckerWindow, ShiftF10OpensTheListsMenu)
{
    TempDataRoot root;
    MessageRecorder boxes;
    TfrmCheckMain window;
    const int row = window.Grid()->AddRow(QStringLiteral("http://h/0"), nullptr);
    window.Grid()->SetCell(row, 1, QStringLiteral("ok"));
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.View()->setFocus();
    window.SetCurrentRow(row);
    QList<QAction *> shown;
    // The menu blocks inside keyClick(), so its actions are read from a queued call. If no menu
    // opens, shown stays empty and both checks below fail.
    QTimer::singleShot(0, [&] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            shown = menu->actions();
            menu->close();
        }
    });
    QTest::keyClick(window.View(), Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_TRUE(shown.contains(window.sbBadOnly));
    EXPECT_TRUE(shown.contains(window.aValidate));
}
