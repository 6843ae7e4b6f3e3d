/*
 * Tests the routines that turn a tape body into typed rows, fold groups into meta blocks and
 * unfold them, insert and copy blocks, mark screen lengths and search rows. Each test builds a
 * TSpectrumFile row by row and then reads it back. Shape renders every row as kind, number,
 * length, address and pause, so most checks compare whole documents as text. Counting fills bodies
 * with a byte pattern, so each split piece can be matched against its slice of the original. When
 * AddFileRows runs first, its two rows take indices 0 and 1, so the first header lands at row 2
 * and its body at row 3.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "TestSupport.h"
#include "document/Crc32.h"
#include "document/Expansion.h"
#include "document/ViewRouting.h"
#include "document/MetaFile.h"

namespace lumenprobe {
namespace {

using test::DataOf;

using test::Filler;

// "kind number length address pause" of every row, the shape a split leaves.
std::vector<std::string> Shape(const TSpectrumFile& doc)
{
    // One string per row, in row order, with single spaces between fields; a column with no value
    // leaves an empty field, which is why expected strings end in trailing spaces.
    std::vector<std::string> rows;
    for (int i = 0; i < doc.BlockCount(); ++i)
        rows.push_back(std::string(KindName(doc.GetKind(i))) + ' ' + doc.GetNumberText(i) + ' ' +
                       doc.GetLengthText(i) + ' ' + doc.GetColumnText(i, Column::Address) + ' ' +
                       doc.GetPauseText(i));
    return rows;
}

// Byte i is i*7+1 truncated to 8 bits, so neighbouring bytes differ and a misplaced slice shows up
// in the data comparisons.
Bytes Counting(std::size_t n)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = std::uint8_t(i * 7 + 1);
    return b;
}

Bytes Slice(const Bytes& b, std::size_t from, std::size_t n)
{
    // Copies n bytes starting at from; callers keep from+n within the buffer, because nothing here
    // checks it.
    return Bytes(b.begin() + std::ptrdiff_t(from), b.begin() + std::ptrdiff_t(from + n));
}

// The two file description rows every loaded file starts with.
void AddFileRows(TSpectrumFile& doc)
{
    // The false flag adds these as rows of their own, not as additions to a block.
    doc.AddInfoRow(commonfiletypeinfo, {"Simple tape files "}, false);
    doc.AddInfoRow(commonfileinfo, {"TAP/BLK", "", 0}, false);
}

void AddBody(TSpectrumFile& doc, const Bytes& body, std::int64_t pause = -1)
{
    // The length column is taken from the body size; the default pause of -1 leaves the pause
    // field empty in Shape.
    doc.AddBlock(standardblock, {}, false, pause, std::int64_t(body.size()), body);
}

// One fixed value list for every turbo addition, so rows built from it compare equal in RowTexts.
const Args kTurboValues = {2168, 667, 735, 855, 1710, 3223, 8};

// The header values 100 and 20 give the program and variable lengths; only a body of exactly 120
// bytes is split, while 121 bytes stays one standardblock with its address and pause unchanged.
TEST(ExpansionProgram, SplitsIntoProgramAndVariablesWhenTheLengthsAddUp)
{
    struct Case {
        const char* name;
        int bodyLength;
        std::vector<std::string> shape;  // rows 2 onwards
    } cases[] = {
        {"100 + 20", 120,
         {"tapeprogramheader 0003 17  ", "programblock 0004 100  ", "varsblock 0004 20  500", "standardblock 0005 3  "}},
        {"121 bytes", 121,
         {"tapeprogramheader 0003 17  ", "standardblock 0004 121  500", "standardblock 0005 3  "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSpectrumFile doc;
        AddFileRows(doc);
        doc.AddBlock(tapeprogramheader, {"prog", 100, 20}, false, -1, 17, Filler(17));
        const Bytes body = Counting(std::size_t(c.bodyLength));
        AddBody(doc, body, 500);
        AddBody(doc, Filler(3));
        // Row 3 is the body, because AddFileRows took rows 0 and 1 and the header is row 2.
        const ExpandResult r = ExpandBlock(doc, 3);
        const auto shape = Shape(doc);
        EXPECT_EQ(std::vector<std::string>(shape.begin() + 2, shape.end()), c.shape);
        // A successful split replaces the body with two rows that keep the body's number 0004, and
        // the pause of 500 moves to the variables row.
        EXPECT_EQ(r.success, c.bodyLength == 120);
        if (!r.success) continue;
        EXPECT_EQ(r.rowCount, 2);
        EXPECT_EQ(DataOf(doc, 3), Slice(body, 0, 100));
        EXPECT_EQ(DataOf(doc, 4), Slice(body, 100, 20));
        // The CRC column of the variables piece is recomputed from its own 20 bytes, not copied
        // from the whole body.
        EXPECT_EQ(doc.GetCRC(4), CrcText(Crc32(Slice(body, 100, 20))));
    }
}

TEST(ExpansionProgram, LineHeaderAndEmptyProgram)
{
    // A LINE header keeps its lengths in values 3 and 4.
    TSpectrumFile doc;
    // Values 5 and 0 give a 5-byte program and no variables, so the expansion leaves one
    // programblock and no empty variables row, which is why there are still two rows.
    doc.AddBlock(tapeprogramlineheader, {"auto", 10, 5, 0}, false, -1, 17, Filler(17));
    AddBody(doc, Counting(5));
    ASSERT_TRUE(ExpandBlock(doc, 1).success);
    EXPECT_EQ(Shape(doc)[1], "programblock 0002 5  ");
    ASSERT_EQ(doc.BlockCount(), 2);

    // Nothing saved: one empty program row stands for the body.
    TSpectrumFile empty;
    empty.AddBlock(tapeprogramheader, {"none", 0, 0}, false, -1, 17, Filler(17));
    empty.AddBlock(standardblock, {}, false, -1, 0, {});
    ASSERT_TRUE(ExpandBlock(empty, 1).success);
    EXPECT_EQ(Shape(empty)[1], "programblock 0002 0  ");
}

TEST(ExpansionProgram, LengthTextBeyondTheBufferIsNotSplit)
{
    // The Length column claims 120 bytes, the buffer holds 60: splitting would
    // read past it.
    TSpectrumFile doc;
    doc.AddBlock(tapeprogramheader, {"prog", 100, 20}, false, -1, 17, Filler(17));
    // The length argument of 120 and the 60-byte buffer disagree on purpose; the row must stay an
    // unchanged standardblock.
    doc.AddBlock(standardblock, {}, false, -1, 120, Counting(60));
    EXPECT_FALSE(ExpandBlock(doc, 1).success);
    EXPECT_EQ(doc.BlockCount(), 2);
    EXPECT_EQ(doc.GetKind(1), standardblock);
}

TEST(ExpansionMemory, ScreenBodyBecomesAScreenAtItsAddress)
{
    TSpectrumFile doc;
    AddFileRows(doc);
    doc.AddBlock(tapescreensheader, {"pic"}, false, -1, 17, Filler(17));
    AddBody(doc, Counting(6912));
    ASSERT_TRUE(ExpandBlock(doc, 3).success);
    // The tapescreensheader alone sets the start address to 16384, and 6912 bytes starting there
    // fill exactly the screen piece.
    EXPECT_EQ(Shape(doc)[3], "screensblock 0004 6912 16384 ");
    EXPECT_EQ(DataOf(doc, 3), Counting(6912));
}

TEST(ExpansionMemory, CodeOutsideTheSystemAreaOnlyGetsItsAddress)
{
    TSpectrumFile doc;
    doc.AddBlock(tapebyteheader, {"code", 32768, 1000}, false, -1, 17, Filler(17));
    // Address 32768 lies past the system area, so there is nothing to split: the call reports
    // failure, yet the address column is still filled in and the pause of 1000 is kept.
    AddBody(doc, Counting(1000), 1000);
    EXPECT_FALSE(ExpandBlock(doc, 1).success);
    EXPECT_EQ(Shape(doc)[1], "standardblock 0002 1000 32768 1000");
}

TEST(ExpansionMemory, ZeroLengthBodyIsKept)
{
    // No bytes fall anywhere, so nothing may replace the row.
    TSpectrumFile doc;
    // The header gives address 16384 and length 0; the address is still recorded, but no piece can
    // replace an empty body.
    doc.AddBlock(tapebyteheader, {"empty", 16384, 0}, false, -1, 17, Filler(17));
    doc.AddBlock(standardblock, {}, false, -1, 0, {});
    EXPECT_FALSE(ExpandBlock(doc, 1).success);
    EXPECT_EQ(Shape(doc)[1], "standardblock 0002 0 16384 ");
}

// A 48K RAM image (16384 to 65535) as a BASIC program leaves it: a
// 245-byte program, 99 bytes of variables, CLEAR 32767 and the UDGs at the top.
Bytes Ram48k()
{
    Bytes ram = Counting(49152);
    // Stores value little-endian at a machine address by subtracting the image's base address of
    // 16384 from it.
    auto poke16 = [&ram](unsigned address, unsigned value) {
        ram[address - 16384] = std::uint8_t(value);
        ram[address - 16383] = std::uint8_t(value >> 8);
    };
    poke16(23635, 23755);  // PROG: right after the channel information
    poke16(23627, 24000);  // VARS
    poke16(23641, 24100);  // E_LINE: the line being edited follows the 0x80 that ends VARS
    poke16(23675, 65368);  // UDG: 21 characters under the top of memory
    poke16(23730, 32767);  // RAMTOP
    poke16(23732, 65535);  // P_RAMT: a 48K machine
    return ram;
}

// The expected sizes add up to the image: screen 6912 (16384..23295), system variables 438,
// channels 21, program 245 from PROG at 23755, variables 99, then 8669 bytes from 24099 to RAMTOP
// 32767, 32600 bytes up to UDG at 65368, and 168 to the end. 6912+438+21+245+99+8669+32600+168 =
// 49152.
TEST(ExpansionMemory, FortyEightKDumpSplitsAlongTheMemoryMap)
{
    const Bytes ram = Ram48k();
    TSpectrumFile doc;
    AddBody(doc, ram);
    doc.SetAddress(0, 16384);
    // A trailing block checks that the pieces keep number 0001 and the next block stays 0002.
    AddBody(doc, Filler(2));
    ASSERT_TRUE(ExpandBlock(doc, 0).success);
    const std::vector<std::string> expected = {
        "screensblock 0001 6912 16384 ", "sysvarblock 0001 438  ",  "channelblock 0001 21  ",
        "programblock 0001 245  ",       "varsblock 0001 99  ",     "stacksblock 0001 8669  ",
        "mcodeblock 0001 32600  ",       "udgblock 0001 168  ",     "standardblock 0002 2  ",
    };
    EXPECT_EQ(Shape(doc), expected);
    Bytes joined;
    // Joining the eight pieces in order must give back the image byte for byte, so no byte is lost
    // or duplicated at region borders.
    for (int i = 0; i < 8; ++i) joined = test::operator+(joined, DataOf(doc, i));
    EXPECT_EQ(joined, ram);
    EXPECT_EQ(doc.GetAddress(3, true), 23755);  // derived from the first piece
}

// MemoryPieces is called directly here: each case lists the (size, kind) pairs expected for a body
// loaded at start.
TEST(ExpansionMemory, PiecesTable)
{
    // Blocks that only partly cover a region keep it as standard data.
    const Bytes ram = Ram48k();
    struct Case {
        const char* name;
        std::int64_t start;
        Bytes body;
        std::vector<std::pair<std::int64_t, int>> pieces;
    } cases[] = {
        {"screen only", 16384, Filler(6912), {{6912, screensblock}}},
        {"half a screen", 16384, Filler(3000), {{3000, standardblock}}},
        {"ROM and screen without system variables", 0, Filler(20000), {{16384, romblock}, {3616, standardblock}}},
        {"start beyond the address space", 65536, Filler(10), {}},
        {"negative start", -1, Filler(10), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<std::int64_t, int>> got;
        for (const Piece& p : MemoryPieces(c.body, c.start)) got.emplace_back(p.size, p.kind);
        EXPECT_EQ(got, c.pieces);
    }
}

TEST(ExpansionMemory, AddressesBeyond65535BelongToNoRegion)
{
    // UDG at 65535 would put the UDG area at 65535..65702. A block running to
    // 65702 must not have its bytes past 65535 counted into it.
    Bytes image = Ram48k();
    // Sets UDG to 0xFFFF, which is address 65535.
    image[23675 - 16384] = 0xFF;
    image[23676 - 16384] = 0xFF;
    // Adding 167 bytes makes the image run to 65702; only the 49152 bytes up to 65535 may be
    // counted into pieces.
    image.resize(49152 + 167, 0);
    std::int64_t counted = 0;
    for (const Piece& p : MemoryPieces(image, 16384)) counted += p.size;
    EXPECT_EQ(counted, 49152);

    TSpectrumFile doc;
    AddBody(doc, image);
    doc.SetAddress(0, 16384);
    // Since the pieces no longer cover the whole body, the expansion fails and the row keeps its
    // full data.
    EXPECT_FALSE(ExpandBlock(doc, 0).success);
    EXPECT_EQ(doc.BlockCount(), 1);
    EXPECT_EQ(doc.GetData(0).size(), image.size());
}

TEST(ExpansionMemory, BodyFollowedByRowsOfItsOwnNumberKeepsNumbering)
{
    // A joined RAM image with its "Paged RAM banks" row, then another block:
    // the pieces and that row keep the image's number; nothing else moves.
    TSpectrumFile doc;
    AddBody(doc, Ram48k());
    doc.SetAddress(0, 16384);
    // The true flag attaches this row to the image's block, so it shares number 1.
    doc.AddInfoRow(commonrambankinfo, {"ROM", "5", "2", "0"}, true);
    AddBody(doc, Filler(4));
    ASSERT_TRUE(ExpandBlock(doc, 0).success);
    // 8 pieces, then the RAM bank row, then the 4-byte body.
    ASSERT_EQ(doc.BlockCount(), 10);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(doc.GetNumber(i), 1) << i;
    EXPECT_EQ(doc.GetKind(8), commonrambankinfo);
    EXPECT_EQ(doc.GetNumber(9), 2);
}

TEST(ExpansionHeader, FoundAcrossATurboAddition)
{
    // Header with its turbo addition, then the body with its own.
    TSpectrumFile doc;
    AddFileRows(doc);
    doc.AddBlock(tapescreensheader, {"pic"}, false, -1, 17, Filler(17));
    // The turbo addition sits between header and body, so the body is row 4, not row 3.
    doc.AddInfoRow(tzxturbodata, kTurboValues, true);
    AddBody(doc, Filler(6912), 1000);
    doc.AddInfoRow(tzxturbodata, kTurboValues, true);
    AddBody(doc, Filler(5));

    // FindHeaderOf looks back from the body past the addition row and finds the header at row 2.
    const HeaderRef h = FindHeaderOf(doc, 4);
    EXPECT_EQ(h.kind, tapescreensheader);
    EXPECT_EQ(h.index, 2);
    // Row 0 is a file description row with nothing before it, and row 6 follows the body's own
    // addition, so neither has a header; kind 0 means none was found.
    EXPECT_EQ(FindHeaderOf(doc, 0).kind, 0);
    EXPECT_EQ(FindHeaderOf(doc, 6).kind, 0);  // the row before is a body

    const MemoryRun run = FindMemoryRun(doc, 4);
    EXPECT_FALSE(run.multi);
    // additionFollows is set because row 5 is the body's turbo addition.
    EXPECT_TRUE(run.additionFollows);

    ASSERT_TRUE(ExpandBlock(doc, 4).success);
    // The row count is unchanged: the body becomes a screensblock at 16384 and keeps its pause of
    // 1000, and both addition rows stay where they were.
    const std::vector<std::string> expected = {
        "tapescreensheader 0003 17  ",  "tzxturbodata 0003   ",    "screensblock 0004 6912 16384 1000",
        "tzxturbodata 0004   ",          "standardblock 0005 5  ",
    };
    const auto shape = Shape(doc);
    EXPECT_EQ(std::vector<std::string>(shape.begin() + 2, shape.end()), expected);
}

TEST(ExpansionHeader, MultiRowMemoryRunIsLeftAlone)
{
    TSpectrumFile doc;
    doc.AddBlock(tapescreensheader, {"pic"}, false, -1, 17, Filler(17));
    AddBody(doc, Filler(6000));
    // The true flag joins these 912 bytes to the 6000-byte row, so together they make 6912 bytes
    // spread over two rows.
    doc.AddBlock(standardblock, {}, true, -1, 912, Filler(912));
    EXPECT_TRUE(FindMemoryRun(doc, 1).multi);
    // Asking from the second row reports the run as starting at row 1.
    EXPECT_EQ(FindMemoryRun(doc, 2).first, 1);
    // A run of more than one row is not expanded, even though its total length matches a screen.
    EXPECT_FALSE(ExpandBlock(doc, 1).success);
    EXPECT_EQ(doc.BlockCount(), 3);
}

// A group of TZX-like rows: a header, a body with its turbo addition, a
// nested group, a pause, each with some columns set.
void AddGroup(TSpectrumFile& doc)
{
    // With a start row at index b, the group fills rows b through b+8: start, header, body, turbo
    // addition, inner start, custom block, inner end, pause, end.
    doc.AddInfoRow(tzxgroupstartblock, {"Loader \"A\""}, false);
    doc.AddBlock(tapebyteheader, {"code", 32768, 300}, false, 1000, 17, Counting(17));
    doc.AddBlock(standardblock, {}, false, 2000, 300, Counting(300));
    doc.SetAddress(doc.BlockCount() - 1, 32768);
    doc.AddInfoRow(tzxturbodata, kTurboValues, true);
    doc.AddInfoRow(tzxgroupstartblock, {"inner"}, false);
    doc.AddBlock(customblock, {7}, false, -1, 10, Counting(10));
    // The skip and expand columns are set so the implode and expand round trip must also carry
    // them.
    doc.SetSkip(doc.BlockCount() - 1, -2);
    doc.SetExpand(doc.BlockCount() - 1, 6912);
    doc.AddInfoRow(tzxgroupendblock, {}, false);
    doc.AddBlock(tzxpauseblock, {500}, false, -1, -1, {});
    doc.AddInfoRow(tzxgroupendblock, {}, false);
}

TEST(ExpansionGroups, FindEnclosingGroupTable)
{
    TSpectrumFile doc;
    AddFileRows(doc);  // 0, 1
    // AddGroup begins at row 2, so its start, inner start, inner end and end rows fall at rows 2,
    // 6, 8 and 10.
    AddGroup(doc);     // 2 .. 10: start 2, inner start 6, inner end 8, end 10
    AddBody(doc, Filler(3));  // 11
    doc.AddInfoRow(tzxgroupstartblock, {"never closed"}, false);  // 12
    struct Case {
        int row;
        bool found;
        int start, end;
        const char* title;
    } cases[] = {
        {2, true, 2, 10, "Loader \"A\""}, {3, true, 2, 10, "Loader \"A\""},  {5, true, 2, 10, "Loader \"A\""},
        {6, true, 6, 8, "inner"},         {7, true, 6, 8, "inner"},          {8, true, 6, 8, "inner"},
        {9, true, 2, 10, "Loader \"A\""}, {10, true, 2, 10, "Loader \"A\""}, {1, false, -1, 2, ""},
        {11, false, -1, -1, ""},          {12, false, 12, -1, ""},          {99, false, -1, -1, ""},
    };
    // For rows that are not found, the start and end values in the table are never compared.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // Rows 6 to 8 give the inner group, not the outer one; the group rows themselves count as
        // inside their own group; the unclosed start at row 12 yields found false.
        const GroupRange g = FindEnclosingGroup(doc, c.row);
        EXPECT_EQ(g.found, c.found);
        if (!c.found) continue;
        EXPECT_EQ(g.start, c.start);
        EXPECT_EQ(g.end, c.end);
        EXPECT_EQ(g.title, c.title);
    }
}

TEST(ExpansionGroups, ImplodeThenExpandRestoresTheRows)
{
    TSpectrumFile doc;
    AddFileRows(doc);
    // Three base rows plus this body put the group at rows 3 to 11 and the last body at row 12, 13
    // rows in all.
    AddBody(doc, Filler(5));  // 0003
    AddGroup(doc);            // 0004 .. 0011
    AddBody(doc, Counting(7), 300);
    const auto before = test::RowTexts(doc);
    std::vector<Bytes> data;
    for (int i = 0; i < doc.BlockCount(); ++i) data.push_back(DataOf(doc, i));

    // The inner group's three rows, 7 to 9, become one meta block, so two rows go.
    ASSERT_TRUE(ImplodeGroup(doc, 7));  // a row inside the inner group implodes the inner one
    ASSERT_EQ(doc.BlockCount(), before.size() - 2);
    // The outer group's seven remaining rows, 3 to 9, fold into one, leaving 11 - 6 = 5 rows.
    ASSERT_TRUE(ImplodeGroup(doc, 4));  // then the outer one, holding the inner meta block
    ASSERT_EQ(doc.BlockCount(), 5);
    EXPECT_EQ(doc.GetKind(3), metablock);
    EXPECT_EQ(doc.GetName(3), "META BLOCK");
    // Inner quotes in the title are kept as they are inside the outer quotes.
    EXPECT_EQ(doc.GetInfo(3), "Title:\"Loader \"A\"\"");
    EXPECT_EQ(doc.GetNumber(3), 4);  // the group's first number
    EXPECT_EQ(doc.GetNumber(4), 5);  // later blocks close up

    // Both levels unfold again, the inner one by a second expansion.
    ExpandResult r = ExpandBlock(doc, 3);
    ASSERT_TRUE(r.success);
    EXPECT_EQ(r.firstRow, 3);
    const int inner = FindFirst(doc, false, {metablock});
    ASSERT_GT(inner, 0);
    ASSERT_TRUE(ExpandBlock(doc, inner).success);

    // After both expansions, row text and data must match the original row for row, including
    // numbers and columns.
    EXPECT_EQ(test::RowTexts(doc), before);
    for (int i = 0; i < doc.BlockCount(); ++i)
        EXPECT_EQ(DataOf(doc, i), data[std::size_t(i)]) << i;
}

TEST(ExpansionGroups, BrokenMetaBlockStays)
{
    TSpectrumFile doc;
    // Bytes that do not form a meta block leave the row in place and make the expansion fail.
    doc.AddBlock(metablock, {"bad"}, false, -1, 5, Bytes{1, 2, 3, 4, 5});
    EXPECT_FALSE(ExpandBlock(doc, 0).success);
    EXPECT_EQ(doc.BlockCount(), 1);
}

TEST(ExpansionGroups, DoubleClickExpandsBeforeImploding)
{
    TSpectrumFile doc;
    AddFileRows(doc);
    AddGroup(doc);  // 2 .. 10
    AddBody(doc, Filler(3));

    // Row 11 is a plain body outside any group, so a double click does nothing.
    EXPECT_EQ(FileWindowDoubleClick(doc, 11).action, DoubleClickAction::Nothing);
    EXPECT_EQ(doc.BlockCount(), 12);

    // The inner group's end row implodes the inner group only.
    DoubleClickResult r = FileWindowDoubleClick(doc, 8);
    EXPECT_EQ(r.action, DoubleClickAction::Imploded);
    EXPECT_EQ(r.select.first, 6);
    ASSERT_EQ(doc.GetKind(6), metablock);

    // The meta block lies inside the outer group, yet it is expanded.
    r = FileWindowDoubleClick(doc, 6);
    EXPECT_EQ(r.action, DoubleClickAction::Expanded);
    EXPECT_EQ(r.select.first, 6);
    EXPECT_EQ(r.select.last, 8);
    EXPECT_EQ(doc.GetKind(6), tzxgroupstartblock);
    EXPECT_EQ(doc.BlockCount(), 12);
}

TEST(ExpansionCopy, CopyAndInsertKeepBlocksTogether)
{
    TSpectrumFile source;
    source.AddBlock(tapebyteheader, {"code", 32768, 3}, false, -1, 17, Filler(17));
    source.AddBlock(standardblock, {}, false, 100, 3, Counting(3));
    source.AddInfoRow(tzxturbodata, kTurboValues, true);

    TSpectrumFile target;
    AddBody(target, Filler(1));                        // 0001
    target.AddBlock(standardblock, {}, false, -1, 2, Filler(2));  // 0002
    target.AddInfoRow(tzxpuredata, {855, 1710, 8}, true);         // 0002

    // Inserting at the addition moves to its block's first row.
    const InsertedRange range = InsertFileAt(target, source, 2, false, true);
    EXPECT_EQ(range.first, 1);
    EXPECT_EQ(range.last, 3);
    const std::vector<std::string> expected = {
        "standardblock 0001 1  ", "tapebyteheader 0002 17  ", "standardblock 0003 3  100",
        "tzxturbodata 0003   ",   "standardblock 0004 2  ",   "tzxpuredata 0004   ",
    };
    EXPECT_EQ(Shape(target), expected);
    // The copied addition row must equal the source's row text except for the one character after
    // its first NUL, which is expected to read 3.
    EXPECT_EQ(target.GetRowText(3), [&] {
        std::string t = source.GetRowText(2);
        return t.replace(t.find('\0') + 1, 1, "3");
    }());

    // A lone addition joins the block before it, inside or at the end.
    TSpectrumFile addition;
    addition.AddInfoRow(tzxturbodata, kTurboValues, false);
    // Inserted at row 1 with these flags, a file holding only an addition becomes an addition of
    // block 0001 at row 1.
    InsertFileAt(target, addition, 1, true, false);
    EXPECT_EQ(Shape(target)[1], "tzxturbodata 0001   ");
    EXPECT_EQ(Shape(target)[2], "tapebyteheader 0002 17  ");
    // An index past the end appends it to the last block, 0004.
    InsertFileAt(target, addition, 99, true, false);
    EXPECT_EQ(Shape(target).back(), "tzxturbodata 0004   ");

    TSpectrumFile copy;
    // Copying the block at row 1 brings its turbo addition with it; the copy is renumbered from
    // 0001 and keeps the pause of 100.
    CopyBlocksFrom(copy, source, 1);
    EXPECT_EQ(Shape(copy), (std::vector<std::string>{"standardblock 0001 3  100", "tzxturbodata 0001   "}));
    EXPECT_EQ(DataOf(copy, 0), Counting(3));
}

// ExpandAll as the literal loop over block numbers, to compare against.
void ExpandAllByNumbers(TSpectrumFile& doc, bool includeMetaBlocks)
{
    // Looks each block number up again after every expansion, because expanding changes row
    // indices; pieces keep their block's number, so the loop stops at the first number with no
    // row.
    for (std::int64_t n = 1;; ++n) {
        const int i = doc.IndexOfNumber(n);
        if (i < 0) break;
        // Meta blocks are skipped unless included; any other row is expanded even when the
        // expansion fails.
        if (doc.GetKind(i) == metablock && !includeMetaBlocks) continue;
        ExpandBlock(doc, i);
    }
}

// Covers a program split, a screen with turbo additions on both header and body, a group, a header
// whose body is a customblock, and a 48K image with its bank row.
void AddMixedBlocks(TSpectrumFile& doc)
{
    AddFileRows(doc);
    doc.AddBlock(tapeprogramheader, {"prog", 10, 4}, false, -1, 17, Filler(17));
    AddBody(doc, Counting(14), 900);
    doc.AddBlock(tapescreensheader, {"pic"}, false, -1, 17, Filler(17));
    doc.AddInfoRow(tzxturbodata, kTurboValues, true);
    AddBody(doc, Counting(6912));
    doc.AddInfoRow(tzxturbodata, kTurboValues, true);
    AddGroup(doc);
    doc.AddBlock(tapebyteheader, {"code", 40000, 3}, false, -1, 17, Filler(17));
    doc.AddBlock(customblock, {7}, false, -1, 3, Filler(3));
    AddBody(doc, Ram48k());
    doc.SetAddress(doc.BlockCount() - 1, 16384);
    doc.AddInfoRow(commonrambankinfo, {"ROM", "5", "2", "0"}, true);
}

TEST(ExpansionAll, MatchesExpandingBlockByBlock)
{
    for (const ExpandAllMethod method : {ExpandAllMethod::InPlace, ExpandAllMethod::Rebuild})
        for (const bool includeMeta : {false, true}) {
            SCOPED_TRACE(std::string(method == ExpandAllMethod::InPlace ? "in place" : "rebuilt") +
                         (includeMeta ? ", with meta blocks" : ""));
            TSpectrumFile a, b;
            for (TSpectrumFile* doc : {&a, &b}) {
                AddMixedBlocks(*doc);
                // Implodes the inner group first through its end row, then the outer one through
                // its start row, as ExpandAll must meet a nested meta block.
                ASSERT_TRUE(ImplodeGroup(*doc, FindFirst(*doc, false, {tzxgroupendblock})));  // inner group
                ASSERT_TRUE(ImplodeGroup(*doc, FindFirst(*doc, false, {tzxgroupstartblock})));
                AddMixedBlocks(*doc);  // a second copy, still unimploded, after the meta block
            }
            // Both methods must give what the block-by-block loop gives, in row text and in data.
            ExpandAll(a, includeMeta, method);
            ExpandAllByNumbers(b, includeMeta);
            EXPECT_EQ(test::RowTexts(a), test::RowTexts(b));
            for (int i = 0; i < a.BlockCount(); ++i)
                EXPECT_EQ(DataOf(a, i), DataOf(b, i)) << i;
            // With meta blocks included, the nested one unfolds too.
            const auto rows = test::RowTexts(a);
            // The expectation treats rows whose text begins with the 159| prefix as the meta
            // blocks. Without meta blocks the folded outer group stays; with them, the inner meta
            // block uncovered by the outer expansion is expanded as well.
            const auto metas =
                std::count_if(rows.begin(), rows.end(), [](const std::string& r) { return r.starts_with("159|"); });
            EXPECT_EQ(metas, includeMeta ? 0 : 1);
        }
}

TEST(ExpansionAll, LeavesDocumentsWithoutBodiesUntouched)
{
    TSpectrumFile doc;
    AddFileRows(doc);
    // Only file rows and a pause row, which has no body, so nothing may change.
    doc.AddBlock(tzxpauseblock, {500}, false, -1, -1, {});
    const auto before = test::RowTexts(doc);
    ExpandAll(doc, true);
    EXPECT_EQ(test::RowTexts(doc), before);
}

// Lengths may be separated by semicolons or commas, and spaces inside a number are ignored, so 49
// 152 reads as 49152; each matching row gets 6912 in its Expand column.
TEST(ExpansionSearch, MarkScreenLengthsTable)
{
    struct Case {
        const char* text;
        std::vector<std::string> expands;  // Expand column of the rows below
    } cases[] = {
        {"49152; 6911; 6913", {"6912", "6912", "6912", "", "", "100"}},
        {"6911,6913", {"", "6912", "6912", "", "", "100"}},
        {"49 152", {"6912", "", "", "", "", "100"}},
        // Empty entries mark nothing, least of all the rows without a length.
        {";;", {"", "", "", "", "", "100"}},
        {"6911;;", {"", "6912", "", "", "", "100"}},
        {"", {"", "", "", "", "", "100"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TSpectrumFile doc;
        AddBody(doc, Filler(49152));
        AddBody(doc, Filler(6911));
        AddBody(doc, Filler(6913));
        AddBody(doc, Filler(6900));
        // An info row has no length, so it must stay unmarked even for empty entries.
        doc.AddInfoRow(commonfiletypeinfo, {"info"}, false);
        AddBody(doc, Filler(6911));
        // Row 5 is 6911 bytes long and would match, but its existing Expand value of 100 is kept.
        doc.SetExpand(5, 100);  // set by a meta file: left alone
        MarkScreenLengths(doc, c.text);
        std::vector<std::string> got;
        for (int i = 0; i < doc.BlockCount(); ++i) got.push_back(doc.GetColumnText(i, Column::Expand));
        EXPECT_EQ(got, c.expands);
    }
}

TEST(ExpansionSearch, FindFirstAndNext)
{
    TSpectrumFile doc;
    AddFileRows(doc);                         // 0, 1
    AddBody(doc, Filler(6912));               // 2
    doc.AddBlock(programblock, {}, false, -1, 3, Filler(3));  // 3
    AddBody(doc, Filler(10));                 // 4
    doc.SetExpand(4, 6912);
    // With true and no kinds, the first hit is the 6912-byte body at row 2; with false, it is row
    // 4, whose Expand column is set.
    EXPECT_EQ(FindFirst(doc, true, {}), 2);
    EXPECT_EQ(FindFirst(doc, false, {}), 4);
    EXPECT_EQ(FindFirst(doc, false, {programblock}), 3);
    // A kind list of programblock finds the program row at row 3, while udgblock finds row 4,
    // which carries an Expand value of 6912.
    EXPECT_EQ(FindFirst(doc, false, {udgblock}), 4);
    EXPECT_EQ(FindFirst(TSpectrumFile(), true, {screensblock}), -1);
    // The search wraps around the document in both directions.
    EXPECT_EQ(FindNext(doc, 4, true, {}, 1), 2);   // wraps past the end
    EXPECT_EQ(FindNext(doc, 2, true, {}, -1), 4);  // and below row 0
    EXPECT_EQ(FindNext(doc, 1, false, {udgblock}, 1), 4);
    EXPECT_EQ(FindNext(doc, 3, false, {}, 1), 4);
    // A start outside the document, or a search with no hit, returns the start row.
    EXPECT_EQ(FindNext(doc, 9, true, {}, 1), 9);  // outside: unchanged
    TSpectrumFile none;
    AddFileRows(none);
    EXPECT_EQ(FindNext(none, 1, true, DisplayableKinds(), 1), 1);  // nothing qualifies: the start
}

}  // namespace
}  // namespace lumenprobe
