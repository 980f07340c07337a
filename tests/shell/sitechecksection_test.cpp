// Section 6 and the website scanner of the main window with the real site
// checker: a site served on 127.0.0.1 is checked and scanned.
#include "shell/hauptformularunit.h"
#include "shell/mainwindowparts.h"
#include "shell/sectionpages.h"
#include "sitecheck/actionselect.h"
#include "sitecheck/chkmain.h"
#include "sitecheck/sitescanner.h"
#include "sitecheck/strelv.h"
#include "sitecheck/valmain.h"
#include "support/loopbackserver.h"
#include "support/messagerecorder.h"
#include "support/tempdataroot.h"
#include "ui/uitest.h"

#include <QCheckBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

using namespace vt;

TEST(SiteCheckSection, TheMainWindowOpensTheHubAndTheScanner)
{
    test::TempDataRoot root;
    test::MessageRecorder messages;
    test::LoopbackServer server;
    // Both addresses serve this page, so its relative links lead to a.html and gone.html from
    // either one. That makes three distinct addresses, /, /a.html and /gone.html, and 3 is the
    // count expected of checker and scanner. No reply is set for gone.html.
    test::ServerReply page = test::ServerReply::text(200, "OK", "<a href=\"a.html\">a</a><a href=\"gone.html\">g</a>");
    page.headers = {{"Content-Type", "text/html"}};
    server.setReply("/", page);
    server.setReply("/a.html", page);

    TfrmHauptFormular window(MainWindowParts());
    int rows = 0;
    bool linkTab = false;
    // The handler has to be registered before ShowSection, which does not return until the modal
    // hub is closed.
    test::onNextModal([&](QWidget *modal) {
        auto *hub = qobject_cast<TfrmWebsiteKorvexMain *>(modal);
        // A different dialog is closed at once so that the test cannot hang in it; rows then stays
        // 0 and the expectation reports the failure.
        if (!hub)
            return modal->close(), void();
        // Of the six action buttons only number 1 ends up checked, whatever was selected before.
        for (int t = 0; t < 6; ++t)
            hub->ActionSelect()->Button(t)->setChecked(t == 1);
        hub->ActionSelect()->ckbDefault->setChecked(true);
        hub->OpenURL(server.url("/"));
        // The results are read straight after OpenURL and before the hub closes. A missing link
        // checker window counts as 0 rows.
        rows = LinkCheckerWindow() ? LinkCheckerWindow()->Grid()->RowCount() : 0;
        linkTab = hub->ReportTabs()->isTabVisible(0);
        hub->close();
    });
    window.ShowSection(6);
    EXPECT_EQ(rows, 3);
    EXPECT_TRUE(linkTab);

    // Back in section 6: the same hub, its results still there.
    TfrmWebsiteKorvexMain *first = window.findChild<TfrmWebsiteKorvexMain *>();
    ASSERT_NE(first, nullptr);
    QWidget *again = nullptr;
    // The handler overwrites rows and linkTab, so the checks after the second ShowSection judge
    // the reopened hub and not values left from the first visit.
    test::onNextModal([&](QWidget *modal) {
        again = modal;
        linkTab = first->ReportTabs()->isTabVisible(0);
        rows = LinkCheckerWindow() ? LinkCheckerWindow()->Grid()->RowCount() : 0;
        modal->close();
    });
    window.ShowSection(6);
    EXPECT_EQ(again, first);
    EXPECT_TRUE(linkTab);
    EXPECT_EQ(rows, 3);

    // Tools > HTML editor: the validator, modally, released when closed.
    QTemporaryDir editorSettings;
    // QSettings::setPath affects only objects created afterwards, so it must precede RunTool. The
    // validator's user settings then go to the temporary folder.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, editorSettings.path());
    bool validatorShown = false;
    test::onNextModal([&](QWidget *modal) {
        // The null test keeps a missing validator from passing, since two null pointers would
        // compare equal.
        validatorShown = modal == ValidatorWindow() && modal != nullptr;
        modal->close();
    });
    window.RunTool(tools::HtmlEditor);
    EXPECT_TRUE(validatorShown);
    // Closing must also reset the global pointer, or a later caller would reach a deleted window.
    EXPECT_EQ(ValidatorWindow(), nullptr);

    int found = 0;
    test::onNextModal([&](QWidget *modal) {
        auto *scanner = qobject_cast<TfrmSiteScanner *>(modal);
        if (!scanner)
            return modal->close(), void();
        scanner->edURL->setText(server.url("/"));
        // The list is counted directly after Scan, so this relies on Scan returning only when its
        // results are in.
        scanner->Scan();
        found = scanner->ListBox1->count();
        scanner->close();
    });
    window.RunTool(tools::WebsiteScanner);
    EXPECT_EQ(found, 3);
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join('\n').toStdString();
}
