// vendrel by keyboard: no key of a window belongs to two commands (Alt
// letters, shortcuts and menu items alike), and F1 in every window reaches
// its help without Qt calling the key ambiguous.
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

using namespace vt;
using namespace vt::editor;

TEST(VendrelKeys, NoKeyIsSharedAndF1IsNeverAmbiguous)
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
    TfrmKatSetzen choose({QStringLiteral("Arts"), QStringLiteral("Science")});
    TFindDlg find;
    TReplDlg replace;
    const std::pair<const char *, QWidget *> windows[] = {
        {"service list", &window},        {"service editor", window.Einlesen()},
        {"test submission", window.TestForm()}, {"text editor", window.TextEditor()},
        {"categories", &categories},      {"category choice", &choose},
        {"find", &find},                  {"replace", &replace},
    };
    QStringList problems;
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
            const auto search = [&](const QString &state) {
                QApplication::processEvents();
                for (const QString &clash : test::KeyClashes(w) + test::MenuLetterClashes(w))
                    problems << QStringLiteral("%1: %2%3").arg(where, clash, state);
            };
            search({});
            test::ForEachTabPage(w, search);
            test::AmbiguityWatch watch;
            QWidget *focus = w->focusWidget() ? w->focusWidget() : w;
            QTest::keyClick(focus, Qt::Key_F1);
            QApplication::processEvents();
            for (const QString &message : watch.messages())
                problems << QStringLiteral("%1: %2").arg(where, message);
            w->hide();
        }
        // The service editor's options, a dialog of its own.
        bool seen = false;
        test::onNextModal([&](QWidget *options) {
            seen = true;
            const auto search = [&](const QString &state) {
                QApplication::processEvents();
                for (const QString &clash : test::KeyClashes(options) + test::MenuLetterClashes(options))
                    problems << QStringLiteral("service editor options [%1]: %2%3").arg(language).arg(clash, state);
            };
            search({});
            test::ForEachTabPage(options, search);
            static_cast<QDialog *>(options)->reject();
        });
        window.Einlesen()->EinlesenOptionenExecute();
        EXPECT_TRUE(seen);
    }
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    UrlOpener::instance().setLauncher([](const QUrl &) { return false; });
}
