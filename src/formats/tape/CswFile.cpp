/*
 * Reads CSW tape recordings into the document. ReadCswFile sets the progress range and hands over
 * to ReadCswBody. ReadCswBody checks the 25-byte signature header, adds the file type rows, reads
 * the version 1 or version 2 part and passes every remaining byte to DecodeCswPulses. That
 * function either points at the stored RLE bytes or inflates Z-RLE data, then counts the pulses
 * with CountPulses. The result becomes one recording block whose data is the RLE stream. Statuses
 * of 2 and above are reported as messages.
 */
#include "formats/tape/CswFile.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>
#include <span>

#include "document/FileTypes.h"
#include "document/Inflate.h"

namespace lumenprobe {

namespace {

// Codes 8 and 10 to 14 belong to CSW writing; reading never produces them.
const char* const kCswMessages[] = {
    "",
    "",
    "Bad pulse data!",
    "Unexpected end of file!",
    "Uncompressing error!",
    "File read error!",
    "Illegal compression type!",
    "Count of pulses does not match to header info!",
    "Missing pulses!",
    "Bad signature!",
    "File write error!",
    "Bad sampling rate!",
    "Bad signal level!",
    "Missing CSW recording block!",
    "Missing set signal level datablock!",
};

// Version 1 files may only use RLE; version 2 files may also use Z-RLE, whose bytes are inflated
// before the pulses are counted.
constexpr int kCompressionRle = 1;
constexpr int kCompressionZRle = 2;

// Every version starts with the 22-character signature, the byte 26 and the
// major and minor version numbers.
constexpr std::string_view kSignature = "Compressed Square Wave";
constexpr std::uint8_t kSignatureEnd = 26;
// 22 signature characters, the byte 26, and one byte each for the major and minor version: 25 in
// all.
constexpr std::size_t kHeaderSize = 25;
// Version 1: rate (2), compression (1), flags (1), reserved (3).
constexpr std::size_t kVersion1PartSize = 7;
// Version 2: rate (4), pulse count (4), compression (1), flags (1), extension
// length (1), encoding application (16).
constexpr std::size_t kVersion2PartSize = 27;
// The name may be padded with NULs; only the bytes before the first NUL are shown.
constexpr std::size_t kApplicationNameSize = 16;

// A pulse longer than 255 samples is a 0 byte and a 32-bit sample count.
constexpr std::size_t kLongPulseSize = 5;

// Pulses counted by walking the run-length stream; nothing when a long pulse
// is cut off. Every byte up to the next 0 is a pulse of its own, so only the
// 0 bytes that start long pulses need looking at.
std::optional<std::int64_t> CountPulses(std::span<const std::uint8_t> rle)
{
    std::int64_t count = 0;
    const std::uint8_t* at = rle.data();
    const std::uint8_t* const end = at + rle.size();
    // Example: with bytes 05 00 10 27 00 00 03, the 0 at index 1 has five bytes from it on, so
    // count becomes 2 (the 05 and the long pulse). The walk resumes at index 6, finds no more 0
    // and adds 1, giving 3.
    while (at < end) {
        const auto* zero = static_cast<const std::uint8_t*>(std::memchr(at, 0, std::size_t(end - at)));
        if (!zero) return count + (end - at);
        // A 0 with fewer than four bytes after it is a long pulse cut off by the end of the data.
        if (std::size_t(end - zero) < kLongPulseSize) return std::nullopt;
        count += zero - at + 1;
        at = zero + kLongPulseSize;
    }
    return count;
}

// Each byte becomes one char as it is, with no conversion.
std::string Latin1Text(std::span<const std::uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string MismatchQuestion(std::int64_t decoded, std::int64_t stated)
{
    return "There are " + std::to_string(decoded) + " pulses in the CSW file, but there\n\nshould be " +
           std::to_string(stated) + " instead. Load anyway?";
}

const char* SignalLevelText(std::uint8_t flags) { return (flags & 1) ? "high" : "low"; }

int ReadCswBody(ReaderContext& context)
{
    TSpectrumFile& doc = context.doc;
    ByteReader& stream = context.stream;

    auto header = stream.take(kHeaderSize);
    if (!header) return kCswUnexpectedEnd;
    auto signature = header->span(kSignature.size());
    // The header part already holds all 25 bytes, so the reads from it here cannot fail.
    if (!std::equal(signature->begin(), signature->end(), kSignature.begin()) || *header->u8() != kSignatureEnd)
        return kCswBadSignature;
    const int major = *header->u8(), minor = *header->u8();
    // The version number is major + minor / 100, so 1.100 already counts as 2.00.
    const bool version2 = major * 100 + minor >= 200;
    // The version text is built from the two numbers unpadded: the bytes 2 and 1 give "2.1".
    doc.AddFileTypeRowsWithVersion(kFileCsw, context.crcText, std::to_string(major) + "." + std::to_string(minor),
                                   context.fileSize);

    std::int64_t samplingRate = 0;
    CswPulses pulses;
    if (version2) {
        auto part = stream.take(kVersion2PartSize);
        if (!part) return kCswUnexpectedEnd;
        samplingRate = *part->u32le();
        const std::uint32_t statedPulses = *part->u32le();
        const int compression = *part->u8();
        const std::uint8_t flags = *part->u8();
        const std::uint8_t extensionLength = *part->u8();
        const auto name = *part->span(kApplicationNameSize);
        // Extension bytes are skipped unread; a file that ends inside them fails before its
        // compression is checked.
        if (!stream.skip(extensionLength)) return kCswUnexpectedEnd;
        if (compression != kCompressionRle && compression != kCompressionZRle) return kCswUnknownCompression;

        // With no NUL in the 16 bytes, the whole field is the name.
        const auto nameEnd = std::find(name.begin(), name.end(), 0);
        doc.AddInfoRow(commondescription, {Latin1Text(std::span(name.begin(), nameEnd))}, false);
        doc.AddInfoRow(cswsetsignallevel, {SignalLevelText(flags)}, false);

        // Everything after the header and extension is pulse data; there is no length field for
        // it.
        const int status = DecodeCswPulses(stream, std::int64_t(stream.remaining()), compression, pulses);
        if (status != kCswOk) return status;
        if (pulses.pulseCount != std::int64_t(statedPulses)) {
            // With no answer at all the load fails with the mismatch error, which is reported. Any
            // answer other than Yes gives status 1, which ReadCswFile does not report.
            const auto answer = context.Ask(MismatchQuestion(pulses.pulseCount, statedPulses));
            if (!answer) return kCswPulseCountMismatch;
            if (*answer != Answer::Yes) return kCswDeclined;
        }
    } else {
        auto part = stream.take(kVersion1PartSize);
        if (!part) return kCswUnexpectedEnd;
        samplingRate = *part->u16le();
        const int compression = *part->u8();
        const std::uint8_t flags = *part->u8();
        // Version 1 accepts only RLE; code 2 is refused here even though DecodeCswPulses could
        // read it.
        if (compression != kCompressionRle) return kCswUnknownCompression;
        doc.AddInfoRow(cswsetsignallevel, {SignalLevelText(flags)}, false);
        const int status = DecodeCswPulses(stream, std::int64_t(stream.remaining()), kCompressionRle, pulses);
        if (status != kCswOk) return status;
    }

    // The length is taken before TakeData, because moving the inflated buffer out would change
    // what Rle() returns. For Z-RLE it is the inflated size, not the size in the file.
    const auto length = std::int64_t(pulses.Rle().size());
    doc.AddBlock(cswrecordingblock, {samplingRate, pulses.pulseCount}, false, -1, length, pulses.TakeData(doc));
    return kCswOk;
}

}  // namespace

std::string CswStatusMessage(int status)
{
    return status > 0 && status < int(std::size(kCswMessages)) ? kCswMessages[status] : "";
}

int DecodeCswPulses(ByteReader& stream, std::int64_t byteCount, int compression, CswPulses& pulses,
                    std::size_t ceiling)
{
    // Resetting first means a failed or empty decode never leaves data from an earlier call. A
    // byte count of zero or less succeeds with no pulses and reads nothing.
    pulses = {};
    if (byteCount <= 0) return kCswOk;
    if (compression != kCompressionRle && compression != kCompressionZRle) return kCswUnknownCompression;
    // Checked before taking the span, so data cut short is reported as an unexpected end rather
    // than as a read error.
    if (std::uint64_t(byteCount) > stream.remaining()) return kCswUnexpectedEnd;
    auto raw = stream.span(std::size_t(byteCount));
    if (!raw) return kCswReadFailed;
    if (compression == kCompressionZRle) {
        auto inflated = InflateZlib(*raw, InflateCap(raw->size(), ceiling));
        if (!inflated.ok()) return kCswInflateFailed;
        pulses.inflated = std::move(inflated.data);
    } else {
        // The span points into the stream's bytes, so those bytes must outlive the pulses.
        pulses.stored = *raw;
    }
    auto count = CountPulses(pulses.Rle());
    if (!count) return kCswBrokenPulse;
    pulses.pulseCount = *count;
    return kCswOk;
}

int ReadCswFile(ReaderContext& context)
{
    context.progress.Maximum(std::int64_t(context.stream.size()));
    const int status = ReadCswBody(context);
    // Status 0 and status 1 (declined by the user) show no message.
    if (status >= kCswBrokenPulse) context.Report(CswStatusMessage(status));
    return status;
}

}  // namespace lumenprobe
