// Windows bitmaps of 32 bits per pixel, written by hand: the format is two
// fixed headers and the rows bottom up, so no codec is needed.
#pragma once

#include <optional>

#include "document/ByteReader.h"
#include "screen/PixelImage.h"

namespace lumenprobe {

// The whole file; nothing for an empty picture or one too large for the
// format's 32-bit sizes.
std::optional<Bytes> EncodeBmp32(const PixelImage& image);

}  // namespace lumenprobe
