// Hobeta files (.$b, .$c, .$d): one TR-DOS file behind a 17-byte header that
// repeats its catalogue entry with a checksum.
#pragma once

#include "document/ReaderContext.h"

namespace lumenprobe {

int ReadHobetaFile(ReaderContext& context);

}  // namespace lumenprobe
