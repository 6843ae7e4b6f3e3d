// PZX tape images: a tape as tagged blocks of pulses, bit-shaped data, pauses,
// stops and browse points. Read either block for block (each PZX block one row
// of the PZX kinds) or, in compatibility mode, recognised as the tape blocks
// the pulses encode and shown with the TZX kinds.
#pragma once

#include <string>

#include "document/ReaderContext.h"

namespace lumenprobe {

enum PzxStatus : int {
    kPzxOk = 0,
    kPzxReadError = 2,
    kPzxUnexpectedEnd = 3,
    kPzxMissingVersion = 4,
    kPzxUnsupportedVersion = 5,
    kPzxBadPause = 6,
    kPzxBadStop = 7,
    kPzxBadPulses = 8,
    kPzxInternalError = 9,  // the block structure itself is damaged
    kPzxBadDataHeader = 10,
};
std::string PzxStatusMessage(int status);

// Reads the file in the presentation the setting "PZXCompatibilityMode" chooses.
int ReadPzxFile(ReaderContext& context);

}  // namespace lumenprobe
