// Helpers the tests share: building tape bytes and loading them.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "load/LoadSequence.h"

namespace lumenprobe::test {

using Bytes = lumenprobe::Bytes;

Bytes operator+(Bytes a, const Bytes& b);

// A row's bytes as a buffer (empty when it has none).
Bytes DataOf(const TSpectrumFile& doc, int index);

// Little-endian words.
Bytes Le16(unsigned v);
Bytes Le24(unsigned v);
Bytes Le32(unsigned v);
Bytes Text(std::string_view s);
Bytes Filler(std::size_t n, std::uint8_t value = 0);
// A zlib stream of the data, as CSW and TZX files hold it.
Bytes ZlibCompress(const Bytes& data);

// A 17-byte tape header: type, 10-character name, length, param1, param2.
Bytes Header(int type, std::string_view name, unsigned length, unsigned param1, unsigned param2);
// A TAP record: length, flag, body and a checksum (correct unless given).
Bytes TapRecord(std::uint8_t flag, const Bytes& body);
Bytes TapRecordWithChecksum(std::uint8_t flag, const Bytes& body, std::uint8_t checksum);

// Loads bytes as a file of that name, with default settings unless given.
struct Loaded {
    TSpectrumFile doc;
    int fileTypeId = 0;
    std::string message;
};
void LoadInto(Loaded& loaded, const Bytes& bytes, std::string_view name, const Settings& settings = {});

// Every row as "kind|number|name|info|length|address|skip|expand|crc|pause".
std::vector<std::string> RowTexts(const TSpectrumFile& doc);

// The shared sample folder, or empty when it is not there.
std::filesystem::path CorpusDir();

// A file's bytes, or its lines (empty when it cannot be read).
Bytes FileBytes(const std::filesystem::path& path);
std::vector<std::string> FileLines(const std::filesystem::path& path);
// A text's lines, without their line ends.
std::vector<std::string> TextLines(const std::string& text);

// The "Key: value" lines of a peer's dump, by key.
std::map<std::string, std::string> DumpFields(const std::vector<std::string>& lines);
// A hexadecimal number as a peer prints it ("0x4000", "FF").
unsigned Hex(const std::string& text);
// The registers a snapshot dump's fields give (PC, SP, AF, AF' ... IM, IFF1, IFF2).
RegisterValues RegistersOfDump(const std::map<std::string, std::string>& dump);

// A private temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path Write(const std::string& name, const Bytes& bytes) const;

private:
    std::filesystem::path path_;
};

// The first row of that kind from `from` on, or -1.
int RowOfKind(const TSpectrumFile& doc, int kind, int from = 0);

}  // namespace lumenprobe::test
