// vendrel by keyboard: no key of a window belongs to two commands (Alt
// letters, shortcuts and menu items alike), a window with Alt letters has one
// for every command (test::MissingLetters says what counts), F1 in every
// window opens help without Qt calling the key ambiguous, and the commands of
// the service editor, the test submission and the category dialog run by
// their keys.
#include "common/dataroot.h"
#include "common/stringtable.h"
#include "editor/editform.h"
#include "editor/einlesen.h"
#include "editor/engine/editordatabase.h"
#include "editor/hauptformular.h"
#include "editor/httptestform.h"
#include "editor/kategoriendialog.h"
#include "editor/engine/submissionpages.h"
#include "support/loopbackserver.h"
#include "support/vendrel.h"
#include "support/windowkeys.h"
#include "ui/uitest.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <functional>

using namespace vt;
using namespace vt::editor;

using VendrelKeys = test::VendrelWindowTest;

TEST_F(VendrelKeys, NoKeyIsSharedEveryCommandHasALetterAndF1Helps)
{
    CategoryMapping mapping;
    KeywordStore keywords(root.filePath(QStringLiteral("kw")));
    TKategorienDialog categories(mapping, keywords, nullptr);
    // The sub-dialogs as their windows make them: F1 there may answer with
    // the help of the window they belong to.
    TfrmKatSetzen choose({QStringLiteral("Arts"), QStringLiteral("Science")}, &categories);
    TFindDlg find(window.TextEditor());
    TReplDlg replace(window.TextEditor());
    const std::pair<const char *, QWidget *> windows[] = {
        {"service list", &window},        {"service editor", window.Einlesen()},
        {"test submission", window.TestForm()}, {"text editor", window.TextEditor()},
        {"categories", &categories},      {"category choice", &choose},
        {"find", &find},                  {"replace", &replace},
    };
    QStringList problems;
    // Keys as the window stands and on each page of its tabs; F1 opens help.
    const auto checkWindow = [&](QWidget *w, const QString &where) {
        const auto search = [&](const QString &state) {
            QApplication::processEvents();
            for (const QString &clash : test::KeyClashes(w) + test::MenuLetterClashes(w) + test::MissingLetters(w))
                problems << QStringLiteral("%1: %2%3").arg(where, clash, state);
        };
        search({});
        test::ForEachTabPage(w, search);
        test::AmbiguityWatch watch;
        opened.clear();
        QWidget *focus = w->focusWidget() ? w->focusWidget() : w;
        QTest::keyClick(focus, Qt::Key_F1);
        QApplication::processEvents();
        for (const QString &message : watch.messages())
            problems << QStringLiteral("%1: %2").arg(where, message);
        if (opened.isEmpty())
            problems << where + QStringLiteral(": F1 opened no help");
    };
    // vendrel's windows are German; the shared parts follow orvanta's language.
    for (int language : {LangEnglish, LangGerman, LangFrench}) {
        LanguageDispatcher::instance().setActiveLanguage(language);
        for (const auto &[name, w] : windows) {
            const QString where = QStringLiteral("%1 [%2]").arg(QLatin1String(name)).arg(language);
            w->show();
            w->activateWindow();
            if (!QTest::qWaitForWindowActive(w)) {
                problems << where + QStringLiteral(": never active");
                continue;
            }
            checkWindow(w, where);
            w->hide();
        }
        // The service editor's options and its text viewer, dialogs of their own.
        const std::pair<const char *, std::function<void()>> dialogs[] = {
            {"service editor options", [&] { window.Einlesen()->EinlesenOptionenExecute(); }},
            {"text viewer",
             [&] { window.Einlesen()->ShowText(QStringLiteral("HTML"), QStringLiteral("<form></form>")); }},
            {"new service", [&] { window.InsertService(); }},
        };
        for (const auto &[name, open] : dialogs) {
            bool seen = false;
            test::onNextModal([&](QWidget *dialog) {
                seen = true;
                checkWindow(dialog, QStringLiteral("%1 [%2]").arg(QLatin1String(name)).arg(language));
                static_cast<QDialog *>(dialog)->reject();
            });
            window.Einlesen()->show();
            open();
            window.Einlesen()->hide();
            EXPECT_TRUE(seen) << name;
        }
    }
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

namespace {

// Runs until done() holds or two seconds have passed; an Alt letter clicks
// its button only after the button has shown itself pressed.
bool waitFor(const std::function<bool()> &done)
{
    for (int i = 0; i < 200 && !done(); ++i)
        QTest::qWait(10);
    return done();
}

// Presses a key where the user's focus is.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::AltModifier)
{
    QWidget *focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    QTest::keyClick(focus, key, modifiers);
}

// The tool buttons that one round of Tab from start passes, in order; a
// round that never comes back gives "trapped".
QStringList toolsOnATabRound(QWidget *start)
{
    start->setFocus();
    QStringList tools;
    for (int steps = 0; steps < 200; ++steps) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *focus = QApplication::focusWidget();
        if (focus == start)
            return tools;
        if (auto *tool = qobject_cast<QToolButton *>(focus))
            tools << tool->text().remove(QLatin1Char('&'));
    }
    return {QStringLiteral("trapped")};
}

// Shows the window and makes it the active one, as a window manager does
// when it opens or when a box over it closes.
void showActive(QWidget *window)
{
    window->show();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

class VendrelKeyWalk : public test::VendrelWindowTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(VendrelWindowTest::SetUp());
        server.setReply("/submit.html", test::ServerReply::text(200, "OK", test::kSubmissionPage));
        server.setReply("/add", test::ServerReply::text(200, "OK", "<html>Thanks</html>"));
        test::ServerReply hanging;
        hanging.hang = true;
        server.setReply("/hang", hanging);
        nr = db.AddService(QStringLiteral("Keyboard"));
        ServiceRecord s = *db.Service(nr);
        s.URL = server.url(QStringLiteral("/"));
        s.ManuellURL = server.url(QStringLiteral("/submit.html"));
        s.Action = server.url(QStringLiteral("/add"));
        s.Methode = QStringLiteral("G");
        ASSERT_TRUE(db.UpdateService(s));
        ASSERT_TRUE(db.ReplaceFields(nr, {{0, 0, 1, QStringLiteral("title;")}}));
    }

    // The next modal window is closed once it shows; modalSeen names its class.
    void expectModal()
    {
        modalSeen.clear();
        test::onNextModal([this](QWidget *modal) {
            modalSeen = QString::fromLatin1(modal->metaObject()->className());
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
        });
    }

    test::LoopbackServer server;
    int nr = 0;
    QString modalSeen;
};

} // namespace

// Every command of the service editor runs by its Alt letter, also while the
// focus is in a text field; the letters are the window's own.
TEST_F(VendrelKeyWalk, TheServiceEditorsCommandsRunByTheirLetters)
{
    TfrmEinlesen *editor = window.Einlesen();
    editor->FormShow(nr);
    showActive(editor);
    editor->StripEdit->setText(QStringLiteral("cat-"));
    QStringList stored(kEditorCategoryCount);
    stored[0] = QStringLiteral("cat-10");
    ASSERT_TRUE(db.WriteCategories(nr, stored));
    const QString cache = TfrmEinlesen::CacheFilePath(nr);
    struct Step {
        Qt::Key key;
        const char *what;
        QList<MsgButton> answers;
        bool modal;
        std::function<bool()> done;
    };
    const auto focused = [](QWidget *w) { return [w] { return QApplication::focusWidget() == w; }; };
    const auto choose = [](QComboBox *box, int downs) {
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(box, Qt::Key_Down);
    };
    const Step steps[] = {
        {Qt::Key_W, "fetch", {}, false, [&] { return QFileInfo::exists(cache); }},
        {Qt::Key_A, "analyse", {}, false, [&] { return editor->FormBox->count() == 2; }},
        {Qt::Key_V, "the form list", {}, false, focused(editor->FormBox)},
        {Qt::Key_C, "guess the fields", {}, false, [&] { return editor->Fields().size() == 11 && editor->Fields().at(2).FieldNo == 1; }},
        {Qt::Key_Udiaeresis, "take the fields", {MsgYes}, false, [&] { return db.Fields(nr).size() == 4; }},
        {Qt::Key_R, "take the parameters", {MsgYes}, false, [&] { return db.Service(nr)->Methode == QStringLiteral("P"); }},
        {Qt::Key_G, "the category field", {}, false, focused(editor->CategoryFieldBox)},
        {Qt::Key_K, "assign categories", {}, true, [&] { return modalSeen == QStringLiteral("vt::editor::TKategorienDialog"); }},
        {Qt::Key_T, "test submission", {}, true, [&] { return modalSeen == QStringLiteral("vt::editor::THttpTestForm"); }},
        {Qt::Key_B, "page in the browser", {}, false, [&] { return opened.contains(cache); }},
        {Qt::Key_H, "HTML code", {}, true, [&] { return modalSeen == QStringLiteral("QDialog"); }},
        {Qt::Key_O, "form code", {}, true, [&] { return modalSeen == QStringLiteral("QDialog"); }},
        {Qt::Key_D, "fields found", {}, true, [&] { return modalSeen == QStringLiteral("QDialog"); }},
        {Qt::Key_P, "options", {}, true, [&] { return !modalSeen.isEmpty(); }},
        {Qt::Key_L, "local file", {}, true, [&] { return modalSeen == QStringLiteral("QFileDialog"); }},
        {Qt::Key_X, "strip a text", {}, false, [&] { return db.CategoryValues(nr).at(0) == QStringLiteral("10"); }},
        {Qt::Key_Odiaeresis, "delete the categories", {MsgYes}, false, [&] { return db.Categories(nr).isEmpty(); }},
        {Qt::Key_N, "delete the fields", {MsgYes}, false, [&] { return db.Fields(nr).isEmpty(); }},
        {Qt::Key_I, "costs money", {}, false, [&] { return db.Service(nr)->KostetGeld; }},
        {Qt::Key_M, "manual only", {}, false, [&] { return db.Service(nr)->NurManuell; }},
        {Qt::Key_F, "address as referrer", {}, false, [&] { return db.Service(nr)->Ref; }},
        {Qt::Key_S, "home page", {}, false, [&] { return opened.contains(server.url(QStringLiteral("/"))); }},
        {Qt::Key_E, "submission page", {}, false, [&] { return opened.contains(server.url(QStringLiteral("/submit.html"))); }},
        {Qt::Key_U, "action address", {}, false, [&] { return opened.contains(editor->ServiceActionEdit->text()); }},
    };
    // Return in a field or a grid runs no command.
    for (QWidget *w : {static_cast<QWidget *>(editor->NameEdit), static_cast<QWidget *>(editor->DbFieldGrid)}) {
        w->setFocus();
        press(Qt::Key_Return, Qt::NoModifier);
    }
    QApplication::processEvents();
    EXPECT_TRUE(opened.isEmpty()) << opened.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(server.requestCount(), 0);

    for (const Step &step : steps) {
        showActive(editor); // back from a box, as a window manager makes it
        editor->NameEdit->setFocus(); // from a text field
        messages.answers = step.answers;
        if (step.modal)
            expectModal();
        press(step.key);
        EXPECT_TRUE(waitFor(step.done)) << step.what;
        if (step.key == Qt::Key_V)
            choose(editor->FormBox, 2); // the second form, chosen by keyboard
        if (step.key == Qt::Key_G)
            choose(editor->CategoryFieldBox, 1);
    }
    EXPECT_EQ(editor->NameEdit->text(), QStringLiteral("Keyboard")); // no letter reached the field
    editor->hide();
}

// Tab reaches every tool and leaves each grid at once, Ctrl+Tab too; the
// field table is edited by keyboard: Return or F2 opens the choice of a
// row, the arrows choose, Return closes it.
TEST_F(VendrelKeyWalk, TabWalksTheServiceEditorAndTheFieldTableIsEditedByKeys)
{
    ASSERT_TRUE(test::cacheServicePage(nr, test::kSubmissionPage));
    TfrmEinlesen *editor = test::analyseCachedPage(window, nr);
    editor->ChooseForm(1);
    ASSERT_EQ(editor->FieldTable->rowCount(), 11);
    showActive(editor);

    // One round of Tab from the name field comes back to it, past every tool.
    EXPECT_EQ(toolsOnATabRound(editor->NameEdit),
              (QStringList{"Vom Web einlesen", "Analysieren", "Lokale Datei", "Im Browser", "HTML", "Formular", "Felder",
                           "Optionen"}));

    // Each grid is one stop: Tab and Ctrl+Tab leave it forward, their Shift
    // forms backward.
    for (QTableWidget *grid : {editor->DbFieldGrid, editor->DbCategoryGrid, editor->FieldTable}) {
        QWidgetList reached;
        for (const auto &[key, modifiers] : {std::pair{Qt::Key_Tab, Qt::KeyboardModifiers(Qt::NoModifier)},
                                             std::pair{Qt::Key_Tab, Qt::KeyboardModifiers(Qt::ControlModifier)},
                                             std::pair{Qt::Key_Backtab, Qt::KeyboardModifiers(Qt::ShiftModifier)},
                                             std::pair{Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier}}) {
            grid->setFocus();
            press(key, modifiers);
            QWidget *next = QApplication::focusWidget();
            EXPECT_TRUE(next && next != grid && !grid->isAncestorOf(next)) << grid->horizontalHeaderItem(0)->text().toStdString();
            reached << next;
        }
        EXPECT_EQ(reached.at(0), reached.at(1));
        EXPECT_EQ(reached.at(2), reached.at(3));
        EXPECT_NE(reached.at(0), reached.at(2));
    }

    // Return opens the row's "Feld in VT", Down chooses the next detail,
    // Return closes it; F2 opens it too.
    QTableWidget *table = editor->FieldTable;
    table->setFocus();
    press(Qt::Key_Down, Qt::NoModifier);
    const int row = table->currentRow();
    ASSERT_GE(row, 0);
    const int before = editor->Fields().at(row).FieldNo;
    press(Qt::Key_Return, Qt::NoModifier);
    auto *box = qobject_cast<QComboBox *>(QApplication::focusWidget());
    ASSERT_TRUE(box);
    press(Qt::Key_Down, Qt::NoModifier);
    EXPECT_EQ(editor->Fields().at(row).FieldNo, before + 1);
    press(Qt::Key_Return, Qt::NoModifier);
    EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() == table; }));
    ASSERT_TRUE(table->item(row, 0));
    EXPECT_EQ(table->item(row, 0)->text(), FieldNumberLabels().at(before + 1));
    EXPECT_TRUE(editor->isVisible()); // Return reached no other command
    press(Qt::Key_F2, Qt::NoModifier);
    EXPECT_TRUE(qobject_cast<QComboBox *>(QApplication::focusWidget()));
    press(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() == table; }));
    EXPECT_TRUE(editor->isVisible());
    editor->hide();
}

// The test submission starts, aborts and sends by its letters, from a field.
TEST_F(VendrelKeyWalk, TheTestSubmissionRunsByItsLetters)
{
    THttpTestForm *tester = window.TestForm();
    ASSERT_TRUE(tester->FormShow(nr));
    showActive(tester);
    EXPECT_EQ(toolsOnATabRound(tester->UrlEdit), (QStringList{"Start", "POST", "GET"})); // "Abbrechen" is off now
    struct Field {
        Qt::Key key;
        QLineEdit *edit;
    };
    for (const Field &f : {Field{Qt::Key_U, tester->UrlEdit}, Field{Qt::Key_D, tester->DataEdit},
                           Field{Qt::Key_X, tester->ProxyEdit}, Field{Qt::Key_O, tester->PortEdit},
                           Field{Qt::Key_R, tester->RefererEdit}, Field{Qt::Key_E, tester->AgentEdit}}) {
        press(f.key);
        EXPECT_EQ(QApplication::focusWidget(), f.edit) << char(f.key);
    }
    tester->UrlEdit->setFocus();
    press(Qt::Key_S); // Start sends as the data say (GET) and shows the reply
    EXPECT_TRUE(waitFor([&] { return server.requestCount() == 1 && !opened.isEmpty(); }));
    EXPECT_EQ(server.requests().at(0).method, QByteArray("GET"));

    // POST and GET without Start ask first; No sends nothing.
    for (Qt::Key key : {Qt::Key_P, Qt::Key_G}) {
        messages.clear();
        messages.answers = {MsgNo};
        press(key);
        EXPECT_TRUE(waitFor([&] { return !messages.texts.isEmpty(); })) << char(key);
        EXPECT_TRUE(messages.texts.first().startsWith(QStringLiteral("Die Übertragung sollte immer über die Schaltfläche START")));
    }
    EXPECT_EQ(server.requestCount(), 1);

    // Alt+A aborts a request the server never answers, once the server has it.
    tester->UrlEdit->setText(server.url(QStringLiteral("/hang")));
    QTimer seen;
    QObject::connect(&seen, &QTimer::timeout, [&] {
        if (server.requestCount() == 2) {
            seen.stop();
            press(Qt::Key_A);
        }
    });
    seen.start(10);
    press(Qt::Key_S);
    EXPECT_TRUE(waitFor([&] { return tester->LogMemo->toPlainText().contains(QStringLiteral("GET Failed !")); }));
    EXPECT_FALSE(tester->Busy());
    tester->hide();
}

// The category dialog's tools and buttons run by their letters; its table is
// one stop of Tab, and Return on a row opens its choice; "Schätzung
// bearbeiten" without a row says why not.
TEST_F(VendrelKeyWalk, TheCategoryDialogRunsByItsLetters)
{
    CategoryMapping mapping;
    mapping.SetOptions({QStringLiteral("Arts"), QStringLiteral("Science")}, {QStringLiteral("1"), QStringLiteral("2")});
    KeywordStore keywords(UserDatabaseFolder() + QStringLiteral("Schaetzung"));
    ASSERT_TRUE(keywords.Load());
    TEditForm keywordEditor;
    TKategorienDialog dialog(mapping, keywords, &keywordEditor);
    showActive(&dialog);
    EXPECT_EQ(toolsOnATabRound(dialog.Table),
              (QStringList{"Schätzen", "Allg. Kategorien", "In Schätzung übernehmen", "Schätzung bearbeiten"}));
    dialog.Table->setFocus();

    messages.answers = {MsgNo};
    press(Qt::Key_S);
    EXPECT_TRUE(waitFor([&] { return messages.texts.size() == 1; }));
    EXPECT_TRUE(messages.texts.last().startsWith(QStringLiteral("Dieser Vorgang kann nicht widerrufen werden")));
    messages.answers = {MsgNo};
    press(Qt::Key_B);
    EXPECT_TRUE(waitFor([&] { return messages.texts.size() == 2; }));
    expectModal();
    press(Qt::Key_L);
    EXPECT_TRUE(waitFor([&] { return modalSeen == QStringLiteral("vt::editor::TfrmKatSetzen"); }));
    showActive(&dialog);

    dialog.Table->setCurrentCell(-1, -1);
    dialog.NrEdit->clear();
    press(Qt::Key_E);
    EXPECT_TRUE(waitFor([&] { return messages.texts.size() == 3; }));
    EXPECT_TRUE(messages.texts.last().startsWith(QStringLiteral("Bitte zuerst in der Tabelle die Kategorie wählen")));

    // A row chosen by the arrows: its keyword file opens in the text editor.
    dialog.Table->setFocus();
    press(Qt::Key_Down, Qt::NoModifier);
    press(Qt::Key_Down, Qt::NoModifier);
    const int row = dialog.Table->currentRow();
    ASSERT_GE(row, 0);
    expectModal();
    press(Qt::Key_E);
    EXPECT_TRUE(waitFor([&] { return modalSeen == QStringLiteral("vt::editor::TEditForm"); }));
    EXPECT_EQ(keywordEditor.FileName(), keywords.FilePath(row + 1));
    keywordEditor.Editor->document()->setModified(false);
    showActive(&dialog);

    // Return opens the row's choice of value; Down and Return choose.
    dialog.Table->setFocus();
    press(Qt::Key_Return, Qt::NoModifier);
    auto *box = qobject_cast<QComboBox *>(dialog.Table->cellWidget(row, 2));
    ASSERT_TRUE(box);
    EXPECT_TRUE(waitFor([&] { return box->view()->isVisible(); })); // its list is open
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClick(box->view(), Qt::Key_Down);
    QTest::keyClick(box->view(), Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return mapping.Values().at(row) == QStringLiteral("2"); }));
    EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() == dialog.Table; })); // on to the next row

    press(Qt::Key_O); // OK
    EXPECT_TRUE(waitFor([&] { return !dialog.isVisible(); }));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// F1 opens the German help page of each of these windows, from a field.
TEST_F(VendrelKeyWalk, F1OpensHelpFromAFieldOfEveryWindow)
{
    CategoryMapping mapping;
    KeywordStore keywords(root.filePath(QStringLiteral("kw")));
    TKategorienDialog categories(mapping, keywords, nullptr);
    TfrmKatSetzen choose({QStringLiteral("Arts")});
    window.Einlesen()->FormShow(nr);
    struct Case {
        QWidget *window;
        QWidget *field;
        int topic;
    };
    const Case cases[] = {{window.Einlesen(), window.Einlesen()->NameEdit, 13},
                          {window.TestForm(), window.TestForm()->UrlEdit, 15},
                          {&categories, categories.Table, 14},
                          {&choose, choose.Boxes.first(), 14}};
    for (const Case &c : cases) {
        showActive(c.window);
        c.field->setFocus();
        opened.clear();
        press(Qt::Key_F1, Qt::NoModifier);
        EXPECT_EQ(opened, QStringList{root.filePath(QStringLiteral("help/de/%1.htm").arg(c.topic))})
            << c.window->metaObject()->className();
        c.window->hide();
    }
}
