// Z80 snapshots: header variants of the three versions, the hardware table,
// the memory map of each model, the run-length packing, damaged files, and
// the shared corpus against the peers' dumps beside it.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "Sha1.h"
#include "TapeReaderTestSupport.h"
#include "document/FileTypes.h"
#include "formats/snapshot/BankMap.h"
#include "formats/snapshot/Z80File.h"

namespace lumenprobe {
namespace {

using namespace test;
namespace fs = std::filesystem;

constexpr std::size_t kPage = 16384;

// The main-header fields the tests vary; MainHeader gives every other register a fixed value of
// its own. In the flags byte, bits 1-3 hold the border: 0Ah is 00001010b, so (0Ah >> 1) & 7 = 5,
// and bit 0 (the R register's bit 7) is clear.
struct MainFields {
    unsigned pc = 0;  // 0: a version 2 or 3 file
    std::uint8_t r = 0x55;
    std::uint8_t flags = 0x0A;  // border 5
    std::uint8_t iff1 = 1, iff2 = 0;
    // 51h is 01010001b. Bits 0-1 = 1 give IM 1, bits 2 and 3 clear give Issue2 and double
    // frequency off, bits 4-5 = 01 give high video sync, and bits 6-7 = 01 give Kempston, matching
    // the version 3 rows.
    std::uint8_t modes = 0x51;  // IM 1, high video sync, Kempston
};

// The 30-byte main header with a distinct value in every register.
Bytes MainHeader(const MainFields& m = {})
{
    // Thirty bytes in the format's order, with register pairs written low byte first. Only PC, R,
    // flags, IFF1, IFF2 and the modes byte come from `m`. Every other value is distinct, so a
    // swapped field shows up in the register rows, for example "A :12  F :34".
    return Bytes{0x12, 0x34} +                            // A, F
           Le16(0x5678) + Le16(0x9ABC) + Le16(m.pc) +     // BC, HL, PC
           Le16(0xFF00) + Bytes{0x3F, m.r, m.flags} +     // SP, I, R, flags
           Le16(0x1111) + Le16(0x2222) + Le16(0x3333) +   // DE, BC', DE'
           Le16(0x4444) + Bytes{0x55, 0x66} +             // HL', A', F'
           Le16(0x5C3A) + Le16(0x7777) +                  // IY, IX
           Bytes{m.iff1, m.iff2, m.modes};
}

// `length` is the additional header's length word: 23 gives a version 2 header, and 54 or 55 give
// version 3. `port1ffd` is written only when `length` is 55. `pc` is the PC the reader uses when
// the main header's PC is 0.
struct ExtraFields {
    unsigned length = 54;
    unsigned pc = 0x8000;
    std::uint8_t mode = 0;
    std::uint8_t port7ffd = 0;
    std::uint8_t if1 = 0;
    std::uint8_t emulation = 0;
    std::uint8_t port1ffd = 0;
};

// The additional header: its length word and the fields of versions 2 and 3.
Bytes ExtraHeader(const ExtraFields& e = {})
{
    // After the length word come PC, the hardware mode, the 7FFDh byte, the IF1 byte, the
    // emulation flags and the last FFFDh write. That last byte is fixed at 0Eh, which the rows
    // show as "OUT FFFDh value|0E".
    Bytes h = Le16(e.length) + Le16(e.pc) + Bytes{e.mode, e.port7ffd, e.if1, e.emulation, 0x0E};  // 32..38
    for (std::uint8_t reg = 0; reg < 16; ++reg) h.push_back(std::uint8_t(0xA0 + reg));            // 39..54: AY
    // A version 2 header ends after the AY registers: 2 (PC) + 5 single bytes + 16 AY registers =
    // 23, the length word's value.
    if (e.length == 23) return h;
    // The T-state counter is the low word 1234h plus the high byte 05h. The row prints the 24-bit
    // value 51234h as decimal 332340.
    h = h + Le16(0x1234) + Bytes{0x05, 0x00} +         // 55..58: T-states 51234h, unused
        Bytes{0xFF, 0x00, 0xFF, 0x00};                 // 59..62: M.G.T., Multiface, ROM at 0000h, 2000h
    // Two runs of five words, 0100h..0104h and 0200h..0204h, so the mapping and key rows can be
    // told apart.
    for (unsigned k = 0; k < 5; ++k) h = h + Le16(0x0100 + k);  // 63..72: joystick mappings
    for (unsigned k = 0; k < 5; ++k) h = h + Le16(0x0200 + k);  // 73..82: their keys
    // Type byte 16 is shown as "Plus D" in the M.G.T. type row. The fields from 55 up to this
    // point add 31 bytes, so the header's length reaches 54.
    h = h + Bytes{16, 0xFF, 0x00};                     // 83..85: Plus D, inhibit in, pageable
    // The 55-byte header alone carries the 1FFDh write as byte 86. With 54 no 1FFDh row appears.
    if (e.length == 55) h.push_back(e.port1ffd);       // 86
    return h;
}

// Page contents that tell the pages apart: a run of the seed, some EDh and
// a counting tail.
Bytes PageData(int seed)
{
    // Every page differs in its fill byte and its tail. The lone EDh at 300 and the pair at
    // 400-401 make Pack emit EDh-coded runs of length 1 and 2, so the reader's unpacking is
    // exercised on them.
    Bytes d(kPage, std::uint8_t(seed));
    d[300] = 0xED;
    d[400] = 0xED;
    d[401] = 0xED;
    // Consecutive tail bytes differ by 7 (mod 256), so no run forms and these 600 bytes stay as
    // plain bytes in the packed form.
    for (std::size_t i = 5000; i < 5600; ++i) d[i] = std::uint8_t(i * 7 + std::size_t(seed));
    return d;
}

// The format's packing: runs of 5 or more, and every EDh, as EDh EDh n b.
Bytes Pack(const Bytes& data)
{
    // Packs greedily from the left. For example, seven bytes of 11h become ED ED 07 11, while
    // three 11h stay as three plain bytes.
    Bytes out;
    for (std::size_t i = 0; i < data.size();) {
        std::size_t run = 1;
        while (i + run < data.size() && data[i + run] == data[i] && run < 255) ++run;
        // Every EDh, even a single one, is written as a run, so ED ED in the packed data always
        // begins a run header. ED ED becomes ED ED 02 ED.
        if (run >= 5 || data[i] == 0xED) {
            out = out + Bytes{0xED, 0xED, std::uint8_t(run), data[i]};
            i += run;
        } else {
            out.push_back(data[i++]);
        }
    }
    return out;
}

// A version 2/3 page block: the packed length as a little-endian word, the page number, then the
// packed bytes.
Bytes PackedPage(int number, const Bytes& data)
{
    const Bytes packed = Pack(data);
    return Le16(unsigned(packed.size())) + Bytes{std::uint8_t(number)} + packed;
}
// A length word of FFFFh marks a page stored unpacked. The reader takes the following 16384 bytes
// as they are.
Bytes PlainPage(int number, const Bytes& data) { return Le16(0xFFFF) + Bytes{std::uint8_t(number)} + data; }

// Pages `numbers`, each holding PageData(number).
Bytes Pages(std::initializer_list<int> numbers)
{
    Bytes out;
    for (int n : numbers) out = out + PackedPage(n, PageData(n));
    return out;
}

// The default main header has PC 0, which marks the file as version 2 or 3, so the extra header's
// PC is the one used.
Bytes Version3(const ExtraFields& e, const Bytes& pages) { return MainHeader() + ExtraHeader(e) + pages; }

// A version 1 file: the 30-byte header followed directly by the memory, packed or plain as
// `m.flags` bit 5 says.
Bytes Version1(const MainFields& m, const Bytes& memory) { return MainHeader(m) + memory; }

// The 48K memory of a version 1 file: three distinct thirds.
Bytes Memory48k() { return PageData(8) + PageData(4) + PageData(5); }

// Matches the whole row name, including the two leading spaces the rows carry, and returns the
// first match or -1.
int RowNamed(const TSpectrumFile& doc, std::string_view name)
{
    for (int i = 0; i < doc.BlockCount(); ++i)
        if (doc.GetName(i) == name) return i;
    return -1;
}

// Empty when no row of that kind exists. `k` only receives GetValues' count, which the tests
// ignore.
std::vector<std::string> ValuesOf(const TSpectrumFile& doc, int kind)
{
    const int row = RowOfKind(doc, kind);
    int k;
    std::vector<std::string> values;
    if (row >= 0) doc.GetValues(row, k, values);
    return values;
}

// Names of the rows whose kind maps to a RAM page, in document order. A page whose kind is
// noblock, such as page 70 below, is left out.
std::vector<std::string> PageNames(const TSpectrumFile& doc)
{
    std::vector<std::string> names;
    for (int i = 0; i < doc.BlockCount(); ++i)
        if (RamPageOfKind(doc.GetKind(i)) >= 0) names.push_back(doc.GetName(i));
    return names;
}

// Runs the file through the dispatch, as "t.z80".
void Load(ReaderRun& run, const Bytes& file) { RunReader(run, file, "t.z80"); }

// ---- run-length packing -------------------------------------------------

TEST(Z80Unpack, CountsAndWritesTheSameBytes)
{
    // `marker` says whether 00 ED ED 00 ends the data. `expected` is both the output and, by its
    // size, the count.
    struct Case {
        const char* what;
        Bytes packed;
        bool marker;
        Bytes expected;
    };
    // With the marker off, "not honoured" reads 1, then 00, then ED ED 00 07 (a run of zero 7s),
    // then 9, giving {1, 0, 9}. An ED ED with fewer than four bytes left is copied through as it
    // stands.
    const Case cases[] = {
        {"plain bytes", {1, 2, 3}, true, {1, 2, 3}},
        {"a run", {0xED, 0xED, 4, 0x7F, 9}, true, {0x7F, 0x7F, 0x7F, 0x7F, 9}},
        {"a run of EDh", {0xED, 0xED, 2, 0xED}, true, {0xED, 0xED}},
        {"a run of none", {1, 0xED, 0xED, 0, 0x55, 2}, true, {1, 2}},
        {"a single EDh before a byte", {0xED, 0x01, 0x02, 0x03}, true, {0xED, 1, 2, 3}},
        {"a run cut to three bytes", {1, 0xED, 0xED, 5}, true, {1, 0xED, 0xED, 5}},
        {"a run cut to two bytes", {1, 2, 0xED, 0xED}, true, {1, 2, 0xED, 0xED}},
        {"the end marker", {1, 0x00, 0xED, 0xED, 0x00, 7, 7}, true, {1}},
        {"the end marker not honoured", {1, 0x00, 0xED, 0xED, 0x00, 7, 9}, false, {1, 0, 9}},
        {"the end marker at the start", {0x00, 0xED, 0xED, 0x00}, true, {}},
        {"nothing", {}, true, {}},
    };
    // The same input is unpacked twice: once without a buffer to count, and once into a buffer
    // pre-filled with CCh, so a byte the writer skips would show as CCh.
    for (const Case& c : cases) {
        EXPECT_EQ(UnpackZ80Data(c.packed, c.marker), c.expected.size()) << c.what;
        Bytes out(c.expected.size(), 0xCC);
        EXPECT_EQ(UnpackZ80Data(c.packed, c.marker, out), c.expected.size()) << c.what;
        EXPECT_EQ(out, c.expected) << c.what;
    }
}

TEST(Z80Unpack, WritingStopsAtTheEndOfTheBuffer)
{
    // The run gives 200 bytes of 11h, and 22h and 33h follow, so the count is 202. Writing into 10
    // bytes stops after ten 11h while the return value reports what was written.
    const Bytes packed = {0xED, 0xED, 200, 0x11, 0x22, 0x33};
    EXPECT_EQ(UnpackZ80Data(packed, true), 202u);
    Bytes out(10, 0);
    EXPECT_EQ(UnpackZ80Data(packed, true, out), 10u);
    EXPECT_EQ(out, Filler(10, 0x11));
    // Counting a file's worth of long runs cannot overflow.
    Bytes runs;
    // 1000 runs of 255 each give 255000 bytes from only 4000 input bytes.
    for (int i = 0; i < 1000; ++i) runs = runs + Bytes{0xED, 0xED, 0xFF, 0};
    EXPECT_EQ(UnpackZ80Data(runs, true), 255000u);
}

// ---- hardware types ---------------------------------------------------------

TEST(Z80Hardware, EveryModeGivesItsTypeTextAndFamily)
{
    struct Case {
        int mode, version;
        bool modified;
        int type;
        const char* text;
        int family;
    };
    // Several modes mean different hardware by version: mode 3 is 128K in version 2 but 48K +
    // M.G.T. in version 3, and mode 4 is 128K + IF1 before and plain 128K in version 3. The
    // modified bit turns 48K types into 16K, 128K into +2 and +3 into +2A. Modes 9, 12, 13 and 128
    // ignore both version and modified. Unknown modes give type 0, "Invalid", in the 48K family.
    const Case cases[] = {
        {0, 2, false, 2, "Spectrum 48k", kFamily48k},
        {0, 3, true, 1, "Spectrum 16k", kFamily48k},
        {1, 2, false, 10, "Spectrum 48k + IF1", kFamily48k},
        {1, 3, true, 9, "Spectrum 16k + IF1", kFamily48k},
        {2, 2, false, 22, "SamRam", kFamily48k},
        {2, 3, true, 22, "SamRam", kFamily48k},
        {3, 2, false, 3, "Spectrum 128k", kFamily128k},
        {3, 2, true, 4, "Spectrum +2", kFamily128k},
        {3, 3, false, 16, "Spectrum 48k + M.G.T.", kFamily48k},
        {3, 3, true, 15, "Spectrum 16k + M.G.T.", kFamily48k},
        {4, 2, false, 11, "Spectrum 128k + IF1", kFamily128k},
        {4, 2, true, 12, "Spectrum +2 + IF1", kFamily128k},
        {4, 3, false, 3, "Spectrum 128k", kFamily128k},
        {4, 3, true, 4, "Spectrum +2", kFamily128k},
        {5, 2, false, 11, "Spectrum 128k + IF1", kFamily128k},
        {5, 3, true, 12, "Spectrum +2 + IF1", kFamily128k},
        {6, 2, false, 17, "Spectrum 128k + M.G.T.", kFamily128k},
        {6, 3, true, 18, "Spectrum +2 + M.G.T.", kFamily128k},
        {7, 2, false, 6, "Spectrum +3", kFamilyPlus3},
        {7, 3, true, 5, "Spectrum +2A", kFamilyPlus3},
        {8, 2, false, 6, "Spectrum +3", kFamilyPlus3},
        {8, 2, true, 5, "Spectrum +2A", kFamilyPlus3},
        {9, 3, false, 7, "Pentagon 128k", kFamilyPentagon128},
        {9, 2, true, 7, "Pentagon 128k", kFamilyPentagon128},
        {10, 3, false, 8, "Scorpion 256k", kFamilyScorpion},
        {11, 3, true, 21, "Didaktik+Kompakt", kFamily48k},
        {12, 2, false, 4, "Spectrum +2", kFamily128k},
        {12, 3, true, 4, "Spectrum +2", kFamily128k},
        {13, 3, false, 5, "Spectrum +2A", kFamilyPlus3},
        {13, 2, true, 5, "Spectrum +2A", kFamilyPlus3},
        {14, 3, false, 23, "Timex TC2048", kFamilyTimex},
        {15, 3, true, 24, "Timex TC2068", kFamilyTimex},
        {128, 2, false, 25, "Timex TS2068", kFamilyTimex},
        {128, 3, true, 25, "Timex TS2068", kFamilyTimex},
        {16, 3, false, 0, "Invalid", kFamily48k},
        {200, 2, true, 0, "Invalid", kFamily48k},
    };
    for (const Case& c : cases) {
        const std::string what = "mode " + std::to_string(c.mode) + " v" + std::to_string(c.version) +
                                 (c.modified ? " modified" : "");
        // Three lookups are chained: mode to type, type to its text, and type to its model family.
        const int type = Z80HardwareTypeOfMode(c.mode, c.version, c.modified);
        EXPECT_EQ(type, c.type) << what;
        EXPECT_STREQ(Z80HardwareTypeText(type), c.text) << what;
        EXPECT_EQ(Z80ModelFamily(type), c.family) << what;
    }
    const std::set<int> spare = {19, 20, 13, 14};  // the types only the +2A and +3 families hold besides 5, 6
    for (int type : spare) EXPECT_EQ(Z80ModelFamily(type), kFamilyPlus3) << type;
    EXPECT_STREQ(Z80HardwareTypeText(19), "Spectrum 2A + M.G.T.");
    EXPECT_STREQ(Z80HardwareTypeText(20), "Spectrum 3 + M.G.T.");
    // A type past the table's end still gets the "Invalid" text.
    EXPECT_STREQ(Z80HardwareTypeText(99), "Invalid");
}

// A loaded file shows the type's text, and its pages take the model's map:
// the 48K models join pages 8, 4 and 5; the others page in the bank at C000h
// that port 7FFDh (and for the Scorpion port 1FFDh) selects.
TEST(Z80Hardware, LoadedFilesShowTheTypeAndItsMemoryMap)
{
    // Which page set the file carries: pages 8, 4 and 5 for 48K; pages 3-10 (banks 0-7) for 128K;
    // and pages 3-18 for the Scorpion's 16 banks.
    enum Memory { k48k, k128k, k256k };
    struct Case {
        int mode;
        bool modified;
        const char* text;
        Memory memory;
        const char* banks;  // the "Paged RAM banks" info, or "" for a 48K join
    };
    // 7FFDh = 13h puts bank 13h & 7 = 3 at C000h. For the Scorpion, 1FFDh = 10h adds 8, giving
    // bank 11. Mode 200 still gets a bank map but holds only 48K pages, so no joined block forms.
    const Case cases[] = {
        {0, false, "Spectrum 48k", k48k, ""},
        {1, true, "Spectrum 16k + IF1", k48k, ""},
        {2, false, "SamRam", k48k, ""},
        {3, false, "Spectrum 48k + M.G.T.", k48k, ""},
        {4, false, "Spectrum 128k", k128k, "0000h:ROM;  4000h:RAM 5;  8000h:RAM 2;  C000h:RAM 3"},
        {4, true, "Spectrum +2", k128k, "0000h:ROM;  4000h:RAM 5;  8000h:RAM 2;  C000h:RAM 3"},
        {6, false, "Spectrum 128k + M.G.T.", k128k, "0000h:ROM;  4000h:RAM 5;  8000h:RAM 2;  C000h:RAM 3"},
        {7, true, "Spectrum +2A", k128k, "0000h:ROM;  4000h:RAM 5;  8000h:RAM 2;  C000h:RAM 3"},
        {9, false, "Pentagon 128k", k128k, "0000h:ROM;  4000h:RAM 5;  8000h:RAM 2;  C000h:RAM 3"},
        {10, false, "Scorpion 256k", k256k, "0000h:ROM;  4000h:RAM 5;  8000h:RAM 2;  C000h:RAM 11"},
        {11, false, "Didaktik+Kompakt", k48k, ""},
        {14, false, "Timex TC2048", k48k, ""},
        {128, false, "Timex TS2068", k48k, ""},
        // The map of family 0 names bank 0, which 48K pages never hold.
        {200, false, "Invalid", k48k, "0000h:ROM;  4000h:RAM 5;  8000h:RAM 2;  C000h:RAM 0"},
    };
    for (const Case& c : cases) {
        // Length 55 keeps the 1FFDh byte, and emulation bit 7 is the modified-hardware flag that
        // picks the 16K, +2 or +2A variants.
        const ExtraFields e{.length = 55, .mode = std::uint8_t(c.mode), .port7ffd = 0x13,
                            .emulation = std::uint8_t(c.modified ? 0x80 : 0), .port1ffd = 0x10};
        // In 48K files page 8 is 4000h, page 4 is 8000h and page 5 is C000h, which is why the
        // joined memory equals Memory48k().
        Bytes pages = c.memory == k48k ? Pages({8, 4, 5}) : Pages({3, 4, 5, 6, 7, 8, 9, 10});
        if (c.memory == k256k)
            for (int n = 11; n <= 18; ++n) pages = pages + PackedPage(n, PageData(n));
        ReaderRun run;
        Load(run, Version3(e, pages));
        ASSERT_EQ(run.fileTypeId, kFileZ80) << c.text << ": " << run.message;
        EXPECT_EQ(ValuesOf(run.doc, hardwaretype), std::vector<std::string>{c.text});
        const int joined = RowOfKind(run.doc, standardblock);
        // 48K models produce one joined block and neither page rows nor a bank-map row. The others
        // keep page rows and a map, and have a joined block only when all their banks are present.
        if (std::string_view(c.banks).empty()) {
            EXPECT_TRUE(PageNames(run.doc).empty()) << c.text;
            ASSERT_GE(joined, 0) << c.text;
            EXPECT_EQ(DataOf(run.doc, joined), Memory48k()) << c.text;
            EXPECT_EQ(RowOfKind(run.doc, commonrambankinfo), -1) << c.text;
        } else {
            const int row = RowOfKind(run.doc, commonrambankinfo);
            ASSERT_GE(row, 0) << c.text;
            EXPECT_EQ(run.doc.GetInfo(row), c.banks);
            EXPECT_EQ(joined >= 0, c.memory != k48k) << c.text;
        }
    }
}

// ---- versions 2 and 3 ---------------------------------------------------------

// Every row of a version 3 file, as the file window lists them.
TEST(Z80Version3, RowsOfA128kFile)
{
    // 7FFDh = 11h pages bank 1 at C000h. Emulation 47h sets bits 0, 1, 2 and 6, which give the R,
    // LDIR, AY and Fuller "Yes" rows, while clear bit 7 leaves it a plain 128K. IF1 FFh gives the
    // "paged? Yes" row.
    const ExtraFields e{.length = 55, .mode = 4, .port7ffd = 0x11, .if1 = 0xFF, .emulation = 0x47, .port1ffd = 0x04};
    ReaderRun run;
    Load(run, Version3(e, Pages({3, 4, 5, 6, 7, 8, 9, 10})));
    ASSERT_EQ(run.fileTypeId, kFileZ80) << run.message;
    // R shows 55 because flags bit 0 is clear. The file's pages 3-10 are listed as RAM pages 0-7,
    // and the bank map row comes last, after the joined block.
    const std::vector<std::string> expected = {
        "112|3|  Version|3||",
        "86|4|  Registers|A :12  F :34  BC :5678  DE :1111  HL :9ABC||",
        "87|4|  Registers|A\xB4:55  F\xB4:66  BC\xB4:2222  DE\xB4:3333  HL\xB4:4444||",
        "88|4|  Registers|I :3F  R :55  IX :7777  IY :5C3A  SP :FF00||",
        "89|4|  Program counter|PC:8000||",
        "90|4|  Interrupt mode|IM:1||",
        "91|4|  Interrupt flipflop 1|IFF1:1||",
        "92|4|  Interrupt flipflop 2|IFF2:0||",
        "93|5|  Border colour|5||",
        "97|6|  Issue2 on?|No||",
        "97|7|  Double int. freq?|No||",
        "96|8|  Video synchronisation|High||",
        "99|9|  Joystick type|Kempston||",
        "103|10|  Hardware type|Spectrum 128k||",
        "100|11|  OUT 7FFDh value|11||",
        "97|12|  Interface 1 ROM paged?|Yes||",
        "101|13|  OUT FFFDh value|0E||",
        "94|14|  R register emulation|Yes||",
        "95|15|  LDIR emulation|Yes||",
        "97|16|  AY sound in use|Yes||",
        "97|17|  Fuller audio box|Yes||",
        "102|18|  AY Sound chip regs|A0 A1 A2 A3 A4 A5 A6 A7 A8 A9 AA AB AC AD AE AF||",
        "97|19|  Time state|332340||",
        "97|20|  M.G.T. ROM paged?|Yes||",
        "97|21|  Multiface ROM paged?|No||",
        "97|22|  is 0000..1FFF ROM?|Yes||",
        "97|23|  is 2000..3FFF ROM?|No||",
        "98|24|  Joystick mappings|0100 0101 0102 0103 0104||",
        "98|25|  Joystick keys|0200 0201 0202 0203 0204||",
        "97|26|  M.G.T. type|Plus D||",
        "97|27|  Disciple inhibitor in?|Yes||",
        "97|28|  Disciple pageable?|Yes||",
        "172|29|  OUT 1FFDh value|04||",
        "24|30|  RAM page 0||16384|",
        "25|31|  RAM page 1||16384|",
        "26|32|  RAM page 2||16384|",
        "27|33|  RAM page 3||16384|",
        "28|34|  RAM page 4||16384|",
        "29|35|  RAM page 5||16384|",
        "30|36|  RAM page 6||16384|",
        "31|37|  RAM page 7||16384|",
        "18|38|  Standard data||49152|",
        "230|39|  Paged RAM banks|0000h:ROM;  4000h:RAM 5;  8000h:RAM 2;  C000h:RAM 1||",
    };
    EXPECT_EQ(BriefBlockRows(run.doc), expected);
    // The memory as the processor sees it, and where each page is mapped.
    const int joined = RowOfKind(run.doc, standardblock);
    // The joined block is 4000h bank 5 (page 8), 8000h bank 2 (page 5) and C000h bank 1 (page 4),
    // starting at 16384 because ROM is not part of it.
    EXPECT_EQ(DataOf(run.doc, joined), PageData(8) + PageData(5) + PageData(4));
    EXPECT_EQ(run.doc.GetAddress(joined, false), 16384);
    // Each mapped bank's page row carries the address the map gives it.
    for (const auto& [page, address] : {std::pair{5, 0x4000}, std::pair{2, 0x8000}, std::pair{1, 0xC000}}) {
        int row;
        ASSERT_TRUE(run.doc.FindRamPage(page, row));
        EXPECT_EQ(run.doc.GetAddress(row, false), address) << page;
    }
}

TEST(Z80Version3, HeaderLengthsAndVersion2)
{
    struct Case {
        const char* what;
        Bytes file;
        const char* version;
        bool port1ffdRow;
        bool version3Rows;
    };
    const Bytes pages48k = Pages({8, 4, 5});
    const Case cases[] = {
        {"version 2", MainHeader() + ExtraHeader({.length = 23}) + pages48k, "2", false, false},
        {"version 3, 54 bytes", MainHeader() + ExtraHeader({.length = 54}) + pages48k, "3", false, true},
        {"version 3, 55 bytes", MainHeader() + ExtraHeader({.length = 55}) + pages48k, "3", true, true},
    };
    for (const Case& c : cases) {
        ReaderRun run;
        Load(run, c.file);
        ASSERT_EQ(run.fileTypeId, kFileZ80) << c.what << ": " << run.message;
        EXPECT_EQ(ValuesOf(run.doc, commonversioninfo), std::vector<std::string>{c.version}) << c.what;
        EXPECT_EQ(RowOfKind(run.doc, out1ffdinfo) >= 0, c.port1ffdRow) << c.what;
        EXPECT_EQ(RowNamed(run.doc, "  Time state") >= 0, c.version3Rows) << c.what;
        EXPECT_EQ(ValuesOf(run.doc, pcinfo), std::vector<std::string>{"8000"}) << c.what;
    }
    // Joystick 2 is "User defined" in version 3 and "Sinclair 2 left" before.
    for (const auto& [length, text] : {std::pair{23u, "Sinclair 2 left"}, std::pair{54u, "User defined"}}) {
        ReaderRun run;
        // Modes 80h sets bits 6-7 to 10b, joystick 2, whose name depends on the version.
        Load(run, MainHeader({.modes = 0x80}) + ExtraHeader({.length = length}) + pages48k);
        EXPECT_EQ(ValuesOf(run.doc, joystickinfo), std::vector<std::string>{text});
    }
}

TEST(Z80Version3, MachineStateRowsOfOtherModels)
{
    {
        ReaderRun run;
        // For SamRam (mode 2) the byte at 7FFDh's place is shown as the 74LS259 state "5A" rather
        // than as a 7FFDh write.
        Load(run, Version3({.mode = 2, .port7ffd = 0x5A, .if1 = 0xFF}, Pages({4, 5, 6, 7, 8})));
        ASSERT_EQ(run.fileTypeId, kFileZ80) << run.message;
        EXPECT_EQ(ValuesOf(run.doc, state74ls259info), std::vector<std::string>{"5A"});
        EXPECT_EQ(RowOfKind(run.doc, out7ffdinfo), -1);
        EXPECT_EQ(run.doc.GetInfo(RowNamed(run.doc, "  Interface 1 ROM paged?")), "Yes");
    }
    {
        ReaderRun run;
        // For the TC2068 (mode 15) the 7FFDh and IF1 bytes, 80h and 3Eh, appear in decimal as 128
        // and 62 in the Timex row, and no Interface 1 row is added.
        Load(run, Version3({.mode = 15, .port7ffd = 0x80, .if1 = 0x3E}, Pages({8, 4, 5})));
        ASSERT_EQ(run.fileTypeId, kFileZ80) << run.message;
        EXPECT_EQ(ValuesOf(run.doc, szxtimexCLDregsinfo), (std::vector<std::string>{"128", "62"}));
        EXPECT_EQ(RowOfKind(run.doc, out7ffdinfo), -1);
        EXPECT_EQ(RowNamed(run.doc, "  Interface 1 ROM paged?"), -1);
    }
}

TEST(Z80Paging, PageNumberingAndPartialModels)
{
    struct Case {
        const char* what;
        ExtraFields e;
        Bytes pages;
        std::vector<std::string> pageRows;
        std::int64_t joinedLength;  // 0: no joined block
        std::int64_t joinedAddress;
    };
    // If page 0 is present, numbers are taken as they stand. Otherwise a row is named by its page
    // number minus 3, so in 48K files page 8 is "RAM page 5" and page 4 is "RAM page 1". A missing
    // 48K page means no joined block. 1FFDh bit 0 set on a +3 gives 64K joined from address 0; a
    // 54-byte header has no 1FFDh and keeps 48K from 4000h.
    const Case cases[] = {
        {"128K numbered from 0", {.mode = 4}, Pages({0, 1, 2, 3, 4, 5, 6, 7}),
         {"  RAM page 0", "  RAM page 1", "  RAM page 2", "  RAM page 3", "  RAM page 4", "  RAM page 5",
          "  RAM page 6", "  RAM page 7"},
         49152, 16384},
        {"128K with ROM pages", {.mode = 4}, Pages({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
         {"  RAM page 0", "  RAM page 1", "  RAM page 2", "  RAM page 3", "  RAM page 4", "  RAM page 5",
          "  RAM page 6", "  RAM page 7", "  RAM page 8", "  RAM page 9", "  RAM page 10"},
         49152, 16384},
        {"16K", {.mode = 0, .emulation = 0x80}, Pages({8}), {"  RAM page 5"}, 0, 0},
        {"48K with a page missing", {.mode = 0}, Pages({8, 4}), {"  RAM page 5", "  RAM page 1"}, 0, 0},
        {"+3 special paging", {.length = 55, .mode = 7, .port1ffd = 0x01}, Pages({3, 4, 5, 6, 7, 8, 9, 10}),
         {"  RAM page 0", "  RAM page 1", "  RAM page 2", "  RAM page 3", "  RAM page 4", "  RAM page 5",
          "  RAM page 6", "  RAM page 7"},
         65536, 0},
        {"+3 without port 1FFDh", {.length = 54, .mode = 7}, Pages({3, 4, 5, 6, 7, 8, 9, 10}),
         {"  RAM page 0", "  RAM page 1", "  RAM page 2", "  RAM page 3", "  RAM page 4", "  RAM page 5",
          "  RAM page 6", "  RAM page 7"},
         49152, 16384},
    };
    for (const Case& c : cases) {
        ReaderRun run;
        Load(run, Version3(c.e, c.pages));
        ASSERT_EQ(run.fileTypeId, kFileZ80) << c.what << ": " << run.message;
        EXPECT_EQ(PageNames(run.doc), c.pageRows) << c.what;
        const int joined = RowOfKind(run.doc, standardblock);
        // A missing joined block counts as length 0, matching the cases' 0.
        EXPECT_EQ(joined >= 0 ? run.doc.GetLength(joined) : 0, c.joinedLength) << c.what;
        if (joined >= 0) {
            EXPECT_EQ(run.doc.GetAddress(joined, false), c.joinedAddress) << c.what;
        }
    }
    // With ROM pages kept the 128K banks are pages 3 to 10, and the map's
    // banks 5, 2 and 0 are the file's ROM-numbered pages.
    ReaderRun roms;
    Load(roms, Version3({.mode = 4}, Pages({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10})));
    // 7FFDh is 0, so C000h holds bank 0 and the joined memory is banks 5, 2 and 0. These are pages
    // 5, 2 and 0 here because numbering starts at 0.
    EXPECT_EQ(DataOf(roms.doc, RowOfKind(roms.doc, standardblock)), PageData(5) + PageData(2) + PageData(0));
}

TEST(Z80Paging, Plus3SpecialPagingPutsRamAtZero)
{
    struct Case {
        std::uint8_t port1ffd;
        std::array<int, 4> banks;
        const char* row;
    };
    // 1FFDh bit 0 turns on special paging, and bits 1-2 pick one of four fixed bank sets for
    // 0000h, 4000h, 8000h and C000h. 05h, for example, gives banks 4, 5, 6 and 3.
    const Case cases[] = {
        {0x01, {0, 1, 2, 3}, "0000h:RAM 0;  4000h:RAM 1;  8000h:RAM 2;  C000h:RAM 3"},
        {0x03, {4, 5, 6, 7}, "0000h:RAM 4;  4000h:RAM 5;  8000h:RAM 6;  C000h:RAM 7"},
        {0x05, {4, 5, 6, 3}, "0000h:RAM 4;  4000h:RAM 5;  8000h:RAM 6;  C000h:RAM 3"},
        {0x07, {4, 7, 6, 3}, "0000h:RAM 4;  4000h:RAM 7;  8000h:RAM 6;  C000h:RAM 3"},
    };
    for (const Case& c : cases) {
        ReaderRun run;
        Load(run, Version3({.length = 55, .mode = 7, .port1ffd = c.port1ffd}, Pages({3, 4, 5, 6, 7, 8, 9, 10})));
        ASSERT_EQ(run.fileTypeId, kFileZ80) << run.message;
        EXPECT_EQ(run.doc.GetInfo(RowOfKind(run.doc, commonrambankinfo)), c.row);
        Bytes expected;
        // Pages 3-10 hold banks 0-7, so bank b's data is PageData(b + 3).
        for (int bank : c.banks) expected = expected + PageData(bank + 3);
        const int joined = RowOfKind(run.doc, standardblock);
        EXPECT_EQ(DataOf(run.doc, joined), expected) << c.row;
        EXPECT_EQ(run.doc.GetAddress(joined, false), 0) << c.row;
    }
}

TEST(Z80Paging, PlainPageInTheMiddleAndHighPageNumbers)
{
    // An unpacked FFFFh page between two packed ones must still land in the middle third.
    const Bytes file = Version3({}, PackedPage(8, PageData(8)) + PlainPage(4, PageData(4)) + PackedPage(5, PageData(5)));
    ReaderRun run;
    Load(run, file);
    ASSERT_EQ(run.fileTypeId, kFileZ80) << run.message;
    EXPECT_EQ(DataOf(run.doc, RowOfKind(run.doc, standardblock)), Memory48k());

    // Numbered from 0, so page 70 stays 70, which no RAM page kind names.
    ReaderRun high;
    Load(high, Version3({.mode = 4}, Pages({0, 1, 2, 3, 4, 5, 6, 7, 70})));
    ASSERT_EQ(high.fileTypeId, kFileZ80) << high.message;
    const int row = RowNamed(high.doc, "  RAM page 70");
    ASSERT_GE(row, 0);
    // Page 70 keeps its row and data but gets kind noblock, so PageNames and OurPages skip it.
    EXPECT_EQ(high.doc.GetKind(row), noblock);
    EXPECT_EQ(DataOf(high.doc, row), PageData(70));
}

// ---- version 1 ------------------------------------------------------------

TEST(Z80Version1, MemoryVariants)
{
    const Bytes memory = Memory48k();
    const Bytes packed = Pack(memory);
    // The version 1 end marker. In the first case the two bytes after it are not memory and must
    // be ignored.
    const Bytes marker = {0x00, 0xED, 0xED, 0x00};
    struct Case {
        const char* what;
        Bytes file;
        const char* compressedRow;
        const char* border;
        const char* r;
    };
    // Flags 2Ah has bit 5 set (packed) and border (2Ah >> 1) & 7 = 5. Flags 0Bh has bit 5 clear
    // and bit 0 set, so R is 55h | 80h = D5. The expected border 0 and R D5 for flags FFh are what
    // reading FFh as 1 gives.
    const Case cases[] = {
        {"compressed with the end marker", Version1({.pc = 0x8000, .flags = 0x2A}, packed + marker + Bytes{1, 2}), "Yes", "5", "55"},
        {"compressed without the end marker", Version1({.pc = 0x8000, .flags = 0x2A}, packed), "Yes", "5", "55"},
        {"plain", Version1({.pc = 0x8000, .flags = 0x0B}, memory), "No", "5", "D5"},
        {"flags 255", Version1({.pc = 0x8000, .flags = 0xFF}, memory), "No", "0", "D5"},
    };
    for (const Case& c : cases) {
        ReaderRun run;
        Load(run, c.file);
        ASSERT_EQ(run.fileTypeId, kFileZ80) << c.what << ": " << run.message;
        EXPECT_EQ(ValuesOf(run.doc, commonversioninfo), std::vector<std::string>{"1"}) << c.what;
        EXPECT_EQ(run.doc.GetInfo(RowNamed(run.doc, "  48k block compressed?")), c.compressedRow) << c.what;
        EXPECT_EQ(ValuesOf(run.doc, borderinfo), std::vector<std::string>{c.border}) << c.what;
        EXPECT_EQ(ValuesOf(run.doc, reg3info).at(1), c.r) << c.what;
        EXPECT_EQ(ValuesOf(run.doc, pcinfo), std::vector<std::string>{"8000"}) << c.what;
        const int block = RowOfKind(run.doc, standardblock);
        // The joined 48K block is the last row and starts at 4000h (16384).
        ASSERT_EQ(block, run.doc.BlockCount() - 1) << c.what;
        EXPECT_EQ(DataOf(run.doc, block), memory) << c.what;
        EXPECT_EQ(run.doc.GetAddress(block, false), 16384) << c.what;
    }
}

TEST(Z80Version1, RowsOfAFile)
{
    ReaderRun run;
    // Modes FEh gives IM 2, Issue2 and double frequency on, bits 4-5 = 11b (low sync) and bits 6-7
    // = 11b (Sinclair 2 right). Flags 3Ah sets bit 4, SamRom, and bit 5.
    Load(run, Version1({.pc = 0x8000, .flags = 0x3A, .modes = 0xFE}, Memory48k()));
    const std::vector<std::string> expected = {
        "112|3|  Version|1||",
        "86|4|  Registers|A :12  F :34  BC :5678  DE :1111  HL :9ABC||",
        "87|4|  Registers|A\xB4:55  F\xB4:66  BC\xB4:2222  DE\xB4:3333  HL\xB4:4444||",
        "88|4|  Registers|I :3F  R :55  IX :7777  IY :5C3A  SP :FF00||",
        "89|4|  Program counter|PC:8000||",
        "90|4|  Interrupt mode|IM:2||",
        "91|4|  Interrupt flipflop 1|IFF1:1||",
        "92|4|  Interrupt flipflop 2|IFF2:0||",
        "93|5|  Border colour|5||",
        "97|6|  SamRom on?|Yes||",
        "97|7|  48k block compressed?|No||",
        "97|8|  Issue2 on?|Yes||",
        "97|9|  Double int. freq?|Yes||",
        "96|10|  Video synchronisation|Low||",
        "99|11|  Joystick type|Sinclair 2 right||",
        "18|12|  Standard data||49152|",
    };
    // Flags 3Ah has bit 5 set: the memory is read as compressed and fails.
    EXPECT_EQ(run.message, "Unpacking error!");
    ReaderRun plain;
    // Flags 1Ah keeps the SamRom bit and border 5 but clears bit 5, so the plain memory loads.
    Load(plain, Version1({.pc = 0x8000, .flags = 0x1A, .modes = 0xFE}, Memory48k()));
    ASSERT_EQ(plain.fileTypeId, kFileZ80) << plain.message;
    EXPECT_EQ(BriefBlockRows(plain.doc), expected);
}

// ---- damaged files ------------------------------------------------------------

TEST(Z80Damaged, VersionReadersReportWhatIsWrong)
{
    // ReadZ80Version3 is called alone here, so each case checks its own status. It rejects a
    // non-zero main PC and the lengths 23 and 99 as decode errors. Packed pages must unpack to
    // exactly 16384 bytes, so 16383 or length 0 fail to unpack, and a page number given twice is a
    // decode error.
    const Bytes good = Version3({}, Pages({8, 4, 5}));
    const Bytes head = MainHeader() + ExtraHeader();
    struct Case {
        const char* what;
        Bytes file;
        int status;
    };
    const Case cases[] = {
        {"no bytes", {}, kZ80UnexpectedEnd},
        {"29 bytes", Filler(29), kZ80UnexpectedEnd},
        {"no length word", MainHeader(), kZ80UnexpectedEnd},
        {"a PC in the main header", MainHeader({.pc = 1}) + ExtraHeader(), kZ80DecodeError},
        {"the version 2 length", MainHeader() + ExtraHeader({.length = 23}), kZ80DecodeError},
        {"a length of 99", MainHeader() + Le16(99) + Filler(99), kZ80DecodeError},
        {"the additional header cut", Bytes(head.begin(), head.end() - 1), kZ80UnexpectedEnd},
        {"a page header cut", head + Le16(5), kZ80UnexpectedEnd},
        {"packed page data cut", Bytes(good.begin(), good.end() - 1), kZ80ReadError},
        {"plain page data cut", head + Le16(0xFFFF) + Bytes{8} + Filler(16383), kZ80ReadError},
        {"a page one byte short", head + Le16(unsigned(Pack(Filler(16383)).size())) + Bytes{8} + Pack(Filler(16383)), kZ80UnpackError},
        {"a page of length 0", head + Le16(0) + Bytes{8}, kZ80UnpackError},
        {"a page given twice", head + Pages({8, 4, 8}), kZ80DecodeError},
        {"a page given twice, plain", head + PlainPage(5, PageData(5)) + PlainPage(5, PageData(5)), kZ80DecodeError},
    };
    for (const Case& c : cases) {
        TSpectrumFile doc;
        ByteReader stream(c.file);
        EXPECT_EQ(ReadZ80Version3(doc, stream, false), c.status) << c.what;
        // Whatever the failure, no page rows and no joined block are left behind.
        EXPECT_TRUE(PageNames(doc).empty()) << c.what;
        EXPECT_EQ(RowOfKind(doc, standardblock), -1) << c.what;
    }
}

TEST(Z80Damaged, TheLastAttemptsMessageIsShown)
{
    const Bytes memory = Memory48k();
    struct Case {
        const char* what;
        Bytes file;
        const char* message;
    };
    // A full load tries the readers in turn and shows one message, that of the last attempt. Main
    // PC 1 marks version 1 files: plain memory must be exactly 49152 bytes (read error), and
    // packed memory must unpack to exactly 49152 (unpacking error).
    const Case cases[] = {
        {"empty", {}, "Unexpected end of file!"},
        {"a damaged version 3 file", Version3({}, Pages({8, 4})) + Le16(0xFFFF) + Bytes{5}, "File decoding error!"},
        {"a repeated page", Version3({}, Pages({8, 4, 4, 5})), "File decoding error!"},
        {"version 1, one byte short", Version1({.pc = 1}, Bytes(memory.begin(), memory.end() - 1)), "File read error!"},
        {"version 1, one byte over", Version1({.pc = 1}, memory + Bytes{0}), "File read error!"},
        {"version 1, nothing packed", MainHeader({.pc = 1, .flags = 0x20}), "Unexpected end of file!"},
        {"version 1, packed short", Version1({.pc = 1, .flags = 0x20}, Pack(Filler(49151))), "Unpacking error!"},
        {"version 1, packed long", Version1({.pc = 1, .flags = 0x20}, Pack(Filler(49153))), "Unpacking error!"},
    };
    for (const Case& c : cases) {
        ReaderRun run;
        Load(run, c.file);
        // File type 0 is the unknown type, since every attempt failed.
        EXPECT_EQ(run.fileTypeId, 0) << c.what;
        EXPECT_EQ(run.message, c.message) << c.what;
        EXPECT_EQ(run.messageCount, 1) << c.what;
    }
}

// A version 3 attempt that fails after its state rows must not leave them
// for the next attempt.
TEST(Z80Damaged, AFailedAttemptLeavesNoRows)
{
    // After pages 8 and 4 comes a page 5 of 3 packed bytes that unpack to 3 bytes, not 16384, so
    // the version 3 reader fails with an unpack error.
    const Bytes file = Version3({}, Pages({8, 4})) + Le16(3) + Bytes{5, 1, 2, 3};
    TSpectrumFile doc;
    ByteReader stream(file);
    EXPECT_EQ(ReadZ80Version3(doc, stream, false), kZ80UnpackError);
    // Called directly, the reader keeps the state rows it added before the failure.
    EXPECT_GT(doc.BlockCount(), 20);  // the version's own rows stay

    TSpectrumFile whole;
    const Settings settings;
    const LoadFeedback feedback;
    ReaderContext context{whole, ByteReader(file), "", std::int64_t(file.size()), "t.z80", kFileZ80, settings, feedback, {}};
    // Through ReadZ80File the failed version 3 rows are dropped, and the returned status is the
    // version 1 attempt's decoding error.
    EXPECT_EQ(ReadZ80File(context), kZ80DecodeError);
    // Only the file description rows: version 1 rejects PC 0 before any row.
    EXPECT_EQ(whole.BlockCount(), 2);
}

// Every prefix of a good file loads or fails with a message, never crashing.
TEST(Z80Damaged, EveryPrefixFailsCleanly)
{
    // One EDh at 1000h puts an EDh run in the packed data, so prefixes can cut through a run
    // header.
    Bytes memory = Filler(3 * kPage, 0x11);
    memory[0x1000] = 0xED;
    // A +3 special-paging version 3 file with two pages, and a packed version 1 file ending in its
    // marker. Each covers a different reader's path through truncation.
    const Bytes files[] = {
        Version3({.length = 55, .mode = 7, .port1ffd = 1}, PackedPage(3, Bytes(memory.begin(), memory.begin() + kPage)) + PackedPage(4, Filler(kPage, 2))),
        Version1({.pc = 0x8000, .flags = 0x20}, Pack(memory) + Bytes{0x00, 0xED, 0xED, 0x00}),
    };
    for (const Bytes& file : files)
        for (std::size_t size = 0; size < file.size(); ++size) {
            ReaderRun run;
            Load(run, Bytes(file.begin(), file.begin() + std::ptrdiff_t(size)));
            // Prefixes that still load are allowed. Those that fail must report a message.
            if (run.fileTypeId == 0) {
                EXPECT_FALSE(run.message.empty()) << size;
            }
        }
}

// ---- the shared corpus -----------------------------------------------------

int Z80HardwareTypeOfText(const std::string& text)
{
    // Reverse of Z80HardwareTypeText: the first type whose text matches exactly, or -1.
    for (int type = 0; type < kZ80HardwareTypeCount; ++type)
        if (text == Z80HardwareTypeText(type)) return type;
    return -1;
}

// The peer's machine name for each of our hardware types.
const char* PeerMachine(const std::string& type)
{
    // IF1 variants map to their base machine's name. Types the table lacks come back as "?", which
    // fails the comparison with the dump's machine.
    static const std::map<std::string, const char*> names = {
        {"Spectrum 16k", "Spectrum 16K"},        {"Spectrum 48k", "Spectrum 48K"},
        {"Spectrum 48k + IF1", "Spectrum 48K"},  {"Spectrum 128k", "Spectrum 128K"},
        {"Spectrum 128k + IF1", "Spectrum 128K"}, {"Spectrum +2", "Spectrum +2"},
        {"Spectrum +2A", "Spectrum +2A"},        {"Spectrum +3", "Spectrum +3"},
        {"Pentagon 128k", "Pentagon 128K"},      {"Timex TC2048", "Timex TC2048"},
        {"Timex TC2068", "Timex TC2068"},        {"Timex TS2068", "Timex TS2068"},
    };
    const auto it = names.find(type);
    return it == names.end() ? "?" : it->second;
}

// Our pages by the peer's bank numbers: the page rows, and for the 48K
// models the thirds of the joined block (banks 5, 2 and 0).
std::map<int, std::span<const std::uint8_t>> OurPages(const TSpectrumFile& doc)
{
    // Page rows are keyed by bank. If there are none and a 49152-byte joined block exists, its
    // thirds at 4000h, 8000h and C000h become banks 5, 2 and 0.
    std::map<int, std::span<const std::uint8_t>> pages;
    for (int i = 0; i < doc.BlockCount(); ++i)
        if (const int page = RamPageOfKind(doc.GetKind(i)); page >= 0) pages[page] = doc.GetData(i);
    const int joined = RowOfKind(doc, standardblock);
    if (pages.empty() && joined >= 0 && doc.GetLength(joined) == 3 * kPage) {
        const auto memory = doc.GetData(joined);
        pages[5] = memory.subspan(0, kPage);
        pages[2] = memory.subspan(kPage, kPage);
        pages[0] = memory.subspan(2 * kPage, kPage);
    }
    return pages;
}

void CompareWithDump(const TSpectrumFile& doc, const std::vector<std::string>& lines)
{
    // The dump is read into name/value fields. The peer's registers are turned into rows by the
    // same AddRegisterRows and compared row by row from our first register row. This requires our
    // register rows to be consecutive.
    const auto dump = DumpFields(lines);
    const std::string type = ValuesOf(doc, hardwaretype).at(0);
    EXPECT_EQ(PeerMachine(type), dump.at("machine"));

    // The register rows the peer's values would give.
    TSpectrumFile peer;
    peer.AddRegisterRows(RegistersOfDump(dump));
    const int first = RowOfKind(doc, reg1info);
    ASSERT_GE(first, 0);
    for (int k = 0; k < peer.BlockCount(); ++k) EXPECT_EQ(doc.GetInfo(first + k), peer.GetInfo(k));

    // The border is the ULA value's low three bits.
    EXPECT_EQ(unsigned(std::stoi(ValuesOf(doc, borderinfo).at(0))), Hex(dump.at("ULA")) & 7);
    // The peer shows its defaults for the ports a model does not have.
    const int family = Z80ModelFamily(Z80HardwareTypeOfText(type));
    // For 48K and Timex models the peer lists a default 7FFDh, so that port is compared only for
    // the other families, and 1FFDh only for the +3 family.
    if (family != kFamily48k && family != kFamilyTimex) {
        EXPECT_EQ(Hex(ValuesOf(doc, out7ffdinfo).at(0)), Hex(dump.at("128 mem")));
    }
    if (const auto port = ValuesOf(doc, out1ffdinfo); !port.empty() && family == kFamilyPlus3) {
        EXPECT_EQ(Hex(port.at(0)), Hex(dump.at("+3 mem")));
    }
    if (dump.contains("AY registers")) {
        std::string ours;
        // AY values are joined with single spaces to match the dump's line.
        for (const std::string& v : ValuesOf(doc, ayregsinfo)) ours += (ours.empty() ? "" : " ") + v;
        EXPECT_EQ(ours, dump.at("AY registers"));
        EXPECT_EQ(Hex(ValuesOf(doc, outfffdinfo).at(0)), Hex(dump.at("AY")));
    }

    std::map<int, std::string> hashes;
    for (const std::string& line : lines)
        if (line.starts_with("ram_page_")) hashes[std::stoi(line.substr(9))] = line.substr(line.find("sha1: ") + 6);
    const auto ours = OurPages(doc);
    // Both sides must hold the same set of banks, and each bank must match its hash.
    EXPECT_EQ(ours.size(), hashes.size());
    for (const auto& [page, hash] : hashes) {
        ASSERT_TRUE(ours.contains(page)) << "page " << page;
        EXPECT_EQ(Sha1Hex(ours.at(page)), hash) << "page " << page;
    }
}

// The corpus files the peers reject too, with the message each ends in.
const std::map<std::string, std::string> kRejected = {
    {"invalid-empty.z80", "Unexpected end of file!"},
    {"invalid-truncated_header.z80", "Unexpected end of file!"},
    {"invalid-png.z80", "Unexpected end of file!"},
    {"invalid-extlen.z80", "File decoding error!"},
    {"invalid-truncated_v2.z80", "File decoding error!"},
    // A text file: read as a version 1 file whose memory unpacks short.
    {"invalid-truncated_v1.z80", "Unpacking error!"},
    // Version 1 memory of 38694 bytes without its end marker.
    {"rustzx-zexall.z80", "Unpacking error!"},
    // 64 bytes after the pages read as a page of 61 bytes.
    {"specdstd.z80", "File decoding error!"},
};

TEST(Z80Corpus, LoadsAndAgreesWithPeers)
{
    const fs::path corpus = CorpusDir();
    if (corpus.empty() || !fs::is_directory(corpus / "z80")) GTEST_SKIP() << "no corpus";
    int compared = 0, rejected = 0;
    for (const auto& entry : fs::directory_iterator(corpus / "z80")) {
        const fs::path path = entry.path();
        std::string extension = path.extension().string();
        // Lowercased so .Z80 files are included too.
        for (char& ch : extension) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        if (extension != ".z80") continue;
        const std::string name = path.filename().string();
        SCOPED_TRACE(name);
        Loaded loaded;
        LoadInto(loaded, FileBytes(path), name);
        // A listed file must fail with exactly its message and leave no rows. It is counted so
        // that a missing corpus file also fails the test.
        if (const auto it = kRejected.find(name); it != kRejected.end()) {
            EXPECT_EQ(loaded.fileTypeId, 0);
            EXPECT_EQ(loaded.message, it->second);
            EXPECT_EQ(loaded.doc.BlockCount(), 0);
            ++rejected;
            continue;
        }
        ASSERT_EQ(loaded.fileTypeId, kFileZ80) << loaded.message;
        // The reader's own rows, before expansion splits the memory.
        ReaderRun run;
        RunReader(run, FileBytes(path), name);
        ASSERT_EQ(run.fileTypeId, kFileZ80);
        // The peer's dump sits beside each snapshot with ".snapdump.txt" appended.
        CompareWithDump(run.doc, FileLines(path.string() + ".snapdump.txt"));
        ++compared;
    }
    EXPECT_EQ(rejected, int(kRejected.size()));
    // Every listed rejection must be seen, and at least 20 files compared, so an emptied corpus
    // cannot pass unnoticed.
    EXPECT_GE(compared, 20);
}

}  // namespace
}  // namespace lumenprobe
