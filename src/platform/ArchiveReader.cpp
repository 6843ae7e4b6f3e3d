/*
 * Lists and extracts archive members through libarchive functions loaded at run time. EntryWalker
 * wraps one opened archive: its Next reads each header in turn, and it counts entries and inflated
 * bytes against kMaxScanEntries and kMaxScanBytes. For each entry the caller reads the data once
 * with ReadData, or charges a skip with PassOver, before calling Next again. ListArchiveMembers
 * walks every entry to build rows with sizes and CRCs, while ExtractArchiveMember stops at the
 * first matching entry. LoadArchiveMember passes the extracted bytes to LoadBytes.
 */
#include "platform/ArchiveReader.h"


#include <algorithm>
#include <array>
#include <cctype>
#include <ctime>
#include <memory>
#include <new>
#include <set>

#include "document/BlockData.h"
#include "document/Crc32.h"
#include "document/FileTypes.h"
#include "platform/LibArchive.h"

namespace lumenprobe {

namespace {

// Used only once OpenArchive has found the library loaded.
const LibArchiveFunctions& Lib() { return *LibArchive(); }

// Both the read block size handed to libarchive and the size of ReadData's stack buffer.
constexpr std::size_t kReadChunk = 64 * 1024;

// Compares case-insensitively per byte, so "7Z" matches "7z". Sizes must match first, so "7z"
// never matches "7zip".
bool SameTextAscii(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// libarchive falls back to running an outside program for a few filters
// (lrzip, grzip, lzop without liblzo); archives are untrusted input, so only
// the filters built into the library are used.
using EnableFn = int (*)(struct archive*);

// Each filter is tried once on a throwaway reader, and only those answering ARCHIVE_OK are kept.
// libarchive answers ARCHIVE_WARN when it would have to run an outside program. The static makes
// this probe run only on the first call, which must come after the library is known to be loaded.
const std::vector<EnableFn>& BuiltInFilters()
{
    static const std::vector<EnableFn> filters = [] {
        const EnableFn all[] = {Lib().archive_read_support_filter_gzip,  Lib().archive_read_support_filter_bzip2,
                                Lib().archive_read_support_filter_compress, Lib().archive_read_support_filter_xz,
                                Lib().archive_read_support_filter_lzma,  Lib().archive_read_support_filter_lzip,
                                Lib().archive_read_support_filter_zstd,  Lib().archive_read_support_filter_lz4,
                                Lib().archive_read_support_filter_lzop,  Lib().archive_read_support_filter_uu,
                                Lib().archive_read_support_filter_rpm,   Lib().archive_read_support_filter_grzip,
                                Lib().archive_read_support_filter_lrzip};
        std::vector<EnableFn> builtIn;
        for (EnableFn enable : all) {
            struct archive* probe = Lib().archive_read_new();
            if (!probe) continue;
            if (enable(probe) == ARCHIVE_OK) builtIn.push_back(enable);
            Lib().archive_read_free(probe);
        }
        return builtIn;
    }();
    return filters;
}

// Lets unique_ptr free a reader on every return path, including a failed open.
struct ArchiveCloser {
    void operator()(struct archive* a) const { Lib().archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<struct archive, ArchiveCloser>;

// With `rawOnly` the data is taken as one compressed file whatever it holds.
ArchivePtr OpenArchive(const std::string& path, bool rawOnly = false)
{
    // Null means no library, no reader, or a file that could not be opened. Callers see all of
    // these only as "not opened".
    if (!LibArchive()) return nullptr;
    ArchivePtr a(Lib().archive_read_new());
    if (!a) return nullptr;
    if (!rawOnly) Lib().archive_read_support_format_all(a.get());
    // A single compressed file (.gz, .bz2, .xz ...) is read as one member;
    // the raw reader only wins when no archive format recognises the data.
    Lib().archive_read_support_format_raw(a.get());
    // Every filter kept by BuiltInFilters is enabled; their results are not checked because each
    // one already succeeded once on the probe reader.
    for (EnableFn enable : BuiltInFilters()) enable(a.get());
    if (Lib().archive_read_open_filename(a.get(), path.c_str(), kReadChunk) != ARCHIVE_OK) return nullptr;
    return a;
}

// The name of the one member of a compressed single file: the archive's own
// name without its folder and its last extension.
std::string RawMemberName(const std::string& archivePath)
{
    // Only '/' splits folders: "dir/screen.scr.gz" gives "screen.scr". "dot > 0" keeps a name such
    // as ".gz" whole instead of emptying it.
    std::string_view name = archivePath;
    if (const auto slash = name.find_last_of('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
    if (const auto dot = name.rfind('.'); dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
    return std::string(name);
}

// The base mask drops the variant bits so that any raw reading compares equal.
bool IsRawFormat(struct archive* a) { return (Lib().archive_format(a) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_RAW; }

// Passing over an entry costs no inflating when the archive is not compressed
// as a whole and its format keeps entries apart (7z and RAR may pack several
// into one solid stream).
bool SkipIsCheap(struct archive* a)
{
    // Filter 0 reporting none means the data is not compressed as a whole.
    if (Lib().archive_filter_code(a, 0) != ARCHIVE_FILTER_NONE) return false;
    const int family = Lib().archive_format(a) & ARCHIVE_FORMAT_BASE_MASK;
    return family != ARCHIVE_FORMAT_7ZIP && family != ARCHIVE_FORMAT_RAR && family != ARCHIVE_FORMAT_RAR_V5;
}

// Walks the entries of an opened archive within the scan limits.
class EntryWalker {
public:
    // archivePath_ refers to the caller's string, which must outlive the walker; it is used again
    // when the archive is reopened as raw.
    explicit EntryWalker(const std::string& archivePath)
        : archive_(OpenArchive(archivePath)), a_(archive_.get()), archivePath_(archivePath)
    {
    }

    bool Opened() const { return a_ != nullptr; }

    enum class Step { Entry, End, Damaged, Encrypted, LimitReached };

    // Each header read, a retry included, counts against kMaxScanEntries. A stream that keeps
    // answering ARCHIVE_RETRY therefore ends at LimitReached instead of looping forever.
    Step Next()
    {
        for (;;) {
            if (++entries_ > kMaxScanEntries) return Step::LimitReached;
            const int r = Lib().archive_read_next_header(a_, &entry_);
            // Only the very first header read of a compressed stream, with a format other than
            // raw, triggers the reopen below.
            if (r == ARCHIVE_EOF && entries_ == 1 && !IsRawFormat(a_) &&
                Lib().archive_filter_code(a_, 0) != ARCHIVE_FILTER_NONE) {
                // A compressed file that starts with 512 zero bytes (a screen
                // with blank top lines) reads as an empty tar archive; it is
                // one compressed file all the same.
                archive_ = OpenArchive(archivePath_, true);
                a_ = archive_.get();
                // Counting starts again for the reopened reader, and entries_ becomes 1 at the
                // next pass.
                entries_ = 0;
                if (!a_) return Step::Damaged;
                continue;
            }
            if (r == ARCHIVE_EOF) return Step::End;
            if (r == ARCHIVE_RETRY) continue;
            // ARCHIVE_WARN is accepted as an entry; only ARCHIVE_FAILED and ARCHIVE_FATAL end the
            // walk.
            if (r < ARCHIVE_WARN) {
                return Lib().archive_read_has_encrypted_entries(a_) > 0 ? Step::Encrypted : Step::Damaged;
            }
            if (IsRawFormat(a_)) {
                // Without a compression filter the raw reader took a file that
                // is no archive at all.
                if (Lib().archive_filter_code(a_, 0) == ARCHIVE_FILTER_NONE) return Step::Damaged;
                // A raw stream has no stored name, so one is derived from the archive's file name.
                name_ = RawMemberName(archivePath_);
            } else {
                const char* utf8 = Lib().archive_entry_pathname_utf8(entry_);
                // The UTF-8 name is preferred, with the local-charset name as fallback. If both
                // are null the name is left empty, which IsRegularFile then rejects.
                const char* local = utf8 ? utf8 : Lib().archive_entry_pathname(entry_);
                name_ = local ? local : "";
            }
            return Step::Entry;
        }
    }

    struct archive_entry* entry() const { return entry_; }
    const std::string& name() const { return name_; }

    bool IsRegularFile() const
    {
        // The single raw member is always data.
        if (IsRawFormat(a_)) return true;
        // Hard-link entries are left out even when typed as regular.
        return Lib().archive_entry_filetype(entry_) == AE_IFREG && !Lib().archive_entry_hardlink(entry_) && !name_.empty();
    }

    // No value for a raw member, whose unpacked length is unknown until read, nor for a size that
    // is unset or negative.
    std::optional<std::uint64_t> DeclaredSize() const
    {
        if (IsRawFormat(a_) || !Lib().archive_entry_size_is_set(entry_) || Lib().archive_entry_size(entry_) < 0)
            return std::nullopt;
        return std::uint64_t(Lib().archive_entry_size(entry_));
    }

    // Whether reading at most `limit` bytes of the entry stays within the
    // scan budget.
    bool AffordsRead(std::uint64_t limit) const
    {
        // The read is charged at the smaller of the declared size and the limit, or at the full
        // limit when the size is unknown. With 1000 MiB scanned and a limit of 64 MiB, a declared
        // size of 10 MiB gives 1010 ≤ 1024, so the read is allowed; an unknown size gives 1064, so
        // it is refused.
        return scanned_ + std::min(DeclaredSize().value_or(limit), limit) <= kMaxScanBytes;
    }

    // Whether passing over the entry does; in a compressed stream an entry of
    // unknown size may run to any length.
    bool AffordsPassOver() const
    {
        if (SkipIsCheap(a_)) return true;
        const auto size = DeclaredSize();
        return size && scanned_ + *size <= kMaxScanBytes;
    }

    // Nothing is read here; the skip itself happens inside the next archive_read_next_header. That
    // skip is charged at its declared size when it costs inflating, and at 0 when the size is
    // unknown; AffordsPassOver has already refused that case.
    void PassOver()
    {
        if (!SkipIsCheap(a_)) scanned_ += DeclaredSize().value_or(0);
    }

    // After a read stopped short, the next entry can only be reached by
    // inflating the rest of this one.
    bool RestIsCheap() const { return SkipIsCheap(a_); }

    enum class ReadResult { Done, TooLarge, Failed };

    // Reads the entry's data in pieces, at most `limit` bytes; `sink` gets
    // each piece.
    template <typename Sink>
    ReadResult ReadData(std::uint64_t limit, Sink&& sink)
    {
        std::array<std::uint8_t, kReadChunk> chunk;
        std::uint64_t total = 0;
        for (;;) {
            // Every chunk is counted in scanned_, even one that then goes past the limit, since it
            // has already been inflated.
            const la_ssize_t n = Lib().archive_read_data(a_, chunk.data(), chunk.size());
            if (n == 0) return ReadResult::Done;
            if (n < 0) return ReadResult::Failed;
            total += std::uint64_t(n);
            scanned_ += std::uint64_t(n);
            // The sink never receives the chunk that crosses the limit. With a 64 MiB limit and 64
            // KiB chunks, an entry of exactly 64 MiB ends Done, while one byte more ends TooLarge.
            // The rest of the entry is left unread.
            if (total > limit) return ReadResult::TooLarge;
            sink(std::span<const std::uint8_t>(chunk.data(), std::size_t(n)));
        }
    }

private:
    ArchivePtr archive_;
    // The raw pointer that libarchive calls use, kept in step with archive_ when the archive is
    // reopened.
    struct archive* a_;
    const std::string& archivePath_;
    struct archive_entry* entry_ = nullptr;
    std::string name_;
    std::size_t entries_ = 0;
    // Bytes inflated so far, by reads and by charged skips, compared against kMaxScanBytes.
    std::uint64_t scanned_ = 0;
};

// Fills two of the four flag positions. R is set for an entry with read bits but no write bits, so
// 0444 gives "R...". H is set for a base name starting with a dot and longer than one character.
std::string Attributes(struct archive_entry* entry, std::string_view name)
{
    std::string flags = "....";
    const auto mode = Lib().archive_entry_perm(entry);
    if ((mode & 0222) == 0 && (mode & 0444) != 0) flags[0] = 'R';
    std::string_view base = name;
    if (const auto slash = base.find_last_of('/'); slash != std::string_view::npos) base.remove_prefix(slash + 1);
    if (base.size() > 1 && base.front() == '.') flags[1] = 'H';
    return flags;
}

std::string TrimmedTypeText(int fileTypeId)
{
    // The description may carry trailing spaces, which are trimmed for the TAB-separated entry
    // text.
    std::string text = FileTypeShortDescription(fileTypeId);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace

const std::vector<std::string>& ExtraArchiveExtensions()
{
    static const std::vector<std::string> extensions = {"7z",   "xz",   "txz", "lzma", "lz",  "zst",
                                                        "lz4",  "tbz2", "cpio", "iso", "xar", "rpm"};
    return extensions;
}

bool IsArchiveFileName(std::string_view fileName)
{
    // Names from the file-type table come first; the extra extensions are then compared without
    // case, so "x.TXZ" is accepted.
    if (IsArchiveName(fileName)) return true;
    const std::string ext = ExtensionOfName(fileName);
    return std::any_of(ExtraArchiveExtensions().begin(), ExtraArchiveExtensions().end(),
                       [&ext](const std::string& e) { return SameTextAscii(ext, e); });
}

bool IsOfferedMemberName(std::string_view memberName)
{
    // Plain texts ("readme.txt") travel with nearly every archive as its
    // notes; they are not what the archive is opened for.
    return (CategoriesOfName(memberName) & kCategorySpectrum) != 0 && FileTypeOfName(memberName) != kFileText;
}

ArchiveListing ListArchiveMembers(const std::string& archivePath, const std::function<bool(std::string_view)>& wanted)
{
    ArchiveListing listing;
    EntryWalker walker(archivePath);
    if (!walker.Opened()) return listing;
    // Records only regular names that `wanted` accepts, because insert is reached last in the
    // condition below. A later member with the same name is then passed over, the same way
    // extraction would never reach it.
    std::set<std::string> seen;
    bool encrypted = false;
    try {
        for (;;) {
            const auto step = walker.Next();
            // Hitting the scan limit keeps the rows listed so far, unlike damage, which clears
            // them.
            if (step == EntryWalker::Step::End || step == EntryWalker::Step::LimitReached) break;
            if (step == EntryWalker::Step::Encrypted) {
                encrypted = true;
                break;
            }
            if (step == EntryWalker::Step::Damaged) {
                listing.members.clear();
                return listing;
            }
            const std::string& name = walker.name();
            if (!walker.IsRegularFile() || !wanted(name) || !seen.insert(name).second) {
                // If skipping this entry would overrun the budget, the listing ends with the rows
                // it already has.
                if (!walker.AffordsPassOver()) break;
                walker.PassOver();
                continue;
            }
            struct archive_entry* entry = walker.entry();
            // An encrypted wanted member is not listed. It sets the flag, and after the loop the
            // flag clears the whole listing and reports Password.
            if (Lib().archive_entry_is_encrypted(entry)) {
                encrypted = true;
                continue;
            }
            ArchiveMember member;
            member.name = name;
            member.size = walker.DeclaredSize();
            member.fileTypeId = FileTypeOfName(name);
            member.typeText = TrimmedTypeText(member.fileTypeId);
            if (Lib().archive_entry_mtime_is_set(entry)) member.modified = std::int64_t(Lib().archive_entry_mtime(entry));
            member.attributes = Attributes(entry, name);
            // The CRC column needs the bytes; a member beyond the cap or the
            // scan budget keeps it empty.
            if (member.size.value_or(0) <= kMaxMemberBytes && walker.AffordsRead(kMaxMemberBytes)) {
                std::uint32_t crc = 0;
                std::uint64_t size = 0;
                const auto read = walker.ReadData(kMaxMemberBytes, [&](std::span<const std::uint8_t> piece) {
                    crc = Crc32(piece, crc);
                    size += piece.size();
                });
                // A read error anywhere is treated as a damaged archive, so the whole listing is
                // cleared.
                if (read == EntryWalker::ReadResult::Failed) {
                    listing.members.clear();
                    return listing;
                }
                if (read == EntryWalker::ReadResult::Done) {
                    member.crc = crc;
                    // The counted bytes replace the declared size, and give a size for a raw
                    // member, which has none declared.
                    member.size = size;
                }
                listing.members.push_back(std::move(member));
                // After TooLarge the member is still listed, with its declared size and no CRC. In
                // a compressed or solid stream the walk stops there, since reaching the next entry
                // would mean inflating the rest of this one.
                if (read == EntryWalker::ReadResult::TooLarge && !walker.RestIsCheap()) break;
                continue;
            }
            // Checked before the push so that the member is listed even when the walk cannot go
            // past it.
            const bool goOn = walker.AffordsPassOver();
            listing.members.push_back(std::move(member));
            if (!goOn) break;
            walker.PassOver();
        }
    } catch (const std::bad_alloc&) {
        // Running out of memory ends the listing with nothing, and the status stays NoMembers.
        listing.members.clear();
        return listing;
    }
    if (encrypted) {
        listing.members.clear();
        listing.status = ListStatus::Password;
        return listing;
    }
    listing.status = listing.members.empty() ? ListStatus::NoMembers : ListStatus::Listed;
    return listing;
}

ArchiveListing ListOfferedMembers(const std::string& archivePath)
{
    if (!IsArchiveFileName(archivePath)) return {};
    // The listing is sorted here rather than in ListArchiveMembers.
    ArchiveListing listing = ListArchiveMembers(archivePath, IsOfferedMemberName);
    auto folded = [](const std::string& s) {
        std::string out(s);
        for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
        return out;
    };
    std::stable_sort(listing.members.begin(), listing.members.end(),
                     [&folded](const ArchiveMember& x, const ArchiveMember& y) {
                         const std::string fx = folded(x.name), fy = folded(y.name);
                         // Ties between names that differ only in case are broken by plain byte
                         // order, so "A.tap" sorts before "a.tap". The folded copies are rebuilt
                         // at every comparison.
                         return fx != fy ? fx < fy : x.name < y.name;
                     });
    return listing;
}

std::string MemberEntryText(const ArchiveMember& member)
{
    // Every entry has six fields and five TABs. For a 100-byte "a.tap" with no time or CRC it
    // reads "a.tap", TAB, "100", TAB, the type text, TAB, TAB, "....", TAB.
    std::string text = member.name + '\t';
    if (member.size) text += std::to_string(*member.size);
    text += '\t' + member.typeText + '\t';
    if (member.modified) {
        const std::time_t t = std::time_t(*member.modified);
        std::tm local{};
        char buf[32];
        // localtime_r is the reentrant POSIX form. If it or strftime fails, the time field stays
        // empty.
        if (localtime_r(&t, &local) && std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &local)) text += buf;
    }
    text += '\t' + member.attributes + '\t';
    if (member.crc) text += CrcText(*member.crc);
    return text;
}

ExtractedMember ExtractArchiveMember(const std::string& archivePath, std::string_view memberName)
{
    ExtractedMember result;
    EntryWalker walker(archivePath);
    if (!walker.Opened()) {
        result.problem = "not an archive that can be read";
        return result;
    }
    try {
        for (;;) {
            const auto step = walker.Next();
            // Running past the entry limit reads the same as not finding the member.
            if (step == EntryWalker::Step::End || step == EntryWalker::Step::LimitReached) {
                result.problem = "no member of that name";
                return result;
            }
            if (step == EntryWalker::Step::Encrypted) {
                result.status = ExtractStatus::Password;
                result.problem = "the archive is encrypted";
                return result;
            }
            if (step == EntryWalker::Step::Damaged) {
                result.problem = "the archive is damaged";
                return result;
            }
            // Only a regular entry whose name matches byte for byte counts. Every other entry is
            // passed over and charged to the scan budget.
            if (walker.name() != memberName || !walker.IsRegularFile()) {
                if (!walker.AffordsPassOver()) {
                    // kMaxScanBytes >> 20 turns the byte budget into MiB, so the message says
                    // "1024 MiB".
                    result.problem = "no member of that name within the first " +
                                     std::to_string(kMaxScanBytes >> 20) + " MiB";
                    return result;
                }
                walker.PassOver();
                continue;
            }
            if (Lib().archive_entry_is_encrypted(walker.entry())) {
                result.status = ExtractStatus::Password;
                result.problem = "the member is encrypted";
                return result;
            }
            const std::string tooLarge = "the member is larger than " + std::to_string(kMaxMemberBytes >> 20) + " MiB";
            const auto declared = walker.DeclaredSize();
            // A declared size over the cap is refused before any inflating.
            if (declared && *declared > kMaxMemberBytes) {
                result.problem = tooLarge;
                return result;
            }
            // The reserve trusts the declared size only up to the cap. The read below still
            // enforces the limit, whatever size was declared.
            if (declared) result.bytes.reserve(std::size_t(*declared));
            const auto read = walker.ReadData(kMaxMemberBytes, [&result](std::span<const std::uint8_t> piece) {
                result.bytes.insert(result.bytes.end(), piece.begin(), piece.end());
            });
            if (read != EntryWalker::ReadResult::Done) {
                result.problem = read == EntryWalker::ReadResult::TooLarge ? tooLarge : "the member is damaged";
                // Partial bytes are dropped so that a failed result carries no data.
                result.bytes = Bytes();
                return result;
            }
            // Zero bytes count as a failure, so Extracted always comes with data.
            if (result.bytes.empty()) {
                result.problem = "the member is empty";
                return result;
            }
            result.status = ExtractStatus::Extracted;
            return result;
        }
    } catch (const std::bad_alloc&) {
        // Starts from a fresh result so that no partial bytes or status survive the failure.
        result = ExtractedMember();
        result.problem = "not enough memory";
        return result;
    }
}

ArchiveLoadResult LoadArchiveMember(TSpectrumFile& doc, const std::string& archivePath, std::string_view memberName,
                                    const Settings& settings, const LoadFeedback& feedback)
{
    ArchiveLoadResult result;
    // Only the status and problem are copied; the bytes are moved into a shared, read-only buffer
    // below.
    ExtractedMember extracted = ExtractArchiveMember(archivePath, memberName);
    result.extract = extracted.status;
    result.problem = std::move(extracted.problem);
    if (extracted.status != ExtractStatus::Extracted) return result;
    SharedBufferPtr buffer;
    try {
        buffer = std::make_shared<const SharedBuffer>(std::move(extracted.bytes));
    } catch (const std::bad_alloc&) {
        result.extract = ExtractStatus::Failed;
        result.problem = "not enough memory";
        return result;
    }
    // The member's own name, not the archive's, is passed to LoadBytes.
    result.load = LoadBytes(doc, std::move(buffer), memberName, settings, feedback);
    return result;
}

}  // namespace lumenprobe
