/*
 * Decodes Z80 machine code into Zilog mnemonics one instruction at a time. Each prefix group has a
 * constexpr table of decode records matched on the opcode's x, y, z, p and q fields; FirstMatches
 * turns each table into a 256-entry index of its first matching record at compile time, and
 * static_asserts check coverage and that each text's holes match its operands. Decode reads the
 * prefix bytes, picks the table and record, and its inner decode lambda walks the record text,
 * filling each hole from operand bytes or name tables. SetCode must come first; decoding then
 * advances the shared read position, while start_ marks the last instruction's first byte.
 */
#include "z80/Disassembler.h"

#include <initializer_list>

namespace lumenprobe {

namespace {

// ---------------------------------------------------------------- records

// A set of field values as a bit mask; the empty set allows any value.
constexpr std::uint8_t Set(std::initializer_list<int> values)
{
    // Example: Set({4, 5}) is 0x30. Because a zero mask means any value, Set({}) equals kAny and
    // no set can allow nothing.
    std::uint8_t mask = 0;
    for (int v : values) mask = std::uint8_t(mask | 1u << v);
    return mask;
}
// AllBut(6) is 0xBF: every value from 0 to 7 except 6.
constexpr std::uint8_t AllBut(int value) { return std::uint8_t(0xFF & ~(1u << value)); }
constexpr std::uint8_t kAny = 0;
constexpr std::uint8_t kIndexRegisters = Set({4, 5});  // H and L, that is IXH and IXL

constexpr Tz80decode R(const char* text, std::uint8_t x, std::uint8_t y, std::uint8_t p, std::uint8_t q,
                       std::uint8_t z, Z80Operand a = kNoOperand, Z80Operand b = kNoOperand,
                       Z80Operand c = kNoOperand)
{
    return {text, x, y, p, q, z, {a, b, c}};
}

// Shorthands for the operand kinds in the tables.
constexpr Z80Operand CALL = kCallTarget, JP = kJumpTarget, NN = kDataAddress, E = kRelativeTarget,
                     N = kImmediate, CC = kCondition, JRCC = kJrCondition, RP = kPair, RP2 = kPair2,
                     RY = kRegisterY, PRY = kPlainRegisterY, RZ = kRegisterZ, PRZ = kPlainRegisterZ,
                     BIT = kBitNumber, RST = kRestart, IM = kInterruptMode, D = kDisplacement,
                     GD = kGivenDisplacement;

// No prefix.
constexpr Tz80decode kMainTable[] = {
    R("NOP", 0, Set({0}), kAny, kAny, Set({0})),
    R("EX AF,AF\xB4", 0, Set({1}), kAny, kAny, Set({0})),
    R("DJNZ %s", 0, Set({2}), kAny, kAny, Set({0}), E),
    R("JR %s", 0, Set({3}), kAny, kAny, Set({0}), E),
    R("JR %s,%s", 0, Set({4, 5, 6, 7}), kAny, kAny, Set({0}), JRCC, E),
    R("LD %s,%s", 0, kAny, kAny, Set({0}), Set({1}), RP, NN),
    R("ADD HL,%s", 0, kAny, kAny, Set({1}), Set({1}), RP),
    R("LD (BC),A", 0, kAny, Set({0}), Set({0}), Set({2})),
    R("LD (DE),A", 0, kAny, Set({1}), Set({0}), Set({2})),
    R("LD (%s),HL", 0, kAny, Set({2}), Set({0}), Set({2}), NN),
    R("LD (%s),A", 0, kAny, Set({3}), Set({0}), Set({2}), NN),
    R("LD A,(BC)", 0, kAny, Set({0}), Set({1}), Set({2})),
    R("LD A,(DE)", 0, kAny, Set({1}), Set({1}), Set({2})),
    R("LD HL,(%s)", 0, kAny, Set({2}), Set({1}), Set({2}), NN),
    R("LD A,(%s)", 0, kAny, Set({3}), Set({1}), Set({2}), NN),
    R("INC %s", 0, kAny, kAny, Set({0}), Set({3}), RP),
    R("DEC %s", 0, kAny, kAny, Set({1}), Set({3}), RP),
    R("INC %s", 0, kAny, kAny, kAny, Set({4}), RY),
    R("DEC %s", 0, kAny, kAny, kAny, Set({5}), RY),
    R("LD %s,%s", 0, kAny, kAny, kAny, Set({6}), RY, N),
    R("RLCA", 0, Set({0}), kAny, kAny, Set({7})),
    R("RRCA", 0, Set({1}), kAny, kAny, Set({7})),
    R("RLA", 0, Set({2}), kAny, kAny, Set({7})),
    R("RRA", 0, Set({3}), kAny, kAny, Set({7})),
    R("DAA", 0, Set({4}), kAny, kAny, Set({7})),
    R("CPL", 0, Set({5}), kAny, kAny, Set({7})),
    R("SCF", 0, Set({6}), kAny, kAny, Set({7})),
    R("CCF", 0, Set({7}), kAny, kAny, Set({7})),
    R("HALT", 1, Set({6}), kAny, kAny, Set({6})),
    R("LD %s,%s", 1, kAny, kAny, kAny, kAny, RY, RZ),
    R("ADD A,%s", 2, Set({0}), kAny, kAny, kAny, RZ),
    R("ADC A,%s", 2, Set({1}), kAny, kAny, kAny, RZ),
    R("SUB %s", 2, Set({2}), kAny, kAny, kAny, RZ),
    R("SBC A,%s", 2, Set({3}), kAny, kAny, kAny, RZ),
    R("AND %s", 2, Set({4}), kAny, kAny, kAny, RZ),
    R("XOR %s", 2, Set({5}), kAny, kAny, kAny, RZ),
    R("OR %s", 2, Set({6}), kAny, kAny, kAny, RZ),
    R("CP %s", 2, Set({7}), kAny, kAny, kAny, RZ),
    R("RET %s", 3, kAny, kAny, kAny, Set({0}), CC),
    R("POP %s", 3, kAny, kAny, Set({0}), Set({1}), RP2),
    R("RET", 3, kAny, Set({0}), Set({1}), Set({1})),
    R("EXX", 3, kAny, Set({1}), Set({1}), Set({1})),
    R("JP (HL)", 3, kAny, Set({2}), Set({1}), Set({1})),
    R("LD SP,HL", 3, kAny, Set({3}), Set({1}), Set({1})),
    R("JP %s,%s", 3, kAny, kAny, kAny, Set({2}), CC, JP),
    R("JP %s", 3, Set({0}), kAny, kAny, Set({3}), JP),
    R("CB prefix", 3, Set({1}), kAny, kAny, Set({3})),
    R("OUT (%s),A", 3, Set({2}), kAny, kAny, Set({3}), N),
    R("IN A,(%s)", 3, Set({3}), kAny, kAny, Set({3}), N),
    R("EX (SP),HL", 3, Set({4}), kAny, kAny, Set({3})),
    R("EX DE,HL", 3, Set({5}), kAny, kAny, Set({3})),
    R("DI", 3, Set({6}), kAny, kAny, Set({3})),
    R("EI", 3, Set({7}), kAny, kAny, Set({3})),
    R("CALL %s,%s", 3, kAny, kAny, kAny, Set({4}), CC, CALL),
    R("PUSH %s", 3, kAny, kAny, Set({0}), Set({5}), RP2),
    R("CALL %s", 3, kAny, Set({0}), Set({1}), Set({5}), CALL),
    R("DD prefix", 3, kAny, Set({1}), Set({1}), Set({5})),
    R("ED prefix", 3, kAny, Set({2}), Set({1}), Set({5})),
    R("FD prefix", 3, kAny, Set({3}), Set({1}), Set({5})),
    R("ADD A,%s", 3, Set({0}), kAny, kAny, Set({6}), N),
    R("ADC A,%s", 3, Set({1}), kAny, kAny, Set({6}), N),
    R("SUB %s", 3, Set({2}), kAny, kAny, Set({6}), N),
    R("SBC A,%s", 3, Set({3}), kAny, kAny, Set({6}), N),
    R("AND %s", 3, Set({4}), kAny, kAny, Set({6}), N),
    R("XOR %s", 3, Set({5}), kAny, kAny, Set({6}), N),
    R("OR %s", 3, Set({6}), kAny, kAny, Set({6}), N),
    R("CP %s", 3, Set({7}), kAny, kAny, Set({6}), N),
    R("RST %s", 3, kAny, kAny, kAny, Set({7}), RST),
};

// After DD (IX) or FD (IY: the texts' "IX" becomes "IY"). Opcodes without a
// record here ignore the prefix.
constexpr Tz80decode kIndexTable[] = {
    R("LD IX,%s", 0, kAny, Set({2}), Set({0}), Set({1}), NN),
    R("ADD IX,%s", 0, kAny, kAny, Set({1}), Set({1}), RP),
    R("LD (%s),IX", 0, kAny, Set({2}), Set({0}), Set({2}), NN),
    R("LD IX,(%s)", 0, kAny, Set({2}), Set({1}), Set({2}), NN),
    R("INC IX", 0, kAny, Set({2}), Set({0}), Set({3})),
    R("DEC IX", 0, kAny, Set({2}), Set({1}), Set({3})),
    R("INC (IX%s)", 0, Set({6}), kAny, kAny, Set({4}), D),
    R("DEC (IX%s)", 0, Set({6}), kAny, kAny, Set({5}), D),
    R("LD (IX%s),%s", 0, Set({6}), kAny, kAny, Set({6}), D, N),
    R("INC %s", 0, kIndexRegisters, kAny, kAny, Set({4}), RY),
    R("DEC %s", 0, kIndexRegisters, kAny, kAny, Set({5}), RY),
    R("LD %s,%s", 0, kIndexRegisters, kAny, kAny, Set({6}), RY, N),
    R("LD %s,(IX%s)", 1, AllBut(6), kAny, kAny, Set({6}), PRY, D),
    R("LD (IX%s),%s", 1, Set({6}), kAny, kAny, AllBut(6), D, PRZ),
    R("LD %s,%s", 1, kIndexRegisters, kAny, kAny, AllBut(6), RY, RZ),
    R("LD %s,%s", 1, AllBut(6), kAny, kAny, kIndexRegisters, RY, RZ),
    R("ADD A,(IX%s)", 2, Set({0}), kAny, kAny, Set({6}), D),
    R("ADC A,(IX%s)", 2, Set({1}), kAny, kAny, Set({6}), D),
    R("SUB (IX%s)", 2, Set({2}), kAny, kAny, Set({6}), D),
    R("SBC A,(IX%s)", 2, Set({3}), kAny, kAny, Set({6}), D),
    R("AND (IX%s)", 2, Set({4}), kAny, kAny, Set({6}), D),
    R("XOR (IX%s)", 2, Set({5}), kAny, kAny, Set({6}), D),
    R("OR (IX%s)", 2, Set({6}), kAny, kAny, Set({6}), D),
    R("CP (IX%s)", 2, Set({7}), kAny, kAny, Set({6}), D),
    R("ADD A,%s", 2, Set({0}), kAny, kAny, kIndexRegisters, RZ),
    R("ADC A,%s", 2, Set({1}), kAny, kAny, kIndexRegisters, RZ),
    R("SUB %s", 2, Set({2}), kAny, kAny, kIndexRegisters, RZ),
    R("SBC A,%s", 2, Set({3}), kAny, kAny, kIndexRegisters, RZ),
    R("AND %s", 2, Set({4}), kAny, kAny, kIndexRegisters, RZ),
    R("XOR %s", 2, Set({5}), kAny, kAny, kIndexRegisters, RZ),
    R("OR %s", 2, Set({6}), kAny, kAny, kIndexRegisters, RZ),
    R("CP %s", 2, Set({7}), kAny, kAny, kIndexRegisters, RZ),
    R("POP IX", 3, kAny, Set({2}), Set({0}), Set({1})),
    R("PUSH IX", 3, kAny, Set({2}), Set({0}), Set({5})),
    R("JP (IX)", 3, kAny, Set({2}), Set({1}), Set({1})),
    R("LD SP,IX", 3, kAny, Set({3}), Set({1}), Set({1})),
    R("EX (SP),IX", 3, Set({4}), kAny, kAny, Set({3})),
};

// After CB.
constexpr Tz80decode kCBTable[] = {
    R("RLC %s", 0, Set({0}), kAny, kAny, kAny, PRZ),
    R("RRC %s", 0, Set({1}), kAny, kAny, kAny, PRZ),
    R("RL %s", 0, Set({2}), kAny, kAny, kAny, PRZ),
    R("RR %s", 0, Set({3}), kAny, kAny, kAny, PRZ),
    R("SLA %s", 0, Set({4}), kAny, kAny, kAny, PRZ),
    R("SRA %s", 0, Set({5}), kAny, kAny, kAny, PRZ),
    R("SLL %s*", 0, Set({6}), kAny, kAny, kAny, PRZ),
    R("SRL %s", 0, Set({7}), kAny, kAny, kAny, PRZ),
    R("BIT %s,%s", 1, kAny, kAny, kAny, kAny, BIT, PRZ),
    R("RES %s,%s", 2, kAny, kAny, kAny, kAny, BIT, PRZ),
    R("SET %s,%s", 3, kAny, kAny, kAny, kAny, BIT, PRZ),
};

// After DD CB d or FD CB d. Every opcode but the (IX+d) ones also copies the
// result into a register, which no manual documents.
constexpr Tz80decode kIndexCBTable[] = {
    R("RLC (IX%s)", 0, Set({0}), kAny, kAny, Set({6}), GD),
    R("RRC (IX%s)", 0, Set({1}), kAny, kAny, Set({6}), GD),
    R("RL (IX%s)", 0, Set({2}), kAny, kAny, Set({6}), GD),
    R("RR (IX%s)", 0, Set({3}), kAny, kAny, Set({6}), GD),
    R("SLA (IX%s)", 0, Set({4}), kAny, kAny, Set({6}), GD),
    R("SRA (IX%s)", 0, Set({5}), kAny, kAny, Set({6}), GD),
    R("SLL (IX%s)*", 0, Set({6}), kAny, kAny, Set({6}), GD),
    R("SRL (IX%s)", 0, Set({7}), kAny, kAny, Set({6}), GD),
    R("RLC (IX%s),%s*", 0, Set({0}), kAny, kAny, AllBut(6), GD, PRZ),
    R("RRC (IX%s),%s*", 0, Set({1}), kAny, kAny, AllBut(6), GD, PRZ),
    R("RL (IX%s),%s*", 0, Set({2}), kAny, kAny, AllBut(6), GD, PRZ),
    R("RR (IX%s),%s*", 0, Set({3}), kAny, kAny, AllBut(6), GD, PRZ),
    R("SLA (IX%s),%s*", 0, Set({4}), kAny, kAny, AllBut(6), GD, PRZ),
    R("SRA (IX%s),%s*", 0, Set({5}), kAny, kAny, AllBut(6), GD, PRZ),
    R("SLL (IX%s),%s*", 0, Set({6}), kAny, kAny, AllBut(6), GD, PRZ),
    R("SRL (IX%s),%s*", 0, Set({7}), kAny, kAny, AllBut(6), GD, PRZ),
    R("BIT %s,(IX%s)", 1, kAny, kAny, kAny, Set({6}), BIT, GD),
    R("BIT %s,(IX%s)*", 1, kAny, kAny, kAny, AllBut(6), BIT, GD),
    R("RES %s,(IX%s)", 2, kAny, kAny, kAny, Set({6}), BIT, GD),
    R("RES %s,(IX%s),%s*", 2, kAny, kAny, kAny, AllBut(6), BIT, GD, PRZ),
    R("SET %s,(IX%s)", 3, kAny, kAny, kAny, Set({6}), BIT, GD),
    R("SET %s,(IX%s),%s*", 3, kAny, kAny, kAny, AllBut(6), BIT, GD, PRZ),
};

// After ED. Opcodes without a record are no instruction.
constexpr Tz80decode kEDTable[] = {
    R("IN %s,(C)", 1, AllBut(6), kAny, kAny, Set({0}), PRY),
    R("IN F,(C)*", 1, Set({6}), kAny, kAny, Set({0})),
    R("OUT (C),%s", 1, AllBut(6), kAny, kAny, Set({1}), PRY),
    R("OUT (C),0*", 1, Set({6}), kAny, kAny, Set({1})),
    R("SBC HL,%s", 1, kAny, kAny, Set({0}), Set({2}), RP),
    R("ADC HL,%s", 1, kAny, kAny, Set({1}), Set({2}), RP),
    R("LD (%s),%s", 1, kAny, kAny, Set({0}), Set({3}), NN, RP),
    R("LD %s,(%s)", 1, kAny, kAny, Set({1}), Set({3}), RP, NN),
    R("NEG", 1, Set({0}), kAny, kAny, Set({4})),
    R("NEG*", 1, AllBut(0), kAny, kAny, Set({4})),
    R("RETN", 1, Set({0}), kAny, kAny, Set({5})),
    R("RETI", 1, Set({1}), kAny, kAny, Set({5})),
    R("RETN*", 1, Set({2, 3, 4, 5, 6, 7}), kAny, kAny, Set({5})),
    R("IM %s", 1, kAny, kAny, kAny, Set({6}), IM),
    R("LD I,A", 1, Set({0}), kAny, kAny, Set({7})),
    R("LD R,A", 1, Set({1}), kAny, kAny, Set({7})),
    R("LD A,I", 1, Set({2}), kAny, kAny, Set({7})),
    R("LD A,R", 1, Set({3}), kAny, kAny, Set({7})),
    R("RRD", 1, Set({4}), kAny, kAny, Set({7})),
    R("RLD", 1, Set({5}), kAny, kAny, Set({7})),
    R("NOP*", 1, Set({6, 7}), kAny, kAny, Set({7})),
    R("LDI", 2, Set({4}), kAny, kAny, Set({0})),
    R("LDD", 2, Set({5}), kAny, kAny, Set({0})),
    R("LDIR", 2, Set({6}), kAny, kAny, Set({0})),
    R("LDDR", 2, Set({7}), kAny, kAny, Set({0})),
    R("CPI", 2, Set({4}), kAny, kAny, Set({1})),
    R("CPD", 2, Set({5}), kAny, kAny, Set({1})),
    R("CPIR", 2, Set({6}), kAny, kAny, Set({1})),
    R("CPDR", 2, Set({7}), kAny, kAny, Set({1})),
    R("INI", 2, Set({4}), kAny, kAny, Set({2})),
    R("IND", 2, Set({5}), kAny, kAny, Set({2})),
    R("INIR", 2, Set({6}), kAny, kAny, Set({2})),
    R("INDR", 2, Set({7}), kAny, kAny, Set({2})),
    R("OUTI", 2, Set({4}), kAny, kAny, Set({3})),
    R("OUTD", 2, Set({5}), kAny, kAny, Set({3})),
    R("OTIR", 2, Set({6}), kAny, kAny, Set({3})),
    R("OTDR", 2, Set({7}), kAny, kAny, Set({3})),
};

// ---------------------------------------------------------------- lookup

constexpr bool InSet(std::uint8_t set, unsigned value) { return set == kAny || (set >> value & 1) != 0; }

constexpr bool Matches(const Tz80decode& r, std::uint8_t opcode)
{
    // Worked example: opcode 0x76 = 01 110 110 gives x = 1, y = 6, z = 6, p = 3, q = 0.
    const unsigned x = opcode >> 6, y = opcode >> 3 & 7, z = opcode & 7, p = y >> 1, q = y & 1;
    // x is compared exactly, while the other fields go through InSet, where a zero set lets any
    // value pass.
    return r.x == x && InSet(r.ySet, y) && InSet(r.pSet, p) && InSet(r.qSet, q) && InSet(r.zSet, z);
}

// For each opcode the first record that matches it (-1: none), so that a
// decode is one look-up rather than a search through the table.
template <std::size_t N>
constexpr std::array<std::int16_t, 256> FirstMatches(const Tz80decode (&table)[N])
{
    std::array<std::int16_t, 256> first{};
    for (unsigned opcode = 0; opcode < 256; ++opcode) {
        // -1 marks an opcode with no record; Decode tests for it only on the ED and DD/FD paths,
        // since the other three tables cover every byte.
        first[opcode] = -1;
        for (std::size_t i = 0; i < N; ++i)
            if (Matches(table[i], std::uint8_t(opcode))) {
                // Only the first match counts, so table order settles overlaps: HALT (0x76) must
                // come before the general LD r,r record with any y and z, which would otherwise
                // claim it.
                first[opcode] = std::int16_t(i);
                break;
            }
    }
    return first;
}

// Built at compile time, so each decode costs one array index instead of a table scan.
constexpr auto kMainFirst = FirstMatches(kMainTable);
constexpr auto kIndexFirst = FirstMatches(kIndexTable);
constexpr auto kCBFirst = FirstMatches(kCBTable);
constexpr auto kIndexCBFirst = FirstMatches(kIndexCBTable);
constexpr auto kEDFirst = FirstMatches(kEDTable);

// Counts opcodes that have a record; used only by the static_asserts below.
template <std::size_t N>
constexpr int Covered(const std::array<std::int16_t, N>& first)
{
    int count = 0;
    // The comparison adds as 0 or 1.
    for (auto i : first) count += i >= 0;
    return count;
}
// The unprefixed, CB and DDCB groups leave no opcode undecoded; 85 opcodes
// (and CB) take a DD or FD prefix, and 80 follow ED.
static_assert(Covered(kMainFirst) == 256 && Covered(kCBFirst) == 256 && Covered(kIndexCBFirst) == 256);
static_assert(Covered(kIndexFirst) == 85 && Covered(kEDFirst) == 80);

// Every record's text has one hole per operand (the decoder walks the text
// by them), and its fields lie within their ranges.
template <std::size_t N>
constexpr bool WellFormed(const Tz80decode (&table)[N])
{
    for (const Tz80decode& r : table) {
        int holes = 0, operands = 0;
        // When t[0] is the last character, t[1] is the terminator, so the pair test stays inside
        // the string.
        for (const char* t = r.text; *t; ++t) holes += t[0] == '%' && t[1] == 's';
        for (Z80Operand kind : r.operands) operands += kind != kNoOperand;
        // pSet must fit 4 bits (p is 0..3) and qSet 2 bits (q is 0..1); ySet and zSet may use all
        // 8 bits, so they need no check.
        if (holes != operands || r.x > 3 || r.pSet >= 1 << 4 || r.qSet >= 1 << 2) return false;
    }
    return true;
}
static_assert(WellFormed(kMainTable) && WellFormed(kIndexTable) && WellFormed(kCBTable) &&
              WellFormed(kIndexCBTable) && WellFormed(kEDTable));

// ---------------------------------------------------------------- names

constexpr const char* kRegisters[2][8] = {{"B", "C", "D", "E", "H", "L", "(HL)", "A"},
                                          {"B", "C", "D", "E", "IXH", "IXL", "(HL)", "A"}};
// The second row serves both DD and FD; for FD the finished text later turns IX into IY.
constexpr const char* kPairs[2][4] = {{"BC", "DE", "HL", "SP"}, {"BC", "DE", "IX", "SP"}};
constexpr const char* kPairs2[2][4] = {{"BC", "DE", "HL", "AF"}, {"BC", "DE", "IX", "AF"}};
constexpr const char* kConditions[8] = {"NZ", "Z", "NC", "C", "PO", "PE", "P", "M"};
// Indexed by y; the starred entries mark undocumented encodings of the three modes.
constexpr const char* kInterruptModes[8] = {"0", "0*", "1", "2", "0*", "0*", "1*", "2*"};

constexpr char kHexDigits[] = "0123456789ABCDEF";

// AppendHex(out, 0x4000, 4) appends "4000": digits fixes the zero padding, and bits above digits *
// 4 are dropped.
void AppendHex(std::string& out, unsigned value, int digits)
{
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHexDigits[value >> shift & 15];
}

void AppendDecimal(std::string& out, unsigned value)
{
    // Digits are gathered lowest first and then appended in reverse; the do-while gives "0" for
    // zero. Values here stay below 65536, well within ten digits.
    char digits[10];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0) out += digits[--n];
}

// A DEFB byte: hexadecimal digits without padding ("DEFB 5h"), or decimal.
void AppendDefbByte(std::string& out, std::uint8_t value, bool hexadecimal)
{
    if (!hexadecimal) return AppendDecimal(out, value);
    // Example: 5 gives "5h" and 0xFE gives "FEh"; unlike Append8, no leading zero is added.
    if (value >= 16) out += kHexDigits[value >> 4];
    out += kHexDigits[value & 15];
    out += 'h';
}

// Replaces whatever out held, so a partly built instruction text is discarded: {0xED, 0x80} gives
// "DEFB EDh,80h" in hexadecimal or "DEFB 237,128" in decimal.
void SetDefb(std::string& out, std::initializer_list<std::uint8_t> bytes, bool hexadecimal)
{
    out.assign("DEFB ");
    bool first = true;
    for (std::uint8_t b : bytes) {
        if (!first) out += ',';
        first = false;
        AppendDefbByte(out, b, hexadecimal);
    }
}

void Append8(std::string& out, unsigned value, bool hexadecimal)
{
    if (!hexadecimal) return AppendDecimal(out, value);
    // Always two digits: 5 gives "05h".
    AppendHex(out, value, 2);
    out += 'h';
}

void Append16(std::string& out, unsigned value, bool hexadecimal)
{
    if (!hexadecimal) return AppendDecimal(out, value);
    // Always four digits: 0x4000 gives "4000h" and 0x00FF gives "00FFh".
    AppendHex(out, value, 4);
    out += 'h';
}

// An index displacement: "+05h", "-80h", or "+5", "-128".
void AppendDisplacement(std::string& out, std::uint8_t raw, bool hexadecimal)
{
    // Raw 0x80 gives d = -128 and magnitude 128, shown as "-80h"; raw 0x05 shows as "+05h". The
    // negation is done in int, so -128 does not overflow.
    const int d = std::int8_t(raw);
    const unsigned magnitude = unsigned(d < 0 ? -d : d);
    out += d < 0 ? '-' : '+';
    Append8(out, magnitude, hexadecimal);
}

// IX and IY both select the second name row; IY differs only by the rewrite of the finished text.
enum class Prefix { None, IX, IY };

}  // namespace

// Casting through uint64 wraps negative addresses as well: -1 becomes 0xFFFF and 0x12345 becomes
// 0x2345.
void Tz80assembler::SetCodeAddress(std::int64_t address) { address_ = std::uint16_t(std::uint64_t(address) & 0xFFFF); }

void Tz80assembler::SetCode(std::span<const std::uint8_t> code)
{
    code_ = code;
    // Resets the read position and the out-of-data flag but not address_, so the address must be
    // set separately with SetCodeAddress.
    position_ = start_ = 0;
    outOfData_ = false;
}

// Both entry points share Decode; a null text skips every string append but moves position_ and
// sets outOfData_ exactly as with text.
bool Tz80assembler::DisassembleNext(std::string& text) { return Decode(&text); }

bool Tz80assembler::SkipNext() { return Decode(nullptr); }

bool Tz80assembler::Decode(std::string* text)
{
    // start_ is set even when nothing is left, so InstructionBytes is then empty.
    start_ = position_;
    const std::size_t size = code_.size();
    // False only at the end of the code; bytes that form no instruction still give true, with DEFB
    // text.
    if (position_ >= size) return false;
    const bool hex = hexadecimal_;
    const std::uint8_t b = code_[position_++];
    auto more = [&] { return position_ < size; };

    // One record filled in: its operands read in text order. `defbBytes` are
    // shown instead when an operand's bytes run out.
    auto decode = [&](const Tz80decode& record, Prefix prefix, std::uint8_t given,
                      std::initializer_list<std::uint8_t> defbBytes) {
        // Index selects the name row: 0 when unprefixed, 1 under DD or FD.
        const int index = prefix == Prefix::None ? 0 : 1;
        // The opcode is the last byte consumed before decode is called on every path, including DD
        // CB, where it follows the displacement.
        const std::uint8_t opcode = code_[position_ - 1];
        const unsigned y = opcode >> 3 & 7, z = opcode & 7, p = y >> 1;
        bool undocumented = false;
        // With a null text only the read position and the out-of-data flag change.
        if (text) text->clear();
        const char* t = record.text;
        for (Z80Operand kind : record.operands) {
            if (kind == kNoOperand) break;
            // The text up to this operand's hole.
            const char* hole = t;
            while (!(hole[0] == '%' && hole[1] == 's')) ++hole;
            // WellFormed guarantees a hole for each operand, so the scan above stops inside the
            // string.
            if (text) text->append(t, std::size_t(hole - t));
            t = hole + 2;
            switch (kind) {
            case kCallTarget:
            case kJumpTarget:
            case kDataAddress: {
                // With fewer than two bytes left, the position jumps to the end, consuming any
                // lone byte, and outOfData_ is set.
                if (size - position_ < 2) {
                    position_ = size;
                    outOfData_ = true;
                    break;
                }
                // Little-endian: the bytes 00 40 give 4000h.
                const unsigned nn = unsigned(code_[position_]) | unsigned(code_[position_ + 1]) << 8;
                position_ += 2;
                if (text) Append16(*text, nn, hex);
                break;
            }
            case kRelativeTarget:
            case kImmediate:
            case kDisplacement: {
                // Unlike the two-byte case, no byte remains here that needs skipping.
                if (!more()) {
                    outOfData_ = true;
                    break;
                }
                // The relative form adds to address_, the instruction's own address: at 8000h, d =
                // FEh (-2) gives 8000h + 2 - 2 = 8000h. The final & 0xFFFF wraps results past
                // FFFFh.
                const std::uint8_t v = code_[position_++];
                if (!text) break;
                if (kind == kImmediate)
                    Append8(*text, v, hex);
                else if (kind == kDisplacement)
                    AppendDisplacement(*text, v, hex);
                else
                    Append16(*text, unsigned(address_ + 2 + std::int8_t(v)) & 0xFFFF, hex);
                break;
            }
            case kGivenDisplacement:
                // given was read before the opcode, so no byte is consumed here.
                if (text) AppendDisplacement(*text, given, hex);
                break;
            case kCondition:
                if (text) text->append(kConditions[y]);
                break;
            case kJrCondition:
                // JR records only match y 4..7, so y - 4 indexes 0..3: NZ, Z, NC, C.
                if (text) text->append(kConditions[y - 4]);
                break;
            case kPair:
                if (text) text->append(kPairs[index][p]);
                break;
            case kPair2:
                if (text) text->append(kPairs2[index][p]);
                break;
            case kRegisterY:
            case kRegisterZ: {
                const unsigned r = kind == kRegisterY ? y : z;
                // IXH and IXL are no documented register.
                undocumented = undocumented || (index == 1 && (r == 4 || r == 5));
                // A single IXH or IXL operand is enough to mark the whole instruction with "*".
                if (text) text->append(kRegisters[index][r]);
                break;
            }
            case kPlainRegisterY:
                // The plain forms always use the unprefixed names, even under DD or FD.
                if (text) text->append(kRegisters[0][y]);
                break;
            case kPlainRegisterZ:
                if (text) text->append(kRegisters[0][z]);
                break;
            case kBitNumber:
                // y is 0..7, so one digit is enough.
                if (text) *text += char('0' + y);
                break;
            case kRestart:
                // Example: y = 7 gives 56, shown as "38h".
                if (text) Append8(*text, y * 8, hex);
                break;
            case kInterruptMode:
                if (text) text->append(kInterruptModes[y]);
                break;
            case kNoOperand: break;
            }
            if (outOfData_) {
                // The partial text is replaced by the record's defbBytes, which hold the prefix
                // and opcode bytes but not the partial operand.
                if (text) SetDefb(*text, defbBytes, hex);
                return;
            }
        }
        if (!text) return;
        // The text after the last hole, or the whole text when the record has no operands.
        text->append(t);
        // The rewrite runs over the finished text, so IXH and IXL become IYH and IYL as well.
        if (prefix == Prefix::IY)
            for (std::size_t i = 0; i + 1 < text->size(); ++i)
                if ((*text)[i] == 'I' && (*text)[i + 1] == 'X') (*text)[i + 1] = 'Y';
        // A record whose text already ends in "*" is not marked twice.
        if (undocumented && text->back() != '*') *text += '*';
    };

    switch (b) {
    case 0xCB:
        if (!more()) {
            if (text) SetDefb(*text, {b}, hex);
            break;
        }
        // No record check is needed: kCBFirst covers all 256 values.
        ++position_;
        decode(kCBTable[kCBFirst[code_[position_ - 1]]], Prefix::None, 0, {});
        break;
    case 0xED: {
        if (!more()) {
            if (text) SetDefb(*text, {b}, hex);
            break;
        }
        const std::uint8_t c = code_[position_++];
        const int record = kEDFirst[c];
        // An ED opcode without a record shows both bytes as DEFB.
        if (record < 0) {
            if (text) SetDefb(*text, {b, c}, hex);
            break;
        }
        decode(kEDTable[record], Prefix::None, 0, {b, c});
        break;
    }
    case 0xDD:
    case 0xFD: {
        const Prefix prefix = b == 0xDD ? Prefix::IX : Prefix::IY;
        // afterPrefix lets an unused prefix hand back the byte after it.
        const std::size_t afterPrefix = position_;
        if (!more()) {
            if (text) SetDefb(*text, {b}, hex);
            break;
        }
        const std::uint8_t c = code_[position_++];
        if (c != 0xCB) {
            const int record = kIndexFirst[c];
            if (record < 0) {
                // The prefix alone; the byte after it starts the next instruction.
                position_ = afterPrefix;
                if (text) SetDefb(*text, {b}, hex);
                break;
            }
            decode(kIndexTable[record], prefix, 0, {b, c});
            break;
        }
        // DD CB needs both a displacement and an opcode; if either is missing, the bytes read so
        // far become DEFB, and outOfData_ is not set on this path.
        if (!more()) {
            if (text) SetDefb(*text, {b, c}, hex);
            break;
        }
        const std::uint8_t d = code_[position_++];
        if (!more()) {
            if (text) SetDefb(*text, {b, c, d}, hex);
            break;
        }
        const std::uint8_t o = code_[position_++];
        // In DD CB d o the displacement comes before the opcode, so it is passed in as given
        // rather than read inside decode.
        decode(kIndexCBTable[kIndexCBFirst[o]], prefix, d, {b, c, d, o});
        break;
    }
    // kMainFirst covers all 256 bytes, so its entry is never -1.
    default: decode(kMainTable[kMainFirst[b]], Prefix::None, 0, {b}); break;
    }
    return true;
}

}  // namespace lumenprobe
