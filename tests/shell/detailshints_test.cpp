// Section 1 in the main window, typed into on a fresh settings file: the
// first-entry hints show on the page while every key goes on into the
// fields, and the hint's letter is one no other command of the window holds.
#include "common/settingsstore.h"
#include "common/stringtable.h"
#include "shell/hauptformularunit.h"
#include "shell/mainwindowparts.h"
#include "submission/fieldhint.h"
#include "submission/kenndatenunit.h"
#include "support/fulldisk.h"
#include "support/messagerecorder.h"
#include "support/screenshot.h"
#include "support/tempdataroot.h"
#include "support/typist.h"
#include "support/windowkeys.h"
#include "ui/detailerklaerungunit.h"
#include "ui/histeditunit.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vt;

TEST(DetailsHints, TypingGoesIntoTheFieldsAndTheHintsLetterIsFree)
{
    test::TempDataRoot root;
    test::MessageRecorder messages;
    LoadSettings(); // none there: every hint on
    RegistryEintraege.IDTDT = false; // the tip of the day is closed first anyway
    HintShownThisRun.fill(false);
    TfrmHauptFormular window(MainWindowParts());
    window.show();
    QApplication::processEvents(); // the start-up work shows section 1
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto *details = qobject_cast<tfrmkenndaten *>(window.DetailsPage()->Widget());
    ASSERT_TRUE(details);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    ASSERT_EQ(QApplication::focusWidget(), details->TitleEdit);

    test::Typist user;
    user.Type("Garden tools");
    user.Press(Qt::Key_Tab);
    user.Type("http://sellgardentools.example.com/");
    user.Press(Qt::Key_Tab);
    user.Type("Tools for gardens");
    ASSERT_TRUE(user.Finish());
    EXPECT_TRUE(user.Popups.isEmpty()) << user.Popups.join(", ").toStdString();
    EXPECT_EQ(details->TitleEdit->text(), "Garden tools");
    EXPECT_EQ(details->URLEdit->text(), "http://sellgardentools.example.com/");
    EXPECT_EQ(details->DescriptionShortEdit->text(), "Tools for gardens");
    ASSERT_TRUE(details->FieldHint->isVisible());
    EXPECT_EQ(details->FieldHint->Kind(), 14);

    for (int language : {LangGerman, LangFrench, LangEnglish}) {
        window.ChooseLanguage(language);
        QApplication::processEvents();
        EXPECT_EQ(test::KeyClashes(&window), QStringList()) << language;
        test::saveScreenshot(&window, QStringLiteral("mainwindow-section1-hint-%1").arg(language));
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([] { return !RegistryEintraege.IDMsgW_URL; }));
    EXPECT_EQ(details->DescriptionShortEdit->text(), "Tools for gardens");
    EXPECT_EQ(QApplication::focusWidget(), details->DescriptionShortEdit);

    // A hint shows in every group of the section: its letter is free in each.
    for (int language : {LangGerman, LangFrench, LangEnglish}) {
        window.ChooseLanguage(language);
        const QKeySequence letter = QKeySequence::mnemonic(details->FieldHint->chkBoxNichtmehrZeigen->text());
        for (int group = tfrmkenndaten::GroupWebsite; group <= tfrmkenndaten::GroupCompany; ++group) {
            details->ShowGroup(tfrmkenndaten::Group(group));
            QApplication::processEvents();
            for (const test::WindowKey &key : test::LiveKeys(&window))
                EXPECT_NE(key.key, letter) << language << " group " << group << ": " << key.owner.toStdString();
        }
    }
}

// "Do not show again" on a disk that is full says that the settings could not
// be stored, once, with the file and the reason, in the interface language.
TEST(DetailsHints, ASwitchThatCannotBeStoredIsSaid)
{
    test::TempDataRoot root;
    test::MessageRecorder messages;
    LoadSettings(); // none there: every hint on
    RegistryEintraege.IDTDT = false;
    HintShownThisRun.fill(false);
    TfrmHauptFormular window(MainWindowParts());
    window.show();
    QApplication::processEvents();
    window.ChooseLanguage(LangFrench);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto *details = qobject_cast<tfrmkenndaten *>(window.DetailsPage()->Widget());
    ASSERT_TRUE(details);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    test::Typist user;
    user.Type("Garden tools");
    user.Press(Qt::Key_Tab);
    user.Type("http://sellgardentools.example.com/");
    ASSERT_TRUE(user.Finish());
    ASSERT_TRUE(QTest::qWaitFor([&] { return details->FieldHint->isVisible(); }));
    const int kind = details->FieldHint->Kind();
    messages.clear();
    {
        const test::FileSizeLimit fullDisk(16);
        QTest::keySequence(QApplication::focusWidget(),
                           QKeySequence::mnemonic(details->FieldHint->chkBoxNichtmehrZeigen->text()));
        // Off for this run at least; the box shows once the switch is off.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !*HintSwitch(kind) && !messages.texts.isEmpty(); }));
    }
    const StringTable global(QStringLiteral("global"));
    const QString why = QDir::toNativeSeparators(SettingsFilePath()) + QStringLiteral(": ")
                        + global.text(QStringLiteral("SaveFileTooBig"), LangFrench);
    EXPECT_EQ(messages.texts, QStringList{global.text(QStringLiteral("SettingsNotStored"), LangFrench).arg(why)});
    window.ChooseLanguage(LangEnglish);
}
