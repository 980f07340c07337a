// vendrel's windows as a user drives them: the service list, the service
// editor from fetching a served page to the stored mapping, the category
// dialog, the test submission and the text editor.
#include "common/dataroot.h"
#include "common/format.h"
#include "common/globvars.h"
#include "common/qttranslations.h"
#include "common/stringtable.h"
#include "common/urlopener.h"
#include "editor/editform.h"
#include "editor/einlesen.h"
#include "editor/engine/editordatabase.h"
#include "editor/engine/editorsettings.h"
#include "editor/engine/formtags.h"
#include "editor/engine/testsubmission.h"
#include "editor/hauptformular.h"
#include "editor/httptestform.h"
#include "editor/kategoriendialog.h"
#include "editor/shellopen.h"
#include "editor/vendrelstartup.h"
#include "submission/engine/filtercountries.h"
#include "ui/messageboxservice.h"
#include "ui/newwait.h"
#include "editor/engine/submissionpages.h"
#include "support/loopbackserver.h"
#include "support/messagerecorder.h"
#include "support/screenshot.h"
#include "support/fifowatchdog.h"
#include "support/fulldisk.h"
#include "support/tempdataroot.h"
#include "support/testfiles.h"
#include "support/vendrel.h"
#include "ui/uitest.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QKeySequence>
#include <QMenu>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QRadioButton>
#include <QRegularExpression>
#include <QInputDialog>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QProcess>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace vt;
using namespace vt::editor;

namespace {

// Base of the TEST_F cases. For each test it seeds a new data folder, records messages in place of
// real boxes and records addresses in place of starting a browser. Tests queue replies in
// messages.answers before the call that asks, and read messages.texts and opened afterwards.
class Vendrel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs on
        // a half-filled folder.
        ASSERT_TRUE(SeedDataRoot(root.path()));
        UrlOpener::instance().setLauncher([this](const QUrl &url) {
            opened << url;
            return true;
        });
    }
    void TearDown() override
    {
        // The launcher from SetUp holds a pointer to this fixture, while UrlOpener lives as long
        // as the process. It has to be replaced before the fixture is destroyed, or a later open
        // would reach a dead object.
        UrlOpener::instance().setLauncher([](const QUrl &) { return false; });
    }
    // A service with one mapped field that the test submission sends to action.
    static int addMappedService(TDatenmodul &db, const QString &name, const QString &action, const QString &method)
    {
        const int nr = db.AddService(name);
        // The record is a copy: changing it alters nothing in the database until UpdateService
        // writes it back.
        ServiceRecord s = *db.Service(nr);
        s.Action = action;
        s.Methode = method;
        EXPECT_TRUE(db.UpdateService(s));
        // The text before the semicolon is the field's name in the sent form. The number that can
        // follow it, as in "site_title;60" further down, is left out here.
        EXPECT_TRUE(db.ReplaceFields(nr, {{0, 0, 1, QStringLiteral("title;")}}));
        return nr;
    }
    // The widget of window that has the keyboard, once the window is active
    // (what a key typed now reaches); null when that does not come.
    static QWidget *focusOnceActive(QWidget *window)
    {
        // Activation and focus arrive through the event loop, so both are waited for. A focus
        // widget that still belongs to another window does not count: it must be the window itself
        // or one of its descendants.
        QApplication::setActiveWindow(window);
        const auto inWindow = [window] {
            QWidget *focus = QApplication::focusWidget();
            return focus && (focus == window || window->isAncestorOf(focus));
        };
        // The two waits are joined before the conditional applies, so a time-out of either gives
        // null. Callers assert on the result before they send keys to it.
        return QTest::qWaitForWindowActive(window) && QTest::qWaitFor(inWindow) ? QApplication::focusWidget() : nullptr;
    }
    QByteArray readFile(const QString &path)
    {
        QFile file(path);
        // A file that cannot be opened gives the same empty array as an empty file. The callers
        // compare with non-empty text, so a missing file fails the comparison.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    test::TempDataRoot root;
    test::MessageRecorder messages;
    // Addresses passed to the launcher, in order. A test that counts them clears the list first.
    QList<QUrl> opened;
};

} // namespace

// Writes a place file, starts the window on it, moves the list by quick search and then reads the
// file again after close. The list is sorted by name, so the three services stand as Alpha, Mid,
// Zeta whatever the order they were added in.
TEST_F(Vendrel, TheListKeepsItsPlaceBetweenRuns)
{
    {
        // The inner block destroys the QFile, which flushes and closes it, before the window reads
        // the same path.
        QFile place(PlaceFilePath());
        ASSERT_TRUE(place.open(QIODevice::WriteOnly));
        // Sort key, record number, and a surplus third line. The file written at close holds two
        // lines again, so the surplus one must neither disturb reading nor be carried along.
        place.write("IdxName\n2\nfrom an older run\n");
    }
    TDatenmodul db;
    TfrmHauptformular window(db);
    ASSERT_TRUE(window.FormShow());
    EXPECT_TRUE(QFileInfo(UserDatabaseFolder() + QStringLiteral("ManuellURLDateien")).isDir());
    for (const char *name : {"Zeta", "Alpha", "Mid"})
        db.AddService(QString::fromLatin1(name));
    window.Refresh();
    EXPECT_EQ(window.SortBox()->currentData().toString(), QStringLiteral("IdxName"));
    // Record numbers count from 1 here: in the order Alpha, Mid, Zeta the second one is Mid.
    ASSERT_TRUE(window.GotoRecord(2));
    EXPECT_EQ(db.Service(window.CurrentNr())->Name, QStringLiteral("Mid"));

    // Quick search after the typing pause.
    QTest::keyClicks(window.QuickSearch(), QStringLiteral("ze"));
    // The search starts only after a pause in typing, so the test has to wait longer than that
    // pause before it looks at the current record.
    QTest::qWait(700);
    EXPECT_EQ(db.Service(window.CurrentNr())->Name, QStringLiteral("Zeta"));
    window.show();
    test::saveScreenshot(&window, QStringLiteral("vendrel-main"));

    // With No nothing may be deleted; the count of 3 also keeps the list intact for the place file
    // checked next.
    messages.answers = {MsgNo};
    window.aAllesLoeschenExecute();
    EXPECT_EQ(db.Count(), 3);
    window.close();
    // The quick search left the list on Zeta, the third by name, hence 3 where the file began with
    // 2.
    EXPECT_EQ(readFile(PlaceFilePath()), QByteArray("IdxName\n3\n"));
    messages.answers = {MsgYes};
    window.aAllesLoeschenExecute();
    EXPECT_EQ(db.Count(), 0);
}

// Two sources of German are checked one after the other: Qt's own button texts after
// SetUpVendrelApplication, and the texts that TMessageBoxService takes from the language it is
// built with. The active language is English throughout.
TEST(VendrelBoxes, SpeakGermanWhateverTheInterfaceLanguage)
{
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
    // The application name is process-wide, so it is kept here and put back below for the tests
    // that follow.
    const QString name = QCoreApplication::applicationName();
    QtTranslations *qtTexts = SetUpVendrelApplication();
    // Captions stay as each window and box sets them: Qt appends a display
    // name to every caption once one is set.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    // Built after the set-up call on purpose: a standard button gets its caption when it is
    // created.
    QDialogButtonBox qtButtons(QDialogButtonBox::Cancel);
    EXPECT_EQ(qtButtons.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Abbrechen"));
    // From here on the box service has to do without this object; its captions must come out
    // German all the same.
    delete qtTexts;
    QCoreApplication::setApplicationName(name);

    TMessageBoxService boxes(LangGerman);
    QStringList captions;
    // The handler is registered before ask() because ask() does not return until the box is
    // closed. The handler runs while the box is open and has to close it.
    test::onNextModal([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        ASSERT_TRUE(box);
        for (QAbstractButton *button : box->buttons())
            captions << button->text().remove(QLatin1Char('&'));
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Bestätigen"));
        test::saveScreenshot(box, QStringLiteral("vendrel-box"));
        // Rejecting the box is what Escape does, so ask() must report MsgCancel although MsgYes is
        // the default button.
        box->reject();
    });
    EXPECT_EQ(boxes.ask(MsgType::Confirmation, QStringLiteral("Fortfahren?"), MsgYes | MsgNo | MsgCancel, MsgYes),
              MsgCancel);
    // The order of the buttons depends on the platform's style, so the captions are compared
    // sorted.
    captions.sort();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Abbrechen"), QStringLiteral("Ja"), QStringLiteral("Nein")}));
}

// Presses F1 in each window of the table and compares the address passed to the launcher with the
// help page of that topic. The find and replace dialogs share topic 16 with the text editor they
// belong to.
TEST_F(Vendrel, EveryWindowOpensItsGermanHelpPage)
{
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish); // orvanta's language does not matter
    TDatenmodul db;
    TfrmHauptformular window(db);
    ASSERT_TRUE(window.FormShow());
    CategoryMapping mapping;
    KeywordStore keywords(root.filePath(QStringLiteral("kw")));
    TKategorienDialog categories(mapping, keywords, nullptr);
    struct Case {
        QWidget *window;
        int topic;
    };
    TFindDlg find;
    TReplDlg replace;
    const Case cases[] = {{&window, 10},          {window.Einlesen(), 13}, {&categories, 14}, {window.TestForm(), 15},
                          {window.TextEditor(), 16}, {&find, 16},          {&replace, 16}};
    for (const Case &c : cases) {
        // Cleared in each round, so that a size of 1 means this one key press opened exactly one
        // page.
        opened.clear();
        c.window->show();
        QApplication::setActiveWindow(c.window);
        // Without the wait the key could arrive before the window is active, and its shortcut
        // would not fire.
        ASSERT_TRUE(QTest::qWaitForWindowActive(c.window));
        QTest::keyClick(c.window, Qt::Key_F1);
        ASSERT_EQ(opened.size(), 1) << c.topic;
        EXPECT_EQ(opened.first().toLocalFile(), root.filePath(QStringLiteral("help/de/%1.htm").arg(c.topic)));
        // Hidden again before the next round, so that the next window does not compete with this
        // one for activation.
        c.window->hide();
    }
    // The options dialog's "&Hilfe".
    opened.clear();
    // The dialog blocks EinlesenOptionenExecute, so the button is clicked from inside. If no
    // button had this caption, opened would stay empty and the assertion after the call would
    // fail; the reject ends the dialog in either case.
    test::onNextModal([](QWidget *modal) {
        for (QPushButton *button : modal->findChildren<QPushButton *>())
            if (button->text() == QStringLiteral("&Hilfe"))
                button->click();
        qobject_cast<QDialog *>(modal)->reject();
    });
    window.Einlesen()->EinlesenOptionenExecute();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().toLocalFile(), root.filePath(QStringLiteral("help/de/13.htm")));
}

TEST_F(Vendrel, AMissingDatabaseEndsTheStart)
{
    // Removed before the first TDatenmodul of the test exists, so the window meets the missing
    // file on its way up.
    QFile::remove(UserDatabaseFolder() + QLatin1String(kServiceDatabaseFile));
    TDatenmodul db;
    TfrmHauptformular window(db);
    EXPECT_FALSE(window.FormShow());
    ASSERT_FALSE(messages.texts.isEmpty());
    // Only the end of the last message is compared here; what stands before it, the reason, is the
    // subject of the next test.
    EXPECT_TRUE(messages.texts.last().endsWith(
        QStringLiteral("Die Datenbank konnte nicht geöffnet werden. Die Anwendung wird deshalb beendet.")));
}

// A database that does not open is named with what is wrong with it, all in
// German, whatever orvanta's language is; then the start ends.
TEST_F(Vendrel, ADatabaseThatDoesNotOpenIsNamedInGerman)
{
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish); // orvanta's language does not matter
    const QString path = UserDatabaseFolder() + QLatin1String(kServiceDatabaseFile);
    const QString end = QStringLiteral("\n\nDie Datenbank konnte nicht geöffnet werden. Die Anwendung wird deshalb beendet.");
    // Each case puts something different at the database path and gives the first half of the
    // expected message; the second half, end, is common to them. The path is built in once, so a
    // message that named another file would fail.
    const struct {
        const char *what;
        std::function<void()> make;
        QString text;
    } cases[] = {
        {"missing", [] {}, QStringLiteral("Die Datenbankdatei %1 ist nicht vorhanden.").arg(path)},
        {"empty", [&] { test::writeFile(path, {}); }, QStringLiteral("Die Datenbankdatei %1 ist leer (0 Byte).").arg(path)},
        {"no database", [&] { test::writeFile(path, QByteArray(4096, 'x')); },
         QStringLiteral("Die Datei %1 ist beschädigt oder keine Suchdienst-Datenbank.").arg(path)},
        {"folder", [&] { QDir().mkpath(path); },
         QStringLiteral("%1 ist keine gewöhnliche Datei, sondern ein Ordner, ein Gerät, eine Pipe oder ein Socket.").arg(path)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears away what the previous round left. remove() deletes a file and rmdir() an empty
        // folder; the one that does not fit simply fails, which is why neither result is checked.
        QFile::remove(path);
        QDir().rmdir(path);
        c.make();
        // The list is compared as a whole below, so it must hold this round's messages alone. The
        // comparison thereby also proves that the user is told once and not twice.
        messages.clear();
        TDatenmodul db;
        TfrmHauptformular window(db);
        EXPECT_FALSE(window.FormShow());
        EXPECT_EQ(messages.texts, QStringList{c.text + end});
    }
    // A FIFO is refused without a wait.
    QDir().rmdir(path);
    // Opening a FIFO for reading normally blocks until a writer comes. released() tells whether
    // the watchdog had to step in to end such a wait, so it must stay false.
    const test::FifoWatchdog watchdog(path);
    messages.clear();
    TDatenmodul db;
    TfrmHauptformular window(db);
    EXPECT_FALSE(window.FormShow());
    EXPECT_FALSE(watchdog.released());
    EXPECT_EQ(messages.texts,
              QStringList{QStringLiteral("%1 ist keine gewöhnliche Datei, sondern ein Ordner, ein Gerät, eine Pipe oder ein "
                                         "Socket.")
                              .arg(path)
                          + end});
}

// Closing on a full disk tells once, in German, which settings were not
// saved and why; the program still ends.
TEST_F(Vendrel, ClosingOnAFullDiskSaysOnceWhatWasNotSavedAndWhy)
{
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
    TDatenmodul db;
    TfrmHauptformular window(db);
    ASSERT_TRUE(window.FormShow());
    window.show();
    // Drops whatever opening the window may have said, so that the count of one below covers the
    // closing alone.
    messages.clear();
    {
        // The limit stands in for a full disk and lasts for this block only. The window still
        // closes: a failed save of the settings must not trap the user in the program.
        const test::FileSizeLimit fullDisk(1);
        EXPECT_TRUE(window.close());
    }
    ASSERT_EQ(messages.texts.size(), 1);
    // The expected reason is read from the string table in German, although English is the active
    // language, so it follows the table when its wording changes.
    const QString reason = StringTable(QStringLiteral("global")).text(QStringLiteral("SaveFileTooBig"), LangGerman);
    // One message covers both files. The reason appears twice through %3, and the arguments go in
    // by a single call, so a percent sign inside a path is not taken for a placeholder.
    EXPECT_EQ(messages.texts.first(),
              QStringLiteral("Die Optionen konnten nicht gespeichert werden:\n%1: %3\n\n"
                             "Sortierung und Datensatz der Liste konnten nicht gespeichert werden:\n%2: %3")
                  .arg(OptionsFilePath(), PlaceFilePath(), reason));
    // A save that failed must not leave a partly written place file behind, as the next start
    // would read it.
    EXPECT_FALSE(QFileInfo::exists(PlaceFilePath()));
}

// "Neuer Suchdienst": its title shows whole, and leaving it with a typed name
// asks whether to create the service, to drop the name or to stay.
TEST_F(Vendrel, ANewServiceNameIsNotDroppedWithoutAsking)
{
    TDatenmodul db;
    TfrmHauptformular window(db);
    ASSERT_TRUE(window.FormShow());
    const int before = db.Count();
    struct Case {
        MsgButton answer;
        int added;
    };
    // Each round presses Escape twice. The first question is answered with Cancel and must leave
    // the dialog open; the second gets the answer of the case, which decides whether a service is
    // added.
    for (const Case c : {Case{MsgYes, 1}, Case{MsgNo, 0}}) {
        const int count = db.Count();
        bool stayed = false;
        int width = 0, titleWidth = 0;
        // InsertService blocks until the dialog closes, so the typing and the measuring happen in
        // this handler. Its results travel out in stayed, width and titleWidth and are checked
        // after the call.
        test::onNextModal([&](QWidget *dialog) {
            width = dialog->width();
            titleWidth = dialog->fontMetrics().horizontalAdvance(dialog->windowTitle());
            QWidget *name = focusOnceActive(dialog);
            ASSERT_TRUE(name);
            QTest::keyClicks(name, QStringLiteral("Gefunden"));
            // Cleared after the typing, so that the list ends up with the questions of the two
            // Escapes and nothing else.
            messages.clear();
            messages.answers = {MsgCancel};
            QTest::keyClick(name, Qt::Key_Escape);
            stayed = dialog->isVisible() && messages.texts.size() == 1;
            messages.answers = {c.answer};
            name = focusOnceActive(dialog);
            ASSERT_TRUE(name);
            QTest::keyClick(name, Qt::Key_Escape);
        });
        window.InsertService();
        EXPECT_TRUE(stayed) << "Escape after typing asks, and Cancel stays";
        // This is the list's count-and-value constructor: the same question two times, once for
        // each Escape.
        EXPECT_EQ(messages.texts, (QStringList{2, QStringLiteral("Soll der Suchdienst \u201EGefunden\u201C angelegt werden?")}));
        EXPECT_EQ(db.Count(), count + c.added);
        // Measured with the dialog's own font, so the check holds whatever font the test machine
        // uses.
        EXPECT_GE(width, titleWidth + 200) << "room for the whole title beside the title bar's buttons";
    }
    ASSERT_EQ(db.Services().last().Name, QStringLiteral("Gefunden"));
    // Nothing typed: Escape leaves at once.
    messages.clear();
    // The same key with an empty name field: there is nothing to lose, so no question may come and
    // no service may be created.
    test::onNextModal([](QWidget *dialog) {
        QWidget *name = focusOnceActive(dialog);
        ASSERT_TRUE(name);
        QTest::keyClick(name, Qt::Key_Escape);
    });
    window.InsertService();
    EXPECT_TRUE(messages.texts.isEmpty());
    // Over the whole test only the round answered with Yes added a service.
    EXPECT_EQ(db.Count(), before + 1);
}

// vendrel takes its data folder as orvanta does: one whose path holds a line
// break is refused before anything is made there, and seeding on a full disk
// says why, in German.
TEST(VendrelStart, TheDataFolderIsRefusedOrSeededAsOrvantaDoes)
{
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
    // StartVendrelDataRoot can change this global path. It is checked to be untouched after each
    // refusal and restored at the end, since this test does not use the fixture.
    const QString before = GlobaleVariablen.ProgrammPfad;
    QTemporaryDir dir;
    test::MessageRecorder messages;
    const StringTable texts(QStringLiteral("splash"));
    // Both line-break characters are tried, as a check for the newline alone would let the
    // carriage return through.
    for (const char *name : {"data\nfolder", "data\rfolder"}) {
        const QString folder = dir.filePath(QLatin1String(name));
        messages.clear();
        EXPECT_FALSE(StartVendrelDataRoot({QStringLiteral("vendrel"), QStringLiteral("--data-dir"), folder}));
        EXPECT_EQ(messages.texts, QStringList{Format(texts.text(QStringLiteral("DataRootLineBreak"), LangGerman), folder)});
        // Refusing must come before creating: a folder made first and refused afterwards would be
        // left on the disk.
        EXPECT_FALSE(QFileInfo::exists(folder));
        EXPECT_EQ(GlobaleVariablen.ProgrammPfad, before);
    }

    // A folder that cannot be made: which, and why.
    const QString file = dir.filePath(QStringLiteral("a-file"));
    test::writeFile(file, "x");
    messages.clear();
    // The parent of the requested folder is a plain file, so the folder cannot be created and the
    // message has to name that cause rather than a general failure.
    EXPECT_FALSE(StartVendrelDataRoot({QStringLiteral("vendrel"), QStringLiteral("--data-dir"), file + QStringLiteral("/data")}));
    EXPECT_EQ(messages.texts, QStringList{QStringLiteral("Der Datenordner %1/data konnte nicht angelegt werden: wo ein "
                                                         "Ordner des Pfads hingehört, liegt eine Datei.")
                                              .arg(file)});
    EXPECT_EQ(GlobaleVariablen.ProgrammPfad, before);

    // Seeding on a full disk names the files the folder goes without.
    const QString full = dir.filePath(QStringLiteral("full"));
    messages.clear();
    {
        const test::FileSizeLimit fullDisk(4);
        // The result is true although files are missing: an incomplete folder brings a warning and
        // the start goes on. The option is also given here in its other spelling, joined with an
        // equals sign instead of as a separate argument.
        EXPECT_TRUE(StartVendrelDataRoot({QStringLiteral("vendrel"), QStringLiteral("--data-dir=") + full}));
    }
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.types, QList<MsgType>{MsgType::Warning});
    const QString shown = messages.texts.first();
    const QString tooBig = StringTable(QStringLiteral("global")).text(QStringLiteral("SaveFileTooBig"), LangGerman);
    // The message must match from start to end. The first group takes the listed file names and
    // the second the number of those not listed. Folder and reason are escaped first, since a dot
    // or a bracket in them would otherwise act as a pattern.
    const QRegularExpression says(
        QStringLiteral("^Der Datenordner %1/ konnte nicht vollständig eingerichtet werden: %1/[^\\n]+: %2\n\n"
                       "Diese Dateien fehlen darin: ([^\\n]+) und (\\d+) weitere\n\n"
                       "Das Programm startet ohne sie und richtet sie beim nächsten Start ein.$")
            .arg(QRegularExpression::escape(full), QRegularExpression::escape(tooBig)));
    const QRegularExpressionMatch match = says.match(shown);
    ASSERT_TRUE(match.hasMatch()) << shown.toStdString();
    // The names are relative to the folder and joined by a comma and a blank. Ten are listed and
    // the rest is only counted, so the box stays of a readable size.
    const QStringList named = match.captured(1).split(QStringLiteral(", "));
    EXPECT_EQ(named.size(), 10);
    // Each name the message gives must really be absent, which rules out a list of files that did
    // arrive or that lie there cut short.
    for (const QString &name : named)
        EXPECT_FALSE(QFileInfo::exists(full + QLatin1Char('/') + name)) << name.toStdString();

    messages.clear();
    // The second start runs without the limit on the same folder. It must add what was missing
    // without a message, the database included, as the warning had promised.
    EXPECT_TRUE(StartVendrelDataRoot({QStringLiteral("vendrel"), QStringLiteral("--data-dir=") + full}));
    EXPECT_TRUE(messages.texts.isEmpty());
    EXPECT_GT(QFileInfo(full + QStringLiteral("/DATEN/CUSTOM/services.db")).size(), 0);
    GlobaleVariablen.ProgrammPfad = before;
}

// Follows one service through the whole program: fetch the page, cache it, read its forms, store
// the chosen form and field mapping, assign categories, and send the test. Each stage reads what
// the one before it left in the database or the cache, so the order cannot be changed.
TEST_F(Vendrel, AServiceIsReadMappedAndTested)
{
    test::LoopbackServer server;
    server.setReply("/dir/submit.html", test::ServerReply::text(200, "OK", test::kSubmissionPage));
    server.setReply("/dir/add.cgi", test::ServerReply::text(200, "OK", "<html>Thank you for your submission</html>"));
    TDatenmodul db;
    TfrmHauptformular window(db);
    ASSERT_TRUE(window.FormShow());
    const int nr = db.AddService(QStringLiteral("Loopback Directory"));
    // A copy is changed and written back, because the page address must be in the database before
    // FormShow loads the service.
    ServiceRecord s = *db.Service(nr);
    s.ManuellURL = server.url(QStringLiteral("/dir/submit.html"));
    ASSERT_TRUE(db.UpdateService(s));

    TfrmEinlesen *editor = window.Einlesen();
    editor->FormShow(nr);
    // No page has been fetched for this service yet, so the editor must report that its cache file
    // is missing.
    EXPECT_EQ(editor->Status0->text(), QStringLiteral("Keine Datei vorhanden!"));
    // "Land:" offers the country codes the program knows.
    for (int row = 1; row <= kFilterCountryCount; ++row)
        EXPECT_GE(editor->LandBox->findText(FilterCountryCode(row)), 0) << row;
    // Fetching writes the page to the cache byte for byte; HTMLEinlesenExecute afterwards works
    // from that file. Hence the comparison of the file between the two steps.
    editor->HTMLVomWebExecute();
    EXPECT_EQ(readFile(TfrmEinlesen::CacheFilePath(nr)), QByteArray(test::kSubmissionPage));
    editor->HTMLEinlesenExecute();
    ASSERT_EQ(editor->FormBox->count(), 2);
    EXPECT_EQ(messages.texts.last(), QStringLiteral("Es sind mehrere Formulare (Form-Abschnitte) in dieser Datei "
                                                    "vorhanden: Bitte ein Formular auswählen!"));
    EXPECT_EQ(editor->TitleEdit->text(), QStringLiteral("Add your site & more"));
    // The index counts from 0 while the stored FormNumber counts from 1, so choosing index 1
    // stores 2.
    editor->ChooseForm(1);
    EXPECT_EQ(db.Service(nr)->FormName, QStringLiteral("addurl"));
    EXPECT_EQ(db.Service(nr)->FormNumber, 2);
    EXPECT_EQ(editor->MethodEdit->text(), QStringLiteral("P"));
    EXPECT_EQ(editor->ActionEdit->text(), server.url(QStringLiteral("/dir/add.cgi?mode=1")));
    // Names and values are already encoded for sending: the ampersand inside the first value
    // became %26 and its blank a plus sign, so the remaining ampersand can only separate the two
    // pairs.
    EXPECT_EQ(editor->HiddenEdit->text(), QStringLiteral("sid=a%26b+c&lang=de"));
    ASSERT_EQ(editor->FieldTable->rowCount(), 11);
    ASSERT_EQ(editor->CategoryFieldBox->count(), 1);

    editor->FelderSchaetzenExecute();
    // Row 8 of the table gets program field 7. The estimate does not settle this one, and the pair
    // appears as "7=cat;" among the stored rows.
    editor->SetFieldNumber(8, 7); // "cat" takes the category
    // One queue serves the questions of the next two calls, so it has to be filled before the
    // first of them.
    messages.answers = {MsgYes, MsgYes};
    editor->FelderUebernehmenExecute();
    editor->ParameterUebernehmenExecute();
    QStringList stored;
    for (const FieldRow &row : db.Fields(nr))
        stored << QStringLiteral("%1=%2").arg(row.FeldNrInZembrat).arg(row.FeldNameInEngine);
    // Each entry reads number=name;length, the length being empty where there is none. The rows
    // come back in the order 1, 2, 13, 4, 7, not sorted by number.
    EXPECT_EQ(stored, (QStringList{"1=site_title;60", "2=url;120", "13=user_email;", "4=description;", "7=cat;"}));
    EXPECT_EQ(db.Service(nr)->Action, server.url(QStringLiteral("/dir/add.cgi?mode=1")));
    EXPECT_EQ(db.Service(nr)->Methode, QStringLiteral("P"));
    EXPECT_EQ(db.Service(nr)->Parameter1, QStringLiteral("sid=a%26b+c&lang=de"));
    editor->show();
    test::saveScreenshot(editor, QStringLiteral("vendrel-service-editor"));

    // Categories: everything "Business", Computing "Computers & Internet".
    editor->CategoryFieldBox->setCurrentIndex(0);
    bool dialogSeen = false;
    test::onNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<TKategorienDialog *>(modal);
        ASSERT_TRUE(dialog);
        dialogSeen = true;
        ASSERT_EQ(dialog->Table->rowCount(), kEditorCategoryCount);
        // Option 2 goes to every row and option 1 then replaces it in rows 18 to 65. Row 0
        // therefore ends with the value 11 and row 18 with 10, which the stored values are
        // compared with after the dialog.
        for (int row = 0; row < kEditorCategoryCount; ++row)
            dialog->ChooseOption(row, 2);
        for (int row = 18; row < 66; ++row)
            dialog->ChooseOption(row, 1);
        // Column 3 shows the option's text and column 2 its value. Only column 2 was set, so the
        // text proves that the two boxes of a row move together.
        auto *box = qobject_cast<QComboBox *>(dialog->Table->cellWidget(18, 3));
        ASSERT_TRUE(box);
        EXPECT_EQ(box->currentText(), QStringLiteral("Computers & Internet"));
        test::saveScreenshot(dialog, QStringLiteral("vendrel-categories"));
        // Accepting stores the choices; rejecting a changed dialog would ask first.
        dialog->accept();
    });
    editor->KategorienZuweisenExecute();
    // The assertions inside a handler end only the handler, so this flag is needed to show that
    // the dialog came up at all.
    ASSERT_TRUE(dialogSeen);
    const QStringList values = db.CategoryValues(nr);
    EXPECT_EQ(db.Categories(nr).size(), kEditorCategoryCount);
    EXPECT_EQ(values[0], QStringLiteral("11"));
    EXPECT_EQ(values[18], QStringLiteral("10"));

    // The test submission sends the mapping with test values.
    THttpTestForm *tester = window.TestForm();
    ASSERT_TRUE(tester->FormShow(nr));
    EXPECT_EQ(tester->windowTitle(), QStringLiteral("Testübertragung an Loopback Directory"));
    EXPECT_EQ(tester->UrlEdit->text(), server.url(QStringLiteral("/dir/add.cgi?mode=1")));
    tester->show();
    tester->StartExecute();
    // The server has seen two requests by now: the page fetch at index 0 and this submission at
    // index 1.
    ASSERT_EQ(server.requests().size(), 2);
    const test::RecordedRequest sent = server.requests().at(1);
    EXPECT_EQ(sent.method, QByteArray("POST"));
    // The order is fixed: hidden fields first, then the mapped fields in stored order, then the
    // category. The values are form-encoded, for instance "!" as %21 and "@" as %40. The "mode=1"
    // of the action address stays in the address and does not appear here.
    EXPECT_EQ(sent.body, QByteArray("sid=a%26b+c&lang=de&site_title=TEST+pls+ignore%21+Thank+you"
                                    "&url=http%3A%2F%2Fwww.example.com%2F&user_email=test%40example.com"
                                    "&description=test+test&cat=11"));
    // The referrer is the submission page, not the address the data goes to, as it would be with a
    // browser that had shown the form.
    EXPECT_EQ(sent.header("Referer"), server.url(QStringLiteral("/dir/submit.html")).toUtf8());
    EXPECT_TRUE(tester->ReplyMemo->toPlainText().contains(QStringLiteral("Thank you")));
    EXPECT_TRUE(tester->PostAction->isEnabled());
    ASSERT_FALSE(opened.isEmpty());
    // The reply is kept in a file named after the service, and that file is what gets opened, not
    // the server's address.
    EXPECT_EQ(opened.last().toLocalFile(), TestReplyFilePath(QStringLiteral("Loopback Directory")));
    EXPECT_FALSE(db.Service(nr)->Ausgewaehlt);
    test::saveScreenshot(tester, QStringLiteral("vendrel-test-submission"));
    tester->hide();

    // POST without Start asks first; No sends nothing.
    messages.answers = {MsgNo};
    tester->PostExecute();
    // Still the two requests from before: the No must stop the submission before anything reaches
    // the server.
    EXPECT_EQ(server.requests().size(), 2);

    // A page that answers with an error marks the service faulty and keeps the cache.
    s = *db.Service(nr);
    // No reply was set up for this path, so the fetch gets an error from the server.
    s.ManuellURL = server.url(QStringLiteral("/gone.html"));
    ASSERT_TRUE(db.UpdateService(s));
    editor->FormShow(nr);
    editor->HTMLVomWebExecute();
    EXPECT_EQ(db.Service(nr)->Status, 2);
    // The failed fetch must not overwrite or remove the good page that was cached earlier.
    EXPECT_EQ(readFile(TfrmEinlesen::CacheFilePath(nr)), QByteArray(test::kSubmissionPage));
    editor->hide();
}

// Runs the same window through four requests: one by proxy, one aborted GET, one aborted POST, and
// one ended by closing the window. StartExecute and PostExecute return only when the request is
// over, so anything meant to happen in between is put on a timer first.
TEST_F(Vendrel, TheTestSubmissionGoesThroughAProxyAndCanBeAborted)
{
    test::LoopbackServer server;
    server.setReply("/add", test::ServerReply::text(200, "OK", "<html>Thanks</html>"));
    test::ServerReply hanging;
    // The server accepts the request and never answers, so that only an abort from the window can
    // end it within the test.
    hanging.hang = true;
    server.setReply("/hang", hanging);
    TDatenmodul db;
    TfrmHauptformular window(db);
    ASSERT_TRUE(window.FormShow());
    const int nr = addMappedService(db, QStringLiteral("Proxied"), server.url(QStringLiteral("/add")), QStringLiteral("G"));

    THttpTestForm *tester = window.TestForm();
    ASSERT_TRUE(tester->FormShow(nr));
    tester->show();
    // The loopback server stands in for the proxy: it sees the request in absolute form.
    tester->ProxyEdit->setText(QStringLiteral("127.0.0.1"));
    tester->PortEdit->setText(QString::number(server.port()));
    tester->StartExecute();
    ASSERT_EQ(server.requestCount(), 1);
    EXPECT_TRUE(server.requests().at(0).viaProxy);
    // A client that talks to a proxy puts the full address into the request line instead of the
    // path alone, so the recorded target must equal the address field.
    EXPECT_EQ(server.requests().at(0).target, tester->UrlEdit->text().toUtf8());
    const QString log = tester->LogMemo->toPlainText();
    EXPECT_TRUE(log.startsWith(QStringLiteral("Using proxy '127.0.0.1:%1'").arg(server.port()))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("StatusCode = 200")));

    // "Abbrechen" ends a request the server never answers; the window stays usable.
    tester->ProxyEdit->clear();
    tester->UrlEdit->setText(server.url(QStringLiteral("/hang")));
    bool busy = false;
    // Fires inside the event loop that StartExecute runs while it waits. busy is read there,
    // before the abort, and so proves that a request was really under way.
    QTimer::singleShot(300, tester, [&] {
        busy = tester->Busy();
        tester->AbortAction->trigger();
    });
    tester->StartExecute();
    EXPECT_TRUE(busy);
    EXPECT_FALSE(tester->Busy());
    EXPECT_TRUE(tester->LogMemo->toPlainText().contains(QStringLiteral("GET Failed !")));
    // The buttons must go back to their idle state after an abort, or the window could not send
    // again.
    EXPECT_TRUE(tester->GetAction->isEnabled());
    EXPECT_FALSE(tester->AbortAction->isEnabled());

    // The log shows each line of a POST as it is sent, while the server
    // still keeps the answer back.
    tester->DataEdit->setText(QStringLiteral("a=1"));
    QString logWhileWaiting;
    QTimer::singleShot(300, tester, [&] {
        // The log is copied before the abort is triggered. Lines that were written only once the
        // request had ended would be missing from this copy.
        logWhileWaiting = tester->LogMemo->toPlainText();
        tester->AbortAction->trigger();
    });
    tester->StartExecute();
    EXPECT_TRUE(logWhileWaiting.startsWith(QStringLiteral("Not using proxy\ncmd> POST /hang HTTP/1.1\n")))
        << logWhileWaiting.toStdString();
    EXPECT_TRUE(logWhileWaiting.contains(QStringLiteral("\ncmd> Host: 127.0.0.1:")));
    // Counted after the request has ended, so a line shown early and then written again at the end
    // would be found.
    EXPECT_EQ(tester->LogMemo->toPlainText().count(QStringLiteral("cmd> POST")), 1);

    // Closed by its title bar during a request, the window ends the request
    // and then closes.
    QTimer::singleShot(300, tester, [&] { tester->close(); });
    messages.answers = {MsgYes}; // sent without Start
    tester->PostExecute();
    EXPECT_FALSE(tester->Busy());
    EXPECT_FALSE(tester->isVisible());
}

// A reply page that no program opens is named once, in the editor's German,
// as a missing program: the file itself is there.
TEST_F(Vendrel, AFailedShellOpenSaysSoOnceInGerman)
{
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish); // orvanta's language does not matter
    // Replaces the recording launcher of SetUp: returning false plays a computer on which no
    // program takes the address.
    UrlOpener::instance().setLauncher([](const QUrl &) { return false; });
    test::LoopbackServer server;
    server.setReply("/add", test::ServerReply::text(200, "OK", "<html>Thanks</html>"));
    TDatenmodul db;
    TfrmHauptformular window(db);
    ASSERT_TRUE(window.FormShow());
    const int nr = addMappedService(db, QStringLiteral("NoViewer"), server.url(QStringLiteral("/add")), QStringLiteral("P"));
    THttpTestForm *tester = window.TestForm();
    ASSERT_TRUE(tester->FormShow(nr));
    // Without a browser the user is told how to set one up.
    const QString noViewer = QStringLiteral("Kein Programm auf diesem Rechner kann %1 anzeigen.\n\n")
                             + StringTable(QStringLiteral("urlopener")).text(QStringLiteral("BrowserAdvice"), LangGerman);
    // Makes sure that the advice was really found in the table. With an empty lookup the
    // comparisons below could pass without testing it.
    ASSERT_TRUE(noViewer.contains(QStringLiteral("BROWSER")) && noViewer.contains(QStringLiteral("xdg-mime default")));
    messages.clear();
    tester->StartExecute();
    // The reply was saved, so the message must speak of a missing program and not of a missing
    // file.
    EXPECT_TRUE(QFileInfo(TestReplyFilePath(QStringLiteral("NoViewer"))).isFile());
    EXPECT_EQ(messages.texts, QStringList{noViewer.arg(TestReplyFilePath(QStringLiteral("NoViewer")))});

    messages.clear();
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_F1);
    EXPECT_EQ(messages.texts, QStringList{noViewer.arg(root.filePath(QStringLiteral("help/de/10.htm")))});
    window.hide();

    messages.clear();
    // The address gets the message about the missing program. The path that does not exist gets
    // the one about the missing file instead, so the two causes are kept apart.
    EXPECT_FALSE(OpenWithShell(nullptr, QStringLiteral("http://127.0.0.1:1/")));
    EXPECT_FALSE(OpenWithShell(nullptr, root.filePath(QStringLiteral("missing.html"))));
    EXPECT_EQ(messages.texts, (QStringList{noViewer.arg(QStringLiteral("http://127.0.0.1:1/")),
                                           QStringLiteral("Datei %1 nicht gefunden ! ").arg(root.filePath(QStringLiteral("missing.html")))}));
}

// Uses a fetch that takes 800 ms and acts at 200 ms, while it still runs. The second half closes
// the window during a fetch that would never end by itself.
TEST_F(Vendrel, AFetchRunsOnceAndMarksTheServiceItBeganFor)
{
    test::LoopbackServer server;
    // An error page on purpose: its failure marks a service, which shows whose record the editor
    // writes to when the fetch ends.
    test::ServerReply slow = test::ServerReply::text(404, "Not Found", "gone");
    slow.delayMs = 800;
    server.setReply("/slow.html", slow);
    test::ServerReply hanging;
    hanging.hang = true;
    server.setReply("/hang.html", hanging);
    TDatenmodul db;
    TfrmHauptformular window(db);
    ASSERT_TRUE(window.FormShow());
    const int first = db.AddService(QStringLiteral("First"));
    const int second = db.AddService(QStringLiteral("Second"));
    ServiceRecord s = *db.Service(first);
    s.ManuellURL = server.url(QStringLiteral("/slow.html"));
    ASSERT_TRUE(db.UpdateService(s));

    TfrmEinlesen *editor = window.Einlesen();
    editor->show();
    editor->FormShow(first);
    // Looked up by object name, as the test needs the real button to see whether it is disabled
    // for the time of the fetch.
    auto *testButton = editor->findChild<QPushButton *>(QStringLiteral("TestUebertragung"));
    ASSERT_TRUE(testButton);
    bool fetching = false, buttonEnabled = true;
    QTimer::singleShot(200, editor, [&] {
        fetching = editor->Fetching();
        buttonEnabled = testButton->isEnabled();
        // This call happens inside the first fetch. It must return without sending, which the
        // request count of 1 confirms.
        editor->HTMLVomWebExecute(); // a second fetch waits for the first
        editor->FormShow(second);    // the window moves on meanwhile
    });
    editor->HTMLVomWebExecute();
    EXPECT_TRUE(fetching);
    EXPECT_FALSE(buttonEnabled);
    EXPECT_TRUE(testButton->isEnabled());
    EXPECT_EQ(server.requestCount(), 1);
    // The window shows the second service by the time the fetch ends. The mark must go to the
    // first all the same, so the number has to be the one held when the fetch began.
    EXPECT_EQ(db.Service(first)->Status, 2);
    EXPECT_EQ(db.Service(second)->Status, 0);

    // Closed by its title bar during a fetch, the window ends the fetch and
    // then closes.
    s = *db.Service(second);
    s.ManuellURL = server.url(QStringLiteral("/hang.html"));
    ASSERT_TRUE(db.UpdateService(s));
    bool visibleDuringFetch = false;
    editor->FormShow(second);
    QTimer::singleShot(200, editor, [&] {
        editor->close();
        // Read directly after close(): the window refuses to go while the fetch is on, and hides
        // once the fetch has been wound up.
        visibleDuringFetch = editor->isVisible();
    });
    editor->HTMLVomWebExecute();
    EXPECT_TRUE(visibleDuringFetch);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_FALSE(editor->Fetching());
    // A fetch that the user ended says nothing about the page, so the service must not be marked
    // faulty.
    EXPECT_EQ(db.Service(second)->Status, 0);
}

// Texts of megabytes are shown cut; saving the service keeps a cut text
// the user left alone and writes the one the user changed.
TEST_F(Vendrel, HugeTextsAreShownCutAndKeptUnlessChanged)
{
    // Fills the record by SQL, past the editor's own way of storing, opens and closes the service
    // editor with one field changed, and then reads the columns by SQL again.
    TDatenmodul db;
    TfrmHauptformular window(db);
    ASSERT_TRUE(window.FormShow());
    const int nr = db.AddService(QStringLiteral("placeholder"));
    const int huge = 4 * 1024 * 1024;
    // zeroblob(n) is n zero bytes and hex() makes two characters of each, so half of huge gives
    // huge zeros, plus "end". An UPDATE reads the old values of the row, so Name in the second
    // assignment is still "placeholder".
    ASSERT_TRUE(QSqlQuery(db.database())
                    .exec(QStringLiteral("UPDATE dba SET Name = hex(zeroblob(%1)) || 'end', Parameter1 = Name || "
                                         "hex(zeroblob(%1)) WHERE Nr = %2")
                              .arg(huge / 2)
                              .arg(nr)));
    // Addresses are stored trimmed; these start with a blank, and are shown cut.
    const QStringList addresses = {QStringLiteral("URL"), QStringLiteral("ManuellURL"), QStringLiteral("Action"),
                                   QStringLiteral("Land")};
    for (const QString &column : addresses)
        ASSERT_TRUE(QSqlQuery(db.database())
                        .exec(QStringLiteral("UPDATE dba SET %1 = ' ' || hex(zeroblob(%2)) || '%1' WHERE Nr = %3")
                                  .arg(column)
                                  .arg(kMaxServiceText)
                                  .arg(nr)));
    // The rows were changed behind the window's back, so its list has to be read anew.
    window.Refresh();
    // What the user sees of a text that is too long: the first kMaxServiceText characters and an
    // ellipsis, U+2026.
    const QString cut = QString(kMaxServiceText, QLatin1Char('0')) + QChar(0x2026);
    TfrmEinlesen *editor = window.Einlesen();
    editor->show();
    editor->FormShow(nr);
    EXPECT_EQ(editor->NameEdit->text(), cut);
    EXPECT_TRUE(editor->ParameterEdit->text().endsWith(QChar(0x2026)));
    // The one field the user changes. Here the new text must win over the long one, while the
    // others must keep their full stored text.
    editor->ParameterEdit->setText(QStringLiteral("p=1"));
    editor->close(); // the title bar: the record is posted

    QSqlQuery stored(db.database());
    ASSERT_TRUE(stored.exec(QStringLiteral("SELECT length(Name), substr(Name, -3), Parameter1 FROM dba WHERE Nr = %1").arg(nr))
                && stored.next());
    // The zeros and the three letters of "end". A save that wrote back what the field showed would
    // have stored the cut text with its ellipsis.
    EXPECT_EQ(stored.value(0).toInt(), huge + 3);
    EXPECT_EQ(stored.value(1).toString(), QStringLiteral("end"));
    EXPECT_EQ(stored.value(2).toString(), QStringLiteral("p=1"));
    for (const QString &column : addresses) {
        ASSERT_TRUE(stored.exec(QStringLiteral("SELECT %1 FROM dba WHERE Nr = %2").arg(column).arg(nr)) && stored.next());
        EXPECT_EQ(stored.value(0).toString(), QStringLiteral(" ") + QString(2 * kMaxServiceText, QLatin1Char('0')) + column)
            << column.toStdString();
    }
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(QLatin1Char('|')).toStdString();
}

// The page holds far more options than the scan takes. The test checks that the user is told, that
// the form stays usable with what was read, and that the category dialog copes with the long
// lists.
TEST_F(Vendrel, AHostileFormEndsTheScanAtItsLimit)
{
    TDatenmodul db;
    TfrmHauptformular window(db);
    ASSERT_TRUE(window.FormShow());
    const int nr = db.AddService(QStringLiteral("Hostile"));
    {
        QByteArray page = "<html><form action=/add><input name=url><select name=cat>";
        // 20000 options without closing tags, each ended only by the start of the next one.
        for (int i = 0; i < 20000; ++i)
            page += "<option value=" + QByteArray::number(i) + ">Option " + QByteArray::number(i) + "\n";
        page += "</select></form></html>";
        ASSERT_TRUE(test::cacheServicePage(nr, page));
    }
    // Loads the page from the cache, so no server is needed.
    TfrmEinlesen *editor = test::analyseCachedPage(window, nr);
    // The only form is shown as chosen, but read only when the user chooses it.
    EXPECT_EQ(editor->FormBox->currentIndex(), 0);
    EXPECT_EQ(editor->FieldTable->rowCount(), 0);
    EXPECT_TRUE(db.Service(nr)->FormName.isEmpty());
    editor->ChooseForm(0);
    EXPECT_EQ(db.Service(nr)->FormNumber, 1);
    EXPECT_TRUE(messages.texts.contains(QStringLiteral("über 1850")));
    ASSERT_EQ(editor->CategoryFieldBox->count(), 1);
    editor->CategoryFieldBox->setCurrentIndex(0);

    // The rows of the category dialog share the option lists, one per column.
    bool seen = false;
    test::onNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<TKategorienDialog *>(modal);
        ASSERT_TRUE(dialog);
        seen = true;
        for (int column : {2, 3}) {
            auto *first = qobject_cast<QComboBox *>(dialog->Table->cellWidget(0, column));
            auto *last = qobject_cast<QComboBox *>(dialog->Table->cellWidget(kEditorCategoryCount - 1, column));
            ASSERT_TRUE(first && last);
            // The page has two fields, url and cat, and they count towards the same limit as the
            // options. What is left of the limit goes to the options.
            EXPECT_EQ(first->count(), kMaxFieldsAndOptions - 2);
            // The same model object in the first and the last row. Without sharing, each row would
            // hold its own copy of a list with well over a thousand entries.
            EXPECT_EQ(first->model(), last->model());
        }
        dialog->reject();
    });
    editor->KategorienZuweisenExecute();
    EXPECT_TRUE(seen);
    editor->hide();
}

TEST_F(Vendrel, ACachedPageOfTagsThatNeverEndIsReadInOnePass)
{
    TDatenmodul db;
    TfrmHauptformular window(db);
    ASSERT_TRUE(window.FormShow());
    const int nr = db.AddService(QStringLiteral("Unclosed"));
    TfrmEinlesen *editor = window.Einlesen();
    // Each "<" read as a tag to the end of the page took many minutes for
    // 512 KB of "a<b ". The work is bounded on 16 KB first, so that a reader
    // gone quadratic fails at once.
    for (const int units : {4096, 131072}) {
        // One unit is four bytes, so the two rounds add 16 KB and 512 KB. The form in front is
        // complete and must still be read with its two fields, whatever follows it.
        const QByteArray page =
            "<form action=/add><input name=url><input name=title></form>" + QByteArray("a<b ").repeated(units);
        ASSERT_TRUE(test::cacheServicePage(nr, page));
        // The counter runs on for the whole process, so the work of one page is the difference
        // between two readings.
        const qint64 before = TagCharactersRead();
        editor->FormShow(nr);
        editor->HTMLEinlesenExecute();
        ASSERT_EQ(editor->FormBox->count(), 1);
        editor->ChooseForm(0);
        EXPECT_EQ(editor->FieldTable->rowCount(), 2);
        editor->hide();
        const qint64 work = TagCharactersRead() - before;
        // A linear bound, counted rather than timed, so a slow machine cannot fail it. For the
        // small page it is about 197,000 characters; a reader going from each "<" to the end would
        // need some 33 million. The assertion ends the test before the large page is tried.
        ASSERT_LE(work, 12 * page.size()) << "characters read per character of the page: " << work / page.size();
    }
}

// Follows one file through load, replace, a cancelled New, save, backup and mail. Later steps use
// the text the earlier ones left in the editor.
TEST_F(Vendrel, TheTextEditorKeepsEncodingBackupAndUnsavedText)
{
    const QString path = root.filePath(QStringLiteral("keywords.txt"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The bytes are Latin-1, not UTF-8. The literal is split after \xdf because the letter e
        // is a hexadecimal digit and would otherwise become part of the escape.
        file.write("Gr\xfc\xdf" "e\nzwei\n");
    }
    TEditForm editor;
    ASSERT_TRUE(editor.LoadFile(path));
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Text Edit - ") + path);
    EXPECT_EQ(editor.Editor->toPlainText(), QStringLiteral("Grüße\nzwei\n"));
    EXPECT_EQ(editor.ReplaceAll(QStringLiteral("zwei"), QStringLiteral("drei"), false, true), 1);
    messages.answers = {MsgCancel};
    // The replacement has marked the text as changed, so New must ask before it clears the editor.
    editor.NewExecute(); // unsaved text: the user cancels, nothing is lost
    EXPECT_EQ(editor.Editor->toPlainText(), QStringLiteral("Grüße\ndrei\n"));
    ASSERT_TRUE(editor.SaveExecute());
    // The umlauts must come back as the single bytes they were read from. A save in UTF-8 would
    // turn each of them into two bytes.
    EXPECT_EQ(readFile(path), QByteArray("Gr\xfc\xdf" "e\ndrei\n"));
    // The backup holds the text from before the save, with its old second line. Its name replaces
    // the extension instead of adding one.
    EXPECT_EQ(readFile(root.filePath(QStringLiteral("keywords.BAK"))), QByteArray("Gr\xfc\xdf" "e\nzwei\n"));

    QStringList mailArguments;
    // The launcher is static and refers to a local variable of this test, so it has to be replaced
    // again before the test ends.
    TEditForm::setMailLauncher([&](const QString &program, const QStringList &arguments) {
        mailArguments = QStringList{program} + arguments;
        return true;
    });
    editor.SendExecute();
    // The text goes out as an argument of the mail program with line breaks as carriage return and
    // newline, and one more break at its end.
    EXPECT_EQ(mailArguments, (QStringList{"xdg-email", "--utf8", "--body", "Grüße\r\ndrei\r\n\r\n"}));
    mailArguments.clear();
    // 200 KB is more than can go through as a single argument, so the launcher must not be called
    // at all.
    editor.Editor->setPlainText(QString(200 * 1024, QLatin1Char('x')));
    editor.SendExecute();
    EXPECT_TRUE(mailArguments.isEmpty()); // too large: an error, never a cut text
    EXPECT_TRUE(messages.texts.last().startsWith(QStringLiteral("Error sending mail")));
    EXPECT_FALSE(editor.Find(QStringLiteral("absent"), false, false, true));
    EXPECT_EQ(messages.texts.last(), QStringLiteral("Search string 'absent' not found"));
    // Marks the text as saved, so that the editor has nothing to ask about when it goes away.
    editor.Editor->document()->setModified(false);
    editor.show();
    test::saveScreenshot(&editor, QStringLiteral("vendrel-text-editor"));
    TEditForm::setMailLauncher([](const QString &, const QStringList &) { return false; });
}

// Plants a link at the first fixed file and tries both directions, loading and saving. The second
// fixed file is an ordinary one and shows that the refusal concerns links and not the fixed names.
TEST_F(Vendrel, TheFixedFilesLiveInTheDataRootAndNoLinkIsFollowed)
{
    TEditForm editor;
    for (const QString &path : {TEditForm::formSectionFile(), TEditForm::htmlFile()})
        EXPECT_TRUE(path.startsWith(GlobaleVariablen.ProgrammPfad)) << path.toStdString();
    const QString secret = root.filePath(QStringLiteral("secret.txt"));
    {
        QFile file(secret);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("secret");
    }
    // The target is a readable, writable file, so nothing but the check for links can make the
    // load or the save fail.
    ASSERT_TRUE(QFile::link(secret, TEditForm::formSectionFile()));
    EXPECT_FALSE(editor.LoadFile(TEditForm::formSectionFile()));
    // Besides the return value the text is checked, as a load that failed late could already have
    // filled the editor.
    EXPECT_FALSE(editor.Editor->toPlainText().contains(QStringLiteral("secret")));
    editor.Editor->setPlainText(QStringLiteral("planted"));
    // Saving is tried with other text, so a write through the link would change the file it points
    // to, which is compared next.
    EXPECT_FALSE(editor.SaveFile(TEditForm::formSectionFile()));
    EXPECT_EQ(readFile(secret), QByteArray("secret"));

    {
        QFile file(TEditForm::htmlFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<form>");
    }
    ASSERT_TRUE(editor.LoadFile(TEditForm::htmlFile()));
    EXPECT_EQ(editor.Editor->toPlainText(), QStringLiteral("<form>"));
}

// The file about to be replaced is copied to "<name>.BAK" as any file is
// read and saved: a FIFO, a link to one or a FIFO where the backup goes makes
// no wait and is never removed; a full disk leaves the file and the old
// backup whole; the editor says why, in its English.
TEST_F(Vendrel, TheBackupIsReadAndWrittenAsEveryFileTheEditorSaves)
{
    LanguageDispatcher::instance().setActiveLanguage(LangGerman); // orvanta's language does not matter
    const StringTable reads(QStringLiteral("regularfile"));
    const StringTable global(QStringLiteral("global"));
    TEditForm editor;
    editor.Editor->setPlainText(QStringLiteral("new text"));
    const QString target = root.filePath(QStringLiteral("target.txt"));
    const QString backup = root.filePath(QStringLiteral("target.BAK"));
    // In the first round the target is itself the FIFO, in the second it is a link to one lying
    // beside it. The second needs its own check, since the link's own entry does not tell what it
    // leads to.
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link ? "link to a FIFO" : "FIFO");
        const QString fifo = link ? target + QStringLiteral(".fifo") : target;
        const test::FifoWatchdog watchdog(fifo);
        if (link) {
            ASSERT_TRUE(QFile::link(fifo, target));
        }
        messages.clear();
        EXPECT_FALSE(editor.SaveFile(target));
        EXPECT_FALSE(watchdog.released()) << "the save waited for the FIFO's writer";
        // Since the old file could not be read, no backup may appear, not even an empty one.
        EXPECT_FALSE(QFileInfo::exists(backup));
        ASSERT_EQ(messages.texts.size(), 1);
        EXPECT_TRUE(messages.texts.first().contains(reads.text(QStringLiteral("NotRegular"), LangEnglish)))
            << messages.texts.first().toStdString();
        // In the first round target and fifo are the same path, so the second removal finds
        // nothing, which does no harm.
        QFile::remove(target);
        QFile::remove(fifo);
    }

    test::writeFile(target, "old text\n");
    {
        const test::FifoWatchdog watchdog(backup);
        messages.clear();
        EXPECT_FALSE(editor.SaveFile(target));
        EXPECT_FALSE(watchdog.released());
        // Something still exists at the backup's name and it is no ordinary file, so it must be
        // the FIFO that was put there.
        EXPECT_TRUE(QFileInfo(backup).exists() && !QFileInfo(backup).isFile()) << "the FIFO was removed";
        // A backup that cannot be written stops the save. Otherwise the old text would be gone
        // without a copy.
        EXPECT_EQ(readFile(target), QByteArray("old text\n"));
        ASSERT_EQ(messages.texts.size(), 1);
        EXPECT_TRUE(messages.texts.first().startsWith(QStringLiteral("Cannot write the backup file ") + backup))
            << messages.texts.first().toStdString();
        QFile::remove(backup);
    }

    test::writeFile(backup, "older text\n");
    messages.clear();
    {
        // The limit hits the backup first, since it is written before the file itself. Both files
        // on the disk must keep their full text, so neither may be emptied before its replacement
        // is complete.
        const test::FileSizeLimit fullDisk(4);
        EXPECT_FALSE(editor.SaveFile(target));
    }
    EXPECT_EQ(readFile(target), QByteArray("old text\n"));
    EXPECT_EQ(readFile(backup), QByteArray("older text\n"));
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.texts.first(), QStringLiteral("Cannot write the backup file %1:\n%1: %2")
                                          .arg(backup, global.text(QStringLiteral("SaveFileTooBig"), LangEnglish)));
    // The same save with room again: the old text moves to the backup, replacing the older one,
    // and the editor's text takes its place.
    ASSERT_TRUE(editor.SaveFile(target));
    EXPECT_EQ(readFile(backup), QByteArray("old text\n"));
    EXPECT_EQ(readFile(target), QByteArray("new text"));
    // The active language is process-wide, so it is set back for the tests that follow.
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
}

// Ctrl+S with the backup on: a link planted at "name.BAK" is replaced by the
// backup and the file it pointed to keeps its text; a name that nearly fills
// the folder's limit gets its backup under a name cut to fit, and the save
// goes through.
TEST_F(Vendrel, TheBackupReplacesALinkAtItsNameAndFitsTheFoldersLimit)
{
    TEditForm editor;
    editor.showNormal();
    QApplication::setActiveWindow(&editor);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    // Loads, types at the start of the text and saves by keyboard, so the shortcut is tested as
    // well. Every use thus puts "new " before the old text. A failed assertion leaves this lambda,
    // not the test.
    const auto typeAndSave = [&](const QString &file) {
        ASSERT_TRUE(editor.LoadFile(file));
        editor.Editor->setFocus();
        editor.Editor->moveCursor(QTextCursor::Start);
        QTest::keyClicks(editor.Editor, QStringLiteral("new "));
        QTest::keyClick(editor.Editor, Qt::Key_S, Qt::ControlModifier);
    };

    const QString other = root.filePath(QStringLiteral("other.txt"));
    const QString target = root.filePath(QStringLiteral("keywords.txt"));
    const QString backup = root.filePath(QStringLiteral("keywords.BAK"));
    test::writeFile(other, "the other file\n");
    test::writeFile(target, "old text\n");
    // The link points to a file that exists, so writing through it would succeed without any error
    // and would be seen only in the other file's text.
    ASSERT_TRUE(QFile::link(other, backup));
    typeAndSave(target);
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(readFile(target), QByteArray("new old text\n"));
    EXPECT_EQ(readFile(other), QByteArray("the other file\n")) << "the backup was written through the link";
    // The backup's name must now be a file of its own, since the link was replaced and not
    // followed.
    EXPECT_FALSE(QFileInfo(backup).isSymLink());
    EXPECT_EQ(readFile(backup), QByteArray("old text\n"));

    // 252 bytes, a dot and one letter: "name.BAK" would be 256 bytes.
    const QString stem(252, QLatin1Char('k'));
    // The name is 254 bytes long and therefore still valid, while the usual Linux file systems
    // allow 255 bytes for a name.
    const QString longName = root.filePath(stem + QStringLiteral(".x"));
    test::writeFile(longName, "long old\n");
    typeAndSave(longName);
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(readFile(longName), QByteArray("new long old\n"));
    // Cutting one letter gives 251 letters and the four bytes of ".BAK", which is exactly 255.
    EXPECT_EQ(readFile(root.filePath(stem.left(251) + QStringLiteral(".BAK"))), QByteArray("long old\n"));
    editor.Editor->document()->setModified(false);
    editor.hide();
}

// The text editor speaks English in a German vendrel: its question whether
// to save (under a question icon), its dialogs' buttons and its menus, each
// with a letter; the find dialog's label leads to its field.
TEST_F(Vendrel, TheTextEditorSpeaksItsOwnEnglishEverywhere)
{
    // German is switched on in three places, as active language, in Qt's own texts and in the
    // message service, so an English caption can only come from the editor itself.
    LanguageDispatcher::instance().setActiveLanguage(LangGerman);
    QtTranslations qtTexts;
    qtTexts.SetLanguage(LangGerman);
    TMessageBoxService boxes(LangGerman);
    // The recorder shows no boxes, and here the real captions and icon matter. The fixture's
    // recorder is put back at the end, because boxes lives only as long as this test.
    setMessageService(&boxes);
    const auto buttonTexts = [](QWidget *dialog) {
        QStringList texts;
        // Hidden buttons are left out and the marks for the Alt letters removed, so the lists hold
        // what the user can read.
        for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
            if (qobject_cast<QPushButton *>(button) && button->isVisible())
                texts << button->text().remove(QLatin1Char('&'));
        texts.sort();
        return texts;
    };

    TEditForm editor;
    editor.showNormal();
    QApplication::setActiveWindow(&editor);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    editor.Editor->setFocus();
    // Typed text makes the document count as changed; only then does Escape lead to the question.
    QTest::keyClicks(editor.Editor, QStringLiteral("typed"));
    QString title;
    QStringList buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    test::onNextModal([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        icon = box->icon();
        buttons = buttonTexts(box);
        test::saveScreenshot(box, QStringLiteral("vendrel-text-editor-question"));
        // Rejecting counts as Cancel: the editor must stay open with its text, which is checked
        // after the key press returns.
        box->reject();
    });
    QTest::keyClick(editor.Editor, Qt::Key_Escape);
    EXPECT_EQ(title, QStringLiteral("Confirm"));
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_EQ(buttons, (QStringList{"Cancel", "No", "Yes"}));
    EXPECT_TRUE(editor.isVisible()) << "Cancel keeps the window and the text";
    EXPECT_EQ(editor.Editor->toPlainText(), QStringLiteral("typed"));

    QWidget *focused = nullptr;
    test::onNextModal([&](QWidget *modal) {
        buttons = buttonTexts(modal);
        // The focus is first moved away from the search text. Otherwise it would already be there
        // and the Alt key would prove nothing.
        editor.FindDlg->Backward->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
        focused = QApplication::focusWidget();
        test::saveScreenshot(modal, QStringLiteral("vendrel-text-editor-find"));
        static_cast<QDialog *>(modal)->reject();
    });
    editor.FindExecute();
    EXPECT_EQ(buttons, (QStringList{"Cancel", "OK"}));
    EXPECT_EQ(focused, editor.FindDlg->SearchText) << "Alt+S leads to the search text";

    test::onNextModal([&](QWidget *modal) {
        // The dialog for the line number is checked in the same way, since its buttons must be
        // English too.
        buttons = buttonTexts(modal);
        static_cast<QDialog *>(modal)->reject();
    });
    editor.GotoLineExecute();
    EXPECT_EQ(buttons, (QStringList{"Cancel", "OK"}));

    for (QAction *menu : editor.findChild<QMenuBar *>()->actions())
        EXPECT_TRUE(menu->text().contains(QLatin1Char('&'))) << menu->text().toStdString();
    editor.Editor->document()->setModified(false);
    editor.hide();
    // Has to happen before boxes is destroyed, as the message service is kept as a pointer.
    setMessageService(&messages);
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
}

// In a German vendrel, Qt's own parts of the text editor speak English as
// well: its context menu, the key names its Edit menu shows, and its Open,
// Font, page-setup and print dialogs. vendrel's other windows, open behind
// it or opened after it, stay German.
TEST_F(Vendrel, QtsOwnMenusKeyNamesAndDialogsInTheTextEditorAreEnglish)
{
    QtTranslations qtTexts;
    ASSERT_TRUE(qtTexts.SetLanguage(LangGerman));
    // Computed at every call, so the same lambda shows the language in force before, during and
    // after the editor's time.
    const auto undoKey = [] { return QKeySequence(QKeySequence::Undo).toString(QKeySequence::NativeText); };
    const auto cancelText = [](const QDialogButtonBox &box) { return box.button(QDialogButtonBox::Cancel)->text(); };
    ASSERT_EQ(undoKey(), QStringLiteral("Strg+Z"));
    // Stands for a vendrel window that is already open. Its button must still read German after
    // the editor has been active and after it has been closed.
    const QDialogButtonBox behind(QDialogButtonBox::Cancel);
    ASSERT_EQ(cancelText(behind), QStringLiteral("Abbrechen"));

    TEditForm editor;
    editor.showNormal();
    QApplication::setActiveWindow(&editor);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    EXPECT_EQ(undoKey(), QStringLiteral("Ctrl+Z")) << "the Edit menu draws its key names so";

    // The context menu, as the Menu key brings it up.
    const QPoint at = editor.Editor->cursorRect().center();
    // Sent to the viewport as a keyboard request at the caret. The menu is a popup and does not
    // block, so it can be examined right after the event.
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, at, editor.Editor->viewport()->mapToGlobal(at));
    QApplication::sendEvent(editor.Editor->viewport(), &menuKey);
    QWidget *popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    QStringList entries;
    for (QAction *action : popup->actions())
        entries << action->text();
    test::saveScreenshot(popup, QStringLiteral("vendrel-text-editor-context-menu"));
    popup->close();
    // Qt puts the key name behind a tab in the entry's text, so one comparison covers the word and
    // the key name.
    EXPECT_TRUE(entries.contains(QStringLiteral("&Undo\tCtrl+Z"))) << entries.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(entries.contains(QStringLiteral("Select All\tCtrl+A"))) << entries.join(QLatin1Char('|')).toStdString();

    // Qt's dialogs, each from its menu entry.
    const auto entry = [&](const QString &text) -> QAction * {
        for (QMenu *menu : editor.findChildren<QMenu *>())
            for (QAction *action : menu->actions())
                if (action->text() == text)
                    return action;
        return nullptr;
    };
    // The print entry is disabled while the editor is empty, so some text is needed before the
    // dialogs are opened.
    QTest::keyClicks(editor.Editor, QStringLiteral("text to print"));
    editor.Editor->document()->setModified(false); // Open asks nothing
    const struct {
        const char *entry;
        const char *english; // a text of the dialog besides its buttons
        const char *shot;
    } dialogs[] = {
        {"&Open...", "Look in:", "open"},
        {"&Font...", "&Font", "font"},
        {"P&rint setup...", "Paper", "page-setup"},
        {"&Print...", "Printer", "print"},
    };
    for (const auto &d : dialogs) {
        SCOPED_TRACE(d.entry);
        QAction *action = entry(QString::fromLatin1(d.entry));
        ASSERT_NE(action, nullptr);
        QStringList texts;
        // Collects the visible captions of buttons, labels and group boxes, since the text looked
        // for can be any of these, depending on the dialog. The reject then lets the trigger below
        // return.
        test::onNextModal([&](QWidget *modal) {
            for (QAbstractButton *button : modal->findChildren<QAbstractButton *>())
                if (button->isVisible())
                    texts << button->text();
            for (QLabel *label : modal->findChildren<QLabel *>())
                if (label->isVisible())
                    texts << label->text();
            for (QGroupBox *group : modal->findChildren<QGroupBox *>())
                if (group->isVisible())
                    texts << group->title();
            test::saveScreenshot(modal, QStringLiteral("vendrel-text-editor-") + QLatin1String(d.shot));
            static_cast<QDialog *>(modal)->reject();
        });
        action->trigger();
        const QString all = texts.join(QLatin1Char('|'));
        // The Cancel button may or may not carry an Alt letter, so both spellings count.
        EXPECT_TRUE(texts.contains(QStringLiteral("Cancel")) || texts.contains(QStringLiteral("&Cancel"))) << all.toStdString();
        EXPECT_TRUE(texts.contains(QString::fromLatin1(d.english))) << all.toStdString();
        // Searched in the joined text, so the German word is also found inside a longer caption.
        EXPECT_FALSE(all.contains(QStringLiteral("Abbrechen"))) << all.toStdString();
    }
    EXPECT_EQ(cancelText(behind), QStringLiteral("Abbrechen"));

    editor.hide();
    // Hiding the editor must bring German back for key names and for newly made buttons, not just
    // keep the old windows as they were.
    EXPECT_EQ(undoKey(), QStringLiteral("Strg+Z"));
    EXPECT_EQ(cancelText(QDialogButtonBox(QDialogButtonBox::Cancel)), QStringLiteral("Abbrechen"));
    EXPECT_EQ(cancelText(behind), QStringLiteral("Abbrechen"));
}

// Goes through the editor's states in turn: empty, with text, with a selection, with and without
// clipboard text. After that it checks the fields of the status bar, 5 for the typing mode and 4
// for the byte count.
TEST_F(Vendrel, TheTextEditorsEntriesFollowTheTextAndItsStatusTheKeys)
{
    TEditForm editor;
    EXPECT_TRUE(editor.windowState() & Qt::WindowMaximized);
    QStringList captions;
    // Entries of the menu bar without a menu of their own are skipped; the two fixed files are
    // opened by such entries.
    for (QAction *menu : editor.findChild<QMenuBar *>()->actions())
        if (menu->menu())
            for (QAction *action : menu->menu()->actions())
                captions << action->text();
    EXPECT_TRUE(captions.contains(QStringLiteral("P&rint setup...")));

    // Empty: nothing to print, save, select or search.
    for (QAction *action : {editor.PrintAction, editor.SaveAction, editor.SaveAsAction, editor.SelectAllAction,
                            editor.FindAction, editor.ReplaceAction, editor.GotoLineAction, editor.FindNextAction,
                            editor.CopyAction, editor.CutAction, editor.UndoAction})
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    editor.show();
    QTest::keyClicks(editor.Editor, QStringLiteral("abc"));
    for (QAction *action : {editor.PrintAction, editor.SaveAction, editor.SelectAllAction, editor.FindAction,
                            editor.GotoLineAction, editor.UndoAction})
        EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
    EXPECT_FALSE(editor.FindNextAction->isEnabled()); // no search text yet
    EXPECT_FALSE(editor.CopyAction->isEnabled());
    editor.Editor->selectAll();
    EXPECT_TRUE(editor.CopyAction->isEnabled());
    EXPECT_TRUE(editor.CutAction->isEnabled());
    QApplication::clipboard()->setText(QStringLiteral("clip"));
    // The paste entry depends on the clipboard and not on the text, so its state is worked out by
    // this call.
    editor.updateMenus();
    EXPECT_TRUE(editor.PasteAction->isEnabled());
    QApplication::clipboard()->clear();
    editor.updateMenus();
    EXPECT_FALSE(editor.PasteAction->isEnabled());

    // Insert switches to overwriting and back.
    editor.Editor->moveCursor(QTextCursor::Start);
    EXPECT_EQ(editor.StatusText(5), QStringLiteral("Insert"));
    QTest::keyClick(editor.Editor, Qt::Key_Insert);
    EXPECT_EQ(editor.StatusText(5), QStringLiteral("Overwrite"));
    // Two letters typed over "abc" from the start replace "ab" and leave the "c"; in insert mode
    // the result would be "XYabc".
    QTest::keyClicks(editor.Editor, QStringLiteral("XY"));
    EXPECT_EQ(editor.Editor->toPlainText(), QStringLiteral("XYc"));
    QTest::keyClick(editor.Editor, Qt::Key_Insert);
    EXPECT_EQ(editor.StatusText(5), QStringLiteral("Insert"));

    // The byte count follows every kind of change, line breaks and undo included.
    const std::function<void(QPlainTextEdit *)> edits[] = {
        [](QPlainTextEdit *e) { e->setPlainText(QStringLiteral("Grüße\nzwei\n€")); },
        [](QPlainTextEdit *e) {
            e->moveCursor(QTextCursor::End);
            e->insertPlainText(QStringLiteral("ä"));
            QTest::keyClick(e, Qt::Key_Return);
            QTest::keyClicks(e, QStringLiteral("b"));
        },
        [](QPlainTextEdit *e) {
            QTextCursor c(e->document());
            c.setPosition(3);
            c.setPosition(9, QTextCursor::KeepAnchor); // across a line break
            c.removeSelectedText();
        },
        [](QPlainTextEdit *e) { e->undo(); },
        [](QPlainTextEdit *e) { e->moveCursor(QTextCursor::Start); QTest::keyClick(e, Qt::Key_Delete); },
        [](QPlainTextEdit *e) { e->clear(); },
    };
    // The edits build on each other and run in this order. The first text has 12 characters but 16
    // bytes in UTF-8, since ü and ß take two bytes each and the euro sign three, so a count of
    // characters would fail at once.
    for (const auto &change : edits) {
        change(editor.Editor);
        EXPECT_EQ(editor.StatusText(4),
                  QStringLiteral("Bytes: %1").arg(editor.Editor->toPlainText().toUtf8().size()))
            << editor.Editor->toPlainText().toStdString();
    }
    editor.Editor->document()->setModified(false);
}

// Answers the question for each occurrence from a queue and compares the text and whether the
// search ran out. The second part types line numbers into the real input dialog.
TEST_F(Vendrel, ReplacingAsksOneAtATimeAndGoToLineMovesTheCaret)
{
    TEditForm editor;
    auto replace = [&](const QString &find, const QString &with, bool backward, const QList<MsgButton> &answers) {
        // Cleared and refilled for each run, so neither an old message nor an unused answer can
        // leak into the next one.
        messages.clear();
        messages.answers = answers;
        test::onNextModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<TReplDlg *>(modal);
            ASSERT_TRUE(dialog);
            dialog->FindText->setText(find);
            dialog->ReplaceText->setText(with);
            dialog->Global->setChecked(true);
            dialog->Backward->setChecked(backward);
            // Closes the dialog as its button for single replacements does, so the editor goes on
            // to ask about each occurrence.
            dialog->done(TReplDlg::One);
        });
        editor.ReplaceExecute();
    };
    struct Case {
        QString text;
        bool backward;
        QList<MsgButton> answers;
        QString result;
        bool notFound; // the search ran out without Cancel
    };
    // In the first case Yes, No, Yes change the first and third letter, and Cancel ends it without
    // a message. Backward, the No concerns the last "a" and the Yes the first, hence "b a".
    // Running out of occurrences reports that nothing more was found.
    const Case cases[] = {
        {QStringLiteral("a a a a"), false, {MsgYes, MsgNo, MsgYes, MsgCancel}, QStringLiteral("b a b a"), false},
        {QStringLiteral("a a"), false, {MsgYes, MsgYes}, QStringLiteral("b b"), true},
        {QStringLiteral("a a"), true, {MsgNo, MsgYes}, QStringLiteral("b a"), true},
        {QStringLiteral("xyz"), false, {}, QStringLiteral("xyz"), true},
    };
    for (const Case &c : cases) {
        editor.Editor->setPlainText(c.text);
        replace(QStringLiteral("a"), QStringLiteral("b"), c.backward, c.answers);
        EXPECT_EQ(editor.Editor->toPlainText(), c.result) << c.text.toStdString();
        EXPECT_EQ(messages.texts.contains(QStringLiteral("Search string 'a' not found")), c.notFound)
            << c.text.toStdString();
    }
    // Backward with a replacement that holds the searched text: each is asked once.
    editor.Editor->setPlainText(QStringLiteral("a a"));
    replace(QStringLiteral("a"), QStringLiteral("aa"), true, {MsgYes, MsgYes});
    EXPECT_EQ(editor.Editor->toPlainText(), QStringLiteral("aa aa"));
    // A search that went on inside the replacement just made would find the letters of "aa" again
    // and ask more than twice.
    EXPECT_EQ(messages.texts.count(QStringLiteral("Replace this occurrence?")), 2);

    editor.Editor->setPlainText(QStringLiteral("one\ntwo\nthree\nfour"));
    // Types the answer into the dialog and returns its prompt, which names the highest line number
    // allowed.
    auto gotoLine = [&](const QString &answer) {
        QString prompt;
        test::onNextModal([&](QWidget *modal) {
            auto *input = qobject_cast<QInputDialog *>(modal);
            ASSERT_TRUE(input);
            prompt = input->labelText();
            input->setTextValue(answer);
            input->accept();
        });
        editor.GotoLineExecute();
        return prompt;
    };
    EXPECT_EQ(gotoLine(QStringLiteral("3")), QStringLiteral("Enter Line Number (1 to 4)"));
    EXPECT_EQ(editor.Editor->textCursor().blockNumber(), 2);
    EXPECT_EQ(editor.Editor->textCursor().positionInBlock(), 0);
    // No number, beyond the four lines, and below the first: in each case the caret must stay
    // where the valid answer put it.
    for (const QString &ignored : {QStringLiteral("x"), QStringLiteral("9"), QStringLiteral("0")}) {
        gotoLine(ignored);
        EXPECT_EQ(editor.Editor->textCursor().blockNumber(), 2) << ignored.toStdString();
    }
    editor.Editor->document()->setModified(false);
}

// Prints to a PDF and reads its text back with pdftotext, which has to be installed. What the page
// shows is thereby tested, not what the editor meant to draw.
TEST_F(Vendrel, PrintingWrapsLongLinesAndBlanksBeforeASelection)
{
    TEditForm editor;
    const QString tail = QStringLiteral("ENDOFTHELONGLINE");
    // Each of the 60 letters becomes "word ", so 300 characters stand before the marker. It would
    // fall off the page if the line were not wrapped.
    editor.Editor->setPlainText(QStringLiteral("first line\n") + QString(60, QLatin1Char('w')).replace(QLatin1String("w"), QLatin1String("word ")) + tail
                                + QStringLiteral("\nthird SELECTED words"));
    auto printed = [&](bool selection) {
        const QString pdf = root.filePath(selection ? QStringLiteral("sel.pdf") : QStringLiteral("all.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        editor.PrintTo(printer, selection);
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        // Fails also when the program cannot be started, which gives a clearer hint than the empty
        // text that would follow.
        EXPECT_TRUE(text.waitForFinished(20000));
        return QString::fromUtf8(text.readAllStandardOutput());
    };
    const QString all = printed(false);
    EXPECT_TRUE(all.contains(tail)) << all.toStdString(); // nothing is cut at the margin
    EXPECT_TRUE(all.contains(QStringLiteral("first line")));

    QTextCursor cursor = editor.Editor->textCursor();
    const int start = int(editor.Editor->toPlainText().indexOf(QStringLiteral("SELECTED")));
    cursor.setPosition(start);
    // The first position sets the anchor and this one moves only the caret, which selects the
    // eight letters of "SELECTED".
    cursor.setPosition(start + 8, QTextCursor::KeepAnchor);
    editor.Editor->setTextCursor(cursor);
    const QString selection = printed(true);
    EXPECT_TRUE(selection.contains(QStringLiteral("SELECTED")));
    // The word stands on the same line just before the selection. Printing whole lines would bring
    // it along.
    EXPECT_FALSE(selection.contains(QStringLiteral("third")));
    EXPECT_FALSE(selection.contains(QStringLiteral("first line")));
}

// Tests the options one group after the other in the same window: kinds of tab, the number
// questions, wrapping, the control-key table and the two fixed files. The defaults are checked
// first, before anything is changed.
TEST_F(Vendrel, TheEditorOptionsSetTabsWrapAndWordStarKeys)
{
    TEditForm editor;
    editor.resize(900, 650);
    editor.show();
    ASSERT_EQ(editor.tabType(), TEditForm::RealTabs);
    EXPECT_TRUE(editor.WrapAction->isChecked());
    EXPECT_FALSE(editor.wordStar());

    struct TabCase { TEditForm::TabType type; QString text; QString expected; };
    const TabCase tabs[] = {
        {TEditForm::RealTabs, QStringLiteral("ab"), QStringLiteral("ab\t")},
        {TEditForm::FixedTabs, QStringLiteral("ab"), QStringLiteral("ab  ")},
        // smart: under the next word start of the line above, else the next stop
        {TEditForm::SmartTabs, QStringLiteral("int  value = 1;\n"), QStringLiteral("int  value = 1;\n     ")},
        {TEditForm::SmartTabs, QStringLiteral("ab"), QStringLiteral("ab  ")},
    };
    // With stops every 4 columns "ab" needs two blanks to reach the next one. In the smart case
    // the word "value" above begins at column 5, so five blanks are put in.
    ASSERT_TRUE(editor.SetTabSize(QStringLiteral("4")));
    for (const TabCase &c : tabs) {
        editor.SetTabType(c.type);
        editor.Editor->setPlainText(c.text);
        editor.Editor->moveCursor(QTextCursor::End);
        QTest::keyClick(editor.Editor, Qt::Key_Tab);
        EXPECT_EQ(editor.Editor->toPlainText(), c.expected) << c.text.toStdString();
    }

    // The number questions ignore what is no positive number.
    struct NumberCase { QString text; bool taken; };
    const NumberCase numbers[] = {{QStringLiteral("3"), true}, {QStringLiteral("x"), false},
                                  {QStringLiteral("0"), false}, {QStringLiteral("-2"), false}};
    for (const NumberCase &c : numbers) {
        // The values from before the attempt, since a refused text must leave both as they were.
        // The first case sets them to 3, so the refused ones are compared with 3.
        const int tab = editor.tabSize(), column = editor.wrapColumn();
        EXPECT_EQ(editor.SetTabSize(c.text), c.taken) << c.text.toStdString();
        EXPECT_EQ(editor.SetWrapColumn(c.text), c.taken) << c.text.toStdString();
        EXPECT_EQ(editor.tabSize(), c.taken ? c.text.toInt() : tab);
        EXPECT_EQ(editor.wrapColumn(), c.taken ? c.text.toInt() : column);
    }
    // At column 3 a line of words wraps into several visual lines.
    editor.Editor->setPlainText(QStringLiteral("aa bb cc dd"));
    // The layout is brought up to date by pending events, and the number of visual lines is read
    // from it.
    QApplication::processEvents();
    EXPECT_GT(editor.Editor->document()->firstBlock().layout()->lineCount(), 1);

    // Wrap to Window: the column question is off and the column follows the width.
    editor.SetWrapToWindow(true);
    EXPECT_FALSE(editor.WrapColumnAction->isEnabled());
    // While the width of the window decides, even a valid number is refused.
    EXPECT_FALSE(editor.SetWrapColumn(QStringLiteral("40")));
    const int narrow = editor.wrapColumn();
    editor.resize(1400, 650);
    QApplication::processEvents();
    EXPECT_GT(editor.wrapColumn(), narrow);
    // The same words that took several lines at column 3 now fit into one.
    EXPECT_EQ(editor.Editor->document()->firstBlock().layout()->lineCount(), 1);

    // Each case holds the key, the caret before, the caret after and the text after. The second
    // line starts at position 8, so going up from 10, its column 2, leads to 2, and going down
    // leads back.
    struct KeyCase { Qt::Key key; int from; int caret; QString text; };
    const QString text = QStringLiteral("one two\nthree four");
    const KeyCase keys[] = {
        {Qt::Key_E, 10, 2, text},       // up
        {Qt::Key_X, 2, 10, text},       // down
        {Qt::Key_S, 2, 1, text},        // left
        {Qt::Key_D, 2, 3, text},        // right
        {Qt::Key_F, 0, 4, text},        // word right
        {Qt::Key_A, 6, 4, text},        // word left
        {Qt::Key_G, 0, 0, QStringLiteral("ne two\nthree four")}, // delete character
        {Qt::Key_Y, 2, 0, QStringLiteral("three four")},         // delete line
    };
    editor.SetWordStar(true);
    EXPECT_TRUE(editor.WordStarAction->isChecked());
    for (const KeyCase &c : keys) {
        // Set anew in each round, since the last two keys change the text.
        editor.Editor->setPlainText(text);
        QTextCursor cursor = editor.Editor->textCursor();
        cursor.setPosition(c.from);
        editor.Editor->setTextCursor(cursor);
        QTest::keyClick(editor.Editor, c.key, Qt::ControlModifier);
        EXPECT_EQ(editor.Editor->textCursor().position(), c.caret) << char(c.key);
        EXPECT_EQ(editor.Editor->toPlainText(), c.text) << char(c.key);
    }
    editor.SetWordStar(false);
    // The new text puts the caret at the start, where this key would delete the "o" if the table
    // were still on.
    editor.Editor->setPlainText(text);
    QTest::keyClick(editor.Editor, Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(editor.Editor->toPlainText(), text); // the table is off again

    // The two fixed files of the menu bar open like any other file.
    for (const QString &name : {QStringLiteral("Formularabschnitt"), QStringLiteral("HTML")}) {
        // Each opening must meet an unchanged text, or the editor would ask about saving first.
        editor.Editor->document()->setModified(false);
        for (QAction *action : editor.findChild<QMenuBar *>()->actions())
            if (QString(action->text()).remove(QLatin1Char('&')) == name)
                action->trigger();
        EXPECT_EQ(editor.FileName(), name == QStringLiteral("HTML") ? TEditForm::htmlFile() : TEditForm::formSectionFile());
    }
    editor.Editor->document()->setModified(false);
}

// Runs the estimate on the keyword files that come with the seeded data folder and then cancels,
// so it covers both the choices made and the fact that none of them is stored.
TEST_F(Vendrel, TheCategoryEstimateUsesTheShippedKeywordFiles)
{
    TDatenmodul db;
    TfrmHauptformular window(db);
    ASSERT_TRUE(window.FormShow());
    const int nr = db.AddService(QStringLiteral("Cached"));
    // Put into the cache directly, so the page is there without a server and a fetch.
    ASSERT_TRUE(test::cacheServicePage(nr, test::kSubmissionPage));
    TfrmEinlesen *editor = test::analyseCachedPage(window, nr);
    editor->ChooseForm(1);

    // No category field chosen: the user may stop there.
    editor->CategoryFieldBox->setCurrentIndex(-1);
    messages.answers = {MsgNo};
    editor->KategorienZuweisenExecute();
    EXPECT_TRUE(messages.texts.last().startsWith(QStringLiteral("Es wurde kein Feld ausgewählt")));

    editor->CategoryFieldBox->setCurrentIndex(0);
    QStringList estimated;
    QString shownText;
    test::onNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<TKategorienDialog *>(modal);
        ASSERT_TRUE(dialog);
        // Gives the row a choice that differs from the expected one, so a pass shows that the
        // estimate really replaces an existing choice.
        dialog->ChooseOption(18, 2); // "Business" first; the estimate replaces value and text
        messages.answers = {MsgYes};
        dialog->SchaetzenExecute();
        // Rows 18 and 100 get different options, and row 12 fits none and stays empty instead of
        // taking some default.
        for (int row : {18, 100, 12})
            estimated << qobject_cast<QComboBox *>(dialog->Table->cellWidget(row, 2))->currentText();
        shownText = qobject_cast<QComboBox *>(dialog->Table->cellWidget(18, 3))->currentText();
        // Rejecting a changed dialog asks whether to keep the changes, so the answer must be
        // queued before the call.
        messages.answers = {MsgNo}; // Cancel: the changed choices are not kept
        dialog->reject();
    });
    editor->KategorienZuweisenExecute();
    EXPECT_EQ(estimated, (QStringList{QStringLiteral("10"), QStringLiteral("12"), QString()}));
    EXPECT_EQ(shownText, QStringLiteral("Computers & Internet"));
    EXPECT_TRUE(db.Categories(nr).isEmpty()); // Cancel and No write nothing
    editor->hide();
}

namespace {

// The program's real message boxes, answered as a user answers them: each box
// shown is recorded and its button of that caption clicked (the first queued
// answer; Escape when none is queued).
class AnsweredBoxes
{
public:
    AnsweredBoxes()
        : m_previous(messageService())
    {
        // The former service has been stored by the initializer above and comes back in the
        // destructor, so an object of this class replaces the recorder for just its own lifetime.
        setMessageService(&m_boxes);
        QObject::connect(&m_watch, &QTimer::timeout, [this] { answer(); });
        // A real box runs its own event loop and blocks the caller. The timer still fires inside
        // that loop, which is how a box gets its answer.
        m_watch.start(10);
    }
    ~AnsweredBoxes() { setMessageService(m_previous); }

    // Button captions without the Alt mark, used up from the front, one for each box.
    QStringList answers;
    QStringList shown;
    QList<bool> shownOverWait; // a wait box was up, as each box was shown

private:
    void answer()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // The timer can come round again before an answered box has gone, and answering it twice
        // would use up the next queued caption.
        if (!box || !box->isVisible() || m_answered.contains(box))
            return;
        m_answered << box;
        shown << box->text();
        bool waiting = false;
        for (QWidget *top : QApplication::topLevelWidgets())
            waiting = waiting || (qobject_cast<TfrmWaitDialog *>(top) && top->isVisible());
        shownOverWait << waiting;
        // An empty caption matches no button with a text, so the loop falls through to Escape.
        const QString caption = answers.isEmpty() ? QString() : answers.takeFirst();
        for (QAbstractButton *button : box->buttons()) {
            if (button->text().remove(QLatin1Char('&')) == caption) {
                button->click();
                // The click may close the box, so it is not touched any more after it.
                return;
            }
        }
        QTest::keyClick(box, Qt::Key_Escape);
    }

    TMessageBoxService m_boxes{LangGerman};
    IMessageService *m_previous;
    QTimer m_watch;
    // Guarded pointers become null when a box is deleted. A later box at the same address is
    // therefore not mistaken for one already answered.
    QList<QPointer<QMessageBox>> m_answered;
};

} // namespace

// A change the database refuses (the disk is full) keeps the window and the
// typed text, is told once in German, and the user tries again, discards it
// or stays; Escape and the title bar alike.
TEST_F(Vendrel, AFailedSaveKeepsTheWindowAndTheEdit)
{
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish); // orvanta's language does not matter
    TDatenmodul db;
    TfrmHauptformular window(db);
    ASSERT_TRUE(window.FormShow());
    const int nr = db.AddService(QStringLiteral("Full"));
    QSqlQuery pragma(db.database());
    // The number of pages the database has now. Used as its maximum, it makes any change that
    // needs another page fail as on a full disk.
    ASSERT_TRUE(pragma.exec(QStringLiteral("PRAGMA page_count")) && pragma.next());
    const int pages = pragma.value(0).toInt();
    const auto diskFull = [&](bool full) {
        // The limit belongs to this connection, so it must be set on the one the editor writes
        // through. The large value lifts it again.
        ASSERT_TRUE(pragma.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(full ? pages : 1000000)));
    };
    TfrmEinlesen *editor = window.Einlesen();
    // Long enough that storing it needs new pages; a short remark could fit into the space already
    // there and would be saved despite the limit.
    const QString typed = QString(6000, QLatin1Char('x')) + QStringLiteral("!"); // more than a page
    const auto openAndType = [&] {
        editor->FormShow(nr);
        editor->show();
        QApplication::setActiveWindow(editor);
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
        editor->RemarkEdit->setFocus();
        // All but the last character is set directly for speed. The last comes as a real key
        // press, so the field sees an edit by the user.
        editor->RemarkEdit->setText(typed.chopped(1));
        QTest::keyClick(editor->RemarkEdit, Qt::Key_Exclam);
    };
    const QString failed = QStringLiteral("Der Datensatz konnte nicht gespeichert werden: auf dem Datenträger ist "
                                          "nicht mehr genug Platz.");
    // From here on real German boxes come up in place of the recorder, and the counts below add up
    // over the whole test.
    AnsweredBoxes boxes;
    diskFull(true);
    openAndType();
    boxes.answers = {QStringLiteral("Abbrechen")}; // stay
    QTest::keyClick(editor->RemarkEdit, Qt::Key_Escape);
    ASSERT_EQ(boxes.shown.size(), 1) << boxes.shown.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(boxes.shown.at(0).startsWith(failed)) << boxes.shown.at(0).toStdString();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->RemarkEdit->text(), typed);

    boxes.answers = {QStringLiteral("Ja"), QStringLiteral("Abbrechen")}; // the retry fails too: asked again
    QTest::keyClick(editor->RemarkEdit, Qt::Key_Escape);
    // Two more than before: the Yes tries the save again, which fails and brings the second box,
    // and its answer keeps the window open.
    EXPECT_EQ(boxes.shown.size(), 3);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(db.Service(nr)->Bemerkung.isEmpty());

    // No discards the change and closes.
    boxes.answers = {QStringLiteral("Nein")};
    // The title bar's way out must ask just as Escape does. Here the No gives up the text, so the
    // window closes and the stored remark stays empty.
    editor->close();
    EXPECT_EQ(boxes.shown.size(), 4);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(db.Service(nr)->Bemerkung.isEmpty());

    // With room again the text is stored on the way out, without a word.
    openAndType();
    boxes.answers = {QStringLiteral("Abbrechen")};
    QTest::keyClick(editor->RemarkEdit, Qt::Key_Escape);
    EXPECT_EQ(boxes.shown.size(), 5);
    EXPECT_TRUE(editor->isVisible());
    diskFull(false);
    QTest::keyClick(editor->RemarkEdit, Qt::Key_Escape);
    // The count has not moved: once the save succeeds no box may appear.
    EXPECT_EQ(boxes.shown.size(), 5);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(db.Service(nr)->Bemerkung, typed);
}

// A fetch of a submission page ends at the options' time-out also when the
// server drips its answer, ends when the user aborts it, and tells every
// failure with its reason in German.
TEST_F(Vendrel, AFetchEndsAtTheTimeOutAndSaysWhyInGerman)
{
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish); // orvanta's language does not matter
    // A process-wide option, kept here and restored in the last line of the test.
    const int timeOut = RegistryEintraege.IDTimeOut;
    RegistryEintraege.IDTimeOut = 1;
    test::LoopbackServer server;
    test::ServerReply drip = test::ServerReply::text(200, "OK", QByteArray(30, 'x'));
    drip.dripBytes = 1;
    // A byte arrives five times a second, so a limit on silence alone would never strike. Only one
    // on the whole fetch ends it after the 1 second set above.
    drip.dripIntervalMs = 200; // 6 s in all
    test::ServerReply broken = test::ServerReply::text(200, "OK", QByteArray(100000, 'x'));
    // The answer announces 100000 bytes and the connection breaks off after 100.
    broken.dropAfter = 100;
    test::ServerReply hanging;
    hanging.hang = true;
    server.setReply("/drip.html", drip);
    server.setReply("/broken.html", broken);
    server.setReply("/hang.html", hanging);
    server.setReply("/page.html", test::ServerReply::text(200, "OK", "<form></form>"));
    TDatenmodul db;
    TfrmHauptformular window(db);
    ASSERT_TRUE(window.FormShow());
    const int nr = db.AddService(QStringLiteral("Fetched"));
    TfrmEinlesen *editor = window.Einlesen();
    // Points the service at path, fetches it and returns the address, which the expected messages
    // name. Messages are cleared right before the fetch, so the list belongs to it alone.
    const auto fetch = [&](const char *path) {
        ServiceRecord s = *db.Service(nr);
        s.ManuellURL = server.url(QLatin1String(path));
        EXPECT_TRUE(db.UpdateService(s));
        editor->FormShow(nr);
        messages.clear();
        editor->HTMLVomWebExecute();
        return s.ManuellURL;
    };
    const QString cutShort = QStringLiteral("Die Seite %1 konnte nicht abgerufen werden:\n");
    QString url = fetch("/drip.html");
    EXPECT_EQ(messages.texts, QStringList{cutShort.arg(url) + QStringLiteral("Der Server hat nicht rechtzeitig geantwortet.")});
    url = fetch("/broken.html");
    EXPECT_EQ(messages.texts, QStringList{cutShort.arg(url) + QStringLiteral("Die Verbindung wurde unterbrochen.")});
    // The first part of a broken answer must not be kept as if it were the page.
    EXPECT_FALSE(QFileInfo::exists(TfrmEinlesen::CacheFilePath(nr)));
    // Neither a time-out nor a lost connection marks the service faulty; in the tests above a
    // server's error answer did.
    EXPECT_EQ(db.Service(nr)->Status, 0);

    // The wait box's Abort ends a fetch the server never answers, without a
    // word: clicked once the box is up and the server has the request.
    RegistryEintraege.IDTimeOut = 60;
    const int requestsBefore = server.requestCount();
    QTimer abort;
    QObject::connect(&abort, &QTimer::timeout, [&] {
        // Clicking before the request has arrived would test an abort of the connection instead of
        // the wait for an answer.
        if (server.requestCount() == requestsBefore)
            return;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *wait = qobject_cast<TfrmWaitDialog *>(top); wait && wait->isVisible()) {
                // Stopped before the click, so the handler cannot run again and click a box that
                // is already closing.
                abort.stop();
                QTest::mouseClick(wait->btnAbbruch, Qt::LeftButton);
            }
        }
    });
    abort.start(10);
    fetch("/hang.html");
    abort.stop();
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(editor->Fetching());

    // A page that cannot be kept names the file and why, in German.
    const QString cache = UserDatabaseFolder() + QStringLiteral("ManuellURLDateien");
    // The folder is replaced by a file of the same name, so the page arrives but has nowhere to
    // go.
    ASSERT_TRUE(QDir(cache).removeRecursively());
    {
        QFile inTheWay(cache);
        ASSERT_TRUE(inTheWay.open(QIODevice::WriteOnly));
    }
    fetch("/page.html");
    EXPECT_EQ(messages.texts, QStringList{QStringLiteral("Die Seite wurde abgerufen, konnte aber nicht gespeichert "
                                                         "werden:\n%1: der Ordner existiert nicht")
                                              .arg(TfrmEinlesen::CacheFilePath(nr))});
    RegistryEintraege.IDTimeOut = timeOut;
}

// The wait box of a fetch speaks German as the window does, and what the
// fetch has to say comes once the wait is over, never under the wait box.
TEST_F(Vendrel, AFetchSaysItsFailureWithNoWaitBoxOverIt)
{
    // Watches both kinds of box during one fetch: a timer reads the wait box's caption while the
    // server holds the answer back, and AnsweredBoxes notes whether a wait box was visible when
    // the message came.
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish); // orvanta's language does not matter
    test::LoopbackServer server;
    test::ServerReply page = test::ServerReply::text(200, "OK", "<form></form>");
    page.delayMs = 200; // long enough for the wait box to be looked at
    server.setReply("/page.html", page);
    TDatenmodul db;
    TfrmHauptformular window(db);
    ASSERT_TRUE(window.FormShow());
    const int nr = db.AddService(QStringLiteral("Fetched"));
    ServiceRecord s = *db.Service(nr);
    s.ManuellURL = server.url(QStringLiteral("/page.html"));
    ASSERT_TRUE(db.UpdateService(s));
    const QString cache = UserDatabaseFolder() + QStringLiteral("ManuellURLDateien");
    ASSERT_TRUE(QDir(cache).removeRecursively());
    {
        QFile inTheWay(cache); // the page cannot be kept
        ASSERT_TRUE(inTheWay.open(QIODevice::WriteOnly));
    }
    TfrmEinlesen *editor = window.Einlesen();
    editor->FormShow(nr);
    editor->show();

    QStringList abortCaptions;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        // Waiting for a request at the server makes sure that the caption is read during the fetch
        // itself.
        if (TfrmWaitDialog *wait = WaitDialogInstance(); wait && wait->isVisible() && server.requestCount() > 0)
            abortCaptions << wait->btnAbbruch->text();
    });
    look.start(10);
    // No answer is queued, so the message is closed by Escape.
    AnsweredBoxes boxes;
    editor->HTMLVomWebExecute();
    look.stop();
    // Without this check the test could pass its later parts although no wait box was ever seen.
    ASSERT_FALSE(abortCaptions.isEmpty());
    EXPECT_EQ(abortCaptions.first(), QStringLiteral("&Abbrechen"));
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown.at(0).startsWith(QStringLiteral("Die Seite wurde abgerufen, konnte aber nicht gespeichert")))
        << boxes.shown.at(0).toStdString();
    EXPECT_EQ(boxes.shownOverWait, QList<bool>{false});
    // After the fetch the wait box must be gone altogether, not merely hidden.
    EXPECT_EQ(WaitDialogInstance(), nullptr);
    editor->hide();
}

// The test submission ends at the options' time-out; a request that failed
// shows no reply, not even one an earlier run left.
TEST_F(Vendrel, ATestSubmissionEndsAtTheTimeOutAndShowsNoOldReply)
{
    const int timeOut = RegistryEintraege.IDTimeOut;
    RegistryEintraege.IDTimeOut = 1;
    test::LoopbackServer server;
    test::ServerReply drip = test::ServerReply::text(200, "OK", QByteArray(30, 'x'));
    drip.dripBytes = 1;
    // 30 bytes at 200 ms each make 6 seconds, well beyond the time-out of 1 second.
    drip.dripIntervalMs = 200;
    server.setReply("/drip", drip);
    TDatenmodul db;
    TfrmHauptformular window(db);
    ASSERT_TRUE(window.FormShow());
    const int nr = addMappedService(db, QStringLiteral("Dripping"), server.url(QStringLiteral("/drip")), QStringLiteral("P"));
    THttpTestForm *tester = window.TestForm();
    ASSERT_TRUE(tester->FormShow(nr));
    EXPECT_EQ(tester->Status1->text(), QStringLiteral("Zu übertragen: 1 Suchmaschine"));
    ASSERT_TRUE(QDir().mkpath(TestReplyFolder()));
    {
        // A reply from before lies under the very name this run would use. Showing that file
        // without looking at the result would pass it off as the new answer.
        QFile earlier(TestReplyFilePath(QStringLiteral("Dripping")));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("<html>an earlier reply</html>");
    }
    tester->StartExecute();
    EXPECT_TRUE(tester->LogMemo->toPlainText().endsWith(
        QStringLiteral("ReasonPhrase = Der Server hat nicht rechtzeitig geantwortet.\nRequestDone Error = 1")))
        << tester->LogMemo->toPlainText().toStdString();
    // Nothing opened and an empty reply field: the old file is used in neither place.
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(tester->ReplyMemo->toPlainText().isEmpty());

    db.AddService(QStringLiteral("Second"));
    ASSERT_TRUE(tester->FormShow(nr));
    // The number counts the services in the database, so it rises although the same service is
    // shown, and the word changes to its plural.
    EXPECT_EQ(tester->Status1->text(), QStringLiteral("Zu übertragen: 2 Suchmaschinen"));
    RegistryEintraege.IDTimeOut = timeOut;
}

// Escape (like Cancel and the title bar) in the category dialog asks before
// it drops a changed choice; kept, the choice is there on reopening.
TEST_F(Vendrel, TheCategoryDialogAsksBeforeEscapeDropsAChoice)
{
    // Opens the dialog three times on the same service: a changed choice first discarded, then
    // kept, and at last no change at all.
    TDatenmodul db;
    TfrmHauptformular window(db);
    ASSERT_TRUE(window.FormShow());
    const int nr = db.AddService(QStringLiteral("Categories"));
    ASSERT_TRUE(test::cacheServicePage(nr, test::kSubmissionPage));
    TfrmEinlesen *editor = test::analyseCachedPage(window, nr);
    editor->ChooseForm(1);
    editor->CategoryFieldBox->setCurrentIndex(0);
    // In the dialog: a choice by keyboard, then Escape; answered as queued.
    const auto escapeAfterChoosing = [&](bool choose, const QList<MsgButton> &answers) {
        bool visibleAfterEscape = false;
        int questions = 0;
        test::onNextModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<TKategorienDialog *>(modal);
            ASSERT_TRUE(dialog);
            auto *box = qobject_cast<QComboBox *>(dialog->Table->cellWidget(4, 2));
            ASSERT_TRUE(box);
            box->setFocus();
            if (choose) { // past "-- choose --", whose value is empty
                QTest::keyClick(box, Qt::Key_Down);
                QTest::keyClick(box, Qt::Key_Down);
            }
            messages.clear();
            // Queued before the key press, as the question is asked while the key is being
            // handled.
            messages.answers = answers;
            QTest::keyClick(box, Qt::Key_Escape);
            visibleAfterEscape = dialog->isVisible();
            // Taken before the clean-up below, whose own question must not be counted.
            questions = int(messages.texts.size());
            // When Cancel kept the dialog open it has to be closed here, or
            // KategorienZuweisenExecute would never return.
            if (dialog->isVisible()) {
                messages.answers = {MsgNo};
                dialog->reject();
            }
        });
        editor->KategorienZuweisenExecute();
        return std::pair{visibleAfterEscape, questions};
    };
    EXPECT_EQ(escapeAfterChoosing(true, {MsgCancel}), std::pair(true, 1)); // stays, then discarded
    EXPECT_TRUE(db.Categories(nr).isEmpty());
    EXPECT_EQ(escapeAfterChoosing(true, {MsgYes}), std::pair(false, 1)); // kept
    // One choice was made, but a row is stored for every category, those without a choice
    // included.
    ASSERT_EQ(db.Categories(nr).size(), kEditorCategoryCount);
    const QString kept = db.CategoryValues(nr).at(4);
    EXPECT_FALSE(kept.isEmpty());
    // No key changes the box this time, so reopening with the stored choice must not count as a
    // change either.
    EXPECT_EQ(escapeAfterChoosing(false, {}), std::pair(false, 0)); // nothing changed: nothing to ask
    EXPECT_EQ(db.CategoryValues(nr).at(4), kept);
    editor->hide();
}

// Land is saved when a code is chosen or the field is left, not at every
// letter: a database that refuses the save says so once, and every typed
// letter stays.
TEST_F(Vendrel, LandIsSavedWhenChosenOrLeftNotWhileTyping)
{
    TDatenmodul db;
    TfrmHauptformular window(db);
    ASSERT_TRUE(window.FormShow());
    const int nr = db.AddService(QStringLiteral("Land"));
    TfrmEinlesen *editor = window.Einlesen();
    editor->FormShow(nr);
    editor->show();
    QApplication::setActiveWindow(editor);
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    // A query on the same connection as the editor's, since query_only takes effect for its
    // connection alone: it makes writes fail while reads go on.
    QSqlQuery pragma(db.database());
    const auto refuseWrites = [&](bool refuse) {
        ASSERT_TRUE(pragma.exec(QStringLiteral("PRAGMA query_only = %1").arg(refuse ? 1 : 0)));
    };
    QLineEdit *land = editor->LandBox->lineEdit();
    const QString refused =
        QStringLiteral("Der Datensatz konnte nicht gespeichert werden: die Datenbank kann nur gelesen werden.");
    refuseWrites(true);
    messages.clear();
    land->setFocus();
    QTest::keyClicks(land, QStringLiteral("DE"));
    // Lets queued work run, so a save put off by an event would show its message before the check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(editor->LandBox->currentText(), QStringLiteral("DE"));
    // Return chooses the code and ends the field: one save, one message.
    QTest::keyClick(land, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !messages.texts.isEmpty(); }));
    QCoreApplication::processEvents();
    // Return both chooses the entry and ends the editing. Either could start a save, so the exact
    // list guards against a second message.
    EXPECT_EQ(messages.texts, QStringList{refused});
    EXPECT_EQ(editor->LandBox->currentText(), QStringLiteral("DE"));
    EXPECT_TRUE(db.Service(nr)->Land.isEmpty());

    // Stored once the database takes it: when the field is left, or when a
    // code is chosen from the list.
    refuseWrites(false);
    messages.clear();
    // Selects the "DE" that the refused save left in the field, so the new letters replace it.
    land->selectAll();
    QTest::keyClicks(land, QStringLiteral("AT"));
    QCoreApplication::processEvents();
    // Typing alone still stores nothing, now that the database would take it.
    EXPECT_TRUE(db.Service(nr)->Land.isEmpty());
    QTest::keyClick(land, Qt::Key_Tab);
    EXPECT_TRUE(QTest::qWaitFor([&] { return db.Service(nr)->Land == QStringLiteral("AT"); }));
    EXPECT_NE(QApplication::focusWidget(), land);
    editor->LandBox->setFocus();
    // Moves on to another entry of the list, which counts as choosing a code. The focus stays in
    // the field, so leaving it cannot be the cause of the save.
    QTest::keyClick(editor->LandBox, Qt::Key_Down);
    const QString chosen = editor->LandBox->currentText();
    EXPECT_NE(chosen, QStringLiteral("AT"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return db.Service(nr)->Land == chosen; }));
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(QLatin1Char('|')).toStdString();
    editor->hide();
}

namespace {

// Clicks the button of dialog that bears caption (with its Alt letter).
void clickButton(QWidget *dialog, const QString &caption)
{
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (button->text() == caption && button->isVisible()) {
            QTest::mouseClick(button, Qt::LeftButton);
            // Returns at once, as the click may have closed the dialog whose buttons are being
            // gone through.
            return;
        }
    }
    ADD_FAILURE() << "no button " << caption.toStdString();
}

} // namespace

// A full disk (here the process's file-size limit) is told once per action,
// in German whatever orvanta's language, naming what was not stored and why:
// the options, the keywords before "Schätzung bearbeiten", the keywords and
// the categories of "Kategorien zuweisen".
TEST_F(Vendrel, AFullDiskIsToldOncePerActionWithItsReason)
{
    LanguageDispatcher::instance().setActiveLanguage(LangFrench);
    TDatenmodul db;
    TfrmHauptformular window(db);
    ASSERT_TRUE(window.FormShow());
    const int nr = db.AddService(QStringLiteral("Full"));
    ASSERT_TRUE(test::cacheServicePage(nr, test::kSubmissionPage));
    TfrmEinlesen *editor = test::analyseCachedPage(window, nr);
    editor->ChooseForm(1);
    editor->CategoryFieldBox->setCurrentIndex(0);
    const QString tooBig = StringTable(QStringLiteral("global")).text(QStringLiteral("SaveFileTooBig"), LangGerman);
    // Optional, because the limit starts inside one callback and ends in another or after the
    // call; a plain object could not outlive the block that made it.
    std::optional<test::FileSizeLimit> fullDisk;

    // Options OK.
    messages.clear();
    test::onNextModal([&](QWidget *dialog) {
        // Set only now, when the dialog is open, so that just the saving by OK meets the full
        // disk.
        fullDisk.emplace(1);
        clickButton(dialog, QStringLiteral("&OK"));
    });
    editor->EinlesenOptionenExecute();
    fullDisk.reset();
    EXPECT_EQ(messages.texts,
              QStringList{QStringLiteral("Die Optionen konnten nicht gespeichert werden:\n%1: %2").arg(OptionsFilePath(), tooBig)});

    // "Kategorien zuweisen": learned keywords, then "Schätzung bearbeiten",
    // then OK.
    const QString keywordsNotSaved =
        QStringLiteral("Die Stichwörter konnten nicht gespeichert werden:\n%1: %2")
            .arg(UserDatabaseFolder() + QStringLiteral("Schaetzung/1Schaetzung.txt"), tooBig);
    QStringList beforeEditing;
    bool editorOpened = false;
    test::onNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<TKategorienDialog *>(modal);
        ASSERT_TRUE(dialog);
        // Gives the next step something to learn: without changed keywords there would be nothing
        // to save and no failure to tell.
        dialog->ChooseOption(0, 2); // category 1 learns its option's text
        messages.answers = {MsgYes};
        dialog->DatenInSchaetzungExecute();
        dialog->Table->setCurrentCell(6, 1);
        // The keyword editor opens as a second dialog on top of this one and blocks. The timer
        // recognizes it as the active modal widget that is not dialog, and closes it.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            QWidget *keywordEditor = QApplication::activeModalWidget();
            if (keywordEditor && keywordEditor != dialog && keywordEditor->isVisible()) {
                closer.stop();
                editorOpened = true;
                // Lifted before the editor closes, so that its closing cannot add a failure of its
                // own.
                fullDisk.reset();
                keywordEditor->close();
            }
        });
        closer.start(10);
        messages.clear();
        fullDisk.emplace(1);
        dialog->SchaetzungBearbeitenExecute();
        // Copied before the list is cleared again, so the two actions can be checked apart from
        // each other.
        beforeEditing = messages.texts;
        messages.clear();
        // The timer lifted the limit while the editor was open, so it has to be set again for the
        // OK.
        fullDisk.emplace(1);
        clickButton(dialog, QStringLiteral("&OK"));
    });
    editor->KategorienZuweisenExecute();
    fullDisk.reset();
    EXPECT_TRUE(editorOpened);
    EXPECT_EQ(beforeEditing.join(QLatin1Char('|')).toStdString(), keywordsNotSaved.toStdString());
    // Keywords and categories both fail here, but they share one message, the two parts divided by
    // an empty line.
    EXPECT_EQ(messages.texts.join(QLatin1Char('|')).toStdString(),
              (keywordsNotSaved + QStringLiteral("\n\nDie Kategorien konnten nicht gespeichert werden: %1.").arg(tooBig))
                  .toStdString());
    EXPECT_TRUE(db.Categories(nr).isEmpty());
    editor->hide();
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
}

// While orvanta holds the user database, a change is refused with a German
// message that says who holds it, whatever language orvanta speaks.
TEST_F(Vendrel, ADatabaseHeldByOrvantaIsToldInGerman)
{
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
    TDatenmodul db;
    TfrmHauptformular window(db);
    ASSERT_TRUE(window.FormShow());
    const int nr = db.AddService(QStringLiteral("Held"));
    ASSERT_TRUE(test::cacheServicePage(nr, test::kSubmissionPage));
    TfrmEinlesen *editor = test::analyseCachedPage(window, nr);
    editor->ChooseForm(1);
    // The mapping is estimated before the database is held, so that only the storing of it can
    // fail below.
    editor->FelderSchaetzenExecute();
    const QString orvanta = QStringLiteral("orvanta-holds-it");
    // A second connection with exclusive access, under its own name, plays the other program. It
    // is closed again before the database is read at the end.
    ASSERT_TRUE(OpenServiceDatabase(orvanta, UserDatabaseFolder(), DatabaseAccess::Exclusive));
    const QString held = QStringLiteral(
        "die Datenbank wird gerade von einem anderen Programm benutzt: von Veltrane! (orvanta), solange es mit der "
        "benutzerdefinierten Datenbank arbeitet, oder von einem zweiten Start des Editors. Beenden Sie das andere "
        "Programm und versuchen Sie es erneut");
    const struct {
        const char *what;
        std::function<void()> act;
        QString told;
    } cases[] = {
        {"+ in the list",
         [&] {
             test::onNextModal([](QWidget *dialog) {
                 QWidget *name = focusOnceActive(dialog);
                 ASSERT_TRUE(name);
                 QTest::keyClicks(name, QStringLiteral("Neu"));
                 QTest::keyClick(name, Qt::Key_Return);
             });
             window.InsertService();
         },
         QStringLiteral("Der Suchdienst konnte nicht angelegt werden: %1.")},
        {"fields taken over",
         [&] {
             messages.answers = {MsgYes};
             editor->FelderUebernehmenExecute();
         },
         QStringLiteral("Die Felder konnten nicht gespeichert werden: %1.")},
        {"text stripped from the categories",
         [&] {
             editor->StripEdit->setText(QStringLiteral("x"));
             editor->TextInKatLoeschenExecute();
         },
         QStringLiteral("Der Text konnte nicht aus den Kategorien entfernt werden: %1.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        c.act();
        ASSERT_FALSE(messages.texts.isEmpty());
        // The last message is compared because taking over the fields asks a question first. The
        // reason is the same for the three actions; only the words around it differ.
        EXPECT_EQ(messages.texts.last(), c.told.arg(held));
        EXPECT_EQ(messages.types.last(), MsgType::Error);
    }
    CloseServiceDatabase(orvanta);
    // Read after the lock is gone: neither the new service nor the fields were stored, not even in
    // part.
    EXPECT_EQ(db.Count(), 1);
    EXPECT_TRUE(db.Fields(nr).isEmpty());
    editor->hide();
}

// What vendrel reads or writes beside the database is refused or reported in
// German too, whatever language orvanta speaks: a local page it cannot read,
// a reply of the test submission it cannot keep (under the service's name
// and then as "HttpTst.htm").
TEST_F(Vendrel, FilesRefusedOrNotKeptAreToldInGerman)
{
    LanguageDispatcher::instance().setActiveLanguage(LangFrench);
    test::LoopbackServer server;
    server.setReply("/add", test::ServerReply::text(200, "OK", "<html>Thanks</html>"));
    TDatenmodul db;
    TfrmHauptformular window(db);
    ASSERT_TRUE(window.FormShow());

    // A folder with the name of a page: its name looks right, so it has to be the kind of file
    // that is checked.
    const QString folder = root.filePath(QStringLiteral("page.html"));
    ASSERT_TRUE(QDir().mkpath(folder));
    TfrmEinlesen *editor = window.Einlesen();
    editor->FormShow(db.AddService(QStringLiteral("Local")));
    messages.clear();
    editor->HtmlDateiExecute(folder);
    EXPECT_EQ(messages.texts, QStringList{QStringLiteral("%1 wurde nicht gelesen: Es ist keine gewöhnliche Datei, sondern "
                                                         "ein Gerät, eine Pipe oder ein Ordner.")
                                              .arg(folder)});
    editor->hide();

    const int nr = addMappedService(db, QStringLiteral("Reply"), server.url(QStringLiteral("/add")), QStringLiteral("P"));
    QDir(TestReplyFolder()).removeRecursively();
    // The path of the folder ends in a slash, which is dropped to create a file of that name.
    // Neither the named reply file nor the default one can then be written.
    test::writeFile(TestReplyFolder().chopped(1), "in the way");
    THttpTestForm *tester = window.TestForm();
    ASSERT_TRUE(tester->FormShow(nr));
    messages.clear();
    tester->StartExecute();
    const QString noFolder = QStringLiteral("Error opening file: %1: der Ordner existiert nicht");
    const QStringList log = tester->LogMemo->toPlainText().split(QLatin1Char('\n'));
    const qsizetype first = log.indexOf(noFolder.arg(TestReplyFilePath(QStringLiteral("Reply"))));
    ASSERT_GE(first, 0) << log.join(QLatin1Char('|')).toStdString();
    // Three lines in a row: the failure under the service's name, the switch to the default name,
    // and the failure there. An empty service name gives the path of that default file.
    EXPECT_EQ(log.mid(first, 3), (QStringList{noFolder.arg(TestReplyFilePath(QStringLiteral("Reply"))),
                                              QStringLiteral("Using default file name: HttpTst.htm"),
                                              noFolder.arg(TestReplyFilePath(QString()))}));
    // Failures to keep the reply go to the log alone, so no box may appear, and without a file
    // there is nothing to open.
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(opened.isEmpty());
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
}
