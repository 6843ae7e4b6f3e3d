/*
 * Reads a SEM snapshot in file order: the signature, the 48K memory, the 34-byte register block,
 * the POKE words and the speed word. It adds rows in another order: registers, POKE, speed, then
 * memory. Any failure returns a status, and its text comes from the local table.
 */
#include "formats/snapshot/SemFile.h"

#include <algorithm>
#include <array>

#include "document/FileTypes.h"

namespace lumenprobe {

namespace {

// Indexed by status: entry 3 goes with kSemBadSignature.
const char* const kSemMessages[] = {"", "File read error!", "Unexpected end of file!", "Invalid header!"};

constexpr std::array<std::uint8_t, 6> kSignature = {0x05, 'S', 'P', 'E', 'C', '1'};
constexpr std::size_t kMemoryBytes = 49152;
constexpr int kMemoryAddress = 16384;
constexpr std::size_t kRegisterBytes = 34;
constexpr std::size_t kPokeBytes = 4;
constexpr std::size_t kSpeedBytes = 2;

// Register block layout: F comes before A in each pair, then the word registers follow, then five
// word slots from offset 24.
RegisterValues SemRegisters(const FixedPart& p)
{
    RegisterValues r;
    r.f = p.Byte(0);
    r.a = p.Byte(1);
    r.bc = p.WordLe(2);
    r.de = p.WordLe(4);
    r.hl = p.WordLe(6);
    r.f2 = p.Byte(8);
    r.a2 = p.Byte(9);
    r.bc2 = p.WordLe(10);
    r.de2 = p.WordLe(12);
    r.hl2 = p.WordLe(14);
    r.pc = p.WordLe(16);
    r.sp = p.WordLe(18);
    r.ix = p.WordLe(20);
    r.iy = p.WordLe(22);
    // These five are stored as words of which only the low byte counts.
    r.i = p.Byte(24);
    r.r = p.Byte(26);
    r.iff1 = p.Byte(28);
    r.iff2 = p.Byte(30);
    r.im = p.Byte(32);
    return r;
}

int ReadSem(ReaderContext& context)
{
    TSpectrumFile& doc = context.doc;
    ByteReader& stream = context.stream;
    auto signature = stream.span(kSignature.size());
    if (!signature) return kSnapshotUnexpectedEnd;
    // Only a match on all six bytes goes on; a file too short for the signature fails as an
    // unexpected end instead.
    if (!std::equal(signature->begin(), signature->end(), kSignature.begin())) return kSemBadSignature;
    // The file holds the memory first, but its block comes after the
    // register rows.
    auto memory = stream.span(kMemoryBytes);
    if (!memory) return kSnapshotUnexpectedEnd;
    auto registers = stream.span(kRegisterBytes);
    if (!registers) return kSnapshotUnexpectedEnd;
    doc.AddRegisterRows(SemRegisters(FixedPart(*registers)));

    auto pokeBytes = stream.span(kPokeBytes);
    if (!pokeBytes) return kSnapshotUnexpectedEnd;
    const FixedPart poke(*pokeBytes);
    // The POKE row shows the two little-endian words as read.
    doc.AddInfoRow(sempokeinfo, {poke.WordLe(0), poke.WordLe(2)}, false);
    // A missing speed factor still fails the load, but only after the memory
    // has been shown.
    auto speed = stream.span(kSpeedBytes);
    if (speed) doc.AddInfoRow(semswitch, {"Speed factor", FixedPart(*speed).WordLe(0)}, false);
    AddMemoryImage(doc, *memory, kMemoryAddress);
    return speed ? kSnapshotOk : kSnapshotUnexpectedEnd;
}

}  // namespace

std::string SemStatusMessage(int status) { return MessageFromTable(kSemMessages, status); }

int ReadSemFile(ReaderContext& context)
{
    context.doc.AddFileTypeRows(kFileSem, context.crcText, true, context.fileSize);
    const int status = ReadSem(context);
    // Every non-zero status is reported, including kSemBadSignature.
    if (status != kSnapshotOk) context.Report(SemStatusMessage(status));
    return status;
}

}  // namespace lumenprobe
