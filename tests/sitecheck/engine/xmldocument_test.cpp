// The document side of the DTD reader: the parts of small XML documents as
// the scanner's events report them.
#include "sitecheck/engine/xmlscanner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

using namespace vt;

namespace {

// Writes a list as "(name=value:K,...)" and an empty one as nothing, so a tag without attributes
// shows just its name.
std::string Attrs(const TAttrList &list)
{
    static const char kKinds[] = {'N', 'I', 'F', 'D'};
    std::string s;
    for (int i = 0; i < list.Count(); ++i) {
        const TAttr *a = list.ItemAt(i);
        s += std::string(s.empty() ? "(" : ",") + a->Name + "=" + a->Value + ":" + kKinds[a->ValueType];
    }
    return s.empty() ? s : s + ")";
}

// Connects every document event and writes what it reports, "|" between parts.
struct Trace {
    // Kept as a member, and before the scanner, so that the pointer handed to LoadText stays valid
    // through later runs and until the scanner is gone.
    std::string text;
    TXmlScanner scanner;
    std::string out;

    explicit Trace(std::string t, bool normalize = true) : text(std::move(t))
    {
        // The handlers copy this lambda, and with it the pointer to this object. A copied or moved
        // Trace would still write to the old one.
        auto add = [this](const std::string &s) { out += (out.empty() ? "" : "|") + s; };
        scanner.OnXmlProlog = [add](TXmlScanner &, const std::string &v, const std::string &e, bool standalone) {
            add("prolog " + v + "/" + e + "/" + (standalone ? "yes" : "no"));
        };
        scanner.OnComment = [add](TXmlScanner &, const std::string &c) { add("comment " + c); };
        scanner.OnPI = [add](TXmlScanner &, const std::string &target, const std::string &content,
                             const TAttrList &attrs) { add("pi " + target + "[" + content + "]" + Attrs(attrs)); };
        scanner.OnDtdRead = [add](TXmlScanner &, const std::string &root) { add("dtd " + root); };
        scanner.OnStartTag = [add](TXmlScanner &, const std::string &name, const TAttrList &attrs) {
            add("start " + name + Attrs(attrs));
        };
        scanner.OnEmptyTag = [add](TXmlScanner &, const std::string &name, const TAttrList &attrs) {
            add("empty " + name + Attrs(attrs));
        };
        scanner.OnEndTag = [add](TXmlScanner &, const std::string &name) { add("end " + name); };
        scanner.OnContent = [add](TXmlScanner &, const std::string &c) { add("text " + c); };
        scanner.OnCData = [add](TXmlScanner &, const std::string &c) { add("cdata " + c); };
        scanner.LoadText(text.c_str());
        // Normalize acts during the walk and not while loading, so a test can change it and run
        // the same text again.
        scanner.Parser.Normalize = normalize;
        scanner.Run();
    }
};

struct Case {
    const char *name;
    const char *document;
    const char *events;
};

// Some expectations are easy to misread. "&#RE;" is a line end that collapses into a blank, and
// "&#;" vanishes. The fixed value "fx" wins over "other", and NMTOKENS values are trimmed while
// CDATA ones keep their blanks. Attributes appear in name order, so "flag" precedes "k". In the
// redeclared entity, the first use still reads its old text to the end and gives "after", and the
// second use gives the new text.
const Case kCases[] = {
    {"prolog", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\n<r/>",
     "prolog 1.0/ISO-8859-1/yes|empty r"},
    {"stylesheet instruction is no prolog", "<?xml-stylesheet href=\"s.css\"?><r></r>",
     "pi xml-stylesheet[href=\"s.css\"](href=s.css:N)|start r|end r"},
    {"tags and text", "<a x='1' y=\"2  3\">hi  &amp;\n &lt;b&gt;</a>", "start a(x=1:N,y=2  3:N)|text hi & <b>|end a"},
    {"comment and instruction", "<!-- note --><?target k=\"v\" flag?>",
     "comment  note |pi target[k=\"v\" flag](flag=flag:N,k=v:N)"},
    {"cdata is not decoded", "<![CDATA[<x>&amp;]]>", "cdata <x>&amp;"},
    {"character references", "<p>&#65;&#x42;&#X43;&#RE;x &unknown; & bare &#;</p>",
     "start p|text ABC x &unknown; & bare|end p"},
    {"quoted greater-than inside a tag", "<a t=\"x>y\" u='/'>z</a >", "start a(t=x>y:N,u=/:N)|text z|end a"},
    {"entity text read in place, markup included",
     "<!DOCTYPE r [<!ENTITY e \"in <b>bold</b> text\">]><r>a &e; z</r>",
     "dtd r|start r|text a in|start b|text bold|end b|text text z|end r"},
    {"declared defaults, fixed and implied values",
     "<!DOCTYPE d [<!ATTLIST d a CDATA \"def\" f CDATA #FIXED \"fx\" i CDATA #IMPLIED n NMTOKENS #IMPLIED>]>"
     "<d i=\" v  w \" f=\"other\" n=\"  a \n b \"/>",
     "dtd d|empty d(a=def:D,f=fx:F,i= v  w :I,n=a b:I)"},
    {"element names match ignoring case", "<!DOCTYPE d [<!ELEMENT D - - ANY><!ATTLIST D lang CDATA \"en\">]><d></d>",
     "dtd d|start d(lang=en:D)|end d"},
    {"entities in attribute values are decoded once",
     "<!DOCTYPE d [<!ENTITY co \"A&amp;#66;\">]><d v=\"&co;&amp;&#67;&nope;\" />",
     "dtd d|empty d(v=A&amp;#66;&C&nope;:N)"},
    {"external entities stay unopened",
     "<!DOCTYPE r SYSTEM \"/etc/hostname\" [<!ENTITY ext SYSTEM \"/etc/hostname\">]><r>&ext;</r>",
     "dtd r|start r|text &ext;|end r"},
    {"an entity redeclared while its text is read",
     "<!DOCTYPE r [<!ENTITY e \"<!ENTITY e 'zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz'>after\">]><r>&e;&e;</r>",
     "dtd r|start r|text afterzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz|end r"},
    {"text cut short", "<a x=\"open", "start a(x=open:N)"},
    {"empty tag names", "<></>x", "start |end |text x"},
};

TEST(XmlDocument, EventsOfSmallDocuments)
{
    for (const Case &c : kCases)
        EXPECT_EQ(Trace(c.document).out, c.events) << c.name;
}

TEST(XmlDocument, PrologValuesAndWhitespace)
{
    // With normalizing off, the blanks between tags are reported as text of their own. The second
    // walk below turns it on, and those parts disappear.
    Trace t("<?xml version=\"1.1\" encoding=\"ISO-8859-1\"?><!DOCTYPE top><top>\n  <i> a  b </i>\n</top>", false);
    EXPECT_EQ(t.out, "prolog 1.1/ISO-8859-1/no|dtd top|start top|text \n  |start i|text  a  b |end i|text \n|end top");
    const TXmlParser &p = t.scanner.Parser;
    EXPECT_EQ(p.XmlVersion, "1.1");
    EXPECT_EQ(p.XmlEncoding, "ISO-8859-1");
    EXPECT_FALSE(p.XmlStandalone);
    EXPECT_EQ(p.DocTypeName, "top");
    EXPECT_EQ(p.CurrentEncoding, "ISO-8859-1");

    // A second walk gives the same parts; the declaration is read once.
    t.out.clear();
    t.scanner.Parser.Normalize = true;
    t.scanner.Run();
    EXPECT_EQ(t.out, "prolog 1.1/ISO-8859-1/no|dtd top|start top|start i|text a b|end i|end top");

    // Loading again forgets the prolog.
    t.scanner.LoadText("<x/>");
    t.scanner.Run();
    // The new text has no prolog, so an empty version shows that nothing was carried over from the
    // first document.
    EXPECT_EQ(t.scanner.Parser.XmlVersion, "");
    EXPECT_EQ(t.scanner.Parser.DocTypeName, "");
}

TEST(XmlDocument, Utf8BecomesSingleByteText)
{
    // é is U+00E9; € (U+20AC) and 😀 (U+1F600) have no single byte and become 0x80 once each.
    const std::string body = "<t a=\"\xC3\xA9\xE2\x82\xAC\">\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80&#233;\xFFz</t>";
    // A prolog without an encoding means UTF-8, so bytes are converted. The stray 0xFF is not
    // valid UTF-8 and also becomes 0x80, while "&#233;" gives 0xE9 directly.
    Trace utf8("<?xml version=\"1.0\"?>" + body);
    EXPECT_EQ(utf8.out, "prolog 1.0//no|start t(a=\xE9\x80:N)|text \xE9\x80\x80\xE9\x80z|end t");
    Trace latin1("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>" + body);
    // The declared encoding is already a single-byte one, so the same bytes pass through
    // untouched.
    EXPECT_NE(latin1.out.find("text \xC3\xA9\xE2\x82\xAC"), std::string::npos);
    Trace none(body); // no prolog: the bytes pass unchanged
    EXPECT_NE(none.out.find("start t(a=\xC3\xA9\xE2\x82\xAC:N)"), std::string::npos);

    TXmlScanner s;
    std::string seen;
    // The handler gets each run of raw text separately. "x&amp;y" calls it for "x" and for "y",
    // and the decoded "&" goes around it, which makes the content "T&T".
    s.OnTranslateEncoding = [&](TXmlScanner &, const std::string &encoding, std::string_view text) {
        seen += encoding + ":" + std::string(text) + ";";
        return std::string("T");
    };
    s.OnContent = [&](TXmlScanner &, const std::string &c) { seen += "=" + c; };
    s.LoadText("<?xml version='1.0' encoding='UTF-16'?><a>x&amp;y</a>");
    s.Run();
    EXPECT_EQ(seen, "UTF-16:x;UTF-16:y;=T&T");
}

TEST(XmlDocument, ExternalEntitiesThroughTheScannersLoader)
{
    TXmlScanner s;
    std::string asked;
    // Returning an empty pointer refuses the entity, and "&gone;" then stays in the text as
    // written.
    s.OnLoadExternal = [&](TXmlScanner &, const std::string &system, const std::string &pub, const std::string &) {
        asked += system + "/" + pub + ";";
        auto parser = std::make_unique<TXmlParser>();
        // This declares version 9 to show that an external prolog does not overwrite the
        // document's own 1.0.
        if (system == "part.xml")
            parser->ReadBuffer("<?xml version='9' encoding='ISO-8859-1'?><i>inner \xC3\xA9</i>");
        else if (system == "doc.dtd")
            parser->ReadBuffer("junk <!ENTITY fromdtd 'D'><!ENTITY local 'external loses'>");
        else
            return std::unique_ptr<TXmlParser>();
        return parser;
    };
    std::string out;
    s.OnContent = [&](TXmlScanner &, const std::string &c) { out += "[" + c + "]"; };
    s.OnStartTag = [&](TXmlScanner &, const std::string &n, const TAttrList &) { out += "<" + n + ">"; };
    const std::string doc = "<?xml version='1.0'?><!DOCTYPE r PUBLIC 'pub' 'doc.dtd' ["
                            "<!ENTITY local 'L'><!ENTITY part SYSTEM 'part.xml'><!ENTITY gone SYSTEM 'none'>]>"
                            "<r>&part; \xC3\xA9 &fromdtd;&local;&gone;</r>";
    s.LoadText(doc.c_str());
    s.Run();
    // The external subset is asked for first, with its public identifier. The entities follow in
    // the order in which the text uses them.
    EXPECT_EQ(asked, "doc.dtd/pub;part.xml/;none/;");
    // The external text has its own encoding; the document's comes back after it.
    // A general entity of the external subset, read last, replaces the internal one.
    EXPECT_EQ(out, "<r><i>[inner \xC3\xA9][\xE9 Dexternal loses&gone;]");
    EXPECT_EQ(s.Parser.XmlVersion, "1.0");
}

TEST(XmlDocument, SelfReferencingEntitiesEnd)
{
    // Each reading of "a" adds one x before it refers to itself, while each reading of "b" asks
    // for four more, so both depth and breadth have to be limited.
    Trace t("<!DOCTYPE r [<!ENTITY a \"x&a;\"><!ENTITY b \"&b;&b;&b;&b;\">]><r>&a;|&b;</r>");
    // The last part is "|end r", six characters long. The walk must return to the document after
    // giving up on the entities, not simply stop.
    ASSERT_EQ(t.out.rfind("|end r"), t.out.size() - 6);
    EXPECT_NE(t.out.find("xxxxxxxx"), std::string::npos);
    EXPECT_LT(t.out.size(), 16u << 20); // bounded by the walk's entity budget
}

TEST(XmlDocument, DeclarationCutShortInsideAnEntityEnds)
{
    // An attribute list cut short at the end of an external entity that holds
    // a document type declaration, read again through a self-reference: the
    // walk used to go back to the declaration's start for ever.
    const std::string doc = "\">\n<!DOCTYPE doc SYSTEM \"db> &#2;\">\n<<r>]]>&e; &ext;>><!DOCTYPE[<!ENTITYext "
                            "SYSTEM\"x\"><!ATTLIST";
    // The loader serves the second half of the document, which again contains references and a
    // declaration that is cut off.
    const std::string external = doc.substr(doc.size() / 2);
    TXmlScanner s;
    int opened = 0;
    s.OnLoadExternal = [&](TXmlScanner &, const std::string &, const std::string &, const std::string &) {
        auto parser = std::make_unique<TXmlParser>();
        // After 64 openings the loader hands out parsers with no text, so endless loading cannot
        // be what keeps the walk going.
        if (++opened <= 64)
            parser->ReadBuffer(external.c_str());
        return parser;
    };
    // The same declaration met over and over stops the walk from outside.
    int declarations = 0;
    s.OnDtdRead = [&](TXmlScanner &, const std::string &) {
        // An exception thrown in a handler leaves Run, which turns an endless loop into a failed
        // check instead of a test that hangs.
        if (++declarations > 1000)
            throw std::runtime_error("the walk does not move on");
    };
    s.LoadText(doc.c_str());
    EXPECT_NO_THROW(s.Run());
    // Without at least one declaration the counter above would have guarded nothing.
    EXPECT_GT(declarations, 0);
}

} // namespace
