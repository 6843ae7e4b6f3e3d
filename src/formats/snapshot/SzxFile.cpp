/*
 * Reads an SZX snapshot. After the file-type rows, the 8-byte header is checked for its signature
 * and yields the version and machine rows. Blocks are then read one after another until the stream
 * ends, each handed to the reader that the block table finds for its identifier. All readers share
 * one SzxState, and its paging ports decide the memory map added once every block is read: page 5
 * joined as 16K for the 16K machine, otherwise the bank map of the machine's family when one can
 * be computed.
 */
#include "formats/snapshot/SzxFile.h"

#include <algorithm>
#include <iterator>

#include "document/BlockTypes.h"
#include "document/FileTypes.h"
#include "formats/snapshot/BankMap.h"
#include "formats/snapshot/SzxBlocks.h"

namespace lumenprobe {

namespace {

// Indexed by SzxStatus; the OK and plain-failure slots are empty, so only an inflate error carries
// text.
const char* const kSzxMessages[] = {
    "",
    "",
    "Uncompressing error!",
};

constexpr int kNoFamily = -1;  // the 16K machine: page 5 alone
constexpr int kFamilySe = 8;   // no bank map

// A machine id's display text and the memory family its bank map is built from.
struct Machine {
    const char* text;
    int family;
};

// By machine id.
const Machine kMachines[] = {
    {"Spectrum 16k", kNoFamily},
    {"Spectrum 48k", kFamily48k},
    {"Spectrum 128k", kFamily128k},
    {"Spectrum +2", kFamily128k},
    {"Spectrum +2A", kFamilyPlus3},
    {"Spectrum +3", kFamilyPlus3},
    {"Spectrm +3E", kFamilyPlus3},
    {"Pentagon 128k", kFamilyPentagon128},
    {"Timex Sinclair TC2048", kFamilyTimex},
    {"Timex Sinclair TC2068", kFamilyTimex},
    {"Scorpion ZS-256", kFamilyScorpion},
    {"Spectrum SE", kFamilySe},
    {"Timex Sinclair TS2068", kFamilyTimex},
    {"Pentagon 512k", kFamilyPentagon512},
    {"Pentagon 1024k", kFamilyPentagon1024},
    {"Spectrum 48k (NTSC)", kFamily48k},
    {"Spectrum 128Ke", kFamily128k},
};

constexpr std::size_t kFileHeaderSize = 8;   // "ZXST", major, minor, machine id, flags
constexpr std::size_t kBlockHeaderSize = 8;  // identifier, body length
constexpr std::uint8_t kSignature[] = {'Z', 'X', 'S', 'T'};
constexpr int kRamPage5 = 5;

// One block: its body is a reader of its own, so no block reads into the next.
int ReadBlock(SzxState& state, ByteReader& stream)
{
    // A header shorter than 8 bytes, or a body longer than what remains, fails the whole file
    // rather than being skipped.
    auto header = stream.take(kBlockHeaderSize);
    if (!header) return kSzxFailed;
    SzxBlockId id{};
    const auto idBytes = *header->span(id.size());
    std::copy(idBytes.begin(), idBytes.end(), id.begin());
    const std::uint32_t length = *header->u32le();
    auto body = stream.take(length);
    if (!body) return kSzxFailed;
    const SzxBlockKind* kind = FindSzxBlockKind(id);
    // An unknown identifier keeps the load going: its body was already taken whole, so the stream
    // stands at the next block.
    if (!kind) {
        AddUnknownSzxBlock(state, id);
        return kSzxOk;
    }
    // The body must hold at least the kind's fixed head; the reader then sees only that head and
    // what follows it inside this body.
    auto head = body->take(kind->headSize);
    if (!head) return kSzxFailed;
    return kind->read(state, *head, body->rest());
}

int ReadSzxBody(ReaderContext& context)
{
    TSpectrumFile& doc = context.doc;
    ByteReader& stream = context.stream;
    doc.AddFileTypeRows(kFileSzx, context.crcText, true, context.fileSize);

    auto header = stream.take(kFileHeaderSize);
    if (!header) return kSzxFailed;
    const auto signature = *header->span(std::size(kSignature));
    // The flags byte, the header's eighth, stays unread; taking the header as its own reader still
    // moves the stream past it.
    if (!std::equal(signature.begin(), signature.end(), std::begin(kSignature))) return kSzxFailed;
    SzxState state(doc);
    state.major = *header->u8();
    state.minor = *header->u8();
    state.machineId = *header->u8();
    // Ids past the table's end are refused, so the index below stays in range.
    if (state.machineId >= int(std::size(kMachines))) return kSzxFailed;
    const Machine& machine = kMachines[state.machineId];
    doc.AddInfoRow(commonversioninfo, {std::to_string(state.major) + "." + std::to_string(state.minor)}, false);
    doc.AddInfoRow(hardwaretype, {machine.text}, false);

    context.progress.Maximum(context.fileSize);
    // At least one block follows the header, and nothing shorter than a
    // block header may trail the last one.
    do {
        const int status = ReadBlock(state, stream);
        if (status != kSzxOk) return status;
        context.progress.Position(std::int64_t(stream.position()));
    } while (!stream.atEnd());

    if (machine.family == kNoFamily) {
        doc.Join16k(kRamPage5, true);
    } else if (auto map = ComputeBankMap(machine.family, state.port7ffd, state.port1ffd)) {
        AddBankMap(doc, *map);
    }
    return kSzxOk;
}

}  // namespace

std::string SzxStatusMessage(int status)
{
    // Any status outside 1 to 2 maps to the empty text.
    return status > 0 && status < int(std::size(kSzxMessages)) ? kSzxMessages[status] : "";
}

int ReadSzxFile(ReaderContext& context)
{
    const int status = ReadSzxBody(context);
    // Only a damaged compressed part has something to tell the user.
    if (status == kSzxInflateError) context.Report(SzxStatusMessage(status));
    return status;
}

}  // namespace lumenprobe
