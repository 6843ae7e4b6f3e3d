// TR-DOS files built in the test: TRD images (sizes, disk types, padding,
// the header rows, the auto-start marker, joined print files), SCL archives
// and hobeta files, with their damaged and malformed forms.
#include <gtest/gtest.h>

#include <string>

#include "TapeReaderTestSupport.h"
#include "document/BlockTypes.h"
#include "document/FileTypes.h"
#include "formats/disk/TrdFile.h"

namespace lumenprobe {
namespace {

using namespace test;

// The sector size in bytes. TRD images, SCL bodies and hobeta bodies are all counted in it.
constexpr std::size_t kSector = 256;

// One TR-DOS file as the builders take it: the same value feeds TrdImage, Scl and Hobeta.
struct TrdosFile {
    std::string name;  // up to 8 characters
    char type;
    unsigned param1;
    // Both parameters are written as 16-bit little-endian values in bytes 9 to 12, so bits above
    // 65535 are lost.
    unsigned param2;
    Bytes body;        // whole sectors
    int sectors = -1;  // the entry's count, when not the body's
};

// Catalogue entry: name, type, parameters, sector count (14 bytes, as in
// SCL), then the first sector and track of a TRD entry.
Bytes Entry(const TrdosFile& f, int sector = 0, int track = 0)
{
    Bytes e(16, 0);
    // Names shorter than eight characters are padded with spaces, and longer ones are cut at
    // eight.
    for (std::size_t i = 0; i < 8; ++i) e[i] = std::uint8_t(i < f.name.size() ? f.name[i] : ' ');
    e[8] = std::uint8_t(f.type);
    e[9] = std::uint8_t(f.param1);
    e[10] = std::uint8_t(f.param1 >> 8);
    e[11] = std::uint8_t(f.param2);
    e[12] = std::uint8_t(f.param2 >> 8);
    // With sectors left at -1 the count comes from the body: 6912 bytes padded to 27 sectors give
    // 27.
    e[13] = std::uint8_t(f.sectors >= 0 ? f.sectors : int(f.body.size() / kSector));
    e[14] = std::uint8_t(sector);
    e[15] = std::uint8_t(track);
    return e;
}

// Bytes padded to whole sectors.
Bytes Sectors(Bytes b)
{
    // Rounds up to the next sector: 300 bytes become 512, while 256 and 0 stay as they are.
    b.resize((b.size() + kSector - 1) / kSector * kSector, 0);
    return b;
}

// Each byte is its index plus seed, wrapping after 255, so a body read from the wrong place or
// order shows as different data.
Bytes Counting(std::size_t size, std::uint8_t seed = 0)
{
    Bytes b(size);
    for (std::size_t i = 0; i < size; ++i) b[i] = std::uint8_t(seed + i);
    return b;
}

// A BASIC file: the program, 80h AAh and the auto-start line.
TrdosFile Basic(std::string name, unsigned programLength, unsigned variablesLength, unsigned line)
{
    // param1 holds program plus variables and param2 the program alone. For boot that is 100 + 20
    // = 120, the body length the header row expects. The marker and line are not counted.
    const unsigned length = programLength + variablesLength;
    return {std::move(name), 'B', length, programLength,
            Sectors(Counting(length) + Bytes{0x80, 0xAA} + Le16(line))};
}

// A double-sided 80-track disk: the catalogue, the system sector with its
// type and label, then the files one after another from track 1.
Bytes TrdImage(const std::vector<TrdosFile>& files, std::uint8_t diskType = 0x16, const std::string& label = "LABEL")
{
    // 2560 sectors is 80 tracks × 2 sides × 16 sectors, the block count the info row expects.
    Bytes image(2560 * kSector, 0);
    // Files start at logical sector 16, the first sector of track 1, after the catalogue and
    // system sector.
    std::size_t next = 16;
    for (std::size_t i = 0; i < files.size(); ++i) {
        // A logical sector splits into sector and track: 54 gives sector 6 of track 3.
        const Bytes entry = Entry(files[i], int(next % 16), int(next / 16));
        // Entries are 16 bytes each, packed from the image start in list order.
        std::copy(entry.begin(), entry.end(), image.begin() + std::ptrdiff_t(16 * i));
        std::copy(files[i].body.begin(), files[i].body.end(), image.begin() + std::ptrdiff_t(next * kSector));
        // Each next file starts right after the previous body, so bodies lie back to back with no
        // gaps.
        next += files[i].body.size() / kSector;
    }
    // Offset 2048 is sector 8, the system sector. The default type 0x16 is the one the test reads
    // as double-sided, 80 tracks.
    image[2048 + 0xE3] = diskType;
    for (std::size_t i = 0; i < 8; ++i) image[2048 + 0xF5 + i] = std::uint8_t(i < label.size() ? label[i] : ' ');
    return image;
}

Bytes Scl(const std::vector<TrdosFile>& files)
{
    // The signature is followed by a one-byte file count.
    Bytes scl = Text("SINCLAIR") + Bytes{std::uint8_t(files.size())};
    for (const TrdosFile& f : files) {
        const Bytes entry = Entry(f);
        // SCL entries keep only the first 14 bytes, dropping the first-sector and track bytes.
        scl = scl + Bytes(entry.begin(), entry.begin() + 14);
    }
    // Bodies follow all entries, in catalogue order, with no gaps.
    for (const TrdosFile& f : files) scl = scl + f.body;
    return scl + Bytes(4, 0);  // a checksum, never read
}

// The 17-byte hobeta header: entry bytes 0 to 12, a zero, the sector count
// and the sum of (byte x 257 + offset) over the 15 bytes before it.
Bytes Hobeta(const TrdosFile& f, int checksumDelta = 0, std::uint8_t byte13 = 0)
{
    Bytes h = Entry(f);
    // Entry bytes 0 to 14 are kept, and then bytes 13 and 14 are overwritten.
    h.resize(15);
    h[13] = byte13;
    h[14] = std::uint8_t(f.body.size() / kSector);
    unsigned sum = 0;
    // The offsets alone add 0 + 1 + … + 14 = 105 to 257 times the byte sum.
    for (unsigned i = 0; i < 15; ++i) sum += h[i] * 257u + i;
    // checksumDelta spoils the sum on purpose. The result is cut to 16 bits and stored
    // little-endian before the body.
    return h + Le16((sum + unsigned(checksumDelta)) & 0xFFFF) + f.body;
}

std::vector<std::string> Values(const TSpectrumFile& doc, int row)
{
    // GetValues also reports a kind, which is dropped here.
    int kind = 0;
    std::vector<std::string> values;
    doc.GetValues(row, kind, values);
    return values;
}

// Header rows with the kind of the body after each.
struct FileRow {
    int kind;
    std::vector<std::string> values;
    int bodyKind;
    std::int64_t bodyLength;
    // The defaulted comparison lets whole row lists be checked in one EXPECT_EQ.
    bool operator==(const FileRow&) const = default;
};
// Prints a row so failing comparisons show readable values.
std::ostream& operator<<(std::ostream& out, const FileRow& r)
{
    out << r.kind << " [";
    for (const auto& v : r.values) out << v << ";";
    return out << "] " << r.bodyKind << " " << r.bodyLength;
}

std::vector<FileRow> FileRows(const TSpectrumFile& doc)
{
    std::vector<FileRow> rows;
    // The loop stops one row early so that i + 1 always names the body after a header.
    for (int i = 0; i + 1 < doc.BlockCount(); ++i) {
        const int kind = doc.GetKind(i);
        // Relies on the header kinds from trdprogramheader to trdprintheader being numbered one
        // after another; every other row is skipped.
        if (kind < trdprogramheader || kind > trdprintheader) continue;
        rows.push_back({kind, Values(doc, i), doc.GetKind(i + 1), doc.GetLength(i + 1)});
    }
    return rows;
}

TEST(TrdImage, HeaderRowsAndTheAutoStartMarker)
{
    // The program's 52 + 2 bytes fit one sector, and three more are added: 4 sectors, or 1024
    // bytes.
    TrdosFile extraSectors = Basic("LOADER", 50, 0, 1);
    extraSectors.body = extraSectors.body + Bytes(3 * kSector, 0xC3);  // code carried after the program
    // There is no 80h AAh after the program, so no auto-start line can be read.
    TrdosFile noMarker{"NOLINE", 'B', 40, 40, Sectors(Counting(40))};
    // The byte after the variables marker gives the array name; the expected rows show 0x81 as a()
    // and 0xC2 as b$().
    TrdosFile numbers{"NUMS", 'D', 0, 20, Sectors(Counting(20) + Bytes{0x80, 0xAA, 0x00, 0x81})};
    TrdosFile strings{"STRS", 'D', 0, 20, Sectors(Counting(20) + Bytes{0x80, 0xAA, 0x00, 0xC2})};
    // The name starts with byte 1, and no row for this file appears in the expected list.
    TrdosFile deleted{"\x01GONE", 'C', 0, 10, Sectors(Counting(10))};
    // The bodies land at boot 16, NOLINE 17, LOADER 18–21, SCREEN 22–48, CODE 49–50, NUMS 51, STRS
    // 52, GONE 53, MUSIC 54–57 and lower 58.
    const std::vector<TrdosFile> files = {
        Basic("boot", 100, 20, 10),
        noMarker,
        extraSectors,
        {"SCREEN", 'C', 16384, 6912, Sectors(Counting(6912))},
        {"CODE", 'C', 32768, 300, Sectors(Counting(300))},
        numbers,
        strings,
        deleted,
        {"MUSIC", 'W', 49152, 886, Sectors(Counting(886))},
        {"lower", 'm', 1, 2, Sectors(Counting(2))},
    };
    ReaderRun run;
    RunReader(run, TrdImage(files), "disk.trd");
    ASSERT_EQ(run.fileTypeId, kFileTrd) << run.message;
    EXPECT_EQ(Values(run.doc, RowOfKind(run.doc, commondisktypeinfo)),
              std::vector<std::string>{"TR-DOS (double-sided, 80 tracks)"});
    // 256-byte sectors, 2560 of them.
    EXPECT_EQ(Values(run.doc, RowOfKind(run.doc, commondiskblocksinfo)), (std::vector<std::string>{"256", "2560"}));
    EXPECT_EQ(Values(run.doc, RowOfKind(run.doc, volumelabel)), std::vector<std::string>{"LABEL"});
    // The type 'W' shows quoted, while 'm' shows as #109, its character code.
    const std::vector<FileRow> expected = {
        {trdprogramlineheader, {"boot", "10", "100", "20"}, standardblock, 120},
        // Without the marker: no line, and damaged.
        {trdprogramheader, {"NOLINE", "40", "0"}, fragmentblock, 256},
        // More sectors than the program needs: the line shows, the file is damaged.
        {trdprogramlineheader, {"LOADER", "1", "50", "0"}, fragmentblock, 4 * 256},
        {trdscreensheader, {"SCREEN"}, standardblock, 6912},
        {trdbyteheader, {"CODE", "32768", "300"}, standardblock, 300},
        {trdnumheader, {"NUMS", "a()", "20"}, standardblock, 20},
        {trdalphaheader, {"STRS", "b$()", "20"}, standardblock, 20},
        // A TRD custom file's second parameter is its sector count and first
        // sector: 4 sectors from logical sector 54, 1 from 58.
        {trdcustomheader, {"MUSIC", "\"W\"", "886", "49152", std::to_string(4 + 256 * (54 % 16))}, standardblock, 886},
        {trdcustomheader, {"lower", "#109", "2", "1", std::to_string(1 + 256 * (58 % 16))}, standardblock, 2},
    };
    EXPECT_EQ(FileRows(run.doc), expected);
}

TEST(TrdImage, PrintFilePartsJoinWhenNumberedFromZero)
{
    // Each part is 2000 bytes padded to 8 sectors, and param1 carries the part number.
    auto part = [](const std::string& name, unsigned number, std::uint8_t fill) {
        return TrdosFile{name, '#', number, 2000, Sectors(Bytes(2000, fill))};
    };
    // LOG's parts are stored out of order as 1, 0, 2. GAPPY lacks part 1, and NOTES stands alone.
    const std::vector<TrdosFile> files = {part("LOG", 1, 0xB1), part("LOG", 0, 0xB0), part("NOTES", 0, 1),
                                          part("LOG", 2, 0xB2), part("GAPPY", 0, 2), part("GAPPY", 2, 3)};
    ReaderRun run;
    RunReader(run, TrdImage(files), "disk.trd");
    ASSERT_EQ(run.fileTypeId, kFileTrd) << run.message;
    // LOG's three parts become one row, shown as Connected, with 3 × 2000 = 6000 bytes and listed
    // after the single files. GAPPY's parts stay apart because part 1 is missing.
    const std::vector<FileRow> expected = {
        {trdprintheader, {"NOTES", "0", "2000"}, standardblock, 2000},
        {trdprintheader, {"GAPPY", "0", "2000"}, standardblock, 2000},
        {trdprintheader, {"GAPPY", "2", "2000"}, standardblock, 2000},
        {trdprintheader, {"LOG", "Connected", "6000"}, standardblock, 6000},
    };
    EXPECT_EQ(FileRows(run.doc), expected);
    // The parts in number order.
    const Bytes joined = DataOf(run.doc, run.doc.BlockCount() - 1);
    EXPECT_EQ(joined, Bytes(2000, 0xB0) + Bytes(2000, 0xB1) + Bytes(2000, 0xB2));
}

TEST(TrdImage, ShortImageIsPaddedAndFilesBeyondItAreDamaged)
{
    const std::vector<TrdosFile> files = {{"CODE", 'C', 32768, 300, Sectors(Counting(300))}};
    Bytes image = TrdImage(files);
    // 2304 bytes is 9 sectors: only the catalogue and system sector remain, and CODE's sectors
    // 16–17 lie wholly beyond.
    image.resize(2304);
    ReaderRun run;
    RunReader(run, image, "disk.trd");
    ASSERT_EQ(run.fileTypeId, kFileTrd) << run.message;
    const auto rows = FileRows(run.doc);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].bodyKind, fragmentblock);
    // The missing part reads as zeros for both of CODE's sectors, 512 bytes in all.
    EXPECT_EQ(DataOf(run.doc, run.doc.BlockCount() - 1), Bytes(512, 0));
    // Cut after the file's last sector, the same disk reads whole.
    image = TrdImage(files);
    // 18 sectors end right after CODE's last sector, 17.
    image.resize((16 + 2) * kSector);
    RunReader(run, image, "disk.trd");
    EXPECT_EQ(FileRows(run.doc).at(0).bodyKind, standardblock);
}

TEST(TrdImage, MalformedImagesFailCleanly)
{
    const Bytes good = TrdImage({});
    struct Case {
        Bytes image;
        const char* message;
    };
    // 2047 is one byte short of the eight catalogue sectors, 2303 one short of the system sector's
    // end, and 0x20 is a type byte with no geometry.
    const Case cases[] = {
        {Bytes(good.begin(), good.begin() + 2047), "Bad directory size!"},
        {Bytes(good.begin(), good.begin() + 2303), "Bad image size!"},
        {TrdImage({}, 0x20), "No specification found!"},
    };
    for (const Case& c : cases) {
        Loaded loaded;
        LoadInto(loaded, c.image, "disk.trd");
        EXPECT_EQ(loaded.fileTypeId, 0);
        EXPECT_EQ(loaded.message, c.message);
        EXPECT_EQ(loaded.doc.BlockCount(), 0);
        // A failed load leaves neither rows nor a disk image.
        EXPECT_EQ(loaded.doc.DiskImage(), nullptr);
    }
    // Each known type byte gives its geometry.
    const std::pair<std::uint8_t, std::vector<std::string>> types[] = {
        {0x17, {"2"}}, {0x18, {"1"}}, {0x19, {"1"}}};
    for (const auto& [type, sides] : types) {
        ReaderRun run;
        RunReader(run, TrdImage({}, type), "disk.trd");
        ASSERT_EQ(run.fileTypeId, kFileTrd);
        EXPECT_EQ(Values(run.doc, RowOfKind(run.doc, commondisksidesinfo)), sides);
    }
}

TEST(TrdImage, BodiesExpandLikeTapeBodies)
{
    Loaded loaded;
    LoadInto(loaded, TrdImage({Basic("boot", 100, 20, 10), {"SCREEN", 'C', 16384, 6912, Sectors(Counting(6912))}}),
             "disk.trd");
    ASSERT_EQ(loaded.fileTypeId, kFileTrd) << loaded.message;
    // A loaded TRD keeps its image as a TTRDimage.
    EXPECT_NE(dynamic_cast<TTRDimage*>(loaded.doc.DiskImage()), nullptr);
    const int program = RowOfKind(loaded.doc, programblock);
    ASSERT_GE(program, 0);
    // The program block holds only the 100 program bytes; the variables follow as their own block.
    EXPECT_EQ(loaded.doc.GetLength(program), 100);
    EXPECT_EQ(loaded.doc.GetKind(program + 1), varsblock);
    EXPECT_GE(RowOfKind(loaded.doc, screensblock), 0);
}

TEST(SclFile, ReadsEveryBodyAndSkipsDeletedOnes)
{
    // The deleted first file's 256 bytes are still in the archive, and the reader must step over
    // them to reach boot.
    const std::vector<TrdosFile> files = {
        {"\x01OLD", 'C', 0, 256, Sectors(Counting(256, 9))},
        Basic("boot    ", 100, 20, 10),
        {"CODE", 'C', 32768, 300, Sectors(Counting(300))},
    };
    ReaderRun run;
    RunReader(run, Scl(files), "files.scl");
    ASSERT_EQ(run.fileTypeId, kFileScl) << run.message;
    EXPECT_EQ(run.doc.GetInfo(1).substr(0, 11), "Format:SCL,");
    const std::vector<FileRow> expected = {
        // SCL names keep their blanks.
        {trdprogramlineheader, {"boot    ", "10", "100", "20"}, standardblock, 120},
        {trdbyteheader, {"CODE    ", "32768", "300"}, standardblock, 300},
    };
    EXPECT_EQ(FileRows(run.doc), expected);
    // The last block is CODE's 300 bytes, not its 512 padded bytes.
    EXPECT_EQ(DataOf(run.doc, run.doc.BlockCount() - 1), Counting(300));
}

TEST(SclFile, MalformedFilesFailWithTheirMessage)
{
    const std::vector<TrdosFile> files = {Basic("boot", 100, 20, 10), {"CODE", 'C', 32768, 300, Sectors(Counting(300))}};
    const Bytes good = Scl(files);
    Bytes badSignature = good;
    badSignature[0] = 'Z';
    struct Case {
        const char* what;
        Bytes file;
        const char* message;
        int rowsBeforeFailing;  // header and body rows of the files read before
    };
    // 9 + 14 + 13 is the header, one full entry and 13 of the second entry's 14 bytes.
    const Case cases[] = {
        {"short header", Bytes(good.begin(), good.begin() + 8), "Unexpected end of file!", 0},
        {"wrong signature", badSignature, "Illegal signature!", 0},
        {"short catalogue", Bytes(good.begin(), good.begin() + 9 + 14 + 13), "Unexpected end of file!", 0},
        // Without the 4 bytes after the bodies and one byte more.
        {"last body one byte short", Bytes(good.begin(), good.end() - 5), "Bad file body found!", 2},
    };
    for (const Case& c : cases) {
        ReaderRun run;
        RunReader(run, c.file, "files.scl");
        EXPECT_EQ(run.fileTypeId, 0) << c.what;
        EXPECT_EQ(run.message, c.message) << c.what;
        // Two rows stay even on failure, plus the header and body rows of each file read in full
        // before it.
        EXPECT_EQ(run.doc.BlockCount(), 2 + c.rowsBeforeFailing) << c.what;
    }
}

TEST(HobetaFile, ReadsOneFileBehindItsHeader)
{
    const TrdosFile code{"KILLER", 'C', 47103, 300, Sectors(Counting(300))};
    ReaderRun run;
    // Here the .$c extension goes with the kFileHobetaC type.
    RunReader(run, Hobeta(code), "killer.$c");
    ASSERT_EQ(run.fileTypeId, kFileHobetaC) << run.message;
    EXPECT_EQ(run.doc.GetInfo(0), "Hobeta TR-DOS file");
    EXPECT_EQ(run.doc.GetInfo(1).substr(0, 10), "Format:$C,");
    // The name keeps its padding blanks, as in SCL.
    const std::vector<FileRow> expected = {{trdbyteheader, {"KILLER  ", "47103", "300"}, standardblock, 300}};
    EXPECT_EQ(FileRows(run.doc), expected);

    RunReader(run, Hobeta(Basic("PROG", 10, 0, 1)), "prog.$B");
    ASSERT_EQ(run.fileTypeId, kFileHobetaB) << run.message;
    EXPECT_EQ(run.doc.GetInfo(1).substr(0, 10), "Format:$B,");

    // The other TR-DOS types ("$m") are told by their header, not the table.
    const TrdosFile music{"TUNE", 'm', 29557, 300, Sectors(Counting(300))};
    RunReader(run, Hobeta(music), "tune.$m");
    EXPECT_NE(run.fileTypeId, kFileUnknown) << run.message;
    EXPECT_EQ(run.doc.GetInfo(1).substr(0, 10), "Format:$M,");
    // A header sum one off, or an extension (.$1) that disagrees with the header type 'm', leaves
    // the file unknown.
    RunReader(run, Hobeta(music, 1), "tune.$m");
    EXPECT_EQ(run.fileTypeId, kFileUnknown);
    RunReader(run, Hobeta(music), "tune.$1");
    EXPECT_EQ(run.fileTypeId, kFileUnknown);
}

TEST(HobetaFile, MalformedFilesFailWithTheirMessage)
{
    const TrdosFile code{"KILLER", 'C', 47103, 300, Sectors(Counting(300))};
    const Bytes good = Hobeta(code);
    struct Case {
        const char* what;
        Bytes file;
        const char* message;
    };
    const Case cases[] = {
        {"checksum off by one", Hobeta(code, 1), "Bad file info found!"},
        {"byte 13 not zero", Hobeta(code, 0, 1), "Bad file info found!"},
        {"short header", Bytes(good.begin(), good.begin() + 16), "Unexpected end of file!"},
        {"short body", Bytes(good.begin(), good.end() - 1), "Bad file body found!"},
    };
    for (const Case& c : cases) {
        Loaded loaded;
        LoadInto(loaded, c.file, "file.$d");
        EXPECT_EQ(loaded.fileTypeId, 0) << c.what;
        EXPECT_EQ(loaded.message, c.message) << c.what;
        // Through LoadInto, a failed hobeta load leaves no rows at all.
        EXPECT_EQ(loaded.doc.BlockCount(), 0) << c.what;
    }
}

}  // namespace
}  // namespace lumenprobe
