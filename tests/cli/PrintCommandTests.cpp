// lumenprobe-cli print: a page of a row printed to a PDF file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "CliRunner.h"

namespace lumenprobe {
namespace {

using namespace test;

// A program of 300 lines on tape: file type, file info, header, program.
Bytes LongProgramTape()
{
    Bytes program;
    for (unsigned n = 1; n <= 300; ++n) {
        const Bytes body = Bytes{0xF5, '"'} + Text("line " + std::to_string(n)) + Bytes{'"', 0x0D};
        program = program + Bytes{std::uint8_t(n >> 8), std::uint8_t(n)} + Le16(unsigned(body.size())) + body;
    }
    return TapRecord(0, Header(0, "long", unsigned(program.size()), 0x8000, unsigned(program.size()))) +
           TapRecord(255, program);
}

// The page count pdfinfo reports, or -1 without it.
int PdfPages(const std::filesystem::path& pdf)
{
    if (std::system("command -v pdfinfo >/dev/null 2>&1") != 0) return -1;
    const std::string command = "pdfinfo '" + pdf.string() + "' 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    char line[256];
    int pages = 0;
    while (std::fgets(line, sizeof line, pipe))
        if (std::sscanf(line, "Pages: %d", &pages) == 1) break;
    pclose(pipe);
    return pages;
}

TEST(PrintCommand, PrintsAPageToPdf)
{
    TempDir dir;
    const auto tape = dir.Write("long.tap", LongProgramTape());
    const auto pdf = dir.path() / "listing.pdf";
    CliRun run = RunCli({"print", tape.string(), "--row", "3", "--view", "text", "-o", pdf.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Bytes bytes = FileBytes(pdf);
    ASSERT_GT(bytes.size(), 4u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "%PDF");
    const int pages = PdfPages(pdf);
    if (pages >= 0) {
        // 300 short lines of 8 mm text on A4 with 1.5 cm borders: 26.7 cm of
        // lines a page, at the font's line spacing about 28 lines.
        EXPECT_GE(pages, 10);
        EXPECT_LE(pages, 13);
        // A smaller text height needs fewer pages.
        run = RunCli({"print", tape.string(), "--row", "3", "--view", "text", "--set", "PrintFontHeight=4",
                      "-o", pdf.string()});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_LT(PdfPages(pdf), pages);
    }
    for (const char* view : {"bytes", "disasm", "info", "screen"}) {
        run = RunCli({"print", tape.string(), "--row", "3", "--view", view, "-o", (dir.path() / "v.pdf").string()});
        EXPECT_EQ(run.exitCode, 0) << view << ": " << run.err;
    }
}

TEST(PrintCommand, UsageAndNothingToPrint)
{
    TempDir dir;
    const auto tape = dir.Write("long.tap", LongProgramTape());
    const auto pdf = (dir.path() / "out.pdf").string();
    EXPECT_EQ(RunCli({"print", tape.string(), "--row", "3", "-o", pdf}).exitCode, 2);
    EXPECT_EQ(RunCli({"print", tape.string(), "--row", "3", "--view", "nothing", "-o", pdf}).exitCode, 2);
    EXPECT_EQ(RunCli({"print", tape.string(), "--view", "text", "-o", pdf}).exitCode, 2);
    // The file type row has no picture to print.
    const CliRun run = RunCli({"print", tape.string(), "--row", "0", "--view", "picture", "-o", pdf});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "lumenprobe-cli: the picture page has nothing to print for row 0\n");
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

}  // namespace
}  // namespace lumenprobe
