// The real tape files of the shared corpus against the listings of
// independent peer tools beside them (tzxlist, tapinfo, pzx2txt). Skipped
// when the corpus is not there.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "TapeReaderTestSupport.h"
#include "document/FileTypes.h"
#include "load/LoadSequence.h"
#include "formats/tape/MdrFile.h"
#include "formats/tape/TapFile.h"

namespace lumenprobe {
namespace {

using namespace test;
namespace fs = std::filesystem;

// ---- reading the peers' listings -------------------------------------------

std::vector<std::string> Lines(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.remove_suffix(1);
    return std::string(s);
}

// The text after "Key: " in the first line (trimmed) that starts with it.
std::optional<std::string> Field(const std::vector<std::string>& lines, std::string_view key)
{
    for (const std::string& line : lines)
        if (line.starts_with(key) && line.size() > key.size() && line[key.size()] == ':')
            return Trim(std::string_view(line).substr(key.size() + 1));
    return std::nullopt;
}

// Every run of digits in a text, as numbers.
std::vector<long long> Numbers(std::string_view text)
{
    std::vector<long long> numbers;
    for (std::size_t i = 0; i < text.size();) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        long long v = 0;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) v = v * 10 + (text[i++] - '0');
        numbers.push_back(v);
    }
    return numbers;
}

// A quoted pzx2txt text with its backslash escapes resolved.
std::string Unescape(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        out += c == 'r' ? '\r' : c == 'n' ? '\n' : c == 't' ? '\t' : c;
    }
    return out;
}

// One block of a tzxlist listing: its type id ("0x10") and its lines, trimmed.
struct TzxlistBlock {
    std::string type;
    std::vector<std::string> lines;
};

std::vector<TzxlistBlock> ReadTzxlist(const fs::path& path)
{
    std::vector<TzxlistBlock> blocks;
    for (const std::string& raw : Lines(path)) {
        const std::string line = Trim(raw);
        if (line.starts_with("--= Block #")) {
            blocks.emplace_back();
            continue;
        }
        if (blocks.empty() || line.empty() || line.starts_with("Total tape duration")) continue;
        if (line.starts_with("Block type ")) blocks.back().type = line.substr(11, line.find(' ', 11) - 11);
        blocks.back().lines.push_back(line);
    }
    return blocks;
}

// tzxlist's check of a data block: "Checksum: 0xNN (PASS)", NN being the XOR
// of every byte but the last, PASS when that equals the last.
struct PeerChecksum {
    int value;
    bool pass;
};
std::optional<PeerChecksum> ReadChecksum(const TzxlistBlock& b)
{
    auto text = Field(b.lines, "Checksum");
    if (!text) return std::nullopt;
    return PeerChecksum{std::stoi(text->substr(2, 2), nullptr, 16), text->find("(PASS)") != std::string::npos};
}

// The 10-character name of a decoded tape header ("Program: "name" LINE 1").
std::optional<std::string> ReadHeaderName(const TzxlistBlock& b)
{
    bool afterRaw = false;
    for (const std::string& line : b.lines) {
        if (line.starts_with("Raw header:")) {
            afterRaw = true;
            continue;
        }
        const auto quote = line.find('"');
        if (afterRaw && quote != std::string::npos && line.size() >= quote + 11) return line.substr(quote + 1, 10);
    }
    return std::nullopt;
}

// tapinfo's "Data: a, b, c ... x, y, z": all bytes, or the first and last seven.
struct PeerData {
    std::vector<long long> head, tail;
};
std::vector<std::optional<PeerData>> ReadTapinfoData(const fs::path& path)
{
    std::vector<std::optional<PeerData>> blocks;
    for (const std::string& line : Lines(path)) {
        if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0])) && line.find(':') != std::string::npos) {
            blocks.emplace_back();
            continue;
        }
        const std::string t = Trim(line);
        if (blocks.empty() || !t.starts_with("Data:")) continue;
        const std::string list = t.substr(5);
        const auto dots = list.find("...");
        PeerData data;
        data.head = Numbers(list.substr(0, dots));
        if (dots != std::string::npos) data.tail = Numbers(list.substr(dots + 3));
        blocks.back() = data;
    }
    return blocks;
}

// pzx2txt: the data bytes of each DATA block, and the texts of each PZXT.
struct Pzx2txt {
    std::vector<Bytes> data;
    std::vector<std::vector<std::string>> infos;
};

Bytes BodyBytes(std::string_view body)
{
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < body.size(); i += 2)
        bytes.push_back(body[i] == '.' ? std::uint8_t(body[i + 1]) : std::uint8_t(std::stoi(std::string(body.substr(i, 2)), nullptr, 16)));
    return bytes;
}

Pzx2txt ReadPzx2txt(const fs::path& path)
{
    Pzx2txt out;
    bool inData = false;
    for (const std::string& raw : Lines(path)) {
        const std::string line = Trim(raw);
        const std::string word = line.substr(0, line.find(' '));
        if (word == "DATA") {
            out.data.emplace_back();
            inData = true;
        } else if (word == "PZX") {
            out.infos.emplace_back();
            inData = false;
        } else if (word == "INFO" && !out.infos.empty()) {
            out.infos.back().push_back(Unescape(line.substr(6, line.size() - 7)));
        } else if (inData && word == "BODY") {
            out.data.back() = out.data.back() + BodyBytes(line.substr(5));
        } else if (inData && word == "BYTE") {
            for (long long v : Numbers(line.substr(5))) out.data.back().push_back(std::uint8_t(v));
        } else if (inData && word == "WORD") {
            for (long long v : Numbers(line.substr(5))) out.data.back() = out.data.back() + Le16(unsigned(v));
        } else if (line.empty()) {
            inData = false;
        }
    }
    return out;
}

// Exit status of each peer on each file (REFS-STATUS.tsv).
std::map<std::string, int> PeerStatus(const fs::path& corpus)
{
    std::map<std::string, int> status;
    for (const std::string& line : Lines(corpus / "REFS-STATUS.tsv")) {
        std::istringstream in(line);
        std::string file, tool, code;
        if (std::getline(in, file, '\t') && std::getline(in, tool, '\t') && std::getline(in, code, '\t') &&
            !code.empty() && std::isdigit(static_cast<unsigned char>(code[0])))
            status[file + " " + tool] = std::stoi(code);
    }
    return status;
}

// ---- our side ----------------------------------------------------------------

std::vector<fs::path> CorpusFiles(const fs::path& corpus, const char* folder)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(corpus / folder)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && !name.ends_with(".txt") && !name.ends_with(".png")) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

Bytes FileBytes(const fs::path& path)
{
    Bytes bytes;
    EXPECT_TRUE(ReadWholeFile(path.string(), bytes)) << path;
    return bytes;
}

// One tape block of our list: the first row of each block number after the
// file description rows.
struct OurBlock {
    int row;
    int kind;
    std::vector<std::string> values;
};
std::vector<OurBlock> Blocks(const TSpectrumFile& doc)
{
    std::vector<OurBlock> blocks;
    for (int i = 0; i < doc.BlockCount(); ++i) {
        if (doc.GetNumber(i) <= 2 || (i > 0 && doc.GetNumber(i) == doc.GetNumber(i - 1))) continue;
        OurBlock b{i, 0, {}};
        doc.GetValues(i, b.kind, b.values);
        blocks.push_back(b);
    }
    return blocks;
}

bool IsTapeHeaderKind(int kind)
{
    return (kind >= tapeprogramheader && kind <= tapescreensheader) || kind == tapebrokenheader || kind == tapecustomheader;
}
bool IsTapeBlockKind(int kind)
{
    return IsTapeHeaderKind(kind) || (kind >= standardblock && kind <= brokencustomblock);
}

// The bytes of a tape block row as they stood on tape: flag, body, stored checksum.
Bytes TapeBlockBytes(const TSpectrumFile& doc, const OurBlock& b)
{
    const Bytes body = DataOf(doc, b.row);
    int flag = 255;
    if (IsTapeHeaderKind(b.kind)) flag = 0;
    if (b.kind == customblock || b.kind == brokencustomblock) flag = std::stoi(b.values.at(0));
    std::uint8_t checksum = TapeChecksum(std::uint8_t(flag), body);
    if (b.kind == tapebrokenheader) checksum = std::uint8_t(std::stoi(b.values.at(5)));
    if (b.kind == brokenblock) checksum = std::uint8_t(std::stoi(b.values.at(0)));
    if (b.kind == brokencustomblock) checksum = std::uint8_t(std::stoi(b.values.at(1)));
    return Bytes{std::uint8_t(flag)} + body + Bytes{checksum};
}

void ExpectChecksumAgrees(const Bytes& bytes, const TzxlistBlock& peer, const std::string& where)
{
    auto checksum = ReadChecksum(peer);
    ASSERT_TRUE(checksum) << where;
    const std::uint8_t x = TapeChecksum(0, std::span(bytes).first(bytes.size() - 1));
    EXPECT_EQ(checksum->value, x) << where;
    EXPECT_EQ(checksum->pass, x == bytes.back()) << where;
}

// tapinfo shows all bytes of a block or its first and last seven.
void ExpectDataAgrees(const Bytes& bytes, const PeerData& peer, const std::string& where)
{
    std::vector<long long> ours(bytes.begin(), bytes.end());
    if (peer.tail.empty()) {
        EXPECT_EQ(ours, peer.head) << where;
        return;
    }
    ASSERT_GE(ours.size(), peer.head.size() + peer.tail.size()) << where;
    EXPECT_EQ(std::vector<long long>(ours.begin(), ours.begin() + std::ptrdiff_t(peer.head.size())), peer.head) << where;
    EXPECT_EQ(std::vector<long long>(ours.end() - std::ptrdiff_t(peer.tail.size()), ours.end()), peer.tail) << where;
}

// Header names as rows show them: trailing blanks and control codes dropped,
// other control codes as "?".
std::string RowName(const std::string& peerName)
{
    return CleanText(TapeHeaderName(std::span(reinterpret_cast<const std::uint8_t*>(peerName.data()), peerName.size())));
}

// ---- the tests ---------------------------------------------------------------

// Files the peers reject are damaged or not Spectrum tapes; those named
// invalid-* are damaged on purpose. Every other tape file loads. The corpus
// cartridges are shorter than the 137923 bytes of a full cartridge (they
// hold 10 or 179 sectors), and only full cartridges are read: they load
// nothing, silently.
TEST(TapeCorpus, EveryFileLoadsOrFailsCleanly)
{
    const fs::path corpus = CorpusDir();
    if (corpus.empty()) GTEST_SKIP() << "no corpus";
    const auto status = PeerStatus(corpus);
    for (const char* folder : {"tap", "pzx", "mdr"}) {
        for (const fs::path& path : CorpusFiles(corpus, folder)) {
            const std::string name = path.filename().string();
            const std::string key = std::string(folder) + "/" + name;
            const Bytes bytes = FileBytes(path);
            bool shouldLoad = !name.starts_with("invalid-");
            if (std::string(folder) != "mdr") shouldLoad = shouldLoad && status.at(key + " tzxlist") == 0;
            if (std::string(folder) == "mdr") shouldLoad = bytes.size() == kMdrImageSize;
            for (bool compatibility : {true, false}) {
                TSpectrumFile doc;
                std::vector<std::string> messages;
                LoadFeedback feedback;
                feedback.showMessages = true;
                feedback.showMessage = [&messages](const std::string& m) { messages.push_back(m); };
                const LoadResult result = LoadBytes(doc, bytes, name, WithCompatibility(compatibility), feedback);
                EXPECT_EQ(result.fileTypeId != kFileUnknown, shouldLoad) << key;
                if (result.fileTypeId == kFileUnknown) {
                    EXPECT_EQ(doc.BlockCount(), 0) << key;
                    EXPECT_LE(messages.size(), 1u) << key;
                } else {
                    EXPECT_GT(doc.BlockCount(), 2) << key;
                    EXPECT_TRUE(messages.empty()) << key;
                }
            }
        }
    }
}

// Simple TAP files: one block per record, with the length, checksum, header
// name and bytes both peers show.
TEST(TapeCorpus, TapBlocksAgreeWithPeers)
{
    const fs::path corpus = CorpusDir();
    if (corpus.empty()) GTEST_SKIP() << "no corpus";
    const auto status = PeerStatus(corpus);
    int compared = 0;
    for (const fs::path& path : CorpusFiles(corpus, "tap")) {
        const std::string key = "tap/" + path.filename().string();
        if (status.at(key + " tzxlist") != 0) continue;
        ReaderRun run;
        RunReader(run, FileBytes(path), path.filename().string());
        ASSERT_EQ(run.fileTypeId, kFileTap) << key;
        const auto ours = Blocks(run.doc);
        const auto peer = ReadTzxlist(path.string() + ".tzxlist.txt");
        const auto peerData = ReadTapinfoData(path.string() + ".tapinfo.txt");
        ASSERT_EQ(ours.size(), peer.size()) << key;
        ASSERT_EQ(ours.size(), peerData.size()) << key;
        for (std::size_t i = 0; i < ours.size(); ++i) {
            const std::string where = key + " block " + std::to_string(i);
            const OurBlock& b = ours[i];
            EXPECT_EQ(peer[i].type, "0x10") << where;
            ASSERT_TRUE(IsTapeBlockKind(b.kind)) << where;
            const Bytes bytes = TapeBlockBytes(run.doc, b);
            EXPECT_EQ(Field(peer[i].lines, "Block length"), std::to_string(bytes.size()) + " bytes") << where;
            ExpectChecksumAgrees(bytes, peer[i], where);
            const bool peerHeader = std::any_of(peer[i].lines.begin(), peer[i].lines.end(),
                                                [](const std::string& l) { return l.starts_with("Block header,"); });
            EXPECT_EQ(IsTapeHeaderKind(b.kind), peerHeader) << where;
            if (peerHeader) {
                auto name = ReadHeaderName(peer[i]);
                ASSERT_TRUE(name) << where;
                EXPECT_EQ(b.values.at(0), RowName(*name)) << where;
            }
            ASSERT_TRUE(peerData[i]) << where;
            ExpectDataAgrees(bytes, *peerData[i], where);
            ++compared;
        }
    }
    EXPECT_GT(compared, 100);
}

// The PZX block kinds tzxlist shows each PZX block as, when every block is
// one row.
const std::map<int, std::string> kPeerPzxTypes = {
    {tzxarchiveblock, "0x32"}, {tzxgenericpulses, "0x101"}, {pzxdatablock, "0x102"},
    {pzxpauseblock, "0x20"},   {tzxstoptape48kblock, "0x2a"}, {browsepoint, "0x30"},
};

// "Pulse 0: length 2168 tstates, repeated 8063 times" lines as our pulse text.
std::string PeerPulseText(const std::vector<std::string>& lines, std::size_t from, std::size_t to)
{
    std::string text;
    for (std::size_t i = from; i < to; ++i) {
        const auto n = Numbers(lines[i]);  // index, length, [repeats]
        if (!text.empty()) text += ", ";
        text += std::to_string(n.at(1));
        if (n.size() > 2 && n[2] != 1) text += " *" + std::to_string(n[2]);
    }
    return text;
}

// Every PZX block as one row: the block sequence, pulses, data shapes, pauses
// and browse texts of tzxlist, and the data bytes and archive texts of
// pzx2txt.
//
// Known disagreement: tzxlist shows only the title of a PZXT block
// (pzx-archive-info-tags.pzx: "Test Game"), while we, pzx2txt and tapinfo
// also show its "Author" pair; the archive rows are therefore checked
// against pzx2txt.
TEST(TapeCorpus, PzxBlocksAgreeWithPeers)
{
    const fs::path corpus = CorpusDir();
    if (corpus.empty()) GTEST_SKIP() << "no corpus";
    for (const fs::path& path : CorpusFiles(corpus, "pzx")) {
        const std::string key = "pzx/" + path.filename().string();
        ReaderRun run;
        RunReader(run, FileBytes(path), path.filename().string(), WithCompatibility(false));
        ASSERT_EQ(run.fileTypeId, kFilePzx) << key;
        const auto ours = Blocks(run.doc);
        const auto peer = ReadTzxlist(path.string() + ".tzxlist.txt");
        const Pzx2txt text = ReadPzx2txt(path.string() + ".pzx2txt.txt");
        ASSERT_EQ(ours.size(), peer.size()) << key;
        std::size_t data = 0, info = 0;
        for (std::size_t i = 0; i < ours.size(); ++i) {
            const std::string where = key + " block " + std::to_string(i);
            const OurBlock& b = ours[i];
            ASSERT_TRUE(kPeerPzxTypes.contains(b.kind)) << where;
            ASSERT_EQ(kPeerPzxTypes.at(b.kind), peer[i].type) << where;
            const auto& lines = peer[i].lines;
            switch (b.kind) {
            case tzxarchiveblock: {
                EXPECT_EQ(Field(lines, "Full Title"), b.values.at(1)) << where;
                // The PZXT texts: the title, then key and value pairs.
                while (info < text.infos.size() && text.infos[info].empty()) ++info;
                ASSERT_LT(info, text.infos.size()) << where;
                std::vector<std::string> texts = text.infos[info++];
                texts.insert(texts.begin(), "Title");
                int row = b.row;
                for (std::size_t t = 0; t + 1 < texts.size(); t += 2, ++row) {
                    int kind;
                    std::vector<std::string> values;
                    ASSERT_TRUE(run.doc.GetValues(row, kind, values)) << where;
                    EXPECT_EQ(kind, tzxarchiveblock) << where;
                    EXPECT_EQ(values, (std::vector<std::string>{texts[t], texts[t + 1]})) << where;
                }
                break;
            }
            case tzxgenericpulses: {
                const auto first = std::find_if(lines.begin(), lines.end(), [](auto& l) { return l.starts_with("Pulse "); });
                EXPECT_EQ(b.values.at(0), PeerPulseText(lines, std::size_t(first - lines.begin()), lines.size())) << where;
                break;
            }
            case pzxdatablock: {
                // Values: last bits, tail, 0-bit pulses, 1-bit pulses, level.
                const auto set = std::find(lines.begin(), lines.end(), "Set data bits are") - lines.begin();
                const auto reset = std::find(lines.begin(), lines.end(), "Reset data bits are") - lines.begin();
                const auto length = std::find_if(lines.begin(), lines.end(), [](auto& l) { return l.starts_with("Data length"); }) - lines.begin();
                auto pulses = [&](std::ptrdiff_t from, std::ptrdiff_t to) {
                    std::string joined;
                    for (auto k = from + 1; k < to; ++k) joined += (joined.empty() ? "" : ", ") + std::to_string(Numbers(lines[std::size_t(k)]).at(1));
                    return joined;
                };
                EXPECT_EQ(b.values.at(2), pulses(reset, set)) << where;
                EXPECT_EQ(b.values.at(3), pulses(set, length)) << where;
                EXPECT_EQ(Field(lines, "Initial polarity"), b.values.at(4)) << where;
                const auto sizes = Numbers(lines[std::size_t(length)]);  // bytes, bits in the last byte
                EXPECT_EQ(run.doc.GetLength(b.row), sizes.at(0)) << where;
                EXPECT_EQ(b.values.at(0), std::to_string(sizes.at(1))) << where;
                EXPECT_EQ(Field(lines, "Tail length"), b.values.at(1) + " tstates") << where;
                const Bytes bytes = DataOf(run.doc, b.row);
                ASSERT_LT(data, text.data.size()) << where;
                EXPECT_EQ(bytes, text.data[data++]) << where;
                // A one-byte block has no checksum; tzxlist's "Datablock length" underflows there.
                if (bytes.size() >= 2) ExpectChecksumAgrees(bytes, peer[i], where);
                break;
            }
            case pzxpauseblock:
                EXPECT_EQ(Field(lines, "Length"), b.values.at(0) + " ms") << where;
                EXPECT_EQ(Field(lines, "Initial polarity"), b.values.at(1)) << where;
                break;
            case browsepoint:
                EXPECT_EQ(Field(lines, "Comment"), b.values.at(0)) << where;
                break;
            default:
                break;
            }
        }
        EXPECT_EQ(data, text.data.size()) << key;
    }
}

// In compatibility mode every DATA block gives one row holding its bytes (a
// tape block without its flag and checksum, a fragment, a direct recording or
// a generalized data stream); tape headers and checksums agree with tzxlist.
TEST(TapeCorpus, PzxCompatibilityKeepsEveryDataBlock)
{
    const fs::path corpus = CorpusDir();
    if (corpus.empty()) GTEST_SKIP() << "no corpus";
    int tapeBlocks = 0;
    for (const fs::path& path : CorpusFiles(corpus, "pzx")) {
        const std::string key = "pzx/" + path.filename().string();
        ReaderRun run;
        RunReader(run, FileBytes(path), path.filename().string(), WithCompatibility(true));
        ASSERT_EQ(run.fileTypeId, kFilePzx) << key;
        const Pzx2txt text = ReadPzx2txt(path.string() + ".pzx2txt.txt");
        std::vector<TzxlistBlock> peerData;
        for (const auto& b : ReadTzxlist(path.string() + ".tzxlist.txt"))
            if (b.type == "0x102") peerData.push_back(b);
        ASSERT_EQ(peerData.size(), text.data.size()) << key;
        std::size_t data = 0;
        for (int row = 2; row < run.doc.BlockCount(); ++row) {
            OurBlock b{row, 0, {}};
            run.doc.GetValues(row, b.kind, b.values);
            const bool tape = IsTapeBlockKind(b.kind);
            if (!tape && b.kind != fragmentblock && b.kind != tzxdirectrecording && b.kind != tzxdatastream) continue;
            const std::string where = key + " data block " + std::to_string(data);
            ASSERT_LT(data, text.data.size()) << where;
            const Bytes bytes = tape ? TapeBlockBytes(run.doc, b) : DataOf(run.doc, row);
            EXPECT_EQ(bytes, text.data[data]) << where;
            if (tape) {
                ExpectChecksumAgrees(bytes, peerData[data], where);
                const auto name = ReadHeaderName(peerData[data]);
                EXPECT_EQ(IsTapeHeaderKind(b.kind), name.has_value()) << where;
                if (name && IsTapeHeaderKind(b.kind)) {
                    EXPECT_EQ(b.values.at(0), RowName(*name)) << where;
                }
                ++tapeBlocks;
            }
            ++data;
        }
        EXPECT_EQ(data, text.data.size()) << key;
    }
    EXPECT_GT(tapeBlocks, 10);
}

// The corpus cartridges hold fewer than 254 sectors. Completed with blank
// sectors (and their write-protection byte moved to the end) they read as
// full cartridges.
TEST(TapeCorpus, ShortCartridgesReadWhenCompleted)
{
    const fs::path corpus = CorpusDir();
    if (corpus.empty()) GTEST_SKIP() << "no corpus";
    struct Case {
        const char* file;
        std::vector<std::string> rows;
        std::size_t bodyLength;
    } cases[] = {
        {"fuse-success.mdr",
         {"105|3|  Volume label:\"Success\"|||", "104|4|  Write-protection|No||",
          "128|5|PROGR \"Success\" LINE 10|Prog:36;  Vars:0|9|", "18|6|  Standard data||36|"},
         36},
        // The sector header flag is 35 here, not 1, so the volume label stays empty.
        {"zesarux-testmicrodrive.mdr",
         {"105|3|  Volume label:\"\"|||", "104|4|  Write-protection|No||",
          "128|5|PROGR \"test\" LINE 1|Prog:107;  Vars:0|9|", "18|6|  Standard data||107|"},
         107},
        {"libspectrum-writeprotected.mdr", {"105|3|  Volume label:\"\"|||", "104|4|  Write-protection|Yes||"}, 0},
    };
    for (const auto& c : cases) {
        const Bytes bytes = FileBytes(corpus / "mdr" / c.file);
        const std::size_t sectors = (bytes.size() - 1) / kMdrSectorSize;
        Bytes image(bytes.begin(), bytes.begin() + std::ptrdiff_t(sectors * kMdrSectorSize));
        image.resize(kMdrImageSize, 0);
        image.back() = bytes[sectors * kMdrSectorSize];
        ReaderRun run;
        RunReader(run, image, c.file);
        ASSERT_EQ(run.fileTypeId, kFileMdr) << c.file;
        EXPECT_EQ(BriefBlockRows(run.doc), c.rows) << c.file;
        if (c.bodyLength) {
            EXPECT_EQ(DataOf(run.doc, run.doc.BlockCount() - 1).size(), c.bodyLength) << c.file;
        }
    }
}

}  // namespace
}  // namespace lumenprobe
