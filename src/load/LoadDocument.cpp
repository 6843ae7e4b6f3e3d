/*
 * Chooses the one reader that fills a document from a file's type and content. The type from the
 * file name is first corrected by RefineFileType and by LoadDocument's own size and header checks,
 * then looked up in kReaders. LoadDocument runs the reader inside one BeginUpdate/EndUpdate
 * bracket on the document, passing a ReaderContext with the bytes, the CRC text, the name and the
 * final type. A reader that returns 0 makes the load count as that type; any other value gives
 * kFileUnknown.
 */
#include "load/LoadDocument.h"

#include "basic/BasinFile.h"
#include "basic/PokeFile.h"
#include "basic/TextFile.h"
#include "document/Crc32.h"
#include "document/FileTypes.h"
#include "formats/disk/DskFile.h"
#include "formats/disk/HobetaFile.h"
#include "formats/disk/MgtFile.h"
#include "formats/disk/SclFile.h"
#include "formats/disk/TrdFile.h"
#include "formats/snapshot/SnaFile.h"
#include "formats/snapshot/SnxFile.h"
#include "formats/snapshot/AchFile.h"
#include "formats/snapshot/PrgFile.h"
#include "formats/snapshot/RawFile.h"
#include "formats/snapshot/SemFile.h"
#include "formats/snapshot/SitFile.h"
#include "formats/snapshot/SnpFile.h"
#include "formats/snapshot/SpFile.h"
#include "formats/snapshot/ZxFile.h"
#include "formats/snapshot/SltFile.h"
#include "formats/snapshot/Z80File.h"
#include "formats/snapshot/SzxFile.h"
#include "formats/tape/CswFile.h"
#include "formats/tape/MdrFile.h"
#include "document/MetaFile.h"
#include "formats/tape/PzxFile.h"
#include "formats/tape/TapFile.h"
#include "formats/tape/TzxFile.h"
#include "formats/tape/WarajevoFile.h"
#include "screen/ChxFile.h"
#include "screen/PictureFile.h"
#include "screen/QbpFile.h"
#include "screen/ScrFile.h"
#include "screen/TileFile.h"

namespace lumenprobe {

namespace {

// One row of the dispatch table; several types share a reader, such as the three Hobeta types or
// the four picture types.
struct ReaderEntry {
    int fileTypeId;
    ReaderFunction read;
};

// The reader of each file type that has one; types not listed load nothing.
const ReaderEntry kReaders[] = {
    {kFileTap, ReadTapFile},
    {kFileTzx, ReadTzxFile},
    {kFilePzx, ReadPzxFile},
    {kFileWarajevo, ReadWarajevoFile},
    {kFileMdr, ReadMdrFile},
    {kFileCsw, ReadCswFile},
    {kFileMeta, ReadMetaFileReader},
    {kFileScr, ReadScrFile},
    {kFileMlt, ReadMltFile},
    {kFileSzx, ReadSzxFile},
    {kFileZ80, ReadZ80File},
    {kFileSlt, ReadSltFile},
    {kFileSna, ReadSnaFile},
    {kFileSnx, ReadSnxFile},
    {kFileSp, ReadSpFile},
    {kFileSem, ReadSemFile},
    {kFileSit, ReadSitFile},
    {kFileSnp, ReadSnpFile},
    {kFileAch, ReadAchFile},
    {kFileZx, ReadZxFile},
    {kFilePrg, ReadPrgFile},
    {kFileRaw, ReadRawFile},
    {kFileDsk, ReadDskFile},
    {kFileTrd, ReadTrdFile},
    {kFileScl, ReadSclFile},
    {kFileMgt, ReadMgtFile},
    {kFileImg, ReadImgFile},
    {kFileHobetaB, ReadHobetaFile},
    {kFileHobetaC, ReadHobetaFile},
    {kFileHobetaD, ReadHobetaFile},
    {kFileText, ReadTextDocument},
    {kFileFwd, ReadTextDocument},
    {kFileFwl, ReadTextDocument},
    {kFileFwe, ReadTextDocument},
    {kFilePok, ReadPokeFile},
    {kFileBas, ReadBasText},
    {kFileBsc, ReadBasinCode},
    {kFileBsd, ReadBasinData},
    {kFileSev, ReadPictureFile},
    {kFileBmp, ReadPictureFile},
    {kFileGif, ReadPictureFile},
    {kFileJpg, ReadPictureFile},
    {kFilePng, ReadPictureFile},
    {kFileChx, ReadChxFile},
    {kFileCtile, ReadCtileFile},
    {kFileBtile, ReadBtileFile},
    {kFileQbp, ReadQbpFile},
    {kFileQbm, ReadQbmFile},
};

// A linear scan of kReaders; nullptr means the type loads nothing.
ReaderFunction ReaderOf(int fileTypeId)
{
    for (const ReaderEntry& e : kReaders)
        if (e.fileTypeId == fileTypeId) return e.read;
    return nullptr;
}

}  // namespace

// A CRC of 0 gives empty text, so the rows show no CRC when none was computed, and also for a file
// whose real CRC is 0.
std::string WholeFileCrcText(std::uint32_t crc) { return crc == 0 ? std::string() : CrcText(crc); }

int RefineFileType(int fileTypeId, std::span<const std::uint8_t> bytes)
{
    if (fileTypeId == kFileTap) {
        // A Warajevo tape starts with two offsets into the file and -1.
        ByteReader r(bytes);
        // Three little-endian 32-bit values; both offsets must be non-negative and lie inside the
        // file, so a 1000-byte file starting 8, 500, -1 becomes Warajevo, while one starting 8,
        // 2000, -1 stays TAP.
        auto first = r.i32le(), second = r.i32le(), third = r.i32le();
        const auto size = std::int64_t(bytes.size());
        if (third && *third == -1 && *first >= 0 && *second >= 0 && *first < size && *second < size) return kFileWarajevo;
    }
    // Only a DSK file of exactly 819200 bytes is read as an IMG image; every other size stays DSK.
    if (fileTypeId == kFileDsk && bytes.size() == 819200) return kFileImg;
    // Another family of machines names plain 48K SNA snapshots ".snx"; a
    // compressed SNX file starts with its signature.
    if (fileTypeId == kFileSnx && bytes.size() == 49179 &&
        !(bytes[0] == 'X' && bytes[1] == 'S' && bytes[2] == 'N' && bytes[3] == 'A'))
        return kFileSna;
    // Any other type, or a file that fails these checks, keeps the type it came with.
    return fileTypeId;
}

bool HasReader(int fileTypeId) { return ReaderOf(fileTypeId) != nullptr; }

int LoadDocument(TSpectrumFile& doc, std::span<const std::uint8_t> bytes, std::string_view fileName, std::uint32_t crc,
                 const Settings& settings, const LoadFeedback& feedback, bool* readerRan)
{
    doc.BeginUpdate();
    // The whole reader run sits inside one update bracket, closed at the end whatever the reader
    // returned.
    int id = RefineFileType(FileTypeOfName(fileName), bytes);
    // Cartridges are only read at their one true size.
    if (id == kFileMdr && bytes.size() != 137923) id = kFileUnknown;
    // Hobeta files carry any TR-DOS file type in their extension; the table
    // names the three common ones, the others are told by their header.
    if (id == kFileUnknown && IsOtherHobetaName(fileName) && HasHobetaHeader(bytes)) id = kFileHobetaC;
    ReaderFunction read = ReaderOf(id);
    // Set before the reader runs, so callers can tell a type with no reader from a reader that
    // failed.
    if (readerRan) *readerRan = read != nullptr;
    int result = kFileUnknown;
    if (read) {
        ReaderContext context{doc,    ByteReader(bytes), WholeFileCrcText(crc), std::int64_t(bytes.size()),
                              std::string(fileName), id, settings, feedback, feedback.progress};
        // A reader signals success with 0; any other return leaves the result kFileUnknown.
        if (read(context) == 0) result = id;
    }
    doc.EndUpdate();
    // The progress display goes back to 0 whether or not the load succeeded.
    feedback.progress.Position(0);
    return result;
}

}  // namespace lumenprobe
