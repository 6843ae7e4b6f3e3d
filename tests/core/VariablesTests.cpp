// The variables area of a BASIC program: the five-byte numbers, one line per
// variable in the three styles, and where a broken area ends the list.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "basic/Variables.h"

namespace lumenprobe {
namespace {

using test::Le16;
using test::Text;
using test::operator+;

using Lines = std::vector<std::string>;

// A number in the small-integer form: 0, sign byte, the word, 0.
Bytes Int(int value)
{
    const unsigned word = unsigned(value) & 0xFFFF;
    return {0x00, std::uint8_t(value < 0 ? 0xFF : 0x00), std::uint8_t(word), std::uint8_t(word >> 8), 0x00};
}

// An array record: the length of what follows, the dimension count, the
// dimensions, then the elements.
Bytes Array(std::uint8_t first, std::vector<unsigned> dimensions, const Bytes& elements)
{
    Bytes body{std::uint8_t(dimensions.size())};
    for (const unsigned d : dimensions) body = body + Le16(d);
    body = body + elements;
    return Bytes{first} + Le16(unsigned(body.size())) + body;
}

Lines Decode(const Bytes& area, ListingStyle style, TokenSet set = Spectrum48)
{
    Lines lines;
    DecodeVariables(set, area, style, ColourMode::None, &lines, nullptr);
    return lines;
}

std::string Number(std::array<std::uint8_t, 5> bytes) { return FormatSpectrumNumber(bytes); }

TEST(SpectrumNumber, TableOfValues)
{
    struct Case {
        std::array<std::uint8_t, 5> bytes;
        const char* text;
    } cases[] = {
        // Small integers: sign byte 0x00 or 0xFF, any other sign reads as 0.
        {{0x00, 0x00, 0x05, 0x00, 0x00}, "5"},
        {{0x00, 0x00, 0x00, 0x00, 0x00}, "0"},
        {{0x00, 0x00, 0xFF, 0xFF, 0x00}, "65535"},
        {{0x00, 0xFF, 0xFF, 0xFF, 0x00}, "-1"},
        {{0x00, 0xFF, 0x00, 0x80, 0x00}, "-32768"},
        {{0x00, 0xFF, 0x00, 0x00, 0x00}, "-65536"},
        {{0x00, 0x01, 0x05, 0x00, 0x00}, "0"},
        // Exponent byte 0 outside the integer form is no number the machine makes.
        {{0x00, 0x00, 0x05, 0x00, 0x01}, "0"},
        {{0x00, 0x7C, 0xA0, 0x29, 0x3C}, "0"},
        // Floating form.
        {{0x81, 0x00, 0x00, 0x00, 0x00}, "1"},
        {{0x84, 0x20, 0x00, 0x00, 0x00}, "10"},
        {{0x80, 0x00, 0x00, 0x00, 0x00}, "0.5"},
        {{0x80, 0x80, 0x00, 0x00, 0x00}, "-0.5"},
        {{0x82, 0x50, 0x00, 0x00, 0x00}, "3.25"},
        {{0x8B, 0x9A, 0x50, 0x00, 0x00}, "-1234.5"},
        {{0x7F, 0x2A, 0xAA, 0xAA, 0xAB}, "0.3333333334"},  // 1/3: ten digits, the last rounded
        {{0x7E, 0x4C, 0xCC, 0xCC, 0xCC}, "0.2"},           // 0.19999999995 rounds up
        {{0x91, 0x71, 0x20, 0x64, 0xFE}, "123456.789"},
        {{0x91, 0x00, 0x00, 0x00, 0x00}, "65536"},
        {{0x91, 0x80, 0x00, 0x80, 0x00}, "-65537"},
        // Ten integer digits stay in fixed point, eleven do not.
        {{0x9F, 0x13, 0x2C, 0x05, 0xA4}, "1234567890"},
        {{0xA0, 0x7F, 0xFF, 0xFF, 0xFF}, "4294967295"},
        {{0xA2, 0x15, 0x02, 0xF8, 0xFF}, "9999999996"},
        {{0xA2, 0x15, 0x02, 0xF9, 0x00}, "1E10"},
        {{0xA2, 0x37, 0xF7, 0x07, 0x0D}, "1.23456789E10"},
        {{0xC3, 0x2D, 0x78, 0xEB, 0xC6}, "1E20"},
        {{0xC6, 0x58, 0xD7, 0x26, 0xB7}, "1E21"},  // 9.99999999975E20: rounding adds a digit
        {{0xFF, 0x7F, 0xFF, 0xFF, 0xFF}, "1.701411834E38"},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "-1.701411834E38"},
        // Small values: fixed point down to 0.00001.
        {{0x70, 0x4F, 0x1D, 0x5F, 0x0B}, "0.000012345"},
        {{0x70, 0x27, 0xC5, 0xAC, 0x47}, "0.00001"},  // 9.9999999996E-6 rounds to the boundary
        {{0x70, 0x26, 0x18, 0x2D, 0x1D}, "9.899999998E-6"},
        {{0x6A, 0x21, 0x0F, 0xAF, 0xA0}, "1.5E-7"},
        {{0x6D, 0x86, 0x37, 0xBD, 0x06}, "-1E-6"},
        {{0x01, 0x00, 0x00, 0x00, 0x00}, "2.938735877E-39"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Number(c.bytes), c.text);
    }
}

// One record of every kind, with its line in styles 0 and 1 and in style 2.
struct KindCase {
    const char* kind;
    Bytes record;
    const char* text;
    const char* basin;
};

std::vector<KindCase> EveryKind()
{
    return {
        {"number", Bytes{0x78} + Int(5),  // x
         "LET x = 5", "Var x: Num = 5"},
        {"longer name",
         Bytes{0xB4} + Text("ot") + Bytes{'a', 'l' | 0x80}  // t, then "otal", the last with bit 7
             + Bytes{0x80, 0x00, 0x00, 0x00, 0x00},         // 0.5
         "LET total = 0.5", "Var total: Num = 0.5"},
        {"longer name with digits", Bytes{0xB0} + Bytes{'2' | 0x80} + Int(-3),  // p2
         "LET p2 = -3", "Var p2: Num = -3"},
        {"string",
         Bytes{0x41} + Le16(12) + Text("He said \"hi\""),  // a$
         "LET a$ = \"He said \"\"hi\"\"\"", "Var a$: Str = \"He said \"\"hi\"\"\""},
        {"empty string", Bytes{0x5A} + Le16(0),  // z$
         "LET z$ = \"\"", "Var z$: Str = \"\""},
        {"number array", Array(0x82, {2, 3}, Int(1) + Int(2) + Int(3) + Int(4) + Int(5) + Int(6)),  // b
         "DIM b(2,3) = 1,2,3,4,5,6", "Var b: NumArray(2,3) = 1,2,3,4,5,6"},
        {"number array of three dimensions", Array(0x84, {2, 1, 2}, Int(1) + Int(2) + Int(3) + Int(4)),  // d
         "DIM d(2,1,2) = 1,2,3,4", "Var d: NumArray(2,1,2) = 1,2,3,4"},
        {"number array with a zero dimension", Array(0x82, {3, 0}, {}),  // nothing to hold
         "DIM b(3,0) = ", "Var b: NumArray(3,0) = "},
        {"character array", Array(0xC3, {2, 3}, Text("abcdef")),  // c$
         "DIM c$(2,3) = \"abc\", \"def\"", "Var c$: StrArray(2,3) = \"abcdef\""},
        {"character array of three dimensions", Array(0xC3, {2, 2, 2}, Text("abcdefgh")),
         "DIM c$(2,2,2) = \"ab\", \"cd\", \"ef\", \"gh\"", "Var c$: StrArray(2,2,2) = \"abcdefgh\""},
        {"character array of one dimension", Array(0xC3, {4}, Text("ab\"d")),
         "DIM c$(4) = \"ab\"\"d\"", "Var c$: StrArray(4) = \"ab\"\"d\""},
        {"character array with no strings", Array(0xC3, {0, 3}, {}),  // a first dimension of 0
         "DIM c$(0,3) = \"\"", "Var c$: StrArray(0,3) = \"\""},
        {"FOR variable",
         Bytes{0xE9} + Int(1) + Int(10) + Int(1)  // i: value, limit, step
             + Le16(20) + Bytes{2},               // loop line, statement
         "FOR i = 1 ( TO 10 STEP 1 IN LINE 20:2)", "Var i: NumFOR = 1, 10, 1, 20, 2"},
        {"FOR variable with fractions",
         Bytes{0xE1} + Bytes{0x80, 0x00, 0x00, 0x00, 0x00}  // a: 0.5
             + Int(-2) + Bytes{0x80, 0x80, 0x00, 0x00, 0x00}  // to -2 step -0.5
             + Le16(9999) + Bytes{255},
         "FOR a = 0.5 ( TO -2 STEP -0.5 IN LINE 9999:255)", "Var a: NumFOR = 0.5, -2, -0.5, 9999, 255"},
    };
}

TEST(Variables, EveryKindInTheThreeStyles)
{
    for (const KindCase& c : EveryKind()) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(Decode(c.record, ListingStyle::SpectrumCodes), Lines{c.text});
        EXPECT_EQ(Decode(c.record, ListingStyle::PlainText), Lines{c.text});
        EXPECT_EQ(Decode(c.record, ListingStyle::Basin), Lines{c.basin});
    }
}

TEST(Variables, AWholeAreaListsEveryRecordUpToTheEndMarker)
{
    Bytes area;
    Lines expected;
    for (const KindCase& c : EveryKind()) {
        area = area + c.record;
        expected.push_back(c.basin);
    }
    area = area + Bytes{0x80} + Bytes{0x78} + Int(7);  // a number after the end marker is not listed
    EXPECT_EQ(Decode(area, ListingStyle::Basin), expected);
}

TEST(Variables, StringCharactersByStyle)
{
    const Bytes chars{'A', '[', ']', 0x60, 0x7F, '@', '\\',
                      0x81,  // block graphic " '"
                      0x90, 0xA4,  // user-defined graphics a and u
                      0x0D, 0xF5,  // ENTER, PRINT
                      '"'};
    const Bytes area = Bytes{0x41} + Le16(unsigned(chars.size())) + chars;
    EXPECT_EQ(Decode(area, ListingStyle::PlainText),
              Lines{"LET a$ = \"A[(][)]\xA3\xA9@\\[ '][a][u][13][245]\"\"\""});
    EXPECT_EQ(Decode(area, ListingStyle::Basin),
              Lines{"Var a$: Str = \"A[]\\`\\*\\@\\\\\\ '\\a\\u\\#013\\#245\"\"\""});
    // Raw codes; keywords spelt out with a space in front after anything but a space.
    EXPECT_EQ(Decode(area, ListingStyle::SpectrumCodes),
              Lines{"LET a$ = \"A[]\x60\x7F@\\\x81\x90\xA4\x0D PRINT \"\"\""});
}

TEST(Variables, KeywordsInSpectrumCodesFollowTheLeadingSpaceRule)
{
    struct Case {
        TokenSet set;
        Bytes chars;
        const char* text;
    } cases[] = {
        // PRINT after the quote gets a space, after a space none; OR after
        // "PRINT " none; RND never.
        {Spectrum48, {0xF5, ' ', 0xF5, 0xC5, 0xA5}, "LET a$ = \" PRINT  PRINT OR RND\""},
        {Spectrum48, {'x', 0xCC, 'y'}, "LET a$ = \"x TO y\""},
        // 0x80 to 0xA4 stay raw codes whatever the set.
        {Spectrum128, {0xA3, 0xA4, 0x80}, "LET a$ = \"\xA3\xA4\x80\""},
        {BetaBasic3, {0x94, 0xA8}, "LET a$ = \"\x94" "FN \""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Bytes area = Bytes{0x41} + Le16(unsigned(c.chars.size())) + c.chars;
        EXPECT_EQ(Decode(area, ListingStyle::SpectrumCodes, c.set), Lines{c.text});
    }
}

TEST(Variables, TheListEndsAtTheLastCompleteVariable)
{
    const Bytes x = Bytes{0x78} + Int(5);  // LET x = 5
    struct Case {
        const char* situation;
        Bytes area;
        Lines lines;
    } cases[] = {
        {"empty area", {}, {}},
        {"end marker first", Bytes{0x80} + x, {}},
        {"first byte below 0x40", Bytes{0x3F} + x, {}},
        {"letter code 0", x + Bytes{0x60} + Int(1), {"LET x = 5"}},
        {"letter code 27", x + Bytes{0x7B} + Int(1), {"LET x = 5"}},
        {"number array with letter code 31", x + Array(0x9F, {1}, Int(1)), {"LET x = 5"}},
        {"number cut short", x + Bytes{0x79, 0, 0, 1, 0}, {"LET x = 5"}},
        {"string cut short", x + Bytes{0x41} + Le16(10) + Text("abc"), {"LET x = 5"}},
        {"string length cut short", x + Bytes{0x41, 0x01}, {"LET x = 5"}},
        {"longer name with an underscore", x + Bytes{0xA1, '_' | 0x80} + Int(1), {"LET x = 5"}},
        {"longer name with a space", x + Bytes{0xA1, ' ', 'b' | 0x80} + Int(1), {"LET x = 5"}},
        {"longer name that never ends", x + Bytes{0xA1, 'b', 'c', 'd'}, {"LET x = 5"}},
        {"longer name without its number", x + Bytes{0xA1, 'b' | 0x80, 0x00, 0x00}, {"LET x = 5"}},
        {"FOR variable one byte short", x + Bytes{0xE9} + Int(1) + Int(10) + Int(1) + Le16(20), {"LET x = 5"}},
        {"array length past the bytes", x + Bytes{0x82} + Le16(8) + Bytes{1} + Le16(1) + Bytes{0x00}, {"LET x = 5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        for (const auto style : {ListingStyle::SpectrumCodes, ListingStyle::PlainText, ListingStyle::Basin})
            EXPECT_EQ(Decode(c.area, style).size(), c.lines.size());
        EXPECT_EQ(Decode(c.area, ListingStyle::PlainText), c.lines);
    }
}

TEST(Variables, AnArrayIsCheckedAgainstItsOwnLength)
{
    const Bytes x = Bytes{0x78} + Int(5);  // LET x = 5
    struct Case {
        const char* situation;
        Bytes area;
        Lines lines;
    } cases[] = {
        // A last dimension of 0 gives strings of no length: the list ends
        // there rather than cutting the characters forever.
        {"character array with a last dimension of 0", x + Array(0xC3, {3, 0}, Text("abc")) + x, {"LET x = 5"}},
        {"number array claiming six elements in the room of five",
         x + Array(0x82, {2, 3}, Int(1) + Int(2) + Int(3) + Int(4) + Int(5)) + x, {"LET x = 5"}},
        {"character array claiming more than its length",
         x + Array(0xC3, {2, 3}, Text("abcde")) + x, {"LET x = 5"}},
        // 65535^5 elements overflow 64 bits; 65535^4 do not but are still too many.
        {"number array whose element count overflows",
         x + Array(0x82, {65535, 65535, 65535, 65535, 65535}, Int(1)) + x, {"LET x = 5"}},
        {"character array of 65535^4 characters",
         x + Array(0xC3, {65535, 65535, 65535, 65535}, Text("abc")) + x, {"LET x = 5"}},
        {"array without dimensions", x + Array(0x82, {}, Int(1)) + x, {"LET x = 5"}},
        {"dimensions cut off by the length", x + Bytes{0x82} + Le16(2) + Bytes{1, 1} + Int(1) + x, {"LET x = 5"}},
        // Room beyond the elements belongs to the record: the next one starts after it.
        {"number array longer than its elements",
         Array(0x82, {1}, Int(7) + Bytes{0x78, 0x00, 0x00}) + x, {"DIM b(1) = 7", "LET x = 5"}},
        {"character array longer than its characters",
         Array(0xC3, {2}, Text("abXYZ")) + x, {"DIM c$(2) = \"ab\"", "LET x = 5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        EXPECT_EQ(Decode(c.area, ListingStyle::PlainText), c.lines);
        EXPECT_EQ(Decode(c.area, ListingStyle::Basin).size(), c.lines.size());
    }
}

TEST(Variables, AttributeStringsMatchTheLines)
{
    Bytes area;
    for (const KindCase& c : EveryKind()) area = area + c.record;
    struct Case {
        ColourMode mode;
        char attribute;
    } cases[] = {{ColourMode::None, '\0'}, {ColourMode::Spectrum, '\x38'}, {ColourMode::Syntax, '\0'}};
    for (const Case& c : cases) {
        for (const auto style : {ListingStyle::SpectrumCodes, ListingStyle::PlainText, ListingStyle::Basin}) {
            SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " style " << int(style));
            Lines lines, attributes;
            DecodeVariables(Spectrum48, area, style, c.mode, &lines, &attributes);
            ASSERT_EQ(lines.size(), EveryKind().size());
            ASSERT_EQ(attributes.size(), lines.size());
            for (std::size_t i = 0; i < lines.size(); ++i)
                EXPECT_EQ(attributes[i], std::string(lines[i].size(), c.attribute)) << lines[i];
        }
    }
    // Attributes alone, without the lines.
    Lines attributes;
    DecodeVariables(Spectrum48, area, ListingStyle::Basin, ColourMode::Spectrum, nullptr, &attributes);
    EXPECT_EQ(attributes.size(), EveryKind().size());
}

}  // namespace
}  // namespace lumenprobe
