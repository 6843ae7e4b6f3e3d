#include "document/Expansion.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <set>

#include "document/MetaFile.h"

namespace lumenprobe {

namespace {

// Program headers and where their lengths sit among the template values
// (1-based): the program length, then the variables length right after it.
// The LINE forms carry the autostart line as value 2.
struct ProgramHeader {
    int kind;
    int programValue;
};
constexpr ProgramHeader kProgramHeaders[] = {
    {tapeprogramheader, 2},     {mdrprogramheader, 2},     {dskprogramheader, 2},     {trdprogramheader, 2},
    {mgtprogramheader, 2},      {tapeprogramlineheader, 3}, {mdrprogramlineheader, 3}, {dskprogramlineheader, 3},
    {trdprogramlineheader, 3}, {mgtprogramlineheader, 3},
};

// Code and screen headers and the value holding their start address; 0 marks
// a SCREEN$ header, whose body always loads at the screen.
struct CodeHeader {
    int kind;
    int startValue;
};
constexpr CodeHeader kCodeHeaders[] = {
    {tapebyteheader, 2},   {mdrbyteheader, 2},    {dskbyteheader, 2},    {trdbyteheader, 2},
    {mgtbyteheader, 2},    {mgtbyteautostartheader, 2}, {tapescreensheader, 0}, {mdrscreensheader, 0},
    {dskscreensheader, 0}, {trdscreensheader, 0}, {mgtscreensheader, 0}, {mgtscreensautostartheader, 0},
};
static_assert(std::size(kProgramHeaders) + std::size(kCodeHeaders) == 22);

constexpr std::int64_t kScreenStart = 16384;
constexpr std::int64_t kMemoryTop = 65536;

// The 48K memory map. Region starts past the screen come from system
// variables, which sit in the 438 bytes from 23296 (5B00h).
constexpr std::int64_t kSysVarsStart = 23296;
constexpr std::int64_t kSysVarsSize = 438;
constexpr std::int64_t kChannelsStart = kSysVarsStart + kSysVarsSize;  // 23734, CHANS' usual value
constexpr std::int64_t kProg = 23635, kVars = 23627, kELine = 23641, kUdg = 23675, kRamtop = 23730, kPRamt = 23732;
constexpr std::int64_t kUdgBytes = 21 * 8;  // the 21 user-defined characters A to U

constexpr int kRegionKinds[] = {romblock,   screensblock, sysvarblock, channelblock, programblock, varsblock,
                                stacksblock, mcodeblock,  udgblock,    standardblock, standardblock};
constexpr int kRegionCount = int(std::size(kRegionKinds));

bool IsMemoryKind(int kind) { return kind >= romblock && kind <= standardblock; }

const ProgramHeader* ProgramHeaderOf(int kind)
{
    for (const ProgramHeader& h : kProgramHeaders)
        if (h.kind == kind) return &h;
    return nullptr;
}

const CodeHeader* CodeHeaderOf(int kind)
{
    for (const CodeHeader& h : kCodeHeaders)
        if (h.kind == kind) return &h;
    return nullptr;
}

std::bitset<kBlockKindCount> KindSet(const std::vector<int>& kinds)
{
    std::bitset<kBlockKindCount> set;
    for (int k : kinds)
        if (IsBlockKind(k)) set.set(std::size_t(k));
    return set;
}

// Adds delta to the number of every row from `from` to the end.
void ShiftNumbers(TSpectrumFile& doc, int from, std::int64_t delta)
{
    if (delta == 0) return;
    for (int j = std::max(from, 0); j < doc.BlockCount(); ++j) doc.SetNumber(j, doc.GetNumber(j) + delta);
}

// A row's exchange text with another block number.
std::string WithNumber(std::string_view rowText, std::int64_t number)
{
    const auto kindEnd = rowText.find('\0');
    const auto numberEnd = rowText.find('\0', kindEnd + 1);
    std::string text;
    text.reserve(rowText.size() + 20);
    text.append(rowText.substr(0, kindEnd + 1)).append(std::to_string(number)).append(rowText.substr(numberEnd));
    return text;
}

std::string RowTextWithNumber(const TSpectrumFile& source, int index, std::int64_t number)
{
    return WithNumber(source.GetRowText(index), number);
}

// The row's data when its Length says it has some.
BlockData DataToCopy(const TSpectrumFile& doc, int index)
{
    return doc.GetLength(index) > 0 ? doc.GetBlockData(index) : BlockData();
}

// The row's bytes, never more than its buffer holds whatever its Length
// says, as a slice the pieces of a split can share.
BlockData RowData(const TSpectrumFile& doc, int index, std::int64_t length)
{
    if (length <= 0) return {};
    return doc.GetBlockData(index).First(std::size_t(length));
}

// The same bytes to read; the document keeps them alive.
std::span<const std::uint8_t> RowBytes(const TSpectrumFile& doc, int index, std::int64_t length)
{
    return RowData(doc, index, length).bytes();
}

ExpandResult Replaced(int firstRow, int rowCount) { return {true, rowCount, firstRow}; }

// Splits the body at index along the memory map as loaded at `start`. When the
// pieces do not cover it, the body stays and only learns its address.
ExpandResult SplitByMemory(TSpectrumFile& doc, int index, std::int64_t start)
{
    const std::int64_t length = doc.GetLength(index);
    const auto bytes = RowBytes(doc, index, length);
    const std::vector<Piece> pieces = MemoryPieces(bytes, start);
    ExpandResult result;
    doc.BeginUpdate();
    const int inserted =
        InsertPieces(doc, index + 1, pieces, false, doc.GetPauseText(index), start, length, RowData(doc, index, length));
    if (inserted > 0) {
        doc.DeleteBlock(index);
        result = Replaced(index, inserted);
    } else {
        doc.SetAddress(index, start);
    }
    doc.MarkModified();
    doc.EndUpdate();
    return result;
}

ExpandResult SplitProgram(TSpectrumFile& doc, int index, const HeaderRef& header)
{
    int kind;
    std::vector<std::string> values;
    const ProgramHeader* h = ProgramHeaderOf(header.kind);
    if (!h || !doc.GetValues(header.index, kind, values) || int(values.size()) <= h->programValue) return {};
    const auto program = ParseInteger(values[std::size_t(h->programValue - 1)]);
    const auto variables = ParseInteger(values[std::size_t(h->programValue)]);
    if (!program || !variables) return {};
    const std::int64_t prog = std::max<std::int64_t>(0, *program), vars = std::max<std::int64_t>(0, *variables);
    // A program saved with nothing in it still gets its (empty) program row.
    const bool empty = prog + vars == 0;
    const std::vector<Piece> pieces =
        empty ? std::vector<Piece>{{0, programblock}} : std::vector<Piece>{{prog, programblock}, {vars, varsblock}};
    const std::int64_t length = doc.GetLength(index);
    ExpandResult result;
    doc.BeginUpdate();
    const int inserted = InsertPieces(doc, index + 1, pieces, empty, doc.GetPauseText(index),
                                      doc.GetAddress(index, false), length, RowData(doc, index, length));
    if (inserted > 0) {
        doc.DeleteBlock(index);
        result = Replaced(index, inserted);
    }
    doc.MarkModified();
    doc.EndUpdate();
    return result;
}

ExpandResult ExpandMetaBlock(TSpectrumFile& doc, int index)
{
    const std::int64_t length = doc.GetLength(index);
    const auto bytes = RowBytes(doc, index, length);
    if (bytes.empty()) return {};
    TSpectrumFile contents;
    // The rows inside share the meta block's buffer rather than copy it.
    contents.SetSource(doc.GetBlockData(index).buffer());
    if (ReadMetaFile(contents, ByteReader(bytes), "", false, std::int64_t(bytes.size())) != kMetaOk) return {};
    doc.BeginUpdate();
    doc.DeleteBlock(index);
    const InsertedRange range = InsertFileAt(doc, contents, index, false, true);
    doc.EndUpdate();
    return Replaced(range.first, contents.BlockCount());
}

ExpandResult ExpandBody(TSpectrumFile& doc, int index)
{
    if (FindMemoryRun(doc, index).multi) return {};
    const std::int64_t address = doc.GetAddress(index, false);
    if (address >= 0) return SplitByMemory(doc, index, address);
    const HeaderRef header = index > 0 ? FindHeaderOf(doc, index) : HeaderRef{};
    if (IsProgramHeader(header.kind)) return SplitProgram(doc, index, header);
    const CodeHeader* code = CodeHeaderOf(header.kind);
    if (!code) return {};
    std::int64_t start = kScreenStart;
    if (code->startValue > 0) {
        int kind;
        std::vector<std::string> values;
        if (!doc.GetValues(header.index, kind, values) || int(values.size()) < code->startValue) return {};
        const auto value = ParseInteger(values[std::size_t(code->startValue - 1)]);
        if (!value) return {};
        start = *value;
    }
    return SplitByMemory(doc, index, start);
}

}  // namespace

bool IsAdditionKind(int kind) { return kind == tzxturbodata || kind == tzxpuredata; }

bool IsHeaderWithBody(int kind) { return ProgramHeaderOf(kind) || CodeHeaderOf(kind); }

bool IsProgramHeader(int kind) { return ProgramHeaderOf(kind) != nullptr; }

HeaderRef FindHeaderOf(const TSpectrumFile& doc, int index)
{
    if (index <= 0 || index >= doc.BlockCount()) return {};
    for (int j = index - 1; j >= 0; --j) {
        const int kind = doc.GetKind(j);
        if (IsAdditionKind(kind)) continue;
        if (IsHeaderWithBody(kind)) return {kind, j};
        return {};
    }
    return {};
}

MemoryRun FindMemoryRun(const TSpectrumFile& doc, int index)
{
    MemoryRun run;
    if (index < 0 || index >= doc.BlockCount()) return run;
    const std::int64_t number = doc.GetNumber(index);
    auto inRun = [&](int j) { return doc.GetNumber(j) == number && IsMemoryKind(doc.GetKind(j)); };
    run.first = run.last = index;
    while (run.first > 0 && inRun(run.first - 1)) --run.first;
    if (inRun(index))
        while (run.last + 1 < doc.BlockCount() && inRun(run.last + 1)) ++run.last;
    run.multi = run.first != run.last;
    const int after = run.last + 1;
    run.additionFollows =
        after < doc.BlockCount() && doc.GetNumber(after) == number && IsAdditionKind(doc.GetKind(after));
    return run;
}

int InsertPieces(TSpectrumFile& doc, int position, const std::vector<Piece>& pieces, bool allowEmpty,
                 std::string_view pauseText, std::int64_t address, std::int64_t length,
                 const BlockData& data)
{
    std::int64_t sum = 0;
    int toInsert = 0;
    for (const Piece& p : pieces) {
        const std::int64_t size = std::max<std::int64_t>(0, p.size);
        sum += size;
        if (size > 0 || allowEmpty) ++toInsert;
    }
    // Without a piece to insert the caller would delete the body for nothing.
    if (sum != length || std::int64_t(data.size()) < length || toInsert == 0) return 0;
    position = std::clamp(position, 0, doc.BlockCount());
    doc.BeginUpdate();
    std::size_t offset = 0;
    int inserted = 0;
    std::int64_t number = 0;
    for (const Piece& p : pieces) {
        const auto size = std::size_t(std::max<std::int64_t>(0, p.size));
        if (size == 0 && !allowEmpty) continue;
        BlockData bytes = data.Sub(offset, size);
        offset += size;
        const int row = position + inserted;
        doc.InsertBlock(row, p.kind, {}, -1, std::int64_t(size), std::move(bytes));
        // A piece given a number of its own is pulled back, with all after it,
        // so the pieces end up as one block.
        if (inserted == 0)
            number = doc.GetNumber(row);
        else
            ShiftNumbers(doc, row, number - doc.GetNumber(row));
        ++inserted;
    }
    if (address >= 0) doc.SetAddress(position, address);
    doc.SetPauseText(position + inserted - 1, pauseText);
    doc.MarkModified();
    doc.EndUpdate();
    return inserted;
}

std::vector<Piece> MemoryPieces(std::span<const std::uint8_t> body, std::int64_t start)
{
    if (start < 0 || start >= kMemoryTop) return {};
    const std::int64_t end = start + std::int64_t(body.size());

    std::array<std::uint8_t, kSysVarsSize> sysvars{};
    for (std::int64_t a = std::max(start, kSysVarsStart); a < std::min(end, kChannelsStart); ++a)
        sysvars[std::size_t(a - kSysVarsStart)] = body[std::size_t(a - start)];
    auto word = [&sysvars](std::int64_t address) {
        const auto at = std::size_t(address - kSysVarsStart);
        return std::int64_t(sysvars[at] | sysvars[at + 1] << 8);
    };
    const std::int64_t prog = word(kProg), vars = word(kVars), eLine = word(kELine), udg = word(kUdg),
                       ramtop = word(kRamtop), pRamt = word(kPRamt);

    // Region k runs from starts[k] to starts[k + 1]; the last one to the top of
    // memory, which a P_RAMT of 0 (no system variables) leaves at 0.
    const std::int64_t starts[kRegionCount + 1] = {
        0,
        kScreenStart,
        kSysVarsStart,
        kChannelsStart,
        prog,
        vars,
        eLine ? eLine - 1 : 0,  // the calculator stack and the machine stack sit below E_LINE's line
        ramtop ? ramtop + 1 : 0,
        udg,
        udg ? udg + kUdgBytes : 0,
        pRamt ? pRamt + 1 : 0,
        pRamt ? kMemoryTop : 0,
    };
    std::vector<Piece> pieces;
    for (int k = 0; k < kRegionCount; ++k) {
        // The address space ends at 65535: nothing above it belongs to a region.
        const std::int64_t from = std::min(starts[k], kMemoryTop);
        const std::int64_t to = std::min(starts[k + 1], kMemoryTop);
        if (to <= from) continue;
        const std::int64_t count = std::min(end, to) - std::max(start, from);
        if (count <= 0) continue;
        pieces.push_back({count, count == to - from ? kRegionKinds[k] : standardblock});
    }
    return pieces;
}

ExpandResult ExpandBlock(TSpectrumFile& doc, int index)
{
    if (index < 0 || index >= doc.BlockCount()) return {};
    switch (doc.GetKind(index)) {
    case metablock: return ExpandMetaBlock(doc, index);
    case standardblock:
    case customblock: return ExpandBody(doc, index);
    default: return {};
    }
}

namespace {

// Visits the first row of every block from `cursor` on and expands it. Before
// each expansion `fill` may append rows still to come, and returns false when
// there are none.
template <typename Expandable, typename Fill>
void ExpandFirstRows(TSpectrumFile& list, const Expandable& expandable, const Fill& fill)
{
    int cursor = 0;
    for (;;) {
        if (cursor >= list.BlockCount() && !fill(cursor)) break;
        if (cursor >= list.BlockCount()) continue;
        const std::int64_t number = list.GetNumber(cursor);
        fill(cursor);
        if (expandable(list.GetKind(cursor))) ExpandBlock(list, cursor);
        // Rows inserted from a meta block carry later numbers and are visited
        // in turn, so nested meta blocks unfold too.
        while (cursor < list.BlockCount() && list.GetNumber(cursor) == number) ++cursor;
    }
}

}  // namespace

void ExpandAll(TSpectrumFile& doc, bool includeMetaBlocks, ExpandAllMethod method)
{
    auto expandable = [includeMetaBlocks](int kind) {
        return kind == standardblock || kind == customblock || (includeMetaBlocks && kind == metablock);
    };
    // Only the first row of each block number is expanded. An expansion in
    // place shifts every row after it, so the cost is about the rows after
    // each candidate.
    const int total = doc.BlockCount();
    std::int64_t shifts = 0;
    bool any = false, nests = false;
    for (int i = 0; i < total; ++i)
        if ((i == 0 || doc.GetNumber(i) != doc.GetNumber(i - 1)) && expandable(doc.GetKind(i))) {
            any = true;
            nests = nests || doc.GetKind(i) == metablock;
            shifts += total - i;
        }
    if (!any) return;
    // Moving a row costs about a hundredth of taking it out and back. A meta
    // block may hold any number of blocks to expand in turn (nested groups),
    // which no count made beforehand can see.
    constexpr std::int64_t kMoveCostInShifts = 100;
    if (method == ExpandAllMethod::Automatic)
        method = !nests && shifts <= kMoveCostInShifts * std::int64_t(total) ? ExpandAllMethod::InPlace
                                                                             : ExpandAllMethod::Rebuild;

    doc.BeginUpdate();
    if (method == ExpandAllMethod::InPlace) {
        ExpandFirstRows(doc, expandable, [](int) { return false; });
        doc.MarkModified();
        doc.EndUpdate();
        return;
    }

    // Too many shifts: the rows are taken out and put back one block at a
    // time, each expanded at the end of the list, where the shifts touch only
    // the block itself and the one row after it (which every expansion rule
    // may look at). Rows put back later take on the number change that row
    // received, exactly as the shifts in place would give them.
    doc.DetachRows();
    std::int64_t previousNumber = 0;  // what the row put back last was numbered before
    bool anyPutBack = false;
    auto putBackOne = [&] {
        const std::int64_t number = doc.FirstDetachedNumber();
        const std::int64_t shift = anyPutBack ? doc.GetNumber(doc.BlockCount() - 1) - previousNumber : 0;
        doc.PutBackRow(number + shift);
        previousNumber = number;
        anyPutBack = true;
    };
    ExpandFirstRows(doc, expandable, [&](int cursor) {
        if (cursor >= doc.BlockCount()) {
            if (doc.DetachedCount() == 0) return false;
            putBackOne();
            return true;
        }
        const std::int64_t number = doc.GetNumber(cursor);
        int after = cursor;
        while (after < doc.BlockCount() && doc.GetNumber(after) == number) ++after;
        // Rows a meta block unfolded beyond the one row after this block go
        // back out, so that nested meta blocks too unfold at the end of the
        // list. Their numbers are kept relative to the row put back last,
        // like those of the rows still out.
        if (after + 1 < doc.BlockCount()) {
            const std::int64_t last = doc.GetNumber(doc.BlockCount() - 1);
            const std::int64_t kept = doc.GetNumber(after);
            doc.DetachTail(after + 1, previousNumber - last);
            previousNumber += kept - last;
        }
        while (doc.DetachedCount() > 0 && doc.GetNumber(doc.BlockCount() - 1) == number) putBackOne();
        return true;
    });
    doc.MarkModified();
    doc.EndUpdate();
}

GroupRange FindEnclosingGroup(const TSpectrumFile& doc, int index)
{
    GroupRange group;
    if (index < 0 || index >= doc.BlockCount()) return group;
    int depth = 0;
    for (int j = index; j >= 0; --j) {
        const int kind = doc.GetKind(j);
        if (kind == tzxgroupendblock && j != index) {
            --depth;
        } else if (kind == tzxgroupstartblock) {
            int k;
            std::vector<std::string> values;
            if (depth == 0 && doc.GetValues(j, k, values) && values.size() == 1) {
                group.start = j;
                group.title = values[0];
                break;
            }
            ++depth;
        }
    }
    depth = 0;
    for (int j = index; j < doc.BlockCount(); ++j) {
        const int kind = doc.GetKind(j);
        if (kind == tzxgroupstartblock && j != index) {
            ++depth;
        } else if (kind == tzxgroupendblock) {
            if (depth == 0) {
                group.end = j;
                break;
            }
            --depth;
        }
    }
    group.found = group.start >= 0 && group.end >= 0 && group.start < group.end;
    return group;
}

bool ImplodeGroup(TSpectrumFile& doc, int index)
{
    const GroupRange group = FindEnclosingGroup(doc, index);
    if (!group.found) return false;
    TSpectrumFile rows;
    CopyBlocksFrom(rows, doc, group.start, group.end);
    Bytes meta;
    if (WriteMetaFile(rows, meta, true) != kMetaOk) return false;
    doc.BeginUpdate();
    const auto size = std::int64_t(meta.size());
    doc.InsertBlock(group.end + 1, metablock, {group.title}, -1, size, std::move(meta));
    for (int j = group.end; j >= group.start; --j) doc.DeleteBlock(j);
    doc.MarkModified();
    doc.EndUpdate();
    return true;
}

void CopyBlocksFrom(TSpectrumFile& target, const TSpectrumFile& source, int first, int last)
{
    const int count = source.BlockCount();
    if (last < 0 || last >= count) last = count - 1;
    first = std::max(first, 0);
    if (first > last) return;
    target.BeginUpdate();
    std::int64_t highest = target.HighestNumber();
    for (int j = first; j <= last; ++j) {
        const bool joins = j > first && source.GetNumber(j) == source.GetNumber(j - 1);
        const std::int64_t number = joins ? highest : highest + 1;
        highest = std::max(highest, number);
        target.AddRowText(RowTextWithNumber(source, j, number), DataToCopy(source, j));
    }
    target.EndUpdate();
}

InsertedRange InsertFileAt(TSpectrumFile& target, const TSpectrumFile& source, int index, bool joinSingleAddition,
                           bool wholeBlock)
{
    InsertedRange range;
    const int count = source.BlockCount();
    const bool singleAddition = joinSingleAddition && count == 1 && IsAdditionKind(source.GetKind(0));
    target.BeginUpdate();
    if (index < 0 || index >= target.BlockCount()) {
        const int before = target.BlockCount();
        if (singleAddition)
            target.AddRowText(RowTextWithNumber(source, 0, target.HighestNumber()), DataToCopy(source, 0));
        else
            CopyBlocksFrom(target, source, 0, -1);
        if (target.BlockCount() > before) range = {before, target.BlockCount() - 1};
    } else {
        if (wholeBlock) {
            const NumberRun run = target.NumberRange(index);
            if (run.moreThanOne) index = run.first;
        }
        for (int j = 0; j < count; ++j) {
            const int at = index + j;
            target.InsertRowFrom(at, source, j);
            const bool joins = singleAddition ? at > 0 : j > 0 && source.GetNumber(j) == source.GetNumber(j - 1);
            if (joins) ShiftNumbers(target, at, target.GetNumber(at - 1) - target.GetNumber(at));
        }
        if (count > 0) range = {index, index + count - 1};
    }
    target.MarkModified();
    target.EndUpdate();
    return range;
}

int FindFirst(const TSpectrumFile& doc, bool count6912Length, const std::vector<int>& kinds)
{
    const auto set = KindSet(kinds);
    for (int i = 0; i < doc.BlockCount(); ++i) {
        const int kind = doc.GetKind(i);
        if (doc.GetExpand(i) == 6912 || (count6912Length && doc.GetLength(i) == 6912) ||
            (IsBlockKind(kind) && set.test(std::size_t(kind))))
            return i;
    }
    return -1;
}

int FindNext(const TSpectrumFile& doc, int start, bool count6912Length, const std::vector<int>& kinds, int step)
{
    const int count = doc.BlockCount();
    if (start < 0 || start >= count) return start;
    const auto set = KindSet(kinds);
    step = step < 0 ? -1 : 1;
    int i = start;
    for (int n = 0; n < count; ++n) {
        i = (i + step + count) % count;
        const int kind = doc.GetKind(i);
        if (doc.GetExpand(i) == 6912 || (count6912Length && doc.GetLength(i) == 6912) ||
            (IsBlockKind(kind) && set.test(std::size_t(kind))))
            return i;
    }
    return start;
}

void MarkScreenLengths(TSpectrumFile& doc, std::string_view listText)
{
    // The setting lists lengths separated by ";" or ","; anything else in it
    // (blanks) is ignored. Only real entries count: an empty one would match
    // every row without a length.
    std::set<std::string, std::less<>> lengths;
    std::string entry;
    for (char c : std::string(listText) + ';') {
        if (c >= '0' && c <= '9') {
            entry += c;
        } else if (c == ';' || c == ',') {
            if (!entry.empty()) lengths.insert(entry);
            entry.clear();
        }
    }
    if (lengths.empty()) return;
    doc.BeginUpdate();
    for (int i = 0; i < doc.BlockCount(); ++i) {
        const std::string length = doc.GetLengthText(i);
        if (length.empty() || !lengths.contains(length)) continue;
        if (!doc.GetColumnText(i, Column::Expand).empty()) continue;
        doc.SetExpand(i, 6912);
    }
    doc.EndUpdate();
}

}  // namespace lumenprobe
