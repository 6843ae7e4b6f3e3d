#include "FuzzLoad.h"

// The first byte picks the reader; the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    lumenprobe::fuzz::LoadAs(data + 1, size - 1, data[0] & 1 ? "fuzz.snx" : "fuzz.sna");
    return 0;
}
