#include "formats/tape/TzxBlocks.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "formats/tape/CswFile.h"
#include "formats/tape/TapFile.h"
#include "formats/tape/TzxTables.h"

namespace lumenprobe {

namespace {

// Field readers for a fixed part already taken whole, so they cannot run short.
int Byte(ByteReader& r) { return r.u8().value_or(0); }
int Word(ByteReader& r) { return r.u16le().value_or(0); }
std::int64_t Long(ByteReader& r) { return r.u32le().value_or(0); }
int Signed(ByteReader& r) { return std::int16_t(r.u16le().value_or(0)); }

// A text field: a length byte and that many characters.
std::optional<std::string> CountedText(ByteReader& r)
{
    auto length = r.u8();
    if (!length) return std::nullopt;
    auto chars = r.span(*length);
    if (!chars) return std::nullopt;
    return std::string(chars->begin(), chars->end());
}


// The length field of a block body is 3 bytes in turbo and pure data blocks, 2 elsewhere.
int AddRecord(TzxBlockContext& c, unsigned lengthWidth, int pause)
{
    auto record = ReadTapeRecord(c.stream, lengthWidth);
    if (!record) return kTzxNoData;
    const auto length = std::int64_t(record->body.size());
    if (record->fragment) {
        c.doc.AddBlock(fragmentblock, {}, false, pause, length, c.doc.Share(record->body));
    } else {
        const bool ok = TapeChecksum(record->flag, record->body) == record->checksum;
        AddTapeBlock(c.doc, record->flag, c.doc.Share(record->body), ok, record->checksum, pause);
    }
    return kTzxOk;
}

// 10h: pause, then a TAP record.
int ReadStandardData(TzxBlockContext& c)
{
    auto f = c.stream.take(2);
    if (!f) return kTzxUnexpectedEnd;
    return AddRecord(c, 2, Word(*f));
}

// 11h: the timing of a non-ROM loader, then a record with a 3-byte length.
int ReadTurboData(TzxBlockContext& c)
{
    auto f = c.stream.take(15);
    if (!f) return kTzxUnexpectedEnd;
    const int pilot = Word(*f), sync1 = Word(*f), sync2 = Word(*f), zero = Word(*f), one = Word(*f);
    const int pilotCount = Word(*f), lastBits = Byte(*f), pause = Word(*f);
    if (int status = AddRecord(c, 3, pause)) return status;
    c.doc.AddBlock(tzxturbodata, {pilot, sync1, sync2, zero, one, pilotCount, lastBits}, true, pause, -1, {});
    return kTzxOk;
}

// 12h: pulse length, pulse count.
int ReadPureTone(TzxBlockContext& c)
{
    auto f = c.stream.take(4);
    if (!f) return kTzxUnexpectedEnd;
    const int length = Word(*f), count = Word(*f);
    c.doc.AddInfoRow(tzxpuretone, {count, length}, false);
    return kTzxOk;
}

// 13h: a count byte and that many 16-bit pulse lengths.
int ReadPulseSequence(TzxBlockContext& c)
{
    auto count = c.stream.u8();
    if (!count) return kTzxUnexpectedEnd;
    auto f = c.stream.take(std::size_t(*count) * 2);
    if (!f) return kTzxUnexpectedEnd;
    std::vector<std::uint16_t> pulses(*count);
    for (auto& p : pulses) p = std::uint16_t(Word(*f));
    c.doc.AddInfoRow(tzxgenericpulses, {TzxPulseText(pulses)}, false);
    return kTzxOk;
}

// 14h: bit timings, used bits, pause, then a record with a 3-byte length.
int ReadPureData(TzxBlockContext& c)
{
    auto f = c.stream.take(7);
    if (!f) return kTzxUnexpectedEnd;
    const int zero = Word(*f), one = Word(*f), lastBits = Byte(*f), pause = Word(*f);
    if (int status = AddRecord(c, 3, pause)) return status;
    c.doc.AddBlock(tzxpuredata, {zero, one, lastBits}, true, pause, -1, {});
    return kTzxOk;
}

// 15h: one bit per sample of the signal.
int ReadDirectRecording(TzxBlockContext& c)
{
    auto f = c.stream.take(8);
    if (!f) return kTzxUnexpectedEnd;
    const int tstates = Word(*f), pause = Word(*f), lastBits = Byte(*f);
    const auto length = std::size_t(f->u24le().value_or(0));
    auto samples = c.stream.span(length);
    if (!samples) return kTzxUnexpectedEnd;
    c.doc.AddBlock(tzxdirectrecording, {tstates, lastBits}, false, pause, std::int64_t(length), c.doc.Share(*samples));
    return kTzxOk;
}

const char* Endianness(int flags) { return flags & 1 ? "MS bit first" : "LS bit first"; }

// 16h: Commodore 64 ROM loader timing (block length, 15 timing fields,
// flags, pause, then the data with a 3-byte length).
int ReadC64Data(TzxBlockContext& c)
{
    auto f = c.stream.take(40);
    if (!f) return kTzxUnexpectedEnd;
    f->skip(4);
    const int pilot = Word(*f), pilotWaves = Word(*f), sync1 = Word(*f), sync2 = Word(*f);
    const int zero1 = Word(*f), zero2 = Word(*f), one1 = Word(*f), one2 = Word(*f);
    const int xorBit = Byte(*f);
    const int finishByte1 = Word(*f), finishByte2 = Word(*f), finishData1 = Word(*f), finishData2 = Word(*f);
    const int trailing = Word(*f), trailingWaves = Word(*f), lastBits = Byte(*f), flags = Byte(*f);
    const int pause = Word(*f);
    const auto length = std::size_t(f->u24le().value_or(0));
    auto data = c.stream.span(length);
    if (!data) return kTzxUnexpectedEnd;
    const std::string xorText = xorBit > 1 ? "none" : std::to_string(xorBit);
    c.doc.AddBlock(tzxc64block,
                   {pilot, pilotWaves, sync1, sync2, zero1, zero2, one1, one2, xorText, finishByte1, finishByte2,
                    finishData1, finishData2, trailing, trailingWaves, lastBits, Endianness(flags)},
                   false, pause, std::int64_t(length), c.doc.Share(*data));
    return kTzxOk;
}

// 17h: Commodore 64 turbo loader timing. The additional-bits byte holds the
// count in bits 0-1, where they are played in bit 2 and their value in bit 3.
int ReadC64Turbo(TzxBlockContext& c)
{
    auto f = c.stream.take(22);
    if (!f) return kTzxUnexpectedEnd;
    f->skip(4);
    const int zero = Word(*f), one = Word(*f), extra = Byte(*f), leadInCount = Word(*f), leadInByte = Byte(*f);
    const int lastBits = Byte(*f), flags = Byte(*f), trailingCount = Word(*f), trailingByte = Byte(*f);
    const int pause = Word(*f);
    const auto length = std::size_t(f->u24le().value_or(0));
    auto data = c.stream.span(length);
    if (!data) return kTzxUnexpectedEnd;
    c.doc.AddBlock(tzxc64turboblock,
                   {zero, one, extra & 3, extra & 4 ? "after the byte" : "before the byte", (extra >> 3) & 1,
                    leadInCount, leadInByte, lastBits, Endianness(flags), trailingCount, trailingByte},
                   false, pause, std::int64_t(length), c.doc.Share(*data));
    return kTzxOk;
}

// 18h: a CSW recording (RLE or Z-RLE pulses) inside the tape.
int ReadCswRecording(TzxBlockContext& c)
{
    auto f = c.stream.take(14);
    if (!f) return kTzxUnexpectedEnd;
    const std::int64_t blockLength = Long(*f);
    const int pause = Word(*f);
    const std::int64_t rate = f->u24le().value_or(0);
    const int compression = Byte(*f);
    const std::int64_t statedPulses = Long(*f);
    if (compression != 1 && compression != 2) return kTzxCswCompression;
    // The pulses follow the ten bytes of pause, rate, compression and count.
    const std::int64_t byteCount = blockLength - 10;
    // Inflation is bounded by the compressed size, not by the stated count.
    CswPulses pulses;
    if (DecodeCswPulses(c.stream, byteCount, compression, pulses) != kCswOk) return kTzxCswError;
    if (pulses.pulseCount != statedPulses) return kTzxCswError;
    const auto length = std::int64_t(pulses.Rle().size());
    c.doc.AddBlock(cswrecordingblock, {rate, statedPulses}, false, pause, length, pulses.TakeData(c.doc));
    return kTzxOk;
}

// Symbol definitions of a generalized data block: a flags byte (polarity in
// bits 0-1) and a fixed number of 16-bit pulse lengths, unused ones 0.
int ReadSymbols(TzxBlockContext& c, ByteReader& body, int count, int pulsesPerSymbol, int kind)
{
    static constexpr std::array<const char*, 4> kPolarity = {"Opposite as current", "Same as current", "Force low",
                                                            "Force high"};
    if (std::uint64_t(count) * (1 + 2 * std::uint64_t(pulsesPerSymbol)) > body.remaining()) return kTzxUnexpectedEnd;
    std::vector<int> lengths(static_cast<std::size_t>(pulsesPerSymbol));
    for (int symbol = 0; symbol < count; ++symbol) {
        const int flags = Byte(body);
        for (int& l : lengths) l = Word(body);
        std::size_t used = lengths.size();
        while (used > 0 && lengths[used - 1] == 0) --used;
        std::string text;
        for (std::size_t i = 0; i < used; ++i) {
            if (i) text += ", ";
            text += std::to_string(lengths[i]);
        }
        c.doc.AddInfoRow(kind, {symbol, kPolarity[std::size_t(flags & 3)], text}, true);
    }
    return kTzxOk;
}

// 19h: pulses described by symbol tables. The stated block length frames
// every table and stream; nothing of the block is read as a following block.
int ReadGeneralizedData(TzxBlockContext& c)
{
    auto blockLength = c.stream.u32le();
    if (!blockLength) return kTzxUnexpectedEnd;
    auto body = c.stream.take(*blockLength);
    if (!body || body->size() < 14) return kTzxUnexpectedEnd;
    const int pause = Word(*body);
    const std::int64_t totp = Long(*body);
    const int npp = Byte(*body);
    const int aspByte = Byte(*body);
    const std::int64_t totd = Long(*body);
    const int npd = Byte(*body);
    const int asdByte = Byte(*body);
    // A table size of 0 stands for 256 symbols.
    const int asp = aspByte == 0 ? 256 : aspByte;
    const int asd = asdByte == 0 ? 256 : asdByte;
    if (totp != 0) {
        c.doc.AddBlock(tzxgeneralizedsync, {totp, npp}, false, pause, -1, {});
        if (int status = ReadSymbols(c, *body, asp, npp, tzxpilotsyncsymbols)) return status;
        // Each stream entry is a symbol byte and a 16-bit repeat count.
        if (std::uint64_t(totp) * 3 > body->remaining()) return kTzxUnexpectedEnd;
        std::string text;
        for (std::int64_t i = 0; i < totp; ++i) {
            const int symbol = Byte(*body), repeats = Word(*body);
            if (i) text += ", ";
            text += '#';
            text += std::to_string(symbol);
            if (repeats != 1) text += " *" + std::to_string(repeats);
        }
        c.doc.AddInfoRow(tzxpilotsyncdatastream, {text}, true);
    }
    if (totd != 0) {
        int bitsPerSymbol = 0;
        while ((1 << bitsPerSymbol) < asd) ++bitsPerSymbol;
        // Up to 2^32 - 1 symbols of 8 bits: the products need 64 bits.
        const std::uint64_t totalBits = std::uint64_t(bitsPerSymbol) * std::uint64_t(totd);
        const std::uint64_t dataBytes = (totalBits + 7) / 8;
        c.doc.AddBlock(tzxgeneralizeddata, {totd, npd, totalBits, bitsPerSymbol}, totp != 0, pause, -1, {});
        if (int status = ReadSymbols(c, *body, asd, npd, tzxdatasymbols)) return status;
        if (dataBytes != body->remaining()) return kTzxUnexpectedEnd;
        auto data = body->bytes(std::size_t(dataBytes));
        c.doc.AddBlock(tzxdatastream, {}, true, -1, std::int64_t(dataBytes), std::move(*data));
    }
    return kTzxOk;
}

// 20h: a pause of 0 ms means "stop the tape".
int ReadPause(TzxBlockContext& c)
{
    auto pause = c.stream.u16le();
    if (!pause) return kTzxUnexpectedEnd;
    if (*pause == 0)
        c.doc.AddInfoRow(tzxstopblock, {}, false);
    else
        c.doc.AddInfoRow(tzxpauseblock, {*pause}, false);
    return kTzxOk;
}

int ReadGroupStart(TzxBlockContext& c)
{
    auto name = CountedText(c.stream);
    if (!name) return kTzxUnexpectedEnd;
    c.doc.AddInfoRow(tzxgroupstartblock, {*name}, false);
    return kTzxOk;
}

int ReadGroupEnd(TzxBlockContext& c)
{
    c.doc.AddInfoRow(tzxgroupendblock, {}, false);
    return kTzxOk;
}

// Jump, call and select targets are relative to the block itself, whose
// number will be the highest so far plus 1.
std::int64_t Target(std::int64_t highestBefore, int offset)
{
    return highestBefore + 1 + offset;
}

int ReadJump(TzxBlockContext& c)
{
    auto f = c.stream.take(2);
    if (!f) return kTzxUnexpectedEnd;
    c.doc.AddInfoRow(tzxjumpblock, {Target(c.doc.HighestNumber(), Signed(*f))}, false);
    return kTzxOk;
}

int ReadLoopStart(TzxBlockContext& c)
{
    auto repetitions = c.stream.u16le();
    if (!repetitions) return kTzxUnexpectedEnd;
    c.doc.AddInfoRow(tzxloopstartblock, {*repetitions}, false);
    return kTzxOk;
}

int ReadLoopEnd(TzxBlockContext& c)
{
    c.doc.AddInfoRow(tzxloopendblock, {}, false);
    return kTzxOk;
}

// 26h: a count and that many signed offsets, one row each under one number.
int ReadCallSequence(TzxBlockContext& c)
{
    auto count = c.stream.u16le();
    if (!count) return kTzxUnexpectedEnd;
    // A short table is the end of the file, not a block to skip: its bytes
    // would otherwise be read as the blocks after it.
    auto f = c.stream.take(std::size_t(*count) * 2);
    if (!f) return kTzxUnexpectedEnd;
    const std::int64_t highest = c.doc.HighestNumber();
    for (int i = 0; i < *count; ++i) c.doc.AddInfoRow(tzxcallblock, {Target(highest, Signed(*f))}, i > 0);
    return kTzxOk;
}

int ReadReturn(TzxBlockContext& c)
{
    c.doc.AddInfoRow(tzxreturnblock, {}, false);
    return kTzxOk;
}

// 28h: block length, count, then entries of a signed offset and a text.
int ReadSelect(TzxBlockContext& c)
{
    auto f = c.stream.take(3);
    if (!f) return kTzxUnexpectedEnd;
    f->skip(2);
    const int count = Byte(*f);
    const std::int64_t highest = c.doc.HighestNumber();
    for (int i = 0; i < count; ++i) {
        auto offset = c.stream.u16le();
        if (!offset) return kTzxUnexpectedEnd;
        auto title = CountedText(c.stream);
        if (!title) return kTzxUnexpectedEnd;
        c.doc.AddInfoRow(tzxselectionblock, {Target(highest, std::int16_t(*offset)), *title}, i > 0);
    }
    return kTzxOk;
}

// 2Ah: a length field (always 0) and nothing else.
int ReadStop48k(TzxBlockContext& c)
{
    if (!c.stream.skip(4)) return kTzxUnexpectedEnd;
    c.doc.AddInfoRow(tzxstoptape48kblock, {}, false);
    return kTzxOk;
}

// 2Bh: a length field (always 1) and the level byte.
int ReadSignalLevel(TzxBlockContext& c)
{
    auto f = c.stream.take(5);
    if (!f) return kTzxUnexpectedEnd;
    f->skip(4);
    const int level = Byte(*f);
    if (level > 1) return kTzxBadSignalLevel;
    c.doc.AddInfoRow(cswsetsignallevel, {level ? "high" : "low"}, false);
    return kTzxOk;
}

int ReadTextDescription(TzxBlockContext& c)
{
    auto text = CountedText(c.stream);
    if (!text) return kTzxUnexpectedEnd;
    c.doc.AddInfoRow(tzxtextblock, {*text}, false);
    return kTzxOk;
}

int ReadMessage(TzxBlockContext& c)
{
    auto seconds = c.stream.u8();
    if (!seconds) return kTzxUnexpectedEnd;
    auto text = CountedText(c.stream);
    if (!text) return kTzxUnexpectedEnd;
    c.doc.AddInfoRow(tzxmessageblock, {*text, *seconds}, false);
    return kTzxOk;
}

// 32h: block length, count, then entries of an id byte and a text. The
// entries are read as they stand; writers have been seen to state one byte
// too few, and the next block starts after the last entry all the same.
int ReadArchiveInfo(TzxBlockContext& c)
{
    auto f = c.stream.take(3);
    if (!f) return kTzxUnexpectedEnd;
    f->skip(2);
    const int count = Byte(*f);
    for (int i = 0; i < count; ++i) {
        auto id = c.stream.u8();
        if (!id) return kTzxUnexpectedEnd;
        auto text = CountedText(c.stream);
        if (!text) return kTzxUnexpectedEnd;
        c.doc.AddInfoRow(tzxarchiveblock, {TzxArchiveIdName(*id), *text}, i > 0);
    }
    return kTzxOk;
}

// 33h: a count and that many entries of type, id and usage bytes.
int ReadHardwareType(TzxBlockContext& c)
{
    auto count = c.stream.u8();
    if (!count) return kTzxUnexpectedEnd;
    auto f = c.stream.take(std::size_t(*count) * 3);
    if (!f) return kTzxUnexpectedEnd;
    for (int i = 0; i < *count; ++i) {
        const int type = Byte(*f), id = Byte(*f), usage = Byte(*f);
        const TzxHardwareNames names = TzxHardwareName(type, id, c.below120);
        c.doc.AddInfoRow(tzxhardwareblock, {names.type, names.device, TzxHardwareUsage(usage)}, i > 0);
    }
    return kTzxOk;
}

// 34h: emulator settings in a flags word, a refresh delay and an interrupt
// frequency, then 3 reserved bytes.
int ReadEmulationInfo(TzxBlockContext& c)
{
    static constexpr std::array<const char*, 4> kVideoSync = {"Normal", "High", "Normal", "Low"};
    auto f = c.stream.take(8);
    if (!f) return kTzxUnexpectedEnd;
    const int flags = Word(*f), refreshDelay = Byte(*f), interruptFrequency = Word(*f);
    const char* videoSync = kVideoSync[std::size_t((flags >> 3) & 3)];
    auto bit = [flags](int n) { return YesNo(flags >> n & 1); };
    TSpectrumFile& doc = c.doc;
    doc.AddInfoRow(rreginfo, {bit(0)}, false);
    doc.AddInfoRow(ldirinfo, {bit(1)}, false);
    doc.AddInfoRow(videosyncinfo, {videoSync}, false);
    const std::array<std::pair<const char*, std::string>, 11> rows = {{
        {"R register emulation", bit(0)},
        {"LDIR emulation", bit(1)},
        {"Hi-res color emulation", bit(2)},
        {"Video synchronisation", videoSync},
        {"Fast loading at ROM loader", bit(5)},
        {"Border emulation", bit(6)},
        {"Screen refresh mode", bit(7)},
        {"Playing tape immediately", bit(8)},
        {"Autoload enabled", bit(9)},
        {"Screen refresh delay", std::to_string(refreshDelay)},
        {"Interrupt frequency", std::to_string(interruptFrequency)},
    }};
    bool first = true;
    for (const auto& [name, value] : rows) {
        doc.AddInfoRow(tzxemulationblock, {name, value}, !first);
        first = false;
    }
    return kTzxOk;
}

// Custom info bodies that tapes before 1.20 carry in known layouts. Each
// reads from the body alone; running short of it is a read error.
int ReadPokes(TSpectrumFile& doc, ByteReader& body)
{
    auto description = CountedText(body);
    if (!description) return kTzxReadError;
    doc.AddInfoRow(tzxpoketrainerlist, {*description}, false);
    auto trainers = body.u8();
    if (!trainers) return kTzxReadError;
    for (int t = 1; t <= *trainers; ++t) {
        auto name = CountedText(body);
        if (!name) return kTzxReadError;
        doc.AddInfoRow(tzxtrainerblock, {t, *name}, true);
        auto pokes = body.u8();
        if (!pokes) return kTzxReadError;
        // Each POKE: flags, address, value, original value. Flags bits 0-2 are
        // the RAM page; bits 3, 4 and 5 say the page, the value or the
        // original value is not known.
        auto f = body.take(std::size_t(*pokes) * 5);
        if (!f) return kTzxReadError;
        for (int p = 0; p < *pokes; ++p) {
            const int flags = Byte(*f), address = Word(*f), value = Byte(*f), original = Byte(*f);
            auto known = [flags](int bit, int v) { return flags >> bit & 1 ? std::string("?") : std::to_string(v); };
            doc.AddInfoRow(tzxpokeblock, {address, known(4, value), known(3, flags & 7), known(5, original)}, true);
        }
    }
    return kTzxOk;
}

BlockData Rest(const TSpectrumFile& doc, ByteReader& body)
{
    const auto rest = body.rest();
    body.skip(rest.size());
    return doc.Share(rest);
}

int ReadInstructions(TSpectrumFile& doc, ByteReader& body)
{
    const auto length = std::int64_t(body.remaining());
    doc.AddBlock(tzxasciiblock, {}, false, -1, length, Rest(doc, body));
    return kTzxOk;
}

int ReadLoadingScreen(TSpectrumFile& doc, ByteReader& body)
{
    auto description = CountedText(body);
    if (!description) return kTzxReadError;
    if (description->empty()) description = "Loading Screen";
    auto border = body.u8();
    auto screen = body.span(6912);
    if (!border || !screen) return kTzxReadError;
    doc.AddBlock(tzxseparatescreensblock, {*description, *border}, false, -1, 6912, doc.Share(*screen));
    return kTzxOk;
}

int ReadQuendle(TSpectrumFile& doc, ByteReader& body)
{
    auto title = CountedText(body);
    if (!title) return kTzxReadError;
    if (title->empty()) title = "Instructions";
    const auto length = std::int64_t(body.remaining());
    doc.AddBlock(tzxquendleblock, {*title}, false, -1, length, Rest(doc, body));
    return kTzxOk;
}

int ReadPicture(TSpectrumFile& doc, ByteReader& body)
{
    static constexpr std::array<const char*, 3> kFormats = {"GIF", "JPG", "BMP"};
    auto format = body.u8();
    if (!format) return kTzxReadError;
    if (*format >= kFormats.size()) return kTzxBadPictureType;
    auto description = CountedText(body);
    if (!description) return kTzxReadError;
    if (description->empty()) description = "Inlay Card";
    const auto length = std::int64_t(body.remaining());
    doc.AddBlock(tzxpictureblock, {*description, kFormats[*format]}, false, -1, length, Rest(doc, body));
    return kTzxOk;
}

struct CustomLayout {
    std::string_view identification;  // trimmed, upper case
    int (*read)(TSpectrumFile&, ByteReader&);
};
constexpr CustomLayout kCustomLayouts[] = {
    {"POKES", ReadPokes},
    {"INSTRUCTIONS", ReadInstructions},
    {"SPECTRUM SCREEN", ReadLoadingScreen},
    {"QUENDLE DOCUMENT", ReadQuendle},
    {"PICTURE", ReadPicture},
};

std::string Trim(std::string_view s)
{
    auto blank = [](char ch) { return static_cast<unsigned char>(ch) <= ' '; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return std::string(s);
}

std::string Upper(std::string s)
{
    for (char& ch : s)
        if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
    return s;
}

// 35h: a 16-character identification, a 32-bit length and the body.
int ReadCustomInfo(TzxBlockContext& c)
{
    auto f = c.stream.take(20);
    if (!f) return kTzxUnexpectedEnd;
    const auto chars = *f->span(16);
    const std::string identification = Trim(std::string_view(reinterpret_cast<const char*>(chars.data()), 16));
    auto body = c.stream.take(std::size_t(Long(*f)));
    if (!body) return kTzxUnexpectedEnd;
    if (c.below120) {
        const std::string upper = Upper(identification);
        for (const CustomLayout& layout : kCustomLayouts) {
            if (layout.identification != upper) continue;
            if (int status = layout.read(c.doc, *body)) return status;
            return body->atEnd() ? kTzxOk : kTzxReadError;
        }
    }
    const auto length = std::int64_t(body->size());
    c.doc.AddBlock(tzxcustominfoblock, {identification}, false, -1, length, Rest(c.doc, *body));
    return kTzxOk;
}

// 40h: a snapshot type byte and the snapshot with a 3-byte length.
int ReadSnapshot(TzxBlockContext& c)
{
    auto f = c.stream.take(4);
    if (!f) return kTzxUnexpectedEnd;
    const int type = Byte(*f);
    const auto length = std::size_t(f->u24le().value_or(0));
    auto data = c.stream.span(length);
    if (!data) return kTzxUnexpectedEnd;
    const char* typeText = type == 0 ? "Z80" : type == 1 ? "SNA" : "unknown";
    c.doc.AddBlock(tzxsnapshotblock, {typeText}, false, -1, std::int64_t(length), c.doc.Share(*data));
    return kTzxOk;
}

// 5Ah: the header of a second tape appended to the first ("Z" being the ID).
int ReadGlue(TzxBlockContext& c)
{
    static constexpr std::string_view kSignature = "XTape!\x1A";
    auto f = c.stream.span(9);
    if (!f) return kTzxUnexpectedEnd;
    if (!std::equal(kSignature.begin(), kSignature.end(), f->begin())) return kTzxBadSignature;
    c.doc.AddInfoRow(tzxskipblock, {}, false);
    return kTzxOk;
}

struct BlockEntry {
    std::uint8_t id;
    bool below120;  // known to tapes before version 1.20
    bool from120;   // known to tapes of version 1.20 and later
    TzxBlockReader read;
};

// C64 data, emulation info and snapshots were dropped from the format in
// 1.20, which added CSW recordings, generalized data and signal levels.
constexpr BlockEntry kBlocks[] = {
    {0x10, true, true, ReadStandardData},
    {0x11, true, true, ReadTurboData},
    {0x12, true, true, ReadPureTone},
    {0x13, true, true, ReadPulseSequence},
    {0x14, true, true, ReadPureData},
    {0x15, true, true, ReadDirectRecording},
    {0x16, true, false, ReadC64Data},
    {0x17, true, false, ReadC64Turbo},
    {0x18, false, true, ReadCswRecording},
    {0x19, false, true, ReadGeneralizedData},
    {0x20, true, true, ReadPause},
    {kTzxGroupStart, true, true, ReadGroupStart},
    {kTzxGroupEnd, true, true, ReadGroupEnd},
    {0x23, true, true, ReadJump},
    {0x24, true, true, ReadLoopStart},
    {0x25, true, true, ReadLoopEnd},
    {0x26, true, true, ReadCallSequence},
    {0x27, true, true, ReadReturn},
    {0x28, true, true, ReadSelect},
    {0x2A, true, true, ReadStop48k},
    {0x2B, false, true, ReadSignalLevel},
    {0x30, true, true, ReadTextDescription},
    {0x31, true, true, ReadMessage},
    {0x32, true, true, ReadArchiveInfo},
    {0x33, true, true, ReadHardwareType},
    {0x34, true, false, ReadEmulationInfo},
    {0x35, true, true, ReadCustomInfo},
    {0x40, true, false, ReadSnapshot},
    {0x5A, true, true, ReadGlue},
};

}  // namespace

TzxBlockReader FindTzxBlockReader(std::uint8_t id, bool below120)
{
    for (const BlockEntry& e : kBlocks)
        if (e.id == id) return (below120 ? e.below120 : e.from120) ? e.read : nullptr;
    return nullptr;
}

std::string TzxPulseText(std::span<const std::uint16_t> pulses)
{
    std::string text;
    for (std::size_t i = 0; i < pulses.size();) {
        std::size_t run = 1;
        while (i + run < pulses.size() && pulses[i + run] == pulses[i]) ++run;
        if (!text.empty()) text += ", ";
        text += std::to_string(pulses[i]);
        if (run > 1) text += " *" + std::to_string(run);
        i += run;
    }
    return text;
}

}  // namespace lumenprobe
