// The variables area of a BASIC program, one text line per variable: LET and
// DIM forms, or the "Var" lines a BAS text reader takes back.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "basic/Listing.h"

namespace lumenprobe {

// The five-byte Spectrum number as the variables list writes it: small
// integers exactly, other values with at most 10 significant digits, fixed
// point from 0.00001 up to 10 integer digits, exponent form ("1E20",
// "1.5E-7") beyond.
std::string FormatSpectrumNumber(std::span<const std::uint8_t, 5> bytes);

// Appends one line per variable (and its attribute string: 0x38 bytes in
// Spectrum colours, 0 otherwise) until the end marker, a record of no known
// kind or bytes that run out.
void DecodeVariables(TokenSet set, std::span<const std::uint8_t> bytes, ListingStyle style, ColourMode mode,
                     std::vector<std::string>* lines, std::vector<std::string>* attributes);

}  // namespace lumenprobe
