/*
 * Drives the page validator window, the text editor inside it and the validator's options page
 * through their real widgets and actions, under GoogleTest. A test first redirects what the window
 * will read (a TempDataRoot for check.ini, a TempSettings for the editor), then builds the window,
 * so the order of these locals matters; being declared first, they also outlive it.
 * MessageRecorder stands in for the user at message boxes: it hands out queued answers and keeps
 * the texts for checking. Where a call blocks in a dialog or menu, the code that operates it is
 * queued beforehand and runs inside that nested event loop. The interface language is shared by
 * the whole process, so tests that switch it end by setting English again.
 */
#include "common/inifile.h"
#include "common/stringtable.h"
#include "common/urlopener.h"
#include "sitecheck/checkini.h"
#include "sitecheck/engine/filelist.h"
#include "sitecheck/texteditor.h"
#include "sitecheck/valmain.h"
#include "sitecheck/valoptions.h"
#include "sitecheck/tempeditorsettings.h"
#include "support/fifowatchdog.h"
#include "support/fulldisk.h"
#include "support/loopbackserver.h"
#include "support/messagerecorder.h"
#include "support/screenshot.h"
#include "support/tempdataroot.h"
#include "ui/uitest.h"
#include "ui/embeddedbrowser.h"

#include <Qsci/qscilexerhtml.h>
#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QMenuBar>
#include <QDockWidget>
#include <QFile>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QMenu>
#include <QContextMenuEvent>
#include <QToolBar>
#include <QScrollBar>
#include <QSplitter>
#include <QSettings>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

using namespace vt;
using vt::test::MessageRecorder;
using vt::test::ServerReply;
using vt::test::TempDataRoot;
using vt::test::TempSettings;

namespace {

// Bytes go to disk exactly as given, with no text translation, so a test decides the encoding
// itself. Opening with WriteOnly truncates, so a repeated name replaces the earlier content, and f
// closes on return, which flushes the data before the caller opens the path.
QString WriteFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// A file that cannot be opened gives an empty array, the same as an empty file, so callers compare
// with non-empty bytes.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Makes the validator run its complete set of checks against one HTML version. The options are
// saved to check.ini before Restore() runs, so the shared state is set up from a file that already
// holds them. Call it after the TempDataRoot is built and before validating.
void CompleteChecks(const QString &version)
{
    IniFile ini(CheckIniPath());
    TValidatorOptions o;
    o.CompleteCheck();
    o.HTMLVersion = version;
    WriteValidatorOptions(ini, o);
    ini.save();
    ValidatorState().Restore();
}

} // namespace

// One round trip through a page: open, validate, jump to the fault, correct it, save and validate
// again. HTML 3.2 has no blink element, so the page starts with exactly one error.
TEST(Validator, OpenValidateGoToLineAndSaveInTheEncodingRead)
{
    TempDataRoot root;
    TempSettings settings;
    MessageRecorder boxes;
    QTemporaryDir dir;
    CompleteChecks(QStringLiteral("HTML_3_2"));
    // Windows-1252: "é" is one byte, which must stay one byte on saving.
    const QString path = WriteFile(dir, QStringLiteral("page.htm"),
                                   "<html><body>\n<p>caf\xE9</p>\n<blink>x</blink>\n</body></html>\n");
    TfrmValidator w;
    ASSERT_TRUE(w.OpenDocument(path));
    EXPECT_TRUE(w.windowTitle().contains(path));
    EXPECT_EQ(w.ValidateDocument(), 1);
    QListWidget *list = w.Results()->lvMessages;
    ASSERT_EQ(list->count(), 1);
    // Positions count from 1, and the column is that of the tag's closing bracket: "<blink>" is
    // seven characters at the start of the third line, hence [3:7].
    EXPECT_TRUE(list->item(0)->text().startsWith(QStringLiteral("page.htm [3:7] Error: Unknown tag name: blink")));
    list->setCurrentRow(0);
    // Emitting the signal replaces a real double click; the list's handler then moves the editor's
    // caret to the place the message names.
    emit list->itemDoubleClicked(list->item(0));
    int line = -1, index = -1;
    w.Editor()->reScript->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 2);

    // The replacement hits the opening and the closing tag alike, giving "<b>x</b>", which HTML
    // 3.2 knows.
    w.Editor()->reScript->setText(w.Editor()->reScript->text().replace(QStringLiteral("blink"), QStringLiteral("b")));
    EXPECT_TRUE(w.Editor()->Modified());
    ASSERT_TRUE(w.SaveDocument());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Comparing the whole file as bytes shows both that the corrected tag was written and that "é"
    // is still the single byte E9; saved as UTF-8 it would be C3 A9.
    EXPECT_EQ(f.readAll(), QByteArray("<html><body>\n<p>caf\xE9</p>\n<b>x</b>\n</body></html>\n"));
    // Boxes recorded so far are dropped so that the count below covers the second validation
    // alone.
    boxes.clear();
    EXPECT_EQ(w.ValidateDocument(), 0);
    ASSERT_EQ(boxes.texts.size(), 1); // "There are no errors..."
    EXPECT_EQ(list->count(), 1);      // the "no errors" line
    EXPECT_TRUE(w.Results()->OnlyNoErrorLine());
}

// A load that fails must leave the open document as it was, name and caption included, and a
// changed document must be asked about before it is left.
TEST(Validator, FailedLoadKeepsTheDocumentAndUnsavedChangesAreAskedFor)
{
    TempDataRoot root;
    TempSettings settings;
    MessageRecorder boxes;
    QTemporaryDir dir;
    const QString path = WriteFile(dir, QStringLiteral("a.html"), "<p>a</p>");
    TfrmValidator w;
    ASSERT_TRUE(w.OpenDocument(path));
    const QString caption = w.windowTitle();
    EXPECT_FALSE(w.OpenDocument(dir.filePath(QStringLiteral("missing.htm"))));
    EXPECT_EQ(w.DocumentFile, path);
    EXPECT_EQ(w.windowTitle(), caption);
    // value(0) gives a default value when no box was shown, so a missing message fails the
    // comparison instead of reading past the end of the list.
    EXPECT_EQ(boxes.types.value(0), MsgType::Error);

    w.Editor()->reScript->append(QStringLiteral("more"));
    // Cancel keeps the document, still changed, so the next call asks again; No then allows
    // leaving without a save.
    boxes.answers = {MsgCancel};
    EXPECT_FALSE(w.CanLeaveDocument());
    boxes.answers = {MsgNo};
    EXPECT_TRUE(w.CanLeaveDocument());
}

// Runs the validator as the hub does: a list of two pages held in memory, a progress callback and
// a tab widget to show the results in. The report is read twice, the second time after the
// validator window has been deleted.
TEST(Validator, HubEntryValidatesTheFileListAndReports)
{
    TempDataRoot root;
    TempSettings settings;
    MessageRecorder boxes;
    CompleteChecks(QStringLiteral("HTML_4"));
    TFileList files;
    // The fault is on the second line, where "<p bogus=1>" is eleven characters long; with the
    // column taken at the closing bracket this is reported as [2:11].
    files.AddFile(QStringLiteral("http://127.0.0.1/a.htm"), "<p>x</p>\n<p bogus=1>y</p>");
    files.AddFile(QStringLiteral("http://127.0.0.1/b.htm"), "<p>fine</p>");
    QWidget tab;
    int progress = 0;
    // Position and maximum are packed into one number, and every call overwrites the last one. The
    // final call, page 2 of 2, leaves 2 * 10 + 2 = 22.
    ValidatorEntry(QStringLiteral("http://127.0.0.1/"), &files, nullptr,
                   [&](int position, int maximum, bool &) { progress = position * 10 + maximum; }, nullptr, &tab);
    EXPECT_EQ(progress, 22);
    TfrmValidator *w = ValidatorWindow();
    ASSERT_NE(w, nullptr);
    // The tab holds a list of its own; the validator keeps its list.
    ASSERT_NE(ValidatorHubResults(), nullptr);
    EXPECT_EQ(ValidatorHubResults()->parentWidget(), &tab);
    EXPECT_NE(w->Results()->parentWidget(), &tab);
    ASSERT_EQ(ValidatorHubResults()->lvMessages->count(), 1);
    QStringList report;
    ASSERT_TRUE(ValidatorReport(report));
    ASSERT_EQ(report.size(), 1);
    EXPECT_TRUE(report[0].contains(QStringLiteral("Total files validated: 2")));
    EXPECT_TRUE(report[0].contains(QStringLiteral("Total errors found: 1")));
    EXPECT_TRUE(report[0].contains(QStringLiteral("[2:11] Error: Unknown attribute name: BOGUS"))) << report[0].toStdString();
    // Deleting the window while the tab still exists checks who owns what: the list shown in the
    // tab is a child of the tab, so the report can still be made from it.
    delete w;
    EXPECT_TRUE(ValidatorReport(report)); // the tab's list outlives the validator
}

// Covers what the editor does with stored settings that are out of range, and then replacing,
// searching and storing a changed font size.
TEST(TextEditor, ReplaceAllIsOneUndoStepAndSettingsAreClamped)
{
    TempSettings settings;
    MessageRecorder boxes;
    {
        // The block ends the QSettings object, which writes its values out, before the editor is
        // constructed and loads them.
        std::unique_ptr<QSettings> s(TfrmTextEditor::OpenSettings());
        // Each value is bad in its own way: a size far above the limit is cut to kMaxFontSize, a
        // tab width of 0 is raised to 1, and a colour name that cannot be read leaves the default
        // white.
        s->setValue(QStringLiteral("EditorFontSize"), 500);
        s->setValue(QStringLiteral("TabWidth"), 0);
        s->setValue(QStringLiteral("EditorColor"), QStringLiteral("clWindow"));
    }
    TfrmTextEditor e;
    EXPECT_EQ(e.edFontSize->value(), TfrmTextEditor::kMaxFontSize);
    EXPECT_EQ(e.reScript->tabWidth(), 1);
    EXPECT_EQ(e.cbBGColor->currentText(), QStringLiteral("white")); // an unreadable colour is ignored
    // The text puts "ß", two bytes in UTF-8, between the matches, so a mix-up of character and
    // byte positions would spoil the matches after it.
    e.reScript->setText(QStringLiteral("aaa Straße AAA"));
    e.reScript->setCursorPosition(0, 0);
    // Case is ignored by default, so the matches are three in "aaa", one in "Straße" and three in
    // "AAA", seven in all. The replacement itself contains "a"; the count stays at 7 because
    // inserted text is not searched again.
    EXPECT_EQ(e.Replace(QStringLiteral("a"), QStringLiteral("ba"), {}, true), 7);
    EXPECT_EQ(e.reScript->text(), QStringLiteral("bababa Strbaße bababa"));
    EXPECT_EQ(boxes.texts.value(0), QStringLiteral("7 replacements made."));
    // A single undo must bring back all seven places, so the replacements have to form one undo
    // step.
    e.reScript->undo();
    EXPECT_EQ(e.reScript->text(), QStringLiteral("aaa Straße AAA"));

    e.reScript->setCursorPosition(0, 0);
    // The search text's case is the opposite of what is found, both times. The second call carries
    // on after the first match, passes the lone "a" in "Straße" and selects "AAA".
    EXPECT_TRUE(e.FindNext(QStringLiteral("AAA"), {}));
    EXPECT_EQ(e.reScript->selectedText(), QStringLiteral("aaa"));
    EXPECT_TRUE(e.FindNext(QStringLiteral("aaa"), {}));
    EXPECT_EQ(e.reScript->selectedText(), QStringLiteral("AAA"));
    boxes.clear();
    // Empty text is refused with a message and a false result.
    EXPECT_FALSE(e.FindNext(QString(), {}));
    EXPECT_EQ(boxes.texts.value(0), QStringLiteral("Cannot search for empty text!"));

    // Changing the value in the box stores it at once; a fresh QSettings object already reads 12,
    // with no save call between.
    e.edFontSize->setValue(12);
    EXPECT_EQ(std::unique_ptr<QSettings>(TfrmTextEditor::OpenSettings())->value(QStringLiteral("EditorFontSize")).toInt(),
              12);
}

// With a fresh data root the page shows the defaults. Two of them are then changed and saved, and
// the result is checked both in check.ini and in the model the validator uses.
TEST(ValOptions, PageShowsTheModelAndStoresTheChecks)
{
    TempDataRoot root;
    TfrmValOptions page;
    EXPECT_EQ(page.cbHTMLVersion->currentText(), QStringLiteral("HTML_4"));
    // The tree's top level holds the elements of the chosen HTML version; their attributes are the
    // children below them.
    EXPECT_GT(page.tvDTD->topLevelItemCount(), 80);
    EXPECT_TRUE(page.ckbTagName->isChecked());
    EXPECT_FALSE(page.ckbDispos->isChecked());
    page.ckbDispos->setChecked(true);
    // Index 1 is HTML_3_2, as the value read back further down shows.
    page.cbHTMLVersion->setCurrentIndex(1);
    page.LoadDTD();
    ASSERT_TRUE(page.SaveOptions());
    // A second IniFile loads from disk, so the check covers what was written and not what the page
    // still holds in memory.
    IniFile ini(CheckIniPath());
    ini.load();
    const TValidatorOptions o = ReadValidatorOptions(ini);
    EXPECT_TRUE(o.Dispos);
    EXPECT_EQ(o.HTMLVersion, QStringLiteral("HTML_3_2"));
    // The shared model must hold a usable element set after the save; TT is an element of HTML
    // 3.2.
    EXPECT_EQ(ValidatorState().Model.FindElement("TT") != nullptr, true);
}

// The page is picked out of a whole command line. "x.htm" is passed over because it is the value
// of --data-dir, "mission.raf" because of its ending, and "/s/Page.HTML" is taken although its
// ending is in capitals. Without a page the result is empty.
TEST(Validator, CommandLinePageArgument)
{
    EXPECT_EQ(HtmlDocumentArgument({QStringLiteral("orvanta"), QStringLiteral("--data-dir"), QStringLiteral("x.htm"),
                                    QStringLiteral("mission.raf"), QStringLiteral("/s/Page.HTML")}),
              QStringLiteral("/s/Page.HTML"));
    EXPECT_TRUE(HtmlDocumentArgument({QStringLiteral("orvanta"), QStringLiteral("notes.txt")}).isEmpty());
}

// Follows the preview through three situations: a local page with unsaved text, a link from that
// page to a local server, and a page from the hub's list whose link ends in a 404.
TEST(Validator, PreviewSavesFirstShowsThePageWithItsFolderAndReportsPageStatus)
{
    TempDataRoot root;
    TempSettings settings;
    MessageRecorder boxes;
    QTemporaryDir dir;
    test::LoopbackServer server;
    // The reply has a body of its own, so the 404 below comes from a page that does load and has
    // to be told by its status.
    ServerReply missing = ServerReply::text(404, "Not Found", "<p>gone</p>");
    missing.headers = {{"Content-Type", "text/html"}};
    server.setReply("/missing", missing);
    // The width of 4 is what the script later reads as naturalWidth; an image that failed to load
    // would give 0.
    QImage picture(4, 2, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(dir.filePath(QStringLiteral("logo.png"))));
    const QByteArray saved = "<p>saved</p>";
    const QString path = WriteFile(dir, QStringLiteral("page.htm"), saved);
    TfrmValidator w;
    ASSERT_TRUE(w.OpenDocument(path));
    // The text is set in the editor and not saved by the test, so anything the preview shows of it
    // got there through the save that opening the preview makes.
    w.Editor()->reScript->setText(QStringLiteral("<p id=t>unsaved</p><img id=i src='logo.png'><a id=l href='%1'>x</a>")
                                      .arg(server.url("/missing")));
    w.aPreview->setChecked(true);
    TEmbeddedBrowser *preview = w.Preview();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(w.Pages->currentIndex(), 2);
    // Waiting from serial 0 accepts the first load of this browser, even when it has finished
    // before the call.
    ASSERT_TRUE(preview->WaitForLoad(0, 15000).loaded());
    QVariant shown;
    ASSERT_TRUE(preview->CallScript(QStringLiteral("function () { return document.getElementById('t').textContent + ' ' +"
                                                   " document.getElementById('i').naturalWidth + ' ' + document.baseURI; }"),
                                    {}, &shown, 15000));
    EXPECT_EQ(shown.toString(), QStringLiteral("unsaved 4 ") + QUrl::fromLocalFile(path).toString());
    test::saveScreenshot(&w, QStringLiteral("validator-preview"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("<p id=t>unsaved</p>")); // the preview shows what is saved
    EXPECT_FALSE(w.Editor()->Modified());

    // A file's page leads nowhere on the local network, the test's server
    // included; the status bar says why.
    const QString click = QStringLiteral("function () { document.getElementById('l').click(); return 1; }");
    ASSERT_TRUE(preview->CallScript(click, {}, nullptr, 15000));
    // The refusal shows up after the script has returned, so the status bar is polled for the
    // address instead of being read once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.statusBar()->currentMessage().contains(server.url("/missing")); }, 15000))
        << w.statusBar()->currentMessage().toStdString();
    // The server counts what really arrived, so this holds only if the link was stopped before a
    // request went out.
    EXPECT_EQ(server.requestCount(), 0);

    // A page of the hub's list reaches its own server, and a page reached
    // from the preview tells its HTTP status.
    TFileList pages;
    const QString listed = server.url("/site/page.htm");
    pages.AddFile(listed, "<a id=l href='/missing'>x</a>");
    w.PageList = &pages;
    // Counted from before the page opens: with the preview shown, opening it
    // may start its load at once.
    int serial = preview->LoadSerial();
    ASSERT_TRUE(w.OpenDocument(listed));
    w.aPreview->setChecked(true);
    ASSERT_TRUE(preview->WaitForLoad(serial, 15000).loaded());
    // A new starting number is taken after the page has loaded, so that the wait below ends with
    // the load the click causes and not with the one already done.
    serial = preview->LoadSerial();
    ASSERT_TRUE(preview->CallScript(click, {}, nullptr, 15000));
    const TEmbeddedBrowser::LoadResult clicked = preview->WaitForLoad(serial, 15000);
    EXPECT_EQ(clicked.httpStatus, 404) << clicked.error.toStdString();
    EXPECT_TRUE(w.statusBar()->currentMessage().contains(QStringLiteral("404"))) << w.statusBar()->currentMessage().toStdString();
    // Unchecking the action leads back to page 0 of the stack, the editor.
    w.aPreview->setChecked(false);
    EXPECT_EQ(w.Pages->currentIndex(), 0);
    // The list was declared after the window and is destroyed before it, so the window must let go
    // of the pointer here.
    w.PageList = nullptr;
}

// Three windows in turn: one changes its layout and stores it, the next must come up the same, and
// the last meets damaged values and must fall back to its defaults.
TEST(Validator, LayoutIsStoredInCheckIniAndRestored)
{
    TempDataRoot root;
    TempSettings settings;
    QList<int> tagSizes;
    {
        TfrmValidator w;
        w.show();
        w.resize(1000, 700);
        auto *dock = w.findChild<QDockWidget *>(QStringLiteral("dockResults"));
        ASSERT_NE(dock, nullptr);
        w.addDockWidget(Qt::RightDockWidgetArea, dock);
        w.Maintoolbar1->setChecked(false);
        w.Editor()->pnFont->hide();
        w.spTags->setSizes({150, 450});
        // A splitter fits the wished sizes to the room it has, so the sizes it really took are
        // read back and used for the comparison.
        tagSizes = w.spTags->sizes();
        w.SavePlacement();
    }
    IniFile ini(CheckIniPath());
    ini.load();
    const QString section = QStringLiteral("HTMLVALIDATOR");
    // The defaults passed to these reads are the opposite of what is expected (true for false, -1
    // for 0), so a key that was not written fails the check.
    EXPECT_FALSE(ini.readBool(section, QStringLiteral("Maintoolbar1.Checked"), true));
    EXPECT_FALSE(ini.readBool(section, QStringLiteral("pnToolBar.Visible"), true));
    EXPECT_EQ(ini.readInteger(section, QStringLiteral("pnHostTop.Height"), -1), 0);
    EXPECT_FALSE(ini.readBool(section, QStringLiteral("pnToolBar_Floating"), true));
    EXPECT_EQ(ini.readInteger(section, QStringLiteral("pnToolBar_Left"), -1), 0);
    EXPECT_EQ(ini.readInteger(section, QStringLiteral("Width"), 0), 1000);
    EXPECT_FALSE(ini.readString(section, QStringLiteral("Layout")).isEmpty());
    EXPECT_FALSE(ini.readBool(section, QStringLiteral("pnFont.Visible"), true));
    {
        TfrmValidator w;
        EXPECT_EQ(w.size(), QSize(1000, 700));
        EXPECT_TRUE(w.pnToolBar->isHidden());
        EXPECT_FALSE(w.Maintoolbar1->isChecked());
        // Hiding the font bar must not hide its neighbour; each bar has its own stored state.
        EXPECT_FALSE(w.Editor()->pnEditAction->isHidden());
        EXPECT_EQ(w.dockWidgetArea(w.findChild<QDockWidget *>(QStringLiteral("dockResults"))), Qt::RightDockWidgetArea);
        EXPECT_EQ(w.spTags->sizes(), tagSizes);
    }
    // Damaged values change nothing and break nothing.
    ini.writeString(section, QStringLiteral("Layout"), QStringLiteral("@@not a layout"));
    // "1,x" has a second size that is no number, and a width of 99999 is beyond use. Neither may
    // be applied in part: the window below has its first size of 900 by 650.
    ini.writeString(section, QStringLiteral("spTags.Sizes"), QStringLiteral("1,x"));
    ini.writeString(section, QStringLiteral("Width"), QStringLiteral("99999"));
    // This one change is valid, and it must work although the values around it are damaged: the
    // tool bar hidden before is shown again.
    ini.writeBool(section, QStringLiteral("Maintoolbar1.Checked"), true);
    ASSERT_TRUE(ini.save());
    TfrmValidator w;
    EXPECT_FALSE(w.pnToolBar->isHidden());
    EXPECT_EQ(w.size(), QSize(900, 650));
    EXPECT_EQ(w.dockWidgetArea(w.findChild<QDockWidget *>(QStringLiteral("dockResults"))), Qt::BottomDockWidgetArea);
}

// At its first size the window shows every tool bar whole, in each language:
// no command waits behind a tool bar's "»".
TEST(Validator, EveryToolBarShowsWholeAtTheFirstSize)
{
    TempDataRoot root;
    TempSettings settings;
    TfrmValidator w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_EQ(w.size(), QSize(900, 650));
    for (int language : {LangEnglish, LangGerman, LangFrench}) {
        LanguageDispatcher::instance().setActiveLanguage(language);
        // New captions change size hints, which post layout events that can post more in turn.
        // Several rounds let the tool bars settle before they are measured.
        for (int turn = 0; turn < 5; ++turn)
            QApplication::processEvents();
        const QList<QToolBar *> bars = w.findChildren<QToolBar *>();
        // A fixed count keeps the loop from passing over a missing bar without notice; a new tool
        // bar needs this number raised.
        EXPECT_EQ(bars.size(), 3);
        for (QToolBar *bar : bars) {
            ASSERT_TRUE(bar->isVisible()) << bar->objectName().toStdString();
            // Qt gives this object name to the button that opens a tool bar's hidden part. A bar
            // may have none at all, which counts as well as a hidden one.
            auto *more = bar->findChild<QWidget *>(QStringLiteral("qt_toolbar_ext_button"));
            EXPECT_FALSE(more && more->isVisible()) << bar->objectName().toStdString() << " in language " << language;
        }
        test::saveScreenshot(&w, QStringLiteral("validator_bars_%1").arg(language));
    }
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
}

// Follows the highlighter's colours and styles from the stored settings to the lexer, through the
// options dialog and back to the settings.
TEST(TextEditor, HighlighterAttributesAreEditedAppliedAndStored)
{
    TempSettings settings;
    // These are positions in the editor's list of attributes; the same numbers select an entry in
    // the dialog's cbxAttrSelect.
    const int comments = 2, identifier = 3, escape = 0;
    {
        std::unique_ptr<QSettings> s(TfrmTextEditor::OpenSettings());
        s->setValue(QStringLiteral("Highlighter/Comments/Foreground"), QStringLiteral("#00ff00"));
        s->setValue(QStringLiteral("Highlighter/Identifier/Foreground"), QStringLiteral("not a colour"));
        // "#12" looks like a colour but has too few digits for QColor, so it must be ignored just
        // as plain words are.
        s->setValue(QStringLiteral("Highlighter/Identifier/Background"), QStringLiteral("#12"));
        s->setValue(QStringLiteral("Highlighter/EscapeSymbols/Bold"), false);
    }
    // The second editor stays untouched while the dialog works on the first, and shows later
    // whether OK reaches every open editor.
    TfrmTextEditor e, other;
    QsciLexer *lexer = e.reScript->lexer();
    EXPECT_EQ(lexer->color(QsciLexerHTML::HTMLComment), QColor(0, 255, 0));
    // Unreadable colours keep the defaults.
    EXPECT_EQ(e.Attribute(identifier), TfrmTextEditor::DefaultAttribute(identifier));
    EXPECT_EQ(lexer->color(QsciLexerHTML::Attribute), QColor(QStringLiteral("maroon")));
    EXPECT_FALSE(lexer->font(QsciLexerHTML::Entity).bold());
    EXPECT_TRUE(lexer->font(QsciLexerHTML::UnknownTag).bold());
    EXPECT_EQ(lexer->paper(QsciLexerHTML::ASPStart), QColor(QStringLiteral("yellow")));

    // The options dialog: changes show at once; Cancel takes them back, OK
    // stores them and every open editor follows.
    auto runDialog = [&](bool accept) {
        // ShowOptionsDialog() does not return until the dialog closes, so the steps are queued
        // first and run from the dialog's own event loop. The captures by reference hold because
        // runDialog waits in that call meanwhile.
        QTimer::singleShot(0, &e, [&] {
            auto *dialog = e.findChild<QDialog *>(QStringLiteral("dlgEditorOptions"));
            ASSERT_NE(dialog, nullptr);
            dialog->findChild<QComboBox *>(QStringLiteral("cbxAttrSelect"))->setCurrentIndex(comments);
            auto *fore = dialog->findChild<QComboBox *>(QStringLiteral("cbAttrFGColor"));
            // The stored #00ff00 appears under its name, lime. As this check runs in both rounds,
            // it also shows in the second that Cancel had restored the colour.
            EXPECT_EQ(fore->currentText(), QStringLiteral("lime"));
            fore->setCurrentIndex(fore->findText(QStringLiteral("red")));
            auto *back = dialog->findChild<QComboBox *>(QStringLiteral("cbAttrBGColor"));
            back->setCurrentIndex(back->findText(QStringLiteral("navy")));
            dialog->findChild<QCheckBox *>(QStringLiteral("ckbItalic"))->setChecked(true);
            dialog->findChild<QCheckBox *>(QStringLiteral("DragDropEdit"))->setChecked(false);
            EXPECT_EQ(lexer->color(QsciLexerHTML::HTMLComment), QColor(Qt::red));
            // The two comment styles of the lexer share one attribute, so a change made for one
            // must appear in the other.
            EXPECT_EQ(lexer->paper(QsciLexerHTML::SGMLComment), QColor(QStringLiteral("navy")));
            EXPECT_TRUE(lexer->font(QsciLexerHTML::HTMLComment).italic());
            auto *help = dialog->findChild<QPushButton *>(QStringLiteral("Button3"));
            ASSERT_NE(help, nullptr);
            EXPECT_EQ(help->text(), QStringLiteral("&Help"));
            test::saveScreenshot(dialog, QStringLiteral("texteditor-options"));
            accept ? dialog->accept() : dialog->reject();
        });
        e.ShowOptionsDialog();
    };
    // Cancelled first: the changes were already visible on the lexer, so colour, italics and
    // drag-and-drop must all be put back.
    runDialog(false);
    EXPECT_EQ(lexer->color(QsciLexerHTML::HTMLComment), QColor(0, 255, 0));
    EXPECT_FALSE(lexer->font(QsciLexerHTML::HTMLComment).italic());
    EXPECT_EQ(e.Attribute(escape).Bold, false);
    EXPECT_TRUE(e.reScript->viewport()->acceptDrops());
    runDialog(true);
    EXPECT_FALSE(e.reScript->viewport()->acceptDrops()); // drag-and-drop editing switched off
    EXPECT_EQ(other.reScript->lexer()->color(QsciLexerHTML::HTMLComment), QColor(Qt::red));
    EXPECT_TRUE(other.reScript->lexer()->font(QsciLexerHTML::HTMLComment).italic());
    std::unique_ptr<QSettings> s(TfrmTextEditor::OpenSettings());
    // Colours chosen from a list are stored by name, "red" and not "#ff0000".
    EXPECT_EQ(s->value(QStringLiteral("Highlighter/Comments/Foreground")).toString(), QStringLiteral("red"));
    EXPECT_EQ(s->value(QStringLiteral("Highlighter/Comments/Background")).toString(), QStringLiteral("navy"));

    // A font change keeps the attributes' styles.
    e.edFontSize->setValue(14);
    // The size reaches the lexer's fonts without resetting them: italics set in the dialog and
    // bold from the defaults both remain.
    EXPECT_EQ(lexer->font(QsciLexerHTML::HTMLComment).pointSize(), 14);
    EXPECT_TRUE(lexer->font(QsciLexerHTML::HTMLComment).italic());
    EXPECT_TRUE(lexer->font(QsciLexerHTML::UnknownTag).bold());
}

// F1 in the editor options opens the page its Help button opens, wherever
// the focus is.
TEST(TextEditor, F1InTheOptionsHelpsAsTheHelpButtonDoes)
{
    TempDataRoot root;
    TempSettings settings;
    QStringList opened;
    // Addresses are collected instead of being opened on the desktop. The launcher refers to a
    // local list, so it has to be replaced before this test returns.
    UrlOpener::instance().setLauncher([&](const QUrl &url) {
        opened << url.toString();
        return true;
    });
    TfrmTextEditor e;
    e.show();
    bool seen = false;
    // Registered before the dialog opens, as ShowOptionsDialog() blocks until the dialog is closed
    // by the reject() below.
    test::onNextModal([&](QWidget *dialog) {
        seen = true;
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        auto *help = dialog->findChild<QPushButton *>(QStringLiteral("Button3"));
        ASSERT_NE(help, nullptr);
        // The button is clicked first, which makes its address the one the two F1 presses are
        // compared with.
        QTest::mouseClick(help, Qt::LeftButton);
        for (const char *field : {"cbxAttrSelect", "WantTabs"}) {
            auto *w = dialog->findChild<QWidget *>(QLatin1String(field));
            w->setFocus();
            // The key goes to whatever holds the focus after setFocus(), which can be another
            // widget when the field passes its focus on.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        }
        static_cast<QDialog *>(dialog)->reject();
    });
    e.ShowOptionsDialog();
    UrlOpener::instance().setLauncher(&UrlOpener::desktopLauncher);
    // Without this a dialog that never opened would show up only as a wrong count of addresses.
    // One click and two key presses make three.
    EXPECT_TRUE(seen);
    ASSERT_EQ(opened.size(), 3) << opened.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(opened[1], opened[0]);
    EXPECT_EQ(opened[2], opened[0]);
}

// Compares the captions on the page with the string table in each language, then checks that
// selecting an element or an attribute fills the details.
TEST(ValOptions, EveryCaptionFollowsTheLanguageAndDetailsShowTheSelection)
{
    TempDataRoot root;
    TfrmValOptions page;
    page.show();
    const StringTable table(QStringLiteral("valoptions"));
    for (int language : {LangGerman, LangFrench, LangEnglish}) {
        LanguageDispatcher::instance().setActiveLanguage(language);
        int checked = 0;
        // The table is keyed by widget names, so a widget without an entry is passed over. Labels,
        // buttons and group boxes each keep their text in a different property.
        for (QWidget *widget : page.findChildren<QWidget *>()) {
            if (!table.contains(widget->objectName()))
                continue;
            QString text;
            if (auto *label = qobject_cast<QLabel *>(widget))
                text = label->text();
            else if (auto *button = qobject_cast<QAbstractButton *>(widget))
                text = button->text();
            else if (auto *group = qobject_cast<QGroupBox *>(widget))
                text = group->title();
            else
                continue;
            EXPECT_EQ(text, table.text(widget->objectName(), language)) << widget->objectName().toStdString();
            ++checked;
        }
        for (const char *id : {"lbElemType", "ckbStartTag", "ckbEndTag", "lbContent", "lbAttrType", "lbNotations",
                               "lbDefault", "lbValues", "gbElement", "gbAttribute", "lbHTMLVersion", "lbTagsAttributes"})
            EXPECT_NE(page.findChild<QWidget *>(QString::fromLatin1(id)), nullptr) << id;
        // Guards against a loop that passes because it compared almost nothing; twelve is also the
        // number of names looked up just above.
        EXPECT_GE(checked, 12);
        // The figures below the tree too, before anything is selected.
        EXPECT_EQ(page.lbAttributes->text(), table.text(QStringLiteral("IDS_2"), language).arg(0));
    }
    // This search covers the top level of the tree only, so it finds the element TABLE and not an
    // attribute further down.
    QTreeWidgetItem *table4 = page.tvDTD->findItems(QStringLiteral("TABLE"), Qt::MatchExactly).value(0);
    ASSERT_NE(table4, nullptr);
    page.tvDTD->setCurrentItem(table4);
    EXPECT_EQ(page.edElemType->text(), QStringLiteral("Children"));
    EXPECT_TRUE(page.ckbStartTag->isChecked());
    EXPECT_TRUE(page.lbAttributes->text().startsWith(QStringLiteral("Attributes: ")));
    QTreeWidgetItem *align = nullptr;
    // Attributes are the element's children; their case is ignored because it is not what this
    // test is about.
    for (int i = 0; i < table4->childCount(); ++i)
        if (table4->child(i)->text(0).compare(QStringLiteral("align"), Qt::CaseInsensitive) == 0)
            align = table4->child(i);
    ASSERT_NE(align, nullptr);
    page.tvDTD->setCurrentItem(align);
    // Selecting the attribute fills its own fields, with "center" among the allowed values.
    EXPECT_EQ(page.edDefault->text(), QStringLiteral("Implied"));
    EXPECT_FALSE(page.lbValues->findItems(QStringLiteral("center"), Qt::MatchExactly).isEmpty());
    EXPECT_EQ(page.edElemType->text(), QStringLiteral("Children")); // its element stays shown
    LanguageDispatcher::instance().setActiveLanguage(LangGerman);
    page.resize(700, 480);
    // The second tab is brought forward for the picture; the checks are done by now.
    page.findChild<QTabWidget *>()->setCurrentIndex(1);
    test::saveScreenshot(&page, QStringLiteral("valoptions-german"));
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
}

namespace {

// Just more text below one element than the details memo shows.
constexpr int kBigText = (1 << 20) + 16;

// Every text the items of a tree hold, in characters.
qsizetype StoredText(const QTreeWidget *tree)
{
    // Walks the tree with a list of pending items instead of recursion, so thousands of nested
    // levels cost no call stack. takeLast() visits the items in no useful order, which a sum does
    // not mind.
    qsizetype total = 0;
    QList<const QTreeWidgetItem *> pending;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        pending << tree->topLevelItem(i);
    while (!pending.isEmpty()) {
        const QTreeWidgetItem *item = pending.takeLast();
        // The two user roles are counted along with the visible text and the tool tip, as page
        // text could be kept there without showing.
        for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole), int(Qt::UserRole), int(Qt::UserRole) + 1}) {
            const QVariant v = item->data(0, role);
            // Strings and lists of strings are added up; values of other types hold no text and
            // count as nothing.
            if (v.typeId() == QMetaType::QString)
                total += v.toString().size();
            else if (v.typeId() == QMetaType::QStringList)
                for (const QString &s : v.toStringList())
                    total += s.size();
        }
        for (int i = 0; i < item->childCount(); ++i)
            pending << item->child(i);
    }
    return total;
}

// Searches all levels and returns nullptr when nothing matches. A parent is found before what lies
// inside it, so for nested elements of one name this is the outermost.
QTreeWidgetItem *FirstNamed(QTreeWidget *tree, const QString &name)
{
    const QList<QTreeWidgetItem *> found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.value(0);
}

// Icons cannot be compared themselves, so both are drawn at 16 by 16 and compared pixel by pixel.
bool SamePicture(const QIcon &a, const QString &resource)
{
    return a.pixmap(16, 16).toImage() == QIcon(resource).pixmap(16, 16).toImage();
}

} // namespace

// A page of 2,000 nested elements: the tree holds names, not the text below
// each element, so it grows with the page; the text is gathered on selection.
TEST(Validator, TagTreeGrowsWithThePageAndShowsTextOnSelection)
{
    TempDataRoot root;
    TempSettings settings;
    MessageRecorder boxes;
    QTemporaryDir dir;
    // The small elements in front supply one item for each kind of picture checked below: comment,
    // table, form and text.
    QByteArray page = "<!-- top --><table><tr><td>cell</td></tr></table><form action=x><input name=q></form>";
    // Each div opens inside the one before and none is closed yet, so level 1999 lies 2,000
    // elements deep. The closing tags follow in one run.
    for (int i = 0; i < 2000; ++i)
        page += "<div class=d>text of level " + QByteArray::number(i) + " &amp; more, padded to sixty bytes...\n";
    page += QByteArray("</div>").repeated(2000);
    page += "<p id=big>" + QByteArray(kBigText, 'y') + "</p>";
    TfrmValidator w;
    ASSERT_TRUE(w.OpenDocument(WriteFile(dir, QStringLiteral("deep.htm"), page)));
    EXPECT_TRUE(w.aShowTags->toolTip().contains(QStringLiteral("Show tags"))) << w.aShowTags->toolTip().toStdString();
    w.aShowTags->setChecked(true);
    EXPECT_EQ(w.Pages->currentIndex(), 1);
    EXPECT_EQ(w.aShowTags->toolTip(), QStringLiteral("Back to editor"));
    EXPECT_EQ(w.aShowTags->statusTip(), QStringLiteral("View and edit HTML source"));
    // If each div held all text below it, the 2,000 lines would be stored 2,000 * 2,001 / 2, about
    // two million times, at some 50 characters each: around 100 million, against a page of roughly
    // 1.2 million bytes.
    EXPECT_LT(StoredText(w.tvTags), page.size()) << "the items copy the page's text";

    QTreeWidgetItem *outer = FirstNamed(w.tvTags, QStringLiteral("div"));
    ASSERT_NE(outer, nullptr);
    w.tvTags->setCurrentItem(outer);
    const QString shown = w.findChild<QTextEdit *>()->toPlainText();
    // The memo shows text and not source, so "&amp;" has become "&". The text starts at the
    // selected element and reaches down to level 1999, the innermost.
    EXPECT_TRUE(shown.startsWith(QStringLiteral("text of level 0 & more"))) << shown.left(80).toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("text of level 1999 & more")));
    auto *params = w.findChild<QTableWidget *>();
    // The element's attributes fill the table, one row each: name in the first column, value in
    // the second.
    ASSERT_EQ(params->rowCount(), 1);
    EXPECT_EQ(params->item(0, 0)->text(), QStringLiteral("class"));
    EXPECT_EQ(params->item(0, 1)->text(), QStringLiteral("d"));
    // Deep nodes are reached by scrolling sideways.
    QTreeWidgetItem *deep = outer;
    // Every round opens the current div and goes into the div among its children, past the text
    // beside it. Opening the parent is what makes the child visible and widens the column.
    for (int level = 0; level < 100; ++level) {
        deep->setExpanded(true);
        for (int i = 0; i < deep->childCount(); ++i)
            if (deep->child(i)->text(0) == u"div") {
                deep = deep->child(i);
                break;
            }
    }
    w.tvTags->scrollToItem(deep);
    QScrollBar *sideways = w.tvTags->horizontalScrollBar();
    // Without a range to scroll there would be nothing to test: a hundred levels of indentation
    // must be wider than the view.
    ASSERT_GT(sideways->maximum(), 0);
    sideways->setValue(sideways->maximum());
    const QRect deepRect = w.tvTags->visualItemRect(deep);
    // At the far right the deep item must lie inside the view and be at least as wide as its name,
    // so that "div" can be read in full.
    EXPECT_GE(deepRect.left(), 0);
    EXPECT_LE(deepRect.right(), w.tvTags->viewport()->width());
    EXPECT_GE(deepRect.width(), w.tvTags->fontMetrics().horizontalAdvance(QStringLiteral("div")));
    sideways->setValue(0);
    // Text beyond what the memo shows is named, not shown.
    w.tvTags->setCurrentItem(FirstNamed(w.tvTags, QStringLiteral("p")));
    EXPECT_EQ(w.findChild<QTextEdit *>()->toPlainText(), QStringLiteral("<text to large to display>"));

    // Pictures: document, comment, table, form, text, any other element.
    const QString pictures = QStringLiteral(":/pictures/TAGTREE_%1.svg");
    EXPECT_TRUE(SamePicture(w.tvTags->topLevelItem(0)->icon(0), pictures.arg(0)));
    EXPECT_TRUE(SamePicture(FirstNamed(w.tvTags, QStringLiteral("!"))->icon(0), pictures.arg(1)));
    EXPECT_TRUE(SamePicture(FirstNamed(w.tvTags, QStringLiteral("table"))->icon(0), pictures.arg(2)));
    EXPECT_TRUE(SamePicture(FirstNamed(w.tvTags, QStringLiteral("form"))->icon(0), pictures.arg(3)));
    EXPECT_TRUE(SamePicture(FirstNamed(w.tvTags, QStringLiteral("td"))->child(0)->icon(0), pictures.arg(4)));
    EXPECT_TRUE(SamePicture(outer->icon(0), pictures.arg(5)));
    // A pair that must differ: pictures that could not be loaded would all be empty and compare
    // equal, and the checks above would pass on nothing.
    EXPECT_FALSE(SamePicture(outer->icon(0), pictures.arg(2)));
    FirstNamed(w.tvTags, QStringLiteral("table"))->setExpanded(true);
    FirstNamed(w.tvTags, QStringLiteral("form"))->setExpanded(true);
    test::saveScreenshot(&w, QStringLiteral("validator-tags"));

    w.aShowTags->setChecked(false);
    EXPECT_EQ(w.Pages->currentIndex(), 0);
    EXPECT_NE(w.aShowTags->toolTip(), QStringLiteral("Back to editor"));
    // The tool tip depends on the action's state and on the language. It is checked after each of
    // them changes, and the last switch comes while the tags are shown.
    LanguageDispatcher::instance().setActiveLanguage(LangGerman);
    w.aShowTags->setChecked(true);
    EXPECT_EQ(w.aShowTags->toolTip(), QStringLiteral("Zurück zum Editor"));
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
    EXPECT_EQ(w.aShowTags->toolTip(), QStringLiteral("Back to editor"));
}

// A page keeps the encoding it was read in; what that encoding cannot hold
// is written as a character reference.
TEST(Validator, SavingKeepsTheEncodingOfThePage)
{
    // Each case gives the bytes of a page and the bytes expected after three characters are added:
    // one that Windows-1252 has, one it lacks, and one beyond the 16-bit range.
    TempDataRoot root;
    TempSettings settings;
    MessageRecorder boxes;
    QTemporaryDir dir;
    const QByteArray latin1 = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">";
    const QByteArray cp1252 = "<meta charset=windows-1252>";
    const QByteArray mark = "\xEF\xBB\xBF";
    // Without a declared charset the bytes decide. A lone E9 is not valid UTF-8, so that page
    // counts as Windows-1252, where the euro sign is the byte 80. C3 A9 and plain ASCII are valid
    // UTF-8 and are saved as such, with the euro sign as E2 82 AC.
    struct Case {
        QByteArray bytes;
        QByteArray saved; // after "€→😀" are typed at the end
    } cases[] = {
        // ISO-8859-1 has a control character where Windows-1252 has "€".
        {latin1 + "<p>caf\xE9</p>", latin1 + "<p>caf\xE9</p>&#8364;&#8594;&#128512;"},
        {latin1 + "<p>plain</p>", latin1 + "<p>plain</p>&#8364;&#8594;&#128512;"}, // ASCII alone: the declared charset
        {"<p>caf\xE9</p>", "<p>caf\xE9</p>\x80&#8594;&#128512;"},
        {cp1252 + "<p>plain</p>", cp1252 + "<p>plain</p>\x80&#8594;&#128512;"},
        {"<p>caf\xC3\xA9</p>", "<p>caf\xC3\xA9</p>\xE2\x82\xAC\xE2\x86\x92\xF0\x9F\x98\x80"},
        {"<p>plain</p>", "<p>plain</p>\xE2\x82\xAC\xE2\x86\x92\xF0\x9F\x98\x80"},
        // The mark is all that tells a page without a META charset is UTF-8.
        {mark + "<p>plain</p>", mark + "<p>plain</p>\xE2\x82\xAC\xE2\x86\x92\xF0\x9F\x98\x80"},
    };
    for (const Case &c : cases) {
        const QString path = WriteFile(dir, QStringLiteral("page.htm"), c.bytes);
        // Every case has a window of its own, so no encoding remembered from the page before can
        // help or harm; the file name is simply written over.
        TfrmValidator w;
        ASSERT_TRUE(w.OpenDocument(path));
        w.Editor()->reScript->append(QStringLiteral("€→😀"));
        auto saved = [&] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        ASSERT_TRUE(w.SaveDocument());
        EXPECT_EQ(saved(), c.saved) << c.bytes.constData();
        // A second save stays in the same encoding.
        w.Editor()->reScript->append(QStringLiteral("→"));
        ASSERT_TRUE(w.SaveDocument());
        // The ending tells which kind of page it is. If the emoji had to become "&#128512;", the
        // arrow is expected as "&#8594;" too; otherwise it is the three UTF-8 bytes E2 86 92.
        EXPECT_EQ(saved(), c.saved + (c.saved.endsWith("&#128512;") ? "&#8594;" : "\xE2\x86\x92")) << c.bytes.constData();
    }
}

// Ctrl+S on a disk that fills up, in each language: the error names the page
// and gives the writer's reason in that language; the page stays as it was,
// and the caption still marks the text as changed. Saving the messages says
// the same.
TEST(Validator, SaveOnAFullDiskSaysWhyAndKeepsThePage)
{
    TempDataRoot root;
    TempSettings settings;
    MessageRecorder boxes;
    QTemporaryDir dir;
    // The unknown element zork is there for the second half, which needs a message in the list to
    // save.
    const QByteArray before = "<html><head><title>t</title></head><body><p>the page as it was</p><zork></body></html>";
    const QString path = WriteFile(dir, QStringLiteral("page.htm"), before);
    TfrmValidator w;
    ASSERT_TRUE(w.OpenDocument(path));
    w.show();
    w.activateWindow();
    // Key sequences reach the window's shortcuts only while it is active, so the test waits for
    // that before typing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.Editor()->reScript->append(QStringLiteral("<p>typed since</p>"));
    const QString caption = w.windowTitle();
    ASSERT_TRUE(caption.endsWith(QStringLiteral(" *")));
    // Builds the expected message from the same tables the program uses: the sentence IDS_17 with
    // "file: reason" in its place, both parts in the language asked for.
    auto fullDiskText = [](int language, const QString &file) {
        return StringTable(QStringLiteral("validator")).text(QStringLiteral("IDS_17"), language)
            .arg(file + QStringLiteral(": ")
                 + StringTable(QStringLiteral("global")).text(QStringLiteral("SaveFileTooBig"), language));
    };
    for (int language : {LangEnglish, LangGerman, LangFrench}) {
        LanguageDispatcher::instance().setActiveLanguage(language);
        boxes.clear();
        w.Editor()->reScript->setFocus();
        {
            // The limit holds for this block alone, so the checks that follow, and whatever else
            // writes files, run without it.
            const vt::test::FileSizeLimit fullDisk(16);
            QTest::keySequence(w.Editor()->reScript, QKeySequence(Qt::CTRL | Qt::Key_S));
        }
        // All recorded texts are joined, so an extra box fails the comparison and shows its text
        // in the output.
        EXPECT_EQ(boxes.texts.join(QLatin1Char('|')).toStdString(), fullDiskText(language, path).toStdString());
        // The page on disk must be whole, not cut short: a save that fails may not have touched
        // the old content.
        EXPECT_EQ(readAll(path), before);
        EXPECT_TRUE(w.Editor()->Modified());
    }
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
    EXPECT_EQ(w.windowTitle(), caption);

    // The message list's "Save to file..." by its context menu and letter.
    w.aValidate->trigger();
    TfrmResults *results = w.Results();
    ASSERT_FALSE(results->OnlyNoErrorLine()) << "a page with a fault to report";
    results->lvMessages->setFocus();
    boxes.clear();
    const QString messagesFile = dir.filePath(QStringLiteral("messages.txt"));
    // Set up in advance, because the file dialog opens from within the context menu, where this
    // function has no turn.
    vt::test::onNextFileDialog(dir.path(), QStringLiteral("messages.txt"));
    bool menuShown = false;
    QTimer popupWatch;
    // The menu runs its own event loop inside sendEvent() below, so a timer has to find it and
    // press the key. It stops itself first, so that it does not fire again while the file dialog
    // and the message box are open.
    QObject::connect(&popupWatch, &QTimer::timeout, [&] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            popupWatch.stop();
            menuShown = true;
            QTest::keyClick(menu, Qt::Key_F);
            if (menu->isVisible()) { // the letter did nothing: never wait on the menu
                ADD_FAILURE() << "Save to file did not answer its letter";
                menu->close();
            }
        }
    });
    popupWatch.start(10);
    {
        // Covers the whole event, since the menu, the file dialog and the write all take place
        // before sendEvent() returns.
        const vt::test::FileSizeLimit fullDisk(16);
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(5, 5));
        QApplication::sendEvent(results->lvMessages, &menuKey);
    }
    EXPECT_TRUE(menuShown);
    EXPECT_EQ(boxes.texts.join(QLatin1Char('|')).toStdString(), fullDiskText(LangEnglish, messagesFile).toStdString());
    // A failed save of a new file must not leave an empty or partial one behind.
    EXPECT_FALSE(QFile::exists(messagesFile));
}

// Tools > HTML editor: typed text is a document too. Every way out asks
// before it is dropped, and Save gives it a name.
TEST(Validator, TheHtmlEditorAsksBeforeTypedTextIsLostAndSavesItAsANewPage)
{
    TempDataRoot root;
    TempSettings settings;
    MessageRecorder boxes;
    QTemporaryDir dir;
    const QString question = StringTable(QStringLiteral("validator")).text(QStringLiteral("IDS_11"));
    bool driven = false;
    // Queued before RunHtmlEditor(), which returns only after the window is closed. The flag
    // driven proves that these steps were run.
    QTimer::singleShot(0, [&] {
        TfrmValidator *w = ValidatorWindow();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isVisible());
        // An empty new document has nothing to save; typing is what enables the action.
        EXPECT_FALSE(w->aSave->isEnabled());
        QTest::keyClicks(w->Editor()->reScript, QStringLiteral("<p>typed</p>"));
        EXPECT_TRUE(w->aSave->isEnabled());
        EXPECT_TRUE(w->aSaveAs->isEnabled());
        EXPECT_TRUE(w->windowTitle().endsWith(QStringLiteral(" *"))) << w->windowTitle().toStdString();
        QAction *exit = w->findChild<QAction *>(QStringLiteral("mnExit"));
        ASSERT_NE(exit, nullptr);

        // File > Exit, Escape and the title bar: one question each; Cancel stays.
        boxes.answers = {MsgCancel, MsgCancel, MsgCancel};
        exit->trigger();
        QTest::keyClick(w->Editor()->reScript, Qt::Key_Escape);
        w->close();
        // Three ways out must give three identical questions: a way that asked twice or not at all
        // changes the count.
        EXPECT_EQ(boxes.texts, QStringList(3, question));
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->Editor()->reScript->text(), QStringLiteral("<p>typed</p>"));

        // Yes asks for a name, saves and leaves.
        boxes.clear();
        boxes.answers = {MsgYes};
        test::onNextFileDialog(dir.path(), QStringLiteral("new"));
        // Set before the last step, since the exit ends the editor and the window pointer is of no
        // use afterwards.
        driven = true;
        exit->trigger();
    });
    RunHtmlEditor();
    EXPECT_TRUE(driven);
    // The window is gone once the editor has returned, so a later call starts with a new one.
    EXPECT_EQ(ValidatorWindow(), nullptr);
    EXPECT_EQ(boxes.texts, QStringList{question});
    // The name given was "new" without an ending; the save added ".htm".
    QFile saved(dir.filePath(QStringLiteral("new.htm")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("<p>typed</p>"));
}

// The change mark follows the undo history back to the text loaded or saved.
TEST(Validator, UndoingBackToTheSavedTextClearsTheChangeMark)
{
    TempDataRoot root;
    TempSettings settings;
    MessageRecorder boxes;
    QTemporaryDir dir;
    TfrmValidator w;
    ASSERT_TRUE(w.OpenDocument(WriteFile(dir, QStringLiteral("page.htm"), "<p>a</p>")));
    const QString clean = w.windowTitle();
    QsciScintilla *editor = w.Editor()->reScript;
    editor->setCursorPosition(0, 0);
    QTest::keyClicks(editor, QStringLiteral("x"));
    EXPECT_TRUE(w.Editor()->Modified());
    EXPECT_EQ(w.windowTitle(), clean + QStringLiteral(" *"));
    // The undo is made by its key, as a user would, and must clear both the flag and the star in
    // the caption; leaving then needs no question.
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor->text(), QStringLiteral("<p>a</p>"));
    EXPECT_FALSE(w.Editor()->Modified());
    EXPECT_EQ(w.windowTitle(), clean);
    EXPECT_TRUE(w.CanLeaveDocument());
    EXPECT_TRUE(boxes.texts.isEmpty());
    // The loaded text itself is not undone.
    EXPECT_FALSE(editor->isUndoAvailable());

    // After a save the saved text is the clean one, on either side of it.
    QTest::keyClicks(editor, QStringLiteral("y"));
    ASSERT_TRUE(w.SaveDocument());
    // The saved text now contains the "y", so undoing it moves away from the saved state and
    // counts as a change, while redo returns to it. The clean state is a place in the history, not
    // its beginning.
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(w.Editor()->Modified());
    editor->redo();
    EXPECT_FALSE(w.Editor()->Modified());
}

// Only regular files up to the cap are read: a link to an endless device and
// a FIFO are refused at once, a file too big with the cap named.
TEST(Validator, OnlyRegularPagesUpToTheCapAreOpened)
{
    TempDataRoot root;
    TempSettings settings;
    MessageRecorder boxes;
    QTemporaryDir dir;
    WriteFile(dir, QStringLiteral("page.htm"), "<p>a</p>");
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), dir.filePath(QStringLiteral("zero.htm"))));
    // Should the open wait on the FIFO, the watchdog lets it go and the case fails.
    const vt::test::FifoWatchdog fifo(dir.filePath(QStringLiteral("fifo.htm")));
    {
        QFile big(dir.filePath(QStringLiteral("big.htm")));
        // One byte over the cap is the smallest size that must be refused. Resizing sets the
        // length without writing 64 MB of data from here.
        ASSERT_TRUE(big.open(QIODevice::WriteOnly) && big.resize(TfrmValidator::kMaxDocumentBytes + 1));
    }
    // The ordinary page comes first to show that opening works in this folder; the others must
    // fail for the stated reason.
    const struct {
        const char *name;
        bool opened;
        const char *message;
    } cases[] = {
        {"page.htm", true, ""},
        {"zero.htm", false, "is not a regular file"},
        {"fifo.htm", false, "is not a regular file"},
        {"big.htm", false, "is larger than 64 MB"},
    };
    for (const auto &c : cases) {
        // A new window for each case starts with no document, so DocumentOpen reports on this one
        // attempt.
        TfrmValidator w;
        boxes.clear();
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        EXPECT_EQ(w.OpenDocument(path), c.opened) << c.name;
        EXPECT_EQ(w.DocumentOpen, c.opened) << c.name;
        if (!c.opened) {
            ASSERT_EQ(boxes.texts.size(), 1) << c.name;
            // The message has to name the file as well as the reason.
            EXPECT_TRUE(boxes.texts[0].contains(path) && boxes.texts[0].contains(QLatin1String(c.message)))
                << boxes.texts[0].toStdString();
        }
    }
    EXPECT_FALSE(fifo.released()) << "the open waited on the FIFO";
}

// A local page taken from the hub's list is saved to its own file, by Ctrl+S
// and by Yes on leaving, and still answers to its address in the hub.
TEST(Validator, ALocalPageOfTheHubsListIsSavedToItsOwnFile)
{
    TempDataRoot root;
    TempSettings settings;
    MessageRecorder boxes;
    QTemporaryDir dir;
    const QString path = WriteFile(dir, QStringLiteral("page.htm"), "<p>on disk</p>");
    // The hub lists pages by address, so the local file gets a file URL; the page is opened by it
    // and must keep it as its name.
    const QString url = QUrl::fromLocalFile(path).toString();
    TFileList files;
    files.AddFile(url, "<p>on disk</p>");
    QWidget tab;
    ValidatorEntry(url, &files, nullptr, nullptr, nullptr, &tab);
    // The test takes over the window that ValidatorEntry() created. Declared after the list and
    // the tab, it is destroyed before them.
    std::unique_ptr<TfrmValidator> w(ValidatorWindow());
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->OpenDocument(url));
    QStringList fileDialogs;
    QTimer closeFileDialogs;
    // No file dialog is expected here. Should one open, it is recorded and dismissed, so the test
    // fails at the check below instead of waiting for input.
    QObject::connect(&closeFileDialogs, &QTimer::timeout, [&] {
        if (auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            fileDialogs << d->directory().path();
            d->reject();
        }
    });
    closeFileDialogs.start(20);

    w->Editor()->reScript->setText(QStringLiteral("<p>saved</p>"));
    w->aSave->trigger();
    // Compared on disk, not in the list: the save has to find its way from the address back to the
    // file.
    EXPECT_EQ(readAll(path), "<p>saved</p>");
    EXPECT_FALSE(w->Editor()->Modified());
    EXPECT_EQ(w->DocumentName(), url);

    w->Editor()->reScript->setText(QStringLiteral("<p>kept on leaving</p>"));
    boxes.answers = {MsgYes};
    EXPECT_TRUE(w->CanLeaveDocument());
    EXPECT_EQ(readAll(path), "<p>kept on leaving</p>");
    EXPECT_TRUE(fileDialogs.isEmpty()) << fileDialogs.join(' ').toStdString();
    // The folder still holds the one file, so nothing was saved under a second name beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"page.htm"});
}

// The validator outlives the hub's page list: once the list is gone it reads
// the page from its file.
TEST(Validator, APageListThatIsGoneIsNoLongerRead)
{
    // The list and the file hold different texts for the same address, so the text in the editor
    // tells which of them was read.
    TempDataRoot root;
    TempSettings settings;
    MessageRecorder boxes;
    QTemporaryDir dir;
    const QString url = QUrl::fromLocalFile(WriteFile(dir, QStringLiteral("page.htm"), "<p>on disk</p>")).toString();
    {
        TFileList files;
        files.AddFile(url, "<p>in the list</p>");
        QWidget tab;
        ValidatorEntry(url, &files, nullptr, nullptr, nullptr, &tab);
        ASSERT_NE(ValidatorWindow(), nullptr);
        // While the list exists it is preferred to the file: the editor gets "in the list"
        // although the page is on disk too.
        EXPECT_EQ(ValidatorWindow()->PageList, &files);
        ASSERT_TRUE(ValidatorWindow()->OpenDocument(url));
        EXPECT_EQ(ValidatorWindow()->Editor()->reScript->text(), QStringLiteral("<p>in the list</p>"));
    }
    TfrmValidator *w = ValidatorWindow();
    // The block's end has destroyed the list; the window must have dropped its pointer by then, or
    // opening the page again would read freed memory.
    EXPECT_EQ(w->PageList, nullptr);
    ASSERT_TRUE(w->OpenDocument(url));
    EXPECT_EQ(w->Editor()->reScript->text(), QStringLiteral("<p>on disk</p>"));
    delete w;
    EXPECT_EQ(ValidatorWindow(), nullptr);
}

// The colour lists name their colours in the interface language: the tool
// bar's after a switch, the options dialog's when it opens. The settings
// keep the colour's own name.
TEST(TextEditor, ColourNamesFollowTheLanguage)
{
    TempSettings settings;
    MessageRecorder boxes;
    TfrmTextEditor e;
    // Collects the entries that are still spelled like one of Qt's own colour names. An empty
    // result means every entry was translated; otherwise the failure shows which were not.
    const auto englishNames = [](const QComboBox *box) {
        QStringList found;
        for (int i = 0; i < box->count(); ++i)
            if (QColor::colorNames().contains(box->itemText(i)))
                found << box->itemText(i);
        return found.join(QStringLiteral(", ")).toStdString();
    };
    EXPECT_EQ(e.cbBGColor->currentText(), QStringLiteral("white"));
    LanguageDispatcher::instance().setActiveLanguage(LangGerman);
    EXPECT_EQ(englishNames(e.cbBGColor), "");
    EXPECT_EQ(e.cbBGColor->currentText(), QStringLiteral("Weiß"));
    // Chosen by its German name, the entry must still stand for the colour itself: the lexer's
    // paper turns yellow and the settings store "yellow".
    e.cbBGColor->setCurrentIndex(e.cbBGColor->findText(QStringLiteral("Gelb")));
    EXPECT_EQ(e.reScript->lexer()->paper(QsciLexerHTML::Default), QColor(Qt::yellow));
    EXPECT_EQ(std::unique_ptr<QSettings>(TfrmTextEditor::OpenSettings())->value(QStringLiteral("EditorColor")),
              QStringLiteral("yellow"));
    // Runs inside the dialog opened below, while German is active, so its lists must have been
    // filled in German from the start.
    QTimer::singleShot(0, &e, [&] {
        auto *dialog = e.findChild<QDialog *>(QStringLiteral("dlgEditorOptions"));
        ASSERT_NE(dialog, nullptr);
        for (const char *name : {"cbAttrFGColor", "cbAttrBGColor"}) {
            auto *box = dialog->findChild<QComboBox *>(QLatin1String(name));
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(englishNames(box), "") << name;
        }
        EXPECT_EQ(dialog->findChild<QComboBox *>(QStringLiteral("cbAttrFGColor"))->currentText(),
                  QStringLiteral("Schwarz"));
        test::saveScreenshot(dialog, QStringLiteral("texteditor-options-de"));
        dialog->reject();
    });
    e.ShowOptionsDialog();
    LanguageDispatcher::instance().setActiveLanguage(LangFrench);
    // The choice survives each switch of language; the same entry reads Gelb, then jaune, then
    // yellow.
    EXPECT_EQ(e.cbBGColor->currentText(), QStringLiteral("jaune"));
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
    EXPECT_EQ(e.cbBGColor->currentText(), QStringLiteral("yellow"));
}

// Goes through the editor alone, without the validator around it: which actions are enabled,
// replacing upwards, the margin, the Tab key and the question on closing.
TEST(TextEditor, EnabledStatesMarginTabsUpwardReplaceAndTheCloseQuestion)
{
    TempSettings settings;
    MessageRecorder boxes;
    TfrmTextEditor e;
    auto action = [&](const char *name) { return e.findChild<QAction *>(QString::fromLatin1(name)); };
    // Paste follows the clipboard. Text is put back afterwards so that the read-only checks below
    // do not fail or pass because of an empty clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("x"));
    EXPECT_TRUE(action("PasteBtn")->isEnabled());
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(action("PasteBtn")->isEnabled());
    QGuiApplication::clipboard()->setText(QStringLiteral("x"));
    e.reScript->setText(QStringLiteral("a a a"));
    EXPECT_TRUE(action("sbReplace")->isEnabled());
    e.reScript->setReadOnly(true);
    // The caret is moved after each switch of the read-only state, so the actions are checked
    // after the editor has signalled a change.
    e.reScript->setCursorPosition(0, 1);
    EXPECT_FALSE(action("sbReplace")->isEnabled());
    EXPECT_FALSE(action("PasteBtn")->isEnabled());
    EXPECT_FALSE(action("UndoBtn")->isEnabled());
    e.reScript->setReadOnly(false);
    e.reScript->setCursorPosition(0, 2);
    EXPECT_TRUE(action("PasteBtn")->isEnabled());

    // Replace all upwards: every match before the caret, none after it.
    e.reScript->setCursorPosition(0, 3);
    // With the caret at column 3, the matches at 0 and 2 lie before it and the one at 4 after it.
    // Two are replaced, giving "bc bc a", and one undo takes both back.
    EXPECT_EQ(e.Replace(QStringLiteral("a"), QStringLiteral("bc"), {false, false, false}, true), 2);
    EXPECT_EQ(e.reScript->text(), QStringLiteral("bc bc a"));
    e.reScript->undo();
    EXPECT_EQ(e.reScript->text(), QStringLiteral("a a a"));

    // The line-number margin fits the line count, both ways.
    const int narrow = e.reScript->marginWidth(0);
    // 20,000 line ends need five digits in the margin where one was enough. Going back to a single
    // line must give exactly the first width again.
    e.reScript->setText(QStringLiteral("line\n").repeated(20000));
    const int wide = e.reScript->marginWidth(0);
    EXPECT_GT(wide, narrow);
    e.reScript->setText(QStringLiteral("one line"));
    EXPECT_EQ(e.reScript->marginWidth(0), narrow);

    // Tabs are typed as text, or move the focus on without "Want tabs".
    e.reScript->setText(QStringLiteral("x"));
    e.reScript->setCursorPosition(0, 0);
    QTest::keyClick(e.reScript, Qt::Key_Tab);
    EXPECT_NE(e.reScript->text(), QStringLiteral("x"));
    // The temporary settings object is gone at the end of this statement and its value written;
    // LoadSettings() then makes the open editor take it over.
    std::unique_ptr<QSettings>(TfrmTextEditor::OpenSettings())->setValue(QStringLiteral("WantTabs"), false);
    e.LoadSettings();
    e.reScript->setText(QStringLiteral("x"));
    e.reScript->setCursorPosition(0, 0);
    QTest::keyClick(e.reScript, Qt::Key_Tab);
    EXPECT_EQ(e.reScript->text(), QStringLiteral("x"));

    // Every way out of an editor window asks before changes are dropped.
    e.show();
    boxes.clear();
    e.SetModified(true);
    // This question is "Continue without saving?", so No keeps the window open and Yes drops the
    // changes.
    boxes.answers = {MsgNo};
    EXPECT_FALSE(e.close());
    EXPECT_TRUE(e.isVisible());
    boxes.answers = {MsgNo};
    QTest::keyClick(e.reScript, Qt::Key_Escape);
    EXPECT_TRUE(e.isVisible());
    ASSERT_EQ(boxes.texts.size(), 2);
    EXPECT_EQ(boxes.texts[1], QStringLiteral("Script has been changed. Continue without saving?"));
    boxes.answers = {MsgYes};
    EXPECT_TRUE(e.close());
    EXPECT_FALSE(e.isVisible());
    // With the mark cleared, closing must ask nothing, which the empty list of boxes confirms.
    e.SetModified(false);
    e.show();
    boxes.clear();
    EXPECT_TRUE(e.close());
    EXPECT_TRUE(boxes.texts.isEmpty());
}

// Ctrl+Tab and Ctrl+Shift+Tab leave the text for the tool bars while Tab
// types a tab; without a document the Edit menu still offers Replace and the
// editor options.
TEST(Validator, CtrlTabLeavesTheTextAndTheEditMenuIsThereWithoutADocument)
{
    // The window is opened without a document, and the first check of DocumentOpen makes sure of
    // it, since the menu checks depend on that state.
    TempDataRoot root;
    TempSettings settings;
    MessageRecorder boxes;
    TfrmValidator w;
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    ASSERT_FALSE(w.DocumentOpen);

    auto *edit = w.findChild<QMenu *>(QStringLiteral("mnEdit"));
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->menuAction()->isVisible());
    EXPECT_TRUE(w.menuBar()->actions().contains(edit->menuAction()));
    test::saveScreenshot(&w, QStringLiteral("validator_without_document"));
    for (const char *name : {"sbReplace", "sbEditOptions", "FindBtn"}) {
        // The actions belong to the editor, and the menu must contain these same objects, not
        // copies of its own that could differ in state.
        QAction *a = w.Editor()->findChild<QAction *>(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        EXPECT_TRUE(edit->actions().contains(a)) << name;
        EXPECT_TRUE(a->isEnabled()) << name;
    }

    QsciScintilla *text = w.Editor()->reScript;
    // The focus usually lands on a button or box inside a tool bar, so the parents are searched
    // upwards until a tool bar or the top is reached.
    auto inToolBar = [](QWidget *widget) {
        for (; widget; widget = widget->parentWidget())
            if (qobject_cast<QToolBar *>(widget))
                return true;
        return false;
    };
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } leaving[] = {
        {Qt::Key_Tab, Qt::ControlModifier},
        {Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier},
    };
    for (const auto &c : leaving) {
        const QString label = QKeySequence(int(c.key) | int(c.modifiers)).toString();
        // Text, caret and focus are set anew for every key, as the one before has moved the focus
        // away.
        text->setText(QStringLiteral("x"));
        text->setCursorPosition(0, 0);
        text->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([text] { return text->hasFocus(); }, 5000)) << label.toStdString();
        QTest::keyClick(text, c.key, c.modifiers);
        EXPECT_EQ(text->text(), QStringLiteral("x")) << label.toStdString();
        EXPECT_FALSE(text->hasFocus()) << label.toStdString();
        EXPECT_TRUE(inToolBar(QApplication::focusWidget())) << label.toStdString();
    }
    // Tab alone is typed.
    text->setText(QStringLiteral("x"));
    text->setCursorPosition(0, 0);
    text->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([text] { return text->hasFocus(); }, 5000));
    QTest::keyClick(text, Qt::Key_Tab);
    EXPECT_EQ(text->text(), QStringLiteral("\tx"));
    EXPECT_TRUE(text->hasFocus());
    // The typed text is removed and the mark cleared, so the window can go at the end without a
    // question; the last check confirms that no box appeared.
    text->setText(QString());
    w.Editor()->SetModified(false);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();
}

// The validator's layout and the editor's options that cannot be stored are
// told once per action, with the file and the reason, in the interface
// language; a run of failures of one setting (a size typed digit by digit)
// is told once.
TEST(Validator, LayoutAndEditorOptionsThatCannotBeStoredAreToldWithTheReason)
{
    TempDataRoot root;
    TempSettings settings;
    MessageRecorder boxes;
    // The message must name the real file, so its path is asked of the settings object and not put
    // together here.
    const QString settingsFile = std::unique_ptr<QSettings>(TfrmTextEditor::OpenSettings())->fileName();
    auto notStored = [](int language, const QString &file) {
        return StringTable(QStringLiteral("sitechecker")).text(QStringLiteral("SettingsSaveError"), language)
            .arg(file + QStringLiteral(": ")
                 + StringTable(QStringLiteral("global")).text(QStringLiteral("SaveFileTooBig"), language));
    };
    for (int language : {LangEnglish, LangGerman}) {
        LanguageDispatcher::instance().setActiveLanguage(language);
        TfrmValidator w;
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));

        // The options dialog's OK.
        boxes.clear();
        QAction *options = w.Editor()->findChild<QAction *>(QStringLiteral("sbEditOptions"));
        ASSERT_NE(options, nullptr);
        {
            // Opening, accepting and storing all happen within trigger(), so the limit has to
            // surround the whole call.
            const vt::test::FileSizeLimit fullDisk(16);
            vt::test::onNextModal([](QWidget *dialog) {
                auto *box = dialog->findChild<QDialogButtonBox *>();
                // If there is no OK button the dialog is dismissed, so the test goes on to fail at
                // the message check and does not hang in the dialog.
                if (box && box->button(QDialogButtonBox::Ok))
                    box->button(QDialogButtonBox::Ok)->click();
                else
                    qobject_cast<QDialog *>(dialog)->reject();
            });
            options->trigger();
        }
        EXPECT_EQ(boxes.texts.join('|').toStdString(), notStored(language, settingsFile).toStdString());

        // The font size typed digit by digit: one message.
        boxes.clear();
        QSpinBox *size = w.Editor()->edFontSize;
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        size->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([size] { return size->hasFocus(); }, 5000));
        // Selecting the old number makes the typed digits replace it; otherwise they would be
        // added to it.
        size->selectAll();
        {
            const vt::test::FileSizeLimit fullDisk(16);
            QTest::keyClicks(size, QStringLiteral("14"));
        }
        // The editor keeps the new size although it could not be stored.
        EXPECT_EQ(size->value(), 14);
        EXPECT_EQ(boxes.texts.join('|').toStdString(), notStored(language, settingsFile).toStdString());
        // Stored once the disk takes it again, and a new failure is told.
        boxes.clear();
        // One step up from 14 stores 15, which ends the run of failures. The next step, to 16,
        // fails anew and must be told again rather than counted with the earlier ones.
        QTest::keyClick(size, Qt::Key_Up);
        EXPECT_EQ(std::unique_ptr<QSettings>(TfrmTextEditor::OpenSettings())->value("EditorFontSize").toInt(), 15);
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();
        {
            const vt::test::FileSizeLimit fullDisk(16);
            QTest::keyClick(size, Qt::Key_Up);
        }
        EXPECT_EQ(boxes.texts.join('|').toStdString(), notStored(language, settingsFile).toStdString());

        // The layout, when the window closes.
        boxes.clear();
        {
            const vt::test::FileSizeLimit fullDisk(16);
            // Escape closes the window, and closing stores the layout. The message now names
            // check.ini instead of the editor's settings file, and the window closes even though
            // the layout was not stored.
            QTest::keyClick(w.Editor()->reScript, Qt::Key_Escape);
        }
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(boxes.texts.join('|').toStdString(), notStored(language, CheckIniPath()).toStdString());
    }
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
}
