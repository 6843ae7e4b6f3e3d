/*
 * Reads a Hobeta file, a 17-byte header describing one TR-DOS file followed by its body.
 * ReadHobetaFile clears the document's disk image, adds type and file rows, checks the header's
 * zero byte and 16-bit checksum, then hands the header and sector count to ReadTrdosBody.
 * HasHobetaHeader applies the same header test to a byte buffer, and IsOtherHobetaName recognises
 * extensions for TR-DOS types other than B, C and D.
 */
#include "formats/disk/HobetaFile.h"

#include <cctype>
#include <string>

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
    // Example: a header whose byte 0 is 1 and all other bytes 0 sums 257 + (0 + 1 + ... + 14) =
    // 257 + 105 = 362.
    for (std::size_t i = 0; i < kChecksummedBytes; ++i) sum += header[i] * 257u + unsigned(i);
    return sum & 0xFFFF;
}

// "$B", "$C", "$D", or the file's own "$" and letter for the other TR-DOS
// types hobeta files carry.
std::string ExtensionText(const ReaderContext& context)
{
    // Other-type names show their own extension upper-cased, so $a becomes $A; otherwise the file
    // type id picks B, C or D.
    if (IsOtherHobetaName(context.fileName)) {
        std::string extension = ExtensionOfName(context.fileName);
        for (char& c : extension) c = char(std::toupper(static_cast<unsigned char>(c)));
        return extension;
    }
    switch (context.fileTypeId) {
    case kFileHobetaB: return "$B";
    case kFileHobetaC: return "$C";
    default: return "$D";
    }
}

int ReadHobeta(ReaderContext& context)
{
    TSpectrumFile& doc = context.doc;
    ByteReader& stream = context.stream;
    doc.AddInfoRow(commonfiletypeinfo, {"Hobeta TR-DOS file"}, false);
    doc.AddInfoRow(commonfileinfo, {ExtensionText(context), context.crcText, context.fileSize}, false);
    auto header = stream.span(kHeaderSize);
    if (!header) return kDiskUnexpectedEnd;
    // The checksum is stored little-endian in bytes 15 and 16, outside the 15 bytes it covers.
    const unsigned stored = (*header)[kChecksumAt] | unsigned((*header)[kChecksumAt + 1]) << 8;
    if ((*header)[kMustBeZeroAt] != 0 || stored != HobetaChecksum(*header)) return kDiskBadFileInfo;
    // Byte 14 gives ReadTrdosBody the body's size in sectors.
    return ReadTrdosBody(stream, doc, *header, (*header)[kSectorCountAt]);
}

}  // namespace

int ReadHobetaFile(ReaderContext& context)
{
    context.doc.SetDiskImage(nullptr);
    return FinishDiskLoad(context, ReadHobeta(context));
}

bool IsOtherHobetaName(std::string_view fileName)
{
    const std::string extension = ExtensionOfName(fileName);
    // The extension must be two characters starting with '$'; a letter other than b, c or d in
    // either case qualifies, so $A does while $b and $1 do not.
    if (extension.size() != 2 || extension[0] != '$') return false;
    const char type = char(std::tolower(static_cast<unsigned char>(extension[1])));
    return std::isalpha(static_cast<unsigned char>(type)) && type != 'b' && type != 'c' && type != 'd';
}

bool HasHobetaHeader(std::span<const std::uint8_t> bytes)
{
    // Consumes no stream; shorter input cannot hold a header.
    if (bytes.size() < kHeaderSize) return false;
    const auto header = bytes.first(kHeaderSize);
    const unsigned stored = header[kChecksumAt] | unsigned(header[kChecksumAt + 1]) << 8;
    return header[kMustBeZeroAt] == 0 && stored == HobetaChecksum(header);
}

}  // namespace lumenprobe
