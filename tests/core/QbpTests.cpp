/*
 * Tests the QBP text picture format and its QBM map form through ParseQbp, QbpToBitmap, ParseQbm
 * and the two file readers. Small builders (Repeat, Qbp, Palette, Map) assemble picture texts as
 * strings. Lines splits each text into string views that the parse calls read, so a Lines must
 * outlive every call given its lines. Status tables pair each unusual or damaged text with the
 * status that parsing and bitmap conversion must return. Further tests check exact pixel colours,
 * how map elements are drawn into the base, the blocks the readers list, and that every prefix of
 * a map gets a status.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "TapeReaderTestSupport.h"
#include "document/BlockTypes.h"
#include "document/FileTypes.h"
#include "document/TextLines.h"
#include "screen/QbpFile.h"
#include "screen/QbpPicture.h"

namespace lumenprobe {
namespace {

using test::BriefRow;

// A text and its lines, which point into it.
struct Lines {
    // text is declared before lines, so it is built first and SplitLines sees the moved string; if
    // the members were reordered, the views would point into an empty or moved-from string.
    explicit Lines(std::string t) : text(std::move(t)), lines(SplitLines(text)) {}
    // A copy would keep views into the source's text, which dangle once that object is gone;
    // deleting the copy also leaves no implicit move, so each Lines is built in place.
    Lines(const Lines&) = delete;
    std::string text;
    std::vector<std::string_view> lines;
};

// Gives count copies of one line, e.g. Repeat("00", 3) gives three "00" lines; a count of zero
// gives an empty vector.
std::vector<std::string> Repeat(const std::string& line, int count) { return std::vector<std::string>(count, line); }

// Takes a by value so it can append b and return the joined list without touching the caller's
// vector.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A QBP text: identifier, pixel lines, attribute lines, then the palette.
std::string Qbp(const std::vector<std::string>& pixels, const std::vector<std::string>& attributes = {},
                const std::string& palette = "")
{
    // The identifier is followed by an empty line, and every later section starts after another
    // empty line.
    std::string text = "Quillerbright image\n\n";
    for (const auto& p : pixels) text += p + "\n";
    // The empty separator is written only when there are attribute lines, so Qbp(pixels) makes an
    // attribute-less picture.
    if (!attributes.empty()) text += "\n";
    for (const auto& a : attributes) text += a + "\n";
    // The palette gets its own separating empty line and a final newline, even when Palette ended
    // mid-line.
    if (!palette.empty()) text += "\n" + palette + "\n";
    return text;
}

// n palette bytes, entry k written as k in hexadecimal.
std::string Palette(int n)
{
    std::string text;
    for (int k = 0; k < n; ++k) {
        char hex[12];
        // "%X " writes uppercase hex with a trailing blank, e.g. k = 10 gives "A " and k = 63
        // gives "3F "; twelve chars hold any int.
        std::snprintf(hex, sizeof hex, "%X ", k);
        text += hex;
        // After each sixteenth entry a newline is added, so 64 entries make four full lines and 63
        // leave the last line one entry short.
        if (k % 16 == 15) text += "\n";  // a palette may take several lines
    }
    return text;
}

// 16 rows of 16 pixels with two attribute lines of two bytes, so one byte covers 8 pixels across
// and each attribute row covers 16 / 2 = 8 pixel rows.
const std::string k16x16 = Qbp(Repeat(std::string(16, '0'), 16), {"38 38", "38 38"});

TEST(QbpParse, StatusTable)
{
    const std::string forty(40, 'F');
    struct Case {
        const char* what;
        std::string text;
        int parseStatus;
        int bitmapStatus;
        // Rows per attribute line, e.g. 16 pixel rows over 2 attribute lines gives 8, and 2 rows
        // over 2 lines gives 1.
        int attributeHeight;  // when parsing succeeds
    } cases[] = {
        {"16 lines, 2 attribute lines", k16x16, 0, 0, 8},
        {"3 attribute lines", Qbp(Repeat(std::string(16, '0'), 16), {"38 38", "38 38", "38 38"}), 4, 4, 0},
        {"attribute bytes wider than pixels", Qbp(Repeat("00000000", 8), {"38 38"}), 4, 4, 0},
        {"runs of blanks between bytes", Qbp(Repeat("0000000000000000", 2), {"  38  38 ", "038 0038"}), 0, 0, 1},
        {"attribute 100h", Qbp(Repeat(std::string(16, '0'), 8), {"38 100"}), 7, 7, 0},
        {"40-digit attribute", Qbp(Repeat(std::string(16, '0'), 8), {"38 " + forty}), 7, 7, 0},
        {"bad attribute digit", Qbp(Repeat("00000000", 8), {"3G"}), 7, 7, 0},
        {"attribute lines of different counts",
         Qbp(Repeat(std::string(16, '0'), 2), {"38 38", "38"}), 7, 7, 0},
        {"two * each side", Qbp(Repeat("**0101**", 8), {"38"}), 0, 1, 8},
        {"one * then two", Qbp(Repeat("**0101**", 4) + std::vector<std::string>{"*01010**"}), 8, 8, 0},
        {"all-* rows around", Qbp({"********", "01010101", "********"}), 0, 1, 0},
        {"* inside the pixels", Qbp({"0101*101"}), 6, 6, 0},
        {"bad pixel character", Qbp({"01012101"}), 6, 6, 0},
        {"pixel line of another width", Qbp({"01010101", "0101010"}), 5, 5, 0},
        {"no identifier", "Quillerbright picture\n\n01010101\n", 3, 3, 0},
        {"extended identifier", "Quillerbright extended image\n\n00000000\n\n38\n", 0, 0, 1},
        {"attribute-less", Qbp(Repeat("01010101", 8)), 0, 1, 0},
        {"empty text", "", 0, 1, 0},
        {"palette of 64", Qbp(Repeat("00000000", 8), {"38"}, Palette(64)), 0, 0, 8},
        {"palette of 63", Qbp(Repeat("00000000", 8), {"38"}, Palette(63)), 10, 10, 0},
        {"palette of 65", Qbp(Repeat("00000000", 8), {"38"}, Palette(65)), 10, 10, 0},
        {"40-digit palette byte", Qbp(Repeat("00000000", 8), {"38"}, Palette(63) + forty), 10, 10, 0},
        // An empty line after the palette ends the picture; the rest is ignored.
        {"text after the palette", Qbp(Repeat("00000000", 8), {"38"}, Palette(64)) + "\nrubbish\n", 0, 0, 8},
        // Runs of empty lines and blanks around lines, CR LF and CR line ends.
        {"CR LF, CR and runs of empty lines",
         "  Quillerbright image \r\n\r\n\r\n\t00000000\r11111111\n\n\n38\r\n", 0, 0, 2},
    };
    // Each case runs both ParseQbp and QbpToBitmap on the same lines, because the two can
    // disagree: margins and missing attributes parse with 0 but convert with 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Kept in scope for both calls, since the views in text.lines point into its string.
        const Lines text(c.text);
        QbpPicture picture;
        EXPECT_EQ(ParseQbp(text.lines, picture), c.parseStatus);
        // The attribute height is checked only on success, as a failed parse leaves nothing
        // promised in picture.
        if (c.parseStatus == 0) {
            EXPECT_EQ(picture.attributeHeight, c.attributeHeight);
        }
        PixelImage image;
        // Starts at -1 so a successful conversion must write it, and the check on the next lines
        // cannot pass by chance.
        int height = -1;
        EXPECT_EQ(QbpToBitmap(text.lines, image, height), c.bitmapStatus);
        // On success the reported height matches the parser's attribute height; on failure the
        // image must be left empty.
        if (c.bitmapStatus == 0) {
            EXPECT_EQ(height, c.attributeHeight);
            EXPECT_FALSE(image.empty());
        } else {
            EXPECT_TRUE(image.empty());
        }
    }
}

TEST(QbpParse, KeepsMarginsAndBlankSeparatedBytes)
{
    // The all-* first row is one top margin row, the last two all-* rows make a bottom margin of
    // 2, and "**" on each side of "0110" gives left and right margins of 2, leaving a 4 x 2
    // bitmap.
    const Lines margins(Qbp({"********", "**0110**", "**1001**", "********", "********"}));
    QbpPicture picture;
    ASSERT_EQ(ParseQbp(margins.lines, picture), 0);
    EXPECT_EQ(picture.leftMargin, 2);
    EXPECT_EQ(picture.rightMargin, 2);
    EXPECT_EQ(picture.topMargin, 1);
    EXPECT_EQ(picture.bottomMargin, 2);
    // No attribute section follows the pixels, so the picture is marked attribute-less.
    EXPECT_TRUE(picture.attributeLess);
    ASSERT_EQ(picture.bitmap.width, 4);
    ASSERT_EQ(picture.bitmap.height, 2);
    // Ink holds the inner area row by row, one 0 or 1 per pixel: "0110" then "1001".
    EXPECT_EQ(picture.bitmap.ink, (std::vector<std::uint8_t>{0, 1, 1, 0, 1, 0, 0, 1}));

    // "38 39" and "38  39 " are the same bytes.
    const Lines one(Qbp(Repeat(std::string(16, '0'), 8), {"38 39"}));
    const Lines two(Qbp(Repeat(std::string(16, '0'), 8), {"38  39 "}));
    QbpPicture a, b;
    ASSERT_EQ(ParseQbp(one.lines, a), 0);
    ASSERT_EQ(ParseQbp(two.lines, b), 0);
    // Attributes are kept as raw bytes, one char per hex pair, so "38 39" becomes 0x38 then 0x39.
    EXPECT_EQ(a.attributes, "\x38\x39");
    EXPECT_EQ(b.attributes, a.attributes);

    // The conversion refuses what parsing accepted, with its message.
    PixelImage image;
    int height = 0;
    // The same text that ParseQbp accepted above is refused here, and the status maps to the
    // message below.
    const int status = QbpToBitmap(margins.lines, image, height);
    EXPECT_EQ(QbpStatusMessage(status), "Transparent QBP images are not allowed!");
}

TEST(QbpBitmap, DrawsAttributeColoursExactly)
{
    // 16 x 2 pixels, one attribute row per pixel row.
    const std::vector<std::string> pixels = {"1100000000000011", "0000000011111111"};
    // Two attribute lines for two pixel rows gives an attribute height of 1; each byte covers 8
    // pixels across.
    const std::vector<std::string> attributes = {
        "8A 47",  // flash, paper 1, ink 2 | bright, paper 0, ink 7
        "38 78",  // black on white | the same, bright
    };
    // The RGB values the default colour table is expected to give for these inks and papers, with
    // bright white at 252 and plain white at 200.
    const Rgb red = MakeRgb(220, 0, 0), blue = MakeRgb(0, 0, 160), brightWhite = MakeRgb(252, 252, 252),
              black = MakeRgb(0, 0, 0), white = MakeRgb(200, 200, 200);
    // Row 0: pixels 0 and 1 are ink under 8A (red) and the rest of that cell is paper (blue);
    // pixels 14 and 15 are ink under 47. Row 1: the left cell is paper of 38 and the right cell is
    // all ink of 78.
    const std::vector<Rgb> expected = {
        red,   red,   blue,  blue,  blue,  blue,  blue,  blue,         // flash never swaps
        black, black, black, black, black, black, brightWhite, brightWhite,
        white, white, white, white, white, white, white, white,
        black, black, black, black, black, black, black, black,        // bright black ink
    };
    const Lines text(Qbp(pixels, attributes));
    PixelImage image;
    int height = 0;
    // Zero-filled, so the comparison with the default table shows the call filled it in.
    ColourTable table{};
    ASSERT_EQ(QbpToBitmap(text.lines, image, height, &table), 0);
    ASSERT_EQ(image.width, 16);
    ASSERT_EQ(image.height, 2);
    // One attribute row per pixel row.
    EXPECT_EQ(height, 1);
    EXPECT_EQ(image.pixels, expected);
    // Without a palette the table handed back is the default one.
    EXPECT_EQ(table, DefaultColourTable());

    // With a palette (entry k = byte k) the table is the palette's, index by
    // group x 16 + ink and group x 16 + 8 + paper.
    const Lines withPalette(Qbp(pixels, attributes, Palette(64)));
    // image, height and table are reused; the call must overwrite all three.
    ASSERT_EQ(QbpToBitmap(withPalette.lines, image, height, &table), 0);
    // Palette(64) writes byte k as entry k, so each table entry is the ULA+ colour of its own
    // index.
    for (int k = 0; k < 64; ++k) EXPECT_EQ(table[std::size_t(k)], UlaPlusColour(std::uint8_t(k)));
    // 8A is 1000 1010: flash 1 and bright 0 make group 2, ink is the low three bits (2) and paper
    // the next three (1), giving 2 x 16 + 2 = 34 for ink and 2 x 16 + 8 + 1 = 41 for paper.
    EXPECT_EQ(image.at(0, 0), UlaPlusColour(32 + 2));       // 8A ink: group 2, ink 2
    EXPECT_EQ(image.at(2, 0), UlaPlusColour(32 + 8 + 1));   // 8A paper
    // 47 is 0100 0111: flash 0 and bright 1 make group 1, so ink 7 gives 16 + 7 = 23.
    EXPECT_EQ(image.at(15, 0), UlaPlusColour(16 + 7));      // 47 ink
    EXPECT_EQ(image.at(8, 0), UlaPlusColour(16 + 8 + 0));   // 47 paper
    EXPECT_EQ(image.at(0, 1), UlaPlusColour(8 + 7));        // 38 paper
    EXPECT_EQ(image.at(8, 1), UlaPlusColour(16 + 0));       // 78 ink
}

// ---- maps ----

// A map of a 24 x 16 base (H = 8, all paper) and one 8 x 8 element.
std::string Map(const std::string& positions, const std::string& element)
{
    // The base is 24 x 16 with two attribute lines of three bytes, so H = 16 / 2 = 8; Qbp ends in
    // a newline, so each section header starts its own line.
    return "[Base QBP picture]\n" + Qbp(Repeat(std::string(24, '0'), 16), {"38 38 38", "38 38 38"}) +
           "[Map positions]\n" + positions + "\n[Map QBP picture]\n" + element + "[End of file]\n";
}
// An 8 x 8 all-ink element with one attribute line, so its H is 8, matching the base.
const std::string kElement = Qbp(Repeat("11111111", 8), {"47"});

TEST(QbpMap, StatusTable)
{
    // A base section with no end marker, used to build texts with sections missing or out of
    // order.
    const std::string base = "[Base QBP picture]\n" + Qbp(Repeat(std::string(24, '0'), 16), {"38 38 38", "38 38 38"});
    struct Case {
        const char* what;
        std::string text;
        int status;
    } cases[] = {
        {"good map", Map("(0,0)", kElement), 0},
        {"lower-case headers, lines before the first", "junk\n[base qbp PICTURE]\n" + k16x16, 0},
        {"positions first", "[Map positions]\n(0,0)\n" + base, 32},
        {"element first", "[Map QBP picture]\n" + kElement, 32},
        {"two bases", base + base, 28},
        {"no base", "[End of file]\n" + base, 29},
        {"empty text", "", 29},
        {"unknown section", base + "[Palette]\n", 27},
        {"element without positions", base + "[Map QBP picture]\n" + kElement, 30},
        {"empty position list", base + "[Map positions]\nnone\n[Map QBP picture]\n" + kElement, 30},
        {"positions but no element", base + "[Map positions]\n(0,0)\n", 33},
        {"positions twice", base + "[Map positions]\n(0,0)\n[Map positions]\n(8,0)\n", 33},
        {"unclosed pair", Map("(0,0),(8,", kElement), 31},
        {"three numbers", Map("(0,0,8)", kElement), 31},
        {"not a number", Map("(0,x)", kElement), 31},
        {"40-digit position", Map("(0," + std::string(40, '8') + ")", kElement), 31},
        {"x not a multiple of 8", Map("(4,0)", kElement), 36},
        {"y not a multiple of H", Map("(0,4)", kElement), 36},
        {"negative", Map("(-8,0)", kElement), 36},
        {"past the right edge", Map("(24,0)", kElement), 36},
        {"past the bottom", Map("(0,16)", kElement), 36},
        {"near the int limit", Map("(2147483640,2147483640)", kElement), 36},
        {"transparent base", "[Base QBP picture]\n" + Qbp(Repeat("*0000000", 8), {"38"}), 1},
        {"attribute-less base", "[Base QBP picture]\n" + Qbp(Repeat("00000000", 8)), 1},
        {"base without identifier", "[Base QBP picture]\n00000000\n", 3},
        {"base palette of 2", "[Base QBP picture]\n" + Qbp({"00000000"}, {"38"}, "1 2"), 10},
        {"transparent element", Map("(0,0)", Qbp(Repeat("1111111*", 8), {"47"})), 14},
        {"element pixel error", Map("(0,0)", Qbp(Repeat("11112111", 8), {"47"})), 19},
        {"element palette of 63", Map("(0,0)", Qbp(Repeat("11111111", 8), {"47"}, Palette(63))), 23},
        {"element H of 4", Map("(0,0)", Qbp(Repeat("11111111", 8), {"47", "47"})), 34},
        {"element palette, base none", Map("(0,0)", Qbp(Repeat("11111111", 8), {"47"}, Palette(64))), 35},
        {"text after the end", Map("(0,0)", kElement) + "[Nonsense]\n", 0},
    };
    // Each case parses with no document, an element list and drawing on. In the cases here, base
    // errors return the picture codes (1, 3, 10) and element errors return those codes plus 13 (1
    // gives 14, 6 gives 19, 10 gives 23).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Lines text(c.text);
        QbpPicture picture;
        std::vector<Tmapelement> elements;
        EXPECT_EQ(ParseQbm(text.lines, picture, nullptr, &elements, true), c.status);
    }
    // Statuses 9 and 37 come from no case above; only their messages are checked.
    EXPECT_EQ(QbmStatusMessage(19), "Map element: Invalid pixel definition(s)!");
    EXPECT_EQ(QbmStatusMessage(9), "Invalid base image picture size!");
    EXPECT_EQ(QbmStatusMessage(35), "ULA+ palette does not match to base picture!");
    EXPECT_EQ(QbmStatusMessage(37), "Internal error!");
    // The picture status list has its own message for 13, which the readers report on a short
    // read.
    EXPECT_EQ(QbpStatusMessage(13), "File reading error!");
}

TEST(QbpMap, DrawsElementsIntoTheBase)
{
    // Two elements: a solid block at two places, then a checker over one of them.
    const std::string text = "[Base QBP picture]\n" + Qbp(Repeat(std::string(24, '0'), 16), {"38 38 38", "38 38 38"}) +
                             "[Map positions]\n( 8 , 8 ) (0,0)\n[Map QBP picture]\n" + kElement +
                             "[Map positions]\n(0,0)\n[Map QBP picture]\n" +
                             Qbp(Repeat("10101010", 4) + Repeat("01010101", 4), {"8A"});
    const Lines lines(text);
    QbpPicture base;
    std::vector<Tmapelement> elements;
    // Positions "( 8 , 8 ) (0,0)" show that blanks inside a pair and a blank between pairs are
    // accepted.
    ASSERT_EQ(ParseQbm(lines.lines, base, nullptr, &elements, true), 0);
    ASSERT_EQ(base.bitmap.width, 24);
    ASSERT_EQ(base.bitmap.height, 16);
    // Three attribute cells per row, two rows. The block sets cell 4 (second row, middle) to 47
    // through (8,8). It first sets cell 0 to 47 through (0,0), then the checker, drawn later at
    // (0,0), overwrites it with 8A.
    EXPECT_EQ(base.attributes, std::string("\x8A\x38\x38\x38\x47\x38", 6));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) {
            bool ink = false;
            // Rows 0 to 3 are "10101010", with ink at even x; rows 4 to 7 are "01010101", with ink
            // at odd x.
            if (x < 8 && y < 8) ink = (x + (y < 4 ? 0 : 1)) % 2 == 0;  // the checker, drawn last
            else if (x >= 8 && x < 16 && y >= 8) ink = true;          // the block at (8,8)
            EXPECT_EQ(base.bitmap.at(x, y), ink) << x << "," << y;
        }
    // One entry per element section, each with its own positions in the order they were written.
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(elements[0].positions, (std::vector<QbpPoint>{{8, 8}, {0, 0}}));
    EXPECT_EQ(elements[0].attributeHeight, 8);
    EXPECT_EQ(elements[0].attributes, "\x47");
    EXPECT_EQ(elements[1].bitmap.width, 8);
    EXPECT_EQ(elements[1].bitmap.height, 8);

    // Without drawing the base stays as written.
    ASSERT_EQ(ParseQbm(lines.lines, base, nullptr, nullptr, false), 0);
    EXPECT_EQ(base.attributes, std::string(6, '\x38'));
    EXPECT_EQ(std::count(base.bitmap.ink.begin(), base.bitmap.ink.end(), 1), 0);
}

// ---- readers ----

struct ReaderResult {
    TSpectrumFile doc;
    // -1 until a reader has run.
    int status = -1;
    // Each message the reader shows, in order, so tests can check both its text and that there was
    // only one.
    std::vector<std::string> messages;
};

// fileSize below zero means the byte count; a larger value makes the reader expect more bytes than
// it gets.
void RunQbmReader(ReaderResult& r, const std::string& text, int fileTypeId, std::int64_t fileSize = -1)
{
    const Bytes bytes(text.begin(), text.end());
    const Settings settings;
    LoadFeedback feedback;
    feedback.showMessages = true;
    feedback.showMessage = [&r](const std::string& m) { r.messages.push_back(m); };
    // The declared file size is passed apart from the bytes, which is how the short-read case is
    // made.
    ReaderContext context{r.doc, ByteReader(bytes), "", fileSize < 0 ? std::int64_t(bytes.size()) : fileSize,
                          "map",  fileTypeId,       settings, feedback, feedback.progress};
    // kFileQbm selects the map reader; any other id reads a plain QBP file.
    r.status = fileTypeId == kFileQbm ? ReadQbmFile(context) : ReadQbpFile(context);
}

std::string DataText(const TSpectrumFile& doc, int index)
{
    const auto data = doc.GetData(index);
    return std::string(data.begin(), data.end());
}

// Replaces each \n with \r\n and keeps every other char, including a lone \r.
std::string CrLf(const std::string& text)
{
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

TEST(QbpMapReader, ListsBaseThenPositionsAndElements)
{
    const std::string base = Qbp(Repeat(std::string(24, '0'), 16), {"38 38 38", "38 38 38"});
    // Blanks inside the pairs, text between them and a pair split over two
    // lines do not reach the row: it is written from the numbers.
    const std::string text = CrLf("[Base QBP picture]\n" + base + "[Map positions]\n( 0 ,0 ) and (16, 8\n)\n" +
                                  "[Map QBP picture]\n" + kElement);
    ReaderResult r;
    RunQbmReader(r, text, kFileQbm);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.messages.empty());
    // Two file description rows, then base, position list and element.
    ASSERT_EQ(r.doc.BlockCount(), 5);
    EXPECT_EQ(r.doc.GetKind(0), commonfiletypeinfo);
    EXPECT_EQ(r.doc.GetKind(1), commonfileinfo);
    const std::string baseText = CrLf(base), elementText = CrLf(kElement);
    // Picture rows carry their section's text as read, CR LF included, so their sizes are those of
    // the CR LF texts. The position row is rebuilt from the numbers and has no data.
    const std::vector<std::string> expected = {
        "64|3|  Picture data|\"QBP-picture\";  Type:QBP|" + std::to_string(baseText.size()) + "|",
        "287|4|map position list|(0,0),(16,8)||",
        "64|5|  Picture data|\"QBP-picture\";  Type:QBP|" + std::to_string(elementText.size()) + "|",
    };
    for (int i = 0; i < 3; ++i) EXPECT_EQ(BriefRow(r.doc, i + 2), expected[std::size_t(i)]);
    EXPECT_EQ(DataText(r.doc, 2), baseText);
    EXPECT_EQ(DataText(r.doc, 4), elementText);
    EXPECT_TRUE(r.doc.GetData(3).empty());

    // A failing element: its message, and the base block stays listed.
    ReaderResult bad;
    // x = 4 is not a multiple of 8, so the map fails with status 36.
    RunQbmReader(bad, Map("(4,0)", kElement), kFileQbm);
    EXPECT_EQ(bad.status, 36);
    EXPECT_EQ(bad.messages, std::vector<std::string>{"Bad map element position!"});
    // Only the description rows and the base are listed; the failing position list and element add
    // no rows.
    ASSERT_EQ(bad.doc.BlockCount(), 3);
    EXPECT_EQ(bad.doc.GetKind(2), tzxpictureblock);
}

TEST(QbpReader, KeepsTheWholeTextUnparsed)
{
    const std::string text = "not a picture at all\r\n";
    ReaderResult r;
    RunQbmReader(r, text, kFileQbp);
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.doc.BlockCount(), 3);
    // The plain QBP reader does not parse; the 22 is the text's size, 20 chars plus CR LF.
    EXPECT_EQ(BriefRow(r.doc, 2), "64|3|  Picture data|\"QBP-picture\";  Type:QBP|22|");
    EXPECT_EQ(DataText(r.doc, 2), text);

    // Fewer bytes than the file's size.
    for (int type : {kFileQbp, kFileQbm}) {
        ReaderResult shortRead;
        // The declared size is one byte more than the stream holds, so both readers return status
        // 13 with its message.
        RunQbmReader(shortRead, text, type, std::int64_t(text.size()) + 1);
        EXPECT_EQ(shortRead.status, 13);
        EXPECT_EQ(shortRead.messages, std::vector<std::string>{"File reading error!"});
    }
}

// Every prefix of a map and of a picture: a status from the tables, never a
// crash (the sanitizers watch the reads).
TEST(QbpDamaged, EveryPrefixGivesAStatus)
{
    // The base has a 64-entry palette and the element none; the whole map still parses, unlike an
    // element palette over a base without one (status 35).
    const std::string map = "[Base QBP picture]\r\n" + CrLf(Qbp(Repeat(std::string(24, '0'), 16),
                                                                  {"38 38 38", "38 38 38"}, Palette(64))) +
                            "[Map positions]\r\n(8,8),(0,0)\r\n[Map QBP picture]\r\n" + CrLf(kElement) +
                            "[End of file]\r\n";
    // n runs up to the full size, so the empty text and the complete map are both included.
    for (std::size_t n = 0; n <= map.size(); ++n) {
        const Lines text(map.substr(0, n));
        QbpPicture base;
        std::vector<Tmapelement> elements;
        TSpectrumFile doc;
        // Unlike the status table, a document is passed here, so the block-writing paths also see
        // the cut texts.
        const int status = ParseQbm(text.lines, base, &doc, &elements, true);
        // Any non-zero status must be one of the listed codes, shown by its having a message.
        EXPECT_TRUE(status == 0 || !QbmStatusMessage(status).empty()) << n << ": " << status;
        PixelImage image;
        int height = 0;
        const int bitmapStatus = QbpToBitmap(text.lines, image, height);
        EXPECT_TRUE(bitmapStatus == 0 || !QbpStatusMessage(bitmapStatus).empty()) << n;
    }
    // The whole map parses; a cut inside the last pair is an invalid list.
    const Lines whole(map), cut(map.substr(0, map.find("(0,0)") + 3));
    QbpPicture base;
    EXPECT_EQ(ParseQbm(whole.lines, base, nullptr, nullptr, true), 0);
    EXPECT_EQ(ParseQbm(cut.lines, base, nullptr, nullptr, true), 31);
}

}  // namespace
}  // namespace lumenprobe
