// The system variables table and the "Sys vars" page builder: where each
// variable lies, how each kind of value is written in both number bases, and
// which blocks give no rows at all.
#include <gtest/gtest.h>

#include <string_view>

#include "TestSupport.h"
#include "document/BlockTypes.h"
#include "views/SysVarsPage.h"

namespace lumenprobe {
namespace {

using namespace test;

// The table entry of that name and its position.
std::size_t IndexOf(std::string_view name)
{
    // Linear search by exact name. When no entry matches, it records a non-fatal failure and
    // returns 0, which is SWAP's index, so the caller's later checks run against SWAP's entry and
    // the test goes on.
    const auto& table = SysVarTable();
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].name == name) return i;
    ADD_FAILURE() << "no system variable " << name;
    return 0;
}

// Sets kind and viewKind to the same value, so the view stands for a block shown as its own kind.
// The bytes are moved into the view, so the caller's copy is left unused.
BlockView ViewOf(int kind, Bytes bytes)
{
    BlockView view;
    view.kind = view.viewKind = kind;
    view.bytes = std::move(bytes);
    return view;
}

// Builds a settings object that holds only the base switch BuildSysVarsPage reads. "1" asks for
// hexadecimal values and addresses, and "0" asks for decimal.
Settings Hexadecimal(bool on)
{
    Settings settings;
    settings.Set("SystemVariablesHexadecimal", on ? "1" : "0");
    return settings;
}

// A system variables image (5B00h to 5CB5h) with `bytes` stored at `address`.
class Image {
public:
    // The image starts as kSysVarsBytes zeros, so every variable a test does not poke is formatted
    // from zero bytes, as the unpoked STRMS words and MEMBOT numbers show.
    Image() : bytes_(kSysVarsBytes, 0) {}
    // Copies the bytes to their offset from kSysVarsAddress; ERR NR at 5C3Ah lands at offset 13Ah,
    // which is 314. at() throws std::out_of_range for a poke that runs past the image, and
    // returning the reference lets pokes chain.
    Image& Poke(unsigned address, const Bytes& bytes)
    {
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes_.at(address - kSysVarsAddress + i) = bytes[i];
        return *this;
    }
    const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
};

// Finds the first row with that exact name. When none matches, it records a failure and returns a
// static default row, so the caller still has a valid reference to compare against.
const SysVarRow& RowNamed(const std::vector<SysVarRow>& rows, std::string_view name)
{
    static const SysVarRow none;
    for (const SysVarRow& row : rows)
        if (row.name == name) return row;
    ADD_FAILURE() << "no row " << name;
    return none;
}

// The sizes summed over all entries must equal the 438 bytes from 5B00h to 5CB5h. SysVarAddress
// turns an index into an address, and the sampled entries check it across the whole span.
TEST(SysVarTable, EntriesFollowEachOtherFrom5B00To5CB5)
{
    const auto& table = SysVarTable();
    unsigned total = 0;
    for (const sysvarrec& entry : table) total += entry.size;
    EXPECT_EQ(total, kSysVarsBytes);
    // There are 102 entries in all, and the samples below cover every SysVarFormat this file
    // names.
    EXPECT_EQ(table.size(), 102u);

    struct Case {
        const char* name;
        unsigned address;
        unsigned size;
        SysVarFormat format;
    } cases[] = {
        {"SWAP", 0x5B00, 16, SysVarFormat::Routine},    {"OLDHL", 0x5B52, 2, SysVarFormat::Words},
        {"SERFL", 0x5B61, 2, SysVarFormat::Bytes},      {"LASTV", 0x5B6E, 5, SysVarFormat::Numbers},
        {"LODDRV", 0x5B79, 1, SysVarFormat::Chars},     {"TSTACK", 0x5B8C, 116, SysVarFormat::Buffer},
        {"KSTATE", 0x5C00, 8, SysVarFormat::Bytes},     {"LAST K", 0x5C08, 1, SysVarFormat::Key},
        {"TVDATA", 0x5C0E, 2, SysVarFormat::Chars},     {"STRMS", 0x5C10, 38, SysVarFormat::Words},
        {"ERR NR", 0x5C3A, 1, SysVarFormat::Bytes},     {"FRAMES", 0x5C78, 3, SysVarFormat::Time},
        {"COORDS", 0x5C7D, 2, SysVarFormat::Point},     {"unused", 0x5C81, 1, SysVarFormat::Unused},
        {"S POSN", 0x5C88, 2, SysVarFormat::At},        {"P FLAG", 0x5C91, 1, SysVarFormat::Bits},
        {"MEMBOT", 0x5C92, 30, SysVarFormat::Numbers},  {"P-RAMT", 0x5CB4, 2, SysVarFormat::Words},
    };
    // Each sample is looked up by name and checked for address, size and format. For example,
    // P-RAMT at 5CB4h with 2 bytes ends the span at 5CB5h.
    for (const Case& c : cases) {
        const std::size_t i = IndexOf(c.name);
        EXPECT_EQ(SysVarAddress(i), c.address) << c.name;
        EXPECT_EQ(table[i].size, c.size) << c.name;
        EXPECT_EQ(table[i].format, c.format) << c.name;
    }
    // The first and last entries fix the table's order at both ends.
    EXPECT_EQ(IndexOf("SWAP"), 0u);
    EXPECT_EQ(IndexOf("P-RAMT"), 101u);
}

TEST(SysVarsPage, EachKindOfValueInBothNumberBases)
{
    // Each poke gives a value with a known result. OLDHL 34h,12h reads little-endian as 1234h,
    // 4660. LASTV is the five-byte small integer 0, FFh (negative), FEh FFh, 0, so 65534 - 65536 =
    // -2. FRAMES 1, 2, 3 is 1 + 2*256 + 3*65536 = 197121. MEMBOT holds 1, then 0.5 (exponent 80h),
    // then 3 (exponent 82h; mantissa 40h with the implied top bit is 0.75, times 4).
    const Image image = Image()
                            .Poke(0x5B00, {0xF3, 0x0A})                  // SWAP: DI, then 10
                            .Poke(0x5B52, {0x34, 0x12})                  // OLDHL
                            .Poke(0x5B61, {1, 0xAB})                     // SERFL: two single bytes
                            .Poke(0x5B6E, {0, 0xFF, 0xFE, 0xFF, 0})      // LASTV: -2
                            .Poke(0x5B7C, {0x80, 1, 0, 0, 0, 0, 0, 0xFF}) // STRIP1
                            .Poke(0x5B8C, {1, 2, 3})                     // TSTACK: never shown
                            .Poke(0x5C08, {13})                          // LAST K: ENTER
                            .Poke(0x5C0D, {'A'})                         // K DATA
                            .Poke(0x5C0E, {'"', 0})                      // TVDATA
                            .Poke(0x5C10, {1, 0, 0xFF, 0xFF})            // STRMS: the first two of 19 words
                            .Poke(0x5C3A, {255})                         // ERR NR
                            .Poke(0x5C3B, {0x4C})                        // FLAGS
                            .Poke(0x5C78, {1, 2, 3})                     // FRAMES
                            .Poke(0x5C7D, {10, 20})                      // COORDS
                            .Poke(0x5C81, {99})                          // unused
                            .Poke(0x5C88, {33, 24})                      // S POSN: column, then line
                            .Poke(0x5C92, {0, 0, 1, 0, 0, 0x80, 0, 0, 0, 0, 0x82, 0x40, 0, 0, 0});  // MEMBOT

    // Holds the expected value text by name for each base. BIN, TIME, POINT, AT, key and character
    // values read the same in both, while routine bytes, words and single bytes switch base.
    struct Case {
        const char* name;
        const char* decimal;
        const char* hexadecimal;
    } cases[] = {
        {"SWAP", "ROUTINE: 243, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0",
         "ROUTINE: F3, 0A, 00, 00, 00, 00, 00, 00, 00, 00, 00, 00, 00, 00, 00, 00"},
        {"OLDHL", "4660", "1234"},
        {"SERFL", "1, 171", "01, AB"},
        {"LASTV", "-2", "-2"},
        {"STRIP1", "BIN 10000000, BIN 00000001, BIN 00000000, BIN 00000000, BIN 00000000, BIN 00000000, "
                   "BIN 00000000, BIN 11111111",
         "BIN 10000000, BIN 00000001, BIN 00000000, BIN 00000000, BIN 00000000, BIN 00000000, BIN 00000000, "
         "BIN 11111111"},
        {"TSTACK", "BUFFER: ", "BUFFER: "},
        {"LAST K", "<enter>", "<enter>"},
        {"K DATA", "\"A\"", "\"A\""},
        {"TVDATA", "\"\"\",  CHR$ 0", "\"\"\",  CHR$ 0"},
        {"STRMS", "1, 65535, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0",
         "0001, FFFF, 0000, 0000, 0000, 0000, 0000, 0000, 0000, 0000, 0000, 0000, 0000, 0000, 0000, 0000, 0000, "
         "0000, 0000"},
        {"ERR NR", "255", "FF"},
        {"FLAGS", "BIN 01001100", "BIN 01001100"},
        {"FRAMES", "TIME: 197121", "TIME: 197121"},
        {"COORDS", "POINT (10,20)", "POINT (10,20)"},
        {"unused", "", ""},
        {"S POSN", "AT (24,33)", "AT (24,33)"},
        {"MEMBOT", "1, 0.5, 3, 0, 0, 0", "1, 0.5, 3, 0, 0, 0"},
    };
    // Both pages are built from the same bytes, so any difference between the two lists comes from
    // the base setting alone.
    const std::vector<SysVarRow> decimal = BuildSysVarsPage(ViewOf(sysvarblock, image.bytes()), Hexadecimal(false));
    const std::vector<SysVarRow> hex = BuildSysVarsPage(ViewOf(sysvarblock, image.bytes()), Hexadecimal(true));
    // There is one row per table entry, including unused and TSTACK, whose value shows only its
    // BUFFER label and not the poked 1, 2, 3.
    ASSERT_EQ(decimal.size(), kSysVarCount);
    ASSERT_EQ(hex.size(), kSysVarCount);
    for (const Case& c : cases) {
        EXPECT_EQ(RowNamed(decimal, c.name).value, c.decimal) << c.name;
        EXPECT_EQ(RowNamed(hex, c.name).value, c.hexadecimal) << c.name;
    }

    // Addresses and sizes; the size stays decimal.
    EXPECT_EQ(decimal[0].address, "23296");
    // Addresses follow the base: 5B00h is 23296, and ERR NR's 5C3Ah is 23610.
    EXPECT_EQ(hex[0].address, "5B00");
    EXPECT_EQ(RowNamed(decimal, "ERR NR").address, "23610");
    EXPECT_EQ(RowNamed(hex, "ERR NR").address, "5C3A");
    // TSTACK's size stays decimal even on the hexadecimal page: 116, not 74.
    EXPECT_EQ(RowNamed(hex, "TSTACK").size, "116");
    // The page text gives each row as address, size, name and value separated by tabs, ending in a
    // newline.
    EXPECT_EQ(SysVarsPageText({decimal[0]}), "23296\t16\tSWAP\t" + decimal[0].value + "\n");
}

// For the same code, LAST K gives a key name and K DATA gives character text. Codes with a key
// name show it in angle brackets, and other codes show a CHR$ inside the brackets. Printable
// characters are quoted, and the rest are written as CHR$.
TEST(SysVarsPage, KeyAndCharacterNames)
{
    struct Case {
        std::uint8_t code;
        const char* key;    // LAST K
        const char* chars;  // K DATA
    } cases[] = {
        {4, "<true video>", " CHR$ 4"},
        {13, "<enter>", " CHR$ 13"},
        {15, "<graphics>", " CHR$ 15"},
        {16, "< CHR$ 16>", " CHR$ 16"},
        {32, "<space>", "\" \""},
        {65, "<A>", "\"A\""},
        {0, "< CHR$ 0>", " CHR$ 0"},
        {0x7F, "< CHR$ 127>", " CHR$ 127"},
        {0xA5, "< CHR$ 165>", " CHR$ 165"},
    };
    for (const Case& c : cases) {
        const Bytes byte = {c.code};
        // The arguments are the base flag, the bytes, the variable's size and the format; here it
        // is one byte of size 1, in decimal.
        EXPECT_EQ(FormatSysVar(false, byte, 1, SysVarFormat::Key), c.key) << int(c.code);
        EXPECT_EQ(FormatSysVar(false, byte, 1, SysVarFormat::Chars), c.chars) << int(c.code);
    }
}

TEST(SysVarsPage, OnlyWholeElementsTheBytesHold)
{
    // Only whole elements that both the byte count and the size allow are written. Three bytes
    // with size 4 give one word, 0001h. Size 2 caps Bytes at two of the three. A five-byte number
    // from three bytes gives nothing. TIME reads 1 + 0*256 + 2*65536 = 131073.
    const Bytes three = {1, 0, 2};
    EXPECT_EQ(FormatSysVar(false, three, 4, SysVarFormat::Words), "1");
    EXPECT_EQ(FormatSysVar(true, three, 3, SysVarFormat::Routine), "ROUTINE: 01, 00, 02");
    EXPECT_EQ(FormatSysVar(false, three, 2, SysVarFormat::Bytes), "1, 0");  // the size rules, not the bytes
    EXPECT_EQ(FormatSysVar(false, three, 5, SysVarFormat::Numbers), "");
    EXPECT_EQ(FormatSysVar(false, three, 3, SysVarFormat::Time), "TIME: 131073");
    // With no bytes, POINT keeps only its opening text and writes no coordinates.
    EXPECT_EQ(FormatSysVar(false, {}, 2, SysVarFormat::Point), "POINT (");
    // The value 5, cast to a format, writes nothing for these bytes.
    EXPECT_EQ(FormatSysVar(false, three, 3, SysVarFormat(5)), "");
    // A size that is no multiple of the element size drops the rest.
    EXPECT_EQ(FormatSysVar(false, Bytes{1, 0, 2, 0}, 3, SysVarFormat::Words), "1");
}

// Rows come only from a sysvarblock of exactly 438 bytes. An empty block, one byte fewer or more,
// 6912 bytes, or any other block kind gives an empty list, and an empty list prints as empty text.
TEST(SysVarsPage, OnlySystemVariablesBlocksOfTheirFullSizeHaveRows)
{
    const Settings settings;
    EXPECT_EQ(BuildSysVarsPage(ViewOf(sysvarblock, Filler(438)), settings).size(), kSysVarCount);
    for (std::size_t size : {0, 1, 437, 439, 6912})
        EXPECT_TRUE(BuildSysVarsPage(ViewOf(sysvarblock, Filler(size)), settings).empty()) << size;
    for (int kind : {standardblock, mcodeblock, channelblock, programblock, noblock})
        EXPECT_TRUE(BuildSysVarsPage(ViewOf(kind, Filler(438)), settings).empty()) << kind;
    EXPECT_EQ(SysVarsPageText({}), "");
}

// A 48K CODE block saved from 16384 splits into rows; its system variables
// row shows the bytes the image holds at 5B00h.
TEST(SysVarsPage, TheSystemVariablesRowOfAMemoryImage)
{
    // Holds 48K of RAM starting at address 16384, so address a lives at index a - 16384.
    Bytes ram = Filler(49152);
    // Writes a 16-bit value little-endian: the low byte at the address and the high byte at
    // address + 1.
    auto poke16 = [&ram](unsigned address, unsigned value) {
        ram[address - 16384] = std::uint8_t(value);
        ram[address - 16383] = std::uint8_t(value >> 8);
    };
    // PROG is 23755, which is 5CCBh and is checked in hexadecimal below.
    poke16(23635, 23755);  // PROG
    poke16(23627, 23800);  // VARS
    poke16(23641, 23801);  // E_LINE
    poke16(23675, 65368);  // UDG
    poke16(23730, 65367);  // RAMTOP
    poke16(23732, 65535);  // P_RAMT
    // ERR NR is set to 255, which is shown as FF below.
    ram[23610 - 16384] = 0xFF;  // ERR NR: OK
    // A header record with flag 00h comes first, then a data record with flag FFh holding the
    // whole 48K image. The load must split this image into rows, one of them a sysvarblock.
    const Bytes tap = TapRecord(0x00, Header(3, "ram", 49152, 16384, 32768)) + TapRecord(0xFF, ram);
    Loaded loaded;
    LoadInto(loaded, tap, "ram.tap");
    ASSERT_NE(loaded.fileTypeId, 0) << loaded.message;
    // Keeps the last sysvarblock row found; -1 means there is none.
    int row = -1;
    for (int i = 0; i < loaded.doc.BlockCount(); ++i)
        if (loaded.doc.GetKind(i) == sysvarblock) row = i;
    ASSERT_GE(row, 0);
    // Clicking the row must give a block to show, and its view is what BuildSysVarsPage formats.
    const ShownBlock shown = ShowRow(loaded.doc, row);
    ASSERT_EQ(shown.action, RowClickAction::ShowBlock);
    const std::vector<SysVarRow> rows = BuildSysVarsPage(shown.view, Hexadecimal(true));
    ASSERT_EQ(rows.size(), kSysVarCount);
    EXPECT_EQ(RowNamed(rows, "ERR NR").value, "FF");
    EXPECT_EQ(RowNamed(rows, "PROG").value, "5CCB");
    // P-RAMT 65535 is written as FFFF, four digits for a word.
    EXPECT_EQ(RowNamed(rows, "P-RAMT").value, "FFFF");
}

}  // namespace
}  // namespace lumenprobe
