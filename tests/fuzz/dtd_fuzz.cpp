// The DTD reader over any text: the walk ends, entity expansion stays within
// its bounds, and the names of every definition can be listed. The document
// side is walked too, with external entities served from the input itself.
#include "sitecheck/engine/xmlscanner.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The reader works on a zero-terminated text.
    const std::string text(reinterpret_cast<const char *>(data), size);
    vt::TXmlScanner scanner;
    scanner.LoadText(text.c_str());
    scanner.Run();
    std::vector<std::string> names;
    const vt::TElemList &elements = scanner.Parser.ElementList;
    for (int i = 0; i < elements.Count(); ++i) {
        const vt::TElemDef *def = elements.ItemAt(i);
        def->ContentNames(names);
        for (int a = 0; a < def->Count(); ++a)
            def->ItemAt(a)->ValueNames(names);
        if (elements.FindElement(def->Name) == nullptr)
            __builtin_trap();
    }
    scanner.Parser.ExpandParamRefs(text);
    scanner.Parser.ResolveEntityRefs(text);
    vt::ResolveCharRefs(text);

    // Every external entity or subset reads the second half of the input.
    const std::string external = text.substr(size / 2);
    vt::TXmlScanner document;
    size_t opened = 0;
    document.OnLoadExternal = [&](vt::TXmlScanner &, const std::string &, const std::string &, const std::string &) {
        auto parser = std::make_unique<vt::TXmlParser>();
        if (++opened <= 64)
            parser->ReadBuffer(external.c_str());
        return parser;
    };
    size_t seen = 0;
    document.OnStartTag = [&](vt::TXmlScanner &, const std::string &name, const vt::TAttrList &attrs) {
        seen += name.size();
        for (int i = 0; i < attrs.Count(); ++i)
            seen += attrs.ItemAt(i)->Value.size();
    };
    document.OnContent = [&](vt::TXmlScanner &, const std::string &content) { seen += content.size(); };
    document.LoadText(text.c_str());
    document.Parser.Normalize = (size % 2) == 0;
    document.Run();
    return seen > (64u << 20) ? 1 : 0;
}
