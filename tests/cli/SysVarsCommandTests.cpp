// lumenprobe-cli sysvars: the "Sys vars" page of a row as a script sees it.
#include <gtest/gtest.h>

#include <sstream>

#include "CliRunner.h"

namespace lumenprobe {
namespace {

using namespace test;

// A CODE block saved from 23296: expansion makes its body a system variables
// row (row 3, after the two file rows and the header) when it holds all 438
// bytes.
std::filesystem::path SysVarsTape(const TempDir& dir, std::size_t length)
{
    Bytes sysvars = Filler(length);
    const auto poke = [&sysvars](unsigned address, const Bytes& bytes) {
        for (std::size_t i = 0; i < bytes.size() && address - 23296 + i < sysvars.size(); ++i)
            sysvars[address - 23296 + i] = bytes[i];
    };
    poke(23296, {0xF3});        // SWAP starts with DI
    poke(23560, {13});          // LAST K: ENTER
    poke(23610, {255});         // ERR NR
    poke(23606, {0x00, 0x3C});  // CHARS
    poke(23672, {1, 2, 3});     // FRAMES
    // The memory map above them, which the split into rows follows: PROG,
    // VARS, E LINE, UDG, RAMTOP and P-RAMT of a 48K machine.
    poke(23635, {0xCB, 0x5C});
    poke(23627, {0xCC, 0x5C});
    poke(23641, {0xCD, 0x5C});
    poke(23675, {0x58, 0xFF});
    poke(23730, {0x57, 0xFF});
    poke(23732, {0xFF, 0xFF});
    return dir.Write("sysvars.tap", TapRecord(0, Header(3, "sysvars", unsigned(length), 23296, 32768)) +
                                        TapRecord(255, sysvars));
}
constexpr const char* kSysVarsRow = "3";

TEST(SysVarsCommand, PrintsEveryVariableInEitherNumberBase)
{
    TempDir dir;
    const auto tape = SysVarsTape(dir, 438);
    CliRun run = RunCli({"sysvars", tape.string(), "--row", kSysVarsRow});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> lines = TextLines(run.out);
    ASSERT_EQ(lines.size(), 102u) << run.out;
    EXPECT_EQ(lines[0], "23296\t16\tSWAP\tROUTINE: 243, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0");
    EXPECT_EQ(lines[32], "23436\t116\tTSTACK\tBUFFER: ");
    EXPECT_EQ(lines[34], "23560\t1\tLAST K\t<enter>");
    EXPECT_EQ(lines[41], "23606\t2\tCHARS\t15360");
    EXPECT_EQ(lines[44], "23610\t1\tERR NR\t255");
    EXPECT_EQ(lines[81], "23672\t3\tFRAMES\tTIME: 197121");
    EXPECT_EQ(lines[86], "23681\t1\tunused\t");
    EXPECT_EQ(lines[101], "23732\t2\tP-RAMT\t65535");

    run = RunCli({"sysvars", tape.string(), "--row", kSysVarsRow, "--set", "SystemVariablesHexadecimal=1"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    lines = TextLines(run.out);
    ASSERT_EQ(lines.size(), 102u) << run.out;
    EXPECT_EQ(lines[0], "5B00\t16\tSWAP\tROUTINE: F3, 00, 00, 00, 00, 00, 00, 00, 00, 00, 00, 00, 00, 00, 00, 00");
    EXPECT_EQ(lines[41], "5C36\t2\tCHARS\t3C00");
    EXPECT_EQ(lines[44], "5C3A\t1\tERR NR\tFF");
    EXPECT_EQ(lines[81], "5C78\t3\tFRAMES\tTIME: 197121");
    EXPECT_EQ(lines[101], "5CB4\t2\tP-RAMT\tFFFF");
}

TEST(SysVarsCommand, OtherRowsGiveAnEmptyPageAndTheRowIsRequired)
{
    TempDir dir;
    // The header row, and a body one byte short of the system variables.
    CliRun run = RunCli({"sysvars", SysVarsTape(dir, 438).string(), "--row", "2"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
    const auto shortTape = SysVarsTape(dir, 437);
    run = RunCli({"sysvars", shortTape.string(), "--row", kSysVarsRow});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");

    run = RunCli({"sysvars", shortTape.string()});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("sysvars needs --row N"), std::string::npos) << run.err;
}

TEST(SysVarsCommand, TheSystemVariablesOfATapedMemoryImage)
{
    const auto corpus = CorpusDir();
    if (corpus.empty()) GTEST_SKIP() << "no corpus folder";
    const auto tape = corpus / "tap" / "gen-bin2tap-snapshot-with-screen.tap";
    CliRun run = RunCli({"rows", tape.string()});
    std::string row;
    int index = 0;
    for (const std::string& line : TextLines(run.out)) {
        if (line.starts_with("11\t")) row = std::to_string(index);
        ++index;
    }
    ASSERT_FALSE(row.empty()) << run.out;
    run = RunCli({"sysvars", tape.string(), "--row", row});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = TextLines(run.out);
    ASSERT_EQ(lines.size(), 102u);
    // The channel information follows the system variables; PROG follows it.
    EXPECT_EQ(lines[58], "23631\t2\tCHANS\t23734");
    EXPECT_EQ(lines[60], "23635\t2\tPROG\t23755");
    EXPECT_EQ(lines[46], "23612\t1\tTV FLAG\tBIN 00100001");
}

}  // namespace
}  // namespace lumenprobe
