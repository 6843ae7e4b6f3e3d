#include <cstddef>

#include "FuzzLoad.h"

namespace {

// The three TR-DOS file forms, by the first byte of the input.
const char* const kNames[] = {"fuzz.trd", "fuzz.scl", "fuzz.$b", "fuzz.$c"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    lumenprobe::fuzz::LoadAs(data + 1, size - 1, kNames[data[0] & 3]);
    return 0;
}
