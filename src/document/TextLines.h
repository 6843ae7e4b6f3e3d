// The lines of a text file as the readers of text formats take them.
#pragma once

#include <string_view>
#include <vector>

namespace lumenprobe {

// The lines of a text, split at CR, LF or CR LF; a line end at the very end
// adds no empty line. The views point into the text.
std::vector<std::string_view> SplitLines(std::string_view text);

}  // namespace lumenprobe
