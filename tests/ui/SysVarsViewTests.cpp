// The "Sys vars" page, driven through the main window on the offscreen
// platform and compared with what the command-line tool prints.
#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "PageTestBase.h"
#include "TestSupport.h"
#include "document/BlockTypes.h"
#include "ui/FileWindow.h"
#include "ui/MainWindow.h"
#include "ui/SettingsStore.h"
#include "ui/SysVarsView.h"

using namespace lumenprobe;
using namespace lumenprobe::ui;
using lumenprobe::test::Filler;
using lumenprobe::test::Header;
using lumenprobe::test::TapRecord;
using lumenprobe::test::operator+;

namespace {

// A CODE block saved from 23296 with all 438 bytes of the system variables:
// after the two file rows come its header and the system variables row.
constexpr int kHeaderRow = 2, kSysVarsRow = 3;

// The poke helper writes bytes at a machine address by subtracting the block's start of 23296. For
// example, ERR NR at 23610 goes to index 314. Addresses must lie from 23296 to 23733 to stay
// inside the 438 bytes.
Bytes SysVarsTape()
{
    Bytes sysvars = Filler(438);
    const auto poke = [&sysvars](unsigned address, const Bytes& bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i) sysvars[address - 23296 + i] = bytes[i];
    };
    poke(23296, {0xF3, 0xAF});  // SWAP: DI, XOR A
    poke(23560, {'A'});         // LAST K
    poke(23566, {'"', 200});    // TVDATA
    poke(23610, {255});         // ERR NR
    poke(23611, {0x4C});        // FLAGS
    // FRAMES is read as a three-byte little-endian count: 1 + 2*256 + 3*65536 = 197121, the "TIME:
    // 197121" checked later.
    poke(23672, {1, 2, 3});     // FRAMES
    poke(23677, {10, 20});      // COORDS
    // The bytes 33, 24 are shown as "AT (24,33)", the second byte first.
    poke(23688, {33, 24});      // S POSN
    poke(23698, {0, 0, 1, 0, 0, 0x80, 0, 0, 0, 0});  // MEMBOT: 1 and 0.5
    // The memory map the split into rows follows: PROG, VARS, E LINE, UDG,
    // RAMTOP and P-RAMT of a 48K machine.
    poke(23635, {0xCB, 0x5C});
    // These are little-endian words. 0xCC, 0x5C is 0x5CCC = 23756, one past the PROG value 0x5CCB
    // = 23755 above it. E LINE follows at 23757.
    poke(23627, {0xCC, 0x5C});
    poke(23641, {0xCD, 0x5C});
    poke(23675, {0x58, 0xFF});
    poke(23730, {0x57, 0xFF});
    poke(23732, {0xFF, 0xFF});
    // The header gives a 438-byte block loaded at 23296. That exact length and address are what
    // make the block a system variables block.
    return TapRecord(0x00, Header(3, "sysvars", 438, 23296, 32768)) + TapRecord(0xFF, sysvars);
}

// Builds a block view with no file behind it, so ShowBlock can be tested directly. kind and
// viewKind are set to the same kind.
BlockView ViewOf(int kind, const Bytes& bytes)
{
    BlockView view;
    view.kind = view.viewKind = kind;
    view.bytes = bytes;
    return view;
}

}  // namespace

class SysVarsViewTests : public lumenprobe::ui::PageTestBase {
    Q_OBJECT

private:
    // What the command-line tool prints for the row.
    static QString CliSysVars(const QString& file, int row, bool hexadecimal)
    {
        QStringList settings;
        // The decimal case passes no setting, so it depends on the tool printing decimal by
        // default.
        if (hexadecimal) settings << QStringLiteral("SystemVariablesHexadecimal=1");
        return CliOutput(QStringLiteral("sysvars"), file, row, settings);
    }

    // The list as it shows: its cells row by row, TAB-separated.
    static QString Shown(const Tmainform& w)
    {
        // Joins the cells with TABs and ends each row with LF, so the text can be compared with
        // the tool's output as a whole. A missing item becomes an empty cell.
        const SysVarsView* list = w.SysVars();
        QString text;
        for (int r = 0; r < list->rowCount(); ++r) {
            for (int c = 0; c < list->columnCount(); ++c) {
                if (c) text += QLatin1Char('\t');
                if (const QTableWidgetItem* item = list->item(r, c)) text += item->text();
            }
            text += QLatin1Char('\n');
        }
        return text;
    }

    // The cell of the variable's row in a column.
    static QString Cell(const Tmainform& w, const QString& name, int column)
    {
        // Looks for the row whose column 2 (the description) matches the name. If none matches, it
        // returns a marker text, so the failed comparison names the missing variable.
        const SysVarsView* list = w.SysVars();
        for (int r = 0; r < list->rowCount(); ++r)
            if (list->item(r, 2) && list->item(r, 2)->text() == name) return list->item(r, column)->text();
        return QStringLiteral("(no row %1)").arg(name);
    }

private slots:
    // Clears the stored user settings before each test. Settings kept by one window would
    // otherwise reach the next.
    void init() { OpenUserSettings()->clear(); }

    void pageShowsWhatTheCommandLinePrints_data()
    {
        QTest::addColumn<bool>("hexadecimal");
        QTest::newRow("decimal") << false;
        QTest::newRow("hexadecimal") << true;
    }
    void pageShowsWhatTheCommandLinePrints()
    {
        QFETCH(bool, hexadecimal);
        // The setting is written before the window exists. The window reads it at start-up, and
        // the Hex action's check state must match it.
        OpenUserSettings()->setValue(QLatin1String(kSettingsGroup) + QStringLiteral("/SystemVariablesHexadecimal"),
                                     hexadecimal);
        const QString file = Write(QStringLiteral("sysvars.tap"), SysVarsTape());
        auto w = MakeWindow();
        QCOMPARE(w->Action(ActionId::Hex)->isChecked(), hexadecimal);
        w->OpenFile(true, file, true, true);
        Select(*w, kSysVarsRow);
        QCOMPARE(w->ActivePage(), int(kPageSysVars));
        QVERIFY(w->Action(ActionId::Hex)->isEnabled());
        // 102 rows for a full 438-byte block. The same count is checked again in the other tests.
        QCOMPARE(w->SysVars()->rowCount(), 102);
        const QString expected = CliSysVars(file, kSysVarsRow, hexadecimal);
        QVERIFY(!expected.isEmpty());
        QCOMPARE(Shown(*w), expected);

        const QHeaderView* header = w->SysVars()->horizontalHeader();
        const QStringList captions = {"Address:", "Size:", "Description:", "Value:"};
        for (int c = 0; c < captions.size(); ++c)
            QCOMPARE(w->SysVars()->horizontalHeaderItem(c)->text(), captions[c]);
        // The address column is 85 wide, and the value column at least 200.
        QCOMPARE(header->sectionSize(0), 85);
        QVERIFY(header->sectionSize(3) >= 200);
    }

    void hexadecimalActionRebuildsThePageAtOnce()
    {
        auto w = MakeWindow();
        w->OpenFile(true, Write(QStringLiteral("hex.tap"), SysVarsTape()), true, true);
        Select(*w, kSysVarsRow);
        // The default decimal form shows the address as 23610. SWAP is shown as a routine of 16
        // byte values.
        QCOMPARE(Cell(*w, QStringLiteral("ERR NR"), 0), QStringLiteral("23610"));
        QCOMPARE(Cell(*w, QStringLiteral("ERR NR"), 3), QStringLiteral("255"));
        QCOMPARE(Cell(*w, QStringLiteral("SWAP"), 3), QStringLiteral("ROUTINE: 243, 175") + QString(", 0").repeated(14));

        w->Action(ActionId::Hex)->trigger();
        QVERIFY(w->CurrentSettings().Boolean("SystemVariablesHexadecimal"));
        // 5C3A is 23610 in hexadecimal, and 255 becomes FF. Addresses and byte values are both
        // rebuilt as soon as the action fires.
        QCOMPARE(Cell(*w, QStringLiteral("ERR NR"), 0), QStringLiteral("5C3A"));
        QCOMPARE(Cell(*w, QStringLiteral("ERR NR"), 3), QStringLiteral("FF"));
        QCOMPARE(Cell(*w, QStringLiteral("SWAP"), 3), QStringLiteral("ROUTINE: F3, AF") + QString(", 00").repeated(14));
        // Formats that have no hexadecimal form stay as they were.
        QCOMPARE(Cell(*w, QStringLiteral("FRAMES"), 3), QStringLiteral("TIME: 197121"));
        // The FRAMES, S POSN and TVDATA checks expect the same text after the switch as the
        // decimal form would give, since these formats have no hexadecimal form.
        QCOMPARE(Cell(*w, QStringLiteral("S POSN"), 3), QStringLiteral("AT (24,33)"));
        QCOMPARE(Cell(*w, QStringLiteral("TVDATA"), 3), QStringLiteral("\"\"\",  CHR$ 200"));

        // The action toggles, so a second trigger goes back to decimal.
        w->Action(ActionId::Hex)->trigger();
        QCOMPARE(Cell(*w, QStringLiteral("ERR NR"), 0), QStringLiteral("23610"));
        QCOMPARE(Cell(*w, QStringLiteral("ERR NR"), 3), QStringLiteral("255"));
    }

    void otherBlocksLeaveThePageEmpty()
    {
        auto w = MakeWindow();
        w->OpenFile(true, Write(QStringLiteral("other.tap"), SysVarsTape()), true, true);
        Select(*w, kSysVarsRow);
        QCOMPARE(w->SysVars()->rowCount(), 102);

        // A header brings another page to front; back on this one the list is empty.
        Select(*w, kHeaderRow);
        QVERIFY(w->ActivePage() != int(kPageSysVars));
        // Shows the page by hand after a header row. The list must have been emptied, not kept
        // from the earlier row.
        w->Pages()->setCurrentIndex(kPageSysVars);
        QCOMPARE(w->SysVars()->rowCount(), 0);
        // Hex stays enabled on this page even when the list is empty.
        QVERIFY(w->Action(ActionId::Hex)->isEnabled());

        // A system variables block cut short shows nothing either.
        w->ShowBlock(ViewOf(sysvarblock, Filler(437)));
        // A block of 437 bytes, one short of 438, still brings this page to the front but shows no
        // rows.
        QCOMPARE(w->ActivePage(), int(kPageSysVars));
        QCOMPARE(w->SysVars()->rowCount(), 0);
        w->ShowBlock(ViewOf(sysvarblock, Filler(438)));
        QCOMPARE(w->SysVars()->rowCount(), 102);
        // ClearViews empties the list again.
        w->ClearViews();
        QCOMPARE(w->SysVars()->rowCount(), 0);
    }

    void theSystemVariablesOfATapedMemoryImage()
    {
        const QString tape = QString::fromStdString(
            (test::CorpusDir() / "tap" / "gen-bin2tap-snapshot-with-screen.tap").string());
        // The test is skipped when no corpus folder is set up or the tape is missing.
        if (test::CorpusDir().empty() || !QFile::exists(tape)) QSKIP("no corpus folder");
        auto w = MakeWindow();
        w->OpenFile(true, tape, true, true);
        // The loop does not stop at the first match, so the last system variables block on the
        // tape is the one tested.
        int row = -1;
        for (int i = 0; i < w->Document().BlockCount(); ++i)
            if (w->Document().GetKind(i) == sysvarblock) row = i;
        QVERIFY(row >= 0);
        Select(*w, row);
        QCOMPARE(w->ActivePage(), int(kPageSysVars));
        QCOMPARE(Shown(*w), CliSysVars(tape, row, false));
        // Switches to hexadecimal through the window's setter, not the action. The page must still
        // match the tool's hexadecimal output.
        w->SetHexadecimal(true);
        QCOMPARE(Shown(*w), CliSysVars(tape, row, true));
    }
};

// The factory the test runner calls to create this test object.
std::unique_ptr<QObject> MakeSysVarsViewTests() { return std::make_unique<SysVarsViewTests>(); }

#include "SysVarsViewTests.moc"
