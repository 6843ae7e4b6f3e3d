#include <algorithm>
// Builds a block list from the input (headers, bodies, additions, groups and
// their columns), implodes some groups, and expands everything both in place
// and by rebuilding: the two must agree. Then routes every row to the views.
#include <cstdlib>
#include <cstring>

#include "document/Expansion.h"
#include "document/ViewRouting.h"

namespace {

using namespace lumenprobe;

// The kinds expansion, groups and routing care about, and a few others.
constexpr int kKinds[] = {
    tapeprogramheader, tapeprogramlineheader, tapebyteheader,    tapescreensheader, dskprogramheader,
    mgtbyteautostartheader, trdscreensheader, standardblock,     customblock,       screensblock,
    programblock,      udgblock,              tzxturbodata,      tzxpuredata,       tzxgroupstartblock,
    tzxgroupendblock,  metablock,             ulapluspalette,    tzxpictureblock,   colouredcharmap,
    ctileblock,        btileblock,            commonrambankinfo, tzxpauseblock,     commonfiletypeinfo,
};

// One argument per specifier of the kind's template, taken from the input.
Args ArgsFor(int kind, ByteReader& in)
{
    Args args;
    const std::string_view pattern = KindTemplate(kind);
    for (std::size_t i = 0; i + 1 < pattern.size(); ++i) {
        if (pattern[i] != '%') continue;
        std::size_t j = i + 1;
        while (j < pattern.size() && (pattern[j] == '.' || (pattern[j] >= '0' && pattern[j] <= '9'))) ++j;
        if (j >= pattern.size()) break;
        const std::int16_t v = std::int16_t(in.u16le().value_or(0));
        if (pattern[j] == 's')
            args.emplace_back(std::string(std::size_t(in.u8().value_or(0) % 4), char('A' + (v & 15))));
        else
            args.emplace_back(pattern[j] == 'x' ? std::abs(v) : v);
        i = j;
    }
    return args;
}

void Build(TSpectrumFile& doc, ByteReader in)
{
    std::size_t budget = 256 * 1024;  // a few full-size memory images, then small blocks
    while (!in.atEnd() && doc.BlockCount() < 100) {
        const int kind = kKinds[in.u8().value_or(0) % std::size(kKinds)];
        const std::uint8_t flags = in.u8().value_or(0);
        const Args args = ArgsFor(kind, in);
        // Lengths up to 64K; the data is a pattern, and may be shorter than the Length says.
        std::uint16_t length = in.u16le().value_or(0);
        if (length > budget) length %= 2048;
        budget -= std::min<std::size_t>(budget, length);
        const std::size_t dataSize = flags & 0x40 ? length / 2 : length;
        // A 251-byte pattern repeated (copied, so that the fill adds no coverage noise).
        std::uint8_t pattern[251];
        for (std::size_t i = 0; i < sizeof pattern; ++i) pattern[i] = std::uint8_t(i * 31 + length);
        Bytes data(dataSize);
        for (std::size_t at = 0; at < dataSize; at += sizeof pattern)
            std::memcpy(data.data() + at, pattern, std::min(sizeof pattern, dataSize - at));
        doc.AddBlock(kind, args, flags & 1, flags & 2 ? 1000 : -1, flags & 4 ? -1 : length, std::move(data));
        const int row = doc.BlockCount() - 1;
        if (flags & 8) doc.SetAddress(row, in.u16le().value_or(0) + (flags & 0x80 ? 60000 : 0));
        if (flags & 16) doc.SetSkip(row, std::int16_t(in.u16le().value_or(0)));
        if (flags & 32) doc.SetExpand(row, in.u16le().value_or(0));
    }
}

bool Same(const TSpectrumFile& a, const TSpectrumFile& b)
{
    if (a.BlockCount() != b.BlockCount()) return false;
    for (int i = 0; i < a.BlockCount(); ++i) {
        if (a.GetRowText(i) != b.GetRowText(i)) return false;
        const auto x = a.GetData(i), y = b.GetData(i);
        if (!std::equal(x.begin(), x.end(), y.begin(), y.end())) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    const std::uint8_t implodeEvery = data[0];
    const bool includeMeta = data[1] & 1;
    const ByteReader in(std::span<const std::uint8_t>(data + 2, size - 2));
    TSpectrumFile a, b;
    Build(a, in);
    Build(b, in);
    for (TSpectrumFile* doc : {&a, &b})
        for (int i = doc->BlockCount() - 1; i >= 0 && implodeEvery; i -= implodeEvery) {
            i = std::min(i, doc->BlockCount() - 1);
            FileWindowDoubleClick(*doc, i);
        }
    ExpandAll(a, includeMeta, ExpandAllMethod::InPlace);
    ExpandAll(b, includeMeta, ExpandAllMethod::Rebuild);
    if (!Same(a, b)) std::abort();

    MarkScreenLengths(a, "49152; 6911;;6913");
    for (int i = -1; i <= a.BlockCount(); ++i) {
        (void)ShowRow(a, i);
        (void)NavigateBlock(a, i, 1, true);
        (void)NavigateBlock(a, i, -1, false);
        (void)FindEnclosingGroup(a, i);
    }
    return 0;
}
