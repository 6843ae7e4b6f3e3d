/*
 * Builds what gets printed for one page of the shown block, in one of three forms: text lines, an
 * image, or screen strips. BuildPrintContent picks a builder by page number. The sysvars, disasm
 * and info pages produce TAB-separated text, which TabRows splits into columns, ColumnPrintLines
 * lays out and TextDump wraps. The screen and picture pages become an image, and listings on the
 * screen page become strips. Every path that has nothing to print returns nullopt. PrintSettingsOf
 * and PrintPaperOf read the print options from the settings.
 */
#include "views/PrintPages.h"

#include <charconv>

#include "document/BlockTypes.h"
#include "screen/ScreenRenderer.h"
#include "views/BlockInfoPage.h"
#include "views/BytePage.h"
#include "views/DebugPage.h"
#include "views/ScreenPage.h"
#include "views/SysVarsPage.h"
#include "views/TextPage.h"

namespace lumenprobe {

namespace {

// Pairs a command-line page name with its page constant; PrintPageOfName scans these in order and
// takes the first exact, case-sensitive match.
struct NamedPage {
    const char* name;
    int page;
};
constexpr NamedPage kPrintPages[] = {
    {"screen", kPageScreen}, {"text", kPageText},   {"sysvars", kPageSysVars}, {"picture", kPagePicture},
    {"bytes", kPageBytes},   {"disasm", kPageDebug}, {"info", kPageBlockInfo},
};

// A copied view's lines, each cut at its TABs into columns.
std::vector<std::vector<std::string>> TabRows(std::string_view text)
{
    std::vector<std::vector<std::string>> rows;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // A last line with no trailing newline is still taken; a trailing newline adds no empty
        // final row, because start then equals the size.
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // Drops the CR of a CRLF line ending so it does not stick to the last column.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::vector<std::string> columns;
        std::size_t from = 0;
        for (;;) {
            const std::size_t tab = line.find('\t', from);
            // Example: "a\tb" gives "a" and "b", "x\t" gives "x" and an empty column, and an empty
            // line gives one empty column.
            columns.emplace_back(line.substr(from, tab == std::string_view::npos ? std::string_view::npos : tab - from));
            if (tab == std::string_view::npos) break;
            from = tab + 1;
        }
        rows.push_back(std::move(columns));
        start = end + 1;
    }
    return rows;
}

std::optional<PrintContent> TextDump(std::vector<std::string> lines)
{
    // An empty dump means the page has nothing to print.
    if (lines.empty()) return std::nullopt;
    PrintContent content;
    content.mode = PrintMode::Text;
    content.lines = std::move(lines);
    content.fitWidestLine = true;
    // The dumps are columns: a fixed-pitch font keeps them lined up.
    content.fontName = "Monospace";
    return content;
}

std::optional<PrintContent> Image(PixelImage image)
{
    if (image.empty()) return std::nullopt;
    PrintContent content;
    content.mode = PrintMode::Image;
    content.image = std::move(image);
    return content;
}

// Draws the page into a local buffer, then prints either that buffer or the listing, depending on
// what the page turned out to be.
std::optional<PrintContent> ScreenContent(const BlockView& view, const Settings& settings, int flashPhase)
{
    ScreenBuffer screen;
    const ScreenPageContent page = BuildScreenPage(view, settings, screen);
    const bool grid = settings.Boolean("ScreensGridEnabled");
    const bool colours = settings.Boolean("ScreensColoursEnabled");
    switch (page.kind) {
    case ScreenPageKind::Screen:
    // The screen and the UDG sheet print as the single drawn buffer.
    case ScreenPageKind::UdgSheet: return Image(RenderScreenImage(screen, 1, grid, colours, flashPhase));
    case ScreenPageKind::Listing: {
        PrintContent content;
        content.mode = PrintMode::Strips;
        // Strips are built from all of the listing's lines and attributes, not only the 24 rows
        // drawn into the buffer.
        content.strips = ListingStrips(page.listing.Lines(), page.listing.Attributes(), grid, colours, flashPhase);
        if (content.strips.empty()) return std::nullopt;
        return content;
    }
    // A blank page falls through to nothing.
    case ScreenPageKind::Blank: break;
    }
    return std::nullopt;
}

std::optional<PrintContent> TextViewContent(const BlockView& view, const Settings& settings)
{
    // Printed without colours, in the page's own style.
    Settings plain = settings;
    // Colours are switched off on a copy, so the caller's settings stay unchanged.
    plain.Set("TextEditColoursEnabled", "0");
    plain.Set("TextEditSyntaxHighlightEnabled", "0");
    const TextPageContent page = BuildTextPage(view, plain);
    // An Empty page, or a page with no lines, prints nothing.
    if (page.kind == TextPageKind::Empty || page.lines.empty()) return std::nullopt;
    PrintContent content;
    content.mode = PrintMode::Text;
    content.lines = page.lines;
    content.fontName = settings.Text("BasicFontName");
    return content;
}

// Parses the whole setting as a double. A parse error, an out-of-range value, trailing characters
// such as "1.5cm", or NaN all give the fallback.
double LengthSetting(const Settings& settings, const char* name, double fallback)
{
    const std::string text = settings.Text(name);
    double value = fallback;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // value == value is false only for NaN.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !(value == value)) return fallback;
    return value;
}

}  // namespace

std::optional<int> PrintPageOfName(std::string_view name)
{
    for (const NamedPage& p : kPrintPages)
        if (name == p.name) return p.page;
    return std::nullopt;
}

std::optional<PrintContent> BuildPrintContent(int page, const TSpectrumFile& doc, int row, const BlockView& view,
                                              const Settings& settings, const PrintPageState& state,
                                              const PictureDecoder& decode)
{
    // Read once here and shared by the bytes and disasm pages.
    const bool hexadecimal = settings.Boolean("SystemVariablesHexadecimal");
    switch (page) {
    case kPageScreen: return ScreenContent(view, settings, state.flashPhase);
    case kPageText: return TextViewContent(view, settings);
    case kPageSysVars: return TextDump(ColumnPrintLines(TabRows(SysVarsPageText(BuildSysVarsPage(view, settings))), false));
    case kPagePicture: {
        PicturePage picture = BuildPicturePage(view, decode);
        if (!picture.drawn) return std::nullopt;
        return Image(std::move(picture.image));
    }
    case kPageBytes: {
        if (view.bytes.empty()) return std::nullopt;
        // Uses the Byte view's own origin when it is set (0 or more). Otherwise it uses the
        // block's address if that address is at most FFFFh, else 0. Example: with byteOrigin -1
        // and an address of 32768, the origin is 32768.
        const std::int64_t origin = state.byteOrigin >= 0 ? state.byteOrigin : view.address <= 0xFFFF ? view.address : 0;
        return TextDump(ByteDumpPrintLines(view.bytes, int(settings.Integer("ByteViewColumns")), origin, hexadecimal));
    }
    case kPageDebug:
        return TextDump(ColumnPrintLines(TabRows(DebugPageText(view.bytes, state.debugRange, hexadecimal)), true));
    case kPageBlockInfo:
        // A negative row means no block row, so there is no info page.
        if (row < 0) return std::nullopt;
        return TextDump(ColumnPrintLines(TabRows(BlockInfoPageText(BuildBlockInfoPage(doc, row))), false));
    default: return std::nullopt;
    }
}

PrintSettings PrintSettingsOf(const Settings& settings)
{
    PrintSettings print;
    // Only the exact text "Landscape" gives landscape; any other value is portrait.
    print.landscape = settings.Text("PrintOrientation") == "Landscape";
    // The PrintSettings defaults serve as fallbacks for lengths that do not parse.
    print.borderLeft = LengthSetting(settings, "PrintBorderLeft", print.borderLeft);
    print.borderRight = LengthSetting(settings, "PrintBorderRight", print.borderRight);
    print.borderTop = LengthSetting(settings, "PrintBorderTop", print.borderTop);
    print.borderBottom = LengthSetting(settings, "PrintBorderBottom", print.borderBottom);
    print.fontHeightMm = LengthSetting(settings, "PrintFontHeight", print.fontHeightMm);
    // The integer settings are taken as stored and narrowed to int, with no bounds applied here.
    print.pagesAcross = int(settings.Integer("PrintPagesAcross"));
    print.pagesDown = int(settings.Integer("PrintPagesDown"));
    print.rowByRow = settings.Boolean("PrintRowByRow");
    print.fitToPages = settings.Boolean("PrintFitToPages");
    print.proportional = settings.Boolean("PrintProportional");
    print.maxPages = int(settings.Integer("PrintMaxPages"));
    print.previewAllPages = settings.Boolean("PrintPreviewAllPages");
    return print;
}

PrintPaper PrintPaperOf(const Settings& settings)
{
    // Sizes are in centimetres. "Letter" gives 21.59 by 27.94; any other value gives A4, 21 by
    // 29.7.
    if (settings.Text("PrintPaper") == "Letter") return PrintPaper{21.59, 27.94};
    return PrintPaper{21.0, 29.7};
}

}  // namespace lumenprobe
