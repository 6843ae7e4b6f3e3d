#include "FuzzLoad.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Both presentations: block for block, and recognised as tape blocks.
    for (const char* compatibility : {"0", "1"}) {
        lumenprobe::Settings settings;
        settings.Set("PZXCompatibilityMode", compatibility);
        lumenprobe::fuzz::LoadAs(data, size, "fuzz.pzx", settings);
    }
    return 0;
}
