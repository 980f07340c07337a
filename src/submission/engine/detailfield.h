#pragma once

#include <optional>

namespace vt {

// Where a website-detail field lives on the details page: its group (1
// website, 2 person, 3 webmaster, 4 company) and the object name of its
// input control.
struct DetailFieldTarget {
    int group;
    const char *control;
};

// The field of a code of the details check (0..27); nothing for any other
// code.
std::optional<DetailFieldTarget> DetailFieldOf(int code);

} // namespace vt
