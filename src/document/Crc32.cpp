/*
 * Computes zlib-style CRC-32 checksums through libdeflate and formats them as eight hexadecimal
 * digits.
 */
#include "document/Crc32.h"

#include <libdeflate.h>

#include "document/Template.h"

namespace lumenprobe {

std::uint32_t Crc32(std::span<const std::uint8_t> bytes, std::uint32_t previous)
{
    // Passing an earlier result as `previous` continues the checksum across several spans in turn.
    return libdeflate_crc32(previous, bytes.data(), bytes.size());
}

std::string CrcText(std::uint32_t crc) { return FormatInteger(std::int64_t(crc), 'x', 8, 8); }

}  // namespace lumenprobe
