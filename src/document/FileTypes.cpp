/*
 * Holds the table of known file types, each a description, a category mask and its extensions, and
 * answers lookups by id (the position in the table, counted from 1) or by file name. Name lookups
 * reduce a path to its last extension and compare it without regard to case. The dialog helpers
 * choose types by explicit id or by shared category bits. They then build the bar-separated
 * description and pattern pairs a file dialog takes, and pick which pair to preselect for a given
 * type.
 */
#include "document/FileTypes.h"

#include <algorithm>
#include <cctype>

namespace lumenprobe {

namespace {

// Returned for id 0 and for any id outside the table, so a caller still gets a record: no
// description, no mask and no extensions.
const FileType kEmptyType{"", 0, {}};

// Order matters: entry k is id k+1, and name lookups take the first entry with a matching
// extension. So 'tap' resolves to the simple tape type (id 1) before the Warajevo type, and 'dsk'
// to the +3 disk type before the Disciple image type. A mask combines category bits; 0x1004 is
// Spectrum plus tapes.
const FileType kTypes[kFileTypeCount] = {
    {"Simple tape files (*.tap;*.blk)", 0x1004, {"tap", "blk"}},
    {"Complex tape files (*.tzx)", 0x1004, {"tzx"}},
    {"Perfect tape files (*.pzx)", 0x1004, {"pzx"}},
    {"Z80 snapshot files (*.z80)", 0x1002, {"z80"}},
    {"Mirage Microdriver snapshots (*.sna)", 0x1002, {"sna"}},
    {"Spectaculator snapshot files (*.szx)", 0x1002, {"szx"}},
    {"ZIP-compressed files (*.zip)", 0x0800, {"zip"}},
    {"RAR-compressed files (*.rar)", 0x0800, {"rar"}},
    {"LZH-compressed files (*.lzh)", 0x0800, {"lzh"}},
    {"Microdrive files (*.mdr)", 0x1010, {"mdr"}},
    {"Screen files (*.scr)", 0x1040, {"scr"}},
    {"Timex Screen files (*.mlt)", 0x1040, {"mlt"}},
    {"SevenUp pictures (*.sev)", 0x1020, {"sev"}},
    {"Text/Ascii files (*.txt;*.asc)", 0x1400, {"txt", "asc"}},
    {"Poke files (*.pok)", 0x1000, {"pok"}},
    {"BASin code files (*.bsc)", 0x1200, {"bsc"}},
    {"BASin data files (*.bsd)", 0x1200, {"bsd"}},
    {"BASin BASIC files (*.bas)", 0x1300, {"bas"}},
    {"Big character files (*.chx)", 0x1080, {"chx"}},
    {"+3 Disk image files (*.dsk)", 0x1008, {"dsk"}},
    {"TR-DOS disk image files (*.trd)", 0x1008, {"trd"}},
    {"TR-DOS image files (*.scl)", 0x1008, {"scl"}},
    {"M.G.T./Disciple/PlusD files (*.mgt)", 0x1008, {"mgt"}},
    {"Disciple/PlusD image files (*.img;*.dsk)", 0x1008, {"img"}},
    {"TR-DOS hobeta BASIC files (*.$b)", 0x1108, {"$b"}},
    {"TR-DOS hobeta code files (*.$c)", 0x1008, {"$c"}},
    {"TR-DOS hobeta data files (*.$d)", 0x1008, {"$d"}},
    {"CSW recording files (*.csw)", 0x1004, {"csw"}},
    {"8x8 character sets (*.chr)", 0x1080, {"chr"}},
    {"8x8 character sets (*.ch8)", 0x1080, {"ch8"}},
    {"6x8 character sets (*.ch6)", 0x1080, {"ch6"}},
    {"4x8 character sets (*.ch4)", 0x1080, {"ch4"}},
    {"Windows bitmaps (*.bmp)", 0x1020, {"bmp"}},
    {"GIF image files (*.gif)", 0x1020, {"gif"}},
    {"JPG image files (*.jpg;*.jpeg)", 0x1020, {"jpg", "jpeg"}},
    {"PNG image files (*.png)", 0x1020, {"png"}},
    {"Warajevo tape files (*.tap;*.tapw)", 0x1004, {"tap", "tapw"}},
    {"ARJ-compressed files (*.arj)", 0x0800, {"arj"}},
    {"Cabinet-compressed files (*.cab)", 0x0800, {"cab"}},
    {"LHA-compressed files (*.lha)", 0x0800, {"lha"}},
    {"ACE-compressed files (*.ace)", 0x0800, {"ace"}},
    {"ARC-compressed files (*.arc)", 0x0800, {"arc"}},
    {"Super level loader traps (*.slt)", 0x1002, {"slt"}},
    {"Archimedes snapshot files (*.ach)", 0x1002, {"ach"}},
    {"Sinclair snapshot files (*.sit)", 0x1002, {"sit"}},
    {"ZX snapshot files (*.snp)", 0x1002, {"snp"}},
    {"SpecEm snapshot files (*.prg)", 0x1002, {"prg"}},
    {"KGB snapshot files (*.zx)", 0x1002, {"zx"}},
    {"SPECTRUM snapshot files (*.sp)", 0x1002, {"sp"}},
    {"SpecEmu snapshot files (*.sem)", 0x1002, {"sem"}},
    {"Spectrum raw code files (*.raw)", 0x1002, {"raw"}},
    {"Specci snapshot files (*.snx)", 0x1002, {"snx"}},
    {"Old Fenwright (DOS) files (*.fwd)", 0x1400, {"fwd"}},
    {"Old Fenwright (DOS) libraries (*.fwl)", 0x1400, {"fwl"}},
    {"Kalvenhart meta files (*.khm)", 0x1000, {"khm"}},
    {"Fenwright files (*.fwe)", 0x1400, {"fwe"}},
    {"Quillerbright pictures (*.qbp)", 0x1020, {"qbp"}},
    {"Quillerbright map (*.qbm)", 0x1020, {"qbm"}},
    {"Hexadecimal file (*.hex)", 0x0000, {"hex"}},
    {"Assembler data file (*.asm)", 0x0000, {"asm"}},
    {"TAR-compressed files (*.tar)", 0x0800, {"tar"}},
    {"TBZ-compressed files (*.tbz)", 0x0800, {"tbz"}},
    {"TGZ-compressed files (*.tgz)", 0x0800, {"tgz"}},
    {"Binary files (*.bin)", 0x0000, {"bin"}},
    {"Bifrost*ZXodus ctile files (*.ctile)", 0x1020, {"ctile", "cti"}},
    {"Nirvana btile files (*.btile)", 0x1020, {"btile", "bti"}},
    {"Black Hole-compressed files (*.bh)", 0x0800, {"bh"}},
    {"BZ-compressed files (*.bz)", 0x0800, {"bz"}},
    {"BZ2-compressed files (*.bz2)", 0x0800, {"bz2"}},
    {"ENC-compressed files (*.enc)", 0x0800, {"enc"}},
    {"GZ-compressed files (*.gz)", 0x0800, {"gz"}},
    {"JAR-compressed files (*.jar)", 0x0800, {"jar"}},
    {"MBF-compressed files (*.mbf)", 0x0800, {"mbf"}},
    {"MIM-compressed files (*.mim)", 0x0800, {"mim"}},
    {"PAK-compressed files (*.pak)", 0x0800, {"pak"}},
    {"PK3-compressed files (*.pk3)", 0x0800, {"pk3"}},
    {"PK_-compressed files (*.pk_)", 0x0800, {"pk_"}},
    {"UUE-compressed files (*.uue)", 0x0800, {"uue"}},
    {"UU-compressed files (*.uu)", 0x0800, {"uu"}},
    {"WAR-compressed files (*.war)", 0x0800, {"war"}},
    {"XXE-compressed files (*.xxe)", 0x0800, {"xxe"}},
    {"Z-compressed files (*.z)", 0x0800, {"z"}},
    {"ZAP-compressed files (*.zap)", 0x0800, {"zap"}},
    {"ZOO-compressed files (*.zoo)", 0x0800, {"zoo"}},
    {"ZTV-compressed files (*.ztv)", 0x0800, {"ztv"}},
    {"FZX character sets (*.fzx)", 0x1080, {"fzx"}},
};

bool SameText(std::string_view a, std::string_view b)
{
    // Compares byte for byte after lowering both sides; the cast to unsigned char keeps bytes
    // above 127 valid arguments for tolower.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string Upper(std::string_view s)
{
    std::string out(s);
    for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// A type is chosen when the id set names it or when its mask shares any bit with the request.
// Types with mask 0 (hex, asm, bin) can only be chosen by id, and the request bit 0001 matches no
// type.
bool Selected(int id, const std::set<int>& typeIds, std::uint16_t requestMask)
{
    return typeIds.count(id) || (FileTypeById(id).mask & requestMask);
}

// Keeps empty pieces: 'a||b' gives 'a', '' and 'b', a trailing separator adds a final empty
// string, and empty text gives one empty string.
std::vector<std::string> Split(std::string_view text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == separator) {
            parts.emplace_back(text.substr(start, i - start));
            start = i + 1;
        }
    return parts;
}

// Filter lists are limited to 250 characters per pattern text.
constexpr std::size_t kPatternLimit = 250;

}  // namespace

const FileType& FileTypeById(int id) { return id >= 1 && id <= kFileTypeCount ? kTypes[id - 1] : kEmptyType; }

const std::vector<std::string>& CategoryGroupNames()
{
    static const std::vector<std::string> names = {
        "All supported files",   "All snapshot files",       "All tape files",         "All disk image files",
        "All microdrive files",  "All picture files",        "All screen files",       "All character set files",
        "All BASIC program files", "All BASin files",        "All text files",         "All compressed archives",
        "All Spectrum files",    "All files"};
    return names;
}

std::string ExtensionOfName(std::string_view fileName)
{
    // Both path separators are cut first so a dot in a directory name is not taken for the
    // extension: 'dir.v2/readme' gives '', and 'game.tar.gz' gives 'gz'.
    const auto slash = fileName.find_last_of("/\\");
    if (slash != std::string_view::npos) fileName.remove_prefix(slash + 1);
    const auto dot = fileName.rfind('.');
    return dot == std::string_view::npos ? std::string() : std::string(fileName.substr(dot + 1));
}

int FileTypeOfName(std::string_view fileName)
{
    const std::string ext = ExtensionOfName(fileName);
    if (ext.empty()) return kFileUnknown;
    // The first table entry holding the extension wins, so later types sharing it are never
    // returned here.
    for (int id = 1; id <= kFileTypeCount; ++id)
        for (const char* e : kTypes[id - 1].extensions)
            if (SameText(ext, e)) return id;
    return kFileUnknown;
}

std::uint16_t CategoriesOfName(std::string_view fileName)
{
    const std::string ext = ExtensionOfName(fileName);
    std::uint16_t mask = 0;
    if (ext.empty()) return mask;
    // Unlike FileTypeOfName, every entry with the extension adds its mask, so 'tap' ORs the masks
    // of both tape types and 'dsk' those of both disk types.
    for (const FileType& t : kTypes)
        for (const char* e : t.extensions)
            if (SameText(ext, e)) mask |= t.mask;
    return mask;
}

// A name counts as an archive when any type with its extension carries category bit 0800.
bool IsArchiveName(std::string_view fileName) { return CategoriesOfName(fileName) & kCategoryArchives; }

std::string FileTypeShortDescription(int id)
{
    const std::string_view d = FileTypeById(id).description;
    // Cuts before the first '(' and keeps the trailing space. A description without '(' comes back
    // whole, since substr with npos takes the rest.
    return std::string(d.substr(0, d.find('(')));
}

std::string FileTypeFormatText(int id)
{
    std::string out;
    // The empty record has no extensions, so an unknown id gives ''.
    for (const char* e : FileTypeById(id).extensions) {
        if (!out.empty()) out += '/';
        out += Upper(e);
    }
    return out;
}

// Builds the filter in three passes: category groups, one pair per chosen type, then the optional
// all-supported pair put at the front and the all-files pair at the end. Each entry is a
// description followed by its pattern list, and all are joined with '|' at the end.
std::string BuildDialogFilter(const std::set<int>& typeIds, std::uint16_t requestMask)
{
    std::vector<std::string> entries;
    // Group entries, one per category bit 0002 to 0800.
    for (int bit = 1; bit <= 11; ++bit) {
        // Bits 1 (0002, snapshots) to 11 (0800, archives); the group name comes from
        // CategoryGroupNames at the same bit position.
        const std::uint16_t mask = std::uint16_t(1u << bit);
        std::string patterns;
        int typesInGroup = 0;
        for (int id = 1; id <= kFileTypeCount; ++id) {
            if (!Selected(id, typeIds, requestMask) || !(kTypes[id - 1].mask & mask)) continue;
            ++typesInGroup;
            for (const char* e : kTypes[id - 1].extensions) {
                const std::string pattern = std::string("*.") + e;
                // An extension shared by two chosen types, such as 'tap', is listed once. The ';'
                // in the search keeps '*.z' from matching inside '*.zip;'.
                if (patterns.find(pattern + ";") != std::string::npos) continue;
                // A pattern that would take the list past the limit is dropped, but later shorter
                // ones may still fit.
                if (patterns.size() + pattern.size() < kPatternLimit) patterns += pattern + ";";
            }
        }
        // A group is offered only when at least two chosen types fall into it; a single type
        // already has its own entry below.
        if (typesInGroup >= 2) {
            // Drops the trailing separator the loop above leaves.
            if (!patterns.empty() && patterns.back() == ';') patterns.pop_back();
            entries.push_back(CategoryGroupNames()[std::size_t(bit)] + " (" + patterns + ")");
            entries.push_back(patterns);
        }
    }
    // One entry per type, and the supported list.
    std::vector<std::string> supported;
    std::size_t supportedLength = 0;
    for (int id = 1; id <= kFileTypeCount; ++id) {
        if (!Selected(id, typeIds, requestMask)) continue;
        std::string patterns;
        for (const char* e : kTypes[id - 1].extensions) {
            const std::string pattern = std::string("*.") + e;
            if (!patterns.empty()) patterns += ';';
            patterns += pattern;
            // Each chosen type still gets its own pair without the all-supported request; only the
            // shared list is skipped.
            if (!(requestMask & kRequestAllSupported)) continue;
            if (std::find(supported.begin(), supported.end(), pattern) != supported.end()) continue;
            // supportedLength also counts the ';' separators the join below adds: '*.tap' then
            // '*.blk' gives 5 + 1 + 5 = 11.
            if (supportedLength + pattern.size() < kPatternLimit) {
                supportedLength += (supported.empty() ? 0 : 1) + pattern.size();
                supported.push_back(pattern);
            }
        }
        entries.push_back(kTypes[id - 1].description);
        entries.push_back(patterns);
    }
    if ((requestMask & kRequestAllSupported) && !supported.empty()) {
        std::string list;
        for (const auto& p : supported) list += (list.empty() ? "" : ";") + p;
        // Put first, so that index 1 in PrepareFileDialog names this entry.
        entries.insert(entries.begin(), {"All supported files (" + list + ")", list});
    }
    // Description and pattern come as one string with its own bar, which the join keeps as a pair.
    if (requestMask & kRequestAllFiles) entries.push_back("All files (*.*)|*.*");
    std::string filter;
    for (const auto& e : entries) filter += (filter.empty() ? "" : "|") + e;
    return filter;
}

std::string BuildPatternList(const std::set<int>& typeIds, std::uint16_t requestMask)
{
    // A request for all files overrides every type choice.
    if (requestMask & kRequestAllFiles) return "*.*";
    std::string list;
    for (int id = 1; id <= kFileTypeCount; ++id) {
        if (!Selected(id, typeIds, requestMask)) continue;
        // Extensions are not deduplicated here, so '*.tap' appears twice when both tape types are
        // chosen.
        for (const char* e : kTypes[id - 1].extensions) list += (list.empty() ? "*." : ";*.") + std::string(e);
    }
    return list;
}

FileDialogSetup PrepareFileDialog(std::string_view currentFileName, int fileTypeId, std::uint16_t requestMask,
                                  const std::set<int>& typeIds)
{
    FileDialogSetup setup;
    setup.fileName = std::string(currentFileName);
    setup.filter = BuildDialogFilter(typeIds, requestMask);
    const FileType& type = FileTypeById(fileTypeId);
    const std::string firstExtension = type.extensions.empty() ? std::string() : type.extensions.front();
    // With the all-supported request, the first entry is preselected and no search is made.
    if (requestMask & kRequestAllSupported) {
        setup.filterIndex = 1;
        setup.defaultExtension = firstExtension;
        return setup;
    }
    const std::vector<std::string> entries = Split(setup.filter, '|');
    // Steps over description and pattern pairs, and k / 2 + 1 is the 1-based pair number. Nothing
    // breaks out of the loop, so the last pair holding any of the type's extensions decides. For
    // id 1, a later Warajevo pair with '*.tap' wins over the simple tape pair.
    for (std::size_t k = 0; k + 1 < entries.size(); k += 2)
        for (const std::string& pattern : Split(entries[k + 1], ';')) {
            // Strips a leading '*.' so the pattern compares with the table's extensions, which are
            // stored without the dot.
            const std::string_view ext = std::string_view(pattern).substr(pattern.starts_with("*.") ? 2 : 0);
            for (const char* e : type.extensions)
                if (SameText(ext, e)) {
                    setup.filterIndex = int(k / 2 + 1);
                    setup.defaultExtension = firstExtension;
                }
        }
    // With no match, filterIndex and defaultExtension keep their defaults.
    return setup;
}

}  // namespace lumenprobe
