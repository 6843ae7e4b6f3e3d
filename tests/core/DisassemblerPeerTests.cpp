// Every opcode of every group against an independent disassembler, z80dasm
// (Debian package z80dasm), after both are brought to one notation. The
// test skips when z80dasm is not installed.
//
// Each group is written as one binary of slots: an opcode with its operand
// bytes, then four zero bytes, so that the peer is back in step (on NOPs) at
// the next slot whatever it made of the bytes. Only the first instruction of
// each slot is compared. The differences that remain are deliberate, and each
// is checked to be exactly what it is meant to be:
//  - ED followed by a byte that forms no instruction: one two-byte DEFB here;
//    the peer writes DEFB of ED alone and decodes the byte after it.
//  - ED opcodes that repeat NEG, RETN and IM, and ED 77/7F: shown here as
//    undocumented instructions, and ED 63/6B as LD (nn),HL and LD HL,(nn);
//    the peer takes all of them for no instruction.
//  - DD or FD before a byte that takes no prefix: DEFB of the prefix alone,
//    the byte after it starting the next instruction; the peer writes the
//    prefix and two more bytes as one "illegal sequence".
//  - DD CB d 36 (SLL (IX+d)) is undocumented here as SLL is everywhere; the
//    peer shows it as a plain instruction.
//  - DD CB d 40 to 7F without (IX+d) as the operand: BIT tests memory and
//    writes no register, so it is BIT b,(IX+d)*; the peer adds a register copy.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>


#include "TestSupport.h"
#include "z80/Disassembler.h"

namespace lumenprobe {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

constexpr unsigned kOrigin = 0x8000;
constexpr std::size_t kPad = 4;

bool PeerInstalled() { return std::system("z80dasm -V >/dev/null 2>&1") == 0; }

struct PeerLine {
    std::string text;     // the instruction, or DEFB
    std::string comment;  // after a DEFB: the undocumented instruction, or why it is none
    Bytes bytes;
};

// z80dasm's lines by address: "-a -t" end each line with ";ADDR\tbytes\tascii".
std::map<unsigned, PeerLine> RunPeer(const fs::path& binary)
{
    std::map<unsigned, PeerLine> lines;
    const std::string command = "z80dasm -a -t -g " + std::to_string(kOrigin) + " '" + binary.string() + "' 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return lines;
    std::string output;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    pclose(pipe);
    static const std::regex line(R"(^\t(.*);([0-9a-f]{4})\t([0-9a-f ]+)\t)");
    std::istringstream in(output);
    for (std::string text; std::getline(in, text);) {
        std::smatch m;
        if (!std::regex_search(text, m, line)) continue;
        PeerLine peer;
        std::string instruction = m[1];
        if (const auto semicolon = instruction.find(';'); semicolon != std::string::npos) {
            peer.comment = instruction.substr(semicolon + 1);
            instruction.resize(semicolon);
        }
        while (!instruction.empty() && (instruction.back() == '\t' || instruction.back() == ' ')) instruction.pop_back();
        while (!peer.comment.empty() && (peer.comment.back() == '\t' || peer.comment.back() == ' '))
            peer.comment.pop_back();
        peer.text = instruction;
        std::istringstream hex(m[3].str());
        for (std::string b; hex >> b;) peer.bytes.push_back(std::uint8_t(std::stoul(b, nullptr, 16)));
        lines[unsigned(std::stoul(m[2], nullptr, 16))] = peer;
    }
    return lines;
}

// One notation for both: upper case, every hexadecimal number as "#" and its
// digits without leading zeros, the prime of AF' as an apostrophe.
std::string Common(std::string text)
{
    for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    static const std::regex number(R"(\b([0-9A-F]+)H\b)");
    std::string out;
    auto begin = std::sregex_iterator(text.begin(), text.end(), number);
    std::size_t last = 0;
    for (auto it = begin; it != std::sregex_iterator(); ++it) {
        out += text.substr(last, std::size_t(it->position()) - last);
        char digits[16];
        std::snprintf(digits, sizeof digits, "#%lX", std::stoul((*it)[1], nullptr, 16));
        out += digits;
        last = std::size_t(it->position() + it->length());
    }
    out += text.substr(last);
    std::string result;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out.compare(i, 2, "\xC2\xB4") == 0) {
            result += '\'';
            ++i;
        } else if (static_cast<unsigned char>(out[i]) == 0xB4) {
            result += '\'';
        } else {
            result += out[i];
        }
    }
    return result;
}

// The peer's names and forms in ours: SLI is SLL, RST takes plain numbers,
// and "OP (IX+d) & LD r,(IX+d)" is OP (IX+d),r.
std::string PeerInCommon(const std::string& text)
{
    std::string common = Common(text);
    common = std::regex_replace(common, std::regex("^SLI "), "SLL ");
    std::smatch m;
    if (std::regex_match(common, m, std::regex(R"(RST (\d+))")))
        common = "RST #" + [&] {
            char digits[8];
            std::snprintf(digits, sizeof digits, "%lX", std::stoul(m[1], nullptr, 16));
            return std::string(digits);
        }();
    return std::regex_replace(common, std::regex(R"(^(.*) & LD (\w+),\(I[XY][+-]#[0-9A-F]+\)$)"), "$1,$2");
}

// Ours with relative targets as the peer writes them: "$" and the distance.
std::string OursInCommon(const std::string& text, unsigned address)
{
    std::string common = Common(text);
    std::smatch m;
    if (std::regex_match(common, m, std::regex(R"(((?:JR|DJNZ) (?:\w+,)?)#([0-9A-F]+))"))) {
        int distance = int((std::stoul(m[2], nullptr, 16) - address) & 0xFFFF);
        if (distance > 0x7FFF) distance -= 0x10000;
        common = m[1].str() + (distance < 0 ? "$-" : "$+") + std::to_string(std::abs(distance));
    }
    return common;
}

struct Group {
    const char* name;
    Bytes prefix;  // before the opcode (DD CB: the displacement comes in between)
    bool indexCB;
};

// The ED opcodes the peer takes for no instruction although they are one.
const std::set<int> kEDThePeerRejects = {0x4C, 0x54, 0x5C, 0x64, 0x6C, 0x74, 0x7C,  // NEG*
                                         0x55, 0x5D, 0x65, 0x6D, 0x75, 0x7D,        // RETN*
                                         0x4E, 0x66, 0x6E, 0x76, 0x7E,              // IM 0*, 1*, 2*
                                         0x77, 0x7F,                                // NOP*
                                         0x63, 0x6B};                               // LD (nn),HL; LD HL,(nn)

TEST(DisassemblerPeer, EveryOpcodeAgreesWithZ80dasm)
{
    if (!PeerInstalled()) GTEST_SKIP() << "z80dasm is not installed";
    test::TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const Group groups[] = {
        {"main", {}, false},       {"CB", {0xCB}, false},          {"ED", {0xED}, false},
        {"DD", {0xDD}, false},     {"FD", {0xFD}, false},          {"DDCB", {0xDD, 0xCB}, true},
        {"FDCB", {0xFD, 0xCB}, true},
    };
    // Two sets of operand bytes: a negative displacement and a positive one,
    // relative jumps both ways, 8- and 16-bit values with and without letters.
    const Bytes operandSets[] = {{0x85, 0x12}, {0x05, 0xFE}};
    int compared = 0;
    for (const Group& group : groups) {
        for (const Bytes& operands : operandSets) {
            SCOPED_TRACE(std::string(group.name) + " with operands " + std::to_string(operands[0]));
            struct Slot {
                int opcode;
                unsigned address;
                std::string text;
                Bytes bytes;
            };
            std::vector<Slot> slots;
            Bytes binary;
            for (int opcode = 0; opcode < 256; ++opcode) {
                // The prefixes have groups of their own.
                if (group.prefix.empty() && (opcode == 0xCB || opcode == 0xDD || opcode == 0xED || opcode == 0xFD))
                    continue;
                Bytes candidate = group.prefix;
                if (group.indexCB) candidate.push_back(operands[0]);
                candidate.push_back(std::uint8_t(opcode));
                const std::size_t opcodeBytes = candidate.size();
                if (!group.indexCB) candidate.insert(candidate.end(), operands.begin(), operands.end());
                const unsigned address = kOrigin + unsigned(binary.size());
                Tz80assembler z80;
                z80.SetCode(candidate);
                z80.SetCodeAddress(address);
                z80.SetHexadecimal(true);
                std::string text;
                ASSERT_TRUE(z80.DisassembleNext(text));
                const auto used = z80.InstructionBytes();
                slots.push_back({opcode, address, text, Bytes(used.begin(), used.end())});
                // The slot holds the opcode even where the prefix alone is
                // the instruction, so the peer sees the same bytes.
                binary.insert(binary.end(), candidate.begin(),
                              candidate.begin() + std::ptrdiff_t(std::max(used.size(), opcodeBytes)));
                binary.insert(binary.end(), kPad, 0);
            }
            const fs::path file = dir.path() / (std::string(group.name) + ".bin");
            std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(binary.data()),
                                                        std::streamsize(binary.size()));
            const auto peer = RunPeer(file);
            ASSERT_FALSE(peer.empty()) << "z80dasm printed nothing";

            for (const Slot& slot : slots) {
                const auto found = peer.find(slot.address);
                ASSERT_NE(found, peer.end()) << "the peer is out of step at opcode " << slot.opcode;
                const PeerLine& theirs = found->second;
                const bool ourUndocumented = !slot.text.empty() && slot.text.back() == '*';
                const std::string ours =
                    OursInCommon(ourUndocumented ? slot.text.substr(0, slot.text.size() - 1) : slot.text, slot.address);
                const bool peerData = theirs.text.starts_with("defb");
                const std::string context = std::string(group.name) + " opcode " + std::to_string(slot.opcode) +
                                            ": ours \"" + slot.text + "\", z80dasm \"" + theirs.text + ";" +
                                            theirs.comment + "\"";
                ++compared;
                const bool ed = group.prefix == Bytes{0xED};
                const bool index = group.prefix.size() == 1 && !ed && group.prefix[0] != 0xCB;
                if (slot.text.starts_with("DEFB")) {
                    // No instruction here: only ED and DD/FD leave opcodes without one.
                    ASSERT_TRUE(ed || index) << context;
                    EXPECT_TRUE(peerData) << context;
                    if (ed) {
                        EXPECT_EQ(slot.bytes.size(), 2u) << context;
                        EXPECT_EQ(theirs.comment, "next byte illegal after ed") << context;
                    } else {
                        EXPECT_EQ(slot.bytes, group.prefix) << context;
                        EXPECT_EQ(theirs.comment, "illegal sequence") << context;
                    }
                    continue;
                }
                if (ed && kEDThePeerRejects.contains(slot.opcode)) {
                    EXPECT_EQ(theirs.comment, "next byte illegal after ed") << context;
                    EXPECT_TRUE(ourUndocumented || slot.opcode == 0x63 || slot.opcode == 0x6B) << context;
                    continue;
                }
                // The peer writes an undocumented instruction as DEFB with the
                // instruction in a comment.
                const std::string theirText = PeerInCommon(peerData ? theirs.comment : theirs.text);
                EXPECT_EQ(theirs.bytes, slot.bytes) << context;
                if (group.indexCB && slot.opcode == 0x36) {
                    EXPECT_TRUE(ourUndocumented && !peerData) << context;
                    EXPECT_EQ(ours, theirText) << context;
                    continue;
                }
                if (group.indexCB && (slot.opcode >> 6) == 1 && (slot.opcode & 7) != 6) {
                    EXPECT_TRUE(ourUndocumented && peerData) << context;
                    EXPECT_EQ(ours, theirText.substr(0, theirText.rfind(','))) << context;
                    continue;
                }
                EXPECT_EQ(ourUndocumented, peerData) << context;
                EXPECT_EQ(ours, theirText) << context;
            }
        }
    }
    // 252 unprefixed opcodes and 256 in each of the other six groups, twice.
    EXPECT_EQ(compared, 2 * (252 + 6 * 256));
}

}  // namespace
}  // namespace lumenprobe
