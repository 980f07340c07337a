/*
 * Tests a tool that compresses the HTML of a site's pages, shows the result in a table, and saves
 * it, uploads it by FTP or reports it. A test hands a root address and a list of pages to
 * ShrinkerEntry, then drives the resulting window and compares what lands on disk or on a local
 * FTP server with the window's CompressedText. Questions to the user are replaced by hooks on the
 * window or by queued answers in the message recorder, so both have to be set before the command
 * that asks. The window, the settings file and the active language outlive a single call, which is
 * why tests put the language back and the fixture deletes the window. The later tests work through
 * the server dialog, the options page and finally the whole hub window.
 */
#include "common/globvars.h"
#include "common/inifile.h"
#include "common/secretprotector.h"
#include "common/stringtable.h"
#include "sitecheck/actionselect.h"
#include "sitecheck/checkini.h"
#include "sitecheck/engine/filelist.h"
#include "sitecheck/ftpsrvs.h"
#include "sitecheck/shrmain.h"
#include "sitecheck/shropt.h"
#include "sitecheck/strelv.h"
#include "support/ftpserver.h"
#include "support/fulldisk.h"
#include "support/messagerecorder.h"
#include "support/screenshot.h"
#include "support/tempdataroot.h"
#include "ui/uitest.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QMenu>
#include <QContextMenuEvent>
#include <QApplication>
#include <QToolBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace vt;
using vt::test::FtpServer;
using vt::test::MessageRecorder;
using vt::test::TempDataRoot;

namespace {

// The blank line, the runs of spaces and the CRLF ends give the shrinker something to remove. The
// byte \xe4 on its own is not valid UTF-8, so a round trip through decoding and encoding would
// change it. The whole page is 64 bytes.
const QByteArray Page = "<html>\r\n<body>\r\n\r\n   <strong>Hi</strong>   \xe4\r\n</body>\r\n</html>\r\n";

// Returns a marker instead of an empty array when the file cannot be opened, so a missing file
// never compares equal to an empty page.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Creates the folders above the file first, so a test can name a path such as "sub dir/index.htm"
// directly. It returns void because ASSERT_TRUE needs that; a failed open leaves this helper only,
// and the calling test goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The tool bar button of a command of the shrinker.
QWidget *buttonOf(QWidget *window, QAction *action)
{
    // widgetForAction gives null on a bar that does not hold the action, so the search simply
    // moves on to the next bar.
    for (QToolBar *bar : window->findChildren<QToolBar *>())
        if (QWidget *button = bar->widgetForAction(action))
            return button;
    // Null means that no tool bar of the window shows the action; some callers assert on it before
    // they click.
    return nullptr;
}

// Fixture that keeps a run away from the user's own settings and records what the shrinker reports
// back. googletest builds a new object for each test, so captions, progress and messages start
// empty.
class ShrinkerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Programs that follow the XDG convention look for their settings below this folder, so
        // the temporary one has to be in place before any window or dialog is made.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    }
    void TearDown() override
    {
        // The window outlives a run and is a child of the parent member. Deleting it here, while
        // the fixture's members still exist, also takes it out of the parent's list of children,
        // so the parent does not delete it a second time. If no window was made, deleting null
        // does nothing.
        delete ShrinkerWindow();
        qunsetenv("XDG_CONFIG_HOME");
    }

    // Runs the entry as the hub does, into a parent of our own.
    TfrmShrinker *run(const QString &root, TFileList &files)
    {
        // The caption and progress callbacks write into the fixture's lists. The progress callback
        // leaves its bool argument as it came, so it never asks the run to stop.
        ShrinkerEntry(root, &files, [this](const QString &c) { captions << c; },
                      [this](int pos, int max, bool &) { progress << qMakePair(pos, max); }, {}, &parent);
        // A later run in the same test fills the same window again, so a pointer kept from the
        // first call stays usable.
        return ShrinkerWindow();
    }

    // An entry for the test's own FTP server.
    static TFtpServerInfo entryFor(const FtpServer &server)
    {
        // Leaves the folder on the host and the passive flag at their defaults; tests that depend
        // on them set them on the returned copy.
        TFtpServerInfo entry;
        entry.HostName = QStringLiteral("127.0.0.1");
        entry.Port = QString::number(server.port());
        entry.UserName = server.user();
        entry.PassWord = server.password();
        return entry;
    }

    // Members are destroyed in reverse order, so the parent widget goes before the message
    // recorder and the temporary folders.
    QTemporaryDir config;
    TempDataRoot dataRoot;
    MessageRecorder messages;
    QWidget parent;
    QStringList captions;
    QList<QPair<int, int>> progress;
};

// Follows one run from the page list to the table cells and the HTML report, then switches
// languages over the filled table. Of the cells checked here, column 1 holds the size before, 2
// the size after, 3 the gain in percent and 4 a time.
TEST_F(ShrinkerTest, ShrinksAndFillsTheTableAndTheReport)
{
    TFileList files;
    files.AddFile(QStringLiteral("http://h.test/a.htm"), Page);
    // Two edge cases in one entry: the angle brackets in the name must be escaped in the report,
    // and the empty content would make the gain a division by zero.
    files.AddFile(QStringLiteral("http://h.test/<x>.htm"), QByteArray());
    TfrmShrinker *w = run(QStringLiteral("http://h.test/"), files);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(captions, QStringList{QStringLiteral("Shrinking HTML code...")});
    // The last progress call reports position and maximum as equal, here 2 of 2 for the two pages.
    EXPECT_EQ(progress.last(), qMakePair(2, 2));
    ASSERT_EQ(w->RowCount(), 2);
    EXPECT_EQ(w->CellText(0, 1), QString::number(Page.size()));
    const int after = w->CellText(0, 2).toInt();
    EXPECT_LT(after, Page.size());
    EXPECT_EQ(w->CompressedText(0).size(), after);
    EXPECT_TRUE(w->CompressedText(0).contains("\xe4")) << "bytes are kept, not re-encoded";
    // The gain is the share of bytes removed, with one decimal. If the 64 bytes of the page shrank
    // to 48, the cell would read (64 - 48) * 100.0 / 64 = "25.0".
    EXPECT_EQ(w->CellText(0, 3), QString::number((Page.size() - after) * 100.0 / Page.size(), 'f', 1));
    EXPECT_EQ(w->CellText(1, 3), QStringLiteral("0.0")) << "an empty page has no ratio to divide by";
    // Milliseconds follow a third colon, not a point, as in 00:00:00:003. Only the form is
    // checked, since the duration differs from run to run.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d$")).match(w->CellText(0, 4)).hasMatch());
    EXPECT_EQ(w->parentWidget(), &parent);

    QStringList report;
    ASSERT_TRUE(ShrinkerReport(report));
    // The report comes as a list of strings. Joining them lets the checks find text without caring
    // where one string ends and the next begins.
    const QString html = report.join(QString());
    EXPECT_TRUE(html.contains(QStringLiteral("HTML Shrinker report")));
    EXPECT_TRUE(html.contains(QStringLiteral("<td><center><b>File name<br>URL</b></center></td>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<td>http://h.test/&lt;x&gt;.htm</td>")));
    EXPECT_FALSE(html.contains(QStringLiteral("<x>")));

    vt::test::saveScreenshot(w, QStringLiteral("shrinker"));
    // In German "Komprimierte Größe," and "Ersparnis, %" are the widest headings: none is cut.
    // The gain follows the language's decimal comma, and back.
    const QString gain = w->CellText(0, 3);
    // Nothing is shrunk again here: the switch itself has to rewrite the cells that are already in
    // the table.
    LanguageDispatcher::instance().setActiveLanguage(LangGerman);
    // replace changes the string it is called on, so a copy is made and gain keeps its English
    // form for the check after switching back.
    EXPECT_EQ(w->CellText(0, 3), QString(gain).replace(u'.', u','));
    EXPECT_EQ(w->CellText(1, 3), QStringLiteral("0,0"));
    // A section's size hint is the width its heading asks for, so a column at least that wide
    // shows its heading whole in the language now active.
    for (int c = 0; c < 5; ++c)
        EXPECT_GE(w->sgShrinker->columnWidth(c), w->sgShrinker->horizontalHeader()->sectionSizeHint(c)) << c;
    vt::test::saveScreenshot(w, QStringLiteral("shrinker_de"));
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
    EXPECT_EQ(w->CellText(0, 3), gain);
    // A run in French writes its gains with the comma at once.
    LanguageDispatcher::instance().setActiveLanguage(LangFrench);
    run(QStringLiteral("http://h.test/"), files);
    EXPECT_EQ(w->CellText(0, 3), QString(gain).replace(u'.', u','));
    // The language belongs to the whole process, not to this window, so it is set back for the
    // tests that follow.
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);

    TFileList none; // an empty list leaves the docked table in place, emptied
    run(QStringLiteral("http://h.test/"), none);
    ASSERT_EQ(ShrinkerWindow(), w);
    EXPECT_EQ(w->RowCount(), 0);
}

// With SubDir set, the compressed copy goes into a folder of that name beside its own page; with
// SubDir empty, the target is the page itself and SaveAll has to ask first.
TEST_F(ShrinkerTest, LocalSiteKeepsSubFoldersAndAsksOnceBeforeReplacingOriginals)
{
    QTemporaryDir site;
    const QString index = site.filePath(QStringLiteral("index.htm"));
    const QString subIndex = site.filePath(QStringLiteral("sub dir/index.htm"));
    writeFile(index, Page);
    writeFile(subIndex, Page + "<!-- sub -->");
    TFileList files;
    files.AddFile(QStringLiteral("file://") + index, Page);
    // Escapes everything special but keeps the slashes, so "sub dir/index.htm" becomes
    // "sub%20dir/index.htm". The save must undo this to find the real folder.
    files.AddFile(QStringLiteral("file://") + QUrl::toPercentEncoding(subIndex, "/"), Page + "<!-- sub -->");
    TfrmShrinker *w = run(QStringLiteral("file://") + index, files);
    ASSERT_EQ(w->RowCount(), 2);

    w->SubDir = QStringLiteral("min");
    w->SaveAll();
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(QLatin1Char('|')).toStdString();
    // Each page gets its own "min" folder next to it, rather than one "min" at the root. That way
    // the two files named index.htm cannot overwrite each other.
    EXPECT_EQ(readAll(site.filePath(QStringLiteral("min/index.htm"))), w->CompressedText(0));
    EXPECT_EQ(readAll(site.filePath(QStringLiteral("sub dir/min/index.htm"))), w->CompressedText(1));
    EXPECT_EQ(readAll(index), Page);

    // Without a sub-folder the compressed page would replace its source, which is the case that
    // needs the user's consent.
    w->SubDir.clear();
    messages.answers = {MsgNo};
    w->SaveAll();
    EXPECT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(readAll(index), Page) << "No keeps the originals";
    // Forgets the question answered with No, so that the count after the next save covers that
    // save alone.
    messages.clear();
    messages.answers = {MsgYes};
    w->SaveAll();
    EXPECT_EQ(messages.texts.size(), 1) << "one question for the whole save";
    EXPECT_EQ(readAll(index), w->CompressedText(0));
    EXPECT_EQ(readAll(subIndex), w->CompressedText(1));
}

// The question depends on whether the target file is there: "out/index.htm" does not exist yet and
// is written silently, while an empty SubDir leads back to the existing source.
TEST_F(ShrinkerTest, SaveSelectedAsksOnlyWhenTheTargetExists)
{
    QTemporaryDir site;
    const QString index = site.filePath(QStringLiteral("index.htm"));
    writeFile(index, Page);
    TFileList files;
    files.AddFile(QStringLiteral("file://") + index, Page);
    TfrmShrinker *w = run(QStringLiteral("file://") + index, files);
    w->SubDir = QStringLiteral("out");
    // SaveSelected works on the selected row, so a row has to be chosen before the call.
    w->SelectRow(0);
    w->SaveSelected();
    EXPECT_TRUE(messages.texts.isEmpty());
    EXPECT_EQ(readAll(site.filePath(QStringLiteral("out/index.htm"))), w->CompressedText(0));

    w->SubDir.clear();
    // Cancel ends the save with nothing written. No would go on to ask for another file name,
    // which is covered further down.
    messages.answers = {MsgCancel};
    w->SaveSelected();
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.texts[0], QStringLiteral("File already exists. Owerwrite?"));
    EXPECT_EQ(readAll(index), Page);
}

// Pages of a web site have no folder on this disk, so SaveAll asks for one and rebuilds the path
// of each address below it.
TEST_F(ShrinkerTest, WebPagesGoBelowTheChosenFolderOnly)
{
    TFileList files;
    files.AddFile(QStringLiteral("http://h.test/index.htm"), Page);
    files.AddFile(QStringLiteral("http://h.test/docs/index.htm"), Page + "x");
    // An address that ends in a slash has no file name; the page is saved as default_or_index.html
    // in that folder.
    files.AddFile(QStringLiteral("http://h.test/docs/"), Page + "y");
    // The escaped slashes make this a single path segment that would decode to "../../evil.htm", a
    // path that climbs out of the chosen folder.
    files.AddFile(QStringLiteral("http://h.test/..%2F..%2Fevil.htm"), Page + "z");
    TfrmShrinker *w = run(QStringLiteral("http://h.test/index.htm"), files);
    ASSERT_EQ(w->RowCount(), 4);
    QTemporaryDir out;
    // Takes the place of the folder dialog, which would otherwise wait for a user.
    w->AskFolder = [&] { return out.path(); };
    messages.answers = {MsgYes};
    w->SaveAll();
    EXPECT_EQ(readAll(out.filePath(QStringLiteral("index.htm"))), w->CompressedText(0));
    EXPECT_EQ(readAll(out.filePath(QStringLiteral("docs/index.htm"))), w->CompressedText(1));
    EXPECT_EQ(readAll(out.filePath(QStringLiteral("docs/default_or_index.html"))), w->CompressedText(2));
    // SaveAll first puts one question, which takes the queued Yes. The second message is the
    // refusal, and the three other pages are written all the same.
    ASSERT_EQ(messages.texts.size(), 2);
    EXPECT_TRUE(messages.texts[1].contains(QStringLiteral("evil"))) << "the unsafe name is refused with a message";
    EXPECT_FALSE(QFile::exists(QFileInfo(out.path()).absolutePath() + QStringLiteral("/evil.htm")));
}

// Uploads three pages into an existing folder, then repeats the upload with a folder the server
// lacks and answers No when asked about going on.
TEST_F(ShrinkerTest, UploadsAllPagesAndStopsWhenTheUserSaysNo)
{
    FtpServer server;
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    // The host folder has to exist beforehand; the second half of the test shows that a missing
    // one is an error. The docs folder below it is not made here, so the upload has to create it.
    ASSERT_TRUE(QDir(server.root()).mkpath(QStringLiteral("www")));
    TFileList files;
    files.AddFile(QStringLiteral("http://h.test/index.htm"), Page);
    files.AddFile(QStringLiteral("http://h.test/docs/a.htm"), Page + "a");
    files.AddFile(QStringLiteral("http://h.test/"), Page + "root");
    TfrmShrinker *w = run(QStringLiteral("http://h.test/"), files);

    TFtpServerInfo entry = entryFor(server);
    entry.HostDirName = QStringLiteral("/www");
    entry.Passive = true;
    // The lambda holds entry by reference, so changing HostDirName later in the test also changes
    // what the next upload is given.
    w->ChooseServer = [&](TFtpServerInfo &s) { s = entry; return true; };
    w->AskDocumentName = [w](const QString &, QString &name) {
        EXPECT_FALSE(w->sbFTPAll->isEnabled()) << "no second upload while one runs";
        name = QStringLiteral("home.htm");
        return true;
    };
    w->UploadAll();
    EXPECT_TRUE(w->sbFTPAll->isEnabled());
    EXPECT_EQ(server.fileBytes(QStringLiteral("www/index.htm")), w->CompressedText(0));
    EXPECT_EQ(server.fileBytes(QStringLiteral("www/docs/a.htm")), w->CompressedText(1));
    EXPECT_EQ(server.fileBytes(QStringLiteral("www/home.htm")), w->CompressedText(2));
    EXPECT_EQ(messages.texts, QStringList{QStringLiteral("File(s) transfer completed.")});
    EXPECT_TRUE(w->lbProgress->text().isEmpty());

    messages.clear();
    entry.HostDirName = QStringLiteral("/missing");
    // Ok closes the message with the server's reason and No answers whether to go on. Exactly two
    // messages therefore mean that the second and third pages were never tried.
    messages.answers = {MsgOk, MsgNo};
    w->UploadAll();
    ASSERT_EQ(messages.texts.size(), 2) << messages.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(messages.texts[0].contains(QStringLiteral("550")));
    EXPECT_TRUE(messages.texts[1].startsWith(QStringLiteral("File \"http://h.test/index.htm\" could not be transferred!")));
    // The message quotes the server's reply, and the login must not leak into it.
    EXPECT_FALSE(messages.texts[0].contains(server.password()));
}

// A file that fails while the user goes on is named at the end, not passed
// over by "completed".
TEST_F(ShrinkerTest, UploadAllNamesTheFilesThatFailedWhenTheUserWentOn)
{
    FtpServer server;
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    // A folder that already has the name b.htm makes storing a file of that name fail, while a.htm
    // and c.htm are unaffected.
    ASSERT_TRUE(QDir(server.root()).mkpath(QStringLiteral("b.htm"))) << "a folder where the file should go";
    TFileList files;
    for (const char *name : {"a.htm", "b.htm", "c.htm"})
        files.AddFile(QStringLiteral("http://h.test/") + QLatin1String(name), Page);
    TfrmShrinker *w = run(QStringLiteral("http://h.test/"), files);
    const TFtpServerInfo entry = entryFor(server);
    w->ChooseServer = [&](TFtpServerInfo &s) { s = entry; return true; };
    // Ok is for the reason of the failure and Yes for going on with c.htm. The third message, the
    // summary, then has to be a warning that names b.htm.
    messages.answers = {MsgOk, MsgYes};
    w->UploadAll();
    ASSERT_EQ(messages.texts.size(), 3) << messages.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(messages.texts[1].startsWith(QStringLiteral("File \"http://h.test/b.htm\" could not be transferred!")));
    EXPECT_EQ(messages.texts[2].toStdString(),
              "File(s) transfer completed.\n1 of 3 files could not be transferred:\nhttp://h.test/b.htm");
    EXPECT_EQ(messages.types[2], MsgType::Warning);
    EXPECT_EQ(server.fileBytes(QStringLiteral("c.htm")), w->CompressedText(2)) << "the files after it still go";
}

// The reasons inside the shrinker's messages speak the user's language: an
// upload the server refuses, and an address that cannot become a file name.
TEST_F(ShrinkerTest, ReasonsOfFailedUploadsAndSavesAreInTheUsersLanguage)
{
    FtpServer server;
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    TFileList files;
    files.AddFile(QStringLiteral("http://h.test/a.htm"), Page);
    files.AddFile(QStringLiteral("http://h.test/..%2Fevil.htm"), Page);
    TfrmShrinker *w = run(QStringLiteral("http://h.test/"), files);
    TFtpServerInfo entry = entryFor(server);
    entry.HostDirName = QStringLiteral("/fehlt");
    w->ChooseServer = [&](TFtpServerInfo &s) { s = entry; return true; };
    QTemporaryDir out;
    w->AskFolder = [&] { return out.path(); };
    // The answers are used up across two commands: the failed upload shows two messages that take
    // the Ok answers, and the Yes goes to the question SaveAll puts before it writes.
    messages.answers = {MsgOk, MsgOk, MsgYes};

    LanguageDispatcher::instance().setActiveLanguage(LangGerman);
    w->SelectRow(0);
    w->UploadSelected();
    w->SaveAll();
    // Set back before the assertions, because a failing ASSERT leaves the test at once and German
    // would stay active for the next one.
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
    ASSERT_EQ(messages.texts.size(), 4) << messages.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(messages.texts[0].startsWith(QStringLiteral("Der Server hat keinen Ordner \"/fehlt\". (Antwort des Servers: 550")))
        << messages.texts[0].toStdString();
    EXPECT_EQ(messages.texts[1].toStdString(), "Die Dateiübertragung ist fehlgeschlagen!");
    EXPECT_EQ(messages.texts[3].toStdString(), "Aus der Adresse \"http://h.test/..%2Fevil.htm\" kann kein Dateiname "
                                               "werden: Der Name \"..%2Fevil.htm\" enthält ein Trennzeichen oder ein "
                                               "Steuerzeichen");
}

// The name typed for a folder address is the host's file name as typed: a
// "%" in it is a character of the name, never the start of an escape.
TEST_F(ShrinkerTest, ATypedDocumentNameIsStoredOnTheServerAsTyped)
{
    FtpServer server;
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    TFileList files;
    files.AddFile(QStringLiteral("http://h.test/"), Page);
    TfrmShrinker *w = run(QStringLiteral("http://h.test/"), files);
    TFtpServerInfo entry = entryFor(server);
    entry.Passive = true;
    w->ChooseServer = [&](TFtpServerInfo &s) { s = entry; return true; };
    QString typed;
    // typed is captured by reference, so each pass of the loops below only has to assign it to
    // change the name the user is taken to have entered.
    w->AskDocumentName = [&](const QString &, QString &name) { name = typed; return true; };
    w->SelectRow(0);
    // Decoding would turn "%2e%2e" into ".." and "a%41b.htm" into "aAb.htm", so these names show
    // whether the text is taken literally. They are listed in sorted order because the directory
    // listing at the end is compared with this list as it stands.
    const QStringList stored{QStringLiteral("%2e%2e"), QStringLiteral("100%.html"), QStringLiteral("a%41b.htm")};
    for (const QString &name : stored) {
        typed = name;
        messages.clear();
        w->UploadSelected();
        EXPECT_EQ(messages.texts, QStringList{QStringLiteral("File transfered successful.")}) << name.toStdString();
        EXPECT_EQ(server.fileBytes(name), w->CompressedText(0)) << name.toStdString();
    }
    // Names with a path separator or the parent folder could reach outside the target folder. The
    // line break in the last one would end the FTP command early and start a DELE for 100%.html, a
    // file the first loop has stored.
    for (const QString &name : {QStringLiteral("../up.htm"), QStringLiteral("a/b.htm"), QStringLiteral(".."),
                                QStringLiteral("a\\b.htm"), QStringLiteral("x\r\nDELE 100%.html")}) {
        typed = name;
        messages.clear();
        w->UploadSelected();
        // The first message gives the reason and the second tells that the transfer failed.
        ASSERT_EQ(messages.texts.size(), 2) << name.toStdString();
        EXPECT_TRUE(messages.texts[0].contains(QStringLiteral("cannot be a file name on the server")))
            << messages.texts[0].toStdString();
        EXPECT_EQ(messages.texts[1], QStringLiteral("File transfer failed!"));
    }
    // The listing has to hold just the three accepted names. That proves both that no refused name
    // left a file and that 100%.html was not deleted.
    EXPECT_EQ(QDir(server.root()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries, QDir::Name), stored);
    EXPECT_FALSE(QFile::exists(QFileInfo(server.root()).absolutePath() + QStringLiteral("/up.htm")));
}

// One selected page is uploaded twice, first into the default folder and then into one the server
// does not have. Success gives one message, failure two: the reason and then the result.
TEST_F(ShrinkerTest, SingleUploadTellsSuccessOrFailure)
{
    FtpServer server;
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    TFileList files;
    files.AddFile(QStringLiteral("http://h.test/index.htm"), Page);
    TfrmShrinker *w = run(QStringLiteral("http://h.test/"), files);
    TFtpServerInfo entry = entryFor(server);
    w->ChooseServer = [&](TFtpServerInfo &s) { s = entry; return true; };
    w->SelectRow(0);
    w->UploadSelected();
    EXPECT_EQ(messages.texts, QStringList{QStringLiteral("File transfered successful.")});
    EXPECT_EQ(server.fileBytes(QStringLiteral("index.htm")), w->CompressedText(0));

    messages.clear();
    entry.HostDirName = QStringLiteral("/missing");
    w->UploadSelected();
    ASSERT_EQ(messages.texts.size(), 2);
    EXPECT_EQ(messages.texts[1], QStringLiteral("File transfer failed!"));
}

// A server that accepts the connection and never greets: only Stop ends the
// wait, pressed by mouse or by its Alt letter.
TEST_F(ShrinkerTest, StopEndsUploadAllWithoutFurtherFilesOrQuestions)
{
    QTcpServer silent;
    // Port 0 lets the system pick a free port, which is read back below for the server entry.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    TFileList files;
    files.AddFile(QStringLiteral("http://h.test/a.htm"), Page);
    files.AddFile(QStringLiteral("http://h.test/b.htm"), Page);
    TfrmShrinker *w = run(QStringLiteral("http://h.test/"), files);
    parent.show();
    parent.activateWindow();
    // The second way to stop is an Alt shortcut, and Qt delivers shortcuts only in the active
    // window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&parent));
    TFtpServerInfo entry;
    entry.HostName = QStringLiteral("127.0.0.1");
    entry.Port = QString::number(silent.serverPort());
    w->ChooseServer = [&](TFtpServerInfo &s) { s = entry; return true; };
    const std::function<void()> stops[] = {
        [w] { QTest::mouseClick(buttonOf(w, w->sbFTPStop), Qt::LeftButton); },
        [w] { QTest::keyClick(w->sgShrinker, Qt::Key_P, Qt::AltModifier); },
    };
    for (const auto &stop : stops) {
        EXPECT_FALSE(w->sbFTPStop->isEnabled());
        // Stop is pressed once the server has the upload's connection.
        bool stopOffered = false;
        int connections = 0;
        // The handler runs while UploadAll is still waiting for the greeting, so the upload has to
        // keep the event loop going. The state of the Stop command is noted before stop is called,
        // since stopping disables it again.
        const QMetaObject::Connection seen = QObject::connect(&silent, &QTcpServer::newConnection, w, [&] {
            while (silent.hasPendingConnections())
                connections += silent.nextPendingConnection() ? 1 : 0;
            stopOffered = w->sbFTPStop->isEnabled();
            stop();
        });
        w->UploadAll();
        // The handler refers to variables of this pass of the loop, so it has to be disconnected
        // before they go out of scope.
        QObject::disconnect(seen);
        EXPECT_TRUE(stopOffered);
        EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(QLatin1Char('|')).toStdString();
        // Also counts connections the server has accepted but the handler has not taken out. A
        // second one would mean that b.htm was started after Stop.
        while (silent.hasPendingConnections())
            connections += silent.nextPendingConnection() ? 1 : 0;
        EXPECT_EQ(connections, 1) << "the second file is never started";
        EXPECT_FALSE(w->sbFTPStop->isEnabled());
        EXPECT_TRUE(w->sbFTPAll->isEnabled());
        EXPECT_TRUE(w->lbProgress->text().isEmpty());
    }
}

// Covers names in which a percent sign is an ordinary character, and the two answers that change
// where a save goes: No picks another file, Yes to all stops further questions.
TEST_F(ShrinkerTest, LocalPagesWithPercentInTheirNamesAreSavedAndQuestionsChooseTheTarget)
{
    QTemporaryDir site;
    const QString first = site.filePath(QStringLiteral("100%.htm"));
    const QString second = site.filePath(QStringLiteral("a%41b.htm"));
    writeFile(first, Page);
    writeFile(second, Page + "b");
    TFileList files;
    // The percent sign itself is escaped, so "100%.htm" travels as "100%25.htm" and "a%41b.htm" as
    // "a%2541b.htm". Decoding has to happen exactly once: a second pass would turn the latter into
    // "aAb.htm".
    files.AddFile(QStringLiteral("file://") + QUrl::toPercentEncoding(first, "/"), Page);
    files.AddFile(QStringLiteral("file://") + QUrl::toPercentEncoding(second, "/"), Page + "b");
    TfrmShrinker *w = run(QStringLiteral("file://") + QUrl::toPercentEncoding(first, "/"), files);
    ASSERT_EQ(w->RowCount(), 2);

    // No: the save dialog chooses another file; the source stays.
    const QString other = site.filePath(QStringLiteral("other.htm"));
    // Stands in for the save dialog and checks what it is offered: the folder of the source and
    // the decoded file name, not the escaped one.
    w->AskSaveFile = [&](const QString &folder, const QString &name) {
        EXPECT_EQ(folder, site.path());
        EXPECT_EQ(name, QStringLiteral("100%.htm"));
        return other;
    };
    w->SelectRow(0);
    messages.answers = {MsgNo};
    w->SaveSelected();
    EXPECT_EQ(messages.texts, QStringList{QStringLiteral("File already exists. Owerwrite?")});
    EXPECT_EQ(readAll(other), w->CompressedText(0));
    EXPECT_EQ(readAll(first), Page);

    // Yes to all: this file and every later one without a question.
    messages.clear();
    // The answer is remembered by the window beyond the one save, so the next SaveSelected on row
    // 1 overwrites its source without asking and the count stays at one.
    messages.answers = {MsgYesToAll};
    w->SaveSelected();
    w->SelectRow(1);
    w->SaveSelected();
    EXPECT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(readAll(first), w->CompressedText(0));
    EXPECT_EQ(readAll(second), w->CompressedText(1));
}

// The table is filled by a complete run first, so an empty table at the end shows that a stopped
// run clears the old rows and does not keep a part of the new ones.
TEST_F(ShrinkerTest, AStoppedCompressionLeavesTheTableEmpty)
{
    TFileList files;
    files.AddFile(QStringLiteral("http://h.test/a.htm"), Page);
    files.AddFile(QStringLiteral("http://h.test/b.htm"), Page);
    TfrmShrinker *w = run(QStringLiteral("http://h.test/"), files);
    ASSERT_EQ(w->RowCount(), 2);
    // The callback sets the flag to true at position 0 and to false from position 1 on, so the run
    // is stopped before both pages are through.
    ShrinkerEntry(QStringLiteral("http://h.test/"), &files, {}, [](int pos, int, bool &goOn) { goOn = pos < 1; }, {},
                  &parent);
    EXPECT_EQ(w->RowCount(), 0);
}

// Auto-save is for a local site: a site fetched over HTTP writes nothing,
// not even where one of its pages names a local file.
TEST_F(ShrinkerTest, AutoSaveLeavesASiteFetchedOverHttpAlone)
{
    {
        // The settings have to be on disk before the run. The hub test further down uses the same
        // two values to show that a local site is saved with them.
        IniFile ini(CheckIniPath());
        ini.load();
        ini.writeBool(kShrinkerSection, QStringLiteral("ckbAutoSave.Checked"), true);
        ini.writeString(kShrinkerSection, QStringLiteral("edSubDir.Text"), QStringLiteral("min"));
        ASSERT_TRUE(ini.save());
    }
    QTemporaryDir disk;
    const QString local = disk.filePath(QStringLiteral("local.htm"));
    writeFile(local, Page);
    TFileList web;
    web.AddFile(QStringLiteral("http://h.test/index.htm"), Page);
    web.AddFile(QStringLiteral("file://") + QUrl::toPercentEncoding(local, "/"), Page);
    TfrmShrinker *w = run(QStringLiteral("http://h.test/"), web);
    ASSERT_EQ(w->RowCount(), 2);
    EXPECT_TRUE(messages.texts.isEmpty()) << "neither a question nor a save dialog";
    // Auto-save would have put its copy into a "min" folder beside local.htm, so the listing
    // includes folders as well as files.
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"local.htm"});
    EXPECT_EQ(readAll(local), Page);
}

// Takes the server list through several dialogs in turn. Each new dialog reads what the one before
// it stored, so their order matters.
TEST_F(ShrinkerTest, ServerDialogStoresEntriesWithoutClearPasswords)
{
    {
        TfrmFTPServers dialog;
        EXPECT_FALSE(dialog.btOK->isEnabled());
        dialog.Add();
        EXPECT_EQ(dialog.lbServers->currentItem()->text(), QString()) << "empty until Refresh";
        EXPECT_TRUE(dialog.ckPassive->isChecked()) << "a new entry uses passive mode";
        EXPECT_TRUE(dialog.btOK->isEnabled());
        EXPECT_EQ(dialog.edPassword->echoMode(), QLineEdit::Password);
        dialog.edHost->setText(QStringLiteral("ftp.example.test"));
        dialog.edPassword->setText(QStringLiteral("Very$ecret"));
        dialog.ckPassive->setChecked(true);
        dialog.Refresh();
        EXPECT_EQ(dialog.lbServers->currentItem()->text(), QStringLiteral("ftp.example.test"));
        dialog.Add();
        dialog.edHost->setText(QStringLiteral("second.test"));
        // Removes the entry just added, which is the current one; the first entry stays and is
        // chosen again below.
        dialog.Delete();
        EXPECT_EQ(dialog.lbServers->count(), 1);
        dialog.lbServers->setCurrentRow(0);
        vt::test::saveScreenshot(&dialog, QStringLiteral("ftpservers"));
        dialog.accept();
        // Selected is read after accept, and gives the password in clear to the caller although
        // the file must not hold it.
        EXPECT_EQ(dialog.Selected().PassWord, QStringLiteral("Very$ecret"));
    }
    const QByteArray ini = readAll(CheckIniPath());
    EXPECT_FALSE(ini.contains("Very$ecret")) << ini.constData();
    // This also proves that the file was there to read: the marker readAll returns for a missing
    // file would have passed the check above.
    EXPECT_TRUE(ini.contains("LastFTP=ftp.example.test"));
    {
        TfrmFTPServers again;
        ASSERT_EQ(again.lbServers->currentRow(), 0);
        // The password comes back as typed, so what the file holds is a protected form that can be
        // reversed, not a hash.
        EXPECT_EQ(again.edPassword->text(), QStringLiteral("Very$ecret"));
        EXPECT_TRUE(again.ckPassive->isChecked());
        again.Add();
        messages.answers = {MsgNo};
        again.reject(); // Cancel, and No to keeping the new entry, discards
    }
    TfrmFTPServers third;
    // Still one entry: the one added in the previous dialog was dropped with the answer No.
    EXPECT_EQ(third.lbServers->count(), 1);
    // The last entry deleted and kept on leaving: stored, with none chosen.
    third.Delete();
    messages.answers = {MsgYes};
    third.reject();
    // A new dialog reads the store again, so this checks what was written rather than what the
    // closed dialog still held.
    EXPECT_EQ(TfrmFTPServers().lbServers->count(), 0);
}

// Escape in the server dialog with details typed, and Yes to keeping them:
// they are stored, with or without "Add" pressed first, and nothing is
// uploaded. Only the dialog's OK uploads.
TEST_F(ShrinkerTest, KeepingTypedServerDetailsStoresThemWithoutUploading)
{
    FtpServer server;
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    TFileList files;
    files.AddFile(QStringLiteral("http://h.test/index.htm"), Page);
    TfrmShrinker *w = run(QStringLiteral("http://h.test/"), files);
    parent.show();
    // The dialog is opened and filled by simulated mouse and keyboard input, which needs a window
    // that is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    QWidget *uploadButton = buttonOf(w, w->sbFTPOne);
    ASSERT_NE(uploadButton, nullptr);
    const QString keep = StringTable(QStringLiteral("shrinker")).text(QStringLiteral("FtpKeepQuestion"));
    // Clicking gives the field the focus and Ctrl+A selects its old content, so the typed text
    // replaces a default such as the port instead of being added to it.
    auto typeInto = [](QLineEdit *edit, const QString &text) {
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
    };
    // Runs Upload to FTP by mouse; act fills the dialog and leaves it.
    auto upload = [&](const std::function<void(TfrmFTPServers *)> &act) {
        bool seen = false;
        // Registered before the click, because the click does not return until the modal dialog is
        // closed.
        test::onNextModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<TfrmFTPServers *>(modal);
            ASSERT_NE(dialog, nullptr);
            seen = true;
            act(dialog);
            // If act has not closed the dialog, it is closed here with a failure. Otherwise the
            // click that opened it would wait for ever.
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the dialog stayed open";
                dialog->done(QDialog::Rejected);
            }
        });
        messages.clear();
        QTest::mouseClick(uploadButton, Qt::LeftButton);
        // Without this check the test could pass although the dialog never appeared and nothing in
        // act was run.
        EXPECT_TRUE(seen);
    };
    auto escapeAndKeep = [&](TfrmFTPServers *dialog) {
        // Queued inside act, after upload has cleared the recorder, and before the Escape key that
        // brings up the question.
        messages.answers = {MsgYes};
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Escape);
    };

    // A host typed with no entry chosen.
    upload([&](TfrmFTPServers *d) {
        typeInto(d->edHost, QStringLiteral("ftp.example.test"));
        escapeAndKeep(d);
    });
    // The question is the sole message. An attempted upload would have added its success or
    // failure message.
    EXPECT_EQ(messages.texts, QStringList{keep});
    {
        TfrmFTPServers stored;
        EXPECT_EQ(stored.lbServers->count(), 1) << "the typed host is lost";
        EXPECT_EQ(stored.Servers().LastFTP, QStringLiteral("ftp.example.test"));
    }

    // Add, then the test server's details.
    upload([&](TfrmFTPServers *d) {
        // The dialog now opens with the host kept before, so Add makes a second entry and the
        // details typed next belong to that one.
        QTest::mouseClick(d->btAdd, Qt::LeftButton);
        typeInto(d->edHost, QStringLiteral("127.0.0.1"));
        typeInto(d->edPort, QString::number(server.port()));
        typeInto(d->edUser, server.user());
        typeInto(d->edPassword, server.password());
        escapeAndKeep(d);
    });
    EXPECT_EQ(messages.texts, QStringList{keep});
    EXPECT_EQ(QDir(server.root()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList())
        << "nothing is stored on the server";

    // The kept entry comes back chosen; OK uploads.
    upload([&](TfrmFTPServers *d) {
        ASSERT_EQ(d->lbServers->count(), 2);
        // The entry kept last is row 1, and it is the one the dialog chooses when it opens again,
        // so OK needs no further selection.
        EXPECT_EQ(d->lbServers->currentRow(), 1);
        EXPECT_EQ(d->edPort->text(), QString::number(server.port()));
        QTest::mouseClick(d->btOK, Qt::LeftButton);
    });
    EXPECT_EQ(messages.texts, QStringList{QStringLiteral("File transfered successful.")});
    EXPECT_EQ(server.fileBytes(QStringLiteral("index.htm")), w->CompressedText(0));
}

// Details typed into the empty dialog before Add make the new entry, shown
// by its host at once; Add with an entry chosen starts from the defaults.
TEST_F(ShrinkerTest, AddTakesTheServerDetailsTypedBeforeIt)
{
    FtpServer server;
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    TFileList files;
    files.AddFile(QStringLiteral("http://h.test/index.htm"), Page);
    TfrmShrinker *w = run(QStringLiteral("http://h.test/"), files);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    auto typeInto = [](QLineEdit *edit, const QString &text) {
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
    };
    bool seen = false;
    // Has to be in place before the upload button is clicked at the end of the test, since that
    // click returns only once the dialog is closed.
    test::onNextModal([&](QWidget *modal) {
        auto *d = qobject_cast<TfrmFTPServers *>(modal);
        ASSERT_NE(d, nullptr);
        seen = true;
        ASSERT_EQ(d->lbServers->count(), 0);
        typeInto(d->edHost, QStringLiteral("127.0.0.1"));
        typeInto(d->edPort, QString::number(server.port()));
        typeInto(d->edUser, server.user());
        typeInto(d->edPassword, server.password());
        // With no entry chosen, Add takes over what stands in the fields. The checks below make
        // sure that neither the port nor the user name falls back to its default.
        QTest::mouseClick(d->btAdd, Qt::LeftButton);
        ASSERT_EQ(d->lbServers->count(), 1);
        EXPECT_EQ(d->lbServers->currentRow(), 0);
        EXPECT_EQ(d->lbServers->item(0)->text(), QStringLiteral("127.0.0.1"));
        EXPECT_EQ(d->edPort->text(), QString::number(server.port()));
        EXPECT_EQ(d->edUser->text(), server.user());

        // An entry is chosen this time, so its details must not be copied into the new one: the
        // host is empty, the port 21 and the user anonymous.
        QTest::mouseClick(d->btAdd, Qt::LeftButton);
        ASSERT_EQ(d->lbServers->count(), 2);
        EXPECT_EQ(d->lbServers->item(1)->text(), QString());
        EXPECT_EQ(d->edHost->text(), QString());
        EXPECT_EQ(d->edPort->text(), QStringLiteral("21"));
        EXPECT_EQ(d->edUser->text(), QStringLiteral("anonymous"));
        // visualItemRect is given in coordinates of the list's viewport, so the click goes to the
        // viewport and not to the list itself. It chooses the first entry again, whose details the
        // upload needs.
        QTest::mouseClick(d->lbServers->viewport(), Qt::LeftButton, {},
                          d->lbServers->visualItemRect(d->lbServers->item(0)).center());
        QTest::mouseClick(d->btOK, Qt::LeftButton);
        if (d->isVisible()) {
            ADD_FAILURE() << "the dialog stayed open";
            d->done(QDialog::Rejected);
        }
    });
    QTest::mouseClick(buttonOf(w, w->sbFTPOne), Qt::LeftButton);
    EXPECT_TRUE(seen);
    EXPECT_EQ(messages.texts, QStringList{QStringLiteral("File transfered successful.")});
    EXPECT_EQ(server.fileBytes(QStringLiteral("index.htm")), w->CompressedText(0));
}

// OK in the server dialog on a full disk says, in the user's language, that
// the list could not be stored, naming the file with the writer's reason,
// and the dialog stays. A store that cannot be read is put aside, and the
// list is stored.
TEST_F(ShrinkerTest, AServerListThatCannotBeStoredSaysWhyInTheUsersLanguage)
{
    // Adds a server in the dialog and presses OK under a file-size limit (or
    // none); tells whether the dialog stayed. No upload follows, to no host.
    auto okInDialog = [&](rlim_t limit) {
        TfrmFTPServers d;
        d.show();
        d.edHost->setText(QStringLiteral("ftp.example.test"));
        QTest::mouseClick(d.btAdd, Qt::LeftButton);
        {
            // The limit holds only for the click. It ends with this block, so what the test reads
            // and writes afterwards is not affected.
            const test::FileSizeLimit fullDisk(limit);
            QTest::mouseClick(d.btOK, Qt::LeftButton);
        }
        return d.isVisible();
    };
    // The first list makes the key that protects its passwords: on a full
    // disk that is what fails, and the message says so.
    LanguageDispatcher::instance().setActiveLanguage(LangGerman);
    // At 16 bytes the key file cannot be written in full. It comes before the list, so its failure
    // is the one reported.
    EXPECT_TRUE(okInDialog(16));
    const StringTable global(QStringLiteral("global"));
    // The text is nested: the store message contains the key file message, which contains the
    // file's path and the reason. It is built from the string tables while German is active, so
    // the test does not repeat the translations.
    EXPECT_EQ(messages.texts.join(u'|').toStdString(),
              StringTable(QStringLiteral("shrinker"))
                  .text(QStringLiteral("StoreFailed"))
                  .arg(global.text(QStringLiteral("KeyFileNotWritten"))
                           .arg(SecretProtector::DefaultKeyFile(), global.text(QStringLiteral("SaveFileTooBig"))))
                  .toStdString());
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);

    messages.clear();
    // This successful save leaves the key behind, so in the loop below it is the settings file
    // that runs into the limit, not the key.
    ASSERT_FALSE(okInDialog(RLIM_INFINITY)); // a list stored before
    for (const int language : {LangEnglish, LangGerman, LangFrench}) {
        LanguageDispatcher::instance().setActiveLanguage(language);
        messages.clear();
        EXPECT_TRUE(okInDialog(16)) << language;
        const StringTable strings(QStringLiteral("shrinker"));
        ASSERT_EQ(messages.texts.size(), 1) << language;
        EXPECT_EQ(messages.texts.first().toStdString(),
                  strings.text(QStringLiteral("StoreFailed"))
                      .arg(CheckIniPath() + QStringLiteral(": ")
                           + StringTable(QStringLiteral("global")).text(QStringLiteral("SaveFileTooBig")))
                      .toStdString())
            << language;
    }
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
    // The failed attempts added nothing and did not damage the stored file, so the list still has
    // the one entry from before.
    EXPECT_EQ(TfrmFTPServers().lbServers->count(), 1);

    // The length is given because the text contains NUL bytes, at which the constructor would
    // otherwise stop. It counts 7 characters for the section, 2 NULs, 6 letters and the literal's
    // closing NUL, which makes 16.
    writeFile(CheckIniPath(), QByteArray("[HAUPT]\0\0binary", 16));
    messages.clear();
    messages.answers = {MsgOk};
    EXPECT_FALSE(okInDialog(RLIM_INFINITY));
    // The unreadable file is kept under a new name instead of being overwritten. The pattern finds
    // exactly one, since the store was damaged once.
    EXPECT_EQ(QDir(QFileInfo(CheckIniPath()).path()).entryList({QStringLiteral("check.ini.unreadable-*")}).size(), 1);
    EXPECT_EQ(TfrmFTPServers().lbServers->count(), 1);
}

// Goes from the check boxes through the settings file to the options the shrinker reads, then
// checks that the hub's tool table has the shrinker connected.
TEST_F(ShrinkerTest, OptionsPageStoresPassesAndTheHubRunsTheShrinker)
{
    {
        TfrmShrOptions page;
        page.LoadOptions();
        EXPECT_TRUE(page.HTMLCompressor2.BlockquoteToUl) << "stored with every pass on";
        // Changing a box takes effect in the page's compressor settings at once, before anything
        // is saved.
        page.ckbOptions[7]->setChecked(false);
        EXPECT_FALSE(page.HTMLCompressor2.BlockquoteToUl);
        page.ckbAutoSave->setChecked(true);
        page.edSubDir->setText(QStringLiteral("min"));
        ASSERT_TRUE(page.SaveOptions());
    }
    IniFile ini(CheckIniPath());
    ini.load();
    // The default passed here is true, so false can only come from the file. A key that was never
    // written would fail the check.
    EXPECT_FALSE(ini.readBool(kShrinkerSection, QStringLiteral("HTMLCompressor2.BlockquoteToUl"), true));
    const TShrinkerOptions o = ReadShrinkerOptions(ini);
    EXPECT_TRUE(o.AutoSave);
    EXPECT_EQ(o.SubDir, QStringLiteral("min"));
    // The first pass was left alone and stays on, so saving one changed box does not switch off
    // its neighbours.
    EXPECT_TRUE(o.Passes[0]);

    // Index 4 in this table is the shrinker, the same index as its tab in the hub tests below.
    const std::vector<TSiteTool> tools = TfrmWebsiteKorvexMain::DefaultTools();
    EXPECT_TRUE(tools[4].Entry && tools[4].Report && tools[4].CreateOptionsPage);
}

} // namespace

namespace {

// The whole road in the hub: a local site is checked, shrunk, shown in the
// shrinker's tab and reported.
TEST_F(ShrinkerTest, TheHubShrinksALocalSite)
{
    QTemporaryDir site;
    writeFile(site.filePath(QStringLiteral("index.htm")),
              "<html>\n<body>\n  <strong>Home</strong>   <a href=\"sub/page.htm\">sub</a>\n</body>\n</html>\n");
    writeFile(site.filePath(QStringLiteral("sub/page.htm")), "<html>\n<body>\n\n   <em>Sub</em>\n</body>\n</html>\n");
    {
        IniFile ini(CheckIniPath());
        ini.load();
        // Written before the hub is created, so the run it starts finds auto-save switched on and
        // "min" as the folder.
        ini.writeBool(kShrinkerSection, QStringLiteral("ckbAutoSave.Checked"), true);
        ini.writeString(kShrinkerSection, QStringLiteral("edSubDir.Text"), QStringLiteral("min"));
        ASSERT_TRUE(ini.save());
    }
    TfrmWebsiteKorvexMain hub;
    // Sets each of the six buttons explicitly, so the choice does not depend on what the hub
    // switches on by default.
    for (int t = 0; t < 6; ++t)
        hub.ActionSelect()->Button(t)->setChecked(t == 1 || t == 5);
    hub.ActionSelect()->ckbDefault->setChecked(true);
    hub.resize(900, 600);
    hub.show();
    hub.OpenFile(site.filePath(QStringLiteral("index.htm")));
    TfrmShrinker *w = ShrinkerWindow();
    ASSERT_NE(w, nullptr);
    // A page address as root: the link checker reads that page alone.
    ASSERT_EQ(w->RowCount(), 1) << hub.FileList().Names().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(w->CellText(0, 0).endsWith(QStringLiteral("/index.htm")));
    EXPECT_LT(w->CellText(0, 2).toInt(), w->CellText(0, 1).toInt());
    hub.ReportTabs()->setCurrentIndex(4);
    // A widget counts as visible only when its parents are too, so this fails if the window was
    // not placed in the tab that has just been made current.
    EXPECT_TRUE(w->isVisible()) << "docked into the shrinker's tab";
    vt::test::saveScreenshot(&hub, QStringLiteral("hub_shrinker"));
    // No save was called in this test, so the file can only come from the auto-save at the end of
    // the run.
    EXPECT_EQ(readAll(site.filePath(QStringLiteral("min/index.htm"))), w->CompressedText(0)) << "auto-saved";
    QStringList report;
    EXPECT_TRUE(ShrinkerReport(report));

    // The saved site report carries the program's name.
    const QString saved = site.filePath(QStringLiteral("report.htm"));
    ASSERT_TRUE(hub.SaveReport(saved));
    const QString html = QString::fromUtf8(readAll(saved));
    // Built from the program's name constant, so the check follows a change of the name and still
    // requires it in both the title and the heading.
    const QString title = QString::fromLatin1(kProgramName) + QStringLiteral(" report");
    EXPECT_TRUE(html.contains(QStringLiteral("<title>") + title + QStringLiteral("</title>"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<h1>") + title + QStringLiteral("<br>"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("HTML Shrinker report")));
}

} // namespace

namespace {

// In the hub's tab at the hub's first size every command shows in each
// language, and each answers its Alt letter, Tab and the table's context menu.
TEST_F(ShrinkerTest, EveryCommandShowsAndAnswersTheKeyboardInTheHubsTab)
{
    QTemporaryDir site;
    writeFile(site.filePath(QStringLiteral("index.htm")), Page);
    TfrmWebsiteKorvexMain hub;
    for (int t = 0; t < 6; ++t)
        hub.ActionSelect()->Button(t)->setChecked(t == 5);
    hub.ActionSelect()->ckbDefault->setChecked(true);
    hub.show();
    hub.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&hub));
    hub.OpenFile(site.filePath(QStringLiteral("index.htm")));
    TfrmShrinker *w = ShrinkerWindow();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->RowCount(), 1);
    hub.ReportTabs()->setCurrentIndex(4);
    ASSERT_TRUE(w->isVisible());
    // Activation is asked for again after the check has run, because the shortcuts below reach
    // only the active window.
    hub.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&hub));

    const QList<QAction *> commands{w->sbSave, w->sbSaveAll, w->sbFTPOne, w->sbFTPAll, w->sbFTPStop};
    for (int language : {LangEnglish, LangGerman, LangFrench}) {
        LanguageDispatcher::instance().setActiveLanguage(language);
        // The new captions' layouts travel up the widget tree, a step a turn.
        for (int turn = 0; turn < 5; ++turn)
            QApplication::processEvents();
        // Qt gives this object name to the button a tool bar shows when its actions do not fit. If
        // it is visible, at least one command is hidden behind it.
        for (QToolBar *bar : w->findChildren<QToolBar *>()) {
            auto *more = bar->findChild<QWidget *>(QStringLiteral("qt_toolbar_ext_button"));
            EXPECT_FALSE(more && more->isVisible()) << "» on a tool bar in language " << language;
        }
        for (QAction *a : commands) {
            QWidget *button = buttonOf(w, a);
            ASSERT_NE(button, nullptr);
            EXPECT_TRUE(button->isVisible()) << a->text().toStdString();
            // Whole: as wide as its caption asks, and inside its bar and the window.
            EXPECT_GE(button->width(), button->sizeHint().width()) << a->text().toStdString();
            // The button's geometry is in its parent's coordinates, so it is compared with the
            // parent's own rectangle. The next check maps it to the window, since the bar itself
            // could reach past the window's edge.
            EXPECT_TRUE(button->parentWidget()->rect().contains(button->geometry())) << a->text().toStdString();
            EXPECT_TRUE(w->rect().contains(QRect(button->mapTo(w, QPoint()), button->size())))
                << a->text().toStdString();
            // The ampersand marks the Alt letter. A translation that lost it would leave the
            // command without a shortcut.
            EXPECT_TRUE(a->text().contains(QLatin1Char('&'))) << a->text().toStdString();
        }
        vt::test::saveScreenshot(&hub, QStringLiteral("hub_shrinker_commands_%1").arg(language));
    }
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);

    // Which command ran: uploads ask for a server, saves of the local page
    // ask before its source is replaced.
    QStringList ran;
    // Returning false gives up the upload before any connection is made. What counts here is only
    // that the command asked for a server.
    w->ChooseServer = [&](TFtpServerInfo &) {
        ran << QStringLiteral("server");
        return false;
    };
    const QString overwrite = QStringLiteral("File already exists. Owerwrite?");
    const QString replaceAll = StringTable(QStringLiteral("shrinker")).text(QStringLiteral("ReplaceOriginals"));
    // A button pressed by its letter clicks a moment later, as the eye sees it.
    auto lastRun = [&] {
        QTest::qWaitFor([&] { return !messages.texts.isEmpty() || !ran.isEmpty(); }, 2000);
        const QString last = !messages.texts.isEmpty() ? messages.texts.last() : ran.value(0);
        messages.clear();
        ran.clear();
        return last;
    };
    // A real click both selects row 0 and gives the table the keyboard focus, which the key
    // presses that follow start from.
    auto clickRow = [w] {
        QTest::mouseClick(w->sgShrinker->viewport(), Qt::LeftButton, {},
                          w->sgShrinker->visualRect(w->sgShrinker->model()->index(0, 1)).center());
    };
    clickRow();
    ASSERT_EQ(QApplication::focusWidget(), w->sgShrinker);
    EXPECT_EQ(w->SelectedRow(), 0);

    // The page is local and no sub-folder is set, so saving one page and saving all lead to two
    // different questions, which tells the two commands apart. Both uploads ask for a server, so
    // they give the same answer.
    const struct { Qt::Key letter; QString asks; } letters[] = {
        {Qt::Key_S, overwrite}, {Qt::Key_A, replaceAll}, {Qt::Key_U, QStringLiteral("server")},
        {Qt::Key_L, QStringLiteral("server")},
    };
    for (const auto &l : letters) {
        // Cancel keeps the source unchanged, so the next command meets the same existing file and
        // asks again.
        messages.answers = {MsgCancel};
        QTest::keyClick(QApplication::focusWidget(), l.letter, Qt::AltModifier);
        EXPECT_EQ(lastRun(), l.asks) << QKeySequence(l.letter).toString().toStdString();
    }

    // Shift+Tab from the table reaches the last command that can run now.
    clickRow();
    QTest::keyClick(w->sgShrinker, Qt::Key_Backtab, Qt::ShiftModifier);
    // Stop is the last command on the list but is disabled while no upload runs, so the focus
    // skips it and lands on the button for uploading all.
    ASSERT_EQ(QApplication::focusWidget(), buttonOf(w, w->sbFTPAll));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(lastRun(), QStringLiteral("server"));

    // The menu key over the table: its context menu, with the letters.
    w->sgShrinker->setFocus();
    QString menuTexts;
    // The context menu may keep sendEvent below from returning until it is closed, so its reader
    // is queued first and runs from the menu's own event loop.
    QTimer::singleShot(0, [&] {
        QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 10000);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        // A separator has no text and adds only its bar, which gives the double bars in the
        // expected string.
        for (QAction *a : menu->actions())
            menuTexts += a->text() + QLatin1Char('|');
        // The letter alone, without Alt, picks the entry in an open menu and closes it, so the
        // code after sendEvent can go on.
        QTest::keyClick(menu, Qt::Key_S);
    });
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(5, 5));
    messages.answers = {MsgCancel};
    QApplication::sendEvent(w->sgShrinker, &menuKey);
    EXPECT_EQ(menuTexts.toStdString(), "&Save selected|Save &all||&Upload to FTP|Upload a&ll|Sto&p upload|");
    // Choosing from the menu runs the same save as Alt+S, recognised by its question.
    EXPECT_EQ(lastRun(), overwrite);
}

} // namespace
