// SLT files: a Z80 snapshot (version 2 or 3) of a multi-level game followed
// by a table of the level data and loading screens it would otherwise load
// from tape, each packed with the Z80 run encoding.
#pragma once

#include <cstdint>
#include <string>

#include "document/ReaderContext.h"

namespace lumenprobe {

enum SltStatus : int {
    kSltOk = 0,
    kSltReadError = 1,
    kSltUnexpectedEnd = 2,
    kSltBadSnapshot = 3,
    kSltUnpackError = 4,  // a part that would unpack beyond kSltMaxPartBytes
    kSltBadSignature = 5,
};
std::string SltStatusMessage(int status);

// A part unpacks to at most this many bytes: far more than any Spectrum could
// load at once, and it keeps one table entry from asking for gigabytes.
constexpr std::uint64_t kSltMaxPartBytes = 4u << 20;

int ReadSltFile(ReaderContext& context);

}  // namespace lumenprobe
