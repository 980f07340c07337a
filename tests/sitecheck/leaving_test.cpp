// Windows of the site checker that hold typed values: every way out (Escape,
// the title bar, Cancel) asks once something was typed; Yes keeps it, No
// drops it, Cancel stays in the window.

#include "common/inifile.h"
#include "common/stringtable.h"
#include "sitecheck/checkini.h"
#include "sitecheck/engine/checkoptions.h"
#include "sitecheck/checkeroptionspage.h"
#include "sitecheck/engineseditor.h"
#include "sitecheck/ftpsrvs.h"
#include "sitecheck/sitescanner.h"
#include "sitecheck/strelv.h"
#include "sitecheck/strelvoptions.h"
#include "support/messagerecorder.h"
#include "support/tempdataroot.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace vt;

namespace {

// A file that cannot be opened reads as empty, so looking for "[Typed]" in an engines file that
// does not exist simply finds nothing.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One window: made afresh for each way out, with the field typed into, what
// typing does, its Cancel button and whether what was typed is kept.
struct Window {
    const char *name;
    QString question;
    // Puts the widget that has to be deleted into owner and returns the dialog under test. The two
    // can differ: for the hub options owner holds the hub, and the dialog is what its Options()
    // returns.
    std::function<QDialog *(std::unique_ptr<QWidget> &owner)> make;
    std::function<QWidget *(QDialog *)> type; // types and returns the field
    std::function<QAbstractButton *(QDialog *)> cancel;
    // Asked after the way out was taken. Except for the engine editor, the entries ignore the
    // dialog and look at what a new window or a stored file shows.
    std::function<bool(QDialog *)> kept;
};

// The list is built anew for each data root because its entries carry paths below that root. The
// last entry holds root by reference, so the list must not outlive it.
QList<Window> windows(const test::TempDataRoot &root)
{
    const QString key = root.filePath(QStringLiteral("ftp.key"));
    auto hubOptions = [](std::unique_ptr<QWidget> &owner) -> QDialog * {
        auto *hub = new TfrmWebsiteKorvexMain;
        owner.reset(hub);
        return hub->Options();
    };
    return {
        {"engine editor", StringTable(QStringLiteral("engineseditor")).text(QStringLiteral("KeepQuestion")),
         [](std::unique_ptr<QWidget> &owner) -> QDialog * {
             owner = std::make_unique<TfrmEngines>(false);
             return static_cast<QDialog *>(owner.get());
         },
         [](QDialog *d) -> QWidget * {
             auto *e = static_cast<TfrmEngines *>(d);
             e->sbAdd->click();
             QTest::keyClicks(e->edPageName, QStringLiteral("Typed"));
             return e->edPageName;
         },
         [](QDialog *d) -> QAbstractButton * {
             return static_cast<TfrmEngines *>(d)->buttons->button(QDialogButtonBox::Abort);
         },
         [](QDialog *d) {
             // The editor is judged by its own result and its list in memory; IndexOfText gives a
             // negative number for a name it does not hold.
             return d->result() == QDialog::Accepted
                 && static_cast<TfrmEngines *>(d)->Engines.IndexOfText(QStringLiteral("Typed")) >= 0;
         }},
        {"FTP servers", StringTable(QStringLiteral("shrinker")).text(QStringLiteral("FtpKeepQuestion")),
         [key](std::unique_ptr<QWidget> &owner) -> QDialog * {
             owner = std::make_unique<TfrmFTPServers>(nullptr, key);
             return static_cast<QDialog *>(owner.get());
         },
         [](QDialog *d) -> QWidget * {
             auto *f = static_cast<TfrmFTPServers *>(d);
             f->btAdd->click();
             QTest::keyClicks(f->edHost, QStringLiteral("ftp.typed.test"));
             return f->edHost;
         },
         [](QDialog *d) -> QAbstractButton * { return static_cast<TfrmFTPServers *>(d)->btCancel; },
         [key](QDialog *) {
             // A second window on the same key file shows what was stored, not what the first
             // window still holds. The data root is new in each round, so exactly one server is
             // expected.
             TfrmFTPServers again(nullptr, key);
             return again.lbServers->count() == 1 && again.lbServers->item(0)->text() == "ftp.typed.test";
         }},
        {"Website Scanner", StringTable(QStringLiteral("sitescanner")).text(QStringLiteral("KeepQuestion")),
         [](std::unique_ptr<QWidget> &owner) -> QDialog * {
             // KeptURL is static and outlives both the window and the data root; without this an
             // address kept in an earlier round would already stand in the field.
             TfrmSiteScanner::KeptURL.clear();
             owner = std::make_unique<TfrmSiteScanner>();
             return static_cast<QDialog *>(owner.get());
         },
         [](QDialog *d) -> QWidget * {
             QLineEdit *url = static_cast<TfrmSiteScanner *>(d)->edURL;
             QTest::keyClicks(url, QStringLiteral("127.0.0.1/typed/"));
             return url;
         },
         [](QDialog *d) -> QAbstractButton * { return static_cast<TfrmSiteScanner *>(d)->btnClose; },
         [](QDialog *) {
             TfrmSiteScanner again;
             return again.edURL->text() == "http://127.0.0.1/typed/";
         }},
        {"hub options", StringTable(QStringLiteral("sitechecker")).text(QStringLiteral("OptionsKeepQuestion")),
         hubOptions,
         [](QDialog *d) -> QWidget * {
             // The page with the spin box has to be the current one before keys are sent to it.
             // Index 2 follows the order of the tabs.
             static_cast<TfrmStrelvpOptions *>(d)->pcOptions->setCurrentIndex(2);
             QSpinBox *threads = LoadTimeOptionsPage()->seThreads;
             // Selecting the old number first makes "42" replace it; otherwise the digits would be
             // added to what is there.
             threads->selectAll();
             QTest::keyClicks(threads, QStringLiteral("42"));
             return threads;
         },
         [](QDialog *d) -> QAbstractButton * { return static_cast<TfrmStrelvpOptions *>(d)->btnAbbruch; },
         [](QDialog *) {
             IniFile ini(CheckIniPath());
             return ini.load() && ReadCheckerOptions(ini, kLoadTimeOptionsSection).Threads == 42;
         }},
        // The engines page of the options: Escape in its fields is the options' Escape.
        {"hub options' engines", StringTable(QStringLiteral("sitechecker")).text(QStringLiteral("OptionsKeepQuestion")),
         hubOptions,
         [](QDialog *d) -> QWidget * {
             auto *options = static_cast<TfrmStrelvpOptions *>(d);
             options->pcOptions->setCurrentIndex(3);
             // The editor is looked up by type below the current page, so the page must be
             // switched first.
             auto *editor = options->pcOptions->currentWidget()->findChild<TfrmEngines *>();
             editor->sbAdd->click();
             QTest::keyClicks(editor->edPageName, QStringLiteral("Typed"));
             return editor->edPageName;
         },
         [](QDialog *d) -> QAbstractButton * { return static_cast<TfrmStrelvpOptions *>(d)->btnAbbruch; },
         [&root](QDialog *) { return readAll(root.filePath(QStringLiteral("engines.cfg"))).contains("[Typed]"); }},
    };
}

} // namespace

TEST(LeavingSiteCheckerWindows, EveryWayOutAsksOnceSomethingWasTyped)
{
    // Each way gets the dialog, the field and the Cancel button and uses one of them. Escape is
    // sent to the field that was typed into, so it also shows that the field does not swallow the
    // key.
    const std::pair<const char *, std::function<void(QDialog *, QWidget *, QAbstractButton *)>> ways[] = {
        {"Escape", [](QDialog *, QWidget *field, QAbstractButton *) { QTest::keyClick(field, Qt::Key_Escape); }},
        {"title bar", [](QDialog *d, QWidget *, QAbstractButton *) { d->close(); }},
        {"Cancel", [](QDialog *, QWidget *, QAbstractButton *cancel) { cancel->click(); }},
    };
    test::MessageRecorder messages;
    // The bound is the number of entries in windows() and has to grow with it. With three ways and
    // three answers that makes 45 rounds with typed text, and 15 more with nothing typed.
    for (int w = 0; w < 5; ++w) {
        for (const auto &[way, leave] : ways) {
            for (const MsgButton answer : {MsgYes, MsgNo, MsgCancel}) {
                // Declared before the window list and the owner, the data root is destroyed after
                // them, so its folder is still there when the widgets go.
                test::TempDataRoot root;
                const Window window = windows(root)[w];
                SCOPED_TRACE(std::string(window.name) + ", " + way + ", answer " + std::to_string(answer));
                std::unique_ptr<QWidget> owner;
                QDialog *dialog = window.make(owner);
                dialog->show();
                QWidget *field = window.type(dialog);
                // Cleared after typing, so that only boxes raised by the way out are counted.
                messages.clear();
                messages.answers = {answer};
                leave(dialog, field, window.cancel(dialog));
                // Comparing the whole list checks the wording and the count at once: a second
                // question would make it longer and fail.
                EXPECT_EQ(messages.texts, QStringList{window.question});
                EXPECT_EQ(dialog->isVisible(), answer == MsgCancel);
                // Says something only for Cancel: the field itself must still be in view, not just
                // the dialog around it.
                EXPECT_TRUE(field->isVisible() || answer != MsgCancel);
                // Checked after Cancel too: staying in the window must not have stored anything
                // yet.
                EXPECT_EQ(window.kept(dialog), answer == MsgYes);
            }
        }
        // Nothing typed: each way out leaves at once.
        for (const auto &[way, leave] : ways) {
            test::TempDataRoot root;
            const Window window = windows(root)[w];
            SCOPED_TRACE(std::string(window.name) + ", nothing typed, " + way);
            std::unique_ptr<QWidget> owner;
            QDialog *dialog = window.make(owner);
            dialog->show();
            messages.clear();
            // A dialog without a focus widget gets the Escape key itself.
            leave(dialog, dialog->focusWidget() ? dialog->focusWidget() : dialog, window.cancel(dialog));
            EXPECT_TRUE(messages.texts.isEmpty());
            EXPECT_FALSE(dialog->isVisible());
        }
    }
    // The last scanner rounds may leave an address in the static, which later tests in the same
    // process would see.
    TfrmSiteScanner::KeptURL.clear();
}
