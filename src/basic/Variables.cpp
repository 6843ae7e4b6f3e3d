#include "basic/Variables.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "document/ByteReader.h"

namespace lumenprobe {
namespace {

// First bytes of the variables area. The top three bits give the kind, the
// low five the letter (1 to 26 for a to z).
constexpr std::uint8_t kEndMarker = 0x80;
constexpr std::uint8_t kFirstRecordByte = 0x40;  // lower bytes are program or rubbish
enum RecordKind : std::uint8_t {
    kString = 2,
    kNumber = 3,
    kNumberArray = 4,
    kLongName = 5,
    kCharacterArray = 6,
    kForControl = 7,
};
constexpr std::size_t kNumberBytes = 5;
// Value, limit and step, then the loop line and statement.
constexpr std::size_t kForRecordBytes = 3 * kNumberBytes + 2 + 1;

constexpr std::uint8_t kPound = 0x60;
constexpr std::uint8_t kCopyright = 0x7F;
constexpr std::uint8_t kFirstGraphic = 0x80;
constexpr std::uint8_t kFirstUdg = 0x90;
constexpr std::uint8_t kLastUdg = 0xA4;
constexpr std::uint8_t kFirstKeyword = 0xA5;

// Writes a positive value with at most 10 significant digits. The digits come
// from the exact binary value rounded once (to_chars is exact and ignores the
// locale), and the form is chosen from the rounded value, so 9.9999999999E20
// becomes "1E21" and a value that rounds to 0.00001 stays in fixed point.
std::string FormatMagnitude(double magnitude)
{
    char buffer[32];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 9);
    // "d.ddddddddde+XX"
    const std::string_view text(buffer, std::size_t(result.ptr - buffer));
    const std::size_t e = text.find('e');
    std::string digits;
    digits += text[0];
    digits.append(text.substr(2, e - 2));
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const char* exponentStart = text.data() + e + 1;
    if (*exponentStart == '+') ++exponentStart;
    int exponent = 0;
    std::from_chars(exponentStart, text.data() + text.size(), exponent);

    // Fixed point from 0.00001 up to ten integer digits.
    if (exponent >= -5 && exponent <= 9) {
        if (exponent < 0) return "0." + std::string(std::size_t(-exponent - 1), '0') + digits;
        const std::size_t integerDigits = std::size_t(exponent) + 1;
        if (digits.size() <= integerDigits) return digits + std::string(integerDigits - digits.size(), '0');
        return digits.substr(0, integerDigits) + "." + digits.substr(integerDigits);
    }
    std::string out(1, digits[0]);
    if (digits.size() > 1) out.append(".").append(digits, 1);
    return out + "E" + std::to_string(exponent);
}

std::string NumberText(ByteReader& reader)
{
    const auto bytes = reader.span(kNumberBytes);
    return FormatSpectrumNumber(std::span<const std::uint8_t, kNumberBytes>(bytes->data(), kNumberBytes));
}

// Three decimal digits with leading zeros, as the BASin escapes write codes.
std::string ThreeDigits(std::uint8_t code)
{
    std::string digits = std::to_string(code);
    return std::string(3 - digits.size(), '0') + digits;
}

// One character of a string or character array, written in the style's way.
void AppendStringCharacter(std::string& line, std::uint8_t c, TokenSet set, ListingStyle style,
                           bool& statementStart)
{
    if (c == '"') {
        line += "\"\"";
        return;
    }
    const bool code = c < 0x20 || c >= kFirstKeyword;
    const bool graphic = c >= kFirstGraphic && c < kFirstUdg;
    const bool udg = c >= kFirstUdg && c <= kLastUdg;
    // User-defined graphics are named by lower-case letters here in both text styles.
    const char udgLetter = char(c - 0x2F);
    switch (style) {
    case ListingStyle::SpectrumCodes:
        if (code) {
            const std::string_view text = TokenText(c, set, statementStart);
            if (text.size() > 1) {
                if (HasLeadingSpace(c, set) && (line.empty() || line.back() != ' ')) line += ' ';
                line += text;
                return;
            }
        }
        line += char(c);
        return;
    case ListingStyle::PlainText:
        if (code) {
            line += '[';
            line += std::to_string(c);
            line += ']';
        } else if (c == '[') {
            line += "[(]";
        } else if (c == ']') {
            line += "[)]";
        } else if (c == kPound) {
            line += '\xA3';
        } else if (c == kCopyright) {
            line += '\xA9';
        } else if (graphic) {
            line += "[";
            line += BlockGraphicText(c);
            line += "]";
        } else if (udg) {
            line += {'[', udgLetter, ']'};
        } else {
            line += char(c);
        }
        return;
    case ListingStyle::Basin:
        if (code) {
            line += "\\#" + ThreeDigits(c);
        } else if (c == kPound) {
            line += "\\`";
        } else if (c == kCopyright) {
            line += "\\*";
        } else if (c == '@' || c == '\\') {
            line += {'\\', char(c)};
        } else if (graphic) {
            line += "\\";
            line += BlockGraphicText(c);
        } else if (udg) {
            line += {'\\', udgLetter};
        } else {
            line += char(c);
        }
        return;
    }
}

void AppendQuoted(std::string& line, std::span<const std::uint8_t> chars, TokenSet set, ListingStyle style)
{
    bool statementStart = true;
    line += '"';
    for (const std::uint8_t c : chars) AppendStringCharacter(line, c, set, style, statementStart);
    line += '"';
}

struct ArrayRecord {
    std::vector<std::uint16_t> dimensions;
    std::span<const std::uint8_t> elements;  // exactly the elements the dimensions count
};

// The body of an array: its length, then the dimensions and elements within
// that length. The element count is checked against the record's own length
// before any element is read, so a broken record ends the list instead of
// reading into the next one or past the bytes.
std::optional<ArrayRecord> ReadArray(ByteReader& reader, std::size_t elementBytes)
{
    const auto length = reader.u16le();
    if (!length) return std::nullopt;
    auto body = reader.take(*length);
    if (!body) return std::nullopt;
    const auto count = body->u8();
    // An array without dimensions has no shape to show.
    if (!count || *count == 0) return std::nullopt;
    ArrayRecord array;
    std::uint64_t elements = 1;
    for (unsigned i = 0; i < *count; ++i) {
        const auto dimension = body->u16le();
        if (!dimension) return std::nullopt;
        if (*dimension != 0 && elements > std::numeric_limits<std::uint64_t>::max() / *dimension)
            return std::nullopt;
        elements *= *dimension;
        array.dimensions.push_back(*dimension);
    }
    if (elements > body->remaining() / elementBytes) return std::nullopt;
    array.elements = *body->span(std::size_t(elements) * elementBytes);
    return array;
}

std::string DimensionsText(const std::vector<std::uint16_t>& dimensions)
{
    std::string text;
    for (std::size_t i = 0; i < dimensions.size(); ++i) {
        if (i != 0) text += ',';
        text += std::to_string(dimensions[i]);
    }
    return text;
}

bool IsAsciiLetterOrDigit(std::uint8_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The line of the record at the reader, or nothing when the list ends there.
std::optional<std::string> NextVariable(ByteReader& reader, TokenSet set, ListingStyle style)
{
    const auto first = reader.u8();
    if (!first || *first < kFirstRecordByte || *first == kEndMarker) return std::nullopt;
    const unsigned letterCode = *first & 0x1F;
    if (letterCode < 1 || letterCode > 26) return std::nullopt;
    const std::string letter(1, char('a' + letterCode - 1));
    const bool basin = style == ListingStyle::Basin;

    switch (*first >> 5) {
    case kString: {
        const auto length = reader.u16le();
        if (!length) return std::nullopt;
        const auto chars = reader.span(*length);
        if (!chars) return std::nullopt;
        std::string line = basin ? "Var " + letter + "$: Str = " : "LET " + letter + "$ = ";
        AppendQuoted(line, *chars, set, style);
        return line;
    }
    case kNumber: {
        if (!reader.has(kNumberBytes)) return std::nullopt;
        return (basin ? "Var " + letter + ": Num = " : "LET " + letter + " = ") + NumberText(reader);
    }
    case kLongName: {
        std::string name = letter;
        for (;;) {
            const auto c = reader.u8();
            if (!c) return std::nullopt;
            const std::uint8_t character = *c & 0x7F;
            if (!IsAsciiLetterOrDigit(character)) return std::nullopt;
            name += char(character);
            if (*c & 0x80) break;  // the last character of the name
        }
        if (!reader.has(kNumberBytes)) return std::nullopt;
        return (basin ? "Var " + name + ": Num = " : "LET " + name + " = ") + NumberText(reader);
    }
    case kNumberArray: {
        const auto array = ReadArray(reader, kNumberBytes);
        if (!array) return std::nullopt;
        const std::string dimensions = DimensionsText(array->dimensions);
        std::string line = basin ? "Var " + letter + ": NumArray(" + dimensions + ") = "
                                 : "DIM " + letter + "(" + dimensions + ") = ";
        ByteReader elements(array->elements);
        for (bool firstElement = true; !elements.atEnd(); firstElement = false) {
            if (!firstElement) line += ',';
            line += NumberText(elements);
        }
        return line;
    }
    case kCharacterArray: {
        const auto array = ReadArray(reader, 1);
        if (!array) return std::nullopt;
        // The strings are as long as the last dimension; with 0 there would be
        // no way through the characters.
        const std::size_t stringLength = array->dimensions.back();
        if (stringLength == 0) return std::nullopt;
        const std::string dimensions = DimensionsText(array->dimensions);
        if (basin) {
            std::string line = "Var " + letter + "$: StrArray(" + dimensions + ") = ";
            AppendQuoted(line, array->elements, set, style);
            return line;
        }
        std::string line = "DIM " + letter + "$(" + dimensions + ") = ";
        if (array->elements.empty()) return line + "\"\"";
        for (std::size_t at = 0; at < array->elements.size(); at += stringLength) {
            if (at != 0) line += ", ";
            AppendQuoted(line, array->elements.subspan(at, stringLength), set, style);
        }
        return line;
    }
    case kForControl: {
        if (!reader.has(kForRecordBytes)) return std::nullopt;
        const std::string value = NumberText(reader);
        const std::string limit = NumberText(reader);
        const std::string step = NumberText(reader);
        const std::string loopLine = std::to_string(*reader.u16le());
        const std::string statement = std::to_string(*reader.u8());
        if (basin)
            return "Var " + letter + ": NumFOR = " + value + ", " + limit + ", " + step + ", " + loopLine + ", " +
                   statement;
        return "FOR " + letter + " = " + value + " ( TO " + limit + " STEP " + step + " IN LINE " + loopLine +
               ":" + statement + ")";
    }
    default:
        return std::nullopt;
    }
}

}  // namespace

std::string FormatSpectrumNumber(std::span<const std::uint8_t, 5> bytes)
{
    if (bytes[0] == 0 && bytes[4] == 0) {
        // Small integer: sign byte, then the value as a little-endian word.
        const int word = bytes[2] | bytes[3] << 8;
        const int value = bytes[1] == 0x00 ? word : bytes[1] == 0xFF ? word - 65536 : 0;
        return std::to_string(value);
    }
    // The machine never makes a floating value with exponent byte 0: it is the
    // integer form's marker, and results too small for exponent 1 become 0.
    // Such bytes are not a number it could hold, so they read as 0.
    if (bytes[0] == 0) return "0";
    const std::uint32_t mantissa = std::uint32_t(bytes[1] | 0x80) << 24 | std::uint32_t(bytes[2]) << 16 |
                                   std::uint32_t(bytes[3]) << 8 | bytes[4];
    // Exact in a double: 32 mantissa bits, binary exponent -160 to 95.
    const double magnitude = std::ldexp(double(mantissa), int(bytes[0]) - 128 - 32);
    const std::string text = FormatMagnitude(magnitude);
    return bytes[1] & 0x80 ? "-" + text : text;
}

void DecodeVariables(TokenSet set, std::span<const std::uint8_t> bytes, ListingStyle style, ColourMode mode,
                     std::vector<std::string>* lines, std::vector<std::string>* attributes)
{
    // Variables carry no colour of their own: black ink on white paper in
    // Spectrum colours, no syntax classes.
    const char attribute = mode == ColourMode::Spectrum ? char(kListingPaperAttribute) : '\0';
    ByteReader reader(bytes);
    while (auto line = NextVariable(reader, set, style)) {
        if (attributes) attributes->emplace_back(line->size(), attribute);
        if (lines) lines->push_back(std::move(*line));
    }
}

}  // namespace lumenprobe
