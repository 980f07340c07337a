// The INI reader over any file's bytes (UTF-16 and UTF-8 with a mark,
// UTF-8, Windows-1252): what it writes back reads the same.
#include "common/inifile.h"
#include "common/textcodec.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    vt::IniFile ini;
    ini.loadFromText(vt::decodeText(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))));
    const QString text = ini.toText();
    for (const QString &section : ini.sections()) {
        for (const QString &key : ini.keys(section)) {
            ini.readInteger(section, key, 0);
            ini.readBool(section, key, false);
        }
    }
    vt::IniFile again;
    again.loadFromText(text);
    if (again.toText() != text)
        __builtin_trap();
    return 0;
}
