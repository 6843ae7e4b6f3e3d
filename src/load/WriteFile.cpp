/*
 * Replaces a file's contents in one step. The bytes go to a new, hidden, randomly named file in
 * the target's folder, which is flushed, closed, given the old target's permissions and then
 * renamed over the target. On any failure that temporary file is removed and the reason is
 * returned in `error`.
 */
#include "load/WriteFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

namespace lumenprobe {

bool WriteFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes, std::string& error)
{
    namespace fs = std::filesystem;
    const fs::path target(path);
    std::random_device entropy;
    std::FILE* file = nullptr;
    fs::path temporary;
    // Up to 100 random names are tried. A name already taken (EEXIST) tries another, and any other
    // open error stops at once, leaving errno for the message below.
    for (int attempt = 0; attempt < 100 && !file; ++attempt) {
        std::string name = ".";
        // For "/d/out.tap" this builds a name such as "/d/.out.tap.123456789.tmp", in the same
        // folder so the rename stays within one file system.
        name.append(target.filename().string()).append(".").append(std::to_string(entropy() % 1000000000u));
        temporary = target.parent_path() / name.append(".tmp");
        file = std::fopen(temporary.string().c_str(), "wbx");  // x: never open an existing file
        if (!file && errno != EEXIST) break;
    }
    if (!file) {
        error = std::strerror(errno);
        return false;
    }
    // An empty span skips fwrite, whose data pointer may then be null.
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = std::fflush(file) == 0 && ok;
    if (!ok) error = std::strerror(errno);
    // fclose can report a deferred write error, so it counts only when nothing failed earlier; the
    // first reason is kept.
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        error = std::strerror(errno);
    }
    std::error_code ec;
    if (ok) {
        // An existing file keeps its permissions; a new one gets the umask's.
        const fs::file_status existing = fs::status(target, ec);
        if (!ec && fs::is_regular_file(existing)) fs::permissions(temporary, existing.permissions(), ec);
        ec.clear();
        // rename replaces an existing target in one step.
        fs::rename(temporary, target, ec);
        if (ec) {
            ok = false;
            error = ec.message();
        }
    }
    if (!ok) fs::remove(temporary, ec);
    return ok;
}

}  // namespace lumenprobe
