// The commands around the load sequence: list, selected, --selected, extract.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/wait.h>

#include "TestSupport.h"
#include "document/Crc32.h"

namespace lumenprobe {
namespace {

using namespace test;
namespace fs = std::filesystem;

// The exit status is -1 when popen fails or the process does not exit normally; err is read from a
// file, not from the pipe.
struct CliRun {
    int status = -1;
    std::string out, err;
};

// Wraps a string in single quotes for the shell and turns each embedded quote into '\'' (close,
// escaped quote, reopen), so a'b becomes 'a'\''b'.
std::string Quote(const std::string& s)
{
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each test gets a fresh directory under the temp folder, named with a random number so that
// parallel runs do not share it, and TearDown removes it with everything the CLI wrote.
class CliExpand : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device entropy;
        dir_ = fs::temp_directory_path() / ("lumenprobe-cli-expand-" + std::to_string(entropy()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path Write(const std::string& name, const Bytes& bytes)
    {
        const fs::path path = dir_ / name;
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // the CLI reads it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }

    // args go into the shell command unchanged, so callers must Quote each path; stderr goes to a
    // file in dir_ because popen captures only stdout.
    CliRun Cli(const std::string& args)
    {
        const fs::path errFile = dir_ / "stderr.txt";
        const std::string command = Quote(LUMENPROBE_CLI) + " " + args + " 2>" + Quote(errFile.string());
        CliRun run;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return run;
        char buffer[4096];
        std::size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
        const int status = pclose(pipe);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // stderr is read only after pclose, when the process has finished writing it.
        run.err = ReadText(errFile);
        return run;
    }

    fs::path dir_;
};

// Bytes cycle through 1 to 253 and are never zero: i = 0 gives 1, i = 252 gives 253 and i = 253
// gives 1 again.
Bytes Counting(std::size_t n)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = std::uint8_t(i % 253 + 1);
    return b;
}

// Program (100 + 20 bytes), SCREEN$ and a headerless 6911-byte block.
const Bytes kProgramBody = Counting(120);
// The split at 100 matches the header's program length of 100 within its 120-byte body.
const Bytes kProgram(kProgramBody.begin(), kProgramBody.begin() + 100);
const Bytes kVariables(kProgramBody.begin() + 100, kProgramBody.end());

Bytes SampleTap()
{
    return TapRecord(0, Header(0, "prog", 120, 0x8000, 100))  // PROGR "prog": 100 bytes program, 20 variables
           + TapRecord(255, kProgramBody)                     // its body
           + TapRecord(0, Header(3, "scr", 6912, 16384, 0))   // SCREEN$
           + TapRecord(255, Counting(6912))                   // its body
           + TapRecord(255, Counting(6911));                  // one byte short of a screen
}

// CalcCRC32=0 empties only the FILE INFO CRC; each row still shows its own CRC. The size 13997 is
// 21 + 124 + 21 + 6916 + 6915, each record counting length, flag and checksum. Both halves of the
// program body share block number 0004.
TEST_F(CliExpand, ListPrintsTheFileWindowCells)
{
    const fs::path tap = Write("game.tap", SampleTap());
    const CliRun run = Cli("list " + Quote(tap.string()) + " --set CalcCRC32=0");
    ASSERT_EQ(run.status, 0) << run.err;
    auto crc = [](const Bytes& b) { return CrcText(Crc32(b)); };
    const std::string expected =
        "No.:  Block type/name:     Additional info:                    Length:  Address:  Skip:  Expand:  CRC:      Pause:\n"
        "0001  FILE TYPE            Simple tape files\n"
        "0002  FILE INFO            Format:TAP/BLK,  CRC:,  Size:13997\n"
        "0003  PROGR \"prog\"         Prog:100;  Vars:20                  17                                 " +
        crc(Header(0, "prog", 120, 0x8000, 100)) + "\n" +
        "0004    Program data                                           100                                " +
        crc(kProgram) + "\n" +
        "0004    Variables data                                         20                                 " +
        crc(kVariables) + "\n" +
        "0005  BYTES \"scr\" SCREEN$                                      17                                 " +
        crc(Header(3, "scr", 6912, 16384, 0)) + "\n" +
        "0006    Screen data                                            6912     16384                     " +
        crc(Counting(6912)) + "\n" +
        "0007    Standard data                                          6911                      6912     " +
        crc(Counting(6911)) + "\n";
    EXPECT_EQ(run.out, expected);
}

// Rows run 0 to 7 (file type, file info, the program header, program, variables, the screen
// header, screen data and standard data), so the automatic choice is the screen data, row 6 in
// block 0006.
TEST_F(CliExpand, SelectedRowIsReportedAndFilters)
{
    const fs::path tap = Write("game.tap", SampleTap());
    CliRun run = Cli("selected " + Quote(tap.string()));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "6\t0006\n");

    run = Cli("selected " + Quote(tap.string()) + " --set AutoSelectScreen=0");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "none\n");

    run = Cli("rows " + Quote(tap.string()) + " --selected");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out.starts_with("10\t6\t  Screen data\t\t6912\t16384\t")) << run.out;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1);

    // With no row chosen, list prints only its heading, and the columns shrink to the width of
    // their titles.
    run = Cli("list " + Quote(tap.string()) + " --selected --set AutoSelectScreen=0");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "No.:  Block type/name:  Additional info:  Length:  Address:  Skip:  Expand:  CRC:  Pause:\n");
}

// All cases write to the same output file, and each run replaces what the previous one wrote.
TEST_F(CliExpand, ExtractWritesTheViewBytes)
{
    const fs::path tap = Write("game.tap", SampleTap());
    const fs::path out = dir_ / "block.bin";
    struct Case {
        std::string select;
        Bytes expected;
    } cases[] = {
        {"--row 7", Counting(6911) + Filler(1)},  // Expand 6912 pads the 6911 bytes
        {"--row 4", kVariables},
        {"--block 6", Counting(6912)},
        {"--selected", Counting(6912)},
        {"--row 0", {}},  // an information row has no bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.select);
        const CliRun run = Cli("extract " + Quote(tap.string()) + " " + c.select + " -o " + Quote(out.string()));
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string written = ReadText(out);
        EXPECT_EQ(Bytes(written.begin(), written.end()), c.expected);
    }
    // Nothing but the input, the output and the captured errors is left.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_)) ++files;
    EXPECT_EQ(files, 3);
}

// kept.bin starts as 1, 2, 3, and every failing run must leave it unchanged. A missing --row or
// -o, or a row beyond the table, is a usage error (2); no chosen row, an unreadable input or an
// unwritable output gives 1.
TEST_F(CliExpand, ExtractErrors)
{
    const fs::path tap = Write("game.tap", SampleTap());
    const fs::path out = dir_ / "kept.bin";
    Write("kept.bin", Bytes{1, 2, 3});
    struct Case {
        std::string args;
        int status;
        std::string message;
    } cases[] = {
        {"extract " + Quote(tap.string()) + " -o " + Quote(out.string()), 2, "extract needs --row N"},
        {"extract " + Quote(tap.string()) + " --row 7", 2, "extract needs -o OUT"},
        {"extract " + Quote(tap.string()) + " --row 60 -o " + Quote(out.string()), 2, "there is no row 60"},
        {"extract " + Quote(tap.string()) + " --selected --set AutoSelectScreen=0 -o " + Quote(out.string()), 1,
         "chose no row"},
        {"extract " + Quote((dir_ / "missing.tap").string()) + " --row 1 -o " + Quote(out.string()), 1, "cannot read"},
        {"extract " + Quote(tap.string()) + " --row 7 -o " + Quote((dir_ / "no" / "such.bin").string()), 1,
         "cannot write"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const CliRun run = Cli(c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        const std::string kept = ReadText(out);
        EXPECT_EQ(Bytes(kept.begin(), kept.end()), (Bytes{1, 2, 3}));
    }
}

}  // namespace
}  // namespace lumenprobe
