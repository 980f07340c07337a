// The insertion of META tags into a page: the source and the target page
// are both outside input. The input up to its first NUL is the source, the
// rest the target page.
#include "common/textcodec.h"
#include "submission/engine/metatagdaten.h"
#include "submission/engine/metatagsinsert.h"

#include <QCoreApplication>
#include <QXmlStreamReader>

#include <cstdint>
#include <cstdlib>

using namespace vt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);

    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype split = input.indexOf('\0');
    const QByteArray source = split < 0 ? input : input.left(split);
    const QByteArray page = split < 0 ? QByteArray() : input.mid(split + 1);

    const QStringList sourceLines = SplitTextLines(decodeText(source));
    QStringList metaLines;
    if (IsMtgFile(sourceLines)) {
        for (const QString &line : sourceLines)
            if (!line.trimmed().isEmpty())
                metaLines << line.trimmed();
    } else {
        TLastInfo values;
        if (values.ParseLines(sourceLines))
            values.BuildTags(metaLines);
    }
    // Nothing but plain META lines may ever reach a page, and in an XHTML
    // page each is a well-formed XML element.
    for (const QString &line : metaLines) {
        if (!IsPlainMetaLine(line))
            abort();
        QXmlStreamReader xml(XhtmlMetaLine(line));
        while (!xml.atEnd())
            xml.readNext();
        if (xml.hasError())
            abort();
    }

    const QStringList targetLines = SplitTextLines(DecodePage(page, DetectPageEncoding(page)));
    HasHeadSection(targetLines);
    HasMetaTags(targetLines);
    const QByteArray out = InsertIntoHead(page, metaLines);
    const qsizetype at = HeadInsertPoint(page);
    if (!out.isEmpty() && (!out.startsWith(page.left(at)) || !out.endsWith(page.mid(at))))
        abort();
    return 0;
}
