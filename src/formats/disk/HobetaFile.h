// Hobeta files (.$b, .$c, .$d): one TR-DOS file behind a 17-byte header that
// repeats its catalogue entry with a checksum.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "document/ReaderContext.h"

namespace lumenprobe {

int ReadHobetaFile(ReaderContext& context);

// A hobeta file of one of the other TR-DOS types: ".$" and a letter other
// than b, c and d (".$m"), which the file type table does not name.
bool IsOtherHobetaName(std::string_view fileName);
// The 17-byte header is there and its checksum holds.
bool HasHobetaHeader(std::span<const std::uint8_t> bytes);

}  // namespace lumenprobe
