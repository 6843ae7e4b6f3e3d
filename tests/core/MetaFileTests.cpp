/*
 * Tests the reader and writer for the meta file, which stores a document's rows as a header
 * followed by one fixed-size record per row, each record followed by its values text, data bytes
 * and extra text. Helpers build headers and records byte by byte, so the reader can be fed both
 * well-formed and broken input. BuildSample fills a document that WriteMetaFile turns into bytes
 * and ReadMetaFile reads back. The tests cover round trips, appending to a document that already
 * has rows, leaving out file-description rows, the status code of each malformed or truncated
 * input, loading a .khm file through LoadInto, range checks on address, skip and expand, and
 * FormatValues.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "document/FileTypes.h"
#include "document/MetaFile.h"

namespace lumenprobe {
namespace {

using namespace test;

// Magic, the byte 26, version x 100, 16 reserved bytes.
Bytes MetaHeader(int version = 104) { return Text("Kalvenhart Meta File") + Bytes{26} + Le32(unsigned(version)) + Filler(16); }

// The 34-byte record of one row.
struct Fields {
    // Declared in the order RecordBytes writes them; a negative value is meaningful, since
    // MetaRecord uses -1 for absent data and pause.
    int kind, dataLength, pause, valuesLength, relative, extraLength;
};
// One 16-bit and five 32-bit fields plus 12 reserved bytes make the 34 bytes; each int is cast to
// unsigned first, so -1 is written as all one bits.
Bytes RecordBytes(const Fields& f)
{
    return Le16(unsigned(f.kind))             // kind
           + Le32(unsigned(f.dataLength))     // data length D
           + Le32(unsigned(f.pause))          // pause in ms
           + Le32(unsigned(f.valuesLength))   // values text length V
           + Le32(unsigned(f.relative))       // relative block number
           + Le32(unsigned(f.extraLength))    // extra text length X
           + Filler(12);                      // reserved
}

// A well-formed record followed by its values text, data and extra text.
Bytes MetaRecord(int kind, std::string_view values, const Bytes& data = {}, std::string_view extra = {}, int relative = 0,
                 int pause = -1)
{
    // The three text and data lengths come from what is appended after the record, so the record
    // agrees with its tail unless a test calls RecordBytes directly. Empty data is stored as
    // length -1, not 0.
    return RecordBytes({kind, data.empty() ? -1 : int(data.size()), pause, int(values.size()), relative, int(extra.size())}) +
           Text(values) + data + Text(extra);
}

// A document holding the kinds of row a group carries: headers and bodies
// sharing numbers, text values with awkward characters, hexadecimal values,
// negative jump targets, pauses, info rows and Address/Skip/Expand.
void BuildSample(TSpectrumFile& doc)
{
    doc.AddFileTypeRows(kFileTzx, "0BADF00D", true, 1234);
    // The name holds a quote, which is not escaped, so the row text at index 2 shows it twice in a
    // row.
    doc.AddBlock(tapebyteheader, {"a\" CODE b", 32768, 3}, false, 1000, 17, Filler(17, 3));
    doc.AddBlock(standardblock, {}, false, 0, 3, Bytes{1, 2, 3});
    // BlockCount() - 1 is the row just added; Address, Skip and Expand go on that body row.
    doc.SetAddress(doc.BlockCount() - 1, 32768);
    // The true flag joins this row to the previous row's number, which the check at index 4 relies
    // on.
    doc.AddBlock(programblock, {}, true, -1, 2, Bytes{4, 5});
    doc.SetSkip(doc.BlockCount() - 1, -2);
    doc.SetExpand(doc.BlockCount() - 1, 6912);
    // A negative jump target, shown as -0003 after reading back.
    doc.AddInfoRow(tzxjumpblock, {-3}, false);
    doc.AddInfoRow(commondescription, {""}, false);
    // Stored as hexadecimal, so it reads back as the text AB.
    doc.AddInfoRow(outffinfo, {0xAB}, false);
    doc.AddBlock(customblock, {7}, false, 250, 0, {});
    // The carriage return inside the group name must survive writing and reading.
    doc.AddInfoRow(tzxgroupstartblock, {"Side\rA"}, false);
    doc.AddInfoRow(noblock, {}, true);
}

// The true argument writes every row, including the file-type rows from AddFileTypeRows, so the
// copy matches the source row for row.
TEST(MetaFile, WrittenRowsReadBackUnchanged)
{
    TSpectrumFile source;
    BuildSample(source);
    Bytes file;
    ASSERT_EQ(WriteMetaFile(source, file, true), kMetaOk);

    TSpectrumFile copy;
    ASSERT_EQ(ReadMetaFile(copy, ByteReader(file), "", false, 0), kMetaOk);
    // Compares each row's text in full; the data bytes are compared per row below.
    EXPECT_EQ(RowTexts(copy), RowTexts(source));
    for (int i = 0; i < source.BlockCount(); ++i) {
        EXPECT_EQ(DataOf(copy, i), DataOf(source, i)) << "row " << i;
    }
    // Spot checks of what the whole-row comparison covers.
    EXPECT_EQ(copy.GetName(2), "BYTES \"a\" CODE b\" CODE 32768,3");
    EXPECT_EQ(copy.GetName(5), "  Jump to block -0003");
    EXPECT_EQ(copy.GetInfo(7), "AB");
    // Index 4 was added joined, so it keeps the number of the header at index 3.
    EXPECT_EQ(copy.GetNumber(3), copy.GetNumber(4));
    EXPECT_EQ(copy.GetSkip(4), -2);
    EXPECT_EQ(copy.GetExpand(4), 6912);
}

// The written numbers start at 41, and the reader renumbers them after the rows already in the
// target.
TEST(MetaFile, RowsAppendedAfterExistingOnesKeepTheirGrouping)
{
    TSpectrumFile source;
    source.AddBlock(standardblock, {}, false, -1, 1, Bytes{1});  // number 1
    source.AddBlock(programblock, {}, true, -1, 1, Bytes{2});    // joins 1
    source.AddBlock(standardblock, {}, false, -1, 1, Bytes{3});  // number 2
    for (int i = 0; i < 3; ++i) source.SetNumber(i, source.GetNumber(i) + 40);  // as inside a larger file
    Bytes file;
    ASSERT_EQ(WriteMetaFile(source, file, true), kMetaOk);

    TSpectrumFile target;
    target.AddInfoRow(tzxtextblock, {"before"}, false);
    target.AddInfoRow(tzxtextblock, {"before"}, false);
    ASSERT_EQ(ReadMetaFile(target, ByteReader(file), "", false, 0), kMetaOk);
    ASSERT_EQ(target.BlockCount(), 5);
    // 41, 41, 42 become 3, 3, 4: counting continues after the two existing rows, and the shared
    // number is kept.
    EXPECT_EQ(target.GetNumber(2), 3);
    EXPECT_EQ(target.GetNumber(3), 3);
    EXPECT_EQ(target.GetNumber(4), 4);
}

// With false, the rows made by AddFileTypeRowsWithVersion are not written, but an ordinary info
// row is.
TEST(MetaFile, WithoutAllRowsFileDescriptionRowsAreLeftOut)
{
    TSpectrumFile source;
    source.AddFileTypeRowsWithVersion(kFileTzx, "", "1.20", 10);
    source.AddInfoRow(commonfiletypeinfo, {"Extended DSK"}, false);
    source.AddBlock(standardblock, {}, false, -1, 1, Bytes{9});
    Bytes file;
    ASSERT_EQ(WriteMetaFile(source, file, false), kMetaOk);
    TSpectrumFile copy;
    ASSERT_EQ(ReadMetaFile(copy, ByteReader(file), "", false, 0), kMetaOk);
    ASSERT_EQ(copy.BlockCount(), 2);
    EXPECT_EQ(copy.GetInfo(0), "Extended DSK");
    EXPECT_EQ(copy.GetKind(1), standardblock);
    // The surviving rows are renumbered from 1.
    EXPECT_EQ(copy.GetNumber(0), 1);
    EXPECT_EQ(copy.GetNumber(1), 2);
}

TEST(MetaFile, UnscannableRowStopsTheWriter)
{
    TSpectrumFile doc;
    doc.AddInfoRow(tzxpauseblock, {5}, false);
    // The writer scans the info text back into values; "soon" does not scan as a number, so
    // writing stops with a status instead of storing a row.
    doc.SetInfo(0, "Delay in ms:soon");
    Bytes file;
    EXPECT_EQ(WriteMetaFile(doc, file, true), kMetaUnscannableRow);
}

TEST(MetaFile, KhmFileGetsDescriptionAndVersionRows)
{
    struct Case {
        int version;
        const char* text;
    } cases[] = {{104, "1.04"}, {7, "0.07"}, {250, "2.50"}, {-5, "-0.05"}};
    for (const auto& c : cases) {
        Loaded loaded;
        LoadInto(loaded, MetaHeader(c.version), "blocks.khm");
        ASSERT_EQ(loaded.fileTypeId, kFileMeta) << c.version;
        const auto rows = RowTexts(loaded.doc);
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_TRUE(rows[0].starts_with("125|1|FILE TYPE|Kalvenhart meta files |")) << rows[0];
        EXPECT_TRUE(rows[1].starts_with("126|2|FILE INFO|Format:KHM,")) << rows[1];
        EXPECT_EQ(rows[2], "112|3|  Version|" + std::string(c.text) + "||||||");
    }

    Loaded loaded;
    // A header followed by one pause record gives three description rows and then the pause as row
    // 4, with the pause in the last column.
    LoadInto(loaded, MetaHeader() + MetaRecord(tzxpauseblock, "20", {}, {}, 0, 20), "blocks.khm");
    ASSERT_EQ(loaded.fileTypeId, kFileMeta);
    EXPECT_EQ(RowTexts(loaded.doc).back(), "35|4|  Pause|Delay in ms:20||||||20");
}

TEST(MetaFile, MalformedFilesAreRejectedSilently)
{
    const Bytes pause = MetaRecord(tzxpauseblock, "20");
    const Bytes header = MetaHeader();
    struct Case {
        const char* what;
        Bytes file;
        int status;
    } cases[] = {
        {"header cut short", Bytes(header.begin(), header.end() - 1), kMetaDataRunsOut},
        {"wrong magic", Text("Kalvenhart Meta Filx") + Bytes(header.begin() + 20, header.end()), kMetaWrongHeader},
        {"no 26 after the magic", Text("Kalvenhart Meta File") + Bytes{27} + Filler(20), kMetaWrongHeader},
        {"record cut short", MetaHeader() + Bytes(pause.begin(), pause.begin() + 33), kMetaDataRunsOut},
        {"values length -1", MetaHeader() + RecordBytes({tzxpauseblock, -1, -1, -1, 0, 0}) + Text("20"), kMetaDataRunsOut},
        {"values past the end", MetaHeader() + RecordBytes({tzxpauseblock, -1, -1, 3, 0, 0}) + Text("20"), kMetaDataRunsOut},
        {"data past the end", MetaHeader() + RecordBytes({standardblock, 2, -1, 0, 0, 0}) + Bytes{1}, kMetaDataRunsOut},
        {"extra text past the end",
         MetaHeader() + RecordBytes({tzxpauseblock, -1, -1, 2, 0, 5}) + Text("20") + Text("1"), kMetaDataRunsOut},
        {"kind 288", MetaHeader() + MetaRecord(288, ""), kMetaBadKindOrValues},
        {"letter in a d value", MetaHeader() + MetaRecord(tzxpauseblock, "2O"), kMetaBadKindOrValues},
        {"empty d value", MetaHeader() + MetaRecord(tzxpauseblock, ""), kMetaBadKindOrValues},
        {"not hexadecimal", MetaHeader() + MetaRecord(outffinfo, "G1"), kMetaBadKindOrValues},
        {"one value too many", MetaHeader() + MetaRecord(tzxpauseblock, "1\x01" "2"),
         kMetaBadKindOrValues},
        {"value for a kind without one", MetaHeader() + MetaRecord(standardblock, "1"),
         kMetaBadKindOrValues},
        {"bad record after a good one", MetaHeader() + pause + MetaRecord(300, ""), kMetaBadKindOrValues},
    };
    for (const auto& c : cases) {
        TSpectrumFile doc;
        // A direct read reports why it failed.
        EXPECT_EQ(ReadMetaFile(doc, ByteReader(c.file), "", false, 0), c.status) << c.what;

        Loaded loaded;
        // A load through LoadInto with the same bytes must leave no file type, no rows and no
        // message, whatever the status.
        LoadInto(loaded, c.file, "bad.khm");
        EXPECT_EQ(loaded.fileTypeId, 0) << c.what;
        EXPECT_EQ(loaded.doc.BlockCount(), 0) << c.what;
        EXPECT_EQ(loaded.message, "") << c.what;
    }
}

TEST(MetaFile, StoredControlCharactersCannotShiftColumns)
{
    const Bytes file = MetaHeader() +
                       MetaRecord(commondescription, std::string_view("a\0b\nc\rd", 7)) +
                       MetaRecord(tapeprogramheader, std::string_view("x\0y\x01" "10\x01" "5", 8), {}, {}, 1);
    TSpectrumFile doc;
    ASSERT_EQ(ReadMetaFile(doc, ByteReader(file), "", false, 0), kMetaOk);
    // The NUL and the newline come back as '?', while the carriage return stays. In the program
    // header, byte 01 splits the values text into the name and the numbers 10 and 5.
    EXPECT_EQ(RowTexts(doc), (std::vector<std::string>{"250|1|  Description|\"a?b?c\rd\"||||||",
                                                       "1|2|PROGR \"x?y\"|Prog:10;  Vars:5||||||"}));
}

TEST(MetaFile, AddressSkipAndExpandAreRangeChecked)
{
    struct Case {
        std::string extra;
        std::int64_t address, skip, expand;
    } cases[] = {
        {"65535\x01-65536\x01" "65546", 65535, -65536, 65546},  // the largest a 10-byte block can use
        {"65536\x01-65537\x01" "65547", -1, 0, -1},             // one beyond each
        {"0\x01" "99999\x01" "0", 0, 99999, 0},                 // a positive skip only hides bytes
        {"-1\x01" "0\x01-1", -1, 0, -1},
        {"12x\x01 5\x01", -1, 0, -1},                            // not whole numbers
        {"100", 100, 0, -1},                                     // fewer parts
        {"1\x01" "2\x01" "99999999999999999999", 1, 2, -1},     // beyond 64 bits
    };
    for (const auto& c : cases) {
        // The extra text holds address, skip and expand separated by byte 01, checked against a
        // 10-byte block. Each part is judged on its own: a bad or missing part falls back to -1, 0
        // or -1, while the others are kept.
        const Bytes file = MetaHeader() + MetaRecord(standardblock, "", Filler(10), c.extra);
        TSpectrumFile doc;
        ASSERT_EQ(ReadMetaFile(doc, ByteReader(file), "", false, 0), kMetaOk);
        EXPECT_EQ(doc.GetAddress(0, false), c.address) << c.extra;
        EXPECT_EQ(doc.GetSkip(0), c.skip) << c.extra;
        EXPECT_EQ(doc.GetExpand(0), c.expand) << c.extra;
    }
}

TEST(MetaFile, EveryTruncationEndsCleanly)
{
    TSpectrumFile source;
    BuildSample(source);
    Bytes file;
    ASSERT_EQ(WriteMetaFile(source, file, true), kMetaOk);
    int complete = 0;
    for (std::size_t n = 0; n < file.size(); ++n) {
        TSpectrumFile doc;
        // Reads only the first n bytes of a complete file, for every n shorter than the file.
        const int status = ReadMetaFile(doc, ByteReader(std::span(file.data(), n)), "", false, 0);
        // A cut never yields any status other than OK or data-runs-out.
        ASSERT_TRUE(status == kMetaOk || status == kMetaDataRunsOut) << n << ": " << status;
        // A prefix never produces every row.
        ASSERT_LT(doc.BlockCount(), source.BlockCount());
        // A read succeeds only when the cut falls on a record boundary: the header alone counts as
        // one, and each record before the last adds one, which gives BlockCount in total.
        complete += status == kMetaOk;
    }
    // The header alone and every record boundary before the last.
    EXPECT_EQ(complete, source.BlockCount());
}

TEST(MetaFile, FormatValuesFitsWithoutReformatting)
{
    struct Case {
        std::string_view pattern;
        std::vector<std::string> values;
        std::optional<std::string> text;
    } cases[] = {
        {"Pulses count:%d;  T-State length:%d", {" 12 ", "-3"}, "Pulses count:12;  T-State length:-3"},
        {"%4.4d", {"0012"}, "0012"},
        {"%2.2x", {"ab"}, "ab"},
        {"\"%s\"", {" a "}, "\" a \""},
        {"  ROM data", {}, "  ROM data"},
        {"", {}, ""},
        {"%d", {"1a"}, std::nullopt},
        {"%d", {" "}, std::nullopt},
        {"%x", {"G"}, std::nullopt},
        {"%d", {"-1234567890"}, std::nullopt},  // longer than the scanner takes
        {"%x", {"12345"}, std::nullopt},
        {"%d;%x", {"1234567890", "FFFF"}, "1234567890;FFFF"},
        {"%d;%d", {"1"}, std::nullopt},
        {"%d", {"1", "2"}, std::nullopt},
        {"", {""}, std::nullopt},
    };
    // A value set that cannot be put into the pattern gives nullopt: a wrong count, a non-digit, a
    // blank, or a value that is too long. For example, the 11-character -1234567890 is refused,
    // while the 10-character 1234567890 fits. Spaces around %d values are dropped, but %s keeps
    // them.
    for (const auto& c : cases) EXPECT_EQ(FormatValues(c.pattern, c.values), c.text) << c.pattern;
}

}  // namespace
}  // namespace lumenprobe
