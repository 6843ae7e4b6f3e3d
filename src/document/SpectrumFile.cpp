/*
 * Keeps the document's rows, each with a kind, a 32-bit block number, a record of eight text
 * columns in a RowTextStore and an optional slice of a shared buffer held in a counted slot table.
 * Neighbouring rows with equal numbers form one block. AddBlock numbers new rows from the highest
 * number, while PlaceRow, DeleteBlock and the detach calls shift numbers to keep blocks apart.
 * Text edits go through SetText, which may compact the store and move every record, and data goes
 * through AttachData and ReleaseData, which keep each slot's row count. Every change calls
 * MarkModified, whose listener stays silent between BeginUpdate and the matching EndUpdate.
 */
#include "document/SpectrumFile.h"

#include <algorithm>
#include <charconv>

#include "document/Crc32.h"
#include "document/FileTypes.h"

namespace lumenprobe {

// The whole text must be a number. from_chars takes no leading spaces or plus sign, so " 12" and
// "12 " give nothing, as does a value outside 64 bits.
std::optional<std::int64_t> ParseInteger(std::string_view text)
{
    std::int64_t v = 0;
    if (text.empty()) return std::nullopt;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

namespace {

// A negative number becomes an empty column, and readers such as GetExpand turn the empty text
// back into -1.
std::string NumberText(std::int64_t v) { return v < 0 ? std::string() : std::to_string(v); }

}  // namespace

TSpectrumFile::TSpectrumFile() = default;
TSpectrumFile::~TSpectrumFile() = default;

std::string_view TSpectrumFile::Text(int index, Column column) const
{
    // Columns before kFirstTextColumn are not kept as text, so here they read as empty.
    if (!Valid(index) || int(column) < kFirstTextColumn) return {};
    return RowTextStore::Column(rows_[std::size_t(index)].text, int(column) - kFirstTextColumn);
}

void TSpectrumFile::SetText(int index, Column column, std::string_view text)
{
    if (!Valid(index) || int(column) < kFirstTextColumn) return;
    Row& row = rows_[std::size_t(index)];
    const int changed = int(column) - kFirstTextColumn;
    // An unchanged column skips the rewrite, but the document is still marked modified.
    if (RowTextStore::Column(row.text, changed) != text) {
        // The columns are copied out first: the record may be rewritten in place.
        auto views = RowTextStore::Columns(row.text);
        std::array<std::string, 8> copies;
        for (std::size_t c = 0; c < 8; ++c) {
            copies[c] = views[c];
            views[c] = copies[c];
        }
        views[std::size_t(changed)] = text;
        row.text = texts_.Replace(row.text, views);
        // Compaction may move every record, so no view of a row's text may be held across this
        // call.
        CompactTextsIfWorthIt();
    }
    MarkModified();
}

void TSpectrumFile::CompactTextsIfWorthIt()
{
    if (!texts_.WantsCompaction()) return;
    // Live records of both attached and detached rows are copied. The old chunks go only when the
    // fresh store is moved in, after every row points at its copy.
    RowTextStore fresh;
    for (auto* list : {&rows_, &detached_})
        for (Row& row : *list) row.text = fresh.Store(RowTextStore::Columns(row.text));
    texts_ = std::move(fresh);
}

void TSpectrumFile::AttachData(Row& row, BlockData data)
{
    // Slot 0 stands for no data, as ReleaseData and GetData read it, so an empty slice leaves the
    // row there.
    row.buffer = row.offset = row.size = 0;
    if (data.empty()) return;
    // Offsets are kept in 32 bits; a slice beyond 4 GiB into its buffer
    // (never seen in a real file) gets a buffer of its own.
    if (data.offset() > UINT32_MAX || data.size() > UINT32_MAX) {
        // A slice larger than 4 GiB is left unattached. A slice that only lies far into its buffer
        // is copied into a buffer of its own.
        if (data.size() > UINT32_MAX) return;
        data = BlockData::Copy(data.bytes());
    }
    const SharedBuffer* key = data.buffer().get();
    std::uint32_t slot = 0;
    // Consecutive rows usually come from one buffer, so the last slot used is tried before the map
    // keyed by buffer address.
    if (lastSlot_ && buffers_[lastSlot_].buffer.get() == key) {
        slot = lastSlot_;
    } else if (auto it = slotOf_.find(key); it != slotOf_.end()) {
        slot = it->second;
    } else {
        // A new buffer takes a slot freed by ReleaseData before the table grows.
        if (!freeSlots_.empty()) {
            slot = freeSlots_.back();
            freeSlots_.pop_back();
        } else {
            slot = std::uint32_t(buffers_.size());
            buffers_.emplace_back();
        }
        buffers_[slot].buffer = data.buffer();
        slotOf_.emplace(key, slot);
    }
    lastSlot_ = slot;
    ++buffers_[slot].rows;
    row.buffer = slot;
    row.offset = std::uint32_t(data.offset());
    row.size = std::uint32_t(data.size());
}

void TSpectrumFile::ReleaseData(Row& row)
{
    if (row.buffer == 0) return;
    BufferSlot& slot = buffers_[row.buffer];
    // The last row leaving a slot drops the buffer reference and frees the slot for reuse. It also
    // clears lastSlot_, so the fast path cannot match an emptied slot.
    if (--slot.rows == 0) {
        slotOf_.erase(slot.buffer.get());
        slot.buffer.reset();
        freeSlots_.push_back(row.buffer);
        if (lastSlot_ == row.buffer) lastSlot_ = 0;
    }
    row.buffer = row.offset = row.size = 0;
}

void TSpectrumFile::ReleaseRow(Row& row)
{
    ReleaseData(row);
    if (row.text.record) texts_.Release(row.text);
    row.text = {};
}

void TSpectrumFile::NoteNumber(std::int64_t number)
{
    // The cached highest is updated only while it is valid. The first row sets it outright, so the
    // 0 left by Clear or DetachRows cannot stay above a lower first number such as -1.
    if (highestValid_ && (rows_.size() == 1 || number > highest_)) highest_ = number;
}

BlockData TSpectrumFile::Share(std::span<const std::uint8_t> bytes) const
{
    // Bytes that lie inside the loaded file's buffer are referenced at their offset there, and any
    // other bytes are copied.
    if (source_ && source_->Holds(bytes))
        return BlockData(source_, std::size_t(bytes.data() - source_->bytes().data()), bytes.size());
    return BlockData::Copy(bytes);
}

namespace {

// Block numbers are kept in 32 bits; no file has more blocks than that.
std::int32_t StoredNumber(std::int64_t number) { return std::int32_t(std::clamp<std::int64_t>(number, INT32_MIN, INT32_MAX)); }

}  // namespace

TSpectrumFile::Row TSpectrumFile::MakeRow(int kind, const Args& args, std::int64_t pause, std::int64_t length, BlockData data)
{
    Row row;
    row.kind = kind;
    // The template's NUL splits the formatted text into Name and Info; with no NUL, Info is empty.
    const std::string formatted = FormatTemplate(KindTemplate(kind), args);
    const auto nul = formatted.find('\0');
    const std::string_view all(formatted);
    const std::string_view name = all.substr(0, nul);
    const std::string_view info = nul == std::string::npos ? std::string_view() : all.substr(nul + 1);
    const std::string lengthText = NumberText(length);
    // The CRC covers all the data's bytes. It is left empty when there is no data or the Length is
    // not positive.
    const std::string crcText = !data.empty() && length > 0 ? CrcText(Crc32(data.bytes())) : std::string();
    const std::string pauseText = NumberText(pause);
    // The three columns between Length and CRC start empty.
    row.text = texts_.Store({name, info, lengthText, {}, {}, {}, crcText, pauseText});
    AttachData(row, std::move(data));
    return row;
}

std::int64_t TSpectrumFile::AddBlock(int kind, const Args& args, bool sameNumber, std::int64_t pause, std::int64_t length,
                                     BlockData data)
{
    // A new block takes one above the highest number, while sameNumber joins the row to the block
    // holding the highest number. Example: a highest of 7 gives 8, or 7 with sameNumber.
    const std::int64_t number = HighestNumber() + (sameNumber ? 0 : 1);
    Row row = MakeRow(kind, args, pause, length, std::move(data));
    row.number = StoredNumber(number);
    return AppendRow(row);
}

std::int64_t TSpectrumFile::AppendRow(const Row& row)
{
    rows_.push_back(row);
    NoteNumber(row.number);
    MarkModified();
    return row.number;
}

std::int64_t TSpectrumFile::PlaceRow(int index, Row row)
{
    // An index past the rows appends a new block.
    if (!Valid(index)) {
        row.number = StoredNumber(HighestNumber() + 1);
        return AppendRow(row);
    }
    row.number = rows_[std::size_t(index)].number;
    // Example with numbers 1, 2, 2, 3: placing at index 2, inside block 2, numbers the new row 2
    // and shifts nothing. Placing at index 1 shifts the numbers to 1, 3, 3, 4 and inserts a row
    // numbered 2, giving 1, 2, 3, 3, 4.
    const NumberRun run = NumberRange(index);
    // Inside a multi-row block (not at its first row) the new row joins that
    // block; anywhere else it becomes a block of its own and later blocks move up.
    if (!(run.moreThanOne && run.first != index)) ShiftNumbersFrom(index, 1);
    rows_.insert(rows_.begin() + index, row);
    highestValid_ = false;
    MarkModified();
    return row.number;
}

std::int64_t TSpectrumFile::AddInfoRow(int kind, const Args& args, bool sameNumber)
{
    // Pause and Length of -1 leave both columns empty, and no data is attached.
    return AddBlock(kind, args, sameNumber, -1, -1, {});
}

void TSpectrumFile::ShiftNumbersFrom(int index, std::int64_t delta)
{
    for (std::size_t i = std::size_t(index); i < rows_.size(); ++i)
        rows_[i].number = StoredNumber(rows_[i].number + delta);
    highestValid_ = false;
}

std::int64_t TSpectrumFile::InsertBlock(int index, int kind, const Args& args, std::int64_t pause, std::int64_t length,
                                        BlockData data)
{
    return PlaceRow(index, MakeRow(kind, args, pause, length, std::move(data)));
}

void TSpectrumFile::InsertRowFrom(int index, const TSpectrumFile& source, int row)
{
    if (!source.Valid(row)) return;
    Row copy;
    copy.kind = source.rows_[std::size_t(row)].kind;
    // The text is copied into this document's store. The data slice is attached from the source's
    // shared buffer without copying its bytes.
    copy.text = texts_.Store(RowTextStore::Columns(source.rows_[std::size_t(row)].text));
    // As everywhere, a row whose Length is not positive carries no bytes.
    if (source.GetLength(row) > 0) AttachData(copy, source.GetBlockData(row));
    PlaceRow(index, copy);
}

void TSpectrumFile::AddRowText(std::string_view rowText, BlockData data)
{
    std::array<std::string, kColumnCount> columns;
    // Row text is kind, then number, then the eight stored columns, all NUL-separated as
    // GetRowText builds it. The last column takes everything left over, and missing columns come
    // out empty.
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
    // An unreadable kind becomes 0, and an unreadable number becomes -1.
    row.kind = int(std::clamp<std::int64_t>(ParseInteger(columns[0]).value_or(0), INT32_MIN, INT32_MAX));
    row.number = StoredNumber(ParseInteger(columns[1]).value_or(-1));
    row.text = texts_.Store({columns[2], columns[3], columns[4], columns[5], columns[6], columns[7], columns[8], columns[9]});
    AttachData(row, std::move(data));
    AppendRow(row);
}

void TSpectrumFile::DeleteBlock(int index)
{
    if (!Valid(index)) return;
    // BeginUpdate and EndUpdate turn these steps into one list notification.
    BeginUpdate();
    // Only a row alone in its block leaves a gap, so later blocks move down by one. The shift also
    // touches this row, which is erased next.
    if (!NumberRange(index).moreThanOne) ShiftNumbersFrom(index, -1);
    ReleaseRow(rows_[std::size_t(index)]);
    rows_.erase(rows_.begin() + index);
    highestValid_ = false;
    MarkModified();
    EndUpdate();
}

void TSpectrumFile::Clear()
{
    rows_.clear();
    rows_.shrink_to_fit();
    detached_.clear();
    detached_.shrink_to_fit();
    texts_.Clear();
    // Slot 0 is re-created as the empty slot that means no data.
    buffers_.assign(1, BufferSlot{});
    freeSlots_.clear();
    slotOf_.clear();
    lastSlot_ = 0;
    source_.reset();
    diskImage_.reset();
    highest_ = 0;
    highestValid_ = true;
    MarkModified();
}

// Rows move aside with their texts and data still held. The list is left empty with its highest
// number reset to 0, so the next AddBlock numbers from 1.
void TSpectrumFile::DetachRows()
{
    // Rows already detached and not put back stay first in line.
    if (detached_.empty())
        detached_.swap(rows_);
    else
        for (auto it = rows_.rbegin(); it != rows_.rend(); ++it) detached_.push_front(*it);
    rows_.clear();
    highest_ = 0;
    highestValid_ = true;
    MarkModified();
}

void TSpectrumFile::PutBackRow(std::int64_t number)
{
    if (detached_.empty()) return;
    // Rows come back in detached order, each with the number the caller gives.
    Row row = detached_.front();
    detached_.pop_front();
    row.number = StoredNumber(number);
    AppendRow(row);
}

void TSpectrumFile::DetachTail(int index, std::int64_t delta)
{
    if (!Valid(index)) return;
    // Walking backwards with push_front keeps the tail in its order, ahead of any rows already
    // detached. Each number moves by delta.
    for (int i = BlockCount() - 1; i >= index; --i) {
        Row row = rows_[std::size_t(i)];
        row.number = StoredNumber(row.number + delta);
        detached_.push_front(row);
    }
    rows_.erase(rows_.begin() + index, rows_.end());
    highestValid_ = false;
    MarkModified();
}

void TSpectrumFile::BeginUpdate()
{
    // Nested updates notify only at the outermost level: with false when the first one begins and
    // with true when the last one ends.
    if (++updateDepth_ == 1 && OnListChanged) OnListChanged(BlockCount(), false);
}

void TSpectrumFile::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate is ignored.
    if (updateDepth_ == 0) return;
    if (--updateDepth_ == 0) {
        if (OnListChanged) OnListChanged(BlockCount(), true);
        MarkModified();
    }
}

void TSpectrumFile::MarkModified()
{
    modified_ = true;
    // Inside an update only the flag is set, and EndUpdate's own call reports the change once.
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
    // Numbers beyond 32 bits are clamped, and the cached highest must then be recounted.
    rows_[std::size_t(index)].number = StoredNumber(number);
    highestValid_ = false;
    MarkModified();
}

std::string TSpectrumFile::GetNumberText(int index) const { return FormatInteger(GetNumber(index), 'd', 4, 4); }

void TSpectrumFile::SetName(int index, std::string_view text) { SetText(index, Column::Name, CleanText(text)); }
void TSpectrumFile::SetInfo(int index, std::string_view text) { SetText(index, Column::Info, CleanText(text)); }

// An empty or unreadable Length reads as 0.
std::int64_t TSpectrumFile::GetLength(int index) const { return ParseInteger(Text(index, Column::Length)).value_or(0); }

std::int64_t TSpectrumFile::GetAddress(int index, bool derive) const
{
    if (!Valid(index)) return -1;
    if (auto a = ParseInteger(Text(index, Column::Address))) return *a;
    // Without derive, only the row's own Address counts.
    if (!derive) return -1;
    const std::int64_t number = GetNumber(index);
    std::int64_t between = 0;
    // Otherwise the walk goes back through the same block, adding up the lengths it passes, with
    // negative lengths counted as 0. Example: row A is at 32768 with Length 17, and row B has
    // Length 100 and no address. The row after B then derives 32768 + 17 + 100 = 32885.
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
    // A zero skip is stored as empty, which GetSkip reads back as 0.
    SetText(index, Column::Skip, count == 0 ? std::string() : std::to_string(count));
}

std::int64_t TSpectrumFile::GetExpand(int index) const { return ParseInteger(Text(index, Column::Expand)).value_or(-1); }

void TSpectrumFile::SetExpand(int index, std::int64_t size) { SetText(index, Column::Expand, NumberText(size)); }

void TSpectrumFile::SetPauseText(int index, std::string_view text) { SetText(index, Column::Pause, CleanText(text)); }

std::span<const std::uint8_t> TSpectrumFile::GetData(int index) const
{
    if (!Valid(index)) return {};
    const Row& row = rows_[std::size_t(index)];
    // The span points into the shared buffer and stays valid only while that buffer is held.
    if (row.buffer == 0) return {};
    return buffers_[row.buffer].buffer->bytes().subspan(row.offset, row.size);
}

BlockData TSpectrumFile::GetBlockData(int index) const
{
    if (!Valid(index) || rows_[std::size_t(index)].buffer == 0) return {};
    const Row& row = rows_[std::size_t(index)];
    return BlockData(buffers_[row.buffer].buffer, row.offset, row.size);
}

void TSpectrumFile::SetData(int index, BlockData data)
{
    if (!Valid(index)) return;
    Row& row = rows_[std::size_t(index)];
    // Attach first: the new slice may share the old one's buffer.
    Row attached;
    // While both rows hold the same buffer, the slot's count stays above zero, so the slot is not
    // freed and then refilled.
    AttachData(attached, std::move(data));
    ReleaseData(row);
    row.buffer = attached.buffer;
    row.offset = attached.offset;
    row.size = attached.size;
    MarkModified();
}

std::string TSpectrumFile::GetColumnText(int index, Column column) const
{
    if (!Valid(index)) return {};
    // Kind and Number come from the row fields, and a negative number shows as empty.
    if (column == Column::Kind) return std::to_string(GetKind(index));
    if (column == Column::Number) return NumberText(GetNumber(index));
    return std::string(Text(index, column));
}

std::string TSpectrumFile::GetRowText(int index) const
{
    if (!Valid(index)) return {};
    const Row& row = rows_[std::size_t(index)];
    // This is the inverse of AddRowText: kind, then number, then the joined columns.
    return std::to_string(row.kind) + '\0' + NumberText(row.number) + '\0' + std::string(RowTextStore::Joined(row.text));
}

bool TSpectrumFile::GetValues(int index, int& kind, std::vector<std::string>& values) const
{
    values.clear();
    kind = GetKind(index);
    if (!Valid(index) || !IsBlockKind(kind)) return false;
    const std::string_view pattern = KindTemplate(kind);
    // A kind without a template yields no values and still succeeds.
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
    // A row edited so that it no longer matches its template fails here, and WriteMetaFile then
    // stops with kMetaUnscannableRow.
    if (!scanned) return false;
    values = std::move(*scanned);
    return true;
}

bool TSpectrumFile::GetBlockInfo(int index, std::int64_t defaultLength, BlockInfo& info) const
{
    if (!GetValues(index, info.kind, info.values)) return false;
    // The data is the whole attached slice, whatever the Length text says, and the meta writer
    // trims it to Length.
    info.data = GetData(index);
    info.length = ParseInteger(Text(index, Column::Length)).value_or(defaultLength);
    const std::string_view pause = Text(index, Column::Pause);
    info.pauseMs = -1;
    if (!pause.empty()) {
        // Pause is read as "N ms" first, then as a bare number, and any other text gives -1.
        if (auto v = ScanTemplate("%d ms", pause)) info.pauseMs = ParseInteger((*v)[0]).value_or(-1);
        else if (auto bare = ScanTemplate("%d", pause)) info.pauseMs = ParseInteger((*bare)[0]).value_or(-1);
    }
    return true;
}

bool TSpectrumFile::GetUlaPlusPalette(int index, std::array<std::uint8_t, 64>& palette) const
{
    const auto data = GetData(index);
    // Both the Length text and the bytes held must come to 64 bytes.
    if (GetKind(index) != ulapluspalette || GetLength(index) != 64 || data.size() < 64) return false;
    std::copy_n(data.begin(), 64, palette.begin());
    return true;
}

// Returns the first row with the number, or -1.
int TSpectrumFile::IndexOfNumber(std::int64_t number) const
{
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].number == number) return int(i);
    return -1;
}

std::int64_t TSpectrumFile::HighestNumber() const
{
    if (rows_.empty()) return 0;
    // The highest is recounted by a full scan after any change that may lower or reorder numbers.
    if (!highestValid_) {
        highest_ = rows_.front().number;
        for (const Row& r : rows_) highest_ = std::max<std::int64_t>(highest_, r.number);
        highestValid_ = true;
    }
    return highest_;
}

NumberRun TSpectrumFile::NumberRange(int index) const
{
    NumberRun run;
    if (!Valid(index)) return run;
    const std::int64_t number = GetNumber(index);
    // Only neighbours count, so equal numbers elsewhere in the list form a separate run.
    run.first = run.last = index;
    while (run.first > 0 && GetNumber(run.first - 1) == number) --run.first;
    while (run.last + 1 < BlockCount() && GetNumber(run.last + 1) == number) ++run.last;
    run.moreThanOne = run.last > run.first;
    return run;
}

void TSpectrumFile::AddFileTypeRows(int fileTypeId, std::string_view crcText, bool withInfo, std::int64_t fileSize)
{
    // The type row and the file info row each start a block of their own.
    AddInfoRow(commonfiletypeinfo, {FileTypeShortDescription(fileTypeId)}, false);
    if (withInfo) AddInfoRow(commonfileinfo, {FileTypeFormatText(fileTypeId), std::string(crcText), fileSize}, false);
}

void TSpectrumFile::AddFileTypeRowsWithVersion(int fileTypeId, std::string_view crcText, std::string_view versionText,
                                               std::int64_t fileSize)
{
    AddFileTypeRows(fileTypeId, crcText, true, fileSize);
    // The version row is a further block of its own.
    AddInfoRow(commonversioninfo, {std::string(versionText)}, false);
}

std::int64_t TSpectrumFile::AddRamPage(int page, BlockData buffer)
{
    // A RAM page row claims 16384 bytes and has no pause.
    return AddBlock(RamPageKind(page), {}, false, -1, 16384, std::move(buffer));
}

bool TSpectrumFile::ReadRamPage(ByteReader& stream, int page)
{
    // With fewer than 16384 bytes left, this fails without adding a row.
    auto bytes = stream.span(16384);
    if (!bytes) return false;
    AddRamPage(page, Share(*bytes));
    return true;
}

bool TSpectrumFile::FindRamPage(int page, int& index) const
{
    index = -1;
    const int kind = RamPageKind(page);
    // Pages that have no kind are never found.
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
    // Pages outside 0..63, or not present, leave the document as it is. The Info column is not
    // rewritten.
    if (newPage < 0 || newPage > 63 || !FindRamPage(page, index)) return;
    const int kind = RamPageKind(newPage);
    SetKind(index, kind);
    // The Name column is the kind's own text ("RAM page 3"); left as the old
    // page's it would no longer scan back against the new kind's template.
    const std::string formatted = FormatTemplate(KindTemplate(kind), {});
    SetName(index, std::string_view(formatted).substr(0, formatted.find('\0')));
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
    // Every page is checked for presence and for 16384 bytes before anything changes, so a failed
    // join leaves the document untouched.
    for (int page : spec.pages) {
        int index;
        if (!doc.FindRamPage(page, index)) return std::nullopt;
        if (doc.GetData(index).size() < 16384) return std::nullopt;
        indexes.push_back(index);
    }
    doc.BeginUpdate();
    Bytes joined(16384 * spec.pages.size());
    for (std::size_t k = 0; k < indexes.size(); ++k) {
        std::copy_n(doc.GetData(indexes[k]).begin(), 16384, joined.begin() + std::ptrdiff_t(16384 * k));
        // A page mapped twice (bank 5 at 4000h and C000h) keeps its first place.
        const auto here = indexes.begin() + std::ptrdiff_t(k);
        if (std::find(indexes.begin(), here, indexes[k]) == here)
            doc.SetAddress(indexes[k], spec.baseAddress + std::int64_t(16384 * k));
    }
    // The joined bytes become a new block at the end, addressed at the base.
    doc.AddBlock(standardblock, {}, false, -1, std::int64_t(joined.size()), joined);
    doc.SetAddress(doc.BlockCount() - 1, spec.baseAddress);
    if (deletePages) {
        std::vector<int> sorted = indexes;
        // Deleting from the highest index down keeps the remaining indexes pointing at the same
        // rows.
        std::sort(sorted.rbegin(), sorted.rend());
        for (int index : sorted) doc.DeleteBlock(index);
    }
    doc.EndUpdate();
    return joined;
}

// A single page, addressed from 16384.
std::optional<Bytes> TSpectrumFile::Join16k(int page, bool deletePage) { return JoinPages(*this, {{page}, 16384}, deletePage); }

std::optional<Bytes> TSpectrumFile::Join48k(int pageA, int pageB, int pageC, bool deletePages)
{
    // Three pages, filling 16384 to 65535.
    return JoinPages(*this, {{pageA, pageB, pageC}, 16384}, deletePages);
}

std::optional<Bytes> TSpectrumFile::Join64k(bool deletePages, std::array<int, 4> banks)
{
    // Four banks from address 0, each 16384 bytes on from the last.
    return JoinPages(*this, {{banks.begin(), banks.end()}, 0}, deletePages);
}

void TSpectrumFile::AddRegisterRows(const RegisterValues& r, bool sameNumber)
{
    // Only the first register row may start a block, and the rest join it. The IM and IFF rows are
    // left out when their values are negative.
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
    // The type rows each start a block. The geometry rows join the block before them, which is the
    // disk type row when withTypeRows is set.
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
