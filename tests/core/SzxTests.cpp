// SZX snapshots: the rows of every block kind, stored and compressed memory,
// unknown blocks, the bank map of each machine, damaged and cut files, the
// bounded inflation under them, and the shared corpus against the peers'
// dumps beside it.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>

#include "Sha1.h"
#include "TapeReaderTestSupport.h"
#include "document/BlockTypes.h"
#include "document/FileTypes.h"
#include "document/Inflate.h"
#include "formats/snapshot/SzxFile.h"

namespace lumenprobe {
namespace {

using namespace test;
namespace fs = std::filesystem;

// One RAM page, the size of a stored RAMP page and of each part a bank map joins.
constexpr std::size_t kPage = 16384;
// Used as the machine id in the failure cases.
constexpr int kMachine48k = 1;
constexpr int kMachineSe = 11;          // keeps its pages and gets no bank map, so a block's rows stand alone
constexpr std::size_t kHeaderRows = 4;  // file type, file info, version, hardware type

// File header: signature, version, machine id, flags.
Bytes Szx(int machine, const Bytes& blocks, int major = 1, int minor = 5)
{
    // Builds the 8-byte file header from the signature, the major and minor version (1.5 by
    // default), the machine id and a flags byte of 0, then appends the blocks.
    return Text("ZXST") + Bytes{std::uint8_t(major), std::uint8_t(minor), std::uint8_t(machine), 0} + blocks;
}

// A block: identifier padded with 00h, body length, body.
Bytes Block(std::string_view id, const Bytes& body)
{
    // Pads the id to 4 bytes, so "AY" becomes A, Y and two 00h bytes. It then adds the body length
    // as 32-bit little-endian and the body.
    std::string padded(id);
    padded.resize(4, '\0');
    return Text(padded) + Le32(unsigned(body.size())) + body;
}

// A text field of n bytes, padded with 00h.
Bytes Field(std::string_view text, std::size_t n)
{
    // resize also cuts text longer than n, so the field is always n bytes.
    std::string padded(text);
    padded.resize(n, '\0');
    return Text(padded);
}

// Bytes that tell parts apart and still compress.
Bytes Pattern(std::size_t n, int seed = 1)
{
    // Each byte is (i / 64) * seed + i % 7, cut to 8 bits. For seed 1 and i = 130 this gives 2 + 4
    // = 6. The repeating 0 to 6 cycle keeps the data compressible, and different seeds give
    // different contents.
    Bytes bytes(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = std::uint8_t((i / 64) * std::size_t(seed) + (i % 7));
    return bytes;
}

// A RAM page block: flags (bit 0 compressed), page number, data.
Bytes Ramp(int page, const Bytes& data, bool compressed)
{
    // Sets the flags word to 1 or 0, adds the page byte, then the data, which is zlib-compressed
    // only when the flag is set.
    return Block("RAMP",
                 Le16(compressed ? 1 : 0) + Bytes{std::uint8_t(page)} + (compressed ? ZlibCompress(data) : data));
}

// A page filled with its own number.
Bytes PageOf(int page) { return Bytes(kPage, std::uint8_t(page)); }

// A row as "name|info|length", the texts a reader writes.
std::string RowText(const TSpectrumFile& doc, int index)
{
    // Joins name, info and length text with "|", the form the expected rows use.
    return doc.GetName(index) + "|" + doc.GetInfo(index) + "|" + doc.GetLengthText(index);
}

std::vector<std::string> RowsFrom(const TSpectrumFile& doc, std::size_t first)
{
    // Collects row texts from index first to the end, so the header rows can be skipped.
    std::vector<std::string> rows;
    for (int i = int(first); i < doc.BlockCount(); ++i) rows.push_back(RowText(doc, i));
    return rows;
}

std::vector<std::string> ValuesOf(const TSpectrumFile& doc, int row)
{
    // A negative row, as RowOfKind gives when nothing is found, returns an empty list without
    // asking the document. The kind output is not used.
    int kind;
    std::vector<std::string> values;
    if (row >= 0) doc.GetValues(row, kind, values);
    return values;
}

// The 37-byte "Z80R" body with a distinct value in every register.
Bytes Z80RegistersBody()
{
    // 12 words (24 bytes) plus 5 bytes plus 4 + 2 + 2 makes 37, the Z80R body size.
    return Le16(0xA1F1) + Le16(0x0203) + Le16(0x0405) + Le16(0x0607) +  // AF, BC, DE, HL
           Le16(0xB1F2) + Le16(0x1213) + Le16(0x1415) + Le16(0x1617) +  // AF', BC', DE', HL'
           Le16(0x2021) + Le16(0x2223) + Le16(0x2425) + Le16(0x2627) +  // IX, IY, SP, PC
           Bytes{0x30, 0x31, 1, 0, 2} +                                 // I, R, IFF1, IFF2, IM
           Le32(69000) + Bytes{32, 3} + Le16(0x1234);                   // cycles, hold, flags EI+HALT, MEMPTR
}

// These are the register rows for that body. MEMPTR 1234h shows only its low byte, 34h, as 52 in
// the "bit x,(hl) register" row that follows these.
const std::vector<std::string> kZ80RegisterRows = {
    "  Registers|A :A1  F :F1  BC :0203  DE :0405  HL :0607|",
    "  Registers|A\xB4:B1  F\xB4:F2  BC\xB4:1213  DE\xB4:1415  HL\xB4:1617|",
    "  Registers|I :30  R :31  IX :2021  IY :2223  SP :2425|",
    "  Program counter|PC:2627|",
    "  Interrupt mode|IM:2|",
    "  Interrupt flipflop 1|IFF1:1|",
    "  Interrupt flipflop 2|IFF2:0|",
};

// Takes a by value so it can append and return it without changing the caller's list.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One block kind case, meaning its block bytes and the rows expected after the four header rows.
// The minor version defaults to 5, the same as Szx.
struct KindCase {
    const char* label;
    Bytes blocks;
    std::vector<std::string> rows;
    std::map<std::size_t, Bytes> data = {};  // by row after the header rows; rows not named hold none
    int minor = 5;
};

std::vector<KindCase> KindCases()
{
    // Patterns with distinct sizes and seeds, so data mixed up between blocks would not compare
    // equal.
    const Bytes tape = Pattern(5000, 3), rom = Pattern(32768, 5), disk = Pattern(3000, 7), gsRom = Pattern(4096, 9);
    const Bytes plusDRam = Pattern(8192, 11), plusDRom = Pattern(8192, 13);
    const Bytes registers = Z80RegistersBody();
    // Compressed once, so the same bytes can both follow the PLSD head and set its stored RAM and
    // ROM sizes.
    const Bytes ramZ = ZlibCompress(plusDRam), romZ = ZlibCompress(plusDRom);
    // The expected File text shows only the path, without the leading space or the bytes after it.
    const Bytes linkedTape = Text(" C:\\games\\x.tzx\x01") + Bytes{0};
    // In the GS case, the data key 16 counts 9 GS rows plus 7 register rows before the ROM row.
    // The MFCE flag byte 22h rather than 02h changes the inflated size from 8192 to 16384 and
    // shows "write over ROM:Yes". "KEYB of version 1.0" uses minor 0 with a 4-byte body that has
    // no joystick byte.
    return {
        {"CRTR",
         Block("CRTR", Field("  \x02lumen ", 32) + Le16(1) + Le16(2) + Text("xyz")),  // name, major, minor, custom data
         {"  Creator data|Name:\"lumen\";  Version:1.2|3"},
         {{0, Text("xyz")}}},
        {"Z80R", Block("Z80R", Z80RegistersBody()),
         Join(kZ80RegisterRows,
              {"  Cycles start|69000|", "  Hold interrupt req. cycles|32|", "  Last instruction EI?|Yes|",
               "  Last instruction HALT?|Yes|", "  bit x,(hl) register|52|"})},
        {"SPCR",
         Block("SPCR", Bytes{3, 0x17, 0x04, 0x1B} + Filler(4)),  // border, 7FFDh, 1FFDh, FEh, unused
         {"  Border colour|3|", "  OUT 7FFDh value|17|", "  OUT 1FFDh value|04|", "  OUT FEh value|1B|"}},
        {"RAMP stored", Ramp(3, Pattern(kPage), false), {"  RAM page 3||16384"}, {{0, Pattern(kPage)}}},
        {"RAMP compressed", Ramp(63, Pattern(kPage), true), {"  RAM page 63||16384"}, {{0, Pattern(kPage)}}},
        {"AY",
         Block("AY", Bytes{3, 7} + Bytes{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC,
                                         0xDD, 0xEE, 0xFF}),  // Fuller and Melodik, selected register, registers
         {"  Fuller Box emulation?|Yes|", "  Melodik Soundbox emulation?|Yes|",
          "  AY Sound chip regs|00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF|", "  Selected AY register|7|"}},
        {"MFCE stored",
         Block("MFCE", Bytes{1, 0x3D} + Pattern(100)),  // Multiface 128; paged, lockout, red button, disabled, 16K
         {"  Multiface data|Type:Multiface 128;  Paged:Yes;  Software lockout:Yes;  Red button disabled:Yes;  "
          "Disabled:Yes;  write over ROM:Yes|100"},
         {{0, Pattern(100)}}},
        {"MFCE compressed 8K",
         Block("MFCE", Bytes{0, 0x02} + ZlibCompress(Pattern(8192))),
         {"  Multiface data|Type:Multiface 1;  Paged:No;  Software lockout:No;  Red button disabled:No;  Disabled:No;  "
          "write over ROM:No|8192"},
         {{0, Pattern(8192)}}},
        {"MFCE compressed 16K",
         Block("MFCE", Bytes{0, 0x22} + ZlibCompress(Pattern(kPage))),
         {"  Multiface data|Type:Multiface 1;  Paged:No;  Software lockout:No;  Red button disabled:No;  Disabled:No;  "
          "write over ROM:Yes|16384"},
         {{0, Pattern(kPage)}}},
        {"USPE", Block("USPE", Bytes{1}), {"  Microspeech|Paged?:Yes|"}},
        {"DRUM", Block("DRUM", Bytes{200}), {"  SpecDrum|Volume:200|"}},
        {"TAPE embedded stored",
         Block("TAPE", Le16(3) + Le16(1) + Le32(50) + Le32(50) + Field("tzx", 16) + Pattern(50)),
         {"  Embedded tape data|Ext:\"tzx\";  Current block:3|50"},
         {{0, Pattern(50)}}},
        {"TAPE embedded compressed",
         Block("TAPE", Le16(0) + Le16(3) + Le32(5000) + Le32(unsigned(ZlibCompress(tape).size())) + Field("tap", 16) +
                           ZlibCompress(tape)),
         {"  Embedded tape data|Ext:\"tap\";  Current block:0|5000"},
         {{0, tape}}},
        {"TAPE linked",
         Block("TAPE", Le16(9) + Le16(0) + Le32(0) + Le32(unsigned(linkedTape.size())) + Field("", 16) + linkedTape),
         {"  Linked tape data|File:\"C:\\games\\x.tzx\";  Current block:9|"}},
        {"MDRV",
         Block("MDRV", Le16(0) + Bytes{2, 1} + Le16(1234) + Le16(7) + Le32(99) + Field("cart.mdr", 12)),
         {"  Linked cartidge data|File:\"cart.mdr\";  Cartridge no:2;  Drive running:Yes;  Drive position:1234;  "
          "Preamble:7|"}},
        {"DSK",
         Block("DSK", Le16(0) + Bytes{1} + Filler(4) + Text("disk.dsk")),
         {"  Linked disk data|File:\"disk.dsk\";  Drive no:1|"}},
        {"KEYB",
         Block("KEYB", Le32(1) + Bytes{5}),
         {"  Keyboard|Issue 2?:Yes;  Joystick Emulation:Spectrum +/ComCom|"}},
        {"KEYB of version 1.0",
         Block("KEYB", Le32(0)),
         {"  Keyboard|Issue 2?:No;  Joystick Emulation:Default|"},
         {},
         0},
        {"JOY",
         Block("JOY", Le32(1) + Bytes{6, 8}),
         {"  Joystick|Type:Timex 1;  Function:Player 1|", "  Joystick|Type:Disabled;  Function:Player 2|",
          "  - Always port 31?|Yes|"}},
        {"IF2R",
         Block("IF2R", Le32(unsigned(ZlibCompress(Pattern(kPage)).size())) + ZlibCompress(Pattern(kPage))),
         {"  Interface 2 ROM data||16384"},
         {{0, Pattern(kPage)}}},
        {"AMXM",
         Block("AMXM", Bytes{1, 10, 11, 12, 20, 21, 22}),
         {"  Mouse|Type:AMX;  CTRLA Regs:10, 11, 12; CTRLB Regs:20, 21, 22|"}},
        {"ROM stored",
         Block("ROM", Le16(0) + Le32(kPage) + Pattern(kPage)),
         {"  ROM data||16384"},
         {{0, Pattern(kPage)}}},
        {"ROM compressed", Block("ROM", Le16(1) + Le32(32768) + ZlibCompress(rom)), {"  ROM data||32768"}, {{0, rom}}},
        {"IF1 with a ROM",
         Block("IF1", Le16(0x07) + Bytes{2} + Filler(35) + Le16(8192) + ZlibCompress(Pattern(8192))),
         {"  Interface 1 ROM data|Microdrives:2;  Paged:Yes;  Enabled:Yes|8192"},
         {{0, Pattern(8192)}}},
        {"IF1 without a ROM",
         Block("IF1", Le16(0) + Bytes{0} + Filler(35) + Le16(0)),
         {"  Interface 1 ROM data|Microdrives:0;  Paged:No;  Enabled:No|"}},
        {"ZXPR", Block("ZXPR", Le16(1)), {"  ZX Printer Emulation?|Yes|"}},
        {"+3", Block("+3", Bytes{2, 1}), {"  Plus 3|Drives:2;  Motor on:Yes|"}},
        {"SCLD", Block("SCLD", Bytes{0x80, 0x3F}), {"  Timex registers|Port f4:128;  Port ff:63|"}},
        {"B128 with a custom ROM",
         Block("B128", Le32(0x3F) + Bytes{2, 1, 2, 3, 4, 5} + ZlibCompress(Pattern(kPage))),
         {"  Beta 128 data|Connected:Yes;  Custom ROM:Yes;  Paged:Yes;  Auto boot:Yes;  Seek direction:Towards higher "
          "cylinders;  Drives:2;  SysReg:1;  TrackReg:2;  SectorReg:3;  DataReg:4;  StatusReg:5|16384"},
         {{0, Pattern(kPage)}}},
        {"B128 without one",
         Block("B128", Le32(0x01) + Bytes{1, 0, 0, 0, 0, 0}),
         {"  Beta 128 data|Connected:Yes;  Custom ROM:No;  Paged:No;  Auto boot:No;  Seek direction:Towards lower "
          "cylinders;  Drives:1;  SysReg:0;  TrackReg:0;  SectorReg:0;  DataReg:0;  StatusReg:0|"}},
        {"BDSK embedded",
         Block("BDSK", Le32(0x07) + Bytes{1, 40, 3} + ZlibCompress(disk)),  // embedded, compressed, protected
         {"  Embedded Beta 128 disk|Drive:1;  Cylinder:40;  Type:UDI;  Writeprotected:Yes|3000"},
         {{0, disk}}},
        {"BDSK linked",
         Block("BDSK", Le32(0) + Bytes{0, 0, 1} + Text("game.scl") + Bytes{0}),
         {"  Linked Beta 128 disk|File:\"game.scl\";  Drive:0;  Cylinder:0;  Type:SCL;  Writeprotected:No|"}},
        {"GS",
         Block("GS", Bytes{1, 3, 1, 2, 3, 4, 5, 6, 7, 8, 0xC3} +             // model, page, outputs, volumes, flags
                         Bytes(registers.begin(), registers.begin() + 29) +  // registers to IM
                         Le32(100) + Bytes{9, 0x42} + ZlibCompress(gsRom)),  // cycles, hold, MEMPTR, custom ROM
         Join(Join({"  GS Model|General Sound 512KB|", "  - ROM/RAM page|3|", "  - Cycles start|100|",
                    "  - Hold interrupt req. cycles|9|", "  - Last instruction EI?|Yes|",
                    "  - Last instruction HALT?|Yes|", "  - bit x,(hl) register|66|",
                    "  GS channel volumes|5, 6, 7, 8|", "  GS channel output levels|1, 2, 3, 4|"},
                   kZ80RegisterRows),
              {"  General Sound ROM||4096"}),
         {{16, gsRom}}},
        {"GSRP",
         Block("GSRP", Le16(1) + Bytes{2} + ZlibCompress(Pattern(32768))),
         {"  General Sound RAM page|RAM page:2|32768"},
         {{0, Pattern(32768)}}},
        {"ATRP",
         Block("ATRP", Le16(0) + Bytes{5} + Pattern(kPage)),
         {"  ZXATASP RAM page|RAM page:5|16384"},
         {{0, Pattern(kPage)}}},
        {"CFRP",
         Block("CFRP", Le16(1) + Bytes{9} + ZlibCompress(Pattern(kPage))),
         {"  Compact Flash RAM page|RAM page:9|16384"},
         {{0, Pattern(kPage)}}},
        {"COVX", Block("COVX", Bytes{77, 0, 0, 0}), {"  Covox|Amplitude:77|"}},
        {"ZXCF",
         Block("ZXCF", Le16(1) + Bytes{0x2A, 32}),
         {"  Compact Flash|Upload jumper enabled?:Yes;  Memory Ctrl reg:2A;  RAM pages:32|"}},
        {"SIDE", Block("SIDE", {}), {"  Simple IDE interface||"}},
        {"PLSD with a custom ROM",
         Block("PLSD", Le32(0x07) + Le32(unsigned(ramZ.size())) + Le32(unsigned(romZ.size())) +  // flags, sizes
                           Bytes{2, 0x10, 2, 11, 12, 13, 14} + ramZ + romZ),  // ROM type, control, drives, FDC
         {"  Plus D data|ROM/RAM paged?:Yes;  ROM type:Custom ROM;  Seek direction:Towards higher cylinders;  "
          "Drives:2;  "
          "CtrlReg:16;  TrackReg:11;  SectorReg:12;  DataReg:13;  StatusReg:14|8192",
          "  Plus D ROM||8192"},
         {{0, plusDRam}, {1, plusDRom}}},
        {"PLSD with G+DOS",
         Block("PLSD", Le32(0) + Le32(8192) + Le32(0) + Bytes{0, 0, 1, 0, 0, 0, 0} + plusDRam),
         {"  Plus D data|ROM/RAM paged?:No;  ROM type:G+ DOS;  Seek direction:Towards lower cylinders;  Drives:1;  "
          "CtrlReg:0;  TrackReg:0;  SectorReg:0;  DataReg:0;  StatusReg:0|8192"},
         {{0, plusDRam}}},
        {"PDSK embedded",
         Block("PDSK", Le32(1) + Bytes{0, 0, 0} + Pattern(200)),
         {"  Embedded Plus D disk data|Drive:0;  Cylinder:0;  Type:MGT;  Writeprotected?:No|200"},
         {{0, Pattern(200)}}},
        {"PDSK linked",
         Block("PDSK", Le32(4) + Bytes{1, 3, 3} + Text("disk.mgt")),
         {"  Linked Plus D disk data|File:\"disk.mgt\";  Drive:1;  Cylinder:3;  Type:Real disk floppy B:;  "
          "Writeprotected:Yes|"}},
        {"ZXAT",
         Block("ZXAT", Le16(3) + Bytes{0xA1, 0xB2, 0xC3, 0xD4, 8, 2}),
         {"  ZXATASP|Upload jumper enabled?:Yes;  Writeprotected?:Yes;  Port A:A1;  Port B:B2;  Port C:C3;  Ctrl "
          "port:D4;  RAM pages:8;  Active page:2|"}},
        {"DOCK compressed",
         Block("DOCK", Le16(0x07) + Bytes{4} + ZlibCompress(Pattern(8192))),
         {"  Timex RAM page|Read and write?:Yes;  Bank:DOCK bank;  RAM page:4|8192"},
         {{0, Pattern(8192)}}},
        {"DOCK stored",
         Block("DOCK", Le16(0) + Bytes{1} + Pattern(8192)),
         {"  Timex RAM page|Read and write?:No;  Bank:EXROM bank;  RAM page:1|8192"},
         {{0, Pattern(8192)}}},
        {"PLTT",
         Block("PLTT", Bytes{1, 12} + Pattern(64)),
         {"  ULA Plus palette||64", "  ULA Plus registers|Enabled?:Yes;  Current register:12|"},
         {{0, Pattern(64)}}},
        {"unknown blocks are skipped by their length",
         Block("ABCD", Pattern(10)) + Block("XY", Text("ZXPR")) + Block("ZXPR", Le16(0)),
         {"  Unknown block|ABCD|", "  Unknown block|XY|", "  ZX Printer Emulation?|No|"}},
    };
}

// The Spectrum SE machine id gives no bank map and joins no pages, so each block's rows stand
// alone after the header rows. Rows not in a case's data map must hold no bytes.
TEST(SzxFile, ReadsEveryBlockKind)
{
    for (const KindCase& c : KindCases()) {
        SCOPED_TRACE(c.label);
        ReaderRun run;
        RunReader(run, Szx(kMachineSe, c.blocks, 1, c.minor), "snap.szx");
        ASSERT_EQ(run.fileTypeId, kFileSzx);
        EXPECT_EQ(run.messageCount, 0);
        const auto rows = RowsFrom(run.doc, kHeaderRows);
        EXPECT_EQ(rows, c.rows);
        for (std::size_t k = 0; k < rows.size(); ++k) {
            const auto it = c.data.find(k);
            EXPECT_EQ(DataOf(run.doc, int(kHeaderRows + k)), it == c.data.end() ? Bytes{} : it->second) << "row " << k;
        }
    }
}

// Version 1.4 comes from the header's major 1 and minor 4 bytes. The hardware name comes from the
// machine id byte.
TEST(SzxFile, HeaderRows)
{
    ReaderRun run;
    RunReader(run, Szx(kMachineSe, Block("SIDE", {}), 1, 4), "snap.szx");
    ASSERT_EQ(run.fileTypeId, kFileSzx);
    ASSERT_GE(run.doc.BlockCount(), 4);
    EXPECT_EQ(RowText(run.doc, 0), "FILE TYPE|Spectaculator snapshot files |");
    EXPECT_TRUE(run.doc.GetInfo(1).starts_with("Format:SZX,")) << run.doc.GetInfo(1);
    EXPECT_EQ(RowText(run.doc, 2), "  Version|1.4|");
    EXPECT_EQ(RowText(run.doc, 3), "  Hardware type|Spectrum SE|");
}

// A stored page shares the loaded file's buffer, while a compressed one gets a buffer of its own.
// Both must give the same bytes.
TEST(SzxFile, StoredAndCompressedPagesAreTheSame)
{
    const Bytes page = Pattern(kPage, 5);
    for (bool compressed : {false, true}) {
        Loaded loaded;
        LoadInto(loaded, Szx(kMachineSe, Ramp(7, page, compressed)), "snap.szx");
        ASSERT_EQ(loaded.fileTypeId, kFileSzx) << compressed;
        const int row = RowOfKind(loaded.doc, rampage7block);
        ASSERT_GE(row, 0);
        EXPECT_EQ(DataOf(loaded.doc, row), page);
        // Stored pages stay slices of the loaded file.
        EXPECT_EQ(loaded.doc.GetBlockData(row).buffer() == loaded.doc.Source(), !compressed) << compressed;
    }
    // Bytes stored after a page's 16384 are not part of it.
    ReaderRun run;
    // Three bytes follow the stored page inside its block. The block still loads, and the page
    // holds only the first 16384 bytes.
    RunReader(run, Szx(kMachineSe, Block("RAMP", Le16(0) + Bytes{7} + page + Bytes{1, 2, 3})), "snap.szx");
    ASSERT_EQ(run.fileTypeId, kFileSzx);
    EXPECT_EQ(DataOf(run.doc, RowOfKind(run.doc, rampage7block)), page);
}

// A file the reader must refuse, and whether refusing it shows the inflate error.
struct FailCase {
    const char* label;
    Bytes file;
    bool inflateMessage = false;  // only a damaged zlib stream is told to the user
};

// The damaged stream flips two bytes midway. zeros16M is 16 MiB plus one byte of zeros, so it
// compresses small but inflates beyond the cap. small is 10 compressed bytes, for sizes that a few
// stored bytes cannot reach.
std::vector<FailCase> FailCases()
{
    const Bytes side = Block("SIDE", {});
    Bytes damaged = ZlibCompress(Pattern(kPage));
    damaged[damaged.size() / 2] ^= 0xFF;
    damaged[damaged.size() / 2 + 1] ^= 0x5A;
    const Bytes zeros16M = ZlibCompress(Bytes((std::size_t(16) << 20) + 1, 0));
    const Bytes small = ZlibCompress(Pattern(10));
    // In "a body length of 4 GB", the length FFFFFFFFh points past the end even though a SIDE
    // block follows. "TAPE rest other than its stored size" claims 9 stored bytes but has 8. The
    // short header has 7 of the 8 header bytes.
    return {
        {"nothing after the file header", Szx(kMachine48k, {})},
        {"a short file header", Bytes{'Z', 'X', 'S', 'T', 1, 5, 1}},
        {"a wrong signature", Text("ZXSt") + Bytes{1, 5, 1, 0} + side},
        {"machine id 17", Szx(17, side)},
        {"fewer than 8 bytes after the last block", Szx(kMachine48k, side + Bytes{'S', 'I', 'D', 'E', 0, 0, 0})},
        {"a body running past the end of the file", Szx(kMachine48k, Text("SIDE") + Le32(1))},
        {"a body length of 4 GB", Szx(kMachine48k, Text("ABCD") + Le32(0xFFFFFFFF) + side)},
        {"USPE of 2", Szx(kMachine48k, Block("USPE", Bytes{2}))},
        {"JOY type 9", Szx(kMachine48k, Block("JOY", Le32(0) + Bytes{0, 9}))},
        {"AMXM type 3", Szx(kMachine48k, Block("AMXM", Bytes{3, 0, 0, 0, 0, 0, 0}))},
        {"BDSK type 4", Szx(kMachine48k, Block("BDSK", Le32(0) + Bytes{0, 0, 4}))},
        {"PDSK type 4", Szx(kMachine48k, Block("PDSK", Le32(0) + Bytes{0, 0, 4}))},
        {"MFCE model 2", Szx(kMachine48k, Block("MFCE", Bytes{2, 0}))},
        {"GS model 2", Szx(kMachine48k, Block("GS", Bytes{2} + Filler(45)))},
        {"KEYB joystick 9", Szx(kMachine48k, Block("KEYB", Le32(0) + Bytes{9}))},
        {"KEYB without its joystick after version 1.0", Szx(kMachine48k, Block("KEYB", Le32(0)), 1, 1)},
        // The next block's bytes would complete it.
        {"SPCR of 7 bytes", Szx(kMachine48k, Block("SPCR", Filler(7)) + side)},
        {"a stored page of 16383 bytes",
         Szx(kMachine48k, Block("RAMP", Le16(0) + Bytes{0} + Pattern(kPage - 1)) + Ramp(1, PageOf(1), false))},
        {"a compressed page of 16383 bytes",
         Szx(kMachine48k, Block("RAMP", Le16(1) + Bytes{0} + ZlibCompress(Pattern(kPage - 1))))},
        {"a compressed page of 16385 bytes",
         Szx(kMachine48k, Block("RAMP", Le16(1) + Bytes{0} + ZlibCompress(Pattern(kPage + 1))))},
        {"a page read twice", Szx(kMachine48k, Ramp(5, PageOf(5), true) + Ramp(5, PageOf(5), true))},
        {"page 64", Szx(kMachine48k, Ramp(64, PageOf(1), true))},
        {"a damaged page", Szx(kMachine48k, Block("RAMP", Le16(1) + Bytes{0} + damaged)), true},
        {"compressed garbage", Szx(kMachine48k, Block("DOCK", Le16(1) + Bytes{0} + Text("no zlib here"))), true},
        {"MFCE of 8193 bytes", Szx(kMachine48k, Block("MFCE", Bytes{0, 2} + ZlibCompress(Pattern(8193))))},
        {"DOCK of 8191 bytes", Szx(kMachine48k, Block("DOCK", Le16(1) + Bytes{0} + ZlibCompress(Pattern(8191))))},
        {"GSRP of 16384 bytes", Szx(kMachine48k, Block("GSRP", Le16(1) + Bytes{0} + ZlibCompress(Pattern(kPage))))},
        {"IF2R of 8192 bytes", Szx(kMachine48k, Block("IF2R", Le32(0) + ZlibCompress(Pattern(8192))))},
        {"B128 ROM of 8192 bytes",
         Szx(kMachine48k, Block("B128", Le32(0x22) + Filler(6) + ZlibCompress(Pattern(8192))))},
        {"IF1 ROM other than its size",
         Szx(kMachine48k, Block("IF1", Le16(2) + Filler(36) + Le16(8000) + ZlibCompress(Pattern(8192))))},
        {"TAPE rest other than its stored size",
         Szx(kMachine48k, Block("TAPE", Le16(0) + Le16(1) + Le32(9) + Le32(9) + Filler(16) + Pattern(8)))},
        {"TAPE inflating to other than its size",
         Szx(kMachine48k,
             Block("TAPE", Le16(0) + Le16(3) + Le32(999) + Le32(unsigned(ZlibCompress(Pattern(1000)).size())) +
                               Filler(16) + ZlibCompress(Pattern(1000))))},
        // Sizes a few stored bytes cannot reach are refused before anything is allocated.
        {"TAPE claiming 4 GB", Szx(kMachine48k, Block("TAPE", Le16(0) + Le16(3) + Le32(0xFFFFFFFF) +
                                                                  Le32(unsigned(small.size())) + Filler(16) + small))},
        {"ROM claiming 1 MB from a few bytes", Szx(kMachine48k, Block("ROM", Le16(1) + Le32(1 << 20) + small))},
        {"a disk inflating past the cap", Szx(kMachine48k, Block("BDSK", Le32(3) + Bytes{0, 0, 0} + zeros16M))},
        // RAM and ROM sizes whose 32-bit sum wraps round to the 8 bytes there are.
        {"PLSD sizes that wrap",
         Szx(kMachine48k, Block("PLSD", Le32(0) + Le32(0xFFFFFFFF) + Le32(9) + Filler(7) + Pattern(8)))},
        {"PLSD rest other than RAM and ROM",
         Szx(kMachine48k, Block("PLSD", Le32(0) + Le32(8192) + Le32(0) + Filler(7) + Pattern(8191)))},
        {"PLSD RAM of 4096 bytes",
         Szx(kMachine48k, Block("PLSD", Le32(2) + Le32(unsigned(ZlibCompress(Pattern(4096)).size())) + Le32(0) +
                                            Filler(7) + ZlibCompress(Pattern(4096))))},
    };
}

// Each file is read twice: once by the reader alone, and once by the full load the window uses.
// Neither may give a file type. Only damaged zlib data may show its one message.
TEST(SzxFile, MalformedFilesFailCleanly)
{
    for (const FailCase& c : FailCases()) {
        SCOPED_TRACE(c.label);
        ReaderRun run;
        RunReader(run, c.file, "snap.szx");
        EXPECT_EQ(run.fileTypeId, 0);
        if (c.inflateMessage) {
            EXPECT_EQ(run.messageCount, 1);
            EXPECT_EQ(run.message, "Uncompressing error!");
        } else {
            EXPECT_EQ(run.messageCount, 0) << run.message;
        }
        // A load with the window's sequence ends with an empty list.
        Loaded loaded;
        LoadInto(loaded, c.file, "snap.szx");
        EXPECT_EQ(loaded.fileTypeId, 0);
        EXPECT_EQ(loaded.doc.BlockCount(), 0);
    }
}

// Fixed heads of the block kinds: a body shorter than its head fails the
// block, even when the next block's bytes follow.
TEST(SzxFile, BodiesShorterThanTheirHeadFail)
{
    // Gives each kind's fixed head length. Every body from 0 bytes up to one short of that length
    // must fail.
    const std::pair<const char*, std::size_t> heads[] = {
        {"CRTR", 36}, {"Z80R", 37}, {"SPCR", 8},  {"RAMP", 3}, {"AY", 18},   {"MFCE", 2}, {"USPE", 1},
        {"DRUM", 1},  {"TAPE", 28}, {"MDRV", 12}, {"DSK", 7},  {"KEYB", 5},  {"JOY", 6},  {"IF2R", 4},
        {"AMXM", 7},  {"ROM", 6},   {"IF1", 40},  {"ZXPR", 2}, {"+3", 2},    {"SCLD", 2}, {"B128", 10},
        {"BDSK", 7},  {"GS", 46},   {"GSRP", 3},  {"ATRP", 3}, {"CFRP", 3},  {"COVX", 4}, {"ZXCF", 4},
        {"PLSD", 19}, {"PDSK", 7},  {"ZXAT", 8},  {"DOCK", 3}, {"PLTT", 66},
    };
    // Three more blocks follow every short body, so a reader that ignored the stored length would
    // find bytes and could read on into them.
    const Bytes next = Block("ZXPR", Le16(1)) + Block("SIDE", {}) + Block("SIDE", {});
    for (const auto& [id, head] : heads)
        for (std::size_t n = 0; n < head; ++n) {
            SCOPED_TRACE(std::string(id) + " of " + std::to_string(n) + " bytes");
            ReaderRun run;
            RunReader(run, Szx(kMachine48k, Block(id, Filler(n)) + next), "snap.szx");
            EXPECT_EQ(run.fileTypeId, 0);
        }
}

// A file of many kinds, compressed and stored; every block boundary noted.
// Compressed parts hold little so the many cuts after them stay quick.
Bytes RichFile(std::set<std::size_t>& boundaries, std::pair<std::size_t, std::size_t>& bulk)
{
    // Mixes stored and compressed blocks across many kinds, ending with an unknown block. The
    // compressed data is mostly Filler, so inflating it after each cut stays quick.
    const Bytes blocks[] = {
        Block("CRTR", Field("lumen", 32) + Le16(1) + Le16(0) + Text("custom")),
        // Early, so the many cuts inside it have little before them to read.
        Ramp(2, Pattern(kPage, 2), false),
        Block("Z80R", Z80RegistersBody()),
        Block("SPCR", Bytes{1, 0x13, 0, 7} + Filler(4)),
        Ramp(5, PageOf(5), true),
        Ramp(0, PageOf(0), true),
        Ramp(3, PageOf(3), true),
        Block("AY", Bytes{0, 1} + Filler(16)),
        Block("KEYB", Le32(1) + Bytes{2}),
        Block("JOY", Le32(0) + Bytes{0, 1}),
        Block("TAPE", Le16(1) + Le16(3) + Le32(5000) + Le32(unsigned(ZlibCompress(Filler(5000, 9)).size())) +
                          Field("tzx", 16) + ZlibCompress(Filler(5000, 9))),
        Block("MFCE", Bytes{1, 2} + ZlibCompress(Filler(8192, 1))),
        Block("PLSD", Le32(0) + Le32(16) + Le32(0) + Filler(7) + Pattern(16)),
        Block("GS", Bytes{0} + Filler(9) + Bytes{0x40} + Filler(35) + Pattern(30)),
        Block("DOCK", Le16(5) + Bytes{0} + ZlibCompress(Filler(8192, 2))),
        Block("PLTT", Bytes{1, 0} + Pattern(64)),
        Block("ABCD", Pattern(5)),
    };
    // Starts from the 8-byte header alone. That size is not added to the boundaries, so a cut
    // right after the header must fail, as "nothing after the file header" does.
    Bytes file = Szx(2, {});
    for (const Bytes& block : blocks) {
        file = file + block;
        // Records the size after each block, so a cut ends exactly on a block end only at these
        // sizes.
        boundaries.insert(file.size());
    }
    // The stored page's bytes, where every cut is the same case.
    const std::size_t page = Szx(2, {}).size() + blocks[0].size() + 8 + 3;
    // Keeps a 16-byte margin at each end of the page data, so cuts near its edges are all still
    // tried.
    bulk = {page + 16, page + kPage - 16};
    return file;
}

TEST(SzxFile, EveryCutEitherLoadsOrFailsCleanly)
{
    std::set<std::size_t> boundaries;
    std::pair<std::size_t, std::size_t> bulk;
    const Bytes file = RichFile(boundaries, bulk);
    ReaderRun full;
    RunReader(full, file, "snap.szx");
    ASSERT_EQ(full.fileTypeId, kFileSzx);
    int messages = 0;
    LoadFeedback feedback;
    feedback.showMessages = true;
    // Counts any message the load shows; the final check expects none across all the cuts.
    feedback.showMessage = [&messages](const std::string&) { ++messages; };
    const Settings settings;
    for (std::size_t size = 0; size <= file.size(); ++size) {
        // Inside the stored page every cut fails in the same way, so only sizes divisible by 97
        // are tried there.
        if (size > bulk.first && size < bulk.second && size % 97 != 0) continue;
        TSpectrumFile doc;
        // Loads only the first size bytes of the file, through the same path a window load takes.
        const int id =
            LoadDocument(doc, std::span<const std::uint8_t>(file.data(), size), "snap.szx", 0, settings, feedback);
        // A file cut inside a block never loads; one cut between blocks does.
        ASSERT_EQ(id == kFileSzx, boundaries.contains(size)) << "cut at " << size;
    }
    EXPECT_EQ(messages, 0);
}

// One machine's bank case: the SPCR port values, the pages stored, the expected "Paged RAM banks"
// text, and the pages the joined block holds. The joined block's address defaults to 16384.
struct BankCase {
    int machine;
    std::uint8_t port7ffd, port1ffd;
    bool withSpcr;
    std::vector<int> pages;
    const char* banks;        // the "Paged RAM banks" row, or nothing
    std::vector<int> joined;  // the pages of the joined block, in order
    std::int64_t address = 16384;
};

TEST(SzxFile, BankMapPerMachine)
{
    // Page lists for 8, 64, 32 and 16 pages; the larger machines index their paged bank from
    // these.
    const std::vector<int> pages128 = {0, 1, 2, 3, 4, 5, 6, 7};
    std::vector<int> pages1024;
    for (int p = 0; p < 64; ++p) pages1024.push_back(p);
    const std::vector<int> pages512(pages1024.begin(), pages1024.begin() + 32);
    const std::vector<int> pagesScorpion(pages1024.begin(), pages1024.begin() + 16);
    // Machine 2 with 7FFDh 3 maps RAM 3 at C000h and joins 5, 2, 3. Machines 5 and 6 with a
    // nonzero 1FFDh map RAM from 0000h, so the joined block starts at address 0. 7FFDh C2h on
    // machine 13 gives 2 from bits 0 to 2, plus 24 from bits 6 and 7, which is 26.
    const BankCase cases[] = {
        {1, 0, 0, true, {5, 2, 0}, "0000h:ROM;  4000h:RAM 5;  8000h:RAM 2;  C000h:RAM 0", {5, 2, 0}},
        {15, 7, 0, true, {5, 2, 0}, "0000h:ROM;  4000h:RAM 5;  8000h:RAM 2;  C000h:RAM 0", {5, 2, 0}},
        {2, 3, 0, true, pages128, "0000h:ROM;  4000h:RAM 5;  8000h:RAM 2;  C000h:RAM 3", {5, 2, 3}},
        {2, 0, 0, false, pages128, "0000h:ROM;  4000h:RAM 5;  8000h:RAM 2;  C000h:RAM 0", {5, 2, 0}},
        {3, 4, 0, true, pages128, "0000h:ROM;  4000h:RAM 5;  8000h:RAM 2;  C000h:RAM 4", {5, 2, 4}},
        {16, 6, 0, true, pages128, "0000h:ROM;  4000h:RAM 5;  8000h:RAM 2;  C000h:RAM 6", {5, 2, 6}},
        {4, 1, 0, true, pages128, "0000h:ROM;  4000h:RAM 5;  8000h:RAM 2;  C000h:RAM 1", {5, 2, 1}},
        {5, 0, 1, true, pages128, "0000h:RAM 0;  4000h:RAM 1;  8000h:RAM 2;  C000h:RAM 3", {0, 1, 2, 3}, 0},
        {6, 0, 7, true, pages128, "0000h:RAM 4;  4000h:RAM 7;  8000h:RAM 6;  C000h:RAM 3", {4, 7, 6, 3}, 0},
        {7, 7, 0, true, pages128, "0000h:ROM;  4000h:RAM 5;  8000h:RAM 2;  C000h:RAM 7", {5, 2, 7}},
        {8, 7, 0, true, {5, 2, 0}, "0000h:ROM;  4000h:RAM 5;  8000h:RAM 2;  C000h:RAM 0", {5, 2, 0}},
        {9, 0, 0, true, {5, 2, 0}, "0000h:ROM;  4000h:RAM 5;  8000h:RAM 2;  C000h:RAM 0", {5, 2, 0}},
        {12, 0, 0, true, {5, 2, 0}, "0000h:ROM;  4000h:RAM 5;  8000h:RAM 2;  C000h:RAM 0", {5, 2, 0}},
        {10, 1, 0x10, true, pagesScorpion, "0000h:ROM;  4000h:RAM 5;  8000h:RAM 2;  C000h:RAM 9", {5, 2, 9}},
        {13, 0xC2, 0, true, pages512, "0000h:ROM;  4000h:RAM 5;  8000h:RAM 2;  C000h:RAM 26", {5, 2, 26}},
        // Bits 0 to 2, 6 and 7, then 5: 1 + 24 + 32.
        {14, 0xE1, 0xFF, true, pages1024, "0000h:ROM;  4000h:RAM 5;  8000h:RAM 2;  C000h:RAM 57", {5, 2, 57}},
        // A bank whose page is missing joins nothing, but the map is still shown.
        {2, 3, 0, true, {5, 2, 0}, "0000h:ROM;  4000h:RAM 5;  8000h:RAM 2;  C000h:RAM 3", {}},
        {11, 0, 0, true, {0, 1, 2, 3, 4, 5, 6, 7, 8}, nullptr, {}},
    };
    for (const BankCase& c : cases) {
        SCOPED_TRACE("machine " + std::to_string(c.machine) + ", 7FFDh " + std::to_string(c.port7ffd));
        // The SPCR body is border 0, then the 7FFDh and 1FFDh values, FEh value 0 and 4 unused
        // bytes. Without SPCR, machine 2 still maps RAM 0 at C000h.
        Bytes blocks = c.withSpcr ? Block("SPCR", Bytes{0, c.port7ffd, c.port1ffd, 0} + Filler(4)) : Bytes{};
        // Each page is stored compressed and filled with its own number, so the joined data shows
        // which page went where.
        for (int page : c.pages) blocks = blocks + Ramp(page, PageOf(page), true);
        ReaderRun run;
        RunReader(run, Szx(c.machine, blocks), "snap.szx");
        ASSERT_EQ(run.fileTypeId, kFileSzx);
        const int banks = RowOfKind(run.doc, commonrambankinfo);
        // A null banks text means the machine must show no bank map row.
        if (!c.banks) {
            EXPECT_EQ(banks, -1);
        } else {
            ASSERT_GE(banks, 0);
            EXPECT_EQ(run.doc.GetInfo(banks), c.banks);
        }
        const int joined = RowOfKind(run.doc, standardblock);
        // An empty joined list means no standard block may be made, even when the map is shown.
        if (c.joined.empty()) {
            EXPECT_EQ(joined, -1);
        } else {
            ASSERT_GE(joined, 0);
            EXPECT_EQ(run.doc.GetAddress(joined, false), c.address);
            Bytes expected;
            for (int page : c.joined) expected = expected + PageOf(page);
            EXPECT_EQ(DataOf(run.doc, joined), expected);
        }
        // The page rows stay.
        for (int page : c.pages) EXPECT_GE(RowOfKind(run.doc, RamPageKind(page)), 0) << page;
        // The third port is EFF7h on the Pentagon 1024 only.
        if (c.withSpcr) {
            EXPECT_GE(RowOfKind(run.doc, c.machine == 14 ? outeff7info : out1ffdinfo), 0);
        }
    }
}

// On machine 0, page 5 is joined into one 16384-byte standard block at 16384. The page 5 row is
// removed, and no bank map is shown.
TEST(SzxFile, SixteenKMachineJoinsPageFive)
{
    const Bytes page = Pattern(kPage, 3);
    ReaderRun run;
    RunReader(run, Szx(0, Block("SPCR", Bytes{0, 7, 0, 0} + Filler(4)) + Ramp(5, page, true)), "snap.szx");
    ASSERT_EQ(run.fileTypeId, kFileSzx);
    EXPECT_EQ(RowOfKind(run.doc, rampage5block), -1);
    EXPECT_EQ(RowOfKind(run.doc, commonrambankinfo), -1);
    const int joined = RowOfKind(run.doc, standardblock);
    ASSERT_GE(joined, 0);
    EXPECT_EQ(RowText(run.doc, joined), "  Standard data||16384");
    EXPECT_EQ(run.doc.GetAddress(joined, false), 16384);
    EXPECT_EQ(DataOf(run.doc, joined), page);
    // Searching again from just after the joined row finds no second standard block.
    EXPECT_EQ(RowOfKind(run.doc, standardblock, joined + 1), -1);

    // Without page 5 nothing is joined.
    RunReader(run, Szx(0, Block("SIDE", {})), "snap.szx");
    ASSERT_EQ(run.fileTypeId, kFileSzx);
    EXPECT_EQ(RowOfKind(run.doc, standardblock), -1);
}

Bytes BytesOf(const Inflated& inflated)
{
    // Copies the inflated bytes into a Bytes value so they can be compared with the source data.
    const auto bytes = inflated.data.bytes();
    return Bytes(bytes.begin(), bytes.end());
}

// InflateZlibExact needs exactly the size given, so one byte less or more is WrongSize.
// InflateZlib takes the size as a maximum, so data larger than it is refused.
TEST(Inflate, SizesAreBounded)
{
    const Bytes data = Pattern(10000);
    const Bytes z = ZlibCompress(data);
    EXPECT_EQ(BytesOf(InflateZlibExact(z, 10000)), data);
    EXPECT_EQ(InflateZlibExact(z, 9999).status, InflateStatus::WrongSize);
    EXPECT_EQ(InflateZlibExact(z, 10001).status, InflateStatus::WrongSize);
    EXPECT_EQ(BytesOf(InflateZlib(z, 10000)), data);
    EXPECT_EQ(InflateZlib(z, 9999).status, InflateStatus::WrongSize);

    // Data far beyond the first buffer is inflated in growing passes, and
    // still refused one byte above the cap.
    const Bytes big = Pattern(std::size_t(3) << 20);
    // The data is 3 MiB, far larger than a first output buffer, so several growing passes are
    // needed.
    const Bytes bigZ = ZlibCompress(big);
    EXPECT_EQ(BytesOf(InflateZlib(bigZ, big.size())), big);
    EXPECT_EQ(InflateZlib(bigZ, big.size() - 1).status, InflateStatus::WrongSize);

    // Input that is not a zlib stream gives BadData from both calls, not WrongSize.
    EXPECT_EQ(InflateZlib(Text("not a zlib stream"), 1000).status, InflateStatus::BadData);
    EXPECT_EQ(InflateZlibExact(Text("not a zlib stream"), 5).status, InflateStatus::BadData);
    // An empty stream asked for exactly 0 bytes inflates without error.
    EXPECT_TRUE(InflateZlibExact(ZlibCompress({}), 0).ok());

    // No stream gives more than 1032 bytes per stored byte; a size beyond
    // that is refused without trying.
    EXPECT_EQ(InflateCap(10, 1'000'000), 10320u);
    EXPECT_EQ(InflateCap(10, 5000), 5000u);
    const Bytes zeros = ZlibCompress(Bytes(1'000'000, 0));
    // A million zeros compress small, yet still fall within the cap. Asking one byte above the cap
    // is refused as WrongSize.
    EXPECT_LE(std::size_t(1'000'000), zeros.size() * kMaxInflateRatio);
    EXPECT_EQ(InflateZlibExact(zeros, zeros.size() * kMaxInflateRatio + 1).status, InflateStatus::WrongSize);
}

// The files the manifest marks as malformed.
std::set<std::string> NegativeFiles(const fs::path& corpus)
{
    // Reads only "szx/" manifest lines and takes the name between that prefix and the first tab. A
    // name starting "invalid-", or a line with a NEGATIVE column, marks a file the reader must
    // refuse.
    std::set<std::string> names;
    for (const std::string& line : FileLines(corpus / "MANIFEST.tsv")) {
        if (!line.starts_with("szx/")) continue;
        const auto tab = line.find('\t');
        const std::string name = line.substr(4, tab - 4);
        if (name.starts_with("invalid-") || line.find("\tNEGATIVE") != std::string::npos) names.insert(name);
    }
    return names;
}

// The peer's machine name for each of ours.
const std::map<std::string, std::string> kPeerMachines = {
    {"Spectrum 16k", "Spectrum 16K"},          {"Spectrum 48k", "Spectrum 48K"},
    {"Spectrum 128k", "Spectrum 128K"},        {"Spectrum +2", "Spectrum +2"},
    {"Spectrum +2A", "Spectrum +2A"},          {"Spectrum +3", "Spectrum +3"},
    {"Pentagon 128k", "Pentagon 128K"},        {"Timex Sinclair TC2048", "Timex TC2048"},
    {"Scorpion ZS-256", "Scorpion ZS 256"},    {"Spectrum SE", "Spectrum SE"},
    {"Timex Sinclair TS2068", "Timex TS2068"},
};

// Returns the info of the first szxswitch row whose name, after two leading spaces, matches. It
// returns empty text when there is none.
std::string SwitchValue(const TSpectrumFile& doc, std::string_view name)
{
    for (int i = 0; i < doc.BlockCount(); ++i)
        if (doc.GetKind(i) == szxswitch && doc.GetName(i) == "  " + std::string(name)) return doc.GetInfo(i);
    return {};
}

// Every memory part the peer hashes, under the peer's name.
std::map<std::string, Bytes> OurMemory(const TSpectrumFile& doc)
{
    // Keys each memory part by the peer's name. RAM pages use their page number. Timex pages use
    // the row's values for writable, bank and page, so "Yes", "DOCK bank", "4" becomes
    // dock_ram_page_4.
    std::map<std::string, Bytes> parts;
    for (int i = 0; i < doc.BlockCount(); ++i) {
        const int kind = doc.GetKind(i);
        if (const int page = RamPageOfKind(kind); page >= 0) {
            parts["ram_page_" + std::to_string(page)] = DataOf(doc, i);
        } else if (kind == szxtimexrampage) {
            const auto v = ValuesOf(doc, i);  // writable, bank, page
            parts[std::string(v.at(1) == "DOCK bank" ? "dock" : "exrom") +
                  (v.at(0) == "Yes" ? "_ram_page_" : "_rom_page_") + v.at(2)] = DataOf(doc, i);
        } else if (kind == szxinterface2block) {
            parts["Interface_II_rom"] = DataOf(doc, i);
        } else if (kind == szxmultifaceblock) {
            parts["multiface_ram"] = DataOf(doc, i);
        } else if (kind == szxplusdinfo) {
            parts["plusd_ram"] = DataOf(doc, i);
        }
    }
    // The 16K machine's page 5 is joined and its row gone.
    const int joined = RowOfKind(doc, standardblock);
    // Only a joined block of exactly one page stands for page 5, and only when no page 5 row
    // remains.
    if (!parts.contains("ram_page_5") && joined >= 0 && doc.GetLength(joined) == std::int64_t(kPage))
        parts["ram_page_5"] = DataOf(doc, joined);
    return parts;
}

// Files whose AF and AF' the first peer shows with their bytes swapped
// (its fix-up for an old writer); the second peer reads them as we do.
const std::set<std::string> kAfSwappedByPeer = {"libspectrum-empty.szx"};

void CompareWithDump(const TSpectrumFile& doc, const std::vector<std::string>& lines, bool afSwapped)
{
    // DumpFields gives the peer's fields by name. For files in kAfSwappedByPeer, AF and AF' have
    // their bytes swapped back, so A1F1h is compared as F1A1h.
    auto dump = DumpFields(lines);
    if (afSwapped) {
        for (const char* key : {"AF", "AF'"}) {
            const unsigned af = Hex(dump.at(key));
            char swapped[8];
            std::snprintf(swapped, sizeof swapped, "%04X", (af & 0xFF) << 8 | af >> 8);
            dump[key] = swapped;
        }
    }
    // Our machine name comes from the hardware type row and must map to the peer's name through
    // kPeerMachines.
    const std::string machine = ValuesOf(doc, RowOfKind(doc, hardwaretype)).at(0);
    EXPECT_EQ(kPeerMachines.at(machine), dump.at("machine"));

    // The peer shows its defaults for the state a file does not hold.
    if (const int first = RowOfKind(doc, reg1info); first >= 0) {
        TSpectrumFile peer;
        // Builds register rows from the peer's values in a separate document, then compares them
        // row by row with ours, starting at our first register row.
        peer.AddRegisterRows(RegistersOfDump(dump));
        for (int k = 0; k < peer.BlockCount(); ++k) EXPECT_EQ(doc.GetInfo(first + k), peer.GetInfo(k));
        EXPECT_EQ(SwitchValue(doc, "Cycles start"), dump.at("tstates"));
        EXPECT_EQ(SwitchValue(doc, "Last instruction EI?"), dump.at("last instruction EI") == "1" ? "Yes" : "No");
        EXPECT_EQ(SwitchValue(doc, "Last instruction HALT?"), dump.at("halted") == "1" ? "Yes" : "No");
        // Only MEMPTR's low byte is shown, so the peer's value is masked to 8 bits.
        EXPECT_EQ(SwitchValue(doc, "bit x,(hl) register"), std::to_string(Hex(dump.at("meptr")) & 0xFF));
    }
    if (const int border = RowOfKind(doc, borderinfo); border >= 0) {
        // The peer keeps one port FEh value, its border bits from the border byte.
        const unsigned ula = Hex(dump.at("ULA"));
        EXPECT_EQ(unsigned(std::stoi(ValuesOf(doc, border).at(0))), ula & 7);
        EXPECT_EQ(Hex(ValuesOf(doc, RowOfKind(doc, szxoutfeinfo)).at(0)) & 0xF8, ula & 0xF8);
        // The 7FFDh check is skipped for 16K, 48K and Timex machines; 1FFDh is checked only for
        // the +2A and +3.
        if (machine != "Spectrum 16k" && machine != "Spectrum 48k" && !machine.starts_with("Timex")) {
            EXPECT_EQ(Hex(ValuesOf(doc, RowOfKind(doc, out7ffdinfo)).at(0)), Hex(dump.at("128 mem")));
        }
        if (machine == "Spectrum +2A" || machine == "Spectrum +3") {
            EXPECT_EQ(Hex(ValuesOf(doc, RowOfKind(doc, out1ffdinfo)).at(0)), Hex(dump.at("+3 mem")));
        }
    }
    if (const int ay = RowOfKind(doc, ayregsinfo); ay >= 0) {
        std::string ours;
        // Our AY register values are joined with single spaces, the layout of the peer's line.
        for (const std::string& v : ValuesOf(doc, ay)) ours += (ours.empty() ? "" : " ") + v;
        EXPECT_EQ(ours, dump.at("AY registers"));
        EXPECT_EQ(SwitchValue(doc, "Selected AY register"), std::to_string(Hex(dump.at("AY"))));
    }

    // Takes every dump line holding both " size: " and "sha1: ". The text before " size: " is the
    // part name, and the text after "sha1: " is its hash.
    std::map<std::string, std::string> hashes;
    for (const std::string& line : lines)
        if (const auto at = line.find(" size: "); at != std::string::npos && line.find("sha1: ") != std::string::npos)
            hashes[line.substr(0, at)] = line.substr(line.find("sha1: ") + 6);
    const auto ours = OurMemory(doc);
    for (const auto& [part, hash] : hashes) {
        // Interfaces the format names no block for (DivIDE, DivMMC, Opus).
        if (part.ends_with("_eprom") || part == "opus_ram") continue;
        ASSERT_TRUE(ours.contains(part)) << part;
        EXPECT_EQ(Sha1Hex(ours.at(part)), hash) << part;
    }
    // The check also runs the other way: every part we produce must be one the peer hashes.
    for (const auto& [part, bytes] : ours) EXPECT_TRUE(hashes.contains(part)) << part;
}

TEST(SzxCorpus, LoadsAndAgreesWithPeers)
{
    const fs::path corpus = CorpusDir();
    // Without a corpus directory holding szx files, the test is skipped rather than failed.
    if (corpus.empty() || !fs::is_directory(corpus / "szx")) GTEST_SKIP() << "no corpus";
    const std::set<std::string> negative = NegativeFiles(corpus);
    int compared = 0, rejected = 0;
    for (const auto& entry : fs::directory_iterator(corpus / "szx")) {
        const fs::path path = entry.path();
        if (path.extension() != ".szx") continue;
        const std::string name = path.filename().string();
        SCOPED_TRACE(name);
        const Bytes bytes = FileBytes(path);
        Loaded loaded;
        LoadInto(loaded, bytes, name);
        // A negative file must give no type, no message and no rows.
        if (negative.contains(name)) {
            EXPECT_EQ(loaded.fileTypeId, 0);
            EXPECT_EQ(loaded.message, "");
            EXPECT_EQ(loaded.doc.BlockCount(), 0);
            ++rejected;
            continue;
        }
        ASSERT_EQ(loaded.fileTypeId, kFileSzx) << loaded.message;
        // The reader's own rows, before expansion splits the memory.
        ReaderRun run;
        RunReader(run, bytes, name);
        ASSERT_EQ(run.fileTypeId, kFileSzx);
        CompareWithDump(run.doc, FileLines(path.string() + ".snapdump.txt"), kAfSwappedByPeer.contains(name));
        // The version row is checked only when the info dump names a version.
        const auto info = DumpFields(FileLines(path.string() + ".snapinfo.txt"));
        if (info.contains("Version")) {
            EXPECT_EQ(ValuesOf(run.doc, RowOfKind(run.doc, commonversioninfo)).at(0), info.at("Version"));
        }
        ++compared;
    }
    // Every negative file in the manifest must have been met and refused, and at least 50 files
    // must have been compared.
    EXPECT_EQ(rejected, int(negative.size()));
    EXPECT_GE(compared, 50);
}

}  // namespace
}  // namespace lumenprobe
