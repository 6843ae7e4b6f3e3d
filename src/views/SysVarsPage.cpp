#include "views/SysVarsPage.h"

#include <cstdio>
#include <string_view>

#include "basic/Tokens.h"
#include "basic/Variables.h"
#include "document/BlockTypes.h"
#include "document/ByteReader.h"

namespace lumenprobe {

namespace {

using F = SysVarFormat;

// The 128K ROM's variables from 5B00h, then the 48K ones from 5C00h.
constexpr std::array<sysvarrec, kSysVarCount> kSysVars = {{
    {16, F::Routine,  "SWAP"},    // 5B00h
    {17, F::Routine,  "STOO"},    // 5B10h
    {9,  F::Routine,  "YOUNGER"}, // 5B21h
    {16, F::Routine,  "REGNUOY"}, // 5B2Ah
    {24, F::Routine,  "ONERR"},   // 5B3Ah
    {2,  F::Words,    "OLDHL"},   // 5B52h
    {2,  F::Words,    "OLDBC"},   // 5B54h
    {2,  F::Words,    "OLDAF"},   // 5B56h
    {2,  F::Words,    "TARGET"},  // 5B58h
    {2,  F::Words,    "RETADDR"}, // 5B5Ah
    {1,  F::Bytes,    "BANKM"},   // 5B5Ch
    {1,  F::Bytes,    "RAMRST"},  // 5B5Dh
    {1,  F::Bytes,    "RAMERR"},  // 5B5Eh
    {2,  F::Words,    "BAUD"},    // 5B5Fh
    {2,  F::Bytes,    "SERFL"},   // 5B61h
    {1,  F::Bytes,    "COL"},     // 5B63h
    {1,  F::Bytes,    "WIDTH"},   // 5B64h
    {1,  F::Bytes,    "TVPARS"},  // 5B65h
    {1,  F::Bits,     "FLAGS3"},  // 5B66h
    {1,  F::Bytes,    "BANK678"}, // 5B67h
    {1,  F::Bytes,    "XLOC"},    // 5B68h
    {1,  F::Bytes,    "YLOC"},    // 5B69h
    {2,  F::Words,    "OLDSP"},   // 5B6Ah
    {2,  F::Words,    "SYNRET"},  // 5B6Ch
    {5,  F::Numbers,  "LASTV"},   // 5B6Eh
    {2,  F::Words,    "RCLINE"},  // 5B73h
    {2,  F::Words,    "RCSTART"}, // 5B75h
    {2,  F::Words,    "RCSTEP"},  // 5B77h
    {1,  F::Chars,    "LODDRV"},  // 5B79h
    {2,  F::Bytes,    "DUMPLF"},  // 5B7Ah
    {8,  F::Bits,     "STRIP1"},  // 5B7Ch
    {8,  F::Bits,     "STRIP2"},  // 5B84h
    {116, F::Buffer,   "TSTACK"},  // 5B8Ch
    {8,  F::Bytes,    "KSTATE"},  // 5C00h
    {1,  F::Key,      "LAST K"},  // 5C08h
    {1,  F::Bytes,    "REPDEL"},  // 5C09h
    {1,  F::Bytes,    "REPPER"},  // 5C0Ah
    {2,  F::Words,    "DEFADD"},  // 5C0Bh
    {1,  F::Chars,    "K DATA"},  // 5C0Dh
    {2,  F::Chars,    "TVDATA"},  // 5C0Eh
    {38, F::Words,    "STRMS"},   // 5C10h
    {2,  F::Words,    "CHARS"},   // 5C36h
    {1,  F::Bytes,    "RASP"},    // 5C38h
    {1,  F::Bytes,    "PIP"},     // 5C39h
    {1,  F::Bytes,    "ERR NR"},  // 5C3Ah
    {1,  F::Bits,     "FLAGS"},   // 5C3Bh
    {1,  F::Bits,     "TV FLAG"}, // 5C3Ch
    {2,  F::Words,    "ERR SP"},  // 5C3Dh
    {2,  F::Words,    "LIST SP"}, // 5C3Fh
    {1,  F::Bytes,    "MODE"},    // 5C41h
    {2,  F::Words,    "NEWPPC"},  // 5C42h
    {1,  F::Bytes,    "NSPPC"},   // 5C44h
    {2,  F::Words,    "PPC"},     // 5C45h
    {1,  F::Bytes,    "SUBPPC"},  // 5C47h
    {1,  F::Bytes,    "BORDCR"},  // 5C48h
    {2,  F::Words,    "E PPC"},   // 5C49h
    {2,  F::Words,    "VARS"},    // 5C4Bh
    {2,  F::Words,    "DEST"},    // 5C4Dh
    {2,  F::Words,    "CHANS"},   // 5C4Fh
    {2,  F::Words,    "CURCHL"},  // 5C51h
    {2,  F::Words,    "PROG"},    // 5C53h
    {2,  F::Words,    "NXTLIN"},  // 5C55h
    {2,  F::Words,    "DATADD"},  // 5C57h
    {2,  F::Words,    "E LINE"},  // 5C59h
    {2,  F::Words,    "K CUR"},   // 5C5Bh
    {2,  F::Words,    "CH ADD"},  // 5C5Dh
    {2,  F::Words,    "X PTR"},   // 5C5Fh
    {2,  F::Words,    "WORKSP"},  // 5C61h
    {2,  F::Words,    "STKBOT"},  // 5C63h
    {2,  F::Words,    "STKEND"},  // 5C65h
    {1,  F::Bytes,    "BREG"},    // 5C67h
    {2,  F::Words,    "MEM"},     // 5C68h
    {1,  F::Bits,     "FLAGS2"},  // 5C6Ah
    {1,  F::Bytes,    "DF SZ"},   // 5C6Bh
    {2,  F::Words,    "S TOP"},   // 5C6Ch
    {2,  F::Words,    "OLDPPC"},  // 5C6Eh
    {1,  F::Bytes,    "OSPPC"},   // 5C70h
    {1,  F::Bits,     "FLAGX"},   // 5C71h
    {2,  F::Words,    "STRLEN"},  // 5C72h
    {2,  F::Words,    "T ADDR"},  // 5C74h
    {2,  F::Words,    "SEED"},    // 5C76h
    {3,  F::Time,     "FRAMES"},  // 5C78h
    {2,  F::Words,    "UDG"},     // 5C7Bh
    {2,  F::Point,    "COORDS"},  // 5C7Dh
    {1,  F::Bytes,    "P POSN"},  // 5C7Fh
    {1,  F::Bytes,    "PR CC"},   // 5C80h
    {1,  F::Unused,   "unused"},  // 5C81h
    {2,  F::Bytes,    "ECHO E"},  // 5C82h
    {2,  F::Words,    "DF CC"},   // 5C84h
    {2,  F::Words,    "DFCCL"},   // 5C86h
    {2,  F::At,       "S POSN"},  // 5C88h
    {2,  F::At,       "SPOSNL"},  // 5C8Ah
    {1,  F::Bytes,    "SCR CT"},  // 5C8Ch
    {1,  F::Bits,     "ATTR P"},  // 5C8Dh
    {1,  F::Bits,     "MASK P"},  // 5C8Eh
    {1,  F::Bits,     "ATTR T"},  // 5C8Fh
    {1,  F::Bits,     "MASK T"},  // 5C90h
    {1,  F::Bits,     "P FLAG"},  // 5C91h
    {30, F::Numbers,  "MEMBOT"},  // 5C92h
    {2,  F::Words,    "NMIADD"},  // 5CB0h
    {2,  F::Words,    "RAMTOP"},  // 5CB2h
    {2,  F::Words,    "P-RAMT"},  // 5CB4h
}};

constexpr std::array<std::uint16_t, kSysVarCount> kAddresses = [] {
    std::array<std::uint16_t, kSysVarCount> addresses{};
    unsigned address = kSysVarsAddress;
    for (std::size_t i = 0; i < kSysVarCount; ++i) {
        addresses[i] = std::uint16_t(address);
        address += kSysVars[i].size;
    }
    return addresses;
}();
static_assert(kAddresses[33] == 0x5C00 && std::string_view(kSysVars[33].name) == "KSTATE");
static_assert(kAddresses.back() + kSysVars.back().size == kSysVarsAddress + kSysVarsBytes);

// Element size (0: the format shows no elements) and the text in front.
struct FormatDef {
    std::uint8_t elementSize;
    const char* prefix;
};
constexpr FormatDef kFormats[] = {
    {0, ""},           // 0 unused
    {1, ""},           // 1 bytes
    {2, ""},           // 2 words
    {1, ""},           // 3 bits
    {2, "POINT ("},    // 4 point
    {0, ""},           // 5 (no such format)
    {2, "AT ("},       // 6 at
    {5, ""},           // 7 numbers
    {3, "TIME: "},     // 8 time
    {1, ""},           // 9 key
    {1, ""},           // 10 chars
    {1, "ROUTINE: "},  // 11 routine
    {0, "BUFFER: "},   // 12 buffer
};

// LAST K's names for the editing and mode codes 4 to 15.
constexpr const char* kKeyNames[] = {"true video", "inverse video", "caps lock", "edit",  "left",          "right",
                                     "down",       "up",            "delete",    "enter", "extended mode", "graphics"};
constexpr std::uint8_t kFirstNamedKey = 4;
constexpr std::uint8_t kSpaceCode = 32;

std::string Printf(const char* format, unsigned value)
{
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string CharacterText(std::uint8_t code)
{
    bool statementStart = false;
    return std::string(TokenText(code, NoTokens, statementStart));
}

// The text of one element of `format`, read from its `bytes`.
std::string ElementText(F format, std::span<const std::uint8_t> bytes, bool hexadecimal)
{
    switch (format) {
    case F::Bytes:
    case F::Routine: return Printf(hexadecimal ? "%02X" : "%u", bytes[0]);
    case F::Words: return Printf(hexadecimal ? "%04X" : "%u", unsigned(bytes[0] | bytes[1] << 8));
    case F::Bits: {
        std::string text = "BIN ";
        for (int bit = 7; bit >= 0; --bit) text += (bytes[0] >> bit & 1) ? '1' : '0';
        return text;
    }
    case F::Point: return std::to_string(bytes[0]) + "," + std::to_string(bytes[1]) + ")";
    // S POSN holds the column first; AT takes the line first.
    case F::At: return std::to_string(bytes[1]) + "," + std::to_string(bytes[0]) + ")";
    case F::Numbers: return FormatSpectrumNumber(bytes.first<5>());
    case F::Time: return std::to_string(bytes[0] | bytes[1] << 8 | bytes[2] << 16);
    case F::Key: {
        const std::uint8_t code = bytes[0];
        if (code >= kFirstNamedKey && code < kFirstNamedKey + std::size(kKeyNames))
            return std::string("<") + kKeyNames[code - kFirstNamedKey] + ">";
        return "<" + (code == kSpaceCode ? std::string("space") : CharacterText(code)) + ">";
    }
    case F::Chars: {
        std::string text = CharacterText(bytes[0]);
        return text.starts_with(" CHR$ ") ? text : "\"" + text + "\"";
    }
    case F::Unused:
    case F::Buffer: break;
    }
    return {};
}

}  // namespace

const std::array<sysvarrec, kSysVarCount>& SysVarTable() { return kSysVars; }

std::uint16_t SysVarAddress(std::size_t index) { return index < kSysVarCount ? kAddresses[index] : 0; }

std::string FormatSysVar(bool hexadecimal, std::span<const std::uint8_t> bytes, std::size_t size,
                         SysVarFormat format)
{
    const auto code = std::size_t(format);
    if (code >= std::size(kFormats)) return {};
    const FormatDef& def = kFormats[code];
    std::string text = def.prefix;
    if (def.elementSize == 0) return text;
    ByteReader reader(bytes);
    const std::size_t count = size / def.elementSize;
    for (std::size_t i = 0; i < count; ++i) {
        const auto element = reader.span(def.elementSize);
        if (!element) break;  // a short block: only whole elements
        const std::string elementText = ElementText(format, *element, hexadecimal);
        if (elementText.empty()) break;
        if (i > 0) text += ", ";
        text += elementText;
    }
    return text;
}

std::vector<SysVarRow> BuildSysVarsPage(const BlockView& view, const Settings& settings)
{
    std::vector<SysVarRow> rows;
    if (view.viewKind != sysvarblock || view.bytes.size() != kSysVarsBytes) return rows;
    const bool hexadecimal = settings.Boolean("SystemVariablesHexadecimal");
    const std::span<const std::uint8_t> bytes(view.bytes);
    rows.reserve(kSysVarCount);
    std::size_t offset = 0;
    for (std::size_t i = 0; i < kSysVarCount; ++i) {
        const sysvarrec& entry = kSysVars[i];
        rows.push_back({Printf(hexadecimal ? "%04X" : "%5u", kAddresses[i]), std::to_string(entry.size), entry.name,
                        FormatSysVar(hexadecimal, bytes.subspan(offset), entry.size, entry.format)});
        offset += entry.size;
    }
    return rows;
}

std::string SysVarsPageText(const std::vector<SysVarRow>& rows)
{
    std::string text;
    for (const SysVarRow& row : rows) text += row.address + '\t' + row.size + '\t' + row.name + '\t' + row.value + '\n';
    return text;
}

}  // namespace lumenprobe
