/*
 * Turns a selected row into what the views show. DecideRowClick reads the row's kind, values and
 * data and picks an action with its ShowBlock arguments; BuildBlockView applies Skip and Expand
 * through BuildViewBytes and derives the view kind and screen mode from the resulting bytes;
 * PageForViewKind then picks the tab for that view kind. ShowRow runs the first two in order.
 * FileWindowDoubleClick is the one call that changes the document, by expanding a meta block or
 * imploding the group around a row.
 */
#include "document/ViewRouting.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace lumenprobe {

namespace {

// Indexed by ViewPage, so the order must follow the enum's tab order; ViewPageCaption gives an
// empty text outside 0 to 6.
const char* const kPageCaptions[kViewPageCount] = {"Screen$",  "Text view",  "Sys vars",  "Pic view",
                                                   "Byte view", "Debug view", "Block info"};

// The page a view kind brings to front, and the active pages that may keep it
// (a listing is also drawn on the SCREEN$ page; bytes are also disassembled).
struct PageRule {
    int kind;
    int page;
    std::array<int, 2> keep;
};
constexpr int kNone = -1;
// Searched by view kind; a kind missing here falls back to kBytesRule, or to the block info page
// when it has no bytes.
constexpr PageRule kPageRules[] = {
    {screensblock, kPageScreen, {kNone, kNone}},
    {udgblock, kPageScreen, {kNone, kNone}},
    {tzxseparatescreensblock, kPageScreen, {kNone, kNone}},
    {timexhicolorscreensblock, kPageScreen, {kNone, kNone}},
    {sysvarblock, kPageSysVars, {kNone, kNone}},
    {programblock, kPageText, {kPageScreen, kPageText}},
    {varsblock, kPageText, {kPageScreen, kPageText}},
    {tzxasciiblock, kPageText, {kNone, kNone}},
    {tzxpictureblock, kPagePicture, {kNone, kNone}},
    {colouredcharmap, kPagePicture, {kNone, kNone}},
    {transparentcharmap, kPagePicture, {kNone, kNone}},
    {ulapluspalette, kPagePicture, {kNone, kNone}},
    {ctileblock, kPagePicture, {kNone, kNone}},
    {btileblock, kPagePicture, {kNone, kNone}},
};
// The fallback for any unlisted kind with bytes: the byte page, unless the byte or debug page is
// already in front.
constexpr PageRule kBytesRule = {noblock, kPageBytes, {kPageBytes, kPageDebug}};

struct PictureName {
    const char* name;
    int type;
};
// Names are upper-case, which PictureTypeOfName needs, because with ignoreCase only the given name
// is upper-cased.
constexpr PictureName kPictureTypes[] = {{"GIF", 1}, {"JPG", 2}, {"BMP", 3}, {"QBP", 4},
                                         {"PNG", 5}, {"SEV", 6}, {"QBM", 7}};

// A view may hold at most 64K of zeros or padding beyond the block itself.
constexpr std::int64_t kViewSlack = 65536;

bool IsCharMap(int kind) { return kind == colouredcharmap || kind == transparentcharmap; }

// A missing index or a text ParseInteger rejects gives 0; a value beyond the 32-bit range is
// clamped to its nearest end, not wrapped.
int ValueAsInt(const std::vector<std::string>& values, std::size_t at)
{
    if (at >= values.size()) return 0;
    const auto v = ParseInteger(values[at]);
    return v ? int(std::clamp<std::int64_t>(*v, INT32_MIN, INT32_MAX)) : 0;
}

}  // namespace

const char* ViewPageCaption(int page) { return page >= 0 && page < kViewPageCount ? kPageCaptions[page] : ""; }

Bytes BuildViewBytes(std::span<const std::uint8_t> data, std::int64_t length, std::int64_t skip, std::int64_t expand)
{
    Bytes out;
    // No data gives an empty view, even with a negative skip or an expand, so an empty row gets no
    // zero padding.
    if (data.empty()) return out;
    auto rest = data.first(std::size_t(std::clamp<std::int64_t>(length, 0, std::int64_t(data.size()))));
    const std::int64_t limit = kViewSlack + std::int64_t(rest.size());
    // The two limits are applied separately: a skip below -65536 becomes 0, and an expand above
    // 65536 plus the taken bytes becomes -1, while the other value is kept.
    if (skip < -kViewSlack) skip = 0;
    if (expand > limit) expand = -1;
    if (skip > 0) {
        rest = rest.subspan(std::size_t(std::min<std::int64_t>(skip, std::int64_t(rest.size()))));
    } else if (skip < 0) {
        out.assign(std::size_t(-skip), 0);
    }
    if (expand == -1) {
        out.insert(out.end(), rest.begin(), rest.end());
        return out;
    }
    const auto written = std::int64_t(out.size());
    const auto size = std::int64_t(rest.size());
    // Cut or pad. For example, 100 bytes with skip -10 and expand 50 give 10 zeros plus the first
    // 40 bytes; skip 20 and expand 200 give the remaining 80 bytes padded with zeros to 200.
    if (written + size > expand) {
        // take is 0 when the zeros in front already fill expand, and then no data bytes follow
        // them.
        const auto take = std::size_t(std::max<std::int64_t>(0, expand - written));
        out.insert(out.end(), rest.begin(), rest.begin() + std::ptrdiff_t(take));
    } else {
        out.insert(out.end(), rest.begin(), rest.end());
        out.resize(std::size_t(expand), 0);
    }
    return out;
}

int ViewKindOf(int kind, std::size_t viewByteCount)
{
    // Character maps keep their kind at any size. Other kinds are judged by the byte count after
    // Skip and Expand, so an Expand of 6912 makes any block a screen.
    if (IsCharMap(kind)) return kind;
    if (viewByteCount == kScreenBytes) return screensblock;
    if (viewByteCount == kHiColourScreenBytes) return timexhicolorscreensblock;
    return kind;
}

int PageForViewKind(int viewKind, bool hasBytes, int activePage)
{
    const PageRule* rule = nullptr;
    for (const PageRule& r : kPageRules)
        if (r.kind == viewKind) rule = &r;
    if (!rule) {
        // A meta block goes to block info even when it has bytes.
        if (!hasBytes || viewKind == metablock) return kPageBlockInfo;
        rule = &kBytesRule;
    }
    // For example, a program listing stays on Screen$ or Text when one of them is active, and
    // otherwise brings Text to front.
    if (activePage == rule->keep[0] || activePage == rule->keep[1]) return activePage;
    return rule->page;
}

const std::vector<int>& DisplayableKinds()
{
    static const std::vector<int> kinds = {
        screensblock,    tzxseparatescreensblock, programblock,   varsblock,      tzxpictureblock,
        colouredcharmap, transparentcharmap,      tzxtextblock,   tzxmessageblock, tzxasciiblock,
        tzxarchiveblock, pzxdatablock,            browsepoint,    udgblock,       sysvarblock,
        timexhicolorscreensblock, ulapluspalette, ctileblock,     btileblock,
    };
    return kinds;
}

const std::vector<int>& ScreenLikeKinds()
{
    static const std::vector<int> kinds = {tzxpictureblock, colouredcharmap, transparentcharmap, ctileblock,
                                           btileblock};
    return kinds;
}

int NavigateBlock(const TSpectrumFile& doc, int selected, int step, bool see6912BlocksAsScreens)
{
    const int count = doc.BlockCount();
    // Without a selection, stepping backwards starts at the last row and stepping forwards at row
    // 0.
    const int start = selected >= 0 ? selected : (step < 0 ? count - 1 : 0);
    // An empty document gives a start of -1 or 0 against a count of 0, and both are rejected, as
    // is a selection past the end.
    if (start < 0 || start >= count) return -1;
    return FindNext(doc, start, see6912BlocksAsScreens, DisplayableKinds(), step);
}

int ClampSelection(int index, int rowCount)
{
    // For example, index 7 with 5 rows gives 4.
    if (index < 0 || rowCount <= 0) return -1;
    return std::min(index, rowCount - 1);
}

int PictureTypeOfName(std::string_view name, bool ignoreCase)
{
    for (const PictureName& p : kPictureTypes) {
        const std::string_view want(p.name);
        if (name.size() != want.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < want.size() && same; ++i) {
            const char c = ignoreCase ? char(std::toupper(static_cast<unsigned char>(name[i]))) : name[i];
            same = c == want[i];
        }
        if (same) return p.type;
    }
    return 0;
}

BlockView BuildBlockView(const ShowBlockArgs& args)
{
    BlockView view;
    view.bytes = BuildViewBytes(args.data, args.length, args.skip, args.expand);
    view.kind = args.kind;
    view.pictureType = args.pictureType;
    view.address = args.address;
    view.palette = args.palette;
    // Decided on the built bytes, not on the row's length, so Skip and Expand can make or unmake a
    // screen.
    view.viewKind = ViewKindOf(args.kind, view.bytes.size());
    if (IsCharMap(args.kind)) {
        view.charColumns = args.charColumns;
        view.charRows = args.charRows;
        view.transparent = args.transparent;
    } else if (view.viewKind == screensblock && view.bytes.size() == kScreenBytes) {
        view.screenMode = args.palette ? 2 : 1;
    } else if (view.viewKind == timexhicolorscreensblock && view.bytes.size() == kHiColourScreenBytes) {
        view.screenMode = args.palette ? 4 : 3;
    }
    return view;
}

std::string OriginEditText(std::int64_t address, bool hexadecimal)
{
    if (address < 0 || address > 65535) return {};
    char text[8];
    // Eight characters hold "65535" or "FFFF" plus the NUL; for example, 16384 gives "4000" in hex
    // and "16384" in decimal.
    std::snprintf(text, sizeof text, hexadecimal ? "%04X" : "%d", int(address));
    return text;
}

RowClickDecision DecideRowClick(const TSpectrumFile& doc, int selected)
{
    RowClickDecision d;
    // An out-of-range row, or one GetValues cannot read, keeps the default ClearViews.
    if (selected < 0 || selected >= doc.BlockCount()) return d;
    int kind;
    std::vector<std::string> values;
    if (!doc.GetValues(selected, kind, values)) return d;
    // Filled before the switch, so every ShowBlock carries length, address, skip and expand. The
    // data span points into the document and must not outlive it.
    ShowBlockArgs& a = d.args;
    a.kind = kind;
    a.data = doc.GetData(selected);
    a.length = doc.GetLength(selected);
    a.address = doc.GetAddress(selected, false);
    a.skip = doc.GetSkip(selected);
    a.expand = doc.GetExpand(selected);
    auto show = [&d] { d.action = RowClickAction::ShowBlock; };
    const bool data = !a.data.empty();
    switch (kind) {
    case tzxpictureblock:
        if (data) {
            // values[1] holds the picture's type text; when it is missing, the empty text matches
            // no name and gives type 0.
            a.pictureType = PictureTypeOfName(values.size() > 1 ? values[1] : std::string(), true);
            show();
        }
        break;
    case colouredcharmap:
    case transparentcharmap:
        if (data) {
            a.charColumns = ValueAsInt(values, 1);
            a.charRows = ValueAsInt(values, 2);
            a.transparent = kind == transparentcharmap;
            show();
        }
        break;
    case ulapluspalette:
        // A palette block with no data or of another length falls through to ClearViews, unlike a
        // mis-sized tile.
        if (data && a.length == 64) show();
        break;
    case ctileblock:
    case btileblock:
        // A tile of the wrong size leaves the previous view in place.
        if (data && a.length == (kind == ctileblock ? 64 : 48))
            show();
        else
            d.action = RowClickAction::Nothing;
        break;
    default:
        if (data) {
            UlaPlusPalette palette;
            // Other kinds are shown even without data; when the following row yields a UlaPlus
            // palette, it goes along for the screen modes.
            if (doc.GetUlaPlusPalette(selected + 1, palette)) a.palette = palette;
        }
        show();
        break;
    }
    return d;
}

ShownBlock ShowRow(const TSpectrumFile& doc, int selected)
{
    const RowClickDecision d = DecideRowClick(doc, selected);
    ShownBlock shown;
    shown.action = d.action;
    if (d.action == RowClickAction::ShowBlock) shown.view = BuildBlockView(d.args);
    return shown;
}

DoubleClickResult FileWindowDoubleClick(TSpectrumFile& doc, int selected)
{
    DoubleClickResult result;
    if (selected < 0 || selected >= doc.BlockCount()) return result;
    if (doc.GetKind(selected) == metablock) {
        const ExpandResult expanded = ExpandBlock(doc, selected);
        if (!expanded.success) return result;
        result.action = DoubleClickAction::Expanded;
        // For example, firstRow 5 with 3 rows selects rows 5 to 7. Zero inserted rows still report
        // Expanded, with the default selection.
        if (expanded.rowCount > 0) result.select = {expanded.firstRow, expanded.firstRow + expanded.rowCount - 1};
        return result;
    }
    // The group is looked up before ImplodeGroup is given the document, so its start row is known
    // for the selection.
    const GroupRange group = FindEnclosingGroup(doc, selected);
    if (group.found && ImplodeGroup(doc, selected)) {
        result.action = DoubleClickAction::Imploded;
        result.select = {group.start, group.start};
    }
    return result;
}

}  // namespace lumenprobe
