// lumenprobe-cli picture: what the Pic view draws, written as a picture file.
#include <gtest/gtest.h>

#include "CliRunner.h"
#include "imageio/PictureDecode.h"
#include "imageio/ScreenSave.h"
#include "screen/ScreenPictures.h"

namespace lumenprobe {
namespace {

using namespace test;

std::optional<PixelImage> Decoded(const std::filesystem::path& file, int pictureType)
{
    const Bytes bytes = FileBytes(file);
    return DecodePicture(bytes, pictureType);
}

TEST(PictureCommand, WritesWhatThePicViewDraws)
{
    TempDir dir;
    // A SevenUp picture of 16 x 8 pixels: one frame, two cells.
    const Bytes cells = {0xF0, 0, 0, 0, 0, 0, 0, 0x0F, 0x38, 0x81, 0, 0, 0, 0, 0, 0, 0, 0x57};
    const Bytes sev = Text(std::string("Sev\0", 4)) + Bytes{0, 8, 1, 0, 0, 0, 16, 0, 8, 0} + cells;
    const auto sevFile = dir.Write("two.sev", sev);
    // Rows: file type, file info, image format, the map.
    CliRun run = RunCli({"picture", sevFile.string(), "--row", "3", "-o", (dir.path() / "map.png").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto map = Decoded(dir.path() / "map.png", 5);
    const auto expected = renderCharMap(cells, 2, 1, false);
    ASSERT_TRUE(map && expected);
    EXPECT_EQ(map->width, 16);
    EXPECT_EQ(map->pixels, expected->pixels);

    // A picture file: the automatic selection shows its picture, written in
    // another format with the same pixels.
    PixelImage image(3, 2);
    image.at(0, 0) = MakeRgb(255, 0, 0);
    image.at(2, 1) = MakeRgb(0, 0, 255);
    const auto png = dir.Write("small.png", *EncodePng(image));
    for (const char* out : {"copy.bmp", "copy.gif", "copy.png"}) {
        run = RunCli({"picture", png.string(), "-o", (dir.path() / out).string()});
        ASSERT_EQ(run.exitCode, 0) << out << run.err;
        const std::string name = out;
        const int type = name.ends_with(".bmp") ? 3 : name.ends_with(".gif") ? 1 : 5;
        const auto copy = Decoded(dir.path() / out, type);
        ASSERT_TRUE(copy) << out;
        EXPECT_EQ(copy->pixels, image.pixels) << out;
    }
}

TEST(PictureCommand, RowsWithoutAPictureAndBadFilesFail)
{
    TempDir dir;
    const auto png = dir.Write("small.png", *EncodePng(PixelImage(2, 2)));
    const auto out = (dir.path() / "out.png").string();
    // The file type row is no picture.
    CliRun run = RunCli({"picture", png.string(), "--row", "0", "-o", out});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "lumenprobe-cli: the row is not a picture, a character map, a ULAplus palette or a tile\n");
    run = RunCli({"picture", png.string(), "-o", (dir.path() / "out.jpg").string()});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(RunCli({"picture", png.string()}).exitCode, 2);

    // A damaged picture is reported with the decoder's reason.
    const auto broken = dir.Write("broken.png", Text("\x89PNG\r\n\x1a\n broken"));
    run = RunCli({"picture", broken.string(), "-o", out});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(run.err.empty());
    EXPECT_FALSE(std::filesystem::exists(out));

    // A QBP picture that cannot be drawn says why.
    const auto qbp = dir.Write("holes.qbp", Text("Quillerbright image\n\n*01\n"));
    run = RunCli({"picture", qbp.string(), "--row", "2", "-o", out});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err, "");

    // More colours than GIF holds.
    PixelImage many(32, 32);
    for (int i = 0; i < 32 * 32; ++i) many.pixels[std::size_t(i)] = MakeRgb(unsigned(i % 256), unsigned(i / 256), 0);
    const auto colourful = dir.Write("colourful.png", *EncodePng(many));
    run = RunCli({"picture", colourful.string(), "-o", (dir.path() / "out.gif").string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "lumenprobe-cli: the picture has more than 256 colours, too many for GIF\n");
}

}  // namespace
}  // namespace lumenprobe
