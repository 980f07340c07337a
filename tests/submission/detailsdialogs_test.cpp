/*
 * Drives three dialogs without a user: the import of site details from a text file, the splitting
 * of a text into keywords, and a window that rates title, keywords and description. The import
 * tests share a fixture that wires a fake host, the details page and the import dialog together;
 * each writes bytes to a temporary file, calls ImportFile() and then checks the host's project,
 * the page and the recorded messages. The other tests build their dialog directly, show it and
 * read its widgets. The interface language is shared by the whole run, so tests that switch it set
 * English again.
 */
#include "submission/kenndatenimportunit.h"

#include "submission/auswertungunit.h"

#include "common/format.h"
#include "common/stringtable.h"
#include "submission/kenndatenunit.h"
#include "submission/trennzeichenunit.h"
#include "detailsfixtures.h"
#include "support/messagerecorder.h"
#include "support/screenshot.h"
#include "support/tempdataroot.h"

#include <QApplication>
#include "ui/detailerklaerungunit.h"
#include "ui/histeditunit.h"
#include "ui/vtkategorien.h"

#include <QFile>
#include <QLabel>
#include <QTreeWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace vt;
using vt::test::ImportFixtureLines;
using vt::test::MessageRecorder;

namespace {

QString importText(const char *id)
{
    // Built on the first call and kept for the rest of the run, so expected messages come from the
    // string table instead of being typed into the tests.
    static const StringTable st(QStringLiteral("kenndatenimport"));
    return st.text(QString::fromLatin1(id));
}

class DetailsImportDialog : public ::testing::Test
{
protected:
    // The members already exist when this body runs. The flags live outside the fixture, so the
    // destructor sets them back to false for later tests. The title marks the project that was
    // open before an import: "Old project" afterwards means it was not replaced.
    DetailsImportDialog()
    {
        HintShownThisRun.fill(true);
        host.project.ProjektDetails.setTitle("Old project");
    }
    ~DetailsImportDialog() override { HintShownThisRun.fill(false); }

    // Uses one file name for every call, and Truncate drops what a longer earlier case left
    // behind. The QFile closes as it goes out of scope, so the bytes are on disk before the caller
    // passes the name to ImportFile().
    QString write(const QByteArray &bytes)
    {
        const QString name = root.filePath("details.txt");
        QFile file(name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return name;
    }

    // Declaration order matters: page takes a pointer to host, and dialog takes pointers to both.
    // They are therefore built after what they point to and destroyed before it.
    test::TempDataRoot root;
    MessageRecorder messages;
    test::FakeKenndatenHost host;
    tfrmkenndaten page{&host};
    tfrmkenndatenimport dialog{&host, &page};
};

} // namespace

TEST_F(DetailsImportDialog, ImportsAWindows1252FileIntoANewProject)
{
    QByteArray bytes;
    // toLatin1() turns "ü" into the single byte FC, which is the same in Windows-1252 but not
    // valid UTF-8 here, so the City check below fails if the importer decodes the file as UTF-8.
    for (const QString &line : ImportFixtureLines())
        bytes += line.toLatin1() + "\r\n"; // "München" in Windows-1252
    ASSERT_TRUE(dialog.ImportFile(write(bytes)));
    EXPECT_EQ(host.newProjects, 1);
    EXPECT_TRUE(messages.texts.isEmpty());
    const TProjektDetails &d = host.project.ProjektDetails;
    EXPECT_EQ(d.Title(), "Fresh Vegetables");
    EXPECT_EQ(d.City(), QString::fromUtf8("M\xc3\xbcnchen"));
    // Numbers in the file count from one and the record counts from zero: "22= 12" is stored as 11
    // and "20=39" as 38. The combo box on the page gives the one-based 12 again.
    EXPECT_EQ(d.Category(), 11);
    EXPECT_EQ(d.Language(), 38);
    // NewProject() in the fake host assigns a fresh project, so the changed flag has to be set
    // after that call to be seen here.
    EXPECT_TRUE(host.project.Geaendert);
    // The page shows the new record.
    EXPECT_EQ(page.CityEdit->text(), d.City());
    EXPECT_EQ(page.KategorienCombo->KategorieID(), 12);
    // Its own texts in each interface language (none German in English).
    const QString expected[] = {QStringLiteral("Import details"), QStringLiteral("Kenndaten importieren"),
                                QStringLiteral("Importer caractéristiques")};
    for (int language : {LangEnglish, LangGerman, LangFrench}) {
        LanguageDispatcher::instance().setActiveLanguage(language);
        // Indexing with language - 1 needs the language constants to run 1, 2, 3 in the order of
        // the expected titles.
        EXPECT_EQ(dialog.windowTitle(), expected[language - 1]);
        dialog.show();
        QApplication::processEvents(); // the layout follows the new texts
        test::saveScreenshot(&dialog, QStringLiteral("kenndatenimport_%1").arg(language));
    }
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
    EXPECT_EQ(dialog.rbLeer->text(), QStringLiteral("&Leave field empty"));
    dialog.hide();
}

TEST_F(DetailsImportDialog, AFailedImportLeavesTheProjectAsItWas)
{
    // Two lines of binary bytes: the first number (line 20) cannot be read.
    const QByteArray garbage("\x00\x01\xff\xfe binary\n\x00\x00\x00", 15);
    QStringList missing;
    for (int line = 3; line <= 20; ++line)
        missing << QString::number(line);
    const QStringList shortFile = ImportFixtureLines().mid(0, 30);
    const struct {
        QByteArray bytes;
        QStringList messages;
    } cases[] = {
        {garbage,
         {Format(importText("ST_1"), missing.join(", ")), importText("ST_4") + "\n\n" + Format(importText("ST_6"), 20)}},
        {shortFile.join('\n').toUtf8(),
         {Format(importText("ST_1"), "31, 32"), importText("ST_4") + "\n\n" + Format(importText("ST_6"), 32)}},
    };
    for (const auto &c : cases) {
        messages.clear();
        EXPECT_FALSE(dialog.ImportFile(write(c.bytes)));
        EXPECT_EQ(messages.texts, c.messages);
        // A count of zero shows that the numbers are checked before the host is asked for a new
        // project; asking first would already have discarded the old one.
        EXPECT_EQ(host.newProjects, 0);
        EXPECT_EQ(host.project.ProjektDetails.Title(), "Old project");
        EXPECT_FALSE(host.project.Geaendert);
    }

    // Leaving bad fields empty imports the rest; the missing lines are named once.
    dialog.rbLeer->setChecked(true);
    messages.clear();
    EXPECT_TRUE(dialog.ImportFile(write(shortFile.join('\n').toUtf8())));
    EXPECT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(messages.texts.first().contains("31, 32, 33"));
    EXPECT_EQ(host.project.ProjektDetails.country(), -1);
    EXPECT_EQ(host.project.ProjektDetails.WebmasterEmail(), "tom@example.com");
}

TEST_F(DetailsImportDialog, StartLineAndCancelledNewProject)
{
    const QString name = write(ImportFixtureLines().join('\n').toUtf8());
    // A start line that is not a number is refused with a message, while 0 is refused silently.
    dialog.edZeile->setText("abc");
    EXPECT_FALSE(dialog.ImportFile(name));
    EXPECT_EQ(messages.texts, QStringList{importText("ST_2")});
    dialog.edZeile->setText("0");
    messages.clear();
    EXPECT_FALSE(dialog.ImportFile(name));
    EXPECT_TRUE(messages.texts.isEmpty());

    dialog.edZeile->setText("1");
    // The host now declines the new project, as if the user had cancelled. The import must stop at
    // that point, or it would write into the project still open.
    host.allowNew = false;
    EXPECT_FALSE(dialog.ImportFile(name));
    EXPECT_EQ(host.project.ProjektDetails.Title(), "Old project");
}

TEST(SeparatorDialog, SplitsTheClipboardTextAsChosen)
{
    MessageRecorder messages;
    tfrmtrennzeichen dialog("  cars, boats,,planes.trains  ");
    dialog.show();
    EXPECT_TRUE(dialog.RadioButtons[tfrmtrennzeichen::SepComma]->isChecked());
    EXPECT_EQ(dialog.Key[0]->text(), "cars");
    // Two commas in a row leave an empty keyword between them instead of being merged, so
    // "planes.trains" lands at index 3. Outer blanks are trimmed.
    EXPECT_EQ(dialog.Key[2]->text(), "");
    EXPECT_EQ(dialog.Key[3]->text(), "planes.trains");
    EXPECT_FALSE(dialog.edtSonstiges->isEnabled());
    test::saveScreenshot(&dialog, QStringLiteral("trennzeichen"));

    dialog.RadioButtons[tfrmtrennzeichen::SepDot]->click();
    EXPECT_EQ(dialog.Keywords[1], "trains");

    dialog.RadioButtons[tfrmtrennzeichen::SepOther]->click();
    EXPECT_TRUE(dialog.edtSonstiges->isEnabled());
    dialog.edtSonstiges->setText(",,");
    // Called directly in place of leaving the field. The whole text ",," is one separator, so the
    // single comma in "cars, boats" no longer splits.
    dialog.edtSonstigesExit();
    EXPECT_EQ(dialog.Keywords[0], "cars, boats");
    EXPECT_EQ(dialog.Keywords[1], "planes.trains");
    EXPECT_TRUE(messages.texts.isEmpty());

    tfrmtrennzeichen empty("   ");
    empty.show();
    // A text of blanks has no keywords to offer and brings exactly one message; the recorder was
    // still empty before this dialog.
    EXPECT_EQ(messages.texts.size(), 1);
}

// The ratings follow the interface language's numbers, at once on a switch.
TEST(RatingWindow, PercentagesFollowTheInterfaceLanguage)
{
    tfrmauswertung window;
    window.PageTitle = "Fresh Organic Vegetables Delivered Daily";
    window.PageKeywords = "vegetables, organic";
    window.PageDescription = QString(250, 'd');
    window.show();
    const struct {
        int language;
        const char *row, *overall;
    } cases[] = {
        {LangEnglish, "71.67%", "Overall assessment: 92.92 % - "},
        {LangGerman, "71,67%", "Gesamtbewertung: 92,92 % - "},
        {LangFrench, "71,67%", "Évaluation globale : 92,92 % - "},
    };
    for (const auto &c : cases) {
        // The window stays open and FormShow() is not called again, so the new decimal sign must
        // arrive through the language switch itself. The rows put no space before the percent
        // sign, the overall line does.
        LanguageDispatcher::instance().setActiveLanguage(c.language);
        EXPECT_EQ(window.StatusReport->topLevelItem(1)->text(2), QString::fromUtf8(c.row))
            << c.language << ": " << window.StatusReport->topLevelItem(1)->text(2).toStdString();
        EXPECT_TRUE(window.lblStatus->text().startsWith(QString::fromUtf8(c.overall)))
            << c.language << ": " << window.lblStatus->text().toStdString();
    }
    // The EXPECT_ checks above do not leave the test on failure, so this reset is reached and
    // later tests find English texts.
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
}

TEST(RatingWindow, RowsAndTheColourOfTheOverallAssessment)
{
    tfrmauswertung window;
    window.PageTitle = "Fresh Organic Vegetables Delivered Daily Bonn";
    window.PageKeywords = QString(250, 'k');
    window.PageDescription = QString(250, 'd');
    window.show();
    // ASSERT_ ends the test on a wrong count, because topLevelItem() returns null for an absent
    // row and the next lines would dereference it.
    ASSERT_EQ(window.StatusReport->topLevelItemCount(), 4);
    EXPECT_EQ(window.StatusReport->topLevelItem(0)->text(0), "Title");
    EXPECT_EQ(window.StatusReport->topLevelItem(0)->text(1), "OK");
    EXPECT_EQ(window.StatusReport->topLevelItem(0)->text(2), "100.00%");
    EXPECT_EQ(window.lblStatus->text(), window.Rating().OverallText());
    EXPECT_EQ(window.lblStatus->palette().color(QPalette::Window), QColor(Qt::green));
    EXPECT_FALSE(window.btnAbbruch->isVisible());

    // Changing the field and calling FormShow() again rates the page anew: row 3 drops to 0.00%
    // and the total to 180, which turns the label from green to red with white text.
    window.RefreshDelay = 5;
    window.FormShow();
    EXPECT_EQ(window.Rating().Total(), 180);
    EXPECT_EQ(window.StatusReport->topLevelItem(3)->text(2), "0.00%");
    EXPECT_EQ(window.lblStatus->palette().color(QPalette::Window), QColor(Qt::red));
    EXPECT_EQ(window.lblStatus->palette().color(QPalette::WindowText), QColor(Qt::white));
}
