/*
 * Runs a load from disk or from memory into a document. The bytes are checksummed on request and
 * loaded into an emptied document between BeginUpdate and EndUpdate. On success the document is
 * refined: blocks are expanded, screen lengths are marked and a row is chosen to show.
 */
#include "document/LoadSequence.h"

#include <algorithm>
#include <fstream>

#include "document/Crc32.h"
#include "document/Expansion.h"
#include "document/FileTypes.h"

namespace lumenprobe {

bool ReadWholeFile(const std::string& path, Bytes& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    // The size comes from seeking to the end, and a negative position means the stream cannot
    // report one. An empty file succeeds with no bytes.
    const std::streamoff size = in.tellg();
    if (size < 0) return false;
    in.seekg(0, std::ios::beg);
    bytes.resize(std::size_t(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) return false;
    return true;
}

namespace {

// File types whose rows are not a tape: their first displayable block is
// shown right after loading (screens, texts, the four picture types, meta
// files, QBP and QBM).
constexpr int kShowFirstBlockTypes[] = {kFileScr, kFileText, kFileBmp, 34, 35, kFilePng, kFileMeta, kFileQbp, kFileQbm};
// Ids 34 and 35 are the GIF and JPG entries of the type table; this check keeps them between BMP
// and PNG.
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
    // Meta blocks are expanded only when TZX groups are not to be imploded.
    ExpandAll(doc, !settings.Boolean("ImplodeTZXGroups"));
    if (settings.Boolean("AutoExpandFiles")) MarkScreenLengths(doc, settings.Text("AutoExpandValues"));
    // Runs last, so a screen found here replaces any row chosen for the file type above.
    if (settings.Boolean("AutoSelectScreen")) {
        const int row = FindFirst(doc, settings.Boolean("See6912BlocksAsScreens"), ScreenLikeKinds());
        if (row >= 0) SelectAndShow(doc, row, result);
    }
}

LoadResult LoadBytes(TSpectrumFile& doc, std::span<const std::uint8_t> bytes, std::string_view name,
                     const Settings& settings, const LoadFeedback& feedback)
{
    LoadResult result;
    result.opened = true;
    // 0 stands for no checksum when the setting is off.
    const std::uint32_t crc = settings.Boolean("CalcCRC32") ? Crc32(bytes) : 0;
    doc.BeginUpdate();
    doc.Clear();
    result.fileTypeId = LoadDocument(doc, bytes, name, crc, settings, feedback);
    // A failed load leaves the document empty rather than half filled.
    if (result.fileTypeId == 0)
        doc.Clear();
    else
        RefineLoadedDocument(doc, result.fileTypeId, settings, result);
    doc.EndUpdate();
    return result;
}

LoadResult LoadFile(TSpectrumFile& doc, const std::string& path, const Settings& settings, const LoadFeedback& feedback)
{
    Bytes bytes;
    // An unreadable file gives a default result, with opened false and type 0, and leaves the
    // document untouched.
    if (!ReadWholeFile(path, bytes)) return {};
    return LoadBytes(doc, bytes, path, settings, feedback);
}

}  // namespace lumenprobe
