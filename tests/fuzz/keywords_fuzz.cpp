// The keyword files of the category estimate.
#include "editor/engine/categorymapping.h"

#include <cstddef>
#include <cstdint>

// Uses one parsed keyword list as both option lists and as each of the 146 lists given to Estimate
// and then Learn. No result is compared.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList keywords = vt::editor::KeywordStore::ParseKeywords(bytes);
    vt::editor::CategoryMapping mapping;
    mapping.SetOptions(keywords, keywords);
    QList<QStringList> all(146, keywords);
    mapping.Estimate(all);
    mapping.Learn(all);
    return 0;
}
