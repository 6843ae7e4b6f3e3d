/*
 * Unit tests for loading TAP tape images into a document. They check the block rows it produces,
 * the two file description rows before them, and the record reader called directly. Each test
 * builds bytes with the shared helpers, loads them under a file name through LoadInto, and
 * compares row texts or getters. The last test reads sample files only when a corpus folder
 * exists.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "document/FileTypes.h"
#include "formats/tape/TapFile.h"

namespace lumenprobe {
namespace {

using namespace test;

// The rows after the two file description rows.
std::vector<std::string> BlockRows(const Loaded& loaded)
{
    auto rows = RowTexts(loaded.doc);
    // With fewer than two rows, as after a failed load, the rows come back unchanged instead of
    // being sliced.
    return rows.size() >= 2 ? std::vector<std::string>(rows.begin() + 2, rows.end()) : rows;
}

TEST(TapFile, ClassifiesHeadersAndBodies)
{
    // Each case is loaded alone. For example, a program header with length 120 and second
    // parameter 100 shows Prog:100 and Vars:20, the difference. A second parameter above the
    // length gives Vars:0 instead. Every header row here reports length 17.
    struct Case {
        const char* what;
        Bytes record;
        std::string rowStart;  // kind|number|name|info|length
    } cases[] = {
        {"screen", TapRecord(0, Header(3, "pic", 6912, 16384, 32768)), "6|3|BYTES \"pic\" SCREEN$||17"},
        {"code", TapRecord(0, Header(3, "pic", 6912, 16385, 32768)), "5|3|BYTES \"pic\" CODE 16385,6912||17"},
        {"program, no autostart", TapRecord(0, Header(0, "run", 120, 32768, 100)), "1|3|PROGR \"run\"|Prog:100;  Vars:20|17"},
        {"program with line", TapRecord(0, Header(0, "run", 120, 10, 100)), "2|3|PROGR \"run\" LINE 10|Prog:100;  Vars:20|17"},
        {"vars longer than program", TapRecord(0, Header(0, "p", 10, 32768, 50)), "1|3|PROGR \"p\"|Prog:50;  Vars:0|17"},
        {"number array", TapRecord(0, Header(1, "n", 40, 0x8100 | 0x0300, 0)), "3|3|DATA# \"n\"|c();  Len:40|17"},
        {"character array", TapRecord(0, Header(2, "s", 9, 0xC200, 0)), "4|3|DATA$ \"s\"|b$();  Len:9|17"},
        {"custom header", TapRecord(0, Header(7, "odd", 1, 2, 3)), "75|3|CUSTOM HEADER \"odd\"|Type:7;  Len:1;  Param1:2;  Param2:3|17"},
        {"broken header", TapRecordWithChecksum(0, Header(3, "bad", 6912, 16384, 0), 0x55),
         "8|3|BROKEN HEADER \"bad\"|Type:3;  Len:6912;  Param1:16384;  Param2:0;  Parity:85|17"},
        {"body", TapRecord(255, Filler(5, 1)), "18|3|  Standard data||5"},
        {"broken body", TapRecordWithChecksum(255, Filler(5, 1), 7), "20|3|  Broken standard data|Parity:7|5"},
        {"18-byte flag 0 block", TapRecord(0, Filler(18)), "19|3|  Custom data|Flag:0|18"},
        {"custom flag", TapRecord(0x80, Filler(2)), "19|3|  Custom data|Flag:128|2"},
        {"broken custom", TapRecordWithChecksum(0x80, Filler(2), 1), "21|3|  Broken custom data|Flag:128;  Parity:1|2"},
        {"one-byte fragment", Le16(1) + Bytes{0xAA}, "22|3|  Fragment data||1"},
        {"empty fragment", Le16(0), "22|3|  Fragment data||0|||||"},
    };
    for (const auto& c : cases) {
        Loaded loaded;
        LoadInto(loaded, c.record, "t.tap");
        ASSERT_EQ(loaded.fileTypeId, kFileTap) << c.what;
        auto rows = BlockRows(loaded);
        ASSERT_EQ(rows.size(), 1u) << c.what;
        EXPECT_TRUE(rows[0].starts_with(c.rowStart)) << c.what << ": " << rows[0];
    }
}

TEST(TapFile, FileDescriptionRowsAndCrc)
{
    Loaded loaded;
    // Even zero bytes are accepted as TAP; the info row then has an empty CRC and Size:0.
    LoadInto(loaded, {}, "EMPTY.TAP");
    ASSERT_EQ(loaded.fileTypeId, kFileTap);
    EXPECT_EQ(RowTexts(loaded.doc), (std::vector<std::string>{"125|1|FILE TYPE|Simple tape files ||||||",
                                                             "126|2|FILE INFO|Format:TAP/BLK,  CRC:,  Size:0||||||"}));
    // The record is a two-byte length, flag, three body bytes and checksum, hence Size:7; the .blk
    // extension loads as the same type.
    LoadInto(loaded, TapRecord(255, {1, 2, 3}), "x.blk");
    EXPECT_EQ(RowTexts(loaded.doc)[1], "126|2|FILE INFO|Format:TAP/BLK,  CRC:B8273810,  Size:7||||||");
    EXPECT_EQ(loaded.doc.GetCRC(2), "55BC801D");  // CRC of the body alone

    Settings noCrc;
    // Turning CalcCRC32 off leaves the CRC field empty but still reports the size.
    noCrc.Set("CalcCRC32", "0");
    LoadInto(loaded, TapRecord(255, {1, 2, 3}), "x.tap", noCrc);
    EXPECT_EQ(loaded.doc.GetInfo(1), "Format:TAP/BLK,  CRC:,  Size:7");
}

TEST(TapFile, HeaderNamesAreTrimmedAndCleaned)
{
    Loaded loaded;
    Bytes header = Header(3, "", 10, 0, 0);
    const char name[10] = {'R', 'O', 'M', 0, 0, 0, 0, 0, 0, 0};
    // The ten name bytes follow the type byte at offset 1; trailing NULs are dropped from the
    // shown name.
    std::copy(name, name + 10, header.begin() + 1);
    LoadInto(loaded, TapRecord(0, header), "t.tap");
    EXPECT_EQ(loaded.doc.GetName(2), "BYTES \"ROM\" CODE 0,10");
    // Index 2 is the name's second character; a NUL there shows as "?" instead of ending the name.
    header[2] = 0;  // a NUL inside the name
    LoadInto(loaded, TapRecord(0, header), "t.tap");
    EXPECT_EQ(loaded.doc.GetName(2), "BYTES \"R?M\" CODE 0,10");
}

TEST(TapFile, CutRecordsFailTheWholeLoad)
{
    // Record sizes are 2+1+17+1 = 21 bytes for the header, 2+1+4+1 = 8 for the body and 2+1 = 3
    // for the fragment, 32 bytes in all.
    const Bytes good = TapRecord(0, Header(0, "prog", 4, 10, 4)) + TapRecord(255, {1, 2, 3, 4}) + Le16(1) + Bytes{9};
    // Every prefix either loads (it ends between records) or fails with the
    // message and an empty document.
    int loadedPrefixes = 0;
    // Only prefix lengths 0, 21, 29 and 32 end between records; every other length cuts one.
    for (std::size_t n = 0; n <= good.size(); ++n) {
        Loaded loaded;
        LoadInto(loaded, Bytes(good.begin(), good.begin() + std::ptrdiff_t(n)), "cut.tap");
        if (loaded.fileTypeId) {
            ++loadedPrefixes;
            EXPECT_EQ(loaded.message, "") << n;
        } else {
            EXPECT_EQ(loaded.message, "Invalid block length!") << n;
            EXPECT_EQ(loaded.doc.BlockCount(), 0) << n;
        }
    }
    EXPECT_EQ(loadedPrefixes, 4);  // 0 bytes, after each of the three records
}

TEST(TapFile, ThreeByteLengthRecords)
{
    const Bytes bytes = Le24(3) + Bytes{255, 7, 7};
    ByteReader r(bytes);
    // The second argument is the width of the length field; a length of 3 covers the flag, one
    // body byte and the checksum.
    auto record = ReadTapeRecord(r, 3);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->flag, 255);
    EXPECT_EQ(Bytes(record->body.begin(), record->body.end()), Bytes{7});
    EXPECT_EQ(record->checksum, 7);
    // A length of 65536 with nothing after it cannot be read, so no record is returned.
    const Bytes cutBytes = Le24(0x10000);
    ByteReader cut(cutBytes);
    EXPECT_FALSE(ReadTapeRecord(cut, 3));
}

TEST(TapFile, RealFilesLoadEveryRecord)
{
    const auto dir = CorpusDir();
    if (dir.empty()) GTEST_SKIP() << "no sample folder";
    // Every record becomes at least one row (bodies may be split further).
    for (const char* name : {"3d.tap", "action.tap", "42anniversary.tap"}) {
        Bytes bytes;
        ASSERT_TRUE(ReadWholeFile((dir / "tap" / name).string(), bytes)) << name;
        Loaded loaded;
        LoadInto(loaded, bytes, name);
        ASSERT_EQ(loaded.fileTypeId, kFileTap) << name;
        int records = 0;
        // Records are counted with two-byte lengths until the input ends; the two description rows
        // add 2 to the minimum block count.
        for (ByteReader r(bytes); !r.atEnd(); ++records) ASSERT_TRUE(ReadTapeRecord(r, 2));
        EXPECT_GE(loaded.doc.BlockCount(), records + 2) << name;
    }
}

}  // namespace
}  // namespace lumenprobe
