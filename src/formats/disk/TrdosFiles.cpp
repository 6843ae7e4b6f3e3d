/*
 * Grades and shows TR-DOS files for the formats that share this catalogue entry. CheckTrdosFile
 * compares a file's whole sectors with the length its entry gives, copies the auto-start word into
 * the record and grades the file. AddTrdosHeaderRow turns the checked record into one header row,
 * chosen by the type byte. ReadTrdosBody runs these two for a body that follows its entry, then
 * adds the body. The check must fill the record before the row is built, because the row reads
 * bytes 13 and 14 as the check left them.
 */
#include "formats/disk/TrdosFiles.h"

#include <algorithm>

namespace lumenprobe {

namespace {

// Offsets in the entry and record: the type byte, then two little-endian words whose meaning
// depends on the type.
constexpr std::size_t kTypeAt = 8;
constexpr std::size_t kParam1At = 9;
constexpr std::size_t kParam2At = 11;
constexpr std::size_t kLineAt = 13;  // in the record
constexpr std::size_t kEntryBytesInRecord = 13;
constexpr std::uint8_t kMarker[] = {0x80, 0xAA};
constexpr std::size_t kMarkerLength = 4;  // 80h, AAh and the word after them

// Little-endian word at `at`; the caller keeps at + 1 inside the span.
unsigned Word(std::span<const std::uint8_t> bytes, std::size_t at) { return bytes[at] | unsigned(bytes[at + 1]) << 8; }

// Rounds up to whole sectors: 6912 bytes need 27 sectors, 6913 need 28.
std::size_t SectorsFor(std::size_t bytes) { return (bytes + kTrdosSectorSize - 1) / kTrdosSectorSize; }

std::string TypeText(std::uint8_t type)
{
    // '#', digits and capitals are shown quoted as the letter; any other byte is shown as '#' and
    // its decimal value, so 7Fh becomes #127.
    const bool plain = type == '#' || (type >= '0' && type <= '9') || (type >= 'A' && type <= 'Z');
    return plain ? "\"" + std::string(1, char(type)) + "\"" : "#" + std::to_string(type);
}

}  // namespace

TrdosCheck CheckTrdosFile(TrdosRecord& record, std::span<const std::uint8_t> content, std::uint8_t state)
{
    const std::uint8_t type = record[kTypeAt];
    // A BASIC file's length is in the first word; every other type's length is in the second.
    const std::size_t length = Word(record, type == 'B' ? kParam1At : kParam2At);
    const std::size_t sectorsRead = content.size() / kTrdosSectorSize;
    // Keeps the first fault only: once the state is not good, later causes leave it unchanged.
    auto damage = [&](std::uint8_t why) {
        if (state == kTrdosGood) state = why;
    };
    if (type == 'B' || type == 'D') {
        // The marker must lie wholly within the bytes read. A 500-byte BASIC file needs 504 bytes,
        // or two sectors, so a third sector makes it a sector-count fault.
        const bool marked =
            content.size() >= length + kMarkerLength && content[length] == kMarker[0] && content[length + 1] == kMarker[1];
        if (marked) {
            // The word after the marker is the auto-start line (or the array's
            // name), whether or not the file carries more sectors after it.
            record[kLineAt] = content[length + 2];
            record[kLineAt + 1] = content[length + 3];
            if (SectorsFor(length + kMarkerLength) != sectorsRead) damage(kTrdosSectorCount);
        } else {
            record[kLineAt] = record[kLineAt + 1] = 0;
            damage(kTrdosNoMarker);
        }
    } else if (SectorsFor(length) != sectorsRead) {
        damage(kTrdosSectorCount);
    }
    // A file in any bad state keeps all its sectors. Only a good file is cut to its length, and it
    // turns unreadable when its sectors hold fewer bytes than that length.
    TrdosCheck check{state, content.size()};
    if (check.state == kTrdosGood) {
        if (content.size() < length)
            check.state = kTrdosUnreadable;
        else
            check.length = length;
    }
    return check;
}

void AddTrdosHeaderRow(TSpectrumFile& doc, const TrdosRecord& record, bool trimName, bool joined)
{
    const std::span<const std::uint8_t> bytes(record);
    const std::string name = trimName ? TrimmedName(bytes.first(kTrdosNameLength))
                                      : std::string(bytes.begin(), bytes.begin() + kTrdosNameLength);
    const int param1 = int(Word(record, kParam1At));
    const int param2 = int(Word(record, kParam2At));
    // The auto-start line or array word, read little-endian from record bytes 13 and 14.
    const int word13 = int(Word(record, kLineAt));
    auto add = [&](int kind, Args args) {
        doc.AddBlock(kind, args, false, -1, std::int64_t(kTrdosRecordSize), Bytes(record.begin(), record.end()));
    };
    const std::uint8_t type = record[kTypeAt];
    // The low five bits of byte 14 pick the array letter, made lowercase by setting 60h: 81h gives
    // "a()" and C2h gives "b$()".
    const int letter = record[kLineAt + 1] & 0x1F;
    const std::string arrayName(1, char(letter | 0x60));
    switch (type) {
    case 'B':
        // The line header is used only when an auto-start line was found; its last figure is the
        // first word less the second, never below zero.
        if (word13 != 0)
            add(trdprogramlineheader, {name, word13, param2, std::max(0, param1 - param2)});
        else
            add(trdprogramheader, {name, param2, std::max(0, param1 - param2)});
        return;
    case 'C':
        // Exactly 6912 bytes at 16384 is shown as a screen; anything else is plain code.
        if (param1 == 16384 && param2 == 6912)
            add(trdscreensheader, {name});
        else
            add(trdbyteheader, {name, param1, param2});
        return;
    case 'D':
        // Byte 14 needs bit 7 set and a letter from 1 to 26, or the entry drops to the custom row
        // below. Below C0h it is a numeric array; from C0h up it is a string array.
        if (letter >= 1 && letter <= 26 && record[kLineAt + 1] >= 0x80) {
            if (record[kLineAt + 1] < 0xC0)
                add(trdnumheader, {name, arrayName + "()", param2});
            else
                add(trdalphaheader, {name, arrayName + "$()", param2});
            return;
        }
        break;
    case '#': {
        // The part number is the low byte of the first word.
        const int part = record[kParam1At];
        // A joined file keeps bits 16 to 23 of its length in byte 13.
        const int length = joined ? record[kLineAt] * 65536 + param2 : param2;
        // A joined length with byte 13 at 1 and a second word of 1000h is 65536 + 4096 = 69632.
        // Part 0 with a zero high byte and more than 4096 bytes is labelled Connected instead of
        // numbered.
        if (part == 0 && record[kParam1At + 1] == 0 && param2 > 4096)
            add(trdprintheader, {name, "Connected", length});
        else
            add(trdprintheader, {name, std::to_string(part), length});
        return;
    }
    default:
        break;
    }
    // Types with no row of their own, and data entries without a valid array byte, show the type,
    // both words and the auto-start word, or "none" when it is zero.
    add(trdcustomheader, {name, TypeText(type), param2, param1, word13 == 0 ? std::string("none") : std::to_string(word13)});
}

int ReadTrdosBody(ByteReader& stream, TSpectrumFile& doc, std::span<const std::uint8_t> entry, int sectorCount)
{
    // Whole sectors are taken even for a deleted file, so the stream is left at whatever follows
    // the body.
    auto body = stream.span(std::size_t(sectorCount) * kTrdosSectorSize);
    if (!body) return kDiskBadFileBody;
    TrdosRecord record{};
    // Only bytes 0 to 12 are copied; bytes 13 and 14 start at zero until the check sets them.
    std::copy_n(entry.begin(), kEntryBytesInRecord, record.begin());
    const TrdosCheck check = CheckTrdosFile(record, *body, kTrdosGood);
    if (record[0] != kTrdosDeletedMark) {
        AddTrdosHeaderRow(doc, record, false, false);
        // The body shown is cut to check.length, which is the full run of sectors unless the file
        // is good.
        AddDiskBody(doc, doc.Share(body->first(check.length)), check.state == kTrdosGood);
    }
    return kDiskOk;
}

}  // namespace lumenprobe
