/*
 * Turns page contents into printable form and lays the printout out on paper. Byte dumps and
 * column tables become fixed-width text lines, and listing rows become 256 x 8 strips drawn
 * through a one-row Spectrum screen. Text lines are wrapped with a width measure the caller gives
 * and cut into bands. BoundedSettings comes first: GeometryOf, PrintoutOnPage and LimitedPageCount
 * take its result and rely on its ranges, and PageCellOf picks which slice of the printout a page
 * index shows.
 */
#include "views/PrintJob.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "screen/ScreenBuffer.h"
#include "screen/ScreenRenderer.h"
#include "views/BytePage.h"

namespace lumenprobe {

namespace {

constexpr std::uint8_t kPaperWhite = 56;  // black ink on white paper

// NaN (from a typed-in value) falls to the low end rather than through every
// comparison.
double Clamp(double value, double low, double high)
{
    if (std::isnan(value)) return low;
    return std::max(low, std::min(value, high));
}

bool IsWordCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The pieces WrapLine places: blank runs, word runs, single other characters.
std::vector<std::string_view> Tokens(std::string_view text)
{
    // A blank or word character extends its run; any other character is a token of its own, so "ab
    // c," gives "ab", "  ", "c", ",".
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t j = i + 1;
        if (text[i] == ' ') {
            while (j < text.size() && text[j] == ' ') ++j;
        } else if (IsWordCharacter(text[i])) {
            while (j < text.size() && IsWordCharacter(text[j])) ++j;
        }
        tokens.push_back(text.substr(i, j - i));
        i = j;
    }
    return tokens;
}

// The length of the longest prefix of the token whose width stays within
// room. Widths grow with length: the bound doubles first so a
// very long token costs about one line's worth of measuring per line.
std::size_t FittingPrefix(std::string_view token, double room, const std::function<double(std::string_view)>& measure)
{
    // Needs a measure that never shrinks as the prefix grows. Example with 10 characters of which
    // 6 fit: doubling passes 1, 2 and 4 and stops at 8, then the search over 4..8 tries 6 (fits)
    // and 7 (does not) and returns 6.
    std::size_t low = 0, high = 1;  // low fits (the empty prefix always does)
    while (high < token.size() && measure(token.substr(0, high)) <= room) {
        low = high;
        high *= 2;
    }
    high = std::min(high, token.size());
    while (low < high) {
        // Rounding mid up makes every step move low or high, so the search ends.
        const std::size_t mid = low + (high - low + 1) / 2;
        if (measure(token.substr(0, mid)) <= room)
            low = mid;
        else
            high = mid - 1;
    }
    return low;
}

}  // namespace

std::vector<std::string> ByteDumpPrintLines(std::span<const std::uint8_t> bytes, int columns, std::int64_t address,
                                            bool hexadecimal)
{
    std::vector<std::string> lines;
    const std::size_t perLine = std::size_t(std::max(columns, 1));
    // The end address sets the digit count, so every line's address column has the same width.
    const std::uint64_t origin = address > 0 ? std::uint64_t(address) : 0;
    const std::uint64_t end = origin + bytes.size();
    const int digits = hexadecimal ? HexDigitCount(end) : DecimalDigitCount(end);
    lines.reserve((bytes.size() + perLine - 1) / perLine);
    char cell[32];
    for (std::size_t at = 0; at < bytes.size(); at += perLine) {
        const std::size_t count = std::min(perLine, bytes.size() - at);
        const auto lineAddress = static_cast<unsigned long long>(origin + at);
        std::string line;
        if (hexadecimal) {
            // Both forms fill digits + 3 characters, so the byte cells start in the same column on
            // every line.
            std::snprintf(cell, sizeof cell, "%0*llX   ", digits, lineAddress);
        } else {
            std::snprintf(cell, sizeof cell, "%-*llu", digits + 3, lineAddress);
        }
        line += cell;
        for (std::size_t i = 0; i < count; ++i) {
            std::snprintf(cell, sizeof cell, hexadecimal ? "%02X " : "%-4u", unsigned(bytes[at + i]));
            line += cell;
        }
        // The blanks match the cell widths of the missing bytes, so a short last line's text
        // column lines up: 16 columns with 5 bytes left in hex adds 33 blanks.
        line.append((perLine - count) * (hexadecimal ? 3 : 4), ' ');
        line += "   ";
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t b = bytes[at + i];
            line += (b >= 32 && b <= 126) ? char(b) : '.';
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<std::string> ColumnPrintLines(const std::vector<std::vector<std::string>>& rows, bool padLastColumn)
{
    std::vector<std::size_t> widths;
    for (const auto& row : rows) {
        // Rows may have different lengths; widths grow to the longest row.
        if (row.size() > widths.size()) widths.resize(row.size(), 0);
        for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
    }
    for (std::size_t c = 0; c < widths.size(); ++c)
        if (c + 1 < widths.size() || padLastColumn) widths[c] += 4;

    std::vector<std::string> lines;
    lines.reserve(rows.size());
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t c = 0; c < widths.size(); ++c) {
            // A row shorter than the widest gets empty cells, padded like the others.
            const std::string empty;
            const std::string& text = c < row.size() ? row[c] : empty;
            line += text;
            line.append(widths[c] - text.size(), ' ');
        }
        const std::size_t last = line.find_last_not_of(' ');
        // A line of only blanks becomes empty.
        line.erase(last == std::string::npos ? 0 : last + 1);
        lines.push_back(std::move(line));
    }
    return lines;
}

PixelImage ListingStrip(std::string_view line, std::string_view attributes, bool grid, bool colours, int flashPhase,
                        int row)
{
    // The renderer's grid alternates by screen row, so the row is drawn on
    // screen row 0 or 1 to take the listing row's parity.
    const int screenRow = row & 1;
    ScreenBuffer screen;
    clearScreen(screen, kPaperWhite);
    for (int column = 0; column < kScreenColumns; ++column) {
        const auto at = std::size_t(column);
        const bool inside = at < line.size();
        // Cells past the attribute string take the default attribute; cells past the text hold a
        // blank.
        const std::uint8_t attribute = inside && at < attributes.size() ? std::uint8_t(attributes[at]) : kPaperWhite;
        putCharacter(screen, column, screenRow, attribute, inside ? std::uint8_t(line[at]) : std::uint8_t(' '));
    }
    const PixelImage whole = RenderScreenImage(screen, 1, grid, colours, flashPhase);
    // If rendering yields nothing, the strip is returned as constructed.
    PixelImage strip(256, 8);
    if (whole.empty()) return strip;
    // Copies the 8 pixel rows of the character row used.
    for (int y = 0; y < 8; ++y) std::copy_n(whole.row(screenRow * 8 + y), 256, strip.row(y));
    return strip;
}

std::vector<PixelImage> ListingStrips(const std::vector<std::string>& lines,
                                      const std::vector<std::string>& attributes, bool grid, bool colours,
                                      int flashPhase)
{
    std::vector<PixelImage> strips;
    int row = 0;
    for (std::size_t i = 0; i < lines.size() && i < attributes.size(); ++i) {
        const std::string_view text = lines[i], attribute = attributes[i];
        // A skipped line takes no row number, so the grid parity carries on from the last drawn
        // strip.
        if (text.size() != attribute.size()) continue;
        // A 70-character line gives three strips of 32, 32 and 6 characters, numbered on from the
        // previous line.
        for (std::size_t at = 0; at < text.size(); at += kScreenColumns)
            strips.push_back(ListingStrip(text.substr(at, kScreenColumns), attribute.substr(at, kScreenColumns), grid,
                                          colours, flashPhase, row++));
    }
    return strips;
}

PrintPaper BoundedPaper(PrintPaper paper)
{
    paper.widthCm = Clamp(paper.widthCm, kMinPaperCm, 1e6);
    paper.heightCm = Clamp(paper.heightCm, kMinPaperCm, 1e6);
    return paper;
}

PrintSettings BoundedSettings(PrintSettings s, PrintPaper paper, PrintMode mode, double imageAspect)
{
    paper = BoundedPaper(paper);
    s.borderLeft = Clamp(s.borderLeft, 0, paper.widthCm / 3);
    s.borderRight = Clamp(s.borderRight, 0, paper.widthCm / 3);
    s.borderTop = Clamp(s.borderTop, 0, paper.heightCm / 3);
    s.borderBottom = Clamp(s.borderBottom, 0, paper.heightCm / 3);
    s.pagesAcross = std::clamp(s.pagesAcross, 1, kMaxPagesAcross);
    // Outside image mode pages are added downwards as the content needs, so only one page down is
    // set here.
    s.pagesDown = mode == PrintMode::Image ? std::clamp(s.pagesDown, 1, kMaxPagesAcross) : 1;
    s.maxPages = std::clamp(s.maxPages, 1, kMaxPrintPages);
    s.fontHeightMm = Clamp(s.fontHeightMm, kMinFontHeightMm, kMaxFontHeightMm);

    // Borders of at most a third each leave at least a third of the paper.
    const double printableWidth = paper.widthCm - s.borderLeft - s.borderRight;
    const double printableHeight = paper.heightCm - s.borderTop - s.borderBottom;
    // The largest printout spans every page across and down.
    const double maxWidth = s.pagesAcross * printableWidth;
    const double maxHeight = s.pagesDown * printableHeight;

    const bool image = mode == PrintMode::Image;
    const bool keepAspect = image && s.proportional && !s.fitToPages && std::isfinite(imageAspect) && imageAspect > 0;
    // Comparisons with NaN are false, so NaN counts as missing.
    const bool noWidth = !(s.width > 0), noHeight = !(s.height > 0);  // also NaN
    // Fitting, or text and strips modes: the width is the largest unless one was typed in without
    // fitting, and the height is the whole height in image mode or one printable height otherwise.
    if (s.fitToPages || !image) {
        s.width = s.fitToPages || noWidth ? maxWidth : s.width;
        s.height = image ? maxHeight : printableHeight;
    } else if (keepAspect && noWidth && noHeight) {
        // Paper 18 x 26.7 cm printable and aspect 0.75 give width min(18, 35.6) = 18 and height
        // 13.5.
        s.width = std::min(maxWidth, maxHeight / imageAspect);
        s.height = s.width * imageAspect;
    } else if (keepAspect && noHeight) {
        s.height = s.width * imageAspect;
    } else if (keepAspect && noWidth) {
        s.width = s.height / imageAspect;
    } else {
        if (noWidth) s.width = maxWidth;
        if (noHeight) s.height = maxHeight;
    }
    // A typed size that runs over shrinks by one factor so the aspect stays: 30 x 22.5 in 18 x
    // 26.7 shrinks by 0.6 to 18 x 13.5.
    if (keepAspect && (s.width > maxWidth || s.height > maxHeight)) {
        const double shrink = std::min(maxWidth / s.width, maxHeight / s.height);
        s.width *= shrink;
        s.height *= shrink;
    }
    // The lower bound is never above the upper one, since Clamp returns low when low exceeds high.
    s.width = Clamp(s.width, std::min(kMinPrintSizeCm, maxWidth), maxWidth);
    s.height = Clamp(s.height, std::min(kMinPrintSizeCm, maxHeight), image ? maxHeight : printableHeight);

    if (s.fitToPages) {
        s.positionLeft = s.positionTop = 0;
    } else {
        // The printout stays within the pages; after the size clamp maxWidth - width is at least
        // 0.
        s.positionLeft = Clamp(s.positionLeft, 0, maxWidth - s.width);
        s.positionTop = image ? Clamp(s.positionTop, 0, maxHeight - s.height) : 0;
    }
    return s;
}

PrintGeometry GeometryOf(const PrintSettings& bounded, PrintPaper paper)
{
    PrintGeometry geometry;
    // The paper is bounded again so the printable area matches the one BoundedSettings used.
    geometry.paper = BoundedPaper(paper);
    geometry.printable = {bounded.borderLeft, bounded.borderTop,
                          geometry.paper.widthCm - bounded.borderLeft - bounded.borderRight,
                          geometry.paper.heightCm - bounded.borderTop - bounded.borderBottom};
    geometry.printout = {bounded.borderLeft + bounded.positionLeft, bounded.borderTop + bounded.positionTop,
                         bounded.width, bounded.height};
    return geometry;
}

PageCell PageCellOf(int index, int across, int down, bool rowByRow)
{
    across = std::max(across, 1);
    down = std::max(down, 1);
    index = std::max(index, 0);
    // Index 4 with 3 across gives column 1, row 1; column by column with 2 down, index 2 gives
    // column 1, row 0.
    if (rowByRow) return {index % across, index / across};
    return {index / down, index % down};
}

PrintRect PrintoutOnPage(const PrintGeometry& geometry, PageCell cell)
{
    PrintRect rect = geometry.printout;
    // Shifting by whole printable sizes brings that page's slice onto the printable area, and the
    // rest falls outside it.
    rect.left -= cell.column * geometry.printable.width;
    rect.top -= cell.row * geometry.printable.height;
    return rect;
}

int LimitedPageCount(long long pages, const PrintSettings& bounded)
{
    if (pages <= 0) return 0;
    if (!bounded.previewAllPages) return 1;
    return int(std::min<long long>(pages, std::max(bounded.maxPages, 1)));
}

std::vector<std::size_t> PaginateHeights(std::span<const double> heights, double bandHeight)
{
    std::vector<std::size_t> starts;
    double used = 0;
    for (std::size_t i = 0; i < heights.size(); ++i) {
        // Non-finite and negative heights count as 0.
        const double height = std::isfinite(heights[i]) ? std::max(heights[i], 0.0) : 0.0;
        // A tiny tolerance so rows that fill the band exactly are not pushed on.
        if (starts.empty() || (used > 0 && used + height > bandHeight * (1 + 1e-9))) {
            starts.push_back(i);
            used = 0;
        }
        used += height;
    }
    return starts;
}

std::vector<std::size_t> PaginateStrips(std::size_t count, double stripHeight, double bandHeight)
{
    std::vector<std::size_t> starts;
    if (count == 0) return starts;
    std::size_t perBand = 1;
    // A strip taller than the band, or a non-finite or zero strip height, puts one strip in each
    // band.
    if (stripHeight > 0 && std::isfinite(stripHeight) && bandHeight > stripHeight) {
        // Strips 0.8 high in a band of 5 give floor(6.25) = 6 per band, so 10 strips start bands
        // at 0 and 6.
        const double fit = std::floor(bandHeight / stripHeight * (1 + 1e-9));
        perBand = fit >= double(count) ? count : std::max<std::size_t>(std::size_t(fit), 1);
    }
    for (std::size_t at = 0; at < count; at += perBand) starts.push_back(at);
    return starts;
}

std::vector<std::string> WrapLine(std::string_view line, double width,
                                  const std::function<double(std::string_view)>& measure)
{
    // NaN or negative widths count as 0; the at-least-one-character rule below keeps the loop
    // ending.
    if (!(width > 0)) width = 0;
    std::vector<std::string> out;
    std::string current;
    double used = 0;
    const auto endLine = [&] {
        out.push_back(std::move(current));
        current.clear();
        used = 0;
    };
    for (std::string_view token : Tokens(line)) {
        while (!token.empty()) {
            // Fits are measured against the room left on the current line.
            const std::size_t fits = FittingPrefix(token, width - used, measure);
            if (fits == token.size()) {
                current += token;
                used += measure(token);
                break;
            }
            if (!current.empty() && token.front() == ' ') {
                endLine();  // blanks at a break would only indent the next line
                break;
            }
            // A token that would fit a whole line, or of which nothing fits here, moves to a fresh
            // line and is tried again.
            if (!current.empty() && (fits == 0 || FittingPrefix(token, width, measure) == token.size())) {
                endLine();  // the token starts the next line
                continue;
            }
            // Wider than the whole width: as much as fits the rest of this
            // line, at least one character on an empty line.
            const std::size_t take = std::max<std::size_t>(fits, 1);
            current += token.substr(0, take);
            token.remove_prefix(take);
            endLine();
        }
    }
    // Empty input still gives one empty line; a line just ended is not followed by an empty one.
    if (!current.empty() || out.empty()) out.push_back(std::move(current));
    return out;
}

std::pair<std::size_t, std::size_t> TextLayout::BandRows(std::size_t band) const
{
    // A band past the last gives the empty range at the end of the rows.
    if (band >= bandStarts.size()) return {rows.size(), rows.size()};
    const std::size_t end = band + 1 < bandStarts.size() ? bandStarts[band + 1] : rows.size();
    return {bandStarts[band], end};
}

TextLayout LayoutText(const std::vector<std::string>& lines, double width, double rowHeight, double bandHeight,
                      const std::function<double(std::string_view)>& measure)
{
    TextLayout layout;
    std::vector<double> heights;
    std::vector<std::size_t> firstRow;
    heights.reserve(lines.size());
    firstRow.reserve(lines.size());
    for (const std::string& line : lines) {
        std::vector<std::string> pieces = WrapLine(line, width, measure);
        firstRow.push_back(layout.rows.size());
        heights.push_back(double(pieces.size()) * rowHeight);
        for (std::string& piece : pieces) layout.rows.push_back(std::move(piece));
    }
    // Pagination runs over whole source lines, so a wrapped line's rows stay in one band unless
    // the line alone is taller than a band; firstRow maps each band's first line to its first row.
    for (std::size_t line : PaginateHeights(heights, bandHeight)) layout.bandStarts.push_back(firstRow[line]);
    return layout;
}

}  // namespace lumenprobe
