// The "Block info" page, driven through the main window on the offscreen
// platform and compared with what the command-line tool prints.
#include <QHeaderView>
#include <QSettings>
#include <QTest>

#include <memory>

#include "PageTestBase.h"
#include "TestSupport.h"
#include "document/BlockTypes.h"
#include "ui/BlockInfoView.h"
#include "ui/FileWindow.h"
#include "ui/MainWindow.h"
#include "ui/SettingsStore.h"

using namespace lumenprobe;
using namespace lumenprobe::ui;
using lumenprobe::test::Filler;
using lumenprobe::test::Header;
using lumenprobe::test::Le16;
using lumenprobe::test::Le24;
using lumenprobe::test::TapRecord;
using lumenprobe::test::Text;
using lumenprobe::test::operator+;

namespace {

// A tape record as a TZX block holds it: flag, body and checksum.
Bytes Record(std::uint8_t flag, const Bytes& body)
{
    const Bytes record = TapRecord(flag, body);
    return Bytes(record.begin() + 2, record.end());
}

// After the file type, file info and version rows: a CODE header (row 3),
// its body loaded by a turbo block (row 4, the turbo timings row 5) and a
// group, which becomes a meta block (row 6).
constexpr int kTurboHeaderRow = 3, kTurboTimingsRow = 5, kMetaRow = 6;

Bytes TurboTape()
{
    const Bytes header = Record(0x00, Header(3, "turbo", 4, 32768, 32768));
    const Bytes body = Record(0xFF, {1, 2, 3, 4});
    const Bytes program = Record(0x00, Header(0, "prog", 2, 10, 2));
    return Text("ZXTape!") + Bytes{0x1A, 1, 20}                                            // version 1.20
           + Bytes{0x10} + Le16(1000) + Le16(unsigned(header.size())) + header             // standard speed
           + Bytes{0x11} + Le16(2168) + Le16(667) + Le16(735) + Le16(855) + Le16(1710)     // turbo: pilot, syncs, bits
           + Le16(3223) + Bytes{8} + Le16(500) + Le24(unsigned(body.size())) + body        // tone, last bits, pause
           + Bytes{0x21, 5} + Text("Group")                                                // group start
           + Bytes{0x10} + Le16(900) + Le16(unsigned(program.size())) + program            // inside the group
           + Bytes{0x22};                                                                  // group end
}

// A 48K snapshot (version 1, uncompressed): the register rows 3 to 5 and
// the program counter row 6 follow the file type, file info and version rows.
Bytes Snapshot()
{
    const Bytes header = Bytes{0x1F, 0xA4} + Le16(0x5678) + Le16(0xDEF0)          // A, F, BC, HL
                         + Le16(0x8000) + Le16(0xFF00)                           // PC, SP
                         + Bytes{0x3F, 0x12, 0x02}                               // I, R, border 1, not compressed
                         + Le16(0x9ABC) + Le16(0x1111) + Le16(0x2222) + Le16(0x3333)  // DE, BC', DE', HL'
                         + Bytes{0x44, 0x55} + Le16(0x6666) + Le16(0x7777)           // A', F', IY, IX
                         + Bytes{1, 1, 1};                                            // IFF1, IFF2, IM 1
    return header + Filler(49152);
}

}  // namespace

class BlockInfoViewTests : public lumenprobe::ui::PageTestBase {
    Q_OBJECT

private:
    static void ShowInfoOf(Tmainform& w, int row)
    {
        Select(w, row);
        w.Pages()->setCurrentIndex(kPageBlockInfo);
    }

private slots:
    void init() { OpenUserSettings()->clear(); }

    void listIsWhatTheCommandLinePrints_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("row");
        QTest::newRow("file info") << "tape.tzx" << 1;
        QTest::newRow("tape header") << "tape.tzx" << kTurboHeaderRow;
        QTest::newRow("turbo body") << "tape.tzx" << 4;
        QTest::newRow("turbo timings") << "tape.tzx" << kTurboTimingsRow;
        QTest::newRow("meta block") << "tape.tzx" << kMetaRow;
        QTest::newRow("registers") << "regs.z80" << 3;
        QTest::newRow("alternate registers") << "regs.z80" << 4;
        QTest::newRow("program counter") << "regs.z80" << 6;
    }
    void listIsWhatTheCommandLinePrints()
    {
        QFETCH(QString, name);
        QFETCH(int, row);
        const QString file = Write(name, name.endsWith(QLatin1String(".tzx")) ? TurboTape() : Snapshot());
        auto w = MakeWindow();
        w->OpenFile(true, file, true, true);
        ShowInfoOf(*w, row);
        QCOMPARE(w->ActivePage(), int(kPageBlockInfo));
        const QString expected = CliOutput(QStringLiteral("info"), file, row, {});
        QVERIFY(expected.startsWith(QLatin1String("Block name:\t")));
        QCOMPARE(w->InfoList()->Text(), expected);
    }

    void entriesShowCaptionsAndTheKindsIcon()
    {
        auto w = MakeWindow();
        w->OpenFile(true, Write(QStringLiteral("icons.tzx"), TurboTape()), true, true);
        ShowInfoOf(*w, kTurboTimingsRow);
        const BlockInfoView* list = w->InfoList();
        QCOMPARE(list->objectName(), QStringLiteral("blockinfo_ListView"));
        QCOMPARE(list->horizontalHeaderItem(0)->text(), QStringLiteral("Parameter:"));
        QCOMPARE(list->horizontalHeaderItem(1)->text(), QStringLiteral("Value:"));
        QCOMPARE(list->horizontalHeader()->sectionSize(0), 180);
        QVERIFY(list->horizontalHeader()->sectionSize(1) >= 200);
        QCOMPARE(list->rowCount(), 9);
        // The name loses its indentation and dash and shows the kind's icon;
        // the parameters show none.
        QCOMPARE(list->item(0, 0)->text(), QStringLiteral("Block name:"));
        QCOMPARE(list->item(0, 1)->text(), QStringLiteral("Turbo data addition"));
        QCOMPARE(list->item(0, 0)->data(Qt::UserRole).toInt(), int(tzxturbodata));
        QVERIFY(!list->item(0, 0)->icon().isNull());
        QCOMPARE(list->item(1, 0)->text(), QStringLiteral("Pilot pulse length:"));
        QCOMPARE(list->item(1, 1)->text(), QStringLiteral("2168"));
        QCOMPARE(list->item(1, 0)->data(Qt::UserRole).toInt(), -1);
        QCOMPARE(list->item(8, 0)->text(), QStringLiteral("Pause after block:"));
    }

    void metaBlocksComeToFrontWithTheBlocksInside()
    {
        auto w = MakeWindow();
        w->OpenFile(true, Write(QStringLiteral("meta.tzx"), TurboTape()), true, true);
        Select(*w, kMetaRow);
        QCOMPARE(w->ActivePage(), int(kPageBlockInfo));
        const QString text = w->InfoList()->Text();
        QVERIFY(text.contains(QLatin1String("\nCount of sub-blocks:\t3\n---------- Block 1\t\nBlock name:\tGroup Start\n")));
        QVERIFY(text.contains(QLatin1String("\nBlock name:\tPROGR \"prog\" LINE 10\nProg:\t2\nVars:\t0\n")));

        // The page follows the selection while it is in front, and empties
        // when nothing is selected.
        ShowInfoOf(*w, kTurboHeaderRow);
        QCOMPARE(w->InfoList()->item(0, 1)->text(), QStringLiteral("BYTES \"turbo\" CODE 32768"));
        Select(*w, -1);
        QCOMPARE(w->ActivePage(), int(kPageBlockInfo));
        QCOMPARE(w->InfoList()->rowCount(), 0);
    }
};

std::unique_ptr<QObject> MakeBlockInfoViewTests() { return std::make_unique<BlockInfoViewTests>(); }

#include "BlockInfoViewTests.moc"
