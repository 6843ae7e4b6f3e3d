// CSW recordings: a tape as the run lengths of a sampled square wave, kept in
// the run-length form (one byte per pulse, or 0 and a 32-bit length).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "document/ByteReader.h"
#include "document/ReaderContext.h"

namespace lumenprobe {

enum CswStatus : int {
    kCswOk = 0,
    kCswDeclined = 1,          // the user declined loading a mismatched pulse count
    kCswBrokenPulse = 2,
    kCswUnexpectedEnd = 3,
    kCswInflateFailed = 4,
    kCswReadFailed = 5,
    kCswUnknownCompression = 6,
    kCswPulseCountMismatch = 7,
    kCswBadSignature = 9,
};
std::string CswStatusMessage(int status);

struct CswPulses {
    Bytes rle;                   // the run-length pulse stream
    std::int64_t pulseCount = 0;
};

// The most pulse bytes a stated pulse count allows: every pulse may be a long
// one (0 and a 32-bit length). The inflation cap of Z-RLE data.
std::size_t CswMaxRleBytes(std::uint64_t statedPulses);

// Reads byteCount bytes of pulse data (compression 1 RLE, 2 Z-RLE). Inflated
// data never grows beyond maxInflatedBytes, which the caller derives from what
// its header allows.
int DecodeCswPulses(ByteReader& stream, std::int64_t byteCount, int compression, std::size_t maxInflatedBytes,
                    CswPulses& pulses);

int ReadCswFile(ReaderContext& context);

}  // namespace lumenprobe
