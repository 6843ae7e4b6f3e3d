/*
 * Reads TR-DOS disk images. LoadFromStream finds the disk type in the system sector, keeps the
 * bytes and pads a short file to the full disk, noting how much was really stored; ReadBlock
 * reports padded sectors as unreadable. ReadDirectory builds one file per catalogue entry from its
 * run of consecutive sectors and checks it with CheckTrdosFile. JoinPrintFiles then merges
 * numbered print file parts into single files. ReadTrdFile runs these in order and adds a header
 * row and a body for each undeleted file.
 */
#include "formats/disk/TrdFile.h"

#include <algorithm>
#include <map>

#include "document/FileTypes.h"

namespace lumenprobe {

namespace {

constexpr std::size_t kDirectorySize = 2048;
constexpr std::size_t kSystemSectorAt = 2048;
constexpr std::size_t kSystemSectorEnd = kSystemSectorAt + kTrdosSectorSize;
constexpr std::size_t kDiskTypeAt = 0xE3;
constexpr std::size_t kLabelAt = 0xF5;
constexpr std::size_t kLabelLength = 8;
constexpr std::size_t kSectorsPerTrack = 16;

struct DiskType {
    std::uint8_t code;
    const char* text;
    int sides;
    int tracksPerSide;
};

// By index; index 0 is any other type byte.
constexpr DiskType kDiskTypes[] = {
    {0x00, "Unknown", 0, 0},
    {0x16, "TR-DOS (double-sided, 80 tracks)", 2, 80},
    {0x17, "TR-DOS (double-sided, 40 tracks)", 2, 40},
    {0x18, "TR-DOS (single-sided, 80 tracks)", 1, 80},
    {0x19, "TR-DOS (single-sided, 40 tracks)", 1, 40},
};

constexpr std::size_t kPartAt = 9;
constexpr std::size_t kLengthAt = 11;

}  // namespace

const char* TrdDiskTypeText(int typeIndex)
{
    // Any index outside the table is named Unknown.
    return typeIndex >= 0 && typeIndex < int(std::size(kDiskTypes)) ? kDiskTypes[typeIndex].text : kDiskTypes[0].text;
}

std::int64_t TTRDimage::SideCount() const { return kDiskTypes[typeIndex_].sides; }
std::int64_t TTRDimage::TracksPerSide() const { return kDiskTypes[typeIndex_].tracksPerSide; }

int TTRDimage::LoadFromStream(ByteReader& stream)
{
    image_.clear();
    const auto bytes = stream.rest();
    stream.skip(bytes.size());
    // Under 2048 bytes even the directory is missing; under the system sector's end, the type
    // cannot be read.
    if (bytes.size() < kDirectorySize) return kDiskBadDirectorySize;
    if (bytes.size() < kSystemSectorEnd) return kDiskBadImageSize;
    const auto system = bytes.subspan(kSystemSectorAt, kTrdosSectorSize);
    typeIndex_ = 0;
    // Index 0 is never matched, since the loop starts at 1; an unlisted type byte leaves 0 and
    // fails the load.
    for (int i = 1; i < int(std::size(kDiskTypes)); ++i)
        if (kDiskTypes[i].code == system[kDiskTypeAt]) typeIndex_ = i;
    if (typeIndex_ == 0) return kDiskNoSpecification;
    volumeLabel_ = TrimmedName(system.subspan(kLabelAt, kLabelLength));
    // storedSize_ keeps the real length, so ReadBlock can tell stored sectors from padding.
    storedSize_ = bytes.size();
    image_.assign(bytes.begin(), bytes.end());
    // A file cut after its last used track reads as the whole disk.
    const auto fullSize = std::size_t(MaxBlocks()) * kTrdosSectorSize;
    if (image_.size() < fullSize) image_.resize(fullSize, 0);
    return kDiskOk;
}

bool TTRDimage::ReadBlock(std::int64_t number, Bytes& bytes) const
{
    bytes.assign(kTrdosSectorSize, 0);
    // Past the padded image the result is false, with zeros.
    if (number < 0 || std::size_t(number) >= image_.size() / kTrdosSectorSize) return false;
    const std::size_t from = std::size_t(number) * kTrdosSectorSize;
    std::copy_n(image_.begin() + std::ptrdiff_t(from), kTrdosSectorSize, bytes.begin());
    // Padding stands in for the part of the disk the file did not hold.
    return from + kTrdosSectorSize <= storedSize_;
}

void TTRDimage::ReadDirectory()
{
    SetSlotCount(int(MaxDirectoryEntries()), de_free);
    if (image_.size() < kDirectorySize) return;
    Bytes sector;
    for (int slot = 0; slot < int(MaxDirectoryEntries()); ++slot) {
        const auto entry = std::span(image_).subspan(std::size_t(slot) * kTrdosEntrySize, kTrdosEntrySize);
        // A zero first byte ends the catalogue; this slot and all later ones stay free.
        if (entry[0] == 0) break;
        auto file = std::make_unique<TTRDFile>();
        std::copy(entry.begin(), entry.end(), file->entry.begin());
        std::copy_n(entry.begin(), kTrdosRecordSize, file->record.begin());
        const int count = entry[13];
        // Files lie on consecutive sectors from track (byte 15) x 16 + sector (byte 14); e.g.
        // track 2, sector 5 is sector 37.
        const std::int64_t first = std::int64_t(entry[15]) * std::int64_t(kSectorsPerTrack) + entry[14];
        std::uint8_t state = kTrdosGood;
        file->content.reserve(std::size_t(count) * kTrdosSectorSize);
        for (int i = 0; i < count; ++i) {
            // An unreadable or padded sector still adds its bytes and its unit, so offsets stay in
            // step, and marks the file unreadable.
            if (!ReadBlock(first + i, sector)) state = kTrdosUnreadable;
            file->content.insert(file->content.end(), sector.begin(), sector.end());
            file->ResizeUnits(file->UnitCount() + 1, std::int32_t(first + i));
        }
        // CheckTrdosFile gives the length to keep and the final state from the gathered sectors.
        const TrdosCheck check = CheckTrdosFile(file->record, file->content, state);
        file->content.resize(check.length);
        file->state = check.state;
        SetSlotState(slot, check.state == kTrdosGood ? de_fileok : de_filebroken);
        AppendFile(std::move(file));
    }
    // Runs after every entry has become a file, since print parts are matched across the whole
    // catalogue.
    JoinPrintFiles();
}

void TTRDimage::JoinPrintFiles()
{
    // Print files of one name are numbered parts of one file.
    std::map<std::array<std::uint8_t, kTrdosNameLength>, std::vector<int>> groups;
    // Names are kept in first-seen order, so joined files are appended in catalogue order.
    std::vector<std::array<std::uint8_t, kTrdosNameLength>> order;
    for (int i = 0; i < FileCount(); ++i) {
        const auto& file = static_cast<const TTRDFile&>(*File(i));
        // Only undeleted print files, with type byte '#', are grouped, by their full name bytes.
        if (file.entry[8] != '#' || file.Deleted()) continue;
        std::array<std::uint8_t, kTrdosNameLength> name;
        std::copy_n(file.entry.begin(), kTrdosNameLength, name.begin());
        if (groups[name].empty()) order.push_back(name);
        groups[name].push_back(i);
    }
    std::vector<int> joinedAway;
    for (const auto& name : order) {
        std::vector<int>& parts = groups[name];
        if (parts.size() < 2) continue;
        auto partOf = [&](int i) { return static_cast<const TTRDFile&>(*File(i)).entry[kPartAt]; };
        // Parts sort by their part byte and must then read 0, 1, 2 and so on; e.g. 1, 0, 2 joins
        // in the order 0, 1, 2, while 0, 2 is left unjoined.
        std::sort(parts.begin(), parts.end(), [&](int a, int b) { return partOf(a) < partOf(b); });
        bool numbered = true;
        for (std::size_t k = 0; k < parts.size(); ++k)
            if (partOf(parts[k]) != k) numbered = false;
        if (!numbered) continue;
        const auto& first = static_cast<const TTRDFile&>(*File(parts.front()));
        auto joined = std::make_unique<TTRDFile>();
        joined->entry = first.entry;
        joined->record = first.record;
        joined->joined = true;
        joined->state = kTrdosGood;
        for (int i : parts) {
            const TTRDFile& part = static_cast<const TTRDFile&>(*File(i));
            joined->content.insert(joined->content.end(), part.content.begin(), part.content.end());
            joined->AppendUnits(part);
            // The joined file takes the state of its first part that is not good.
            if (!part.Good() && joined->Good()) joined->state = part.state;
        }
        const std::size_t total = joined->content.size();
        for (auto* bytes : {joined->entry.data(), joined->record.data()}) {
            // Both entry and record lose their part number and take the total as a 24-bit length;
            // e.g. 70000 is stored as 0x70, 0x11, 0x01.
            bytes[kPartAt] = bytes[kPartAt + 1] = 0;
            bytes[kLengthAt] = std::uint8_t(total);
            bytes[kLengthAt + 1] = std::uint8_t(total >> 8);
            bytes[kLengthAt + 2] = std::uint8_t(total >> 16);
        }
        AppendFile(std::move(joined));
        joinedAway.insert(joinedAway.end(), parts.begin(), parts.end());
    }
    // Deleting from the highest index down keeps the lower indexes valid; the joined files,
    // appended after every part, are not in the list.
    std::sort(joinedAway.rbegin(), joinedAway.rend());
    for (int i : joinedAway) DeleteFile(i);
}

// Loads the image; a load failure goes straight to FinishDiskLoad with its status. Otherwise the
// type, disk type and geometry rows, and the volume label if there is one, come before the files.
int ReadTrdFile(ReaderContext& context)
{
    TSpectrumFile& doc = context.doc;
    TTRDimage& image = InstallDiskImage<TTRDimage>(doc);

    const int status = image.LoadFromStream(context.stream);
    if (status != kDiskOk) return FinishDiskLoad(context, status);

    doc.AddFileTypeRows(kFileTrd, context.crcText, true, context.fileSize);
    doc.AddInfoRow(commondisktypeinfo, {TrdDiskTypeText(image.DiskTypeIndex())}, false);
    doc.AddDiskGeometryRows(GeometryOf(image));
    if (!image.VolumeLabel().empty()) doc.AddInfoRow(volumelabel, {image.VolumeLabel()}, false);

    image.ReadDirectory();
    context.progress.Maximum(image.FileCount());
    for (int i = 0; i < image.FileCount(); ++i) {
        const auto& file = static_cast<const TTRDFile&>(*image.File(i));
        if (!file.Deleted()) {
            // Joined print files are flagged in their header row.
            AddTrdosHeaderRow(doc, file.record, true, file.joined);
            AddDiskBody(doc, Bytes(file.content), file.Good());
        }
        context.progress.Position(i + 1);
    }
    return FinishDiskLoad(context, kDiskOk);
}

}  // namespace lumenprobe
