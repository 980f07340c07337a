#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace vt {

// The HTML DTDs that come with the program: "HTML_1" (HTML 2.0), "HTML_3_2"
// (HTML 3.2 Final) and "HTML_4" (HTML 4.0 Transitional), in that order.
std::vector<std::string_view> DtdResourceNames();
// The zero-terminated text of a built-in DTD; nullptr for an unknown name.
const char *DtdResource(std::string_view Name);

namespace detail {
struct EmbeddedText {
    const char *name;
    const char *text;
    size_t size;
};
extern const EmbeddedText kEmbeddedDtds[];
extern const size_t kEmbeddedDtdCount;
} // namespace detail

} // namespace vt
