/*
 * Runs lumenprobe-cli through RunCli on small files written into a TempDir and checks stdout,
 * stderr and the exit code together. The codes the tests expect are 0 for success, 1 for a file
 * that cannot be loaded and 2 for a mistake in the command line. The tests cover the rows, list,
 * values, --json, --help and version output, the reader's own messages, the tool's fallback
 * messages and Latin-1 names printed as UTF-8.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "CliRunner.h"

namespace lumenprobe {
namespace {

using namespace test;

// A CODE header named "pic" for 4 bytes at 32768, then a data record with those bytes; after the
// file type and file info rows the header is row 2 and the data row 3.
Bytes SampleTap()
{
    return TapRecord(0, Header(3, "pic", 4, 32768, 0)) + TapRecord(255, {1, 2, 3, 4});
}

TEST(CliBasics, RowsPrintEveryColumnAsStored)
{
    TempDir dir;
    const auto file = dir.Write("s.tap", SampleTap());
    // CalcCRC32=0 leaves the CRC in the FILE INFO row empty, so the expected text needs no
    // checksum.
    const CliRun run = RunCli({"rows", file.string(), "--set", "CalcCRC32=0"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The whole table, checked line by line where it matters.
    std::istringstream lines(run.out);
    std::string line;
    std::vector<std::string> all;
    while (std::getline(lines, line)) all.push_back(line);
    // Four lines: file type, file info, the header and its data.
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0], "125\t1\tFILE TYPE\tSimple tape files \t\t\t\t\t\t");
    // Size counts the whole file, 29 bytes: the header record is 21 bytes (a 17-byte header plus
    // length, flag and checksum) and the data record is 8.
    EXPECT_EQ(all[1], "126\t2\tFILE INFO\tFormat:TAP/BLK,  CRC:,  Size:29\t\t\t\t\t\t");
    // Only the leading columns are fixed here; the rest of the line is not compared.
    EXPECT_TRUE(all[2].starts_with("5\t3\tBYTES \"pic\" CODE 32768,4\t\t17\t\t\t\t")) << all[2];
    EXPECT_TRUE(all[3].starts_with("18\t4\t  Standard data\t\t4\t")) << all[3];
}

TEST(CliBasics, ListValuesAndJson)
{
    TempDir dir;
    const auto file = dir.Write("s.tap", SampleTap());
    CliRun run = RunCli({"list", file.string(), "--row", "2"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.out.starts_with("No.:  Block type/name:")) << run.out;
    EXPECT_NE(run.out.find("\n0003  BYTES \"pic\" CODE 32768,4"), std::string::npos) << run.out;

    // Block numbers are the list's No. column, so block 3 is the same header as row 2.
    run = RunCli({"values", file.string(), "--block", "3"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "3\ttapebyteheader\tpic\t32768\t4\n");

    // Row 0 is the file type row, whose kind and single value appear in the JSON.
    run = RunCli({"list", file.string(), "--json", "--row", "0"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("\"kindName\": \"commonfiletypeinfo\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"values\": [\"Simple tape files \"]"), std::string::npos) << run.out;
}

TEST(CliBasics, FailuresAndUsage)
{
    TempDir dir;
    // A single byte is too short to be a record, and the reader's own message is printed unchanged
    // with exit code 1.
    const auto cut = dir.Write("cut.tap", Bytes{5});
    CliRun run = RunCli({"rows", cut.string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "Invalid block length!\n");

    run = RunCli({"rows", (dir.path() / "missing.tap").string()});
    EXPECT_EQ(run.exitCode, 1);

    // A type without a reader, and a reader that fails without a message of its own.
    const auto font = dir.Write("font.ch8", Bytes(768));
    // A .ch8 file has no reader, and a .khm file whose reader fails without a message gets the
    // tool's generic text.
    run = RunCli({"rows", font.string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "lumenprobe-cli: no reader accepts " + font.string() + "\n");
    const auto damaged = dir.Write("damaged.khm", Text("Kalvenhart Meta File"));
    run = RunCli({"rows", damaged.string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "lumenprobe-cli: " + damaged.string() + " could not be loaded\n");

    // Each is a usage error with exit 2: no command, an unknown command, an unknown setting, a
    // column count the Byte view does not take, --row without a number and an unknown option.
    struct Usage {
        std::vector<std::string> args;
    } usages[] = {
        {{}}, {{"frobnicate", cut.string()}}, {{"rows", cut.string(), "--set", "NoSuchSetting=1"}},
        {{"rows", cut.string(), "--set", "ByteViewColumns=5"}}, {{"rows", cut.string(), "--row"}},
        {{"rows", cut.string(), "--bogus"}},
    };
    for (const auto& u : usages) EXPECT_EQ(RunCli(u.args).exitCode, 2);

    run = RunCli({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("Usage: lumenprobe-cli COMMAND FILE"), std::string::npos);
    // rfind at position 0 checks that the version line begins with the tool's name.
    EXPECT_EQ(RunCli({"version"}).out.rfind("lumenprobe-cli ", 0), 0u);
}

TEST(CliBasics, TextIsPrintedAsUtf8)
{
    TempDir dir;
    // A header name with a Latin-1 character (the Spectrum's copyright sign code).
    const auto file = dir.Write("n.tap", TapRecord(0, Header(3, "\x7F\xA9", 1, 0, 0)));
    const CliRun run = RunCli({"values", file.string(), "--row", "2"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // 0x7F is ASCII and stays one byte, while 0xA9 becomes the two UTF-8 bytes C2 A9.
    EXPECT_EQ(run.out, "3\ttapebyteheader\t\x7F\xC2\xA9\t0\t1\n");
}

}  // namespace
}  // namespace lumenprobe
