#include "sitecheck/engine/htmlcompressor.h"

#include "sitecheck/engine/asciitext.h"
#include "sitecheck/engine/scopedflag.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <istream>
#include <iterator>
#include <ostream>
#include <vector>

namespace vt {

namespace {

enum class RuleKind : uint8_t {
    Plain,          // the pattern becomes the replacement wherever it stands
    LineBreak,      // deleted where a browser ignores it, else one space
    BeforeBlockTag, // "> <x" -> "><x" only where the tag is a block-level one
    InTag,          // " >" -> ">" only where the ">" ends a tag
};

struct ReplaceRule {
    std::string_view pattern;     // lower case
    std::string_view replacement; // LineBreak: none
    bool protectPre;              // pass over pre and textarea elements
    bool protectScripts;          // pass over script elements
    RuleKind kind = RuleKind::Plain;
};

constexpr ReplaceRule kAllReturns[] = {
    {"\r\r", "\r", true, false},
    {"\n\n", "\n", true, false},
    {"\r\n", "", true, true, RuleKind::LineBreak},
    {"\r", "", true, true, RuleKind::LineBreak},
    {"\n", "", true, true, RuleKind::LineBreak},
};
constexpr ReplaceRule kReturns[] = {{"\r\r", "\r", true, false}, {"\n\n", "\n", true, false}};
constexpr ReplaceRule kSpaces[] = {
    {"    ", " ", true, true},
    {"   ", " ", true, true},
    {"  ", " ", true, true},
    {"  ", " ", true, true},
    {" >", ">", true, true, RuleKind::InTag},
    {"> <t", "><t", true, true, RuleKind::BeforeBlockTag},
    {"> </t", "></t", true, true, RuleKind::BeforeBlockTag},
    {"> <l", "><l", true, true, RuleKind::BeforeBlockTag},
    {"> </l", "></l", true, true, RuleKind::BeforeBlockTag},
    {"> <ul", "><ul", true, true, RuleKind::BeforeBlockTag},
    {"> </ul", "></ul", true, true, RuleKind::BeforeBlockTag},
    {"> <blo", "><blo", true, true, RuleKind::BeforeBlockTag},
    {"> </blo", "></blo", true, true, RuleKind::BeforeBlockTag},
    {"> <p", "><p", true, true, RuleKind::BeforeBlockTag},
    {"> </p", "></p", true, true, RuleKind::BeforeBlockTag},
    {"> <h", "><h", true, true, RuleKind::BeforeBlockTag},
    {"> </h", "></h", true, true, RuleKind::BeforeBlockTag},
    {" <br>", "<br>", true, true},
    {"<br> ", "<br>", true, true},
};
constexpr ReplaceRule kSimpleTags[] = {
    {"<strong>", "<b>", false, true}, {"</strong>", "</b>", false, true}, {"<em>", "<i>", false, true},
    {"</em>", "</i>", false, true},   {"<strike>", "<s>", false, true},   {"</strike>", "</s>", false, true},
};
constexpr ReplaceRule kBlockquoteToUl[] = {
    {"<blockquote>", "<ul>", false, true},
    {"</blockquote>", "</ul>", false, true},
};
constexpr std::string_view kCenterOpenings[] = {"<p align=center>", "<p align=\"center\">"};

// Progress goes out every so many bytes, and every so many examined
// positions, so that a stop acts within a pass on small pages too.
constexpr size_t kReportEvery = 64 * 1024;
constexpr size_t kPositionsPerReport = 32;
constexpr size_t npos = std::string::npos;

bool IsHtmlBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A quoted value that SGML, and so HTML 4, allows unquoted: letters,
// digits, ".", "-", "_" and ":". Anything else ("#FFFFFF", "100%", "/a/b")
// keeps its quotes, so a valid page stays valid.
bool StaysOneToken(std::string_view v)
{
    if (v.empty())
        return false;
    for (char c : v)
        if (!IsAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '.' && c != '-' && c != '_' && c != ':')
            return false;
    return true;
}

// The element name of the start or end tag at pos ("<p ", "</TD>"), lower
// case; empty when no tag starts there.
std::string TagNameAt(std::string_view text, size_t pos)
{
    std::string name;
    if (pos >= text.size() || text[pos] != '<')
        return name;
    size_t k = pos + 1;
    if (k < text.size() && text[k] == '/')
        ++k;
    while (k < text.size() && (IsAsciiLetter(text[k]) || (text[k] >= '0' && text[k] <= '9')) && name.size() < 16)
        name += ascii::Lower(text[k++]);
    if (k < text.size() && (IsAsciiLetter(text[k]) || (text[k] >= '0' && text[k] <= '9')))
        return {}; // longer than any block-level name
    return name;
}

bool BlockTagAt(std::string_view text, size_t pos)
{
    const std::string name = TagNameAt(text, pos);
    return !name.empty() && IsBlockLevelElement(name);
}

// Whether the ">" at pos (of the text written so far) closes a tag: the
// nearest "<" or ">" before it is a "<" that opens a tag. The look back stops
// at the previous ">", so over a whole pass it reads each byte at most once
// more.
bool ClosesTag(std::string_view text, size_t pos)
{
    size_t k = pos;
    while (k > 0) {
        --k;
        if (text[k] == '>')
            return false;
        if (text[k] == '<') {
            // Comments and declarations ("<!") are left as they are: "-- >"
            // must not become the end of a comment.
            const char next = k + 1 < text.size() ? text[k + 1] : '\0';
            return IsAsciiLetter(next) || next == '/' || next == '?';
        }
    }
    return false;
}

} // namespace

bool IsBlockLevelElement(std::string_view name)
{
    static constexpr std::string_view kBlocks[] = {
        "address", "base",  "blockquote", "body",  "br",       "caption", "center", "col",   "colgroup",
        "dd",      "dir",   "div",        "dl",    "dt",       "fieldset", "form",  "frame", "frameset",
        "h1",      "h2",    "h3",         "h4",    "h5",       "h6",      "head",   "hr",    "html",
        "isindex", "li",    "link",       "menu",  "meta",     "noframes", "noscript", "ol", "p",
        "pre",     "table", "tbody",      "td",    "tfoot",    "th",      "thead",  "title", "tr",
        "ul",
    };
    for (std::string_view block : kBlocks)
        if (ascii::IEquals(block, name))
            return true;
    return false;
}

// One compression of one working copy. Every pass compacts the text in
// place: the part before the read position r has been written to [0, w),
// w <= r, and [r, L) is still to be read. Replacements are never longer than
// what they consume (in the Center pass each longer closing tag follows a
// shorter opening one), so writing never overtakes reading.
class THTMLCompressor::Run
{
public:
    Run(THTMLCompressor &owner, std::string &text, size_t passes)
        : Owner(owner), Text(text), Total(std::max<size_t>(1, passes * text.size()))
    {
    }

    void Replace(const ReplaceRule &rule);
    void QuotesPass();
    void CenterPass(std::string_view opening);

private:
    void Begin()
    {
        d = Text.data();
        L = Text.size();
        r = w = 0;
        NextReport = kReportEvery;
    }

    void Finish()
    {
        CopyTo(L);
        Done += L;
        Text.resize(w);
        r = 0;
        Report();
    }

    void Progress()
    {
        if (++Positions >= kPositionsPerReport || r >= NextReport) {
            Positions = 0;
            NextReport = r + kReportEvery;
            Report();
        }
    }

    void Report()
    {
        if (!Owner.OnProgress)
            return;
        const size_t done = std::min(Done + r, Total);
        bool canContinue = true;
        Owner.OnProgress(Owner, static_cast<uint8_t>(done * 100 / Total), canContinue);
        if (!canContinue)
            throw ECompressBreak();
    }

    void CopyTo(size_t end)
    {
        if (w != r)
            std::memmove(d + w, d + r, end - r);
        w += end - r;
        r = end;
    }

    void CopyOne() { d[w++] = d[r++]; }

    bool At(size_t pos, std::string_view lowerPattern) const
    {
        return ascii::StartsWithLower(std::string_view(d, L), pos, lowerPattern);
    }

    // Next occurrence of a lower-case pattern that begins with a non-letter.
    size_t Find(size_t from, std::string_view lowerPattern) const
    {
        while (from < L) {
            const void *hit = std::memchr(d + from, lowerPattern[0], L - from);
            if (!hit)
                return npos;
            const size_t pos = static_cast<size_t>(static_cast<const char *>(hit) - d);
            if (At(pos, lowerPattern))
                return pos;
            from = pos + 1;
        }
        return npos;
    }

    size_t FindChar(size_t from, char c) const
    {
        if (from >= L)
            return npos;
        const void *hit = std::memchr(d + from, c, L - from);
        return hit ? static_cast<size_t>(static_cast<const char *>(hit) - d) : npos;
    }

    bool Tag();
    void MarkTagStarts();

    THTMLCompressor &Owner;
    std::string &Text;
    const size_t Total;
    size_t Done = 0;
    size_t NextReport = 0;
    size_t Positions = 0;
    char *d = nullptr;
    size_t L = 0, r = 0, w = 0;
    std::vector<std::pair<size_t, size_t>> Unquote;
    std::vector<bool> TagStart; // see MarkTagStarts
};

void THTMLCompressor::Run::Replace(const ReplaceRule &rule)
{
    const std::string_view P = rule.pattern, R = rule.replacement;
    // Tag interiors are passed over only by the line-break patterns that
    // begin with a carriage return; they also drop the webbot markers.
    const bool skipTags = P[0] == '\r';
    std::array<bool, 256> stop{};
    stop[static_cast<unsigned char>(P[0])] = true;
    stop[static_cast<unsigned char>(ascii::Upper(P[0]))] = true;
    if (rule.protectPre || rule.protectScripts || skipTags)
        stop['<'] = true;

    Begin();
    while (r < L) {
        size_t next = r;
        while (next < L && !stop[static_cast<unsigned char>(d[next])])
            ++next;
        CopyTo(next);
        if (r >= L)
            break;
        Progress();
        if (rule.protectPre) {
            if (At(r, "<textarea")) {
                const size_t end = Find(r, "</textarea>");
                if (end == npos)
                    break;
                CopyTo(end);
            }
            if (At(r, "<pre")) {
                const size_t end = Find(r, "</pre>");
                if (end == npos)
                    break;
                CopyTo(end);
            }
        }
        if (rule.protectScripts && At(r, "<script")) {
            const size_t end = Find(r, "</script>");
            if (end == npos)
                break;
            CopyTo(end);
        }
        if (At(r, P)) {
            const size_t after = r + P.size();
            if (rule.kind == RuleKind::LineBreak) {
                // A browser ignores a line break next to other white space
                // (a line break beside it is decided on its own turn), at
                // either end of the page, and between a tag and a
                // block-level tag; anywhere else it separates words.
                const bool blankBefore = w == 0 || IsHtmlBlank(d[w - 1]);
                const bool blankAfter = after >= L || IsHtmlBlank(d[after]);
                if (blankBefore || blankAfter || (d[w - 1] == '>' && BlockTagAt(std::string_view(d, L), after))) {
                    r = after;
                } else {
                    r = after - 1;
                    d[r] = ' ';
                    CopyOne();
                }
                continue;
            }
            const bool applies = rule.kind == RuleKind::Plain
                || (rule.kind == RuleKind::BeforeBlockTag && BlockTagAt(std::string_view(d, L), r + 2))
                || (rule.kind == RuleKind::InTag && ClosesTag(std::string_view(d, w), w)
                    && !(w >= 2 && d[w - 1] == '-' && d[w - 2] == '-')); // "-- >" must not end a comment
            if (applies) {
                // The replacement ends where the pattern ended and is read again.
                r += P.size() - R.size();
                std::memcpy(d + r, R.data(), R.size());
                continue;
            }
        }
        if (skipTags && d[r] == '<') {
            if (Owner.Webbots && At(r, "<!--webbot")) {
                const size_t end = FindChar(r, '>');
                if (end == npos)
                    break;
                r = end + 1;
                continue; // what follows is looked at afresh: it may be another marker
            }
            const size_t end = FindChar(r, '>');
            if (end == npos)
                break;
            CopyTo(end);
        }
        CopyOne();
    }
    Finish();
}

void THTMLCompressor::Run::QuotesPass()
{
    static constexpr std::string_view kRawElements[][2] = {
        {"<script", "</script"}, {"<style", "</style"}, {"<textarea", "</textarea"}};
    Begin();
    while (r < L) {
        const size_t next = FindChar(r, '<');
        CopyTo(next == npos ? L : next);
        if (r >= L)
            break;
        Progress();
        bool raw = false, stopped = false;
        for (const auto &element : kRawElements)
            if (At(r, element[0])) {
                const size_t end = Find(r + 1, element[1]);
                if (end == npos)
                    stopped = true;
                else
                    CopyTo(end);
                raw = true;
                break;
            }
        if (stopped)
            break;
        if (raw)
            continue;
        if (Owner.Webbots && At(r, "<!--webbot")) {
            // The line-break passes delete such a marker up to its first ">",
            // so it ends there here too, or a page shrunk twice would differ.
            const size_t end = FindChar(r, '>');
            if (end == npos)
                break;
            CopyTo(end + 1);
            continue;
        }
        if (At(r, "<!--")) {
            const size_t end = Find(r + 2, "-->");
            if (end == npos)
                break;
            CopyTo(end + 3);
            continue;
        }
        if (r + 1 < L && IsAsciiLetter(d[r + 1])) {
            if (!Tag())
                break;
            continue;
        }
        CopyOne();
    }
    Finish();
}

// Copies the start tag at r, dropping the quotes that are not needed. As in
// a browser, a quote opens a quoted value only right after "=" (blanks
// between allowed), and ">" inside a quoted value does not end the tag. A
// single quote or a stray double quote leaves the whole tag as it is.
// False when the tag or one of its quoted values never ends.
bool THTMLCompressor::Run::Tag()
{
    Unquote.clear();
    bool leaveAlone = false;
    size_t k = r + 1;
    for (;;) {
        while (k < L && d[k] != '>' && d[k] != '"' && d[k] != '\'')
            ++k;
        if (k >= L)
            return false;
        if (d[k] == '>')
            break;
        size_t before = k;
        while (IsHtmlBlank(d[before - 1]))
            --before; // stops at the tag's "<" at the latest
        if (d[before - 1] != '=') {
            leaveAlone = true;
            ++k;
            continue;
        }
        const char quote = d[k];
        const size_t close = FindChar(k + 1, quote);
        if (close == npos)
            return false;
        const std::string_view value(d + k + 1, close - k - 1);
        const bool ends = close + 1 < L && (d[close + 1] == '>' || IsHtmlBlank(d[close + 1]));
        if (quote == '\'' || value.find('\'') != std::string_view::npos)
            leaveAlone = true;
        else if (ends && StaysOneToken(value))
            Unquote.emplace_back(k, close);
        k = close + 1;
    }
    if (!leaveAlone)
        for (const auto &[open, close] : Unquote) {
            CopyTo(open);
            r = open + 1;
            CopyTo(close);
            r = close + 1;
        }
    CopyTo(k + 1);
    return true;
}

// Marks the "<" of every tag, comment and end tag that starts in the text
// between tags, walking the page as the quotes pass does: a "<" inside a
// quoted attribute value, a comment or a script is no tag. A center
// replacement elsewhere would drop quotes that pair with others and change
// how the rest of the page reads.
void THTMLCompressor::Run::MarkTagStarts()
{
    static constexpr std::string_view kRawElements[][2] = {
        {"<script", "</script"}, {"<style", "</style"}, {"<textarea", "</textarea"}};
    TagStart.assign(L, false);
    size_t p = 0;
    while ((p = FindChar(p, '<')) != npos) {
        TagStart[p] = true;
        size_t end = npos;
        bool raw = false;
        for (const auto &element : kRawElements)
            if (At(p, element[0])) {
                end = Find(p + 1, element[1]);
                raw = true;
                break;
            }
        if (raw) {
        } else if (Owner.Webbots && At(p, "<!--webbot")) {
            end = FindChar(p, '>');
            if (end != npos)
                ++end;
        } else if (At(p, "<!--")) {
            end = Find(p + 2, "-->");
            if (end != npos)
                end += 3;
        } else if (p + 1 < L && IsAsciiLetter(d[p + 1])) {
            size_t k = p + 1;
            for (;;) {
                while (k < L && d[k] != '>' && d[k] != '"' && d[k] != '\'')
                    ++k;
                if (k >= L || d[k] == '>') {
                    end = k < L ? k + 1 : npos;
                    break;
                }
                size_t before = k;
                while (IsHtmlBlank(d[before - 1]))
                    --before;
                if (d[before - 1] != '=') {
                    ++k;
                    continue;
                }
                const size_t close = FindChar(k + 1, d[k]);
                if (close == npos)
                    break;
                k = close + 1;
            }
        } else {
            end = p + 1;
        }
        if (end == npos)
            return; // the rest is inside something that never ends
        p = end;
    }
}

// A centred paragraph holds only inline content, so it ends at its "</p>" or,
// with the end tag left out, at the next block-level tag. Only a paragraph
// closed by its own "</p>" becomes a center element; one whose end tag is
// left out stays as it is, as a "</center>" put elsewhere would cross
// other elements.
void THTMLCompressor::Run::CenterPass(std::string_view opening)
{
    static constexpr std::string_view kClosing = "</p>";
    static constexpr std::string_view kOpeningReplacement = "<center>";
    static constexpr std::string_view kClosingReplacement = "</center>";
    Begin();
    MarkTagStarts();
    for (;;) {
        const size_t at = Find(r, opening);
        if (at == npos)
            break;
        size_t close = npos;
        for (size_t k = at + opening.size(); (k = FindChar(k, '<')) != npos; ++k) {
            if (At(k, kClosing)) {
                close = k;
                break;
            }
            if (BlockTagAt(std::string_view(d, L), k))
                break;
        }
        if (close == npos || !TagStart[at] || !TagStart[close]) {
            CopyTo(at + opening.size());
            continue;
        }
        CopyTo(at);
        r += opening.size();
        std::memcpy(d + w, kOpeningReplacement.data(), kOpeningReplacement.size());
        w += kOpeningReplacement.size();
        CopyTo(close);
        r += kClosing.size();
        std::memcpy(d + w, kClosingReplacement.data(), kClosingReplacement.size());
        w += kClosingReplacement.size();
        Progress();
    }
    Finish();
}

void THTMLCompressor::SetText(std::string_view S)
{
    FBuffer.assign(S);
    FSourceSize = static_cast<int64_t>(S.size());
    FCompressedSize = 0;
    FCompressed = false;
}

void THTMLCompressor::LoadFromStream(std::istream &Stream)
{
    SetText(std::string(std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>()));
}

void THTMLCompressor::SaveToStream(std::ostream &Stream) const
{
    Stream.write(FBuffer.data(), static_cast<std::streamsize>(FBuffer.size()));
}

void THTMLCompressor::Compress()
{
    if (FBusy) {
        if (OnBusy)
            OnBusy(*this);
        return;
    }
    if (FSourceSize == 0 || FCompressed)
        return;
    const ScopedFlag busy(FBusy);

    std::vector<const ReplaceRule *> replaces;
    auto add = [&](const auto &rules) {
        for (const ReplaceRule &rule : rules)
            replaces.push_back(&rule);
    };
    if (AllReturns)
        add(kAllReturns);
    else if (Returns)
        add(kReturns);
    if (Spaces)
        add(kSpaces);
    if (SimpleTags)
        add(kSimpleTags);
    if (BlockquoteToUl)
        add(kBlockquoteToUl);

    const size_t passes = (Quotes ? 1 : 0) + replaces.size() + (Center ? std::size(kCenterOpenings) : 0);
    std::string work = FBuffer; // a stop keeps the loaded text
    Run run(*this, work, passes);
    // The "\r\r" pass goes first: it also deletes the webbot markers, and a
    // marker deleted after the quotes pass could end a comment elsewhere than
    // that pass saw it end, so a second shrinking would differ. Collapsing
    // "\r\r" changes nothing the quotes pass looks at.
    size_t first = 0;
    if (!replaces.empty() && replaces.front()->pattern == "\r\r") {
        run.Replace(*replaces.front());
        first = 1;
    }
    if (Quotes)
        run.QuotesPass();
    for (size_t i = first; i < replaces.size(); ++i)
        run.Replace(*replaces[i]);
    if (Center)
        for (std::string_view opening : kCenterOpenings)
            run.CenterPass(opening);

    FBuffer = std::move(work);
    FCompressedSize = static_cast<int64_t>(FBuffer.size());
    FCompressed = true;
}

} // namespace vt
