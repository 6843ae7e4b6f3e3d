// Two small pictures drawn straight from a block's bytes: a ULAplus palette
// as colour swatches and a character map.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "screen/PixelImage.h"

namespace lumenprobe {

// 65 x 65 pixels on black: entry k is a 7 x 7 square at ((k mod 8) x 8 + 1,
// (k / 8) x 8 + 1).
PixelImage renderPaletteSwatches(std::span<const std::uint8_t, 64> entries);

// The largest character map drawn, in cells each way. The size of a map comes
// from its row's text, which a meta file can set to anything.
constexpr int kMaxCharMapCells = 1024;

struct CharMapSize {
    int columns = 0;
    int rows = 0;
};

// The size of a map from its row's values (ID, X-Chars, Y-Chars): nothing
// unless both counts are numbers from 1 to kMaxCharMapCells.
std::optional<CharMapSize> CharMapSizeOfValues(const std::vector<std::string>& values);

// A map of widthInCells x heightInCells cells stored row by row, 9 bytes a
// cell (eight pixel rows, then the attribute) or 8 bytes a cell when
// transparent (black on white). Nothing when a count is outside 1 to
// kMaxCharMapCells or the byte count is not exactly the cells' bytes.
std::optional<PixelImage> renderCharMap(std::span<const std::uint8_t> bytes, int widthInCells, int heightInCells,
                                        bool transparent);

}  // namespace lumenprobe
