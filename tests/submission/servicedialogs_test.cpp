// The service dialogs offscreen: status, selection before manual submission,
// export, details, and their texts in the three languages.
#include "submission/detailszumsuchdienstunit.h"
#include "submission/enginesexportunit.h"
#include "submission/filterdlgunit.h"
#include "submission/manuelleanmeldungauswahlunit.h"
#include "submission/statussetzenunit.h"

#include "common/urlopener.h"
#include "servicepagefixture.h"
#include "support/screenshot.h"
#include "ui/vturl.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>

using namespace vt;

namespace {

// Opens each service dialog offscreen on the fixture's database module, works its controls as a
// user would, and then looks at the module, the written file or the next dialog to see what was
// kept. Message boxes do not wait for a user: their texts are collected in messages.texts, and
// answers are taken from messages.answers, which must be filled before the click that asks. Opened
// links land in opened. Some choices outlive a dialog in globals or static members, so several
// tests build a second dialog to see them return, and TearDown resets shared state.
class ServiceDialogsTest : public test::ServicesTest
{
protected:
    void SetUp() override
    {
        test::ServicesTest::SetUp();
        // The launcher is shared by the whole process. Returning true reports the link as opened,
        // though no browser starts.
        UrlOpener::instance().setLauncher([this](const QUrl &url) {
            opened << url.toString();
            return true;
        });
    }
    void TearDown() override
    {
        // The launcher from SetUp captures this test object, so it must be replaced before the
        // object is gone.
        UrlOpener::instance().setLauncher([](const QUrl &) { return true; });
        LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
        CountryFilterChecked.fill(false);
        test::ServicesTest::TearDown();
    }
    QStringList opened;
};

} // namespace

TEST_F(ServiceDialogsTest, StatusDialogSetsAndDeletesDates)
{
    const QDate day(2024, 3, 9);
    {
        TfrmStatusSetzen dialog(&module, 7);
        dialog.SetAktion(TfrmStatusSetzen::DeleteStatus);
        // A date is needed for setting a status but not for deleting one, so the field follows the
        // action.
        EXPECT_FALSE(dialog.Datum->isEnabled());
        dialog.SetAktion(TfrmStatusSetzen::SetStatus);
        EXPECT_TRUE(dialog.Datum->isEnabled());
        dialog.Datum->setDate(day);
        dialog.accept();
    }
    // Service 7 was named in the constructor. Service 1 stays without a date, which shows that the
    // default scope is that one service.
    EXPECT_EQ(module.Service(7)->ZuletztRegistriert.date(), day);
    EXPECT_FALSE(module.Service(1)->ZuletztRegistriert.isValid());

    TfrmStatusSetzen all(&module, 7);
    // The wider scope overrides the 7 given to the constructor.
    all.SetUmfang(TfrmStatusSetzen::AllServices);
    all.SetAktion(TfrmStatusSetzen::DeleteStatus);
    all.accept();
    for (const ServiceRecord &s : module.AllServices())
        EXPECT_FALSE(s.ZuletztRegistriert.isValid()) << s.Nr;
}

TEST_F(ServiceDialogsTest, ManualSelectionAppliesAndRemembersItsChoices)
{
    {
        tfrmmanuelleanmeldungauswahl dialog(&module);
        // Building the dialog already puts its filter on the module: the two manual services, 2
        // and 4.
        EXPECT_EQ(module.ModeFilter(), tdatenmodul::ModeManual);
        EXPECT_EQ(dialog.StatusBar->text(), QStringLiteral("Number of matching records: 2"));
        dialog.SDAuswahlItems[0]->click();
        dialog.chkbNurMarkierteSD->click();
        // Each click reaches the module at once. With the mode opened to all services and the
        // ticked ones kept, 1, 4 and 5 match, hence the 3 below.
        EXPECT_EQ(module.ModeFilter(), tdatenmodul::ModeAll);
        EXPECT_EQ(module.FilterFlags(), tdatenmodul::FlagOnlySelected);
        EXPECT_EQ(dialog.StatusBar->text(), QStringLiteral("Number of matching records: 3"));
        // Even a cancelled dialog remembers its choices, as the second one shows.
        dialog.btnAbbrechen->click();
    }
    // With no tick left, the remembered choice "ticked ones" matches nothing, which the button for
    // going on must refuse with a message.
    module.DeselectAllServices();
    tfrmmanuelleanmeldungauswahl again(&module);
    EXPECT_TRUE(again.SDAuswahlItems[0]->isChecked());
    EXPECT_TRUE(again.chkbNurMarkierteSD->isChecked());
    EXPECT_EQ(module.FilterFlags(), tdatenmodul::FlagOnlySelected);
    again.btnWeiter->click();
    EXPECT_EQ(again.result(), QDialog::Rejected);
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(messages.texts[0].startsWith(QStringLiteral("None of the search engines matches")));
}

TEST_F(ServiceDialogsTest, ExportWritesThePageAndOffersToOpenIt)
{
    tfrmenginesexport dialog(&module);
    dialog.show();
    EXPECT_EQ(dialog.edtZielDatei->text(), root.filePath(QStringLiteral("export.html")));
    dialog.WasItems[1]->click();
    // The question comes up inside the click below, so its answer has to be waiting.
    messages.answers << MsgYes;
    dialog.btnOK->click();
    QFile file(root.filePath(QStringLiteral("export.html")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray page = file.readAll();
    // The page numbers its entries by itself: Delta is service 4 but stands second. The file was
    // opened without text translation, so the carriage returns can be checked.
    EXPECT_TRUE(page.contains("<pre>\r\n1) Alpha\r\n2) Delta\r\n3) Eps\r\n</pre>")) << page.constData();
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.texts[0], QStringLiteral("Search services have been exported to file %1\n"
                                                "Would you like to view the file now?")
                                     .arg(file.fileName()));
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    // A target that cannot be written: the error, and the dialog stays usable.
    messages.clear();
    dialog.show();
    // The folder "missing" was not created, so the file cannot be either.
    dialog.edtZielDatei->setText(root.filePath(QStringLiteral("missing/export.html")));
    dialog.btnOK->click();
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(messages.texts[0].startsWith(QStringLiteral("The file ")));
    EXPECT_TRUE(dialog.isEnabled());
    EXPECT_TRUE(dialog.isVisible());
}

// A typed file name: Escape, the title bar and Cancel ask; Yes keeps it for
// the next export, No drops it, Cancel stays.
TEST_F(ServiceDialogsTest, EveryWayOutAsksBeforeDroppingATypedFileName)
{
    // Taken from the string table, so that the test does not depend on the wording.
    const QString question = StringTable(QStringLiteral("enginesexport")).text(QStringLiteral("KeepQuestion"));
    const QString offered = root.filePath(QStringLiteral("export.html"));
    const QString typed = root.filePath(QStringLiteral("typed.html"));
    // Escape is sent to the edit field, where the focus would be, and has to reach the dialog from
    // there.
    const std::pair<const char *, std::function<void(tfrmenginesexport &)>> ways[] = {
        {"Escape", [](tfrmenginesexport &d) { QTest::keyClick(d.edtZielDatei, Qt::Key_Escape); }},
        {"title bar", [](tfrmenginesexport &d) { d.close(); }},
        {"Cancel", [](tfrmenginesexport &d) { d.btnAbbruch->click(); }},
    };
    for (const auto &[way, leave] : ways) {
        for (const MsgButton answer : {MsgYes, MsgNo, MsgCancel}) {
            SCOPED_TRACE(std::string(way) + ", answer " + std::to_string(answer));
            // KeptFileName is static and would carry the last round's name into this one.
            tfrmenginesexport::KeptFileName.clear();
            tfrmenginesexport dialog(&module);
            dialog.show();
            dialog.edtZielDatei->selectAll();
            // The selection is typed over, so the field ends up with this name alone.
            QTest::keyClicks(dialog.edtZielDatei, typed);
            messages.clear();
            messages.answers = {answer};
            leave(dialog);
            EXPECT_EQ(messages.texts, QStringList{question});
            // Yes and No both leave; they differ in what the next dialog offers.
            EXPECT_EQ(dialog.isVisible(), answer == MsgCancel);
            // After Cancel the first dialog is still open and has stored nothing, so this one
            // offers the usual name.
            tfrmenginesexport next(&module);
            next.show();
            EXPECT_EQ(next.edtZielDatei->text(), answer == MsgYes ? typed : offered);
            // What is offered, untouched, leaves without a question.
            messages.clear();
            // After Yes the typed name is itself what is offered, so leaving it alone asks nothing
            // either.
            leave(next);
            EXPECT_TRUE(messages.texts.isEmpty());
            EXPECT_FALSE(next.isVisible());
        }
    }
    tfrmenginesexport::KeptFileName.clear();
}

TEST_F(ServiceDialogsTest, DetailsShowTheServiceAndItsWebAddressesOnly)
{
    tfrmdetailszumsuchdienst dialog;
    dialog.SetService(*module.Service(2)); // its addresses are javascript: and file:
    dialog.show();
    EXPECT_EQ(dialog.LblName->text(), QStringLiteral("Beta"));
    EXPECT_EQ(dialog.Values[1]->text(), QStringLiteral("Spider search engine"));
    EXPECT_EQ(dialog.Values[2]->text(), QStringLiteral("Only manual submission"));
    // Addresses that may not be opened are replaced by the demo page, so the links still lead
    // somewhere harmless to show.
    EXPECT_EQ(dialog.URLStartseite->URL(), InstallationSettings.DemoHtml);
    EXPECT_EQ(dialog.URLAnmeldeseite->URL(), InstallationSettings.DemoHtml);
    // The same open dialog takes another service, and the former values must give way.
    dialog.SetService(*module.Service(1));
    EXPECT_EQ(dialog.URLAnmeldeseite->URL(), QStringLiteral("https://alpha.example.com/add"));
    EXPECT_FALSE(dialog.LblFlagge->pixmap().isNull());
}

TEST_F(ServiceDialogsTest, FilterDialogKeepsTheCountryTicks)
{
    // Ticks are stored by list row, counted from 0.
    CountryFilterChecked[15] = true; // Germany
    {
        TfrmFilterDlg dialog(&module);
        dialog.show();
        ASSERT_EQ(dialog.LaenderListeChkBox->count(), 54);
        EXPECT_EQ(dialog.LaenderListeChkBox->item(15)->checkState(), Qt::Checked);
        // The tick is shown although the limit is off; the list can be changed once the box is
        // clicked.
        EXPECT_FALSE(dialog.LaenderListeChkBox->isEnabled());
        dialog.LaenderBegrenzungChkBox->click();
        EXPECT_TRUE(dialog.LaenderListeChkBox->isEnabled());
        EXPECT_EQ(dialog.StatusPanel1->text(), QStringLiteral("Number of matching records: 2 (1 manual, 1 automatic)"));
        // Changing one tick recounts at once: the third match is a manual service.
        dialog.LaenderListeChkBox->item(4)->setCheckState(Qt::Checked); // Austria
        EXPECT_EQ(dialog.StatusPanel0->text(), QStringLiteral("Filter activated"));
        EXPECT_EQ(dialog.StatusPanel1->text(), QStringLiteral("Number of matching records: 3 (2 manual, 1 automatic)"));
        dialog.btnOK->click();
    }
    EXPECT_TRUE(CountryFilterChecked[4]);
    // The filter numbers countries from 1, so rows 4 and 15 become 5 and 16.
    EXPECT_EQ(UserFilter.countries, QList<int>({5, 16}));

    // Opened again, the boxes show the filter in force.
    TfrmFilterDlg again(&module);
    again.show();
    EXPECT_TRUE(again.LaenderBegrenzungChkBox->isChecked());
    EXPECT_EQ(again.StatusPanel1->text(), QStringLiteral("Number of matching records: 3 (2 manual, 1 automatic)"));
}

TEST_F(ServiceDialogsTest, DialogsFollowTheLanguage)
{
    TfrmFilterDlg filter(&module);
    tfrmdetailszumsuchdienst details;
    details.SetService(*module.Service(1));
    TfrmStatusSetzen status(&module, 1);
    tfrmmanuelleanmeldungauswahl manual(&module);
    tfrmenginesexport exporter(&module);
    // All five dialogs exist before the first switch, so they must change their texts while open.
    // The order here has to match names, because the screenshot loop uses one index for both.
    QDialog *dialogs[] = {&filter, &details, &status, &manual, &exporter};
    const char *names[] = {"filterdlg", "detailszumsuchdienst", "statussetzen", "manuelleanmeldungauswahl",
                           "enginesexport"};
    for (QDialog *d : dialogs)
        d->show();
    // German comes first so that the first round is a real change, and English last so that the
    // loop ends in the usual language.
    const struct {
        int language;
        const char *suffix;
        const char *filterCaption;
        const char *germany;
        const char *category;
    } languages[] = {
        {LangGerman, "de", "Filter setzen", "Deutschland", "Suchmaschine (Spider)"},
        {LangFrench, "fr", "Appliquer un filtre", "Allemagne", "Moteur de recherche (robot)"},
        {LangEnglish, "en", "Apply filter", "Germany", "Spider search engine"},
    };
    for (const auto &l : languages) {
        LanguageDispatcher::instance().setActiveLanguage(l.language);
        EXPECT_EQ(filter.windowTitle(), QString::fromUtf8(l.filterCaption));
        EXPECT_EQ(filter.LaenderListeChkBox->item(15)->text(), QString::fromUtf8(l.germany));
        EXPECT_EQ(details.Values[1]->text(), QString::fromUtf8(l.category));
        QCoreApplication::sendPostedEvents(); // lay out the new texts before the pictures
        // No country name is cut: every cell holds its whole name.
        for (int i = 0; i < filter.LaenderListeChkBox->count(); ++i) {
            QListWidgetItem *item = filter.LaenderListeChkBox->item(i);
            const QModelIndex index = filter.LaenderListeChkBox->model()->index(i, 0);
            // The size hint is the width the text needs, the visual rectangle the width the cell
            // got.
            EXPECT_GE(filter.LaenderListeChkBox->visualRect(index).width(),
                      filter.LaenderListeChkBox->sizeHintForIndex(index).width())
                << l.suffix << ' ' << item->text().toStdString();
        }
        for (int i = 0; i < 5; ++i)
            test::saveScreenshot(dialogs[i], QStringLiteral("%1_%2").arg(QLatin1String(names[i]), QLatin1String(l.suffix)));
    }
}
