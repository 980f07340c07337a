// The main window with the program's real pages: what a user does in one
// sitting, from entering details to reopening the saved project.
#include "common/globvars.h"
#include "common/stringtable.h"
#include "data/datenmodul.h"
#include "shell/hauptformularunit.h"
#include "shell/mainwindowparts.h"
#include "submission/kenndatenhost.h"
#include "submission/kenndatenimportunit.h"
#include "submission/kenndatenunit.h"
#include "support/messagerecorder.h"
#include "support/screenshot.h"
#include "support/servicedbfixture.h"
#include "support/tempdataroot.h"
#include "ui/infofensterunit.h"
#include "ui/messageboxservice.h"
#include "ui/uitest.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace vt;

namespace {

// Answers like a user who cancels. The tests pass their paths directly, and no file dialog can
// open and block the run.
class NoDialogs : public IFileChooser
{
public:
    QString OpenFile(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString SaveFile(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
};

} // namespace

// The title and city go from the page into a file, are cleared by a new project and have to come
// back from the file. The changed flag is checked after each step, since it decides whether the
// user is asked to save.
TEST(Orvanta, DetailsEnteredOnThePageSurviveSaveAndOpen)
{
    test::TempDataRoot root;
    // Switched off before the window exists, so these hints, tips and warnings stay out of the
    // run.
    RegistryEintraege.IDMsgH_Codes = false;
    RegistryEintraege.IDMsgT_Email = false;
    RegistryEintraege.IDMsgW_URL = false;
    RegistryEintraege.IDMsgW_Kennwort = false;
    RegistryEintraege.IDMsgH_Kategorien = false;
    test::MessageRecorder messages;
    // The database files have to be in place before DataModuleCreate is called below.
    test::makeServiceDatabase(root.filePath(QStringLiteral("DATEN/")), QString::fromLatin1(test::kFixtureServices));
    tdatenmodul database;
    // The global points to a local object, so it is valid only while this function runs and is
    // reset at the end.
    datenmodul = &database;
    ASSERT_TRUE(database.DataModuleCreate());
    {
        // The window has a block of its own, so it is destroyed while the database is still there.
        TfrmHauptFormular window(MainWindowParts());
        window.SetFileChooser(std::make_unique<NoDialogs>());
        auto *page = qobject_cast<tfrmkenndaten *>(window.DetailsPage()->Widget());
        ASSERT_TRUE(page);
        // Building the window and filling its page must not count as an edit.
        EXPECT_FALSE(window.VTProjectContainer().AnyChanged());

        auto *title = qobject_cast<QLineEdit *>(page->FieldControl(tfrmkenndaten::TagTitle));
        auto *city = qobject_cast<QLineEdit *>(page->FieldControl(tfrmkenndaten::TagCity));
        ASSERT_TRUE(title && city);
        title->setText(QStringLiteral("Mountain Bikes for Everyone"));
        city->setText(QStringLiteral("Zürich"));
        EXPECT_TRUE(window.VTProjectContainer().AnyChanged()); // the user's edit counts

        const QString file = root.filePath(QStringLiteral("bikes.sit"));
        ASSERT_TRUE(window.SaveProject(file));
        // Saving clears the flag, so the new project that follows has no changes to ask about.
        EXPECT_FALSE(window.VTProjectContainer().AnyChanged());
        ASSERT_TRUE(window.NewProject(false));
        // With the fields shown to be empty, the values checked further down can only come from
        // the opened file.
        EXPECT_TRUE(title->text().isEmpty());

        QString opened;
        ASSERT_TRUE(window.OpenProject(file, opened));
        EXPECT_EQ(title->text(), QStringLiteral("Mountain Bikes for Everyone"));
        // The "ü" also shows that text outside ASCII survives the file format.
        EXPECT_EQ(city->text(), QStringLiteral("Zürich"));
        EXPECT_FALSE(window.VTProjectContainer().AnyChanged()); // showing a project is no change
        window.show();
        test::saveScreenshot(&window, QStringLiteral("orvanta-details"));
        window.hide();
    }
    datenmodul = nullptr;
}

// File > New, Open and Import details ask whether to save typed details with
// Yes, No and Cancel; Escape in that box, like Cancel, changes nothing. The
// boxes are the program's real ones.
TEST(Orvanta, EscapeInTheSaveQuestionKeepsTheTypedDetails)
{
    test::TempDataRoot root;
    RegistryEintraege.IDMsgH_Codes = false;
    test::makeServiceDatabase(root.filePath(QStringLiteral("DATEN/")), QString::fromLatin1(test::kFixtureServices));
    tdatenmodul database;
    datenmodul = &database;
    ASSERT_TRUE(database.DataModuleCreate());
    TMessageBoxService boxes;
    // Kept so that the earlier service can be put back, since the new one is a local object.
    IMessageService *before = messageService();
    setMessageService(&boxes);
    {
        TfrmHauptFormular window(MainWindowParts());
        window.SetFileChooser(std::make_unique<NoDialogs>());
        auto *page = qobject_cast<tfrmkenndaten *>(window.DetailsPage()->Widget());
        // The object behind the details page also implements this interface, which the import
        // dialog below needs. A dynamic_cast finds it from the page's base type.
        auto *host = dynamic_cast<IKenndatenHost *>(window.DetailsPage());
        ASSERT_TRUE(page && host);
        auto *title = qobject_cast<QLineEdit *>(page->FieldControl(tfrmkenndaten::TagTitle));
        ASSERT_TRUE(title);
        window.show();

        const QString saved = root.filePath(QStringLiteral("other.sit"));
        // Differs from the title typed in the loop, so an Open that went ahead in spite of Escape
        // would be seen in the field.
        title->setText(QStringLiteral("Saved elsewhere"));
        ASSERT_TRUE(window.SaveProject(saved));
        const QString import = root.filePath(QStringLiteral("import.txt"));
        {
            // The block closes the file, so its 42 lines are fully written before the import reads
            // them.
            QFile file(import);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("1 = Imported\n" + QByteArray("2 = 5\n").repeated(41));
        }
        // Leaves the saved project, so the commands start from an empty, unsaved one.
        window.NewProject(false);

        // The lambdas only run in the loop below. They hold references to the locals above, which
        // all live until the end of this block.
        const std::pair<const char *, std::function<void()>> commands[] = {
            {"New", [&] { window.DateiNeuCmdExecute(); }},
            {"Open", [&] {
                 QString opened;
                 window.OpenProject(saved, opened);
             }},
            {"Import", [&] {
                 // The dialog is never shown. The call to ImportFile is what brings up the save
                 // question.
                 tfrmkenndatenimport dialog(host, page, &window);
                 dialog.rbLeer->setChecked(true);
                 dialog.ImportFile(import);
             }},
        };
        for (const auto &[name, run] : commands) {
            SCOPED_TRACE(name);
            // Typed anew for each command, because without unsaved changes there would be no
            // question to answer.
            title->setText(QStringLiteral("Typed, never saved"));
            ASSERT_TRUE(window.VTProjectContainer().AnyChanged());
            const QString caption = window.windowTitle();
            QStringList buttons;
            // Has to be set up before the command runs: a modal box does not return until it is
            // closed, so the key must come from inside its event loop.
            test::onNextModal([&](QWidget *modal) {
                auto *box = qobject_cast<QMessageBox *>(modal);
                ASSERT_TRUE(box);
                // Collected here, while the box exists, and checked after the command has
                // returned.
                for (QAbstractButton *b : box->buttons())
                    buttons << b->text();
                QTest::keyClick(box, Qt::Key_Escape);
            });
            run();
            // Three texts stand for Yes, No and Cancel. If no box had appeared, the list would be
            // empty and this would fail.
            EXPECT_EQ(buttons.size(), 3) << buttons.join(u',').toStdString();
            EXPECT_EQ(title->text(), QStringLiteral("Typed, never saved"));
            EXPECT_TRUE(window.VTProjectContainer().AnyChanged());
            // The caption would change if another project had taken the place of this one.
            EXPECT_EQ(window.windowTitle(), caption);
        }
        window.hide();
    }
    // Has to happen before the function ends, because the global service still points to the local
    // object.
    setMessageService(before);
    datenmodul = nullptr;
}

// A text field keeps the standard editing keys, whatever the menu binds to
// them (Exit has Ctrl+X): in section 1 and in another section, Ctrl+A, Ctrl+X,
// Ctrl+V, Ctrl+Z and Ctrl+C edit the field and nothing asks to exit. Where no
// text field has the focus, Ctrl+X is Exit.
TEST(Orvanta, TextFieldsKeepTheEditingKeys)
{
    test::TempDataRoot root;
    RegistryEintraege.IDMsgH_Codes = false;
    // Neither the info window nor the tip of the day may open here, as another window could take
    // the focus that the key presses need.
    RegistryEintraege.IDInfoFenster = false;
    RegistryEintraege.IDTDT = false;
    test::MessageRecorder messages;
    test::makeServiceDatabase(root.filePath(QStringLiteral("DATEN/")), QString::fromLatin1(test::kFixtureServices));
    tdatenmodul database;
    datenmodul = &database;
    ASSERT_TRUE(database.DataModuleCreate());
    {
        TfrmInfoFenster::Release(); // one an earlier test left would be shown with the window
        TfrmHauptFormular window(MainWindowParts());
        window.SetFileChooser(std::make_unique<NoDialogs>());
        window.show();
        window.activateWindow();
        // A widget has the keyboard focus only while its window is active, so the focus checks
        // below depend on this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        auto *page = qobject_cast<tfrmkenndaten *>(window.DetailsPage()->Widget());
        ASSERT_TRUE(page);
        auto *title = qobject_cast<QLineEdit *>(page->FieldControl(tfrmkenndaten::TagTitle));
        auto *author = window.findChild<QLineEdit *>(QStringLiteral("EditAutor")); // on the META tags page
        ASSERT_TRUE(title && author);
        // Each field with the section that shows it, so the same keys are tried on two different
        // pages.
        const std::pair<int, QLineEdit *> fields[] = {{1, title}, {2, author}};
        for (const auto &[section, field] : fields) {
            SCOPED_TRACE(section);
            // The section has to be shown first, because a field on a hidden page cannot take the
            // focus.
            window.ShowSection(section);
            field->setFocus();
            ASSERT_TRUE(field->hasFocus());
            // The text goes from "garden" to empty by the cut, to "gardengarden" by two pastes,
            // and back to "garden" by one undo, which takes back the second paste only.
            QTest::keyClicks(field, QStringLiteral("garden"));
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier); // select all
            QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier); // cut
            EXPECT_EQ(field->text(), QString());
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier); // paste
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(field->text(), QStringLiteral("gardengarden"));
            QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier); // undo
            EXPECT_EQ(field->text(), QStringLiteral("garden"));
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier); // copy
            EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("garden"));
            // If Ctrl+X had reached the menu, the question whether to exit would have been
            // recorded here.
            EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(window.isVisible());
            field->clear();
        }

        // No text field has the focus: Ctrl+X asks to exit (No stays).
        window.ShowSection(5);
        // The key press goes to whatever section 5 has given the focus to, so the test names no
        // particular control.
        QWidget *focused = QApplication::focusWidget();
        ASSERT_TRUE(focused);
        // In a text field Ctrl+X would cut and not exit. On failure the class name tells which
        // widget had the focus.
        ASSERT_FALSE(qobject_cast<QLineEdit *>(focused)) << focused->metaObject()->className();
        // Queued before the key press, because the question is asked and answered while keyClick
        // is still running.
        messages.answers = {MsgNo};
        QTest::keyClick(focused, Qt::Key_X, Qt::ControlModifier);
        // The expected text comes from the string table and not from a copy of its wording.
        // Comparing whole lists means that the question was asked exactly once.
        EXPECT_EQ(messages.texts, QStringList{StringTable(QStringLiteral("hauptformular")).text(QStringLiteral("ST_21"))});
        EXPECT_TRUE(window.isVisible());
        // Set just before the window is destroyed at the end of the block, so that closing it
        // raises no further question.
        CloseWithoutAsking = true;
    }
    // A global flag, put back so that later tests are asked again.
    CloseWithoutAsking = false;
    datenmodul = nullptr;
}
