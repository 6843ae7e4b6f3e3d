#include "formats/snapshot/ZxFile.h"

#include <string>

#include "document/FileTypes.h"

namespace lumenprobe {

namespace {

constexpr std::size_t kMemoryBytes = 49284;
constexpr int kMemoryAddress = 16252;
static_assert(kMemoryAddress + kMemoryBytes == 65536);

// The two register block sizes and the emulators that write them.
struct ZxWriter {
    std::size_t registerBytes;
    const char* name;
};
constexpr ZxWriter kWriters[] = {{194, "WinSpecEm"}, {202, "KGB"}};

const char* const kSoundModes[] = {"Simple", "Pitch", "ROM only"};

std::string SoundModeText(int mode)
{
    return mode >= 0 && mode < int(std::size(kSoundModes)) ? kSoundModes[mode] : std::to_string(mode);
}

// The offsets are the same in both block sizes.
RegisterValues ZxRegisters(const FixedPart& p)
{
    RegisterValues r;
    r.iff1 = p.Byte(142);
    r.bc = p.WordBe(150);
    r.bc2 = p.WordBe(152);
    r.de = p.WordBe(154);
    r.de2 = p.WordBe(156);
    r.hl = p.WordBe(158);
    r.hl2 = p.WordBe(160);
    r.ix = p.WordBe(162);
    r.iy = p.WordBe(164);
    r.i = p.Byte(166);
    r.r = p.Byte(167);
    r.a2 = p.Byte(171);
    r.a = p.Byte(173);
    r.f2 = p.Byte(175);
    r.f = p.Byte(177);
    r.pc = p.WordBe(180);
    r.sp = p.WordBe(184);
    // Stored as 0 for IM 1, 1 for IM 2 and -1 (FFFFh) for IM 0.
    const int mode = p.WordBe(190);
    r.im = mode == 0 ? 1 : mode == 1 ? 2 : 0;
    return r;
}

int ReadZx(ReaderContext& context)
{
    TSpectrumFile& doc = context.doc;
    auto memory = context.stream.span(kMemoryBytes);
    if (!memory) return kSnapshotRejected;
    // The register block is the rest of the file, and it must be one of the
    // two known sizes.
    const std::size_t rest = context.stream.remaining();
    const ZxWriter* writer = nullptr;
    for (const ZxWriter& w : kWriters)
        if (w.registerBytes == rest) writer = &w;
    if (!writer) return kSnapshotRejected;
    const FixedPart p(*context.stream.span(rest));

    doc.AddInfoRow(commonfileinfo, {writer->name, context.crcText, context.fileSize}, false);
    doc.AddRegisterRows(ZxRegisters(p));
    doc.AddInfoRow(zxswitch, {"Colour mode?", YesNo(p.Byte(145) != 0)}, false);
    doc.AddInfoRow(zxswitch, {"Sound mode", SoundModeText(p.WordBe(186))}, false);
    doc.AddInfoRow(zxswitch, {"Halted?", YesNo(p.Byte(188) != 0 || p.Byte(189) != 0)}, false);
    AddMemoryImage(doc, *memory, kMemoryAddress);
    return kSnapshotOk;
}

}  // namespace

int ReadZxFile(ReaderContext& context)
{
    context.doc.AddFileTypeRows(kFileZx, context.crcText, false, context.fileSize);
    return ReadZx(context);
}

}  // namespace lumenprobe
