// Warajevo tape images (.tap, .tapw): a doubly linked chain of block records
// holding plain tape blocks, compressed tape blocks and compressed tone
// samples of the signal.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "document/ByteReader.h"
#include "document/ReaderContext.h"

namespace lumenprobe {

enum WarajevoStatus : int {
    kWarajevoOk = 0,
    kWarajevoBadHeader = 1,
    kWarajevoBadOffset = 2,      // a block offset outside the file
    kWarajevoChainLoops = 3,     // a block offset met before
    kWarajevoTruncated = 4,
    kWarajevoBadCompression = 5,
};

// Expands compressed block data: `compressed` holds the C bytes of the block,
// the first controlLength + 1 of them the control bits. The result is always
// outputLength bytes (zero where the input ran out first); nothing when a
// back-reference points before the output or at bytes not yet written.
std::optional<Bytes> DecompressWarajevo(std::span<const std::uint8_t> compressed, std::size_t controlLength,
                                        std::size_t outputLength);

// Tone samples show as direct recordings when "PZXCompatibilityMode" is set.
// Shows no message: a failure fails the load silently.
int ReadWarajevoFile(ReaderContext& context);

}  // namespace lumenprobe
