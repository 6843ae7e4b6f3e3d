// The "Byte view" page, driven through the main window on the offscreen
// platform: its copy equals what the command-line tool prints, its columns
// follow the column count, its origin is the Debug view's, and a long block
// shows at once.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QSettings>
#include <QTest>

#include <memory>

#include "PageTestBase.h"
#include "TestSupport.h"
#include "document/BlockTypes.h"
#include "ui/ByteView.h"
#include "ui/FileWindow.h"
#include "ui/MainWindow.h"
#include "ui/SettingsStore.h"

using namespace lumenprobe;
using namespace lumenprobe::ui;
using lumenprobe::test::Filler;
using lumenprobe::test::Header;
using lumenprobe::test::TapRecord;
using lumenprobe::test::operator+;

namespace {

// After the two file rows: a CODE header and its 21 bytes at 32768.
constexpr int kCodeRow = 3;

// Builds a tape of two records: a header record (flag 0x00) for a block of type 3 named "code"
// with its length and 32768 twice, then the data record (flag 0xFF) with the bytes themselves.
Bytes CodeTape()
{
    Bytes code = {0x41, 0x7F, 0xA9, 0x05, 0x20, 0x7E, 0x1F, 0xFF, 0x30, 0x7A};  // "A", DEL, ...
    // Ten bytes twice plus one gives 21 bytes, a count that none of the tested column counts
    // divides (21 = 5×4+1 = 2×8+5 = 12+9 = 16+5), so the last row is always partly filled.
    code = code + code + Bytes{0x7B};
    return TapRecord(0x00, Header(3, "code", unsigned(code.size()), 32768, 32768)) + TapRecord(0xFF, code);
}

// Sets kind and viewKind to the same value, so ShowBlock gets a block built in memory with no file
// row behind it.
BlockView ViewOf(int kind, Bytes bytes)
{
    BlockView view;
    view.kind = view.viewKind = kind;
    view.bytes = std::move(bytes);
    return view;
}

}  // namespace

class ByteViewTests : public lumenprobe::ui::PageTestBase {
    Q_OBJECT

private:
    // The cells of a row as the list shows them, TAB-separated.
    static QString ShownRow(const Tmainform& w, int row)
    {
        // Reads each cell's display text through the model, so the comparison sees exactly what
        // the list renders.
        const QAbstractItemModel* model = w.HexEdit()->model();
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c) cells << model->index(row, c).data().toString();
        return cells.join(QLatin1Char('\t'));
    }

    static QString FirstAddress(const Tmainform& w) { return w.HexEdit()->model()->index(0, 0).data().toString(); }

    // Types into an address field as the user does and leaves it with Enter.
    static void TypeAddress(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        // Select all and then Backspace empties the field whatever it held; the page only takes
        // the value on Return.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

private slots:
    // Clears the stored user settings, so a value stored by an earlier test does not reach the
    // next window.
    void init() { OpenUserSettings()->clear(); }

    // Four column counts times two number bases give eight rows, named like "12 hex".
    void copyIsWhatTheCommandLinePrints_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("hexadecimal");
        for (int columns : {4, 8, 12, 16})
            for (bool hexadecimal : {false, true})
                QTest::addRow("%d %s", columns, hexadecimal ? "hex" : "decimal") << columns << hexadecimal;
    }
    void copyIsWhatTheCommandLinePrints()
    {
        QFETCH(int, columns);
        QFETCH(bool, hexadecimal);
        const QString file = Write(QStringLiteral("code.tap"), CodeTape());
        auto w = MakeWindow();
        // Columns and base are set before the file opens, so the first listing already uses them.
        w->SetByteViewColumns(columns);
        w->SetHexadecimal(hexadecimal);
        w->OpenFile(true, file, true, true);
        Select(*w, kCodeRow);
        QCOMPARE(w->ActivePage(), int(kPageBytes));
        QVERIFY(w->Action(ActionId::CopyHexDebugEdit)->isEnabled());
        // The tool gets the same column count and base through settings overrides, so both sides
        // format alike.
        const QString expected =
            CliOutput(QStringLiteral("bytes"), file, kCodeRow,
                      {QStringLiteral("ByteViewColumns=%1").arg(columns),
                       QStringLiteral("SystemVariablesHexadecimal=%1").arg(hexadecimal ? 1 : 0)});
        // Without this check, a tool that failed and printed nothing would make the two
        // comparisons below meaningless.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(Copied(*w), expected);

        // The list shows the same cells, without the copy's padding.
        const QStringList lines = expected.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(w->HexEdit()->model()->rowCount(), int(lines.size()));
        // Two extra columns: the address column in front and the text column at the end.
        QCOMPARE(w->HexEdit()->model()->columnCount(), columns + 2);
        for (int r = 0; r < lines.size(); ++r) {
            QStringList cells = lines[r].split(QLatin1Char('\t'));
            // Every cell but the last is trimmed; the text cell is compared as it stands, since a
            // byte such as 0x20 in this code may appear as a space within it.
            for (int c = 0; c + 1 < cells.size(); ++c) cells[c] = cells[c].trimmed();
            QCOMPARE(ShownRow(*w, r), cells.join(QLatin1Char('\t')));
        }
    }

    void columnsFollowTheCountAndTheFont()
    {
        auto w = MakeWindow();
        w->OpenFile(true, Write(QStringLiteral("columns.tap"), CodeTape()), true, true);
        Select(*w, kCodeRow);
        const ByteView* view = w->HexEdit();
        QCOMPARE(view->objectName(), QStringLiteral("hexedit"));
        // Checks headers, widths, alignment and the enabled state of the column actions for one
        // column count.
        auto check = [&](int columns) {
            const QAbstractItemModel* model = view->model();
            QCOMPARE(model->columnCount(), columns + 2);
            QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Address:"));
            for (int k = 0; k < columns; ++k)
                QCOMPARE(model->headerData(k + 1, Qt::Horizontal).toString(), QStringLiteral("+%1").arg(k));
            QCOMPARE(model->headerData(columns + 1, Qt::Horizontal).toString(), QStringLiteral("Text view:"));
            const int letter = view->fontMetrics().horizontalAdvance(QLatin1Char('W'));
            // Widths come from the width of "W" plus 8: eight letters for the address, three for a
            // byte, and at least ten for the text. With a 7-pixel letter at 4 columns that gives
            // 64, 29 and 78.
            QCOMPARE(view->columnWidth(0), 8 * letter + 8);
            QCOMPARE(view->columnWidth(1), 3 * letter + 8);
            QCOMPARE(view->columnWidth(columns + 1), std::max(columns, 10) * letter + 8);
            QCOMPARE(model->data(model->index(0, 1), Qt::TextAlignmentRole).toInt() & Qt::AlignRight, int(Qt::AlignRight));
            QCOMPARE(model->data(model->index(0, columns + 1), Qt::TextAlignmentRole).toInt() & Qt::AlignLeft,
                     int(Qt::AlignLeft));
            // Column counts run from 4 to 16 in steps of 4, so Less is off at 4 and More is off at
            // 16.
            QCOMPARE(w->Action(ActionId::HexEditLessColumns)->isEnabled(), columns > 4);
            QCOMPARE(w->Action(ActionId::HexEditMoreColumns)->isEnabled(), columns < 16);
        };
        check(8);
        // From the default of 8, two steps up reach 16 and three steps down reach 4.
        w->Action(ActionId::HexEditMoreColumns)->trigger();
        check(12);
        w->Action(ActionId::HexEditMoreColumns)->trigger();
        check(16);
        for (int columns : {12, 8, 4}) {
            w->Action(ActionId::HexEditLessColumns)->trigger();
            check(columns);
        }
        // A larger icon scaling sets a larger font; the columns grow with it.
        const int before = view->columnWidth(0);
        // The widths are worked out again from the larger font's metrics; check(4) then confirms
        // the same formulas against the new letter width.
        w->SetIconScaling(QStringLiteral("Large"));
        QVERIFY(view->columnWidth(0) > before);
        check(4);
    }

    void originIsTheBlocksAddressAndSharedWithTheDebugView()
    {
        const QString file = Write(QStringLiteral("origin.tap"), CodeTape());
        auto w = MakeWindow();
        w->OpenFile(true, file, true, true);
        Select(*w, kCodeRow);
        QCOMPARE(w->AddressEdit()->text(), QStringLiteral("32768"));
        QCOMPARE(FirstAddress(*w), QStringLiteral("32768"));

        // Typing in either field writes the other, empties Start and Stop,
        // and Enter shows the page at the new origin.
        auto* start = w->findChild<QLineEdit*>(QStringLiteral("debug_start"));
        // Start is given a value here, so the test can show that typing in the address field
        // empties it.
        start->setText(QStringLiteral("32770"));
        TypeAddress(w->AddressEdit(), QStringLiteral("16384"));
        QCOMPARE(w->OriginEdit()->text(), QStringLiteral("16384"));
        QVERIFY(start->text().isEmpty());
        QCOMPARE(FirstAddress(*w), QStringLiteral("16384"));
        TypeAddress(w->OriginEdit(), QStringLiteral("100"));
        QCOMPARE(w->AddressEdit()->text(), QStringLiteral("100"));
        QCOMPARE(FirstAddress(*w), QStringLiteral("100"));

        // The hexadecimal switch rewrites the field and the page.
        w->Action(ActionId::Hex)->trigger();
        // 100 is 0x64; the field pads it to four digits, while the list shows it without padding.
        QCOMPARE(w->AddressEdit()->text(), QStringLiteral("0064"));
        QCOMPARE(FirstAddress(*w), QStringLiteral("64"));
        TypeAddress(w->AddressEdit(), QStringLiteral("fffa"));
        // From 0xFFFA, row 2 starts at 0xFFFA + 16 = 0x1000A, which needs five digits, so every
        // address in the list is widened to five, 0FFFA included.
        QCOMPARE(FirstAddress(*w), QStringLiteral("0FFFA"));
        QCOMPARE(w->HexEdit()->model()->index(2, 0).data().toString(), QStringLiteral("1000A"));
        // The copy is the command-line tool's with that origin.
        QProcess cli;
        // The tool uses its default column count, which is also the window's, because the settings
        // were cleared.
        cli.start(QStringLiteral(LUMENPROBE_CLI),
                  {QStringLiteral("bytes"), file, QStringLiteral("--row"), QString::number(kCodeRow),
                   QStringLiteral("--origin"), QStringLiteral("0xFFFA"), QStringLiteral("--set"),
                   QStringLiteral("SystemVariablesHexadecimal=1")});
        QVERIFY(cli.waitForFinished(30000));
        QCOMPARE(Copied(*w), QString::fromUtf8(cli.readAllStandardOutput()));

        // Nothing, or what is no address, leaves the origin unset: the first
        // byte is at 0.
        for (const QString& text : {QString(), QStringLiteral("10000"), QStringLiteral("x1")}) {
            TypeAddress(w->AddressEdit(), text);
            QCOMPARE(FirstAddress(*w), QStringLiteral("00"));
        }
        // Selecting the block again takes its address back.
        Select(*w, kCodeRow);
        // Hexadecimal is still on, so the block's 32768 comes back as 8000.
        QCOMPARE(w->AddressEdit()->text(), QStringLiteral("8000"));
        QCOMPARE(FirstAddress(*w), QStringLiteral("8000"));
    }

    void aBlockOf128KShowsAtOnce()
    {
        auto w = MakeWindow();
        w->Pages()->setCurrentIndex(kPageBytes);
        // 131072 bytes at the default 8 columns make 16384 rows. The last row starts at 131064 and
        // is shown in decimal because the settings were cleared.
        Bytes big = Filler(128 * 1024, 0x2E);
        big.back() = 'Z';
        w->ShowBlock(ViewOf(mcodeblock, big));
        QCOMPARE(w->ActivePage(), int(kPageBytes));
        ByteView* view = w->HexEdit();
        const QAbstractItemModel* model = view->model();
        QCOMPARE(model->rowCount(), 16384);
        QCOMPARE(model->index(16383, 0).data().toString(), QStringLiteral("131064"));
        // Column 8 holds the block's last byte, 'Z', shown as its decimal value 90.
        QCOMPARE(model->index(16383, 8).data().toString(), QStringLiteral("90"));
        QCOMPARE(model->index(16383, 9).data().toString(), QStringLiteral(".......Z"));
        view->scrollToBottom();
        // After scrolling to the bottom, the top visible row is past 16000, so every row is
        // reachable at once.
        QVERIFY(view->rowAt(0) > 16000);

        // A block without bytes shows no rows and offers no copy.
        w->ShowBlock(ViewOf(mcodeblock, {}));
        w->Pages()->setCurrentIndex(kPageBytes);
        QCOMPARE(model->rowCount(), 0);
        QVERIFY(!w->Action(ActionId::CopyHexDebugEdit)->isEnabled());
        QVERIFY(!w->Action(ActionId::Print)->isEnabled());
    }
};

// Hands the test object to the runner that executes the UI test classes.
std::unique_ptr<QObject> MakeByteViewTests() { return std::make_unique<ByteViewTests>(); }

#include "ByteViewTests.moc"
