/*
 * Scans the embedded DTD table in its stored order; names match exactly, case included, and
 * results point into the table instead of copying its texts.
 */
#include "sitecheck/engine/dtdresources.h"

namespace vt {

std::vector<std::string_view> DtdResourceNames()
{
    std::vector<std::string_view> names;
    for (size_t i = 0; i < detail::kEmbeddedDtdCount; ++i)
        names.emplace_back(detail::kEmbeddedDtds[i].name);
    return names;
}

const char *DtdResource(std::string_view Name)
{
    for (size_t i = 0; i < detail::kEmbeddedDtdCount; ++i)
        if (Name == detail::kEmbeddedDtds[i].name)
            return detail::kEmbeddedDtds[i].text;
    return nullptr;
}

} // namespace vt
