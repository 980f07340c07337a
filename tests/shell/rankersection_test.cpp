// Section 7 of the main window opens the Ranking Analyzer.
#include "shell/hauptformularunit.h"
#include "shell/mainwindowparts.h"
#include "sitecheck/rankingmain.h"
#include "support/messagerecorder.h"
#include "support/screenshot.h"
#include "support/tempdataroot.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vt;

TEST(RankerSection, SectionSevenOpensTheRankingAnalyzer)
{
    test::TempDataRoot root;
    test::MessageRecorder messages;
    TfrmHauptFormular window(MainWindowParts());
    window.show();
    QString title;
    // The zero timer is queued first because ShowSection(7) returns only after the dialog has
    // closed. The lambda therefore runs inside the dialog's own event loop, where the analyzer is
    // the active modal widget.
    QTimer::singleShot(0, [&] {
        auto *ranker = qobject_cast<tfrmrankingmain *>(QApplication::activeModalWidget());
        // With another modal widget, or none, title stays empty and the comparison below fails.
        if (!ranker)
            return;
        title = ranker->windowTitle();
        test::saveScreenshot(ranker, QStringLiteral("ranking_section7"));
        // Closing ends the modal loop and lets ShowSection return.
        ranker->close();
    });
    window.ShowSection(7);
    EXPECT_EQ(title, QStringLiteral("Ranking Analyzer"));
    // A new data root gets the sample engines file.
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/seed/engines.cfg")));
}
