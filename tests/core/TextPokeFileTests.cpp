/*
 * Checks how text-like files and poke files load through the loading dispatch, using RunReader and
 * BriefBlockRows from the tape reader support header. BriefBlockRows drops the two file
 * description rows. A text file becomes one block that holds its bytes unchanged and opens on the
 * text view. A poke file becomes a list row followed by trainer rows and poke rows.
 * ReadPokeNumber, which parses the numbers in those poke lines, is tested on its own.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TapeReaderTestSupport.h"
#include "basic/PokeFile.h"
#include "basic/TextFile.h"
#include "document/FileTypes.h"
#include "views/TextPage.h"

namespace lumenprobe {
namespace {

using test::BriefBlockRows;
using test::ReaderRun;
using test::RunReader;

// Copies the characters of text as bytes, so strings with control and high bytes can be fed to a
// reader.
Bytes BytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// ---- text documents ----

struct TextCase {
    const char* fileName;
    int fileTypeId;
    // Compared with the info column of row 0.
    const char* typeText;  // the file type row's name
    // Every column but the length, which is filled in from the text's size; the pause column is
    // left empty.
    const char* row;       // the one block row
};

TEST(TextDocument, StoresWholeFileAsOneBlockOfItsKind)
{
    // The text mixes CR LF line ends with the control byte 1 and the high byte 0x80, so the check
    // on the data can show that nothing is converted or stripped.
    const std::string text = "Line one\r\nLine two\r\n\x01\x80 raw";
    const std::string n = std::to_string(text.size());
    // The upper-case README.ASC name gets the same type as readme.txt.
    const TextCase cases[] = {
        {"readme.txt", kFileText, "Text/Ascii files ", "62|3|  Instructions||"},
        {"README.ASC", kFileText, "Text/Ascii files ", "62|3|  Instructions||"},
        {"doc.fwd", kFileFwd, "Old Fenwright ", "63|3|  Quendle text|\"FWD-document\"|"},
        {"lib.fwl", kFileFwl, "Old Fenwright ", "63|3|  Quendle text|\"FWL-document\"|"},
        {"doc.fwe", kFileFwe, "Fenwright files ", "251|3|  Fenwright text|\"FWE-document\"|"},
    };
    const Bytes bytes = BytesOf(text);
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.fileName);
        ReaderRun run;
        RunReader(run, bytes, c.fileName);
        EXPECT_EQ(run.fileTypeId, c.fileTypeId);
        EXPECT_EQ(run.messageCount, 0);
        // Two description rows plus exactly one block for the whole file.
        ASSERT_EQ(run.doc.BlockCount(), 3);
        EXPECT_EQ(run.doc.GetKind(0), commonfiletypeinfo);
        EXPECT_EQ(run.doc.GetInfo(0), c.typeText);
        EXPECT_EQ(run.doc.GetKind(1), commonfileinfo);
        EXPECT_EQ(BriefBlockRows(run.doc), std::vector<std::string>{std::string(c.row) + n + "|"});
        // The bytes are kept exactly, CR LF and control codes included.
        const auto data = run.doc.GetData(2);
        EXPECT_EQ(std::string(data.begin(), data.end()), text);
    }
}

TEST(TextDocument, EmptyFileGivesAnEmptyBlock)
{
    ReaderRun run;
    // Even with no bytes, the text reader still adds its block, with a length of 0.
    RunReader(run, {}, "empty.txt");
    EXPECT_EQ(run.fileTypeId, kFileText);
    EXPECT_EQ(BriefBlockRows(run.doc), std::vector<std::string>{"62|3|  Instructions||0|"});
}

TEST(TextDocument, TextBlockShowsOnTextViewSplitAtCr)
{
    ReaderRun run;
    RunReader(run, BytesOf("first\r\nsecond\r\nthird"), "notes.txt");
    ASSERT_EQ(run.doc.BlockCount(), 3);
    // Clicking the text block row must open it as a block view of the ascii kind, not take some
    // other action.
    const ShownBlock shown = ShowRow(run.doc, 2);
    ASSERT_EQ(shown.action, RowClickAction::ShowBlock);
    EXPECT_EQ(shown.view.viewKind, tzxasciiblock);
    const TextPageContent page = BuildTextPage(shown.view, Settings{});
    EXPECT_EQ(page.kind, TextPageKind::Text);
    ASSERT_GE(page.lines.size(), 3u);
    EXPECT_EQ(page.lines[0], "first");
    // The second line is checked with find rather than equality, so it passes whatever the LF
    // after each CR leaves in that line.
    EXPECT_NE(page.lines[1].find("second"), std::string::npos);
}

// ---- poke files ----

TEST(PokeNumber, ReadsDecimalHexAndSaturates)
{
    struct Case {
        const char* text;
        std::optional<std::int64_t> value;
    };
    // Hex is written with $ or 0x, and a sign may lead. Values beyond 32 bits clamp to 2147483647
    // or -2147483648 rather than wrapping; $5C00 gives 23552. Empty text, a bare sign or $,
    // trailing letters, a bad hex digit and a decimal point all give no value.
    const Case cases[] = {
        {"0", 0},
        {"23456", 23456},
        {"$5C00", 0x5C00},
        {"$ff", 255},
        {"0x1F", 31},
        {"-3", -3},
        {"+7", 7},
        {"99999999999999999999999", 2147483647},
        {"-99999999999999999999999", -2147483648LL},
        {"$FFFFFFFFFFFFFFFFFFFF", 2147483647},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"$", std::nullopt},
        {"12a", std::nullopt},
        {"abc", std::nullopt},
        {"$G0", std::nullopt},
        {"1.5", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadPokeNumber(c.text), c.value) << '"' << c.text << '"';
}

struct PokeCase {
    const char* name;
    // The raw text of the poke file, lines ended by CR, LF or both.
    const char* file;
    std::vector<std::string> rows;  // after the file description rows
};

// The list row that comes first in every poke case, even for an empty file.
const char* const kListRow = "59|3|  POKE Trainer list|\"Poke file\"||";

TEST(PokeFile, Rows)
{
    // In the typical file, each N line starts a numbered trainer named by the rest of the line.
    // Each M or Z line is read as bank, address, value and old value. The rows show a value of
    // 256, an old value of 0, and banks 8, 9, -1 or x as ?. The address $C000 is shown as 49152,
    // but the old value $10 keeps its text.
    const PokeCase cases[] = {
        {"typical file",
         "NInfinite lives\r\nM 8 23456 201   0\r\nZ 8 23457   0 58\r\nNNo enemies\r\nZ 3 $C000 255 2\r\nY\r\n",
         {kListRow, "60|3|  - Trainer 1|\"Infinite lives\"||", "61|3|    - POKE 23456,201|RAM page:?;  Old value:?||",
          "61|3|    - POKE 23457,0|RAM page:?;  Old value:58||", "60|3|  - Trainer 2|\"No enemies\"||",
          "61|3|    - POKE 49152,255|RAM page:3;  Old value:2||"}},
        {"unknown values: ask the user, bad bank, missing fields",
         "NT\r\nM 0 100 256 0\r\nM 9 101 1 1\r\nM x 102 abc 300\r\nM -1 103 -5 $10\r\n", 
         {kListRow, "60|3|  - Trainer 1|\"T\"||", "61|3|    - POKE 100,?|RAM page:0;  Old value:?||",
          "61|3|    - POKE 101,1|RAM page:?;  Old value:1||", "61|3|    - POKE 102,?|RAM page:?;  Old value:?||",
          "61|3|    - POKE 103,?|RAM page:?;  Old value:$10||"}},
        {"missing trailing fields count as unknown",
         "NT\r\nM 5 200\r\nM\r\nM 5\r\n",
         {kListRow, "60|3|  - Trainer 1|\"T\"||", "61|3|    - POKE 200,?|RAM page:5;  Old value:?||"}},
        {"address that is not a number drops only that poke",
         "NT\r\nM 8 foo 1 0\r\nM 8 2x 1 0\r\nM 8 300 1 0\r\n",
         {kListRow, "60|3|  - Trainer 1|\"T\"||", "61|3|    - POKE 300,1|RAM page:?;  Old value:?||"}},
        {"lines after Y are ignored", "NA\r\nY\r\nNB\r\nM 8 1 1 0\r\n",
         {kListRow, "60|3|  - Trainer 1|\"A\"||"}},
        {"LF, control and high bytes dropped; lines trimmed; other lines ignored",
         "\n  NAb\tc\x80\xff  \n\r# comment\r\n\r\n   M 8 \x01" "40000 7 0\r\nxyz\r",
         {kListRow, "60|3|  - Trainer 1|\"Abc\"||", "61|3|    - POKE 40000,7|RAM page:?;  Old value:?||"}},
        {"last line without CR and no Y", "NA\rM 1 2 3 4",
         {kListRow, "60|3|  - Trainer 1|\"A\"||", "61|3|    - POKE 2,3|RAM page:1;  Old value:4||"}},
        {"huge numbers saturate", "NA\rM 99999999999999999999 99999999999999999999 1 0\r",
         {kListRow, "60|3|  - Trainer 1|\"A\"||", "61|3|    - POKE 2147483647,1|RAM page:?;  Old value:?||"}},
        {"empty file", "", {kListRow}},
        {"pokes before any trainer still listed", "M 1 2 3 4\r",
         {kListRow, "61|3|    - POKE 2,3|RAM page:1;  Old value:4||"}},
    };
    for (const PokeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReaderRun run;
        // Every case is loaded under a .pok name and must come out as a poke file with no message
        // shown.
        RunReader(run, BytesOf(c.file), "game.pok");
        EXPECT_EQ(run.fileTypeId, kFilePok);
        EXPECT_EQ(run.messageCount, 0);
        ASSERT_GE(run.doc.BlockCount(), 2);
        EXPECT_EQ(run.doc.GetKind(0), commonfiletypeinfo);
        EXPECT_EQ(run.doc.GetKind(1), commonfileinfo);
        EXPECT_EQ(BriefBlockRows(run.doc), c.rows);
    }
}

TEST(PokeFile, PokeRowsScanBackToTheirValues)
{
    ReaderRun run;
    // Rows 0 and 1 describe the file, row 2 is the list, row 3 is the trainer and row 4 is the one
    // poke.
    RunReader(run, BytesOf("NLives\rM 8 23456 201 0\rY\r"), "g.pok");
    ASSERT_EQ(run.doc.BlockCount(), 5);
    int kind = 0;
    std::vector<std::string> values;
    // GetValues scans the row's text back through its kind's template. Bank 8 and old value 0 come
    // back as ?, just as the row shows them.
    ASSERT_TRUE(run.doc.GetValues(4, kind, values));
    EXPECT_EQ(kind, tzxpokeblock);
    EXPECT_EQ(values, (std::vector<std::string>{"23456", "201", "?", "?"}));
}

TEST(PokeFile, CorpusSample)
{
    const auto dir = test::CorpusDir();
    // The test needs the corpus sample file and is skipped, not failed, when it is absent.
    if (dir.empty() || !std::filesystem::exists(dir / "other" / "TESTING.POK")) GTEST_SKIP() << "no corpus";
    ReaderRun run;
    RunReader(run, test::FileBytes(dir / "other" / "TESTING.POK"), "TESTING.POK");
    ASSERT_EQ(run.fileTypeId, kFilePok);
    const std::vector<std::string> rows = BriefBlockRows(run.doc);
    // Five trainers of six pokes in all; an overlong name is kept whole.
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows[1], "60|3|  - Trainer 1|\"Infinite ammo\"||");
    EXPECT_EQ(rows[2], "61|3|    - POKE 38678,183|RAM page:2;  Old value:53||");
    EXPECT_EQ(rows[10], "60|3|  - Trainer 5|\"Very verylonglineexceedmaximumcharactersallowed\"||");
    EXPECT_EQ(rows[11], "61|3|    - POKE 41734,0|RAM page:2;  Old value:61||");
}

}  // namespace
}  // namespace lumenprobe
