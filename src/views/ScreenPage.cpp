/*
 * Fills a ScreenBuffer with what the Screen$ page shows for a block, chosen by its kind. Screen
 * blocks, and data blocks of exactly the screen size, load straight in as a screen. Program and
 * variables blocks are decoded into lines with matching attribute strings, wrapped in a
 * ScreenListing and drawn from row 1. UDG blocks draw the lettered glyph sheet. Everything else,
 * and any load that fails, ends as a blank white screen. ScreenListing records the row where each
 * line starts, so Draw can binary-search the first visible line.
 */
#include "views/ScreenPage.h"

#include <algorithm>
#include <climits>

#include "basic/Variables.h"
#include "document/BlockTypes.h"
#include "views/TextPage.h"

namespace lumenprobe {

namespace {

constexpr std::uint8_t kPaperWhite = 56;      // black ink on white paper
constexpr std::uint8_t kBrightWhite = 120;    // black ink on bright white paper
// 21 glyphs of 8 bytes each make 168 bytes.
constexpr int kUdgCount = 21, kUdgBytes = kUdgCount * 8;

// Rounds up: 0 characters take 0 rows, 32 take 1 and 33 take 2.
int RowsOf(const std::string& line) { return int((line.size() + kScreenColumns - 1) / kScreenColumns); }

}  // namespace

ScreenListing::ScreenListing(std::vector<std::string> lines, std::vector<std::string> attributes)
    : lines_(std::move(lines)), attributes_(std::move(attributes))
{
    // Lines and attributes must pair one to one; if the counts differ, the whole listing is
    // dropped.
    if (lines_.size() != attributes_.size()) {
        lines_.clear();
        attributes_.clear();
    }
    firstRowOfLine_.reserve(lines_.size());
    long long rows = 0;
    for (const std::string& line : lines_) {
        // Example: lines of 40, 0 and 10 characters start at rows 1, 3 and 3, for 3 rows in total,
        // so an empty line shares the next line's start row. The clamp to INT_MAX / 2 keeps the
        // int conversion, and the row offsets later added in Draw, in range.
        firstRowOfLine_.push_back(int(std::min<long long>(rows + 1, INT_MAX / 2)));
        rows += RowsOf(line);
    }
    totalRows_ = int(std::min<long long>(rows, INT_MAX / 2));
}

void ScreenListing::Draw(ScreenBuffer& screen, int firstRow) const
{
    clearScreen(screen, kPaperWhite);
    const int lastRow = firstRow + kScreenRows - 1;
    // The last line that starts at or before the first row shown.
    auto it = std::upper_bound(firstRowOfLine_.begin(), firstRowOfLine_.end(), firstRow);
    // upper_bound finds the first line that starts after firstRow, and stepping back one gives the
    // line holding it. With starts {1, 3, 3}, firstRow 2 gives index 0 (the second piece of the
    // 40-character line), and firstRow 3 gives index 2.
    std::size_t index = it == firstRowOfLine_.begin() ? 0 : std::size_t(it - firstRowOfLine_.begin() - 1);
    // Stops at the first line that starts below the last shown row.
    for (; index < lines_.size() && firstRowOfLine_[index] <= lastRow; ++index) {
        const std::string& text = lines_[index];
        const std::string& attributes = attributes_[index];
        // A line whose attributes do not match its length is skipped, and its rows stay blank
        // white.
        if (text.size() != attributes.size()) continue;
        const int pieces = RowsOf(text);
        for (int piece = 0; piece < pieces; ++piece) {
            const int row = firstRowOfLine_[index] + piece;
            if (row < firstRow || row > lastRow) continue;
            for (int column = 0; column < kScreenColumns; ++column) {
                const std::size_t at = std::size_t(piece) * kScreenColumns + std::size_t(column);
                // Past the end of the text, the last row is padded with spaces on white paper.
                const bool inside = at < text.size();
                putCharacter(screen, column, row - firstRow,
                             inside ? std::uint8_t(attributes[at]) : kPaperWhite,
                             inside ? std::uint8_t(text[at]) : std::uint8_t(' '));
            }
        }
    }
}

bool DrawUdgSheet(ScreenBuffer& screen, std::span<const std::uint8_t> bytes)
{
    // The size is checked before clearing, so a wrong size leaves the screen untouched.
    if (bytes.size() != kUdgBytes) return false;
    clearScreen(screen, kPaperWhite);
    putText(screen, 2, 2, kPaperWhite, "User-Defined Graphics (UDG):");
    putText(screen, 2, 3, kPaperWhite, "============================");
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 7; ++j) {
            // Lays out three columns of seven at screen columns 0, 10 and 20, on rows 7 to 19 in
            // steps of 2. Example: n 8 (i 1, j 1) puts 'I' at column 14 and row 9, its colon at
            // column 15 and its glyph at column 17.
            const int n = i * 7 + j, column = i * 10, row = j * 2 + 7;
            putCharacter(screen, column + 4, row, kPaperWhite, std::uint8_t('A' + n));
            putCharacter(screen, column + 5, row, kPaperWhite, std::uint8_t(':'));
            putGlyph(screen, column + 7, row, kBrightWhite, bytes.subspan(std::size_t(n) * 8).first<8>());
        }
    return true;
}

bool IsDataKind(int kind)
{
    // Kinds in the inclusive range standardblock to fragmentblock, plus the two extended data
    // kinds.
    return (kind >= standardblock && kind <= fragmentblock) || kind == extendeddatablock ||
           kind == extendedfragmentblock;
}

ScreenPageContent BuildScreenPage(const BlockView& view, const Settings& settings, ScreenBuffer& screen)
{
    ScreenPageContent page;
    const int kind = view.viewKind;
    const std::span<const std::uint8_t> bytes(view.bytes);
    const auto showScreen = [&] {
        // If the bytes do not load, the page stays Blank and falls through to the final clear.
        if (!LoadScreenBytes(screen, bytes, view.palette ? &*view.palette : nullptr)) return false;
        page.kind = ScreenPageKind::Screen;
        page.printEnabled = true;
        return true;
    };
    const auto showListing = [&](std::vector<std::string> lines, std::vector<std::string> attributes) {
        page.kind = ScreenPageKind::Listing;
        page.listing = ScreenListing(std::move(lines), std::move(attributes));
        // Printing is enabled only if lines remain after the constructor's count check.
        page.printEnabled = !page.listing.Lines().empty();
        // Listings are drawn from row 1, their first row.
        page.listing.Draw(screen, 1);
    };

    if (kind == screensblock || kind == tzxseparatescreensblock || kind == timexhicolorscreensblock) {
        if (showScreen()) return page;
    } else if (kind == programblock) {
        std::vector<std::string> lines, attributes;
        BuildListing(ScreenListingOptions(settings), bytes, &lines, &attributes);
        showListing(std::move(lines), std::move(attributes));
        // Only program listings get the listing actions; variables listings do not.
        page.listingActions = true;
        return page;
    } else if (kind == varsblock) {
        const ListingOptions options = ScreenListingOptions(settings);
        std::vector<std::string> lines, attributes;
        DecodeVariables(options.tokenSet, bytes, options.style, options.colourMode, &lines, &attributes);
        showListing(std::move(lines), std::move(attributes));
        return page;
    } else if (kind == udgblock) {
        if (DrawUdgSheet(screen, bytes)) {
            page.kind = ScreenPageKind::UdgSheet;
            page.printEnabled = true;
            return page;
        }
    } else if (IsDataKind(kind) && bytes.size() == kStandardImageBytes) {
        if (showScreen()) return page;
    }
    // Every unmatched or failed path ends here, with kind Blank and printing off.
    clearScreen(screen, kPaperWhite);
    return page;
}

}  // namespace lumenprobe
