// PRG snapshots: a 256-byte header and the 48K memory image. A, F, R and
// the PC are not in the header: they were pushed on the stack, so they are
// read from the image at the saved stack pointer.
#pragma once

#include "document/ReaderContext.h"
#include "formats/snapshot/SnapshotImage.h"

namespace lumenprobe {

// Returns 0 or kSnapshotRejected; shows no message.
int ReadPrgFile(ReaderContext& context);

}  // namespace lumenprobe
