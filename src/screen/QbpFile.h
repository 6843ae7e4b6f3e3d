// The readers of QBP pictures and QBM maps. A QBP file is kept whole as one
// picture block (parsed only when shown); a QBM map is parsed at load and
// listed as its base picture, then a position row and a picture block for
// each map element.
#pragma once

#include "document/ReaderContext.h"

namespace lumenprobe {

// File type "Quillerbright pictures (*.qbp)": returns a QbpStatus
// (kQbpReadError when fewer bytes than the file's size arrive).
int ReadQbpFile(ReaderContext& context);

// File type "Quillerbright map (*.qbm)": returns a QbmStatus.
int ReadQbmFile(ReaderContext& context);

}  // namespace lumenprobe
