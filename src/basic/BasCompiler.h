// Turns a BASIC program written as text (line numbers or labels, escape
// sequences for the Spectrum's own characters and colour codes, "var" lines
// for variables) into numbered program text for the tokenizer and the bytes
// of the variables area.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumenprobe {

constexpr int kNoAutostart = 32768;

struct BasCompileResult {
    std::string error;                 // empty when the text compiled
    std::vector<std::string> lines;    // each starts with its line number; escaped bytes follow 0x0F
    std::vector<std::uint8_t> variables;
    int autostart = kNoAutostart;
};

// Compiles the physical lines of a BAS text in two passes: the first records
// the labels and checks the numbering, the second resolves label references
// and produces the lines and variables. Stops at the first error.
BasCompileResult CompileBasText(std::span<const std::string_view> physicalLines);

}  // namespace lumenprobe
