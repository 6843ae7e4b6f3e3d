/*
 * Covers the path from a document's blocks to what the views show. BuildViewBytes applies a
 * block's Length, Skip and Expand to its data. ViewKindOf and PageForViewKind choose the view kind
 * and the page. ShowRow decides what a click on a row shows, and NavigateBlock steps to the
 * previous or next displayable row with wraparound. LoadBytes runs the whole load sequence, which
 * includes splitting bodies, marking blocks for expansion, picking a screen to select and
 * unpacking meta files. Documents come either from TSpectrumFile::AddBlock calls or from TAP bytes
 * assembled with TapRecord and Header.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "document/FileTypes.h"
#include "document/ViewRouting.h"
#include "document/MetaFile.h"

namespace lumenprobe {
namespace {

using namespace test;

// Values run 1 to 251 and then repeat (index 250 gives 251, index 251 gives 1), so no data byte is
// zero and padding zeros can always be told apart from data.
Bytes Counting(std::size_t n)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = std::uint8_t(i % 251 + 1);
    return b;
}

TEST(ViewRoutingBytes, SkipAndExpandTable)
{
    // Only the first Length bytes count. A positive Skip drops bytes from the front and a negative
    // one puts zeros there. An Expand of zero or more pads or cuts the data part to that size,
    // while -1 leaves the size as it is. For example, Skip -4 with Expand 10 gives 4 zeros
    // followed by the first 6 data bytes. The zeros themselves are never cut: Skip -20 with Expand
    // 10 gives 20 zeros.
    const Bytes data = Counting(100);
    struct Case {
        const char* name;
        std::int64_t length, skip, expand;
        Bytes expected;
    } cases[] = {
        {"as it is", 100, 0, -1, data},
        {"skip 3", 100, 3, -1, Bytes(data.begin() + 3, data.end())},
        {"skip past the end", 100, 150, -1, {}},
        {"two zeros in front", 100, -2, -1, Filler(2) + data},
        {"padded", 100, 0, 104, data + Filler(4)},
        {"cut", 100, 0, 10, Bytes(data.begin(), data.begin() + 10)},
        {"zeros in front, then cut", 100, -4, 10, Filler(4) + Bytes(data.begin(), data.begin() + 6)},
        {"more zeros than the expand", 100, -20, 10, Filler(20)},
        {"skip and pad", 100, 90, 12, Bytes(data.begin() + 90, data.end()) + Filler(2)},
        {"only Length bytes count", 40, 0, -1, Bytes(data.begin(), data.begin() + 40)},
        // The Length text may claim more than the buffer holds.
        {"Length beyond the buffer", 5000, 0, -1, data},
        {"Length beyond the buffer, padded", 5000, 0, 102, data + Filler(2)},
        // Absurd values would build a view of gigabytes: taken as absent.
        {"huge negative skip", 100, -4000000000LL, -1, data},
        {"huge expand", 100, 0, 4000000000LL, data},
        {"Length 0: only the padding", 0, -2, 6912, Filler(6912)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BuildViewBytes(data, c.length, c.skip, c.expand), c.expected);
    }
    // An empty buffer gives an empty view, even though Length 0 with the same Skip and Expand
    // gives 6912 zeros when data exists.
    EXPECT_TRUE(BuildViewBytes({}, 100, -2, 6912).empty());
}

TEST(ViewRoutingBytes, ScreensFromNearlyScreenSizedBlocks)
{
    // Skip -2 and Expand 6912 make a 6910-byte block a screen.
    const Bytes data = Counting(6910);
    // 2 zeros plus 6910 data bytes make exactly 6912.
    const Bytes view = BuildViewBytes(data, 6910, -2, 6912);
    ASSERT_EQ(view.size(), kScreenBytes);
    EXPECT_EQ(view, Filler(2) + data);
    // Expand 6912 pads a 6911-byte block by one zero and cuts 6913 and 49152 bytes down to screen
    // size.
    for (std::size_t n : {6911u, 6913u, 49152u})
        EXPECT_EQ(BuildViewBytes(Counting(n), std::int64_t(n), 0, 6912).size(), kScreenBytes) << n;
}

// A standard block becomes a screen at 6912 bytes and a Timex hi-colour screen at 12288; at other
// sizes it keeps its kind. PageForViewKind keeps the active page when the kind can show it and
// otherwise moves to that kind's usual page: a 100-byte standard block on Screen$ goes to Bytes,
// and a program on Bytes goes to Text.
TEST(ViewRoutingPages, ViewKindAndPageTable)
{
    struct Case {
        int kind;
        std::size_t bytes;
        int activePage;
        int viewKind, page;
    } cases[] = {
        {standardblock, 6912, kPageBytes, screensblock, kPageScreen},
        {standardblock, 12288, kPageDebug, timexhicolorscreensblock, kPageScreen},
        {standardblock, 100, kPageDebug, standardblock, kPageDebug},
        {standardblock, 100, kPageScreen, standardblock, kPageBytes},
        {programblock, 100, kPageScreen, programblock, kPageScreen},
        {programblock, 100, kPageBytes, programblock, kPageText},
        {varsblock, 100, kPageText, varsblock, kPageText},
        {tzxasciiblock, 100, kPageScreen, tzxasciiblock, kPageText},
        {sysvarblock, 438, kPageScreen, sysvarblock, kPageSysVars},
        {udgblock, 168, kPageText, udgblock, kPageScreen},
        {colouredcharmap, 6912, kPageBytes, colouredcharmap, kPagePicture},  // never taken for a screen
        {ulapluspalette, 64, kPageScreen, ulapluspalette, kPagePicture},
        {tzxpauseblock, 0, kPageBytes, tzxpauseblock, kPageBlockInfo},
        {metablock, 500, kPageBytes, metablock, kPageBlockInfo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(KindName(c.kind)) + " " + std::to_string(c.bytes));
        const int viewKind = ViewKindOf(c.kind, c.bytes);
        EXPECT_EQ(viewKind, c.viewKind);
        // Whether the block has any bytes is passed as a flag; the zero-byte pause block lands on
        // Block info.
        EXPECT_EQ(PageForViewKind(viewKind, c.bytes > 0, c.activePage), c.page);
    }
    EXPECT_STREQ(ViewPageCaption(kPageScreen), "Screen$");
    EXPECT_STREQ(ViewPageCaption(kPageBlockInfo), "Block info");
    // With the flag set, the origin is four uppercase hex digits; without it, plain decimal.
    // Values outside 0 to 65535 give an empty text.
    EXPECT_EQ(OriginEditText(49152, true), "C000");
    EXPECT_EQ(OriginEditText(255, true), "00FF");
    EXPECT_EQ(OriginEditText(49152, false), "49152");
    EXPECT_EQ(OriginEditText(65536, false), "");
    EXPECT_EQ(OriginEditText(-1, true), "");
}

TEST(ViewRoutingClick, WhatShowBlockGets)
{
    TSpectrumFile doc;
    doc.AddBlock(screensblock, {}, false, -1, 6912, Counting(6912));                   // 0
    doc.AddBlock(ulapluspalette, {}, true, -1, 64, Counting(64));                       // 1
    doc.AddBlock(tzxpictureblock, {"title", "png"}, false, -1, 10, Counting(10));      // 2
    doc.AddBlock(transparentcharmap, {"map", 4, 3}, false, -1, 96, Counting(96));      // 3
    doc.AddBlock(ctileblock, {}, false, -1, 63, Counting(63));                         // 4
    doc.AddBlock(ulapluspalette, {}, false, -1, 63, Counting(63));                     // 5
    doc.AddBlock(tzxpauseblock, {500}, false, -1, -1, {});                             // 6
    doc.AddBlock(tzxpictureblock, {"nothing", "GIF"}, false, -1, -1, {});              // 7
    doc.AddBlock(standardblock, {}, false, -1, 6910, Counting(6910));                  // 8
    // Skip -2 and Expand 6912 turn this 6910-byte standard block into a 6912-byte screen view, and
    // the address 16384 is carried into the view.
    doc.SetSkip(8, -2);
    doc.SetExpand(8, 6912);
    doc.SetAddress(8, 16384);
    doc.AddBlock(customblock, {}, false, -1, 3, Counting(3));                          // 9
    doc.SetInfo(9, "Flag:x");  // no longer scans
    doc.AddBlock(btileblock, {}, false, -1, 48, Counting(48));                         // 10

    struct Case {
        int row;
        RowClickAction action;
        int viewKind, screenMode, pictureType;
        std::size_t bytes;
    } cases[] = {
        {0, RowClickAction::ShowBlock, screensblock, 2, 0, 6912},  // with the palette after it
        {1, RowClickAction::ShowBlock, ulapluspalette, 0, 0, 64},
        {2, RowClickAction::ShowBlock, tzxpictureblock, 0, 5, 10},
        {3, RowClickAction::ShowBlock, transparentcharmap, 0, 0, 96},
        {4, RowClickAction::Nothing, 0, 0, 0, 0},                  // a tile of the wrong size
        {5, RowClickAction::ClearViews, 0, 0, 0, 0},               // a palette of the wrong size
        {6, RowClickAction::ShowBlock, tzxpauseblock, 0, 0, 0},   // no data: the kind alone
        {7, RowClickAction::ClearViews, 0, 0, 0, 0},               // a picture without data
        {8, RowClickAction::ShowBlock, screensblock, 1, 0, 6912},
        {9, RowClickAction::ClearViews, 0, 0, 0, 0},
        {10, RowClickAction::ShowBlock, btileblock, 0, 0, 48},
        {11, RowClickAction::ClearViews, 0, 0, 0, 0},
        {-1, RowClickAction::ClearViews, 0, 0, 0, 0},
    };
    // Only ShowBlock results carry a view, so the other actions check nothing beyond the action
    // itself.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const ShownBlock shown = ShowRow(doc, c.row);
        EXPECT_EQ(shown.action, c.action);
        if (c.action != RowClickAction::ShowBlock) continue;
        EXPECT_EQ(shown.view.viewKind, c.viewKind);
        EXPECT_EQ(shown.view.screenMode, c.screenMode);
        EXPECT_EQ(shown.view.pictureType, c.pictureType);
        EXPECT_EQ(shown.view.bytes.size(), c.bytes);
    }
    // The palette of row 1 is attached to the screen of row 0, which is why row 0 shows screen
    // mode 2.
    const ShownBlock screen = ShowRow(doc, 0);
    ASSERT_TRUE(screen.view.palette);
    EXPECT_EQ(Bytes(screen.view.palette->begin(), screen.view.palette->end()), Counting(64));
    const ShownBlock map = ShowRow(doc, 3);
    EXPECT_EQ(map.view.charColumns, 4);
    EXPECT_EQ(map.view.charRows, 3);
    EXPECT_TRUE(map.view.transparent);
    const ShownBlock padded = ShowRow(doc, 8);
    EXPECT_EQ(padded.view.address, 16384);
    // Byte 0 is one of the two zeros from Skip -2, and byte 2 is the first data byte, Counting's
    // 1.
    EXPECT_EQ(padded.view.bytes[0], 0);
    EXPECT_EQ(padded.view.bytes[2], 1);
}

TEST(ViewRoutingClick, PictureTypes)
{
    // Names match regardless of case, and only when the flag is set; a trailing space or an empty
    // name gives 0.
    EXPECT_EQ(PictureTypeOfName("gif", true), 1);
    EXPECT_EQ(PictureTypeOfName("Qbm", true), 7);
    EXPECT_EQ(PictureTypeOfName("gif", false), 0);
    EXPECT_EQ(PictureTypeOfName("GIF ", true), 0);
    EXPECT_EQ(PictureTypeOfName("", true), 0);
}

TEST(ViewRoutingNavigation, PreviousAndNextWrap)
{
    TSpectrumFile doc;
    doc.AddBlock(screensblock, {}, false, -1, 6912, Filler(6912));  // 0
    doc.AddInfoRow(commonfiletypeinfo, {"x"}, false);              // 1
    doc.AddBlock(standardblock, {}, false, -1, 6912, Filler(6912));  // 2: a screen only by its length
    doc.AddInfoRow(commonfiletypeinfo, {"y"}, false);              // 3
    struct Case {
        int selected, step;
        bool see6912;
        int expected;
    } cases[] = {
        {-1, 1, false, 0},   // no selection: from row 0 round to row 0
        {-1, -1, false, 0},  // no selection: from the last row back
        {0, 1, false, 0},    // the only displayable row, after wrapping
        {0, 1, true, 2},
        {2, 1, true, 0},
        {0, -1, true, 2},
        {3, 1, false, 0},
        {4, 1, false, -1},   // a stale selection does nothing
    };
    // Info rows are never landing places. Row 2 counts as a screen only when see6912 is set, so
    // without it stepping from row 0 wraps back to row 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.selected) + " " + std::to_string(c.step));
        EXPECT_EQ(NavigateBlock(doc, c.selected, c.step, c.see6912), c.expected);
    }
    TSpectrumFile info;
    info.AddInfoRow(commonfiletypeinfo, {"x"}, false);
    info.AddInfoRow(commonfiletypeinfo, {"y"}, false);
    // With no displayable row in the whole document, the starting row is returned unchanged.
    EXPECT_EQ(NavigateBlock(info, 1, 1, true), 1);  // nothing qualifies: the start stays
    // An empty document gives -1.
    EXPECT_EQ(NavigateBlock(TSpectrumFile(), -1, 1, true), -1);
    // A row past the end is clamped to the last row (7 with 3 rows gives 2); -1 stays -1, and a
    // document with no rows gives -1.
    EXPECT_EQ(ClampSelection(7, 3), 2);
    EXPECT_EQ(ClampSelection(-1, 3), -1);
    EXPECT_EQ(ClampSelection(0, 0), -1);
}

// A TAP file: program, SCREEN$, a 6911-byte block and a code block.
Bytes SampleTap()
{
    // The header's numbers make a program of 100 bytes followed by 20 bytes of variables, so
    // loading splits its body into two rows.
    return TapRecord(0, Header(0, "prog", 120, 0x8000, 100))   // PROGR with 100 + 20 bytes
           + TapRecord(255, Counting(120))                     // its body
           + TapRecord(0, Header(3, "scr", 6912, 16384, 0))    // SCREEN$
           + TapRecord(255, Counting(6912))                    // its body
           + TapRecord(255, Counting(6911))                    // headerless, one byte short of a screen
           + TapRecord(0, Header(3, "code", 3, 40000, 0))      // CODE 40000,3
           + TapRecord(255, Counting(3));
}

TEST(LoadSequenceSteps, ExpansionMarkingAndScreenSelection)
{
    Loaded loaded;
    Settings settings;
    LoadFeedback feedback;
    const Bytes tap = SampleTap();
    LoadResult r = LoadBytes(loaded.doc, tap, "game.tap", settings, feedback);
    ASSERT_EQ(r.fileTypeId, kFileTap);
    const std::vector<std::string> kinds = [&] {
        std::vector<std::string> k;
        for (int i = 0; i < loaded.doc.BlockCount(); ++i) k.push_back(KindName(loaded.doc.GetKind(i)));
        return k;
    }();
    // Two info rows come first. The program body is split into programblock and varsblock, which
    // pushes the screen body to row 6, the 6911-byte block to row 7 and the code body to row 9.
    const std::vector<std::string> expected = {"commonfiletypeinfo", "commonfileinfo", "tapeprogramheader",
                                               "programblock",       "varsblock",      "tapescreensheader",
                                               "screensblock",       "standardblock",  "tapebyteheader",
                                               "standardblock"};
    EXPECT_EQ(kinds, expected);
    EXPECT_EQ(loaded.doc.GetExpand(7), 6912);         // AutoExpandValues holds 6911
    EXPECT_EQ(loaded.doc.GetAddress(9, false), 40000);
    // The first 6912-byte block is selected and shown as a screen with its bytes unchanged.
    EXPECT_EQ(r.selectedRow, 6);                      // the first 6912-byte block
    ASSERT_TRUE(r.shown);
    EXPECT_EQ(r.shown->view.viewKind, screensblock);
    EXPECT_EQ(r.shown->view.bytes, Counting(6912));

    // Without 6912-byte blocks counting, the block marked for Expand 6912 still does.
    settings.Set("See6912BlocksAsScreens", "0");
    r = LoadBytes(loaded.doc, tap, "game.tap", settings, feedback);
    EXPECT_EQ(r.selectedRow, 7);
    ASSERT_TRUE(r.shown);
    EXPECT_EQ(r.shown->view.bytes, Counting(6911) + Filler(1));
    settings.Set("See6912BlocksAsScreens", "1");
    // With automatic screen selection and automatic expansion both off, nothing is selected and
    // row 7 keeps Expand -1.
    settings.Set("AutoSelectScreen", "0");
    settings.Set("AutoExpandFiles", "0");
    r = LoadBytes(loaded.doc, tap, "game.tap", settings, feedback);
    EXPECT_EQ(r.selectedRow, -1);
    EXPECT_EQ(loaded.doc.GetExpand(7), -1);

    // A three-byte file that cannot be read as a TAP gives file type 0 and no selection, and
    // leaves the document with no rows rather than the earlier load.
    r = LoadBytes(loaded.doc, Bytes{1, 2, 3}, "broken.tap", settings, feedback);
    EXPECT_EQ(r.fileTypeId, 0);
    EXPECT_EQ(r.selectedRow, -1);
    EXPECT_EQ(loaded.doc.BlockCount(), 0);
}

TEST(LoadSequenceSteps, MetaFilesShowTheirFirstBlockAndUnpackOnlyWhenAsked)
{
    // A meta file holding a program header and body, UDGs, and a meta block
    // with a SCREEN$ header and body.
    TSpectrumFile inner;
    inner.AddBlock(tapescreensheader, {"scr"}, false, -1, 17, Filler(17));
    inner.AddBlock(standardblock, {}, false, -1, 6912, Counting(6912));
    Bytes innerMeta;
    // The inner document is written to bytes and stored whole as the data of the outer meta block.
    ASSERT_EQ(WriteMetaFile(inner, innerMeta, true), kMetaOk);
    TSpectrumFile outer;
    outer.AddBlock(tapeprogramheader, {"prog", 2, 1}, false, -1, 17, Filler(17));
    outer.AddBlock(standardblock, {}, false, -1, 3, Counting(3));
    outer.AddBlock(udgblock, {}, false, -1, 168, Counting(168));
    outer.AddBlock(metablock, {"group"}, false, -1, std::int64_t(innerMeta.size()), innerMeta);
    Bytes khm;
    ASSERT_EQ(WriteMetaFile(outer, khm, true), kMetaOk);

    Settings settings;
    LoadFeedback feedback;
    TSpectrumFile doc;
    LoadResult r = LoadBytes(doc, khm, "blocks.khm", settings, feedback);
    ASSERT_EQ(r.fileTypeId, kFileMeta);
    const int header = FindFirst(doc, false, {tapeprogramheader});
    // The header sits after the info rows, so its row is above 0.
    ASSERT_GT(header, 0);
    EXPECT_EQ(doc.GetKind(header + 1), programblock);
    EXPECT_EQ(doc.GetKind(header + 3), udgblock);
    // The three-byte program body is split into two rows, moving the UDGs from header + 2 to
    // header + 3 and the meta block to header + 4.
    EXPECT_EQ(doc.GetKind(header + 4), metablock);  // ImplodeTZXGroups is on by default
    // The UDGs were chosen before the split moved them one row on; the
    // selection keeps its place and the views keep what they were shown.
    EXPECT_EQ(r.selectedRow, header + 2);
    ASSERT_TRUE(r.shown);
    EXPECT_EQ(r.shown->view.viewKind, udgblock);
    EXPECT_EQ(r.shown->view.bytes, Counting(168));

    // With ImplodeTZXGroups off, the meta block is unpacked into its own rows, so none is left.
    // Its screen body gets address 16384 and becomes the selected row.
    settings.Set("ImplodeTZXGroups", "0");
    r = LoadBytes(doc, khm, "blocks.khm", settings, feedback);
    EXPECT_EQ(FindFirst(doc, false, {metablock}), -1);
    const int screen = FindFirst(doc, false, {screensblock});
    ASSERT_GT(screen, 0);
    EXPECT_EQ(doc.GetAddress(screen, false), 16384);
    EXPECT_EQ(r.selectedRow, screen);
}

}  // namespace
}  // namespace lumenprobe
