// The readers of the SZX block kinds, one per identifier, and the table that
// finds them.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "document/ByteReader.h"
#include "document/SpectrumFile.h"

namespace lumenprobe {

using SzxBlockId = std::array<std::uint8_t, 4>;

// What the block readers share while one file is read.
struct SzxState {
    explicit SzxState(TSpectrumFile& document) : doc(document) {}

    TSpectrumFile& doc;
    int major = 0, minor = 0;
    int machineId = 0;
    // The paging ports as the last "SPCR" block left them, for the bank map.
    std::uint8_t port7ffd = 0, port1ffd = 0;
    // RAM pages read so far: a page is read once, so a file cannot make the
    // reader hold more memory than the machine has.
    std::bitset<64> ramPages;
};

// A block reader gets its fixed head (exactly as long as the table says) and
// the rest of the block's body, and returns an SzxStatus.
using SzxBlockReader = int (*)(SzxState& state, ByteReader& head, std::span<const std::uint8_t> rest);

struct SzxBlockKind {
    SzxBlockId id;
    std::size_t headSize;
    SzxBlockReader read;
};

// The reader of an identifier, or nothing for a block the format does not know.
const SzxBlockKind* FindSzxBlockKind(const SzxBlockId& id);

// The row of a block the reader does not know.
void AddUnknownSzxBlock(SzxState& state, const SzxBlockId& id);

// A text field of the file: up to its first NUL, without leading and
// trailing spaces and control characters.
std::string SzxText(std::span<const std::uint8_t> bytes);

// The largest part a compressed block may inflate to where the format does
// not fix the size. Real media stay far below it (a full TR-DOS disk image is
// 640 KB, a ROM 16 KB); a small file can never make the reader hold more.
constexpr std::size_t kSzxMaxInflatedBytes = std::size_t(16) << 20;

}  // namespace lumenprobe
