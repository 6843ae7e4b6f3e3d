#include "FuzzLoad.h"

// +3 and CPC images in either container; an input of exactly 819200 bytes
// would be read as a +D image, which fuzz_mgt covers.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 819200) return 0;
    lumenprobe::fuzz::LoadAs(data, size, "fuzz.dsk");
    return 0;
}
