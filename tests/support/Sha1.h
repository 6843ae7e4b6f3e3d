// SHA-1 of a byte range as 40 lower-case hexadecimal digits, the form the
// peers' snapshot dumps print for each RAM page. Kept in the header so every
// test program can use it without a source of its own.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace lumenprobe::test {

inline std::string Sha1Hex(std::span<const std::uint8_t> bytes)
{
    auto rotl = [](std::uint32_t v, int n) { return std::uint32_t(v << n | v >> (32 - n)); };
    std::array<std::uint32_t, 5> h = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};

    // The message, a 1 bit, zeros up to 56 bytes into a 64-byte chunk and the
    // bit length as a big-endian 64-bit number.
    std::vector<std::uint8_t> message(bytes.begin(), bytes.end());
    const std::uint64_t bitLength = std::uint64_t(bytes.size()) * 8;
    message.push_back(0x80);
    while (message.size() % 64 != 56) message.push_back(0);
    for (int shift = 56; shift >= 0; shift -= 8) message.push_back(std::uint8_t(bitLength >> shift));

    for (std::size_t chunk = 0; chunk < message.size(); chunk += 64) {
        std::array<std::uint32_t, 80> w{};
        for (std::size_t i = 0; i < 16; ++i) {
            const std::uint8_t* p = &message[chunk + 4 * i];
            w[i] = std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
        }
        for (std::size_t i = 16; i < 80; ++i) w[i] = rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
        std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        for (std::size_t i = 0; i < 80; ++i) {
            std::uint32_t f, k;
            if (i < 20) f = (b & c) | (~b & d), k = 0x5A827999;
            else if (i < 40) f = b ^ c ^ d, k = 0x6ED9EBA1;
            else if (i < 60) f = (b & c) | (b & d) | (c & d), k = 0x8F1BBCDC;
            else f = b ^ c ^ d, k = 0xCA62C1D6;
            const std::uint32_t t = rotl(a, 5) + f + e + k + w[i];
            e = d;
            d = c;
            c = rotl(b, 30);
            b = a;
            a = t;
        }
        h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e;
    }

    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::uint32_t v : h)
        for (int shift = 28; shift >= 0; shift -= 4) text += digits[(v >> shift) & 15];
    return text;
}

}  // namespace lumenprobe::test
