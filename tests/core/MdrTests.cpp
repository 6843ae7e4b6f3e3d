/*
 * Builds Microdrive cartridge images byte by byte and checks which rows the cartridge reader
 * produces from them. SectorSpec describes one sector, MakeSector lays it out with its three
 * checksums, and Cartridge places the sectors at their positions in a whole image whose last byte
 * is the write-protect flag. Each test builds an image, runs the reader through RunReader, and
 * compares BriefBlockRows output and row data. The cases cover header types, record joining,
 * rejection of damaged or inconsistent sectors, the 64K length limit, file order, the cartridge
 * label and image size.
 */
#include <gtest/gtest.h>

#include "TapeReaderTestSupport.h"
#include "document/FileTypes.h"
#include "formats/tape/MdrFile.h"

namespace lumenprobe {
namespace {

using namespace test;

// One cartridge sector as written by the Interface 1.
struct SectorSpec {
    // Sector 1 starts at image offset 0; MakeSector stores this number as 255 - position in byte
    // 1.
    std::size_t position;  // 1 to 254
    std::string file;
    unsigned record = 0;
    Bytes data;
    bool last = true;
    bool print = false;
    std::string cartridge = "CART";
    std::uint8_t headerFlag = 1;
    // A negative value means the real data size is written; a non-negative value is written
    // instead of it.
    int lengthOverride = -1;  // a record length field other than the data size
};

// Adds the bytes in [from, to) and reduces the total modulo 255 after each step, so the result is
// at most 254. For example, 200 then 100 gives 300 % 255 = 45.
std::uint8_t SectorSum(const Bytes& s, std::size_t from, std::size_t to)
{
    unsigned sum = 0;
    for (std::size_t i = from; i < to; ++i) sum = (sum + s[i]) % 255;
    return std::uint8_t(sum);
}

// Cartridge and file names take ten bytes, padded with spaces; a longer name is cut to ten.
std::string Padded(std::string name)
{
    name.resize(10, ' ');
    return name;
}

// The layout is a header (flag, 255 - position, cartridge name at 4..13, checksum at 14), then a
// descriptor (flags, record, length, file name at 19..28, checksum at 29), then data from 30 with
// its checksum at 542. Data longer than 512 bytes would run into the checksum byte.
Bytes MakeSector(const SectorSpec& spec)
{
    Bytes s(kMdrSectorSize, 0);
    s[0] = spec.headerFlag;
    s[1] = std::uint8_t(255 - spec.position);
    const std::string cartridge = Padded(spec.cartridge);
    std::copy(cartridge.begin(), cartridge.end(), s.begin() + 4);
    s[14] = SectorSum(s, 0, 14);
    // Bit 0x02 marks the file's last record. Bit 0x04 is set for every file that is not a print
    // file.
    s[15] = std::uint8_t((spec.last ? 0x02 : 0) | (spec.print ? 0 : 0x04));
    s[16] = std::uint8_t(spec.record);
    const unsigned length = spec.lengthOverride >= 0 ? unsigned(spec.lengthOverride) : unsigned(spec.data.size());
    s[17] = std::uint8_t(length);
    s[18] = std::uint8_t(length >> 8);
    const std::string file = Padded(spec.file);
    std::copy(file.begin(), file.end(), s.begin() + 19);
    s[29] = SectorSum(s, 15, 29);
    std::copy(spec.data.begin(), spec.data.end(), s.begin() + 30);
    s[542] = SectorSum(s, 30, 542);
    return s;
}

Bytes Cartridge(const std::vector<SectorSpec>& sectors, std::uint8_t writeProtect = 0)
{
    // Sectors not listed stay all zero.
    Bytes image(kMdrImageSize, 0);
    for (const SectorSpec& spec : sectors) {
        const Bytes s = MakeSector(spec);
        std::copy(s.begin(), s.end(), image.begin() + std::ptrdiff_t((spec.position - 1) * kMdrSectorSize));
    }
    // The image's last byte is the write-protect flag: 0 gives the row "No" and 1 gives "Yes".
    image.back() = writeProtect;
    return image;
}

// The 9-byte file header of record 0: type, length, start, program length, autostart.
Bytes FileHeader(int type, unsigned length, unsigned start, unsigned programLength, unsigned autostart)
{
    return Bytes{std::uint8_t(type)} + Le16(length) + Le16(start) + Le16(programLength) + Le16(autostart);
}

// A row's bytes, empty when it has none.
Bytes DataOf(const TSpectrumFile& doc, int index)
{
    const auto data = doc.GetData(index);
    return Bytes(data.begin(), data.end());
}

// Runs the reader and requires it to recognise the image as a cartridge with no message, then
// returns the block rows.
std::vector<std::string> Rows(const Bytes& image)
{
    ReaderRun run;
    RunReader(run, image, "c.mdr");
    EXPECT_EQ(run.fileTypeId, kFileMdr);
    EXPECT_EQ(run.messageCount, 0);
    return BriefBlockRows(run.doc);
}

// Every cartridge image built with the default name starts with these two rows, before any file
// rows.
const std::string kCartridgeRows[] = {"105|3|  Volume label:\"CART\"|||", "104|4|  Write-protection|No||"};

TEST(MdrFile, HeaderRowsByFileType)
{
    struct Case {
        const char* what;
        Bytes header;
        std::string headerRow;  // empty: no header row
    } cases[] = {
        {"program", FileHeader(0, 5, 23755, 3, 32768), "127|5|PROGR \"f\"|Prog:3;  Vars:2|9|"},
        {"program with line", FileHeader(0, 5, 23755, 3, 10), "128|5|PROGR \"f\" LINE 10|Prog:3;  Vars:2|9|"},
        {"variables shorter than claimed", FileHeader(0, 5, 23755, 9, 10), "128|5|PROGR \"f\" LINE 10|Prog:9;  Vars:0|9|"},
        // An array's name byte is the high byte of the start, as on tape; the
        // program length beside it must not be taken for it.
        {"number array", FileHeader(1, 5, 0x8300, 0x0005, 0), "129|5|DATA# \"f\"|c();  Len:5|9|"},
        {"character array", FileHeader(2, 5, 0xC200, 0x0005, 0), "130|5|DATA$ \"f\"|b$();  Len:5|9|"},
        {"code", FileHeader(3, 5, 32768, 0, 0), "131|5|BYTES \"f\" CODE 32768,5||9|"},
        {"screen", FileHeader(3, 6912, 16384, 0, 0), "132|5|BYTES \"f\" SCREEN$||9|"},
        {"other type", FileHeader(7, 5, 0, 0, 0), ""},
    };
    // Record 0 holds the 9-byte header and up to 503 body bytes, 512 in all. The rest goes into
    // 512-byte records in sectors 101 onward. For example, the screen body of 6912 bytes gives 503
    // bytes plus 12 full records plus 265 bytes in record 13.
    for (const auto& c : cases) {
        // The body may be spread over several records; it is joined in record order.
        const unsigned length = c.header[1] | unsigned(c.header[2]) << 8;
        Bytes body(length);
        for (unsigned i = 0; i < length; ++i) body[i] = std::uint8_t(i);
        const std::size_t split = std::min<std::size_t>(length, 503);
        const Bytes first = c.header + Bytes(body.begin(), body.begin() + std::ptrdiff_t(split));
        std::vector<SectorSpec> sectors = {{7, "f", 0, first, length <= 503}};
        for (std::size_t at = split, record = 1; at < length; at += 512, ++record) {
            const std::size_t end = std::min<std::size_t>(length, at + 512);
            sectors.push_back({100 + record, "f", unsigned(record),
                               Bytes(body.begin() + std::ptrdiff_t(at), body.begin() + std::ptrdiff_t(end)), end == length});
        }
        ReaderRun run;
        RunReader(run, Cartridge(sectors), "c.mdr");
        std::vector<std::string> expected(std::begin(kCartridgeRows), std::end(kCartridgeRows));
        // The data row is numbered 6 after a header row and 5 when the file type yields none.
        if (!c.headerRow.empty()) expected.push_back(c.headerRow);
        expected.push_back("18|" + std::to_string(c.headerRow.empty() ? 5 : 6) + "|  Standard data||" +
                           std::to_string(length) + "|");
        EXPECT_EQ(BriefBlockRows(run.doc), expected) << c.what;
        EXPECT_EQ(DataOf(run.doc, run.doc.BlockCount() - 1), body) << c.what;
        if (!c.headerRow.empty()) {
            // Row 4 is the header row, and its data is the raw 9-byte header.
            EXPECT_EQ(DataOf(run.doc, 4), c.header) << c.what;
        }
    }
}

TEST(MdrFile, PrintFileAndCartridgeRows)
{
    // The fields are positional: sector 3, file NOTES, record 0, data "Hello", last record, print
    // file, cartridge "MY CART", and write protection set.
    const Bytes image = Cartridge({{3, "NOTES", 0, Text("Hello"), true, true, "MY CART"}}, 1);
    ReaderRun run;
    RunReader(run, image, "c.mdr");
    ASSERT_EQ(run.fileTypeId, kFileMdr);
    // The PRINT row shows the file name with its ten-character padding.
    EXPECT_EQ(BriefRow(run.doc, 0), "125|1|FILE TYPE|Microdrive files ||");
    EXPECT_EQ(BriefBlockRows(run.doc), (std::vector<std::string>{
                                           "105|3|  Volume label:\"MY CART\"|||",
                                           "104|4|  Write-protection|Yes||",
                                           "7|5|PRINT \"NOTES     \"|||",
                                           "18|6|  Standard data||5|",
                                       }));
    EXPECT_EQ(DataOf(run.doc, 5), Text("Hello"));
}

TEST(MdrFile, RecordsAreFoundAndCheckedAcrossTheCartridge)
{
    auto header = [](unsigned length) { return FileHeader(3, length, 32768, 0, 0); };
    auto codeRows = [](int number, const char* name, int length) {
        return std::vector<std::string>{
            "131|" + std::to_string(number) + "|BYTES \"" + name + "\" CODE 32768," + std::to_string(length) + "||9|",
            "18|" + std::to_string(number + 1) + "|  Standard data||" + std::to_string(length) + "|"};
    };
    struct Case {
        const char* what;
        std::vector<SectorSpec> sectors;
        std::vector<std::string> fileRows;
        Bytes body;  // of the one file listed
    } cases[] = {
        {"records in any sector order",
         {{200, "a", 2, {5, 6}}, {10, "a", 0, header(6) + Bytes{1, 2}, false}, {100, "a", 1, {3, 4}, false}},
         codeRows(5, "a", 6), {1, 2, 3, 4, 5, 6}},
        {"a missing middle record leaves the file out",
         {{1, "a", 0, header(2), false}, {2, "a", 1, {1}, false}, {3, "a", 3, {2}}}, {}, {}},
        {"two sectors with record 0: the first in sector order",
         {{5, "a", 0, header(4) + Bytes{1, 2, 3, 4}}, {6, "a", 0, header(4) + Bytes{9, 9, 9, 9}}}, codeRows(5, "a", 4),
         {1, 2, 3, 4}},
        {"no record marked last", {{1, "a", 0, header(1) + Bytes{1}, false}}, {}, {}},
        {"a record after the one marked last", {{1, "a", 0, header(1), true}, {2, "a", 1, {1}, false}}, {}, {}},
        {"record 0 shorter than its header", {{1, "a", 0, {3, 4, 0}}}, {}, {}},
        {"record 0 exactly the header", {{1, "a", 0, header(0)}}, codeRows(5, "a", 0), {}},
        {"bad header checksum, bad descriptor, bad data, over-long record and empty inner record are skipped",
         {{1, "a", 0, header(4) + Bytes{1, 2, 3, 4}}, {2, "b", 0, header(0)}, {3, "c", 0, header(0)},
          {4, "d", 0, header(0)}, {5, "e", 0, header(0), true, false, "CART", 1, 513}, {6, "f", 0, {}, false}},
         codeRows(5, "a", 4), {1, 2, 3, 4}},
    };
    // Each image is built from its sectors, then the "bad header" case has damage applied after
    // building. A flipped byte no longer matches a checksum that was already computed.
    for (auto& c : cases) {
        Bytes image = Cartridge(c.sectors);
        if (std::string(c.what).starts_with("bad header")) {
            image[1 * kMdrSectorSize + 14] ^= 1;   // sector 2: header checksum
            image[2 * kMdrSectorSize + 29] ^= 1;   // sector 3: descriptor checksum
            // Offset 100 lies in the data area (30..541), so the data checksum of sector 4 fails.
            image[3 * kMdrSectorSize + 100] ^= 1;  // sector 4: a data byte
        }
        std::vector<std::string> expected(std::begin(kCartridgeRows), std::end(kCartridgeRows));
        expected.insert(expected.end(), c.fileRows.begin(), c.fileRows.end());
        ReaderRun run;
        RunReader(run, image, "c.mdr");
        EXPECT_EQ(BriefBlockRows(run.doc), expected) << c.what;
        if (!c.body.empty()) {
            EXPECT_EQ(DataOf(run.doc, run.doc.BlockCount() - 1), c.body) << c.what;
        }
    }
}

TEST(MdrFile, LengthLimitAndFileOrder)
{
    // 129 full records make 66048 - 9 bytes: more than 64K, so that file is broken.
    std::vector<SectorSpec> sectors;
    // Record 0 carries 503 data bytes after the header and records 1..128 carry 512 each, so the
    // body is 503 + 128 × 512 = 65539 bytes, over 65535. The length of 0 in the header is not what
    // is tested here.
    for (unsigned r = 0; r < 129; ++r)
        sectors.push_back({r + 1, "big", r, r == 0 ? FileHeader(3, 0, 0, 0, 0) + Bytes(503, 1) : Bytes(512, 1), r == 128});
    // Files are listed in the order their first sector is met.
    sectors.push_back({250, "z", 0, FileHeader(3, 1, 32768, 0, 0) + Bytes{7}});
    sectors.push_back({140, "y", 0, FileHeader(3, 1, 32768, 0, 0) + Bytes{8}});
    // "big" is left out, so six rows remain: two for the cartridge and two each for y and z. y is
    // at sector 140 and comes before z at sector 250.
    const auto rows = Rows(Cartridge(sectors));
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[2], "131|5|BYTES \"y\" CODE 32768,1||9|");
    EXPECT_EQ(rows[4], "131|7|BYTES \"z\" CODE 32768,1||9|");

    // Keeping records 0..127 drops y, z and the last big record. Marking record 127 last makes the
    // file fit.
    sectors.resize(128);
    sectors.back().last = true;  // 127 x 512 + 503 = 65527 bytes
    EXPECT_EQ(Rows(Cartridge(sectors))[3], "18|6|  Standard data||65527|");
}

TEST(MdrFile, CartridgeNameComesFromAValidSectorHeader)
{
    // Sector 1 has header flag 0 and sector 2 has flag 1. The label is taken only from sector 2.
    const Bytes image = Cartridge({{1, "a", 0, FileHeader(3, 0, 0, 0, 0), true, false, "FIRST", 0},
                                   {2, "b", 0, FileHeader(3, 0, 0, 0, 0), true, false, "SECOND", 1}});
    EXPECT_EQ(Rows(image)[0], "105|3|  Volume label:\"SECOND\"|||");
    // A blank cartridge: only the two cartridge rows.
    EXPECT_EQ(Rows(Cartridge({})), (std::vector<std::string>{"105|3|  Volume label:\"\"|||",
                                                             "104|4|  Write-protection|No||"}));
}

TEST(MdrFile, OnlyWholeCartridgesAreRead)
{
    const Bytes image = Cartridge({{1, "a", 0, FileHeader(3, 0, 0, 0, 0)}});
    // Sizes one byte short or long, another size and an empty file are all rejected as unknown
    // without a message.
    for (std::size_t size : {kMdrImageSize - 1, kMdrImageSize + 1, std::size_t(97198), std::size_t(0)}) {
        Bytes other = image;
        other.resize(size);
        ReaderRun run;
        RunReader(run, other, "c.mdr");
        EXPECT_EQ(run.fileTypeId, kFileUnknown) << size;
        EXPECT_EQ(run.messageCount, 0) << size;
    }
    // The reader itself refuses a short image.
    TSpectrumFile doc;
    Settings settings;
    LoadFeedback feedback;
    const Bytes shortImage(kMdrImageSize - 1);
    // Calling ReadMdrFile directly bypasses the size check done on the way to the reader, so the
    // reader's own length test can be seen.
    ReaderContext context{doc, ByteReader(shortImage), "", std::int64_t(shortImage.size()), "c.mdr", kFileMdr,
                          settings, feedback, {}};
    EXPECT_EQ(ReadMdrFile(context), kMdrShortImage);
}

// Every byte of a sector lies under one of its three checksums, so one
// damaged byte anywhere removes exactly the file of that sector.
TEST(MdrFile, DamageSweep)
{
    // The image holds a two-record program of 600 bytes (503 + 97) in sectors 1 and 2 and a
    // one-record print file in sector 3.
    const Bytes image = Cartridge({{1, "prog", 0, FileHeader(0, 600, 23755, 600, 10) + Bytes(503, 0x41), false},
                                   {2, "prog", 1, Bytes(97, 0x42)},
                                   {3, "notes", 0, Text("text"), true, true}});
    ASSERT_EQ(Rows(image).size(), 6u);
    // The header and descriptor fields, some record bytes and the checksum of each sector.
    std::vector<std::size_t> places;
    for (std::size_t sector = 0; sector < 3; ++sector) {
        const std::size_t base = sector * kMdrSectorSize;
        // The first 40 bytes cover the header, the descriptor with both of their checksums, and
        // the start of the data.
        for (std::size_t i = 0; i < 40; ++i) places.push_back(base + i);
        // 200, 400 and 541 are data bytes (541 is the last one) and 542 is the data checksum.
        for (std::size_t i : {200, 400, 541, 542}) places.push_back(base + i);
    }
    for (std::size_t at : places) {
        Bytes damaged = image;
        // XOR with 0x5A changes the byte in several bits. Each damaged copy must still be
        // recognised as a cartridge, with the row count that the assertion fixes.
        damaged[at] ^= 0x5A;
        ReaderRun run;
        RunReader(run, damaged, "c.mdr");
        ASSERT_EQ(run.fileTypeId, kFileMdr) << at;
        EXPECT_EQ(run.doc.BlockCount(), 6) << at;
    }
}

}  // namespace
}  // namespace lumenprobe
