/*
 * Builds test inputs and reads test outputs: little-endian word helpers and the Bytes
 * concatenation operator compose tape headers and TAP records, LoadInto loads such bytes into a
 * document while keeping the last message shown, and the text helpers turn rows, files and peers'
 * dumps into strings and maps to compare. TempDir makes a private folder under the system
 * temporary folder, which Write fills and the destructor removes with everything in it.
 */
#include "TestSupport.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include <libdeflate.h>

#include "formats/tape/TapFile.h"

namespace lumenprobe::test {

Bytes DataOf(const TSpectrumFile& doc, int index)
{
    const auto data = doc.GetData(index);
    return Bytes(data.begin(), data.end());
}

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes Le16(unsigned v) { return {std::uint8_t(v), std::uint8_t(v >> 8)}; }
Bytes Le24(unsigned v) { return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16)}; }
Bytes Le32(unsigned v) { return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)}; }
Bytes Text(std::string_view s) { return Bytes(s.begin(), s.end()); }
Bytes Filler(std::size_t n, std::uint8_t value) { return Bytes(n, value); }

Bytes ZlibCompress(const Bytes& data)
{
    libdeflate_compressor* c = libdeflate_alloc_compressor(9);
    // The buffer is sized to the compressor's worst-case bound, then shrunk to the byte count the
    // compression call returns.
    Bytes out(libdeflate_zlib_compress_bound(c, data.size()));
    out.resize(libdeflate_zlib_compress(c, data.data(), data.size(), out.data(), out.size()));
    libdeflate_free_compressor(c);
    return out;
}

Bytes Header(int type, std::string_view name, unsigned length, unsigned param1, unsigned param2)
{
    std::string padded(name);
    // Shorter names are padded with spaces and longer ones cut, so the header is always 1 + 10 + 2
    // + 2 + 2 = 17 bytes.
    padded.resize(10, ' ');
    return Bytes{std::uint8_t(type)} + Text(padded) + Le16(length) + Le16(param1) + Le16(param2);
}

Bytes TapRecordWithChecksum(std::uint8_t flag, const Bytes& body, std::uint8_t checksum)
{
    // The length word counts the flag and checksum as well, so a 4-byte body gives a length of 6
    // and 8 bytes in all.
    return Le16(unsigned(body.size() + 2)) + Bytes{flag} + body + Bytes{checksum};
}

Bytes TapRecord(std::uint8_t flag, const Bytes& body)
{
    // The checksum comes from the tape layer's own TapeChecksum, so a record built here agrees
    // with what the loader expects.
    return TapRecordWithChecksum(flag, body, TapeChecksum(flag, body));
}

void LoadInto(Loaded& loaded, const Bytes& bytes, std::string_view name, const Settings& settings)
{
    loaded.message.clear();
    LoadFeedback feedback;
    feedback.showMessages = true;
    // Each shown message overwrites the last, so only the final one is kept; clearing it first
    // leaves it empty for a load that shows none.
    feedback.showMessage = [&loaded](const std::string& m) { loaded.message = m; };
    loaded.fileTypeId = LoadBytes(loaded.doc, bytes, name, settings, feedback).fileTypeId;
}

std::vector<std::string> RowTexts(const TSpectrumFile& doc)
{
    std::vector<std::string> rows;
    for (int i = 0; i < doc.BlockCount(); ++i) {
        std::string text = doc.GetRowText(i);
        // NUL characters are replaced by '|', so each row compares as one readable string.
        for (char& c : text)
            if (c == '\0') c = '|';
        rows.push_back(text);
    }
    return rows;
}

std::filesystem::path CorpusDir()
{
    std::filesystem::path dir = LUMENPROBE_CORPUS_DIR;
    std::error_code ec;
    // Any error while checking, such as a missing folder, gives an empty path instead of an
    // exception.
    return std::filesystem::is_directory(dir, ec) ? dir : std::filesystem::path();
}

Bytes FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> FileLines(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> TextLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::map<std::string, std::string> DumpFields(const std::vector<std::string>& lines)
{
    std::map<std::string, std::string> fields;
    for (const std::string& line : lines) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string value = line.substr(colon + 1);
        // Leading spaces after the colon are dropped; a value of only spaces becomes empty, and
        // the key keeps any spaces it has.
        value.erase(0, value.find_first_not_of(' '));
        // With duplicate keys emplace keeps the first line's value.
        fields.emplace(line.substr(0, colon), value);
    }
    return fields;
}

// Base 16 accepts an optional "0x" prefix, so "0x4000" and "4000" both give 16384; text with no
// hex digits throws.
unsigned Hex(const std::string& text) { return unsigned(std::stoul(text, nullptr, 16)); }

RegisterValues RegistersOfDump(const std::map<std::string, std::string>& dump)
{
    RegisterValues r;
    // A missing key throws std::out_of_range from at().
    auto word = [&](const char* key) { return int(Hex(dump.at(key))); };
    r.pc = word("PC"), r.sp = word("SP"), r.bc = word("BC"), r.de = word("DE"), r.hl = word("HL");
    // AF splits into high byte A and low byte F, so "1FA4" gives A 0x1F and F 0xA4.
    r.a = word("AF") >> 8, r.f = word("AF") & 0xFF, r.a2 = word("AF'") >> 8, r.f2 = word("AF'") & 0xFF;
    r.bc2 = word("BC'"), r.de2 = word("DE'"), r.hl2 = word("HL'"), r.ix = word("IX"), r.iy = word("IY");
    r.i = word("I"), r.r = word("R");
    r.im = std::stoi(dump.at("IM")), r.iff1 = std::stoi(dump.at("IFF1")), r.iff2 = std::stoi(dump.at("IFF2"));
    return r;
}

int RowOfKind(const TSpectrumFile& doc, int kind, int from)
{
    // A negative start is treated as row 0.
    for (int i = std::max(from, 0); i < doc.BlockCount(); ++i)
        if (doc.GetKind(i) == kind) return i;
    return -1;
}

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "lumenprobe-test-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place; if it fails the whole test process aborts.
    if (!mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::Write(const std::string& name, const Bytes& bytes) const
{
    const auto p = path_ / name;
    // An existing file of that name is truncated and overwritten.
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return p;
}

}  // namespace lumenprobe::test
