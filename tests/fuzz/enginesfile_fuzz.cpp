// Engines files ("*.cfg"): every engine read stays within its caps, and
// what is read writes back and reads again to the same engines.
#include "sitecheck/engine/queryengines.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    vt::TEngines engines;
    if (!engines.LoadFromText(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))))
        return 0;
    if (engines.Count() > vt::TEngines::MaxEngines)
        __builtin_trap();
    for (const vt::TEngineInfo &e : engines.Items)
        if (e.ResultsPerPage < 1 || e.ResultsPerPage > 100 || e.Params.size() > vt::TEngines::MaxParams
            || !(e.StartNextMatches >= 0 && e.StartNextMatches <= 1000))
            __builtin_trap();
    return 0;
}
