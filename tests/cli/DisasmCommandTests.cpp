// lumenprobe-cli disasm: the "Debug view" of a row as a script sees it, with
// the origin, Start and Stop a user would type.
#include <gtest/gtest.h>

#include <sstream>

#include "CliRunner.h"

namespace lumenprobe {
namespace {

using namespace test;

const Bytes kCode = {
    0xF3,                    // DI
    0xDD, 0x21, 0x00, 0x5C,  // LD IX,5C00h
    0xDD, 0x7E, 0xFB,        // LD A,(IX-05h)
    0x18, 0xFE,              // JR to itself
    0x08,                    // EX AF,AF'
    0xCD, 0x34,              // CALL cut short by the end of the block
};

// A CODE block saved from 32768 (row 3: after the two file rows and its
// header), and a block without a header (row 4) that has no address.
std::filesystem::path CodeTape(const TempDir& dir)
{
    return dir.Write("code.tap", TapRecord(0, Header(3, "code", unsigned(kCode.size()), 32768, 32768)) +
                                     TapRecord(255, kCode) + TapRecord(255, kCode));
}
constexpr const char* kCodeRow = "3";
constexpr const char* kHeaderlessRow = "4";

TEST(DisasmCommand, ListsTheBlockFromItsAddressInEitherNumberBase)
{
    TempDir dir;
    const auto tape = CodeTape(dir);
    CliRun run = RunCli({"disasm", tape.string(), "--row", kCodeRow, "--set", "SystemVariablesHexadecimal=1"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
              "8000\tF3\tDI\n"
              "8001\tDD 21 00 5C\tLD IX,5C00h\n"
              "8005\tDD 7E FB\tLD A,(IX-05h)\n"
              "8008\t18 FE\tJR 8008h\n"
              "800A\t08\tEX AF,AF\xC2\xB4\n"  // UTF-8
              "800B\tCD 34\tDEFB CDh\n");

    run = RunCli({"disasm", tape.string(), "--row", kCodeRow});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
              "32768\t243\tDI\n"
              "32769\t221 33 0 92\tLD IX,23552\n"
              "32773\t221 126 251\tLD A,(IX-5)\n"
              "32776\t24 254\tJR 32776\n"
              "32778\t8\tEX AF,AF\xC2\xB4\n"
              "32779\t205 52\tDEFB 205\n");
}

TEST(DisasmCommand, OriginStartAndStopFollowTheFieldRules)
{
    TempDir dir;
    const auto tape = CodeTape(dir);
    struct Case {
        std::vector<std::string> options;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        // Start and Stop in decimal or after 0x; an instruction cut by Stop is data.
        {{"--start", "32773", "--stop", "0x8007"}, {"8005\tDD 7E\tDEFB DDh,7Eh"}},
        {{"--start", "0x8008", "--stop", "0x800A"}, {"8008\t18 FE\tJR 8008h"}},
        // A start below the origin is raised to it, a stop beyond the block
        // pulled back to its end.
        {{"--start", "0x100", "--stop", "0x8001"}, {"8000\tF3\tDI"}},
        {{"--start", "0x800A", "--stop", "0xFFFF"}, {"800A\t08\tEX AF,AF\xC2\xB4", "800B\tCD 34\tDEFB CDh"}},
        // Stop at the origin lists nothing.
        {{"--stop", "32768"}, {}},
        // Another origin moves the block; Start and Stop count from it.
        {{"--origin", "0xFFFE", "--stop", "0xFFFF"}, {"FFFE\tF3\tDI"}},
        {{"--origin", "0xFFFE", "--start", "0xFFFF", "--stop", "0xFFFF"}, {}},
        {{"--origin", "0", "--start", "8"}, {"0008\t18 FE\tJR 0008h", "000A\t08\tEX AF,AF\xC2\xB4",
                                               "000B\tCD 34\tDEFB CDh"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"disasm", tape.string(), "--row", kCodeRow, "--set",
                                          "SystemVariablesHexadecimal=1"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const CliRun run = RunCli(args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(TextLines(run.out), c.lines) << c.options[0] << " " << c.options[1];
    }
    // Without an address a start becomes the origin too.
    CliRun run = RunCli({"disasm", tape.string(), "--row", kHeaderlessRow, "--start", "0x4000", "--stop", "0x4005"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(TextLines(run.out), (std::vector<std::string>{"16384\t243\tDI", "16385\t221 33 0 92\tLD IX,23552"}));
    run = RunCli({"disasm", tape.string(), "--row", kHeaderlessRow});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(TextLines(run.out).front(), "0\t243\tDI");
}

TEST(DisasmCommand, UsageErrorsAndRowsWithoutBytes)
{
    TempDir dir;
    const auto tape = CodeTape(dir);
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"--start", "65536"}, {"--stop", "0x10000"}, {"--origin", "0xG"}, {"--start", "-1"}, {"--stop"}}) {
        std::vector<std::string> args = {"disasm", tape.string(), "--row", kCodeRow};
        args.insert(args.end(), bad.begin(), bad.end());
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.exitCode, 2) << bad[0];
        EXPECT_NE(run.err.find(bad[0]), std::string::npos) << run.err;
    }
    CliRun run = RunCli({"disasm", tape.string()});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("disasm needs --row N"), std::string::npos) << run.err;
    // The file description rows hold no bytes: an empty list.
    run = RunCli({"disasm", tape.string(), "--row", "0"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
}

// The whole memory of a 48K snapshot: every byte is in exactly one row, the
// addresses follow each other from 4000h to the top of memory.
TEST(DisasmCommand, TheMemoryOfASnapshot)
{
    const auto corpus = CorpusDir();
    if (corpus.empty()) GTEST_SKIP() << "no corpus folder";
    const auto snapshot = corpus / "z80" / "3dmonst3.z80";
    if (!std::filesystem::exists(snapshot)) GTEST_SKIP() << "no " << snapshot;
    // Without expansion the memory stays one row (the last).
    CliRun run = RunCli({"rows", snapshot.string(), "--set", "AutoExpandFiles=0"});
    const std::string row = std::to_string(TextLines(run.out).size() - 1);
    run = RunCli({"disasm", snapshot.string(), "--row", row, "--set", "AutoExpandFiles=0", "--set",
                  "SystemVariablesHexadecimal=1"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    unsigned expected = 0x4000;
    std::size_t lines = 0;
    for (const std::string& line : TextLines(run.out)) {
        std::istringstream fields(line);
        std::string address, bytes, code;
        ASSERT_TRUE(std::getline(fields, address, '\t') && std::getline(fields, bytes, '\t') &&
                    std::getline(fields, code))
            << line;
        ASSERT_EQ(std::stoul(address, nullptr, 16), expected & 0xFFFF) << line;
        ASSERT_FALSE(code.empty()) << line;
        expected += unsigned((bytes.size() + 1) / 3);
        ++lines;
    }
    EXPECT_EQ(expected, 0x10000u);
    EXPECT_GT(lines, 49152u / 4);
}

}  // namespace
}  // namespace lumenprobe
