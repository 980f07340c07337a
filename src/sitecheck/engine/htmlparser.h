#pragma once

#include "sitecheck/engine/hierarchynode.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vt {

enum class TErrorType : int32_t {
    UnexpectedLess = 0,    // "<" inside a tag
    NoMatchingStart = 1,   // end tag without an open element of that name
    UnexpectedGreater = 2, // ">" in text or inside a declaration's "--" part
};

// A tolerant one-pass HTML parser. It builds a tree of TTagNode below Root,
// closes elements that HTML lets authors leave open, reports every element
// it closes explicitly through OnHTMLTag, and reports markup errors with
// their row and column and goes on. Rows count from 2 (the first line of a
// page is row 2; users subtract one), columns from 1, both in bytes.
//
// One parser belongs to one thread. The pass is iterative and linear in the
// length of the text, whatever the nesting depth or the markup errors.
class THTMLParser
{
public:
    THTMLParser();
    ~THTMLParser();
    THTMLParser(const THTMLParser &) = delete;
    THTMLParser &operator=(const THTMLParser &) = delete;

    using THTMLTagNotifyEvent = std::function<void(THTMLParser &Sender, TTagNode *ANode)>;
    using TSyntaxNotifyEvent = std::function<void(THTMLParser &Sender, const std::string &Text)>;
    using TSyntaxWarningEvent = std::function<void(THTMLParser &Sender, TErrorType ErrorType,
                                                   const std::string &Text, int32_t Line, int32_t Col)>;

    using TTextNotifyEvent = std::function<void(THTMLParser &Sender, std::string_view Text)>;

    // Nodes handed to the events belong to the tree: handlers must not free them.
    THTMLTagNotifyEvent OnHTMLTag;
    TSyntaxNotifyEvent OnSyntaxWarning; // the message with its position
    TSyntaxWarningEvent OnError;        // raised right after OnSyntaxWarning
    // Every element as its start tag is read, so in document order (the
    // order of a depth-first walk over the tree), and the characters of
    // every text node as it is made; both with or without a tree.
    THTMLTagNotifyEvent OnStartTag;
    TTextNotifyEvent OnText;

    // When false, a parse keeps no tree and allocates next to nothing: text,
    // comments and declarations make no nodes, and an element's node is
    // reused once it has been reported or closed implicitly. The events are
    // raised exactly as with the tree, and a reported node's Parent() chain
    // (the elements still open) stays valid during the event, but a handler
    // must not keep a node past its event. Root() is left without children.
    // Without a tree and without OnHTMLTag, open elements keep no node at
    // all: a page of elements that are never closed costs a few bytes per
    // element, and the node OnStartTag gets has no Parent().
    bool BuildTree = true;

    // During a parse: how many elements are open. In OnStartTag the element
    // itself is not counted yet. 0 outside a parse.
    int OpenElements() const;

    bool Busy() const { return FBusy; }
    TTagNode *Root() const { return FRoot.get(); }

    // Replaces the tree by the tree of Html. A call from inside an event
    // handler of a running parse returns at once and changes nothing.
    void Parse(std::string_view Html);
    // Frees the tree; does nothing while a parse runs.
    void ClearTree();

private:
    class Pass;
    std::unique_ptr<TTagNode> FRoot;
    std::vector<std::unique_ptr<TTagNode>> FSpare; // nodes to reuse without a tree
    const Pass *FPass = nullptr;                    // the running one
    bool FBusy = false;
};

} // namespace vt
