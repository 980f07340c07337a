// The search-service page offscreen: ticking, sorting and searching,
// filtering, selection files, links and the two submission roads.
#include "submission/suchdiensteunit.h"

#include "common/urlopener.h"
#include "data/projectdata.h"
#include "servicepagefixture.h"
#include "submission/fieldhint.h"
#include "submission/filterdlgunit.h"
#include "submission/manuelleanmeldungauswahlunit.h"
#include "submission/servicegrid.h"
#include "submission/servicelistmodel.h"
#include "support/fifowatchdog.h"
#include "support/fulldisk.h"
#include "support/screenshot.h"
#include "support/typist.h"
#include "ui/grafikbutton.h"
#include "ui/uitest.h"
#include "ui/vturl.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <functional>

using namespace vt;

namespace {

// Runs the search-service page offscreen against a fixture database, with this host standing in
// for the main window and noting what the page asks of it. ServicePageTest joins the two: it
// builds the page, fills its table and starts in automatic mode, so the tests begin with services
// 1, 3, 5, 6 and 7 listed and 1, 4 and 5 ticked. Tests then click, type or call commands and
// compare three views that must agree: the rows shown, the ticks stored and the messages given.
// Modal dialogs are handled by a callback registered before the command that opens them.
class RecordingHost : public IServicePageHost
{
public:
    TVTProjectData *CurrentProject() override { return project; }
    void ShowSection(int section) override { sections << section; }
    void ShowDetailField(int group, const QString &control) override { fields << qMakePair(group, control); }
    void SetStatusText(int panel, const QString &text) override { status[panel] = text; }
    void SetWndDescription(const QString &text) override { description = text; }

    // Not owned. The fixture sets it before it builds the page.
    TVTProjectData *project = nullptr;
    QList<int> sections;
    QList<QPair<int, QString>> fields;
    // Holds the latest text of each panel; earlier ones are overwritten.
    QMap<int, QString> status;
    QString description;
};

class ServicePageTest : public test::ServicesTest
{
protected:
    void SetUp() override
    {
        test::ServicesTest::SetUp();
        // The expected texts are English, so the language is set before the page is built.
        LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
        UrlOpener::instance().setLauncher([this](const QUrl &url) {
            opened << url.toString();
            return true;
        });
        host.project = &project;
        // The page works with pointers to the host and the module, so both must outlive it.
        page = std::make_unique<TfrmSuchdiensteAuswahl>(&host, &module);
        page->resize(760, 540);
        page->show();
        // The table must be filled before a mode can filter it. A failure here keeps the test's
        // body from running on an empty page.
        ASSERT_TRUE(page->InitServiceTable());
        page->SetAutomaticMode(true);
    }
    void TearDown() override
    {
        // The page goes first, while the module it uses is still there; the base class clears up
        // after it.
        page.reset();
        UrlOpener::instance().setLauncher([](const QUrl &) { return true; });
        LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
        test::ServicesTest::TearDown();
    }

    // The services the grid shows, top to bottom.
    QList<int> shown() const
    {
        QList<int> out;
        // Reading the model's rows in order shows filter and sorting together.
        for (int row = 0; row < page->Model->rowCount(); ++row)
            out << page->Model->NrAt(row);
        return out;
    }
    // Gives the cell in viewport coordinates, which is why the clicks are sent to the viewport and
    // not to the table. The service has to be in the list.
    QRect cell(int nr, const char *field) const
    {
        const int row = page->Model->RowOfNr(nr);
        return page->DBTabelle->visualRect(page->Model->index(row, page->Model->FieldColumn(QLatin1String(field))));
    }
    // Makes a service current as a click would, but without changing a tick; the page's links
    // follow it.
    void makeCurrent(int nr)
    {
        page->DBTabelle->setCurrentIndex(page->Model->index(page->Model->RowOfNr(nr), 1));
    }
    void type(QWidget *w, const char *text) { QTest::keyClicks(w, QLatin1String(text)); }

    RecordingHost host;
    TVTProjectData project;
    QStringList opened;
    // Declared last, so it is destroyed before host and project even if TearDown did not reset it.
    std::unique_ptr<TfrmSuchdiensteAuswahl> page;
};

} // namespace

TEST_F(ServicePageTest, TicksFiltersAndSaves)
{
    EXPECT_EQ(page->GroupBoxSuchdiensteAuswahl->title(), QStringLiteral("Automatic submission"));
    EXPECT_EQ(shown(), QList<int>({1, 3, 5, 6, 7}));
    // Panel 1 shows how many services are listed, not the number of the current one; under the
    // filter below it says 2.
    EXPECT_EQ(host.status[1], QStringLiteral("No. 5"));
    for (const char *hidden : {"Nr", "URL", "Action", "NurManuell"})
        EXPECT_TRUE(page->DBTabelle->isColumnHidden(page->Model->FieldColumn(QLatin1String(hidden)))) << hidden;

    // A click on the tick column ticks; a double click on the name unticks.
    QTest::mouseClick(page->DBTabelle->viewport(), Qt::LeftButton, {}, cell(3, "Ausgewaehlt").center());
    // Service 4 is in the result though it is manual and not listed: ticks are counted over all
    // services.
    EXPECT_EQ(ticked(), QList<int>({1, 3, 4, 5}));
    EXPECT_EQ(page->CurrentServiceNr(), 3);
    QTest::mouseDClick(page->DBTabelle->viewport(), Qt::LeftButton, {}, cell(5, "Name").center());
    EXPECT_EQ(ticked(), QList<int>({1, 3, 4}));
    EXPECT_EQ(page->CurrentServiceNr(), 5) << "the row stays current after the list is read again";

    // The filter dialog counts as the boxes change; OK lists its services in the page's mode.
    QString count;
    // The command below blocks until the dialog closes, so the clicks have to be registered first.
    // The count is copied out because the dialog is not available afterwards.
    test::onNextModal([&](QWidget *w) {
        auto *dialog = qobject_cast<TfrmFilterDlg *>(w);
        ASSERT_TRUE(dialog);
        dialog->SpiderEnginesChkBox->click();
        count = dialog->StatusPanel1->text();
        test::saveScreenshot(dialog, QStringLiteral("filterdlg_en"));
        dialog->btnOK->click();
    });
    page->SuchdiensteFilterSetzenCmdExecute();
    // The dialog counts across both modes, while the page stays in automatic mode and so lists two
    // of the three services.
    EXPECT_EQ(count, QStringLiteral("Number of matching records: 3 (1 manual, 2 automatic)"));
    EXPECT_EQ(shown(), QList<int>({1, 7}));
    EXPECT_TRUE(page->CheckBoxFilterAktivieren->isChecked());
    EXPECT_EQ(host.status[1], QStringLiteral("No. 2"));

    // Selection: only the ticked ones of those.
    page->CheckBoxNurAuswahl->click();
    // Of services 1 and 7, which pass the filter, only 1 is ticked.
    EXPECT_EQ(shown(), QList<int>({1}));
    page->CheckBoxNurAuswahl->click();
    page->CheckBoxFilterAktivieren->click();
    EXPECT_EQ(shown(), QList<int>({1, 3, 5, 6, 7}));

    const QString path = root.filePath(QStringLiteral("mine.suc"));
    ASSERT_TRUE(page->SaveSelection(path));
    EXPECT_EQ(host.status[2], QStringLiteral("File mine.suc has been saved."));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_EQ(bytes.size(), SelectionBlock::kSize);
    // Two 32-bit little-endian values: number 3, then its tick 1. At eight bytes a slot, offset 16
    // is the third slot. The length is given explicitly because the literal contains zero bytes.
    EXPECT_EQ(bytes.mid(16, 8), QByteArray("\x03\0\0\0\x01\0\0\0", 8));
    test::saveScreenshot(page.get(), QStringLiteral("suchdienste_en"));

    // All ticks are removed so that the file alone can bring them back, including that of service
    // 4, which was not listed when saving.
    module.DeselectAllServices();
    page->LoadSelection(path);
    EXPECT_EQ(ticked(), QList<int>({1, 3, 4}));
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(QLatin1Char('|')).toStdString();
}

// Counts the model's refreshed signal to tell a reread of one row from a new query of the whole
// list. The first is enough while a change cannot alter which rows are listed; the second is
// needed when it can.
TEST_F(ServicePageTest, ATickRereadsItsRowOnlyUnlessTheListDependsOnIt)
{
    QSignalSpy requeried(page->Model, &TServiceListModel::refreshed);
    const auto tick = [&](int nr) {
        QTest::mouseClick(page->DBTabelle->viewport(), Qt::LeftButton, {}, cell(nr, "Ausgewaehlt").center());
    };
    const auto shownTick = [&](int nr) {
        return page->Model->data(page->Model->index(page->Model->RowOfNr(nr),
                                                    page->Model->FieldColumn(QStringLiteral("Ausgewaehlt"))),
                                 Qt::CheckStateRole);
    };
    tick(3);
    EXPECT_EQ(shownTick(3), Qt::Checked);
    tick(3);
    EXPECT_EQ(shownTick(3), Qt::Unchecked);
    EXPECT_EQ(ticked(), QList<int>({1, 4, 5}));
    const QDateTime when(QDate(2024, 3, 4), QTime(5, 6));
    // Set on the module directly, past the page, yet the row in the grid must follow.
    ASSERT_TRUE(module.SetSubmitDate(7, when));
    EXPECT_TRUE(page->Model->data(page->Model->index(page->Model->RowOfNr(7),
                                                     page->Model->FieldColumn(QStringLiteral("ZuletztRegistriert"))))
                    .toString()
                    .endsWith(QStringLiteral("05:06")));
    // Two ticks and a date have passed by now without one full query.
    EXPECT_EQ(requeried.count(), 0);
    EXPECT_EQ(shown(), QList<int>({1, 3, 5, 6, 7}));

    // Showing only ticked services, an untick takes the row out of the list.
    page->CheckBoxNurAuswahl->click();
    // Switching the view is not what is counted, so the spy starts again from zero.
    requeried.clear();
    tick(5);
    EXPECT_EQ(requeried.count(), 1);
    // Service 4 is still ticked but manual, so 1 alone remains.
    EXPECT_EQ(shown(), QList<int>({1}));
}

TEST_F(ServicePageTest, CancelledFilterRestoresTheList)
{
    // Set before the dialog opens, so that there is a view to come back to: after Cancel the mode,
    // this flag and the rows must all be as they were.
    page->CheckBoxNurAuswahl->click();
    test::onNextModal([](QWidget *w) {
        auto *dialog = qobject_cast<TfrmFilterDlg *>(w);
        dialog->NurTop100ChkBox->click();
        dialog->btnAbbruch->click();
    });
    page->SuchdiensteFilterSetzenCmdExecute();
    EXPECT_TRUE(UserFilter.isEmpty());
    EXPECT_EQ(module.ModeFilter(), tdatenmodul::ModeAutomatic);
    EXPECT_EQ(module.FilterFlags(), tdatenmodul::FlagOnlySelected);
    EXPECT_EQ(shown(), QList<int>({1, 5}));

    // Filter without a filter defined: said so, and nothing changes.
    page->CheckBoxFilterAktivieren->click();
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(messages.texts[0].startsWith(QStringLiteral("You have not defined a filter.")));
    // The box springs back, since a ticked one would claim a filter that does not exist.
    EXPECT_FALSE(page->CheckBoxFilterAktivieren->isChecked());
    EXPECT_EQ(shown(), QList<int>({1, 5}));
}

TEST_F(ServicePageTest, SelectionFilesThatCannotBeUsedChangeNoTick)
{
    const QString garbage = root.filePath(QStringLiteral("garbage.suc"));
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file has the right size, so it must be refused for its contents.
    file.write(QByteArray(SelectionBlock::kSize, '\x7f'));
    file.close();

    page->LoadSelection(garbage);
    page->LoadSelection(root.filePath(QStringLiteral("missing.suc")));
    // Neither the garbage nor the missing file has touched a tick.
    EXPECT_EQ(ticked(), QList<int>({1, 4, 5}));
    ASSERT_EQ(messages.texts.size(), 2);
    EXPECT_EQ(messages.texts[0], QStringLiteral("The file %1 is not a valid search service selection file. "
                                                "No selection has been changed.")
                                     .arg(garbage));
    EXPECT_EQ(messages.texts[1], QStringLiteral("File not found!"));

    // Unknown numbers: the module's warning, the other slots applied.
    SelectionBlock block;
    // Service 99 does not exist and 6 does. The slots left unset do not untick anything, so 1, 4
    // and 5 stay and 6 joins them.
    block.setSlot(0, 99, true);
    block.setSlot(1, 6, true);
    const QString stale = root.filePath(QStringLiteral("stale.suc"));
    QFile staleFile(stale);
    ASSERT_TRUE(staleFile.open(QIODevice::WriteOnly));
    staleFile.write(block.toBytes());
    staleFile.close();
    messages.clear();
    page->LoadSelection(stale);
    EXPECT_EQ(ticked(), QList<int>({1, 4, 5, 6}));
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(messages.texts[0].startsWith(QStringLiteral("The number of search engines has changed.")));

    // A pipe in a selection file's place is named with the true reason.
    const QString fifo = root.filePath(QStringLiteral("pipe.suc"));
    {
        // Opening a pipe for reading normally waits for a writer, which would hang the test. The
        // watchdog steps in if that happens, and released() then tells of it.
        test::FifoWatchdog watchdog(fifo);
        messages.clear();
        page->LoadSelection(fifo);
        EXPECT_FALSE(watchdog.released()) << "the selection file's reader waited on a pipe";
    }
    EXPECT_EQ(ticked(), QList<int>({1, 4, 5, 6}));
    EXPECT_EQ(messages.texts, QStringList{QStringLiteral("%1 was not read: it is no ordinary file but a device, a pipe "
                                                         "or a folder.").arg(fifo)});

    // A file that cannot be written is reported with the writer's reason, in
    // the user's language.
    const QString nowhere = root.filePath(QStringLiteral("no/folder/x.suc"));
    const struct {
        int language;
        QString message;
    } saves[] = {
        {LangEnglish, QStringLiteral("The search service selection could not be saved: %1: the folder does not exist")},
        {LangGerman, QStringLiteral("Die Suchdienst-Auswahl konnte nicht gespeichert werden: %1: der Ordner existiert nicht")},
    };
    // Both halves of the message have to change language: the page's sentence and the reason that
    // comes from the writer.
    for (const auto &save : saves) {
        LanguageDispatcher::instance().setActiveLanguage(save.language);
        messages.clear();
        EXPECT_FALSE(page->SaveSelection(nowhere));
        EXPECT_EQ(messages.texts, QStringList{save.message.arg(nowhere)});
    }
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
}

TEST_F(ServicePageTest, SortAndSearchByNameOnly)
{
    QLineEdit *search = page->SearchEditSuchdienste;
    page->OvcDbIndexSelect1->setCurrentIndex(2); // Ranking
    // QComboBox sends activated for a user's choice but not for setCurrentIndex, so the test sends
    // it itself.
    emit page->OvcDbIndexSelect1->activated(2);
    EXPECT_EQ(module.IndexName(), QStringLiteral("IdxBewertung"));
    EXPECT_EQ(shown(), QList<int>({6, 5, 3, 7, 1}));
    EXPECT_TRUE(search->isReadOnly());
    // The search works on names, so with another order the field takes no text and explains why
    // instead.
    type(search, "g");
    EXPECT_EQ(messages.texts, QStringList({"Select sorting order by 'Name' to enable this field."}));
    EXPECT_TRUE(search->text().isEmpty());

    messages.clear();
    page->OvcDbIndexSelect1->setCurrentIndex(5); // Name
    emit page->OvcDbIndexSelect1->activated(5);
    EXPECT_FALSE(search->isReadOnly());
    // Sorting ignores case: "eta" comes between "Eps" and "Gamma", where a plain comparison of
    // codes would put it last.
    EXPECT_EQ(shown(), QList<int>({1, 5, 7, 3, 6}));
    type(search, "ga");
    // The current row moves to the first name that begins with the typed letters, Gamma.
    EXPECT_EQ(page->CurrentServiceNr(), 3);
    EXPECT_TRUE(messages.texts.isEmpty());

    // Navigation buttons follow the current row.
    page->sbLast->click();
    EXPECT_EQ(page->CurrentServiceNr(), 6);
    // On the last row there is nothing further to go to; the first row disables the other
    // direction in the same way.
    EXPECT_FALSE(page->sbNext->isEnabled());
    EXPECT_TRUE(page->sbFirst->isEnabled());
    page->sbFirst->click();
    EXPECT_EQ(page->CurrentServiceNr(), 1);
    EXPECT_FALSE(page->sbPrior->isEnabled());

    // An empty list: no search, and a double click changes nothing.
    search->clear();
    // No ticks together with the view of ticked services gives an empty list.
    module.DeselectAllServices();
    page->CheckBoxNurAuswahl->click();
    EXPECT_TRUE(shown().isEmpty());
    type(search, "x");
    EXPECT_EQ(messages.texts.last(), QStringLiteral("Search cannot be performed if display is empty."));
    // The point lies where a first row would be if there were one.
    QTest::mouseDClick(page->DBTabelle->viewport(), Qt::LeftButton, {}, QPoint(40, 10));
    EXPECT_TRUE(ticked().isEmpty());
    EXPECT_FALSE(page->URLHyperlink1->isEnabled());
}

// The search field's hint shows under the list while the user types on:
// every key goes into the field, and the search follows them all.
TEST_F(ServicePageTest, TypingInTheSearchGoesOnWhileItsHintShows)
{
    // These are globals: one notes hints already shown, the other whether this hint is wanted.
    // Both are set so that the hint appears whatever ran before.
    HintShownThisRun.fill(false);
    RegistryEintraege.IDMsgH_EdtSuchen = true;
    page->OvcDbIndexSelect1->setCurrentIndex(5); // Name
    emit page->OvcDbIndexSelect1->activated(5);
    page->activateWindow();
    // Without an active window the field would not get the keyboard focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    page->SearchEditSuchdienste->setFocus();

    test::Typist user;
    user.Type("gam");
    ASSERT_TRUE(user.Finish());
    // A hint that opened as a popup would take the following keys away from the field.
    EXPECT_TRUE(user.Popups.isEmpty()) << user.Popups.join(", ").toStdString();
    EXPECT_EQ(page->SearchEditSuchdienste->text(), QStringLiteral("gam"));
    EXPECT_EQ(page->CurrentServiceNr(), 3);
    ASSERT_TRUE(page->SearchHint->isVisible());
    EXPECT_EQ(page->SearchHint->lblCaption->text(), QStringLiteral("'Search' field"));
    test::saveScreenshot(page.get(), QStringLiteral("services-search-hint"));

    // Escape closes the hint but must leave the user in the field.
    QTest::keyClick(page->SearchEditSuchdienste, Qt::Key_Escape);
    EXPECT_FALSE(page->SearchHint->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), page->SearchEditSuchdienste);
}

TEST_F(ServicePageTest, LinksOpenOnlyWebAddresses)
{
    makeCurrent(1);
    EXPECT_EQ(page->URLHyperlink1->Caption(), QStringLiteral("Go to start page of Alpha"));
    EXPECT_EQ(page->URLHyperlink1->URL(), QStringLiteral("https://alpha.example.com/"));
    EXPECT_EQ(page->ManuellURLHyperlink->Caption(), QStringLiteral("Go to submission at Alpha"));
    EXPECT_TRUE(page->ManuellURLHyperlink->isEnabled());

    page->SetAutomaticMode(false);
    EXPECT_EQ(page->GroupBoxSuchdiensteAuswahl->title(), QStringLiteral("Manual submission"));
    EXPECT_EQ(shown(), QList<int>({2, 4}));
    makeCurrent(2); // javascript: and file: addresses
    // A refused address leaves nothing behind: the link is disabled, its address emptied and its
    // caption neutral, so service 1's values cannot linger.
    for (TVTURL *link : {page->URLHyperlink1, page->ManuellURLHyperlink}) {
        EXPECT_FALSE(link->isEnabled());
        EXPECT_TRUE(link->URL().isEmpty());
        EXPECT_EQ(link->Caption(), QStringLiteral("No entry selected/available"));
    }

    // Written past the module, which therefore has to read the list again below before the new
    // name is seen.
    ASSERT_TRUE(QSqlQuery(module.database())
                    .exec(QStringLiteral("UPDATE dba SET Name = 'A service with a very long name indeed' WHERE Nr = 1")));
    page->SetAutomaticMode(true);
    module.UpdateFilter();
    makeCurrent(1);
    // A name too long for the link gives way to a general wording.
    EXPECT_EQ(page->URLHyperlink1->Caption(), QStringLiteral("Go to start page of selected search service"));

    page->SuchdiensteZurAnmeldeseiteCmdExecute();
    // The command opens the submission address, not the start page. It is also the one link opened
    // in this test, so making a service current opens nothing.
    EXPECT_EQ(opened, QStringList({"https://alpha.example.com/add"}));
}

TEST_F(ServicePageTest, ManualRoadWithoutAnAssistantEndsAfterTheChoice)
{
    page->SetAutomaticMode(false);
    page->CheckBoxNurAuswahl->click();
    test::onNextModal([](QWidget *w) {
        auto *dialog = qobject_cast<tfrmmanuelleanmeldungauswahl *>(w);
        ASSERT_TRUE(dialog);
        dialog->btnWeiter->click();
    });
    // Step 2 is the submission itself. The user makes a choice in the dialog, but with no
    // assistant handed over the page returns quietly to step 1 with its own view restored.
    page->SetStep(2);
    EXPECT_TRUE(messages.texts.isEmpty());
    EXPECT_EQ(module.ModeFilter(), tdatenmodul::ModeManual);
    EXPECT_EQ(module.FilterFlags(), tdatenmodul::FlagOnlySelected);
    EXPECT_EQ(page->Step(), 1);
}

TEST_F(ServicePageTest, ManualRoadHandsOverToCheckAssistantAndReport)
{
    // The report is a local object reached through a global pointer, so the pointer has to be
    // cleared before the test ends. The old entry proves that the page empties the report before
    // the assistant starts.
    TStatusbericht run;
    run.Add().Suchdienst = QStringLiteral("old");
    RunStatusReport = &run;
    bool missing = true;
    QStringList offered;
    bool reported = false;
    SubmissionHandOver handOver;
    // A result of true means that details are missing. The callback takes the number of the field
    // to jump to; 3 leads to group 1 and URLEdit in the checks below.
    handOver.CheckDetails = [&](const TProjektDetails &, bool strict, const std::function<void(int)> &gotoField) {
        EXPECT_TRUE(strict);
        if (missing)
            gotoField(3);
        return missing;
    };
    handOver.RunAssistant = [&](TVTProjectData &p, const QList<ServiceRecord> &services) {
        EXPECT_EQ(&p, &project);
        EXPECT_EQ(run.Count(), 0);
        for (const ServiceRecord &s : services)
            offered << s.Name;
        return true;
    };
    handOver.WriteReport = [&](TVTProjectData &) { reported = true; };
    page->SetHandOver(handOver);
    page->SetAutomaticMode(false);

    // Details missing, and the user declines.
    messages.answers << MsgNo;
    // The user is sent to the missing field and asked whether to go on. After No the assistant
    // must not be called, so offered stays empty.
    page->SuchdiensteAnmeldehilfeCmdExecute();
    EXPECT_EQ(host.sections, QList<int>({1}));
    EXPECT_EQ(host.fields, (QList<QPair<int, QString>>{{1, QStringLiteral("URLEdit")}}));
    EXPECT_TRUE(messages.texts[0].endsWith(QStringLiteral("Would you still like to open Submission Assistant?")));
    EXPECT_TRUE(offered.isEmpty());

    // Details complete: all services offered in name order, report, section 5.
    missing = false;
    // A different order is set on purpose: the assistant has to get the services by name, and the
    // page has to return to this order afterwards.
    module.SetIndexName(QStringLiteral("IdxBewertung"));
    test::onNextModal([](QWidget *w) {
        auto *dialog = qobject_cast<tfrmmanuelleanmeldungauswahl *>(w);
        // Widens the choice from manual to all services, so seven names are offered.
        dialog->SDAuswahlItems[0]->click();
        dialog->btnWeiter->click();
    });
    page->SuchdiensteAnmeldehilfeCmdExecute();
    // Cleared before the checks, since run is about to go out of scope.
    RunStatusReport = nullptr;
    EXPECT_EQ(offered, QStringList({"Alpha", "Beta", "Delta", "Eps", "eta", "Gamma", "Zeta"}));
    EXPECT_TRUE(reported);
    EXPECT_EQ(host.sections.last(), 5);
    EXPECT_EQ(module.ModeFilter(), tdatenmodul::ModeManual);
    EXPECT_EQ(module.IndexName(), QStringLiteral("IdxBewertung"));
}

TEST_F(ServicePageTest, AutomaticRoadRunsAtStepTwo)
{
    page->SetStep(2); // nothing handed over: nothing runs
    EXPECT_TRUE(messages.texts.isEmpty());

    int stepDuringRun = 0;
    SubmissionHandOver handOver;
    // Called while the page is at step 2. The step is copied because the page is back at step 1
    // when the click returns.
    handOver.StartAutomatic = [&](TfrmSuchdiensteAuswahl &p) {
        stepDuringRun = p.Step();
        EXPECT_TRUE(p.SaveCurrentSelection());
    };
    page->SetHandOver(handOver);
    // Sends the button's signal directly, as a click would.
    page->GB_AutoAnmeld->clicked();
    EXPECT_EQ(stepDuringRun, 2);
    EXPECT_EQ(page->Step(), 1);
    EXPECT_TRUE(QFile::exists(tdatenmodul::CurrentSelectionPath()));
}

// Neither submission needs the mouse: Tab leads from the grid to the step
// button, which shows that it has the focus, and Space or Enter starts the
// submission of the list shown.
TEST_F(ServicePageTest, BothSubmissionsStartFromTheKeyboard)
{
    int automatic = 0;
    int assistant = 0;
    SubmissionHandOver handOver;
    handOver.StartAutomatic = [&](TfrmSuchdiensteAuswahl &) { ++automatic; };
    // Nothing is missing, so no question interrupts the manual road.
    handOver.CheckDetails = [](const TProjektDetails &, bool, const std::function<void(int)> &) { return false; };
    handOver.RunAssistant = [&](TVTProjectData &, const QList<ServiceRecord> &) {
        ++assistant;
        return true;
    };
    handOver.WriteReport = [](TVTProjectData &) {};
    page->SetHandOver(handOver);
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));

    // Taken while the focus is elsewhere, for comparison with the focused picture below.
    const QImage unfocused = page->GB_AutoAnmeld->grab().toImage();
    page->DBTabelle->setFocus();
    // Thirty steps are the limit, so a broken tab order fails at the check below instead of
    // looping for ever.
    for (int i = 0; i < 30 && QApplication::focusWidget() != page->GB_AutoAnmeld; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), page->GB_AutoAnmeld);
    EXPECT_NE(page->GB_AutoAnmeld->grab().toImage(), unfocused); // the focus frame
    test::saveScreenshot(page.get(), QStringLiteral("services-step-button-focused"));
    QTest::keyClick(page->GB_AutoAnmeld, Qt::Key_Space);
    EXPECT_EQ(automatic, 1);
    EXPECT_EQ(page->Step(), 1);

    page->SetAutomaticMode(false);
    // Registered before the key press, because Return opens the dialog and waits in it.
    test::onNextModal([](QWidget *w) {
        auto *dialog = qobject_cast<tfrmmanuelleanmeldungauswahl *>(w);
        ASSERT_TRUE(dialog);
        dialog->btnWeiter->click();
    });
    page->GB_AutoAnmeld->setFocus(Qt::TabFocusReason);
    QTest::keyClick(page->GB_AutoAnmeld, Qt::Key_Return);
    EXPECT_EQ(assistant, 1);
    // The same button served both roads: the page's mode decides which one starts, and the manual
    // one left the automatic count alone.
    EXPECT_EQ(automatic, 1);
}

TEST_F(ServicePageTest, GotoDetailFieldAndMarkSubmittedServices)
{
    page->GotoDetailField(26);
    // Code 28 is outside the table, so neither a section nor a field is shown for it and the lists
    // hold the first call alone.
    page->GotoDetailField(28);
    EXPECT_EQ(host.sections, QList<int>({1}));
    EXPECT_EQ(host.fields, (QList<QPair<int, QString>>{{4, QStringLiteral("countryCombo")}}));

    TStatusberichtItem &item = project.Status.Add();
    item.Details.EngineNr = 7;
    item.Details.Fehlercode = 200;
    // The result is the number of services marked. The date must reach both the database and the
    // row in the grid.
    EXPECT_EQ(page->MarkSubmittedServices(), 1);
    EXPECT_TRUE(module.Service(7)->ZuletztRegistriert.isValid());
    makeCurrent(7);
    EXPECT_FALSE(page->Model->data(page->Model->index(page->Model->RowOfNr(7),
                                                      page->Model->FieldColumn(QStringLiteral("ZuletztRegistriert"))))
                     .toString()
                     .isEmpty());
}

TEST_F(ServicePageTest, SelectAllAndNone)
{
    page->SuchdiensteAlleAuswaehlenCmdExecute();
    // Includes the manual services 2 and 4, although the page lists automatic ones.
    EXPECT_EQ(ticked(), QList<int>({1, 2, 3, 4, 5, 6, 7}));
    const QModelIndex tick =
        page->Model->index(0, page->Model->FieldColumn(QStringLiteral("Ausgewaehlt")));
    EXPECT_EQ(page->Model->data(tick, Qt::CheckStateRole).toInt(), Qt::Checked);
    page->SuchdiensteKeinenAuswaehlenCmdExecute();
    EXPECT_TRUE(ticked().isEmpty());
    EXPECT_EQ(module.ModeFilter(), tdatenmodul::ModeAutomatic);
}

// A tick the database will not store leaves the tick as it was and says so,
// naming the file and why (a database that may only be read, as on a
// read-only data folder, or a refusal SQLite words itself), whether one
// service was ticked or all of them.
TEST_F(ServicePageTest, ATickTheDatabaseRefusesIsReported)
{
    const struct {
        const char *refusal, *undo, *reason;
    } refusals[] = {
        {"PRAGMA query_only = ON", "PRAGMA query_only = OFF", "the file or its folder can only be read"},
        {"CREATE TEMP TRIGGER refuse_ticks BEFORE UPDATE OF Ausgewaehlt ON main.dba "
         "BEGIN SELECT RAISE(ABORT, 'no ticks today'); END",
         "DROP TRIGGER refuse_ticks", "database error (no ticks today)"},
    };
    // One tick, all and none each write in their own way, yet all three must report a refusal in
    // the same words.
    const std::function<void()> commands[] = {
        [&] { QTest::mouseClick(page->DBTabelle->viewport(), Qt::LeftButton, {}, cell(3, "Ausgewaehlt").center()); },
        [&] { page->SuchdiensteAlleAuswaehlenCmdExecute(); },
        [&] { page->SuchdiensteKeinenAuswaehlenCmdExecute(); },
    };
    const QList<int> before = ticked();
    for (const auto &r : refusals) {
        ASSERT_TRUE(QSqlQuery(module.database()).exec(QLatin1String(r.refusal))) << r.refusal;
        const QString refused =
            QStringLiteral("The change could not be saved: the search-service database %1 refused the write: %2. The "
                           "search services keep their former selection.")
                .arg(QDir::toNativeSeparators(StandardDatabaseFolder() + QLatin1String(kServiceDatabaseFile)),
                     QLatin1String(r.reason));
        for (const auto &command : commands) {
            messages.clear();
            command();
            // Comparing the whole list also catches a second message for the same refusal.
            EXPECT_EQ(messages.texts, QStringList{refused}) << messages.texts.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(messages.types, QList<MsgType>{MsgType::Error});
            EXPECT_EQ(ticked(), before);
        }
        const QModelIndex gamma =
            page->Model->index(page->Model->RowOfNr(3), page->Model->FieldColumn(QStringLiteral("Ausgewaehlt")));
        // The grid must not keep a tick that was not stored.
        EXPECT_EQ(page->Model->data(gamma, Qt::CheckStateRole).toInt(), Qt::Unchecked);
        ASSERT_TRUE(QSqlQuery(module.database()).exec(QLatin1String(r.undo))) << r.undo;
    }
}

// Under a file-size limit SQLite writes its journal but not the rows and
// cannot read the file again until the journal is played back: every refused
// write says why, once, in the interface language, and the list keeps its
// rows meanwhile. With the limit gone the database is whole and the list
// follows it again.
TEST_F(ServicePageTest, AWriteTheDiskRefusesKeepsTheListAndSaysWhy)
{
    ASSERT_TRUE(module.CloseDatabase());
    // The services are placed behind other data in the file, so that the limit below stops their
    // rows but leaves room for the journal. The database is closed meanwhile because its file is
    // replaced.
    test::makeServiceDatabase(StandardDatabaseFolder(), QString::fromLatin1(test::kFixtureServices),
                              test::kServicesBehindOtherData);
    ASSERT_TRUE(module.OpenDatabase());
    const QList<int> ticks = ticked();
    const QList<int> rows = shown();
    ASSERT_EQ(rows, (QList<int>{1, 3, 5, 6, 7}));
    const QString file = QDir::toNativeSeparators(StandardDatabaseFolder() + QLatin1String(kServiceDatabaseFile));
    const struct {
        int language;
        const char *refused;
    } languages[] = {
        {LangEnglish, "The change could not be saved: the search-service database %1 refused the write: the file "
                      "would be larger than the system allows. The search services keep their former selection."},
        {LangGerman, "Die Änderung konnte nicht gespeichert werden: Die Suchdienst-Datenbank %1 hat das Schreiben "
                     "abgelehnt: die Datei würde größer, als das System erlaubt. Die Suchdienste behalten ihre "
                     "bisherige Auswahl."},
    };
    const std::function<void()> commands[] = {
        [&] { QTest::mouseClick(page->DBTabelle->viewport(), Qt::LeftButton, {}, cell(3, "Ausgewaehlt").center()); },
        [&] { page->SuchdiensteAlleAuswaehlenCmdExecute(); },
        [&] { page->SuchdiensteKeinenAuswaehlenCmdExecute(); },
    };
    {
        // The limit holds until the end of this block. The stored ticks are compared after it,
        // since the file cannot be read in between.
        const test::FileSizeLimit limit(test::kRowsBeyondLimit);
        for (const auto &language : languages) {
            LanguageDispatcher::instance().setActiveLanguage(language.language);
            for (const auto &command : commands) {
                messages.clear();
                command();
                EXPECT_EQ(messages.texts, QStringList{QString::fromUtf8(language.refused).arg(file)});
                // The rows must survive although a new query would fail now.
                EXPECT_EQ(shown(), rows);
            }
        }
        // Another view asked of the database now keeps the rows shown.
        page->CheckBoxNurAuswahl->click();
        EXPECT_EQ(shown(), rows);
        // The second click puts the box back, so the view after the limit is the one from before.
        page->CheckBoxNurAuswahl->click();
    }
    messages.clear();
    // Six refused commands have left no trace in the database.
    EXPECT_EQ(ticked(), ticks);
    page->CheckBoxNurAuswahl->click();
    EXPECT_EQ(shown(), (QList<int>{1, 5}));
    QTest::mouseClick(page->DBTabelle->viewport(), Qt::LeftButton, {}, cell(5, "Ausgewaehlt").center());
    EXPECT_EQ(ticked(), (QList<int>{1, 4}));
    EXPECT_EQ(shown(), (QList<int>{1}));
    EXPECT_TRUE(messages.texts.isEmpty());
}

// A name of megabytes is read only as far as the list can show it, and a
// tick of that service leaves the stored name whole.
TEST_F(ServicePageTest, AHugeNameIsShownCutAndKeptWhole)
{
    const int huge = 4 * 1024 * 1024;
    // hex() writes two digits for each zero byte, so half of huge bytes gives 4,194,304 zeros. The
    // word at the end shows later whether the tail survived.
    ASSERT_TRUE(QSqlQuery(module.database())
                    .exec(QStringLiteral("UPDATE dba SET Name = hex(zeroblob(%1)) || 'end' WHERE Nr = 3").arg(huge / 2)));
    module.UpdateFilter();
    const auto name = [&] {
        return page->Model->data(page->Model->index(page->Model->RowOfNr(3), page->Model->FieldColumn(QStringLiteral("Name"))))
            .toString();
    };
    // What is shown is the permitted number of characters followed by an ellipsis.
    const QString cut = QString(kMaxServiceText, QLatin1Char('0')) + QChar(0x2026);
    EXPECT_EQ(name(), cut);
    // The list's query holds no more of the name than the list shows.
    QSqlQuery listed = page->Model->query();
    ASSERT_TRUE(listed.seek(page->Model->RowOfNr(3)));
    // One character beyond the limit is enough to tell that the name goes on.
    EXPECT_EQ(listed.value(QStringLiteral("Name")).toString().size(), kMaxServiceText + 1);
    EXPECT_EQ(module.Service(3)->Name, cut);
    TSDAnmeldeStatus dates;
    module.ReadSubmitDates(dates);
    // Items are counted from 0, so 2 is service 3.
    EXPECT_EQ(dates.GetItem(2).Text, cut);
    // Drawing the grid makes it lay out and paint the shortened name.
    page->DBTabelle->grab();

    QTest::mouseClick(page->DBTabelle->viewport(), Qt::LeftButton, {}, cell(3, "Ausgewaehlt").center());
    EXPECT_TRUE(module.Service(3)->Ausgewaehlt);
    EXPECT_EQ(name(), cut);
    QSqlQuery stored(module.database());
    ASSERT_TRUE(stored.exec(QStringLiteral("SELECT length(Name), substr(Name, -3) FROM dba WHERE Nr = 3")) && stored.next());
    // 4,194,304 zeros and the three letters of "end". Had the tick written the shortened name
    // back, both values would differ.
    EXPECT_EQ(stored.value(0).toInt(), huge + 3);
    EXPECT_EQ(stored.value(1).toString(), QStringLiteral("end"));
    EXPECT_TRUE(messages.texts.isEmpty());
}

TEST_F(ServicePageTest, OddRowsAreShown)
{
    // SQLite stores text in a date column without complaint, so such rows can occur. The
    // unreadable date is shown as it stands, while the unknown flag code and the negative rating
    // show nothing.
    ASSERT_TRUE(QSqlQuery(module.database())
        .exec(QStringLiteral("UPDATE dba SET Name = '', ZuletztRegistriert = 'yesterday', CodeFuerFlagge = 999, "
                             "Bewertung = -3, Kategorie = '?' WHERE Nr = 6")));
    module.UpdateFilter();
    const int row = page->Model->RowOfNr(6);
    // A negative row would mean that the service is not listed, and the reads below would then say
    // nothing.
    ASSERT_GE(row, 0);
    const auto value = [&](const char *field, int role) {
        return page->Model->data(page->Model->index(row, page->Model->FieldColumn(QLatin1String(field))), role);
    };
    EXPECT_EQ(value("ZuletztRegistriert", Qt::DisplayRole).toString(), QStringLiteral("yesterday"));
    EXPECT_TRUE(value("CodeFuerFlagge", Qt::DisplayRole).toString().isEmpty());
    EXPECT_TRUE(value("Bewertung", Qt::DecorationRole).value<QPixmap>().isNull());
    makeCurrent(6);
    EXPECT_FALSE(page->URLHyperlink1->isEnabled());
    // Painting has to cope with these values too, not just the model.
    page->DBTabelle->grab();
}

TEST_F(ServicePageTest, FollowsTheLanguage)
{
    const struct {
        int language;
        const char *suffix;
        const char *title;
        const char *sortByName;
        const char *nameColumn;
    } languages[] = {
        {LangGerman, "de", "Automatische Anmeldung", "Name", "Name"},
        {LangFrench, "fr", "Soumission automatique", "Nom", "Nom"},
        {LangEnglish, "en", "Automatic submission", "Name", "Name"},
    };
    makeCurrent(1);
    // The page stays open through the switches, so title, sort list and column heading must each
    // be renewed in place. English comes last.
    for (const auto &l : languages) {
        LanguageDispatcher::instance().setActiveLanguage(l.language);
        EXPECT_EQ(page->GroupBoxSuchdiensteAuswahl->title(), QString::fromUtf8(l.title));
        EXPECT_EQ(page->OvcDbIndexSelect1->itemText(5), QString::fromUtf8(l.sortByName));
        EXPECT_EQ(page->Model->headerData(page->Model->FieldColumn(QStringLiteral("Name")), Qt::Horizontal).toString(),
                  QString::fromUtf8(l.nameColumn));
        QCoreApplication::sendPostedEvents(); // lay out the new texts before the picture
        test::saveScreenshot(page.get(), QStringLiteral("suchdienste_%1").arg(QLatin1String(l.suffix)));
    }
}

// A tool-bar button under the mouse keeps its light text readable: the
// panel drawn behind it is dark, not the light default.
TEST_F(ServicePageTest, ToolBarTextStaysReadableUnderTheMouse)
{
    QToolButton *button = nullptr;
    for (QToolButton *b : page->ToolBarSuchdienste->findChildren<QToolButton *>())
        if (b->isVisible() && !b->text().isEmpty() && !button)
            button = b;
    ASSERT_TRUE(button);
    // Styles read this attribute to draw a button as hovered, so no real mouse pointer is needed.
    // It is taken back once the picture exists.
    button->setAttribute(Qt::WA_UnderMouse, true);
    const QImage image = button->grab().toImage();
    button->setAttribute(Qt::WA_UnderMouse, false);
    // Grey runs from 0 to 255, and a value above 200 counts as light: white at 255 does, a middle
    // grey at 128 does not.
    int light = 0, dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++(qGray(image.pixel(x, y)) > 200 ? light : dark);
    // Text is a small part of a button; the rest is its panel.
    EXPECT_GT(dark, light) << "light " << light << ", dark " << dark;
}

// The grid's focus shows: it looks different with the focus than without.
TEST_F(ServicePageTest, TheGridShowsItHasTheFocus)
{
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    // Below the rows, at the left edge of the list: the frame's place.
    QWidget *list = page->DBTabelle->viewport();
    // The picture is taken of the whole table, headings included, so the point has to be converted
    // from the viewport's coordinates to the table's.
    const QPoint edge = list->mapTo(page->DBTabelle, QPoint(1, list->height() - 4));
    // The focus is first moved away, and pending events are handled so that each picture shows the
    // state just set.
    page->GB_AutoAnmeld->setFocus();
    QApplication::processEvents();
    const QColor unfocused = page->DBTabelle->grab().toImage().pixelColor(edge);
    page->DBTabelle->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_NE(page->DBTabelle->grab().toImage().pixelColor(edge), unfocused);
    test::saveScreenshot(page.get(), QStringLiteral("services-grid-focused"));
}
