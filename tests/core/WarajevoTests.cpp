#include <gtest/gtest.h>

#include <string_view>

#include "TapeReaderTestSupport.h"
#include "document/FileTypes.h"
#include "formats/tape/WarajevoFile.h"

namespace lumenprobe {
namespace {

using namespace test;

// Compressed data as the decompressor reads it: control bits (most
// significant first, padded with 0 bits that ask for a literal that is not
// there) and, apart, the literal and parameter bytes.
struct Packed {
    std::string bits;
    Bytes bytes;

    Packed& Literal(std::uint8_t b)
    {
        bits += "0";
        bytes.push_back(b);
        return *this;
    }
    // A copy: "1", the length code, its bytes and the offset's high-part bits.
    Packed& Copy(std::string_view lengthCode, const Bytes& params, std::string_view highBits)
    {
        bits += "1";
        bits += lengthCode;
        bits += highBits;
        bytes = bytes + params;
        return *this;
    }
    Bytes Control() const
    {
        Bytes control((bits.size() + 7) / 8, 0);
        for (std::size_t i = 0; i < bits.size(); ++i)
            if (bits[i] == '1') control[i / 8] |= std::uint8_t(0x80 >> (i % 8));
        return control;
    }
    // The C bytes of a record and its control length K (K + 1 control bytes).
    Bytes Data() const { return Control() + bytes; }
    std::size_t ControlLength() const { return Control().size() - 1; }
};

std::optional<Bytes> Unpack(const Packed& p, std::size_t outputLength)
{
    return DecompressWarajevo(p.Data(), p.ControlLength(), outputLength);
}

Bytes Ascii(std::string_view s) { return Text(s); }

TEST(WarajevoDecompress, LiteralsAndEveryCopyLength)
{
    struct Case {
        const char* what;
        Packed packed;
        std::size_t outputLength;
        Bytes expected;
    } cases[] = {
        {"literals", Packed().Literal('A').Literal('B').Literal('C'), 3, Ascii("ABC")},
        {"00: three bytes, offset 2 repeats the last", Packed().Literal('A').Copy("00", {2}, "1"), 4, Ascii("AAAA")},
        {"010: two bytes at a one-byte offset", Packed().Literal('A').Literal('B').Copy("010", {3}, ""), 4,
         Ascii("ABAB")},
        {"011: a length byte + 10", Packed().Literal('A').Copy("011", {2, 2}, "1"), 13, Ascii("AAAAAAAAAAAAA")},
        {"100: four", Packed().Literal('x').Literal('y').Copy("100", {3}, "1"), 6, Ascii("xyxyxy")},
        {"101: five", Packed().Literal('x').Literal('y').Copy("101", {3}, "1"), 7, Ascii("xyxyxyx")},
        {"1100 to 1111: six to nine",
         Packed().Literal('a').Copy("1100", {2}, "1").Copy("1101", {2}, "1").Copy("1110", {2}, "1").Copy("1111", {2}, "1"),
         31, Bytes(31, 'a')},
        {"offset w + 1 copies the first byte", Packed().Literal('a').Literal('b').Literal('c').Copy("00", {4}, "1"), 6,
         Ascii("abcabc")},
        {"input running out leaves zero bytes", Packed().Literal('A'), 3, Bytes{'A', 0, 0}},
        {"bytes beyond the output length are dropped", Packed().Literal('A').Copy("00", {2}, "1").Literal('B'), 2,
         Ascii("AA")},
    };
    for (const auto& c : cases) {
        auto out = Unpack(c.packed, c.outputLength);
        ASSERT_TRUE(out) << c.what;
        EXPECT_EQ(*out, c.expected) << c.what;
    }
}

TEST(WarajevoDecompress, HighOffsetBits)
{
    // 4000 distinct-looking literals, then one 3-byte copy per high-part code.
    Packed packed;
    Bytes expected;
    for (int i = 0; i < 4000; ++i) {
        const auto b = std::uint8_t(i * 7 + i / 256);
        packed.Literal(b);
        expected.push_back(b);
    }
    struct Code {
        const char* bits;
        unsigned high;
    } codes[] = {{"1", 0},      {"0000", 1},   {"0001", 2},   {"00100", 3},  {"00111", 6},
                 {"010000", 7}, {"010001", 8}, {"011000", 15}, {"010111", 14}};
    for (const Code& code : codes) {
        const unsigned offset = code.high * 256 + 5;
        packed.Copy("00", {5}, code.bits);
        for (int i = 0; i < 3; ++i) expected.push_back(expected[expected.size() + 1 - offset]);
    }
    auto out = Unpack(packed, expected.size());
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, expected);
}

// Offsets 0 and 1 name the byte being written or one after it; an offset
// beyond the bytes written names a byte before the output. Both are damage.
TEST(WarajevoDecompress, OffsetsOutsideTheWrittenBytesFail)
{
    EXPECT_FALSE(Unpack(Packed().Literal('A').Copy("00", {0}, "1"), 8));
    EXPECT_FALSE(Unpack(Packed().Literal('A').Copy("00", {1}, "1"), 8));
    EXPECT_FALSE(Unpack(Packed().Copy("010", {2}, ""), 8));  // nothing written yet
    EXPECT_FALSE(Unpack(Packed().Literal('A').Copy("00", {3}, "1"), 8));
    EXPECT_FALSE(Unpack(Packed().Literal('A').Copy("00", {2}, "0000"), 8));  // 258 bytes back
    EXPECT_TRUE(Unpack(Packed().Literal('A').Copy("00", {2}, "1"), 8));
}

TEST(WarajevoDecompress, ControlLengthBeyondTheData)
{
    // K + 1 larger than C: all bytes are control bits and no literal follows.
    auto out = DecompressWarajevo(Bytes{0x00, 0x00}, 10, 4);
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, Bytes(4, 0));
    EXPECT_EQ(*DecompressWarajevo({}, 0, 2), Bytes(2, 0));
}

// A Warajevo file: first and last record offsets and -1, then records of
// previous offset, next offset, length (or FFFEh/FFFFh), flag and contents.
struct Record {
    std::uint16_t length;
    std::uint8_t flag;
    Bytes contents;  // the body, or the extension and compressed bytes
    std::int32_t next = 0;
};

Bytes CompressedContents(const Packed& p, unsigned outputLength)
{
    const Bytes data = p.Data();
    return Le16(outputLength) + Le16(unsigned(data.size())) + Le16(unsigned(p.ControlLength())) + data;
}

// Lays the records out in the given order, chained in list order; returns
// the file and the offsets of the records.
Bytes WarajevoFile(const std::vector<Record>& records, const std::vector<std::size_t>& layout = {})
{
    std::vector<std::size_t> order = layout;
    if (order.empty())
        for (std::size_t i = 0; i < records.size(); ++i) order.push_back(i);
    std::vector<std::size_t> offsets(records.size());
    std::size_t at = 12;
    for (std::size_t i : order) {
        offsets[i] = at;
        at += 11 + records[i].contents.size();
    }
    Bytes file = Le32(unsigned(offsets.front())) + Le32(unsigned(offsets.back())) + Le32(0xFFFFFFFF);
    for (std::size_t i : order) {
        const Record& r = records[i];
        const std::size_t prev = i > 0 ? offsets[i - 1] : 0;
        const std::int64_t next = r.next ? r.next : (i + 1 < records.size() ? std::int64_t(offsets[i + 1]) : -1);
        file = file + Le32(unsigned(prev)) + Le32(unsigned(next)) + Le16(r.length) + Bytes{r.flag} + r.contents;
    }
    return file;
}

Record PlainRecord(std::uint8_t flag, const Bytes& body) { return {std::uint16_t(body.size()), flag, body}; }

TEST(WarajevoFile, SniffedFromATapFile)
{
    const Bytes file = WarajevoFile({PlainRecord(0, Header(0, "run", 120, 10, 100))});
    ReaderRun run;
    RunReader(run, file, "GAME.TAP");
    EXPECT_EQ(run.fileTypeId, kFileWarajevo);
    EXPECT_EQ(run.doc.GetInfo(0), "Warajevo tape files ");
    EXPECT_EQ(run.doc.GetInfo(1).substr(0, 16), "Format:TAP/TAPW,");
    EXPECT_EQ(BriefBlockRows(run.doc), (std::vector<std::string>{"2|3|PROGR \"run\" LINE 10|Prog:100;  Vars:20|17|"}));

    // 12 bytes whose first offset is the file size: a simple tape, and as
    // one its 12-byte first record does not fit.
    RunReader(run, Le32(12) + Le32(0) + Le32(0xFFFFFFFF), "x.tap");
    EXPECT_EQ(run.fileTypeId, kFileUnknown);
    EXPECT_EQ(run.message, "Invalid block length!");
    EXPECT_EQ(RefineFileType(kFileTap, Le32(12) + Le32(0) + Le32(0xFFFFFFFF)), kFileTap);
    EXPECT_EQ(RefineFileType(kFileTap, Le32(11) + Le32(0) + Le32(0xFFFFFFFF)), kFileWarajevo);
    EXPECT_EQ(RefineFileType(kFileTap, Le32(0) + Le32(0) + Le32(0xFFFFFFFE)), kFileTap);
}

TEST(WarajevoFile, BlockKinds)
{
    const Packed body = Packed().Literal(1).Literal(2).Copy("00", {3}, "1");
    const Packed samples = Packed().Literal(0xF0).Copy("011", {0, 2}, "1");
    // Tone sample flag: bits 0-2 used bits of the last byte - 1, bits 3-4 the rate.
    const std::uint8_t toneFlag = 2 << 3 | 2;
    const std::vector<Record> records = {
        PlainRecord(0, Header(3, "pic", 6912, 16384, 0)),
        PlainRecord(255, {1, 2, 3}),
        PlainRecord(0, {}),
        {0xFFFF, 0x80, CompressedContents(body, 5)},
        {0xFFFE, toneFlag, CompressedContents(samples, 11)},
    };
    const Bytes file = WarajevoFile(records, {4, 2, 0, 3, 1});  // stored out of chain order
    ReaderRun run;
    RunReader(run, file, "t.tapw", WithCompatibility(false));
    ASSERT_EQ(run.fileTypeId, kFileWarajevo);
    EXPECT_EQ(BriefBlockRows(run.doc), (std::vector<std::string>{
                                           "6|3|BYTES \"pic\" SCREEN$||17|",
                                           "18|4|  Standard data||3|",
                                           "19|5|  Custom data|Flag:0|0|",
                                           "19|6|  Custom data|Flag:128|5|",
                                           "32|7|  Tone sample data|Freq:30303;  Lastbits:3|11|",
                                       }));
    EXPECT_EQ(DataOf(run.doc, 5), (Bytes{1, 2, 1, 2, 1}));
    EXPECT_EQ(DataOf(run.doc, 6), (Bytes{0xF0} + Bytes(10, 0xF0)));

    RunReader(run, file, "t.tapw", WithCompatibility(true));
    EXPECT_EQ(BriefRow(run.doc, 6), "39|7|  Direct recording|T-States per sample:116;  Lastbits:3|11|0");
}

TEST(WarajevoFile, ToneSampleRates)
{
    const int rates[] = {15000, 22050, 30303, 44100};
    const int tStates[] = {233, 159, 116, 79};
    for (int index = 0; index < 4; ++index) {
        const Bytes file = WarajevoFile({{0xFFFE, std::uint8_t(index << 3 | 7), CompressedContents(Packed().Literal(1), 1)}});
        ReaderRun run;
        RunReader(run, file, "t.tapw", WithCompatibility(false));
        EXPECT_EQ(run.doc.GetInfo(2), "Freq:" + std::to_string(rates[index]) + ";  Lastbits:8");
        RunReader(run, file, "t.tapw", WithCompatibility(true));
        EXPECT_EQ(run.doc.GetInfo(2), "T-States per sample:" + std::to_string(tStates[index]) + ";  Lastbits:8");
    }
}

// Damage fails the load without a message.
TEST(WarajevoFile, DamagedChainsAndBlocksFailSilently)
{
    const Record good = PlainRecord(255, {1, 2});
    auto withNext = [&](std::int32_t next) {
        Record r = good;
        r.next = next;
        return r;
    };
    Bytes loop = WarajevoFile({good, good, withNext(12)});
    loop[4] = 0;  // last record offset 0: never reached
    Bytes selfLoop = WarajevoFile({withNext(12), good});
    struct Case {
        const char* what;
        Bytes file;
    } cases[] = {
        {"wrong signature", Le32(12) + Le32(12) + Le32(0)},
        {"header cut short", Le32(12) + Le32(12)},
        {"next offset beyond the file", WarajevoFile({withNext(5000), good})},
        {"negative next offset", WarajevoFile({withNext(-5), good})},
        {"chain looping back on itself", loop},
        {"record pointing at itself", selfLoop},
        {"record cut short", Le32(12) + Le32(12) + Le32(0xFFFFFFFF) + Filler(10)},
        {"plain body cut short", Le32(12) + Le32(12) + Le32(0xFFFFFFFF) + Le32(0) + Le32(0) + Le16(5) + Bytes{255, 1}},
        {"extension cut short", Le32(12) + Le32(12) + Le32(0xFFFFFFFF) + Le32(0) + Le32(0) + Le16(0xFFFF) + Bytes{255, 1}},
        {"compressed bytes cut short", WarajevoFile({{0xFFFF, 255, Le16(4) + Le16(50) + Le16(0) + Bytes{0}}})},
        {"offset at a byte not yet written", WarajevoFile({{0xFFFF, 255, CompressedContents(Packed().Literal(1).Copy("00", {1}, "1"), 4)}})},
        {"empty output", WarajevoFile({{0xFFFF, 255, CompressedContents(Packed().Literal(1), 0)}})},
        {"empty tone sample", WarajevoFile({{0xFFFE, 0, CompressedContents(Packed().Literal(1), 0)}})},
    };
    for (const auto& c : cases) {
        ReaderRun run;
        RunReader(run, c.file, "t.tapw");
        EXPECT_EQ(run.fileTypeId, kFileUnknown) << c.what;
        EXPECT_EQ(run.messageCount, 0) << c.what;
    }
}

TEST(WarajevoFile, ExpandedDataIsBounded)
{
    // Each tiny record claims 64K of output; past 64 MiB the tape is damaged.
    const Record bomb{0xFFFF, 255, CompressedContents(Packed().Literal(1), 65535)};
    ReaderRun run;
    RunReader(run, WarajevoFile(std::vector<Record>(1100, bomb)), "t.tapw");
    EXPECT_EQ(run.fileTypeId, kFileUnknown);
    RunReader(run, WarajevoFile(std::vector<Record>(100, bomb)), "t.tapw");
    EXPECT_EQ(run.fileTypeId, kFileWarajevo);
}

TEST(WarajevoFile, TruncationSweep)
{
    const Bytes file = WarajevoFile({PlainRecord(0, Header(0, "run", 3, 0, 3)), PlainRecord(255, {1, 2, 3}),
                                     {0xFFFF, 255, CompressedContents(Packed().Literal(9).Copy("00", {2}, "1"), 4)},
                                     {0xFFFE, 0, CompressedContents(Packed().Literal(0x55), 1)}});
    ReaderRun run;
    RunReader(run, file, "t.tap");
    ASSERT_EQ(run.fileTypeId, kFileWarajevo);
    ASSERT_EQ(run.doc.BlockCount(), 6);
    // Every record is needed, so no prefix loads as Warajevo; as a TAP it may
    // be sniffed as a simple tape instead.
    for (std::size_t size = 0; size < file.size(); ++size) {
        RunReader(run, std::span(file).first(size), "t.tapw");
        EXPECT_EQ(run.fileTypeId, kFileUnknown) << size;
        RunReader(run, std::span(file).first(size), "t.tap");
        EXPECT_NE(run.fileTypeId, kFileWarajevo) << size;
    }
}

}  // namespace
}  // namespace lumenprobe
