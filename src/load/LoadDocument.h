// The loading dispatch: from a file's type (refined by content or size) to the
// one reader that fills the document.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "document/ReaderContext.h"

namespace lumenprobe {

// The CRC text of the file description rows: 8 hex digits, empty for 0.
std::string WholeFileCrcText(std::uint32_t crc);

// The type a file of that name and content is read as (Warajevo for TAP files
// with a Warajevo header, DISCiPLE/+D for 819200-byte DSK files).
int RefineFileType(int fileTypeId, std::span<const std::uint8_t> bytes);

// Loads the bytes into the document with the reader of the file's type.
// Returns the file type id, 0 on failure (with the reader's message shown).
// readerRan tells whether the type had a reader at all.
int LoadDocument(TSpectrumFile& doc, std::span<const std::uint8_t> bytes, std::string_view fileName, std::uint32_t crc,
                 const Settings& settings, const LoadFeedback& feedback, bool* readerRan = nullptr);

// True when files of this type have a reader.
bool HasReader(int fileTypeId);

}  // namespace lumenprobe
