// The "Debug view" page, driven through the main window on the offscreen
// platform: its copy equals what the command-line tool prints for the same
// block, fields and settings; the Org, Start and Stop fields follow their
// rules as the user types; and the list shows what the rows hold.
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
#include "ui/DebugView.h"
#include "ui/FileWindow.h"
#include "ui/MainWindow.h"
#include "ui/SettingsStore.h"

using namespace lumenprobe;
using namespace lumenprobe::ui;
using lumenprobe::test::Header;
using lumenprobe::test::TapRecord;
using lumenprobe::test::operator+;

namespace {

// After the two file rows: a CODE header, its bytes at 32768, and the same
// bytes once more without a header (and so without an address).
constexpr int kHeaderRow = 2, kCodeRow = 3, kHeaderlessRow = 4;

const Bytes kCode = {
    0xF3,                    // DI
    0xDD, 0x21, 0x00, 0x5C,  // LD IX,5C00h
    0xFD, 0xCB, 0xFE, 0x00,  // RLC (IY-02h),B*
    0x18, 0xFE,              // JR to itself
    0x08,                    // EX AF,AF' with the acute accent
    0xED, 0x4E,              // IM 0*
    0xCD, 0x34,              // CALL cut short by the end of the block
};

Bytes CodeTape()
{
    return TapRecord(0x00, Header(3, "code", unsigned(kCode.size()), 32768, 32768)) + TapRecord(0xFF, kCode) +
           TapRecord(0xFF, kCode);
}

}  // namespace

class DebugViewTests : public lumenprobe::ui::PageTestBase {
    Q_OBJECT

private:
    // What `lumenprobe-cli disasm` prints for the row with these options.
    static QString Disasm(const QString& file, int row, bool hexadecimal, const QStringList& options = {})
    {
        QStringList args{QStringLiteral("disasm"), file, QStringLiteral("--row"), QString::number(row)};
        if (hexadecimal) args << QStringLiteral("--set") << QStringLiteral("SystemVariablesHexadecimal=1");
        args << options;
        QProcess cli;
        cli.start(QStringLiteral(LUMENPROBE_CLI), args);
        if (!cli.waitForFinished(30000) || cli.exitCode() != 0) qWarning("lumenprobe-cli disasm failed");
        return QString::fromUtf8(cli.readAllStandardOutput());
    }

    // The list as it shows: its cells row by row, TAB-separated.
    static QString Shown(const Tmainform& w)
    {
        const QAbstractItemModel* model = w.Debug()->model();
        QString text;
        for (int r = 0; r < model->rowCount(); ++r) {
            for (int c = 0; c < model->columnCount(); ++c) {
                if (c) text += QLatin1Char('\t');
                text += model->index(r, c).data().toString();
            }
            text += QLatin1Char('\n');
        }
        return text;
    }

    // Types into a field and leaves it with Enter, as a user does.
    static void Type(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    std::unique_ptr<Tmainform> OpenOnDebugPage(const QString& file, int row)
    {
        auto w = MakeWindow();
        w->OpenFile(true, file, true, true);
        w->Pages()->setCurrentIndex(kPageDebug);
        Select(*w, row);
        return w;
    }

private slots:
    void init() { OpenUserSettings()->clear(); }

    void copyIsWhatTheCommandLinePrints_data()
    {
        QTest::addColumn<bool>("hexadecimal");
        QTest::newRow("decimal") << false;
        QTest::newRow("hexadecimal") << true;
    }
    void copyIsWhatTheCommandLinePrints()
    {
        QFETCH(bool, hexadecimal);
        OpenUserSettings()->setValue(QLatin1String(kSettingsGroup) + QStringLiteral("/SystemVariablesHexadecimal"),
                                     hexadecimal);
        const QString file = Write(QStringLiteral("code.tap"), CodeTape());
        auto w = OpenOnDebugPage(file, kCodeRow);
        QCOMPARE(w->ActivePage(), int(kPageDebug));
        QCOMPARE(w->OriginEdit()->text(), hexadecimal ? QStringLiteral("8000") : QStringLiteral("32768"));
        QVERIFY(w->Action(ActionId::CopyHexDebugEdit)->isEnabled());
        QVERIFY(w->Action(ActionId::Print)->isEnabled());
        const QString expected = Disasm(file, kCodeRow, hexadecimal);
        QCOMPARE(expected.count(QLatin1Char('\n')), 7);
        QCOMPARE(Copied(*w), expected);
        QCOMPARE(Shown(*w), expected);

        // Start and Stop typed in the fields and the same given to the tool.
        const QString start = hexadecimal ? QStringLiteral("8005") : QStringLiteral("32773");
        const QString stop = hexadecimal ? QStringLiteral("800D") : QStringLiteral("32781");
        Type(w->StartEdit(), start);
        Type(w->StopEdit(), stop);
        const QString cut = Disasm(file, kCodeRow, hexadecimal,
                                   {QStringLiteral("--start"), QStringLiteral("32773"), QStringLiteral("--stop"),
                                    QStringLiteral("0x800D")});
        QCOMPARE(cut.count(QLatin1Char('\n')), 4);  // the last one cut by Stop
        QCOMPARE(Copied(*w), cut);
        QCOMPARE(Shown(*w), cut);
    }

    void aSnapshotsMemoryIsCopiedAsTheCommandLinePrintsIt()
    {
        const QString snapshot =
            QString::fromStdString((test::CorpusDir() / "z80" / "3dmonst3.z80").string());
        if (test::CorpusDir().empty() || !QFile::exists(snapshot)) QSKIP("no corpus folder");
        OpenUserSettings()->setValue(QLatin1String(kSettingsGroup) + QStringLiteral("/AutoExpandFiles"), false);
        OpenUserSettings()->setValue(QLatin1String(kSettingsGroup) + QStringLiteral("/SystemVariablesHexadecimal"),
                                     true);
        auto w = MakeWindow();
        w->OpenFile(true, snapshot, true, true);
        const int row = w->Document().BlockCount() - 1;  // the memory, one row without expansion
        w->Pages()->setCurrentIndex(kPageDebug);
        Select(*w, row);
        QCOMPARE(w->CurrentView().bytes.size(), std::size_t(49152));
        QCOMPARE(Copied(*w), Disasm(snapshot, row, true, {QStringLiteral("--set"),
                                                          QStringLiteral("AutoExpandFiles=0")}));
    }

    void fieldsFollowTheirRulesAsTheUserTypes()
    {
        const QString file = Write(QStringLiteral("fields.tap"), CodeTape());
        auto w = OpenOnDebugPage(file, kCodeRow);
        w->SetHexadecimal(true);
        QCOMPARE(w->OriginEdit()->text(), QStringLiteral("8000"));

        // A start below the origin is raised to it; a stop beyond the block
        // is pulled back to its end.
        Type(w->StartEdit(), QStringLiteral("7000"));
        QCOMPARE(w->StartEdit()->text(), QStringLiteral("8000"));
        Type(w->StopEdit(), QStringLiteral("FFFF"));
        QCOMPARE(w->StopEdit()->text(), QStringLiteral("8010"));
        QCOMPARE(w->Debug()->RowCount(), std::size_t(7));
        // Stop at the origin lists nothing, and nothing is left to copy.
        Type(w->StopEdit(), QStringLiteral("8000"));
        QCOMPARE(w->Debug()->RowCount(), std::size_t(0));
        QVERIFY(!w->Action(ActionId::CopyHexDebugEdit)->isEnabled());

        // Typing in the origin empties Start and Stop at once and is the byte
        // view's address too.
        Type(w->StartEdit(), QStringLiteral("8001"));
        w->OriginEdit()->setFocus();
        QTest::keyClick(w->OriginEdit(), Qt::Key_Backspace);
        QCOMPARE(w->StartEdit()->text(), QString());
        QCOMPARE(w->StopEdit()->text(), QString());
        QCOMPARE(w->AddressEdit()->text(), QStringLiteral("800"));
        QTest::keyClicks(w->OriginEdit(), QStringLiteral("1"));
        QTest::keyClick(w->OriginEdit(), Qt::Key_Return);
        QCOMPARE(w->Debug()->model()->index(0, 0).data().toString(), QStringLiteral("8001"));

        // A start typed while the origin is empty becomes the origin too.
        Type(w->OriginEdit(), QString());
        Type(w->StartEdit(), QStringLiteral("C000"));
        QCOMPARE(w->OriginEdit()->text(), QStringLiteral("C000"));
        QCOMPARE(w->AddressEdit()->text(), QStringLiteral("C000"));
        QCOMPARE(w->StartEdit()->text(), QStringLiteral("C000"));
        QCOMPARE(w->Debug()->model()->index(0, 0).data().toString(), QStringLiteral("C000"));

        // Hexadecimal off: the fields keep their values, the list turns decimal.
        Type(w->StartEdit(), QStringLiteral("C001"));
        w->Action(ActionId::Hex)->trigger();
        QCOMPARE(w->OriginEdit()->text(), QStringLiteral("49152"));
        QCOMPARE(w->StartEdit()->text(), QStringLiteral("49153"));
        QCOMPARE(w->Debug()->model()->index(0, 0).data().toString(), QStringLiteral("49153"));
        QCOMPARE(w->Debug()->model()->index(0, 1).data().toString(), QStringLiteral("221 33 0 92"));
        QCOMPARE(w->Debug()->model()->index(0, 2).data().toString(), QStringLiteral("LD IX,23552"));
    }

    void blocksWithoutBytesOrAddressAndTheList()
    {
        const QString file = Write(QStringLiteral("blocks.tap"), CodeTape());
        auto w = OpenOnDebugPage(file, kCodeRow);
        QCOMPARE(w->Debug()->RowCount(), std::size_t(7));
        const QHeaderView* header = w->Debug()->horizontalHeader();
        const QStringList captions = {"Address:", "Bytes:", "Code:"};
        const int widths[] = {80, 100, 140};
        for (int c = 0; c < captions.size(); ++c) {
            QCOMPARE(w->Debug()->model()->headerData(c, Qt::Horizontal).toString(), captions[c]);
            QVERIFY(header->sectionSize(c) >= widths[c]);
        }
        QCOMPARE(w->Debug()->selectionBehavior(), QAbstractItemView::SelectRows);
        QVERIFY(w->Debug()->showGrid());
        // The accent of EX AF,AF' and the mark of an undocumented instruction.
        QCOMPARE(w->Debug()->model()->index(4, 2).data().toString(), QString::fromUtf8("EX AF,AF\xC2\xB4"));
        QCOMPARE(w->Debug()->model()->index(5, 2).data().toString(), QStringLiteral("IM 0*"));

        // A description row has no bytes: the list empties, and the same
        // block again is listed anew.
        w->ShowBlock(BlockView{});
        w->Pages()->setCurrentIndex(kPageDebug);
        QCOMPARE(w->Debug()->RowCount(), std::size_t(0));
        QVERIFY(!w->Action(ActionId::Print)->isEnabled());
        Select(*w, kCodeRow);
        QCOMPARE(w->Debug()->RowCount(), std::size_t(7));

        // A header is 17 bytes of code like any other; a block without an
        // address lists from 0.
        Select(*w, kHeaderRow);
        QCOMPARE(w->ActivePage(), int(kPageDebug));
        QVERIFY(w->Debug()->RowCount() > 0);
        Select(*w, kHeaderlessRow);
        QCOMPARE(w->OriginEdit()->text(), QString());
        QCOMPARE(w->Debug()->model()->index(0, 0).data().toString(), QStringLiteral("0"));
        QCOMPARE(Copied(*w), Disasm(file, kHeaderlessRow, false));
    }
};

std::unique_ptr<QObject> MakeDebugViewTests() { return std::make_unique<DebugViewTests>(); }

#include "DebugViewTests.moc"
