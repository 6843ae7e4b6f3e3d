// The document: one ordered list of typed rows (the block list) and the data
// buffer each row owns.
//
// A row is ten text columns (Kind, Number, Name, Info, Length, Address, Skip,
// Expand, CRC, Pause). Kind and Number are kept as numbers and the other eight
// columns as one NUL-joined text with their start offsets, so the full row text
// can be produced and parsed without re-splitting on every access.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/BlockKinds.h"
#include "document/ByteReader.h"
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
    const Bytes* data = nullptr;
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

    std::int64_t AddBlock(int kind, const Args& args, bool sameNumber, std::int64_t pause, std::int64_t length, Bytes data);
    std::int64_t AddInfoRow(int kind, const Args& args, bool sameNumber);
    std::int64_t InsertBlock(int index, int kind, const Args& args, std::int64_t pause, std::int64_t length, Bytes data);
    // Appends a row given as a full row text (the exchange form), with its data.
    // The text's columns are taken as they stand; text columns are cleaned.
    void AddRowText(std::string_view rowText, Bytes data);
    void DeleteBlock(int index);
    void Clear();

    void BeginUpdate();
    void EndUpdate();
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
    // The row's data, or null when it has none.
    const Bytes* GetData(int index) const;
    void SetData(int index, Bytes data);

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

    std::int64_t AddRamPage(int page, Bytes buffer);
    bool ReadRamPage(ByteReader& stream, int page);
    bool FindRamPage(int page, int& index) const;
    void ChangeRamPage(int page, int newPage);
    // Each returns the joined image (also the new row's data), or nothing when
    // a page is missing.
    std::optional<Bytes> Join16k(int page, bool deletePage);
    std::optional<Bytes> Join48k(int pageA, int pageB, int pageC, bool deletePages);
    std::optional<Bytes> Join64k(bool deletePages);

    void AddRegisterRows(const RegisterValues& r, bool sameNumber = false);
    void AddDiskGeometryRows(const DiskGeometry& g);

    DiskImageBase* DiskImage() const { return diskImage_.get(); }
    void SetDiskImage(std::unique_ptr<DiskImageBase> image);

private:
    struct Row {
        int kind = 0;
        std::int64_t number = -1;
        std::string text;                      // columns Name..Pause joined by NUL
        std::array<std::uint32_t, 8> start{};  // offset of each of those columns
        Bytes data;
    };
    static constexpr int kFirstTextColumn = int(Column::Name);

    bool Valid(int index) const { return index >= 0 && index < BlockCount(); }
    std::string_view Text(int index, Column column) const;
    void SetText(int index, Column column, std::string_view text);
    static void SetColumns(Row& row, const std::array<std::string_view, 8>& columns);
    Row MakeRow(int kind, const Args& args, std::int64_t pause, std::int64_t length, Bytes data) const;
    void ShiftNumbersFrom(int index, std::int64_t delta);

    std::vector<Row> rows_;
    bool modified_ = false;
    int updateDepth_ = 0;
    mutable std::int64_t highest_ = 0;
    mutable bool highestValid_ = true;
    std::unique_ptr<DiskImageBase> diskImage_;
};

// Parses a whole decimal number ("-12"); nothing for empty or other text.
std::optional<std::int64_t> ParseInteger(std::string_view text);

}  // namespace lumenprobe
