/*
 * Reads .z80 snapshots by trying version 3, then 2, then 1 on the same bytes, removing a failed
 * attempt's rows and rewinding the stream before the next attempt. Version 1 is a 30-byte header
 * with a nonzero PC followed by one 48K image, plain or run-length packed, which becomes a single
 * block at 16384. Versions 2 and 3 mark themselves with PC zero and add a header whose length is
 * fixed per version. They turn its fields into information rows, then read numbered 16K pages,
 * which are renumbered and either joined as 48K or mapped by the model's bank family. The shared
 * run-length decoder first counts a packed part's size, then fills a buffer of exactly that size.
 */
#include "formats/snapshot/Z80File.h"

#include <algorithm>
#include <bitset>
#include <string>
#include <vector>

#include "document/BlockTypes.h"
#include "document/FileTypes.h"
#include "formats/snapshot/BankMap.h"

namespace lumenprobe {

namespace {

// Indexed by the Z80 status codes; status 0 has no text.
const char* const kZ80Messages[] = {
    "",
    "File read error!",
    "Unexpected end of file!",
    "Unpacking error!",
    "File decoding error!",
};

// Indexed by hardware type; Z80HardwareTypeText falls back to the first entry for any type out of
// range.
const char* const kHardwareTypeTexts[kZ80HardwareTypeCount] = {
    "Invalid",
    "Spectrum 16k",
    "Spectrum 48k",
    "Spectrum 128k",
    "Spectrum +2",
    "Spectrum +2A",
    "Spectrum +3",
    "Pentagon 128k",
    "Scorpion 256k",
    "Spectrum 16k + IF1",
    "Spectrum 48k + IF1",
    "Spectrum 128k + IF1",
    "Spectrum +2 + IF1",
    "Spectrum +2A + IF1",
    "Spectrum +3 + IF1",
    "Spectrum 16k + M.G.T.",
    "Spectrum 48k + M.G.T.",
    "Spectrum 128k + M.G.T.",
    "Spectrum +2 + M.G.T.",
    "Spectrum 2A + M.G.T.",
    "Spectrum 3 + M.G.T.",
    "Didaktik+Kompakt",
    "SamRam",
    "Timex TC2048",
    "Timex TC2068",
    "Timex TS2068",
};

// Hardware modes 0 to 15 by column: version 2, version 2 modified, version 3,
// version 3 modified. Versions 2 and 3 disagree only on modes 3 and 4.
const std::uint8_t kTypeOfMode[16][4] = {
    {2, 1, 2, 1},     {10, 9, 10, 9},   {22, 22, 22, 22}, {3, 4, 16, 15},
    {11, 12, 3, 4},   {11, 12, 11, 12}, {17, 18, 17, 18}, {6, 5, 6, 5},
    {6, 5, 6, 5},     {7, 7, 7, 7},     {8, 8, 8, 8},     {21, 21, 21, 21},
    {4, 4, 4, 4},     {5, 5, 5, 5},     {23, 23, 23, 23}, {24, 24, 24, 24},
};
// Checked before the 0-to-15 range, so mode 128 reaches TS2068 without a row in the mode table.
constexpr int kTimexTs2068Mode = 128;

// The memory layout of each hardware type, in type order.
constexpr std::int8_t kFamilyOfType[kZ80HardwareTypeCount] = {
    kFamily48k,                                                                   // invalid
    kFamily48k, kFamily48k, kFamily128k, kFamily128k, kFamilyPlus3, kFamilyPlus3,  // 16k, 48k, 128k, +2, +2A, +3
    kFamilyPentagon128, kFamilyScorpion,                                          // Pentagon, Scorpion
    kFamily48k, kFamily48k, kFamily128k, kFamily128k, kFamilyPlus3, kFamilyPlus3,  // the same + IF1
    kFamily48k, kFamily48k, kFamily128k, kFamily128k, kFamilyPlus3, kFamilyPlus3,  // the same + M.G.T.
    kFamily48k, kFamily48k,                                                       // Didaktik, SamRam
    kFamilyTimex, kFamilyTimex, kFamilyTimex,                                     // TC2048, TC2068, TS2068
};
// Spot checks that these hardware type constants fall on the matching rows of the table above; if
// the enum shifts them, this fails to compile.
static_assert(kFamilyOfType[kZ80Pentagon128] == kFamilyPentagon128 && kFamilyOfType[kZ80Scorpion256] == kFamilyScorpion &&
              kFamilyOfType[kZ80SpectrumPlus3Mgt] == kFamilyPlus3 && kFamilyOfType[kZ80SamRam] == kFamily48k &&
              kFamilyOfType[kZ80TimexTS2068] == kFamilyTimex);

// Picked by bits 4 and 5 of the modes byte; values 0 and 2 both read Normal.
const char* const kVideoSyncTexts[4] = {"Normal", "High", "Normal", "Low"};
const char* const kJoystickTextsV12[4] = {"Cursor/Protek/AGF", "Kempston", "Sinclair 2 left", "Sinclair 2 right"};
// Picked by the two top bits of the modes byte; version 3 reads value 2 as user defined where
// earlier versions read Sinclair 2 left.
const char* const kJoystickTextsV3[4] = {"Cursor/Protek/AGF", "Kempston", "User defined", "Sinclair 2 right"};

constexpr std::size_t kMainHeaderSize = 30;
constexpr std::size_t kPageSize = 16384;
constexpr std::size_t k48kSize = 3 * kPageSize;
// A page length of FFFFh means the page is stored as 16384 plain bytes.
constexpr std::uint16_t kPlainPageLength = 0xFFFF;
// The file numbers RAM from 3 when it also could hold the ROMs as pages 0 to 2.
constexpr int kFirstRamPageNumber = 3;


// Little-endian word: bytes 34h, 12h read as 1234h.
int Word(std::span<const std::uint8_t> bytes, std::size_t at) { return bytes[at] | bytes[at + 1] << 8; }

// The 30 bytes every version starts with.
struct MainHeader {
    RegisterValues registers;
    int flags = 0;  // offset 12, with 255 read as 1
    int modes = 0;  // offset 29

    explicit MainHeader(std::span<const std::uint8_t> h)
    {
        // A flag byte of 255 counts as 1, so R gets bit 7 set and the border reads 0.
        flags = h[12] == 255 ? 1 : h[12];
        modes = h[29];
        RegisterValues& r = registers;
        r.a = h[0];
        r.f = h[1];
        r.bc = Word(h, 2);
        r.hl = Word(h, 4);
        r.pc = Word(h, 6);
        r.sp = Word(h, 8);
        r.i = h[10];
        // Bit 7 of R comes from bit 0 of the flags, the other seven bits from offset 11: flags 1
        // and 85h give 128 + 5 = 133.
        r.r = (flags & 1) * 128 + (h[11] & 0x7F);
        r.de = Word(h, 13);
        r.bc2 = Word(h, 15);
        r.de2 = Word(h, 17);
        r.hl2 = Word(h, 19);
        r.a2 = h[21];
        r.f2 = h[22];
        r.iy = Word(h, 23);
        r.ix = Word(h, 25);
        r.iff1 = h[27] != 0 ? 1 : 0;
        r.iff2 = h[28] != 0 ? 1 : 0;
        // The low two bits of the modes byte are the interrupt mode.
        r.im = modes & 3;
    }

    // Bits 1 to 3 of the flags: flags 0Ah gives border 5.
    int Border() const { return (flags >> 1) & 7; }
    bool Issue2() const { return (modes & 0x04) != 0; }
    bool DoubleInterrupt() const { return (modes & 0x08) != 0; }
    const char* VideoSync() const { return kVideoSyncTexts[(modes >> 4) & 3]; }
    const char* Joystick(int version) const { return (version == 3 ? kJoystickTextsV3 : kJoystickTextsV12)[modes >> 6]; }
};

void AddSwitch(TSpectrumFile& doc, const char* text, bool value) { doc.AddInfoRow(z80switch, {text, YesNo(value)}, false); }

// Reads the 30-byte main header.
int ReadMainHeader(ByteReader& stream, std::span<const std::uint8_t>& header)
{
    // Checking the length first reports a short file as an unexpected end rather than as a read
    // error.
    if (!stream.has(kMainHeaderSize)) return kZ80UnexpectedEnd;
    auto bytes = stream.span(kMainHeaderSize);
    if (!bytes) return kZ80ReadError;
    header = *bytes;
    return kZ80Ok;
}

// Exactly the pages from..to (file numbering) have been read.
bool HasExactly(const std::bitset<256>& seen, int from, int to)
{
    // The count check rules out any page outside the range, the loop any gap inside it: pages 3 to
    // 10 need exactly eight bits set.
    if (seen.count() != std::size_t(to - from + 1)) return false;
    for (int page = from; page <= to; ++page)
        if (!seen[std::size_t(page)]) return false;
    return true;
}

// Every page the model has is read, so the snapshot ends here.
bool ModelComplete(int type, const std::bitset<256>& seen)
{
    switch (type) {
    case kZ80Spectrum16k: case kZ80Spectrum48k: case kZ80Spectrum16kIf1: case kZ80Spectrum48kIf1:
    case kZ80Spectrum16kMgt: case kZ80Spectrum48kMgt: case kZ80TimexTC2048: case kZ80TimexTC2068:
    case kZ80TimexTS2068:
        // Models with 48K memory are done once exactly file pages 4, 5 and 8 are read.
        return seen.count() == 3 && seen[4] && seen[5] && seen[8];
    case kZ80Spectrum128k: case kZ80SpectrumPlus2: case kZ80SpectrumPlus2A: case kZ80SpectrumPlus3:
    case kZ80Pentagon128: case kZ80Spectrum128kIf1: case kZ80SpectrumPlus2If1: case kZ80SpectrumPlus2AIf1:
    case kZ80SpectrumPlus3If1: case kZ80Spectrum128kMgt: case kZ80SpectrumPlus2Mgt: case kZ80SpectrumPlus2AMgt:
    case kZ80SpectrumPlus3Mgt:
        // Either numbering of the eight 128K pages counts, from 3 or from 0.
        return HasExactly(seen, 3, 10) || HasExactly(seen, 0, 7);
    case kZ80SamRam: return HasExactly(seen, 4, 8);
    case kZ80Scorpion256: return HasExactly(seen, 3, 18) || HasExactly(seen, 0, 15);
    // Types not listed, Didaktik and the invalid type among them, are never complete, so their
    // pages are read to the end of the stream.
    default: return false;
    }
}

// Models whose memory is the 48K at 4000h: their three pages become one block.
bool JoinedAs48k(int type)
{
    switch (type) {
    case kZ80Spectrum16k: case kZ80Spectrum48k: case kZ80Spectrum16kIf1: case kZ80Spectrum48kIf1:
    case kZ80Spectrum16kMgt: case kZ80Spectrum48kMgt: case kZ80SamRam: case kZ80TimexTC2048:
    case kZ80TimexTC2068: case kZ80TimexTS2068:
    // A 48K machine too; its pages would never fill the map of family 0.
    case kZ80DidaktikKompakt:
        return true;
    default: return false;
    }
}

// A page whose number has no RAM page kind still shows what it is.
void AddPage(TSpectrumFile& doc, int number, BlockData data)
{
    doc.AddRamPage(number, std::move(data));
    if (RamPageKind(number) == noblock) doc.SetName(doc.BlockCount() - 1, "  RAM page " + std::to_string(number));
}

// A read page is kept until all pages are known, because the numbering shift depends on the lowest
// number.
struct Z80Page {
    int number;
    BlockData data;
};

// Reads the pages up to the end of the stream (or, with stopWhenComplete,
// up to the model's last page) and appends them and the memory map.
int ReadPages(TSpectrumFile& doc, ByteReader& stream, int type, bool stopWhenComplete, std::uint8_t port7ffd,
              std::uint8_t port1ffd)
{
    std::vector<Z80Page> pages;
    std::bitset<256> seen;
    while (!stream.atEnd()) {
        // Each page starts with a 3-byte head: a little-endian packed length and the page number.
        if (!stream.has(3)) return kZ80UnexpectedEnd;
        const std::uint16_t length = *stream.u16le();
        const std::uint8_t number = *stream.u8();
        // A page given twice would only replace itself; refusing it also keeps
        // a file from asking for more pages than page numbers exist.
        if (seen[number]) return kZ80DecodeError;
        BlockData data;
        if (length == kPlainPageLength) {
            auto plain = stream.span(kPageSize);
            if (!plain) return kZ80ReadError;
            data = doc.Share(*plain);
        } else {
            auto packed = stream.span(length);
            if (!packed) return kZ80ReadError;
            // The counting pass must give exactly 16384 before the page buffer is allocated and
            // filled by the second pass.
            if (UnpackZ80Data(*packed, true) != kPageSize) return kZ80UnpackError;
            Bytes page(kPageSize);
            UnpackZ80Data(*packed, true, page);
            data = BlockData(std::move(page));
        }
        pages.push_back({number, std::move(data)});
        seen.set(number);
        // Only with stopWhenComplete can bytes after the model's last page be left unread.
        if (stopWhenComplete && ModelComplete(type, seen)) break;
    }

    int lowest = 256;
    for (const Z80Page& page : pages) lowest = std::min(lowest, page.number);
    // Files numbering from 3 are shifted down by 3, so the 48K pages 4, 5 and 8 become 1, 2 and 5,
    // the numbers Join48k below is given; a file holding page 0, 1 or 2 keeps its numbers.
    const int shift = lowest >= kFirstRamPageNumber ? kFirstRamPageNumber : 0;
    for (Z80Page& page : pages) AddPage(doc, page.number - shift, std::move(page.data));

    if (JoinedAs48k(type)) {
        // The 48K pages 8, 4 and 5 of the file, at 4000h, 8000h and C000h.
        doc.Join48k(5, 1, 2, true);
    } else if (auto map = ComputeBankMap(Z80ModelFamily(type), port7ffd, port1ffd)) {
        AddBankMap(doc, *map);
    }
    return kZ80Ok;
}

// Versions 2 and 3: the main header, the additional header of the version's
// length, the state rows and the pages.
int ReadZ80Extended(TSpectrumFile& doc, ByteReader& stream, int version, bool stopWhenComplete)
{
    std::span<const std::uint8_t> mainBytes;
    if (int status = ReadMainHeader(stream, mainBytes)) return status;
    MainHeader main(mainBytes);
    // A nonzero PC marks version 1, so versions 2 and 3 require zero here; the real PC is read
    // from the additional header.
    if (main.registers.pc != 0) return kZ80DecodeError;

    if (!stream.has(2)) return kZ80UnexpectedEnd;
    const std::uint16_t length = *stream.u16le();
    // The additional header's length separates the versions: 23 for version 2, 54 or 55 for
    // version 3, so a version 2 file fails the version 3 attempt here.
    const bool lengthFits = version == 2 ? length == 23 : (length == 54 || length == 55);
    if (!lengthFits) return kZ80DecodeError;
    if (!stream.has(length)) return kZ80UnexpectedEnd;
    auto extraBytes = stream.span(length);
    if (!extraBytes) return kZ80ReadError;
    // Offsets below are those of the file; the additional header starts at 32.
    auto at = [extra = *extraBytes](std::size_t offset) { return int(extra[offset - 32]); };
    auto wordAt = [&at](std::size_t offset) { return at(offset) | at(offset + 1) << 8; };
    // Only the 55-byte header carries a 1FFD value; otherwise 0 goes to the bank map.
    const std::uint8_t port1ffd = length == 55 ? std::uint8_t(at(86)) : 0;

    doc.AddInfoRow(commonversioninfo, {std::to_string(version)}, false);

    // The real PC is the first word of the additional header.
    main.registers.pc = wordAt(32);
    doc.AddRegisterRows(main.registers);
    doc.AddInfoRow(borderinfo, {main.Border()}, false);
    AddSwitch(doc, "Issue2 on?", main.Issue2());
    AddSwitch(doc, "Double int. freq?", main.DoubleInterrupt());
    doc.AddInfoRow(videosyncinfo, {main.VideoSync()}, false);
    doc.AddInfoRow(joystickinfo, {main.Joystick(version)}, false);

    const int emulation = at(37);
    // Bit 7 of the emulation byte at offset 37 picks the modified column of the mode table.
    const int type = Z80HardwareTypeOfMode(at(34), version, (emulation & 0x80) != 0);
    doc.AddInfoRow(hardwaretype, {Z80HardwareTypeText(type)}, false);
    // Offsets 35 and 36 are read differently per model, as the row kinds show: SamRam, the Timex
    // models, or the rest.
    if (type == kZ80SamRam) {
        doc.AddInfoRow(state74ls259info, {at(35)}, false);
        AddSwitch(doc, "Interface 1 ROM paged?", at(36) == 255);
    } else if (type >= kZ80TimexTC2048 && type <= kZ80TimexTS2068) {
        doc.AddInfoRow(szxtimexCLDregsinfo, {at(35), at(36)}, false);
    } else {
        doc.AddInfoRow(out7ffdinfo, {at(35)}, false);
        AddSwitch(doc, "Interface 1 ROM paged?", at(36) == 255);
    }
    doc.AddInfoRow(outfffdinfo, {at(38)}, false);
    doc.AddInfoRow(rreginfo, {YesNo(emulation & 0x01)}, false);
    doc.AddInfoRow(ldirinfo, {YesNo(emulation & 0x02)}, false);
    AddSwitch(doc, "AY sound in use", emulation & 0x04);
    // Needs both bit 2 and bit 6 of the emulation byte.
    AddSwitch(doc, "Fuller audio box", (emulation & 0x44) == 0x44);
    Args sound;
    // Offsets 39 to 54 hold the sixteen sound register values.
    for (std::size_t reg = 0; reg < 16; ++reg) sound.push_back(at(39 + reg));
    doc.AddInfoRow(ayregsinfo, sound, false);

    if (version == 3) {
        // A low word at 55 and a third byte at 57: bytes 34h, 12h, 02h give 2 * 65536 + 4660 =
        // 135732.
        const std::int64_t tStates = std::int64_t(at(57)) * 65536 + wordAt(55);
        doc.AddInfoRow(z80switch, {"Time state", std::to_string(tStates)}, false);
        AddSwitch(doc, "M.G.T. ROM paged?", at(59) == 255);
        AddSwitch(doc, "Multiface ROM paged?", at(60) == 255);
        AddSwitch(doc, "is 0000..1FFF ROM?", at(61) == 255);
        AddSwitch(doc, "is 2000..3FFF ROM?", at(62) == 255);
        Args mappings{"Joystick mappings"}, keys{"Joystick keys"};
        // Five words each: mappings from offset 63, keys from offset 73.
        for (std::size_t k = 0; k < 5; ++k) {
            mappings.push_back(wordAt(63 + 2 * k));
            keys.push_back(wordAt(73 + 2 * k));
        }
        doc.AddInfoRow(joystickmap, mappings, false);
        doc.AddInfoRow(joystickmap, keys, false);
        // Any other value adds no row.
        switch (at(83)) {
        case 0: doc.AddInfoRow(z80switch, {"M.G.T. type", "Disciple + Epson"}, false); break;
        case 1: doc.AddInfoRow(z80switch, {"M.G.T. type", "Disciple + HP"}, false); break;
        case 16: doc.AddInfoRow(z80switch, {"M.G.T. type", "Plus D"}, false); break;
        default: break;
        }
        AddSwitch(doc, "Disciple inhibitor in?", at(84) == 255);
        AddSwitch(doc, "Disciple pageable?", at(85) == 0);
        if (length == 55) doc.AddInfoRow(out1ffdinfo, {port1ffd}, false);
    }

    // Offset 35 goes to the bank map as the 7FFD value for every model, SamRam and Timex ones
    // included.
    return ReadPages(doc, stream, type, stopWhenComplete, std::uint8_t(at(35)), port1ffd);
}

}  // namespace

std::string Z80StatusMessage(int status)
{
    return status > 0 && status < int(std::size(kZ80Messages)) ? kZ80Messages[status] : "";
}

const char* Z80HardwareTypeText(int type)
{
    return type >= 0 && type < kZ80HardwareTypeCount ? kHardwareTypeTexts[type] : kHardwareTypeTexts[kZ80Invalid];
}

int Z80HardwareTypeOfMode(int mode, int version, bool modified)
{
    if (mode == kTimexTs2068Mode) return kZ80TimexTS2068;
    if (mode < 0 || mode >= 16) return kZ80Invalid;
    // The column is 0 for version 2 or 2 for version 3, plus 1 when modified: mode 3 unmodified
    // gives type 16 in version 3 and type 3 in version 2.
    return kTypeOfMode[mode][(version == 3 ? 2 : 0) + (modified ? 1 : 0)];
}

int Z80ModelFamily(int type)
{
    // Out-of-range types use the 48K layout.
    return type >= 0 && type < kZ80HardwareTypeCount ? int(kFamilyOfType[type]) : int(kFamily48k);
}

// Counts the unpacked size. ED ED n b stands for n copies of b, any other byte for itself, and
// with stopAtEndMarker the bytes 00 ED ED 00 end the data. A run counts only while four bytes
// remain, so ED ED as the last two bytes count as two plain bytes: ED ED 05 AA 01 gives 6.
std::uint64_t UnpackZ80Data(std::span<const std::uint8_t> bytes, bool stopAtEndMarker)
{
    std::uint64_t count = 0;
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (bytes.size() - i >= 4) {
            if (stopAtEndMarker && bytes[i] == 0x00 && bytes[i + 1] == 0xED && bytes[i + 2] == 0xED && bytes[i + 3] == 0x00)
                break;
            if (bytes[i] == 0xED && bytes[i + 1] == 0xED) {
                count += bytes[i + 2];
                i += 4;
                continue;
            }
        }
        ++count;
        ++i;
    }
    return count;
}

// Decodes like the counting form but writes into out, stops once out is full and clamps the last
// run to the space left; returns the bytes written, which equals out's size when the count was
// checked first.
std::size_t UnpackZ80Data(std::span<const std::uint8_t> bytes, bool stopAtEndMarker, std::span<std::uint8_t> out)
{
    std::size_t written = 0;
    std::size_t i = 0;
    while (i < bytes.size() && written < out.size()) {
        if (bytes.size() - i >= 4) {
            if (stopAtEndMarker && bytes[i] == 0x00 && bytes[i + 1] == 0xED && bytes[i + 2] == 0xED && bytes[i + 3] == 0x00)
                break;
            if (bytes[i] == 0xED && bytes[i + 1] == 0xED) {
                const std::size_t run = std::min<std::size_t>(bytes[i + 2], out.size() - written);
                std::fill_n(out.begin() + std::ptrdiff_t(written), run, bytes[i + 3]);
                written += run;
                i += 4;
                continue;
            }
        }
        out[written++] = bytes[i++];
    }
    return written;
}

int ReadZ80Version1(TSpectrumFile& doc, ByteReader& stream)
{
    std::span<const std::uint8_t> mainBytes;
    if (int status = ReadMainHeader(stream, mainBytes)) return status;
    const MainHeader main(mainBytes);
    // Version 1 needs a nonzero PC, since zero marks the extended versions.
    if (main.registers.pc == 0) return kZ80DecodeError;

    doc.AddInfoRow(commonversioninfo, {"1"}, false);

    // Bit 5 of the flags tells whether the 48K image is packed.
    const bool compressed = (main.flags & 0x20) != 0;
    BlockData memory;
    if (compressed) {
        if (stream.atEnd()) return kZ80UnexpectedEnd;
        // The whole rest of the file is the packed image, and it must unpack to exactly 49152
        // bytes.
        const auto packed = *stream.span(stream.remaining());
        if (UnpackZ80Data(packed, true) != k48kSize) return kZ80UnpackError;
        Bytes image(k48kSize);
        UnpackZ80Data(packed, true, image);
        memory = BlockData(std::move(image));
    } else {
        // A plain image must be exactly the rest of the file, 49152 bytes.
        if (stream.remaining() != k48kSize) return kZ80ReadError;
        memory = doc.Share(*stream.span(k48kSize));
    }

    // State rows are added only once the memory is decoded, so a failed decode leaves just the
    // version row for ReadZ80File to drop.
    doc.AddRegisterRows(main.registers);
    doc.AddInfoRow(borderinfo, {main.Border()}, false);
    AddSwitch(doc, "SamRom on?", main.flags & 0x10);
    AddSwitch(doc, "48k block compressed?", compressed);
    AddSwitch(doc, "Issue2 on?", main.Issue2());
    AddSwitch(doc, "Double int. freq?", main.DoubleInterrupt());
    doc.AddInfoRow(videosyncinfo, {main.VideoSync()}, false);
    doc.AddInfoRow(joystickinfo, {main.Joystick(1)}, false);
    // The image is one block placed at 16384.
    doc.AddBlock(standardblock, {}, false, -1, std::int64_t(k48kSize), std::move(memory));
    doc.SetAddress(doc.BlockCount() - 1, 16384);
    return kZ80Ok;
}

int ReadZ80Version2(TSpectrumFile& doc, ByteReader& stream, bool stopWhenComplete)
{
    return ReadZ80Extended(doc, stream, 2, stopWhenComplete);
}

int ReadZ80Version3(TSpectrumFile& doc, ByteReader& stream, bool stopWhenComplete)
{
    return ReadZ80Extended(doc, stream, 3, stopWhenComplete);
}

// Deletes from the end until only the first count rows remain; does nothing when there are no more
// than that.
void DropRowsFrom(TSpectrumFile& doc, int count)
{
    while (doc.BlockCount() > count) doc.DeleteBlock(doc.BlockCount() - 1);
}

int ReadZ80File(ReaderContext& context)
{
    TSpectrumFile& doc = context.doc;
    ByteReader& stream = context.stream;
    doc.AddFileTypeRows(kFileZ80, context.crcText, true, context.fileSize);
    const std::size_t start = stream.position();
    const int rows = doc.BlockCount();
    // A failed attempt's rows go before the next one, so they can never end
    // up in front of a successful older version.
    auto retry = [&] {
        DropRowsFrom(doc, rows);
        stream.seek(start);
    };
    // Each attempt reads the pages to the end of the stream rather than stopping at the model's
    // last page.
    int status = ReadZ80Version3(doc, stream, false);
    if (status != kZ80Ok) {
        retry();
        status = ReadZ80Version2(doc, stream, false);
    }
    if (status != kZ80Ok) {
        retry();
        status = ReadZ80Version1(doc, stream);
    }
    // When every attempt fails, only version 1's status is reported.
    if (status != kZ80Ok) context.Report(Z80StatusMessage(status));
    return status;
}

}  // namespace lumenprobe
