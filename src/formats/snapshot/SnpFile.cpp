/*
 * Reads an SNP snapshot, which stores the 48K image first and a 31-byte register part after it,
 * and maps the register fields by fixed offset into register rows. ReadSnpFile adds the file-type
 * rows before parsing, so they appear even when reading fails. It then reports any failure through
 * the common message table. The register rows are added before the memory block, even though the
 * memory comes first in the file.
 */
#include "formats/snapshot/SnpFile.h"

#include "document/FileTypes.h"

namespace lumenprobe {

namespace {

constexpr std::size_t kMemoryBytes = 49152;
constexpr int kMemoryAddress = 16384;
constexpr std::size_t kRegisterBytes = 31;

// The fields sit at fixed offsets inside the 31 bytes, ending with HL' at 29 and 30; offsets 2 and
// 3 are not read.
RegisterValues SnpRegisters(const FixedPart& p)
{
    RegisterValues r;
    r.f = p.Byte(0);
    r.a = p.Byte(1);
    r.bc = p.WordLe(4);
    r.de = p.WordLe(6);
    r.hl = p.WordLe(8);
    r.pc = p.WordLe(10);
    r.sp = p.WordLe(12);
    r.ix = p.WordLe(14);
    r.iy = p.WordLe(16);
    // The flip-flops are stored inverted: 0 means interrupts enabled.
    r.iff2 = p.Byte(18) == 0 ? 1 : 0;
    r.iff1 = p.Byte(19) == 0 ? 1 : 0;
    r.im = p.Byte(20);
    r.r = p.Byte(21);
    r.i = p.Byte(22);
    r.f2 = p.Byte(23);
    r.a2 = p.Byte(24);
    r.bc2 = p.WordLe(25);
    r.de2 = p.WordLe(27);
    r.hl2 = p.WordLe(29);
    return r;
}

int ReadSnp(ReaderContext& context)
{
    TSpectrumFile& doc = context.doc;
    // The memory comes first in the file; its block follows the register rows.
    auto memory = context.stream.span(kMemoryBytes);
    if (!memory) return kSnapshotUnexpectedEnd;
    auto registers = context.stream.span(kRegisterBytes);
    if (!registers) return kSnapshotUnexpectedEnd;
    doc.AddRegisterRows(SnpRegisters(FixedPart(*registers)));
    AddMemoryImage(doc, *memory, kMemoryAddress);
    return kSnapshotOk;
}

}  // namespace

int ReadSnpFile(ReaderContext& context)
{
    context.doc.AddFileTypeRows(kFileSnp, context.crcText, true, context.fileSize);
    const int status = ReadSnp(context);
    if (status != kSnapshotOk) context.Report(CommonSnapshotMessage(status));
    return status;
}

}  // namespace lumenprobe
