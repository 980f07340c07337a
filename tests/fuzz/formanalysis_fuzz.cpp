// The form analysis over fetched submission pages, and where its tags end
// against reading each tag on its own.
#include "editor/engine/formanalysis.h"
#include "editor/engine/formtags.h"
#include "common/textcodec.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString page = vt::decodeText(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    const vt::editor::TFormList list = vt::editor::ParseFormList(page);
    for (const vt::editor::TFormEntry &form : list.Forms) {
        vt::editor::TFormAnalysis analysis = vt::editor::AnalyseForm(form.Text, QStringLiteral("http://127.0.0.1/a/b"));
        vt::editor::GuessFields(analysis.Fields);
        vt::editor::MappedFieldRows(analysis.Fields);
    }
    vt::editor::DecodeHtmlText(page);
    if (page.size() <= 4096) { // reading each tag alone costs the square of the text
        const vt::editor::TagEnds ends(page);
        for (int lt = 0; lt < int(page.size()); ++lt) {
            vt::editor::FormTag tag;
            const bool read = page.at(lt) == u'<' && vt::editor::ReadTag(page, lt, tag);
            if (ends.End(lt) != (read ? tag.end : -1))
                __builtin_trap();
        }
    }
    return 0;
}
