// The form analysis over fetched submission pages.
#include "editor/engine/formanalysis.h"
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
    return 0;
}
