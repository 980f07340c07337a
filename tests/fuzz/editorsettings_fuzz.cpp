// "einstellungen.txt" and "opts.ini" as vendrel reads them.
#include "common/inifile.h"
#include "editor/engine/editorsettings.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const vt::editor::EditorPlace place = vt::editor::ParsePlace(bytes);
    if (place.recordNumber < 0)
        __builtin_trap();
    vt::IniFile ini;
    ini.loadFromText(QString::fromUtf8(bytes));
    ini.readBool(QStringLiteral("Optionen"), QStringLiteral("IDBrowser"), false);
    return 0;
}
