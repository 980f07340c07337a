// Result pages of search engines: the reader ends, keeps to its limit and
// never lets a control character into a link.
#include "sitecheck/engine/queryengines.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray page(reinterpret_cast<const char *>(data), qsizetype(size));
    for (bool reset : {false, true}) {
        vt::TEngineInfo engine;
        engine.TitleBegin = QStringLiteral("<li n=*>");
        engine.MatchesStart = QStringLiteral("<ol>");
        engine.ResetCounter = reset;
        vt::TResultPageParser parser(engine, 50, vt::AllLinkKinds);
        for (int i = 0; i < 3 && parser.ParsePage(page); ++i) {
        }
        if (parser.MatchCount() > 50)
            __builtin_trap();
        for (const QString &link : parser.Links())
            for (QChar c : link)
                if (c.unicode() < 32)
                    __builtin_trap();
    }
    vt::URLDecode(page);
    vt::EncodeTerm(QString::fromUtf8(page));
    return 0;
}
