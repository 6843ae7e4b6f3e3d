#include "document/MetaFile.h"

#include "document/Template.h"

#include <algorithm>
#include <limits>

#include "document/FileTypes.h"

namespace lumenprobe {

namespace {

// Header: 20-character magic, the byte 26, version x 100 (signed 32-bit),
// 16 reserved zero bytes.
constexpr std::string_view kMagic = "Kalvenhart Meta File";
constexpr std::uint8_t kMagicEnd = 26;
constexpr std::int32_t kWrittenVersion = 104;
constexpr std::size_t kHeaderSize = 41;
constexpr std::size_t kHeaderReserved = 16;

// Record: kind (2), data length (4), pause (4), values length (4), relative
// number (4), extra length (4), 12 reserved zero bytes.
constexpr std::size_t kRecordSize = 34;
constexpr std::size_t kRecordReserved = 12;

constexpr char kValueSeparator = '\x01';

// A view is the data after Skip and Expand; values that would make it larger
// than 64K beyond the block itself can only come from a damaged file.
constexpr std::int64_t kMaxViewGrowth = 65536;

void PutLe(Bytes& out, std::uint64_t value, unsigned width)
{
    for (unsigned i = 0; i < width; ++i) out.push_back(std::uint8_t(value >> (8 * i)));
}

void PutText(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

// The template split as the row scanner splits it: a specifier is "%" and the
// longest run of ".0123456789dsx", typed by its last character.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= 32) s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) s.remove_suffix(1);
    return s;
}

bool AllOf(std::string_view s, bool (*accept)(char))
{
    return !s.empty() && std::all_of(s.begin(), s.end(), accept);
}
bool DecimalChar(char c) { return c == '-' || (c >= '0' && c <= '9'); }
bool HexChar(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

std::vector<std::string> SplitValues(std::string_view text)
{
    std::vector<std::string> values;
    if (text.empty()) return values;
    for (;;) {
        const auto at = text.find(kValueSeparator);
        values.emplace_back(text.substr(0, at));
        if (at == std::string_view::npos) break;
        text.remove_prefix(at + 1);
    }
    return values;
}

bool SkippedWhenNotAllRows(const TSpectrumFile& doc, int index, int kind)
{
    if (kind == commonversioninfo || kind == commonfileinfo) return true;
    if (kind != commonfiletypeinfo) return false;
    // A disk's type row says which DSK flavour the blocks came from; keep it.
    const std::string info = doc.GetInfo(index);
    return info != "Standard DSK" && info != "Extended DSK";
}

std::string VersionText(std::int32_t version)
{
    const std::int64_t v = version;
    const std::uint64_t magnitude = v < 0 ? std::uint64_t(-v) : std::uint64_t(v);
    std::string fraction = std::to_string(magnitude % 100);
    if (fraction.size() < 2) fraction.insert(0, 1, '0');
    return (v < 0 ? "-" : "") + std::to_string(magnitude / 100) + "." + fraction;
}

// Address, Skip and Expand of the extra text, each taken only when it is a
// whole number that a view can use.
void ApplyExtraText(TSpectrumFile& doc, int index, std::string_view extra, std::int64_t dataLength)
{
    const std::vector<std::string> parts = SplitValues(extra);
    auto part = [&parts](std::size_t i) { return i < parts.size() ? ParseInteger(parts[i]) : std::nullopt; };
    if (auto address = part(0); address && *address >= 0 && *address <= 65535) doc.SetAddress(index, *address);
    if (auto skip = part(1); skip && *skip >= -kMaxViewGrowth) doc.SetSkip(index, *skip);
    if (auto expand = part(2); expand && *expand <= std::max<std::int64_t>(dataLength, 0) + kMaxViewGrowth)
        doc.SetExpand(index, *expand);
}

}  // namespace

std::optional<std::string> FormatValues(std::string_view pattern, const std::vector<std::string>& values)
{
    std::string out;
    std::size_t next = 0;
    for (const TemplateToken& p : TokenizeTemplate(pattern)) {
        if (!p.specifier || (p.type != 'd' && p.type != 'x' && p.type != 's')) {
            out += p.text;
            continue;
        }
        if (next >= values.size()) return std::nullopt;
        const std::string& value = values[next++];
        if (p.type == 's') {
            out += value;
            continue;
        }
        // Only what the row scanner can yield for the specifier, so every row
        // read from a meta file scans back to the same values.
        const std::string_view trimmed = Trim(value);
        const std::size_t longest = p.type == 'd' ? 10 : 4;
        if (trimmed.size() > longest || !AllOf(trimmed, p.type == 'd' ? DecimalChar : HexChar)) return std::nullopt;
        out += trimmed;
    }
    if (next != values.size()) return std::nullopt;
    return out;
}

int WriteMetaFile(const TSpectrumFile& doc, Bytes& out, bool allRows, const ProgressSink* progress)
{
    if (progress) progress->Maximum(doc.BlockCount());
    PutText(out, kMagic);
    out.push_back(kMagicEnd);
    PutLe(out, std::uint32_t(kWrittenVersion), 4);
    out.insert(out.end(), kHeaderReserved, 0);

    std::optional<std::int64_t> firstNumber;
    for (int i = 0; i < doc.BlockCount(); ++i) {
        if (progress) progress->Position(i);
        BlockInfo info;
        if (!doc.GetBlockInfo(i, -1, info)) return kMetaUnscannableRow;
        if (!allRows && SkippedWhenNotAllRows(doc, i, info.kind)) continue;
        if (!firstNumber) firstNumber = doc.GetNumber(i);

        // The data length field doubles as the row's Length. Only bytes the row
        // really holds are written, so a Length text larger than the buffer
        // cannot make the writer read past it.
        std::int64_t dataLength = info.length;
        std::span<const std::uint8_t> data;
        if (!info.data.empty() && dataLength > 0) {
            dataLength = std::min<std::int64_t>(dataLength, std::int64_t(info.data.size()));
            data = info.data.first(std::size_t(dataLength));
        } else if (dataLength > 0) {
            dataLength = 0;
        }

        const std::string values = JoinValues(info.values);
        const std::int64_t address = doc.GetAddress(i, false), skip = doc.GetSkip(i), expand = doc.GetExpand(i);
        std::string extra;
        if (address != -1 || skip != 0 || expand != -1)
            extra = std::to_string(address) + kValueSeparator + std::to_string(skip) + kValueSeparator + std::to_string(expand);

        constexpr auto kInt32Max = std::numeric_limits<std::int32_t>::max();
        if (dataLength > kInt32Max || values.size() > std::size_t(kInt32Max) || extra.size() > 255) return kMetaWriteFailed;
        const std::int64_t relative = doc.GetNumber(i) - *firstNumber;

        PutLe(out, std::uint16_t(info.kind), 2);
        PutLe(out, std::uint32_t(std::int32_t(std::max<std::int64_t>(dataLength, -1))), 4);
        PutLe(out, std::uint32_t(std::int32_t(std::clamp<std::int64_t>(info.pauseMs, -1, kInt32Max))), 4);
        PutLe(out, std::uint32_t(values.size()), 4);
        PutLe(out, std::uint32_t(std::int32_t(relative)), 4);
        PutLe(out, std::uint32_t(extra.size()), 4);
        out.insert(out.end(), kRecordReserved, 0);
        PutText(out, values);
        out.insert(out.end(), data.begin(), data.end());
        PutText(out, extra);
    }
    if (progress) progress->Position(doc.BlockCount());
    return kMetaOk;
}

int ReadMetaFile(TSpectrumFile& doc, ByteReader stream, std::string_view crcText, bool asFile, std::int64_t fileSize,
                 const ProgressSink* progress)
{
    if (asFile) doc.AddFileTypeRows(kFileMeta, crcText, true, fileSize);
    if (progress) progress->Maximum(std::int64_t(stream.size()));

    auto header = stream.take(kHeaderSize);
    if (!header) return kMetaDataRunsOut;
    auto magic = header->span(kMagic.size());
    if (!std::equal(magic->begin(), magic->end(), kMagic.begin()) || *header->u8() != kMagicEnd) return kMetaWrongHeader;
    const std::int32_t version = *header->i32le();
    if (asFile) doc.AddInfoRow(commonversioninfo, {VersionText(version)}, false);

    std::optional<std::int32_t> previousRelative;
    while (!stream.atEnd()) {
        auto record = stream.take(kRecordSize);
        if (!record) return kMetaDataRunsOut;
        const int kind = *record->u16le();
        const std::int32_t dataLength = *record->i32le();
        const std::int32_t pause = *record->i32le();
        const std::int32_t valuesLength = *record->i32le();
        const std::int32_t relative = *record->i32le();
        const std::size_t extraLength = *record->u32le() & 0xFF;

        if (valuesLength < 0) return kMetaDataRunsOut;
        auto valuesText = stream.span(std::size_t(valuesLength));
        if (!valuesText) return kMetaDataRunsOut;
        BlockData data;
        if (dataLength > 0) {
            auto bytes = stream.span(std::size_t(dataLength));
            if (!bytes) return kMetaDataRunsOut;
            data = doc.Share(*bytes);
        }
        auto extra = stream.span(extraLength);
        if (!extra) return kMetaDataRunsOut;

        if (!IsBlockKind(kind)) return kMetaBadKindOrValues;
        // Values are cleaned like any text argument first, so a NUL stored in
        // one cannot move the Name/Info split of the rebuilt row.
        std::vector<std::string> values =
            SplitValues(std::string_view(reinterpret_cast<const char*>(valuesText->data()), valuesText->size()));
        for (std::string& value : values) value = CleanText(value);
        const std::string_view pattern = KindTemplate(kind);
        auto text = FormatValues(pattern, values);
        // A single empty text value is stored as an empty values text.
        if (!text && values.empty()) text = FormatValues(pattern, {std::string()});
        if (!text) return kMetaBadKindOrValues;

        const bool joins = previousRelative && *previousRelative == relative;
        previousRelative = relative;
        doc.AddBlock(kind, {}, joins, pause < 0 ? -1 : pause, dataLength, std::move(data));
        const int index = doc.BlockCount() - 1;
        const auto nul = text->find('\0');
        doc.SetName(index, std::string_view(*text).substr(0, nul));
        doc.SetInfo(index, nul == std::string::npos ? std::string_view() : std::string_view(*text).substr(nul + 1));
        ApplyExtraText(doc, index, std::string_view(reinterpret_cast<const char*>(extra->data()), extra->size()),
                       dataLength);
        if (progress) progress->Position(std::int64_t(stream.position()));
    }
    return kMetaOk;
}

int ReadMetaFileReader(ReaderContext& context)
{
    return ReadMetaFile(context.doc, context.stream, context.crcText, true, context.fileSize, &context.progress);
}

}  // namespace lumenprobe
