#include "formats/disk/HobetaFile.h"

#include "document/FileTypes.h"
#include "formats/disk/TrdosFiles.h"

namespace lumenprobe {

namespace {

constexpr std::size_t kHeaderSize = 17;
constexpr std::size_t kMustBeZeroAt = 13;
constexpr std::size_t kSectorCountAt = 14;
constexpr std::size_t kChecksumAt = 15;
constexpr std::size_t kChecksummedBytes = 15;

// The sum over the first 15 bytes of (byte x 257 + its offset), 16 bits.
unsigned HobetaChecksum(std::span<const std::uint8_t> header)
{
    unsigned sum = 0;
    for (std::size_t i = 0; i < kChecksummedBytes; ++i) sum += header[i] * 257u + unsigned(i);
    return sum & 0xFFFF;
}

const char* ExtensionText(int fileTypeId)
{
    switch (fileTypeId) {
    case kFileHobetaB:
        return "$B";
    case kFileHobetaC:
        return "$C";
    default:
        return "$D";
    }
}

int ReadHobeta(ReaderContext& context)
{
    TSpectrumFile& doc = context.doc;
    ByteReader& stream = context.stream;
    doc.AddInfoRow(commonfiletypeinfo, {"Hobeta TR-DOS file"}, false);
    doc.AddInfoRow(commonfileinfo, {ExtensionText(context.fileTypeId), context.crcText, context.fileSize}, false);
    auto header = stream.span(kHeaderSize);
    if (!header) return kDiskUnexpectedEnd;
    const unsigned stored = (*header)[kChecksumAt] | unsigned((*header)[kChecksumAt + 1]) << 8;
    if ((*header)[kMustBeZeroAt] != 0 || stored != HobetaChecksum(*header)) return kDiskBadFileInfo;
    return ReadTrdosBody(stream, doc, *header, (*header)[kSectorCountAt]);
}

}  // namespace

int ReadHobetaFile(ReaderContext& context)
{
    context.doc.SetDiskImage(nullptr);
    return FinishDiskLoad(context, ReadHobeta(context));
}

}  // namespace lumenprobe
