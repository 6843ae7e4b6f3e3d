// SZX snapshots: an 8-byte file header and a chain of tagged blocks (machine
// state, RAM pages, attached interfaces and media), many of them optionally
// zlib-compressed. Machine state becomes information rows, memory RAM page
// blocks and the memory the processor sees one "Standard data" block.
#pragma once

#include <string>

#include "document/ReaderContext.h"

namespace lumenprobe {

enum SzxStatus : int {
    kSzxOk = 0,
    kSzxFailed = 1,        // a malformed file; the load ends without a message
    kSzxInflateError = 2,  // a compressed part is not a sound zlib stream
};
std::string SzxStatusMessage(int status);

int ReadSzxFile(ReaderContext& context);

}  // namespace lumenprobe
