// The DTD reader over any text: the walk ends, entity expansion stays within
// its bounds, and the names of every definition can be listed.
#include "sitecheck/engine/xmlscanner.h"

#include <cstddef>
#include <cstdint>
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
    vt::ResolveCharRefs(text);
    return 0;
}
