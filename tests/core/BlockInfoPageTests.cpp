// The Block info builder: a row's template items with their captions, the
// block's own numbers after them, the blocks inside a meta block, and a
// block handed over as a row text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "document/BlockKinds.h"
#include "document/BlockTypes.h"
#include "document/MetaFile.h"
#include "views/BlockInfoPage.h"

namespace lumenprobe {
namespace {

using namespace test;
using Lines = std::vector<std::string>;

// Each entry as "caption|value", with "|icon" when it shows its kind's icon.
Lines Entries(const BlockInfoList& list)
{
    Lines lines;
    for (const BlockInfoEntry& e : list)
        lines.push_back(e.caption + "|" + e.value + (e.iconKind >= 0 ? "|" + std::to_string(e.iconKind) : ""));
    return lines;
}

Lines Page(const TSpectrumFile& doc, int row) { return Entries(BuildBlockInfoPage(doc, row)); }

std::string Icon(int kind) { return "|" + std::to_string(kind); }

// A literal with NULs in it, whole.
template <std::size_t N>
std::string_view Nul(const char (&text)[N])
{
    return {text, N - 1};
}

TEST(BlockInfoPage, RowKindsListTheirItemsUnderTheirCaptions)
{
    TSpectrumFile doc;
    struct Case {
        const char* name;
        int row;
        Lines entries;
    };
    std::vector<Case> cases;
    auto add = [&](const char* name, Lines entries) { cases.push_back({name, doc.BlockCount() - 1, std::move(entries)}); };

    doc.AddBlock(tapeprogramheader, {"Lifeguard", 814, 0}, false, 481, 17, Filler(17, 7));
    add("tape header", {"Block name:|PROGR \"Lifeguard\"" + Icon(tapeprogramheader), "Prog:|814", "Vars:|0",
                        "Block length:|17", "Pause after block:|481", "Block checksum:|" + doc.GetCRC(0)});

    // The name's indentation and dash go; "," and ";" both end an item.
    doc.AddBlock(tzxturbodata, {2168, 667, 735, 855, 1710, 3223, 8}, true, 1000, 300, Filler(300, 1));
    add("TZX turbo data",
        {"Block name:|Turbo data addition" + Icon(tzxturbodata), "Pilot pulse length:|2168", "1st sync pulses:|667",
         "2nd sync pulses:|735", "0-Bit pulse length:|855", "1-Bit pulse length:|1710", "Pilot tone pulses:|3223",
         "Last bits:|8", "Block length:|300", "Pause after block:|1000", "Block checksum:|" + doc.GetCRC(1)});
    doc.AddBlock(tzxpuredata, {855, 1710, 8}, true, -1, 0, {});
    add("TZX pure data", {"Block name:|Pure data addition" + Icon(tzxpuredata), "0-Bit pulse length:|855",
                          "1-Bit pulse length:|1710", "Last bits:|8"});

    // Register rows part their fields with double blanks only.
    doc.AddInfoRow(reg1info, {0x1F, 0xA4, 0x5678, 0x9ABC, 0xDEF0}, false);
    add("snapshot registers", {"Block name:|Registers" + Icon(reg1info), "A :|1F", "F :|A4", "BC :|5678",
                               "DE :|9ABC", "HL :|DEF0"});
    doc.AddInfoRow(reg2info, {1, 2, 3, 4, 5}, true);
    add("alternate registers", {"Block name:|Registers" + Icon(reg2info), "A\xB4:|01", "F\xB4:|02", "BC\xB4:|0003",
                                "DE\xB4:|0004", "HL\xB4:|0005"});
    doc.AddInfoRow(pcinfo, {0x8000}, true);
    add("program counter", {"Block name:|Program counter" + Icon(pcinfo), "PC:|8000"});
    doc.AddInfoRow(ayregsinfo, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, true);
    add("AY registers",
        {"Block name:|AY Sound chip regs" + Icon(ayregsinfo), "Value:|01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10"});

    doc.AddBlock(RamPageKind(5), {}, true, -1, 4, Bytes{1, 2, 3, 4});
    add("RAM page", {"Block name:|RAM page 5" + Icon(RamPageKind(5)), "Block length:|4",
                     "Block checksum:|" + doc.GetCRC(doc.BlockCount() - 1)});
    doc.AddInfoRow(commonfileinfo, {"TZX", "D9B51506", 5221}, false);
    add("file info", {"Block name:|FILE INFO" + Icon(commonfileinfo), "Format:|TZX", "CRC:|D9B51506", "Size:|5221"});
    // The comma of the POKE splits it, as every comma of a template does.
    doc.AddInfoRow(tzxpokeblock, {32768, "201", "8", "0"}, true);
    add("TZX POKE", {"Block name:|POKE 32768" + Icon(tzxpokeblock), "Value:|201", "RAM page:|8", "Old value:|0"});

    // Address, skip and expand; a skip of 0 is not listed, an expand of 0 is.
    doc.AddBlock(standardblock, {}, false, 0, 3, Bytes{1, 2, 3});
    doc.SetAddress(doc.BlockCount() - 1, 32768);
    doc.SetSkip(doc.BlockCount() - 1, 2);
    doc.SetExpand(doc.BlockCount() - 1, 6912);
    add("data with address, skip and expand",
        {"Block name:|Standard data" + Icon(standardblock), "Block length:|3", "Start address:|32768",
         "Skip value:|2", "Expand value:|6912", "Pause after block:|0",
         "Block checksum:|" + doc.GetCRC(doc.BlockCount() - 1)});
    doc.AddBlock(screensblock, {}, false, -1, 0, {});
    doc.SetAddress(doc.BlockCount() - 1, 0);
    doc.SetExpand(doc.BlockCount() - 1, 0);
    add("address and expand 0", {"Block name:|Screen data" + Icon(screensblock), "Start address:|0", "Expand value:|0"});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Page(doc, c.row), c.entries);
    }
    EXPECT_TRUE(BuildBlockInfoPage(doc, -1).empty());
    EXPECT_TRUE(BuildBlockInfoPage(doc, doc.BlockCount()).empty());
}

TEST(BlockInfoPage, MissingValuesShowEmptyAndRowsThatDoNotScanShowNothing)
{
    // A template with more specifiers than values: the rest show empty.
    BlockInfoList list;
    ListBlockParameters(list, tapeprogramheader, {"name"}, "", "", -1, 0, -1, 0);
    EXPECT_EQ(Entries(list), (Lines{"Block name:|PROGR \"name\"" + Icon(tapeprogramheader), "Prog:|", "Vars:|"}));
    list.clear();
    ListBlockParameters(list, tzxc64block, {}, "", "", -1, 0, -1, 0);
    ASSERT_EQ(list.size(), 18u);
    EXPECT_EQ(Entries(list).back(), "Data endianess:|");
    // Kinds without a template list only the block's numbers.
    list.clear();
    ListBlockParameters(list, standardloader, {"surplus"}, "0000FFFF", "", -1, 0, 16384, 10);
    EXPECT_EQ(Entries(list), (Lines{"Block length:|10", "Start address:|16384", "Block checksum:|0000FFFF"}));

    // A row whose texts do not fit its template has no values to list.
    TSpectrumFile doc;
    doc.AddRowText(Nul("1\0" "3\0" "not a header\0\0" "17\0\0\0\0\0"), {});
    EXPECT_TRUE(BuildBlockInfoPage(doc, 0).empty());
}

TEST(BlockInfoPage, MetaBlocksListTheBlocksInside)
{
    TSpectrumFile inner;
    inner.AddBlock(tapebyteheader, {"code", 32768, 3}, false, 1000, 17, Filler(17));
    inner.AddBlock(standardblock, {}, true, 0, 3, Bytes{1, 2, 3});
    inner.SetAddress(1, 32768);
    Bytes meta;
    ASSERT_EQ(WriteMetaFile(inner, meta, true), kMetaOk);

    TSpectrumFile doc;
    doc.AddBlock(metablock, {"two blocks"}, false, -1, std::int64_t(meta.size()), meta);
    doc.AddBlock(metablock, {"broken"}, false, -1, 4, Bytes{1, 2, 3, 4});
    const std::string crc = doc.GetCRC(0);
    EXPECT_EQ(Page(doc, 0),
              (Lines{"Block name:|META BLOCK" + Icon(metablock), "Title:|\"two blocks\"",
                     "Block length:|" + std::to_string(meta.size()), "Block checksum:|" + crc,
                     "Count of sub-blocks:|2", "---------- Block 1|",
                     "Block name:|BYTES \"code\" CODE 32768" + Icon(tapebyteheader), "Value:|3", "Block length:|17",
                     "Pause after block:|1000", "Block checksum:|" + inner.GetCRC(0), "---------- Block 2|",
                     "Block name:|Standard data" + Icon(standardblock), "Block length:|3", "Start address:|32768",
                     "Pause after block:|0", "Block checksum:|" + inner.GetCRC(1)}));
    // Data that is no meta file: only the block's own entries.
    EXPECT_EQ(Page(doc, 1), (Lines{"Block name:|META BLOCK" + Icon(metablock), "Title:|\"broken\"", "Block length:|4",
                                   "Block checksum:|" + doc.GetCRC(1)}));
    // Every prefix of the meta data is read without harm.
    for (std::size_t n = 0; n < meta.size(); ++n) {
        TSpectrumFile cut;
        cut.AddBlock(metablock, {"cut"}, false, -1, std::int64_t(n), Bytes(meta.begin(), meta.begin() + std::ptrdiff_t(n)));
        EXPECT_GE(BuildBlockInfoPage(cut, 0).size(), 2u);
    }
}

TEST(BlockInfoPage, ARowTextHandedOver)
{
    // Kind 5 (a CODE header), number, name, info, length 17, no address,
    // skip or expand, CRC and pause as stored.
    const std::string_view row = Nul("5\0" "7\0" "BYTES \"code\" CODE 32768,100\0\0" "17\0\0\0\0" "ABCDEF01\0" "1000 ms");
    EXPECT_EQ(Entries(BuildBlockInfoPageFromRowText(row)),
              (Lines{"Block name:|BYTES \"code\" CODE 32768" + Icon(tapebyteheader), "Value:|100",
                     "Block length:|17", "Pause after block:|1000 ms", "Block checksum:|ABCDEF01"}));
    // Empty columns: length 0, no address or expand.
    EXPECT_EQ(Entries(BuildBlockInfoPageFromRowText(Nul("10\0\0  Screen data\0\0\0\0\0\0\0"))),
              Lines{"Block name:|Screen data" + Icon(screensblock)});
    EXPECT_TRUE(BuildBlockInfoPageFromRowText(Nul("5\0\0garbage")).empty());
    EXPECT_TRUE(BuildBlockInfoPageFromRowText("").empty());
}

TEST(BlockInfoPage, TextIsCaptionTabValue)
{
    const BlockInfoList list = {{"Block name:", "PROGR \"x\"", 1}, {"---------- Block 1", "", -1}};
    EXPECT_EQ(BlockInfoPageText(list), "Block name:\tPROGR \"x\"\n---------- Block 1\t\n");
    EXPECT_EQ(BlockItemsText(Nul("  Registers\0A :%2.2x  F :%2.2x"), {"12"}), std::string("Registers\1A :12\1 F :"));
}

}  // namespace
}  // namespace lumenprobe
