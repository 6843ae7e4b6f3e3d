// The readers of BASIC texts and of header-and-data files: the blocks they
// add, and their messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TapeReaderTestSupport.h"
#include "document/BlockTypes.h"
#include "document/FileTypes.h"

namespace lumenprobe {
namespace {

using test::BriefBlockRows;
using test::DataOf;
using test::Header;
using test::operator+;
using test::ReaderRun;
using test::RunReader;
using test::Text;

TEST(BasText, CompilesToAHeaderAndADataBlock)
{
    ReaderRun run;
    RunReader(run, Text("auto 20\r\n10 CLS\r\n20 PRINT 1\r\nvar a: Num = 5\r\n"), "folder/program.bas");
    EXPECT_EQ(run.fileTypeId, kFileBas);
    EXPECT_EQ(run.messageCount, 0);
    // Two info rows come first, then the header and the data block of the compiled program.
    ASSERT_EQ(run.doc.BlockCount(), 4);
    EXPECT_EQ(run.doc.GetKind(0), commonfiletypeinfo);
    EXPECT_EQ(run.doc.GetKind(1), commonfileinfo);
    EXPECT_EQ(run.doc.GetKind(2), tapeprogramlineheader);
    EXPECT_EQ(run.doc.GetKind(3), standardblock);
    const Bytes program = {0, 10, 2, 0, 0xFB, 0x0D, 0, 20, 9, 0, 0xF5, '1', 0x0E, 0, 0, 1, 0, 0, 0x0D};
    const Bytes variables = {0x61, 0, 0, 5, 0, 0};
    // The 11-character file name is cut to ten characters. The 25 data bytes are 19 of program and
    // 6 of variables, the "auto 20" line gives 20, and the program length is 19.
    EXPECT_EQ(DataOf(run.doc, 2), Header(0, "program.ba", 25, 20, 19));
    EXPECT_EQ(DataOf(run.doc, 3), program + variables);

    // Without an auto line the program does not start itself; short names are padded.
    RunReader(run, Text("10 CLS"), "a.bas");
    ASSERT_EQ(run.doc.BlockCount(), 4);
    EXPECT_EQ(run.doc.GetKind(2), tapeprogramheader);
    // 32768 takes the place the auto line had.
    EXPECT_EQ(DataOf(run.doc, 2), Header(0, "a.bas", 6, 32768, 6));
}

TEST(BasText, NothingToCompileAddsNoBlocks)
{
    ReaderRun run;
    // An empty text, a comment with blank lines, and directives with no numbered line each leave
    // only the two info rows.
    for (const char* text : {"", "# only a comment\n\n", "check 1\n auto 10 \n"}) {
        RunReader(run, Text(text), "empty.bas");
        EXPECT_EQ(run.fileTypeId, kFileBas) << text;
        EXPECT_EQ(run.messageCount, 0) << text;
        EXPECT_EQ(run.doc.BlockCount(), 2) << text;
    }
}

TEST(BasText, FailuresLoadNothingAndSayWhy)
{
    // Two strings of 40000 bytes come to more than a 16-bit block length can count.
    const std::string big(40000, 'x');
    const struct {
        std::string text;
        const char* message;
    } cases[] = {
        {"20 CLS\n10 CLS", "Line number must be greater than 20 (10)!"},
        {"var a$: Str = \"" + big + "\"\nvar b$: Str = \"" + big + "\"", "BASIC/variables Data too big!"},
        // The tokenizer names the line, then the reader says it could not go on.
        {"10 PRINT \"" + std::string(50000, 'y') + "\"", "Error generating BASIC block!"},
    };
    ReaderRun run;
    for (const auto& c : cases) {
        RunReader(run, Text(c.text), "bad.bas");
        EXPECT_EQ(run.fileTypeId, kFileUnknown) << c.message;
        EXPECT_EQ(run.message, c.message);
    }
}

TEST(BasText, AStoredProgramBehindADiskHeaderIsReadAsIt)
{
    const Bytes program = {0, 10, 2, 0, 0xFB, 0x0D};
    Bytes disk = Text("PLUS3DOS") + Bytes{0x1A, 1, 0} + test::Le32(128 + 6) + Bytes{0, 6, 0, 10, 0, 6, 0};
    disk.resize(128);
    ReaderRun run;
    RunReader(run, disk + program, "SAVED.BAS");
    EXPECT_EQ(run.fileTypeId, kFileBas);
    ASSERT_EQ(run.doc.BlockCount(), 4);
    EXPECT_EQ(DataOf(run.doc, 2), Header(0, "SAVED.BAS", 6, 10, 6));
    EXPECT_EQ(DataOf(run.doc, 3), program);

    // The disk header promises 6 program bytes, but only 2 follow it.
    RunReader(run, disk + Bytes{0, 10}, "CUT.BAS");
    EXPECT_EQ(run.fileTypeId, kFileUnknown);
    EXPECT_EQ(run.message, "Unexpected end of file!");
}

TEST(BasinHeaderFiles, HeaderAndDataOrTheirMessage)
{
    // A CODE header for 4 bytes at 16384; each case adds its own data after it.
    const Bytes code = Header(3, "screen", 4, 16384, 32768);
    const Bytes array = Header(1, "numbers", 3, 0x8100, 32768);
    const struct {
        const char* name;
        Bytes bytes;
        std::vector<std::string> rows;  // empty: expect the message
        const char* message;
    } cases[] = {
        {"a.bsc", code + Bytes{1, 2, 3, 4},
         {"5|3|BYTES \"screen\" CODE 16384,4||17|", "18|4|  Standard data||4|"}, ""},
        // A program header is stored as it is, whatever its type.
        {"p.bsc", Header(0, "prog", 1, 32768, 1) + Bytes{0x0D},
         {"1|3|PROGR \"prog\"|Prog:1;  Vars:0|17|", "18|4|  Standard data||1|"}, ""},
        {"n.bsd", array + Bytes{1, 2, 3},
         {"3|3|DATA# \"numbers\"|a();  Len:3|17|", "18|4|  Standard data||3|"}, ""},
        {"short.bsc", Bytes(16), {}, "Unexpected end of file!"},
        {"code.bsd", code + Bytes{1, 2, 3, 4}, {}, "Missing array indicator in header!"},
        {"long.bsc", code + Bytes{1, 2, 3, 4, 5}, {}, "Unmatching data length!"},
        {"cut.bsc", code + Bytes{1}, {}, "Unmatching data length!"},
        // A header that promises data the file does not hold is no success.
        {"bare.bsc", code, {}, "Unmatching data length!"},
    };
    ReaderRun run;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunReader(run, c.bytes, c.name);
        // An empty rows list marks a case that must fail with its message.
        if (c.rows.empty()) {
            EXPECT_EQ(run.fileTypeId, kFileUnknown);
            EXPECT_EQ(run.message, c.message);
            continue;
        }
        // Success cases may load under different types, so only kFileUnknown is ruled out.
        EXPECT_NE(run.fileTypeId, kFileUnknown);
        EXPECT_EQ(run.messageCount, 0);
        EXPECT_EQ(BriefBlockRows(run.doc), c.rows);
    }
    // A header of no length and nothing after it is an empty file, not a broken one.
    RunReader(run, Header(3, "nothing", 0, 0, 0), "empty.bsc");
    EXPECT_EQ(run.fileTypeId, kFileBsc);
    EXPECT_EQ(run.doc.BlockCount(), 2);
}

}  // namespace
}  // namespace lumenprobe
