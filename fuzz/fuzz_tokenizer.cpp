// The BASIC line tokenizer. The first byte chooses the token set; the rest is
// text, split into lines at "\n". The text is tokenized both as one line body
// and as a program, and each result is listed back.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "basic/Listing.h"
#include "basic/Tokenizer.h"

using namespace lumenprobe;

namespace {

void List(TokenSet set, std::span<const std::uint8_t> program)
{
    ListingOptions options;
    options.tokenSet = set == NoTokens ? Spectrum48 : set;
    std::vector<std::string> lines;
    std::vector<std::string> attributes;
    BuildListing(options, program, &lines, &attributes);
    if (lines.size() != attributes.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const TokenSet set = TokenSet(data[0] % 5);
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    const std::vector<std::uint8_t> body = TokenizeLineBody(text, set);
    if (body.empty() || body.back() != kEnterCode) std::abort();
    if (body.size() <= 0xFFFF) {
        std::vector<std::uint8_t> line = {0x00, 0x0A, std::uint8_t(body.size()), std::uint8_t(body.size() >> 8)};
        line.insert(line.end(), body.begin(), body.end());
        List(set, line);
    }

    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::vector<std::uint8_t> program;
    const TokenizeResult result = TokenizeProgram(lines, set, program);
    if (!result.ok && result.message.empty()) std::abort();
    List(set, program);
    return 0;
}
