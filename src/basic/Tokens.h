// The token tables of the four BASIC dialects, the layout of a stored program
// line, and the one lookup that turns a byte of a line into its listing text.
// Texts are Latin-1, one byte per character: a single character returned here
// is the raw Spectrum code, and how it is written out is the listing's choice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lumenprobe {

// Also the value the "BasicTokenType" setting stores.
enum TokenSet : std::uint8_t {
    NoTokens = 0,     // no keywords: characters outside listings
    Spectrum48 = 1,   // keywords 0xA5 to 0xFF
    Spectrum128 = 2,  // adds 0xA3 SPECTRUM and 0xA4 PLAY
    BetaBasic3 = 3,   // keywords 0x80 to 0xFF
    BetaBasic4 = 4,
};

// Bytes of a line body with a meaning of their own.
constexpr std::uint8_t kEnterCode = 0x0D;
constexpr std::uint8_t kNumberMarker = 0x0E;  // followed by the five-byte value
constexpr std::uint8_t kInkControl = 0x10;    // 0x10..0x15 take one parameter
constexpr std::uint8_t kAtControl = 0x16;     // two parameters
constexpr std::uint8_t kTabControl = 0x17;    // one parameter
constexpr std::uint8_t kRemToken = 0xEA;
constexpr std::uint8_t kFnToken = 0xA8;

// The listing text of one byte. `statementStart` is carried by the caller
// across one line: THEN (and ELSE in the BetaBasic sets) sets it, any other
// keyword clears it; it picks the text of 0xA4 in the BetaBasic sets. The
// text points into constant tables.
std::string_view TokenText(std::uint8_t code, TokenSet set, bool& statementStart);

// A BetaBasic function: FN, a letter and "(" or "$". Unknown letters give
// "FN ", the letter as stored and the separator.
std::string BetaFunctionText(char letter, char separator, TokenSet set);

// Whether a keyword is shown with a space in front (unless one is already there).
bool HasLeadingSpace(std::uint8_t code, TokenSet set);

// An ASCII letter followed by "$".
bool IsStringVariableName(std::string_view name);
struct NumericNameCheck {
    bool valid = false;         // a letter, then letters, digits and spaces
    bool singleLetter = false;  // exactly one character
};
NumericNameCheck CheckNumericVariableName(std::string_view name);

// One stored program line: number (big-endian), body length (little-endian)
// and the body, normally ending in ENTER.
struct ProgramLine {
    std::uint16_t number = 0;
    std::span<const std::uint8_t> body;
};

// The line at `offset`, advancing it past the line; nothing when fewer than
// the head's four bytes or the stated body remain (a broken last line is
// never shown).
std::optional<ProgramLine> NextProgramLine(std::span<const std::uint8_t> program, std::size_t& offset);

}  // namespace lumenprobe
