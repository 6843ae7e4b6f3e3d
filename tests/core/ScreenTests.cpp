// The screen model, the renderer, the shrink filter, the font and the two
// small pictures drawn from bytes.
#include <gtest/gtest.h>

#include <set>

#include "TestSupport.h"
#include "screen/ScreenFont.h"
#include "screen/ScreenPictures.h"
#include "screen/ScreenRenderer.h"

namespace lumenprobe {
namespace {

using test::operator+;

constexpr Rgb kBlack = MakeRgb(0, 0, 0);
constexpr Rgb kBlue = MakeRgb(0, 0, 160);
constexpr Rgb kRed = MakeRgb(220, 0, 0);
constexpr Rgb kWhite = MakeRgb(200, 200, 200);
constexpr Rgb kBrightWhite = MakeRgb(252, 252, 252);

// A standard screen whose cell (column, row) holds the given pixel rows and attribute.
ScreenBuffer ScreenWithCell(int column, int row, std::uint8_t pixels, std::uint8_t attribute)
{
    ScreenBuffer screen;
    clearScreen(screen, 0x38);
    const std::uint8_t glyph[8] = {pixels, pixels, pixels, pixels, pixels, pixels, pixels, pixels};
    putGlyph(screen, column, row, attribute, glyph);
    return screen;
}

// A palette of 64 distinct ULAplus entries: entry k is the byte 4k + 3 - (k & 3).
std::array<std::uint8_t, 64> DistinctPalette()
{
    std::array<std::uint8_t, 64> palette{};
    for (int k = 0; k < 64; ++k) palette[std::size_t(k)] = std::uint8_t(k * 4 + 3 - (k & 3));
    return palette;
}

TEST(ScreenModel, PixelBytesFollowTheUlaMemoryOrder)
{
    // One byte set at offset 0x0100 (line 1 of the top-left cell) and one at
    // 0x0820 (third 1, cell row 1, line 0: pixel line 72).
    ScreenBuffer screen;
    clearScreen(screen, 0x38);
    screen.pixels()[0x0100] = 0x80;
    screen.pixels()[0x0821] = 0x01;
    const PixelImage image = RenderScreenImage(screen, 1, false, true, 0);
    for (int y = 0; y < 192; ++y)
        for (int x = 0; x < 256; ++x) {
            const bool set = (x == 0 && y == 1) || (x == 15 && y == 72);
            ASSERT_EQ(image.at(x, y), set ? kBlack : kWhite) << x << "," << y;
        }
}

TEST(ScreenModel, LoadScreenBytesTakesTheModeFromSizeAndPalette)
{
    const auto palette = DistinctPalette();
    struct Case {
        std::size_t size;
        bool withPalette;
        int mode;
    } cases[] = {
        {6912, false, kScreenStandard}, {6912, true, kScreenStandardUlaPlus},
        {12288, false, kScreenHiColour}, {12288, true, kScreenHiColourUlaPlus},
    };
    for (const Case& c : cases) {
        Bytes bytes(c.size);
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = std::uint8_t(i * 7);
        ScreenBuffer screen;
        ASSERT_TRUE(LoadScreenBytes(screen, bytes, c.withPalette ? &palette : nullptr));
        EXPECT_EQ(screen.mode, c.mode);
        const Bytes expected = c.withPalette ? bytes + Bytes(palette.begin(), palette.end()) : bytes;
        EXPECT_EQ(Bytes(screen.image().begin(), screen.image().end()), expected);
    }
    ScreenBuffer screen;
    EXPECT_FALSE(LoadScreenBytes(screen, Bytes(6913)));
    EXPECT_EQ(screen.mode, kScreenNone);
}

TEST(ScreenModel, PutTextWrapsToTheNextRowAndFromTheLastRowToTheTop)
{
    ScreenBuffer screen;
    clearScreen(screen, 56);
    putText(screen, 0, 23, 0x47, std::string(40, 'A'));
    const auto a = BuiltInScreenFont().Glyph('A');
    auto cellIsA = [&](int column, int row) {
        for (unsigned k = 0; k < 8; ++k)
            if (screen.pixels()[CellPixelOffset(unsigned(column), unsigned(row), k)] != a[k]) return false;
        return screen.attributes()[std::size_t(row * 32 + column)] == 0x47;
    };
    for (int column = 0; column < 32; ++column) EXPECT_TRUE(cellIsA(column, 23)) << column;
    for (int column = 0; column < 8; ++column) EXPECT_TRUE(cellIsA(column, 0)) << column;
    EXPECT_FALSE(cellIsA(8, 0));
    EXPECT_FALSE(cellIsA(0, 1));
}

TEST(ScreenModel, PutCharacterSetsAllEightAttributesOfAHiColourCell)
{
    ScreenBuffer screen;
    LoadScreenBytes(screen, Bytes(12288, 0));
    putCharacter(screen, 31, 23, 0x16, 'Z');
    for (unsigned k = 0; k < 8; ++k) EXPECT_EQ(screen.attributes()[CellPixelOffset(31, 23, k)], 0x16);
    EXPECT_EQ(std::count(screen.attributes().begin(), screen.attributes().end(), 0x16), 8);
    // Outside the screen nothing is written.
    const ScreenBuffer before = screen;
    putCharacter(screen, 32, 0, 0x16, 'Z');
    putCharacter(screen, 0, -1, 0x16, 'Z');
    EXPECT_EQ(screen.bytes, before.bytes);
}

TEST(ScreenRender, FlashSwapsInkAndPaperInPhaseOneOnlyWithoutUlaPlus)
{
    // Cell 0,0: flash, paper 1 (blue), ink 2 (red); left half set.
    const ScreenBuffer screen = ScreenWithCell(0, 0, 0xF0, 0x8A);
    bool mark = false;
    PixelImage phase0 = RenderScreenImage(screen, 1, false, true, 0, &mark);
    EXPECT_TRUE(mark);
    EXPECT_EQ(phase0.at(0, 0), kRed);
    EXPECT_EQ(phase0.at(7, 0), kBlue);
    PixelImage phase1 = RenderScreenImage(screen, 1, false, true, 1);
    EXPECT_EQ(phase1.at(0, 0), kBlue);
    EXPECT_EQ(phase1.at(7, 0), kRed);
    // The rest of the screen does not change with the phase.
    phase0.at(0, 0) = phase1.at(0, 0);
    for (int x = 0; x < 8; ++x) phase1.at(x, 0) = phase0.at(x, 0);
    for (int y = 1; y < 8; ++y)
        for (int x = 0; x < 8; ++x) phase0.at(x, y) = phase1.at(x, y);
    EXPECT_EQ(phase0.pixels, phase1.pixels);

    // With a ULAplus palette both phases draw the palette's entries: group 2
    // (flash), ink entry 32 + 2, paper entry 32 + 8 + 1.
    ScreenBuffer plus = screen;
    plus.mode = kScreenStandardUlaPlus;
    const auto palette = DistinctPalette();
    std::copy(palette.begin(), palette.end(), plus.palette().begin());
    for (int phase : {0, 1}) {
        bool plusMark = false;
        const PixelImage image = RenderScreenImage(plus, 1, false, true, phase, &plusMark);
        EXPECT_EQ(image.at(0, 0), UlaPlusColour(palette[34])) << phase;
        EXPECT_EQ(image.at(7, 0), UlaPlusColour(palette[41])) << phase;
        EXPECT_TRUE(plusMark);
        EXPECT_FALSE(ScreenBlinks(plus, plusMark));
    }
    EXPECT_TRUE(ScreenBlinks(screen, true));
}

TEST(ScreenRender, GridIsACheckerboardOfNormalAndBrightWhiteAndNeverFlashes)
{
    ScreenBuffer screen;
    clearScreen(screen, 0xD6);  // flash, bright, paper 2, ink 6
    screen.pixels()[0] = 0x80;  // top-left pixel set: black ink
    bool mark = true;
    const PixelImage image = RenderScreenImage(screen, 1, true, true, 1, &mark);
    EXPECT_FALSE(mark);
    EXPECT_EQ(image.at(0, 0), kBlack);
    EXPECT_EQ(image.at(1, 0), kWhite);        // cell 0,0: even
    EXPECT_EQ(image.at(8, 0), kBrightWhite);  // cell 1,0: odd
    EXPECT_EQ(image.at(0, 8), kBrightWhite);  // cell 0,1: odd
    EXPECT_EQ(image.at(255, 191), kWhite);    // cell 31,23: even
}

TEST(ScreenRender, MonochromeDrawsBlackOnNormalWhiteWhateverTheAttributes)
{
    ScreenBuffer screen;
    clearScreen(screen, 0xFF);
    for (std::size_t i = 0; i < kPixelBytes; ++i) screen.pixels()[i] = 0xAA;
    bool mark = true;
    const PixelImage image = RenderScreenImage(screen, 1, false, false, 1, &mark);
    EXPECT_FALSE(mark);
    for (int y = 0; y < 192; ++y)
        for (int x = 0; x < 256; ++x) ASSERT_EQ(image.at(x, y), x % 2 ? kWhite : kBlack);
}

TEST(ScreenRender, HiColourGivesEachPixelLineOfACellItsOwnAttribute)
{
    ScreenBuffer screen;
    LoadScreenBytes(screen, Bytes(12288, 0));
    // Cell 5,9: line k has ink k and paper 7 - k, bright on odd lines; the left
    // half of every line is set.
    for (unsigned k = 0; k < 8; ++k) {
        const std::size_t at = CellPixelOffset(5, 9, k);
        screen.pixels()[at] = 0xF0;
        screen.attributes()[at] = std::uint8_t((k & 1) << 6 | (7 - k) << 3 | k);
    }
    const PixelImage image = RenderScreenImage(screen, 1, false, true, 0);
    const ColourTable& table = DefaultColourTable();
    for (unsigned k = 0; k < 8; ++k) {
        const std::uint8_t attribute = std::uint8_t((k & 1) << 6 | (7 - k) << 3 | k);
        EXPECT_EQ(image.at(40, int(72 + k)), table[InkIndex(attribute)]) << k;
        EXPECT_EQ(image.at(47, int(72 + k)), table[PaperIndex(attribute)]) << k;
    }
}

TEST(ScreenRender, HiColourWithUlaPlusTakesEveryEntryFromThePalette)
{
    // Mode 4: pixel line y of column 0 has attribute y & 0xFF, so every one of
    // the 256 attributes picks its ink (left pixel) and paper (right pixel).
    ScreenBuffer screen;
    LoadScreenBytes(screen, Bytes(12288, 0));
    screen.mode = kScreenHiColourUlaPlus;
    const auto palette = DistinctPalette();
    std::copy(palette.begin(), palette.end(), screen.palette().begin());
    for (unsigned y = 0; y < 192; ++y) {
        screen.pixels()[PixelOffset(0, y)] = 0x80;
        screen.attributes()[PixelOffset(0, y)] = std::uint8_t(y + 64);
    }
    for (int phase : {0, 1}) {
        const PixelImage image = RenderScreenImage(screen, 1, false, true, phase);
        for (unsigned y = 0; y < 192; ++y) {
            const std::uint8_t attribute = std::uint8_t(y + 64);
            ASSERT_EQ(image.at(0, int(y)), UlaPlusColour(palette[InkIndex(attribute)])) << y;
            ASSERT_EQ(image.at(1, int(y)), UlaPlusColour(palette[PaperIndex(attribute)])) << y;
        }
    }
}

TEST(ScreenRender, ZoomReplicatesEveryPixel)
{
    ScreenBuffer screen;
    Bytes bytes(6912);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = std::uint8_t(i * 37 + (i >> 8));
    LoadScreenBytes(screen, bytes);
    const PixelImage one = RenderScreenImage(screen, 1, false, true, 1);
    for (int zoom : {2, 3, 8}) {
        const PixelImage big = RenderScreenImage(screen, zoom, false, true, 1);
        ASSERT_EQ(big.width, 256 * zoom);
        ASSERT_EQ(big.height, 192 * zoom);
        for (int y = 0; y < big.height; ++y)
            for (int x = 0; x < big.width; ++x) ASSERT_EQ(big.at(x, y), one.at(x / zoom, y / zoom)) << zoom;
    }
}

TEST(ScreenRender, NothingIsDrawnForModeZeroOrABitmapTooSmall)
{
    ScreenBuffer screen;  // mode 0
    PixelImage bitmap(256, 192, MakeRgb(1, 2, 3));
    EXPECT_FALSE(renderScreen(screen, bitmap, 1, false, true, 0));
    EXPECT_EQ(bitmap.at(0, 0), MakeRgb(1, 2, 3));
    clearScreen(screen, 0xB8);  // flashing
    PixelImage small(511, 384, MakeRgb(1, 2, 3));
    EXPECT_FALSE(renderScreen(screen, small, 2, false, true, 0));
    EXPECT_EQ(small.at(0, 0), MakeRgb(1, 2, 3));
    EXPECT_FALSE(renderScreen(screen, bitmap, 0, false, true, 0));
    // A larger bitmap is drawn in its top-left corner.
    PixelImage large(300, 200, MakeRgb(1, 2, 3));
    EXPECT_TRUE(renderScreen(screen, large, 1, false, true, 0));
    EXPECT_EQ(large.at(255, 191), kWhite);
    EXPECT_EQ(large.at(256, 191), MakeRgb(1, 2, 3));
}

TEST(ScreenRender, UlaPlusEntriesConvertWithoutFillingTheLowBits)
{
    EXPECT_EQ(UlaPlusColour(0xFF), MakeRgb(224, 224, 192));
    EXPECT_EQ(UlaPlusColour(0x1C), MakeRgb(224, 0, 0));
    EXPECT_EQ(UlaPlusColour(0x03), MakeRgb(0, 0, 192));
    EXPECT_EQ(UlaPlusColour(0xE0), MakeRgb(0, 224, 0));
    TULAColorPalette palette;
    EXPECT_EQ(palette.table(), DefaultColourTable());
    palette.loadFromText(std::string(63, '\xFF'));  // wrong length: ignored
    EXPECT_EQ(palette.table(), DefaultColourTable());
    palette.loadFromText(std::string(64, '\x1C'));
    EXPECT_EQ(TULAColorPalette::colourOfIndex(palette.table(), 63), MakeRgb(224, 0, 0));
    EXPECT_EQ(TULAColorPalette::colourOfIndex(palette.table(), 64), kBlack);
    EXPECT_EQ(TULAColorPalette::colourOfIndex(palette.table(), -1), kBlack);
    palette.reset();
    EXPECT_EQ(palette.table(), DefaultColourTable());
}

// Source blocks of a uniform grey level each.
PixelImage Blocks(int blockWidth, int blockHeight, const std::vector<std::vector<unsigned>>& levels)
{
    PixelImage image(int(levels[0].size()) * blockWidth, int(levels.size()) * blockHeight);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const unsigned v = levels[std::size_t(y / blockHeight)][std::size_t(x / blockWidth)];
            image.at(x, y) = MakeRgb(v, v, v);
        }
    return image;
}

TEST(ScreenShrink, AveragesBlocksAndSharpensTheInnerPixels)
{
    // 6 x 6 to 3 x 3: blocks of 2 x 2. Averaging multiplies the sum by
    // 65525 / 4 = 16381 and shifts by 16, so a level v > 0 comes out as v - 1.
    // The centre is then (12 x centre - the four corners) / 8.
    struct Case {
        unsigned corner, edge, centre;
        unsigned wantCentre;
    } cases[] = {
        {0, 50, 101, 150},    // 12 x 100 / 8
        {255, 7, 0, 0},       // (0 - 4 x 254) / 8 clamps to 0
        {1, 0, 255, 255},     // 12 x 254 / 8 clamps to 255
        {41, 9, 41, 40},      // the edges do not count
    };
    for (const Case& c : cases) {
        const PixelImage source =
            Blocks(2, 2, {{c.corner, c.edge, c.corner}, {c.edge, c.centre, c.edge}, {c.corner, c.edge, c.corner}});
        PixelImage target(3, 3);
        shrinkBitmap(source, target);
        auto level = [](unsigned v) { return v ? v - 1 : 0; };
        EXPECT_EQ(target.at(1, 1), MakeRgb(c.wantCentre, c.wantCentre, c.wantCentre)) << c.centre;
        EXPECT_EQ(target.at(0, 0), MakeRgb(level(c.corner), level(c.corner), level(c.corner)));
        EXPECT_EQ(target.at(1, 0), MakeRgb(level(c.edge), level(c.edge), level(c.edge)));
    }
}

TEST(ScreenShrink, ThirtyPercentSplitsColumnsAndRowsIntoThreesAndFours)
{
    // A source whose pixel value is its column (x mod 256 per channel red) and
    // row (green): with blocks of 3 or 4 the unsharpened top row averages
    // consecutive runs, so each target column's red level lies within its run.
    PixelImage source(256, 192);
    for (int y = 0; y < 192; ++y)
        for (int x = 0; x < 256; ++x) source.at(x, y) = MakeRgb(unsigned(x), unsigned(y), 0);
    PixelImage target(76, 57);
    shrinkBitmap(source, target);
    const float q = 256.0f / 76.0f;
    for (int g = 0; g < 76; ++g) {
        const int from = int(q * float(g)), to = int(q * float(g + 1));
        ASSERT_TRUE(to - from == 3 || to - from == 4) << g;
        const unsigned red = RedOf(target.at(g, 0));
        EXPECT_GE(red + 1, unsigned(from)) << g;
        EXPECT_LE(red, unsigned(to - 1)) << g;
    }
}

TEST(ScreenShrink, ATargetLargerInEitherDirectionIsAPlainStretch)
{
    PixelImage source(256, 192);
    for (int y = 0; y < 192; ++y)
        for (int x = 0; x < 256; ++x) source.at(x, y) = MakeRgb(unsigned(x), unsigned(y), 7);
    // Smaller in one direction only (the shrink filter would get empty blocks
    // in the other), equal in one, and larger in both.
    for (auto [w, h] : {std::pair{600, 150}, std::pair{200, 400}, std::pair{256, 100}, std::pair{512, 384}}) {
        PixelImage target(w, h);
        shrinkBitmap(source, target);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(target.at(x, y), source.at(x * 256 / w, y * 192 / h)) << w << "x" << h;
    }
    // One pixel high: averaged (blocks of 4 x 4: v - 1), no sharpening pass.
    PixelImage line(2, 1);
    shrinkBitmap(Blocks(4, 4, {{11, 31}}), line);
    EXPECT_EQ(line.at(0, 0), MakeRgb(10, 10, 10));
    EXPECT_EQ(line.at(1, 0), MakeRgb(30, 30, 30));
    // Empty pictures are left alone.
    PixelImage empty;
    shrinkBitmap(source, empty);
    PixelImage untouched(3, 3, MakeRgb(9, 9, 9));
    shrinkBitmap(PixelImage(), untouched);
    EXPECT_EQ(untouched.at(1, 1), MakeRgb(9, 9, 9));
}

TEST(ScreenFont, CodesHaveTheirKindOfGlyph)
{
    const ScreenFont& font = BuiltInScreenFont();
    auto glyph = [&font](int code) {
        const auto g = font.Glyph(std::uint8_t(code));
        return std::array<std::uint8_t, 8>{g[0], g[1], g[2], g[3], g[4], g[5], g[6], g[7]};
    };
    const std::array<std::uint8_t, 8> blank{};
    // Control codes and UDG letters: a label above the bottom line.
    for (int code = 0; code < 32; ++code) EXPECT_EQ(glyph(code)[7], 0xFE) << code;
    for (int code = 144; code <= 164; ++code) EXPECT_EQ(glyph(code)[7], 0xFE) << code;
    // Every glyph up to the last UDG letter differs from all others; the
    // space and block graphic 128 are the only blanks.
    std::set<std::array<std::uint8_t, 8>> seen;
    for (int code = 0; code <= 164; ++code) {
        if (code == 32 || code == 128) continue;
        EXPECT_NE(glyph(code), blank) << code;
        EXPECT_TRUE(seen.insert(glyph(code)).second) << "glyph " << code << " repeats another";
    }
    EXPECT_EQ(glyph(32), blank);
    // Block graphics: bit 0 top right, 1 top left, 2 bottom right, 3 bottom left.
    EXPECT_EQ(glyph(128), blank);
    EXPECT_EQ(glyph(129), (std::array<std::uint8_t, 8>{0x0F, 0x0F, 0x0F, 0x0F, 0, 0, 0, 0}));
    EXPECT_EQ(glyph(138), (std::array<std::uint8_t, 8>{0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0}));
    EXPECT_EQ(glyph(143), (std::array<std::uint8_t, 8>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    for (int code = 165; code < 256; ++code) EXPECT_EQ(glyph(code), blank) << code;
}

TEST(ScreenPictures, PaletteSwatchesAreSevenPixelSquaresOnBlack)
{
    const auto palette = DistinctPalette();
    const PixelImage image = renderPaletteSwatches(palette);
    ASSERT_EQ(image.width, 65);
    ASSERT_EQ(image.height, 65);
    for (int y = 0; y < 65; ++y)
        for (int x = 0; x < 65; ++x) {
            const bool line = x % 8 == 0 || y % 8 == 0;
            const Rgb want = line ? kBlack : UlaPlusColour(palette[std::size_t((y / 8) * 8 + x / 8)]);
            ASSERT_EQ(image.at(x, y), want) << x << "," << y;
        }
}

TEST(ScreenPictures, CharacterMapsNeedExactlyTheirCellsBytes)
{
    // 2 x 2 coloured cells: cell n has pixel rows 0x80 and attribute 8 + n
    // (paper 1, ink n).
    Bytes map;
    for (int n = 0; n < 4; ++n) map = map + Bytes(8, 0x80) + Bytes{std::uint8_t(8 + n)};
    const auto image = renderCharMap(map, 2, 2, false);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 16);
    EXPECT_EQ(image->height, 16);
    const ColourTable& table = DefaultColourTable();
    EXPECT_EQ(image->at(8, 8), table[3]);   // cell 3: ink 3
    EXPECT_EQ(image->at(9, 8), kBlue);      // its paper
    EXPECT_EQ(image->at(8, 0), table[1]);   // cell 1: ink 1
    EXPECT_FALSE(renderCharMap(std::span(map).first(35), 2, 2, false));
    // Transparent: 8 bytes a cell, black on white.
    const auto mask = renderCharMap(Bytes(16, 0x80), 1, 2, true);
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->at(0, 15), kBlack);
    EXPECT_EQ(mask->at(1, 15), kWhite);
    // Sizes that do not describe a picture draw nothing, even when the
    // product of the counts would match the bytes.
    EXPECT_FALSE(renderCharMap(Bytes(9), -1, -1, false));
    EXPECT_FALSE(renderCharMap(Bytes(), 0, 5, false));
    EXPECT_FALSE(renderCharMap(Bytes(std::size_t(kMaxCharMapCells + 1) * 8), kMaxCharMapCells + 1, 1, true));
}

TEST(ScreenPictures, CharacterMapSizeFromRowValuesIsBounded)
{
    struct Case {
        std::vector<std::string> values;
        std::optional<std::pair<int, int>> want;
    } cases[] = {
        {{"1", "3", "2"}, std::pair{3, 2}},
        {{"1", "1024", "1024"}, std::pair{1024, 1024}},
        {{"1", "1025", "1"}, std::nullopt},
        {{"1", "4294967297", "1"}, std::nullopt},  // wraps to 1 in 32 bits
        {{"1", "-3", "-3"}, std::nullopt},
        {{"1", "0", "4"}, std::nullopt},
        {{"1", "x", "4"}, std::nullopt},
        {{"1", "4"}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto size = CharMapSizeOfValues(c.values);
        ASSERT_EQ(size.has_value(), c.want.has_value()) << c.values[1];
        if (size) {
            EXPECT_EQ((std::pair{size->columns, size->rows}), *c.want);
        }
    }
}

}  // namespace
}  // namespace lumenprobe
