#include "formats/snapshot/PrgFile.h"

#include "document/FileTypes.h"

namespace lumenprobe {

namespace {

constexpr std::size_t kHeaderBytes = 256;
constexpr std::size_t kMemoryBytes = 49152;
constexpr int kMemoryAddress = 16384;

// The six bytes saved on the stack: one unused, R, F, A and the PC.
constexpr int kStackFrameBytes = 6;
constexpr int kLowestSp = 0x4000;
constexpr int kHighestSp = 0xFFF8;
static_assert(kLowestSp >= kMemoryAddress && kHighestSp + kStackFrameBytes <= kMemoryAddress + int(kMemoryBytes),
              "every accepted frame lies inside the image");

int ReadPrg(ReaderContext& context)
{
    TSpectrumFile& doc = context.doc;
    auto header = context.stream.span(kHeaderBytes);
    if (!header) return kSnapshotRejected;
    const FixedPart h(*header);
    const int sp = h.WordLe(240);
    if (sp < kLowestSp || sp > kHighestSp) return kSnapshotRejected;
    auto memory = context.stream.span(kMemoryBytes);
    if (!memory) return kSnapshotRejected;
    // The frame is read only when it lies wholly inside the image, so a stack
    // pointer from the file can never index outside it.
    const std::size_t frame = std::size_t(sp - kMemoryAddress);
    if (frame + kStackFrameBytes > memory->size()) return kSnapshotRejected;
    const FixedPart stack(memory->subspan(frame, kStackFrameBytes));

    RegisterValues r;
    r.iy = h.WordLe(220);
    r.ix = h.WordLe(222);
    r.de2 = h.WordLe(224);
    r.bc2 = h.WordLe(226);
    r.hl2 = h.WordLe(228);
    r.f2 = h.Byte(230);
    r.a2 = h.Byte(231);
    r.de = h.WordLe(232);
    r.bc = h.WordLe(234);
    r.hl = h.WordLe(236);
    r.iff2 = h.Byte(238) & 1;
    r.i = h.Byte(239);
    r.r = stack.Byte(1);
    r.f = stack.Byte(2);
    r.a = stack.Byte(3);
    r.pc = stack.WordLe(4);
    // The snapshot's SP is the one before the frame was pushed.
    r.sp = sp + kStackFrameBytes;
    doc.AddRegisterRows(r);
    AddMemoryImage(doc, *memory, kMemoryAddress);
    return kSnapshotOk;
}

}  // namespace

int ReadPrgFile(ReaderContext& context)
{
    context.doc.AddFileTypeRows(kFilePrg, context.crcText, true, context.fileSize);
    return ReadPrg(context);
}

}  // namespace lumenprobe
