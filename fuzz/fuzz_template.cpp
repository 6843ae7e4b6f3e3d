// Scans arbitrary text against every kind's template, and arbitrary templates.
#include <string>
#include <string_view>

#include "document/BlockKinds.h"
#include "document/Template.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace lumenprobe;
    if (size < 1) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    (void)ScanTemplate(KindTemplate(data[0] % kBlockKindCount), text);
    // The text as a template of its own, formatted and scanned back.
    const std::string formatted = FormatTemplate(text, {Arg(12), Arg("ab"), Arg(-7)});
    (void)ScanTemplate(text, formatted);
    return 0;
}
