/*
 * Reads CPC and +3 disk images from the standard or extended container and adds rows describing
 * them to the document. LoadFromStream reads the 256-byte disk information block, then each track
 * block in track-major, side-minor order into disk_. Only when no track was clamped or cut short
 * does it detect the disk specification and flatten every sector into logical_, recording the
 * ranges the file did not supply in missing_. ReservedSize, ReadBlock and ReadDirectory all
 * address logical_, with the reserved tracks as its prefix and block 0 starting right after them.
 * ReadDirectory runs after a successful load; it groups CP/M directory entries into TDSKFile
 * objects, and ReadDskFile then lists each file, decoding a +3DOS header when the file begins with
 * one.
 */
#include "formats/disk/DskFile.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string_view>

#include "document/FileTypes.h"

namespace lumenprobe {

namespace {

constexpr std::size_t kDiskInfoSize = 256;
constexpr std::size_t kTrackInfoSize = 256;
constexpr std::size_t kCreatorAt = 34;
constexpr std::size_t kCreatorLength = 14;
constexpr std::size_t kTracksAt = 48;
constexpr std::size_t kSidesAt = 49;
constexpr std::size_t kTrackSizeAt = 50;   // standard: one size for every track block
constexpr std::size_t kTrackTableAt = 52;  // extended: one byte (x 256) per track block
constexpr std::size_t kTrackTableRoom = kDiskInfoSize - kTrackTableAt;  // 204 track blocks
// Tracks per side are capped at the table's 204 entries; for extended images the product of tracks
// and sides is also checked against the table when loading.
constexpr int kMaxTracks = 204;
// A disk has two sides at most; more would only multiply the track blocks.
constexpr int kMaxSides = 2;
// A track information block plus the largest data area, 256 + 32768; a larger declared track size
// is cut to this and marks the image corrupt.
constexpr std::size_t kMaxTrackBlock = 33024;
// Ceiling on the data bytes ReadTrack lays out for all sectors of one track together; a sector
// that would cross it is shortened.
constexpr std::size_t kMaxTrackData = 32768;

constexpr std::string_view kStandardSignature = "MV - CPC";
constexpr std::string_view kExtendedSignature = "EXTENDED CPC DSK File";
// "Track-Info\r\n" and a zero byte.
constexpr std::string_view kTrackSignature{"Track-Info\r\n\0", 13};

// Track information block: fields, then 8 bytes per sector from offset 24.
constexpr std::size_t kTrackNumberAt = 16;
constexpr std::size_t kTrackSideAt = 17;
constexpr std::size_t kSectorSizeCodeAt = 20;
constexpr std::size_t kSectorCountAt = 21;
constexpr std::size_t kGap3At = 22;
constexpr std::size_t kFillerAt = 23;
constexpr std::size_t kSectorInfoAt = 24;
constexpr std::size_t kSectorInfoSize = 8;
// 29 records of 8 bytes fill offsets 24 to 255 exactly, so reading a sector record never runs past
// the information block.
constexpr std::size_t kMaxSectorRecords = (kTrackInfoSize - kSectorInfoAt) / kSectorInfoSize;
static_assert(kMaxSectorRecords == 29);

// Sector size by size code N; code 6 holds 6144 bytes, not 8192.
constexpr std::size_t kSectorSizeOfCode[] = {128, 256, 512, 1024, 2048, 4096, 6144};

// CP/M directory entry.
constexpr std::size_t kEntrySize = 32;
constexpr std::size_t kUserAt = 0;
constexpr std::size_t kNameAt = 1;
constexpr std::size_t kNameLength = 11;
constexpr std::size_t kExtentLowAt = 12;
constexpr std::size_t kLastRecordBytesAt = 13;
constexpr std::size_t kExtentHighAt = 14;
constexpr std::size_t kRecordCountAt = 15;
constexpr std::size_t kBlocksAt = 16;
// A first byte of 0xE5 marks a directory slot as unused.
constexpr std::uint8_t kFreeSlot = 0xE5;
// User number 32 marks a slot whose name is the disk's volume label.
constexpr std::uint8_t kLabelUser = 32;
constexpr std::size_t kRecordSize = 128;
// Each extent counts 16384 bytes; with bigger blocks one entry covers several extents, see
// extentsPerEntry in ReadDirectory.
constexpr std::size_t kLogicalExtentSize = 16384;

// +3DOS file header.
constexpr std::size_t kPlus3HeaderSize = 128;
constexpr std::string_view kPlus3Signature = "PLUS3DOS\x1A";
constexpr std::size_t kDiskNameSize = 12;  // "NAMEXXXX.EXT"

// Little-endian 16-bit value at the given offset; the caller keeps at + 1 inside the span.
std::uint16_t Word(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return std::uint16_t(bytes[at] | bytes[at + 1] << 8);
}

// Compares raw bytes, so an embedded zero in the text, as in kTrackSignature, must match too;
// input shorter than the text never matches.
bool StartsWith(std::span<const std::uint8_t> bytes, std::string_view text)
{
    return bytes.size() >= text.size() && std::memcmp(bytes.data(), text.data(), text.size()) == 0;
}

// A sector order within a track: ascending ids when they are distinct and
// one unbroken run, else as stored.
std::vector<const TDSKSector*> LogicalSectorOrder(const TDSKTrack& track)
{
    std::vector<const TDSKSector*> order;
    for (const TDSKSector& s : track.sectors) order.push_back(&s);
    if (order.empty()) return order;
    std::vector<int> ids;
    for (const TDSKSector* s : order) ids.push_back(s->r);
    std::sort(ids.begin(), ids.end());
    const bool distinct = std::adjacent_find(ids.begin(), ids.end()) == ids.end();
    // Example: ids C3 C1 C2 sort to C1..C3, three distinct ids spanning three, so sectors are
    // reordered by id; ids 1 2 4 span four for three sectors and keep their stored order, as do
    // duplicate ids.
    if (distinct && ids.back() - ids.front() + 1 == int(ids.size()))
        std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->r < b->r; });
    return order;
}

const char* const kFormatTexts[] = {
    "Amstrad PCW/Spectrum +3 (single-sided)", "Amstrad CPC (system-formatted)", "Amstrad CPC (data-formatted)",
    "Amstrad PCW/Spectrum +3 (double-sided)", "Amstrad PCW/Spectrum +3 (assumed)", "Unknown",
};

}  // namespace

// Any value outside the table, negatives included, gives the Unknown text.
const char* DskFormatText(int format)
{
    return format >= 0 && format < int(std::size(kFormatTexts)) ? kFormatTexts[format] : kFormatTexts[kDskUnknownFormat];
}

// The size each sector slot is counted at when estimating capacity; 0 for a track with no sectors.
std::size_t TDSKTrack::LargestSector() const
{
    std::size_t largest = 0;
    for (const TDSKSector& s : sectors) largest = std::max(largest, s.length);
    return largest;
}

// Sum of declared sector lengths, which is exactly how many bytes BuildLogicalData lays out for
// this track, filler included.
std::size_t TDSKTrack::DataBytes() const
{
    std::size_t total = 0;
    for (const TDSKSector& s : sectors) total += s.length;
    return total;
}

std::string TDSKFile::DisplayName() const
{
    std::array<std::uint8_t, kNameLength> plain;
    // Bit 7 of each name byte carries an attribute flag, so it is masked before any text is built.
    std::transform(name.begin(), name.end(), plain.begin(), [](std::uint8_t c) { return std::uint8_t(c & 0x7F); });
    std::string text = TrimmedName(std::span(plain).first(8));
    // Bytes 8 to 10 form the extension; when it trims to nothing no dot is added.
    const std::string extension = TrimmedName(std::span(plain).subspan(8));
    if (!extension.empty()) text += "." + extension;
    return text;
}

std::string TDSKFile::AttributeText() const
{
    // One character per flag in the order read-only, system, archived; a read-only archived file
    // gives R.A.
    return std::string(ReadOnly() ? "R" : ".") + (System() ? "H" : ".") + (Archived() ? "A" : ".");
}

TDSKImage::TDSKImage() { creator_ = "Kalvenhart"; }

// Fills one track from its block, the information block followed by packed sector data; returns
// kDiskImageCorrupt only for more than 29 sector records, and sets corrupt without stopping when
// lengths overrun the track data ceiling.
int TDSKImage::ReadTrack(std::span<const std::uint8_t> block, TDSKTrack& track, bool& corrupt) const
{
    track.formatted = true;
    track.number = block[kTrackNumberAt];
    track.side = block[kTrackSideAt];
    track.sectorSizeCode = block[kSectorSizeCodeAt];
    track.gap3 = block[kGap3At];
    track.filler = block[kFillerAt];
    const std::size_t count = block[kSectorCountAt];
    // The sector records must fit in the track information block.
    if (count > kMaxSectorRecords) return kDiskImageCorrupt;
    const auto data = block.subspan(kTrackInfoSize);
    std::size_t offset = 0;
    std::size_t largest = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const auto info = block.subspan(kSectorInfoAt + i * kSectorInfoSize, kSectorInfoSize);
        TDSKSector sector;
        sector.index = int(i);
        sector.c = info[0];
        sector.h = info[1];
        sector.r = info[2];
        sector.n = info[3];
        sector.st1 = info[4];
        sector.st2 = info[5];
        std::size_t length;
        // Extended images give each sector's length in record bytes 6 and 7; standard ones derive
        // it from the size code, so n = 2 gives 512, and a code above 6 takes the largest length
        // seen so far on this track, 0 for the first sector.
        if (extended_)
            length = Word(info, 6);
        else
            length = sector.n < std::size(kSectorSizeOfCode) ? kSectorSizeOfCode[sector.n] : largest;
        // Example: with 32000 bytes already laid out, a 1024-byte sector is cut to 768 and the
        // image flagged corrupt.
        if (offset + length > kMaxTrackData) {
            length = kMaxTrackData - offset;
            corrupt = true;
        }
        largest = std::max(largest, length);
        sector.length = length;
        // Only the bytes the block holds are copied; the rest reads as filler.
        if (offset < data.size()) {
            const auto stored = data.subspan(offset, std::min(length, data.size() - offset));
            sector.data.assign(stored.begin(), stored.end());
        }
        // The offset advances by the declared length even when fewer bytes were stored, so later
        // sectors keep their positions in the data area.
        offset += length;
        track.sectors.push_back(std::move(sector));
    }
    return kDiskOk;
}

// Input matching neither signature returns kDiskOk with an empty disk; a first block shorter than
// 256 bytes is a read error. Clamping and truncation only set a flag, checked after the loop, and
// then neither the specification nor the logical data is built.
int TDSKImage::LoadFromStream(ByteReader& stream)
{
    auto info = stream.span(kDiskInfoSize);
    if (!info) return kDiskFileReadError;
    const bool standard = StartsWith(*info, kStandardSignature);
    extended_ = StartsWith(*info, kExtendedSignature);
    if (!standard && !extended_) return kDiskOk;  // not a disk: an empty one

    creator_.clear();
    for (std::uint8_t c : info->subspan(kCreatorAt, kCreatorLength))
        if (c > 31) creator_ += char(c);
    const int tracks = (*info)[kTracksAt];
    const int sides = (*info)[kSidesAt];
    // Both counts come from single bytes, so up to 255; more than 204 tracks or more than 2 sides
    // is rejected.
    if (tracks > kMaxTracks || sides > kMaxSides) return kDiskImageCorrupt;
    // The track-size table ends with the disk information block.
    if (extended_ && std::size_t(tracks) * std::size_t(sides) > kTrackTableRoom) return kDiskImageCorrupt;
    // Used only by standard images, where every track block has this one size.
    const std::size_t commonSize = Word(*info, kTrackSizeAt);

    // Every track starts unformatted, so a zero-size entry leaves an empty track in its place.
    disk_.sides.assign(std::size_t(sides), TDSKSide{std::vector<TDSKTrack>(std::size_t(tracks))});
    bool corrupt = false;
    for (int t = 0; t < tracks; ++t) {
        for (int s = 0; s < sides; ++s) {
            // Table entries run in the same track-major, side-minor order as the loops; an entry
            // of 0x13 means 0x13 x 256 = 4864 bytes.
            const std::size_t size = extended_ ? std::size_t((*info)[kTrackTableAt + std::size_t(t * sides + s)]) * 256
                                               : commonSize;
            if (size == 0) continue;  // unformatted: no block in the file
            std::size_t wanted = size;
            if (wanted > kMaxTrackBlock) {
                wanted = kMaxTrackBlock;
                corrupt = true;
            }
            // A file that ends early yields a shortened block and flags the image corrupt instead
            // of failing at once.
            if (wanted > stream.remaining()) {
                wanted = stream.remaining();
                corrupt = true;
            }
            const auto block = *stream.span(wanted);
            // Bytes beyond the clamp are skipped so the next block starts where the declared size
            // puts it.
            stream.skip(std::min(size - wanted, stream.remaining()));
            // The signature is tested before the length, so a short block that also lacks the
            // signature reports a bad image size rather than corruption.
            if (!StartsWith(block, kTrackSignature)) return kDiskBadImageSize;
            if (block.size() < kTrackInfoSize) return kDiskImageCorrupt;
            const int status = ReadTrack(block, disk_.sides[std::size_t(s)].tracks[std::size_t(t)], corrupt);
            if (status != kDiskOk) return status;
        }
    }
    // Damage found anywhere stops before DetectSpecification and BuildLogicalData, so logical_ is
    // not built.
    if (corrupt) return kDiskImageCorrupt;
    DetectSpecification();
    BuildLogicalData();
    return kDiskOk;
}

// Reads the specification from the first stored sector of side 0 track 0, bytes past its data
// reading as filler; with no such sector the default specification stays, leaving the format
// unknown and the block size 0.
void TDSKImage::DetectSpecification()
{
    TDSKSpecification& spec = disk_.specification;
    spec = {};
    if (disk_.sides.empty() || disk_.sides[0].tracks.empty() || disk_.sides[0].tracks[0].sectors.empty()) return;
    const TDSKTrack& track = disk_.sides[0].tracks[0];
    const TDSKSector& first = track.sectors.front();
    auto b = [&](std::size_t at) { return int(track.SectorByte(first, at)); };
    // The size codes are compared before shifting: sector size 2^(code + 7)
    // up to 512, block size 128 x 2^code up to 2048.
    const bool valid = b(0) < 4 && (b(1) & 3) < 3 && b(4) <= 2 && b(6) <= 4;
    if (valid) {
        spec.format = b(0);
        spec.sideMode = b(1) & 3;
        // Bit 7 of byte 1 gives doubleTrack, bits 0 and 1 the side mode, which had to be below 3.
        spec.doubleTrack = b(1) >> 7;
        spec.tracksPerSide = b(2);
        spec.sectorsPerTrack = b(3);
        // Example: b(4) = 2 gives 128 << 2 = 512-byte sectors; b(6) = 3 gives 1024-byte blocks.
        spec.sectorSize = 128 << b(4);
        spec.reservedTracks = b(5);
        spec.blockSize = 128 << b(6);
        spec.directoryBlocks = b(7);
        spec.readWriteGap = b(8);
        spec.formatGap = b(9);
        spec.fiddleByte = b(15);
        return;
    }
    // No specification on the disk: the format the first sector's id suggests.
    switch (first.r) {
    // Sector id 0x41 selects the CPC system layout with two reserved tracks, 0xC1 the data layout
    // with none, and any other id the single-sided +3 layout with one.
    case 0x41:
        spec.format = kDskCpcSystem;
        spec.reservedTracks = 2;
        break;
    case 0xC1:
        spec.format = kDskCpcData;
        spec.reservedTracks = 0;
        break;
    default:
        spec.format = kDskPlus3SingleSided;
        spec.reservedTracks = 1;
        break;
    }
    // All three fallbacks share 40 tracks of nine 512-byte sectors, 1024-byte blocks and two
    // directory blocks, that is a 2048-byte directory of 64 entries.
    spec.tracksPerSide = 40;
    spec.sectorsPerTrack = 9;
    spec.sectorSize = 512;
    spec.blockSize = 1024;
    spec.directoryBlocks = 2;
    spec.readWriteGap = 42;
    spec.formatGap = 82;
}

// Concatenates every sector in LogicalSectorOrder, track by track with both sides of a track
// adjacent; a sector short of its length is padded with its track's filler and the padded range
// recorded.
void TDSKImage::BuildLogicalData()
{
    logical_.clear();
    missing_.clear();
    const std::size_t sides = disk_.sides.size();
    // Two sides with unequal track counts give no logical data, since tracks are paired by index.
    if (sides == 0 || (sides == 2 && disk_.sides[0].tracks.size() != disk_.sides[1].tracks.size())) return;
    std::size_t capacity = 0;
    for (const TDSKSide& side : disk_.sides)
        for (const TDSKTrack& track : side.tracks) capacity += track.sectors.size() * track.LargestSector();
    // Tracks with no sectors, or only zero-length ones, also leave logical_ empty.
    if (capacity == 0) return;
    for (std::size_t t = 0; t < disk_.sides[0].tracks.size(); ++t) {
        for (std::size_t s = 0; s < sides; ++s) {
            const TDSKTrack& track = disk_.sides[s].tracks[t];
            for (const TDSKSector* sector : LogicalSectorOrder(track)) {
                const std::size_t start = logical_.size();
                logical_.insert(logical_.end(), sector->data.begin(), sector->data.end());
                if (!sector->Complete()) {
                    logical_.resize(start + sector->length, track.filler);
                    // Ranges are appended as logical_ grows, so missing_ stays ascending and
                    // non-overlapping, which the binary search in Missing needs.
                    missing_.emplace_back(start + sector->data.size(), start + sector->length);
                }
            }
        }
    }
}

bool TDSKImage::Missing(std::size_t from, std::size_t count) const
{
    const std::size_t to = from + count;
    // Example: with missing_ holding [100, 200), Missing(150, 10) finds that range and reports
    // true, while Missing(200, 10) passes it because its end is not beyond 200.
    auto it = std::lower_bound(missing_.begin(), missing_.end(), from,
                               [](const auto& range, std::size_t at) { return range.second <= at; });
    return it != missing_.end() && it->first < to;
}

std::int64_t TDSKImage::TracksPerSide() const
{
    return disk_.sides.empty() ? 0 : std::int64_t(disk_.sides[0].tracks.size());
}

std::int64_t TDSKImage::SectorsPerTrack() const
{
    // Taken from side 0 track 0 alone.
    if (disk_.sides.empty() || disk_.sides[0].tracks.empty()) return 0;
    return std::int64_t(disk_.sides[0].tracks[0].sectors.size());
}

// Counts every track, reserved ones included, as sector count times largest sector, then divides
// by the block size; 40 tracks of 9 x 512 bytes with 1024-byte blocks give 184320 / 1024 = 180.
std::int64_t TDSKImage::MaxBlocks() const
{
    if (BlockSize() <= 0) return 0;
    std::int64_t capacity = 0;
    for (const TDSKSide& side : disk_.sides)
        for (const TDSKTrack& track : side.tracks)
            capacity += std::int64_t(track.sectors.size() * track.LargestSector());
    return capacity / BlockSize();
}

// Walks reserved tracks in the same side-alternating order as logical_, so the result is the
// offset where the directory begins; with two sides and 2 reserved tracks it adds side 0 track 0
// and side 1 track 0.
std::int64_t TDSKImage::ReservedSize(bool includeDirectory) const
{
    std::int64_t size = 0;
    const std::size_t sides = disk_.sides.size();
    if (sides > 0) {
        for (std::size_t n = 0; n < std::size_t(ReservedTracks()); ++n) {
            const TDSKSide& side = disk_.sides[n % sides];
            if (n / sides < side.tracks.size()) size += std::int64_t(side.tracks[n / sides].DataBytes());
        }
    }
    return includeDirectory ? size + Directory().sizeBytes : size;
}

DirectoryArea TDSKImage::Directory() const
{
    // The directory starts at block 0, right after the reserved area, and spans the directory
    // blocks.
    return {0, std::int64_t(disk_.specification.directoryBlocks) * disk_.specification.blockSize};
}

// Block numbers count from the end of the reserved area; the output is always resized to one
// zero-filled block, partial data is still copied in, and true means a full block with no
// filler-padded byte.
bool TDSKImage::ReadBlock(std::int64_t number, Bytes& bytes) const
{
    const auto blockSize = std::size_t(std::max<std::int64_t>(0, BlockSize()));
    bytes.assign(blockSize, 0);
    const auto reserved = std::size_t(ReservedSize(false));
    if (number < 0 || blockSize == 0 || reserved >= logical_.size()) return false;
    if (std::size_t(number) >= (logical_.size() - reserved) / blockSize + 1) return false;
    // Example: 4608 reserved bytes and 1024-byte blocks put block 3 at 4608 + 3072 = 7680.
    const std::size_t from = reserved + std::size_t(number) * blockSize;
    if (from >= logical_.size()) return false;
    const std::size_t count = std::min(blockSize, logical_.size() - from);
    std::copy_n(logical_.begin() + std::ptrdiff_t(from), count, bytes.begin());
    return count == blockSize && !Missing(from, count);
}

namespace {

// One file slot of the directory as it is assembled.
struct FileSlot {
    // Directory slot index, used to change that slot's state later.
    int slot = 0;
    int entryIndex = 0;       // the directory entry's place in the file
    std::size_t length = 0;   // bytes the entry covers
    // Byte 13 of the entry; only the final slot of a file uses it to trim.
    std::uint8_t lastRecordBytes = 0;
    // Block numbers as stored, 8 or 16 per entry, where 0 means no block.
    std::vector<std::int32_t> blocks;
};

// Gathers every slot sharing one plain name before the file is assembled.
struct PendingFile {
    // Name with bit 7 cleared, the key the slots are grouped by.
    std::array<std::uint8_t, kNameLength> plainName{};
    std::array<std::uint8_t, kNameLength> name{};  // with attributes, from its last slot
    std::vector<FileSlot> slots;
};

}  // namespace

// Needs loaded logical data and a specification. Reads the directory following the reserved area,
// sets a state for each slot, then builds one TDSKFile per distinct name and appends them in order
// of first appearance.
void TDSKImage::ReadDirectory()
{
    const auto blockSize = std::size_t(std::max<std::int64_t>(0, BlockSize()));
    const auto reserved = std::size_t(ReservedSize(false));
    const auto directorySize = std::size_t(Directory().sizeBytes);
    const int slotCount = int(MaxDirectoryEntries());
    // No block size, no data past the reserved area, or a directory longer than what remains
    // leaves no files listed.
    if (blockSize == 0 || reserved >= logical_.size()) return;
    const std::size_t remaining = logical_.size() - reserved;
    if (directorySize > remaining) return;
    const std::size_t blockCount = remaining / blockSize;
    // Disks of 256 or more blocks need 16-bit block numbers, so an entry holds 8 of them instead
    // of 16.
    const bool wideBlocks = blockCount >= 256;
    const std::size_t blocksPerEntry = wideBlocks ? 8 : 16;
    // Logical extents (16K) one directory entry covers.
    const std::size_t extentsPerEntry = std::max<std::size_t>(1, blocksPerEntry * blockSize / kLogicalExtentSize);
    const std::span<const std::uint8_t> directory(logical_.data() + reserved, directorySize);

    auto entryAt = [&](int slot) { return directory.subspan(std::size_t(slot) * kEntrySize, kEntrySize); };
    auto isFileSlot = [&](int slot) {
        const auto e = entryAt(slot);
        // Users above 15 or low extent bytes above 31 are not files, and such slots keep the
        // reserved state.
        if (e[kUserAt] > 15 || e[kExtentLowAt] > 31) return false;
        // Slot 0 whose block bytes are all 0xE5 while its first 16 bytes are not is not taken as a
        // file.
        if (slot == 0) {
            const auto blocks = e.subspan(kBlocksAt);
            const auto head = e.first(kBlocksAt);
            const auto isFree = [](std::uint8_t c) { return c == kFreeSlot; };
            if (std::all_of(blocks.begin(), blocks.end(), isFree) && !std::all_of(head.begin(), head.end(), isFree))
                return false;
        }
        return true;
    };
    auto plainName = [&](std::span<const std::uint8_t> e) {
        std::array<std::uint8_t, kNameLength> name;
        for (std::size_t i = 0; i < kNameLength; ++i) name[i] = e[kNameAt + i] & 0x7F;
        return name;
    };

    // Files by name in order of first appearance; the user number is not
    // part of the name.
    std::vector<PendingFile> files;
    std::map<std::array<std::uint8_t, kNameLength>, std::size_t> fileOfName;
    // Every slot starts reserved; free and file slots are marked as they are met.
    SetSlotCount(slotCount, de_reserved);
    for (int slot = 0; slot < slotCount; ++slot) {
        const auto e = entryAt(slot);
        if (e[kUserAt] == kFreeSlot) {
            SetSlotState(slot, de_free);
            continue;
        }
        if (e[kUserAt] == kLabelUser) {
            const auto label = plainName(e);
            // A later label slot replaces an earlier one.
            volumeLabel_ = TrimmedName(label);
            continue;
        }
        if (!isFileSlot(slot)) continue;
        SetSlotState(slot, de_fileok);
        const auto name = plainName(e);
        const auto [found, added] = fileOfName.try_emplace(name, files.size());
        if (added) {
            files.emplace_back();
            files.back().plainName = name;
        }
        PendingFile* file = &files[found->second];
        // Overwritten by each slot, so the attribute bits kept are those of the last slot in
        // directory order.
        std::copy_n(e.begin() + kNameAt, kNameLength, file->name.begin());
        // CP/M 3 keeps the high part of the extent number in byte 14 and the
        // bytes used in the last record in byte 13.
        const std::size_t extent = e[kExtentLowAt] + 32u * e[kExtentHighAt];
        FileSlot fs;
        fs.slot = slot;
        fs.entryIndex = int(extent / extentsPerEntry);
        // Example: 2048-byte blocks make extentsPerEntry 2; extent 3 with record count 64 becomes
        // entry index 1 covering 16384 + 64 x 128 = 24576 bytes.
        fs.length = (extent % extentsPerEntry) * kLogicalExtentSize + e[kRecordCountAt] * kRecordSize;
        fs.lastRecordBytes = e[kLastRecordBytesAt];
        for (std::size_t b = 0; b < blocksPerEntry; ++b)
            fs.blocks.push_back(wideBlocks ? Word(e, kBlocksAt + 2 * b) : e[kBlocksAt + b]);
        file->slots.push_back(std::move(fs));
    }

    // What the files may hold in all: four times the disk, more than any
    // sound directory describes.
    std::size_t budget = 4 * logical_.size();
    for (PendingFile& pending : files) {
        std::vector<int> indexes;
        for (const FileSlot& fs : pending.slots) indexes.push_back(fs.entryIndex);
        std::sort(indexes.begin(), indexes.end());
        bool good = true;
        // Indexes must run exactly 0, 1, 2 and on; a gap or a duplicate, two slots claiming one
        // part, marks the file and all its slots broken.
        for (std::size_t k = 0; k < indexes.size(); ++k)
            if (indexes[k] != int(k)) good = false;
        auto file = std::make_unique<TDSKFile>();
        file->name = pending.name;
        file->state = good ? de_fileok : de_filebroken;
        if (!good)
            for (const FileSlot& fs : pending.slots) SetSlotState(fs.slot, de_filebroken);

        // The first slot (in directory order) of each place in the file.
        std::map<int, const FileSlot*> slotAt;
        for (const FileSlot& fs : pending.slots) slotAt.try_emplace(fs.entryIndex, &fs);
        Bytes block;
        for (std::size_t k = 0; k < pending.slots.size(); ++k) {
            const auto found = slotAt.find(int(k));
            // A part with no slot ends the file there; indexes 0 and 0 leave no slot for part 1,
            // so only part 0 is read and the state becomes de_reserved.
            if (found == slotAt.end()) {
                file->state = de_reserved;
                break;
            }
            const FileSlot& fs = *found->second;
            std::size_t length = fs.length;
            const bool last = k + 1 == pending.slots.size();
            // Example: a final 1024-byte entry with 20 bytes used in its last record becomes 1024
            // - 108 = 916 bytes.
            if (last && fs.lastRecordBytes > 0 && fs.lastRecordBytes < kRecordSize && length >= kRecordSize)
                length -= kRecordSize - fs.lastRecordBytes;
            // Slots that share blocks or claim records they have no blocks
            // for could make far more than the disk holds; past the budget
            // a file stops, damaged.
            const std::size_t reads = blockSize * std::size_t(std::count_if(
                                                      fs.blocks.begin(), fs.blocks.end(), [](auto n) { return n != 0; }));
            // Each slot is charged the larger of the bytes its blocks read and the bytes it
            // claims.
            if (std::max(reads, length) > budget) {
                file->state = de_filebroken;
                break;
            }
            budget -= std::max(reads, length);
            const std::size_t start = file->content.size();
            for (std::int32_t number : fs.blocks) {
                // Block number 0 is skipped, so an entry reads only the blocks it lists.
                if (number == 0) continue;
                file->ResizeUnits(file->UnitCount() + 1, number);
                // Any block that cannot be read whole damages the file.
                if (!ReadBlock(number, block) && file->state == de_fileok) file->state = de_filebroken;
                file->content.insert(file->content.end(), block.begin(), block.end());
            }
            // Content is cut to the entry's length, or zero-padded when its blocks held less than
            // it claims.
            file->content.resize(start + length, 0);
        }
        AppendFile(std::move(file));
    }
}

namespace {

struct Plus3Header {
    int type;
    std::int64_t fileLength;
    int dataLength;
    int param1;
    int param2;
    int checksum;  // computed
    bool checksumOk;
};

// Reads a 32-bit little-endian length at bytes 11 to 14, the type at 15 and three words at 16, 18
// and 20; the checksum is the low byte of the sum of bytes 0 to 126, compared with byte 127.
Plus3Header ParsePlus3Header(std::span<const std::uint8_t> h)
{
    Plus3Header p{};
    p.fileLength = std::int64_t(h[11]) | std::int64_t(h[12]) << 8 | std::int64_t(h[13]) << 16 | std::int64_t(h[14]) << 24;
    p.type = h[15];
    p.dataLength = Word(h, 16);
    p.param1 = Word(h, 18);
    p.param2 = Word(h, 20);
    unsigned sum = 0;
    for (std::size_t i = 0; i < kPlus3HeaderSize - 1; ++i) sum += h[i];
    p.checksum = int(sum & 0xFF);
    p.checksumOk = p.checksum == h[kPlus3HeaderSize - 1];
    return p;
}

// Adds one header row and one body per file; without a PLUS3DOS header the whole content becomes
// the body.
void AddFileRows(TSpectrumFile& doc, const TDSKFile& file)
{
    // The row data is NAMEXXXX.EXT with attribute bits kept, 8 + 1 + 3 = 12 bytes, matching
    // kDiskNameSize.
    Bytes nameBytes(file.name.begin(), file.name.begin() + 8);
    nameBytes.push_back('.');
    nameBytes.insert(nameBytes.end(), file.name.begin() + 8, file.name.end());
    const std::string name = file.DisplayName();
    const std::string attributes = file.AttributeText();
    const std::span<const std::uint8_t> content(file.content);

    if (content.size() < kPlus3HeaderSize || !StartsWith(content, kPlus3Signature)) {
        doc.AddBlock(dskheaderless, {name, attributes}, false, -1, std::int64_t(kDiskNameSize), std::move(nameBytes));
        AddDiskBody(doc, Bytes(file.content), file.Good());
        return;
    }
    const auto header = content.first(kPlus3HeaderSize);
    const Plus3Header p = ParsePlus3Header(header);
    // A headed file's row data adds the 128 header bytes after the 12 name bytes, 140 bytes in
    // all.
    Bytes rowData = std::move(nameBytes);
    rowData.insert(rowData.end(), header.begin(), header.end());
    const auto rowLength = std::int64_t(rowData.size());
    // rowData is moved into the row, and each branch below calls add exactly once.
    auto add = [&](int kind, Args args) { doc.AddBlock(kind, args, false, -1, rowLength, std::move(rowData)); };
    if (!p.checksumOk) {
        add(dskbrokenheader, {name, p.type, p.dataLength, p.param1, p.param2, p.checksum, attributes});
    } else {
        // Letter from bits 8 to 12 of param1 ORed with 0x60; param1 0xC100 gives 0x01 | 0x60, the
        // letter a.
        const std::string letter(1, char(((p.param1 >> 8) & 0x1F) | 0x60));
        switch (p.type) {
        case 0:
            // param1 of 32768 or more gets the row without param1; either way dataLength minus
            // param2, floored at 0, is shown.
            if (p.param1 >= 32768)
                add(dskprogramheader, {name, p.param2, std::max(0, p.dataLength - p.param2), attributes});
            else
                add(dskprogramlineheader, {name, p.param1, p.param2, std::max(0, p.dataLength - p.param2), attributes});
            break;
        case 1:
            add(dsknumheader, {name, letter + "()", p.dataLength, attributes});
            break;
        case 2:
            add(dskalphaheader, {name, letter + "$()", p.dataLength, attributes});
            break;
        case 3:
            // Exactly 6912 bytes at 16384 is listed as a screen.
            if (p.param1 == 16384 && p.dataLength == 6912)
                add(dskscreensheader, {name, attributes});
            else
                add(dskbyteheader, {name, p.param1, p.dataLength, attributes});
            break;
        default:
            add(dskcustomheader, {name, p.type, p.dataLength, p.param1, p.param2, attributes});
            break;
        }
    }
    // The body: the file up to the header's length, less the header. A
    // length that does not even cover the header leaves nothing.
    const auto end = std::size_t(std::clamp<std::int64_t>(p.fileLength, 0, std::int64_t(content.size())));
    // Example: fileLength 7040 in a 7168-byte file ends at 7040, leaving a 6912-byte body;
    // fileLength 100 leaves none.
    const std::size_t bodyLength = end > kPlus3HeaderSize ? end - kPlus3HeaderSize : 0;
    AddDiskBody(doc, BlockData::Copy(content.subspan(kPlus3HeaderSize, bodyLength)), file.Good());
}

}  // namespace

// Installs the image in the document and loads it; any load status other than kDiskOk goes
// straight to FinishDiskLoad.
int ReadDskFile(ReaderContext& context)
{
    TSpectrumFile& doc = context.doc;
    TDSKImage& image = InstallDiskImage<TDSKImage>(doc);

    const int status = image.LoadFromStream(context.stream);
    if (status != kDiskOk) return FinishDiskLoad(context, status);

    if (!image.Creator().empty()) doc.AddInfoRow(commondiskcreatorinfo, {image.Creator()}, false);
    doc.AddFileTypeRows(kFileDsk, context.crcText, false, context.fileSize);

    // With no recognised format or no block size the logical data is shown as one raw block and no
    // directory is read; an input that matched neither signature has no logical data and adds no
    // block.
    if (image.Format() == kDskUnknownFormat || image.BlockSize() == 0) {
        Bytes raw = image.RawData();
        if (!raw.empty()) {
            const auto length = std::int64_t(raw.size());
            doc.AddBlock(tzxcustominfoblock, {"Invalid/Custom image data"}, false, -1, length, std::move(raw));
        }
        return FinishDiskLoad(context, kDiskOk);
    }

    DiskGeometry geometry = GeometryOf(image);
    geometry.withTypeRows = true;
    geometry.fileTypeText = image.Extended() ? "Extended DSK" : "Standard DSK";
    geometry.diskTypeText = DskFormatText(image.Format());
    doc.AddDiskGeometryRows(geometry);

    // The directory is read after the geometry rows so FileCount is known before progress is set.
    image.ReadDirectory();
    context.progress.Maximum(image.FileCount());
    if (!image.VolumeLabel().empty()) doc.AddInfoRow(volumelabel, {image.VolumeLabel()}, false);
    for (int i = 0; i < image.FileCount(); ++i) {
        // The cast relies on ReadDirectory having appended TDSKFile objects.
        AddFileRows(doc, static_cast<const TDSKFile&>(*image.File(i)));
        context.progress.Position(i + 1);
    }
    return FinishDiskLoad(context, kDiskOk);
}

}  // namespace lumenprobe
