// Picture files stored whole as one picture block (BMP, GIF, JPEG, PNG; the
// content is decoded only when shown), and SevenUp pictures read into maps.
#pragma once

#include <string>

#include "document/ReaderContext.h"

namespace lumenprobe {

enum PictureFileStatus : int {
    kPictureOk = 0,
    kPictureReadError = 1,
    kPictureSevFailed = 3,  // the SevenUp reader showed its own message
};

// Appends the file type rows and the picture block, or, for a SevenUp file,
// what its reader adds. Returns 0 or a PictureFileStatus.
int ReadPictureFile(ReaderContext& context);

}  // namespace lumenprobe
