// CSW recordings: a tape as the run lengths of a sampled square wave, kept in
// the run-length form (one byte per pulse, or 0 and a 32-bit length).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "document/BlockData.h"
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

// A decoded run-length pulse stream: RLE data where it stands in the stream
// read, or Z-RLE data inflated into bytes of its own.
struct CswPulses {
    std::span<const std::uint8_t> stored;
    BlockData inflated;
    std::int64_t pulseCount = 0;

    std::span<const std::uint8_t> Rle() const { return inflated.empty() ? stored : inflated.bytes(); }
    // The stream as a row's data: stored pulses stay a slice of the loaded file.
    BlockData TakeData(const TSpectrumFile& doc)
    {
        return inflated.empty() ? doc.Share(stored) : BlockData(std::move(inflated));
    }
};

// The most bytes Z-RLE pulse data is ever inflated to, whatever its header
// says. Real recordings stay far below it: ten minutes sampled at 44.1 kHz
// with a pulse in every sample are 26 MB of RLE, ten minutes at 96 kHz 58 MB.
// Data that would inflate beyond it is refused as damaged, so a small file can
// never make the reader hold gigabytes.
constexpr std::size_t kCswMaxInflatedBytes = std::size_t(256) << 20;

// Reads byteCount bytes of pulse data (compression 1 RLE, 2 Z-RLE). Inflated
// data is capped by what its compressed size can hold and by `ceiling`, never
// by a pulse count the file states, and kept in a buffer of exactly its size. RLE data
// is not copied: `pulses` points into the stream's bytes.
int DecodeCswPulses(ByteReader& stream, std::int64_t byteCount, int compression, CswPulses& pulses,
                    std::size_t ceiling = kCswMaxInflatedBytes);

int ReadCswFile(ReaderContext& context);

}  // namespace lumenprobe
