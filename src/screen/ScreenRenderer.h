// Drawing a screen buffer into a 32-bit picture at an integer scale, and
// resampling a drawn screen for views of another size.
#pragma once

#include "screen/PixelImage.h"
#include "screen/ScreenBuffer.h"

namespace lumenprobe {

// Draws the buffer into the bitmap, which must be at least 256 x scale by
// 192 x scale pixels, with its top-left cell at (0, 0). With gridOn every
// cell is black on white, alternating normal and bright as a checkerboard;
// with coloursOn off every cell is black on white. In flash phase 1 the cells
// with the flash bit swap ink and paper (modes 1 and 3 only). Returns whether
// any cell as drawn had its flash bit set. Mode 0 (or any unknown mode), a
// scale below 1 or a bitmap too small draws nothing and returns false.
bool renderScreen(const ScreenBuffer& buffer, PixelImage& bitmap, int scale, bool gridOn, bool coloursOn,
                  int flashPhase);

// The flash mark as the view uses it: ULAplus screens never blink.
inline bool ScreenBlinks(const ScreenBuffer& buffer, bool flashMark)
{
    return flashMark && (buffer.mode == kScreenStandard || buffer.mode == kScreenHiColour);
}

// renderScreen into a new picture of 256 x scale by 192 x scale pixels (empty
// for a scale below 1). The flash mark goes to *flashMark when given.
PixelImage RenderScreenImage(const ScreenBuffer& buffer, int scale, bool gridOn, bool coloursOn, int flashPhase,
                             bool* flashMark = nullptr);

// Resamples the source to the target's size (the caller sizes the target).
// The averaging filter with sharpening is used only when the target is smaller
// than the source in both directions; otherwise a plain stretch.
void shrinkBitmap(const PixelImage& source, PixelImage& target);

// Nearest-neighbour stretch of the whole source to the target's size. An
// empty source leaves the target as it is.
void stretchBitmap(const PixelImage& source, PixelImage& target);

}  // namespace lumenprobe
