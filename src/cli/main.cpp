// lumenprobe-cli: loads a file exactly as the viewer does and prints its views.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "cli/CliOptions.h"
#include "cli/Commands.h"

int main(int argc, char** argv)
{
    using namespace lumenprobe::cli;
    std::ios::sync_with_stdio(false);
    std::vector<std::string> args(argv + 1, argv + argc);
    CliOptions options;
    if (auto error = ParseArguments(args, options)) {
        std::cerr << "lumenprobe-cli: " << *error << "\n\n" << UsageText();
        return kExitUsage;
    }
    return RunCommand(options, std::cout, std::cerr);
}
