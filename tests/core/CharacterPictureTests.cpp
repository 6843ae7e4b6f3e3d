// SevenUp pictures, big character files, tiles and picture files: the rows
// their readers add, their messages, and the pixels the Pic view draws of
// maps, tiles and palettes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TapeReaderTestSupport.h"
#include "document/BlockTypes.h"
#include "document/FileTypes.h"
#include "screen/ChxFile.h"
#include "screen/TileFile.h"
#include "views/PicturePage.h"

namespace lumenprobe {
namespace {

using test::BriefBlockRows;
using test::DataOf;
using test::Le16;
using test::operator+;
using test::ReaderRun;
using test::RunReader;
using test::Text;

// Fourteen header bytes: "Sev" and a NUL, a zero byte and the minor version, then little-endian
// 16-bit property, last frame index, width and height in pixels. The "magic" case below matches
// this length with "Sex" plus 11 bytes.
Bytes SevHeader(int minor, int property, int lastFrame, int width, int height)
{
    return Text(std::string("Sev\0", 4)) + Bytes{0, std::uint8_t(minor)} + Le16(unsigned(property)) +
           Le16(unsigned(lastFrame)) + Le16(unsigned(width)) + Le16(unsigned(height));
}

TEST(SevenUp, FramesBecomeColouredAndTransparentMaps)
{
    // 24 x 16 pixels: 3 x 2 cells, 54 bytes coloured and 48 transparent a frame.
    const Bytes frame = Bytes(54, 0x38) + Bytes(48, 0xFF);
    ReaderRun run;
    // A last frame index of 2 means three frames follow. Property 2 gives each frame a coloured
    // map then a transparent one: 6 cells at 9 bytes make 54, and at 8 bytes make 48.
    RunReader(run, SevHeader(8, 2, 2, 24, 16) + frame + frame + frame, "sprite.sev");
    EXPECT_EQ(run.fileTypeId, kFileSev);
    EXPECT_EQ(run.messageCount, 0);
    const std::vector<std::string> rows = {
        "154|3|IMAGE FORMAT|X-Pixels:24;  Y-Pixels:16||",
        "155|4|  Color char map|ID:\"1\";  X-Chars:3;  Y-Chars:2|54|",
        "156|5|  Transparent char map|ID:\"1\";  X-Chars:3;  Y-Chars:2|48|",
        "155|6|  Color char map|ID:\"2\";  X-Chars:3;  Y-Chars:2|54|",
        "156|7|  Transparent char map|ID:\"2\";  X-Chars:3;  Y-Chars:2|48|",
        "155|8|  Color char map|ID:\"3\";  X-Chars:3;  Y-Chars:2|54|",
        "156|9|  Transparent char map|ID:\"3\";  X-Chars:3;  Y-Chars:2|48|",
    };
    // IDs count frames from 1, so the header's last index 2 shows as "3". The second field is the
    // row index plus 1, so the first colour map is index 3, as GetKind(3) checks for the old file.
    EXPECT_EQ(BriefBlockRows(run.doc), rows);

    // The oldest version: one coloured map.
    RunReader(run, SevHeader(0, 1, 0, 8, 8) + Bytes(9, 1), "old.sev");
    // Minor 0 with property 1 and last index 0 is a single 8 x 8 frame, one cell of 9 bytes. It
    // loads without messages as one coloured map, making 4 blocks.
    EXPECT_EQ(run.messageCount, 0);
    ASSERT_EQ(run.doc.BlockCount(), 4);
    EXPECT_EQ(run.doc.GetKind(3), colouredcharmap);
}

TEST(SevenUp, DamagedFilesSayWhy)
{
    // mapsLeft is the number of coloured maps a failed read leaves behind. Minor 6 passes the
    // version check, since its case fails on property 3 instead, while version 0 allows no second
    // frame.
    const struct {
        const char* what;
        Bytes bytes;
        const char* message;
        int mapsLeft;
    } cases[] = {
        {"short", Text("Sev"), "Unexpected end of file!", 0},
        {"magic", Text("Sex") + Bytes(11), "Missing SEV header!", 0},
        {"version", SevHeader(7, 1, 0, 8, 8) + Bytes(9), "Wrong version number!", 0},
        {"width 257", SevHeader(8, 1, 0, 257, 8), "Illegal header parameters!", 0},
        {"height 0", SevHeader(8, 1, 0, 8, 0), "Illegal header parameters!", 0},
        {"frames 33", SevHeader(8, 1, 32, 8, 8), "Illegal header parameters!", 0},
        {"property 3", SevHeader(6, 3, 0, 8, 8), "Illegal header parameters!", 0},
        {"old with 2 frames", SevHeader(0, 1, 1, 8, 8) + Bytes(18), "Illegal header parameters!", 0},
        // The second frame is cut: the first stays.
        {"cut frame", SevHeader(8, 1, 1, 8, 8) + Bytes(9) + Bytes(4), "Unexpected end of file!", 1},
    };
    ReaderRun run;
    for (const auto& c : cases) {
        RunReader(run, c.bytes, "bad.sev");
        // Every damaged file leaves the type unknown, even the cut frame whose first map stays as
        // a block.
        EXPECT_EQ(run.fileTypeId, kFileUnknown) << c.what;
        EXPECT_EQ(run.message, c.message) << c.what;
        int maps = 0;
        for (int i = 0; i < run.doc.BlockCount(); ++i) maps += run.doc.GetKind(i) == colouredcharmap;
        EXPECT_EQ(maps, c.mapsLeft) << c.what;
    }
}

// "CHX" and a NUL, a version byte, then 256 little-endian 16-bit entries (1 for each listed code),
// then each character's bytes in list order. That makes a 517-byte header, which the "magic" case
// matches with "CHY" plus 514.
Bytes ChxFileOf(const std::vector<std::pair<int, Bytes>>& characters, int version = 0)
{
    Bytes table;
    for (int code = 0; code < 256; ++code) {
        bool defined = false;
        for (const auto& [c, data] : characters) defined |= c == code;
        table = table + Le16(defined ? 1 : 0);
    }
    Bytes file = Text(std::string("CHX\0", 4)) + Bytes{std::uint8_t(version)} + table;
    for (const auto& [code, data] : characters) file = file + data;
    return file;
}

TEST(BigCharacters, EachDefinedCodeBecomesAMap)
{
    ReaderRun run;
    // A character starts with kind, width and height in cells. Kind 0 is a colour map of 9 bytes a
    // cell and kind 1 a transparent map of 8 a cell, so the 2 x 1 letter needs 16 bytes.
    const Bytes space = Bytes{0, 1, 1} + Bytes(9, 0);
    const Bytes letter = Bytes{1, 2, 1} + Bytes(16, 0xF0);
    RunReader(run, ChxFileOf({{32, space}, {65, letter}}), "font.chx");
    EXPECT_EQ(run.fileTypeId, kFileChx);
    const std::vector<std::string> rows = {
        "155|3|  Color char map|ID:\"[32]\";  X-Chars:1;  Y-Chars:1|9|",
        "156|4|  Transparent char map|ID:\"A\";  X-Chars:2;  Y-Chars:1|16|",
    };
    EXPECT_EQ(BriefBlockRows(run.doc), rows);
    // Codes 65 and 126 show as their character; codes 32 and 200 show as the decimal code in
    // brackets.
    EXPECT_EQ(ChxCharacterId(126), "~");
    EXPECT_EQ(ChxCharacterId(200), "[200]");

    // Code 32 must be defined. Kind 2, width 5 and height 0 are refused, and data cut inside a
    // character's bytes or its three-byte header ends the file early.
    const struct {
        const char* what;
        Bytes bytes;
        const char* message;
    } failures[] = {
        {"short", Text("CHX"), "Unexpected end of file!"},
        {"magic", Text("CHY") + Bytes(514), "Missing CHX header!"},
        {"version", ChxFileOf({{32, space}}, 1), "Wrong CHX version number!"},
        {"no space", ChxFileOf({{65, letter}}), "Missing Space character (ID=32)!"},
        {"kind 2", ChxFileOf({{32, Bytes{2, 1, 1} + Bytes(9)}}), "Invalid character header!"},
        {"width 5", ChxFileOf({{32, Bytes{0, 5, 1} + Bytes(45)}}), "Invalid character header!"},
        {"height 0", ChxFileOf({{32, Bytes{0, 1, 0}}}), "Invalid character header!"},
        {"cut data", ChxFileOf({{32, Bytes{0, 1, 1} + Bytes(5)}}), "Unexpected end of file!"},
        {"cut header", ChxFileOf({{32, space}, {65, Bytes{1}}}), "Unexpected end of file!"},
    };
    for (const auto& f : failures) {
        RunReader(run, f.bytes, "bad.chx");
        EXPECT_EQ(run.fileTypeId, kFileUnknown) << f.what;
        EXPECT_EQ(run.message, f.message) << f.what;
    }
}

// A picture as rows of characters: 'I' ink, 'P' paper.
std::vector<std::string> Pixels(const PixelImage& image, Rgb ink)
{
    std::vector<std::string> rows;
    for (int y = 0; y < image.height; ++y) {
        std::string row;
        // Only exact equality with the given ink counts; any other colour becomes 'P'.
        for (int x = 0; x < image.width; ++x) row += image.at(x, y) == ink ? 'I' : 'P';
        rows.push_back(row);
    }
    return rows;
}

TEST(Tiles, FilesHoldWholeTilesOnly)
{
    ReaderRun run;
    // 130 bytes hold two whole 64-byte ctiles; the 2 bytes left over make no row.
    RunReader(run, Bytes(130, 0), "two.ctile");
    EXPECT_EQ(run.fileTypeId, kFileCtile);
    EXPECT_EQ(BriefBlockRows(run.doc),
              (std::vector<std::string>{"282|3|BIFROST*ZXodus ctile||64|", "282|4|BIFROST*ZXodus ctile||64|"}));
    // 47 bytes fall short of one 48-byte btile: the file is still typed btile, but no tile row is
    // added.
    RunReader(run, Bytes(47, 0), "short.bti");
    EXPECT_EQ(run.fileTypeId, kFileBtile);
    EXPECT_EQ(run.doc.BlockCount(), 2);
}

TEST(Tiles, AttributesColourTheirPixelBytes)
{
    const ColourTable& colours = DefaultColourTable();
    // btile: attribute bytes 0 to 7 colour the left column two rows each.
    Bytes btile(48, 0);
    // Pixel bytes go two to a pixel row, left half then right half. Even indexes (0xF0) set the
    // left four pixels of the left half, and odd ones (0x0F) the right four of the right half.
    for (int i = 0; i < 32; ++i) btile[std::size_t(i)] = i % 2 == 0 ? 0xF0 : 0x0F;
    btile[32] = 0x07;  // rows 0-1 left: white ink, black paper
    btile[33] = 0x38;  // rows 2-3 left: black ink, white paper
    btile[40] = 0x4A;  // rows 0-1 right: bright red ink, bright blue paper
    const auto b = RenderBtile(btile);
    ASSERT_TRUE(b);
    ASSERT_EQ(b->width, 16);
    ASSERT_EQ(b->height, 16);
    EXPECT_EQ(b->at(0, 0), colours[7]);
    // These checks place ink colours at 0-7 and paper at 8-15: pixel (7,1) is clear under
    // attribute 7, so paper 0 gives colours[8]. Likewise (7,3) is paper 7, giving colours[15].
    EXPECT_EQ(b->at(7, 1), colours[8]);
    EXPECT_EQ(b->at(0, 2), colours[0]);
    EXPECT_EQ(b->at(7, 3), colours[15]);
    // 0x4A is bright, paper 1 and ink 2, and bright adds 16. Pixel 12 of row 0 is set in byte 1,
    // giving colours[16 + 2], while pixel 8 of row 1 is clear in byte 3, giving colours[16 + 8 +
    // 1].
    EXPECT_EQ(b->at(12, 0), colours[16 + 2]);
    EXPECT_EQ(b->at(8, 1), colours[16 + 8 + 1]);
    EXPECT_EQ(b->at(0, 4), colours[0]);  // attribute 0: black on black

    // ctile: an attribute for every pixel byte, in the pixel bytes' order.
    Bytes ctile(64, 0);
    ctile[0] = 0x81;      // row 0 left: bits 7 and 0
    ctile[32] = 0x38;     // its attribute: black on white
    ctile[32 + 3] = 0x3A; // row 1 right: red ink on white
    ctile[3] = 0xFF;
    const auto c = RenderCtile(ctile);
    ASSERT_TRUE(c);
    // Attribute 32 pairs with pixel byte 0, and 0x38 has ink 0, so the ink pixels 0 and 7 match
    // colours[0].
    EXPECT_EQ(Pixels(*c, colours[0])[0].substr(0, 8), "IPPPPPPI");
    for (int x = 8; x < 16; ++x) EXPECT_EQ(c->at(x, 1), colours[2]);
    // A ctile one byte short, or a ctile's 64 bytes given as a btile, renders nothing.
    EXPECT_FALSE(RenderCtile(Bytes(63)));
    EXPECT_FALSE(RenderBtile(Bytes(64)));
}

TEST(PictureFiles, StoreTheWholeFileAsAPictureBlock)
{
    const struct {
        const char* name;
        int fileTypeId;
        const char* row;
    } cases[] = {
        {"a.bmp", kFileBmp, "64|3|  Picture data|\"BMP-picture\";  Type:BMP|5|"},
        {"a.gif", kFileGif, "64|3|  Picture data|\"GIF-picture\";  Type:GIF|5|"},
        {"a.jpg", kFileJpg, "64|3|  Picture data|\"JPG-picture\";  Type:JPG|5|"},
        {"A.JPEG", kFileJpg, "64|3|  Picture data|\"JPG-picture\";  Type:JPG|5|"},
        {"a.png", kFilePng, "64|3|  Picture data|\"PNG-picture\";  Type:PNG|5|"},
    };
    ReaderRun run;
    // The extension picks the type whatever its case, with .JPEG read as JPG. The five content
    // bytes become the data of block 2 unchanged.
    for (const auto& c : cases) {
        // The content is not looked at while loading.
        RunReader(run, Text("xyzzy"), c.name);
        EXPECT_EQ(run.fileTypeId, c.fileTypeId) << c.name;
        EXPECT_EQ(BriefBlockRows(run.doc), std::vector<std::string>{c.row}) << c.name;
        EXPECT_EQ(DataOf(run.doc, 2), Text("xyzzy"));
    }
}

TEST(PicturePage, DrawsMapsPalettesTilesAndDecodedPictures)
{
    BlockView view;
    view.kind = colouredcharmap;
    view.charColumns = 2;
    view.charRows = 1;
    // Two cells of 9 bytes: eight pixel rows, then the attribute. With 0x38 (ink 0, paper 7),
    // pixel (0,0), set by 0x80, is colours[0] and pixel (1,0) is colours[15]. Byte 16 is the
    // second cell's row 7, whose bit 0 sets (15,7).
    view.bytes = Bytes{0x80, 0, 0, 0, 0, 0, 0, 0, 0x38, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x38};
    PicturePage page = BuildPicturePage(view, nullptr);
    ASSERT_TRUE(page.drawn);
    EXPECT_EQ(page.image.width, 16);
    EXPECT_EQ(page.image.height, 8);
    EXPECT_EQ(page.image.at(0, 0), DefaultColourTable()[0]);
    EXPECT_EQ(page.image.at(15, 7), DefaultColourTable()[0]);
    EXPECT_EQ(page.image.at(1, 0), DefaultColourTable()[15]);

    view.kind = ulapluspalette;
    // A palette needs 64 bytes and is drawn 65 pixels wide; 63 bytes draw nothing.
    view.bytes = Bytes(64, 0x1C);
    page = BuildPicturePage(view, nullptr);
    ASSERT_TRUE(page.drawn);
    EXPECT_EQ(page.image.width, 65);
    view.bytes = Bytes(63, 0x1C);
    EXPECT_FALSE(BuildPicturePage(view, nullptr).drawn);

    view.kind = btileblock;
    view.bytes = Bytes(48, 0);
    EXPECT_TRUE(BuildPicturePage(view, nullptr).drawn);

    // Picture files go to the decoder given; its failure is the page's message.
    view.kind = tzxpictureblock;
    view.pictureType = kPicturePng;
    view.bytes = Text("png data");
    int calls = 0;
    // The decoder succeeds only on 8 bytes, the length of "png data", and otherwise writes its
    // error text. calls counts both uses.
    const PictureDecoder decoder = [&](std::span<const std::uint8_t> bytes, int type, std::string* error) {
        ++calls;
        EXPECT_EQ(type, kPicturePng);
        if (bytes.size() == 8) return std::optional<PixelImage>(PixelImage(3, 2));
        *error = "Corrupt PNG data";
        return std::optional<PixelImage>();
    };
    page = BuildPicturePage(view, decoder);
    EXPECT_TRUE(page.drawn);
    EXPECT_EQ(page.image.width, 3);
    view.bytes = Text("broken");
    page = BuildPicturePage(view, decoder);
    EXPECT_FALSE(page.drawn);
    EXPECT_EQ(page.message, "Corrupt PNG data");
    EXPECT_EQ(calls, 2);
    // Picture types 0, 6 and 7 draw nothing and say nothing.
    for (const int type : {0, 6, 7}) {
        view.pictureType = type;
        page = BuildPicturePage(view, decoder);
        EXPECT_FALSE(page.drawn);
        EXPECT_EQ(page.message, "");
    }
}

}  // namespace
}  // namespace lumenprobe
