/*
 * Turns a block's kind template and values into the captioned lines of the info list.
 * BlockItemsText walks the template, filling each specifier with the next value and marking item
 * breaks with character code 1. ListBlockParameters splits that text at the marks into caption and
 * value entries and appends the numeric parameters after them. ListDocumentRow feeds it from a
 * document row, BuildBlockInfoPage also lists the rows of a meta block read as a document of its
 * own, and BuildBlockInfoPageFromRowText feeds it from one row text.
 */
#include "views/BlockInfoPage.h"

#include <algorithm>

#include "document/BlockKinds.h"
#include "document/ByteReader.h"
#include "document/MetaFile.h"

namespace lumenprobe {

namespace {

constexpr char kItemSeparator = '\1';
// The lengths are given so the NUL counts as a character; without them each view would end at it.
constexpr std::string_view kTemplateBreaks("\0,;", 3);
constexpr std::string_view kLiteralEnds("\0%,;", 4);
// A specifier runs from "%" to the first of these letters, so a width between them, as in "%4d",
// is passed over.
constexpr std::string_view kSpecifierEnds = "dsx";

// Blanks, and the control characters that include the item separator: a
// name indented with blanks, or split off at its leading double blank, loses
// them all.
bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsTrimmed(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsTrimmed(text.back())) text.remove_suffix(1);
    return text;
}

// The register rows put two blanks between their fields and use neither
// "," nor ";": the first blank of each pair becomes a break.
std::string WithBreaksAtDoubleBlanks(std::string_view pattern)
{
    std::string out(pattern);
    // A template that has "," or ";" keeps its double blanks as text. Each pair is marked once:
    // four blanks become "; ; ", three become ";  ".
    if (pattern.find_first_of(",;") != std::string_view::npos) return out;
    for (std::size_t i = 0; i + 1 < out.size(); ++i)
        if (out[i] == ' ' && out[i + 1] == ' ') out[i++] = ';';
    return out;
}

void Add(BlockInfoList& list, std::string caption, std::string value, int iconKind = -1)
{
    list.push_back({std::move(caption), std::move(value), iconKind});
}

// The pause as the list shows it: milliseconds in decimal, none when unset.
std::string PauseText(std::int64_t pauseMs) { return pauseMs < 0 ? std::string() : std::to_string(pauseMs); }

}  // namespace

std::string BlockItemsText(std::string_view pattern, const std::vector<std::string>& values)
{
    const std::string walked = WithBreaksAtDoubleBlanks(pattern);
    const std::string_view p(walked);
    std::string text;
    std::size_t next = 0;  // the next value to use
    std::size_t i = 0;
    // Example: "Name: %s,Start: %d" with the one value "GAME" gives "Name: GAME", a code 1 break
    // and "Start: ", which the final trim turns into "Name: GAME" break "Start:".
    while (i < p.size()) {
        const char c = p[i];
        if (kTemplateBreaks.find(c) != std::string_view::npos) {
            text += kItemSeparator;
            ++i;
        } else if (c == '%') {
            const std::size_t last = p.find_first_of(kSpecifierEnds, i + 1);
            // A "%" with no d, s or x after it takes the rest of the pattern.
            i = last == std::string_view::npos ? p.size() : last + 1;
            // A row scanned from a text that holds fewer values shows the rest empty.
            if (next < values.size()) text += values[next];
            ++next;
        } else {
            // c is neither a break nor "%", so end lies past i and the walk always moves on.
            const std::size_t end = std::min(p.find_first_of(kLiteralEnds, i), p.size());
            text += p.substr(i, end - i);
            i = end;
        }
    }
    // The trim also drops separators at either end, so an empty first or last item vanishes, while
    // empty items between others stay.
    return std::string(Trim(text));
}

void ListBlockParameters(BlockInfoList& list, int kind, const std::vector<std::string>& values,
                         std::string_view crcText, std::string_view pauseText, std::int64_t expand,
                         std::int64_t skip, std::int64_t address, std::int64_t length)
{
    const std::string items = BlockItemsText(KindTemplate(kind), values);
    std::string_view rest(items);
    bool first = true;
    while (!items.empty()) {
        const std::size_t end = rest.find(kItemSeparator);
        std::string_view item = Trim(rest.substr(0, end));
        if (!item.empty() && item.front() == '-') item = Trim(item.substr(1));
        const int icon = first ? kind : -1;
        const std::size_t colon = item.find(':');
        // An item without a colon becomes the block name when it is first and a bare value
        // otherwise; with a colon, the caption is the text up to and including the first colon and
        // the value the rest, both trimmed.
        if (colon == std::string_view::npos)
            Add(list, first ? "Block name:" : "Value:", std::string(item), icon);
        else
            Add(list, std::string(Trim(item.substr(0, colon + 1))), std::string(Trim(item.substr(colon + 1))), icon);
        first = false;
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    if (length > 0) Add(list, "Block length:", std::to_string(length));
    if (address >= 0) Add(list, "Start address:", std::to_string(address));
    if (skip > 0) Add(list, "Skip value:", std::to_string(skip));
    if (expand >= 0) Add(list, "Expand value:", std::to_string(expand));
    if (!pauseText.empty()) Add(list, "Pause after block:", std::string(pauseText));
    if (!crcText.empty()) Add(list, "Block checksum:", std::string(crcText));
}

ListedRow ListDocumentRow(BlockInfoList& list, const TSpectrumFile& doc, int index)
{
    ListedRow listed;
    BlockInfo info;
    if (!doc.GetBlockInfo(index, 0, info)) return listed;
    ListBlockParameters(list, info.kind, info.values, doc.GetCRC(index), PauseText(info.pauseMs),
                        doc.GetExpand(index), doc.GetSkip(index), doc.GetAddress(index, false), info.length);
    listed.kind = info.kind;
    listed.length = info.length;
    listed.data = info.data;
    return listed;
}

BlockInfoList BuildBlockInfoPage(const TSpectrumFile& doc, int selectedRow)
{
    BlockInfoList list;
    if (selectedRow < 0 || selectedRow >= doc.BlockCount()) return list;
    const ListedRow row = ListDocumentRow(list, doc, selectedRow);
    // Only a meta block with a positive length and some data is opened further; every other row
    // ends with its own entries.
    if (row.kind != metablock || row.length <= 0 || row.data.empty()) return list;
    // The blocks inside are listed one level deep: a meta block among them
    // shows only its own entries.
    TSpectrumFile contents;
    // The sub-blocks are read into a document of their own; when reading fails, the list keeps the
    // meta block's own entries and nothing more.
    if (ReadMetaFile(contents, ByteReader(row.data), "", false, std::int64_t(row.data.size())) != kMetaOk)
        return list;
    Add(list, "Count of sub-blocks:", std::to_string(contents.BlockCount()));
    for (int i = 0; i < contents.BlockCount(); ++i) {
        Add(list, "---------- Block " + std::to_string(i + 1), "");
        ListDocumentRow(list, contents, i);
    }
    return list;
}

BlockInfoList BuildBlockInfoPageFromRowText(std::string_view rowText)
{
    BlockInfoList list;
    TSpectrumFile row;
    row.AddRowText(rowText, {});
    int kind = 0;
    std::vector<std::string> values;
    if (!row.GetValues(0, kind, values)) return list;
    // A column that is empty or not a number gives `absent`, chosen to fail the tests in
    // ListBlockParameters, so that parameter is left out: -1 for expand and address, 0 for skip
    // and length.
    const auto column = [&row](Column c, std::int64_t absent) {
        return ParseInteger(row.GetColumnText(0, c)).value_or(absent);
    };
    ListBlockParameters(list, kind, values, row.GetCRC(0), row.GetPauseText(0), column(Column::Expand, -1),
                        column(Column::Skip, 0), column(Column::Address, -1), column(Column::Length, 0));
    return list;
}

std::string BlockInfoPageText(const BlockInfoList& list)
{
    std::string text;
    for (const BlockInfoEntry& entry : list) text += entry.caption + '\t' + entry.value + '\n';
    return text;
}

}  // namespace lumenprobe
