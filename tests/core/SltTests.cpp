// SLT files: the snapshot at the head, the level table and its parts, damaged
// tables, and SLT files made from the corpus snapshots.
#include <gtest/gtest.h>

#include <fstream>

#include "TapeReaderTestSupport.h"
#include "document/FileTypes.h"
#include "formats/snapshot/SltFile.h"
#include "formats/snapshot/Z80File.h"

namespace lumenprobe {
namespace {

using namespace test;
namespace fs = std::filesystem;

constexpr std::size_t kPage = 16384;

// A version 2 or 3 snapshot header: main header (PC 0), additional header of
// `length` bytes with the hardware mode.
Bytes SnapshotHeader(unsigned length, std::uint8_t mode)
{
    Bytes header = Filler(30);
    header[8] = 0x00, header[9] = 0xFF;  // SP
    Bytes extra = Le16(length) + Le16(0x8000) + Bytes{mode};
    extra.resize(2 + length, 0);
    return header + extra;
}

// A page of one repeated byte, packed as runs.
Bytes Page(int number, std::uint8_t value)
{
    Bytes packed;
    for (std::size_t left = kPage; left > 0;) {
        const std::size_t run = std::min<std::size_t>(left, 255);
        packed = packed + Bytes{0xED, 0xED, std::uint8_t(run), value};
        left -= run;
    }
    return Le16(unsigned(packed.size())) + Bytes{std::uint8_t(number)} + packed;
}

Bytes Snapshot48k(unsigned length = 54) { return SnapshotHeader(length, 0) + Page(8, 0x58) + Page(4, 0x44) + Page(5, 0x55); }

const Bytes kSignature = {0x00, 0x00, 0x00, 'S', 'L', 'T'};

Bytes Entry(unsigned type, unsigned parameter, std::uint32_t size) { return Le16(type) + Le16(parameter) + Le32(size); }
const Bytes kEndEntry = Filler(8);

// A part: some plain bytes and a run, so unpacking shows.
Bytes LevelData(std::uint8_t seed) { return Bytes{seed, 2, 3, 0xED, 0xED, 10, seed}; }
Bytes LevelBytes(std::uint8_t seed) { return Bytes{seed, 2, 3} + Filler(10, seed); }
// A loading screen: attributes of one colour, packed.
Bytes ScreenData()
{
    Bytes packed;
    for (int k = 0; k < 24; ++k) packed = packed + Bytes{0xED, 0xED, 0xFF, 0x00, 0xED, 0xED, 0x1, 0x00};  // 6144 bytes
    for (int k = 0; k < 3; ++k) packed = packed + Bytes{0xED, 0xED, 0xFF, 0x38, 0xED, 0xED, 0x1, 0x38};  // 768 bytes
    return packed;
}

Bytes TheTable()
{
    return kSignature + Entry(1, 1, 7) + Entry(2, 0, 500) + Entry(3, 2, std::uint32_t(ScreenData().size())) +
           Entry(1, 2, 0) + Entry(1, 3, 7) + kEndEntry +
           LevelData(0x11) + Filler(500, 0xED) + ScreenData() + LevelData(0x33);
}

std::vector<std::string> RowsFrom(const TSpectrumFile& doc, int first)
{
    std::vector<std::string> rows;
    for (int i = first; i < doc.BlockCount(); ++i) rows.push_back(BriefRow(doc, i));
    return rows;
}

TEST(Slt, LevelsAndScreensFollowTheSnapshot)
{
    ReaderRun run;
    RunReader(run, Snapshot48k() + TheTable(), "t.slt");
    ASSERT_EQ(run.fileTypeId, kFileSlt) << run.message;
    // The snapshot's rows end with the joined 48K; the parts follow in table
    // order, the skipped type 2 part and the empty level without a row.
    const int joined = RowOfKind(run.doc, standardblock);
    ASSERT_GE(joined, 0);
    EXPECT_EQ(DataOf(run.doc, joined), Filler(kPage, 0x58) + Filler(kPage, 0x44) + Filler(kPage, 0x55));
    const std::vector<std::string> expected = {
        "18|29|  Standard data||49152|",
        "33|30|  Level data|Level:1|13|",
        "10|31|  Screen data||6912|",
        "34|31|  Border colour|Colour:2||",
        "33|32|  Level data|Level:3|13|",
    };
    EXPECT_EQ(RowsFrom(run.doc, joined), expected);
    EXPECT_EQ(DataOf(run.doc, joined + 1), LevelBytes(0x11));
    EXPECT_EQ(DataOf(run.doc, joined + 2), Filler(6144, 0) + Filler(768, 0x38));
    EXPECT_EQ(DataOf(run.doc, joined + 4), LevelBytes(0x33));
    EXPECT_EQ(run.doc.GetKind(0), commonfiletypeinfo);
}

TEST(Slt, SnapshotVersions)
{
    ReaderRun v2;
    RunReader(v2, Snapshot48k(23) + TheTable(), "t.slt");
    EXPECT_EQ(v2.fileTypeId, kFileSlt) << v2.message;

    // 128K pages numbered 3 to 10 end the snapshot too.
    Bytes pages128k;
    for (int n = 3; n <= 10; ++n) pages128k = pages128k + Page(n, std::uint8_t(n));
    ReaderRun v3;
    RunReader(v3, SnapshotHeader(55, 4) + pages128k + TheTable(), "t.slt");
    EXPECT_EQ(v3.fileTypeId, kFileSlt) << v3.message;
    EXPECT_GE(RowOfKind(v3.doc, sltborderblock), 0);

    Bytes v1 = Filler(30);
    v1[6] = 0x00, v1[7] = 0x80;  // PC
    ReaderRun old;
    RunReader(old, v1 + Filler(3 * kPage) + TheTable(), "t.slt");
    EXPECT_EQ(old.fileTypeId, 0);
    EXPECT_EQ(old.message, "Cannot read included Z80 snapshot!");
}

TEST(Slt, DamagedFiles)
{
    const Bytes snapshot = Snapshot48k();
    const Bytes head = snapshot + kSignature;
    // After the table: a first part of 0xFFFFFFF0 bytes puts the second 16
    // bytes before the table's end if the sum wraps at 32 bits.
    const Bytes wrapping = head + Entry(2, 0, 0xFFFFFFF0u) + Entry(1, 1, 0x20) + kEndEntry + Filler(0x20, 1);
    Bytes huge;
    for (std::uint64_t n = 0; n <= kSltMaxPartBytes / 255; ++n) huge.insert(huge.end(), {0xED, 0xED, 0xFF, 0x00});
    struct Case {
        const char* what;
        Bytes file;
        const char* message;
    };
    const Case cases[] = {
        {"no signature", snapshot, "Unexpected end of file!"},
        {"a short signature", snapshot + Bytes{0, 0, 0, 'S', 'L'}, "Unexpected end of file!"},
        {"another signature", snapshot + Bytes{0, 0, 0, 'S', 'L', 'X'} + kEndEntry, "Invalid signature!"},
        {"no end entry", head + Entry(1, 1, 7), "Unexpected end of file!"},
        {"an end entry cut", head + Filler(7), "Unexpected end of file!"},
        {"a part past the end", head + Entry(1, 1, 8) + kEndEntry + LevelData(1), "Unexpected end of file!"},
        {"sizes that wrap at 32 bits", wrapping, "Unexpected end of file!"},
        {"a part that unpacks too far", head + Entry(1, 1, std::uint32_t(huge.size())) + kEndEntry + huge,
         "Uncompressing error!"},
        {"a damaged snapshot", SnapshotHeader(54, 0) + Page(8, 1) + Page(8, 1) + TheTable(),
         "Cannot read included Z80 snapshot!"},
        // A model without a known page set reads pages to the end of the file.
        {"an invalid model", SnapshotHeader(54, 200) + Page(8, 1) + Page(4, 1) + Page(5, 1) + TheTable(),
         "Cannot read included Z80 snapshot!"},
    };
    for (const Case& c : cases) {
        ReaderRun run;
        RunReader(run, c.file, "t.slt");
        EXPECT_EQ(run.fileTypeId, 0) << c.what;
        EXPECT_EQ(run.message, c.message) << c.what;
        EXPECT_EQ(run.messageCount, 1) << c.what;
    }
    // Parts of other types are never read, so their sizes may run past the end.
    ReaderRun skipped;
    RunReader(skipped, head + Entry(1, 1, 7) + Entry(4, 0, 0xFFFFFFFFu) + kEndEntry + LevelData(1), "t.slt");
    EXPECT_EQ(skipped.fileTypeId, kFileSlt) << skipped.message;
}

// An SLT made from each corpus snapshot of a complete model reads that
// snapshot exactly as the Z80 reader does.
TEST(SltCorpus, SnapshotsReadAsInZ80Files)
{
    const fs::path corpus = CorpusDir();
    if (corpus.empty() || !fs::is_directory(corpus / "z80")) GTEST_SKIP() << "no corpus";
    for (const char* name : {"gospeccy-hello.z80", "newbench.z80", "BBG128.z80", "dizzyx.z80", "zesarux-pplus2a40.z80",
                             "zesarux-ptc2068.z80", "gen-snapconv-n-z80full.z80"}) {
        SCOPED_TRACE(name);
        std::ifstream in(corpus / "z80" / name, std::ios::binary);
        const Bytes z80(std::istreambuf_iterator<char>(in), {});
        ReaderRun asZ80, asSlt;
        RunReader(asZ80, z80, name);
        RunReader(asSlt, z80 + TheTable(), "t.slt");
        ASSERT_EQ(asZ80.fileTypeId, kFileZ80) << asZ80.message;
        ASSERT_EQ(asSlt.fileTypeId, kFileSlt) << asSlt.message;
        const std::vector<std::string> z80Rows = RowsFrom(asZ80.doc, 2);
        std::vector<std::string> sltRows = RowsFrom(asSlt.doc, 2);
        ASSERT_EQ(sltRows.size(), z80Rows.size() + 4);
        sltRows.resize(z80Rows.size());
        EXPECT_EQ(sltRows, z80Rows);
    }
}

}  // namespace
}  // namespace lumenprobe
