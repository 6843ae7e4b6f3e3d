/*
 * Shared pieces of the disk readers: status texts, one file's list of allocation units, an owned
 * file list with a state per directory slot, and the closing steps of a load. A reader's image
 * holds its files through Tcommondiskfiles and its slot states through Tcommondiskdirectory.
 * AddDiskBody turns each file's bytes into a row, and FinishDiskLoad ends every load, dropping the
 * document's image and reporting a message on failure.
 */
#include "formats/disk/CommonDisk.h"

#include <algorithm>
#include <iterator>

namespace lumenprobe {

namespace {

// The table is searched by code, not by position, because the codes skip 17 to 23.
struct StatusMessage {
    int status;
    const char* text;
};

// By status: the codes of disk writing in between are never shown here.
constexpr StatusMessage kDiskMessages[] = {
    {kDiskInternalError, "Internal error!"},
    {kDiskNoSpecification, "No specification found!"},
    {kDiskBadImageSize, "Bad image size!"},
    {kDiskBadDirectorySize, "Bad directory size!"},
    {kDiskFileReadError, "File read error!"},
    {kDiskFileWriteError, "File write error!"},
    {kDiskUnknownFormat, "Unknown disk format!"},
    {kDiskImageCorrupt, "Image is corrupt!"},
    {kDiskBadBasicParameters, "Bad Basic program parameters!"},
    {kDiskBadNumericArrayParameters, "Bad numeric array parameters!"},
    {kDiskBadAlphaArrayParameters, "Bad alphanumeric array parameters!"},
    {kDiskBadByteHeaderParameters, "Bad byte header parameters!"},
    {kDiskBadCustomHeaderParameters, "Bad custom header parameters!"},
    {kDiskBadPrintFileParameters, "Bad print file parameters!"},
    {kDiskBadBrokenHeaderParameters, "Bad broken header parameters!"},
    {kDiskBadFileBody, "Bad file body found!"},
    {kDiskBadFileInfo, "Bad file info found!"},
    {kDiskUnexpectedEnd, "Unexpected end of file!"},
    {kDiskIllegalSignature, "Illegal signature!"},
    {kDiskTooManyFiles, "Too many files! Only one file allowed!"},
};

// The body length at which AddDiskBody switches to the extended kinds: 65535 bytes stay standard,
// and 65536 become extended.
constexpr std::int64_t kExtendedBodySize = 65536;

}  // namespace

std::string DiskStatusMessage(int status)
{
    // Codes 0, 1 and any code absent from the table give an empty text, which FinishDiskLoad takes
    // as nothing to report.
    for (const StatusMessage& m : kDiskMessages)
        if (m.status == status) return m.text;
    return {};
}

Tcommondiskfile::Tcommondiskfile(std::vector<std::int32_t> units, bool dropTrailingZeros) : units_(std::move(units))
{
    // For example, {5, 9, 0, 0} becomes {5, 9}, all zeros leave no units, and a zero inside the
    // list stays.
    if (dropTrailingZeros)
        while (!units_.empty() && units_.back() == 0) units_.pop_back();
}

std::int32_t Tcommondiskfile::Unit(int index) const
{
    return index >= 0 && index < UnitCount() ? units_[std::size_t(index)] : 0;
}

void Tcommondiskfile::SetUnit(int index, std::int32_t value)
{
    if (index >= 0 && index < UnitCount()) units_[std::size_t(index)] = value;
}

// A negative count empties the list; a larger count appends fill values and a smaller one cuts
// from the end.
void Tcommondiskfile::ResizeUnits(int count, std::int32_t fill) { units_.resize(std::size_t(std::max(0, count)), fill); }

void Tcommondiskfile::AppendUnits(const Tcommondiskfile& other)
{
    units_.insert(units_.end(), other.units_.begin(), other.units_.end());
}

Tcommondiskfile* Tcommondiskfiles::File(int index) const
{
    return index >= 0 && index < FileCount() ? files_[std::size_t(index)].get() : nullptr;
}

int Tcommondiskfiles::AppendFile(std::unique_ptr<Tcommondiskfile> file)
{
    files_.push_back(std::move(file));
    // Returns the new count, so the appended file's index is one less.
    return FileCount();
}

void Tcommondiskfiles::DeleteFile(int index) { (void)TakeFile(index); }

std::unique_ptr<Tcommondiskfile> Tcommondiskfiles::TakeFile(int index)
{
    if (index < 0 || index >= FileCount()) return nullptr;
    auto file = std::move(files_[std::size_t(index)]);
    // Later files move down one index, so any index held across this call may now name another
    // file.
    files_.erase(files_.begin() + index);
    return file;
}

void Tcommondiskdirectory::SetSlotCount(int count, Tcommondirentrystatus state)
{
    slots_.assign(std::size_t(std::max(0, count)), state);
}

void Tcommondiskdirectory::SetSlotState(int slot, Tcommondirentrystatus state)
{
    if (slot >= 0 && slot < SlotCount()) slots_[std::size_t(slot)] = state;
}

Tcommondirentrystatus Tcommondiskdirectory::SlotState(int slot) const
{
    // Out of range reads as reserved, which is neither free nor a file.
    return slot >= 0 && slot < SlotCount() ? slots_[std::size_t(slot)] : de_reserved;
}

int Tcommondiskdirectory::UsedSlots() const
{
    // Reserved and broken slots both count as used; only de_free does not.
    return int(std::count_if(slots_.begin(), slots_.end(), [](auto s) { return s != de_free; }));
}

std::int64_t Tcommondiskdirectory::UsedBytes(std::int64_t unitSize) const
{
    std::int64_t total = 0;
    // Counted from the files' units, not from the slots: for example, files of 2, 5 and 1 units at
    // 2048 bytes give 16384.
    for (int i = 0; i < FileCount(); ++i) total += std::int64_t(File(i)->UnitCount()) * unitSize;
    return total;
}

DiskGeometry GeometryOf(const Tcommondiskimage& image)
{
    DiskGeometry g;
    g.sides = image.SideCount();
    g.tracksPerSide = image.TracksPerSide();
    g.sectorsPerTrack = image.SectorsPerTrack();
    g.sectorSize = image.SectorSize();
    g.blockSize = image.BlockSize();
    g.maxBlocks = image.MaxBlocks();
    // The reserved size without the directory, whose size is taken separately as fatSize.
    g.reservedSize = image.ReservedSize(false);
    g.reservedTracks = image.ReservedTracks();
    g.fatSize = image.Directory().sizeBytes;
    g.maxFatEntries = image.MaxDirectoryEntries();
    return g;
}

void AddDiskBody(TSpectrumFile& doc, BlockData data, bool good)
{
    const auto length = std::int64_t(data.size());
    // For example, 70000 good bytes become an extendeddatablock and 1000 bad bytes a
    // fragmentblock.
    const bool extended = length >= kExtendedBodySize;
    const int kind = good ? (extended ? extendeddatablock : standardblock)
                          : (extended ? extendedfragmentblock : fragmentblock);
    doc.AddBlock(kind, {}, false, -1, length, std::move(data));
}

int FinishDiskLoad(ReaderContext& context, int status)
{
    if (status != kDiskOk) {
        // Any failure, silent status 1 included, drops the image; only statuses with a text are
        // reported.
        context.doc.SetDiskImage(nullptr);
        const std::string message = DiskStatusMessage(status);
        if (!message.empty()) context.Report(message);
    }
    return status;
}

std::string TrimmedName(std::span<const std::uint8_t> bytes)
{
    std::string text(bytes.begin(), bytes.end());
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    return text;
}

}  // namespace lumenprobe
