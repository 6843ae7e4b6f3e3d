// Token tables of the four dialects, BetaBasic function names, leading
// spaces, the variable name checks and the walk over stored program lines.
#include <gtest/gtest.h>

#include <vector>

#include "basic/Tokens.h"

namespace lumenprobe {
namespace {

TEST(BasicTokens, TextOfEveryRegionPerSet)
{
    struct Case {
        std::uint8_t code;
        TokenSet set;
        std::string_view text;
    };
    const Case cases[] = {
        // Plain characters and the raw codes of graphics stay single bytes.
        {0x41, Spectrum48, "A"},
        {0x60, Spectrum48, "\x60"},
        {0x80, Spectrum48, "\x80"},
        {0x90, Spectrum128, "\x90"},
        {0xA2, Spectrum128, "\xA2"},
        // 0xA3 and 0xA4: UDGs T and U, 128K keywords, BetaBasic keywords.
        {0xA3, Spectrum48, "\xA3"},
        {0xA4, Spectrum48, "\xA4"},
        {0xA3, Spectrum128, "SPECTRUM "},
        {0xA4, Spectrum128, "PLAY "},
        {0xA3, BetaBasic3, "TRACE "},
        {0xA3, BetaBasic4, "TRACE "},
        // The 48K table, start to end, shared by every keyword set.
        {0xA5, Spectrum48, "RND"},
        {0xA6, Spectrum128, "INKEY$"},
        {0xA7, BetaBasic3, "PI"},
        {0xA8, Spectrum48, "FN "},
        {0xAA, Spectrum48, "SCREEN$ "},
        {0xC4, Spectrum48, "BIN "},
        {0xC7, Spectrum48, "<="},
        {0xC9, BetaBasic4, "<>"},
        {0xCE, Spectrum48, "DEF FN "},
        {0xD3, Spectrum48, "OPEN #"},
        {0xD4, Spectrum128, "CLOSE #"},
        {0xE8, Spectrum48, "CONTINUE "},
        {0xEC, Spectrum48, "GO TO "},
        {0xED, Spectrum48, "GO SUB "},
        {0xF9, Spectrum48, "RANDOMIZE "},
        {0xFF, Spectrum48, "COPY "},
        {0xFF, BetaBasic3, "COPY "},
        // The BetaBasic table; 0x97 repeats BLANK.
        {0x80, BetaBasic3, "KEYWORDS "},
        {0x81, BetaBasic4, "DEF PROC "},
        {0x8F, BetaBasic3, "CSIZE "},
        {0x91, BetaBasic3, "BLANK "},
        {0x97, BetaBasic3, "BLANK "},
        {0x98, BetaBasic3, "EXIT IF "},
        {0x9D, BetaBasic4, "ON ERROR "},
        {0xA2, BetaBasic3, "SCROLL "},
        // No tokens: printable ASCII only, everything else as CHR$.
        {0x20, NoTokens, " "},
        {0x7E, NoTokens, "~"},
        {0x7F, NoTokens, " CHR$ 127"},
        {0x0D, NoTokens, " CHR$ 13"},
        {0x05, NoTokens, " CHR$ 5"},
        {0xFF, NoTokens, " CHR$ 255"},
    };
    for (const Case& c : cases) {
        bool start = false;
        EXPECT_EQ(TokenText(c.code, c.set, start), c.text) << std::hex << int(c.code) << " set " << int(c.set);
    }
}

TEST(BasicTokens, StatementStartPicksPlayOrUsing)
{
    // Each step: a code and the text it must give, walked as one line.
    struct Step {
        std::uint8_t code;
        std::string_view text;
    };
    const std::vector<Step> steps = {
        {0xA4, "PLAY "},   // at the line start
        {0xA4, "USING "},  // PLAY cleared the flag
        {0xFA, "IF "},     {0x61, "a"},      {0xCB, "THEN "},  //
        {0xA4, "PLAY "},   // directly after THEN
        {0xF5, "PRINT "},  {0x41, "A"},      // a plain character keeps the cleared flag
        {0xA4, "USING "},  {0x94, "ELSE "},  {0x20, " "},  // a character keeps the set flag
        {0xA4, "PLAY "},
    };
    for (TokenSet set : {BetaBasic3, BetaBasic4}) {
        bool start = true;
        for (const Step& step : steps) EXPECT_EQ(TokenText(step.code, set, start), step.text) << int(set);
    }

    // The flag is an output too: THEN sets it in every set, ELSE only in BetaBasic.
    bool start = false;
    TokenText(0xCB, Spectrum48, start);
    EXPECT_TRUE(start);
    TokenText(0xF5, Spectrum48, start);
    EXPECT_FALSE(start);
    start = true;
    TokenText(0xA3, Spectrum128, start);
    EXPECT_FALSE(start);
    start = true;
    TokenText(0x80, Spectrum48, start);  // a graphic, not a keyword
    EXPECT_TRUE(start);
}

TEST(BasicTokens, BetaFunctionNames)
{
    struct Case {
        char letter;
        char separator;
        TokenSet set;
        std::string_view text;
    };
    const Case cases[] = {
        {'a', '(', BetaBasic3, "AND("},     {'A', '(', BetaBasic4, "AND("},
        {'i', '(', BetaBasic3, "INSTRING("}, {'V', '(', BetaBasic4, "MOD("},
        {'x', '(', BetaBasic3, "XOR("},     {'q', '(', BetaBasic3, "FN q("},
        {'b', '(', BetaBasic3, "FN b("},    {'b', '$', BetaBasic3, "BIN$"},
        {'F', '$', BetaBasic3, "FN F$"},    {'F', '$', BetaBasic4, "FP$"},
        {'x', '$', BetaBasic3, "FN x$"},    {'x', '$', BetaBasic4, "MDP$"},
        {'y', '$', BetaBasic4, "CAT$"},     {'z', '$', BetaBasic3, "SHIFT$"},
        {'a', '$', BetaBasic4, "FN a$"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BetaFunctionText(c.letter, c.separator, c.set), c.text) << c.letter << c.separator << int(c.set);
}

TEST(BasicTokens, LeadingSpaceSets)
{
    struct Case {
        std::uint8_t code;
        bool spectrum48, spectrum128, beta;
    };
    const Case cases[] = {
        {0x80, false, false, true},  {0x91, false, false, false}, {0x97, false, false, false},
        {0x94, false, false, true},  {0xA3, false, true, true},   {0xA4, false, true, true},
        {0xA5, false, false, false}, {0xC4, false, false, false}, {0xC5, true, true, true},
        {0xC6, true, true, true},    {0xC7, false, false, false}, {0xC9, false, false, false},
        {0xCA, true, true, true},    {0xFF, true, true, true},    {0x41, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HasLeadingSpace(c.code, Spectrum48), c.spectrum48) << std::hex << int(c.code);
        EXPECT_EQ(HasLeadingSpace(c.code, Spectrum128), c.spectrum128) << std::hex << int(c.code);
        EXPECT_EQ(HasLeadingSpace(c.code, BetaBasic3), c.beta) << std::hex << int(c.code);
        EXPECT_EQ(HasLeadingSpace(c.code, BetaBasic4), c.beta) << std::hex << int(c.code);
        EXPECT_FALSE(HasLeadingSpace(c.code, NoTokens));
    }
}

TEST(BasicTokens, VariableNameChecks)
{
    EXPECT_TRUE(IsStringVariableName("a$"));
    EXPECT_TRUE(IsStringVariableName("Z$"));
    for (std::string_view name : {"", "a", "1$", "ab$", "$$", "a$ "}) EXPECT_FALSE(IsStringVariableName(name)) << name;

    struct Case {
        std::string_view name;
        bool valid, single;
    };
    const Case cases[] = {
        {"a", true, true},           {"total 2", true, false}, {"X9y", true, false},
        {"1", false, true},          {"", false, false},       {"a$", false, false},
        {" a", false, false},        {"a_b", false, false},    {"\xE9", false, true},
    };
    for (const Case& c : cases) {
        const NumericNameCheck check = CheckNumericVariableName(c.name);
        EXPECT_EQ(check.valid, c.valid) << c.name;
        EXPECT_EQ(check.singleLetter, c.single) << c.name;
    }
}

TEST(BasicTokens, ProgramLinesStopBeforeABrokenLine)
{
    const std::vector<std::uint8_t> program = {
        0x00, 0x0A, 0x02, 0x00, 0xFB, 0x0D,  // 10: CLS, ENTER
        0x01, 0x00, 0x00, 0x00,              // 256: empty body
        0x00, 0x1E, 0x05, 0x00, 0xF5, 0x0D,  // 30: claims 5 bytes, 2 remain
    };
    std::size_t offset = 0;
    auto line = NextProgramLine(program, offset);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->number, 10);
    EXPECT_EQ(std::vector<std::uint8_t>(line->body.begin(), line->body.end()), (std::vector<std::uint8_t>{0xFB, 0x0D}));
    line = NextProgramLine(program, offset);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->number, 256);
    EXPECT_TRUE(line->body.empty());
    EXPECT_EQ(offset, 10u);
    EXPECT_FALSE(NextProgramLine(program, offset));
    EXPECT_EQ(offset, 10u);

    // A head cut short, and an offset past the end.
    const std::vector<std::uint8_t> head = {0x00, 0x0A, 0x00};
    offset = 0;
    EXPECT_FALSE(NextProgramLine(head, offset));
    offset = 99;
    EXPECT_FALSE(NextProgramLine(program, offset));
}

}  // namespace
}  // namespace lumenprobe
