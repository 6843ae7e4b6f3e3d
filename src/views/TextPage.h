// What the "Text view" page shows for a block: a BASIC listing, the decoded
// variables or plain text lines, each with its attribute string, and which of
// the page's actions apply. The page and the command-line tool both print this.
#pragma once

#include <string>
#include <vector>

#include "basic/Listing.h"
#include "document/Settings.h"
#include "document/ViewRouting.h"

namespace lumenprobe {

// The listing options the Text view settings give ("BasicTokenType",
// "BASinListing", "TextEditColoursEnabled" ...).
ListingOptions TextViewListingOptions(const Settings& settings);
// The same settings for the Screen$ page: Spectrum codes in Spectrum colours.
ListingOptions ScreenListingOptions(const Settings& settings);

enum class TextPageKind { Empty, Listing, Variables, Text };

struct TextPageContent {
    TextPageKind kind = TextPageKind::Empty;
    ColourMode colourMode = ColourMode::None;
    std::vector<std::string> lines;       // Latin-1, one byte per character
    std::vector<std::string> attributes;  // one per line, of the line's length
    bool listingActions = false;  // token set, REM, line 0, structured, indentation
    bool styleActions = false;    // BASin, colours, syntax highlighting
    bool printEnabled = false;
};

// The page for a shown block (its view kind and view bytes).
TextPageContent BuildTextPage(const BlockView& view, const Settings& settings);

// The lines as the page shows them: only lines with text and an attribute
// string of the same length, joined by "\n" (Latin-1). Copy and the
// command-line tool give this text.
std::string TextPagePlainText(const TextPageContent& content);

}  // namespace lumenprobe
