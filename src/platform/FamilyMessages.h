// The program family: the table of sibling programs, where each keeps its
// settings, and the data message they exchange. The message is the copy-data
// record as bytes: a 32-bit data word (format in the low half, command in the
// high half), a 32-bit payload size and the payload, all little-endian.
// Nothing here touches a socket; FamilyLink carries the bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "document/ByteReader.h"
#include "document/ViewRouting.h"

namespace lumenprobe {

struct SiblingProgram {
    const char* captionPrefix;  // the name and four blanks: how a member's main window title begins
    const char* registryName;   // gives the key name its settings live under
    const char* role;
    bool takesScreens;          // the viewer sends it the current screen
};

inline constexpr int kSiblingCount = 11;
enum SiblingIndex : int {
    kSiblingDriftmarker = 0,
    kSiblingBrackenspinner = 1,
    kSiblingLumenprobe = 2,
    kSiblingQuillerbright = 3,
    kSiblingFenwright = 4,
    kSiblingHollowquiller = 5,
    kSiblingTallowmeregranges = 6,
    kSiblingQuarrystoner = 7,
    kSiblingHub = 8,
    kSiblingSarnwicket = 9,
    kSiblingPeltrowane = 10,
};
const std::array<SiblingProgram, kSiblingCount>& SiblingPrograms();
bool IsSiblingIndex(int index);

// The caption prefix with its four blanks, and the name without them; empty
// for an index outside the table.
std::string siblingCaptionPrefix(int index);
std::string siblingDisplayName(int index);
// Blanks become "_" and anything but ASCII letters and digits is dropped:
// "Fenwright Second Edition" keeps its settings under Fenwright_Second_Edition.
std::string KeyNameOf(std::string_view registryName);
std::string siblingKeyName(int index);

// Where a member's values live: the family's organisation, the member's key
// name as the application, and the group (none for the program's own "Path",
// "Settings", or "Settings/Bars" for the toolbar positions).
inline constexpr const char* kFamilyOrganisation = "Kalvenhart";
enum SettingsKind : int { kSettingsNone = 0, kSettingsValues = 1, kSettingsBars = 2 };
struct SiblingSettingsPath {
    std::string organisation;
    std::string application;
    std::string group;
};
SiblingSettingsPath siblingKeyPath(int index, int settingsKind);

// ---------------------------------------------------------------- messages

enum SiblingFormat : std::uint16_t {
    kFormatText = 0,
    kFormatBinary = 1,
    kFormatTextAndBinary = 2,
};
enum SiblingCommand : std::uint16_t {
    kCommandOpen = 0,          // text: a file name, or archive "|" member
    kCommandBlock = 1,         // text: a row text; binary: the block's bytes
    kCommandClearViews = 2,
    kCommandIgnored = 3,       // decoded, not acted on
    kCommandFollowUpBlock = 4, // belongs to the block sent just before
    kCommandNumeric = 5,       // the format half carries a 16-bit value
};
// Commands from this one on are neither decoded nor acted on.
inline constexpr std::uint16_t kFirstUndecodedCommand = 6;

inline constexpr std::size_t kSiblingHeaderBytes = 8;
// Far above any block a tape or snapshot holds; a larger size is taken as
// damage and the connection dropped before a byte of it is read.
inline constexpr std::uint32_t kMaxSiblingPayloadBytes = 16u << 20;
// The receiver answers each handled record with these bytes (32-bit 1), so
// the sender knows it was taken; what the answer says is not examined.
inline constexpr std::size_t kSiblingReplyBytes = 4;
Bytes SiblingReply();

struct SiblingRecord {
    std::uint32_t dataWord = 0;
    Bytes payload;

    std::uint16_t Format() const { return std::uint16_t(dataWord & 0xFFFF); }
    std::uint16_t Command() const { return std::uint16_t(dataWord >> 16); }
};
constexpr std::uint32_t SiblingDataWord(std::uint16_t format, std::uint16_t command)
{
    return std::uint32_t(command) << 16 | format;
}

// Format 2: the text's length as 4 bytes, the text, then the bytes (none
// when there are none).
Bytes BuildSiblingPayload(std::string_view text, std::span<const std::uint8_t> data);
// A block (command 1) or a further block belonging to it (command 4).
SiblingRecord MakeBlockRecord(std::string_view rowText, std::span<const std::uint8_t> data, bool isFollowUp);
// Command 0, the name as text.
SiblingRecord MakeOpenRecord(std::string_view fileName);

// The record as it travels: data word, size, payload.
Bytes EncodeSiblingFrame(const SiblingRecord& record);

// The first frame of bytes received so far on a connection.
enum class FrameStatus { Incomplete, Complete, TooLarge };
struct FrameParse {
    FrameStatus status = FrameStatus::Incomplete;
    std::size_t frameBytes = 0;  // header and payload, when complete
    SiblingRecord record;        // when complete
};
FrameParse ParseSiblingFrame(std::span<const std::uint8_t> received,
                             std::uint32_t maxPayloadBytes = kMaxSiblingPayloadBytes);
// Exactly one frame: nothing for a short header, a size beyond the bytes
// given, bytes after the payload or a payload above the limit.
std::optional<SiblingRecord> DecodeSiblingFrame(std::span<const std::uint8_t> frame);

struct DecodedSiblingMessage {
    int command = 0;
    // Commands 0 to 4 whose format could be read; false leaves text and data empty.
    bool decoded = false;
    std::string text;  // bytes as sent: a file name as the file system has it, a row text in Latin-1
    Bytes data;
    std::uint16_t value = 0;  // command 5
};
// The command always; for commands 0 to 4 the text and the binary part by the
// format (0 text, 1 binary, 2 both; others nothing, as is a format-2 text
// length beyond the payload); for command 5 the value.
DecodedSiblingMessage decodeSiblingMessage(const SiblingRecord& record);

// A block another program sent (command 1) as the views take it: kind,
// Address, Skip and Expand from its row text; a screen of 6976 or a hi-colour
// screen of 12352 bytes carries its palette in the last 64; a picture's type
// and a character map's size from the row's values. Nothing when the row's
// values cannot be scanned (the views are then cleared).
std::optional<BlockView> ReceivedBlockView(std::string_view rowText, std::span<const std::uint8_t> data);

}  // namespace lumenprobe
