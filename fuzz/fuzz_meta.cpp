#include "FuzzLoad.h"
#include "document/MetaFile.h"

namespace lumenprobe::fuzz {

// Whatever a meta file holds, rows read from it and written again must read
// back as the same blocks: implosion and expansion rely on it. Hexadecimal
// values come back in upper case, as the row scanner gives them.
std::string Upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    return s;
}

void CheckRewrite(std::span<const std::uint8_t> bytes)
{
    TSpectrumFile doc;
    if (ReadMetaFile(doc, ByteReader(bytes), "", false, 0) != kMetaOk) return;
    Bytes written;
    if (WriteMetaFile(doc, written, true) != kMetaOk) __builtin_trap();
    TSpectrumFile again;
    if (ReadMetaFile(again, ByteReader(written), "", false, 0) != kMetaOk) __builtin_trap();
    if (again.BlockCount() != doc.BlockCount()) __builtin_trap();
    for (int i = 0; i < doc.BlockCount(); ++i)
        if (Upper(again.GetRowText(i)) != Upper(doc.GetRowText(i))) __builtin_trap();
}

}  // namespace lumenprobe::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    lumenprobe::fuzz::LoadAs(data, size, "fuzz.khm");
    lumenprobe::fuzz::CheckRewrite(std::span<const std::uint8_t>(data, size));
    return 0;
}
