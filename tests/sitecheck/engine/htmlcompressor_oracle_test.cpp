// The code shrinker against two peers: the gumbo HTML parser says whether the
// text a browser shows is the same after shrinking, and onsgmls with the
// HTML 4.0 DTD whether a valid page is still valid.
#include "sitecheck/engine/htmlcompressor.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <gumbo.h>

#include <random>
#include <string>
#include <vector>

using namespace vt;

namespace {

// The sets below are filled by position, so their values must follow the order of these fields.
struct OptionSet {
    const char *name;
    bool quotes, returns, allReturns, spaces, simpleTags, blockquote, center, webbots;
};

// Tries options one at a time, then together, since one may disturb the result of another. The set
// without BlockquoteToUl is there because that option is left out of the validity test. Webbots
// has no set of its own; it is first on together with AllReturns.
const OptionSet kOptionSets[] = {
    {"Quotes", true, false, false, false, false, false, false, false},
    {"Returns", false, true, false, false, false, false, false, false},
    {"AllReturns", false, false, true, false, false, false, false, true},
    {"Spaces", false, false, false, true, false, false, false, false},
    {"SimpleTags", false, false, false, false, true, false, false, false},
    {"BlockquoteToUl", false, false, false, false, false, true, false, false},
    {"Center", false, false, false, false, false, false, true, false},
    {"all but BlockquoteToUl", true, true, true, true, true, false, true, true},
    {"all", true, true, true, true, true, true, true, true},
};

std::string Shrink(const std::string &page, const OptionSet &o)
{
    // A new compressor for each call, so nothing carries over from one page or option set to the
    // next.
    THTMLCompressor c;
    c.Quotes = o.quotes;
    c.Returns = o.returns;
    c.AllReturns = o.allReturns;
    c.Spaces = o.spaces;
    c.SimpleTags = o.simpleTags;
    c.BlockquoteToUl = o.blockquote;
    c.Center = o.center;
    c.Webbots = o.webbots;
    c.SetText(page);
    c.Compress();
    return c.GetText();
}

// The text a browser shows, as gumbo parses it: text of every element but
// script and style, a break at each block-level element, white-space runs
// as one space.
void AppendText(const GumboNode *node, std::string &out)
{
    // Comments reach the default branch and add nothing, so removing them does not count as a
    // change. Entities are already decoded in gumbo's text nodes, so another spelling of the same
    // character makes no difference.
    switch (node->type) {
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_WHITESPACE:
    case GUMBO_NODE_CDATA:
        out += node->v.text.text;
        return;
    case GUMBO_NODE_DOCUMENT:
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE:
        break;
    default:
        return;
    }
    // The node's data is a union, and the document keeps its children in another member than
    // elements do.
    const GumboVector &children = node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children
                                                                     : node->v.element.children;
    bool block = false;
    if (node->type != GUMBO_NODE_DOCUMENT) {
        const GumboTag tag = node->v.element.tag;
        // What stands inside script and style is not shown, so it is left out together with
        // everything below it.
        if (tag == GUMBO_TAG_SCRIPT || tag == GUMBO_TAG_STYLE)
            return;
        const char *name = gumbo_normalized_tagname(tag);
        // The name is empty for a tag gumbo does not know; such an element counts as inline.
        block = *name && IsBlockLevelElement(name);
    }
    // Space on both sides keeps neighbouring blocks apart: "<li>first<li>second" gives "first
    // second" even when the line break between them is gone.
    if (block)
        out += ' ';
    for (unsigned i = 0; i < children.length; ++i)
        AppendText(static_cast<const GumboNode *>(children.data[i]), out);
    if (block)
        out += ' ';
}

std::string ShownText(const std::string &page)
{
    GumboOutput *output = gumbo_parse_with_options(&kGumboDefaultOptions, page.data(), page.size());
    std::string raw;
    AppendText(output->document, raw);
    // The text was copied into raw, so the tree can be freed here.
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    std::string text;
    for (char c : raw) {
        // The no-break space is not in this list and is kept as text, as a browser does not fold
        // it.
        const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
        if (!blank)
            text += c;
        else if (!text.empty() && text.back() != ' ')
            text += ' ';
    }
    if (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// Valid HTML 4.0 Transitional pages of many kinds: line breaks beside inline
// and block tags, centred paragraphs with and without their end tag, lists
// and cells with end tags left out, preformatted text, forms, scripts,
// comments and entities, with CRLF or LF line ends.
std::string GeneratedPage(unsigned seed)
{
    // The seed alone decides the page, so the number in a failure message is enough to build it
    // again.
    std::mt19937 rng(seed);
    // Each piece must be valid anywhere in the body and after any other piece, since they are
    // drawn in random order and may repeat.
    const char *parts[] = {
        "<p>See the\n<a href=\"/a/b.htm\">catalog</a>\nand <strong>more</strong>   text.</p>\n",
        "<p align=\"center\">Centred\n<em>words</em> here</p>\n",
        "<p align=center>Open centred paragraph\n<table width=\"100%\" border=\"0\"><tr><td>x</td></tr></table>\n",
        "<table width=\"100%\" bgcolor=\"#FFFFFF\" cellpadding=\"2\">\n  <tr>\n    <td valign=\"top\">one\n    <td>two <tt>mono</tt>\n  </tr>\n</table>\n",
        "<ul>\n  <li>first\n  <li>second <b>bold</b>\n</ul>\n",
        "<pre>  keep\n    these   spaces\n</pre>\n",
        "<form action=\"/cgi-bin/x.cgi\" method=\"post\"><p><textarea name=\"t\" rows=\"2\" cols=\"20\">  a\n  b</textarea>\n<input type=\"text\" name=\"q\" value=\"two words\">\n<label>Label\n<input type=\"checkbox\" name=\"c\" checked></label> <input type=\"submit\" value=\"Go\"></p></form>\n",
        "<script type=\"text/javascript\">\nif (a < b) { x = \"<p>\"; }\n</script>\n",
        "<!-- a comment\n  over lines -->\n<p>After &amp; &copy; &nbsp;the comment<br>\nnext line <br> more</p>\n",
        "<blockquote><p>Quoted\ntext</p></blockquote>\n",
        "<h2>Heading\ntext</h2>\n<hr>\n",
        "<p>Words <strike>old</strike>\n<font color=\"red\" size=\"+1\">red</font> and <img src=\"images/a.gif\" alt=\"An image\" width=\"20\" height=\"20\">\nafter.</p>\n",
        "<div align=\"right\">Right\n   aligned   <span class=\"x-1\">span</span></div>\n",
        "<dl>\n<dt>Term\n<dd>Definition\n</dl>\n",
    };
    std::string body;
    // Gives 8 to 19 pieces.
    const int count = 8 + static_cast<int>(rng() % 12);
    for (int i = 0; i < count; ++i)
        body += parts[rng() % std::size(parts)];
    std::string page = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\n<html>\n<head>\n"
                       "<title>Page " + std::to_string(seed) + "</title>\n"
                       "<meta name=\"keywords\" content=\"a, b\">\n"
                       "<style type=\"text/css\">\np { margin: 0 }\n</style>\n</head>\n"
                       "<body bgcolor=\"#FFFFFF\" text=\"#000000\">\n" + body + "</body>\n</html>\n";
    // Pages with an even seed get CRLF line ends, those with an odd seed keep LF.
    if (seed % 2 == 0) {
        std::string crlf;
        for (char c : page) {
            if (c == '\n')
                crlf += '\r';
            crlf += c;
        }
        page = crlf;
    }
    return page;
}

// An empty string if the file cannot be opened.
std::string ReadFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// The help pages of the program and documentation pages found on the machine.
std::vector<QString> RealPages()
{
    std::vector<QString> pages;
    // The first folder belongs to the source tree; what the second holds differs between machines
    // and may be nothing.
    for (const QString &root : {QStringLiteral(VT_SOURCE_DIR "/resources/help"), QStringLiteral("/usr/share/doc")}) {
        QStringList found;
        QDirIterator it(root, {QStringLiteral("*.htm"), QStringLiteral("*.html")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // Pages of 512 KiB or more are left out to keep the run short, as each page is parsed
            // and shrunk many times.
            if (it.fileInfo().size() < 512 * 1024)
                found << path;
        }
        // The iterator promises no order. Sorting before taking the first 40 of each folder gives
        // the same selection on each run with the same files.
        found.sort();
        for (qsizetype i = 0; i < found.size() && i < 40; ++i)
            pages.push_back(found.at(i));
    }
    return pages;
}

// onsgmls with the HTML 4.0 Transitional DTD from the W3C SGML library; the
// catalog overrides every system identifier, so nothing is fetched.
class Validator
{
public:
    // Leaves m_ready false when the program, the DTD or the catalog cannot be had, so callers must
    // ask ready() before using errors().
    Validator()
    {
        const QString dtd = QStringLiteral("/usr/share/xml/w3c-sgml-lib/schema/dtd/");
        m_program = QStandardPaths::findExecutable(QStringLiteral("onsgmls"));
        if (m_program.isEmpty() || !QFile::exists(dtd + QStringLiteral("REC-html40-19980424/loose.dtd")))
            return;
        QFile catalog(m_dir.filePath(QStringLiteral("catalog")));
        if (!catalog.open(QIODevice::WriteOnly))
            return;
        const QString ents = dtd + QStringLiteral("REC-html401-19991224/");
        // %1 is the folder of the library and %2 the one with the HTML 4.01 entity sets, which
        // serve the 4.0 DTD here.
        catalog.write(QStringLiteral("OVERRIDE YES\n"
                                     "SGMLDECL \"%1sgml.dcl\"\n"
                                     "PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\" \"%1REC-html40-19980424/loose.dtd\"\n"
                                     "PUBLIC \"-//W3C//ENTITIES Latin1//EN//HTML\" \"%2HTMLlat1.ent\"\n"
                                     "PUBLIC \"-//W3C//ENTITIES Special//EN//HTML\" \"%2HTMLspecial.ent\"\n"
                                     "PUBLIC \"-//W3C//ENTITIES Symbols//EN//HTML\" \"%2HTMLsymbol.ent\"\n")
                          .arg(dtd, ents)
                          .toUtf8());
        // Set last, after each early return. The catalog file is closed when the constructor ends,
        // before onsgmls can be started on it.
        m_ready = true;
    }
    bool ready() const { return m_ready; }

    // Empty when the page is valid, else what onsgmls says.
    std::string errors(const std::string &page)
    {
        // The same file is overwritten for each page, so one validator handles one page at a time.
        const QString path = m_dir.filePath(QStringLiteral("page.htm"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return "cannot write the page";
        file.write(page.data(), static_cast<qint64>(page.size()));
        // Closed before the program starts, so that it sees the whole page and not only what has
        // left the buffer.
        file.close();
        QProcess process;
        // -s suppresses the normal output, -E 20 stops after twenty errors and -c names the
        // catalog.
        process.start(m_program, {QStringLiteral("-s"), QStringLiteral("-E"), QStringLiteral("20"), QStringLiteral("-c"),
                                  m_dir.filePath(QStringLiteral("catalog")), path});
        // Waits up to a minute; this also returns false when the program could not be started.
        if (!process.waitForFinished(60000))
            return "onsgmls did not finish";
        if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
            return {};
        const QByteArray out = process.readAllStandardError();
        // A failure without any message still has to give a text, because an empty result means
        // valid.
        return out.isEmpty() ? "rejected" : out.toStdString();
    }

private:
    // Holds the catalog and the page, and is deleted with the validator.
    QTemporaryDir m_dir;
    QString m_program;
    bool m_ready = false;
};

} // namespace

TEST(HTMLCompressorOracle, ShownTextStaysTheSameOnGeneratedAndRealPages)
{
    std::vector<std::pair<std::string, std::string>> pages; // name, text
    for (unsigned seed = 0; seed < 40; ++seed)
        pages.emplace_back("generated " + std::to_string(seed), GeneratedPage(seed));
    const std::vector<QString> real = RealPages();
    // Keeps the test from passing on generated pages alone if the help folder is not found.
    ASSERT_FALSE(real.empty()); // the program's own help pages at least
    for (const QString &path : real)
        pages.emplace_back(path.toStdString(), ReadFile(path));

    for (const auto &[name, page] : pages) {
        // Does not depend on the options, so it is worked out once for each page.
        const std::string before = ShownText(page);
        for (const OptionSet &o : kOptionSets) {
            const std::string shrunk = Shrink(page, o);
            // No option set may make a page longer.
            ASSERT_LE(shrunk.size(), page.size()) << name << " / " << o.name;
            const std::string after = ShownText(shrunk);
            if (after != before) {
                // Finds the first byte that differs, to show the place in the message instead of
                // two whole pages.
                size_t at = 0;
                while (at < before.size() && at < after.size() && before[at] == after[at])
                    ++at;
                // Starts up to 60 bytes earlier. A difference at 200 shows bytes 140 to 259 of
                // each text; one at 30 shows them from the start.
                const size_t from = at > 60 ? at - 60 : 0;
                ADD_FAILURE() << name << " / " << o.name << ": the shown text differs at " << at << "\n  before: …"
                              << before.substr(from, 120) << "\n  after:  …" << after.substr(from, 120);
                // One report for a page is enough; the remaining option sets are skipped and the
                // next page follows.
                break;
            }
            // Shrinking must be finished after one pass: a second pass with the same options finds
            // nothing more to do.
            EXPECT_EQ(Shrink(shrunk, o), shrunk) << name << " / " << o.name << ": a second pass changed the page";
        }
    }
}

TEST(HTMLCompressorOracle, ValidHtml4PagesStayValid)
{
    Validator validator;
    // The tools are not on every machine, so their absence skips the test and does not fail it.
    if (!validator.ready())
        GTEST_SKIP() << "onsgmls (package opensp) or the W3C SGML library is missing";
    int checked = 0;
    for (unsigned seed = 0; seed < 8; ++seed) {
        const std::string page = GeneratedPage(seed);
        // An error already in the generated page would be blamed on the shrinker, so the test
        // stops here if there is one.
        ASSERT_EQ(validator.errors(page), "") << "generated page " << seed << " is not valid to begin with";
        for (const OptionSet &o : kOptionSets) {
            // Skips two of the nine sets, the single option and "all", which leaves 7 sets for 8
            // pages, or 56 checks.
            if (o.blockquote)
                continue; // text straight inside a list is what that option is for
            const std::string shrunk = Shrink(page, o);
            EXPECT_EQ(validator.errors(shrunk), "") << "generated page " << seed << " / " << o.name << ":\n" << shrunk;
            ++checked;
        }
    }
    // Guards against a change to the sets or the condition above that would leave nothing to
    // check.
    EXPECT_GT(checked, 0);
}
