/*
 * Checks THTMLCompressor both on pages with known results and against a second, simpler
 * implementation of the same passes. A set of option bits selects the passes: Compressed feeds a
 * page to the class under those bits, and Reference applies the same bits to a plain string. The
 * fixed cases hold both sides to the same expected text, so the random comparison that follows
 * rests on a model that has itself been tested. The pass order in Reference is part of what is
 * compared, since later passes work on what earlier ones leave. The last test covers state,
 * streams, progress reports, nested calls and stopping.
 */
#include "sitecheck/engine/htmlcompressor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace vt;

namespace {

// One bit for each switch, values 1 to 128, so any number from 0 to 255 is a valid combination.
// The random test relies on this when it draws its options.
enum Option : unsigned {
    kQuotes = 1,
    kReturns = 2,
    kAllReturns = 4,
    kSpaces = 8,
    kSimpleTags = 16,
    kBlockquote = 32,
    kCenter = 64,
    kWebbots = 128,
};

// Writes all eight switches, on or off. A new compressor starts with most of them on, so a bit
// missing from options has to turn its pass off explicitly.
void Configure(THTMLCompressor &c, unsigned options)
{
    c.Quotes = options & kQuotes;
    c.Returns = options & kReturns;
    c.AllReturns = options & kAllReturns;
    c.Spaces = options & kSpaces;
    c.SimpleTags = options & kSimpleTags;
    c.BlockquoteToUl = options & kBlockquote;
    c.Center = options & kCenter;
    c.Webbots = options & kWebbots;
}

std::string Compressed(const std::string &text, unsigned options)
{
    THTMLCompressor c;
    Configure(c, options);
    c.SetText(text);
    c.Compress();
    return c.GetText();
}

// ---- A slow reference, written straight from the pass rules: it edits a
// ---- string in place, shifting the tail at every change, and compares
// ---- case-folded characters one by one.

char Fold(char c)
{
    // Only ASCII letters are folded, 'A' (65) to 'a' (97); bytes outside A-Z, including those
    // above 127, come back unchanged.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// Only the text is folded, so pattern must be given in lower case. A pattern that would run past
// the end of the text does not match, which lets callers pass a position near the end without
// checking it.
bool At(const std::string &s, size_t i, const std::string &pattern)
{
    if (i + pattern.size() > s.size())
        return false;
    for (size_t k = 0; k < pattern.size(); ++k)
        if (Fold(s[i + k]) != pattern[k])
            return false;
    return true;
}

size_t Find(const std::string &s, const std::string &pattern, size_t from)
{
    for (size_t i = from; i < s.size(); ++i)
        if (At(s, i, pattern))
            return i;
    return std::string::npos;
}

bool Blank(char c)
{
    // The test for zero comes first because strchr also finds the terminating zero of its string,
    // so a NUL byte in the page would otherwise count as blank.
    return c && std::strchr(" \t\r\n\f", c);
}

// Accepts opening and closing tags alike. The name is read to its end before the lookup, so
// "</td>" is looked up as "td" and "<tt>" as "tt"; a bare "<" or "</" gives an empty name and is
// refused.
bool RefBlockTagAt(const std::string &s, size_t pos)
{
    if (pos >= s.size() || s[pos] != '<')
        return false;
    size_t k = pos + 1;
    if (k < s.size() && s[k] == '/')
        ++k;
    std::string name;
    while (k < s.size() && std::isalnum(static_cast<unsigned char>(s[k])))
        name += Fold(s[k++]);
    return !name.empty() && IsBlockLevelElement(name);
}

// The ">" at pos closes a tag when the nearest "<" or ">" before it is a "<"
// that opens one.
bool RefClosesTag(const std::string &s, size_t pos)
{
    // Scans backwards from pos, which RefReplace sets to the space of " >". In "<a href=x >" the
    // scan reaches "<" followed by a letter, so the space may go; in "a > b" it meets no "<" and
    // the space stays.
    for (size_t k = pos; k-- > 0;) {
        if (s[k] == '>')
            return false;
        if (s[k] == '<')
            return k + 1 < pos && (std::isalpha(static_cast<unsigned char>(s[k + 1])) || std::strchr("/?", s[k + 1]));
    }
    return false;
}

// The condition a match must meet in RefReplace. Plain has none. LineBreak ignores the replacement
// text and chooses between nothing and one space. BeforeBlock wants a block-level tag after the
// match's first two characters, and InTag wants a ">" that ends a tag.
enum class Kind { Plain, LineBreak, BeforeBlock, InTag };

// Runs one pass for a lower-case pattern P. With pre set it leaves pre and textarea content alone,
// with scripts set script content; if such an element is never closed, the pass ends there and the
// rest of the page stays as it is. The loop ends because each change either shortens the string or
// moves i forward.
void RefReplace(std::string &s, const std::string &P, const std::string &R, bool pre, bool scripts, bool webbots,
                Kind kind = Kind::Plain)
{
    size_t i = 0;
    while (i < s.size()) {
        if (pre) {
            if (At(s, i, "<textarea")) {
                i = Find(s, "</textarea>", i);
                if (i == std::string::npos)
                    return;
            }
            if (At(s, i, "<pre")) {
                i = Find(s, "</pre>", i);
                if (i == std::string::npos)
                    return;
            }
        }
        if (scripts && At(s, i, "<script")) {
            i = Find(s, "</script>", i);
            if (i == std::string::npos)
                return;
        }
        if (At(s, i, P)) {
            const size_t after = i + P.size();
            if (kind == Kind::LineBreak) {
                // A break goes without trace at either end of the page, next to another blank, or
                // between ">" and a block-level tag; elsewhere it becomes a space so that words
                // stay apart. In "<p>\r\n\r\n<b>" the first "\r\n" has a blank after it and is
                // erased, then the second stands between ">" and an inline tag and becomes " ".
                if (i == 0 || Blank(s[i - 1]) || after >= s.size() || Blank(s[after])
                    || (s[i - 1] == '>' && RefBlockTagAt(s, after))) {
                    s.erase(i, P.size());
                } else {
                    s.replace(i, P.size(), " ");
                    ++i;
                }
                continue;
            }
            // For BeforeBlock the pattern looks like "> <t", so i + 2 is the "<" of the following
            // tag. The check for two dashes keeps "-- >" from turning into "-->", which would end
            // a comment early.
            if (kind == Kind::Plain || (kind == Kind::BeforeBlock && RefBlockTagAt(s, i + 2))
                || (kind == Kind::InTag && RefClosesTag(s, i) && !(i >= 2 && s[i - 1] == '-' && s[i - 2] == '-'))) {
                s.replace(i, P.size(), R);
                // Leaves i where it is, so the replacement is matched again together with what
                // follows: "\r\r\r\r" shrinks to three, two and then one "\r" at the same
                // position.
                continue;
            }
        }
        // Only the passes whose pattern starts with "\r" jump over whole tags, and only they drop
        // webbot comments. That is why the webbots switch removes nothing unless Returns or
        // AllReturns is on too.
        if (P[0] == '\r' && s[i] == '<') {
            if (webbots && At(s, i, "<!--webbot")) {
                const size_t end = s.find('>', i);
                if (end == std::string::npos)
                    return;
                s.erase(i, end - i + 1);
                continue;
            }
            i = s.find('>', i);
            if (i == std::string::npos)
                return;
        }
        ++i;
    }
}

// Walks the page construct by construct and unquotes attribute values one whole tag at a time. An
// unfinished element, comment, tag or value ends the pass with everything from there on unchanged,
// including quotes already noted in that tag.
void RefQuotes(std::string &s, bool webbots)
{
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] != '<') {
            ++i;
            continue;
        }
        bool rawElement = false;
        for (const char *name : {"script", "style", "textarea"}) {
            if (At(s, i, std::string("<") + name)) {
                // Stops on the closing tag's "<" rather than after it. The main loop then steps
                // over "</", as no letter follows the "<".
                i = Find(s, std::string("</") + name, i + 1);
                if (i == std::string::npos)
                    return;
                rawElement = true;
                break;
            }
        }
        if (rawElement)
            continue;
        if (webbots && At(s, i, "<!--webbot")) {
            const size_t end = s.find('>', i);
            if (end == std::string::npos)
                return;
            i = end + 1;
            continue;
        }
        if (At(s, i, "<!--")) {
            // The search starts at the opener's own dashes, so "<!-->" counts as a complete
            // comment.
            const size_t end = s.find("-->", i + 2);
            if (end == std::string::npos)
                return;
            i = end + 3;
            continue;
        }
        if (i + 1 < s.size() && std::isalpha(static_cast<unsigned char>(s[i + 1]))) {
            std::vector<std::pair<size_t, size_t>> pairs;
            bool single = false; // the tag stays as it is
            size_t k = i + 1;
            while (true) {
                if (k >= s.size())
                    return;
                if (s[k] == '>')
                    break;
                if (s[k] == '"' || s[k] == '\'') {
                    size_t b = k;
                    // Steps back over blanks to allow for "class = \"x\"". It cannot run past the
                    // tag's start, because the character after "<" is known to be a letter.
                    while (Blank(s[b - 1]))
                        --b;
                    // A quote with no "=" before it opens no value, so only this one character is
                    // passed over. In <a title=x"y id="k"> the stray quote sets single, and the
                    // quotes around k then stay as well.
                    if (s[b - 1] != '=') {
                        single = true;
                        ++k;
                        continue;
                    }
                    const size_t close = s.find(s[k], k + 1);
                    if (close == std::string::npos)
                        return;
                    const std::string value = s.substr(k + 1, close - k - 1);
                    if (s[k] == '\'' || value.find('\'') != std::string::npos) {
                        single = true;
                    } else {
                        // Quotes go only if the value is not empty, uses only the listed
                        // characters and is followed by ">" or a blank. So "/a/b.htm" and "100%"
                        // keep theirs, and in b="c"d="e" the first value keeps its quotes while
                        // the second loses them.
                        const bool ok = close + 1 < s.size() && (s[close + 1] == '>' || Blank(s[close + 1]))
                            && !value.empty()
                            && value.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                       "0123456789.-_:")
                                == std::string::npos;
                        if (ok)
                            pairs.emplace_back(k, close);
                    }
                    k = close + 1;
                    continue;
                }
                ++k;
            }
            if (!single)
                for (auto it = pairs.rbegin(); it != pairs.rend(); ++it) {
                    s.erase(it->second, 1);
                    s.erase(it->first, 1);
                    k -= 2;
                }
            i = k + 1;
            continue;
        }
        ++i;
    }
}

// Whether a tag starting at pos begins in the text between tags, read as
// the quotes pass reads the page from its start.
bool RefTagStartsInText(const std::string &s, size_t pos, bool webbots)
{
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] != '<') {
            ++i;
            continue;
        }
        if (i == pos)
            return true;
        if (i > pos)
            return false;
        size_t next = std::string::npos;
        bool rawElement = false;
        for (const char *name : {"script", "style", "textarea"}) {
            if (At(s, i, std::string("<") + name)) {
                next = Find(s, std::string("</") + name, i + 1);
                rawElement = true;
                break;
            }
        }
        // Left empty on purpose of keeping next as the search set it: the closing tag, or npos if
        // there is none.
        if (rawElement) {
        } else if (webbots && At(s, i, "<!--webbot")) {
            next = s.find('>', i);
            if (next != std::string::npos)
                ++next;
        } else if (At(s, i, "<!--")) {
            next = s.find("-->", i + 2);
            if (next != std::string::npos)
                next += 3;
        } else if (i + 1 < s.size() && std::isalpha(static_cast<unsigned char>(s[i + 1]))) {
            size_t k = i + 1;
            while (true) {
                if (k >= s.size())
                    break;
                if (s[k] == '>') {
                    next = k + 1;
                    break;
                }
                if (s[k] == '"' || s[k] == '\'') {
                    size_t b = k;
                    while (Blank(s[b - 1]))
                        --b;
                    if (s[b - 1] != '=') {
                        ++k;
                        continue;
                    }
                    const size_t close = s.find(s[k], k + 1);
                    if (close == std::string::npos)
                        break;
                    k = close + 1;
                    continue;
                }
                ++k;
            }
        } else {
            next = i + 1;
        }
        if (next == std::string::npos)
            return false;
        i = next;
    }
    return false;
}

// Turns a centred paragraph into a center element when its "</p>" comes before any other
// block-level tag and both tags start in the text between tags. A paragraph that fails this stays
// as it is, and the search goes on after its opening tag.
void RefCenter(std::string &s, const std::string &opening, bool webbots)
{
    size_t i = 0;
    while (true) {
        const size_t at = Find(s, opening, i);
        if (at == std::string::npos)
            return;
        size_t close = std::string::npos;
        for (size_t k = at + opening.size(); k < s.size(); ++k) {
            if (s[k] != '<')
                continue;
            // Has to come before the block-level check, which accepts closing tags too and could
            // otherwise stop the search at the very tag it is looking for.
            if (At(s, k, "</p>")) {
                close = k;
                break;
            }
            if (RefBlockTagAt(s, k))
                break;
        }
        if (close == std::string::npos || !RefTagStartsInText(s, at, webbots) || !RefTagStartsInText(s, close, webbots)) {
            i = at + opening.size();
            continue;
        }
        // The closing tag is replaced first, while its position still holds.
        s.replace(close, 4, "</center>");
        s.replace(at, opening.size(), "<center>");
        // Continues just after the new "</center>": 9 is its length and 8 that of "<center>". For
        // "<P ALIGN=CENTER>x</p>" the opening has 16 characters and close is 17, so i becomes 17 +
        // 9 - 8 = 18, the length of "<center>x</center>".
        i = close + 9 - (opening.size() - 8);
    }
}

// Applies the passes in a fixed order that decides the result. AllReturns takes precedence when
// Returns is set as well.
std::string Reference(std::string s, unsigned o)
{
    const bool wb = o & kWebbots;
    if (o & (kAllReturns | kReturns))
        RefReplace(s, "\r\r", "\r", true, false, wb);
    if (o & kQuotes)
        RefQuotes(s, wb);
    if (o & kAllReturns) {
        RefReplace(s, "\n\n", "\n", true, false, wb);
        // The pair has to go before the single characters, so that "\r\n" counts as one break. In
        // "<a\r\nhref=x>" the two "\r" passes skip the tag, and the "\n" pass then erases the "\n"
        // because the "\r" before it is blank, leaving "<a\rhref=x>".
        RefReplace(s, "\r\n", "", true, true, wb, Kind::LineBreak);
        RefReplace(s, "\r", "", true, true, wb, Kind::LineBreak);
        RefReplace(s, "\n", "", true, true, wb, Kind::LineBreak);
    } else if (o & kReturns) {
        RefReplace(s, "\n\n", "\n", true, false, wb);
    }
    if (o & kSpaces) {
        // Longer runs go first: five spaces lose three in the first pass and the remaining two
        // become one in a later pass. The " >" pass below needs single spaces, since it would take
        // only the last of several.
        for (const char *p : {"    ", "   ", "  ", "  "})
            RefReplace(s, p, " ", true, true, wb);
        RefReplace(s, " >", ">", true, true, wb, Kind::InTag);
        // These are only first letters used to find candidates; RefBlockTagAt then checks the full
        // name. So "> <t" removes the space before "<td>" but not before "<tt>". A block-level tag
        // that starts with none of these prefixes keeps its space.
        for (const char *t : {"t", "l", "ul", "blo", "p", "h"}) {
            RefReplace(s, std::string("> <") + t, std::string("><") + t, true, true, wb, Kind::BeforeBlock);
            RefReplace(s, std::string("> </") + t, std::string("></") + t, true, true, wb, Kind::BeforeBlock);
        }
        RefReplace(s, " <br>", "<br>", true, true, wb);
        RefReplace(s, "<br> ", "<br>", true, true, wb);
    }
    if (o & kSimpleTags)
        for (const auto &[from, to] : {std::pair{"strong", "b"}, {"em", "i"}, {"strike", "s"}}) {
            RefReplace(s, std::string("<") + from + ">", std::string("<") + to + ">", false, true, wb);
            RefReplace(s, std::string("</") + from + ">", std::string("</") + to + ">", false, true, wb);
        }
    if (o & kBlockquote) {
        RefReplace(s, "<blockquote>", "<ul>", false, true, wb);
        RefReplace(s, "</blockquote>", "</ul>", false, true, wb);
    }
    if (o & kCenter) {
        // Both spellings are needed, because the quoted form is still there when the quotes pass
        // is off or has left that tag alone.
        RefCenter(s, "<p align=center>", wb);
        RefCenter(s, "<p align=\"center\">", wb);
    }
    return s;
}

} // namespace

TEST(HTMLCompressor, EachPass)
{
    const unsigned all = kQuotes | kAllReturns | kSpaces | kSimpleTags | kBlockquote | kCenter | kWebbots;
    const struct {
        unsigned options;
        const char *in, *out;
    } cases[] = {
        // Quotes: only values that stay one token lose their quotes
        {kQuotes, "<a href=\"x.htm\" title=\"a b\">", "<a href=x.htm title=\"a b\">"},
        {kQuotes, "<body bgcolor=\"#FFFFFF\"><td width=\"100%\"><a href=\"/a/b.htm\" id=\"x-1_a:b.c\">",
         "<body bgcolor=\"#FFFFFF\"><td width=\"100%\"><a href=\"/a/b.htm\" id=x-1_a:b.c>"},
        {kQuotes, "<p class = \"x\"><img src=\"a.gif\">", "<p class = x><img src=a.gif>"},
        {kQuotes, "<img alt='x' src=\"y\">", "<img alt='x' src=\"y\">"},
        {kQuotes, "<a title=\"it's\" href=\"y\">", "<a title=\"it's\" href=\"y\">"},
        {kQuotes, "<input value=\"\"><a href=\"d/\"><img src=\"a.gif\"/>",
         "<input value=\"\"><a href=\"d/\"><img src=\"a.gif\"/>"},
        {kQuotes, "<a href=\"a=b\" x=\"`\" b=\"c\"d=\"e\">", "<a href=\"a=b\" x=\"`\" b=\"c\"d=e>"},
        {kQuotes, "<a title=\"x>y\" id=\"k\">", "<a title=\"x>y\" id=k>"},
        {kQuotes, "<script>x=\"<a href=\"y\">\"</script><!-- <a id=\"z\"> -->",
         "<script>x=\"<a href=\"y\">\"</script><!-- <a id=\"z\"> -->"},
        {kQuotes, "<textarea><b id=\"q\"></textarea><b id=\"q\">", "<textarea><b id=\"q\"></textarea><b id=q>"},
        {kQuotes, "<a href=\"x", "<a href=\"x"},
        {kQuotes, "<a title=x\"y id=\"k\">", "<a title=x\"y id=\"k\">"},
        {kQuotes, "<a title=x\"y>t<b id=\"k\">", "<a title=x\"y>t<b id=k>"},
        // Returns and AllReturns
        {kReturns, "a\r\r\r\rb\n\n\nc\r\n\r\nd", "a\rb\nc\r\n\r\nd"},
        {kAllReturns, "a\r\nb", "a b"}, // the break between two words separates them
        {kAllReturns, "See the\r\n<a href=x>catalog</a>\nnow", "See the <a href=x>catalog</a> now"},
        {kAllReturns, "<p>\r\n\r\n<b>x \r\ny</b>\n", "<p> <b>x y</b>"},
        {kAllReturns, "</td>\r\n<td>x</td>\n</tr>\r\n<tt>y</tt>\r\n", "</td><td>x</td></tr> <tt>y</tt>"},
        {kAllReturns, "<pre>\r\n\r\n</pre>", "<pre>\r\n\r\n</pre>"},
        {kAllReturns, "<a\r\nhref=x>", "<a\rhref=x>"}, // the \r pass keeps out of tags, the \n pass not
        {kAllReturns | kWebbots, "<!--webbot bot=\"Inc\" -->\r\n<p>", "<p>"},
        {kAllReturns | kWebbots, "<!--webbot a --><!--webbot b -->\n<script>", "<script>"},
        {kSpaces | kWebbots, "<!--webbot bot=\"Inc\" -->", "<!--webbot bot=\"Inc\" -->"},
        // Spaces
        {kSpaces, "a     b <td> <td> </td> x <br> y <a href=x >", "a b <td><td></td> x<br>y <a href=x>"},
        {kSpaces, "<b>x</b> <tt>y</tt> <label>z</label> <li>a > b <hr >", "<b>x</b> <tt>y</tt> <label>z</label><li>a > b <hr>"},
        {kSpaces, "<!-- <a -- > <b id=x >", "<!-- <a -- > <b id=x>"}, // "-- >" stays: no comment ends early
        {kSpaces, "x  y<pre>a   b</pre>c  d", "x y<pre>a   b</pre>c d"},
        {kSpaces, "x  y<PRE>a   b", "x y<PRE>a   b"},
        {kSpaces, "<script>a  b</script>  <textarea>c  d</textarea>", "<script>a  b</script> <textarea>c  d</textarea>"},
        // SimpleTags and BlockquoteToUl
        {kSimpleTags, "<STRONG>x</strong><em>y</em><strike>z</strike>", "<b>x</b><i>y</i><s>z</s>"},
        {kSimpleTags, "<script>'<em>'</script><pre><em>x</em></pre>", "<script>'<em>'</script><pre><i>x</i></pre>"},
        {kBlockquote, "<blockquote>x</BLOCKQUOTE>", "<ul>x</ul>"},
        // Center
        {kCenter, "<P ALIGN=CENTER>x</p><p>y</p>", "<center>x</center><p>y</p>"},
        {kCenter, "<p align=\"center\">x</P><p align=center>y", "<center>x</center><p align=center>y"},
        {kCenter, "<td><p align=center>x</td><td><p>y</p>", "<td><p align=center>x</td><td><p>y</p>"},
        {kCenter, "<a title=\"<p align=center>x</p>\"><p align=\"center\">y</p>",
         "<a title=\"<p align=center>x</p>\"><center>y</center>"}, // not inside a value
        {kQuotes | kCenter, "<p align=\"center\">x</p>", "<center>x</center>"},
        // everything together
        {all, "<HTML>\r\n<body>\r\n  <p align=\"center\"><strong>Hi</strong>  there</p>\r\n</body>\r\n",
         "<HTML><body><center><b>Hi</b> there</center></body>"},
    };
    // Each expected text is checked against the class and the reference separately, so a failure
    // shows which of the two departs from the rules.
    for (const auto &c : cases) {
        EXPECT_EQ(Compressed(c.in, c.options), c.out) << c.in;
        EXPECT_EQ(Reference(c.in, c.options), c.out) << "reference: " << c.in;
    }
}

TEST(HTMLCompressor, MatchesReferenceOnGeneratedPages)
{
    // Fragments rather than whole elements, so that random joins give unclosed elements, stray
    // quotes, cut-off tags and mixed case, where the two scanners are most likely to differ.
    const char *tokens[] = {
        "<pre>", "</pre>", "<PRE>", "<textarea>", "</textarea>", "<script>", "</script>", "<style>", "</style>",
        "<!--", "-->", "<!--webbot bot=x-->", "<!--WEBBOT", "<p align=center>", "<P ALIGN=\"CENTER\">", "</p>",
        "<strong>", "</STRONG>", "<em>", "</em>", "<strike>", "</strike>", "<blockquote>", "</blockquote>",
        "<br>", " ", "  ", "   ", "\r", "\n", "\r\n", "<", ">", "\"", "'", "=", "a", "b c", "<a href=\"x\">",
        "<img src=\"a b\" alt=\"c\">", "<td", "<ul>", "<li>", "<h1>", "</t", "<input value=\"v\"/>", "`", "/",
        "<b class=\"x\"title=\"y\">", "<i id = \"q\" >", "\t", "<l",
        "<tt>", "</tt>", "<label>", "<td width=\"100%\">", "<a href=\"/a/b\" id=\"x-1:y\">", " > ", "<div>", "</P>",
    };
    // The fixed seed makes every run build the same pages, so a failure can be repeated.
    std::mt19937 rng(20240601);
    for (int round = 0; round < 20000; ++round) {
        std::string page;
        const int count = static_cast<int>(rng() % 60);
        for (int t = 0; t < count; ++t) {
            // Every eighth page consists wholly of random bytes, which brings in NUL and bytes
            // above 127 that no token contains.
            if (round % 8 == 0) // raw bytes now and then
                page += static_cast<char>(rng());
            else
                page += tokens[rng() % std::size(tokens)];
        }
        const unsigned options = rng() % 256;
        const std::string fast = Compressed(page, options);
        ASSERT_EQ(fast, Reference(page, options)) << "options " << options << " page: " << page;
        // No pass may lengthen a page: replacements are no longer than what they replace, and the
        // center rewrite saves more on the opening tag than it adds on the closing one.
        ASSERT_LE(fast.size(), page.size());
    }
}

TEST(HTMLCompressor, StateProgressAndCancel)
{
    THTMLCompressor c;
    EXPECT_TRUE(c.Quotes && c.Spaces && c.Returns && c.AllReturns && c.Webbots && c.SimpleTags && c.Center);
    EXPECT_FALSE(c.BlockquoteToUl);

    c.Compress(); // nothing loaded
    EXPECT_FALSE(c.Compressed());

    std::istringstream in("skip<b>  x  </b>");
    // Loading has to start at the stream's current position: without "skip", 12 of the 16
    // characters remain.
    in.seekg(4);
    c.LoadFromStream(in);
    EXPECT_EQ(c.SourceSize(), 12);
    c.Compress();
    EXPECT_TRUE(c.Compressed());
    EXPECT_EQ(c.GetText(), "<b> x </b>");
    EXPECT_EQ(c.CompressedSize(), 10);
    // Changing a switch after a finished run must not trigger a new one; the earlier result stays
    // until another text is loaded.
    c.Spaces = false;
    c.Compress(); // already compressed: unchanged
    EXPECT_EQ(c.GetText(), "<b> x </b>");
    std::ostringstream out;
    c.SaveToStream(out);
    EXPECT_EQ(out.str(), "<b> x </b>");

    // Progress on a large page, a nested call and a stop.
    std::string page;
    while (page.size() < 300000)
        page += "<p>text   <strong>x</strong>\r\n";
    c.SetText(page);
    int busyCalls = 0, reports = 0, last = 0;
    c.OnBusy = [&](THTMLCompressor &) { ++busyCalls; };
    c.OnProgress = [&](THTMLCompressor &sender, uint8_t percent, bool &canContinue) {
        EXPECT_TRUE(sender.Busy());
        EXPECT_GE(percent, last);
        EXPECT_LE(percent, 100);
        last = percent;
        // Calls Compress from inside its own progress report. The nested call must do nothing,
        // which the single OnBusy call counted below confirms.
        if (++reports == 3)
            sender.Compress();
        // The 40th report asks for the stop, so the page must be large enough to give at least
        // that many.
        canContinue = reports < 40;
    };
    try {
        c.Compress();
        FAIL() << "no stop";
    } catch (const ECompressBreak &e) {
        EXPECT_STREQ(e.what(), "Compression interrupted by user!");
    }
    // After a stop the object must be idle again, not marked as compressed, and still hold the
    // full source text, so that no half-finished result can be read.
    EXPECT_EQ(busyCalls, 1);
    EXPECT_FALSE(c.Busy());
    EXPECT_FALSE(c.Compressed());
    EXPECT_EQ(c.GetText(), page);

    // The handler has to go before the retry, because its counter has already reached 40 and it
    // would ask for a stop at once.
    c.OnProgress = nullptr;
    c.Compress();
    EXPECT_TRUE(c.Compressed());
    EXPECT_LT(c.CompressedSize(), c.SourceSize());

    // A small page: a stop asked at the first report acts within the first
    // pass, before the page is done.
    std::string small;
    while (small.size() < 3000)
        small += "<p>a  <em>b</em>\r\n";
    c.SetText(small);
    std::vector<int> percents;
    c.OnProgress = [&](THTMLCompressor &, uint8_t percent, bool &canContinue) {
        percents.push_back(percent);
        canContinue = false;
    };
    EXPECT_THROW(c.Compress(), ECompressBreak);
    // Exactly one report shows that the refusal took effect at once, and a value below 10 that
    // even a page of about 3000 bytes reports early rather than only at the end of a pass.
    ASSERT_EQ(percents.size(), 1u);
    EXPECT_LT(percents.front(), 10);
    EXPECT_EQ(c.GetText(), small);
    // The handler refers to the local percents, which is destroyed before c, so it is detached
    // here.
    c.OnProgress = nullptr;
}
