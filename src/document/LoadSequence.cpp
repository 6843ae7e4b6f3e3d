#include "document/LoadSequence.h"

#include <fstream>

#include "document/Crc32.h"

namespace lumenprobe {

bool ReadWholeFile(const std::string& path, Bytes& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) return false;
    in.seekg(0, std::ios::beg);
    bytes.resize(std::size_t(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) return false;
    return true;
}

LoadResult LoadBytes(TSpectrumFile& doc, std::span<const std::uint8_t> bytes, std::string_view name,
                     const Settings& settings, const LoadFeedback& feedback)
{
    LoadResult result;
    result.opened = true;
    const std::uint32_t crc = settings.Boolean("CalcCRC32") ? Crc32(bytes) : 0;
    doc.BeginUpdate();
    doc.Clear();
    result.fileTypeId = LoadDocument(doc, bytes, name, crc, settings, feedback);
    if (result.fileTypeId == 0) doc.Clear();
    doc.EndUpdate();
    return result;
}

LoadResult LoadFile(TSpectrumFile& doc, const std::string& path, const Settings& settings, const LoadFeedback& feedback)
{
    Bytes bytes;
    if (!ReadWholeFile(path, bytes)) return {};
    return LoadBytes(doc, bytes, path, settings, feedback);
}

}  // namespace lumenprobe
