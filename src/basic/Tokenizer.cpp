/*
 * Converts BASIC source text into stored program bytes in two passes per line. KeywordPass
 * replaces keyword spellings in place with token bytes or FN forms, found through a per-set index
 * built once from the Tokens tables. BytePass then copies the result out, adding a number marker
 * and five-byte value after each number literal, BIN argument and DEF FN parameter.
 * TokenizeProgram also reads line numbers, joins unnumbered lines with ":", and writes a four-byte
 * header per line. Both passes track strings and REM, adding no tokens or numbers inside them.
 */
#include "basic/Tokenizer.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace lumenprobe {

namespace {

// BytePass writes the byte after it alone and drops the escape itself; KeywordPass steps over
// both.
constexpr std::uint8_t kEscapeCode = 0x0F;
// Codes above kEscapeCode up to here are copied together with the one byte that follows them.
constexpr std::uint8_t kLastColourControl = 0x15;
constexpr std::uint8_t kBinToken = 0xC4;
constexpr std::uint8_t kDefFnToken = 0xCE;
// The BetaBasic tokens for "ON " and "ON ERROR ".
constexpr std::uint8_t kBetaOnToken = 0x9E;
constexpr std::uint8_t kBetaOnErrorToken = 0x9D;
constexpr int kMaxLineNumber = 65535;

struct KeywordEntry {
    int keywordClass = 1;  // 1 48K, 2 128K, 3 BetaBasic 3, 4 BetaBasic 4
    // The bytes written in place of `text`: one token byte or the three-byte FN form.
    std::string replacement;
    std::string text;
};

bool IsLetter(std::uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }
std::uint8_t Upper(std::uint8_t c) { return c >= 'a' && c <= 'z' ? std::uint8_t(c - 32) : c; }

// Every spelling of a keyword with each of its spaces kept or dropped, so
// "GO TO " also matches GOTO, GO TO and GOTO followed by a space.
void AddSpellings(std::vector<KeywordEntry>& list, int keywordClass, std::string_view text, const std::string& replacement)
{
    // Bit k of `mask` keeps the k-th space. For "GO TO ", mask 0 gives "GOTO", 1 gives "GO TO", 2
    // gives "GOTO " and 3 gives "GO TO ".
    std::vector<std::size_t> spaces;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == ' ') spaces.push_back(i);
    const std::size_t combinations = std::size_t(1) << spaces.size();
    for (std::size_t mask = 0; mask < combinations; ++mask) {
        std::string spelling;
        std::size_t next = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (next < spaces.size() && spaces[next] == i) {
                if (mask & (std::size_t(1) << next)) spelling += ' ';
                ++next;
                continue;
            }
            spelling += text[i];
        }
        // Empty spellings are never listed, because KeywordsOf and MatchKeyword read an entry's
        // first and last character.
        if (!spelling.empty()) list.push_back({keywordClass, replacement, std::move(spelling)});
    }
}

std::vector<KeywordEntry> BuildKeywordList()
{
    std::vector<KeywordEntry> list;
    // TokenText updates this by reference; only code 0xA4 in BetaBasic reads it.
    bool statementStart = false;
    for (int code = 0xA5; code <= 0xFF; ++code)
        AddSpellings(list, 1, TokenText(std::uint8_t(code), Spectrum48, statementStart), std::string(1, char(code)));
    for (int code = 0xA3; code <= 0xA4; ++code)
        AddSpellings(list, 2, TokenText(std::uint8_t(code), Spectrum128, statementStart), std::string(1, char(code)));
    for (int code = 0x80; code <= 0xA4; ++code) {
        // ELSE (0x94) would leave it true, so this reset is what keeps 0xA4 listed as USING here.
        statementStart = false;  // 0xA4 enters as USING
        AddSpellings(list, 3, TokenText(std::uint8_t(code), BetaBasic3, statementStart), std::string(1, char(code)));
    }
    // ON already tokenized, followed by ERROR, is the ON ERROR keyword.
    AddSpellings(list, 3, std::string(1, char(kBetaOnToken)) + "ERROR ", std::string(1, char(kBetaOnErrorToken)));
    // True when BetaFunctionText returned a real name, that is, text not beginning with "FN ".
    const auto isFunction = [](const std::string& name) { return name.rfind("FN ", 0) != 0; };
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        std::string name = BetaFunctionText(letter, '(', BetaBasic4);
        if (isFunction(name)) {
            // "AND(" becomes "AND (", so both "AND(" and "AND (" are listed.
            name.insert(name.size() - 1, " ");
            // Numeric functions store the FN token, the lower-case letter and "("; string
            // functions below use the upper-case letter and "$".
            const std::string replacement = {char(kFnToken), char(letter - 'A' + 'a'), '('};
            AddSpellings(list, 3, name, replacement);
            AddSpellings(list, 4, name, replacement);
        }
        const std::string replacement = {char(kFnToken), letter, '$'};
        for (const TokenSet set : {BetaBasic3, BetaBasic4}) {
            const std::string text = BetaFunctionText(letter, '$', set);
            // String names differ by dialect, so each goes under its own class. "FP$" exists only
            // for BetaBasic 4, so letter F adds just the class 4 spellings "FP$" and "FP$ ".
            if (isFunction(text)) AddSpellings(list, set == BetaBasic3 ? 3 : 4, text + " ", replacement);
        }
    }
    // MatchKeyword takes the first entry that fits, so longest first makes "ON ERROR " win over
    // "ON ". The stable sort keeps table order among equal lengths.
    std::stable_sort(list.begin(), list.end(),
                     [](const KeywordEntry& a, const KeywordEntry& b) { return a.text.size() > b.text.size(); });
    return list;
}

const std::vector<KeywordEntry>& KeywordList()
{
    // Built on first use and never changed, so KeywordsOf can keep pointers into it.
    static const std::vector<KeywordEntry> list = BuildKeywordList();
    return list;
}

// BetaBasic 3 takes the 48K and its own keywords, BetaBasic 4 takes every class, and any other set
// takes none.
bool ClassSelected(int keywordClass, TokenSet set)
{
    switch (set) {
    case Spectrum48: return keywordClass == 1;
    case Spectrum128: return keywordClass <= 2;
    case BetaBasic3: return keywordClass == 1 || keywordClass == 3;
    case BetaBasic4: return true;
    default: return false;
    }
}

// The keywords of each token set, split by the upper-case first character,
// each part still longest first: a match is only looked for among the
// spellings of the set that can start where the text stands.
using KeywordIndex = std::array<std::vector<const KeywordEntry*>, 256>;

const KeywordIndex& KeywordsOf(TokenSet set)
{
    // Sets 1 to 4 get an index each. Any other value gets the empty index, so MatchKeyword finds
    // nothing.
    static const std::array<KeywordIndex, 4> indexes = [] {
        std::array<KeywordIndex, 4> byFirst;
        for (const TokenSet t : {Spectrum48, Spectrum128, BetaBasic3, BetaBasic4})
            for (const KeywordEntry& entry : KeywordList())
                if (ClassSelected(entry.keywordClass, t))
                    byFirst[std::size_t(t) - 1][Upper(std::uint8_t(entry.text[0]))].push_back(&entry);
        return byFirst;
    }();
    static const KeywordIndex none;
    const int n = int(set);
    return n >= 1 && n <= 4 ? indexes[std::size_t(n - 1)] : none;
}

// Characters an escape or control code carries with it.
std::size_t CodeLength(std::uint8_t c)
{
    // The number marker travels with its five value bytes.
    if (c == kNumberMarker) return 6;
    if (c >= kEscapeCode && c <= kLastColourControl) return 2;
    return 1;
}

void KeywordPass(std::string& text, TokenSet set)
{
    bool inString = false;
    bool inRem = false;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::uint8_t c = std::uint8_t(text[i]);
        // A quote toggles string mode only outside REM.
        if (c == '"' && !inRem) inString = !inString;
        // A REM already present as a token byte; text after it is left as typed.
        if (c == kRemToken && !inString) inRem = true;
        if (inString || inRem) {
            i += CodeLength(c);
            continue;
        }
        // A "%" followed by letters skips the whole word here; BytePass later decides whether the
        // "%" stays.
        if (c == '%' && i + 1 < text.size() && IsLetter(std::uint8_t(text[i + 1]))) {
            ++i;
            while (i < text.size() && IsLetter(std::uint8_t(text[i]))) ++i;
            continue;
        }
        const bool comparison = c == '<' || c == '>';
        // Matching is only tried at a letter, "<", ">" or the ON token. After a failed letter the
        // rest of the word is skipped, so "TOTAL" is never split into TO and TAL.
        if (comparison || IsLetter(c) || c == kBetaOnToken) {
            if (auto match = MatchKeyword(text, i, set)) {
                text.replace(i, match->length, match->replacement);
                // Switching REM mode on leaves the comment text as typed.
                if (match->replacement.size() == 1 && std::uint8_t(match->replacement[0]) == kRemToken) inRem = true;
                // One space before a non-comparison keyword is removed, so "A OR B" stores the OR
                // token right after "A". Comparisons keep their space.
                if (!comparison && i > 0 && text[i - 1] == ' ') {
                    text.erase(i - 1, 1);
                    --i;
                }
                // Stepping past the replacement keeps the inserted bytes from being scanned again.
                i += match->replacement.size();
                continue;
            }
            ++i;
            // A "<" or ">" that starts no keyword advances by one character only.
            if (!comparison)
                while (i < text.size() && IsLetter(std::uint8_t(text[i]))) ++i;
            continue;
        }
        i += CodeLength(c);
    }
}

// Whether a number marker follows at `pos`, past spaces and control bytes.
bool MarkerFollows(std::string_view text, std::size_t pos)
{
    // Spaces and control bytes below 0x20 are passed over, and any other byte stops the search.
    // Finding a marker keeps a literal that already has one from getting a second.
    for (; pos < text.size(); ++pos) {
        const std::uint8_t c = std::uint8_t(text[pos]);
        if (c == kNumberMarker) return true;
        if (c != ' ' && c >= 0x20) return false;
    }
    return false;
}

void AppendNumber(std::vector<std::uint8_t>& body, double value)
{
    body.push_back(kNumberMarker);
    const auto bytes = SpectrumNumber(value);
    body.insert(body.end(), bytes.begin(), bytes.end());
}

// The length of the number literal at `pos`: digits, one ".", one exponent.
std::size_t LiteralLength(std::string_view text, std::size_t pos)
{
    // For example, "1.5E-3X" gives 6, "1.2.3" gives 3 (one point only), and "2E" gives 2 with no
    // exponent digits.
    std::size_t i = pos;
    bool point = false;
    while (i < text.size() && (IsDigit(std::uint8_t(text[i])) || (text[i] == '.' && !point))) {
        if (text[i] == '.') point = true;
        ++i;
    }
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        while (i < text.size() && IsDigit(std::uint8_t(text[i]))) ++i;
    }
    return i - pos;
}

// The literal's value; nothing when it is not a whole decimal number. Too
// large values become infinite, which the five-byte form saturates.
std::optional<double> LiteralValue(std::string_view literal)
{
    std::size_t digits = 0;
    std::size_t exponentDigits = 0;
    bool inExponent = false;
    for (char c : literal) {
        if (c == 'E' || c == 'e') inExponent = true;
        else if (IsDigit(std::uint8_t(c))) ++(inExponent ? exponentDigits : digits);
    }
    // "." alone and "2E" have no value.
    if (digits == 0 || (inExponent && exponentDigits == 0)) return std::nullopt;
    std::string text(literal);
    // Normalised before parsing: "5." becomes "5", "5.E3" becomes "5E3" and ".5" becomes "0.5".
    if (text.size() > 1 && text[text.size() - 1] == '.') text.pop_back();
    std::size_t e = text.find_first_of("Ee");
    if (e != std::string::npos && e > 0 && text[e - 1] == '.') text.erase(e - 1, 1);
    if (text[0] == '.') text.insert(0, "0");
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // An out-of-range result saturates by the exponent's sign: "1E-400" gives 0, while "1E400" or
    // a huge mantissa gives HUGE_VAL.
    if (result.ec == std::errc::result_out_of_range) {
        // Saturate: a huge mantissa or positive exponent overflows, a negative one underflows.
        const std::size_t sign = e == std::string::npos ? std::string::npos : e + 1;
        const bool tiny = sign != std::string::npos && sign < text.size() && text[sign] == '-';
        return tiny ? 0.0 : HUGE_VAL;
    }
    // Anything left unparsed means no value, so no marker is added.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

void BytePass(std::string_view text, std::vector<std::uint8_t>& body)
{
    // The state is None until a plain DEF FN token, After until the next "(", and Parameters until
    // ")". Each name read in Parameters gets a zero placeholder.
    enum class DefFn { None, After, Parameters };
    bool inString = false;
    bool inRem = false;
    DefFn defFn = DefFn::None;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::uint8_t c = std::uint8_t(text[i]);
        const bool plain = !inString && !inRem;
        if (c == kNumberMarker) {
            // A marker already in the text is copied unchanged with up to five following bytes.
            const std::size_t end = std::min(text.size(), i + 6);
            body.insert(body.end(), text.begin() + std::ptrdiff_t(i), text.begin() + std::ptrdiff_t(end));
            i = end;
        } else if (c == kEscapeCode) {
            if (i + 1 < text.size()) body.push_back(std::uint8_t(text[i + 1]));
            i += 2;
        } else if (c > kEscapeCode && c <= kLastColourControl) {
            const std::size_t end = std::min(text.size(), i + 2);
            body.insert(body.end(), text.begin() + std::ptrdiff_t(i), text.begin() + std::ptrdiff_t(end));
            i = end;
        } else if (c == '"') {
            body.push_back(c);
            if (!inRem) inString = !inString;
            ++i;
        } else if (c == '%' && plain && i + 1 < text.size() && IsLetter(std::uint8_t(text[i + 1]))) {
            if (!MatchKeyword(text, i + 1, BetaBasic4)) body.push_back(c);
            ++i;
        } else if (c == '(') {
            body.push_back(c);
            if (defFn == DefFn::After) defFn = DefFn::Parameters;
            ++i;
        } else if (c == ')') {
            body.push_back(c);
            if (defFn == DefFn::Parameters) defFn = DefFn::None;
            ++i;
        } else if (plain && (IsDigit(c) || c == '.')) {
            const std::size_t length = LiteralLength(text, i);
            const std::string_view literal = text.substr(i, length);
            body.insert(body.end(), literal.begin(), literal.end());
            i += length;
            if (!MarkerFollows(text, i))
                if (const auto value = LiteralValue(literal)) AppendNumber(body, *value);
        } else if (plain && IsLetter(c)) {
            const std::size_t start = i;
            while (i < text.size() && (IsLetter(std::uint8_t(text[i])) || IsDigit(std::uint8_t(text[i])))) ++i;
            body.insert(body.end(), text.begin() + std::ptrdiff_t(start), text.begin() + std::ptrdiff_t(i));
            if (defFn == DefFn::Parameters) {
                // A "$" after the name makes it a string parameter, which also gets the zero
                // placeholder.
                if (i < text.size() && text[i] == '$') body.push_back(std::uint8_t(text[i++]));
                if (!MarkerFollows(text, i)) AppendNumber(body, 0.0);
            }
        } else if (c == kBinToken && plain) {
            body.push_back(c);
            ++i;
            bool binary = true;
            std::uint32_t value = 0;
            bool full = false;
            while (i < text.size() && IsDigit(std::uint8_t(text[i]))) {
                const std::uint8_t digit = std::uint8_t(text[i] - '0');
                if (digit > 1) binary = false;
                // Taken while it stays below 65536: later digits are written but not counted.
                if (!full && value * 2 + digit < 65536) value = value * 2 + digit;
                else full = true;
                body.push_back(std::uint8_t(text[i++]));
            }
            if (!MarkerFollows(text, i)) AppendNumber(body, binary ? double(value) : 0.0);
        } else if (c == kDefFnToken) {
            body.push_back(c);
            // A DEF FN inside a string or REM starts no parameter list.
            if (plain) defFn = DefFn::After;
            ++i;
        } else if (c == kRemToken) {
            body.push_back(c);
            // A REM byte inside a string does not start REM.
            if (!inString) inRem = true;
            ++i;
        } else {
            body.push_back(c);
            ++i;
        }
    }
}

// The first "%d" takes `first`, and each later one takes `second`.
std::string Format(std::string_view pattern, long long first, long long second = 0)
{
    std::string out;
    bool usedFirst = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 'd') {
            out += std::to_string(usedFirst ? second : first);
            usedFirst = true;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

}  // namespace

std::array<std::uint8_t, 5> SpectrumNumber(double value)
{
    std::array<std::uint8_t, 5> bytes{};
    // NaN gives five zero bytes, the same as 0.
    if (std::isnan(value)) return bytes;
    // For example, 300 gives 00 00 2C 01 00 and -1 gives 00 FF FF FF 00: negatives are stored as
    // value + 65536 with FF as the sign byte.
    if (value == std::trunc(value) && value >= -65535 && value <= 65535) {
        const long whole = long(value);
        const long stored = whole < 0 ? whole + 65536 : whole;
        bytes[1] = whole < 0 ? 0xFF : 0x00;
        bytes[2] = std::uint8_t(stored & 0xFF);
        bytes[3] = std::uint8_t(stored >> 8);
        return bytes;
    }
    const bool negative = value < 0;
    const double magnitude = std::fabs(value);
    std::uint32_t fraction = 0;
    int exponent = 0;  // the exponent byte
    if (std::isinf(magnitude)) {
        exponent = 255;
        fraction = 0x7FFFFFFF;
    } else {
        // Exact: magnitude = half * 2^power with half in [0.5, 1).
        int power = 0;
        const double half = std::frexp(magnitude, &power);
        int binaryExponent = power - 1;
        // These are the 31 bits after the leading 1, rounded. 1.5 gives half 0.75 and power 1, so
        // fraction 0x40000000 and exponent byte 129, that is 81 40 00 00 00. 0.5 gives 80 00 00 00
        // 00.
        const double rounded = std::floor((half * 2 - 1) * 2147483648.0 + 0.5);
        if (rounded >= 2147483648.0) {
            // Rounded up to the next power of two.
            fraction = 0;
            ++binaryExponent;
        } else {
            fraction = std::uint32_t(rounded);
        }
        exponent = binaryExponent + 129;
        if (exponent < 1) return bytes;  // below the smallest: 0
        if (exponent > 255) {
            exponent = 255;
            fraction = 0x7FFFFFFF;
        }
    }
    bytes[0] = std::uint8_t(exponent);
    // The top bit of the first mantissa byte holds the sign in place of the leading 1.
    bytes[1] = std::uint8_t((fraction >> 24 & 0x7F) | (negative ? 0x80 : 0x00));
    bytes[2] = std::uint8_t(fraction >> 16);
    bytes[3] = std::uint8_t(fraction >> 8);
    bytes[4] = std::uint8_t(fraction);
    return bytes;
}

// At pos 0, "12AB" gives 12 and moves pos to 2, while ".E5" gives nothing and leaves pos where it
// was.
std::optional<double> ReadNumberLiteral(std::string_view text, std::size_t& pos)
{
    if (pos >= text.size()) return std::nullopt;
    const std::size_t length = LiteralLength(text, pos);
    if (length == 0) return std::nullopt;
    const auto value = LiteralValue(text.substr(pos, length));
    if (value) pos += length;
    return value;
}

std::optional<KeywordMatch> MatchKeyword(std::string_view text, std::size_t pos, TokenSet set)
{
    if (pos >= text.size()) return std::nullopt;
    // Only the bucket for the first character is searched, longest first, so the first fit is the
    // longest keyword.
    for (const KeywordEntry* candidate : KeywordsOf(set)[Upper(std::uint8_t(text[pos]))]) {
        const KeywordEntry& entry = *candidate;
        const std::size_t length = entry.text.size();
        if (text.size() - pos < length) continue;
        bool same = true;
        for (std::size_t k = 0; k < length && same; ++k)
            same = Upper(std::uint8_t(text[pos + k])) == Upper(std::uint8_t(entry.text[k]));
        if (!same) continue;
        // Entries ending in a space, "(", "$" or "#" skip this check. "TO" does not match at
        // "TOP", and "TO " needs a following space.
        if (IsLetter(std::uint8_t(entry.text.back())) && pos + length < text.size() &&
            IsLetter(std::uint8_t(text[pos + length])))
            continue;
        return KeywordMatch{entry.replacement, length};
    }
    return std::nullopt;
}

std::vector<std::uint8_t> TokenizeLineBody(std::string_view text, TokenSet set)
{
    std::string line(text);
    KeywordPass(line, set);
    std::vector<std::uint8_t> body;
    BytePass(line, body);
    body.push_back(kEnterCode);
    return body;
}

TokenizeResult TokenizeProgram(std::span<const std::string> lines, TokenSet set, std::vector<std::uint8_t>& program)
{
    // Empty input, or an empty first line, gives success with nothing appended.
    if (lines.empty() || lines.front().empty()) return {};
    // An unnumbered first line keeps -1, so writing it fails with "Line number (-1) must be
    // between 0 and 65535!".
    int number = -1;  // no numbered line yet
    std::vector<std::uint8_t> body;
    bool pending = false;
    const auto writeLine = [&]() -> TokenizeResult {
        body.push_back(kEnterCode);
        if (body.size() > kMaxLineBytes)
            return {false, Format("Line %d uses %d bytes. Max. 48152 bytes allowed!", number, (long long)body.size())};
        if (number < 0 || number > kMaxLineNumber)
            return {false, Format("Line number (%d) must be between 0 and 65535!", number)};
        program.push_back(std::uint8_t(number >> 8));
        program.push_back(std::uint8_t(number));
        program.push_back(std::uint8_t(body.size()));
        program.push_back(std::uint8_t(body.size() >> 8));
        program.insert(program.end(), body.begin(), body.end());
        body.clear();
        return {};
    };
    for (const std::string& source : lines) {
        std::string text = source;
        // Keywords are replaced before the number is read; digits are not letters, so the number
        // is untouched.
        KeywordPass(text, set);
        std::size_t start = 0;
        while (start < text.size() && std::uint8_t(text[start]) <= ' ') ++start;
        std::size_t end = start;
        long value = 0;
        while (end < text.size() && IsDigit(std::uint8_t(text[end]))) {
            // Saturating: a long digit run is simply too large.
            value = std::min<long>(value * 10 + (text[end] - '0'), kMaxLineNumber + 1);
            ++end;
        }
        // A digit run above 65535, such as "70000", is not taken as a number. That line then joins
        // the previous one like unnumbered text, digits included.
        if (end > start && value <= kMaxLineNumber) {
            // The previous line is complete once the next number appears.
            if (pending)
                if (auto result = writeLine(); !result.ok) return result;
            number = int(value);
            pending = true;
            // The space that separates the number is no part of the line.
            while (end < text.size() && text[end] == ' ') ++end;
            BytePass(std::string_view(text).substr(end), body);
        } else {
            // Continuation text is joined after a ":"; the first line has nothing to join.
            if (pending) body.push_back(':');
            pending = true;
            BytePass(text, body);
        }
    }
    if (pending) return writeLine();
    return {};
}

}  // namespace lumenprobe
