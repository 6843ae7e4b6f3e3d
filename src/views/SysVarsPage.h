// What the "Sys vars" page shows for a block: one row per system variable of
// a 438-byte system variables block (5B00h to 5CB5h, the 128K area and the
// 48K one), with its address, size, name and decoded value. The table of the
// variables lives here. The page and the command-line tool both print this.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "document/Settings.h"
#include "document/ViewRouting.h"

namespace lumenprobe {

// How the bytes of a variable are shown; the codes are the table's own (5 is
// not used).
enum class SysVarFormat : std::uint8_t {
    Unused = 0,    // an empty value
    Bytes = 1,     // decimal, or two hex digits
    Words = 2,     // little-endian words, decimal or four hex digits
    Bits = 3,      // "BIN 01000000" per byte
    Point = 4,     // "POINT (x,y)": the bytes in stored order
    At = 6,        // "AT (line,column)": the bytes in reverse order
    Numbers = 7,   // five-byte Spectrum numbers
    Time = 8,      // "TIME: " and a 24-bit count
    Key = 9,       // "<enter>", "<A>"
    Chars = 10,    // "A" in quotes, or " CHR$ 0"
    Routine = 11,  // "ROUTINE: " and the bytes
    Buffer = 12,   // "BUFFER: " alone
};

// One entry of the table. Entries follow each other without gaps from 5B00h.
struct sysvarrec {
    std::uint8_t size;  // bytes
    SysVarFormat format;
    const char* name;
};

constexpr std::uint16_t kSysVarsAddress = 0x5B00;  // 23296
constexpr std::size_t kSysVarsBytes = 438;        // up to 5CB5h
constexpr std::size_t kSysVarCount = 102;

const std::array<sysvarrec, kSysVarCount>& SysVarTable();
// The address of entry `index`: 5B00h plus the sizes before it.
std::uint16_t SysVarAddress(std::size_t index);

// The value text of a variable of `size` bytes whose bytes start at
// `bytes[0]`. Elements the bytes do not hold in full are left out.
// Hexadecimal changes bytes, words and routines only (upper-case digits).
std::string FormatSysVar(bool hexadecimal, std::span<const std::uint8_t> bytes, std::size_t size,
                         SysVarFormat format);

// One row of the page, each column as shown (Latin-1).
struct SysVarRow {
    std::string address;  // "%5d", or four hex digits
    std::string size;
    std::string name;
    std::string value;
};

// The rows for a shown block: the whole table for a system variables block
// of exactly 438 bytes, none for anything else. "SystemVariablesHexadecimal"
// chooses the number base.
std::vector<SysVarRow> BuildSysVarsPage(const BlockView& view, const Settings& settings);

// The rows as the command-line tool prints them: the four columns joined by
// TAB, one line each, every line ending in "\n" (Latin-1).
std::string SysVarsPageText(const std::vector<SysVarRow>& rows);

}  // namespace lumenprobe
