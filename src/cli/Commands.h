// The commands of lumenprobe-cli, each printing one view of a loaded file.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "cli/CliOptions.h"
#include "views/PrintJob.h"

namespace lumenprobe::cli {

// Writes a printout to a PDF file. Only the build of the tool that carries
// the page painter has one; without it the print command is not run here.
using PdfPrinter = std::function<bool(const PrintContent& content, const PrintSettings& settings,
                                      const PrintPaper& paper, const std::string& path, std::string& error)>;

int RunCommand(const CliOptions& options, std::ostream& out, std::ostream& err, const PdfPrinter& printer = {});

// The tool's main: parses the arguments (a usage error prints the usage),
// lets `before` take the command over (it returns an exit status to end
// with), else runs the command.
int RunMain(int argc, char** argv, const PdfPrinter& printer,
            const std::function<std::optional<int>(const CliOptions&)>& before = {});

}  // namespace lumenprobe::cli
