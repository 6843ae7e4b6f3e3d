// The listing of a program block: text lines by style, structured and
// indented layout, filters, attribute strings of both colour modes, broken
// programs, and how attribute bytes are coloured.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basic/Listing.h"

namespace lumenprobe {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Lines = std::vector<std::string>;

// Keyword bytes, spelled so the bodies below read like the program.
const std::string kPrint = "\xF5";
const std::string kCls = "\xFB";
const std::string kFor = "\xEB";
const std::string kNext = "\xF3";
const std::string kTo = "\xCC";
const std::string kIf = "\xFA";
const std::string kThen = "\xCB";
const std::string kRem = "\xEA";
const std::string kLet = "\xF1";
const std::string kEnter = "\r";

// A number literal as stored: the digits typed, then the marker and five
// hidden bytes that must never show.
std::string Num(std::string_view digits) { return std::string(digits) + std::string("\x0E\x00\x00\x07\x00\x00", 6); }

// One stored line: number big-endian, body length little-endian, body.
Bytes Line(unsigned number, std::string_view body)
{
    // Four head bytes: line number high byte first, then body length low byte first, which is what
    // BuildListing parses before each body.
    Bytes bytes = {std::uint8_t(number >> 8), std::uint8_t(number), std::uint8_t(body.size()),
                   std::uint8_t(body.size() >> 8)};
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

Bytes Program(std::initializer_list<Bytes> lines)
{
    Bytes program;
    // Lines are joined back to back with no terminator, so a program ends when its bytes run out.
    for (const Bytes& line : lines) program.insert(program.end(), line.begin(), line.end());
    return program;
}

struct Listed {
    Lines lines;
    Lines attributes;
};

// The listing with its attribute strings, each checked against its line.
Listed List(const Bytes& program, const ListingOptions& options)
{
    Listed listed;
    // Both outputs are requested; each attribute string must have one byte per character of its
    // line, which the checks below verify for every call.
    BuildListing(options, program, &listed.lines, &listed.attributes);
    EXPECT_EQ(listed.lines.size(), listed.attributes.size());
    for (std::size_t i = 0; i < std::min(listed.lines.size(), listed.attributes.size()); ++i)
        EXPECT_EQ(listed.attributes[i].size(), listed.lines[i].size()) << "line " << i;
    return listed;
}

Lines Text(const Bytes& program, const ListingOptions& options) { return List(program, options).lines; }

ListingOptions Style(ListingStyle style, TokenSet set = Spectrum48)
{
    // Every other option keeps its default from ListingOptions.
    ListingOptions options;
    options.style = style;
    options.tokenSet = set;
    return options;
}

ListingOptions Structured(int width, bool indentation = true, TokenSet set = Spectrum48)
{
    ListingOptions options;
    // Only the structured layout and indentation are set; style and colour mode keep their
    // defaults.
    options.structured = true;
    options.indentation = indentation;
    options.indentationWidth = width;
    options.tokenSet = set;
    return options;
}

// An attribute string built from (count, byte) runs.
std::string Runs(std::initializer_list<std::pair<int, std::uint8_t>> runs)
{
    std::string attributes;
    // Each pair appends count copies of one attribute byte, so a line's attributes read as
    // consecutive runs.
    for (const auto& [count, value] : runs) attributes.append(std::size_t(count), char(value));
    return attributes;
}

TEST(Listing, KeywordsNumbersAndLeadingSpaces)
{
    const Bytes program = Program({
        Line(10, kPrint + "\"A\"" + kEnter),
        Line(20, kLet + "a=" + Num("1") + "\xC5" "b" "\xC6" "c<" + Num("2") + kEnter),  // OR, AND
        Line(30, kIf + "a" "\xC7" "b" + kThen + "\xEC" + Num("10") + kEnter),           // <=, GO TO
        Line(40, kPrint + "\xAA" "(" + Num("1") + "," + Num("2") + ")" + kEnter),       // SCREEN$
        Line(10000, kCls + kEnter),
    });
    EXPECT_EQ(Text(program, {}), (Lines{
                                     "  10 PRINT \"A\"",
                                     "  20 LET a=1 OR b AND c<2",
                                     "  30 IF a<=b THEN GO TO 10",
                                     "  40 PRINT SCREEN$ (1,2)",
                                     "10000 CLS ",
                                 }));
}

TEST(Listing, EveryStyleOnOneProgram)
{
    const Bytes program = Program({
        Line(10, kPrint + "\"\x60\x7F\"" + kEnter),             // pound, copyright
        Line(20, kPrint + "\"\x81\x90@\\\"" + kEnter),           // block graphic, UDG A, @, backslash
        Line(30, kPrint + "\x06" + kEnter),                      // a bare control code
        Line(40, kPrint + "\x10\x02\x11\x06\"x\"" + kEnter),     // INK 2, PAPER 6
        Line(50, kPrint + "\xA4" + kEnter),                      // UDG U in the 48K set
    });
    // SpectrumCodes passes the body bytes through unchanged, apart from the number literals'
    // hidden bytes.
    EXPECT_EQ(Text(program, Style(ListingStyle::SpectrumCodes)), (Lines{
                                                                     "  10 PRINT \"\x60\x7F\"",
                                                                     "  20 PRINT \"\x81\x90@\\\"",
                                                                     "  30 PRINT \x06",
                                                                     "  40 PRINT \x10\x02\x11\x06\"x\"",
                                                                     "  50 PRINT \xA4",
                                                                 }));
    // Latin-1 bytes, not UTF-8.
    EXPECT_EQ(Text(program, Style(ListingStyle::PlainText)), (Lines{
                                                                 "  10 PRINT \"\xA3\xA9\"",
                                                                 "  20 PRINT \"[ '][A]@\\\"",
                                                                 "  30 PRINT [6]",
                                                                 "  40 PRINT [16][2][17][6]\"x\"",
                                                                 "  50 PRINT [U]",
                                                             }));
    // Basin uses backslash escapes: a colour control and its parameter become one braced item, and
    // a lone control code becomes a three-digit escape.
    EXPECT_EQ(Text(program, Style(ListingStyle::Basin)), (Lines{
                                                             "  10 PRINT \"\\`\\*\"",
                                                             "  20 PRINT \"\\ '\\a\\@\\\\\"",
                                                             "  30 PRINT \\#006",
                                                             "  40 PRINT \\{i2p6}\"x\"",
                                                             "  50 PRINT \\u",
                                                         }));
    // The 128K set lists 0xA4 as a keyword instead.
    EXPECT_EQ(Text(program, Style(ListingStyle::PlainText, Spectrum128)).back(), "  50 PRINT PLAY ");
}

TEST(Listing, BasinEscapeRuns)
{
    struct Case {
        std::string body;
        std::string text;
    };
    // Consecutive colour controls with valid parameters share one brace group; a control with no
    // item, or one cut short by the end of the body, is written as separate escapes for the
    // control and for each parameter byte present.
    const Case cases[] = {
        {kPrint + "\x10\x02\x11\x06", "  10 PRINT \\{i2p6}"},
        {kPrint + "\x16\x03\x04\x17\xC8", "  10 PRINT \\{a3,4t200}"},
        {kPrint + std::string("\x12\x01\x13\x00\x15\x09", 6), "  10 PRINT \\{f1b0o9}"},
        {kPrint + std::string("\x14\x01\x14\x00", 4), "  10 PRINT \\{vivn}"},
        // INVERSE 2..9 and INK 12 have no item: control escapes, parameter included.
        {kPrint + "\x14\x05", "  10 PRINT \\#020\\#005"},
        {kPrint + "\x10\x0C", "  10 PRINT \\#016\\#012"},
        {kPrint + "\x10\x02\x14\x05", "  10 PRINT \\{i2}\\#020\\#005"},
        // Cut short by the end of the body.
        {kPrint + "\x11", "  10 PRINT \\#017"},
        {kPrint + "\x16\x03", "  10 PRINT \\#022\\#003"},
        // Inside REM every control is escaped on its own.
        {kRem + "\x10\x02", "  10 REM \\#016\\#002"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(Line(10, c.body), Style(ListingStyle::Basin)), Lines{c.text}) << c.text;
}

TEST(Listing, StructuredSplitsStatements)
{
    // CLS and PRINT are two statements on one line, separated by a colon.
    const Bytes program = Line(10, kCls + ":" + kPrint + Num("1") + kEnter);
    // The second statement moves to its own line, under five columns of padding that match the
    // line number field.
    EXPECT_EQ(Text(program, Structured(2, false)), (Lines{"  10 CLS ", "     PRINT 1"}));
    ListingOptions basin = Structured(2, false);
    basin.style = ListingStyle::Basin;
    // Basin keeps the colon and adds a backslash so the line continues on the next one.
    EXPECT_EQ(Text(program, basin), (Lines{"  10 CLS :\\", "     PRINT 1"}));
    // Indentation alone changes nothing.
    ListingOptions indentOnly;
    indentOnly.indentation = true;
    // Indentation without the structured layout keeps the line whole.
    EXPECT_EQ(Text(program, indentOnly), (Lines{"  10 CLS : PRINT 1"}));
}

TEST(Listing, LoopsIndentAcrossLinesAndNextCloses)
{
    const Bytes program = Program({
        Line(10, kFor + "i=" + Num("1") + kTo + Num("2") + ":" + kPrint + "i" + kEnter),
        Line(20, kFor + "j=" + Num("1") + kTo + Num("2") + ":" + kPrint + "j:" + kNext + "j" + kEnter),
        Line(30, kNext + "i" + kEnter),
        Line(40, kPrint + Num("0") + kEnter),
    });
    EXPECT_EQ(Text(program, Structured(2)), (Lines{
                                                "  10 FOR i=1 TO 2",
                                                "       PRINT i",
                                                "  20   FOR j=1 TO 2",
                                                "         PRINT j",
                                                "       NEXT j",
                                                "  30 NEXT i",
                                                "  40 PRINT 0",
                                            }));
}

TEST(Listing, ConditionIndentsOnlyTheRestOfItsLine)
{
    const Bytes program = Program({
        Line(10, kIf + "a" + kThen + kPrint + Num("1") + ":" + kPrint + Num("2") + kEnter),
        Line(20, kPrint + Num("3") + kEnter),
    });
    EXPECT_EQ(Text(program, Structured(3)), (Lines{"  10 IF a THEN PRINT 1", "        PRINT 2", "  20 PRINT 3"}));
}

TEST(Listing, BetaBasicOpenersAndClosers)
{
    const Bytes program = Program({
        Line(10, "\x81" "a:" + kPrint + Num("1") + kEnter),  // DEF PROC a
        Line(20, "\x83" + kEnter),                          // END PROC
        Line(30, "\x93:" + kPrint + Num("2") + kEnter),      // DO
        Line(40, "\x9B" + kEnter),                          // LOOP
        Line(50, kIf + "x" + kThen + kPrint + Num("1") + ":\x94" + kPrint + Num("2") + kEnter),  // ELSE
        Line(60, kPrint + "\xA4:\xA4" + kEnter),            // USING, then PLAY at a statement start
    });
    // With BetaBasic3 tokens, DEF PROC and DO open a level and END PROC and LOOP close it; ELSE
    // goes back to the base column; 0xA4 reads as USING after PRINT but as PLAY at a statement
    // start.
    EXPECT_EQ(Text(program, Structured(1, true, BetaBasic3)), (Lines{
                                                                  "  10 DEF PROC a",
                                                                  "      PRINT 1",
                                                                  "  20 END PROC ",
                                                                  "  30 DO ",
                                                                  "      PRINT 2",
                                                                  "  40 LOOP ",
                                                                  "  50 IF x THEN PRINT 1",
                                                                  "     ELSE PRINT 2",
                                                                  "  60 PRINT USING ",
                                                                  "     PLAY ",
                                                              }));
}

TEST(Listing, IndentationDepthIsCapped)
{
    // One line of 20,000 FOR statements: the depth counts on, the padding stops.
    std::string body;
    // 20000 FOR statements with a colon after each give 20001 listed lines, the last one holding
    // only the final statement.
    for (int i = 0; i < 20000; ++i) body += kFor + ":";
    body += kEnter;
    const Bytes program = Line(10, body);
    ListingOptions options = Structured(4);
    options.colourMode = ColourMode::Syntax;
    const Listed listed = List(program, options);
    ASSERT_EQ(listed.lines.size(), 20001u);
    EXPECT_EQ(listed.lines[1], std::string(8, ' ') + " FOR ");
    EXPECT_EQ(listed.lines[100], std::string(kMaxIndentLevels * 4 + 4, ' ') + " FOR ");
    std::size_t total = 0;
    for (const std::string& line : listed.lines) total += line.size();
    // Capping the padding keeps the output under 100 times the program size.
    EXPECT_LT(total, 100 * program.size());
}

TEST(Listing, DoubledQuotesStayInsideTheString)
{
    // The doubled quote stays inside the string, so the colon after it does not start a statement;
    // only the colon after the closing quote splits before CLS.
    const Bytes program = Line(10, kPrint + "\"a\"\":b\":" + kCls + kEnter);
    ListingOptions options = Structured(1, false);
    options.colourMode = ColourMode::Syntax;
    const Listed listed = List(program, options);
    EXPECT_EQ(listed.lines, (Lines{"  10 PRINT \"a\"\":b\"", "     CLS "}));
    // Neither quote of the string carries the string class; its contents do.
    EXPECT_EQ(listed.attributes[0], Runs({{5, 0}, {6, kSyntaxKeyword}, {1, 0}, {5, kSyntaxString}, {1, 0}}));
}

TEST(Listing, RemAndLineZeroFilters)
{
    const Bytes program = Program({
        Line(0, kCls + ":" + kPrint + Num("0") + kEnter),
        Line(10, kRem + "x" + kEnter),
        Line(20, kCls + ":" + kRem + "y" + kEnter),
        Line(30, ""),
        Line(40, kPrint + Num("4") + kEnter),
    });
    struct Case {
        bool showRem, showLine0;
        Lines lines;
    };
    const Case cases[] = {
        {true, true, {"   0 CLS ", "     PRINT 0", "  10 REM x", "  20 CLS ", "     REM y", "  30", "  40 PRINT 4"}},
        {false, true, {"   0 CLS ", "     PRINT 0", "  20 CLS ", "     REM y", "  40 PRINT 4"}},
        {true, false, {"  10 REM x", "  20 CLS ", "     REM y", "  30", "  40 PRINT 4"}},
        {false, false, {"  20 CLS ", "     REM y", "  40 PRINT 4"}},
    };
    for (const Case& c : cases) {
        ListingOptions options = Structured(1, false);
        options.showRemLines = c.showRem;
        options.showLine0 = c.showLine0;
        EXPECT_EQ(Text(program, options), c.lines) << c.showRem << c.showLine0;
    }
}

TEST(Listing, SpectrumColoursCarryInkAndEndInverseWithTheLine)
{
    const Bytes program = Program({
        Line(10, kPrint + "\"A\x10\x02" "B\x14\x01" "C\"" + kEnter),  // INK 2, INVERSE 1
        Line(20, kPrint + "\"D\"" + kEnter),
        Line(30, kPrint + "\"\x13\x01" "E\x10\x09" "F\x12\x01" "G\"" + kEnter),  // BRIGHT 1, INK 9, FLASH 1
    });
    // Spectrum colour mode with no other option set, so each line is one unbroken row.
    ListingOptions options;
    options.colourMode = ColourMode::Spectrum;
    const Listed listed = List(program, options);
    EXPECT_EQ(listed.lines, (Lines{"  10 PRINT \"ABC\"", "  20 PRINT \"D\"", "  30 PRINT \"EFG\""}));
    EXPECT_EQ(listed.attributes, (Lines{
                                     Runs({{13, 0x38}, {1, 0x3A}, {2, 0x17}}),  // inverse swaps ink and paper
                                     Runs({{14, 0x3A}}),
                                     Runs({{12, 0x3A}, {2, 0x7A}, {2, 0xFA}}),  // INK 9 changes nothing
                                 }));
}

TEST(Listing, SyntaxClasses)
{
    const Bytes program = Program({
        Line(10, kLet + "a1=" + Num("12.5") + ":" + kPrint + "\"x\":" + kRem + "hi" + kEnter),
        Line(20, kPrint + "a$+" + Num(".5") + kEnter),
        Line(30, kPrint + "\"\x90\x81\"\x06" + kEnter),  // UDG A, block graphic, control code
    });
    ListingOptions options;
    options.colourMode = ColourMode::Syntax;
    const Listed listed = List(program, options);
    EXPECT_EQ(listed.lines, (Lines{"  10 LET a1=12.5: PRINT \"x\": REM hi", "  20 PRINT a$+.5",
                                   "  30 PRINT \"A '\"[6]"}));
    constexpr std::uint8_t kw = kSyntaxKeyword;
    // The LET keyword run is four columns and the number 12.5 keeps its class over all four
    // digits. REM gets the REM class together with the keyword class, and the text after it gets
    // the REM class alone.
    EXPECT_EQ(listed.attributes[0], Runs({{5, 0},
                                          {4, kw},
                                          {2, kSyntaxIdentifier},
                                          {1, 0},
                                          {4, kSyntaxNumber},
                                          {2, 0},
                                          {6, kw},
                                          {1, 0},
                                          {1, kSyntaxString},
                                          {2, 0},
                                          {1, kSyntaxRem},
                                          {4, kSyntaxRem | kw},
                                          {2, kSyntaxRem}}));
    // REM and string classes end with their program line.
    EXPECT_EQ(listed.attributes[1], Runs({{5, 0}, {6, kw}, {2, kSyntaxIdentifier}, {1, 0}, {2, kSyntaxNumber}}));
    // Graphics lose their brackets in syntax colours, control escapes keep theirs.
    EXPECT_EQ(listed.attributes[2], Runs({{5, 0}, {6, kw}, {1, 0}, {3, kSyntaxString | kSyntaxGraphic}, {1, 0},
                                          {3, kSyntaxControl}}));
}

TEST(Listing, BetaBasicFunctions)
{
    struct Case {
        TokenSet set;
        ListingStyle style;
        std::string body;
        std::string text;
    };
    // 0xA8 followed by a name and an opening bracket lists as a BetaBasic function named by that
    // name, such as AND for a and MDP$ for x$. A name with no known function, or with no bracket
    // after it, keeps the keyword FN, as does the 48K set.
    const Case cases[] = {
        {BetaBasic3, ListingStyle::PlainText, kPrint + "\xA8" "a(" + Num("1") + ")", "  10 PRINT AND(1)"},
        {BetaBasic4, ListingStyle::PlainText, kPrint + "\xA8" "x$(" + Num("1") + ")", "  10 PRINT MDP$(1)"},
        {BetaBasic3, ListingStyle::PlainText, kPrint + "\xA8" "q(", "  10 PRINT FN q("},
        {BetaBasic3, ListingStyle::PlainText, kPrint + "\xA8" "a", "  10 PRINT FN a"},
        {Spectrum48, ListingStyle::PlainText, kPrint + "\xA8" "a(", "  10 PRINT FN a("},
        // BASin text has no BetaBasic: set 3 is listed as the 48K set.
        {BetaBasic3, ListingStyle::Basin, kPrint + "\xA8" "a(\x80", "  10 PRINT FN a(\\  "},
        {BetaBasic4, ListingStyle::Basin, "\xA3", "  10 SPECTRUM "},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(Line(10, c.body), Style(c.style, c.set)), Lines{c.text}) << c.text;
}

TEST(Listing, BrokenProgramsEndAtTheLastWholeLine)
{
    const Bytes good = Program({Line(10, kPrint + Num("1") + kEnter), Line(20, kCls + kEnter)});
    Bytes overlong = good;
    const Bytes broken = Line(30, kPrint + kEnter);
    overlong.insert(overlong.end(), broken.begin(), broken.end());
    overlong[good.size() + 2] = 50;  // line 30 claims 50 bytes
    Bytes trailing = good;
    // Three bytes are too short for a four-byte line head, so they are ignored.
    trailing.insert(trailing.end(), {0x00, 0x28, 0x01});  // a head cut short
    for (const Bytes& program : {overlong, trailing})
        EXPECT_EQ(Text(program, {}), (Lines{"  10 PRINT 1", "  20 CLS "}));

    // A number marker with fewer than five bytes left hides the rest of its body only.
    const Bytes shortMarker =
        Program({Line(10, kPrint + std::string("1\x0E\x00\x00", 4)), Line(20, kPrint + Num("2") + kEnter)});
    // The marker and the two bytes after it are hidden, and the next line still lists normally.
    EXPECT_EQ(Text(shortMarker, {}), (Lines{"  10 PRINT 1", "  20 PRINT 2"}));

    // A colour control as the last byte has no parameter to apply: it is escaped.
    ListingOptions colours;
    colours.colourMode = ColourMode::Spectrum;
    const Listed listed = List(Line(10, kPrint + "\x10"), colours);
    EXPECT_EQ(listed.lines, Lines{"  10 PRINT [16]"});
    // The 15 columns all keep the start attribute, since the trailing INK has no parameter to
    // apply.
    EXPECT_EQ(listed.attributes, Lines{Runs({{15, 0x38}})});
}

TEST(Listing, AttributesMatchTheirLinesInEveryMode)
{
    const Bytes program = Program({
        Line(0, kFor + "i=" + Num("1") + kTo + Num("9") + ":" + kIf + "i" + kThen + kPrint + "\x10\x03\x14\x01\"a\"\"\x90\":"),
        Line(10, "\x81\x93\xA8" "a(\xA8" "b$\x16\x01\x02\x17\x05\x11\x09\x14\x07:\x94\xA4\x98\x9B\x83:" + kNext + "i"),
        Line(20, kRem + "\x60\x7F\x80\x8F\x06\x0E\x01\x02"),
        Line(30, kLet + "x.5e3=" + Num("1E5") + ":" + kEnter + "\x0E\x01"),
    });
    int listings = 0;
    // Every prefix of the program, from empty to whole, is listed under every token set, style,
    // colour mode and layout; List checks that the line and attribute counts and lengths agree.
    for (std::size_t size = 0; size <= program.size(); ++size) {
        const Bytes prefix(program.begin(), program.begin() + std::ptrdiff_t(size));
        for (TokenSet set : {Spectrum48, Spectrum128, BetaBasic3, BetaBasic4})
            for (int style = 0; style < 3; ++style)
                for (int mode = 0; mode < 3; ++mode)
                    for (int layout = 0; layout < 4; ++layout) {
                        ListingOptions options;
                        options.tokenSet = set;
                        options.style = ListingStyle(style);
                        options.colourMode = ColourMode(mode);
                        options.structured = (layout & 1) != 0;
                        options.indentation = (layout & 2) != 0;
                        options.indentationWidth = 3;
                        options.showLine0 = size % 2 == 0;
                        List(prefix, options);
                        ++listings;
                        // Stops at the first failure and reports which combination caused it,
                        // instead of repeating it across the remaining listings.
                        if (testing::Test::HasFailure()) {
                            ADD_FAILURE() << "prefix " << size << " set " << int(set) << " style " << style
                                          << " mode " << mode << " layout " << layout;
                            return;
                        }
                    }
    }
    EXPECT_GT(listings, 0);
}

TEST(Listing, EitherOutputMayBeAbsent)
{
    const Bytes program = Line(10, kPrint + "\"A\"" + kEnter);
    ListingOptions options;
    options.colourMode = ColourMode::Spectrum;
    Lines lines;
    Lines attributes;
    // Each output pointer may be null alone or together with the other, and the outputs that are
    // given still get the full result.
    BuildListing(options, program, &lines, nullptr);
    BuildListing(options, program, nullptr, &attributes);
    BuildListing(options, program, nullptr, nullptr);
    EXPECT_EQ(lines, Lines{"  10 PRINT \"A\""});
    EXPECT_EQ(attributes, Lines{Runs({{14, 0x38}})});
}

TEST(Listing, BlockGraphicHalves)
{
    // Only bytes 0x80 to 0x8F have a two-character rendering; bytes just outside that range give
    // an empty string.
    EXPECT_EQ(BlockGraphicText(0x80), "  ");
    EXPECT_EQ(BlockGraphicText(0x86), "'.");
    EXPECT_EQ(BlockGraphicText(0x8B), ":'");
    EXPECT_EQ(BlockGraphicText(0x8F), "::");
    EXPECT_TRUE(BlockGraphicText(0x7F).empty());
    EXPECT_TRUE(BlockGraphicText(0x90).empty());
}

TEST(Listing, AttributeFormatSpectrumColours)
{
    ColourTable table{};
    // Entry k holds MakeRgb(k, 1, 2), so a colour found in a result shows which table index it
    // came from.
    for (unsigned k = 0; k < 64; ++k) table[k] = MakeRgb(k, 1, 2);
    const Rgb windowText = MakeRgb(9, 9, 9);
    const Rgb window = MakeRgb(250, 250, 250);
    struct Case {
        std::uint8_t attribute;
        unsigned ink, paper;
        bool italic;
    };
    // For a standard attribute byte, ink is 16 x group + ink colour and paper is 16 x group + 8 +
    // paper colour: 0xF1 has ink 1, paper 6 and group 3, giving 49 and 62.
    const Case cases[] = {
        {0x3A, 2, 15, false},   // group 0
        {0x7A, 18, 31, false},  // BRIGHT: group 1
        {0xBA, 34, 47, true},   // FLASH: group 2, italic
        {0xF1, 49, 62, true},   // both: group 3
    };
    for (const Case& c : cases) {
        const TextFormat format = AttributeFormat(c.attribute, ColourMode::Spectrum, windowText, window, &table);
        EXPECT_EQ(format.text, table[c.ink]) << std::hex << int(c.attribute);
        EXPECT_EQ(format.background, table[c.paper]) << std::hex << int(c.attribute);
        EXPECT_EQ(format.italic, c.italic);
        EXPECT_FALSE(format.bold || format.underline);
    }
    // In Spectrum mode the background is table entry 7; other modes use the window colour.
    EXPECT_EQ(ListingBackground(ColourMode::Spectrum, window, &table), table[7]);
    EXPECT_EQ(ListingBackground(ColourMode::Syntax, window, &table), window);
    EXPECT_EQ(ListingBackground(ColourMode::None, window), window);

    // Without a table the program's palette is used.
    const ColourTable& global = GlobalPalette().table();
    // Attribute 0x38 has paper 7 in group 0, so its background is entry 8 + 7 = 15 of the global
    // palette.
    EXPECT_EQ(AttributeFormat(0x38, ColourMode::Spectrum, windowText, window).background, global[15]);
    EXPECT_EQ(ListingBackground(ColourMode::Spectrum, window), global[7]);
}

TEST(Listing, AttributeFormatSyntaxClasses)
{
    const Rgb windowText = MakeRgb(9, 9, 9);
    const Rgb window = MakeRgb(250, 250, 250);
    const Rgb purple = MakeRgb(128, 0, 128);
    const Rgb red = MakeRgb(255, 0, 0);
    const Rgb blue = MakeRgb(0, 0, 255);
    const Rgb green = MakeRgb(0, 128, 0);
    struct Case {
        std::uint8_t attribute;
        Rgb text;
        bool bold, italic, underline;
    };
    // Number alone is purple; with identifier it turns red, with string blue, and string with REM
    // green. Keyword adds bold, control italic and graphic underline, so 0x7F gives green text
    // that is bold, italic and underlined.
    const Case cases[] = {
        {0x00, windowText, false, false, false},
        {kSyntaxKeyword, windowText, true, false, false},
        {kSyntaxKeyword | kSyntaxControl, windowText, true, true, false},
        {kSyntaxNumber, purple, false, false, false},
        {kSyntaxNumber | kSyntaxIdentifier, red, false, false, false},
        {kSyntaxNumber | kSyntaxString, blue, false, false, false},
        {kSyntaxGraphic | kSyntaxString, blue, false, false, true},
        {kSyntaxString | kSyntaxRem, green, false, true, false},
        {0x7F, green, true, true, true},
    };
    for (const Case& c : cases) {
        const TextFormat format = AttributeFormat(c.attribute, ColourMode::Syntax, windowText, window);
        EXPECT_EQ(format.text, c.text) << std::hex << int(c.attribute);
        EXPECT_EQ(format.background, window);
        EXPECT_EQ(format.bold, c.bold) << std::hex << int(c.attribute);
        EXPECT_EQ(format.italic, c.italic) << std::hex << int(c.attribute);
        EXPECT_EQ(format.underline, c.underline) << std::hex << int(c.attribute);
    }
    // With no colour mode the attribute is ignored: window colours, no styling.
    const TextFormat plain = AttributeFormat(0xFF, ColourMode::None, windowText, window);
    EXPECT_EQ(plain.text, windowText);
    EXPECT_EQ(plain.background, window);
    EXPECT_FALSE(plain.bold || plain.italic || plain.underline);
}

}  // namespace
}  // namespace lumenprobe
