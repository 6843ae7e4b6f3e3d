// BASIC written as text (.bas) and the code and data files of the BASIC
// editors (.bsc, .bsd): each becomes a program header block and a data block
// as they would stand on tape.
#pragma once

#include <string>

#include "document/ReaderContext.h"

namespace lumenprobe {

enum BasinStatus : int {
    kBasinOk = 0,
    kBasinUnexpectedEnd = 1,
    kBasinReadError = 2,
    kBasinLengthMismatch = 3,
    kBasinNotArray = 4,
    kBasinCompileError = 5,  // the message says what went wrong
};
std::string BasinStatusMessage(int status);

// Compiles the text (a file that starts with a +3 disk header holds a stored
// program and is read as one) and appends the file description rows, the
// header and the data block. Nothing compiled adds no blocks.
int ReadBasText(ReaderContext& context);
// A 17-byte header and its data.
int ReadBasinCode(ReaderContext& context);
// As ReadBasinCode, for headers of number or character arrays only.
int ReadBasinData(ReaderContext& context);

}  // namespace lumenprobe
