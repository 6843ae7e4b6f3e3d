/*
 * Reads a big character file into one map block per defined character. The 517-byte header is
 * checked first: four bytes that must match, a version byte that must be 0, then 256 little-endian
 * words, and any non-zero word marks its code as defined. Each defined code, in ascending order,
 * then has a three-byte header followed by its cell data. Every failure goes through Finish, which
 * reports the message and returns the status, while blocks already added stay in the document.
 */
#include "screen/ChxFile.h"

#include <cstring>

#include "document/BlockTypes.h"

namespace lumenprobe {

namespace {

const char* const kChxMessages[] = {
    "",
    "File read error!",
    "Unexpected end of file!",
    "Missing Space character (ID=32)!",
    "Invalid character header!",
    "Wrong CHX version number!",
    "Missing CHX header!",
};

constexpr std::size_t kHeaderLength = 517;  // magic, version, 256 words
constexpr int kSpaceCode = 32;
constexpr int kMaxCells = 4;

int Finish(ReaderContext& context, int status)
{
    if (status != kChxOk) context.Report(ChxStatusMessage(status));
    return status;
}

}  // namespace

std::string ChxStatusMessage(int status)
{
    // Status 0 and any value outside the table give an empty message.
    return status > 0 && status < int(std::size(kChxMessages)) ? kChxMessages[status] : "";
}

std::string ChxCharacterId(int code)
{
    if (code >= 33 && code <= 126) return std::string(1, char(code));
    return "[" + std::to_string(code) + "]";
}

int ReadChxFile(ReaderContext& context)
{
    TSpectrumFile& doc = context.doc;
    ByteReader& stream = context.stream;
    doc.AddFileTypeRows(context.fileTypeId, context.crcText, true, context.fileSize);
    // Checking the whole header up front means the later u8 and u16le reads cannot run short,
    // which is what their dereferences rely on.
    if (!stream.has(kHeaderLength)) return Finish(context, kChxUnexpectedEnd);
    if (std::memcmp(stream.span(4)->data(), "CHX\0", 4) != 0) return Finish(context, kChxMissingHeader);
    if (*stream.u8() != 0) return Finish(context, kChxWrongVersion);
    bool defined[256];
    for (bool& d : defined) d = *stream.u16le() != 0;
    // Without a defined code 32 the file is refused before any map is read.
    if (!defined[kSpaceCode]) return Finish(context, kChxMissingSpace);

    for (int code = 0; code < 256; ++code) {
        if (!defined[code]) continue;
        const auto header = stream.span(3);
        if (!header) return Finish(context, kChxUnexpectedEnd);
        const int transparent = (*header)[0], width = (*header)[1], height = (*header)[2];
        if (transparent > 1 || width < 1 || width > kMaxCells || height < 1 || height > kMaxCells)
            return Finish(context, kChxInvalidCharacterHeader);
        // A transparent cell takes 8 bytes and a coloured one 9. A coloured map 2 cells wide and 3
        // high reads 6 * 9 = 54 bytes.
        const std::size_t cellBytes = transparent ? 8 : 9;
        const auto data = stream.span(std::size_t(width * height) * cellBytes);
        if (!data) return Finish(context, kChxUnexpectedEnd);
        // The block is named by ChxCharacterId and sized in cells. The data bytes are given to the
        // document through Share.
        doc.AddBlock(transparent ? transparentcharmap : colouredcharmap, {ChxCharacterId(code), width, height}, false,
                     -1, std::int64_t(data->size()), doc.Share(*data));
    }
    return kChxOk;
}

}  // namespace lumenprobe
