/*
 * Reads SNX snapshots. It checks the signature of the 43-byte header, takes the SNA register
 * header from offset 6, then unpacks the run-length coded rest into the 48K image of 4000h to
 * FFFFh. WalkRuns walks the packed data twice with the same loop: once only to count, and once to
 * write. The image is therefore filled only when the count is exactly 49152. PC is read from the
 * unpacked image at SP.
 */
#include "formats/snapshot/SnxFile.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "document/FileTypes.h"
#include "formats/snapshot/SnaFile.h"

namespace lumenprobe {

namespace {

// Indexed by SnxStatus, so this order differs from the SNA and common tables; here a read error is
// 4.
const char* const kSnxMessages[] = {
    "",
    "Invalid stack pointer!",
    "Invalid uncompressed size!",
    "Unexpected end of file!",
    "File read error!",
    "Invalid header!",
};

constexpr std::string_view kSignature = "XSNA";
constexpr std::size_t kRegistersOffset = 6;

// Walks the runs, handing each to `apply` as (count, fill byte or nothing,
// literal bytes). A run head is E0h-EFh (literal of 1 to 16 bytes), F0h-FFh
// (fill of 1 to 16) or a big-endian count in two bytes with a type byte, FFh
// for a fill. Returns the total, or nothing when the data is malformed or the
// total would pass the limit.
template <typename Apply>
std::optional<std::size_t> WalkRuns(std::span<const std::uint8_t> data, std::size_t limit, Apply apply)
{
    ByteReader in(data);
    std::size_t total = 0;
    while (!in.atEnd()) {
        const std::uint8_t head = *in.u8();
        std::size_t count = 0;
        bool fill = false;
        // Example: head E5h gives a literal run of 6 bytes, and F5h gives a fill of 6.
        if (head >= 0xE0) {
            count = (head & 0x0F) + 1u;
            fill = head >= 0xF0;
        } else {
            const auto low = in.u8();
            const auto type = in.u8();
            if (!low || !type) return std::nullopt;
            // Example: head 01h with low byte 00h gives 256 bytes; any type byte other than FFh
            // means a literal run.
            count = std::size_t(head) << 8 | *low;
            fill = *type == 0xFF;
        }
        // Written as limit minus total so the sum cannot wrap. Total never passes limit, so the
        // subtraction cannot underflow.
        if (count > limit - total) return std::nullopt;
        if (fill) {
            const auto value = in.u8();
            if (!value) return std::nullopt;
            // An empty literal span is what tells the appliers that this run is a fill.
            apply(total, count, *value, std::span<const std::uint8_t>());
        } else {
            const auto bytes = in.span(count);
            if (!bytes) return std::nullopt;
            apply(total, count, 0, *bytes);
        }
        total += count;
    }
    return total;
}

int ReadSnx(ReaderContext& context)
{
    TSpectrumFile& doc = context.doc;
    ByteReader& stream = context.stream;
    doc.AddFileTypeRows(kFileSnx, context.crcText, true, context.fileSize);
    // Fewer than 43 bytes left counts as an unexpected end; a failing take counts as a read error.
    if (stream.remaining() < kSnxHeaderSize) return kSnxUnexpectedEnd;
    auto header = stream.take(kSnxHeaderSize);
    if (!header) return kSnxReadError;
    const auto signature = header->span(kSignature.size());
    if (!signature || !std::equal(signature->begin(), signature->end(), kSignature.begin())) return kSnxBadHeader;
    // Skips the two bytes after the signature.
    if (!header->seek(kRegistersOffset)) return kSnxReadError;
    const auto regs = ReadSnaRegisters(*header);
    if (!regs) return kSnxReadError;

    // A header with no packed data after it also counts as an unexpected end.
    if (stream.atEnd()) return kSnxUnexpectedEnd;
    const auto packed = stream.span(stream.remaining());
    if (!packed) return kSnxReadError;
    // The counting pass runs first, so malformed data or a total other than 49152 is refused
    // before the image is allocated.
    if (UnpackSnxData(*packed, kSnxImageSize) != kSnxImageSize) return kSnxBadUnpackedSize;
    Bytes image(kSnxImageSize);
    if (!UnpackSnxData(*packed, image)) return kSnxBadUnpackedSize;

    // PC was pushed before saving, so it is the word on top of the stack.
    if (regs->sp < 0x4000 || regs->sp > 0xFFFC) return kSnxBadStackPointer;
    // SP must lie in 4000h to FFFCh, so both bytes of the word fall inside the image. Example: SP
    // 8000h gives top 4000h, which reads image[4000h] and image[4001h].
    const std::size_t top = regs->sp - 0x4000u;
    const int pc = image[top] | image[top + 1] << 8;
    // The SP shown is two above the stored one, as if PC had been popped.
    doc.AddRegisterRows(SnaRegisterValues(*regs, pc, regs->sp + 2));
    doc.AddInfoRow(borderinfo, {regs->border}, false);
    doc.AddBlock(standardblock, {}, false, -1, std::int64_t(kSnxImageSize), std::move(image));
    // The block just added is the last one, so its index is the count minus one.
    doc.SetAddress(doc.BlockCount() - 1, 16384);
    return kSnxOk;
}

}  // namespace

std::string SnxStatusMessage(int status)
{
    return status > 0 && status < int(std::size(kSnxMessages)) ? kSnxMessages[status] : "";
}

std::optional<std::size_t> UnpackSnxData(std::span<const std::uint8_t> data, std::size_t limit)
{
    // The counting pass: the applier does nothing, so only the total and the checks matter.
    return WalkRuns(data, limit, [](std::size_t, std::size_t, std::uint8_t, std::span<const std::uint8_t>) {});
}

bool UnpackSnxData(std::span<const std::uint8_t> data, std::span<std::uint8_t> image)
{
    const auto total = WalkRuns(data, image.size(),
                                [image](std::size_t at, std::size_t count, std::uint8_t value,
                                        std::span<const std::uint8_t> literal) {
                                    // WalkRuns has already checked at plus count against the image
                                    // size, so this subspan stays inside the image.
                                    const auto out = image.subspan(at, count);
                                    if (literal.empty()) std::fill(out.begin(), out.end(), value);
                                    else std::copy(literal.begin(), literal.end(), out.begin());
                                });
    return total.has_value();
}

int ReadSnxFile(ReaderContext& context)
{
    const int status = ReadSnx(context);
    if (status != kSnxOk) context.Report(SnxStatusMessage(status));
    return status;
}

}  // namespace lumenprobe
