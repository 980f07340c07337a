// The site checker (F7), the Ranking Analyzer (F8) and the website scanner of
// the real main window: each is described by the main window's texts, and
// when the user leaves it with Escape the section shown before is the section
// again, in whatever language the user switches to next.
#include "common/stringtable.h"
#include "shell/hauptformularunit.h"
#include "shell/mainwindowparts.h"
#include "sitecheck/rankingmain.h"
#include "sitecheck/sitescanner.h"
#include "sitecheck/strelv.h"
#include "support/messagerecorder.h"
#include "support/tempdataroot.h"
#include "ui/grafikbutton.h"
#include "ui/infofensterunit.h"
#include "ui/uitest.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace vt;

TEST(SectionTools, ToolsAreDescribedAndGiveTheSectionBack)
{
    test::TempDataRoot root;
    test::MessageRecorder messages;
    RegistryEintraege.IDInfoFenster = true;
    RegistryEintraege.IDTDT = false;
    RegistryEintraege.IDMsgH_Codes = false;
    const StringTable st(QStringLiteral("hauptformular"));
    TfrmHauptFormular window(MainWindowParts());
    window.show();
    QTest::qWait(1); // the start-up work, the info window with it
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    TfrmInfoFenster *info = TfrmInfoFenster::instance();
    ASSERT_TRUE(info);

    QTest::keyClick(&window, Qt::Key_F3);
    ASSERT_EQ(window.CurrentSection(), 2);
    const struct {
        Qt::Key key;
        const char *description;
    } tools[] = {{Qt::Key_F7, "ST_12"}, {Qt::Key_F8, "ST_13"}, {Qt::Key_F7, "ST_12"}};
    for (const auto &t : tools) {
        SCOPED_TRACE(t.description);
        QString shown;
        bool isTool = false;
        test::onNextModal([&](QWidget *modal) {
            isTool = qobject_cast<TfrmWebsiteKorvexMain *>(modal) || qobject_cast<tfrmrankingmain *>(modal);
            shown = info->Text();
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        QApplication::setActiveWindow(&window); // back from the tool before
        QTest::qWait(1);
        QTest::keyClick(&window, t.key);
        ASSERT_TRUE(isTool);
        EXPECT_EQ(shown, st.text(QLatin1String(t.description)));
        EXPECT_EQ(window.CurrentSection(), 2);
        EXPECT_EQ(window.VisiblePage(), 2);
        for (int section = 1; section <= 7; ++section)
            EXPECT_EQ(window.SectionButton(section)->Selected(), section == 2) << section;
    }
    window.ChooseLanguage(LangGerman);
    EXPECT_EQ(window.StatusPanelText(2), st.text(QStringLiteral("ST_4"), LangGerman));
    EXPECT_EQ(info->Text(), st.text(QStringLiteral("ST_5"), LangGerman));

    QTest::qWait(1); // the info window is back with the main window
    QString scannerDescription;
    test::onNextModal([&](QWidget *modal) {
        if (qobject_cast<TfrmSiteScanner *>(modal))
            scannerDescription = info->Text();
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    window.RunTool(tools::WebsiteScanner);
    EXPECT_EQ(scannerDescription, st.text(QStringLiteral("ST_107"), LangGerman));
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join('\n').toStdString();

    window.ChooseLanguage(LangEnglish);
    CloseWithoutAsking = true;
    window.close();
    CloseWithoutAsking = false;
    TfrmInfoFenster::Release();
    RegistryEintraege.IDInfoFenster = false;
}
