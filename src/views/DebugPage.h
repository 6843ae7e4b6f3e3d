// What the "Debug view" page shows for a block: its view bytes disassembled
// as Z80 code, one instruction a row with its address, its bytes and its
// text, from an origin address and between Start and Stop; the rules of the
// "Org", "Start" and "Stop" fields; and the tab-separated text the page's copy
// action puts on the clipboard. Only where each instruction begins is kept:
// a row's texts are made when asked for, so a block of any size lists at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/ByteReader.h"
#include "z80/Disassembler.h"

namespace lumenprobe {

// The addresses the debug view lists by; the origin is shared with the byte
// view. -1: unset.
struct DebugRange {
    std::int64_t origin = -1;  // address of the block's first byte
    std::int64_t start = -1;   // first address to list
    std::int64_t stop = -1;    // address after the last byte to list
};

// The part of a block of `size` bytes the range lists: the bytes from `skip`
// up to `end`, the first of them at `firstAddress` (origin + skip, not yet
// taken modulo 65536).
struct DebugSlice {
    std::size_t skip = 0;
    std::size_t end = 0;
    std::int64_t firstAddress = 0;
};
DebugSlice DebugSliceOf(std::size_t size, const DebugRange& range);

// The three address fields ("Org", "Start", "Stop") as texts and the values
// they stand for, with the rules the fields follow when typed in and left.
// The window shows the texts; the byte view's "Address:" field is a second
// view of the origin. Values are parsed as ParseAddressField does.
class DebugAddressFields {
public:
    const std::string& OriginText() const { return originText_; }
    const std::string& StartText() const { return startText_; }
    const std::string& StopText() const { return stopText_; }
    const DebugRange& Range() const { return range_; }
    bool Hexadecimal() const { return hexadecimal_; }

    // Typing in the origin field (or the byte view's copy of it): the text is
    // parsed, and Start and Stop are emptied.
    void OriginChanged(std::string_view text);
    void StartChanged(std::string_view text);
    void StopChanged(std::string_view text);
    // Leaving Start (or Enter in it): a start without an origin becomes the
    // origin too; a start below the origin is raised to it.
    void StartLeft();
    // Leaving Stop: with an origin, a stop is kept within origin .. origin +
    // the block's size.
    void StopLeft(std::size_t blockSize);
    // A block was selected: its address (-1: none) becomes the origin.
    void BlockSelected(std::int64_t address);
    // The number base: when it changes, the fields are written anew in the
    // new form, keeping their values.
    void SetHexadecimal(bool on);

private:
    std::string Format(std::int64_t value) const;

    std::string originText_, startText_, stopText_;
    DebugRange range_;
    bool hexadecimal_ = false;
};

// The text the page's copy action gives for a block's view bytes and a range,
// without keeping rows: what DebugListing::CopyText gives after Refresh.
std::string DebugPageText(std::span<const std::uint8_t> blockBytes, const DebugRange& range, bool hexadecimal,
                          std::string_view lineEnd = "\n");

// One row of the page, each column as shown (Latin-1).
struct DebugRow {
    std::string address;  // four hex digits, or decimal
    std::string bytes;    // "DD 7E 05", or "221 126 5"
    std::string code;     // "LD A,(IX+05h)"
};

// The rows of the page and what they were built from. Refresh keeps the rows
// when the code and the first address are those of the last run.
class DebugListing {
public:
    // Rebuilds for a block's view bytes; an empty block clears the rows.
    // Returns false when the rows were kept as they were.
    bool Refresh(std::span<const std::uint8_t> blockBytes, const DebugRange& range, bool hexadecimal);
    // True when Refresh would keep the rows as they are.
    bool Keeps(std::span<const std::uint8_t> blockBytes, const DebugRange& range, bool hexadecimal) const;
    // No rows; the code of the last run is remembered all the same.
    void Clear() { offsets_.clear(); }

    std::size_t RowCount() const { return offsets_.size(); }
    // The texts of a row, made now; rows beyond the list are empty.
    DebugRow Row(std::size_t row) const;
    // The rows joined as the copy action gives them: the three columns
    // separated by TAB, the rows by lineEnd, with none after the last.
    std::string CopyText(std::string_view lineEnd = "\n") const;

private:
    Bytes code_;                          // the listed bytes of the last run
    std::uint16_t firstAddress_ = 0;
    bool hexadecimal_ = false;
    std::vector<std::uint32_t> offsets_;  // where each row's instruction starts in code_
    mutable Tz80assembler disassembler_;
};

}  // namespace lumenprobe
