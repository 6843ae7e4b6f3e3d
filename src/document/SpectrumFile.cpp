#include "document/SpectrumFile.h"

#include <algorithm>
#include <charconv>

#include "document/Crc32.h"
#include "document/FileTypes.h"

namespace lumenprobe {

std::optional<std::int64_t> ParseInteger(std::string_view text)
{
    std::int64_t v = 0;
    if (text.empty()) return std::nullopt;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

namespace {

std::string NumberText(std::int64_t v) { return v < 0 ? std::string() : std::to_string(v); }

}  // namespace

TSpectrumFile::TSpectrumFile() = default;
TSpectrumFile::~TSpectrumFile() = default;

void TSpectrumFile::SetColumns(Row& row, const std::array<std::string_view, 8>& columns)
{
    std::size_t total = 7;
    for (auto c : columns) total += c.size();
    row.text.clear();
    row.text.reserve(total);
    for (int c = 0; c < 8; ++c) {
        if (c) row.text += '\0';
        row.start[std::size_t(c)] = std::uint32_t(row.text.size());
        row.text += columns[std::size_t(c)];
    }
}

std::string_view TSpectrumFile::Text(int index, Column column) const
{
    if (!Valid(index) || int(column) < kFirstTextColumn) return {};
    const Row& row = rows_[std::size_t(index)];
    const int c = int(column) - kFirstTextColumn;
    const std::size_t begin = row.start[std::size_t(c)];
    const std::size_t end = c == 7 ? row.text.size() : row.start[std::size_t(c) + 1] - 1;
    return std::string_view(row.text).substr(begin, end - begin);
}

void TSpectrumFile::SetText(int index, Column column, std::string_view text)
{
    if (!Valid(index) || int(column) < kFirstTextColumn) return;
    std::array<std::string, 8> copies;
    std::array<std::string_view, 8> views;
    for (int c = 0; c < 8; ++c) {
        copies[std::size_t(c)] = c == int(column) - kFirstTextColumn ? std::string(text)
                                                                     : std::string(Text(index, Column(c + kFirstTextColumn)));
        views[std::size_t(c)] = copies[std::size_t(c)];
    }
    SetColumns(rows_[std::size_t(index)], views);
    MarkModified();
}

TSpectrumFile::Row TSpectrumFile::MakeRow(int kind, const Args& args, std::int64_t pause, std::int64_t length, Bytes data) const
{
    Row row;
    row.kind = kind;
    const std::string formatted = FormatTemplate(KindTemplate(kind), args);
    const auto nul = formatted.find('\0');
    const std::string_view all(formatted);
    const std::string_view name = all.substr(0, nul);
    const std::string_view info = nul == std::string::npos ? std::string_view() : all.substr(nul + 1);
    const std::string lengthText = NumberText(length);
    const std::string crcText = !data.empty() && length > 0 ? CrcText(Crc32(data)) : std::string();
    const std::string pauseText = NumberText(pause);
    SetColumns(row, {name, info, lengthText, {}, {}, {}, crcText, pauseText});
    row.data = std::move(data);
    return row;
}

std::int64_t TSpectrumFile::AddBlock(int kind, const Args& args, bool sameNumber, std::int64_t pause, std::int64_t length, Bytes data)
{
    const std::int64_t number = HighestNumber() + (sameNumber ? 0 : 1);
    Row row = MakeRow(kind, args, pause, length, std::move(data));
    row.number = number;
    rows_.push_back(std::move(row));
    if (rows_.size() == 1 || number > highest_) highest_ = number;
    MarkModified();
    return number;
}

std::int64_t TSpectrumFile::AddInfoRow(int kind, const Args& args, bool sameNumber)
{
    return AddBlock(kind, args, sameNumber, -1, -1, {});
}

void TSpectrumFile::ShiftNumbersFrom(int index, std::int64_t delta)
{
    for (std::size_t i = std::size_t(index); i < rows_.size(); ++i) rows_[i].number += delta;
    highestValid_ = false;
}

std::int64_t TSpectrumFile::InsertBlock(int index, int kind, const Args& args, std::int64_t pause, std::int64_t length, Bytes data)
{
    if (!Valid(index)) return AddBlock(kind, args, false, pause, length, std::move(data));
    const std::int64_t number = rows_[std::size_t(index)].number;
    const NumberRun run = NumberRange(index);
    // Inside a multi-row block (not at its first row) the new row joins that
    // block; anywhere else it becomes a block of its own and later blocks move up.
    if (!(run.moreThanOne && run.first != index)) ShiftNumbersFrom(index, 1);
    Row row = MakeRow(kind, args, pause, length, std::move(data));
    row.number = number;
    rows_.insert(rows_.begin() + index, std::move(row));
    highestValid_ = false;
    MarkModified();
    return number;
}

void TSpectrumFile::AddRowText(std::string_view rowText, Bytes data)
{
    std::array<std::string, kColumnCount> columns;
    for (int c = 0; c < kColumnCount; ++c) {
        const auto nul = c == kColumnCount - 1 ? std::string_view::npos : rowText.find('\0');
        columns[std::size_t(c)] = CleanText(rowText.substr(0, nul));
        if (nul == std::string_view::npos) {
            rowText = {};
        } else {
            rowText.remove_prefix(nul + 1);
        }
    }
    Row row;
    row.kind = int(std::clamp<std::int64_t>(ParseInteger(columns[0]).value_or(0), INT32_MIN, INT32_MAX));
    row.number = ParseInteger(columns[1]).value_or(-1);
    SetColumns(row, {columns[2], columns[3], columns[4], columns[5], columns[6], columns[7], columns[8], columns[9]});
    row.data = std::move(data);
    rows_.push_back(std::move(row));
    highestValid_ = false;
    MarkModified();
}

void TSpectrumFile::DeleteBlock(int index)
{
    if (!Valid(index)) return;
    BeginUpdate();
    if (!NumberRange(index).moreThanOne) ShiftNumbersFrom(index, -1);
    rows_.erase(rows_.begin() + index);
    highestValid_ = false;
    MarkModified();
    EndUpdate();
}

void TSpectrumFile::Clear()
{
    rows_.clear();
    rows_.shrink_to_fit();
    diskImage_.reset();
    highest_ = 0;
    highestValid_ = true;
    MarkModified();
}

void TSpectrumFile::BeginUpdate()
{
    if (++updateDepth_ == 1 && OnListChanged) OnListChanged(BlockCount(), false);
}

void TSpectrumFile::EndUpdate()
{
    if (updateDepth_ == 0) return;
    if (--updateDepth_ == 0) {
        if (OnListChanged) OnListChanged(BlockCount(), true);
        MarkModified();
    }
}

void TSpectrumFile::MarkModified()
{
    modified_ = true;
    if (updateDepth_ == 0 && OnModified) OnModified();
}

int TSpectrumFile::GetKind(int index) const { return Valid(index) ? rows_[std::size_t(index)].kind : 0; }

void TSpectrumFile::SetKind(int index, int kind)
{
    if (!Valid(index)) return;
    rows_[std::size_t(index)].kind = kind;
    MarkModified();
}

std::int64_t TSpectrumFile::GetNumber(int index) const { return Valid(index) ? rows_[std::size_t(index)].number : -1; }

void TSpectrumFile::SetNumber(int index, std::int64_t number)
{
    if (!Valid(index)) return;
    rows_[std::size_t(index)].number = number;
    highestValid_ = false;
    MarkModified();
}

std::string TSpectrumFile::GetNumberText(int index) const { return FormatInteger(GetNumber(index), 'd', 4, 4); }

void TSpectrumFile::SetName(int index, std::string_view text) { SetText(index, Column::Name, CleanText(text)); }
void TSpectrumFile::SetInfo(int index, std::string_view text) { SetText(index, Column::Info, CleanText(text)); }

std::int64_t TSpectrumFile::GetLength(int index) const { return ParseInteger(Text(index, Column::Length)).value_or(0); }

std::int64_t TSpectrumFile::GetAddress(int index, bool derive) const
{
    if (!Valid(index)) return -1;
    if (auto a = ParseInteger(Text(index, Column::Address))) return *a;
    if (!derive) return -1;
    const std::int64_t number = GetNumber(index);
    std::int64_t between = 0;
    for (int j = index - 1; j >= 0 && GetNumber(j) == number; --j) {
        const std::int64_t length = std::max<std::int64_t>(0, GetLength(j));
        if (auto a = ParseInteger(Text(j, Column::Address))) return *a + length + between;
        between += length;
    }
    return -1;
}

void TSpectrumFile::SetAddress(int index, std::int64_t address) { SetText(index, Column::Address, NumberText(address)); }

void TSpectrumFile::SetAddressOfNumber(std::int64_t number, std::int64_t address) { SetAddress(IndexOfNumber(number), address); }

std::int64_t TSpectrumFile::GetSkip(int index) const { return ParseInteger(Text(index, Column::Skip)).value_or(0); }

void TSpectrumFile::SetSkip(int index, std::int64_t count)
{
    SetText(index, Column::Skip, count == 0 ? std::string() : std::to_string(count));
}

std::int64_t TSpectrumFile::GetExpand(int index) const { return ParseInteger(Text(index, Column::Expand)).value_or(-1); }

void TSpectrumFile::SetExpand(int index, std::int64_t size) { SetText(index, Column::Expand, NumberText(size)); }

void TSpectrumFile::SetPauseText(int index, std::string_view text) { SetText(index, Column::Pause, CleanText(text)); }

const Bytes* TSpectrumFile::GetData(int index) const
{
    if (!Valid(index) || rows_[std::size_t(index)].data.empty()) return nullptr;
    return &rows_[std::size_t(index)].data;
}

void TSpectrumFile::SetData(int index, Bytes data)
{
    if (!Valid(index)) return;
    rows_[std::size_t(index)].data = std::move(data);
    MarkModified();
}

std::string TSpectrumFile::GetColumnText(int index, Column column) const
{
    if (!Valid(index)) return {};
    if (column == Column::Kind) return std::to_string(GetKind(index));
    if (column == Column::Number) return NumberText(GetNumber(index));
    return std::string(Text(index, column));
}

std::string TSpectrumFile::GetRowText(int index) const
{
    if (!Valid(index)) return {};
    const Row& row = rows_[std::size_t(index)];
    return std::to_string(row.kind) + '\0' + NumberText(row.number) + '\0' + row.text;
}

bool TSpectrumFile::GetValues(int index, int& kind, std::vector<std::string>& values) const
{
    values.clear();
    kind = GetKind(index);
    if (!Valid(index) || !IsBlockKind(kind)) return false;
    const std::string_view pattern = KindTemplate(kind);
    if (pattern.empty()) return true;
    std::string text(Text(index, Column::Name));
    const std::string_view info = Text(index, Column::Info);
    // The NUL goes in whenever the template has an Info part, so a kind whose
    // Info is one empty text still scans back.
    if (!info.empty() || pattern.find('\0') != std::string_view::npos) {
        text += '\0';
        text += info;
    }
    auto scanned = ScanTemplate(pattern, text);
    if (!scanned) return false;
    values = std::move(*scanned);
    return true;
}

bool TSpectrumFile::GetBlockInfo(int index, std::int64_t defaultLength, BlockInfo& info) const
{
    if (!GetValues(index, info.kind, info.values)) return false;
    info.data = GetData(index);
    info.length = ParseInteger(Text(index, Column::Length)).value_or(defaultLength);
    const std::string_view pause = Text(index, Column::Pause);
    info.pauseMs = -1;
    if (!pause.empty()) {
        if (auto v = ScanTemplate("%d ms", pause)) info.pauseMs = ParseInteger((*v)[0]).value_or(-1);
        else if (auto bare = ScanTemplate("%d", pause)) info.pauseMs = ParseInteger((*bare)[0]).value_or(-1);
    }
    return true;
}

bool TSpectrumFile::GetUlaPlusPalette(int index, std::array<std::uint8_t, 64>& palette) const
{
    const Bytes* data = GetData(index);
    if (GetKind(index) != ulapluspalette || !data || GetLength(index) != 64 || data->size() < 64) return false;
    std::copy_n(data->begin(), 64, palette.begin());
    return true;
}

int TSpectrumFile::IndexOfNumber(std::int64_t number) const
{
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].number == number) return int(i);
    return -1;
}

std::int64_t TSpectrumFile::HighestNumber() const
{
    if (rows_.empty()) return 0;
    if (!highestValid_) {
        highest_ = rows_.front().number;
        for (const Row& r : rows_) highest_ = std::max(highest_, r.number);
        highestValid_ = true;
    }
    return highest_;
}

NumberRun TSpectrumFile::NumberRange(int index) const
{
    NumberRun run;
    if (!Valid(index)) return run;
    const std::int64_t number = GetNumber(index);
    run.first = run.last = index;
    while (run.first > 0 && GetNumber(run.first - 1) == number) --run.first;
    while (run.last + 1 < BlockCount() && GetNumber(run.last + 1) == number) ++run.last;
    run.moreThanOne = run.last > run.first;
    return run;
}

void TSpectrumFile::AddFileTypeRows(int fileTypeId, std::string_view crcText, bool withInfo, std::int64_t fileSize)
{
    AddInfoRow(commonfiletypeinfo, {FileTypeShortDescription(fileTypeId)}, false);
    if (withInfo) AddInfoRow(commonfileinfo, {FileTypeFormatText(fileTypeId), std::string(crcText), fileSize}, false);
}

void TSpectrumFile::AddFileTypeRowsWithVersion(int fileTypeId, std::string_view crcText, std::string_view versionText,
                                               std::int64_t fileSize)
{
    AddFileTypeRows(fileTypeId, crcText, true, fileSize);
    AddInfoRow(commonversioninfo, {std::string(versionText)}, false);
}

std::int64_t TSpectrumFile::AddRamPage(int page, Bytes buffer)
{
    return AddBlock(RamPageKind(page), {}, false, -1, 16384, std::move(buffer));
}

bool TSpectrumFile::ReadRamPage(ByteReader& stream, int page)
{
    auto bytes = stream.bytes(16384);
    if (!bytes) return false;
    AddRamPage(page, std::move(*bytes));
    return true;
}

bool TSpectrumFile::FindRamPage(int page, int& index) const
{
    index = -1;
    const int kind = RamPageKind(page);
    if (kind == noblock) return false;
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].kind == kind) {
            index = int(i);
            return true;
        }
    return false;
}

void TSpectrumFile::ChangeRamPage(int page, int newPage)
{
    int index;
    if (newPage < 0 || newPage > 63 || !FindRamPage(page, index)) return;
    SetKind(index, RamPageKind(newPage));
}

namespace {

// Joins the named pages at 16K steps from `baseAddress`; the shared body of the
// three join operations.
struct JoinSpec {
    std::vector<int> pages;
    std::int64_t baseAddress;
};

}  // namespace

static std::optional<Bytes> JoinPages(TSpectrumFile& doc, const JoinSpec& spec, bool deletePages)
{
    std::vector<int> indexes;
    for (int page : spec.pages) {
        int index;
        if (!doc.FindRamPage(page, index)) return std::nullopt;
        const Bytes* data = doc.GetData(index);
        if (!data || data->size() < 16384) return std::nullopt;
        indexes.push_back(index);
    }
    doc.BeginUpdate();
    Bytes joined(16384 * spec.pages.size());
    for (std::size_t k = 0; k < indexes.size(); ++k) {
        std::copy_n(doc.GetData(indexes[k])->begin(), 16384, joined.begin() + std::ptrdiff_t(16384 * k));
        doc.SetAddress(indexes[k], spec.baseAddress + std::int64_t(16384 * k));
    }
    doc.AddBlock(standardblock, {}, false, -1, std::int64_t(joined.size()), joined);
    doc.SetAddress(doc.BlockCount() - 1, spec.baseAddress);
    if (deletePages) {
        std::vector<int> sorted = indexes;
        std::sort(sorted.rbegin(), sorted.rend());
        for (int index : sorted) doc.DeleteBlock(index);
    }
    doc.EndUpdate();
    return joined;
}

std::optional<Bytes> TSpectrumFile::Join16k(int page, bool deletePage) { return JoinPages(*this, {{page}, 16384}, deletePage); }

std::optional<Bytes> TSpectrumFile::Join48k(int pageA, int pageB, int pageC, bool deletePages)
{
    return JoinPages(*this, {{pageA, pageB, pageC}, 16384}, deletePages);
}

std::optional<Bytes> TSpectrumFile::Join64k(bool deletePages) { return JoinPages(*this, {{0, 1, 2, 3}, 0}, deletePages); }

void TSpectrumFile::AddRegisterRows(const RegisterValues& r, bool sameNumber)
{
    AddInfoRow(reg1info, {r.a, r.f, r.bc, r.de, r.hl}, sameNumber);
    AddInfoRow(reg2info, {r.a2, r.f2, r.bc2, r.de2, r.hl2}, true);
    AddInfoRow(reg3info, {r.i, r.r, r.ix, r.iy, r.sp}, true);
    AddInfoRow(pcinfo, {r.pc}, true);
    if (r.im >= 0) AddInfoRow(iminfo, {r.im}, true);
    if (r.iff1 >= 0) AddInfoRow(iff1info, {r.iff1}, true);
    if (r.iff2 >= 0) AddInfoRow(iff2info, {r.iff2}, true);
}

void TSpectrumFile::AddDiskGeometryRows(const DiskGeometry& g)
{
    if (g.withTypeRows) {
        AddInfoRow(commonfiletypeinfo, {g.fileTypeText}, false);
        AddInfoRow(commondisktypeinfo, {g.diskTypeText}, false);
    }
    AddInfoRow(commondisksidesinfo, {g.sides}, true);
    AddInfoRow(commondisktracksinfo, {g.tracksPerSide}, true);
    AddInfoRow(commondisksectorinfo, {g.sectorsPerTrack, g.sectorSize}, true);
    AddInfoRow(commondiskblocksinfo, {g.blockSize, g.maxBlocks}, true);
    AddInfoRow(commondiskreservedinfo, {g.reservedSize, g.reservedTracks}, true);
    AddInfoRow(commondiskfatinfo, {g.fatSize, g.maxFatEntries}, true);
}

void TSpectrumFile::SetDiskImage(std::unique_ptr<DiskImageBase> image)
{
    diskImage_ = std::move(image);
    MarkModified();
}

}  // namespace lumenprobe
