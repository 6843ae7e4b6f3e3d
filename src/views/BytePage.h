// What the "Byte view" page shows for a block: its view bytes as a table of
// rows of 4, 8, 12 or 16 bytes, each row with its address, one cell per byte
// (hexadecimal or decimal) and the bytes as text; and the tab-separated dump
// its copy action puts on the clipboard. Cells are computed when asked for,
// so a list of any length costs nothing until it is drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "document/Settings.h"

namespace lumenprobe {

constexpr int kMinByteColumns = 4;
constexpr int kMaxByteColumns = 16;
constexpr int kByteColumnsStep = 4;
constexpr int kDefaultByteColumns = 8;

// How the bytes are laid out: "ByteViewColumns" bytes a row, the
// "SystemVariablesHexadecimal" number base, and the origin shared with the
// Debug view (-1: unset, which addresses the first byte as 0).
struct ByteLayout {
    int columns = kDefaultByteColumns;
    bool hexadecimal = false;
    std::int64_t origin = -1;
};
ByteLayout ByteLayoutOf(const Settings& settings, std::int64_t origin);

// An address field of the byte and debug views read back: hexadecimal digits
// up to FFFF with the switch on, a decimal number up to 65535 with it off;
// anything else (and an empty text) leaves the address unset.
std::optional<std::uint16_t> ParseAddressField(std::string_view text, bool hexadecimal);

// Digits of a non-negative number in base 16 or 10 (at least 1).
int HexDigitCount(std::uint64_t value);
int DecimalDigitCount(std::uint64_t value);

// The page over bytes it does not own: they must outlive it.
class BytePage {
public:
    BytePage(std::span<const std::uint8_t> bytes, const ByteLayout& layout);

    std::size_t RowCount() const;
    int Columns() const { return columns_; }
    // Bytes in a row: the column count, fewer in a short last row.
    int BytesInRow(std::size_t row) const;

    // The cells of a row (ASCII). Rows beyond the list and byte cells beyond
    // its bytes are empty.
    std::string AddressCell(std::size_t row) const;
    std::string ByteCell(std::size_t row, int column) const;
    std::string TextCell(std::size_t row) const;

    // One line of the copied dump: the address, a TAB, every byte followed
    // by a TAB, blanks for the bytes a short last row lacks, and the text.
    std::string CopyLine(std::size_t row) const;
    // The whole dump: its lines joined by lineEnd, with none after the last
    // (the clipboard's form is CR LF).
    std::string CopyText(std::string_view lineEnd = "\r\n") const;

private:
    std::string Address(std::size_t row, bool padDecimal) const;

    std::span<const std::uint8_t> bytes_;
    int columns_;
    bool hexadecimal_;
    std::uint64_t origin_;
    int addressDigits_;  // of origin + size, in the chosen base
};

}  // namespace lumenprobe
