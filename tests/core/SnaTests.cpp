// SNA and SNX snapshots: header variants, the 128K bank layout, malformed
// files, the SNX run-length packing, and the shared corpus against the
// peers' dumps beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "Sha1.h"
#include "TapeReaderTestSupport.h"
#include "document/FileTypes.h"
#include "formats/snapshot/SnaFile.h"
#include "formats/snapshot/SnxFile.h"

namespace lumenprobe {
namespace {

using namespace test;
namespace fs = std::filesystem;

// One 16K bank or page. A 48K SNA is the 27-byte header plus three of these, 27 + 49152 = 49179
// bytes, which is the size the SNX cases below call a plain 48K SNA.
constexpr std::size_t kPage = 16384;

// The header fields the tests vary. Cases set them with designated initializers, so any field not
// named keeps these defaults: SP 8000h inside RAM, interrupt state 04h (bit 2 only, so IFF2 on and
// IFF1 off), IM 1 and border 3.
struct HeaderFields {
    unsigned sp = 0x8000;
    std::uint8_t interrupts = 0x04;
    std::uint8_t im = 1;
    std::uint8_t border = 3;
};

// The 27-byte register header with a distinct value in every register.
Bytes RegisterHeader(const HeaderFields& h = {})
{
    // The widths add up to 1 + 6 + 2 + 6 + 4 + 4 + 2 + 2 = 27, which puts SP at offsets 23 and 24.
    // The SNX corpus test reads SP from exactly those two bytes.
    return Bytes{0x3F} +                                   // I
           Le16(0x2758) + Le16(0x6D5F) + Le16(0x1718) +    // HL', DE', BC'
           Bytes{0x28, 0x38} +                             // F', A'
           Le16(0x6F76) + Le16(0x57FF) + Le16(0x7FFD) +    // HL, DE, BC
           Le16(0x5C3A) + Le16(0x2F1B) +                   // IY, IX
           Bytes{h.interrupts, 0x46, 0x44, 0x9A} +         // interrupt state, R, F, A
           Le16(h.sp) + Bytes{h.im, h.border};             // SP, interrupt mode, border
}

// A bank whose bytes tell which bank it is.
Bytes Bank(int bank) { return Filler(kPage, std::uint8_t(0xA0 + bank)); }

// The 48K memory 4000h-FFFFh with a word placed at an address.
Bytes Memory48k(unsigned address, unsigned word)
{
    // Banks 5, 2 and 0 are stored in address order for 4000h, 8000h and C000h. OurPages splits a
    // 48K block back into the same three banks.
    Bytes memory = Bank(5) + Bank(2) + Bank(0);
    // The word is placed only when both of its bytes fall inside 4000h-FFFFh. For SP 3FFFh or
    // FFFFh the image is left as plain bank bytes. Example: SP FF4Ah writes offsets BF4Ah and
    // BF4Bh.
    if (address >= 0x4000 && address <= 0xFFFE) {
        memory[address - 0x4000] = std::uint8_t(word);
        memory[address - 0x4000 + 1] = std::uint8_t(word >> 8);
    }
    return memory;
}

// The word sits at SP, so a reader that pops PC from the stack finds it. RowsRegistersAndMemory
// expects PC 15E6h from SP FF4Ah.
Bytes Sna48k(const HeaderFields& h, unsigned stackWord = 0x1234)
{
    return RegisterHeader(h) + Memory48k(h.sp, stackWord);
}

// A 128K file: banks 5, 2 and the paged one, PC, port 7FFDh, TR-DOS flag and
// the other banks in ascending order (bank 5 or 2 paged in is stored twice).
Bytes Sna128k(std::uint8_t port7ffd, std::uint8_t trDos, int extraBanks = 0)
{
    // The low three bits of port 7FFDh select the bank at C000h. For example, 17h gives bank 7 and
    // 1Ah gives bank 2.
    const int paged = port7ffd & 7;
    // Everything up to the TR-DOS byte is 27 + 3 x 16384 + 2 + 2 = 49183 bytes. The malformed
    // cases cut at 49180 (inside PC), 49182 (before the TR-DOS byte) and 49183 (nothing after the
    // port bytes).
    Bytes file = RegisterHeader() + Bank(5) + Bank(2) + Bank(paged) + Le16(0xA566) + Bytes{port7ffd, trDos};
    // This adds five banks when the paged bank is neither 2 nor 5, for 49183 + 5 x 16384 = 131103
    // bytes. It adds six when the paged bank is 2 or 5, because that bank was already stored in
    // the first three, giving 147487 bytes. HeaderVariants checks both sizes.
    for (int bank = 0; bank < 8; ++bank)
        if (bank != paged && bank != 2 && bank != 5) file = file + Bank(bank);
    // Extra banks are further copies of bank 7. They make the file longer than any valid bank
    // count allows.
    for (int i = 0; i < extraBanks; ++i) file = file + Bank(7);
    return file;
}

// Returns the values of the first row of this kind that GetValues accepts, or an empty vector when
// there is none.
std::vector<std::string> ValuesOf(const TSpectrumFile& doc, int kind)
{
    for (int i = 0; i < doc.BlockCount(); ++i) {
        if (doc.GetKind(i) != kind) continue;
        // This receives the row's kind from GetValues. Only the values are used.
        int k;
        std::vector<std::string> values;
        if (doc.GetValues(i, k, values)) return values;
    }
    return {};
}

// The kind of every row in list order, so a whole row layout can be compared at once.
std::vector<int> Kinds(const TSpectrumFile& doc)
{
    std::vector<int> kinds;
    for (int i = 0; i < doc.BlockCount(); ++i) kinds.push_back(doc.GetKind(i));
    return kinds;
}

// Every row must scan back against its kind's template.
void ExpectRowsScanBack(const TSpectrumFile& doc)
{
    // On failure the row index and name are printed, so the row that cannot be read back is easy
    // to find.
    for (int i = 0; i < doc.BlockCount(); ++i) {
        int kind;
        std::vector<std::string> values;
        EXPECT_TRUE(doc.GetValues(i, kind, values)) << "row " << i << ": " << doc.GetName(i);
    }
}

// ---- 48K SNA ---------------------------------------------------------------

TEST(Sna48k, RowsRegistersAndMemory)
{
    // SP FF4Ah is inside the image, so the reader pops the word 15E6h as PC.
    const Bytes file = Sna48k({.sp = 0xFF4A, .interrupts = 0x04, .im = 1, .border = 7}, 0x15E6);
    ReaderRun run;
    RunReader(run, file, "game.sna");
    ASSERT_EQ(run.fileTypeId, kFileSna) << run.message;
    EXPECT_EQ(run.messageCount, 0);
    // In a 48K file the joined memory block comes before the register rows, and the border row
    // comes last.
    EXPECT_EQ(Kinds(run.doc), (std::vector<int>{commonfiletypeinfo, commonfileinfo, hardwaretype, standardblock,
                                                reg1info, reg2info, reg3info, pcinfo, iminfo, iff1info, iff2info,
                                                borderinfo}));
    EXPECT_EQ(run.doc.GetInfo(2), "Spectrum 48k");
    const int block = RowOfKind(run.doc, standardblock);
    EXPECT_EQ(run.doc.GetLength(block), 49152);
    EXPECT_EQ(run.doc.GetAddress(block, false), 16384);
    // The popped word is still in the memory block. Only the register rows show the pop.
    EXPECT_EQ(DataOf(run.doc, block), Memory48k(0xFF4A, 0x15E6));  // the stack is left as saved

    EXPECT_EQ(run.doc.GetInfo(RowOfKind(run.doc, reg1info)), "A :9A  F :44  BC :7FFD  DE :57FF  HL :6F76");
    EXPECT_EQ(run.doc.GetInfo(RowOfKind(run.doc, reg2info)),
              "A\xB4:38  F\xB4:28  BC\xB4:1718  DE\xB4:6D5F  HL\xB4:2758");
    // SP shows as FF4Ch, the saved FF4Ah plus the two bytes popped for PC.
    EXPECT_EQ(run.doc.GetInfo(RowOfKind(run.doc, reg3info)), "I :3F  R :46  IX :2F1B  IY :5C3A  SP :FF4C");
    EXPECT_EQ(run.doc.GetInfo(RowOfKind(run.doc, pcinfo)), "PC:15E6");
    EXPECT_EQ(run.doc.GetInfo(RowOfKind(run.doc, iminfo)), "IM:1");
    EXPECT_EQ(run.doc.GetInfo(RowOfKind(run.doc, borderinfo)), "7");
    ExpectRowsScanBack(run.doc);
}

TEST(Sna48k, InterruptFlipFlopsComeFromBitsZeroAndTwo)
{
    // Bit 0 of the state gives IFF1 and bit 2 gives IFF2. FAh has both bits clear, so it shows 0
    // and 0 even though its other bits are set.
    const struct {
        std::uint8_t state;
        const char* iff1;
        const char* iff2;
    } cases[] = {{0x00, "0", "0"}, {0x01, "1", "0"}, {0x04, "0", "1"}, {0xFF, "1", "1"}, {0xFA, "0", "0"}};
    for (const auto& c : cases) {
        ReaderRun run;
        RunReader(run, Sna48k({.interrupts = c.state}), "x.sna");
        ASSERT_EQ(run.fileTypeId, kFileSna);
        EXPECT_EQ(ValuesOf(run.doc, iff1info), std::vector<std::string>{c.iff1}) << int(c.state);
        EXPECT_EQ(ValuesOf(run.doc, iff2info), std::vector<std::string>{c.iff2}) << int(c.state);
    }
}

// The PC is popped from the image only when both its bytes are in it and the
// SP after the pop still fits 16 bits.
TEST(Sna48k, StackPointerRange)
{
    // SP loads from 4000h to FFFDh, and the shown SP is two more. FFFEh fails even though both
    // bytes are in the image, because after the pop SP would be 10000h. 3FFFh and below fail
    // because the word would start below 4000h.
    const struct {
        unsigned sp;
        bool loads;
        unsigned shownSp;
    } cases[] = {
        {0x4000, true, 0x4002}, {0x8000, true, 0x8002}, {0xFFFC, true, 0xFFFE}, {0xFFFD, true, 0xFFFF},
        {0x3FFF, false, 0},     {0xFFFE, false, 0},     {0xFFFF, false, 0},     {0x0000, false, 0},
        {0x2000, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sp);
        ReaderRun run;
        RunReader(run, Sna48k({.sp = c.sp}, 0xBEEF), "x.sna");
        // The failing cases expect the reader's message and no file type.
        if (!c.loads) {
            EXPECT_EQ(run.fileTypeId, 0);
            EXPECT_EQ(run.message, "Invalid stack pointer!");
            // The memory block came before the failing step and stays; no registers follow.
            EXPECT_EQ(Kinds(run.doc),
                      (std::vector<int>{commonfiletypeinfo, commonfileinfo, hardwaretype, standardblock}));
            continue;
        }
        ASSERT_EQ(run.fileTypeId, kFileSna) << run.message;
        // The PC row must hold the planted word whatever SP was. 0xBEEF cannot be confused with
        // the bank filler bytes.
        EXPECT_EQ(Hex(ValuesOf(run.doc, pcinfo).at(0)), 0xBEEFu);
        EXPECT_EQ(Hex(ValuesOf(run.doc, reg3info).at(4)), c.shownSp);
    }
}

TEST(Sna48k, ShortFilesFail)
{
    // Sizes 0 and 26 cannot hold the 27-byte header. Every size from 27 up to 49178 has the header
    // but not all 49152 memory bytes: 32795 is the header plus two banks, and 49178 is one byte
    // short.
    const Bytes good = Sna48k({});
    const struct {
        std::size_t size;
        const char* message;
    } cases[] = {
        {0, "Unexpected end of file!"},       {26, "Unexpected end of file!"},
        {27, "Unable to build 48k block!"},   {27 + kPage, "Unable to build 48k block!"},
        {32795, "Unable to build 48k block!"}, {49178, "Unable to build 48k block!"},
    };
    for (const auto& c : cases) {
        ReaderRun run;
        // Each case reads a prefix of the good file of the given length.
        RunReader(run, std::span(good).first(c.size), "x.sna");
        EXPECT_EQ(run.fileTypeId, 0) << c.size;
        EXPECT_EQ(run.message, c.message) << c.size;
        EXPECT_EQ(run.messageCount, 1);
        // Even a failed read keeps the file-type row first.
        EXPECT_EQ(run.doc.GetKind(0), commonfiletypeinfo);
    }
}

// ---- 128K SNA --------------------------------------------------------------

TEST(Sna128k, HeaderVariants)
{
    // The expected page rows are bank 5, bank 2 and the paged bank, then the rest in ascending
    // order. With port 05h or 1Ah the paged bank is 5 or 2, so that bank appears twice.
    const struct {
        std::uint8_t port;
        std::uint8_t trDos;
        std::size_t size;
        const char* trDosText;
        std::vector<int> pages;  // the RAM page rows in list order
    } cases[] = {
        {0x03, 0, 131103, "No", {5, 2, 3, 0, 1, 4, 6, 7}},
        {0x10, 1, 131103, "Yes", {5, 2, 0, 1, 3, 4, 6, 7}},
        {0x17, 0xFF, 131103, "Yes", {5, 2, 7, 0, 1, 3, 4, 6}},
        {0x05, 0, 147487, "No", {5, 2, 5, 0, 1, 3, 4, 6, 7}},
        {0x1A, 0, 147487, "No", {5, 2, 2, 0, 1, 3, 4, 6, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.port));
        const Bytes file = Sna128k(c.port, c.trDos);
        ASSERT_EQ(file.size(), c.size);
        ReaderRun run;
        RunReader(run, file, "x.sna");
        ASSERT_EQ(run.fileTypeId, kFileSna) << run.message;
        const TSpectrumFile& doc = run.doc;
        const int paged = c.port & 7;

        // Page rows hold the bank their kind names, and read back as it.
        std::vector<int> pages;
        // Rows that are not RAM pages give a negative page and are skipped.
        for (int i = 0; i < doc.BlockCount(); ++i) {
            const int page = RamPageOfKind(doc.GetKind(i));
            if (page < 0) continue;
            pages.push_back(page);
            // Each page row must hold the filler of the bank its kind names, so a bank stored at
            // the wrong place shows up.
            EXPECT_EQ(DataOf(doc, i), Bank(page));
            EXPECT_EQ(doc.GetName(i), "  RAM page " + std::to_string(page));
        }
        EXPECT_EQ(pages, c.pages);
        ExpectRowsScanBack(doc);
        // The three rows read first keep the address they were saved from,
        // also when bank 5 or 2 is there twice.
        EXPECT_EQ(doc.GetAddress(2, false), 16384);
        EXPECT_EQ(doc.GetAddress(3, false), 32768);
        EXPECT_EQ(doc.GetAddress(4, false), 49152);

        EXPECT_EQ(ValuesOf(doc, hardwaretype), std::vector<std::string>{"Spectrum 128k"});
        EXPECT_EQ(Hex(ValuesOf(doc, pcinfo).at(0)), 0xA566u);
        // A 128K file stores PC in its own two bytes, so nothing is popped and SP stays at the
        // default 8000h.
        EXPECT_EQ(Hex(ValuesOf(doc, reg3info).at(4)), 0x8000u);  // SP as saved: nothing was popped
        EXPECT_EQ(Hex(ValuesOf(doc, out7ffdinfo).at(0)), c.port);
        // A TR-DOS byte of 1 and a byte of FFh both show Yes. Only 0 shows No.
        EXPECT_EQ(ValuesOf(doc, snaswitch), (std::vector<std::string>{"TR-DOS paged?", c.trDosText}));
        const int joined = RowOfKind(doc, standardblock);
        // The joined block rebuilds the 48K view from bank 5, bank 2 and the paged bank, starting
        // at 16384.
        EXPECT_EQ(DataOf(doc, joined), Bank(5) + Bank(2) + Bank(paged));
        EXPECT_EQ(doc.GetAddress(joined, false), 16384);
        const std::string map = "RAM " + std::to_string(paged);
        EXPECT_EQ(ValuesOf(doc, commonrambankinfo), (std::vector<std::string>{"ROM", "RAM 5", "RAM 2", map}));
        // The bank-map row closes the list.
        EXPECT_EQ(doc.GetKind(doc.BlockCount() - 1), commonrambankinfo);
    }
}

TEST(Sna128k, RowOrder)
{
    ReaderRun run;
    RunReader(run, Sna128k(0x03, 0), "x.sna");
    ASSERT_EQ(run.fileTypeId, kFileSna);
    // The page-n row has kind rampage0block + n.
    const int p = rampage0block;
    // The header's pages come first. After them come hardware, registers, port and TR-DOS rows,
    // then the remaining pages, the joined block and the bank map.
    EXPECT_EQ(Kinds(run.doc),
              (std::vector<int>{commonfiletypeinfo, commonfileinfo, p + 5, p + 2, p + 3, hardwaretype, reg1info,
                                reg2info, reg3info, pcinfo, iminfo, iff1info, iff2info, borderinfo, out7ffdinfo,
                                snaswitch, p + 0, p + 1, p + 4, p + 6, p + 7, standardblock, commonrambankinfo}));
}

TEST(Sna128k, MalformedFilesFail)
{
    // good3 pages bank 3 and is 131103 bytes. good5 pages bank 5 and is 147487 bytes.
    const Bytes good3 = Sna128k(0x03, 0);
    const Bytes good5 = Sna128k(0x05, 0);
    const struct {
        const char* what;
        Bytes file;
        const char* message;
    } cases[] = {
        {"one bank too many", Sna128k(0x03, 0, 1), "Invalid RAM page count!"},
        {"bank 5 paged but five banks follow", Bytes(good5.begin(), good5.end() - kPage), "Invalid RAM page count!"},
        {"one bank missing", Bytes(good3.begin(), good3.end() - kPage), "Invalid RAM page count!"},
        {"nothing after the port bytes", Bytes(good3.begin(), good3.begin() + 49183), "Invalid RAM page count!"},
        {"partial bank", good3 + Filler(100), "Invalid file size!"},
        {"cut inside a bank", Bytes(good3.begin(), good3.end() - 1), "Invalid file size!"},
        {"cut inside PC", Bytes(good3.begin(), good3.begin() + 49180), "File read error!"},
        {"cut before the TR-DOS byte", Bytes(good3.begin(), good3.begin() + 49182), "File read error!"},
    };
    // A wrong number of whole banks gives the page-count message: for example good5 missing a bank
    // has five banks where six are needed. A tail that is not a whole number of banks gives the
    // file-size message, and a file ending before PC or the TR-DOS byte gives a read error.
    for (const auto& c : cases) {
        ReaderRun run;
        RunReader(run, c.file, "x.sna");
        EXPECT_EQ(run.fileTypeId, 0) << c.what;
        EXPECT_EQ(run.message, c.message) << c.what;
        // Even after a failure, every row left in the document must read back against its
        // template.
        ExpectRowsScanBack(run.doc);
    }
}

// Cuts of a good file, around each boundary, fail cleanly, except the one that
// leaves a 48K file.
TEST(Sna128k, CutsOfAGoodFile)
{
    // Bank 5 is paged, so this file carries six extra banks, 147487 bytes in all.
    const Bytes file = Sna128k(0x05, 1);
    std::vector<std::size_t> sizes;
    // The sample covers every size below 64, sizes around the header's end and inside the first
    // bank.
    for (std::size_t size = 0; size < 64; ++size) sizes.push_back(size);
    // These sizes sit on both sides of the 48K size, where a file stops being 48K.
    for (std::size_t size = kSna48kSize - 8; size < kSna48kSize + 8; ++size) sizes.push_back(size);
    // The step 4093 is not a multiple of the page size, so these cuts fall at changing offsets
    // inside banks.
    for (std::size_t size = 64; size < file.size(); size += 4093) sizes.push_back(size);
    // Each of these cuts ends on a bank boundary after the port bytes. It holds only whole banks,
    // but fewer than this port needs.
    for (std::size_t size = kSna48kSize + 4 + kPage; size < file.size(); size += kPage) sizes.push_back(size);
    for (const std::size_t size : sizes) {
        ReaderRun run;
        RunReader(run, std::span(file).first(size), "x.sna");
        // Only the cut at exactly the 48K size loads, because its first 49179 bytes form a
        // complete 48K file.
        EXPECT_EQ(run.fileTypeId, size == kSna48kSize ? kFileSna : 0) << size;
        EXPECT_EQ(run.messageCount, size == kSna48kSize ? 0 : 1) << size;
    }
}

// A page that changes its kind takes the new kind's name, so it still scans
// back against its template.
TEST(ChangeRamPage, RenamesTheRow)
{
    // The values include pages past the eight banks of a 128K machine. Pages up to 63 are still
    // accepted.
    for (const int newPage : {3, 7, 40, 63}) {
        TSpectrumFile doc;
        doc.AddRamPage(0, Bank(0));
        doc.ChangeRamPage(0, newPage);
        EXPECT_EQ(doc.GetKind(0), RamPageKind(newPage));
        EXPECT_EQ(doc.GetName(0), "  RAM page " + std::to_string(newPage));
        int kind;
        std::vector<std::string> values;
        EXPECT_TRUE(doc.GetValues(0, kind, values)) << newPage;
        EXPECT_EQ(kind, RamPageKind(newPage));
        // Renaming a page changes the kind and name only. The data stays the same.
        EXPECT_EQ(DataOf(doc, 0), Bank(0));
    }
    TSpectrumFile doc;
    doc.AddRamPage(0, Bank(0));
    doc.ChangeRamPage(0, 64);  // no such page: left alone
    EXPECT_EQ(doc.GetName(0), "  RAM page 0");
}

// ---- SNX -------------------------------------------------------------------

// The image as literal runs with three-byte heads (big-endian count, 00h).
Bytes PackLiterals(const Bytes& image)
{
    // Each chunk holds at most DFFFh bytes. The count's high byte therefore stays at DFh or below,
    // so it is never taken for one of the one-byte heads from E0h up that the UnpacksRunHeads
    // cases use. A 48K image (C000h bytes) becomes a single chunk with head C0h 00h 00h.
    Bytes packed;
    for (std::size_t at = 0; at < image.size(); at += 0xDFFF) {
        const std::size_t n = std::min<std::size_t>(0xDFFF, image.size() - at);
        packed = packed + Bytes{std::uint8_t(n >> 8), std::uint8_t(n), 0x00} +
                 Bytes(image.begin() + std::ptrdiff_t(at), image.begin() + std::ptrdiff_t(at + n));
    }
    return packed;
}

// The header is 4 signature bytes, 2 more bytes, the 27-byte register header and 10 filler bytes,
// 43 bytes in all. The packed image follows it.
Bytes SnxFile(const HeaderFields& h, const Bytes& packed, std::string_view signature = "XSNA")
{
    return Text(signature) + Bytes{0x11, 0x22} + RegisterHeader(h) + Filler(10, 0x33) + packed;
}

TEST(Snx, UnpacksRunHeads)
{
    // A head E0h-EFh is a literal of head - DFh bytes, and F0h-FFh is a fill of head - EFh copies
    // of the next byte. Any other first byte starts a big-endian count followed by a type byte,
    // where FFh means fill. For example, F1h 02h gives two bytes of 02h, and 01h 00h FFh 03h gives
    // 256 bytes of 03h.
    const struct {
        Bytes packed;
        Bytes unpacked;
    } cases[] = {
        {{0x00, 0x05, 0xFF, 0x41}, Filler(5, 0x41)},
        {{0xE1, 0x41, 0x42}, {0x41, 0x42}},
        {{0xF3, 0x00}, Filler(4, 0)},
        {{0x00, 0x02, 0x00, 0xAA, 0xBB}, {0xAA, 0xBB}},
        {{0x00, 0x02, 0xFE, 0xAA, 0xBB}, {0xAA, 0xBB}},  // any type byte but FFh is a literal
        {Bytes{0xEF} + Filler(16, 7), Filler(16, 7)},
        {{0xFF, 0x09}, Filler(16, 9)},
        {{0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x01}, {}},  // empty runs; an empty fill still has its byte
        {{0xE0, 0x01, 0xF1, 0x02, 0x01, 0x00, 0xFF, 0x03}, Bytes{0x01, 0x02, 0x02} + Filler(256, 3)},
        {{}, {}},
    };
    for (const auto& c : cases) {
        // With a limit, the result is the unpacked size. With a buffer, the bytes are written into
        // it and the result reports success.
        EXPECT_EQ(UnpackSnxData(c.packed, 100000), c.unpacked.size());
        Bytes image(c.unpacked.size());
        EXPECT_TRUE(UnpackSnxData(c.packed, image));
        EXPECT_EQ(image, c.unpacked);
    }
}

TEST(Snx, MalformedRunsAndTheLimit)
{
    // Each input ends before a head or a run is complete. E2h promises 3 literal bytes but only
    // two follow, and F0h is a one-byte fill with no byte.
    const std::vector<Bytes> malformed = {
        {0x00},                    // three-byte head cut after its first byte
        {0x00, 0x05},              // ... and after its second
        {0x00, 0x05, 0xFF},        // fill without its byte
        {0x00, 0x03, 0x00, 0x41},  // literal short of its bytes
        {0xE2, 0x41, 0x42},
        {0xF0},
    };
    for (const Bytes& packed : malformed) {
        EXPECT_FALSE(UnpackSnxData(packed, 100000).has_value());
        Bytes image(100);
        EXPECT_FALSE(UnpackSnxData(packed, image));
    }
    // A run may reach the limit but not pass it.
    const Bytes fill = {0x00, 0x05, 0xFF, 0x41};
    // A fill of 5 bytes fits a limit of 5 but not 4. A 4-byte buffer fails the same way.
    EXPECT_EQ(UnpackSnxData(fill, 5), 5u);
    EXPECT_FALSE(UnpackSnxData(fill, 4).has_value());
    Bytes four(4, 0xEE);
    EXPECT_FALSE(UnpackSnxData(fill, four));
}

TEST(Snx, RowsAndImage)
{
    // SP FFFCh leaves both bytes of the word inside the image, so 8765h is popped as PC and SP
    // shows FFFEh.
    Bytes image = Memory48k(0xFFFC, 0x8765);
    const Bytes file = SnxFile({.sp = 0xFFFC, .interrupts = 0x01, .im = 2, .border = 5}, PackLiterals(image));
    ReaderRun run;
    RunReader(run, file, "x.snx");
    ASSERT_EQ(run.fileTypeId, kFileSnx) << run.message;
    // Unlike SNA, an SNX file gets no hardware row, and the memory block comes after the
    // registers.
    EXPECT_EQ(Kinds(run.doc), (std::vector<int>{commonfiletypeinfo, commonfileinfo, reg1info, reg2info, reg3info,
                                                pcinfo, iminfo, iff1info, iff2info, borderinfo, standardblock}));
    EXPECT_EQ(Hex(ValuesOf(run.doc, pcinfo).at(0)), 0x8765u);
    EXPECT_EQ(Hex(ValuesOf(run.doc, reg3info).at(4)), 0xFFFEu);
    EXPECT_EQ(Hex(ValuesOf(run.doc, reg1info).at(0)), 0x9Au);
    EXPECT_EQ(ValuesOf(run.doc, iminfo), std::vector<std::string>{"2"});
    EXPECT_EQ(ValuesOf(run.doc, iff1info), std::vector<std::string>{"1"});
    // The interrupt state 01h sets only bit 0, so IFF1 is on and IFF2 is off.
    EXPECT_EQ(ValuesOf(run.doc, iff2info), std::vector<std::string>{"0"});
    EXPECT_EQ(ValuesOf(run.doc, borderinfo), std::vector<std::string>{"5"});
    const int block = RowOfKind(run.doc, standardblock);
    EXPECT_EQ(DataOf(run.doc, block), image);
    EXPECT_EQ(run.doc.GetAddress(block, false), 16384);
    ExpectRowsScanBack(run.doc);
}

TEST(Snx, FailuresAndTheirMessages)
{
    // A single long fill: the count C000h with type FFh gives 49152 zero bytes.
    const Bytes zeros = {0xC0, 0x00, 0xFF, 0x00};  // 49152 zero bytes
    const Bytes good = SnxFile({}, zeros);
    // A wrong signature, checked case by case, gives the header message. A packed image that does
    // not come to exactly 49152 bytes gives the size message, even when the fault is a run cut
    // short. The SP range is the same as for SNA.
    const struct {
        const char* what;
        Bytes file;
        const char* message;
    } cases[] = {
        {"empty", {}, "Unexpected end of file!"},
        {"shorter than the header", Bytes(good.begin(), good.begin() + 42), "Unexpected end of file!"},
        {"header only", Bytes(good.begin(), good.begin() + 43), "Unexpected end of file!"},
        {"other signature", SnxFile({}, zeros, "XSNB"), "Invalid header!"},
        {"signature in lower case", SnxFile({}, zeros, "xsna"), "Invalid header!"},
        // A plain 48K SNA of 49179 bytes named .snx loads as SNA (below).
        {"a plain 48K SNA with a byte more", Sna48k({}) + Bytes{0}, "Invalid header!"},
        {"one byte short", SnxFile({}, {0xBF, 0xFF, 0xFF, 0x00}), "Invalid uncompressed size!"},
        {"one byte over", SnxFile({}, {0xC0, 0x01, 0xFF, 0x00}), "Invalid uncompressed size!"},
        {"a run cut short", SnxFile({}, {0xBF, 0xFF, 0xFF, 0x00, 0xE1, 0x00}), "Invalid uncompressed size!"},
        {"SP FFFDh", SnxFile({.sp = 0xFFFD}, zeros), "Invalid stack pointer!"},
        {"SP 3FFFh", SnxFile({.sp = 0x3FFF}, zeros), "Invalid stack pointer!"},
    };
    for (const auto& c : cases) {
        ReaderRun run;
        RunReader(run, c.file, "x.snx");
        EXPECT_EQ(run.fileTypeId, 0) << c.what;
        EXPECT_EQ(run.message, c.message) << c.what;
        EXPECT_EQ(RowOfKind(run.doc, standardblock), -1) << c.what;
    }
    // SP 4000h is the lowest value accepted.
    ReaderRun run;
    RunReader(run, SnxFile({.sp = 0x4000}, zeros), "x.snx");
    EXPECT_EQ(run.fileTypeId, kFileSnx) << run.message;
}

// ---- the shared corpus -----------------------------------------------------

TEST(SnaCorpus, Sha1KnownAnswers)
{
    // Known answers for the SHA-1 helper that the corpus comparison depends on.
    EXPECT_EQ(Sha1Hex(Bytes{}), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(Sha1Hex(Text("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // 56 bytes: the length needs a second padding chunk.
    EXPECT_EQ(Sha1Hex(Text("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
}

// The MANIFEST's malformed and wrong-machine files.
std::set<std::string> NegativeFiles(const fs::path& corpus)
{
    // MANIFEST.tsv is tab-separated, with the path in column 0 and the verdict in column 6. Lines
    // with fewer than seven columns are ignored.
    std::set<std::string> negative;
    for (const std::string& line : FileLines(corpus / "MANIFEST.tsv")) {
        std::vector<std::string> columns;
        std::stringstream in(line);
        for (std::string column; std::getline(in, column, '\t');) columns.push_back(column);
        if (columns.size() >= 7 && columns[6].starts_with("NEGATIVE")) negative.insert(columns[0]);
    }
    return negative;
}

// The SHA-1 snapdump prints for each RAM page ("ram_page_5 size: 0x4000, sha1: ...").
std::map<int, std::string> DumpPageHashes(const std::vector<std::string>& lines)
{
    // "ram_page_" is 9 characters, so stoi reads the page number and stops at the space. The hash
    // is everything after the 6 characters of "sha1: ".
    std::map<int, std::string> hashes;
    for (const std::string& line : lines) {
        if (!line.starts_with("ram_page_")) continue;
        const auto sha = line.find("sha1: ");
        if (sha != std::string::npos) hashes[std::stoi(line.substr(9))] = line.substr(sha + 6);
    }
    return hashes;
}

// Our pages: the page rows, or for a 48K file the thirds of the joined block.
std::map<int, std::vector<std::span<const std::uint8_t>>> OurPages(const TSpectrumFile& doc)
{
    // A page keeps a list, because in 128K files bank 5 or 2 can be stored twice, and every copy
    // must match.
    std::map<int, std::vector<std::span<const std::uint8_t>>> pages;
    for (int i = 0; i < doc.BlockCount(); ++i)
        if (const int page = RamPageOfKind(doc.GetKind(i)); page >= 0) pages[page].push_back(doc.GetData(i));
    // A 48K file has no page rows. Its joined block is split back into banks 5, 2 and 0. A block
    // of any other size leaves the map empty, so the page-count comparison below fails.
    if (pages.empty()) {
        const auto memory = doc.GetData(RowOfKind(doc, standardblock));
        const int banks[] = {5, 2, 0};
        if (memory.size() == 3 * kPage)
            for (std::size_t k = 0; k < 3; ++k) pages[banks[k]].push_back(memory.subspan(kPage * k, kPage));
    }
    return pages;
}

void CompareWithDump(const TSpectrumFile& doc, const std::vector<std::string>& dumpLines, bool is128k)
{
    const auto dump = DumpFields(dumpLines);
    const auto r1 = ValuesOf(doc, reg1info), r2 = ValuesOf(doc, reg2info), r3 = ValuesOf(doc, reg3info);
    ASSERT_EQ(r1.size(), 5u);
    ASSERT_EQ(r2.size(), 5u);
    ASSERT_EQ(r3.size(), 5u);
    auto word = [&](const char* key) { return Hex(dump.at(key)); };
    EXPECT_EQ(Hex(ValuesOf(doc, pcinfo).at(0)), word("PC"));
    EXPECT_EQ(Hex(r3[4]), word("SP"));
    // The dump shows AF as one word, so A (value 0) is shifted above F (value 1).
    EXPECT_EQ(Hex(r1[0]) << 8 | Hex(r1[1]), word("AF"));
    EXPECT_EQ(Hex(r2[0]) << 8 | Hex(r2[1]), word("AF'"));
    EXPECT_EQ(Hex(r1[2]), word("BC"));
    EXPECT_EQ(Hex(r1[3]), word("DE"));
    EXPECT_EQ(Hex(r1[4]), word("HL"));
    EXPECT_EQ(Hex(r2[2]), word("BC'"));
    EXPECT_EQ(Hex(r2[3]), word("DE'"));
    EXPECT_EQ(Hex(r2[4]), word("HL'"));
    EXPECT_EQ(Hex(r3[0]), word("I"));
    EXPECT_EQ(Hex(r3[1]), word("R"));
    EXPECT_EQ(Hex(r3[2]), word("IX"));
    EXPECT_EQ(Hex(r3[3]), word("IY"));
    EXPECT_EQ(ValuesOf(doc, iminfo).at(0), dump.at("IM"));
    // The peer sets IFF1 from bit 2 as well; only IFF2 is the same bit for both.
    EXPECT_EQ(ValuesOf(doc, iff2info).at(0), dump.at("IFF2"));
    if (is128k) {
        EXPECT_EQ(Hex(ValuesOf(doc, out7ffdinfo).at(0)), word("128 mem"));
    } else {
        // Only the low three bits of the dump's ULA value are the border.
        EXPECT_EQ(Hex(ValuesOf(doc, borderinfo).at(0)), word("ULA") & 7);
    }

    const auto hashes = DumpPageHashes(dumpLines);
    const auto ours = OurPages(doc);
    // The number of pages must match the dump, and every copy of a page must hash to the dump's
    // value.
    EXPECT_EQ(ours.size(), hashes.size());
    for (const auto& [page, hash] : hashes) {
        ASSERT_TRUE(ours.contains(page)) << "page " << page;
        for (const auto bytes : ours.at(page)) EXPECT_EQ(Sha1Hex(bytes), hash) << "page " << page;
    }
}

// What snapinfo says: the border, the interrupt mode and the bank at C000h.
void CompareWithSnapinfo(const TSpectrumFile& doc, const std::vector<std::string>& lines, bool is128k)
{
    // The prefixes are 8, 16 and 9 characters long, which are the substr offsets used below.
    for (const std::string& line : lines) {
        if (line.starts_with("Border: ")) {
            EXPECT_EQ(ValuesOf(doc, borderinfo).at(0), line.substr(8));
        }
        if (line.starts_with("Interrupt mode: ")) {
            EXPECT_EQ(ValuesOf(doc, iminfo).at(0), line.substr(16));
        }
        if (is128k && line.starts_with("RAM bank ") && line.find("C000-FFFF") != std::string::npos) {
            const int bank = std::stoi(line.substr(9));
            // The bank at C000h must match the port's low bits and the fourth entry of the bank
            // map.
            EXPECT_EQ(Hex(ValuesOf(doc, out7ffdinfo).at(0)) & 7, unsigned(bank));
            EXPECT_EQ(ValuesOf(doc, commonrambankinfo).at(3), "RAM " + std::to_string(bank));
        }
    }
}

TEST(SnaCorpus, LoadsAndAgreesWithPeers)
{
    const fs::path corpus = CorpusDir();
    // Without the corpus the test is skipped, not failed.
    if (corpus.empty() || !fs::is_directory(corpus / "sna")) GTEST_SKIP() << "no corpus";
    const auto negative = NegativeFiles(corpus);
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(corpus / "sna")) {
        const fs::path path = entry.path();
        if (path.extension() != ".sna") continue;
        const std::string name = path.filename().string();
        SCOPED_TRACE(name);
        const Bytes bytes = FileBytes(path);
        Loaded loaded;
        // LoadInto runs the whole load. A rejected file must end with no rows at all, unlike
        // RunReader, which keeps the rows made before the failure.
        LoadInto(loaded, bytes, name);
        const auto dump = FileLines(fs::path(path.string() + ".snapdump.txt"));
        // The first line of the dump starting with the library's error marks a file the peer
        // refused.
        const bool peerRejects = !dump.empty() && dump[0].starts_with("libspectrum error");
        if (negative.contains("sna/" + name) || peerRejects) {
            EXPECT_EQ(loaded.fileTypeId, 0);
            EXPECT_FALSE(loaded.message.empty());
            EXPECT_EQ(loaded.doc.BlockCount(), 0);
            // The peer's SP complaint is ours too.
            if (dump.size() && dump[0].find("SP invalid") != std::string::npos) {
                EXPECT_EQ(loaded.message, "Invalid stack pointer!");
            }
            continue;
        }
        ASSERT_EQ(loaded.fileTypeId, kFileSna) << loaded.message;
        // The reader's own rows, before the load's later steps.
        ReaderRun run;
        RunReader(run, bytes, name);
        ASSERT_EQ(run.fileTypeId, kFileSna);
        // Any file longer than the 48K size is treated as 128K.
        const bool is128k = bytes.size() > kSna48kSize;
        ExpectRowsScanBack(run.doc);
        CompareWithDump(run.doc, dump, is128k);
        CompareWithSnapinfo(run.doc, FileLines(fs::path(path.string() + ".snapinfo.txt")), is128k);
        ++compared;
    }
    // At least one file must have been compared, so a corpus with no usable SNA files cannot pass
    // unnoticed.
    EXPECT_GT(compared, 0);
}

// The corpus' .snx files are the other .snx of the same name: a plain 48K SNA
// without the "XSNA" signature. They are read as SNA (unless their SP is out
// of range); a file with the signature stays SNX.
TEST(SnaCorpus, SnxSamplesWithoutSignatureReadAsSna)
{
    const fs::path corpus = CorpusDir();
    if (corpus.empty() || !fs::is_directory(corpus / "snx")) GTEST_SKIP() << "no corpus";
    for (const auto& entry : fs::directory_iterator(corpus / "snx")) {
        const fs::path path = entry.path();
        if (path.extension() != ".snx") continue;
        SCOPED_TRACE(path.filename().string());
        const Bytes bytes = FileBytes(path);
        // Every sample is exactly the size of a 48K SNA.
        ASSERT_EQ(bytes.size(), kSna48kSize);
        // The SP from header offsets 23 and 24, low byte first.
        const unsigned sp = bytes[23] | bytes[24] << 8;
        Loaded loaded;
        LoadInto(loaded, bytes, path.filename().string());
        // A sample loads as SNA only when its SP is in 4000h-FFFDh, the same range as in
        // StackPointerRange.
        EXPECT_EQ(loaded.fileTypeId, sp >= 0x4000 && sp <= 0xFFFD ? kFileSna : 0) << loaded.message;
        if (loaded.fileTypeId == 0) {
            EXPECT_EQ(loaded.message, "Invalid stack pointer!");
        }
    }
    // The size alone does not make an SNA of a file that says it is SNX.
    Bytes signed49179 = Filler(kSna48kSize);
    // The first four bytes carry the XSNA signature, while the size is still that of a 48K SNA.
    signed49179[0] = 'X', signed49179[1] = 'S', signed49179[2] = 'N', signed49179[3] = 'A';
    Loaded loaded;
    LoadInto(loaded, signed49179, "x.snx");
    EXPECT_NE(loaded.fileTypeId, kFileSna);
}

}  // namespace
}  // namespace lumenprobe
