/*
 * Saves the current screen or a picture to a file in a format chosen by the file name's extension.
 * SaveScreenAs and SavePictureAs look up the format, hand the pixels (or, for SCR, the screen
 * buffer) to EncodeScreen, and write the resulting bytes in one piece through WriteFileReplacing.
 * GIF, PNG and JPEG are built in memory by giflib, libpng and libjpeg; BMP and SCR come from their
 * own writers. A file is written only after its whole encoding has succeeded, so a failed encode
 * leaves the disk untouched.
 */
#include "imageio/ScreenSave.h"

#include <gif_lib.h>
#include <png.h>
// libjpeg's header needs the C declarations of size_t and FILE first.
#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cctype>
#include <sstream>
#include <unordered_map>

#include "document/FileTypes.h"
#include "load/WriteFile.h"
#include "screen/BmpWriter.h"
#include "screen/ScrFile.h"

namespace lumenprobe {

namespace {

// Pairs a lower-case extension with its format; ScreenSaveFormatOfName scans kSaveFormats in order
// and takes the first match.
struct FormatByExtension {
    const char* extension;
    ScreenSaveFormat format;
};
const FormatByExtension kSaveFormats[] = {
    {"scr", ScreenSaveFormat::Scr}, {"jpg", ScreenSaveFormat::Jpeg}, {"gif", ScreenSaveFormat::Gif},
    {"bmp", ScreenSaveFormat::Bmp}, {"png", ScreenSaveFormat::Png},
};

bool Usable(const PixelImage& image)
{
    // The pixel count must equal width times height (computed in size_t, so it cannot overflow
    // int) before any encoder indexes rows as y * width.
    return !image.empty() && image.pixels.size() == std::size_t(image.width) * std::size_t(image.height);
}

// giflib hands the encoded bytes to this in pieces.
int AppendToBytes(GifFileType* gif, const GifByteType* data, int length)
{
    // UserData is the Bytes passed to EGifOpen in EncodeGif, so every piece giflib writes is
    // appended to that one output.
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    // Returning the full length tells giflib the whole piece was taken; a shorter count would make
    // it report a write error.
    return length;
}

bool WriteReplacing(const std::string& fileName, const Bytes& bytes)
{
    // The reason is discarded: callers only learn success or failure and show kFileWriteError.
    std::string error;
    return WriteFileReplacing(fileName, bytes, error);
}

std::optional<Bytes> EncodeScreen(ScreenSaveFormat format, const ScreenBuffer& buffer, const PixelImage& rendered)
{
    switch (format) {
    case ScreenSaveFormat::Scr: {
        std::ostringstream image;
        // Only the SCR case uses the screen buffer; every picture format encodes the rendered
        // pixels instead.
        if (!writeScreenImage(buffer, image, image)) return std::nullopt;
        const std::string bytes = std::move(image).str();
        return Bytes(bytes.begin(), bytes.end());
    }
    case ScreenSaveFormat::Jpeg: return EncodeJpeg(rendered);
    case ScreenSaveFormat::Gif: return EncodeGif(rendered);
    case ScreenSaveFormat::Bmp: return EncodeBmp32(rendered);
    case ScreenSaveFormat::Png: return EncodePng(rendered);
    case ScreenSaveFormat::None: break;
    }
    // Reached for None, so an extension that names no format encodes nothing.
    return std::nullopt;
}

}  // namespace

ScreenSaveFormat ScreenSaveFormatOfName(std::string_view fileName)
{
    std::string extension = ExtensionOfName(fileName);
    // Lower-cased so "Shot.PNG" and "shot.png" both match; passing each byte as unsigned char
    // keeps tolower defined for bytes above 127.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    for (const FormatByExtension& f : kSaveFormats)
        if (extension == f.extension) return f.format;
    return ScreenSaveFormat::None;
}

std::optional<Bytes> EncodeGif(const PixelImage& image)
{
    // A GIF's sizes are 16-bit.
    if (!Usable(image) || image.width > 0xFFFF || image.height > 0xFFFF) return std::nullopt;

    // The exact colours of the picture become its palette, so nothing is
    // dithered or approximated.
    std::vector<Rgb> colours;
    // The palette index of each colour already seen; a picture uses at most 256, so a GifByteType
    // holds every index.
    std::unordered_map<Rgb, GifByteType> indexOf;
    std::vector<GifByteType> indices(image.pixels.size());
    Rgb last = 0;
    GifByteType lastIndex = 0;
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        // Setting the top byte merges pixels that differ only there, so they share one palette
        // entry.
        const Rgb c = image.pixels[i] | 0xFF000000u;
        // A run of equal pixels reuses lastIndex without touching the map; the map is consulted
        // only when the colour changes.
        if (colours.empty() || c != last) {
            auto [it, added] = indexOf.try_emplace(c, GifByteType(colours.size()));
            if (added) {
                // The 257th distinct colour cannot fit an 8-bit index, so the whole encode gives
                // nothing.
                if (colours.size() == 256) return std::nullopt;
                colours.push_back(c);
            }
            last = c;
            lastIndex = it->second;
        }
        indices[i] = lastIndex;
    }
    // The smallest power of two that holds every colour, at least 2: 1 colour gives bits 1, 5
    // colours give bits 3 (a map of 8), 256 give bits 8.
    int bits = 1;
    while ((std::size_t(1) << bits) < colours.size()) ++bits;

    ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
    if (!map) return std::nullopt;
    for (int k = 0; k < map->ColorCount; ++k) {
        // Entries past the real colours (5 to 7 when there are 5) are filled with black; no pixel
        // refers to them.
        const Rgb c = std::size_t(k) < colours.size() ? colours[std::size_t(k)] : MakeRgb(0, 0, 0);
        map->Colors[k] = {GifByteType(RedOf(c)), GifByteType(GreenOf(c)), GifByteType(BlueOf(c))};
    }

    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, AppendToBytes, &error);
    bool ok = gif != nullptr;
    // The screen descriptor copies the map.
    ok = ok && EGifPutScreenDesc(gif, image.width, image.height, bits, 0, map) == GIF_OK;
    // A single frame covering the whole screen, not interlaced and with no local colour map, so
    // the global map above applies.
    ok = ok && EGifPutImageDesc(gif, 0, 0, image.width, image.height, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < image.height; ++y)
        ok = EGifPutLine(gif, indices.data() + std::size_t(y) * std::size_t(image.width), image.width) == GIF_OK;
    // EGifCloseFile flushes and frees the handle even after an earlier step failed, so it runs
    // whenever EGifOpen gave one.
    if (gif && EGifCloseFile(gif, &error) != GIF_OK) ok = false;
    // Freed only after the close, once giflib has its own copy.
    GifFreeMapObject(map);
    if (!ok) return std::nullopt;
    return out;
}

std::optional<Bytes> EncodePng(const PixelImage& image)
{
    if (!Usable(image)) return std::nullopt;
    // Opaque pixels make an 8-bit RGB picture without an alpha channel.
    Bytes rgb(image.pixels.size() * 3);
    // Three bytes per pixel, rows packed one after another, matching PNG_FORMAT_RGB with a row
    // stride of 0.
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        rgb[i * 3] = std::uint8_t(RedOf(image.pixels[i]));
        rgb[i * 3 + 1] = std::uint8_t(GreenOf(image.pixels[i]));
        rgb[i * 3 + 2] = std::uint8_t(BlueOf(image.pixels[i]));
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(image.width);
    png.height = png_uint_32(image.height);
    png.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // The first pass only measures the encoded size; the second writes into a buffer of that size
    // and then shrinks out to the size actually written.
    if (!png_image_write_get_memory_size(png, size, 0, rgb.data(), 0, nullptr)) return std::nullopt;
    Bytes out(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, rgb.data(), 0, nullptr)) {
        png_image_free(&png);
        return std::nullopt;
    }
    out.resize(size);
    return out;
}

namespace {

// libjpeg reports errors through a callback that must not return.
struct JpegError {
    // manager comes first, so the jpeg_error_mgr pointer libjpeg hands back can be cast to the
    // whole JpegError in JpegFail.
    jpeg_error_mgr manager;
    std::jmp_buf escape;
};

[[noreturn]] void JpegFail(j_common_ptr info)
{
    // Jumps back to the setjmp in EncodeJpeg instead of returning, since libjpeg cannot continue
    // after error_exit, whose default ends the program.
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->escape, 1);
}

}  // namespace

std::optional<Bytes> EncodeJpeg(const PixelImage& image)
{
    if (!Usable(image) || image.width > JPEG_MAX_DIMENSION || image.height > JPEG_MAX_DIMENSION) return std::nullopt;
    // One RGB row at a time from the 32-bit pixels.
    std::vector<JSAMPLE> row(std::size_t(image.width) * 3);
    jpeg_compress_struct info{};
    JpegError error{};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JpegFail;
    // Every libjpeg error lands here; the compressor and any memory jpeg_mem_dest allocated are
    // released before giving nothing.
    if (setjmp(error.escape)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return std::nullopt;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(image.width);
    info.image_height = JDIMENSION(image.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so the colour space must be set before it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 75, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // next_scanline picks the source row, so each pass converts exactly the row libjpeg
        // expects next.
        const Rgb* pixels = image.pixels.data() + std::size_t(info.next_scanline) * std::size_t(image.width);
        for (std::size_t x = 0; x < std::size_t(image.width); ++x) {
            row[x * 3] = JSAMPLE(RedOf(pixels[x]));
            row[x * 3 + 1] = JSAMPLE(GreenOf(pixels[x]));
            row[x * 3 + 2] = JSAMPLE(BlueOf(pixels[x]));
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The output buffer belongs to jpeg_mem_dest and is allocated with malloc, so it is copied out
    // and then freed with free.
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

ScreenSaveResult SaveScreenAs(const std::string& fileName, const ScreenBuffer& buffer, const PixelImage& rendered)
{
    const ScreenSaveFormat format = ScreenSaveFormatOfName(fileName);
    // An unknown extension writes nothing and is not treated as an error.
    if (format == ScreenSaveFormat::None) return ScreenSaveResult::NothingWritten;
    const std::optional<Bytes> bytes = EncodeScreen(format, buffer, rendered);
    if (!bytes || !WriteReplacing(fileName, *bytes)) return ScreenSaveResult::Failed;
    return ScreenSaveResult::Written;
}

ScreenSaveResult SavePictureAs(const std::string& fileName, const PixelImage& image)
{
    const ScreenSaveFormat format = ScreenSaveFormatOfName(fileName);
    if (format != ScreenSaveFormat::Png && format != ScreenSaveFormat::Bmp && format != ScreenSaveFormat::Gif)
        return ScreenSaveResult::NothingWritten;
    // Only picture formats reach the encoder, and they ignore the buffer, so an empty ScreenBuffer
    // is enough.
    const std::optional<Bytes> bytes = EncodeScreen(format, ScreenBuffer(), image);
    if (!bytes || !WriteReplacing(fileName, *bytes)) return ScreenSaveResult::Failed;
    return ScreenSaveResult::Written;
}

}  // namespace lumenprobe
