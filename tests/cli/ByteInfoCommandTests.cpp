// lumenprobe-cli bytes and info: the Byte view's copied dump and the Block
// info list of a row, as a script sees them.
#include <gtest/gtest.h>

#include <regex>

#include "CliRunner.h"

namespace lumenprobe {
namespace {

using namespace test;

// After the two file rows: a CODE header (row 2) and its ten bytes at 32768
// (row 3).
std::filesystem::path CodeTape(const TempDir& dir)
{
    const Bytes code = {0x41, 0x7F, 0xA9, 0x05, 0x20, 0x7E, 0x1F, 0xFF, 0x30, 0x7A};
    return dir.Write("code.tap", TapRecord(0x00, Header(3, "code", 10, 32768, 32768)) + TapRecord(0xFF, code));
}
constexpr const char* kHeaderRow = "2";
constexpr const char* kCodeRow = "3";

// A 48K snapshot (version 1, uncompressed): its register rows follow the
// file type, file info and version rows.
std::filesystem::path Snapshot(const TempDir& dir)
{
    const Bytes header = Bytes{0x1F, 0xA4} + Le16(0x5678) + Le16(0xDEF0)  // A, F, BC, HL
                         + Le16(0x8000) + Le16(0xFF00)                   // PC (not 0: version 1), SP
                         + Bytes{0x3F, 0x12, 0x02}                       // I, R, border 1 and not compressed
                         + Le16(0x9ABC) + Le16(0x1111) + Le16(0x2222) + Le16(0x3333)  // DE, BC', DE', HL'
                         + Bytes{0x44, 0x55} + Le16(0x6666) + Le16(0x7777)           // A', F', IY, IX
                         + Bytes{1, 1, 1};                                            // IFF1, IFF2, IM 1
    return dir.Write("regs.z80", header + Filler(49152));
}

TEST(BytesCommand, PrintsTheCopiedDumpInEveryLayout)
{
    TempDir dir;
    const std::string tape = CodeTape(dir).string();
    struct Case {
        std::vector<std::string> options;
        std::string out;
    };
    const Case cases[] = {
        // Decimal, 8 a row, from the block's address; the short last row is
        // padded to full width.
        {{},
         "32768\t65 \t127\t169\t5  \t32 \t126\t31 \t255\tA... ~..\n"
         "32776\t48 \t122\t   \t   \t   \t   \t   \t   \t0z\n"},
        {{"--set", "SystemVariablesHexadecimal=1", "--set", "ByteViewColumns=4"},
         "8000\t41\t7F\tA9\t05\tA...\n8004\t20\t7E\t1F\tFF\t ~..\n8008\t30\t7A\t  \t  \t0z\n"},
        {{"--set", "ByteViewColumns=16", "--origin", "0xFFFA", "--set", "SystemVariablesHexadecimal=1"},
         "0FFFA\t41\t7F\tA9\t05\t20\t7E\t1F\tFF\t30\t7A\t  \t  \t  \t  \t  \t  \tA... ~..0z\n"},
        // The decimal address is as wide as the one after the last byte, 10005.
        {{"--origin", "9995", "--set", "ByteViewColumns=12"},
         "9995 \t65 \t127\t169\t5  \t32 \t126\t31 \t255\t48 \t122\t   \t   \tA... ~..0z\n"},
        {{"--origin", "0", "--set", "ByteViewColumns=8", "--set", "SystemVariablesHexadecimal=1"},
         "0\t41\t7F\tA9\t05\t20\t7E\t1F\tFF\tA... ~..\n8\t30\t7A\t  \t  \t  \t  \t  \t  \t0z\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"bytes", tape, "--row", kCodeRow};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const CliRun run = RunCli(args);
        SCOPED_TRACE(testing::PrintToString(c.options));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
    }
}

TEST(BytesCommand, RowsWithoutBytesPrintNothingAndMistakesAreUsageErrors)
{
    TempDir dir;
    const std::string tape = CodeTape(dir).string();
    CliRun run = RunCli({"bytes", tape, "--row", "0"});  // the file type row
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"bytes", tape}, {"bytes", tape, "--row", kCodeRow, "--origin", "65536"},
          {"bytes", tape, "--row", kCodeRow, "--origin", "0x"}, {"bytes", tape, "--row", kCodeRow, "--origin", "12ab"},
          {"bytes", tape, "--row", kCodeRow, "--set", "ByteViewColumns=10"}}) {
        run = RunCli(args);
        EXPECT_EQ(run.exitCode, 2) << testing::PrintToString(args);
        EXPECT_EQ(run.out, "");
    }
}

TEST(InfoCommand, PrintsTheBlockInfoList)
{
    TempDir dir;
    const std::string tape = CodeTape(dir).string();
    CliRun run = RunCli({"info", tape, "--row", kHeaderRow});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The comma of CODE 32768,10 ends an item as every comma does.
    EXPECT_EQ(run.out.substr(0, run.out.find("Block checksum:")),
              "Block name:\tBYTES \"code\" CODE 32768\n"
              "Value:\t10\n"
              "Block length:\t17\n");
    EXPECT_TRUE(std::regex_search(run.out, std::regex("\nBlock checksum:\t[0-9A-F]{8}\n$"))) << run.out;

    run = RunCli({"info", tape, "--row", kCodeRow});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, run.out.find("Block checksum:")),
              "Block name:\tStandard data\nBlock length:\t10\nStart address:\t32768\n");

    const std::string snapshot = Snapshot(dir).string();
    run = RunCli({"info", snapshot, "--row", "3"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "Block name:\tRegisters\nA :\t1F\nF :\tA4\nBC :\t5678\nDE :\t9ABC\nHL :\tDEF0\n");
    // The primes of the alternate set are Latin-1, printed as UTF-8.
    run = RunCli({"info", snapshot, "--row", "4"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
              "Block name:\tRegisters\nA\xC2\xB4:\t44\nF\xC2\xB4:\t55\nBC\xC2\xB4:\t1111\nDE\xC2\xB4:\t2222\n"
              "HL\xC2\xB4:\t3333\n");

    EXPECT_EQ(RunCli({"info", tape}).exitCode, 2);
    EXPECT_EQ(RunCli({"info", tape, "--row", "99"}).exitCode, 2);
}

}  // namespace
}  // namespace lumenprobe
