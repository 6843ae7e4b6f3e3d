// SNP snapshots: the 48K memory image followed by 31 bytes of registers.
#pragma once

#include "document/ReaderContext.h"
#include "formats/snapshot/SnapshotImage.h"

namespace lumenprobe {

// Returns 0 or a SnapshotStatus; shows its message when asked to.
int ReadSnpFile(ReaderContext& context);

}  // namespace lumenprobe
