// The table of file types the viewer knows, and the file dialog filters built
// from it. A file type id is the position in the table: 0 unknown, 1 to 86.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace lumenprobe {

// Category bits of a file type; bits 0001 and 2000 only appear in requests.
enum FileCategory : std::uint16_t {
    kRequestAllSupported = 0x0001,
    kCategorySnapshots = 0x0002,
    kCategoryTapes = 0x0004,
    kCategoryDisks = 0x0008,
    kCategoryMicrodrives = 0x0010,
    kCategoryPictures = 0x0020,
    kCategoryScreens = 0x0040,
    kCategoryCharacterSets = 0x0080,
    kCategoryBasic = 0x0100,
    kCategoryBasin = 0x0200,
    kCategoryTexts = 0x0400,
    kCategoryArchives = 0x0800,
    kCategorySpectrum = 0x1000,
    kRequestAllFiles = 0x2000,
};

struct FileType {
    const char* description;
    std::uint16_t mask;
    std::vector<const char*> extensions;  // one or two, without the dot
};

constexpr int kFileTypeCount = 86;

// Ids the loading rules name.
enum FileTypeId : int {
    kFileUnknown = 0,
    kFileTap = 1,
    kFileTzx = 2,
    kFilePzx = 3,
    kFileZ80 = 4,
    kFileSna = 5,
    kFileSzx = 6,
    kFileMdr = 10,
    kFileScr = 11,
    kFileMlt = 12,
    kFileSev = 13,
    kFileText = 14,
    kFilePok = 15,
    kFileBsc = 16,
    kFileBsd = 17,
    kFileBas = 18,
    kFileChx = 19,
    kFileDsk = 20,
    kFileTrd = 21,
    kFileScl = 22,
    kFileMgt = 23,
    kFileImg = 24,
    kFileHobetaB = 25,
    kFileHobetaC = 26,
    kFileHobetaD = 27,
    kFileCsw = 28,
    kFileBmp = 33,
    kFileGif = 34,
    kFileJpg = 35,
    kFilePng = 36,
    kFileWarajevo = 37,
    kFileSlt = 43,
    kFileAch = 44,
    kFileSit = 45,
    kFileSnp = 46,
    kFilePrg = 47,
    kFileZx = 48,
    kFileSp = 49,
    kFileSem = 50,
    kFileRaw = 51,
    kFileSnx = 52,
    kFileFwd = 53,
    kFileFwl = 54,
    kFileMeta = 55,
    kFileFwe = 56,
    kFileQbp = 57,
    kFileQbm = 58,
    kFileCtile = 65,
    kFileBtile = 66,
};

// The type with that id; id 0 and ids outside the table give the empty record.
const FileType& FileTypeById(int id);

// The extension of a file name (text after the last dot of its last path part).
std::string ExtensionOfName(std::string_view fileName);

int FileTypeOfName(std::string_view fileName);
std::uint16_t CategoriesOfName(std::string_view fileName);
bool IsArchiveName(std::string_view fileName);

// The description up to its first "(" ("Simple tape files ").
std::string FileTypeShortDescription(int id);
// The extensions in upper case joined by "/" ("TAP/BLK").
std::string FileTypeFormatText(int id);

std::string BuildDialogFilter(const std::set<int>& typeIds, std::uint16_t requestMask);
std::string BuildPatternList(const std::set<int>& typeIds, std::uint16_t requestMask);

// What a file dialog is set to for a current name and type.
struct FileDialogSetup {
    std::string fileName;
    std::string filter;
    int filterIndex = 0;  // 1-based; 0 leaves the dialog's own
    std::string defaultExtension;
};
FileDialogSetup PrepareFileDialog(std::string_view currentFileName, int fileTypeId, std::uint16_t requestMask,
                                  const std::set<int>& typeIds);

// The group names of the category bits 0001 to 2000, in bit order.
const std::vector<std::string>& CategoryGroupNames();

}  // namespace lumenprobe
