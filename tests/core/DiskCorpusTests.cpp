// The shared corpus disks against the peers' listings beside them: the CP/M
// directories cpmls prints and the geometry dskid prints for DSK images,
// the catalogues trdos-list prints for TRD and SCL files. Every disk of the
// corpus loads (or fails as noted), and the bodies expand.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <sstream>

#include "TestSupport.h"
#include "document/BlockTypes.h"
#include "document/FileTypes.h"
#include "formats/disk/DskFile.h"
#include "formats/disk/TrdFile.h"

namespace lumenprobe {
namespace {

using namespace test;
namespace fs = std::filesystem;

std::string Lower(std::string s)
{
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::vector<fs::path> CorpusFiles(const std::string& folder)
{
    std::vector<fs::path> files;
    const fs::path dir = CorpusDir() / folder;
    if (!fs::is_directory(dir)) return files;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().extension() != ".txt") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

using NameSizes = std::multiset<std::pair<std::string, std::int64_t>>;

// cpmls -l: "N:" lines open a user area, then "-rw-rw-rw-  SIZE Mon DD YYYY  name".
std::optional<NameSizes> CpmlsFiles(const fs::path& listing)
{
    NameSizes files;
    for (const std::string& line : FileLines(listing)) {
        if (line.find("cannot open") != std::string::npos) return std::nullopt;
        if (line.empty() || line[0] != '-') continue;
        std::istringstream in(line);
        std::string permissions, month, day, year;
        std::int64_t size = 0;
        in >> permissions >> size >> month >> day >> year;
        std::string name;
        std::getline(in >> std::ws, name);
        files.insert({name, size});
    }
    return files;
}

// The differences each DSK image has from cpmls, explained.
struct DskDifference {
    const char* file;
    NameSizes onlyPeer;
    NameSizes onlyOurs;
};
const DskDifference kDskDifferences[] = {
    // LocoScript group names are directory entries with extent byte 32; a
    // slot above extent 31 is no file here. TEMPLATE.STD stands in user areas
    // 0 and 2: one name is one file whatever the user area, so its two
    // extent-0 slots make one damaged file holding the first.
    {"pcw_8x_boot1.dsk",
     {{"letters.grp", 0}, {"samples.grp", 0}, {"cont.grp", 0}, {"template.grp", 0}, {"template.std", 896}},
     {}},
};

TEST(DiskCorpus, DskDirectoriesMatchCpmls)
{
    const auto files = CorpusFiles("dsk");
    if (files.empty()) GTEST_SKIP() << "no corpus";
    int compared = 0;
    for (const fs::path& path : files) {
        SCOPED_TRACE(path.filename().string());
        Loaded loaded;
        LoadInto(loaded, FileBytes(path), path.filename().string());
        ASSERT_EQ(loaded.fileTypeId, kFileDsk) << loaded.message;
        const auto* image = dynamic_cast<const TDSKImage*>(loaded.doc.DiskImage());
        ASSERT_NE(image, nullptr);
        NameSizes ours;
        for (int i = 0; i < image->FileCount(); ++i) {
            const auto& file = static_cast<const TDSKFile&>(*image->File(i));
            ours.insert({Lower(file.DisplayName()), std::int64_t(file.content.size())});
        }
        const auto peer = CpmlsFiles(fs::path(path.string() + ".cpmls.txt"));
        if (!peer) {
            // cpmls calls CarlosSainz.dsk and NextBASIC_Demo.dsk corrupt
            // (extended images with unformatted tracks); they read here.
            EXPECT_FALSE(ours.empty());
            continue;
        }
        NameSizes onlyPeer, onlyOurs;
        std::set_difference(peer->begin(), peer->end(), ours.begin(), ours.end(), std::inserter(onlyPeer, onlyPeer.end()));
        std::set_difference(ours.begin(), ours.end(), peer->begin(), peer->end(), std::inserter(onlyOurs, onlyOurs.end()));
        NameSizes expectedPeer, expectedOurs;
        for (const DskDifference& d : kDskDifferences)
            if (path.filename() == d.file) {
                expectedPeer = d.onlyPeer;
                expectedOurs = d.onlyOurs;
            }
        EXPECT_EQ(onlyPeer, expectedPeer);
        EXPECT_EQ(onlyOurs, expectedOurs);
        ++compared;
    }
    EXPECT_GE(compared, 10);
}

// dskid: "  Key:   value" lines; the file system's keys are "CP/M:XXX".
std::map<std::string, std::string> DskidFields(const fs::path& listing)
{
    std::map<std::string, std::string> fields;
    static const std::regex field(R"(^\s*(.+?):\s+(\S.*)$)");
    for (const std::string& line : FileLines(listing)) {
        std::smatch m;
        if (std::regex_match(line, m, field)) fields[m[1]] = m[2];
    }
    return fields;
}

TEST(DiskCorpus, DskGeometryMatchesDskid)
{
    const auto files = CorpusFiles("dsk");
    if (files.empty()) GTEST_SKIP() << "no corpus";
    for (const fs::path& path : files) {
        const auto fields = DskidFields(fs::path(path.string() + ".dskid.txt"));
        if (fields.empty()) continue;  // dskid rejects the image
        SCOPED_TRACE(path.filename().string());
        Loaded loaded;
        LoadInto(loaded, FileBytes(path), path.filename().string());
        const auto* image = dynamic_cast<const TDSKImage*>(loaded.doc.DiskImage());
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->SideCount(), std::stoi(fields.at("Heads")));
        EXPECT_EQ(image->SectorsPerTrack(), std::stoi(fields.at("Sectors")));
        EXPECT_EQ(image->SectorSize(), std::stoi(fields.at("Sector size")));
        EXPECT_EQ(image->ReservedTracks(), std::int64_t(Hex(fields.at("CP/M:OFF"))));
        EXPECT_EQ(image->BlockSize(), std::int64_t(128u << Hex(fields.at("CP/M:BSH"))));
        EXPECT_EQ(image->Disk().sides[0].tracks[0].sectors[0].r, std::stoi(fields.at("First sector")));
        // The CPC images hold 42 tracks; dskid names the 40 of the format.
        const int tracks = path.filename().string().rfind("cpc-", 0) == 0 ? 42 : std::stoi(fields.at("Cylinders"));
        EXPECT_EQ(image->TracksPerSide(), tracks);
    }
}

struct CatalogueLine {
    std::string name;
    char type = 0;
    int sectors = -1;  // -1: not compared
    int param1 = 0, param2 = 0;
    int line = -1;     // -1: none
    bool operator==(const CatalogueLine&) const = default;
};
std::ostream& operator<<(std::ostream& out, const CatalogueLine& c)
{
    return out << '"' << c.name << "\" <" << c.type << "> " << c.sectors << " " << c.param1 << " " << c.param2 << " "
               << c.line;
}

struct Catalogue {
    std::string title;
    std::vector<CatalogueLine> files;
};

// trdos-list: "Title:  NAME     Disk Drive: A", then one line a file:
// name (8), <type>, sectors, start, length and the auto-start line.
Catalogue TrdosList(const fs::path& listing)
{
    Catalogue catalogue;
    static const std::regex fileLine(R"(^(.{8})<(.)>\s*(\d+)\s+(\d+)\s+(\d+)(?:\s+(\d+))?\s*$)");
    for (const std::string& line : FileLines(listing)) {
        if (line.rfind("Title:", 0) == 0) {
            std::string title = line.substr(8, line.find("Disk Drive") - 8);
            while (!title.empty() && title.back() == ' ') title.pop_back();
            catalogue.title = title;
            continue;
        }
        std::smatch m;
        if (!std::regex_match(line, m, fileLine)) continue;
        CatalogueLine c;
        c.name = m[1];
        c.type = m[2].str()[0];
        c.sectors = std::stoi(m[3]);
        c.param1 = std::stoi(m[4]);
        c.param2 = std::stoi(m[5]);
        if (m[6].matched) c.line = std::stoi(m[6]);
        catalogue.files.push_back(c);
    }
    return catalogue;
}

CatalogueLine FromRecord(std::span<const std::uint8_t> record, int kind)
{
    CatalogueLine c;
    c.name.assign(record.begin(), record.begin() + 8);
    c.type = char(record[8]);
    c.param1 = record[9] | record[10] << 8;
    c.param2 = record[11] | record[12] << 8;
    if (kind == trdprogramlineheader) c.line = record[13] | record[14] << 8;
    return c;
}

// Our catalogue of a loaded TRD or SCL file: the header rows' records, with
// the sector counts of the TRD image's entries.
Catalogue OurCatalogue(const TSpectrumFile& doc)
{
    Catalogue catalogue;
    for (int i = 0; i < doc.BlockCount(); ++i) {
        const int kind = doc.GetKind(i);
        if (kind >= trdprogramheader && kind <= trdprintheader)
            catalogue.files.push_back(FromRecord(doc.GetData(i), kind));
    }
    if (const auto* image = dynamic_cast<const TTRDimage*>(doc.DiskImage())) {
        catalogue.title = image->VolumeLabel();
        for (int i = 0; i < image->FileCount() && i < int(catalogue.files.size()); ++i)
            catalogue.files[std::size_t(i)].sectors = static_cast<const TTRDFile&>(*image->File(i)).entry[13];
    }
    return catalogue;
}

TEST(DiskCorpus, TrdosCataloguesMatchTrdosList)
{
    std::vector<fs::path> files = CorpusFiles("trd");
    for (const fs::path& p : CorpusFiles("scl")) files.push_back(p);
    if (files.empty()) GTEST_SKIP() << "no corpus";
    int compared = 0;
    for (const fs::path& path : files) {
        SCOPED_TRACE(path.filename().string());
        Loaded loaded;
        LoadInto(loaded, FileBytes(path), path.filename().string());
        ASSERT_NE(loaded.fileTypeId, 0) << loaded.message;
        Catalogue peer = TrdosList(fs::path(path.string() + ".trdos-list.txt"));
        const Catalogue ours = OurCatalogue(loaded.doc);
        const bool scl = loaded.fileTypeId == kFileScl;
        if (scl) {
            // An SCL file has no title and keeps no first sectors here.
            peer.title.clear();
            for (CatalogueLine& c : peer.files) c.sectors = -1;
        }
        EXPECT_EQ(ours.title, peer.title);
        EXPECT_EQ(ours.files, peer.files);
        compared += int(peer.files.size());
    }
    EXPECT_GE(compared, 250);
}

TEST(DiskCorpus, EveryDiskLoadsAndItsBodiesExpand)
{
    // hobeta/sjasmplus-inchob.$c (a test fixture) has no header checksum.
    const std::map<std::string, std::string> failing = {{"sjasmplus-inchob.$c", "Bad file info found!"}};
    int loadedCount = 0, programs = 0, screens = 0;
    for (const char* folder : {"dsk", "trd", "scl", "hobeta", "mgt", "img"}) {
        for (const fs::path& path : CorpusFiles(folder)) {
            const std::string name = path.filename().string();
            SCOPED_TRACE(name);
            // ".$m" is no hobeta type the viewer knows ($b, $c and $d).
            if (FileTypeOfName(name) == kFileUnknown) continue;
            Loaded loaded;
            LoadInto(loaded, FileBytes(path), name);
            if (failing.count(name)) {
                EXPECT_EQ(loaded.fileTypeId, 0);
                EXPECT_EQ(loaded.message, failing.at(name));
                continue;
            }
            ASSERT_NE(loaded.fileTypeId, 0) << loaded.message;
            ++loadedCount;
            // A good body after a program header is split into program and
            // variables; after a screen header it becomes a screen.
            const TSpectrumFile& doc = loaded.doc;
            for (int i = 0; i + 1 < doc.BlockCount(); ++i) {
                const int kind = doc.GetKind(i);
                const int next = doc.GetKind(i + 1);
                const bool damaged = next == fragmentblock || next == extendedfragmentblock;
                if (kind == dskprogramheader || kind == dskprogramlineheader || kind == trdprogramheader ||
                    kind == trdprogramlineheader || kind == mgtprogramheader || kind == mgtprogramlineheader) {
                    EXPECT_TRUE(damaged || next == programblock || next == varsblock) << doc.GetName(i);
                    ++programs;
                }
                if (kind == dskscreensheader || kind == trdscreensheader || kind == mgtscreensheader) {
                    EXPECT_TRUE(damaged || next == screensblock) << doc.GetName(i);
                    ++screens;
                }
            }
        }
    }
    if (loadedCount == 0) GTEST_SKIP() << "no corpus";
    EXPECT_GE(loadedCount, 30);
    EXPECT_GE(programs, 30);
    EXPECT_GE(screens, 1);
}

}  // namespace
}  // namespace lumenprobe
