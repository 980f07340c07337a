// orvanta by keyboard: every window the tests can open, in English, German
// and French, is searched for keys that two commands share (an Alt letter
// twice, a shortcut twice, a letter twice in one menu) and, in a window that
// has Alt letters, for commands without one (what counts as a command:
// test::MissingLetters). F1 is pressed in each with Qt's "Ambiguous shortcut"
// warnings watched: a window with a help topic or a Help button opens help,
// and a dialog's F1 opens what its Help button does.
#include "common/globvars.h"
#include "common/qttranslations.h"
#include "common/urlopener.h"
#include "data/datenmodul.h"
#include "data/projectdata.h"
#include "shell/hauptformularunit.h"
#include "shell/upmanagerunit.h"
#include "shell/mainwindowparts.h"
#include "shell/sectionpages.h"
#include "shell/statusview.h"
#include "sitecheck/actionselect.h"
#include "sitecheck/chkmain.h"
#include "sitecheck/engine/queryrun.h"
#include "sitecheck/engineseditor.h"
#include "sitecheck/ftpsrvs.h"
#include "sitecheck/ltmain.h"
#include "sitecheck/popularity.h"
#include "sitecheck/props.h"
#include "sitecheck/rankingmain.h"
#include "sitecheck/rankprogress.h"
#include "sitecheck/shrmain.h"
#include "sitecheck/shropt.h"
#include "sitecheck/sitescanner.h"
#include "sitecheck/strelv.h"
#include "sitecheck/texteditor.h"
#include "sitecheck/urldlg.h"
#include "sitecheck/valmain.h"
#include "sitecheck/valoptions.h"
#include "submission/auswertungunit.h"
#include "submission/browseranmeldung.h"
#include "submission/detailszumsuchdienstunit.h"
#include "submission/expressmulti.h"
#include "submission/filterdlgunit.h"
#include "submission/importierenunit.h"
#include "submission/kenndatenunit.h"
#include "submission/manuelleanmeldungauswahlunit.h"
#include "submission/metatagexplorer.h"
#include "submission/metatagsunit.h"
#include "submission/postitprogress.h"
#include "submission/schluesselwoerterunit.h"
#include "submission/senddata.h"
#include "submission/statusberichtunit.h"
#include "submission/statussetzenunit.h"
#include "submission/suchdiensteunit.h"
#include "submission/trennzeichenunit.h"
#include "support/loopbackserver.h"
#include "support/messagerecorder.h"
#include "support/screenshot.h"
#include "support/servicedbfixture.h"
#include "support/tempdataroot.h"
#include "support/updatefixtures.h"
#include "support/windowkeys.h"
#include "ui/detailerklaerungunit.h"
#include "ui/fetchurl.h"
#include "ui/helptopic.h"
#include "ui/histeditfrmunit.h"
#include "ui/histeditunit.h"
#include "ui/infofensterunit.h"
#include "ui/kategorieauswahl.h"
#include "ui/messageboxservice.h"
#include "ui/newwait.h"
#include "ui/selectdirectoryunit.h"
#include "ui/uitest.h"
#include "ui/vtkategorien.h"

#include <QApplication>
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSet>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <functional>
#include <optional>

using namespace vt;

namespace {

// Fixture shared by the keyboard tests. The helpers append what they find to problems instead of
// failing at once, so one run can list clashes from many windows and languages, and the tests that
// use them assert at their end that the list is empty. opened receives each URL the program asks
// to have launched, which is how a test knows that F1 opened help.
class KeyboardTest : public ::testing::Test
{
protected:
    // Puts process-wide switches and globals into a known state before a window is built. The
    // order matters at the end: the fixture services are written under DATEN/ first, then
    // datenmodul is pointed at this fixture's database, and then DataModuleCreate runs.
    void SetUp() override
    {
        TfrmInfoFenster::Release();
        RegistryEintraege.IDInfoFenster = false;
        RegistryEintraege.IDTDT = false;
        RegistryEintraege.IDAssi = false;
        RegistryEintraege.IDAutoUpdatesSuche = false;
        // No hint dialog may wait for a click (the main window shows each
        // once per run again).
        for (int kind = 1; kind <= kHintKindCount; ++kind) {
            // Kinds count from 1 up to and including kHintKindCount. HintSwitch may return null
            // for a kind, which is then skipped.
            if (bool *on = HintSwitch(kind))
                *on = false;
        }
        test::makeServiceDatabase(root.filePath(QStringLiteral("DATEN/")), QString::fromLatin1(test::kFixtureServices));
        datenmodul = &database;
        ASSERT_TRUE(database.DataModuleCreate());
        // Nothing is handed to a browser: the launcher notes the URL and returns true. The helpers
        // clear opened just before a key press and read it just after, so what it holds belongs to
        // that press.
        UrlOpener::instance().setLauncher([this](const QUrl &url) {
            opened << url.toString();
            return true;
        });
    }
    void TearDown() override
    {
        // The global must not outlive the database, which is a member and is destroyed after
        // TearDown. The language dispatcher is shared by the whole process, so it goes back to
        // English for the next test.
        datenmodul = nullptr;
        LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
    }

    // Every state of the window (each page of its tab widgets and stacks,
    // one at a time) searched for clashing keys and commands without a letter.
    void searchKeys(QWidget *window, const QString &name, bool mnemonics, const QString &shownState = {})
    {
        // Searches the window as it stands at this moment. Pending events are processed first, so
        // that a page switched to just before has been laid out and shown when its keys are
        // collected.
        const auto search = [&](const QString &state) {
            QApplication::processEvents();
            for (const QString &clash : test::KeyClashes(window, mnemonics) + test::MissingLetters(window)) {
                // Once per window, with the first state it shows in.
                const QString problem = QStringLiteral("%1: %2").arg(name, clash);
                // The key leaves out the state but contains the name, and callers put the language
                // into the name. A clash seen in sections 1.1 and 1.2 is thus listed once, as
                // "(section 1.1)", while the same clash in another language is listed again.
                if (!reported.contains(problem)) {
                    reported.insert(problem);
                    problems << problem + state;
                }
            }
        };
        // Menu letters do not depend on the page that is showing, so this search stands outside
        // the per-state one and adds no state to the message. When a caller goes through the
        // states itself, it runs once per call and reported drops the repeats.
        if (mnemonics) {
            for (const QString &clash : test::MenuLetterClashes(window)) {
                const QString problem = QStringLiteral("%1: %2").arg(name, clash);
                if (!reported.contains(problem)) {
                    reported.insert(problem);
                    problems << problem;
                }
            }
        }
        search(shownState);
        if (!shownState.isEmpty())
            return; // the caller goes through the states
        // findChildren also reaches into dialogs that are children of this window. Their stacks
        // belong to another window and are left out, as are stacks that are not visible.
        const auto own = [window](QWidget *w) { return w->window() == window && w->isVisible(); };
        test::ForEachTabPage(window, search);
        for (QStackedWidget *stack : window->findChildren<QStackedWidget *>()) {
            // A QTabWidget keeps its pages in a QStackedWidget of its own. ForEachTabPage has been
            // through those already, and switching the inner stack directly would leave the tab
            // bar showing a different page.
            if (!own(stack) || qobject_cast<QTabWidget *>(stack->parentWidget()))
                continue;
            // The page is put back afterwards, so that the F1 press and the screenshot that follow
            // see the window as it was opened. For an empty stack the index is -1 and the loop
            // does not run.
            const int was = stack->currentIndex();
            for (int i = 0; i < stack->count(); ++i) {
                stack->setCurrentIndex(i);
                search(QStringLiteral(" page %1 of %2").arg(i + 1).arg(stack->objectName()));
            }
            stack->setCurrentIndex(was);
        }
    }

    // F1 where the focus is opens help, and nothing says the key is ambiguous.
    void pressF1(QWidget *window, const QString &name, bool helpExpected = false)
    {
        // Qt delivers shortcuts to the active window, so the key would prove nothing without this.
        // A window that does not become active in time is noted as a problem and the rest is
        // skipped.
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window)) {
            problems << name + QStringLiteral(": never active");
            return;
        }
        // Windows with a help topic, and those with a Help button, open it.
        // A window with a topic of its own opens its topic, which its one Help
        // button opens too; any other window's F1 presses its Help button.
        const QList<QAbstractButton *> helpButtons = test::HelpButtons(window);
        // A window derived from TfrmVT counts as having a topic of its own. For such a window the
        // pages opened by key and by button are compared below; for another window the click on
        // its Help button is counted.
        const bool ownTopic = dynamic_cast<TfrmVT *>(window);
        // The spy is optional because it makes sense for exactly one Help button in a window
        // without its own topic. With two buttons nothing says which one F1 should press, and just
        // the demand that help opens remains. emplace builds it in place, as a QSignalSpy cannot
        // be copied.
        std::optional<QSignalSpy> pressed;
        if (helpButtons.size() == 1 && !ownTopic)
            pressed.emplace(helpButtons.front(), &QAbstractButton::clicked);
        // The watch starts right before the key press, so that warnings from showing or searching
        // the window are not blamed on F1.
        test::AmbiguityWatch watch;
        opened.clear();
        // A window in which nothing has the focus returns null here; the key then goes to the
        // window itself.
        QWidget *focus = window->focusWidget() ? window->focusWidget() : window;
        QTest::keyClick(focus, Qt::Key_F1);
        QApplication::processEvents();
        for (const QString &message : watch.messages())
            problems << name + QStringLiteral(": ") + message;
        // A copy, because opened is cleared and filled again when the Help button is clicked
        // below.
        const QStringList byKey = opened;
        // Help is demanded for any one of three reasons: the caller says so, the window has its
        // own topic, or it has at least one Help button. If none applies, F1 may do nothing, and
        // just an ambiguity warning counts as a problem.
        if ((helpExpected || ownTopic || !helpButtons.isEmpty()) && byKey.isEmpty())
            problems << name + QStringLiteral(": F1 opened no help");
        if (pressed && pressed->count() != 1)
            problems << name + QStringLiteral(": F1 did not press the Help button");
        // If the key opened nothing, that has been reported above, and comparing it with the
        // button would add a second message for the same cause.
        if (helpButtons.size() == 1 && ownTopic && !byKey.isEmpty()) {
            opened.clear();
            helpButtons.front()->click();
            QApplication::processEvents();
            if (opened != byKey)
                problems << name + QStringLiteral(": F1 opened %1, the Help button %2")
                                       .arg(byKey.join(u' '), opened.join(u' '));
        }
    }

    void checkWindow(QWidget *window, const QString &name, bool mnemonics, bool helpExpected = false)
    {
        // The search comes first because it puts the pages back, so F1 is pressed and the picture
        // taken in the state the window had on opening.
        searchKeys(window, name, mnemonics);
        pressF1(window, name, helpExpected);
        // A picture to look at, when VT_SCREENSHOT_DIR asks for one.
        static const QRegularExpression notWord(QStringLiteral("\\W+"));
        // Each run of characters that are not letters, digits or underscores becomes one
        // underscore: "keys find [1]" is saved as "keys_find_1_".
        test::saveScreenshot(window, QStringLiteral("keys %1").arg(name).replace(notWord, QStringLiteral("_")));
    }

    // Runs a command that shows a modal window, checks that window and closes it.
    void checkModal(const QString &name, bool mnemonics, const std::function<void()> &open)
    {
        // The handler has to be armed before open() runs, since open() blocks in the modal
        // window's own event loop. The handler is called from inside that loop, checks the window
        // and closes it, which lets open() return. By then seen tells whether a window came at
        // all.
        bool seen = false;
        test::onNextModal([&](QWidget *modal) {
            seen = true;
            checkWindow(modal, name, mnemonics);
            // Dialogs are rejected, not accepted, so that what the check did in them is not
            // applied as the user's choice.
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
        });
        open();
        if (!seen)
            problems << name + QStringLiteral(": did not open");
    }

    // An engines file with one search engine per URL (named "Find", "Find 2", ...).
    void writeEngines(const QStringList &urls)
    {
        // WriteOnly truncates the file, so a later call replaces the engines of an earlier one.
        // The patterns written here fit the page that the result list test serves, which has an ol
        // element holding an li with n=1.
        QFile engines(root.filePath(QStringLiteral("engines.cfg")));
        ASSERT_TRUE(engines.open(QIODevice::WriteOnly));
        for (int i = 0; i < urls.size(); ++i) {
            const QByteArray name = i ? "Find " + QByteArray::number(i + 1) : QByteArray("Find");
            engines.write("[" + name + "]\r\nTitleBegin=<li n=*>\r\nMatchesStart=<ol>\r\nURL=" + urls[i].toUtf8()
                          + "\r\n");
        }
    }

    // Declared before the database so that it is destroyed after it: the temporary folder must
    // still exist while the database closes.
    test::TempDataRoot root;
    test::MessageRecorder messages;
    tdatenmodul database;
    QStringList opened;
    QStringList problems;
    // Problems already listed, without their state; searchKeys looks here before it adds to
    // problems.
    QSet<QString> reported;
};

// Every window the main window opens, as the user sees it: Alt letters and
// shortcuts, menu bars and menus.
TEST_F(KeyboardTest, NoKeyIsSharedAndF1HelpsInEveryWindow)
{
    TfrmHauptFormular window(MainWindowParts());
    window.show();
    QApplication::processEvents(); // the service page is docked once the window shows
    // The four groups of section 1 are switched through this page, so the test cannot go on
    // without it.
    auto *details = qobject_cast<tfrmkenndaten *>(window.DetailsPage()->Widget());
    ASSERT_TRUE(details);
    TVTProjectData project;
    TStatusbericht status;
    QStringList history{QStringLiteral("first"), QStringLiteral("second")};

    for (int language : {LangEnglish, LangGerman, LangFrench}) {
        const QString lang = QStringLiteral(" [%1]").arg(language);
        window.ChooseLanguage(language);
        // This gives eight states per language: section 1 with groups 1 to 4, and sections 2 to 5
        // with one pass each, labelled from "(section 1.1)" to "(section 5.1)".
        for (int section = 1; section <= 5; ++section) {
            window.ShowSection(section);
            for (int group = 1; group <= (section == 1 ? 4 : 1); ++group) {
                if (section == 1)
                    details->ShowGroup(group);
                // The state passed is not empty, so searchKeys looks at just what is showing now
                // and leaves the paging to these loops.
                searchKeys(&window, QStringLiteral("main window") + lang, true,
                           QStringLiteral(" (section %1.%2)").arg(section).arg(group));
            }
        }
        window.ShowSection(1);
        pressF1(&window, QStringLiteral("main window") + lang);

        // Each of these tools is expected to show a modal window. One that returns without doing
        // so is reported by checkModal as "did not open", with the tool's name and the language.
        for (const QString &tool : {tools::Options, tools::UpdateManager, tools::Assistant, tools::ExportServices,
                                    tools::ImportDetails, tools::MultiExpress, tools::MultiDetail, tools::About,
                                    tools::TipOfTheDay, tools::HtmlEditor, tools::WebsiteScanner})
            checkModal(tool + lang, true, [&] { window.RunTool(tool); });
        // Sections 6 and 7: the site checker and the Ranking Analyzer.
        for (int section : {6, 7})
            checkModal(QStringLiteral("section %1").arg(section) + lang, true, [&] { window.ShowSection(section); });
        // The print dialog is reached by the status view's own button, so its section is shown
        // first. Section 1 is restored afterwards for the dialogs below.
        window.ShowSection(5);
        auto *statusView = window.findChild<TStatusView *>();
        ASSERT_TRUE(statusView);
        checkModal(QStringLiteral("print dialog") + lang, true, [&] { statusView->btnDrucken->click(); });
        window.ShowSection(1);

        // Dialogs that pages open.
        const std::pair<const char *, std::function<QWidget *()>> dialogs[] = {
            {"keywords", [] { return new tfrmkeywords; }},
            {"separator", [] { return new tfrmtrennzeichen(QStringLiteral("a, b")); }},
            {"META import", [] { return new tfrmmetatagsimportieren; }},
            {"Read URL", [] { return new tfrmopenurldlg(QStringLiteral("MT")); }},
            {"META explorer", [] { return new tfrmmtexplorer; }},
            {"rating", [] { return new tfrmauswertung; }},
            {"filter", [&] { return new TfrmFilterDlg(&database); }},
            {"service details", [] { return new tfrmdetailszumsuchdienst; }},
            {"status flag", [&] { return new TfrmStatusSetzen(&database, 1); }},
            {"manual choice", [&] { return new tfrmmanuelleanmeldungauswahl(&database); }},
            {"submission", [&] { return new tfrmsenddata(nullptr, &status); }},
            {"submission progress", [] { return new TfrmPostItProgress; }},
            {"status report editor", [] { return new tfrmstatusbericht; }},
            {"Submission Assistant", [&] { return new TfrmBrowserAnmeldung(&database, &project); }},
            {"hint", [] {
                 // The kind is set before the dialog is shown. 1 is the lowest kind, the one the
                 // loop in SetUp starts from.
                 auto *hint = new tfrmdetailerklaerung;
                 hint->HintKind = 1;
                 return hint;
             }},
            {"fetch", [] { return new TfrmFetchURL; }},
            {"folder picker", [] { return new tfrmselectdirectory; }},
            {"category chooser", [] { return new TfrmKategorieAuswahl(1); }},
            {"history editor", [&] { return new THistEditForm(history, 10, language); }},
        };
        // The dialogs are built anew after each change of language, so they come up in it. They
        // are shown with show() and not run modally, so the checks need no callback, and each is
        // destroyed before the next is made.
        for (const auto &[name, make] : dialogs) {
            std::unique_ptr<QWidget> dialog(make());
            dialog->show();
            checkWindow(dialog.get(), QLatin1String(name) + lang, true);
        }
        // The wait box is not returned by the call, so it is looked up among the main window's
        // children. It is hidden before the next language, which asks for a new one.
        ASSERT_TRUE(ShowWaitDialog(&window, QStringLiteral("Wait"), QStringLiteral("Working"), true, true));
        if (auto *wait = window.findChild<TfrmWaitDialog *>())
            checkWindow(wait, QStringLiteral("wait box") + lang, true);
        else
            problems << QStringLiteral("wait box: not found");
        HideWaitDialog();
    }
    window.ChooseLanguage(LangEnglish);
    window.hide();
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

// The site checker with every tool docked in its tabs, the Ranking Analyzer,
// the HTML editor and validator, the Website Scanner, and the dialogs each
// of them opens, in every language.
TEST_F(KeyboardTest, NoKeyIsSharedInTheSiteCheckerAndItsTools)
{
    // Settings written by the tools go to a temporary folder instead of the user's own where the
    // native format uses files. setPath affects only QSettings objects made after it, so it has to
    // come before the windows.
    QTemporaryDir editorSettings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, editorSettings.path());
    QtTranslations qtTexts;
    qtTexts.FollowInterfaceLanguage();
    // Two search engines, so that the engine editors show their fields (the
    // test asks neither).
    writeEngines({QStringLiteral("http://127.0.0.1:9/one/$SEARCHTERM"),
                  QStringLiteral("http://127.0.0.1:9/two/$SEARCHTERM")});
    const QString site = root.filePath(QStringLiteral("site/"));
    // Opening a file for writing does not create missing folders, so the folder is made first.
    QDir().mkpath(site);
    QFile page(site + QStringLiteral("index.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    // The page links to itself, so the tools have a link to list that needs no other file and no
    // network.
    page.write("<html><head><title>Home</title></head><body><a href=\"index.html\">home</a></body></html>\n");
    // Closed at once so that the text is on disk when the site checker opens the file.
    page.close();

    // All-in-One on a local page runs every tool but the popularity checker,
    // whose report is docked by hand (it asks search engines on the web).
    TfrmWebsiteKorvexMain hub;
    // Leaves the first of the six action buttons checked and clears the others. This must be
    // settled before OpenFile below, which is what makes the tools run.
    for (int t = 0; t < 6; ++t)
        hub.ActionSelect()->Button(t)->setChecked(t == 0);
    hub.ActionSelect()->ckbDefault->setChecked(true);
    hub.resize(1000, 700);
    hub.show();
    ASSERT_TRUE(hub.OpenFile(page.fileName()));
    // The docked report also needs its tab made visible, or going through the tabs as a user sees
    // them would miss it.
    DockToolWindow(new TfrmLPReport, hub.ReportTabs()->widget(3));
    hub.ReportTabs()->setTabVisible(3, true);
    // These return the windows that the run above should have created. The first two are used to
    // open dialogs later, so a null must stop the test here; the third is just checked to exist.
    TfrmCheckMain *checker = LinkCheckerWindow();
    TfrmLoadTime *loadTime = LoadTimeWindow();
    ASSERT_TRUE(checker && loadTime && ShrinkerWindow());
    // The properties dialog below is opened from the link checker, so a row is made current first.
    checker->SetCurrentRow(0);

    TfrmValidator *validator = EnsureValidatorWindow();
    ASSERT_TRUE(validator->OpenDocument(page.fileName()));
    tfrmrankingmain ranker;
    // An empty run that this test does not start. It gives the ranking progress window something
    // to refer to, and it must outlive the windows built on it in the loop.
    TQueryRun run({}, {}, 10, 0);

    for (int language : {LangEnglish, LangGerman, LangFrench}) {
        const QString lang = QStringLiteral(" [%1]").arg(language);
        // The site checker, editor and Ranking Analyzer stay alive through the change, so their
        // keys are searched after they have been translated in place. The dialogs further down are
        // built anew and take their texts as they are created.
        LanguageDispatcher::instance().setActiveLanguage(language);
        hub.activateWindow();
        checkWindow(&hub, QStringLiteral("site checker") + lang, true);
        // These are opened by triggering the windows' own actions, so each comes up with the
        // parent and the data it has in use.
        const std::pair<const char *, std::function<void()>> hubDialogs[] = {
            {"site checker options", [&] { hub.aToolOptions->trigger(); }},
            {"default action", [&] { hub.aToolsConfig->trigger(); }},
            {"open URL", [&] { hub.aOpenURL->trigger(); }},
            {"link checker find", [&] { checker->aFind->trigger(); }},
            {"load time find", [&] { loadTime->aFind->trigger(); }},
            {"properties", [&] { checker->aProps->trigger(); }},
        };
        for (const auto &[name, open] : hubDialogs)
            checkModal(QLatin1String(name) + lang, true, open);

        // Shown just for its own checks and hidden again, so that it does not compete with the
        // next window for activation. The Ranking Analyzer is treated the same way.
        validator->show();
        checkWindow(validator, QStringLiteral("HTML editor") + lang, true);
        TfrmTextEditor *editor = validator->Editor();
        // The same call gives two dialogs: false asks for find, true for replace. They have
        // different commands, so both are searched.
        checkModal(QStringLiteral("find") + lang, true, [&] { editor->ShowFindDialog(false); });
        checkModal(QStringLiteral("replace") + lang, true, [&] { editor->ShowFindDialog(true); });
        checkModal(QStringLiteral("editor options") + lang, true, [&] { editor->ShowOptionsDialog(); });
        validator->hide();

        ranker.show();
        checkWindow(&ranker, QStringLiteral("Ranking Analyzer") + lang, true);
        checkModal(QStringLiteral("ranking options") + lang, true, [&] { ranker.ShowOptions(); });
        checkModal(QStringLiteral("engine chooser") + lang, true, [&] { ranker.btEngines->click(); });
        ranker.hide();

        const std::pair<const char *, std::function<QWidget *()>> dialogs[] = {
            {"engines", [] { return new TfrmEngines(false); }},
            {"FTP servers", [] { return new TfrmFTPServers; }},
            {"progress", [&] { return new TfrmWebsiteKorvexSplash(&hub); }},
            {"ranking progress", [&] { return new TfrmProgressRanker(&run, QStringLiteral("Term")); }},
            {"Website Scanner", [] { return new TfrmSiteScanner; }},
        };
        // Unlike the entries of hubDialogs, these are shown without a modal loop, and the loop
        // here owns them and destroys each one after its check.
        for (const auto &[name, make] : dialogs) {
            std::unique_ptr<QWidget> w(make());
            w->show();
            checkWindow(w.get(), QLatin1String(name) + lang, true);
        }
    }
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
    validator->close();
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

// The Ranking Analyzer's result list after a run against a search engine of
// the test, and the update manager's download box while a download hangs:
// windows that only a run opens.
TEST_F(KeyboardTest, TheResultListAndTheDownloadBoxHaveTheirKeys)
{
    test::LoopbackServer server;
    // The reply has a single hit on the domain that the mission looks for. The path comes from the
    // engine's URL: "/find/$SEARCHTERM" with the keyword "seo" is requested as "/find/seo".
    server.setReply("/find/seo",
                    test::ServerReply::text(200, "OK", "<ol><li n=1><a href=\"http://mysite.example/\">x</a></ol>"));
    writeEngines({server.url(QStringLiteral("/find/$SEARCHTERM"))});
    QByteArray archive("x");
    const QByteArray list = test::cipheredList({test::updateLine(QStringLiteral("DATENBANK"), QStringLiteral("3.0.1.0"),
                                                                 QStringLiteral("3.0.0.0"), QStringLiteral("DB/DB.ZIP"),
                                                                 archive)});
    test::UpdateKeyPair keys;
    server.setReply("/v/INFOVEL.DAT", test::ServerReply::text(200, "OK", list));
    // The signature is made over the exact bytes served as the list, that is after the ciphering,
    // and is sent as Base64. The matching public key goes to the manager with the server's
    // addresses. A change to the list after signing would make the two disagree.
    server.setReply("/v/INFOVEL.DAT.sig", test::ServerReply::text(200, "OK", keys.sign(list).toBase64()));
    test::ServerReply hang = test::ServerReply::text(200, "OK", archive);
    // A reply that finished at once could close the download box before the timer had looked.
    // Hanging keeps it open until the test cancels it.
    hang.hang = true;
    server.setReply("/v/DB/DB.ZIP", hang);
    // Both are globals of the whole process, so they are copied here and put back at the end of
    // the test.
    const TAktuelleVersionInfo versions = AktuelleVersionInfo;
    const auto hintsShown = HintShownThisRun;
    AktuelleVersionInfo.VersionSD = QStringLiteral("3.0.0.0");
    AktuelleVersionInfo.VertriebsKennung = QStringLiteral("VELTRANE");
    AktuelleVersionInfo.ProgrammSprache = QStringLiteral("ENGLISCH");
    // Marks the hints as already shown in this run, so that no hint dialog comes between the steps
    // below.
    HintShownThisRun.fill(true);

    for (int language : {LangEnglish, LangGerman, LangFrench}) {
        const QString lang = QStringLiteral(" [%1]").arg(language);
        LanguageDispatcher::instance().setActiveLanguage(language);
        tfrmrankingmain ranker;
        ranker.Mission.Domains = QStringList{QStringLiteral("http://mysite.example")};
        ranker.Mission.Keywords = QStringList{QStringLiteral("seo")};
        // The name has to be the one that writeEngines gave the section in the engines file; its
        // first engine is "Find".
        ranker.Mission.Engines = QStringList{QStringLiteral("Find")};
        ranker.ShowMission();
        ranker.UpdateControls(true);
        ranker.show();
        bool listed = false;
        // Run may bring up other windows before the result list, so the next modal window is not
        // good enough here. The timer keeps firing inside Run's event loops and acts once the
        // active modal window has the object name TfrmReport.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *list = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!list || list->objectName() != QLatin1String("TfrmReport") || listed)
                return;
            // Set before the check, not after it: checkWindow processes events, so the timer can
            // fire again while the list is still open, and would then start a second check inside
            // the first.
            listed = true;
            // The last argument demands help even if the list has neither a topic class of its own
            // nor a Help button.
            checkWindow(list, QStringLiteral("result list") + lang, true, true);
            // Closing the list ends its modal loop, without which Run would not return.
            list->accept();
        });
        poll.start(20);
        ranker.Run();
        poll.stop();
        if (!listed)
            problems << QStringLiteral("result list") + lang + QStringLiteral(": did not open");
        ranker.hide();

        tfrmupmanager manager(&database);
        UpdateServer where;
        where.listUrl = server.url(QStringLiteral("/v/INFOVEL.DAT"));
        where.baseUrl = server.url(QStringLiteral("/v/"));
        where.publicKey = keys.publicKeyHex();
        where.timeoutMs = 20000;
        // Given before the manager is shown and stepped on, so that its requests go to the
        // loopback server. The timeout of 20 seconds leaves time to check the box while the
        // download hangs.
        manager.SetServer(where);
        manager.show();
        // Two clicks lead through the manager's pages to the point where the third one, further
        // down, starts the download.
        manager.BtnWeiter->click();
        manager.BtnWeiter->click();
        bool boxSeen = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            // The box is recognized by what it is, a visible dialog below the manager with a
            // progress bar in it, so no name is needed.
            for (QDialog *box : manager.findChildren<QDialog *>()) {
                if (!box->isVisible() || !box->findChild<QProgressBar *>() || boxSeen)
                    continue;
                // As with the result list, the flag goes up before the check, because the check
                // processes events and the timer may fire again during it.
                boxSeen = true;
                checkWindow(box, QStringLiteral("download box") + lang, true);
                // Cancelling is what ends the hanging download, and so lets the click that started
                // it return.
                box->reject(); // Cancel
            }
        });
        watch.start(20);
        manager.BtnWeiter->click(); // the download starts
        watch.stop();
        if (!boxSeen)
            problems << QStringLiteral("download box") + lang + QStringLiteral(": did not open");
        manager.hide();
    }
    AktuelleVersionInfo = versions;
    HintShownThisRun = hintsShown;
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

// A group button's digit, pressed in a field of section 1, opens its group;
// Return in a list of the engine chooser moves the engine, as a double click
// does, and leaves the dialog open; a label's letter presses the "..." that
// is its buddy.
TEST_F(KeyboardTest, LettersAndReturnReachTheirCommands)
{
    TfrmHauptFormular window(MainWindowParts());
    window.show();
    QApplication::processEvents();
    auto *details = qobject_cast<tfrmkenndaten *>(window.DetailsPage()->Widget());
    ASSERT_TRUE(details);
    writeEngines({QStringLiteral("http://127.0.0.1:9/one/$SEARCHTERM"),
                  QStringLiteral("http://127.0.0.1:9/two/$SEARCHTERM")});
    for (int language : {LangEnglish, LangGerman, LangFrench}) {
        window.ChooseLanguage(language);
        window.ShowSection(1);
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        details->ShowGroup(1);
        details->TitleEdit->setFocus();
        // Starting from group 1, the order 2, 4, 1 makes each press change the group. A key that
        // does nothing would leave the old group and fail; a first press of 1 would pass without
        // working.
        for (int group : {2, 4, 1}) {
            // The focus is looked up again for each press, since opening a group may move it. Qt's
            // digit keys are consecutive, so Key_0 + 4 is Key_4.
            QTest::keyClick(window.focusWidget() ? window.focusWidget() : &window, Qt::Key(Qt::Key_0 + group),
                            Qt::AltModifier);
            EXPECT_EQ(details->CurrentGroup(), group) << "Alt+" << group << ", language " << language;
        }

        tfrmrankingmain ranker;
        ranker.show();
        QStringList moved;
        bool stillOpen = false;
        test::onNextModal([&](QWidget *chooser) {
            auto *available = chooser->findChild<QListWidget *>(QStringLiteral("lbAvailable"));
            auto *selected = chooser->findChild<QListWidget *>(QStringLiteral("lbSelected"));
            // If a list is missing or has no engines, moved stays empty and the count of 1
            // expected below fails, rather than the handler using a null pointer.
            if (available && selected && available->count() > 0) {
                available->setFocus();
                QTest::keyClick(available, Qt::Key_Down); // the first engine, as a user chooses it
                QTest::keyClick(available, Qt::Key_Return);
                for (int i = 0; i < selected->count(); ++i)
                    moved << selected->item(i)->text();
            }
            // Read after Return and before the reject, which is the one moment that shows whether
            // Return closed the chooser by itself.
            stillOpen = chooser->isVisible();
            static_cast<QDialog *>(chooser)->reject();
        });
        ranker.btEngines->click();
        EXPECT_EQ(moved.size(), 1) << "language " << language;
        EXPECT_TRUE(stillOpen) << "language " << language;
        ranker.hide();

        tfrmexpressmulti express(nullptr, TMultiSubmissionContext{});
        express.show();
        express.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&express));
        // The flag is set if the modal window is a file dialog, so another dialog opened by the
        // letter does not pass.
        bool chooserOpened = false;
        test::onNextModal([&](QWidget *files) {
            chooserOpened = qobject_cast<QFileDialog *>(files) != nullptr;
            static_cast<QDialog *>(files)->reject();
        });
        QKeySequence letter; // the text file label's, whose buddy is its "..."
        // The letter is taken from the label's text in the current language. The label is known by
        // its buddy being a push button; one that is not visible is passed over.
        for (QLabel *label : express.findChildren<QLabel *>()) {
            if (qobject_cast<QPushButton *>(label->buddy()) && label->isVisible())
                letter = QKeySequence::mnemonic(label->text());
        }
        // Without a letter there is no key to press, and the wait below would just run out without
        // saying why.
        ASSERT_FALSE(letter.isEmpty());
        QTest::keySequence(express.focusWidget() ? express.focusWidget() : &express, letter);
        // A shortcut presses a button through animateClick, which sends the click a moment later
        // from the event loop, so the test waits up to two seconds for the dialog.
        EXPECT_TRUE(QTest::qWaitFor([&] { return chooserOpened; }, 2000)) << "language " << language;
    }
    window.ChooseLanguage(LangEnglish);
    window.hide();
}

// Section 1's category field and its auto-fill fields open their choosers by
// Alt+Down and Alt+Up, as a drop-down list opens, and F1 helps in each
// chooser so opened. F4 opens them where the window leaves it free (the
// keywords dialog); in the main window it stays the key of section 3. Any
// other key in the category field still says, in German in every language,
// that it cannot be typed into.
TEST_F(KeyboardTest, TheCategoryAndAutoFillChoosersOpenByKeys)
{
    TfrmHauptFormular window(MainWindowParts());
    window.show();
    QApplication::processEvents();
    auto *details = qobject_cast<tfrmkenndaten *>(window.DetailsPage()->Widget());
    ASSERT_TRUE(details);
    // A field is reached by its label's letter.
    const auto reach = [&](QWidget *field) {
        // The letter is read from the label on each call, so it is right after a change of
        // language. Without a label for the field no key is sent, and the result tells just
        // whether the field has the focus already.
        for (QLabel *label : details->findChildren<QLabel *>()) {
            if (label->buddy() == field)
                QTest::keySequence(window.focusWidget() ? window.focusWidget() : &window,
                                   QKeySequence::mnemonic(label->text()));
        }
        return field->hasFocus();
    };
    // Filled from inside the modal callback and read once the key press that opened the chooser
    // has returned. If no chooser came, the class name stays empty and helped false, and the
    // expectations fail.
    struct Chooser {
        QString className;
        bool helped = false;
        QStringList entries; // of the history editor
    };
    // Notes the next chooser, presses F1 in it, then lets act close it.
    const auto onNextChooser = [this](Chooser &seen, std::function<void(QWidget *)> act) {
        // act is copied into the handler because the parameter is gone by the time the window
        // appears. seen is held by reference, so it must live until the chooser has closed.
        test::onNextModal([this, &seen, act](QWidget *chooser) {
            seen.className = QString::fromLatin1(chooser->metaObject()->className());
            // Active, as a window manager makes a new window (the main window's
            // own activation may still be on its way).
            const bool active = QTest::qWaitFor([chooser] {
                if (!chooser->isActiveWindow())
                    chooser->activateWindow();
                return chooser->isActiveWindow() && chooser->focusWidget();
            });
            // A chooser that does not become active is closed all the same, or the key press that
            // opened it would never return. helped then stays false.
            if (!active) {
                chooser->close();
                return;
            }
            opened.clear();
            QTest::keyClick(chooser->focusWidget(), Qt::Key_F1);
            seen.helped = !opened.isEmpty();
            // The entries have to be read before act runs, since act closes the editor.
            if (auto *editor = qobject_cast<THistEditForm *>(chooser)) {
                for (int i = 0; i < editor->HistListView->count(); ++i)
                    seen.entries << editor->HistListView->item(i)->text();
            }
            act(chooser);
        });
    };
    const auto closeByEscape = [](QWidget *chooser) { QTest::keyClick(chooser->focusWidget(), Qt::Key_Escape); };

    for (int language : {LangEnglish, LangGerman, LangFrench}) {
        SCOPED_TRACE(language);
        window.ChooseLanguage(language);
        window.ShowSection(1);
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        details->ShowGroup(1);

        TVTKategorien *category = details->KategorienCombo;
        ASSERT_TRUE(reach(category));
        messages.clear();
        // A plain letter must be refused with exactly one message, which also shows that the field
        // has the key handler the next steps rely on.
        QTest::keyClick(category, Qt::Key_X);
        ASSERT_EQ(messages.texts.size(), 1);
        EXPECT_TRUE(messages.texts[0].startsWith(QStringLiteral("Dieses Feld kann nicht direkt bearbeitet werden.")))
            << messages.texts[0].toStdString();
        for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up}) {
            SCOPED_TRACE(int(key));
            // Both keys start from category 1, so finding 105 afterwards proves that this chooser
            // set it. Without the reset, Alt+Up would pass on the choice left by Alt+Down.
            category->SetKategorieID(1);
            Chooser seen;
            onNextChooser(seen, [](QWidget *picker) {
                QTest::keyClicks(picker->focusWidget(), QStringLiteral("Marketing")); // the quick search
                QTest::keyClick(picker->focusWidget(), Qt::Key_Return);
            });
            // Cleared so that the check below shows that Alt with an arrow key was not taken for
            // an attempt to type.
            messages.clear();
            QTest::keyClick(category, key, Qt::AltModifier);
            EXPECT_EQ(seen.className, QStringLiteral("vt::TfrmKategorieAuswahl"));
            EXPECT_TRUE(seen.helped);
            EXPECT_EQ(category->KategorieID(), 105);
            EXPECT_EQ(window.focusWidget(), category);
            // After the chooser has closed, the main window must be active again before the next
            // key is sent.
            window.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(u'\n').toStdString();
        }
        // F4 leaves the category field for section 3 and must not bring up the message about
        // typing either. Section 1 and group 1 are then shown again for the title field.
        QTest::keyClick(category, Qt::Key_F4);
        EXPECT_EQ(window.CurrentSection(), 3);
        EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(u'\n').toStdString();
        window.ShowSection(1);
        details->ShowGroup(1);

        ASSERT_TRUE(reach(details->TitleEdit));
        // The page lives through all three languages and keeps its text, so the old title is
        // selected and typed over. The same title goes in each time, and the history must still
        // hold it just once in the third round.
        details->TitleEdit->selectAll();
        QTest::keyClicks(details->TitleEdit, QStringLiteral("Typed title"));
        QTest::keyClick(details->TitleEdit, Qt::Key_Return); // into the field's history
        Chooser seen;
        onNextChooser(seen, closeByEscape);
        QTest::keyClick(details->TitleEdit, Qt::Key_Down, Qt::AltModifier);
        EXPECT_EQ(seen.className, QStringLiteral("vt::THistEditForm"));
        EXPECT_TRUE(seen.helped);
        EXPECT_EQ(seen.entries, QStringList{QStringLiteral("Typed title")});
        // Escape must leave the field as it was, although the editor was opened on its history.
        EXPECT_EQ(details->TitleEdit->text(), QStringLiteral("Typed title"));
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // The keywords dialog has no F4 of its own.
    window.ChooseLanguage(LangEnglish);
    ASSERT_TRUE(reach(details->KeywordsMemo));
    Chooser seen;
    bool keywordsShown = false;
    // Two modal windows are nested here. The handler for the editor is armed from inside the
    // keywords dialog's handler, because armed earlier it would catch the keywords dialog instead.
    test::onNextModal([&](QWidget *keywords) {
        keywordsShown = qobject_cast<tfrmkeywords *>(keywords) && QTest::qWaitForWindowActive(keywords);
        if (keywordsShown && keywords->focusWidget()) {
            onNextChooser(seen, closeByEscape);
            QTest::keyClick(keywords->focusWidget(), Qt::Key_F4);
        }
        // Runs on each path, also when the dialog is of the wrong class or does not become active,
        // so that the Return key press below comes back.
        keywords->close();
    });
    QTest::keyClick(details->KeywordsMemo, Qt::Key_Return);
    EXPECT_TRUE(keywordsShown);
    EXPECT_EQ(seen.className, QStringLiteral("vt::THistEditForm"));
    EXPECT_TRUE(seen.helped);
    window.hide();
}

// The message boxes the program asks: Yes and No (and Yes to All) each have
// a letter of their own in every language; OK and Cancel answer to Enter and
// Escape.
TEST_F(KeyboardTest, MessageBoxButtonsHaveLettersOfTheirOwn)
{
    TMessageBoxService boxes;
    IMessageService *recorder = messageService();
    // The fixture's recorder shows no box, so the real service takes its place for this test. The
    // earlier one is kept and put back at the end, before the local service is destroyed.
    setMessageService(&boxes);
    for (int language : {LangEnglish, LangGerman, LangFrench}) {
        LanguageDispatcher::instance().setActiveLanguage(language);
        for (int buttons : {MsgYes | MsgNo, MsgYes | MsgNo | MsgCancel, MsgYes | MsgNo | MsgCancel | MsgYesToAll}) {
            const QString name = QStringLiteral("box %1 [%2]").arg(buttons).arg(language);
            test::onNextModal([&](QWidget *box) {
                for (const QString &clash : test::KeyClashes(box))
                    problems << name + QStringLiteral(": ") + clash;
                test::saveScreenshot(box, QStringLiteral("keys_box_%1_%2").arg(buttons).arg(language));
                for (QPushButton *b : box->findChildren<QPushButton *>()) {
                    // Cancel is left out by its caption in the current language, since Escape
                    // answers for it. Any other visible button without a shortcut is a problem.
                    if (b->isVisible() && b->text() != buttonCaption(MsgCancel) && b->shortcut().isEmpty())
                        problems << name + QStringLiteral(": no letter on ") + b->text();
                }
                static_cast<QDialog *>(box)->reject();
            });
            // Blocks until the handler above rejects the box. The answer is not used; the keys of
            // the box are what is tested.
            askUser(MsgType::Confirmation, name, buttons, MsgYes);
        }
    }
    setMessageService(recorder);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

// The Submission Assistant's F1 opens its own help topic.
TEST_F(KeyboardTest, F1InTheSubmissionAssistantOpensItsTopic)
{
    TVTProjectData project;
    TfrmBrowserAnmeldung assistant(&database, &project);
    assistant.SetServices(database.AllServices());
    assistant.show();
    test::AmbiguityWatch watch;
    // Help must not depend on where the focus is, so F1 is pressed in two different controls. The
    // casts give the list a single element type.
    for (QWidget *focus : {static_cast<QWidget *>(assistant.tvURLs), static_cast<QWidget *>(assistant.URLs)}) {
        opened.clear();
        assistant.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&assistant));
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_F1);
        // The URLs are joined before they are compared, so a second page opened by the same key
        // press makes the text differ and fails.
        EXPECT_EQ(opened.join(u' ').toStdString(), QUrl::fromLocalFile(HelpPagePath(110, LangEnglish)).toString().toStdString());
    }
    EXPECT_TRUE(watch.messages().isEmpty()) << watch.messages().join(u'\n').toStdString();
}

// The Alt letters of the META page's and the service page's tool bars run
// their commands while the focus is in a text field, which keeps its text,
// in every language. Generate runs for real; the others' commands are only
// counted (they open dialogs tested elsewhere).
TEST_F(KeyboardTest, ToolBarLettersWorkFromTextFields)
{
    TfrmHauptFormular window(MainWindowParts());
    window.show();
    QApplication::processEvents();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto *meta = window.findChild<tfrmmetatags *>();
    auto *services = window.findChild<TfrmSuchdiensteAuswahl *>();
    ASSERT_TRUE(meta && services);
    const QString typed = QStringLiteral("Ann Example");

    for (int language : {LangEnglish, LangGerman, LangFrench}) {
        window.ChooseLanguage(language);
        // Pairs each tool bar with a text field on the same page, from which its letters are
        // pressed.
        const struct {
            int section;
            QToolBar *bar;
            QLineEdit *field;
        } pages[] = {{2, meta->ToolBarMetaTags, static_cast<QLineEdit *>(meta->EditAutor)},
                     {3, services->ToolBarSuchdienste, services->SearchEditSuchdienste}};
        for (const auto &page : pages) {
            window.ShowSection(page.section);
            for (QAction *action : page.bar->actions()) {
                // Separators are actions too, but their widget is not a tool button, so they are
                // passed over.
                auto *button = qobject_cast<QToolButton *>(page.bar->widgetForAction(action));
                if (!button)
                    continue;
                const std::string what = QStringLiteral("%1 [%2]").arg(button->text()).arg(language).toStdString();
                const QKeySequence key = button->shortcut();
                EXPECT_FALSE(key.isEmpty()) << what;
                // With TabFocus a button can be reached by Tab but does not take the focus when
                // clicked, so the user's cursor stays in the text field.
                EXPECT_EQ(button->focusPolicy(), Qt::TabFocus) << what;
                const bool generate = action == meta->Generieren;
                QAction *counted = button->defaultAction();
                // Drops the receivers of the action's signal, so that no dialog opens and blocks
                // the test. The count still works, because the spy listens to the button's clicked
                // and not to the action. The change ends with this test's own window.
                if (counted && !generate)
                    QObject::disconnect(counted, &QAction::triggered, nullptr, nullptr);
                QSignalSpy spy(button, &QToolButton::clicked);
                // Emptied before each press, so that the author found in the output after Generate
                // comes from this press and not from an earlier language.
                meta->MemoAusgabe->clear();
                page.field->setText(typed);
                page.field->setFocus();
                QTest::keySequence(page.field, key);
                // The shortcut's click arrives a moment later through the event loop, so it is
                // waited for. A letter shared with another command would not click the button and
                // would run into the timeout.
                EXPECT_TRUE(QTest::qWaitFor([&] { return spy.count() == 1; }, 1000)) << what;
                // The letter must run the command without being typed into the field or replacing
                // its text.
                EXPECT_EQ(page.field->text(), typed) << what;
                if (generate) {
                    // Generate belongs to the META page, where the field is the author's, so the
                    // text set above has to turn up in the generated tags.
                    EXPECT_TRUE(meta->MemoAusgabe->toPlainText().contains(typed)) << what;
                }
            }
        }
    }
    window.ChooseLanguage(LangEnglish);
    window.hide();
}

} // namespace
