/*
 * Checks the wait box, the hint dialog, the help pages and the folder chooser. The fixture gives
 * each of its tests a temporary program folder, English texts and a launcher that records
 * addresses. The wait box is one shared window reached through free functions, so the fixture
 * hides it at the end whatever the test did. Modal windows block their caller, so a handler for
 * them is registered with onNextModal() before the call that opens them. Language changes go
 * through LanguageDispatcher and must reach windows that are already open.
 */
#include "common/globvars.h"
#include "common/inifile.h"
#include "common/settingsstore.h"
#include "common/stringtable.h"
#include "common/urlopener.h"
#include "support/screenshot.h"
#include "support/tempdataroot.h"
#include "ui/detailerklaerungunit.h"
#include "ui/helptopic.h"
#include "ui/messageboxservice.h"
#include "ui/newwait.h"
#include "ui/selectdirectoryunit.h"
#include "ui/uitest.h"
#include "ui/vturl.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QFileSystemModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QWindow>
#include <gtest/gtest.h>

#include <optional>

using namespace vt;

namespace {

// A fresh program folder, English, and a desktop that only records.
class DialogTest : public ::testing::Test
{
protected:
    // The members are built before this body runs, so the temporary folder is in place when the
    // language is set.
    DialogTest()
    {
        LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
        UrlOpener::instance().setLauncher([this](const QUrl &url) {
            opened << url.toString();
            return true;
        });
    }
    ~DialogTest() override
    {
        // Returns false and does nothing more when no box is up, so tests that hide it themselves
        // are fine. The language is put back because the dispatcher outlives the fixture.
        HideWaitDialog();
        LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
    }
    // Destroyed after the destructor's body, so the folder still exists while the wait box is
    // taken down.
    test::TempDataRoot root;
    QStringList opened;
};

} // namespace

TEST(WaitProgress, Table)
{
    // The result is a percentage, or nothing when there is no total to divide by. It is cut down
    // to whole numbers (2000000000 of 2100000000 is 95.2, giving 95) and not limited to 0 to 100:
    // -5 of 10 gives -50 and 300 of 100 gives 300. The big rows matter because 100 times such a
    // count does not fit into a 32-bit int.
    const struct {
        int done, total;
        std::optional<int> position;
    } cases[] = {
        {50, 200, 25},
        {1, 0, std::nullopt},
        {1 << 25, 1 << 26, 50},
        {0, 100, 0},
        {100, 100, 100},
        {(1 << 24) - 1, (1 << 24) - 1, 100},
        {1 << 24, 1 << 24, 100},
        {1 << 24, 100, std::nullopt}, // large counts are scaled; a small total becomes 0
        {2000000000, 2100000000, 95},
        {-5, 10, -50},
        {300, 100, 300},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WaitProgressPosition(c.done, c.total), c.position) << c.done << "/" << c.total;
}

TEST_F(DialogTest, WaitDialogShowsAbortsAndHides)
{
    // With no box up, hiding reports false, and text and progress are dropped without creating
    // one.
    EXPECT_FALSE(HideWaitDialog());
    SetWaitText(QStringLiteral("nobody sees this"));
    SetWaitProgress(1, 2);
    EXPECT_EQ(WaitDialogInstance(), nullptr);

    QWidget owner;
    owner.show();
    // The first flag shows the progress bar, the second the panel with the abort button. The
    // heights checked in this test follow from them: 93 with both, 77 without the bar (16 less),
    // 52 without the panel too (25 less).
    ASSERT_TRUE(ShowWaitDialog(&owner, QStringLiteral("Loading"), QStringLiteral("Please wait"), true, true));
    TfrmWaitDialog *box = WaitDialogInstance();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Loading"));
    EXPECT_EQ(box->height(), 93);
    // A short text is centred on one line.
    EXPECT_FALSE(box->WaitLabel->wordWrap());
    EXPECT_TRUE(box->WaitLabel->alignment() & Qt::AlignHCenter);
    EXPECT_EQ(box->WaitLabel->x(), 5);

    SetWaitProgress(50, 200);
    EXPECT_EQ(box->WaitProgressBar->value(), 25);
    // A total of 0 has no position, so the bar stays at 25 instead of jumping back.
    SetWaitProgress(1, 0);
    EXPECT_EQ(box->WaitProgressBar->value(), 25);
    // This works out as 500 percent; the bar stops at its end, 100.
    SetWaitProgress(500, 100);
    EXPECT_EQ(box->WaitProgressBar->value(), 100);
    // Too long for one line, so the label changes from centred to wrapped and left-aligned.
    SetWaitText(QStringLiteral("A text much wider than the box can show on one single line of its panel"));
    EXPECT_TRUE(box->WaitLabel->wordWrap());
    EXPECT_TRUE(box->WaitLabel->alignment() & Qt::AlignLeft);
    test::saveScreenshot(box, QStringLiteral("waitdialog"));

    // Aborting only raises the flag. The box stays up until the code doing the work notices the
    // flag and hides it.
    QTest::mouseClick(box->btnAbbruch, Qt::LeftButton);
    EXPECT_TRUE(WaitDialogAborted);
    EXPECT_TRUE(box->isVisible());
    // After an abort the box takes no more updates: the text stays, and the bar keeps 100 where 3
    // of 4 would have given 75.
    SetWaitText(QStringLiteral("changed"));
    SetWaitProgress(3, 4);
    EXPECT_NE(box->WaitLabel->text(), QStringLiteral("changed"));
    EXPECT_EQ(box->WaitProgressBar->value(), 100);

    // Showing again clears the flag; the height follows the parts shown.
    ASSERT_TRUE(ShowWaitDialog(&owner, QStringLiteral("Again"), QStringLiteral("Short"), false, true));
    EXPECT_FALSE(WaitDialogAborted);
    // The box is used again, not replaced, so the pointer taken above stays good for the rest of
    // the test.
    EXPECT_EQ(WaitDialogInstance(), box);
    EXPECT_EQ(box->height(), 77);
    EXPECT_TRUE(box->WaitProgressBar->isHidden());
    // The same call twice must give the same height; taking the 16 pixels of the bar off again
    // would give 61.
    ASSERT_TRUE(ShowWaitDialog(&owner, QStringLiteral("Again"), QStringLiteral("Short"), false, true));
    EXPECT_EQ(box->height(), 77);
    ASSERT_TRUE(ShowWaitDialog(&owner, QStringLiteral("Again"), QStringLiteral("Short"), false, false));
    EXPECT_EQ(box->height(), 52);
    EXPECT_TRUE(box->pnlBut->isHidden());

    // Closing the window counts as an abort, too. The instance is still there afterwards, so the
    // first hide reports true and the second finds nothing.
    box->close();
    EXPECT_TRUE(WaitDialogAborted);
    EXPECT_TRUE(HideWaitDialog());
    EXPECT_FALSE(HideWaitDialog());
    EXPECT_EQ(WaitDialogInstance(), nullptr);
}

TEST_F(DialogTest, WaitDialogFollowsTheLanguage)
{
    ASSERT_TRUE(ShowWaitDialog(nullptr, QStringLiteral("x"), QStringLiteral("y"), false, true));
    EXPECT_EQ(WaitDialogInstance()->btnAbbruch->text(), QStringLiteral("&Abort"));
    // The box is open while the language changes, and its button must follow.
    LanguageDispatcher::instance().setActiveLanguage(LangFrench);
    EXPECT_EQ(WaitDialogInstance()->btnAbbruch->text(), QStringLiteral("&Annuler"));
    EXPECT_TRUE(HideWaitDialog());

    // A window that speaks one language only has its wait box in it,
    // whatever the interface language is and becomes.
    {
        // Holds only to the end of the block. The box is made inside it and has to keep German
        // after the block has ended, which the checks below rely on.
        const TextLanguage german(LangGerman);
        ASSERT_TRUE(ShowWaitDialog(nullptr, QStringLiteral("Bitte warten..."), QStringLiteral("y"), false, true));
    }
    EXPECT_EQ(WaitDialogInstance()->btnAbbruch->text(), QStringLiteral("&Abbrechen"));
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
    EXPECT_EQ(WaitDialogInstance()->btnAbbruch->text(), QStringLiteral("&Abbrechen"));
    EXPECT_TRUE(HideWaitDialog());
}

// The wait box stays above its owner's window only (no window of the
// program stays above other programs'), and a message said while it is up
// is never under it: it steps aside while the box is shown (a box that box
// brings up too) and comes back when the last one has gone.
TEST_F(DialogTest, WaitDialogStandsAboveItsOwnerOnlyAndAsideForAMessage)
{
    QWidget owner;
    owner.show();
    ASSERT_TRUE(ShowWaitDialog(&owner, QStringLiteral("Generating status report..."), QStringLiteral("y"), false, false));
    TfrmWaitDialog *wait = WaitDialogInstance();
    EXPECT_FALSE(wait->windowFlags() & Qt::WindowStaysOnTopHint);
    // Qt creates the native window when the widget is shown; without the handle the next line
    // would use a null pointer.
    ASSERT_TRUE(wait->windowHandle());
    EXPECT_EQ(wait->windowHandle()->transientParent(), owner.windowHandle());

    // The box as the program shows it, from the window active under the wait.
    QApplication::setActiveWindow(wait);
    TMessageBoxService boxes;
    // Optional, so that a handler that never ran (no value) is told apart from one that saw the
    // wait box hidden (false).
    std::optional<bool> waitShownUnderBox, waitShownUnderSecond;
    QWidget *boxParent = nullptr;
    // Runs while the outer ask() is blocking. It registers the handler for the second message
    // before asking it, because that inner ask() blocks as well.
    test::onNextModal([&](QWidget *box) {
        waitShownUnderBox = wait->isVisible();
        boxParent = box->parentWidget();
        test::onNextModal([&](QWidget *second) {
            waitShownUnderSecond = wait->isVisible();
            QTest::keyClick(second, Qt::Key_Return);
        });
        boxes.ask(MsgType::Error, QStringLiteral("And this too"), MsgOk, MsgOk);
        EXPECT_FALSE(wait->isVisible()); // the first box is still up
        QTest::keyClick(box, Qt::Key_Return);
    });
    boxes.ask(MsgType::Error, QStringLiteral("The report could not be written"), MsgOk, MsgOk);
    EXPECT_EQ(waitShownUnderBox, std::optional<bool>(false));
    EXPECT_EQ(waitShownUnderSecond, std::optional<bool>(false));
    EXPECT_EQ(boxParent, &owner);
    EXPECT_TRUE(wait->isVisible());
    // Stepping aside hides the box without closing it; a close would have raised the flag, as the
    // test of showing and aborting proves.
    EXPECT_FALSE(WaitDialogAborted);
    EXPECT_TRUE(HideWaitDialog());
}

TEST_F(DialogTest, HintShownOncePerRunWhileSwitchedOn)
{
    // This record is global and lasts for the whole run of the program, so hints shown by earlier
    // tests would count here.
    HintShownThisRun.fill(false);
    RegistryEintraege.IDMsgH_Kategorien = true;
    RegistryEintraege.IDMsgW_URL = false;
    int shown = 0;
    // The hint is modal and ShowHintOnce() returns only after it has gone, so the handler has to
    // accept it.
    test::onNextModal([&shown](QWidget *w) {
        auto *hint = qobject_cast<tfrmdetailerklaerung *>(w);
        ASSERT_TRUE(hint);
        EXPECT_EQ(hint->HintKind, 15);
        ++shown;
        hint->accept();
    });
    EXPECT_TRUE(ShowHintOnce(15));
    EXPECT_EQ(shown, 1);
    // Kinds count from 1 and the array from 0: kind 15 is kept at index 14.
    EXPECT_TRUE(HintShownThisRun[14]);
    EXPECT_FALSE(ShowHintOnce(15));
    EXPECT_FALSE(ShowHintOnce(14)); // switched off
    // A hint that is switched off is not marked as shown, so it can still appear in this run once
    // it is switched on.
    EXPECT_FALSE(HintShownThisRun[13]);
    // Nothing is shown for these kinds. Kind 0 would give index -1, so it has to be turned away
    // before the array is used.
    for (int kind : {0, 16, 17, 18})
        EXPECT_FALSE(ShowHintOnce(kind)) << kind;
}

TEST_F(DialogTest, HintDialogTextsSwitchAndHelp)
{
    RegistryEintraege.IDMsgH_Codes = true;
    tfrmdetailerklaerung hint;
    // Picks title, text and help page, so it is set before the window is shown.
    hint.HintKind = 4;
    hint.show();
    EXPECT_EQ(hint.windowTitle(), QStringLiteral("Key for status codes"));
    EXPECT_TRUE(hint.Memo1->toPlainText().startsWith(QStringLiteral("For the interpretation of the status code")));
    EXPECT_FALSE(hint.chkBoxNichtmehrZeigen->isChecked());
    test::saveScreenshot(&hint, QStringLiteral("hintdialog"));

    // Ticking switches the hint off and saves the settings at once;
    // unticking before closing switches it on again.
    hint.chkBoxNichtmehrZeigen->click();
    EXPECT_FALSE(RegistryEintraege.IDMsgH_Codes);
    // Reads the file back from disk instead of trusting the variable in memory. The default is
    // true, so a missing entry fails the check as well.
    IniFile ini(SettingsFilePath());
    ASSERT_TRUE(ini.load());
    EXPECT_FALSE(ini.readBool(QStringLiteral("Sdt"), QStringLiteral("IDMsgH_Codes"), true));
    hint.chkBoxNichtmehrZeigen->click();
    EXPECT_TRUE(RegistryEintraege.IDMsgH_Codes);
    // The box has its letter, as the window's OK has its own.
    hint.activateWindow();
    // Qt delivers shortcuts only in the active window, so the key press has to wait for
    // activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&hint));
    QTest::keyClick(&hint, Qt::Key_W, Qt::AltModifier);
    // A shortcut presses a Qt button through animateClick(), which finishes a moment later, so the
    // change is waited for.
    EXPECT_TRUE(QTest::qWaitFor([] { return !RegistryEintraege.IDMsgH_Codes; }));
    // Two buttons with the same letter would make the shortcut ambiguous, and Qt would then click
    // neither.
    EXPECT_NE(QKeySequence::mnemonic(hint.chkBoxNichtmehrZeigen->text()), QKeySequence::mnemonic(hint.Button1->text()));
    // The shortcut left the box ticked; this unticks it and switches the hint on again.
    hint.chkBoxNichtmehrZeigen->click();

    QTest::mouseClick(hint.OvcURL1, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].endsWith(QStringLiteral("/help/en/71.htm"))) << opened[0].toStdString();

    // The window stays open: title, check box and text must all change in place.
    LanguageDispatcher::instance().setActiveLanguage(LangGerman);
    EXPECT_EQ(hint.windowTitle(), QStringLiteral("Bedeutung der Statuscodes"));
    EXPECT_EQ(hint.chkBoxNichtmehrZeigen->text(), QStringLiteral("Diesen Hinweis nicht mehr an&zeigen"));
    EXPECT_TRUE(hint.Memo1->toPlainText().startsWith(QStringLiteral("Beachten Sie")));
    test::saveScreenshot(&hint, QStringLiteral("hintdialog_de"));
    LanguageDispatcher::instance().setActiveLanguage(LangFrench);
    // The page is chosen at the time of the click, so the same link now leads to the French one.
    QTest::mouseClick(hint.OvcURL1, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_TRUE(opened[1].endsWith(QStringLiteral("/help/fr/71.htm"))) << opened[1].toStdString();
    test::saveScreenshot(&hint, QStringLiteral("hintdialog_fr"));
    hint.close();
}

TEST_F(DialogTest, HintKindWithoutSwitchStillSaves)
{
    const TRegistryEintraege before = RegistryEintraege;
    tfrmdetailerklaerung hint;
    hint.HintKind = 16;
    // Kind 16 has no setting of its own. The click still writes the file, which cannot have been
    // there before because the program folder is fresh.
    hint.chkBoxNichtmehrZeigen->click();
    EXPECT_TRUE(QFile::exists(SettingsFilePath()));
    EXPECT_EQ(RegistryEintraege.IDMsgH_Kategorien, before.IDMsgH_Kategorien);
}

TEST_F(DialogTest, HelpOpensThePageOfTheTopicOrTheIndex)
{
    LanguageDispatcher::instance().setActiveLanguage(LangGerman);
    EXPECT_TRUE(ShowHelpTopic(23));
    // No page has this number, so the index of the current language opens, and the call still
    // reports success.
    EXPECT_TRUE(ShowHelpTopic(424242));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(root.filePath(QStringLiteral("help/de/23.htm"))).toString());
    EXPECT_TRUE(opened[1].endsWith(QStringLiteral("/help/de/index.htm")));
    // The other pages are copied beside it, so links between them work.
    EXPECT_TRUE(QFile::exists(root.filePath(QStringLiteral("help/de/96.htm"))));
}

TEST_F(DialogTest, FolderChooserMakesAndRenamesFolders)
{
    // Takes the name "New folder" in advance, which forces the chooser to number its own.
    QDir(root.path()).mkpath(QStringLiteral("tree/New folder"));
    const QString parent = QDir(root.filePath(QStringLiteral("tree"))).absolutePath();
    tfrmselectdirectory chooser;
    chooser.StShellTreeView1->setCurrentIndex(chooser.FolderModel->index(parent));
    // The folder is made inside the current one and becomes the selected folder at once.
    const QModelIndex created = chooser.NewFolder();
    ASSERT_TRUE(created.isValid());
    EXPECT_TRUE(QFileInfo(parent + QStringLiteral("/New folder (2)")).isDir()); // the first name is taken
    EXPECT_EQ(chooser.SelectedFolder, parent + QStringLiteral("/New folder (2)"));
    // Renaming goes through the model the tree edits.
    EXPECT_TRUE(chooser.FolderModel->setData(created, QStringLiteral("Reports")));
    EXPECT_TRUE(QFileInfo(parent + QStringLiteral("/Reports")).isDir());
    EXPECT_EQ(chooser.StShellTreeView1->dragDropMode(), QAbstractItemView::DragDrop);
    EXPECT_EQ(chooser.StShellTreeView1->contextMenuPolicy(), Qt::CustomContextMenu);
}

TEST_F(DialogTest, FolderChooserTakesOnlyExistingFolders)
{
    QDir(root.path()).mkpath(QStringLiteral("pick/inner"));
    const QString folder = QDir(root.filePath(QStringLiteral("pick/inner"))).absolutePath();
    tfrmselectdirectory chooser;
    EXPECT_TRUE(chooser.SelectedFolder.isEmpty());
    // The window found here is the chooser itself, running in exec() below. The language changes
    // while it is open, so title, button and description must follow.
    test::onNextModal([&](QWidget *w) {
        auto *dialog = qobject_cast<tfrmselectdirectory *>(w);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Select directory"));
        EXPECT_EQ(dialog->WndDescription(), QStringLiteral("Select directory and click OK."));
        LanguageDispatcher::instance().setActiveLanguage(LangFrench);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Choisir un répertoire"));
        EXPECT_EQ(dialog->btnAbbruch->text(), QStringLiteral("&Annuler"));
        EXPECT_EQ(dialog->WndDescription(), QStringLiteral("Choisissez un répertoire et cliquez sur OK."));
        dialog->StShellTreeView1->setCurrentIndex(dialog->FolderModel->index(folder));
        test::saveScreenshot(dialog, QStringLiteral("selectdirectory"));
        // Ends exec() with Accepted; without it the test would hang there.
        dialog->btnOK->click();
    });
    ASSERT_EQ(chooser.exec(), QDialog::Accepted);
    EXPECT_EQ(chooser.SelectedFolder, folder);

    // A folder that is gone by the time it is chosen gives no folder.
    const QModelIndex gone = chooser.FolderModel->index(folder);
    QDir(folder).removeRecursively();
    // Calls the slot directly, as the tree would on a selection. The folder chosen before must be
    // cleared, not kept.
    chooser.StShellTreeView1FolderSelected(gone);
    EXPECT_TRUE(chooser.SelectedFolder.isEmpty());
    chooser.StShellTreeView1FolderSelected(QModelIndex());
    EXPECT_TRUE(chooser.SelectedFolder.isEmpty());
}
