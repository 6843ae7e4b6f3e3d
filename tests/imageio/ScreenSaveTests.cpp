// Saving screens as SCR, BMP, GIF, JPEG and PNG files, checked with Qt's own
// image readers, and our rendering of real screens against a peer's.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <QImageReader>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include "TestSupport.h"
#include "imageio/ScreenSave.h"
#include "screen/ScreenRenderer.h"

namespace lumenprobe {
namespace {

using test::DataOf;

namespace fs = std::filesystem;

class TempFolder {
public:
    TempFolder()
    {
        std::random_device entropy;
        path_ = fs::temp_directory_path() / ("lumenprobe-imageio-" + std::to_string(entropy()));
        fs::create_directories(path_);
    }
    ~TempFolder()
    {
        std::error_code ec;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A ULAplus screen of 64 distinct colours whose 768 cells take the
// attributes 7i (mod 256): every group, ink and paper appears.
ScreenBuffer ColourfulScreen()
{
    ScreenBuffer screen;
    screen.mode = kScreenStandardUlaPlus;
    for (std::size_t i = 0; i < kPixelBytes; ++i) screen.pixels()[i] = std::uint8_t(0xF0 ^ i);
    for (std::size_t i = 0; i < kStandardAttributeBytes; ++i) screen.attributes()[i] = std::uint8_t(i * 7);
    for (int k = 0; k < 64; ++k) screen.palette()[std::size_t(k)] = std::uint8_t(k * 4 + 3 - (k & 3));
    return screen;
}

TEST(ScreenSave, TheExtensionChoosesTheFormatWithoutRegardToCase)
{
    struct Case {
        const char* name;
        ScreenSaveFormat format;
    } cases[] = {
        {"a.scr", ScreenSaveFormat::Scr},   {"dir.x/A.SCR", ScreenSaveFormat::Scr}, {"a.jpg", ScreenSaveFormat::Jpeg},
        {"a.Gif", ScreenSaveFormat::Gif},   {"a.bmp", ScreenSaveFormat::Bmp},       {"a.Png", ScreenSaveFormat::Png},
        {"a.jpeg", ScreenSaveFormat::None}, {"a.png.txt", ScreenSaveFormat::None},  {"png", ScreenSaveFormat::None},
        {"a.", ScreenSaveFormat::None},
    };
    for (const Case& c : cases) EXPECT_EQ(ScreenSaveFormatOfName(c.name), c.format) << c.name;
}

TEST(ScreenSave, PicturesOpenWithTheRenderedSizeAndColours)
{
    TempFolder folder;
    const ScreenBuffer screen = ColourfulScreen();
    for (int zoom : {1, 3}) {
        const PixelImage rendered = RenderScreenImage(screen, zoom, false, true, 0);
        for (const char* name : {"shot.bmp", "shot.PNG", "shot.gif"}) {
            SCOPED_TRACE(std::string(name) + " at zoom " + std::to_string(zoom));
            const std::string path = folder / name;
            ASSERT_EQ(SaveScreenAs(path, screen, rendered), ScreenSaveResult::Written);
            QImageReader reader(QString::fromStdString(path));
            const QImage image = reader.read().convertToFormat(QImage::Format_RGB32);
            ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
            ASSERT_EQ(image.width(), 256 * zoom);
            ASSERT_EQ(image.height(), 192 * zoom);
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    ASSERT_EQ(image.pixel(x, y), rendered.at(x, y)) << x << "," << y;
        }
        // JPEG is lossy: its size and type are what a viewer needs.
        const std::string jpeg = folder / "shot.jpg";
        ASSERT_EQ(SaveScreenAs(jpeg, screen, rendered), ScreenSaveResult::Written);
        QImageReader reader(QString::fromStdString(jpeg));
        EXPECT_EQ(reader.format(), "jpeg");
        EXPECT_EQ(reader.size(), QSize(256 * zoom, 192 * zoom));
    }
}

TEST(ScreenSave, GifKeepsEveryColourExactlyOrRefusesBeyond256)
{
    PixelImage image(256, 2);
    for (int x = 0; x < 256; ++x) {
        image.at(x, 0) = MakeRgb(unsigned(x), 255 - unsigned(x), unsigned(x) / 2);
        image.at(x, 1) = MakeRgb(unsigned(x), 255 - unsigned(x), unsigned(x) / 2);
    }
    const auto gif = EncodeGif(image);
    ASSERT_TRUE(gif);
    QImage back;
    ASSERT_TRUE(back.loadFromData(gif->data(), int(gif->size()), "GIF"));
    back = back.convertToFormat(QImage::Format_RGB32);
    for (int x = 0; x < 256; ++x) ASSERT_EQ(back.pixel(x, 1), image.at(x, 1)) << x;
    image.at(0, 1) = MakeRgb(1, 1, 1);  // a 257th colour
    EXPECT_FALSE(EncodeGif(image));
    EXPECT_FALSE(EncodeGif(PixelImage()));
    // A picture of one colour still gets a palette of two entries.
    const auto single = EncodeGif(PixelImage(3, 3, MakeRgb(10, 20, 30)));
    ASSERT_TRUE(single);
    ASSERT_TRUE(back.loadFromData(single->data(), int(single->size()), "GIF"));
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32).pixel(2, 2), MakeRgb(10, 20, 30));
}

TEST(ScreenSave, ScrFilesLoadBackAsTheSameScreenInEveryMode)
{
    TempFolder folder;
    for (int mode = kScreenStandard; mode <= kScreenHiColourUlaPlus; ++mode) {
        SCOPED_TRACE(mode);
        ScreenBuffer screen;
        screen.mode = std::uint8_t(mode);
        for (std::size_t i = 0; i < ScreenImageSize(mode); ++i) screen.bytes[i] = std::uint8_t(i * 13 + mode);
        const std::string path = folder / "back.scr";
        ASSERT_EQ(SaveScreenAs(path, screen, PixelImage()), ScreenSaveResult::Written);
        EXPECT_EQ(fs::file_size(path), ScreenImageSize(mode));

        TSpectrumFile doc;
        LoadFeedback quiet;
        ASSERT_NE(LoadFile(doc, path, Settings(), quiet).fileTypeId, 0);
        std::array<std::uint8_t, 64> palette{};
        const bool withPalette = doc.GetUlaPlusPalette(3, palette);
        ScreenBuffer back;
        ASSERT_TRUE(LoadScreenBytes(back, DataOf(doc, 2), withPalette ? &palette : nullptr));
        EXPECT_EQ(back.mode, mode);
        EXPECT_EQ(back.bytes, screen.bytes);
    }
}

TEST(ScreenSave, AFailedSaveLeavesTheExistingFileUntouched)
{
    TempFolder folder;
    const std::string old = folder / "old.scr";
    std::ofstream(old) << "the old file";
    const ScreenBuffer screen = ColourfulScreen();
    const PixelImage rendered = RenderScreenImage(screen, 1, false, true, 0);

    // Mode 0 has no screen image; an empty bitmap no picture.
    EXPECT_EQ(SaveScreenAs(old, ScreenBuffer(), rendered), ScreenSaveResult::Failed);
    const std::string oldPng = folder / "old.png";
    std::ofstream(oldPng) << "the old picture";
    EXPECT_EQ(SaveScreenAs(oldPng, screen, PixelImage()), ScreenSaveResult::Failed);
    // A folder that does not exist, and a name that is a folder.
    EXPECT_EQ(SaveScreenAs(folder / "missing/a.scr", screen, rendered), ScreenSaveResult::Failed);
    fs::create_directory(folder / "taken.bmp");
    EXPECT_EQ(SaveScreenAs(folder / "taken.bmp", screen, rendered), ScreenSaveResult::Failed);
    EXPECT_TRUE(fs::is_directory(folder / "taken.bmp"));
    // A folder we may not write to (the superuser may write anywhere).
    if (geteuid() != 0) {
        fs::permissions(folder.path(), fs::perms::owner_write, fs::perm_options::remove);
        EXPECT_EQ(SaveScreenAs(old, screen, rendered), ScreenSaveResult::Failed);
        fs::permissions(folder.path(), fs::perms::owner_write, fs::perm_options::add);
    }
    EXPECT_EQ(FileText(old), "the old file");
    EXPECT_EQ(FileText(oldPng), "the old picture");
    // Nothing is left behind: the old files and the folder only.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 3);

    // An extension of no format writes nothing and is no failure.
    EXPECT_EQ(SaveScreenAs(folder / "a.jpeg", screen, rendered), ScreenSaveResult::NothingWritten);
    EXPECT_FALSE(fs::exists(folder / "a.jpeg"));
    // A successful save replaces the old file.
    EXPECT_EQ(SaveScreenAs(old, screen, rendered), ScreenSaveResult::Written);
    EXPECT_EQ(fs::file_size(old), 6976u);
}

// Our pixels against the peer's PNG renderings of real screens (256 x 192, no
// border, flash not shown). The two use different RGB values for the
// Spectrum's colours, so the pictures must agree pixel for pixel up to a
// one-to-one mapping of the colours.
TEST(ScreenCorpus, PixelsMatchThePeerRenderingsUpToThePalette)
{
    const fs::path dir = test::CorpusDir() / "scr";
    if (test::CorpusDir().empty() || !fs::is_directory(dir)) GTEST_SKIP() << "no corpus";
    int compared = 0;
    // The peer's picture of "X.scr" is "X.scr.<peer>.png".
    auto peerPictureOf = [&dir](const fs::path& screenFile) -> std::string {
        const std::string prefix = screenFile.filename().string() + ".";
        for (const auto& other : fs::directory_iterator(dir)) {
            const std::string n = other.path().filename().string();
            if (n.starts_with(prefix) && n.ends_with(".png")) return other.path().string();
        }
        return {};
    };
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().string();
        if (name.ends_with(".png")) continue;
        const std::string peerName = peerPictureOf(entry.path());
        if (peerName.empty()) continue;
        Bytes bytes;
        ASSERT_TRUE(ReadWholeFile(name, bytes));
        ScreenBuffer screen;
        // Only plain screen dumps: the 7040-byte file carries a disk header.
        if (!LoadScreenBytes(screen, bytes)) continue;
        SCOPED_TRACE(name);
        const QImage peer = QImage(QString::fromStdString(peerName)).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(peer.width(), 256);
        ASSERT_EQ(peer.height(), 192);
        const PixelImage ours = RenderScreenImage(screen, 1, false, true, 0);
        std::map<Rgb, QRgb> toPeer;
        std::map<QRgb, Rgb> fromPeer;
        for (int y = 0; y < 192; ++y)
            for (int x = 0; x < 256; ++x) {
                const Rgb our = ours.at(x, y);
                const QRgb their = peer.pixel(x, y);
                const auto [to, newTo] = toPeer.try_emplace(our, their);
                const auto [from, newFrom] = fromPeer.try_emplace(their, our);
                ASSERT_EQ(to->second, their) << "pixel " << x << "," << y;
                ASSERT_EQ(from->second, our) << "pixel " << x << "," << y;
            }
        ++compared;
    }
    EXPECT_GT(compared, 0);
}

}  // namespace
}  // namespace lumenprobe
