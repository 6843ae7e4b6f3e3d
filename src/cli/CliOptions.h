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
    std::string view;                // --view NAME: print: the page printed
    int zoom = 1;                    // --zoom N: screen scale, 1 to 8
    std::optional<long long> origin;  // --origin A: the address of the first byte (bytes, disasm)
    std::optional<long long> start;   // --start A: disasm: the first address listed
    std::optional<long long> stop;    // --stop A: disasm: the address after the last byte listed
    bool grid = false, mono = false, flash = false;  // screen: --grid, --mono, --flash
    Settings settings;
};

// Exit codes.
constexpr int kExitOk = 0;
constexpr int kExitLoadFailed = 1;
constexpr int kExitUsage = 2;

// Parses the arguments; on a usage error returns the message to print.
std::optional<std::string> ParseArguments(const std::vector<std::string>& args, CliOptions& options);

// An address as the command line gives it: decimal, or hexadecimal after
// "0x"; nothing for other text or a value beyond 65535.
std::optional<long long> ParseAddress(const std::string& text);

// Reads the [Settings] group of a settings file written by the viewer.
bool ReadSettingsFile(const std::string& path, Settings& settings, std::string& error);

std::string UsageText();

}  // namespace lumenprobe::cli
