// Screen files: the reader, and the screen file writer and text drawing on
// the loaded bytes. The first byte chooses the file type and the options; the
// rest is the file. Drawing whole screens is fuzzed apart (fuzz_render), so
// this target runs thousands of inputs a second.
#include <sstream>

#include "FuzzLoad.h"
#include "screen/ScrFile.h"
#include "screen/ScreenPictures.h"

using namespace lumenprobe;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const std::uint8_t options = data[0];
    const std::span<const std::uint8_t> file(data + 1, size - 1);
    fuzz::LoadAs(file.data(), file.size(), options & 1 ? "fuzz.mlt" : "fuzz.scr");

    ScreenBuffer screen;
    const std::size_t copied = std::min(file.size(), screen.bytes.size());
    std::copy(file.begin(), file.begin() + std::ptrdiff_t(copied), screen.bytes.begin());
    screen.mode = std::uint8_t((options >> 1) % 6);
    auto signedAt = [&file](std::size_t i) { return i < file.size() ? int(std::int8_t(file[i])) : 0; };
    const std::string text(file.begin(), file.begin() + std::ptrdiff_t(std::min<std::size_t>(file.size(), 200)));
    putText(screen, signedAt(4), signedAt(5), options, text);
    std::ostringstream image;
    writeScreenImage(screen, image, image);
    return 0;
}
