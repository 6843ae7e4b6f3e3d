#include "load/LoadSequence.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <new>
#include <optional>

#include "document/BlockData.h"
#include "document/Crc32.h"
#include "document/Expansion.h"
#include "document/FileTypes.h"

namespace lumenprobe {

namespace {

// A whole file in memory, read without first zero-filling the buffer: for a
// large tape the filling costs as much as the reading.
struct Unmap {
    std::size_t mapped = 0;
    void operator()(std::uint8_t* p) const { ::munmap(p, mapped); }
};

struct FileBytes {
    std::unique_ptr<std::uint8_t[], Unmap> data;
    std::size_t size = 0;
    std::span<const std::uint8_t> span() const { return {data.get(), size}; }
};

// Anonymous memory for the file, asked to be backed by huge pages: reading a
// large tape into small pages spends more time in page faults than in copying.
std::unique_ptr<std::uint8_t[], Unmap> AllocateFileBuffer(std::size_t size)
{
    const std::size_t mapped = std::max<std::size_t>(size, 1);
    void* p = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return {nullptr, Unmap{}};
    if (size >= (2u << 20)) ::madvise(p, mapped, MADV_HUGEPAGE);
    return {static_cast<std::uint8_t*>(p), Unmap{mapped}};
}

std::optional<FileBytes> ReadFileBytes(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<FileBytes> result;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0) {
        FileBytes file;
        file.size = std::size_t(st.st_size);
        file.data = AllocateFileBuffer(file.size);
        std::size_t done = 0;
        while (file.data && done < file.size) {
            const ssize_t n = ::read(fd, file.data.get() + done, file.size - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += std::size_t(n);
        }
        // A file that shrank while being read keeps what was there.
        file.size = done;
        if (file.data) result = std::move(file);
    }
    ::close(fd);
    return result;
}

}  // namespace

bool ReadWholeFile(const std::string& path, Bytes& bytes)
{
    auto file = ReadFileBytes(path);
    if (!file) return false;
    bytes.assign(file->data.get(), file->data.get() + file->size);
    return true;
}

namespace {

// File types whose rows are not a tape: their first displayable block is
// shown right after loading (screens, texts, the four picture types, meta
// files, QBP and QBM).
constexpr int kShowFirstBlockTypes[] = {kFileScr, kFileText, kFileBmp, kFileGif, kFileJpg, kFilePng, kFileMeta, kFileQbp, kFileQbm};
static_assert(kFilePng == kFileBmp + 3);

void SelectAndShow(const TSpectrumFile& doc, int row, LoadResult& result)
{
    result.selectedRow = row;
    result.shown = ShowRow(doc, row);
}

}  // namespace

void RefineLoadedDocument(TSpectrumFile& doc, int fileTypeId, const Settings& settings, LoadResult& result)
{
    if (std::find(std::begin(kShowFirstBlockTypes), std::end(kShowFirstBlockTypes), fileTypeId) !=
        std::end(kShowFirstBlockTypes)) {
        const int row = FindFirst(doc, true, DisplayableKinds());
        if (row >= 0) SelectAndShow(doc, row, result);
    }
    ExpandAll(doc, !settings.Boolean("ImplodeTZXGroups"));
    if (settings.Boolean("AutoExpandFiles")) MarkScreenLengths(doc, settings.Text("AutoExpandValues"));
    if (settings.Boolean("AutoSelectScreen")) {
        const int row = FindFirst(doc, settings.Boolean("See6912BlocksAsScreens"), ScreenLikeKinds());
        if (row >= 0) SelectAndShow(doc, row, result);
    }
}

const char* const kOutOfMemoryMessage = "Not enough memory to load the file!";

namespace {

// A load that ran out of memory: it failed, the reader having run, and says
// so. The update brackets the reader or the steps after it left open, above
// `depth`, are closed.
LoadResult OutOfMemory(TSpectrumFile& doc, const LoadFeedback& feedback, int depth)
{
    while (doc.UpdateDepth() > depth) doc.EndUpdate();
    doc.Clear();
    feedback.Show(kOutOfMemoryMessage);
    LoadResult failed;
    failed.opened = failed.readerRan = true;
    return failed;
}

}  // namespace

LoadResult LoadBytes(TSpectrumFile& doc, SharedBufferPtr buffer, std::string_view name, const Settings& settings,
                     const LoadFeedback& feedback)
{
    LoadResult result;
    result.opened = true;
    doc.BeginUpdate();
    const int depth = doc.UpdateDepth();
    doc.Clear();
    // A load never ends the program: running out of memory anywhere in the
    // reader or the steps after it fails this load alone, and the document
    // is left empty like after any other failure.
    try {
        const auto bytes = buffer ? buffer->bytes() : std::span<const std::uint8_t>();
        const std::uint32_t crc = settings.Boolean("CalcCRC32") ? Crc32(bytes) : 0;
        doc.SetSource(std::move(buffer));
        result.fileTypeId = LoadDocument(doc, bytes, name, crc, settings, feedback, &result.readerRan);
        if (result.fileTypeId != 0) RefineLoadedDocument(doc, result.fileTypeId, settings, result);
    } catch (const std::bad_alloc&) {
        result = OutOfMemory(doc, feedback, depth);
    }
    if (result.fileTypeId == 0) doc.Clear();
    doc.EndUpdate();
    return result;
}

LoadResult LoadBytes(TSpectrumFile& doc, std::span<const std::uint8_t> bytes, std::string_view name,
                     const Settings& settings, const LoadFeedback& feedback)
{
    SharedBufferPtr buffer;
    try {
        buffer = std::make_shared<const SharedBuffer>(Bytes(bytes.begin(), bytes.end()));
    } catch (const std::bad_alloc&) {
        return OutOfMemory(doc, feedback, doc.UpdateDepth());
    }
    return LoadBytes(doc, std::move(buffer), name, settings, feedback);
}

LoadResult LoadFile(TSpectrumFile& doc, const std::string& path, const Settings& settings, const LoadFeedback& feedback)
{
    auto file = ReadFileBytes(path);
    if (!file) return {};
    // The mapping lives as long as a row slices it.
    const auto view = file->span();
    std::shared_ptr<const void> keeper(file->data.release(), file->data.get_deleter());
    return LoadBytes(doc, std::make_shared<const SharedBuffer>(view, std::move(keeper)), path, settings, feedback);
}

}  // namespace lumenprobe
