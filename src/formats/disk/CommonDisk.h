// The object model every disk image is read through: a disk image parses its
// container, answers the geometry and file-system questions, reads its
// directory into a list of files and hands back each file's bytes. The disk
// readers turn that list into rows.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "document/ByteReader.h"
#include "document/ReaderContext.h"
#include "document/SpectrumFile.h"

namespace lumenprobe {

// The state of one directory slot, and of a file (a file is good only at
// de_fileok; the formats keep their own damage codes above it).
enum Tcommondirentrystatus : std::uint8_t {
    de_reserved = 0,  // neither free nor a file (a label, an unreadable slot)
    de_fileok = 1,
    de_filebroken = 2,
    de_free = 3,
};

// Status codes shared by the disk readers. 18 to 23 and 29 up belong to disk
// writing, which this viewer never does.
enum DiskStatus : int {
    kDiskOk = 0,
    kDiskFailed = 1,  // no message
    kDiskInternalError = 2,
    kDiskNoSpecification = 3,
    kDiskBadImageSize = 4,
    kDiskBadDirectorySize = 5,
    kDiskFileReadError = 6,
    kDiskFileWriteError = 7,
    kDiskUnknownFormat = 8,
    kDiskImageCorrupt = 9,
    kDiskBadBasicParameters = 10,
    kDiskBadNumericArrayParameters = 11,
    kDiskBadAlphaArrayParameters = 12,
    kDiskBadByteHeaderParameters = 13,
    kDiskBadCustomHeaderParameters = 14,
    kDiskBadPrintFileParameters = 15,
    kDiskBadBrokenHeaderParameters = 16,
    kDiskBadFileBody = 24,
    kDiskBadFileInfo = 25,
    kDiskUnexpectedEnd = 26,
    kDiskIllegalSignature = 27,
    kDiskTooManyFiles = 28,
};

// The message of a status, found by the status itself (the numbering has
// gaps); empty for 0, 1 and codes without a message.
std::string DiskStatusMessage(int status);

// One file found on a disk. The name and attributes stay with the format's
// subclass, in the format's own layout.
class Tcommondiskfile {
public:
    Tcommondiskfile() = default;
    // The allocation units in file order; trailing zero entries are dropped
    // first when asked.
    explicit Tcommondiskfile(std::vector<std::int32_t> units, bool dropTrailingZeros = false);
    virtual ~Tcommondiskfile() = default;

    Bytes content;
    std::uint8_t state = de_fileok;
    bool Good() const { return state == de_fileok; }

    std::int32_t Unit(int index) const;  // 0 out of range
    void SetUnit(int index, std::int32_t value);  // ignored out of range
    int UnitCount() const { return int(units_.size()); }
    void ResizeUnits(int count, std::int32_t fill);
    void AppendUnits(const Tcommondiskfile& other);
    const std::vector<std::int32_t>& Units() const { return units_; }

private:
    std::vector<std::int32_t> units_;
};

// An owned, ordered list of files.
class Tcommondiskfiles {
public:
    virtual ~Tcommondiskfiles() = default;
    int FileCount() const { return int(files_.size()); }
    Tcommondiskfile* File(int index) const;  // nullptr out of range
    int AppendFile(std::unique_ptr<Tcommondiskfile> file);  // the new count
    void DeleteFile(int index);
    // Takes the file out of the list without freeing it (nullptr out of range).
    std::unique_ptr<Tcommondiskfile> TakeFile(int index);

private:
    std::vector<std::unique_ptr<Tcommondiskfile>> files_;
};

// The files and the state of every directory slot.
class Tcommondiskdirectory : public Tcommondiskfiles {
public:
    void SetSlotCount(int count, Tcommondirentrystatus state);
    int SlotCount() const { return int(slots_.size()); }
    void SetSlotState(int slot, Tcommondirentrystatus state);  // ignored out of range
    Tcommondirentrystatus SlotState(int slot) const;           // de_reserved out of range
    int UsedSlots() const;
    std::int64_t UsedBytes(std::int64_t unitSize) const;

private:
    std::vector<Tcommondirentrystatus> slots_;
};

struct DirectoryArea {
    std::int64_t firstUnit = 0;
    std::int64_t sizeBytes = 0;
};

// The abstract disk image: the container, its geometry, the directory.
class Tcommondiskimage : public DiskImageBase, public Tcommondiskdirectory {
public:
    // 0 when read, else a DiskStatus.
    virtual int LoadFromStream(ByteReader& stream) = 0;
    virtual std::int64_t SideCount() const = 0;
    virtual std::int64_t TracksPerSide() const = 0;
    virtual std::int64_t SectorsPerTrack() const = 0;
    virtual std::int64_t SectorSize() const = 0;
    virtual std::int64_t BlockSize() const = 0;
    virtual std::int64_t MaxBlocks() const = 0;
    virtual std::int64_t ReservedSize(bool includeDirectory) const = 0;
    virtual std::int64_t ReservedTracks() const = 0;
    virtual DirectoryArea Directory() const = 0;
    virtual std::int64_t MaxDirectoryEntries() const = 0;
    virtual void ReadDirectory() = 0;
    // The bytes of one allocation unit, or nothing when any of them could not
    // be read (the bytes are then still given, read ones and zeros, in `bytes`).
    virtual bool ReadBlock(std::int64_t number, Bytes& bytes) const = 0;
    // Every sector of the disk in logical order.
    virtual Bytes RawData() const = 0;

    const std::string& Creator() const { return creator_; }
    const std::string& VolumeLabel() const { return volumeLabel_; }

protected:
    std::string creator_;
    std::string volumeLabel_;
};

// The geometry rows' values as the image answers them.
DiskGeometry GeometryOf(const Tcommondiskimage& image);

// Appends a file's body: standard or fragment data by the file's state,
// the extended kinds from 64K on.
void AddDiskBody(TSpectrumFile& doc, BlockData data, bool good);

// Makes a disk image of that type the document's (it owns it from here on,
// through a failed load too) and returns it for the reader to fill.
template <class Image, class... Args>
Image& InstallDiskImage(TSpectrumFile& doc, Args&&... args)
{
    auto owned = std::make_unique<Image>(std::forward<Args>(args)...);
    Image& image = *owned;
    doc.SetDiskImage(std::move(owned));
    return image;
}

// The end of every disk reader: a failed load frees the document's image
// and shows the status's message. Returns the status.
int FinishDiskLoad(ReaderContext& context, int status);

// Text of name bytes as a row shows it, trailing blanks (and NULs) removed.
std::string TrimmedName(std::span<const std::uint8_t> bytes);

}  // namespace lumenprobe
