/*
 * Reads an SLT file in order: the Z80 snapshot inside it, through the Z80 reader, then the
 * signature, then an entry table ended by an all-zero entry. The packed parts follow the table
 * back to back. Level and screen parts are unpacked and added as blocks, and every other entry
 * type is stepped over. Each failure returns an SltStatus, whose text is reported.
 */
#include "formats/snapshot/SltFile.h"

#include <algorithm>
#include <vector>

#include "document/BlockTypes.h"
#include "document/FileTypes.h"
#include "formats/snapshot/Z80File.h"

namespace lumenprobe {

namespace {

// Indexed by SltStatus; index 0 is kSltOk.
const char* const kSltMessages[] = {
    "",
    "File read error!",
    "Unexpected end of file!",
    "Cannot read included Z80 snapshot!",
    "Uncompressing error!",
    "Invalid signature!",
};

constexpr std::uint8_t kSignature[6] = {0x00, 0x00, 0x00, 'S', 'L', 'T'};
constexpr std::size_t kEntrySize = 8;
constexpr int kLevelEntry = 1;
constexpr int kScreenEntry = 3;

struct SltEntry {
    int type = 0;
    int parameter = 0;  // level number or border colour
    std::uint32_t size = 0;
};

int ReadSlt(ReaderContext& context)
{
    TSpectrumFile& doc = context.doc;
    ByteReader& stream = context.stream;

    // Version 3 is tried first. If it fails, the rows added after this count are dropped and the
    // stream is rewound, so version 2 starts from the same point.
    const std::size_t start = stream.position();
    const int rows = doc.BlockCount();
    if (ReadZ80Version3(doc, stream, true) != kZ80Ok) {
        DropRowsFrom(doc, rows);
        stream.seek(start);
        if (ReadZ80Version2(doc, stream, true) != kZ80Ok) return kSltBadSnapshot;
    }

    // A file too short for the signature is an unexpected end; a failed read of bytes known to be
    // there is a read error.
    if (!stream.has(sizeof kSignature)) return kSltUnexpectedEnd;
    auto signature = stream.span(sizeof kSignature);
    if (!signature) return kSltReadError;
    if (!std::equal(signature->begin(), signature->end(), std::begin(kSignature))) return kSltBadSignature;

    std::vector<SltEntry> entries;
    for (;;) {
        if (!stream.has(kEntrySize)) return kSltUnexpectedEnd;
        SltEntry entry;
        entry.type = *stream.u16le();
        entry.parameter = *stream.u16le();
        entry.size = *stream.u32le();
        // The all-zero entry ends the table and is not kept.
        if (entry.type == 0 && entry.parameter == 0 && entry.size == 0) break;
        entries.push_back(entry);
    }

    // Positions are summed in 64 bits so that sizes near 4 GB cannot wrap
    // round to a position inside the file.
    std::uint64_t position = stream.position();
    // Every entry's size moves the position, skipped or not. With sizes 100 (level), 50 (type 2)
    // and 200 (screen) after a table ending at P, the parts are read at P and P + 150.
    for (const SltEntry& entry : entries) {
        const std::uint64_t partStart = position;
        position += entry.size;
        if ((entry.type != kLevelEntry && entry.type != kScreenEntry) || entry.size == 0) continue;
        if (partStart + entry.size > stream.size()) return kSltUnexpectedEnd;
        if (!stream.seek(std::size_t(partStart))) return kSltReadError;
        auto packed = stream.span(entry.size);
        if (!packed) return kSltReadError;
        // The first call only measures; the second call fills the buffer once the size is within
        // kSltMaxPartBytes.
        const std::uint64_t unpackedSize = UnpackZ80Data(*packed, false);
        if (unpackedSize > kSltMaxPartBytes) return kSltUnpackError;
        Bytes unpacked(unpackedSize);
        UnpackZ80Data(*packed, false, unpacked);
        const auto length = std::int64_t(unpacked.size());
        if (entry.type == kLevelEntry) {
            doc.AddBlock(sltlevelblock, {entry.parameter}, false, -1, length, std::move(unpacked));
        } else {
            doc.AddBlock(screensblock, {}, false, -1, length, std::move(unpacked));
            // A screen part adds the screen block, then a row with the entry's border value.
            doc.AddInfoRow(sltborderblock, {entry.parameter}, true);
        }
    }
    return kSltOk;
}

}  // namespace

std::string SltStatusMessage(int status)
{
    return status > 0 && status < int(std::size(kSltMessages)) ? kSltMessages[status] : "";
}

int ReadSltFile(ReaderContext& context)
{
    context.doc.AddFileTypeRows(kFileSlt, context.crcText, true, context.fileSize);
    const int status = ReadSlt(context);
    if (status != kSltOk) context.Report(SltStatusMessage(status));
    return status;
}

}  // namespace lumenprobe
