/*
 * Exercises TSpectrumFile, a document of rows grouped under block numbers, through Google Test
 * cases. Each case builds rows with AddBlock, AddInfoRow, InsertBlock, AddRamPage or AddRowText,
 * then reads back column texts, derived values and change notifications. Numbers stay gapless: a
 * row added with sameNumber, or inserted inside a block, shares that block's number, and deleting
 * a block's last row shifts later numbers down. The second group checks that the text store
 * survives many edits, that loaded rows point into the source buffer, and that SetData accepts a
 * slice of the row's own data.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "document/SpectrumFile.h"

namespace lumenprobe {
namespace {

using test::DataOf;

using test::RowTexts;

// Appended rows get numbers 1, 2, 2, 3 because the turbo data info row joins block 2. Clear
// empties the list first, so the numbering starts again at 1.
TEST(SpectrumFile, AppendingNumbersAndColumns)
{
    TSpectrumFile doc;
    EXPECT_EQ(doc.HighestNumber(), 0);
    EXPECT_EQ(doc.AddBlock(standardblock, {}, true, -1, 3, Bytes{1, 2, 3}), 0);  // sameNumber on an empty list
    doc.Clear();
    EXPECT_EQ(doc.AddBlock(tapeprogramheader, {"GAME", 100, 20}, false, 1000, 17, Bytes(17, 0)), 1);
    EXPECT_EQ(doc.AddBlock(standardblock, {}, false, -1, 0, {}), 2);         // length 0: "0", no CRC
    EXPECT_EQ(doc.AddInfoRow(tzxturbodata, {1, 2, 3, 4, 5, 6, 7}, true), 2);  // joins block 2
    EXPECT_EQ(doc.AddBlock(customblock, {"x"}, false, -1, -1, {}), 3);
    // RowTexts joins columns with '|'. The leading field follows the row kind (18 for standard
    // data, 19 for custom data) and the second carries the block number. Only the header row fills
    // the Length, CRC and Pause columns.
    EXPECT_EQ(RowTexts(doc), (std::vector<std::string>{
                                 "1|1|PROGR \"GAME\"|Prog:100;  Vars:20|17||||C9EFF1BD|1000",
                                 "18|2|  Standard data||0|||||",
                                 "66|2|  - Turbo data addition|Pilot pulse length:1;  1st sync pulses:2;  2nd sync "
                                 "pulses:3;  0-Bit pulse length:4;  1-Bit pulse length:5;  Pilot tone pulses:6;  Last "
                                 "bits:7||||||",
                                 "19|3|  Custom data|Flag:0||||||",
                             }));
    // Number text is zero-padded to four digits, so block 1 reads "0001".
    EXPECT_EQ(doc.GetNumberText(0), "0001");
    EXPECT_EQ(doc.GetLength(3), 0);  // empty Length reads as 0
    // Expand and address that were never set both read back as -1.
    EXPECT_EQ(doc.GetExpand(0), -1);
    EXPECT_EQ(doc.GetAddress(0, false), -1);
}

// NUL and newline in a text are replaced with '?' so they cannot split a row text, while carriage
// return passes through unchanged.
TEST(SpectrumFile, TextArgumentsCannotBreakColumns)
{
    TSpectrumFile doc;
    doc.AddInfoRow(tzxtextblock, {std::string("a\0b\nc\rd", 7)}, false);
    EXPECT_EQ(doc.GetInfo(0), "\"a?b?c\rd\"");
    int kind;
    std::vector<std::string> values;
    ASSERT_TRUE(doc.GetValues(0, kind, values));
    EXPECT_EQ(values, std::vector<std::string>{"a?b?c\rd"});
    // SetName applies the same replacement.
    doc.SetName(0, std::string("x\0y", 3));
    EXPECT_EQ(doc.GetName(0), "x?y");
    EXPECT_FALSE(doc.GetValues(0, kind, values));  // no longer fits the template
}

// An info row whose values are all empty must still parse back: row 0 yields one empty string and
// row 1 yields two.
TEST(SpectrumFile, EmptySingleTextInfoStillScans)
{
    TSpectrumFile doc;
    doc.AddInfoRow(commonfiletypeinfo, {""}, false);
    doc.AddInfoRow(z80switch, {"", ""}, false);
    for (int i = 0; i < 2; ++i) {
        int kind;
        std::vector<std::string> values;
        ASSERT_TRUE(doc.GetValues(i, kind, values)) << i;
        EXPECT_EQ(values, std::vector<std::string>(std::size_t(i + 1), ""));
    }
}

TEST(SpectrumFile, InsertAndDeleteKeepNumbersGapless)
{
    // Builds four rows in three blocks, numbered 1, 2, 2, 3.
    auto make = [](TSpectrumFile& doc) {
        doc.AddBlock(standardblock, {}, false, -1, 1, Bytes{1});  // 1
        doc.AddBlock(standardblock, {}, false, -1, 1, Bytes{2});  // 2
        doc.AddBlock(standardblock, {}, true, -1, 1, Bytes{3});   // 2
        doc.AddBlock(standardblock, {}, false, -1, 1, Bytes{4});  // 3
    };
    auto numbers = [](const TSpectrumFile& doc) {
        std::vector<std::int64_t> n;
        for (int i = 0; i < doc.BlockCount(); ++i) n.push_back(doc.GetNumber(i));
        return n;
    };
    {
        TSpectrumFile doc;
        make(doc);
        // Index 1 is the first row of block 2, so the new row takes number 2 and every later block
        // moves up by one.
        EXPECT_EQ(doc.InsertBlock(1, fragmentblock, {}, -1, 0, {}), 2);  // before block 2: a block of its own
        EXPECT_EQ(numbers(doc), (std::vector<std::int64_t>{1, 2, 3, 3, 4}));
        EXPECT_EQ(doc.HighestNumber(), 4);
    }
    {
        TSpectrumFile doc;
        make(doc);
        // Index 2 is the second row of block 2, so the new row shares number 2 and nothing is
        // renumbered.
        EXPECT_EQ(doc.InsertBlock(2, fragmentblock, {}, -1, 0, {}), 2);  // inside block 2: joins it
        EXPECT_EQ(numbers(doc), (std::vector<std::int64_t>{1, 2, 2, 2, 3}));
        // An index past the end appends a new block numbered HighestNumber plus one, here 4.
        EXPECT_EQ(doc.InsertBlock(99, fragmentblock, {}, -1, 0, {}), 4);  // outside: appends
    }
    {
        TSpectrumFile doc;
        make(doc);
        doc.DeleteBlock(1);  // one of two rows of block 2: nothing renumbered
        EXPECT_EQ(numbers(doc), (std::vector<std::int64_t>{1, 2, 3}));
        // Block 1 loses its only row, so the former blocks 2 and 3 become 1 and 2.
        doc.DeleteBlock(0);  // the only row of block 1
        EXPECT_EQ(numbers(doc), (std::vector<std::int64_t>{1, 2}));
        EXPECT_EQ(doc.HighestNumber(), 2);
        doc.DeleteBlock(7);  // ignored
        EXPECT_EQ(doc.BlockCount(), 2);
    }
}

// Only the first row of a block holds a stored address. With derive set, a joined row's address is
// the first row's address plus the lengths of the rows before it: 16384 + 6912 = 23296 for row 1,
// then 23296 + 438 = 23734 for row 2.
TEST(SpectrumFile, DerivesAddressesWithinABlock)
{
    TSpectrumFile doc;
    doc.AddBlock(screensblock, {}, false, -1, 6912, Bytes(6912));
    doc.AddBlock(sysvarblock, {}, true, -1, 438, Bytes(438));
    doc.AddBlock(channelblock, {}, true, -1, 21, Bytes(21));
    doc.AddBlock(standardblock, {}, false, -1, 5, Bytes(5));
    doc.SetAddress(0, 16384);
    EXPECT_EQ(doc.GetAddress(1, true), 16384 + 6912);
    EXPECT_EQ(doc.GetAddress(2, true), 16384 + 6912 + 438);
    EXPECT_EQ(doc.GetAddress(2, false), -1);
    EXPECT_EQ(doc.GetAddress(3, true), -1);  // another block: nothing to derive from
    // An address of -1 clears it, and the Address column text becomes empty.
    doc.SetAddress(0, -1);
    EXPECT_EQ(doc.GetColumnText(0, Column::Address), "");
    doc.SetSkip(0, 0);
    doc.SetExpand(0, -3);
    // GetRowText separates columns with NUL, so the check needs a run of at least two empty fields
    // after these settings.
    EXPECT_EQ(doc.GetRowText(0).find(std::string("\0\0\0", 3)) != std::string::npos, true);
}

// GetBlockInfo takes the pause from the Pause column, parsing "250 ms" as 250. When Length is
// empty it falls back to the length passed in, here 77.
TEST(SpectrumFile, BlockInfoAndPause)
{
    TSpectrumFile doc;
    doc.AddBlock(tzxpauseblock, {500}, false, 500, -1, {});
    doc.AddBlock(standardblock, {}, false, -1, -1, {});
    doc.SetPauseText(1, "250 ms");
    BlockInfo info;
    ASSERT_TRUE(doc.GetBlockInfo(0, 77, info));
    EXPECT_EQ(info.pauseMs, 500);
    EXPECT_EQ(info.length, 77);  // Length empty: the default
    EXPECT_EQ(info.values, std::vector<std::string>{"500"});
    ASSERT_TRUE(doc.GetBlockInfo(1, 0, info));
    EXPECT_EQ(info.pauseMs, 250);
}

TEST(SpectrumFile, RamPagesAndJoins)
{
    TSpectrumFile doc;
    // Each 16K page is filled with its own page number, so the joined bytes show where each page
    // landed.
    for (int page : {5, 2, 0}) doc.AddRamPage(page, Bytes(16384, std::uint8_t(page)));
    // Page 64 is not taken as a RAM page: the row just below the returned value has kind noblock.
    EXPECT_EQ(doc.GetKind(doc.AddRamPage(64, Bytes(16384)) - 1), noblock);
    int index;
    // Rows follow the order of adding, so page 2 sits at index 1.
    ASSERT_TRUE(doc.FindRamPage(2, index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(doc.Join64k(false));  // pages 1 and 3 are missing
    // Join48k concatenates pages 5, 2 and 0 in that order into 3 × 16384 = 49152 bytes. With the
    // last argument true, the page rows are replaced by one standard block at address 16384,
    // numbered 2 after the noblock row.
    auto joined = doc.Join48k(5, 2, 0, true);
    ASSERT_TRUE(joined);
    ASSERT_EQ(joined->size(), 49152u);
    EXPECT_EQ((*joined)[0], 5);
    EXPECT_EQ((*joined)[16384], 2);
    EXPECT_EQ((*joined)[32768], 0);
    // The pages are gone; the noblock row and the joined standard block remain.
    ASSERT_EQ(doc.BlockCount(), 2);
    EXPECT_EQ(doc.GetKind(1), standardblock);
    EXPECT_EQ(doc.GetAddress(1, false), 16384);
    EXPECT_EQ(doc.GetNumber(1), 2);

    const Bytes shortPage(100);
    ByteReader shortStream(shortPage);
    // A 100-byte stream is too short for a page, and the failed read leaves the position at 0.
    EXPECT_FALSE(doc.ReadRamPage(shortStream, 7));
    EXPECT_EQ(shortStream.position(), 0u);
}

TEST(SpectrumFile, RegisterRowsShareOneNumber)
{
    TSpectrumFile doc;
    RegisterValues r;
    r.a = 0x12;
    r.pc = 0x8000;
    r.im = 1;
    // All register rows share one number. With iff1 and iff2 left negative, five rows result.
    doc.AddRegisterRows(r);
    ASSERT_EQ(doc.BlockCount(), 5);  // iff1 and iff2 negative: no rows
    // Eight-bit registers show as two hex digits and pairs as four, with unset fields zero.
    EXPECT_EQ(doc.GetInfo(0), "A :12  F :00  BC :0000  DE :0000  HL :0000");
    EXPECT_EQ(doc.GetInfo(3), "PC:8000");
    EXPECT_EQ(doc.GetInfo(4), "IM:1");
    EXPECT_EQ(doc.HighestNumber(), 1);
}

TEST(SpectrumFile, NotifiesChangesOutsideUpdateBrackets)
{
    TSpectrumFile doc;
    int modified = 0;
    std::vector<std::pair<int, bool>> listEvents;
    doc.OnModified = [&] { ++modified; };
    doc.OnListChanged = [&](int count, bool repaint) { listEvents.emplace_back(count, repaint); };
    doc.AddInfoRow(tzxstopblock, {}, false);
    // Outside an update bracket, each change fires OnModified at once.
    EXPECT_EQ(modified, 1);
    doc.BeginUpdate();
    doc.BeginUpdate();
    for (int i = 0; i < 10; ++i) doc.AddInfoRow(tzxstopblock, {}, false);
    // BeginUpdate nests: the inner EndUpdate fires nothing, and only the outermost one reports the
    // batch, once.
    doc.EndUpdate();
    EXPECT_EQ(modified, 1);
    doc.EndUpdate();
    EXPECT_EQ(modified, 2);
    // OnListChanged receives the row count and a repaint flag: (1, false) for the single add, (11,
    // true) at the end of the bracket.
    EXPECT_EQ(listEvents, (std::vector<std::pair<int, bool>>{{1, false}, {11, true}}));
    EXPECT_TRUE(doc.Modified());
}

TEST(SpectrumFile, RowTextExchangeFormRoundTrips)
{
    TSpectrumFile doc;
    doc.AddBlock(tapebyteheader, {"CODE", 32768, 100}, false, 1000, 17, Bytes(17, 9));
    doc.SetAddress(0, 32768);
    doc.SetExpand(0, 6912);
    TSpectrumFile copy;
    // Feeding a row text and its data to AddRowText reproduces the same row text.
    copy.AddRowText(doc.GetRowText(0), DataOf(doc, 0));
    EXPECT_EQ(copy.GetRowText(0), doc.GetRowText(0));
    // A row text from outside is cleaned per column and may be short.
    copy.AddRowText(std::string("5\0" "7\0BYTES \"a\x01\" CODE 1,2", 23), {});
    EXPECT_EQ(copy.GetNumber(1), 7);
    // The \x01 byte is cleaned to '?' like any other control character.
    EXPECT_EQ(copy.GetName(1), "BYTES \"a?\" CODE 1,2");
    // Columns missing from a short row text read as empty.
    EXPECT_EQ(copy.GetCRC(1), "");
}

}  // namespace
}  // namespace lumenprobe

namespace lumenprobe {
namespace {

using test::operator+;

TEST(SpectrumFileStores, TextsStayRightThroughManyEdits)
{
    // Every edit leaves a dead record behind; enough of them make the store
    // compact itself, which must move no text.
    TSpectrumFile doc;
    // One thousand header rows, each with its own name text and parameters.
    for (int i = 0; i < 1000; ++i) doc.AddBlock(tapebyteheader, {"CODE" + std::to_string(i), i, 3}, false, 1000, 17, Bytes(17, 1));
    // Sixty full rounds of address edits; the last round, 59, leaves 590000 plus the row index.
    for (int round = 0; round < 60; ++round)
        for (int i = 0; i < doc.BlockCount(); ++i) doc.SetAddress(i, round * 10000 + i);
    // A long text takes the wide column offsets.
    doc.SetInfo(7, std::string(300, 'x'));
    for (int i = 0; i < doc.BlockCount(); ++i) {
        ASSERT_EQ(doc.GetAddress(i, false), 590000 + i) << i;
        // The name is built from the header values: type, quoted name, then start and length.
        ASSERT_EQ(doc.GetName(i), "BYTES \"CODE" + std::to_string(i) + "\" CODE " + std::to_string(i) + ",3") << i;
        ASSERT_EQ(doc.GetPauseText(i), "1000");
    }
    EXPECT_EQ(doc.GetInfo(7), std::string(300, 'x'));
    EXPECT_EQ(doc.GetLengthText(7), "17");
}

TEST(SpectrumFileStores, RowsOfALoadedFileShareItsBuffer)
{
    // A tape whose blocks sit in a group: the group's rows are packed into a
    // meta block and out again, and still hold no copies of the file.
    const Bytes tzx = test::Text("ZXTape!\x1A") + Bytes{1, 20} +                  // signature, version 1.20
                      Bytes{0x21, 1, 'g'} +                                        // group start
                      Bytes{0x10, 0, 0} + test::Le16(5) + Bytes{255, 1, 2, 3, 3} +  // standard data
                      Bytes{0x22} +                                                // group end
                      Bytes{0x10, 0, 0} + test::Le16(4) + Bytes{255, 7, 7, 255};   // standard data
    Settings settings;
    // Turning off ImplodeTZXGroups keeps the group start and end as rows of their own.
    settings.Set("ImplodeTZXGroups", "0");
    test::Loaded loaded;
    test::LoadInto(loaded, tzx, "shared.tzx", settings);
    // A zero fileTypeId means the load failed, and message says why.
    ASSERT_NE(loaded.fileTypeId, 0) << loaded.message;
    int withData = 0;
    for (int i = 0; i < loaded.doc.BlockCount(); ++i) {
        const BlockData data = loaded.doc.GetBlockData(i);
        if (data.empty()) continue;
        ++withData;
        // Each row with data must view the document's Source buffer rather than a copy of it.
        EXPECT_EQ(data.buffer(), loaded.doc.Source()) << loaded.doc.GetRowText(i);
    }
    // Only the two standard data blocks carry data; the group rows carry none.
    EXPECT_EQ(withData, 2);
}

TEST(SpectrumFileStores, SetDataMayShareTheOldBuffer)
{
    TSpectrumFile doc;
    doc.AddBlock(standardblock, {}, false, -1, 4, Bytes{1, 2, 3, 4});
    // Sub(1, 2) takes two bytes from offset 1 of the row's own data, {2, 3}, so SetData must
    // accept a view into the buffer it replaces.
    doc.SetData(0, doc.GetBlockData(0).Sub(1, 2));
    EXPECT_EQ(DataOf(doc, 0), (Bytes{2, 3}));
    // Setting empty data leaves the row with no data.
    doc.SetData(0, Bytes{});
    EXPECT_TRUE(doc.GetData(0).empty());
}

}  // namespace
}  // namespace lumenprobe
