// QBP pictures and QBM maps: the input's lines as a picture converted to
// colours, and as a map parsed with drawing, an element list and a document.
#include <string_view>
#include <vector>

#include "document/SpectrumFile.h"
#include "document/TextLines.h"
#include "screen/QbpPicture.h"

using namespace lumenprobe;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string_view> lines = SplitLines(text);

    PixelImage image;
    int attributeHeight = 0;
    ColourTable colours{};
    QbpToBitmap(lines, image, attributeHeight, &colours);

    QbpPicture base;
    std::vector<Tmapelement> elements;
    TSpectrumFile doc;
    ParseQbm(lines, base, &doc, &elements, true);
    return 0;
}
