// Our RTF against real readers and writers: LibreOffice and unrtf.
#include "submission/engine/rtfcodec.h"
#include "submission/engine/rtfreport.h"
#include "support/rtfpeers.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <gtest/gtest.h>

#include <memory>

using namespace vt;

namespace {

// True only when the file opens and write takes the whole array, so a short write counts as a
// failure. The QFile closes when it leaves scope, which flushes the data before another program is
// started on the path.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// A file that cannot be opened gives an empty array, just like a file that is empty; callers
// cannot tell the two apart.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Text as a reader shows it, without the differences in spacing, bullet
// marks and empty lines that readers are free to make.
QString normalized(QString text)
{
    // Must come before the split: simplified() counts a line separator as white space and would
    // join the two lines with a space.
    text.replace(QChar(0x2028), u'\n');
    text.replace(QChar(0x00A0), u' ');
    text.remove(QChar(0x2022));
    QStringList lines;
    for (const QString &line : text.split(u'\n')) {
        // Trims the ends and folds runs of white space, so "  First \t bullet " becomes "First
        // bullet"; this also takes away the gap left by a removed bullet mark.
        const QString simple = line.simplified();
        if (!simple.isEmpty())
            lines << simple;
    }
    return lines.join(u'\n');
}

// The fragment of document that holds text.
QTextCharFormat formatOf(const QTextDocument &document, const QString &text)
{
    // The text must lie within one fragment, and the first match in document order wins. "Plain
    // bold" would not be found in the HTML fixture, since the change to bold starts a new
    // fragment.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().text().contains(text))
                return it.fragment().charFormat();
    // ADD_FAILURE does not leave the function, so the caller goes on with a default format and its
    // own expectations still run.
    ADD_FAILURE() << "no fragment with " << text.toStdString();
    return {};
}

// Looks at the paragraph's whole text, so unlike formatOf it also finds text that runs across a
// change of format. The block is a handle into document and must not outlive it.
QTextBlock blockOf(const QTextDocument &document, const QString &text)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        if (block.text().contains(text))
            return block;
    // Recorded here because an invalid block has no list: a check that textList() is null would
    // otherwise pass for a paragraph that is missing.
    ADD_FAILURE() << "no paragraph with " << text.toStdString();
    return {};
}

// Has one paragraph for each block property that ReadsWhatLibreOfficeWrites looks up by its words;
// changing a word here changes the plain text expected there.
const char kHtmlFixture[] = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Fixture</title></head><body>
<p>Plain <b>bold</b> <i>italic</i> <u>underline</u> ä €</p>
<p style="text-align:center">Centred</p>
<p style="margin-left:1in">Indented</p>
<ul><li>First bullet</li><li>Second bullet</li></ul>
</body></html>
)";

// What the editor cannot hold: a table, a numbered list and a picture.
const char kLossyHtmlFixture[] = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Lossy</title></head><body>
<table border="1"><tr><td>Cell one</td><td>Cell two</td></tr></table>
<ol><li>Step one</li><li>Step two</li></ol>
<p><img alt="dot" width="8" height="8" src="data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg=="></p>
</body></html>
)";

// A document with what the editor makes: formats, alignment, a list.
void fillOurDocument(QTextDocument &document)
{
    QTextCursor cursor(&document);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextBlockFormat centre;
    centre.setAlignment(Qt::AlignHCenter);
    // A new document already holds one empty block. Formatting that block, instead of inserting
    // one, keeps an empty paragraph from standing in front.
    cursor.setBlockFormat(centre);
    cursor.insertText(QStringLiteral("Bold centre € ä"), bold);
    QTextCharFormat italic;
    italic.setFontItalic(true);
    // The explicit default format ends the centring; insertBlock() without an argument would carry
    // it on.
    cursor.insertBlock(QTextBlockFormat());
    cursor.insertText(QStringLiteral("First item"), italic);
    QTextListFormat list;
    list.setStyle(QTextListFormat::ListDisc);
    // Turns the block the cursor stands in into the first item, so it has to follow the
    // insertBlock above, or the centred paragraph would join the list.
    cursor.createList(list);
    // Without an argument the new block takes over the current block's format and its list, which
    // makes "Second item" part of the same QTextList.
    cursor.insertBlock();
    // The empty character format stops the italic of the first item from running on.
    cursor.insertText(QStringLiteral("Second item"), QTextCharFormat());
    // A default block format belongs to no list, so the tail stands outside it.
    cursor.insertBlock(QTextBlockFormat());
    // Braces and the backslash are RTF syntax and the two last characters lie outside
    // Windows-1252, so the writer has to escape both kinds.
    cursor.insertText(QStringLiteral("Tail {braces} \\ 日本"));
}

// Each case gets its own fixture object, so the folder and the error text are static. The cases
// only read the converted files, which keeps them independent of their order.
class RtfPeers : public ::testing::Test
{
protected:
    // One LibreOffice run for every case: the HTML fixture and our own RTF,
    // both converted to LibreOffice's RTF.
    static void SetUpTestSuite()
    {
        // s_dir stays null here. out() dereferences it without a check and relies on SetUp
        // skipping the case under the same condition.
        if (!test::HaveSoffice())
            return;
        s_dir = std::make_unique<QTemporaryDir>();
        // ours.rtf is converted to a file of the same name, so input and output need separate
        // folders.
        const QString in = s_dir->filePath(QStringLiteral("in"));
        QDir().mkpath(in);
        QDir().mkpath(s_dir->filePath(QStringLiteral("out")));
        QTextDocument ours;
        fillOurDocument(ours);
        // A failure is kept in s_error instead of being asserted here; SetUp then reports it for
        // every case.
        if (!writeFile(in + QStringLiteral("/fixture.html"), kHtmlFixture)
            || !writeFile(in + QStringLiteral("/lossy.html"), kLossyHtmlFixture)
            || !writeFile(in + QStringLiteral("/ours.rtf"), WriteRtf(ours))) {
            s_error = QStringLiteral("cannot write the fixtures");
            return;
        }
        test::SofficeConvert({in + QStringLiteral("/fixture.html"), in + QStringLiteral("/lossy.html"),
                              in + QStringLiteral("/ours.rtf")},
                             QStringLiteral("rtf:Rich Text Format"), s_dir->filePath(QStringLiteral("out")),
                             &s_error);
    }
    // Deletes the temporary folder after the last case rather than at program exit.
    static void TearDownTestSuite() { s_dir.reset(); }

    void SetUp() override
    {
        if (!test::HaveSoffice())
            GTEST_SKIP() << "LibreOffice (soffice) is not installed; scripts/packages installs it";
        // A fatal failure in SetUp keeps the test body from running, so no case reads output of a
        // failed conversion.
        ASSERT_TRUE(s_error.isEmpty()) << s_error.toStdString();
    }

    static QString out(const QString &name) { return s_dir->filePath(QStringLiteral("out/") + name); }

    static inline std::unique_ptr<QTemporaryDir> s_dir;
    static inline QString s_error;
};

} // namespace

TEST_F(RtfPeers, ReadsWhatLibreOfficeWrites)
{
    QTextDocument document;
    const RtfReadResult result = ReadRtf(readFile(out(QStringLiteral("fixture.rtf"))), document);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.lost, 0); // a bullet list is kept
    EXPECT_EQ(normalized(document.toPlainText()).toStdString(),
              "Plain bold italic underline ä €\nCentred\nIndented\nFirst bullet\nSecond bullet");
    // Any weight from DemiBold up passes as bold. The check of "Plain" after it shows that the
    // weight does not spill over to the text in front.
    EXPECT_GE(formatOf(document, QStringLiteral("bold")).fontWeight(), QFont::DemiBold);
    EXPECT_FALSE(formatOf(document, QStringLiteral("Plain")).fontWeight() >= QFont::DemiBold);
    EXPECT_TRUE(formatOf(document, QStringLiteral("italic")).fontItalic());
    EXPECT_TRUE(formatOf(document, QStringLiteral("underline")).fontUnderline());
    EXPECT_TRUE(blockOf(document, QStringLiteral("Centred")).blockFormat().alignment() & Qt::AlignHCenter);
    // RTF measures in twips, 1440 to the inch, and 96 pixels make an inch here; the tolerance
    // accepts 94 to 98 for rounding on the way.
    EXPECT_NEAR(blockOf(document, QStringLiteral("Indented")).blockFormat().leftMargin(), 96, 2); // one inch
    const QTextBlock first = blockOf(document, QStringLiteral("First bullet"));
    // Has to be fatal and come first: the comparison below would also hold for two null lists.
    ASSERT_NE(first.textList(), nullptr);
    EXPECT_EQ(blockOf(document, QStringLiteral("Second bullet")).textList(), first.textList());
    EXPECT_EQ(blockOf(document, QStringLiteral("Centred")).textList(), nullptr);
}

TEST_F(RtfPeers, SaysWhatItCannotKeepOfWhatLibreOfficeWrites)
{
    QTextDocument document;
    const RtfReadResult result = ReadRtf(readFile(out(QStringLiteral("lossy.rtf"))), document);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    // Compares the whole set of flags, so one that is missing and one too many both fail.
    EXPECT_EQ(result.lost, RtfLostTables | RtfLostNumbering | RtfLostPictures);
    EXPECT_TRUE(document.toPlainText().contains(QStringLiteral("Step two")));
}

// LibreOffice read our file when its own RTF of it keeps text and formats.
TEST_F(RtfPeers, LibreOfficeReadsWhatWeWrite)
{
    QTextDocument document;
    ASSERT_TRUE(ReadRtf(readFile(out(QStringLiteral("ours.rtf"))), document).ok);
    // The document built in SetUpTestSuite is gone by now, so fillOurDocument builds the same one
    // again as the expected side.
    QTextDocument ours;
    fillOurDocument(ours);
    // The text has passed through WriteRtf, LibreOffice and ReadRtf, so a difference can stem from
    // any of the three.
    EXPECT_EQ(normalized(document.toPlainText()).toStdString(), normalized(ours.toPlainText()).toStdString());
    EXPECT_GE(formatOf(document, QStringLiteral("Bold centre")).fontWeight(), QFont::DemiBold);
    EXPECT_TRUE(formatOf(document, QStringLiteral("First item")).fontItalic());
    EXPECT_TRUE(blockOf(document, QStringLiteral("Bold centre")).blockFormat().alignment() & Qt::AlignHCenter);
    const QTextBlock first = blockOf(document, QStringLiteral("First item"));
    ASSERT_NE(first.textList(), nullptr);
    EXPECT_EQ(blockOf(document, QStringLiteral("Second item")).textList(), first.textList());
    EXPECT_EQ(blockOf(document, QStringLiteral("Tail")).textList(), nullptr);
}

TEST(RtfUnrtf, ReadsWhatWeWriteAndOurReaderAgreesOnTheSubmissionReport)
{
    if (QStandardPaths::findExecutable(QStringLiteral("unrtf")).isEmpty())
        GTEST_SKIP() << "unrtf is not installed; scripts/packages installs it";
    QTemporaryDir dir;
    QTextDocument ours;
    fillOurDocument(ours);
    const QString oursPath = dir.filePath(QStringLiteral("ours.rtf"));
    ASSERT_TRUE(writeFile(oursPath, WriteRtf(ours)));
    QString error;
    EXPECT_EQ(normalized(test::UnrtfText(oursPath, &error)).toStdString(), normalized(ours.toPlainText()).toStdString())
        << error.toStdString();

    // A report as the submission writes it: the shipped template, escaped
    // values, Windows-1252 on disk.
    QFile seed(QStringLiteral(":/seed/schablone.rtf"));
    ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
    TReportData data;
    data.written = QDateTime(QDate(2024, 12, 14), QTime(9, 30, 5));
    data.url = QStringLiteral("http://my.example.com/?a=1&b={2}");
    data.title = QStringLiteral("Café \\ {Shop} #1 € 日本");
    // "Beta^#X" holds a placeholder of the template in a service name; it has to come out as plain
    // text.
    data.entries = {{QStringLiteral("Alpha"), 200, QStringLiteral("OK")},
                    {QStringLiteral("Beta^#X"), 500, QStringLiteral("Server error")},
                    {QStringLiteral("Gamma"), -1, QStringLiteral("Time out expired")}};
    // fromLatin1 maps each template byte to one character and toLatin1 maps it back unchanged.
    // This relies on the inserted values being escaped to ASCII, since a bare character beyond
    // Latin-1 would turn into a question mark.
    const QByteArray report = FillReportTemplate(QString::fromLatin1(seed.readAll()), data).toLatin1();
    const QString reportPath = dir.filePath(QStringLiteral("Report no. 1.rtf"));
    ASSERT_TRUE(writeFile(reportPath, report));
    QTextDocument document;
    ASSERT_TRUE(ReadRtf(report, document).ok);
    const QString unrtf = normalized(test::UnrtfText(reportPath, &error));
    // Two empty texts would agree below, so an empty result has to fail here.
    EXPECT_FALSE(unrtf.isEmpty()) << error.toStdString();
    // The two readers are compared with each other, because the wording of the template is not
    // known to this test.
    EXPECT_EQ(normalized(document.toPlainText()).toStdString(), unrtf.toStdString());
}

TEST(RtfUnrtf, CharactersOutsideTheCodePageKeepTheCharacterAfterThem)
{
    if (QStandardPaths::findExecutable(QStringLiteral("unrtf")).isEmpty())
        GTEST_SKIP() << "unrtf is not installed; scripts/packages installs it";
    // Each character beyond Windows-1252 is followed directly by a letter.
    const QString text = QStringLiteral("A\u65E5b \u03A9c Zo\u00EB \u20AC\u2122d \u0142e");
    QTemporaryDir dir;
    QTextDocument document;
    QTextCursor(&document).insertText(text);
    const QString editorPath = dir.filePath(QStringLiteral("editor.rtf"));
    ASSERT_TRUE(writeFile(editorPath, WriteRtf(document)));
    const QString reportPath = dir.filePath(QStringLiteral("report.rtf"));
    ASSERT_TRUE(writeFile(reportPath, "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 "
                                          + RtfEscape(text).toLatin1() + "\\par}"));
    for (const QString &path : {editorPath, reportPath}) {
        QString error;
        EXPECT_EQ(normalized(test::UnrtfText(path, &error)).toStdString(), normalized(text).toStdString())
            << path.toStdString() << error.toStdString();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QTextDocument ours;
        ASSERT_TRUE(ReadRtf(file.readAll(), ours).ok);
        // Our own reader has to match exactly apart from white space at the ends, where the
        // closing paragraph mark may add a line.
        EXPECT_EQ(ours.toPlainText().trimmed(), text) << path.toStdString();
    }
}
