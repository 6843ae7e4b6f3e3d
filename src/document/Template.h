// Row templates: formatting a kind's arguments into its Name and Info texts,
// and scanning those texts back into the argument values.
//
// A template holds literal text and specifiers "%d" (integer), "%s" (text) and
// "%x" (upper-case hexadecimal), each optionally with width and precision
// ("%4.4d", "%2.2x"). All text is Latin-1, one byte per character.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace lumenprobe {

// One argument of a row: an integer or a text.
class Arg {
public:
    template <typename T>
        requires std::is_integral_v<T>
    Arg(T v) : value_(static_cast<std::int64_t>(v)) {}
    Arg(std::string s) : value_(std::move(s)) {}
    Arg(const char* s) : value_(std::string(s)) {}
    Arg(std::string_view s) : value_(std::string(s)) {}

    bool isText() const { return std::holds_alternative<std::string>(value_); }
    std::int64_t integer() const { return isText() ? 0 : std::get<std::int64_t>(value_); }
    const std::string& text() const;

private:
    std::variant<std::int64_t, std::string> value_;
};

using Args = std::vector<Arg>;

// The text a row shows for a switch.
inline const char* YesNo(bool value) { return value ? "Yes" : "No"; }

// One piece of a template: a literal text or a specifier ("%4.4d").
struct TemplateToken {
    bool specifier = false;
    std::string_view text;  // the literal, or the whole specifier
    char type = 0;          // a specifier's last character ('d', 's', 'x', ...)
    int width = -1;
    int precision = -1;
};

// Splits a template into literals and specifiers. A specifier is "%" followed
// by the longest run of ".0123456789dsx"; its type is its last character.
std::vector<TemplateToken> TokenizeTemplate(std::string_view pattern);

// Every character below 32 other than 13 becomes "?", so a text can never
// break the NUL-separated column structure of a row.
std::string CleanText(std::string_view text);

// Formats the template with the arguments. A missing argument formats as 0 or
// an empty text; surplus arguments are ignored. Text arguments are cleaned.
std::string FormatTemplate(std::string_view pattern, const Args& args);

// Formats one integer as "%<width>.<precision><d|x>" would.
std::string FormatInteger(std::int64_t value, char type, int width, int precision);

// Scans a text made from the template back into its values (each as text, in
// template order). Nothing when the text does not fit the template.
std::optional<std::vector<std::string>> ScanTemplate(std::string_view pattern, std::string_view text);

// Values joined with the character code 1, the exchange form of scanned values.
std::string JoinValues(const std::vector<std::string>& values);

}  // namespace lumenprobe
