// The family table and the message record, byte for byte, with the records a
// careless or hostile sender could make.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "document/BlockTypes.h"
#include "document/SpectrumFile.h"
#include "platform/FamilyMessages.h"

using namespace lumenprobe;
using lumenprobe::test::Filler;
using lumenprobe::test::Le16;
using lumenprobe::test::Le32;
using lumenprobe::test::Text;
using lumenprobe::test::operator+;

namespace {

// Copies each byte into one char so a payload can be compared with a string literal.
std::string Str(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Each index must give a display name, a window caption of that name plus four blanks, and a
// settings key, while an index outside the table gives empty strings.
TEST(FamilyTable, NamesKeysAndSettingsPaths)
{
    struct Case {
        int index;
        const char* display;
        const char* key;
    };
    // Only the Fenwright and hub rows have a key that differs from the display name.
    const Case cases[] = {
        {kSiblingDriftmarker, "Driftmarker", "Driftmarker"},
        {kSiblingBrackenspinner, "Brackenspinner", "Brackenspinner"},
        {kSiblingLumenprobe, "Lumenprobe", "Lumenprobe"},
        {kSiblingFenwright, "Fenwright", "Fenwright_Second_Edition"},
        {kSiblingHub, "Kalvenhart Central", "Hubbenfold"},
        {kSiblingPeltrowane, "Peltrowane", "Peltrowane"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display);
        EXPECT_EQ(siblingDisplayName(c.index), c.display);
        // The window title must begin with the name and exactly four blanks.
        EXPECT_EQ(siblingCaptionPrefix(c.index), std::string(c.display) + "    ");
        EXPECT_EQ(siblingKeyName(c.index), c.key);
    }
    // Both sides just outside the table are tried: -1 below it and kSiblingCount one past its last
    // index.
    EXPECT_EQ(siblingDisplayName(-1), "");
    EXPECT_EQ(siblingKeyName(kSiblingCount), "");

    EXPECT_EQ(KeyNameOf("Fenwright Second Edition"), "Fenwright_Second_Edition");
    // Only ASCII letters and digits survive and each space becomes an underscore; '-', '.', '!',
    // the byte 0xE9 and even the '_' in the input are dropped, so "A-b.c 9\xE9!_x" gives "Abc_9x".
    EXPECT_EQ(KeyNameOf("A-b.c 9\xE9!_x"), "Abc_9x");

    // kSettingsNone leaves the group empty, while kSettingsValues and kSettingsBars add "Settings"
    // and "Settings/Bars" under the key name rather than the display name.
    const SiblingSettingsPath own = siblingKeyPath(kSiblingLumenprobe, kSettingsNone);
    EXPECT_EQ(own.organisation, "Kalvenhart");
    EXPECT_EQ(own.application, "Lumenprobe");
    EXPECT_EQ(own.group, "");
    EXPECT_EQ(siblingKeyPath(kSiblingFenwright, kSettingsValues).application, "Fenwright_Second_Edition");
    EXPECT_EQ(siblingKeyPath(kSiblingFenwright, kSettingsValues).group, "Settings");
    EXPECT_EQ(siblingKeyPath(kSiblingFenwright, kSettingsBars).group, "Settings/Bars");

    // The viewer sends screens to the tape block editor, the paint program
    // and the document editor only.
    std::vector<int> takers;
    // The loop collects indexes in ascending order, so the expected vector must list the takers in
    // that order.
    for (int i = 0; i < kSiblingCount; ++i)
        if (SiblingPrograms()[std::size_t(i)].takesScreens) takers.push_back(i);
    EXPECT_EQ(takers, (std::vector<int>{kSiblingBrackenspinner, kSiblingQuillerbright, kSiblingFenwright}));
}

// A frame is a 16-bit format word, a 16-bit command word, a 32-bit payload size and then the
// payload, all little-endian as Le16 and Le32 build them.
TEST(FamilyMessages, BlockAndOpenRecordsAsTheyTravel)
{
    const Bytes data = {0xF3, 0xAF, 0x11};
    // The length is passed explicitly so the embedded NULs stay in the row, and the split literals
    // stop "\0" from joining the following digit into an octal escape.
    const std::string row = std::string("30\0" "1\0" "  Screen data", 17);

    // With data and the flag false the record is format 2, command 1: a 32-bit text length, the
    // row text, then the data, so the payload size is 4 + 17 + 3 = 24.
    const Bytes block = EncodeSiblingFrame(MakeBlockRecord(row, data, false));
    EXPECT_EQ(block, Le16(2) + Le16(1)                    // format 2, command 1
                         + Le32(unsigned(4 + row.size() + 3))  // payload size
                         + Le32(unsigned(row.size())) + Text(row) + data);

    // Setting the flag switches the command to 4, and with no data the payload ends right after
    // the text, 4 + 17 = 21 bytes.
    const Bytes further = EncodeSiblingFrame(MakeBlockRecord(row, {}, true));
    EXPECT_EQ(further, Le16(2) + Le16(4) + Le32(unsigned(4 + row.size())) + Le32(unsigned(row.size())) + Text(row));

    // An open record is format 0, command 0, with the path as the whole payload, with no length
    // field and no terminator; "/tmp/a b.tap" is 12 bytes with its space kept.
    const Bytes open = EncodeSiblingFrame(MakeOpenRecord("/tmp/a b.tap"));
    EXPECT_EQ(open, Le16(0) + Le16(0) + Le32(12) + Text("/tmp/a b.tap"));

    EXPECT_EQ(SiblingReply(), Le32(1));
}

// The format word chooses the payload split: 0 is all text, 1 all binary, and 2 a 32-bit text
// length, the text, then binary; commands 0 to 4 are decoded, command 5 returns the format word as
// value, and any other command or format decodes nothing.
TEST(FamilyMessages, DecodingByCommandAndFormat)
{
    struct Case {
        const char* what;
        Bytes frame;
        int command;
        bool decoded;
        std::string text;
        Bytes data;
        unsigned value;
    };
    // A text length beyond what follows the length field fails, whether it is 3 or 0xFFFFFFFF, and
    // so does a payload too short to hold the length field.
    const Case cases[] = {
        {"format 0: all text", Le16(0) + Le16(0) + Le32(5) + Text("x.tap"), 0, true, "x.tap", {}, 0},
        {"format 1: all binary", Le16(1) + Le16(1) + Le32(3) + Bytes{1, 2, 3}, 1, true, "", {1, 2, 3}, 0},
        {"format 2: text then binary", Le16(2) + Le16(1) + Le32(4 + 2 + 2) + Le32(2) + Text("ab") + Bytes{9, 8}, 1,
         true, "ab", {9, 8}, 0},
        {"format 2, text length 0: only binary", Le16(2) + Le16(4) + Le32(4 + 2) + Le32(0) + Bytes{7, 6}, 4, true, "",
         {7, 6}, 0},
        {"format 2, text to the end: no binary", Le16(2) + Le16(1) + Le32(4 + 2) + Le32(2) + Text("ab"), 1, true, "ab",
         {}, 0},
        {"format 2, text length beyond the payload", Le16(2) + Le16(1) + Le32(4 + 2) + Le32(3) + Text("ab"), 1, false,
         "", {}, 0},
        {"format 2, text length near 4G", Le16(2) + Le16(1) + Le32(4 + 2) + Le32(0xFFFFFFFF) + Text("ab"), 1, false,
         "", {}, 0},
        {"format 2, payload shorter than the length field", Le16(2) + Le16(1) + Le32(3) + Bytes{1, 0, 0}, 1, false, "",
         {}, 0},
        {"format 3 decodes nothing", Le16(3) + Le16(0) + Le32(2) + Text("ab"), 0, false, "", {}, 0},
        {"command 3 is decoded", Le16(0) + Le16(3) + Le32(1) + Text("z"), 3, true, "z", {}, 0},
        {"command 5 carries a value", Le16(0xBEEF) + Le16(5) + Le32(2) + Text("ab"), 5, false, "", {}, 0xBEEF},
        {"command 6 is not decoded", Le16(0) + Le16(6) + Le32(2) + Text("ab"), 6, false, "", {}, 0},
        {"command 65535", Le16(2) + Le16(0xFFFF) + Le32(0), 0xFFFF, false, "", {}, 0},
        {"empty text", Le16(0) + Le16(0) + Le32(0), 0, true, "", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto record = DecodeSiblingFrame(c.frame);
        // Every frame in the table is whole, so any refusal here comes from the message decoder,
        // not the frame decoder.
        ASSERT_TRUE(record);
        const DecodedSiblingMessage m = decodeSiblingMessage(*record);
        EXPECT_EQ(m.command, c.command);
        EXPECT_EQ(m.decoded, c.decoded);
        EXPECT_EQ(m.text, c.text);
        EXPECT_EQ(m.data, c.data);
        EXPECT_EQ(m.value, c.value);
    }
}

// ParseSiblingFrame works from the front of a growing buffer: it waits while the 8-byte header or
// the payload is short, refuses a declared size above the limit before any payload arrives, and on
// success reports frameBytes so that only that frame is consumed.
TEST(FamilyMessages, FramesAreTakenOnlyWhole)
{
    const Bytes good = Le16(0) + Le16(0) + Le32(3) + Text("abc");
    struct Case {
        const char* what;
        Bytes bytes;
        FrameStatus status;
    };
    // In these rows Le32(0) stands for the format and command words together, both zero.
    const Case cases[] = {
        {"nothing yet", {}, FrameStatus::Incomplete},
        {"half a data word", Le16(0), FrameStatus::Incomplete},
        {"data word without size", Le32(0), FrameStatus::Incomplete},
        {"size larger than the payload so far", Le32(0) + Le32(4) + Text("abc"), FrameStatus::Incomplete},
        {"size larger than the limit", Le32(0) + Le32(kMaxSiblingPayloadBytes + 1), FrameStatus::TooLarge},
        {"size 4G", Le32(0) + Le32(0xFFFFFFFF), FrameStatus::TooLarge},
        {"size at the limit, payload to come", Le32(0) + Le32(kMaxSiblingPayloadBytes), FrameStatus::Incomplete},
        {"whole", good, FrameStatus::Complete},
        {"whole, the next one begun", good + Le16(0), FrameStatus::Complete},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FrameParse parse = ParseSiblingFrame(c.bytes);
        EXPECT_EQ(parse.status, c.status);
        // frameBytes stays 11 even when the next frame has begun, and the payload holds none of
        // the following bytes.
        if (c.status == FrameStatus::Complete) {
            EXPECT_EQ(parse.frameBytes, good.size());
            EXPECT_EQ(Str(parse.record.payload), "abc");
        }
        // A record on its own must be exactly one frame.
        EXPECT_EQ(DecodeSiblingFrame(c.bytes).has_value(), c.bytes == good);
    }
    // The second argument lowers the limit, so 11 payload bytes against a limit of 10 is TooLarge
    // even though the whole frame is present.
    EXPECT_EQ(ParseSiblingFrame(Le32(0) + Le32(11) + Filler(11), 10).status, FrameStatus::TooLarge);
}

// ReceivedBlockView rebuilds the views from a row text and the data sent with it, and rowText gets
// that text from a one-block document so it has the list's own format.
TEST(FamilyMessages, ReceivedBlocksAsTheViewsTakeThem)
{
    auto rowText = [](int kind, const Args& args, std::int64_t address = -1, std::int64_t skip = 0,
                      std::int64_t expand = -1) {
        // The block goes in at row 0, and its address, skip and expand are set before the text is
        // read, so those settings travel inside the row.
        TSpectrumFile doc;
        doc.AddBlock(kind, args, false, 0, 1, {});
        doc.SetAddress(0, address);
        doc.SetSkip(0, skip);
        doc.SetExpand(0, expand);
        return doc.GetRowText(0);
    };
    Bytes palette(64);
    // Palette bytes 0, 3, 6 and so on up to 189 make any offset or reordering of the palette show.
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = std::uint8_t(i * 3);

    // A screen with its palette after the 6912 bytes: a ULAplus screen.
    const auto screen = ReceivedBlockView(rowText(screensblock, {}, 16384), Filler(6912, 0x55) + palette);
    // Bytes past the first 6912 are split off as the palette, and only those 6912 remain in bytes.
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->viewKind, screensblock);
    EXPECT_EQ(screen->screenMode, 2);
    EXPECT_EQ(screen->bytes.size(), 6912u);
    ASSERT_TRUE(screen->palette);
    EXPECT_EQ(Bytes(screen->palette->begin(), screen->palette->end()), palette);
    EXPECT_EQ(screen->address, 16384);

    const auto hiColour = ReceivedBlockView(rowText(timexhicolorscreensblock, {}), Filler(12288) + palette);
    ASSERT_TRUE(hiColour);
    EXPECT_EQ(hiColour->screenMode, 4);
    EXPECT_EQ(hiColour->bytes.size(), 12288u);

    // Skip and Expand of the row apply as they do to a row of the list.
    const auto expanded = ReceivedBlockView(rowText(standardblock, {}, 32768, -2, 6912), Filler(6910, 1));
    // With skip -2 and expand 6912, the 6910 filler bytes of a standard block become a screen view
    // whose first byte is 0 and third is the filler 1.
    ASSERT_TRUE(expanded);
    EXPECT_EQ(expanded->viewKind, screensblock);
    EXPECT_EQ(expanded->screenMode, 1);
    EXPECT_EQ(expanded->bytes[0], 0);
    EXPECT_EQ(expanded->bytes[2], 1);

    // Picture types are compared exactly, and only the five a program sends.
    const struct {
        const char* type;
        int pictureType;
    } pictures[] = {{"PNG", 5}, {"GIF", 1}, {"png", 0}, {"SEV", 0}, {"QBM", 0}, {"QBP", 4}};
    // The type string is the block's second argument, and lowercase "png" getting 0 shows the
    // match is case-sensitive.
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.type);
        const auto picture = ReceivedBlockView(rowText(tzxpictureblock, {"title", p.type}), Filler(10));
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->pictureType, p.pictureType);
    }

    // The two numbers after the name come back as character columns and rows, and this block kind
    // is transparent.
    const auto map = ReceivedBlockView(rowText(transparentcharmap, {"map", 12, 3}), Filler(100));
    ASSERT_TRUE(map);
    EXPECT_EQ(map->charColumns, 12);
    EXPECT_EQ(map->charRows, 3);
    EXPECT_TRUE(map->transparent);

    // Rows that do not scan clear the views.
    EXPECT_FALSE(ReceivedBlockView("99999", Filler(6912)));
    // The explicit length of 24 keeps the NULs that separate the fields up to the trailing "junk".
    const std::string unscannable =
        std::to_string(colouredcharmap) + std::string("\0" "1\0" "  Color char map\0" "junk", 24);
    EXPECT_FALSE(ReceivedBlockView(unscannable, Filler(10)));
}

}  // namespace
