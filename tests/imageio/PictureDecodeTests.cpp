// Decoding BMP, GIF, JPEG and PNG files into pixels: files built here byte by
// byte or with our own encoders, damaged and cut-off files, and headers that
// claim far more than their file holds.
#include <gtest/gtest.h>

// libjpeg's header needs the C declarations of size_t and FILE first.
#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <string_view>

#include "TestSupport.h"
#include "document/Crc32.h"
#include "imageio/PictureDecode.h"
#include "imageio/ScreenSave.h"

#if defined(__SANITIZE_ADDRESS__)
#define PICTURE_TESTS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PICTURE_TESTS_ASAN 1
#endif
#endif

#ifdef PICTURE_TESTS_ASAN
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, std::size_t),
                                                         void (*freeHook)(const volatile void*));
#endif

namespace lumenprobe {
namespace {

using test::Filler;
using test::Le16;
using test::Le32;
using test::Text;
using test::ZlibCompress;
using test::operator+;

constexpr int kGif = 1, kJpg = 2, kBmp = 3, kPng = 5;

constexpr Rgb kRed = MakeRgb(255, 0, 0), kGreen = MakeRgb(0, 255, 0), kBlue = MakeRgb(0, 0, 255),
              kWhite = MakeRgb(255, 255, 255), kBlack = MakeRgb(0, 0, 0);

PixelImage ImageOf(int width, int height, std::initializer_list<Rgb> pixels)
{
    PixelImage image(width, height);
    std::copy(pixels.begin(), pixels.end(), image.pixels.begin());
    return image;
}

Bytes Be16(unsigned v) { return {std::uint8_t(v >> 8), std::uint8_t(v)}; }
Bytes Be32(std::uint32_t v) { return Be16(v >> 16) + Be16(v & 0xFFFF); }

std::string Hex(Rgb c)
{
    char text[16];
    std::snprintf(text, sizeof text, "%06X", unsigned(c & 0xFFFFFF));
    return text;
}

void ExpectPixels(const std::optional<PixelImage>& got, const PixelImage& want, const std::string& name)
{
    ASSERT_TRUE(got.has_value()) << name;
    ASSERT_EQ(got->width, want.width) << name;
    ASSERT_EQ(got->height, want.height) << name;
    for (int y = 0; y < want.height; ++y)
        for (int x = 0; x < want.width; ++x)
            EXPECT_EQ(Hex(got->at(x, y)), Hex(want.at(x, y))) << name << " at " << x << "," << y;
}

// ---- BMP ------------------------------------------------------------------

// A BITMAPFILEHEADER and an info header of `infoBytes` (40 or more, the
// fields past 40 zero), then `beforePixels` (masks, palette) and the pixels.
Bytes Bmp(std::int32_t width, std::int32_t height, unsigned bitsPerPixel, std::uint32_t compression,
          const Bytes& beforePixels, const Bytes& pixels, std::uint32_t coloursUsed = 0, std::uint32_t infoBytes = 40)
{
    const std::uint32_t offset = 14 + infoBytes + std::uint32_t(beforePixels.size());
    return Text("BM") + Le32(offset + std::uint32_t(pixels.size())) + Le32(0) + Le32(offset)  // file header
           + Le32(infoBytes) + Le32(std::uint32_t(width)) + Le32(std::uint32_t(height))      // size, width, height
           + Le16(1) + Le16(bitsPerPixel) + Le32(compression)                                 // planes, bpp, method
           + Le32(std::uint32_t(pixels.size())) + Le32(2835) + Le32(2835)                     // image size, resolution
           + Le32(coloursUsed) + Le32(0)                                                      // colours used, important
           + Filler(infoBytes - 40) + beforePixels + pixels;
}

// Palette entries: blue, green, red, unused.
Bytes Quad(Rgb c) { return {std::uint8_t(BlueOf(c)), std::uint8_t(GreenOf(c)), std::uint8_t(RedOf(c)), 0}; }

const Rgb kGrey = MakeRgb(0x80, 0x80, 0x80);

Bytes Bmp24BottomUp()
{
    return Bmp(2, 2, 24, 0, {},
               Bytes{0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0}   // bottom row: blue, white, padding
                   + Bytes{0, 0, 0xFF, 0, 0xFF, 0, 0, 0});  // top row: red, green, padding
}

Bytes BmpRle8()
{
    return Bmp(4, 2, 8, 1, Quad(kGrey) + Quad(kRed) + Quad(kBlue),
               Bytes{3, 1, 0, 0}               // bottom row: three of index 1, end of line
                   + Bytes{0, 3, 2, 1, 2, 0}   // top row: literal 2 1 2, padded
                   + Bytes{0, 1},              // end of bitmap
               3);
}

TEST(PictureDecode, BmpVariantsDecodeToTheirExactPixels)
{
    const Rgb c0 = MakeRgb(0x30, 0x20, 0x10), c1 = MakeRgb(0x00, 0x80, 0xFF);
    struct Case {
        const char* name;
        Bytes file;
        PixelImage want;
    } cases[] = {
        {"24-bit bottom-up", Bmp24BottomUp(), ImageOf(2, 2, {kRed, kGreen, kBlue, kWhite})},
        {"1-bit with a two-entry palette",
         Bmp(3, 2, 1, 0, Quad(c0) + Quad(c1),
             Bytes{0xA0, 0, 0, 0}         // bottom row: 1 0 1
                 + Bytes{0x40, 0, 0, 0}), // top row: 0 1 0
         ImageOf(3, 2, {c0, c1, c0, c1, c0, c1})},
        // The pixels the runs skip take palette colour 0.
        {"RLE8 with runs, a literal and end of bitmap", BmpRle8(),
         ImageOf(4, 2, {kBlue, kRed, kBlue, kGrey, kRed, kRed, kRed, kGrey})},
        {"RLE4 with a delta",
         Bmp(4, 2, 4, 2, Quad(kGrey) + Quad(kRed) + Quad(kBlue),
             Bytes{3, 0x12, 0, 0}             // bottom row: 1 2 1, end of line
                 + Bytes{0, 2, 1, 0}          // delta: one right, same row
                 + Bytes{0, 3, 0x21, 0x20}    // literal 2 1 2, padded
                 + Bytes{0, 1},               // end of bitmap
             3),
         ImageOf(4, 2, {kGrey, kBlue, kRed, kBlue, kRed, kBlue, kRed, kGrey})},
        {"32-bit top-down bitfields in RGBX order",
         Bmp(2, -2, 32, 3, Le32(0x0000FF) + Le32(0x00FF00) + Le32(0xFF0000),
             Bytes{0xFF, 0, 0, 0, 0, 0xFF, 0, 0}              // top row: red, green
                 + Bytes{0, 0, 0xFF, 0, 0x12, 0x34, 0x56, 0}), // blue, 123456
         ImageOf(2, 2, {kRed, kGreen, kBlue, MakeRgb(0x12, 0x34, 0x56)})},
        // 5-6-5 bits scaled to 8: green 32/63 is 130, blue 16/31 is 132.
        {"16-bit 5-6-5 bitfields",
         Bmp(2, 1, 16, 3, Le32(0xF800) + Le32(0x07E0) + Le32(0x001F), Le16(0xF800) + Le16(0x0410)),
         ImageOf(2, 1, {kRed, MakeRgb(0, 130, 132)})},
        // Without bitfields 16 bits are 5-5-5; the V5 header's masks count
        // only with bitfields.
        {"16-bit 5-5-5 with a 124-byte header", Bmp(2, 1, 16, 0, {}, Le16(0x7FFF) + Le16(0x001F), 0, 124),
         ImageOf(2, 1, {kWhite, kBlue})},
        {"OS/2 core header, 4-bit, palette of three-byte entries",
         Text("BM") + Le32(36) + Le32(0) + Le32(32)        // file header, pixels at 32
             + Le32(12) + Le16(3) + Le16(1) + Le16(1) + Le16(4)  // core header: 3 x 1, 1 plane, 4 bits
             + Bytes{0x10, 0x20, 0x30, 0xFF, 0x80, 0x00}   // two palette entries
             + Bytes{0x10, 0x10, 0, 0},                     // 1 0 1
         ImageOf(3, 1, {c1, c0, c1})},
    };
    for (const Case& c : cases) {
        std::string error;
        ExpectPixels(DecodePicture(c.file, kBmp, &error), c.want, c.name);
        EXPECT_EQ(error, "") << c.name;
    }
}

// ---- GIF ------------------------------------------------------------------

// LZW data a decoder reads without a growing table: a clear code before every
// index keeps each code minCodeSize + 1 bits wide.
Bytes GifLzw(unsigned minCodeSize, const Bytes& indices)
{
    const unsigned clear = 1u << minCodeSize, bits = minCodeSize + 1;
    Bytes packed;
    std::uint32_t buffer = 0;
    unsigned held = 0;
    auto put = [&](unsigned code) {
        buffer |= code << held;
        for (held += bits; held >= 8; held -= 8, buffer >>= 8) packed.push_back(std::uint8_t(buffer));
    };
    for (std::uint8_t index : indices) {
        put(clear);
        put(index);
    }
    put(clear + 1);  // end of information
    if (held > 0) packed.push_back(std::uint8_t(buffer));
    Bytes out{std::uint8_t(minCodeSize)};
    for (std::size_t at = 0; at < packed.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, packed.size() - at);
        out.push_back(std::uint8_t(n));
        out.insert(out.end(), packed.begin() + std::ptrdiff_t(at), packed.begin() + std::ptrdiff_t(at + n));
    }
    out.push_back(0);  // block terminator
    return out;
}

Bytes ColourMap(std::initializer_list<Rgb> colours)
{
    Bytes out;
    for (Rgb c : colours)
        out.insert(out.end(), {std::uint8_t(RedOf(c)), std::uint8_t(GreenOf(c)), std::uint8_t(BlueOf(c))});
    return out;
}

// Header and logical screen; a global map of 4 entries when given.
Bytes GifScreen(unsigned width, unsigned height, const Bytes& globalMap, std::uint8_t background)
{
    return Text("GIF89a") + Le16(width) + Le16(height) +
           Bytes{std::uint8_t(globalMap.empty() ? 0 : 0x81), background, 0} + globalMap;
}

// A graphic control extension with a transparent index.
Bytes GifTransparent(std::uint8_t index) { return {0x21, 0xF9, 4, 0x01, 0, 0, index, 0}; }

// An image descriptor (a local map of 2 entries when given) and its data.
Bytes GifImage(unsigned left, unsigned top, unsigned width, unsigned height, bool interlaced, const Bytes& localMap,
               const Bytes& indices)
{
    const std::uint8_t flags = std::uint8_t((localMap.empty() ? 0 : 0x80) | (interlaced ? 0x40 : 0));
    return Bytes{0x2C} + Le16(left) + Le16(top) + Le16(width) + Le16(height) + Bytes{flags} + localMap +
           GifLzw(2, indices);
}

PixelImage FourColours()
{
    return ImageOf(3, 2, {kRed, kGreen, kBlue, kWhite, kRed, MakeRgb(1, 2, 3)});
}

TEST(PictureDecode, GifFirstImageIsPlacedOnItsScreen)
{
    const Rgb map[4] = {kBlack, kRed, kGreen, MakeRgb(9, 9, 9)};
    // A 1 x 8 interlaced image at (1, 1) on a 3 x 10 screen whose background is
    // entry 3; index 0 is transparent. Row r holds index r % 4, stored in the
    // interlaced order 0 4 | 2 6 | 1 3 5 7.
    PixelImage interlacedWant(3, 10, map[3]);
    for (int r = 0; r < 8; ++r)
        if (r % 4 != 0) interlacedWant.at(1, 1 + r) = map[r % 4];
    const Bytes interlaced = GifScreen(3, 10, ColourMap({map[0], map[1], map[2], map[3]}), 3) + GifTransparent(0) +
                             GifImage(1, 1, 1, 8, true, {}, Bytes{0, 0, 2, 2, 1, 3, 1, 3}) + Bytes{0x3B};

    const Bytes secondImage = GifImage(0, 0, 2, 1, false, {}, Bytes{0, 0});
    struct Case {
        const char* name;
        Bytes file;
        PixelImage want;
    } cases[] = {
        {"our encoder's file", *EncodeGif(FourColours()), FourColours()},
        {"interlaced, placed, transparent shows the background", interlaced, interlacedWant},
        // No global map, so no background colour: transparent shows white.
        {"local map only", GifScreen(2, 1, {}, 0) + GifTransparent(1) +
                               GifImage(0, 0, 2, 1, false, ColourMap({kRed, kBlue}), Bytes{0, 1}) + secondImage +
                               Bytes{0x3B},
         ImageOf(2, 1, {kRed, kWhite})},
        // Only the first image counts; the screen grows to hold it.
        {"image beyond the screen", GifScreen(1, 1, ColourMap({kBlack, kRed, kGreen, kBlue}), 3) +
                                        GifImage(1, 0, 2, 1, false, {}, Bytes{1, 2}) +
                                        GifImage(0, 0, 1, 1, false, {}, Bytes{0}) + Bytes{0x3B},
         ImageOf(3, 1, {kBlue, kRed, kGreen})},
    };
    for (const Case& c : cases) {
        std::string error;
        ExpectPixels(DecodePicture(c.file, kGif, &error), c.want, c.name);
        EXPECT_EQ(error, "") << c.name;
    }
}

// ---- PNG ------------------------------------------------------------------

Bytes PngChunk(std::string_view type, const Bytes& data)
{
    const Bytes typed = Text(type) + data;
    return Be32(std::uint32_t(data.size())) + typed + Be32(Crc32(typed));
}

// A PNG of the given header whose image data is `rows` (each row already
// with its filter byte) deflated; extra chunks go before the data.
Bytes Png(std::uint32_t width, std::uint32_t height, std::uint8_t bitDepth, std::uint8_t colourType, const Bytes& rows,
          const Bytes& extra = {}, bool interlaced = false)
{
    const Bytes signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const Bytes header = Be32(width) + Be32(height) + Bytes{bitDepth, colourType, 0, 0, std::uint8_t(interlaced)};
    return signature + PngChunk("IHDR", header) + extra + PngChunk("IDAT", ZlibCompress(rows)) + PngChunk("IEND", {});
}

// Rows without filtering: a 0 filter byte before each.
Bytes Unfiltered(std::initializer_list<Bytes> rows)
{
    Bytes out;
    for (const Bytes& row : rows) out = out + Bytes{0} + row;
    return out;
}

// The seven Adam7 passes of a picture of whole-byte pixels, unfiltered.
Bytes Adam7(std::size_t width, std::size_t height, std::size_t pixelBytes, const Bytes& picture)
{
    const std::size_t xStart[] = {0, 4, 0, 2, 0, 1, 0}, yStart[] = {0, 0, 4, 0, 2, 0, 1};
    const std::size_t xStep[] = {8, 8, 4, 4, 2, 2, 1}, yStep[] = {8, 8, 8, 4, 4, 2, 2};
    Bytes out;
    for (int pass = 0; pass < 7; ++pass) {
        if (xStart[pass] >= width) continue;
        for (std::size_t y = yStart[pass]; y < height; y += yStep[pass]) {
            out.push_back(0);
            for (std::size_t x = xStart[pass]; x < width; x += xStep[pass]) {
                const auto at = picture.begin() + std::ptrdiff_t((y * width + x) * pixelBytes);
                out.insert(out.end(), at, at + std::ptrdiff_t(pixelBytes));
            }
        }
    }
    return out;
}

TEST(PictureDecode, PngVariantsDecodeToEightBitRgbWithoutAlpha)
{
    // 3 x 3 RGBA of 16 bits: red's high byte 0x10 * x + y, low byte 0xFF; alpha
    // varies and is dropped.
    Bytes rgba16;
    PixelImage rgba16Want(3, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            const std::uint8_t red = std::uint8_t(0x10 * x + y), blue = std::uint8_t(40 * x * y);
            rgba16 = rgba16 + Bytes{red, 0xFF, 0x80, 0x01, blue, 0x00, std::uint8_t(x * 100), 0x00};
            rgba16Want.at(x, y) = MakeRgb(red, 0x80, blue);
        }

    struct Case {
        const char* name;
        Bytes file;
        PixelImage want;
    } cases[] = {
        {"our encoder's file", *EncodePng(FourColours()), FourColours()},
        // Index 0 is fully transparent yet keeps its colour.
        {"2-bit palette with tRNS",
         Png(3, 1, 2, 3, Unfiltered({{0x18}}),
             PngChunk("PLTE", ColourMap({kRed, kGreen, kBlue})) + PngChunk("tRNS", {0})),
         ImageOf(3, 1, {kRed, kGreen, kBlue})},
        {"1-bit grey", Png(3, 1, 1, 0, Unfiltered({{0xA0}})), ImageOf(3, 1, {kWhite, kBlack, kWhite})},
        {"8-bit grey with alpha", Png(2, 1, 8, 4, Unfiltered({{0x40, 0x00, 0xC0, 0xFF}})),
         ImageOf(2, 1, {MakeRgb(0x40, 0x40, 0x40), MakeRgb(0xC0, 0xC0, 0xC0)})},
        {"16-bit RGBA, interlaced", Png(3, 3, 16, 6, Adam7(3, 3, 8, rgba16), {}, true), rgba16Want},
    };
    for (const Case& c : cases) {
        std::string error;
        ExpectPixels(DecodePicture(c.file, kPng, &error), c.want, c.name);
        EXPECT_EQ(error, "") << c.name;
    }
}

// ---- JPEG -----------------------------------------------------------------

// A JPEG of one colour given as `components` samples, written by libjpeg
// from `inSpace` to `fileSpace`.
Bytes UniformJpeg(int width, int height, const Bytes& sample, J_COLOR_SPACE inSpace, J_COLOR_SPACE fileSpace)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = int(sample.size());
    info.in_color_space = inSpace;
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, fileSpace);
    jpeg_start_compress(&info, TRUE);
    Bytes row;
    for (int x = 0; x < width; ++x) row = row + sample;
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

void ExpectNear(Rgb got, Rgb want, int tolerance, const std::string& name)
{
    EXPECT_NEAR(int(RedOf(got)), int(RedOf(want)), tolerance) << name << " " << Hex(got);
    EXPECT_NEAR(int(GreenOf(got)), int(GreenOf(want)), tolerance) << name << " " << Hex(got);
    EXPECT_NEAR(int(BlueOf(got)), int(BlueOf(want)), tolerance) << name << " " << Hex(got);
}

TEST(PictureDecode, JpegColourSpacesComeOutAsRgb)
{
    // Left half red, right half blue.
    PixelImage halves(16, 16, kRed);
    for (int y = 0; y < 16; ++y)
        for (int x = 8; x < 16; ++x) halves.at(x, y) = kBlue;
    std::string error;
    const auto ours = DecodePicture(*EncodeJpeg(halves), kJpg, &error);
    ASSERT_TRUE(ours) << error;
    EXPECT_EQ(ours->width, 16);
    EXPECT_EQ(ours->height, 16);
    ExpectNear(ours->at(2, 8), kRed, 24, "left half");
    ExpectNear(ours->at(13, 8), kBlue, 24, "right half");

    // Adobe CMYK is stored inverted: each colour is the stored value times K.
    struct Case {
        const char* name;
        Bytes file;
        Rgb want;
    } cases[] = {
        {"grey", UniformJpeg(9, 5, {100}, JCS_GRAYSCALE, JCS_GRAYSCALE), MakeRgb(100, 100, 100)},
        {"CMYK", UniformJpeg(9, 5, {255, 0, 128, 200}, JCS_CMYK, JCS_CMYK), MakeRgb(200, 0, 100)},
        {"YCCK", UniformJpeg(9, 5, {255, 0, 128, 200}, JCS_CMYK, JCS_YCCK), MakeRgb(200, 0, 100)},
    };
    for (const Case& c : cases) {
        const auto got = DecodePicture(c.file, kJpg, &error);
        ASSERT_TRUE(got) << c.name << ": " << error;
        EXPECT_EQ(got->width, 9) << c.name;
        EXPECT_EQ(got->height, 5) << c.name;
        ExpectNear(got->at(4, 2), c.want, 4, c.name);
    }
}

// A copy of the file with the bytes at `at` replaced.
Bytes Patched(Bytes file, std::size_t at, const Bytes& replacement)
{
    std::copy(replacement.begin(), replacement.end(), file.begin() + std::ptrdiff_t(at));
    return file;
}

Bytes Prefix(const Bytes& file, std::size_t n) { return Bytes(file.begin(), file.begin() + std::ptrdiff_t(n)); }

// Where a JPEG's baseline frame header (SOF0) starts.
std::size_t FrameHeaderOf(const Bytes& jpeg)
{
    for (std::size_t i = 0; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) return i;
    ADD_FAILURE() << "no SOF0";
    return 0;
}

// ---- Bad files --------------------------------------------------------------

TEST(PictureDecode, DamagedAndCutOffFilesGiveNothingAndAReason)
{
    const Bytes gif = *EncodeGif(FourColours());
    const Bytes png = *EncodePng(FourColours());
    const Bytes jpeg = *EncodeJpeg(FourColours());
    const std::size_t sof = FrameHeaderOf(jpeg);
    const Bytes rle = BmpRle8();
    struct Case {
        const char* name;
        int type;
        Bytes file;
    } cases[] = {
        {"BMP rows cut off", kBmp, Prefix(Bmp24BottomUp(), Bmp24BottomUp().size() - 3)},
        {"BMP info header of 41 bytes", kBmp, Patched(Bmp24BottomUp(), 14, Le32(41))},
        {"BMP 24-bit with RLE8", kBmp, Patched(Bmp24BottomUp(), 30, Le32(1))},
        {"BMP pixel offset past the end", kBmp, Patched(Bmp24BottomUp(), 10, Le32(1000))},
        {"BMP RLE8 without its last row", kBmp, Prefix(rle, rle.size() - 8)},
        {"BMP header only", kBmp, Prefix(Bmp24BottomUp(), 20)},
        {"GIF data cut off", kGif, Prefix(gif, gif.size() - 4)},
        {"GIF unknown record", kGif, GifScreen(1, 1, ColourMap({kBlack, kRed, kGreen, kBlue}), 0) + Bytes{0x99}},
        {"GIF without image", kGif, GifScreen(1, 1, ColourMap({kBlack, kRed, kGreen, kBlue}), 0) + Bytes{0x3B}},
        {"GIF without any colour map", kGif,
         GifScreen(1, 1, {}, 0) + GifImage(0, 0, 1, 1, false, {}, {0}) + Bytes{0x3B}},
        {"PNG data cut off", kPng, Prefix(png, png.size() / 2)},
        {"PNG header checksum wrong", kPng, Patched(png, 29, {0x00, 0x00})},
        {"PNG signature only", kPng, Prefix(png, 8)},
        {"JPEG cut off in its headers", kJpg, Prefix(jpeg, sof + 4)},
        {"JPEG of height 0", kJpg, Patched(jpeg, sof + 5, {0, 0})},
        {"JPEG without its start marker", kJpg, Patched(jpeg, 1, {0x00})},
        {"a type no decoder reads", 4, png},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(DecodePicture(c.file, c.type, &error)) << c.name;
        EXPECT_NE(error, "") << c.name;
    }
    for (int type : {kGif, kJpg, kBmp, kPng}) {
        std::string error;
        EXPECT_FALSE(DecodePicture({}, type, &error)) << type;
        EXPECT_NE(error, "") << type;
    }
}

// Every prefix of a few good files: none crashes or reads past its end. Only
// what follows the pixels may be missing for a picture: a GIF's trailer, a
// PNG's IEND chunk; a JPEG cut off inside its data still gives a picture
// (the rest grey).
TEST(PictureDecode, EveryPrefixOfAGoodFileIsSafe)
{
    const std::pair<int, Bytes> files[] = {
        {kBmp, Bmp24BottomUp()}, {kBmp, BmpRle8()},
        {kGif, *EncodeGif(FourColours())}, {kPng, *EncodePng(FourColours())},
        {kPng, Png(3, 3, 8, 2, Adam7(3, 3, 3, Filler(27, 0x55)), {}, true)},
        {kJpg, *EncodeJpeg(FourColours())},
    };
    for (const auto& [type, file] : files)
        for (std::size_t n = 0; n < file.size(); ++n) {
            const Bytes prefix = Prefix(file, n);  // its own allocation, so ASan sees a read past it
            std::string error;
            const auto image = DecodePicture(prefix, type, &error);
            const std::size_t trailer = type == kGif ? 1 : type == kPng ? 12 : type == kJpg ? file.size() : 0;
            if (!image) {
                EXPECT_NE(error, "") << type << " cut at " << n;
            } else {
                EXPECT_GE(n + trailer, file.size()) << type << " cut at " << n;
            }
        }
}

// ---- Claims beyond the file ------------------------------------------------

#ifdef PICTURE_TESTS_ASAN
std::atomic<bool> gWatching{false};
std::atomic<std::size_t> gLargest{0};
void NoteAllocation(const volatile void*, std::size_t size)
{
    if (!gWatching) return;
    std::size_t seen = gLargest;
    while (size > seen && !gLargest.compare_exchange_weak(seen, size)) {
    }
}
void NoteFree(const volatile void*) {}
#endif

// The largest single allocation made while `run` ran, or nothing when it
// cannot be seen (builds without AddressSanitizer).
std::optional<std::size_t> LargestAllocationDuring(const std::function<void()>& run)
{
#ifdef PICTURE_TESTS_ASAN
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(NoteAllocation, NoteFree) != 0;
    gLargest = 0;
    gWatching = true;
    run();
    gWatching = false;
    if (installed) return gLargest.load();
#else
    run();
#endif
    return std::nullopt;
}

TEST(PictureDecode, HeadersClaimingMoreThanTheFileAreRefusedBeforeAllocating)
{
    const Bytes gifMap = ColourMap({kBlack, kRed, kGreen, kBlue});
    const Bytes jpeg = *EncodeJpeg(FourColours());
    const std::size_t sof = FrameHeaderOf(jpeg);
    // SOF0: marker, length, precision, then height and width big-endian.
    auto jpegOfSize = [&](unsigned width, unsigned height) {
        return Patched(jpeg, sof + 5, Be16(height) + Be16(width));
    };
    auto padded = [](Bytes file) {
        file.resize(std::max<std::size_t>(file.size(), 100), 0);
        return file;
    };
    struct Case {
        const char* name;
        int type;
        Bytes file;
    } cases[] = {
        // Beyond the 256 MiB ceiling.
        {"BMP 30000 x 30000", kBmp, padded(Bmp(30000, 30000, 24, 0, {}, {}))},
        {"GIF 30000 x 30000", kGif,
         padded(GifScreen(30000, 30000, gifMap, 0) + GifImage(0, 0, 30000, 30000, false, {}, {0}))},
        {"PNG 30000 x 30000", kPng, Png(30000, 30000, 8, 2, Unfiltered({Filler(9)}))},
        {"JPEG 30000 x 30000", kJpg, jpegOfSize(30000, 30000)},
        {"BMP 40000 wide", kBmp, padded(Bmp(40000, 1, 24, 0, {}, {}))},
        {"BMP 10 x -40000", kBmp, padded(Bmp(10, -40000, 24, 0, {}, {}))},
        {"BMP height -2^31", kBmp, padded(Bmp(10, std::int32_t(0x80000000u), 24, 0, {}, {}))},
        // Within the ceiling, but more than these few bytes could encode.
        {"BMP 8000 x 8000", kBmp, padded(Bmp(8000, 8000, 24, 0, {}, {}))},
        {"BMP RLE8 8000 x 8000", kBmp, padded(Bmp(8000, 8000, 8, 1, Quad(kRed), {0, 1}, 1))},
        {"GIF 8000 x 8000", kGif,
         padded(GifScreen(8000, 8000, gifMap, 0) + GifImage(0, 0, 8000, 8000, false, {}, {0}))},
        {"PNG 8000 x 8000", kPng, Png(8000, 8000, 8, 2, Unfiltered({Filler(9)}))},
    };
    for (const Case& c : cases) {
        std::string error;
        std::optional<PixelImage> image;
        const auto largest = LargestAllocationDuring([&] { image = DecodePicture(c.file, c.type, &error); });
        EXPECT_FALSE(image) << c.name;
        EXPECT_NE(error, "") << c.name;
        if (largest) {
            EXPECT_LT(*largest, std::size_t(1) << 20) << c.name;
        }
    }

    // A logical screen no data could fill is not allocated: the image is
    // shown alone.
    std::string error;
    const Bytes bigScreen = GifScreen(30000, 30000, gifMap, 0) + GifImage(5, 5, 1, 1, false, {}, {2}) + Bytes{0x3B};
    std::optional<PixelImage> image;
    const auto largest = LargestAllocationDuring([&] { image = DecodePicture(bigScreen, kGif, &error); });
    ExpectPixels(image, ImageOf(1, 1, {kGreen}), "GIF on a 30000 x 30000 screen");
    if (largest) {
        EXPECT_LT(*largest, std::size_t(1) << 20);
    }
}

}  // namespace
}  // namespace lumenprobe
