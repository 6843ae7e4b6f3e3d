#include "formats/snapshot/AchFile.h"

#include "document/FileTypes.h"

namespace lumenprobe {

namespace {

constexpr std::size_t kHeaderBytes = 256;
constexpr std::size_t kMemoryBytes = 65536;

// The header keeps each 8-bit register in a 32-bit slot of its own (A at 0,
// F at 4, B at 8, ...); the shadow set and the rest are packed further on.
RegisterValues AchRegisters(const FixedPart& h)
{
    auto pair = [&h](std::size_t high, std::size_t low) { return h.Byte(high) << 8 | h.Byte(low); };
    RegisterValues r;
    r.a = h.Byte(0);
    r.f = h.Byte(4);
    r.bc = pair(8, 12);
    r.de = pair(16, 20);
    r.hl = pair(24, 28);
    r.pc = h.WordLe(32);
    r.sp = h.WordLe(40);
    r.r = h.Byte(148);
    r.im = h.Byte(164);
    r.i = h.Byte(190);
    r.iff2 = h.Byte(191);
    r.a2 = h.Byte(236);
    r.f2 = h.Byte(237);
    r.bc2 = pair(240, 241);
    r.de2 = pair(244, 245);
    r.hl2 = pair(246, 247);
    r.ix = h.WordLe(248);
    r.iy = h.WordLe(252);
    return r;
}

int ReadAch(ReaderContext& context)
{
    TSpectrumFile& doc = context.doc;
    auto header = context.stream.span(kHeaderBytes);
    if (!header) return kSnapshotUnexpectedEnd;
    const FixedPart h(*header);
    doc.AddRegisterRows(AchRegisters(h));
    doc.AddInfoRow(borderinfo, {h.Byte(156)}, false);

    auto memory = context.stream.span(kMemoryBytes);
    if (!memory) return kSnapshotUnexpectedEnd;
    AddMemoryImage(doc, *memory, 0);
    return kSnapshotOk;
}

}  // namespace

int ReadAchFile(ReaderContext& context)
{
    context.doc.AddFileTypeRows(kFileAch, context.crcText, true, context.fileSize);
    const int status = ReadAch(context);
    if (status != kSnapshotOk) context.Report(CommonSnapshotMessage(status));
    return status;
}

}  // namespace lumenprobe
