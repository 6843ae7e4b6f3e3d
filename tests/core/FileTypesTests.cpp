/*
 * Tests the file type table: mapping names to type ids, archive and category checks, descriptions,
 * the open and save dialog filters and pattern lists, and content and size rules that change a
 * type after loading. Expected ids, masks and pattern strings are literal values from the table,
 * so any change to its order or to its entries shows up here.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "document/FileTypes.h"

namespace lumenprobe {
namespace {

TEST(FileTypes, TypeOfName)
{
    struct Case {
        const char* name;
        int id;
    } cases[] = {
        {"GAME.TAP", 1},   {"x.blk", 1},     {"x.tapw", 37},       {"x.dsk", 20},  {"x.img", 24},
        {"PIC.QBP", 57},   {"a.b.z80", 4},   {"dir.tap/file", 0},  {"noext", 0},   {".tzx", 2},
        {"x.$B", 25},      {"x.jpeg", 35},   {"x.cti", 65},        {"x.unknown", 0},
    };
    // Only the part after the last dot of the last path element counts, in either case: a.b.z80 is
    // type 4, dir.tap/file and noext get 0, and .tzx alone still counts as a tzx.
    for (const auto& c : cases) EXPECT_EQ(FileTypeOfName(c.name), c.id) << c.name;
    EXPECT_TRUE(IsArchiveName("a.ZIP"));
    EXPECT_FALSE(IsArchiveName("a.tap"));
    EXPECT_EQ(CategoriesOfName("a.tap"), 0x1004);
    EXPECT_EQ(CategoriesOfName("a.dsk"), 0x1008);
    EXPECT_EQ(FileTypeShortDescription(1), "Simple tape files ");
    EXPECT_EQ(FileTypeFormatText(1), "TAP/BLK");
    EXPECT_EQ(FileTypeFormatText(65), "CTILE/CTI");
}

TEST(FileTypes, OpenDialogFilter)
{
    const std::string filter = BuildDialogFilter({}, 0x1801);
    const std::string supported = filter.substr(0, filter.find('|'));
    // The All supported entry is its label plus 250 characters of patterns between the
    // parentheses.
    EXPECT_EQ(supported.size(), std::string("All supported files ()").size() + 250);
    EXPECT_TRUE(supported.starts_with("All supported files (*.tap;*.blk;*.tzx;*.pzx;*.z80;"));
    EXPECT_TRUE(supported.ends_with(";*.tapw;*.arj;*.cab)"));
    // With mask 0x1801 the filter has no All files entry, while with 0x2000 one is appended after
    // the tzx entry.
    EXPECT_EQ(filter.find("All files"), std::string::npos);
    EXPECT_EQ(filter.find("*.hex"), std::string::npos);
    EXPECT_NE(filter.find("|All tape files (*.tap;*.blk;*.tzx;*.pzx;*.csw;*.tapw)|"), std::string::npos);
    EXPECT_NE(filter.find("|Complex tape files (*.tzx)|*.tzx|"), std::string::npos);
    EXPECT_EQ(BuildDialogFilter({2}, 0x2000), "Complex tape files (*.tzx)|*.tzx|All files (*.*)|*.*");
}

TEST(FileTypes, PatternListsAndDialogSetup)
{
    EXPECT_EQ(BuildPatternList({}, 0x2000), "*.*");
    EXPECT_EQ(BuildPatternList({1, 2}, 0), "*.tap;*.blk;*.tzx");
    const std::string members = BuildPatternList({}, 0x1001);
    EXPECT_TRUE(members.starts_with("*.tap;*.blk;*.tzx;*.pzx;*.z80;*.sna;*.szx;*.mdr;"));
    // Patterns come in table order and repeats are not removed, so *.tap appears again next to
    // *.tapw.
    EXPECT_NE(members.find("*.tap;*.tapw"), std::string::npos);  // duplicates kept

    auto open = PrepareFileDialog("a.tzx", 2, 0x1801, {});
    EXPECT_EQ(open.filterIndex, 1);
    EXPECT_EQ(open.defaultExtension, "tzx");
    // Without the "all supported" entry the last matching entry wins.
    auto save = PrepareFileDialog("s.scr", 11, 0, {11, 33, 34});
    EXPECT_EQ(save.filter, "All picture files (*.bmp;*.gif)|*.bmp;*.gif|Screen files (*.scr)|*.scr|"
                           "Windows bitmaps (*.bmp)|*.bmp|GIF image files (*.gif)|*.gif");
    EXPECT_EQ(save.filterIndex, 2);
    EXPECT_EQ(PrepareFileDialog("p.gif", 34, 0, {11, 33, 34}).filterIndex, 4);
}

TEST(FileTypes, LoadingRulesByContentAndSize)
{
    using namespace test;
    // Warajevo: third integer -1 and both offsets inside the file.
    const Bytes warajevo = Le32(0) + Le32(4) + Le32(0xFFFFFFFF) + Filler(8);
    EXPECT_EQ(RefineFileType(kFileTap, warajevo), kFileWarajevo);
    // Here the file is 12 bytes and the first offset is 12, not inside it, so the type stays TAP.
    const Bytes edge = Le32(12) + Le32(0) + Le32(0xFFFFFFFF);  // first offset equals the size
    EXPECT_EQ(RefineFileType(kFileTap, edge), kFileTap);
    // A DSK of exactly 819200 bytes is treated as IMG; one byte more keeps it DSK.
    EXPECT_EQ(RefineFileType(kFileDsk, Bytes(819200)), kFileImg);
    EXPECT_EQ(RefineFileType(kFileDsk, Bytes(819201)), kFileDsk);

    test::Loaded loaded;
    // Each name is loaded with the same 137922 zero bytes and must leave no type, no blocks and no
    // message.
    for (const char* name : {"cart.mdr", "font.ch8", "data.bin", "a.zip"}) {
        test::LoadInto(loaded, Bytes(137922), name);
        EXPECT_EQ(loaded.fileTypeId, 0) << name;
        EXPECT_EQ(loaded.doc.BlockCount(), 0) << name;
        EXPECT_EQ(loaded.message, "") << name;  // no reader: no message
    }
}

}  // namespace
}  // namespace lumenprobe
