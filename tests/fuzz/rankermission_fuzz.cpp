// Ranking missions ("*.raf"): a file that is read writes back to a stream
// that reads again to the same mission.
#include "sitecheck/engine/rankermission.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    vt::TRankerMission mission;
    if (!mission.FromStream(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))))
        return 0;
    vt::TRankerMission again;
    if (!again.FromStream(mission.ToStream()) || again.Domains != mission.Domains || again.Keywords != mission.Keywords
        || again.Engines != mission.Engines || again.Options.SearchMatches != mission.Options.SearchMatches)
        __builtin_trap();
    return 0;
}
