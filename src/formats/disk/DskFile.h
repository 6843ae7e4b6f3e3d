// +3 and CPC disk images in the standard ("MV - CPC") and the extended
// ("EXTENDED CPC DSK File") container: sides of tracks of sectors, the CP/M
// file system on them, and +3DOS headers on the files.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "formats/disk/CommonDisk.h"

namespace lumenprobe {

struct TDSKSector {
    int index = 0;  // position in the track as stored
    std::uint8_t c = 0, h = 0, r = 0, n = 0, st1 = 0, st2 = 0;
    Bytes data;               // the bytes the file holds for it
    std::size_t length = 0;   // its data length; bytes past `data` read as the filler
    bool Complete() const { return data.size() >= length; }
};

struct TDSKTrack {
    bool formatted = false;
    int number = 0, side = 0;
    std::uint8_t sectorSizeCode = 0, gap3 = 0, filler = 0;
    std::vector<TDSKSector> sectors;

    // A sector byte; beyond its data the track's filler byte.
    std::uint8_t SectorByte(const TDSKSector& sector, std::size_t at) const
    {
        return at < sector.data.size() ? sector.data[at] : filler;
    }
    std::size_t LargestSector() const;
    std::size_t DataBytes() const;
};

struct TDSKSide {
    std::vector<TDSKTrack> tracks;
};

enum DskFormat : int {
    kDskPlus3SingleSided = 0,
    kDskCpcSystem = 1,
    kDskCpcData = 2,
    kDskPlus3DoubleSided = 3,
    kDskPlus3Assumed = 4,
    kDskUnknownFormat = 5,
};

struct TDSKSpecification {
    int format = kDskUnknownFormat;
    int sideMode = 0;
    int doubleTrack = 0;
    int tracksPerSide = 0;
    int sectorsPerTrack = 0;
    int sectorSize = 0;
    int reservedTracks = 0;
    int blockSize = 0;
    int directoryBlocks = 0;
    int readWriteGap = 0;
    int formatGap = 0;
    int fiddleByte = 0;
};

struct TDSKDisk {
    std::vector<TDSKSide> sides;
    TDSKSpecification specification;
};

// A CP/M file: its 11 name bytes as the last directory slot had them
// (attribute bits in bit 7 of the extension bytes).
class TDSKFile : public Tcommondiskfile {
public:
    using Tcommondiskfile::Tcommondiskfile;
    std::array<std::uint8_t, 11> name{};

    bool ReadOnly() const { return name[8] & 0x80; }
    bool System() const { return name[9] & 0x80; }
    bool Archived() const { return name[10] & 0x80; }
    // "NAME.EXT" with the attribute bits cleared and blanks trimmed.
    std::string DisplayName() const;
    std::string AttributeText() const;
};

class TDSKImage : public Tcommondiskimage {
public:
    TDSKImage();

    int LoadFromStream(ByteReader& stream) override;
    std::int64_t SideCount() const override { return std::int64_t(disk_.sides.size()); }
    std::int64_t TracksPerSide() const override;
    std::int64_t SectorsPerTrack() const override;
    std::int64_t SectorSize() const override { return disk_.specification.sectorSize; }
    std::int64_t BlockSize() const override { return disk_.specification.blockSize; }
    std::int64_t MaxBlocks() const override;
    std::int64_t ReservedSize(bool includeDirectory) const override;
    std::int64_t ReservedTracks() const override { return disk_.specification.reservedTracks; }
    DirectoryArea Directory() const override;
    std::int64_t MaxDirectoryEntries() const override { return Directory().sizeBytes / 32; }
    void ReadDirectory() override;
    bool ReadBlock(std::int64_t number, Bytes& bytes) const override;
    Bytes RawData() const override { return logical_; }

    bool Extended() const { return extended_; }
    const TDSKDisk& Disk() const { return disk_; }
    int Format() const { return disk_.specification.format; }

private:
    int ReadTrack(std::span<const std::uint8_t> block, TDSKTrack& track, bool& corrupt) const;
    void DetectSpecification();
    void BuildLogicalData();
    // True when any byte of [from, from + count) of the logical data was missing from the file.
    bool Missing(std::size_t from, std::size_t count) const;

    TDSKDisk disk_;
    bool extended_ = false;
    Bytes logical_;
    std::vector<std::pair<std::size_t, std::size_t>> missing_;  // [begin, end) in logical_, ascending
};

// The text of a format for the disk type row.
const char* DskFormatText(int format);

int ReadDskFile(ReaderContext& context);

}  // namespace lumenprobe
