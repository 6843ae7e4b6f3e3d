// The load sequence shared by the window and the command-line tool: read a
// file, checksum it, load it into an emptied document, and empty the document
// again when the load fails.
#pragma once

#include <string>

#include "document/LoadDocument.h"

namespace lumenprobe {

struct LoadResult {
    int fileTypeId = 0;     // 0: nothing was loaded
    bool opened = false;    // false: the file could not be read at all
};

// Loads bytes already in memory (a file or an archive member) under a name.
LoadResult LoadBytes(TSpectrumFile& doc, std::span<const std::uint8_t> bytes, std::string_view name,
                     const Settings& settings, const LoadFeedback& feedback);

// Reads the file (never changing it or its attributes) and loads it.
LoadResult LoadFile(TSpectrumFile& doc, const std::string& path, const Settings& settings, const LoadFeedback& feedback);

// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, Bytes& bytes);

}  // namespace lumenprobe
