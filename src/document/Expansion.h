// Refining a loaded block list: splitting bodies into program and variables or
// along the memory map, unpacking meta blocks, imploding groups, and the
// searches that pick a block to show.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/SpectrumFile.h"

namespace lumenprobe {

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

struct ExpandResult {
    bool success = false;
    int rowCount = 1;  // rows that replaced the block
};
ExpandResult ExpandBlock(TSpectrumFile& doc, int index);
void ExpandAll(TSpectrumFile& doc, bool includeMetaBlocks);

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
