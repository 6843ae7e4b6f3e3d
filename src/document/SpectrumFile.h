// The document: one ordered list of typed rows (the block list) and the data
// buffer each row owns.
//
// A row is ten text columns (Kind, Number, Name, Info, Length, Address, Skip,
// Expand, CRC, Pause). Kind and Number are kept as numbers and the other eight
// columns as one NUL-joined record with their start offsets in a shared text
// store, so a column is found without re-splitting. A row's bytes are a slice
// of a shared buffer (see BlockData.h).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "document/BlockData.h"
#include "document/BlockKinds.h"
#include "document/ByteReader.h"
#include "document/RowTextStore.h"
#include "document/Template.h"

namespace lumenprobe {

// Owned by the document when a disk reader sets it; the disk model derives from it.
class DiskImageBase {
public:
    virtual ~DiskImageBase() = default;
};

enum class Column { Kind = 0, Number, Name, Info, Length, Address, Skip, Expand, CRC, Pause };
constexpr int kColumnCount = 10;

struct RegisterValues {
    int a = 0, f = 0, bc = 0, de = 0, hl = 0;
    int a2 = 0, f2 = 0, bc2 = 0, de2 = 0, hl2 = 0;
    int i = 0, r = 0, ix = 0, iy = 0, sp = 0;
    int pc = 0;
    int im = -1, iff1 = -1, iff2 = -1;  // negative: no row
};

struct DiskGeometry {
    bool withTypeRows = false;
    std::string fileTypeText;  // commonfiletypeinfo, when withTypeRows
    std::string diskTypeText;  // commondisktypeinfo, when withTypeRows
    std::int64_t sides = 0, tracksPerSide = 0, sectorsPerTrack = 0, sectorSize = 0;
    std::int64_t blockSize = 0, maxBlocks = 0, reservedSize = 0, reservedTracks = 0;
    std::int64_t fatSize = 0, maxFatEntries = 0;
};

struct BlockInfo {
    int kind = 0;
    std::vector<std::string> values;
    std::span<const std::uint8_t> data;  // empty when the row has none
    std::int64_t length = 0;
    std::int64_t pauseMs = -1;
};

struct NumberRun {
    bool moreThanOne = false;
    int first = -1, last = -1;
};

class TSpectrumFile {
public:
    TSpectrumFile();
    ~TSpectrumFile();
    TSpectrumFile(const TSpectrumFile&) = delete;
    TSpectrumFile& operator=(const TSpectrumFile&) = delete;

    // Raised after each change while no update bracket is open.
    std::function<void()> OnModified;
    // Told the row count when an update bracket opens (repaint off) and when the
    // outermost one closes (repaint on); a list view keeps its item count with it.
    std::function<void(int count, bool repaint)> OnListChanged;

    int BlockCount() const { return int(rows_.size()); }
    bool Modified() const { return modified_; }

    std::int64_t AddBlock(int kind, const Args& args, bool sameNumber, std::int64_t pause, std::int64_t length,
                          BlockData data);
    std::int64_t AddInfoRow(int kind, const Args& args, bool sameNumber);
    std::int64_t InsertBlock(int index, int kind, const Args& args, std::int64_t pause, std::int64_t length,
                             BlockData data);
    // Appends a row given as a full row text (the exchange form), with its data.
    // The text's columns are taken as they stand; text columns are cleaned.
    void AddRowText(std::string_view rowText, BlockData data);

    // The buffer the loaded file is in. Share() gives bytes inside it as a
    // slice of it, and copies any other bytes into a buffer of their own.
    void SetSource(SharedBufferPtr source) { source_ = std::move(source); }
    const SharedBufferPtr& Source() const { return source_; }
    BlockData Share(std::span<const std::uint8_t> bytes) const;
    // Inserts a copy of another document's row (kind, texts as they stand and
    // a share of its bytes), numbered as InsertBlock numbers a new row.
    void InsertRowFrom(int index, const TSpectrumFile& source, int row);
    void DeleteBlock(int index);
    void Clear();

    // Takes every row out, to be put back one at a time in order; their texts
    // and bytes stay with the document meanwhile. Rebuilding a long list this
    // way costs no copies and no shifting.
    void DetachRows();
    int DetachedCount() const { return int(detached_.size()); }
    // The number the first row still detached had.
    std::int64_t FirstDetachedNumber() const { return detached_.empty() ? -1 : detached_.front().number; }
    // Appends the first row still detached, under a new number.
    void PutBackRow(std::int64_t number);
    // Takes the rows from index on out again, ahead of those still detached,
    // their numbers moved by delta.
    void DetachTail(int index, std::int64_t delta);

    void BeginUpdate();
    void EndUpdate();
    // Brackets open now; an operation cut short by an exception closes the
    // ones it opened by going back to the depth it started at.
    int UpdateDepth() const { return updateDepth_; }
    void MarkModified();

    int GetKind(int index) const;
    void SetKind(int index, int kind);
    std::int64_t GetNumber(int index) const;
    void SetNumber(int index, std::int64_t number);
    std::string GetNumberText(int index) const;
    std::string GetName(int index) const { return std::string(Text(index, Column::Name)); }
    std::string GetInfo(int index) const { return std::string(Text(index, Column::Info)); }
    void SetName(int index, std::string_view text);
    void SetInfo(int index, std::string_view text);
    std::int64_t GetLength(int index) const;
    std::string GetLengthText(int index) const { return std::string(Text(index, Column::Length)); }
    std::int64_t GetAddress(int index, bool derive) const;
    void SetAddress(int index, std::int64_t address);
    void SetAddressOfNumber(std::int64_t number, std::int64_t address);
    std::int64_t GetSkip(int index) const;
    void SetSkip(int index, std::int64_t count);
    std::int64_t GetExpand(int index) const;
    void SetExpand(int index, std::int64_t size);
    std::string GetCRC(int index) const { return std::string(Text(index, Column::CRC)); }
    std::string GetPauseText(int index) const { return std::string(Text(index, Column::Pause)); }
    void SetPauseText(int index, std::string_view text);
    // The row's bytes; empty when it has none.
    std::span<const std::uint8_t> GetData(int index) const;
    // The same bytes as a shareable slice, for a row made from them.
    BlockData GetBlockData(int index) const;
    void SetData(int index, BlockData data);

    // Any column as stored (Kind and Number as decimal text).
    std::string GetColumnText(int index, Column column) const;
    std::string GetRowText(int index) const;

    // Scans the Name and Info texts back with the kind's template.
    bool GetValues(int index, int& kind, std::vector<std::string>& values) const;
    bool GetBlockInfo(int index, std::int64_t defaultLength, BlockInfo& info) const;
    bool GetUlaPlusPalette(int index, std::array<std::uint8_t, 64>& palette) const;

    int IndexOfNumber(std::int64_t number) const;
    std::int64_t HighestNumber() const;
    NumberRun NumberRange(int index) const;

    void AddFileTypeRows(int fileTypeId, std::string_view crcText, bool withInfo, std::int64_t fileSize);
    void AddFileTypeRowsWithVersion(int fileTypeId, std::string_view crcText, std::string_view versionText, std::int64_t fileSize);

    std::int64_t AddRamPage(int page, BlockData buffer);
    bool ReadRamPage(ByteReader& stream, int page);
    bool FindRamPage(int page, int& index) const;
    void ChangeRamPage(int page, int newPage);
    // Each returns the joined image (also the new row's data), or nothing when
    // a page is missing.
    std::optional<Bytes> Join16k(int page, bool deletePage);
    std::optional<Bytes> Join48k(int pageA, int pageB, int pageC, bool deletePages);
    // The four banks in address order (0, 1, 2, 3 unless a special paging
    // puts others at 0000h).
    std::optional<Bytes> Join64k(bool deletePages, std::array<int, 4> banks = {0, 1, 2, 3});

    void AddRegisterRows(const RegisterValues& r, bool sameNumber = false);
    void AddDiskGeometryRows(const DiskGeometry& g);

    DiskImageBase* DiskImage() const { return diskImage_.get(); }
    void SetDiskImage(std::unique_ptr<DiskImageBase> image);

private:
    // 32 bytes a row: the texts and the bytes live in the shared stores.
    struct Row {
        std::int32_t kind = 0;
        std::int32_t number = -1;
        RowTextRef text;
        std::uint32_t buffer = 0;  // slot in buffers_; 0: no data
        std::uint32_t offset = 0;
        std::uint32_t size = 0;
    };
    struct BufferSlot {
        SharedBufferPtr buffer;
        std::uint32_t rows = 0;  // rows slicing it; the slot is freed at 0
    };
    static constexpr int kFirstTextColumn = int(Column::Name);

    bool Valid(int index) const { return index >= 0 && index < BlockCount(); }
    std::string_view Text(int index, Column column) const;
    void SetText(int index, Column column, std::string_view text);
    Row MakeRow(int kind, const Args& args, std::int64_t pause, std::int64_t length, BlockData data);
    void ShiftNumbersFrom(int index, std::int64_t delta);
    void AttachData(Row& row, BlockData data);
    void ReleaseData(Row& row);
    void ReleaseRow(Row& row);
    void CompactTextsIfWorthIt();
    void NoteNumber(std::int64_t number);
    // Appends a numbered row.
    std::int64_t AppendRow(const Row& row);
    // Puts a new row at index as InsertBlock numbers it (appended and
    // numbered after the highest when index is outside the list).
    std::int64_t PlaceRow(int index, Row row);

    std::deque<Row> rows_;
    std::deque<Row> detached_;
    RowTextStore texts_;
    std::vector<BufferSlot> buffers_{1};  // slot 0 stands for "no data"
    std::vector<std::uint32_t> freeSlots_;
    std::unordered_map<const SharedBuffer*, std::uint32_t> slotOf_;
    std::uint32_t lastSlot_ = 0;  // readers slice one buffer many times in a row
    SharedBufferPtr source_;
    bool modified_ = false;
    int updateDepth_ = 0;
    mutable std::int64_t highest_ = 0;
    mutable bool highestValid_ = true;
    std::unique_ptr<DiskImageBase> diskImage_;
};

// Parses a whole decimal number ("-12"); nothing for empty or other text.
std::optional<std::int64_t> ParseInteger(std::string_view text);

}  // namespace lumenprobe
