// Refining a loaded block list: splitting bodies into program and variables or
// along the memory map, unpacking meta blocks, imploding groups, and the
// searches that pick a block to show.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/SpectrumFile.h"

namespace lumenprobe {

// Rows that describe the signal of the data block before them and share its number.
bool IsAdditionKind(int kind);
// The 22 header kinds that are followed by a body.
bool IsHeaderWithBody(int kind);
// Header kinds with "program" in their name.
bool IsProgramHeader(int kind);

struct HeaderRef {
    int kind = 0;    // 0: no header
    int index = -1;
};
HeaderRef FindHeaderOf(const TSpectrumFile& doc, int index);

struct MemoryRun {
    bool multi = false;
    int first = -1, last = -1;
    bool additionFollows = false;
};
MemoryRun FindMemoryRun(const TSpectrumFile& doc, int index);

// One part of a split body: its size in bytes and its kind.
struct Piece {
    std::int64_t size = 0;
    int kind = 0;
};

// Inserts the pieces at `position` as rows sharing one number, cutting their
// bytes from `data` in order. Fails without a change when the sizes do not add
// up to `length`, when `data` holds fewer than `length` bytes, or when no piece
// would be inserted. The first row gets `address` (negative: none), the last
// the pause text. Returns the number of rows inserted (0: nothing changed).
int InsertPieces(TSpectrumFile& doc, int position, const std::vector<Piece>& pieces, bool allowEmpty,
                  std::string_view pauseText, std::int64_t address, std::int64_t length,
                  const BlockData& data);

// The pieces of a body loaded at `start` along the Spectrum memory map, with
// the system variables read from the body itself. Bytes that fall into no
// region (beyond 65535 among them) belong to no piece.
std::vector<Piece> MemoryPieces(std::span<const std::uint8_t> body, std::int64_t start);

struct ExpandResult {
    bool success = false;
    int rowCount = 1;   // rows that replaced the block
    int firstRow = -1;  // where they start
};
ExpandResult ExpandBlock(TSpectrumFile& doc, int index);

// ExpandBlock on the first row of every block, in one walk. Large lists with
// many bodies are rebuilt rather than shifted row by row; the method can be
// forced for tests and benchmarks, with the same result either way.
enum class ExpandAllMethod { Automatic, InPlace, Rebuild };
void ExpandAll(TSpectrumFile& doc, bool includeMetaBlocks, ExpandAllMethod method = ExpandAllMethod::Automatic);

struct GroupRange {
    bool found = false;
    int start = -1, end = -1;
    std::string title;
};
GroupRange FindEnclosingGroup(const TSpectrumFile& doc, int index);
bool ImplodeGroup(TSpectrumFile& doc, int index);

void CopyBlocksFrom(TSpectrumFile& target, const TSpectrumFile& source, int first, int last = -1);

// Rows inserted by InsertFileAt, for the window to select.
struct InsertedRange {
    int first = -1, last = -1;
};
InsertedRange InsertFileAt(TSpectrumFile& target, const TSpectrumFile& source, int index, bool joinSingleAddition,
                           bool wholeBlock);

int FindFirst(const TSpectrumFile& doc, bool count6912Length, const std::vector<int>& kinds);
int FindNext(const TSpectrumFile& doc, int start, bool count6912Length, const std::vector<int>& kinds, int step);

void MarkScreenLengths(TSpectrumFile& doc, std::string_view listText);

}  // namespace lumenprobe
