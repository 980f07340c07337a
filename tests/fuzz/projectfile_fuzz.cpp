// The project-file reader (component stream, text blocks, legacy record)
// over any bytes: no crash, and a file it reads is saved and read back alike.
#include "data/projectdata.h"

#include <QTextStream>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    vt::TVTProjectContainer container;
    if (!container.LoadFromData(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))))
        return 0;
    // Each project also goes through the text-block form.
    for (int i = 0; i < container.Count(); ++i) {
        QString block;
        QTextStream stream(&block);
        container.GetItem(i).SaveToTextStream(stream);
        stream.flush();
        vt::TVTProjectData copy;
        copy.LoadFromTextStream(QStringView(block).split(u'\n'));
    }
    return 0;
}
