// Runs the built lumenprobe-cli as a user would and captures what it prints.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace lumenprobe::test {

struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Arguments are passed without a shell in between.
CliRun RunCli(const std::vector<std::string>& args);


}  // namespace lumenprobe::test
