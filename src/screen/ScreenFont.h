// The built-in 256-character font of the screen: 8 bytes a glyph, rows top
// to bottom, bit 7 the leftmost pixel.
//
//   0 to 31     the code's decimal number in small digits above a line, so
//               control codes in a listing stay visible
//   32 to 127   the Spectrum character set (94 an up arrow, 96 the pound
//               sign, 127 the copyright sign)
//   128 to 143  the block graphics
//   144 to 164  the UDG letters A to U, small, above the same line
//   165 to 255  blank
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace lumenprobe {

struct ScreenFont {
    std::array<std::uint8_t, 2048> bytes{};

    std::span<const std::uint8_t, 8> Glyph(std::uint8_t code) const
    {
        return std::span<const std::uint8_t, 8>(bytes.data() + std::size_t(code) * 8, 8);
    }
};

// Built once, at compile time.
const ScreenFont& BuiltInScreenFont();

}  // namespace lumenprobe
