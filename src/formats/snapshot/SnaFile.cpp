#include "formats/snapshot/SnaFile.h"

#include <array>
#include <iterator>
#include <vector>

#include "document/FileTypes.h"
#include "formats/snapshot/BankMap.h"

namespace lumenprobe {

namespace {

const char* const kSnaMessages[] = {
    "",
    "File read error!",
    "Unexpected end of file!",
    "Unable to build 48k block!",
    "Invalid stack pointer!",
    "Invalid RAM page count!",
    "Invalid file size!",
    "Error reading 128k RAM page!",
};

constexpr std::size_t kPageSize = 16384;

// The banks at 4000h, 8000h and C000h, in file order; a 128K file holds the
// bank paged in at C000h where a 48K file holds its third 16K.
constexpr std::array<int, 3> kLowPages = {5, 2, 0};

int Read48k(TSpectrumFile& doc, const SnaRegisters& regs)
{
    doc.AddInfoRow(hardwaretype, {"Spectrum 48k"}, false);
    const auto memory = doc.Join48k(5, 2, 0, true);
    if (!memory || memory->size() != 3 * kPageSize) return kSnaNo48kBlock;
    // The format has no PC: it was pushed before saving. Both stack bytes
    // must lie in the image, and the SP shown after the pop must stay within
    // 16 bits.
    if (regs.sp < 0x4000 || regs.sp > 0xFFFD) return kSnaBadStackPointer;
    const std::size_t top = regs.sp - 0x4000u;
    const int pc = (*memory)[top] | (*memory)[top + 1] << 8;
    doc.AddRegisterRows(SnaRegisterValues(regs, pc, regs.sp + 2));
    doc.AddInfoRow(borderinfo, {regs.border}, false);
    return kSnaOk;
}

int Read128k(TSpectrumFile& doc, ByteReader& stream, const SnaRegisters& regs, const std::array<int, 3>& lowRows)
{
    const auto pc = stream.u16le();
    const auto port7ffd = stream.u8();
    const auto trDos = stream.u8();
    if (!pc || !port7ffd || !trDos) return kSnaReadError;
    doc.AddInfoRow(hardwaretype, {"Spectrum 128k"}, false);
    doc.AddRegisterRows(SnaRegisterValues(regs, *pc, regs.sp));
    doc.AddInfoRow(borderinfo, {regs.border}, false);
    doc.AddInfoRow(out7ffdinfo, {*port7ffd}, false);
    doc.AddInfoRow(snaswitch, {"TR-DOS paged?", *trDos ? "Yes" : "No"}, false);

    const int paged = *port7ffd & 7;
    doc.ChangeRamPage(0, paged);

    if (stream.remaining() % kPageSize != 0) return kSnaBadFileSize;
    // The banks not yet read, in ascending order. Bank 5 or 2 paged in at
    // C000h was saved there and is saved again here, so six follow then.
    std::vector<int> rest;
    for (int bank = 0; bank < 8; ++bank)
        if (bank != paged && bank != 2 && bank != 5) rest.push_back(bank);
    if (stream.remaining() / kPageSize != rest.size()) return kSnaBadPageCount;
    for (int bank : rest)
        if (!doc.ReadRamPage(stream, bank)) return kSnaBadPage;

    if (const auto map = ComputeBankMap(kFamily128k, *port7ffd, 0)) AddBankMap(doc, *map);
    // With bank 5 or 2 at C000h two rows hold that page and the join finds
    // the first for both places; each of the rows read first is given the
    // address it was saved from.
    for (std::size_t k = 0; k < lowRows.size(); ++k) doc.SetAddress(lowRows[k], std::int64_t(kPageSize * (k + 1)));
    return kSnaOk;
}

int ReadSna(ReaderContext& context)
{
    TSpectrumFile& doc = context.doc;
    ByteReader& stream = context.stream;
    doc.AddFileTypeRows(kFileSna, context.crcText, true, context.fileSize);
    if (stream.remaining() < kSnaRegistersSize) return kSnaUnexpectedEnd;
    const auto regs = ReadSnaRegisters(stream);
    if (!regs) return kSnaReadError;

    std::array<int, 3> lowRows{};
    for (std::size_t k = 0; k < kLowPages.size(); ++k) {
        if (!doc.ReadRamPage(stream, kLowPages[k])) return kSnaNo48kBlock;
        lowRows[k] = doc.BlockCount() - 1;
    }
    if (stream.atEnd()) return Read48k(doc, *regs);
    return Read128k(doc, stream, *regs, lowRows);
}

}  // namespace

std::string SnaStatusMessage(int status)
{
    return status > 0 && status < int(std::size(kSnaMessages)) ? kSnaMessages[status] : "";
}

std::optional<SnaRegisters> ReadSnaRegisters(ByteReader& stream)
{
    auto header = stream.take(kSnaRegistersSize);
    if (!header) return std::nullopt;
    ByteReader& h = *header;
    SnaRegisters regs;
    // The sizes add up to the header's 27 bytes, so none of these reads fail.
    regs.i = h.u8().value_or(0);
    regs.hl2 = h.u16le().value_or(0);
    regs.de2 = h.u16le().value_or(0);
    regs.bc2 = h.u16le().value_or(0);
    regs.f2 = h.u8().value_or(0);
    regs.a2 = h.u8().value_or(0);
    regs.hl = h.u16le().value_or(0);
    regs.de = h.u16le().value_or(0);
    regs.bc = h.u16le().value_or(0);
    regs.iy = h.u16le().value_or(0);
    regs.ix = h.u16le().value_or(0);
    regs.interrupts = h.u8().value_or(0);
    regs.r = h.u8().value_or(0);
    regs.f = h.u8().value_or(0);
    regs.a = h.u8().value_or(0);
    regs.sp = h.u16le().value_or(0);
    regs.im = h.u8().value_or(0);
    regs.border = h.u8().value_or(0);
    return regs;
}

RegisterValues SnaRegisterValues(const SnaRegisters& regs, int pc, int shownSp)
{
    RegisterValues v;
    v.a = regs.a;
    v.f = regs.f;
    v.bc = regs.bc;
    v.de = regs.de;
    v.hl = regs.hl;
    v.a2 = regs.a2;
    v.f2 = regs.f2;
    v.bc2 = regs.bc2;
    v.de2 = regs.de2;
    v.hl2 = regs.hl2;
    v.i = regs.i;
    v.r = regs.r;
    v.ix = regs.ix;
    v.iy = regs.iy;
    v.sp = shownSp;
    v.pc = pc;
    v.im = regs.im;
    v.iff1 = regs.interrupts & 1;
    v.iff2 = (regs.interrupts >> 2) & 1;
    return v;
}

int ReadSnaFile(ReaderContext& context)
{
    const int status = ReadSna(context);
    if (status != kSnaOk) context.Report(SnaStatusMessage(status));
    return status;
}

}  // namespace lumenprobe
