// The Spectrum display model: one screen of 256 x 192 pixels in the order the
// ULA reads it, its attributes (one per cell, or one per pixel byte on Timex
// hi-colour screens) and an optional ULAplus palette, plus the writing of
// font glyphs into it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace lumenprobe {

// What the bytes of a screen buffer hold.
enum ScreenMode : std::uint8_t {
    kScreenNone = 0,
    kScreenStandard = 1,          // 6144 pixels, 768 attributes
    kScreenStandardUlaPlus = 2,   // ... and 64 palette bytes
    kScreenHiColour = 3,          // 6144 pixels, 6144 attributes (8 x 1 cells)
    kScreenHiColourUlaPlus = 4,   // ... and 64 palette bytes
};

constexpr std::size_t kScreenWidth = 256, kScreenHeight = 192;
constexpr int kScreenColumns = 32, kScreenRows = 24;
constexpr std::size_t kPixelBytes = 6144;
constexpr std::size_t kStandardAttributeBytes = 768;
constexpr std::size_t kHiColourAttributeBytes = 6144;
constexpr std::size_t kPaletteBytes = 64;
constexpr std::size_t kStandardImageBytes = kPixelBytes + kStandardAttributeBytes;  // 6912
constexpr std::size_t kHiColourImageBytes = kPixelBytes + kHiColourAttributeBytes;  // 12288

// The pixel byte of line y (0..191) and byte column c (0..31). The ULA splits
// the line number into thirds of 64 lines, and within a third the pixel line
// of the cell moves fastest in memory after the column: y = TT RRR LLL is
// stored at TT LLL RRR CCCCC.
constexpr std::size_t PixelOffset(unsigned column, unsigned y)
{
    return ((y & 0xC0) << 5) | ((y & 0x07) << 8) | ((y & 0x38) << 2) | column;
}
static_assert(PixelOffset(0, 1) == 0x100 && PixelOffset(0, 8) == 0x20 && PixelOffset(0, 64) == 0x800 &&
              PixelOffset(31, 191) == 0x17FF);

// Pixel line k (0..7) of the cell at column c, cell row r (0..23).
constexpr std::size_t CellPixelOffset(unsigned column, unsigned row, unsigned k)
{
    return PixelOffset(column, row * 8 + k);
}

// Bytes of the screen image (the screen file layout) of a mode; 0 for mode 0
// and unknown modes.
constexpr std::size_t ScreenImageSize(int mode)
{
    switch (mode) {
    case kScreenStandard: return kStandardImageBytes;
    case kScreenStandardUlaPlus: return kStandardImageBytes + kPaletteBytes;
    case kScreenHiColour: return kHiColourImageBytes;
    case kScreenHiColourUlaPlus: return kHiColourImageBytes + kPaletteBytes;
    default: return 0;
    }
}

inline bool IsHiColourMode(int mode) { return mode == kScreenHiColour || mode == kScreenHiColourUlaPlus; }
inline bool HasUlaPlusPalette(int mode) { return mode == kScreenStandardUlaPlus || mode == kScreenHiColourUlaPlus; }

// The one current screen. The bytes after the mode are exactly the screen
// image of the mode: pixels, the attributes in use, then the palette.
struct ScreenBuffer {
    std::uint8_t mode = kScreenNone;
    std::array<std::uint8_t, kPixelBytes + kHiColourAttributeBytes + kPaletteBytes> bytes{};

    std::span<std::uint8_t, kPixelBytes> pixels() { return std::span(bytes).first<kPixelBytes>(); }
    std::span<const std::uint8_t, kPixelBytes> pixels() const { return std::span(bytes).first<kPixelBytes>(); }
    // 768 bytes in modes 0 to 2, 6144 in modes 3 and 4.
    std::span<std::uint8_t> attributes() { return std::span(bytes).subspan(kPixelBytes, AttributeBytes()); }
    std::span<const std::uint8_t> attributes() const { return std::span(bytes).subspan(kPixelBytes, AttributeBytes()); }
    // Directly after the attributes in use.
    std::span<std::uint8_t, kPaletteBytes> palette()
    {
        return std::span(bytes).subspan(kPixelBytes + AttributeBytes()).first<kPaletteBytes>();
    }
    std::span<const std::uint8_t, kPaletteBytes> palette() const
    {
        return std::span(bytes).subspan(kPixelBytes + AttributeBytes()).first<kPaletteBytes>();
    }
    // The screen file image of the current mode (empty for mode 0).
    std::span<const std::uint8_t> image() const { return std::span(bytes).first(ScreenImageSize(mode)); }

    std::size_t AttributeBytes() const
    {
        return IsHiColourMode(mode) ? kHiColourAttributeBytes : kStandardAttributeBytes;
    }

    // Mode 0 and every byte zero.
    void Reset()
    {
        mode = kScreenNone;
        bytes.fill(0);
    }
};

// Fills the buffer from a block's bytes the way a selected block becomes the
// current screen: 6912 bytes give mode 1 (mode 2 with a palette), 12288 bytes
// mode 3 (mode 4 with a palette). Any other size leaves the buffer untouched
// and returns false.
bool LoadScreenBytes(ScreenBuffer& buffer, std::span<const std::uint8_t> bytes,
                     const std::array<std::uint8_t, kPaletteBytes>* palette = nullptr);

// Mode 1, no pixels, every attribute the given one (56: black ink on white).
void clearScreen(ScreenBuffer& buffer, std::uint8_t attribute);

// Writes the glyph of the built-in font (putCharacter) or eight bytes of the
// caller's (putGlyph) into the cell and sets its attribute; in hi-colour modes
// the attribute of each of the cell's eight pixel lines. A cell outside the
// 32 x 24 screen is left alone.
void putCharacter(ScreenBuffer& buffer, int column, int row, std::uint8_t attribute, std::uint8_t code);
void putGlyph(ScreenBuffer& buffer, int column, int row, std::uint8_t attribute,
              std::span<const std::uint8_t, 8> glyph);
// Characters one after another (Latin-1 codes), wrapping from column 31 to the
// next row and from row 23 to row 0.
void putText(ScreenBuffer& buffer, int column, int row, std::uint8_t attribute, std::string_view text);

}  // namespace lumenprobe
