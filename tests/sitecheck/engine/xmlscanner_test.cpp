/*
 * Feeds small DTD texts to TXmlScanner and checks what its Parser then holds: elements with their
 * content models, attributes, entities, notations and marked sections. The Dtd helper loads and
 * runs a text in its constructor, so a test body goes straight to lookups; tests that need events,
 * files or special buffers drive a scanner themselves, setting handlers first, then loading, then
 * calling Run(). Content() and Joined() turn name lists into one comma-separated string, and
 * ElementNames() splits grouped entries such as "OL|UL". The last two tests run the built-in HTML
 * DTDs and texts made to loop, explode or end early.
 */
#include "sitecheck/engine/dtdresources.h"
#include "sitecheck/engine/xmlscanner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace vt;

namespace {

// The scanner reads its text in place, so a test keeps the text alive.
struct Dtd {
    // The order of these two members matters: text is built first and destroyed last, so the
    // scanner's pointer into it holds for the scanner's whole life. The text must not be changed
    // after construction either.
    std::string text;
    TXmlScanner scanner;

    // The walk is over when the constructor returns. A handler set afterwards sees nothing of it,
    // which is why tests of first-run events build their own scanner.
    explicit Dtd(std::string t) : text(std::move(t))
    {
        scanner.LoadText(text.c_str());
        scanner.Run();
    }
    TXmlParser &P() { return scanner.Parser; }
    TElemDef *Elem(const char *name) { return P().ElementList.FindElement(name); }
    TAttrDef *Attr(const char *elem, const char *attr)
    {
        TElemDef *e = Elem(elem);
        return e ? e->FindByName(attr) : nullptr;
    }
};

// The comma is set only when s already holds text, so an empty first name leaves no trace: {"",
// "B"} gives "B", not ",B".
std::string Joined(const std::vector<std::string> &names)
{
    std::string s;
    for (const auto &n : names)
        s += (s.empty() ? "" : ",") + n;
    return s;
}

// A missing element gives the same empty string as one without content names, so
// ElementDeclarations asserts that the element exists before it compares.
std::string Content(TElemDef *e)
{
    std::vector<std::string> names;
    if (e)
        e->ContentNames(names);
    return Joined(names);
}

// Every name of every element entry, name groups split.
std::set<std::string> ElementNames(const TElemList &list)
{
    // A set, so that a name declared in two entries counts once; the name totals in
    // BuiltInHtmlDtds rely on this.
    std::set<std::string> names;
    for (int i = 0; i < list.Count(); ++i) {
        const std::string &n = list.ItemAt(i)->Name;
        size_t start = 0;
        for (;;) {
            const size_t bar = n.find('|', start);
            // Without a further bar, bar is npos and bar - start is a huge count, which substr
            // cuts to what is left. For "OL|UL" the first pass takes 2 characters from 0, the
            // second the rest from 3.
            names.insert(n.substr(start, bar - start));
            if (bar == std::string::npos)
                break;
            start = bar + 1;
        }
    }
    return names;
}

} // namespace

TEST(DtdReader, ElementDeclarations)
{
    // The definition has parameter entities put in and blanks and comments taken out; content is
    // what ContentNames() makes of it. With text as "#PCDATA | A | B", "(%text)* -(A)" becomes
    // "(#PCDATA|A|B)*-(A)", and the exclusion takes A out, leaving "#PCDATA,B"; "+(B)" adds a name
    // instead. start and end are false for O and also where no tag marks are given. An undeclared
    // %nope; stays in the definition and is listed as nope.
    const struct {
        const char *dtd, *name;
        TElemType type;
        bool start, end;
        const char *definition, *content;
    } cases[] = {
        {"<!ELEMENT BR    - O EMPTY    -- forced line break -->", "BR", etEmpty, true, false, "EMPTY", "EMPTY"},
        {"<!ENTITY % html.content \"HEAD, BODY\"><!ELEMENT HTML O O  (%html.content)>", "HTML", etChildren, false,
         false, "(HEAD,BODY)", "HEAD,BODY"},
        {"<!ELEMENT (OL|UL) - -  (LI)+>", "OL|UL", etChildren, true, true, "(LI)+", "LI"},
        {"<!ENTITY % heading \"H1|H2\"><!ENTITY % text \"#PCDATA|A\"><!ELEMENT ( %heading )  - -  (%text;)*>",
         "H1|H2", etMixed, true, true, "(#PCDATA|A)*", "#PCDATA,A"},
        {"<!ENTITY % text \"#PCDATA | A | B\"><!ELEMENT a - - (%text)* -(A)>", "A", etMixed, true, true,
         "(#PCDATA|A|B)*-(A)", "#PCDATA,B"},
        {"<!ENTITY % head.misc \"SCRIPT|STYLE\"><!ELEMENT SCRIPT - - (#PCDATA)*  -(%head.misc) -- statements -->",
         "SCRIPT", etMixed, true, true, "(#PCDATA)*-(SCRIPT|STYLE)", "#PCDATA"},
        {"<!ELEMENT X - - (A) -- one -- +(B) -- two -->", "X", etChildren, true, true, "(A)+(B)", "A,B"},
        {"<!ELEMENT X - - (%nope;|B)>", "X", etChildren, true, true, "(%nope;|B)", "nope,B"},
        {"<!ELEMENT X - - CDATA>", "X", etAny, true, true, "CDATA", "CDATA"},
        {"<!ELEMENT X>", "X", etAny, false, false, "", ""},
        {"<!ELEMENT X - - (A)", "X", etChildren, true, true, "(A)", "A"}, // cut short
        {"<!ELEMENT X (Y)><!ELEMENT x - - ANY>", "X", etAny, true, true, "ANY", "ANY"},
    };
    for (const auto &c : cases) {
        Dtd d(c.dtd);
        TElemDef *e = d.Elem(c.name);
        ASSERT_NE(e, nullptr) << c.dtd;
        EXPECT_EQ(e->Name, c.name) << c.dtd;
        EXPECT_EQ(e->ElemType, c.type) << c.dtd;
        EXPECT_EQ(e->StartTagRequired, c.start) << c.dtd;
        EXPECT_EQ(e->EndTagRequired, c.end) << c.dtd;
        EXPECT_EQ(e->Definition, c.definition) << c.dtd;
        EXPECT_EQ(Content(e), c.content) << c.dtd;
        // One entry even for the text that declares X and then x: names are folded to upper case
        // and the second declaration takes the place of the first, as its ANY shows.
        EXPECT_EQ(d.P().ElementList.Count(), 1) << c.dtd;
    }
    EXPECT_EQ(Dtd("<!element x - - ANY>").P().ElementList.Count(), 0); // keywords are case-sensitive
    EXPECT_EQ(Dtd("<!ELEMENT >").P().ElementList.Count(), 0);
}

TEST(DtdReader, AttributeLists)
{
    // The literals form one text without line breaks, so a declaration has to end at its own
    // closing bracket. One that swallowed its neighbour would show below as a missing element or
    // attribute.
    Dtd d("<!ENTITY % SDAPREF \"SDAPREF CDATA #FIXED\">"
          "<!ENTITY % HTTP-Method \"GET | POST\">"
          "<!ENTITY % i18n \"lang NAME #IMPLIED\">"
          "<!ELEMENT BR - O EMPTY>"
          "<!ATTLIST BR %SDAPREF; \"&#RE;\" WIDTH NUMBER #implied>"
          "<!ATTLIST (DT|DD) x CDATA #REQUIRED>"
          "<!ATTLIST ( TT | CODE ) -- a group -- y (a|b) b>"
          "<!ATTLIST F m (%HTTP-Method) GET n NOTATION (g | h) #IMPLIED v CDATA 'it''s'>"
          "<!ATTLIST X a CDATA \"1\" a CDATA \"2\" A (&#X41;|&#x42;|&#66;) \"&#xZZ;&#foo;\">"
          "<!ATTLIST T %i18n><!ELEMENT Z - O EMPTY>"
          "<!ATTLIST P early CDATA #IMPLIED><!ELEMENT P - O (#PCDATA)*>");

    // %SDAPREF; supplies the name, the type and #FIXED, and the quoted value after it completes
    // the definition. The reference &#RE; becomes one blank.
    TAttrDef *sda = d.Attr("BR", "SDAPREF");
    ASSERT_NE(sda, nullptr);
    EXPECT_EQ(sda->AttrType, atCData);
    EXPECT_EQ(sda->DefaultType, adFixed);
    EXPECT_EQ(sda->Value, " ");
    TAttrDef *width = d.Attr("BR", "WIDTH");
    ASSERT_NE(width, nullptr);
    // NUMBER is reported as atUnknown, with its text kept in TypeDef. #implied in lower case is
    // not taken as #IMPLIED, so the default stays adDefault with an empty value.
    EXPECT_EQ(width->TypeDef, "NUMBER");
    EXPECT_EQ(width->AttrType, atUnknown);
    EXPECT_EQ(width->DefaultType, adDefault);
    EXPECT_EQ(width->Value, "");

    // An attribute list for an undeclared element or group makes a placeholder.
    TElemDef *dtdd = d.Elem("DT|DD");
    ASSERT_NE(dtdd, nullptr);
    EXPECT_EQ(dtdd->Definition, "ANY");
    EXPECT_EQ(dtdd->ElemType, etAny);
    EXPECT_EQ(d.Attr("DT|DD", "x")->DefaultType, adRequired);
    // The group is found as "TT|CODE": the blanks inside the parentheses and the comment after
    // them are no part of the name.
    EXPECT_EQ(d.Attr("TT|CODE", "y")->TypeDef, "a|b");

    std::vector<std::string> values;
    d.Attr("F", "m")->ValueNames(values);
    EXPECT_EQ(Joined(values), "GET,POST");
    EXPECT_EQ(d.Attr("F", "n")->AttrType, atNotation);
    EXPECT_EQ(d.Attr("F", "n")->Notations, "g|h");
    // The value ends at the first closing quote. A doubled quote is not read as one quote inside
    // the string, and the rest does not disturb the next attribute list.
    EXPECT_EQ(d.Attr("F", "v")->Value, "it");

    // A later definition replaces an earlier one; names are case-sensitive.
    EXPECT_EQ(d.Elem("X")->Count(), 2);
    EXPECT_EQ(d.Attr("X", "a")->Value, "2");
    // References are resolved inside the group too, hexadecimal with either case of x and decimal:
    // 41 and 42 hex are A and B, 66 is B again, and the repeated name is kept.
    EXPECT_EQ(d.Attr("X", "A")->TypeDef, "A|B|B");
    // Bad references still give one character: &#xZZ; a NUL and &#foo; a blank. The length 2 is
    // needed because a string built from the literal alone would end at the NUL.
    EXPECT_EQ(d.Attr("X", "A")->Value, std::string("\0 ", 2));

    // "%i18n>" ends its declaration: the element after it is read.
    EXPECT_NE(d.Attr("T", "lang"), nullptr);
    ASSERT_NE(d.Elem("Z"), nullptr);
    EXPECT_EQ(d.Elem("Z")->ElemType, etEmpty);

    // The element declaration replaces the placeholder with its attributes.
    EXPECT_EQ(d.Elem("P")->Count(), 0);
}

TEST(DtdReader, Entities)
{
    Dtd d("<!ENTITY % ISOlat1 PUBLIC \"ISO 8879-1986//ENTITIES Added Latin 1//EN//HTML\">\n%ISOlat1;\n"
          "<!ENTITY amp CDATA \"&#38;\" -- ampersand > -->"
          "<!ENTITY % ext SYSTEM \"/etc/passwd\"><!ATTLIST X %ext; a CDATA #IMPLIED>"
          "<!ENTITY g \"1\"><!ENTITY g \"2\"><!ENTITY % p \"1\"><!ENTITY % p \"2\">"
          "<!ENTITY % v \"ver\"><!ENTITY n \"%v;-&#x41;\">"
          "<!ENTITY pic SYSTEM \"p.gif\" NDATA gif>");
    const TEntityDef *iso = d.P().ParamEntityList.FindByName("ISOlat1");
    ASSERT_NE(iso, nullptr);
    // A public identifier alone leaves the value empty, so %ISOlat1; in the text expands to
    // nothing.
    EXPECT_EQ(iso->Value, "");
    EXPECT_EQ(iso->PublicId, "ISO 8879-1986//ENTITIES Added Latin 1//EN//HTML");
    EXPECT_EQ(d.P().EntityList.ValueOf("amp"), "&");
    EXPECT_EQ(d.P().ParamEntityList.FindByName("ext")->SystemId, "/etc/passwd");
    EXPECT_EQ(d.Elem("X")->Count(), 1); // the external entity added nothing
    EXPECT_EQ(d.P().EntityList.ValueOf("g"), "2");
    EXPECT_EQ(d.P().ParamEntityList.ValueOf("p"), "1"); // a parameter entity keeps its first declaration
    EXPECT_EQ(d.P().EntityList.ValueOf("n"), "ver-A");
    EXPECT_EQ(d.P().EntityList.FindByName("pic")->NotationId, "gif");
    EXPECT_EQ(d.P().EntityList.FindByName("pic")->SystemId, "p.gif");
    // References are resolved in one pass: &#38; gives an ampersand, and the "#65;" behind it
    // stays text instead of becoming A. The unfinished "&#" at the end is copied as it is.
    EXPECT_EQ(ResolveCharRefs("&#38;#65;&#x4a;&#1;x&#"), std::string("&#65;J\1x&#"));
}

TEST(DtdReader, MarkedSections)
{
    // Order matters for t: the included section declares it first as "A|B", so the later "A" is
    // ignored. In the ignored section the nested one has to be counted, or its end would close the
    // outer section and OUT2 would be declared.
    Dtd d("<!ENTITY % f \"INCLUDE\"><!ENTITY % g \"IGNORE\">"
          "<![ %f; [<!ENTITY % t \"A|B\"><!ELEMENT IN - - (%t)>]]>"
          "<!ENTITY % t \"A\">"
          "<![ %g [<!ELEMENT OUT - - ANY><![ %f; [<!ELEMENT NESTED - - ANY>]]><!ELEMENT OUT2 - - ANY>]]>"
          "<![ CDATA [<!ELEMENT C - - ANY>]]><![ %undeclared; [<!ELEMENT U - - ANY>]]>"
          "<![ [<!ELEMENT E - - ANY>]]><!ELEMENT AFTER - - (%t)>");
    // INCLUDE and an empty keyword let declarations through, as IN and E show; IGNORE, CDATA and
    // an undeclared entity drop them.
    EXPECT_EQ(ElementNames(d.P().ElementList), (std::set<std::string>{"AFTER", "E", "IN"}));
    EXPECT_EQ(d.Elem("AFTER")->Definition, "(A|B)");
}

TEST(DtdReader, DocumentTypeDeclarationSubset)
{
    Dtd d("<!DOCTYPE x SYSTEM \"never-opened.dtd\" [ <!ENTITY % p \"A\"> <!ELEMENT %p; - - ANY>"
          " <!NOTATION gif SYSTEM \"g\"> <?pi x?> <!-- c --> <bad ] junk>");
    // The first walk ran in the constructor without a handler, so this counter covers the second
    // walk alone.
    int errors = 0;
    d.scanner.OnDtdError = [&](TXmlScanner &, const char *) { ++errors; };
    d.scanner.Run(); // a second walk declares the same again; the declaration is read once
    EXPECT_NE(d.Elem("A"), nullptr);
    EXPECT_EQ(d.P().ElementList.Count(), 1);
    EXPECT_EQ(d.P().NotationList.ValueOf("gif"), "g");
    EXPECT_EQ(errors, 0);

    Dtd fresh(d.text);
    EXPECT_EQ(fresh.P().NotationList.Count(), 1);
    int errors2 = 0;
    // To see the errors of a first walk the handler must be set before Run(), which Dtd leaves no
    // room for; hence a separate scanner.
    TXmlScanner s;
    s.OnDtdError = [&](TXmlScanner &, const char *) { ++errors2; };
    s.LoadText(d.text.c_str());
    s.Run();
    EXPECT_EQ(errors2, 5); // "<bad" and the four letters of "junk"
}

TEST(DtdReader, EventsAndReentry)
{
    std::string text = "<!ENTITY % e \"x\"><!ELEMENT A - - ANY><!ATTLIST A b CDATA #IMPLIED>";
    TXmlScanner s;
    std::vector<std::string> events;
    s.OnEntity = [&](TXmlScanner &, TEntityDef *e) { events.push_back("entity " + e->Name); };
    s.OnElement = [&](TXmlScanner &sc, TElemDef *e) {
        events.push_back("element " + e->Name);
        // Loading and running from inside a handler must not disturb the walk under way: the
        // attribute list of the first text is still reported afterwards, and Running() stays true.
        sc.LoadText("");
        sc.Run();
        EXPECT_TRUE(sc.Running());
    };
    s.OnAttList = [&](TXmlScanner &, TElemDef *e) { events.push_back("attlist " + e->Name); };
    s.LoadText(text.c_str());
    s.Run();
    EXPECT_EQ(Joined(events), "entity e,element A,attlist A");
    EXPECT_EQ(s.Filename(), "<REFERENCE>");
}

TEST(DtdReader, FilesAndEmptyTexts)
{
    EXPECT_EQ(Dtd("").P().ElementList.Count(), 0);
    TXmlScanner s;
    EXPECT_FALSE(s.SetFilename("/nonexistent/x.dtd"));
    // After a failed SetFilename(), Run() still has to return, with nothing declared.
    s.Run();
    EXPECT_EQ(s.Parser.ElementList.Count(), 0);

    const std::string path = ::testing::TempDir() + "custom.dtd";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before SetFilename() reads it.
    std::ofstream(path) << "<!ELEMENT Q - O EMPTY>";
    ASSERT_TRUE(s.SetFilename(path));
    s.Run();
    EXPECT_EQ(s.Filename(), path);
    EXPECT_NE(s.Parser.ElementList.FindElement("q"), nullptr);
}

TEST(DtdReader, BuiltInHtmlDtds)
{
    // entries counts the stored declarations, where a group is one entry; names counts the single
    // names after splitting, so it is the larger number here.
    const struct {
        const char *name;
        int entries, names;
    } cases[] = {{"HTML_1", 47, 49}, {"HTML_3_2", 49, 70}, {"HTML_4", 67, 89}};
    ASSERT_EQ(DtdResourceNames().size(), 3u);
    EXPECT_EQ(DtdResource("HTML_5"), nullptr);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TXmlScanner s;
        const char *text = DtdResource(c.name);
        ASSERT_NE(text, nullptr);
        s.LoadText(text);
        s.Run();
        EXPECT_EQ(s.Parser.ElementList.Count(), c.entries);
        const std::set<std::string> names = ElementNames(s.Parser.ElementList);
        EXPECT_EQ(static_cast<int>(names.size()), c.names);
        EXPECT_EQ(names.count("FRAMESET") + names.count("FRAME"), 0u);
    }

    // HTML 2.0 keeps what its marked sections declare, and its content
    // models take the first declaration of each parameter entity.
    Dtd html2(DtdResource("HTML_1"));
    const std::set<std::string> names = ElementNames(html2.P().ElementList);
    for (const char *n : {"FORM", "INPUT", "SELECT", "OPTION", "TEXTAREA", "XMP", "LISTING", "PLAINTEXT", "TT", "B",
                          "I", "EM", "STRONG", "CODE", "SAMP", "KBD", "VAR", "CITE"})
        EXPECT_EQ(names.count(n), 1u) << n;
    EXPECT_EQ(Content(html2.Elem("P")), "#PCDATA,A,IMG,BR,EM,STRONG,CODE,SAMP,KBD,VAR,CITE,TT,B,I");
    std::vector<std::string> method;
    html2.Attr("FORM", "METHOD")->ValueNames(method);
    EXPECT_EQ(Joined(method), "GET,POST");
    EXPECT_EQ(html2.Attr("HTML", "VERSION")->Value, "-//IETF//DTD HTML 2.0//EN");
    EXPECT_EQ(html2.P().EntityList.ValueOf("amp"), "&");

    Dtd html4(DtdResource("HTML_4"));
    EXPECT_EQ(html4.Elem("ISINDEX")->ElemType, etEmpty);
    EXPECT_EQ(html4.Elem("A")->Count(), 30);
    EXPECT_EQ(html4.Attr("A", "datasrc"), nullptr); // declared only in an ignored section
}

TEST(DtdReader, HostileTexts)
{
    // Self-referencing and exploding parameter entities end.
    std::string bomb = "<!ENTITY % a \"%a;\"><!ENTITY % x0 \"xx\">";
    // x0 has 2 characters and each later entity names the one before it twice, so x40 would have 2
    // times 2^40 characters if fully expanded. Its uses in a content model, an attribute list, a
    // marked section and an entity value all have to end short of that.
    for (int i = 1; i <= 40; ++i)
        bomb += "<!ENTITY % x" + std::to_string(i) + " \"%x" + std::to_string(i - 1) + ";%x" + std::to_string(i - 1)
                + ";\">";
    bomb += "<!ELEMENT S - - (%a;)><!ATTLIST S %a; %x40;><!ELEMENT Y - - (%x40;)>"
            "<![ %x40; [<!ELEMENT M - - ANY>]]><!ENTITY big \"%x40;\"><!ELEMENT LAST - - ANY>";
    Dtd d(bomb);
    ASSERT_NE(d.Elem("S"), nullptr);
    ASSERT_NE(d.Elem("Y"), nullptr);
    // 5u << 20 is 5,242,880 bytes, the upper bound for a definition that expands %x40;.
    EXPECT_LE(d.Elem("Y")->Definition.size(), 5u << 20);
    // LAST stands behind all the exploding references, so finding it shows that the scanner goes
    // on after them.
    EXPECT_NE(d.Elem("LAST"), nullptr);

    // Every prefix of a small DTD, each in a buffer of its own size, so
    // that reading past the end is caught by the address sanitizer.
    const std::string small =
        "<!-- c --><!ENTITY % e \"A | B\" -- x --><!ENTITY % s \"INCLUDE\">"
        "<![ %s; [<!ELEMENT (%e;) - O (#PCDATA|%e)* -(C) +(D) -- c -->]]>"
        "<![ IGNORE [ <![ x [ ]]> <!ELEMENT N - - ANY> ]]>"
        "<!ATTLIST ( A | B ) -- c -- k (x|y) \"x\" l NOTATION (n) #FIXED 'v' %e; #IMPLIED>"
        "<!ENTITY amp CDATA \"&#38;\"><!ENTITY % x PUBLIC \"p\" \"s\"><!ENTITY n SYSTEM 'f' NDATA g>"
        "<!DOCTYPE d [ %e; <!NOTATION g SYSTEM \"s\"> <?p?> ]><?pi?><![CDATA[x]]><t a='1'/></t>text";
    // n runs up to and including the size, so the empty text and the whole one are covered too.
    for (size_t n = 0; n <= small.size(); ++n) {
        // A std::string may keep spare room after its end, which would hide a read past it; this
        // block ends right after the NUL.
        std::unique_ptr<char[]> buffer(new char[n + 1]);
        std::memcpy(buffer.get(), small.data(), n);
        buffer[n] = '\0';
        TXmlScanner s;
        s.LoadText(buffer.get());
        s.Run();
    }

    // Random bytes mixed with the characters that matter.
    std::mt19937 rng(11);
    const char *pieces[] = {"<!ELEMENT ", "<!ATTLIST ", "<!ENTITY ", "% ", "%e;", "<![", "]]>", "--", "\"", "'",
                            "(", ")", ">", "#FIXED ", "SYSTEM ", "PUBLIC ", "NOTATION ", "<!DOCTYPE ", "[", "]", "&#"};
    // The generator's seed is fixed, so every run scans the same 200 texts and a failure can be
    // repeated.
    for (int round = 0; round < 200; ++round) {
        std::string noise = "<!ENTITY % e \"%e; <!ELEMENT \">";
        // About half of the 300 parts are markup pieces, the rest single characters from 1 to 255;
        // 0 is left out because it would end the text early. Nothing is compared afterwards: the
        // scan just has to return.
        for (int i = 0; i < 300; ++i)
            noise += (rng() % 2) ? std::string(pieces[rng() % std::size(pieces)])
                                 : std::string(1, static_cast<char>(1 + rng() % 255));
        Dtd(std::move(noise));
    }
}
