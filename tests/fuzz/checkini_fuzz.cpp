// The site checker's stored options in "check.ini".
#include "common/inifile.h"
#include "sitecheck/engine/checkoptions.h"

#include <cstddef>
#include <cstdint>

// Reads the checker options from both sections of whatever INI text the input makes, and traps if
// the thread count leaves 1 to 100 or more than 32 speeds come back.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    vt::IniFile ini;
    ini.loadFromText(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)));
    for (const QString &section : {vt::kCheckerOptionsSection, vt::kLoadTimeOptionsSection}) {
        const vt::TCheckerOptions o = vt::ReadCheckerOptions(ini, section);
        if (o.Threads < 1 || o.Threads > 100 || o.Speeds.size() > 32)
            __builtin_trap();
    }
    return 0;
}
