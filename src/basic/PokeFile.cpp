/*
 * Reads a POK trainer file byte by byte, builds lines from printable characters split at carriage
 * returns, and hands each line to a PokeReader that appends rows to the document. "N" lines add a
 * numbered trainer row, and "M" and "Z" lines are split into fields and add a poke row. A "Y" line
 * ends reading at once. Numbers go through ReadPokeNumber, and a value outside its range is shown
 * as "?".
 */
#include "basic/PokeFile.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "document/FileTypes.h"

namespace lumenprobe {

namespace {

constexpr std::int64_t kMaxNumber = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kMinNumber = std::numeric_limits<std::int32_t>::min();
// Just above the 0..7 range KnownOrUnknown accepts for a bank, so it shows as "?".
constexpr std::int64_t kUnknownBank = 8;  // missing or unreadable bank

// 'A' gives 10 in base 16 but -1 in base 10, since 10 is not below the base.
int DigitValue(char c, int base)
{
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    return v < base ? v : -1;
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// The fields of a line, split at runs of spaces.
std::vector<std::string_view> Fields(std::string_view s)
{
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == ' ') ++i;
        const std::size_t start = i;
        while (i < s.size() && s[i] != ' ') ++i;
        if (i > start) fields.push_back(s.substr(start, i - start));
    }
    return fields;
}

// The text of a field, or "?" when its number is outside [0, limit].
std::string KnownOrUnknown(std::string_view text, std::int64_t number, std::int64_t limit)
{
    // The original text is kept, so "$FF" stays "$FF" rather than becoming 255. With limit 255, a
    // value of 300 gives "?".
    return number >= 0 && number <= limit ? std::string(text) : std::string("?");
}

struct PokeReader {
    TSpectrumFile& doc;
    // Pre-incremented, so trainers are numbered from 1 in file order.
    int trainers = 0;

    // Returns false at the end-of-data line.
    bool Line(std::string_view line)
    {
        line = Trim(line);
        if (line.empty()) return true;
        switch (line.front()) {
        case 'N':
            // The name is everything after the "N", including a space that follows it.
            doc.AddInfoRow(tzxtrainerblock, {++trainers, std::string(line.substr(1))}, true);
            return true;
        case 'M':
        case 'Z': Poke(Fields(line.substr(1))); return true;
        case 'Y': return false;
        default: return true;
        }
    }

    void Poke(const std::vector<std::string_view>& f)
    {
        auto field = [&f](std::size_t i) { return i < f.size() ? f[i] : std::string_view(); };
        const auto address = ReadPokeNumber(field(1));
        if (!address) return;
        const std::string_view bankText = field(0), valueText = field(2), oldText = field(3);
        const std::int64_t bank = ReadPokeNumber(bankText).value_or(kUnknownBank);
        // 256 and above mean "ask the user"; an unreadable value is as unknown.
        const std::int64_t value = ReadPokeNumber(valueText).value_or(256);
        // An old value of 0 means it was not recorded.
        const std::int64_t old = ReadPokeNumber(oldText).value_or(0);
        // Columns are address, value, bank and old value. For example, fields "8 23456 256 0" give
        // 23456, "?", "?", "?".
        doc.AddInfoRow(tzxpokeblock,
                       {*address, KnownOrUnknown(valueText, value, 255), KnownOrUnknown(bankText, bank, 7),
                        old == 0 ? std::string("?") : KnownOrUnknown(oldText, old, 255)},
                       true);
    }
};

}  // namespace

// The sign is read before the base prefix, so "-$10" reads as -16. A lone sign or prefix, such as
// "+", "$" or "0x", leaves no digits and gives no value.
std::optional<std::int64_t> ReadPokeNumber(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (!text.empty() && text.front() == '$') {
        base = 16;
        text.remove_prefix(1);
    } else if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        const int d = DigitValue(c, base);
        if (d < 0) return std::nullopt;
        // Saturates: further digits cannot bring it back in range.
        value = std::min(value * base + d, kMaxNumber + 1);
    }
    if (negative) value = -value;
    return std::clamp(value, kMinNumber, kMaxNumber);
}

int ReadPokeFile(ReaderContext& context)
{
    TSpectrumFile& doc = context.doc;
    doc.AddFileTypeRows(kFilePok, context.crcText, true, context.fileSize);
    doc.AddInfoRow(tzxpoketrainerlist, {"Poke file"}, false);
    PokeReader reader{doc};
    std::string line;
    ByteReader& stream = context.stream;
    while (auto byte = stream.u8()) {
        // Only CR (13) ends a line. LF, tabs and bytes above 126 are dropped, so CR LF files read
        // the same as CR files.
        if (*byte == 13) {
            if (!reader.Line(line)) return 0;
            line.clear();
        } else if (*byte >= 32 && *byte <= 126) {
            line += char(*byte);
        }
    }
    // A last line without its CR still counts.
    reader.Line(line);
    return 0;
}

}  // namespace lumenprobe
