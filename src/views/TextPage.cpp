/*
 * Turns a shown block's bytes into the Text view page: a BASIC listing, decoded variables or split
 * text lines, each line paired with an attribute string of equal length, plus flags for which page
 * actions apply. BuildTextPage chooses the kind by the block's view kind. Program and variable
 * blocks take their options from TextViewListingOptions, which shares the clamped token set,
 * indentation and line switches with ScreenListingOptions through ListingOptionsOf.
 * TextPagePlainText then joins the page's lines for copying and for the command-line tool.
 */
#include "views/TextPage.h"

#include <algorithm>

#include "basic/Variables.h"
#include "document/BlockTypes.h"

namespace lumenprobe {

namespace {

ListingOptions ListingOptionsOf(const Settings& settings)
{
    ListingOptions o;
    // An out-of-range setting is pulled to the nearest end of the Spectrum48..BetaBasic4 range
    // rather than rejected, so the cast never sees a value outside that range.
    o.tokenSet = TokenSet(std::clamp<std::int64_t>(settings.Integer("BasicTokenType"), Spectrum48, BetaBasic4));
    // Clamped to 1..8: a stored 0 gives width 1 and a stored 20 gives 8.
    o.indentationWidth = int(std::clamp<std::int64_t>(settings.Integer("IndentationWidth"), 1, 8));
    o.showLine0 = settings.Boolean("BasicLine0Lines");
    o.indentation = settings.Boolean("BasicIndentedListing");
    o.structured = settings.Boolean("BasicStructuredListing");
    o.showRemLines = settings.Boolean("BasicRemLines");
    return o;
}

// A text block: single-byte text up to the first zero byte, one line per
// ENTER (13). A LF right after it belongs to the same line end, so a text
// with CR LF ends shows each line once; any other byte stays in its line.
void SplitText(std::span<const std::uint8_t> bytes, TextPageContent& page)
{
    // Bytes after the first zero are ignored; with no zero byte the whole span is text.
    const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t(0));
    auto start = bytes.begin();
    while (true) {
        const auto cr = std::find(start, end, std::uint8_t(13));
        // Even an empty text or a trailing ENTER adds a line: "AB\r" gives "AB" and then an empty
        // last line.
        page.lines.emplace_back(start, cr);
        // Each attribute string is zeros of the line's length, which keeps the equal-length rule
        // that TextPagePlainText checks.
        page.attributes.emplace_back(page.lines.back().size(), char(0));
        if (cr == end) break;
        start = cr + 1;
        // The start != end test keeps the LF check from reading past the text.
        if (start != end && *start == 10) ++start;
    }
}

}  // namespace

ListingOptions TextViewListingOptions(const Settings& settings)
{
    ListingOptions o = ListingOptionsOf(settings);
    // ScreenListingOptions never reads BASinListing; only the Text view offers this choice.
    o.style = settings.Boolean("BASinListing") ? ListingStyle::Basin : ListingStyle::PlainText;
    // The two toolbar toggles exclude each other; colours win should both be set.
    o.colourMode = settings.Boolean("TextEditColoursEnabled")           ? ColourMode::Spectrum
                   : settings.Boolean("TextEditSyntaxHighlightEnabled") ? ColourMode::Syntax
                                                                        : ColourMode::None;
    return o;
}

ListingOptions ScreenListingOptions(const Settings& settings)
{
    ListingOptions o = ListingOptionsOf(settings);
    // Screen$ ignores the Text view's style and colour toggles.
    o.style = ListingStyle::SpectrumCodes;
    o.colourMode = ColourMode::Spectrum;
    return o;
}

TextPageContent BuildTextPage(const BlockView& view, const Settings& settings)
{
    TextPageContent page;
    // The span only views view.bytes, so the builders below read the block's own bytes.
    const std::span<const std::uint8_t> bytes(view.bytes);
    switch (view.viewKind) {
    case programblock: {
        const ListingOptions options = TextViewListingOptions(settings);
        page.kind = TextPageKind::Listing;
        page.colourMode = options.colourMode;
        // Only listings get the listing actions; variables get the style actions alone and text
        // gets neither.
        page.listingActions = page.styleActions = true;
        BuildListing(options, bytes, &page.lines, &page.attributes);
        // Print is offered only when decoding produced at least one line.
        page.printEnabled = !page.lines.empty();
        break;
    }
    case varsblock: {
        const ListingOptions options = TextViewListingOptions(settings);
        page.kind = TextPageKind::Variables;
        page.colourMode = options.colourMode;
        page.styleActions = true;
        DecodeVariables(options.tokenSet, bytes, options.style, options.colourMode, &page.lines, &page.attributes);
        page.printEnabled = !page.lines.empty();
        break;
    }
    case tzxasciiblock:
        page.kind = TextPageKind::Text;
        SplitText(bytes, page);
        // Tested on the raw bytes rather than the lines, because SplitText adds at least one line
        // even for empty input.
        page.printEnabled = !bytes.empty();
        break;
    // Any other view kind gives an Empty page with every action off.
    default: break;
    }
    return page;
}

std::string TextPagePlainText(const TextPageContent& content)
{
    std::string text;
    // Vectors of different lengths give an empty string.
    if (content.lines.size() != content.attributes.size()) return text;
    bool first = true;
    for (std::size_t i = 0; i < content.lines.size(); ++i) {
        // A line whose attribute string differs in length is skipped along with its separator, so
        // no blank line marks it.
        if (content.lines[i].size() != content.attributes[i].size()) continue;
        // The newline goes before each kept line but the first, so the text has no trailing
        // newline.
        if (!first) text += '\n';
        text += content.lines[i];
        first = false;
    }
    return text;
}

}  // namespace lumenprobe
