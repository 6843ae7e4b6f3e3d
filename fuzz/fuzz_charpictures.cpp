// SevenUp pictures, big character files and tiles loaded as the viewer loads
// them, and every map and tile they give drawn as the Pic view draws it.
#include "FuzzLoad.h"
#include "views/PicturePage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace lumenprobe;
    static const char* const kNames[] = {"fuzz.sev", "fuzz.chx", "fuzz.ctile", "fuzz.btile"};
    const char* name = kNames[size > 0 ? data[size - 1] % 4 : 0];
    TSpectrumFile doc;
    LoadFeedback feedback;
    feedback.showMessages = true;
    feedback.showMessage = [](const std::string&) {};
    LoadBytes(doc, std::span<const std::uint8_t>(data, size), name, Settings(), feedback);
    for (int row = 0; row < doc.BlockCount(); ++row) {
        const ShownBlock shown = ShowRow(doc, row);
        if (shown.action == RowClickAction::ShowBlock) (void)BuildPicturePage(shown.view, nullptr);
    }
    return 0;
}
