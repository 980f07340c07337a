#pragma once

#include <QString>

namespace vt {

// The country list of the service filter: rows 1..54, whose number is what
// the column CodeFuerFlagge of the services table stores. Each row has a name
// in the three list columns (0 German, 1 English, 2 French, as ListColumn)
// and the code of its flag picture (empty for "Other" and "Not known").
inline constexpr int kFilterCountryCount = 54;

// Empty for a row outside 1..54.
QString FilterCountryName(int row, int column);
QString FilterCountryCode(int row);

} // namespace vt
