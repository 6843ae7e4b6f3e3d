#include "document/Inflate.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace lumenprobe {

namespace {

struct DecompressorDeleter {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

using Decompressor = std::unique_ptr<libdeflate_decompressor, DecompressorDeleter>;
using RawBuffer = std::unique_ptr<std::uint8_t, FreeDeleter>;

// Resizes the block (keeping its bytes); false, with the old block still
// owned, when memory runs out.
bool Resize(RawBuffer& buffer, std::size_t size)
{
    auto* grown = static_cast<std::uint8_t*>(std::realloc(buffer.get(), std::max<std::size_t>(size, 1)));
    if (!grown) return false;
    (void)buffer.release();
    buffer.reset(grown);
    return true;
}

// The block, cut to what was produced, becomes a row's buffer as it is.
BlockData Adopt(RawBuffer buffer, std::size_t produced)
{
    if (produced == 0) return {};
    const std::span<const std::uint8_t> bytes(buffer.get(), produced);
    std::shared_ptr<const void> keeper(buffer.release(), FreeDeleter{});
    return BlockData(std::make_shared<const SharedBuffer>(bytes, std::move(keeper)), 0, produced);
}

InflateStatus StatusOf(libdeflate_result result)
{
    switch (result) {
        case LIBDEFLATE_SUCCESS:
            return InflateStatus::Ok;
        case LIBDEFLATE_INSUFFICIENT_SPACE:
        case LIBDEFLATE_SHORT_OUTPUT:
            return InflateStatus::WrongSize;
        default:
            return InflateStatus::BadData;
    }
}

}  // namespace

std::size_t InflateCap(std::size_t compressedSize, std::size_t ceiling)
{
    return compressedSize > ceiling / kMaxInflateRatio ? ceiling : compressedSize * kMaxInflateRatio;
}

// The one-shot decoder cannot resume, so when the output buffer proves too
// small it is grown four times and the data inflated again from the start;
// the repeated work stays below a third of the last pass. The buffer is never
// initialised, so only the pages inflation writes are touched, and growing it
// with realloc keeps them for the next pass (a large block is remapped, not
// copied).
Inflated InflateZlib(std::span<const std::uint8_t> compressed, std::size_t cap)
{
    Decompressor d(libdeflate_alloc_decompressor());
    if (!d) return {InflateStatus::NoMemory, {}};
    // Most data packs a few times over and fits the first try.
    constexpr std::size_t kFirstTry = 64 * 1024;
    constexpr std::size_t kGrowth = 4;
    std::size_t capacity = std::min(cap, std::max(kFirstTry, compressed.size() * kGrowth));
    RawBuffer out;
    for (;;) {
        if (!Resize(out, capacity)) return {InflateStatus::NoMemory, {}};
        std::size_t produced = 0;
        const auto result =
            libdeflate_zlib_decompress(d.get(), compressed.data(), compressed.size(), out.get(), capacity, &produced);
        if (result == LIBDEFLATE_SUCCESS) {
            // Giving back the unused tail cannot fail in a way that matters.
            if (produced > 0 && produced < capacity) (void)Resize(out, produced);
            return {InflateStatus::Ok, Adopt(std::move(out), produced)};
        }
        if (result != LIBDEFLATE_INSUFFICIENT_SPACE || capacity >= cap) return {StatusOf(result), {}};
        capacity = capacity > cap / kGrowth ? cap : capacity * kGrowth;
    }
}

Inflated InflateZlibExact(std::span<const std::uint8_t> compressed, std::size_t size)
{
    if (size > InflateCap(compressed.size(), size)) return {InflateStatus::WrongSize, {}};
    Decompressor d(libdeflate_alloc_decompressor());
    if (!d) return {InflateStatus::NoMemory, {}};
    RawBuffer out;
    if (!Resize(out, size)) return {InflateStatus::NoMemory, {}};
    // Without a count to report into, a stream that ends early is a short
    // output, one that runs on finds no space: both are the wrong size.
    const auto result =
        libdeflate_zlib_decompress(d.get(), compressed.data(), compressed.size(), out.get(), size, nullptr);
    if (result != LIBDEFLATE_SUCCESS) return {StatusOf(result), {}};
    return {InflateStatus::Ok, Adopt(std::move(out), size)};
}

}  // namespace lumenprobe
