/*
 * Compiles a text form of a BASIC program into numbered program lines, ready for the tokenizer,
 * plus the bytes of a variables area and an autostart line. CompileBasText joins continued
 * physical lines into logical ones, then Compiler reads them twice. The first pass records every
 * "@label" with the line number it will get and checks each line. The second pass rebuilds
 * everything and emits it, with label references replaced by numbers. ConvertEscapes turns
 * backslash escapes into bytes through an Output, which either prefixes them for the tokenizer or
 * writes them raw for variable strings; the first error text stops the compile.
 */
#include "basic/BasCompiler.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "basic/Listing.h"
#include "basic/Tokenizer.h"

namespace lumenprobe {

namespace {

// The highest line number, checked for numbered lines, label-numbered lines and "auto".
constexpr int kMaxLineNumber = 9999;
// Step between label-numbered lines: 10, 20, 30, … counting on from the previous line.
constexpr int kLabelStep = 10;
constexpr std::uint8_t kEscapeCode = 0x0F;
constexpr std::uint8_t kInverseControl = 0x14;
constexpr std::uint8_t kAtControl = 0x16;
constexpr std::uint8_t kTabControl = 0x17;
constexpr std::uint8_t kCopyrightCode = 0x7F;
constexpr std::uint8_t kPoundCode = 0x60;
constexpr std::uint8_t kFirstUdg = 0x90;
constexpr std::uint8_t kFirstGraphic = 0x80;
// Largest value of a 16-bit word; it bounds array dimensions, their product, an array's stored
// length and a FOR variable's line.
constexpr long kMaxWord = 65535;

const char* const kMissingBrace = "Missing } after color attributes!";

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetterOrDigit(char c) { return IsLetter(c) || IsDigit(c); }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Strips every byte up to and including space, so control characters at the ends go as well as
// blanks.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && std::uint8_t(s.front()) <= ' ') s.remove_prefix(1);
    while (!s.empty() && std::uint8_t(s.back()) <= ' ') s.remove_suffix(1);
    return s;
}

// A case-insensitive prefix test: only `s` is lowered, so `word` must be given in lower case.
bool StartsWithWord(std::string_view s, std::string_view word)
{
    if (s.size() < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (Lower(s[i]) != word[i]) return false;
    return true;
}

void SkipBlanks(std::string_view s, std::size_t& pos)
{
    while (pos < s.size() && IsBlank(s[pos])) ++pos;
}

// A run of decimal digits, its value saturated just above `limit` so any
// length of run stays a number that is simply too large.
struct DigitRun {
    long value = 0;
    std::string_view digits;
};
// Example with limit 9999 and "123456": the value runs 1, 12, 123, 1234, then sticks at 10000,
// while `digits` still holds all six characters for the message.
DigitRun ReadDigits(std::string_view s, std::size_t& pos, long limit)
{
    const std::size_t start = pos;
    long value = 0;
    while (pos < s.size() && IsDigit(s[pos])) {
        value = std::min(value * 10 + (s[pos] - '0'), limit + 1);
        ++pos;
    }
    return {value, s.substr(start, pos - start)};
}

// Digits taken while the value stays within `limit`; at most `maxDigits`.
std::optional<int> ReadBoundedDecimal(std::string_view s, std::size_t& pos, int limit, std::size_t maxDigits)
{
    int value = 0;
    std::size_t taken = 0;
    while (pos < s.size() && taken < maxDigits && IsDigit(s[pos])) {
        const int next = value * 10 + (s[pos] - '0');
        if (next > limit) break;
        value = next;
        ++pos;
        ++taken;
    }
    if (taken == 0) return std::nullopt;
    return value;
}

// Returns -1 for any character that is not a hex digit, which callers test for.
int HexValue(char c)
{
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Each "%d" or "%s" takes the next value in order. Once the values run out, further markers stay
// as text: Format("%d and %d", {"0"}) gives "0 and %d".
std::string Format(std::string_view pattern, std::initializer_list<std::string> values)
{
    std::string out;
    auto next = values.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == 'd' || pattern[i + 1] == 's') &&
            next != values.end()) {
            out += *next++;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}
std::string Format(std::string_view pattern, long first) { return Format(pattern, {std::to_string(first)}); }

// A label as written, for messages.
std::string AtName(std::string_view name)
{
    std::string text(1, '@');
    text.append(name);
    return text;
}

bool IsGraphicCharacter(char c) { return c == ' ' || c == '\'' || c == '.' || c == ':'; }

// Looks through the 16 codes from 0x80 up to the first UDG for the one whose two-character text
// matches the pair.
std::uint8_t BlockGraphicCode(char first, char second)
{
    for (int code = kFirstGraphic; code < kFirstUdg; ++code) {
        const std::string_view text = BlockGraphicText(std::uint8_t(code));
        if (text[0] == first && text[1] == second) return std::uint8_t(code);
    }
    return 0;  // every pair of the four characters is in the table
}

using LabelTable = std::map<std::string, int, std::less<>>;

// Where converted characters go: the tokenizer's input (escaped bytes after
// 0x0F, colour controls as control and value) or raw bytes (strings of the
// variables area).
class Output {
public:
    // Holds a reference, so the string must outlive the Output.
    Output(std::string& text, bool forTokenizer) : text_(text), forTokenizer_(forTokenizer) {}
    void Plain(std::uint8_t c) { text_ += char(c); }
    void Plain(std::string_view run) { text_.append(run); }
    // Only tokenizer output gets the escape prefix; raw output writes the byte alone.
    void Escaped(std::uint8_t c)
    {
        if (forTokenizer_) text_ += char(kEscapeCode);
        text_ += char(c);
    }
    // Colour controls are written unprefixed as control and value in both modes, unlike AT and
    // TAB, which go through Escaped.
    void Control(std::uint8_t code, std::uint8_t value)
    {
        text_ += char(code);
        text_ += char(value);
    }

private:
    std::string& text_;
    bool forTokenizer_;
};

// The items of a "\{...}" run from `pos` (after the brace) to its "}".
// Returns false when the run has no end.
bool ConvertColourItems(std::string_view s, std::size_t& pos, Output& out)
{
    static constexpr std::string_view kLetters = "ipfbvo";
    while (pos < s.size()) {
        const char c = Lower(s[pos]);
        if (c == '}') {
            ++pos;
            return true;
        }
        const std::size_t letter = kLetters.find(c);
        if (letter != std::string_view::npos) {
            // "vi" and "vn" give inverse 1 and 0. Since 'v' has index 4, "v3" also produces 0x14
            // with value 3.
            if (c == 'v' && pos + 1 < s.size() && (Lower(s[pos + 1]) == 'i' || Lower(s[pos + 1]) == 'n')) {
                out.Control(kInverseControl, Lower(s[pos + 1]) == 'i' ? 1 : 0);
                pos += 2;
                continue;
            }
            std::size_t at = pos + 1;
            SkipBlanks(s, at);
            if (at < s.size() && IsDigit(s[at])) {
                out.Control(std::uint8_t(0x10 + letter), std::uint8_t(s[at] - '0'));
                pos = at + 1;
            } else {
                // A letter with no digit after it is dropped.
                ++pos;
            }
            continue;
        }
        // AT needs both a row and a column, each 0–255. When either is missing nothing is written,
        // but `pos` still moves past what was read.
        if (c == 'a') {
            std::size_t at = pos + 1;
            SkipBlanks(s, at);
            const auto row = ReadBoundedDecimal(s, at, 255, 3);
            std::optional<int> column;
            if (row && at < s.size() && s[at] == ',') {
                ++at;
                SkipBlanks(s, at);
                column = ReadBoundedDecimal(s, at, 255, 3);
            }
            if (row && column) {
                out.Escaped(kAtControl);
                out.Escaped(std::uint8_t(*row));
                out.Escaped(std::uint8_t(*column));
            }
            pos = at;
            continue;
        }
        if (c == 't') {
            std::size_t at = pos + 1;
            SkipBlanks(s, at);
            if (const auto value = ReadBoundedDecimal(s, at, 255, 3)) {
                out.Escaped(kTabControl);
                out.Escaped(std::uint8_t(*value));
            }
            pos = at;
            continue;
        }
        ++pos;  // anything else inside the braces is ignored
    }
    // Reaching the end without "}" makes ConvertEscapes return kMissingBrace.
    return false;
}

// Replaces the escape sequences of `s` and, when labels are given and the
// program uses any, "@name" by the label's line number. Returns an error text.
std::string ConvertEscapes(std::string_view s, const LabelTable* labels, Output& out)
{
    // The first pass passes no table, so "@name" is copied as text there and only replaced in the
    // second pass.
    const bool useLabels = labels && !labels->empty();
    const auto special = [useLabels](char c) {
        return c == '\\' || std::uint8_t(c) < 0x20 || (c == '@' && useLabels);
    };
    std::size_t i = 0;
    while (i < s.size()) {
        // Most characters stand for themselves: copy them a run at a time.
        std::size_t end = i;
        while (end < s.size() && !special(s[end])) ++end;
        if (end > i) {
            out.Plain(s.substr(i, end - i));
            i = end;
            if (i == s.size()) break;
        }
        const char c = s[i];
        if (c == '\\') {
            // The backslash is dropped and the loop ends.
            if (i + 1 >= s.size()) break;  // a lone backslash at the very end
            const char d = s[i + 1];
            i += 2;
            // When the character after the pair's first one is not a graphic character, the
            // backslash and `d` both vanish with nothing written.
            if (IsGraphicCharacter(d)) {
                // A pair outside the table drops the backslash and its first character.
                if (i < s.size() && IsGraphicCharacter(s[i])) out.Plain(BlockGraphicCode(d, s[i++]));
            } else if (d == '#') {
                if (i + 2 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X') && HexValue(s[i + 2]) >= 0) {
                    i += 2;
                    int value = HexValue(s[i++]);
                    if (i < s.size() && HexValue(s[i]) >= 0) value = value * 16 + HexValue(s[i++]);
                    out.Escaped(std::uint8_t(value));
                } else if (const auto value = ReadBoundedDecimal(s, i, 255, 3)) {
                    out.Escaped(std::uint8_t(*value));
                } else {
                    out.Plain('#');
                }
            } else if (d == '*') {
                out.Plain(kCopyrightCode);
            } else if (d == '`') {
                out.Plain(kPoundCode);
            } else if (d >= 'A' && d <= 'U') {
                out.Plain(std::uint8_t(kFirstUdg + (d - 'A')));
            } else if (d >= 'a' && d <= 'u') {
                out.Plain(std::uint8_t(kFirstUdg + (d - 'a')));
            } else if (d == '{') {
                if (!ConvertColourItems(s, i, out)) return kMissingBrace;
            } else if (std::uint8_t(d) < 0x20) {
                out.Escaped(std::uint8_t(d));
            } else {
                out.Plain(std::uint8_t(d));  // "\@", "\\" and any other character
            }
            continue;
        }
        // Tabs outside escapes are dropped.
        if (c == '\t') {
            ++i;
            continue;
        }
        if (std::uint8_t(c) < 0x20) {
            out.Escaped(std::uint8_t(c));
            ++i;
            continue;
        }
        // With labels {loop: 20}, "GO TO @loop" becomes "GO TO 20". An unknown or empty name
        // leaves the "@" plain, and the name after it is copied as ordinary text.
        if (c == '@' && useLabels) {
            std::size_t end = i + 1;
            while (end < s.size() && IsLetterOrDigit(s[end])) ++end;
            const auto found = labels->find(s.substr(i + 1, end - i - 1));
            if (found != labels->end() && end > i + 1) {
                for (char digit : std::to_string(found->second)) out.Plain(std::uint8_t(digit));
                i = end;
                continue;
            }
        }
        out.Plain(std::uint8_t(c));
        ++i;
    }
    // An empty string means success.
    return {};
}

// Little-endian: the low byte first.
void AppendWord(std::vector<std::uint8_t>& out, std::size_t value)
{
    out.push_back(std::uint8_t(value & 0xFF));
    out.push_back(std::uint8_t(value >> 8 & 0xFF));
}

void AppendNumber(std::vector<std::uint8_t>& out, double value)
{
    const auto bytes = SpectrumNumber(value);
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// Turns the logical lines into the compile result. Its state is rebuilt by Reset at the start of
// each pass, except labels_, which the first pass fills and the second reads.
class Compiler {
public:
    explicit Compiler(std::vector<std::string> logicalLines) : lines_(std::move(logicalLines)) {}

    // Any error in either pass returns at once with only `error` set, so no partial lines or
    // variables reach the caller.
    BasCompileResult Run()
    {
        BasCompileResult result;
        for (int pass = 1; pass <= 2; ++pass) {
            Reset(pass);
            for (const std::string& line : lines_) {
                std::string error = Line(line);
                if (!error.empty()) {
                    result.error = std::move(error);
                    return result;
                }
            }
        }
        result.lines = std::move(output_);
        result.variables = std::move(variables_);
        result.autostart = autostart_;
        return result;
    }

private:
    // labels_ is left alone here so the second pass can resolve references to labels defined
    // further down.
    void Reset(int pass)
    {
        pass_ = pass;
        previous_ = -1;
        labelDefined_ = false;
        output_.clear();
        variables_.clear();
        autostart_ = kNoAutostart;
    }

    bool SecondPass() const { return pass_ == 2; }
    int NextLabelLine() const { return previous_ < 0 ? kLabelStep : previous_ + kLabelStep; }

    std::string Line(std::string_view line)
    {
        // front() cannot fail because LogicalLines leaves out empty lines. The order of the tests
        // matters: a line beginning "check" or "#" is ignored before "auto" or "var" are looked
        // at.
        if (line.front() == '#' || StartsWithWord(line, "check")) return {};
        if (StartsWithWord(line, "auto")) return AutoLine(Trim(line.substr(4)));
        if (StartsWithWord(line, "var")) return VarLine(line.substr(3));
        if (IsDigit(line.front())) return NumberedLine(line);
        if (line.front() == '@') return LabelLine(line);
        return Statements(line, std::nullopt);
    }

    std::string AutoLine(std::string_view rest)
    {
        if (rest.empty()) {
            autostart_ = 0;
            return {};
        }
        if (rest.front() == '@') {
            const auto line = LabelLineNumber(rest.substr(1));
            if (!line) return Format("No reference for label found (%s)!", {AtName(LabelName(rest.substr(1)))});
            autostart_ = *line;
            return {};
        }
        std::size_t pos = 0;
        const DigitRun run = ReadDigits(rest, pos, kMaxLineNumber);
        if (run.digits.empty() || pos != rest.size()) return "Integer or a label expected!";
        if (run.value > kMaxLineNumber) return Format("Integer must be between %d and %d!", {"0", "9999"});
        autostart_ = int(run.value);
        return {};
    }

    std::string NumberedLine(std::string_view line)
    {
        if (labelDefined_) return "Labels and line numbers cannot be used together!";
        std::size_t pos = 0;
        const DigitRun run = ReadDigits(line, pos, kMaxLineNumber);
        // ReadDigits saturates at 10000, so an overlong number like "123456" still fails here, and
        // the message quotes the digits as written.
        if (run.value > kMaxLineNumber) return Format("Invalid line number (%s)!", {std::string(run.digits)});
        if (run.value <= previous_)
            return Format("Line number must be greater than %d (%d)!",
                          {std::to_string(previous_), std::to_string(run.value)});
        return Statements(Trim(line.substr(pos)), int(run.value));
    }

    std::string LabelLine(std::string_view line)
    {
        std::size_t end = 1;
        while (end < line.size() && IsLetterOrDigit(line[end])) ++end;
        if (end == 1) return "Missing label after label indicator (@)!";
        const std::string name(line.substr(1, end - 1));
        if (end < line.size() && line[end] == ':') ++end;
        const int number = NextLabelLine();
        // Labels are stored only in the first pass, so the second pass does not report its own
        // entries as duplicates.
        if (!SecondPass()) {
            if (labels_.count(name)) return Format("Duplicate label (%s)!", {AtName(name)});
            if (number > kMaxLineNumber) return Format("Line number too big (%d)!", number);
            labels_.emplace(name, number);
        }
        // Once set, numbered lines are refused and unnumbered lines are numbered by the label
        // step.
        labelDefined_ = true;
        const std::string_view rest = Trim(line.substr(end));
        return rest.empty() ? std::string() : Statements(rest, std::nullopt);
    }

    // Statements of a numbered line (`number` set), or of a line without one.
    std::string Statements(std::string_view text, std::optional<int> number)
    {
        std::string& converted = scratch_;
        converted.clear();
        Output out(converted, true);
        if (std::string error = ConvertEscapes(text, SecondPass() ? &labels_ : nullptr, out); !error.empty())
            return error;
        if (!number && labelDefined_) {
            number = NextLabelLine();
            // Numbered by the labels, the lines could run past the last number a line may have.
            if (*number > kMaxLineNumber) return Format("Line number too big (%d)!", *number);
        }
        if (!number && previous_ >= 0) {
            // back() exists here because previous_ >= 0 means this pass has already pushed a line.
            if (SecondPass()) output_.back().append(1, ':').append(converted);
            return {};
        }
        const int lineNumber = number.value_or(0);
        previous_ = lineNumber;
        // Each output line is the decimal number, one space and the converted text, for instance
        // "10 PRINT 1".
        if (SecondPass()) output_.push_back(std::to_string(lineNumber).append(1, ' ').append(converted));
        return {};
    }

    // The leading letters and digits; empty when the text starts with anything else.
    static std::string LabelName(std::string_view text)
    {
        std::size_t end = 0;
        while (end < text.size() && IsLetterOrDigit(text[end])) ++end;
        return std::string(text.substr(0, end));
    }

    // The line of a label (first pass: 0 for any, the labels are not all known yet).
    std::optional<int> LabelLineNumber(std::string_view text) const
    {
        if (!SecondPass()) return 0;
        const auto found = labels_.find(LabelName(text));
        if (found == labels_.end()) return std::nullopt;
        return found->second;
    }

    // --- var lines ---

    std::string ReadNumber(std::string_view s, std::size_t& pos, double& value) const
    {
        SkipBlanks(s, pos);
        if (pos >= s.size()) return "Number or label expected!";
        if (s[pos] == '@') {
            const std::string name = LabelName(s.substr(pos + 1));
            const auto line = LabelLineNumber(s.substr(pos + 1));
            if (!line) return Format("No reference for label found (%s)!", {AtName(name)});
            pos += 1 + name.size();
            value = *line;
            return {};
        }
        const bool negative = s[pos] == '-';
        if (!negative && s[pos] != '.' && !IsDigit(s[pos])) return "Number or label expected!";
        if (negative) {
            ++pos;
            SkipBlanks(s, pos);
        }
        const auto literal = ReadNumberLiteral(s, pos);
        if (!literal) return "Invalid number!";
        value = negative ? -*literal : *literal;
        return {};
    }

    // Numbers separated by commas.
    std::string ReadNumbers(std::string_view s, std::size_t& pos, std::size_t count, std::vector<double>& values) const
    {
        for (std::size_t k = 0; k < count; ++k) {
            if (k > 0) {
                SkipBlanks(s, pos);
                if (pos >= s.size() || s[pos] != ',') return "Missing comma after number!";
                ++pos;
            }
            double value = 0;
            if (std::string error = ReadNumber(s, pos, value); !error.empty()) return error;
            values.push_back(value);
        }
        return {};
    }

    // One string in double quotes ("" stands for a quote), escapes replaced.
    std::string ReadString(std::string_view s, std::size_t& pos, std::string& chars) const
    {
        SkipBlanks(s, pos);
        if (pos >= s.size() || s[pos] != '"') return "Missing string marker (\")!";
        std::string source;
        std::size_t i = pos + 1;
        for (;;) {
            if (i >= s.size()) return "Missing \" after string expression!";
            if (s[i] == '"') {
                if (i + 1 < s.size() && s[i + 1] == '"') {
                    source += '"';
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            // An escaped character (a quote too) belongs to the string.
            if (s[i] == '\\' && i + 1 < s.size()) source += s[i++];
            source += s[i++];
        }
        pos = i;
        Output out(chars, false);
        return ConvertEscapes(source, SecondPass() ? &labels_ : nullptr, out);
    }

    // "(" dimensions ")" after an array type.
    static std::string ReadDimensions(std::string_view s, std::vector<std::size_t>& dimensions)
    {
        std::size_t pos = 0;
        SkipBlanks(s, pos);
        if (pos >= s.size() || s[pos] != '(') return "Missing dimension list!";
        ++pos;
        SkipBlanks(s, pos);
        if (pos < s.size() && s[pos] == ')') return "At least one dimension needed!";
        for (;;) {
            SkipBlanks(s, pos);
            const DigitRun run = ReadDigits(s, pos, kMaxWord);
            if (run.digits.empty() || run.value == 0 || run.value > kMaxWord) return "Illegal or missing dimension!";
            dimensions.push_back(std::size_t(run.value));
            SkipBlanks(s, pos);
            if (pos >= s.size()) return "Missing ) after dimension(s)!";
            if (s[pos] == ')') break;
            if (s[pos] != ',') return "Missing comma after dimension!";
            ++pos;
        }
        if (dimensions.size() > 255) return Format("Too many dimensions (%d)!", long(dimensions.size()));
        std::size_t product = 1;
        for (std::size_t d : dimensions) {
            product *= d;
            if (product > std::size_t(kMaxWord)) return "Dimensions too big!";
        }
        return {};
    }

    enum class VarType { Number, String, For, NumberArray, StringArray };

    // Reads "var name: type = values". The type is matched in upper case, and array types carry
    // their dimensions right after "NUMARRAY" or "STRARRAY".
    std::string VarLine(std::string_view rest)
    {
        const std::size_t colon = rest.find(':');
        if (colon == std::string_view::npos) return "Missing colon after variable name!";
        const std::string_view name = Trim(rest.substr(0, colon));
        if (name.empty()) return "Missing variable name!";
        const std::string_view afterName = rest.substr(colon + 1);
        const std::size_t equals = afterName.find('=');
        if (equals == std::string_view::npos) return "Missing equal sign after variable type!";
        const std::string_view typeText = Trim(afterName.substr(0, equals));
        if (typeText.empty()) return "Missing variable type!";
        const std::string_view values = afterName.substr(equals + 1);

        std::string type;
        for (char c : typeText) type += char(c >= 'a' && c <= 'z' ? c - 32 : c);
        VarType kind;
        std::vector<std::size_t> dimensions;
        std::string_view dimensionText;
        if (type == "NUM") kind = VarType::Number;
        else if (type == "STR") kind = VarType::String;
        else if (type == "NUMFOR") kind = VarType::For;
        else if (type.rfind("NUMARRAY", 0) == 0) kind = VarType::NumberArray, dimensionText = typeText.substr(8);
        else if (type.rfind("STRARRAY", 0) == 0) kind = VarType::StringArray, dimensionText = typeText.substr(8);
        else return Format("Invalid variable type (%s)!", {std::string(typeText)});

        std::string lower;
        for (char c : name) lower += Lower(c);
        // lower[0] exists because the trimmed name was checked to be non-empty.
        const bool letter = IsLetter(lower[0]);
        bool nameOk = false;
        switch (kind) {
        case VarType::Number:
            // A number's name is a letter followed by letters, digits or spaces. String and string
            // array names are a letter and "$". FOR variables and number arrays take a single
            // letter.
            nameOk = letter && std::all_of(lower.begin() + 1, lower.end(),
                                           [](char c) { return IsLetterOrDigit(c) || c == ' '; });
            break;
        case VarType::String:
        case VarType::StringArray: nameOk = letter && lower.size() == 2 && lower[1] == '$'; break;
        case VarType::For:
        case VarType::NumberArray: nameOk = letter && lower.size() == 1; break;
        }
        if (!nameOk) return Format("Illegal variable name (%s)!", {std::string(name)});
        if (kind == VarType::NumberArray || kind == VarType::StringArray)
            if (std::string error = ReadDimensions(dimensionText, dimensions); !error.empty()) return error;

        // Spaces in a number's name are no part of it: the Spectrum stores
        // "long name" as "longname", and a stored space would end the list.
        std::erase(lower, ' ');
        // The letter becomes 1–26 ('a' is 1); the high bits added below mark the kind. "var total:
        // num = 5" gives 0xB4, then "ota", then 'l' | 0x80 = 0xEC, then the number's bytes.
        const std::uint8_t code = std::uint8_t(lower[0] - 0x60);
        std::vector<std::uint8_t> bytes;
        std::size_t pos = 0;
        switch (kind) {
        case VarType::Number: {
            double value = 0;
            if (std::string error = ReadNumber(values, pos, value); !error.empty()) return error;
            if (lower.size() == 1) {
                bytes.push_back(code | 0x60);
            } else {
                bytes.push_back(code | 0xA0);
                bytes.insert(bytes.end(), lower.begin() + 1, lower.end() - 1);
                bytes.push_back(std::uint8_t(lower.back() | 0x80));
            }
            AppendNumber(bytes, value);
            break;
        }
        case VarType::String: {
            std::string chars;
            if (std::string error = ReadString(values, pos, chars); !error.empty()) return error;
            bytes.push_back(code | 0x40);
            AppendWord(bytes, chars.size());
            bytes.insert(bytes.end(), chars.begin(), chars.end());
            break;
        }
        // Five numbers are read. The first three are stored as numbers, the fourth as a word that
        // must be a whole 0–65535, and the fifth as a byte that must be a whole 0–255.
        case VarType::For: {
            std::vector<double> numbers;
            if (std::string error = ReadNumbers(values, pos, 5, numbers); !error.empty()) return error;
            const double line = numbers[3], statement = numbers[4];
            if (line != std::trunc(line) || line < 0 || line > kMaxWord || statement != std::trunc(statement) ||
                statement < 0 || statement > 255)
                return "Error in FOR variable!";
            bytes.push_back(code | 0xE0);
            for (int k = 0; k < 3; ++k) AppendNumber(bytes, numbers[std::size_t(k)]);
            AppendWord(bytes, std::size_t(line));
            bytes.push_back(std::uint8_t(statement));
            break;
        }
        // The element count is the product of the dimensions: a number array needs exactly that
        // many numbers. A string array joins quoted parts until it has at least that many
        // characters, and the total must match exactly: for (2,3), "abc","def" fits.
        case VarType::NumberArray:
        case VarType::StringArray: {
            std::size_t elements = 1;
            for (std::size_t d : dimensions) elements *= d;
            std::vector<std::uint8_t> data;
            if (kind == VarType::NumberArray) {
                std::vector<double> numbers;
                if (std::string error = ReadNumbers(values, pos, elements, numbers); !error.empty()) return error;
                for (double v : numbers) AppendNumber(data, v);
            } else {
                std::string chars;
                for (;;) {
                    std::string part;
                    if (std::string error = ReadString(values, pos, part); !error.empty()) return error;
                    chars += part;
                    SkipBlanks(values, pos);
                    if (chars.size() >= elements || pos >= values.size()) break;
                    if (values[pos] != ',') return "Missing comma after string!";
                    ++pos;
                }
                if (chars.size() != elements)
                    return Format("Wrong string length of %s (%d instead of %d)!",
                                  {std::string(name), std::to_string(chars.size()), std::to_string(elements)});
                data.assign(chars.begin(), chars.end());
            }
            // Counts the dimension count byte, a word per dimension and the data: for a string
            // array (2,3) it is 1 + 4 + 6 = 11.
            const std::size_t length = 1 + 2 * dimensions.size() + data.size();
            // An over-long array is dropped without an error.
            if (length > std::size_t(kMaxWord)) return {};  // cannot be stored; left out
            bytes.push_back(code | (kind == VarType::NumberArray ? 0x80 : 0xC0));
            AppendWord(bytes, length);
            bytes.push_back(std::uint8_t(dimensions.size()));
            for (std::size_t d : dimensions) AppendWord(bytes, d);
            bytes.insert(bytes.end(), data.begin(), data.end());
            break;
        }
        }
        // The first pass only validates, so each variable is written once, with the label values
        // of the second pass.
        if (SecondPass()) variables_.insert(variables_.end(), bytes.begin(), bytes.end());
        return {};
    }

    std::vector<std::string> lines_;
    std::string scratch_;  // one line's converted statements
    // 1 or 2; SecondPass() tests it to decide whether labels are resolved and output is written.
    int pass_ = 1;
    int previous_ = -1;  // the last program line's number, -1 before the first
    // Set by the first label line of a pass; it forbids numbered lines and switches unnumbered
    // ones to label numbering.
    bool labelDefined_ = false;
    // Label name to line number; filled in the first pass only and kept through Reset.
    LabelTable labels_;
    // Program lines as "number text", filled only in the second pass.
    std::vector<std::string> output_;
    std::vector<std::uint8_t> variables_;
    int autostart_ = kNoAutostart;
};

// "PRINT \" ends in one backslash and continues, while "a\\" ends in an escaped backslash and does
// not.
bool EndsInOddBackslashes(std::string_view s)
{
    std::size_t n = 0;
    while (n < s.size() && s[s.size() - 1 - n] == '\\') ++n;
    return n % 2 == 1;
}

// Physical lines trimmed and joined where a line continues; empty lines left out.
std::vector<std::string> LogicalLines(std::span<const std::string_view> physical)
{
    std::vector<std::string> logical;
    for (std::size_t i = 0; i < physical.size(); ++i) {
        std::string line(Trim(physical[i]));
        while (EndsInOddBackslashes(line)) {
            line.pop_back();
            if (i + 1 >= physical.size()) break;
            line += Trim(physical[++i]);
        }
        if (!line.empty()) logical.push_back(std::move(line));
    }
    return logical;
}

}  // namespace

// The entry point: logical lines first, then both compile passes.
BasCompileResult CompileBasText(std::span<const std::string_view> physicalLines)
{
    return Compiler(LogicalLines(physicalLines)).Run();
}

}  // namespace lumenprobe
