// Saving the current screen as a file: the screen image as SCR, or the
// rendered screen as a BMP, GIF, JPEG or PNG picture, chosen by the file
// name's extension. Needs libpng, libjpeg and giflib, so it lives outside
// the core.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "document/ByteReader.h"
#include "screen/PixelImage.h"
#include "screen/ScreenBuffer.h"

namespace lumenprobe {

enum class ScreenSaveFormat { None, Scr, Jpeg, Gif, Bmp, Png };

// By the extension, compared without regard to case: .scr, .jpg, .gif, .bmp,
// .png. Anything else (".jpeg" too) is None.
ScreenSaveFormat ScreenSaveFormatOfName(std::string_view fileName);

// The encoders, each giving the whole file; nothing when the picture cannot
// be encoded (empty, too large for the format, or, for GIF, more than 256
// colours).
std::optional<Bytes> EncodeGif(const PixelImage& image);
std::optional<Bytes> EncodePng(const PixelImage& image);
std::optional<Bytes> EncodeJpeg(const PixelImage& image);

enum class ScreenSaveResult {
    Written,
    NothingWritten,  // the extension names no format
    Failed,          // show kFileWriteError; an existing file is untouched
};
inline constexpr const char* kFileWriteError = "File write error!";

// Writes the screen image of the buffer (.scr) or the rendered bitmap (the
// picture formats) to the file. The bytes go to a temporary file beside it
// that replaces the file only when every byte was written.
ScreenSaveResult SaveScreenAs(const std::string& fileName, const ScreenBuffer& buffer, const PixelImage& rendered);

// Writes a picture as PNG, BMP or GIF by the file name's extension (as
// SaveScreenAs does; any other extension writes nothing). GIF fails for a
// picture of more than 256 colours.
ScreenSaveResult SavePictureAs(const std::string& fileName, const PixelImage& image);

}  // namespace lumenprobe
