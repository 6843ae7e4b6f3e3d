// Printouts written to PDF files and looked at as poppler renders them: ink
// where text and pictures belong, white margins, the pages a long listing
// takes. Skips when poppler's pdftoppm or pdfinfo is not installed.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "print/PdfPrint.h"

namespace lumenprobe {
namespace {

constexpr int kDpi = 50;  // A4 is 413 x 585 pixels; 1.5 cm is about 30

int Px(double cm) { return int(cm / 2.54 * kDpi); }

bool IsWhite(QRgb c) { return qRed(c) > 235 && qGreen(c) > 235 && qBlue(c) > 235; }
bool IsRed(QRgb c) { return qRed(c) > 150 && qGreen(c) < 90 && qBlue(c) < 90; }
bool IsBlue(QRgb c) { return qBlue(c) > 120 && qRed(c) < 90 && qGreen(c) < 90; }

// Pixels that are not white inside [x0, x1) x [y0, y1).
int InkIn(const QImage& page, int x0, int y0, int x1, int y1)
{
    int ink = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, page.height()); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, page.width()); ++x)
            if (!IsWhite(page.pixel(x, y))) ++ink;
    return ink;
}

class PrintPdf : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable("pdftoppm").isEmpty() || QStandardPaths::findExecutable("pdfinfo").isEmpty())
            GTEST_SKIP() << "pdftoppm and pdfinfo (poppler-utils) are needed";
        ASSERT_TRUE(dir_.isValid());
    }

    QString Print(const PrintContent& content, const PrintSettings& settings = {}, const QString& name = "out.pdf")
    {
        const QString path = dir_.filePath(name);
        QString error;
        EXPECT_TRUE(PrintToPdf(content, settings, path, &error)) << error.toStdString();
        return path;
    }

    static int PageCount(const QString& pdf)
    {
        QProcess info;
        info.start("pdfinfo", {pdf});
        info.waitForFinished(60000);
        for (const QString& line : QString::fromLatin1(info.readAllStandardOutput()).split('\n'))
            if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
        return -1;
    }

    std::vector<QImage> Render(const QString& pdf)
    {
        const QString prefix = dir_.filePath(QFileInfo(pdf).baseName());
        QProcess render;
        render.start("pdftoppm", {"-r", QString::number(kDpi), "-png", pdf, prefix});
        render.waitForFinished(60000);
        std::vector<QImage> pages;
        const QStringList files =
            QDir(dir_.path()).entryList({QFileInfo(pdf).baseName() + "-*.png"}, QDir::Files, QDir::Name);
        for (const QString& file : files) pages.push_back(QImage(dir_.filePath(file)).convertToFormat(QImage::Format_RGB32));
        return pages;
    }

    QTemporaryDir dir_;
};

PrintContent Text(std::vector<std::string> lines, bool fit = false)
{
    PrintContent content;
    content.mode = PrintMode::Text;
    content.lines = std::move(lines);
    content.fitWidestLine = fit;
    content.fontName = "DejaVu Sans";
    return content;
}

// Left half red, right half blue.
PrintContent Screen()
{
    PrintContent content;
    content.mode = PrintMode::Image;
    content.image = PixelImage(256, 192, MakeRgb(0, 0, 200));
    for (int y = 0; y < 192; ++y)
        for (int x = 0; x < 128; ++x) content.image.at(x, y) = MakeRgb(220, 0, 0);
    return content;
}

TEST_F(PrintPdf, ListingStartsAtTheTopLeftBorder)
{
    const QString pdf = Print(Text({"10 PRINT \"HELLO\"", "20 GO TO 10"}));
    ASSERT_EQ(PageCount(pdf), 1);
    const auto pages = Render(pdf);
    ASSERT_EQ(pages.size(), 1u);
    const QImage& page = pages[0];
    const int border = Px(1.5);
    // The first line's glyphs, 8 mm high, just inside the borders.
    EXPECT_GT(InkIn(page, border, border, border + Px(6), border + Px(0.9)), 20);
    // Two lines only: nothing below 3 cm under the border, nothing in the margins.
    EXPECT_EQ(InkIn(page, 0, border + Px(3), page.width(), page.height()), 0);
    EXPECT_EQ(InkIn(page, 0, 0, border - 2, page.height()), 0);
    EXPECT_EQ(InkIn(page, 0, 0, page.width(), border - 2), 0);
}

TEST_F(PrintPdf, LongListingTakesSeveralPages)
{
    std::vector<std::string> lines;
    for (int i = 1; i <= 200; ++i) lines.push_back(std::to_string(i * 10) + " PRINT " + std::to_string(i));
    // 8 mm lines in 26.7 cm: at most 33 a page, fewer with the font's leading.
    const int pages = PageCount(Print(Text(lines)));
    EXPECT_GE(pages, 7);
    EXPECT_LE(pages, 9);

    PrintSettings limited;
    limited.maxPages = 3;
    EXPECT_EQ(PageCount(Print(Text(lines), limited, "limited.pdf")), 3);
    PrintSettings firstOnly;
    firstOnly.previewAllPages = false;
    EXPECT_EQ(PageCount(Print(Text(lines), firstOnly, "first.pdf")), 1);
}

TEST_F(PrintPdf, DumpShrinksToItsWidestLine)
{
    // A disassembly-like dump of 120-character lines, far wider than 18 cm at 8 mm.
    std::vector<std::string> lines;
    for (int i = 0; i < 20; ++i)
        lines.push_back("8000    3E 01    LD A,01h" + std::string(80, ' ') + "; comment " + std::to_string(i) + "xxxxxxxx");
    const QString pdf = Print(Text(lines, true));
    ASSERT_EQ(PageCount(pdf), 1);
    const auto pages = Render(pdf);
    ASSERT_EQ(pages.size(), 1u);
    const QImage& page = pages[0];
    const int border = Px(1.5), right = page.width() - border;
    // Unwrapped: each line's end sits near the right border, nothing outside.
    EXPECT_GT(InkIn(page, right - Px(4), border, right, border + Px(3)), 10);
    EXPECT_EQ(InkIn(page, right + 2, 0, page.width(), page.height()), 0);
    // Twenty small lines, not 40 wrapped large ones: the lower half is empty.
    EXPECT_EQ(InkIn(page, 0, page.height() / 2, page.width(), page.height()), 0);
}

TEST_F(PrintPdf, ScreenFillsThePrintoutWidth)
{
    const QString pdf = Print(Screen());
    const auto pages = Render(pdf);
    ASSERT_EQ(pages.size(), 1u);
    const QImage& page = pages[0];
    // 18 x 13.5 cm from the top-left border.
    const int left = Px(1.5), top = Px(1.5), width = Px(18), height = Px(13.5);
    EXPECT_TRUE(IsRed(page.pixel(left + width / 4, top + height / 2)));
    EXPECT_TRUE(IsBlue(page.pixel(left + width * 3 / 4, top + height / 2)));
    EXPECT_TRUE(IsRed(page.pixel(left + 3, top + 3)));
    EXPECT_TRUE(IsBlue(page.pixel(left + width - 3, top + height - 3)));
    EXPECT_EQ(InkIn(page, 0, top + height + 3, page.width(), page.height()), 0);
    EXPECT_EQ(InkIn(page, 0, 0, left - 2, page.height()), 0);
    EXPECT_EQ(InkIn(page, left + width + 3, 0, page.width(), page.height()), 0);
}

TEST_F(PrintPdf, TwoPagesAcrossSplitTheScreen)
{
    PrintSettings settings;
    settings.pagesAcross = 2;
    settings.proportional = false;
    settings.rowByRow = false;  // the same order with one page down
    const QString pdf = Print(Screen(), settings);
    const auto pages = Render(pdf);
    ASSERT_EQ(pages.size(), 2u);
    const int left = Px(1.5), top = Px(1.5), width = Px(18), height = Px(26.7);
    for (int x : {left + 3, left + width / 2, left + width - 3}) {
        EXPECT_TRUE(IsRed(pages[0].pixel(x, top + height / 2))) << x;
        EXPECT_TRUE(IsBlue(pages[1].pixel(x, top + height / 2))) << x;
    }
    EXPECT_EQ(InkIn(pages[0], 0, 0, left - 2, pages[0].height()), 0);
    EXPECT_EQ(InkIn(pages[1], left + width + 3, 0, pages[1].width(), pages[1].height()), 0);
}

TEST_F(PrintPdf, StripsStackFromTheTop)
{
    PrintContent content;
    content.mode = PrintMode::Strips;
    const std::string redPaper(32, char(0x10));  // paper 2, ink 0
    for (int i = 0; i < 3; ++i) content.strips.push_back(ListingStrip(std::string(32, ' '), redPaper, false, true, 0));
    const auto pages = Render(Print(content));
    ASSERT_EQ(pages.size(), 1u);
    const QImage& page = pages[0];
    // Three rows of 18 x 0.5625 cm.
    const int left = Px(1.5), top = Px(1.5), bottom = top + Px(3 * 0.5625);
    EXPECT_TRUE(IsRed(page.pixel(left + Px(9), top + 3)));
    EXPECT_TRUE(IsRed(page.pixel(left + Px(9), bottom - 3)));
    EXPECT_EQ(InkIn(page, 0, bottom + 3, page.width(), page.height()), 0);
}

TEST_F(PrintPdf, FailuresAreReported)
{
    QString error;
    PrintContent empty;
    empty.mode = PrintMode::Image;
    EXPECT_FALSE(PrintToPdf(empty, {}, dir_.filePath("empty.pdf"), &error));
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    EXPECT_FALSE(PrintToPdf(Screen(), {}, dir_.filePath("missing/dir/out.pdf"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(PrintToPdf(Screen(), {}, dir_.filePath("a5.pdf"), &error, "A5"));
    EXPECT_TRUE(PrintToPdf(Screen(), {}, dir_.filePath("letter.pdf"), &error, "Letter"));
}

}  // namespace
}  // namespace lumenprobe
