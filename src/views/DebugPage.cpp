/*
 * Lists a block's bytes as instructions between an origin, a start and a stop address.
 * DebugAddressFields keeps the three field texts with the values read from them, and clamps start
 * and stop when their field is left; DebugSliceOf turns those values into the part of the block to
 * list. DebugListing stores only the offset where each instruction begins and decodes a row again
 * when it is asked for, rebuilding the offsets only when the listed bytes, the first address or
 * the base change. The copy text comes from one pass over the code, the same pass DebugPageText
 * makes with its own disassembler.
 */
#include "views/DebugPage.h"

#include <algorithm>
#include <string>

#include "document/ViewRouting.h"
#include "views/BytePage.h"

namespace lumenprobe {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

std::int64_t ParsedOrUnset(std::string_view text, bool hexadecimal)
{
    const auto value = ParseAddressField(text, hexadecimal);
    return value ? std::int64_t(*value) : -1;
}

// An address as the list shows it: four hex digits or decimal.
void AppendAddress(std::string& out, unsigned address, bool hexadecimal)
{
    if (hexadecimal) {
        // Hex addresses always take exactly four digits, showing only the low 16 bits; decimal
        // ones are unpadded.
        for (int shift = 12; shift >= 0; shift -= 4) out += kHexDigits[address >> shift & 15];
        return;
    }
    out += std::to_string(address);
}

// The bytes of an instruction: two hex digits each, or decimal, one space apart.
void AppendBytes(std::string& out, std::span<const std::uint8_t> bytes, bool hexadecimal)
{
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i) out += ' ';
        if (hexadecimal) {
            out += kHexDigits[bytes[i] >> 4];
            out += kHexDigits[bytes[i] & 15];
        } else {
            const unsigned b = bytes[i];
            if (b >= 100) out += char('0' + b / 100);
            if (b >= 10) out += char('0' + b / 10 % 10);
            out += char('0' + b % 10);
        }
    }
}

// The rows of the code from `first` on, as the copy action joins them. One
// run through the code, as the rows are found.
std::string CopiedRows(Tz80assembler& z80, std::span<const std::uint8_t> code, std::uint16_t first,
                       bool hexadecimal, std::string_view lineEnd)
{
    std::string text, instruction;
    // About seven characters a byte of real code.
    text.reserve(code.size() * 8);
    z80.SetCode(code);
    z80.SetCodeAddress(first);
    z80.SetHexadecimal(hexadecimal);
    for (bool firstRow = true; z80.DisassembleNext(instruction); firstRow = false) {
        if (!firstRow) text += lineEnd;
        // The address and bytes are read after DisassembleNext and before NextInstruction, so they
        // belong to the row just decoded.
        AppendAddress(text, z80.CodeAddress(), hexadecimal);
        text += '\t';
        AppendBytes(text, z80.InstructionBytes(), hexadecimal);
        text += '\t';
        text += instruction;
        z80.NextInstruction();
    }
    return text;
}

}  // namespace

DebugSlice DebugSliceOf(std::size_t size, const DebugRange& range)
{
    // Start and stop are relative to the origin, and an unset origin counts as 0. Example: origin
    // 32768, start 32800, stop 40000 and 1000 bytes give skip 32, end 1000 and first address
    // 32800.
    const std::int64_t origin = range.origin < 0 ? 0 : range.origin;
    const auto within = [size](std::int64_t value) {
        return std::size_t(std::clamp<std::int64_t>(value, 0, std::int64_t(size)));
    };
    DebugSlice slice;
    // An unset start lists from the first byte and an unset stop to the last; a value below the
    // origin clamps to 0 and one beyond the block to its size.
    slice.skip = range.start < 0 ? 0 : within(range.start - origin);
    slice.end = range.stop < 0 ? size : within(range.stop - origin);
    slice.firstAddress = origin + std::int64_t(slice.skip);
    return slice;
}

namespace {

// The listed bytes of a block and the address of the first of them.
std::span<const std::uint8_t> ListedCode(std::span<const std::uint8_t> blockBytes, const DebugRange& range,
                                         std::uint16_t& firstAddress)
{
    const DebugSlice slice = DebugSliceOf(blockBytes.size(), range);
    // Only the low 16 bits are kept, to fit the 16-bit first address the listing stores.
    firstAddress = std::uint16_t(std::uint64_t(slice.firstAddress) & 0xFFFF);
    // A stop before the start gives an end below skip; taking the larger of the two turns that
    // into an empty span rather than a wrapped length.
    return blockBytes.subspan(slice.skip, std::max(slice.end, slice.skip) - slice.skip);
}

}  // namespace

// ---------------------------------------------------------------- fields

std::string DebugAddressFields::Format(std::int64_t value) const { return OriginEditText(value, hexadecimal_); }

void DebugAddressFields::OriginChanged(std::string_view text)
{
    originText_ = text;
    range_.origin = ParsedOrUnset(text, hexadecimal_);
    // Start and stop are relative to the origin, so a new origin empties both fields and unsets
    // their values.
    startText_.clear();
    stopText_.clear();
    range_.start = range_.stop = -1;
}

void DebugAddressFields::StartChanged(std::string_view text)
{
    startText_ = text;
    range_.start = ParsedOrUnset(text, hexadecimal_);
}

void DebugAddressFields::StopChanged(std::string_view text)
{
    stopText_ = text;
    range_.stop = ParsedOrUnset(text, hexadecimal_);
}

void DebugAddressFields::StartLeft()
{
    const std::int64_t start = range_.start;
    if (start < 0) return;
    // With no origin yet, the start address becomes the origin as well, and Start is filled in
    // again after OriginChanged has emptied it.
    if (range_.origin < 0) {
        OriginChanged(Format(start));  // which empties Start and Stop
        StartChanged(Format(start));
    }
    // A start below the origin is raised to it: origin 32768 with start 100 makes the start 32768.
    if (range_.start < range_.origin) StartChanged(Format(range_.origin));
}

void DebugAddressFields::StopLeft(std::size_t blockSize)
{
    if (range_.stop < 0 || range_.origin < 0) return;
    // last is the address after the block's final byte, the same end DebugSliceOf clamps to:
    // origin 32768 and 1000 bytes give 33768, so a stop of 40000 becomes 33768.
    const std::int64_t last = range_.origin + std::int64_t(blockSize);
    if (range_.stop < range_.origin)
        StopChanged(Format(range_.origin));
    else if (range_.stop > last)
        StopChanged(Format(last));
}

void DebugAddressFields::BlockSelected(std::int64_t address) { OriginChanged(Format(address)); }

void DebugAddressFields::SetHexadecimal(bool on)
{
    if (on == hexadecimal_) return;
    hexadecimal_ = on;
    // Unset fields come out empty, so every text stays what its value reads as.
    originText_ = Format(range_.origin);
    startText_ = Format(range_.start);
    stopText_ = Format(range_.stop);
}

// ---------------------------------------------------------------- listing

bool DebugListing::Keeps(std::span<const std::uint8_t> blockBytes, const DebugRange& range, bool hexadecimal) const
{
    // The rows stand only while there are some: an empty list (a block
    // without bytes was shown in between) is always built anew.
    if (blockBytes.empty() || offsets_.empty()) return false;
    std::uint16_t first = 0;
    const auto code = ListedCode(blockBytes, range, first);
    return first == firstAddress_ && hexadecimal == hexadecimal_ && std::ranges::equal(code, code_);
}

bool DebugListing::Refresh(std::span<const std::uint8_t> blockBytes, const DebugRange& range, bool hexadecimal)
{
    // Refresh returns true whenever the rows changed, whether cleared or rebuilt, and false when
    // they were kept.
    if (blockBytes.empty()) {
        Clear();
        return true;
    }
    if (Keeps(blockBytes, range, hexadecimal)) return false;
    std::uint16_t first = 0;
    const auto code = ListedCode(blockBytes, range, first);
    code_.assign(code.begin(), code.end());
    firstAddress_ = first;
    hexadecimal_ = hexadecimal;
    offsets_.clear();
    // Instructions are two bytes long on average in real code.
    offsets_.reserve(code_.size() / 2 + 1);
    disassembler_.SetCode(code_);
    while (true) {
        // The position is taken before SkipNext, so each stored offset is where an instruction
        // starts; the walk ends when SkipNext returns false.
        const std::size_t offset = disassembler_.Position();
        if (!disassembler_.SkipNext()) break;
        offsets_.push_back(std::uint32_t(offset));
    }
    return true;
}

DebugRow DebugListing::Row(std::size_t row) const
{
    DebugRow out;
    if (row >= offsets_.size()) return out;
    const std::size_t offset = offsets_[row];
    // Decoding starts at the row's own offset, and its address is the first address plus that
    // offset.
    disassembler_.SetCode(std::span<const std::uint8_t>(code_).subspan(offset));
    disassembler_.SetCodeAddress(firstAddress_ + std::int64_t(offset));
    disassembler_.SetHexadecimal(hexadecimal_);
    disassembler_.DisassembleNext(out.code);
    AppendAddress(out.address, disassembler_.CodeAddress(), hexadecimal_);
    AppendBytes(out.bytes, disassembler_.InstructionBytes(), hexadecimal_);
    return out;
}

std::string DebugListing::CopyText(std::string_view lineEnd) const
{
    if (offsets_.empty()) return {};
    // The whole copy comes from one pass over the stored code, not from a decode per row.
    return CopiedRows(disassembler_, code_, firstAddress_, hexadecimal_, lineEnd);
}

std::string DebugPageText(std::span<const std::uint8_t> blockBytes, const DebugRange& range, bool hexadecimal,
                          std::string_view lineEnd)
{
    std::uint16_t first = 0;
    const auto code = ListedCode(blockBytes, range, first);
    Tz80assembler z80;
    return CopiedRows(z80, code, first, hexadecimal, lineEnd);
}

}  // namespace lumenprobe
