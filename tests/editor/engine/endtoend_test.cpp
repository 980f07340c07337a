// The road from the editor to a submission: a service is mapped from its
// served page with vendrel's database module, then orvanta's automatic
// submission (engine list, request builder, post engine) sends exactly the
// body the mapping asks for.
#include "common/dataroot.h"
#include "common/net/http.h"
#include "data/datenmodul.h"
#include "data/projectdata.h"
#include "editor/engine/editordatabase.h"
#include "editor/engine/formanalysis.h"
#include "editor/engine/submissionpages.h"
#include "submission/engine/enginelist.h"
#include "submission/engine/postit.h"
#include "submission/engine/requestbuilder.h"
#include "support/loopbackserver.h"
#include "support/sampledetails.h"
#include "support/tempdataroot.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace vt;
using namespace vt::editor;

// The editor's half stores the mapping in the user database, and the submission half reads it back
// from there; only the service number is handed over in memory. A loopback server plays the search
// service for both and records the requests, so the final check is made on the bytes that were
// really sent.
TEST(EditorToSubmission, OrvantaSendsWhatTheMappingAsksFor)
{
    test::TempDataRoot root;
    ASSERT_TRUE(SeedDataRoot(root.path()));
    test::LoopbackServer server;
    server.setReply("/dir/submit.html", test::ServerReply::text(200, "OK", test::kSubmissionPage));
    server.setReply("/dir/add.cgi", test::ServerReply::text(200, "OK", "<html>Thank you</html>"));

    int nr = 0;
    {
        // The block closes the editor's module before the submission side opens the database, so
        // what is read later must have been stored.
        TDatenmodul editor;
        ASSERT_TRUE(editor.Open(UserDatabaseFolder()));
        nr = editor.AddService(QStringLiteral("Loopback Directory"));
        // This is a copy: the changes below reach the database only through UpdateService.
        ServiceRecord s = *editor.Service(nr);
        s.ManuellURL = server.url(QStringLiteral("/dir/submit.html"));
        net::Request fetch;
        fetch.url = s.ManuellURL;
        const net::Response page = net::perform(fetch);
        ASSERT_TRUE(page.ok());
        const TFormList forms = ParseFormList(QString::fromUtf8(page.body));
        ASSERT_EQ(forms.Forms.size(), 2);
        // The page lists its search form first, so index 1 is the submission form. The page's
        // address is passed along to turn the relative action into a full URL.
        TFormAnalysis form = AnalyseForm(forms.Forms.at(1).Text, s.ManuellURL);
        GuessFields(form.Fields);
        int categoryField = -1;
        for (int i = 0; i < form.Fields.size(); ++i) {
            if (form.Fields[i].Name == QLatin1String("cat")) {
                form.Fields[i].FieldNo = 7; // the user maps the category field
                categoryField = i;
            }
        }
        // The index is used again for the category values, so the test must stop here if the field
        // was not found.
        ASSERT_GE(categoryField, 0);
        ASSERT_TRUE(editor.ReplaceFields(nr, MappedFieldRows(form.Fields)));
        s.Action = form.ResolvedAction;
        s.Methode = form.Method;
        s.Parameter1 = form.HiddenParameters;
        s.FormName = forms.Forms.at(1).Name;
        // FormNumber counts from 1, so the form at index 1 is number 2.
        s.FormNumber = 2;
        ASSERT_TRUE(editor.UpdateService(s));
        // The website's category (number 5) is "Business" at this service.
        QStringList categories(kEditorCategoryCount, form.Fields[categoryField].OptionValues.value(1));
        // Every category starts with option value 1, which is 10. Category number 5 sits at index
        // 4 and gets option value 2, which is 11, and that is the cat=11 in the expected body.
        categories[4] = form.Fields[categoryField].OptionValues.value(2);
        ASSERT_TRUE(editor.WriteCategories(nr, categories));
    } // vendrel closes

    tdatenmodul database;
    ASSERT_TRUE(database.DataModuleCreate());
    ASSERT_TRUE(database.UseUserDatabase());
    ASSERT_TRUE(database.SetSelected(nr, true));
    TStatusbericht status;
    const TEnginesArray engines = BuildEngineList(database, status);
    ASSERT_EQ(engines.size(), 1);
    const TProjektDetails details = completeDetails(); // category 4 + 1 = 5
    const TEnginesZuSenden jobs = BuildJobs({&details}, true, engines);
    ASSERT_EQ(jobs.size(), 1);

    TsxPostIt post;
    post.setStorageDirectory(root.path() + QStringLiteral("Antworten"));
    // The spy is connected before Start so that an early signal is not missed.
    QSignalSpy completed(&post, &TsxPostIt::OnCompleted);
    post.Start(jobs);
    ASSERT_TRUE(completed.wait(20000));
    ASSERT_EQ(post.Results().size(), 1);
    EXPECT_EQ(post.Results().at(0).Fehlercode, 200);

    const QList<test::RecordedRequest> requests = server.requests();
    // The first request is the editor's fetch of the page, the second the submission itself.
    ASSERT_EQ(requests.size(), 2);
    const test::RecordedRequest &sent = requests.at(1);
    EXPECT_EQ(sent.method, QByteArray("POST"));
    EXPECT_EQ(sent.target, QByteArray("/dir/add.cgi?mode=1"));
    // The hidden parameters come first, already encoded, then the mapped fields in page order.
    // Fields such as faction and agree are not sent.
    EXPECT_EQ(sent.body, QByteArray("sid=a%26b+c&lang=de&site_title=My+Site&url=http%3A%2F%2Fmy.example.com%2F"
                                    "&user_email=info%40my.example.com&description=long&cat=11"));
}
