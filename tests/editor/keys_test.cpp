// vendrel by keyboard: no key of a window belongs to two commands (Alt
// letters, shortcuts and menu items alike), a window with Alt letters has one
// for every command (test::MissingLetters says what counts), and F1 in every
// window opens help without Qt calling the key ambiguous.
#include "common/dataroot.h"
#include "common/stringtable.h"
#include "common/urlopener.h"
#include "editor/editform.h"
#include "editor/einlesen.h"
#include "editor/engine/editordatabase.h"
#include "editor/hauptformular.h"
#include "editor/httptestform.h"
#include "editor/kategoriendialog.h"
#include "support/messagerecorder.h"
#include "support/tempdataroot.h"
#include "support/windowkeys.h"
#include "ui/uitest.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>

using namespace vt;
using namespace vt::editor;

TEST(VendrelKeys, NoKeyIsSharedEveryCommandHasALetterAndF1Helps)
{
    test::TempDataRoot root;
    ASSERT_TRUE(SeedDataRoot(root.path()));
    test::MessageRecorder messages;
    QStringList opened;
    UrlOpener::instance().setLauncher([&](const QUrl &url) {
        opened << url.toString();
        return true;
    });
    TDatenmodul db;
    TfrmHauptformular window(db);
    ASSERT_TRUE(window.FormShow());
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
    UrlOpener::instance().setLauncher([](const QUrl &) { return false; });
}
