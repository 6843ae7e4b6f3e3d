/*
 * Turns TZX status codes, archive info ids and hardware type, id and usage numbers into display
 * text, using constant name tables indexed by the number. Numbers no table covers become a hex
 * value in parentheses, or an empty string for statuses and usages. Each hardware list holds every
 * name the code knows, paired with how many leading names a file below version 1.20 may use. That
 * count is computed at compile time by finding the last older name. Static assertions pin chosen
 * table positions and counts, so reordering a list or mistyping a name fails the build instead of
 * mislabelling rows.
 */
#include "formats/tape/TzxTables.h"

#include <array>
#include <span>
#include <string_view>

#include "document/Template.h"

namespace lumenprobe {

namespace {

// Indexed by status code. Reading produces 1, 2, 3, 13, 14, 18, 25, 38 and 40;
// the rest are the writer's.
constexpr std::array<std::string_view, 51> kMessages = {
    "",
    "File read error!",
    "Unexpected end of file!",
    "Data block has no data!",
    "Invalid block type!",
    "Invalid header length!",
    "File write error!",
    "Invalid block length!",
    "Internal error!",
    "Too many pulses (max. 255)!",
    "Pulse duration mismatch (max. 65535)!",
    "Pulse repeats mismatch (max. 255)!",
    "Illegal pulse sequence string!",
    "CSW reading/extracting error!",
    "Unknown CSW compression method!",
    "CSW writing error!",
    "Invalid string length (max. 255)!",
    "Too many calls (max. 65535)!",
    "Invalid signal level!",
    "Too many archive info items (max. 255)!",
    "Pulse string has no pulses!",
    "Archive info too big!",
    "Too many hardware ids (max. 255)!",
    "Invalid emulation info parameters!",
    "Invalid snapshot type!",
    "Bad signature!",
    "Illegal pulse value (0..65535)!",
    "Illegal polarity value!",
    "Missing generalized symbol!",
    "Illegal generalized symbol string!",
    "Bad generalized symbol index!",
    "Invalid or incomplete generalized block!",
    "Too many generalized sync definitions!",
    "Too many generalized data definitions!",
    "Missing POKEs!",
    "POKE trainer block mismatch!",
    "Missing POKE trainer!",
    "Too many POKE definitions (max. 255)!",
    "Invalid picture type!",
    "Invalid custom block identification (max. 16 characters)!",
    "Unknown TZX block!",
    "Invalid additional block info!",
    "Too many pilot sync symbols (max. 256)!",
    "Needs only one sync data stream!",
    "Too many data symbols (max. 256)!",
    "Needs only one data stream!",
    "Too many select definitions (max. 255)!",
    "Empty pilot/sync symbol!",
    "Empty pilot/sync data stream!",
    "Not enough pulse symbols!",
    "Invalid meta block!",
};
// Each check ties a message to the named status constant it must sit at. Inserting or removing a
// message shifts every later index and stops compilation here.
static_assert(kMessages[kTzxCswError] == "CSW reading/extracting error!" && kMessages[kTzxBadSignalLevel] == "Invalid signal level!" &&
              kMessages[kTzxBadSignature] == "Bad signature!" && kMessages[kTzxBadPictureType] == "Invalid picture type!" &&
              kMessages[kTzxUnknownBlock] == "Unknown TZX block!");

// The fallback text for any id, type or hardware number that no table names.
std::string HexInParentheses(int value) { return "(" + FormatInteger(value, 'x', 2, 2) + ")"; }

// Archive info ids 0 to 8; 255 is the comment.
constexpr std::array<std::string_view, 9> kArchiveNames = {
    "Title", "Publisher", "Author", "Year", "Language", "Type", "Price", "Protection", "Origin",
};

// The position in each device list is the hardware id within its type. The lists must keep this
// order, and names new in 1.20 may only be appended after the last older one.
constexpr std::string_view kComputers[] = {
    "ZX Spectrum 16k", "ZX Spectrum 48k, Plus", "ZX Spectrum 48k Issue 1", "ZX Spectrum 128k (Sinclair)",
    "ZX Spectrum 128k +2 (Grey case)", "ZX Spectrum 128k +2A, +3", "Timex Sinclair TC-2048", "Timex Sinclair TS-2068",
    "Pentagon 128", "Sam Coupe", "Didaktik M", "Didaktik Gama", "ZX-81 with  1k RAM", "ZX-81 with 16k RAM or more",
    "ZX Spectrum 128k, Spanish version", "ZX Spectrum, Arabic version", "TK 90-X", "TK 95", "Byte", "Elwro",
    "ZS Scorpion", "Amstrad CPC 464", "Amstrad CPC 664", "Amstrad CPC 6128", "Amstrad CPC 464+", "Amstrad CPC 6128+",
    "Jupiter ACE", "Enterprise", "Commodore 64", "Commodore 128", "Inves Spectrum+", "Profi", "GrandRomMax",
    "Kay 1024", "Ice Felix HC 91", "Ice Felix HC 2000", "Amaterske RADIO Mistrum", "Quorum 128", "MicroART ATM",
    "MicroART ATM Turbo 2", "Chrome", "ZX Badaloc", "TS-1500", "Lambda", "TK-65", "ZX-97",
};
constexpr std::string_view kStorage[] = {
    "Microdrive", "Opus Discovery", "Disciple", "Plus-D", "Rotronics Wafadrive", "TR-DOS (BetaDisk)", "Byte Drive",
    "Watsford", "FIZ", "Radofin", "Didaktik disk drives", "BS-DOS (MB-02)", "ZX Spectrum +3 disk drive",
    "JLO (Oliger) disk interface", "FDD3000", "Zebra disk drive", "Ramex Millenia", "Larken",
    "Kempston disk interface", "Sandy", "ZX Spectrum +3e hard disk", "ZXATASP", "DivIDE", "ZXCF",
};
constexpr std::string_view kMemory[] = {
    "Sam Ram", "Multiface", "Multiface 128k", "Multiface +3", "MultiPrint", "MB-02 ROM/RAM expansion",
    "SoftROM", "1k", "16k", "48k", "Memory in 8-16k used",
};
constexpr std::string_view kSound[] = {
    "Classic AY hardware (compatible with 128k ZXs)", "Fuller Box AY sound hardware", "Currah microSpeech",
    "SpecDrum", "AY ACB stereo (A+C=left, B+C=right); Melodik", "AY ABC stereo (A+B=left, B+C=right)",
    "RAM Music Machine", "Covox", "General Sound", "Intec Electronics Digital Interface B8001", "Zon-X AY",
    "QuickSilva AY", "Jupiter ACE",
};
constexpr std::string_view kJoysticks[] = {
    "Kempston", "Cursor, Protek, AGF", "Sinclair 2 Left (12345)", "Sinclair 1 Right (67890)", "Fuller",
};
constexpr std::string_view kMice[] = {"AMX mouse", "Kempston mouse"};
constexpr std::string_view kControllers[] = {
    "Trickstick", "ZX Light Gun", "Zebra Graphics Tablet", "Defender Light Gun",
};
constexpr std::string_view kSerial[] = {"ZX Interface 1", "ZX Spectrum 128k"};
// Names are Latin-1: \xB4 is the acute accent of "DK´Tronics".
constexpr std::string_view kParallel[] = {
    "Kempston S", "Kempston E", "ZX Spectrum +3", "Tasman", "DK\xB4Tronics", "Hilderbay", "INES Printerface",
    "ZX LPrint Interface 3", "MultiPrint", "Opus Discovery", "Standard 8255 chip with ports 31, 63, 95",
};
constexpr std::string_view kPrinters[] = {
    "ZX Printer, Alphacom 32 & compatibles", "Generic Printer", "EPSON Compatible",
};
constexpr std::string_view kModems[] = {"VTX 5000", "T/S 2050 or Westridge 2050"};
constexpr std::string_view kDigitizers[] = {
    "RD Digital Tracer", "DK\xB4Tronics Light Pen", "British MicroGraph Pad", "Romantic Robot Videoface",
};
constexpr std::string_view kNetwork[] = {"ZX Interface 1"};
constexpr std::string_view kKeypads[] = {"Keypad for ZX Spectrum 128k"};
constexpr std::string_view kConverters[] = {"Harley Systems ADC 8.2", "Blackboard Electronics"};
constexpr std::string_view kProgrammers[] = {"Orme Electronics"};

// How many names of a list the pre-1.20 table knows: those up to and
// including `last`.
template <std::size_t N>
constexpr std::size_t CountThrough(const std::string_view (&names)[N], std::string_view last)
{
    // The scan runs at compile time over the whole list. A name not found gives 0, which would
    // silently mark the type as new in 1.20; the assertion after kHardware catches that.
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == last) return i + 1;
    return 0;
}

struct HardwareType {
    std::string_view name;
    std::span<const std::string_view> devices;
    // The pre-1.20 device count. When it is 0, the whole type counts as unknown for such files,
    // not just its devices.
    std::size_t devicesBelow120;  // 0: the type is new in 1.20
};

// The position is the hardware type number, 0 to 15. The last type, "EPROM programmer", has a
// count of 0 and so is unknown before 1.20.
constexpr HardwareType kHardware[] = {
    {"Computer", kComputers, CountThrough(kComputers, "Commodore 128")},
    {"External storage", kStorage, CountThrough(kStorage, "Larken")},
    {"ROM/RAM type add-on", kMemory, CountThrough(kMemory, "MB-02 ROM/RAM expansion")},
    {"Sound device", kSound, CountThrough(kSound, "AY ABC stereo (A+B=left, B+C=right)")},
    {"Joystick", kJoysticks, std::size(kJoysticks)},
    {"Mouse", kMice, std::size(kMice)},
    {"Other controller", kControllers, CountThrough(kControllers, "Zebra Graphics Tablet")},
    {"Serial port", kSerial, std::size(kSerial)},
    {"Parallel port", kParallel, std::size(kParallel)},
    {"Printer", kPrinters, std::size(kPrinters)},
    {"Modem", kModems, std::size(kModems)},
    {"Digitizer", kDigitizers, CountThrough(kDigitizers, "British MicroGraph Pad")},
    {"Network adapter", kNetwork, std::size(kNetwork)},
    {"Keyboard/keypad", kKeypads, std::size(kKeypads)},
    {"AD/DA converter", kConverters, std::size(kConverters)},
    {"EPROM programmer", kProgrammers, 0},
};
// Fixes the counts that CountThrough derives. For example, "Commodore 128" is the computer name at
// index 29, so the first 30 computers exist before 1.20.
static_assert(kHardware[0].devicesBelow120 == 30 && kHardware[1].devicesBelow120 == 18 &&
              kHardware[2].devicesBelow120 == 6 && kHardware[3].devicesBelow120 == 6 &&
              kHardware[6].devicesBelow120 == 3 && kHardware[11].devicesBelow120 == 3);

// Indexed by the usage value 0 to 3.
constexpr std::array<std::string_view, 4> kUsages = {
    "runs & could use", "runs & uses", "runs & doesn't use", "doesn't run on",
};

}  // namespace

std::string TzxStatusMessage(int status)
{
    // Status 0 means success and gets no text. Negative values are rejected before the cast to
    // size_t, so they cannot wrap into a huge index.
    return status > 0 && std::size_t(status) < kMessages.size() ? std::string(kMessages[std::size_t(status)]) : "";
}

std::string TzxArchiveIdName(int id)
{
    // Ids 0 to 8 have names. For example, id 3 gives "Year".
    if (id >= 0 && std::size_t(id) < kArchiveNames.size()) return std::string(kArchiveNames[std::size_t(id)]);
    // 255 is the only id outside the table with a name of its own. Ids 9 to 254 fall through to
    // the hex form.
    if (id == 255) return "Comment";
    return HexInParentheses(id);
}

TzxHardwareNames TzxHardwareName(int type, int id, bool below120)
{
    // Stays null for a type number outside the table, or for a type that the file's version does
    // not know.
    const HardwareType* known = nullptr;
    if (type >= 0 && std::size_t(type) < std::size(kHardware)) known = &kHardware[type];
    // In a pre-1.20 file, type 15 is treated like an unknown number, so both the type and the
    // device come out as hex.
    if (known && below120 && known->devicesBelow120 == 0) known = nullptr;
    if (!known) return {HexInParentheses(type), HexInParentheses(id)};
    // An older file uses only the leading names of the list. For example, with below120 set, type
    // 0 and id 30 exceed the count of 30. The device then shows as hex even though "Inves
    // Spectrum+" is at that index.
    const std::size_t count = below120 ? known->devicesBelow120 : known->devices.size();
    const std::string device = id >= 0 && std::size_t(id) < count ? std::string(known->devices[std::size_t(id)])
                                                                  : HexInParentheses(id);
    // The type name is returned even when the device is unknown, so the row still says which kind
    // of hardware it refers to.
    return {std::string(known->name), device};
}

std::string TzxHardwareUsage(int usage)
{
    // Values outside 0 to 3 give an empty string rather than hex, the same as status codes outside
    // the message table.
    return usage >= 0 && std::size_t(usage) < kUsages.size() ? std::string(kUsages[std::size_t(usage)]) : "";
}

}  // namespace lumenprobe
