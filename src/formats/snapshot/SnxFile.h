// SNX snapshots: a compressed 48K variant of SNA with its own signature. The
// file is "XSNA", two bytes, the SNA register header, ten bytes and the
// run-length packed memory of 4000h to FFFFh.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "document/ReaderContext.h"

namespace lumenprobe {

enum SnxStatus : int {
    kSnxOk = 0,
    kSnxBadStackPointer = 1,
    kSnxBadUnpackedSize = 2,
    kSnxUnexpectedEnd = 3,
    kSnxReadError = 4,
    kSnxBadHeader = 5,
};
std::string SnxStatusMessage(int status);

constexpr std::size_t kSnxHeaderSize = 43;
constexpr std::size_t kSnxImageSize = 49152;

// Counts what the packed data unpacks to; nothing when it is malformed or
// would pass the limit.
std::optional<std::size_t> UnpackSnxData(std::span<const std::uint8_t> data, std::size_t limit);
// Unpacks into the image, its size the limit; false when the data is
// malformed or would overrun it. Bytes past the unpacked end stay as they are.
bool UnpackSnxData(std::span<const std::uint8_t> data, std::span<std::uint8_t> image);

int ReadSnxFile(ReaderContext& context);

}  // namespace lumenprobe
