// Every kind of file the programs save, on a disk that fills up during the
// save: the save says it failed and the old file stays whole. The same save
// with room succeeds, so a save that never writes cannot pass.
#include "common/inifile.h"
#include "data/projectdata.h"
#include "data/selectionblock.h"
#include "editor/engine/categorymapping.h"
#include "editor/engine/editorsettings.h"
#include "shell/engine/tipfile.h"
#include "sitecheck/engine/queryengines.h"
#include "sitecheck/engine/rankermission.h"
#include "sitecheck/engine/reporter.h"
#include "sitecheck/engine/wigeturl.h"
#include "submission/engine/metatagdaten.h"
#include "submission/engine/metatagsinsert.h"
#include "submission/engine/selectionfile.h"
#include "submission/engine/servicelistfile.h"
#include "submission/engine/servicesexport.h"
#include "support/fulldisk.h"
#include "support/loopbackserver.h"
#include "support/messagerecorder.h"
#include "support/tempdataroot.h"
#include "support/testfiles.h"

#include <QDir>
#include <gtest/gtest.h>

#include <functional>

using namespace vt;
using test::ChildResult;

namespace {

// One kind of file to save. The save callback builds its objects afresh on each call, so it can
// run twice, first without room and then with it, from the same start.
struct SaveCase {
    const char *what;
    QString file;      // relative to the data root
    QByteArray before; // what the file holds when the save starts
    // Returns whether the save reported success; the test compares that report with what is really
    // on disk.
    std::function<bool(const QString &path)> save;
};

// Names of everything in a folder, hidden and system entries included, so a leftover temporary
// shows up even if its name starts with a dot.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

// Runs each case twice on the same path: first under a file size limit, where the save must fail
// and leave content and folder listing unchanged, then without it, where it must succeed and
// change the content.
TEST(FullDisk, EverySaveFailsWholeAndTheOldFileStays)
{
    test::TempDataRoot root;
    test::MessageRecorder messages;
    test::LoopbackServer server;
    // The body is 4096 bytes, far above the 4-byte limit used below, so the download cannot fit in
    // the limited run.
    server.setReply("/page.html", {200, "OK", {}, QByteArray(4096, 'p')});
    // Source of the META insertion case. It is written before any limit applies and is only read
    // by that case, so both of its runs see the same tags.
    const QString mtg = root.filePath(QStringLiteral("source.mtg"));
    test::writeFile(mtg, "<meta name=\"author\" content=\"Someone\">\r\n");
    const QByteArray page = "<html><head><title>t</title></head><body>old page</body></html>\n";

    // Most old contents are mere markers that the save replaces without reading. The tips, the
    // settings store and the HTML page are read first, so theirs have to be usable.
    const SaveCase cases[] = {
        {"project", "proj.sit", "TPF0 old project",
         [](const QString &path) {
             TVTProjectContainer container;
             container.FileName = path;
             container.Add().ProjectName = QStringLiteral("new project");
             return container.Save();
         }},
        {"tips", "tips_en.txt", "First tip\nSecond tip\nThird tip\n",
         [](const QString &path) {
             TTipFile tips;
             if (!tips.Load(path))
                 return false;
             // Rotates the tips so that the saved bytes differ from the old ones; saving them
             // unrotated could leave the file equal to its start and fail the last check.
             tips.Next();
             return tips.Save();
         }},
        {"selection", "my.suc", "old selection",
         [](const QString &path) { return WriteSelectionFile(path, SelectionBlock()); }},
        {"service list", "services.txt", "old\n",
         [](const QString &path) { return WriteServiceListFile(path, {QStringLiteral("Alpha"), QStringLiteral("Beta")}); }},
        {"META-tag file", "tags.mtg", "<meta name=\"author\" content=\"Old\">\r\n",
         [](const QString &path) {
             TLastInfo info;
             info.Author = QStringLiteral("New author");
             return info.SaveToFile(path);
         }},
        {"META insertion", "page.htm", page,
         [mtg](const QString &path) { return InsertMetaTags(mtg, path) == TInsertOutcome::Inserted; }},
        {"services export", "services.htm", "<html>old</html>",
         [](const QString &path) {
             return WriteServicesExport(path, ServicesExportHtml({QStringLiteral("Alpha")}, QStringLiteral("Services")), nullptr);
         }},
        {"ranking mission", "mission.raf", "TPF0 old mission",
         [](const QString &path) { return TRankerMission().SaveToFile(path); }},
        {"query engines", "engines.cfg", "[Old]\r\n",
         [](const QString &path) {
             TEngines engines;
             engines.Add().Text = QStringLiteral("Engine");
             return engines.SaveToFile(path, true);
         }},
        {"site-check report", "report.htm", "<html>old report</html>",
         [](const QString &path) {
             TReporter reporter;
             reporter.OutFileName = path;
             reporter.ResName = QStringLiteral("CHKREPORT");
             // Answers each tag the report asks for with the same fixed text, so the report needs
             // no real check results.
             reporter.OnTag = [](const QString &, QString &text) { text = QStringLiteral("value"); };
             return reporter.Execute();
         }},
        {"downloaded page", "download.html", "old download",
         [url = server.url(QStringLiteral("/page.html"))](const QString &path) {
             // The address is copied into the callback when the table is built; a return of 0 from
             // Get is what counts as success.
             TWIGetURL get;
             get.SetURL(url);
             return get.Get(path) == 0;
         }},
        {"settings store", "store.ini", "[Old]\nKey=1\n",
         [](const QString &path) {
             IniFile ini(path);
             // Loads the old section first, so the save has existing content to carry as well as
             // the new key.
             ini.load();
             ini.writeString(QStringLiteral("New"), QStringLiteral("Key"), QStringLiteral("a longer value"));
             return ini.save();
         }},
        {"editor options", "opts.ini", "IDBrowser=FALSE\r\n",
         [](const QString &path) { return editor::SaveOptions(editor::EditorOptions(), path); }},
        {"keyword file", "keywords/" + editor::KeywordStore::FileName(1), "old\n",
         [](const QString &path) {
             // The store takes the folder, not the file. The case relies on list 0 being saved
             // under FileName(1), the path that is compared afterwards.
             editor::KeywordStore store(QFileInfo(path).absolutePath());
             store.Load();
             store.Keywords()[0] = {QStringLiteral("alpha"), QStringLiteral("beta")};
             return store.Save();
         }},
    };
    for (const SaveCase &c : cases) {
        const QString path = root.filePath(c.file);
        const QString folder = QFileInfo(path).absolutePath();
        // Needed for the keyword case, whose file lies in a subfolder of the data root.
        QDir().mkpath(folder);
        test::writeFile(path, c.before);
        // Taken after the old file is written, so the later comparison notices both an added
        // temporary and a vanished original.
        const QStringList before = entries(folder);
        // Room for a few bytes only: every save here writes more.
        EXPECT_EQ(test::saveInChildWithFileSizeLimit(4, [&] { return c.save(path); }), ChildResult::Failed) << c.what;
        // A save that truncated the old file before running out of room would be caught here, even
        // if it reported the failure correctly.
        EXPECT_EQ(test::readFile(path), c.before) << c.what;
        EXPECT_EQ(entries(folder), before) << c.what; // no temporary left
        // Same callback, now without the limit. This shows that the failure above came from the
        // lack of room and not from a broken case.
        EXPECT_TRUE(c.save(path)) << c.what;
        // Catches a save that returns true without writing, which the success check alone would
        // accept. It therefore needs every case to save something other than its old content.
        EXPECT_NE(test::readFile(path), c.before) << c.what;
    }
}
