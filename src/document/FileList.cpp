/*
 * Supplies the file window's column captions with their pixel widths, and turns one document row
 * into its nine cell texts in caption order.
 */
#include "document/FileList.h"

namespace lumenprobe {

const std::vector<FileListColumn>& FileListCaptions()
{
    static const std::vector<FileListColumn> columns = {
        {"No.:", 60},    {"Block type/name:", 180}, {"Additional info:", 180}, {"Length:", 60}, {"Address:", 60},
        {"Skip:", 60},   {"Expand:", 60},           {"CRC:", 90},              {"Pause:", 80},
    };
    return columns;
}

std::vector<std::string> FileListCells(const TSpectrumFile& doc, int index)
{
    // An index outside the list gives no cells instead of failing.
    if (index < 0 || index >= doc.BlockCount()) return {};
    std::vector<std::string> cells;
    cells.reserve(9);
    cells.push_back(doc.GetNumberText(index));
    // Starts at Name because the number cell comes from its own text.
    for (int c = int(Column::Name); c < kColumnCount; ++c) cells.push_back(doc.GetColumnText(index, Column(c)));
    return cells;
}

}  // namespace lumenprobe
