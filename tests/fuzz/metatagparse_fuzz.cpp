// The reader of META tags in a fetched web page or a local HTML file, and
// the stored choice of the import source.
#include "submission/engine/metatagdaten.h"
#include "submission/engine/metatagimport.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>

using namespace vt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);

    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    TLastInfo values;
    if (values.ParseLines(SplitTextLines(text))) {
        QStringList lines;
        values.BuildTags(lines);
    }
    const int choice = ImportSourceChoiceFromText(text);
    if (choice < 0 || choice >= kImportSourceCount)
        abort();
    return 0;
}
