/*
 * Turns a family number and the paging ports into the four banks seen at 0000h, 4000h, 8000h and
 * C000h. It then has the document join those pages into one memory block and list the mapping in a
 * row.
 */
#include "formats/snapshot/BankMap.h"

#include <string>

#include "document/BlockTypes.h"

namespace lumenprobe {

std::optional<BankMap> ComputeBankMap(int family, std::uint8_t port7ffd, std::uint8_t port1ffd)
{
    // Bits 0 to 2 of 7FFDh pick the bank at C000h; bit 7 of the family is ignored.
    const int c = port7ffd & 7;
    switch (family & 0x7F) {
    case kFamily48k:
    case kFamilyTimex: return BankMap{kRomBank, 5, 2, 0};
    case kFamily128k:
    case kFamilyPentagon128: return BankMap{kRomBank, 5, 2, c};
    case kFamilyPlus3:
        if (!(port1ffd & 1)) return BankMap{kRomBank, 5, 2, c};
        // Special +3 paging comes from 1FFDh bits 1 and 2: 05h gives banks 4, 5, 6, 3.
        switch ((port1ffd >> 1) & 3) {
        case 0: return BankMap{0, 1, 2, 3};
        case 1: return BankMap{4, 5, 6, 7};
        case 2: return BankMap{4, 5, 6, 3};
        default: return BankMap{4, 7, 6, 3};
        }
    case kFamilyScorpion: return BankMap{kRomBank, 5, 2, c + 8 * ((port1ffd >> 4) & 1)};
    // Pentagon 512 with 7FFDh = C1h gives 1 + 8 * 3, bank 25; on Pentagon 1024, E1h adds 32 for
    // bank 57.
    case kFamilyPentagon512: return BankMap{kRomBank, 5, 2, c + 8 * (port7ffd >> 6)};
    case kFamilyPentagon1024: return BankMap{kRomBank, 5, 2, c + 8 * (port7ffd >> 6) + 32 * ((port7ffd >> 5) & 1)};
    default: return std::nullopt;
    }
}

void AddBankMap(TSpectrumFile& doc, const BankMap& map)
{
    doc.BeginUpdate();
    if (map[0] == kRomBank)
        doc.Join48k(map[1], map[2], map[3], false);
    else
        doc.Join64k(false, map);
    Args banks;
    for (int slot = 0; slot < 4; ++slot) {
        const int bank = map[std::size_t(slot)];
        banks.push_back(bank == kRomBank ? std::string("ROM") : "RAM " + std::to_string(bank));
    }
    doc.AddInfoRow(commonrambankinfo, banks, false);
    doc.EndUpdate();
}

}  // namespace lumenprobe
