// The details import over any text and start line: no crash, and the values
// it accepts go into a website record.
#include "data/projektdetails.h"
#include "submission/engine/detailsimport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int startLine = 1 + data[0] % 8;
    const auto policy = data[0] & 0x80 ? vt::ImportErrorPolicy::LeaveEmpty : vt::ImportErrorPolicy::Abort;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const vt::TImportResult result = vt::ParseDetailsImport(text.split(QLatin1Char('\n')), startLine, policy);
    if (!result.Aborted()) {
        vt::TProjektDetails details;
        result.ApplyTo(details);
    }
    return 0;
}
