/*
 * Feeds each input, unchanged, to the shared loader as a file named fuzz.pok.
 */
#include "FuzzLoad.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    lumenprobe::fuzz::LoadAs(data, size, "fuzz.pok");
    return 0;
}
