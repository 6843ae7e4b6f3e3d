#include "imageio/PictureDecode.h"

#include <gif_lib.h>
#include <png.h>
// libjpeg's header needs the C declarations of size_t and FILE first.
#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <csetjmp>
#include <cstring>
#include <limits>
#include <vector>

#include "document/ByteReader.h"

namespace lumenprobe {

namespace {

constexpr int kTypeGif = 1, kTypeJpg = 2, kTypeBmp = 3, kTypePng = 5;

constexpr const char* kTooLarge = "Picture too large";
constexpr const char* kBadSize = "Invalid picture size";

// Every size taken from a header is computed in 64 bits and saturates, so no
// product of claimed values can wrap round to something small.
constexpr std::uint64_t kSaturated = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t SatMul(std::uint64_t a, std::uint64_t b)
{
    return a != 0 && b > kSaturated / a ? kSaturated : a * b;
}
constexpr std::uint64_t SatAdd(std::uint64_t a, std::uint64_t b) { return a > kSaturated - b ? kSaturated : a + b; }

// Refuses a picture that would decode to more than the ceiling, before any
// pixel is allocated.
bool SizeAcceptable(std::uint64_t width, std::uint64_t height, std::string& error)
{
    if (width == 0 || height == 0) {
        error = kBadSize;
        return false;
    }
    if (width > std::uint64_t(kMaxPictureSide) || height > std::uint64_t(kMaxPictureSide) ||
        SatMul(SatMul(width, height), 4) > kMaxDecodedPictureBytes) {
        error = kTooLarge;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// BMP, parsed here: every read goes through the bounded reader.

constexpr std::uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3;
constexpr const char* kBmpUnsupported = "Unsupported BMP format";
constexpr const char* kBmpTruncated = "Truncated BMP data";
constexpr const char* kBmpCorrupt = "Corrupt BMP data";

// One colour channel of a 16- or 32-bit pixel, given by its mask: the masked
// bits scaled to 0..255.
class MaskChannel {
public:
    explicit MaskChannel(std::uint32_t mask) : mask_(mask)
    {
        if (mask != 0) {
            shift_ = unsigned(std::countr_zero(mask));
            max_ = mask >> shift_;
        }
    }
    unsigned operator()(std::uint32_t pixel) const
    {
        if (max_ == 0) return 0;
        const std::uint64_t v = (pixel & mask_) >> shift_;  // at most max_
        return unsigned((v * 255 + max_ / 2) / max_);
    }

private:
    std::uint32_t mask_ = 0;
    unsigned shift_ = 0;
    std::uint32_t max_ = 0;
};

struct BmpInfo {
    std::int64_t width = 0;
    std::int64_t height = 0;  // positive; topDown tells the row order
    bool topDown = false;
    unsigned bitsPerPixel = 0;
    std::uint32_t compression = kBiRgb;
    std::uint32_t coloursUsed = 0;
    std::array<std::uint32_t, 3> masks{};  // red, green, blue
    std::size_t paletteEntryBytes = 4;
};

bool BmpFormatSupported(const BmpInfo& bmp)
{
    switch (bmp.compression) {
    case kBiRgb:
        return bmp.bitsPerPixel == 1 || bmp.bitsPerPixel == 4 || bmp.bitsPerPixel == 8 || bmp.bitsPerPixel == 16 ||
               bmp.bitsPerPixel == 24 || bmp.bitsPerPixel == 32;
    case kBiRle8: return bmp.bitsPerPixel == 8;
    case kBiRle4: return bmp.bitsPerPixel == 4;
    case kBiBitfields: return bmp.bitsPerPixel == 16 || bmp.bitsPerPixel == 32;
    default: return false;
    }
}

// The info header after its size word: the OS/2 core header (12 bytes) or
// the Windows headers of 40 to 124 bytes, which share their first 40 bytes.
void ReadBmpInfoHeader(ByteReader& header, std::uint32_t headerBytes, BmpInfo& bmp)
{
    if (headerBytes == 12) {
        bmp.width = *header.u16le();
        bmp.height = *header.u16le();
        header.skip(2);  // planes
        bmp.bitsPerPixel = *header.u16le();
        bmp.paletteEntryBytes = 3;
        return;
    }
    bmp.width = *header.i32le();
    const std::int64_t height = *header.i32le();
    bmp.topDown = height < 0;
    bmp.height = height < 0 ? -height : height;
    header.skip(2);  // planes
    bmp.bitsPerPixel = *header.u16le();
    bmp.compression = *header.u32le();
    header.skip(12);  // image size, pixels per metre each way
    bmp.coloursUsed = *header.u32le();
    header.skip(4);  // important colours
    if (headerBytes >= 52)
        for (std::uint32_t& mask : bmp.masks) mask = *header.u32le();
}

std::optional<PixelImage> DecodeBmp(std::span<const std::uint8_t> file, std::string& error)
{
    ByteReader r(file);
    const auto magic = r.peek(2);
    if (!magic || (*magic)[0] != 'B' || (*magic)[1] != 'M') {
        error = "Not a BMP file";
        return std::nullopt;
    }
    // BITMAPFILEHEADER: "BM", file size, two reserved words, pixel offset;
    // then the info header's size.
    r.skip(10);
    const auto pixelOffset = r.u32le();
    const auto headerBytes = r.u32le();
    if (!pixelOffset || !headerBytes) {
        error = kBmpTruncated;
        return std::nullopt;
    }
    if (*headerBytes != 12 && *headerBytes != 40 && *headerBytes != 52 && *headerBytes != 56 &&
        *headerBytes != 108 && *headerBytes != 124) {
        error = kBmpUnsupported;
        return std::nullopt;
    }
    auto header = r.take(*headerBytes - 4);
    if (!header) {
        error = kBmpTruncated;
        return std::nullopt;
    }
    BmpInfo bmp;
    ReadBmpInfoHeader(*header, *headerBytes, bmp);
    if (!BmpFormatSupported(bmp)) {
        error = kBmpUnsupported;
        return std::nullopt;
    }
    if (bmp.width < 0) {
        error = kBadSize;
        return std::nullopt;
    }
    // The decoded size against the ceiling, before anything is allocated.
    if (!SizeAcceptable(std::uint64_t(bmp.width), std::uint64_t(bmp.height), error)) return std::nullopt;

    if (bmp.compression == kBiBitfields && *headerBytes == 40) {
        // The masks follow the short header.
        for (std::uint32_t& mask : bmp.masks) {
            const auto m = r.u32le();
            if (!m) {
                error = kBmpTruncated;
                return std::nullopt;
            }
            mask = *m;
        }
    } else if (bmp.compression != kBiBitfields) {
        bmp.masks = bmp.bitsPerPixel == 16 ? std::array<std::uint32_t, 3>{0x7C00, 0x03E0, 0x001F}
                                           : std::array<std::uint32_t, 3>{0xFF0000, 0x00FF00, 0x0000FF};
    }

    // The palette: as many entries as the header says (all 2^bpp when it says
    // 0), but only those the file holds before the pixels.
    std::vector<Rgb> palette;
    if (bmp.bitsPerPixel <= 8) {
        const std::size_t full = std::size_t(1) << bmp.bitsPerPixel;
        std::size_t count = bmp.coloursUsed != 0 ? std::min<std::size_t>(bmp.coloursUsed, full) : full;
        std::size_t room = r.remaining();
        if (*pixelOffset > r.position()) room = std::min<std::size_t>(room, *pixelOffset - r.position());
        count = std::min(count, room / bmp.paletteEntryBytes);
        for (std::size_t i = 0; i < count; ++i) {
            const auto entry = *r.span(bmp.paletteEntryBytes);  // blue, green, red (, unused)
            palette.push_back(MakeRgb(entry[2], entry[1], entry[0]));
        }
    }
    // Indices beyond the palette are black.
    auto colourOf = [&palette](unsigned index) { return index < palette.size() ? palette[index] : MakeRgb(0, 0, 0); };

    // Writers that leave the offset 0 mean the pixels right after the palette.
    const std::size_t pixelStart = *pixelOffset != 0 ? std::size_t(*pixelOffset) : r.position();
    if (pixelStart > file.size()) {
        error = kBmpTruncated;
        return std::nullopt;
    }
    const std::span<const std::uint8_t> pixels = file.subspan(pixelStart);
    const auto width = std::size_t(bmp.width);
    const auto height = std::size_t(bmp.height);
    // Stored rows run bottom up unless the height was negative.
    auto imageRow = [&bmp, height](std::size_t stored) { return int(bmp.topDown ? stored : height - 1 - stored); };

    if (bmp.compression == kBiRle8 || bmp.compression == kBiRle4) {
        // An RLE file is not believed beyond what its runs could cover.
        if (SatMul(width, height) > SatMul(16384, file.size())) {
            error = kBmpCorrupt;
            return std::nullopt;
        }
        // Pixels the runs skip keep colour 0 of the palette.
        PixelImage image(int(width), int(height), colourOf(0));
        const bool rle8 = bmp.compression == kBiRle8;
        ByteReader data(pixels);
        std::uint64_t x = 0, row = 0;
        auto put = [&](unsigned index) {
            if (x < width && row < height) image.at(int(x), imageRow(row)) = colourOf(index);
            ++x;
        };
        bool ended = false;
        while (!ended && row < height) {
            const auto count = data.u8();
            const auto value = data.u8();
            if (!count || !value) break;
            if (*count != 0) {
                // A run: one index, or two alternating 4-bit ones.
                for (unsigned k = 0; k < *count; ++k) put(rle8 ? *value : (k & 1) ? (*value & 15) : (*value >> 4));
                continue;
            }
            if (*value == 0) {  // end of line
                x = 0;
                ++row;
            } else if (*value == 1) {  // end of bitmap
                ended = true;
            } else if (*value == 2) {  // delta: right and up
                const auto dx = data.u8();
                const auto dy = data.u8();
                if (!dx || !dy) break;
                x += *dx;
                row += *dy;
            } else {  // literal indices, padded to a 16-bit boundary
                const std::size_t n = *value;
                const std::size_t bytes = rle8 ? n : (n + 1) / 2;
                const auto literal = data.span(bytes);
                if (!literal) break;
                for (std::size_t k = 0; k < n; ++k)
                    put(rle8 ? (*literal)[k] : (k & 1) ? ((*literal)[k / 2] & 15) : ((*literal)[k / 2] >> 4));
                if (bytes & 1) data.skip(1);
            }
        }
        if (!ended && row < height) {
            error = kBmpTruncated;
            return std::nullopt;
        }
        return image;
    }

    // Uncompressed: the file must hold every row, padded to 32 bits.
    const std::uint64_t stride = SatMul(SatAdd(SatMul(width, bmp.bitsPerPixel), 31) / 32, 4);
    if (SatMul(stride, height) > pixels.size()) {
        error = kBmpTruncated;
        return std::nullopt;
    }
    PixelImage image{int(width), int(height)};
    const MaskChannel red(bmp.masks[0]), green(bmp.masks[1]), blue(bmp.masks[2]);
    for (std::size_t stored = 0; stored < height; ++stored) {
        const std::uint8_t* in = pixels.data() + stored * stride;
        Rgb* out = image.row(imageRow(stored));
        for (std::size_t x = 0; x < width; ++x) {
            switch (bmp.bitsPerPixel) {
            case 1: out[x] = colourOf((in[x / 8] >> (7 - x % 8)) & 1); break;
            case 4: out[x] = colourOf((in[x / 2] >> (x % 2 ? 0 : 4)) & 15); break;
            case 8: out[x] = colourOf(in[x]); break;
            case 16: {
                const std::uint32_t p = std::uint32_t(in[2 * x]) | std::uint32_t(in[2 * x + 1]) << 8;
                out[x] = MakeRgb(red(p), green(p), blue(p));
                break;
            }
            case 24: out[x] = MakeRgb(in[3 * x + 2], in[3 * x + 1], in[3 * x]); break;
            default: {
                const std::uint32_t p = std::uint32_t(in[4 * x]) | std::uint32_t(in[4 * x + 1]) << 8 |
                                        std::uint32_t(in[4 * x + 2]) << 16 | std::uint32_t(in[4 * x + 3]) << 24;
                out[x] = MakeRgb(red(p), green(p), blue(p));
                break;
            }
            }
        }
    }
    return image;
}

// ---------------------------------------------------------------------------
// GIF, through giflib's record interface so that only the first image is
// read.

// LZW gives at most about 2730 pixels a byte (a 12-bit code for a
// 4095-pixel string once the table is full); a larger claim is no GIF.
constexpr std::uint64_t kGifPixelsPerByte = 2800;
constexpr std::uint64_t kGifSlackPixels = 4096;

struct GifSource {
    std::span<const std::uint8_t> bytes;
    std::size_t position = 0;
};

// Hands giflib the next bytes, never past the buffer; a short read makes
// giflib report the file as cut off.
int ReadGifBytes(GifFileType* gif, GifByteType* out, int length)
{
    auto* source = static_cast<GifSource*>(gif->UserData);
    if (length <= 0) return 0;
    const std::size_t n = std::min(std::size_t(length), source->bytes.size() - source->position);
    if (n > 0) std::memcpy(out, source->bytes.data() + source->position, n);
    source->position += n;
    return int(n);
}

const char* GifErrorText(int code)
{
    switch (code) {
    case D_GIF_ERR_NOT_GIF_FILE: return "Not a GIF file";
    case D_GIF_ERR_READ_FAILED: return "Truncated GIF data";
    default: return "Corrupt GIF data";
    }
}

struct GifCloser {
    GifFileType* gif;
    ~GifCloser()
    {
        int ignored = 0;
        DGifCloseFile(gif, &ignored);
    }
};

std::optional<PixelImage> DecodeGif(std::span<const std::uint8_t> file, std::string& error)
{
    GifSource source;
    source.bytes = file;
    int openError = 0;
    GifFileType* gif = DGifOpen(&source, ReadGifBytes, &openError);
    if (!gif) {
        error = GifErrorText(openError);
        return std::nullopt;
    }
    GifCloser closer{gif};
    auto fail = [&]() -> std::optional<PixelImage> {
        error = GifErrorText(gif->Error);
        return std::nullopt;
    };

    // Extensions up to the first image; the last graphic control block before
    // it gives the transparent index.
    int transparent = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) return fail();
        if (type == IMAGE_DESC_RECORD_TYPE) break;
        if (type == TERMINATE_RECORD_TYPE) {
            error = "GIF without image";
            return std::nullopt;
        }
        if (type != EXTENSION_RECORD_TYPE) return fail();
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return fail();
        // Each sub-block starts with its length byte.
        if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] == 4) {
            GraphicsControlBlock control{};
            if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) transparent = control.TransparentColor;
        }
        while (block)
            if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return fail();
    }
    if (DGifGetImageDesc(gif) == GIF_ERROR) return fail();

    const GifImageDesc& desc = gif->Image;
    if (desc.Left < 0 || desc.Top < 0 || desc.Width < 0 || desc.Height < 0) return fail();
    const auto imageWidth = std::uint64_t(desc.Width), imageHeight = std::uint64_t(desc.Height);
    // The image against the ceiling.
    if (!SizeAcceptable(imageWidth, imageHeight, error)) return std::nullopt;
    // The image against what the file's LZW data could hold.
    const std::uint64_t mostPixels = SatAdd(SatMul(kGifPixelsPerByte, file.size()), kGifSlackPixels);
    if (imageWidth * imageHeight > mostPixels) {
        error = "Corrupt GIF data";
        return std::nullopt;
    }
    // The logical screen, grown to hold the image. A screen larger than the
    // ceiling allows or than the file's data could ever fill is not
    // allocated: the image is then shown alone.
    std::uint64_t left = std::uint64_t(desc.Left), top = std::uint64_t(desc.Top);
    std::uint64_t screenWidth = std::max(std::uint64_t(std::max(gif->SWidth, 0)), left + imageWidth);
    std::uint64_t screenHeight = std::max(std::uint64_t(std::max(gif->SHeight, 0)), top + imageHeight);
    std::string ignored;
    if (!SizeAcceptable(screenWidth, screenHeight, ignored) || screenWidth * screenHeight > mostPixels) {
        screenWidth = imageWidth;
        screenHeight = imageHeight;
        left = top = 0;
    }

    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map || !map->Colors) {
        error = "GIF without colour map";
        return std::nullopt;
    }
    // Indices beyond the map are black.
    std::array<Rgb, 256> colours;
    colours.fill(MakeRgb(0, 0, 0));
    const int mapped = std::clamp(map->ColorCount, 0, 256);
    for (int i = 0; i < mapped; ++i)
        colours[std::size_t(i)] = MakeRgb(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue);
    Rgb background = MakeRgb(255, 255, 255);
    if (gif->SColorMap && gif->SColorMap->Colors && gif->SBackGroundColor >= 0 &&
        gif->SBackGroundColor < std::min(gif->SColorMap->ColorCount, 256)) {
        const GifColorType& c = gif->SColorMap->Colors[gif->SBackGroundColor];
        background = MakeRgb(c.Red, c.Green, c.Blue);
    }

    // Transparent pixels and the screen outside the image show the background.
    PixelImage image(int(screenWidth), int(screenHeight), background);
    std::vector<GifPixelType> line(imageWidth);
    auto readRow = [&](std::uint64_t y) {
        if (DGifGetLine(gif, line.data(), int(imageWidth)) == GIF_ERROR) return false;
        Rgb* out = image.row(int(top + y)) + left;
        for (std::size_t x = 0; x < line.size(); ++x)
            if (int(line[x]) != transparent) out[x] = colours[line[x]];
        return true;
    };
    if (desc.Interlace) {
        // Four passes: every 8th row from 0, every 8th from 4, every 4th from
        // 2, every 2nd from 1.
        constexpr std::uint64_t kFirst[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (std::uint64_t y = kFirst[pass]; y < imageHeight; y += kStep[pass])
                if (!readRow(y)) return fail();
    } else {
        for (std::uint64_t y = 0; y < imageHeight; ++y)
            if (!readRow(y)) return fail();
    }
    return image;
}

// ---------------------------------------------------------------------------
// PNG, through libpng. Its errors longjmp back; everything that must survive
// the jump lives in the job, outside the function that calls setjmp.

// Deflate expands at most 1032 times; a file too short for its rows is
// refused before they are allocated.
constexpr std::uint64_t kDeflateRatio = 1032;
constexpr std::uint64_t kDeflateSlack = 1024;

struct PngJob {
    std::span<const std::uint8_t> bytes;
    std::size_t position = 0;
    const char* failure = "Corrupt PNG data";
    PixelImage image;
    std::vector<png_byte> rgb;
    std::vector<png_bytep> rows;
};

[[noreturn]] void PngFail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarn(png_structp, png_const_charp) {}

// Hands libpng the next bytes, never past the buffer.
void ReadPngBytes(png_structp png, png_bytep out, png_size_t length)
{
    auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
    if (length > job->bytes.size() - job->position) {
        job->failure = "Truncated PNG data";
        png_error(png, "truncated");
    }
    std::memcpy(out, job->bytes.data() + job->position, length);
    job->position += length;
}

bool DecodePngInto(PngJob& job, std::string& error)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, PngFail, PngWarn);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &job, ReadPngBytes);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int bitDepth = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, nullptr, nullptr, nullptr, nullptr);
    // The decoded size against the ceiling.
    if (!SizeAcceptable(width, height, error)) {
        job.failure = nullptr;
        png_error(png, "size");
    }
    // The filtered rows (a filter byte each) against what the file's
    // deflate data could give.
    const std::uint64_t bitsPerPixel = std::uint64_t(png_get_channels(png, info)) * std::uint64_t(bitDepth);
    const std::uint64_t rowBytes = (SatMul(width, bitsPerPixel) + 7) / 8;
    if (SatMul(height, 1 + rowBytes) > SatAdd(SatMul(kDeflateRatio, job.bytes.size()), kDeflateSlack))
        png_error(png, "too short");

    // 8-bit RGB whatever the file holds; alpha and transparency are dropped.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_strip_alpha(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != std::size_t(width) * 3) {
        job.failure = "Unsupported PNG format";
        png_error(png, "format");
    }
    job.rgb.resize(std::size_t(width) * 3 * height);
    job.rows.resize(height);
    for (std::size_t y = 0; y < height; ++y) job.rows[y] = job.rgb.data() + y * std::size_t(width) * 3;
    png_read_image(png, job.rows.data());
    png_destroy_read_struct(&png, &info, nullptr);

    job.image = PixelImage(int(width), int(height));
    for (std::size_t i = 0; i < job.image.pixels.size(); ++i)
        job.image.pixels[i] = MakeRgb(job.rgb[3 * i], job.rgb[3 * i + 1], job.rgb[3 * i + 2]);
    return true;
}

std::optional<PixelImage> DecodePng(std::span<const std::uint8_t> file, std::string& error)
{
    if (file.size() < 8 || png_sig_cmp(file.data(), 0, 8) != 0) {
        error = "Not a PNG file";
        return std::nullopt;
    }
    PngJob job;
    job.bytes = file;
    if (!DecodePngInto(job, error)) {
        if (job.failure) error = job.failure;
        return std::nullopt;
    }
    return std::move(job.image);
}

// ---------------------------------------------------------------------------
// JPEG, through libjpeg with its default decompression parameters. Its errors
// longjmp back instead of ending the program; as for PNG, the state lives
// outside the function that calls setjmp. A file cut off inside its data
// shows what there is (libjpeg pads the rest with grey); the memory source
// never reads past the buffer.

// A progressive file has about ten scans; hundreds of them only make every
// block be decoded again and again.
constexpr int kMaxJpegScans = 256;

struct JpegJob {
    std::span<const std::uint8_t> bytes;
    const char* failure = "Corrupt JPEG data";
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    jpeg_progress_mgr progress{};
    std::jmp_buf escape{};
    PixelImage image;
    std::vector<JSAMPLE> row;
};

[[noreturn]] void JpegFail(j_common_ptr info) { std::longjmp(static_cast<JpegJob*>(info->client_data)->escape, 1); }
void JpegSilent(j_common_ptr) {}

void JpegProgress(j_common_ptr info)
{
    if (info->is_decompressor && reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxJpegScans) {
        auto* job = static_cast<JpegJob*>(info->client_data);
        job->failure = "Too many JPEG scans";
        std::longjmp(job->escape, 1);
    }
}

bool DecodeJpegInto(JpegJob& job, std::string& error)
{
    jpeg_decompress_struct& info = job.info;
    info.err = jpeg_std_error(&job.errors);
    info.client_data = &job;  // kept by jpeg_create_decompress
    job.errors.error_exit = JpegFail;
    job.errors.output_message = JpegSilent;
    if (setjmp(job.escape)) {
        jpeg_destroy_decompress(&job.info);
        return false;
    }
    jpeg_create_decompress(&info);
    // libjpeg's own buffers (whole-image coefficients of progressive
    // files) stay within the ceiling.
    info.mem->max_memory_to_use = long(kMaxDecodedPictureBytes);
    job.progress.progress_monitor = JpegProgress;
    info.progress = &job.progress;
    jpeg_mem_src(&info, job.bytes.data(), static_cast<unsigned long>(job.bytes.size()));
    jpeg_read_header(&info, TRUE);
    // The decoded size against the ceiling, before decoding starts.
    if (!SizeAcceptable(info.image_width, info.image_height, error)) {
        job.failure = nullptr;
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Four-component files come out as CMYK and are converted below.
    info.out_color_space = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&info);
    const int components = info.output_components;
    if (info.output_width != info.image_width || info.output_height != info.image_height ||
        (components != 3 && components != 4)) {
        job.failure = "Unsupported JPEG format";
        jpeg_destroy_decompress(&info);
        return false;
    }
    job.image = PixelImage(int(info.output_width), int(info.output_height));
    job.row.resize(std::size_t(info.output_width) * std::size_t(components));
    while (info.output_scanline < info.output_height) {
        const int y = int(info.output_scanline);
        JSAMPROW rows[1] = {job.row.data()};
        if (jpeg_read_scanlines(&info, rows, 1) != 1) break;  // the memory source never suspends
        Rgb* out = job.image.row(y);
        const JSAMPLE* in = job.row.data();
        for (std::size_t x = 0; x < std::size_t(info.output_width); ++x, in += components) {
            if (components == 3) {
                out[x] = MakeRgb(in[0], in[1], in[2]);
            } else {
                // Adobe's inverted CMYK, as nearly every CMYK JPEG stores it:
                // each colour is the stored value scaled by the stored K.
                const unsigned k = in[3];
                out[x] = MakeRgb((in[0] * k + 127) / 255, (in[1] * k + 127) / 255, (in[2] * k + 127) / 255);
            }
        }
    }
    const bool complete = info.output_scanline == info.output_height;
    jpeg_destroy_decompress(&info);
    return complete;
}

std::optional<PixelImage> DecodeJpeg(std::span<const std::uint8_t> file, std::string& error)
{
    if (file.size() < 2 || file[0] != 0xFF || file[1] != 0xD8) {
        error = "Not a JPEG file";
        return std::nullopt;
    }
    JpegJob job;
    job.bytes = file;
    if (!DecodeJpegInto(job, error)) {
        if (job.failure) error = job.failure;
        return std::nullopt;
    }
    return std::move(job.image);
}

}  // namespace

std::optional<PixelImage> DecodePicture(std::span<const std::uint8_t> bytes, int pictureType, std::string* error)
{
    std::string reason;
    std::optional<PixelImage> image;
    switch (pictureType) {
    case kTypeGif: image = DecodeGif(bytes, reason); break;
    case kTypeJpg: image = DecodeJpeg(bytes, reason); break;
    case kTypeBmp: image = DecodeBmp(bytes, reason); break;
    case kTypePng: image = DecodePng(bytes, reason); break;
    default: reason = "Not a picture type this decoder reads"; break;
    }
    if (!image && error) *error = reason.empty() ? "Corrupt picture data" : reason;
    return image;
}

}  // namespace lumenprobe
