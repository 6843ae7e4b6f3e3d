/*
 * Maps token bytes to keyword texts for each token set, and provides helpers for BetaBasic
 * function names, keyword spacing, variable names and stored program lines. TokenText picks the
 * table by set and updates `statementStart`, which callers carry from token to token. THEN and
 * ELSE set it, so in BetaBasic 0xA4 reads as PLAY at a statement start and USING elsewhere. Every
 * view TokenText returns points into constant storage. NextProgramLine walks a stored program
 * through an offset the caller keeps.
 */
#include "basic/Tokens.h"

#include <array>
#include <cctype>

namespace lumenprobe {

namespace {

constexpr std::uint8_t kFirst48Keyword = 0xA5;
constexpr std::uint8_t kFirst128Keyword = 0xA3;
constexpr std::uint8_t kFirstBetaKeyword = 0x80;
constexpr std::uint8_t kThenToken = 0xCB;
constexpr std::uint8_t kBetaElseToken = 0x94;
constexpr std::uint8_t kBetaPlayUsingToken = 0xA4;

// 0xA5 to 0xFF, shared by every set with keywords.
constexpr std::array<std::string_view, 0x100 - kFirst48Keyword> kKeywords48 = {
    "RND",       "INKEY$",   "PI",      "FN ",      "POINT ",   "SCREEN$ ", "ATTR ",     "AT ",
    "TAB ",      "VAL$ ",    "CODE ",   "VAL ",     "LEN ",     "SIN ",     "COS ",      "TAN ",
    "ASN ",      "ACS ",     "ATN ",    "LN ",      "EXP ",     "INT ",     "SQR ",      "SGN ",
    "ABS ",      "PEEK ",    "IN ",     "USR ",     "STR$ ",    "CHR$ ",    "NOT ",      "BIN ",
    "OR ",       "AND ",     "<=",      ">=",       "<>",       "LINE ",    "THEN ",     "TO ",
    "STEP ",     "DEF FN ",  "CAT ",    "FORMAT ",  "MOVE ",    "ERASE ",   "OPEN #",    "CLOSE #",
    "MERGE ",    "VERIFY ",  "BEEP ",   "CIRCLE ",  "INK ",     "PAPER ",   "FLASH ",    "BRIGHT ",
    "INVERSE ",  "OVER ",    "OUT ",    "LPRINT ",  "LLIST ",   "STOP ",    "READ ",     "DATA ",
    "RESTORE ",  "NEW ",     "BORDER ", "CONTINUE ", "DIM ",    "REM ",     "FOR ",      "GO TO ",
    "GO SUB ",   "INPUT ",   "LOAD ",   "LIST ",    "LET ",     "PAUSE ",   "NEXT ",     "POKE ",
    "PRINT ",    "PLOT ",    "RUN ",    "SAVE ",    "RANDOMIZE ", "IF ",    "CLS ",      "DRAW ",
    "CLEAR ",    "RETURN ",  "COPY ",
};
// These pin known tokens to their places, so a missing or extra entry fails to compile.
static_assert(kKeywords48[0xCB - kFirst48Keyword] == "THEN " && kKeywords48[0xEA - kFirst48Keyword] == "REM " &&
              kKeywords48.back() == "COPY ");

constexpr std::array<std::string_view, 2> kKeywords128 = {"SPECTRUM ", "PLAY "};

// 0x80 to 0xA3; 0xA4 depends on the statement start. 0x97 really is a second BLANK.
constexpr std::array<std::string_view, kBetaPlayUsingToken - kFirstBetaKeyword> kKeywordsBeta = {
    "KEYWORDS ", "DEF PROC ", "PROC ",   "END PROC ", "RENUM ",   "WINDOW ",    "AUTO ",  "DELETE ",
    "REF ",      "JOIN ",     "EDIT ",   "KEYIN ",    "LOCAL ",   "DEFAULT ",   "DEF KEY ", "CSIZE ",
    "ALTER ",    "BLANK ",    "CLOCK ",  "DO ",       "ELSE ",    "FILL ",      "GET ",   "BLANK ",
    "EXIT IF ",  "WHILE ",    "UNTIL ",  "LOOP ",     "SORT ",    "ON ERROR ",  "ON ",    "DPOKE ",
    "POP ",      "ROLL ",     "SCROLL ", "TRACE ",
};
static_assert(kKeywordsBeta[kBetaElseToken - kFirstBetaKeyword] == "ELSE " && kKeywordsBeta.back() == "TRACE ");

// BetaBasic function names by letter A..Z; empty where the letter has none.
constexpr std::array<std::string_view, 26> kBetaNumericFunctions = {
    "AND(",     "",       "COSE(",   "DEC(",  "EOF(",  "FILLED(", "",     "",     "INSTRING(",
    "",         "",       "LENGTH(", "MEM(",  "NUMBER(", "OR(",   "DPEEK(", "",   "RNDM(",
    "SINE(",    "ITEM(",  "INARRAY(", "MOD(", "",      "XOR(",    "",     "",
};
static_assert(kBetaNumericFunctions['V' - 'A'] == "MOD(" && kBetaNumericFunctions.back().empty());
constexpr std::array<std::string_view, 26> kBeta3StringFunctions = {
    "",        "BIN$",    "CHAR$", "",  "",       "",       "",     "HEX$", "",
    "",        "SCRN$",   "",      "MEMORY$", "", "",       "",     "",     "",
    "STRING$", "TIME$",   "USING$", "", "",       "",       "",     "SHIFT$",
};
// The same as BetaBasic 3, plus names for F, X and Y.
constexpr std::array<std::string_view, 26> kBeta4StringFunctions = {
    "",        "BIN$",    "CHAR$", "",  "",       "FP$",    "",     "HEX$", "",
    "",        "SCRN$",   "",      "MEMORY$", "", "",       "",     "",     "",
    "STRING$", "TIME$",   "USING$", "", "",       "MDP$",   "CAT$", "SHIFT$",
};

// Every byte as a one-character text, so a plain character needs no storage.
constexpr std::array<char, 256> kAllBytes = [] {
    std::array<char, 256> bytes{};
    for (int i = 0; i < 256; ++i) bytes[std::size_t(i)] = char(i);
    return bytes;
}();

// " CHR$ n" for every code, the token-free form of anything not printable.
struct ChrForms {
    // " CHR$ " plus up to three digits fits in 10 bytes.
    std::array<std::array<char, 10>, 256> text{};
    std::array<std::uint8_t, 256> length{};
};
// For example, 7 gives " CHR$ 7" (length 7) and 200 gives " CHR$ 200" (length 9).
constexpr ChrForms kChrForms = [] {
    ChrForms forms{};
    for (int code = 0; code < 256; ++code) {
        auto& text = forms.text[std::size_t(code)];
        std::size_t n = 0;
        for (char c : std::string_view(" CHR$ ")) text[n++] = c;
        if (code >= 100) text[n++] = char('0' + code / 100);
        if (code >= 10) text[n++] = char('0' + code / 10 % 10);
        text[n++] = char('0' + code % 10);
        forms.length[std::size_t(code)] = std::uint8_t(n);
    }
    return forms;
}();

std::string_view Single(std::uint8_t code) { return {&kAllBytes[code], 1}; }

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

std::string_view TokenText(std::uint8_t code, TokenSet set, bool& statementStart)
{
    switch (set) {
    case NoTokens:
        // Printable ASCII stands for itself and leaves statementStart alone. Any other byte,
        // including 0x7F and above, becomes its CHR$ form and clears the flag.
        if (code >= 0x20 && code <= 0x7E) return Single(code);
        statementStart = false;
        return {kChrForms.text[code].data(), kChrForms.length[code]};
    case Spectrum128:
        // Outside 0xA3..0xA4, the 128K set falls through to the 48K table below.
        if (code >= kFirst128Keyword && code < kFirst48Keyword) {
            statementStart = false;
            return kKeywords128[code - kFirst128Keyword];
        }
        break;
    case BetaBasic3:
    case BetaBasic4:
        if (code >= kFirstBetaKeyword && code < kBetaPlayUsingToken) {
            // Only ELSE starts a new statement; each other BetaBasic keyword clears the flag.
            statementStart = code == kBetaElseToken;
            return kKeywordsBeta[code - kFirstBetaKeyword];
        }
        if (code == kBetaPlayUsingToken) {
            // Read before clearing, so the code after 0xA4 is never at a statement start.
            const bool atStart = statementStart;
            statementStart = false;
            return atStart ? "PLAY " : "USING ";
        }
        break;
    case Spectrum48:
    default:
        break;
    }
    // Codes below 0xA5 not claimed above, such as 0xA3 in the 48K set, come back as the raw byte
    // and leave statementStart as it was.
    if (code < kFirst48Keyword) return Single(code);
    statementStart = code == kThenToken;
    return kKeywords48[code - kFirst48Keyword];
}

std::string BetaFunctionText(char letter, char separator, TokenSet set)
{
    // ('v','(') gives "MOD(" and ('B','(') gives "FN B(". ('F','$') gives "FP$" for BetaBasic 4
    // and "FN F$" otherwise. The fallback keeps the letter as given, so 'b' stays lower-case.
    const char upper = char(std::toupper(static_cast<unsigned char>(letter)));
    std::string_view name;
    if (upper >= 'A' && upper <= 'Z') {
        const std::size_t index = std::size_t(upper - 'A');
        if (separator == '(')
            name = kBetaNumericFunctions[index];
        else if (separator == '$')
            name = set == BetaBasic4 ? kBeta4StringFunctions[index] : kBeta3StringFunctions[index];
    }
    if (!name.empty()) return std::string(name);
    std::string text = "FN ";
    text += letter;
    text += separator;
    return text;
}

bool HasLeadingSpace(std::uint8_t code, TokenSet set)
{
    if (set == NoTokens) return false;
    // Statements and the operators OR, AND, LINE, THEN, TO, STEP; functions
    // and comparisons sit directly after what precedes them.
    if (code == 0xC5 || code == 0xC6 || code >= 0xCA) return true;
    switch (set) {
    case Spectrum128:
        return code == 0xA3 || code == 0xA4;
    case BetaBasic3:
    case BetaBasic4:
        // Each BetaBasic keyword code gets the space except 0x91 and 0x97, the two BLANK entries.
        return code >= 0x80 && code <= 0xA4 && code != 0x91 && code != 0x97;
    default:
        return false;
    }
}

bool IsStringVariableName(std::string_view name)
{
    // Exactly a letter and "$": "a$" passes, "ab$" does not.
    return name.size() == 2 && IsAsciiLetter(name[0]) && name[1] == '$';
}

NumericNameCheck CheckNumericVariableName(std::string_view name)
{
    NumericNameCheck check;
    // Set from the length alone, even when the name proves invalid.
    check.singleLetter = name.size() == 1;
    if (name.empty() || !IsAsciiLetter(name[0])) return check;
    for (char c : name.substr(1)) {
        // After the first letter, letters, digits and spaces are allowed: "A 1" is valid, "1A" and
        // "A_B" are not.
        if (!IsAsciiLetter(c) && !(c >= '0' && c <= '9') && c != ' ') return check;
    }
    check.valid = true;
    return check;
}

std::optional<ProgramLine> NextProgramLine(std::span<const std::uint8_t> program, std::size_t& offset)
{
    // Written so the subtraction cannot underflow when offset is past the end.
    if (offset > program.size() || program.size() - offset < 4) return std::nullopt;
    const std::size_t head = offset;
    const std::uint16_t number = std::uint16_t(program[head] << 8 | program[head + 1]);
    const std::size_t length = std::size_t(program[head + 2] | program[head + 3] << 8);
    // A body running past the end gives nothing and leaves offset unchanged.
    if (program.size() - head - 4 < length) return std::nullopt;
    offset = head + 4 + length;
    return ProgramLine{number, program.subspan(head + 4, length)};
}

}  // namespace lumenprobe
