// The load sequence shared by the window and the command-line tool: read a
// file, checksum it, load it into an emptied document, refine the rows
// (expansion, screen lengths) and pick the block to show; the document is
// emptied again when the load fails.
#pragma once

#include <optional>
#include <string>

#include "load/LoadDocument.h"
#include "document/ViewRouting.h"

namespace lumenprobe {

struct LoadResult {
    int fileTypeId = 0;     // 0: nothing was loaded
    bool opened = false;    // false: the file could not be read at all
    bool readerRan = false; // a reader for the file's type was tried (it failed when fileTypeId is 0)
    // The row the automatic selection left selected (-1: none), and what the
    // views were given when the last selection was shown. A row chosen before
    // expansion may have moved since; `shown` is what it was then.
    int selectedRow = -1;
    std::optional<ShownBlock> shown;
};

// Loads bytes already in memory (a file or an archive member) under a name.
// The rows slice `bytes`, which they keep alive.
LoadResult LoadBytes(TSpectrumFile& doc, SharedBufferPtr bytes, std::string_view name, const Settings& settings,
                     const LoadFeedback& feedback);
// The same for bytes the caller keeps: they are copied once first.
LoadResult LoadBytes(TSpectrumFile& doc, std::span<const std::uint8_t> bytes, std::string_view name,
                     const Settings& settings, const LoadFeedback& feedback);

// Shown when a load runs out of memory; the load then fails as any other.
extern const char* const kOutOfMemoryMessage;

// Reads the file (never changing it or its attributes) and loads it.
LoadResult LoadFile(TSpectrumFile& doc, const std::string& path, const Settings& settings, const LoadFeedback& feedback);

// The steps after a successful load: the first displayable block for the file
// types that have no tape structure, expansion, screen lengths and the
// automatic screen selection.
void RefineLoadedDocument(TSpectrumFile& doc, int fileTypeId, const Settings& settings, LoadResult& result);

// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, Bytes& bytes);

}  // namespace lumenprobe
