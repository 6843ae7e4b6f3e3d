// Plain text files and the word-processor documents of the editors: the whole
// file goes into one block that the Text view can show.
#pragma once

#include <string>

#include "document/ReaderContext.h"

namespace lumenprobe {

enum TextFileStatus : int {
    kTextOk = 0,
    kTextReadError = 1,  // the file could not be read whole
};
std::string TextFileStatusMessage(int status);

// Appends the file description rows and one block holding the whole file; its
// kind follows the file type (text, FWD, FWL or FWE). Returns 0 or a
// TextFileStatus and shows its message when asked to.
int ReadTextDocument(ReaderContext& context);

}  // namespace lumenprobe
