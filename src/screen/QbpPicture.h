// QBP pictures and QBM maps: the text formats of the paint program
// Quillerbright.
//
// A QBP picture is an identifier line, one line of "0"/"1"/"*" characters per
// pixel row, hexadecimal attribute lines and an optional 64-byte ULAplus
// palette, the sections separated by empty lines. A QBM map is a base QBP
// picture plus further QBP pictures (map elements), each placed at the
// positions of the list before it, in "[...]" headed sections.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "screen/ColourTable.h"
#include "screen/PixelImage.h"

namespace lumenprobe {

class TSpectrumFile;

enum QbpStatus : int {
    kQbpOk = 0,
    kQbpTransparent = 1,
    kQbpBadContent = 2,
    kQbpMissingIdentifier = 3,
    kQbpPixelsDoNotMatchAttributes = 4,
    kQbpPixelWidthError = 5,
    kQbpInvalidPixels = 6,
    kQbpInvalidAttributes = 7,
    kQbpInvalidTransparentArea = 8,
    kQbpInvalidPictureSize = 9,
    kQbpInvalidPalette = 10,
    kQbpReadError = 13,
};

// Map statuses 1 to 13 are the QBP statuses of the base picture; a map
// element's QBP status s becomes s + kQbmElementOffset.
enum QbmStatus : int {
    kQbmOk = 0,
    kQbmElementOffset = 13,
    kQbmUnknownSection = 27,
    kQbmOnlyOneBase = 28,
    kQbmNoBase = 29,
    kQbmMissingPositions = 30,
    kQbmInvalidPositions = 31,
    kQbmMissingBase = 32,
    kQbmMissingElement = 33,
    kQbmAttributeHeightMismatch = 34,
    kQbmPaletteMismatch = 35,
    kQbmBadPosition = 36,
    kQbmInternalError = 37,
};

// The user's text of a status; empty for 0 and for numbers without one.
std::string QbpStatusMessage(int status);
std::string QbmStatusMessage(int status);

// One bit a pixel (kept as one byte each): 1 ink (black), 0 paper (white).
struct QbpBitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> ink;  // width x height, row by row

    bool at(int x, int y) const { return ink[std::size_t(y) * std::size_t(width) + std::size_t(x)] != 0; }
};

struct QbpPicture {
    // The pixels inside the transparent margins.
    QbpBitmap bitmap;
    std::string attributes;   // the attribute bytes, row after row
    std::string palette;      // empty or 64 ULAplus entries
    int attributeHeight = 0;  // pixel rows per attribute row: 1, 2, 4 or 8
    bool attributeLess = true;
    int leftMargin = 0, rightMargin = 0;  // "*" columns of the pixel lines
    int topMargin = 0, bottomMargin = 0;  // all-"*" rows before and after the first other row

    bool HasTransparency() const { return leftMargin || rightMargin || topMargin || bottomMargin; }
};

// The picture of a QBP text (lines as they are; each is trimmed here).
int ParseQbp(std::span<const std::string_view> lines, QbpPicture& picture);

// The QBP text in colours: the attribute colours from the picture's own
// palette when it has one, else the default Spectrum colours (flash never
// swaps). On success sets target, attributeHeight and, when given, colours
// (the 64-entry table used); on failure leaves them alone. Transparent and
// attribute-less pictures give kQbpTransparent.
int QbpToBitmap(std::span<const std::string_view> lines, PixelImage& target, int& attributeHeight,
                ColourTable* colours = nullptr);

struct QbpPoint {
    int x = 0;
    int y = 0;
    bool operator==(const QbpPoint&) const = default;
};

// One map element with the places it is put at.
struct Tmapelement {
    std::vector<QbpPoint> positions;
    QbpBitmap bitmap;
    int attributeHeight = 0;
    std::string attributes;
};

// The positions as a map's position row shows them: "(x,y)" joined by ",".
std::string FormatQbmPositions(std::span<const QbpPoint> positions);

// Parses a QBM text. `base` gets the base picture (bitmap, attributes,
// palette, attribute height), with the elements drawn into its bitmap and
// attributes when drawElements is set. With a document, the picture blocks
// and position rows are appended as the sections are met (and stay there when
// a later section fails); with an element list, each element is added to it.
int ParseQbm(std::span<const std::string_view> lines, QbpPicture& base, TSpectrumFile* doc,
             std::vector<Tmapelement>* elements, bool drawElements);

}  // namespace lumenprobe
