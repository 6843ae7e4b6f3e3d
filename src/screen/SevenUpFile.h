// SevenUp pictures: a header, then per frame a coloured character map and,
// for masked sprites, a transparent map of the same size.
#pragma once

#include <string>

#include "document/ReaderContext.h"

namespace lumenprobe {

enum SevStatus : int {
    kSevOk = 0,
    kSevReadError = 1,
    kSevUnexpectedEnd = 2,
    kSevWrongVersion = 3,
    kSevIllegalHeader = 4,
    kSevMissingHeader = 5,
};
std::string SevStatusMessage(int status);

// Appends the image format row and the maps of every frame. The file type
// rows are the caller's. Returns 0 or a SevStatus (blocks of earlier frames
// stay) and shows its message when asked to.
int ReadSevFile(ReaderContext& context);

}  // namespace lumenprobe
