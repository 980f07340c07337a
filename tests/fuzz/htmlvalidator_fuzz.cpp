// The HTML validator over pages and DTDs from outside: the first byte picks a
// built-in DTD, or (values from 3 on) takes the text up to the first NUL as a
// custom DTD and the rest as the page.
#include "sitecheck/engine/dtdresources.h"
#include "sitecheck/engine/htmlvalidator.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const char *text = reinterpret_cast<const char *>(data + 1);
    std::string_view page(text, size - 1);
    vt::TValidationModel model;
    if (data[0] < 3) {
        model.LoadDTD(vt::DtdResource(vt::DtdResourceNames()[data[0]]));
    } else {
        const size_t nul = page.find('\0');
        const std::string_view dtd = page.substr(0, nul);
        page = nul == std::string_view::npos ? std::string_view() : page.substr(nul + 1);
        model.LoadDTD(std::string(dtd));
    }
    vt::THTMLValidator validator;
    validator.Model = &model;
    validator.Options.CompleteCheck();
    std::vector<vt::THTMLMessage> messages;
    validator.Validate(page, QStringLiteral("http://h/p.htm"), messages);
    for (const vt::THTMLMessage &m : messages)
        if (m.Line < 1 || m.Col < 1 || m.Kind < 1 || m.Kind > 5)
            __builtin_trap();
    return 0;
}
