// The commands of lumenprobe-cli, each printing one view of a loaded file.
#pragma once

#include <ostream>

#include "cli/CliOptions.h"

namespace lumenprobe::cli {

int RunCommand(const CliOptions& options, std::ostream& out, std::ostream& err);

}  // namespace lumenprobe::cli
