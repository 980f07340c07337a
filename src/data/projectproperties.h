#pragma once

#include "data/projektdetails.h"

#include <QString>
#include <vector>

namespace vt {

// The values of the website record by name, in declared order (the order of
// the component stream): either a text or a number.
struct DetailProperty {
    QString name;
    QString (*text)(const TProjektDetails &) = nullptr;
    void (*setText)(TProjektDetails &, const QString &) = nullptr;
    int (*number)(const TProjektDetails &) = nullptr;
    void (*setNumber)(TProjektDetails &, int) = nullptr;

    bool isNumber() const { return number != nullptr; }
};

const std::vector<DetailProperty> &DetailProperties();

} // namespace vt
