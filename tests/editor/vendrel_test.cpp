// vendrel's windows as a user drives them: the service list, the service
// editor from fetching a served page to the stored mapping, the category
// dialog, the test submission and the text editor.
#include "common/dataroot.h"
#include "common/urlopener.h"
#include "editor/editform.h"
#include "editor/einlesen.h"
#include "editor/engine/editordatabase.h"
#include "editor/engine/editorsettings.h"
#include "editor/engine/testsubmission.h"
#include "editor/hauptformular.h"
#include "editor/httptestform.h"
#include "editor/kategoriendialog.h"
#include "editor/engine/submissionpages.h"
#include "support/loopbackserver.h"
#include "support/messagerecorder.h"
#include "support/screenshot.h"
#include "support/tempdataroot.h"
#include "ui/uitest.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace vt;
using namespace vt::editor;

namespace {

class Vendrel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SeedDataRoot(root.path()));
        UrlOpener::instance().setLauncher([this](const QUrl &url) {
            opened << url;
            return true;
        });
    }
    void TearDown() override
    {
        UrlOpener::instance().setLauncher([](const QUrl &) { return false; });
    }
    QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    test::TempDataRoot root;
    test::MessageRecorder messages;
    QList<QUrl> opened;
};

} // namespace

TEST_F(Vendrel, TheListKeepsItsPlaceBetweenRuns)
{
    {
        QFile place(PlaceFilePath());
        ASSERT_TRUE(place.open(QIODevice::WriteOnly));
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
    ASSERT_TRUE(window.GotoRecord(2));
    EXPECT_EQ(db.Service(window.CurrentNr())->Name, QStringLiteral("Mid"));

    // Quick search after the typing pause.
    QTest::keyClicks(window.QuickSearch(), QStringLiteral("ze"));
    QTest::qWait(700);
    EXPECT_EQ(db.Service(window.CurrentNr())->Name, QStringLiteral("Zeta"));
    window.show();
    test::saveScreenshot(&window, QStringLiteral("vendrel-main"));

    messages.answers = {MsgNo};
    window.aAllesLoeschenExecute();
    EXPECT_EQ(db.Count(), 3);
    window.close();
    EXPECT_EQ(readFile(PlaceFilePath()), QByteArray("IdxName\n3\n"));
    messages.answers = {MsgYes};
    window.aAllesLoeschenExecute();
    EXPECT_EQ(db.Count(), 0);
}

TEST_F(Vendrel, AMissingDatabaseEndsTheStart)
{
    QFile::remove(UserDatabaseFolder() + QLatin1String(kServiceDatabaseFile));
    TDatenmodul db;
    TfrmHauptformular window(db);
    EXPECT_FALSE(window.FormShow());
    ASSERT_FALSE(messages.texts.isEmpty());
    EXPECT_TRUE(messages.texts.last().endsWith(
        QStringLiteral("Die Datenbank konnte nicht geöffnet werden. Die Anwendung wird deshalb beendet.")));
}

TEST_F(Vendrel, AServiceIsReadMappedAndTested)
{
    test::LoopbackServer server;
    server.setReply("/dir/submit.html", test::ServerReply::text(200, "OK", test::kSubmissionPage));
    server.setReply("/dir/add.cgi", test::ServerReply::text(200, "OK", "<html>Thank you for your submission</html>"));
    TDatenmodul db;
    TfrmHauptformular window(db);
    ASSERT_TRUE(window.FormShow());
    const int nr = db.AddService(QStringLiteral("Loopback Directory"));
    ServiceRecord s = *db.Service(nr);
    s.ManuellURL = server.url(QStringLiteral("/dir/submit.html"));
    ASSERT_TRUE(db.UpdateService(s));

    TfrmEinlesen *editor = window.Einlesen();
    editor->FormShow(nr);
    EXPECT_EQ(editor->Status0->text(), QStringLiteral("Keine Datei vorhanden!"));
    editor->HTMLVomWebExecute();
    EXPECT_EQ(readFile(TfrmEinlesen::CacheFilePath(nr)), QByteArray(test::kSubmissionPage));
    editor->HTMLEinlesenExecute();
    ASSERT_EQ(editor->FormBox->count(), 2);
    EXPECT_TRUE(messages.texts.last().startsWith(QStringLiteral("Es sind mehrere Formulare")));
    EXPECT_EQ(editor->TitleEdit->text(), QStringLiteral("Add your site & more"));
    editor->ChooseForm(1);
    EXPECT_EQ(db.Service(nr)->FormName, QStringLiteral("addurl"));
    EXPECT_EQ(db.Service(nr)->FormNumber, 2);
    EXPECT_EQ(editor->MethodEdit->text(), QStringLiteral("P"));
    EXPECT_EQ(editor->ActionEdit->text(), server.url(QStringLiteral("/dir/add.cgi?mode=1")));
    EXPECT_EQ(editor->HiddenEdit->text(), QStringLiteral("sid=a%26b+c&lang=de"));
    ASSERT_EQ(editor->FieldTable->rowCount(), 11);
    ASSERT_EQ(editor->CategoryFieldBox->count(), 1);

    editor->FelderSchaetzenExecute();
    editor->SetFieldNumber(8, 7); // "cat" takes the category
    messages.answers = {MsgYes, MsgYes};
    editor->FelderUebernehmenExecute();
    editor->ParameterUebernehmenExecute();
    QStringList stored;
    for (const FieldRow &row : db.Fields(nr))
        stored << QStringLiteral("%1=%2").arg(row.FeldNrInZembrat).arg(row.FeldNameInEngine);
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
        for (int row = 0; row < kEditorCategoryCount; ++row)
            dialog->ChooseOption(row, 2);
        for (int row = 18; row < 66; ++row)
            dialog->ChooseOption(row, 1);
        auto *box = qobject_cast<QComboBox *>(dialog->Table->cellWidget(18, 3));
        ASSERT_TRUE(box);
        EXPECT_EQ(box->currentText(), QStringLiteral("Computers & Internet"));
        test::saveScreenshot(dialog, QStringLiteral("vendrel-categories"));
        dialog->accept();
    });
    editor->KategorienZuweisenExecute();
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
    ASSERT_EQ(server.requests().size(), 2);
    const test::RecordedRequest sent = server.requests().at(1);
    EXPECT_EQ(sent.method, QByteArray("POST"));
    EXPECT_EQ(sent.body, QByteArray("sid=a%26b+c&lang=de&site_title=TEST+pls+ignore%21+Thank+you"
                                    "&url=http%3A%2F%2Fwww.example.com%2F&user_email=test%40example.com"
                                    "&description=test+test&cat=11"));
    EXPECT_EQ(sent.header("Referer"), server.url(QStringLiteral("/dir/submit.html")).toUtf8());
    EXPECT_TRUE(tester->ReplyMemo->toPlainText().contains(QStringLiteral("Thank you")));
    EXPECT_TRUE(tester->PostAction->isEnabled());
    ASSERT_FALSE(opened.isEmpty());
    EXPECT_EQ(opened.last().toLocalFile(), TestReplyFilePath(QStringLiteral("Loopback Directory")));
    EXPECT_FALSE(db.Service(nr)->Ausgewaehlt);
    test::saveScreenshot(tester, QStringLiteral("vendrel-test-submission"));
    tester->hide();

    // POST without Start asks first; No sends nothing.
    messages.answers = {MsgNo};
    tester->PostExecute();
    EXPECT_EQ(server.requests().size(), 2);

    // A page that answers with an error marks the service faulty and keeps the cache.
    s = *db.Service(nr);
    s.ManuellURL = server.url(QStringLiteral("/gone.html"));
    ASSERT_TRUE(db.UpdateService(s));
    editor->FormShow(nr);
    editor->HTMLVomWebExecute();
    EXPECT_EQ(db.Service(nr)->Status, 2);
    EXPECT_EQ(readFile(TfrmEinlesen::CacheFilePath(nr)), QByteArray(test::kSubmissionPage));
    editor->hide();
}

TEST_F(Vendrel, TheTextEditorKeepsEncodingBackupAndUnsavedText)
{
    const QString path = root.filePath(QStringLiteral("keywords.txt"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Gr\xfc\xdf" "e\nzwei\n");
    }
    TEditForm editor;
    ASSERT_TRUE(editor.LoadFile(path));
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Text Edit - ") + path);
    EXPECT_EQ(editor.Editor->toPlainText(), QStringLiteral("Grüße\nzwei\n"));
    EXPECT_EQ(editor.ReplaceAll(QStringLiteral("zwei"), QStringLiteral("drei"), false, true), 1);
    messages.answers = {MsgCancel};
    editor.NewExecute(); // unsaved text: the user cancels, nothing is lost
    EXPECT_EQ(editor.Editor->toPlainText(), QStringLiteral("Grüße\ndrei\n"));
    ASSERT_TRUE(editor.SaveExecute());
    EXPECT_EQ(readFile(path), QByteArray("Gr\xfc\xdf" "e\ndrei\n"));
    EXPECT_EQ(readFile(root.filePath(QStringLiteral("keywords.BAK"))), QByteArray("Gr\xfc\xdf" "e\nzwei\n"));

    QStringList mailArguments;
    TEditForm::setMailLauncher([&](const QString &program, const QStringList &arguments) {
        mailArguments = QStringList{program} + arguments;
        return true;
    });
    editor.SendExecute();
    EXPECT_EQ(mailArguments, (QStringList{"xdg-email", "--utf8", "--body", "Grüße\r\ndrei\r\n\r\n"}));
    mailArguments.clear();
    editor.Editor->setPlainText(QString(200 * 1024, QLatin1Char('x')));
    editor.SendExecute();
    EXPECT_TRUE(mailArguments.isEmpty()); // too large: an error, never a cut text
    EXPECT_TRUE(messages.texts.last().startsWith(QStringLiteral("Error sending mail")));
    EXPECT_FALSE(editor.Find(QStringLiteral("absent"), false, false, true));
    EXPECT_EQ(messages.texts.last(), QStringLiteral("Search string 'absent' not found"));
    editor.Editor->document()->setModified(false);
    editor.show();
    test::saveScreenshot(&editor, QStringLiteral("vendrel-text-editor"));
    TEditForm::setMailLauncher([](const QString &, const QStringList &) { return false; });
}

TEST_F(Vendrel, PrintingWrapsLongLinesAndBlanksBeforeASelection)
{
    TEditForm editor;
    const QString tail = QStringLiteral("ENDOFTHELONGLINE");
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
        EXPECT_TRUE(text.waitForFinished(20000));
        return QString::fromUtf8(text.readAllStandardOutput());
    };
    const QString all = printed(false);
    EXPECT_TRUE(all.contains(tail)) << all.toStdString(); // nothing is cut at the margin
    EXPECT_TRUE(all.contains(QStringLiteral("first line")));

    QTextCursor cursor = editor.Editor->textCursor();
    const int start = int(editor.Editor->toPlainText().indexOf(QStringLiteral("SELECTED")));
    cursor.setPosition(start);
    cursor.setPosition(start + 8, QTextCursor::KeepAnchor);
    editor.Editor->setTextCursor(cursor);
    const QString selection = printed(true);
    EXPECT_TRUE(selection.contains(QStringLiteral("SELECTED")));
    EXPECT_FALSE(selection.contains(QStringLiteral("third")));
    EXPECT_FALSE(selection.contains(QStringLiteral("first line")));
}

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
        const int tab = editor.tabSize(), column = editor.wrapColumn();
        EXPECT_EQ(editor.SetTabSize(c.text), c.taken) << c.text.toStdString();
        EXPECT_EQ(editor.SetWrapColumn(c.text), c.taken) << c.text.toStdString();
        EXPECT_EQ(editor.tabSize(), c.taken ? c.text.toInt() : tab);
        EXPECT_EQ(editor.wrapColumn(), c.taken ? c.text.toInt() : column);
    }
    // At column 3 a line of words wraps into several visual lines.
    editor.Editor->setPlainText(QStringLiteral("aa bb cc dd"));
    QApplication::processEvents();
    EXPECT_GT(editor.Editor->document()->firstBlock().layout()->lineCount(), 1);

    // Wrap to Window: the column question is off and the column follows the width.
    editor.SetWrapToWindow(true);
    EXPECT_FALSE(editor.WrapColumnAction->isEnabled());
    EXPECT_FALSE(editor.SetWrapColumn(QStringLiteral("40")));
    const int narrow = editor.wrapColumn();
    editor.resize(1400, 650);
    QApplication::processEvents();
    EXPECT_GT(editor.wrapColumn(), narrow);
    EXPECT_EQ(editor.Editor->document()->firstBlock().layout()->lineCount(), 1);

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
        editor.Editor->setPlainText(text);
        QTextCursor cursor = editor.Editor->textCursor();
        cursor.setPosition(c.from);
        editor.Editor->setTextCursor(cursor);
        QTest::keyClick(editor.Editor, c.key, Qt::ControlModifier);
        EXPECT_EQ(editor.Editor->textCursor().position(), c.caret) << char(c.key);
        EXPECT_EQ(editor.Editor->toPlainText(), c.text) << char(c.key);
    }
    editor.SetWordStar(false);
    editor.Editor->setPlainText(text);
    QTest::keyClick(editor.Editor, Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(editor.Editor->toPlainText(), text); // the table is off again

    // The two fixed files of the menu bar open like any other file.
    for (const QString &name : {QStringLiteral("Formularabschnitt"), QStringLiteral("HTML")}) {
        editor.Editor->document()->setModified(false);
        for (QAction *action : editor.findChild<QMenuBar *>()->actions())
            if (action->text() == name)
                action->trigger();
        EXPECT_EQ(editor.FileName(), name == QStringLiteral("HTML") ? TEditForm::htmlFile() : TEditForm::formSectionFile());
    }
    editor.Editor->document()->setModified(false);
}

TEST_F(Vendrel, TheCategoryEstimateUsesTheShippedKeywordFiles)
{
    TDatenmodul db;
    TfrmHauptformular window(db);
    ASSERT_TRUE(window.FormShow());
    const int nr = db.AddService(QStringLiteral("Cached"));
    {
        QFile cache(TfrmEinlesen::CacheFilePath(nr));
        ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
        cache.write(test::kSubmissionPage);
    }
    TfrmEinlesen *editor = window.Einlesen();
    editor->FormShow(nr);
    editor->HTMLEinlesenExecute();
    editor->ChooseForm(1);

    // No category field chosen: the user may stop there.
    editor->CategoryFieldBox->setCurrentIndex(-1);
    messages.answers = {MsgNo};
    editor->KategorienZuweisenExecute();
    EXPECT_TRUE(messages.texts.last().startsWith(QStringLiteral("Es wurde kein Feld ausgewählt")));

    editor->CategoryFieldBox->setCurrentIndex(0);
    QStringList estimated;
    test::onNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<TKategorienDialog *>(modal);
        ASSERT_TRUE(dialog);
        messages.answers = {MsgYes};
        dialog->SchaetzenExecute();
        for (int row : {18, 100, 12})
            estimated << qobject_cast<QComboBox *>(dialog->Table->cellWidget(row, 2))->currentText();
        dialog->reject();
    });
    editor->KategorienZuweisenExecute();
    EXPECT_EQ(estimated, (QStringList{QStringLiteral("10"), QStringLiteral("12"), QString()}));
    EXPECT_TRUE(db.Categories(nr).isEmpty()); // Cancel writes nothing
    editor->hide();
}
