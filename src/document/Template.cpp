/*
 * Turns printf-like patterns into tokens, fills them with arguments and scans filled text back
 * into values. FormatTemplate and ScanTemplate both work from TokenizeTemplate's list, in which
 * literal runs and '%' specifiers alternate as views into the pattern. Arguments are taken in
 * order, one for each d, x or s specifier. ScanTemplate hands every value back as text, and
 * JoinValues joins such values into one string.
 */
#include "document/Template.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace lumenprobe {

namespace {

const std::string kEmptyText;
constexpr int kMaxWidth = 255;

// The run after '%' takes every such character, so the type is whichever one ends it: "%4.2x"
// gives width 4, precision 2 and type 'x'.
bool IsSpecifierChar(char c) { return c == '.' || (c >= '0' && c <= '9') || c == 'd' || c == 's' || c == 'x'; }

std::string PadLeft(std::string s, int width)
{
    if (width > 0 && s.size() < std::size_t(width)) s.insert(0, std::size_t(width) - s.size(), ' ');
    return s;
}

}  // namespace

std::vector<TemplateToken> TokenizeTemplate(std::string_view pattern)
{
    std::vector<TemplateToken> tokens;
    std::size_t i = 0, literalStart = 0;
    while (i < pattern.size()) {
        if (pattern[i] != '%') {
            ++i;
            continue;
        }
        if (i > literalStart) tokens.push_back({false, pattern.substr(literalStart, i - literalStart)});
        std::size_t j = i + 1;
        while (j < pattern.size() && IsSpecifierChar(pattern[j])) ++j;
        TemplateToken t{true, pattern.substr(i, j - i)};
        // A lone '%' gets type 0, and a run ending in a digit gets that digit as its type; both
        // fall to the default cases below.
        t.type = j > i + 1 ? pattern[j - 1] : 0;
        // width and precision: "%W.Pt"
        std::string_view body = pattern.substr(i + 1, j > i + 1 ? j - i - 2 : 0);
        auto dot = body.find('.');
        // Widths and precisions stay small: no template needs more than a few
        // characters, and a huge one must not become a huge allocation.
        auto number = [](std::string_view s) {
            // An empty part gives -1, meaning the width or precision was not given.
            if (s.empty()) return -1;
            int v = 0;
            // Characters other than digits are skipped, and the value stops growing at 255, so
            // "99999" gives 255.
            for (char c : s) v = c >= '0' && c <= '9' ? std::min(kMaxWidth, v * 10 + (c - '0')) : v;
            return v;
        };
        t.width = number(body.substr(0, dot));
        if (dot != std::string_view::npos) t.precision = number(body.substr(dot + 1));
        tokens.push_back(t);
        i = literalStart = j;
    }
    if (literalStart < pattern.size()) tokens.push_back({false, pattern.substr(literalStart)});
    return tokens;
}

const std::string& Arg::text() const { return isText() ? std::get<std::string>(value_) : kEmptyText; }

std::string CleanText(std::string_view text)
{
    std::string out(text);
    // Control characters below 32 become '?', except carriage return (13), which is kept.
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 32 && c != 13) c = '?';
    return out;
}

std::string FormatInteger(std::int64_t value, char type, int width, int precision)
{
    std::string digits;
    bool negative = false;
    if (type == 'x') {
        // Negative values print as their 32-bit two's complement where they fit.
        std::uint64_t u = value < 0 && value >= INT32_MIN ? std::uint32_t(value) : std::uint64_t(value);
        static const char hex[] = "0123456789ABCDEF";
        do {
            digits.insert(digits.begin(), hex[u & 15]);
            u >>= 4;
        } while (u);
    } else {
        negative = value < 0;
        // Negating in unsigned arithmetic keeps INT64_MIN from overflowing.
        std::uint64_t u = negative ? 0 - std::uint64_t(value) : std::uint64_t(value);
        digits = std::to_string(u);
    }
    // Zeros from the precision go before the sign, so -5 with "%.3d" gives "-005".
    if (precision > 0 && digits.size() < std::size_t(precision)) digits.insert(0, std::size_t(precision) - digits.size(), '0');
    if (negative) digits.insert(digits.begin(), '-');
    return PadLeft(std::move(digits), width);
}

std::string FormatTemplate(std::string_view pattern, const Args& args)
{
    std::string out;
    out.reserve(pattern.size() + 16);
    std::size_t next = 0;
    for (const TemplateToken& t : TokenizeTemplate(pattern)) {
        if (!t.specifier) {
            out += t.text;
            continue;
        }
        // Missing arguments print as 0 or as empty text, and the argument count still moves on.
        const Arg* a = next < args.size() ? &args[next] : nullptr;
        ++next;
        switch (t.type) {
        case 'd':
        case 'x':
            out += FormatInteger(a ? a->integer() : 0, t.type, t.width, t.precision);
            break;
        case 's': {
            std::string s = a ? CleanText(a->text()) : std::string();
            // For text, the precision is a maximum length.
            if (t.precision >= 0 && s.size() > std::size_t(t.precision)) s.resize(std::size_t(t.precision));
            out += PadLeft(std::move(s), t.width);
            break;
        }
        default:
            out += t.text;
            // An unknown specifier is copied as it stands and uses up no argument.
            --next;
            break;
        }
    }
    return out;
}

std::optional<std::vector<std::string>> ScanTemplate(std::string_view pattern, std::string_view text)
{
    const std::vector<TemplateToken> tokens = TokenizeTemplate(pattern);
    std::vector<std::string> values;
    auto skipBlanks = [&text] {
        while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    };
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const TemplateToken& t = tokens[i];
        if (!t.specifier) {
            // Literals must match exactly; no blanks are skipped before them.
            if (!text.starts_with(t.text)) return std::nullopt;
            text.remove_prefix(t.text.size());
            continue;
        }
        switch (t.type) {
        case 'd': {
            skipBlanks();
            std::size_t n = 0;
            while (n < text.size() && (text[n] == '-' || (text[n] >= '0' && text[n] <= '9'))) ++n;
            // Runs of one to ten characters are accepted, and a '-' may stand anywhere in the run;
            // the value is kept as text.
            if (n < 1 || n > 10) return std::nullopt;
            values.emplace_back(text.substr(0, n));
            text.remove_prefix(n);
            break;
        }
        case 'x': {
            skipBlanks();
            std::size_t n = 0;
            while (n < text.size() && n < 4 && std::isxdigit(static_cast<unsigned char>(text[n]))) ++n;
            if (n < 1) return std::nullopt;
            std::string v(text.substr(0, n));
            for (char& c : v) c = char(std::toupper(static_cast<unsigned char>(c)));
            values.push_back(std::move(v));
            text.remove_prefix(n);
            break;
        }
        case 's': {
            // A text specifier at the end takes all remaining text.
            if (i + 1 == tokens.size()) {
                values.emplace_back(text);
                text = {};
                break;
            }
            // A text value runs to the last occurrence of what follows it, so a
            // name holding that literal itself still scans correctly.
            auto at = text.rfind(tokens[i + 1].text);
            if (at == std::string_view::npos) return std::nullopt;
            values.emplace_back(text.substr(0, at));
            text.remove_prefix(at);
            break;
        }
        default:
            return std::nullopt;
        }
    }
    // Text left over after the last token does not make the scan fail.
    return values;
}

std::string JoinValues(const std::vector<std::string>& values)
{
    std::string out;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Values are separated by byte 1; an empty list gives empty text.
        if (i) out += '\x01';
        out += values[i];
    }
    return out;
}

}  // namespace lumenprobe
