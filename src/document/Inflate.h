// One-shot zlib inflation of a memory buffer into a buffer whose size the
// caller bounds, so no stream can make a reader hold more than it chose.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "document/BlockData.h"

namespace lumenprobe {

// Deflate spends at least two bits on a match, and a match copies at most 258
// bytes, so a zlib stream never inflates to more than 1032 bytes per byte.
constexpr std::size_t kMaxInflateRatio = 1032;

// The most bytes `compressedSize` bytes can inflate to, and never more than
// `ceiling`.
std::size_t InflateCap(std::size_t compressedSize, std::size_t ceiling);

enum class InflateStatus {
    Ok,
    BadData,    // not a zlib stream, or a damaged one
    WrongSize,  // a sound stream of another size than the one asked for (or above the cap)
    NoMemory,
};

struct Inflated {
    InflateStatus status = InflateStatus::BadData;
    BlockData data;  // the inflated bytes in a buffer of exactly their size

    bool ok() const { return status == InflateStatus::Ok; }
};

// Inflates data of unknown size, refusing (WrongSize) a stream that would
// give more than `cap` bytes.
Inflated InflateZlib(std::span<const std::uint8_t> compressed, std::size_t cap);

// Inflates data that must give exactly `size` bytes. A size the compressed
// bytes cannot reach is refused before anything is allocated.
Inflated InflateZlibExact(std::span<const std::uint8_t> compressed, std::size_t size);

}  // namespace lumenprobe
