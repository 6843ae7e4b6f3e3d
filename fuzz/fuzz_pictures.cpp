// The picture decoders (BMP, GIF, JPEG, PNG): the whole input is given to each
// of them, so a seed is a plain picture file and a mutation that turns one
// format's bytes into another's is still decoded.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "imageio/PictureDecode.h"

using namespace lumenprobe;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> file(data, size);
    for (int type : {1, 2, 3, 5}) {
        std::string error;
        const auto image = DecodePicture(file, type, &error);
        // A picture is whole; a failure always says why.
        if (image && image->pixels.size() != std::size_t(image->width) * std::size_t(image->height)) __builtin_trap();
        if (!image && error.empty()) __builtin_trap();
    }
    return 0;
}
