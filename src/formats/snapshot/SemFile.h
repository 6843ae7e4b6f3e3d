// SEM snapshots: the signature 05h "SPEC1", the 48K memory image, the
// registers, one POKE and a speed factor.
#pragma once

#include <string>

#include "document/ReaderContext.h"
#include "formats/snapshot/SnapshotImage.h"

namespace lumenprobe {

enum SemStatus : int {
    kSemBadSignature = 3,
};
std::string SemStatusMessage(int status);

// Returns 0 or a SemStatus / SnapshotStatus; shows its message when asked to.
int ReadSemFile(ReaderContext& context);

}  // namespace lumenprobe
