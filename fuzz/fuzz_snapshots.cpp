#include <string>
#include <string_view>
#include <vector>

#include "FuzzLoad.h"

namespace {

// The single-image snapshot formats. Their memory images are 16K to 64K of
// plain bytes; to let small inputs reach the registers on either side of
// one, an input can ask for the image to be put in as zeros: before it when
// the format stores the memory first, after it when the header comes first.
struct Format {
    const char* extension;
    std::string_view lead;     // fixed bytes in front (a signature the zeros would hide)
    std::size_t leadZeros;     // memory stored before the input
    std::size_t trailZeros;    // memory stored after the input
};

const Format kFormats[] = {
    {"sp", "", 0, 49152},       {"sem", "\x05SPEC1", 49152, 0}, {"sit", "", 0, 65536}, {"snp", "", 49152, 0},
    {"ach", "", 0, 65536},      {"zx", "", 49284, 0},           {"prg", "", 0, 49152}, {"raw", "", 0, 0},
};

// Selector bits: 0-2 the format, 3 the zero image.
constexpr std::uint8_t kWithImage = 0x08;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::uint8_t selector = data[0];
    const Format& format = kFormats[selector & 7];
    const std::string name = std::string("fuzz.") + format.extension;
    if (!(selector & kWithImage)) {
        lumenprobe::fuzz::LoadAs(data + 1, size - 1, name);
        return 0;
    }
    std::vector<std::uint8_t> file(format.lead.begin(), format.lead.end());
    file.resize(file.size() + format.leadZeros, 0);
    file.insert(file.end(), data + 1, data + size);
    file.resize(file.size() + format.trailZeros, 0);
    lumenprobe::fuzz::LoadAs(file.data(), file.size(), name);
    return 0;
}
