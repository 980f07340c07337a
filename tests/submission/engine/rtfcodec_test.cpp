/*
 * Checks the RTF reader and writer around QTextDocument. Documents built in code are written, read
 * back and written again; hand-written RTF is read and compared as text or block formats; the
 * writer's bytes are inspected directly. Further tests feed damaged input, which must still give
 * its readable part, and input that must be refused without touching the document. The last one
 * reads a filled report template, tying the report writer to the reader.
 */
#include "common/stringtable.h"
#include "submission/engine/rtfcodec.h"
#include "submission/engine/rtfreport.h"

#include <QColor>
#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <gtest/gtest.h>

using namespace vt;

namespace {

// The text as read, with line breaks and no-break spaces kept, as UTF-8 so
// that a failure shows it.
std::string readText(const QByteArray &rtf)
{
    QTextDocument document;
    const RtfReadResult result = ReadRtf(rtf, document);
    // A refusal comes back as text too, so a test expecting real content fails with the reason in
    // its message.
    if (!result.ok)
        return "<error: " + result.error.toStdString() + ">";
    // toRawText() keeps U+2028 and U+00A0, which toPlainText() would turn into a newline and an
    // ordinary space. Just the paragraph separator is mapped to "\n".
    return document.toRawText().replace(QChar::ParagraphSeparator, u'\n').toStdString();
}

// An empty block has no fragment to ask, so it yields a default format.
QTextCharFormat firstRunFormat(const QTextBlock &block)
{
    return block.begin().atEnd() ? QTextCharFormat() : block.begin().fragment().charFormat();
}

// An empty family, a size of 0 and an invalid colour mean that the property is not set at all,
// which differs from setting a default value.
struct Attributes {
    const char *name;
    bool bold = false, italic = false, underline = false;
    QString family;
    qreal size = 0;
    QColor color;
};

// Margins are in document units, 15 twips each, so 48 corresponds to \li720. The value of first is
// relative to left, and a negative one makes a hanging indent.
struct Paragraph {
    const char *name;
    Qt::Alignment align = Qt::AlignLeft;
    qreal left = 0, right = 0, first = 0;
    QTextListFormat::Style list = QTextListFormat::ListStyleUndefined;
};

} // namespace

// Every character attribute in every paragraph format: written and read back
// it is the same, and writing it again gives the same bytes.
TEST(RtfCodec, RoundTripsAttributesTimesParagraphFormats)
{
    const Attributes attributes[] = {
        {"plain", false, false, false, {}, 0, {}},
        {"bold", true, false, false, {}, 0, {}},
        {"italic", false, true, false, {}, 0, {}},
        {"underline", false, false, true, {}, 0, {}},
        {"all three", true, true, true, {}, 0, {}},
        {"font and size", false, false, false, QStringLiteral("DejaVu Serif"), 17, {}},
        {"colour", false, false, false, {}, 0, QColor(200, 16, 32)},
    };
    const Paragraph paragraphs[] = {
        {"left"},
        {"centre", Qt::AlignHCenter},
        {"right", Qt::AlignRight},
        {"justified", Qt::AlignJustify},
        {"indents", Qt::AlignLeft, 48, 24, -16},
        {"bullets", Qt::AlignLeft, 48, 0, 0, QTextListFormat::ListDisc},
        {"numbers", Qt::AlignLeft, 48, 0, 0, QTextListFormat::ListDecimal},
    };
    for (const Attributes &a : attributes) {
        for (const Paragraph &p : paragraphs) {
            SCOPED_TRACE(std::string(a.name) + " x " + p.name);
            QTextDocument source;
            QTextCursor cursor(&source);
            QTextCharFormat cf;
            cf.setFontWeight(a.bold ? QFont::Bold : QFont::Normal);
            cf.setFontItalic(a.italic);
            cf.setFontUnderline(a.underline);
            if (!a.family.isEmpty())
                cf.setFontFamilies(QStringList{a.family});
            if (a.size > 0)
                cf.setFontPointSize(a.size);
            if (a.color.isValid())
                cf.setForeground(a.color);
            QTextBlockFormat bf;
            bf.setAlignment(p.align);
            bf.setLeftMargin(p.left);
            bf.setRightMargin(p.right);
            bf.setTextIndent(p.first);
            cursor.setBlockFormat(bf);
            // The text holds RTF's own special characters, a tab and a character beyond Latin-1.
            // Its default format forces a format change in the middle of the paragraph when the
            // next run follows.
            cursor.insertText(QStringLiteral("Zoë {a}\\b €\tx"), QTextCharFormat());
            cursor.insertText(QStringLiteral(" formatted ✓"), cf);
            cursor.insertBlock(bf);
            cursor.insertText(QStringLiteral("second"), cf);
            if (p.list != QTextListFormat::ListStyleUndefined) {
                QTextListFormat lf;
                lf.setStyle(p.list);
                // A list format has an indent level of 1 by default, which would be added to the
                // left margin of 48.
                lf.setIndent(0);
                QTextList *list = cursor.createList(lf);
                // createList() takes in just the cursor's block, the second one. Adding the first
                // block puts both paragraphs into one list.
                list->add(source.begin());
            }

            const QByteArray rtf = WriteRtf(source);
            QTextDocument back;
            ASSERT_TRUE(ReadRtf(rtf, back).ok);
            EXPECT_EQ(back.toRawText().toStdString(), source.toRawText().toStdString());
            // Comparing the second output byte for byte also catches lost or drifting properties
            // that the single checks below don't look at.
            EXPECT_EQ(WriteRtf(back).toStdString(), rtf.toStdString());

            for (QTextBlock block = back.begin(); block.isValid(); block = block.next()) {
                const QTextBlockFormat b = block.blockFormat();
                // The mask drops vertical flags, and AlignAbsolute is removed because it may
                // accompany a left or right alignment without changing its direction.
                EXPECT_EQ(b.alignment() & Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute, p.align);
                // RTF stores lengths as whole twips; one twip is about 0.07 units, so 0.1
                // tolerates a rounding step but no real shift.
                EXPECT_NEAR(b.leftMargin(), p.left, 0.1);
                EXPECT_NEAR(b.rightMargin(), p.right, 0.1);
                EXPECT_NEAR(b.textIndent(), p.first, 0.1);
                const QTextListFormat::Style style =
                    block.textList() ? block.textList()->format().style() : QTextListFormat::ListStyleUndefined;
                EXPECT_EQ(style, p.list) << block.text().toStdString();
            }
            // The pointers are compared: both paragraphs must share one list object, or both have
            // none. Two separate lists of equal style would restart the numbering.
            EXPECT_EQ(back.begin().textList(), back.lastBlock().textList());

            QTextBlock second = back.lastBlock();
            const QTextCharFormat f = firstRunFormat(second);
            // Bold is tested as a threshold, so the reader is free in the exact weight it sets.
            EXPECT_EQ(f.fontWeight() >= QFont::DemiBold, a.bold);
            EXPECT_EQ(f.fontItalic(), a.italic);
            EXPECT_EQ(f.fontUnderline(), a.underline);
            if (!a.family.isEmpty()) {
                EXPECT_EQ(f.fontFamilies().toStringList().value(0), a.family);
            }
            if (a.size > 0) {
                EXPECT_EQ(f.fontPointSize(), a.size);
            }
            // A format without a foreground has a default brush, whose colour is black.
            EXPECT_EQ(f.foreground().color(), a.color.isValid() ? a.color : QColor(Qt::black));
            // The first run of the first paragraph stays unformatted.
            EXPECT_FALSE(firstRunFormat(back.begin()).fontWeight() >= QFont::DemiBold);
        }
    }
}

TEST(RtfCodec, ReadsTheCharactersOfEveryEncoding)
{
    struct Case {
        const char *rtf;
        QString text;
    };
    const Case cases[] = {
        {R"({\rtf1\ansi\ansicpg1252 Gr\'fc\'dfe \'80 \'93q\'94})", QStringLiteral("Grüße € “q”")},
        {R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8})", QStringLiteral("При")},
        {R"({\rtf1\ansi{\fonttbl{\f0 Arial;}{\f1\fcharset204 Arial Cyr;}}\f1 \'cf\f0 \'cf})", QStringLiteral("ПÏ")},
        {R"({\rtf1\ansi\ansicpg932 \'93\'fa\'96\'7b})", QStringLiteral("日本")},
        {R"({\rtf1\ansi\uc1 \u8364?\u-3972?x})", QStringLiteral("€\uF07Cx")},
        {R"({\rtf1\ansi\uc2 a\u233\'e9\'e9b\uc0\u233 c})", QStringLiteral("aéb\u00E9c")},
        {R"({\rtf1\ansi {\uc3\u233 xyz}abc})", QStringLiteral("éabc")},
        {R"({\rtf1 a\line b\tab c\~d\emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote})",
         QStringLiteral("a\u2028b\tc\u00A0d—–•‘’“”")},
        {R"({\rtf1 \{\}\\x})", QStringLiteral("{}\\x")},
        {"{\\rtf1 caf\xe9}", QStringLiteral("café")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(readText(c.rtf), c.text.toStdString()) << c.rtf;
}

TEST(RtfCodec, SkipsWhatIsNotTextAndKeepsFieldResults)
{
    // Unknown destinations marked with \* are dropped with their content, as are the picture, the
    // object including its result, the header and the footnote. Of the field just the result text
    // remains. The four bytes after "\bin4 " are raw data, so their braces must not be counted as
    // groups. Line breaks in the source are no text either, hence "marka".
    const QByteArray rtf = R"({\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Arial{\*\panose 0}{\*\falt Helv};}}
{\colortbl;\red1\green2\blue3;}{\stylesheet{\s1 Heading 1;}}{\info{\title Secret}{\author Nobody}}
{\*\generator Writer}{\*\unknowndest hidden}{\header head}Start
{\pict\wmetafile8\picw10 0102030405}{\object{\*\objdata 0102}{\result{result}}}
{\field{\*\fldinst HYPERLINK "http://x.example/"}{\fldrslt link text}} and {\*\bkmkstart b}mark
a\bin4 {}}\ after\par
{\footnote note}End})";
    EXPECT_EQ(readText(rtf), "Startlink text and marka after\nEnd");
}

TEST(RtfCodec, ReadsParagraphFormatsAndBulletsOfEveryStyle)
{
    // The bullets are described in several ways, old and new. The marker text in \pntext and
    // \listtext must not reach the document, because the list draws its own. The paragraph "two"
    // has no \pard and inherits everything from "one", while the final \pard ends the list.
    const QByteArray rtf = R"({\rtf1\ansi
\pard\qc\li720\ri360\fi-360 centred\par
\pard{\pntext\'b7\tab}{\*\pn\pnlvlblt\pnf1\pnindent0{\pntxtb\'b7}}\li720 one\par
{\pntext\'b7\tab}two\par
\pard\ls1\ilvl0{\listtext\'95\tab}three\par
\pard{\*\pn\pnlvlbody\pndec{\pntxta .}}four\par
\pard plain})";
    QTextDocument document;
    ASSERT_TRUE(ReadRtf(rtf, document).ok);
    // The last paragraph has no closing \par and still counts.
    ASSERT_EQ(document.blockCount(), 6);
    EXPECT_EQ(document.toPlainText(), QStringLiteral("centred\none\ntwo\nthree\nfour\nplain"));
    const QTextBlock centred = document.begin();
    EXPECT_TRUE(centred.blockFormat().alignment() & Qt::AlignHCenter);
    EXPECT_EQ(centred.blockFormat().leftMargin(), 48);
    EXPECT_EQ(centred.blockFormat().rightMargin(), 24);
    // Twips divided by 15 give the units: 720 becomes 48, 360 becomes 24 and -360 becomes -24.
    EXPECT_EQ(centred.blockFormat().textIndent(), -24);
    const QTextBlock one = centred.next();
    // This has to be an ASSERT, since the next line dereferences the list.
    ASSERT_NE(one.textList(), nullptr);
    EXPECT_EQ(one.textList()->format().style(), QTextListFormat::ListDisc);
    EXPECT_EQ(one.next().textList(), one.textList()); // "\par" keeps the paragraph's properties
    ASSERT_NE(one.next().next().textList(), nullptr);
    ASSERT_NE(document.lastBlock().previous().textList(), nullptr);
    EXPECT_EQ(document.lastBlock().previous().textList()->format().style(), QTextListFormat::ListDecimal);
    EXPECT_EQ(document.lastBlock().textList(), nullptr);
}

TEST(RtfCodec, WritesWhatOtherReadersUnderstand)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("Grüße € 日本 {x}\\"));
    const QByteArray rtf = WriteRtf(document);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252"));
    EXPECT_TRUE(rtf.contains("Gr\\'fc\\'dfe \\'80 \\u26085\\'3f\\u26412\\'3f \\{x\\}\\\\")) << rtf.constData();
    for (const char c : rtf)
        EXPECT_TRUE(uchar(c) < 0x80) << "RTF is 7-bit text";
}

// Untrusted files: a clear refusal or what could be read, never a crash and
// never a read past the input (the sanitizer build runs this too).
TEST(RtfCodec, SurvivesBadInput)
{
    // Text nested too deeply is dropped, but the braces must still be counted, or the "b" behind
    // the nest would be lost or misplaced.
    QByteArray nested = "{\\rtf1 a";
    nested += QByteArray(100000, '{') + "deep" + QByteArray(100000, '}') + "b}";
    struct Case {
        const char *name;
        QByteArray rtf;
        QString text; // expected best-effort text
    };
    const Case cases[] = {
        {"unclosed groups", "{\\rtf1 one{\\b two{\\i three", QStringLiteral("onetwothree")},
        {"extra closing braces", "{\\rtf1 one}}}} two", QStringLiteral("one")},
        {"100000 nested groups", nested, QStringLiteral("ab")},
        {"huge bin", "{\\rtf1 a\\bin2147483647 xyz", QStringLiteral("a")},
        {"negative bin", "{\\rtf1 a\\bin-5 b}", QStringLiteral("ab")},
        {"u-32768", "{\\rtf1 \\u-32768?x}", QStringLiteral("\u8000x")},
        {"huge uc", "{\\rtf1\\uc2147483647 \\u65?bc}", QStringLiteral("A")},
        {"cut hex", "{\\rtf1 a\\'4", QStringLiteral("a")},
        {"bad hex", "{\\rtf1 a\\'zzb}", QStringLiteral("azzb")},
        {"font and colour out of table", "{\\rtf1{\\fonttbl{\\f0 A;}}\\f99999\\cf77\\fs-5 x}", QStringLiteral("x")},
        {"huge numbers", "{\\rtf1\\li99999999999999999999\\fs99999999999999 x}", QStringLiteral("x")},
        {"long word", QByteArray("{\\rtf1\\") + QByteArray(5000, 'a') + " x}", QStringLiteral("x")},
        {"backslash at end", "{\\rtf1 x\\", QStringLiteral("x")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(readText(c.rtf), c.text.toStdString()) << c.name;

    // The fixed seed produces the same junk on each run, so a failure can be repeated.
    QRandomGenerator random(15);
    for (int round = 0; round < 200; ++round) {
        QByteArray junk = "{\\rtf1 ";
        // The characters are mostly RTF syntax, so random sequences often form groups, escapes and
        // control words. The array size includes the terminating zero, which the "- 1" below keeps
        // out of the draw.
        static const char alphabet[] = "{}\\'uabc019 \r\n*-";
        for (int i = 0; i < 2000; ++i)
            junk += alphabet[random.bounded(int(sizeof alphabet) - 1)];
        QTextDocument document;
        // The result doesn't matter here; both calls just have to return, and whatever was read
        // must also be writable.
        ReadRtf(junk, document);
        WriteRtf(document);
    }
}

TEST(RtfCodec, RefusesWhatIsNotRtfAndLeavesTheDocumentAsItWas)
{
    // The explicit length is needed because the data begins with a zero byte, at which a C string
    // would end. That entry has the signature, but not at the start. The last one exceeds the size
    // limit by the length of its header.
    for (const QByteArray &data : {QByteArray(), QByteArray("plain text"), QByteArray("{\\rt"),
                                   QByteArray("\x00\xff\x10{\\rtf1 x}", 11),
                                   QByteArray("{\\rtf1 ") + QByteArray(kRtfMaxInput, 'x')}) {
        QTextDocument document;
        // Existing content reveals a reader that clears the document before it has accepted the
        // input.
        document.setPlainText(QStringLiteral("kept"));
        const RtfReadResult result = ReadRtf(data, document);
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.error.isEmpty());
        EXPECT_EQ(document.toPlainText(), QStringLiteral("kept"));
    }
}

// The reasons go into the report editor's message, in the user's language.
TEST(RtfCodec, RefusalReasonsFollowTheLanguage)
{
    QTextDocument document;
    // The language is global to the program, so it is set back to English before the checks and
    // later tests aren't affected. As the reasons are still French and German afterwards, they
    // must have been translated when ReadRtf ran.
    LanguageDispatcher::instance().setActiveLanguage(LangFrench);
    const RtfReadResult notRtf = ReadRtf("plain text", document);
    LanguageDispatcher::instance().setActiveLanguage(LangGerman);
    const RtfReadResult tooLarge = ReadRtf(QByteArray("{\\rtf1 ") + QByteArray(kRtfMaxInput, 'x'), document);
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
    EXPECT_EQ(notRtf.error.toStdString(), "Le fichier n'est pas un document RTF.");
    EXPECT_EQ(tooLarge.error, QStringLiteral("Die Datei ist größer als %1 MB.").arg(kRtfMaxInput / (1024 * 1024)))
        << tooLarge.error.toStdString();
}

// The report writer's output reads back with every value of the report.
TEST(RtfCodec, ReadsTheReportsOfTheSubmission)
{
    QFile seed(QStringLiteral(":/seed/schablone.rtf"));
    ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
    TReportData data;
    data.written = QDateTime(QDate(2024, 12, 14), QTime(9, 30, 5));
    data.url = QStringLiteral("http://my.example.com/");
    // Braces, "#", backslash and characters beyond ASCII must return as literal text and not act
    // as markup.
    data.title = QStringLiteral("Shop {#1} \\ Zoë €");
    // One entry of each kind: code 200 is listed as successful, -1 as failed.
    data.entries = {{QStringLiteral("Alpha^#X"), 200, QStringLiteral("OK")},
                    {QStringLiteral("Beta"), -1, QStringLiteral("Time out expired")}};
    const QString filled = FillReportTemplate(QString::fromLatin1(seed.readAll()), data);
    QTextDocument document;
    // toLatin1() can't represent "€", so the filled template must already hold it in escaped form
    // for the title to survive.
    ASSERT_TRUE(ReadRtf(filled.toLatin1(), document).ok);
    const QString text = document.toPlainText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Submission report\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Website: Shop {#1} \\ Zoë €\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Successful submissions: 1\nAlpha^#X, Code: 200, Message: OK\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Failed submissions: 1\nBeta, Code: -1, Message: Time out expired")));
    const QTextBlock title = document.begin();
    // Size and font come from the template itself, which shows that filling it in leaves its
    // formatting intact.
    EXPECT_EQ(firstRunFormat(title).fontPointSize(), 16);
    EXPECT_EQ(firstRunFormat(title).fontFamilies().toStringList().value(0), QStringLiteral("Arial"));
}
