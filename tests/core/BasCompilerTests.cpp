// BASIC written as text: numbering and labels, line joining, escapes, "var"
// lines, and every message the compiler gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "basic/BasCompiler.h"
#include "basic/Listing.h"
#include "basic/Tokenizer.h"
#include "basic/Variables.h"
#include "document/TextLines.h"

namespace lumenprobe {
namespace {

using test::operator+;
using test::Text;

BasCompileResult Compile(std::string_view text) { return CompileBasText(SplitLines(text)); }

Bytes Program(std::string_view text)
{
    const BasCompileResult compiled = Compile(text);
    EXPECT_EQ(compiled.error, "") << text;
    Bytes program;
    const TokenizeResult tokenized = TokenizeProgram(compiled.lines, Spectrum128, program);
    EXPECT_TRUE(tokenized.ok) << tokenized.message;
    return program;
}

// The program listed as the text it was written in.
std::vector<std::string> Listing(std::string_view text)
{
    ListingOptions options;
    options.tokenSet = Spectrum128;
    options.style = ListingStyle::Basin;
    std::vector<std::string> lines;
    BuildListing(options, Program(text), &lines, nullptr);
    return lines;
}

TEST(BasCompiler, LinesAreNumberedJoinedAndLabelled)
{
    struct Case {
        const char* text;
        std::vector<std::string> listing;
    } cases[] = {
        // A line without a number continues the line before it.
        {"10 PRINT \"A\"\nPRINT \"B\"", {"  10 PRINT \"A\": PRINT \"B\""}},
        {"@start: CLS\nGO TO @start", {"  10 CLS ", "  20 GO TO 10"}},
        // Labels may be used before they are defined, and several may name one line.
        {"@a: GO SUB @b\n@b\n@c\nSTOP\nRETURN @c", {"  10 GO SUB 20", "  20 STOP ", "  30 RETURN 20"}},
        // Numbered lines may come before the first label; numbering goes on from them.
        {"10 CLS\n@next:\nPRINT @next", {"  10 CLS ", "  20 PRINT 20"}},
        // Without numbers or labels everything is line 0.
        {"border 5\nload \"\" screen$\npause 1", {"   0 BORDER 5: LOAD \"\"SCREEN$ : PAUSE 1"}},
        {"CLS\n10 STOP", {"   0 CLS ", "  10 STOP "}},
        // Comments, check lines, blank lines and blanks around lines are skipped.
        {"# a comment\n\n  check 1234\n\t10 STOP   \r\n", {"  10 STOP "}},
        // An odd number of backslashes continues the line; an even number does not.
        {"10 PRINT \"ab\\\n  cd\"", {"  10 PRINT \"abcd\""}},
        {"10 PRINT \"\\\\\"\n20 STOP", {"  10 PRINT \"\\\\\"", "  20 STOP "}},
        // Outside label mode, and for labels nobody defined, "@" stays as written.
        {"10 PRINT \"a@b\"", {"  10 PRINT \"a\\@b\""}},
        {"@x: PRINT \"me@home\"", {"  10 PRINT \"me\\@home\""}},
        {"@x: PRINT \"\\@x\";@x", {"  10 PRINT \"\\@x\";10"}},
        // The number of a numbered line may be followed directly by its statements.
        {"5PRINT 1", {"   5 PRINT 1"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Listing(c.text), c.listing) << c.text;
}

TEST(BasCompiler, AutostartLine)
{
    const struct {
        const char* text;
        int autostart;
    } cases[] = {
        {"10 CLS", kNoAutostart}, {"auto\n10 CLS", 0}, {"AUTO 10\n10 CLS", 10},
        {"auto @go\n@go: CLS", 10}, {"auto 1\nauto 2\n10 CLS", 2},
    };
    for (const auto& c : cases) {
        const BasCompileResult compiled = Compile(c.text);
        EXPECT_EQ(compiled.error, "") << c.text;
        EXPECT_EQ(compiled.autostart, c.autostart) << c.text;
    }
}

TEST(BasCompiler, EveryFaultHasItsMessage)
{
    std::string manyLabelLines = "@a\n";
    for (int i = 0; i < 1000; ++i) manyLabelLines += "PRINT\n";
    std::string manyDimensions = "var a: NumArray(1";
    for (int i = 1; i < 256; ++i) manyDimensions += ",1";
    manyDimensions += ") = 1";
    std::string lateLabel = "9995 CLS\n@late: STOP";

    const struct {
        std::string text;
        const char* message;
    } cases[] = {
        {"20 PRINT\n10 PRINT", "Line number must be greater than 20 (10)!"},
        {"10 PRINT\n10 CLS", "Line number must be greater than 10 (10)!"},
        {"CLS\n0 STOP", "Line number must be greater than 0 (0)!"},
        {"10000 PRINT", "Invalid line number (10000)!"},
        // Digits are shown as written, however many there are.
        {"000000000000000000000123456789012345678901 PRINT",
         "Invalid line number (000000000000000000000123456789012345678901)!"},
        {"@a: CLS\n20 PRINT", "Labels and line numbers cannot be used together!"},
        {"@: CLS", "Missing label after label indicator (@)!"},
        {"@a\n@a", "Duplicate label (@a)!"},
        {lateLabel, "Line number too big (10005)!"},
        {manyLabelLines, "Line number too big (10000)!"},
        {"auto x", "Integer or a label expected!"},
        {"auto 10 20", "Integer or a label expected!"},
        {"auto 10000", "Integer must be between 0 and 9999!"},
        {"auto 99999999999999999999999", "Integer must be between 0 and 9999!"},
        {"auto @nowhere\n@a: CLS", "No reference for label found (@nowhere)!"},
        {"10 PRINT \"\\{i2\"", "Missing } after color attributes!"},
        {"var a Num = 1", "Missing colon after variable name!"},
        {"var : Num = 1", "Missing variable name!"},
        {"var a: Num 1", "Missing equal sign after variable type!"},
        {"var a: = 1", "Missing variable type!"},
        {"var 1a: Num = 1", "Illegal variable name (1a)!"},
        {"var a-b: Num = 1", "Illegal variable name (a-b)!"},
        {"var ab$: Str = \"x\"", "Illegal variable name (ab$)!"},
        {"var ab: NumFOR = 1,2,3,4,5", "Illegal variable name (ab)!"},
        {"var a: Int = 1", "Invalid variable type (Int)!"},
        {"var i: NumFOR = 1,10,1,10,256", "Error in FOR variable!"},
        {"var i: NumFOR = 1,10,1,1.5,1", "Error in FOR variable!"},
        {"var i: NumFOR = 1,10,1,65536,1", "Error in FOR variable!"},
        {"var a$: Str = x", "Missing string marker (\")!"},
        {"var a$: Str = \"abc", "Missing \" after string expression!"},
        {"var a$: Str = \"\\{i2\"", "Missing } after color attributes!"},
        {"var a: NumArray(2) = 1 2", "Missing comma after number!"},
        {"var a: NumArray(3) = 1,2", "Missing comma after number!"},
        {"var a: NumArray(3) = 1,2,", "Number or label expected!"},
        {"var a$: StrArray(2,2) = \"ab\" \"cd\"", "Missing comma after string!"},
        {"var a$: StrArray(2,2) = \"abc\"", "Wrong string length of a$ (3 instead of 4)!"},
        {"var a$: StrArray(2,2) = \"abc\",\"de\"", "Wrong string length of a$ (5 instead of 4)!"},
        {"var a: Num = x", "Number or label expected!"},
        {"var a: Num =", "Number or label expected!"},
        {"var a: Num = -x", "Invalid number!"},
        {"var a: Num = 1e", "Invalid number!"},
        {"var a: Num = @x", "No reference for label found (@x)!"},
        {"var a: NumArray = 1", "Missing dimension list!"},
        {"var a: NumArray(2 = 1", "Missing ) after dimension(s)!"},
        {"var a: NumArray() = 1", "At least one dimension needed!"},
        {"var a: NumArray(1 1) = 1", "Missing comma after dimension!"},
        {"var a: NumArray(0) = 1", "Illegal or missing dimension!"},
        {"var a: NumArray(2,) = 1", "Illegal or missing dimension!"},
        {"var a: NumArray(65536) = 1", "Illegal or missing dimension!"},
        {"var a: NumArray(256,256) = 1", "Dimensions too big!"},
        {manyDimensions, "Too many dimensions (256)!"},
    };
    for (const auto& c : cases) EXPECT_EQ(Compile(c.text).error, c.message) << c.text;
}

// The bytes between the quotes of `10 PRINT "..."`.
Bytes StringBytes(std::string_view inside)
{
    const Bytes program = Program("10 PRINT \"" + std::string(inside) + "\"");
    std::size_t offset = 0;
    const auto line = NextProgramLine(program, offset);
    if (!line || line->body.size() < 4) return {};
    return Bytes(line->body.begin() + 2, line->body.end() - 2);
}

TEST(BasCompiler, EscapesBecomeTheSpectrumsBytes)
{
    const struct {
        const char* text;
        Bytes bytes;
    } cases[] = {
        {"\\{i2p6}", {0x10, 2, 0x11, 6}},
        {"\\{ I 2 P6 f1 B0 o1 v1 }", {0x10, 2, 0x11, 6, 0x12, 1, 0x13, 0, 0x15, 1, 0x14, 1}},
        {"\\{vivn}", {0x14, 1, 0x14, 0}},
        {"\\{a 1, 2}\\{t31}", {0x16, 1, 2, 0x17, 31}},
        {"\\{a1}x", {'x'}},     // AT without its column gives nothing
        {"\\{?i3}", {0x10, 3}},  // anything else in the braces is ignored
        {"\\a\\A\\u\\U", {0x90, 0x90, 0xA4, 0xA4}},
        {"\\  \\::\\:'\\.'", {0x80, 0x8F, 0x8B, 0x89}},
        {"\\ x", {'x'}},  // a pair outside the table drops the backslash and its first character
        {"\\#0x41\\#0x7", {'A', 0x07}},
        {"\\#065\\#300", {'A', 30, '0'}},  // decimal digits while the value stays within 255
        {"\\#x", {'#', 'x'}},
        {"\\*\\`\\@\\\\", {0x7F, 0x60, '@', '\\'}},
        {"\\v\\z", {'v', 'z'}},
        {"a\tb", {'a', 'b'}},
        {"a\x01" "b", {'a', 0x01, 'b'}},
        {"\\\x02", {0x02}},
    };
    for (const auto& c : cases) EXPECT_EQ(StringBytes(c.text), c.bytes) << c.text;
}

Bytes Number(double value)
{
    const auto bytes = SpectrumNumber(value);
    return Bytes(bytes.begin(), bytes.end());
}

TEST(BasCompiler, VarLinesStoreEveryKindOfVariable)
{
    const std::string tooLong = "var e$: StrArray(65535) = \"" + std::string(65535, 'x') + "\"";
    const struct {
        std::string text;
        Bytes bytes;
    } cases[] = {
        {"var a: Num = 1", Bytes{0x61} + Number(1)},
        {"var A: num = -1.5", Bytes{0x61} + Number(-1.5)},
        {"var Abc: Num = 2", Bytes{0xA1, 'b', 'c' | 0x80} + Number(2)},
        // Spaces in a name are no part of it, as on the Spectrum.
        {"var a b: Num = 3", Bytes{0xA1, 'b' | 0x80} + Number(3)},
        {"var x 1 y: Num = 4", Bytes{0xB8, '1', 'y' | 0x80} + Number(4)},
        {"var a$: Str = \"x\"\"y\"", Bytes{0x41, 3, 0, 'x', '"', 'y'}},
        {"var b$: STR = \"\\{i2}\\a\"", Bytes{0x42, 3, 0, 0x10, 2, 0x90}},
        {"var i: NumFOR = 1, 10, 0.5, 20, 3",
         Bytes{0xE9} + Number(1) + Number(10) + Number(0.5) + Bytes{20, 0, 3}},
        {"var c: NumArray(2) = 1,2", Bytes{0x83, 13, 0, 1, 2, 0} + Number(1) + Number(2)},
        {"var d$: StrArray(2,2) = \"ab\",\"cd\"", Bytes{0xC4, 9, 0, 2, 2, 0, 2, 0, 'a', 'b', 'c', 'd'}},
        {"var d$: StrArray(3) = \"a\"\"b\"", Bytes{0xC4, 6, 0, 1, 3, 0, 'a', '"', 'b'}},
        // An array too long for its length field is left out.
        {tooLong, {}},
        {"@top: CLS\nvar n: Num = @top", Bytes{0x6E} + Number(10)},
    };
    for (const auto& c : cases) {
        const BasCompileResult compiled = Compile(c.text);
        EXPECT_EQ(compiled.error, "") << c.text.substr(0, 40);
        EXPECT_EQ(compiled.variables, c.bytes) << c.text.substr(0, 40);
    }
}

// What the Text view writes in its text-compatible style compiles back to
// the same bytes: program lines and every kind of variable.
TEST(BasCompiler, ListedProgramsCompileBackToTheSameBytes)
{
    const std::string source =
        "10 REM \\* 1982 \\`\n"
        "20 PRINT \\{i2p6f1}\"\\{a3,4}x\\{vi}\\a\\::\";AT 1,2;\"\\#001\\#0x1f\"\n"
        "30 DEF FN f(x,y$)=x*VAL y$: LET a=FN f(1.5e3,\"2\")\n"
        "40 IF a<>1 THEN GO TO 9999\n"
        "9999 STOP\n"
        "var a: Num = 1.5\nvar long name1: Num = -0.001\nvar s$: Str = \"q\"\"\\{i3}\"\n"
        "var i: NumFOR = 1, 10, 2, 40, 2\nvar m: NumArray(2,3) = 1,2,3,4,5,6\n"
        "var t$: StrArray(2,2) = \"ab\\#0x1f\\a\"\n";
    const BasCompileResult first = Compile(source);
    ASSERT_EQ(first.error, "");
    const Bytes program = Program(source);

    ListingOptions options;
    options.tokenSet = Spectrum128;
    options.style = ListingStyle::Basin;
    std::vector<std::string> lines;
    BuildListing(options, program, &lines, nullptr);
    DecodeVariables(Spectrum128, first.variables, ListingStyle::Basin, ColourMode::None, &lines, nullptr);
    std::string listed;
    for (const std::string& line : lines) listed += line + "\n";

    const BasCompileResult again = Compile(listed);
    ASSERT_EQ(again.error, "") << listed;
    EXPECT_EQ(Program(listed), program) << listed;
    EXPECT_EQ(again.variables, first.variables) << listed;
}

// The text readers (BASIC texts, QBP pictures and maps) split lines alike.
TEST(TextLines, SplitAtCrLfOrCrLf)
{
    using Views = std::vector<std::string_view>;
    EXPECT_EQ(SplitLines("a\r\nb\rc\nd"), (Views{"a", "b", "c", "d"}));
    EXPECT_EQ(SplitLines("a\n\nb\n"), (Views{"a", "", "b"}));
    EXPECT_EQ(SplitLines("a\rb\r\nc\nd\n\ne\r\n"), (Views{"a", "b", "c", "d", "", "e"}));
    EXPECT_EQ(SplitLines("x"), Views{"x"});
    EXPECT_TRUE(SplitLines("").empty());
}

}  // namespace
}  // namespace lumenprobe
