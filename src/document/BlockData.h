// The bytes a row holds: a slice of an immutable buffer shared by every row
// that slices it. The loaded file is one such buffer, so the rows of an
// unchanged file hold no copies; only bytes a reader makes (inflated, joined,
// packed) get a buffer of their own, sized by what was produced.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>

#include "document/ByteReader.h"

namespace lumenprobe {

class SharedBuffer {
public:
    explicit SharedBuffer(Bytes bytes) : owned_(std::move(bytes)), view_(owned_) {}
    // Bytes that `keeper` keeps alive (a file mapped into memory, say).
    SharedBuffer(std::span<const std::uint8_t> view, std::shared_ptr<const void> keeper)
        : keeper_(std::move(keeper)), view_(view)
    {
    }
    SharedBuffer(const SharedBuffer&) = delete;
    SharedBuffer& operator=(const SharedBuffer&) = delete;

    std::span<const std::uint8_t> bytes() const { return view_; }
    // True when the span lies wholly inside this buffer.
    bool Holds(std::span<const std::uint8_t> span) const
    {
        const auto* begin = view_.data();
        return !span.empty() && span.data() >= begin && span.data() + span.size() <= begin + view_.size();
    }

private:
    Bytes owned_;
    std::shared_ptr<const void> keeper_;
    std::span<const std::uint8_t> view_;
};

using SharedBufferPtr = std::shared_ptr<const SharedBuffer>;

class BlockData {
public:
    BlockData() = default;
    // Bytes a reader made become a buffer of their own; none when empty.
    BlockData(Bytes bytes)  // NOLINT(google-explicit-constructor): readers hand over their buffers as they are
    {
        if (bytes.empty()) return;
        if (bytes.capacity() > bytes.size() + bytes.size() / 8) bytes.shrink_to_fit();
        size_ = bytes.size();
        buffer_ = std::make_shared<const SharedBuffer>(std::move(bytes));
    }
    // A slice of a shared buffer, clamped to it.
    BlockData(SharedBufferPtr buffer, std::size_t offset, std::size_t size)
    {
        if (!buffer) return;
        const std::size_t total = buffer->bytes().size();
        offset_ = std::min(offset, total);
        size_ = std::min(size, total - offset_);
        if (size_ > 0) buffer_ = std::move(buffer);
        else offset_ = 0;
    }
    static BlockData Copy(std::span<const std::uint8_t> bytes) { return BlockData(Bytes(bytes.begin(), bytes.end())); }

    std::span<const std::uint8_t> bytes() const
    {
        return buffer_ ? buffer_->bytes().subspan(offset_, size_) : std::span<const std::uint8_t>();
    }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::size_t offset() const { return offset_; }
    const SharedBufferPtr& buffer() const { return buffer_; }
    // The first n bytes (all when fewer), sharing the buffer.
    BlockData First(std::size_t n) const { return Sub(0, n); }
    // Up to n bytes from `from` on, sharing the buffer.
    BlockData Sub(std::size_t from, std::size_t n) const
    {
        if (from >= size_) return {};
        return BlockData(buffer_, offset_ + from, std::min(n, size_ - from));
    }

private:
    SharedBufferPtr buffer_;
    std::size_t offset_ = 0;
    std::size_t size_ = 0;
};

}  // namespace lumenprobe
