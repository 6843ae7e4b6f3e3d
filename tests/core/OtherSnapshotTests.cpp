// The single-image snapshot formats SP, SEM, SIT, SNP, ACH, ZX, PRG and RAW:
// one fixture per format with a distinct value in every register, the
// variants of their flag fields, truncated and wrong-size files, and the
// shared corpus.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "Sha1.h"
#include "TapeReaderTestSupport.h"
#include "document/FileTypes.h"

namespace lumenprobe {
namespace {

using namespace test;
namespace fs = std::filesystem;

// The register rows of the fixtures' common register set: A 11h, F 22h,
// BC 3344h, DE 5566h, HL 7788h, A' 99h, F' AAh, BC' BBCCh, DE' DDEEh,
// HL' F0E1h, I 3Fh, R 2Dh, IX 1234h, IY 5C3Ah, SP 8000h, PC 6000h.
const std::string kReg1 = "86|3|  Registers|A :11  F :22  BC :3344  DE :5566  HL :7788||";
const std::string kReg2 = "87|3|  Registers|A\xB4:99  F\xB4:AA  BC\xB4:BBCC  DE\xB4:DDEE  HL\xB4:F0E1||";
const std::string kReg3 = "88|3|  Registers|I :3F  R :2D  IX :1234  IY :5C3A  SP :8000||";
const std::string kPc = "89|3|  Program counter|PC:6000||";

std::string ImRow(int mode) { return "90|3|  Interrupt mode|IM:" + std::to_string(mode) + "||"; }
std::string Iff1Row(int v) { return "91|3|  Interrupt flipflop 1|IFF1:" + std::to_string(v) + "||"; }
std::string Iff2Row(int v) { return "92|3|  Interrupt flipflop 2|IFF2:" + std::to_string(v) + "||"; }
std::string MemoryRow(int number, std::size_t length)
{
    return "18|" + std::to_string(number) + "|  Standard data||" + std::to_string(length) + "|";
}

// Memory whose bytes differ from their neighbours, so a block taken from
// the wrong offset shows.
Bytes Pattern(std::size_t n)
{
    Bytes bytes(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = std::uint8_t(i * 31 + (i >> 8) + 7);
    return bytes;
}

Bytes First(const Bytes& bytes, std::size_t n) { return Bytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(n)); }

void Put16Be(Bytes& bytes, std::size_t at, unsigned v)
{
    bytes[at] = std::uint8_t(v >> 8);
    bytes[at + 1] = std::uint8_t(v);
}
void Put16Le(Bytes& bytes, std::size_t at, unsigned v)
{
    bytes[at] = std::uint8_t(v);
    bytes[at + 1] = std::uint8_t(v >> 8);
}

// The last row, which every reader makes the memory image, checked against
// the bytes it must hold and the address they load to.
void ExpectMemory(const TSpectrumFile& doc, const Bytes& memory, std::int64_t address)
{
    const int last = doc.BlockCount() - 1;
    ASSERT_GE(last, 0);
    EXPECT_EQ(doc.GetKind(last), standardblock);
    EXPECT_EQ(doc.GetAddress(last, false), address);
    EXPECT_EQ(DataOf(doc, last), memory);
}

bool AnyRowHasData(const TSpectrumFile& doc)
{
    for (int i = 0; i < doc.BlockCount(); ++i)
        if (!doc.GetData(i).empty()) return true;
    return false;
}

// A file that must not load: no id, and the reader's message (or none).
void ExpectFails(const Bytes& bytes, std::string_view name, const std::string& message, const char* what)
{
    ReaderRun run;
    RunReader(run, bytes, name);
    EXPECT_EQ(run.fileTypeId, kFileUnknown) << what;
    EXPECT_EQ(run.message, message) << what;
    EXPECT_EQ(run.messageCount, message.empty() ? 0 : 1) << what;
}

const std::string kUnexpectedEnd = "Unexpected end of file!";

// ---------------------------------------------------------------- SP

struct SpFields {
    std::string signature = "SP";
    unsigned length = 49152;
    unsigned start = 0x4000;
    std::uint8_t border = 5;
    unsigned flags = 0x23;  // IFF1, interrupt mode 2, flashing
};

Bytes SpHeader(const SpFields& f = {})
{
    return Text(f.signature) + Le16(f.length) + Le16(f.start) +   // signature, memory length, start
           Le16(0x3344) + Le16(0x5566) + Le16(0x7788) +          // BC, DE, HL
           Le16(0x1122) + Le16(0x1234) + Le16(0x5C3A) +          // AF (A high), IX, IY
           Le16(0xBBCC) + Le16(0xDDEE) + Le16(0xF0E1) +          // BC', DE', HL'
           Le16(0x99AA) + Bytes{0x2D, 0x3F} +                    // AF', R, I
           Le16(0x8000) + Le16(0x6000) +                         // SP, PC
           Le16(0xFFFF) + Bytes{f.border, 0xFF} + Le16(f.flags);  // not interpreted, border, not interpreted, flags
}

TEST(SpFile, RowsAndMemory)
{
    const Bytes memory = Pattern(49152);
    ReaderRun run;
    RunReader(run, SpHeader() + memory, "s.sp");
    ASSERT_EQ(run.fileTypeId, kFileSp) << run.message;
    EXPECT_EQ(run.messageCount, 0);
    EXPECT_EQ(run.doc.GetInfo(0), "SPECTRUM snapshot files ");
    EXPECT_EQ(BriefBlockRows(run.doc),
              (std::vector<std::string>{kReg1, kReg2, kReg3, kPc, ImRow(2), Iff1Row(1), Iff2Row(0),
                                        "103|4|  Hardware type|48k||", "93|5|  Border colour|5||",
                                        "109|6|  Flashing?|Yes||", MemoryRow(7, 49152)}));
    ExpectMemory(run.doc, memory, 0x4000);
}

TEST(SpFile, SixteenKImageAtItsStartAddress)
{
    const Bytes memory = Pattern(16384);
    ReaderRun run;
    RunReader(run, SpHeader({.length = 16384, .start = 0x8000}) + memory, "s.sp");
    ASSERT_EQ(run.fileTypeId, kFileSp) << run.message;
    const auto rows = BriefBlockRows(run.doc);
    ASSERT_EQ(rows.size(), 11u);
    EXPECT_EQ(rows[7], "103|4|  Hardware type|16k||");
    EXPECT_EQ(rows[10], MemoryRow(7, 16384));
    ExpectMemory(run.doc, memory, 0x8000);
}

TEST(SpFile, FlagsWord)
{
    struct Case {
        unsigned flags;
        int im, iff1, iff2;
        const char* flashing;
    } cases[] = {
        {0x0000, 1, 0, 0, "No"},  {0x0001, 1, 1, 0, "No"}, {0x0004, 1, 0, 1, "No"},  {0x0002, 2, 0, 0, "No"},
        {0x0008, 0, 0, 0, "No"},  {0x000A, 0, 0, 0, "No"},  // bit 3 wins over bit 1
        {0x0020, 1, 0, 0, "Yes"}, {0xFF00, 1, 0, 0, "No"},  // the high byte means nothing
    };
    for (const Case& c : cases) {
        ReaderRun run;
        RunReader(run, SpHeader({.flags = c.flags}) + Pattern(49152), "s.sp");
        const auto rows = BriefBlockRows(run.doc);
        ASSERT_EQ(rows.size(), 11u) << c.flags;
        EXPECT_EQ(rows[4], ImRow(c.im)) << c.flags;
        EXPECT_EQ(rows[5], Iff1Row(c.iff1)) << c.flags;
        EXPECT_EQ(rows[6], Iff2Row(c.iff2)) << c.flags;
        EXPECT_EQ(rows[9], std::string("109|6|  Flashing?|") + c.flashing + "||") << c.flags;
    }
}

TEST(SpFile, MalformedFiles)
{
    const std::string badSize = "Bad RAM page size (must be 16k or 48k)!";
    struct Case {
        const char* what;
        Bytes bytes;
        std::string message;
    } cases[] = {
        {"empty", {}, kUnexpectedEnd},
        {"header cut", First(SpHeader(), 37), kUnexpectedEnd},
        {"signature", SpHeader({.signature = "Sp"}) + Pattern(49152), "Bad signature!"},
        {"signature before size", SpHeader({.signature = "PS", .length = 1}), "Bad signature!"},
        {"32K", SpHeader({.length = 32768}) + Pattern(32768), badSize},
        {"no memory", SpHeader({.length = 0}), badSize},
        {"48K cut", SpHeader() + Pattern(49151), kUnexpectedEnd},
        {"16K cut", SpHeader({.length = 16384}) + Pattern(16383), kUnexpectedEnd},
    };
    for (const Case& c : cases) ExpectFails(c.bytes, "s.sp", c.message, c.what);
}

TEST(SpFile, NoMessageUnlessAsked)
{
    TSpectrumFile doc;
    LoadFeedback feedback;
    int shown = 0;
    feedback.showMessage = [&shown](const std::string&) { ++shown; };
    const Bytes bytes = SpHeader({.length = 32768});
    EXPECT_EQ(LoadDocument(doc, bytes, "s.sp", 0, Settings{}, feedback), kFileUnknown);
    EXPECT_EQ(shown, 0);
}

// ---------------------------------------------------------------- SEM

Bytes SemRegisters()
{
    return Bytes{0x22, 0x11} + Le16(0x3344) + Le16(0x5566) + Le16(0x7788) +  // F, A, BC, DE, HL
           Bytes{0xAA, 0x99} + Le16(0xBBCC) + Le16(0xDDEE) + Le16(0xF0E1) +  // F', A', BC', DE', HL'
           Le16(0x6000) + Le16(0x8000) + Le16(0x1234) + Le16(0x5C3A) +      // PC, SP, IX, IY
           Le16(0xFF3F) + Le16(0xFF2D) +                                    // I, R: the low bytes count
           Le16(0xFF01) + Le16(0xFF00) + Le16(0xFF02);                      // IFF1, IFF2, interrupt mode
}

Bytes SemFile(const Bytes& memory, std::string_view signature = "\x05SPEC1")
{
    return Text(signature) + memory + SemRegisters() +  // signature, 4000h-FFFFh, registers
           Le16(23296) + Le16(201) +                   // POKE 23296,201
           Le16(3);                                    // speed factor
}

TEST(SemFile, RowsAndMemory)
{
    const Bytes memory = Pattern(49152);
    ReaderRun run;
    RunReader(run, SemFile(memory), "s.sem");
    ASSERT_EQ(run.fileTypeId, kFileSem) << run.message;
    EXPECT_EQ(BriefBlockRows(run.doc),
              (std::vector<std::string>{kReg1, kReg2, kReg3, kPc, ImRow(2), Iff1Row(1), Iff2Row(0),
                                        "106|4|  POKE 23296 , 201|||", "107|5|  Speed factor|3||",
                                        MemoryRow(6, 49152)}));
    ExpectMemory(run.doc, memory, 16384);
}

TEST(SemFile, MalformedFiles)
{
    const Bytes good = SemFile(Pattern(49152));
    struct Case {
        const char* what;
        Bytes bytes;
        std::string message;
    } cases[] = {
        {"empty", {}, kUnexpectedEnd},
        {"signature cut", First(good, 5), kUnexpectedEnd},
        {"signature text", SemFile(Pattern(49152), "\x05SPEC2"), "Invalid header!"},
        {"signature byte", SemFile(Pattern(49152), "\x06SPEC1"), "Invalid header!"},
        {"memory cut", First(good, 6 + 49151), kUnexpectedEnd},
        {"registers cut", First(good, 6 + 49152 + 33), kUnexpectedEnd},
        {"POKE cut", First(good, 6 + 49152 + 34 + 3), kUnexpectedEnd},
        {"speed cut", First(good, good.size() - 1), kUnexpectedEnd},
    };
    for (const Case& c : cases) ExpectFails(c.bytes, "s.sem", c.message, c.what);
}

TEST(SemFile, MemoryShownBeforeMissingSpeedFactor)
{
    const Bytes memory = Pattern(49152);
    const Bytes good = SemFile(memory);
    ReaderRun run;
    RunReader(run, First(good, good.size() - 2), "s.sem");
    EXPECT_EQ(run.fileTypeId, kFileUnknown);
    EXPECT_EQ(run.message, kUnexpectedEnd);
    // The rows made before the failure stay in the document handed to the reader.
    const auto rows = BriefBlockRows(run.doc);
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows[7], "106|4|  POKE 23296 , 201|||");
    EXPECT_EQ(rows[8], MemoryRow(5, 49152));
    ExpectMemory(run.doc, memory, 16384);
}

// ---------------------------------------------------------------- SIT

Bytes SitFile(const Bytes& memory)
{
    return Le16(0x3344) + Le16(0x5566) + Le16(0x7788) + Bytes{0x22, 0x11} +  // BC, DE, HL, F, A
           Le16(0x1234) + Le16(0x5C3A) + Le16(0x8000) + Le16(0x6000) +      // IX, IY, SP, PC
           Bytes{0x2D, 0x3F} +                                              // R, I
           Le16(0xBBCC) + Le16(0xDDEE) + Le16(0xF0E1) + Bytes{0xAA, 0x99} +  // BC', DE', HL', F', A'
           Bytes{2, 6} +                                                    // interrupt mode, border
           memory;                                                          // 0000h-FFFFh
}

TEST(SitFile, RowsAndMemory)
{
    const Bytes memory = Pattern(65536);
    ReaderRun run;
    RunReader(run, SitFile(memory), "s.sit");
    ASSERT_EQ(run.fileTypeId, kFileSit) << run.message;
    EXPECT_EQ(BriefBlockRows(run.doc), (std::vector<std::string>{kReg1, kReg2, kReg3, kPc, ImRow(2),
                                                                  "93|4|  Border colour|6||", MemoryRow(5, 65536)}));
    ExpectMemory(run.doc, memory, 0);
}

TEST(SitFile, MalformedFiles)
{
    const Bytes good = SitFile(Pattern(65536));
    for (std::size_t size : {std::size_t(0), std::size_t(27), std::size_t(28), good.size() - 1})
        ExpectFails(First(good, size), "s.sit", kUnexpectedEnd, std::to_string(size).c_str());
}

// ---------------------------------------------------------------- SNP

Bytes SnpFile(const Bytes& memory, std::uint8_t iff2Byte = 1, std::uint8_t iff1Byte = 0)
{
    return memory +                                                         // 4000h-FFFFh
           Bytes{0x22, 0x11} + Le16(0xFFFF) +                               // F, A, not interpreted
           Le16(0x3344) + Le16(0x5566) + Le16(0x7788) +                     // BC, DE, HL
           Le16(0x6000) + Le16(0x8000) + Le16(0x1234) + Le16(0x5C3A) +      // PC, SP, IX, IY
           Bytes{iff2Byte, iff1Byte, 2, 0x2D, 0x3F} +                       // IFF2, IFF1 (0: on), IM, R, I
           Bytes{0xAA, 0x99} + Le16(0xBBCC) + Le16(0xDDEE) + Le16(0xF0E1);  // F', A', BC', DE', HL'
}

TEST(SnpFile, RowsAndMemory)
{
    const Bytes memory = Pattern(49152);
    ReaderRun run;
    RunReader(run, SnpFile(memory), "s.snp");
    ASSERT_EQ(run.fileTypeId, kFileSnp) << run.message;
    EXPECT_EQ(BriefBlockRows(run.doc), (std::vector<std::string>{kReg1, kReg2, kReg3, kPc, ImRow(2), Iff1Row(1),
                                                                  Iff2Row(0), MemoryRow(4, 49152)}));
    ExpectMemory(run.doc, memory, 16384);
}

TEST(SnpFile, InterruptFlagsAreStoredInverted)
{
    struct Case {
        std::uint8_t byte18, byte19;
        int iff2, iff1;
    } cases[] = {{0, 1, 1, 0}, {1, 0, 0, 1}, {0xFF, 0xFF, 0, 0}, {0, 0, 1, 1}};
    for (const Case& c : cases) {
        ReaderRun run;
        RunReader(run, SnpFile(Pattern(49152), c.byte18, c.byte19), "s.snp");
        const auto rows = BriefBlockRows(run.doc);
        ASSERT_EQ(rows.size(), 8u);
        EXPECT_EQ(rows[5], Iff1Row(c.iff1)) << int(c.byte19);
        EXPECT_EQ(rows[6], Iff2Row(c.iff2)) << int(c.byte18);
    }
}

TEST(SnpFile, MalformedFiles)
{
    const Bytes good = SnpFile(Pattern(49152));
    for (std::size_t size : {std::size_t(0), std::size_t(49151), std::size_t(49152), good.size() - 1})
        ExpectFails(First(good, size), "s.snp", kUnexpectedEnd, std::to_string(size).c_str());
}

// ---------------------------------------------------------------- ACH

Bytes AchHeader(std::uint8_t iff2 = 1)
{
    Bytes h(256, 0xEE);  // the bytes in between mean nothing
    // Each 8-bit register of the main set has a 32-bit slot.
    const std::pair<std::size_t, std::uint8_t> bytes[] = {
        {0, 0x11},   {4, 0x22},   {8, 0x33},   {12, 0x44},  {16, 0x55}, {20, 0x66},  // A, F, B, C, D, E
        {24, 0x77},  {28, 0x88},                                                   // H, L
        {148, 0x2D}, {156, 6},    {164, 2},    {190, 0x3F}, {191, iff2},            // R, border, IM, I, IFF2
        {236, 0x99}, {237, 0xAA}, {240, 0xBB}, {241, 0xCC},                        // A', F', B', C'
        {244, 0xDD}, {245, 0xEE}, {246, 0xF0}, {247, 0xE1},                        // D', E', H', L'
    };
    for (const auto& [at, v] : bytes) h[at] = v;
    Put16Le(h, 32, 0x6000);   // PC
    Put16Le(h, 40, 0x8000);   // SP
    Put16Le(h, 248, 0x1234);  // IX
    Put16Le(h, 252, 0x5C3A);  // IY
    return h;
}

TEST(AchFile, RowsAndMemory)
{
    const Bytes memory = Pattern(65536);
    ReaderRun run;
    RunReader(run, AchHeader() + memory, "s.ach");
    ASSERT_EQ(run.fileTypeId, kFileAch) << run.message;
    EXPECT_EQ(BriefBlockRows(run.doc),
              (std::vector<std::string>{kReg1, kReg2, kReg3, kPc, ImRow(2), Iff2Row(1), "93|4|  Border colour|6||",
                                        MemoryRow(5, 65536)}));
    ExpectMemory(run.doc, memory, 0);
}

TEST(AchFile, MalformedFiles)
{
    const Bytes good = AchHeader() + Pattern(65536);
    for (std::size_t size : {std::size_t(0), std::size_t(255), std::size_t(256), good.size() - 1})
        ExpectFails(First(good, size), "s.ach", kUnexpectedEnd, std::to_string(size).c_str());
}

// ---------------------------------------------------------------- ZX

struct ZxFields {
    std::size_t registerBytes = 202;
    std::uint8_t colour = 1;
    unsigned sound = 1;
    std::uint8_t halt0 = 0, halt1 = 0;
    unsigned im = 1;
};

// The register block; words are big-endian.
Bytes ZxRegisters(const ZxFields& f = {})
{
    Bytes b(f.registerBytes, 0);
    b[142] = 1;         // interrupts enabled
    b[145] = f.colour;  // colour mode
    const std::pair<std::size_t, unsigned> words[] = {
        {150, 0x3344}, {152, 0xBBCC}, {154, 0x5566}, {156, 0xDDEE},  // BC, BC', DE, DE'
        {158, 0x7788}, {160, 0xF0E1}, {162, 0x1234}, {164, 0x5C3A},  // HL, HL', IX, IY
        {180, 0x6000}, {184, 0x8000}, {186, f.sound},  {190, f.im},  // PC, SP, sound mode, IM
    };
    for (const auto& [at, v] : words) Put16Be(b, at, v);
    b[166] = 0x3F, b[167] = 0x2D;  // I, R
    b[171] = 0x99, b[173] = 0x11;  // A', A (each the low byte of a word)
    b[175] = 0xAA, b[177] = 0x22;  // F', F
    b[188] = f.halt0, b[189] = f.halt1;
    return b;
}

TEST(ZxFile, RowsAndMemory)
{
    const Bytes memory = Pattern(49284);
    for (const auto& [size, writer] : {std::pair<std::size_t, std::string>{194, "WinSpecEm"}, {202, "KGB"}}) {
        const Bytes bytes = memory + ZxRegisters({.registerBytes = size});
        ReaderRun run;
        RunReader(run, bytes, "s.zx");
        ASSERT_EQ(run.fileTypeId, kFileZx) << size;
        EXPECT_EQ(run.messageCount, 0);
        EXPECT_EQ(BriefRow(run.doc, 0), "125|1|FILE TYPE|KGB snapshot files ||");
        EXPECT_EQ(BriefRow(run.doc, 1), "126|2|FILE INFO|Format:" + writer + ",  CRC:" + CrcText(Crc32(bytes)) +
                                            ",  Size:" + std::to_string(bytes.size()) + "||");
        EXPECT_EQ(BriefBlockRows(run.doc),
                  (std::vector<std::string>{kReg1, kReg2, kReg3, kPc, ImRow(2), Iff1Row(1),
                                            "110|4|  Colour mode?|Yes||", "110|5|  Sound mode|Pitch||",
                                            "110|6|  Halted?|No||", MemoryRow(7, 49284)}));
        ExpectMemory(run.doc, memory, 16252);
    }
}

TEST(ZxFile, SwitchesAndInterruptMode)
{
    struct Case {
        ZxFields fields;
        int im;
        const char *colour, *sound, *halted;
    } cases[] = {
        {{.colour = 0, .sound = 0, .im = 0}, 1, "No", "Simple", "No"},
        {{.sound = 2, .im = 0xFFFF}, 0, "Yes", "ROM only", "No"},
        {{.sound = 0x0100, .halt0 = 1, .im = 0x0100}, 0, "Yes", "256", "Yes"},  // unknown values
        {{.halt1 = 1, .im = 2}, 0, "Yes", "Pitch", "Yes"},
    };
    for (const Case& c : cases) {
        ReaderRun run;
        RunReader(run, Pattern(49284) + ZxRegisters(c.fields), "s.zx");
        const auto rows = BriefBlockRows(run.doc);
        ASSERT_EQ(rows.size(), 10u) << c.sound;
        EXPECT_EQ(rows[4], ImRow(c.im)) << c.sound;
        EXPECT_EQ(rows[6], std::string("110|4|  Colour mode?|") + c.colour + "||");
        EXPECT_EQ(rows[7], std::string("110|5|  Sound mode|") + c.sound + "||");
        EXPECT_EQ(rows[8], std::string("110|6|  Halted?|") + c.halted + "||") << c.sound;
    }
}

TEST(ZxFile, OnlyTheTwoRegisterBlockSizesLoad)
{
    for (std::size_t size : {0, 1, 193, 195, 198, 201, 203, 404}) {
        const Bytes block = size >= 192 ? ZxRegisters({.registerBytes = size}) : Filler(size);
        ReaderRun run;
        RunReader(run, Pattern(49284) + block, "s.zx");
        EXPECT_EQ(run.fileTypeId, kFileUnknown) << size;
        EXPECT_EQ(run.messageCount, 0) << size;
        // Nothing beyond the file-type row.
        EXPECT_EQ(run.doc.BlockCount(), 1) << size;
    }
    ExpectFails(Pattern(49283), "s.zx", "", "memory cut");
    ExpectFails({}, "s.zx", "", "empty");
}

// ---------------------------------------------------------------- PRG

// The saved stack frame at SP: one unused byte, R, F, A and the PC.
Bytes PrgFile(unsigned sp, std::uint8_t iff2Byte = 0x01, unsigned pc = 0x6000)
{
    Bytes h(256, 0);
    const std::pair<std::size_t, unsigned> words[] = {
        {220, 0x5C3A}, {222, 0x1234}, {224, 0xDDEE}, {226, 0xBBCC},  // IY, IX, DE', BC'
        {228, 0xF0E1}, {230, 0x99AA}, {232, 0x5566}, {234, 0x3344},  // HL', F' A', DE, BC
        {236, 0x7788}, {240, sp},                                    // HL, SP
    };
    for (const auto& [at, v] : words) Put16Le(h, at, v);
    h[238] = iff2Byte, h[239] = 0x3F;  // IFF2 in bit 0, I
    Bytes memory = Pattern(49152);
    if (sp >= 0x4000 && sp <= 0xFFF8) {
        const std::size_t at = sp - 0x4000;
        memory[at + 1] = 0x2D, memory[at + 2] = 0x22, memory[at + 3] = 0x11;  // R, F, A
        Put16Le(memory, at + 4, pc);
    }
    return h + memory;
}

TEST(PrgFile, RegistersFromTheSavedStack)
{
    struct Case {
        unsigned sp;
        const char* shownSp;
    } cases[] = {{0x4000, "4006"}, {0x8000, "8006"}, {0xFFF8, "FFFE"}};
    for (const Case& c : cases) {
        const Bytes bytes = PrgFile(c.sp, 0xFF, 0xA5C3);
        ReaderRun run;
        RunReader(run, bytes, "s.prg");
        ASSERT_EQ(run.fileTypeId, kFilePrg) << c.shownSp;
        EXPECT_EQ(BriefBlockRows(run.doc),
                  (std::vector<std::string>{kReg1, kReg2,
                                            std::string("88|3|  Registers|I :3F  R :2D  IX :1234  IY :5C3A  SP :") +
                                                c.shownSp + "||",
                                            "89|3|  Program counter|PC:A5C3||", Iff2Row(1), MemoryRow(4, 49152)}));
        ExpectMemory(run.doc, Bytes(bytes.begin() + 256, bytes.end()), 16384);
    }
}

TEST(PrgFile, OnlyBitZeroIsIff2)
{
    ReaderRun run;
    RunReader(run, PrgFile(0x8000, 0xFE), "s.prg");
    const auto rows = BriefBlockRows(run.doc);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[4], Iff2Row(0));
}

// The stack is read only when the whole frame lies inside the image.
TEST(PrgFile, RejectedFiles)
{
    const Bytes good = PrgFile(0x8000);
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"SP below the image", PrgFile(0x3FFF)},
        {"SP zero", PrgFile(0x0000)},
        {"frame past the end", PrgFile(0xFFF9)},
        {"SP at the top", PrgFile(0xFFFF)},
        {"empty", {}},
        {"header cut", First(good, 255)},
        {"memory cut", First(good, good.size() - 1)},
    };
    for (const Case& c : cases) ExpectFails(c.bytes, "s.prg", "", c.what);
}

// ---------------------------------------------------------------- RAW

Bytes RawFile(std::uint8_t saveType, unsigned length, unsigned start, const Bytes& data)
{
    return Bytes{saveType} + Le16(length) + Le16(start) +  // save type, length, start
           Le32(0xFFFFFFFF) + data;                        // not interpreted, the data
}

const std::vector<std::string> kRawRegisterRows = {
    "86|5|  Registers|A :5F  F :99  BC :1FF0  DE :5D0C  HL :5D0E||",
    "87|5|  Registers|A\xB4:00  F\xB4:44  BC\xB4:1820  DE\xB4:0007  HL\xB4:5CF1||",
    "88|5|  Registers|I :3F  R :00  IX :03D4  IY :5C3A  SP :5CB2||",
    "89|5|  Program counter|PC:1BF4||",
    "90|5|  Interrupt mode|IM:1||",
    "91|5|  Interrupt flipflop 1|IFF1:1||",
    "92|5|  Interrupt flipflop 2|IFF2:1||",
};

TEST(RawFile, DataAndFixedRegisters)
{
    struct Case {
        std::uint8_t saveType;
        unsigned length, start;
    } cases[] = {{3, 41781, 23755}, {0, 0, 0}, {255, 1, 65535}, {3, 6912, 16384}};
    for (const Case& c : cases) {
        const Bytes data = Pattern(c.length);
        ReaderRun run;
        // Bytes after the data are left alone.
        RunReader(run, RawFile(c.saveType, c.length, c.start, data) + Filler(3), "s.raw");
        ASSERT_EQ(run.fileTypeId, kFileRaw) << c.length;
        std::vector<std::string> expected = {"111|3|  Save type|" + std::to_string(c.saveType) + "||",
                                             MemoryRow(4, c.length)};
        expected.insert(expected.end(), kRawRegisterRows.begin(), kRawRegisterRows.end());
        EXPECT_EQ(BriefBlockRows(run.doc), expected) << c.length;
        EXPECT_EQ(DataOf(run.doc, 3), data);
        EXPECT_EQ(run.doc.GetAddress(3, false), c.start);
    }
}

TEST(RawFile, RejectedFiles)
{
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"past the top of memory", RawFile(3, 41782, 23755, Pattern(41782))},
        {"one byte past the top", RawFile(3, 2, 65535, Pattern(2))},
        {"header cut", Bytes{3, 0, 0, 0, 0x80, 0, 0, 0}},
        {"data cut", RawFile(3, 100, 32768, Pattern(99))},
    };
    for (const Case& c : cases) ExpectFails(c.bytes, "s.raw", "", c.what);
}

// A length the header claims is not believed until the bytes are there:
// nothing is made from it.
TEST(RawFile, ClaimedLengthAllocatesNothing)
{
    ReaderRun run;
    RunReader(run, RawFile(3, 41781, 23755, Pattern(10)), "s.raw");
    EXPECT_EQ(run.fileTypeId, kFileUnknown);
    EXPECT_FALSE(AnyRowHasData(run.doc));
}

// ---------------------------------------------------------------- corpus

// The MANIFEST's notes of each file.
std::map<std::string, std::string> ManifestNotes(const fs::path& corpus)
{
    std::map<std::string, std::string> notes;
    std::ifstream in(corpus / "MANIFEST.tsv");
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> columns;
        std::stringstream fields(line);
        for (std::string column; std::getline(fields, column, '\t');) columns.push_back(column);
        if (columns.size() >= 7) notes[columns[0]] = columns[6];
    }
    return notes;
}

// The one SP sample (the peers' dump of it is an abort, so its facts are
// checked against the file itself): the interrupt routine at 0038h has just
// pushed AF, so the word at SP must be the AF of the registers, and the
// return address above it lies in the ROM.
TEST(OtherSnapshotCorpus, SpSample)
{
    const fs::path path = CorpusDir() / "sp" / "zesarux-p48k.sp";
    if (CorpusDir().empty() || !fs::exists(path)) GTEST_SKIP() << "no corpus";
    const Bytes bytes = FileBytes(path);
    ReaderRun run;
    RunReader(run, bytes, path.filename().string());
    ASSERT_EQ(run.fileTypeId, kFileSp) << run.message;
    EXPECT_EQ(BriefBlockRows(run.doc),
              (std::vector<std::string>{"86|3|  Registers|A :00  F :5C  BC :1720  DE :00B8  HL :0038||",
                                        "87|3|  Registers|A\xB4:00  F\xB4:44  BC\xB4:1721  DE\xB4:5CB9  HL\xB4:0000||",
                                        "88|3|  Registers|I :3F  R :48  IX :03D4  IY :5C3A  SP :FF4A||",
                                        "89|3|  Program counter|PC:0039||", ImRow(1), Iff1Row(0), Iff2Row(0),
                                        "103|4|  Hardware type|48k||", "93|5|  Border colour|7||",
                                        "109|6|  Flashing?|No||", MemoryRow(7, 49152)}));
    const int last = run.doc.BlockCount() - 1;
    EXPECT_EQ(run.doc.GetAddress(last, false), 16384);
    const auto memory = run.doc.GetData(last);
    EXPECT_EQ(Sha1Hex(memory), "de97bafc5574e14b596f5ec6c9c4e69187ef4b72");
    ASSERT_EQ(memory.size(), 49152u);
    const std::size_t sp = 0xFF4A - 0x4000;
    EXPECT_EQ(memory[sp], 0x5C);      // F
    EXPECT_EQ(memory[sp + 1], 0x00);  // A
    EXPECT_LT(memory[sp + 2] | memory[sp + 3] << 8, 0x4000);

    // The whole load, as the window does it.
    Loaded loaded;
    LoadInto(loaded, bytes, path.filename().string());
    EXPECT_EQ(loaded.fileTypeId, kFileSp);
}

// Every file of these formats in the corpus loads, or fails cleanly when it
// is not one: ZEsarUX's own .zx format and zmakebas' headerless .raw output
// share the extensions but not the layouts (the .raw's first bytes claim
// more data than it holds).
TEST(OtherSnapshotCorpus, EveryFileLoadsOrFailsCleanly)
{
    const fs::path corpus = CorpusDir();
    if (corpus.empty() || !fs::is_directory(corpus / "other")) GTEST_SKIP() << "no corpus";
    const std::set<std::string> extensions = {".sp", ".sem", ".sit", ".snp", ".ach", ".zx", ".prg", ".raw"};
    const std::set<std::string> otherLayouts = {"other/zesarux-p48k.zx", "other/zesarux-p128.zx",
                                                "other/gen-zmakebas-features.raw"};
    const auto notes = ManifestNotes(corpus);
    int loadedCount = 0, refused = 0;
    for (const char* dir : {"sp", "sem", "sit", "snp", "other"}) {
        if (!fs::is_directory(corpus / dir)) continue;
        for (const auto& entry : fs::directory_iterator(corpus / dir)) {
            std::string extension = entry.path().extension().string();
            for (char& ch : extension) ch = char(std::tolower(static_cast<unsigned char>(ch)));
            if (!extensions.contains(extension)) continue;
            const std::string name = std::string(dir) + "/" + entry.path().filename().string();
            SCOPED_TRACE(name);
            Loaded loaded;
            LoadInto(loaded, FileBytes(entry.path()), entry.path().filename().string());
            const auto note = notes.find(name);
            const bool negative = otherLayouts.contains(name) ||
                                  (note != notes.end() && note->second.starts_with("NEGATIVE"));
            if (negative) {
                EXPECT_EQ(loaded.fileTypeId, 0);
                EXPECT_EQ(loaded.doc.BlockCount(), 0);
                ++refused;
            } else {
                EXPECT_NE(loaded.fileTypeId, 0) << loaded.message;
                ++loadedCount;
            }
        }
    }
    EXPECT_GT(loadedCount, 0);
    EXPECT_EQ(refused, int(otherLayouts.size()));
}

}  // namespace
}  // namespace lumenprobe
