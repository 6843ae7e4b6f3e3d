// Writing a whole file safely: the bytes go to a new file beside the target,
// which replaces the target only once every byte is written, so the target is
// either its old self or complete, never half written.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace lumenprobe {

// False with the reason in `error` when the file could not be written; the
// target is then untouched. A replaced file keeps its permissions.
bool WriteFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes, std::string& error);

}  // namespace lumenprobe
