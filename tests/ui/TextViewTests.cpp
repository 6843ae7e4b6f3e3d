// The "Text view" page and the listings of the "Screen$" page, driven through
// the main window on the offscreen platform.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QProgressBar>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <memory>

#include "PageTestBase.h"
#include "TestSupport.h"
#include "document/BlockTypes.h"
#include "ui/FileWindow.h"
#include "ui/MainWindow.h"
#include "ui/ScreenView.h"
#include "ui/SettingsStore.h"
#include "ui/TextView.h"
#include "views/TextPage.h"

using namespace lumenprobe;
using namespace lumenprobe::ui;
using lumenprobe::test::Header;
using lumenprobe::test::Le16;
using lumenprobe::test::TapRecord;
using lumenprobe::test::operator+;

namespace {

// One program line: number (big-endian), length, body and ENTER.
Bytes ProgramLine(unsigned number, const Bytes& body)
{
    // The line number is big-endian, and the Le16 length counts the body plus ENTER. For example,
    // ProgramLine(10, {EA, 'h', 'i'}) gives 00 0A 04 00 EA 68 69 0D.
    return Bytes{std::uint8_t(number >> 8), std::uint8_t(number)} + Le16(unsigned(body.size() + 1)) + body +
           Bytes{0x0D};
}

// 10 REM hi / 20 PRINT "£";1: BORDER 1 (with its hidden number) / 30 PLAY "a"
// (a UDG in 48K BASIC), then the variables x = 5 and the end marker.
Bytes Program()
{
    return ProgramLine(10, {0xEA, 'h', 'i'}) +
           ProgramLine(20, {0xF5, '"', 0x60, '"', ';', '1', 0x0E, 0, 0, 1, 0, 0, ':', 0xE7, '1', 0x0E, 0, 0, 1, 0, 0}) +
           ProgramLine(30, {0xA4, '"', 'a', '"'});
}
// The variables area: a name byte, five value bytes, then the 0x80 end marker.
const Bytes kVariables = {'x', 0, 0, 5, 0, 0, 0x80};

// Rows after the two file description rows: the header, the program and its
// variables.
constexpr int kProgramRow = 3, kVariablesRow = 4;

Bytes ProgramTape()
{
    const Bytes program = Program();
    const Bytes data = program + kVariables;
    // The header is given the full data length, and last the program length alone. This is how the
    // variables are split into their own row.
    return TapRecord(0x00, Header(0, "prog", unsigned(data.size()), 10, unsigned(program.size()))) +
           TapRecord(0xFF, data);
}

// A program of `count` one-row lines ("  10 REM a" ...).
Bytes RemLines(int count)
{
    // Line numbers 10, 20, 30 and so on. Each line is a REM with one character.
    Bytes program;
    for (int i = 1; i <= count; ++i) program = program + ProgramLine(unsigned(i * 10), {0xEA, 'a'});
    return program;
}

// Builds a block view with no file behind it, so ShowBlock can be tested directly.
BlockView ViewOf(int kind, const Bytes& bytes)
{
    BlockView view;
    view.kind = view.viewKind = kind;
    view.bytes = bytes;
    return view;
}

// Reads the Rgb value as a QRgb, so formats can be compared with the page builder's colours.
QColor ToQColor(Rgb colour) { return QColor(QRgb(colour)); }

}  // namespace

class TextViewTests : public lumenprobe::ui::PageTestBase {
    Q_OBJECT

private:
    static bool Enabled(Tmainform& w, ActionId id) { return w.Action(id)->isEnabled(); }

    // What the command-line tool prints for the row with these settings.
    static QString CliText(const QString& file, int row, const QStringList& settings)
    {
        // The tool's text command for the row, with each setting passed as --set.
        return CliOutput(QStringLiteral("text"), file, row, settings);
    }

    // The control's plain text. Lines are joined with LF, and there is no newline after the last
    // line.
    static QString ShownText(Tmainform& w) { return w.TextEdit()->toPlainText(); }

    // Every character of the control carries the format its attribute byte
    // asks for, line by line as the page builder made them.
    static void VerifyFormats(Tmainform& w)
    {
        // Rebuilds the page with the same builder and settings the window uses. The control is
        // then checked against it line by line and character by character.
        const TextPageContent page = BuildTextPage(w.CurrentView(), w.CurrentSettings());
        const QPalette palette = QApplication::palette(w.TextEdit());
        // The colours come from the application palette for the widget, not the widget's own
        // palette, which the listing may have changed.
        const Rgb windowText = palette.color(QPalette::Text).rgb(), window = palette.color(QPalette::Base).rgb();
        QCOMPARE(w.TextEdit()->palette().color(QPalette::Base),
                 ToQColor(ListingBackground(page.colourMode, window)));
        QTextBlock block = w.TextEdit()->document()->begin();
        for (std::size_t i = 0; i < page.lines.size(); ++i, block = block.next()) {
            QVERIFY(block.isValid());
            // Lines are byte strings, read as Latin-1 so each byte becomes one character.
            QCOMPARE(block.text(), QString::fromLatin1(page.lines[i].data(), qsizetype(page.lines[i].size())));
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                const QTextCharFormat f = fragment.charFormat();
                for (int c = fragment.position(); c < fragment.position() + fragment.length(); ++c) {
                    // The position in the document minus the block's start gives the column, which
                    // picks the attribute byte for that character.
                    const auto column = std::size_t(c - block.position());
                    const TextFormat want =
                        AttributeFormat(std::uint8_t(page.attributes[i][column]), page.colourMode, windowText, window);
                    QCOMPARE(f.foreground().color(), ToQColor(want.text));
                    QCOMPARE(f.background().color(), ToQColor(want.background));
                    QCOMPARE(f.fontWeight() == QFont::Bold, want.bold);
                    QCOMPARE(f.fontItalic(), want.italic);
                    QCOMPARE(f.fontUnderline(), want.underline);
                }
            }
        }
        QVERIFY(!block.isValid());
    }

    // A key as the user presses it: to the widget with the focus.
    static void Press(Tmainform& w, Qt::Key key)
    {
        // Sends the key to the widget with the focus, or to the window if nothing has focus. This
        // tests the key routing a user would get.
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &w, key);
    }

private slots:
    // Clears the stored user settings before each test, so each window starts from the defaults.
    void init() { OpenUserSettings()->clear(); }

    void textViewShowsWhatTheCommandLinePrints_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::newRow("defaults") << QStringList{};
        QTest::newRow("plain 128K, structured, indented, highlighted")
            << QStringList{"BASinListing=0", "BasicTokenType=2", "BasicStructuredListing=1",
                           "BasicIndentedListing=1", "TextEditSyntaxHighlightEnabled=1", "BasicRemLines=0"};
        QTest::newRow("Spectrum colours") << QStringList{"TextEditColoursEnabled=1", "IndentationWidth=3"};
    }
    void textViewShowsWhatTheCommandLinePrints()
    {
        QFETCH(QStringList, settings);
        {
            // The store lives only inside this block. Its destructor writes the values out before
            // the window opens and reads them.
            const std::unique_ptr<QSettings> store = OpenUserSettings();
            for (const QString& s : settings)
                store->setValue(QLatin1String(kSettingsGroup) + QLatin1Char('/') + s.section(QLatin1Char('='), 0, 0),
                                s.section(QLatin1Char('='), 1));
        }
        const QString file = Write(QStringLiteral("prog.tap"), ProgramTape());
        auto w = MakeWindow();
        w->OpenFile(true, file, true, true);
        // The Text page is chosen first, so selecting a row builds its listing there.
        w->Pages()->setCurrentIndex(kPageText);
        for (int row : {kProgramRow, kVariablesRow}) {
            Select(*w, row);
            QCOMPARE(w->ActivePage(), int(kPageText));
            QString expected = CliText(file, row, settings);
            QVERIFY(expected.endsWith(QLatin1Char('\n')));
            // The tool ends its output with a newline, which the control does not show.
            expected.chop(1);
            QCOMPARE(ShownText(*w), expected);
            VerifyFormats(*w);
            QVERIFY(Enabled(*w, ActionId::Print));
            // The progress bar must be hidden once the listing is complete.
            QVERIFY(w->TextProgressBar()->isHidden());
        }
    }

    void listingOptionsRelistAtOnce()
    {
        auto w = MakeWindow();
        w->OpenFile(true, Write("options.tap", ProgramTape()), true, true);
        w->Pages()->setCurrentIndex(kPageText);
        Select(*w, kProgramRow);
        for (ActionId id : {ActionId::Token48, ActionId::Token128, ActionId::TokenBeta3, ActionId::TokenBeta4,
                            ActionId::Rem, ActionId::Line0, ActionId::Structured, ActionId::Indentation,
                            ActionId::BASinListing, ActionId::TextEditColours, ActionId::TextEditSyntaxHighlight,
                            ActionId::EditFont, ActionId::EditCopyText, ActionId::Print})
            QVERIFY2(Enabled(*w, id), qPrintable(w->Action(id)->objectName()));

        // With the default tokens, byte 0xA4 is not listed as PLAY. Choosing the 128K tokens must
        // relist at once and show it.
        QVERIFY(!ShownText(*w).contains(QLatin1String("PLAY")));
        w->Action(ActionId::Token128)->trigger();
        QVERIFY(ShownText(*w).contains(QLatin1String("30 PLAY \"a\"")));
        // Turning the REM option off relists without the REM line.
        w->Action(ActionId::Rem)->trigger();
        QVERIFY(!ShownText(*w).contains(QLatin1String("REM")));

        // Colours and syntax highlighting exclude each other; each change relists.
        w->Action(ActionId::TextEditColours)->trigger();
        VerifyFormats(*w);
        // Turning highlighting on turns colours off, both in the action and in the stored setting.
        // The reverse is checked next.
        w->Action(ActionId::TextEditSyntaxHighlight)->trigger();
        QVERIFY(!w->Action(ActionId::TextEditColours)->isChecked());
        QVERIFY(!w->CurrentSettings().Boolean("TextEditColoursEnabled"));
        VerifyFormats(*w);
        w->Action(ActionId::TextEditColours)->trigger();
        QVERIFY(!w->Action(ActionId::TextEditSyntaxHighlight)->isChecked());
        QVERIFY(!w->CurrentSettings().Boolean("TextEditSyntaxHighlightEnabled"));
        VerifyFormats(*w);
        // A third trigger turns colours off as well. With both off, the formats must fall back to
        // the window's colours.
        w->Action(ActionId::TextEditColours)->trigger();  // both off: the window's colours
        VerifyFormats(*w);

        // The font reaches the shown text without a new listing.
        const QTextDocument* shown = w->TextEdit()->document();
        // The font size changes the existing document, with no new listing, and is stored as
        // BasicFontSize.
        w->SetFontSize(17);
        QCOMPARE(w->TextEdit()->document(), shown);
        QCOMPARE(shown->defaultFont().pointSize(), 17);
        QCOMPARE(w->CurrentSettings().Integer("BasicFontSize"), 17);

        // Copy takes the selection only.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        // With nothing selected, Copy leaves the clipboard as it was.
        w->Action(ActionId::EditCopyText)->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
        w->TextEdit()->selectAll();
        w->Action(ActionId::EditCopyText)->trigger();
        QCOMPARE(QApplication::clipboard()->text(), ShownText(*w));
    }

    void otherBlocksInTheTextView()
    {
        auto w = MakeWindow();
        w->OpenFile(true, Write("vars.tap", ProgramTape()), true, true);
        w->Pages()->setCurrentIndex(kPageText);

        // Variables: only the style actions.
        Select(*w, kVariablesRow);
        // A variables row disables the token, REM, line and layout actions. Only the style actions
        // stay enabled.
        for (ActionId id : {ActionId::Token48, ActionId::Token128, ActionId::Rem, ActionId::Line0,
                            ActionId::Structured, ActionId::Indentation})
            QVERIFY(!Enabled(*w, id));
        for (ActionId id : {ActionId::BASinListing, ActionId::TextEditColours, ActionId::TextEditSyntaxHighlight})
            QVERIFY(Enabled(*w, id));

        // A text keeps its blank lines.
        w->ShowBlock(ViewOf(tzxasciiblock, {'o', 'n', 'e', 13, 13, 't', 'w', 'o'}));
        // Each byte 13 ends a line, so two in a row keep an empty line between "one" and "two".
        QCOMPARE(ShownText(*w), QStringLiteral("one\n\ntwo"));

        // A screen empties the view, back in the window's colours.
        w->SetTextColours(true);
        // Colours are turned on and a program is shown first. This proves the screen block that
        // follows clears both the text and the background.
        w->ShowBlock(ViewOf(programblock, Program()));
        QVERIFY(!ShownText(*w).isEmpty());
        // A screen block of 6144 zero bytes and 768 attribute bytes of 56. It brings another page
        // to the front, so the test returns to the Text page to inspect it.
        w->ShowBlock(ViewOf(screensblock, Bytes(6144, 0) + Bytes(768, 56)));
        w->Pages()->setCurrentIndex(kPageText);
        QVERIFY(ShownText(*w).isEmpty());
        QCOMPARE(w->TextEdit()->palette().color(QPalette::Base),
                 QApplication::palette(w->TextEdit()).color(QPalette::Base));
        // Only the font action stays enabled. Print, Copy and the listing actions are disabled.
        QVERIFY(Enabled(*w, ActionId::EditFont));
        for (ActionId id : {ActionId::Print, ActionId::EditCopyText, ActionId::Token48, ActionId::BASinListing})
            QVERIFY(!Enabled(*w, id));
    }

    void screenListingScrollsOnlyWhenLongerThanTheScreen()
    {
        auto w = MakeWindow();
        QScrollBar* bar = w->Screen()->ScrollBar();

        // A program shown with no page chosen opens the Screen page. There, 24 rows fill the
        // screen exactly, so the scroll bar stays hidden.
        w->ShowBlock(ViewOf(programblock, RemLines(24)));
        QCOMPARE(w->ActivePage(), int(kPageScreen));
        QCOMPARE(w->Listing().TotalRows(), 24);
        QVERIFY(bar->isHidden());
        QVERIFY(Enabled(*w, ActionId::Print));
        QVERIFY(Enabled(*w, ActionId::Token128));
        const auto whole = w->CurrentScreen().bytes;
        // With 24 rows there is nothing to scroll. Down leaves the first row at 1 and the screen
        // bytes unchanged.
        Press(*w, Qt::Key_Down);
        QCOMPARE(w->ListingFirstRow(), 1);
        QVERIFY(w->CurrentScreen().bytes == whole);

        w->ShowBlock(ViewOf(programblock, RemLines(25)));
        // 25 rows on a 24-row screen allow first rows 1 to 2, so the bar runs from 1 to 2 with a
        // page step of 24.
        QCOMPARE(w->Listing().HighestFirstRow(), 2);
        QVERIFY(!bar->isHidden());
        QCOMPARE(bar->minimum(), 1);
        QCOMPARE(bar->maximum(), 2);
        QCOMPARE(bar->pageStep(), 24);
        QCOMPARE(bar->value(), 1);
        const auto top = w->CurrentScreen().bytes;
        // The bitmap is read only after an idle pass. This lets the later pixel checks see the
        // redrawn screen.
        w->IdlePass();
        const auto topPixels = w->Screen()->Bitmap().pixels;

        // Up at the first row and Down at the last change nothing.
        Press(*w, Qt::Key_Up);
        QCOMPARE(w->ListingFirstRow(), 1);
        QVERIFY(w->CurrentScreen().bytes == top);
        Press(*w, Qt::Key_Down);
        QCOMPARE(w->ListingFirstRow(), 2);
        QCOMPARE(bar->value(), 2);
        const auto bottom = w->CurrentScreen().bytes;
        QVERIFY(bottom != top);
        QVERIFY(w->Screen()->Bitmap().pixels != topPixels);
        // Down at the last possible first row changes nothing.
        Press(*w, Qt::Key_Down);
        QCOMPARE(w->ListingFirstRow(), 2);
        QVERIFY(w->CurrentScreen().bytes == bottom);

        // The scroll bar moves the listing and shows it at once.
        bar->setValue(1);
        // Moving the bar sets the first row and redraws at once. The bytes and pixels match the
        // top view again.
        QCOMPARE(w->ListingFirstRow(), 1);
        QVERIFY(w->CurrentScreen().bytes == top);
        QVERIFY(w->Screen()->Bitmap().pixels == topPixels);

        // A new listing starts at its top; another page leaves the keys alone.
        Press(*w, Qt::Key_Down);
        // Changing the tokens builds a new listing, which starts again at row 1.
        w->Action(ActionId::Token128)->trigger();
        QCOMPARE(w->ListingFirstRow(), 1);
        w->Pages()->setCurrentIndex(kPageBytes);
        // On the Bytes page, Down no longer scrolls the listing.
        Press(*w, Qt::Key_Down);
        QCOMPARE(w->ListingFirstRow(), 1);
    }

    void udgSheetNeedsAllItsBytes()
    {
        auto w = MakeWindow();
        // 168 bytes fill the whole sheet. It is shown on the Screen page and can be printed, with
        // no scroll bar.
        w->ShowBlock(ViewOf(udgblock, Bytes(168, 0xFF)));
        QCOMPARE(w->ActivePage(), int(kPageScreen));
        QVERIFY(Enabled(*w, ActionId::Print));
        QVERIFY(w->Screen()->ScrollBar()->isHidden());

        // 160 bytes, eight short, disable Print. The test expects a blank screen: 6144 zero bytes,
        // then 768 attribute bytes of 56.
        w->ShowBlock(ViewOf(udgblock, Bytes(160, 0xFF)));
        QVERIFY(!Enabled(*w, ActionId::Print));
        const auto& screen = w->CurrentScreen().bytes;
        QVERIFY(std::all_of(screen.begin(), screen.begin() + 6144, [](auto b) { return b == 0; }));
        QVERIFY(std::all_of(screen.begin() + 6144, screen.begin() + 6912, [](auto b) { return b == 56; }));
    }
};

// The factory the test runner calls to create this test object.
std::unique_ptr<QObject> MakeTextViewTests() { return std::make_unique<TextViewTests>(); }

#include "TextViewTests.moc"
