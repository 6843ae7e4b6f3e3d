// The variables area of a BASIC program. The first byte chooses the token set,
// the style and the colour mode; the rest is the area. Every line must come
// with an attribute string of its own length.
#include <cstdlib>
#include <span>

#include "basic/Variables.h"

using namespace lumenprobe;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const std::uint8_t options = data[0];
    const std::span<const std::uint8_t> area(data + 1, size - 1);
    const auto set = TokenSet(options % 5);
    const auto style = ListingStyle(options / 5 % 3);
    const auto mode = ColourMode(options / 15 % 3);

    std::vector<std::string> lines, attributes;
    DecodeVariables(set, area, style, mode, &lines, &attributes);
    if (lines.size() != attributes.size()) std::abort();
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].size() != attributes[i].size()) std::abort();

    if (area.size() >= 5) (void)FormatSpectrumNumber(area.first<5>());
    return 0;
}
