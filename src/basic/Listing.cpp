/*
 * Turns a tokenized BASIC program into listing lines, with one ListingBuilder serving each
 * BuildListing call and walking every line that NextProgramLine yields. Each body goes byte by
 * byte through Byte, which routes hidden numbers, controls, quotes, colons, REM and ordinary
 * bytes. Shown expands keywords through TokenText, and Character writes single characters in the
 * chosen ListingStyle. All output passes through Show, which appends the text and, when attributes
 * are wanted, one attribute byte per character from the current colour or syntax state; Flush ends
 * an output line. Loop depth and Spectrum ink, paper, BRIGHT and FLASH carry over between lines,
 * while quote, REM, condition and syntax state restart on each line.
 */
#include "basic/Listing.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace lumenprobe {

namespace {

// Indexed by code minus 0x80 for codes 0x80..0x8F; both BlockGraphicText and the Basin escapes use
// these pairs.
constexpr std::array<std::string_view, 16> kBlockGraphics = {
    "  ", " '", "' ", "''", " .", " :", "'.", "':", ". ", ".'", ": ", ":'", "..", ".:", ":.", "::",
};

constexpr std::uint8_t kQuote = 0x22;
constexpr std::uint8_t kColon = 0x3A;
constexpr std::uint8_t kPaperControl = 0x11;
constexpr std::uint8_t kFlashControl = 0x12;
constexpr std::uint8_t kBrightControl = 0x13;
constexpr std::uint8_t kInverseControl = 0x14;
constexpr std::uint8_t kOverControl = 0x15;
constexpr std::uint8_t kFirstGraphic = 0x80;
constexpr std::uint8_t kFirstUdg = 0x90;
constexpr std::uint8_t kLastUdg = 0xA4;
constexpr std::uint8_t kPoundCode = 0x60;
constexpr std::uint8_t kCopyrightCode = 0x7F;
// Latin-1: every text of a listing is one byte per character.
constexpr char kLatin1Pound = char(0xA3);
constexpr char kLatin1Copyright = char(0xA9);

// Below every byte value. At a line's start or after a split the last character therefore never
// equals a space, so a keyword that takes a leading space gets one there.
constexpr int kNoCharacter = -1;

bool IsDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }
bool IsLetter(std::uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsBeta(TokenSet set) { return set == BetaBasic3 || set == BetaBasic4; }
bool IsSpectrum(TokenSet set) { return set == Spectrum48 || set == Spectrum128; }

enum class Syntax : std::uint8_t { None, Identifier, Number };

class ListingBuilder {
public:
    ListingBuilder(const ListingOptions& options, std::vector<std::string>* lines,
                   std::vector<std::string>* attributes)
        : options_(options), lines_(lines), attributes_(attributes)
    {
        // Token sets numbered above BetaBasic4 fall back to Spectrum48.
        set_ = options.tokenSet > BetaBasic4 ? Spectrum48 : options.tokenSet;
        // A BAS text reader knows no BetaBasic keywords: list them as the
        // Spectrum sets that share their upper half.
        if (options.style == ListingStyle::Basin) {
            if (set_ == BetaBasic3) set_ = Spectrum48;
            if (set_ == BetaBasic4) set_ = Spectrum128;
        }
        // The width is clamped to 1..8 whatever the options hold. Indentation needs both the
        // structured and the indentation flags.
        width_ = std::clamp(options.indentationWidth, 1, 8);
        colours_ = options.colourMode == ColourMode::Spectrum;
        syntax_ = options.colourMode == ColourMode::Syntax;
        indent_ = options.structured && options.indentation;
        // Spectrum colours start from black ink on white paper. The other modes start from 0, and
        // syntax mode adds class bits.
        attribute_ = colours_ ? kListingPaperAttribute : 0;
        text_.reserve(128);
        if (attributes_) attrs_.reserve(128);
    }

    void Line(const ProgramLine& line)
    {
        const auto body = line.body;
        // With showRemLines off, a line whose body is empty or begins with REM is skipped whole,
        // its number included, and its bytes never reach the depth counters.
        if (!options_.showRemLines && (body.empty() || body[0] == kRemToken)) return;

        // Per-line resets. loopDepth_, and attribute_ in Spectrum colours, are kept, so a loop
        // opened on one line indents the lines after it.
        conditionDepth_ = 0;
        inverse_ = inQuotes_ = inRem_ = false;
        statementStart_ = true;
        lastShown_ = kNoCharacter;
        if (syntax_) {
            attribute_ = 0;
            state_ = Syntax::None;
        }
        // Lines numbered 0 still run (their colours and loops carry on) but
        // none of their output lines is kept.
        emitLine_ = line.number != 0 || options_.showLine0;

        char digits[8];
        // The number is right-aligned in four columns: 10 gives "  10", and 12345 gets no padding.
        const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, line.number);
        const std::size_t count = std::size_t(end - digits);
        if (count < 4) Show(std::string_view("    ", 4 - count), 0);
        Show(std::string_view(digits, count), 0);

        // The first statement's closer is applied before its padding, so the closing statement
        // sits at the outer level.
        if (indent_ && !body.empty()) {
            Close(body[0]);
            Pad(0);
        }

        std::size_t i = 0;
        while (i < body.size()) i = Byte(body, i);
        Flush();
    }

private:
    // One byte (or group) of a body at i; returns the position after it.
    std::size_t Byte(std::span<const std::uint8_t> body, std::size_t i)
    {
        const std::uint8_t b = body[i];
        const bool hasNext = i + 1 < body.size();
        if (b == kEnterCode) {
            SetSyntax(Syntax::None);
            return i + 1;
        }
        // The marker plus its five hidden bytes are skipped, so the result is i + 6 clamped to the
        // body's end.
        if (b == kNumberMarker) {
            // The hidden value; a marker cut short by the body's end hides the rest.
            SetSyntax(Syntax::None);
            return std::min(body.size(), i + 6);
        }
        if (b >= kInkControl && b <= kTabControl) {
            SetSyntax(Syntax::None);
            // In Spectrum colours, INK through INVERSE with their parameter are consumed and
            // change the attribute instead of appearing. OVER, AT, TAB and a control at the body's
            // last byte go on to the escapes below.
            if (colours_ && b <= kInverseControl && hasNext) {
                ApplyColour(b, body[i + 1]);
                return i + 2;
            }
            if (options_.style == ListingStyle::Basin && !inRem_) {
                const std::size_t next = BasinRun(body, i);
                if (next != i) return next;
            }
            // Only the control byte is consumed here; its parameter bytes are then read as
            // ordinary bytes on the following calls.
            ControlEscape(b);
            return i + 1;
        }
        if (b == kQuote && !inRem_) {
            SetSyntax(Syntax::None);
            // A doubled quote inside a string is one escaped quote and does not end the string.
            if (inQuotes_ && hasNext && body[i + 1] == kQuote) {
                Show("\"\"", 0);
                lastShown_ = '"';
                return i + 2;
            }
            // The string bit is cleared before a closing quote and set after an opening one, so
            // neither quote carries it.
            if (inQuotes_ && syntax_) attribute_ &= std::uint8_t(~kSyntaxString);
            Show("\"", 0);
            lastShown_ = '"';
            inQuotes_ = !inQuotes_;
            if (inQuotes_ && syntax_) attribute_ |= kSyntaxString;
            return i + 1;
        }
        // A colon inside a string or a REM stays plain text and does not split the line.
        if (b == kColon && options_.structured && !inQuotes_ && !inRem_) {
            SetSyntax(Syntax::None);
            Split(body, i);
            return i + 1;
        }
        if (b == kRemToken) {
            // The REM bit is set before REM itself is shown, so the keyword is coloured as a
            // remark. inRem_ lasts to the line's end and stops quote, colon, Basin colour-run and
            // syntax handling.
            inRem_ = true;
            if (syntax_) {
                attribute_ |= kSyntaxRem;
                SetSyntax(Syntax::None);
            }
            return Shown(body, i);
        }
        if (syntax_ && !inRem_ && !inQuotes_) Advance(b, hasNext ? body[i + 1] : 0);
        if (b < 0x20) {
            ControlEscape(b);
            return i + 1;
        }
        return Shown(body, i);
    }

    // The keyword-and-character steps for the byte at i.
    std::size_t Shown(std::span<const std::uint8_t> body, std::size_t i)
    {
        const std::uint8_t b = body[i];
        Count(b);

        // A Beta FN followed by a letter and "(" or "$" is shown as one function name, consuming
        // all three bytes.
        if (IsBeta(set_) && b == kFnToken && i + 2 < body.size() && IsLetter(body[i + 1]) &&
            (body[i + 2] == '(' || body[i + 2] == '$')) {
            const std::string name = BetaFunctionText(char(body[i + 1]), char(body[i + 2]), set_);
            Show(name, kSyntaxKeyword);
            lastShown_ = static_cast<unsigned char>(name.back());
            statementStart_ = false;
            return i + 3;
        }

        // A token whose text is longer than one character is a keyword. It gets a space in front
        // only when the token calls for one and the last character shown was not a space.
        const std::string_view text = TokenText(b, set_, statementStart_);
        if (text.size() > 1) {
            if (HasLeadingSpace(b, set_) && lastShown_ != ' ') Show(" ", 0);
            Show(text, kSyntaxKeyword);
            lastShown_ = static_cast<unsigned char>(text.back());
            return i + 1;
        }
        Character(static_cast<std::uint8_t>(text[0]));
        return i + 1;
    }

    void Character(std::uint8_t c)
    {
        // Codes 0x80..0x8F are block graphics and 0x90..0xA4 are user-defined graphics.
        const bool graphic = c >= kFirstGraphic && c <= kLastUdg;
        const std::uint8_t graphicBit = graphic ? kSyntaxGraphic : 0;
        lastShown_ = c;
        switch (options_.style) {
        case ListingStyle::SpectrumCodes: {
            const char raw = char(c);
            Show(std::string_view(&raw, 1), graphicBit);
            return;
        }
        case ListingStyle::PlainText:
            if (c == kPoundCode) {
                Show(std::string_view(&kLatin1Pound, 1), 0);
            } else if (c == kCopyrightCode) {
                Show(std::string_view(&kLatin1Copyright, 1), 0);
            } else if (graphic) {
                // User-defined graphics are lettered from A: 0x92 gives "C", shown as "[C]"
                // without syntax colours.
                const char letter = char('A' + (c - kFirstUdg));
                const std::string_view code =
                    c < kFirstUdg ? BlockGraphicText(c) : std::string_view(&letter, 1);
                // Syntax colours mark a graphic by its underline, not by brackets.
                if (syntax_) {
                    Show(code, kSyntaxGraphic);
                } else {
                    Show("[", 0);
                    Show(code, 0);
                    Show("]", 0);
                }
            } else {
                const char raw = char(c);
                Show(std::string_view(&raw, 1), 0);
            }
            return;
        case ListingStyle::Basin:
        default: {
            char escape[3] = {'\\', char(c), 0};
            std::size_t n = 2;
            if (c >= kFirstGraphic && c < kFirstUdg) {
                const std::string_view code = BlockGraphicText(c);
                escape[1] = code[0];
                escape[2] = code[1];
                n = 3;
            } else if (graphic) {
                escape[1] = char('a' + (c - kFirstUdg));
            } else if (c == kCopyrightCode) {
                escape[1] = '*';
            } else if (c == kPoundCode) {
                escape[1] = '`';
            } else if (c != '@' && c != '\\') {
                Show(std::string_view(&escape[1], 1), 0);
                return;
            }
            Show(std::string_view(escape, n), graphicBit);
            return;
        }
        }
    }

    void ControlEscape(std::uint8_t c)
    {
        // For example, code 6 gives "[6]" as plain text and "\#006" in Basin style.
        char text[8];
        std::size_t n = 0;
        switch (options_.style) {
        case ListingStyle::SpectrumCodes:
            text[n++] = char(c);
            break;
        case ListingStyle::PlainText: {
            text[n++] = '[';
            n = std::size_t(std::to_chars(text + n, text + sizeof text, c).ptr - text);
            text[n++] = ']';
            break;
        }
        case ListingStyle::Basin:
        default:
            text[n++] = '\\';
            text[n++] = '#';
            text[n++] = char('0' + c / 100);
            text[n++] = char('0' + c / 10 % 10);
            text[n++] = char('0' + c % 10);
            break;
        }
        Show(std::string_view(text, n), kSyntaxControl);
    }

    // Colour controls as a BAS text reader writes them: "\{i2p6}". Returns
    // the position after the run, i itself when the first control is refused.
    std::size_t BasinRun(std::span<const std::uint8_t> body, std::size_t i)
    {
        // One letter per control from INK to OVER. INK 2, PAPER 6, AT 5,10 becomes "\{i2p6a5,10}".
        static constexpr std::string_view kLetters = "ipfbvo";
        run_.clear();
        const std::size_t start = i;
        while (i + 1 < body.size()) {
            const std::uint8_t code = body[i];
            const std::uint8_t parameter = body[i + 1];
            if (code >= kInkControl && code <= kOverControl) {
                // A parameter above 9 ends the run, and so does a control whose parameter bytes do
                // not all lie inside the body.
                if (parameter > 9) break;
                if (code == kInverseControl) {
                    // Only INVERSE 0 and 1 have a letter ("vn", "vi"); any other
                    // value stays as control escapes so the bytes read back unchanged.
                    if (parameter > 1) break;
                    run_ += 'v';
                    run_ += parameter ? 'i' : 'n';
                } else {
                    run_ += kLetters[code - kInkControl];
                    run_ += char('0' + parameter);
                }
                i += 2;
            } else if (code == kAtControl) {
                if (i + 2 >= body.size()) break;
                run_ += 'a';
                AppendDecimal(run_, parameter);
                run_ += ',';
                AppendDecimal(run_, body[i + 2]);
                i += 3;
            } else if (code == kTabControl) {
                run_ += 't';
                AppendDecimal(run_, parameter);
                i += 2;
            } else {
                break;
            }
        }
        // Nothing gathered: the caller writes this control as a single escape.
        if (i == start) return start;
        Show("\\{", kSyntaxControl);
        Show(run_, kSyntaxControl);
        Show("}", kSyntaxControl);
        return i;
    }

    static void AppendDecimal(std::string& text, unsigned value)
    {
        // A byte has at most three digits, so four characters are enough.
        char digits[4];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        text.append(digits, std::size_t(end - digits));
    }

    void ApplyColour(std::uint8_t control, std::uint8_t value)
    {
        switch (control) {
        case kInkControl:
            // INK sets bits 0-2, PAPER bits 3-5, BRIGHT bit 6 and FLASH bit 7; out-of-range values
            // leave the attribute unchanged. For example, 0x38 with INK 2 becomes 0x3A.
            if (value <= 7) attribute_ = std::uint8_t((attribute_ & ~0x07) | value);
            break;
        case kPaperControl:
            if (value <= 7) attribute_ = std::uint8_t((attribute_ & ~0x38) | value << 3);
            break;
        case kFlashControl:
            if (value <= 1) attribute_ = std::uint8_t((attribute_ & ~0x80) | value << 7);
            break;
        case kBrightControl:
            if (value <= 1) attribute_ = std::uint8_t((attribute_ & ~0x40) | value << 6);
            break;
        case kInverseControl:
            // INVERSE only sets a flag; Show swaps ink and paper when it writes.
            if (value <= 1) inverse_ = value == 1;
            break;
        default:
            break;
        }
    }

    void Split(std::span<const std::uint8_t> body, std::size_t colon)
    {
        statementStart_ = true;
        // In Basin style the colon stays, followed by a backslash. The other styles drop the colon
        // at the break.
        if (options_.style == ListingStyle::Basin) Show(":\\", 0);
        Flush();
        if (indent_) {
            if (colon + 1 < body.size()) Close(body[colon + 1]);
            // Continuation statements get four columns beyond their depth padding, which lines
            // them up under the first statement when the line number has four digits or fewer.
            Pad(4);
        } else {
            Show("    ", 0);
        }
        lastShown_ = kNoCharacter;
    }

    void Count(std::uint8_t b)
    {
        // Opening bytes raise the depths here and Close lowers them. Only conditionDepth_ restarts
        // on each line, so conditions never indent past their own line.
        if (IsSpectrum(set_)) {
            if (b == 0xEB) ++loopDepth_;
            if (b == 0xFA) ++conditionDepth_;
        } else if (IsBeta(set_)) {
            if (b == 0x81 || b == 0x93 || b == 0xEB) ++loopDepth_;
            if (b == 0x94 || b == 0x9D || b == 0x9E || b == 0xFA) ++conditionDepth_;
        }
    }

    // Applied to the first byte of every statement: closers go back a level.
    void Close(std::uint8_t b)
    {
        const bool beta = IsBeta(set_);
        if ((IsSpectrum(set_) || beta) && b == 0xF3) Decrement(loopDepth_);
        if (beta) {
            if (b == 0x83 || b == 0x9B) Decrement(loopDepth_);
            if (b == 0x94 || b == 0x98) Decrement(conditionDepth_);
        }
    }

    static void Decrement(long long& depth)
    {
        // An unmatched closer leaves the depth at 0 instead of making it negative.
        if (depth > 0) --depth;
    }

    // Indentation of the depth reached, capped so a pile of openers cannot
    // make the listing grow faster than the program.
    void Pad(int extra)
    {
        static constexpr std::string_view kSpaces = "                                ";
        // Depth 3 at width 2 with extra 4 gives 10 spaces, and a depth of 100 counts as 32. The
        // spaces are written in chunks of at most 32.
        const long long levels = std::min<long long>(loopDepth_ + conditionDepth_, kMaxIndentLevels);
        std::size_t count = std::size_t(levels * width_ + extra);
        while (count > 0) {
            const std::size_t n = std::min(count, kSpaces.size());
            Show(kSpaces.substr(0, n), 0);
            count -= n;
        }
    }

    void SetSyntax(Syntax state)
    {
        if (!syntax_) return;
        state_ = state;
        attribute_ &= std::uint8_t(~(kSyntaxNumber | kSyntaxIdentifier));
        if (state == Syntax::Number) attribute_ |= kSyntaxNumber;
        if (state == Syntax::Identifier) attribute_ |= kSyntaxIdentifier;
    }

    void Advance(std::uint8_t c, std::uint8_t next)
    {
        Syntax state = Syntax::None;
        switch (state_) {
        case Syntax::None:
            // A dot starts a number only when a digit follows, as in ".5". Inside a number "1E5"
            // stays a number while "1A" turns into an identifier, and letters, digits, spaces and
            // "$" keep an identifier going.
            if (IsDigit(c) || (c == '.' && IsDigit(next)))
                state = Syntax::Number;
            else if (IsLetter(c))
                state = Syntax::Identifier;
            break;
        case Syntax::Identifier:
            if (IsLetter(c) || IsDigit(c) || c == ' ' || c == '$') state = Syntax::Identifier;
            break;
        case Syntax::Number:
            if (IsDigit(c) || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e')
                state = Syntax::Number;
            else if (IsLetter(c) || c == ' ' || c == '$')
                state = Syntax::Identifier;
            break;
        }
        SetSyntax(state);
    }

    void Show(std::string_view text, std::uint8_t classBits)
    {
        if (!emitLine_) return;
        text_.append(text);
        if (!attributes_) return;
        std::uint8_t attribute = attribute_;
        if (syntax_) {
            attribute |= classBits;
        } else if (colours_ && inverse_) {
            // Swaps the ink and paper fields and keeps BRIGHT and FLASH: 0x3A (ink 2, paper 7)
            // becomes 0x17.
            attribute = std::uint8_t((attribute & 0xC0) | (attribute & 0x07) << 3 | (attribute >> 3 & 0x07));
        }
        attrs_.append(text.size(), char(attribute));
    }

    void Flush()
    {
        if (!emitLine_) return;
        // Each output line pushes one text and one attribute string, so the two vectors stay
        // index-aligned when both are given.
        if (lines_) lines_->push_back(text_);
        if (attributes_) attributes_->push_back(attrs_);
        text_.clear();
        attrs_.clear();
    }

    const ListingOptions& options_;
    std::vector<std::string>* lines_;
    std::vector<std::string>* attributes_;
    TokenSet set_ = Spectrum48;
    int width_ = 1;
    bool colours_ = false;
    bool syntax_ = false;
    bool indent_ = false;

    std::uint8_t attribute_ = 0;
    long long loopDepth_ = 0;
    long long conditionDepth_ = 0;
    bool inverse_ = false;
    bool inQuotes_ = false;
    bool inRem_ = false;
    bool statementStart_ = true;
    bool emitLine_ = true;
    int lastShown_ = kNoCharacter;
    Syntax state_ = Syntax::None;
    std::string text_;
    std::string attrs_;
    std::string run_;
};

}  // namespace

void BuildListing(const ListingOptions& options, std::span<const std::uint8_t> program,
                  std::vector<std::string>* lines, std::vector<std::string>* attributes)
{
    ListingBuilder builder(options, lines, attributes);
    std::size_t offset = 0;
    while (const auto line = NextProgramLine(program, offset)) builder.Line(*line);
}

std::string_view BlockGraphicText(std::uint8_t code)
{
    // Codes outside 0x80..0x8F give an empty view.
    if (code < kFirstGraphic || code >= kFirstUdg) return {};
    return kBlockGraphics[code - kFirstGraphic];
}

TextFormat AttributeFormat(std::uint8_t attribute, ColourMode mode, Rgb windowText, Rgb window,
                           const ColourTable* table)
{
    TextFormat format{windowText, window};
    if (mode == ColourMode::Spectrum) {
        const ColourTable& colours = table ? *table : GlobalPalette().table();
        format.text = colours[InkIndex(attribute)];
        format.background = colours[PaperIndex(attribute)];
        // FLASH has no colour of its own here and is drawn in italics.
        format.italic = (attribute & 0x80) != 0;
    } else if (mode == ColourMode::Syntax) {
        // Later classes win the text colour; styles add up.
        if (attribute & kSyntaxKeyword) format.bold = true;
        if (attribute & kSyntaxControl) format.italic = true;
        // Because later tests overwrite the text colour, a REM keyword carrying both the REM and
        // keyword bits is drawn green, bold and italic.
        if (attribute & kSyntaxNumber) format.text = MakeRgb(128, 0, 128);
        if (attribute & kSyntaxIdentifier) format.text = MakeRgb(255, 0, 0);
        if (attribute & kSyntaxGraphic) format.underline = true;
        if (attribute & kSyntaxString) format.text = MakeRgb(0, 0, 255);
        if (attribute & kSyntaxRem) {
            format.text = MakeRgb(0, 128, 0);
            format.italic = true;
        }
    }
    return format;
}

Rgb ListingBackground(ColourMode mode, Rgb window, const ColourTable* table)
{
    // In Spectrum colours, palette entry 7 is used as the background.
    if (mode != ColourMode::Spectrum) return window;
    const ColourTable& colours = table ? *table : GlobalPalette().table();
    return colours[7];
}

}  // namespace lumenprobe
