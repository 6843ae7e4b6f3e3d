// SNA snapshots of the 48K and 128K Spectrum: a 27-byte register header, the
// three 16K banks seen at 4000h to FFFFh and, in a 128K file, PC, the paging
// port and the other banks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "document/ReaderContext.h"

namespace lumenprobe {

enum SnaStatus : int {
    kSnaOk = 0,
    kSnaReadError = 1,
    kSnaUnexpectedEnd = 2,
    kSnaNo48kBlock = 3,
    kSnaBadStackPointer = 4,
    kSnaBadPageCount = 5,
    kSnaBadFileSize = 6,
    kSnaBadPage = 7,
};
std::string SnaStatusMessage(int status);

// The register header SNA and SNX files share (words little-endian).
struct SnaRegisters {
    std::uint8_t i = 0;
    std::uint16_t hl2 = 0, de2 = 0, bc2 = 0;
    std::uint8_t f2 = 0, a2 = 0;
    std::uint16_t hl = 0, de = 0, bc = 0, iy = 0, ix = 0;
    std::uint8_t interrupts = 0;  // bit 0 shown as IFF1, bit 2 as IFF2
    std::uint8_t r = 0, f = 0, a = 0;
    std::uint16_t sp = 0;
    std::uint8_t im = 0;
    std::uint8_t border = 0;
};
constexpr std::size_t kSnaRegistersSize = 27;

std::optional<SnaRegisters> ReadSnaRegisters(ByteReader& stream);
// The register rows' values with the program counter and the SP to show.
RegisterValues SnaRegisterValues(const SnaRegisters& regs, int pc, int shownSp);

// A file of exactly this size is a 48K snapshot, a longer one a 128K snapshot.
constexpr std::size_t kSna48kSize = kSnaRegistersSize + 3 * 16384;

int ReadSnaFile(ReaderContext& context);

}  // namespace lumenprobe
