// The Byte view builder: rows of 4 to 16 bytes in either number base, the
// address column and its width, the text column, and the copied dump.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "views/BytePage.h"

namespace lumenprobe {
namespace {

using namespace test;
using Cells = std::vector<std::string>;

// Printable and unprintable bytes side by side: "A", DEL, a Latin-1 sign, a
// control code, the blank and "~" (the last printable), a control code, 255,
// then "0" and "z".
const Bytes kTen = {0x41, 0x7F, 0xA9, 0x05, 0x20, 0x7E, 0x1F, 0xFF, 0x30, 0x7A};

// kTen twice, the last byte "{" so that the end of the block shows.
Bytes Twenty()
{
    Bytes twenty = kTen + kTen;
    twenty[19] = 0x7B;
    return twenty;
}

Bytes FirstOf(const Bytes& bytes, std::size_t count) { return Bytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(count)); }

// Every cell of a row as the list shows it: address, the byte cells, text.
Cells RowCells(const BytePage& page, std::size_t row)
{
    Cells cells{page.AddressCell(row)};
    for (int k = 0; k < page.Columns(); ++k) cells.push_back(page.ByteCell(row, k));
    cells.push_back(page.TextCell(row));
    return cells;
}

Cells Empty(int count) { return Cells(std::size_t(count), ""); }
Cells operator+(Cells a, const Cells& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(BytePage, ColumnLayoutsInEitherBase)
{
    struct Case {
        const char* name;
        int columns;
        bool hexadecimal;
        std::int64_t origin;
        std::size_t size;  // the first bytes of Twenty()
        std::size_t rows;
        std::size_t row;  // the row whose cells are checked
        Cells cells;
    };
    const Case cases[] = {
        {"8 hex", 8, true, 0, 10, 2, 0, {"0", "41", "7F", "A9", "05", "20", "7E", "1F", "FF", "A... ~.."}},
        // A short last row: its bytes, empty cells after them and a short text.
        {"8 hex, short row", 8, true, 0, 10, 2, 1, Cells{"8", "30", "7A"} + Empty(6) + Cells{"0z"}},
        {"8 decimal", 8, false, 0, 10, 2, 0, {"0", "65", "127", "169", "5", "32", "126", "31", "255", "A... ~.."}},
        {"4 decimal at 32768", 4, false, 32768, 10, 3, 2, Cells{"32776", "48", "122"} + Empty(2) + Cells{"0z"}},
        {"4 hex at 32768", 4, true, 32768, 10, 3, 1, {"8004", "20", "7E", "1F", "FF", " ~.."}},
        {"12 hex", 12, true, 0x4000, 20, 2, 1,
         Cells{"400C", "A9", "05", "20", "7E", "1F", "FF", "30", "7B"} + Empty(4) + Cells{".. ~..0{"}},
        {"12 decimal, full row", 12, false, 0, 20, 2, 0,
         {"0", "65", "127", "169", "5", "32", "126", "31", "255", "48", "122", "65", "127", "A... ~..0zA."}},
        {"16 decimal", 16, false, 0, 20, 2, 1, Cells{"16", "31", "255", "48", "123"} + Empty(12) + Cells{"..0{"}},
        {"16 hex, full row", 16, true, 0, 20, 2, 0,
         {"00", "41", "7F", "A9", "05", "20", "7E", "1F", "FF", "30", "7A", "41", "7F", "A9", "05", "20", "7E",
          "A... ~..0zA... ~"}},
        // The address after the last byte is 1000Ah: five digits, and the
        // addresses go on past 65535 instead of wrapping.
        {"origin FFFA", 8, true, 65530, 16, 2, 0, {"0FFFA", "41", "7F", "A9", "05", "20", "7E", "1F", "FF", "A... ~.."}},
        {"origin FFFA, second row", 8, true, 65530, 16, 2, 1,
         {"10002", "30", "7A", "41", "7F", "A9", "05", "20", "7E", "0zA... ~"}},
        {"origin 65530 in decimal", 8, false, 65530, 16, 2, 1,
         {"65538", "48", "122", "65", "127", "169", "5", "32", "126", "0zA... ~"}},
        // An unset origin addresses the first byte as 0.
        {"no origin", 4, true, -1, 10, 3, 1, {"4", "20", "7E", "1F", "FF", " ~.."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = FirstOf(Twenty(), c.size);
        const BytePage page(bytes, ByteLayout{c.columns, c.hexadecimal, c.origin});
        EXPECT_EQ(page.Columns(), c.columns);
        EXPECT_EQ(page.RowCount(), c.rows);
        EXPECT_EQ(RowCells(page, c.row), c.cells);
    }
}

TEST(BytePage, CopyPadsShortCellsAndTheLastRow)
{
    struct Case {
        const char* name;
        ByteLayout layout;
        std::size_t size;
        std::string copy;
    };
    const Case cases[] = {
        {"hexadecimal",
         {8, true, 0},
         10,
         "0\t41\t7F\tA9\t05\t20\t7E\t1F\tFF\tA... ~..\r\n"
         "8\t30\t7A\t  \t  \t  \t  \t  \t  \t0z"},
        // Decimal bytes take three characters, the address as many as the
        // address after the last byte (10: two); both padded on the right.
        {"decimal",
         {4, false, 0},
         10,
         "0 \t65 \t127\t169\t5  \tA...\r\n"
         "4 \t32 \t126\t31 \t255\t ~..\r\n"
         "8 \t48 \t122\t   \t   \t0z"},
        {"decimal up to 10000",
         {8, false, 9990},
         10,
         "9990 \t65 \t127\t169\t5  \t32 \t126\t31 \t255\tA... ~..\r\n"
         "9998 \t48 \t122\t   \t   \t   \t   \t   \t   \t0z"},
        {"hexadecimal past FFFF",
         {8, true, 65530},
         16,
         "0FFFA\t41\t7F\tA9\t05\t20\t7E\t1F\tFF\tA... ~..\r\n"
         "10002\t30\t7A\t41\t7F\tA9\t05\t20\t7E\t0zA... ~"},
        {"a full last row", {4, true, 0x8000}, 8, "8000\t41\t7F\tA9\t05\tA...\r\n8004\t20\t7E\t1F\tFF\t ~.."},
        {"no bytes", {8, true, 0}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = FirstOf(Twenty(), c.size);
        const BytePage page(bytes, c.layout);
        EXPECT_EQ(page.CopyText(), c.copy);
        // The command-line tool prints the same lines with LF.
        std::string lf = c.copy;
        for (std::size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
        EXPECT_EQ(page.CopyText("\n"), lf);
    }
}

TEST(BytePage, ABlockOf128KIsAddressedToItsEnd)
{
    Bytes big(128 * 1024, 0);
    big.back() = 'E';
    const BytePage page(big, ByteLayout{16, true, 0});
    EXPECT_EQ(page.RowCount(), 8192u);
    // 20000h needs five digits, the first row as well.
    EXPECT_EQ(page.AddressCell(0), "00000");
    EXPECT_EQ(page.AddressCell(8191), "1FFF0");
    EXPECT_EQ(page.ByteCell(8191, 15), "45");
    EXPECT_EQ(page.TextCell(8191), "...............E");
    // Rows and columns outside the page are empty, never read.
    EXPECT_EQ(page.AddressCell(8192), "");
    EXPECT_EQ(page.ByteCell(8192, 0), "");
    EXPECT_EQ(page.ByteCell(0, 16), "");
    EXPECT_EQ(page.ByteCell(0, -1), "");
    EXPECT_EQ(page.TextCell(8192), "");
}

TEST(BytePage, SettingsGiveTheLayout)
{
    Settings settings;
    ByteLayout layout = ByteLayoutOf(settings, -1);
    EXPECT_EQ(layout.columns, 8);
    EXPECT_FALSE(layout.hexadecimal);
    ASSERT_TRUE(settings.Set("ByteViewColumns", "12"));
    ASSERT_TRUE(settings.Set("SystemVariablesHexadecimal", "1"));
    layout = ByteLayoutOf(settings, 16384);
    EXPECT_EQ(layout.columns, 12);
    EXPECT_TRUE(layout.hexadecimal);
    EXPECT_EQ(layout.origin, 16384);
    // Only 4, 8, 12 and 16 are column counts; a page given another shows 8.
    for (int columns : {0, 3, 10, 20, -4}) {
        const BytePage page(kTen, ByteLayout{columns, true, 0});
        EXPECT_EQ(page.Columns(), 8) << columns;
    }
}

TEST(BytePage, DigitCountsAtEveryPowerBoundary)
{
    // Counted by division: a logarithm is off by one at exact powers.
    const std::uint64_t top = std::numeric_limits<std::uint64_t>::max();
    const std::pair<std::uint64_t, int> hex[] = {{0, 1},       {15, 1},       {16, 2},  {255, 2},
                                                 {256, 3},     {0xFFFF, 4},   {0x10000, 5},
                                                 {0xFFFFF, 5}, {0x100000, 6}, {top, 16}};
    for (const auto& [value, digits] : hex) EXPECT_EQ(HexDigitCount(value), digits) << value;
    const std::pair<std::uint64_t, int> decimal[] = {{0, 1},      {9, 1},       {10, 2},      {99, 2},  {100, 3},
                                                     {999, 3},    {1000, 4},    {65535, 5},   {99999, 5},
                                                     {100000, 6}, {999999999999999ull, 15},   {1000000000000000ull, 16},
                                                     {top, 20}};
    for (const auto& [value, digits] : decimal) EXPECT_EQ(DecimalDigitCount(value), digits) << value;
}

TEST(BytePage, AddressFieldsReadBack)
{
    struct Case {
        const char* text;
        bool hexadecimal;
        std::optional<std::uint16_t> value;
    };
    const Case cases[] = {
        {"", true, std::nullopt},       {"", false, std::nullopt},    {"8000", true, 0x8000},
        {"ffff", true, 0xFFFF},         {"FFFF", true, 0xFFFF},       {"10000", true, std::nullopt},
        {"8000", false, 8000},          {"65535", false, 65535},      {"65536", false, std::nullopt},
        {"1A", false, std::nullopt},    {"12G", true, std::nullopt},  {"-1", false, std::nullopt},
        {"+1", false, std::nullopt},    {"0x10", true, std::nullopt}, {"00000000000000000001", false, 1},
        {"99999999999999999999", false, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseAddressField(c.text, c.hexadecimal), c.value) << c.text << (c.hexadecimal ? " hex" : " dec");
}

}  // namespace
}  // namespace lumenprobe
