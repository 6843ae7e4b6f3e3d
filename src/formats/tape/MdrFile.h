// Microdrive cartridge images (.mdr): 254 sectors of 543 bytes and a
// write-protection byte. Files are found by scanning every sector, their
// records joined in order, and each file shown as a header row and one body.
#pragma once

#include <cstddef>

#include "document/ReaderContext.h"

namespace lumenprobe {

constexpr std::size_t kMdrSectorCount = 254;
constexpr std::size_t kMdrSectorSize = 543;
constexpr std::size_t kMdrImageSize = kMdrSectorCount * kMdrSectorSize + 1;
static_assert(kMdrImageSize == 137923);

enum MdrStatus : int {
    kMdrOk = 0,
    kMdrShortImage = 1,
};

// Damaged sectors are skipped and broken files left out; the load fails only
// when the image is shorter than a cartridge. Shows no message.
int ReadMdrFile(ReaderContext& context);

}  // namespace lumenprobe
