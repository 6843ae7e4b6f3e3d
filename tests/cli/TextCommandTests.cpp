// lumenprobe-cli text and the listing half of lumenprobe-cli screen: the Text
// view and the Screen$ page of BASIC rows, as a script sees them.
#include <gtest/gtest.h>

#include <sstream>

#include "CliRunner.h"
#include "screen/ScreenBuffer.h"

namespace lumenprobe {
namespace {

using namespace test;

// 10 PRINT "A": BORDER 1 with its hidden number, then the variables x = 5
// and the end marker.
Bytes ProgramAndVariables()
{
    const Bytes body = {0xF5, '"', 0x60, '"', ':', 0xE7, '1', 0x0E, 0, 0, 1, 0, 0, 0x0D};
    const Bytes program = Bytes{0, 10} + Le16(unsigned(body.size())) + body;
    const Bytes variables = {'x', 0, 0, 5, 0, 0, 0x80};
    return program + variables;
}

struct TapeFile {
    TempDir dir;
    std::filesystem::path path;
    TapeFile(const Bytes& header, const Bytes& body)
        : path(dir.Write("t.tap", TapRecord(0, header) + TapRecord(255, body)))
    {
    }
};

TapeFile ProgramTape()
{
    const Bytes data = ProgramAndVariables();
    return TapeFile(Header(0, "prog", unsigned(data.size()), 0x8000, 18), data);
}

// Rows: FILE TYPE, FILE INFO, the header, the program and the variables.
constexpr int kProgramRow = 3, kVariablesRow = 4;

TEST(TextCommand, ListsProgramAndVariablesInTheChosenStyle)
{
    TapeFile tape = ProgramTape();
    struct Case {
        int row;
        std::vector<std::string> set;
        std::string expected;
    } cases[] = {
        // The default is the BASin-compatible style.
        {kProgramRow, {}, "  10 PRINT \"\\`\": BORDER 1\n"},
        {kProgramRow, {"BASinListing=0"}, "  10 PRINT \"\xC2\xA3\": BORDER 1\n"},
        {kProgramRow, {"BasicStructuredListing=1"}, "  10 PRINT \"\\`\":\\\n     BORDER 1\n"},
        {kVariablesRow, {}, "Var x: Num = 5\n"},
        {kVariablesRow, {"BASinListing=0"}, "LET x = 5\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"text", tape.path.string(), "--row", std::to_string(c.row)};
        for (const std::string& s : c.set) args.insert(args.end(), {"--set", s});
        const CliRun run = RunCli(args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, c.expected) << c.row << (c.set.empty() ? "" : " " + c.set[0]);
    }
}

TEST(TextCommand, AttributeStringsFollowTheColourSettings)
{
    TapeFile tape = ProgramTape();
    const std::string row = std::to_string(kProgramRow);
    CliRun run = RunCli({"text", tape.path.string(), "--row", row, "--attrs", "--set", "BASinListing=0", "--set",
                         "TextEditColoursEnabled=1"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Black ink on white paper for each of the 24 characters.
    std::string expected = "  10 PRINT \"\xC2\xA3\": BORDER 1\t";
    for (int i = 0; i < 24; ++i) expected += "38";
    EXPECT_EQ(run.out, expected + "\n");

    run = RunCli({"text", tape.path.string(), "--row", row, "--attrs", "--set", "BASinListing=0", "--set",
                  "TextEditSyntaxHighlightEnabled=1"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto tab = run.out.find('\t');
    ASSERT_NE(tab, std::string::npos);
    const std::string attrs = run.out.substr(tab + 1, 48);
    EXPECT_EQ(attrs.substr(0, 8), "00000000");    // the line number
    EXPECT_EQ(attrs.substr(10, 2), "02");         // PRINT is a keyword
    EXPECT_EQ(attrs.substr(22, 2), "00");         // the opening quote
    EXPECT_EQ(attrs.substr(24, 2), "04");         // the pound sign inside the string
    EXPECT_EQ(attrs.substr(46, 2), "08");         // the number
}

TEST(TextCommand, NonBasicRowsGiveAnEmptyPageAndTheRowIsRequired)
{
    TapeFile tape = ProgramTape();
    CliRun run = RunCli({"text", tape.path.string(), "--row", "2"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
    run = RunCli({"text", tape.path.string()});
    EXPECT_EQ(run.exitCode, 2);
}

Bytes ReadBytes(const std::filesystem::path& path)
{
    Bytes bytes;
    ReadWholeFile(path.string(), bytes);
    return bytes;
}

// The eight pixel bytes of a character cell of a saved screen.
Bytes Cell(const Bytes& scr, int column, int row)
{
    Bytes cell;
    for (unsigned k = 0; k < 8; ++k) cell.push_back(scr[CellPixelOffset(unsigned(column), unsigned(row), k)]);
    return cell;
}

TEST(ScreenCommand, DrawsListingsAndUdgSheets)
{
    TapeFile tape = ProgramTape();
    TempDir out;
    const auto scr = out.path() / "listing.scr";
    CliRun run = RunCli({"screen", tape.path.string(), "--row", std::to_string(kProgramRow), "-o", scr.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Bytes bytes = ReadBytes(scr);
    ASSERT_EQ(bytes.size(), 6912u);
    // "  10 PRINT": the digit 1 at column 2 and P at column 5 of the top row;
    // the second row is empty; every attribute black on white.
    EXPECT_NE(Cell(bytes, 2, 0), Filler(8));
    EXPECT_NE(Cell(bytes, 5, 0), Filler(8));
    EXPECT_EQ(Cell(bytes, 0, 0), Filler(8));
    EXPECT_EQ(Cell(bytes, 2, 1), Filler(8));
    EXPECT_EQ(Bytes(bytes.begin() + 6144, bytes.end()), Filler(768, 0x38));

    // A header row shows nothing on the page: an error, nothing written.
    run = RunCli({"screen", tape.path.string(), "--row", "2", "-o", (out.path() / "none.scr").string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(std::filesystem::exists(out.path() / "none.scr"));
}

TEST(ScreenCommand, DrawsTheUdgSheetOfAMemoryImage)
{
    const auto corpus = CorpusDir();
    if (corpus.empty()) GTEST_SKIP() << "no corpus folder";
    // A 48K memory image split along the memory map ends in its UDGs.
    const auto tape = corpus / "tap" / "gen-bin2tap-snapshot-with-screen.tap";
    CliRun run = RunCli({"rows", tape.string()});
    std::string udgRow;
    std::istringstream rows(run.out);
    int index = 0;
    for (std::string line; std::getline(rows, line); ++index)
        if (line.starts_with("17\t")) udgRow = std::to_string(index);
    ASSERT_FALSE(udgRow.empty()) << run.out;
    TempDir out;
    const auto sheet = out.path() / "udg.scr";
    run = RunCli({"screen", tape.string(), "--row", udgRow, "-o", sheet.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Bytes bytes = ReadBytes(sheet);
    // The letter A at column 4 of row 7, its glyph at column 7 in black on
    // bright white, the title above.
    EXPECT_NE(Cell(bytes, 4, 7), Filler(8));
    EXPECT_EQ(bytes[6144 + 7 * 32 + 7], 120);
    EXPECT_EQ(bytes[6144 + 7 * 32 + 4], 56);
    EXPECT_NE(Cell(bytes, 2, 2), Filler(8));
}

}  // namespace
}  // namespace lumenprobe

namespace lumenprobe {
namespace {

using namespace test;

// A BASIC text loads as the program a tape would hold; a text that does not
// compile fails with the compiler's message.
TEST(TextCommand, BasicTextsListAndFaultsExitWithTheirMessage)
{
    TempDir dir;
    const auto good = dir.Write("good.bas", Text("@loop: PRINT \"\\{i2}hi\"\nGO TO @loop\nvar n: Num = 7\n"));
    CliRun run = RunCli({"text", good.string(), "--row", "3", "--set", "BASinListing=1"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "  10 PRINT \"\\{i2}hi\"\n  20 GO TO 10\n");
    run = RunCli({"text", good.string(), "--row", "4", "--set", "BASinListing=1"});
    EXPECT_EQ(run.out, "Var n: Num = 7\n");

    const auto bad = dir.Write("bad.bas", Text("20 CLS\n10 CLS\n"));
    run = RunCli({"rows", bad.string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "Line number must be greater than 20 (10)!\n");

    // The tokenizer's own message comes first, then the reader's.
    const auto huge = dir.Write("huge.bas", Text("10 PRINT \"" + std::string(50000, 'y') + "\"\n"));
    run = RunCli({"rows", huge.string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Line 10 uses 50004 bytes. Max. 48152 bytes allowed!\nError generating BASIC block!\n");
}

}  // namespace
}  // namespace lumenprobe
