/*
 * Reads an 800K MGT-family disk image into the document. ReadMgt loads the image through
 * TMGTimage. Its Sector maps a side, track and sector to a byte offset for either layout, and its
 * ReadBlock numbers sectors with side 0 first. ReadDirectory gathers the 80 entries from the
 * directory tracks. ReadEntries then follows each file's sector chain with FollowChain, trims and
 * checks it with CheckMgtFile, and recurses into UNIDOS subdirectories, with one Walk budget
 * shared by the whole tree. AddFileRows turns each file into a header row built from its 59-byte
 * record, followed by snapshot register rows or a body, and descends into subdirectory files after
 * their own rows.
 */
#include "formats/disk/MgtFile.h"

#include <algorithm>
#include <bitset>
#include <set>
#include <utility>

#include "document/FileTypes.h"

namespace lumenprobe {

namespace {

constexpr int kSides = 2;
constexpr int kTracks = 80;
constexpr int kSectors = 10;
constexpr std::size_t kSectorSize = 512;
// 1600 sectors in all; block numbers and the visited bitset range over 0 to 1599.
constexpr int kSectorCount = kSides * kTracks * kSectors;
constexpr int kDirectoryTracks = 4;
constexpr std::size_t kChainBytes = 510;  // a file sector's data; its last two bytes link to the next
// Entries claiming more sectors than this are marked reserved and their chain is not read.
constexpr int kMaxChainSectors = 1606;
// Subdirectories may nest; cycles and runaway trees are cut off.
constexpr int kMaxSubdirectoryDepth = 8;
// Sectors one directory tree may read in all: sixteen disks' worth, far
// beyond what files of a real disk hold, however cross-linked.
constexpr int kSectorBudget = 16 * kSectorCount;

// Directory entry.
constexpr std::size_t kNameAt = 1;
constexpr std::size_t kNameLength = 10;
constexpr std::size_t kSectorsUsedAt = 11;  // big-endian
constexpr std::size_t kFirstTrackAt = 13;
constexpr std::size_t kFirstSectorAt = 14;
constexpr std::size_t kOpenTypeHighAt = 210;
constexpr std::size_t kFileHeaderAt = 211;  // the 9-byte Spectrum file header
constexpr std::size_t kFileHeaderSize = 9;
constexpr std::size_t kHeaderTypeAt = 211;
constexpr std::size_t kLengthAt = 212;
constexpr std::size_t kCapacityAt = 213;  // UNIDOS subdirectory
constexpr std::size_t kStartAt = 214;
constexpr std::size_t kParam2At = 216;  // arrays: the name byte
constexpr std::size_t kAutostartAt = 218;
constexpr std::size_t kIyAt = 220, kIxAt = 222, kDe2At = 224, kBc2At = 226, kHl2At = 228, kAf2At = 230;
constexpr std::size_t kDeAt = 232, kBcAt = 234, kHlAt = 236;
constexpr std::size_t kIAt = 239;
constexpr std::size_t kSpAt = 240;
constexpr std::size_t kSamPagesAt = 239;
constexpr std::size_t kSamLastPageAt = 240;
// Record bytes 13 to 58 repeat the 46 entry bytes 210 to 255, which fills the 59-byte record.
constexpr std::size_t kRecordEntryFrom = 210;  // record byte 13 on
constexpr std::size_t kRecordEntryAt = 13;

// Attribute bits in entry byte 0, above the 5-bit type.
constexpr std::uint8_t kProtectedBit = 0x40;
constexpr std::uint8_t kHiddenBit = 0x80;

// The longest Spectrum file (65535 bytes) with its 9-byte header fits the
// limit the file check has for the data it keeps; only the bytes a chain
// carries beyond the file's own length (up to 509 in its last sector) could
// ever pass it, and those are not the file's.
static_assert(kFileHeaderSize + 65535 == 65544);

constexpr std::size_t kPageSize = 16384;
constexpr std::size_t kSnapshot48kSize = 49152;
constexpr std::size_t kSnapshot128kSize = 131073;  // the port 7FFDh value, then banks 0 to 7

enum MgtType : int {
    kErased = 0, kBasic = 1, kNumericArray = 2, kStringArray = 3, kCode = 4, kSnapshot48k = 5, kMicrodrive = 6,
    kScreen = 7, kSpecial = 8, kSnapshot128k = 9, kOpenType = 10, kExecute = 11, kSubdirectory = 12, kCreate = 13,
    kSamFirst = 16, kSamLast = 20,
};

// Indexed by the 5-bit type, so all 32 values have a name.
const char* const kTypeTexts[32] = {
    "Erased", "Basic", "Numeric array", "String array", "Code", "Snapshot 48k", "Microdrive file", "SCREEN$",
    "Special file", "Snapshot 128k", "Opentype file", "Execute file", "Subdirectory (UNIDOS)", "Create (UNIDOS)",
    "Reserved [14]", "Reserved [15]", "SAM Basic", "SAM Numeric array", "SAM String array", "SAM Code", "SAM SCREEN$",
    "Subdirectory (MASTERDOS)", "SAM Driver app", "SAM Driver boot", "EDOS Nomen", "EDOS System", "EDOS Overlay",
    "Reserved [27]", "EDOS HDos", "EDOS HDir", "EDOS HDisk", "EDOS HFree",
};

// Little-endian 16-bit read; at + 1 must lie inside bytes. The sector count at 11 is read
// big-endian in ReadEntries instead.
unsigned Word(std::span<const std::uint8_t> bytes, std::size_t at) { return bytes[at] | unsigned(bytes[at + 1]) << 8; }

// Erased, 14, 15 and 21 on are not read as files.
bool IsFileType(int type)
{
    return (type >= kBasic && type <= kCreate) || (type >= kSamFirst && type <= kSamLast);
}

// Sectors a UNIDOS subdirectory of entry[213] entries takes, rounded up; e.g. 3 entries are 768
// bytes, so 2 sectors.
std::size_t SubdirectorySectors(std::span<const std::uint8_t> entry)
{
    return (std::size_t(entry[kCapacityAt]) * kMgtEntrySize + kSectorSize - 1) / kSectorSize;
}

// Where a track byte (side in bit 7) and sector number point, as a block
// number; -1 outside the disk or inside the directory.
int BlockOf(int trackByte, int sector)
{
    const int side = trackByte >> 7;
    const int track = trackByte & 0x7F;
    if (track >= kTracks || sector < 1 || sector > kSectors) return -1;
    if (side == 0 && track < kDirectoryTracks) return -1;
    // E.g. track byte 0x84 (side 1, track 4) and sector 3 give (80 + 4) x 10 + 2 = 842, the same
    // numbering ReadBlock decodes.
    return (side * kTracks + track) * kSectors + sector - 1;
}

// A file's bytes as read, the block of each sector taken, and whether the chain broke before its
// sector count.
struct Chain {
    Bytes data;
    std::vector<std::int32_t> blocks;
    bool damaged = false;
};

// Shared by a directory tree while it is read.
struct Walk {
    // Each entry's sector count is taken off before its chain is read, so the whole tree,
    // subdirectories included, reads at most kSectorBudget sectors.
    int sectorsLeft = kSectorBudget;
    std::set<int> subdirectories;  // first blocks of the subdirectories already read
};

// Reads up to count sectors from the entry's first track and sector. A file sector gives its first
// 510 bytes, and its last two name the next track and sector, with 0 and 0 ending the file. A
// subdirectory sector gives all 512 bytes and is followed by the next block in number order until
// one ends in FF FF. The chain can stop short of count, leaving the data short for CheckMgtFile to
// judge.
Chain FollowChain(const TMGTimage& image, std::span<const std::uint8_t> entry, std::size_t count, bool subdirectory)
{
    Chain chain;
    // Catches a link back to a sector already read, so a looping chain stops instead of running
    // for count sectors.
    std::bitset<kSectorCount> visited;
    int trackByte = entry[kFirstTrackAt];
    int sector = entry[kFirstSectorAt];
    Bytes block;
    const std::size_t taken = subdirectory ? kSectorSize : kChainBytes;
    for (std::size_t i = 0; i < count; ++i) {
        const int number = BlockOf(trackByte, sector);
        if (number < 0 || visited[std::size_t(number)]) {
            // A link into the directory, off the disk or back into the chain.
            chain.data.resize(chain.data.size() + taken, 0);
            chain.damaged = true;
            break;
        }
        visited[std::size_t(number)] = true;
        chain.blocks.push_back(number);
        image.ReadBlock(number, block);
        chain.data.insert(chain.data.end(), block.begin(), block.begin() + std::ptrdiff_t(taken));
        if (subdirectory) {
            if (block[510] == 0xFF && block[511] == 0xFF) break;
            // A subdirectory runs on through the disk's sectors in order.
            const int next = number + 1;
            // Turns the next block number back into a track byte and sector; e.g. next 805 gives
            // side 1, track 0 (0x80) and sector 6, which BlockOf maps back to 805.
            trackByte = next / (kTracks * kSectors) * 0x80 + next / kSectors % kTracks;
            sector = next % kSectors + 1;
            // Past the last block, track byte 0xFF points off the disk, so the next pass, if count
            // allows one, marks the chain damaged.
            if (next >= kSectorCount) trackByte = 0xFF;
        } else {
            trackByte = block[510];
            sector = block[511];
            // 0 and 0 ends the file even before count sectors, leaving it short.
            if (trackByte == 0 && sector == 0) break;
        }
    }
    return chain;
}

// Cuts the data to what the file type says it holds; damage and header
// mismatch show in the state.
std::uint8_t CheckMgtFile(std::span<const std::uint8_t> entry, Bytes& data, std::uint8_t state)
{
    // Returns kMgtHeaderMismatch at once when a Spectrum file's first 9 data bytes differ from
    // entry bytes 211 to 219, or when a SAM file has fewer than 9 bytes. Otherwise it returns the
    // incoming state, changed only from good to damaged when the data size does not fit the type.
    const int type = entry[0] & 0x1F;
    const std::size_t length = Word(entry, kLengthAt);
    auto damage = [&]() {
        if (state == kMgtGood) state = kMgtDamaged;
    };
    // Exactly the whole sectors of `size` bytes, cut to it.
    auto exactly = [&](std::size_t size, std::size_t perSector) {
        // Data must fill whole sectors exactly; e.g. a 48k snapshot of 49152 bytes takes 97
        // sectors of 510, so exactly 49470 bytes must have been read, and they are cut to 49152.
        const std::size_t whole = (size + perSector - 1) / perSector * perSector;
        if (data.size() == whole)
            data.resize(size);
        else
            damage();
    };
    switch (type) {
    case kBasic:
    case kNumericArray:
    case kStringArray:
    case kCode:
    case kScreen: {
        const auto header = entry.subspan(kFileHeaderAt, kFileHeaderSize);
        // The data must start with a copy of the entry's 9-byte Spectrum header; a mismatch
        // overrides any damage state.
        if (data.size() < kFileHeaderSize || !std::equal(header.begin(), header.end(), data.begin()))
            return kMgtHeaderMismatch;
        // After the header the data is cut to the header's length; a shorter rest, from a chain
        // that ended early, counts as damage.
        data.erase(data.begin(), data.begin() + kFileHeaderSize);
        if (data.size() < length)
            damage();
        else
            data.resize(length);
        break;
    }
    case kSnapshot48k:
        exactly(kSnapshot48kSize, kChainBytes);
        break;
    case kSnapshot128k:
        exactly(kSnapshot128kSize, kChainBytes);
        break;
    case kOpenType:
        // The open type length has 24 bits: entry byte 210 above the word at 212; e.g. 1 and
        // 0x0010 give 65552.
        exactly(std::size_t(entry[kOpenTypeHighAt]) * 65536 + length, kChainBytes);
        break;
    case kExecute:
        exactly(kChainBytes, kChainBytes);
        break;
    case kSubdirectory:
        // Subdirectory sectors are read whole at 512 bytes and cut to capacity x 256; e.g. for 3
        // entries, 1024 bytes are read and 768 kept.
        exactly(std::size_t(entry[kCapacityAt]) * kMgtEntrySize, kSectorSize);
        break;
    case kCreate:
        exactly(length, kChainBytes);
        break;
    default:
        if (type >= kSamFirst && type <= kSamLast) {
            // SAM files carry a 9-byte header too, which is stripped without being compared to the
            // entry.
            if (data.size() < kFileHeaderSize) return kMgtHeaderMismatch;
            data.erase(data.begin(), data.begin() + kFileHeaderSize);
            // The size is pages of 16384 plus the word at 240; e.g. 2 pages and 100 give 32868.
            const std::size_t size = entry[kSamPagesAt] * kPageSize + Word(entry, kSamLastPageAt);
            if (data.size() >= size)
                data.resize(size);
            else
                damage();
        }
        break;  // microdrive and special files stay as read
    }
    return state;
}

// Fills into with one slot per 256-byte entry and appends a file for each readable one. Entries
// with no sectors, or a zero first track or sector, stay free. Non-file types other than erased
// become reserved, and so do entries too long for one chain or for what the walk's budget has
// left. path prefixes each name, and depth counts subdirectory levels from 0 at the root.
void ReadEntries(const TMGTimage& image, std::span<const std::uint8_t> entries, Tcommondiskdirectory& into,
                 const std::string& path, int depth, Walk& walk)
{
    const int slots = int(entries.size() / kMgtEntrySize);
    into.SetSlotCount(slots, de_free);
    for (int slot = 0; slot < slots; ++slot) {
        const auto entry = entries.subspan(std::size_t(slot) * kMgtEntrySize, kMgtEntrySize);
        const int type = entry[0] & 0x1F;
        const bool subdirectory = type == kSubdirectory;
        // The sector count is big-endian, unlike the little-endian header words; subdirectories
        // use their capacity instead.
        const std::size_t count =
            subdirectory ? SubdirectorySectors(entry) : std::size_t(entry[kSectorsUsedAt]) << 8 | entry[kSectorsUsedAt + 1];
        if (count == 0 || entry[kFirstTrackAt] == 0 || entry[kFirstSectorAt] == 0) continue;
        if (!IsFileType(type)) {
            if (type != kErased) into.SetSlotState(slot, de_reserved);
            continue;
        }
        if (count > std::size_t(kMaxChainSectors) || int(count) > walk.sectorsLeft) {
            into.SetSlotState(slot, de_reserved);
            continue;
        }
        // The budget is spent before reading, on the claimed count, even if the chain then stops
        // short.
        walk.sectorsLeft -= int(count);
        Chain chain = FollowChain(image, entry, count, subdirectory);
        std::unique_ptr<TMGTFile> file;
        if (subdirectory)
            file = std::make_unique<TMGTsubdirectory>(std::move(chain.blocks));
        else
            file = std::make_unique<TMGTFile>(std::move(chain.blocks));
        std::copy(entry.begin(), entry.end(), file->entry.begin());
        file->name = path + TrimmedName(entry.subspan(kNameAt, kNameLength));
        // CheckMgtFile trims the chain data before it becomes content, so a good subdirectory's
        // content is exactly its entries.
        file->state = CheckMgtFile(entry, chain.data, chain.damaged ? kMgtDamaged : kMgtGood);
        file->content = std::move(chain.data);
        if (subdirectory) {
            auto& sub = static_cast<TMGTsubdirectory&>(*file);
            // Each subdirectory is read once, and not too deep: a tree that
            // loops back on itself stops there, marked damaged.
            const bool fresh = sub.UnitCount() > 0 && walk.subdirectories.insert(sub.Unit(0)).second;
            // Nested files go into sub.files, each name prefixed with the subdirectory's name and
            // a slash.
            if (fresh && depth < kMaxSubdirectoryDepth)
                ReadEntries(image, sub.content, sub.files, sub.name + "/", depth + 1, walk);
            else if (sub.state == kMgtGood)
                sub.state = kMgtDamaged;
        }
        // Set after the subdirectory walk, so a subdirectory marked damaged there shows as broken.
        into.SetSlotState(slot, file->state == kMgtGood ? de_fileok : de_filebroken);
        into.AppendFile(std::move(file));
    }
}

// A +D snapshot keeps PC, AF and R on the stack of the saved memory.
void AddSnapshotRows(TSpectrumFile& doc, const TMGTFile& file)
{
    // CheckMgtFile cuts good snapshots to exactly the size checked below; any other size gives no
    // register or memory rows.
    const bool is128k = file.Type() == kSnapshot128k;
    const std::span<const std::uint8_t> data(file.content);
    if (data.size() != (is128k ? kSnapshot128kSize : kSnapshot48kSize)) return;
    std::uint8_t port = 0;
    Bytes view;
    // 128k data holds the port byte first, then bank b at 1 + b x 16384.
    auto bank = [&](int b) { return data.subspan(1 + std::size_t(b) * kPageSize, kPageSize); };
    if (is128k) {
        port = data[0];
        // Banks 5, 2 and the paged bank make up 0x4000 to 0xFFFF as the CPU addressed them.
        for (int b : {5, 2, port & 7}) {
            const auto bytes = bank(b);
            view.insert(view.end(), bytes.begin(), bytes.end());
        }
    } else {
        // A 48k snapshot is already the 48K from 0x4000.
        view.assign(data.begin(), data.end());
    }
    const auto& e = file.entry;
    unsigned sp = Word(e, kSpAt);
    unsigned popped[3];
    for (unsigned& word : popped) {
        // Both bytes of each word must lie in the saved memory.
        if (sp < 0x4000 || sp > 0xFFFD) return;
        // The view offset is the address minus 0x4000; the three words give R (as the high byte),
        // AF and PC in that order, and SP ends six bytes up.
        word = Word(view, sp - 0x4000);
        sp += 2;
    }
    RegisterValues r;
    r.r = int(popped[0] >> 8);
    r.a = int(popped[1] >> 8);
    r.f = int(popped[1] & 0xFF);
    r.pc = int(popped[2]);
    r.a2 = int(Word(e, kAf2At) >> 8);
    r.f2 = int(Word(e, kAf2At) & 0xFF);
    r.bc = int(Word(e, kBcAt));
    r.de = int(Word(e, kDeAt));
    r.hl = int(Word(e, kHlAt));
    r.bc2 = int(Word(e, kBc2At));
    r.de2 = int(Word(e, kDe2At));
    r.hl2 = int(Word(e, kHl2At));
    r.ix = int(Word(e, kIxAt));
    r.iy = int(Word(e, kIyAt));
    r.i = e[kIAt];
    r.sp = int(sp);
    r.im = (r.i != 0 && r.i != 0x3F) ? 2 : 1;
    // The interface reads the interrupt state with LD A,I, which copies IFF2
    // into the parity/overflow flag.
    r.iff1 = r.iff2 = (r.f & 0x04) ? 1 : 0;
    doc.AddRegisterRows(r);
    if (is128k) doc.AddInfoRow(out7ffdinfo, {port}, false);
    const auto viewLength = std::int64_t(view.size());
    // The three mapped banks go in as one block at 16384; for 128k the other five banks follow as
    // RAM pages.
    doc.AddBlock(standardblock, {}, false, -1, viewLength, std::move(view));
    doc.SetAddress(doc.BlockCount() - 1, 16384);
    if (is128k)
        for (int b = 0; b < 8; ++b)
            if (b != 5 && b != 2 && b != (port & 7)) doc.AddRamPage(b, BlockData::Copy(bank(b)));
}

// Adds the rows of one file. A header row carries the file's 59-byte record, and a custom header
// row is added when the stored header does not fit the type. The body follows unless body is
// cleared, and for a subdirectory the rows of its files come straight after, depth-first.
void AddFileRows(TSpectrumFile& doc, const TMGTFile& file)
{
    const auto& e = file.entry;
    const int type = file.Type();
    const std::string& name = file.name;
    const std::string attributes = file.AttributeText();
    const int headerType = e[kHeaderTypeAt];
    const int length = int(Word(e, kLengthAt));
    const int start = int(Word(e, kStartAt));
    const int param2 = int(Word(e, kParam2At));
    const int autostart = int(Word(e, kAutostartAt));
    const MgtRecord record = file.Record();
    auto add = [&](int kind, Args args) {
        doc.AddBlock(kind, args, false, -1, std::int64_t(kMgtRecordSize), Bytes(record.begin(), record.end()));
    };
    // In the array name byte, bits 6 and 7 say numeric (10) or string (11), and bits 0 to 4 hold a
    // letter from 1 to 26; e.g. 0x81 is a numeric array named a (1 | 0x60).
    const std::uint8_t arrayName = e[kParam2At];
    const int letter = arrayName & 0x1F;
    const bool validLetter = letter >= 1 && letter <= 26;
    const std::string letterText(1, char(letter | 0x60));
    bool body = true;
    bool custom = false;
    switch (type) {
    case kBasic:
        // Program rows take param2 as the program size and the rest of length as variables,
        // clamped at 0; an autostart of 0xFFFF means no start line.
        if (headerType != 0)
            custom = true;
        else if (autostart == 0xFFFF)
            add(mgtprogramheader, {name, param2, std::max(0, length - param2), attributes, start});
        else
            add(mgtprogramlineheader, {name, autostart, param2, std::max(0, length - param2), attributes, start});
        break;
    case kNumericArray:
        if (headerType == 1 && (arrayName & 0xC0) == 0x80 && validLetter)
            add(mgtnumheader, {name, letterText + "()", length, attributes, start});
        else
            custom = true;
        break;
    case kStringArray:
        if (headerType == 2 && (arrayName & 0xC0) == 0xC0 && validLetter)
            add(mgtalphaheader, {name, letterText + "$()", length, attributes, start});
        else
            custom = true;
        break;
    case kCode:
    case kScreen:
        // Code and screens need header type 3; 6912 bytes at 16384 count as a screen.
        if (headerType != 3)
            custom = true;
        else if (start == 16384 && length == 6912)
            autostart != 0 ? add(mgtscreensautostartheader, {name, attributes, autostart})
                           : add(mgtscreensheader, {name, attributes});
        else
            autostart != 0 ? add(mgtbyteautostartheader, {name, start, length, attributes, autostart})
                           : add(mgtbyteheader, {name, start, length, attributes});
        break;
    case kMicrodrive:
    case kSpecial:
        custom = true;
        break;
    case kSnapshot48k:
    case kSnapshot128k:
        add(type == kSnapshot48k ? mgt48ksnapshotheader : mgt128ksnapshotheader, {name, attributes});
        AddSnapshotRows(doc, file);
        // Snapshot memory goes out through AddSnapshotRows, not as a body.
        body = false;
        break;
    case kOpenType: {
        const std::size_t size = std::size_t(e[kOpenTypeHighAt]) * 65536 + std::size_t(length);
        add(mgtopentypeheader, {name, std::int64_t(size), attributes});
        // A body is added only when the data reached the declared size.
        body = file.content.size() >= size;
        break;
    }
    case kExecute:
        add(mgtexecuteheader, {name, attributes});
        body = file.content.size() == kChainBytes;
        break;
    case kSubdirectory:
        add(mgtunidossubdir, {name, e[kCapacityAt], attributes});
        break;
    case kCreate:
        add(mgtcreateheader, {name, length, attributes});
        break;
    default:
        // A type outside the SAM range returns with no rows at all.
        if (type < kSamFirst || type > kSamLast) return;
        add(mgtsamfile, {name, MgtFileTypeText(type), std::int64_t(e[kSamPagesAt]) * std::int64_t(kPageSize) +
                                                          std::int64_t(Word(e, kSamLastPageAt)),
                         attributes});
        break;
    }
    if (custom)
        add(mgtcustomheader, {name, MgtFileTypeText(type), headerType, length, start, param2, autostart, attributes});
    // A subdirectory's body is its raw entries; the files in it follow below.
    if (body) AddDiskBody(doc, Bytes(file.content), file.Good());
    if (type == kSubdirectory) {
        const auto& files = static_cast<const TMGTsubdirectory&>(file).files;
        for (int i = 0; i < files.FileCount(); ++i) AddFileRows(doc, static_cast<const TMGTFile&>(*files.File(i)));
    }
}

// Loads the image in the given layout. On a load failure only FinishDiskLoad runs, with the
// status. Otherwise type, layout and geometry rows come before the directory is read, and then
// each top-level file adds its rows and advances the progress.
int ReadMgt(ReaderContext& context, int layout)
{
    TSpectrumFile& doc = context.doc;
    TMGTimage& image = InstallDiskImage<TMGTimage>(doc, layout);

    const int status = image.LoadFromStream(context.stream);
    if (status != kDiskOk) return FinishDiskLoad(context, status);

    doc.AddFileTypeRows(kFileMgt, context.crcText, true, context.fileSize);
    doc.AddInfoRow(commondisktypeinfo, {MgtLayoutText(layout)}, false);
    doc.AddDiskGeometryRows(GeometryOf(image));
    image.ReadDirectory();
    context.progress.Maximum(image.FileCount());
    for (int i = 0; i < image.FileCount(); ++i) {
        AddFileRows(doc, static_cast<const TMGTFile&>(*image.File(i)));
        context.progress.Position(i + 1);
    }
    return FinishDiskLoad(context, kDiskOk);
}

}  // namespace

const char* MgtLayoutText(int layout)
{
    return layout == kMgtLayoutInterleaved ? "MGT (double-sided, 80 tracks)" : "DSK/IMG (double-sided, 80 tracks)";
}

// Masking with 0x1F keeps any int inside the 32-entry table.
const char* MgtFileTypeText(int type) { return kTypeTexts[type & 0x1F]; }

// Record layout: name at 0 to 9, type at 10, the protected and hidden bits as 0 or 1 at 11 and 12,
// then entry bytes 210 to 255 at 13 to 58.
MgtRecord TMGTFile::Record() const
{
    MgtRecord record{};
    std::copy_n(entry.begin() + kNameAt, kNameLength, record.begin());
    record[10] = std::uint8_t(Type());
    record[11] = (entry[0] & kProtectedBit) ? 1 : 0;
    record[12] = (entry[0] & kHiddenBit) ? 1 : 0;
    std::copy(entry.begin() + kRecordEntryFrom, entry.end(), record.begin() + kRecordEntryAt);
    return record;
}

std::string TMGTFile::AttributeText() const
{
    // E.g. protected but not hidden gives "R."; neither gives two dots.
    return std::string((entry[0] & kProtectedBit) ? "R" : ".") + ((entry[0] & kHiddenBit) ? "H" : ".");
}

// Consumes all remaining bytes; fewer than 819200 fails, and anything beyond the first 819200 is
// ignored.
int TMGTimage::LoadFromStream(ByteReader& stream)
{
    image_.clear();
    const auto bytes = stream.rest();
    stream.skip(bytes.size());
    if (bytes.size() < kMgtImageSize) return kDiskBadImageSize;
    image_.assign(bytes.begin(), bytes.begin() + std::ptrdiff_t(kMgtImageSize));
    return kDiskOk;
}

std::span<const std::uint8_t> TMGTimage::Sector(int side, int track, int sector) const
{
    // MGT puts track t of side s at index 2t + s, and IMG/DSK at 80s + t; e.g. side 1, track 3,
    // sector 2 starts at byte (7 x 10 + 1) x 512 = 36352 in MGT and at 425472 side by side.
    const int trackIndex = layout_ == kMgtLayoutInterleaved ? 2 * track + side : kTracks * side + track;
    const std::size_t at = (std::size_t(trackIndex) * kSectors + std::size_t(sector - 1)) * kSectorSize;
    // Out-of-range arguments or an unloaded image give an empty span.
    if (side < 0 || side >= kSides || track < 0 || track >= kTracks || sector < 1 || sector > kSectors ||
        at + kSectorSize > image_.size())
        return {};
    return std::span(image_).subspan(at, kSectorSize);
}

bool TMGTimage::ReadBlock(std::int64_t number, Bytes& bytes) const
{
    // Zeros stay in bytes whenever false is returned.
    bytes.assign(kSectorSize, 0);
    if (number < 0 || number >= kSectorCount) return false;
    const int n = int(number);
    // Block n is side n / 800, track n / 10 mod 80, sector n mod 10 + 1; e.g. 842 is side 1, track
    // 4, sector 3, whatever the file layout.
    const auto sector = Sector(n / (kTracks * kSectors), n / kSectors % kTracks, n % kSectors + 1);
    if (sector.empty()) return false;
    std::copy(sector.begin(), sector.end(), bytes.begin());
    return true;
}

Bytes TMGTimage::RawData() const
{
    Bytes raw;
    Bytes block;
    // Blocks come in number order, side 0 first, so an MGT image comes out side by side; the
    // result is empty before a load.
    for (int n = 0; n < kSectorCount && !image_.empty(); ++n) {
        ReadBlock(n, block);
        raw.insert(raw.end(), block.begin(), block.end());
    }
    return raw;
}

void TMGTimage::ReadDirectory()
{
    // Side 0 tracks 0 to 3 hold 40 sectors of 512 bytes: 20480 bytes, or 80 entries of 256. Before
    // a load every Sector is empty, so no slots are made.
    Bytes entries;
    for (int track = 0; track < kDirectoryTracks; ++track)
        for (int sector = 1; sector <= kSectors; ++sector) {
            const auto bytes = Sector(0, track, sector);
            entries.insert(entries.end(), bytes.begin(), bytes.end());
        }
    // One Walk serves the whole tree, so the sector budget and the set of seen subdirectories hold
    // across every level.
    Walk walk;
    ReadEntries(*this, entries, *this, "", 0, walk);
}

int ReadMgtFile(ReaderContext& context) { return ReadMgt(context, kMgtLayoutInterleaved); }

int ReadImgFile(ReaderContext& context) { return ReadMgt(context, kMgtLayoutSideBySide); }

}  // namespace lumenprobe
