// Turns BASIC program text into stored program lines: keywords become token
// bytes, number literals get their hidden five-byte values, DEF FN parameters
// get their placeholders. The text is Latin-1, one byte per character, with
// escape sequences already replaced by raw bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "basic/Tokens.h"

namespace lumenprobe {

// The five-byte form of a value: the small-integer form for whole numbers
// from -65535 to 65535, else exponent and mantissa. Values too large for the
// form become the largest magnitude of their sign; values too small become 0.
std::array<std::uint8_t, 5> SpectrumNumber(double value);

// The value of the unsigned number literal at `pos` (digits, one ".", an
// exponent), and `pos` moved past it; nothing when no whole literal stands
// there. Too large values are infinite, which SpectrumNumber saturates.
std::optional<double> ReadNumberLiteral(std::string_view text, std::size_t& pos);

struct KeywordMatch {
    std::string replacement;  // token byte, or FN, a letter and "(" or "$"
    std::size_t length = 0;   // characters of the text matched
};

// The longest keyword of the set's dialect that starts at `pos` (any case).
// A keyword ending in a letter only matches when no letter follows it.
std::optional<KeywordMatch> MatchKeyword(std::string_view text, std::size_t pos, TokenSet set);

// The stored body (ending in ENTER) of one line of text that carries no line
// number: keywords replaced, markers added. Never fails.
std::vector<std::uint8_t> TokenizeLineBody(std::string_view text, TokenSet set);

struct TokenizeResult {
    bool ok = true;
    std::string message;  // the text to show when `ok` is false
};

// Tokenizes text lines that start with their line numbers; a line without a
// number continues the previous line after a ":". Appends the program lines
// (number, length, body) to `program`. On failure the lines before the
// failing one stay appended.
TokenizeResult TokenizeProgram(std::span<const std::string> lines, TokenSet set, std::vector<std::uint8_t>& program);

constexpr std::size_t kMaxLineBytes = 48152;

}  // namespace lumenprobe
