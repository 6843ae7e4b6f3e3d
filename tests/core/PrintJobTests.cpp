// What is printed and how it is laid out: the dump and column lines, the
// listing strips, the bounds of the settings, the page order, word wrapping
// and the cutting of lines and strips into pages.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "screen/ScreenFont.h"
#include "views/PrintJob.h"

namespace lumenprobe {
namespace {

using Lines = std::vector<std::string>;

TEST(PrintDumpLines, HexadecimalAndDecimalLinesWithAShortLastLine)
{
    // "A", a control code, "~", DEL, the blank, 255.
    const std::vector<std::uint8_t> bytes = {0x41, 0x00, 0x7E, 0x7F, 0x20, 0xFF};
    EXPECT_EQ(ByteDumpPrintLines(bytes, 4, 0, true),
              (Lines{"0   41 00 7E 7F    A.~.",
                     "4   20 FF " + std::string(2 * 3, ' ') + "   " + " ."}));
    EXPECT_EQ(ByteDumpPrintLines(bytes, 4, 0, false),
              (Lines{"0   65  0   126 127    A.~.",
                     "4   32  255 " + std::string(2 * 4, ' ') + "   " + " ."}));
    // An address below 0 counts as 0.
    EXPECT_EQ(ByteDumpPrintLines(bytes, 4, -100, true), ByteDumpPrintLines(bytes, 4, 0, true));
    EXPECT_TRUE(ByteDumpPrintLines({}, 8, 0, true).empty());
}

TEST(PrintDumpLines, AScreenAt16384)
{
    const std::vector<std::uint8_t> screen(6912, 0x55);
    // 16384 + 6912 = 23296 = 5B00h: four hexadecimal digits, five decimal.
    const Lines hex = ByteDumpPrintLines(screen, 16, 16384, true);
    ASSERT_EQ(hex.size(), 432u);
    EXPECT_EQ(hex.front(), "4000   " + std::string() +
                               "55 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55    UUUUUUUUUUUUUUUU");
    EXPECT_EQ(hex.back().substr(0, 7), "5AF0   ");

    const Lines decimal = ByteDumpPrintLines(screen, 16, 16384, false);
    ASSERT_EQ(decimal.size(), 432u);
    EXPECT_EQ(decimal.front().substr(0, 12), "16384   85  ");
    EXPECT_EQ(decimal.back().substr(0, 12), "23280   85  ");
}

TEST(PrintDumpLines, AddressDigitsAtPowersOfTheBase)
{
    // The end address (start + size) decides the digits; one byte "1" a block.
    struct Case {
        std::int64_t end;
        bool hexadecimal;
        std::size_t digits;
    };
    const Case cases[] = {{15, true, 1},  {16, true, 2},  {255, true, 2}, {256, true, 3}, {65536, true, 5},
                          {9, false, 1},  {10, false, 2}, {99, false, 2}, {100, false, 3}, {1000, false, 4}};
    const std::vector<std::uint8_t> one = {0x31};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.end) + (c.hexadecimal ? " hex" : " dec"));
        const std::string line = ByteDumpPrintLines(one, 8, c.end - 1, c.hexadecimal).at(0);
        // The address field is the digits and three blanks; the byte follows.
        const std::string byte = c.hexadecimal ? "31 " : "49  ";
        EXPECT_EQ(line.substr(c.digits + 3, byte.size()), byte);
        if (c.hexadecimal) EXPECT_NE(line[c.digits - 1], ' ');  // zero-padded
        EXPECT_EQ(line.substr(c.digits, 3), "   ");
    }
}

TEST(PrintColumnLines, DebugAndBlockInfoColumns)
{
    const std::vector<std::vector<std::string>> disassembly = {
        {"8000", "3E 01", "LD A,01h"}, {"8002", "C9", "RET"}, {"8003", "", ""}};
    EXPECT_EQ(ColumnPrintLines(disassembly, true), (Lines{"8000    3E 01    LD A,01h", "8002    C9       RET", "8003"}));

    // The first column is as wide as "Autostart" + 4.
    const std::vector<std::vector<std::string>> info = {{"Name:", "SCREEN"}, {"Length:", "6912"}, {"Autostart"}};
    EXPECT_EQ(ColumnPrintLines(info, false), (Lines{"Name:        SCREEN", "Length:      6912", "Autostart"}));
}

TEST(PrintListingStrip, CharactersAttributesGridAndColours)
{
    // The first ink pixel of "A" in the built-in font.
    const auto glyph = BuiltInScreenFont().Glyph('A');
    int inkX = -1, inkY = -1;
    for (int y = 0; y < 8 && inkX < 0; ++y)
        for (int x = 0; x < 8 && inkX < 0; ++x)
            if (glyph[std::size_t(y)] & (0x80 >> x)) inkX = x, inkY = y;
    ASSERT_GE(inkX, 0);

    const std::string line = "A";
    const std::string redOnWhite(1, char(0x3A));  // paper 7, ink 2
    const PixelImage coloured = ListingStrip(line, redOnWhite, false, true, 0);
    ASSERT_EQ(coloured.width, 256);
    ASSERT_EQ(coloured.height, 8);
    const PixelImage plain = ListingStrip(line, redOnWhite, false, false, 0);
    const Rgb white = plain.at(200, 4);  // past the text: blank, black on white
    EXPECT_EQ(coloured.at(200, 4), white);
    EXPECT_EQ(plain.at(inkX, inkY), MakeRgb(0, 0, 0));
    EXPECT_NE(coloured.at(inkX, inkY), MakeRgb(0, 0, 0));
    EXPECT_NE(coloured.at(inkX, inkY), white);

    // The grid alternates by column and by row parity.
    const PixelImage even = ListingStrip("", "", true, true, 0, 0);
    const PixelImage odd = ListingStrip("", "", true, true, 0, 1);
    EXPECT_NE(even.at(0, 0), even.at(8, 0));
    EXPECT_EQ(even.at(0, 0), odd.at(8, 0));
    EXPECT_EQ(even.at(8, 0), odd.at(0, 0));
}

TEST(PrintListingStrip, LinesAreCutIntoRowsOf32)
{
    const Lines lines = {std::string(40, 'x'), "", "short", "mismatch"};
    const Lines attributes = {std::string(40, char(56)), "", std::string(5, char(56)), "?"};
    EXPECT_EQ(ListingStrips(lines, attributes, false, true, 0).size(), 3u);
}

TEST(PrintSettingsBounds, ValuesOutOfRange)
{
    const PrintPaper a4{21.0, 29.7};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    PrintSettings wild;
    wild.borderLeft = 20;    // over a third of 21
    wild.borderRight = -1;
    wild.borderTop = 50;     // over a third of 29.7
    wild.borderBottom = nan;
    wild.pagesAcross = 0;
    wild.pagesDown = 9;
    wild.maxPages = 0;
    wild.fontHeightMm = 0;
    wild.positionLeft = 500;
    const PrintSettings s = BoundedSettings(wild, a4, PrintMode::Image);
    EXPECT_DOUBLE_EQ(s.borderLeft, 7.0);
    EXPECT_DOUBLE_EQ(s.borderRight, 0.0);
    EXPECT_NEAR(s.borderTop, 9.9, 1e-9);
    EXPECT_DOUBLE_EQ(s.borderBottom, 0.0);
    EXPECT_EQ(s.pagesAcross, 1);
    EXPECT_EQ(s.pagesDown, 4);
    EXPECT_EQ(s.maxPages, 1);
    EXPECT_DOUBLE_EQ(s.fontHeightMm, kMinFontHeightMm);
    // Size 0: all of the printable area; the position has no room left.
    EXPECT_DOUBLE_EQ(s.width, 14.0);
    EXPECT_NEAR(s.height, 4 * 19.8, 1e-9);
    EXPECT_DOUBLE_EQ(s.positionLeft, 0.0);

    PrintSettings many;
    many.pagesAcross = 7;
    many.maxPages = 5000;
    many.fontHeightMm = -3;
    many.width = 1e-9;
    many.positionLeft = 500;
    many.positionTop = 3;
    const PrintSettings t = BoundedSettings(many, a4, PrintMode::Text);
    EXPECT_EQ(t.pagesAcross, 4);
    EXPECT_EQ(t.pagesDown, 1);  // text runs down as far as it needs
    EXPECT_EQ(t.maxPages, 999);
    EXPECT_DOUBLE_EQ(t.fontHeightMm, kMinFontHeightMm);
    EXPECT_DOUBLE_EQ(t.width, kMinPrintSizeCm);
    EXPECT_DOUBLE_EQ(t.positionLeft, 4 * 18.0 - kMinPrintSizeCm);
    EXPECT_DOUBLE_EQ(t.positionTop, 0.0);

    // A paper of no size still leaves a printable area.
    const PrintGeometry g = GeometryOf(BoundedSettings({}, {0, -5}, PrintMode::Text), {0, -5});
    EXPECT_GT(g.printable.width, 0);
    EXPECT_GT(g.printable.height, 0);
    EXPECT_GT(g.printout.width, 0);
}

TEST(PrintSettingsBounds, ImageSizeAndAspect)
{
    const PrintPaper a4{21.0, 29.7};  // printable 18 x 26.7 with the default borders
    struct Case {
        double width, height;
        bool proportional, fit;
        double expectWidth, expectHeight;
    };
    const Case cases[] = {
        {0, 0, true, false, 18, 13.5},        // the largest of aspect 3:4
        {10, 0, true, false, 10, 7.5},        // height follows width
        {0, 6, true, false, 8, 6},            // width follows height
        {0, 0, false, false, 18, 26.7},       // no aspect: all of it
        {10, 0, true, true, 18, 26.7},        // fit to page: no aspect either
        {100, 100, false, false, 18, 26.7},   // too large
    };
    for (const Case& c : cases) {
        PrintSettings in;
        in.width = c.width;
        in.height = c.height;
        in.proportional = c.proportional;
        in.fitToPages = c.fit;
        const PrintSettings s = BoundedSettings(in, a4, PrintMode::Image, 0.75);
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        EXPECT_NEAR(s.width, c.expectWidth, 1e-9);
        EXPECT_NEAR(s.height, c.expectHeight, 1e-9);
    }
}

TEST(PrintPages, IndexToColumnAndRow)
{
    struct Case {
        int index, across, down;
        bool rowByRow;
        PageCell cell;
    };
    const Case cases[] = {
        // 2 across, 1 down: the same order either way.
        {0, 2, 1, true, {0, 0}}, {1, 2, 1, true, {1, 0}}, {0, 2, 1, false, {0, 0}}, {1, 2, 1, false, {1, 0}},
        // 2 x 2.
        {0, 2, 2, true, {0, 0}}, {1, 2, 2, true, {1, 0}}, {2, 2, 2, true, {0, 1}}, {3, 2, 2, true, {1, 1}},
        {0, 2, 2, false, {0, 0}}, {1, 2, 2, false, {0, 1}}, {2, 2, 2, false, {1, 0}}, {3, 2, 2, false, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + (c.rowByRow ? " row by row" : " col by col") + " " +
                     std::to_string(c.across) + "x" + std::to_string(c.down));
        EXPECT_EQ(PageCellOf(c.index, c.across, c.down, c.rowByRow), c.cell);
    }
}

TEST(PrintPages, TwoPagesAcrossShowTheHalves)
{
    const PrintPaper a4{21.0, 29.7};
    PrintSettings in;
    in.pagesAcross = 2;
    in.proportional = false;
    const PrintSettings s = BoundedSettings(in, a4, PrintMode::Image, 0.75);
    const PrintGeometry g = GeometryOf(s, a4);
    EXPECT_DOUBLE_EQ(s.width, 36.0);  // 2 x 18
    const PrintRect left = PrintoutOnPage(g, {0, 0}), right = PrintoutOnPage(g, {1, 0});
    EXPECT_DOUBLE_EQ(left.left, 1.5);
    EXPECT_DOUBLE_EQ(right.left, 1.5 - 18.0);  // the right half falls in the printable area
    EXPECT_DOUBLE_EQ(right.right(), 19.5);

    EXPECT_EQ(LimitedPageCount(12, s), 12);
    PrintSettings few = s;
    few.maxPages = 5;
    EXPECT_EQ(LimitedPageCount(12, few), 5);
    few.previewAllPages = false;
    EXPECT_EQ(LimitedPageCount(12, few), 1);
    EXPECT_EQ(LimitedPageCount(0, s), 0);
}

double Monospace(std::string_view text) { return double(text.size()); }
// "W" is five units wide, everything else one.
double WideW(std::string_view text)
{
    double width = 0;
    for (char c : text) width += c == 'W' ? 5 : 1;
    return width;
}

TEST(PrintWrap, TokensAndCuts)
{
    struct Case {
        std::string line;
        double width;
        double (*measure)(std::string_view);
        Lines expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"10 PRINT hello", 8, Monospace, {"10 PRINT", "hello"}},    // at token boundaries, blanks dropped
        {"a+b=c_d", 3, Monospace, {"a+b", "=", "c_d"}},             // signs are tokens, "_" is not
        {"ab ABCDEFGHIJ", 4, Monospace, {"ab A", "BCDE", "FGHI", "J"}},  // a long token is cut
        {"WW x", 3, WideW, {"W", "W", " x"}},                      // one character wider than the line
        {"abc", 0, Monospace, {"a", "b", "c"}},
        {"ab", -2, Monospace, {"a", "b"}},
        {"ab", nan, Monospace, {"a", "b"}},
        {"", 10, Monospace, {""}},
        {"fits", 10, Monospace, {"fits"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line + " in " + std::to_string(c.width));
        EXPECT_EQ(WrapLine(c.line, c.width, c.measure), c.expected);
    }
}

TEST(PrintPagination, ListingAndStrips)
{
    // 200 lines 0.5 high in bands of 26.7: 53 a band (54 would be 27).
    const Lines listing(200, "10 PRINT");
    const TextLayout text = LayoutText(listing, 100, 0.5, 26.7, Monospace);
    EXPECT_EQ(text.bandStarts, (std::vector<std::size_t>{0, 53, 106, 159}));
    EXPECT_EQ(text.BandRows(3), (std::pair<std::size_t, std::size_t>{159, 200}));

    // Wrapped rows stay with their line; a line taller than the band still
    // gets a band of its own.
    const Lines wrapped = {"aaaa bbbb", std::string(40, 'x'), "c"};
    const TextLayout tall = LayoutText(wrapped, 4, 1, 3, Monospace);
    EXPECT_EQ(tall.rows.size(), 2u + 10u + 1u);
    EXPECT_EQ(tall.bandStarts, (std::vector<std::size_t>{0, 2, 12}));

    // Strips 18 cm wide are 0.5625 high: 47 fit in 26.7.
    EXPECT_EQ(PaginateStrips(100, 18.0 * 8 / 256, 26.7), (std::vector<std::size_t>{0, 47, 94}));
    // Rows that fill the band exactly stay on it despite rounding.
    const std::vector<double> tenths(20, 0.1);
    EXPECT_EQ(PaginateHeights(tenths, 1.0), (std::vector<std::size_t>{0, 10}));
    EXPECT_EQ(PaginateStrips(20, 0.1, 1.0), (std::vector<std::size_t>{0, 10}));
    EXPECT_EQ(PaginateStrips(3, 5, 1), (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_TRUE(PaginateStrips(0, 1, 1).empty());
}

}  // namespace
}  // namespace lumenprobe
