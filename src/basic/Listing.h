// The listing of a BASIC program block: text lines and, beside each, an
// attribute string with one byte per character telling how to colour it
// (Spectrum attributes or syntax classes). One builder serves the Text view,
// the Screen$ page and printing.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "basic/Tokens.h"
#include "screen/ColourTable.h"

namespace lumenprobe {

// How characters without a plain-text form are written.
enum class ListingStyle : std::uint8_t {
    SpectrumCodes = 0,  // raw codes, drawn in the Spectrum font
    PlainText = 1,      // "[A]", "[16]", "£", "©"
    Basin = 2,          // backslash escapes a BAS text reader takes back
};

// What the attribute bytes mean.
enum class ColourMode : std::uint8_t {
    None = 0,      // every byte 0
    Spectrum = 1,  // the Spectrum attribute: ink, paper, BRIGHT, FLASH
    Syntax = 2,    // a set of the syntax class bits below
};

// Syntax class bits of an attribute byte in ColourMode::Syntax.
constexpr std::uint8_t kSyntaxRem = 0x01;
constexpr std::uint8_t kSyntaxKeyword = 0x02;
constexpr std::uint8_t kSyntaxString = 0x04;
constexpr std::uint8_t kSyntaxNumber = 0x08;
constexpr std::uint8_t kSyntaxIdentifier = 0x10;
constexpr std::uint8_t kSyntaxGraphic = 0x20;
constexpr std::uint8_t kSyntaxControl = 0x40;

// Black ink on white paper: the attribute listings start with in Spectrum colours.
constexpr std::uint8_t kListingPaperAttribute = 0x38;

struct ListingOptions {
    TokenSet tokenSet = Spectrum48;  // 1 to 4
    ListingStyle style = ListingStyle::PlainText;
    int indentationWidth = 1;  // spaces per nesting level, 1 to 8
    bool showLine0 = true;
    bool indentation = false;  // only together with structured
    bool structured = false;   // one statement per output line
    bool showRemLines = true;
    ColourMode colourMode = ColourMode::None;
};

// The deepest nesting the layout indents for; deeper statements stay at this
// depth so a listing's size follows the program's.
constexpr int kMaxIndentLevels = 32;

// Appends the program's listing lines to `lines` and their attribute strings
// to `attributes` (either may be null). A line whose stated length runs past
// the block ends the listing at the last whole line.
void BuildListing(const ListingOptions& options, std::span<const std::uint8_t> program,
                  std::vector<std::string>* lines, std::vector<std::string>* attributes);

// The two characters of a block graphic 0x80..0x8F (" '", ":." ...).
std::string_view BlockGraphicText(std::uint8_t code);

// How one attribute byte is drawn in the Text view.
struct TextFormat {
    Rgb text = 0;
    Rgb background = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};
// `windowText` and `window` are the window's own colours; Spectrum colours
// come from `table` (the program's palette unless given).
TextFormat AttributeFormat(std::uint8_t attribute, ColourMode mode, Rgb windowText, Rgb window,
                           const ColourTable* table = nullptr);
// The colour behind the text: white ink of group 0 in Spectrum colours, the
// window colour otherwise.
Rgb ListingBackground(ColourMode mode, Rgb window, const ColourTable* table = nullptr);

}  // namespace lumenprobe
