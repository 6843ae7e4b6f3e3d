// Renders a full screen at zoom 1 to 8 and prints frames per second. The
// flash timer ticks every 312 ms, so a frame must take far less than that.
//
//   render-bench [SCREEN.scr]   (a 6912-byte screen; a made-up one otherwise)
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "screen/ScreenRenderer.h"

using namespace lumenprobe;

int main(int argc, char** argv)
{
    ScreenBuffer screen;
    std::vector<std::uint8_t> bytes;
    if (argc > 1) {
        std::ifstream in(argv[1], std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    if (!LoadScreenBytes(screen, bytes)) {
        // Every pixel pattern and attribute, flashing cells included.
        bytes.resize(kStandardImageBytes);
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = std::uint8_t(i * 37 + (i >> 8));
        LoadScreenBytes(screen, bytes);
    }
    std::printf("zoom  size        ms/frame   frames/s\n");
    for (int zoom = 1; zoom <= 8; ++zoom) {
        PixelImage bitmap(256 * zoom, 192 * zoom);
        int frames = 0;
        const auto start = std::chrono::steady_clock::now();
        std::chrono::duration<double> elapsed{};
        // At least half a second and 10 frames per zoom, alternating the flash phase.
        while (frames < 10 || elapsed.count() < 0.5) {
            renderScreen(screen, bitmap, zoom, false, true, frames & 1);
            ++frames;
            elapsed = std::chrono::steady_clock::now() - start;
        }
        const double perFrame = elapsed.count() / frames;
        std::printf("%4d  %4dx%-5d  %9.3f  %9.1f\n", zoom, bitmap.width, bitmap.height, perFrame * 1000, 1 / perFrame);
    }
    return 0;
}
