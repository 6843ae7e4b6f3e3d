// POK trainer files: lines of text naming trainers ("N") and their pokes
// ("M", "Z" for the last), ended by a "Y" line. They are listed with the rows
// a tape's POKE trainer block gives.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "document/ReaderContext.h"

namespace lumenprobe {

// An integer as the files write it: optional sign, then decimal digits, or
// hexadecimal digits after "$" or "0x". The value saturates at the 32-bit
// limits; anything else (empty, stray characters) reads as nothing.
std::optional<std::int64_t> ReadPokeNumber(std::string_view text);

// Appends the file description rows, a "Poke file" trainer list row and a row
// per trainer and per poke. Never fails: lines it cannot use are skipped.
int ReadPokeFile(ReaderContext& context);

}  // namespace lumenprobe
