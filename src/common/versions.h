#pragma once

#include <QString>

namespace vt {

// Turns a dotted version "a.b.c.d" into a number that orders versions:
// (a+1)*100000 + (b+1)*10000 + (c+1)*1000 + (d+1)*100, where only the first
// digit of b, c and d counts. Anything that is not a dotted number gives 0.
int VersionToNumber(const QString &version);

} // namespace vt
