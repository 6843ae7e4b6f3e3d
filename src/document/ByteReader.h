// The one bounded reader every format parser stands on. Each read checks the
// bytes that remain and reports a short read by returning nothing, so no parser
// indexes raw memory by a count it took from a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace lumenprobe {

using Bytes = std::vector<std::uint8_t>;

class ByteReader {
public:
    ByteReader() = default;
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    // A reader only views its bytes; it must not outlive a temporary buffer.
    explicit ByteReader(Bytes&&) = delete;

    std::size_t size() const { return bytes_.size(); }
    std::size_t position() const { return pos_; }
    std::size_t remaining() const { return bytes_.size() - pos_; }
    bool atEnd() const { return pos_ >= bytes_.size(); }
    bool has(std::size_t n) const { return n <= remaining(); }

    // Moves to an absolute position; fails (and stays) beyond the end.
    bool seek(std::size_t pos)
    {
        if (pos > bytes_.size()) return false;
        pos_ = pos;
        return true;
    }
    bool skip(std::size_t n)
    {
        if (!has(n)) return false;
        pos_ += n;
        return true;
    }

    std::optional<std::uint8_t> u8()
    {
        if (!has(1)) return std::nullopt;
        return bytes_[pos_++];
    }
    std::optional<std::uint16_t> u16le() { return little<std::uint16_t>(2); }
    std::optional<std::uint32_t> u24le() { return little<std::uint32_t>(3); }
    std::optional<std::uint32_t> u32le() { return little<std::uint32_t>(4); }
    std::optional<std::uint16_t> u16be()
    {
        if (!has(2)) return std::nullopt;
        std::uint16_t v = std::uint16_t(bytes_[pos_] << 8 | bytes_[pos_ + 1]);
        pos_ += 2;
        return v;
    }
    std::optional<std::int32_t> i32le()
    {
        auto v = u32le();
        if (!v) return std::nullopt;
        return static_cast<std::int32_t>(*v);
    }
    // Reads a little-endian value of `width` bytes (1 to 8).
    std::optional<std::uint64_t> uintle(unsigned width) { return little<std::uint64_t>(width); }

    // The next n bytes as a view, consumed; nothing when fewer remain.
    std::optional<std::span<const std::uint8_t>> span(std::size_t n)
    {
        if (!has(n)) return std::nullopt;
        auto s = bytes_.subspan(pos_, n);
        pos_ += n;
        return s;
    }
    // The next n bytes as an owned buffer, consumed.
    std::optional<Bytes> bytes(std::size_t n)
    {
        auto s = span(n);
        if (!s) return std::nullopt;
        return Bytes(s->begin(), s->end());
    }
    // A child reader limited to the next n bytes (which it consumes here), so a
    // block can never read into the next one.
    std::optional<ByteReader> take(std::size_t n)
    {
        auto s = span(n);
        if (!s) return std::nullopt;
        return ByteReader(*s);
    }
    // Looks at the next n bytes without consuming them.
    std::optional<std::span<const std::uint8_t>> peek(std::size_t n) const
    {
        if (!has(n)) return std::nullopt;
        return bytes_.subspan(pos_, n);
    }
    std::span<const std::uint8_t> rest() const { return bytes_.subspan(pos_); }
    std::span<const std::uint8_t> all() const { return bytes_; }

private:
    template <typename T>
    std::optional<T> little(unsigned width)
    {
        if (!has(width)) return std::nullopt;
        T v = 0;
        for (unsigned i = 0; i < width; ++i) v |= T(bytes_[pos_ + i]) << (8 * i);
        pos_ += width;
        return v;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

}  // namespace lumenprobe
