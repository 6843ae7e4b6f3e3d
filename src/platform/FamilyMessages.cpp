/*
 * Builds and reads the messages exchanged with the sibling programs, using little-endian 32-bit
 * words throughout. A fixed table gives each program's caption, display name and settings key.
 * Outgoing records, for a block or for opening a file, pair a data word with a payload, and
 * EncodeSiblingFrame prefixes them with that word and the payload length. Incoming bytes go
 * through ParseSiblingFrame or DecodeSiblingFrame, then decodeSiblingMessage splits the payload by
 * format. ReceivedBlockView turns a received block's row text and bytes into a BlockView.
 */
#include "platform/FamilyMessages.h"

#include <algorithm>

#include "document/BlockTypes.h"
#include "document/SpectrumFile.h"

namespace lumenprobe {

namespace {

// Least significant byte first: 0x01020304 is appended as 04 03 02 01.
void PutU32(Bytes& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}

constexpr std::size_t kPaletteBytes = 64;

}  // namespace

const std::array<SiblingProgram, kSiblingCount>& SiblingPrograms()
{
    // Each caption prefix carries trailing spaces, which siblingDisplayName trims off.
    static const std::array<SiblingProgram, kSiblingCount> table = {{
        {"Driftmarker    ", "Driftmarker", "file explorer", false},
        {"Brackenspinner    ", "Brackenspinner", "tape block editor", true},
        {"Lumenprobe    ", "Lumenprobe", "this viewer", false},
        {"Quillerbright    ", "Quillerbright", "paint program", true},
        {"Fenwright    ", "Fenwright Second Edition", "text and document editor", true},
        {"Hollowquiller    ", "Hollowquiller", "favourites manager", false},
        {"Tallowmeregranges    ", "Tallowmeregranges", "game statistics", false},
        {"Quarrystoner    ", "Quarrystoner", "assembler", false},
        {"Kalvenhart Central    ", "Hubbenfold", "hub program that can host the others", false},
        {"Sarnwicket    ", "Sarnwicket", "font editor", false},
        {"Peltrowane    ", "Peltrowane", "second font and image editor", false},
    }};
    return table;
}

// Every lookup by index goes through this check, so an index out of range gives an empty string
// instead of indexing the table.
bool IsSiblingIndex(int index) { return index >= 0 && index < kSiblingCount; }

std::string siblingCaptionPrefix(int index)
{
    return IsSiblingIndex(index) ? SiblingPrograms()[std::size_t(index)].captionPrefix : "";
}

std::string siblingDisplayName(int index)
{
    std::string name = siblingCaptionPrefix(index);
    // For an empty prefix find_last_not_of gives npos, and npos + 1 wraps to 0, so erase leaves
    // the name empty.
    name.erase(name.find_last_not_of(' ') + 1);
    return name;
}

// Spaces become '_', ASCII letters and digits are kept, and every other character is dropped: "Ab
// Cd-1" gives "Ab_Cd1".
std::string KeyNameOf(std::string_view registryName)
{
    std::string key;
    for (const char c : registryName) {
        if (c == ' ')
            key += '_';
        else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            key += c;
    }
    return key;
}

std::string siblingKeyName(int index)
{
    return IsSiblingIndex(index) ? KeyNameOf(SiblingPrograms()[std::size_t(index)].registryName) : "";
}

SiblingSettingsPath siblingKeyPath(int index, int settingsKind)
{
    SiblingSettingsPath path{kFamilyOrganisation, siblingKeyName(index), {}};
    // Any other settingsKind leaves the group empty.
    if (settingsKind == kSettingsValues) path.group = "Settings";
    if (settingsKind == kSettingsBars) path.group = "Settings/Bars";
    return path;
}

Bytes SiblingReply()
{
    Bytes reply;
    // The reply is the four bytes 01 00 00 00.
    PutU32(reply, 1);
    return reply;
}

// The layout is the text length as a 32-bit word, then the text, then the data. Text "AB" with
// data {09} gives 02 00 00 00 41 42 09. The data has no length of its own; it runs to the end of
// the payload.
Bytes BuildSiblingPayload(std::string_view text, std::span<const std::uint8_t> data)
{
    Bytes payload;
    payload.reserve(4 + text.size() + data.size());
    PutU32(payload, std::uint32_t(text.size()));
    payload.insert(payload.end(), text.begin(), text.end());
    payload.insert(payload.end(), data.begin(), data.end());
    return payload;
}

SiblingRecord MakeBlockRecord(std::string_view rowText, std::span<const std::uint8_t> data, bool isFollowUp)
{
    // A follow-up block uses its own command but has the same payload layout.
    return {SiblingDataWord(kFormatTextAndBinary, isFollowUp ? kCommandFollowUpBlock : kCommandBlock),
            BuildSiblingPayload(rowText, data)};
}

SiblingRecord MakeOpenRecord(std::string_view fileName)
{
    // The file name is sent as bare bytes, with no length prefix and no terminator.
    return {SiblingDataWord(kFormatText, kCommandOpen), Bytes(fileName.begin(), fileName.end())};
}

// The frame header is the data word, then the payload length, each as a 32-bit word, followed by
// the payload.
Bytes EncodeSiblingFrame(const SiblingRecord& record)
{
    Bytes frame;
    frame.reserve(kSiblingHeaderBytes + record.payload.size());
    PutU32(frame, record.dataWord);
    PutU32(frame, std::uint32_t(record.payload.size()));
    frame.insert(frame.end(), record.payload.begin(), record.payload.end());
    return frame;
}

FrameParse ParseSiblingFrame(std::span<const std::uint8_t> received, std::uint32_t maxPayloadBytes)
{
    FrameParse parse;
    ByteReader r(received);
    const auto dataWord = r.u32le();
    const auto size = r.u32le();
    // With fewer bytes than the header, the status is left at its default.
    if (!dataWord || !size) return parse;
    // The size is refused before the payload is checked, so an oversized header is rejected
    // without waiting for its bytes.
    if (*size > maxPayloadBytes) {
        parse.status = FrameStatus::TooLarge;
        return parse;
    }
    // A payload not yet fully received also leaves the status at its default. Bytes after the
    // frame are ignored, and frameBytes tells the caller how many belong to this frame.
    const auto payload = r.span(*size);
    if (!payload) return parse;
    parse.status = FrameStatus::Complete;
    parse.frameBytes = kSiblingHeaderBytes + *size;
    parse.record.dataWord = *dataWord;
    parse.record.payload.assign(payload->begin(), payload->end());
    return parse;
}

std::optional<SiblingRecord> DecodeSiblingFrame(std::span<const std::uint8_t> frame)
{
    FrameParse parse = ParseSiblingFrame(frame);
    // Unlike ParseSiblingFrame, this requires the span to hold exactly one frame, with no bytes
    // left over.
    if (parse.status != FrameStatus::Complete || parse.frameBytes != frame.size()) return std::nullopt;
    return std::move(parse.record);
}

DecodedSiblingMessage decodeSiblingMessage(const SiblingRecord& record)
{
    DecodedSiblingMessage m;
    m.command = record.Command();
    // A numeric message carries its value in the format field and has no payload to decode.
    if (m.command == kCommandNumeric) {
        m.value = record.Format();
        return m;
    }
    // Commands from kFirstUndecodedCommand on are returned with only their command, and decoded
    // stays false.
    if (m.command >= kFirstUndecodedCommand) return m;
    const std::span<const std::uint8_t> payload = record.payload;
    switch (record.Format()) {
    case kFormatText:
        m.text.assign(payload.begin(), payload.end());
        m.decoded = true;
        break;
    case kFormatBinary:
        m.data.assign(payload.begin(), payload.end());
        m.decoded = true;
        break;
    case kFormatTextAndBinary: {
        ByteReader r(payload);
        const auto length = r.u32le();
        if (!length) break;
        const auto text = r.span(*length);
        // A text said to run past the payload gives neither part.
        if (!text) break;
        m.text.assign(text->begin(), text->end());
        // Whatever follows the text is the binary part, and it may be empty.
        m.data.assign(r.rest().begin(), r.rest().end());
        m.decoded = true;
        break;
    }
    // An unknown format leaves decoded false.
    default: break;
    }
    return m;
}

std::optional<BlockView> ReceivedBlockView(std::string_view rowText, std::span<const std::uint8_t> data)
{
    // The row text is parsed by a one-row file of its own, which supplies the block kind, its
    // values and the address, skip and expand settings of row 0.
    TSpectrumFile row;
    row.AddRowText(rowText, {});
    int kind = 0;
    std::vector<std::string> values;
    if (!row.GetValues(0, kind, values)) return std::nullopt;
    auto valueAsInt = [&values](std::size_t i) {
        // A missing or unparsable value gives 0, and larger numbers are clamped to the int range.
        return i < values.size() ? int(std::clamp<std::int64_t>(ParseInteger(values[i]).value_or(0), INT32_MIN,
                                                                 INT32_MAX))
                                 : 0;
    };

    ShowBlockArgs a;
    a.kind = kind;
    a.address = row.GetAddress(0, false);
    a.skip = row.GetSkip(0);
    a.expand = row.GetExpand(0);
    // A screen sent with its ULAplus palette carries it after the screen bytes.
    auto splitPalette = [&data, &a](std::size_t screenBytes) {
        // The palette is split off only when the data is exactly the screen plus 64 bytes. One
        // kScreenBytes + 64 bytes long is divided in two; any other length is shown whole.
        if (data.size() != screenBytes + kPaletteBytes) return;
        UlaPlusPalette palette;
        std::copy_n(data.begin() + std::ptrdiff_t(screenBytes), kPaletteBytes, palette.begin());
        a.palette = palette;
        // This shortens the function's own `data` span, which is captured by reference, so a.data
        // below sees only the screen.
        data = data.first(screenBytes);
    };
    switch (kind) {
    case screensblock: splitPalette(kScreenBytes); break;
    case timexhicolorscreensblock: splitPalette(kHiColourScreenBytes); break;
    case tzxpictureblock: {
        // Only the five types a program sends pictures as; compared exactly.
        const int type = PictureTypeOfName(values.size() > 1 ? values[1] : std::string(), false);
        // The type name is matched exactly, not loosely. Any type outside 1 to 5 becomes 0.
        a.pictureType = type >= 1 && type <= 5 ? type : 0;
        break;
    }
    case colouredcharmap:
    case transparentcharmap:
        // Column count from value 1 and row count from value 2; if either is missing it becomes 0.
        a.charColumns = valueAsInt(1);
        a.charRows = valueAsInt(2);
        a.transparent = kind == transparentcharmap;
        break;
    default: break;
    }
    a.data = data;
    a.length = std::int64_t(data.size());
    return BuildBlockView(a);
}

}  // namespace lumenprobe
