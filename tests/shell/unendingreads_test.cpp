// Every reader of a user's or the data folder's file in orvanta, handed a
// FIFO or a file above its cap, refuses it at once and says so, naming the
// file: nothing waits for a writer that never comes, nothing reads an endless
// file.
#include "common/net/ftp.h"
#include "common/regularfile.h"
#include "common/stringtable.h"
#include "common/urlopener.h"
#include "data/datenmodul.h"
#include "data/servicedatabase.h"
#include "shell/engine/tipfile.h"
#include "shell/tippdestagesunit.h"
#include "sitecheck/engine/queryengines.h"
#include "sitecheck/engine/rankermission.h"
#include "sitecheck/rankingmain.h"
#include "submission/detailsfixtures.h"
#include "submission/engine/metatagdaten.h"
#include "submission/engine/metatagsinsert.h"
#include "submission/engine/selectionfile.h"
#include "submission/engine/servicelistfile.h"
#include "submission/expressmulti.h"
#include "submission/kenndatenimportunit.h"
#include "submission/kenndatenunit.h"
#include "support/messagerecorder.h"
#include "support/refusedreads.h"
#include "support/tempdataroot.h"
#include "ui/detailerklaerungunit.h"
#include "ui/helptopic.h"

#include <QDir>
#include <QFile>
#include <QListWidget>

#include <gtest/gtest.h>

using namespace vt;

namespace {

// Hands tables of readers to one shared check that each of them refuses its file at once. A reader
// is a function that takes a path and returns an empty string if the file was accepted, or the
// reason if it was refused. Engine readers return the reason themselves; windows report it as a
// message, which the fixture's recorder collects.
class UnendingReads : public ::testing::Test
{
protected:
    // Marks the hints as already shown, so their texts do not mix with the refusals being
    // collected. The launcher pretends to open addresses, so nothing is started outside the test.
    void SetUp() override
    {
        LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
        HintShownThisRun.fill(true);
        UrlOpener::instance().setLauncher([](const QUrl &) { return true; });
    }
    // Both the hint marks and the launcher are shared by the whole process, so they are reset for
    // the tests that follow.
    void TearDown() override
    {
        HintShownThisRun.fill(false);
        UrlOpener::instance().setLauncher([](const QUrl &) { return false; });
    }

    // The tables give paths relative to the data folder, and they become full paths here. The list
    // is taken by value, so only this copy changes.
    void check(std::vector<test::RefusedRead> readers)
    {
        for (test::RefusedRead &r : readers)
            r.path = root.filePath(r.path);
        test::expectRefusedAtOnce(readers, messages);
    }
    QString shown() const { return messages.texts.join(QLatin1Char('\n')); }

    test::TempDataRoot root;
    test::MessageRecorder messages;
};

} // namespace

TEST_F(UnendingReads, EngineReadersRefuseAtOnce)
{
    // Drops the reason when the read succeeded, so that success is an empty string whatever the
    // reader left in it.
    const auto error = [](bool ok, const QString &why) { return ok ? QString() : why; };
    // Most rows take their cap from the reader's own constant, so a changed cap is followed by
    // itself. The FTP row has its 64 MiB written out as a number and must be changed by hand along
    // with the uploader.
    check({
        {".mtg", "a.mtg", kMaxMetaTagFileBytes,
         [&](const QString &p) {
             QString why;
             const bool ok = TLastInfo().LoadFromFile(p, &why);
             return error(ok, why);
         },
         false},
        {"selection file", "a.suc", SelectionBlock::kSize,
         [](const QString &p) {
             // A file over one block is no selection file; anything else is named with its reason.
             SelectionBlock block;
             QString why;
             // Invalid comes without a reason, so a text with the file's path is made up for it.
             // Unreadable brings its own reason, and any other status counts as accepted.
             switch (ReadSelectionFile(p, &block, &why)) {
             case SelectionFileStatus::Invalid: return QDir::toNativeSeparators(p) + QStringLiteral(" invalid");
             case SelectionFileStatus::Unreadable: return why;
             default: return QString();
             }
         },
         true},
        {"service list file", "list.txt", kMaxServiceListBytes,
         [&](const QString &p) {
             QStringList names;
             QString why;
             const bool ok = ReadServiceListFile(p, &names, &why);
             return error(ok, why);
         },
         false},
        {".raf", "a.raf", TRankerMission::MaxFileBytes,
         [&](const QString &p) {
             QString why;
             const bool ok = TRankerMission().LoadFromFile(p, &why);
             return error(ok, why);
         },
         true},
        {"engines.cfg", "engines.cfg", TEngines::MaxFileBytes,
         [&](const QString &p) {
             QString why;
             const bool ok = TEngines().LoadFromFile(p, &why);
             return error(ok, why);
         },
         false},
        {"tip file", "tips_en.txt", TTipFile::kMaxBytes,
         [&](const QString &p) {
             QString why;
             const bool ok = TTipFile().Load(p, &why);
             return error(ok, why);
         },
         true},
        {"FTP upload's source", "upload.htm", 64 * 1024 * 1024,
         [](const QString &p) {
             net::FtpUpload upload;
             upload.host = QStringLiteral("127.0.0.1");
             // The local file has to be refused before a connection is tried, so the error
             // returned is about the file and no server is needed.
             upload.port = 1; // never reached
             upload.fileName = QStringLiteral("upload.htm");
             upload.localFile = p;
             upload.binary = false; // held whole: the smaller cap
             return net::ftpUpload(upload).errorText;
         },
         true},
    });
}

TEST_F(UnendingReads, WindowsSayWhichFileTheyRefused)
{
    tdatenmodul database;
    const TMultiSubmissionContext context{&database, nullptr, {}, {}};
    tfrmexpressmulti urls(nullptr, context);
    test::FakeKenndatenHost host;
    // The import window keeps company with the page and the host, so those two are built first
    // and, being locals, are destroyed after it.
    tfrmkenndaten page{&host};
    tfrmkenndatenimport import{&host, &page};
    tfrmrankingmain ranking;
    // A good page that takes the other role in both META insertions: target when the source is
    // tested, source when the target is. It must exist and be closed before the table runs.
    const QString page1 = root.filePath(QStringLiteral("page.htm"));
    {
        QFile file(page1);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<html><head><title>t</title></head></html>\n");
    }
    // The start of the database, the tip window and the help page ignore the path they are given
    // and find their file themselves. Their names in the table must therefore match where the
    // program looks in English, such as tips_en.txt.
    check({
        {"services.db at start", "DATEN/services.db", 0,
         [&](const QString &) { return database.DataModuleCreate() ? QString() : shown(); }, true},
        {"URL list", "urls.txt", 16 * 1024 * 1024,
         [&](const QString &p) {
             // The call's outcome is not asked for here, so the recorded messages alone tell
             // whether the list was refused.
             urls.LoadTextFile(p);
             return shown();
         },
         true},
        {"details import", "details.txt", 16 * 1024 * 1024,
         [&](const QString &p) { return import.ImportFile(p) ? QString() : shown(); }, true},
        {".raf in the ranking window", "mission.raf", TRankerMission::MaxFileBytes,
         [&](const QString &p) { return ranking.OpenMission(p) ? QString() : shown(); }, true},
        {"META insertion's source", "values.mtg", 64 * 1024 * 1024,
         [&](const QString &p) {
             return InsertMetaTags(p, page1) == TInsertOutcome::Inserted ? QString() : shown();
         },
         true},
        {"META insertion's target", "target.htm", 64 * 1024 * 1024,
         [&](const QString &p) { return InsertMetaTags(page1, p) == TInsertOutcome::Inserted ? QString() : shown(); },
         true},
        {"tip of the day", "tips_en.txt", TTipFile::kMaxBytes,
         [&](const QString &) {
             // Showing the window loads the tips. It is then hidden without OK, so the saving that
             // OK does plays no part in the result.
             TfrmTippDesTages tips;
             tips.show();
             tips.hide();
             return shown();
         },
         true},
        {"help page", "help/en/23.htm", 0,
         [&](const QString &) { return ShowHelpTopic(23) ? QString() : shown(); }, true},
    });
    EXPECT_EQ(urls.lstURLs->count(), 0); // nothing of a refused list is taken
}
