#include "FuzzLoad.h"
#include "formats/tape/WarajevoFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The .tapw name reaches the reader whatever the header holds; the .tap
    // name goes through the content rule that tells Warajevo from TAP.
    for (const char* name : {"fuzz.tapw", "fuzz.tap"}) {
        for (const char* compatibility : {"0", "1"}) {
            lumenprobe::Settings settings;
            settings.Set("PZXCompatibilityMode", compatibility);
            lumenprobe::fuzz::LoadAs(data, size, name, settings);
        }
    }
    // The decompressor on its own: two bytes of control length, two of output length.
    if (size >= 4) {
        const std::size_t controlLength = data[0] | data[1] << 8;
        const std::size_t outputLength = data[2] | data[3] << 8;
        (void)lumenprobe::DecompressWarajevo(std::span(data + 4, size - 4), controlLength, outputLength);
    }
    return 0;
}
