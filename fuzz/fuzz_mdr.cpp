#include <algorithm>
#include <vector>

#include "FuzzLoad.h"
#include "formats/tape/MdrFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Only whole cartridges are read, so the input becomes the first sectors
    // of a blank one, its last byte the write-protection byte.
    std::vector<std::uint8_t> image(lumenprobe::kMdrImageSize, 0);
    std::copy_n(data, std::min(size, image.size()), image.begin());
    if (size > 0) image.back() = data[size - 1];
    lumenprobe::fuzz::LoadAs(image.data(), image.size(), "fuzz.mdr");
    return 0;
}
