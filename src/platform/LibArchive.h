// libarchive, loaded the first time an archive is opened. Linked at start-up
// it brings libxml2 and ICU with it, which triples the start of every run of
// the command-line tool; most runs never open an archive.
#pragma once

#include <archive.h>
#include <archive_entry.h>

namespace lumenprobe {

#define LUMENPROBE_LIBARCHIVE_FUNCTIONS(X)                                                                     \
    X(archive_entry_filetype) X(archive_entry_hardlink) X(archive_entry_is_encrypted) X(archive_entry_mtime)    \
    X(archive_entry_mtime_is_set) X(archive_entry_pathname) X(archive_entry_pathname_utf8) X(archive_entry_perm) \
    X(archive_entry_size) X(archive_entry_size_is_set) X(archive_filter_code) X(archive_format)                 \
    X(archive_read_data) X(archive_read_free) X(archive_read_has_encrypted_entries) X(archive_read_new)          \
    X(archive_read_next_header) X(archive_read_open_filename) X(archive_read_support_filter_bzip2)              \
    X(archive_read_support_filter_compress) X(archive_read_support_filter_grzip)                                \
    X(archive_read_support_filter_gzip) X(archive_read_support_filter_lrzip) X(archive_read_support_filter_lz4) \
    X(archive_read_support_filter_lzip) X(archive_read_support_filter_lzma) X(archive_read_support_filter_lzop) \
    X(archive_read_support_filter_rpm) X(archive_read_support_filter_uu) X(archive_read_support_filter_xz)      \
    X(archive_read_support_filter_zstd) X(archive_read_support_format_all) X(archive_read_support_format_raw)

// The functions the archive reader uses, by their own names.
struct LibArchiveFunctions {
#define LUMENPROBE_LIBARCHIVE_MEMBER(name) decltype(&::name) name = nullptr;
    LUMENPROBE_LIBARCHIVE_FUNCTIONS(LUMENPROBE_LIBARCHIVE_MEMBER)
#undef LUMENPROBE_LIBARCHIVE_MEMBER
};

// The library's functions, or null when it cannot be loaded (archives then
// fail to open like a damaged one).
const LibArchiveFunctions* LibArchive();

}  // namespace lumenprobe
