// The print action and the print preview, driven on the offscreen platform:
// what each page hands to the preview, the pages of a long listing, the
// settings' rules, and printing to a PDF file; and the options action.
#include <QAction>
#include <QDoubleSpinBox>
#include <QFile>
#include <QPrinter>
#include <QSettings>
#include <QSpinBox>
#include <QTest>

#include <memory>
#include <optional>

#include "PageTestBase.h"
#include "TestSupport.h"
#include "document/BlockTypes.h"
#include "ui/MainWindow.h"
#include "ui/PrintPreviewDialog.h"
#include "ui/SettingsStore.h"

using namespace lumenprobe;
using namespace lumenprobe::ui;
using lumenprobe::test::Header;
using lumenprobe::test::Le16;
using lumenprobe::test::operator+;
using lumenprobe::test::TapRecord;
using lumenprobe::test::Text;

namespace {

// Rows: file type, file info, the header, the program.
constexpr int kProgramRow = 3;

// Builds a tape with a header record (flag 0) and a data record (flag 255) that holds a BASIC
// program of `lines` lines, each one `PRINT "line n"`. The same length value is passed to Header
// twice.
Bytes LongProgramTape(unsigned lines)
{
    Bytes program;
    for (unsigned n = 1; n <= lines; ++n) {
        const Bytes body = Bytes{0xF5, '"'} + Text("line " + std::to_string(n)) + Bytes{'"', 0x0D};
        program = program + Bytes{std::uint8_t(n >> 8), std::uint8_t(n)} + Le16(unsigned(body.size())) + body;
    }
    return TapRecord(0, Header(0, "long", unsigned(program.size()), 0x8000, unsigned(program.size()))) +
           TapRecord(255, program);
}

PrintContent TextLines(int count)
{
    PrintContent content;
    content.mode = PrintMode::Text;
    for (int i = 0; i < count; ++i) content.lines.push_back("line " + std::to_string(i + 1));
    return content;
}

}  // namespace

class PrintPreviewTests : public lumenprobe::ui::PageTestBase {
    Q_OBJECT

private slots:
    void init() { OpenUserSettings()->clear(); }

    void printActionHandsThePagesContentToThePreview()
    {
        const QString file = Write(QStringLiteral("long.tap"), LongProgramTape(120));
        auto w = MakeWindow();
        std::optional<PrintContent> handed;
        // Replacing the preview runner stops any dialog from opening. It stores a copy of what the
        // Print action would hand over, so each page's content can be checked.
        w->runPrintPreview = [&handed](const PrintContent& content) { handed = content; };
        w->OpenFile(true, file, true, true);
        Select(*w, kProgramRow);
        // Print hands over whatever the current page shows, so the test picks the page before each
        // trigger.
        w->Pages()->setCurrentIndex(kPageText);
        QVERIFY(w->Action(ActionId::Print)->isEnabled());
        w->Action(ActionId::Print)->trigger();
        QVERIFY(handed);
        QCOMPARE(int(handed->mode), int(PrintMode::Text));
        QCOMPARE(handed->lines.size(), std::size_t(120));
        // The line number is right-aligned to four places, and the 0xF5 byte is listed as the
        // PRINT keyword.
        QCOMPARE(QString::fromStdString(handed->lines.front()), QStringLiteral("   1 PRINT \"line 1\""));

        // The Screen$ page prints the listing as rows of Spectrum characters.
        handed.reset();
        w->Pages()->setCurrentIndex(kPageScreen);
        w->Action(ActionId::Print)->trigger();
        QVERIFY(handed);
        QCOMPARE(int(handed->mode), int(PrintMode::Strips));
        // One strip for each of the 120 program lines.
        QCOMPARE(handed->strips.size(), std::size_t(120));
        QCOMPARE(handed->strips.front().width, 256);

        // The Byte view prints its dump as text that fits its widest line.
        handed.reset();
        w->Pages()->setCurrentIndex(kPageBytes);
        w->Action(ActionId::Print)->trigger();
        QVERIFY(handed);
        QVERIFY(handed->fitWidestLine);
        QVERIFY(!handed->lines.empty());
    }

    void longListingRunsOverPagesAndSettingsKeepTheirRules()
    {
        PrintSettings settings;
        // Content and settings go straight to the dialog. RenderNow lays out the pages at once
        // instead of waiting for the render timer.
        TPrintPreviewDialog dialog(TextLines(300), settings);
        dialog.RenderNow();
        const int pages = dialog.PageCount();
        // With 300 lines at the default settings, the test accepts any page count from 8 to 13,
        // not one exact number. The count is also printed if the check fails.
        QVERIFY2(pages >= 8 && pages <= 13, qPrintable(QString::number(pages)));
        QVERIFY(dialog.SizeStatus().startsWith(QStringLiteral("Page size: ")));
        QVERIFY(dialog.SizeStatus().endsWith(QStringLiteral("(%1 pages)").arg(pages)));
        QVERIFY(dialog.ContentStatus().startsWith(QStringLiteral("Width: ")));
        QVERIFY(dialog.Selector()->isEnabled());

        // A page count below 1 is taken as 1; every change waits for the timer.
        auto* across = dialog.findChild<QSpinBox*>(QStringLiteral("PagesAcross"));
        QVERIFY(across);
        // A value of 0 is raised to the spin box's minimum of 1. The change also starts the 500 ms
        // timer instead of rendering at once.
        across->setValue(0);
        QCOMPARE(across->value(), 1);
        QVERIFY(dialog.RenderTimer().isActive());
        QCOMPARE(dialog.RenderTimer().interval(), 500);

        // A smaller text height needs fewer pages.
        auto* height = dialog.findChild<QDoubleSpinBox*>(QStringLiteral("FontHeight"));
        QVERIFY(height);
        height->setValue(4.0);
        dialog.RenderNow();
        QVERIFY(dialog.PageCount() < pages);
        QVERIFY(!dialog.RenderTimer().isActive());
    }

    void printsToAPdfFile()
    {
        PrintContent content;
        content.mode = PrintMode::Image;
        // One 256 x 192 image in image mode fits on a single page.
        content.image = PixelImage(256, 192, MakeRgb(0, 0, 200));
        TPrintPreviewDialog dialog(content, PrintSettings());
        dialog.RenderNow();
        QCOMPARE(dialog.PageCount(), 1);
        QVERIFY(dialog.ContentStatus().startsWith(QStringLiteral("Image: 256 x 192")));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString pdf = files_.filePath(QStringLiteral("screen.pdf"));
        printer.setOutputFileName(pdf);
        QVERIFY(dialog.PrintTo(printer));
        QFile out(pdf);
        QVERIFY(out.open(QIODevice::ReadOnly));
        // A PDF file always starts with the bytes "%PDF". This proves PrintTo wrote a real PDF,
        // not an empty file.
        QCOMPARE(out.read(4), QByteArray("%PDF"));
    }

    // The options action: confirmed values are kept and the icon size shows
    // at once; a cancelled dialog changes nothing.
    void optionsActionKeepsConfirmedValues()
    {
        auto w = MakeWindow();
        w->runOptionsDialog = [](OptionValues& values) {
            values.iconScaling = 2;
            values.indentationWidth = 4;
            values.implodeTzxGroups = false;
            values.autoExpandValues = "49152";
            return true;
        };
        w->Action(ActionId::Options)->trigger();
        // An iconScaling of 2 is stored as the text "Large", and the toolbar icons become 32 x 32
        // at once.
        QCOMPARE(QString::fromStdString(w->CurrentSettings().Text("IconScaling")), QStringLiteral("Large"));
        QCOMPARE(w->CurrentSettings().Integer("IndentationWidth"), 4);
        QVERIFY(!w->CurrentSettings().Boolean("ImplodeTZXGroups"));
        QCOMPARE(QString::fromStdString(w->CurrentSettings().Text("AutoExpandValues")), QStringLiteral("49152"));
        QCOMPARE(w->iconSize(), QSize(32, 32));

        // Returning false acts as Cancel. The change to iconScaling made inside the lambda must
        // not reach the settings.
        w->runOptionsDialog = [](OptionValues& values) {
            values.iconScaling = 0;
            return false;
        };
        w->Action(ActionId::Options)->trigger();
        QCOMPARE(QString::fromStdString(w->CurrentSettings().Text("IconScaling")), QStringLiteral("Large"));
    }
};

// The factory the test runner calls to create this test object.
std::unique_ptr<QObject> MakePrintPreviewTests() { return std::make_unique<PrintPreviewTests>(); }

#include "PrintPreviewTests.moc"
