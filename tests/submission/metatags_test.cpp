/*
 * Drives the META tag page, its import and URL dialogs, the explorer that inserts tags into web
 * pages and the file list box as a user would, through keys, clicks, drops and menu actions.
 * Fixtures build a temporary data root with the widgets on top; file choices, message box answers
 * and URLs are queued or replaced before the action, because the action asks for them while it
 * runs. Results are then read back from the widgets, the recorded messages and the bytes on disk.
 * The active language belongs to a shared dispatcher, so a test that switches it sets English
 * again before it ends.
 */
#include "submission/metatagsunit.h"

#include "common/stringtable.h"
#include "data/projectdata.h"
#include "shell/filechooser.h"
#include "submission/engine/metatagdaten.h"
#include "submission/importierenunit.h"
#include "submission/metatagdata.h"
#include "submission/metatagexplorer.h"
#include "submission/mtfilelistbox.h"
#include "support/fakevolumes.h"
#include "support/loopbackserver.h"
#include "support/messagerecorder.h"
#include "support/screenshot.h"
#include "support/tempdataroot.h"
#include "ui/datebox.h"
#include "ui/dirtree.h"
#include "ui/histeditunit.h"
#include "ui/uitest.h"
#include "ui/vtkategorien.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTextCursor>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace vt;
using vt::test::FakeVolumeSource;
using vt::test::LoopbackServer;
using vt::test::MessageRecorder;
using vt::test::ServerReply;

namespace {

// Stands in for the file dialogs. Answers are handed out front to back, one for each open or save
// request, so a test that triggers two dialogs must queue two paths. Once the queue is empty a
// request gets a null string.
class ScriptedChooser : public IFileChooser
{
public:
    QStringList answers;
    QStringList titles;
    QString OpenFile(QWidget *, const QString &title, const QString &, const QString &) override { return next(title); }
    QString SaveFile(QWidget *, const QString &title, const QString &, const QString &) override { return next(title); }

private:
    QString next(const QString &title)
    {
        // The title is kept even when no answer is left, so the list counts requests rather than
        // answered requests.
        titles << title;
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
};

// The page's view of the application. It gives out pointers and references to its own members, so
// a test can prepare the project and the chooser before an action and read them afterwards, and it
// must outlive the page that uses it. Assigning a new value to the project keeps its address
// valid.
class Host : public IMetaTagsHost
{
public:
    TVTProjectData project;
    ScriptedChooser chooser;
    QList<int> sections;
    TVTProjectData *CurrentProject() override { return &project; }
    void ShowSection(int section) override { sections << section; }
    // Status texts are dropped on purpose, so nothing here can check them.
    void SetStatusText(const QString &) override {}
    IFileChooser &FileChooser() override { return chooser; }
};

// Replaces the whole file, since WriteOnly truncates; tests use that to put a page back to its
// first state. The bytes go out without newline translation, so CRLF and LF in the argument reach
// the disk as given. A failed assertion leaves only this helper, not the calling test.
void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// An unreadable file and an empty one both give an empty array, so compare the result with known
// content rather than testing it for emptiness.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Member order matters: the data root comes first and so is destroyed last, and the host exists
// before the page that is given its address. Members of the page itself are reached directly by
// the tests.
struct PageFixture {
    test::TempDataRoot root;
    MessageRecorder messages;
    Host host;
    tfrmmetatags page{&host};
    PageFixture() { page.resize(640, 470); }
};

// Drops a dragged source on a row of a file list, as the mouse would.
bool dropOn(TMTFileListBox *list, int row, const QString &source)
{
    // The events below carry only a raw pointer to this data, so it has to stay alive until the
    // drop has been delivered.
    std::unique_ptr<QMimeData> data(TMTFileListBox::SourceMimeData(source));
    // visualItemRect answers in viewport coordinates, which is why the events go to the viewport
    // and not to the list. The row must exist, since item() gives null for one out of range.
    const QPoint at = list->visualItemRect(list->item(row)).center();
    QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &move);
    // Drag events start out ignored, so an accepted move means the list agreed to it. As in a real
    // drag, a refused move ends the attempt and no drop is sent.
    if (!move.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &drop);
    return drop.isAccepted();
}

} // namespace

TEST(MetaTagsPage, FillsFromTheWebsiteDetails)
{
    PageFixture f;
    f.page.EditAutor->setText("Kept");
    f.host.project.ProjektDetails.setCompany("ACME");
    f.host.project.ProjektDetails.setCategory(-1);
    f.host.project.ProjektDetails.setwebtype(2); // government
    f.messages.answers = {MsgYes};
    f.page.FillFromProject(&f.host.project);
    // value(0) gives an empty string when no message was recorded, so the check fails cleanly
    // instead of reading past the end of the list.
    EXPECT_TRUE(f.messages.texts.value(0).startsWith("Overwrite current meta tags?"));
    EXPECT_EQ(f.page.EditAutor->text(), "Kept");
    EXPECT_EQ(f.page.EditHerausgeber->text(), "ACME");
    EXPECT_EQ(f.page.EditCopyright->text(), "ACME");
    EXPECT_EQ(f.page.ComboBoxSeitentyp->currentText(), "Government/authorities");

    // Nothing to take: the user is offered the details page.
    TVTProjectData empty;
    empty.ProjektDetails.setCategory(-1);
    empty.ProjektDetails.setwebtype(-1);
    f.messages.clear();
    // Two questions come in this order: the first yes allows the overwriting, the second accepts
    // the offer to go to the details. That is why the text checked below is the one at index 1.
    f.messages.answers = {MsgYes, MsgYes};
    f.page.FillFromProject(&empty);
    EXPECT_TRUE(f.messages.texts.value(1).startsWith("No data could be imported"));
    // Compares the whole list, so the section must have been requested exactly once, and the first
    // fill above must have requested none.
    EXPECT_EQ(f.host.sections, QList<int>{1});
}

// Details longer than their tags allow, taken from the current details or a
// details file, are kept whole and marked, as from a META-tag file or a page.
TEST(MetaTagsPage, OverLongDetailsAreMarkedFromEitherSource)
{
    // Source 0 reads the current project and source 1 a details file. Each pass builds its own
    // fixture, so no text or mark from the first can satisfy the checks of the second.
    for (const int source : {0, 1}) {
        SCOPED_TRACE(source);
        PageFixture f;
        TProjektDetails &d = f.host.project.ProjektDetails;
        d.setFirstLastNameWebMaster(QString(100, 'w'));
        d.setCompany(QStringLiteral("ACME"));
        d.setDescriptionLong(QString(300, 'd'));
        // Fifteen keys of 30 characters, from "bbb..." to "ppp...", make 450 characters before
        // separators are counted. Each key is modest on its own; only the joined keyword text
        // passes the limit of 256.
        for (int i = 1; i <= 15; ++i)
            d.setKey(i, QString(30, QChar(u'a' + i)));
        if (source == 1) {
            // The details must be copied into the container before the project is replaced,
            // because d refers to the project's own member and is reset along with it. With the
            // project emptied, the texts found on the page can only have come from the file.
            TVTProjectContainer container;
            container.FileName = f.root.filePath("long.sit");
            container.Add().ProjektDetails = d;
            ASSERT_TRUE(container.Save());
            f.host.project = TVTProjectData();
            f.host.chooser.answers = {container.FileName};
        }
        f.page.ImportFrom(source);
        EXPECT_EQ(f.page.EditAutor->text(), QString(100, 'w'));
        EXPECT_EQ(f.page.MemoBeschreibung->toPlainText(), QString(300, 'd'));
        EXPECT_TRUE(f.page.Timer1.isActive());
        // Calling the tick by hand brings the marks up to date without running the event loop for
        // the timer's interval.
        f.page.Timer1Timer();
        // The casts give all list elements one type; a braced list of different widget pointer
        // types could not be deduced by the loop.
        for (QWidget *w : {static_cast<QWidget *>(f.page.EditAutor), static_cast<QWidget *>(f.page.MemoKeys),
                           static_cast<QWidget *>(f.page.MemoBeschreibung)})
            EXPECT_TRUE(f.page.IsMarked(w)) << w->objectName().toStdString();
        // "ACME" fits its field, so it shows that marks are set per field and not on the whole
        // page after one long value.
        EXPECT_FALSE(f.page.IsMarked(f.page.EditHerausgeber));
    }
}

TEST(MetaTagsPage, GeneratesSavesAndLoads)
{
    PageFixture f;
    // With nothing filled in, generating gives a message and leaves the output empty rather than
    // writing tags without content.
    f.page.GenerierenExecute();
    EXPECT_EQ(f.messages.texts.value(0), "To complete the desired process, enter at least one meta tag!");
    EXPECT_TRUE(f.page.MemoAusgabe->toPlainText().isEmpty());

    f.page.EditAutor->setText("Ann");
    f.page.MemoKeys->setPlainText("one, two");
    f.page.ComboBoxIndizierung->setCurrentIndex(1);
    f.page.GenerierenExecute();
    // The keyword text gains a space before the closing quote, "one, two ", which the load further
    // down does not bring back. Index 1 of the robots choice stands for INDEX,NOFOLLOW.
    EXPECT_EQ(f.page.MemoAusgabe->toPlainText(),
              "<META NAME=\"author\" CONTENT=\"Ann\">\n<META NAME=\"keywords\" CONTENT=\"one, two \">\n"
              "<META NAME=\"robots\" CONTENT=\"INDEX,NOFOLLOW\">");

    // A save that fails adds nothing to the project.
    f.host.chooser.answers = {f.root.filePath("missing/dir/a.mtg")};
    f.messages.clear();
    // The folder in the queued path was never created, so the file cannot be opened for writing.
    // The user gets one message, and the project stays both without an entry and unmodified.
    f.page.SpeichernExecute();
    EXPECT_EQ(f.host.project.TextFiles.Count(), 0);
    EXPECT_FALSE(f.host.project.Geaendert);
    EXPECT_EQ(f.messages.texts.size(), 1);

    const QString file = f.root.filePath("tags.mtg");
    // Each save asks the chooser anew, so the path is queued twice to save over the same file.
    f.host.chooser.answers = {file, file};
    f.page.SpeichernExecute();
    f.page.SpeichernExecute(); // the same file again: one entry
    // An assertion, not an expectation, because the lines after it read entry 0.
    ASSERT_EQ(f.host.project.TextFiles.Count(), 1);
    EXPECT_EQ(f.host.project.TextFiles.GetItem(0).Title, "tags.mtg");
    EXPECT_EQ(f.host.project.TextFiles.GetItem(0).FilePath, file);
    EXPECT_TRUE(f.host.project.Geaendert);

    // All three inputs are emptied before the load, so the values checked afterwards must have
    // come from the file and cannot be leftovers.
    f.page.EditAutor->clear();
    f.page.MemoKeys->clear();
    f.page.ComboBoxIndizierung->setCurrentIndex(-1);
    f.host.chooser.answers = {file};
    f.page.LadenExecute();
    EXPECT_EQ(f.page.EditAutor->text(), "Ann");
    EXPECT_EQ(f.page.MemoKeys->toPlainText(), "one, two");
    EXPECT_EQ(f.page.ComboBoxIndizierung->currentIndex(), 1);
}

TEST(MetaTagsPage, ImportsFilesAndMarksOverLongValues)
{
    PageFixture f;
    const QString html = f.root.filePath("page.html");
    // The description is 300 characters, over the limit, and the author is short but written with
    // entities. The decoded "<b>Bo" must show up as literal text in the field.
    write(html, "<html><head><meta name=\"description\" content=\"" + QByteArray(300, 'd')
                    + "\"><meta name=\"author\" content=\"&lt;b&gt;Bo\"></head></html>");
    f.host.chooser.answers = {html};
    f.page.ImportFrom(2);
    EXPECT_EQ(f.page.EditAutor->text(), "<b>Bo"); // plain text, never markup
    EXPECT_TRUE(f.page.Timer1.isActive());
    f.page.Timer1Timer();
    EXPECT_TRUE(f.page.IsMarked(f.page.MemoBeschreibung));
    EXPECT_FALSE(f.page.IsMarked(f.page.EditAutor));
    // At 255 characters the text fits again. The next tick takes the mark away and, with no
    // over-long field left, stops the timer.
    f.page.MemoBeschreibung->setPlainText(QString(255, 'd'));
    f.page.Timer1Timer();
    EXPECT_FALSE(f.page.IsMarked(f.page.MemoBeschreibung));
    EXPECT_FALSE(f.page.Timer1.isActive());

    // A details file without a project: a message, no crash, nothing changed.
    const QString sit = f.root.filePath("empty.sit");
    // A file of zero bytes yields no project to read details from. The author from the previous
    // import must still be there after the one message.
    write(sit, "");
    f.host.chooser.answers = {sit};
    f.messages.clear();
    f.page.ImportFrom(1);
    EXPECT_EQ(f.messages.texts.size(), 1);
    EXPECT_EQ(f.page.EditAutor->text(), "<b>Bo");

    // A page beyond the size cap is refused unread, with the reason.
    QFile huge(f.root.filePath("huge.html"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // Resizing gives the file its length without writing content. One byte past the cap is enough
    // for the refusal, so the test also pins where the limit lies.
    ASSERT_TRUE(huge.resize(kMaxMetaTagFileBytes + 1));
    huge.close();
    f.host.chooser.answers = {huge.fileName()};
    f.messages.clear();
    f.page.ImportFrom(2);
    ASSERT_EQ(f.messages.texts.size(), 1);
    EXPECT_TRUE(f.messages.texts[0].contains("larger than 8 MB")) << f.messages.texts[0].toStdString();
}

// Typing limits hold for keys, pastes and drops, never for values the page
// loads: those come back whole when saved, and over-long ones are marked.
TEST(MetaTagsPage, LimitsTypingButKeepsLoadedValuesWhole)
{
    PageFixture f;
    // Both lengths are above what the combos take from typing. A plain maxLength on the line edits
    // would cut these texts in setEditText, so the typing limit has to be applied to input alone.
    const QString pageType(100, 'p'), audience(90, 'a');
    f.page.ComboBoxSeitentyp->setEditText(pageType);
    f.page.ComboBoxZielgruppe->setEditText(audience);
    f.page.MemoBeschreibung->setPlainText(QString(300, 'd'));
    const QString file = f.root.filePath("long.mtg");
    f.host.chooser.answers = {file, file};
    f.page.SpeichernExecute();
    // Cleared so that the whole texts seen after the load prove the file kept them uncut.
    f.page.ComboBoxSeitentyp->setEditText(QString());
    f.page.ComboBoxZielgruppe->setEditText(QString());
    f.page.MemoBeschreibung->clear();
    f.page.LadenExecute();
    EXPECT_EQ(f.page.ComboBoxSeitentyp->currentText(), pageType);
    EXPECT_EQ(f.page.ComboBoxZielgruppe->currentText(), audience);
    EXPECT_EQ(f.page.MemoBeschreibung->toPlainText(), QString(300, 'd'));
    EXPECT_TRUE(f.page.Timer1.isActive());
    f.page.Timer1Timer();
    for (QWidget *w : std::initializer_list<QWidget *>{f.page.ComboBoxSeitentyp, f.page.ComboBoxZielgruppe,
                                                       f.page.MemoBeschreibung})
        EXPECT_TRUE(f.page.IsMarked(w)) << w->objectName().toStdString();

    // Typed into the combo's edit: at most 64.
    f.page.ComboBoxSeitentyp->setEditText(QString());
    // Of 70 keys sent, the last 6 must have no effect.
    QTest::keyClicks(f.page.ComboBoxSeitentyp->lineEdit(), QString(70, 'x'));
    EXPECT_EQ(f.page.ComboBoxSeitentyp->currentText(), QString(64, 'x'));

    // The memos: a paste, a drop and keys stop at 256; a loaded longer text
    // may be edited but not lengthened.
    QPlainTextEdit *memo = f.page.MemoKeys;
    // 250 characters leave room for 6 before the limit of 256, so of the 20 pasted ones the first
    // 6 go in and 14 are dropped. The paste is shortened, not refused as a whole.
    memo->setPlainText(QString(250, 'k'));
    memo->moveCursor(QTextCursor::End);
    QMimeData pasted;
    pasted.setText(QString(20, 'v'));
    QGuiApplication::clipboard()->setText(QString(20, 'v'));
    memo->paste();
    EXPECT_EQ(memo->toPlainText(), QString(250, 'k') + QString(6, 'v'));

    // The same sum for a drop: 250 + 6 = 256. Where the text lands depends on the position under
    // the pointer, so the length and the number of "v" are checked instead of the exact text.
    memo->setPlainText(QString(250, 'k'));
    const QPoint at = memo->viewport()->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &pasted, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(memo->viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &pasted, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(memo->viewport(), &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &pasted, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(memo->viewport(), &drop);
    EXPECT_EQ(memo->toPlainText().size(), 256);
    EXPECT_EQ(memo->toPlainText().count(QLatin1Char('v')), 6);

    // For a text already over the limit its current length is the ceiling. At 300, "zz" changes
    // nothing; Backspace makes it 299, and from then on 299 is the most it can hold, so "zz" is
    // refused again.
    memo->setPlainText(QString(300, 'k'));
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, QStringLiteral("zz"));
    EXPECT_EQ(memo->toPlainText(), QString(300, 'k'));
    QTest::keyClick(memo, Qt::Key_Backspace); // shorter now, and no longer than that
    QTest::keyClicks(memo, QStringLiteral("zz"));
    EXPECT_EQ(memo->toPlainText(), QString(299, 'k'));
}

TEST(MetaTagsPage, ImportsFromAServedPage)
{
    PageFixture f;
    LoopbackServer server;
    server.setReply("/home.html",
                    ServerReply::text(200, "OK", "<html><head><meta name=\"keywords\" content=\"web, loop\"></head></html>"));
    // Replacing ChooseURL keeps the URL dialog from opening, so the import runs straight through
    // with this address.
    f.page.ChooseURL = [&] { return server.url("/home.html"); };
    f.page.ImportFrom(3);
    EXPECT_EQ(f.page.MemoKeys->toPlainText(), "web, loop");

    // No reply was set for this path, so the server answers 404, and the message has to carry both
    // the number and its reason phrase.
    f.page.ChooseURL = [&] { return server.url("/gone.html"); };
    f.page.ImportFrom(3);
    EXPECT_EQ(f.messages.texts.last(), "Please ensure that you are connected to the Internet.\rError code: 404 (Not Found).");

    // A reply that breaks off after its status line, and redirects without
    // end: the cause, not the status line that came first.
    ServerReply cut;
    // The header promises 1000 bytes but only the 12 of "<html><head>" follow before the
    // connection closes. Judged by the status line alone this would pass as a success.
    cut.raw = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n<html><head>";
    server.setReply("/cut.html", cut);
    // The address redirects to itself, so following it can end only through the page's own limit,
    // which the expected message gives as 10.
    server.setReply("/loop.html", ServerReply::redirect(302, "/loop.html"));
    f.page.ChooseURL = [&] { return server.url("/cut.html"); };
    f.page.ImportFrom(3);
    EXPECT_EQ(f.messages.texts.last(),
              "Please ensure that you are connected to the Internet.\rThe connection was interrupted.");
    // German is active only for this import, which shows that the message is made in the language
    // of the moment and that its umlaut survives.
    LanguageDispatcher::instance().setActiveLanguage(LangGerman);
    f.page.ChooseURL = [&] { return server.url("/loop.html"); };
    f.page.ImportFrom(3);
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
    EXPECT_TRUE(f.messages.texts.last().endsWith("\rMehr als 10 Weiterleitungen: Die Adresse führt zu keiner Seite."))
        << f.messages.texts.last().toStdString();

    // No reply at all: the network's own words take the place of a reason.
    const QString closed = server.url("/");
    server.stop();
    f.page.ChooseURL = [&] { return closed; };
    f.page.ImportFrom(3);
    EXPECT_EQ(f.messages.texts.last(),
              "Please ensure that you are connected to the Internet.\rThe server refused the connection.");

    // Cancel in the URL dialog fetches nothing.
    const int before = f.messages.texts.size();
    // An empty URL is what the page gets for a cancelled dialog. The unchanged message count shows
    // that cancelling is not reported as a failed import.
    f.page.ChooseURL = [] { return QString(); };
    f.page.ImportFrom(3);
    EXPECT_EQ(f.messages.texts.size(), before);
}

TEST(MetaTagsPage, TheUrlDialogTakesTypingAndEnterConfirmsEvenWhenEmpty)
{
    test::TempDataRoot root;
    MessageRecorder messages;
    // Blanks alone come back as an empty string, and Enter must close the dialog in all three
    // cases, so an empty field is no reason to keep it open.
    const struct {
        const char *typed;
        const char *returned;
    } cases[] = {{"", ""}, {"   ", ""}, {"http://www.example.org/", "http://www.example.org/"}};
    for (const auto &c : cases) {
        bool closedByEnter = false;
        // Must be set up before AskForURL, which blocks in the dialog's modal loop; the callback
        // runs inside that loop and is what lets the call return.
        test::onNextModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<tfrmopenurldlg *>(modal);
            ASSERT_TRUE(dialog);
            // The dialog opens with the focus in the field: typing goes there.
            dialog->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
            QWidget *focus = dialog->focusWidget();
            ASSERT_EQ(focus, dialog->HistoryEdit1);
            QTest::keyClicks(focus, QString::fromLatin1(c.typed));
            QTest::keyClick(focus, Qt::Key_Return);
            // Noted before the fallback below, because rejecting also hides the dialog. The
            // fallback ends a dialog that ignored Enter, so the test fails instead of hanging.
            closedByEnter = !dialog->isVisible();
            if (!closedByEnter)
                dialog->reject();
        });
        EXPECT_EQ(AskForURL(QStringLiteral("MT")), QString::fromLatin1(c.returned)) << c.typed;
        EXPECT_TRUE(closedByEnter) << c.typed;
    }
}

// The source chooser opens on the chosen source, so the arrow keys move the
// choice itself and Enter takes the one shown.
TEST(MetaTagsPage, TheSourceChooserIsWorkedByArrowKeys)
{
    test::TempDataRoot root;
    tfrmmetatagsimportieren dialog;
    dialog.SetItemIndex(2);
    // Registered before exec(), since exec() does not return until the callback has closed the
    // dialog.
    test::onNextModal([&](QWidget *) {
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        EXPECT_EQ(dialog.focusWidget(), dialog.Items[2]);
        if (QWidget *focus = dialog.focusWidget()) {
            QTest::keyClick(focus, Qt::Key_Down);
            // The focus is looked up again because Down has moved it from item 2 to item 3; Enter
            // has to go to the newly chosen button.
            QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
        }
        // If Enter did not close it, rejecting ends exec() and the expectation on Accepted fails,
        // rather than the test waiting forever.
        if (dialog.isVisible())
            dialog.reject();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.ItemIndex(), 3);
}

// Tab leads out of the output memo (no tab character) on to the tool bar,
// whose buttons each take the focus in turn.
TEST(MetaTagsPage, TabLeadsFromTheOutputThroughTheToolBar)
{
    PageFixture f;
    // The window must be shown and active, as there is no application focus widget to send Tab to
    // otherwise.
    f.page.show();
    f.page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.page));
    f.page.MemoAusgabe->setPlainText("<META>");
    f.page.MemoAusgabe->setFocus();
    QList<QWidget *> reached;
    // The first six presses should land on the tool bar's buttons. The seventh shows where the
    // focus goes next and is left out of the comparison.
    for (int i = 0; i < 7; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << QApplication::focusWidget();
    }
    EXPECT_EQ(f.page.MemoAusgabe->toPlainText(), "<META>");
    QList<QWidget *> buttons;
    // Taken from the tool bar's actions in their own order, so the check follows the bar: a button
    // added, removed or moved there changes what is expected here.
    for (QAction *a : f.page.ToolBarMetaTags->actions())
        buttons << f.page.ToolBarMetaTags->widgetForAction(a);
    EXPECT_EQ(reached.mid(0, 6), buttons);
}

TEST(MetaTagsPage, FollowsTheLanguageAndLooksRight)
{
    PageFixture f;
    f.page.EditAutor->setText("Ann Example");
    f.page.MemoKeys->setPlainText("one, two");
    // Chosen by index, so the entry is expected to stay selected while its text changes to
    // "Kommerziell" and back to "Commercial".
    f.page.ComboBoxSeitentyp->setCurrentIndex(1);
    f.page.GenerierenExecute();
    f.page.show();
    test::saveScreenshot(&f.page, "metatags_en");
    LanguageDispatcher::instance().setActiveLanguage(LangGerman);
    EXPECT_EQ(f.page.grpGenerator->title(), "META-Tag-Generator");
    EXPECT_EQ(f.page.ComboBoxSeitentyp->currentText(), "Kommerziell");
    EXPECT_EQ(f.page.Speichern->text(), "S&peichern");
    // The tool bar's button shows its Alt letter in the new language.
    auto *save = qobject_cast<QToolButton *>(f.page.ToolBarMetaTags->widgetForAction(f.page.Speichern));
    ASSERT_TRUE(save);
    EXPECT_EQ(save->text(), "S&peichern");
    test::saveScreenshot(&f.page, "metatags_de");
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
    EXPECT_EQ(f.page.ComboBoxSeitentyp->currentText(), "Commercial");
}

// The explorer over two fake "volumes" holding a site and its META tags.
struct ExplorerFixture {
    test::TempDataRoot root;
    MessageRecorder messages;
    QString site = QDir::cleanPath(root.filePath("site"));
    QString tags = QDir::cleanPath(root.filePath("tags"));
    FakeVolumeSource volumes;

    ExplorerFixture()
    {
        // The subfolder holds nothing; it is there so that a file list which wrongly showed
        // folders would be noticed.
        QDir().mkpath(site + "/sub");
        QDir().mkpath(tags);
        write(site + "/index.html", "<html><head><title>t</title></head><body></body></html>\n");
        write(site + "/about.HTM", "<html><head></head></html>\n");
        write(site + "/notes.txt", "x");
        // This tag file ends its line with CRLF while the pages use LF, so an insertion shows
        // which line ending wins.
        write(tags + "/a.mtg", "<META NAME=\"author\" CONTENT=\"Ann\">\r\n");
        write(tags + "/old.htm", "<html><head><meta name=\"keywords\" content=\"k\"></head></html>");
        // One fixed volume rooted at the temporary folder holds both site and tags, which lets
        // both folder trees reach them without touching the machine's real drives.
        volumes.SetVolumes({{QFileInfo(root.path()).canonicalFilePath(), "Data", TVolumeKind::Fixed}});
    }
};

TEST(MetaTagExplorer, InsertsByDragAndDrop)
{
    ExplorerFixture f;
    tfrmmtexplorer explorer(nullptr, &f.volumes);
    explorer.resize(790, 560);
    explorer.show();
    // The folders are chosen first because the file lists take their content from the folder
    // selected in their tree.
    ASSERT_TRUE(explorer.StShellTreeViewZiel->SetSelectedDir(f.site));
    ASSERT_TRUE(explorer.StShellTreeViewQuelle->SetSelectedDir(f.tags));
    // Files only, "*.htm" taking ".html" too, in any case.
    QStringList targets;
    for (int i = 0; i < explorer.FileListZiel->count(); ++i)
        targets << explorer.FileListZiel->item(i)->text();
    EXPECT_EQ(targets, (QStringList{"about.HTM", "index.html"}));
    EXPECT_EQ(explorer.FileListQuelle->count(), 2);
    test::saveScreenshot(&explorer, "mtexplorer_en");

    const int index = explorer.FileListZiel->findItems("index.html", Qt::MatchExactly).first()->listWidget()->row(
        explorer.FileListZiel->findItems("index.html", Qt::MatchExactly).first());
    const QString page = f.site + "/index.html";
    const QByteArray before = readAll(page);

    // The drop itself is accepted; the answer no stops only the writing, so the page must be the
    // same byte for byte.
    f.messages.answers = {MsgNo};
    ASSERT_TRUE(dropOn(explorer.FileListZiel, index, f.tags + "/a.mtg"));
    EXPECT_TRUE(f.messages.texts.value(0).startsWith("Insert meta tags from file " + f.tags + "/a.mtg into " + page));
    EXPECT_EQ(readAll(page), before);

    f.messages.answers = {MsgYes};
    ASSERT_TRUE(dropOn(explorer.FileListZiel, index, f.tags + "/a.mtg"));
    // The tags go directly behind <head> on a line of their own, and the CRLF of the tag file has
    // become the LF that the page uses.
    EXPECT_EQ(readAll(page), "<html><head>\n<META NAME=\"author\" CONTENT=\"Ann\">\n<title>t</title></head><body></body></html>\n");

    // A file dropped onto itself.
    f.messages.clear();
    ASSERT_TRUE(dropOn(explorer.FileListZiel, index, page));
    EXPECT_EQ(f.messages.texts, QStringList{"Source and target file must not be identical!"});

    // A dragged file that is gone is not accepted.
    EXPECT_TRUE(dropOn(explorer.FileListZiel, index, f.tags + "/none.mtg")); // the list accepts, the insertion refuses
    EXPECT_TRUE(f.messages.texts.last().startsWith("The file " + f.tags + "/none.mtg cannot be read"));

    LanguageDispatcher::instance().setActiveLanguage(LangGerman);
    EXPECT_EQ(explorer.windowTitle(), "META-Tags einfügen");
    test::saveScreenshot(&explorer, "mtexplorer_de");
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
}

// The keyboard's road: target and source chosen with the arrow keys, then
// Ctrl+I or the button's Alt letter. It asks the same question and writes
// exactly what a drop of the same source writes.
TEST(MetaTagExplorer, InsertsByKeyboardWhatADropInserts)
{
    ExplorerFixture f;
    const QByteArray page = "<html><head><title>t</title></head><body></body></html>\n";
    write(f.site + "/one.html", page);
    write(f.site + "/two.html", page);
    tfrmmtexplorer explorer(nullptr, &f.volumes);
    explorer.resize(790, 560);
    explorer.show();
    explorer.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&explorer));
    ASSERT_TRUE(explorer.StShellTreeViewZiel->SetSelectedDir(f.site));
    ASSERT_TRUE(explorer.StShellTreeViewQuelle->SetSelectedDir(f.tags));
    EXPECT_FALSE(explorer.btnEinfuegen->isEnabled()); // nothing chosen yet

    f.messages.answers = {MsgYes};
    const auto row = [](TMTFileListBox *list, const char *name) {
        return list->row(list->findItems(name, Qt::MatchExactly).first());
    };
    // The drop on one.html makes the reference result. The keyboard insertions into two.html,
    // which started with the same content, are later compared with it.
    ASSERT_TRUE(dropOn(explorer.FileListZiel, row(explorer.FileListZiel, "one.html"), f.tags + "/a.mtg"));
    // Without this check, a drop that changed nothing would leave two equal pages, and the
    // comparisons below would prove nothing.
    ASSERT_NE(readAll(f.site + "/one.html"), page);

    // End followed by Home forces a real change of the current row even when the target is row 0;
    // the Down presses then count from the top.
    const auto choose = [](TMTFileListBox *list, int target) {
        list->setFocus();
        QTest::keyClick(list, Qt::Key_End); // the focus alone makes the first row current, unselected
        QTest::keyClick(list, Qt::Key_Home);
        for (int i = 0; i < target; ++i)
            QTest::keyClick(list, Qt::Key_Down);
    };
    choose(explorer.FileListZiel, row(explorer.FileListZiel, "two.html"));
    choose(explorer.FileListQuelle, row(explorer.FileListQuelle, "a.mtg"));
    ASSERT_TRUE(explorer.btnEinfuegen->isEnabled());
    f.messages.clear();
    f.messages.answers = {MsgNo};
    // First answered with no, to see that the shortcut asks the same question and writes nothing
    // without consent.
    QTest::keyClick(explorer.FileListQuelle, Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(f.messages.texts, QStringList{"Insert meta tags from file " + f.tags + "/a.mtg into " + f.site + "/two.html?"});
    EXPECT_EQ(readAll(f.site + "/two.html"), page);
    f.messages.answers = {MsgYes};
    EXPECT_EQ(explorer.btnEinfuegen->shortcut(), QKeySequence(Qt::ALT | Qt::Key_I));
    QTest::keySequence(explorer.FileListQuelle, explorer.btnEinfuegen->shortcut());
    // The letter presses the button as a click, a moment later.
    EXPECT_TRUE(QTest::qWaitFor([&] { return readAll(f.site + "/two.html") == readAll(f.site + "/one.html"); }));

    // A project file chosen in its tree by keyboard is the source too.
    TTextFiles files;
    files.Add({"a.mtg", f.tags + "/a.mtg"});
    explorer.SetProjectFiles(files);
    explorer.SetSourceKind(1);
    // Put back to its first state, since the equality checked below would otherwise still hold
    // from the previous insertion.
    write(f.site + "/two.html", page);
    explorer.tvTextItems->setFocus();
    QTest::keyClick(explorer.tvTextItems, Qt::Key_Down);
    EXPECT_EQ(explorer.ProjectSource, f.tags + "/a.mtg");
    f.messages.answers = {MsgYes};
    QTest::keyClick(explorer.tvTextItems, Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(readAll(f.site + "/two.html"), readAll(f.site + "/one.html"));
    test::saveScreenshot(&explorer, "mtexplorer_keys_en");
    for (int language : {LangGerman, LangFrench}) {
        LanguageDispatcher::instance().setActiveLanguage(language);
        test::saveScreenshot(&explorer, QStringLiteral("mtexplorer_keys_%1").arg(language));
    }
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
}

// The mouse's road without dragging: a click on the target page and one on
// the source file choose them, and the Insert button, clicked, inserts what
// a drop inserts.
TEST(MetaTagExplorer, InsertsWhatTheMouseClickedOn)
{
    ExplorerFixture f;
    const QByteArray page = "<html><head><title>t</title></head><body></body></html>\n";
    write(f.site + "/one.html", page);
    tfrmmtexplorer explorer(nullptr, &f.volumes);
    explorer.resize(790, 560);
    explorer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&explorer));
    ASSERT_TRUE(explorer.StShellTreeViewZiel->SetSelectedDir(f.site));
    ASSERT_TRUE(explorer.StShellTreeViewQuelle->SetSelectedDir(f.tags));
    // value(0) gives null for a name that is not listed, so a missing file is reported by name
    // instead of crashing in the click.
    const auto click = [](TMTFileListBox *list, const char *name) {
        QListWidgetItem *item = list->findItems(name, Qt::MatchExactly).value(0);
        ASSERT_NE(item, nullptr) << name;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    };
    click(explorer.FileListZiel, "one.html");
    EXPECT_EQ(explorer.FileListZiel->FileName(), f.site + "/one.html");
    // The button needs both a target and a source, so it stays disabled after the first click and
    // is enabled by the second.
    EXPECT_FALSE(explorer.btnEinfuegen->isEnabled()); // no source yet
    click(explorer.FileListQuelle, "a.mtg");
    EXPECT_EQ(explorer.FileListQuelle->FileName(), f.tags + "/a.mtg");
    ASSERT_TRUE(explorer.btnEinfuegen->isEnabled());

    f.messages.answers = {MsgYes};
    QTest::mouseClick(explorer.btnEinfuegen, Qt::LeftButton);
    EXPECT_EQ(f.messages.texts, QStringList{"Insert meta tags from file " + f.tags + "/a.mtg into " + f.site + "/one.html?"});
    EXPECT_EQ(readAll(f.site + "/one.html"),
              "<html><head>\n<META NAME=\"author\" CONTENT=\"Ann\">\n<title>t</title></head><body></body></html>\n");
}

TEST(MetaTagExplorer, TakesDropsOnlyFromItsOwnListsAndFollowsTheListsFolder)
{
    ExplorerFixture f;
    tfrmmtexplorer explorer(nullptr, &f.volumes);
    explorer.resize(790, 560);
    explorer.show();
    ASSERT_TRUE(explorer.StShellTreeViewZiel->SetSelectedDir(f.site));
    ASSERT_TRUE(explorer.StShellTreeViewQuelle->SetSelectedDir(f.tags));
    const int index = explorer.FileListZiel->row(explorer.FileListZiel->findItems("index.html", Qt::MatchExactly).first());

    // Another program offering the same type names any file it likes.
    QMimeData foreign;
    // The type and the path are both valid, yet the data was not made by SourceMimeData. The
    // events are built by hand here because dropOn would use that function and be accepted.
    foreign.setData(kMetaSourceMime, (f.tags + "/a.mtg").toUtf8());
    const QPoint at = explorer.FileListZiel->visualItemRect(explorer.FileListZiel->item(index)).center();
    QDragEnterEvent enter(at, Qt::CopyAction, &foreign, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(explorer.FileListZiel->viewport(), &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &foreign, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(explorer.FileListZiel->viewport(), &drop);
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_FALSE(drop.isAccepted());
    // No question may appear either: the refusal comes before any insertion is considered.
    EXPECT_TRUE(f.messages.texts.isEmpty());

    // Choosing a file keeps the list and its choice; the tree stays on the list's folder.
    explorer.FileListZiel->setCurrentRow(index);
    EXPECT_EQ(explorer.FileListZiel->FileName(), f.site + "/index.html");
    EXPECT_EQ(explorer.StShellTreeViewZiel->GetSelectedDir(), f.site);

    // The folder of the source list goes away: the next change empties the list.
    ASSERT_TRUE(QDir(f.tags).removeRecursively());
    // Removing the folder does not by itself refresh the list; changing the row does. The list
    // then loses the stale entry, and its tree leaves the deleted folder.
    explorer.FileListQuelle->setCurrentRow(0);
    EXPECT_TRUE(explorer.FileListQuelle->findItems("a.mtg", Qt::MatchExactly).isEmpty());
    EXPECT_NE(explorer.StShellTreeViewQuelle->GetSelectedDir(), f.tags);
}

TEST(MetaTagExplorer, PasteOpensItWithTheProjectFiles)
{
    ExplorerFixture f;
    Host host;
    tfrmmetatags page(&host);
    // The page opens the explorer itself, so the fake volumes must be handed over before
    // EinfuegenExecute runs.
    page.ExplorerVolumes = &f.volumes;
    host.project.TextFiles.Add({"a.mtg", f.tags + "/a.mtg"});
    bool ran = false;
    // Replaces the modal run of the explorer. A failed assertion in here leaves only the callback,
    // and the flag set at its start proves that the page called it at all.
    page.RunExplorer = [&](tfrmmtexplorer &explorer) {
        ran = true;
        EXPECT_EQ(explorer.SourceKind(), 1);
        ASSERT_EQ(explorer.tvTextItems->topLevelItemCount(), 1);
        EXPECT_EQ(explorer.tvTextItems->topLevelItem(0)->text(0), "a.mtg");
        // The handler is called directly with the item, which makes that project file the source,
        // as pressing the mouse on it would.
        explorer.tvTextItemsMouseDown(explorer.tvTextItems->topLevelItem(0));
        EXPECT_EQ(explorer.ProjectSource, f.tags + "/a.mtg");
        ASSERT_TRUE(explorer.StShellTreeViewZiel->SetSelectedDir(f.site));
        auto items = explorer.FileListZiel->findItems("about.HTM", Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        f.messages.answers = {MsgYes};
        ASSERT_TRUE(dropOn(explorer.FileListZiel, explorer.FileListZiel->row(items.first()), explorer.ProjectSource));
    };
    page.EinfuegenExecute();
    EXPECT_TRUE(ran);
    // This page has no title, so the inserted line stands between <head> and </head>, each kept on
    // its own line.
    EXPECT_EQ(readAll(f.site + "/about.HTM"), "<html><head>\n<META NAME=\"author\" CONTENT=\"Ann\">\n</head></html>\n");
    // The placement is kept for the next time.
    EXPECT_TRUE(QFile::exists(f.root.filePath("mtex.ini")));
}

TEST(MTFileListBox, MasksAndFileName)
{
    // "*.htm" also takes ".html" and ignores case, but it is no general prefix match: "a.htmx"
    // stays out. "*.*" takes the text file as well.
    const std::tuple<const char *, const char *, bool> cases[] = {
        {"a.htm", "*.htm", true},   {"a.HTML", "*.htm", true}, {"a.htmx", "*.htm", false},
        {"a.mtg", "*.mtg", true},   {"a.txt", "*.*", true},    {"a.txt", "*.htm", false},
    };
    for (const auto &[name, mask, match] : cases)
        EXPECT_EQ(MatchesFileMask(name, mask), match) << name << " " << mask;

    test::TempDataRoot root;
    write(root.filePath("x.mtg"), "");
    QDir(root.path()).mkdir("folder");
    TMTFileListBox list;
    list.SetDirectory(root.path());
    list.SetMask("*.mtg");
    // The folder next to the file is not counted, since folders are listed only when the file type
    // asks for them.
    EXPECT_EQ(list.count(), 1);
    EXPECT_TRUE(list.FileName().isEmpty());
    // Selects the entry and tells whether it was found. Before that the name is empty, although
    // the list holds a file.
    EXPECT_TRUE(list.SetFileName("x.mtg"));
    EXPECT_EQ(list.FileName(), QDir::cleanPath(root.path()) + "/x.mtg");
    EXPECT_FALSE(list.SetFileName("y.mtg"));
    list.SetMask("*.*");
    // Folders appear in square brackets, which sets them apart from files in the same list; the
    // mask is widened first.
    list.SetFileType(TMTFileListBox::ftNormal | TMTFileListBox::ftDirectory);
    EXPECT_EQ(list.findItems("[folder]", Qt::MatchExactly).size(), 1);
}
