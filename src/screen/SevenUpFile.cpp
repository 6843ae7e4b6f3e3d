/*
 * Reads a SEV file: a 14-byte header, then for each frame one coloured character map and, when
 * property is 2, also a transparent map. The header is checked in full before anything is added.
 * An image-size info row follows, and then one block per map, each sharing its bytes from the
 * stream. Every failure returns through Finish, which reports the status message.
 */
#include "screen/SevenUpFile.h"

#include <cstring>

#include "document/BlockTypes.h"

namespace lumenprobe {

namespace {

const char* const kSevMessages[] = {
    "", "File read error!", "Unexpected end of file!", "Wrong version number!", "Illegal header parameters!",
    "Missing SEV header!",
};

constexpr std::size_t kHeaderLength = 14;
constexpr int kMaxWidth = 256;
constexpr int kMaxHeight = 192;
constexpr int kMaxFrames = 32;
constexpr std::size_t kColouredCellBytes = 9;
constexpr std::size_t kTransparentCellBytes = 8;

struct SevHeader {
    int major = 0, minor = 0;
    int property = 0;     // 1: a coloured map a frame; 2: and a transparent map
    int lastFrame = 0;    // frame count minus 1
    int width = 0, height = 0;
};

int Finish(ReaderContext& context, int status)
{
    if (status != kSevOk) context.Report(SevStatusMessage(status));
    return status;
}

bool SizeAllowed(const SevHeader& h)
{
    return h.width >= 1 && h.width <= kMaxWidth && h.height >= 1 && h.height <= kMaxHeight;
}

}  // namespace

std::string SevStatusMessage(int status)
{
    return status > 0 && status < int(std::size(kSevMessages)) ? kSevMessages[status] : "";
}

int ReadSevFile(ReaderContext& context)
{
    TSpectrumFile& doc = context.doc;
    ByteReader& stream = context.stream;
    // 4 magic bytes + 2 version bytes + four 16-bit fields = 14, so the unchecked reads below stay
    // within the file.
    if (!stream.has(kHeaderLength)) return Finish(context, kSevUnexpectedEnd);
    const auto magic = *stream.span(4);
    if (std::memcmp(magic.data(), "Sev\0", 4) != 0) return Finish(context, kSevMissingHeader);
    SevHeader h;
    h.major = *stream.u8();
    h.minor = *stream.u8();
    h.property = *stream.u16le();
    h.lastFrame = *stream.u16le();
    h.width = *stream.u16le();
    h.height = *stream.u16le();

    // Version 0.0 allows only a single coloured map: property 1 and frame count 1.
    const bool oldest = h.major == 0 && h.minor == 0;
    if (oldest) {
        if (h.property != 1 || h.lastFrame != 0 || !SizeAllowed(h)) return Finish(context, kSevIllegalHeader);
    } else {
        if (h.major != 0 || (h.minor != 6 && h.minor != 8)) return Finish(context, kSevWrongVersion);
        if ((h.property != 1 && h.property != 2) || h.lastFrame >= kMaxFrames || !SizeAllowed(h))
            return Finish(context, kSevIllegalHeader);
    }
    doc.AddInfoRow(imageformatdescription, {h.width, h.height}, false);

    // Pixel sizes round up to whole cells: a width of 20 gives 3 columns. The largest size, 256 x
    // 192, gives 32 x 24 = 768 cells, or 6912 bytes per coloured map.
    const int columns = (h.width + 7) / 8, rows = (h.height + 7) / 8;
    const std::size_t cells = std::size_t(columns) * std::size_t(rows);
    // The values follow the order ID, columns, rows, which CharMapSizeOfValues reads back at
    // indices 1 and 2.
    auto addMap = [&](int kind, std::size_t cellBytes, int frame) {
        const auto bytes = stream.span(cells * cellBytes);
        if (!bytes) return false;
        doc.AddBlock(kind, {std::to_string(frame), columns, rows}, false, -1, std::int64_t(bytes->size()),
                     doc.Share(*bytes));
        return true;
    };
    // Frames are numbered from 1. lastFrame 0 gives one frame, and later versions allow up to 32.
    for (int frame = 1; frame <= h.lastFrame + 1; ++frame) {
        if (!addMap(colouredcharmap, kColouredCellBytes, frame)) return Finish(context, kSevUnexpectedEnd);
        // A file cut short inside any map stops the reading with unexpected end, but blocks
        // already added remain in the document.
        if (h.property == 2 && !addMap(transparentcharmap, kTransparentCellBytes, frame))
            return Finish(context, kSevUnexpectedEnd);
    }
    return kSevOk;
}

}  // namespace lumenprobe
