#include "submission/kenndatenunit.h"

#include "common/format.h"
#include "common/settingsstore.h"
#include "common/stringtable.h"
#include "submission/auswertungunit.h"
#include "submission/fieldhint.h"
#include "submission/schluesselwoerterunit.h"
#include "detailsfixtures.h"
#include "support/loopbackserver.h"
#include "support/messagerecorder.h"
#include "support/screenshot.h"
#include "support/tempdataroot.h"
#include "support/typist.h"
#include "ui/detailerklaerungunit.h"
#include "ui/fetchurl.h"
#include "ui/histeditunit.h"
#include "ui/idcombobox.h"
#include "ui/vtkategorien.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

using namespace vt;
using vt::test::LoopbackServer;
using vt::test::MessageRecorder;
using vt::test::ServerReply;

namespace {

QString tx(const char *id)
{
    static const StringTable st(QStringLiteral("kenndaten"));
    return st.text(QString::fromLatin1(id));
}

TProjektDetails everyField()
{
    TProjektDetails d;
    d.setTitle("Fresh Vegetables");
    d.setURL("http://www.example.com/");
    d.setDescriptionShort("Vegetables delivered");
    d.setDescriptionLong("Fresh vegetables from the farm,\ndelivered daily.");
    for (int i = 1; i <= 15; ++i)
        d.setKey(i, QStringLiteral("key %1").arg(i));
    d.setLanguage(16);
    d.setwebtype(1); // Commercial
    d.setCategory(11);
    d.setFirstname("Anna");
    d.setLastname("Muster");
    d.setGreeting(0);
    d.setTitle_person("Dr.");
    d.setAge(42);
    d.setFirstLastNameWebMaster("Tom Web");
    d.setWebmasterEmail("tom@example.com");
    d.setpassword("secret99");
    d.setCompany("Muster GmbH");
    d.setcountry(81);
    d.setState("Bayern");
    d.setAddress("Hauptstr. 1");
    d.setPostcode("80331");
    d.setCity(QString::fromUtf8("München"));
    d.setGeneralEmail("info@example.com");
    d.setphone("089 123");
    d.setFax("089 124");
    d.setmobile("0170 1");
    d.settollfree("0800 1");
    d.setproducts("Vegetables");
    return d;
}

// Runs check on every turn of the event loop until it returns true (modal windows).
void whenShown(QObject *owner, std::function<bool()> check)
{
    auto *timer = new QTimer(owner);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, check] {
        if (check())
            timer->stop();
    });
    timer->start(20);
}

template<typename Window>
Window *topLevel()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<Window *>(w); window && window->isVisible())
            return window;
    return nullptr;
}

class KenndatenPage : public ::testing::Test
{
protected:
    KenndatenPage()
    {
        LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
        HintShownThisRun.fill(true); // no hint dialogs in between
        page.resize(640, 480);
    }
    ~KenndatenPage() override
    {
        LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
        HintShownThisRun.fill(false);
    }

    test::TempDataRoot root;
    MessageRecorder messages;
    test::FakeKenndatenHost host;
    tfrmkenndaten page{&host};
};

} // namespace

TEST_F(KenndatenPage, DetailsRoundTripInTwoLanguagesWithoutMarkingTheProject)
{
    host.project.ProjektDetails = everyField();
    page.DetailsToForm();
    EXPECT_FALSE(host.project.Geaendert);
    EXPECT_EQ(page.webtypeCombo->currentText(), "Commercial");
    EXPECT_EQ(page.KategorienCombo->text(), "Imaging");
    EXPECT_EQ(page.KeywordsMemo->toPlainText(), everyField().AKeywords());

    LanguageDispatcher::instance().setActiveLanguage(LangGerman);
    EXPECT_EQ(page.webtypeCombo->currentText(), "Kommerziell"); // the same site type, not the same row
    EXPECT_EQ(page.LanguageCombo->currentText(), "Deutsch");
    EXPECT_EQ(page.countryCombo->currentText(), "Deutschland");
    EXPECT_EQ(page.GreetingCombo->currentText(), "Frau");
    EXPECT_EQ(page.Groups[0]->title(), QString::fromUtf8("Website-Kenndaten"));
    EXPECT_FALSE(host.project.Geaendert);

    host.project.ProjektDetails = TProjektDetails();
    page.FormToDetails();
    EXPECT_EQ(host.project.ProjektDetails, everyField());
    EXPECT_FALSE(host.project.Geaendert);

    // Only what the user does marks the project.
    page.TitleEdit->setFocus();
    QTest::keyClicks(page.TitleEdit, "!");
    EXPECT_TRUE(host.project.Geaendert);
    host.project.Geaendert = false;
    page.webtypeCombo->setCurrentIndex(0);
    EXPECT_TRUE(host.project.Geaendert);

    for (int language : {LangEnglish, LangGerman, LangFrench}) {
        LanguageDispatcher::instance().setActiveLanguage(language);
        page.show();
        for (int group = 1; group <= 4; ++group) {
            page.ShowGroup(group);
            test::saveScreenshot(&page, QStringLiteral("kenndaten_%1_%2").arg(language).arg(group));
        }
    }
}

TEST_F(KenndatenPage, NewProjectShowsNoChoiceAndLongTextsAreKept)
{
    TProjektDetails d;
    d.setwebtype(-1);
    d.setGreeting(-1);
    d.setCategory(-1);
    d.setDescriptionLong(QString(300, 'x'));
    host.project.ProjektDetails = d;
    page.DetailsToForm();
    EXPECT_EQ(page.webtypeCombo->currentIndex(), -1);
    EXPECT_EQ(page.GreetingCombo->currentIndex(), -1);
    EXPECT_EQ(page.KategorienCombo->text(), "");
    EXPECT_EQ(page.ageEdit->text(), "");
    EXPECT_EQ(page.DescriptionMemo->toPlainText().size(), 300);

    page.FeldExit(tfrmkenndaten::TagDescription);
    EXPECT_EQ(host.project.ProjektDetails.DescriptionLong(), QString(300, 'x'));
    EXPECT_EQ(host.project.ProjektDetails.webtype(), -1);
    EXPECT_EQ(host.project.ProjektDetails.Greeting(), -1);
    EXPECT_EQ(host.project.ProjektDetails.Category(), -1);
}

// Values longer than the typing limits, as an import or an older project
// file may hold them.
TProjektDetails longValues()
{
    TProjektDetails d = everyField();
    const auto longText = [](const char *start, int size) {
        QString text = QString::fromLatin1(start);
        while (text.size() < size)
            text += QStringLiteral(" and more");
        return text.left(size).trimmed();
    };
    d.setTitle(longText("Fresh vegetables", 80));
    d.setURL("http://www.example.com/" + QString(110, 'p') + ".html");
    d.setDescriptionShort(longText("Vegetables delivered", 90));
    d.setDescriptionLong(longText("Long", 10000));
    for (int i = 1; i <= 15; ++i)
        d.setKey(i, longText("keyword", 40) + QString::number(i));
    d.setFirstname(longText("Anna", 45));
    d.setAge(150);
    d.setWebmasterEmail(QString(70, 't') + "@example.com");
    d.setCompany(longText("Muster", 70));
    d.setGeneralEmail(QString(70, 'i') + "@example.com");
    d.setPostcode("1234567890123456789");
    d.setproducts(longText("Vegetables", 75));
    return d;
}

TEST_F(KenndatenPage, LongValuesSurviveLoadEditAndSave)
{
    const QString file = root.filePath("long.sit");
    {
        TVTProjectContainer container;
        container.FileName = file;
        container.Add().ProjektDetails = longValues();
        ASSERT_TRUE(container.Save());
    }
    TVTProjectContainer loaded;
    loaded.FileName = file;
    ASSERT_TRUE(loaded.Load());
    host.project = loaded.GetItem(0);
    ASSERT_EQ(host.project.ProjektDetails, longValues());

    page.DetailsToForm();
    EXPECT_EQ(page.ageEdit->text(), "150");
    // Kept whole, and shown as longer than the field takes.
    const auto red = [](QWidget *w) { return w->palette().color(QPalette::Base) == QColor(Qt::red); };
    EXPECT_TRUE(red(page.DescriptionMemo));
    EXPECT_TRUE(red(page.TitleEdit));
    EXPECT_FALSE(red(page.LastNameEdit));
    // Every field is entered and left, as a user tabbing through does.
    for (int tag = tfrmkenndaten::TagTitle; tag <= tfrmkenndaten::TagProducts; ++tag) {
        if (!page.FieldControl(tag))
            continue;
        page.FeldEnter(tag);
        page.FeldExit(tag);
    }
    EXPECT_EQ(messages.texts, QStringList());
    page.FormToDetails();
    EXPECT_EQ(host.project.ProjektDetails, longValues());
    EXPECT_FALSE(host.project.Geaendert);

    loaded.GetItem(0) = host.project;
    ASSERT_TRUE(loaded.Save());
    TVTProjectContainer again;
    again.FileName = file;
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.GetItem(0).ProjektDetails, longValues());

    page.DescriptionMemo->setPlainText(QStringLiteral("short"));
    EXPECT_FALSE(red(page.DescriptionMemo));
}

// A value the program fills in shows its start, also one longer than its
// field is wide; the field the user types in keeps the cursor at the typing.
TEST_F(KenndatenPage, FilledValuesShowTheirStart)
{
    host.project.ProjektDetails = longValues();
    host.project.ProjektDetails.setCompany(QString::fromUtf8("Müller & Söhne — Café Zürich AG ").repeated(3));
    page.DetailsToForm();
    page.resize(900, 1000);
    page.show();
    // What each group shows, as the user sees it.
    const auto shownFromTheStart = [this] {
        int filled = 0;
        for (int group = 4; group >= 1; --group) {
            page.ShowGroup(group);
            QApplication::processEvents(); // the group's layout
            page.grab();
            for (QLineEdit *edit : page.findChildren<QLineEdit *>()) {
                if (edit->text().isEmpty() || edit->hasFocus() || edit->visibleRegion().isEmpty())
                    continue;
                ++filled;
                EXPECT_EQ(edit->cursorPosition(), 0) << edit->objectName().toStdString() << " "
                                                     << edit->text().toStdString();
            }
        }
        return filled;
    };
    EXPECT_GE(shownFromTheStart(), 15);
    page.ShowGroup(4);
    test::saveScreenshot(&page, QStringLiteral("kenndaten_long_company"));

    // Filled again while shown (a project opened, details imported).
    host.project.ProjektDetails.setTitle(longValues().Title() + QStringLiteral(" again"));
    page.DetailsToForm();
    EXPECT_GE(shownFromTheStart(), 15);

    page.TitleEdit->setFocus();
    page.TitleEdit->end(false);
    QTest::keyClicks(page.TitleEdit, "!");
    EXPECT_EQ(page.TitleEdit->cursorPosition(), page.TitleEdit->text().size());
}

TEST_F(KenndatenPage, TypingLimitsApplyToTheKeyboardOnly)
{
    page.show();
    page.TitleEdit->setFocus();
    QTest::keyClicks(page.TitleEdit, QString(60, 'a'));
    EXPECT_EQ(page.TitleEdit->text(), QString(50, 'a'));

    // A longer program-filled text can be shortened but not lengthened.
    const QString program(80, 'b');
    page.TitleEdit->setText(program);
    page.TitleEdit->end(false);
    QTest::keyClicks(page.TitleEdit, "cc");
    EXPECT_EQ(page.TitleEdit->text(), program);
    QTest::keyClick(page.TitleEdit, Qt::Key_Backspace);
    EXPECT_EQ(page.TitleEdit->text(), QString(79, 'b'));
    page.TitleEdit->setSelection(0, 5);
    QTest::keyClicks(page.TitleEdit, "xyz"); // replaces the selection, then cannot grow
    EXPECT_EQ(page.TitleEdit->text(), "x" + QString(74, 'b'));

    // Pasting over a selection keeps as much as fits, where it was pasted.
    page.TitleEdit->setText(QString(48, 'd'));
    page.TitleEdit->setSelection(10, 2);
    QApplication::clipboard()->setText("12345");
    page.TitleEdit->paste();
    EXPECT_EQ(page.TitleEdit->text(), QString(10, 'd') + "1234" + QString(36, 'd'));

    page.ageEdit->setFocus();
    page.ageEdit->clear();
    QTest::keyClicks(page.ageEdit, "423");
    EXPECT_EQ(page.ageEdit->text(), "42");
    EXPECT_TRUE(messages.texts.isEmpty()); // a third digit is refused quietly

    // The keywords dialog keeps long keywords the program puts in, and marks
    // them until they fit.
    host.project.ProjektDetails.setKey(1, QString(73, 'k'));
    host.project.ProjektDetails.setKey(2, QString(30, 'k'));
    page.DetailsToForm(true);
    QLineEdit *longKey = page.frmKeywords->key[0];
    EXPECT_EQ(longKey->text(), QString(73, 'k'));
    EXPECT_EQ(longKey->palette().color(QPalette::Base), QColor(Qt::red));
    EXPECT_NE(page.frmKeywords->key[1]->palette().color(QPalette::Base), QColor(Qt::red));
    longKey->setText(QString(30, 'k'));
    EXPECT_EQ(longKey->palette().color(QPalette::Base), page.frmKeywords->key[1]->palette().color(QPalette::Base));
}

// Abort, Escape and the title bar ask the same question once keywords were
// typed: Yes applies them, No drops them, Cancel stays in the dialog.
TEST_F(KenndatenPage, EveryWayOutOfTheKeywordsDialogAsksBeforeDroppingTypedKeywords)
{
    const QString question = StringTable(QStringLiteral("schluesselwoerter")).text(QStringLiteral("KeepQuestion"));
    const std::pair<const char *, std::function<void(tfrmkeywords *)>> ways[] = {
        {"Abort", [](tfrmkeywords *d) { d->btnAbbruch->click(); }},
        {"Escape", [](tfrmkeywords *d) { QTest::keyClick(d->key[14], Qt::Key_Escape); }},
        {"title bar", [](tfrmkeywords *d) { d->close(); }},
    };
    for (const auto &[way, leave] : ways) {
        for (const MsgButton answer : {MsgYes, MsgNo, MsgCancel}) {
            SCOPED_TRACE(std::string(way) + " " + std::to_string(answer));
            host.project.ProjektDetails.setKey(1, "apples");
            host.project.Geaendert = false;
            messages.clear();
            messages.answers = {answer, MsgNo};
            bool stayed = false;
            QObject owner;
            whenShown(&owner, [&, leave = leave] {
                auto *dialog = topLevel<tfrmkeywords>();
                if (!dialog)
                    return false;
                dialog->key[0]->setText("typed");
                dialog->key[14]->setFocus();
                leave(dialog);
                stayed = dialog->isVisible();
                if (stayed)
                    leave(dialog); // the second answer: No
                return true;
            });
            page.btnKeywoerterClick();
            EXPECT_EQ(stayed, answer == MsgCancel);
            EXPECT_EQ(messages.texts, QStringList(answer == MsgCancel ? 2 : 1, question));
            const QString kept = answer == MsgYes ? "typed" : "apples";
            EXPECT_EQ(page.frmKeywords->key[0]->text(), kept);
            page.FeldExit(tfrmkenndaten::TagTitle);
            EXPECT_EQ(host.project.ProjektDetails.Key(1), kept);
            EXPECT_EQ(host.project.Geaendert, answer == MsgYes);
        }
    }
    // Nothing typed: nothing to ask.
    messages.clear();
    QObject owner;
    whenShown(&owner, [&] {
        auto *dialog = topLevel<tfrmkeywords>();
        if (dialog)
            QTest::keyClick(dialog->key[0], Qt::Key_Escape);
        return dialog != nullptr;
    });
    page.btnKeywoerterClick();
    EXPECT_TRUE(messages.texts.isEmpty());
}

TEST_F(KenndatenPage, ExitRules)
{
    const QString invalidUrl = tx("ST_17") + "\n\n" + tx("ST_18");
    const struct {
        int tag;
        const char *text;
        QList<MsgButton> answers;
        QStringList asked;
        const char *after;
        int group; // the group shown afterwards
    } cases[] = {
        {tfrmkenndaten::TagTitle, "My shop", {}, {}, "My shop", 4},
        {tfrmkenndaten::TagTitle, "BIG!! *SALE*", {MsgOk, MsgYes, MsgOk, MsgYes, MsgOk, MsgNo},
         {tx("ST_11"), tx("ST_12"), tx("ST_13"), tx("ST_14"), tx("ST_15"), tx("ST_16")}, "BIG!! *SALE*", 1},
        {tfrmkenndaten::TagURL, "", {}, {}, "", 4},
        {tfrmkenndaten::TagURL, "www.example.com", {MsgNo}, {invalidUrl}, "www.example.com", 4},
        {tfrmkenndaten::TagURL, "www.example.com", {MsgYes}, {invalidUrl}, "www.example.com", 1},
        {tfrmkenndaten::TagURL, "http://www.DRAVIK.com/", {}, {tx("ST_19")}, "", 1},
        {tfrmkenndaten::TagURL, "http://x", {MsgNo}, {tx("ST_21") + "\n\n" + tx("ST_22")}, "http://x", 4},
        {tfrmkenndaten::TagWebmasterEmail, "tom", {MsgYes}, {tx("ST_23") + "\n\n" + tx("ST_24")}, "tom", 3},
        {tfrmkenndaten::TagEmail, "info@veltrane.com", {}, {tx("ST_26")}, "", 4},
        {tfrmkenndaten::TagCity, "  Bonn \t", {}, {}, "Bonn", 4},
        {tfrmkenndaten::TagTitle, "  Bonn ", {}, {}, "  Bonn ", 4}, // the title is not trimmed
    };
    for (const auto &c : cases) {
        auto *edit = qobject_cast<QLineEdit *>(page.FieldControl(c.tag));
        ASSERT_TRUE(edit);
        page.ShowGroup(4);
        edit->setText(c.text);
        messages.clear();
        messages.answers = c.answers;
        page.FeldExit(c.tag);
        EXPECT_EQ(messages.texts, c.asked) << c.text;
        EXPECT_EQ(edit->text(), c.after) << c.text;
        EXPECT_EQ(page.CurrentGroup(), c.group) << c.text;
    }
    // Every exit copies the page into the record.
    EXPECT_EQ(host.project.ProjektDetails.City(), "Bonn");

    // The category: none or a gap of the list asks, a listed one does not.
    for (const auto &[id, asks] : {std::pair{0, true}, std::pair{19, true}, std::pair{18, false}, std::pair{146, false}}) {
        page.KategorienCombo->SetKategorieID(id);
        messages.clear();
        messages.answers = {MsgNo};
        page.FeldExit(tfrmkenndaten::TagCategory);
        EXPECT_EQ(messages.texts.size(), asks ? 1 : 0) << id;
    }
    EXPECT_EQ(host.project.ProjektDetails.Category(), 145);
}

TEST_F(KenndatenPage, TypingFiltersAndTheReadOnlyKeywords)
{
    page.show();
    page.URLEdit->setFocus();
    QTest::keyClicks(page.URLEdit, "http://a?b=c d~");
    EXPECT_EQ(page.URLEdit->text(), "http://abcd~");
    page.WebmasterEmailEdit->setText(QString());
    QTest::keyClicks(page.WebmasterEmailEdit, "a+b@c.de/");
    EXPECT_EQ(page.WebmasterEmailEdit->text(), "ab@c.de");
    // Editing keys are no typed characters: Delete works in all three fields.
    for (QLineEdit *edit : {static_cast<QLineEdit *>(page.URLEdit), static_cast<QLineEdit *>(page.WebmasterEmailEdit),
                            static_cast<QLineEdit *>(page.emailEdit)}) {
        edit->setText("ab@c.de");
        edit->setFocus();
        edit->setCursorPosition(0);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClick(edit, Qt::Key_Backspace);
        EXPECT_EQ(edit->text(), "b@c.d") << edit->objectName().toStdString();
    }

    messages.clear();
    QTest::keyClick(page.KeywordsMemo, Qt::Key_A);
    EXPECT_EQ(messages.texts, QStringList{tx("ST_5") + "\n\n" + tx("ST_6")});
    QTest::keyClick(page.KeywordsMemo, Qt::Key_F1);
    EXPECT_EQ(messages.texts.size(), 1);
    QTest::keyClick(page.KeywordsMemo, Qt::Key_Delete);
    EXPECT_EQ(messages.texts.size(), 2);
    EXPECT_EQ(page.KeywordsMemo->toPlainText(), "");
}

TEST_F(KenndatenPage, EnteringAFieldShowsItsHelpAndItsHintOnce)
{
    page.FeldEnter(tfrmkenndaten::TagPassword);
    EXPECT_EQ(host.status, tx("ST_61"));
    EXPECT_EQ(host.description, tx("ST_62"));

    HintShownThisRun.fill(false);
    RegistryEintraege.IDMsgW_URL = true;
    RegistryEintraege.IDMsgT_Email = false;
    page.resize(650, 555); // as the main window docks it at its default size
    page.show();
    page.FeldEnter(tfrmkenndaten::TagURL);
    ASSERT_TRUE(page.FieldHint->isVisible());
    EXPECT_EQ(page.FieldHint->Kind(), 14);
    EXPECT_EQ(page.FieldHint->lblCaption->text(), "Entry of URL");
    EXPECT_TRUE(page.FieldHint->lblText->text().startsWith("Do not enter the address of an individual page"));
    EXPECT_TRUE(HintShownThisRun[13]);
    EXPECT_EQ(topLevel<tfrmdetailerklaerung>(), nullptr); // no dialog
    // It stands below the fields, within the page.
    EXPECT_GT(page.FieldHint->y(), page.KategorienCombo->mapTo(&page, QPoint(0, page.KategorienCombo->height())).y());
    EXPECT_LE(page.FieldHint->geometry().bottom(), page.ToolBarKenndaten->y());
    test::saveScreenshot(&page, QStringLiteral("kenndaten_hint_en"));

    QTest::mouseClick(page.FieldHint->Button1, Qt::LeftButton);
    EXPECT_FALSE(page.FieldHint->isVisible());
    page.FeldEnter(tfrmkenndaten::TagURL); // once per run
    page.FeldEnter(tfrmkenndaten::TagWebmasterEmail); // switched off
    EXPECT_FALSE(page.FieldHint->isVisible());
}

// What is typed goes into the fields while the first-entry hints show: the
// keys go to the focused field one by one, as a user types them, with the
// event loop running in between; a box that took the focus would take them.
// (The website group is typed into in the main window: DetailsHints.)
TEST_F(KenndatenPage, TypingGoesOnIntoTheFieldsWhileHintsShow)
{
    LoadSettings(); // a fresh settings file: every hint on
    ASSERT_TRUE(RegistryEintraege.IDMsgT_Email && RegistryEintraege.IDMsgW_Kennwort);
    HintShownThisRun.fill(false);
    page.resize(650, 555);
    page.show();
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));

    test::Typist user;
    page.ShowGroup(tfrmkenndaten::GroupWebmaster);
    user.Type("Tom Web");
    user.Press(Qt::Key_Tab);
    user.Type("tom@example.com");
    user.Press(Qt::Key_Tab);
    user.Type("secret99");
    ASSERT_TRUE(user.Finish());

    EXPECT_TRUE(user.Popups.isEmpty()) << user.Popups.join(", ").toStdString();
    EXPECT_EQ(page.NameVornameWebMasterEdit->text(), "Tom Web");
    EXPECT_EQ(page.WebmasterEmailEdit->text(), "tom@example.com");
    EXPECT_EQ(page.passwordedit->text(), "secret99");
    EXPECT_EQ(QApplication::focusWidget(), page.passwordedit);
    EXPECT_EQ(page.FieldHint->Kind(), 13); // the password's hint, after the e-mail's
    EXPECT_TRUE(HintShownThisRun[8] && HintShownThisRun[12]);

    // Its box by its letter from the field: the hint is off for good, and
    // nothing is typed into the field. Escape puts the hint away.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([] { return !RegistryEintraege.IDMsgW_Kennwort; })); // pressed as a click, a moment later
    EXPECT_TRUE(page.FieldHint->chkBoxNichtmehrZeigen->isChecked());
    EXPECT_EQ(page.passwordedit->text(), "secret99");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(page.FieldHint->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), page.passwordedit);
}

TEST_F(KenndatenPage, ChoosingAGroupShowsItsDescriptionNotTheFirstFieldsHelp)
{
    page.show();
    QApplication::setActiveWindow(&page);
    for (int group = 1; group <= 4; ++group) {
        page.ShowGroup(group);
        QTest::qWait(5); // the queued field-enter
        EXPECT_EQ(host.description, tx(QStringLiteral("ST_%1").arg(group).toLatin1().constData())) << group;
    }
    // Entering a field afterwards shows the field's help as before.
    page.FeldEnter(tfrmkenndaten::TagCity);
    EXPECT_EQ(host.description, tx("ST_76"));
}

TEST_F(KenndatenPage, KeywordsFromTheDialog)
{
    QObject owner;
    whenShown(&owner, [&] {
        auto *dialog = topLevel<tfrmkeywords>();
        if (!dialog)
            return false;
        dialog->key[0]->setText("apples");
        dialog->key[2]->setText("pears");
        test::saveScreenshot(dialog, QStringLiteral("keywords"));
        dialog->accept();
        return true;
    });
    page.btnKeywoerterClick();
    EXPECT_EQ(host.project.ProjektDetails.AKeywords(), "apples, pears");
    EXPECT_EQ(page.KeywordsMemo->toPlainText(), "apples, pears");
    EXPECT_TRUE(host.project.Geaendert);
}

TEST_F(KenndatenPage, URLCheckRatesTheServedPage)
{
    LoopbackServer server;
    server.setReply("/", ServerReply::text(200, "OK",
                                           "<html><head><title>Fresh &lt;b&gt;Vegetables&lt;/b&gt; from Bonn</title>\r\n"
                                           "<meta name=\"keywords\" content=\"vegetables, fruit, delivery\">\r\n"
                                           "<meta name=\"description\" content=\"Fresh vegetables delivered.\">\r\n"
                                           "<meta http-equiv=\"refresh\" content=\"30; url=/\"></head></html>"));
    server.setReply("/gone", ServerReply::text(404, "Not Found", "gone"));

    page.URLEdit->setText(server.url("/"));
    QObject owner;
    QString title, keywords, details;
    int delay = 0;
    whenShown(&owner, [&] {
        auto *rating = topLevel<tfrmauswertung>();
        if (!rating)
            return false;
        title = rating->PageTitle;
        keywords = rating->PageKeywords;
        delay = rating->RefreshDelay;
        rating->StatusReport->setCurrentItem(rating->StatusReport->topLevelItem(0));
        details = rating->Details->toPlainText();
        test::saveScreenshot(rating, QStringLiteral("auswertung"));
        rating->accept();
        return true;
    });
    page.btnURLPruefenClick();
    EXPECT_EQ(title, "Fresh <b>Vegetables</b> from Bonn");
    EXPECT_EQ(keywords, "vegetables, fruit, delivery\r\n"); // as a memo's text, with its line break
    EXPECT_EQ(delay, 30);
    EXPECT_TRUE(details.contains("Fresh <b>Vegetables</b> from Bonn")); // shown as text, not markup
    EXPECT_FALSE(host.project.URLFehler);

    page.URLEdit->setText(server.url("/gone"));
    messages.clear();
    page.btnURLPruefenClick();
    EXPECT_TRUE(host.project.URLFehler);
    EXPECT_EQ(messages.texts, QStringList{tx("ST_8") + "\n" + Format(tx("ST_9"), 404, "Not Found")});

    // A reply that breaks off after "200 OK", and redirects without end, are
    // failures with their cause, not "Error code: 200 (OK)".
    ServerReply cut;
    cut.raw = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n<html><head>";
    server.setReply("/cut", cut);
    server.setReply("/loop", ServerReply::redirect(302, "/loop"));
    const StringTable net(QStringLiteral("net"));
    for (const auto &[path, cause] : {std::pair{"/cut", net.text("Dropped")}, {"/loop", net.text("TooManyRedirects").arg(10)}}) {
        host.project.URLFehler = false;
        page.URLEdit->setText(server.url(QString::fromLatin1(path)));
        messages.clear();
        page.btnURLPruefenClick();
        EXPECT_TRUE(host.project.URLFehler) << path;
        EXPECT_EQ(messages.texts, QStringList{tx("ST_8") + "\n" + cause}) << path;
    }

    // No reply at all: the message names the cause, not "Error code: 0".
    LoopbackServer closed;
    page.URLEdit->setText(closed.url("/"));
    closed.stop();
    messages.clear();
    page.btnURLPruefenClick();
    EXPECT_EQ(messages.texts, QStringList{tx("ST_8") + "\n" + StringTable(QStringLiteral("net")).text("Refused")});

    // A check the user cancels finds nothing out: no message, no mark.
    host.project.URLFehler = false;
    ServerReply hang;
    hang.hang = true;
    server.setReply("/slow", hang);
    page.URLEdit->setText(server.url("/slow"));
    whenShown(&owner, [&] {
        auto *wait = topLevel<TfrmFetchURL>();
        if (!wait)
            return false;
        wait->Button1->click();
        return true;
    });
    messages.clear();
    page.btnURLPruefenClick();
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join('|').toStdString();
    EXPECT_FALSE(host.project.URLFehler);

    page.URLEdit->clear();
    messages.clear();
    page.btnURLPruefenClick();
    EXPECT_EQ(messages.texts, QStringList{tx("ST_10")});
}

// The keywords by keyboard: Enter or Space in the memo, the key anywhere on
// the page (a line edit's own Ctrl+K gives way), and the key button as a
// Tab stop between the memo and the language.
TEST_F(KenndatenPage, KeywordsOpenByKeyboard)
{
    page.show();
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    QObject owner;
    int opened = 0;
    whenShown(&owner, [&] {
        if (auto *dialog = topLevel<tfrmkeywords>()) {
            ++opened;
            dialog->reject();
        }
        return false;
    });
    const std::pair<QWidget *, QKeyCombination> presses[] = {
        {page.KeywordsMemo, Qt::Key_Return},
        {page.KeywordsMemo, Qt::Key_Space},
        {page.KeywordsMemo, Qt::CTRL | Qt::Key_K},
        {page.TitleEdit, Qt::CTRL | Qt::Key_K},
    };
    for (const auto &[field, key] : presses) {
        const int before = opened;
        page.TitleEdit->setText("Fresh Vegetables");
        page.activateWindow(); // again after the dialog
        ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
        field->setFocus();
        QTest::keyClick(field, key.key(), key.keyboardModifiers());
        EXPECT_EQ(opened, before + 1) << field->objectName().toStdString() << " " << key.toCombined();
        EXPECT_EQ(page.TitleEdit->text(), "Fresh Vegetables"); // Ctrl+K erased nothing
    }
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join('|').toStdString();
    EXPECT_TRUE(tx("ST_6").contains("Ctrl+K"));

    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    page.KeywordsMemo->setFocus();
    QTest::keyClick(page.KeywordsMemo, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), page.btnKeywoerter);
    const int before = opened;
    QTest::keyClick(page.btnKeywoerter, Qt::Key_Space);
    EXPECT_EQ(opened, before + 1);
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    page.btnKeywoerter->setFocus();
    QTest::keyClick(page.btnKeywoerter, Qt::Key_Tab);
    EXPECT_TRUE(page.LanguageCombo->isAncestorOf(QApplication::focusWidget())
                || QApplication::focusWidget() == page.LanguageCombo);
}

// The field with the focus is drawn apart from the others, the salutation
// box too.
TEST_F(KenndatenPage, TheFocusShowsInEveryKindOfField)
{
    page.show();
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    page.ShowGroup(tfrmkenndaten::GroupPerson);
    for (QWidget *field : {static_cast<QWidget *>(page.GreetingCombo), static_cast<QWidget *>(page.LastNameEdit)}) {
        page.FirstNameEdit->setFocus();
        QApplication::processEvents();
        const QImage unfocused = field->grab().toImage();
        field->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        const QImage focused = field->grab().toImage();
        const QPoint inside(field->width() / 4, field->height() / 2);
        EXPECT_NE(focused.pixelColor(inside), unfocused.pixelColor(inside)) << field->objectName().toStdString();
    }
    test::saveScreenshot(&page, "kenndaten_salutation_focused");
}

// A wait box over a save or a load disables the window and takes the focus
// from the field: that is no leaving of the field, and no rule asks then
// (its question would stand under the box).
TEST_F(KenndatenPage, AWindowDisabledForAWaitRunsNoRule)
{
    page.show();
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    page.URLEdit->setFocus();
    QTest::keyClicks(page.URLEdit, "www.example.com"); // no http: leaving the field asks
    page.setEnabled(false);
    QTest::qWait(20);
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join('|').toStdString();
    page.setEnabled(true);
    page.URLEdit->setFocus();
    page.TitleEdit->setFocus(); // the user leaves it
    QTest::qWait(20);
    EXPECT_EQ(messages.texts.size(), 1);
}

// Tab goes through the fields as they stand: row by row, left to right.
TEST_F(KenndatenPage, TabFollowsTheFieldsAsTheyStand)
{
    page.show();
    page.ShowGroup(tfrmkenndaten::GroupCompany);
    page.CompanyEdit->setFocus();
    const QList<QWidget *> order = {page.countryCombo, page.StateEdit, page.AddressEdit, page.PostcodeEdit,
                                    page.CityEdit,     page.emailEdit, page.phoneEdit};
    for (QWidget *next : order) {
        QTest::keyClick(page.window()->focusWidget(), Qt::Key_Tab);
        QWidget *focus = page.window()->focusWidget();
        // A combo box may hand the focus to its own edit.
        EXPECT_TRUE(focus == next || next->isAncestorOf(focus))
            << next->objectName().toStdString() << " expected, got " << (focus ? focus->objectName().toStdString() : "");
    }
}

// "Zwischenablage" needs more room than the English caption.
TEST(KeywordsDialog, ItsButtonsShowTheirWholeCaptionsInEveryLanguage)
{
    test::TempDataRoot root; // the fields keep their histories there
    for (int language : {LangGerman, LangFrench, LangEnglish}) {
        LanguageDispatcher::instance().setActiveLanguage(language);
        tfrmkeywords dialog;
        dialog.show();
        QApplication::processEvents();
        for (QPushButton *b : dialog.pnlButtons->findChildren<QPushButton *>())
            EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(QString(b->text()).remove(QLatin1Char('&'))) + 6)
                << language << " " << b->text().toStdString();
        const QList<QPushButton *> buttons = dialog.pnlButtons->findChildren<QPushButton *>();
        for (QPushButton *a : buttons)
            for (QPushButton *b : buttons)
                EXPECT_TRUE(a == b || !a->geometry().intersects(b->geometry())) << language;
        test::saveScreenshot(&dialog, QStringLiteral("keywords_%1").arg(language));
    }
}
