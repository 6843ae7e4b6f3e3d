/*
 * Checks the block text templates. FormatTemplate fills printf-like %d, %x and %s specifiers from
 * an Args list, and ScanTemplate reads the values back out of formatted text as strings. Every
 * block kind's template from KindTemplate must survive being formatted and then scanned. The last
 * test pins a few entries of the kind table by name, by template and by RAM page.
 */
#include <gtest/gtest.h>

#include "document/BlockKinds.h"
#include "document/Template.h"

namespace lumenprobe {
namespace {

TEST(Template, FormatsWidthPrecisionAndHex)
{
    // One formatting case: the pattern, its arguments and the exact text expected.
    struct Case {
        const char* pattern;
        Args args;
        std::string expected;
    } cases[] = {
        {"%4.4d", {7}, "0007"},
        {"%4.4d", {12345}, "12345"},
        {"%4.4d", {-5}, "-0005"},
        {"%2.2x", {10}, "0A"},
        {"%4.4x", {0xBEEF}, "BEEF"},
        {"%1x", {1}, "1"},
        {"%d", {4294967295LL}, "4294967295"},  // unsigned 32-bit fields stay positive
        {"A:%s;B:%d", {"x", 3}, "A:x;B:3"},
        {"%s", {std::string("a\0b\nc\rd", 7)}, "a?b?c\rd"},  // cleaned; 13 is kept
        {"%d %s", {}, "0 "},                                  // missing arguments
        {"%99999999999999999999d", {1}, std::string(254, ' ') + "1"},  // widths are bounded
    };
    // With width and precision both 4, 7 gives 0007 and -5 gives -0005, so the sign stands outside
    // the zero padding, while 12345 is longer than the precision and is not cut. The overlong
    // width still yields 255 characters: 254 spaces and the digit.
    for (const auto& c : cases) EXPECT_EQ(FormatTemplate(c.pattern, c.args), c.expected) << c.pattern;
}

TEST(Template, ScansTheRules)
{
    struct Case {
        const char* pattern;
        const char* text;
        std::vector<std::string> values;  // empty with ok=false: must fail
        bool ok;
    } cases[] = {
        {"PROGR \"%s\"", "PROGR \"GAME\"", {"GAME"}, true},
        // A text value runs to the LAST occurrence of what follows it.
        {"BYTES \"%s\" CODE %d,%d", "BYTES \"a\" CODE 1\" CODE 32768,100", {"a\" CODE 1", "32768", "100"}, true},
        {"%x", "  ab", {"AB"}, true},
        {"%x", "12345", {"1234"}, true},               // at most 4 digits
        {"%d", "12345678901", {}, false},              // at most 10 characters
        {"Delay:%d", "Delay:", {}, false},             // an integer needs a digit
        {"Delay:%d", "Delay:-5 ms", {"-5"}, true},     // text left over is ignored
        {"Flag:%d", "Flog:1", {}, false},              // literal mismatch
        {"\"%s\"", "\"no end", {}, false},             // following literal must occur
        {"A %q", "A 1", {}, false},                    // unknown specifier type
        {"FILE TYPE", "FILE TYPE", {}, true},
    };
    for (const auto& c : cases) {
        // A hex value is read past leading spaces and comes back in upper case, so "  ab" gives
        // AB.
        auto v = ScanTemplate(c.pattern, c.text);
        ASSERT_EQ(v.has_value(), c.ok) << c.pattern << " / " << c.text;
        if (c.ok) {
            EXPECT_EQ(*v, c.values) << c.pattern;
        }
    }
}

// Every kind's template formatted with typical arguments scans back to them.
TEST(Template, EveryKindRoundTrips)
{
    for (int kind = 0; kind < kBlockKindCount; ++kind) {
        const std::string_view pattern = KindTemplate(kind);
        Args args;
        std::vector<std::string> expected;
        int n = 0;
        // The loop stops one short of the end, so a lone trailing % is not taken as a specifier; j
        // then skips the width and precision digits to reach the type letter.
        for (std::size_t i = 0; i + 1 < pattern.size(); ++i) {
            if (pattern[i] != '%') continue;
            std::size_t j = i + 1;
            while (j < pattern.size() && std::string_view(".0123456789").find(pattern[j]) != std::string_view::npos) ++j;
            const char type = pattern[j];
            // Numbering the specifiers gives every argument a distinct value, so values scanned
            // back in the wrong order would not match.
            ++n;
            if (type == 's') {
                args.emplace_back("T" + std::to_string(n));
                expected.push_back("T" + std::to_string(n));
            } else if (type == 'x') {
                args.emplace_back(0xA0 + n);
                // The expected value is this one specifier formatted on its own, so it has the
                // same padding as in the full line; %2.2x with 0xA1 gives A1.
                expected.push_back(FormatTemplate(pattern.substr(i, j - i + 1), {0xA0 + n}));
            } else {
                args.emplace_back(100 + n);
                expected.push_back(FormatTemplate(pattern.substr(i, j - i + 1), {100 + n}));
            }
        }
        auto scanned = ScanTemplate(pattern, FormatTemplate(pattern, args));
        ASSERT_TRUE(scanned) << KindName(kind);
        EXPECT_EQ(*scanned, expected) << KindName(kind);
    }
}

TEST(BlockKinds, TableMatchesNamesAndRamPages)
{
    EXPECT_STREQ(KindName(tapeprogramheader), "tapeprogramheader");
    EXPECT_STREQ(KindName(mappositiondata), "mappositiondata");
    EXPECT_EQ(KindOfName("tzxgeneralizeddatablock"), tzxgeneralizeddatablock);
    EXPECT_EQ(KindTemplate(rampage8block), "  RAM page 8");
    EXPECT_EQ(KindTemplate(rampage63block), "  RAM page 63");
    EXPECT_TRUE(KindTemplate(noblock).empty());
    // This template holds a zero byte, so it is compared as a string_view with an explicit length
    // of 63, which keeps the text after that byte.
    EXPECT_EQ(KindTemplate(reg2info), std::string_view("  Registers\0A\xB4:%2.2x  F\xB4:%2.2x  BC\xB4:%4.4x  DE\xB4:%4.4x  HL\xB4:%4.4x", 63));
    // Page 64 has no kind of its own and maps to noblock, while pages 8 and 63 above do have
    // templates.
    EXPECT_EQ(RamPageKind(64), noblock);
}

}  // namespace
}  // namespace lumenprobe
