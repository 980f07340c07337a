/*
 * Works the search-engine editor through its widgets and checks that the fields, the page tabs and
 * the Engines list stay in step. The first test starts from an engines.cfg written before the
 * editor is created, then renames, adds and deletes engines; the second checks the form's labels,
 * the splitting of parameter lines and the names that CheckNames() refuses. Message boxes go to a
 * MessageRecorder, which also supplies the answers.
 */
#include "sitecheck/engineseditor.h"
#include "support/messagerecorder.h"
#include "support/screenshot.h"
#include "support/tempdataroot.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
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
        // The inner block closes the file, so its contents are on disk before the editor reads
        // them.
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
    // "ONE" differs from the first engine's "One" in case alone; the tab takes the new name at
    // once, and CheckNames() still counts it as a duplicate.
    editor.edPageName->setText(QStringLiteral("ONE"));
    EXPECT_EQ(editor.pcEngines->tabText(1), QStringLiteral("ONE"));
    EXPECT_FALSE(editor.CheckNames());
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("\"ONE\"!")));

    // The new engine becomes the current page, so the address typed next goes to Items[2].
    editor.sbAdd->click();
    EXPECT_EQ(editor.Engines.Count(), 3);
    EXPECT_EQ(editor.Engines.Items[2].Text, QStringLiteral("Unknown"));
    editor.edURL->setText(QStringLiteral("http://new.example/$SEARCHTERM"));
    EXPECT_EQ(editor.Engines.Items[2].URL, QStringLiteral("http://new.example/$SEARCHTERM"));

    for (int i = 0; i < 3; ++i) {
        // One answer for each round, since every deletion asks again.
        boxes.answers = {MsgYes};
        editor.sbDel->click();
    }
    EXPECT_EQ(editor.Engines.Count(), 0);
    EXPECT_FALSE(editor.sbDel->isEnabled());
    EXPECT_FALSE(editor.sbNext->isEnabled());
    // The editor is not shown in this test, so isVisible() would be false in any case;
    // isVisibleTo() tells whether the panel itself was hidden.
    EXPECT_FALSE(editor.pnMiddle->isVisibleTo(&editor));
}

TEST(EnginesEditor, EveryFieldIsLabelledAndNamesThatBreakTheFileAreRefused)
{
    TempDataRoot root;
    MessageRecorder boxes;
    TfrmEngines editor(false);
    editor.sbAdd->click();
    auto *form = qobject_cast<QFormLayout *>(editor.pnMiddle->layout());
    ASSERT_NE(form, nullptr);
    const std::pair<QWidget *, const char *> fields[] = {
        {editor.edPageName, "Name:"}, {editor.edURL, "URL:"}, {editor.edURLNext, "Next matches URL:"},
        {editor.edTitleStart, "Main string for match:"}, {editor.edMatchesStart, "Matches start string:"},
        {editor.edMatchesEnd, "Matches end string:"}, {editor.meParams, "Additional parameters:"},
        {editor.edParamMark, "Parameter mark:"}, {editor.sePerPage, "Results per page:"},
        {editor.edNextPage, "Top of next page:"}};
    for (const auto &[field, caption] : fields) {
        auto *label = qobject_cast<QLabel *>(form->labelForField(field));
        ASSERT_NE(label, nullptr) << caption;
        // The ampersand marks the letter that moves the focus to the label's buddy, so it is taken
        // out before comparing.
        EXPECT_EQ(label->text().remove(QLatin1Char('&')), QLatin1String(caption));
        EXPECT_EQ(label->buddy(), field) << caption;
    }
    for (const int language : {LangEnglish, LangGerman, LangFrench}) {
        LanguageDispatcher::instance().setActiveLanguage(language);
        vt::test::saveScreenshot(&editor, QStringLiteral("engineseditor_%1").arg(language));
    }
    // The dispatcher is shared by the whole program; without this the checks below would meet
    // French texts.
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
    ASSERT_NE(editor.buttons->button(QDialogButtonBox::Help), nullptr);
    EXPECT_EQ(editor.buttons->button(QDialogButtonBox::Help)->text(), QStringLiteral("&Help"));

    // Empty parameter lines are kept; only the last line's end makes none.
    editor.meParams->setPlainText(QStringLiteral("a=1\n\nb=2\n"));
    EXPECT_EQ(editor.Engines.Items.back().Params, (QStringList{"a=1", "", "b=2"}));

    // Brackets and the equals sign have a meaning in the sections and keys of engines.cfg.
    for (const QString &name : {QStringLiteral("a[b"), QStringLiteral("a]"), QStringLiteral("k=v")}) {
        boxes.clear();
        editor.edPageName->setText(name);
        EXPECT_FALSE(editor.CheckNames()) << name.toStdString();
        EXPECT_EQ(boxes.texts.size(), 1);
    }
    // Set in the list directly, because a one-line field is no way to enter a line break. Typing a
    // good name next overwrites it.
    editor.Engines.Items.back().Text = QStringLiteral("two\nlines");
    EXPECT_FALSE(editor.CheckNames());
    editor.edPageName->setText(QStringLiteral("Fine name"));
    EXPECT_TRUE(editor.CheckNames());
}
