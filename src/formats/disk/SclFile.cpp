/*
 * Reads an SCL archive straight into document rows, without a disk image. After the file type rows
 * it checks the signature, reads the whole catalogue, then reads each body in catalogue order
 * through ReadTrdosBody from the same stream. The first error ends the read, and its status goes
 * to FinishDiskLoad.
 */
#include "formats/disk/SclFile.h"

#include <string_view>
#include <vector>

#include "document/FileTypes.h"
#include "formats/disk/TrdosFiles.h"

namespace lumenprobe {

namespace {

constexpr std::string_view kSignature = "SINCLAIR";
constexpr std::size_t kHeaderSize = 9;  // the signature and the file count
constexpr std::size_t kCatalogueEntrySize = 14;
constexpr std::size_t kSectorCountAt = 13;

int ReadScl(ReaderContext& context)
{
    TSpectrumFile& doc = context.doc;
    ByteReader& stream = context.stream;
    // Type rows come first, so they show even when the archive then fails.
    doc.AddFileTypeRows(kFileScl, context.crcText, true, context.fileSize);
    // All 9 header bytes are checked up front, so the signature and count reads below are
    // dereferenced without further checks.
    if (!stream.has(kHeaderSize)) return kDiskUnexpectedEnd;
    const auto signature = *stream.span(kSignature.size());
    if (std::string_view(reinterpret_cast<const char*>(signature.data()), signature.size()) != kSignature)
        return kDiskIllegalSignature;
    const int count = *stream.u8();
    // Progress runs over 2 x count steps: catalogue entries, then bodies.
    context.progress.Maximum(2 * count);
    std::vector<std::span<const std::uint8_t>> catalogue;
    for (int i = 0; i < count; ++i) {
        auto entry = stream.span(kCatalogueEntrySize);
        if (!entry) return kDiskUnexpectedEnd;
        catalogue.push_back(*entry);
        context.progress.Position(i + 1);
    }
    for (int i = 0; i < count; ++i) {
        const auto entry = catalogue[std::size_t(i)];
        // Byte 13 of each entry is its sector count; the bodies follow in the stream in catalogue
        // order.
        const int status = ReadTrdosBody(stream, doc, entry, entry[kSectorCountAt]);
        if (status != kDiskOk) return status;
        context.progress.Position(count + i + 1);
    }
    return kDiskOk;
}

}  // namespace

int ReadSclFile(ReaderContext& context)
{
    // No disk image is set; the archive's files appear only as rows.
    context.doc.SetDiskImage(nullptr);
    return FinishDiskLoad(context, ReadScl(context));
}

}  // namespace lumenprobe
