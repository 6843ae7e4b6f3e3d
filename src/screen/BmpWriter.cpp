#include "screen/BmpWriter.h"

namespace lumenprobe {

namespace {

void Put16(Bytes& out, std::uint32_t v)
{
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}
void Put32(Bytes& out, std::uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

constexpr std::uint32_t kFileHeaderBytes = 14, kInfoHeaderBytes = 40;

}  // namespace

std::optional<Bytes> EncodeBmp32(const PixelImage& image)
{
    if (image.empty() || image.pixels.size() != std::size_t(image.width) * std::size_t(image.height))
        return std::nullopt;
    const std::uint64_t pixelBytes = std::uint64_t(image.width) * std::uint64_t(image.height) * 4;
    const std::uint64_t fileBytes = kFileHeaderBytes + kInfoHeaderBytes + pixelBytes;
    if (fileBytes > 0x7FFFFFFF) return std::nullopt;

    Bytes out;
    out.reserve(std::size_t(fileBytes));
    // BITMAPFILEHEADER: "BM", file size, two reserved words, offset of the pixels.
    out.push_back('B');
    out.push_back('M');
    Put32(out, std::uint32_t(fileBytes));
    Put32(out, 0);
    Put32(out, kFileHeaderBytes + kInfoHeaderBytes);
    // BITMAPINFOHEADER: its size, width, height (positive: rows bottom up),
    // one plane, 32 bits, no compression, pixel bytes, 2835 pixels a metre
    // (72 dpi) each way, no colour table.
    Put32(out, kInfoHeaderBytes);
    Put32(out, std::uint32_t(image.width));
    Put32(out, std::uint32_t(image.height));
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, 0);
    Put32(out, std::uint32_t(pixelBytes));
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    // Blue, green, red and an unused byte per pixel; the unused byte is set so
    // that readers taking it for alpha still show an opaque picture.
    for (int y = image.height - 1; y >= 0; --y) {
        const Rgb* row = image.row(y);
        for (int x = 0; x < image.width; ++x) {
            out.push_back(std::uint8_t(BlueOf(row[x])));
            out.push_back(std::uint8_t(GreenOf(row[x])));
            out.push_back(std::uint8_t(RedOf(row[x])));
            out.push_back(0xFF);
        }
    }
    return out;
}

}  // namespace lumenprobe
