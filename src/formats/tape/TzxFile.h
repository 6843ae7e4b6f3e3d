// TZX tape images: a signature and version, then typed blocks of tape signal,
// control flow and description, read into rows one block after another.
#pragma once

#include "document/ReaderContext.h"
#include "formats/tape/TzxTables.h"

namespace lumenprobe {

// Reads the whole file; with "ImplodeTZXGroups" on, each outermost group of
// blocks becomes one meta block. Returns 0 or a TzxStatus.
int ReadTzxFile(ReaderContext& context);

}  // namespace lumenprobe
