/*
 * Reads a TAP image as a chain of length-prefixed records and turns each record into a document
 * row. ReadTapFile calls ReadTapeRecord with a 2-byte length until the stream ends. It keeps
 * records of 0 or 1 bytes as fragments, and for every other record compares TapeChecksum with the
 * stored byte before handing it to AddTapeBlock. AddTapeBlock sends a flag-0 body of exactly 17
 * bytes to ParseHeader and AddHeaderRow, turns flag 255 into a standard block and any other flag
 * into a custom block, and uses the broken variant when the checksum fails. The TZX reader calls
 * the same record parser and classifier with its own length width and pause.
 */
#include "formats/tape/TapFile.h"

#include <algorithm>

#include "document/FileTypes.h"

namespace lumenprobe {

namespace {

// Indexed by TapeStatus value; entry 0 is empty because status 0 means success.
const char* const kTapeMessages[] = {
    "",
    "Invalid block type!",
    "Invalid header length!",
    "File write error!",
    "Invalid block length!",
    "Internal error!",
};

// Layout of the 17-byte Spectrum tape header.
constexpr std::size_t kHeaderLength = 17;
struct HeaderFields {
    int type;
    std::string name;
    int length;
    int param1;
    int param2;
};

HeaderFields ParseHeader(std::span<const std::uint8_t> h)
{
    // Little-endian 16-bit word, so bytes 0x00 0x1B give 6912.
    auto word = [&h](std::size_t at) { return int(h[at] | h[at + 1] << 8); };
    // Byte 0 is the type, bytes 1-10 the name, then words at 11, 13 and 15.
    return {h[0], TapeHeaderName(h.subspan(1, 10)), word(11), word(13), word(15)};
}

void AddHeaderRow(TSpectrumFile& doc, BlockData header, bool ok, std::uint8_t storedChecksum, std::int64_t pause)
{
    const HeaderFields f = ParseHeader(header.bytes());
    auto add = [&](int kind, Args args) { doc.AddBlock(kind, args, false, pause, kHeaderLength, std::move(header)); };
    if (!ok) {
        add(tapebrokenheader, {f.name, f.type, f.length, f.param1, f.param2, storedChecksum});
        return;
    }
    // The variable's letter of an array header sits in bits 0-4 of param1's high byte.
    const std::string arrayLetter(1, char(96 + ((f.param1 >> 8) & 31)));
    switch (f.type) {
    case 0:
        // A program's param1 of 32768 or more gets the row without a start line. Length minus
        // param2 is clamped at 0 so a damaged header cannot show a negative size.
        if (f.param1 >= 32768)
            add(tapeprogramheader, {f.name, f.param2, std::max(0, f.length - f.param2)});
        else
            add(tapeprogramlineheader, {f.name, f.param1, f.param2, std::max(0, f.length - f.param2)});
        break;
    case 1:
        add(tapenumheader, {f.name, arrayLetter + "()", f.length});
        break;
    case 2:
        add(tapealphaheader, {f.name, arrayLetter + "$()", f.length});
        break;
    case 3:
        // Only a code block of exactly 6912 bytes at 16384 is shown as a screen; any other address
        // or length stays a byte header.
        if (f.param1 == 16384 && f.length == 6912)
            add(tapescreensheader, {f.name});
        else
            add(tapebyteheader, {f.name, f.param1, f.length});
        break;
    default:
        add(tapecustomheader, {f.name, f.type, f.length, f.param1, f.param2});
        break;
    }
}

}  // namespace

std::string TapeStatusMessage(int status)
{
    // Zero, negative and out-of-range codes all give an empty message.
    return status > 0 && status < int(std::size(kTapeMessages)) ? kTapeMessages[status] : "";
}

std::string TapeHeaderName(std::span<const std::uint8_t> header)
{
    std::string name(header.begin(), header.end());
    while (!name.empty() && static_cast<unsigned char>(name.back()) <= 32) name.pop_back();
    return name;
}

std::uint8_t TapeChecksum(std::uint8_t flag, std::span<const std::uint8_t> body)
{
    std::uint8_t x = flag;
    for (std::uint8_t b : body) x ^= b;
    return x;
}

std::optional<TapeRecord> ReadTapeRecord(ByteReader& stream, unsigned lengthWidth)
{
    auto length = stream.uintle(lengthWidth);
    if (!length) return std::nullopt;
    TapeRecord record;
    // Lengths 0 and 1 are too short to hold both a flag and a checksum, so the bytes are kept raw
    // as a fragment.
    if (*length < 2) {
        auto bytes = stream.span(std::size_t(*length));
        if (!bytes) return std::nullopt;
        record.body = *bytes;
        record.fragment = true;
        return record;
    }
    // Taking the whole record first lets the unchecked dereferences below succeed: a length of 19
    // yields a flag, a 17-byte body and a checksum.
    auto block = stream.take(std::size_t(*length));
    if (!block) return std::nullopt;
    record.flag = *block->u8();
    record.body = *block->span(std::size_t(*length) - 2);
    record.checksum = *block->u8();
    return record;
}

void AddTapeBlock(TSpectrumFile& doc, std::uint8_t flag, BlockData body, bool checksumOk, std::uint8_t storedChecksum,
                  std::int64_t pause)
{
    // A flag-0 body of any other size falls through to the custom-block rows.
    if (flag == 0 && body.size() == kHeaderLength) {
        AddHeaderRow(doc, std::move(body), checksumOk, storedChecksum, pause);
        return;
    }
    const auto length = std::int64_t(body.size());
    if (flag == 255) {
        if (checksumOk)
            doc.AddBlock(standardblock, {}, false, pause, length, std::move(body));
        else
            doc.AddBlock(brokenblock, {storedChecksum}, false, pause, length, std::move(body));
        return;
    }
    if (checksumOk)
        doc.AddBlock(customblock, {flag}, false, pause, length, std::move(body));
    else
        doc.AddBlock(brokencustomblock, {flag, storedChecksum}, false, pause, length, std::move(body));
}

int ReadTapFile(ReaderContext& context)
{
    TSpectrumFile& doc = context.doc;
    ByteReader& stream = context.stream;
    doc.AddFileTypeRows(kFileTap, context.crcText, true, context.fileSize);
    context.progress.Maximum(std::int64_t(stream.size()));
    int status = kTapeOk;
    while (!stream.atEnd()) {
        auto record = ReadTapeRecord(stream, 2);
        // A short length field or body ends the loop; rows added so far remain and the status is
        // reported.
        if (!record) {
            status = kTapeInvalidBlockLength;
            break;
        }
        if (record->fragment) {
            const auto length = std::int64_t(record->body.size());
            // TAP records carry no pause, so -1 is passed.
            doc.AddBlock(fragmentblock, {}, false, -1, length, doc.Share(record->body));
        } else {
            const bool ok = TapeChecksum(record->flag, record->body) == record->checksum;
            AddTapeBlock(doc, record->flag, doc.Share(record->body), ok, record->checksum, -1);
        }
        context.progress.Position(std::int64_t(stream.position()));
    }
    if (status != kTapeOk) context.Report(TapeStatusMessage(status));
    return status;
}

}  // namespace lumenprobe
