/*
 * Parses the Quillerbright text formats: ParseQbp turns one QBP picture's lines into a QbpPicture,
 * QbpToBitmap colours such a picture through its attributes and a 64-entry table, and ParseQbm
 * drives a MapParser over a QBM map. The map parser trims the lines, cuts them at bracketed header
 * lines and hands each finished section to ParseQbp or the position parser, checking that base,
 * positions and elements come in order. Each element is checked against the base, optionally drawn
 * into it and collected, and is recorded in the document as a position row and a picture block.
 * Failures come back as the header's status numbers, whose texts the two message tables hold.
 */
#include "screen/QbpPicture.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <optional>

#include "document/BlockTypes.h"
#include "document/SpectrumFile.h"

namespace lumenprobe {

namespace {

// Indexed by QbpStatus; 11 and 12 have no status of their own, so their texts stay empty.
const char* const kQbpMessages[] = {
    "",
    "Transparent QBP images are not allowed!",
    "Bad QBP image content!",
    "Missing QBP identifier!",
    "Pixels do not match to attributes!",
    "Pixel width error!",
    "Invalid pixel definition(s)!",
    "Invalid attribute definition(s)!",
    "Invalid transparent area!",
    "Invalid picture size!",
    "Invalid ULAPlus palette!",
    "",
    "",
    "File reading error!",
};

// Indexed by map status; the base picture's QBP statuses come first, then
// those of a map element (QBP status + 13), then the map's own.
const char* const kQbmMessages[] = {
    "",
    "Transparent base images are not allowed!",
    "Bad base image content!",
    "Base image: Missing QBP identifier!",
    "Base image: Pixels do not match to attributes!",
    "Base image: Pixel width error!",
    "Base image: Invalid pixel definition(s)!",
    "Base image: Invalid attribute definition(s)!",
    "Base image: Invalid transparent area!",
    "Invalid base image picture size!",
    "Base image: Invalid ULAPlus palette!",
    "",
    "",
    "File reading error!",
    "Transparent map elements are not allowed!",
    "Bad map element image content!",
    "Map element: Missing QBP identifier!",
    "Map element: Pixels do not match to attributes!",
    "Map element: Pixel width error!",
    "Map element: Invalid pixel definition(s)!",
    "Map element: Invalid attribute definition(s)!",
    "Map element: Invalid transparent area!",
    "Invalid map element picture size!",
    "Map element: Invalid ULAPlus palette!",
    "",
    "",
    "",
    "Unknown section!",
    "Only one base picture allowed!",
    "No base QBP picture found!",
    "Missing position list!",
    "Invalid position list!",
    "Missing base picture!",
    "Missing map element!",
    "Map element attributes do not match to base picture!",
    "ULA+ palette does not match to base picture!",
    "Bad map element position!",
    "Internal error!",
};
// Keeps one text for every map status up to kQbmInternalError, so a status added without its
// message fails to compile.
static_assert(std::size(kQbmMessages) == kQbmInternalError + 1);

// A picture side beyond this is refused as a bad size; it keeps every pixel
// count and index comfortably inside an int.
constexpr std::size_t kMaxQbpSide = std::size_t(1) << 24;

// Blanks and control characters, as the paint program trims its lines.
std::string_view Trim(std::string_view s)
{
    // Compared as unsigned, so bytes of 128 and above count as text, not blanks.
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Appends the hexadecimal bytes of a line (numbers separated by runs of
// spaces). False on a bad digit or a number of 256 or more.
bool AppendHexBytes(std::string_view line, std::string& out)
{
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ') {
            ++i;
            continue;
        }
        // Each run of non-space characters is one number; a line that is empty or holds only
        // spaces adds nothing and succeeds.
        unsigned value = 0;
        for (; i < line.size() && line[i] != ' '; ++i) {
            const int d = HexDigit(line[i]);
            if (d < 0) return false;
            // Saturates at 256: a longer number is simply too big.
            value = std::min(value * 16 + unsigned(d), 256u);
        }
        // For example "1FF" runs 1, 31, then 511 saturated to 256 and is refused, while "FF" gives
        // 255 and is kept.
        if (value > 255) return false;
        out.push_back(static_cast<char>(value));
    }
    return true;
}

constexpr std::string_view kIdentifier = "Quillerbright image";
constexpr std::string_view kExtendedIdentifier = "Quillerbright extended image";

// Only ASCII letters are folded; a difference in length fails at once.
bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
               return lower(x) == lower(y);
           });
}

// A decimal integer with an optional sign, blanks around it allowed. Nothing
// when it is not one or does not fit in an int.
std::optional<int> ParseMapInteger(std::string_view text)
{
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // One past INT_MAX, so "-2147483648" still negates to INT_MIN, while "2147483648" stays
    // positive and is refused below.
    constexpr std::int64_t kLimit = std::int64_t(std::numeric_limits<int>::max()) + 1;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        // Saturates: any further digits cannot bring it back in range.
        value = std::min(value * 10 + (c - '0'), kLimit);
    }
    if (negative) value = -value;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
    return int(value);
}

// "(x,y)" pairs anywhere in the joined lines; text outside them is ignored.
bool ParsePositions(std::span<const std::string_view> lines, std::vector<QbpPoint>& positions)
{
    // Joining the lines lets a pair run across a line break, as in "(8," followed by "16)".
    std::string joined;
    for (std::string_view line : lines) joined.append(line);
    std::size_t i = 0;
    for (;;) {
        const std::size_t open = joined.find('(', i);
        // Running out of "(" ends the list successfully; an empty list is accepted here and
        // refused later by the element check.
        if (open == std::string::npos) return true;
        const std::size_t close = joined.find(')', open + 1);
        // A "(" without a later ")" fails the whole list.
        if (close == std::string::npos) return false;
        const std::string_view inner = std::string_view(joined).substr(open + 1, close - open - 1);
        const std::size_t comma = inner.find(',');
        // Exactly one comma is required: "(1,2,3)" and "(12)" are both refused.
        if (comma == std::string_view::npos || inner.find(',', comma + 1) != std::string_view::npos) return false;
        const auto x = ParseMapInteger(inner.substr(0, comma)), y = ParseMapInteger(inner.substr(comma + 1));
        if (!x || !y) return false;
        positions.push_back({*x, *y});
        // Searching on from after the ")" skips any text between pairs, including a stray ")".
        i = close + 1;
    }
}

// A section as a picture block holds it: its trimmed lines, each ended by CR LF.
Bytes SectionText(std::span<const std::string_view> lines)
{
    // The lines come from the map parser already trimmed, so the block holds the section without
    // surrounding blanks and with uniform line ends.
    Bytes text;
    for (std::string_view line : lines) {
        text.insert(text.end(), line.begin(), line.end());
        text.push_back('\r');
        text.push_back('\n');
    }
    return text;
}

void AddPictureBlock(TSpectrumFile& doc, std::span<const std::string_view> lines)
{
    Bytes text = SectionText(lines);
    const auto length = std::int64_t(text.size());
    doc.AddBlock(tzxpictureblock, {"QBP-picture", "QBP"}, false, -1, length, BlockData(std::move(text)));
}

// Walks a QBM text once, remembering which sections have been seen. The picture it builds lives in
// the caller's QbpPicture, while the document and the element list are optional outputs that are
// skipped when null.
class MapParser {
public:
    MapParser(QbpPicture& base, TSpectrumFile* doc, std::vector<Tmapelement>* elements, bool draw)
        : base_(base), doc_(doc), elements_(elements), draw_(draw)
    {
    }

    int Parse(std::span<const std::string_view> rawLines)
    {
        // Trimmed once here, so header matching and the stored section texts both see lines
        // without surrounding blanks.
        std::vector<std::string_view> lines;
        lines.reserve(rawLines.size());
        for (std::string_view raw : rawLines) lines.push_back(Trim(raw));

        Section section = Section::None;
        std::size_t sectionStart = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string_view line = lines[i];
            // Only a line of at least two characters framed by brackets is a header; every other
            // line belongs to the current section.
            if (line.size() < 2 || line.front() != '[' || line.back() != ']') continue;
            // The section before this header is processed first, so its errors come out before any
            // complaint about the header; a second "[Base QBP picture]" still has the first base
            // parsed and stored.
            if (const int status = Process(section, std::span(lines).subspan(sectionStart, i - sectionStart)))
                return status;
            sectionStart = i + 1;
            // Headers match without regard to ASCII case.
            if (EqualsIgnoringCase(line, "[Base QBP picture]")) {
                if (haveBase_) return kQbmOnlyOneBase;
                section = Section::Base;
            } else if (EqualsIgnoringCase(line, "[Map positions]")) {
                if (!haveBase_) return kQbmMissingBase;
                if (positionsPending_) return kQbmMissingElement;
                section = Section::Positions;
            } else if (EqualsIgnoringCase(line, "[Map QBP picture]")) {
                if (!haveBase_) return kQbmMissingBase;
                if (!positionsPending_) return kQbmMissingPositions;
                section = Section::Element;
            } else if (EqualsIgnoringCase(line, "[End of file]")) {
                // Everything after this header is ignored.
                return Finish();
            } else {
                return kQbmUnknownSection;
            }
        }
        // The end of the text closes the last section as "[End of file]" would.
        if (const int status = Process(section, std::span(lines).subspan(sectionStart))) return status;
        return Finish();
    }

private:
    enum class Section { None, Base, Positions, Element };

    // Succeeds only with a base and no positions list left waiting for its element.
    int Finish() const
    {
        if (!haveBase_) return kQbmNoBase;
        if (positionsPending_) return kQbmMissingElement;
        return kQbmOk;
    }

    int Process(Section section, std::span<const std::string_view> lines)
    {
        switch (section) {
        case Section::None: return kQbmOk;  // lines before the first header
        case Section::Base: return ProcessBase(lines);
        case Section::Positions: return ProcessPositions(lines);
        case Section::Element: return ProcessElement(lines);
        }
        return kQbmOk;
    }

    // Statuses 1 to 13 from ParseQbp are returned unchanged, because map statuses in that range
    // are the base picture's own.
    int ProcessBase(std::span<const std::string_view> lines)
    {
        QbpPicture picture;
        if (const int status = ParseQbp(lines, picture)) return status;
        // Refusing attribute-less pictures ensures attributeHeight is 1, 2, 4 or 8 for the
        // position checks that divide by it.
        if (picture.attributeLess || picture.HasTransparency()) return kQbpTransparent;
        base_ = std::move(picture);
        haveBase_ = true;
        // Without a document nothing is appended; an allocation failure while appending becomes
        // kQbmInternalError.
        if (doc_ && !Append([&] { AddPictureBlock(*doc_, lines); })) return kQbmInternalError;
        return kQbmOk;
    }

    int ProcessPositions(std::span<const std::string_view> lines)
    {
        // A new list replaces any earlier one instead of adding to it.
        positions_.clear();
        if (!ParsePositions(lines, positions_)) return kQbmInvalidPositions;
        // The list now waits: the next element consumes it, and Finish refuses a list left over.
        positionsPending_ = true;
        return kQbmOk;
    }

    int ProcessElement(std::span<const std::string_view> lines)
    {
        QbpPicture element;
        // Element statuses are shifted by kQbmElementOffset, so kQbpPixelWidthError (5) becomes
        // 18, "Map element: Pixel width error!".
        if (const int status = ParseQbp(lines, element)) return status + kQbmElementOffset;
        if (element.attributeLess || element.HasTransparency()) return int(kQbpTransparent) + kQbmElementOffset;
        // Elements must use the base's pixel rows per attribute cell, so their cells line up with
        // the base's.
        if (element.attributeHeight != base_.attributeHeight) return kQbmAttributeHeightMismatch;
        // An element without a palette is accepted; one with a palette must equal the base's
        // exactly, so it fails when the base has none.
        if (!element.palette.empty() && element.palette != base_.palette) return kQbmPaletteMismatch;
        // An empty list, as from a "[Map positions]" section with no pairs, counts as missing.
        if (!positionsPending_ || positions_.empty()) return kQbmMissingPositions;
        const int h = base_.attributeHeight;
        // Every position is checked before any is drawn, so a bad one leaves the base unchanged by
        // this element. With a 256 by 192 base, h 8 and a 16 by 8 element, (240,184) fits exactly,
        // while (248,0) and (4,0) do not.
        for (const QbpPoint& p : positions_) {
            // 64-bit sums: a position near the int limit must not wrap.
            const bool fits = p.x >= 0 && p.x % 8 == 0 && p.y >= 0 && p.y % h == 0 &&
                              std::int64_t(p.x) + element.bitmap.width <= base_.bitmap.width &&
                              std::int64_t(p.y) + element.bitmap.height <= base_.bitmap.height;
            if (!fits) return kQbmBadPosition;
        }
        // Drawing must come before the move below, which takes the element's bitmap and attributes
        // away.
        if (draw_)
            for (const QbpPoint& p : positions_) Draw(element, p);
        if (elements_)
            elements_->push_back({positions_, std::move(element.bitmap), element.attributeHeight,
                                  std::move(element.attributes)});
        // The position row is appended before its picture block, both under one allocation guard.
        if (doc_ && !Append([&] {
                doc_->AddInfoRow(mappositiondata, {FormatQbmPositions(positions_)}, false);
                AddPictureBlock(*doc_, lines);
            }))
            return kQbmInternalError;
        // Clearing the list means each element needs its own "[Map positions]" section before it.
        positions_.clear();
        positionsPending_ = false;
        return kQbmOk;
    }

    // Copies the element's pixels and attribute cells into the base; the
    // position was checked to lie inside it, cells outside are skipped anyway.
    void Draw(const QbpPicture& element, QbpPoint p)
    {
        QbpBitmap& target = base_.bitmap;
        const QbpBitmap& source = element.bitmap;
        for (int y = 0; y < source.height && p.y + y < target.height; ++y) {
            // The count is the same on every row; the copy is clipped to the base's right edge.
            const int count = std::min(source.width, target.width - p.x);
            // A count of zero or less means the position is at or past the right edge, so no row
            // can be copied.
            if (count <= 0) break;
            const auto from = source.ink.begin() + std::ptrdiff_t(std::size_t(y) * std::size_t(source.width));
            const auto to = target.ink.begin() +
                            std::ptrdiff_t(std::size_t(p.y + y) * std::size_t(target.width) + std::size_t(p.x));
            std::copy(from, from + count, to);
        }
        const int h = base_.attributeHeight;
        // The cell grids have width / 8 columns and height / h rows, for the base and the element
        // alike.
        const std::size_t baseColumns = std::size_t(target.width / 8), baseRows = std::size_t(target.height / h);
        const std::size_t columns = std::size_t(source.width / 8), rows = std::size_t(source.height / h);
        // For example, h 8 and position (16,24) put the element's cell (r,c) at base row 3 + r,
        // column 2 + c.
        const std::size_t left = std::size_t(p.x / 8), top = std::size_t(p.y / h);
        for (std::size_t r = 0; r < rows; ++r) {
            for (std::size_t c = 0; c < columns; ++c) {
                const std::size_t from = r * columns + c, to = (top + r) * baseColumns + left + c;
                if (top + r >= baseRows || left + c >= baseColumns || from >= element.attributes.size() ||
                    to >= base_.attributes.size())
                    continue;
                base_.attributes[to] = element.attributes[from];
            }
        }
    }

    // Runs a change of the document; false when it could not be made.
    template <typename F>
    static bool Append(F&& change)
    {
        // Only std::bad_alloc is caught; any other exception still leaves the function.
        try {
            change();
            return true;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }

    // The caller's picture, reset by ParseQbm, filled by the base section and then drawn into.
    QbpPicture& base_;
    // Null when no document rows are wanted.
    TSpectrumFile* doc_;
    // Null when elements are not collected.
    std::vector<Tmapelement>* elements_;
    bool draw_;
    bool haveBase_ = false;
    // True from a positions section until the element that uses it.
    bool positionsPending_ = false;
    // The pairs of the latest positions section, kept for the next element.
    std::vector<QbpPoint> positions_;
};

}  // namespace

std::string QbpStatusMessage(int status)
{
    // Zero, negative and out-of-range numbers give an empty string instead of reading outside the
    // table.
    if (status <= 0 || status >= int(std::size(kQbpMessages))) return {};
    return kQbpMessages[status];
}

std::string QbmStatusMessage(int status)
{
    if (status <= 0 || status >= int(std::size(kQbmMessages))) return {};
    return kQbmMessages[status];
}

// Works through sections separated by empty lines: 0 identifier, 1 pixel rows, 2 attribute lines,
// 3 palette. Sizes and their ratios are checked once all lines are read.
int ParseQbp(std::span<const std::string_view> lines, QbpPicture& picture)
{
    // Every failing return comes before any further write to picture, so a failed parse leaves it
    // at its default.
    picture = {};
    int section = 0;
    bool previousNonEmpty = false;

    std::size_t width = 0, lineCount = 0;  // W and N, margins included
    std::size_t left = 0, right = 0, top = 0, bottom = 0;
    bool marginsSet = false, seenRow = false;
    std::vector<std::string_view> rows;  // the parts between the margins

    std::size_t attributeLines = 0, bytesPerAttributeLine = 0;
    std::string attributes, palette, lineBytes;

    for (std::string_view raw : lines) {
        const std::string_view line = Trim(raw);
        // A run of empty lines advances the section once, and empty lines before the identifier
        // not at all; the first empty line after palette text ends the parse, so any later lines
        // are ignored.
        if (line.empty()) {
            if (previousNonEmpty) {
                if (section == 3) break;
                ++section;
            }
            previousNonEmpty = false;
            continue;
        }
        previousNonEmpty = true;
        switch (section) {
        case 0:
            // Either identifier is accepted, and every line of this section must be one of them.
            if (line != kIdentifier && line != kExtendedIdentifier) return kQbpMissingIdentifier;
            break;
        case 1: {
            // The first pixel line fixes W, and every later pixel line must have that length.
            if (lineCount == 0) width = line.size();
            else if (line.size() != width) return kQbpPixelWidthError;
            ++lineCount;
            const std::size_t first = line.find_first_not_of('*');
            if (first == std::string_view::npos) {
                // A line of "*" only is a top margin row until a pixel row has been seen, and a
                // bottom margin row after that.
                ++(seenRow ? bottom : top);
                break;
            }
            const std::size_t last = line.find_last_not_of('*');
            // For "**0110**", first is 2, last is 5, middle is "0110" and trailing is 2; a "*"
            // inside the middle is refused as an invalid pixel.
            const std::string_view middle = line.substr(first, last + 1 - first);
            if (middle.find_first_not_of("01") != std::string_view::npos) return kQbpInvalidPixels;
            const std::size_t trailing = line.size() - 1 - last;
            // The first pixel row fixes the left and right margins, and every other pixel row must
            // have the same ones.
            if (!marginsSet) {
                left = first;
                right = trailing;
                marginsSet = true;
            } else if (first != left || trailing != right) {
                return kQbpInvalidTransparentArea;
            }
            seenRow = true;
            rows.push_back(middle);
            break;
        }
        case 2:
            lineBytes.clear();
            if (!AppendHexBytes(line, lineBytes)) return kQbpInvalidAttributes;
            if (attributeLines == 0) bytesPerAttributeLine = lineBytes.size();
            else if (lineBytes.size() != bytesPerAttributeLine) return kQbpInvalidAttributes;
            ++attributeLines;
            attributes += lineBytes;
            break;
        default:
            // Palette bytes may spread over several lines; only their total is checked, below.
            if (!AppendHexBytes(line, palette)) return kQbpInvalidPalette;
            break;
        }
    }

    if (!palette.empty() && palette.size() != 64) return kQbpInvalidPalette;
    if (width > kMaxQbpSide || lineCount > kMaxQbpSide) return kQbpInvalidPictureSize;
    if (attributeLines > 0) {
        // N divided by the attribute line count must be exactly 1, 2, 4 or 8: 16 pixel lines with
        // 2 attribute lines give 8, while 24 with 4 give 6 and are refused. Each attribute line
        // must also hold one byte per 8 columns of W, margins included.
        const std::size_t ratio = lineCount / attributeLines;
        const bool wholeRatio = ratio * attributeLines == lineCount && (ratio == 1 || ratio == 2 || ratio == 4 || ratio == 8);
        if (bytesPerAttributeLine * 8 != width || !wholeRatio) return kQbpPixelsDoNotMatchAttributes;
        if (width % 8 != 0) return kQbpInvalidPictureSize;
        picture.attributeHeight = int(ratio);
        picture.attributeLess = false;
    }

    QbpBitmap& bitmap = picture.bitmap;
    bitmap.width = int(width - left - right);
    bitmap.height = int(rows.size());
    // All rows share the width W - left - right, so this is the exact pixel count.
    bitmap.ink.resize(std::size_t(bitmap.width) * rows.size());
    auto out = bitmap.ink.begin();
    for (std::string_view row : rows)
        out = std::transform(row.begin(), row.end(), out, [](char c) { return std::uint8_t(c == '1'); });

    picture.attributes = std::move(attributes);
    picture.palette = std::move(palette);
    picture.leftMargin = int(left);
    picture.rightMargin = int(right);
    picture.topMargin = int(top);
    picture.bottomMargin = int(bottom);
    return kQbpOk;
}

int QbpToBitmap(std::span<const std::string_view> lines, PixelImage& target, int& attributeHeight,
                ColourTable* colours)
{
    // An allocation failure anywhere in parsing or colouring becomes kQbpBadContent.
    try {
        QbpPicture picture;
        if (const int status = ParseQbp(lines, picture)) return status;
        ColourTable table = DefaultColourTable();
        // ParseQbp has already refused other non-empty lengths, so a palette is either absent or
        // complete.
        if (picture.palette.size() == 64) {
            TULAColorPalette palette;
            palette.loadFromText(picture.palette);
            table = palette.table();
        }
        // Only opaque pictures with attributes are coloured, which also keeps h non-zero for the
        // divisions below.
        if (picture.attributeLess || picture.HasTransparency()) return kQbpTransparent;

        const QbpBitmap& bitmap = picture.bitmap;
        const int h = picture.attributeHeight;
        const std::size_t columns = std::size_t(bitmap.width / 8);
        // Guards the attribute reads below: the picture needs one byte for each of columns ×
        // (height / h) cells.
        if (picture.attributes.size() < columns * std::size_t(bitmap.height / h)) return kQbpBadContent;

        // The image is built separately and moved in at the end, so target changes only on
        // success.
        PixelImage image(bitmap.width, bitmap.height);
        for (int y = 0; y < bitmap.height; ++y) {
            Rgb* out = image.row(y);
            for (std::size_t c = 0; c < columns; ++c) {
                // Pixel row y reads attribute row y / h; with h 8, row 13 uses attribute row 1.
                const auto attribute =
                    static_cast<std::uint8_t>(picture.attributes[std::size_t(y / h) * columns + c]);
                // Flash never swaps here: the table's own flash group is used.
                const Rgb ink = table[InkIndex(attribute)], paper = table[PaperIndex(attribute)];
                for (std::size_t bit = 0; bit < 8; ++bit) {
                    const std::size_t x = c * 8 + bit;
                    out[x] = bitmap.at(int(x), y) ? ink : paper;
                }
            }
        }
        target = std::move(image);
        attributeHeight = h;
        if (colours) *colours = table;
        return kQbpOk;
    } catch (const std::bad_alloc&) {
        return kQbpBadContent;
    }
}

// The points (8,16) and (0,0) give "(8,16),(0,0)", the form that ParsePositions reads back.
std::string FormatQbmPositions(std::span<const QbpPoint> positions)
{
    std::string text;
    for (const QbpPoint& p : positions) {
        if (!text.empty()) text += ',';
        text += '(' + std::to_string(p.x) + ',' + std::to_string(p.y) + ')';
    }
    return text;
}

int ParseQbm(std::span<const std::string_view> lines, QbpPicture& base, TSpectrumFile* doc,
             std::vector<Tmapelement>* elements, bool drawElements)
{
    // Reset first, so the base starts empty whatever the caller passed.
    base = {};
    try {
        // Allocation failures outside Append's guard, such as while a section is being parsed,
        // become kQbmInternalError.
        return MapParser(base, doc, elements, drawElements).Parse(lines);
    } catch (const std::bad_alloc&) {
        return kQbmInternalError;
    }
}

}  // namespace lumenprobe
