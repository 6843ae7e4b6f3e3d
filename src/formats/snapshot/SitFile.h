// SIT snapshots: a 28-byte register header and the whole 64K address space
// (the ROM included).
#pragma once

#include "document/ReaderContext.h"
#include "formats/snapshot/SnapshotImage.h"

namespace lumenprobe {

// Returns 0 or a SnapshotStatus; shows its message when asked to.
int ReadSitFile(ReaderContext& context);

}  // namespace lumenprobe
