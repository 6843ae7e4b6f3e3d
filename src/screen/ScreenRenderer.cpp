#include "screen/ScreenRenderer.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace lumenprobe {

namespace {

// The colour grid: black on white, normal and bright in a checkerboard.
constexpr std::uint8_t kGridEven = 0x38, kGridOdd = 0x78;
constexpr std::uint8_t kMonochrome = 0x38;
constexpr std::uint8_t kFlashBit = 0x80;

// One pixel line of a cell: eight pixels, each scale x scale.
void DrawCellLine(Rgb* out, std::size_t stride, int scale, std::uint8_t bits, Rgb ink, Rgb paper)
{
    Rgb* p = out;
    for (unsigned bit = 0; bit < 8; ++bit) {
        const Rgb colour = (bits & (0x80u >> bit)) ? ink : paper;
        for (int s = 0; s < scale; ++s) *p++ = colour;
    }
    const std::size_t lineBytes = std::size_t(8 * scale) * sizeof(Rgb);
    for (int s = 1; s < scale; ++s) std::memcpy(out + std::size_t(s) * stride, out, lineBytes);
}

}  // namespace

bool renderScreen(const ScreenBuffer& buffer, PixelImage& bitmap, int scale, bool gridOn, bool coloursOn,
                  int flashPhase)
{
    if (buffer.mode < kScreenStandard || buffer.mode > kScreenHiColourUlaPlus || scale < 1) return false;
    const long long needWidth = 256LL * scale, needHeight = 192LL * scale;
    if (bitmap.width < needWidth || bitmap.height < needHeight ||
        bitmap.pixels.size() < std::size_t(bitmap.width) * std::size_t(bitmap.height))
        return false;

    // ULAplus screens bring their own colours and never swap on flash.
    ColourTable ownTable;
    const ColourTable* table = &GlobalPalette().table();
    bool swapOnFlash = true;
    if (HasUlaPlusPalette(buffer.mode)) {
        TULAColorPalette::loadFromBytes(buffer.palette(), ownTable);
        table = &ownTable;
        swapOnFlash = false;
    }
    const bool swapNow = swapOnFlash && flashPhase == 1;
    const bool hiColour = IsHiColourMode(buffer.mode);
    const auto pixels = buffer.pixels();
    const auto attributes = buffer.attributes();
    const auto stride = std::size_t(bitmap.width);
    bool flashing = false;

    for (unsigned r = 0; r < unsigned(kScreenRows); ++r) {
        for (unsigned c = 0; c < unsigned(kScreenColumns); ++c) {
            std::uint8_t cellAttribute = kMonochrome;
            if (gridOn)
                cellAttribute = ((r + c) & 1) ? kGridOdd : kGridEven;
            else if (coloursOn && !hiColour)
                cellAttribute = attributes[r * kScreenColumns + c];
            for (unsigned k = 0; k < 8; ++k) {
                const std::size_t at = CellPixelOffset(c, r, k);
                const std::uint8_t attribute = (coloursOn && !gridOn && hiColour) ? attributes[at] : cellAttribute;
                if (attribute & kFlashBit) flashing = true;
                const unsigned group = AttributeGroup(attribute) * 16;
                const unsigned inkNumber = attribute & 7, paperNumber = (attribute >> 3) & 7;
                Rgb ink = (*table)[group + inkNumber], paper = (*table)[group + 8 + paperNumber];
                if (swapNow && (attribute & kFlashBit)) {
                    // The colour numbers change places before the lookup, so a
                    // ULAplus-style table would keep its ink and paper halves.
                    ink = (*table)[group + paperNumber];
                    paper = (*table)[group + 8 + inkNumber];
                }
                const std::size_t y = std::size_t(r * 8 + k) * std::size_t(scale);
                Rgb* out = bitmap.pixels.data() + y * stride + std::size_t(c) * 8 * std::size_t(scale);
                DrawCellLine(out, stride, scale, pixels[at], ink, paper);
            }
        }
    }
    return flashing;
}

PixelImage RenderScreenImage(const ScreenBuffer& buffer, int scale, bool gridOn, bool coloursOn, int flashPhase,
                             bool* flashMark)
{
    PixelImage image;
    if (scale >= 1) image = PixelImage(256 * scale, 192 * scale);
    const bool mark = renderScreen(buffer, image, scale, gridOn, coloursOn, flashPhase);
    if (flashMark) *flashMark = mark;
    return image;
}

void stretchBitmap(const PixelImage& source, PixelImage& target)
{
    if (source.empty() || target.empty()) return;
    std::vector<int> columns(std::size_t(target.width));
    for (int x = 0; x < target.width; ++x)
        columns[std::size_t(x)] = int(std::int64_t(x) * source.width / target.width);
    for (int y = 0; y < target.height; ++y) {
        const Rgb* in = source.row(int(std::int64_t(y) * source.height / target.height));
        Rgb* out = target.row(y);
        for (int x = 0; x < target.width; ++x) out[x] = in[columns[std::size_t(x)]];
    }
}

namespace {

// Splits n source pixels over m target pixels (n > m) the way the filter
// does: target g covers trunc(q(g+1)) - trunc(qg) sources, q = n / m in single
// precision. Returns false when rounding would leave a target empty.
bool SplitSpans(int n, int m, std::vector<int>& start, std::vector<int>& count)
{
    const float q = float(n) / float(m);
    start.assign(std::size_t(m), 0);
    count.assign(std::size_t(m), 0);
    for (int g = 0; g < m; ++g) {
        const int from = std::min(n, int(q * float(g)));
        const int to = std::min(n, int(q * float(g + 1)));
        if (to <= from) return false;
        start[std::size_t(g)] = from;
        count[std::size_t(g)] = to - from;
    }
    return true;
}

bool ShrinkFiltered(const PixelImage& source, PixelImage& target)
{
    std::vector<int> xStart, xCount, yStart, yCount;
    if (!SplitSpans(source.width, target.width, xStart, xCount) ||
        !SplitSpans(source.height, target.height, yStart, yCount))
        return false;
    const int w = target.width, h = target.height;
    // Channels as ints, so the sharpening pass can read its neighbours.
    std::vector<int> channels(std::size_t(w) * std::size_t(h) * 3);
    auto channel = [&](int x, int y, int ch) -> int& {
        return channels[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 3 + std::size_t(ch)];
    };

    for (int ty = 0; ty < h; ++ty) {
        for (int tx = 0; tx < w; ++tx) {
            const int bw = xCount[std::size_t(tx)], bh = yCount[std::size_t(ty)];
            // A multiplication by a reciprocal and a shift stand for the
            // division by the block size.
            const std::uint64_t reciprocal = std::uint64_t(65525 / (bw * bh));
            std::uint64_t sum[3] = {0, 0, 0};
            for (int sy = yStart[std::size_t(ty)]; sy < yStart[std::size_t(ty)] + bh; ++sy) {
                const Rgb* in = source.row(sy) + xStart[std::size_t(tx)];
                for (int sx = 0; sx < bw; ++sx) {
                    sum[0] += RedOf(in[sx]);
                    sum[1] += GreenOf(in[sx]);
                    sum[2] += BlueOf(in[sx]);
                }
            }
            for (int ch = 0; ch < 3; ++ch) channel(tx, ty, ch) = int((sum[ch] * reciprocal) >> 16);
        }
    }

    // Sharpening in place: the upper neighbours are already sharpened when a
    // pixel is visited, the lower ones not yet.
    if (h > 2) {
        for (int y = 1; y < h - 1; ++y) {
            for (int x = 1; x < w - 1; ++x) {
                for (int ch = 0; ch < 3; ++ch) {
                    const int v = (12 * channel(x, y, ch) - channel(x - 1, y - 1, ch) - channel(x + 1, y - 1, ch) -
                                   channel(x - 1, y + 1, ch) - channel(x + 1, y + 1, ch)) /
                                  8;
                    channel(x, y, ch) = std::clamp(v, 0, 255);
                }
            }
        }
    }

    for (int y = 0; y < h; ++y) {
        Rgb* out = target.row(y);
        for (int x = 0; x < w; ++x)
            out[x] = MakeRgb(unsigned(channel(x, y, 0)), unsigned(channel(x, y, 1)), unsigned(channel(x, y, 2)));
    }
    return true;
}

}  // namespace

void shrinkBitmap(const PixelImage& source, PixelImage& target)
{
    if (source.empty() || target.empty()) return;
    // Only a target smaller in both directions is averaged; a target as large
    // in either direction would give blocks of no source pixels.
    if (target.width < source.width && target.height < source.height && ShrinkFiltered(source, target)) return;
    stretchBitmap(source, target);
}

}  // namespace lumenprobe
