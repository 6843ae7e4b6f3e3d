// The BASIC programs of the shared corpus against the listings an independent
// lister printed beside them (*.listbasic.txt), and the BASIC texts against
// the listing of another compiler's program (*.zmakebas-listbasic.txt); and
// the BASIC texts compiled, listed back and compiled again, and against the
// program bytes of that other compiler. Spacing and the way colour
// controls are written differ by design, so lines are compared with spaces and
// control escapes taken out. Files our readers do not open yet are left out;
// skipped when the corpus is not there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <span>
#include <sstream>

#include "TestSupport.h"
#include "basic/BasCompiler.h"
#include "basic/Tokenizer.h"
#include "document/BlockTypes.h"
#include "document/FileTypes.h"
#include "document/TextLines.h"
#include "views/TextPage.h"

namespace lumenprobe {
namespace {

using namespace test;
namespace fs = std::filesystem;

struct NumberedLine {
    long number = -1;
    std::string text;
};

// "  10 PRINT ..." into its number and the text with every space removed.
NumberedLine Split(std::string_view line)
{
    NumberedLine out;
    std::size_t i = line.find_first_not_of(' ');
    if (i == std::string_view::npos || !std::isdigit(static_cast<unsigned char>(line[i]))) return out;
    out.number = 0;
    for (; i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])); ++i)
        out.number = out.number * 10 + (line[i] - '0');
    for (; i < line.size(); ++i)
        if (line[i] != ' ' && line[i] != '\r') out.text += line[i];
    return out;
}

// The other lister leaves colour and position controls out, with their
// parameters, where we write them as escapes: take them out of a copy of the
// program (the hidden numbers stay), so only the rest is compared.
Bytes WithoutControls(std::span<const std::uint8_t> program)
{
    Bytes out;
    std::size_t offset = 0;
    while (auto line = NextProgramLine(program, offset)) {
        Bytes body;
        const auto b = line->body;
        for (std::size_t i = 0; i < b.size();) {
            const std::uint8_t c = b[i];
            if (c == kNumberMarker) {
                const std::size_t n = std::min<std::size_t>(6, b.size() - i);
                body.insert(body.end(), b.begin() + std::ptrdiff_t(i), b.begin() + std::ptrdiff_t(i + n));
                i += n;
            } else if (c >= kInkControl && c <= kTabControl) {
                i += c == kAtControl || c == kTabControl ? 3 : 2;
            } else if (c < 0x20 && c != kEnterCode) {
                ++i;
            } else {
                body.push_back(c);
                ++i;
            }
        }
        out.push_back(std::uint8_t(line->number >> 8));
        out.push_back(std::uint8_t(line->number));
        out.push_back(std::uint8_t(body.size()));
        out.push_back(std::uint8_t(body.size() >> 8));
        out.insert(out.end(), body.begin(), body.end());
    }
    return out;
}

// "\`" and "\@" are the other lister's "`" and "@".
std::string PeerEscapes(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            if (text[i + 1] != '`' && text[i + 1] != '@') out += text[i];
            out += text[++i];
            continue;
        }
        out += text[i];
    }
    return out;
}

// Lines where a peer differs by design or is wrong, by file and line number.
struct KnownDifference {
    const char* file;
    long line;
    const char* why;
};
constexpr KnownDifference kListerDifferences[] = {
    {"tzx/Fuller_Box_Orator_Demonstration.tzx", 1,
     "the copyright sign (0x7F) right after REM is listed as a keyword \"RESET\" by the other lister; it is "
     "\"\\*\" everywhere else, in its listings too"},
};

bool IsKnownDifference(std::span<const KnownDifference> known, const std::string& file, long line)
{
    for (const KnownDifference& d : known)
        if (file == d.file && line == d.line) return true;
    return false;
}

TEST(BasicCorpus, ProgramsListAsTheIndependentListerListsThem)
{
    const fs::path corpus = CorpusDir();
    if (corpus.empty()) GTEST_SKIP() << "no corpus folder";
    Settings settings;
    // The other lister knows the 128K keywords SPECTRUM and PLAY.
    settings.Set("BasicTokenType", "2");
    settings.Set("BASinListing", "1");
    int compared = 0;
    std::ostringstream failures;
    for (const auto& entry : fs::recursive_directory_iterator(corpus)) {
        const std::string name = entry.path().filename().string();
        // BASIC texts have the listing of the other compiler's program beside them.
        const std::size_t suffix = name.ends_with(".zmakebas-listbasic.txt") ? 23
                                   : name.ends_with(".listbasic.txt")         ? 14
                                                                              : 0;
        if (suffix == 0) continue;
        const fs::path sample = entry.path().parent_path() / name.substr(0, name.size() - suffix);
        Bytes bytes;
        if (!ReadWholeFile(sample.string(), bytes)) continue;
        Loaded loaded;
        LoadInto(loaded, bytes, sample.filename().string());
        // The other lister lists every program a tape saves, one after
        // another, and the program area of a snapshot's memory.
        const bool snapshot = FileTypeById(loaded.fileTypeId).mask & kCategorySnapshots;
        std::vector<std::string> lines;
        for (int i = 0; i < loaded.doc.BlockCount(); ++i) {
            if (loaded.doc.GetKind(i) != programblock || i == 0) continue;
            if (const int header = loaded.doc.GetKind(i - 1);
                !snapshot && header != tapeprogramheader && header != tapeprogramlineheader)
                continue;
            const ShownBlock shown = ShowRow(loaded.doc, i);
            BuildListing(TextViewListingOptions(settings), WithoutControls(shown.view.bytes), &lines, nullptr);
            if (snapshot) break;  // one memory, however many rows show parts of it
        }
        if (lines.empty()) continue;  // a format not read yet
        const std::vector<std::string> peer = FileLines(entry.path());
        ++compared;
        const std::string where = sample.parent_path().filename().string() + "/" + sample.filename().string();
        if (lines.size() != peer.size()) {
            failures << where << ": " << lines.size() << " lines, the other lister " << peer.size() << "\n";
            continue;
        }
        for (std::size_t i = 0; i < peer.size(); ++i) {
            const NumberedLine ours = Split(PeerEscapes(lines[i]));
            const NumberedLine theirs = Split(peer[i]);
            if ((ours.number != theirs.number || ours.text != theirs.text) && !IsKnownDifference(kListerDifferences, where, ours.number)) {
                failures << where << " line " << i << ":\n  ours:  " << lines[i] << "\n  peer:  " << peer[i]
                         << "\n";
                break;
            }
        }
    }
    EXPECT_GT(compared, 0);
    EXPECT_EQ(failures.str(), "");
}

// The BASIC texts compiled here and by another compiler, zmakebas (Debian
// package zmakebas), where the two dialects agree. Where they differ by design:
//  - Spaces outside strings and REM are kept here, as the text has them; the
//    other compiler drops them. Both programs are compared without them.
//  - The other compiler only takes texts whose lines all carry numbers, or,
//    with its labels option, texts of labels; its ";" comments and joined
//    lines are not ours, so those texts are left out.
//  - The lines below.
constexpr KnownDifference kCompilerDifferences[] = {
    {"gen-zmakebas-features.bas", 70,
     "DEF FN f(x): a parameter carries a hidden five-byte number here, as the Spectrum stores it; the other "
     "compiler writes none"},
    {"gen-zmakebas-features.bas", 140,
     "BIN 0x1234: the other compiler reads hexadecimal after BIN; here, as on the Spectrum, BIN takes the "
     "binary digits 0 and the rest is a variable name"},
};

std::vector<fs::path> BasTexts()
{
    std::vector<fs::path> texts;
    const fs::path corpus = CorpusDir();
    if (corpus.empty() || !fs::is_directory(corpus / "bas")) return texts;
    for (const auto& entry : fs::directory_iterator(corpus / "bas"))
        if (entry.path().extension() == ".bas") texts.push_back(entry.path());
    std::sort(texts.begin(), texts.end());
    return texts;
}

bool IsText(const Bytes& bytes) { return !(bytes.size() >= 8 && std::string(bytes.begin(), bytes.begin() + 8) == "PLUS3DOS"); }

struct Compiled {
    std::string error;
    Bytes program;
    Bytes variables;
};

Compiled CompileText(const Bytes& text)
{
    Compiled out;
    const BasCompileResult result =
        CompileBasText(SplitLines(std::string_view(reinterpret_cast<const char*>(text.data()), text.size())));
    out.error = result.error;
    out.variables = result.variables;
    if (out.error.empty()) {
        const TokenizeResult tokenized = TokenizeProgram(result.lines, Spectrum128, out.program);
        if (!tokenized.ok) out.error = tokenized.message;
    }
    return out;
}

TEST(BasCorpus, EveryTextCompilesAndListsBackToTheSameProgram)
{
    const auto texts = BasTexts();
    if (texts.empty()) GTEST_SKIP() << "no corpus folder";
    ListingOptions options;
    options.tokenSet = Spectrum128;
    options.style = ListingStyle::Basin;
    for (const fs::path& path : texts) {
        const Bytes bytes = FileBytes(path);
        if (!IsText(bytes)) continue;
        SCOPED_TRACE(path.filename().string());
        const Compiled first = CompileText(bytes);
        ASSERT_EQ(first.error, "");
        std::vector<std::string> lines;
        BuildListing(options, first.program, &lines, nullptr);
        std::string listed;
        for (const std::string& line : lines) listed += line + "\n";
        const Compiled again = CompileText(Text(listed));
        ASSERT_EQ(again.error, "") << listed;
        EXPECT_EQ(again.program, first.program) << listed;
    }
}

bool PeerInstalled() { return std::system("command -v zmakebas >/dev/null 2>&1") == 0; }

// The program bytes the other compiler makes of a text, or nothing when it
// refuses the text.
std::optional<Bytes> PeerProgram(const fs::path& text, bool labels, const fs::path& dir)
{
    const fs::path tap = dir / "peer.tap";
    const std::string command = std::string("zmakebas ") + (labels ? "-l -s 10 -i 10 " : "") + "-o '" + tap.string() +
                                "' '" + text.string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return std::nullopt;
    const Bytes bytes = FileBytes(tap);
    // Header record (2 + 19 bytes), then the data record: length, flag, data, checksum.
    if (bytes.size() < 21 + 4) return std::nullopt;
    const std::size_t length = bytes[21] | bytes[22] << 8;
    if (length < 2 || bytes.size() < 23 + length) return std::nullopt;
    return Bytes(bytes.begin() + 24, bytes.begin() + 23 + std::ptrdiff_t(length) - 1);
}

struct Line {
    long number;
    Bytes body;
};

// The program's lines, each without spaces outside strings and REM (hidden
// numbers kept whole).
std::vector<Line> WithoutSpaces(const Bytes& program)
{
    std::vector<Line> lines;
    std::size_t offset = 0;
    while (auto line = NextProgramLine(program, offset)) {
        Line out{line->number, {}};
        bool inString = false, inRem = false;
        const auto b = line->body;
        for (std::size_t i = 0; i < b.size(); ++i) {
            const std::uint8_t c = b[i];
            if (c == kNumberMarker && !inString && !inRem) {
                const std::size_t end = std::min(b.size(), i + 6);
                out.body.insert(out.body.end(), b.begin() + std::ptrdiff_t(i), b.begin() + std::ptrdiff_t(end));
                i = end - 1;
                continue;
            }
            if (c == '"' && !inRem) inString = !inString;
            if (c == kRemToken && !inString) inRem = true;
            if (c == ' ' && !inString && !inRem) continue;
            out.body.push_back(c);
        }
        lines.push_back(std::move(out));
    }
    return lines;
}

TEST(BasCorpus, ProgramsEqualThoseOfAnotherCompiler)
{
    const auto texts = BasTexts();
    if (texts.empty()) GTEST_SKIP() << "no corpus folder";
    if (!PeerInstalled()) GTEST_SKIP() << "zmakebas is not installed";
    TempDir dir;
    int compared = 0;
    std::ostringstream failures;
    for (const fs::path& path : texts) {
        const Bytes bytes = FileBytes(path);
        if (!IsText(bytes)) continue;
        const std::string text(bytes.begin(), bytes.end());
        const bool labels = text.find("\n@") != std::string::npos || text.rfind("@", 0) == 0;
        const auto peer = PeerProgram(path, labels, dir.path());
        if (!peer) continue;  // a dialect the other compiler does not read
        ++compared;
        const std::string name = path.filename().string();
        const auto ours = WithoutSpaces(CompileText(bytes).program);
        const auto theirs = WithoutSpaces(*peer);
        if (ours.size() != theirs.size()) {
            failures << name << ": " << ours.size() << " lines, the other compiler " << theirs.size() << "\n";
            continue;
        }
        for (std::size_t i = 0; i < ours.size(); ++i) {
            if (ours[i].number == theirs[i].number && ours[i].body == theirs[i].body) continue;
            if (IsKnownDifference(kCompilerDifferences, name, ours[i].number)) continue;
            failures << name << " line " << ours[i].number << " differs\n";
        }
    }
    EXPECT_GE(compared, 10);
    EXPECT_EQ(failures.str(), "");
}

}  // namespace
}  // namespace lumenprobe
