/*
 * Reads a SIT snapshot. The 28-byte header gives the registers and the border, then 64K is added
 * as one memory image from address 0.
 */
#include "formats/snapshot/SitFile.h"

#include "document/FileTypes.h"

namespace lumenprobe {

namespace {

constexpr std::size_t kHeaderBytes = 28;
constexpr std::size_t kMemoryBytes = 65536;

int ReadSit(ReaderContext& context)
{
    TSpectrumFile& doc = context.doc;
    auto header = context.stream.span(kHeaderBytes);
    if (!header) return kSnapshotUnexpectedEnd;
    const FixedPart h(*header);
    RegisterValues r;
    r.bc = h.WordLe(0);
    r.de = h.WordLe(2);
    r.hl = h.WordLe(4);
    // F and A are single bytes at 6 and 7, after the three register pairs.
    r.f = h.Byte(6);
    r.a = h.Byte(7);
    r.ix = h.WordLe(8);
    r.iy = h.WordLe(10);
    r.sp = h.WordLe(12);
    r.pc = h.WordLe(14);
    r.r = h.Byte(16);
    r.i = h.Byte(17);
    r.bc2 = h.WordLe(18);
    r.de2 = h.WordLe(20);
    r.hl2 = h.WordLe(22);
    r.f2 = h.Byte(24);
    r.a2 = h.Byte(25);
    r.im = h.Byte(26);
    doc.AddRegisterRows(r);
    // Register and border rows are added before the memory is read, so a file short of its 64K
    // still shows them along with the unexpected-end status.
    doc.AddInfoRow(borderinfo, {h.Byte(27)}, false);

    auto memory = context.stream.span(kMemoryBytes);
    if (!memory) return kSnapshotUnexpectedEnd;
    AddMemoryImage(doc, *memory, 0);
    return kSnapshotOk;
}

}  // namespace

int ReadSitFile(ReaderContext& context)
{
    context.doc.AddFileTypeRows(kFileSit, context.crcText, true, context.fileSize);
    const int status = ReadSit(context);
    if (status != kSnapshotOk) context.Report(CommonSnapshotMessage(status));
    return status;
}

}  // namespace lumenprobe
