// Times the steps after a load on large block lists: expansion of 300,000
// rows where every body splits, where none does, and with meta blocks.
#include <chrono>
#include <cstdio>
#include <string>

#include "document/Expansion.h"
#include "load/LoadSequence.h"

using namespace lumenprobe;

namespace {

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Header and body pairs: programs (split in two), screens (one piece) and code
// (only an address), cycling; or one of them only.
void AddTapeBlocks(TSpectrumFile& doc, int pairs, int only = -1)
{
    for (int i = 0; i < pairs; ++i) {
        switch (only >= 0 ? only : i % 3) {
        case 0:
            doc.AddBlock(tapeprogramheader, {"prog", 20, 12}, false, -1, 17, Bytes(17));
            doc.AddBlock(standardblock, {}, false, -1, 32, Bytes(32, 1));
            break;
        case 1:
            doc.AddBlock(tapescreensheader, {"scr"}, false, -1, 17, Bytes(17));
            doc.AddBlock(standardblock, {}, false, -1, 6912, Bytes(6912, 2));
            break;
        default:
            doc.AddBlock(tapebyteheader, {"code", 40000, 100}, false, -1, 17, Bytes(17));
            doc.AddBlock(standardblock, {}, false, -1, 100, Bytes(100, 3));
            break;
        }
    }
}

void Time(const char* what, TSpectrumFile& doc, bool includeMeta)
{
    const int before = doc.BlockCount();
    const auto start = std::chrono::steady_clock::now();
    ExpandAll(doc, includeMeta);
    std::printf("%-44s %7d -> %7d rows  %8.3f s\n", what, before, doc.BlockCount(), Seconds(start));
}

}  // namespace

int main()
{
    {
        TSpectrumFile doc;
        AddTapeBlocks(doc, 150000);
        Time("ExpandAll, 150,000 header/body pairs", doc, false);
    }
    const char* const kOnly[] = {"programs", "screens", "code"};
    for (int only = 0; only < 3; ++only) {
        TSpectrumFile doc;
        AddTapeBlocks(doc, 150000, only);
        Time((std::string("ExpandAll, 150,000 pairs, ") + kOnly[only]).c_str(), doc, false);
    }
    {
        TSpectrumFile doc;
        for (int i = 0; i < 300000; ++i) doc.AddBlock(tzxpauseblock, {1000}, false, -1, -1, {});
        Time("ExpandAll, 300,000 rows, nothing to expand", doc, false);
    }
    {
        // 3,000 groups of 100 rows, each imploded as the TZX reader does, then unpacked.
        TSpectrumFile doc;
        for (int g = 0; g < 3000; ++g) {
            TSpectrumFile group;
            group.AddInfoRow(tzxgroupstartblock, {"group"}, false);
            AddTapeBlocks(group, 49);
            group.AddInfoRow(tzxgroupendblock, {}, false);
            ImplodeGroup(group, 0);
            doc.AddBlock(metablock, {"group"}, false, -1, group.GetLength(0), group.GetBlockData(0));
        }
        Time("ExpandAll, 3,000 meta blocks of 100 rows", doc, true);
        // The file window's double click on a group amid 350,000 rows.
        const int middle = FindNext(doc, doc.BlockCount() / 2, false, {tzxgroupendblock}, 1);
        const auto start = std::chrono::steady_clock::now();
        ImplodeGroup(doc, middle);
        std::printf("%-44s %7d rows           %8.3f s\n", "ImplodeGroup, one group amid them", doc.BlockCount(),
                    Seconds(start));
    }
    {
        TSpectrumFile doc;
        AddTapeBlocks(doc, 150000);
        const auto start = std::chrono::steady_clock::now();
        MarkScreenLengths(doc, "49152; 6911; 6913; 32");
        std::printf("%-44s %7d rows           %8.3f s\n", "MarkScreenLengths", doc.BlockCount(), Seconds(start));
    }
    return 0;
}
