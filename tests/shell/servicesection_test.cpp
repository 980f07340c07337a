// The main window with the real search-service page in sections 3 and 4.
#include "common/globvars.h"
#include "data/datenmodul.h"
#include "shell/hauptformularunit.h"
#include "shell/mainwindowparts.h"
#include "submission/kenndatenunit.h"
#include "submission/suchdiensteunit.h"
#include "support/messagerecorder.h"
#include "support/screenshot.h"
#include "support/servicedbfixture.h"
#include "support/tempdataroot.h"
#include "ui/detailerklaerungunit.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <gtest/gtest.h>

using namespace vt;

TEST(ServiceSection, ThePageListsBothModesAndShowsMissingDetails)
{
    test::TempDataRoot root;
    test::MessageRecorder messages;
    const auto hints = HintShownThisRun;
    HintShownThisRun.fill(true);
    test::makeServiceDatabase(root.filePath(QStringLiteral("DATEN/")), QString::fromLatin1(test::kFixtureServices));
    tdatenmodul database;
    datenmodul = &database;
    ASSERT_TRUE(database.DataModuleCreate());
    {
        TfrmHauptFormular window(MainWindowParts());
        window.show();
        QApplication::processEvents(); // the page is created once the window is shown
        ASSERT_TRUE(window.ServicePage());
        auto *page = qobject_cast<TfrmSuchdiensteAuswahl *>(window.ServicePage()->Widget());
        ASSERT_TRUE(page);

        window.ShowSection(3);
        EXPECT_EQ(page->GroupBoxSuchdiensteAuswahl->title(), QStringLiteral("Automatic submission"));
        EXPECT_EQ(window.StatusPanelText(1), QStringLiteral("No. 5"));
        page->CheckBoxNurAuswahl->click();
        EXPECT_EQ(window.StatusPanelText(1), QStringLiteral("No. 2"));
        test::saveScreenshot(&window, QStringLiteral("orvanta-services"));

        window.ShowSection(4);
        EXPECT_EQ(page->GroupBoxSuchdiensteAuswahl->title(), QStringLiteral("Manual submission"));
        EXPECT_EQ(window.StatusPanelText(1), QStringLiteral("No. 1"));

        // The manual road checks the details: the empty project lacks its
        // title, which the details page shows.
        messages.answers << MsgNo;
        page->SetStep(2);
        EXPECT_EQ(window.CurrentSection(), 1);
        auto *details = qobject_cast<tfrmkenndaten *>(window.DetailsPage()->Widget());
        ASSERT_TRUE(details);
        EXPECT_EQ(details->CurrentGroup(), tfrmkenndaten::GroupWebsite);
        EXPECT_EQ(window.focusWidget(), details->FieldControl(tfrmkenndaten::TagTitle));
        window.hide();
    }
    datenmodul = nullptr;
    HintShownThisRun = hints;
}
