/*
 * Tests for the PZX tape reader that build PZX files byte by byte from small helpers, run them
 * through RunReader and compare the brief block rows or the reported message. Each block is a
 * four-character tag, a little-endian 32-bit body size and the body, and the PZXT, PULS, DATA and
 * PAUS helpers fill those bodies. Without compatibility the tests expect one row per block. With
 * compatibility, pulses, data and a following pause are expected to merge into tape-style rows
 * such as ROM blocks, turbo data, pure data, direct recordings and generalized data. The
 * malformed-block, short-pause and truncation tests expect exactly one message and an unknown file
 * type.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "TapeReaderTestSupport.h"
#include "document/FileTypes.h"
#include "formats/tape/PzxFile.h"

namespace lumenprobe {
namespace {

using namespace test;

// A PZX block: 4-character tag, 32-bit body size, body.
Bytes Block(std::string_view tag, const Bytes& body) { return Text(tag) + Le32(unsigned(body.size())) + body; }

// Text with embedded NULs, without the literal's closing NUL.
template <std::size_t N>
Bytes Chars(const char (&text)[N])
{
    // N counts the literal's terminating NUL, so only that one is dropped and embedded NULs stay:
    // Chars("PZXT\1\0\0") has N = 8 and gives 7 bytes.
    return Bytes(text, text + N - 1);
}

// The PZXT body starts with the major and minor version bytes, then any NUL-separated texts; the
// defaults give version 1.0.
Bytes Pzxt(const Bytes& texts = {}, std::uint8_t major = 1, std::uint8_t minor = 0)
{
    return Block("PZXT", Bytes{major, minor} + texts);
}

// One pulse entry: duration is repeated count times.
struct Pulse {
    unsigned count;
    unsigned duration;
};

// Pulse entries: a repeat word 8000h + count when needed, then the duration,
// in two words (8000h + high 15 bits, low 16 bits) when it exceeds 7FFFh.
Bytes Puls(std::initializer_list<Pulse> pulses)
{
    Bytes body;
    for (const Pulse& p : pulses) {
        // The repeat word is written only when it is needed, so a run of one short pulse is a
        // single word. A single pulse of 12345h still gets the word 8001h, because its duration
        // takes the two-word form.
        if (p.count != 1 || p.duration > 0x7FFF) body = body + Le16(0x8000 | p.count);
        // >> binds tighter than |, so 12345h is written as 8001h (the high bits 1 with the flag)
        // and then 2345h; the rows show it as 74565.
        body = body + (p.duration > 0x7FFF ? Le16(0x8000 | p.duration >> 16) + Le16(p.duration & 0xFFFF) : Le16(p.duration));
    }
    return Block("PULS", body);
}

// A DATA body: bit count with the level in bit 31, tail, pulse counts, the
// 0-bit and 1-bit pulses, the bytes.
Bytes DataBody(unsigned bits, bool high, unsigned tail, const std::vector<unsigned>& zero,
               const std::vector<unsigned>& one, const Bytes& bytes)
{
    // The initial level rides in bit 31 of the bit count; the pulse counts for a 0 bit and a 1 bit
    // are one byte each, and their durations follow as 16-bit words.
    Bytes body = Le32(bits | (high ? 0x80000000u : 0)) + Le16(tail) +
                 Bytes{std::uint8_t(zero.size()), std::uint8_t(one.size())};
    for (unsigned p : zero) body = body + Le16(p);
    for (unsigned p : one) body = body + Le16(p);
    return body + bytes;
}

// Every DATA block made here starts high with a 945 tail pulse, which shows up as "Extra
// pulse:945" in the rows.
Bytes Data(unsigned bits, const std::vector<unsigned>& zero, const std::vector<unsigned>& one, const Bytes& bytes)
{
    return Block("DATA", DataBody(bits, true, 945, zero, one, bytes));
}

// ROM-loader timings: two 855 pulses for a 0 bit and two 1710 pulses for a 1 bit, with the bit
// count set to a whole number of bytes.
Bytes RomData(const Bytes& bytes) { return Data(unsigned(8 * bytes.size()), {855, 855}, {1710, 1710}, bytes); }
// A pilot of the given length at 2168, then the two sync pulses 667 and 735.
Bytes RomPilot(unsigned pulses) { return Puls({{pulses, 2168}, {1, 667}, {1, 735}}); }
// Durations are in T-states: the sample tape's 3500000 is shown as 1000 ms, so 3500 make one
// millisecond.
Bytes Paus(unsigned tStates, bool high = false) { return Block("PAUS", Le32(tStates | (high ? 0x80000000u : 0))); }

// The program header block shared by several tests: its compatibility row shows Prog:100 and
// Vars:20, the 120 total minus the 100 of program.
const Bytes kProgramHeader = TapeBytes(0, Header(0, "run", 120, 10, 100));

// A ROM-loader header with its pause, a stop, a browse point and a block of
// an unknown tag.
Bytes SampleTape()
{
    // Pilot, ROM data and pause are the run that compatibility mode turns into a single tape-block
    // row; STOP, BRWS and the unknown "ABC " tag each stay a row of their own.
    return Pzxt() + RomPilot(8063) + RomData(kProgramHeader) + Paus(3500000) + Block("STOP", Le16(1)) +
           Block("BRWS", Text("Side B")) + Block("ABC ", {1, 2, 3});
}

// The optional message pointer lets the caller check the reader's error text as well as the rows.
std::vector<std::string> Rows(const Bytes& bytes, bool compatibility, std::string* message = nullptr)
{
    ReaderRun run;
    RunReader(run, bytes, "t.pzx", WithCompatibility(compatibility));
    if (message) *message = run.message;
    // Every call also checks that the file type is PZX exactly when no message was reported.
    EXPECT_EQ(run.fileTypeId, run.message.empty() ? kFilePzx : kFileUnknown) << run.message;
    return BriefBlockRows(run.doc);
}

TEST(PzxFile, EveryBlockIsOneRowWithoutCompatibility)
{
    // The PZXT block without texts adds no row, so the rows are numbered from 3.
    EXPECT_EQ(Rows(SampleTape(), false),
              (std::vector<std::string>{
                  "252|3|  Sequence of pulses|2168 *8063, 667, 735||",
                  "254|4|  Data stream (Last bits:8;  Extra pulse:945)|0-Bit pulses:855, 855;  1-Bit pulses:1710, "
                  "1710;  Initial signal level:high|19|",
                  "253|5|  Pause|Delay in ms:1000;  Initial signal level:low||",
                  "50|6|  Stop tape at 48k|||",
                  "255|7|  Browse point|Side B||",
                  "56|8|  Custom info \"ABC\"||3|",
              }));
}

TEST(PzxFile, CompatibilityShowsTheRomLoaderBlockAsATapeBlock)
{
    // The pilot, data and pause have become one row with pause 1000, so the rows after it are
    // renumbered from 4.
    EXPECT_EQ(Rows(SampleTape(), true), (std::vector<std::string>{
                                            "2|3|PROGR \"run\" LINE 10|Prog:100;  Vars:20|17|1000",
                                            "50|4|  Stop tape at 48k|||",
                                            "255|5|  Browse point|Side B||",
                                            "56|6|  Custom info \"ABC\"||3|",
                                        }));
    // Without a pause after it the block gets pause 0; a level-setting
    // zero-length pulse in front and a broken checksum change nothing else.
    Bytes broken = TapeBytes(255, {1, 2, 3});
    // Flipping the low bit of the last byte breaks the checksum, which the row reports as parity
    // 254.
    broken.back() ^= 1;
    // The leading {1, 0} is the zero-length level-setting pulse; the pilot of 3223 is not the 8063
    // used elsewhere.
    const Bytes tape = Puls({{1, 0}, {3223, 2168}, {1, 667}, {1, 735}}) + RomData(broken) + Paus(0) +
                       Block("STOP", Le16(0));
    EXPECT_EQ(Rows(tape, true), (std::vector<std::string>{"20|3|  Broken standard data|Parity:254|3|0",
                                                          "36|4|  Stop the tape|||"}));
    // Without compatibility the same tape stays four rows: pulses, data, pause and stop.
    EXPECT_EQ(Rows(tape, false).size(), 4u);
}

TEST(PzxFile, HeaderVersionAndArchiveInfo)
{
    // Each case gives the expected archive-info rows and the expected message; an empty message
    // means success.
    struct Case {
        const char* what;
        Bytes file;
        std::vector<std::string> rows;
        std::string message;
    } cases[] = {
        {"fewer than 8 bytes are ignored", Chars("PZXT\1\0\0"), {}, ""},
        {"version 1.0 without texts", Pzxt(), {}, ""},
        {"version 0.99", Pzxt({}, 0, 99), {}, ""},
        {"version 1.01", Pzxt({}, 1, 1), {}, "Unsupported PZX version!"},
        {"version 2.0", Pzxt({}, 2, 0), {}, "Unsupported PZX version!"},
        {"no minor version", Block("PZXT", {1}), {}, "Missing version number in PZXT header!"},
        {"title and known keys in any case; unknown keys skipped; last text unterminated",
         Pzxt(Chars("Game\0author\0Me\0Engine\0X\0YEAR\0" "1984")),
         {"53|3|  Archive info \"Title\"|\"Game\"||", "53|3|  Archive info \"Author\"|\"Me\"||",
          "53|3|  Archive info \"Year\"|\"1984\"||"},
         ""},
        {"a key without value", Pzxt(Chars("Game\0Comment\0")),
         {"53|3|  Archive info \"Title\"|\"Game\"||"}, ""},
        {"only unknown keys after an empty title", Pzxt(Chars("\0Engine\0X")),
         {"53|3|  Archive info \"Title\"|\"\"||"}, ""},
    };
    // The rows are read in compatibility mode for every case here.
    for (const auto& c : cases) {
        std::string message;
        EXPECT_EQ(Rows(c.file, true, &message), c.rows) << c.what;
        EXPECT_EQ(message, c.message) << c.what;
    }
}

TEST(PzxFile, CompatibilityRecognisesTurboPilotAndSync)
{
    // Three bytes make 24 bits: the flag 80h, one data byte and the checksum; the rows show this
    // as Flag:128 with length 1.
    const Bytes data = Data(8 * 3, {600, 600}, {1200, 1200}, TapeBytes(0x80, {1}));
    // Builds the expected turbo row from the pilot count, the two sync lengths, the last-bit count
    // and the pause in ms.
    auto turbo = [](int pilotCount, int sync1, int sync2, int lastBits, int pause) {
        return "66|3|  - Turbo data addition|Pilot pulse length:2000;  1st sync pulses:" + std::to_string(sync1) +
               ";  2nd sync pulses:" + std::to_string(sync2) +
               ";  0-Bit pulse length:600;  1-Bit pulse length:1200;  Pilot tone pulses:" + std::to_string(pilotCount) +
               ";  Last bits:" + std::to_string(lastBits) + "||" + std::to_string(pause);
    };
    // The pause in ms is appended to this row per case: 70000 T-states give 20, and no pause gives
    // 0.
    const std::string custom = "19|3|  Custom data|Flag:128|1|";
    struct Case {
        const char* what;
        Bytes file;
        std::vector<std::string> rows;
    } cases[] = {
        {"pilot, two syncs of one length", Puls({{300, 2000}, {2, 500}}) + data, {custom + "0", turbo(300, 500, 500, 8, 0)}},
        {"pilot, sync, sync", Puls({{256, 2000}, {1, 400}, {1, 500}}) + data, {custom + "0", turbo(256, 400, 500, 8, 0)}},
        {"level, pilot, two syncs", Puls({{1, 0}, {300, 2000}, {2, 500}}) + data, {custom + "0", turbo(300, 500, 500, 8, 0)}},
        {"level, pilot, sync, sync, then a pause", Puls({{1, 0}, {300, 2000}, {1, 400}, {1, 500}}) + data + Paus(70000),
         {custom + "20", turbo(300, 400, 500, 8, 20)}},
        {"a pilot of 255 pulses is no pilot: pulse rows, then the data on its own",
         Puls({{255, 2000}, {2, 500}}) + data,
         {"37|3|  Pure tone|Pulses count:255;  T-State length:2000||", "252|4|  Sequence of pulses|500 *2||",
          "19|5|  Custom data|Flag:128|1|0",
          "23|5|  - Pure data addition|0-Bit pulse length:600;  1-Bit pulse length:1200;  Last bits:8||0"}},
        {"ROM timings with a partial last byte are turbo",
         RomPilot(8063) + Data(8 * 2 + 4, {855, 855}, {1710, 1710}, TapeBytes(0x80, {1})),
         {custom + "0",
          "66|3|  - Turbo data addition|Pilot pulse length:2168;  1st sync pulses:667;  2nd sync pulses:735;  0-Bit "
          "pulse length:855;  1-Bit pulse length:1710;  Pilot tone pulses:8063;  Last bits:4||0"}},
    };
    // Only the first two cases differ in how the two syncs are encoded: as one entry of two
    // pulses, or as two single pulses.
    for (const auto& c : cases) EXPECT_EQ(Rows(c.file, true), c.rows) << c.what;
}

TEST(PzxFile, CompatibilityClassifiesDataByItsBitShapes)
{
    // The rows depend only on how the 0-bit and 1-bit pulses are shaped. In the direct-recording
    // case, 20 bits over three bytes leave 4 bits in the last byte, shown as Lastbits:4.
    struct Case {
        const char* what;
        Bytes file;
        std::vector<std::string> rows;
    } cases[] = {
        {"two equal pulses per bit: a tape block with a pure data addition",
         Data(8 * 2 + 3, {600, 600}, {1200, 1200}, TapeBytes(255, {0x12})) + Paus(7000),
         {"18|3|  Standard data||1|2",
          "23|3|  - Pure data addition|0-Bit pulse length:600;  1-Bit pulse length:1200;  Last bits:3||2"}},
        {"a single byte is a fragment", Data(8, {855, 855}, {1710, 1710}, {0xAA}),
         {"22|3|  Fragment data||1|0",
          "23|3|  - Pure data addition|0-Bit pulse length:855;  1-Bit pulse length:1710;  Last bits:8||0"}},
        {"(d, 0) and (0, d): a direct recording",
         Block("DATA", DataBody(20, false, 0, {10, 0}, {0, 10}, {0xF0, 0xF0, 0xB0})),
         {"39|3|  Direct recording|T-States per sample:10;  Lastbits:4|3|0"}},
        {"other shapes: generalized data joining the row before it",
         Data(16, {1542}, {771, 1542, 771}, {0xAA, 0xAA}),
         {"246|2|  Generalized data|Total symbols:16;  Max pulses per symbol:3;  Total bits:16;  Bits per symbol:1||0",
          "247|2|  - Data symbol #0|Polarity:Opposite as current;  Pulse lengths:1542, 0, 0||",
          "247|2|  - Data symbol #1|Polarity:Opposite as current;  Pulse lengths:771, 1542, 771||",
          "248|2|  - Data stream||2|"}},
    };
    // The generalized-data case expects row index 2, the same as the row before it, rather than a
    // new index.
    for (const auto& c : cases) EXPECT_EQ(Rows(c.file, true), c.rows) << c.what;
}

TEST(PzxFile, PulseEntriesAndTheirRows)
{
    // The plain form writes each entry as it is given; the long 12345h duration comes last.
    const Bytes pulses = Puls({{200, 100}, {55, 200}, {1, 300}, {254, 400}, {255, 500}, {3, 600}, {1, 0x12345}});
    EXPECT_EQ(Rows(pulses, false), (std::vector<std::string>{
                                       "252|3|  Sequence of pulses|100 *200, 200 *55, 300, 400 *254, 500 *255, 600 "
                                       "*3, 74565||"}));
    // Rows of fewer than 256 pulses; runs of 255 and more are pure tones.
    EXPECT_EQ(Rows(pulses, true), (std::vector<std::string>{
                                      "252|3|  Sequence of pulses|100 *200, 200 *55||",
                                      "252|4|  Sequence of pulses|300, 400 *254||",
                                      "37|5|  Pure tone|Pulses count:255;  T-State length:500||",
                                      "252|6|  Sequence of pulses|600 *3, 74565||",
                                  }));
    EXPECT_EQ(Rows(Puls({{4000, 2168}}), true),
              (std::vector<std::string>{"37|3|  Pure tone|Pulses count:4000;  T-State length:2168||"}));
    // An empty PULS body is not an error and gives one row with empty fields.
    EXPECT_EQ(Rows(Block("PULS", {}), false), (std::vector<std::string>{"252|3|  Sequence of pulses|||"}));
}

TEST(PzxFile, MalformedBlocksFailWithTheirMessage)
{
    struct Case {
        const char* what;
        Bytes file;
        std::string message;
    } cases[] = {
        {"pause of 2 bytes", Block("PAUS", Le16(0)), "Bad pause block!"},
        {"stop of 1 byte", Block("STOP", {0}), "Bad stop block!"},
        {"odd pulse byte", Block("PULS", {0x01}), "Bad pulse block!"},
        {"repeat count without duration", Block("PULS", Le16(0x8005)), "Bad pulse block!"},
        {"long duration without its low word", Block("PULS", Le16(0x8001) + Le16(0x8001)), "Bad pulse block!"},
        {"data header cut short", Block("DATA", Filler(7)), "Bad data header!"},
        {"pulse table beyond the body", Block("DATA", Le32(0) + Le16(0) + Bytes{5, 0} + Le16(1)), "Bad data header!"},
        {"byte count not matching the bits", Data(9, {}, {}, {0xFF}), "Bad data header!"},
        {"extra data byte", Data(8, {}, {}, {0xFF, 0}), "Bad data header!"},
        {"body running past the end", Text("PZXT") + Le32(100) + Filler(10), "Internal error!"},
        {"malformed data after pulses", RomPilot(8063) + Block("DATA", Filler(3)), "Bad data header!"},
    };
    // The same expectations hold in both modes. For example, 9 bits need two bytes but only one is
    // given, and a size of 100 with 10 bytes behind it gives "Internal error!".
    for (bool compatibility : {false, true}) {
        for (const auto& c : cases) {
            ReaderRun run;
            RunReader(run, Pzxt() + c.file, "t.pzx", WithCompatibility(compatibility));
            EXPECT_EQ(run.fileTypeId, kFileUnknown) << c.what;
            EXPECT_EQ(run.message, c.message) << c.what << (compatibility ? " (compatibility)" : "");
            EXPECT_EQ(run.messageCount, 1) << c.what;
        }
    }
}

// The pause taken into a data block in compatibility mode is read from the
// PAUS block behind it; one too short to hold its 4 bytes is an error rather
// than a read beyond that block.
TEST(PzxFile, ShortPauseAfterDataIsAnError)
{
    // A PAUS body of 2 bytes. Each file ends in a block that compatibility mode joins with the
    // pause behind it: a tape block, a ROM header, turbo data and generalized data.
    const Bytes shortPause = Block("PAUS", Le16(0x1234));
    for (const Bytes& file : {Data(8 * 3, {600, 600}, {1200, 1200}, TapeBytes(255, {1})) + shortPause,
                              RomPilot(8063) + RomData(kProgramHeader) + shortPause,
                              Puls({{300, 2000}, {2, 500}}) + Data(16, {600, 600}, {1200, 1200}, {0, 0}) + shortPause,
                              Data(16, {1}, {2}, {0, 0}) + shortPause}) {
        ReaderRun run;
        RunReader(run, file, "t.pzx", WithCompatibility(true));
        EXPECT_EQ(run.fileTypeId, kFileUnknown);
        EXPECT_EQ(run.message, "Bad pause block!");
    }
}

// Every prefix of a good file: cut inside a block it is a damaged block
// structure; cut within the 8 bytes after a block it loads what came before.
TEST(PzxFile, TruncationSweep)
{
    const std::vector<Bytes> blocks = {Pzxt(Text("T")), RomPilot(8063), RomData(kProgramHeader), Paus(3500),
                                       Puls({{300, 2000}, {2, 500}}), Data(12, {600, 600}, {1200, 1200}, {1, 2}),
                                       Block("STOP", Le16(0)), Block("BRWS", Text("x"))};
    Bytes file;
    // Each entry is the file offset at which a block ends, starting with 0 for the empty prefix.
    std::vector<std::size_t> ends = {0};
    for (const Bytes& b : blocks) {
        file = file + b;
        ends.push_back(file.size());
    }
    for (bool compatibility : {false, true}) {
        for (std::size_t size = 0; size < file.size(); ++size) {
            ReaderRun run;
            // Reads the first size bytes, so every proper prefix of the whole file is tried.
            RunReader(run, std::span(file).first(size), "t.pzx", WithCompatibility(compatibility));
            // upper_bound then prev finds the largest block end not above size; a size equal to a
            // block end finds that end.
            const std::size_t lastEnd = *std::prev(std::upper_bound(ends.begin(), ends.end(), size));
            // Fewer than 8 bytes past a block end cannot hold a tag and a size, so the test
            // expects such a tail to be ignored. The first block is 11 bytes, so sizes 8 to 10
            // expect "Internal error!", while size 0 expects PZX with no message.
            const bool whole = size - lastEnd < 8;
            EXPECT_EQ(run.fileTypeId, whole ? kFilePzx : kFileUnknown) << size;
            EXPECT_EQ(run.message, whole ? "" : "Internal error!") << size;
        }
    }
}

}  // namespace
}  // namespace lumenprobe
