// Running one tape reader through the loading dispatch without the steps
// after a load (expansion, screen marking), so a test sees the reader's own
// rows.
#pragma once

#include <string>
#include <vector>

#include "TestSupport.h"
#include "document/Crc32.h"
#include "load/LoadDocument.h"

namespace lumenprobe::test {

struct ReaderRun {
    TSpectrumFile doc;
    int fileTypeId = 0;
    std::string message;
    int messageCount = 0;
};

inline void RunReader(ReaderRun& run, std::span<const std::uint8_t> bytes, std::string_view name,
                      const Settings& settings = {})
{
    run.doc.Clear();
    run.message.clear();
    run.messageCount = 0;
    LoadFeedback feedback;
    feedback.showMessages = true;
    feedback.showMessage = [&run](const std::string& m) {
        run.message = m;
        ++run.messageCount;
    };
    run.fileTypeId = LoadDocument(run.doc, bytes, name, Crc32(bytes), settings, feedback);
}

// One row as "kind|number|name|info|length|pause": the columns a reader sets,
// without the CRC.
inline std::string BriefRow(const TSpectrumFile& doc, int index)
{
    return std::to_string(doc.GetKind(index)) + "|" + std::to_string(doc.GetNumber(index)) + "|" + doc.GetName(index) +
           "|" + doc.GetInfo(index) + "|" + doc.GetLengthText(index) + "|" + doc.GetPauseText(index);
}

// The rows after the two file description rows.
inline std::vector<std::string> BriefBlockRows(const TSpectrumFile& doc)
{
    std::vector<std::string> rows;
    for (int i = 2; i < doc.BlockCount(); ++i) rows.push_back(BriefRow(doc, i));
    return rows;
}

inline Settings WithCompatibility(bool on)
{
    Settings settings;
    settings.Set("PZXCompatibilityMode", on ? "1" : "0");
    return settings;
}

// The bytes of a tape block as they stand on tape: flag, body, checksum.
inline Bytes TapeBytes(std::uint8_t flag, const Bytes& body)
{
    const Bytes record = TapRecord(flag, body);
    return Bytes(record.begin() + 2, record.end());
}

}  // namespace lumenprobe::test
