// +3 and CPC DSK images built in the test: the format detection, both
// containers, the CP/M directory (extents, user areas, attributes, CP/M 3
// byte counts), +3DOS headers, and damaged and malformed images.
#include <gtest/gtest.h>

#include <string>

#include "TapeReaderTestSupport.h"
#include "document/BlockTypes.h"
#include "document/FileTypes.h"
#include "formats/disk/DskFile.h"

namespace lumenprobe {
namespace {

using namespace test;

constexpr std::size_t kSectorSize = 512;
constexpr int kSectors = 9;
// Each track carries 9 × 512 = 4608 bytes of sector data, so the 40-track disk holds 40 × 4608 =
// 184320 bytes and 180 blocks of 1K.
constexpr std::size_t kTrackData = kSectors * kSectorSize;
constexpr int kTracks = 40;
constexpr std::size_t kBlockSize = 1024;

// One sector as the builders write it: its R id, the bytes appended after the track header, the N
// size code and, for extended images, the length the sector record claims.
struct SectorSpec {
    std::uint8_t r;
    Bytes data;
    // Size code 2 stands for 128 << 2 = 512 bytes, the size every sector uses unless a case
    // overrides it.
    std::uint8_t n = 2;
    // The value -1 means the record stores data.size(); a non-negative value lets a sector claim
    // more bytes than it holds.
    int storedLength = -1;  // extended: the length field, when not the data size
};

// Disk Information Block: signature, creator, tracks, sides, then the common
// track size (standard) or the track-size table (extended).
Bytes DiskInfo(bool extended, int tracks, int sides, unsigned trackSize, const Bytes& table = {})
{
    // Zero-filled, so every field the builder leaves alone reads as zero.
    Bytes h(256, 0);
    const std::string signature =
        extended ? "EXTENDED CPC DSK File\r\nDisk-Info\r\n" : "MV - CPCEMU Disk-File\r\nDisk-Info\r\n";
    std::copy(signature.begin(), signature.end(), h.begin());
    const std::string creator = "TESTS";
    // The creator name starts at byte 34; the detection test expects it back as "TESTS".
    std::copy(creator.begin(), creator.end(), h.begin() + 34);
    h[48] = std::uint8_t(tracks);
    h[49] = std::uint8_t(sides);
    // The extended table holds one byte per track block from offset 52, and at most 204 of them
    // fit in the 256-byte block; each byte is the block length in units of 256, so 0x13 gives 19 ×
    // 256 = 4864 = 256 + 4608.
    if (extended)
        std::copy(table.begin(), table.begin() + std::ptrdiff_t(std::min<std::size_t>(table.size(), 204)), h.begin() + 52);
    else {
        // A standard image gives one little-endian track length for all tracks, here 256 + 4608 =
        // 4864, the same as the extended table's 0x13.
        h[50] = std::uint8_t(trackSize);
        h[51] = std::uint8_t(trackSize >> 8);
    }
    return h;
}

// Track Information Block (256 bytes) and the sectors' data after it.
Bytes TrackBlock(int track, int side, const std::vector<SectorSpec>& sectors, bool extended, std::uint8_t filler = 0xE5,
                 int countOverride = -1)
{
    Bytes b(256, 0);
    // The explicit length keeps the terminating zero byte, which construction from the pointer
    // alone would drop: "Track-Info\r\n" is 12 characters plus the zero.
    const std::string signature("Track-Info\r\n\0", 13);
    std::copy(signature.begin(), signature.end(), b.begin());
    b[16] = std::uint8_t(track);
    b[17] = std::uint8_t(side);
    b[20] = 2;  // sector size code of the track
    // A non-negative countOverride replaces the real number of listed sectors in byte 21.
    b[21] = std::uint8_t(countOverride >= 0 ? countOverride : int(sectors.size()));
    b[22] = 0x4E;  // gap 3
    b[23] = filler;
    // Sector records start at 24 and take 8 bytes each, so at most 29 fit: 24 + 29 × 8 = 256.
    for (std::size_t i = 0; i < sectors.size() && i < 29; ++i) {
        const SectorSpec& s = sectors[i];
        const std::size_t at = 24 + 8 * i;
        b[at] = std::uint8_t(track);  // C
        b[at + 1] = std::uint8_t(side);  // H
        b[at + 2] = s.r;
        b[at + 3] = s.n;
        // Only extended images store the per-sector data length in bytes 6 and 7 of the record;
        // standard images leave them zero.
        if (extended) {
            const unsigned length = s.storedLength >= 0 ? unsigned(s.storedLength) : unsigned(s.data.size());
            b[at + 6] = std::uint8_t(length);
            b[at + 7] = std::uint8_t(length >> 8);
        }
    }
    // Sector data follows the header in list order with no padding, so the block is 256 plus the
    // summed data sizes; a sector cut short makes the track block shorter than its table entry.
    for (const SectorSpec& s : sectors) b = b + s.data;
    return b;
}

// A +3DOS header: signature, issue and version, file length, type, data
// length, the two parameters and the checksum of bytes 0 to 126.
Bytes Plus3Header(int type, unsigned dataLength, unsigned param1, unsigned param2, long fileLength = -1)
{
    Bytes h(128, 0);
    const std::string signature = "PLUS3DOS\x1A";
    std::copy(signature.begin(), signature.end(), h.begin());
    h[9] = 1;
    // By default the file length counts the 128-byte header plus the data; passing fileLength lets
    // a test write a total that does not even cover the header.
    const unsigned total = fileLength >= 0 ? unsigned(fileLength) : dataLength + 128;
    // The total file length is stored as four little-endian bytes at 11 to 14.
    for (int i = 0; i < 4; ++i) h[11 + i] = std::uint8_t(total >> (8 * i));
    h[15] = std::uint8_t(type);
    h[16] = std::uint8_t(dataLength);
    h[17] = std::uint8_t(dataLength >> 8);
    h[18] = std::uint8_t(param1);
    h[19] = std::uint8_t(param1 >> 8);
    h[20] = std::uint8_t(param2);
    h[21] = std::uint8_t(param2 >> 8);
    // The checksum is the low byte of the sum of bytes 0 to 126; the uint8_t cast drops the
    // carries.
    unsigned sum = 0;
    for (int i = 0; i < 127; ++i) sum += h[std::size_t(i)];
    h[127] = std::uint8_t(sum);
    return h;
}

// One 32-byte CP/M directory entry, as SetEntry lays it out in the directory.
struct Entry {
    // The tests use user areas 0 and 3 for files and 32 for the disk label.
    std::uint8_t user = 0;
    std::string name;  // 11 characters, name and extension
    std::uint8_t extent = 0;
    // Each record is 128 bytes, so 128 records fill a 16K extent and 8 records make 1K.
    std::uint8_t records = 0;
    // At most 16 one-byte block numbers fit in entry bytes 16 to 31.
    std::vector<std::uint8_t> blocks;
    // A value of 0, as BIG uses, counts the last record whole; 55 with 3 records gives 2 × 128 +
    // 55 = 311 bytes.
    std::uint8_t lastRecordBytes = 0;  // byte 13
    std::uint8_t attributes = 0;       // bit 0 read-only, 1 system, 2 archive
};

// A 40-track single-sided disk kept in logical order: the reserved tracks,
// then 1K blocks with the directory in blocks 0 and 1.
class Plus3Disk {
public:
    // firstId is the R id of each track's first sector, which drives the format detection;
    // reservedTracks moves where block 0 lies.
    explicit Plus3Disk(std::uint8_t firstId = 1, int reservedTracks = 1) : firstId_(firstId), reserved_(reservedTracks)
    {
    }
    // The +3 disk specification: format 0, single-sided, 40 tracks of 9
    // sectors of 512 bytes, 1 reserved track, 1K blocks, 2 directory blocks.
    void WriteSpecification()
    {
        const Bytes spec = {0x00, 0x00, 0x28, 0x09, 0x02, 0x01, 0x03, 0x02, 0x2A, 0x52};
        // The specification goes to logical offset 0, the first sector of track 0; without this
        // call the format comes from firstId alone.
        std::copy(spec.begin(), spec.end(), logical_.begin());
    }
    void SetEntry(int slot, const Entry& e)
    {
        Bytes entry(32, 0);
        entry[0] = e.user;
        // Names shorter than 11 characters are padded with spaces, as the directory format needs.
        for (std::size_t i = 0; i < 11; ++i) entry[1 + i] = std::uint8_t(i < e.name.size() ? e.name[i] : ' ');
        // Attribute bit k sets the high bit of name byte 9 + k, the extension's characters; 0x05
        // marks bytes 9 and 11, which the directory test reads back as 'S' | 0x80 and 'R' | 0x80.
        for (int bit = 0; bit < 3; ++bit)
            if (e.attributes & (1 << bit)) entry[9 + std::size_t(bit)] |= 0x80;
        entry[12] = e.extent;
        entry[13] = e.lastRecordBytes;
        entry[15] = e.records;
        std::copy(e.blocks.begin(), e.blocks.end(), entry.begin() + 16);
        // Slots are 32 bytes apart from the start of block 0, so the 2K directory holds 64 slots,
        // slot 0 to 63.
        std::copy(entry.begin(), entry.end(), logical_.begin() + std::ptrdiff_t(BlockAt(0) + 32 * std::size_t(slot)));
    }
    // Writes across consecutive blocks from `first`; 17K at block 2 fills blocks 2 to 18. The
    // bytes must fit in the logical area.
    void SetBlocks(int first, const Bytes& bytes)
    {
        std::copy(bytes.begin(), bytes.end(), logical_.begin() + std::ptrdiff_t(BlockAt(first)));
    }
    Bytes Image(bool extended) const
    {
        Bytes image = DiskInfo(extended, kTracks, 1, 256 + kTrackData, Bytes(kTracks, 0x13));
        // Tracks are appended in order on side 0, each with its nine sectors taken from the
        // logical area.
        for (int t = 0; t < kTracks; ++t) image = image + TrackBlock(t, 0, Sectors(t), extended);
        return image;
    }
    std::vector<SectorSpec> Sectors(int track) const
    {
        std::vector<SectorSpec> sectors;
        for (int s = 0; s < kSectors; ++s) {
            // The logical area has no interleave: sector s of track t is the 512 bytes at t × 4608
            // + s × 512.
            const auto at = logical_.begin() + std::ptrdiff_t(std::size_t(track) * kTrackData + std::size_t(s) * kSectorSize);
            sectors.push_back({std::uint8_t(firstId_ + s), Bytes(at, at + std::ptrdiff_t(kSectorSize))});
        }
        return sectors;
    }

private:
    // With one reserved track, block 2 starts at 4608 + 2048 = 6656, and block 4 at 8704, the last
    // 512-byte sector (index 8) of track 1.
    std::size_t BlockAt(int block) const { return std::size_t(reserved_) * kTrackData + std::size_t(block) * kBlockSize; }

    std::uint8_t firstId_;
    int reserved_;
    // 0xE5 fill is what a freshly formatted CP/M sector holds, so unused directory slots read as
    // empty.
    Bytes logical_ = Bytes(kTracks * kTrackData, 0xE5);
};

// The kind output of GetValues is discarded; only the shown strings are returned.
std::vector<std::string> Values(const TSpectrumFile& doc, int row)
{
    int kind = 0;
    std::vector<std::string> values;
    doc.GetValues(row, kind, values);
    return values;
}

// The first header row of a file (after the disk description rows).
int FirstFileRow(const TSpectrumFile& doc)
{
    // Returns -1 when no row's kind falls in the disk file header range.
    for (int i = 0; i < doc.BlockCount(); ++i)
        if (doc.GetKind(i) >= dskprogramheader && doc.GetKind(i) <= dskheaderless) return i;
    return -1;
}

// Byte i is seed + 7i, wrapping modulo 256; seed 3 gives 3, 10, 17.
Bytes Pattern(std::size_t size, std::uint8_t seed)
{
    Bytes b(size);
    for (std::size_t i = 0; i < size; ++i) b[i] = std::uint8_t(seed + i * 7);
    return b;
}

TEST(DskImage, FormatComesFromTheSpecificationOrTheFirstSectorId)
{
    struct Case {
        std::uint8_t firstId;
        bool specification;
        const char* format;
        int reservedTracks;
    };
    const Case cases[] = {
        {0x01, true, "Amstrad PCW/Spectrum +3 (single-sided)", 1},
        {0x01, false, "Amstrad PCW/Spectrum +3 (single-sided)", 1},  // first sector all E5h
        {0xC1, false, "Amstrad CPC (data-formatted)", 0},
        {0x41, false, "Amstrad CPC (system-formatted)", 2},
    };
    for (const Case& c : cases) {
        for (bool extended : {false, true}) {
            Plus3Disk disk(c.firstId, c.reservedTracks);
            if (c.specification) disk.WriteSpecification();
            ReaderRun run;
            RunReader(run, disk.Image(extended), "disk.dsk");
            ASSERT_EQ(run.fileTypeId, kFileDsk) << run.message;
            // The FILE TYPE row sits just before the disk type row, so the test reads both from
            // one index.
            const int type = RowOfKind(run.doc, commondisktypeinfo);
            ASSERT_GE(type, 1);
            EXPECT_EQ(run.doc.GetName(type - 1), "FILE TYPE");
            EXPECT_EQ(run.doc.GetInfo(type - 1), extended ? "Extended DSK" : "Standard DSK");
            EXPECT_EQ(Values(run.doc, type), std::vector<std::string>{c.format});
            EXPECT_EQ(Values(run.doc, RowOfKind(run.doc, commondisksectorinfo)), (std::vector<std::string>{"9", "512"}));
            EXPECT_EQ(Values(run.doc, RowOfKind(run.doc, commondiskblocksinfo)), (std::vector<std::string>{"1024", "180"}));
            EXPECT_EQ(Values(run.doc, RowOfKind(run.doc, commondiskreservedinfo)),
                      (std::vector<std::string>{std::to_string(c.reservedTracks * 4608), std::to_string(c.reservedTracks)}));
            EXPECT_EQ(Values(run.doc, RowOfKind(run.doc, commondiskcreatorinfo)), std::vector<std::string>{"TESTS"});
        }
    }
}

TEST(DskImage, SpecificationSizeCodesAreCheckedBeforeShifting)
{
    // Size codes of 200 and 255 would shift past any integer's width: the
    // specification is not valid and the defaults stand.
    Plus3Disk disk;
    disk.WriteSpecification();
    Bytes image = disk.Image(false);
    // The offsets skip the Disk Information Block and track 0's header, reaching bytes 4 and 6 of
    // the specification in the first sector.
    image[256 + 256 + 4] = 200;
    image[256 + 256 + 6] = 255;
    ReaderRun run;
    RunReader(run, image, "disk.dsk");
    ASSERT_EQ(run.fileTypeId, kFileDsk) << run.message;
    EXPECT_EQ(Values(run.doc, RowOfKind(run.doc, commondiskblocksinfo)), (std::vector<std::string>{"1024", "180"}));
}

TEST(DskImage, UnformattedExtendedTrackLoadsEmpty)
{
    Plus3Disk disk;
    disk.WriteSpecification();
    // Tracks 0 to 38 keep 0x13 (4864 bytes); the zero entry for track 39 means no track block
    // follows in the image.
    Bytes table(kTracks, 0x13);
    table[39] = 0;  // the last track has no block
    Bytes image = DiskInfo(true, kTracks, 1, 0, table);
    // Only 39 track blocks are appended even though the header still claims 40 tracks.
    for (int t = 0; t < 39; ++t) image = image + TrackBlock(t, 0, disk.Sectors(t), true);
    ReaderRun run;
    RunReader(run, image, "disk.dsk");
    ASSERT_EQ(run.fileTypeId, kFileDsk) << run.message;
    // 39 tracks of 4608 bytes in 1K blocks.
    EXPECT_EQ(Values(run.doc, RowOfKind(run.doc, commondiskblocksinfo))[1], "175");
}

TEST(DskImage, Plus3HeadersGiveTheirRows)
{
    struct Case {
        Bytes header;
        int kind;
        std::vector<std::string> values;
    };
    // Flipping bit 0 of the stored checksum makes it disagree with the sum by exactly one.
    Bytes broken = Plus3Header(3, 100, 32768, 0);
    broken[127] ^= 1;
    const Case cases[] = {
        {Plus3Header(0, 120, 32768, 100), dskprogramheader, {"PROG.BAS", "100", "20", "..."}},
        {Plus3Header(0, 120, 10, 100), dskprogramlineheader, {"PROG.BAS", "10", "100", "20", "..."}},
        {Plus3Header(1, 30, 0x8100, 0), dsknumheader, {"PROG.BAS", "a()", "30", "..."}},
        {Plus3Header(2, 30, 0xC200, 0), dskalphaheader, {"PROG.BAS", "b$()", "30", "..."}},
        {Plus3Header(3, 6912, 16384, 0), dskscreensheader, {"PROG.BAS", "..."}},
        {Plus3Header(3, 100, 32768, 0), dskbyteheader, {"PROG.BAS", "32768", "100", "..."}},
        {Plus3Header(7, 100, 1, 2), dskcustomheader, {"PROG.BAS", "7", "100", "1", "2", "..."}},
        // The parity shown is the sum the file should have had.
        {broken, dskbrokenheader, {"PROG.BAS", "3", "100", "32768", "0", std::to_string(broken[127] ^ 1), "..."}},
    };
    for (const Case& c : cases) {
        const unsigned dataLength = c.header[16] | c.header[17] << 8;
        const Bytes file = c.header + Pattern(dataLength, 3);
        Plus3Disk disk;
        disk.WriteSpecification();
        // Records round up: a 128-byte header plus 120 bytes of data is 248 bytes, or 2 records; a
        // screen's 7040 bytes take 55.
        const unsigned records = unsigned((file.size() + 127) / 128);
        std::vector<std::uint8_t> blocks;
        // Files start at block 2, after the directory's blocks 0 and 1; 248 bytes need one block
        // and 7040 bytes need seven.
        for (unsigned b = 0; b < (file.size() + kBlockSize - 1) / kBlockSize; ++b) blocks.push_back(std::uint8_t(2 + b));
        disk.SetEntry(0, {0, "PROG    BAS", 0, std::uint8_t(records), blocks});
        disk.SetBlocks(2, file);
        ReaderRun run;
        RunReader(run, disk.Image(false), "disk.dsk");
        ASSERT_EQ(run.fileTypeId, kFileDsk) << run.message;
        const int row = FirstFileRow(run.doc);
        ASSERT_GE(row, 0);
        EXPECT_EQ(run.doc.GetKind(row), c.kind);
        EXPECT_EQ(Values(run.doc, row), c.values);
        // The header row holds "PROG    .BAS" and the 128-byte header.
        EXPECT_EQ(run.doc.GetLength(row), 140);
        EXPECT_EQ(DataOf(run.doc, row), Text("PROG    .BAS") + c.header);
        EXPECT_EQ(run.doc.GetKind(row + 1), standardblock);
        EXPECT_EQ(DataOf(run.doc, row + 1), Pattern(dataLength, 3));
    }
}

TEST(DskImage, ShortFilesAndShortHeaderLengthsStayWithinTheFile)
{
    // 100 bytes that happen to start with the signature: no header.
    Plus3Disk disk;
    disk.WriteSpecification();
    // One record with 100 bytes used makes a file shorter than the 128-byte header, so its
    // signature alone does not make it a header.
    disk.SetEntry(0, {0, "SHORT      ", 0, 1, {2}, 100});
    disk.SetBlocks(2, Plus3Header(3, 6912, 16384, 0));
    // A header whose file length does not even cover the header itself.
    disk.SetEntry(1, {0, "TINY       ", 0, 2, {3}});
    // The header claims a total of 50 bytes, less than its own 128, and the test expects a data
    // row of length 0.
    disk.SetBlocks(3, Plus3Header(3, 10, 32768, 0, 50) + Bytes(128, 1));
    ReaderRun run;
    RunReader(run, disk.Image(false), "disk.dsk");
    ASSERT_EQ(run.fileTypeId, kFileDsk) << run.message;
    const int row = FirstFileRow(run.doc);
    EXPECT_EQ(run.doc.GetKind(row), dskheaderless);
    EXPECT_EQ(Values(run.doc, row), (std::vector<std::string>{"SHORT", "..."}));
    EXPECT_EQ(run.doc.GetLength(row + 1), 100);  // byte 13 of the entry: 100 bytes in the last record
    EXPECT_EQ(run.doc.GetKind(row + 2), dskbyteheader);
    EXPECT_EQ(run.doc.GetLength(row + 3), 0);
}

TEST(DskImage, DirectoryJoinsExtentsAcrossUserAreasAndMarksGaps)
{
    Plus3Disk disk;
    disk.WriteSpecification();
    // BIG: extent 0 in user 0, extent 1 in user 3: one file of 16K + 1K.
    std::vector<std::uint8_t> first;
    // Blocks 2 to 17: sixteen 1K blocks for the 128 records of extent 0.
    for (std::uint8_t b = 2; b < 18; ++b) first.push_back(b);
    disk.SetEntry(0, {0, "BIG        ", 0, 128, first});
    // Extent 1 under another user still joins BIG, adding block 18 for a total of 17 × 1024 bytes.
    disk.SetEntry(1, {3, "BIG        ", 1, 8, {18}});
    disk.SetBlocks(2, Pattern(17 * 1024, 1));
    // GAP: extents 0 and 2; the content stops after extent 0.
    disk.SetEntry(2, {0, "GAP        ", 0, 8, {20}});
    disk.SetEntry(3, {0, "GAP        ", 2, 8, {21}});
    // A read-only screen: the name shows without the attribute bit.
    disk.SetEntry(4, {0, "SCREEN  SCR", 0, 8, {22}, 0, 0x05});
    // A label is not a file.
    disk.SetEntry(5, {32, "MY DISK    ", 0, 0, {}});
    ReaderRun run;
    RunReader(run, disk.Image(true), "disk.dsk");
    ASSERT_EQ(run.fileTypeId, kFileDsk) << run.message;
    EXPECT_EQ(Values(run.doc, RowOfKind(run.doc, volumelabel)), std::vector<std::string>{"MY DISK"});
    int row = FirstFileRow(run.doc);
    EXPECT_EQ(Values(run.doc, row), (std::vector<std::string>{"BIG", "..."}));
    EXPECT_EQ(run.doc.GetKind(row + 1), standardblock);
    EXPECT_EQ(DataOf(run.doc, row + 1), Pattern(17 * 1024, 1));
    row += 2;
    EXPECT_EQ(Values(run.doc, row), (std::vector<std::string>{"GAP", "..."}));
    EXPECT_EQ(run.doc.GetKind(row + 1), fragmentblock);
    // Only extent 0's 8 records (1024 bytes) are kept, since extent 1 is missing.
    EXPECT_EQ(run.doc.GetLength(row + 1), 1024);
    row += 2;
    EXPECT_EQ(Values(run.doc, row), (std::vector<std::string>{"SCREEN.SCR", "R.A"}));
    // The row's data keeps the name bytes as the directory has them.
    const Bytes name = DataOf(run.doc, row);
    ASSERT_EQ(name.size(), 12u);
    EXPECT_EQ(name[9], 'S' | 0x80);
    EXPECT_EQ(name[11], 'R' | 0x80);
    // The label makes no file row, so SCREEN's header and body are the last two rows.
    EXPECT_EQ(row + 2, run.doc.BlockCount());
}

TEST(DskImage, MissingSectorBytesReadAsFillerAndDamageTheFile)
{
    Plus3Disk disk;
    disk.WriteSpecification();
    // Blocks 2, 4 and 5; block 4 starts with the last sector of track 1.
    disk.SetEntry(0, {0, "HOLED      ", 0, 24, {2, 4, 5}});
    const Bytes written = Pattern(4 * 1024, 9);
    disk.SetBlocks(2, written);
    Bytes table(kTracks, 0x13);
    // 0x12 × 256 = 4608 = 256 + 4352, which is 256 bytes short of the header plus nine 512-byte
    // sectors.
    table[1] = 0x12;  // track 1's block: 4608 bytes, 256 short of its sectors
    Bytes image = DiskInfo(true, kTracks, 1, 0, table);
    for (int t = 0; t < kTracks; ++t) {
        auto sectors = disk.Sectors(t);
        if (t == 1) {
            sectors[8].storedLength = 512;  // says 512, holds 256
            sectors[8].data.resize(256);
        }
        image = image + TrackBlock(t, 0, sectors, true, t == 1 ? 0xAA : 0xE5);
    }
    ReaderRun run;
    RunReader(run, image, "disk.dsk");
    ASSERT_EQ(run.fileTypeId, kFileDsk) << run.message;
    const int row = FirstFileRow(run.doc);
    // Damaged though the failed block is not the file's last.
    EXPECT_EQ(run.doc.GetKind(row + 1), fragmentblock);
    const Bytes body = DataOf(run.doc, row + 1);
    ASSERT_EQ(body.size(), 3u * 1024);
    // Compares count bytes of the body at `at` with the written pattern at `from`, the pattern
    // offset being the logical position before block 3 is skipped.
    auto same = [&](std::size_t at, std::size_t from, std::size_t count) {
        return std::equal(body.begin() + std::ptrdiff_t(at), body.begin() + std::ptrdiff_t(at + count),
                          written.begin() + std::ptrdiff_t(from));
    };
    EXPECT_TRUE(same(0, 0, 1024));        // block 2
    EXPECT_TRUE(same(1024, 2048, 256));   // block 4: what the file holds of the sector,
    EXPECT_EQ(body[1280], 0xAA);          // the track's filler for the rest,
    EXPECT_EQ(body[1535], 0xAA);
    EXPECT_TRUE(same(1536, 2560, 512));   // then track 2
    EXPECT_TRUE(same(2048, 3072, 1024));  // block 5
}

TEST(DskImage, CrossLinkedSlotsCannotMultiplyTheDisk)
{
    // 64 files, each listing block 2 sixteen times: 1M from a 180K disk.
    Plus3Disk disk;
    disk.WriteSpecification();
    for (int slot = 0; slot < 64; ++slot)
        disk.SetEntry(slot, {0, "F" + std::to_string(100 + slot) + "       ", 0, 128, std::vector<std::uint8_t>(16, 2)});
    ReaderRun run;
    RunReader(run, disk.Image(false), "disk.dsk");
    ASSERT_EQ(run.fileTypeId, kFileDsk) << run.message;
    std::int64_t total = 0;
    int damaged = 0;
    for (int i = 0; i < run.doc.BlockCount(); ++i) {
        if (run.doc.GetKind(i) == standardblock || run.doc.GetKind(i) == fragmentblock) total += run.doc.GetLength(i);
        if (run.doc.GetKind(i) == fragmentblock) ++damaged;
    }
    // The bound is four times the disk's 184320 bytes of sector data.
    EXPECT_LE(total, 4 * 40 * 4608);
    EXPECT_GT(damaged, 0);
    // At least the file read last is expected to come out damaged.
    EXPECT_EQ(run.doc.GetKind(run.doc.BlockCount() - 1), fragmentblock);
}

TEST(DskImage, CpmThreeByteCountOfTheLastRecordCutsTheFile)
{
    Plus3Disk disk;
    disk.WriteSpecification();
    // 3 records, 55 bytes used in the last: 311 bytes.
    disk.SetEntry(0, {0, "TEXT    TXT", 0, 3, {2}, 55});
    disk.SetBlocks(2, Pattern(1024, 4));
    ReaderRun run;
    RunReader(run, disk.Image(false), "disk.dsk");
    ASSERT_EQ(run.fileTypeId, kFileDsk);
    EXPECT_EQ(run.doc.GetLength(FirstFileRow(run.doc) + 1), 311);
}

TEST(DskImage, ForeignFileLoadsAsAnEmptyDisk)
{
    ReaderRun run;
    RunReader(run, Bytes(300, 'x'), "disk.dsk");
    ASSERT_EQ(run.fileTypeId, kFileDsk);
    ASSERT_EQ(run.doc.BlockCount(), 2);
    EXPECT_EQ(Values(run.doc, 0), std::vector<std::string>{"Kalvenhart"});
    EXPECT_EQ(run.doc.GetKind(1), commonfiletypeinfo);
}

TEST(DskImage, UnknownFormatShowsTheRawData)
{
    // A first track without sectors leaves the format unknown.
    Bytes image = DiskInfo(false, 2, 1, 256 + 512);
    // Track 0 lists no sectors, so 512 zero bytes fill out its fixed-size slot before track 1's
    // single sector of 7s.
    image = image + TrackBlock(0, 0, {}, false) + Bytes(512, 0) + TrackBlock(1, 0, {{1, Bytes(512, 7)}}, false);
    ReaderRun run;
    RunReader(run, image, "disk.dsk");
    ASSERT_EQ(run.fileTypeId, kFileDsk) << run.message;
    EXPECT_EQ(RowOfKind(run.doc, commondisktypeinfo), -1);
    const int raw = RowOfKind(run.doc, tzxcustominfoblock);
    ASSERT_GE(raw, 0);
    EXPECT_EQ(Values(run.doc, raw), std::vector<std::string>{"Invalid/Custom image data"});
    EXPECT_EQ(DataOf(run.doc, raw), Bytes(512, 7));
}

TEST(DskImage, MalformedImagesFailCleanly)
{
    Plus3Disk disk;
    disk.WriteSpecification();
    const Bytes good = disk.Image(false);
    const Bytes goodExtended = disk.Image(true);
    // Takes the image by value and returns a copy with one byte changed; nesting two calls patches
    // two bytes.
    auto with = [](Bytes b, std::size_t at, std::uint8_t v) {
        b[at] = v;
        return b;
    };
    // Track 0's information block starts right after the 256-byte Disk Information Block.
    constexpr std::size_t kTrack0 = 256;
    // Builds a one-track image of nine sector records with no data and the given size code, padded
    // to blockSize, which is also written as the common track size.
    auto singleTrack = [&](unsigned blockSize, std::uint8_t sizeCode) {
        std::vector<SectorSpec> sectors;
        for (int s = 0; s < kSectors; ++s) sectors.push_back({std::uint8_t(1 + s), {}, sizeCode});
        Bytes track = TrackBlock(0, 0, sectors, false);
        track.resize(blockSize, 0);
        return DiskInfo(false, 1, 1, blockSize) + track;
    };
    struct Case {
        const char* what;
        Bytes image;
        const char* message;
    };
    // Cases in order: 103 tracks × 2 sides = 206 table entries, over 204; a track length of 100 is
    // less than the 256-byte header; 30 records exceed the 29 that fit; 0x8201 = 33281 exceeds 256
    // + 32768; size code 6 gives 9 × 8192 = 73728 bytes of sectors.
    const Case cases[] = {
        {"shorter than the disk information", Bytes(good.begin(), good.begin() + 255), "File read error!"},
        {"track without its signature", with(good, kTrack0, 'X'), "Bad image size!"},
        {"more than 204 tracks", with(good, 48, 205), "Image is corrupt!"},
        {"more than 204 track blocks in the table", with(with(goodExtended, 48, 103), 49, 2), "Image is corrupt!"},
        {"track block shorter than its header", with(with(good, 50, 100), 51, 0), "Image is corrupt!"},
        {"more sector records than the header holds", with(good, kTrack0 + 21, 30), "Image is corrupt!"},
        {"track block past the end", Bytes(good.begin(), good.end() - 1), "Image is corrupt!"},
        {"track block longer than 33024 bytes", singleTrack(0x8201, 2), "Image is corrupt!"},
        {"more than 32768 bytes of sectors in a track", singleTrack(256 + kTrackData, 6), "Image is corrupt!"},
    };
    for (const Case& c : cases) {
        Loaded loaded;
        LoadInto(loaded, c.image, "disk.dsk");
        // Every failure leaves no file type, no rows and no disk image behind.
        EXPECT_EQ(loaded.fileTypeId, 0) << c.what;
        EXPECT_EQ(loaded.message, c.message) << c.what;
        EXPECT_EQ(loaded.doc.BlockCount(), 0) << c.what;
        EXPECT_EQ(loaded.doc.DiskImage(), nullptr) << c.what;
    }
}

TEST(DskImage, BodiesExpandLikeTapeBodies)
{
    Plus3Disk disk;
    disk.WriteSpecification();
    const Bytes screen = Plus3Header(3, 6912, 16384, 0) + Pattern(6912, 5);
    // 6912 + 128 = 7040 bytes are 55 records and seven 1K blocks, 2 to 8.
    disk.SetEntry(0, {0, "SCREEN     ", 0, 55, {2, 3, 4, 5, 6, 7, 8}});
    disk.SetBlocks(2, screen);
    // Program length 20 (the second parameter) out of 30 data bytes leaves 10 bytes of variables,
    // the lengths checked below.
    const Bytes program = Plus3Header(0, 30, 10, 20) + Pattern(30, 2);
    disk.SetEntry(1, {0, "RUN        ", 0, 2, {9}});
    disk.SetBlocks(9, program);
    Loaded loaded;
    LoadInto(loaded, disk.Image(false), "disk.dsk");
    ASSERT_EQ(loaded.fileTypeId, kFileDsk) << loaded.message;
    EXPECT_NE(dynamic_cast<TDSKImage*>(loaded.doc.DiskImage()), nullptr);
    const int screenRow = RowOfKind(loaded.doc, screensblock);
    ASSERT_GE(screenRow, 0);
    // The screen's load address comes from the header's first parameter, 16384.
    EXPECT_EQ(loaded.doc.GetAddress(screenRow, false), 16384);
    const int programRow = RowOfKind(loaded.doc, programblock);
    ASSERT_GE(programRow, 0);
    EXPECT_EQ(loaded.doc.GetLength(programRow), 20);
    EXPECT_EQ(loaded.doc.GetKind(programRow + 1), varsblock);
    EXPECT_EQ(loaded.doc.GetLength(programRow + 1), 10);
}

}  // namespace
}  // namespace lumenprobe
