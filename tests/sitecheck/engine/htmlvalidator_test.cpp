/*
 * Runs THTMLValidator on small pages and compares its messages with expected ones, and tests what
 * surrounds it: the model read from a DTD, the message templates, the report, the stored options
 * and the list of DTD sources. The usual path is Check: BuiltIn supplies a model that is loaded
 * once and shared by the tests, a validator gets it together with the options, and Validate fills
 * a vector of messages. The last two tests generate or list pages and let onsgmls judge them too,
 * matching the findings by line; they are skipped where that program or its catalog is not
 * installed.
 */
#include "common/inifile.h"
#include "sitecheck/engine/dtdresources.h"
#include "sitecheck/engine/htmlvalidator.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <map>
#include <set>

using namespace vt;

namespace {

// Loads a DTD on first use and keeps the model until the program ends, so a validator may hold its
// address. The map inserts a null pointer for a new name, which is how first use is recognised.
// The reference is const because a change would reach the other tests.
const TValidationModel &BuiltIn(const char *name)
{
    static std::map<std::string, std::unique_ptr<TValidationModel>> models;
    auto &m = models[name];
    if (!m) {
        m = std::make_unique<TValidationModel>();
        m->LoadDTD(DtdResource(name));
    }
    return *m;
}

// Each call uses a new validator, so nothing carries over between pages. With the default name the
// messages begin with page.htm, the last part of the path.
std::vector<THTMLMessage> Check(std::string_view html, TValidatorOptions options, const char *dtd = "HTML_4",
                              const QString &name = QStringLiteral("/tmp/page.htm"))
{
    THTMLValidator v;
    v.Model = &BuiltIn(dtd);
    v.Options = options;
    std::vector<THTMLMessage> out;
    v.Validate(html, name, out);
    return out;
}

// Adds the attribute, positioning and end tag checks, which are off by default.
TValidatorOptions All()
{
    TValidatorOptions o;
    o.CompleteCheck();
    return o;
}

} // namespace

TEST(ValidationModel, NameGroupsAreSplitSortedAndKeepTheirAttributes)
{
    for (const char *dtd : {"HTML_1", "HTML_3_2", "HTML_4"}) {
        const TElemList &list = BuiltIn(dtd).Elements();
        // Guards the loop below, which would pass without checking anything if the DTD had given
        // no elements.
        ASSERT_GT(list.Count(), 40) << dtd;
        for (int i = 0; i < list.Count(); ++i) {
            const TElemDef *e = list.ItemAt(i);
            EXPECT_EQ(e->Name.find('|'), std::string::npos) << dtd << " " << e->Name;
            // Strictly less rules out duplicates as well as a wrong order, so an element declared
            // twice must have been merged into one entry.
            if (i > 0) {
                EXPECT_LT(list.ItemAt(i - 1)->Name, e->Name) << dtd;
            }
            for (int a = 1; a < e->Count(); ++a)
                EXPECT_LT(e->ItemAt(a - 1)->Name, e->ItemAt(a)->Name) << dtd << " " << e->Name;
        }
    }
    // HTML 3.2 declares the font-style and phrase elements as one group.
    const TValidationModel &m = BuiltIn("HTML_3_2");
    for (const char *name : {"TT", "I", "B", "EM", "STRONG", "CODE", "SUB", "SUP"})
        ASSERT_NE(m.FindElement(name), nullptr) << name;
    // Compares addresses, not content: the lookup ignores case and both spellings lead to one
    // definition.
    EXPECT_EQ(m.FindElement("tt"), m.FindElement("TT"));
    // HTML 4.0 declares the headings as a group with a shared attribute list.
    const TElemDef *h2 = BuiltIn("HTML_4").FindElement("H2");
    ASSERT_NE(h2, nullptr);
    EXPECT_NE(h2->FindByName("align"), nullptr);
    std::vector<std::string> names;
    TValidationModel::ValueNames(*h2->FindByName("align"), names);
    // The values are not in alphabetical order, unlike the attribute names checked above, so
    // sorting them would break this.
    EXPECT_EQ(names, (std::vector<std::string>{"left", "center", "right", "justify"}));
}

TEST(ValidationModel, MergingCopiesOnlyMissingAttributesAndAnyAllowsEveryChild)
{
    // A is declared with x alone and then again in a group that has x and y. It keeps its own
    // content model and gains y, hence two attributes; B and C come from the group, which makes
    // three elements.
    TValidationModel m;
    m.LoadDTD("<!ELEMENT A - - (#PCDATA)>\n<!ATTLIST A x CDATA #IMPLIED>\n"
              "<!ELEMENT (B|A|C) - - ANY>\n<!ATTLIST (B|A|C) x CDATA #IMPLIED y CDATA #IMPLIED>\n");
    const TElemDef *a = m.FindElement("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Count(), 2);
    EXPECT_EQ(a->Definition, "(#PCDATA)"); // a group of type ANY does not widen a declared model
    ASSERT_NE(m.FindElement("B"), nullptr);
    ASSERT_NE(m.FindElement("C"), nullptr);
    EXPECT_EQ(m.Elements().Count(), 3);

    TValidatorOptions o = All();
    THTMLValidator v;
    v.Model = &m;
    v.Options = o;
    std::vector<THTMLMessage> out;
    // On the first line B holds C and A, which ANY permits. On the second A holds B although its
    // model is (#PCDATA), and that draws the one message.
    v.Validate("<B><C>t</C><A>u</A></B>\n<A><B>w</B></A>\n", QStringLiteral("x.htm"), out);
    ASSERT_EQ(out.size(), 1u); // B allows anything; A allows only text
    EXPECT_EQ(out[0].Kind, mkPositioning);
    EXPECT_EQ(out[0].Line, 2);
}

TEST(ValidationModel, ChildrenAreAllowedThroughAnyChainOfOmissibleStartTags)
{
    // X holds A, whose start tag may be left out, A holds B likewise, and so
    // on for forty elements; B also leads back to A.
    std::string dtd = "<!ELEMENT X - - (A)>\n<!ELEMENT A O O (B)>\n<!ELEMENT B O O (E0|A)>\n";
    // Declares E0 to E39, each leading to the next. E39 leads to E40, which is declared separately
    // because its start tag is required.
    for (int i = 0; i < 40; ++i)
        dtd += "<!ELEMENT E" + std::to_string(i) + " O O (E" + std::to_string(i + 1) + ")>\n";
    dtd += "<!ELEMENT E40 - - (#PCDATA|Z)*>\n<!ELEMENT Z - - EMPTY>\n<!ELEMENT Y - - EMPTY>\n";
    TValidationModel m;
    m.LoadDTD(dtd);
    // Content has to gather what X can hold when start tags are left out: A, then B, then E0 and
    // on to E40. The way from B back to A is a cycle, which must not keep the search from ending.
    // X is missing from its own set because nothing leads back to it. Lookups ignore case, as with
    // x and b here.
    const TValidationModel::TElementFacts *x = m.Facts("x");
    ASSERT_NE(x, nullptr);
    for (const char *allowed : {"A", "b", "E0", "E39", "E40"})
        EXPECT_EQ(x->Content.count(allowed), 1u) << allowed;
    // E40's start tag is required: nothing leads on through it.
    for (const char *refused : {"X", "Y", "Z", "#PCDATA", "E41", ""})
        EXPECT_EQ(x->Content.count(refused), 0u) << refused;
    // Z is allowed inside E40 itself; for X it was refused because E40 cannot be implied.
    EXPECT_EQ(m.Facts("E40")->Content.count("Z"), 1u);
}

TEST(HTMLValidator, MessagesOfEveryKind)
{
    // The column is that of the ">" that ends the tag: "<blink>" has seven characters, so 2:7, and
    // "<p bogus=1>" gives 1:11. For a stray bracket it is the bracket itself. Lines count from 1
    // in these messages. A tag name appears as written, an attribute name in upper case. Misplaced
    // tags and stray brackets are warnings, so their error field is false.
    struct Case {
        const char *html;
        uint8_t kind;
        bool error;
        int line, col;
        const char *textEnd;
    } cases[] = {
        {"<html><body>\n<blink>x</blink>\n</body></html>", mkUnknownTag, true, 2, 7, "Unknown tag name: blink"},
        {"<p bogus=1>x</p>", mkUnknownAttribute, true, 1, 11, "Unknown attribute name: BOGUS"},
        {"<body>\n\n<li>x</li></body>", mkPositioning, false, 3, 4, "Possibly invalid tag positioning: li"},
        {"<p>x</b></p>", mkEndTag, true, 1, 8, "b"},
        {"<p>a > b</p>", mkBraces, false, 1, 6, "encountered"},
    };
    for (const Case &c : cases) {
        const auto out = Check(c.html, All());
        // Exactly one message, with all checks on: the unknown blink, for instance, must not be
        // reported a second time for its position. Stopping here also keeps out[0] from being read
        // when there is none.
        ASSERT_EQ(out.size(), 1u) << c.html;
        EXPECT_EQ(out[0].Kind, c.kind) << c.html;
        EXPECT_EQ(out[0].IsError, c.error) << c.html;
        EXPECT_EQ(out[0].Line, c.line) << c.html;
        EXPECT_EQ(out[0].Col, c.col) << c.html;
        EXPECT_TRUE(out[0].Text.endsWith(QString::fromUtf8(c.textEnd))) << out[0].Text.toStdString();
        EXPECT_TRUE(out[0].Text.startsWith(QStringLiteral("page.htm [%1:%2] ").arg(c.line).arg(c.col)))
            << out[0].Text.toStdString();
    }
}

// The one-pass filling must give what replace() and arg() give, for the
// templates of every language and for odd ones a translation might bring.
TEST(HTMLValidator, MessageTemplatesFillAsArgDoes)
{
    const QString templates[] = {
        QStringLiteral(" [%1:%2] Error: %3"), QStringLiteral(" [%1:%2] Fehler: %3%4"),
        QStringLiteral("%3 (%4) at %2/%1, again %3"), QStringLiteral("%1%2%3%4"), QStringLiteral("100% [%1:%2] %3"),
        QStringLiteral("[%10:%2] %3"), QStringLiteral("[%1:%2] %4 only"), QStringLiteral("[%1:%2] %3 %5"),
        QStringLiteral("%%1 %2 %3"), QStringLiteral("%L3 %1"), QStringLiteral("no places"), QString(),
        QStringLiteral("[%1:%2] %3%"),
    };
    // An empty second part and a null one differ: the empty string still fills a place, the null
    // one means that there is no second part. The row that contains markers itself shows that
    // inserted text must not be filled in turn.
    const QString parts[][2] = {
        {QStringLiteral("Unknown tag name: "), QStringLiteral("blink")},
        {QStringLiteral("%1 and %2"), QStringLiteral("%3%4")},
        {QStringLiteral("x"), QStringLiteral("")},
        {QStringLiteral("y"), QString()},
    };
    for (const QString &t : templates) {
        TMessageTemplate m;
        m.Prepare(t);
        for (const auto &p : parts) {
            QString expected = t;
            // Line and column go in by plain replacement, so "%10" becomes "120". After that, arg
            // serves the lowest number left: in "[%1:%2] %4 only" the first part goes to %4. In
            // "%%1 %2 %3" the replacement makes a new marker, "%12 7 %3", so the first part goes
            // to %3 and the second, if there is one, to %12.
            expected.replace(QLatin1String("%1"), QStringLiteral("12")).replace(QLatin1String("%2"), QStringLiteral("7"));
            // The label is put in front after the filling, so a "%" in a document name is not
            // taken for a marker.
            expected = QStringLiteral("page.htm") + (p[1].isNull() ? expected.arg(p[0]) : expected.arg(p[0], p[1]));
            EXPECT_EQ(m.Fill(QStringLiteral("page.htm"), 12, 7, p[0], p[1]), expected)
                << t.toStdString() << " / " << p[0].toStdString();
        }
    }
}

TEST(HTMLValidator, ChecksFollowTheirSwitches)
{
    // The page below has an unknown attribute, an end tag without a start and an li directly in
    // the body; none of the three belongs to the default checks.
    TValidatorOptions quick; // defaults: tag names and braces only
    EXPECT_TRUE(Check("<p bogus>x</b></p><body><li>y</li></body>", quick).empty());
    // A declared bare attribute in lower case is fine; an unknown element is
    // not looked into when its own check is off.
    EXPECT_TRUE(Check("<table border><tr><td nowrap>x</td></tr></table>", All(), "HTML_3_2").empty());
    TValidatorOptions noTags = All();
    // Attribs stays on, yet the bogus attribute must go unreported: an element without a
    // definition has no attribute list to compare with.
    noTags.TagName = false;
    EXPECT_TRUE(Check("<blink bogus=1>x</blink>", noTags).empty());
    // The other three switches are off by default, so clearing these two leaves no check on,
    // although the page has an unknown tag, a stray bracket and an unmatched end tag.
    TValidatorOptions none;
    none.TagName = none.Braces = false;
    EXPECT_TRUE(Check("<blink>a > b</x></blink>", none).empty());
}

TEST(HTMLValidator, DocumentLabels)
{
    // A web address is kept whole with its escapes decoded, whereas a file URL or a local path,
    // even one with backslashes, is cut down to the file name.
    EXPECT_EQ(THTMLValidator::DocumentLabel(QStringLiteral("http://example.com/a%20b.htm")),
              QStringLiteral("http://example.com/a b.htm"));
    EXPECT_EQ(THTMLValidator::DocumentLabel(QStringLiteral("file:///home/u/site/x%20y.html")),
              QStringLiteral("x y.html"));
    EXPECT_EQ(THTMLValidator::DocumentLabel(QStringLiteral("C:\\web\\index.htm")), QStringLiteral("index.htm"));
}

TEST(HTMLValidator, ReportData)
{
    const QString none = QStringLiteral("No errors or warnings");
    const QString url = QStringLiteral("<p>URL:&nbsp;<a href=\"%1\">%2</a>:<br>");
    // Without messages the text for that case becomes a paragraph and gets a full stop; the
    // heading template is not used.
    auto empty = ValidatorReportData({}, none, url);
    EXPECT_EQ(empty.Errors, 0);
    EXPECT_EQ(empty.Details, QStringLiteral("<p>No errors or warnings.</p>"));

    std::vector<THTMLMessage> msgs;
    THTMLValidator v;
    v.Model = &BuiltIn("HTML_4");
    v.Options = All();
    // Validate appends, so three calls collect in one vector: an unknown tag and a stray bracket,
    // then an unknown attribute, then an unknown tag. That makes four messages, three of them
    // errors, under three document headings.
    v.Validate("<x-a>1</x-a>\n<p>a > b</p>", QStringLiteral("http://h/a.htm"), msgs);
    v.Validate("<p onfoo=\"%1\">1</p>", QStringLiteral("http://h/<b>%3.htm"), msgs);
    // The "%2" in this name looks like the second marker of url. Filling the two markers one after
    // the other would put the link text into the middle of the address.
    v.Validate("<y>x</y>", QStringLiteral("http://h/a%2Fb.html"), msgs);
    ASSERT_EQ(msgs.size(), 4u);
    const auto data = ValidatorReportData(msgs, none, url);
    EXPECT_EQ(data.Errors, 3);
    EXPECT_EQ(data.Warnings, 1);
    EXPECT_EQ(data.Details.count(QStringLiteral("<p>URL:")), 3);
    EXPECT_EQ(data.Details.count(QStringLiteral("</p>\n")), 3);
    // Placeholders written in a name stay as written.
    EXPECT_TRUE(data.Details.contains(
        QStringLiteral("<a href=\"http://h/a%2Fb.html\">http://h/a%2Fb.html</a>:<br>\n")));
    EXPECT_TRUE(data.Details.startsWith(QStringLiteral("<p>URL:&nbsp;<a href=\"http://h/a.htm\">http://h/a.htm</a>")));
    // The link text is escaped for HTML, so the <b> in the name cannot act as markup; the next
    // check makes sure that no raw copy is left elsewhere, such as in the href or in a message.
    EXPECT_TRUE(data.Details.contains(QStringLiteral("http://h/&lt;b&gt;%3.htm")));
    EXPECT_FALSE(data.Details.contains(QStringLiteral("<b>")));
    EXPECT_TRUE(data.Details.contains(QStringLiteral("[1:5] Error: Unknown tag name: x-a<br>\n")));
}

TEST(ValidatorOptions, StoredInCheckIni)
{
    // A store without entries gives the defaults, the same switch settings that QuickCheck has to
    // restore at the end.
    IniFile ini;
    TValidatorOptions o = ReadValidatorOptions(ini);
    EXPECT_TRUE(o.TagName && o.Braces && !o.Attribs && !o.Dispos && !o.EndTags);
    EXPECT_EQ(o.CustomDTDDir, QStringLiteral("."));
    o.CompleteCheck();
    o.HTMLVersion = QStringLiteral("HTML_3_2");
    WriteValidatorOptions(ini, o);
    // One stored key is checked literally, because the round trip below would still pass if
    // reading and writing changed a key together, and files written earlier would then lose their
    // settings.
    EXPECT_TRUE(ini.valueExists(QStringLiteral("ValidatorOptions"), QStringLiteral("ckbDispos.Checked")));
    const TValidatorOptions back = ReadValidatorOptions(ini);
    EXPECT_TRUE(back.Attribs && back.Dispos && back.EndTags);
    EXPECT_EQ(back.HTMLVersion, QStringLiteral("HTML_3_2"));
    // Called on options with everything on, so it has to switch three checks off and not just
    // leave the defaults alone.
    o.QuickCheck();
    EXPECT_TRUE(o.TagName && o.Braces && !o.Attribs && !o.Dispos && !o.EndTags);
}

TEST(DtdSources, CustomDtdIsReplacedRefusedWhenHugeAndFallsBackWhenGone)
{
    QTemporaryDir dir;
    // Three built-in DTDs take places 0 to 2, and 2 is the fallback for an empty name or a file
    // that does not exist. Place 3 belongs to a single custom DTD.
    TDtdSources s;
    ASSERT_EQ(s.Count(), 3);
    EXPECT_EQ(s.Resolve(QString()), 2);
    EXPECT_EQ(s.Resolve(QStringLiteral("HTML_3_2")), 1);
    const QString a = dir.filePath(QStringLiteral("a.dtd")), b = dir.filePath(QStringLiteral("b.dtd"));
    for (const QString &p : {a, b}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<!ELEMENT X - - ANY>");
    }
    // Resolving a path that is not listed yet adds it. The next custom file then takes over the
    // same place, so the count stays at 4.
    EXPECT_EQ(s.Resolve(a), 3);
    EXPECT_TRUE(s.AddCustomDTD(b));
    EXPECT_EQ(s.Count(), 4);
    EXPECT_EQ(s.Name(3), b);
    EXPECT_EQ(s.Resolve(dir.filePath(QStringLiteral("gone.dtd"))), 2);

    const QString huge = dir.filePath(QStringLiteral("huge.dtd"));
    QFile f(huge);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One byte over the limit is enough to be refused, and resize reaches that length without the
    // test having to write the data.
    ASSERT_TRUE(f.resize(TDtdSources::kMaxCustomSize + 1));
    f.close();
    QString error;
    EXPECT_FALSE(s.AddCustomDTD(huge, &error));
    EXPECT_FALSE(error.isEmpty());
    // The refused file must leave the custom place as it was, and so must the failed lookup of
    // gone.dtd before it.
    EXPECT_EQ(s.Name(3), b);
}

// ---------------------------------------------------------------------------
// OpenSP as the oracle: generated pages with every element of a DTD and every
// declared attribute plus bogus ones, checked by onsgmls against the W3C
// catalog (the same DTD files the program embeds) and by our validator.

namespace {

const char *PublicId(const std::string &dtd)
{
    if (dtd == "HTML_1")
        return "-//IETF//DTD HTML 2.0//EN";
    if (dtd == "HTML_3_2")
        return "-//W3C//DTD HTML 3.2 Final//EN";
    return "-//W3C//DTD HTML 4.0 Transitional//EN";
}

// SCRIPT and STYLE hold CDATA, which the two readers end differently; the
// document's frame elements are written once by the page itself.
const std::set<std::string> kSkipped{"SCRIPT", "STYLE", "HTML", "HEAD", "BODY", "TITLE", "PLAINTEXT", "XMP",
                                     "LISTING"};

// The line feed gives each element a line of its own, so a line number is enough to tell which
// element and attribute a message is about. An EMPTY element gets neither text nor end tag, as
// either would be an error of its own. A null definition is for made-up elements, which are
// written with content.
std::string Element(const TElemDef *e, const std::string &name, const std::string &attrs)
{
    const bool empty = e && e->ElemType == etEmpty;
    return "<" + name + attrs + ">" + (empty ? std::string() : "x</" + name + ">") + "\n";
}

std::string Page(const std::string &dtd, const std::string &body)
{
    return std::string("<!DOCTYPE HTML PUBLIC \"") + PublicId(dtd) + "\">\n"
           "<HTML><HEAD><TITLE>t</TITLE></HEAD><BODY>\n" + body + "</BODY></HTML>\n";
}

// Every element of the model with each declared attribute and a bogus one,
// one per line, and made-up elements.
std::string AttributePage(const TValidationModel &m, const std::string &dtd)
{
    std::string body;
    const TElemList &list = m.Elements();
    for (int i = 0; i < list.Count(); ++i) {
        const TElemDef *e = list.ItemAt(i);
        if (kSkipped.count(e->Name))
            continue;
        body += Element(e, e->Name, "");
        // The value "a" does not suit attributes that take, say, a number or a fixed list of
        // words, but the comparison made with this page looks just at unknown names, so such
        // errors do no harm.
        for (int a = 0; a < e->Count(); ++a)
            body += Element(e, e->Name, " " + e->ItemAt(a)->Name + "=\"a\"");
        body += Element(e, e->Name, " bogusattr=\"a\"");
    }
    // Attributes of an unknown element are not looked into (onsgmls reports them).
    for (const char *made : {"XFOO", "BLINKY", "FOOBAR", "NOTATAG"})
        body += Element(nullptr, made, "");
    return Page(dtd, body);
}

// Lines are the common key, since the two programs word their messages differently. Sets drop
// repeats. errorLines takes every error of onsgmls, also those that fit neither of the first two
// sets; for our own findings it stays empty.
struct Findings {
    std::set<int> unknownTags;
    std::set<std::pair<int, std::string>> unknownAttrs;
    std::set<int> errorLines;
    QString report;
};

// Writes the page to path, runs onsgmls on it and sorts the errors it prints. If the file cannot
// be opened or the program does not start, the result is empty and looks like a page without
// errors, so a caller needs some case in which errors must appear.
Findings Onsgmls(const QString &onsgmls, const QString &catalog, const QString &path, const std::string &page)
{
    Findings theirs;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return theirs;
    f.write(page.data(), qint64(page.size()));
    // Closing writes out buffered data, which the other process has to find in the file.
    f.close();
    QProcess p;
    // Option -s suppresses the normal output, and -E0 lifts the limit on errors: a page with a
    // bogus attribute for each element could otherwise be given up early, leaving its later lines
    // unjudged.
    p.start(onsgmls, {QStringLiteral("-s"), QStringLiteral("-E0"), QStringLiteral("-c"), catalog, path});
    p.waitForFinished(60000);
    theirs.report = QString::fromUtf8(p.readAllStandardError());
    // Expects program, file, line, column and the letter E, separated by colons, so warnings and
    // other lines are passed over. The path must not contain a colon, or the line number would not
    // be found.
    static const QRegularExpression line(QStringLiteral("^\\S*onsgmls:[^:]*:(\\d+):\\d+:E: (.*)$"));
    static const QRegularExpression undefined(QStringLiteral("^element \"([^\"]+)\" undefined"));
    static const QRegularExpression noAttr(QStringLiteral("^there is no attribute \"([^\"]+)\""));
    for (const QString &l : theirs.report.split(QLatin1Char('\n'))) {
        const auto m = line.match(l);
        if (!m.hasMatch())
            continue;
        const int n = m.captured(1).toInt();
        const QString what = m.captured(2);
        theirs.errorLines.insert(n);
        // An error that matches neither pattern, such as a misplaced element, is kept by its line
        // number alone.
        if (undefined.match(what).hasMatch())
            theirs.unknownTags.insert(n);
        else if (const auto a = noAttr.match(what); a.hasMatch())
            theirs.unknownAttrs.insert({n, a.captured(1).toStdString()});
    }
    return theirs;
}

} // namespace

// Unknown elements and attributes do not depend on where they stand: one page
// per DTD, compared both ways. Positioning and end tags do, and SGML infers
// omitted tags after the first misplaced one: one small page per element,
// and every message of ours must meet an error of onsgmls on its line.
TEST(HTMLValidatorOracle, AgreesWithOnsgmls)
{
    const QString onsgmls = QStandardPaths::findExecutable(QStringLiteral("onsgmls"));
    const QString catalog = QStringLiteral("/usr/share/xml/w3c-sgml-lib/schema/dtd/sgml.soc");
    if (onsgmls.isEmpty() || !QFile::exists(catalog))
        GTEST_SKIP() << "onsgmls (opensp) or w3c-sgml-lib missing";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.html"));
    for (const std::string dtd : {"HTML_1", "HTML_3_2", "HTML_4"}) {
        const TValidationModel &model = BuiltIn(dtd.c_str());
        const std::string page = AttributePage(model, dtd);
        const Findings theirs = Onsgmls(onsgmls, catalog, path, page);
        // The page contains made-up elements, so an empty set means that onsgmls did not run or
        // that its output was not understood.
        ASSERT_FALSE(theirs.unknownTags.empty()) << dtd << ": " << theirs.report.left(2000).toStdString();
        Findings ours;
        for (const THTMLMessage &msg : Check(page, All(), dtd.c_str())) {
            // Taking the section after the last ": " cuts the message down to the attribute name,
            // for example BOGUSATTR, the form in which onsgmls gives it.
            if (msg.Kind == mkUnknownTag)
                ours.unknownTags.insert(msg.Line);
            else if (msg.Kind == mkUnknownAttribute)
                ours.unknownAttrs.insert({msg.Line, msg.Text.section(QStringLiteral(": "), -1).toStdString()});
        }
        EXPECT_EQ(ours.unknownTags, theirs.unknownTags) << dtd;
        // Compared entry by entry in both directions, so a failure tells which of the two stands
        // alone with its finding.
        for (const auto &[line, name] : ours.unknownAttrs)
            EXPECT_TRUE(theirs.unknownAttrs.count({line, name})) << dtd << ": only we: " << line << " " << name;
        for (const auto &[line, name] : theirs.unknownAttrs)
            EXPECT_TRUE(ours.unknownAttrs.count({line, name})) << dtd << ": only onsgmls: " << line << " " << name;

        // Counts our positioning warnings, so that the check after the loop can tell a real
        // comparison from one that had nothing to compare.
        int positioned = 0;
        const TElemList &list = model.Elements();
        for (int i = 0; i < list.Count(); ++i) {
            const TElemDef *e = list.ItemAt(i);
            if (kSkipped.count(e->Name))
                continue;
            const std::string single = Page(dtd, Element(e, e->Name, "") + "<P>x</" + e->Name + "></P>\n");
            const auto messages = Check(single, All(), dtd.c_str());
            // Pages that draw no message from us are not given to onsgmls, so this part goes one
            // way: it finds messages too many, not messages that are missing.
            if (messages.empty())
                continue;
            const Findings errors = Onsgmls(onsgmls, catalog, path, single);
            for (const THTMLMessage &msg : messages) {
                positioned += msg.Kind == mkPositioning;
                if (msg.Kind == mkPositioning || msg.Kind == mkEndTag) {
                    EXPECT_TRUE(errors.errorLines.count(msg.Line))
                        << dtd << ": we say " << msg.Text.toStdString() << ", onsgmls says nothing on that line";
                }
            }
        }
        EXPECT_GT(positioned, 5) << dtd;
    }
}

// The parser leaves open what SGML closes, and an omitted start tag opens an
// element the page never names: positions the DTD allows that way draw no
// warning, misplaced elements still do, as onsgmls judges the same pages.
TEST(HTMLValidatorOracle, PositionsThroughOmittedTagsAsOnsgmlsJudgesThem)
{
    const QString onsgmls = QStandardPaths::findExecutable(QStringLiteral("onsgmls"));
    const QString catalog = QStringLiteral("/usr/share/xml/w3c-sgml-lib/schema/dtd/sgml.soc");
    if (onsgmls.isEmpty() || !QFile::exists(catalog))
        GTEST_SKIP() << "onsgmls (opensp) or w3c-sgml-lib missing";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.html"));
    // The field valid is the verdict expected from both programs. Pages with omitted tags stand
    // next to misplaced ones, so neither warning about everything nor staying silent would pass.
    struct Case {
        const char *dtd;
        const char *body;
        bool valid;
    } cases[] = {
        {"HTML_4", "<TABLE>\n<TR><TD>x</TD></TR>\n</TABLE>", true},    // TBODY's start tag left out
        {"HTML_4", "<TABLE><TR><TH>a<TD>b</TABLE>", true},             // TH ended by TD
        {"HTML_4", "<DL><DT>a<DD>b<DL><DT>c<DD>d</DL><DT>e<DD>f</DL>", true},
        {"HTML_4", "<P>a <INS>b</INS> c</P>", true},                   // BODY's inclusion
        {"HTML_4", "<UL><LI>a<P>b<LI>c</UL>", true},
        {"HTML_3_2", "<TABLE><TR><TD>x<TR><TD>y</TABLE>", true},
        {"HTML_4", "<TABLE><TD>x</TD></TABLE>", false},                // TR's start tag is required
        {"HTML_4", "<UL><B>x</B></UL>", false},
        {"HTML_4", "<DL><DT>a<LI>b</DL>", false},
        {"HTML_4", "<P>a<TD>b</TD></P>", false},
    };
    for (const Case &c : cases) {
        const std::string page = Page(c.dtd, std::string(c.body) + "\n");
        const Findings theirs = Onsgmls(onsgmls, catalog, path, page);
        // The table is held against onsgmls before our validator is, so a wrong entry in valid
        // shows up as a failure of its own.
        EXPECT_EQ(theirs.errorLines.empty(), c.valid) << c.body << "\n" << theirs.report.toStdString();
        int warnings = 0;
        for (const THTMLMessage &msg : Check(page, All(), c.dtd))
            warnings += msg.Kind == mkPositioning;
        // Just positioning warnings were counted, so a message of another kind does not make a
        // page invalid here.
        EXPECT_EQ(warnings == 0, c.valid) << c.dtd << ": " << c.body;
    }
}
