// The command line of lumenprobe-cli.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "document/Settings.h"

namespace lumenprobe::cli {

struct CliOptions {
    std::string command;
    std::string file;
    std::optional<long long> row;    // --row N: 0-based position
    std::optional<long long> block;  // --block N: first row with that number
    bool selected = false;           // --selected: the row the automatic selection chose
    bool json = false;
    bool attrs = false;              // text: each line's attribute string in hexadecimal
    std::string output;              // -o OUT
    std::string member;              // --member NAME
    int zoom = 1;                    // --zoom N: screen scale, 1 to 8
    bool grid = false, mono = false, flash = false;  // screen: --grid, --mono, --flash
    Settings settings;
};

// Exit codes.
constexpr int kExitOk = 0;
constexpr int kExitLoadFailed = 1;
constexpr int kExitUsage = 2;

// Parses the arguments; on a usage error returns the message to print.
std::optional<std::string> ParseArguments(const std::vector<std::string>& args, CliOptions& options);

// Reads the [Settings] group of a settings file written by the viewer.
bool ReadSettingsFile(const std::string& path, Settings& settings, std::string& error);

std::string UsageText();

}  // namespace lumenprobe::cli
