// A ZIP archive of stored (uncompressed) members built byte by byte, for the
// tests that need an archive but do not link an archive library.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "document/Crc32.h"

namespace lumenprobe::test {

inline Bytes StoredZip(const std::vector<std::pair<std::string, Bytes>>& members)
{
    const Bytes dosTime = Le16(0), dosDate = Le16((1 << 5) | 1);  // 1980-01-01 00:00
    Bytes zip, directory;
    for (const auto& [name, data] : members) {
        const unsigned offset = unsigned(zip.size()), crc = Crc32(data), size = unsigned(data.size());
        const Bytes sizes = Le32(crc) + Le32(size) + Le32(size);  // CRC, packed and unpacked size
        zip = zip + Le32(0x04034B50)                              // local header
              + Le16(20) + Le16(0) + Le16(0)                      // version needed, flags, method: stored
              + dosTime + dosDate + sizes + Le16(unsigned(name.size())) + Le16(0)  // name and extra lengths
              + Text(name) + data;
        directory = directory + Le32(0x02014B50)                  // central directory entry
                    + Le16(20) + Le16(20) + Le16(0) + Le16(0)     // made by, needed, flags, method
                    + dosTime + dosDate + sizes + Le16(unsigned(name.size()))
                    + Le16(0) + Le16(0) + Le16(0) + Le16(0)       // extra, comment, disk, internal attributes
                    + Le32(0) + Le32(offset) + Text(name);        // external attributes, local header offset
    }
    const unsigned count = unsigned(members.size());
    return zip + directory + Le32(0x06054B50)                     // end of central directory
           + Le16(0) + Le16(0) + Le16(count) + Le16(count)        // disk numbers, entries here and in all
           + Le32(unsigned(directory.size())) + Le32(unsigned(zip.size())) + Le16(0);  // size, offset, comment
}

}  // namespace lumenprobe::test
