/*
 * Draws two pictures straight from block bytes. renderPaletteSwatches colours a fixed grid from 64
 * ULAplus entries. CharMapSizeOfValues reads a character map's size from its row's text, and
 * renderCharMap checks that size again against the byte count before it draws the cells with the
 * global colour table.
 */
#include "screen/ScreenPictures.h"

#include "document/SpectrumFile.h"

namespace lumenprobe {

PixelImage renderPaletteSwatches(std::span<const std::uint8_t, 64> entries)
{
    // Each swatch is 7 pixels with a 1-pixel black gap before it, and there is one more gap at the
    // end: 8 x 8 + 1 = 65.
    PixelImage image(65, 65, MakeRgb(0, 0, 0));
    for (int k = 0; k < 64; ++k) {
        const Rgb colour = UlaPlusColour(entries[std::size_t(k)]);
        // Entry 9 lies in column 1, row 1, so its square spans pixels 9 to 15 in both directions.
        const int left = (k % 8) * 8 + 1, top = (k / 8) * 8 + 1;
        for (int y = top; y < top + 7; ++y)
            for (int x = left; x < left + 7; ++x) image.at(x, y) = colour;
    }
    return image;
}

std::optional<CharMapSize> CharMapSizeOfValues(const std::vector<std::string>& values)
{
    if (values.size() < 3) return std::nullopt;
    const auto columns = ParseInteger(values[1]), rows = ParseInteger(values[2]);
    // The limit keeps the image at most 8192 pixels each way, so its size cannot overflow even
    // though the text is arbitrary.
    auto inRange = [](const std::optional<std::int64_t>& n) { return n && *n >= 1 && *n <= kMaxCharMapCells; };
    if (!inRange(columns) || !inRange(rows)) return std::nullopt;
    return CharMapSize{int(*columns), int(*rows)};
}

std::optional<PixelImage> renderCharMap(std::span<const std::uint8_t> bytes, int widthInCells, int heightInCells,
                                        bool transparent)
{
    if (widthInCells < 1 || widthInCells > kMaxCharMapCells || heightInCells < 1 || heightInCells > kMaxCharMapCells)
        return std::nullopt;
    const std::size_t cellBytes = transparent ? 8 : 9;
    const std::size_t cells = std::size_t(widthInCells) * std::size_t(heightInCells);
    // A coloured map of 3 x 2 cells needs exactly 54 bytes; a transparent one needs 48.
    if (bytes.size() != cells * cellBytes) return std::nullopt;

    const ColourTable& table = GlobalPalette().table();
    PixelImage image(widthInCells * 8, heightInCells * 8);
    for (std::size_t cell = 0; cell < cells; ++cell) {
        const auto data = bytes.subspan(cell * cellBytes, cellBytes);
        // A transparent map is a mask, drawn black on white (attribute 56).
        // Flash never swaps in a map: the table's own entries are taken.
        const std::uint8_t attribute = transparent ? 0x38 : data[8];
        const Rgb ink = table[InkIndex(attribute)], paper = table[PaperIndex(attribute)];
        // Cells are stored row by row: with a width of 3, cell 4 is drawn at left 8, top 8.
        const int left = int(cell % std::size_t(widthInCells)) * 8, top = int(cell / std::size_t(widthInCells)) * 8;
        for (int k = 0; k < 8; ++k) {
            Rgb* out = image.row(top + k) + left;
            // Bit 7 is the leftmost pixel, as in the font.
            for (int bit = 0; bit < 8; ++bit) out[bit] = (data[std::size_t(k)] & (0x80 >> bit)) ? ink : paper;
        }
    }
    return image;
}

}  // namespace lumenprobe
