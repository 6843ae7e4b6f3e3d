#include "FuzzLoad.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Groups are read apart from the main list only when imploding: both ways.
    lumenprobe::Settings flat;
    flat.Set("ImplodeTZXGroups", "0");
    lumenprobe::fuzz::LoadAs(data, size, "fuzz.tzx");
    lumenprobe::fuzz::LoadAs(data, size, "fuzz.tzx", flat);
    return 0;
}
