/*
 * Builds the default 64-entry table at compile time and wraps a copy of it in the palette object,
 * alongside static helpers that convert ULAplus bytes into any caller's table and look colours up
 * in one.
 */
#include "screen/ColourTable.h"

#include <algorithm>

namespace lumenprobe {

namespace {

// Black, blue, red, magenta, green, cyan, yellow, white.
constexpr std::array<Rgb, 8> kNormalColours = {
    MakeRgb(0, 0, 0),     MakeRgb(0, 0, 160),   MakeRgb(220, 0, 0),   MakeRgb(228, 0, 180),
    MakeRgb(0, 212, 0),   MakeRgb(0, 212, 212), MakeRgb(208, 208, 0), MakeRgb(200, 200, 200),
};
constexpr std::array<Rgb, 8> kBrightColours = {
    MakeRgb(0, 0, 0),     MakeRgb(0, 0, 172),   MakeRgb(240, 0, 0),   MakeRgb(252, 0, 220),
    MakeRgb(0, 240, 0),   MakeRgb(0, 252, 252), MakeRgb(252, 252, 0), MakeRgb(252, 252, 252),
};

constexpr ColourTable MakeDefaultTable()
{
    ColourTable table{};
    for (unsigned group = 0; group < 4; ++group) {
        // Odd groups take the bright colours, and both halves of a group get the same eight, so
        // entry 26 (group 1, paper 2) is bright red 240, 0, 0.
        const auto& colours = (group & 1) ? kBrightColours : kNormalColours;
        for (unsigned c = 0; c < 8; ++c) {
            table[group * 16 + c] = colours[c];
            table[group * 16 + 8 + c] = colours[c];
        }
    }
    return table;
}
constexpr ColourTable kDefaultTable = MakeDefaultTable();

}  // namespace

const ColourTable& DefaultColourTable() { return kDefaultTable; }

void TULAColorPalette::reset() { table_ = kDefaultTable; }

void TULAColorPalette::loadFromText(std::string_view entries)
{
    if (entries.size() != 64) return;
    // Each character is taken as one ULAplus byte, cast to unsigned so that values above 127 keep
    // their bits.
    for (std::size_t k = 0; k < 64; ++k) table_[k] = UlaPlusColour(static_cast<std::uint8_t>(entries[k]));
}

void TULAColorPalette::loadFromBytes(std::span<const std::uint8_t, 64> entries, ColourTable& table)
{
    // All 64 entries of the caller's table are overwritten.
    std::transform(entries.begin(), entries.end(), table.begin(), UlaPlusColour);
}

Rgb TULAColorPalette::colourOfIndex(const ColourTable& table, int k)
{
    return k >= 0 && k < 64 ? table[std::size_t(k)] : MakeRgb(0, 0, 0);
}

TULAColorPalette& GlobalPalette()
{
    static TULAColorPalette palette;
    return palette;
}

}  // namespace lumenprobe
