/*
 * Reads ctile and btile files into one document block per whole tile, and draws a single tile's
 * bytes as a 16 x 16 picture. Both readers go through ReadTiles with their block kind and tile
 * size. Both renderers check the byte count, then pass the first 32 pixel bytes and a lookup for
 * each pixel byte's attribute to RenderTile. The two formats differ only in where those attributes
 * sit.
 */
#include "screen/TileFile.h"

#include "document/BlockTypes.h"

namespace lumenprobe {

namespace {

constexpr int kTileSize = 16;
constexpr std::size_t kPixelBytes = 32;

int ReadTiles(ReaderContext& context, int kind, std::size_t tileBytes)
{
    TSpectrumFile& doc = context.doc;
    doc.AddFileTypeRows(context.fileTypeId, context.crcText, true, context.fileSize);
    // A tile is taken only while a whole one is left, so a 100-byte ctile file gives one block and
    // its last 36 bytes are not read.
    while (const auto tile = context.stream.has(tileBytes) ? context.stream.span(tileBytes) : std::nullopt)
        doc.AddBlock(kind, {}, false, -1, std::int64_t(tileBytes), doc.Share(*tile));
    return 0;
}

// Pixel bytes run row 0 left, row 0 right, row 1 left ...; `attributeOf`
// gives the attribute of pixel byte (row, column).
template <typename AttributeOf>
PixelImage RenderTile(std::span<const std::uint8_t> pixels, AttributeOf attributeOf)
{
    const ColourTable& table = GlobalPalette().table();
    PixelImage image(kTileSize, kTileSize);
    for (int row = 0; row < kTileSize; ++row) {
        for (int column = 0; column < 2; ++column) {
            const std::uint8_t attribute = attributeOf(row, column);
            const Rgb ink = table[InkIndex(attribute)], paper = table[PaperIndex(attribute)];
            // Each row has two bytes, so row 5, column 1 reads byte 11.
            const std::uint8_t bits = pixels[std::size_t(row * 2 + column)];
            Rgb* out = image.row(row) + column * 8;
            // Bit 7 is the leftmost pixel; a set bit takes the ink and a clear bit takes the
            // paper.
            for (int bit = 0; bit < 8; ++bit) out[bit] = (bits & (0x80 >> bit)) ? ink : paper;
        }
    }
    return image;
}

}  // namespace

int ReadCtileFile(ReaderContext& context) { return ReadTiles(context, ctileblock, kCtileBytes); }

int ReadBtileFile(ReaderContext& context) { return ReadTiles(context, btileblock, kBtileBytes); }

std::optional<PixelImage> RenderCtile(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() != kCtileBytes) return std::nullopt;
    return RenderTile(bytes.first(kPixelBytes),
                      [&](int row, int column) { return bytes[kPixelBytes + std::size_t(row * 2 + column)]; });
}

std::optional<PixelImage> RenderBtile(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() != kBtileBytes) return std::nullopt;
    return RenderTile(bytes.first(kPixelBytes),
                      [&](int row, int column) { return bytes[kPixelBytes + std::size_t(column * 8 + row / 2)]; });
}

}  // namespace lumenprobe
