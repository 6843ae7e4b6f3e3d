// SCR and MLT screen files: headerless dumps of display memory, told apart
// only by their size (and MLT by its file type), and the screen image that
// "Save screen as" writes back in the same layouts.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "document/ByteReader.h"
#include "document/ReaderContext.h"
#include "document/SpectrumFile.h"
#include "screen/ScreenBuffer.h"

namespace lumenprobe {

enum ScreenFileStatus : int {
    kScreenFileOk = 0,
    kScreenFileInternalError = 1,
    kScreenFileReadError = 4,
    kScreenFileUnknownSize = 6,
};
std::string ScreenFileStatusMessage(int status);

// Adds the file description rows, then the blocks of the first size-table row
// that matches the file's size and type. The stream must hold exactly the
// file's bytes from its position on.
int readScreenFile(TSpectrumFile& doc, ByteReader& stream, bool isMlt, std::int64_t fileSize,
                   const std::string& crcText);

// The readers of file types "Screen files (*.scr)" and "Timex Screen files (*.mlt)".
int ReadScrFile(ReaderContext& context);
int ReadMltFile(ReaderContext& context);

// Writes the buffer's screen image: pixels and the attributes in use to
// screenStream, the ULAplus palette (modes 2 and 4) to paletteStream; with
// one stream for both, the screen file layout. False for mode 0 or when a
// stream does not take every byte.
bool writeScreenImage(const ScreenBuffer& buffer, std::ostream& screenStream, std::ostream& paletteStream);

}  // namespace lumenprobe
