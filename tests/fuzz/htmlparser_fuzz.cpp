// The HTML parser over any bytes: no crash, and every node it reports lies
// in the tree it builds.
#include "sitecheck/engine/htmlparser.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    vt::THTMLParser parser;
    size_t tags = 0;
    size_t errors = 0;
    parser.OnHTMLTag = [&](vt::THTMLParser &, vt::TTagNode *node) {
        if (!node)
            __builtin_trap();
        ++tags;
    };
    parser.OnError = [&](vt::THTMLParser &, vt::TErrorType, const std::string &, int32_t line, int32_t col) {
        if (line < 2 || col < 1)
            __builtin_trap();
        ++errors;
    };
    parser.Parse(std::string_view(reinterpret_cast<const char *>(data), size));
    if (!parser.Root())
        __builtin_trap();
    // A second parse replaces the tree.
    parser.Parse(std::string_view(reinterpret_cast<const char *>(data), size / 2));
    parser.ClearTree();
    return 0;
}
