// The TZX reader: every block ID built byte by byte with the rows it makes,
// group implosion, versions, and damaged or cut files.
#include <gtest/gtest.h>

#include <libdeflate.h>

#include <numeric>

#include "TestSupport.h"
#include "document/Crc32.h"
#include "document/Expansion.h"
#include "document/FileTypes.h"
#include "load/LoadDocument.h"
#include "formats/tape/TzxBlocks.h"
#include "formats/tape/TzxTables.h"

namespace lumenprobe::test {
namespace {

// A TZX file of version 1.minor holding the blocks.
Bytes Tzx(int minor, const std::vector<Bytes>& blocks)
{
    // The header is the seven signature characters, byte 0x1A, major version 1 and the minor byte:
    // ten bytes in all. That is why an empty tape reports Size:10 and the truncation sweep's first
    // boundary is 10. Blocks follow back to back with nothing between them.
    Bytes file = Text("ZXTape!") + Bytes{0x1A, 1, std::uint8_t(minor)};
    for (const Bytes& b : blocks) file = file + b;
    return file;
}

// A 16-character custom info identification.
Bytes Ident(std::string_view id)
{
    std::string s(id);
    // resize both pads a short id with spaces and cuts a longer one to 16 characters. Every custom
    // info block therefore gets an identification of exactly 16 bytes, ahead of its 32-bit length.
    s.resize(16, ' ');
    return Text(s);
}

// Only the ImplodeTZXGroups key is set. "1" makes the reader fold each outermost closed group into
// one meta block, and "0" keeps every block as its own row. ReadTzx defaults to "0", so the block
// cases compare plain rows.
Settings Implode(bool on)
{
    Settings s;
    s.Set("ImplodeTZXGroups", on ? "1" : "0");
    return s;
}

// The reader alone, through the dispatch, without the steps after a load.
struct Read {
    // The document the reader fills. Its rows are compared as text through RowTexts and BlockRows.
    TSpectrumFile doc;
    // True only when the dispatch reports kFileTzx. Any other returned type, including 0 on
    // failure, leaves it false.
    bool ok = false;
    // Holds the last message the load showed. Each call to showMessage overwrites it, so an
    // earlier message is lost if a later one follows.
    std::string message;
};
void ReadTzx(Read& r, const Bytes& bytes, const Settings& settings = Implode(false))
{
    LoadFeedback feedback;
    // Messages are switched on so a failing load's reason reaches r.message. The error tests
    // compare that text exactly.
    feedback.showMessages = true;
    // The lambda captures r by reference. It writes only while LoadDocument runs, inside this
    // function, so r is still alive when it fires.
    feedback.showMessage = [&r](const std::string& m) { r.message = m; };
    r.ok = LoadDocument(r.doc, bytes, "tape.tzx", 0, settings, feedback) == kFileTzx;
}

// Rows after the file type, file info and version rows.
std::vector<std::string> BlockRows(const TSpectrumFile& doc)
{
    // The first three rows are the file type, file info and version rows, as
    // HeaderRowsShowTheVersionAsWritten spells out.
    auto rows = RowTexts(doc);
    // With three or fewer rows, for example an empty tape, this returns an empty list instead of
    // building from an iterator past the end.
    return rows.size() > 3 ? std::vector<std::string>(rows.begin() + 3, rows.end()) : std::vector<std::string>();
}

std::string Columns(int kind, int number, std::string_view name, std::string_view info, std::string_view length,
                    std::string_view crc, std::string_view pause)
{
    // Joins ten columns with '|': kind, number, name, info and length, then three empty columns,
    // then CRC and pause. For example, Columns(36, 4, "x", "", "", "", "") gives "36|4|x|||||||".
    return std::to_string(kind) + "|" + std::to_string(number) + "|" + std::string(name) + "|" + std::string(info) +
           "|" + std::string(length) + "|||" + "|" + std::string(crc) + "|" + std::string(pause);
}
// A row without data.
std::string Info(int kind, int number, std::string_view name, std::string_view info, std::string_view pause = "")
{
    // A row that holds no data: both the length and the CRC columns stay empty.
    return Columns(kind, number, name, info, "", "", pause);
}
// A row holding these bytes.
std::string Data(int kind, int number, std::string_view name, std::string_view info, const Bytes& data,
                 std::string_view pause = "")
{
    // The length column is the byte count in decimal, and the CRC column is CrcText of the CRC-32
    // of exactly these bytes. An empty payload gives length "0" and an empty CRC, as the C64 turbo
    // case writes by hand.
    return Columns(kind, number, name, info, std::to_string(data.size()), data.empty() ? "" : CrcText(Crc32(data)),
                   pause);
}

// One header record shared by the first block case. It appears both inside the tape and as the
// expected payload, so the row's CRC covers the 17 header bytes without the flag or checksum.
const Bytes kScreenHeader = Header(3, "SCREEN", 6912, 16384, 32768);

// The body of a loading-screen custom info block.
Bytes ScreenBody() { return Bytes{0x00, 0x02} + Filler(6912, 0x38); }

// One table-driven case: a version, the raw blocks and the rows they must produce after the three
// header rows.
struct BlockCase {
    const char* name;
    int minor;                  // version 1.minor
    std::vector<Bytes> blocks;  // each one TZX block, ID first
    // The expected rows in order, built with Info, Data or Columns.
    std::vector<std::string> rows;
};

// Cases grouped by version side: minor 10 for blocks known only before 1.20, and minor 20 for the
// rest. SweepTruncations reuses the same blocks per side, so a case put on the wrong side would
// also enter the wrong sweep.
std::vector<BlockCase> BlockCases()
{
    // With minor 10 this body becomes a trainer list, one row per trainer and one per POKE. For
    // the second POKE the 0x38 byte makes its value, page and old value show as "?", so the stored
    // bytes 1 and 2 never appear in the rows. From 1.20 the same bytes stay one raw custom info
    // row.
    const Bytes pokes = Bytes{6} + Text("Cheats")  // description
                        + Bytes{1}                 // one trainer
                        + Bytes{5} + Text("Lives") // its name
                        + Bytes{2}                 // two POKEs
                        + Bytes{0x00} + Le16(23680) + Bytes{9, 0}    // page 0, value 9, was 0
                        + Bytes{0x38} + Le16(49152) + Bytes{1, 2};  // page, value, original unknown
    // Pilot table: 2 symbols of up to 2 pulses. Symbol 1 lists 667 then 0, and its row shows only
    // 667, so a zero length ends a symbol's pulses. The stream writes symbol #0 sixteen times and
    // #1 once, shown as "#0 *16, #1". The data has 12 symbols drawn from an alphabet of 2, one bit
    // each, so 12 bits fit in the final 2 bytes.
    const Bytes generalized =
        Le16(1000) + Le32(2) + Bytes{2, 2}     // pause, TOTP 2, NPP 2, ASP 2
        + Le32(12) + Bytes{2, 2}               // TOTD 12, NPD 2, ASD 2
        + Bytes{0x00} + Le16(2168) + Le16(2168)  // pilot symbol 0
        + Bytes{0x03} + Le16(667) + Le16(0)      // pilot symbol 1, forced high, one pulse
        + Bytes{0} + Le16(16) + Bytes{1} + Le16(1)  // stream: #0 x16, #1 x1
        + Bytes{0x00} + Le16(855) + Le16(855)    // data symbol 0
        + Bytes{0x00} + Le16(1710) + Le16(1710)  // data symbol 1
        + Bytes{0xAB, 0xCD};                     // 12 bits of 1-bit symbols
    // With no pilot entries, no pilot rows appear. An alphabet of 3 symbols needs 2 bits per
    // symbol, so 5 symbols take 10 bits, rounded up to 2 bytes. Symbol #2's only pulse length is
    // 0, which leaves its pulse list empty in the row.
    const Bytes dataOnly = Le16(0) + Le32(0) + Bytes{0, 0}  // pause, no pilot
                           + Le32(5) + Bytes{1, 3}          // TOTD 5, NPD 1, ASD 3 (2 bits each)
                           + Bytes{0x00} + Le16(16) + Bytes{0x01} + Le16(32) + Bytes{0x02} + Le16(0)
                           + Bytes{0x1B, 0x80};             // 10 bits
    // Each 16-bit field appears in the row in the order written. XOR bit 2 reads "none", 7 is the
    // last bits, and 0x01 selects MS bit first. A pause of 10 and a 24-bit length of 1 precede the
    // single data byte 0x99, which becomes the row's payload.
    const Bytes c64 = Le16(16) + Le16(32) + Le16(48) + Le16(64)      // pilot, waves, syncs
                      + Le16(80) + Le16(96) + Le16(112) + Le16(128)  // 0-bit and 1-bit pulses
                      + Bytes{2}                                     // XOR bit 2: none
                      + Le16(1) + Le16(2) + Le16(3) + Le16(4)        // finish byte and data
                      + Le16(5) + Le16(6) + Bytes{7, 0x01}           // trailing, last bits, MS first
                      + Le16(10) + Le24(1) + Bytes{0x99};            // pause, data
    // The row reads 0x0E as 2 additional bits of value 1, played after the byte. The lead-in count
    // 3 and byte 0x41 show as 3 and 65, and the trailing count 2 and byte 0x42 as 2 and 66. A zero
    // data length gives length "0" and no CRC.
    const Bytes c64Turbo = Le16(16) + Le16(32)  // 0-bit and 1-bit pulses
                           + Bytes{0x0E}        // 2 additional bits of value 1, after the byte
                           + Le16(3) + Bytes{0x41, 8, 0x00}  // lead-in, last bits, LS first
                           + Le16(2) + Bytes{0x42}           // trailing bytes
                           + Le16(0) + Le24(0);              // pause, no data
    // Pulses 10 and 20, then a zero byte followed by a 32-bit length. That makes 3 pulses,
    // matching the stated count of 3 in the CSW case. The row's payload is these 7 bytes as
    // stored.
    const Bytes rle = {10, 20, 0, 0x10, 0x27, 0, 0};  // 3 pulses, the last a long one

    // Every case's first block is number 4, since the three header rows take 1 to 3. A block that
    // makes several rows, such as a call sequence, select, archive, hardware or generalized block,
    // repeats its one number on each row. The emulation case instead gives its first three rows
    // numbers 4 to 6 and the rest 7, so numbering follows the rows the reader emits.
    return {
        {"standard header with its pause", 20,
         {Bytes{0x10} + Le16(1000) + TapRecord(0x00, kScreenHeader)},
         {Data(6, 4, "BYTES \"SCREEN\" SCREEN$", "", kScreenHeader, "1000")}},
        {"standard one-byte record is a fragment", 20,
         {Bytes{0x10} + Le16(0) + Le16(1) + Bytes{0xAA}},
         {Data(22, 4, "  Fragment data", "", {0xAA}, "0")}},
        {"standard data with a wrong checksum", 20,
         {Bytes{0x10} + Le16(100) + TapRecordWithChecksum(0xFF, {1, 2, 3}, 0x55)},
         {Data(20, 4, "  Broken standard data", "Parity:85", {1, 2, 3}, "100")}},
        {"turbo data and its addition row", 20,
         {Bytes{0x11} + Le16(2168) + Le16(667) + Le16(735) + Le16(855) + Le16(1710) + Le16(3223) + Bytes{8} +
          Le16(1000) + Le24(4) + Bytes{0xFF, 1, 2, 0xFC}},
         {Data(18, 4, "  Standard data", "", {1, 2}, "1000"),
          Info(66, 4, "  - Turbo data addition",
               "Pilot pulse length:2168;  1st sync pulses:667;  2nd sync pulses:735;  0-Bit pulse length:855;  "
               "1-Bit pulse length:1710;  Pilot tone pulses:3223;  Last bits:8",
               "1000")}},
        {"pure tone", 20, {Bytes{0x12} + Le16(543) + Le16(16)}, {Info(37, 4, "  Pure tone", "Pulses count:16;  T-State length:543")}},
        {"pulse sequence with a run", 20,
         {Bytes{0x13, 4} + Le16(667) + Le16(735) + Le16(735) + Le16(735)},
         {Info(252, 4, "  Sequence of pulses", "667, 735 *3")}},
        {"pure data and its addition row", 20,
         {Bytes{0x14} + Le16(855) + Le16(1710) + Bytes{6} + Le16(500) + Le24(3) + Bytes{0x2A, 0x10, 0x3A}},
         {Data(19, 4, "  Custom data", "Flag:42", {0x10}, "500"),
          Info(23, 4, "  - Pure data addition", "0-Bit pulse length:855;  1-Bit pulse length:1710;  Last bits:6", "500")}},
        {"direct recording", 20,
         {Bytes{0x15} + Le16(79) + Le16(0) + Bytes{5} + Le24(2) + Bytes{0xF0, 0x0F}},
         {Data(39, 4, "  Direct recording", "T-States per sample:79;  Lastbits:5", {0xF0, 0x0F}, "0")}},
        {"C64 ROM data before 1.20", 10,
         {Bytes{0x16} + Le32(unsigned(c64.size())) + c64},
         {Data(40, 4, "  C64 ROM data",
               "Pilot tone pulses:16;  Pilot tone waves:32;  1st sync pulses:48;  2nd sync pulses:64;  1st 0-bit "
               "pulses:80;  2nd 0-bit pulses:96;  1st 1-bit pulses:112;  2nd 1-bit pulses:128;  XOR checksum "
               "bit:none;  1st finish byte pulses:1;  2nd finish byte pulses:2;  1st finish data pulses:3;  2nd "
               "finish data pulses:4;  Trailing tone pulses:5;  Trailing tone waves:6;  Last bits:7;  Data "
               "endianess:MS bit first",
               {0x99}, "10")}},
        {"C64 turbo data before 1.20", 10,
         {Bytes{0x17} + Le32(unsigned(c64Turbo.size())) + c64Turbo},
         {Columns(41, 4, "  C64 turbo data",
                  "0-Bit pulses:16;  1-Bit pulses:32;  Additional bits:2;  Playing bits type:after the byte;  Value "
                  "of bits:1;  Lead-in bytes:3;  Lead-in byte:65;  Last bits:8;  Data endianess:LS bit first;  "
                  "Trailing bytes:2;  Trailing byte:66",
                  "0", "", "0")}},
        {"CSW recording with RLE pulses", 20,
         {Bytes{0x18} + Le32(10 + 7) + Le16(0) + Le24(44100) + Bytes{1} + Le32(3) + rle},
         {Data(242, 4, "  CSW recording", "Sampling rate:44100;  Pulses:3", rle, "0")}},
        {"generalized data with pilot and data tables", 20,
         {Bytes{0x19} + Le32(unsigned(generalized.size())) + generalized},
         {Info(243, 4, "  Generalized pilot/sync", "Total symbols:2;  Max pulses per symbol:2", "1000"),
          Info(244, 4, "  - Pilot/Sync symbol #0", "Polarity:Opposite as current;  Pulse lengths:2168, 2168"),
          Info(244, 4, "  - Pilot/Sync symbol #1", "Polarity:Force high;  Pulse lengths:667"),
          Info(245, 4, "  - Pilot/Sync data stream", "#0 *16, #1"),
          Info(246, 4, "  Generalized data",
               "Total symbols:12;  Max pulses per symbol:2;  Total bits:12;  Bits per symbol:1", "1000"),
          Info(247, 4, "  - Data symbol #0", "Polarity:Opposite as current;  Pulse lengths:855, 855"),
          Info(247, 4, "  - Data symbol #1", "Polarity:Opposite as current;  Pulse lengths:1710, 1710"),
          Data(248, 4, "  - Data stream", "", {0xAB, 0xCD})}},
        {"generalized data without pilot", 20,
         {Bytes{0x19} + Le32(unsigned(dataOnly.size())) + dataOnly},
         {Info(246, 4, "  Generalized data",
               "Total symbols:5;  Max pulses per symbol:1;  Total bits:10;  Bits per symbol:2", "0"),
          Info(247, 4, "  - Data symbol #0", "Polarity:Opposite as current;  Pulse lengths:16"),
          Info(247, 4, "  - Data symbol #1", "Polarity:Same as current;  Pulse lengths:32"),
          Info(247, 4, "  - Data symbol #2", "Polarity:Force low;  Pulse lengths:"),
          Data(248, 4, "  - Data stream", "", {0x1B, 0x80})}},
        {"stop and pause", 20,
         {Bytes{0x20} + Le16(0), Bytes{0x20} + Le16(1000)},
         {Info(36, 4, "  Stop the tape", ""), Info(35, 5, "  Pause", "Delay in ms:1000")}},
        {"group start and end", 20,
         {Bytes{0x21, 5} + Text("Intro"), Bytes{0x22}},
         {Info(42, 4, "Group Start", "\"Intro\""), Info(43, 5, "Group End", "")}},
        {"jump back two as the fifth block", 20,
         {Bytes{0x27}, Bytes{0x23} + Le16(0xFFFE)},
         {Info(48, 4, "  Return", ""), Info(44, 5, "  Jump to block 0003", "")}},
        {"loop", 20,
         {Bytes{0x24} + Le16(3), Bytes{0x25}},
         {Info(45, 4, "Loop 3 times", ""), Info(46, 5, "Loop End", "")}},
        {"call sequence under one number", 20,
         {Bytes{0x26} + Le16(2) + Le16(1) + Le16(0xFFFD)},
         {Info(47, 4, "  Call block 0005", ""), Info(47, 4, "  Call block 0001", "")}},
        {"select under one number", 20,
         {Bytes{0x28} + Le16(15) + Bytes{2} + Le16(1) + Bytes{4} + Text("Play") + Le16(2) + Bytes{4} + Text("Skip")},
         {Info(49, 4, "  Select block 0005", "Title:\"Play\""), Info(49, 4, "  Select block 0006", "Title:\"Skip\"")}},
        {"stop if 48K", 20, {Bytes{0x2A} + Le32(0)}, {Info(50, 4, "  Stop tape at 48k", "")}},
        {"signal level", 20, {Bytes{0x2B} + Le32(1) + Bytes{1}}, {Info(249, 4, "  Set signal level", "Signal level:high")}},
        {"text keeps CR and cleans LF", 20,
         {Bytes{0x30, 5} + Text("a\rb\nc")},
         {Info(51, 4, "  Text", "\"a\rb?c\"")}},
        {"message", 20, {Bytes{0x31, 5, 2} + Text("Hi")}, {Info(52, 4, "  Message", "\"Hi\";  Display time in s:5")}},
        {"archive info with an unnamed id", 20,
         {Bytes{0x32} + Le16(18) + Bytes{3} + Bytes{0x00, 7} + Text("Manic M") + Bytes{0x10, 1} + Text("x") +
          Bytes{0xFF, 2} + Text("ok")},
         {Info(53, 4, "  Archive info \"Title\"", "\"Manic M\""), Info(53, 4, "  Archive info \"(10)\"", "\"x\""),
          Info(53, 4, "  Archive info \"Comment\"", "\"ok\"")}},
        {"hardware info with the 1.20 table", 20,
         {Bytes{0x33, 3} + Bytes{0x00, 0x1E, 1} + Bytes{0x0F, 0x00, 3} + Bytes{0x10, 0x05, 7}},
         {Info(54, 4, "  Hardware info \"Computer\"", "\"Inves Spectrum+\";  \"runs & uses\""),
          Info(54, 4, "  Hardware info \"EPROM programmer\"", "\"Orme Electronics\";  \"doesn't run on\""),
          Info(54, 4, "  Hardware info \"(10)\"", "\"(05)\";  \"\"")}},
        {"hardware info with the older table", 10,
         {Bytes{0x33, 3} + Bytes{0x00, 0x1E, 1} + Bytes{0x0F, 0x00, 3} + Bytes{0x00, 0x1D, 0}},
         {Info(54, 4, "  Hardware info \"Computer\"", "\"(1E)\";  \"runs & uses\""),
          Info(54, 4, "  Hardware info \"(0F)\"", "\"(00)\";  \"doesn't run on\""),
          Info(54, 4, "  Hardware info \"Computer\"", "\"Commodore 128\";  \"runs & could use\"")}},
        {"emulation info before 1.20", 10,
         {Bytes{0x34} + Le16(0x0229) + Bytes{2} + Le16(50) + Bytes{0, 0, 0}},  // bits 0, 3, 5 and 9
         {Info(94, 4, "  R register emulation", "Yes"), Info(95, 5, "  LDIR emulation", "No"),
          Info(96, 6, "  Video synchronisation", "High"),
          Info(55, 7, "  Emulation info \"R register emulation\"", "Yes"),
          Info(55, 7, "  Emulation info \"LDIR emulation\"", "No"),
          Info(55, 7, "  Emulation info \"Hi-res color emulation\"", "No"),
          Info(55, 7, "  Emulation info \"Video synchronisation\"", "High"),
          Info(55, 7, "  Emulation info \"Fast loading at ROM loader\"", "Yes"),
          Info(55, 7, "  Emulation info \"Border emulation\"", "No"),
          Info(55, 7, "  Emulation info \"Screen refresh mode\"", "No"),
          Info(55, 7, "  Emulation info \"Playing tape immediately\"", "No"),
          Info(55, 7, "  Emulation info \"Autoload enabled\"", "Yes"),
          Info(55, 7, "  Emulation info \"Screen refresh delay\"", "2"),
          Info(55, 7, "  Emulation info \"Interrupt frequency\"", "50")}},
        {"custom info POKEs before 1.20", 10,
         {Bytes{0x35} + Ident("POKEs") + Le32(unsigned(pokes.size())) + pokes},
         {Info(59, 4, "  POKE Trainer list", "\"Cheats\""), Info(60, 4, "  - Trainer 1", "\"Lives\""),
          Info(61, 4, "    - POKE 23680,9", "RAM page:0;  Old value:0"),
          Info(61, 4, "    - POKE 49152,?", "RAM page:?;  Old value:?")}},
        {"custom info POKEs from 1.20 stay raw", 20,
         {Bytes{0x35} + Ident("POKEs") + Le32(unsigned(pokes.size())) + pokes},
         {Data(56, 4, "  Custom info \"POKEs\"", "", pokes)}},
        {"custom info instructions", 10,
         {Bytes{0x35} + Ident("Instructions") + Le32(3) + Text("abc")},
         {Data(62, 4, "  Instructions", "", Text("abc"))}},
        {"custom info loading screen", 10,
         {Bytes{0x35} + Ident("Spectrum Screen") + Le32(6914) + ScreenBody()},
         {Data(65, 4, "  Screen data", "\"Loading Screen\";  Border:2", Filler(6912, 0x38))}},
        {"custom info Quendle document", 10,
         {Bytes{0x35} + Ident("Quendle Document") + Le32(5) + Bytes{0} + Text("text")},
         {Data(63, 4, "  Quendle text", "\"Instructions\"", Text("text"))}},
        {"custom info picture", 10,
         {Bytes{0x35} + Ident("Picture") + Le32(5) + Bytes{1, 0} + Text("JPG")},
         {Data(64, 4, "  Picture data", "\"Inlay Card\";  Type:JPG", Text("JPG"))}},
        {"custom info of another kind", 10,
         {Bytes{0x35} + Ident("  Lumen Notes") + Le32(2) + Text("hi")},
         {Data(56, 4, "  Custom info \"Lumen Notes\"", "", Text("hi"))}},
        {"snapshot before 1.20", 10,
         {Bytes{0x40, 0} + Le24(3) + Bytes{1, 2, 3}},
         {Data(57, 4, "  Snapshot data", "Type:Z80", {1, 2, 3})}},
        {"glue", 20, {Bytes{0x5A} + Text("XTape!") + Bytes{0x1A, 1, 20}}, {Info(58, 4, "  Skip", "")}},
    };
}

TEST(TzxBlocks, EveryBlockIdMakesItsRows)
{
    // A fresh Read per case keeps rows and messages from one case out of the next.
    for (const BlockCase& c : BlockCases()) {
        // Names the failing case in the output, since all cases share one test.
        SCOPED_TRACE(c.name);
        Read r;
        ReadTzx(r, Tzx(c.minor, c.blocks));
        EXPECT_TRUE(r.ok) << r.message;
        EXPECT_EQ(BlockRows(r.doc), c.rows);
    }
}

// The version row shows the minor byte in decimal after "1.", so minor 2 reads "1.2", not "1.02".
// The file info row's size is the 10-byte header of an empty tape.
TEST(TzxBlocks, HeaderRowsShowTheVersionAsWritten)
{
    const std::vector<std::pair<int, std::string>> versions = {{20, "1.20"}, {2, "1.2"}, {13, "1.13"}};
    for (const auto& [minor, text] : versions) {
        Read r;
        ReadTzx(r, Tzx(minor, {}));
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(RowTexts(r.doc), (std::vector<std::string>{
                                       Info(125, 1, "FILE TYPE", "Complex tape files "),
                                       Info(126, 2, "FILE INFO", "Format:TZX,  CRC:,  Size:10"),
                                       Info(112, 3, "  Version", text),
                                   }));
    }
    // 1.2 is 1.02, older than 1.20: C64 blocks are still known.
    Read old;
    // Minor 2 is below 20, so snapshot block 0x40, which UnknownIdsStopTheTape rejects at 1.20, is
    // still accepted here, even with a zero-length body.
    ReadTzx(old, Tzx(2, {Bytes{0x40, 1} + Le24(0)}));
    EXPECT_TRUE(old.ok) << old.message;
}

TEST(TzxBlocks, PulseTextWritesRunsOnce)
{
    const std::vector<std::uint16_t> pulses = {1, 1, 2, 3, 3, 3, 1};
    // Adjacent equal values merge into "value *count", and a run of one is written bare. The
    // trailing 1 is not joined with the leading pair, because only neighbours merge.
    EXPECT_EQ(TzxPulseText(pulses), "1 *2, 2, 3 *3, 1");
    EXPECT_EQ(TzxPulseText({}), "");
}

// A group of a header and its body.
std::vector<Bytes> GroupOfTwo()
{
    // Group start, header, data and group end: four blocks, numbered 4 to 7 when nothing is
    // imploded.
    return {Bytes{0x21, 4} + Text("Game"), Bytes{0x10} + Le16(1000) + TapRecord(0x00, Header(3, "code", 2, 32768, 0)),
            Bytes{0x10} + Le16(1000) + TapRecord(0xFF, {7, 8}), Bytes{0x22}};
}

TEST(TzxGroups, OutermostGroupBecomesOneMetaBlock)
{
    std::vector<Bytes> blocks = GroupOfTwo();
    // A block after the group shows how numbering continues past the meta block.
    blocks.push_back(Bytes{0x12} + Le16(100) + Le16(2));
    Read on, off;
    ReadTzx(on, Tzx(20, blocks), Implode(true));
    ReadTzx(off, Tzx(20, blocks), Implode(false));
    ASSERT_TRUE(on.ok && off.ok);

    const auto plain = BlockRows(off.doc);
    // Four group rows plus the pure tone; the group end is number 7.
    ASSERT_EQ(plain.size(), 5u);
    EXPECT_EQ(plain[0], Info(42, 4, "Group Start", "\"Game\""));
    EXPECT_EQ(plain[3], Info(43, 7, "Group End", ""));

    // Three header rows, one meta block and the tone. Index 3 is the first block after the header
    // rows.
    ASSERT_EQ(on.doc.BlockCount(), 5);
    EXPECT_EQ(on.doc.GetKind(3), metablock);
    EXPECT_EQ(on.doc.GetNumber(3), 4);
    EXPECT_EQ(on.doc.GetName(3), "META BLOCK");
    EXPECT_EQ(on.doc.GetInfo(3), "Title:\"Game\"");
    EXPECT_GT(on.doc.GetLength(3), 0);
    // The tone is number 5 here, against 8 in the plain rows: the meta block takes a single number
    // for the whole group.
    EXPECT_EQ(BlockRows(on.doc)[1], Info(37, 5, "  Pure tone", "Pulses count:2;  T-State length:100"));

    // Unpacking the meta block gives back the group's rows.
    ExpandBlock(on.doc, 3);
    // Expanding restores every group row and renumbers the tone back to 8, so the rows equal the
    // never-imploded load exactly.
    EXPECT_EQ(BlockRows(on.doc), plain);
}

TEST(TzxGroups, NestedGroupsStayInsideTheOuterMetaBlock)
{
    // Group A holds group B, and group C follows A. Only outermost groups become meta blocks, so
    // this yields two rows, numbered 4 and 5, and B stays inside A.
    const std::vector<Bytes> blocks = {Bytes{0x21, 1} + Text("A"), Bytes{0x21, 1} + Text("B"),
                                       Bytes{0x12} + Le16(100) + Le16(2), Bytes{0x22}, Bytes{0x22},
                                       Bytes{0x21, 1} + Text("C"), Bytes{0x22}};
    Read r;
    ReadTzx(r, Tzx(20, blocks), Implode(true));
    ASSERT_TRUE(r.ok) << r.message;
    const auto rows = BlockRows(r.doc);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(r.doc.GetInfo(3), "Title:\"A\"");
    EXPECT_EQ(r.doc.GetInfo(4), "Title:\"C\"");
    EXPECT_EQ(r.doc.GetNumber(4), 5);
}

TEST(TzxGroups, TargetsInsideAGroupCountFromTheGroup)
{
    // Inside a group being collected the jump is block 2 of its own list.
    const std::vector<Bytes> blocks = {Bytes{0x21, 1} + Text("G"), Bytes{0x23} + Le16(1), Bytes{0x22}};
    Read on, off;
    ReadTzx(on, Tzx(20, blocks), Implode(true));
    ReadTzx(off, Tzx(20, blocks), Implode(false));
    ASSERT_TRUE(on.ok && off.ok);
    // Plain: the jump is block 5, and its relative offset of +1 gives block 6.
    EXPECT_EQ(off.doc.GetName(4), "  Jump to block 0006");
    ExpandBlock(on.doc, 3);
    // After imploding and expanding, the name still reads 0003 instead of 0006. The target is
    // fixed while the group is collected, and expanding does not recompute it.
    EXPECT_EQ(on.doc.GetName(4), "  Jump to block 0003");
}

TEST(TzxGroups, UnclosedGroupIsKeptAsItsRows)
{
    const std::vector<Bytes> blocks = {Bytes{0x21, 1} + Text("G"), Bytes{0x12} + Le16(100) + Le16(2)};
    Read on, off;
    ReadTzx(on, Tzx(20, blocks), Implode(true));
    ReadTzx(off, Tzx(20, blocks), Implode(false));
    ASSERT_TRUE(on.ok && off.ok);
    // Without a group end there is nothing to implode, so both settings give the same two rows.
    EXPECT_EQ(BlockRows(on.doc), BlockRows(off.doc));
    EXPECT_EQ(BlockRows(on.doc).size(), 2u);
}

TEST(TzxGroups, LoadKeepsMetaBlocksOnlyWhenImploding)
{
    for (bool implode : {true, false}) {
        Loaded loaded;
        // LoadInto runs the whole load, steps after the read included, unlike ReadTzx. This shows
        // meta blocks survive those steps only when imploding is on.
        LoadInto(loaded, Tzx(20, GroupOfTwo()), "game.tzx", Implode(implode));
        ASSERT_EQ(loaded.fileTypeId, kFileTzx);
        int metaBlocks = 0;
        // Counts meta blocks among every block, header rows included: exactly one for the single
        // group, or none.
        for (int i = 0; i < loaded.doc.BlockCount(); ++i) metaBlocks += loaded.doc.GetKind(i) == metablock;
        EXPECT_EQ(metaBlocks, implode ? 1 : 0);
    }
}

Bytes CswBlock(int compression, unsigned statedPulses, const Bytes& pulses)
{
    // The length counts the 10 fixed bytes (16-bit pause, 24-bit sampling rate, compression byte
    // and 32-bit pulse count) plus the pulse bytes. The stated pulse count is written separately,
    // so tests can make it disagree with the data.
    return Bytes{0x18} + Le32(unsigned(10 + pulses.size())) + Le16(0) + Le24(44100) +
           Bytes{std::uint8_t(compression)} + Le32(statedPulses) + pulses;
}

TEST(TzxCsw, ZrleBlockIsInflated)
{
    // 1000 single-byte pulses of 7, so the stated count of 1000 matches once inflated.
    const Bytes rle(1000, 7);
    Read r;
    ReadTzx(r, Tzx(20, {CswBlock(2, 1000, ZlibCompress(rle))}));
    ASSERT_TRUE(r.ok) << r.message;
    // The row's payload and CRC are those of the inflated pulses, not of the zlib bytes stored in
    // the file.
    EXPECT_EQ(BlockRows(r.doc), (std::vector<std::string>{
                                    Data(242, 4, "  CSW recording", "Sampling rate:44100;  Pulses:1000", rle, "0")}));
}

TEST(TzxCsw, PulseCountOtherThanStoredFails)
{
    // The data decodes whole whatever the block states; only then is the count
    // compared, and a block has no question to ask: any difference fails.
    const Bytes rle(1000, 7);
    // Counts on both sides of the true 1000, plus zero and the largest 32-bit value, each tried
    // with the raw (1) and zlib (2) encodings. Every mismatch must fail the same way.
    for (unsigned stated : {0u, 2u, 999u, 1001u, 0xFFFFFFFFu}) {
        for (int compression : {1, 2}) {
            Read r;
            ReadTzx(r, Tzx(20, {CswBlock(compression, stated, compression == 2 ? ZlibCompress(rle) : rle)}));
            EXPECT_FALSE(r.ok) << stated;
            EXPECT_EQ(r.message, "CSW reading/extracting error!") << stated;
        }
    }
}

// A whole damaged file and the exact message its load must show.
struct ErrorCase {
    const char* name;
    Bytes file;
    std::string message;
};

std::vector<ErrorCase> ErrorCases()
{
    // Prefixes of version 1.20 and 1.10. Each error case is built on the side where its block ID
    // is known, so the failure comes from the body and not from an unknown ID.
    const Bytes v120 = Text("ZXTape!") + Bytes{0x1A, 1, 20};
    const Bytes v110 = Text("ZXTape!") + Bytes{0x1A, 1, 10};
    // The nine-byte file stops short of the 10-byte header. In the last generalized cases,
    // 0x80000004 symbols of 2 bits each is 2^32 + 8 bits, which would wrap to 8 bits, one byte, if
    // counted in 32 bits. A block that states more pulses or data than its length allows must
    // fail, even when the file goes on.
    return {
        {"nine bytes", Text("ZXTape!") + Bytes{0x1A, 1}, "Unexpected end of file!"},
        {"byte 26 missing", Text("ZXTape!") + Bytes{0x1B, 1, 20}, "Bad signature!"},
        {"wrong signature", Text("ZXTapf!") + Bytes{0x1A, 1, 20}, "Bad signature!"},
        {"standard record cut short", v120 + Bytes{0x10} + Le16(0) + Le16(19) + Bytes{0}, "Data block has no data!"},
        {"turbo record length cut short", v120 + Bytes{0x11} + Filler(15) + Le16(5), "Data block has no data!"},
        {"pulse table beyond the file", v120 + Bytes{0x13, 3} + Le16(1) + Le16(2), "Unexpected end of file!"},
        {"direct recording beyond the file", v120 + Bytes{0x15} + Filler(5) + Le24(0xFFFFFF) + Bytes{1},
         "Unexpected end of file!"},
        {"C64 data beyond the file", v110 + Bytes{0x17} + Filler(19) + Le24(2) + Bytes{1}, "Unexpected end of file!"},
        {"snapshot beyond the file", v110 + Bytes{0x40, 0} + Le24(4) + Bytes{1}, "Unexpected end of file!"},
        // The call table is short: its bytes are not read as four return blocks.
        {"call table beyond the file", v120 + Bytes{0x26} + Le16(3) + Bytes{0x27, 0x27, 0x27, 0x27},
         "Unexpected end of file!"},
        {"select text beyond the file", v120 + Bytes{0x28} + Le16(8) + Bytes{1} + Le16(1) + Bytes{9} + Text("abc"),
         "Unexpected end of file!"},
        {"select entries beyond the file", v120 + Bytes{0x28} + Le16(8) + Bytes{2} + Le16(1) + Bytes{0},
         "Unexpected end of file!"},
        {"archive text beyond the file", v120 + Bytes{0x32} + Le16(9) + Bytes{1, 0, 20} + Text("short"),
         "Unexpected end of file!"},
        {"hardware entries beyond the file", v120 + Bytes{0x33, 2, 0, 1, 1}, "Unexpected end of file!"},
        {"text beyond the file", v120 + Bytes{0x30, 10} + Text("abc"), "Unexpected end of file!"},
        {"group name beyond the file", v120 + Bytes{0x21, 10} + Text("abc"), "Unexpected end of file!"},
        {"custom info identification cut", v120 + Bytes{0x35} + Text("POKEs"), "Unexpected end of file!"},
        {"custom info body beyond the file", v120 + Bytes{0x35} + Ident("x") + Le32(100) + Text("abc"),
         "Unexpected end of file!"},
        {"POKEs running past their body", v110 + Bytes{0x35} + Ident("POKEs") + Le32(3) + Bytes{1, 'a', 1},
         "File read error!"},
        {"POKEs shorter than their body", v110 + Bytes{0x35} + Ident("POKEs") + Le32(4) + Bytes{1, 'a', 0, 0},
         "File read error!"},
        {"loading screen short of 6912 bytes", v110 + Bytes{0x35} + Ident("Spectrum Screen") + Le32(2) + Bytes{0, 1},
         "File read error!"},
        {"picture type 3", v110 + Bytes{0x35} + Ident("Picture") + Le32(2) + Bytes{3, 0}, "Invalid picture type!"},
        {"signal level 2", v120 + Bytes{0x2B} + Le32(1) + Bytes{2}, "Invalid signal level!"},
        {"glue with a bad signature", v120 + Bytes{0x5A} + Text("XTapf!") + Bytes{0x1A, 1, 20}, "Bad signature!"},
        {"CSW compression 3", v120 + CswBlock(3, 0, {}), "Unknown CSW compression method!"},
        {"CSW pulse count mismatch", v120 + CswBlock(1, 4, {1, 2, 3}), "CSW reading/extracting error!"},
        {"CSW data beyond the file", v120 + Bytes{0x18} + Le32(100) + Le16(0) + Le24(44100) + Bytes{1} + Le32(1) + Bytes{1},
         "CSW reading/extracting error!"},
        {"generalized block beyond the file", v120 + Bytes{0x19} + Le32(100) + Filler(14), "Unexpected end of file!"},
        {"generalized block shorter than its fixed part", v120 + Bytes{0x19} + Le32(4) + Filler(4),
         "Unexpected end of file!"},
        // Two symbols of 255 pulses do not fit a 20-byte block, though the file goes on.
        {"generalized symbols beyond the block", v120 + Bytes{0x19} + Le32(20) + Le16(0) + Le32(0) + Bytes{0, 0} +
                                                     Le32(1) + Bytes{255, 2} + Filler(2000),
         "Unexpected end of file!"},
        // 0x80000004 symbols of 2 bits are 2^32 + 8 bits: counted in 32 bits
        // they would be the block's single data byte.
        {"generalized bit count beyond 32 bits", v120 + Bytes{0x19} + Le32(14 + 12 + 1) + Le16(0) + Le32(0) + Bytes{0, 0} +
                                                     Le32(0x80000004u) + Bytes{1, 4} + Filler(12) + Bytes{0xFF},
         "Unexpected end of file!"},
        {"generalized data longer than its block", v120 + Bytes{0x19} + Le32(14 + 3 + 2) + Le16(0) + Le32(0) + Bytes{0, 0} +
                                                       Le32(8) + Bytes{1, 1} + Bytes{0} + Le16(5) + Bytes{1, 2},
         "Unexpected end of file!"},
    };
}

TEST(TzxErrors, DamagedFilesFailWithTheirMessageAndLeaveNothing)
{
    for (const ErrorCase& c : ErrorCases()) {
        SCOPED_TRACE(c.name);
        Loaded loaded;
        // No settings are passed here. Each file must fail before or within its first block
        // whatever the group setting.
        LoadInto(loaded, c.file, "bad.tzx");
        // A failed load reports file type 0 and the exact message, and leaves the document with no
        // blocks at all.
        EXPECT_EQ(loaded.fileTypeId, 0);
        EXPECT_EQ(loaded.message, c.message);
        EXPECT_EQ(loaded.doc.BlockCount(), 0);
    }
}

TEST(TzxErrors, UnknownIdsStopTheTape)
{
    // IDs that no version knows, and IDs of the other side of 1.20.
    const std::vector<std::pair<int, std::uint8_t>> cases = {
        {20, 0x00}, {20, 0x29}, {20, 0x2C}, {20, 0x4B}, {20, 0xFF}, {10, 0x18}, {10, 0x19}, {10, 0x2B},
        {20, 0x16}, {20, 0x17}, {20, 0x34}, {20, 0x40},
    };
    for (const auto& [minor, id] : cases) {
        SCOPED_TRACE(int(id));
        Read r;
        // A good text block comes first, so an unknown ID fails the whole tape even after a
        // readable block. The 64 filler bytes keep the failure from being an end of file.
        ReadTzx(r, Tzx(minor, {Bytes{0x30, 1, 'a'}, Bytes{id} + Filler(64)}));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, "Unknown TZX block!");
    }
}

TEST(TzxErrors, SpareBytesOfAGeneralizedBlockAreNotReadAsBlocks)
{
    // A pilot-only block whose stated length holds 3 more bytes; they would
    // read as an unknown block 0xFF if the next block started after the tables.
    const Bytes body = Le16(0) + Le32(1) + Bytes{1, 1} + Le32(0) + Bytes{0, 0}  // one pilot entry, no data
                       + Bytes{0} + Le16(500)                                 // its symbol
                       + Bytes{0} + Le16(8)                                   // the stream
                       + Bytes{0xFF, 0xFF, 0xFF};
    Read r;
    ReadTzx(r, Tzx(20, {Bytes{0x19} + Le32(unsigned(body.size())) + body, Bytes{0x27}}));
    ASSERT_TRUE(r.ok) << r.message;
    const auto rows = BlockRows(r.doc);
    // Pilot row, symbol row, stream row and the Return that follows the spare bytes.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[2], Info(245, 4, "  - Pilot/Sync data stream", "#0 *8"));
    EXPECT_EQ(rows[3], Info(48, 5, "  Return", ""));
}

TEST(TzxErrors, ArchiveInfoIsReadByItsEntries)
{
    // The stated length is one byte short, as some writers leave it; the next
    // block starts after the last entry.
    Read r;
    // One entry with id 0 and a 4-byte text. The reader walks the entry list and ignores the
    // stated length of 5, so the Return right after "Game" is read as block 5.
    ReadTzx(r, Tzx(20, {Bytes{0x32} + Le16(5) + Bytes{1} + Bytes{0x00, 4} + Text("Game"), Bytes{0x27}}));
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(BlockRows(r.doc), (std::vector<std::string>{Info(53, 4, "  Archive info \"Title\"", "\"Game\""),
                                                          Info(48, 5, "  Return", "")}));
}

// Every prefix of a tape holding every block of its version: a cut at a block
// boundary is a shorter good tape, any other cut fails and leaves nothing.
void SweepTruncations(int minor)
{
    std::vector<Bytes> blocks;
    // Keeps only the blocks of cases on the same side of 1.20 as minor, so every block in the
    // sweep is known to that version.
    for (const BlockCase& c : BlockCases())
        if ((c.minor < 20) == (minor < 20)) blocks.insert(blocks.end(), c.blocks.begin(), c.blocks.end());
    const Bytes file = Tzx(minor, blocks);
    // Boundaries start after the 10-byte header, so the empty tape counts as good. Each block adds
    // its size, and the last boundary must equal the file size.
    std::vector<std::size_t> boundaries = {10};
    for (const Bytes& b : blocks) boundaries.push_back(boundaries.back() + b.size());
    ASSERT_EQ(boundaries.back(), file.size());

    // Every cut near a block's edges; inside long bodies every 61st.
    auto worthCutting = [&boundaries](std::size_t size) {
        // upper_bound finds the first boundary past size. Sizes below 10 have none before them,
        // and the full size has none after it. Both are always tried.
        const auto next = std::upper_bound(boundaries.begin(), boundaries.end(), size);
        if (next == boundaries.begin() || next == boundaries.end()) return true;
        // Cuts within 64 bytes of either edge of a block are always tried, and deeper cuts only
        // when size is a multiple of 61. That keeps the 6914-byte screen body from adding
        // thousands of loads.
        return size - *(next - 1) < 64 || *next - size < 64 || size % 61 == 0;
    };
    for (bool implode : {false, true}) {
        for (std::size_t size = 0; size <= file.size(); ++size) {
            if (!worthCutting(size)) continue;
            SCOPED_TRACE(size);
            const bool boundary = std::find(boundaries.begin(), boundaries.end(), size) != boundaries.end();
            Loaded loaded;
            // Each prefix is loaded whole, through the same load path, with implosion both off and
            // on.
            LoadInto(loaded, Bytes(file.begin(), file.begin() + std::ptrdiff_t(size)), "cut.tzx", Implode(implode));
            if (boundary) {
                // A cut at a boundary is just a shorter valid tape and must load as TZX.
                ASSERT_EQ(loaded.fileTypeId, kFileTzx) << loaded.message;
            } else {
                ASSERT_EQ(loaded.fileTypeId, 0);
                ASSERT_FALSE(loaded.message.empty());
                // ASSERT ends the sweep at the first bad size; SCOPED_TRACE names that size.
                ASSERT_EQ(loaded.doc.BlockCount(), 0);
            }
        }
    }
}

TEST(TzxErrors, EveryCutOfATapeFailsCleanly)
{
    // Each side of 1.20 gets its own tape, since no single version accepts every block ID.
    SweepTruncations(20);
    SweepTruncations(10);
}

TEST(TzxTables, MessagesAndNames)
{
    EXPECT_EQ(TzxStatusMessage(kTzxNoData), "Data block has no data!");
    EXPECT_EQ(TzxStatusMessage(kTzxUnknownBlock), "Unknown TZX block!");
    // Codes without a message, here 0 and 99, give an empty string, not a failure.
    EXPECT_EQ(TzxStatusMessage(0), "");
    EXPECT_EQ(TzxStatusMessage(99), "");
    EXPECT_EQ(TzxArchiveIdName(8), "Origin");
    // Archive IDs without a name are shown as two uppercase hex digits in parentheses: 9 gives
    // "(09)" and 0xAB gives "(AB)".
    EXPECT_EQ(TzxArchiveIdName(9), "(09)");
    EXPECT_EQ(TzxArchiveIdName(0xAB), "(AB)");
    EXPECT_EQ(TzxHardwareName(8, 4, false).device, "DK\xB4Tronics");
    EXPECT_EQ(TzxHardwareName(1, 17, true).device, "Larken");
    // The boolean selects one of two hardware tables. An ID named in one table can be unnamed, and
    // shown as hex, in the other, as 18 is here and 3 of type 11 below.
    EXPECT_EQ(TzxHardwareName(1, 18, true).device, "(12)");
    EXPECT_EQ(TzxHardwareName(1, 18, false).device, "Kempston disk interface");
    EXPECT_EQ(TzxHardwareName(3, 5, true).device, "AY ABC stereo (A+B=left, B+C=right)");
    EXPECT_EQ(TzxHardwareName(3, 6, true).device, "(06)");
    EXPECT_EQ(TzxHardwareName(11, 3, true).device, "(03)");
    EXPECT_EQ(TzxHardwareName(11, 3, false).device, "Romantic Robot Videoface");
    // An unknown hardware type falls back to hex in the type field too: 16 is "(10)".
    EXPECT_EQ(TzxHardwareName(16, 0, false).type, "(10)");
    // A usage code without text gives an empty string, matching the empty quotes in the "(10)"
    // hardware row.
    EXPECT_EQ(TzxHardwareUsage(4), "");
}

}  // namespace
}  // namespace lumenprobe::test
