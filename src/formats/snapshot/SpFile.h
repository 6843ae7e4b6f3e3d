// SP snapshots: a 38-byte header ("SP", memory length and start, the
// registers, border and flags) and a 16K or 48K memory image.
#pragma once

#include <string>

#include "document/ReaderContext.h"
#include "formats/snapshot/SnapshotImage.h"

namespace lumenprobe {

enum SpStatus : int {
    kSpBadLength = 3,     // memory length neither 16384 nor 49152
    kSpBadSignature = 4,  // no "SP" at the start
};
std::string SpStatusMessage(int status);

// Returns 0 or an SpStatus / SnapshotStatus; shows its message when asked to.
int ReadSpFile(ReaderContext& context);

}  // namespace lumenprobe
