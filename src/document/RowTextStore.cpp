/*
 * Packs each row's eight text columns into one record carved from shared chunks and reads columns
 * back through the offsets at the record's head. Store sizes the joined text, Allocate hands out
 * the bytes and Write lays out offsets and text. Replace reuses a record in place when it can, and
 * otherwise releases it and stores anew. Released and shrunk bytes are only counted in garbage_,
 * and nothing is freed before Clear.
 */
#include "document/RowTextStore.h"

#include <cstring>

namespace lumenprobe {

// A record over a quarter chunk (64K) that does not fit the open chunk gets an exact chunk of its
// own. A smaller one abandons the open chunk's tail and starts a new chunk, so no record spans two
// chunks.
char* RowTextStore::Allocate(std::size_t bytes)
{
    if (bytes > freeBytes_) {
        // A record larger than a chunk gets one of its own; the current chunk
        // stays open for the small records that follow.
        if (bytes > kChunkBytes / 4) {
            chunks_.push_back(std::make_unique_for_overwrite<char[]>(bytes));
            used_ += bytes;
            return chunks_.back().get();
        }
        chunks_.push_back(std::make_unique_for_overwrite<char[]>(kChunkBytes));
        free_ = chunks_.back().get();
        freeBytes_ = kChunkBytes;
    }
    char* p = free_;
    free_ += bytes;
    freeBytes_ -= bytes;
    used_ += bytes;
    return p;
}

std::uint32_t RowTextStore::JoinedSize(const std::array<std::string_view, kColumns>& columns)
{
    // There is one separator between each pair of columns, so eight empty columns join to 7
    // characters.
    std::size_t total = kColumns - 1;
    for (auto c : columns) total += c.size();
    return std::uint32_t(total);
}

void RowTextStore::Write(char* record, std::uint32_t size, const std::array<std::string_view, kColumns>& columns)
{
    const std::size_t header = HeaderBytes(size);
    char* text = record + header;
    std::uint32_t at = 0;
    for (int c = 0; c < kColumns; ++c) {
        if (c > 0) {
            text[at++] = '\0';
            // Offsets point just past each NUL. Example: columns "AB" and "C" with the rest empty
            // give size 10 and a 7-byte header, with column 1 starting at 3 and column 2 at 5.
            if (header == kColumns - 1)
                record[c - 1] = char(std::uint8_t(at));
            else
                std::memcpy(record + 4 * (c - 1), &at, 4);
        }
        const auto column = columns[std::size_t(c)];
        if (!column.empty()) std::memmove(text + at, column.data(), column.size());
        at += std::uint32_t(column.size());
    }
}

RowTextRef RowTextStore::Store(const std::array<std::string_view, kColumns>& columns)
{
    const std::uint32_t size = JoinedSize(columns);
    char* record = Allocate(RecordBytes(size));
    Write(record, size, columns);
    return {record, size};
}

RowTextRef RowTextStore::Replace(RowTextRef old, const std::array<std::string_view, kColumns>& columns)
{
    const std::uint32_t size = JoinedSize(columns);
    // An edit that does not lengthen the text (a column cleared, a number of
    // as many digits) stays in place; the bytes it frees count as dead.
    if (old.record && HeaderBytes(size) == HeaderBytes(old.size) && size <= old.size) {
        Write(const_cast<char*>(old.record), size, columns);
        garbage_ += old.size - size;
        return {old.record, size};
    }
    // A record that grows, or that crosses the 256-character header boundary, is counted dead in
    // full and stored anew.
    if (old.record) Release(old);
    return Store(columns);
}

std::string_view RowTextStore::Column(RowTextRef ref, int column)
{
    if (!ref.record || column < 0 || column >= kColumns) return {};
    const std::size_t header = HeaderBytes(ref.size);
    auto startOf = [&](int c) -> std::uint32_t {
        if (c == 0) return 0;
        if (header == kColumns - 1) return std::uint8_t(ref.record[c - 1]);
        std::uint32_t v;
        std::memcpy(&v, ref.record + 4 * (c - 1), 4);
        return v;
    };
    const std::uint32_t begin = startOf(column);
    // Each column ends one before the next column's start, which drops the NUL; the last column
    // ends at size.
    const std::uint32_t end = column == kColumns - 1 ? ref.size : startOf(column + 1) - 1;
    return {ref.record + header + begin, end - begin};
}

std::array<std::string_view, RowTextStore::kColumns> RowTextStore::Columns(RowTextRef ref)
{
    std::array<std::string_view, kColumns> columns;
    for (int c = 0; c < kColumns; ++c) columns[std::size_t(c)] = Column(ref, c);
    return columns;
}

void RowTextStore::Clear()
{
    // Every RowTextRef still held dangles after this.
    chunks_.clear();
    chunks_.shrink_to_fit();
    free_ = nullptr;
    freeBytes_ = used_ = garbage_ = 0;
}

}  // namespace lumenprobe
