// The options dialog over a temporary program folder: what OK writes, what
// Cancel keeps, the proxy taken from the system, the order pairs and folders.
#include "common/format.h"
#include "common/globvars.h"
#include "common/net/proxysettings.h"
#include "common/settingsstore.h"
#include "common/stringtable.h"
#include "shell/optionenunit.h"
#include "support/messagerecorder.h"
#include "support/screenshot.h"
#include "support/tempdataroot.h"
#include "ui/detailerklaerungunit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>

using namespace vt;

namespace {

// Every message node of the outline.
QList<QTreeWidgetItem *> messageNodes(QTreeWidget *outline)
{
    // The list runs group by group, so a node's index is its place in its group plus the sizes of
    // the groups before it.
    QList<QTreeWidgetItem *> nodes;
    for (int g = 0; g < outline->topLevelItemCount(); ++g)
        for (int i = 0; i < outline->topLevelItem(g)->childCount(); ++i)
            nodes << outline->topLevelItem(g)->child(i);
    return nodes;
}

// One row of the table: the change to make in the dialog and a test on the settings that holds
// once the change has arrived. The name only labels failures.
struct ControlCase {
    const char *name;
    std::function<void(tfrmoptionendlg &)> change;
    std::function<bool(const TRegistryEintraege &)> stored;
};

// One change per control, away from the defaults, and the setting it must reach.
const std::vector<ControlCase> &controlCases()
{
    // The rows are applied both singly and all together, so no row may undo another. The "RTF
    // order" row picks entry 0 in the second box and expects 1, because the two boxes of a pair
    // hold opposite entries and the setting follows the first. The check boxes are set to a fixed
    // state, but "proxy choice" clicks its box, which toggles it, so it counts on the box being
    // off when the dialog opens.
    static const std::vector<ControlCase> cases = {
        {"tip of the day", [](auto &d) { d.CheckBoxTDT->setChecked(false); }, [](auto &r) { return !r.IDTDT; }},
        {"assistant", [](auto &d) { d.CheckBoxAssi->setChecked(true); }, [](auto &r) { return r.IDAssi; }},
        {"updates", [](auto &d) { d.CheckBoxAutoUpdates->setChecked(true); },
         [](auto &r) { return r.IDAutoUpdatesSuche; }},
        {"threads", [](auto &d) { d.SpinThreads->setValue(2); }, [](auto &r) { return r.IDGlobAnzThreads == 2; }},
        {"time-out", [](auto &d) { d.SpinTimeOut->setValue(90); }, [](auto &r) { return r.IDTimeOut == 90; }},
        {"list entries", [](auto &d) { d.SpinAutoV->setValue(12); }, [](auto &r) { return r.IDGlobAnzAutoV == 12; }},
        {"drop-down entries", [](auto &d) { d.SpinDropDown->setValue(3); },
         [](auto &r) { return r.IDGlobDropDownAnzAutoV == 3; }},
        {"proxy choice", [](auto &d) { d.CheckBoxProxyVerwenden->click(); },
         [](auto &r) { return r.IDProxyVorauswahl == 1; }},
        {"proxy", [](auto &d) { d.EditProxy->setText(QStringLiteral("http://proxy.example.net")); },
         [](auto &r) { return r.IDGlobProxy == QStringLiteral("http://proxy.example.net"); }},
        {"port", [](auto &d) { d.EditProxyPort->setText(QStringLiteral("3128")); },
         [](auto &r) { return r.IDGlobProxyPort == QStringLiteral("3128"); }},
        {"user", [](auto &d) { d.EditProxyUser->setText(QStringLiteral("jane")); },
         [](auto &r) { return r.IDGlobProxyUsername == QStringLiteral("jane"); }},
        {"password", [](auto &d) { d.EditProxyPasswort->setText(QStringLiteral("pa55")); },
         [](auto &r) { return r.IDGlobProxyKennwort == QStringLiteral("pa55"); }},
        {"info window", [](auto &d) { d.CheckBoxInfoFensterZeigen->setChecked(false); },
         [](auto &r) { return !r.IDInfoFenster; }},
        {"mouse-sensitive", [](auto &d) { d.RadioMaus->setChecked(true); },
         [](auto &r) { return r.IDInfoFensterMausSensitiv; }},
        {"position", [](auto &d) { d.PosButtons[2]->click(); }, [](auto &r) { return r.IDInfoFensterPos == 2; }},
        {"HTML order", [](auto &d) { d.CBHTML1->setCurrentIndex(1); }, [](auto &r) { return r.IDHTMLDirTyp == 1; }},
        {"RTF order", [](auto &d) { d.CBRTF2->setCurrentIndex(0); }, [](auto &r) { return r.IDRTFDirTyp == 1; }},
        {"HTML root", [](auto &d) { d.EditStammHTML->setText(QStringLiteral("/srv/replies/")); },
         [](auto &r) { return r.IDStammHTML == QStringLiteral("/srv/replies/"); }},
        {"RTF root", [](auto &d) { d.EditStammRTF->setText(QStringLiteral("/srv/reports/")); },
         [](auto &r) { return r.IDStammRTF == QStringLiteral("/srv/reports/"); }},
        {"template", [](auto &d) { d.EditSchablone->setText(QStringLiteral("/srv/t.rtf")); },
         [](auto &r) { return r.IDPfadRTFSchablone == QStringLiteral("/srv/t.rtf"); }},
    };
    return cases;
}

// The temporary folder is a member, so it exists before SetUp runs and is new for each test. The
// recorder takes the messages, so no box waits for a user.
class OptionsDialog : public ::testing::Test
{
protected:
    // Puts a settings file into the fresh folder, so each test starts with one that can be loaded
    // or replaced.
    void SetUp() override { ASSERT_TRUE(SaveSettings()); }

    test::TempDataRoot m_root;
    test::MessageRecorder m_messages;
};

} // namespace

// Checks each setting twice, first in memory after OK and then after a reload from the file, so a
// value that is taken over but not saved is caught as well.
TEST_F(OptionsDialog, OkWritesEverySettingAndSavesIt)
{
    tfrmoptionendlg dialog;
    dialog.show();
    // Brings each page to the front for its picture before anything is changed, so the pictures
    // show the values the dialog opened with.
    for (int page = 0; page < dialog.PageControl->count(); ++page) {
        dialog.PageControl->setCurrentIndex(page);
        test::saveScreenshot(&dialog, QStringLiteral("options_page%1").arg(page));
    }
    // All changes go into one dialog before a single OK, so a control that overwrites another's
    // setting would show up here.
    for (const ControlCase &c : controlCases())
        c.change(dialog);
    dialog.btnOK->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // OK also has to update this global, which is separate from the stored setting
    // IDInfoFensterPos.
    EXPECT_EQ(InfoWindowPos, 2);
    for (const ControlCase &c : controlCases())
        EXPECT_TRUE(c.stored(RegistryEintraege)) << c.name << " in memory";
    // Read back from "vt.ini".
    SetDefaultSettings();
    // The defaults were put back just before, and each row expects something other than the
    // default, so a row can only pass now if its value was read from the file.
    ASSERT_TRUE(LoadSettings());
    for (const ControlCase &c : controlCases())
        EXPECT_TRUE(c.stored(RegistryEintraege)) << c.name << " in the file";
    QFile file(SettingsFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The loop above has shown that the password comes back from the file, yet its plain text must
    // not be found there.
    EXPECT_FALSE(file.readAll().contains("pa55"));
}

// Complements the test of all controls at once: with only one control changed, a setting that
// arrives only thanks to another control's change is caught.
TEST_F(OptionsDialog, EachControlReachesItsSettingAlone)
{
    for (const ControlCase &c : controlCases()) {
        // Without this, the values stored by the previous pass would still be in the global
        // settings when the next dialog opens.
        SetDefaultSettings();
        tfrmoptionendlg dialog;
        dialog.show();
        c.change(dialog);
        dialog.btnOK->click();
        EXPECT_TRUE(c.stored(RegistryEintraege)) << c.name;
    }
}

TEST_F(OptionsDialog, CancelKeepsEverythingButTheSwitchesThatActAtOnce)
{
    // A copy, not a reference: it has to keep the old values while the dialog works on the global
    // settings.
    const TRegistryEintraege before = RegistryEintraege;
    tfrmoptionendlg dialog;
    dialog.show();
    for (const ControlCase &c : controlCases())
        c.change(dialog);
    // Pressed before Cancel, to show that the message switches are written at the click and are
    // not taken back.
    dialog.Button2->click(); // every message switch off
    dialog.btnAbbruch->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // A reference to the live settings, to be compared with the copy taken at the start.
    const TRegistryEintraege &r = RegistryEintraege;
    EXPECT_EQ(r.IDProxyVorauswahl, 1); // changed with its box
    EXPECT_EQ(r.IDGlobProxy, before.IDGlobProxy);
    EXPECT_EQ(r.IDGlobProxyPort, before.IDGlobProxyPort);
    EXPECT_EQ(r.IDGlobAnzThreads, before.IDGlobAnzThreads);
    EXPECT_EQ(r.IDStammHTML, before.IDStammHTML);
    EXPECT_EQ(r.IDInfoFensterPos, before.IDInfoFensterPos);
    EXPECT_EQ(r.IDTDT, before.IDTDT);
    // The switches are numbered from 1 to 15, both included, and HintSwitch gives a pointer to the
    // switch itself. All of them must still be off although the dialog was cancelled.
    for (int kind = 1; kind <= 15; ++kind)
        EXPECT_FALSE(*HintSwitch(kind)) << kind;
}

// Follows the switches in both directions: from the settings into the outline when a dialog opens,
// and from a click or a button back into the settings.
TEST_F(OptionsDialog, MessageOutlineFollowsTheSwitches)
{
    // Set before the dialog is built, because the outline takes its check marks from the switches
    // as it opens.
    RegistryEintraege.IDMsgT_RTF = false;
    {
        tfrmoptionendlg dialog;
        dialog.show();
        const QList<QTreeWidgetItem *> nodes = messageNodes(dialog.OvcOutlineMeldungen);
        // An ASSERT, because the fixed indexes used below need the full list.
        ASSERT_EQ(nodes.size(), 15);
        EXPECT_EQ(dialog.OvcOutlineMeldungen->topLevelItem(0)->childCount(), 9); // hints
        EXPECT_EQ(dialog.OvcOutlineMeldungen->topLevelItem(1)->childCount(), 4); // tips
        EXPECT_EQ(dialog.OvcOutlineMeldungen->topLevelItem(2)->childCount(), 2); // warnings
        // The 9 hints take indexes 0 to 8 and the tips begin at 9, so index 11 is the third tip,
        // the one whose switch was turned off above.
        EXPECT_EQ(nodes.at(11)->checkState(0), Qt::Unchecked); // the third tip
        // A click sets its switch at once.
        nodes.at(0)->setCheckState(0, Qt::Unchecked);
        EXPECT_FALSE(RegistryEintraege.IDMsgH_Assistent);
        // Turns every message on. The two switches checked next were both off by now, one from the
        // start and one through the click.
        dialog.Button1->click();
        EXPECT_TRUE(RegistryEintraege.IDMsgT_RTF && RegistryEintraege.IDMsgH_Assistent);
        // Everything off again, so that the second dialog has a state to show that differs from
        // the one the first dialog opened with.
        dialog.Button2->click();
        dialog.btnOK->click();
    }
    // A new dialog has only the settings to go by, so its unchecked nodes show that the switches
    // were kept after OK.
    tfrmoptionendlg again;
    again.show();
    for (QTreeWidgetItem *node : messageNodes(again.OvcOutlineMeldungen))
        EXPECT_EQ(node->checkState(0), Qt::Unchecked) << node->text(0).toStdString();
}

// OK with a bad port has to keep the dialog open, show one error and write nothing, not even the
// valid values of other controls.
TEST_F(OptionsDialog, ThePortIsCheckedOnOk)
{
    // One value below the valid ports, one above the highest, 65535, and one that starts with
    // digits but is no number.
    for (const char *port : {"0", "70000", "80x"}) {
        tfrmoptionendlg dialog;
        dialog.show();
        // A valid change beside the bad port. If it reached the settings, the check for 5 at the
        // end would find 7.
        dialog.SpinThreads->setValue(7);
        dialog.EditProxyPort->setText(QString::fromLatin1(port));
        // Cleared in each pass, so the count below covers this OK alone.
        m_messages.clear();
        dialog.btnOK->click();
        EXPECT_TRUE(dialog.isVisible()) << port;
        // The dialog opened afresh in this pass, so it is OK that has to bring the page with index
        // 2 to the front.
        EXPECT_EQ(dialog.PageControl->currentIndex(), 2);
        // Has to stop here when there is no message, because first() needs a non-empty list.
        ASSERT_EQ(m_messages.texts.size(), 1);
        EXPECT_EQ(m_messages.types.first(), MsgType::Error);
        EXPECT_EQ(RegistryEintraege.IDGlobAnzThreads, 5) << port; // nothing written
    }
}

TEST_F(OptionsDialog, AFailedSaveSaysSoAndKeepsTheValues)
{
    // A folder where the file should be cannot be read nor replaced.
    QFile::remove(SettingsFilePath());
    // SetUp saved a file under this very name, so it had to be removed before a folder could take
    // its place.
    ASSERT_TRUE(QDir().mkpath(SettingsFilePath()));
    tfrmoptionendlg dialog;
    dialog.show();
    dialog.SpinThreads->setValue(9);
    dialog.btnOK->click();
    // The writer's own reason, naming the file; no guess.
    const QString why = Format(StringTable(QStringLiteral("global")).text(QStringLiteral("SaveNotRegular")),
                               QDir::toNativeSeparators(SettingsFilePath()));
    // The message is built in two steps: the reason with the path, then the general text around
    // it. Comparing whole lists also shows that nothing else was reported.
    EXPECT_EQ(m_messages.texts, QStringList{Format(StringTable(QStringLiteral("optionen")).text(QStringLiteral("SaveFailed")), why)});
    // The failed save does not roll back: the new value stays in effect in memory.
    EXPECT_EQ(RegistryEintraege.IDGlobAnzThreads, 9);
}

// A number outside its field's range is put back by the field; the label
// beside each number field says the range it takes, in every language.
TEST_F(OptionsDialog, NumberFieldsSayTheirRange)
{
    tfrmoptionendlg dialog;
    dialog.show();
    const QList<QSpinBox *> fields = dialog.findChildren<QSpinBox *>();
    // The search goes through all pages. A number field added to the dialog changes this count,
    // and it needs a label with its range too.
    ASSERT_EQ(fields.size(), 4);
    // The same dialog is kept throughout, so its labels have to change their text while it is
    // open.
    for (const int language : {LangEnglish, LangGerman, LangFrench}) {
        LanguageDispatcher::instance().setActiveLanguage(language);
        for (QSpinBox *field : fields) {
            const QLabel *label = nullptr;
            // The label is found by its buddy, the field it is tied to, and not by its name or
            // place. A number field without such a label fails the check below.
            for (const QLabel *l : dialog.findChildren<QLabel *>())
                if (l->buddy() == field)
                    label = l;
            ASSERT_TRUE(label) << field->objectName().toStdString();
            // Built from the field's own limits, so label and field cannot drift apart: a field
            // from 1 to 20 would need "(1-20)" in its label.
            const QString range = QStringLiteral("(%1-%2)").arg(field->minimum()).arg(field->maximum());
            EXPECT_TRUE(label->text().contains(range))
                << field->objectName().toStdString() << ": " << label->text().toStdString();
        }
    }
    // Put back because the active language is shared by the tests of this program.
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
}

// The two boxes of a pair offer the same two entries and must never show the same one, so a choice
// in either moves the other.
TEST_F(OptionsDialog, OrderPairsAndFolders)
{
    tfrmoptionendlg dialog;
    // Replaces the folder dialog, which would otherwise wait for a user.
    dialog.ChooseFolder = [](QWidget *) { return QStringLiteral("/home/web/replies"); };
    dialog.show();
    dialog.CBHTML2->setCurrentIndex(0); // "<Date>" second puts "<Projectname>" first
    EXPECT_EQ(dialog.CBHTML1->currentIndex(), 1);
    // The opposite direction to the HTML pair: here the first box is changed and the second has to
    // follow.
    dialog.CBRTF1->setCurrentIndex(1);
    EXPECT_EQ(dialog.CBRTF2->currentIndex(), 0);
    dialog.btnChooseHTML->click();
    // The chooser's answer has no slash at its end. The dialog adds it.
    EXPECT_EQ(dialog.EditStammHTML->text(), QStringLiteral("/home/web/replies/"));
    // A cancelled chooser changes nothing.
    dialog.ChooseFolder = [](QWidget *) { return QString(); };
    // An empty string is what a cancelled chooser gives. The field must keep the folder it was
    // filled with when the dialog opened.
    dialog.btnChooseRTF->click();
    EXPECT_EQ(dialog.EditStammRTF->text(), RegistryEintraege.IDStammRTF);
    // A list without a choice still stores 0 or 1.
    dialog.CBRTF1->setCurrentIndex(-1);
    dialog.btnOK->click();
    // Entry 1 of the first box, which was never set directly but followed from the choice in the
    // second.
    EXPECT_EQ(RegistryEintraege.IDHTMLDirTyp, 1);
    // The first RTF box had no choice at OK, and its index of -1 must not be stored. The result is
    // still the 1 that was chosen before.
    EXPECT_EQ(RegistryEintraege.IDRTFDirTyp, 1);
    EXPECT_EQ(RegistryEintraege.IDStammHTML, QStringLiteral("/home/web/replies/"));
}

TEST_F(OptionsDialog, SystemProxyButton)
{
    // What the system reports, then the address, port and message it has to lead to. An empty
    // message means that nothing is shown.
    struct Case {
        TSystemProxy proxy;
        const char *edit;
        const char *port;
        const char *message;
    };
    TSystemProxy found;
    found.status = TSystemProxy::Found;
    found.host = QStringLiteral("www.proxy.example.com");
    found.port = QStringLiteral("3128");
    // Left as constructed: its default status stands for settings that were read but name no
    // proxy.
    TSystemProxy none;
    TSystemProxy failed;
    failed.status = TSystemProxy::ReadFailed;
    TSystemProxy unopenable;
    unopenable.status = TSystemProxy::Unopenable;
    TSystemProxy noSettings;
    noSettings.status = TSystemProxy::NoSettings;
    const Case cases[] = {{found, "http://www.proxy.example.com", "3128", ""},
                          {none, "", "", "Your system settings contain no proxy settings."},
                          {failed, "", "", "Error while reading the system proxy settings!"},
                          {unopenable, "", "", "System settings could not be read!"},
                          {noSettings, "", "", "System settings could not be read!"}};
    for (const Case &c : cases) {
        // Set before the dialog is built, so that it opens with the proxy choice on. Without it
        // proxy fields can be disabled, and click() does nothing on a disabled button.
        RegistryEintraege.IDProxyVorauswahl = 1;
        tfrmoptionendlg dialog;
        // Replaces the query of the real system. The reference to the case is good for the whole
        // pass, and the dialog ends with the pass.
        dialog.ReadProxy = [&c] { return c.proxy; };
        dialog.show();
        // An old user name that must be gone after the click, in the failure cases as well.
        dialog.EditProxyUser->setText(QStringLiteral("old"));
        m_messages.clear();
        dialog.btnWinEinlesen->click();
        EXPECT_EQ(dialog.EditProxy->text(), QString::fromLatin1(c.edit));
        EXPECT_EQ(dialog.EditProxyPort->text(), QString::fromLatin1(c.port));
        EXPECT_TRUE(dialog.EditProxyUser->text().isEmpty());
        // Joined, so an additional message would show up too. No message at all gives the empty
        // string of the first case.
        EXPECT_EQ(m_messages.texts.join(QLatin1Char('|')), QString::fromUtf8(c.message));
    }
    // The provider button: its host, port 80, no credentials.
    tfrmoptionendlg dialog;
    dialog.show();
    // Gives the button something to clear, as the field may be empty when the dialog opens.
    dialog.EditProxyPasswort->setText(QStringLiteral("x"));
    dialog.btnTonline->click();
    EXPECT_TRUE(dialog.EditProxy->text().startsWith(QStringLiteral("http://")));
    EXPECT_EQ(dialog.EditProxyPort->text(), QStringLiteral("80"));
    EXPECT_TRUE(dialog.EditProxyPasswort->text().isEmpty());
}

TEST_F(OptionsDialog, ThePasswordIsMaskedAndTheProxyIsUsedByTheNetLayer)
{
    // Set before the dialog opens, which fills its field from here. The test never types into that
    // field, so the password found at the end has gone through the dialog unchanged.
    RegistryEintraege.IDGlobProxyKennwort = QStringLiteral("s3cret");
    tfrmoptionendlg dialog;
    dialog.show();
    EXPECT_EQ(dialog.EditProxyPasswort->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(dialog.EditProxyPasswort->toolTip().contains(QStringLiteral("s3cret")));
    EXPECT_FALSE(dialog.EditProxyPasswort->isEnabled()); // no proxy chosen
    dialog.CheckBoxProxyVerwenden->click();
    EXPECT_TRUE(dialog.EditProxyPasswort->isEnabled());
    dialog.EditProxy->setText(QStringLiteral("http://127.0.0.1"));
    dialog.EditProxyPort->setText(QStringLiteral("8118"));
    dialog.btnOK->click();
    const net::Proxy proxy = net::netProxyFromSettings();
    EXPECT_EQ(proxy.host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(proxy.port, 8118);
    EXPECT_EQ(proxy.password, QStringLiteral("s3cret"));
}

// Every tab caption is seen whole, without scroll arrows, in every language,
// and the dialog stays within the smallest supported screen.
TEST_F(OptionsDialog, ItsTabsAreSeenWholeInEveryLanguage)
{
    // English comes last, so it is also the language left active for later tests.
    for (int language : {LangFrench, LangGerman, LangEnglish}) {
        LanguageDispatcher::instance().setActiveLanguage(language);
        // A new dialog for each language, so its size is worked out from that language's texts and
        // not carried over from the one before.
        tfrmoptionendlg dialog;
        dialog.show();
        // Lets the layout settle, since the sizes are measured next.
        QApplication::processEvents();
        QTabBar *tabs = dialog.PageControl->tabBar();
        // Tabs lie side by side, so when the last one ends inside the bar, the ones before it do
        // too.
        const QRect last = tabs->tabRect(tabs->count() - 1);
        EXPECT_LE(last.right(), tabs->width()) << language;
        // frameGeometry() includes the window frame, so borders and title bar count towards the
        // 800 by 600 limit.
        EXPECT_LE(dialog.frameGeometry().width(), 800) << language;
        EXPECT_LE(dialog.frameGeometry().height(), 600) << language;
        test::saveScreenshot(&dialog, QStringLiteral("options_%1").arg(language));
    }
}
