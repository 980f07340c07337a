/*
 * Checks the controls that pick a country, a website language or a category by number, and the
 * dialog that picks a category. The tests set a number and read back the shown text, or pick a
 * text and read back the number, in German, English and French. Picks in the combo boxes go
 * through a helper that acts as a user would, while the category dialog is driven from a callback
 * set up before it opens. Each test builds its own controls, so no selection carries over from one
 * test to the next.
 */
#include "common/lists.h"
#include "support/messagerecorder.h"
#include "support/screenshot.h"
#include "ui/idcombobox.h"
#include "ui/kategorieauswahl.h"
#include "ui/uitest.h"
#include "ui/vtkategorien.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace vt;

namespace {

QStringList items(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Equal names collapse in the set, so this reaches kCategoryCount only when that many different
// names are listed.
qsizetype distinctItems(const QListWidget *list)
{
    const QStringList all = items(list);
    return QSet<QString>(all.begin(), all.end()).size();
}

// Picks an entry as a user would. The text must match exactly, including case. A failed ASSERT
// leaves only this helper, and the calling test goes on to its own checks.
void choose(TIdComboBox &box, const QString &text)
{
    const int index = box.findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    box.setCurrentIndex(index);
    // setCurrentIndex() alone never emits activated(), which Qt keeps for user choices, so it is
    // sent by hand.
    emit box.activated(index);
}

} // namespace

TEST(LaenderComboBox, HoldsTheCountryId)
{
    TLaenderComboBox box;
    ASSERT_EQ(box.count(), kCountryCount);
    EXPECT_EQ(box.itemText(0), QStringLiteral("Afghanistan"));
    EXPECT_LT(box.findText(QStringLiteral("Ägypten")), box.findText(QStringLiteral("Albanien"))); // German order
    box.SetSprache(TLaenderComboBox::XP_Englisch);
    box.SetLandID(81);
    EXPECT_EQ(box.currentText(), QStringLiteral("Germany"));
    // A number out of range is ignored: both the id and the shown name stay at 81, Germany.
    for (int outside : {239, -1}) {
        box.SetLandID(outside);
        EXPECT_EQ(box.LandID(), 81);
        EXPECT_EQ(box.currentText(), QStringLiteral("Germany"));
    }
    // Another language clears the selection but keeps the id.
    box.SetSprache(TLaenderComboBox::XP_Deutsch);
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_EQ(box.LandID(), 81);
    // Setting the kept id again selects its entry in the new language, so 81 now reads
    // Deutschland.
    box.SetLandID(box.LandID());
    EXPECT_EQ(box.currentText(), QStringLiteral("Deutschland"));

    // The spy starts before the language switch, so the single signal counted below covers the
    // switch and the pick together.
    QSignalSpy changed(&box, &TIdComboBox::changed);
    box.SetSprache(TLaenderComboBox::XP_Franz);
    choose(box, QStringLiteral("Îles De Féroé"));
    EXPECT_EQ(box.LandID(), 69);
    EXPECT_EQ(changed.count(), 1);
}

TEST(SprachenCombobox, HoldsTheWebsiteLanguageId)
{
    TSprachenCombobox box;
    EXPECT_EQ(box.LandID(), 1);
    EXPECT_EQ(box.count(), kWebLanguageCount);
    // 39 is just past the last id, 38, so the initial 1 stays.
    box.SetLandID(39);
    EXPECT_EQ(box.LandID(), 1);
    const struct {
        int sprache;
        const char *name;
        int id;
    } cases[] = {
        {TSprachenCombobox::AS_Englisch, "Afrikaans", 0},
        {TSprachenCombobox::AS_Englisch, "Other", 38},
        {TSprachenCombobox::AS_Deutsch, "Sonstige", 38},
        {TSprachenCombobox::AS_Franz, "Autre", 38},
        {TSprachenCombobox::AS_Deutsch, "Weißrussisch", 5},
    };
    // The id belongs to the language and not to its caption: Other, Sonstige and Autre all give
    // 38.
    for (const auto &c : cases) {
        box.SetSprache(c.sprache);
        choose(box, QString::fromUtf8(c.name));
        EXPECT_EQ(box.LandID(), c.id) << c.name;
    }
}

TEST(VTKategorien, ShowsTheNameOfItsNumber)
{
    TVTKategorien field;
    field.SetSprache(TVTKategorien::LP_Englisch);
    const struct {
        int id;
        const char *shown;
    } cases[] = {{56, "Localization"}, {19, ""}, {0, ""}, {147, ""}, {-1, ""}, {146, "Scientific"}};
    // Unlike the combo boxes, the field keeps a number that has no name: 147 and -1 show empty
    // text but are still returned. 146 coming last shows that a valid number works again
    // afterwards.
    for (const auto &c : cases) {
        field.SetKategorieID(c.id);
        EXPECT_EQ(field.text(), QString::fromUtf8(c.shown)) << c.id;
        EXPECT_EQ(field.KategorieID(), c.id);
    }
    field.SetKategorieID(56);
    // The field renames itself at once on a language switch, without the number being set again.
    field.SetSprache(TVTKategorien::LP_Deutsch);
    EXPECT_EQ(field.text(), QStringLiteral("Computer/Software/Sprachen"));
}

TEST(VTKategorien, TypingIntoTheReadOnlyFieldExplains)
{
    test::MessageRecorder boxes;
    TVTKategorien field;
    field.SetKategorieID(80);
    // Keys that enter no text must not bring up the explanation; the A below does, and leaves the
    // text unchanged.
    QTest::keyClick(&field, Qt::Key_F1);
    QTest::keyClick(&field, Qt::Key_Shift);
    EXPECT_TRUE(boxes.texts.isEmpty());
    QTest::keyClick(&field, Qt::Key_A);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral("Dieses Feld kann nicht direkt bearbeitet werden.")));
    EXPECT_EQ(field.text(), QStringLiteral("Frauen"));

    field.SetDirektAendern(true);
    // End puts the cursor behind the name, so the x is appended. The box count stays at 1 because
    // direct editing needs no explanation.
    QTest::keyClick(&field, Qt::Key_End);
    QTest::keyClick(&field, Qt::Key_X);
    EXPECT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(field.text(), QStringLiteral("Frauenx"));
}

TEST(KategorieAuswahl, QuickSearchAndFilter)
{
    TfrmKategorieAuswahl picker(TVTKategorien::LP_Englisch);
    QListWidget *list = picker.chkLstKategorien;
    ASSERT_EQ(list->count(), kCategoryCount);
    EXPECT_EQ(picker.windowTitle(), QStringLiteral("Select a category"));
    EXPECT_FALSE(picker.edtFilter->isEnabled());

    // The quick search only moves the current row and ignores case. Text that matches nothing,
    // such as zzz, leaves the row where the last hit put it.
    picker.edtSchnellsuche->setText(QStringLiteral("c"));
    EXPECT_EQ(list->currentItem()->text(), QStringLiteral("Corporate Services"));
    picker.edtSchnellsuche->setText(QStringLiteral("computer/software/v"));
    EXPECT_EQ(list->currentItem()->text(), QStringLiteral("Computer/Software/Voice Recognition"));
    picker.edtSchnellsuche->setText(QStringLiteral("zzz"));
    EXPECT_EQ(list->currentItem()->text(), QStringLiteral("Computer/Software/Voice Recognition"));

    // Switching the filter on with an empty text hides nothing; only typing narrows the list.
    picker.chkBoxFiltern->click();
    EXPECT_TRUE(picker.edtFilter->isEnabled());
    EXPECT_EQ(list->count(), kCategoryCount);
    picker.edtFilter->setText(QStringLiteral("SOFTWARE"));
    EXPECT_EQ(list->count(), 32);
    for (const QString &name : items(list))
        EXPECT_TRUE(name.startsWith(QStringLiteral("Computer/Software/"))) << name.toStdString();
    picker.edtFilter->setText(QString());
    EXPECT_EQ(distinctItems(list), kCategoryCount);
    // The filter text is still in place when the box is unticked, so the full list must come back
    // from the untick alone.
    picker.edtFilter->setText(QStringLiteral("ware"));
    picker.chkBoxFiltern->click();
    EXPECT_FALSE(picker.edtFilter->isEnabled());
    EXPECT_EQ(distinctItems(list), kCategoryCount);
}

TEST(KategorieAuswahl, PickingSetsTheNumberInEveryLanguage)
{
    QWidget window;
    auto *field = new TVTKategorien(&window);
    (new QVBoxLayout(&window))->addWidget(field);
    window.show();
    const struct {
        int sprache;
        const char *title, *pick;
        int id;
    } cases[] = {
        {TVTKategorien::LP_Deutsch, "Kategorie auswählen", "Computer/Beratung", 20},
        {TVTKategorien::LP_Englisch, "Select a category", "Woman", 80},
        {TVTKategorien::LP_Franz, "Choisir une catégorie", "Électronique", 72},
    };
    for (const auto &c : cases) {
        field->SetSprache(c.sprache);
        // Made anew in each round and after SetSprache(), so it counts only what the dialog's pick
        // emits.
        QSignalSpy changed(field, &TVTKategorien::changed);
        // Has to be set up before PopupOpen(), since the checks right after that call already
        // expect the dialog to be answered.
        test::onNextModal([&c](QWidget *w) {
            auto *picker = qobject_cast<TfrmKategorieAuswahl *>(w);
            ASSERT_TRUE(picker);
            EXPECT_EQ(picker->windowTitle(), QString::fromUtf8(c.title));
            const auto found = picker->chkLstKategorien->findItems(QString::fromUtf8(c.pick), Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1);
            picker->chkLstKategorien->setCurrentItem(found[0]);
            if (c.sprache == TVTKategorien::LP_Deutsch)
                test::saveScreenshot(picker, QStringLiteral("kategorieauswahl"));
            picker->accept();
        });
        field->PopupOpen();
        EXPECT_EQ(field->KategorieID(), c.id);
        EXPECT_EQ(field->text(), QString::fromUtf8(c.pick));
        EXPECT_EQ(changed.count(), 1);
    }
    // Cancel keeps the choice.
    test::onNextModal([](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
    field->PopupOpen();
    // 72 is left over from the French round, the last in the table.
    EXPECT_EQ(field->KategorieID(), 72);
}

TEST(Choosers, Screenshot)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *country = new TLaenderComboBox(&window);
    auto *language = new TSprachenCombobox(&window);
    auto *category = new TVTKategorien(&window);
    // The list type is spelled out because the three pointers differ in type, and a bare braced
    // list would not compile.
    for (QWidget *w : std::initializer_list<QWidget *>{country, language, category})
        layout->addWidget(w);
    country->SetLandID(203);
    language->SetLandID(16);
    category->SetKategorieID(105);
    window.resize(280, 120);
    window.show();
    test::saveScreenshot(&window, QStringLiteral("choosers"));
    // No language was set on the box, so this also checks that it starts in German.
    EXPECT_EQ(country->currentText(), QStringLiteral("Schweiz"));
}
