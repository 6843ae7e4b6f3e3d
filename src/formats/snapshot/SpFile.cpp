/*
 * Reads SP snapshots. One 38-byte header is read whole and checked for the "SP" signature and a
 * 16K or 48K length. It is then mapped by offset into register, hardware, border and flashing
 * rows. A memory image of that length follows and is placed at the start address in the header.
 * The file-type rows come first, so they show even when reading fails.
 */
#include "formats/snapshot/SpFile.h"

#include "document/FileTypes.h"

namespace lumenprobe {

namespace {

// Indexed by status: codes 1 and 2 match SnapshotStatus, and 3 and 4 are SpStatus.
const char* const kSpMessages[] = {
    "", "File read error!", "Unexpected end of file!", "Bad RAM page size (must be 16k or 48k)!", "Bad signature!",
};

constexpr std::size_t kHeaderBytes = 38;

// Bits of the flags word at offset 36.
constexpr int kIff1Bit = 0x01;
constexpr int kIm2Bit = 0x02;
constexpr int kIff2Bit = 0x04;
constexpr int kIm0Bit = 0x08;
constexpr int kFlashingBit = 0x20;

int ReadSp(ReaderContext& context)
{
    TSpectrumFile& doc = context.doc;
    ByteReader& stream = context.stream;
    auto bytes = stream.span(kHeaderBytes);
    if (!bytes) return kSnapshotUnexpectedEnd;
    const FixedPart h(*bytes);
    if (h.Byte(0) != 'S' || h.Byte(1) != 'P') return kSpBadSignature;
    const int length = h.WordLe(2);
    if (length != 16384 && length != 49152) return kSpBadLength;
    const int flags = h.WordLe(36);

    RegisterValues r;
    r.a = h.Byte(13);
    r.f = h.Byte(12);
    r.bc = h.WordLe(6);
    r.de = h.WordLe(8);
    r.hl = h.WordLe(10);
    r.a2 = h.Byte(25);
    r.f2 = h.Byte(24);
    r.bc2 = h.WordLe(18);
    r.de2 = h.WordLe(20);
    r.hl2 = h.WordLe(22);
    r.ix = h.WordLe(14);
    r.iy = h.WordLe(16);
    r.r = h.Byte(26);
    r.i = h.Byte(27);
    r.sp = h.WordLe(28);
    r.pc = h.WordLe(30);
    r.iff1 = (flags & kIff1Bit) ? 1 : 0;
    r.iff2 = (flags & kIff2Bit) ? 1 : 0;
    // Bit 08h wins over bit 02h. Flags 0Ah give IM 0, 02h gives IM 2, and neither bit gives IM 1.
    r.im = (flags & kIm0Bit) ? 0 : (flags & kIm2Bit) ? 2 : 1;
    doc.AddRegisterRows(r);
    // Example: 16384 shows as "16k" and 49152 as "48k".
    doc.AddInfoRow(hardwaretype, {std::to_string(length / 1024) + "k"}, false);
    doc.AddInfoRow(borderinfo, {h.Byte(34)}, false);
    doc.AddInfoRow(spswitch, {"Flashing?", YesNo((flags & kFlashingBit) != 0)}, false);

    // All rows are already added when the image is short, so a truncated file still shows its
    // registers and flags.
    auto memory = stream.span(std::size_t(length));
    if (!memory) return kSnapshotUnexpectedEnd;
    AddMemoryImage(doc, *memory, h.WordLe(4));
    return kSnapshotOk;
}

}  // namespace

std::string SpStatusMessage(int status) { return MessageFromTable(kSpMessages, status); }

int ReadSpFile(ReaderContext& context)
{
    context.doc.AddFileTypeRows(kFileSp, context.crcText, true, context.fileSize);
    const int status = ReadSp(context);
    if (status != kSnapshotOk) context.Report(SpStatusMessage(status));
    return status;
}

}  // namespace lumenprobe
