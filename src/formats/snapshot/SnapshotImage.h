// Pieces the single-image snapshot readers (SP, SEM, SIT, SNP, ACH, ZX, PRG,
// RAW) share: fixed-layout register parts read by offset, their common
// status codes and the one memory block each of them ends with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "document/SpectrumFile.h"

namespace lumenprobe {

// Codes 1 and 2 mean the same for every reader that has a message table;
// codes from 3 on are each reader's own.
enum SnapshotStatus : int {
    kSnapshotOk = 0,
    kSnapshotReadError = 1,      // a read came back short
    kSnapshotUnexpectedEnd = 2,  // fewer bytes left than the next part needs
};

// The one failure of the readers that show no message (ZX, PRG, RAW): the
// file is too short or its layout does not hold.
constexpr int kSnapshotRejected = 1;

// The message of a status from a reader's own table; "" when the table has
// none for it.
template <std::size_t N>
std::string MessageFromTable(const char* const (&table)[N], int status)
{
    return status > 0 && std::size_t(status) < N ? table[status] : "";
}

// The messages of the readers that know only codes 1 and 2 (SIT, SNP, ACH).
std::string CommonSnapshotMessage(int status);

// Fields of a part already read whole; the offsets are the layout's
// constants, so they always lie inside the part.
class FixedPart {
public:
    explicit FixedPart(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    int Byte(std::size_t at) const { return bytes_[at]; }
    int WordLe(std::size_t at) const { return bytes_[at] | bytes_[at + 1] << 8; }
    int WordBe(std::size_t at) const { return bytes_[at] << 8 | bytes_[at + 1]; }
    std::span<const std::uint8_t> bytes() const { return bytes_; }

private:
    std::span<const std::uint8_t> bytes_;
};

// Appends the memory image as one "Standard data" block (a slice of the
// loaded file) at the address it is loaded to; returns the block's number.
std::int64_t AddMemoryImage(TSpectrumFile& doc, std::span<const std::uint8_t> image, int address);

}  // namespace lumenprobe
