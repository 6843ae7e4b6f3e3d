/*
 * Holds the message table that the SIT, SNP and ACH readers share for codes 1 and 2, and the
 * helper that turns a loaded memory image into one numbered document block with a load address.
 */
#include "formats/snapshot/SnapshotImage.h"

#include "document/BlockTypes.h"

namespace lumenprobe {

namespace {

const char* const kCommonMessages[] = {"", "File read error!", "Unexpected end of file!"};

}  // namespace

std::string CommonSnapshotMessage(int status) { return MessageFromTable(kCommonMessages, status); }

std::int64_t AddMemoryImage(TSpectrumFile& doc, std::span<const std::uint8_t> image, int address)
{
    const std::int64_t number = doc.AddBlock(standardblock, {}, false, -1, std::int64_t(image.size()), doc.Share(image));
    doc.SetAddressOfNumber(number, address);
    return number;
}

}  // namespace lumenprobe
