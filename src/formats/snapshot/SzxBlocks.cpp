/*
 * Decodes the blocks of an SZX snapshot. Each known four-byte identifier maps through kBlockKinds
 * to a fixed head size and a reader. The reader gets the head as a ByteReader and the bytes after
 * it as rest. Readers turn fields into the document's register, info and data rows. Memory parts
 * go through TakePart, which shares stored bytes or inflates zlib data to the size the hardware
 * fixes. SzxState carries the document, the file version, the machine id, the paging ports kept by
 * the SPCR reader and the set of RAM pages already seen. Each reader returns kSzxOk or a failure
 * code.
 */
#include "formats/snapshot/SzxBlocks.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <string_view>

#include "document/BlockTypes.h"
#include "document/Inflate.h"
#include "formats/snapshot/SzxFile.h"

namespace lumenprobe {

namespace {

// The stored byte indexes the name tables directly. Readers either fail a block whose byte is past
// a table's end, or show the name as empty through NameOf.
const char* const kJoystickNames[] = {"Kempston",          "Fuller",  "Cursor",  "Sinclair 1", "Sinclair 2",
                                      "Spectrum +/ComCom", "Timex 1", "Timex 2", "Disabled"};
const char* const kMultifaceNames[] = {"Multiface 1", "Multiface 128"};
const char* const kMouseNames[] = {"None", "AMX", "Kempston"};
const char* const kSeekDirections[] = {"Towards lower cylinders", "Towards higher cylinders"};
const char* const kBeta128DiskTypes[] = {"TRD", "SCL", "FDI", "UDI"};
const char* const kGeneralSoundModels[] = {"General Sound 128KB", "General Sound 512KB"};
const char* const kPlusDRomTypes[] = {"G+ DOS", "Uni-DOS", "Custom ROM"};
const char* const kPlusDDiskTypes[] = {"MGT", "IMG", "Real disk floppy A:", "Real disk floppy B:"};

// Memory sizes the hardware fixes: what a compressed part must inflate to.
constexpr std::size_t kRamPageSize = 16384;     // Spectrum, ZXATASP and ZXCF RAM pages, Beta 128 and IF2 ROMs
constexpr std::size_t kTimexPageSize = 8192;    // DOCK and EXROM pages
constexpr std::size_t kPlusDMemorySize = 8192;  // Plus D RAM and ROM
constexpr std::size_t kGeneralSoundPageSize = 32768;
// This is only the base size; ReadMultiface doubles it when flag bit 20h is set.
constexpr std::size_t kMultifaceRamSize = 8192;  // 16384 with the 16K RAM mode
// A part whose size nothing fixes inflates to what it holds, under the cap.
constexpr std::size_t kAnySize = std::numeric_limits<std::size_t>::max();


// Unlike the readers that fail on a bad index, this shows an out-of-range value as an empty name,
// for example a PLSD ROM type of 5.
template <std::size_t N>
const char* NameOf(const char* const (&names)[N], unsigned value)
{
    return value < N ? names[value] : "";
}

// Reads of the fixed head. The head is exactly as long as the table says, so
// every field is there; a field beyond it would read as 0, never outside.
std::uint8_t U8(ByteReader& head) { return head.u8().value_or(0); }
std::uint16_t U16(ByteReader& head) { return head.u16le().value_or(0); }
std::uint32_t U32(ByteReader& head) { return head.u32le().value_or(0); }
// A short field yields an empty span, so rows built from it (AY registers, palette) come out
// smaller rather than failing.
std::span<const std::uint8_t> Field(ByteReader& head, std::size_t n)
{
    return head.span(n).value_or(std::span<const std::uint8_t>());
}
// The skip's result is dropped, as with the other head reads.
void Skip(ByteReader& head, std::size_t n) { (void)head.skip(n); }

// The bytes of a part stored as they are, or inflated to `size` (kAnySize:
// whatever the stream holds, under the cap).
int TakePart(const SzxState& state, std::span<const std::uint8_t> stored, bool compressed, std::size_t size,
             BlockData& data)
{
    // A stored part is shared at whatever length it has; only the compressed path uses size.
    if (!compressed) {
        data = state.doc.Share(stored);
        return kSzxOk;
    }
    // With kAnySize, inflation is bounded by the cap InflateCap gives for the stored length and
    // kSzxMaxInflatedBytes; any other size goes to InflateZlibExact.
    Inflated inflated = size == kAnySize ? InflateZlib(stored, InflateCap(stored.size(), kSzxMaxInflatedBytes))
                                         : InflateZlibExact(stored, size);
    // Bad zlib data gets its own code; every other status that is not ok becomes kSzxFailed.
    if (inflated.status == InflateStatus::BadData) return kSzxInflateError;
    if (!inflated.ok()) return kSzxFailed;
    data = std::move(inflated.data);
    return kSzxOk;
}

// A part whose inflated size the file states: believed only under the cap
// (the inflation itself refuses a size the stored bytes cannot reach).
int TakeDeclaredPart(const SzxState& state, std::span<const std::uint8_t> stored, bool compressed,
                     std::uint64_t declared, BlockData& data)
{
    // The cap applies only to compressed parts. After this check a compressed size fits
    // std::size_t, and for a stored part TakePart ignores the cast value.
    if (compressed && declared > kSzxMaxInflatedBytes) return kSzxFailed;
    return TakePart(state, stored, compressed, std::size_t(declared), data);
}

void AddDataRow(SzxState& state, int kind, const Args& args, BlockData data)
{
    // An empty part is shown with length -1 rather than 0.
    const std::int64_t length = data.empty() ? -1 : std::int64_t(data.size());
    state.doc.AddBlock(kind, args, false, -1, length, std::move(data));
}

void AddSwitch(SzxState& state, std::string_view text, const Arg& value)
{
    state.doc.AddInfoRow(szxswitch, {text, value}, false);
}
// These overloads turn yes/no flags and numbers into text before the switch row is added.
void AddSwitch(SzxState& state, std::string_view text, bool value) { AddSwitch(state, text, Arg(YesNo(value))); }
void AddSwitch(SzxState& state, std::string_view text, std::int64_t value)
{
    AddSwitch(state, text, Arg(std::to_string(value)));
}

// Z80 registers as stored by "Z80R" and "GS": AF, BC, DE, HL, their
// alternates, IX, IY, SP, PC (words), then I, R, IFF1, IFF2, IM (bytes).
RegisterValues ReadRegisters(ByteReader& head)
{
    RegisterValues r;
    // AF is one little-endian word, so A is its high byte: a word of 1234h gives A 12h and F 34h.
    const int af = U16(head);
    r.a = af >> 8;
    r.f = af & 0xFF;
    r.bc = U16(head);
    r.de = U16(head);
    r.hl = U16(head);
    const int af2 = U16(head);
    r.a2 = af2 >> 8;
    r.f2 = af2 & 0xFF;
    r.bc2 = U16(head);
    r.de2 = U16(head);
    r.hl2 = U16(head);
    r.ix = U16(head);
    r.iy = U16(head);
    r.sp = U16(head);
    r.pc = U16(head);
    r.i = U8(head);
    r.r = U8(head);
    // IFF1 and IFF2 are taken as whole stored bytes, not reduced to single bits.
    r.iff1 = U8(head);
    r.iff2 = U8(head);
    r.im = U8(head);
    return r;
}

// Shows the name, cut at 00h and trimmed, and the version as major.minor, so 1 and 3 show as
// "1.3". Any bytes after the 36-byte head become the block's data.
int ReadCreator(SzxState& state, ByteReader& head, std::span<const std::uint8_t> rest)
{
    const std::string name = SzxText(Field(head, 32));
    const int major = U16(head), minor = U16(head);
    AddDataRow(state, szxcreatorblock, {name, std::to_string(major) + "." + std::to_string(minor)},
               state.doc.Share(rest));
    return kSzxOk;
}

// Register rows come first, then the extra CPU state. Flag bits 0 and 1 give EI and HALT, and only
// the low byte of the last word is shown.
int ReadZ80Registers(SzxState& state, ByteReader& head, std::span<const std::uint8_t>)
{
    state.doc.AddRegisterRows(ReadRegisters(head));
    const std::uint32_t cycles = U32(head);
    // The next head byte is the held interrupt request count.
    const int hold = U8(head);
    const int flags = U8(head);
    const int memptr = U16(head);
    AddSwitch(state, "Cycles start", std::int64_t(cycles));
    AddSwitch(state, "Hold interrupt req. cycles", std::int64_t(hold));
    AddSwitch(state, "Last instruction EI?", (flags & 1) != 0);
    AddSwitch(state, "Last instruction HALT?", (flags & 2) != 0);
    AddSwitch(state, "bit x,(hl) register", std::int64_t(memptr & 0xFF));
    return kSzxOk;
}

// On the Pentagon 1024 the third port byte is the last write to port EFF7h.
constexpr int kPentagon1024 = 14;

// Ports 7FFDh and 1FFDh are kept in the shared state as well as shown.
int ReadSpecRegs(SzxState& state, ByteReader& head, std::span<const std::uint8_t>)
{
    const int border = U8(head);
    state.port7ffd = U8(head);
    state.port1ffd = U8(head);
    const int portFe = U8(head);
    state.doc.AddInfoRow(borderinfo, {border}, false);
    state.doc.AddInfoRow(out7ffdinfo, {state.port7ffd}, false);
    state.doc.AddInfoRow(state.machineId == kPentagon1024 ? outeff7info : out1ffdinfo, {state.port1ffd}, false);
    state.doc.AddInfoRow(szxoutfeinfo, {portFe}, false);
    return kSzxOk;
}

// RAMP: bit 0 of the first head word marks zlib data, and the page byte indexes the bitset of
// pages already seen.
int ReadRamPage(SzxState& state, ByteReader& head, std::span<const std::uint8_t> rest)
{
    const bool compressed = U16(head) & 1;
    const int page = U8(head);
    // No machine has more than 64 pages; a page named twice would be held twice.
    if (page >= int(state.ramPages.size()) || state.ramPages.test(std::size_t(page))) return kSzxFailed;
    // A stored page shorter than a page fails rather than reaching for bytes
    // it does not have; anything after the page's bytes is not part of it.
    if (!compressed && rest.size() < kRamPageSize) return kSzxFailed;
    BlockData data;
    // A stored page is cut to exactly 16384 bytes, and a compressed one is inflated with
    // InflateZlibExact to 16384.
    const int status = TakePart(state, compressed ? rest : rest.first(kRamPageSize), compressed, kRamPageSize, data);
    if (status != kSzxOk) return status;
    // The page is recorded as seen only once its data has been taken.
    state.ramPages.set(std::size_t(page));
    state.doc.AddRamPage(page, std::move(data));
    return kSzxOk;
}

// Flag bits 0 and 1 select Fuller Box and Melodik, and the 16 register bytes are shown together as
// one row.
int ReadAy(SzxState& state, ByteReader& head, std::span<const std::uint8_t>)
{
    const int flags = U8(head);
    const int selected = U8(head);
    const auto registers = Field(head, 16);
    AddSwitch(state, "Fuller Box emulation?", (flags & 1) != 0);
    AddSwitch(state, "Melodik Soundbox emulation?", (flags & 2) != 0);
    state.doc.AddInfoRow(ayregsinfo, Args(registers.begin(), registers.end()), false);
    AddSwitch(state, "Selected AY register", std::int64_t(selected));
    return kSzxOk;
}

// Flag bit 1 marks compressed data, and bits 0 and 2 to 5 are shown as yes/no columns.
int ReadMultiface(SzxState& state, ByteReader& head, std::span<const std::uint8_t> rest)
{
    const unsigned model = U8(head);
    const int flags = U8(head);
    // The model byte must index kMultifaceNames, so only 0 and 1 pass.
    if (model >= std::size(kMultifaceNames)) return kSzxFailed;
    // The 16K RAM mode replaces the 8K ROM with RAM.
    const std::size_t size = (flags & 0x20) ? 2 * kMultifaceRamSize : kMultifaceRamSize;
    BlockData data;
    const int status = TakePart(state, rest, (flags & 2) != 0, size, data);
    if (status != kSzxOk) return status;
    AddDataRow(state, szxmultifaceblock,
               {kMultifaceNames[model], YesNo(flags & 1), YesNo(flags & 4), YesNo(flags & 8), YesNo(flags & 0x10),
                YesNo(flags & 0x20)},
               std::move(data));
    return kSzxOk;
}

int ReadMicrospeech(SzxState& state, ByteReader& head, std::span<const std::uint8_t>)
{
    const int paged = U8(head);
    // Only 0 and 1 are accepted for the paged byte.
    if (paged > 1) return kSzxFailed;
    state.doc.AddInfoRow(szxmicrospeechinfo, {YesNo(paged != 0)}, false);
    return kSzxOk;
}

int ReadSpecDrum(SzxState& state, ByteReader& head, std::span<const std::uint8_t>)
{
    state.doc.AddInfoRow(szxspecdruminfo, {U8(head)}, false);
    return kSzxOk;
}

// TAPE: rest must be exactly the stored size given in the head. With flag bit 0 clear, rest is
// shown as text in a linked-tape row. With it set, rest is the tape data, compressed when bit 1 is
// set and inflated to the declared size under the cap.
int ReadTape(SzxState& state, ByteReader& head, std::span<const std::uint8_t> rest)
{
    const int currentBlock = U16(head);
    const int flags = U16(head);
    const std::uint32_t inflatedSize = U32(head);
    const std::uint32_t storedSize = U32(head);
    const std::string extension = SzxText(Field(head, 16));
    if (rest.size() != storedSize) return kSzxFailed;
    if (!(flags & 1)) {
        state.doc.AddInfoRow(szxlinkedtapeblock, {SzxText(rest), currentBlock}, false);
        return kSzxOk;
    }
    BlockData data;
    const int status = TakeDeclaredPart(state, rest, (flags & 2) != 0, inflatedSize, data);
    if (status != kSzxOk) return status;
    AddDataRow(state, szxembeddedtapeblock, {extension, currentBlock}, std::move(data));
    return kSzxOk;
}

// MDRV shows rest as text in the linked-cartridge row; nothing here is inflated.
int ReadMicrodrive(SzxState& state, ByteReader& head, std::span<const std::uint8_t> rest)
{
    Skip(head, 2);  // flags
    const int cartridge = U8(head);
    const int running = U8(head);
    const int position = U16(head);
    const int preamble = U16(head);
    state.doc.AddInfoRow(szxlinkedcartridgeblock, {SzxText(rest), cartridge, YesNo(running != 0), position, preamble},
                         false);
    return kSzxOk;
}

int ReadPlus3Disk(SzxState& state, ByteReader& head, std::span<const std::uint8_t> rest)
{
    Skip(head, 2);  // flags
    const int drive = U8(head);
    state.doc.AddInfoRow(szxlinkeddskblock, {SzxText(rest), drive}, false);
    return kSzxOk;
}

// KEYB: bit 0 of the first dword marks an issue 2 keyboard. Any version other than 1.0 needs a
// first byte in rest, and that byte must index kJoystickNames.
int ReadKeyboard(SzxState& state, ByteReader& head, std::span<const std::uint8_t> rest)
{
    const bool issue2 = U32(head) & 1;
    // Files of version 1.0 have no joystick byte.
    std::string joystick = "Default";
    if (state.major != 1 || state.minor != 0) {
        if (rest.empty()) return kSzxFailed;
        if (rest[0] >= std::size(kJoystickNames)) return kSzxFailed;
        joystick = kJoystickNames[rest[0]];
    }
    state.doc.AddInfoRow(szxkeyboardspecialinfo, {YesNo(issue2), joystick}, false);
    return kSzxOk;
}

// Both player bytes must index kJoystickNames: 8 shows "Disabled", and 9 fails the block.
int ReadJoystick(SzxState& state, ByteReader& head, std::span<const std::uint8_t>)
{
    const bool port31 = U32(head) & 1;
    const unsigned player1 = U8(head), player2 = U8(head);
    if (player1 >= std::size(kJoystickNames) || player2 >= std::size(kJoystickNames)) return kSzxFailed;
    state.doc.AddInfoRow(szxjoystickspecialinfo, {kJoystickNames[player1], "Player 1"}, false);
    state.doc.AddInfoRow(szxjoystickspecialinfo, {kJoystickNames[player2], "Player 2"}, false);
    AddSwitch(state, "- Always port 31?", port31);
    return kSzxOk;
}

// The IF2 ROM is always treated as compressed and is inflated to 16384 bytes.
int ReadInterface2Rom(SzxState& state, ByteReader&, std::span<const std::uint8_t> rest)
{
    BlockData data;
    const int status = TakePart(state, rest, true, kRamPageSize, data);
    if (status != kSzxOk) return status;
    AddDataRow(state, szxinterface2block, {}, std::move(data));
    return kSzxOk;
}

int ReadMouse(SzxState& state, ByteReader& head, std::span<const std::uint8_t>)
{
    const unsigned type = U8(head);
    if (type >= std::size(kMouseNames)) return kSzxFailed;
    Args args{kMouseNames[type]};
    // The six bytes after the type are shown as they stand.
    for (int i = 0; i < 6; ++i) args.emplace_back(U8(head));
    state.doc.AddInfoRow(szxmouseinfo, args, false);
    return kSzxOk;
}

// The ROM's inflated size comes from the head and is held to the cap through TakeDeclaredPart.
int ReadRom(SzxState& state, ByteReader& head, std::span<const std::uint8_t> rest)
{
    const bool compressed = U16(head) & 1;
    const std::uint32_t inflatedSize = U32(head);
    BlockData data;
    const int status = TakeDeclaredPart(state, rest, compressed, inflatedSize, data);
    if (status != kSzxOk) return status;
    AddDataRow(state, romblock, {}, std::move(data));
    return kSzxOk;
}

int ReadInterface1(SzxState& state, ByteReader& head, std::span<const std::uint8_t> rest)
{
    // Flag bit 1 marks a compressed ROM. The head skips 35 bytes to reach the ROM size word. A ROM
    // is taken only when both rest and that size are non-zero; otherwise the block shows with no
    // data.
    const int flags = U16(head);
    const int drives = U8(head);
    Skip(head, 35);
    const std::size_t romSize = U16(head);
    BlockData data;
    if (!rest.empty() && romSize > 0) {
        const int status = TakePart(state, rest, (flags & 2) != 0, romSize, data);
        if (status != kSzxOk) return status;
    }
    AddDataRow(state, szxinterface1block, {drives, YesNo(flags & 4), YesNo(flags & 1)}, std::move(data));
    return kSzxOk;
}

int ReadPrinter(SzxState& state, ByteReader& head, std::span<const std::uint8_t>)
{
    AddSwitch(state, "ZX Printer Emulation?", (U16(head) & 1) != 0);
    return kSzxOk;
}

int ReadPlus3(SzxState& state, ByteReader& head, std::span<const std::uint8_t>)
{
    const int drives = U8(head);
    const int motor = U8(head);
    state.doc.AddInfoRow(szxplus3info, {drives, YesNo(motor != 0)}, false);
    return kSzxOk;
}

int ReadTimexRegs(SzxState& state, ByteReader& head, std::span<const std::uint8_t>)
{
    const int portF4 = U8(head);
    const int portFf = U8(head);
    state.doc.AddInfoRow(szxtimexCLDregsinfo, {portF4, portFf}, false);
    return kSzxOk;
}

// B128: flag bit 1 means a ROM is present and bit 5 that it is compressed. Bit 4 picks the seek
// direction, so only 0 or 1 reaches NameOf.
int ReadBeta128(SzxState& state, ByteReader& head, std::span<const std::uint8_t> rest)
{
    const std::uint32_t flags = U32(head);
    Args args{YesNo(flags & 1), YesNo(flags & 2), YesNo(flags & 4), YesNo(flags & 8),
              NameOf(kSeekDirections, (flags >> 4) & 1)};
    for (int i = 0; i < 6; ++i) args.emplace_back(U8(head));  // drives and the five registers
    BlockData data;
    if (flags & 2) {
        const int status = TakePart(state, rest, (flags & 0x20) != 0, kRamPageSize, data);
        if (status != kSzxOk) return status;
    }
    AddDataRow(state, szxbeta128block, args, std::move(data));
    return kSzxOk;
}

// "BDSK" and "PDSK": a disk stored in the block or named as a file.
int ReadDisk(SzxState& state, ByteReader& head, std::span<const std::uint8_t> rest, const char* const* typeNames,
             int embeddedKind, int linkedKind)
{
    // With flag bit 0 set, the disk image is in the block; with it clear, rest is shown as text in
    // the linked row. Bit 1 marks compression and bit 2 write protection.
    const std::uint32_t flags = U32(head);
    const int drive = U8(head);
    const int cylinder = U8(head);
    const unsigned type = U8(head);
    // Both type tables passed in have four entries, so types 0 to 3 pass.
    if (type >= 4) return kSzxFailed;
    const char* writeProtected = YesNo(flags & 4);
    if (!(flags & 1)) {
        state.doc.AddInfoRow(linkedKind, {SzxText(rest), drive, cylinder, typeNames[type], writeProtected}, false);
        return kSzxOk;
    }
    BlockData data;
    // A disk image has no fixed size, so it inflates to whatever the data holds, under the cap.
    const int status = TakePart(state, rest, (flags & 2) != 0, kAnySize, data);
    if (status != kSzxOk) return status;
    AddDataRow(state, embeddedKind, {drive, cylinder, typeNames[type], writeProtected}, std::move(data));
    return kSzxOk;
}

int ReadBeta128Disk(SzxState& state, ByteReader& head, std::span<const std::uint8_t> rest)
{
    return ReadDisk(state, head, rest, kBeta128DiskTypes, szxembeddedbeta128diskblock, szxlinkedbeta128diskblock);
}

int ReadPlusDDisk(SzxState& state, ByteReader& head, std::span<const std::uint8_t> rest)
{
    return ReadDisk(state, head, rest, kPlusDDiskTypes, szxembeddedplusdiskblock, szxlinkedplusdiskblock);
}

// GS: the whole 46-byte head is read, including a second full set of Z80 registers, before the
// model is checked.
int ReadGeneralSound(SzxState& state, ByteReader& head, std::span<const std::uint8_t> rest)
{
    const unsigned model = U8(head);
    const int page = U8(head);
    const auto outputs = Field(head, 4);
    const auto volumes = Field(head, 4);
    const int flags = U8(head);
    const RegisterValues registers = ReadRegisters(head);
    const std::uint32_t cycles = U32(head);
    const int hold = U8(head);
    const int memptr = U8(head);
    if (model >= std::size(kGeneralSoundModels)) return kSzxFailed;
    BlockData rom;
    // Flag bit 6 means a ROM is present and bit 7 that it is compressed; its size is not fixed.
    if (flags & 0x40) {
        const int status = TakePart(state, rest, (flags & 0x80) != 0, kAnySize, rom);
        if (status != kSzxOk) return status;
    }
    AddSwitch(state, "GS Model", Arg(kGeneralSoundModels[model]));
    AddSwitch(state, "- ROM/RAM page", std::int64_t(page));
    AddSwitch(state, "- Cycles start", std::int64_t(cycles));
    AddSwitch(state, "- Hold interrupt req. cycles", std::int64_t(hold));
    AddSwitch(state, "- Last instruction EI?", (flags & 1) != 0);
    AddSwitch(state, "- Last instruction HALT?", (flags & 2) != 0);
    AddSwitch(state, "- bit x,(hl) register", std::int64_t(memptr));
    state.doc.AddInfoRow(szxgschannelvolumes, Args(volumes.begin(), volumes.end()), false);
    state.doc.AddInfoRow(szxgschanneloutputs, Args(outputs.begin(), outputs.end()), false);
    // The sound CPU's registers are added as register rows after its switches and channel rows.
    state.doc.AddRegisterRows(registers);
    if (flags & 0x40) AddDataRow(state, szxgeneralsoundblock, {}, std::move(rom));
    return kSzxOk;
}

// "GSRP", "ATRP" and "CFRP": one page of an interface's RAM.
int ReadInterfacePage(SzxState& state, ByteReader& head, std::span<const std::uint8_t> rest, int kind,
                      std::size_t pageSize)
{
    // The page byte is only shown. A stored page is taken whole, since TakePart ignores the size
    // for stored parts.
    const bool compressed = U16(head) & 1;
    const int page = U8(head);
    BlockData data;
    const int status = TakePart(state, rest, compressed, pageSize, data);
    if (status != kSzxOk) return status;
    AddDataRow(state, kind, {page}, std::move(data));
    return kSzxOk;
}

int ReadGeneralSoundPage(SzxState& state, ByteReader& head, std::span<const std::uint8_t> rest)
{
    return ReadInterfacePage(state, head, rest, szxgeneralsoundrampage, kGeneralSoundPageSize);
}

int ReadZxAtaspPage(SzxState& state, ByteReader& head, std::span<const std::uint8_t> rest)
{
    return ReadInterfacePage(state, head, rest, szxZXATASPrampage, kRamPageSize);
}

int ReadCompactFlashPage(SzxState& state, ByteReader& head, std::span<const std::uint8_t> rest)
{
    return ReadInterfacePage(state, head, rest, szxcompactflashrampage, kRamPageSize);
}

int ReadCovox(SzxState& state, ByteReader& head, std::span<const std::uint8_t>)
{
    state.doc.AddInfoRow(szxcovoxinfo, {U8(head)}, false);
    return kSzxOk;
}

int ReadCompactFlash(SzxState& state, ByteReader& head, std::span<const std::uint8_t>)
{
    const bool jumper = U16(head) & 1;
    const int memoryControl = U8(head);
    const int pages = U8(head);
    state.doc.AddInfoRow(szxcompactflash, {YesNo(jumper), memoryControl, pages}, false);
    return kSzxOk;
}

int ReadSimpleIde(SzxState& state, ByteReader&, std::span<const std::uint8_t>)
{
    state.doc.AddInfoRow(szxsimpleideinfo, {}, false);
    return kSzxOk;
}

// PLSD: rest must be exactly the RAM size plus the ROM size. The RAM part comes first and, when
// compressed, is inflated to 8192 bytes. The ROM after it is read only for ROM type 2 with a
// non-zero size, under the same compression flag.
int ReadPlusD(SzxState& state, ByteReader& head, std::span<const std::uint8_t> rest)
{
    const std::uint32_t flags = U32(head);
    const std::uint64_t ramSize = U32(head);
    const std::uint64_t romSize = U32(head);
    const unsigned romType = U8(head);
    const int control = U8(head);
    const int drives = U8(head);
    Args args{YesNo(flags & 1), NameOf(kPlusDRomTypes, romType), NameOf(kSeekDirections, (flags >> 2) & 1), drives,
              control};
    for (int i = 0; i < 4; ++i) args.emplace_back(U8(head));  // track, sector, data and status registers
    // Summed in 64 bits, so sizes that wrap around cannot match a short rest.
    if (rest.size() != ramSize + romSize) return kSzxFailed;
    const bool compressed = flags & 2;
    BlockData ram;
    // The size check above guarantees ramSize fits in rest, so first() and subspan() stay in
    // range.
    int status = TakePart(state, rest.first(std::size_t(ramSize)), compressed, kPlusDMemorySize, ram);
    if (status != kSzxOk) return status;
    constexpr unsigned kCustomRom = 2;
    BlockData rom;
    const bool withRom = romType == kCustomRom && romSize > 0;
    if (withRom) {
        status = TakePart(state, rest.subspan(std::size_t(ramSize)), compressed, kPlusDMemorySize, rom);
        if (status != kSzxOk) return status;
    }
    // Rows are added only after both parts are taken, so a failing ROM leaves no RAM row either.
    AddDataRow(state, szxplusdinfo, args, std::move(ram));
    if (withRom) AddDataRow(state, szxplusdromblock, {}, std::move(rom));
    return kSzxOk;
}

int ReadZxAtasp(SzxState& state, ByteReader& head, std::span<const std::uint8_t>)
{
    const int flags = U16(head);
    Args args{YesNo(flags & 1), YesNo(flags & 2)};
    for (int i = 0; i < 6; ++i) args.emplace_back(U8(head));  // ports A, B, C, control, RAM pages, active page
    state.doc.AddInfoRow(szxZXATASPblock, args, false);
    return kSzxOk;
}

// DOCK: flag bit 0 marks compression, bit 1 is shown as yes/no, and bit 2 picks the DOCK or EXROM
// label. A compressed page is inflated to 8192 bytes.
int ReadDock(SzxState& state, ByteReader& head, std::span<const std::uint8_t> rest)
{
    const int flags = U16(head);
    const int page = U8(head);
    BlockData data;
    const int status = TakePart(state, rest, (flags & 1) != 0, kTimexPageSize, data);
    if (status != kSzxOk) return status;
    AddDataRow(state, szxtimexrampage, {YesNo(flags & 2), (flags & 4) ? "DOCK bank" : "EXROM bank", page},
               std::move(data));
    return kSzxOk;
}

int ReadPalette(SzxState& state, ByteReader& head, std::span<const std::uint8_t>)
{
    const bool enabled = U8(head) & 1;
    const int current = U8(head);
    // The 64 palette bytes are shared as the block's data, and the enabled bit and current
    // register follow in an info row.
    const auto palette = Field(head, 64);
    state.doc.AddBlock(ulapluspalette, {}, false, -1, std::int64_t(palette.size()), state.doc.Share(palette));
    state.doc.AddInfoRow(ulaplusreginfo, {YesNo(enabled), current}, false);
    return kSzxOk;
}

// Builds a block's four-byte identifier from its name; the literal's array size counts the
// terminating 00h.
constexpr SzxBlockId Id(const char (&text)[5])
{
    return {std::uint8_t(text[0]), std::uint8_t(text[1]), std::uint8_t(text[2]), std::uint8_t(text[3])};
}
// Identifiers shorter than four characters are padded with 00h.
constexpr SzxBlockId Id(const char (&text)[4])
{
    return {std::uint8_t(text[0]), std::uint8_t(text[1]), std::uint8_t(text[2]), 0};
}
// Two-character names get two 00h bytes, so "GS" becomes 47h 53h 00h 00h.
constexpr SzxBlockId Id(const char (&text)[3]) { return {std::uint8_t(text[0]), std::uint8_t(text[1]), 0, 0}; }

// Each entry gives the identifier, the size of the fixed head its reader gets, and the reader.
// Lookup is a linear search, so only the first entry with an identifier is ever found.
const SzxBlockKind kBlockKinds[] = {
    {Id("CRTR"), 36, ReadCreator},    {Id("Z80R"), 37, ReadZ80Registers},
    {Id("SPCR"), 8, ReadSpecRegs},    {Id("RAMP"), 3, ReadRamPage},
    {Id("AY"), 18, ReadAy},           {Id("MFCE"), 2, ReadMultiface},
    {Id("USPE"), 1, ReadMicrospeech}, {Id("DRUM"), 1, ReadSpecDrum},
    {Id("TAPE"), 28, ReadTape},       {Id("MDRV"), 12, ReadMicrodrive},
    {Id("DSK"), 7, ReadPlus3Disk},    {Id("KEYB"), 4, ReadKeyboard},  // and the joystick byte after version 1.0
    {Id("JOY"), 6, ReadJoystick},     {Id("IF2R"), 4, ReadInterface2Rom},
    {Id("AMXM"), 7, ReadMouse},       {Id("ROM"), 6, ReadRom},
    {Id("IF1"), 40, ReadInterface1},  {Id("ZXPR"), 2, ReadPrinter},
    {Id("+3"), 2, ReadPlus3},         {Id("SCLD"), 2, ReadTimexRegs},
    {Id("B128"), 10, ReadBeta128},    {Id("BDSK"), 7, ReadBeta128Disk},
    {Id("GS"), 46, ReadGeneralSound}, {Id("GSRP"), 3, ReadGeneralSoundPage},
    {Id("ATRP"), 3, ReadZxAtaspPage}, {Id("CFRP"), 3, ReadCompactFlashPage},
    {Id("COVX"), 4, ReadCovox},       {Id("ZXCF"), 4, ReadCompactFlash},
    {Id("SIDE"), 0, ReadSimpleIde},   {Id("PLSD"), 19, ReadPlusD},
    {Id("PDSK"), 7, ReadPlusDDisk},   {Id("ZXAT"), 8, ReadZxAtasp},
    {Id("DOCK"), 3, ReadDock},        {Id("PLTT"), 66, ReadPalette},
};

}  // namespace

// Returns the entry for the identifier, or null when no entry matches.
const SzxBlockKind* FindSzxBlockKind(const SzxBlockId& id)
{
    const auto* found = std::find_if(std::begin(kBlockKinds), std::end(kBlockKinds),
                                     [&id](const SzxBlockKind& kind) { return kind.id == id; });
    return found == std::end(kBlockKinds) ? nullptr : found;
}

// An unknown block is shown as a switch row with its identifier as trimmed text.
void AddUnknownSzxBlock(SzxState& state, const SzxBlockId& id) { AddSwitch(state, "Unknown block", Arg(SzxText(id))); }

// Stops at the first 00h, then trims bytes at or below space from both ends; the unsigned char
// cast keeps bytes above 7Fh from counting as blank. Example: 20h 41h 42h 00h 43h gives "AB".
std::string SzxText(std::span<const std::uint8_t> bytes)
{
    const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t(0));
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), std::size_t(end - bytes.begin()));
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return std::string(text);
}

}  // namespace lumenprobe
