// RAW files: a 9-byte header (save type, length, start) and a piece of
// memory. The file holds no registers; it is shown with one fixed set.
#pragma once

#include "document/ReaderContext.h"
#include "formats/snapshot/SnapshotImage.h"

namespace lumenprobe {

// Returns 0 or kSnapshotRejected; shows no message.
int ReadRawFile(ReaderContext& context);

}  // namespace lumenprobe
