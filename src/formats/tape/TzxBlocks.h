// The TZX block readers: one function per block ID, found through a table
// that also says in which versions of the format the ID exists.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "document/ByteReader.h"
#include "document/SpectrumFile.h"

namespace lumenprobe {

// What a block reader works on: the document the rows go to (inside a group
// being collected, a document of its own) and the stream after the ID byte.
struct TzxBlockContext {
    TSpectrumFile& doc;
    ByteReader& stream;
    bool below120;  // the file's version is below 1.20
};

// Reads one block body and appends its rows; returns 0 or a TzxStatus.
using TzxBlockReader = int (*)(TzxBlockContext&);

// The reader of the ID in a file of that version, or null when the version
// does not know the ID.
TzxBlockReader FindTzxBlockReader(std::uint8_t id, bool below120);

// TZX block IDs the reader treats specially.
constexpr std::uint8_t kTzxGroupStart = 0x21;
constexpr std::uint8_t kTzxGroupEnd = 0x22;

// Pulse lengths as "667, 735 *3": runs of equal lengths written once.
std::string TzxPulseText(std::span<const std::uint16_t> pulses);

}  // namespace lumenprobe
