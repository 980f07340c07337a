// The HTML parser over any bytes: no crash, every node it reports lies in the
// tree it builds, a parser without a tree (reusing its nodes from page to
// page) raises the very same events, and one that keeps no node at all reads
// the start tags and texts of a depth-first walk over the tree, each with as
// many open elements as it has element ancestors.
#include "sitecheck/engine/htmlparser.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// One line per event: the tag with its position, attributes and open parents.
void Record(vt::THTMLParser &parser, std::vector<std::string> &events)
{
    parser.OnHTMLTag = [&events](vt::THTMLParser &, vt::TTagNode *node) {
        if (!node)
            __builtin_trap();
        std::string e = node->Name + "@" + std::to_string(node->Line) + ":" + std::to_string(node->Col)
                        + (node->Empty ? "*" : "");
        for (const std::string &a : node->Attributes)
            e += "," + a;
        for (const vt::THierarchyNode *up = node->Parent(); up; up = up->Parent())
            e += "<" + up->Name;
        events.push_back(std::move(e));
    };
    parser.OnError = [&events](vt::THTMLParser &, vt::TErrorType type, const std::string &text, int32_t line,
                               int32_t col) {
        if (line < 2 || col < 1)
            __builtin_trap();
        events.push_back(std::to_string(int(type)) + "@" + std::to_string(line) + ":" + std::to_string(col) + text);
    };
}

std::string Element(int depth, const vt::TTagNode &node)
{
    std::string e = std::to_string(depth) + node.Name + "@" + std::to_string(node.Line) + ":"
                    + std::to_string(node.Col) + (node.Empty ? "*" : "");
    for (const std::string &a : node.Attributes)
        e += "," + a;
    return e;
}

std::vector<std::string> Walk(const vt::THierarchyNode &root)
{
    std::vector<std::string> walked;
    std::vector<std::pair<const vt::THierarchyNode *, int>> pending{{&root, 0}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        if (node->Kind == vt::nkText)
            walked.push_back(std::to_string(depth) + "'" + node->Text);
        if (node->Kind == vt::nkElement)
            walked.push_back(Element(depth, static_cast<const vt::TTagNode &>(*node)));
        const int below = depth + (node->Kind == vt::nkElement);
        for (int i = node->ChildCount() - 1; i >= 0; --i)
            pending.emplace_back(node->Children(i), below);
    }
    return walked;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view page(reinterpret_cast<const char *>(data), size);
    vt::THTMLParser parser;
    vt::THTMLParser streaming;
    streaming.BuildTree = false;
    std::vector<std::string> withTree, without;
    Record(parser, withTree);
    Record(streaming, without);
    // The second parse replaces the tree, and reuses the first one's nodes
    // when there is none.
    for (const std::string_view part : {page, page.substr(0, size / 2)}) {
        withTree.clear();
        without.clear();
        parser.Parse(part);
        streaming.Parse(part);
        if (!parser.Root() || without != withTree || streaming.Root()->ChildCount() != 0)
            __builtin_trap();
    }
    vt::THTMLParser light;
    light.BuildTree = false;
    std::vector<std::string> read;
    light.OnStartTag = [&read](vt::THTMLParser &p, vt::TTagNode *node) { read.push_back(Element(p.OpenElements(), *node)); };
    light.OnText = [&read](vt::THTMLParser &p, std::string_view text) {
        read.push_back(std::to_string(p.OpenElements()) + "'" + std::string(text));
    };
    light.Parse(page);
    parser.Parse(page);
    if (read != Walk(*parser.Root()) || light.OpenElements() != 0)
        __builtin_trap();
    parser.ClearTree();
    return 0;
}
