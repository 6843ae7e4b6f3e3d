// Big character files: a table of the defined character codes, then each
// character as a coloured or transparent map of 1 to 4 cells each way.
#pragma once

#include <string>

#include "document/ReaderContext.h"

namespace lumenprobe {

enum ChxStatus : int {
    kChxOk = 0,
    kChxReadError = 1,
    kChxUnexpectedEnd = 2,
    kChxMissingSpace = 3,
    kChxInvalidCharacterHeader = 4,
    kChxWrongVersion = 5,
    kChxMissingHeader = 6,
};
std::string ChxStatusMessage(int status);

// The name of a character's map: the character itself for 33 to 126, else
// its code in brackets ("[32]").
std::string ChxCharacterId(int code);

// Appends the file type rows and one map per defined character. Returns 0 or
// a ChxStatus (maps read before stay) and shows its message when asked to.
int ReadChxFile(ReaderContext& context);

}  // namespace lumenprobe
