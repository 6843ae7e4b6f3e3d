// A 32-bit picture in memory: rows top to bottom, one 0xFFRRGGBB word a pixel
// (the layout of a QImage of Format_RGB32, so a window can show it as it is).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "screen/ColourTable.h"

namespace lumenprobe {

struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;

    PixelImage() = default;
    // Filled with the colour (opaque black unless given). Negative sizes give
    // an empty picture.
    PixelImage(int w, int h, Rgb fill = MakeRgb(0, 0, 0))
        : width(w > 0 && h > 0 ? w : 0), height(w > 0 && h > 0 ? h : 0),
          pixels(std::size_t(width) * std::size_t(height), fill)
    {
    }

    bool empty() const { return pixels.empty(); }
    Rgb at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
    Rgb& at(int x, int y) { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
    Rgb* row(int y) { return pixels.data() + std::size_t(y) * std::size_t(width); }
    const Rgb* row(int y) const { return pixels.data() + std::size_t(y) * std::size_t(width); }
};

}  // namespace lumenprobe
