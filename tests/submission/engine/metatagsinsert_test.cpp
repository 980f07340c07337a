/*
 * Checks that META tags from a source file are placed into the HEAD of an HTML or XHTML page
 * without changing anything else in it. The InsertFiles tests write a source and a target into a
 * temporary folder, prepare the answers to questions, call InsertMetaTags and read the target
 * again. The result is judged twice: by its bytes, and by what an independent parser finds, Gumbo
 * for HTML and QXmlStreamReader for XHTML. The last tests need no pages on disk and cover the line
 * helpers, the values taken from project details and the remembered import choice.
 */
#include "submission/engine/metatagimport.h"
#include "submission/engine/metatagsinsert.h"

#include "common/textcodec.h"
#include "data/projektdetails.h"
#include "support/messagerecorder.h"
#include "support/tempdataroot.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

#include <gtest/gtest.h>
#include <gumbo.h>

using namespace vt;

namespace {

// The defaulted comparison lets the tests compare whole vectors of tags, order included. Both
// texts are UTF-8.
struct Meta {
    std::string name, content;
    bool operator==(const Meta &) const = default;
};

// What a real HTML parser makes of a page: the META tags inside HEAD and
// whether any script element exists at all.
struct Parsed {
    std::vector<Meta> headMetas;
    int scripts = 0;
    // The parser moves misplaced tags out of HEAD, so a block inserted at the wrong place would be
    // counted here.
    int metasOutsideHead = 0;
};

// Visits the tree from the top down. inHead says whether a HEAD lies above the node; it becomes
// true for the children of HEAD and stays true below them. Text and comments have no children to
// visit and are passed over.
void walk(const GumboNode *node, bool inHead, Parsed &out)
{
    if (node->type != GUMBO_NODE_ELEMENT)
        return;
    const GumboElement &e = node->v.element;
    if (e.tag == GUMBO_TAG_SCRIPT)
        ++out.scripts;
    if (e.tag == GUMBO_TAG_META) {
        const GumboAttribute *name = gumbo_get_attribute(&e.attributes, "name");
        const GumboAttribute *content = gumbo_get_attribute(&e.attributes, "content");
        // A tag in HEAD without a name, such as a charset declaration, is counted nowhere, so a
        // page may have one without changing the expected list. A name without content is kept
        // with an empty value.
        if (inHead && name)
            out.headMetas.push_back({name->value, content ? content->value : ""});
        else if (!inHead)
            ++out.metasOutsideHead;
    }
    for (unsigned i = 0; i < e.children.length; ++i)
        walk(static_cast<const GumboNode *>(e.children.data[i]), inHead || e.tag == GUMBO_TAG_HEAD, out);
}

Parsed parse(const QByteArray &page)
{
    // Gumbo reads UTF-8; other pages are turned into it first.
    const QByteArray utf8 = DecodePage(page, DetectPageEncoding(page)).toUtf8();
    GumboOutput *output = gumbo_parse_with_options(&kGumboDefaultOptions, utf8.constData(), size_t(utf8.size()));
    Parsed parsed;
    walk(output->root, false, parsed);
    // The attribute texts belong to the tree. They may go now because walk has copied them into
    // strings.
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    return parsed;
}

// A file that cannot be opened gives an empty array, which fails the comparisons since no page
// used here is empty.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opening with WriteOnly empties an existing file, so each case starts from its own bytes. A
// failed assertion leaves only this helper; the calling test goes on.
void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The author has one letter that windows-1252 contains, "ü", and one that it lacks, "Ω", so the
// page's encoding decides how each is written. The lines end in CRLF whatever the page uses.
const QByteArray kMtg = "<META NAME=\"author\" CONTENT=\"M\xC3\xBCller \xCE\xA9\">\r\n"
                        "<META NAME=\"keywords\" CONTENT=\"a, b\">\r\n"
                        "<META NAME=\"robots\" CONTENT=\"INDEX,FOLLOW\">\r\n";

class InsertFiles : public ::testing::Test
{
protected:
    // Has to come before source and target, whose initial values are made from it.
    test::TempDataRoot root;
    test::MessageRecorder messages;
    QString source = root.filePath("tags.mtg");
    QString target = root.filePath("page.html");
};

} // namespace

// Every encoding and line-break style: the block lands right after <HEAD>
// in the page's own encoding, the parser sees the tags in HEAD, and all the
// bytes around the block are the page's own.
TEST_F(InsertFiles, BlockInEveryEncodingLeavesTheRestByteIdentical)
{
    struct Case {
        const char *what;
        QByteArray page;
        QByteArray author; // how "Müller Ω" must be written
        QByteArray lineBreak;
    };
    // A letter that the page's encoding can hold is written in its bytes; otherwise it becomes a
    // numeric reference. In windows-1252 "ü" is the byte FC, while "Ω" becomes &#937;. A page of
    // plain ASCII that declares nothing gets references for both, &#252; and &#937;.
    const Case cases[] = {
        {"utf-8, LF", "<html><HEAD><title>\xC3\xA4</title></HEAD><body>x</body></html>\n", "M\xC3\xBCller \xCE\xA9", "\n"},
        {"utf-8 BOM, CRLF", "\xEF\xBB\xBF<html>\r\n<head>\r\n<title>t</title>\r\n</head>\r\n<body></body></html>\r\n",
         "M\xC3\xBCller \xCE\xA9", "\r\n"},
        {"windows-1252", "<html><HeAd><title>\xE4</title></head><body>\xFC</body></html>\r\n", "M\xFCller &#937;", "\r\n"},
        {"ascii, undeclared", "<html><head><title>t</title></head></html>\n", "M&#252;ller &#937;", "\n"},
        {"ascii, declared utf-8", "<html><head><meta charset=\"utf-8\"></head></html>\n", "M\xC3\xBCller \xCE\xA9", "\n"},
        // Upper-casing "ß" and "ﬁ" makes them longer; the point must not move.
        {"length-changing letters", "<html><!-- \xC3\x9F\xEF\xAC\x81 --><head></head><body>\xC3\x9F</body></html>\n",
         "M\xC3\xBCller \xCE\xA9", "\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        write(source, kMtg);
        write(target, c.page);
        messages.answers = {MsgYes, MsgYes};
        ASSERT_EQ(InsertMetaTags(source, target), TInsertOutcome::Inserted);
        const QByteArray out = readAll(target);
        // The place is worked out from the original page, not from the result, so that the result
        // can be put together again from its parts. Without a place after HEAD the cuts below
        // would mean nothing, so the case stops there.
        const qsizetype at = HeadInsertPoint(c.page);
        ASSERT_GT(at, 0);
        // The block uses the page's line break, not the CRLF of the source: one before the first
        // tag and one after each tag.
        const QByteArray block = c.lineBreak + "<META NAME=\"author\" CONTENT=\"" + c.author + "\">" + c.lineBreak
                                 + "<META NAME=\"keywords\" CONTENT=\"a, b\">" + c.lineBreak
                                 + "<META NAME=\"robots\" CONTENT=\"INDEX,FOLLOW\">" + c.lineBreak;
        EXPECT_EQ(out, c.page.left(at) + block + c.page.mid(at));
        const Parsed parsed = parse(out);
        const std::vector<Meta> expected = {{"author", "M\xC3\xBCller \xCE\xA9"}, {"keywords", "a, b"},
                                            {"robots", "INDEX,FOLLOW"}};
        EXPECT_EQ(parsed.headMetas, expected);
        EXPECT_EQ(parsed.metasOutsideHead, 0);
    }
}

TEST_F(InsertFiles, RefusalsLeaveTheTargetUntouched)
{
    const QByteArray page = "<html><head lang=\"en\"><title>t</title></head></html>";
    struct Case {
        const char *what;
        QByteArray source;
        QByteArray target;
        QString message; // start of the last message
    };
    // A HEAD with attributes is refused just like a missing one. An empty source and one without
    // META tags are told apart by their messages.
    const Case cases[] = {
        {"head with attributes", kMtg, page, "File " + target + " contains no valid HEAD"},
        {"no head at all", kMtg, "<html><body></body></html>", "File " + target + " contains no valid HEAD"},
        {"empty source", "\r\n  \r\n", "<html><head></head></html>", "File " + source + " is empty"},
        {"source without META tags", "<html><head><title>x</title></head></html>", "<html><head></head></html>",
         "File " + source + " does not seem to be a valid mtg-file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        write(source, c.source);
        write(target, c.target);
        // Cleared in each round, so after the loop the list still holds the texts of the last
        // case, which the check there relies on.
        messages.clear();
        EXPECT_EQ(InsertMetaTags(source, target), TInsertOutcome::Refused);
        EXPECT_EQ(readAll(target), c.target);
        // The reader may have spoken before the refusal, so only the last text is compared, and an
        // empty list has to stop the test before last() is called.
        ASSERT_FALSE(messages.texts.isEmpty());
        EXPECT_TRUE(messages.texts.last().startsWith(c.message)) << messages.texts.last().toStdString();
    }
    // The reader said first that it found nothing.
    EXPECT_TRUE(messages.texts.first().startsWith("HEAD found, but HEAD does not contain any"));

    // The same file under two names.
    write(target, "<html><head></head></html>");
    messages.clear();
    // The added "./" makes the two names different as text although they mean the same file, so
    // comparing the strings alone would not be enough.
    EXPECT_EQ(InsertMetaTags(target, root.path() + "./page.html"), TInsertOutcome::Refused);
    EXPECT_EQ(messages.texts, QStringList{"Source and target file must not be identical!"});
}

TEST_F(InsertFiles, SecondInsertionAsksAndAddsAnotherBlock)
{
    write(source, kMtg);
    const QByteArray page = "<html><head><title>t</title></head></html>\n";
    write(target, page);
    ASSERT_EQ(InsertMetaTags(source, target), TInsertOutcome::Inserted);
    const QByteArray once = readAll(target);
    // The texts of the first insertion are dropped, so that value(0) below is the question about
    // tags already in the page.
    messages.clear();
    messages.answers = {MsgNo};
    // Declined is the user's No and differs from Refused, but the file stays as it was in both
    // cases.
    EXPECT_EQ(InsertMetaTags(source, target), TInsertOutcome::Declined);
    EXPECT_TRUE(messages.texts.value(0).startsWith("Target file " + target + " already contains meta tags."));
    EXPECT_EQ(readAll(target), once);
    messages.answers = {MsgYes};
    EXPECT_EQ(InsertMetaTags(source, target), TInsertOutcome::Inserted);
    // Each insertion adds the three tags of the source and the first block is not replaced, which
    // makes six.
    EXPECT_EQ(parse(readAll(target)).headMetas.size(), 6u);
}

// Only exact single META lines are copied; anything else is read and
// rebuilt, so markup hidden in a source never reaches the page.
TEST_F(InsertFiles, ScriptInASourceNeverReachesThePage)
{
    // The second part of each pair is the author value the parser must read back from the page. In
    // the third pair the markup was written as entities, so it is ordinary text of the value: it
    // comes back in full and still makes no script element.
    const std::pair<QByteArray, std::string> sources[] = {
        {"<META NAME=\"author\" CONTENT=\"x\"><script>alert(1)</script>\r\n", "x"},
        {"<META NAME=\"author\" CONTENT=\"x\" onload=\"alert(1)\">\r\n", "x"},
        {"<html><head><meta name=\"author\" content=\"&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;\"></head></html>",
         "\"><script>alert(1)</script>"},
        // The reader ends a tag at its first ">", quotes or not.
        {"<META NAME=\"author\" CONTENT='\"><script>alert(1)</script>'>\r\n", "\""},
    };
    for (const auto &[s, content] : sources) {
        SCOPED_TRACE(s.constData());
        write(source, s);
        // The page is written anew each time, so no round finds tags from the round before.
        write(target, "<html><head></head><body></body></html>");
        EXPECT_EQ(InsertMetaTags(source, target), TInsertOutcome::Inserted);
        const Parsed parsed = parse(readAll(target));
        EXPECT_EQ(parsed.scripts, 0);
        ASSERT_EQ(parsed.headMetas.size(), 1u);
        EXPECT_EQ(parsed.headMetas[0].name, "author");
        EXPECT_EQ(parsed.headMetas[0].content, content);
    }
}

// What an XML parser makes of a page: its META elements, or the error that
// stopped it.
struct XmlRead {
    std::vector<Meta> metas;
    QString error;
};

// Reads until the end or the first error, since atEnd is also true after an error; tags found
// before it are kept. XML names depend on case, so a tag written as "META" would not be found.
XmlRead readXml(const QByteArray &page)
{
    XmlRead out;
    QXmlStreamReader xml(page);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("meta"))
            out.metas.push_back({xml.attributes().value(QLatin1String("name")).toString().toStdString(),
                                 xml.attributes().value(QLatin1String("content")).toString().toStdString()});
    }
    if (xml.hasError())
        out.error = xml.errorString();
    return out;
}

// An XHTML page stays well-formed: the tags go in as XHTML elements whose
// values an XML parser reads as the user meant them, from a tag file (with a
// bare "&" and HTML's named entities) and from a page read for its tags.
TEST_F(InsertFiles, XhtmlPagesStayWellFormed)
{
    // The first page is known as XHTML by its document type, the second by its XML declaration,
    // which follows a byte order mark.
    const QByteArray pages[] = {
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
        "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n"
        "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head><body><p>x</p></body></html>\n",
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<html xmlns=\"http://www.w3.org/1999/xhtml\">\r\n"
        "<head>\r\n<title>\xC3\xA4</title>\r\n</head>\r\n<body/>\r\n</html>\r\n",
    };
    // XML itself knows only five named entities and "&auml;" is not one of them. Copied as it is
    // into the second page, which has no document type, it would be an error.
    const QByteArray sources[] = {
        "<META NAME=\"author\" CONTENT=\"Tom & Jerry &auml; &#937;\">\r\n<META NAME=\"robots\" CONTENT=\"INDEX,FOLLOW\">\r\n",
        "<html><head><meta name=\"author\" content=\"Tom &amp; Jerry \xC3\xA4 \xCE\xA9\">"
        "<meta name=\"robots\" content=\"INDEX,FOLLOW\"></head></html>",
    };
    const std::vector<Meta> expected = {{"author", "Tom & Jerry \xC3\xA4 \xCE\xA9"}, {"robots", "INDEX,FOLLOW"}};
    for (const QByteArray &page : pages) {
        ASSERT_TRUE(IsXhtmlPage(page));
        // The page has to be well-formed before the insertion, so that an error found afterwards
        // must come from the inserted block.
        ASSERT_TRUE(readXml(page).error.isEmpty()) << readXml(page).error.toStdString();
        for (const QByteArray &tags : sources) {
            SCOPED_TRACE(page.left(40).toStdString() + " / " + tags.left(40).toStdString());
            write(source, tags);
            write(target, page);
            messages.answers = {MsgYes}; // a-umlaut as "&auml;" when asked
            ASSERT_EQ(InsertMetaTags(source, target), TInsertOutcome::Inserted);
            const QByteArray out = readAll(target);
            const XmlRead read = readXml(out);
            EXPECT_TRUE(read.error.isEmpty()) << read.error.toStdString() << "\n" << out.toStdString();
            EXPECT_EQ(read.metas, expected);
            // The tag is written in lower case and closed with " />", as XHTML demands; the source
            // has it in capitals and open.
            EXPECT_TRUE(out.contains("<meta name=\"robots\" content=\"INDEX,FOLLOW\" />")) << out.toStdString();
            EXPECT_EQ(parse(out).headMetas, expected); // and still HTML
        }
    }
}

TEST(MetaTagLines, StrictFormAndHelpers)
{
    // A plain line is exactly one META tag with NAME and CONTENT. Blanks around it, lower case and
    // a closing slash are allowed; a second tag, HTTP-EQUIV or a bare ">" in the value is not.
    EXPECT_TRUE(IsPlainMetaLine("<META NAME=\"page-topic\" CONTENT=\"a &amp; b\">"));
    EXPECT_TRUE(IsPlainMetaLine("  <meta name=\"x\" content=\"\" />  "));
    EXPECT_FALSE(IsPlainMetaLine("<META NAME=\"a\" CONTENT=\"b\"><META NAME=\"c\" CONTENT=\"d\">"));
    EXPECT_FALSE(IsPlainMetaLine("<META HTTP-EQUIV=\"refresh\" CONTENT=\"0;url=javascript:x\">"));
    EXPECT_FALSE(IsPlainMetaLine("<META NAME=\"a\" CONTENT=\"b>\">"));
    // No lines at all count as a tag file, and empty lines are allowed, but a single line of other
    // text is enough to say no.
    EXPECT_TRUE(IsMtgFile({}));
    EXPECT_TRUE(IsMtgFile({"<META NAME=\"a\" CONTENT=\"b\">", ""}));
    EXPECT_FALSE(IsMtgFile({"<META NAME=\"a\" CONTENT=\"b\">", "text"}));
    EXPECT_TRUE(HasMetaTags({"x", "<meta name=\"a\">"}));
    // Both the opening and the closing tag are needed. Attributes are accepted here, although
    // InsertMetaTags refuses such a page.
    EXPECT_TRUE(HasHeadSection({"<head lang=de>", "</HEAD>"}));
    EXPECT_FALSE(HasHeadSection({"<head>"}));
    EXPECT_EQ(PageLineBreak("a\r\nb"), "\r\n");
    EXPECT_EQ(PageLineBreak("a\rb"), "\r");
    // Without any break in the page "\n" is used.
    EXPECT_EQ(PageLineBreak("ab"), "\n");
    // An empty result says that the page has no place for the tags.
    EXPECT_TRUE(InsertIntoHead("<html></html>", {"<META NAME=\"a\" CONTENT=\"b\">"}).isEmpty());

    // Either an XML declaration or a document type that names XHTML decides, in any case and after
    // leading blanks. The word in the title of a page does not count.
    const std::pair<QByteArray, bool> pages[] = {
        {"<?xml version=\"1.0\"?><html><head></head></html>", true},
        {"  \n<!doctype html public \"-//w3c//dtd xhtml 1.1//en\" \"x\"><html><head></head></html>", true},
        {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\"><html><head></head></html>", false},
        {"<html><head><title>XHTML</title></head></html>", false},
    };
    for (const auto &[page, xhtml] : pages)
        EXPECT_EQ(IsXhtmlPage(page), xhtml) << page.constData();
    // "&copy;" becomes the character itself. The unknown "&bogus;" keeps its text with the "&"
    // escaped, and the control character, which XML does not allow, becomes a blank, hence the two
    // blanks at the end.
    EXPECT_EQ(XhtmlMetaLine("<META NAME=\"page-topic\" CONTENT=\"a &amp; b &copy; &bogus; \x01\">"),
              QString::fromUtf8("<meta name=\"page-topic\" content=\"a &amp; b \xC2\xA9 &amp;bogus;  \" />"));
    EXPECT_EQ(XhtmlMetaLine("not a tag"), "not a tag");
}

TEST(MetaTagImport, DetailsGiveTheirValues)
{
    // Site types and page types are listed in different orders.
    const int expected[] = {0, 1, 4, 2, 3};
    for (int site = 0; site < 5; ++site)
        EXPECT_EQ(PageTypeOfSiteType(site), expected[site]) << site;
    EXPECT_EQ(PageTypeOfSiteType(-1), -1);
    EXPECT_EQ(PageTypeOfSiteType(5), -1);

    TProjektDetails details;
    // -1 means that nothing is chosen. 0 is a real category, so it could not stand for an empty
    // one.
    details.setCategory(-1);
    details.setwebtype(-1);
    EXPECT_FALSE(MetaValuesFromDetails(details).Any());
    details.setCompany("ACME");
    details.setCategory(0);
    const TDetailsMetaValues v = MetaValuesFromDetails(details);
    EXPECT_EQ(v.Publisher, "ACME");
    EXPECT_EQ(v.Copyright, "ACME");
    EXPECT_TRUE(v.Author.isEmpty());
    // Category 0 of the details becomes 1 here, so the two numberings are one apart.
    EXPECT_EQ(v.Category, 1);
}

TEST(MetaTagImport, ImportChoiceIsClamped)
{
    // A missing or unreadable number gives the default 2, while a number out of range goes to the
    // nearest end: 9 becomes 3 and -5 becomes 0. Section and key are found whatever their case.
    const std::pair<const char *, int> cases[] = {
        {"", 2},
        {"[TfrmMetaTagsImportieren]\nrdGrpAuswahl.ItemIndex=1\n", 1},
        {"[tfrmmetatagsimportieren]\nRDGRPAUSWAHL.ITEMINDEX=9\n", 3},
        {"[TfrmMetaTagsImportieren]\nrdGrpAuswahl.ItemIndex=-5\n", 0},
        {"[TfrmMetaTagsImportieren]\nrdGrpAuswahl.ItemIndex=abc\n", 2},
    };
    for (const auto &[text, choice] : cases)
        EXPECT_EQ(ImportSourceChoiceFromText(QString::fromUtf8(text)), choice) << text;

    test::TempDataRoot root;
    const QString ini = root.filePath("imppos.ini");
    // The file does not exist yet, which gives the same default as an empty one.
    EXPECT_EQ(ReadImportSourceChoice(ini), 2);
    ASSERT_TRUE(WriteImportSourceChoice(ini, 3));
    EXPECT_EQ(ReadImportSourceChoice(ini), 3);
}
