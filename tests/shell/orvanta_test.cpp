// The main window with the program's real pages: what a user does in one
// sitting, from entering details to reopening the saved project.
#include "common/globvars.h"
#include "data/datenmodul.h"
#include "shell/hauptformularunit.h"
#include "shell/mainwindowparts.h"
#include "submission/kenndatenunit.h"
#include "support/messagerecorder.h"
#include "support/screenshot.h"
#include "support/servicedbfixture.h"
#include "support/tempdataroot.h"

#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace vt;

namespace {

class NoDialogs : public IFileChooser
{
public:
    QString OpenFile(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString SaveFile(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
};

} // namespace

TEST(Orvanta, DetailsEnteredOnThePageSurviveSaveAndOpen)
{
    test::TempDataRoot root;
    RegistryEintraege.IDMsgH_Codes = false;
    RegistryEintraege.IDMsgT_Email = false;
    RegistryEintraege.IDMsgW_URL = false;
    RegistryEintraege.IDMsgW_Kennwort = false;
    RegistryEintraege.IDMsgH_Kategorien = false;
    test::MessageRecorder messages;
    test::makeServiceDatabase(root.filePath(QStringLiteral("DATEN/")), QString::fromLatin1(test::kFixtureServices));
    tdatenmodul database;
    datenmodul = &database;
    ASSERT_TRUE(database.DataModuleCreate());
    {
        TfrmHauptFormular window(MainWindowParts());
        window.SetFileChooser(std::make_unique<NoDialogs>());
        auto *page = qobject_cast<tfrmkenndaten *>(window.DetailsPage()->Widget());
        ASSERT_TRUE(page);
        EXPECT_FALSE(window.VTProjectContainer().AnyChanged());

        auto *title = qobject_cast<QLineEdit *>(page->FieldControl(tfrmkenndaten::TagTitle));
        auto *city = qobject_cast<QLineEdit *>(page->FieldControl(tfrmkenndaten::TagCity));
        ASSERT_TRUE(title && city);
        title->setText(QStringLiteral("Mountain Bikes for Everyone"));
        city->setText(QStringLiteral("Zürich"));
        EXPECT_TRUE(window.VTProjectContainer().AnyChanged()); // the user's edit counts

        const QString file = root.filePath(QStringLiteral("bikes.sit"));
        ASSERT_TRUE(window.SaveProject(file));
        EXPECT_FALSE(window.VTProjectContainer().AnyChanged());
        ASSERT_TRUE(window.NewProject(false));
        EXPECT_TRUE(title->text().isEmpty());

        QString opened;
        ASSERT_TRUE(window.OpenProject(file, opened));
        EXPECT_EQ(title->text(), QStringLiteral("Mountain Bikes for Everyone"));
        EXPECT_EQ(city->text(), QStringLiteral("Zürich"));
        EXPECT_FALSE(window.VTProjectContainer().AnyChanged()); // showing a project is no change
        window.show();
        test::saveScreenshot(&window, QStringLiteral("orvanta-details"));
        window.hide();
    }
    datenmodul = nullptr;
}
