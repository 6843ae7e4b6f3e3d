// The Z80 disassembler and the Debug view's rows. The first two bytes are the
// origin (low byte first); the rest is the code. Every instruction must take
// one to four bytes, all of them together the whole code, and every line must
// be well formed: a mnemonic, a space and operands of registers, numbers in
// the chosen form and punctuation, "*" only at the end. The page's rows, made
// one at a time, must equal its copied text.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "views/DebugPage.h"
#include "z80/Disassembler.h"

using namespace lumenprobe;

namespace {

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

// "DEFB" and one to four numbers; or a mnemonic and its operands.
bool WellFormed(std::string_view text, bool hexadecimal, std::size_t bytes)
{
    if (text.empty()) return false;
    if (text.find('*') != std::string_view::npos && text.find('*') != text.size() - 1) return false;
    if (text.back() == '*') text.remove_suffix(1);
    const auto space = text.find(' ');
    const std::string_view mnemonic = text.substr(0, space);
    if (mnemonic.empty()) return false;
    for (char c : mnemonic)
        if (!IsUpper(c)) return false;
    if (space == std::string_view::npos) return true;
    const std::string_view operands = text.substr(space + 1);
    if (operands.empty()) return false;
    std::size_t numbers = 0;
    for (std::size_t i = 0; i < operands.size();) {
        const char c = operands[i];
        if (c == ',' || c == '(' || c == ')' || c == '+' || c == '-' || c == '\xB4') {
            ++i;
            continue;
        }
        // A word: a register, a condition, or a number.
        std::size_t end = i;
        while (end < operands.size() && (IsUpper(operands[end]) || IsDigit(operands[end]) || operands[end] == 'h'))
            ++end;
        if (end == i) return false;
        const std::string_view word = operands.substr(i, end - i);
        const bool number = IsDigit(word[0]) || (hexadecimal && word.back() == 'h');
        if (number) {
            ++numbers;
            if (hexadecimal && word.back() == 'h') {
                for (char d : word.substr(0, word.size() - 1))
                    if (!IsHexDigit(d)) return false;
            } else if (hexadecimal) {
                // Only bit numbers, interrupt modes and OUT (C),0 are bare digits.
                if (word.size() != 1) return false;
            } else {
                for (char d : word)
                    if (!IsDigit(d)) return false;
            }
        } else {
            for (char d : word)
                if (!IsUpper(d) && !IsDigit(d)) return false;
        }
        i = end;
    }
    if (mnemonic == "DEFB" && (numbers == 0 || numbers > bytes)) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    const unsigned origin = data[0] | data[1] << 8;
    const std::span<const std::uint8_t> code(data + 2, size - 2);

    for (bool hexadecimal : {true, false}) {
        Tz80assembler z80;
        z80.SetCode(code);
        z80.SetCodeAddress(origin);
        z80.SetHexadecimal(hexadecimal);
        std::size_t consumed = 0;
        unsigned address = origin;
        std::string text;
        while (z80.DisassembleNext(text)) {
            const std::size_t bytes = z80.InstructionBytes().size();
            if (bytes < 1 || bytes > 4 || z80.CodeAddress() != address) std::abort();
            if (!WellFormed(text, hexadecimal, bytes)) std::abort();
            consumed += bytes;
            address = (address + unsigned(bytes)) & 0xFFFF;
            z80.NextInstruction();
        }
        if (consumed != code.size()) std::abort();
    }

    // The page over the same bytes, from a start inside them.
    DebugListing listing;
    const DebugRange range{origin, std::int64_t(origin + size % 7), -1};
    listing.Refresh(code, range, (size & 1) != 0);
    const std::string copied = listing.CopyText("\n");
    std::string rows;
    for (std::size_t i = 0; i < listing.RowCount(); ++i) {
        const DebugRow row = listing.Row(i);
        if (i) rows += '\n';
        rows += row.address + '\t' + row.bytes + '\t' + row.code;
    }
    if (rows != copied) std::abort();
    return 0;
}
