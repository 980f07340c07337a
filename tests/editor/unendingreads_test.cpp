// Every reader of a user's or the data folder's file in vendrel, handed a
// FIFO or a file above its cap, refuses it at once and says so, naming the
// file.
#include "common/dataroot.h"
#include "common/stringtable.h"
#include "common/urlopener.h"
#include "data/servicedatabase.h"
#include "editor/editform.h"
#include "editor/einlesen.h"
#include "editor/engine/categorymapping.h"
#include "editor/engine/editordatabase.h"
#include "editor/hauptformular.h"
#include "support/messagerecorder.h"
#include "support/refusedreads.h"
#include "support/tempdataroot.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace vt;
using namespace vt::editor;

// Each entry pairs a path and a cap with an action that sets off one reader and returns what it
// told the user. An action returns an empty string when the reader accepted the file, so a missed
// refusal shows up as a missing message.
TEST(VendrelUnendingReads, EveryReaderRefusesAtOnceAndSaysWhichFile)
{
    test::TempDataRoot root;
    ASSERT_TRUE(SeedDataRoot(root.path()));
    test::MessageRecorder messages;
    // Accepts every address without starting a program, so in the F1 case a message must come from
    // reading the help page and not from a failed launch.
    UrlOpener::instance().setLauncher([](const QUrl &) { return true; });
    const auto shown = [&] { return messages.texts.join(QLatin1Char('\n')); };

    // The CUSTOM database, before the window has one open.
    {
        const QString database = UserDatabaseFolder() + QLatin1String(kServiceDatabaseFile);
        // The seeded database is moved aside because its path is needed for the refused file. It
        // has to be back before the second TDatenmodul opens it, since the cases below need a
        // service number.
        const QString kept = database + QStringLiteral(".kept");
        ASSERT_TRUE(QFile::rename(database, kept));
        test::expectRefusedAtOnce({{"CUSTOM database", database, 0,
                                    [&](const QString &) {
                                        // The database is opened by FormShow, so this case builds
                                        // its own pair of objects inside the action, after the
                                        // refused file has been put in place.
                                        TDatenmodul db;
                                        TfrmHauptformular window(db);
                                        return window.FormShow() ? QString() : shown();
                                    },
                                    true}},
                                  messages);
        ASSERT_TRUE(QFile::rename(kept, database));
    }

    TDatenmodul db;
    TfrmHauptformular window(db);
    ASSERT_TRUE(window.FormShow());
    const int nr = db.AddService(QStringLiteral("Cached"));
    TfrmEinlesen *einlesen = window.Einlesen();
    einlesen->FormShow(nr);
    TEditForm editor;
    KeywordStore keywords(root.filePath(QStringLiteral("kw/")));
    // The two caps are 8 MiB for a page and 64 MiB for a text file, written out here because these
    // values are not taken from a named constant of the reader.
    constexpr qint64 kPage = 8 * 1024 * 1024, kText = 64 * 1024 * 1024;
    test::expectRefusedAtOnce(
        {
            {"form cache", TfrmEinlesen::CacheFilePath(nr), kPage,
             [&](const QString &) {
                 einlesen->HTMLEinlesenExecute();
                 return shown();
             },
             true},
            {"local form page", root.filePath(QStringLiteral("form.htm")), kPage,
             [&](const QString &p) {
                 einlesen->HtmlDateiExecute(p);
                 return shown();
             },
             true},
            {"keyword file", keywords.FilePath(7), KeywordStore::kMaxFileBytes,
             [&](const QString &) {
                 // This reader hands its message back through error instead of the message
                 // service, so shown() would not hold it.
                 QString error;
                 return keywords.Load(&error) ? QString() : error;
             },
             true},
            {"text file in the editor", root.filePath(QStringLiteral("notes.txt")), kText,
             [&](const QString &p) { return editor.LoadFile(p) ? QString() : shown(); }, true},
            {"the editor's fixed file", TEditForm::htmlFile(), kText,
             [&](const QString &p) { return editor.LoadFile(p) ? QString() : shown(); }, true},
            {"help page on F1", root.filePath(QStringLiteral("help/de/10.htm")), 0,
             [&](const QString &) {
                 window.show();
                 QApplication::setActiveWindow(&window);
                 // The key reaches the window's help shortcut only while the window is active.
                 EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
                 QTest::keyClick(&window, Qt::Key_F1);
                 window.hide();
                 return shown();
             },
             true},
        },
        messages);
    // The launcher belongs to a process-wide object, so the accepting one must not stay behind for
    // later tests.
    UrlOpener::instance().setLauncher([](const QUrl &) { return false; });
}
