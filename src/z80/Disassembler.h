// The Z80 disassembler: one line of Zilog mnemonics per instruction, numbers
// in hexadecimal ("4000h", "FEh", "(IX+05h)") or decimal. Every opcode of the
// unprefixed, CB, ED, DD/FD and DDCB/FDCB groups is decoded from its bit
// fields x, y, z, p and q through a table of decode records per group; the
// undocumented instructions end in "*". Bytes that form no instruction, and
// instructions cut short by the end of the code, come out as "DEFB".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace lumenprobe {

// What an operand hole of a record's text is filled with; the numbers are
// the record tables' own.
enum Z80Operand : std::uint8_t {
    kNoOperand = 0,
    kCallTarget = 1,         // nn, two bytes low first, 16-bit form
    kJumpTarget = 2,         // nn
    kDataAddress = 3,        // nn
    kRelativeTarget = 4,     // d: the instruction's address + 2 + d
    kImmediate = 5,          // n, 8-bit form
    kCondition = 6,          // cc[y]
    kJrCondition = 7,        // cc[y - 4]: NZ, Z, NC, C
    kPair = 8,               // rp[p], HL as IX under an index prefix
    kPair2 = 9,              // rp2[p], the same
    kRegisterY = 10,         // r[y], H and L as IXH and IXL under an index prefix
    kPlainRegisterY = 11,    // r[y]
    kRegisterZ = 12,         // r[z], as kRegisterY
    kPlainRegisterZ = 13,    // r[z]
    kBitNumber = 14,         // y as one decimal digit
    kRestart = 15,           // y * 8, 8-bit form
    kInterruptMode = 16,     // im[y]
    kDisplacement = 17,      // d, one signed byte read here
    kGivenDisplacement = 18, // d of DDCB/FDCB, read before the opcode
};

// One decode record: the opcode's x must equal `x`, and its y, p, q and z
// must lie in the sets (bit i set: value i allowed; an empty set allows any).
// The text holds one "%s" per operand, in operand order.
struct Tz80decode {
    const char* text;
    std::uint8_t x;
    std::uint8_t ySet, pSet, qSet, zSet;
    std::array<Z80Operand, 3> operands;
};

class Tz80assembler {
public:
    // The address of the next instruction, taken modulo 65536.
    void SetCodeAddress(std::int64_t address);
    std::uint16_t CodeAddress() const { return address_; }
    // The bytes to decode from their start. They are not copied: they must
    // outlive their use here.
    void SetCode(std::span<const std::uint8_t> code);
    void SetHexadecimal(bool on) { hexadecimal_ = on; }
    bool Hexadecimal() const { return hexadecimal_; }

    // Decodes one instruction at the read position into `text` (Latin-1:
    // "EX AF,AF" ends in the acute accent 0xB4). False when no byte is left.
    bool DisassembleNext(std::string& text);
    // The same without building the text: how far the instruction reaches.
    bool SkipNext();
    // The bytes the last DisassembleNext or SkipNext consumed.
    std::span<const std::uint8_t> InstructionBytes() const { return code_.subspan(start_, position_ - start_); }
    // Moves the address on by those bytes (modulo 65536).
    void NextInstruction() { address_ = std::uint16_t(address_ + (position_ - start_)); }
    // Set when an operand's bytes ran out; the run ends with that instruction.
    bool OutOfData() const { return outOfData_; }
    // The read position in the code.
    std::size_t Position() const { return position_; }

private:
    bool Decode(std::string* text);

    std::span<const std::uint8_t> code_;
    std::size_t position_ = 0;
    std::size_t start_ = 0;
    std::uint16_t address_ = 0;
    bool hexadecimal_ = false;
    bool outOfData_ = false;
};

}  // namespace lumenprobe
