// What the file window shows for a row: its nine cells under their captions.
#pragma once

#include <string>
#include <vector>

#include "document/SpectrumFile.h"

namespace lumenprobe {

struct FileListColumn {
    const char* caption;
    int width;  // pixels at the smallest icon size
};

const std::vector<FileListColumn>& FileListCaptions();

// The caption ("%4.4d" number) and the Name to Pause columns exactly as stored.
std::vector<std::string> FileListCells(const TSpectrumFile& doc, int index);

}  // namespace lumenprobe
