// What the print action prints for each page: the content the window's
// preview and the command-line tool's PDF printing lay out, built from the
// same page builders the pages show.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "document/Settings.h"
#include "document/SpectrumFile.h"
#include "views/DebugPage.h"
#include "views/PicturePage.h"
#include "views/PrintJob.h"

namespace lumenprobe {

// The page a printout is taken from, by the command-line tool's names:
// "text", "sysvars", "bytes", "disasm", "info", "screen", "picture".
std::optional<int> PrintPageOfName(std::string_view name);

// What a page shows besides its block.
struct PrintPageState {
    std::int64_t byteOrigin = -1;  // the Byte view's first address; -1: the block's
    DebugRange debugRange;         // the Debug view's fields
    int flashPhase = 0;            // the Screen$ page's flash phase
};

// The printout of a page (kPageScreen ... kPageBlockInfo) for the shown block;
// nothing when the page has nothing to print for it.
std::optional<PrintContent> BuildPrintContent(int page, const TSpectrumFile& doc, int row, const BlockView& view,
                                              const Settings& settings, const PrintPageState& state,
                                              const PictureDecoder& decode);

// The print settings kept in the settings ("PrintBorderLeft" ...), bounded
// as the dialog bounds them.
PrintSettings PrintSettingsOf(const Settings& settings);
// The paper named by "PrintPaper": A4 or Letter, in centimetres, portrait.
PrintPaper PrintPaperOf(const Settings& settings);

}  // namespace lumenprobe
