// Screen files and everything drawn from screen bytes. The first byte chooses
// the file type and the drawing options; the rest is the file.
#include <sstream>

#include "FuzzLoad.h"
#include "screen/ScrFile.h"
#include "screen/ScreenPictures.h"
#include "screen/ScreenRenderer.h"

using namespace lumenprobe;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const std::uint8_t options = data[0];
    const std::span<const std::uint8_t> file(data + 1, size - 1);
    fuzz::LoadAs(file.data(), file.size(), options & 1 ? "fuzz.mlt" : "fuzz.scr");

    // Any bytes as a screen of any mode, drawn with the options' toggles.
    ScreenBuffer screen;
    const std::size_t copied = std::min(file.size(), screen.bytes.size());
    std::copy(file.begin(), file.begin() + std::ptrdiff_t(copied), screen.bytes.begin());
    screen.mode = std::uint8_t((options >> 1) % 6);
    const int scale = 1 + (options >> 7);
    PixelImage bitmap(256 * scale, 192 * scale);
    renderScreen(screen, bitmap, scale, options & 8, options & 16, (options >> 5) & 1);

    // Sizes and positions taken from the bytes, negative ones included.
    auto signedAt = [&file](std::size_t i) { return i < file.size() ? int(std::int8_t(file[i])) : 0; };
    PixelImage target(signedAt(0) * 3, signedAt(1) * 3);
    shrinkBitmap(bitmap, target);
    renderCharMap(file, signedAt(2), signedAt(3), options & 64);
    if (file.size() >= 64) renderPaletteSwatches(file.first<64>());
    const std::string text(file.begin(), file.begin() + std::ptrdiff_t(std::min<std::size_t>(file.size(), 200)));
    putText(screen, signedAt(4), signedAt(5), options, text);
    std::ostringstream image;
    writeScreenImage(screen, image, image);
    return 0;
}
