// Section 2 of the main window end to end: META tags from the website
// details, saved and loaded, imported from a served page, and pasted into a
// local page by a drop in the explorer.
#include "common/stringtable.h"
#include "shell/hauptformularunit.h"
#include "shell/mainwindowparts.h"
#include "submission/metatagexplorer.h"
#include "submission/metatagsunit.h"
#include "submission/mtfilelistbox.h"
#include "support/fakevolumes.h"
#include "support/loopbackserver.h"
#include "support/messagerecorder.h"
#include "support/screenshot.h"
#include "support/tempdataroot.h"
#include "ui/dirtree.h"
#include "ui/histeditunit.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QMimeData>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

using namespace vt;

namespace {

// Both dialogs draw from the one queue in call order, so a test must queue one path for each
// dialog it will trigger. takeFirst() needs a non-empty list.
class Chooser : public IFileChooser
{
public:
    QStringList answers;
    QString OpenFile(QWidget *, const QString &, const QString &, const QString &) override { return answers.takeFirst(); }
    QString SaveFile(QWidget *, const QString &, const QString &, const QString &) override { return answers.takeFirst(); }
};

} // namespace

TEST(MetaTagSection, GeneratesSavesImportsAndPastes)
{
    // Locals are destroyed in reverse order, so the window goes first and the temporary folder
    // last.
    test::TempDataRoot root;
    test::MessageRecorder messages;
    test::LoopbackServer server;
    server.setReply("/", test::ServerReply::text(200, "OK",
                                                 "<html><head><meta name=\"author\" content=\"Served Author\"></head></html>"));
    TfrmHauptFormular window(MainWindowParts());
    auto chooser = std::make_unique<Chooser>();
    // SetFileChooser takes over the unique_ptr, so this raw pointer is the way to queue answers
    // later.
    Chooser *files = chooser.get();
    window.SetFileChooser(std::move(chooser));
    window.show();
    QApplication::processEvents(); // the start-up work shows section 1
    // Must follow the processEvents() call, or the pending start-up work would put section 1 back
    // on top.
    window.ShowSection(2);
    auto *page = window.findChild<tfrmmetatags *>();
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->isVisible());

    TProjektDetails &details = window.CurrentProject()->ProjektDetails;
    details.setFirstLastNameWebMaster("Ann Example");
    details.setCompany("Example Bikes");
    details.setAKeywords("bikes, mountain");
    details.setDescriptionLong("Bikes for everyone");
    // The details were set on the project, not in the page's fields, so they have to be pulled in
    // before generating.
    page->ImportFrom(0);
    page->GenerierenExecute();
    EXPECT_TRUE(page->MemoAusgabe->toPlainText().startsWith("<META NAME=\"author\" CONTENT=\"Ann Example\">"));
    test::saveScreenshot(&window, "orvanta-metatags-en");
    LanguageDispatcher::instance().setActiveLanguage(LangGerman);
    QApplication::processEvents();
    test::saveScreenshot(&window, "orvanta-metatags-de");
    // The dispatcher is shared by the whole process, so English is put back for what follows.
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);

    const QString mtg = root.filePath("bikes.mtg");
    // The first answer serves the save and the second the load, so both use the same file.
    files->answers = {mtg, mtg};
    page->SpeichernExecute();
    ASSERT_EQ(window.CurrentProject()->TextFiles.Count(), 1);
    // Emptied first, so that the name can only come back from the file.
    page->EditAutor->clear();
    page->LadenExecute();
    EXPECT_EQ(page->EditAutor->text(), "Ann Example");

    page->ChooseURL = [&] { return server.url("/"); };
    page->ImportFrom(3);
    EXPECT_EQ(page->EditAutor->text(), "Served Author");

    const QString site = QDir::cleanPath(root.filePath("site"));
    QDir().mkpath(site);
    QFile html(site + "/index.html");
    ASSERT_TRUE(html.open(QIODevice::WriteOnly));
    html.write("<html><head><title>Bikes</title></head></html>\n");
    html.close();
    test::FakeVolumeSource volumes({{QFileInfo(root.path()).canonicalFilePath(), "Data", TVolumeKind::Fixed}});
    page->ExplorerVolumes = &volumes;
    // Stands in for running the explorer by hand. A failed ASSERT in here leaves only the lambda,
    // and the test goes on after EinfuegenExecute.
    page->RunExplorer = [&](tfrmmtexplorer &explorer) {
        EXPECT_EQ(explorer.SourceKind(), 1); // the saved file is a project file
        explorer.show();
        ASSERT_TRUE(explorer.StShellTreeViewZiel->SetSelectedDir(site));
        TMTFileListBox *list = explorer.FileListZiel;
        ASSERT_EQ(list->count(), 1);
        // The drag events carry only a pointer to this data, so it has to outlive all three of
        // them.
        std::unique_ptr<QMimeData> data(TMTFileListBox::SourceMimeData(mtg));
        const QPoint at = list->visualItemRect(list->item(0)).center();
        // Enter, move and drop are sent in the order of a real drag, and to the viewport, where
        // Qt's item views receive them.
        QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &move);
        ASSERT_TRUE(move.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        // Queued before the drop, because sendEvent returns only after the handler has run,
        // questions included.
        messages.answers = {MsgYes};
        QCoreApplication::sendEvent(list->viewport(), &drop);
    };
    page->EinfuegenExecute();
    QFile result(site + "/index.html");
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    // The page's author field now reads "Served Author", so "Ann Example" shows that the tags came
    // from the dropped file and not from the fields.
    EXPECT_TRUE(result.readAll().startsWith("<html><head>\n<META NAME=\"author\" CONTENT=\"Ann Example\">\n"));
}
