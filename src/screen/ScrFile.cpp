#include "screen/ScrFile.h"

#include <new>
#include <optional>

#include "document/FileTypes.h"

namespace lumenprobe {

namespace {

const char* const kScreenFileMessages[] = {
    "", "Internal error!", "", "", "File read error!", "", "Unknown screen size!",
};

// One accepted file size. The parts lie back to back: pixels, then
// attributes (768, or 6144 for 8 x 1 colour) or the second pixel screen of a
// hi-res file, then the hi-res mode byte, then a 64-byte ULAplus palette.
struct ScreenFileSize {
    std::size_t size;
    bool mlt;
    int kind;                          // the screen block's kind
    std::size_t screenBytes;           // bytes of the screen block, from the start
    std::optional<std::size_t> palette;   // offset of the palette
    std::optional<std::size_t> modeByte;  // offset of the port FFh value
};

// Searched in this order; the first row with the file's size and type wins.
const ScreenFileSize kScreenFileSizes[] = {
    {6912, false, screensblock, 6912, std::nullopt, std::nullopt},
    {6976, false, screensblock, 6912, 6912, std::nullopt},
    {12288, false, timexhicolorscreensblock, 12288, std::nullopt, std::nullopt},
    {12352, false, timexhicolorscreensblock, 12288, 12288, std::nullopt},
    {12289, false, timexhiresscreensblock, 12289, std::nullopt, 12288},
    {12353, false, timexhiresscreensblock, 12288, 12289, 12288},
    {12288, true, mltscreensblock, 12288, std::nullopt, std::nullopt},
    {12352, true, mltscreensblock, 12288, 12288, std::nullopt},
    {6144, false, pixelsscreenblock, 6144, std::nullopt, std::nullopt},
};

const ScreenFileSize* FindScreenFileSize(std::int64_t size, bool mlt)
{
    for (const ScreenFileSize& row : kScreenFileSizes)
        if (std::int64_t(row.size) == size && row.mlt == mlt) return &row;
    return nullptr;
}

int AppendScreenBlocks(TSpectrumFile& doc, const ScreenFileSize& row, std::span<const std::uint8_t> file)
{
    try {
        const auto part = [&](std::size_t at, std::size_t n) { return doc.Share(file.subspan(at, n)); };
        doc.AddBlock(row.kind, {}, false, -1, std::int64_t(row.screenBytes), part(0, row.screenBytes));
        // The palette and the mode byte belong to the screen's block number.
        if (row.palette)
            doc.AddBlock(ulapluspalette, {}, true, -1, std::int64_t(kPaletteBytes), part(*row.palette, kPaletteBytes));
        if (row.modeByte) doc.AddInfoRow(outffinfo, {file[*row.modeByte]}, true);
    } catch (const std::bad_alloc&) {
        return kScreenFileInternalError;
    }
    return kScreenFileOk;
}

}  // namespace

std::string ScreenFileStatusMessage(int status)
{
    return status > 0 && status < int(std::size(kScreenFileMessages)) ? kScreenFileMessages[status] : "";
}

int readScreenFile(TSpectrumFile& doc, ByteReader& stream, bool isMlt, std::int64_t fileSize,
                   const std::string& crcText)
{
    doc.AddFileTypeRows(isMlt ? kFileMlt : kFileScr, crcText, true, fileSize);
    const ScreenFileSize* row = FindScreenFileSize(fileSize, isMlt);
    if (!row) return kScreenFileUnknownSize;
    if (stream.remaining() != row->size) return kScreenFileReadError;
    const auto file = stream.span(row->size);
    if (!file) return kScreenFileReadError;
    return AppendScreenBlocks(doc, *row, *file);
}

namespace {

int ReadScreenFileOfType(ReaderContext& context, bool isMlt)
{
    const int status = readScreenFile(context.doc, context.stream, isMlt, context.fileSize, context.crcText);
    if (status != kScreenFileOk) context.Report(ScreenFileStatusMessage(status));
    return status;
}

}  // namespace

int ReadScrFile(ReaderContext& context) { return ReadScreenFileOfType(context, false); }
int ReadMltFile(ReaderContext& context) { return ReadScreenFileOfType(context, true); }

bool writeScreenImage(const ScreenBuffer& buffer, std::ostream& screenStream, std::ostream& paletteStream)
{
    if (ScreenImageSize(buffer.mode) == 0) return false;
    const auto screen = std::span(buffer.bytes).first(kPixelBytes + buffer.AttributeBytes());
    screenStream.write(reinterpret_cast<const char*>(screen.data()), std::streamsize(screen.size()));
    if (!screenStream) return false;
    if (HasUlaPlusPalette(buffer.mode)) {
        const auto palette = buffer.palette();
        paletteStream.write(reinterpret_cast<const char*>(palette.data()), std::streamsize(palette.size()));
        if (!paletteStream) return false;
    }
    return true;
}

}  // namespace lumenprobe
