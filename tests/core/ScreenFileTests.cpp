// SCR and MLT screen files: the size table, its rows and messages, and the
// screen image written back for every screen mode.
#include <gtest/gtest.h>

#include <sstream>

#include "TestSupport.h"
#include "screen/ScrFile.h"

namespace lumenprobe {
namespace {

using test::DataOf;

using test::Loaded;
using test::LoadInto;
using test::operator+;

// Bytes whose value tells their offset apart (the low byte and the page).
Bytes Numbered(std::size_t n)
{
    // Each byte is the low byte of its offset XORed with the offset's page, e.g. offset 300
    // (0x12C) gives 0x2C ^ 0x01 = 0x2D.
    Bytes bytes(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = std::uint8_t(i ^ (i >> 8));
    return bytes;
}

// Copies count bytes starting at from; from + count must not pass the end of bytes.
Bytes Part(const Bytes& bytes, std::size_t from, std::size_t count)
{
    return Bytes(bytes.begin() + std::ptrdiff_t(from), bytes.begin() + std::ptrdiff_t(from + count));
}

struct ExpectedRow {
    int kind;
    std::int64_t number;
    // A count of zero means the row holds no data and its info text is compared instead.
    std::size_t from = 0, count = 0;  // the row's data within the file
    std::string info = "";
};

// The hires rows differ with a palette: the screen row keeps 12289 bytes without a palette but
// 12288 with one, the palette then starts at 12289, and both give the final byte's value in the
// info row.
TEST(ScreenFile, EverySizeOfTheTableGivesItsRows)
{
    struct Case {
        const char* name;
        std::size_t size;
        std::vector<ExpectedRow> rows;  // after the two file description rows
    } cases[] = {
        {"a.scr", 6912, {{screensblock, 3, 0, 6912}}},
        {"a.scr", 6976, {{screensblock, 3, 0, 6912}, {ulapluspalette, 3, 6912, 64}}},
        {"a.scr", 12288, {{timexhicolorscreensblock, 3, 0, 12288}}},
        {"a.SCR", 12352, {{timexhicolorscreensblock, 3, 0, 12288}, {ulapluspalette, 3, 12288, 64}}},
        // The last byte is the port FFh value: 12288 ^ 48 = 0x30.
        {"a.scr", 12289, {{timexhiresscreensblock, 3, 0, 12289}, {outffinfo, 3, 0, 0, "30"}}},
        {"a.scr",
         12353,
         {{timexhiresscreensblock, 3, 0, 12288}, {ulapluspalette, 3, 12289, 64}, {outffinfo, 3, 0, 0, "30"}}},
        {"a.mlt", 12288, {{mltscreensblock, 3, 0, 12288}}},
        {"a.MLT", 12352, {{mltscreensblock, 3, 0, 12288}, {ulapluspalette, 3, 12288, 64}}},
        {"a.scr", 6144, {{pixelsscreenblock, 3, 0, 6144}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " of " + std::to_string(c.size));
        const Bytes file = Numbered(c.size);
        Loaded loaded;
        LoadInto(loaded, file, c.name);
        // A file type id of 0 means the size was not recognised, and message says why.
        ASSERT_NE(loaded.fileTypeId, 0) << loaded.message;
        const TSpectrumFile& doc = loaded.doc;
        // Two file description rows, plus one row for each expected entry.
        ASSERT_EQ(doc.BlockCount(), int(2 + c.rows.size()));
        EXPECT_EQ(doc.GetKind(0), commonfiletypeinfo);
        EXPECT_EQ(doc.GetKind(1), commonfileinfo);
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            const ExpectedRow& want = c.rows[i];
            const int row = int(i) + 2;
            EXPECT_EQ(doc.GetKind(row), want.kind) << row;
            EXPECT_EQ(doc.GetNumber(row), want.number) << row;
            // Rows with data are compared byte by byte with the matching slice of the numbered
            // file, and their length must equal that slice.
            if (want.count) {
                ASSERT_FALSE(doc.GetData(row).empty());
                EXPECT_EQ(DataOf(doc, row), Part(file, want.from, want.count)) << row;
                EXPECT_EQ(doc.GetLength(row), std::int64_t(want.count));
            } else {
                EXPECT_TRUE(doc.GetData(row).empty());
                EXPECT_EQ(doc.GetInfo(row), want.info);
            }
        }
    }
}

// For .mlt only 12288 and 12352 are accepted. For .scr the sizes just off the table, zero, and
// 6912 plus 128 are all rejected.
TEST(ScreenFile, SizesOutsideTheTableAreUnknown)
{
    struct Case {
        const char* name;
        std::size_t size;
    } cases[] = {
        {"a.mlt", 6912}, {"a.mlt", 6976}, {"a.mlt", 12289}, {"a.mlt", 12353}, {"a.mlt", 6144},
        {"a.scr", 6145}, {"a.scr", 0},    {"a.scr", 7040},  {"a.scr", 6911},
    };
    for (const Case& c : cases) {
        Loaded loaded;
        LoadInto(loaded, Bytes(c.size, 0x55), c.name);
        EXPECT_EQ(loaded.fileTypeId, 0) << c.name << " " << c.size;
        EXPECT_EQ(loaded.message, "Unknown screen size!") << c.name << " " << c.size;
        // An unknown size lists no rows at all, while a read error keeps the two description rows.
        EXPECT_EQ(loaded.doc.BlockCount(), 0);
    }
}

TEST(ScreenFile, ARemainderDifferentFromTheFileSizeIsAReadError)
{
    TSpectrumFile doc;
    const Bytes bytes(6913);
    ByteReader stream(bytes);
    // The stream holds 6913 bytes but the size given is 6912, so the leftover byte makes this a
    // read error.
    EXPECT_EQ(readScreenFile(doc, stream, false, 6912, ""), kScreenFileReadError);
    EXPECT_EQ(ScreenFileStatusMessage(kScreenFileReadError), "File read error!");
    EXPECT_EQ(doc.BlockCount(), 2);  // the file description rows stay
}

// A screen of the mode with every byte numbered, the palette included.
ScreenBuffer NumberedScreen(int mode)
{
    ScreenBuffer screen;
    screen.mode = std::uint8_t(mode);
    // ScreenImageSize gives the byte count of the mode, palette included; the buffer must hold at
    // least that many.
    const Bytes bytes = Numbered(ScreenImageSize(mode));
    std::copy(bytes.begin(), bytes.end(), screen.bytes.begin());
    return screen;
}

TEST(ScreenFile, EveryModeRoundTripsThroughTheScreenImage)
{
    struct Case {
        int mode;
        std::size_t size;
        int kind;
    } cases[] = {
        {kScreenStandard, 6912, screensblock},
        {kScreenStandardUlaPlus, 6976, screensblock},
        {kScreenHiColour, 12288, timexhicolorscreensblock},
        {kScreenHiColourUlaPlus, 12352, timexhicolorscreensblock},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const ScreenBuffer screen = NumberedScreen(c.mode);
        std::ostringstream file;
        // Passing one stream for both the image and the palette puts the palette right after the
        // image, as in a file.
        ASSERT_TRUE(writeScreenImage(screen, file, file));
        const std::string written = file.str();
        ASSERT_EQ(written.size(), c.size);

        Loaded loaded;
        LoadInto(loaded, Bytes(written.begin(), written.end()), "back.scr");
        ASSERT_NE(loaded.fileTypeId, 0) << loaded.message;
        ASSERT_EQ(loaded.doc.GetKind(2), c.kind);
        std::array<std::uint8_t, 64> palette{};
        // Row 3 holds a palette only in the ULA+ modes, and its number must match the screen
        // row's.
        const bool withPalette = loaded.doc.GetUlaPlusPalette(3, palette);
        EXPECT_EQ(withPalette, HasUlaPlusPalette(c.mode));
        if (withPalette) {
            EXPECT_EQ(loaded.doc.GetNumber(3), loaded.doc.GetNumber(2));
        }

        ScreenBuffer back;
        // The mode is rebuilt from the screen data and from whether a palette is given, so it must
        // match the mode written.
        ASSERT_TRUE(LoadScreenBytes(back, DataOf(loaded.doc, 2), withPalette ? &palette : nullptr));
        EXPECT_EQ(back.mode, screen.mode);
        EXPECT_EQ(back.bytes, screen.bytes);
    }
}

TEST(ScreenFile, ThePaletteCanGoToItsOwnStream)
{
    const ScreenBuffer screen = NumberedScreen(kScreenHiColourUlaPlus);
    std::ostringstream image, palette;
    ASSERT_TRUE(writeScreenImage(screen, image, palette));
    const Bytes all = Numbered(12352);
    // The image stream gets the first 12288 bytes and the palette stream the last 64, in the
    // buffer's own order.
    EXPECT_EQ(image.str(), std::string(all.begin(), all.begin() + 12288));
    EXPECT_EQ(palette.str(), std::string(all.begin() + 12288, all.end()));
    // Without a palette nothing goes to the palette stream.
    std::ostringstream image1, palette1;
    ASSERT_TRUE(writeScreenImage(NumberedScreen(kScreenStandard), image1, palette1));
    EXPECT_EQ(image1.str().size(), 6912u);
    EXPECT_TRUE(palette1.str().empty());
}

TEST(ScreenFile, WritingFailsForModeZeroAndForAStreamThatRefuses)
{
    std::ostringstream out;
    // A default buffer has mode zero; the write fails and puts nothing in the stream.
    EXPECT_FALSE(writeScreenImage(ScreenBuffer(), out, out));
    EXPECT_TRUE(out.str().empty());
    std::ostringstream broken;
    broken.setstate(std::ios::badbit);
    EXPECT_FALSE(writeScreenImage(NumberedScreen(kScreenStandard), broken, broken));
    std::ostringstream fine, brokenPalette;
    // The image stream is fine, but a failed palette stream still makes the whole write return
    // false.
    brokenPalette.setstate(std::ios::failbit);
    EXPECT_FALSE(writeScreenImage(NumberedScreen(kScreenStandardUlaPlus), fine, brokenPalette));
}

TEST(ScreenFile, CorpusScreensLoadAsOneScreenBlock)
{
    const auto dir = test::CorpusDir() / "scr";
    // Skipped when no corpus directory is set or it has no scr folder.
    if (test::CorpusDir().empty() || !std::filesystem::is_directory(dir)) GTEST_SKIP() << "no corpus";
    int screens = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::string ext = entry.path().extension().string();
        // The extension is lower-cased so ".SCR" files are tested too.
        for (char& ch : ext) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        if (ext != ".scr") continue;
        Bytes bytes;
        ASSERT_TRUE(ReadWholeFile(entry.path().string(), bytes));
        Loaded loaded;
        LoadInto(loaded, bytes, entry.path().filename().string());
        // Only files of exactly 6912 bytes count as screens; they must give one screen row holding
        // the whole file.
        if (bytes.size() == 6912) {
            ++screens;
            ASSERT_EQ(loaded.doc.BlockCount(), 3) << entry.path();
            EXPECT_EQ(loaded.doc.GetKind(2), screensblock);
            EXPECT_EQ(DataOf(loaded.doc, 2), bytes);
        } else {
            // A 128-byte disk header in front of the screen: no size of the table.
            EXPECT_EQ(loaded.message, "Unknown screen size!") << entry.path();
        }
    }
    // At least one corpus file had to be a plain screen, so an empty folder does not pass.
    EXPECT_GT(screens, 0);
}

}  // namespace
}  // namespace lumenprobe
