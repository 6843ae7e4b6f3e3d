// The TZX files of the shared sample folder against the listings of two peer
// tools beside them (tzxlist and tapinfo): the same blocks, in the same order,
// with the same types, lengths, checksums, names, timings and texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "TestSupport.h"
#include "document/FileTypes.h"
#include "load/LoadDocument.h"
#include "formats/tape/TapFile.h"
#include "formats/tape/TzxBlocks.h"

namespace lumenprobe::test {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path)
{
    // The listing is read in binary mode, so its line endings reach TextLines untranslated.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Texts compared with line breaks as "\n" and every other unprintable
// character as "?", the way both sides show them differently.
std::string Comparable(std::string_view text)
{
    // "a\r\nb" becomes "a\n\nb", since CR and LF each turn into a line break. Bytes below 32, or
    // 127 and above, become "?". Trailing spaces are cut.
    std::string out;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        out += c == '\r' || c == '\n' ? '\n' : c < 32 || c >= 127 ? '?' : ch;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// One block of a tzxlist listing: its ID and its field lines, trimmed.
struct PeerBlock {
    // Stays -1 when the listing shows no type line for the block, and then it differs from any ID
    // of ours.
    int id = -1;
    std::vector<std::string> fields;

    // The text after "prefix" on the first field that starts with it.
    std::optional<std::string> Field(std::string_view prefix) const
    {
        // Returns only the first match, so a later field with the same prefix is never seen.
        for (const std::string& f : fields)
            if (f.starts_with(prefix)) return f.substr(prefix.size());
        return std::nullopt;
    }
    // The first field that holds the text.
    std::optional<std::string> FieldWith(std::string_view part) const
    {
        // Unlike Field, returns the whole field, for texts whose wanted part is not at the start.
        for (const std::string& f : fields)
            if (f.find(part) != std::string::npos) return f;
        return std::nullopt;
    }
};

struct PeerListing {
    std::vector<PeerBlock> blocks;
    bool failed = false;  // the peer rejected the file
};

PeerListing ParseTzxlist(const std::string& text)
{
    // A "--= Block #N =--" line opens a block, and a blank line or the duration total closes it.
    // Only lines inside a block are kept.
    static const std::regex blockLine(R"(^--= Block #\d+ =--$)");
    static const std::regex typeLine(R"(^  Block type 0x([0-9a-f]{2}) )");
    PeerListing listing;
    bool inBlock = false;
    for (const std::string& line : TextLines(text)) {
        std::smatch m;
        // An error line marks the whole listing as failed wherever it appears, but parsing goes
        // on.
        if (line.starts_with("libspectrum error")) listing.failed = true;
        if (std::regex_match(line, blockLine)) {
            listing.blocks.emplace_back();
            inBlock = true;
        } else if (line.empty() || line.starts_with("Total tape duration")) {
            inBlock = false;
        } else if (inBlock && std::regex_search(line, m, typeLine)) {
            listing.blocks.back().id = std::stoi(m[1], nullptr, 16);
        } else if (inBlock && !line.starts_with("  ")) {
            // A text field that held a line break goes on at the line start.
            listing.blocks.back().fields.back() += "\n" + line;
        } else if (inBlock) {
            // Indented lines lose their leading spaces, so Field prefixes are written without
            // them.
            const auto first = line.find_first_not_of(' ');
            listing.blocks.back().fields.push_back(line.substr(first));
        }
    }
    return listing;
}

// tapinfo: "N: Name (0xID)" lines, and for standard data their length and pause.
struct TapinfoBlock {
    int id = -1;
    std::optional<std::string> length, pause;
};
struct TapinfoListing {
    std::vector<TapinfoBlock> blocks;
    bool failed = false;
};

TapinfoListing ParseTapinfo(const std::string& text)
{
    // Block lines end in an uppercase hex ID in parentheses. Length and Pause lines attach to the
    // latest block, and any that come before the first block are ignored.
    static const std::regex blockLine(R"(^\d+: .* \(0x([0-9A-F]{2})\)$)");
    TapinfoListing listing;
    for (const std::string& line : TextLines(text)) {
        std::smatch m;
        if (line.starts_with("ERROR") || line.starts_with("Traceback")) listing.failed = true;
        if (std::regex_match(line, m, blockLine)) {
            listing.blocks.push_back({std::stoi(m[1], nullptr, 16), {}, {}});
        } else if (!listing.blocks.empty() && line.starts_with("  Length: ")) {
            // 10 and 9 are the lengths of the "  Length: " and "  Pause: " prefixes.
            listing.blocks.back().length = line.substr(10);
        } else if (!listing.blocks.empty() && line.starts_with("  Pause: ")) {
            listing.blocks.back().pause = line.substr(9);
        }
    }
    return listing;
}

// Our rows of one TZX block: the rows sharing one number.
struct OurBlock {
    // Filled in by TzxIdOf after grouping. rows holds document row indexes in order.
    int id = -1;
    std::vector<int> rows;
};

bool IsTapeKind(int kind)
{
    // Relies on the order of the kind constants: two ranges of tape header and data kinds, with
    // mdrprintheader cut out of the first, plus the custom header.
    return (kind >= tapeprogramheader && kind <= tapebrokenheader && kind != mdrprintheader) ||
           kind == tapecustomheader || (kind >= standardblock && kind <= fragmentblock);
}

// The block ID a run of rows comes from, told by its kinds.
int TzxIdOf(const TSpectrumFile& doc, const std::vector<int>& rows)
{
    // Several kinds share an ID. Pause and stop both give 0x20, generalized sync and data both
    // give 0x19, and all the custom info variants give 0x35.
    static const std::map<int, int> kIdOfKind = {
        {tzxpuretone, 0x12}, {tzxgenericpulses, 0x13}, {tzxdirectrecording, 0x15}, {tzxc64block, 0x16},
        {tzxc64turboblock, 0x17}, {cswrecordingblock, 0x18}, {tzxgeneralizedsync, 0x19}, {tzxgeneralizeddata, 0x19},
        {tzxpauseblock, 0x20}, {tzxstopblock, 0x20}, {tzxgroupstartblock, 0x21}, {tzxgroupendblock, 0x22},
        {tzxjumpblock, 0x23}, {tzxloopstartblock, 0x24}, {tzxloopendblock, 0x25}, {tzxcallblock, 0x26},
        {tzxreturnblock, 0x27}, {tzxselectionblock, 0x28}, {tzxstoptape48kblock, 0x2A}, {cswsetsignallevel, 0x2B},
        {tzxtextblock, 0x30}, {tzxmessageblock, 0x31}, {tzxarchiveblock, 0x32}, {tzxhardwareblock, 0x33},
        {rreginfo, 0x34}, {tzxcustominfoblock, 0x35}, {tzxpoketrainerlist, 0x35}, {tzxasciiblock, 0x35},
        {tzxseparatescreensblock, 0x35}, {tzxquendleblock, 0x35}, {tzxpictureblock, 0x35}, {tzxsnapshotblock, 0x40},
        {tzxskipblock, 0x5A},
    };
    // Callers pass a non-empty run, and OurBlocks never makes an empty one.
    const int first = doc.GetKind(rows.front());
    if (IsTapeKind(first)) {
        const int last = doc.GetKind(rows.back());
        // For tape records the last row decides: a turbo data row means 0x11, a pure data row
        // 0x14, and anything else the standard-speed 0x10.
        return last == tzxturbodata ? 0x11 : last == tzxpuredata ? 0x14 : 0x10;
    }
    auto it = kIdOfKind.find(first);
    // A kind in neither group gives -1, which the block type check then reports.
    return it == kIdOfKind.end() ? -1 : it->second;
}

std::vector<OurBlock> OurBlocks(const TSpectrumFile& doc)
{
    std::vector<OurBlock> blocks;
    for (int i = 0; i < doc.BlockCount(); ++i) {
        const int kind = doc.GetKind(i);
        // These common info rows describe the file as a whole, and neither peer listing has a
        // block for them.
        if (kind == commonfiletypeinfo || kind == commonfileinfo || kind == commonversioninfo) continue;
        // A new block starts whenever the number differs from the previous kept row's. Rows
        // numbered 0, 0, 1 form two blocks: one of two rows and one of one row.
        if (blocks.empty() || doc.GetNumber(blocks.back().rows.back()) != doc.GetNumber(i)) blocks.emplace_back();
        blocks.back().rows.push_back(i);
    }
    for (OurBlock& b : blocks) b.id = TzxIdOf(doc, b.rows);
    return blocks;
}

std::vector<std::string> Values(const TSpectrumFile& doc, int row)
{
    int kind = 0;
    std::vector<std::string> values;
    // GetValues also reports the row's kind, which is dropped here.
    doc.GetValues(row, kind, values);
    return values;
}

// The text between the first and the last double quote of a row's name.
std::string QuotedName(const std::string& name)
{
    // For x "ab" y this gives ab. With fewer than two quotes, close is not past open and the
    // result is empty.
    const auto open = name.find('"'), close = name.rfind('"');
    return open == std::string::npos || close <= open ? std::string() : name.substr(open + 1, close - open - 1);
}

// tzxlist's "Raw header: 00 | 62 61 ... | b4 00 | 0a 00 | b4 00": the name
// bytes of the header, read back the way our header rows show them.
std::string RawHeaderName(const std::string& raw)
{
    std::istringstream in(raw);
    std::vector<std::uint8_t> bytes;
    // Whitespace separates the hex bytes, and the "|" group separators are skipped.
    for (std::string token; in >> token;)
        if (token != "|") bytes.push_back(std::uint8_t(std::stoi(token, nullptr, 16)));
    // A header here is 17 bytes. Any other count returns "?", which then shows up as a difference
    // unless our name reads the same.
    if (bytes.size() != 17) return "?";
    // Bytes 1 to 10 hold the name, after the leading byte.
    return CleanText(TapeHeaderName(std::span(bytes).subspan(1, 10)));
}

// Compares one of our blocks with the peer's; each difference is one text.
class BlockComparer {
public:
    // Holds references only, so the document and both blocks must outlive the comparer. The tests
    // meet this by using it as a temporary.
    BlockComparer(const TSpectrumFile& doc, const OurBlock& ours, const PeerBlock& peer)
        : doc_(doc), ours_(ours), peer_(peer)
    {
    }

    std::vector<std::string> Differences()
    {
        // Fields mean different things under different IDs, so a type mismatch is the only
        // difference reported for that block.
        if (ours_.id != peer_.id) {
            Differ("block type", std::to_string(ours_.id), std::to_string(peer_.id));
            return diffs_;
        }
        switch (ours_.id) {
        case 0x10: CompareStandard(); break;
        case 0x11: CompareTurbo(); break;
        case 0x12: {
            const auto v = Values(doc_, First());
            // Expects our values as pulse count, then pulse length. Any other value count builds
            // an empty text, which cannot match the peer's field.
            Expect("pure tone", v.size() == 2 ? v[0] + " pulses of " + v[1] + " tstates" : "",
                   peer_.FieldWith(" pulses of ").value_or("<missing>"));
            break;
        }
        case 0x13: ComparePulses(); break;
        case 0x14: ComparePureData(); break;
        case 0x15: {
            const auto v = Values(doc_, First());
            // The first value is the sample length and the second the number of used bits in the
            // last byte.
            Expect("length", doc_.GetLengthText(First()) + " bytes", Peer("Length: "));
            Expect("last bits", v.at(1), Peer("Bits in last byte: "));
            Expect("sample length", v.at(0) + " tstates", Peer("Each bit is "));
            ExpectPause(First());
            break;
        }
        case 0x19: CompareGeneralized(); break;
        case 0x20: {
            // Both kinds map to 0x20. A stop block has no pause value of its own, so it is
            // compared as 0 ms.
            const std::string ms = doc_.GetKind(First()) == tzxstopblock ? "0" : Values(doc_, First()).at(0);
            Expect("pause", ms + " ms", Peer("Length: "));
            break;
        }
        // The group name goes through Comparable because the two sides show unprintable characters
        // differently.
        case 0x21: Expect("group name", Comparable(Values(doc_, First()).at(0)), Peer("Name: ")); break;
        case 0x23: {
            // The target is the block's own number plus the offset.
            const auto target = ParseInteger(Values(doc_, First()).at(0)).value_or(0);
            // A target of 7 on block 5 is listed by the peer as offset 2. A target that does not
            // parse counts as 0.
            Expect("jump offset", std::to_string(target - doc_.GetNumber(First())), Peer("Offset: "));
            break;
        }
        case 0x24: Expect("loop count", Values(doc_, First()).at(0), Peer("Count: ")); break;
        case 0x2B: Expect("signal level", Values(doc_, First()).at(0), Peer("Polarity: ")); break;
        case 0x30: Expect("text", Comparable(Values(doc_, First()).at(0)), Peer("Comment: ")); break;
        case 0x31: {
            // tzxlist takes the message time for milliseconds: "1" shows as 1000 seconds.
            const auto v = Values(doc_, First());
            Expect("message", Comparable(v.at(0)), Peer("Comment: "));
            // A time of 5 is therefore expected as "5000 seconds".
            Expect("message time", std::to_string(ParseInteger(v.at(1)).value_or(0) * 1000) + " seconds",
                   Peer("Display for "));
            break;
        }
        case 0x32: CompareArchive(); break;
        case 0x33:
            // The peer's block must list exactly one field more than we have entry rows. The
            // counts are compared as texts.
            Expect("hardware entries", std::to_string(ours_.rows.size()), std::to_string(peer_.fields.size() - 1));
            break;
        case 0x35: {
            Expect("custom info id", Values(doc_, First()).at(0), Comparable(Peer("Description: ")));
            Expect("custom info length", doc_.GetLengthText(First()) + " bytes", Peer("Length: "));
            break;
        }
        // Other IDs are compared on type alone.
        default: break;
        }
        return diffs_;
    }

private:
    // Blocks are never empty, so front and back are always valid rows.
    int First() const { return ours_.rows.front(); }
    int Last() const { return ours_.rows.back(); }
    // A field the peer does not list reads as "<missing>" and so appears in the difference text.
    std::string Peer(std::string_view prefix) const { return peer_.Field(prefix).value_or("<missing>"); }

    void Differ(const std::string& what, const std::string& ours, const std::string& peer)
    {
        // Each difference is one line naming the field and both texts. The test prints it when the
        // vector is not empty.
        diffs_.push_back(what + ": ours \"" + ours + "\", peer \"" + peer + "\"");
    }
    void Expect(const std::string& what, const std::string& ours, const std::string& peer)
    {
        // Equal texts record nothing, so a block that agrees yields an empty vector.
        if (ours != peer) Differ(what, ours, peer);
    }
    // Our pause gets a " ms" suffix to match the peer's "Pause length: " field.
    void ExpectPause(int row) { Expect("pause", doc_.GetPauseText(row) + " ms", Peer("Pause length: ")); }

    // Flag and checksum count in the peer's record length; a fragment has neither.
    std::string RecordLength(int row) const
    {
        // A 17-byte header gives "19", while a fragment's length stands as it is.
        const auto length = doc_.GetLength(row);
        return std::to_string(doc_.GetKind(row) == fragmentblock ? length : length + 2);
    }

    void CompareRecord()
    {
        const int row = First(), kind = doc_.GetKind(row);
        // A fragment carries neither flag nor checksum, so neither the checksum nor the header
        // name is compared.
        if (kind == fragmentblock) return;
        // Broken kinds are expected to FAIL the peer's checksum check, and every other record to
        // PASS.
        const bool broken = kind == tapebrokenheader || kind == brokenblock || kind == brokencustomblock;
        // Only standard speed blocks have their checksum listed.
        if (auto checksum = peer_.Field("Checksum: "))
            Expect("checksum", broken ? "FAIL" : "PASS", checksum->find("PASS") != std::string::npos ? "PASS" : "FAIL");
        // Compared only when the peer lists the raw header bytes. Our side takes the quoted part
        // of the row's name.
        if (auto raw = peer_.Field("Raw header: ")) Expect("header name", QuotedName(doc_.GetName(row)), RawHeaderName(*raw));
    }

    void CompareStandard()
    {
        // Record length, checksum and header name, then the pause, all taken from the first row.
        Expect("record length", RecordLength(First()) + " bytes", Peer("Block length: "));
        CompareRecord();
        ExpectPause(First());
    }

    // Rows show the used-bits byte as the file holds it; tzxlist shows a 0
    // (turbo-zeropilot.tzx) as 8, a whole last byte. tapinfo shows 0 as we do.
    static std::string PeerLastBits(const std::string& ours) { return ours == "0" ? "8" : ours; }

    void CompareTurbo()
    {
        // The timings live on the last row, while length, checksum and pause come from the first.
        // With 6910 data bytes and a last-bits value of 0, the expectation is "6912 bytes (8 bits
        // in last byte used)".
        const auto v = Values(doc_, Last());  // pilot, sync1, sync2, zero, one, pilot count, last bits
        Expect("data length", RecordLength(First()) + " bytes (" + PeerLastBits(v.at(6)) + " bits in last byte used)",
               Peer("Data length: "));
        Expect("pilot", v.at(5) + " pilot pulses of " + v.at(0) + " tstates",
               peer_.FieldWith(" pilot pulses of ").value_or("<missing>"));
        Expect("sync", v.at(1) + " and " + v.at(2) + " tstates", Peer("Sync pulses of "));
        Expect("bits", v.at(3) + " (reset) and " + v.at(4) + " (set) tstates", Peer("Data bits are "));
        CompareRecord();
        ExpectPause(First());
    }

    void ComparePureData()
    {
        // Same layout as CompareTurbo, without the pilot and sync values.
        const auto v = Values(doc_, Last());  // zero, one, last bits
        Expect("data length", RecordLength(First()) + " bytes (" + PeerLastBits(v.at(2)) + " bits in last byte used)",
               Peer("Data length: "));
        Expect("bits", v.at(0) + " (reset) and " + v.at(1) + " (set) tstates", Peer("Data bits are "));
        CompareRecord();
        ExpectPause(First());
    }

    void ComparePulses()
    {
        // Collects each listed pulse length in order; fields that do not match the pattern are
        // skipped.
        static const std::regex pulse(R"(^Pulse +\d+: length (\d+) tstates$)");
        std::vector<std::uint16_t> pulses;
        for (const std::string& f : peer_.fields) {
            std::smatch m;
            if (std::regex_match(f, m, pulse)) pulses.push_back(std::uint16_t(std::stoi(m[1])));
        }
        // Our first row's single value must equal the pulse list formatted by TzxPulseText.
        Expect("pulses", Values(doc_, First()).at(0), TzxPulseText(pulses));
    }

    // The peer's "Symbol N: type T; pulse lengths: a b 0 " as our row texts.
    static std::string SymbolText(const std::string& field)
    {
        // Indexed by the symbol type masked to its low two bits.
        static const std::array<const char*, 4> kPolarity = {"Opposite as current", "Same as current", "Force low",
                                                            "Force high"};
        static const std::regex symbol(R"(^Symbol (\d+): type (\d+); pulse lengths:(.*)$)");
        std::smatch m;
        if (!std::regex_match(field, m, symbol)) return "?";
        std::istringstream in(m[3].str());
        std::vector<std::string> lengths;
        for (std::string l; in >> l;) lengths.push_back(l);
        while (!lengths.empty() && lengths.back() == "0") lengths.pop_back();
        std::string text = m[1].str() + "|Polarity:" + kPolarity[std::size_t(std::stoi(m[2]) & 3)] + ";  Pulse lengths:";
        for (std::size_t i = 0; i < lengths.size(); ++i) text += (i ? ", " : "") + lengths[i];
        return text;
    }

    void CompareGeneralized()
    {
        // The peer lists the pilot table, then the data table, each with its
        // totals and symbols; the pilot stream as "Repeat" lines.
        std::vector<std::string> pilotSymbols, dataSymbols, repeats, totals;
        // Symbols after the "Data table:" field belong to the data table, and those before it to
        // the pilot table.
        bool inData = false;
        for (const std::string& f : peer_.fields) {
            if (f == "Data table:") inData = true;
            if (f.starts_with("Symbol ")) (inData ? dataSymbols : pilotSymbols).push_back(SymbolText(f));
            if (f.starts_with("Repeat ")) repeats.push_back(f);
            if (f.starts_with("Symbols in block: ") || f.starts_with("Max pulses: ")) totals.push_back(f);
        }
        // The four totals are pilot symbols, pilot max pulses, data symbols and data max pulses,
        // in the peer's order.
        std::vector<std::string> ourPilot, ourData, ourTotals(4, "");
        std::string ourStream;
        for (int row : ours_.rows) {
            const auto v = Values(doc_, row);
            switch (doc_.GetKind(row)) {
            // The sync row fills the pilot totals and the data row the data totals. Each of them
            // carries a pause, which is checked.
            case tzxgeneralizedsync: ourTotals[0] = v.at(0), ourTotals[1] = v.at(1); ExpectPause(row); break;
            case tzxgeneralizeddata: ourTotals[2] = v.at(0), ourTotals[3] = v.at(1); ExpectPause(row); break;
            case tzxpilotsyncsymbols: ourPilot.push_back(v.at(0) + "|" + doc_.GetInfo(row)); break;
            case tzxdatasymbols: ourData.push_back(v.at(0) + "|" + doc_.GetInfo(row)); break;
            case tzxpilotsyncdatastream: ourStream = v.at(0); break;
            default: break;
            }
        }
        // A table the block does not have is 0 symbols for the peer.
        for (std::string& t : ourTotals)
            if (t.empty()) t = "0";
        // If the peer did not list exactly four totals, its side is "?", which never equals our
        // text.
        Expect("totals",
               "Symbols in block: " + ourTotals[0] + ", Max pulses: " + ourTotals[1] + ", Symbols in block: " +
                   ourTotals[2] + ", Max pulses: " + ourTotals[3],
               totals.size() == 4 ? totals[0] + ", " + totals[1] + ", " + totals[2] + ", " + totals[3] : "?");
        // Symbol lists are compared only for tables that have symbols.
        if (ourTotals[0] != "0") Expect("pilot symbols", Join(ourPilot), Join(pilotSymbols));
        if (ourTotals[2] != "0") Expect("data symbols", Join(ourData), Join(dataSymbols));
        static const std::regex repeat(R"(^Repeat +\d+: symbol (\d+) repeated (\d+) times$)");
        std::string peerStream;
        for (const std::string& r : repeats) {
            std::smatch m;
            if (!std::regex_match(r, m, repeat)) continue;
            if (!peerStream.empty()) peerStream += ", ";
            // Symbol 0 repeated 3200 times, then symbol 1 once, gives "#0 *3200, #1"; a count of 1
            // drops the multiplier.
            peerStream += "#" + m[1].str() + (m[2] == "1" ? "" : " *" + m[2].str());
        }
        Expect("pilot stream", ourStream, peerStream);
    }

    void CompareArchive()
    {
        // The peer's labels for the archive ids.
        static const std::map<std::string, std::string> kLabels = {
            {"Title", "Full Title"}, {"Publisher", "Publisher"}, {"Author", "Author"}, {"Year", "Year"},
            {"Language", "Language"}, {"Type", "Category"},      {"Price", "Price"},   {"Protection", "Loader"},
            {"Origin", "Origin"},     {"Comment", "Comment"},
        };
        std::vector<std::string> ours;
        for (int row : ours_.rows) {
            const auto v = Values(doc_, row);
            auto label = kLabels.find(v.at(0));
            ours.push_back((label == kLabels.end() ? v.at(0) : label->second) + ": " + Comparable(v.at(1)));
        }
        std::vector<std::string> peer;
        // The peer's Block duration line has no archive entry behind it.
        for (const std::string& f : peer_.fields)
            if (!f.starts_with("Block duration")) peer.push_back(Comparable(f));
        Expect("archive info", Join(ours), Join(peer));
    }

    static std::string Join(const std::vector<std::string>& parts)
    {
        std::string out;
        // Parts are joined with " / ". An empty leading part adds no separator, so {"", "a"} gives
        // "a".
        for (const std::string& p : parts) out += (out.empty() ? "" : " / ") + p;
        return out;
    }

    const TSpectrumFile& doc_;
    const OurBlock& ours_;
    const PeerBlock& peer_;
    // Filled by Differ and returned by Differences.
    std::vector<std::string> diffs_;
};

// Files where we and a peer part ways, and why.
struct Disagreement {
    const char* file;
    const char* peer;
    const char* why;
};
// Files where our load outcome is expected to be the opposite of the peer's: we must load where
// the peer fails, and fail where it lists.
const Disagreement kDisagreements[] = {
    // Its archive info block states 18 bytes but its two entries take 19.
    // Entries are read as they stand (as tzxlist does), so the next block
    // starts after them; tapinfo trusts the length and fails on the byte left.
    {"gen-complete-tzx.tzx", "tapinfo", "peer fails, we load"},
    // A custom info block that states a 1-byte body with none left in the
    // file: "Unexpected end of file!". tapinfo lists an empty body.
    {"invalid-custominfo.tzx", "tapinfo", "peer lists, we fail"},
    // A generalized data block of 0x40000000 one-bit symbols in 25 bytes: the
    // data would need 2^27 bytes more than the block holds.
    {"invalid-gdb.tzx", "tapinfo", "peer lists, we fail"},
};
bool PeerDisagrees(const std::string& file, std::string_view peer)
{
    // Both the file name and the peer name must match exactly.
    return std::any_of(std::begin(kDisagreements), std::end(kDisagreements),
                       [&](const Disagreement& d) { return file == d.file && peer == d.peer; });
}

std::vector<fs::path> CorpusTzxFiles()
{
    std::vector<fs::path> files;
    const fs::path dir = CorpusDir();
    // Without a sample folder that has a tzx subfolder, the list is empty and the corpus tests
    // skip.
    if (dir.empty() || !fs::is_directory(dir / "tzx")) return files;
    for (const auto& entry : fs::directory_iterator(dir / "tzx"))
        if (entry.path().extension() == ".tzx") files.push_back(entry.path());
    // Directory iteration order is unspecified, so the files are sorted to run in a stable order.
    std::sort(files.begin(), files.end());
    return files;
}

struct RawLoad {
    TSpectrumFile doc;
    bool ok = false;
    std::string message;
};
void LoadRaw(RawLoad& l, const fs::path& path)
{
    Bytes bytes;
    // A failed read ends only this helper, with ok left false.
    ASSERT_TRUE(ReadWholeFile(path.string(), bytes));
    Settings settings;
    // The setting is fixed to "0" for these loads, so the results do not depend on its default.
    settings.Set("ImplodeTZXGroups", "0");
    LoadFeedback feedback;
    feedback.showMessages = true;
    // Each message overwrites the one before, so message holds the last one shown.
    feedback.showMessage = [&l](const std::string& m) { l.message = m; };
    // Counts as loaded only when the load identifies the bytes as TZX.
    l.ok = LoadDocument(l.doc, bytes, path.filename().string(), 0, settings, feedback) == kFileTzx;
}

TEST(TzxCorpus, InvalidFilesFailCleanly)
{
    const auto files = CorpusTzxFiles();
    if (files.empty()) GTEST_SKIP() << "no sample folder";
    int invalid = 0;
    for (const fs::path& path : files) {
        // Only files whose names start with "invalid" are checked. Each must give no file type, a
        // message and no blocks.
        if (!path.filename().string().starts_with("invalid")) continue;
        SCOPED_TRACE(path.filename().string());
        ++invalid;
        Loaded loaded;
        Bytes bytes;
        ASSERT_TRUE(ReadWholeFile(path.string(), bytes));
        LoadInto(loaded, bytes, path.filename().string());
        EXPECT_EQ(loaded.fileTypeId, 0);
        EXPECT_FALSE(loaded.message.empty());
        EXPECT_EQ(loaded.doc.BlockCount(), 0);
    }
    // Keeps a corpus without any invalid files from passing with nothing checked.
    EXPECT_GT(invalid, 0);
}

TEST(TzxCorpus, BlocksAgreeWithTzxlist)
{
    const auto files = CorpusTzxFiles();
    if (files.empty()) GTEST_SKIP() << "no sample folder";
    for (const fs::path& path : files) {
        const std::string name = path.filename().string();
        // The peer listing sits beside each file, named after it with ".tzxlist.txt" added; files
        // without one are skipped.
        const fs::path listing = path.string() + ".tzxlist.txt";
        if (!fs::exists(listing)) continue;
        SCOPED_TRACE(name);
        const PeerListing peer = ParseTzxlist(ReadText(listing));
        RawLoad ours;
        LoadRaw(ours, path);
        // We must load exactly when the peer did not fail. For a pair listed in kDisagreements
        // this flips, so the peer failing means we must load.
        ASSERT_EQ(ours.ok, peer.failed == PeerDisagrees(name, "tzxlist")) << ours.message;
        if (!ours.ok) continue;
        const auto blocks = OurBlocks(ours.doc);
        // Block counts must match before blocks are paired by index.
        ASSERT_EQ(blocks.size(), peer.blocks.size());
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            SCOPED_TRACE("block " + std::to_string(i));
            // An empty vector means the block agreed on every field compared.
            EXPECT_EQ(BlockComparer(ours.doc, blocks[i], peer.blocks[i]).Differences(), std::vector<std::string>());
        }
    }
}

TEST(TzxCorpus, BlocksAgreeWithTapinfo)
{
    const auto files = CorpusTzxFiles();
    if (files.empty()) GTEST_SKIP() << "no sample folder";
    for (const fs::path& path : files) {
        const std::string name = path.filename().string();
        const fs::path listing = path.string() + ".tapinfo.txt";
        if (!fs::exists(listing)) continue;
        SCOPED_TRACE(name);
        const TapinfoListing peer = ParseTapinfo(ReadText(listing));
        RawLoad ours;
        LoadRaw(ours, path);
        const bool disagree = PeerDisagrees(name, "tapinfo");
        // Same outcome rule as for tzxlist.
        ASSERT_EQ(ours.ok, peer.failed == disagree) << ours.message;
        // A listed pair where the peer failed has no blocks to compare.
        if (!ours.ok || peer.failed) continue;
        const auto blocks = OurBlocks(ours.doc);
        ASSERT_EQ(blocks.size(), peer.blocks.size());
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            SCOPED_TRACE("block " + std::to_string(i));
            const int row = blocks[i].rows.front();
            EXPECT_EQ(blocks[i].id, peer.blocks[i].id);
            // tapinfo gives length and pause only for standard data, so other IDs are checked on
            // type alone.
            if (blocks[i].id != 0x10) continue;
            // Adds the flag and checksum bytes as RecordLength does, and again not for fragments.
            const auto length = ours.doc.GetLength(row) + (ours.doc.GetKind(row) == fragmentblock ? 0 : 2);
            EXPECT_EQ(std::to_string(length), peer.blocks[i].length.value_or("?"));
            // This peer writes the pause with no space before "ms".
            EXPECT_EQ(ours.doc.GetPauseText(row) + "ms", peer.blocks[i].pause.value_or("?"));
        }
    }
}

}  // namespace
}  // namespace lumenprobe::test
