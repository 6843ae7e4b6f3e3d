/*
 * Runs the commands of lumenprobe-cli, each of which prints or saves one view of a loaded file.
 * RunMain parses the arguments, gives the optional `before` hook the first chance to end the run,
 * and then hands over to RunCommand. RunCommand finds the command in a fixed table, rejects
 * missing arguments before anything is read, and loads the file into a Session (an archive member
 * included) when the command needs it. Load also fills Session::rows from --row, --block or
 * --selected. The command function then reads the document, the load result and the options from
 * that same Session and writes to its out and err streams.
 */
#include "cli/Commands.h"

#include <iostream>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "document/FileList.h"
#include "document/Latin1.h"
#include "load/LoadSequence.h"
#include "load/WriteFile.h"
#include "platform/ArchiveReader.h"
#include "document/ViewRouting.h"
#include "imageio/PictureDecode.h"
#include "imageio/ScreenSave.h"
#include "screen/ScreenRenderer.h"
#include "views/BlockInfoPage.h"
#include "views/BytePage.h"
#include "views/DebugPage.h"
#include "views/PicturePage.h"
#include "views/PrintPages.h"
#include "views/ScreenPage.h"
#include "views/SysVarsPage.h"
#include "views/TextPage.h"

namespace lumenprobe::cli {

namespace {

// State shared by Load and the command functions for one run. The streams and options are
// references, so a Session must not outlive the RunCommand call that builds it.
struct Session {
    const CliOptions& options;
    std::ostream& out;
    std::ostream& err;
    // Empty until Load fills it; commands with loadsFile false never touch it.
    TSpectrumFile doc;
    std::vector<int> rows;  // the rows a command prints
    // Filled by Load; selectedRow and shown hold what the automatic selection chose.
    LoadResult load;
    // Points at RunCommand's printer argument; Print treats a null pointer and an empty function
    // the same way.
    const PdfPrinter* printer = nullptr;
};

// Quotes Latin-1 text as a JSON string; the text is turned into UTF-8 first, so the escapes below
// see UTF-8 bytes.
std::string JsonString(std::string_view latin1)
{
    std::string out = "\"";
    for (char c : Latin1ToUtf8(latin1)) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned char>(c));
                out += buf;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

// Tells only whether the file opens for reading; nothing is read, and the handle is closed at
// once.
bool Readable(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

// The members the archive dialog offers, or the exit status when there are
// none to offer.
int OfferedMembers(Session& s, ArchiveListing& listing)
{
    // Checked first so that an unreadable path gets the plain "cannot read" message rather than
    // whatever the listing would report.
    if (!Readable(s.options.file)) {
        s.err << "lumenprobe-cli: cannot read " << s.options.file << "\n";
        return kExitLoadFailed;
    }
    // The listing goes back through the out parameter; callers read it only when the status is
    // kExitOk.
    listing = ListOfferedMembers(s.options.file);
    switch (listing.status) {
    case ListStatus::Listed: return kExitOk;
    case ListStatus::Password:
        s.err << "lumenprobe-cli: " << s.options.file << " asks for a password\n";
        return kExitLoadFailed;
    // NoMembers leaves the switch and reports the shared no-compressed-file message below.
    case ListStatus::NoMembers: break;
    }
    s.err << kNoCompressedFileMessage << "\n";
    return kExitLoadFailed;
}

// Without --member an archive must offer exactly one member: with more, the
// choice is the user's, and the names to choose from are listed.
int ChooseOnlyMember(Session& s, std::string& member)
{
    ArchiveListing listing;
    if (int status = OfferedMembers(s, listing); status != kExitOk) return status;
    // Exactly one offered member is taken without asking; any other count lists the names on err
    // and ends with a usage error (exit 2).
    if (listing.members.size() == 1) {
        member = listing.members.front().name;
        return kExitOk;
    }
    s.err << "lumenprobe-cli: " << s.options.file << " holds " << listing.members.size()
          << " members; choose one with --member NAME:\n";
    for (const ArchiveMember& m : listing.members) s.err << "  " << m.name << "\n";
    return kExitUsage;
}

// Loads the file and picks the rows named by --row / --block (all by default).
int Load(Session& s)
{
    // Every loading command needs a FILE; this is a usage error (exit 2), not a load failure.
    if (s.options.file.empty()) {
        s.err << "lumenprobe-cli: " << s.options.command << " needs a FILE\n";
        return kExitUsage;
    }
    std::string message;
    LoadFeedback feedback;
    // The reader's own messages are collected rather than shown, so that they can be printed once
    // if loading fails.
    feedback.showMessages = true;
    // Every message a reader shows is kept, one line each, as the window shows each in turn.
    feedback.showMessage = [&message](const std::string& m) { message += message.empty() ? m : "\n" + m; };
    // No one can answer here: a question is shown as a warning and taken as Yes.
    feedback.ask = [&s](const std::string& question) {
        s.err << "lumenprobe-cli: warning: " << Latin1ToUtf8(question) << " (loading anyway)\n";
        return Answer::Yes;
    };
    // What the messages name: the file, or the archive and its member.
    std::string loaded = s.options.file;
    // Archives are detected by file name. Without --member the single offered member is chosen;
    // with --member the archive is only checked for being readable, and the name is passed on as
    // given.
    if (IsArchiveFileName(s.options.file)) {
        std::string member = s.options.member;
        if (member.empty()) {
            if (int status = ChooseOnlyMember(s, member); status != kExitOk) return status;
        } else if (!Readable(s.options.file)) {
            s.err << "lumenprobe-cli: cannot read " << s.options.file << "\n";
            return kExitLoadFailed;
        }
        const ArchiveLoadResult fromArchive =
            LoadArchiveMember(s.doc, s.options.file, member, s.options.settings, feedback);
        // Anything but Extracted ends the run here, with the extractor's problem text; the
        // member's load result is only used after a successful extract.
        if (fromArchive.extract != ExtractStatus::Extracted) {
            s.err << "lumenprobe-cli: cannot extract " << member << " from " << s.options.file << ": "
                  << fromArchive.problem << "\n";
            return kExitLoadFailed;
        }
        s.load = fromArchive.load;
        // The "archive|member" form is used only in the failure messages below.
        loaded = s.options.file + "|" + member;
    } else if (!s.options.member.empty()) {
        s.err << "lumenprobe-cli: --member needs an archive, and " << s.options.file << " is none\n";
        return kExitUsage;
    } else {
        s.load = LoadFile(s.doc, s.options.file, s.options.settings, feedback);
    }
    const LoadResult& result = s.load;
    // A file that could not be opened at all is reported as unreadable, whether or not it came
    // from an archive.
    if (!result.opened) {
        s.err << "lumenprobe-cli: cannot read " << s.options.file << "\n";
        return kExitLoadFailed;
    }
    // A file type id of 0 counts as not loaded. The reader's collected message wins; otherwise the
    // text says whether a reader ran and failed, or no reader accepted the file.
    if (result.fileTypeId == 0) {
        if (!message.empty())
            s.err << Latin1ToUtf8(message) << "\n";
        else if (result.readerRan)
            s.err << "lumenprobe-cli: " << loaded << " could not be loaded\n";
        else
            s.err << "lumenprobe-cli: no reader accepts " << loaded << "\n";
        return kExitLoadFailed;
    }
    // --row takes precedence over --block, which takes precedence over --selected; with none of
    // them every row is listed. With --selected and no automatic selection, rows stays empty and
    // the row-based commands print nothing.
    if (s.options.row) {
        if (*s.options.row >= s.doc.BlockCount()) {
            s.err << "lumenprobe-cli: there is no row " << *s.options.row << "\n";
            return kExitUsage;
        }
        s.rows.push_back(int(*s.options.row));
    } else if (s.options.block) {
        // IndexOfNumber maps a block number to the row that holds it, and a negative result means
        // no row does; for example --block 3 gives the row whose number is 3.
        const int index = s.doc.IndexOfNumber(*s.options.block);
        if (index < 0) {
            s.err << "lumenprobe-cli: there is no block " << *s.options.block << "\n";
            return kExitUsage;
        }
        s.rows.push_back(index);
    } else if (s.options.selected) {
        if (result.selectedRow >= 0) s.rows.push_back(result.selectedRow);
    } else {
        for (int i = 0; i < s.doc.BlockCount(); ++i) s.rows.push_back(i);
    }
    return kExitOk;
}

// One line per chosen row: all kColumnCount columns joined by TAB, turned into UTF-8 once the
// whole line is built.
int Rows(Session& s)
{
    std::string line;
    for (int i : s.rows) {
        line.clear();
        for (int c = 0; c < kColumnCount; ++c) {
            if (c) line += '\t';
            line += s.doc.GetColumnText(i, Column(c));
        }
        s.out << Latin1ToUtf8(line) << '\n';
    }
    return kExitOk;
}

// Column widths are measured on the Latin-1 text, one byte per character, so the alignment still
// holds after the UTF-8 conversion. Each width is the larger of the caption and the widest cell in
// that column.
int ListTable(Session& s)
{
    const auto& captions = FileListCaptions();
    std::vector<std::size_t> widths(captions.size());
    for (std::size_t c = 0; c < captions.size(); ++c) widths[c] = std::string_view(captions[c].caption).size();
    for (int i : s.rows) {
        const auto cells = FileListCells(s.doc, i);
        for (std::size_t c = 0; c < cells.size(); ++c) widths[c] = std::max(widths[c], cells[c].size());
    }
    auto printLine = [&](const std::vector<std::string>& cells) {
        std::string line;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            line += cells[c];
            // Each cell except the last is padded to its column width plus two spaces; for example
            // a width of 6 and the cell "Code" give 4 spaces before the next column.
            if (c + 1 < cells.size()) line += std::string(widths[c] - cells[c].size() + 2, ' ');
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        s.out << Latin1ToUtf8(line) << '\n';
    };
    std::vector<std::string> header;
    for (const auto& c : captions) header.emplace_back(c.caption);
    printLine(header);
    for (int i : s.rows) printLine(FileListCells(s.doc, i));
    return kExitOk;
}

int ListJson(Session& s)
{
    // The names are indexed by column number, so they must follow the order of the Column values
    // from 0 to kColumnCount - 1.
    static const char* const kColumnNames[kColumnCount] = {"kind",    "number", "name", "info", "length",
                                                           "address", "skip",   "expand", "crc", "pause"};
    s.out << "[\n";
    bool first = true;
    for (int i : s.rows) {
        // The comma goes before every object except the first, so there is no trailing comma; with
        // no rows the output is "[" and "]" on two lines.
        s.out << (first ? "" : ",\n") << "  {\"row\": " << i;
        first = false;
        for (int c = 0; c < kColumnCount; ++c)
            s.out << ", \"" << kColumnNames[c] << "\": " << JsonString(s.doc.GetColumnText(i, Column(c)));
        s.out << ", \"kindName\": " << JsonString(KindName(s.doc.GetKind(i)));
        s.out << ", \"numberText\": " << JsonString(s.doc.GetNumberText(i));
        int kind;
        std::vector<std::string> values;
        // "values" is an array of strings when GetValues succeeds and JSON null when it does not.
        if (s.doc.GetValues(i, kind, values)) {
            s.out << ", \"values\": [";
            for (std::size_t v = 0; v < values.size(); ++v) s.out << (v ? ", " : "") << JsonString(values[v]);
            s.out << "]";
        } else {
            s.out << ", \"values\": null";
        }
        s.out << "}";
    }
    s.out << (first ? "]\n" : "\n]\n");
    return kExitOk;
}

// One line per row: the Number column, the kind name, then each value, all TAB-separated; a "!" in
// place of the values marks a row whose GetValues failed.
int Values(Session& s)
{
    for (int i : s.rows) {
        int kind;
        std::vector<std::string> values;
        std::string line = s.doc.GetColumnText(i, Column::Number) + '\t' + KindName(s.doc.GetKind(i));
        if (s.doc.GetValues(i, kind, values)) {
            for (const auto& v : values) line += '\t' + v;
        } else {
            line += "\t!";
        }
        s.out << Latin1ToUtf8(line) << '\n';
    }
    return kExitOk;
}

// Reads the load's automatic selection directly, whatever --row, --block or --selected picked; a
// negative row prints "none".
int Selected(Session& s)
{
    const int row = s.load.selectedRow;
    if (row < 0)
        s.out << "none\n";
    else
        s.out << row << '\t' << s.doc.GetNumberText(row) << '\n';
    return kExitOk;
}


int Extract(Session& s)
{
    // Reached only with --selected when nothing was selected, because --row and --block either add
    // a row or stop Load earlier.
    if (s.rows.empty()) {
        s.err << "lumenprobe-cli: the automatic selection chose no row\n";
        return kExitLoadFailed;
    }
    const int row = s.rows.front();
    // Writes the bytes the views show for the row, built from its data, length, skip and expand,
    // to -o OUT.
    const Bytes bytes = BuildViewBytes(s.doc.GetData(row), s.doc.GetLength(row), s.doc.GetSkip(row), s.doc.GetExpand(row));
    std::string error;
    if (!WriteFileReplacing(s.options.output, bytes, error)) {
        s.err << "lumenprobe-cli: cannot write " << s.options.output << ": " << error << "\n";
        return kExitLoadFailed;
    }
    return kExitOk;
}

// The Text view of the row: each line the page shows, and with --attrs its
// attribute string in hexadecimal after a TAB.
int Text(Session& s)
{
    if (s.rows.empty()) return kExitOk;  // --selected with nothing selected: an empty page
    const ShownBlock shown = ShowRow(s.doc, s.rows.front());
    // A row whose click does not show a block prints nothing and still exits 0.
    if (shown.action != RowClickAction::ShowBlock) return kExitOk;
    const TextPageContent page = BuildTextPage(shown.view, s.options.settings);
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Output is produced only when there is one attribute string per line, and any line whose
    // length differs from its attribute string is skipped, so each character always has its own
    // attribute byte.
    for (std::size_t i = 0; i < page.lines.size() && page.lines.size() == page.attributes.size(); ++i) {
        const std::string& line = page.lines[i];
        const std::string& attributes = page.attributes[i];
        if (line.size() != attributes.size()) continue;
        out += Latin1ToUtf8(line);
        if (s.options.attrs) {
            out += '\t';
            for (char a : attributes) {
                // Each attribute byte becomes two upper-case hexadecimal digits, the high nibble
                // first; for example byte 0x4F becomes "4F".
                out += kHex[static_cast<unsigned char>(a) >> 4];
                out += kHex[static_cast<unsigned char>(a) & 15];
            }
        }
        out += '\n';
    }
    s.out << out;
    return kExitOk;
}

// The Sys vars page of the row: address, size, name and value of each
// variable, TAB-separated; nothing for a row that holds no system variables.
int SysVars(Session& s)
{
    if (s.rows.empty()) return kExitOk;
    const ShownBlock shown = ShowRow(s.doc, s.rows.front());
    if (shown.action != RowClickAction::ShowBlock) return kExitOk;
    s.out << Latin1ToUtf8(SysVarsPageText(BuildSysVarsPage(shown.view, s.options.settings)));
    return kExitOk;
}

// The Byte view of the row as its copy action puts it on the clipboard, with
// LF line ends and one after the last line. The first address is --origin,
// else the row's address as the origin field takes it.
int ByteDump(Session& s)
{
    if (s.rows.empty()) return kExitOk;
    const ShownBlock shown = ShowRow(s.doc, s.rows.front());
    if (shown.action != RowClickAction::ShowBlock) return kExitOk;
    const std::int64_t address = shown.view.address;
    // Without --origin the row's address is used only when it fits in 16 bits; for example 0x10000
    // gives -1 instead.
    const std::int64_t origin = s.options.origin ? *s.options.origin : address <= 0xFFFF ? address : -1;
    const BytePage page(shown.view.bytes, ByteLayoutOf(s.options.settings, origin));
    const std::string text = page.CopyText("\n");
    // The LF after the last line is added only when there is some text, so an empty dump prints
    // nothing.
    if (!text.empty()) s.out << text << '\n';
    return kExitOk;
}

// The Debug view of the row as its copy action puts it on the clipboard, with
// LF line ends and one after the last line. The address fields are filled as
// a user fills them: the row's address (or --origin) in Org, then --start and
// --stop typed in and left, so their rules apply.
int Disasm(Session& s)
{
    if (s.rows.empty()) return kExitOk;
    const ShownBlock shown = ShowRow(s.doc, s.rows.front());
    if (shown.action != RowClickAction::ShowBlock) return kExitOk;
    DebugAddressFields fields;
    // Hexadecimal is set first, so that BlockSelected and the typed addresses below use the same
    // number format as the Sys vars setting.
    fields.SetHexadecimal(s.options.settings.Boolean("SystemVariablesHexadecimal"));
    fields.BlockSelected(shown.view.address);
    const auto text = [&fields](long long address) { return OriginEditText(address, fields.Hexadecimal()); };
    // --origin replaces the address BlockSelected put in Org, as if the user had typed it in that
    // field.
    if (s.options.origin) fields.OriginChanged(text(*s.options.origin));
    if (s.options.start) {
        fields.StartChanged(text(*s.options.start));
        // Each field is left right after it is typed, as a user would do, so the rules that apply
        // on leaving hold; StopLeft is also told the block's byte count.
        fields.StartLeft();
    }
    if (s.options.stop) {
        fields.StopChanged(text(*s.options.stop));
        fields.StopLeft(shown.view.bytes.size());
    }
    const std::string copied = DebugPageText(shown.view.bytes, fields.Range(), fields.Hexadecimal());
    if (copied.empty()) return kExitOk;
    // Only EX AF,AF' (its accent) leaves ASCII: the runs between are written
    // as they are.
    std::size_t from = 0;
    // Each byte at or above 0x80 is converted to UTF-8 on its own, and the ASCII runs between such
    // bytes are written without conversion.
    for (std::size_t i = 0; i < copied.size(); ++i) {
        if (static_cast<unsigned char>(copied[i]) < 0x80) continue;
        s.out.write(copied.data() + from, std::streamsize(i - from));
        s.out << Latin1ToUtf8(copied.substr(i, 1));
        from = i + 1;
    }
    s.out.write(copied.data() + from, std::streamsize(copied.size() - from));
    s.out << '\n';
    return kExitOk;
}

// The Block info list of the row: caption and value, TAB-separated.
int InfoList(Session& s)
{
    if (s.rows.empty()) return kExitOk;
    s.out << Latin1ToUtf8(BlockInfoPageText(BuildBlockInfoPage(s.doc, s.rows.front())));
    return kExitOk;
}

// What the Screen$ page draws for the row given (--row, --block): its screen,
// listing (first 24 rows) or UDG sheet; without a row, the screen of the
// automatic selection. Saved by OUT's extension.
int Screen(Session& s)
{
    ScreenBuffer screen;
    bool drawn = false;
    // With an explicit row the page can be a screen, a listing or a UDG sheet; otherwise only a
    // loaded screen (a nonzero screenMode) is accepted.
    if (s.options.row || s.options.block) {
        const ShownBlock shown = ShowRow(s.doc, s.rows.front());
        drawn = shown.action == RowClickAction::ShowBlock &&
                BuildScreenPage(shown.view, s.options.settings, screen).kind != ScreenPageKind::Blank;
        if (!drawn) {
            s.err << "lumenprobe-cli: row " << s.rows.front()
                  << " is not a screen (6912 or 12288 bytes), a BASIC program or variables, or a UDG block\n";
            return kExitLoadFailed;
        }
    } else {
        const std::optional<ShownBlock>& shown = s.load.shown;
        drawn = shown && shown->action == RowClickAction::ShowBlock && shown->view.screenMode != 0 &&
                LoadScreenBytes(screen, shown->view.bytes, shown->view.palette ? &*shown->view.palette : nullptr);
        if (!drawn) {
            s.err << "lumenprobe-cli: the automatic selection chose no screen; give --row N\n";
            return kExitLoadFailed;
        }
    }
    // The extension is checked only after the row has been drawn, so a row that is not a screen is
    // reported before a bad -o name.
    if (ScreenSaveFormatOfName(s.options.output) == ScreenSaveFormat::None) {
        s.err << "lumenprobe-cli: " << s.options.output << ": the extension names no screen format"
              << " (.scr, .bmp, .gif, .jpg, .png)\n";
        return kExitUsage;
    }
    const PixelImage bitmap =
        RenderScreenImage(screen, s.options.zoom, s.options.grid, !s.options.mono, s.options.flash ? 1 : 0);
    if (SaveScreenAs(s.options.output, screen, bitmap) != ScreenSaveResult::Written) {
        s.err << kFileWriteError << "\n";
        return kExitLoadFailed;
    }
    return kExitOk;
}

// What the Pic view draws for the row given (--row, --block), or for the
// automatic selection, at its own size. Saved by OUT's extension.
int Picture(Session& s)
{
    std::optional<ShownBlock> shown;
    if (s.options.row || s.options.block) shown = ShowRow(s.doc, s.rows.front());
    else shown = s.load.shown;
    if (!shown || shown->action != RowClickAction::ShowBlock) {
        s.err << "lumenprobe-cli: the automatic selection chose no row; give --row N\n";
        return kExitLoadFailed;
    }
    const ScreenSaveFormat format = ScreenSaveFormatOfName(s.options.output);
    // Only PNG, BMP and GIF are accepted here; the other screen formats are rejected as a usage
    // error.
    if (format != ScreenSaveFormat::Png && format != ScreenSaveFormat::Bmp && format != ScreenSaveFormat::Gif) {
        s.err << "lumenprobe-cli: " << s.options.output << ": the extension names no picture format"
              << " (.png, .bmp, .gif)\n";
        return kExitUsage;
    }
    const PicturePage page = BuildPicturePage(shown->view, DecodePicture);
    if (!page.drawn) {
        if (!page.message.empty()) s.err << Latin1ToUtf8(page.message) << "\n";
        else
            s.err << "lumenprobe-cli: the row is not a picture, a character map, a ULAplus palette or a tile\n";
        return kExitLoadFailed;
    }
    if (SavePictureAs(s.options.output, page.image) != ScreenSaveResult::Written) {
        // A failed GIF save is told apart by encoding again: if EncodeGif also fails, too many
        // colours is reported instead of a write error.
        if (format == ScreenSaveFormat::Gif && !EncodeGif(page.image))
            s.err << "lumenprobe-cli: the picture has more than 256 colours, too many for GIF\n";
        else
            s.err << kFileWriteError << "\n";
        return kExitLoadFailed;
    }
    return kExitOk;
}

// The page --view names, printed for the row to a PDF file as the print
// preview lays it out. The Byte and Debug views start at the row's address
// (or --origin), as the pages do.
int Print(Session& s)
{
    const std::optional<int> page = PrintPageOfName(s.options.view);
    if (!page) {
        s.err << "lumenprobe-cli: print needs --view text, sysvars, bytes, disasm, info, screen or picture\n";
        return kExitUsage;
    }
    // Both a null pointer and an empty function count as no printer.
    if (!s.printer || !*s.printer) {
        s.err << "lumenprobe-cli: this build cannot print\n";
        return kExitLoadFailed;
    }
    // The first chosen row is used; needsOneRow ensures that --row, --block or --selected was
    // given.
    const int row = s.rows.front();
    const ShownBlock shown = ShowRow(s.doc, row);
    PrintPageState state;
    // byteOrigin is set only with --origin; otherwise the Byte page keeps the origin that
    // PrintPageState starts with.
    if (s.options.origin) state.byteOrigin = *s.options.origin;
    DebugAddressFields fields;
    // Sets up the debug range as Disasm does (hexadecimal, then the row's address, then --origin),
    // but without --start or --stop.
    fields.SetHexadecimal(s.options.settings.Boolean("SystemVariablesHexadecimal"));
    fields.BlockSelected(shown.view.address);
    if (s.options.origin) fields.OriginChanged(OriginEditText(*s.options.origin, fields.Hexadecimal()));
    state.debugRange = fields.Range();
    const std::optional<PrintContent> content =
        BuildPrintContent(*page, s.doc, row, shown.view, s.options.settings, state, DecodePicture);
    if (!content) {
        s.err << "lumenprobe-cli: the " << s.options.view << " page has nothing to print for row " << row << "\n";
        return kExitLoadFailed;
    }
    std::string error;
    if (!(*s.printer)(*content, PrintSettingsOf(s.options.settings), PrintPaperOf(s.options.settings), s.options.output,
                      error)) {
        // The ": " separator is added only when the printer returned an error text.
        s.err << "lumenprobe-cli: cannot print to " << s.options.output << (error.empty() ? "" : ": ") << error << "\n";
        return kExitLoadFailed;
    }
    return kExitOk;
}

// The members the archive dialog offers, one entry per line.
int Members(Session& s)
{
    // Members works on the archive without loading anything, so it checks for FILE itself.
    if (s.options.file.empty()) {
        s.err << "lumenprobe-cli: members needs an ARCHIVE\n";
        return kExitUsage;
    }
    ArchiveListing listing;
    if (int status = OfferedMembers(s, listing); status != kExitOk) return status;
    for (const ArchiveMember& m : listing.members) s.out << MemberEntryText(m) << '\n';
    return kExitOk;
}

// One row of the command table. Initialised by position: name, loadsFile, run, then the two
// optional flags.
struct CommandEntry {
    const char* name;
    bool loadsFile;
    std::function<int(Session&)> run;
    bool needsOneRow = false;  // --row, --block or --selected
    bool needsOutput = false;  // -o OUT
};

// The usage errors of a command, found before its file is loaded.
std::optional<std::string> MissingArgument(const CommandEntry& c, const CliOptions& options)
{
    // Checked before any loading, so a missing option costs no file read.
    if (c.needsOneRow && !options.row && !options.block && !options.selected)
        return std::string(c.name) + " needs --row N (or --block N, --selected)";
    if (c.needsOutput && options.output.empty()) return std::string(c.name) + " needs -o OUT";
    return std::nullopt;
}

const std::vector<CommandEntry>& Commands()
{
    // Built once, on the first call. Screen and picture need -o but no row, because without one
    // they fall back to the automatic selection.
    static const std::vector<CommandEntry> commands = {
        {"rows", true, Rows},
        {"list", true, [](Session& s) { return s.options.json ? ListJson(s) : ListTable(s); }},
        {"values", true, Values},
        {"selected", true, Selected},
        {"extract", true, Extract, true, true},
        {"text", true, Text, true},
        {"sysvars", true, SysVars, true},
        {"bytes", true, ByteDump, true},
        {"disasm", true, Disasm, true},
        {"info", true, InfoList, true},
        {"screen", true, Screen, false, true},
        {"picture", true, Picture, false, true},
        {"print", true, Print, true, true},
        {"members", false, Members},
    };
    return commands;
}

}  // namespace

int RunCommand(const CliOptions& options, std::ostream& out, std::ostream& err, const PdfPrinter& printer)
{
    // Help and version are handled before the table, and they load nothing.
    if (options.command == "help") {
        out << UsageText();
        return kExitOk;
    }
    if (options.command == "version") {
        out << "lumenprobe-cli " << LUMENPROBE_VERSION << "\n";
        return kExitOk;
    }
    // Looks up the command by exact name; a name that matches no entry falls through to the
    // unknown-command message.
    for (const CommandEntry& c : Commands()) {
        if (options.command != c.name) continue;
        if (auto missing = MissingArgument(c, options)) {
            err << "lumenprobe-cli: " << *missing << "\n";
            return kExitUsage;
        }
        // Session starts with an empty document, rows and load result; Load fills them only for
        // commands that read a file.
        Session session{options, out, err, {}, {}, {}, &printer};
        if (c.loadsFile)
            if (int status = Load(session); status != kExitOk) return status;
        return c.run(session);
    }
    err << "lumenprobe-cli: unknown command \"" << options.command << "\"\n\n" << UsageText();
    return kExitUsage;
}

int RunMain(int argc, char** argv, const PdfPrinter& printer,
            const std::function<std::optional<int>(const CliOptions&)>& before)
{
    // Unties iostreams from C stdio; after this the tool writes only through std::cout and
    // std::cerr.
    std::ios::sync_with_stdio(false);
    // argv[0] is dropped, so the parser sees only the arguments.
    std::vector<std::string> args(argv + 1, argv + argc);
    CliOptions options;
    if (auto error = ParseArguments(args, options)) {
        std::cerr << "lumenprobe-cli: " << *error << "\n\n" << UsageText();
        return kExitUsage;
    }
    // A status returned by `before` ends the run at once, without RunCommand being called.
    if (before)
        if (const std::optional<int> status = before(options)) return *status;
    return RunCommand(options, std::cout, std::cerr, printer);
}

}  // namespace lumenprobe::cli
