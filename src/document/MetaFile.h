// Meta files (.khm): this program's own container of block rows. A meta file
// stores each row's kind, template values, data, pause, address, skip and
// expand; it is also the data of every metablock row.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/ByteReader.h"
#include "document/ReaderContext.h"
#include "document/SpectrumFile.h"

namespace lumenprobe {

enum MetaStatus : int {
    kMetaOk = 0,
    kMetaWriteFailed = 1,
    kMetaDataRunsOut = 2,
    kMetaReadFailed = 3,
    kMetaWrongHeader = 4,
    kMetaBadKindOrValues = 5,
    kMetaUnscannableRow = 6,
};

// Writes the document's rows as a meta file. With allRows clear, the file
// description rows of a loaded file are left out.
int WriteMetaFile(const TSpectrumFile& doc, Bytes& out, bool allRows, const ProgressSink* progress = nullptr);

// Appends the rows of a meta file to the document. With asFile set (a .khm
// file being loaded) the file description and version rows come first.
int ReadMetaFile(TSpectrumFile& doc, ByteReader stream, std::string_view crcText, bool asFile, std::int64_t fileSize,
                 const ProgressSink* progress = nullptr);

// Fits values into a template without reformatting them; nothing when a value
// does not fit its specifier or the counts differ.
std::optional<std::string> FormatValues(std::string_view pattern, const std::vector<std::string>& values);

// The reader of .khm files.
int ReadMetaFileReader(ReaderContext& context);

}  // namespace lumenprobe
