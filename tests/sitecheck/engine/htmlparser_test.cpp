/*
 * Feeds literal, random and very large pages to THTMLParser and compares the trees it builds and
 * the events it raises with expected strings, then tests the THierarchyNode operations and the
 * text routines for tags, entities and URLs. Dump turns a tree into one line and Recorder does the
 * same for events, so a case is a pair of strings. Handlers are set before Parse, which calls them
 * while it reads; the tree under Root() is inspected once Parse returns. Where no expected text is
 * written out, a second reading supplies it: the parser with its tree, or gumbo.
 */
#include "sitecheck/engine/htmlparser.h"
#include "sitecheck/engine/htmltext.h"
#include "sitecheck/engine/asciitext.h"

#include <gtest/gtest.h>
#include <gumbo.h>

#include <random>
#include <string>
#include <vector>

using namespace vt;

namespace {

// Compact tree: elements as name{attributes}(children), "*" marks an empty
// element; text as 'text'; other nodes as name:text.
std::string Dump(const THierarchyNode &node)
{
    // Starts below the given node, so the root itself is not printed and a page without nodes
    // gives an empty string. Siblings are separated by one space: "<p>a<p>b" becomes "p('a') p".
    std::string out;
    for (int i = 0; i < node.ChildCount(); ++i) {
        const auto &child = *node.Children(i);
        if (i)
            out += ' ';
        switch (child.Kind) {
        case nkText:
            out += "'" + child.Text + "'";
            break;
        case nkElement: {
            out += child.Name;
            if (static_cast<const TTagNode &>(child).Empty)
                out += '*';
            if (!child.Attributes.empty()) {
                out += '{';
                for (size_t a = 0; a < child.Attributes.size(); ++a)
                    out += (a ? "," : "") + child.Attributes[a];
                out += '}';
            }
            break;
        }
        // Comments, declarations and CDATA sections land here. With name and text both empty just
        // the colon remains, which is the result expected for "<!>".
        default:
            out += child.Name + ":" + child.Text;
        }
        // Goes one call deeper per tree level, so the test with 100000 nested elements measures
        // its tree with Depth instead.
        if (child.ChildCount())
            out += "(" + Dump(child) + ")";
    }
    return out;
}

// Tag reports and errors share one list, so a test also pins their order relative to each other;
// warnings have a list of their own. The handlers keep a pointer to this object, so it must be
// neither moved nor destroyed while the parser may still call them.
struct Recorder {
    std::vector<std::string> events;
    std::vector<std::string> warnings;

    void Attach(THTMLParser &p)
    {
        // Line and Col are those of the ">" that ends the start tag, although the report comes
        // later, at the end tag: in "<p>a<div>b</div>" the div is reported as 2:9.
        p.OnHTMLTag = [this](THTMLParser &, TTagNode *n) {
            events.push_back(n->Name + "@" + std::to_string(n->Line) + ":" + std::to_string(n->Col));
        };
        p.OnSyntaxWarning = [this](THTMLParser &, const std::string &t) { warnings.push_back(t); };
        p.OnError = [this](THTMLParser &, TErrorType type, const std::string &t, int line, int col) {
            events.push_back("E" + std::to_string(static_cast<int>(type)) + "@" + std::to_string(line) + ":"
                             + std::to_string(col) + " " + t);
        };
    }
    std::string Joined() const
    {
        std::string s;
        for (const auto &e : events)
            s += (s.empty() ? "" : " | ") + e;
        return s;
    }
};

// Follows the last child in a loop and counts the steps; a node without children gives 0. Branches
// under earlier siblings are not seen, so this is the depth of the tree only where the last
// children form the longest path.
int Depth(const THierarchyNode *node)
{
    int depth = 0;
    while (node->ChildCount()) {
        node = node->Children(node->ChildCount() - 1);
        ++depth;
    }
    return depth;
}

} // namespace

TEST(HTMLParser, TreesEventsAndErrors)
{
    // An end tag reports the elements still open inside its own, innermost first, then its own,
    // whereas an element closed by a following start tag stays silent: in "<ul><li>a<li>b</ul>"
    // the first li yields nothing, the second gives li@2:13 and the list ul@2:4. Elements still
    // open when the page ends are in the tree but raise no event, like the second p of "<p>a<p>b".
    const struct {
        const char *html, *tree, *events;
    } cases[] = {
        // implicit closing: a second p, a block inside p, optional end tags
        {"<p>a<p>b", "p('a') p", ""},
        {"<p>a<div>b</div>", "p('a') div('b')", "div@2:9"},
        {"<ul><li>a<li>b</ul>", "ul(li('a') li('b'))", "li@2:13 | ul@2:4"},
        {"<table><tr><td>1<td>2</table>", "table(tr(td('1') td('2')))", "td@2:20 | tr@2:11 | table@2:7"},
        {"<b><i>x</b>", "b(i('x'))", "i@2:6 | b@2:3"},
        // empty elements are reported at once; the slash of <br/> is dropped
        {"<br/><img src=x>", "br* img*{src=x}", "br@2:5 | img@2:16"},
        {"<P>x</p>", "P('x')", "P@2:3"},
        // errors, positions of their characters; rows count from 2
        {"</b>", "", "E1@2:4 End tag found without matching start tag: b"},
        {"x\r\n</B>", "'x\r\n'", "E1@3:4 End tag found without matching start tag: b"},
        {"a > b<i>", "'a > b' i", "E2@2:3 Unexpected \">\" encountered"},
        {"<a <b>", "a{<b}", "E0@2:4 Unexpected \"<\" encountered"},
        {"<p>a</p >", "p('a')", "p@2:3"},
        {"<a\nhref=x>y</a\n>", "a{href=x}('y')", "a@3:7"},
        {"<p>\n  <br>\n</p>", "p('\n  ' br* '\n')", "br@3:6 | p@2:3"},
        // comments, declarations, CDATA
        {"<!-- a > b -->", "!:a > b", ""},
        {"<!--x--  ><i>", "!:x i", ""},
        {"<!DOCTYPE x [<!ENTITY y \"<z>\">]>", "!DOCTYPE:x [<!ENTITY y \"<z>\">]", ""},
        {"<?xml version=\"1.0\"?>", "!xml:version=\"1.0\"?", ""},
        {"<![CDATA[a<b]]>", "CDATA:a<b", ""},
        {"<!x -- a > b -->", "!x:-- a > b --", "E2@2:10 Unexpected \">\" encountered"},
        {"<!>", ":", ""},
        // unterminated constructs swallow the rest; text after the last construct makes no node
        {"<p><!-- x", "p", ""},
        {"<p><b", "p", ""},
        {"<p>tail", "p", ""},
        {"<html><body>x</body></html>", "html(body('x'))", "body@2:12 | html@2:6"},
    };
    for (const auto &c : cases) {
        THTMLParser parser;
        Recorder rec;
        rec.Attach(parser);
        parser.Parse(c.html);
        EXPECT_EQ(Dump(*parser.Root()), c.tree) << c.html;
        EXPECT_EQ(rec.Joined(), c.events) << c.html;
    }
}

// Without a tree the parser must raise the very events it raises with one,
// with the same attributes and open parents, also when its nodes are reused
// from one page to the next.
TEST(HTMLParser, WithoutTreeRaisesTheSameEvents)
{
    // The seed is fixed and the standard defines the output of mt19937, so the page is the same on
    // each run and a failure can be repeated.
    std::mt19937 rng(11);
    std::string noise(1 << 16, '\0');
    const char *const words[] = {"<p>", "<P a=1 b>", "</p>", "<li>", "<ul>", "</ul>", "<td x='y z'>", "<tr>",
                                 "</table>", "<br/>", "<img\nsrc=x>", "<>", "< >", "</ p>", "text ", "\n", ">",
                                 "<!-- c -->", "<!DOCTYPE x>", "<a <b>", "<div>", "</DIV>", "<b><i>", "</b>"};
    noise.clear();
    while (noise.size() < (1 << 16))
        noise += words[rng() % std::size(words)];
    const std::string pages[] = {
        "<p>a<p>b<div>c</div><ul><li>a<li>b</ul>",
        "<table><tr><td>1<td>2</table><b><i>x</b>",
        "<br/><img src=x alt='a b'><P>x</p></b><a <b>",
        "<html><head><title>t</title></head><body bgcolor=red><p>x<hr></body></html>",
        "<div><span class=a id=b style=\"c\" title=d lang=e dir=f>x</span></div><p><b",
        noise,
    };
    // Installs handlers that hold a reference to the given vector. The vectors live for one pass
    // of the page loop, so the streaming parser has to be handed new ones before its next Parse;
    // otherwise it would write to a destroyed vector.
    auto record = [](THTMLParser &parser, std::vector<std::string> &events) {
        parser.OnHTMLTag = [&events](THTMLParser &, TTagNode *n) {
            std::string e = n->Name + "@" + std::to_string(n->Line) + ":" + std::to_string(n->Col)
                            + (n->Empty ? "*" : "") + n->Text + "{";
            for (const std::string &a : n->Attributes)
                e += a + ",";
            e += "}";
            // Adds the names of the open parents from the inside out. A reused node that kept an
            // old parent would show up here as a difference from the parser that builds a tree.
            for (const THierarchyNode *up = n->Parent(); up; up = up->Parent())
                e += "<" + up->Name;
            events.push_back(e);
        };
        parser.OnError = [&events](THTMLParser &, TErrorType type, const std::string &t, int line, int col) {
            events.push_back("E" + std::to_string(static_cast<int>(type)) + "@" + std::to_string(line) + ":"
                             + std::to_string(col) + " " + t);
        };
    };
    THTMLParser streaming; // one parser for every page, so nodes are reused
    streaming.BuildTree = false;
    for (const std::string &page : pages) {
        std::vector<std::string> withTree, without;
        THTMLParser parser;
        record(parser, withTree);
        parser.Parse(page);
        record(streaming, without);
        streaming.Parse(page);
        // The noise page has at least 65536 characters, so a failure prints just the first 80.
        EXPECT_EQ(without, withTree) << page.substr(0, 80);
        EXPECT_EQ(streaming.Root()->ChildCount(), 0);
    }
}

// Start tags and texts, read as the parser goes without keeping any node,
// come in the order of a depth-first walk over the tree, each with as many
// open elements as it has element ancestors there.
TEST(HTMLParser, StartTagsAndTextsFollowTheTree)
{
    std::mt19937 rng(40);
    const char *const words[] = {"<p>", "<title>", "</title>", "<TITLE x=1>", "<li>", "<ul>", "</ul>", "<td a=b>",
                                 "<tr>", "</table>", "<table>", "<br/>", "<img src=x>", "text ", "\n", ">", "</b>",
                                 "<!-- c -->", "<!DOCTYPE x>", "<a <b>", "<div>", "</div>", "<b><i>", "</p>",
                                 "</html>", "<?x y?>", "<![CDATA[c]]>", "</ p>", "<"};
    std::vector<std::string> pages = {"<b><i><font><table><tr><td><b><i>x</i>y", "<p>a<div>b</div>c<title>t</title>"};
    for (int page = 0; page < 300; ++page) {
        std::string text;
        for (int i = int(rng() % 60); i > 0; --i)
            text += words[rng() % std::size(words)];
        pages.push_back(text);
    }
    // Both parsers serve all 302 pages, so state left over from one page would disturb the next.
    THTMLParser tree, light;
    light.BuildTree = false;
    std::vector<std::string> read;
    // OpenElements() does not yet include the element being started, nor one that this start tag
    // closes: "<p>a<div>b</div>" gives 0p@2:3, 1'a, 0div@2:9, 1'b.
    light.OnStartTag = [&](THTMLParser &p, TTagNode *n) {
        std::string e = std::to_string(p.OpenElements()) + n->Name + (n->Empty ? "*" : "") + "@"
                        + std::to_string(n->Line) + ":" + std::to_string(n->Col);
        for (const std::string &a : n->Attributes)
            e += "," + a;
        read.push_back(e);
    };
    light.OnText = [&](THTMLParser &p, std::string_view t) {
        read.push_back(std::to_string(p.OpenElements()) + "'" + std::string(t));
    };
    for (const std::string &page : pages) {
        read.clear();
        light.Parse(page);
        tree.Parse(page);
        std::vector<std::string> walked;
        // A stack of nodes with their depths replaces recursion. The root starts at -1 and its
        // children get -1 + 1 = 0, the count the parser gives while no element is open.
        std::vector<std::pair<const THierarchyNode *, int>> pending{{tree.Root(), -1}};
        while (!pending.empty()) {
            const auto [node, depth] = pending.back();
            pending.pop_back();
            // Children are pushed from last to first, so the first is popped next and the walk
            // meets the nodes in document order. Depth grows below the root and below elements,
            // since nodes of other kinds do not count as open elements.
            for (int i = node->ChildCount() - 1; i >= 0; --i)
                pending.emplace_back(node->Children(i), depth + (node->Kind == nkElement || node == tree.Root()));
            const auto *n = static_cast<const TTagNode *>(node);
            if (node->Kind == nkText)
                walked.push_back(std::to_string(depth) + "'" + node->Text);
            if (node->Kind != nkElement)
                continue;
            std::string e = std::to_string(depth) + n->Name + (n->Empty ? "*" : "") + "@" + std::to_string(n->Line)
                            + ":" + std::to_string(n->Col);
            for (const std::string &a : n->Attributes)
                e += "," + a;
            walked.push_back(e);
        }
        EXPECT_EQ(read, walked) << page;
        // Elements the page left open must also be gone from the count once Parse has returned.
        EXPECT_EQ(light.OpenElements(), 0);
    }
}

TEST(HTMLParser, WarningCarriesPosition)
{
    THTMLParser parser;
    Recorder rec;
    rec.Attach(parser);
    // The rows are numbered 2, 3 and 4; two spaces and the four characters of the tag put its ">"
    // in column 6.
    parser.Parse("\n\n  </x>");
    ASSERT_EQ(rec.warnings.size(), 1u);
    EXPECT_EQ(rec.warnings[0], "End tag found without matching start tag: x [Row:4,Col:6]");
}

TEST(HTMLParser, NestedParseAndClearFromHandlerAreRefused)
{
    THTMLParser parser;
    int reports = 0;
    parser.OnHTMLTag = [&](THTMLParser &p, TTagNode *) {
        ++reports;
        EXPECT_TRUE(p.Busy());
        // Both calls reach a parser in the middle of a page. If Parse were accepted, the inner b
        // would be reported and the count would pass 2; if ClearTree were, nodes already built
        // would be missing from the tree checked below.
        p.Parse("<b>other</b>");
        p.ClearTree();
    };
    parser.Parse("<i>a</i><i>b</i>");
    EXPECT_EQ(reports, 2);
    EXPECT_FALSE(parser.Busy());
    EXPECT_EQ(Dump(*parser.Root()), "i('a') i('b')");
    // Once Parse has returned the same calls work again: a new page replaces the old tree instead
    // of adding to it, and the root outlives ClearTree, losing just its children.
    parser.Parse("<u>");
    EXPECT_EQ(Dump(*parser.Root()), "u");
    parser.ClearTree();
    EXPECT_EQ(parser.Root()->ChildCount(), 0);
}

TEST(HTMLParser, HostileInputStaysLinearAndSafe)
{
    THTMLParser parser;
    int errors = 0;
    parser.OnError = [&](THTMLParser &, TErrorType, const std::string &, int, int) { ++errors; };

    // Deep nesting: built, walked and freed without recursion.
    const int depth = 100000;
    std::string deep;
    for (int i = 0; i < depth; ++i)
        deep += "<div>";
    deep += "x";
    // None of these tags has a match among the 100000 open elements. Searching the whole stack for
    // each would take 100000 * 100000 = 10^10 steps, so the test finishes in reasonable time only
    // if the parser can tell quickly that no span is open.
    for (int i = 0; i < depth; ++i)
        deep += "</span>"; // stray end tags while everything is open
    // The x needs a construct after it to become a node. This i is then the last child of the
    // innermost div, one level below 100000 divs, hence depth + 1.
    deep += "<i>";
    parser.Parse(deep);
    EXPECT_EQ(Depth(parser.Root()), depth + 1);
    EXPECT_EQ(errors, depth);
    EXPECT_EQ(parser.Root()->InnerText(), "x");

    std::string closed;
    for (int i = 0; i < depth; ++i)
        closed += "<b>";
    for (int i = 0; i < depth; ++i)
        closed += "</b>";
    int reports = 0;
    parser.OnHTMLTag = [&](THTMLParser &, TTagNode *) { ++reports; };
    parser.Parse(closed);
    EXPECT_EQ(reports, depth);

    // NUL bytes are ordinary characters.
    parser.Parse(std::string("<p>a\0b<i>", 9));
    // The explicit lengths, 9 above and 3 here, matter: a std::string built from the bare literal
    // would end at the NUL byte. The i in the page is there so that the text before it becomes a
    // node.
    EXPECT_EQ(parser.Root()->Children(0)->Children(0)->Text, std::string("a\0b", 3));

    // Random bytes, with markup characters made frequent.
    std::mt19937 rng(7);
    std::string noise(1 << 20, '\0');
    const char marks[] = "<>/!-?[]\"' =\n";
    // About a third of the bytes come from marks, whose terminating NUL is left out by the - 1;
    // the others are the low byte of a draw and can take any of 256 values.
    for (char &c : noise)
        c = (rng() % 3 == 0) ? marks[rng() % (sizeof marks - 1)] : static_cast<char>(rng());
    parser.Parse(noise);
    // Random bytes have no known tree, so the test asks merely that Parse comes to an end and
    // leaves the parser ready for another page.
    EXPECT_FALSE(parser.Busy());

    // A large page; its last line feed follows the last construct and makes no node.
    std::string chunk = "<div class=\"c\"><p>Some text with <a href=\"/x\">a link</a> and more text."
                        "<ul><li>one<li>two</ul><!-- note --></div>\n";
    std::string big;
    while (big.size() < (50u << 20))
        big += chunk;
    parser.Parse(big);
    // A chunk gives two nodes under the root, the div and the line feed after it, except for the
    // last chunk: three chunks would give 3 * 2 - 1 = 5.
    EXPECT_EQ(parser.Root()->ChildCount(), static_cast<int>(big.size() / chunk.size()) * 2 - 1);
}

TEST(HierarchyNode, OwnershipAndMoves)
{
    THierarchyNode root;
    THierarchyNode *a = root.AddNew("a", 1);
    THierarchyNode *b = root.AddNew("b", 2);
    THierarchyNode *c = a->AddNew("c", 3);
    a->Name = "A";
    b->Name = "B";

    // The children of root are now a, b, c. Inserting c at 0 gives c, a, b, so a node already in
    // the list is moved, not listed twice. MoveTo(99) stops at the last place and restores a, b,
    // c.
    c->SetParent(&root); // moves to the end
    EXPECT_EQ(root.ChildCount(), 3);
    EXPECT_EQ(a->ChildCount(), 0);
    EXPECT_EQ(c->IndexInParent(), 2);
    root.InsertChild(0, c);
    EXPECT_EQ(root.Children(0), c);
    c->MoveTo(99);
    EXPECT_EQ(root.Children(2), c);
    EXPECT_EQ(root.Children(3), nullptr);

    b->AddChild(a);
    // b is already the parent of a, so accepting this would close a cycle. The call leaves both
    // parents as they were.
    a->AddChild(b); // never below itself
    EXPECT_EQ(b->Parent(), &root);
    EXPECT_EQ(a->Parent(), b);
    // The node is named "B", so finding it as "b" shows that case is ignored; it stands at 0
    // because a has moved below it.
    EXPECT_EQ(root.IndexOfChildName("b"), 0);
    EXPECT_EQ(root.IndexOfChildName("x"), -1);

    // Unlinks the node without freeing it, so the null parent can still be read and the delete is
    // up to the caller.
    root.RemoveChild(c);
    EXPECT_EQ(c->Parent(), nullptr);
    delete c;

    // Reset also takes the node out of its parent's list, so freeing it
    // later leaves no dangling child behind.
    a->Reset();
    EXPECT_EQ(b->ChildCount(), 0);
    delete a;
    EXPECT_EQ(root.ChildCount(), 1);

    THierarchyNode tag;
    // The bare HREF has no value and is passed over for the next entry of that name in either
    // case. The value starts after the first "=", so "href=x=y" gives "x=y". An empty value and a
    // missing attribute both give an empty string, so a caller cannot tell them apart here.
    tag.Attributes = {"HREF", "href=x=y", "alt=", "Title=T"};
    EXPECT_EQ(tag.AttributeValue("HREF"), "x=y");
    EXPECT_EQ(tag.AttributeValue("title"), "T");
    EXPECT_EQ(tag.AttributeValue("alt"), "");
    EXPECT_EQ(tag.AttributeValue("src"), "");
}

TEST(HierarchyNode, InnerTextSkipsMarkup)
{
    THTMLParser parser;
    // Text inside the nested b counts, the comment does not; d becomes a node because an end tag
    // follows it.
    parser.Parse("<title>a<b>b</b><!-- c -->d</title>");
    EXPECT_EQ(parser.Root()->Children(0)->InnerText(), "abd");
}

namespace {

// Elements written in the page, in document order: lower-case name, then each
// attribute as lower-case name "=" value. Elements a parser only implies stay out.
void GumboElements(const GumboNode *node, std::vector<std::string> &out)
{
    const GumboVector *children = nullptr;
    if (node->type == GUMBO_NODE_DOCUMENT) {
        children = &node->v.document.children;
    } else if (node->type == GUMBO_NODE_ELEMENT) {
        const GumboElement &e = node->v.element;
        // Gumbo gives elements it adds itself an empty original_tag. They get no line, but their
        // children are still visited, since written elements can lie below them.
        if (e.original_tag.length > 0) {
            std::string line = gumbo_normalized_tagname(e.tag);
            for (unsigned i = 0; i < e.attributes.length; ++i) {
                const auto *a = static_cast<const GumboAttribute *>(e.attributes.data[i]);
                line += std::string("|") + a->name + "=" + a->value;
            }
            out.push_back(line);
        }
        children = &e.children;
    }
    if (children)
        for (unsigned i = 0; i < children->length; ++i)
            GumboElements(static_cast<const GumboNode *>(children->data[i]), out);
}

void OurElements(const THierarchyNode &node, std::vector<std::string> &out)
{
    for (int i = 0; i < node.ChildCount(); ++i) {
        const THierarchyNode &child = *node.Children(i);
        if (child.Kind == nkElement) {
            std::string line = ascii::ToLower(child.Name);
            for (const std::string &a : child.Attributes) {
                // Without an "=" find gives npos, so the name is the whole string and the value
                // empty. Gumbo also gives a bare attribute an empty value, so both sides read
                // "name=".
                const size_t eq = a.find('=');
                line += "|" + ascii::ToLower(a.substr(0, eq)) + "=" + (eq == std::string::npos ? "" : a.substr(eq + 1));
            }
            out.push_back(line);
        }
        OurElements(child, out);
    }
}

} // namespace

// Line breaks and tabs inside tags, as editors and generators write them,
// against the gumbo parser: every line-end style must give the same elements.
TEST(HTMLParser, WhiteSpaceInsideTagsReadsLikeGumbo)
{
    // The "~" stands for the line end under test. It is placed between attributes, doubled, after
    // a tag name and before the ">" of an end tag.
    const std::string page = "<html>~<head>~<title>Index</title>~<meta~name=\"generator\" content=\"x y\">~</head>~"
                              "<body~bgcolor=white>~<a~href=\"a.html\">A</a~>~<A NAME=top~  HREF='b.html#x'>B</A >~"
                              "<p~class=c~id=d>text</p>~<img~src=\"i.gif\"~alt=\"a pic\">~<a~~href=c.html\t>C</a>~"
                              "</body>~</html>~";
    for (const char *lineEnd : {"\n", "\r\n", "\r", "\t", " "}) {
        std::string html;
        for (char c : page)
            html += c == '~' ? std::string(lineEnd) : std::string(1, c);

        // The output points into html, which therefore has to outlive it. GumboElements copies
        // what it needs into strings, so the output can be released before the comparison.
        GumboOutput *output = gumbo_parse(html.c_str());
        std::vector<std::string> expected;
        GumboElements(output->document, expected);
        gumbo_destroy_output(&kGumboDefaultOptions, output);

        THTMLParser parser;
        std::vector<std::string> unmatched;
        parser.OnError = [&](THTMLParser &, TErrorType, const std::string &t, int, int) { unmatched.push_back(t); };
        parser.Parse(html);
        std::vector<std::string> ours;
        OurElements(*parser.Root(), ours);
        EXPECT_EQ(ours, expected) << "line end " << int(lineEnd[0]);
        // The message of a passing expectation is not evaluated, so front() is reached only when
        // there is an element to read.
        EXPECT_TRUE(unmatched.empty()) << "line end " << int(lineEnd[0]) << ": " << unmatched.front();
    }
}

TEST(HTMLText, SplitTag)
{
    // White space after "=" is skipped, but white space before it ends the attribute, so HREF = "x
    // y" becomes the two parts HREF and =x y. Outer quotes go, quotes of the other kind inside
    // them stay, and a lone "<" is kept as the name.
    const struct {
        const char *tag, *parts;
    } cases[] = {
        {"A HREF = \"x y\" target=_top", "A|HREF|=x y|target=_top"},
        {"<img src='a.gif' alt=\"b\">", "img|src=a.gif|alt=b"},
        {"p\nclass=x", "p|class=x"},
        {"A\r\nHREF=x\rNAME=y\n", "A|HREF=x|NAME=y"},
        {"a title=\"it's\" x='say \"hi\"'", "a|title=it's|x=say \"hi\""},
        {"input\tchecked\rname=\n\"q\"", "input|checked|name=q"},
        {"<", "<"},
        {"", ""},
    };
    for (const auto &c : cases) {
        std::vector<std::string> attrs;
        std::string name;
        SplitTag(c.tag, attrs, name);
        std::string joined = name;
        for (const auto &a : attrs)
            joined += "|" + a;
        EXPECT_EQ(joined, c.parts) << c.tag;

        // The same split into storage left over from a longer tag.
        std::vector<std::string> reused{"stale=1", "a-much-longer-stale-entry=2", "x", "y"};
        std::string reusedName = "old";
        // The four old entries outnumber the attributes of each case, so the surplus must be cut
        // off and the rest overwritten; for the empty tag both vector and name must end up empty.
        SplitTagInto(c.tag, reused, reusedName);
        EXPECT_EQ(reused, attrs) << c.tag;
        EXPECT_EQ(reusedName, name) << c.tag;
    }
}

TEST(HTMLText, DecodeEntities)
{
    // A name ends at ";", which is consumed, or at a character such as a space, "<" or "&", which
    // stays: "&copy x" gives the byte A9 and " x". An "&" that ends one name does not start
    // another, so "&lt&gt;" gives "<&gt;". With nothing after it, "&amp" stays as written. Number
    // 65 gives A, 300 does not fit in a byte and gives "?", while zero, hexadecimal and
    // overflowing numbers are left alone.
    const struct {
        const char *in, *out;
    } cases[] = {
        {"&lt;&amp;", "<&"},
        {"a&b=c", "a&b=c"},
        {"&foo;", "&foo;"},
        {"&#65;", "A"},
        {"&copy x", "\xA9 x"},
        {"&LT;&Nbsp;&tilde;", "< ~"},
        {"&;x", "x"},
        {"Tom & Jerry", "Tom & Jerry"},
        {"&lt&gt;", "<&gt;"},
        {"&gt<b>", "><b>"},
        {"&foo x", "&foo x"},
        {"&#0;&#x41;&#300;&#9999999999;", "&#0;&#x41;?&#9999999999;"},
        {"end&amp", "end&amp"},
        {"&", "&"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DecodeEntities(c.in), c.out) << c.in;
    // Takes the name without "&" and ";" and puts both back around one it does not know.
    EXPECT_EQ(DecodeEntity("quot"), "\"");
    EXPECT_EQ(DecodeEntity("nope"), "&nope;");
    EXPECT_EQ(DecodeEntity(""), "");
}

TEST(HTMLText, UrlRoutines)
{
    // A "%" without two hex digits after it is kept: in "%41%" the first three characters give A
    // and the last stays.
    const struct {
        const char *in, *out;
    } decoded[] = {
        {"a%2fb%2Fc", "a/b/c"}, {"a+b", "a b"}, {"100%", "100%"}, {"%zz%4", "%zz%4"}, {"%41%", "A%"},
    };
    for (const auto &c : decoded)
        EXPECT_EQ(DecodeURL(c.in), c.out) << c.in;

    const struct {
        const char *in, *out;
    } normalized[] = {
        {"WWW.x.com", "http://WWW.x.com"}, {"ftp.x.org/a", "ftp://ftp.x.org/a"},
        {"https://x", "https://x"},        {"mailto:x", "http://mailto:x"},
        {"x.com", "http://x.com"},         {"", "http://"},
    };
    for (const auto &c : normalized)
        EXPECT_EQ(NormalizeURL(c.in), c.out) << c.in;

    EXPECT_EQ(EncodeSpaces("a b  c"), "a%20b%20%20c");
    // 1aF is 1 * 256 + 10 * 16 + 15 = 431. A result of -1 marks failure: no digits, a character
    // that is not a hex digit, or a value too large, as with nine F, which need 36 bits.
    EXPECT_EQ(HexToInt("1aF"), 0x1af);
    EXPECT_EQ(HexToInt(""), -1);
    EXPECT_EQ(HexToInt("1g"), -1);
    EXPECT_EQ(HexToInt("FFFFFFFFF"), -1);
}
