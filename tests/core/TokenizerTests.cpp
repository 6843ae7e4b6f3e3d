// The BASIC line tokenizer: keyword spellings, number literals and their
// five-byte values, strings, REM, DEF FN, BIN, line joining and the messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "basic/Tokenizer.h"
#include "basic/Variables.h"

namespace lumenprobe {
namespace {

using test::Text;
using test::operator+;

// Shorthand for the marker byte that, in the expected bodies, comes before every number's stored
// value.
constexpr std::uint8_t M = kNumberMarker;

// Builds the marker and the five bytes of the small-integer form: a zero, a sign byte (0xFF when
// negative), the low 16 bits little-endian, then a zero. Int(20) gives {M, 0, 0, 20, 0, 0}.
// Int(-1) keeps 0xFFFF as the word, which matches SpectrumNumber(-1) below.
Bytes Int(int value)
{
    const unsigned word = unsigned(value) & 0xFFFF;
    return {M, 0x00, std::uint8_t(value < 0 ? 0xFF : 0x00), std::uint8_t(word), std::uint8_t(word >> 8), 0x00};
}
// Each DEF FN parameter name in the cases is followed by this: the marker and five zero bytes.
const Bytes kParameter = {M, 0, 0, 0, 0, 0};
// The byte that ends every expected body.
const Bytes kEnter = {kEnterCode};

// The body of the single program line made from `lines`.
Bytes Body(std::vector<std::string> lines, TokenSet set = Spectrum128)
{
    // The lines go through the whole program tokenizer, so a line with no number joins the one
    // before it. The body is then read back out of the program bytes.
    Bytes program;
    const TokenizeResult result = TokenizeProgram(lines, set, program);
    EXPECT_TRUE(result.ok) << result.message;
    // NextProgramLine moves offset past the line it reads. Reaching program.size() proves the
    // input made exactly one line.
    std::size_t offset = 0;
    const auto line = NextProgramLine(program, offset);
    // With no line to read, the body is empty, so the caller's comparison fails instead of
    // touching a missing line.
    if (!line) return {};
    EXPECT_EQ(offset, program.size()) << "more than one line";
    return Bytes(line->body.begin(), line->body.end());
}

// One parameterized case: a source line, the keyword set to read it with, and the full expected
// body, including the final enter byte.
struct LineCase {
    const char* text;
    TokenSet set;
    Bytes body;
};

class TokenizeLine : public testing::TestWithParam<LineCase> {};

TEST_P(TokenizeLine, GivesBody)
{
    const LineCase& c = GetParam();
    // The source text is streamed out so that a failure names its line.
    EXPECT_EQ(Body({c.text}, c.set), c.body) << c.text;
}

// Each group below is one instantiation over the same test. The comments inside a group say which
// rule the cases after them pin down.
INSTANTIATE_TEST_SUITE_P(
    Keywords, TokenizeLine,
    testing::Values(
        // The space after a keyword belongs to its spelling; one before it is dropped.
        LineCase{"10 print a", Spectrum128, Bytes{0xF5, 'a'} + kEnter},
        // Spaces between the line number and the text are not stored.
        LineCase{"10  x = 1", Spectrum128, Text("x = 1") + Int(1) + kEnter},
        LineCase{"10 GOTO 20", Spectrum128, Bytes{0xEC, '2', '0'} + Int(20) + kEnter},
        LineCase{"10 GO TO 20", Spectrum128, Bytes{0xEC, '2', '0'} + Int(20) + kEnter},
        LineCase{"10 go to20", Spectrum128, Bytes{0xEC, '2', '0'} + Int(20) + kEnter},
        LineCase{"10 gO sUb 5", Spectrum128, Bytes{0xED, '5'} + Int(5) + kEnter},
        LineCase{"10 PRINTER", Spectrum128, Text("PRINTER") + kEnter},
        LineCase{"10 PRINT1", Spectrum128, Bytes{0xF5, '1'} + Int(1) + kEnter},
        LineCase{"10 RANDOMIZE USR 0", Spectrum128, Bytes{0xF9, 0xC0, '0'} + Int(0) + kEnter},
        LineCase{"10 open#4", Spectrum128, Bytes{0xD3, '4'} + Int(4) + kEnter},
        LineCase{"10 IF a<=b THEN STOP", Spectrum128, Bytes{0xFA, 'a', 0xC7, 'b', 0xCB, 0xE2} + kEnter},
        LineCase{"10 LET a$=INKEY$", Spectrum128, Bytes{0xF1, 'a', '$', '=', 0xA6} + kEnter},
        LineCase{"10 x=pi*rnd", Spectrum128, Bytes{'x', '=', 0xA7, '*', 0xA5} + kEnter},
        // Keywords are only found at the start of a run of letters.
        LineCase{"10 LET xprint=1", Spectrum128, Bytes{0xF1} + Text("xprint=1") + Int(1) + kEnter},
        // The 128K keywords belong to that set only.
        LineCase{"10 SPECTRUM", Spectrum128, Bytes{0xA3} + kEnter},
        LineCase{"10 SPECTRUM", Spectrum48, Text("SPECTRUM") + kEnter},
        LineCase{"10 PLAY a$", Spectrum128, Bytes{0xA4, 'a', '$'} + kEnter},
        // BetaBasic keywords, functions and ON ERROR.
        LineCase{"10 def proc a", BetaBasic3, Bytes{0x81, 'a'} + kEnter},
        LineCase{"10 ON ERROR GO TO 1", BetaBasic3, Bytes{0x9D, 0xEC, '1'} + Int(1) + kEnter},
        LineCase{"10 ON ERROR", Spectrum128, Text("ON ERROR") + kEnter},
        LineCase{"10 LET a=AND (b,c)", BetaBasic3, Bytes{0xF1, 'a', '=', kFnToken, 'a', '(', 'b', ',', 'c', ')'} + kEnter},
        LineCase{"10 LET a$=hex$ 255", BetaBasic4, Bytes{0xF1, 'a', '$', '=', kFnToken, 'H', '$', '2', '5', '5'} + Int(255) + kEnter},
        LineCase{"10 LET a$=FP$ 1", BetaBasic4, Bytes{0xF1, 'a', '$', '=', kFnToken, 'F', '$', '1'} + Int(1) + kEnter},
        LineCase{"10 LET a$=FP$ 1", BetaBasic3, Bytes{0xF1, 'a', '$', '='} + Text("FP$ 1") + Int(1) + kEnter},
        // "%" keeps a keyword's text as letters, and goes when it did so.
        LineCase{"10 %print", BetaBasic3, Text("print") + kEnter},
        LineCase{"10 a%b", Spectrum128, Text("a%b") + kEnter}));

// Nothing inside quotes or after REM becomes a token. DEF FN parameters get a zeroed, marked slot.
// BIN digits are stored as text with their binary value after them: 101 gives Int(5), and a
// non-binary digit gives 0.
INSTANTIATE_TEST_SUITE_P(
    StringsRemDefFnBin, TokenizeLine,
    testing::Values(
        LineCase{"10 PRINT \"print 1\"", Spectrum128, Bytes{0xF5} + Text("\"print 1\"") + kEnter},
        LineCase{"10 REM print 1 \"", Spectrum128, Bytes{0xEA} + Text("print 1 \"") + kEnter},
        LineCase{"10 PRINT \"a\": REM go to 1", Spectrum128, Bytes{0xF5} + Text("\"a\":") + Bytes{0xEA} + Text("go to 1") + kEnter},
        LineCase{"10 DEF FN f(x)=x", Spectrum128,
                 Bytes{0xCE, 'f', '(', 'x'} + kParameter + Bytes{')', '=', 'x'} + kEnter},
        LineCase{"10 deffn a$(b$,c)=b$", Spectrum128,
                 Bytes{0xCE, 'a', '$', '(', 'b', '$'} + kParameter + Bytes{','} + Bytes{'c'} + kParameter +
                     Bytes{')', '=', 'b', '$'} + kEnter},
        LineCase{"10 PRINT BIN 101", Spectrum128, Bytes{0xF5, 0xC4, '1', '0', '1'} + Int(5) + kEnter},
        LineCase{"10 PRINT BIN", Spectrum128, Bytes{0xF5, 0xC4} + Int(0) + kEnter},
        LineCase{"10 PRINT BIN 102", Spectrum128, Bytes{0xF5, 0xC4, '1', '0', '2'} + Int(0) + kEnter},
        // Digits past a value of 65535 are written but not counted.
        LineCase{"10 PRINT BIN 11111111111111111", Spectrum128,
                 Bytes{0xF5, 0xC4} + Text("11111111111111111") + Int(65535) + kEnter}));

// Decimal literals keep their text and gain a marker plus SpectrumNumber's five bytes. 1500 fits
// the small-integer form, while .5, 2e-1 and 65536 need the exponent form.
INSTANTIATE_TEST_SUITE_P(
    Numbers, TokenizeLine,
    testing::Values(
        LineCase{"10 PRINT 1.5E3", Spectrum128, Bytes{0xF5} + Text("1.5E3") + Int(1500) + kEnter},
        LineCase{"10 PRINT .5", Spectrum128, Bytes{0xF5} + Text(".5") + Bytes{M, 0x80, 0, 0, 0, 0} + kEnter},
        LineCase{"10 PRINT 2e-1", Spectrum128, Bytes{0xF5} + Text("2e-1") + Bytes{M, 0x7E, 0x4C, 0xCC, 0xCC, 0xCD} + kEnter},
        LineCase{"10 PRINT 65536", Spectrum128, Bytes{0xF5} + Text("65536") + Bytes{M, 0x91, 0, 0, 0, 0} + kEnter},
        // An exponent without digits does not convert: no marker.
        LineCase{"10 PRINT 1E", Spectrum128, Bytes{0xF5} + Text("1E") + kEnter},
        LineCase{"10 PRINT .", Spectrum128, Bytes{0xF5, '.'} + kEnter},
        // Escaped and colour-control bytes pass through without being read as text.
        LineCase{"10 PRINT \x0F\xEA\x10" "1", Spectrum128, Bytes{0xF5, 0xEA, 0x10, '1'} + kEnter}));

TEST(TokenizeProgram, LineWithoutNumberContinuesThePreviousOne)
{
    // "10 PRINT" followed by "a" becomes one line, with the second part joined on by a colon.
    const Bytes expected = Bytes{0xF5, ':', 'a'} + kEnter;
    EXPECT_EQ(Body({"10 PRINT", "a"}), expected);
}

TEST(TokenizeProgram, KeepsAMarkerAlreadyThere)
{
    // The explicit length 17 keeps the embedded zero bytes, which would end a plain C string. That
    // is eleven characters of text plus six bytes of an already marked number, and the expected
    // body holds only one copy of it.
    const std::string text("10 PRINT 7 \x0E\x00\x00\x07\x00\x00", 17);
    const Bytes expected = Bytes{0xF5, '7', ' '} + Int(7) + kEnter;
    EXPECT_EQ(Body({text}), expected);
}

TEST(TokenizeProgram, WritesNumberBigEndianAndLengthLittleEndian)
{
    Bytes program = {0xAA};
    ASSERT_TRUE(TokenizeProgram(std::vector<std::string>{"300 CLS", "  2 STOP"}, Spectrum48, program).ok);
    const Bytes expected = {0xAA, 0x01, 0x2C, 0x02, 0x00, 0xFB, 0x0D, 0x00, 0x02, 0x02, 0x00, 0xE2, 0x0D};
    EXPECT_EQ(program, expected);
}

TEST(TokenizeLineBody, TokenizesTextWithoutALineNumber)
{
    // TokenizeLineBody reads no line number, so 10 is an ordinary literal with its marked value.
    const Bytes expected = Bytes{0xF5, '1', '0'} + Int(10) + kEnter;
    EXPECT_EQ(TokenizeLineBody("print 10", Spectrum48), expected);
}

TEST(TokenizeProgram, EmptyInputWritesNothing)
{
    Bytes program;
    EXPECT_TRUE(TokenizeProgram(std::vector<std::string>{}, Spectrum128, program).ok);
    // Both calls write into one buffer, so the final check covers whatever either of them
    // appended.
    EXPECT_TRUE(TokenizeProgram(std::vector<std::string>{"", "10 CLS"}, Spectrum128, program).ok);
    EXPECT_TRUE(program.empty());
}

TEST(TokenizeProgram, Messages)
{
    struct Case {
        std::vector<std::string> lines;
        std::string message;
    };
    // Each case must fail with exactly its message. A line with no number reports -1. The third
    // body is the REM byte, 48152 letters and the enter byte, 48154 in all, which is two over the
    // limit.
    const std::vector<Case> cases = {
        {{"PRINT 1"}, "Line number (-1) must be between 0 and 65535!"},
        // A digit run too large for a line number is no number: the text continues nothing.
        {{"99999999999999999999999 CLS"}, "Line number (-1) must be between 0 and 65535!"},
        {{"10 REM " + std::string(48152, 'x')}, "Line 10 uses 48154 bytes. Max. 48152 bytes allowed!"},
    };
    for (const Case& c : cases) {
        Bytes program;
        const TokenizeResult result = TokenizeProgram(c.lines, Spectrum128, program);
        // Only the first 20 characters are printed, so the huge REM line does not flood the
        // output.
        EXPECT_FALSE(result.ok) << c.lines[0].substr(0, 20);
        EXPECT_EQ(result.message, c.message);
    }
    Bytes program;
    // This line sits at the limit: one REM byte, 48150 letters and enter make exactly 48152. 65535
    // is the highest line number accepted.
    EXPECT_TRUE(TokenizeProgram(std::vector<std::string>{"65535 REM " + std::string(48150, 'x')}, Spectrum128, program).ok);
}

// Whole numbers up to 65535 in size take the small-integer form, whose first byte is zero. Other
// values take an exponent byte and four mantissa bytes. A null readBack skips the check of
// FormatSpectrumNumber's text.
TEST(SpectrumNumber, FiveBytes)
{
    struct Case {
        double value;
        std::array<std::uint8_t, 5> bytes;
        const char* readBack;
    };
    const Case cases[] = {
        {0, {0, 0, 0, 0, 0}, "0"},
        {1, {0, 0, 1, 0, 0}, "1"},
        {-1, {0, 0xFF, 0xFF, 0xFF, 0}, "-1"},
        {65535, {0, 0, 0xFF, 0xFF, 0}, "65535"},
        {-65535, {0, 0xFF, 0x01, 0x00, 0}, "-65535"},
        {65536, {0x91, 0, 0, 0, 0}, "65536"},
        {0.5, {0x80, 0, 0, 0, 0}, "0.5"},
        {-0.5, {0x80, 0x80, 0, 0, 0}, "-0.5"},
        {0.1, {0x7D, 0x4C, 0xCC, 0xCC, 0xCD}, "0.1"},
        {-123.456, {0x87, 0xF6, 0xE9, 0x78, 0xD5}, "-123.456"},
        {1e10, {0xA2, 0x15, 0x02, 0xF9, 0x00}, "1E10"},
        {1e38, {0xFF, 0x16, 0x76, 0x99, 0x51}, nullptr},
        {1e-30, {0x1D, 0x22, 0x42, 0x5F, 0xF7}, nullptr},
        // Rounding up to the next power of two takes the next exponent.
        {1.9999999999, {0x82, 0, 0, 0, 0}, "2"},
        {-3.99999999999, {0x83, 0x80, 0, 0, 0}, "-4"},
        // Out of the form's range: the largest magnitude, or 0.
        {1e39, {0xFF, 0x7F, 0xFF, 0xFF, 0xFF}, nullptr},
        {-1e300, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, nullptr},
        {1e-45, {0, 0, 0, 0, 0}, "0"},
    };
    for (const Case& c : cases) {
        const auto bytes = SpectrumNumber(c.value);
        EXPECT_EQ(bytes, c.bytes) << c.value;
        if (c.readBack) {
            EXPECT_EQ(FormatSpectrumNumber(bytes), c.readBack) << c.value;
        }
    }
}

TEST(SpectrumNumber, RoundTripsThroughTheReader)
{
    // The formatted text must parse back to within a billionth of the value, relative to its size.
    for (const double value : {3.14159, 1e-5, 12345.678, -0.001, 2.5e20}) {
        const auto bytes = SpectrumNumber(value);
        const double back = std::stod(FormatSpectrumNumber(bytes));
        EXPECT_NEAR(back, value, std::abs(value) * 1e-9) << value;
    }
}

TEST(MatchKeyword, LongestSpellingWinsAndReportsItsLength)
{
    // At offset 2, "go to " matches with its one trailing space, giving length 6; the second space
    // before 10 is left over. "gotox" fails because a letter follows the keyword. Offset 5 is the
    // end of the string. NoTokens has no spellings at all.
    const auto match = MatchKeyword("x go to  10", 2, Spectrum48);
    ASSERT_TRUE(match);
    EXPECT_EQ(match->replacement, "\xEC");
    EXPECT_EQ(match->length, 6u);
    EXPECT_FALSE(MatchKeyword("gotox", 0, Spectrum48));
    EXPECT_FALSE(MatchKeyword("print", 5, Spectrum48));
    EXPECT_FALSE(MatchKeyword("print", 0, NoTokens));
}

}  // namespace
}  // namespace lumenprobe
