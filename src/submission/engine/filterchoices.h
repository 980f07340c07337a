#pragma once

#include "data/servicefilter.h"
#include "submission/engine/filtercountries.h"

#include <QDate>
#include <array>

namespace vt {

class tdatenmodul;

// What the filter dialog's boxes say: the criteria (ServiceFilter bits), the
// date of "submitted on or before" and the ticks of the country list (index =
// row - 1).
struct FilterChoices {
    quint8 criteria = 0;
    QDate date;
    std::array<bool, kFilterCountryCount> countries{};
};

// The user filter the choices stand for: the ticked rows are the countries.
ServiceFilter ToServiceFilter(const FilterChoices &choices);

// The result of showing the filter on the whole database.
struct FilterPreview {
    bool applied = false;
    int listed = 0;
    int manual = 0;
    int automatic = 0;
};

// Makes filter the user filter and lists every service through it (list mode
// all, filter flags "user filter"). When the database is not open the module
// is left in list mode all without flags and nothing counts as applied.
FilterPreview PreviewFilter(tdatenmodul &module, const ServiceFilter &filter);

} // namespace vt
