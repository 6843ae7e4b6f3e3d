// +D / DISCiPLE disks built in the test: both layouts, the header rows of
// each file type, sector chains that run into the directory or loop,
// UNIDOS subdirectories (with a cycle), and 48K and 128K snapshots.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "TapeReaderTestSupport.h"
#include "document/BlockTypes.h"
#include "document/FileTypes.h"
#include "formats/disk/MgtFile.h"

namespace lumenprobe {
namespace {

using namespace test;

constexpr std::size_t kSector = 512;
constexpr std::size_t kChain = 510;
constexpr int kFirstDataBlock = 40;  // side 0, track 4, sector 1

// Block n: sectors 1 to 10 of tracks 0 to 79 of side 0, then of side 1.
int TrackByteOf(int block) { return (block / 800) * 0x80 + block / 10 % 80; }
int SectorOf(int block) { return block % 10 + 1; }

class MgtDisk {
public:
    explicit MgtDisk(int layout = kMgtLayoutInterleaved) : layout_(layout) {}

    std::uint8_t* Sector(int block)
    {
        const int side = block / 800, track = block / 10 % 80, sector = block % 10;
        const int trackIndex = layout_ == kMgtLayoutInterleaved ? 2 * track + side : 80 * side + track;
        return image_.data() + (std::size_t(trackIndex) * 10 + std::size_t(sector)) * kSector;
    }
    // Directory slot k: entry k % 2 of sector k / 2 (counted over tracks 0 to 3).
    void SetEntry(int slot, const Bytes& entry)
    {
        std::copy(entry.begin(), entry.end(), Sector(slot / 2) + (slot % 2) * 256);
    }
    // Writes data as a chain of sectors from `first` on; returns the next free block.
    int WriteChain(int first, const Bytes& data)
    {
        const std::size_t count = std::max<std::size_t>(1, (data.size() + kChain - 1) / kChain);
        for (std::size_t i = 0; i < count; ++i) {
            std::uint8_t* s = Sector(first + int(i));
            const std::size_t from = i * kChain;
            const std::size_t n = std::min(kChain, data.size() - std::min(data.size(), from));
            std::copy_n(data.begin() + std::ptrdiff_t(from), n, s);
            const bool last = i + 1 == count;
            s[510] = last ? 0 : std::uint8_t(TrackByteOf(first + int(i) + 1));
            s[511] = last ? 0 : std::uint8_t(SectorOf(first + int(i) + 1));
        }
        return first + int(count);
    }
    const Bytes& Image() const { return image_; }

private:
    int layout_;
    Bytes image_ = Bytes(kMgtImageSize, 0);
};

// A directory entry: type (with the attribute bits), name, sectors used
// (big-endian), the first track and sector, and bytes 210 on as given.
Bytes Entry(std::uint8_t type, const std::string& name, unsigned sectors, int firstBlock,
            const std::map<std::size_t, Bytes>& at = {})
{
    Bytes e(256, 0);
    e[0] = type;
    for (std::size_t i = 0; i < 10; ++i) e[1 + i] = std::uint8_t(i < name.size() ? name[i] : ' ');
    e[11] = std::uint8_t(sectors >> 8);
    e[12] = std::uint8_t(sectors);
    e[13] = std::uint8_t(TrackByteOf(firstBlock));
    e[14] = std::uint8_t(SectorOf(firstBlock));
    for (const auto& [offset, bytes] : at) std::copy(bytes.begin(), bytes.end(), e.begin() + std::ptrdiff_t(offset));
    return e;
}

// The 9-byte Spectrum file header: type, length, start, parameter 2, auto-start.
Bytes FileHeader(int type, unsigned length, unsigned start, unsigned param2, unsigned autostart)
{
    return Bytes{std::uint8_t(type)} + Le16(length) + Le16(start) + Le16(param2) + Le16(autostart);
}

Bytes Counting(std::size_t size, std::uint8_t seed = 0)
{
    Bytes b(size);
    for (std::size_t i = 0; i < size; ++i) b[i] = std::uint8_t(seed + i);
    return b;
}

unsigned SectorsFor(std::size_t bytes) { return unsigned((bytes + kChain - 1) / kChain); }

// A Spectrum file: the header in the entry and in front of the data.
int AddSpectrumFile(MgtDisk& disk, int slot, std::uint8_t type, const std::string& name, const Bytes& header,
                    const Bytes& body, int first)
{
    const Bytes data = header + body;
    disk.SetEntry(slot, Entry(type, name, SectorsFor(data.size()), first, {{211, header}}));
    return disk.WriteChain(first, data);
}

std::vector<std::string> Values(const TSpectrumFile& doc, int row)
{
    int kind = 0;
    std::vector<std::string> values;
    doc.GetValues(row, kind, values);
    return values;
}

struct FileRow {
    int kind;
    std::vector<std::string> values;
    int bodyKind;  // 0: no body
    std::int64_t bodyLength;
    bool operator==(const FileRow&) const = default;
};
std::ostream& operator<<(std::ostream& out, const FileRow& r)
{
    out << r.kind << " [";
    for (const auto& v : r.values) out << v << ";";
    return out << "] " << r.bodyKind << " " << r.bodyLength;
}

bool IsHeader(int kind) { return kind >= mgtprogramheader && kind <= mgtsamfile && kind != mgtformat; }

std::vector<FileRow> FileRows(const TSpectrumFile& doc)
{
    std::vector<FileRow> rows;
    for (int i = 0; i < doc.BlockCount(); ++i) {
        if (!IsHeader(doc.GetKind(i))) continue;
        const bool body = i + 1 < doc.BlockCount() && !IsHeader(doc.GetKind(i + 1));
        rows.push_back({doc.GetKind(i), Values(doc, i), body ? doc.GetKind(i + 1) : 0, body ? doc.GetLength(i + 1) : 0});
    }
    return rows;
}

TEST(MgtImage, HeaderRowsOfEachFileType)
{
    MgtDisk disk;
    int next = kFirstDataBlock;
    int slot = 0;
    next = AddSpectrumFile(disk, slot++, 1, "prog", FileHeader(0, 120, 23755, 100, 10), Counting(120), next);
    next = AddSpectrumFile(disk, slot++, 1, "noline", FileHeader(0, 120, 23755, 100, 0xFFFF), Counting(120), next);
    next = AddSpectrumFile(disk, slot++, 2 | 0x40, "nums", FileHeader(1, 30, 40000, 0x81, 0), Counting(30), next);
    next = AddSpectrumFile(disk, slot++, 3 | 0x80, "strs", FileHeader(2, 30, 40000, 0xC2, 0), Counting(30), next);
    next = AddSpectrumFile(disk, slot++, 7, "screen", FileHeader(3, 6912, 16384, 0, 0), Counting(6912), next);
    next = AddSpectrumFile(disk, slot++, 4, "title", FileHeader(3, 6912, 16384, 0, 5), Counting(6912), next);
    next = AddSpectrumFile(disk, slot++, 4, "code", FileHeader(3, 300, 32768, 0, 0), Counting(300), next);
    next = AddSpectrumFile(disk, slot++, 4, "run", FileHeader(3, 300, 32768, 0, 32768), Counting(300), next);
    // A code file whose header type says program: a custom row.
    next = AddSpectrumFile(disk, slot++, 4, "odd", FileHeader(0, 300, 32768, 7, 9), Counting(300), next);
    // The longest Spectrum file: 65544 bytes with its header, 129 sectors.
    next = AddSpectrumFile(disk, slot++, 4, "huge", FileHeader(3, 65535, 0, 0, 0), Counting(65535), next);
    // Opentype: 70000 bytes (high byte at 210), execute, create and a SAM file.
    disk.SetEntry(slot++, Entry(10, "open", SectorsFor(70000), next, {{210, Bytes{1}}, {212, Le16(70000 - 65536)}}));
    next = disk.WriteChain(next, Counting(70000));
    disk.SetEntry(slot++, Entry(11, "exec", 1, next));
    next = disk.WriteChain(next, Counting(510));
    disk.SetEntry(slot++, Entry(13, "made", 1, next, {{212, Le16(400)}}));
    next = disk.WriteChain(next, Counting(400));
    // SAM code: one page and 100 bytes, behind its own 9-byte header.
    disk.SetEntry(slot++, Entry(19, "samcode", SectorsFor(9 + 16484), next, {{239, Bytes{1}}, {240, Le16(100)}}));
    next = disk.WriteChain(next, Bytes(9, 0) + Counting(16484));
    // An erased entry and a reserved type: no rows.
    disk.SetEntry(slot++, Entry(0, "erased", 1, next));
    disk.SetEntry(slot++, Entry(14, "reserved", 1, next));

    ReaderRun run;
    RunReader(run, disk.Image(), "disk.mgt");
    ASSERT_EQ(run.fileTypeId, kFileMgt) << run.message;
    EXPECT_EQ(Values(run.doc, RowOfKind(run.doc, commondisktypeinfo)),
              std::vector<std::string>{"MGT (double-sided, 80 tracks)"});
    EXPECT_EQ(Values(run.doc, RowOfKind(run.doc, commondiskfatinfo)), (std::vector<std::string>{"20480", "80"}));
    const std::vector<FileRow> expected = {
        {mgtprogramlineheader, {"prog", "10", "100", "20", "..", "23755"}, standardblock, 120},
        {mgtprogramheader, {"noline", "100", "20", "..", "23755"}, standardblock, 120},
        {mgtnumheader, {"nums", "a()", "30", "R.", "40000"}, standardblock, 30},
        {mgtalphaheader, {"strs", "b$()", "30", ".H", "40000"}, standardblock, 30},
        {mgtscreensheader, {"screen", ".."}, standardblock, 6912},
        {mgtscreensautostartheader, {"title", "..", "5"}, standardblock, 6912},
        {mgtbyteheader, {"code", "32768", "300", ".."}, standardblock, 300},
        {mgtbyteautostartheader, {"run", "32768", "300", "..", "32768"}, standardblock, 300},
        {mgtcustomheader, {"odd", "Code", "0", "300", "32768", "7", "9", ".."}, standardblock, 300},
        {mgtbyteheader, {"huge", "0", "65535", ".."}, standardblock, 65535},
        {mgtopentypeheader, {"open", "70000", ".."}, extendeddatablock, 70000},
        {mgtexecuteheader, {"exec", ".."}, standardblock, 510},
        {mgtcreateheader, {"made", "400", ".."}, standardblock, 400},
        {mgtsamfile, {"samcode", "SAM Code", "16484", ".."}, standardblock, 16484},
    };
    EXPECT_EQ(FileRows(run.doc), expected);
    // The header row holds the 59-byte record: name, type, attribute bits,
    // entry bytes 210 on.
    const int row = RowOfKind(run.doc, mgtnumheader);
    const Bytes record = DataOf(run.doc, row);
    ASSERT_EQ(record.size(), 59u);
    EXPECT_EQ(Bytes(record.begin(), record.begin() + 13), (Text("nums      ") + Bytes{2, 1, 0}));
    EXPECT_EQ(Bytes(record.begin() + 14, record.begin() + 23), FileHeader(1, 30, 40000, 0x81, 0));
}

TEST(MgtImage, BrokenChainsAndHeadersDamageTheirFiles)
{
    MgtDisk disk;
    // Its first sector links into the directory (track 2 of side 0).
    disk.SetEntry(0, Entry(4, "intodir", 2, 40, {{211, FileHeader(3, 1000, 32768, 0, 0)}}));
    disk.WriteChain(40, FileHeader(3, 1000, 32768, 0, 0) + Counting(1000));
    disk.Sector(40)[510] = 2;
    disk.Sector(40)[511] = 5;
    // Its second sector links back to the first.
    disk.SetEntry(1, Entry(4, "loop", 3, 50, {{211, FileHeader(3, 1500, 32768, 0, 0)}}));
    disk.WriteChain(50, FileHeader(3, 1500, 32768, 0, 0) + Counting(1500));
    disk.Sector(51)[510] = std::uint8_t(TrackByteOf(50));
    disk.Sector(51)[511] = std::uint8_t(SectorOf(50));
    // The header in front of the data is not the entry's.
    disk.SetEntry(2, Entry(4, "mismatch", 1, 60, {{211, FileHeader(3, 100, 32768, 0, 0)}}));
    disk.WriteChain(60, FileHeader(3, 100, 40000, 0, 0) + Counting(100));
    ReaderRun run;
    RunReader(run, disk.Image(), "disk.mgt");
    ASSERT_EQ(run.fileTypeId, kFileMgt) << run.message;
    const std::vector<FileRow> expected = {
        {mgtbyteheader, {"intodir", "32768", "1000", ".."}, fragmentblock, 1000},
        {mgtbyteheader, {"loop", "32768", "1500", ".."}, fragmentblock, 1500},
        // Left as read, its own header in front.
        {mgtbyteheader, {"mismatch", "32768", "100", ".."}, fragmentblock, 510},
    };
    EXPECT_EQ(FileRows(run.doc), expected);
    // Where each chain went wrong a zero sector stands in, and the chain ends.
    const Bytes intoDirectory = DataOf(run.doc, RowOfKind(run.doc, fragmentblock));
    EXPECT_EQ(Bytes(intoDirectory.begin() + 501, intoDirectory.end()), Bytes(499, 0));
    const Bytes looped = DataOf(run.doc, RowOfKind(run.doc, fragmentblock, RowOfKind(run.doc, fragmentblock) + 1));
    EXPECT_EQ(Bytes(looped.begin() + 1011, looped.end()), Bytes(489, 0));
}

TEST(MgtImage, SubdirectoriesNameTheirFilesAndStopAtCycles)
{
    MgtDisk disk;
    // GAMES: capacity 2 entries (1 sector), holding MANIC and itself.
    Bytes games(512, 0);
    const Bytes manic = Entry(4, "MANIC", 1, 50, {{211, FileHeader(3, 100, 32768, 0, 0)}});
    const Bytes self = Entry(12, "AGAIN", 0, 40, {{213, Bytes{2}}});
    std::copy(manic.begin(), manic.end(), games.begin());
    std::copy(self.begin(), self.end(), games.begin() + 256);
    games[510] = games[511] = 0xFF;
    disk.SetEntry(0, Entry(12, "GAMES", 0, 40, {{213, Bytes{2}}}));
    std::copy(games.begin(), games.end(), disk.Sector(40));
    disk.WriteChain(50, FileHeader(3, 100, 32768, 0, 0) + Counting(100));
    ReaderRun run;
    RunReader(run, disk.Image(), "disk.mgt");
    ASSERT_EQ(run.fileTypeId, kFileMgt) << run.message;
    const std::vector<FileRow> expected = {
        {mgtunidossubdir, {"GAMES", "2", ".."}, standardblock, 512},
        {mgtbyteheader, {"GAMES/MANIC", "32768", "100", ".."}, standardblock, 100},
        // The subdirectory met again is listed, damaged, and not entered.
        {mgtunidossubdir, {"GAMES/AGAIN", "2", ".."}, fragmentblock, 512},
    };
    EXPECT_EQ(FileRows(run.doc), expected);
}

TEST(MgtImage, NestedSubdirectoriesStopAtTheirDepthLimit)
{
    // Twelve subdirectories, each holding the next (one sector each).
    MgtDisk disk;
    disk.SetEntry(0, Entry(12, "D0", 0, 40, {{213, Bytes{2}}}));
    for (int level = 0; level < 12; ++level) {
        const Bytes inner = Entry(12, "D" + std::to_string(level + 1), 0, 41 + level, {{213, Bytes{2}}});
        std::copy(inner.begin(), inner.end(), disk.Sector(40 + level));
        disk.Sector(40 + level)[510] = disk.Sector(40 + level)[511] = 0xFF;
    }
    ReaderRun run;
    RunReader(run, disk.Image(), "disk.mgt");
    ASSERT_EQ(run.fileTypeId, kFileMgt) << run.message;
    const auto rows = FileRows(run.doc);
    // Eight levels are read; D8, found in D7, is listed but not entered.
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows[7].values[0], "D0/D1/D2/D3/D4/D5/D6/D7");
    EXPECT_EQ(rows[7].bodyKind, standardblock);
    EXPECT_EQ(rows[8].values[0], "D0/D1/D2/D3/D4/D5/D6/D7/D8");
    EXPECT_EQ(rows[8].bodyKind, fragmentblock);
}

// Memory with PC, AF and R pushed at SP (R in the high byte of the first word).
Bytes SnapshotMemory(std::size_t size, unsigned sp)
{
    Bytes memory = Counting(size, 0x40);
    const Bytes stack = Le16(0x5500) + Le16(0x1244) + Le16(0x8123);  // R 55h; A 12h, F 44h; PC
    std::copy(stack.begin(), stack.end(), memory.begin() + std::ptrdiff_t(sp - 0x4000));
    return memory;
}

// Entry bytes 220 on: IY, IX, DE', BC', HL', AF', DE, BC, HL, then I and SP.
std::map<std::size_t, Bytes> SnapshotRegisters(std::uint8_t i, unsigned sp)
{
    Bytes r = Le16(0x1111) + Le16(0x2222) + Le16(0x3333) + Le16(0x4444) + Le16(0x5555) + Le16(0x6677) + Le16(0x8888) +
              Le16(0x9999) + Le16(0xAAAA) + Bytes{0, i} + Le16(sp);
    return {{220, r}};
}

TEST(MgtImage, SnapshotsGiveRegistersAndMemory)
{
    MgtDisk disk;
    disk.SetEntry(0, Entry(5, "snap48", SectorsFor(49152), 40, SnapshotRegisters(0x3F, 0x8000)));
    int next = disk.WriteChain(40, SnapshotMemory(49152, 0x8000));
    // 128K: port 7FFDh = 07h, then banks 0 to 7; the stack lies in bank 2.
    Bytes banks;
    for (int b = 0; b < 8; ++b) banks = banks + Bytes(16384, std::uint8_t(0xB0 + b));
    const Bytes view = SnapshotMemory(49152, 0x9000);
    std::copy(view.begin() + 16384, view.begin() + 32768, banks.begin() + 2 * 16384);
    disk.SetEntry(1, Entry(9, "snap128", SectorsFor(131073), next, SnapshotRegisters(0x80, 0x9000)));
    next = disk.WriteChain(next, Bytes{0x07} + banks);
    // A stack pointer below the saved memory: no registers, no memory.
    disk.SetEntry(2, Entry(5, "badsp", SectorsFor(49152), next, SnapshotRegisters(0, 0x3FFF)));
    disk.WriteChain(next, Counting(49152));
    ReaderRun run;
    RunReader(run, disk.Image(), "disk.mgt");
    ASSERT_EQ(run.fileTypeId, kFileMgt) << run.message;

    int row = RowOfKind(run.doc, mgt48ksnapshotheader);
    ASSERT_GE(row, 0);
    EXPECT_EQ(Values(run.doc, row + 1), (std::vector<std::string>{"12", "44", "9999", "8888", "AAAA"}));
    EXPECT_EQ(Values(run.doc, row + 2), (std::vector<std::string>{"66", "77", "4444", "3333", "5555"}));
    EXPECT_EQ(Values(run.doc, row + 3), (std::vector<std::string>{"3F", "55", "2222", "1111", "8006"}));
    EXPECT_EQ(Values(run.doc, row + 4), std::vector<std::string>{"8123"});
    EXPECT_EQ(Values(run.doc, row + 5), std::vector<std::string>{"1"});  // IM 1 with I = 3Fh
    EXPECT_EQ(Values(run.doc, row + 6), std::vector<std::string>{"1"});  // IFF from the P/V flag of F = 44h
    const int memory48 = RowOfKind(run.doc, standardblock, row);
    EXPECT_EQ(run.doc.GetLength(memory48), 49152);
    EXPECT_EQ(run.doc.GetAddress(memory48, false), 16384);

    row = RowOfKind(run.doc, mgt128ksnapshotheader);
    ASSERT_GE(row, 0);
    EXPECT_EQ(Values(run.doc, row + 5), std::vector<std::string>{"2"});  // IM 2 with I = 80h
    const int port = RowOfKind(run.doc, out7ffdinfo, row);
    ASSERT_GE(port, 0);
    EXPECT_EQ(Values(run.doc, port), std::vector<std::string>{"07"});
    const Bytes shown = DataOf(run.doc, port + 1);
    ASSERT_EQ(shown.size(), 49152u);
    EXPECT_EQ(shown[0], 0xB5);
    EXPECT_EQ(shown[32768], 0xB7);
    std::vector<int> pages;
    for (int i = port + 2; i < run.doc.BlockCount() && RamPageOfKind(run.doc.GetKind(i)) >= 0; ++i)
        pages.push_back(RamPageOfKind(run.doc.GetKind(i)));
    EXPECT_EQ(pages, (std::vector<int>{0, 1, 3, 4, 6}));

    row = RowOfKind(run.doc, mgt48ksnapshotheader, row);
    ASSERT_GE(row, 0);
    EXPECT_EQ(row + 1, run.doc.BlockCount());
}

TEST(MgtImage, LayoutFollowsTheFileType)
{
    MgtDisk img(kMgtLayoutSideBySide);
    img.SetEntry(0, Entry(4, "code", 1, 40, {{211, FileHeader(3, 100, 32768, 0, 0)}}));
    img.WriteChain(40, FileHeader(3, 100, 32768, 0, 0) + Counting(100));
    for (const char* name : {"disk.img", "disk.dsk"}) {
        ReaderRun run;
        RunReader(run, img.Image(), name);
        ASSERT_EQ(run.fileTypeId, kFileImg) << name << " " << run.message;
        EXPECT_EQ(Values(run.doc, RowOfKind(run.doc, commondisktypeinfo)),
                  std::vector<std::string>{"DSK/IMG (double-sided, 80 tracks)"});
        EXPECT_EQ(run.doc.GetInfo(0), "M.G.T./Disciple/PlusD files ");
        ASSERT_EQ(FileRows(run.doc).size(), 1u);
        EXPECT_EQ(FileRows(run.doc)[0].bodyKind, standardblock);
    }
    for (const char* name : {"disk.mgt", "disk.img"}) {
        Loaded loaded;
        LoadInto(loaded, Bytes(img.Image().begin(), img.Image().end() - 1), name);
        EXPECT_EQ(loaded.fileTypeId, 0) << name;
        EXPECT_EQ(loaded.message, "Bad image size!") << name;
        EXPECT_EQ(loaded.doc.DiskImage(), nullptr);
    }
}

TEST(MgtImage, BodiesExpandLikeTapeBodies)
{
    MgtDisk disk;
    int next = AddSpectrumFile(disk, 0, 1, "prog", FileHeader(0, 120, 23755, 100, 10), Counting(120), kFirstDataBlock);
    AddSpectrumFile(disk, 1, 7, "screen", FileHeader(3, 6912, 16384, 0, 0), Counting(6912), next);
    Loaded loaded;
    LoadInto(loaded, disk.Image(), "disk.mgt");
    ASSERT_EQ(loaded.fileTypeId, kFileMgt) << loaded.message;
    EXPECT_NE(dynamic_cast<TMGTimage*>(loaded.doc.DiskImage()), nullptr);
    const int program = RowOfKind(loaded.doc, programblock);
    ASSERT_GE(program, 0);
    EXPECT_EQ(loaded.doc.GetLength(program), 100);
    EXPECT_GE(RowOfKind(loaded.doc, screensblock), 0);
}

}  // namespace
}  // namespace lumenprobe
