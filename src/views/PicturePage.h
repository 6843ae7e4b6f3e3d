// What the Pic view draws for the selected block: a character map, a ULAplus
// palette, a tile, or a picture block (BMP, GIF, JPEG, PNG through the
// decoder the caller gives; QBP pictures drawn here). The window and the
// command-line tool draw through this one builder.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "document/ViewRouting.h"
#include "screen/PixelImage.h"

namespace lumenprobe {

// Picture types of picture blocks (from their type text).
enum PictureType : int {
    kPictureGif = 1,
    kPictureJpg = 2,
    kPictureBmp = 3,
    kPictureQbp = 4,
    kPicturePng = 5,
};

// Decodes a picture file of a type above other than QBP; nothing (and the
// reason in `error`) when it cannot.
using PictureDecoder =
    std::function<std::optional<PixelImage>(std::span<const std::uint8_t> bytes, int pictureType, std::string* error)>;

struct PicturePage {
    bool drawn = false;   // a picture was made (printing is possible)
    PixelImage image;
    std::string message;  // why a picture block could not be drawn; empty when it was, or is no picture
};

PicturePage BuildPicturePage(const BlockView& view, const PictureDecoder& decode);

}  // namespace lumenprobe
