// TAP and BLK tape images, and the classification of one Spectrum tape block
// into rows that the other tape readers share.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "document/ByteReader.h"
#include "document/ReaderContext.h"
#include "document/SpectrumFile.h"

namespace lumenprobe {

// Status codes of the tape readers and their messages.
enum TapeStatus : int {
    kTapeOk = 0,
    kTapeInvalidBlockType = 1,
    kTapeInvalidHeaderLength = 2,
    kTapeFileWriteError = 3,
    kTapeInvalidBlockLength = 4,
    kTapeInternalError = 5,
};
std::string TapeStatusMessage(int status);

// One record as it stands on tape: flag byte, body and stored checksum, or a
// fragment of 0 or 1 bytes.
struct TapeRecord {
    std::uint8_t flag = 0;
    std::span<const std::uint8_t> body;  // in the stream; without flag and checksum (a fragment: its 0 or 1 bytes)
    std::uint8_t checksum = 0;
    bool fragment = false;
};

// Reads a length field of `lengthWidth` bytes (2 or 3) and the record after it.
std::optional<TapeRecord> ReadTapeRecord(ByteReader& stream, unsigned lengthWidth);

// XOR of the flag and all body bytes.
std::uint8_t TapeChecksum(std::uint8_t flag, std::span<const std::uint8_t> body);

// Appends the row of one tape block (header, body, custom or broken block).
void AddTapeBlock(TSpectrumFile& doc, std::uint8_t flag, BlockData body, bool checksumOk, std::uint8_t storedChecksum,
                  std::int64_t pause);

// The name of a tape header: its 10 bytes less trailing blanks and control characters.
std::string TapeHeaderName(std::span<const std::uint8_t> header);

int ReadTapFile(ReaderContext& context);

}  // namespace lumenprobe
