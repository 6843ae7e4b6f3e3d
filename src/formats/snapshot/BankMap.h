// Which RAM bank the processor sees at each 16K of the address space, worked
// out from a machine's family and its paging ports, and the joined memory
// block a snapshot gets for it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "document/SpectrumFile.h"

namespace lumenprobe {

// The memory layouts snapshots know.
enum ModelFamily : int {
    kFamily48k = 0,
    kFamily128k = 1,      // 128K and +2
    kFamilyPlus3 = 2,     // +2A and +3, with the special paging of port 1FFDh
    kFamilyTimex = 3,
    kFamilyScorpion = 4,  // 256K, the upper banks through port 1FFDh bit 4
    kFamilyPentagon128 = 5,
    kFamilyPentagon512 = 6,   // upper banks through port 7FFDh bits 6 and 7
    kFamilyPentagon1024 = 7,  // ... and bit 5
};

// The RAM bank at 0000h, 4000h, 8000h and C000h; -1 at 0000h is ROM.
using BankMap = std::array<int, 4>;
constexpr int kRomBank = -1;

// Nothing for a family the table does not know (8 and above, bit 7 aside).
std::optional<BankMap> ComputeBankMap(int family, std::uint8_t port7ffd, std::uint8_t port1ffd);

// Appends the memory as the map shows it (banks at 4000h to FFFFh from
// address 16384, or all four from 0 when RAM is at 0000h; the page rows learn
// where they are mapped; no block when a bank's page is missing) and the
// "Paged RAM banks" row.
void AddBankMap(TSpectrumFile& doc, const BankMap& map);

}  // namespace lumenprobe
