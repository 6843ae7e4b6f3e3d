// Archives written here with libarchive's own writer, then listed, extracted
// and loaded as the viewer does.
#include <gtest/gtest.h>

#include <archive.h>
#include <archive_entry.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>

#include "TestSupport.h"
#include "document/Crc32.h"
#include "document/FileTypes.h"
#include "platform/ArchiveReader.h"

namespace lumenprobe {
namespace {

using namespace test;
namespace fs = std::filesystem;

using SetUpFn = int (*)(struct archive*);

// One archive entry: the name is written verbatim as its pathname, so it may hold folders,
// wildcard characters or "..", and the bytes become a regular file.
struct Member {
    std::string name;
    Bytes data;
};

// Modification time stamped on every member; the listing test expects it back as text, which is
// why that test sets the time zone to UTC first.
constexpr std::time_t kWhen = 1700000000;  // 2023-11-14 22:13:20 UTC

// A private folder, removed with the object.
class Folder {
public:
    // mkdtemp replaces the trailing six X's in place and creates a directory only the owner may
    // use; if that fails, the test stops at once, as there is nowhere to write archives.
    Folder()
    {
        std::string pattern = (fs::temp_directory_path() / "lumenprobe-archive-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        path_ = pattern;
    }
    ~Folder()
    {
        // Errors are collected in ec rather than thrown, so a destructor running during a failed
        // test cannot throw.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    // Returns a path rather than a string, so callers can pass it to std::filesystem and to
    // WriteArchive directly.
    fs::path operator/(const std::string& name) const { return path_ / name; }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Writes an archive of the format and filters given; `options` and
// `passphrase` as libarchive takes them.
void WriteArchive(const fs::path& path, SetUpFn format, std::vector<SetUpFn> filters,
                  const std::vector<Member>& members, const char* options = nullptr, const char* passphrase = nullptr)
{
    struct archive* a = archive_write_new();
    ASSERT_EQ(format(a), ARCHIVE_OK) << archive_error_string(a);
    // ARCHIVE_WARN is accepted as well as ARCHIVE_OK, since libarchive may warn while setting up a
    // filter it can still apply, for example through an external program.
    for (SetUpFn filter : filters) ASSERT_GE(filter(a), ARCHIVE_WARN) << archive_error_string(a);
    if (options) {
        // Options use libarchive's "module:key=value" form, as in "zip:encryption=zipcrypt" below;
        // they must be set before the archive is opened.
        ASSERT_EQ(archive_write_set_options(a, options), ARCHIVE_OK) << archive_error_string(a);
    }
    if (passphrase) {
        // The passphrase is needed only with an encryption option; without it, libarchive cannot
        // encrypt the zip member.
        ASSERT_EQ(archive_write_set_passphrase(a, passphrase), ARCHIVE_OK);
    }
    ASSERT_EQ(archive_write_open_filename(a, path.c_str()), ARCHIVE_OK) << archive_error_string(a);
    for (const Member& m : members) {
        struct archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, m.name.c_str());
        archive_entry_set_size(e, la_int64_t(m.data.size()));
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        archive_entry_set_mtime(e, kWhen, 0);
        // The header declares the member's size up front, so the data loop below must write
        // exactly that many bytes.
        ASSERT_EQ(archive_write_header(a, e), ARCHIVE_OK) << archive_error_string(a);
        std::size_t done = 0;
        // archive_write_data may accept fewer bytes than offered, so writing repeats from the
        // offset reached; a result of zero or less fails the assertion instead of looping forever.
        while (done < m.data.size()) {
            const la_ssize_t n = archive_write_data(a, m.data.data() + done, m.data.size() - done);
            ASSERT_GT(n, 0) << archive_error_string(a);
            done += std::size_t(n);
        }
        archive_entry_free(e);
    }
    // Closing flushes the compression filters and writes the format's trailing structures, such as
    // the zip central directory or the tar end blocks; without it the file is incomplete.
    ASSERT_EQ(archive_write_close(a), ARCHIVE_OK) << archive_error_string(a);
    archive_write_free(a);
}

// Writes the bytes verbatim in binary mode, bypassing libarchive; used to plant cut, garbled or
// uncompressed files.
void WriteBytes(const fs::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes SampleTap(const char* name = "pic")
{
    // A header record (flag 0) followed by a four-byte data record (flag 255); the name changes
    // the header bytes, so tapes built with different names have different contents and CRCs,
    // letting tests tell members apart.
    return TapRecord(0, Header(3, name, 4, 32768, 0)) + TapRecord(255, {1, 2, 3, 4});
}

// The TZX signature, version 1.20 and one standard block (pause, then the
// length and bytes of a TAP record) holding a header.
Bytes SampleTzx()
{
    const Bytes record = TapRecord(0, Header(3, "tzx", 4, 32768, 0));
    // The whole TAP record is appended after the pause, so the block carries the record's length
    // and bytes as the comment above describes.
    return Text("ZXTape!") + Bytes{0x1A, 1, 20} + Bytes{0x10} + Le16(1000) + record;
}

// Keeps the listing's order, so comparing with an expected vector also checks the sorting.
std::vector<std::string> Names(const ArchiveListing& listing)
{
    std::vector<std::string> names;
    for (const auto& m : listing.members) names.push_back(m.name);
    return names;
}

// An archive to build: the file name, whose extension the reader relies on, plus the libarchive
// calls that set up its format and filters.
struct Kind {
    const char* fileName;
    SetUpFn format;
    std::vector<SetUpFn> filters;
};

// Covers tar under both pax and ustar headers, with each compression filter, and a jar, which is a
// zip under another extension.
const Kind kKinds[] = {
    {"games.zip", archive_write_set_format_zip, {}},
    {"games.tar", archive_write_set_format_pax_restricted, {}},
    {"games.tar.gz", archive_write_set_format_pax_restricted, {archive_write_add_filter_gzip}},
    {"games.tgz", archive_write_set_format_ustar, {archive_write_add_filter_gzip}},
    {"games.tar.bz2", archive_write_set_format_pax_restricted, {archive_write_add_filter_bzip2}},
    {"games.tar.xz", archive_write_set_format_pax_restricted, {archive_write_add_filter_xz}},
    {"games.tar.zst", archive_write_set_format_pax_restricted, {archive_write_add_filter_zstd}},
    {"games.7z", archive_write_set_format_7zip, {}},
    {"games.cpio", archive_write_set_format_cpio_newc, {}},
    {"games.jar", archive_write_set_format_zip, {}},
};

TEST(ArchiveReader, EveryKindListsExtractsAndLoadsItsSpectrumMembers)
{
    // Pinning TZ makes the member time format the same on every machine; tzset makes the C library
    // reread TZ after the change.
    setenv("TZ", "UTC", 1);
    tzset();
    const Bytes tap = SampleTap(), tzx = SampleTzx();
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.fileName);
        // A fresh folder for each kind, so the archives never collide and each is removed after
        // its round.
        Folder folder;
        const fs::path path = folder / kind.fileName;
        // Members are given out of order and include a text and an unknown type, so the listing
        // has to sort and filter them itself.
        WriteArchive(path, kind.format, kind.filters,
                     {{"sub/Extra.tzx", tzx}, {"GAME.TAP", tap}, {"readme.txt", Text("hi")}, {"notes.nfo", Text("x")}});
        ASSERT_TRUE(IsArchiveFileName(path.string()));

        // Sorted by path ignoring case; texts and unknown types not offered.
        const ArchiveListing listing = ListOfferedMembers(path.string());
        ASSERT_EQ(listing.status, ListStatus::Listed);
        // Case is ignored in the comparison: "GAME.TAP" precedes "sub/Extra.tzx" because 'g' sorts
        // before 's'.
        ASSERT_EQ(Names(listing), (std::vector<std::string>{"GAME.TAP", "sub/Extra.tzx"}));
        // Tab-separated fields: name, byte size, type description, modification time to the
        // minute, a flags column, then the CRC.
        EXPECT_EQ(MemberEntryText(listing.members[0]),
                  "GAME.TAP\t" + std::to_string(tap.size()) + "\tSimple tape files\t2023-11-14 22:13\t....\t" +
                      CrcText(Crc32(tap)));
        EXPECT_EQ(listing.members[1].fileTypeId, kFileTzx);
        EXPECT_EQ(listing.members[1].crc, Crc32(tzx));

        // A member inside a folder is asked for by its full stored path.
        const ExtractedMember extracted = ExtractArchiveMember(path.string(), "sub/Extra.tzx");
        ASSERT_EQ(extracted.status, ExtractStatus::Extracted) << extracted.problem;
        EXPECT_EQ(extracted.bytes, tzx);

        // Loaded under the member's name: its reader, its size and its CRC.
        TSpectrumFile doc;
        const ArchiveLoadResult loaded = LoadArchiveMember(doc, path.string(), "GAME.TAP", Settings(), LoadFeedback());
        ASSERT_EQ(loaded.extract, ExtractStatus::Extracted);
        EXPECT_EQ(loaded.load.fileTypeId, kFileTap);
        const auto rows = RowTexts(doc);
        // Four rows are expected from loading this tape; the second of them is the file
        // information row, showing the format, the CRC and the size.
        ASSERT_EQ(rows.size(), 4u);
        EXPECT_EQ(rows[1], "126|2|FILE INFO|Format:TAP/BLK,  CRC:" + CrcText(Crc32(tap)) + ",  Size:" +
                               std::to_string(tap.size()) + "||||||");
    }
}

TEST(ArchiveReader, SingleCompressedFilesAreArchivesOfOneMember)
{
    const Bytes tap = SampleTap();
    // Raw format with one filter yields a bare compressed stream that holds no member name.
    const Kind kinds[] = {
        {"GAME.TAP.gz", archive_write_set_format_raw, {archive_write_add_filter_gzip}},
        {"GAME.TAP.bz2", archive_write_set_format_raw, {archive_write_add_filter_bzip2}},
        {"GAME.TAP.xz", archive_write_set_format_raw, {archive_write_add_filter_xz}},
        {"GAME.TAP.zst", archive_write_set_format_raw, {archive_write_add_filter_zstd}},
        {"GAME.TAP.lz", archive_write_set_format_raw, {archive_write_add_filter_lzip}},
        {"GAME.TAP.Z", archive_write_set_format_raw, {archive_write_add_filter_compress}},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.fileName);
        Folder folder;
        const fs::path path = folder / kind.fileName;
        WriteArchive(path, kind.format, kind.filters, {{"ignored", tap}});
        const ArchiveListing listing = ListOfferedMembers(path.string());
        ASSERT_EQ(listing.status, ListStatus::Listed);
        // The member name comes from the archive's file name with the compression suffix removed;
        // the name given to the writer, "ignored", never appears.
        ASSERT_EQ(Names(listing), std::vector<std::string>{"GAME.TAP"});
        EXPECT_EQ(listing.members[0].size, tap.size());
        EXPECT_EQ(ExtractArchiveMember(path.string(), "GAME.TAP").bytes, tap);
    }

    // A screen whose top lines are blank starts like the end of a tar archive.
    Folder folder;
    // 2048 + 4864 = 6912 bytes, the size of a standard screen; the reader must still see a
    // compressed single file, not an empty tar.
    const Bytes screen = Filler(2048) + Filler(4864, 0xF0);
    WriteArchive(folder / "BLANKTOP.SCR.gz", archive_write_set_format_raw, {archive_write_add_filter_gzip},
                 {{"ignored", screen}});
    EXPECT_EQ(Names(ListOfferedMembers((folder / "BLANKTOP.SCR.gz").string())),
              std::vector<std::string>{"BLANKTOP.SCR"});
    EXPECT_EQ(ExtractArchiveMember((folder / "BLANKTOP.SCR.gz").string(), "BLANKTOP.SCR").bytes, screen);

    // Data that is not compressed is no archive, whatever its name says.
    WriteBytes(folder / "plain.tap.gz", tap);
    // The file is an uncompressed tape under a .gz name, so the compression is not detected and
    // nothing is listed.
    EXPECT_EQ(ListOfferedMembers((folder / "plain.tap.gz").string()).status, ListStatus::NoMembers);
    EXPECT_EQ(ExtractArchiveMember((folder / "plain.tap.gz").string(), "plain.tap").status, ExtractStatus::Failed);
}

// Members are found by their exact name: wildcard characters are characters,
// a path that climbs out is only a name, and of two members with one name
// the first is the one listed and extracted.
TEST(ArchiveReader, MembersAreChosenByExactName)
{
    Folder folder;
    const fs::path path = folder / "names.zip";
    WriteArchive(path, archive_write_set_format_zip, {},
                 {{"../evil.tap", SampleTap("evil")},
                  {"*.tap", SampleTap("star")},
                  {"a?.tap", SampleTap("question")},
                  {"ab.tap", SampleTap("ab")},
                  {"DUP.TAP", SampleTap("first")},
                  {"DUP.TAP", SampleTap("second")}});
    // Reading never writes: not beside the archive, not in the temporary folder.
    Folder privateTmp;
    // TMPDIR is saved so it can be restored after the test points it at an empty private folder,
    // where any temporary file the reader made would show.
    const char* oldTmp = std::getenv("TMPDIR");
    const std::string savedTmp = oldTmp ? oldTmp : "";
    setenv("TMPDIR", privateTmp.path().c_str(), 1);

    const ArchiveListing listing = ListOfferedMembers(path.string());
    // The duplicate appears once. Sorting uses character codes: '*' (0x2A) before '.' (0x2E)
    // before letters, and '?' (0x3F) before 'b', so "a?.tap" precedes "ab.tap".
    EXPECT_EQ(Names(listing), (std::vector<std::string>{"*.tap", "../evil.tap", "a?.tap", "ab.tap", "DUP.TAP"}));
    // The last entry is "DUP.TAP", and its CRC is that of the first member with the name.
    EXPECT_EQ(listing.members.back().crc, Crc32(SampleTap("first")));

    const struct {
        const char* asked;
        std::optional<Bytes> found;
    } cases[] = {
        {"*.tap", SampleTap("star")},  {"a?.tap", SampleTap("question")}, {"ab.tap", SampleTap("ab")},
        {"DUP.TAP", SampleTap("first")}, {"../evil.tap", SampleTap("evil")}, {"a*.tap", std::nullopt},
        {"?b.tap", std::nullopt},        {"dup.tap", std::nullopt},          {"evil.tap", std::nullopt},
        {"", std::nullopt},
    };
    // Patterns are not expanded ("a*.tap"), lookup is case-sensitive although sorting is not
    // ("dup.tap"), "evil.tap" does not match "../evil.tap", and an empty name finds nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        const ExtractedMember extracted = ExtractArchiveMember(path.string(), c.asked);
        if (c.found) {
            EXPECT_EQ(extracted.status, ExtractStatus::Extracted);
            EXPECT_EQ(extracted.bytes, *c.found);
        } else {
            EXPECT_EQ(extracted.status, ExtractStatus::Failed);
            EXPECT_EQ(extracted.problem, "no member of that name");
        }
    }
    TSpectrumFile doc;
    EXPECT_EQ(LoadArchiveMember(doc, path.string(), "../evil.tap", Settings(), LoadFeedback()).load.fileTypeId,
              kFileTap);

    // The environment is restored before the checks below, so later tests see the original TMPDIR.
    if (savedTmp.empty())
        unsetenv("TMPDIR");
    else
        setenv("TMPDIR", savedTmp.c_str(), 1);
    // Nothing was written in the temporary folder, above the archive's folder, or beside the
    // archive: that folder holds only names.zip.
    EXPECT_TRUE(fs::is_empty(privateTmp.path()));
    EXPECT_FALSE(fs::exists(folder.path().parent_path() / "evil.tap"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

// Members that inflate beyond the cap are refused, whether their size is
// declared (zip, tar) or only found by inflating (a raw gzip stream); the
// listing still names them, without a CRC.
TEST(ArchiveReader, ArchiveBombsStopAtTheCap)
{
    // One byte repeated (not zeros, which read as the end of a tar archive).
    const Bytes bomb = Filler(std::size_t(kMaxMemberBytes) + 1, 0x55);
    // Zip and tar declare a member's size in their headers; the raw gzip stream reveals it only
    // while inflating, so both ways of finding the size are covered.
    const Kind kinds[] = {
        {"bomb.zip", archive_write_set_format_zip, {}},
        {"bomb.tar.gz", archive_write_set_format_pax_restricted, {archive_write_add_filter_gzip}},
        {"BOMB.TAP.gz", archive_write_set_format_raw, {archive_write_add_filter_gzip}},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.fileName);
        Folder folder;
        const fs::path path = folder / kind.fileName;
        WriteArchive(path, kind.format, kind.filters, {{"BOMB.TAP", bomb}});
        // With the 64 MiB cap named in the expected message, the compressed file must stay under 1
        // MiB.
        ASSERT_LT(fs::file_size(path), kMaxMemberBytes / 64);  // it is a bomb

        const ArchiveListing listing = ListOfferedMembers(path.string());
        ASSERT_EQ(Names(listing), std::vector<std::string>{"BOMB.TAP"});
        // No CRC is given, because the member is never fully inflated.
        EXPECT_FALSE(listing.members[0].crc);

        const ExtractedMember extracted = ExtractArchiveMember(path.string(), "BOMB.TAP");
        EXPECT_EQ(extracted.status, ExtractStatus::Failed);
        EXPECT_EQ(extracted.problem, "the member is larger than 64 MiB");
        EXPECT_TRUE(extracted.bytes.empty());
    }

    // One byte less is a member like any other.
    Folder folder;
    const fs::path path = folder / "full.zip";
    // Zeros are fine in a zip, unlike the tar case above; exactly the cap is still accepted.
    WriteArchive(path, archive_write_set_format_zip, {}, {{"FULL.TAP", Bytes(std::size_t(kMaxMemberBytes), 0)}});
    EXPECT_EQ(ExtractArchiveMember(path.string(), "FULL.TAP").bytes.size(), kMaxMemberBytes);
}

TEST(ArchiveReader, DamagedEmptyAndEncryptedArchives)
{
    Folder folder;
    const Bytes tap = SampleTap();
    const fs::path good = folder / "good.zip";
    // The zero-byte member checks that an empty entry is listed yet refused on extraction.
    WriteArchive(good, archive_write_set_format_zip, {}, {{"GAME.TAP", tap}, {"EMPTY.TAP", {}}});

    // A member of no bytes is listed but never extracted.
    EXPECT_EQ(Names(ListOfferedMembers(good.string())), (std::vector<std::string>{"EMPTY.TAP", "GAME.TAP"}));
    const ExtractedMember empty = ExtractArchiveMember(good.string(), "EMPTY.TAP");
    EXPECT_EQ(empty.status, ExtractStatus::Failed);
    EXPECT_EQ(empty.problem, "the member is empty");

    // Cut short, its data garbled, or no archive at all: nothing is listed.
    const Bytes whole = FileBytes(good);
    const fs::path cut = folder / "cut.zip", garbled = folder / "garbled.tar.gz", noise = folder / "noise.zip";
    // Only the first 40 bytes are kept, which ends the file inside the first member's header,
    // before any data or central directory.
    WriteBytes(cut, Bytes(whole.begin(), whole.begin() + 40));
    WriteArchive(garbled, archive_write_set_format_pax_restricted, {archive_write_add_filter_gzip},
                 {{"GAME.TAP", Filler(20000, 0x55)}});
    Bytes broken = FileBytes(garbled);
    // Each byte from offset 30 up to the last 12 is flipped with 0xA5, wrecking the compressed
    // body while the file still starts like gzip.
    for (std::size_t i = 30; i < broken.size() - 12; ++i) broken[i] ^= 0xA5;
    WriteBytes(garbled, broken);
    WriteBytes(noise, Filler(3000, 0x37));
    // A file that does not exist fails the same way as a damaged one.
    for (const fs::path& p : {cut, garbled, noise, folder / "missing.zip"}) {
        SCOPED_TRACE(p.filename().string());
        EXPECT_EQ(ListOfferedMembers(p.string()).status, ListStatus::NoMembers);
        EXPECT_TRUE(ListOfferedMembers(p.string()).members.empty());
        EXPECT_EQ(ExtractArchiveMember(p.string(), "GAME.TAP").status, ExtractStatus::Failed);
    }
    // An archive not named as one offers nothing.
    const fs::path misnamed = folder / "good.tap";
    // Same bytes under a tape name: files are treated as archives by name, so nothing is listed.
    fs::copy_file(good, misnamed);
    EXPECT_EQ(ListOfferedMembers(misnamed.string()).status, ListStatus::NoMembers);

    // A password-protected member: neither listed nor extracted, and said so.
    const fs::path locked = folder / "locked.zip";
    // zipcrypt is the traditional zip encryption; the passphrase locks the only member.
    WriteArchive(locked, archive_write_set_format_zip, {}, {{"GAME.TAP", tap}}, "zip:encryption=zipcrypt", "secret");
    EXPECT_EQ(ListOfferedMembers(locked.string()).status, ListStatus::Password);
    EXPECT_EQ(ExtractArchiveMember(locked.string(), "GAME.TAP").status, ExtractStatus::Password);
    TSpectrumFile doc;
    const ArchiveLoadResult loaded = LoadArchiveMember(doc, locked.string(), "GAME.TAP", Settings(), LoadFeedback());
    EXPECT_EQ(loaded.extract, ExtractStatus::Password);
    // The load reports the password status and does not open a document.
    EXPECT_FALSE(loaded.load.opened);
}

TEST(ArchiveReader, NamesThatAreArchivesAndMembersThatAreOffered)
{
    for (const char* name : {"a.zip", "A.RAR", "x.lzh", "x.tgz", "x.gz", "x.bz2", "x.7z", "x.XZ", "x.tar.zst", "x.cpio",
                             "x.iso", "x.lha", "x.cab"})
        EXPECT_TRUE(IsArchiveFileName(name)) << name;
    // The extension is taken from the last path component: "a.zip/b.tap" is a tape, and "zip" has
    // no extension.
    for (const char* name : {"a.tap", "a", "zip", "a.zip/b.tap", "a.txt"})
        EXPECT_FALSE(IsArchiveFileName(name)) << name;

    // Spectrum file types (fonts too, which have no reader), not texts,
    // archives or unknown extensions.
    for (const char* name : {"GAME.TAP", "dir/game.tzx", "font.ch8", "x.$b", "a.scr", "pic.png", "prog.bas"})
        EXPECT_TRUE(IsOfferedMemberName(name)) << name;
    // A trailing slash marks a folder entry, "tap" has no extension, and .bin is no Spectrum type.
    for (const char* name : {"readme.txt", "README.ASC", "inner.zip", "file_id.diz", "game.tap/", "tap", "data.bin"})
        EXPECT_FALSE(IsOfferedMemberName(name)) << name;
}

}  // namespace
}  // namespace lumenprobe
