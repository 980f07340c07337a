#pragma once

#include <QString>

#include <array>

namespace vt {

// Turns a dotted version "a.b.c.d" into a number that orders versions:
// (a+1)*100000 + (b+1)*10000 + (c+1)*1000 + (d+1)*100, where only the first
// digit of b, c and d counts. Anything that is not a dotted number gives 0.
int VersionToNumber(const QString &version);

// Versions are four numbers "a.b.c.d"; missing trailing parts count as 0.
// False for anything else (empty, letters, a part over 2^31).
bool ParseVersion(const QString &text, std::array<quint32, 4> &out);
// <0, 0, >0 as a is lower, equal or higher than b; unreadable versions sort lowest.
int CompareVersions(const QString &a, const QString &b);

} // namespace vt
