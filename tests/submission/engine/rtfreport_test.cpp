/*
 * Checks submission reports from the filled-in text up to the numbered files on disk. The plain
 * tests work in memory on a small template and on sampleData, which gives two successes and one
 * failure. The RtfReportFile tests call WriteReportFile, which takes its paths from global
 * settings, so SetUp first points these into a temporary data root. Questions to the user are
 * answered from a list set beforehand, and the texts shown are recorded. Where the reader's view
 * matters, unrtf turns the finished file into text.
 */
#include "common/dataroot.h"
#include "common/format.h"
#include "common/globvars.h"
#include "common/safefile.h"
#include "common/stringtable.h"
#include "submission/engine/rtfreport.h"
#include "support/messagerecorder.h"
#include "support/rtfpeers.h"
#include "support/tempdataroot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cerrno>

using namespace vt;

namespace {

// The label and bar around each placeholder let a test match a value together with its neighbours,
// as in "|E=2|F=1|". #X stands last so that the list of failures can be checked with endsWith.
const QString kTemplate = QStringLiteral("D=#D|U=#U|T=#T|E=#E|F=#F|O=#O|X=#X");

// Codes 200 and 302 count as successes and -1 as a failure. The failure stands in the middle, so
// the list of successes has to step over it; the tests rely on the counts 2 and 1 and on index 1
// being the failure.
TReportData sampleData()
{
    TReportData data;
    data.written = QDateTime(QDate(2024, 12, 14), QTime(9, 30, 5));
    data.url = QStringLiteral("http://my.example.com/");
    data.title = QStringLiteral("My Site");
    data.entries = {{QStringLiteral("Alpha"), 200, QStringLiteral("OK")},
                    {QStringLiteral("Beta"), -1, QStringLiteral("Time out expired")},
                    {QStringLiteral("Gamma"), 302, QStringLiteral("Found")}};
    return data;
}

// An error comes back as text in angle brackets, so it appears in the output of the expectation
// that then fails.
QString rtfToText(const QString &path)
{
    QString error;
    const QString text = test::UnrtfText(path, &error);
    return error.isEmpty() ? text : QStringLiteral("<%1>").arg(error);
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(RtfReport, ListsSuccessesAndFailuresSeparatedByParagraphMarks)
{
    const QString text = FillReportTemplate(kTemplate, sampleData());
    EXPECT_TRUE(text.contains(QStringLiteral("|E=2|F=1|")));
    // The paragraph mark stands between entries and not after the last one: Alpha ends in \par and
    // a line break, Gamma in the line break alone.
    EXPECT_TRUE(text.contains(QStringLiteral("|O=Alpha, Code: 200, Message: OK\\par\r\nGamma, Code: 302, Message: Found\r\n|")))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("|X=Beta, Code: -1, Message: Time out expired\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("|U=http://my.example.com/|T=My Site|")));

    TReportData allGood = sampleData();
    // Removes Beta, the one failure. With successes present, the empty list of failures gets a
    // text of its own.
    allGood.entries.removeAt(1);
    EXPECT_TRUE(FillReportTemplate(kTemplate, allGood).endsWith(QStringLiteral("|X=<No entries>\r\n")));

    TReportData none = sampleData();
    none.entries.clear();
    // With no entries at all both lists stay blank, without the "<No entries>" text of the case
    // above.
    EXPECT_TRUE(FillReportTemplate(kTemplate, none).endsWith(QStringLiteral("|E=0|F=0|O=|X=")));
}

TEST(RtfReport, EscapesEveryInsertedValue)
{
    struct Case {
        QString in;
        QString out;
    };
    for (const Case &c : {Case{QStringLiteral("a\\b{c}"), QStringLiteral("a\\\\b\\{c\\}")},
                          Case{QStringLiteral("#X^#O"), QStringLiteral("\\'23X\\'5e\\'23O")},
                          Case{QStringLiteral("Zoë € \u03A9"), QStringLiteral("Zo\\'eb \\'80 \\u937\\'3f")},
                          Case{QStringLiteral("one\r\ntwo\x01"), QStringLiteral("one\\line two")}}) {
        EXPECT_EQ(RtfEscape(c.in), c.out) << c.in.toStdString();
    }
    // A service name that looks like a placeholder or a separator stays text.
    TReportData data = sampleData();
    data.title = QStringLiteral("T^#X");
    // Unescaped, this message would open an RTF group with bold text, and the name would bring in
    // the failure count.
    data.entries = {{QStringLiteral("#F^x"), 200, QStringLiteral("{\\b OK}")}};
    const QString text = FillReportTemplate(kTemplate, data);
    EXPECT_TRUE(text.contains(QStringLiteral("|T=T\\'5e\\'23X|E=1|F=0|O=\\'23F\\'5ex, Code: 200, Message: \\{\\\\b OK\\}\r\n|")))
        << text.toStdString();
}

// Gives each test its own report root and a copy of the shipped template. The settings are global,
// so they are set anew before every test; the template is a copy on disk because a test moves it
// away.
class RtfReportFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegistryEintraege.IDStammRTF = root.filePath(QStringLiteral("Reports"));
        RegistryEintraege.IDRTFDirTyp = 0;
        RegistryEintraege.IDPfadRTFSchablone = root.filePath(QStringLiteral("schablone.rtf"));
        QFile::copy(QStringLiteral(":/seed/schablone.rtf"), RegistryEintraege.IDPfadRTFSchablone);
    }
    test::TempDataRoot root;
    test::MessageRecorder messages;
};

TEST_F(RtfReportFile, WritesNumberedReportsThatAnRtfReaderOpens)
{
    if (QStandardPaths::findExecutable(QStringLiteral("unrtf")).isEmpty())
        GTEST_SKIP() << "unrtf is not installed (scripts/packages installs it)";
    TReportData data = sampleData();
    // Holds characters that matter to RTF (braces, backslash), to the template (#) and to folder
    // names (colon, backslash).
    data.title = QStringLiteral("Shop: {Best} \\ #1 Zoë");

    const QString first = WriteReportFile(data);
    const QString second = WriteReportFile(data);

    // The date 14 December 2024 gives the first folder. The title gives the second, without its
    // colon and backslash; the two spaces are those that stood on either side of the backslash.
    const QString folder = RegistryEintraege.IDStammRTF + QStringLiteral("/20241214/Shop {Best}  #1 Zoë/");
    EXPECT_EQ(first, folder + QStringLiteral("Report no. 1.rtf"));
    // The same data written twice gives a second file with the next number; the first is not
    // overwritten.
    EXPECT_EQ(second, folder + QStringLiteral("Report no. 2.rtf"));
    EXPECT_EQ(GlobaleVariablen.PfadLetzterRTFBericht, second);
    EXPECT_TRUE(messages.texts.isEmpty());
    EXPECT_TRUE(readAll(first).startsWith("{\\rtf1"));

    const QString text = rtfToText(first);
    // Inside the report the title is whole: the characters dropped from the folder name are still
    // there.
    EXPECT_TRUE(text.contains(QStringLiteral("Shop: {Best} \\ #1 Zoë"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Successful submissions: 2"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Failed submissions: 1")));
    EXPECT_TRUE(text.contains(QStringLiteral("Gamma, Code: 302, Message: Found")));
    EXPECT_TRUE(text.contains(QStringLiteral("Beta, Code: -1, Message: Time out expired")));
}

// The shipped template speaks the interface language; a template the user
// chose is used as it is, in every language.
TEST_F(RtfReportFile, TheStandardTemplateSpeaksTheInterfaceLanguage)
{
    if (QStandardPaths::findExecutable(QStringLiteral("unrtf")).isEmpty())
        GTEST_SKIP() << "unrtf is not installed (scripts/packages installs it)";
    ASSERT_TRUE(SeedDataRoot(root.path()));
    const struct {
        int language;
        QStringList texts;
    } cases[] = {
        {LangEnglish, {"Submission report", "Date:", "Website: My Site", "Successful submissions: 2",
                       "Failed submissions: 1", "Alpha, Code: 200, Message: OK"}},
        {LangGerman, {"Anmeldebericht", "Datum:", "Website: My Site", "Erfolgreiche Anmeldungen: 2",
                      "Fehlgeschlagene Anmeldungen: 1", "Alpha, Code: 200, Meldung: OK"}},
        {LangFrench, {"Rapport de soumission", "Date :", "Site web : My Site", "Soumissions réussies : 2",
                      "Soumissions échouées : 1", "Alpha, Code : 200, Message : OK"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        LanguageDispatcher::instance().setActiveLanguage(c.language);
        const QString text = rtfToText(WriteReportFile(sampleData()));
        for (const QString &expected : c.texts)
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " in " << text.toStdString();
        // For English the right-hand side is false, so the check bites only in the other
        // languages, where the English heading must not appear.
        EXPECT_FALSE(text.contains(QStringLiteral("Submission report")) && c.language != LangEnglish);
    }

    // Asked for, the standard template of the language stands in for a
    // missing one too.
    RegistryEintraege.IDPfadRTFSchablone = root.filePath(QStringLiteral("gone.rtf"));
    // Agrees to the standard template in place of gone.rtf. French is still active from the last
    // turn of the loop, hence the French heading.
    messages.answers = {MsgYes};
    EXPECT_TRUE(rtfToText(WriteReportFile(sampleData())).contains(QStringLiteral("Rapport de soumission")));

    QFile own(root.filePath(QStringLiteral("own.rtf")));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("{\\rtf1\\ansi My own report: #E of #F\\par}");
    // Closing flushes the template to disk before WriteReportFile reads it.
    own.close();
    RegistryEintraege.IDPfadRTFSchablone = own.fileName();
    // The active language is process-wide. Ending on English matters to the next test, which looks
    // for "Code: 200" while French writes "Code : 200".
    for (int language : {LangGerman, LangEnglish}) {
        LanguageDispatcher::instance().setActiveLanguage(language);
        EXPECT_TRUE(rtfToText(WriteReportFile(sampleData())).contains(QStringLiteral("My own report: 2 of 1")));
    }
}

TEST_F(RtfReportFile, FallsBackToTheStandardTemplateOnlyWhenTheUserAgrees)
{
    // Moves the standard template out of the way, so that neither the chosen file nor its
    // replacement exists.
    QFile::rename(RegistryEintraege.IDPfadRTFSchablone, root.filePath(QStringLiteral("keep.rtf")));
    RegistryEintraege.IDPfadRTFSchablone = root.filePath(QStringLiteral("gone.rtf"));

    messages.answers = {MsgYes}; // the standard template is missing too
    EXPECT_TRUE(WriteReportFile(sampleData()).isEmpty());
    // The question comes first, then the message that names the missing standard template. The
    // assertion is fatal because last() needs an entry.
    ASSERT_EQ(messages.texts.size(), 2);
    EXPECT_TRUE(messages.texts.last().contains(QStringLiteral("schablone.rtf")));

    // With the standard template back, the answer alone decides: No gives no path, Yes gives a
    // written report.
    QFile::rename(root.filePath(QStringLiteral("keep.rtf")), root.filePath(QStringLiteral("schablone.rtf")));
    messages.answers = {MsgNo};
    EXPECT_TRUE(WriteReportFile(sampleData()).isEmpty());
    messages.answers = {MsgYes};
    const QString path = WriteReportFile(sampleData());
    EXPECT_TRUE(readAll(path).contains("Alpha, Code: 200, Message: OK"));
    EXPECT_EQ(GlobaleVariablen.PfadLetzterRTFBericht, path);
}

TEST_F(RtfReportFile, AFolderThatCannotBeMadeReportsTheErrorAndKeepsTheLastReport)
{
    // A recognisable earlier path; a failed report must leave it as it is.
    GlobaleVariablen.PfadLetzterRTFBericht = QStringLiteral("/earlier/report.rtf");
    QFile blocker(RegistryEintraege.IDStammRTF);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the report root should be

    EXPECT_TRUE(WriteReportFile(sampleData()).isEmpty());
    // Said once, with the folder and why.
    ASSERT_EQ(messages.texts.size(), 1);
    // The folder named is the report root itself with a closing slash, not the dated folder below
    // it, and the reason is the text for ENOTDIR, as a plain file stands in the path.
    EXPECT_EQ(messages.texts.last(),
              Format(StringTable(QStringLiteral("rtfreport")).text(QStringLiteral("CreateFailed")),
                     QDir::toNativeSeparators(RegistryEintraege.IDStammRTF + QStringLiteral("/")),
                     SaveFailureReason(ENOTDIR)));
    EXPECT_EQ(GlobaleVariablen.PfadLetzterRTFBericht, QStringLiteral("/earlier/report.rtf"));
}
