// The tip of the day and the about box over a temporary program folder.
#include "common/dataroot.h"
#include "common/format.h"
#include "common/globvars.h"
#include "common/stringtable.h"
#include "common/urlopener.h"
#include "shell/aboutboxunit.h"
#include "shell/engine/tipfile.h"
#include "shell/tippdestagesunit.h"
#include "support/fulldisk.h"
#include "support/messagerecorder.h"
#include "support/screenshot.h"
#include "support/tempdataroot.h"
#include "ui/vturl.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace vt;

namespace {

// Runs the tip window against a tip file in a temporary data folder: a test writes the file, works
// the window and then compares the file's bytes, the stored start-up setting and the recorded
// messages. The active language is shared by the whole process and decides which tip file is read,
// so each test starts in English and returns to it afterwards.
class TipOfTheDay : public ::testing::Test
{
protected:
    void SetUp() override { LanguageDispatcher::instance().setActiveLanguage(LangEnglish); }
    void TearDown() override { LanguageDispatcher::instance().setActiveLanguage(LangEnglish); }

    // Opening for writing empties the file first, so each call replaces the tips completely. The
    // file is closed on return, before a window reads it.
    void writeTips(const QByteArray &bytes, const QString &name = QStringLiteral("tips_en.txt"))
    {
        QFile f(m_root.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A file that cannot be opened gives a marker instead of an empty array, so a deleted tip file
    // is not mistaken for an empty one.
    QByteArray tips(const QString &name = QStringLiteral("tips_en.txt")) const
    {
        QFile f(m_root.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    test::TempDataRoot m_root;
    test::MessageRecorder m_messages;
};

} // namespace

TEST_F(TipOfTheDay, RotationThroughTheWindow)
{
    struct Case {
        const char *name;
        std::function<void(TfrmTippDesTages &)> act;
        const char *shownLast;
        QByteArray file;
        bool tipAtStart; // IDTDT afterwards (the box is unticked before acting)
    };
    // OK moves the tips seen so far to the end of the file. With A, B, C and A shown, OK leaves B,
    // C, A; after one Next, B is shown and OK leaves C, A, B. Escape does the same as OK, while
    // the close button leaves both the file and the setting as they were.
    const Case cases[] = {
        {"OK", [](auto &w) { w.OKBtn->click(); }, "A", "B\nC\nA\n", false},
        {"Next then OK", [](auto &w) { w.NextBtn->click(); w.OKBtn->click(); }, "B", "C\nA\nB\n", false},
        {"Escape is OK", [](auto &w) { QTest::keyClick(&w, Qt::Key_Escape); }, "A", "B\nC\nA\n", false},
        {"close button", [](auto &w) { w.close(); }, "A", "A\nB\nC\n", true},
    };
    for (const Case &c : cases) {
        // Written anew for each case, as the case before may have left the tips in another order.
        writeTips("A\nB\nC\n");
        RegistryEintraege.IDTDT = true;
        TfrmTippDesTages window;
        window.show();
        EXPECT_TRUE(window.ShowOnStartup->isChecked());
        // The setting starts as true and the box is unticked before the window closes. False
        // afterwards therefore means the box was stored, true that it was dropped.
        window.ShowOnStartup->setChecked(false);
        EXPECT_EQ(window.Tip->text(), QStringLiteral("A")) << c.name;
        c.act(window);
        EXPECT_FALSE(window.isVisible()) << c.name;
        // The window is a local object, so its label can still be read after it has closed.
        EXPECT_EQ(window.Tip->text(), QString::fromLatin1(c.shownLast)) << c.name;
        EXPECT_EQ(tips(), c.file) << c.name;
        EXPECT_EQ(RegistryEintraege.IDTDT, c.tipAtStart) << c.name;
    }
    EXPECT_TRUE(m_messages.texts.isEmpty());
}

// Closing the window on a disk that fills up: the user is told, naming the
// file and the writer's reason in the interface language, and the tips stay
// as they were.
TEST_F(TipOfTheDay, FullDiskKeepsTheTipsAndSaysSo)
{
    // Long enough that no save of them fits in the room left.
    const QByteArray before = "The first tip is here.\nThe second tip is here.\nThe third tip is here.\n";
    for (const int language : {LangEnglish, LangGerman, LangFrench}) {
        LanguageDispatcher::instance().setActiveLanguage(language);
        const QString name = TipFileName(language);
        writeTips(before, name);
        // Drops the messages of the previous language, so the comparison below sees this round
        // alone.
        m_messages.clear();
        TfrmTippDesTages window;
        window.show();
        {
            const test::FileSizeLimit fullDisk(16);
            window.OKBtn->click();
        }
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(tips(name), before);
        // The expected text is put together from the string tables in the active language: file
        // path, colon and reason, placed into the SaveFailed sentence. Comparing the whole list
        // also demands that there is exactly one message.
        const QString why = m_root.filePath(name) + QStringLiteral(": ")
                            + StringTable(QStringLiteral("global")).text(QStringLiteral("SaveFileTooBig"));
        EXPECT_EQ(m_messages.texts,
                  QStringList{Format(StringTable(QStringLiteral("tippdestages")).text(QStringLiteral("SaveFailed")), why)});
    }
}

TEST_F(TipOfTheDay, MissingFileSaysSoAndOkStillStoresTheBox)
{
    RegistryEintraege.IDTDT = true;
    TfrmTippDesTages window;
    window.show();
    // The message comes when the window is shown, before any button is used. The size is asserted
    // first because first() needs a non-empty list.
    ASSERT_EQ(m_messages.texts.size(), 1);
    EXPECT_TRUE(m_messages.texts.first().contains(QStringLiteral("tips_en.txt")));
    EXPECT_TRUE(window.Tip->text().isEmpty());
    // Next is pressed with no tips loaded, so this also covers moving on through an empty list.
    window.NextBtn->click();
    window.ShowOnStartup->setChecked(false);
    window.OKBtn->click();
    EXPECT_FALSE(RegistryEintraege.IDTDT);
    // OK stores the box but must not create a tip file where there was none.
    EXPECT_FALSE(QFile::exists(m_root.filePath(QStringLiteral("tips_en.txt"))));
}

TEST_F(TipOfTheDay, EmptyFileShowsNoTipAndStaysEmpty)
{
    writeTips("");
    TfrmTippDesTages window;
    window.show();
    EXPECT_TRUE(window.Tip->text().isEmpty());
    window.NextBtn->click();
    window.OKBtn->click();
    // Passes only if the file is still there and empty, since a missing one would give the marker.
    // Unlike a missing file, an empty one causes no message.
    EXPECT_EQ(tips(), QByteArray());
    EXPECT_TRUE(m_messages.texts.isEmpty());
}

TEST_F(TipOfTheDay, ShippedTipsInThreeLanguages)
{
    ASSERT_TRUE(SeedDataRoot(m_root.path()));
    QStringList shown;
    for (int language : {LangEnglish, LangGerman, LangFrench}) {
        // Switched before the window is built, so that it loads the tips of this language.
        LanguageDispatcher::instance().setActiveLanguage(language);
        TfrmTippDesTages window;
        window.show();
        EXPECT_FALSE(window.Tip->text().isEmpty()) << language;
        // Plain text keeps any markup in a tip from being interpreted.
        EXPECT_EQ(window.Tip->textFormat(), Qt::PlainText);
        shown << window.Tip->text() + window.windowTitle() + window.NextBtn->text();
        test::saveScreenshot(&window, QStringLiteral("tipoftheday_%1").arg(language));
        window.OKBtn->click();
    }
    // A set drops equal strings, so a size of 3 means that no two languages gave the same mix of
    // tip, title and button. One differing part is enough for that.
    EXPECT_EQ(QSet<QString>(shown.cbegin(), shown.cend()).size(), 3);
    EXPECT_TRUE(m_messages.texts.isEmpty());
}

TEST(AboutBox, ShowsVersionsAndOpensLinksThroughTheOpener)
{
    test::TempDataRoot root;
    QList<QUrl> opened;
    // The launcher records addresses instead of opening them, and returns true to report success.
    // It refers to a local list, so it has to be replaced before this test ends.
    UrlOpener::instance().setLauncher([&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    // The installation settings are global. The copy allows one address to be changed before the
    // box is built and put back once the box has been checked for it.
    const TInstallationSettings savedSetup = InstallationSettings;
    InstallationSettings.URLSoft = QStringLiteral("https://translators.example.net/");
    RegistryEintraege.IDVerOH = QStringLiteral("3.1.0.7");
    RegistryEintraege.IDVerGS = QStringLiteral("3.4");
    TfrmAboutBox box;
    box.show();
    EXPECT_TRUE(box.LabelVersionen->text().contains(QString::fromLatin1(kProgramVersion)));
    // The line breaks on both sides demand a complete line, and the next check demands that the
    // main release is the last line with nothing after it.
    EXPECT_TRUE(box.LabelVersionen->text().contains(QStringLiteral("\nHelp 3.1.0.7\n")));
    EXPECT_TRUE(box.LabelVersionen->text().endsWith(QStringLiteral("\nMain release 3.4")));
    EXPECT_EQ(box.URLSoft->URL(), QStringLiteral("https://translators.example.net/"));
    InstallationSettings = savedSetup;
    EXPECT_EQ(box.URLSupport->URL(), InstallationSettings.EmailSupport);
    EXPECT_EQ(box.URLWebsite->URL(), InstallationSettings.URLderWebsite);
    EXPECT_TRUE(box.URLForum->URL().startsWith(QStringLiteral("https://")));
    EXPECT_FALSE(box.btnAbbruch->isVisible());
    for (QLabel *label : box.findChildren<QLabel *>()) {
        if (!label->text().isEmpty()) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
        }
    }
    QTest::mouseClick(box.URLWebsite, Qt::LeftButton);
    QTest::mouseClick(box.URLSupport, Qt::LeftButton);
    // The clicks were made in a fixed order, so entry 0 is the website and entry 1 the support
    // address, which must open as a mail link.
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened.at(0).toString(), InstallationSettings.URLderWebsite);
    EXPECT_EQ(opened.at(1).scheme(), QStringLiteral("mailto"));
    test::saveScreenshot(&box, QStringLiteral("aboutbox_en"));

    LanguageDispatcher::instance().setActiveLanguage(LangGerman);
    // The box stays open while the language changes, so its texts have to follow without a new
    // window being built.
    EXPECT_TRUE(box.LabelVersionen->text().contains(QStringLiteral("Suchdienst-Datenbank")));
    test::saveScreenshot(&box, QStringLiteral("aboutbox_de"));
    // Help opens the box's own topic, in the active language.
    box.btnHilfe->click();
    ASSERT_EQ(opened.size(), 3);
    // The third address is a local file, and its folder follows the active language: German gives
    // help/de.
    EXPECT_EQ(opened.at(2).toLocalFile(), root.filePath(QStringLiteral("help/de/8.htm")));
    LanguageDispatcher::instance().setActiveLanguage(LangFrench);
    QApplication::processEvents(); // the layout follows the texts
    test::saveScreenshot(&box, QStringLiteral("aboutbox_fr"));
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
    // Replaces the launcher that refers to the local list, so no later call can reach it once this
    // test is over.
    UrlOpener::instance().setLauncher([](const QUrl &) { return false; });
    box.btnOK->click();
}

// Every address of the about box shows whole beside its label, in every
// language, at the size the box opens with.
TEST(AboutBox, EveryAddressShowsWhole)
{
    test::TempDataRoot root;
    for (const int language : {LangEnglish, LangGerman, LangFrench}) {
        SCOPED_TRACE(language);
        LanguageDispatcher::instance().setActiveLanguage(language);
        TfrmAboutBox box;
        box.show();
        // The layout has its real sizes only once the window is on screen; measured earlier, the
        // widths would say little.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        // The text may be exactly as wide as the room inside the label's margins, but not wider,
        // or part of the address would be cut off.
        for (TVTURL *url : {box.URLForum, box.URLSupport, box.URLKontakt, box.URLWebsite, box.URLSoft})
            EXPECT_LE(url->fontMetrics().horizontalAdvance(url->text()), url->contentsRect().width())
                << url->text().toStdString();
        test::saveScreenshot(&box, QStringLiteral("aboutbox_links_%1").arg(language));
    }
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
}
