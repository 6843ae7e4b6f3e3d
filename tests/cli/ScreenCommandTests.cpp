// lumenprobe-cli screen: the screen of a row or of the automatic selection,
// saved by the output's extension.
#include <gtest/gtest.h>

#include <fstream>

#include "CliRunner.h"
#include "screen/ScreenBuffer.h"

namespace lumenprobe {
namespace {

using namespace test;

Bytes FileBytes(const std::filesystem::path& path)
{
    Bytes bytes;
    ReadWholeFile(path.string(), bytes);
    return bytes;
}

// A blank screen (white paper) whose bottom-left cell has attribute 0x8A
// (flash, paper blue, ink red) and its bottom pixel line's left pixel set.
Bytes FlashingScreen()
{
    Bytes screen = Filler(6144) + Filler(768, 0x38);
    screen[CellPixelOffset(0, 23, 7)] = 0x80;
    screen[6144 + 23 * 32] = 0x8A;
    return screen;
}

// The first two pixels of the first stored row (the bottom one) of a 32-bit
// BMP, as blue, green, red.
std::array<int, 6> BottomLeftPixels(const Bytes& bmp)
{
    return {bmp[54], bmp[55], bmp[56], bmp[58], bmp[59], bmp[60]};
}

TEST(ScreenCommand, SavesTheAutomaticSelectionInEveryFormat)
{
    TempDir dir;
    // A tape: a SCREEN$ header and its body.
    const Bytes screen = FlashingScreen();
    const auto tape = dir.Write("pic.tap", TapRecord(0, Header(3, "pic", 6912, 16384, 32768)) + TapRecord(255, screen));

    CliRun run = RunCli({"screen", tape.string(), "-o", (dir.path() / "out.scr").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(FileBytes(dir.path() / "out.scr"), screen);

    run = RunCli({"screen", tape.string(), "-o", (dir.path() / "out.Png").string(), "--zoom", "3"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Bytes png = FileBytes(dir.path() / "out.Png");
    // The signature, then the IHDR chunk with big-endian width and height.
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(Bytes(png.begin(), png.begin() + 8), (Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
    EXPECT_EQ(Bytes(png.begin() + 16, png.begin() + 24), (Bytes{0, 0, 3, 0, 0, 0, 2, 0x40}));  // 768 x 576

    for (const char* name : {"out.gif", "out.jpg"}) {
        run = RunCli({"screen", tape.string(), "-o", (dir.path() / name).string()});
        ASSERT_EQ(run.exitCode, 0) << name << run.err;
        EXPECT_GT(FileBytes(dir.path() / name).size(), 100u) << name;
    }
}

TEST(ScreenCommand, ZoomGridMonoAndFlashShapeTheBitmap)
{
    TempDir dir;
    const auto file = dir.Write("f.scr", FlashingScreen());
    const auto out = dir.path() / "f.bmp";
    struct Case {
        std::vector<std::string> options;
        std::array<int, 6> pixels;  // bottom-left two pixels, blue green red each
    } cases[] = {
        {{}, {0, 0, 220, 160, 0, 0}},                         // red ink on blue paper
        {{"--flash"}, {160, 0, 0, 0, 0, 220}},                // swapped
        {{"--mono", "--flash"}, {0, 0, 0, 200, 200, 200}},    // black on white, no flash
        {{"--grid"}, {0, 0, 0, 252, 252, 252}},               // cell 0,23 is odd: bright white
        {{"--zoom", "2"}, {0, 0, 220, 0, 0, 220}},            // the pixel is 2 x 2
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"screen", file.string(), "-o", out.string()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const CliRun run = RunCli(args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const Bytes bmp = FileBytes(out);
        const std::size_t zoom = c.options.size() == 2 && c.options[0] == "--zoom" ? 2 : 1;
        ASSERT_EQ(bmp.size(), 54 + 256 * 192 * 4 * zoom * zoom);
        EXPECT_EQ(BottomLeftPixels(bmp), c.pixels) << (c.options.empty() ? "" : c.options[0]);
    }
}

TEST(ScreenCommand, RowsThatAreNoScreenAndBadOutputsFail)
{
    TempDir dir;
    const auto tape = dir.Write("s.tap", TapRecord(0, Header(3, "code", 4, 32768, 0)) + TapRecord(255, {1, 2, 3, 4}));
    const auto out = dir.path() / "x.scr";
    CliRun run = RunCli({"screen", tape.string(), "-o", out.string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("chose no screen"), std::string::npos) << run.err;
    run = RunCli({"screen", tape.string(), "--row", "3", "-o", out.string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("row 3 is not a screen"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(out));

    const auto screen = dir.Write("a.scr", FlashingScreen());
    run = RunCli({"screen", screen.string(), "-o", (dir.path() / "a.jpeg").string()});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "a.jpeg"));
    EXPECT_EQ(RunCli({"screen", screen.string(), "-o", out.string(), "--zoom", "9"}).exitCode, 2);
    EXPECT_EQ(RunCli({"screen", screen.string()}).exitCode, 2);

    run = RunCli({"screen", screen.string(), "-o", (dir.path() / "no/such/folder.png").string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "File write error!\n");
}

}  // namespace
}  // namespace lumenprobe
