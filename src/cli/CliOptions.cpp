/*
 * Turns the command line of the command-line tool into a CliOptions, and supplies its usage text,
 * address parsing and settings-file reading. ParseArguments walks the arguments once: flags and
 * option values go straight into the options, while positional words, --set assignments and the
 * --settings path are only collected. After the loop it takes the command and file from the
 * positional words, reads the settings file, then applies each --set in order. As a result, --set
 * overrides the file wherever either appears on the line. Every failure comes back as message
 * text, and an empty result means success.
 */
#include "cli/CliOptions.h"

#include <fstream>

#include "document/SpectrumFile.h"

namespace lumenprobe::cli {

namespace {

// Strips spaces, tabs and carriage returns from both ends, so a carriage return that getline
// leaves on a line ending is dropped. An all-blank string gives an empty one, because
// find_first_not_of returns npos.
std::string Trim(std::string s)
{
    const auto first = s.find_first_not_of(" \t\r");
    const auto last = s.find_last_not_of(" \t\r");
    return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

// Splits at the first "=", so further "=" signs belong to the value: "A=b=c" sets A to "b=c".
// Nothing is trimmed here, unlike the settings file.
bool SetSetting(Settings& settings, const std::string& assignment, std::string& error)
{
    const auto eq = assignment.find('=');
    if (eq == std::string::npos) {
        error = "--set expects Name=Value, not \"" + assignment + "\"";
        return false;
    }
    const std::string name = assignment.substr(0, eq), value = assignment.substr(eq + 1);
    // The name is looked up before the value is tried, so an unknown name and a rejected value get
    // different messages.
    if (!FindSetting(name)) {
        error = "unknown setting \"" + name + "\"";
        return false;
    }
    if (!settings.Set(name, value)) {
        error = "setting " + name + " does not take the value \"" + value + "\"";
        return false;
    }
    return true;
}

}  // namespace

std::string UsageText()
{
    return "Usage: lumenprobe-cli COMMAND FILE [options]\n"
           "\n"
           "Loads a ZX Spectrum file exactly as the viewer does and prints what it shows.\n"
           "FILE may be a compressed archive (zip, rar, 7z, tar.gz, gz, xz ...): the one\n"
           "member it offers, or the member --member names, is loaded.\n"
           "\n"
           "Commands:\n"
           "  rows FILE           every row: its ten columns as stored, TAB-separated\n"
           "  list FILE [--json]  the file window: the nine columns under their captions\n"
           "  values FILE         per row: number, kind, and the values scanned back\n"
           "  selected FILE       the row the automatic selection after loading chose:\n"
           "                      its position and block number, TAB-separated, or \"none\"\n"
           "  extract FILE --row N -o OUT\n"
           "                      writes the row's view bytes (its data after Skip and\n"
           "                      Expand) to OUT; OUT is replaced only when complete\n"
           "  text FILE --row N   the Text view of the row: a BASIC listing, its variables\n"
           "                      or a text, with the Text view settings (--set\n"
           "                      BasicTokenType=2, BASinListing=0 ...); --attrs adds each\n"
           "                      line's attribute string in hexadecimal after a TAB\n"
           "  sysvars FILE --row N\n"
           "                      the Sys vars page of a system variables row: address,\n"
           "                      size, name and value of each variable, TAB-separated;\n"
           "                      --set SystemVariablesHexadecimal=1 for hexadecimal\n"
           "  bytes FILE --row N  the Byte view of the row as its copy action gives it:\n"
           "                      address, TAB, each byte and a TAB, the bytes as text;\n"
           "                      --set ByteViewColumns=4|8|12|16 (default 8),\n"
           "                      SystemVariablesHexadecimal=1 for hexadecimal; the\n"
           "                      first address is --origin, else the row's address\n"
           "  info FILE --row N   the Block info list of the row: caption, TAB, value\n"
           "  disasm FILE --row N [--start A] [--stop A] [--origin A]\n"
           "                      the Debug view of the row as its copy action gives it:\n"
           "                      address, TAB, the instruction's bytes, TAB, the Z80\n"
           "                      instruction; the row's bytes start at --origin, else\n"
           "                      at the row's address; --start and --stop narrow the\n"
           "                      list as the Start and Stop fields do (a start below the\n"
           "                      origin is raised to it, a stop beyond the block pulled\n"
           "                      back); SystemVariablesHexadecimal=1 for hexadecimal\n"
           "  screen FILE -o OUT  what the Screen$ page draws for the row (--row, --block):\n"
           "                      a screen, a BASIC listing or a UDG sheet; without a row,\n"
           "                      the automatic selection's screen; saved by OUT's\n"
           "                      extension: .scr, .bmp, .gif, .jpg or .png\n"
           "  picture FILE -o OUT what the Pic view draws for the row (--row, --block): a\n"
           "                      picture file, QBP picture, character map, ULAplus\n"
           "                      palette or tile, at its own size; without a row, the\n"
           "                      automatic selection's; saved by OUT's extension: .png,\n"
           "                      .bmp or .gif\n"
           "  print FILE --row N --view NAME -o OUT.pdf\n"
           "                      prints the page NAME (text, sysvars, bytes, disasm,\n"
           "                      info, screen, picture) of the row to a PDF file as\n"
           "                      the print preview lays it out; the print settings by\n"
           "                      --set (PrintPaper=A4|Letter, PrintOrientation=\n"
           "                      Portrait|Landscape, PrintBorderLeft=1.5 (cm) ...)\n"
           "  members ARCHIVE     the members the archive dialog offers, sorted: name,\n"
           "                      size, type, time, attributes and CRC-32, TAB-separated\n"
           "  version             the program's version\n"
           "\n"
           "Options:\n"
           "  --row N             only the row at position N (0-based)\n"
           "  --block N           only the first row with block number N\n"
           "  --selected          only the row the automatic selection chose (none: no row)\n"
           "  -o, --output OUT    the file extract, screen, picture and print write\n"
           "  --zoom N            screen: draw each pixel N x N (1 to 8, default 1)\n"
           "  --grid, --mono      screen: the colour grid; black on white\n"
           "  --flash             screen: the other flash phase (ink and paper swapped)\n"
           "  --view NAME         print: the page printed (text, sysvars, bytes, disasm,\n"
           "                      info, screen, picture)\n"
           "  --origin A          bytes, disasm, print: the address of the first byte,\n"
           "                      decimal or hexadecimal after 0x\n"
           "  --start A, --stop A disasm: the first address listed and the one after the\n"
           "                      last byte listed\n"
           "  --member NAME       FILE is an archive: load its member of exactly that\n"
           "                      name; without it, an archive offering one member\n"
           "                      loads that one\n"
           "  --set Name=Value    a setting by its own name (e.g. --set CalcCRC32=0)\n"
           "  --settings FILE     read the settings of a viewer settings file first\n"
           "  --help              this text\n"
           "\n"
           "Exit status: 0 success, 1 the file could not be loaded or OUT not written,\n"
           "2 usage error.\n";
}

// Accepts plain decimal or hexadecimal after "0x" or "0X", with no sign or spaces. For example,
// "0x4000" gives 16384 and "65536" gives nothing.
std::optional<long long> ParseAddress(const std::string& text)
{
    constexpr long long kHighestAddress = 0xFFFF;
    // A bare "0x" is not taken as hexadecimal, because its size is not above 2. It then fails as
    // decimal on the "x".
    const bool hexadecimal = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hexadecimal ? text.substr(2) : text;
    // Eight digits at most keep the value far below the range of long long (0xFFFFFFFF at worst),
    // so the loop cannot overflow before the range check.
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    long long value = 0;
    for (char c : digits) {
        const int digit = c >= '0' && c <= '9'                 ? c - '0'
                          : hexadecimal && c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : hexadecimal && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                                : -1;
        if (digit < 0) return std::nullopt;
        value = value * (hexadecimal ? 16 : 10) + digit;
    }
    // Only 0 to 0xFFFF pass, the addresses the --origin, --start and --stop messages promise.
    if (value > kHighestAddress) return std::nullopt;
    return value;
}

// Reads an INI-style file line by line and applies only the keys under a [Settings] header. It
// fails only when the file cannot be opened.
bool ReadSettingsFile(const std::string& path, Settings& settings, std::string& error)
{
    std::ifstream in(path);
    if (!in) {
        error = "cannot read settings file " + path;
        return false;
    }
    std::string line, group;
    while (std::getline(in, line)) {
        line = Trim(line);
        // Blank lines and lines starting with ";" or "#" are comments.
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        // A header changes the current group for every following line until the next header.
        if (line.front() == '[' && line.back() == ']') {
            group = line.substr(1, line.size() - 2);
            continue;
        }
        const auto eq = line.find('=');
        // Lines before any header, lines in other groups and lines without "=" are skipped.
        if (group != "Settings" || eq == std::string::npos) continue;
        // Values a settings file holds out of bounds keep their defaults.
        std::string value = Trim(line.substr(eq + 1));
        // Values holding ";" or "," are written in double quotes.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // The result of Set is ignored, so a line the settings reject does not stop reading or
        // report an error.
        settings.Set(Trim(line.substr(0, eq)), value);
    }
    return true;
}

// Arguments are checked in a fixed order. Option errors inside the loop are reported first, then a
// missing command or an extra positional word, then settings-file and --set errors.
std::optional<std::string> ParseArguments(const std::vector<std::string>& args, CliOptions& options)
{
    std::vector<std::string> positional;
    std::vector<std::string> assignments;
    std::string settingsFile;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Consumes the following argument as the option's value by advancing i, so that value is
        // never seen as an option or a positional word. It returns false when the option is the
        // last argument.
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        // Only marks the request for help; the loop goes on, so a bad option later on the line
        // still returns its error.
        if (a == "--help" || a == "-h") {
            options.command = "help";
        } else if (a == "--json") {
            options.json = true;
        } else if (a == "--attrs") {
            options.attrs = true;
        } else if (a == "--grid" || a == "--mono" || a == "--flash") {
            (a == "--grid" ? options.grid : a == "--mono" ? options.mono : options.flash) = true;
        } else if (a == "--zoom") {
            // ParseInteger fails or the value falls outside 1 to 8, and either way the same
            // message names the range.
            if (!value(v)) return a + " needs a number";
            auto n = ParseInteger(v);
            if (!n || *n < 1 || *n > 8) return a + " needs a number from 1 to 8, not \"" + v + "\"";
            options.zoom = int(*n);
        } else if (a == "--selected") {
            options.selected = true;
        } else if (a == "--row" || a == "--block") {
            if (!value(v)) return a + " needs a number";
            auto n = ParseInteger(v);
            // Negative numbers are refused here; whether N exists as a row or block is not checked
            // at this point. A repeated --row or --block keeps the last value.
            if (!n || *n < 0) return a + " needs a number of 0 or more, not \"" + v + "\"";
            (a == "--row" ? options.row : options.block) = *n;
        } else if (a == "--origin" || a == "--start" || a == "--stop") {
            if (!value(v)) return a + " needs an address";
            const auto address = ParseAddress(v);
            // The address is stored as a long long already limited to 0 to 65535, so later code
            // gets no out-of-range origin, start or stop.
            if (!address) return a + " needs an address from 0 to 65535 (or 0x0 to 0xFFFF), not \"" + v + "\"";
            (a == "--origin" ? options.origin : a == "--start" ? options.start : options.stop) = *address;
        } else if (a == "--set") {
            if (!value(v)) return std::string("--set needs Name=Value");
            // Assignments are kept unparsed so they can be applied after the settings file.
            assignments.push_back(v);
        } else if (a == "--settings") {
            // A later --settings replaces an earlier one; only one file is read.
            if (!value(settingsFile)) return std::string("--settings needs a file");
        } else if (a == "-o" || a == "--output") {
            if (!value(options.output)) return a + " needs a file";
        } else if (a == "--member") {
            if (!value(options.member)) return std::string("--member needs a name");
        } else if (a == "--view") {
            if (!value(options.view)) return std::string("--view needs a page name");
        } else if (a.size() > 1 && a[0] == '-') {
            return "unknown option " + a;
        } else {
            positional.push_back(a);
        }
    }
    // With help requested, positional words and settings are not looked at, so "--help" alone
    // succeeds.
    if (options.command == "help") return std::nullopt;
    if (positional.empty()) return std::string("no command given");
    // The first positional word replaces whatever command was set, and the second becomes the
    // file. A missing file is left to the caller to check.
    options.command = positional[0];
    if (positional.size() > 1) options.file = positional[1];
    // A third positional word is an error even though the file was already stored.
    if (positional.size() > 2) return "unexpected argument " + positional[2];
    std::string error;
    // The file is read before the assignments so that each --set can override its values.
    if (!settingsFile.empty() && !ReadSettingsFile(settingsFile, options.settings, error)) return error;
    for (const auto& s : assignments)
        if (!SetSetting(options.settings, s, error)) return error;
    return std::nullopt;
}

}  // namespace lumenprobe::cli
