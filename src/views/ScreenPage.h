// What the "Screen$" page shows for a block: the screen itself, a BASIC
// program or variables listing drawn in the Spectrum font 24 rows at a time,
// the sheet of 21 user-defined graphics, or a blank screen. The page and the
// command-line tool both draw through here.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "document/Settings.h"
#include "document/ViewRouting.h"
#include "screen/ScreenBuffer.h"

namespace lumenprobe {

// A listing cut into screen rows of 32 characters (an empty line takes none).
// Rows are numbered from 1 over the whole listing.
class ScreenListing {
public:
    ScreenListing() = default;
    ScreenListing(std::vector<std::string> lines, std::vector<std::string> attributes);

    const std::vector<std::string>& Lines() const { return lines_; }
    const std::vector<std::string>& Attributes() const { return attributes_; }
    int TotalRows() const { return totalRows_; }
    // The first row that still fills the screen: total - 23, at least 1.
    int HighestFirstRow() const { return totalRows_ > kScreenRows ? totalRows_ - (kScreenRows - 1) : 1; }
    bool NeedsScrollBar() const { return totalRows_ > kScreenRows; }

    // Clears the screen with black ink on white and writes rows first ..
    // first + 23 at screen rows 0 to 23.
    void Draw(ScreenBuffer& screen, int firstRow) const;

private:
    std::vector<std::string> lines_;
    std::vector<std::string> attributes_;
    std::vector<int> firstRowOfLine_;  // 1-based row where each line starts
    int totalRows_ = 0;
};

// The 21 glyphs of a 168-byte UDG block laid out in three columns of seven,
// with their letters, under the sheet's title. Other sizes give false and
// leave the screen alone.
bool DrawUdgSheet(ScreenBuffer& screen, std::span<const std::uint8_t> bytes);

enum class ScreenPageKind { Screen, Listing, UdgSheet, Blank };

struct ScreenPageContent {
    ScreenPageKind kind = ScreenPageKind::Blank;
    ScreenListing listing;        // for Listing
    bool listingActions = false;  // token set, REM, line 0, structured, indentation
    bool printEnabled = false;
};

// The kinds whose bytes show as a screen when they are exactly 6912.
bool IsDataKind(int kind);

// Fills `screen` with what the page shows for the block, listings from their
// first row.
ScreenPageContent BuildScreenPage(const BlockView& view, const Settings& settings, ScreenBuffer& screen);

}  // namespace lumenprobe
