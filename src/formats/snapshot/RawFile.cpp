/*
 * Reads a RAW file. It shows the save type, adds the memory piece at its start address and then a
 * fixed register set, and rejects a short header, a piece that runs past 64K or short data.
 */
#include "formats/snapshot/RawFile.h"

#include <string>

#include "document/FileTypes.h"

namespace lumenprobe {

namespace {

constexpr std::size_t kHeaderBytes = 9;
constexpr int kAddressSpace = 65536;

// Every RAW file is shown with this one register set (a 48K machine running
// BASIC: IY at the system variables, I 3Fh, interrupt mode 1).
RegisterValues RawRegisters()
{
    RegisterValues r;
    r.a = 0x5F;
    r.f = 0x99;
    r.bc = 0x1FF0;
    r.de = 0x5D0C;
    r.hl = 0x5D0E;
    r.a2 = 0x00;
    r.f2 = 0x44;
    r.bc2 = 0x1820;
    r.de2 = 0x0007;
    r.hl2 = 0x5CF1;
    r.i = 0x3F;
    r.r = 0x00;
    r.ix = 0x03D4;
    r.iy = 0x5C3A;
    r.sp = 0x5CB2;
    r.pc = 0x1BF4;
    r.im = 1;
    r.iff1 = 1;
    r.iff2 = 1;
    return r;
}

int ReadRaw(ReaderContext& context)
{
    TSpectrumFile& doc = context.doc;
    auto header = context.stream.span(kHeaderBytes);
    if (!header) return kSnapshotRejected;
    const FixedPart h(*header);
    // Header words: length at byte 1, start at byte 3; bytes 5 to 8 are not read.
    const int length = h.WordLe(1);
    const int start = h.WordLe(3);
    // Both words are at most 65535, so the sum cannot overflow. Start C000h with length 4000h ends
    // exactly at 65536 and passes; one byte more is rejected.
    if (start + length > kAddressSpace) return kSnapshotRejected;
    // The save type row is added before the data is read, so a file with short data still shows
    // it.
    doc.AddInfoRow(rawswitch, {"Save type", std::to_string(h.Byte(0))}, false);
    auto data = context.stream.span(std::size_t(length));
    if (!data) return kSnapshotRejected;
    AddMemoryImage(doc, *data, start);
    doc.AddRegisterRows(RawRegisters());
    return kSnapshotOk;
}

}  // namespace

int ReadRawFile(ReaderContext& context)
{
    context.doc.AddFileTypeRows(kFileRaw, context.crcText, true, context.fileSize);
    return ReadRaw(context);
}

}  // namespace lumenprobe
