// ZX snapshots: the memory from 3F7Ch (the last 132 bytes of the ROM area
// and the 48K RAM) and a register block whose size tells the emulator that
// wrote it (194 bytes: WinSpecEm, 202 bytes: KGB). Words are big-endian.
#pragma once

#include "document/ReaderContext.h"
#include "formats/snapshot/SnapshotImage.h"

namespace lumenprobe {

// Returns 0 or kSnapshotRejected; shows no message.
int ReadZxFile(ReaderContext& context);

}  // namespace lumenprobe
