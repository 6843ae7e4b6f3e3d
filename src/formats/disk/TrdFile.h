// TR-DOS disk images (.trd): 256-byte sectors, 16 to a logical track, the
// catalogue in the first 2048 bytes and the disk's type and label in the
// system sector after it.
#pragma once

#include <array>
#include <cstdint>

#include "formats/disk/TrdosFiles.h"

namespace lumenprobe {

class TTRDFile : public Tcommondiskfile {
public:
    using Tcommondiskfile::Tcommondiskfile;
    std::array<std::uint8_t, kTrdosEntrySize> entry{};
    TrdosRecord record{};
    bool joined = false;  // print file parts joined into one

    bool Deleted() const { return entry[0] == kTrdosDeletedMark; }
};

class TTRDimage : public Tcommondiskimage {
public:
    int LoadFromStream(ByteReader& stream) override;
    std::int64_t SideCount() const override;
    std::int64_t TracksPerSide() const override;
    std::int64_t SectorsPerTrack() const override { return 16; }
    std::int64_t SectorSize() const override { return 256; }
    std::int64_t BlockSize() const override { return 256; }
    std::int64_t MaxBlocks() const override { return SideCount() * TracksPerSide() * 16; }
    // Track 0 holds the directory and the system sector.
    std::int64_t ReservedSize(bool) const override { return 4096; }
    std::int64_t ReservedTracks() const override { return 1; }
    DirectoryArea Directory() const override { return {0, 2048}; }
    std::int64_t MaxDirectoryEntries() const override { return 128; }
    void ReadDirectory() override;
    bool ReadBlock(std::int64_t number, Bytes& bytes) const override;
    Bytes RawData() const override { return image_; }

    // 1 to 4 for the known disk types, 0 for any other.
    int DiskTypeIndex() const { return typeIndex_; }

private:
    void JoinPrintFiles();

    Bytes image_;
    std::size_t storedSize_ = 0;  // bytes the file held before padding
    int typeIndex_ = 0;
};

const char* TrdDiskTypeText(int typeIndex);

int ReadTrdFile(ReaderContext& context);

}  // namespace lumenprobe
