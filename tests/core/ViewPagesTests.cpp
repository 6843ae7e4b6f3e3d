// The Text view and Screen$ page builders: which content a block gets, text
// blocks split into lines, listings cut into screen rows and scrolled, and the
// UDG sheet.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "document/BlockTypes.h"
#include "views/ScreenPage.h"
#include "views/TextPage.h"

namespace lumenprobe {
namespace {

using namespace test;

// Sets both kind and viewKind to the same kind, so each builder routes the block by its own kind
// as if no re-routing had happened; every other field keeps its default.
BlockView ViewOf(int kind, Bytes bytes)
{
    BlockView view;
    view.kind = view.viewKind = kind;
    view.bytes = std::move(bytes);
    return view;
}

TEST(TextPage, TextBlocksSplitAtEnterAndStopAtZero)
{
    // The explicit length of 22 keeps the embedded zero and "hidden" in the bytes; without it the
    // literal would end at the zero and the stop-at-zero rule would go untested.
    const Bytes text = Text(std::string_view("one\r\ntwo\r\rthree\0hidden", 22));
    const TextPageContent page = BuildTextPage(ViewOf(tzxasciiblock, text), {});
    EXPECT_EQ(page.kind, TextPageKind::Text);
    // CR LF ends one line; an empty line is kept.
    EXPECT_EQ(page.lines, (std::vector<std::string>{"one", "two", "", "three"}));
    // One attribute string per line, as long as its line; with the default options every attribute
    // byte is zero, so "two" gets three zeros.
    ASSERT_EQ(page.attributes.size(), 4u);
    EXPECT_EQ(page.attributes[1], std::string(3, '\0'));
    EXPECT_TRUE(page.printEnabled);
    EXPECT_FALSE(page.listingActions || page.styleActions);
    // Lines are joined with single newlines and no newline follows the last one.
    EXPECT_EQ(TextPagePlainText(page), "one\ntwo\n\nthree");
}

TEST(TextPage, ActionsFollowTheKindAndOtherBlocksGiveAnEmptyPage)
{
    // The line number 10 is stored high byte first (0, 10), then the body length 2 low byte first,
    // then the two body bytes; the expected output shows the number right-aligned in four columns
    // and a space after the keyword.
    const Bytes line = {0, 10, 2, 0, 0xFB, 0x0D};  // 10 CLS
    TextPageContent page = BuildTextPage(ViewOf(programblock, line), {});
    EXPECT_EQ(page.kind, TextPageKind::Listing);
    EXPECT_TRUE(page.listingActions && page.styleActions && page.printEnabled);
    EXPECT_EQ(page.lines, std::vector<std::string>{"  10 CLS "});

    // A variables area that holds only the end marker still makes a Variables page; it offers
    // style actions but no listing actions or printing.
    page = BuildTextPage(ViewOf(varsblock, {0x80}), {});
    EXPECT_EQ(page.kind, TextPageKind::Variables);
    EXPECT_TRUE(page.styleActions);
    EXPECT_FALSE(page.listingActions || page.printEnabled);

    // A screen block has no text form, so the Text page comes out Empty with no lines.
    page = BuildTextPage(ViewOf(screensblock, Filler(6912)), {});
    EXPECT_EQ(page.kind, TextPageKind::Empty);
    EXPECT_TRUE(page.lines.empty());
}

TEST(TextPage, SettingsChooseStyleAndColours)
{
    // Default settings give the 48K token set, the BASin style and no colour.
    Settings settings;
    ListingOptions o = TextViewListingOptions(settings);
    EXPECT_EQ(o.tokenSet, Spectrum48);
    EXPECT_EQ(o.style, ListingStyle::Basin);
    EXPECT_EQ(o.colourMode, ColourMode::None);
    settings.Set("BASinListing", "0");
    settings.Set("TextEditSyntaxHighlightEnabled", "1");
    settings.Set("BasicTokenType", "4");
    o = TextViewListingOptions(settings);
    EXPECT_EQ(o.style, ListingStyle::PlainText);
    EXPECT_EQ(o.colourMode, ColourMode::Syntax);
    EXPECT_EQ(o.tokenSet, BetaBasic4);
    // With both switches on, Spectrum colours take precedence over syntax highlighting.
    settings.Set("TextEditColoursEnabled", "1");
    EXPECT_EQ(TextViewListingOptions(settings).colourMode, ColourMode::Spectrum);
    // With these settings the Screen$ page lists in Spectrum codes with Spectrum colours, unlike
    // the Text view's plain-text style.
    o = ScreenListingOptions(settings);
    EXPECT_EQ(o.style, ListingStyle::SpectrumCodes);
    EXPECT_EQ(o.colourMode, ColourMode::Spectrum);
}

// The eight pixel bytes of a cell.
Bytes Cell(const ScreenBuffer& screen, int column, int row)
{
    Bytes cell;
    for (unsigned k = 0; k < 8; ++k)
        cell.push_back(screen.pixels()[CellPixelOffset(unsigned(column), unsigned(row), k)]);
    return cell;
}

ScreenListing ListingOfRows(std::vector<std::string> lines)
{
    std::vector<std::string> attributes;
    // Every character gets attribute 0x38, so only the text decides which cells change.
    for (const std::string& l : lines) attributes.emplace_back(l.size(), char(0x38));
    return ScreenListing(std::move(lines), std::move(attributes));
}

TEST(ScreenListing, LinesTakeARowPer32CharactersAndScroll)
{
    // 33 characters take two rows, an empty line none.
    ScreenListing listing = ListingOfRows({std::string(33, 'A'), "", "B"});
    EXPECT_EQ(listing.TotalRows(), 3);
    EXPECT_FALSE(listing.NeedsScrollBar());
    EXPECT_EQ(listing.HighestFirstRow(), 1);

    // 24 one-row lines exactly fill the 24 screen rows; a 25th needs scrolling, and the highest
    // first row becomes 25 - 24 + 1 = 2.
    std::vector<std::string> rows(24, "x");
    EXPECT_FALSE(ListingOfRows(rows).NeedsScrollBar());
    rows.push_back("y");
    listing = ListingOfRows(rows);
    EXPECT_TRUE(listing.NeedsScrollBar());
    EXPECT_EQ(listing.HighestFirstRow(), 2);

    // Row 25 ("y") comes to the bottom when the listing starts at row 2.
    ScreenBuffer screen;
    // Starting at row 1, screen rows 0 and 23 both show "x"; column 1 holds no character, so it
    // matches Filler(8).
    listing.Draw(screen, 1);
    const Bytes x = Cell(screen, 0, 0);
    EXPECT_NE(x, Filler(8));
    EXPECT_EQ(Cell(screen, 0, 23), x);
    EXPECT_EQ(Cell(screen, 1, 0), Filler(8));  // padding
    // Starting at row 2 moves "y" into the bottom row, so that cell differs from both "x" and
    // blank.
    listing.Draw(screen, 2);
    EXPECT_NE(Cell(screen, 0, 23), x);
    EXPECT_NE(Cell(screen, 0, 23), Filler(8));

    // The second half of a wrapped line starts the screen when scrolled to it.
    listing = ListingOfRows({std::string(32, 'A') + "B", "C"});
    // Rows 1 and 2 hold the 33-character line; starting at row 2 puts its "B" at the top with "C"
    // below it, just as a listing of "B" and "C" drawn from row 1.
    listing.Draw(screen, 2);
    ScreenBuffer reference;
    ListingOfRows({"B", "C"}).Draw(reference, 1);
    EXPECT_EQ(Cell(screen, 0, 0), Cell(reference, 0, 0));
    EXPECT_EQ(Cell(screen, 0, 1), Cell(reference, 0, 1));
}

TEST(ScreenPage, BlocksShowAsScreenListingSheetOrBlank)
{
    ScreenBuffer screen;
    // 168 bytes are 21 graphics of 8 bytes each, so byte 8 is the first byte of the second
    // graphic.
    Bytes udgs = Filler(168);
    udgs[8] = 0xFF;  // the top line of B
    ScreenPageContent page = BuildScreenPage(ViewOf(udgblock, udgs), {}, screen);
    EXPECT_EQ(page.kind, ScreenPageKind::UdgSheet);
    // B is the second of the first column: row 9, glyph at column 7.
    EXPECT_EQ(Cell(screen, 7, 9)[0], 0xFF);
    EXPECT_EQ(screen.attributes()[9 * 32 + 7], 120);

    // 160 bytes are not a full UDG set, so the page is Blank, printing is off and the cell drawn
    // before is cleared.
    page = BuildScreenPage(ViewOf(udgblock, Filler(160)), {}, screen);
    EXPECT_EQ(page.kind, ScreenPageKind::Blank);
    EXPECT_FALSE(page.printEnabled);
    EXPECT_EQ(Cell(screen, 7, 9), Filler(8));

    page = BuildScreenPage(ViewOf(programblock, {0, 10, 2, 0, 0xFB, 0x0D}), {}, screen);
    EXPECT_EQ(page.kind, ScreenPageKind::Listing);
    EXPECT_TRUE(page.listingActions && page.printEnabled);
    EXPECT_EQ(page.listing.TotalRows(), 1);

    // A 6912-byte standard block is drawn as a screen; its first byte, 0x55, lands at pixel offset
    // 0.
    page = BuildScreenPage(ViewOf(standardblock, Filler(6912, 0x55)), {}, screen);
    EXPECT_EQ(page.kind, ScreenPageKind::Screen);
    EXPECT_EQ(screen.pixels()[0], 0x55);

    // A code block draws nothing and leaves the screen with attribute 56 in every checked cell.
    page = BuildScreenPage(ViewOf(mcodeblock, Filler(100)), {}, screen);
    EXPECT_EQ(page.kind, ScreenPageKind::Blank);
    EXPECT_EQ(screen.attributes()[0], 56);
}

}  // namespace
}  // namespace lumenprobe
