// What the three TR-DOS file forms (TRD images, SCL archives, hobeta files)
// share: the catalogue entry, the check of a file's bytes against it, the
// header rows and the reading of one body that follows its entry.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "formats/disk/CommonDisk.h"

namespace lumenprobe {

constexpr std::size_t kTrdosSectorSize = 256;
constexpr std::size_t kTrdosEntrySize = 16;  // in a TRD directory; SCL keeps the first 14 bytes
constexpr std::size_t kTrdosRecordSize = 15;
constexpr std::size_t kTrdosNameLength = 8;
constexpr std::uint8_t kTrdosDeletedMark = 1;  // first name byte of a deleted file

// States of a TR-DOS file: only the first is good.
enum TrdosFileState : std::uint8_t {
    kTrdosGood = 1,
    kTrdosUnreadable = 2,   // a sector could not be read, or the body is short
    kTrdosNoMarker = 3,     // a BASIC or data file without the 80h AAh auto-start marker
    kTrdosSectorCount = 4,  // the sector count does not fit the length
};

// The data of a header row: entry bytes 0 to 12, then the word found after
// the auto-start marker (or what the format keeps there).
using TrdosRecord = std::array<std::uint8_t, kTrdosRecordSize>;

struct TrdosCheck {
    std::uint8_t state = kTrdosGood;
    std::size_t length = 0;  // the bytes the body keeps: a good file is cut to its length
};

// Checks a file's bytes (whole sectors) against its entry, starting from
// `state`; fills record bytes 13 and 14 from the auto-start marker when there
// is one (zero for a BASIC or data file without it).
TrdosCheck CheckTrdosFile(TrdosRecord& record, std::span<const std::uint8_t> content, std::uint8_t state);

// The header row of a file. TRD names lose their trailing blanks; a joined
// print file shows its whole length.
void AddTrdosHeaderRow(TSpectrumFile& doc, const TrdosRecord& record, bool trimName, bool joined);

// Reads one SCL or hobeta body of `sectorCount` sectors after its entry (at
// least 13 bytes) and appends its rows unless the file is deleted.
int ReadTrdosBody(ByteReader& stream, TSpectrumFile& doc, std::span<const std::uint8_t> entry, int sectorCount);

}  // namespace lumenprobe
