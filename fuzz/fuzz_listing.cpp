// The listing builder. The first two bytes choose the options (token set,
// style, colour mode, layout flags, indentation width); the rest is the
// program. Every attribute string must match its line's length.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "basic/Listing.h"

using namespace lumenprobe;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    const std::uint8_t first = data[0];
    const std::uint8_t second = data[1];
    ListingOptions options;
    options.tokenSet = TokenSet(1 + (first & 3));
    options.style = ListingStyle(((first >> 2) & 3) % 3);
    options.colourMode = ColourMode(((first >> 4) & 3) % 3);
    options.structured = (first & 0x40) != 0;
    options.indentation = (first & 0x80) != 0;
    options.showLine0 = (second & 0x01) != 0;
    options.showRemLines = (second & 0x02) != 0;
    options.indentationWidth = 1 + ((second >> 2) & 7);
    const std::span<const std::uint8_t> program(data + 2, size - 2);

    std::vector<std::string> lines;
    std::vector<std::string> attributes;
    BuildListing(options, program, &lines, &attributes);
    if (lines.size() != attributes.size()) std::abort();
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (attributes[i].size() != lines[i].size()) std::abort();
    return 0;
}
