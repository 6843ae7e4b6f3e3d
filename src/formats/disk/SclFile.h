// SCL archives of TR-DOS files: "SINCLAIR", a file count, 14-byte catalogue
// entries, then the bodies in catalogue order.
#pragma once

#include "document/ReaderContext.h"

namespace lumenprobe {

int ReadSclFile(ReaderContext& context);

}  // namespace lumenprobe
