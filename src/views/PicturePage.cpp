/*
 * Builds the Pic view's page for a block by its row kind: character maps, a ULAplus palette and
 * tiles are rendered straight away, and picture blocks go by picture type, QBP text through the
 * QBP converter and the other formats through the caller's decoder. Each image passes through
 * Drawn, so a missing or empty image always leaves the page undrawn.
 */
#include "views/PicturePage.h"

#include "document/BlockTypes.h"
#include "document/TextLines.h"
#include "screen/QbpPicture.h"
#include "screen/ScreenPictures.h"
#include "screen/TileFile.h"

namespace lumenprobe {

namespace {

// Both nullopt and an empty image give drawn false with no message.
PicturePage Drawn(std::optional<PixelImage> image)
{
    PicturePage page;
    if (image && !image->empty()) {
        page.drawn = true;
        page.image = std::move(*image);
    }
    return page;
}

PicturePage PictureBlock(const BlockView& view, const PictureDecoder& decode)
{
    PicturePage page;
    switch (view.pictureType) {
    case kPictureQbp: {
        // The bytes are read as text and split into lines; a failed conversion shows its status
        // message.
        const std::string_view text(reinterpret_cast<const char*>(view.bytes.data()), view.bytes.size());
        PixelImage image;
        int attributeHeight = 0;
        const int status = QbpToBitmap(SplitLines(text), image, attributeHeight);
        if (status != kQbpOk) {
            page.message = QbpStatusMessage(status);
            return page;
        }
        return Drawn(std::move(image));
    }
    case kPictureGif:
    case kPictureJpg:
    case kPictureBmp:
    case kPicturePng: {
        // With no decoder the page stays undrawn and silent; a failed decode shows the decoder's
        // error, or a fixed text if it gave none.
        if (!decode) return page;
        std::string error;
        page = Drawn(decode(view.bytes, view.pictureType, &error));
        if (!page.drawn) page.message = error.empty() ? "Bad picture data!" : error;
        return page;
    }
    default: return page;
    }
}

}  // namespace

PicturePage BuildPicturePage(const BlockView& view, const PictureDecoder& decode)
{
    // By the row's own kind: a picture file that happens to be as long as a
    // screen is still a picture here.
    switch (view.kind) {
    case colouredcharmap:
    case transparentcharmap:
        return Drawn(renderCharMap(view.bytes, view.charColumns, view.charRows, view.kind == transparentcharmap));
    case ulapluspalette:
        // The fixed-extent span needs exactly 64 bytes, so any other size gives an empty page.
        if (view.bytes.size() != 64) return {};
        return Drawn(renderPaletteSwatches(std::span<const std::uint8_t, 64>(view.bytes.data(), 64)));
    case ctileblock: return Drawn(RenderCtile(view.bytes));
    case btileblock: return Drawn(RenderBtile(view.bytes));
    case tzxpictureblock: return PictureBlock(view, decode);
    default: return {};
    }
}

}  // namespace lumenprobe
