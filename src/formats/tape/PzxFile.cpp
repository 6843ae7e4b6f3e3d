/*
 * Reads PZX tape files into the document. ReadPzxFile builds a PzxReader with the compatibility
 * setting. Read adds the file type rows, Split cuts the stream into tag, size and body blocks, and
 * Process hands each block to the handler for its tag. Without compatibility each block becomes a
 * row of its own kind. With it, PULS, DATA and PAUS blocks are turned into tape-style rows: a
 * handler may use up the DATA and PAUS blocks that follow it by moving index_, which the loop in
 * Read then steps past.
 */
#include "formats/tape/PzxFile.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "document/FileTypes.h"
#include "formats/tape/TapFile.h"

namespace lumenprobe {

namespace {

// Codes 11 and up belong to writing PZX files; reading never produces them.
const char* const kPzxMessages[] = {
    "",
    "",
    "File read error!",
    "Unexpected end of file!",
    "Missing version number in PZXT header!",
    "Unsupported PZX version!",
    "Bad pause block!",
    "Bad stop block!",
    "Bad pulse block!",
    "Internal error!",
    "Bad data header!",
    "Pulse symbol not found!",
    "Too many pulse symbols!",
    "Invalid block type!",
    "Invalid header length!",
    "Invalid block length!",
    "File write error!",
    "Invalid additional block info!",
    "Invalid signal level!",
    "Too many archive info entries!",
    "Data block too large!",
    "Last bits value does not match to data block!",
    "Bad tail pulses!",
    "Bad pulse count!",
    "Bad pulse value (max. 65535)!",
    "Browse point too big!",
    "Illegal polarity value!",
    "Too many pulses (max. 255)!",
    "Illegal pulse value (0..65535)!",
    "Not enough pulse symbols!",
    "Empty pilot/sync symbol!",
    "Invalid or incomplete generalized block!",
    "Too many pilot sync symbols (max. 256)!",
    "Too many generalized sync definitions!",
    "Needs only one data stream!",
    "Too many data symbols (max. 256)!",
};

// The PZXT keys shown as archive info, with the spelling they are shown in.
const char* const kArchiveKeys[] = {
    "Title", "Publisher", "Software house", "Author",     "Year",   "Language",
    "Type",  "Price",     "Protection",     "Loader",     "Origin", "Comment",
};

// Timings of the Spectrum ROM loader, in T-states of the 3.5 MHz clock.
constexpr std::int64_t kRomPilotPulse = 2168;
// These values are compared against pulse durations by IsRomLoaderBlock to recognise a block
// written at the ROM loader's speed.
constexpr std::int64_t kRomFirstSync = 667;
constexpr std::int64_t kRomSecondSync = 735;
constexpr std::int64_t kRomZeroPulse = 855;
constexpr std::int64_t kRomOnePulse = 1710;
constexpr std::int64_t kRomPilotMin = 3000;  // a header pilot is 8063 pulses, a data pilot 3223
constexpr std::int64_t kRomPilotMax = 9000;
// FindPilotSync treats an entry as a pilot only when it repeats at least this many times.
constexpr std::int64_t kTurboPilotMin = 256;
constexpr std::int64_t kTStatesPerMs = 3500;

// A pulse row holds fewer than 256 pulses; a longer run is a pure tone.
constexpr std::int64_t kPulseRowLimit = 256;
// One entry of 255 pulses already becomes a tone, so a gathered row never has to hold an entry
// that big.
constexpr std::int64_t kPureToneMin = 255;

// The tag is the four tag bytes exactly as read, and the body is the bytes its size field covers;
// both point into the stream's bytes.
struct PzxBlock {
    std::string_view tag;
    std::span<const std::uint8_t> body;
};

// A pulse of `duration` T-states repeated `count` times.
struct PulseEntry {
    std::int64_t count;
    std::int64_t duration;
};

// A DATA block: 32-bit bit count with the initial level in bit 31, tail pulse,
// the two pulse counts, the pulse tables of a 0 and a 1 bit, the bytes.
struct PzxData {
    std::int64_t bits = 0;
    bool high = false;
    std::int64_t tail = 0;
    std::vector<std::int64_t> zero, one;
    std::span<const std::uint8_t> bytes;

    // Example: 17 bits take 3 bytes and use 1 bit of the last, while 16 bits or 0 bits give 8.
    int LastBits() const { return (bits & 7) == 0 ? 8 : int(bits & 7); }
};

// Example: {855, 855} gives "855, 855".
std::string JoinNumbers(const std::vector<std::int64_t>& values)
{
    std::string text;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) text += ", ";
        text += std::to_string(values[i]);
    }
    return text;
}

// Example: a pilot and two syncs give "2168 *8063, 667, 735".
std::string PulseText(std::span<const PulseEntry> entries)
{
    std::string text;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i) text += ", ";
        text += std::to_string(entries[i].duration);
        if (entries[i].count != 1) text += " *" + std::to_string(entries[i].count);
    }
    return text;
}

const char* LevelText(bool high) { return high ? "high" : "low"; }

// Only the ASCII letters A to Z are folded to lower case.
bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// Every byte up to 32 counts as blank, so a tag padded with spaces or NULs is shown without them.
std::string Trimmed(std::string_view text)
{
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return std::string(text);
}

// The text of a body that may or may not end in a NUL.
std::string BodyText(std::span<const std::uint8_t> body)
{
    // With no NUL, the whole body is the text.
    auto end = std::find(body.begin(), body.end(), std::uint8_t(0));
    return std::string(body.begin(), end);
}

// A PULS body: 16-bit words; above 8000h a repeat count comes first, and a
// duration above 7FFFh carries 15 more high bits before the next word.
std::optional<std::vector<PulseEntry>> ParsePulses(std::span<const std::uint8_t> body)
{
    ByteReader r(body);
    std::vector<PulseEntry> entries;
    entries.reserve(body.size() / 2);
    while (!r.atEnd()) {
        auto word = r.u16le();
        if (!word) return std::nullopt;
        std::int64_t count = 1;
        std::int64_t duration = *word;
        // Example: the words 8005h 0355h give 5 pulses of 853; a first word of 8005h makes the
        // second word the duration.
        if (duration > 0x8000) {
            count = duration & 0x7FFF;
            auto next = r.u16le();
            if (!next) return std::nullopt;
            duration = *next;
        }
        // Example: 8001h 0000h gives one pulse of 65536, the low 15 bits of the first word
        // becoming bits 16 and up.
        if (duration > 0x7FFF) {
            auto low = r.u16le();
            if (!low) return std::nullopt;
            duration = ((duration & 0x7FFF) << 16) | *low;
        }
        entries.push_back({count, duration});
    }
    return entries;
}

std::optional<PzxData> ParseData(std::span<const std::uint8_t> body)
{
    ByteReader r(body);
    // The eight fixed bytes are checked at once, so the four reads that follow cannot fail.
    if (!r.has(8)) return std::nullopt;
    auto bitsAndLevel = r.u32le();
    auto tail = r.u16le();
    auto zeroCount = r.u8();
    auto oneCount = r.u8();
    PzxData data;
    data.bits = *bitsAndLevel & 0x7FFFFFFF;
    data.high = (*bitsAndLevel & 0x80000000u) != 0;
    data.tail = *tail;
    // Each table entry is one 16-bit word, so the checked size makes the reads in the two loops
    // safe.
    if (!r.has(2 * std::size_t(*zeroCount + *oneCount))) return std::nullopt;
    for (unsigned i = 0; i < *zeroCount; ++i) data.zero.push_back(*r.u16le());
    for (unsigned i = 0; i < *oneCount; ++i) data.one.push_back(*r.u16le());
    data.bytes = r.rest();
    // The byte count must be exactly the bits rounded up to whole bytes: 17 bits need 3 bytes, and
    // 3 or 4 bytes fail.
    if (std::int64_t(data.bytes.size()) != (data.bits + 7) / 8) return std::nullopt;
    return data;
}

// A bit drawn as two equal pulses, the shape the ROM loader and TZX pure data use.
bool TwoEqualPulses(const std::vector<std::int64_t>& pulses) { return pulses.size() == 2 && pulses[0] == pulses[1]; }

// Pilot and sync pulses in front of turbo data.
struct PilotSync {
    std::int64_t pilotLength, pilotCount, firstSync, secondSync;
};

// Pilot and sync in one of the layouts tape converters write: pilot then two
// syncs as one entry of 2 or two entries of 1, optionally after a zero-length
// entry that only sets the level.
std::optional<PilotSync> FindPilotSync(std::span<const PulseEntry> e)
{
    // The four accepted shapes differ only in whether a zero-duration level entry leads and
    // whether the syncs are one entry of 2 or two entries of 1.
    auto pilot = [](const PulseEntry& p) { return p.count >= kTurboPilotMin; };
    if (e.size() == 2 && pilot(e[0]) && e[1].count == 2)
        return PilotSync{e[0].duration, e[0].count, e[1].duration, e[1].duration};
    if (e.size() == 3 && pilot(e[0]) && e[1].count == 1 && e[2].count == 1)
        return PilotSync{e[0].duration, e[0].count, e[1].duration, e[2].duration};
    if (e.size() == 3 && e[0].duration == 0 && pilot(e[1]) && e[2].count == 2)
        return PilotSync{e[1].duration, e[1].count, e[2].duration, e[2].duration};
    if (e.size() == 4 && e[0].duration == 0 && pilot(e[1]) && e[2].count == 1 && e[3].count == 1)
        return PilotSync{e[1].duration, e[1].count, e[2].duration, e[3].duration};
    return std::nullopt;
}

bool IsRomLoaderBlock(std::span<const PulseEntry> e, const PzxData& data)
{
    // A leading zero-duration entry only sets the level, so it is dropped before the shape is
    // compared.
    if (!e.empty() && e[0].duration == 0) e = e.subspan(1);
    return e.size() == 3 && e[0].duration == kRomPilotPulse && e[0].count >= kRomPilotMin &&
           e[0].count <= kRomPilotMax && e[1].duration == kRomFirstSync && e[1].count == 1 &&
           e[2].duration == kRomSecondSync && e[2].count == 1 && data.LastBits() == 8 &&
           data.zero == std::vector<std::int64_t>{kRomZeroPulse, kRomZeroPulse} &&
           data.one == std::vector<std::int64_t>{kRomOnePulse, kRomOnePulse};
}

class PzxReader {
public:
    PzxReader(ReaderContext& context, bool compatibility) : context_(context), doc_(context.doc), compat_(compatibility) {}

    int Read()
    {
        doc_.AddFileTypeRows(kFilePzx, context_.crcText, true, context_.fileSize);
        context_.progress.Position(0);
        // A block whose stated size runs past the end fails the split; the file type rows are
        // already added then, but no block is processed.
        if (!Split()) return kPzxInternalError;
        context_.progress.Maximum(std::int64_t(blocks_.size()));
        // index_ is a member because handlers move it forward to use up following blocks, and the
        // loop continues after them.
        for (index_ = 0; index_ < blocks_.size(); ++index_) {
            context_.progress.Position(std::int64_t(index_));
            if (int status = Process(); status != kPzxOk) return status;
        }
        return kPzxOk;
    }

private:
    bool Split()
    {
        ByteReader& r = context_.stream;
        // Trailing bytes too few for a tag and size are ignored.
        while (r.remaining() >= 8) {
            auto tag = *r.span(4);
            auto size = *r.u32le();
            auto body = r.span(size);
            if (!body) return false;
            blocks_.push_back({std::string_view(reinterpret_cast<const char*>(tag.data()), tag.size()), *body});
        }
        return true;
    }

    const PzxBlock& Current() const { return blocks_[index_]; }
    // True only when a block follows `at` and carries exactly that tag.
    bool NextIs(std::size_t at, std::string_view tag) const { return at + 1 < blocks_.size() && blocks_[at + 1].tag == tag; }

    // The pause after the block at `at`: a PAUS block right behind it, which
    // is then used up here. Its body must hold the full 4 bytes.
    std::optional<std::int64_t> TakePauseAfter(std::size_t at)
    {
        // No PAUS block next means no pause; nothing is used up.
        if (!NextIs(at, "PAUS")) return 0;
        auto pause = ReadPause(blocks_[at + 1].body);
        if (!pause) return std::nullopt;
        // Setting index_ makes the loop in Read skip the PAUS block instead of showing it again as
        // a pause row.
        index_ = at + 1;
        return pause->ms;
    }

    // A PAUS body: the duration in T-states, the level in bit 31.
    struct PauseBody {
        std::int64_t ms;
        bool high;
    };
    static std::optional<PauseBody> ReadPause(std::span<const std::uint8_t> body)
    {
        if (body.size() != 4) return std::nullopt;
        const std::uint32_t v = *ByteReader(body).u32le();
        // The duration is truncated to whole milliseconds: 7000000 T-states give 2000, and 3499
        // give 0.
        return PauseBody{std::int64_t(v & 0x7FFFFFFF) / kTStatesPerMs, (v & 0x80000000u) != 0};
    }

    int Process()
    {
        using Handler = int (PzxReader::*)(std::span<const std::uint8_t>);
        static constexpr struct {
            std::string_view tag;
            Handler handle;
        } kHandlers[] = {
            {"PZXT", &PzxReader::Header}, {"PULS", &PzxReader::Pulses}, {"DATA", &PzxReader::Data},
            {"PAUS", &PzxReader::Pause},  {"STOP", &PzxReader::Stop},   {"BRWS", &PzxReader::Browse},
        };
        const PzxBlock& b = Current();
        for (const auto& h : kHandlers)
            if (h.tag == b.tag) return (this->*h.handle)(b.body);
        // Blocks of other tags are kept whole, under their tag.
        doc_.AddBlock(tzxcustominfoblock, {Trimmed(b.tag)}, false, -1, std::int64_t(b.body.size()),
                      doc_.Share(b.body));
        return kPzxOk;
    }

    int Browse(std::span<const std::uint8_t> body)
    {
        doc_.AddInfoRow(browsepoint, {BodyText(body)}, false);
        return kPzxOk;
    }

    // Version bytes, then NUL-separated texts: the title, then key/value pairs.
    int Header(std::span<const std::uint8_t> body)
    {
        ByteReader r(body);
        // A body with fewer than two bytes leaves minor empty and fails as a missing version.
        auto major = r.u8(), minor = r.u8();
        if (!minor) return kPzxMissingVersion;
        // The versions 0.x and 1.0 pass; 1.1 (101) and anything higher fail.
        if (*major * 100 + *minor > 100) return kPzxUnsupportedVersion;
        std::vector<std::string> texts;
        auto rest = r.rest();
        while (!rest.empty()) {
            auto end = std::find(rest.begin(), rest.end(), std::uint8_t(0));
            texts.emplace_back(rest.begin(), end);
            // The min keeps the last text, which has no NUL after it, from stepping past the end;
            // a trailing NUL adds no empty text.
            rest = rest.subspan(std::min(rest.size(), std::size_t(end - rest.begin()) + 1));
        }
        // Putting "Title" first turns the texts into key/value pairs: Title, title, key, value and
        // so on.
        if (!texts.empty()) texts.insert(texts.begin(), "Title");
        bool first = true;
        // A key left without a value at the end is dropped.
        for (std::size_t i = 0; i + 1 < texts.size(); i += 2) {
            for (const char* key : kArchiveKeys) {
                if (!EqualsIgnoringCase(texts[i], key)) continue;
                // Only the first matching row passes false; every later one passes true. Keys not
                // in the table are skipped.
                doc_.AddInfoRow(tzxarchiveblock, {key, texts[i + 1]}, !first);
                first = false;
                break;
            }
        }
        return kPzxOk;
    }

    int Pause(std::span<const std::uint8_t> body)
    {
        auto pause = ReadPause(body);
        if (!pause) return kPzxBadPause;
        // In compatibility mode the level carried in bit 31 is not shown.
        if (compat_)
            doc_.AddInfoRow(tzxpauseblock, {pause->ms}, false);
        else
            doc_.AddInfoRow(pzxpauseblock, {pause->ms, LevelText(pause->high)}, false);
        return kPzxOk;
    }

    int Stop(std::span<const std::uint8_t> body)
    {
        if (body.size() != 2) return kPzxBadStop;
        // Flags 0 stop the tape always; bit 0 only on a 48K machine.
        const bool always = *ByteReader(body).u16le() == 0;
        doc_.AddInfoRow(always ? tzxstopblock : tzxstoptape48kblock, {}, false);
        return kPzxOk;
    }

    int Pulses(std::span<const std::uint8_t> body)
    {
        auto entries = ParsePulses(body);
        if (!entries) return kPzxBadPulses;
        if (!compat_) {
            doc_.AddInfoRow(tzxgenericpulses, {PulseText(*entries)}, false);
            return kPzxOk;
        }
        // In compatibility mode a PULS block followed by DATA may be merged with it into one
        // tape-style block.
        if (NextIs(index_, "DATA")) {
            auto data = ParseData(blocks_[index_ + 1].body);
            // A broken DATA body fails the load here, before the DATA block gets its own turn.
            if (!data) return kPzxBadDataHeader;
            if (IsRomLoaderBlock(*entries, *data)) {
                // The pause is looked for after the DATA block, not after the PULS block.
                ++index_;  // the DATA block is used up with its pulses
                auto pause = TakePauseAfter(index_);
                if (!pause) return kPzxBadPause;
                AddTapeBytes(data->bytes, *pause);
                return kPzxOk;
            }
            auto pilot = FindPilotSync(*entries);
            if (pilot && TwoEqualPulses(data->zero) && TwoEqualPulses(data->one)) {
                ++index_;
                auto pause = TakePauseAfter(index_);
                if (!pause) return kPzxBadPause;
                AddTapeBytes(data->bytes, *pause);
                // The tape block row comes first, then the turbo timing row carrying the pause.
                doc_.AddBlock(tzxturbodata,
                              {pilot->pilotLength, pilot->firstSync, pilot->secondSync, data->zero[0], data->one[0],
                               pilot->pilotCount, data->LastBits()},
                              true, *pause, -1, {});
                return kPzxOk;
            }
        }
        // When no merge applies, the DATA block that may follow is handled on its own turn.
        AddPulseRows(*entries);
        return kPzxOk;
    }

    // Runs of at least 255 pulses become pure tones; the other entries are
    // gathered into pulse rows of fewer than 256 pulses each.
    void AddPulseRows(std::span<const PulseEntry> entries)
    {
        std::vector<PulseEntry> gathered;
        std::int64_t sum = 0;
        auto flush = [&] {
            if (!gathered.empty()) doc_.AddInfoRow(tzxgenericpulses, {PulseText(gathered)}, false);
            gathered.clear();
            sum = 0;
        };
        for (const PulseEntry& e : entries) {
            // Example: counts 200 then 100 give two rows, since 200 + 100 reaches 256; counts
            // 8063, 1, 1 give a tone row, then one pulse row for the two syncs.
            if (e.count >= kPureToneMin || sum + e.count >= kPulseRowLimit) flush();
            if (e.count >= kPureToneMin) {
                doc_.AddInfoRow(tzxpuretone, {e.count, e.duration}, false);
            } else {
                gathered.push_back(e);
                sum += e.count;
            }
        }
        flush();
    }

    int Data(std::span<const std::uint8_t> body)
    {
        auto data = ParseData(body);
        if (!data) return kPzxBadDataHeader;
        const BlockData bytes = doc_.Share(data->bytes);
        const auto length = std::int64_t(bytes.size());
        if (!compat_) {
            doc_.AddBlock(pzxdatablock,
                          {data->LastBits(), data->tail, JoinNumbers(data->zero), JoinNumbers(data->one),
                           LevelText(data->high)},
                          false, -1, length, bytes);
            return kPzxOk;
        }
        // In compatibility mode a PAUS right after the DATA block is used up here as its pause.
        auto pause = TakePauseAfter(index_);
        if (!pause) return kPzxBadPause;
        if (TwoEqualPulses(data->zero) && TwoEqualPulses(data->one)) {
            AddTapeBytes(data->bytes, *pause);
            doc_.AddBlock(tzxpuredata, {data->zero[0], data->one[0], data->LastBits()}, true, *pause, -1, {});
            return kPzxOk;
        }
        const auto& z = data->zero;
        const auto& o = data->one;
        // One pulse of length z[0] for a 0 bit and one of the same length on the other half for a
        // 1 bit is shown as a direct recording with z[0] as the sample length.
        if (z.size() == 2 && o.size() == 2 && z[1] == 0 && o[0] == 0 && z[0] == o[1]) {
            doc_.AddBlock(tzxdirectrecording, {z[0], data->LastBits()}, false, *pause, length, bytes);
            return kPzxOk;
        }
        // Any other bit shapes: one symbol per bit, each symbol its pulse list.
        const std::size_t maxPulses = std::max(z.size(), o.size());
        // The bit count is rebuilt from the bytes: 3 bytes with 1 bit used in the last give 24 - 8
        // + 1 = 17.
        const std::int64_t totalBits = 8 * length - 8 + data->LastBits();
        doc_.AddBlock(tzxgeneralizeddata, {totalBits, std::int64_t(maxPulses), totalBits, 1}, true, *pause, -1, {});
        int symbol = 0;
        // Each pulses vector is a copy, so padding it with zero pulses to the longer table's size
        // leaves data->zero and data->one as they are.
        for (auto pulses : {z, o}) {
            pulses.resize(maxPulses, 0);
            doc_.AddInfoRow(tzxdatasymbols, {symbol++, "Opposite as current", JoinNumbers(pulses)}, true);
        }
        doc_.AddBlock(tzxdatastream, {}, true, -1, length, bytes);
        return kPzxOk;
    }

    // Data bytes as a tape block: flag, body, checksum.
    void AddTapeBytes(std::span<const std::uint8_t> bytes, std::int64_t pause)
    {
        // With fewer than 2 bytes there is no flag and checksum pair, so the bytes are kept as a
        // fragment.
        if (bytes.size() < 2) {
            doc_.AddBlock(fragmentblock, {}, false, pause, std::int64_t(bytes.size()), doc_.Share(bytes));
            return;
        }
        const std::uint8_t flag = bytes.front();
        const std::uint8_t checksum = bytes.back();
        const auto body = bytes.subspan(1, bytes.size() - 2);
        // The stored checksum is the last byte; a mismatch is still added, only marked as failing.
        const bool ok = TapeChecksum(flag, body) == checksum;
        AddTapeBlock(doc_, flag, doc_.Share(body), ok, checksum, pause);
    }

    ReaderContext& context_;
    TSpectrumFile& doc_;
    const bool compat_;
    std::vector<PzxBlock> blocks_;
    // The position in blocks_ of the block being processed, shared by Read and every handler that
    // uses up following blocks.
    std::size_t index_ = 0;
};

}  // namespace

std::string PzxStatusMessage(int status)
{
    // Status 0 and codes outside the table give an empty text.
    return status > 0 && status < int(std::size(kPzxMessages)) ? kPzxMessages[status] : "";
}

int ReadPzxFile(ReaderContext& context)
{
    PzxReader reader(context, context.settings.Boolean("PZXCompatibilityMode"));
    const int status = reader.Read();
    // Status 0 is never reported; every error status is shown as a message before it is returned.
    if (status >= 2) context.Report(PzxStatusMessage(status));
    return status;
}

}  // namespace lumenprobe
