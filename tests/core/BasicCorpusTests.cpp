// The BASIC programs of the shared corpus against the listings an independent
// lister printed beside them (*.listbasic.txt). Spacing and the way colour
// controls are written differ by design, so lines are compared with spaces and
// control escapes taken out. Files our readers do not open yet are left out;
// skipped when the corpus is not there.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "TestSupport.h"
#include "document/BlockTypes.h"
#include "document/FileTypes.h"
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

std::vector<std::string> FileLines(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Lines where the other lister is wrong, by file and line number.
struct KnownDifference {
    const char* file;
    long line;
    const char* why;
};
constexpr KnownDifference kKnownDifferences[] = {
    {"tzx/Fuller_Box_Orator_Demonstration.tzx", 1,
     "the copyright sign (0x7F) right after REM is listed as a keyword \"RESET\" by the other lister; it is "
     "\"\\*\" everywhere else, in its listings too"},
};

bool IsKnownDifference(const std::string& file, long line)
{
    for (const KnownDifference& d : kKnownDifferences)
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
        if (!name.ends_with(".listbasic.txt") || name.ends_with(".zmakebas-listbasic.txt")) continue;
        const fs::path sample = entry.path().parent_path() / name.substr(0, name.size() - 14);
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
            if ((ours.number != theirs.number || ours.text != theirs.text) && !IsKnownDifference(where, ours.number)) {
                failures << where << " line " << i << ":\n  ours:  " << lines[i] << "\n  peer:  " << peer[i]
                         << "\n";
                break;
            }
        }
    }
    EXPECT_GT(compared, 0);
    EXPECT_EQ(failures.str(), "");
}

}  // namespace
}  // namespace lumenprobe
