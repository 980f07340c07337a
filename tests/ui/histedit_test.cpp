/*
 * Checks how a field's history is written to and read from an ini section, filtered by typed text,
 * offered in a drop-down and edited in a dialog. The first tests work on an IniFile in memory; the
 * HistoryEditTest ones drive widgets, several of them against an ini file in a temporary data
 * root. There entries run from the file to the field and back, so a test that reads the file
 * afterwards ends the field's life first. Keys count from Item1, and the first empty value ends
 * the list.
 */
#include "common/globvars.h"
#include "common/inifile.h"
#include "common/stringtable.h"
#include "support/messagerecorder.h"
#include "support/screenshot.h"
#include "support/tempdataroot.h"
#include "ui/histeditfrmunit.h"
#include "ui/histeditunit.h"

#include "ui/uitest.h"

#include <QFile>
#include <QLabel>
#include <QToolButton>
#include <QListWidget>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace vt;

namespace {

// Entries e1 to e<count>, oldest first, so a number in an expected value tells how many entries
// were dropped before it.
QStringList numbered(int count)
{
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out << QStringLiteral("e%1").arg(i);
    return out;
}

// The default text tells a key that is absent from one that is there with an empty value; the save
// tests depend on that difference.
QString item(const IniFile &ini, int n)
{
    return ini.readString(QStringLiteral("S"), QStringLiteral("Item%1").arg(n), QStringLiteral("<missing>"));
}

// A failed ASSERT leaves only this helper, not the calling test. The file is closed on return, so
// the bytes are on disk before a field loads them.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QStringList rows(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

} // namespace

TEST(HistorySave, MaxCountKeepsTheNewestAndClearsSurplusKeys)
{
    IniFile ini;
    // 40 entries against a limit of 35 drop the 5 oldest: e6 lands in Item1 and e40 in Item35.
    WriteHistorySection(ini, QStringLiteral("S"), numbered(40), 35, true);
    EXPECT_EQ(item(ini, 1), QStringLiteral("e6"));
    EXPECT_EQ(item(ini, 35), QStringLiteral("e40"));
    EXPECT_EQ(item(ini, 36), QStringLiteral("<missing>"));

    // The section still holds 35 keys. Saving 3 entries blanks Item4 to Item35 instead of deleting
    // them, and the reader stops at the blank Item4.
    WriteHistorySection(ini, QStringLiteral("S"), numbered(3), 35, true);
    EXPECT_EQ(item(ini, 3), QStringLiteral("e3"));
    EXPECT_EQ(item(ini, 4), QString());
    EXPECT_EQ(item(ini, 35), QString());
    EXPECT_EQ(ReadHistorySection(ini, QStringLiteral("S")), numbered(3));
}

// With the last argument false the count of 2 is no limit: all five entries are written. The
// shorter save then has to delete Item3 to Item5, or they would come back at the next load.
TEST(HistorySave, WithoutMaxCountRemovedEntriesStayRemoved)
{
    IniFile ini;
    WriteHistorySection(ini, QStringLiteral("S"), numbered(5), 2, false);
    EXPECT_EQ(item(ini, 5), QStringLiteral("e5"));
    WriteHistorySection(ini, QStringLiteral("S"), numbered(2), 2, false);
    EXPECT_EQ(ReadHistorySection(ini, QStringLiteral("S")), numbered(2));
    EXPECT_EQ(item(ini, 3), QStringLiteral("<missing>"));
}

// A raw line break in a value would start a new section or key once the text is parsed again,
// hence the round trip through toText. Both "\n" and "\r\n" turn into a single space.
TEST(HistorySave, AnEntryCannotAddLinesToTheFile)
{
    IniFile ini;
    WriteHistorySection(ini, QStringLiteral("S"), {QStringLiteral("a\n[Other]\r\nItem1=x")}, 2, true);
    IniFile reread;
    reread.loadFromText(ini.toText());
    EXPECT_EQ(reread.sections(), QStringList{QStringLiteral("S")});
    EXPECT_EQ(item(reread, 1), QStringLiteral("a [Other] Item1=x"));
}

TEST(HistoryLoad, StopsAtTheFirstEmptyValue)
{
    IniFile ini;
    ini.loadFromText(QStringLiteral("[S]\nItem1=one\nItem2=\nItem3=three\n"));
    EXPECT_EQ(ReadHistorySection(ini, QStringLiteral("S")), QStringList{QStringLiteral("one")});
}

// An entry matches when it begins with the typed text, so "ab" finds "Abc" but not "xab". Matches
// keep the order of the history, and empty input shows all of it.
TEST(HistoryFilter, Table)
{
    const QStringList history = {QStringLiteral("Abc"), QStringLiteral("xab"), QStringLiteral("ABD"),
                                 QStringLiteral("äb"), QStringLiteral("ab")};
    const struct {
        const char *typed;
        QStringList shown;
    } cases[] = {
        {"ab", {QStringLiteral("Abc"), QStringLiteral("ABD"), QStringLiteral("ab")}},
        {"AB", {QStringLiteral("Abc"), QStringLiteral("ABD"), QStringLiteral("ab")}},
        {"q", {}},
        {"", history},
        {"abcd", {}},
        {"Äb", {}}, // only a..z are compared without case
        {"äb", {QStringLiteral("äb")}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FilterHistory(history, QString::fromUtf8(c.typed)), c.shown) << c.typed;
}

class HistoryEditTest : public ::testing::Test
{
protected:
    test::TempDataRoot root;
    // Initialised from root, which therefore has to stay declared above it.
    QString iniPath = root.filePath(QStringLiteral("autoak.ini"));
};

TEST_F(HistoryEditTest, AddToHistoryRules)
{
    THistoryEdit edit;
    edit.AddToHistory(QStringLiteral("   "));
    edit.AddToHistory(QStringLiteral("abc"));
    edit.AddToHistory(QStringLiteral("abc"));
    edit.AddToHistory(QStringLiteral("Abc")); // compared with case
    edit.AddToHistory(QStringLiteral(" x "));
    // Blank text and exact repeats are dropped; " x " keeps its spaces.
    EXPECT_EQ(edit.History(), (QStringList{QStringLiteral("abc"), QStringLiteral("Abc"), QStringLiteral(" x ")}));
    edit.SetAlphabetical(true);
    edit.AddToHistory(QStringLiteral("B"));
    // Sorting covers the older entries too, as " x " moves from last to first. It ignores case: by
    // character code "B" (66) would come before "abc" (97).
    EXPECT_EQ(edit.History(), (QStringList{QStringLiteral(" x "), QStringLiteral("abc"), QStringLiteral("Abc"),
                                           QStringLiteral("B")}));
}

TEST_F(HistoryEditTest, KeepsItsSectionAcrossRuns)
{
    writeFile(iniPath, "[Other]\nItem1=keep\n[URLEdit]\nItem1=http://a.example/\n");
    // The limit is a global that has to be set before ConfigureHistory; it decides how many keys
    // the section gets below.
    RegistryEintraege.IDGlobAnzAutoV = 3;
    {
        THistoryEdit edit;
        edit.ConfigureHistory(QStringLiteral("URLEdit"));
        EXPECT_EQ(edit.History(), QStringList{QStringLiteral("http://a.example/")});
        EXPECT_EQ(edit.palette().color(QPalette::Base), QColor(213, 211, 211));
        EXPECT_EQ(edit.palette().color(QPalette::Text), QColor(Qt::black));
        edit.AddToHistory(QStringLiteral("http://b.example/"));
    }
    IniFile ini(iniPath);
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.readString(QStringLiteral("Other"), QStringLiteral("Item1")), QStringLiteral("keep"));
    // Two entries and one blank key fill the limit of 3.
    EXPECT_EQ(ini.keys(QStringLiteral("URLEdit")).size(), 3);
    THistoryEdit again;
    // The section is found whatever the case of its name.
    again.ConfigureHistory(QStringLiteral("urledit"));
    EXPECT_EQ(again.History(), (QStringList{QStringLiteral("http://a.example/"), QStringLiteral("http://b.example/")}));
}

TEST_F(HistoryEditTest, DamagedFileLoadsWhatItCan)
{
    // Binary noise, a line without "=", a Windows-1252 byte and a file cut
    // off in the middle of its last value.
    static const char bytes[] = "\x00\xff\xfegarbage\n[T]\nItem1=first\nnot a key line\nItem2=sec\xe9nd\nItem3=thi";
    // The length is given because the data starts with a zero byte, at which a plain C string
    // would end; the 1 taken off is the literal's own terminator.
    writeFile(iniPath, QByteArray(bytes, sizeof bytes - 1));
    THistoryEdit edit;
    edit.ConfigureHistory(QStringLiteral("T"));
    EXPECT_EQ(edit.History(),
              (QStringList{QStringLiteral("first"), QStringLiteral("sec\u00e9nd"), QStringLiteral("thi")}));
}

TEST_F(HistoryEditTest, DropDownOffersMatchesAndKeys)
{
    QWidget window;
    window.resize(300, 250);
    auto *layout = new QVBoxLayout(&window);
    auto *edit = new THistoryEdit(&window);
    auto *other = new QLineEdit(&window);
    layout->addWidget(edit);
    layout->addWidget(other);
    // Keeps the two fields at the top and leaves room below them for the list.
    layout->addStretch();
    for (const char *e : {"Abc", "xab", "ABD"})
        edit->AddToHistory(QLatin1String(e));
    window.show();
    window.activateWindow();
    edit->setFocus();
    // Key and focus handling needs an active window, so nothing is typed before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QTest::keyClicks(edit, QStringLiteral("ab"));
    ASSERT_TRUE(edit->DropDownShown());
    EXPECT_EQ(rows(edit->DropDown()), (QStringList{QStringLiteral("Abc"), QStringLiteral("ABD")}));
    // QRect::bottom() is top + height - 1, so the list starts on the first pixel row under the
    // field.
    EXPECT_EQ(edit->DropDown()->geometry().top(), edit->geometry().bottom() + 1);
    test::saveScreenshot(&window, QStringLiteral("historyedit_dropdown"));

    // The first Down takes row 0, the second row 1. The list must stay as filtered by "ab":
    // filtering again by the chosen "Abc" would leave one row to move in.
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(edit->text(), QStringLiteral("Abc"));
    QTest::keyClick(edit, Qt::Key_Down);
    QTest::keyClick(edit, Qt::Key_Down); // stays on the last
    EXPECT_EQ(edit->text(), QStringLiteral("ABD"));
    EXPECT_TRUE(edit->DropDownShown()); // choosing with the keys does not filter
    QTest::keyClick(edit, Qt::Key_Up);
    QTest::keyClick(edit, Qt::Key_Up); // stays on the first
    EXPECT_EQ(edit->text(), QStringLiteral("Abc"));
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(edit->DropDownShown());

    edit->clear();
    // No entry begins with "q", so there is no list to show; Return still stores the text.
    QTest::keyClicks(edit, QStringLiteral("q"));
    EXPECT_FALSE(edit->DropDownShown());
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(edit->History().contains(QStringLiteral("q")));

    // Leaving the field adds what it holds; a click on an entry takes it.
    edit->setText(QStringLiteral("new"));
    other->setFocus();
    EXPECT_TRUE(edit->History().contains(QStringLiteral("new")));
    edit->setFocus();
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("x"));
    ASSERT_TRUE(edit->DropDownShown());
    QListWidget *list = edit->DropDown();
    // Item views take mouse events on their viewport, and visualItemRect is given in its
    // coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    EXPECT_EQ(edit->text(), QStringLiteral("xab"));
    EXPECT_FALSE(edit->DropDownShown());
    EXPECT_TRUE(edit->hasFocus());
}

TEST_F(HistoryEditTest, PasswordFieldKeepsNothing)
{
    writeFile(iniPath, "[Kennwort]\nItem1=old\n");
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *edit = new THistoryEdit(&window);
    auto *other = new QLineEdit(&window);
    layout->addWidget(edit);
    layout->addWidget(other);
    // The mode is set before and after the section is named, since neither order may leave the
    // stored "old" in the history.
    edit->SetPasswordMode(true);
    edit->ConfigureHistory(QStringLiteral("Kennwort"));
    edit->SetPasswordMode(true);
    EXPECT_TRUE(edit->History().isEmpty());
    window.show();
    window.activateWindow();
    edit->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // "o" would bring up "old" had the section been loaded.
    QTest::keyClicks(edit, QStringLiteral("o"));
    EXPECT_FALSE(edit->DropDownShown());
    QTest::keyClicks(edit, QStringLiteral("secret"));
    QTest::keyClick(edit, Qt::Key_Return);
    other->setFocus();
    // The third way in, after Return and leaving the field.
    edit->AddToHistory(QStringLiteral("secret2"));
    EXPECT_TRUE(edit->History().isEmpty());
    // Deleted before the file is read, so that whatever a dying field writes is checked as well.
    delete edit;
    QFile f(iniPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains("secret"));
}

TEST_F(HistoryEditTest, EditorMovesEditsClearsAndChooses)
{
    test::MessageRecorder boxes;
    QStringList history = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")};
    THistEditForm form(history, 3, LangEnglish);
    QListWidget *list = form.HistListView;
    EXPECT_FALSE(form.sbtnRemove->isEnabled());
    // Four entries against a limit of 3: the editor shows them all and warns with bold type.
    EXPECT_EQ(form.StatusBar->text(), QStringLiteral("Entry: 4 / 3"));
    EXPECT_TRUE(form.StatusBar->font().bold());

    // A block of two selected rows moves as one and stops at the top.
    list->item(1)->setSelected(true);
    list->item(2)->setSelected(true);
    EXPECT_TRUE(form.sbtnRemove->isEnabled());
    form.sbtnMoveUpClick();
    EXPECT_EQ(rows(list), (QStringList{QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a"),
                                       QStringLiteral("d")}));
    form.sbtnMoveUpClick();
    EXPECT_EQ(rows(list).first(), QStringLiteral("b"));
    EXPECT_TRUE(list->item(0)->isSelected() && list->item(1)->isSelected());
    // The block goes from b c a d to a b c d, then a d b c; the third call finds it at the bottom
    // and changes nothing.
    form.sbtnMoveDownClick();
    form.sbtnMoveDownClick();
    form.sbtnMoveDownClick();
    EXPECT_EQ(rows(list), (QStringList{QStringLiteral("a"), QStringLiteral("d"), QStringLiteral("b"),
                                       QStringLiteral("c")}));

    // Renaming a row to the caption of another keeps its old caption.
    list->item(0)->setText(QStringLiteral("d"));
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("a"));
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Entry already exists!")});
    list->item(0)->setText(QStringLiteral("A"));
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("A"));

    // Remove, then Add drops blank rows and appends one to edit.
    list->clearSelection();
    list->item(1)->setSelected(true);
    // Takes out "d", leaving A, b, c. The first row is then blanked, so Add drops it and appends
    // its own empty row.
    form.sbtnRemoveClick();
    list->item(0)->setText(QStringLiteral("  "));
    form.sbtnAddClick();
    EXPECT_EQ(rows(list), (QStringList{QStringLiteral("b"), QStringLiteral("c"), QString()}));
    EXPECT_EQ(form.StatusBar->text(), QStringLiteral("Entry: 3 / 3"));
    // Exactly at the limit is not over it.
    EXPECT_FALSE(form.StatusBar->font().bold());

    form.SetLanguage(LangGerman);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Autovervollständigen"));
    EXPECT_EQ(form.sbtnAdd->toolTip(), QStringLiteral("Hinzufügen"));
    form.show();
    test::saveScreenshot(&form, QStringLiteral("histeditform"));

    list->clearSelection();
    list->item(1)->setSelected(true);
    list->setCurrentRow(1);
    form.sbtnSelectClick();
    EXPECT_EQ(form.ChosenEntry(), QStringLiteral("c"));
    // The form writes its result into the caller's list, without the blank row, so that list has
    // to outlive the form.
    EXPECT_EQ(history, (QStringList{QStringLiteral("b"), QStringLiteral("c")}));
}

TEST_F(HistoryEditTest, ClearingTheEditorEmptiesEveryKey)
{
    test::MessageRecorder boxes;
    writeFile(iniPath, "[S]\nItem1=one\nItem2=two\n");
    auto *edit = new THistoryEdit;
    edit->Persist().SetKey(iniPath);
    edit->Persist().SetSection(QStringLiteral("S"));
    // More than the two stored entries, so the save has keys to blank beyond those already in the
    // file.
    edit->Persist().SetCount(4);
    edit->Persist().SetAutoLoad(true);
    edit->Persist().SetEnable(true);
    ASSERT_EQ(edit->History().size(), 2);

    // One answer for each click on Clear, in this order.
    boxes.answers = {MsgNo, MsgYes};
    // Set up ahead of ShowHistoryEditor, which does not return until the form is closed; the
    // callback must end with close().
    test::onNextModal([](QWidget *w) {
        auto *form = qobject_cast<THistEditForm *>(w);
        ASSERT_TRUE(form);
        form->sbtnClearClick(); // answered No: nothing happens
        EXPECT_EQ(form->HistListView->count(), 2);
        form->sbtnClearClick();
        EXPECT_EQ(form->HistListView->count(), 0);
        form->close();
    });
    edit->ShowHistoryEditor();
    EXPECT_TRUE(edit->History().isEmpty());
    delete edit;
    IniFile ini(iniPath);
    ASSERT_TRUE(ini.load());
    // All of Item1 to Item4 exist and are blank, so no old entry is left behind to load.
    EXPECT_EQ(ini.keys(QStringLiteral("S")).size(), 4);
    EXPECT_TRUE(ReadHistorySection(ini, QStringLiteral("S")).isEmpty());
}
