// The "Debug view" page builder: which bytes a range lists and at which
// addresses, the rows and the copied text, when the rows are kept rather than
// built anew, and the rules of the origin, Start and Stop fields.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "views/DebugPage.h"

namespace lumenprobe {
namespace {

using test::Bytes;
using test::TextLines;

// Builds a new listing for one range and splits its copied text into lines, so each expected row
// is the address, bytes and code joined by tabs.
std::vector<std::string> Listed(const Bytes& bytes, DebugRange range, bool hexadecimal)
{
    DebugListing listing;
    listing.Refresh(bytes, range, hexadecimal);
    return TextLines(listing.CopyText());
}

// DI; LD A,FFh; LD HL,1234h; RET
const Bytes kCode = {0xF3, 0x3E, 0xFF, 0x21, 0x34, 0x12, 0xC9};

TEST(DebugPage, RangesChooseTheListedBytes)
{
    struct Case {
        const char* name;
        DebugRange range;
        bool hexadecimal;
        std::vector<std::string> rows;
    };
    // Offsets come from the origin, and Stop is an exclusive end. For Start 32771 the listing
    // begins 3 bytes in, at 8003. Stop 32773 leaves only 21 34 of LD HL,1234h, so those bytes
    // become DEFB. From origin 65534, the offset-3 instruction lands at 65537, shown as 0001. With
    // origin 65535 and Start 65538, LD HL is at 65538, which wraps to 2, and RET at 65541 wraps to
    // 5.
    const Case cases[] = {
        {"a CODE block at 32768 lists from its address to its end", {32768, -1, -1}, true,
         {"8000\tF3\tDI", "8001\t3E FF\tLD A,FFh", "8003\t21 34 12\tLD HL,1234h", "8006\tC9\tRET"}},
        {"decimal addresses and bytes", {32768, -1, -1}, false,
         {"32768\t243\tDI", "32769\t62 255\tLD A,255", "32771\t33 52 18\tLD HL,4660", "32774\t201\tRET"}},
        {"without an origin the first byte is at 0", {-1, -1, -1}, true,
         {"0000\tF3\tDI", "0001\t3E FF\tLD A,FFh", "0003\t21 34 12\tLD HL,1234h", "0006\tC9\tRET"}},
        {"Start skips the bytes before it", {32768, 32771, -1}, true,
         {"8003\t21 34 12\tLD HL,1234h", "8006\tC9\tRET"}},
        {"Stop equal to the origin lists nothing", {32768, -1, 32768}, true, {}},
        {"an instruction cut by Stop is data", {32768, 32771, 32773}, true, {"8003\t21 34\tDEFB 21h"}},
        {"Stop beyond the block ends at the block", {32768, -1, 40000}, true,
         {"8000\tF3\tDI", "8001\t3E FF\tLD A,FFh", "8003\t21 34 12\tLD HL,1234h", "8006\tC9\tRET"}},
        {"Start beyond the block lists nothing", {32768, 40000, -1}, true, {}},
        {"Start below the origin lists from the first byte", {32768, 100, -1}, true,
         {"8000\tF3\tDI", "8001\t3E FF\tLD A,FFh", "8003\t21 34 12\tLD HL,1234h", "8006\tC9\tRET"}},
        {"Start after Stop lists nothing", {32768, 32774, 32771}, true, {}},
        {"addresses past FFFFh go on from 0", {65534, -1, -1}, true,
         {"FFFE\tF3\tDI", "FFFF\t3E FF\tLD A,FFh", "0001\t21 34 12\tLD HL,1234h", "0004\tC9\tRET"}},
        {"a range past FFFFh starts wrapped", {65535, 65535 + 3, -1}, false,
         {"2\t33 52 18\tLD HL,4660", "5\t201\tRET"}},
    };
    // The case name goes into the failure message, so a failing row set shows which rule broke.
    for (const Case& c : cases) EXPECT_EQ(Listed(kCode, c.range, c.hexadecimal), c.rows) << c.name;
    // With no bytes there are no rows, even when the origin is valid.
    EXPECT_TRUE(Listed({}, {32768, -1, -1}, true).empty());
}

// Address texts at every change in the number of digits: the widths come
// from the numbers, not from a logarithm that misses a power of ten.
TEST(DebugPage, AddressTextsAtDigitBoundaries)
{
    struct Case {
        std::int64_t address;
        const char* hexadecimal;
        const char* decimal;
    };
    // Hexadecimal addresses are padded to four digits and decimal ones are not padded. The cases
    // run from 0 to the top address, 65535.
    const Case cases[] = {{0, "0000", "0"},          {9, "0009", "9"},          {10, "000A", "10"},
                          {15, "000F", "15"},        {16, "0010", "16"},        {99, "0063", "99"},
                          {100, "0064", "100"},      {255, "00FF", "255"},      {256, "0100", "256"},
                          {999, "03E7", "999"},      {1000, "03E8", "1000"},    {4095, "0FFF", "4095"},
                          {4096, "1000", "4096"},    {9999, "270F", "9999"},    {10000, "2710", "10000"},
                          {65535, "FFFF", "65535"}};
    for (const Case& c : cases) {
        for (bool hex : {true, false}) {
            DebugListing listing;
            // A single 00h byte is enough to make row 0, whose address text is the origin itself.
            listing.Refresh(Bytes{0x00}, {c.address, -1, -1}, hex);
            EXPECT_EQ(listing.Row(0).address, hex ? c.hexadecimal : c.decimal) << c.address;
        }
        DebugAddressFields fields;
        // With no base set, the fields start in decimal. Switching the base on the next lines
        // rewrites the same origin value in hexadecimal.
        fields.BlockSelected(c.address);
        EXPECT_EQ(fields.OriginText(), c.decimal);
        fields.SetHexadecimal(true);
        EXPECT_EQ(fields.OriginText(), c.hexadecimal);
    }
}

TEST(DebugPage, RowsAreMadeWhenAskedAndMatchTheCopy)
{
    // 128K of every byte value in turn: rows are found at once and any row
    // is made alone, exactly as the run through the whole code makes it.
    Bytes big(128 * 1024);
    // Multiplying by 7, an odd number, cycles through all 256 values. Adding i/256 shifts the
    // pattern in each 256-byte page, so instruction boundaries fall differently across pages.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = std::uint8_t(i * 7 + i / 256);
    DebugListing listing;
    listing.Refresh(big, {16384, -1, -1}, true);
    const auto lines = TextLines(listing.CopyText());
    // The copied text has exactly one line per row.
    ASSERT_EQ(lines.size(), listing.RowCount());
    // A Z80 instruction is at most four bytes long, so fewer rows than this would mean the listing
    // stopped early.
    ASSERT_GT(listing.RowCount(), big.size() / 4);
    // The first rows, a far row, the middle row and the last row are built alone. Each must match
    // the line made by the full run.
    for (std::size_t row : {std::size_t(0), std::size_t(1), std::size_t(777), listing.RowCount() / 2,
                            listing.RowCount() - 1}) {
        const DebugRow r = listing.Row(row);
        EXPECT_EQ(r.address + '\t' + r.bytes + '\t' + r.code, lines[row]) << row;
    }
    // Asking for the row one past the end gives an empty code text rather than failing.
    EXPECT_EQ(listing.Row(listing.RowCount()).code, "");
    // The command-line tool's text, made without rows, is the same.
    EXPECT_EQ(DebugPageText(big, {16384, -1, -1}, true), listing.CopyText());
    // Start 32771 and Stop 32773 give one row, so the CR LF separator never appears. 21h is shown
    // in decimal as 33.
    EXPECT_EQ(DebugPageText(kCode, {32768, 32771, 32773}, false, "\r\n"), "32771\t33 52\tDEFB 33");

    // The clipboard's form: CR LF between rows, nothing after the last.
    DebugListing small;
    small.Refresh(kCode, {0, -1, -1}, true);
    // CR LF goes only between rows, never after the last one.
    EXPECT_EQ(small.CopyText("\r\n"), "0000\tF3\tDI\r\n0001\t3E FF\tLD A,FFh\r\n0003\t21 34 12\tLD HL,1234h\r\n0006\tC9\tRET");
}

TEST(DebugPage, RowsAreKeptOnlyForTheSameCodeAndAddress)
{
    DebugListing listing;
    const DebugRange at8000{32768, -1, -1};
    // Refresh returns true when it built the rows anew and false when it kept the rows it had.
    EXPECT_TRUE(listing.Refresh(kCode, at8000, true));
    // The same bytes, range and base keep the existing rows.
    EXPECT_FALSE(listing.Refresh(kCode, at8000, true));  // nothing changed
    // The same code elsewhere, in the other form, or other code at the same place.
    EXPECT_TRUE(listing.Refresh(kCode, {32769, -1, -1}, true));
    EXPECT_EQ(listing.Row(0).address, "8001");
    EXPECT_TRUE(listing.Refresh(kCode, {32769, -1, -1}, false));
    EXPECT_EQ(listing.Row(0).address, "32769");
    Bytes other = kCode;
    // Byte 2 is the operand of LD A, so the second row's code changes while its address stays the
    // same.
    other[2] = 0x00;
    EXPECT_TRUE(listing.Refresh(other, {32769, -1, -1}, false));
    EXPECT_EQ(listing.Row(1).code, "LD A,0");
    // Start moves the first address; a Stop that only cuts the end does not,
    // but changes the code.
    EXPECT_TRUE(listing.Refresh(other, {32769, 32770, -1}, false));
    // Stop 32772 is an exclusive end. Only LD A,0, at 32770 and 32771, remains, which gives one
    // row.
    EXPECT_TRUE(listing.Refresh(other, {32769, 32770, 32772}, false));
    EXPECT_EQ(listing.RowCount(), 1u);

    // A block without bytes in between empties the list; the same block
    // again is listed anew rather than left empty.
    listing.Refresh(kCode, at8000, true);
    // An empty block clears the rows. Refreshing with the earlier code afterwards must rebuild all
    // four rows, not find a match and keep the empty list.
    EXPECT_TRUE(listing.Refresh({}, at8000, true));
    EXPECT_EQ(listing.RowCount(), 0u);
    EXPECT_TRUE(listing.Refresh(kCode, at8000, true));
    EXPECT_EQ(listing.RowCount(), 4u);
    // Clear drops the kept rows, so the next Refresh with the same arguments rebuilds them.
    listing.Clear();
    EXPECT_TRUE(listing.Refresh(kCode, at8000, true));
    EXPECT_EQ(listing.RowCount(), 4u);
    // An empty list is never kept either.
    EXPECT_TRUE(listing.Refresh(kCode, {32768, -1, 32768}, true));
    EXPECT_EQ(listing.RowCount(), 0u);
    // Keeps answers false for an empty listing, even when its arguments match. An empty result is
    // therefore never reused.
    EXPECT_FALSE(listing.Keeps(kCode, {32768, -1, 32768}, true));
    EXPECT_TRUE(listing.Refresh(kCode, at8000, true));
    EXPECT_EQ(listing.RowCount(), 4u);
}

// The rules of the three fields, as steps a user takes.
TEST(DebugPage, AddressFieldRules)
{
    // Each step is a user event: selecting a block, typing in a field, leaving Start or Stop, or
    // switching the base.
    enum class Do { Block, Origin, Start, LeaveStart, Stop, LeaveStop, Hexadecimal };
    struct Step {
        Do what;
        std::string text = {};
        std::int64_t value = 0;  // Block: the address; LeaveStop: the block's size; Hexadecimal: on
    };
    struct Case {
        const char* name;
        bool hexadecimal;
        std::vector<Step> steps;
        const char* origin;
        const char* start;
        const char* stop;
        DebugRange range;
    };
    // Leaving a field clamps it. Stop 7FFF is raised to origin 8000. Stop 9000 with a block of
    // 100h is pulled back to 8000+100h, which is 8100. Text that is not an address stays as typed
    // but gives -1 in the range. For example, "10000" is above FFFF, while "0ffff" is accepted.
    // Switching the base rewrites valid fields and empties invalid ones. The range values
    // themselves do not change with the base.
    const Case cases[] = {
        {"a block's address becomes the origin", true, {{Do::Block, {}, 32768}}, "8000", "", "", {32768, -1, -1}},
        {"in decimal", false, {{Do::Block, {}, 32768}}, "32768", "", "", {32768, -1, -1}},
        {"a block without an address leaves it unset", true, {{Do::Block, {}, -1}}, "", "", "", {-1, -1, -1}},
        {"an address beyond 64K too", false, {{Do::Block, {}, 65536}}, "", "", "", {-1, -1, -1}},
        {"a block empties Start and Stop", true,
         {{Do::Origin, "8000"}, {Do::Start, "8010"}, {Do::Stop, "8020"}, {Do::Block, {}, 16384}},
         "4000", "", "", {16384, -1, -1}},
        {"typing in the origin empties Start and Stop", true,
         {{Do::Block, {}, 32768}, {Do::Start, "8010"}, {Do::Stop, "8020"}, {Do::Origin, "9000"}},
         "9000", "", "", {0x9000, -1, -1}},
        {"a start without an origin becomes the origin", true,
         {{Do::Origin, ""}, {Do::Stop, "8020"}, {Do::Start, "8010"}, {Do::LeaveStart}},
         "8010", "8010", "", {0x8010, 0x8010, -1}},
        {"a start below the origin is raised to it", true,
         {{Do::Block, {}, 32768}, {Do::Start, "7000"}, {Do::LeaveStart}}, "8000", "8000", "", {32768, 32768, -1}},
        {"a start above the origin stays", false,
         {{Do::Block, {}, 32768}, {Do::Start, "32800"}, {Do::LeaveStart}}, "32768", "32800", "", {32768, 32800, -1}},
        {"leaving an empty Start leaves it empty", true, {{Do::Block, {}, 32768}, {Do::LeaveStart}}, "8000", "", "",
         {32768, -1, -1}},
        {"a stop below the origin is raised to it", true,
         {{Do::Block, {}, 32768}, {Do::Stop, "7FFF"}, {Do::LeaveStop, {}, 7}}, "8000", "", "8000",
         {32768, -1, 32768}},
        {"a stop beyond the block is pulled back to its end", true,
         {{Do::Block, {}, 32768}, {Do::Stop, "9000"}, {Do::LeaveStop, {}, 0x100}}, "8000", "", "8100",
         {32768, -1, 0x8100}},
        {"a stop within the block stays", false,
         {{Do::Block, {}, 32768}, {Do::Stop, "32770"}, {Do::LeaveStop, {}, 7}}, "32768", "", "32770",
         {32768, -1, 32770}},
        {"a stop without an origin stays", true, {{Do::Origin, ""}, {Do::Stop, "1234"}, {Do::LeaveStop, {}, 7}}, "",
         "", "1234", {-1, -1, 0x1234}},
        {"hexadecimal digits of either case, up to FFFF", true,
         {{Do::Origin, "0ffff"}, {Do::Start, "c000"}, {Do::Stop, "10000"}}, "0ffff", "c000", "10000",
         {0xFFFF, 0xC000, -1}},
        {"other text is no address", true, {{Do::Origin, "8O00"}, {Do::Start, " 8000"}, {Do::Stop, "-1"}}, "8O00",
         " 8000", "-1", {-1, -1, -1}},
        {"decimal digits up to 65535", false, {{Do::Origin, "65535"}, {Do::Start, "65536"}, {Do::Stop, "FF"}},
         "65535", "65536", "FF", {65535, -1, -1}},
        {"switching to hexadecimal keeps the values", false,
         {{Do::Block, {}, 32768}, {Do::Start, "32784"}, {Do::Stop, "32800"}, {Do::Hexadecimal, {}, 1}}, "8000",
         "8010", "8020", {32768, 0x8010, 0x8020}},
        {"a start of 8000 becomes 32768", true,
         {{Do::Block, {}, 16384}, {Do::Start, "8000"}, {Do::LeaveStart}, {Do::Hexadecimal, {}, 0}}, "16384",
         "32768", "", {16384, 32768, -1}},
        {"switching empties fields that hold no address", false,
         {{Do::Block, {}, 100}, {Do::Start, "x"}, {Do::Hexadecimal, {}, 1}}, "0064", "", "", {100, -1, -1}},
    };
    for (const Case& c : cases) {
        DebugAddressFields fields;
        // The base is set before any step, so each case's flag decides how the typed texts of its
        // steps are read.
        fields.SetHexadecimal(c.hexadecimal);
        for (const Step& s : c.steps) {
            switch (s.what) {
            case Do::Block: fields.BlockSelected(s.value); break;
            case Do::Origin: fields.OriginChanged(s.text); break;
            case Do::Start: fields.StartChanged(s.text); break;
            case Do::LeaveStart: fields.StartLeft(); break;
            case Do::Stop: fields.StopChanged(s.text); break;
            // StopLeft takes the block's size, which gives the end that a Stop beyond the block is
            // pulled back to.
            case Do::LeaveStop: fields.StopLeft(std::size_t(s.value)); break;
            case Do::Hexadecimal: fields.SetHexadecimal(s.value != 0); break;
            }
        }
        // The visible texts and the three range values are checked separately. A field can keep
        // text that yields -1.
        EXPECT_EQ(fields.OriginText(), c.origin) << c.name;
        EXPECT_EQ(fields.StartText(), c.start) << c.name;
        EXPECT_EQ(fields.StopText(), c.stop) << c.name;
        EXPECT_EQ(fields.Range().origin, c.range.origin) << c.name;
        EXPECT_EQ(fields.Range().start, c.range.start) << c.name;
        EXPECT_EQ(fields.Range().stop, c.range.stop) << c.name;
    }
}

}  // namespace
}  // namespace lumenprobe
