// CRC-32 as zlib computes it (reflected polynomial, initial and final inversion).
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace lumenprobe {

std::uint32_t Crc32(std::span<const std::uint8_t> bytes, std::uint32_t previous = 0);

// 8 upper-case hexadecimal digits.
std::string CrcText(std::uint32_t crc);

}  // namespace lumenprobe
