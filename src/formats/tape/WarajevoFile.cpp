#include "formats/tape/WarajevoFile.h"

#include <algorithm>
#include <vector>

#include "document/FileTypes.h"
#include "formats/tape/TapFile.h"

namespace lumenprobe {

namespace {

// Lengths that mark a block as compressed instead of giving its size.
constexpr std::uint16_t kToneSample = 0xFFFE;
constexpr std::uint16_t kCompressedBlock = 0xFFFF;

// Sampling rates of tone samples, by bits 3-4 of the flag byte.
constexpr int kSampleRates[] = {15000, 22050, 30303, 44100};
constexpr int kCpuClock = 3500000;

// The two input streams of compressed data: control bits, most significant
// first, and the literal and parameter bytes. Running out of either ends the
// data, which is not an error.
class CompressedInput {
public:
    CompressedInput(std::span<const std::uint8_t> compressed, std::size_t controlLength)
    {
        const std::size_t controlBytes = std::min(compressed.size(), controlLength + 1);
        control_ = compressed.first(controlBytes);
        bytes_ = ByteReader(compressed.subspan(controlBytes));
    }

    bool Bit(unsigned& bit)
    {
        if (bitIndex_ >= control_.size() * 8) return false;
        bit = (control_[bitIndex_ / 8] >> (7 - bitIndex_ % 8)) & 1;
        ++bitIndex_;
        return true;
    }
    // The next `count` control bits as a number, first bit highest.
    bool Bits(unsigned count, unsigned& value)
    {
        value = 0;
        for (unsigned i = 0, bit; i < count; ++i) {
            if (!Bit(bit)) return false;
            value = value << 1 | bit;
        }
        return true;
    }
    bool Byte(unsigned& value)
    {
        auto b = bytes_.u8();
        if (!b) return false;
        value = *b;
        return true;
    }

private:
    std::span<const std::uint8_t> control_;
    std::size_t bitIndex_ = 0;
    ByteReader bytes_;
};

// The copy length after a 1 bit, and whether its offset is a single byte.
// Codes: 00 3; 010 2 (byte offset); 011 byte + 10; 100 4; 101 5; 11xx 6 to 9.
bool ReadCopyLength(CompressedInput& in, unsigned& length, bool& byteOffset)
{
    unsigned code;
    byteOffset = false;
    if (!in.Bits(2, code)) return false;
    switch (code) {
    case 0b00:
        length = 3;
        return true;
    case 0b01:
        if (!in.Bits(1, code)) return false;
        if (code == 0) {
            length = 2;
            byteOffset = true;
            return true;
        }
        if (!in.Byte(length)) return false;
        length += 10;
        return true;
    case 0b10:
        if (!in.Bits(1, code)) return false;
        length = 4 + code;
        return true;
    default:
        if (!in.Bits(2, code)) return false;
        length = 6 + code;
        return true;
    }
}

// The high byte of a copy offset: 1 → 0; 01abcd → 7 + abcd; 001ab → 3 + ab; 000a → 1 + a.
bool ReadOffsetHigh(CompressedInput& in, unsigned& high)
{
    struct Step {
        unsigned bits, base;
    };
    static constexpr Step kSteps[] = {{0, 0}, {4, 7}, {2, 3}};
    unsigned bit;
    for (const Step& step : kSteps) {
        if (!in.Bit(bit)) return false;
        if (bit == 1) {
            if (!in.Bits(step.bits, high)) return false;
            high += step.base;
            return true;
        }
    }
    if (!in.Bits(1, high)) return false;
    high += 1;
    return true;
}

// One block record: previous and next record offsets, length or a
// compression mark, and the flag byte.
struct BlockRecord {
    std::int32_t next = 0;
    std::uint16_t length = 0;
    std::uint8_t flag = 0;
};

std::optional<BlockRecord> ReadRecord(ByteReader& r)
{
    if (!r.has(11)) return std::nullopt;
    r.skip(4);
    BlockRecord record;
    record.next = *r.i32le();
    record.length = *r.u16le();
    record.flag = *r.u8();
    return record;
}

// The extension of a compressed record (uncompressed, compressed and control
// lengths) and its data, expanded.
int ReadCompressed(ByteReader& r, Bytes& output)
{
    if (!r.has(6)) return kWarajevoTruncated;
    auto uncompressed = r.u16le(), compressedLength = r.u16le(), controlLength = r.u16le();
    auto compressed = r.span(*compressedLength);
    if (!compressed) return kWarajevoTruncated;
    auto expanded = DecompressWarajevo(*compressed, *controlLength, *uncompressed);
    if (!expanded || expanded->empty()) return kWarajevoBadCompression;
    output = std::move(*expanded);
    return kWarajevoOk;
}

void AddToneSample(ReaderContext& context, std::uint8_t flag, BlockData samples, bool compatibility)
{
    const int rate = kSampleRates[(flag >> 3) & 3];
    const int lastBits = (flag & 7) + 1;
    const auto length = std::int64_t(samples.size());
    if (compatibility) {
        const int tStatesPerSample = (kCpuClock + rate / 2) / rate;
        context.doc.AddBlock(tzxdirectrecording, {tStatesPerSample, lastBits}, false, 0, length, std::move(samples));
    } else {
        context.doc.AddBlock(warajevotonesampleblock, {rate, lastBits}, false, -1, length, std::move(samples));
    }
}

int ReadChain(ReaderContext& context, bool compatibility)
{
    ByteReader& r = context.stream;
    auto first = r.i32le(), last = r.i32le(), signature = r.i32le();
    if (!signature || *signature != -1) return kWarajevoBadHeader;
    const std::int64_t size = std::int64_t(r.size());
    context.progress.Maximum(size);
    // Every record offset lies inside the file, so one mark per byte finds a
    // chain that comes back to a record it has read.
    std::vector<bool> visited(r.size());
    // A compressed record of a few bytes may stand for 64K of output; a whole
    // tape never holds more than this, so a file claiming more is damaged.
    constexpr std::size_t kMaxExpandedBytes = 64u << 20;
    std::size_t expandedBytes = 0;
    std::int64_t offset = *first;
    for (;;) {
        if (offset < 0 || offset >= size) return kWarajevoBadOffset;
        if (visited[std::size_t(offset)]) return kWarajevoChainLoops;
        visited[std::size_t(offset)] = true;
        r.seek(std::size_t(offset));
        auto record = ReadRecord(r);
        if (!record) return kWarajevoTruncated;
        BlockData body;
        if (record->length == kToneSample || record->length == kCompressedBlock) {
            Bytes expanded;
            if (int status = ReadCompressed(r, expanded); status != kWarajevoOk) return status;
            expandedBytes += expanded.size();
            if (expandedBytes > kMaxExpandedBytes) return kWarajevoBadCompression;
            body = std::move(expanded);
        } else {
            auto plain = r.span(record->length);
            if (!plain) return kWarajevoTruncated;
            body = context.doc.Share(*plain);
        }
        if (record->length == kToneSample)
            AddToneSample(context, record->flag, std::move(body), compatibility);
        else
            // Warajevo keeps no checksum byte: every block counts as correct.
            AddTapeBlock(context.doc, record->flag, std::move(body), true, 0, -1);
        context.progress.Position(offset);
        if (offset == *last) return kWarajevoOk;
        offset = record->next;
    }
}

}  // namespace

std::optional<Bytes> DecompressWarajevo(std::span<const std::uint8_t> compressed, std::size_t controlLength,
                                        std::size_t outputLength)
{
    Bytes out(outputLength, 0);
    std::size_t written = 0;
    CompressedInput in(compressed, controlLength);
    unsigned bit;
    while (in.Bit(bit)) {
        if (bit == 0) {
            unsigned literal;
            if (!in.Byte(literal) || written == outputLength) break;
            out[written++] = std::uint8_t(literal);
            continue;
        }
        unsigned length, low, high = 0;
        bool byteOffset;
        if (!ReadCopyLength(in, length, byteOffset) || !in.Byte(low)) break;
        if (!byteOffset && !ReadOffsetHigh(in, high)) break;
        // Offset 2 repeats the last byte written: the source lies offset - 1
        // bytes behind the next byte, so offsets 0 and 1 name bytes not yet
        // written and offsets beyond written + 1 lie before the output.
        const std::size_t offset = std::size_t(high) * 256 + low;
        for (unsigned i = 0; i < length; ++i) {
            if (written == outputLength) return out;
            if (offset < 2 || offset > written + 1) return std::nullopt;
            out[written] = out[written + 1 - offset];
            ++written;
        }
    }
    return out;
}

int ReadWarajevoFile(ReaderContext& context)
{
    context.doc.AddFileTypeRows(kFileWarajevo, context.crcText, true, context.fileSize);
    return ReadChain(context, context.settings.Boolean("PZXCompatibilityMode"));
}

}  // namespace lumenprobe
