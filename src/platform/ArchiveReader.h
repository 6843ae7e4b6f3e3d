// Members of compressed archives, through libarchive: the list the member
// chooser offers and one member extracted into memory. Nothing is ever
// written to disk, so a member's name never becomes a path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/ByteReader.h"
#include "load/LoadSequence.h"

namespace lumenprobe {

// No Spectrum file comes near this; a member that inflates beyond it is
// refused rather than filling memory.
inline constexpr std::uint64_t kMaxMemberBytes = 64ull << 20;
// What one listing or extraction inflates at most to pass over or checksum
// members, and how many entries it looks at: a stream of countless or huge
// entries ends the scan instead of holding the program.
inline constexpr std::uint64_t kMaxScanBytes = 1ull << 30;
inline constexpr std::size_t kMaxScanEntries = 500000;

inline constexpr const char* kNoCompressedFileMessage = "No compressed file found!";

struct ArchiveMember {
    std::string name;                      // path inside the archive as stored, "/" between folders
    std::optional<std::uint64_t> size;     // unpacked size, when known
    int fileTypeId = 0;                    // the type its name selects
    std::string typeText;                  // that type's description ("Simple tape files")
    std::optional<std::int64_t> modified;  // seconds since 1970 (UTC)
    std::string attributes;                // "RHSA", "." for each flag not set
    std::optional<std::uint32_t> crc;      // CRC-32 of the unpacked bytes, when they were read
};

enum class ListStatus {
    Listed = 0,     // at least one member
    Password = 2,   // a wanted member or the directory is encrypted
    NoMembers = 3,  // none wanted, not an archive, or unreadable
};

struct ArchiveListing {
    ListStatus status = ListStatus::NoMembers;
    std::vector<ArchiveMember> members;
};

// True for the names opened as archives: the archive types of the file-type
// table and the further types libarchive reads (7z, xz, zst, cpio, iso ...).
bool IsArchiveFileName(std::string_view fileName);
// The extensions of those further types, without the dot.
const std::vector<std::string>& ExtraArchiveExtensions();

// The members the chooser offers: those with the extension of a Spectrum file
// type (character sets and fonts included), except plain texts (TXT, ASC).
bool IsOfferedMemberName(std::string_view memberName);

// Every regular member whose name `wanted` accepts, in archive order; of
// members sharing a name only the first, the one extraction finds. A damaged
// archive lists nothing.
ArchiveListing ListArchiveMembers(const std::string& archivePath,
                                  const std::function<bool(std::string_view)>& wanted);
// The chooser's list: offered members sorted by path and name (ignoring
// case). A name that is not an archive's lists nothing.
ArchiveListing ListOfferedMembers(const std::string& archivePath);

// The member's entry: name, size, type, time, attributes and CRC joined by TAB
// (time as "YYYY-MM-DD hh:mm" in local time; unknown fields empty).
std::string MemberEntryText(const ArchiveMember& member);

enum class ExtractStatus {
    Extracted = 0,
    Password = 1,  // the member is encrypted
    Failed = 2,    // not found, empty, too large or damaged (see `problem`)
};

struct ExtractedMember {
    ExtractStatus status = ExtractStatus::Failed;
    Bytes bytes;
    std::string problem;  // why it failed, for the command-line tool
};

// The first regular member named exactly `memberName` (no wildcards), into
// memory, at most kMaxMemberBytes.
ExtractedMember ExtractArchiveMember(const std::string& archivePath, std::string_view memberName);

struct ArchiveLoadResult {
    ExtractStatus extract = ExtractStatus::Failed;
    std::string problem;
    LoadResult load;  // untouched (and the document too) when extraction failed
};

// Extracts the member and loads it under its own name, so its extension
// selects the reader and the file rows give its own size and CRC.
ArchiveLoadResult LoadArchiveMember(TSpectrumFile& doc, const std::string& archivePath, std::string_view memberName,
                                    const Settings& settings, const LoadFeedback& feedback);

}  // namespace lumenprobe
