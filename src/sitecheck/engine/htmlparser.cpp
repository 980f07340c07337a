/*
 * Reads HTML text in one forward walk and reports it through handlers and, with BuildTree, as a
 * tree of nodes below FRoot. Parse makes a Pass for the text; its Run is a state machine that
 * finds where a construct ends and hands it to CompleteStartTag, CompleteEndTag, AttachComment or
 * AttachDeclaration. These share runStart, where the current construct's text begins, and the
 * stack of open elements, which decides a node's parent and whether an end tag matches. Handlers
 * are called from inside the walk, so a Parse or ClearTree they make on the same parser does
 * nothing.
 */
#include "sitecheck/engine/htmlparser.h"

#include "sitecheck/engine/asciitext.h"
#include "sitecheck/engine/scopedflag.h"
#include "sitecheck/engine/htmltext.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vt {

namespace {

// A start tag named here closes a "p" that is the innermost open element, so "<p>a<table>" makes
// the table a sibling of the paragraph. Names must be lower case, as Contains compares exactly.
constexpr std::string_view kBlockElements[] = {
    "p",        "h1",       "h2",         "h3",   "h4",      "h5",    "h6",       "ul",
    "ol",       "dir",      "menu",       "pre",  "dl",      "div",   "center",   "noscript",
    "noframes", "blockquote", "form",     "isindex", "hr",   "table", "fieldset", "address",
};
// A start tag closes the innermost open element when both have the same name from this list:
// "<li>a<li>b" gives two siblings. Different names do not close each other, so a "dd" leaves an
// open "dt" open.
constexpr std::string_view kOptionalEndElements[] = {
    "p", "dt", "dd", "li", "option", "thead", "tfoot", "colgroup", "tr", "th", "td", "body", "html", "head",
};
// These are not pushed on the stack, so they get no children, and an end tag such as "</br>" is
// reported as NoMatchingStart.
constexpr std::string_view kEmptyElements[] = {
    "basefont", "br", "area", "link", "img", "param", "hr", "input", "col", "frame", "isindex", "base", "meta",
};

// Separate bits, as a name may stand in several lists: "p" gets 1 + 2 = 3, "hr" gets 1 + 4 = 5.
enum : uint8_t { kBlock = 1, kOptionalEnd = 2, kEmpty = 4 };

template <size_t N>
bool Contains(const std::string_view (&list)[N], std::string_view name)
{
    return std::find(std::begin(list), std::end(list), name) != std::end(list);
}

int32_t Clamp32(int64_t v)
{
    return static_cast<int32_t>(std::min<int64_t>(v, std::numeric_limits<int32_t>::max()));
}

} // namespace

// One run of the parser over one text. Element names are interned per run
// (lower case -> number), so the open-element stack, its membership count and
// the element lists are plain array look-ups: the pass stays linear even for
// deep nesting and floods of stray end tags.
class THTMLParser::Pass
{
public:
    // The member tree must stay declared before keepNodes, which is computed from it. Both are
    // fixed for the run, so Push and Pop agree on whether stackNodes is in use.
    Pass(THTMLParser &owner, std::string_view html)
        : P(owner), S(html), tree(owner.BuildTree), keepNodes(tree || owner.OnHTMLTag)
    {
        pId = Intern("p");
    }
    ~Pass()
    {
        // Without a tree, elements left open at the end are spare again.
        if (!tree)
            while (!stackIds.empty())
                Pop();
    }

    void Run();
    size_t Depth() const { return stackIds.size(); }

private:
    // The states carry no data of their own: runStart tells where the construct's text began, and
    // each step of Run must move i forward or the loop would not end.
    enum class State { Text, StartTag, EndTag, Comment, Declaration, DeclComment, Bracket };

    // Returns S.size() when neither character follows, which callers test as "the construct never
    // ends".
    size_t ScanFor(size_t i, char a, char b) const
    {
        const char *s = S.data();
        while (i < S.size() && s[i] != a && s[i] != b)
            ++i;
        return i;
    }

    // Row and column of position i; positions are asked in increasing order,
    // so line feeds are counted once over the whole pass.
    std::pair<int32_t, int32_t> Position(size_t i)
    {
        const char *s = S.data();
        // Counting resumes where the last call stopped. A position before countedTo would move it
        // back, and the line feeds between would be counted twice by the next call.
        const char *p = s + countedTo;
        const char *e = s + i;
        // A null from memchr ends the loop; lineStart then still holds the start of the last line
        // found.
        while (p < e && (p = static_cast<const char *>(std::memchr(p, '\n', static_cast<size_t>(e - p))))) {
            ++lines;
            lineStart = static_cast<size_t>(p - s) + 1;
            ++p;
        }
        countedTo = i;
        // Columns start at 1: in "ab", line feed, "cd" the "d" is at 4 and lineStart is 3, so its
        // column is 2.
        return {Clamp32(2 + lines), Clamp32(static_cast<int64_t>(i - lineStart) + 1)};
    }

    // Lower case of s in lowerBuf, without allocating once the buffer has grown.
    const std::string &LowerInBuf(std::string_view s)
    {
        lowerBuf.assign(s);
        for (char &c : lowerBuf)
            c = ascii::Lower(c);
        return lowerBuf;
    }

    // The number is the index into both flags and openCount, so the two must grow together. The
    // lists are searched only the first time a name is met in a run; later calls find it in ids.
    int Intern(std::string_view lower)
    {
        // The argument may be a view of lowerBuf itself, as when it comes from LowerInBuf; it is
        // then already in place.
        if (lower.data() != lowerBuf.data())
            lowerBuf.assign(lower);
        auto it = ids.find(lowerBuf);
        if (it != ids.end())
            return it->second;
        uint8_t f = 0;
        if (Contains(kBlockElements, lower))
            f |= kBlock;
        if (Contains(kOptionalEndElements, lower))
            f |= kOptionalEnd;
        if (Contains(kEmptyElements, lower))
            f |= kEmpty;
        const int id = static_cast<int>(flags.size());
        flags.push_back(f);
        openCount.push_back(0);
        ids.emplace(lowerBuf, id);
        return id;
    }

    // stackIds and stackNodes stay the same length while keepNodes is set; openCount tells
    // CompleteEndTag without a search whether a name is open.
    void Push(int id, TTagNode *node)
    {
        stackIds.push_back(id);
        if (keepNodes)
            stackNodes.push_back(node);
        ++openCount[static_cast<size_t>(id)];
    }

    void Pop()
    {
        --openCount[static_cast<size_t>(stackIds.back())];
        stackIds.pop_back();
        if (!keepNodes)
            return;
        // In a tree the node stays owned by its parent, so only the stack's pointer is dropped.
        TTagNode *node = stackNodes.back();
        stackNodes.pop_back();
        if (!tree)
            Recycle(node);
    }

    // A fresh element node: new in a tree, else one of the spare ones.
    TTagNode *NewElement()
    {
        if (tree || P.FSpare.empty())
            return new TTagNode;
        TTagNode *node = P.FSpare.back().release();
        P.FSpare.pop_back();
        node->Text.clear();
        node->Value = 0;
        node->Empty = false;
        return node;
    }

    // Without a tree, a node that is done with goes back to the spares. Its
    // children were done with before it, so it has none.
    void Recycle(TTagNode *node)
    {
        node->SetParent(nullptr);
        P.FSpare.emplace_back(node);
    }

    // Needs stackNodes to be kept, which a tree or keepNodes ensures. An element must be attached
    // before it is pushed, or it would become its own parent.
    void Attach(TTagNode *node)
    {
        THierarchyNode *parent = stackNodes.empty() ? P.FRoot.get() : stackNodes.back();
        parent->AddChild(node);
    }

    void Notify(TTagNode *node)
    {
        if (P.OnHTMLTag)
            P.OnHTMLTag(P, node);
    }

    // Reports and returns; the walk goes on after any error. OnSyntaxWarning gets the position
    // inside the text, OnError gets it as separate numbers.
    void Error(TErrorType type, size_t at, const std::string &name = {})
    {
        const auto [row, col] = Position(at);
        std::string text;
        switch (type) {
        case TErrorType::UnexpectedLess:
            text = "Unexpected \"<\" encountered";
            break;
        case TErrorType::NoMatchingStart:
            text = "End tag found without matching start tag: " + name;
            break;
        case TErrorType::UnexpectedGreater:
            text = "Unexpected \">\" encountered";
            break;
        }
        if (P.OnSyntaxWarning)
            P.OnSyntaxWarning(P, text + " [Row:" + std::to_string(row) + ",Col:" + std::to_string(col) + "]");
        if (P.OnError)
            P.OnError(P, type, text, row, col);
    }

    std::string_view RunUpTo(size_t end) const { return S.substr(runStart, end - runStart); }

    // An empty run gives neither node nor event. OnText receives a view into the parsed text, not
    // a copy.
    void FlushText(size_t end)
    {
        if (end <= runStart)
            return;
        if (tree) {
            auto *node = new TTagNode;
            node->Kind = nkText;
            node->Name = "PCDATA";
            node->Text = RunUpTo(end);
            Attach(node);
        }
        if (P.OnText)
            P.OnText(P, RunUpTo(end));
    }

    void CompleteStartTag(size_t at);
    void CompleteEndTag(size_t at);
    bool CommentEnds(size_t at) const;
    void AttachComment(size_t at);
    void AttachDeclaration(size_t at);

    THTMLParser &P;
    std::string_view S;
    size_t runStart = 0;
    size_t countedTo = 0;
    size_t lineStart = 0;
    int64_t lines = 0;

    std::unordered_map<std::string, int> ids;
    std::vector<uint8_t> flags;
    std::vector<int> openCount;
    // The open elements, innermost last; their nodes only when someone can
    // see them (a tree, or OnHTMLTag).
    std::vector<int> stackIds;
    std::vector<TTagNode *> stackNodes;
    std::string lowerBuf;
    int pId = -1;
    const bool tree;
    const bool keepNodes;
};

void THTMLParser::Pass::Run()
{
    const char *s = S.data();
    const size_t n = S.size();
    State st = State::Text;
    size_t i = 0;
    while (i < n) {
        switch (st) {
        case State::Text: {
            const size_t j = ScanFor(i, '<', '>');
            if (j == n) {
                i = n; // text after the last construct makes no node
            } else if (s[j] == '>') {
                // runStart stays put, so the ">" remains part of the text: "a>b<" yields the run
                // "a>b".
                Error(TErrorType::UnexpectedGreater, j);
                i = j + 1;
            } else {
                FlushText(j);
                runStart = j + 1;
                st = State::StartTag;
                i = j + 1;
            }
            break;
        }
        case State::StartTag: {
            const char c = s[i];
            // i is at least 1 here, as a "<" was just passed. The test also holds after a "<" met
            // inside an unfinished tag: in "<a <!--" the comment starts and the run "a <" is
            // dropped.
            if (s[i - 1] == '<' && (c == '!' || c == '?' || c == '/')) {
                if (c == '!')
                    st = (i + 2 < n && s[i + 1] == '-' && s[i + 2] == '-') ? State::Comment : State::Declaration;
                else
                    st = c == '?' ? State::Declaration : State::EndTag;
                runStart = i + 1;
                ++i;
            } else if (c == '<') {
                Error(TErrorType::UnexpectedLess, i); // the "<" stays in the tag text
                ++i;
            } else if (c == '>') {
                CompleteStartTag(i);
                runStart = i + 1;
                st = State::Text;
                ++i;
            } else {
                i = ScanFor(i + 1, '<', '>');
            }
            break;
        }
        case State::EndTag: {
            const size_t j = ScanFor(i, '<', '>');
            if (j == n) {
                i = n;
            } else if (s[j] == '<') {
                // The end tag is given up and its name becomes text: "</b<i>" yields the text "b"
                // and a start tag "i", and closes nothing.
                FlushText(j);
                runStart = j + 1;
                st = State::StartTag;
                i = j + 1;
            } else {
                CompleteEndTag(j);
                runStart = j + 1;
                st = State::Text;
                i = j + 1;
            }
            break;
        }
        case State::Comment: {
            const void *gt = std::memchr(s + i, '>', n - i);
            if (!gt) {
                i = n; // an unterminated comment swallows the rest
                break;
            }
            const size_t j = static_cast<size_t>(static_cast<const char *>(gt) - s);
            // A ">" inside the comment fails this test and the search goes on behind it; runStart
            // must not move until the comment ends.
            if (CommentEnds(j)) {
                AttachComment(j);
                runStart = j + 1;
                st = State::Text;
            }
            i = j + 1;
            break;
        }
        case State::Declaration: {
            size_t j = i;
            while (j < n && s[j] != '>' && s[j] != '<' && s[j] != '-' && s[j] != '[')
                ++j;
            if (j == n) {
                i = n;
                break;
            }
            if (s[j] == '>') {
                AttachDeclaration(j);
                runStart = j + 1;
                st = State::Text;
            } else if (s[j] == '<') {
                FlushText(j);
                runStart = j + 1;
                st = State::StartTag;
            } else if (s[j] == '[') {
                st = State::Bracket;
            } else if (ascii::IsBlank(s[j - 1]) && j + 1 < n && s[j + 1] == '-') {
                st = State::DeclComment;
            }
            i = j + 1;
            break;
        }
        case State::DeclComment: {
            const size_t j = ScanFor(i, '>', '-');
            if (j == n) {
                i = n;
                break;
            }
            if (s[j] == '>')
                Error(TErrorType::UnexpectedGreater, j);
            else if (j + 1 < n && s[j + 1] == '-')
                st = State::Declaration;
            i = j + 1;
            break;
        }
        case State::Bracket: {
            size_t j = i;
            // Only "]" directly followed by ">" ends the section. i is then left on the ">", so
            // Declaration finds it next and attaches the whole run.
            while (j < n && !(s[j] == ']' && j + 1 < n && s[j + 1] == '>'))
                ++j;
            if (j < n)
                st = State::Declaration;
            // Without an end j is n and i becomes n + 1, which the loop test "i < n" still stops.
            i = j + 1;
            break;
        }
        }
    }
}

void THTMLParser::Pass::CompleteStartTag(size_t at)
{
    std::string_view run = RunUpTo(at);
    if (!run.empty() && run.back() == '/')
        run.remove_suffix(1); // the slash of "<br/>" is no part of the tag text
    TTagNode *node = NewElement();
    node->Kind = nkElement;
    SplitTagInto(run, node->Attributes, node->Name);
    const auto [row, col] = Position(at);
    node->Line = row;
    node->Col = col;

    const int id = Intern(LowerInBuf(node->Name));
    // Only the innermost element is considered. This must come before Attach, so that the new node
    // goes to the parent of the closed one.
    if (!stackIds.empty()) {
        const int top = stackIds.back();
        if ((id == top && (flags[static_cast<size_t>(top)] & kOptionalEnd))
            || (top == pId && (flags[static_cast<size_t>(id)] & kBlock)))
            Pop(); // closed implicitly: stays in the tree, never reported
    }
    node->Empty = flags[static_cast<size_t>(id)] & kEmpty;
    if (keepNodes)
        Attach(node);
    // Called before Push, so OpenElements does not yet count this element. Without a tree or
    // OnHTMLTag the node is reused right after, so the handler must not keep the pointer.
    if (P.OnStartTag)
        P.OnStartTag(P, node);
    if (node->Empty) {
        Notify(node);
        if (!tree)
            Recycle(node);
    } else {
        Push(id, node);
        if (!keepNodes)
            Recycle(node);
    }
}

void THTMLParser::Pass::CompleteEndTag(size_t at)
{
    // White space ends the name, as in a start tag: "</p >" and "</p" LF ">" close "p".
    std::string_view run = RunUpTo(at);
    const auto blank = std::find_if(run.begin(), run.end(), ascii::IsBlank);
    run = run.substr(0, size_t(blank - run.begin()));
    const std::string &name = LowerInBuf(run);
    // Looked up, not interned, so unknown end tags do not grow the table. A "p" closed implicitly
    // has a count of 0 again: in "<p><table></table></p>" the "</p>" is an error.
    const auto it = ids.find(name);
    if (it == ids.end() || openCount[static_cast<size_t>(it->second)] == 0) {
        Error(TErrorType::NoMatchingStart, at, name);
        return;
    }
    // Every element still open inside the matching one is reported and
    // closed, innermost first, the matching element last.
    const int id = it->second;
    bool done;
    do {
        // Worked out before Pop changes the top. For "<ul><li><b></ul>" the loop reports b, li,
        // ul; the count checked above ensures that the name is on the stack.
        done = stackIds.back() == id || stackIds.size() <= 1;
        if (keepNodes)
            Notify(stackNodes.back());
        Pop();
    } while (!done);
}

// Blanks may stand between the dashes and the ">", so "-- >" ends a comment too. In "<!-->" the
// opening dashes also serve as the closing ones.
bool THTMLParser::Pass::CommentEnds(size_t at) const
{
    const std::string_view run = ascii::TrimRight(RunUpTo(at));
    return run.size() >= 2 && run.substr(run.size() - 2) == "--";
}

void THTMLParser::Pass::AttachComment(size_t at)
{
    if (!tree)
        return;
    auto *node = new TTagNode;
    node->Kind = nkComment;
    // The run starts with the opening dashes, as Run sets runStart behind the "!". "<!-- x -->"
    // arrives as "-- x --" and leaves the text "x".
    std::string_view run = ascii::Trim(RunUpTo(at));
    if (run.substr(0, 2) == "--") {
        node->Name = "!";
        run.remove_prefix(2);
        if (run.size() >= 2 && run.substr(run.size() - 2) == "--")
            run.remove_suffix(2);
        node->Text = ascii::Trim(run);
    }
    Attach(node);
}

void THTMLParser::Pass::AttachDeclaration(size_t at)
{
    if (!tree)
        return;
    auto *node = new TTagNode;
    std::string_view run = ascii::Trim(RunUpTo(at));
    // "<![CDATA[x]]>" arrives as "[CDATA[x]]"; the steps leave "[x]]", then "[x", then "x".
    if (run.substr(0, 6) == "[CDATA") {
        node->Kind = nkCData;
        node->Name = "CDATA";
        run.remove_prefix(6);
        if (run.size() >= 2 && run.substr(run.size() - 2) == "]]")
            run.remove_suffix(2);
        run = ascii::Trim(run);
        if (!run.empty() && run.front() == '[')
            run.remove_prefix(1);
        node->Text = run;
    } else if (!run.empty()) {
        node->Kind = nkDeclaration;
        // "DOCTYPE html" becomes the name "!DOCTYPE" and the text "html". Without a space the
        // whole run is the name. A "<?" construct comes here too and also gets a "!" name.
        const size_t space = run.find(' ');
        node->Name = "!" + std::string(run.substr(0, space));
        if (space != std::string_view::npos)
            node->Text = run.substr(space + 1);
    }
    Attach(node);
}

THTMLParser::THTMLParser() : FRoot(std::make_unique<TTagNode>()) {}

THTMLParser::~THTMLParser() = default;

// The pass works on views into Html, so the text must stay unchanged until Parse returns.
void THTMLParser::Parse(std::string_view Html)
{
    if (FBusy)
        return;
    const ScopedFlag busy(FBusy);
    FRoot->Reset();
    {
        Pass pass(*this, Html);
        FPass = &pass;
        // The block ends the pass before the spares are trimmed below, as its destructor hands the
        // nodes of elements still open to FSpare.
        pass.Run();
    }
    FPass = nullptr;
    // The spares number the deepest nesting seen; a freak page should not
    // keep its million nodes for the parser's lifetime.
    constexpr size_t kKeptSpares = 4096;
    if (FSpare.size() > kKeptSpares)
        FSpare.resize(kKeptSpares);
}

// Meant for handlers: during OnHTMLTag for an end tag the reported element is still counted.
// Outside a parse the result is 0.
int THTMLParser::OpenElements() const
{
    return FPass ? static_cast<int>(FPass->Depth()) : 0;
}

void THTMLParser::ClearTree()
{
    // While a tree is being built the stack holds plain pointers to nodes below FRoot, so it must
    // not be emptied then.
    if (!FBusy)
        FRoot->Reset();
}

} // namespace vt
