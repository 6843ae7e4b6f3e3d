// Colours of the screen: the 64-entry table in ULAplus layout and the palette
// object that holds the default Spectrum colours.
//
// Entry k of the table is group k / 16 (0 normal, 1 bright, 2 flash, 3 bright
// and flash); within a group entries 0 to 7 are inks and 8 to 15 papers. A
// ULAplus palette uses the very same layout, so palette byte k is entry k.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace lumenprobe {

// 0xFFRRGGBB: opaque, the layout of a 32-bit pixel of a PixelImage.
using Rgb = std::uint32_t;
constexpr Rgb MakeRgb(unsigned r, unsigned g, unsigned b) { return 0xFF000000u | r << 16 | g << 8 | b; }
constexpr unsigned RedOf(Rgb c) { return (c >> 16) & 0xFF; }
constexpr unsigned GreenOf(Rgb c) { return (c >> 8) & 0xFF; }
constexpr unsigned BlueOf(Rgb c) { return c & 0xFF; }

using ColourTable = std::array<Rgb, 64>;

// The group of an attribute byte: flash x 2 + bright.
constexpr unsigned AttributeGroup(std::uint8_t attribute) { return attribute >> 6; }
constexpr unsigned InkIndex(std::uint8_t attribute) { return AttributeGroup(attribute) * 16 + (attribute & 7); }
constexpr unsigned PaperIndex(std::uint8_t attribute)
{
    return AttributeGroup(attribute) * 16 + 8 + ((attribute >> 3) & 7);
}

// A ULAplus entry is GRB 3-3-2. Its bits go to the top of each channel and the
// low bits stay clear, so the brightest entry is 224, 224, 192.
constexpr Rgb UlaPlusColour(std::uint8_t entry)
{
    return MakeRgb(((entry >> 2) & 7) * 32u, ((entry >> 5) & 7) * 32u, (entry & 3) * 64u);
}
static_assert(UlaPlusColour(0xFF) == MakeRgb(224, 224, 192) && UlaPlusColour(0x1C) == MakeRgb(224, 0, 0) &&
              UlaPlusColour(0x03) == MakeRgb(0, 0, 192));

// Normal colours for groups 0 and 2, bright ones for groups 1 and 3: flashing
// is done by swapping ink and paper, never by a colour of its own.
const ColourTable& DefaultColourTable();

class TULAColorPalette {
public:
    TULAColorPalette() { reset(); }

    void reset();
    // Takes a 64-byte string of ULAplus entries; any other length is ignored.
    void loadFromText(std::string_view entries);
    // Converts 64 ULAplus bytes into the caller's table, leaving this one alone.
    static void loadFromBytes(std::span<const std::uint8_t, 64> entries, ColourTable& table);
    // The colour of index k (0..63) of a table; black for any other k.
    static Rgb colourOfIndex(const ColourTable& table, int k);

    const ColourTable& table() const { return table_; }

private:
    ColourTable table_{};
};

// The one palette of the program, with the default colours.
TULAColorPalette& GlobalPalette();

}  // namespace lumenprobe
