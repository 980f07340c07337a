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
#include "ui/infofensterunit.h"

#include "data/servicedatabase.h"
#include "submission/servicegrid.h"
#include "submission/servicelistmodel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QTest>
#include <gtest/gtest.h>

using namespace vt;

namespace {

// The fixture's services in the standard database, opened; no hint waits
// for a click.
class ServiceSection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        hints = HintShownThisRun;
        HintShownThisRun.fill(true);
        test::makeServiceDatabase(root.filePath(QStringLiteral("DATEN/")), QString::fromLatin1(test::kFixtureServices));
        datenmodul = &database;
        ASSERT_TRUE(database.DataModuleCreate());
    }
    void TearDown() override
    {
        datenmodul = nullptr;
        HintShownThisRun = hints;
    }

    test::TempDataRoot root;
    test::MessageRecorder messages;
    tdatenmodul database;
    std::array<bool, kHintKindCount> hints{};
};

} // namespace

TEST_F(ServiceSection, ThePageListsBothModesAndShowsMissingDetails)
{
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
}

namespace {

// What the grid shows of its columns, in their order: heading, width, and
// whether the first row draws a picture or a tick there.
std::string shownColumns(const TServiceGrid *grid)
{
    QStringList out;
    const QHeaderView *header = grid->horizontalHeader();
    const QAbstractItemModel *model = grid->model();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (grid->isColumnHidden(column))
            continue;
        const QModelIndex first = model->index(0, column);
        const bool picture = model->data(first, Qt::DecorationRole).isValid()
                             || model->data(first, Qt::CheckStateRole).isValid();
        out << QStringLiteral("%1 %2 %3")
                   .arg(model->headerData(column, Qt::Horizontal).toString())
                   .arg(grid->columnWidth(column))
                   .arg(picture ? QStringLiteral("picture") : QString());
    }
    return out.join(QStringLiteral(" | ")).toStdString();
}

} // namespace

// The grid keeps its columns whenever the database closes and opens again:
// F9 and the menu switch between the standard and the user database, and the
// update manager closes and reopens it around an install.
TEST_F(ServiceSection, TheGridKeepsItsColumnsAcrossADatabaseSwitchOrReopen)
{
    test::makeServiceDatabase(UserDatabaseFolder(), QString::fromLatin1(test::kFixtureServices));
    // Nothing opens beside the main window (an info window left by an
    // earlier test would take the activation).
    TfrmInfoFenster::Release();
    RegistryEintraege.IDInfoFenster = false;
    RegistryEintraege.IDTDT = false;
    RegistryEintraege.IDAssi = false;
    RegistryEintraege.IDAutoUpdatesSuche = false;
    {
        TfrmHauptFormular window(MainWindowParts());
        window.ChooseLanguage(LangGerman);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        auto *page = qobject_cast<TfrmSuchdiensteAuswahl *>(window.ServicePage()->Widget());
        ASSERT_TRUE(page);
        window.ShowSection(3);
        const std::string columns = shownColumns(page->DBTabelle);
        EXPECT_EQ(columns, "Name 220  | K 26  | ★ 40 picture | ✓ 26 picture | Angemeldet am 115  | Land 167 picture");

        QAction *userDb = window.findChild<QAction *>(QStringLiteral("DateiBenutzerDatenbank"));
        ASSERT_TRUE(userDb);
        page->DBTabelle->setFocus();
        for (bool user : {true, false}) {
            QTest::keyClick(page->DBTabelle, Qt::Key_F9);
            EXPECT_EQ(database.UsingUserDatabase(), user);
            EXPECT_EQ(shownColumns(page->DBTabelle), columns) << "F9 to " << (user ? "user" : "standard");
        }
        userDb->trigger();
        EXPECT_TRUE(database.UsingUserDatabase());
        EXPECT_EQ(shownColumns(page->DBTabelle), columns) << "menu";

        // As the update manager's database install does it.
        ASSERT_TRUE(database.CloseDatabase());
        ASSERT_TRUE(database.OpenDatabase());
        EXPECT_EQ(shownColumns(page->DBTabelle), columns) << "reopened";
        test::saveScreenshot(&window, QStringLiteral("orvanta-services-reopened"));
        window.hide();
        window.ChooseLanguage(LangEnglish);
    }
}
