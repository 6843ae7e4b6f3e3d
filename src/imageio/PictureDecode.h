// Decoding the ordinary picture files of picture blocks (BMP, GIF, JPEG,
// PNG) into 32-bit pixels. The window's "Pic view" and the command-line tool
// both draw through this, so they show the same picture. GIF, JPEG and PNG go
// through giflib, libjpeg and libpng; BMP is parsed here.
//
// Transparency is not composited: alpha is dropped and every pixel keeps the
// colour it stores, made opaque. A GIF's transparent index shows the logical
// screen's background colour (from the global colour map), or white when the
// file has none.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "screen/PixelImage.h"

namespace lumenprobe {

// The largest decoded picture accepted, as width * height * 4 bytes: the
// ceiling Qt's image reader applies by default. A header claiming more is
// refused before anything is allocated.
inline constexpr std::uint64_t kMaxDecodedPictureBytes = std::uint64_t(256) << 20;
// The largest width or height accepted.
inline constexpr int kMaxPictureSide = 32767;

// Decodes a whole picture file. pictureType: 1 GIF, 2 JPG, 3 BMP, 5 PNG; any
// other type gives nothing. On failure gives nothing and, when `error` is
// given, a short English reason in it.
std::optional<PixelImage> DecodePicture(std::span<const std::uint8_t> bytes, int pictureType,
                                        std::string* error = nullptr);

}  // namespace lumenprobe
