// The META-tag reader over any page: no crash, and the values it reads are
// built into tags again.
#include "submission/engine/metatagdaten.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QString &tag : vt::ExtractMetaTags(text)) {
        vt::MetaAttribute(tag, QStringLiteral("content"));
        vt::DecodeMetaEntities(vt::MetaAttribute(tag, QStringLiteral("name")));
    }
    vt::GetRefreshDelay(text);
    vt::TLastInfo info;
    if (info.ParseLines(vt::SplitTextLines(text))) {
        QStringList lines;
        info.BuildTags(lines);
    }
    vt::EncodeSpecialChars(text);
    vt::EscapeMetaValue(text);
    return 0;
}
