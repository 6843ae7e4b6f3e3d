// ACH snapshots: a 256-byte header with the registers spread over it, and
// the whole 64K address space (the ROM included).
#pragma once

#include "document/ReaderContext.h"
#include "formats/snapshot/SnapshotImage.h"

namespace lumenprobe {

// Returns 0 or a SnapshotStatus; shows its message when asked to.
int ReadAchFile(ReaderContext& context);

}  // namespace lumenprobe
