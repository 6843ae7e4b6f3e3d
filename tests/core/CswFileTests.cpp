/*
 * Tests the CSW tape reader. Each test builds version 1 or version 2 files byte by byte, with
 * run-length pulses stored raw or zlib-compressed, and loads them through LoadBytes with feedback
 * callbacks that record every message and question. The resulting rows, data and pulse counts are
 * then checked. DecodeCswPulses is also called on its own to test its byte counts, compression
 * values and inflate ceiling. Other tests cut a file at every length and compare sample-folder
 * recordings with a peer's listing and pulse dump; the folder test is skipped when there is no
 * folder.
 */
#include <gtest/gtest.h>
#include <libdeflate.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "TestSupport.h"
#include "document/FileTypes.h"
#include "formats/tape/CswFile.h"

namespace lumenprobe {
namespace {

using namespace test;

// Signature, the byte 26, major and minor version.
Bytes CswHeader(int major, int minor) { return Text("Compressed Square Wave") + Bytes{26, std::uint8_t(major), std::uint8_t(minor)}; }

// Version 1.1: the 25-byte header, a 16-bit sampling rate, compression and flags bytes and 3
// reserved bytes, so the pulses start at offset 32.
Bytes CswV1(unsigned rate, int compression, int flags, const Bytes& pulses)
{
    return CswHeader(1, 1) + Le16(rate)  // sampling rate
           + Bytes{std::uint8_t(compression), std::uint8_t(flags)} + Filler(3)  // compression, flags, reserved
           + pulses;
}

// Version 2.0 adds a 27-byte part: 32-bit rate and stated pulse count, compression, flags and
// extension length, then a 16-byte application name. The extension bytes and the pulses follow.
Bytes CswV2(unsigned rate, unsigned statedPulses, int compression, int flags, const Bytes& pulses,
            std::string_view application = "maker", const Bytes& extension = {})
{
    std::string name(application);
    // resize pads a short name with NULs and cuts a long one to 16, so "an encoder name!!" is
    // stored without its last "!".
    name.resize(16, '\0');
    return CswHeader(2, 0) + Le32(rate) + Le32(statedPulses)                                   // rate, pulse count
           + Bytes{std::uint8_t(compression), std::uint8_t(flags), std::uint8_t(extension.size())}  // compression, flags, E
           + Text(name) + extension + pulses;
}

// The bytes without their last n.
Bytes operator-(Bytes bytes, std::size_t n)
{
    bytes.resize(bytes.size() - n);
    return bytes;
}

// n one-sample-run pulses of 1 to 255 samples, and one long pulse of 300.
Bytes SamplePulses(int n)
{
    Bytes rle;
    for (int i = 0; i < n; ++i) rle.push_back(std::uint8_t(1 + i % 255));
    // Each nonzero byte is one pulse of that many samples; a zero byte takes the next four bytes
    // as a little-endian length. SamplePulses(3) is thus 4 pulses in 8 bytes, and
    // SamplePulses(1000) is 1001 pulses in 1005 bytes.
    return rle + Bytes{0} + Le32(300);
}

struct Load {
    TSpectrumFile doc;
    int fileTypeId = 0;
    std::vector<std::string> messages;
    std::vector<std::string> questions;
};

// The ask callback records each question and gives back the same answer every time.
void LoadCsw(Load& load, const Bytes& bytes, bool showMessages = true, Answer answer = Answer::Yes)
{
    LoadFeedback feedback;
    feedback.showMessages = showMessages;
    feedback.showMessage = [&load](const std::string& m) { load.messages.push_back(m); };
    feedback.ask = [&load, answer](const std::string& q) {
        load.questions.push_back(q);
        return answer;
    };
    load.fileTypeId = LoadBytes(load.doc, bytes, "tape.csw", Settings{}, feedback).fileTypeId;
}

// A row's bytes, empty when it has none.
Bytes DataOf(const TSpectrumFile& doc, int index)
{
    const auto data = doc.GetData(index);
    return Bytes(data.begin(), data.end());
}

std::vector<std::string> RowsAfterFileInfo(const TSpectrumFile& doc)
{
    auto rows = RowTexts(doc);
    // Drops the file type and file info rows; a document with fewer than two rows comes back
    // whole.
    return rows.size() >= 2 ? std::vector<std::string>(rows.begin() + 2, rows.end()) : rows;
}

TEST(CswFile, ReadsVersionOneRle)
{
    const Bytes pulses = SamplePulses(3);
    Load load;
    // Compression 1 stores the pulses as they are, and flags 1 shows as a high signal level.
    LoadCsw(load, CswV1(44100, 1, 1, pulses));
    ASSERT_EQ(load.fileTypeId, kFileCsw);
    const auto rows = RowTexts(load.doc);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], "125|1|FILE TYPE|CSW recording files ||||||");
    EXPECT_TRUE(rows[1].starts_with("126|2|FILE INFO|Format:CSW,")) << rows[1];
    EXPECT_EQ(rows[2], "112|3|  Version|1.1||||||");
    EXPECT_EQ(rows[3], "249|4|  Set signal level|Signal level:high||||||");
    EXPECT_TRUE(rows[4].starts_with("242|5|  CSW recording|Sampling rate:44100;  Pulses:4|8|||")) << rows[4];
    EXPECT_EQ(DataOf(load.doc, 4), pulses);
}

TEST(CswFile, ReadsVersionTwoRawAndCompressed)
{
    const Bytes pulses = SamplePulses(1000);
    for (int compression : {1, 2}) {
        const Bytes stored = compression == 2 ? ZlibCompress(pulses) : pulses;
        Load load;
        // The stated 1001 matches the pulse count, so no question is asked. The two extension
        // bytes appear in no row, and flags 0 shows as a low level.
        LoadCsw(load, CswV2(22050, 1001, compression, 0, stored, "an encoder name!!", Bytes{7, 7}));
        ASSERT_EQ(load.fileTypeId, kFileCsw) << compression;
        EXPECT_TRUE(load.questions.empty());
        const auto rows = RowsAfterFileInfo(load.doc);
        ASSERT_EQ(rows.size(), 4u);
        EXPECT_EQ(rows[0], "112|3|  Version|2.0||||||");
        EXPECT_EQ(rows[1], "250|4|  Description|\"an encoder name!\"||||||");  // 16 characters at most
        EXPECT_EQ(rows[2], "249|5|  Set signal level|Signal level:low||||||");
        EXPECT_TRUE(rows[3].starts_with("242|6|  CSW recording|Sampling rate:22050;  Pulses:1001|1005|||")) << rows[3];
        EXPECT_EQ(DataOf(load.doc, 5), pulses);
        // Stored pulses stay a slice of the loaded file; inflated ones have their own buffer.
        EXPECT_EQ(load.doc.GetBlockData(5).buffer() == load.doc.Source(), compression == 1) << compression;
    }
}

TEST(CswFile, HeaderOnlyFileHasAnEmptyRecording)
{
    Load load;
    // Compression 2 with no pulse bytes still gives an empty recording rather than an inflate
    // error. The name ends at its first NUL, so "x\0y" shows as "x".
    LoadCsw(load, CswV2(44100, 0, 2, 0, {}, std::string_view("x\0y", 3)));
    ASSERT_EQ(load.fileTypeId, kFileCsw);
    const auto rows = RowsAfterFileInfo(load.doc);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1], "250|4|  Description|\"x\"||||||");
    EXPECT_EQ(rows[3], "242|6|  CSW recording|Sampling rate:44100;  Pulses:0|0|||||");
    EXPECT_TRUE(DataOf(load.doc, 5).empty());
}

TEST(CswFile, MismatchedPulseCountIsAskedAbout)
{
    // 1000 one-sample-run pulses against a header that says otherwise. However
    // far the stated count is off, the data is decoded whole and the user asked.
    const Bytes pulses = Filler(1000, 9);
    struct Case {
        int compression;
        unsigned stated;
    } cases[] = {{2, 999}, {2, 1001}, {2, 100}, {2, 0}, {1, 0}, {2, 0xFFFFFFFF}};
    for (const auto& c : cases) {
        const Bytes file = CswV2(44100, c.stated, c.compression, 0, c.compression == 2 ? ZlibCompress(pulses) : pulses);
        const std::string what = std::to_string(c.compression) + "/" + std::to_string(c.stated);
        // The stated count is printed as a 64-bit number, so 0xFFFFFFFF shows as 4294967295. The
        // row's info gives the 1000 pulses actually decoded.
        const std::string question = "There are 1000 pulses in the CSW file, but there\n\nshould be " +
                                     std::to_string(std::int64_t(c.stated)) + " instead. Load anyway?";
        Load load;
        LoadCsw(load, file, true, Answer::Yes);
        ASSERT_EQ(load.fileTypeId, kFileCsw) << what;
        EXPECT_EQ(load.questions, std::vector<std::string>{question}) << what;
        EXPECT_EQ(load.doc.GetInfo(load.doc.BlockCount() - 1), "Sampling rate:44100;  Pulses:1000") << what;
        EXPECT_EQ(DataOf(load.doc, load.doc.BlockCount() - 1), pulses) << what;
    }

    const Bytes file = CswV2(44100, 999, 2, 0, ZlibCompress(pulses));
    // No and Cancel both end the load with type 0 and no blocks, and neither adds a message.
    for (Answer declined : {Answer::No, Answer::Cancel}) {
        Load load;
        LoadCsw(load, file, true, declined);
        EXPECT_EQ(load.fileTypeId, 0);
        EXPECT_EQ(load.questions.size(), 1u);
        EXPECT_TRUE(load.messages.empty());  // declining is not an error to report
        EXPECT_EQ(load.doc.BlockCount(), 0);
    }
    Load silent;
    // Without messages nothing is asked, and the mismatch alone fails the load.
    LoadCsw(silent, file, false);
    EXPECT_EQ(silent.fileTypeId, 0);
    EXPECT_TRUE(silent.questions.empty());
    EXPECT_EQ(silent.doc.BlockCount(), 0);

    TSpectrumFile doc;
    const Settings settings;
    const LoadFeedback quiet;
    ReaderContext context{doc, ByteReader(file), "", 0, "tape.csw", kFileCsw, settings, quiet, quiet.progress};
    // Called directly with quiet feedback, the reader returns the mismatch status instead of a
    // file type.
    EXPECT_EQ(ReadCswFile(context), kCswPulseCountMismatch);
}

// The version is major + minor / 100: the 27-byte part is read from 2.00 on,
// however the two bytes spell it.
TEST(CswFile, VersionTwoPartFollowsTheVersionNumber)
{
    const Bytes pulses = SamplePulses(3);
    struct Case {
        int major, minor;
        bool version2;
    } cases[] = {{2, 0, true}, {1, 100, true}, {0, 200, true}, {1, 255, true}, {1, 99, false}, {0, 199, false}};
    // The version number is major + minor / 100: 1.100 and 0.200 reach 2.00 and read the 27-byte
    // part, while 1.99 and 0.199 stay below it. The Version row prints the two bytes as they
    // stand, as "1.100".
    for (const auto& c : cases) {
        Bytes file = c.version2 ? CswV2(22050, 4, 1, 1, pulses) : CswV1(22050, 1, 1, pulses);
        // Offsets 23 and 24 follow the 22 signature characters and the byte 26 at offset 22.
        file[23] = std::uint8_t(c.major);  // the version bytes after the signature and 26
        file[24] = std::uint8_t(c.minor);
        const std::string what = std::to_string(c.major) + "." + std::to_string(c.minor);
        Load load;
        LoadCsw(load, file);
        ASSERT_EQ(load.fileTypeId, kFileCsw) << what << ": " << (load.messages.empty() ? "" : load.messages[0]);
        const auto rows = RowsAfterFileInfo(load.doc);
        ASSERT_EQ(rows.size(), c.version2 ? 4u : 3u) << what;
        EXPECT_EQ(rows[0], "112|3|  Version|" + what + "||||||");
        if (c.version2) {
            EXPECT_EQ(rows[1], "250|4|  Description|\"maker\"||||||") << what;
        }
        EXPECT_TRUE(rows.back().find("Sampling rate:22050;  Pulses:4|8|") != std::string::npos) << rows.back();
    }
}

TEST(CswFile, MalformedFilesFailWithTheirMessage)
{
    const Bytes zrle = ZlibCompress(Filler(100000, 1));
    struct Case {
        const char* what;
        Bytes file;
        const char* message;
    } cases[] = {
        {"shorter than the header", Text("Compressed Square Wave"), "Unexpected end of file!"},
        {"wrong signature", Text("Compressed Square Wavf") + Bytes{26, 2, 0} + Filler(27), "Bad signature!"},
        {"no 26", Text("Compressed Square Wave") + Bytes{27, 2, 0} + Filler(27), "Bad signature!"},
        {"version 2 part cut short", CswHeader(2, 0) + Filler(26), "Unexpected end of file!"},
        {"extension past the end", CswV2(44100, 0, 1, 0, {}, "", Filler(5)) - 1, "Unexpected end of file!"},
        {"version 1 part cut short", CswHeader(1, 1) + Filler(6), "Unexpected end of file!"},
        {"version 2 compression 3", CswV2(44100, 1, 3, 0, Bytes{5}), "Illegal compression type!"},
        {"version 2 compression 0", CswV2(44100, 1, 0, 0, Bytes{5}), "Illegal compression type!"},
        {"version 1.01 with Z-RLE", CswHeader(1, 1) + Le16(44100) + Bytes{2, 0} + Filler(3) + ZlibCompress(Bytes{5}),
         "Illegal compression type!"},
        {"long pulse cut short", CswV2(44100, 2, 1, 0, Bytes{5, 0, 1, 2}), "Bad pulse data!"},
        {"long pulse cut short, version 1", CswV1(44100, 1, 0, Bytes{0, 1, 2, 3}), "Bad pulse data!"},
        {"not zlib data", CswV2(44100, 3, 2, 0, Bytes{1, 2, 3}), "Uncompressing error!"},
        {"truncated zlib data", CswV2(44100, 100000, 2, 0, zrle - 8),
         "Uncompressing error!"},
    };
    for (const auto& c : cases) {
        Load load;
        LoadCsw(load, c.file);
        EXPECT_EQ(load.fileTypeId, 0) << c.what;
        EXPECT_EQ(load.doc.BlockCount(), 0) << c.what;
        EXPECT_EQ(load.messages, std::vector<std::string>{c.message}) << c.what;
    }
}

TEST(CswFile, DecodeCswPulsesBoundsAndCounts)
{
    const Bytes rle = Bytes{1, 0} + Le32(70000) + Bytes{255};
    const Bytes zrle = ZlibCompress(rle);
    // A megabyte of zeros packs into about a kilobyte: a small bomb.
    const Bytes bomb = ZlibCompress(Filler(1 << 20, 0));
    struct Case {
        const char* what;
        Bytes bytes;
        std::int64_t count;
        int compression;
        std::size_t ceiling;
        int status;
        std::int64_t pulses;
    } cases[] = {
        {"nothing to read", {}, 0, 7, kCswMaxInflatedBytes, kCswOk, 0},
        {"negative count", Bytes{1}, -1, 1, kCswMaxInflatedBytes, kCswOk, 0},
        {"unknown compression", Bytes{1}, 1, 3, kCswMaxInflatedBytes, kCswUnknownCompression, 0},
        {"count beyond the stream", Bytes{1}, 2, 1, kCswMaxInflatedBytes, kCswUnexpectedEnd, 0},
        {"raw", rle, std::int64_t(rle.size()), 1, kCswMaxInflatedBytes, kCswOk, 3},
        {"raw beyond the ceiling", rle, std::int64_t(rle.size()), 1, 1, kCswOk, 3},  // bytes that exist are kept
        {"compressed, exact ceiling", zrle, std::int64_t(zrle.size()), 2, rle.size(), kCswOk, 3},
        {"compressed, ceiling one short", zrle, std::int64_t(zrle.size()), 2, rle.size() - 1, kCswInflateFailed, 0},
        {"bomb above the ceiling", bomb, std::int64_t(bomb.size()), 2, 64 * 1024, kCswInflateFailed, 0},
        {"bomb one byte above", bomb, std::int64_t(bomb.size()), 2, (1 << 20) - 1, kCswInflateFailed, 0},
    };
    for (const auto& c : cases) {
        ByteReader stream(c.bytes);
        CswPulses pulses;
        EXPECT_EQ(DecodeCswPulses(stream, c.count, c.compression, pulses, c.ceiling), c.status) << c.what;
        EXPECT_EQ(pulses.pulseCount, c.pulses) << c.what;
    }
}

// Inflated pulses come out whole at their exact size whether they fill the
// first output buffer exactly, just overflow it, or need several larger ones.
TEST(CswFile, InflatedPulsesKeepNoSpareCapacity)
{
    for (std::size_t size : {std::size_t(1), std::size_t(1000), std::size_t(64 * 1024), std::size_t(64 * 1024 + 1),
                             std::size_t(1) << 20, (std::size_t(1) << 20) + 3}) {
        Bytes rle(size);
        // The byte changes every 4096 positions and is never zero, so the data compresses yet
        // varies, and each byte is one pulse, making the count equal the size.
        for (std::size_t i = 0; i < size; ++i) rle[i] = std::uint8_t(1 + (i / 4096) % 255);  // one-byte pulses
        const Bytes zrle = ZlibCompress(rle);
        ByteReader stream(zrle);
        CswPulses pulses;
        ASSERT_EQ(DecodeCswPulses(stream, std::int64_t(zrle.size()), 2, pulses), kCswOk) << size;
        EXPECT_EQ(pulses.pulseCount, std::int64_t(size));
        EXPECT_TRUE(std::ranges::equal(pulses.Rle(), rle)) << size;
        // The buffer the row keeps holds what was inflated and no more.
        ASSERT_TRUE(pulses.inflated.buffer());
        EXPECT_EQ(pulses.inflated.buffer()->bytes().size(), size);
    }
}

TEST(CswFile, EveryTruncationEndsCleanly)
{
    const Bytes pulses = SamplePulses(300);
    // Both files are cut to every length short of their whole. A prefix that still loads is
    // allowed; one that fails must leave no blocks and either one question (a pulse-count
    // mismatch) or one message.
    for (const Bytes& file : {CswV1(44100, 1, 0, pulses), CswV2(44100, 301, 2, 1, ZlibCompress(pulses), "z", Bytes{1})}) {
        for (std::size_t n = 0; n < file.size(); ++n) {
            Load load;
            LoadCsw(load, Bytes(file.begin(), file.begin() + std::ptrdiff_t(n)));
            if (load.fileTypeId == 0) {
                ASSERT_EQ(load.doc.BlockCount(), 0) << n;
                ASSERT_TRUE(load.questions.size() == 1 || load.messages.size() == 1) << n;
            }
        }
    }
}

// The sample folder's recordings against what the peer printed for them.
std::string ReadText(const std::filesystem::path& path)
{
    // A missing file gives an empty string, which never starts with the peer's error text.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(CswFile, CorpusRecordingsAgreeWithThePeer)
{
    const auto dir = CorpusDir();
    if (dir.empty()) GTEST_SKIP() << "no corpus";
    // Our own verdicts on the files that break a rule of the format.
    const std::map<std::string, std::string> expectedMessages = {
        {"bem-001__ERR__bad_magic.csw", "Bad signature!"},
        {"bem-011__ERR__bad_compression_value_0.csw", "Illegal compression type!"},
        {"bem-012__ERR__bad_compression_value_3.csw", "Illegal compression type!"},
        {"bem-021__ERR__trunc_1.csw", "Unexpected end of file!"},
        {"bem-023__ERR__hdr_ext_trunc.csw", "Unexpected end of file!"},
    };
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "csw")) {
        if (entry.path().extension() != ".csw") continue;
        const std::string name = entry.path().filename().string();
        Bytes bytes;
        ASSERT_TRUE(ReadWholeFile(entry.path().string(), bytes));
        Load load;
        LoadCsw(load, bytes);
        ++checked;

        const std::string listing = ReadText(entry.path().string() + ".tzxlist.txt");
        // The peer rejected the file when its listing begins with "libspectrum error"; such files,
        // and those named "invalid-", must fail here too.
        const bool peerRejects = listing.starts_with("libspectrum error");
        // Any failure here must leave no blocks and report exactly one message.
        if (load.fileTypeId == 0) {
            EXPECT_EQ(load.doc.BlockCount(), 0) << name;
            ASSERT_EQ(load.messages.size(), 1u) << name;
        }
        if (peerRejects || name.starts_with("invalid-")) {
            EXPECT_EQ(load.fileTypeId, 0) << name;
        }
        // For these files only the message is checked; every other file must load as CSW with a
        // recording as its last block, whose first two values are rate and pulses.
        if (auto m = expectedMessages.find(name); m != expectedMessages.end()) {
            EXPECT_EQ(load.messages, std::vector<std::string>{m->second}) << name;
            continue;
        }
        ASSERT_EQ(load.fileTypeId, kFileCsw) << name << ": " << (load.messages.empty() ? "" : load.messages[0]);
        const int last = load.doc.BlockCount() - 1;
        ASSERT_EQ(load.doc.GetKind(last), cswrecordingblock) << name;
        int kind;
        std::vector<std::string> values;
        ASSERT_TRUE(load.doc.GetValues(last, kind, values)) << name;
        const std::int64_t rate = std::stoll(values[0]), pulses = std::stoll(values[1]);

        // The peer's pulse dump: one "T-states : level" line per pulse (a lone
        // zero-length line for an empty tape); only kept when it read the file.
        std::ifstream dump(entry.path().string() + ".tape2pulses.txt");
        std::string line;
        std::int64_t peerPulses = 0, peerTStates = 0;
        // Without a dump file, dumped is false and the timing check is skipped. An empty line lets
        // the reading go on; any other line that is not "T-states : level" stops it and skips the
        // file.
        bool dumped = dump.good();
        while (dumped && std::getline(dump, line)) {
            long long tstates;
            int level;
            if (std::sscanf(line.c_str(), "%lld : %d", &tstates, &level) != 2) {
                dumped = line.empty();
                continue;
            }
            // Only pulses longer than zero count, so an empty tape's lone zero-length line adds
            // none.
            peerPulses += tstates > 0;
            peerTStates += tstates;
        }
        if (!dumped) continue;
        EXPECT_EQ(pulses, peerPulses) << name;
        // Samples at our rate against the peer's 3.5 MHz T-states: the rate is
        // right when both give the same length of tape (the peer rounds each pulse).
        std::int64_t samples = 0;
        const Bytes rle = DataOf(load.doc, last);
        // Walks the RLE data as the reader stores it: a nonzero byte adds that many samples, and a
        // zero byte adds the little-endian length in the four bytes after it.
        for (std::size_t i = 0; i < rle.size();) {
            if (rle[i]) {
                samples += rle[i++];
            } else {
                samples += rle[i + 1] | rle[i + 2] << 8 | rle[i + 3] << 16 | std::int64_t(rle[i + 4]) << 24;
                i += 5;
            }
        }
        if (peerTStates > 0) {
            // For example, 44100 samples at 44100 Hz is 1 s, which must lie within 1% of the
            // peer's 3,500,000 T-states.
            const double seconds = double(peerTStates) / 3.5e6;
            EXPECT_NEAR(double(samples) / double(rate), seconds, 0.01 * seconds) << name;
        }
    }
    // More than 20 .csw files must have been loaded, so an empty or wrong folder does not pass
    // quietly.
    EXPECT_GT(checked, 20);
}

}  // namespace
}  // namespace lumenprobe
