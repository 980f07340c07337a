/*
 * Turns the choices of the filter dialog into a ServiceFilter and counts what that filter lists.
 */
#include "submission/engine/filterchoices.h"

#include "data/datenmodul.h"

namespace vt {

ServiceFilter ToServiceFilter(const FilterChoices &choices)
{
    ServiceFilter filter;
    filter.criteria = choices.criteria;
    // The date and the countries are taken over only with their criterion bit, so leftover entries
    // have no effect.
    if (choices.criteria & ServiceFilter::SubmittedOnOrBefore)
        filter.submittedOnOrBefore = choices.date;
    if (choices.criteria & ServiceFilter::Countries) {
        for (int row = 1; row <= kFilterCountryCount; ++row) {
            if (choices.countries[size_t(row - 1)])
                filter.countries << row;
        }
    }
    return filter;
}

FilterPreview PreviewFilter(tdatenmodul &module, const ServiceFilter &filter)
{
    // The global filter is set before the flag that makes the module use it.
    UserFilter = filter;
    module.SetModeFilter(tdatenmodul::ModeAll);
    if (!module.IsOpen()) {
        module.SetFilterFlags(0);
        return {};
    }
    module.SetFilterFlags(tdatenmodul::FlagUserFilter);
    FilterPreview preview;
    preview.applied = true;
    preview.listed = module.CountListed();
    preview.automatic = module.CountAutomaticServices();
    // With 120 listed and 90 automatic services, 30 are manual.
    preview.manual = preview.listed - preview.automatic;
    return preview;
}

} // namespace vt
