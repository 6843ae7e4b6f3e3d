/*
 * Turns block bytes into the one current screen and writes built-in font text into it.
 * LoadScreenBytes chooses the mode from the byte count alone, then copies the image and any
 * palette. clearScreen empties it in mode 1. putText hands each character to putCharacter, which
 * looks up the font glyph and passes it to putGlyph, which addresses the buffer only through its
 * pixel and attribute views.
 */
#include "screen/ScreenBuffer.h"

#include <algorithm>

#include "screen/ScreenFont.h"

namespace lumenprobe {

bool LoadScreenBytes(ScreenBuffer& buffer, std::span<const std::uint8_t> bytes,
                     const std::array<std::uint8_t, kPaletteBytes>* palette)
{
    std::uint8_t mode;
    if (bytes.size() == kStandardImageBytes)
        mode = palette ? kScreenStandardUlaPlus : kScreenStandard;
    else if (bytes.size() == kHiColourImageBytes)
        mode = palette ? kScreenHiColourUlaPlus : kScreenHiColour;
    else
        return false;
    // Reset zeroes every byte, so no content from an earlier, larger screen survives past the new
    // image.
    buffer.Reset();
    // The mode must be set before palette() is taken, because its offset follows AttributeBytes():
    // 6912 in modes 1 and 2, 12288 in modes 3 and 4.
    buffer.mode = mode;
    std::copy(bytes.begin(), bytes.end(), buffer.bytes.begin());
    if (palette) std::copy(palette->begin(), palette->end(), buffer.palette().begin());
    return true;
}

void clearScreen(ScreenBuffer& buffer, std::uint8_t attribute)
{
    // The mode is set first so that attributes() covers only the 768 cell attributes of mode 1.
    buffer.mode = kScreenStandard;
    std::fill(buffer.pixels().begin(), buffer.pixels().end(), 0);
    auto attributes = buffer.attributes();
    std::fill(attributes.begin(), attributes.end(), attribute);
}

void putGlyph(ScreenBuffer& buffer, int column, int row, std::uint8_t attribute, std::span<const std::uint8_t, 8> glyph)
{
    if (column < 0 || column >= kScreenColumns || row < 0 || row >= kScreenRows) return;
    const auto c = unsigned(column), r = unsigned(row);
    auto pixels = buffer.pixels();
    auto attributes = buffer.attributes();
    const bool hiColour = IsHiColourMode(buffer.mode);
    for (unsigned k = 0; k < 8; ++k) {
        const std::size_t at = CellPixelOffset(c, r, k);
        pixels[at] = glyph[k];
        // Hi-colour attributes lie where their pixel bytes lie.
        if (hiColour) attributes[at] = attribute;
    }
    // One attribute per cell, row by row: column 3 of row 2 is at 2 x 32 + 3 = 67.
    if (!hiColour) attributes[r * kScreenColumns + c] = attribute;
}

void putCharacter(ScreenBuffer& buffer, int column, int row, std::uint8_t attribute, std::uint8_t code)
{
    putGlyph(buffer, column, row, attribute, BuiltInScreenFont().Glyph(code));
}

void putText(ScreenBuffer& buffer, int column, int row, std::uint8_t attribute, std::string_view text)
{
    for (char ch : text) {
        putCharacter(buffer, column, row, attribute, static_cast<std::uint8_t>(ch));
        // A character at column 31 moves the next one to column 0 of the following row, and row 23
        // wraps to row 0.
        if (++column >= kScreenColumns) {
            column = 0;
            if (++row >= kScreenRows) row = 0;
        }
    }
}

}  // namespace lumenprobe
