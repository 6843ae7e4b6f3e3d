// The Z80 disassembler: the texts of every group of opcodes in both number
// forms, the DEFB fallbacks for bytes that form no instruction and for code
// that ends inside one, and the addresses at the top of the 64K.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "z80/Disassembler.h"

namespace lumenprobe {
namespace {

using test::Bytes;

// Splits the text on whitespace and reads each token as hexadecimal, so "ED 43 34 12" gives four
// bytes; an empty string gives no bytes, and std::stoul throws on a token that is not hex.
Bytes Parse(const std::string& hex)
{
    Bytes bytes;
    std::istringstream in(hex);
    for (std::string b; in >> b;) bytes.push_back(std::uint8_t(std::stoul(b, nullptr, 16)));
    return bytes;
}

// Prints bytes as upper-case two-digit hex with single spaces and no leading space, the same form
// the cases write their bytes in, so a case's byte string can be compared with the listing
// verbatim.
std::string HexOf(std::span<const std::uint8_t> bytes)
{
    std::string text;
    for (std::uint8_t b : bytes) {
        // Three characters at most (a space and two digits) plus the terminating NUL.
        char cell[4];
        std::snprintf(cell, sizeof cell, "%s%02X", text.empty() ? "" : " ", b);
        text += cell;
    }
    return text;
}

// Every instruction of the code as "ADDR: BYTES: TEXT".
std::vector<std::string> Listing(const Bytes& code, std::int64_t address, bool hexadecimal)
{
    // Code, address and number form are all set before the first DisassembleNext, so the first
    // line already uses them.
    Tz80assembler z80;
    z80.SetCode(code);
    z80.SetCodeAddress(address);
    z80.SetHexadecimal(hexadecimal);
    std::vector<std::string> lines;
    // CodeAddress and InstructionBytes are read after DisassembleNext and before NextInstruction,
    // so each line shows where its own instruction starts; the loop ends on the first false from
    // DisassembleNext.
    for (std::string text; z80.DisassembleNext(text); z80.NextInstruction()) {
        // Four hex digits and a NUL; the addresses printed here stay within 16 bits.
        char at[8];
        std::snprintf(at, sizeof at, "%04X", z80.CodeAddress());
        lines.push_back(std::string(at) + ": " + HexOf(z80.InstructionBytes()) + ": " + text);
    }
    return lines;
}

// One instruction and the texts it gives at 8000h.
struct Case {
    // Written upper-case with single spaces, exactly as HexOf prints them, because the expected
    // line reuses this string.
    const char* bytes;
    // The text with numbers in hex form, which is also the decimal text when decimal is nullptr.
    const char* hexadecimal;
    const char* decimal;  // nullptr: the same text
};

// Each case's bytes must make exactly one instruction with the two texts.
void Check(const std::vector<Case>& cases)
{
    // Each case is checked in both number forms at 8000h.
    for (const Case& c : cases) {
        const Bytes code = Parse(c.bytes);
        for (bool hex : {true, false}) {
            // A null decimal text falls back to the hex text, for instructions that print no
            // numbers.
            const std::string text = hex || !c.decimal ? c.hexadecimal : c.decimal;
            // Expecting a one-line listing also fails a case whose bytes decode as a shorter
            // instruction plus leftovers, or run out before the instruction ends.
            EXPECT_EQ(Listing(code, 0x8000, hex), std::vector<std::string>{"8000: " + std::string(c.bytes) + ": " + text})
                << (hex ? "hexadecimal " : "decimal ") << c.bytes;
        }
    }
}

// Relative targets are the address after the instruction plus the signed offset: "18 05" at 8000h
// gives 8002h+5 = 8007h, and "38 80" gives 8002h-128 = 7F82h. Hex words print four padded digits
// (0005h) and bytes two (05h); decimal prints no padding.
TEST(Disassembler, UnprefixedOpcodes)
{
    Check({
        {"00", "NOP", nullptr},
        {"08", "EX AF,AF\xB4", nullptr},  // the acute accent of Latin-1
        {"10 FE", "DJNZ 8000h", "DJNZ 32768"},
        {"18 05", "JR 8007h", "JR 32775"},
        {"20 02", "JR NZ,8004h", "JR NZ,32772"},
        {"28 00", "JR Z,8002h", "JR Z,32770"},
        {"30 7F", "JR NC,8081h", "JR NC,32897"},
        {"38 80", "JR C,7F82h", "JR C,32642"},
        {"01 34 12", "LD BC,1234h", "LD BC,4660"},
        {"31 FF FF", "LD SP,FFFFh", "LD SP,65535"},
        {"09", "ADD HL,BC", nullptr},
        {"29", "ADD HL,HL", nullptr},
        {"02", "LD (BC),A", nullptr},
        {"12", "LD (DE),A", nullptr},
        {"22 00 40", "LD (4000h),HL", "LD (16384),HL"},
        {"32 05 00", "LD (0005h),A", "LD (5),A"},
        {"0A", "LD A,(BC)", nullptr},
        {"1A", "LD A,(DE)", nullptr},
        {"2A 00 5C", "LD HL,(5C00h)", "LD HL,(23552)"},
        {"3A FF 00", "LD A,(00FFh)", "LD A,(255)"},
        {"03", "INC BC", nullptr},
        {"3B", "DEC SP", nullptr},
        {"34", "INC (HL)", nullptr},
        {"25", "DEC H", nullptr},
        {"3E FF", "LD A,FFh", "LD A,255"},
        {"36 05", "LD (HL),05h", "LD (HL),5"},
        {"07", "RLCA", nullptr},
        {"0F", "RRCA", nullptr},
        {"17", "RLA", nullptr},
        {"1F", "RRA", nullptr},
        {"27", "DAA", nullptr},
        {"2F", "CPL", nullptr},
        {"37", "SCF", nullptr},
        {"3F", "CCF", nullptr},
        {"76", "HALT", nullptr},
        {"40", "LD B,B", nullptr},
        {"66", "LD H,(HL)", nullptr},
        {"75", "LD (HL),L", nullptr},
        {"7F", "LD A,A", nullptr},
        {"80", "ADD A,B", nullptr},
        {"8E", "ADC A,(HL)", nullptr},
        {"97", "SUB A", nullptr},
        {"9C", "SBC A,H", nullptr},
        {"A5", "AND L", nullptr},
        {"AF", "XOR A", nullptr},
        {"B6", "OR (HL)", nullptr},
        {"B9", "CP C", nullptr},
        {"C0", "RET NZ", nullptr},
        {"E8", "RET PE", nullptr},
        {"F8", "RET M", nullptr},
        {"C1", "POP BC", nullptr},
        {"F1", "POP AF", nullptr},
        {"C9", "RET", nullptr},
        {"D9", "EXX", nullptr},
        {"E9", "JP (HL)", nullptr},
        {"F9", "LD SP,HL", nullptr},
        {"C2 00 80", "JP NZ,8000h", "JP NZ,32768"},
        {"E2 34 12", "JP PO,1234h", "JP PO,4660"},
        {"C3 00 00", "JP 0000h", "JP 0"},
        {"D3 FE", "OUT (FEh),A", "OUT (254),A"},
        {"DB FE", "IN A,(FEh)", "IN A,(254)"},
        {"E3", "EX (SP),HL", nullptr},
        {"EB", "EX DE,HL", nullptr},
        {"F3", "DI", nullptr},
        {"FB", "EI", nullptr},
        {"CC 34 12", "CALL Z,1234h", "CALL Z,4660"},
        {"F4 00 C0", "CALL P,C000h", "CALL P,49152"},
        {"C5", "PUSH BC", nullptr},
        {"F5", "PUSH AF", nullptr},
        {"CD 0D 00", "CALL 000Dh", "CALL 13"},
        {"C6 01", "ADD A,01h", "ADD A,1"},
        {"CE 80", "ADC A,80h", "ADC A,128"},
        {"D6 00", "SUB 00h", "SUB 0"},
        {"DE 0A", "SBC A,0Ah", "SBC A,10"},
        {"E6 F0", "AND F0h", "AND 240"},
        {"EE 0F", "XOR 0Fh", "XOR 15"},
        {"F6 FF", "OR FFh", "OR 255"},
        {"FE 20", "CP 20h", "CP 32"},
        {"C7", "RST 00h", "RST 0"},
        {"D7", "RST 10h", "RST 16"},
        {"FF", "RST 38h", "RST 56"},
    });
}

// The SLL rows alone among the shifts end in an asterisk, the mark these tests expect on the Z80's
// undocumented forms.
TEST(Disassembler, CBOpcodes)
{
    Check({
        {"CB 00", "RLC B", nullptr},
        {"CB 0F", "RRC A", nullptr},
        {"CB 16", "RL (HL)", nullptr},
        {"CB 1B", "RR E", nullptr},
        {"CB 24", "SLA H", nullptr},
        {"CB 2D", "SRA L", nullptr},
        {"CB 30", "SLL B*", nullptr},
        {"CB 36", "SLL (HL)*", nullptr},
        {"CB 3F", "SRL A", nullptr},
        {"CB 47", "BIT 0,A", nullptr},
        {"CB 7E", "BIT 7,(HL)", nullptr},
        {"CB 91", "RES 2,C", nullptr},
        {"CB BE", "RES 7,(HL)", nullptr},
        {"CB C6", "SET 0,(HL)", nullptr},
        {"CB FF", "SET 7,A", nullptr},
    });
}

// Duplicate encodings such as ED 4C for NEG and ED 4E for IM 0 print the standard text with an
// asterisk, while ED bytes that form no instruction become the two-byte DEFB rows at the end.
TEST(Disassembler, EDOpcodes)
{
    Check({
        {"ED 40", "IN B,(C)", nullptr},
        {"ED 78", "IN A,(C)", nullptr},
        {"ED 70", "IN F,(C)*", nullptr},
        {"ED 41", "OUT (C),B", nullptr},
        {"ED 79", "OUT (C),A", nullptr},
        {"ED 71", "OUT (C),0*", nullptr},
        {"ED 42", "SBC HL,BC", nullptr},
        {"ED 72", "SBC HL,SP", nullptr},
        {"ED 4A", "ADC HL,BC", nullptr},
        {"ED 6A", "ADC HL,HL", nullptr},
        {"ED 43 34 12", "LD (1234h),BC", "LD (4660),BC"},
        {"ED 63 00 80", "LD (8000h),HL", "LD (32768),HL"},
        {"ED 73 00 00", "LD (0000h),SP", "LD (0),SP"},
        {"ED 4B 34 12", "LD BC,(1234h)", "LD BC,(4660)"},
        {"ED 7B FE FF", "LD SP,(FFFEh)", "LD SP,(65534)"},
        {"ED 44", "NEG", nullptr},
        {"ED 4C", "NEG*", nullptr},
        {"ED 7C", "NEG*", nullptr},
        {"ED 45", "RETN", nullptr},
        {"ED 4D", "RETI", nullptr},
        {"ED 55", "RETN*", nullptr},
        {"ED 7D", "RETN*", nullptr},
        {"ED 46", "IM 0", nullptr},
        {"ED 4E", "IM 0*", nullptr},
        {"ED 56", "IM 1", nullptr},
        {"ED 5E", "IM 2", nullptr},
        {"ED 66", "IM 0*", nullptr},
        {"ED 6E", "IM 0*", nullptr},
        {"ED 76", "IM 1*", nullptr},
        {"ED 7E", "IM 2*", nullptr},
        {"ED 47", "LD I,A", nullptr},
        {"ED 4F", "LD R,A", nullptr},
        {"ED 57", "LD A,I", nullptr},
        {"ED 5F", "LD A,R", nullptr},
        {"ED 67", "RRD", nullptr},
        {"ED 6F", "RLD", nullptr},
        {"ED 77", "NOP*", nullptr},
        {"ED 7F", "NOP*", nullptr},
        {"ED A0", "LDI", nullptr},
        {"ED A8", "LDD", nullptr},
        {"ED B0", "LDIR", nullptr},
        {"ED B8", "LDDR", nullptr},
        {"ED A1", "CPI", nullptr},
        {"ED B9", "CPDR", nullptr},
        {"ED A2", "INI", nullptr},
        {"ED BA", "INDR", nullptr},
        {"ED A3", "OUTI", nullptr},
        {"ED AB", "OUTD", nullptr},
        {"ED B3", "OTIR", nullptr},
        {"ED BB", "OTDR", nullptr},
        // No instruction: both bytes as data, hex digits without padding.
        {"ED 00", "DEFB EDh,0h", "DEFB 237,0"},
        {"ED 3F", "DEFB EDh,3Fh", "DEFB 237,63"},
        {"ED 80", "DEFB EDh,80h", "DEFB 237,128"},
        {"ED A4", "DEFB EDh,A4h", "DEFB 237,164"},
        {"ED CB", "DEFB EDh,CBh", "DEFB 237,203"},
        {"ED ED", "DEFB EDh,EDh", "DEFB 237,237"},
        {"ED FF", "DEFB EDh,FFh", "DEFB 237,255"},
    });
}

// DD and FD share one table; FD writes IY where DD writes IX.
TEST(Disassembler, IndexOpcodes)
{
    // Displacements are signed bytes printed as sign and magnitude: FE gives -02h, 80 gives -80h
    // and 00 gives +00h. In "DD 36 d n" the displacement comes before the immediate.
    Check({
        {"DD 21 34 12", "LD IX,1234h", "LD IX,4660"},
        {"FD 21 00 40", "LD IY,4000h", "LD IY,16384"},
        {"DD 09", "ADD IX,BC", nullptr},
        {"DD 29", "ADD IX,IX", nullptr},
        {"FD 29", "ADD IY,IY", nullptr},
        {"FD 39", "ADD IY,SP", nullptr},
        {"DD 22 00 80", "LD (8000h),IX", "LD (32768),IX"},
        {"FD 2A 00 80", "LD IY,(8000h)", "LD IY,(32768)"},
        {"DD 23", "INC IX", nullptr},
        {"FD 2B", "DEC IY", nullptr},
        {"DD 34 05", "INC (IX+05h)", "INC (IX+5)"},
        {"FD 35 FE", "DEC (IY-02h)", "DEC (IY-2)"},
        {"DD 36 80 FF", "LD (IX-80h),FFh", "LD (IX-128),255"},
        {"DD 36 00 00", "LD (IX+00h),00h", "LD (IX+0),0"},
        {"FD 36 7F 01", "LD (IY+7Fh),01h", "LD (IY+127),1"},
        {"DD 24", "INC IXH*", nullptr},
        {"FD 24", "INC IYH*", nullptr},
        {"DD 2D", "DEC IXL*", nullptr},
        {"FD 26 10", "LD IYH,10h*", "LD IYH,16*"},
        {"DD 2E 10", "LD IXL,10h*", "LD IXL,16*"},
        {"DD 46 05", "LD B,(IX+05h)", "LD B,(IX+5)"},
        {"FD 66 05", "LD H,(IY+05h)", "LD H,(IY+5)"},
        {"DD 6E FB", "LD L,(IX-05h)", "LD L,(IX-5)"},
        {"DD 7E 05", "LD A,(IX+05h)", "LD A,(IX+5)"},
        {"DD 70 01", "LD (IX+01h),B", "LD (IX+1),B"},
        {"FD 74 01", "LD (IY+01h),H", "LD (IY+1),H"},
        {"DD 77 FF", "LD (IX-01h),A", "LD (IX-1),A"},
        {"DD 60", "LD IXH,B*", nullptr},
        {"FD 64", "LD IYH,IYH*", nullptr},
        {"DD 65", "LD IXH,IXL*", nullptr},
        {"FD 6F", "LD IYL,A*", nullptr},
        {"DD 44", "LD B,IXH*", nullptr},
        {"FD 7D", "LD A,IYL*", nullptr},
        {"DD 86 05", "ADD A,(IX+05h)", "ADD A,(IX+5)"},
        {"FD 8E 05", "ADC A,(IY+05h)", "ADC A,(IY+5)"},
        {"DD 96 05", "SUB (IX+05h)", "SUB (IX+5)"},
        {"DD 9E 05", "SBC A,(IX+05h)", "SBC A,(IX+5)"},
        {"DD A6 05", "AND (IX+05h)", "AND (IX+5)"},
        {"DD AE 05", "XOR (IX+05h)", "XOR (IX+5)"},
        {"DD B6 05", "OR (IX+05h)", "OR (IX+5)"},
        {"FD BE 80", "CP (IY-80h)", "CP (IY-128)"},
        {"DD 84", "ADD A,IXH*", nullptr},
        {"FD 8D", "ADC A,IYL*", nullptr},
        {"DD 94", "SUB IXH*", nullptr},
        {"DD BD", "CP IXL*", nullptr},
        {"DD E1", "POP IX", nullptr},
        {"FD E5", "PUSH IY", nullptr},
        {"DD E9", "JP (IX)", nullptr},
        {"FD F9", "LD SP,IY", nullptr},
        {"DD E3", "EX (SP),IX", nullptr},
        {"FD E3", "EX (SP),IY", nullptr},
    });
    // Without a record the prefix is one byte of data and the next byte
    // starts the next instruction.
    EXPECT_EQ(Listing(Parse("DD 00"), 0x8000, false), (std::vector<std::string>{"8000: DD: DEFB 221", "8001: 00: NOP"}));
    // Each prefix whose next byte has no record becomes its own DEFB line: in "DD DD 21 34 12" the
    // first DD is data and the second starts LD IX, and in "FD ED 44" the FD is data and ED 44 is
    // NEG.
    EXPECT_EQ(Listing(Parse("FD 76 DD DD 21 34 12 FD ED 44"), 0x8000, true),
              (std::vector<std::string>{"8000: FD: DEFB FDh", "8001: 76: HALT", "8002: DD: DEFB DDh",
                                        "8003: DD 21 34 12: LD IX,1234h", "8007: FD: DEFB FDh", "8008: ED 44: NEG"}));
}

// The bytes run prefix, CB, displacement, opcode, so the displacement is third, not last. Opcodes
// whose low three bits name a register other than 6 print that register after the memory operand
// with an asterisk, and BIT with such bits prints the plain text with an asterisk.
TEST(Disassembler, IndexCBOpcodes)
{
    Check({
        {"DD CB 05 06", "RLC (IX+05h)", "RLC (IX+5)"},
        {"FD CB FE 0E", "RRC (IY-02h)", "RRC (IY-2)"},
        {"DD CB 00 16", "RL (IX+00h)", "RL (IX+0)"},
        {"DD CB 7F 1E", "RR (IX+7Fh)", "RR (IX+127)"},
        {"DD CB 80 26", "SLA (IX-80h)", "SLA (IX-128)"},
        {"FD CB 01 2E", "SRA (IY+01h)", "SRA (IY+1)"},
        {"DD CB 01 36", "SLL (IX+01h)*", "SLL (IX+1)*"},
        {"FD CB 01 3E", "SRL (IY+01h)", "SRL (IY+1)"},
        {"FD CB FE 00", "RLC (IY-02h),B*", "RLC (IY-2),B*"},
        {"DD CB 05 37", "SLL (IX+05h),A*", "SLL (IX+5),A*"},
        {"DD CB 05 3D", "SRL (IX+05h),L*", "SRL (IX+5),L*"},
        {"DD CB 05 46", "BIT 0,(IX+05h)", "BIT 0,(IX+5)"},
        {"FD CB 05 7E", "BIT 7,(IY+05h)", "BIT 7,(IY+5)"},
        {"DD CB 05 40", "BIT 0,(IX+05h)*", "BIT 0,(IX+5)*"},
        {"FD CB 05 7F", "BIT 7,(IY+05h)*", "BIT 7,(IY+5)*"},
        {"DD CB 05 86", "RES 0,(IX+05h)", "RES 0,(IX+5)"},
        {"DD CB 05 80", "RES 0,(IX+05h),B*", "RES 0,(IX+5),B*"},
        {"FD CB 05 BF", "RES 7,(IY+05h),A*", "RES 7,(IY+5),A*"},
        {"DD CB 05 C6", "SET 0,(IX+05h)", "SET 0,(IX+5)"},
        {"FD CB 05 FE", "SET 7,(IY+05h)", "SET 7,(IY+5)"},
        {"DD CB 05 C4", "SET 0,(IX+05h),H*", "SET 0,(IX+5),H*"},
        {"FD CB 05 FD", "SET 7,(IY+05h),L*", "SET 7,(IY+5),L*"},
    });
}

// Code that ends inside an instruction: what was read is one DEFB line, and
// nothing follows it.
TEST(Disassembler, CodeEndingInsideAnInstruction)
{
    // One truncated input with its two expected texts.
    struct End {
        const char* bytes;
        const char* hexadecimal;
        const char* decimal;
        bool operandMissing;  // an operand's bytes ran out (rather than an opcode's)
    };
    // A cut inside the prefixes and opcode shows every byte read (FD CB 05 gives three), while a
    // cut inside an operand shows only the opcode bytes in the text. InstructionBytes still holds
    // every byte read, since each row's bytes are compared with HexOf below.
    const End ends[] = {
        {"CB", "DEFB CBh", "DEFB 203", false},
        {"ED", "DEFB EDh", "DEFB 237", false},
        {"DD", "DEFB DDh", "DEFB 221", false},
        {"FD", "DEFB FDh", "DEFB 253", false},
        {"DD CB", "DEFB DDh,CBh", "DEFB 221,203", false},
        {"FD CB 05", "DEFB FDh,CBh,5h", "DEFB 253,203,5", false},
        {"CD 12", "DEFB CDh", "DEFB 205", true},
        {"C3", "DEFB C3h", "DEFB 195", true},
        {"3E", "DEFB 3Eh", "DEFB 62", true},
        {"18", "DEFB 18h", "DEFB 24", true},
        {"ED 43 34", "DEFB EDh,43h", "DEFB 237,67", true},
        {"DD 21 34", "DEFB DDh,21h", "DEFB 221,33", true},
        {"FD 36 05", "DEFB FDh,36h", "DEFB 253,54", true},
        {"DD 7E", "DEFB DDh,7Eh", "DEFB 221,126", true},
    };
    // A fresh disassembler for each form keeps the end state of the first pass out of the second.
    for (const End& e : ends) {
        for (bool hex : {true, false}) {
            const Bytes code = Parse(e.bytes);
            Tz80assembler z80;
            z80.SetCode(code);
            z80.SetHexadecimal(hex);
            std::string text;
            // ASSERT stops the test here, since the checks below would read a result that was
            // never produced.
            ASSERT_TRUE(z80.DisassembleNext(text)) << e.bytes;
            EXPECT_EQ(text, hex ? e.hexadecimal : e.decimal) << e.bytes;
            EXPECT_EQ(HexOf(z80.InstructionBytes()), e.bytes);
            // OutOfData separates an operand that ran out from a cut inside the prefix and opcode
            // bytes.
            EXPECT_EQ(z80.OutOfData(), e.operandMissing) << e.bytes;
            // The second call returns false even without NextInstruction, so the truncated line is
            // the last one, and the failed call leaves InstructionBytes empty.
            EXPECT_FALSE(z80.DisassembleNext(text)) << e.bytes;
            EXPECT_TRUE(z80.InstructionBytes().empty());
        }
    }
    // Earlier instructions are not touched by the end.
    EXPECT_EQ(Listing(Parse("00 CD 34"), 0, true), (std::vector<std::string>{"0000: 00: NOP", "0001: CD 34: DEFB CDh"}));
    // With no code set, DisassembleNext returns false and must not write to its text argument.
    Tz80assembler empty;
    std::string text = "unchanged";
    EXPECT_FALSE(empty.DisassembleNext(text));
    EXPECT_EQ(text, "unchanged");
}

// The three-byte LD at FFFFh ends at 10002h, so the next line starts at 0002h; "18 FC" at 0003h
// gives 0005h-4 = 0001h.
TEST(Disassembler, AddressesWrapAt64K)
{
    // The address after FFFFh is 0, and a target is taken modulo 65536.
    EXPECT_EQ(Listing(Parse("21 34 12 00 18 FC"), 0xFFFF, true),
              (std::vector<std::string>{"FFFF: 21 34 12: LD HL,1234h", "0002: 00: NOP", "0003: 18 FC: JR 0001h"}));
    // At FFFEh the next address wraps to 0000h, so an offset of 7Fh gives 007Fh.
    EXPECT_EQ(Listing(Parse("18 7F"), 0xFFFE, true), (std::vector<std::string>{"FFFE: 18 7F: JR 007Fh"}));
    EXPECT_EQ(Listing(Parse("18 FE"), 0x8000, true), (std::vector<std::string>{"8000: 18 FE: JR 8000h"}));
    // At 0 the offset 80h gives 0002h-128 = -126, printed as FF82h, which is 65410 in decimal.
    EXPECT_EQ(Listing(Parse("18 80"), 0, true), (std::vector<std::string>{"0000: 18 80: JR FF82h"}));
    EXPECT_EQ(Listing(Parse("18 80"), 0, false), (std::vector<std::string>{"0000: 18 80: JR 65410"}));
    // DJNZ with FD at 0 gives 2-3 = -1, printed as 65535.
    EXPECT_EQ(Listing(Parse("10 FD"), 0, false), (std::vector<std::string>{"0000: 10 FD: DJNZ 65535"}));
    // Addresses given beyond 16 bits are taken modulo 65536 too.
    for (std::int64_t address : {0x10005LL, 0x7FFF0005LL, -0xFFFBLL}) {
        Tz80assembler z80;
        z80.SetCodeAddress(address);
        EXPECT_EQ(z80.CodeAddress(), 5) << address;
    }
    Tz80assembler z80;
    // A negative address wraps up from the top: -1 becomes FFFFh.
    z80.SetCodeAddress(-1);
    EXPECT_EQ(z80.CodeAddress(), 0xFFFF);
}

// The number form is read when DisassembleNext runs, not when the code is set, so changing it
// between instructions changes only the later ones.
TEST(Disassembler, NumberFormAppliesToTheNextInstruction)
{
    const Bytes code = Parse("3E FF 3E FF");
    Tz80assembler z80;
    z80.SetCode(code);
    z80.SetHexadecimal(true);
    std::string text;
    ASSERT_TRUE(z80.DisassembleNext(text));
    EXPECT_EQ(text, "LD A,FFh");
    z80.NextInstruction();
    z80.SetHexadecimal(false);
    ASSERT_TRUE(z80.DisassembleNext(text));
    EXPECT_EQ(text, "LD A,255");
    // After NextInstruction, CodeAddress is the start of the second LD, two bytes on.
    EXPECT_EQ(z80.CodeAddress(), 2);
}

// SkipNext reaches as far as DisassembleNext on any bytes: the page finds its
// rows with it.
TEST(Disassembler, SkippingFindsTheSameInstructions)
{
    // Twenty thousand bytes from a fixed seed, so every run tests the same bytes.
    Bytes code;
    std::uint32_t seed = 12345;
    for (int i = 0; i < 20000; ++i) {
        // A linear congruential step; std::uint32_t makes the overflow wrap modulo 2^32, which is
        // well defined.
        seed = seed * 1103515245 + 12345;
        // Bits 16 to 23 of the seed, since the low bits of this generator repeat with short
        // periods.
        code.push_back(std::uint8_t(seed >> 16));
    }
    Tz80assembler reading, skipping;
    reading.SetCode(code);
    skipping.SetCode(code);
    std::string text;
    // After each instruction the skipping reader must stand at the same Position and report the
    // same OutOfData, so the two readers split the bytes into the same instructions.
    while (reading.DisassembleNext(text)) {
        ASSERT_TRUE(skipping.SkipNext());
        ASSERT_EQ(skipping.Position(), reading.Position());
        ASSERT_EQ(skipping.OutOfData(), reading.OutOfData());
    }
    // Once reading stops, skipping must stop too, rather than finding one more instruction.
    EXPECT_FALSE(skipping.SkipNext());
}

}  // namespace
}  // namespace lumenprobe
