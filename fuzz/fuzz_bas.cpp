// BASIC texts through the compiler and the tokenizer, and header-and-data
// files, loaded as the viewer loads them.
#include "FuzzLoad.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    lumenprobe::fuzz::LoadAs(data, size, "fuzz.bas");
    if (size > 0 && data[0] < 3) {
        // Bytes that could start a header: try them as both header files too.
        lumenprobe::fuzz::LoadAs(data, size, "fuzz.bsc");
        lumenprobe::fuzz::LoadAs(data, size, "fuzz.bsd");
    }
    return 0;
}
