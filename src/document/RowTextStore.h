// Where the document keeps the eight text columns of its rows (Name to
// Pause). A row's texts are one record in large shared chunks rather than a
// string of its own: a tape of a million blocks then costs a few dozen bytes a
// row, not a heap block with its bookkeeping.
//
// A record is the column start offsets (seven bytes when the text is shorter
// than 256 characters, else seven 32-bit words) followed by the columns joined
// by NUL characters. Records never move until the store is compacted.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace lumenprobe {

struct RowTextRef {
    const char* record = nullptr;
    std::uint32_t size = 0;  // characters of the joined text, separators included
};

class RowTextStore {
public:
    static constexpr int kColumns = 8;

    RowTextRef Store(const std::array<std::string_view, kColumns>& columns);
    // Stores new columns for a record, in its place when they fit there. The
    // columns must not point into the record itself.
    RowTextRef Replace(RowTextRef old, const std::array<std::string_view, kColumns>& columns);
    // Counts a record as no longer used; Compact() later gives its room back.
    void Release(RowTextRef ref) { garbage_ += RecordBytes(ref.size); }
    void Clear();

    // Worth compacting: more dead records than live ones, beyond a small floor.
    bool WantsCompaction() const { return garbage_ > kCompactionFloor && garbage_ > used_ - garbage_; }

    static std::string_view Column(RowTextRef ref, int column);
    static std::array<std::string_view, kColumns> Columns(RowTextRef ref);
    // The columns joined by NUL characters.
    static std::string_view Joined(RowTextRef ref) { return {ref.record + HeaderBytes(ref.size), ref.size}; }

private:
    static constexpr std::size_t kChunkBytes = 256 * 1024;
    static constexpr std::size_t kCompactionFloor = 1 << 20;

    static std::size_t HeaderBytes(std::uint32_t size) { return size < 256 ? kColumns - 1 : 4 * (kColumns - 1); }
    static std::size_t RecordBytes(std::uint32_t size) { return HeaderBytes(size) + size; }
    char* Allocate(std::size_t bytes);
    static void Write(char* record, std::uint32_t size, const std::array<std::string_view, kColumns>& columns);
    static std::uint32_t JoinedSize(const std::array<std::string_view, kColumns>& columns);

    std::vector<std::unique_ptr<char[]>> chunks_;
    char* free_ = nullptr;        // next free byte of the last chunk
    std::size_t freeBytes_ = 0;   // bytes left there
    std::size_t used_ = 0;        // bytes of all records stored
    std::size_t garbage_ = 0;     // bytes of released records
};

}  // namespace lumenprobe
