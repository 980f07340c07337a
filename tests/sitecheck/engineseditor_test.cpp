#include "sitecheck/engineseditor.h"
#include "support/messagerecorder.h"
#include "support/tempdataroot.h"

#include <QFile>
#include <QLineEdit>
#include <QTabBar>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace vt;
using vt::test::MessageRecorder;
using vt::test::TempDataRoot;

TEST(EnginesEditor, EditsAddsDeletesAndRefusesDuplicateNames)
{
    TempDataRoot root;
    MessageRecorder boxes;
    {
        QFile f(root.filePath(QStringLiteral("engines.cfg")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[One]\r\nURL=http://one.example/\r\nSelected=True\r\n[Two]\r\n");
    }
    TfrmEngines editor(true);
    ASSERT_EQ(editor.pcEngines->count(), 2);
    EXPECT_EQ(editor.edURL->text(), QStringLiteral("http://one.example/"));
    EXPECT_FALSE(editor.sbPrev->isEnabled());
    editor.sbNext->click();
    EXPECT_EQ(editor.pcEngines->currentIndex(), 1);
    editor.edPageName->setText(QStringLiteral("ONE"));
    EXPECT_EQ(editor.pcEngines->tabText(1), QStringLiteral("ONE"));
    EXPECT_FALSE(editor.CheckNames());
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("\"ONE\"!")));

    editor.sbAdd->click();
    EXPECT_EQ(editor.Engines.Count(), 3);
    EXPECT_EQ(editor.Engines.Items[2].Text, QStringLiteral("Unknown"));
    editor.edURL->setText(QStringLiteral("http://new.example/$SEARCHTERM"));
    EXPECT_EQ(editor.Engines.Items[2].URL, QStringLiteral("http://new.example/$SEARCHTERM"));

    for (int i = 0; i < 3; ++i) {
        boxes.answers = {MsgYes};
        editor.sbDel->click();
    }
    EXPECT_EQ(editor.Engines.Count(), 0);
    EXPECT_FALSE(editor.sbDel->isEnabled());
    EXPECT_FALSE(editor.sbNext->isEnabled());
    EXPECT_FALSE(editor.pnMiddle->isVisibleTo(&editor));
}
