// lumenprobe-cli: loads a file exactly as the viewer does and prints its views.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "cli/CliOptions.h"
#include "cli/Commands.h"

namespace {

// Printing draws pages with Qt, which this tool does not load (it starts in
// a fraction of the time without it): the print command is run by its twin
// built with the page painter, installed beside it or in the library folder.
int RunPrintingTwin(char** argv)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    const fs::path folder = ec ? fs::path(argv[0]).parent_path() : self.parent_path();
    for (const fs::path& twin : {folder / "lumenprobe-cli-print", folder / ".." / "lib" / "lumenprobe" / "lumenprobe-cli-print"}) {
        if (access(twin.c_str(), X_OK) != 0) continue;
        std::fflush(nullptr);
        execv(twin.c_str(), argv);
    }
    std::cerr << "lumenprobe-cli: printing needs lumenprobe-cli-print, which is not installed beside it\n";
    return lumenprobe::cli::kExitLoadFailed;
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace lumenprobe::cli;
    return RunMain(argc, argv, {}, [argv](const CliOptions& options) -> std::optional<int> {
        if (options.command == "print") return RunPrintingTwin(argv);
        return std::nullopt;
    });
}
