// What a page prints and how the printout is laid out on paper, without Qt:
// the content of each page kind (an image, rows of Spectrum characters, or
// lines of text), the print settings of the preview dialog, and the layout
// that maps the printout onto pages. The window's preview and the
// command-line tool's PDF printing draw through the same layout.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/Settings.h"
#include "document/ViewRouting.h"
#include "screen/PixelImage.h"

namespace lumenprobe {

enum class PrintMode { Image, Strips, Text };

// What the print action prints.
struct PrintContent {
    PrintMode mode = PrintMode::Text;
    PixelImage image;                 // Image: the picture (screens at scale 1)
    std::vector<PixelImage> strips;   // Strips: one 256 x 8 picture per listing row
    std::vector<std::string> lines;   // Text: Latin-1 lines
    bool fitWidestLine = false;       // Text: byte, debug and block info dumps shrink to fit their widest line
    std::string fontName = "Arial";   // Text: the font the lines are printed in
};

// The settings of the preview dialog; lengths in centimetres.
struct PrintSettings {
    bool landscape = false;
    double borderLeft = 1.5, borderRight = 1.5, borderTop = 1.5, borderBottom = 1.5;
    double positionLeft = 0, positionTop = 0;
    double width = 0, height = 0;  // the printout's size; 0 or less: the largest that fits
    bool proportional = true;
    bool fitToPages = false;
    double fontHeightMm = 8.0;
    int pagesAcross = 1, pagesDown = 1;  // 1 to 4
    bool rowByRow = true;
    int maxPages = 100;                  // 1 to 999
    bool previewAllPages = true;
};

// ---- Content builders ----------------------------------------------------

// The byte view's bytes as printed lines: the address (hexadecimal in as many
// digits as the block's end address needs, or decimal padded to that many
// digits + 3), the bytes ("XX " or decimal padded to 4), blanks for the bytes
// a short last line lacks, three blanks and the bytes as text (32 to 126 as
// themselves, others as "."). An address below 0 counts as 0; fewer than 1
// column counts as 1.
std::vector<std::string> ByteDumpPrintLines(std::span<const std::uint8_t> bytes, int columns, std::int64_t address,
                                            bool hexadecimal);

// Rows of columns as aligned text: every column left-aligned and padded to
// its longest entry + 4 blanks (the last column to its longest entry only
// unless padLastColumn), trailing blanks removed. Missing cells are empty.
std::vector<std::string> ColumnPrintLines(const std::vector<std::vector<std::string>>& rows, bool padLastColumn);

// One listing row of up to 32 Spectrum characters (more are ignored) with
// one attribute byte each, drawn as a 256 x 8 picture in the built-in font:
// cells past the text are blank, black on white. With the grid on the cells
// alternate normal and bright by column and by `row` parity; with colours off
// they are black on white; in flash phase 1 flashing cells swap ink and paper.
PixelImage ListingStrip(std::string_view line, std::string_view attributes, bool grid, bool colours, int flashPhase,
                        int row = 0);

// Every listing line cut into rows of 32 characters (an empty line takes
// none), one strip a row, rows numbered from 0 for the grid. Lines whose
// attribute string does not match their length are skipped.
std::vector<PixelImage> ListingStrips(const std::vector<std::string>& lines,
                                      const std::vector<std::string>& attributes, bool grid, bool colours,
                                      int flashPhase);

// ---- Layout --------------------------------------------------------------

// The paper as printed, orientation applied.
struct PrintPaper {
    double widthCm = 21.0, heightCm = 29.7;
};

// A rectangle in centimetres from the paper's top-left corner.
struct PrintRect {
    double left = 0, top = 0, width = 0, height = 0;
    double right() const { return left + width; }
    double bottom() const { return top + height; }
};

// The smallest lengths the layout accepts, so no page or font has no size.
constexpr double kMinPrintSizeCm = 0.1;
constexpr double kMinPaperCm = 1.0;
constexpr double kMinFontHeightMm = 0.5;
constexpr double kMaxFontHeightMm = 1000.0;
constexpr int kMaxPagesAcross = 4;
constexpr int kMaxPrintPages = 999;

// Paper sides below kMinPaperCm (or not numbers) become kMinPaperCm.
PrintPaper BoundedPaper(PrintPaper paper);

// The settings made consistent with the paper and mode: borders between 0
// and a third of the paper's width (left, right) or height (top, bottom);
// pages across and down 1 to 4 (down always 1 in the strips and text modes,
// where pages are added downwards as needed); max pages 1 to 999; the font
// height at least kMinFontHeightMm. The size: 0 or less (or "Fit to
// page(s)") gives the largest that fits, pages across x printable width by
// pages down x printable height; in image mode with proportional stretching
// and a known aspect (picture height / width) the largest of that aspect, and
// a missing width or height follows the other. Other sizes are kept between
// kMinPrintSizeCm and the largest. The position lies between 0 and the
// largest size minus the size (top 0 outside image mode).
PrintSettings BoundedSettings(PrintSettings settings, PrintPaper paper, PrintMode mode, double imageAspect = 0);

// Where things fall on a page, from bounded settings.
struct PrintGeometry {
    PrintPaper paper;
    PrintRect printable;  // the paper inside the borders
    PrintRect printout;   // on the first page; it may run over the others
};
PrintGeometry GeometryOf(const PrintSettings& bounded, PrintPaper paper);

// Which slice of the printout a page shows: its column (across) and row
// (down) among the pages.
struct PageCell {
    int column = 0, row = 0;
    bool operator==(const PageCell&) const = default;
};
// Row by row: column index mod across, row index div across; column by
// column: column index div down, row index mod down.
PageCell PageCellOf(int index, int across, int down, bool rowByRow);

// The printout as the page of that cell shows it: moved left by whole
// printable widths and up by whole printable heights (clip to printable).
PrintRect PrintoutOnPage(const PrintGeometry& geometry, PageCell cell);

// Pages actually rendered: at most maxPages, 1 without "Preview all pages",
// 0 when there are none.
int LimitedPageCount(long long pages, const PrintSettings& bounded);

// Bands of items stacked downwards: the first item of each band. An item goes
// to the next band when it would cross the band's height, unless it is the
// band's first. No items give no bands. Heights in any one unit.
std::vector<std::size_t> PaginateHeights(std::span<const double> heights, double bandHeight);
// The same for items of one height.
std::vector<std::size_t> PaginateStrips(std::size_t count, double stripHeight, double bandHeight);

// The text cut into tokens (a run of blanks; a run of letters, digits and
// "_"; any other single character) and placed left to right within `width`:
// a token that does not fit the rest of the line starts the next one (blanks
// that do not fit end the line and are dropped), a token wider than the
// whole width is cut at the longest prefix that fits.
// Every output line holds at least one character, so any width (even 0 or
// less) ends. An empty line gives one empty line.
std::vector<std::string> WrapLine(std::string_view line, double width,
                                  const std::function<double(std::string_view)>& measure);

// Text lines wrapped and cut into bands of the band height.
struct TextLayout {
    std::vector<std::string> rows;        // the wrapped lines, in order
    std::vector<std::size_t> bandStarts;  // first row of each band
    // Rows [first, end) of a band (empty past the last band).
    std::pair<std::size_t, std::size_t> BandRows(std::size_t band) const;
};
TextLayout LayoutText(const std::vector<std::string>& lines, double width, double rowHeight, double bandHeight,
                      const std::function<double(std::string_view)>& measure);

}  // namespace lumenprobe
