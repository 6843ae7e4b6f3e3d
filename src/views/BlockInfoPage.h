// What the "Block info" page lists for a block: its name and every parameter
// its kind's template holds, each with its caption, then its length, address,
// skip and expand values, pause and checksum; for a meta block also the
// blocks inside it. The page and the command-line tool both print this.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/SpectrumFile.h"

namespace lumenprobe {

// One line of the list (Latin-1 texts).
struct BlockInfoEntry {
    std::string caption;
    std::string value;
    int iconKind = -1;  // the block kind whose icon the line shows; -1: none
};
using BlockInfoList = std::vector<BlockInfoEntry>;

// The template walked into the block's items: specifiers take the values in
// order (an empty text for each the list lacks), and NUL, "," and ";" end an
// item. A template without "," or ";" splits at its double blanks instead.
// The items are joined with the character code 1 and trimmed.
std::string BlockItemsText(std::string_view pattern, const std::vector<std::string>& values);

// Appends the entries of one block: its items, then length (when above 0),
// address (when 0 or more), skip (when above 0), expand (when 0 or more),
// pause and checksum (when not empty).
void ListBlockParameters(BlockInfoList& list, int kind, const std::vector<std::string>& values,
                         std::string_view crcText, std::string_view pauseText, std::int64_t expand,
                         std::int64_t skip, std::int64_t address, std::int64_t length);

// Appends the entries of a document row. Kind 0 when its values cannot be
// read, and then nothing is added.
struct ListedRow {
    int kind = 0;
    std::int64_t length = 0;
    std::span<const std::uint8_t> data;
};
ListedRow ListDocumentRow(BlockInfoList& list, const TSpectrumFile& doc, int index);

// The page for the selected row (none when it is outside the list); a meta
// block also lists the blocks it holds when its data reads as a meta file.
BlockInfoList BuildBlockInfoPage(const TSpectrumFile& doc, int selectedRow);

// The page for a block handed over as a row text (ten NUL-separated
// columns); empty when its kind and values cannot be read.
BlockInfoList BuildBlockInfoPageFromRowText(std::string_view rowText);

// The list as the command-line tool prints it: caption, TAB and value, one
// line each, every line ending in "\n" (Latin-1).
std::string BlockInfoPageText(const BlockInfoList& list);

}  // namespace lumenprobe
