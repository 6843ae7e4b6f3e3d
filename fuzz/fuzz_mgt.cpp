#include <algorithm>
#include <vector>

#include "FuzzLoad.h"
#include "formats/disk/MgtFile.h"

namespace {

// Where block n (sectors 1 to 10 of tracks 0 to 79 of side 0, then side 1)
// lies in the image of a layout.
std::size_t BlockOffset(int block, bool sideBySide)
{
    const int side = block / 800, track = block / 10 % 80, sector = block % 10;
    const int trackIndex = sideBySide ? 80 * side + track : 2 * track + side;
    return (std::size_t(trackIndex) * 10 + std::size_t(sector)) * 512;
}

}  // namespace

// Only whole 800K images are read. The input is a selector byte (bit 0: IMG
// layout; bits 1-2: directory sectors less one), then that many directory
// sectors, then the sectors of the file area from side 0, track 4 on; the
// rest of the disk is blank. Bit 3 repeats the file area's input over the
// whole disk, so chains find links wherever they point.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::uint8_t selector = data[0];
    const bool sideBySide = selector & 1;
    const int directorySectors = ((selector >> 1) & 3) + 1;
    const bool repeat = selector & 8;
    std::vector<std::uint8_t> image(lumenprobe::kMgtImageSize, 0);
    std::size_t at = 1;
    for (int block = 0; block < directorySectors && at < size; ++block, at += 512)
        std::copy_n(data + at, std::min<std::size_t>(512, size - at), image.begin() + std::ptrdiff_t(BlockOffset(block, sideBySide)));
    const std::size_t areaStart = at;
    for (int block = 40; block < 1600 && areaStart < size; ++block) {
        if (at >= size) {
            if (!repeat) break;
            at = areaStart;
        }
        std::copy_n(data + at, std::min<std::size_t>(512, size - at), image.begin() + std::ptrdiff_t(BlockOffset(block, sideBySide)));
        at += 512;
    }
    lumenprobe::fuzz::LoadAs(image.data(), image.size(), sideBySide ? "fuzz.img" : "fuzz.mgt");
    return 0;
}
