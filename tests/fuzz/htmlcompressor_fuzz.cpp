// The code shrinker over any page and option set: the page never grows, and
// shrinking the result again changes nothing.
#include "sitecheck/engine/htmlcompressor.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

std::string shrink(std::string_view text, uint8_t options)
{
    vt::THTMLCompressor c;
    c.SimpleTags = options & 0x01;
    c.Center = options & 0x02;
    c.Quotes = options & 0x04;
    c.Spaces = options & 0x08;
    c.Returns = options & 0x10;
    c.AllReturns = options & 0x20;
    c.Webbots = options & 0x40;
    c.BlockquoteToUl = options & 0x80;
    c.SetText(text);
    c.Compress();
    return c.GetText();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t options = data[0];
    const std::string_view page(reinterpret_cast<const char *>(data + 1), size - 1);
    const std::string once = shrink(page, options);
    if (once.size() > page.size())
        __builtin_trap();
    const std::string twice = shrink(once, options);
    if (twice != once)
        __builtin_trap();
    return 0;
}
