// Between the block list and the views: which row is shown, the bytes the
// views get from it (Skip and Expand), the kind they treat it as, and the page
// brought to front. Also the file window's double click.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/Expansion.h"
#include "document/SpectrumFile.h"

namespace lumenprobe {

// The pages of the main window, in tab order.
enum ViewPage : int {
    kPageScreen = 0,
    kPageText = 1,
    kPageSysVars = 2,
    kPagePicture = 3,
    kPageBytes = 4,
    kPageDebug = 5,
    kPageBlockInfo = 6,
};
constexpr int kViewPageCount = 7;
const char* ViewPageCaption(int page);

// A screen and a Timex hi-colour screen: blocks of exactly these sizes are
// shown as screens whatever their kind.
constexpr std::size_t kScreenBytes = 6912;
constexpr std::size_t kHiColourScreenBytes = 12288;

// The block's bytes after Skip (positive: bytes dropped at the start;
// negative: zero bytes put in front) and Expand (pad with zeros or cut to that
// size; -1: none). Only the first `length` bytes of the data count, and never
// more than the data holds. A Skip or Expand that would build a view of more
// than 64K plus the block is taken as absent.
Bytes BuildViewBytes(std::span<const std::uint8_t> data, std::int64_t length, std::int64_t skip, std::int64_t expand);

// The kind the views act on: screen-sized bytes are screens.
int ViewKindOf(int kind, std::size_t viewByteCount);
// The page to bring to front for a view kind, given the active page.
int PageForViewKind(int viewKind, bool hasBytes, int activePage);

// Kinds that previous/next and the first selection after some loads stop at.
const std::vector<int>& DisplayableKinds();
// Kinds the automatic screen selection after a load looks for.
const std::vector<int>& ScreenLikeKinds();

// The row previous (step -1) or next (step +1) selects from `selected` (-1:
// no selection): the next displayable row, wrapping around; the start row when
// none qualifies; -1 when there is nothing to select.
int NavigateBlock(const TSpectrumFile& doc, int selected, int step, bool see6912BlocksAsScreens);

// The row SelectRow selects: beyond the last row the last one, negative none (-1).
int ClampSelection(int index, int rowCount);

// Picture type of a picture block's type text: GIF 1, JPG 2, BMP 3, QBP 4,
// PNG 5, SEV 6, QBM 7, anything else 0.
int PictureTypeOfName(std::string_view name, bool ignoreCase);

using UlaPlusPalette = std::array<std::uint8_t, 64>;

// What ShowBlock is given for one block.
struct ShowBlockArgs {
    int kind = 0;
    std::span<const std::uint8_t> data;  // the row's buffer (empty: no data)
    std::int64_t length = 0;
    std::optional<UlaPlusPalette> palette;
    bool transparent = false;
    int charRows = 0, charColumns = 0;
    std::int64_t expand = -1, skip = 0, address = -1;
    int pictureType = 0;
};

// The view state ShowBlock makes of them.
struct BlockView {
    Bytes bytes;                 // the view bytes
    int kind = 0;                // the row's kind
    int viewKind = 0;            // the kind the views act on
    int screenMode = 0;          // 0 no screen; 1 screen, 2 with palette, 3 hi-colour, 4 with palette
    std::optional<UlaPlusPalette> palette;
    int pictureType = 0;
    std::int64_t address = -1;
    int charColumns = 0, charRows = 0;
    bool transparent = false;
};
BlockView BuildBlockView(const ShowBlockArgs& args);

// The origin edits of the byte and debug views: 4 hex digits or decimal;
// empty for no address or one beyond 65535.
std::string OriginEditText(std::int64_t address, bool hexadecimal);

// What a click on a row does to the views.
enum class RowClickAction { ClearViews, ShowBlock, Nothing };
struct RowClickDecision {
    RowClickAction action = RowClickAction::ClearViews;
    ShowBlockArgs args;  // for ShowBlock; its data points into the document
};
RowClickDecision DecideRowClick(const TSpectrumFile& doc, int selected);

// A row click carried out: the action and, for ShowBlock, the view state.
struct ShownBlock {
    RowClickAction action = RowClickAction::ClearViews;
    BlockView view;
};
ShownBlock ShowRow(const TSpectrumFile& doc, int selected);

// The file window's double click on the selected row: a meta block is
// expanded, any other row inside a group implodes that group.
enum class DoubleClickAction { Nothing, Expanded, Imploded };
struct DoubleClickResult {
    DoubleClickAction action = DoubleClickAction::Nothing;
    InsertedRange select;  // rows to select afterwards
};
DoubleClickResult FileWindowDoubleClick(TSpectrumFile& doc, int selected);

}  // namespace lumenprobe
