// Drawing screens: any bytes as a screen of any mode, drawn with the toggles
// of the first byte, shrunk to sizes taken from the bytes (negative ones
// included), and as character maps and palette swatches.
#include "screen/ScreenBuffer.h"
#include "screen/ScreenPictures.h"
#include "screen/ScreenRenderer.h"

using namespace lumenprobe;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const std::uint8_t options = data[0];
    const std::span<const std::uint8_t> file(data + 1, size - 1);

    ScreenBuffer screen;
    const std::size_t copied = std::min(file.size(), screen.bytes.size());
    std::copy(file.begin(), file.begin() + std::ptrdiff_t(copied), screen.bytes.begin());
    screen.mode = std::uint8_t((options >> 1) % 6);
    // The bitmaps are kept between inputs: fresh pages cost more than drawing.
    const int scale = 1 + (options >> 7);
    static PixelImage bitmaps[2] = {PixelImage(256, 192), PixelImage(512, 384)};
    PixelImage& bitmap = bitmaps[scale - 1];
    renderScreen(screen, bitmap, scale, options & 8, options & 16, (options >> 5) & 1);

    auto signedAt = [&file](std::size_t i) { return i < file.size() ? int(std::int8_t(file[i])) : 0; };
    PixelImage target(signedAt(0) * 3, signedAt(1) * 3);
    shrinkBitmap(bitmap, target);
    renderCharMap(file, signedAt(2), signedAt(3), options & 64);
    if (file.size() >= 64) renderPaletteSwatches(file.first<64>());
    return 0;
}
