/*
 * Reads three kinds of file into tape-style block pairs. BAS text is split into lines, compiled
 * into numbered lines and variables, and tokenized as 128K BASIC into one data block. The .bsc and
 * .bsd files already hold a 17-byte header followed by exactly its data. A BAS file that opens
 * with a +3 disk header has its tape fields copied into a fresh header. Every successful path ends
 * in AddHeaderAndData; failures report through the context and return a BasinStatus value, with
 * compile failures carrying their own text and returning kBasinCompileError.
 */
#include "basic/BasinFile.h"

#include <new>

#include "basic/BasCompiler.h"
#include "basic/Tokenizer.h"
#include "document/FileTypes.h"
#include "document/TextLines.h"
#include "formats/tape/TapFile.h"

namespace lumenprobe {

namespace {

// Indexed by BasinStatus. Entry 0 belongs to kBasinOk, and kBasinCompileError lies past the end,
// so BasinStatusMessage gives an empty text for both and compile errors report their own message
// instead.
const char* const kBasinMessages[] = {
    "", "Unexpected end of file!", "File read error!", "Unmatching data length!", "Missing array indicator in header!",
};

// One type byte, ten name bytes and three little-endian words: 1 + 10 + 6 = 17.
constexpr std::size_t kHeaderLength = 17;
constexpr std::size_t kNameLength = 10;
// The largest length the header's 16-bit length word can hold.
constexpr std::size_t kMaxData = 65535;

// A +3 disk file's 128-byte header: signature, soft end of file, and the
// tape header fields from offset 15.
constexpr std::string_view kDiskSignature = "PLUS3DOS\x1A";
constexpr std::size_t kDiskHeaderLength = 128;
constexpr std::size_t kDiskTapeFields = 15;

// The header name: the file's own name, extension included, cut or padded to 10.
std::string HeaderName(std::string_view fileName)
{
    // For example "games/demo.bas" becomes "demo.bas" padded with two spaces to ten characters.
    const std::size_t slash = fileName.find_last_of("/\\");
    if (slash != std::string_view::npos) fileName.remove_prefix(slash + 1);
    std::string name(fileName.substr(0, kNameLength));
    name.resize(kNameLength, ' ');
    return name;
}

std::vector<std::uint8_t> ProgramHeader(std::string_view fileName, std::size_t dataLength, int autostart,
                                        std::size_t programLength)
{
    std::vector<std::uint8_t> header;
    header.push_back(0);
    for (char c : HeaderName(fileName)) header.push_back(std::uint8_t(c));
    // Each word is written low byte first: a data length of 300 becomes 0x2C, 0x01, and
    // kNoAutostart (32768) becomes 0x00, 0x80. The leading type byte 0 marks a program.
    for (std::size_t word : {dataLength, std::size_t(autostart), programLength}) {
        header.push_back(std::uint8_t(word & 0xFF));
        header.push_back(std::uint8_t(word >> 8 & 0xFF));
    }
    return header;
}

// The pair of blocks a SAVE would have written, with good checksums.
void AddHeaderAndData(TSpectrumFile& doc, BlockData header, BlockData data)
{
    // Each checksum is seeded with its block's flag byte: 0 for the header, 255 for the data.
    const std::uint8_t headerSum = TapeChecksum(0, header.bytes());
    const std::uint8_t dataSum = TapeChecksum(255, data.bytes());
    AddTapeBlock(doc, 0, std::move(header), true, headerSum, -1);
    AddTapeBlock(doc, 255, std::move(data), true, dataSum, -1);
}

int Fail(ReaderContext& context, int status)
{
    context.Report(BasinStatusMessage(status));
    return status;
}

int Fail(ReaderContext& context, const std::string& message)
{
    context.Report(message);
    return kBasinCompileError;
}

bool HasDiskHeader(std::span<const std::uint8_t> bytes)
{
    // The length test comes first so that the signature compare and the later reads inside the
    // 128-byte header stay within the buffer.
    return bytes.size() >= kDiskHeaderLength &&
           std::equal(kDiskSignature.begin(), kDiskSignature.end(), bytes.begin());
}

// A stored program behind a +3 disk header, saved under a .bas name.
int ReadDiskHeaderedProgram(ReaderContext& context, std::span<const std::uint8_t> bytes)
{
    // The seven bytes at offset 15 are type, length and two parameters. The header is rebuilt with
    // the stored type in place of 0, parameter 1 as autostart and parameter 2 as program length.
    // Bytes past `length` are ignored.
    ByteReader fields(bytes.subspan(kDiskTapeFields, 7));
    const std::uint8_t type = *fields.u8();
    const std::uint16_t length = *fields.u16le(), param1 = *fields.u16le(), param2 = *fields.u16le();
    const auto data = bytes.subspan(kDiskHeaderLength);
    if (data.size() < length) return Fail(context, kBasinUnexpectedEnd);
    std::vector<std::uint8_t> header = ProgramHeader(context.fileName, length, param1, param2);
    header[0] = type;
    AddHeaderAndData(context.doc, std::move(header), context.doc.Share(data.first(length)));
    return kBasinOk;
}

int ReadHeaderFile(ReaderContext& context, bool arraysOnly)
{
    TSpectrumFile& doc = context.doc;
    // The description rows are added before any check, so they appear even when the file is then
    // rejected.
    doc.AddFileTypeRows(context.fileTypeId, context.crcText, true, context.fileSize);
    const auto header = context.stream.span(kHeaderLength);
    if (!header) return Fail(context, kBasinUnexpectedEnd);
    // Only types 1 and 2 pass for data files; code files accept any type byte.
    if (arraysOnly && (*header)[0] != 1 && (*header)[0] != 2) return Fail(context, kBasinNotArray);
    // Bytes 11 and 12 are the data length word, low byte first, right after the type byte and the
    // ten-byte name.
    const std::size_t length = std::size_t((*header)[11] | (*header)[12] << 8);
    const std::size_t remaining = context.stream.remaining();
    // A header alone is no program; but one that promises data the file lacks is broken.
    if (remaining == 0 && length == 0) return kBasinOk;
    // Extra bytes fail as well as missing ones: a header announcing 100 bytes followed by 101 is
    // rejected.
    if (remaining != length) return Fail(context, kBasinLengthMismatch);
    const auto data = context.stream.span(length);
    if (!data) return Fail(context, kBasinReadError);
    AddHeaderAndData(doc, doc.Share(*header), doc.Share(*data));
    return kBasinOk;
}

int CompileAndAdd(ReaderContext& context)
{
    TSpectrumFile& doc = context.doc;
    // The whole remainder is taken at once and checked for a disk header before it is treated as
    // text.
    const auto bytes = context.stream.span(context.stream.remaining());
    if (!bytes) return Fail(context, kBasinReadError);
    if (HasDiskHeader(*bytes)) return ReadDiskHeaderedProgram(context, *bytes);

    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    const std::vector<std::string_view> lines = SplitLines(text);
    const BasCompileResult compiled = CompileBasText(lines);
    if (!compiled.error.empty()) return Fail(context, compiled.error);
    std::vector<std::uint8_t> data;
    // The tokenizer's own message is reported first, then the generic one, so the context receives
    // two reports.
    if (const TokenizeResult tokenized = TokenizeProgram(compiled.lines, Spectrum128, data); !tokenized.ok) {
        context.Report(tokenized.message);
        return Fail(context, "Error generating BASIC block!");
    }
    // Measured before the variables are appended. It becomes the header's third word, which tells
    // where the variables area begins inside the data block.
    const std::size_t programLength = data.size();
    // The limit applies to the sum because program and variables share one block.
    if (programLength + compiled.variables.size() > kMaxData) return Fail(context, "BASIC/variables Data too big!");
    // A text with no lines and no variables succeeds without adding any block.
    if (data.empty() && compiled.variables.empty()) return kBasinOk;
    data.insert(data.end(), compiled.variables.begin(), compiled.variables.end());
    std::vector<std::uint8_t> header = ProgramHeader(context.fileName, data.size(), compiled.autostart, programLength);
    AddHeaderAndData(doc, std::move(header), std::move(data));
    return kBasinOk;
}

}  // namespace

std::string BasinStatusMessage(int status)
{
    return status > 0 && status < int(std::size(kBasinMessages)) ? kBasinMessages[status] : "";
}

int ReadBasText(ReaderContext& context)
{
    context.doc.AddFileTypeRows(context.fileTypeId, context.crcText, true, context.fileSize);
    try {
        // Running out of memory while compiling, tokenizing or building blocks becomes an ordinary
        // failure with a message.
        return CompileAndAdd(context);
    } catch (const std::bad_alloc&) {
        return Fail(context, "Memory error!");
    }
}

int ReadBasinCode(ReaderContext& context) { return ReadHeaderFile(context, false); }

int ReadBasinData(ReaderContext& context) { return ReadHeaderFile(context, true); }

}  // namespace lumenprobe
