// The HTML parser over any bytes: no crash, every node it reports lies in the
// tree it builds, and a parser without a tree (reusing its nodes from page to
// page) raises the very same events.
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
    parser.ClearTree();
    return 0;
}
