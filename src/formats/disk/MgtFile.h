// 800K disks of the +D / DISCiPLE family (also UNIDOS and the SAM Coupe):
// MGT files (sides interleaved by track), IMG files and 819200-byte DSK
// files (all of side 0 first). An 80-entry directory on the first four
// tracks; each file is a chain of 512-byte sectors.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/disk/CommonDisk.h"

namespace lumenprobe {

constexpr std::size_t kMgtImageSize = 819200;
constexpr std::size_t kMgtEntrySize = 256;
constexpr std::size_t kMgtRecordSize = 59;

enum MgtLayout : int {
    kMgtLayoutInterleaved = 1,  // MGT: track t of side s at (2t + s) x 10 sectors
    kMgtLayoutSideBySide = 2,   // IMG and DSK: all of side 0, then side 1
};

// File states: good, damaged, or a Spectrum file whose stored header does
// not match its directory entry.
enum MgtFileState : std::uint8_t {
    kMgtGood = 1,
    kMgtDamaged = 2,
    kMgtHeaderMismatch = 5,
};

// The data of every MGT header row: name, type, the two attribute bits and
// entry bytes 210 to 255.
using MgtRecord = std::array<std::uint8_t, kMgtRecordSize>;

class TMGTFile : public Tcommondiskfile {
public:
    using Tcommondiskfile::Tcommondiskfile;
    std::array<std::uint8_t, kMgtEntrySize> entry{};
    std::string name;  // trimmed; inside a subdirectory with its path

    int Type() const { return entry[0] & 0x1F; }
    MgtRecord Record() const;
    std::string AttributeText() const;
};

// A UNIDOS subdirectory: a file whose bytes are directory entries.
class TMGTsubdirectory : public TMGTFile {
public:
    using TMGTFile::TMGTFile;
    Tcommondiskdirectory files;
};

class TMGTimage : public Tcommondiskimage {
public:
    explicit TMGTimage(int layout) : layout_(layout) {}

    int LoadFromStream(ByteReader& stream) override;
    std::int64_t SideCount() const override { return 2; }
    std::int64_t TracksPerSide() const override { return 80; }
    std::int64_t SectorsPerTrack() const override { return 10; }
    std::int64_t SectorSize() const override { return 512; }
    std::int64_t BlockSize() const override { return 512; }
    std::int64_t MaxBlocks() const override { return 1600; }
    // The reserved tracks are the directory.
    std::int64_t ReservedSize(bool) const override { return 20480; }
    std::int64_t ReservedTracks() const override { return 4; }
    DirectoryArea Directory() const override { return {0, 20480}; }
    std::int64_t MaxDirectoryEntries() const override { return 80; }
    void ReadDirectory() override;
    // Block n is sector n of the disk: sectors 1 to 10 of tracks 0 to 79 of
    // side 0, then of side 1.
    bool ReadBlock(std::int64_t number, Bytes& bytes) const override;
    Bytes RawData() const override;

    int Layout() const { return layout_; }
    // The 512 bytes of a sector (side 0 or 1, track 0 to 79, sector 1 to 10).
    std::span<const std::uint8_t> Sector(int side, int track, int sector) const;

private:
    int layout_;
    Bytes image_;
};

const char* MgtLayoutText(int layout);
// The name of a file type (bits 0 to 4 of the entry's first byte).
const char* MgtFileTypeText(int type);

int ReadMgtFile(ReaderContext& context);  // MGT layout
int ReadImgFile(ReaderContext& context);  // IMG layout (IMG files and 819200-byte DSK files)

}  // namespace lumenprobe
