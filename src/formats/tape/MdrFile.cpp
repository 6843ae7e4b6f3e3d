#include "formats/tape/MdrFile.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

#include "document/FileTypes.h"

namespace lumenprobe {

namespace {

// Layout of one sector: a sector header, a record descriptor and the record.
constexpr std::size_t kHeaderFlag = 0;
constexpr std::size_t kCartridgeName = 4;
constexpr std::size_t kHeaderChecksum = 14;
constexpr std::size_t kRecordFlags = 15;
constexpr std::size_t kRecordNumber = 16;
constexpr std::size_t kRecordLength = 17;
constexpr std::size_t kFileName = 19;
constexpr std::size_t kDescriptorChecksum = 29;
constexpr std::size_t kRecordData = 30;
constexpr std::size_t kDataChecksum = 542;
constexpr std::size_t kNameLength = 10;
constexpr std::size_t kMaxRecordLength = 512;

constexpr std::uint8_t kLastRecordBit = 0x02;
constexpr std::uint8_t kNotPrintBit = 0x04;

// Record 0 of a file other than a PRINT file starts with type, length,
// start, program length and autostart line.
constexpr std::size_t kFileHeaderLength = 9;
constexpr std::int64_t kMaxFileLength = 65535;

using Sector = std::span<const std::uint8_t>;
using Name = std::array<std::uint8_t, kNameLength>;

// The Interface 1 checksum: a sum kept below 255 after every addition.
std::uint8_t SectorChecksum(Sector bytes)
{
    unsigned sum = 0;
    for (std::uint8_t b : bytes) sum = (sum + b) % 255;
    return std::uint8_t(sum);
}

unsigned Word(Sector bytes, std::size_t at) { return bytes[at] | unsigned(bytes[at + 1]) << 8; }
unsigned RecordLength(Sector s) { return Word(s, kRecordLength); }
unsigned RecordNumber(Sector s) { return s[kRecordNumber]; }
Sector RecordData(Sector s) { return s.subspan(kRecordData, RecordLength(s)); }

Name NameAt(Sector s, std::size_t at)
{
    Name name;
    std::copy_n(s.begin() + std::ptrdiff_t(at), kNameLength, name.begin());
    return name;
}

std::string NameText(const Name& name, bool keepTrailingBlanks)
{
    std::string text(name.begin(), name.end());
    if (!keepTrailingBlanks)
        while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Checks the cheap fields first: a blank sector (an empty record not marked
// last) is most of a cartridge and never needs its checksums summed.
bool IsCounted(Sector s)
{
    const unsigned length = RecordLength(s);
    if (length > kMaxRecordLength || (length == 0 && !(s[kRecordFlags] & kLastRecordBit))) return false;
    return s[kHeaderChecksum] == SectorChecksum(s.first(kHeaderChecksum)) &&
           s[kDescriptorChecksum] == SectorChecksum(s.subspan(kRecordFlags, kDescriptorChecksum - kRecordFlags)) &&
           s[kDataChecksum] == SectorChecksum(s.subspan(kRecordData, kDataChecksum - kRecordData));
}

struct CartridgeFile {
    Name name{};
    int highestRecord = -1;
    int lastRecord = -1;  // the record marked as last, -1 when none is
    bool print = false;
    std::vector<Sector> records;  // records 0 to highestRecord, once complete
    std::int64_t length = -1;     // -1: broken
};

// The first counted sector holding that record of that file.
const Sector* FindRecord(const std::vector<Sector>& used, const Name& name, unsigned record)
{
    for (const Sector& s : used)
        if (RecordNumber(s) == record && NameAt(s, kFileName) == name) return &s;
    return nullptr;
}

// Joins a file's records and sums its length; a gap, an unmarked or
// misplaced last record, a record 0 too short for its header or more than
// 64K of data leave the file broken.
void MeasureFile(CartridgeFile& file, const std::vector<Sector>& used)
{
    std::int64_t length = 0;
    for (int record = 0; record <= file.highestRecord; ++record) {
        const Sector* s = FindRecord(used, file.name, unsigned(record));
        if (!s) return;
        std::int64_t recordLength = RecordLength(*s);
        if (record == 0 && !file.print) {
            if (recordLength < std::int64_t(kFileHeaderLength)) return;
            recordLength -= kFileHeaderLength;
        }
        length += recordLength;
        file.records.push_back(*s);
    }
    if (file.highestRecord != file.lastRecord || length > kMaxFileLength) return;
    file.length = length;
}

void AddHeaderRow(TSpectrumFile& doc, const std::string& name, Sector header)
{
    const int type = header[0];
    const int length = int(Word(header, 1));
    const int start = int(Word(header, 3));
    const int programLength = int(Word(header, 5));
    const int autostart = int(Word(header, 7));
    // An array's name byte is the high byte of the start field, as in a tape
    // header's first parameter; its letter is in bits 0-4.
    constexpr std::size_t kArrayName = 4;
    const std::string arrayLetter(1, char(96 + (header[kArrayName] & 31)));
    auto add = [&](int kind, Args args) {
        doc.AddBlock(kind, args, false, -1, kFileHeaderLength, Bytes(header.begin(), header.end()));
    };
    switch (type) {
    case 0:
        if (autostart >= 32768)
            add(mdrprogramheader, {name, programLength, std::max(0, length - programLength)});
        else
            add(mdrprogramlineheader, {name, autostart, programLength, std::max(0, length - programLength)});
        break;
    case 1:
        add(mdrnumheader, {name, arrayLetter + "()", length});
        break;
    case 2:
        add(mdralphaheader, {name, arrayLetter + "$()", length});
        break;
    case 3:
        if (start == 16384 && length == 6912)
            add(mdrscreensheader, {name});
        else
            add(mdrbyteheader, {name, start, length});
        break;
    default:
        break;  // other types have no header row, only their body
    }
}

void AddFileRows(TSpectrumFile& doc, const CartridgeFile& file)
{
    Bytes body;
    body.reserve(std::size_t(file.length));
    Sector first = RecordData(file.records.front());
    if (file.print) {
        doc.AddInfoRow(mdrprintheader, {NameText(file.name, true)}, false);
    } else {
        AddHeaderRow(doc, NameText(file.name, false), first.first(kFileHeaderLength));
        first = first.subspan(kFileHeaderLength);
    }
    body.insert(body.end(), first.begin(), first.end());
    for (std::size_t r = 1; r < file.records.size(); ++r) {
        Sector data = RecordData(file.records[r]);
        body.insert(body.end(), data.begin(), data.end());
    }
    doc.AddBlock(standardblock, {}, false, -1, file.length, std::move(body));
}

}  // namespace

int ReadMdrFile(ReaderContext& context)
{
    TSpectrumFile& doc = context.doc;
    doc.AddFileTypeRows(kFileMdr, context.crcText, true, context.fileSize);
    auto image = context.stream.span(kMdrImageSize);
    if (!image) return kMdrShortImage;

    std::vector<Sector> used;
    std::vector<CartridgeFile> files;
    std::string cartridgeName;
    for (std::size_t position = 0; position < kMdrSectorCount; ++position) {
        Sector s = image->subspan(position * kMdrSectorSize, kMdrSectorSize);
        if (!IsCounted(s)) continue;
        used.push_back(s);
        if (cartridgeName.empty() && s[kHeaderFlag] == 1) cartridgeName = NameText(NameAt(s, kCartridgeName), false);
        const Name name = NameAt(s, kFileName);
        auto file = std::find_if(files.begin(), files.end(), [&](const CartridgeFile& f) { return f.name == name; });
        if (file == files.end()) {
            files.push_back({});
            file = files.end() - 1;
            file->name = name;
        }
        const int record = int(RecordNumber(s));
        file->highestRecord = std::max(file->highestRecord, record);
        if (s[kRecordFlags] & kLastRecordBit) file->lastRecord = record;
        file->print = !(s[kRecordFlags] & kNotPrintBit);
    }

    doc.AddInfoRow(volumelabel, {cartridgeName}, false);
    doc.AddInfoRow(writeprotection, {image->back() != 0 ? "Yes" : "No"}, false);

    context.progress.Maximum(std::int64_t(files.size()));
    std::int64_t done = 0;
    for (CartridgeFile& file : files) {
        MeasureFile(file, used);
        if (file.length >= 0) AddFileRows(doc, file);
        context.progress.Position(++done);
    }
    return kMdrOk;
}

}  // namespace lumenprobe
