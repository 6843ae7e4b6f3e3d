/*
 * Shows a span of bytes as rows of a fixed column count, computing each cell from its row and
 * column when asked, so nothing is kept per row. The layout comes from the settings, with a column
 * count other than 4, 8, 12 or 16 falling back to 8. Each row's address is the origin plus its
 * offset, written with as many digits as the address after the last byte needs. CopyLine builds a
 * dump line from the same cells, padded so the columns line up, and CopyText joins the lines.
 */
#include "views/BytePage.h"

#include <algorithm>

namespace lumenprobe {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr std::uint8_t kFirstPrintable = 32, kLastPrintable = 126;
constexpr int kDecimalByteWidth = 3;  // "255"

// Digits of value in base, zero-padded on the left to `digits`.
std::string Digits(std::uint64_t value, unsigned base, int digits)
{
    // Digits come least significant first and the zeros are appended before the text is reversed,
    // so they end up leading: Digits(42, 16, 4) builds "A2", then "A200", then "002A". The
    // do-while gives "0" for zero.
    std::string text;
    do {
        text += kHexDigits[value % base];
        value /= base;
    } while (value != 0);
    if (int(text.size()) < digits) text.append(std::size_t(digits) - text.size(), '0');
    std::reverse(text.begin(), text.end());
    return text;
}

int DigitCount(std::uint64_t value, unsigned base)
{
    int digits = 1;
    while (value >= base) {
        value /= base;
        ++digits;
    }
    return digits;
}

bool IsColumnCount(std::int64_t columns)
{
    return columns >= kMinByteColumns && columns <= kMaxByteColumns && columns % kByteColumnsStep == 0;
}

}  // namespace

int HexDigitCount(std::uint64_t value) { return DigitCount(value, 16); }
int DecimalDigitCount(std::uint64_t value) { return DigitCount(value, 10); }

ByteLayout ByteLayoutOf(const Settings& settings, std::int64_t origin)
{
    ByteLayout layout;
    const std::int64_t columns = settings.Integer("ByteViewColumns");
    layout.columns = IsColumnCount(columns) ? int(columns) : kDefaultByteColumns;
    layout.hexadecimal = settings.Boolean("SystemVariablesHexadecimal");
    layout.origin = origin;
    return layout;
}

std::optional<std::uint16_t> ParseAddressField(std::string_view text, bool hexadecimal)
{
    const unsigned base = hexadecimal ? 16 : 10;
    if (text.empty()) return std::nullopt;
    std::uint32_t value = 0;
    // Leading zeros are accepted in any number; signs, blanks and a "0x" prefix are not.
    for (char c : text) {
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = unsigned(c - '0');
        else if (hexadecimal && c >= 'A' && c <= 'F')
            digit = unsigned(c - 'A' + 10);
        else if (hexadecimal && c >= 'a' && c <= 'f')
            digit = unsigned(c - 'a' + 10);
        else
            return std::nullopt;
        value = value * base + digit;
        if (value > 0xFFFF) return std::nullopt;  // also keeps the sum from overflowing
    }
    return std::uint16_t(value);
}

BytePage::BytePage(std::span<const std::uint8_t> bytes, const ByteLayout& layout)
    : bytes_(bytes),
      columns_(IsColumnCount(layout.columns) ? layout.columns : kDefaultByteColumns),
      hexadecimal_(layout.hexadecimal),
      origin_(layout.origin < 0 ? 0 : std::uint64_t(layout.origin))
{
    // Wide enough for the address after the last byte, so the addresses of a
    // block that runs past 65535 get a fifth digit rather than wrap.
    const std::uint64_t end = origin_ + bytes_.size();
    // Example: origin 65530 and 16 bytes end at 65546, which takes five digits in decimal and five
    // in hex (1000A).
    addressDigits_ = hexadecimal_ ? HexDigitCount(end) : DecimalDigitCount(end);
}

// Rounded up: 20 bytes in rows of 8 make 3 rows, the last holding 4; no bytes make no rows.
std::size_t BytePage::RowCount() const { return (bytes_.size() + std::size_t(columns_) - 1) / std::size_t(columns_); }

int BytePage::BytesInRow(std::size_t row) const
{
    if (row >= RowCount()) return 0;
    return int(std::min(bytes_.size() - row * std::size_t(columns_), std::size_t(columns_)));
}

std::string BytePage::Address(std::size_t row, bool padDecimal) const
{
    const std::uint64_t address = origin_ + row * std::uint64_t(columns_);
    if (hexadecimal_) return Digits(address, 16, addressDigits_);
    // Decimal addresses are not zero-padded; in copied lines they are padded on the right with
    // blanks to the widest address, so 80 with five digits becomes "80   ".
    std::string text = Digits(address, 10, 1);
    if (padDecimal && int(text.size()) < addressDigits_) text.append(std::size_t(addressDigits_) - text.size(), ' ');
    return text;
}

std::string BytePage::AddressCell(std::size_t row) const { return row < RowCount() ? Address(row, false) : ""; }

std::string BytePage::ByteCell(std::size_t row, int column) const
{
    if (column < 0 || column >= BytesInRow(row)) return {};
    const std::uint8_t byte = bytes_[row * std::size_t(columns_) + std::size_t(column)];
    // Hex bytes always take two digits, decimal ones only as many as they need: 7 is "07" or "7".
    return hexadecimal_ ? Digits(byte, 16, 2) : Digits(byte, 10, 1);
}

std::string BytePage::TextCell(std::size_t row) const
{
    const int count = BytesInRow(row);
    std::string text(std::size_t(count), '.');
    for (int k = 0; k < count; ++k) {
        const std::uint8_t byte = bytes_[row * std::size_t(columns_) + std::size_t(k)];
        if (byte >= kFirstPrintable && byte <= kLastPrintable) text[std::size_t(k)] = char(byte);
    }
    return text;
}

std::string BytePage::CopyLine(std::size_t row) const
{
    if (row >= RowCount()) return {};
    const int count = BytesInRow(row);
    const std::size_t cellWidth = hexadecimal_ ? 2 : kDecimalByteWidth;
    std::string line = Address(row, true);
    line += '\t';
    for (int k = 0; k < columns_; ++k) {
        std::string cell = k < count ? ByteCell(row, k) : std::string();
        // Each cell is padded to the widest byte in the base, and the missing bytes of a short
        // last row become blank cells, so the TABs and the text line up with those of full rows.
        cell.resize(cellWidth, ' ');
        line += cell;
        line += '\t';
    }
    line += TextCell(row);
    return line;
}

std::string BytePage::CopyText(std::string_view lineEnd) const
{
    std::string text;
    const std::size_t rows = RowCount();
    if (rows == 0) return text;
    // A line: the address and its TAB, four characters a byte cell, one a text character.
    text.reserve(rows * (std::size_t(addressDigits_) + 1 + std::size_t(columns_) * 5 + lineEnd.size()));
    for (std::size_t row = 0; row < rows; ++row) {
        if (row > 0) text += lineEnd;
        text += CopyLine(row);
    }
    return text;
}

}  // namespace lumenprobe
