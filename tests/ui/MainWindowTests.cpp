// The main window driven as a user drives it, on the offscreen platform, with
// its settings in a temporary config folder.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QProxyStyle>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSettings>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <memory>

#include "TestSupport.h"
#include "document/BlockTypes.h"
#include "document/FileTypes.h"
#include "ui/BlockIcons.h"
#include "ui/FileListModel.h"
#include "ui/FileWindow.h"
#include "ui/HelpLayer.h"
#include "ui/MainWindow.h"
#include "ui/ScreenView.h"
#include "ui/SettingsStore.h"
#include "ui/ShellText.h"

using namespace lumenprobe;
using namespace lumenprobe::ui;
using lumenprobe::test::Filler;
using lumenprobe::test::Header;
using lumenprobe::test::TapRecord;
using lumenprobe::test::operator+;

namespace {

// Row numbers of the tape below, after the two file description rows.
constexpr int kProgramHeaderRow = 2, kProgramRow = 3, kScreenHeaderRow = 4, kScreenRow = 5, kCodeHeaderRow = 6,
              kCodeRow = 7;

// Builds the 6912-byte screen body the sample tape's screen header declares: 6144 pixel bytes
// followed by 768 attribute bytes. loadSelectsTheScreenAndShowsIt compares the loaded screen with
// this same sequence, and the colour and flash tests read their expected pixels from its first
// cell.
Bytes ScreenBytes()
{
    Bytes screen = Filler(6144, 0xAA);  // pixels: vertical stripes
    screen = screen + Filler(768, 0x8A);  // attributes: flashing red ink on blue paper
    return screen;
}

// A program, a screen and a few bytes of code, each with its header.
Bytes SampleTape()
{
    // Each body matches the header before it. The program header's length is this array's size,
    // the code header's 5 is the code array's size, and the screen header's 6912 is the size of
    // ScreenBytes.
    const Bytes program = {0x00, 0x0A, 0x04, 0x00, 0xEA, 'h', 'i', 0x0D};  // 10 REM hi
    const Bytes code = {0x3E, 0x02, 0xD3, 0xFE, 0xC9};                      // LD A,2: OUT (254),A: RET
    // Six records, passed 0x00 as the first TapRecord argument for each header and 0xFF for each
    // body. With the two file description rows in front they make the eight rows and eight blocks
    // the tests expect, in the order the k...Row constants name. The code header's 32768 is the
    // address the byte view shows later, 8000 in hexadecimal.
    return TapRecord(0x00, Header(0, "prog", unsigned(program.size()), 10, unsigned(program.size()))) +
           TapRecord(0xFF, program) + TapRecord(0x00, Header(3, "screen", 6912, 16384, 32768)) +
           TapRecord(0xFF, ScreenBytes()) + TapRecord(0x00, Header(3, "code", 5, 32768, 32768)) +
           TapRecord(0xFF, code);
}

// A tape of headers without bodies: nothing to navigate to.
Bytes HeadersOnlyTape()
{
    // Two headers that each announce 5 bytes, with no body after either. Navigation finds no row
    // to stop at, and as the second of two dropped files this tape would change the block count if
    // it were ever loaded.
    return TapRecord(0x00, Header(3, "a", 5, 32768, 32768)) + TapRecord(0x00, Header(3, "b", 5, 32768, 32768));
}

// The window's saved toolbar state with one bar's dragged width replaced.
// Each bar's entry in it is its object name (a QString: byte count, then
// UTF-16), a visibility byte, its position and the width the user gave it by
// dragging (-1 when none), each number 32 bits big-endian.
QByteArray WithDraggedWidth(QByteArray state, const QString& bar, qint32 width)
{
    // Serialises the bar's name the way the state stores it, so the search below matches the
    // length prefix as well as the text. For BlocksBar that is a 4-byte length plus 9 UTF-16
    // characters, 22 bytes in all.
    QByteArray name;
    QDataStream nameOut(&name, QIODevice::WriteOnly);
    nameOut << bar;
    // The first occurrence is taken. A missing name returns an empty array, which the caller's
    // isEmpty check then rejects instead of patching unrelated bytes.
    const qsizetype at = state.indexOf(name);
    if (at < 0) return {};
    // Skips the name, the one visibility byte and the four position bytes. For BlocksBar found at
    // offset n, the width starts at n + 22 + 1 + 4 = n + 27.
    const qsizetype widthAt = at + name.size() + 1 + 4;
    QByteArray bytes;
    QDataStream widthOut(&bytes, QIODevice::WriteOnly);
    // QDataStream writes a qint32 as four big-endian bytes by default, which is the layout of the
    // stored width.
    widthOut << width;
    // Overwrites exactly four bytes, so the state keeps its length and every later entry keeps its
    // offset.
    state.replace(widthAt, bytes.size(), bytes);
    return state;
}

}  // namespace

// Each private slot is a test function that QTest runs with init before it. The helpers write
// fixtures into one temporary folder and make windows whose message and question hooks are
// captured, so no test waits on a dialog.
class MainWindowTests : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object, so fixtures written by one test stay for the next. Write
    // truncates any earlier file of the same name.
    QTemporaryDir files_;
    // Messages passed to the window's showMessage hook, in order. Cleared before each test so that
    // a test compares only its own messages.
    QStringList messages_;

    // Returns the fixture's full path. The rights are reset first because
    // openingNeverChangesTheFile narrows those of readonly.tap and locked.tap. A failed write ends
    // the whole run through qFatal, not just one test.
    QString Write(const QString& name, const Bytes& bytes)
    {
        const QString path = files_.filePath(name);
        QFile f(path);
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write fixture");
        f.write(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
        return path;
    }

    // The hooks are set before show, so messages raised while opening a command-line file are
    // caught, and every question is answered Yes without a modal dialog. FirstActivation is called
    // by hand once the window is exposed; commandLineFileOpensAtFirstActivation expects the file
    // given as commandLine to be loaded by then. The window is destroyed when the returned pointer
    // goes out of scope.
    std::unique_ptr<Tmainform> MakeWindow(const QString& commandLine = {})
    {
        auto w = std::make_unique<Tmainform>(commandLine);
        w->showMessage = [this](const QString& m) { messages_.append(m); };
        w->askQuestion = [](const QString&) { return Answer::Yes; };
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get())) qWarning("window not exposed");
        w->FirstActivation();
        return w;
    }

    // Clicks the middle of the row's column-1 cell. scrollTo first brings the row into the
    // viewport, since visualRect of a row scrolled out of sight would put the click outside the
    // list.
    static void ClickRow(Tmainform& w, int row)
    {
        QTableView* list = w.Files()->List();
        const QModelIndex index = list->model()->index(row, 1);
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    }

    static bool Enabled(Tmainform& w, ActionId id) { return w.Action(id)->isEnabled(); }

private slots:
    // QTest calls init before every test function. Clearing the stored settings keeps what one
    // test's window saved on closing from shaping the next test's window.
    void init()
    {
        messages_.clear();
        OpenUserSettings()->clear();
    }

    // ------------------------------------------------------------ shell texts

    void commandLineTakesFirstArgumentNotAnOption_data()
    {
        // Each row gives raw arguments and the file name expected. Surrounding quotes and blanks
        // are removed, arguments starting with '-' are passed over, and without a non-option
        // argument the result is empty.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("file");
        QTest::newRow("absolute path") << QStringList{"/home/user/game.tap"} << "/home/user/game.tap";
        QTest::newRow("quoted with a blank, then an option")
            << QStringList{"\"/tmp/my game.tzx\"", "/X=1"} << "/tmp/my game.tzx";
        QTest::newRow("options first") << QStringList{"-style", "--reverse", "game.z80"} << "game.z80";
        QTest::newRow("blanks around") << QStringList{"  game.tap  "} << "game.tap";
        QTest::newRow("nothing") << QStringList{} << "";
        QTest::newRow("only options") << QStringList{"-a", "--b"} << "";
    }
    void commandLineTakesFirstArgumentNotAnOption()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, file);
        QCOMPARE(FileNameFromArguments(arguments), file);
    }

    void longFileNamesKeepTheirFolderAndName_data()
    {
        // Widths in characters: every character is one pixel wide here.
        QTest::addColumn<QString>("name");
        // Worked case: /home/user/games/tapes/x.tap is 28 characters. At 22 the leading folders
        // become /.../ (5 + games/ 6 + tapes/ 6 + x.tap 5 = 22), and at 16 games/ goes as well.
        // Only when the file's own folder no longer fits is that folder cut in its middle.
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("shortened");
        QTest::newRow("fits") << "/home/user/x.tap" << 16 << "/home/user/x.tap";
        QTest::newRow("leading folders go first") << "/home/user/games/tapes/x.tap" << 22 << "/.../games/tapes/x.tap";
        QTest::newRow("down to the file's folder") << "/home/user/games/tapes/x.tap" << 16 << "/.../tapes/x.tap";
        // /.../ca...es/x.tap is 5 + 7 + 1 + 5 = 18 characters: cassettes keeps its first two and
        // last two letters around three dots.
        QTest::newRow("the folder cut in the middle")
            << "/home/user/games/cassettes/x.tap" << 18 << "/.../ca...es/x.tap";
        // With a single folder there is nothing to replace with /.../, so that folder itself is
        // cut, and /ca...es/x.tap is exactly 14.
        QTest::newRow("the only folder cut in place") << "/cassettes/x.tap" << 14 << "/ca...es/x.tap";
        // The name cannot fit beside any folder, so the folder part is /.../ and the name is cut
        // in its middle: 5 + 6 + 3 + 6 = 20.
        QTest::newRow("a name too long for any folder")
            << "/home/user/games/a-very-long-file-name.tap" << 20 << "/.../a-very...me.tap";
        QTest::newRow("no folder") << "/a-long-file-name.tap" << 10 << "/a-l...tap";
        QTest::newRow("a drive and backslashes") << "C:\\Games\\Tapes\\x.tap" << 18 << "C:\\...\\Tapes\\x.tap";
    }
    void longFileNamesKeepTheirFolderAndName()
    {
        QFETCH(QString, name);
        QFETCH(int, width);
        QFETCH(QString, shortened);
        // The measure counts characters, so the table's widths are character counts and no font is
        // involved.
        QCOMPARE(ShortenFileName(name, width, [](const QString& text) { return int(text.size()); }), shortened);
    }

    void recentFilesAreShortenedAlike()
    {
        auto w = MakeWindow();
        const QString deep = files_.path() + QStringLiteral("/a/rather/deep/set/of/folders/to/hold/the/tapes");
        QVERIFY(QDir().mkpath(deep));
        // A name just too long to show beside its whole folder in the menu.
        const QFontMetrics metrics(w->RecentFilesMenu()->font());
        // Grows the name one character at a time until even /.../tapes/ plus the name is wider
        // than 240 pixels. The menu then cannot show the whole tapes folder beside it and has to
        // cut that folder.
        QString longName = QStringLiteral("x.tap");
        while (metrics.horizontalAdvance(QStringLiteral("/.../tapes/") + longName) <= 240)
            longName.prepend(QLatin1Char('n'));
        for (const QString& name : {longName, QStringLiteral("short.tap")}) {
            // Both names hold copies of the sample tape, so each one loads and enters the recent
            // list. The long name opens first and is therefore listed second.
            QVERIFY(QFile::copy(Write("sample.tap", SampleTape()), deep + QLatin1Char('/') + name));
            w->OpenFile(true, deep + QLatin1Char('/') + name, true, true);
        }
        // The menu builds its entries when it is about to show; emitting the signal by hand does
        // that without opening the popup.
        emit w->RecentFilesMenu()->aboutToShow();
        const auto entries = w->RecentFilesMenu()->actions();
        // The two files and two more entries; recentFilesOpenAndReportMissingOnes shows that the
        // last of these is the clearing entry.
        QCOMPARE(entries.size(), 4);
        for (const QAction* entry : entries.mid(0, 2)) {
            // root/.../(some folders/)folder/file, the folder cut short where need be
            const QString text = entry->text();
            QVERIFY2(metrics.horizontalAdvance(text) <= 240, qPrintable(text));
            // At least three slashes: the root's, the one after the dots and the one before the
            // file name.
            QVERIFY2(text.startsWith(QStringLiteral("/.../")) && text.count(QLatin1Char('/')) >= 3, qPrintable(text));
        }
        QVERIFY(entries[1]->text().endsWith(QLatin1Char('/') + longName));  // its own name whole
    }

    void captionFollowsTheFile()
    {
        auto w = MakeWindow();
        // Four blanks follow the name when no file is loaded; a loaded file adds its full path in
        // brackets.
        QCOMPARE(w->windowTitle(), QStringLiteral("Lumenprobe    "));
        const QString path = Write("caption.tap", SampleTape());
        w->OpenFile(true, path, true, true);
        QCOMPARE(w->windowTitle(), QStringLiteral("Lumenprobe    [") + path + QStringLiteral("]"));

        // A long name gives way in its folders, never beyond 400 pixels.
        const QString deep = QStringLiteral("/very/long/folder/names/that/go/on/and/on/for/ever/and/ever/"
                                            "and/some/more/until/it/cannot/fit/file.tap");
        // This overload measures with the window's font metrics instead of counting characters.
        const QString shortened = ShortenFileName(deep, 400, w->fontMetrics());
        QVERIFY2(shortened.startsWith(QStringLiteral("/.../")), qPrintable(shortened));
        QVERIFY(shortened.endsWith(QStringLiteral("/file.tap")));
        QVERIFY(w->fontMetrics().horizontalAdvance(shortened) <= 400);

        // A failed load leaves an empty document, and the caption says so.
        w->OpenFile(true, Write("broken.tap", Bytes{0x13, 0x00, 0x00}), true, true);
        // These three bytes yield no blocks. The document left behind is empty, and the caption
        // drops the brackets it had for caption.tap.
        QCOMPARE(w->windowTitle(), QStringLiteral("Lumenprobe    "));
        QCOMPARE(w->Document().BlockCount(), 0);
    }

    void aboutVersionDropsTrailingZeros_data()
    {
        QTest::addColumn<QList<int>>("parts");
        QTest::addColumn<QString>("text");
        QTest::newRow("release and build 0") << QList<int>{1, 2, 0, 0} << "version 1.2";
        QTest::newRow("build 0") << QList<int>{1, 2, 3, 0} << "version 1.2.3";
        QTest::newRow("all four") << QList<int>{1, 2, 0, 4} << "version 1.2.0.4";
    }
    void aboutVersionDropsTrailingZeros()
    {
        QFETCH(QList<int>, parts);
        QFETCH(QString, text);
        QCOMPARE(AboutVersionText(parts[0], parts[1], parts[2], parts[3]), text);
    }

    void dialogFiltersSeparatePatternsWithBlanks()
    {
        // QtNameFilters turns the filter built for 0x1801 into the list Qt's file dialog takes.
        // The loop then requires each entry to end in brackets whose contents start with (*., so
        // Qt finds the patterns even in names that carry brackets of their own.
        const QStringList filters = QtNameFilters(BuildDialogFilter({}, 0x1801));
        QVERIFY(filters.size() > 10);
        QVERIFY(filters[0].startsWith(QStringLiteral("All supported files (*.tap *.blk *.tzx ")));
        // Qt takes the patterns from the last brackets ("Old Fenwright (DOS) files (*.fwd)").
        for (const QString& f : filters) {
            QVERIFY2(!f.contains(QLatin1Char(';')), qPrintable(f));
            QVERIFY2(f.endsWith(QLatin1Char(')')) && f.mid(f.lastIndexOf(QLatin1Char('('))).startsWith("(*."),
                     qPrintable(f));
        }
        QVERIFY(filters.contains(QStringLiteral("Simple tape files (*.tap *.blk)")));
        // With 0x1801 there is no catch-all entry, while 0x2000 gives that entry alone.
        QVERIFY(filters.contains(QStringLiteral("All files (*.*)")) == false);
        QCOMPARE(QtNameFilters(BuildDialogFilter({}, 0x2000)), QStringList{QStringLiteral("All files (*.*)")});
    }

    // ------------------------------------------------------------ opening

    void openDialogIsPreparedAndLoadsTheChoice()
    {
        auto w = MakeWindow();
        const QString path = Write("GAME.TAP", SampleTape());
        QStringList seenFilters;
        QString selectedFilter;
        // runFileDialog is called with the prepared dialog instead of running it. The returned
        // path is the choice, and an empty string cancels.
        w->runFileDialog = [&](QFileDialog& dialog) {
            seenFilters = dialog.nameFilters();
            selectedFilter = dialog.selectedNameFilter();
            return path;
        };
        w->Action(ActionId::FileOpen)->trigger();
        QVERIFY(!seenFilters.isEmpty());
        QCOMPARE(selectedFilter, seenFilters.front());  // "All supported files"
        QCOMPARE(w->FileName(), path);
        // Eight blocks: the two description rows and the six records.
        QCOMPARE(w->Document().BlockCount(), 8);
        QVERIFY(w->Files()->isVisible());
        QVERIFY(w->Action(ActionId::ShowFile)->isChecked());
        // The progress bar is hidden again once the load has finished.
        QVERIFY(w->Files()->ProgressBar()->isHidden());

        // The dialog opens on the last file the next time.
        QString secondName;
        w->runFileDialog = [&](QFileDialog& dialog) {
            // The preselected file shows where the dialog starts. Returning empty cancels, so the
            // loaded document keeps its eight blocks.
            secondName = dialog.selectedFiles().value(0);
            return QString();
        };
        w->Action(ActionId::FileOpen)->trigger();
        QCOMPARE(QFileInfo(secondName).fileName(), QStringLiteral("GAME.TAP"));
        QCOMPARE(w->Document().BlockCount(), 8);
    }

    void openDialogShowsEveryColumnInFull()
    {
        auto w = MakeWindow();
        const QString path = Write("GAME.TAP", SampleTape());
        // A folder next to GAME.TAP gives the listing the two entries the wait below counts on.
        QDir(files_.path()).mkdir(QStringLiteral("a folder"));
        w->runFileDialog = [&](QFileDialog&) { return path; };
        w->Action(ActionId::FileOpen)->trigger();  // the next dialog starts in the fixture folder

        QStringList cut;
        // Problems are gathered in cut instead of being checked with QVERIFY inside the lambda,
        // whose bare return could not give the QString the hook must return. They are reported
        // together once the dialog has closed.
        w->runFileDialog = [&](QFileDialog& dialog) {
            // Showing the dialog gives the tree view real geometry and lays its columns out.
            dialog.show();
            auto* view = dialog.findChild<QTreeView*>();
            if (!view) {
                cut << "no detail view";
                return QString();
            }
            QTest::qWait(20);
            // The folder is read in the background; it is listed once both entries are in.
            if (!QTest::qWaitFor([view] { return view->model()->rowCount(view->rootIndex()) >= 2; }))
                cut << "folder not listed";
            QHeaderView* header = view->header();
            // Column 0, the name, is skipped. Every other column must be at least as wide as its
            // widest cell and must end inside the viewport.
            for (int column = 1; column < header->count(); ++column) {
                const QString name = header->model()->headerData(column, Qt::Horizontal).toString();
                const QAbstractItemView* cells = view;  // the tree view keeps this one protected
                if (cells->sizeHintForColumn(column) > header->sectionSize(column)) cut << name + " is cut";
                if (header->sectionViewportPosition(column) + header->sectionSize(column) > view->viewport()->width())
                    cut << name + " is beyond the view";
            }
            dialog.hide();
            return QString();
        };
        w->Action(ActionId::FileOpen)->trigger();
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(", ")));
    }

    void saveScreenWritesByExtension()
    {
        auto w = MakeWindow();
        w->OpenFile(true, Write("save.tap", SampleTape()), true, true);  // the screen is selected
        QStringList seenFilters;
        QString selectedFilter, suffix;
        // An empty file at the chosen path; after the save it must hold the 6912 raw screen bytes.
        const QString scr = Write("shot.scr", {});
        w->runFileDialog = [&](QFileDialog& dialog) {
            seenFilters = dialog.nameFilters();
            selectedFilter = dialog.selectedNameFilter();
            suffix = dialog.defaultSuffix();
            return scr;
        };
        w->Action(ActionId::FileSaveAsScreen)->trigger();
        QCOMPARE(seenFilters.size(), 6);  // the picture group and the five types
        QCOMPARE(selectedFilter, QStringLiteral("Screen files (*.scr)"));
        QCOMPARE(suffix, QStringLiteral("scr"));
        // A .scr file is the raw screen: 6144 pixel bytes followed by 768 attribute bytes.
        QCOMPARE(QFileInfo(scr).size(), qint64(6912));

        // The extension is matched regardless of case: .Png still writes a picture of the screen's
        // 256 by 192 pixels.
        const QString png = QFileInfo(scr).absolutePath() + QStringLiteral("/shot.Png");
        w->runFileDialog = [&](QFileDialog&) { return png; };
        w->Action(ActionId::FileSaveAsScreen)->trigger();
        QCOMPARE(QImage(png).size(), QSize(256, 192));

        const QString jpeg = QFileInfo(scr).absolutePath() + QStringLiteral("/shot.jpeg");
        w->runFileDialog = [&](QFileDialog&) { return jpeg; };
        w->Action(ActionId::FileSaveAsScreen)->trigger();
        QVERIFY(!QFileInfo::exists(jpeg));  // not one of the five: nothing written
        QVERIFY(messages_.isEmpty());

        // A folder that does not exist makes the write fail, and the single message the user sees
        // is the write error.
        const QString missingFolder = QFileInfo(scr).absolutePath() + QStringLiteral("/no/such/shot.scr");
        w->runFileDialog = [&](QFileDialog&) { return missingFolder; };
        w->Action(ActionId::FileSaveAsScreen)->trigger();
        QCOMPARE(messages_, QStringList{"File write error!"});
    }

    void commandLineFileOpensAtFirstActivation()
    {
        // A blank in the name checks that the command line's file is opened as one path.
        const QString path = Write("cmd line.tap", SampleTape());
        auto w = MakeWindow(path);
        QCOMPARE(w->Document().BlockCount(), 8);
        QCOMPARE(w->FileName(), path);
        // Loading from the command line shows the file window, just as the Open action does.
        QVERIFY(w->Files()->isVisible());
        QVERIFY(messages_.isEmpty());
    }

    void recentFilesOpenAndReportMissingOnes()
    {
        auto w = MakeWindow();
        const QString first = Write("one.tap", SampleTape()), second = Write("two.tap", SampleTape());
        // Reopening the first file moves it to the front without listing it twice; the list runs
        // from most recent to oldest.
        w->OpenFile(true, first, true, true);
        w->OpenFile(true, second, true, true);
        w->OpenFile(true, first, true, true);
        QCOMPARE(w->RecentFiles(), (QStringList{first, second}));

        // The menu lists them under their names, then the entry that clears them.
        emit w->RecentFilesMenu()->aboutToShow();
        const auto entries = w->RecentFilesMenu()->actions();
        QCOMPARE(entries.size(), 4);
        QVERIFY(entries[0]->text().endsWith(QStringLiteral("one.tap")));
        QCOMPARE(entries[3]->text(), QStringLiteral("&Clear last used files list"));
        // entries[1] is the second most recent file, two.tap.
        entries[1]->trigger();
        QCOMPARE(w->FileName(), second);

        QFile::remove(first);
        // After the file is deleted, opening it shows the message, keeps its entry, and leaves the
        // loaded file as it was.
        w->OpenRecentFile(first);
        QCOMPARE(messages_, QStringList{"The file does not exist!"});
        QCOMPARE(w->RecentFiles().size(), 2);  // a missing file stays listed
        QCOMPARE(w->FileName(), second);

        // The clearing entry is the last one, and triggering it empties the list.
        entries[3]->trigger();
        QVERIFY(w->RecentFiles().isEmpty());
    }

    void droppedFilesOpenTheFirstOnly()
    {
        auto w = MakeWindow();
        const QString first = Write("first.tap", SampleTape()), second = Write("second.tap", HeadersOnlyTape());
        QMimeData mime;
        // Two files in one drop, of which only the first is loaded. The second is the headers-only
        // tape, so loading it would show in the block count.
        mime.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.get(), &enter);
        // The window accepts the drag as it enters.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.get(), &drop);
        QCOMPARE(w->FileName(), first);
        QCOMPARE(w->Document().BlockCount(), 8);

        QMimeData gone;
        // A drop naming a missing file gives one message and leaves the loaded file in place.
        gone.setUrls({QUrl::fromLocalFile(files_.filePath("no such file.tap"))});
        QDragEnterEvent enterGone(QPoint(20, 20), Qt::CopyAction, &gone, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.get(), &enterGone);
        QDropEvent dropGone(QPointF(20, 20), Qt::CopyAction, &gone, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.get(), &dropGone);
        QCOMPARE(messages_, QStringList{"Cannot load dropped file!"});
        QCOMPARE(w->FileName(), first);
    }

    void openingNeverChangesTheFile()
    {
        auto w = MakeWindow();
        const QString path = Write("readonly.tap", SampleTape());
        // A read-only file still loads, and its rights stay as they were.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup);
        const auto before = QFileInfo(path).permissions();
        w->OpenFile(true, path, true, true);
        QCOMPARE(w->Document().BlockCount(), 8);
        QCOMPARE(QFileInfo(path).permissions(), before);

        // A file that cannot be read leaves everything as it was, quietly.
        const QString locked = Write("locked.tap", SampleTape());
        // No rights at all. When the test runs with rights that can read it anyway, the probe
        // opens it and the rest of the test is skipped.
        QFile::setPermissions(locked, QFileDevice::Permissions());
        QFile probe(locked);
        if (probe.open(QIODevice::ReadOnly)) QSKIP("running with rights that read any file");
        // The failed open keeps readonly.tap loaded and adds no message.
        w->OpenFile(true, locked, true, true);
        QCOMPARE(w->FileName(), path);
        QCOMPARE(w->Document().BlockCount(), 8);
        QVERIFY(messages_.isEmpty());
    }

    void readerMessagesReachTheUserOnlyWhenAsked()
    {
        auto w = MakeWindow();
        // A record longer than the file.
        const QString path = Write("short.tap", Bytes{0x20, 0x00, 0xFF, 0x01});
        // With the last argument false the reader's complaint stays quiet; with true it reaches
        // showMessage once. Either way the short record leaves no blocks.
        w->OpenFile(true, path, true, false);
        QVERIFY(messages_.isEmpty());
        w->OpenFile(true, path, true, true);
        QCOMPARE(messages_.size(), 1);
        QCOMPARE(w->Document().BlockCount(), 0);
    }

    // ------------------------------------------------------------ routing

    void loadSelectsTheScreenAndShowsIt()
    {
        // Loading selects the screen row and opens the SCREEN$ page on it.
        auto w = MakeWindow();
        w->OpenFile(true, Write("screen.tap", SampleTape()), true, true);
        QCOMPARE(w->Files()->SelectedRow(), kScreenRow);
        QCOMPARE(w->ActivePage(), int(kPageScreen));
        QCOMPARE(w->CurrentView().viewKind, int(screensblock));
        QCOMPARE(int(w->CurrentScreen().mode), 1);
        // The view's bytes start with exactly the 6912 bytes of ScreenBytes.
        const Bytes expected = ScreenBytes();
        QVERIFY(std::equal(expected.begin(), expected.end(), w->CurrentScreen().bytes.begin()));
    }

    void rowClicksBringTheFittingPage()
    {
        auto w = MakeWindow();
        w->OpenFile(true, Write("route.tap", SampleTape()), true, true);
        QTabWidget* pages = w->Pages();

        pages->setCurrentIndex(kPageBytes);
        ClickRow(*w, kScreenRow);  // a screen from the byte view
        QCOMPARE(w->ActivePage(), int(kPageScreen));

        ClickRow(*w, kProgramRow);  // a program stays on the SCREEN$ page
        QCOMPARE(w->ActivePage(), int(kPageScreen));
        QCOMPARE(int(w->CurrentScreen().mode), 1);
        pages->setCurrentIndex(kPageBytes);
        ClickRow(*w, kProgramRow);  // elsewhere it goes to the text view
        QCOMPARE(w->ActivePage(), int(kPageText));

        ClickRow(*w, kCodeRow);  // other bytes: the byte view
        QCOMPARE(w->ActivePage(), int(kPageBytes));
        // The address box shows the code header's load address, 32768.
        QCOMPARE(w->AddressEdit()->text(), QStringLiteral("32768"));
        pages->setCurrentIndex(kPageDebug);
        ClickRow(*w, kCodeHeaderRow);  // ... or the debug view when it is active
        QCOMPARE(w->ActivePage(), int(kPageDebug));

        ClickRow(*w, 0);  // a description row without bytes: block info
        QCOMPARE(w->ActivePage(), int(kPageBlockInfo));
        // The description row carries no bytes, so the view's byte buffer is empty.
        QCOMPARE(w->CurrentView().bytes.size(), std::size_t(0));

        // With hexadecimal on, the origin is written in hex.
        w->SetHexadecimal(true);
        ClickRow(*w, kCodeRow);
        // 32768 is 0x8000, so hexadecimal shows 8000; turning hexadecimal off writes the same
        // origin in decimal again.
        QCOMPARE(w->OriginEdit()->text(), QStringLiteral("8000"));
        w->SetHexadecimal(false);
        QCOMPARE(w->OriginEdit()->text(), QStringLiteral("32768"));
    }

    void clickBelowTheRowsClearsTheViews()
    {
        auto w = MakeWindow();
        w->OpenFile(true, Write("below.tap", SampleTape()), true, true);
        QCOMPARE(w->CurrentView().viewKind, int(screensblock));
        QTableView* list = w->Files()->List();
        // Four pixels above the viewport's bottom edge, below the last row. The index check makes
        // sure the click misses every row.
        const QPoint below(20, list->viewport()->height() - 4);
        QVERIFY(!list->indexAt(below).isValid());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, below);
        QCOMPARE(w->Files()->SelectedRow(), -1);
        // The selection goes, and the view is reset to no block.
        QCOMPARE(w->CurrentView().viewKind, int(noblock));
        QVERIFY(w->CurrentView().bytes.empty());
        const auto& screen = w->CurrentScreen().bytes;
        // The cleared screen holds 6144 zero pixel bytes followed by 768 attribute bytes of 56
        // each.
        QVERIFY(std::all_of(screen.begin(), screen.begin() + 6144, [](auto b) { return b == 0; }));
        QVERIFY(std::all_of(screen.begin() + 6144, screen.begin() + 6912, [](auto b) { return b == 56; }));
    }

    void fileListFocusesWholeRowsNotCells()
    {
        // Records the focus frames the list's style is asked to draw.
        struct FocusCounter : QProxyStyle {
            // mutable because drawPrimitive is const yet has to count.
            mutable int frames = 0;
            void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const override
            {
                // Only focus rectangles are counted; every primitive is still drawn as usual.
                if (element == PE_FrameFocusRect) ++frames;
                QProxyStyle::drawPrimitive(element, option, painter, widget);
            }
        };
        auto w = MakeWindow();
        w->OpenFile(true, Write("focus.tap", SampleTape()), true, true);
        QTableView* list = w->Files()->List();
        FocusCounter style;
        // The style is a local, so it is set only for the painting and taken off the list before
        // it goes out of scope.
        list->setStyle(&style);
        QImage canvas(200, 40, QImage::Format_RGB32);
        QPainter painter(&canvas);
        for (int column = 0; column < list->model()->columnCount(); ++column) {
            QStyleOptionViewItem option;
            option.initFrom(list);
            option.widget = list;
            option.rect = QRect(0, 0, 200, 20);
            // Each cell is painted as focused and selected, the state in which a per-cell delegate
            // would draw a focus frame.
            option.state |= QStyle::State_HasFocus | QStyle::State_Selected;
            list->itemDelegate()->paint(&painter, option, list->model()->index(kScreenRow, column));
        }
        painter.end();
        list->setStyle(nullptr);
        // None of the columns drew a frame.
        QCOMPARE(style.frames, 0);
    }

    void pageActionsFollowThePage()
    {
        auto w = MakeWindow();
        w->OpenFile(true, Write("actions.tap", SampleTape()), true, true);
        QTabWidget* pages = w->Pages();

        // The screen is selected on the SCREEN$ page.
        QVERIFY(w->ZoomBox()->isEnabled());
        for (ActionId id : {ActionId::ScreensStretch, ActionId::Grid, ActionId::ScreensColours, ActionId::Blinking,
                            ActionId::FileSaveAsScreen, ActionId::Print, ActionId::SendScreenToFenwright})
            QVERIFY(Enabled(*w, id));
        for (ActionId id : {ActionId::Hex, ActionId::Token48, ActionId::Rem, ActionId::EditFont,
                            ActionId::PicViewStretch, ActionId::CopyHexDebugEdit})
            QVERIFY(!Enabled(*w, id));

        ClickRow(*w, kProgramRow);  // a listing: its options and token sets
        for (ActionId id : {ActionId::Rem, ActionId::Line0, ActionId::Structured, ActionId::Indentation,
                            ActionId::Token48, ActionId::TokenBeta4})
            QVERIFY(Enabled(*w, id));

        // On the system variables page Hex turns on, and the screen controls, zoom box included,
        // turn off.
        pages->setCurrentIndex(kPageSysVars);
        QVERIFY(Enabled(*w, ActionId::Hex));
        QVERIFY(!Enabled(*w, ActionId::Grid));
        QVERIFY(!w->ZoomBox()->isEnabled());

        pages->setCurrentIndex(kPageText);
        QVERIFY(Enabled(*w, ActionId::EditFont));
        QVERIFY(!Enabled(*w, ActionId::Hex));

        pages->setCurrentIndex(kPagePicture);
        QVERIFY(Enabled(*w, ActionId::PicViewStretch));
        QVERIFY(Enabled(*w, ActionId::PicViewProportional));
        // Stretching the picture disables the proportional option.
        w->Action(ActionId::PicViewStretch)->trigger();
        QVERIFY(!Enabled(*w, ActionId::PicViewProportional));

        ClickRow(*w, kCodeRow);
        QCOMPARE(w->ActivePage(), int(kPageBytes));
        QVERIFY(Enabled(*w, ActionId::Hex));
        QVERIFY(Enabled(*w, ActionId::CopyHexDebugEdit));
        QVERIFY(Enabled(*w, ActionId::Print));
        QVERIFY(Enabled(*w, ActionId::HexEditLessColumns));
        QVERIFY(Enabled(*w, ActionId::HexEditMoreColumns));
        // 16 columns is the upper end, so More turns off. Less from 16 gives 12, and 10, which is
        // not a column count, leaves 12 in place.
        w->SetByteViewColumns(16);
        QVERIFY(!Enabled(*w, ActionId::HexEditMoreColumns));
        w->Action(ActionId::HexEditLessColumns)->trigger();
        QCOMPARE(w->CurrentSettings().Integer("ByteViewColumns"), 12);
        w->SetByteViewColumns(10);  // not a column count
        QCOMPARE(w->CurrentSettings().Integer("ByteViewColumns"), 12);

        pages->setCurrentIndex(kPageBlockInfo);
        // Every table entry marked pageBound must be off on the block info page.
        for (const ActionDef& def : ActionTable())
            if (def.pageBound) QVERIFY2(!Enabled(*w, def.id), def.objectName);
    }

    void previousAndNextWrapAroundDisplayableRows()
    {
        auto w = MakeWindow();
        w->OpenFile(true, Write("nav.tap", SampleTape()), true, true);
        // After loading, the screen row 5 is selected.
        QCOMPARE(w->Files()->SelectedRow(), kScreenRow);
        // From row 5 the next stop wraps to row 3, so the code row 7 is no stop here; Previous
        // from row 3 wraps back to 5.
        w->Action(ActionId::NextBlock)->trigger();  // past the end, back to the program
        QCOMPARE(w->Files()->SelectedRow(), kProgramRow);
        QCOMPARE(w->CurrentView().viewKind, int(programblock));
        w->Action(ActionId::PreviousBlock)->trigger();  // before the start, round to the screen
        QCOMPARE(w->Files()->SelectedRow(), kScreenRow);
        QCOMPARE(w->CurrentView().viewKind, int(screensblock));

        // Without a selection, next starts at row 0.
        w->Files()->SelectRow(-1);
        w->Action(ActionId::NextBlock)->trigger();
        QCOMPARE(w->Files()->SelectedRow(), kProgramRow);

        // Nothing to stop at: the start row stays selected.
        w->OpenFile(true, Write("headers.tap", HeadersOnlyTape()), true, true);
        // The headers-only tape has nothing to stop at, so the search comes back to its start row,
        // which stays selected.
        w->Files()->SelectRow(1);
        w->Action(ActionId::NextBlock)->trigger();
        QCOMPARE(w->Files()->SelectedRow(), 1);

        // An empty list: nothing happens.
        w->OpenFile(true, Write("empty.xyz", SampleTape()), true, true);
        // An unknown extension loads nothing, so the list is empty and no row is selected.
        QCOMPARE(w->Document().BlockCount(), 0);
        w->Action(ActionId::PreviousBlock)->trigger();
        QCOMPARE(w->Files()->SelectedRow(), -1);
    }

    void fileListShowsCellsAndIcons()
    {
        auto w = MakeWindow();
        w->OpenFile(true, Write("list.tap", SampleTape()), true, true);
        QAbstractItemModel* model = w->Files()->List()->model();
        // Eight rows of nine columns.
        QCOMPARE(model->rowCount(), 8);
        QCOMPARE(model->columnCount(), 9);
        QStringList captions;
        for (int c = 0; c < 9; ++c) captions << model->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(captions, (QStringList{"No.:", "Block type/name:", "Additional info:", "Length:", "Address:",
                                        "Skip:", "Expand:", "CRC:", "Pause:"}));
        // Column 1 is 180 wide at the small icon level. At the medium level the icons are 24
        // pixels and this column becomes 270, one and a half times as wide.
        QCOMPARE(w->Files()->List()->columnWidth(1), 180);
        // Row 5 is numbered 0006: the number is one higher than the row and padded to four digits.
        QCOMPARE(model->index(kScreenRow, 0).data().toString(), QStringLiteral("0006"));
        QCOMPARE(model->index(kScreenRow, 3).data().toString(), QStringLiteral("6912"));
        QCOMPARE(model->index(kScreenRow, 4).data().toString(), QStringLiteral("16384"));
        QVERIFY(!model->index(kScreenRow, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
        // A row past the end gives an invalid value instead of failing.
        QVERIFY(!model->index(99, 1).data().isValid());

        // The medium icon level widens the icons and the columns with them.
        w->SetIconScaling(QStringLiteral("Medium"));
        QCOMPARE(w->Files()->List()->iconSize(), QSize(24, 24));
        QCOMPARE(w->Files()->List()->columnWidth(1), 270);
        QCOMPARE(w->iconSize(), QSize(24, 24));
    }

    void blockIconsTellEveryKindApart()
    {
        // Each kind's 16 by 16 image must differ byte for byte from every image drawn before it.
        QSet<QByteArray> seen;
        for (int kind = 0; kind < kBlockKindCount; ++kind) {
            const QImage image = DrawBlockIcon(kind, 16);
            QCOMPARE(image.size(), QSize(16, 16));
            const QByteArray bits(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
            QVERIFY2(!seen.contains(bits), qPrintable(QStringLiteral("kind %1 looks like another").arg(kind)));
            seen.insert(bits);
        }
        // A kind past the last one is drawn the same as noblock.
        QCOMPARE(DrawBlockIcon(kBlockKindCount + 5, 16), DrawBlockIcon(noblock, 16));
        // The icon carries three sizes.
        QCOMPARE(BlockIcon(screensblock).availableSizes().size(), 3);
    }

    void doubleClickExpandsAndImplodesGroups()
    {
        // A TZX tape holding one group around a pause; the load packs the
        // group into one meta block.
        const Bytes tzx = lumenprobe::test::Text("ZXTape!") + Bytes{0x1A, 0x01, 0x14} +  // signature, version 1.20
                          Bytes{0x21, 0x05} + lumenprobe::test::Text("Group") +           // group start, its name
                          Bytes{0x20, 0x64, 0x00} +                                      // pause of 100 ms
                          Bytes{0x22};                                                    // group end
        auto w = MakeWindow();
        w->OpenFile(true, Write("group.tzx", tzx), true, true);
        QTableView* list = w->Files()->List();
        // The load packs the group into one meta block in the last row.
        const int meta = w->Document().BlockCount() - 1;
        QCOMPARE(w->Document().GetKind(meta), int(metablock));

        // A single click makes the row current before the double click arrives.
        auto doubleClick = [list](int row) {
            const QModelIndex index = list->model()->index(row, 1);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
        };
        doubleClick(meta);
        // Expanding unpacks the group into its start, the pause and its end, three rows in place
        // of one, and selects all three.
        QCOMPARE(w->Document().BlockCount(), meta + 3);
        QCOMPARE(w->Document().GetKind(meta), int(tzxgroupstartblock));
        QCOMPARE(list->selectionModel()->selectedRows().size(), 3);

        doubleClick(meta + 1);  // the pause inside: the group is packed again
        QCOMPARE(w->Document().BlockCount(), meta + 1);
        QCOMPARE(w->Document().GetKind(meta), int(metablock));
        QCOMPARE(w->Files()->SelectedRow(), meta);
    }

    void pageTabsAllShowAndTheFileWindowGivesWay()
    {
        auto w = MakeWindow();
        w->SetFileWindowVisible(true);
        QTabBar* tabs = w->Pages()->tabBar();
        // Every tab shows when no scroll arrow of the tab bar is visible and the last tab ends
        // inside the bar.
        auto allTabsShow = [tabs] {
            for (QToolButton* arrow : tabs->findChildren<QToolButton*>())
                if (arrow->isVisible()) return false;
            return tabs->tabRect(tabs->count() - 1).right() < tabs->width();
        };
        QTest::qWait(20);
        QVERIFY(allTabsShow());
        const int dockWidth = w->Files()->width();

        // Sixty pixels above the minimum width: the tabs must still fit, and the file window is
        // the part that gets narrower.
        w->resize(w->minimumSizeHint().width() + 60, w->height());
        QTest::qWait(20);
        QVERIFY(allTabsShow());
        QVERIFY2(w->Files()->width() < dockWidth, qPrintable(QString::number(w->Files()->width())));
    }

    void fileWindowToggleAndCloseButtonAgree()
    {
        auto w = MakeWindow();
        // The file window starts hidden with ShowFile unchecked. Closing the window itself
        // unchecks the action.
        QVERIFY(w->Files()->isHidden());
        QVERIFY(!w->Action(ActionId::ShowFile)->isChecked());
        w->Action(ActionId::ShowFile)->trigger();
        QVERIFY(w->Files()->isVisible());
        w->Files()->close();  // its own close button
        QVERIFY(!w->Action(ActionId::ShowFile)->isChecked());
        QVERIFY(w->Files()->isHidden());
    }

    // ------------------------------------------------------------ the screen

    void zoomAndStretchLayTheScreenOut()
    {
        auto w = MakeWindow();
        ScreenView* view = w->Screen();
        struct Case {
            int zoom;
            QSize bitmap, box;
        };
        // At 150 the box scales but the bitmap does not: 256 × 1.5 = 384 and 192 × 1.5 = 288. At
        // 30 the box is 256 × 0.3 = 76.8 by 192 × 0.3 = 57.6, cut to 76 by 57. At 200 the bitmap
        // itself doubles to 512 by 384.
        for (const Case& c : {Case{200, {512, 384}, {512, 384}}, Case{150, {256, 192}, {384, 288}},
                              Case{30, {256, 192}, {76, 57}}, Case{100, {256, 192}, {256, 192}}}) {
            w->SetZoom(c.zoom);
            // The layout is applied on the idle pass, so the sizes are read after it.
            w->IdlePass();
            QCOMPARE(QSize(view->Bitmap().width, view->Bitmap().height), c.bitmap);
            QCOMPARE(view->PaintBox()->size(), c.box);
            QCOMPARE(view->Shown().size(), c.box);
            QCOMPARE(w->ZoomBox()->currentText(), QStringLiteral("%1 %").arg(c.zoom));
        }

        // Stretching resets the zoom and locks the zoom box; a zoom ends it.
        w->SetZoom(300);
        w->Action(ActionId::ScreensStretch)->trigger();
        // Stretching sets the stored zoom back to 100 even though 300 was set just before.
        QCOMPARE(w->CurrentSettings().Integer("ScreensZoomValue"), 100);
        QVERIFY(!w->ZoomBox()->isEnabled());
        w->IdlePass();
        // When stretched, the paint box fills the scroll area's viewport.
        QCOMPARE(view->PaintBox()->size(), view->ScrollBox()->viewport()->size());
        w->SetZoom(50);
        QVERIFY(!w->Action(ActionId::ScreensStretch)->isChecked());
        QVERIFY(w->ZoomBox()->isEnabled());

        // A zoom between the items shows without an item chosen.
        w->SetZoom(250);
        // 250 is not an item of the box, so no item is chosen and the placeholder shows the value.
        QCOMPARE(w->ZoomBox()->currentIndex(), -1);
        QCOMPARE(w->ZoomBox()->placeholderText(), QStringLiteral("250 %"));
        w->SetZoom(50);

        // An unreadable zoom is ignored.
        w->SetZoom(-1);
        // -1 leaves the earlier 50 in place.
        QCOMPARE(w->CurrentSettings().Integer("ScreensZoomValue"), 50);
        w->ZoomBox()->setCurrentIndex(w->ZoomBox()->findText(QStringLiteral("400 %")));
        // setCurrentIndex alone does not emit activated, which Qt raises only for a user's choice,
        // so the signal is emitted by hand to act as that choice.
        emit w->ZoomBox()->activated(w->ZoomBox()->currentIndex());
        QCOMPARE(w->CurrentSettings().Integer("ScreensZoomValue"), 400);
    }

    void screenIsRenderedWithTheViewOptions()
    {
        auto w = MakeWindow();
        w->OpenFile(true, Write("colours.tap", SampleTape()), true, true);
        w->IdlePass();
        // A reference into the view, read again after each idle pass.
        const PixelImage& bitmap = w->Screen()->Bitmap();
        // Pixel 0 is set (0xAA): red ink on blue paper in phase 0.
        QCOMPARE(bitmap.at(0, 0), MakeRgb(220, 0, 0));
        QCOMPARE(bitmap.at(1, 0), MakeRgb(0, 0, 160));
        // Toggling ScreensColours changes the colours of the first two pixels. It is toggled back
        // before the grid is turned on, so only the grid acts on the pixels checked after that.
        w->Action(ActionId::ScreensColours)->trigger();
        w->IdlePass();
        QCOMPARE(bitmap.at(0, 0), MakeRgb(0, 0, 0));
        QCOMPARE(bitmap.at(1, 0), MakeRgb(200, 200, 200));
        w->Action(ActionId::ScreensColours)->trigger();
        w->Action(ActionId::Grid)->trigger();
        w->IdlePass();
        QCOMPARE(bitmap.at(1, 0), MakeRgb(200, 200, 200));  // cell 0,0 of the grid: normal white
        QCOMPARE(bitmap.at(9, 0), MakeRgb(252, 252, 252));  // cell 1,0: bright white
    }

    void flashRunsOnlyWhileBlinking()
    {
        auto w = MakeWindow();
        w->OpenFile(true, Write("flash.tap", SampleTape()), true, true);
        w->activateWindow();
        // Flash is tested only with an active window; a platform that gives none skips the test.
        if (!QTest::qWaitForWindowActive(w.get())) QSKIP("the platform gives no active window");
        w->IdlePass();
        // Phase 0 before any tick. One tick moves to phase 1 and asks for a repaint at level 2.
        QCOMPARE(w->FlashPhase(), 0);
        w->FlashTick();
        QCOMPARE(w->FlashPhase(), 1);
        QCOMPARE(w->PendingRepaintLevel(), 2);
        w->IdlePass();
        // Pixel 0 now shows the paper colour that pixel 1 had in phase 0.
        QCOMPARE(w->Screen()->Bitmap().at(0, 0), MakeRgb(0, 0, 160));  // ink and paper swapped

        // Turned off in phase 1: one more tick back to phase 0, then none.
        w->Action(ActionId::Blinking)->trigger();
        w->IdlePass();
        w->FlashTick();
        QCOMPARE(w->FlashPhase(), 0);
        w->IdlePass();
        w->FlashTick();
        QCOMPARE(w->FlashPhase(), 0);
        QCOMPARE(w->PendingRepaintLevel(), 0);
    }

    void repaintRequestsOnlyRaiseTheLevel()
    {
        auto w = MakeWindow();
        // The first idle pass clears whatever start-up asked for. A lower request leaves the
        // pending level at 3, and the next idle pass brings it back to 0.
        w->IdlePass();
        w->requestRepaint(3);
        w->requestRepaint(1);
        QCOMPARE(w->PendingRepaintLevel(), 3);
        w->IdlePass();
        QCOMPARE(w->PendingRepaintLevel(), 0);
    }

    // ------------------------------------------------------------ settings

    void settingsSurviveARestart()
    {
        const QString path = Write("recent.tap", SampleTape());
        {
            // The settings checked below are read after this window has been closed and destroyed.
            auto w = MakeWindow();
            w->SetZoom(200);
            w->SetGrid(true);
            w->SetBlinking(false);
            // Token set 3 comes back as TokenBeta3 checked.
            w->SetTokenSet(3);
            w->SetSyntaxHighlight(true);
            w->SetHexadecimal(true);
            w->SetByteViewColumns(16);
            w->SetPicProportional(false);
            w->SetFontSize(14);
            w->OpenFile(true, path, true, true);
            QVERIFY(w->Files()->isVisible());
            // A bar hidden here comes back hidden after the restart.
            w->ToolBar(QStringLiteral("PrintBar"))->hide();
            w->close();
        }
        auto settings = OpenUserSettings();
        QCOMPARE(settings->value("Settings/ScreensZoomValue").toInt(), 200);
        // One recent file, stored as the count LastUsedFiles and the numbered key LastUsedFile1.
        QCOMPARE(settings->value("Settings/LastUsedFiles").toInt(), 1);
        QCOMPARE(settings->value("Settings/LastUsedFile1").toString(), path);
        QVERIFY(settings->contains("Path"));
        QVERIFY(settings->contains("Settings/Bars/State"));

        auto w = MakeWindow();
        QCOMPARE(w->CurrentSettings().Integer("ScreensZoomValue"), 200);
        QCOMPARE(w->ZoomBox()->currentText(), QStringLiteral("200 %"));
        QVERIFY(w->Action(ActionId::Grid)->isChecked());
        QVERIFY(!w->Action(ActionId::Blinking)->isChecked());
        QVERIFY(w->Action(ActionId::TokenBeta3)->isChecked());
        QVERIFY(!w->Action(ActionId::Token48)->isChecked());
        QVERIFY(w->Action(ActionId::TextEditSyntaxHighlight)->isChecked());
        QVERIFY(!w->Action(ActionId::TextEditColours)->isChecked());
        QVERIFY(w->Action(ActionId::Hex)->isChecked());
        QCOMPARE(w->CurrentSettings().Integer("ByteViewColumns"), 16);
        QVERIFY(!w->Action(ActionId::PicViewProportional)->isChecked());
        QCOMPARE(w->CurrentSettings().Integer("BasicFontSize"), 14);
        QCOMPARE(w->RecentFiles(), QStringList{path});
        // Toolbar positions come back; the file window was stored hidden.
        QVERIFY(w->ToolBar(QStringLiteral("PrintBar"))->isHidden());
        QVERIFY(w->Files()->isHidden());
        QVERIFY(!w->Action(ActionId::ShowFile)->isChecked());
    }

    void settingsAreReadInTableOrderAndBounded()
    {
        {
            auto s = OpenUserSettings();
            // Every value stored below is out of range, unreadable or in conflict with another;
            // the checks after the window starts show what each one falls back to.
            s->setValue("Settings/ScreensZoomValue", 150);
            // Stretching wins over the stored 150, and the zoom reads back as 100.
            s->setValue("Settings/ScreensStretchedView", true);
            // 10 is not a column count, so 8 is used.
            s->setValue("Settings/ByteViewColumns", 10);
            s->setValue("Settings/IconScaling", "Huge");
            s->setValue("Settings/BasicTokenType", 0);
            // An indentation of 1000000 reads back as 1.
            s->setValue("Settings/IndentationWidth", 1000000);
            s->setValue("Settings/LastUsedFiles", 2);
            // The empty entry is passed over, so of the two entries only /somewhere/else.tap is
            // listed.
            s->setValue("Settings/LastUsedFile1", "");
            s->setValue("Settings/LastUsedFile2", "/somewhere/else.tap");
            s->setValue("Settings/BasicFontSize", "-5");
            s->setValue("Settings/ScreensGridEnabled", "perhaps");
            s->setValue("Settings/Bars/State", QByteArray("not a toolbar state at all"));
            // The state is missing: no rectangle value is applied.
            s->setValue("Settings/MainWindowLeftPos", 5);
            s->setValue("Settings/MainWindowWidth", 321);
        }
        auto w = MakeWindow();
        const QSize size = w->size();
        QVERIFY(w->Action(ActionId::ScreensStretch)->isChecked());
        QCOMPARE(w->CurrentSettings().Integer("ScreensZoomValue"), 100);
        QCOMPARE(w->CurrentSettings().Integer("ByteViewColumns"), 8);
        // The unknown IconScaling value Huge gives 16-pixel icons.
        QCOMPARE(w->IconPixels(), 16);
        QVERIFY(w->Action(ActionId::Token48)->isChecked());
        QCOMPARE(w->CurrentSettings().Integer("IndentationWidth"), 1);
        // The font size "-5" reads back as 10.
        QCOMPARE(w->CurrentSettings().Integer("BasicFontSize"), 10);
        // "perhaps" does not read as on, so the grid stays off.
        QVERIFY(!w->Action(ActionId::Grid)->isChecked());
        QCOMPARE(w->RecentFiles(), QStringList{"/somewhere/else.tap"});  // the empty one is skipped
        QCOMPARE(w->size(), size);
        // The stored width of 321 is not applied.
        QVERIFY(w->size().width() != 321);
        w.reset();

        // A count beyond the list's ten entries is not taken at all.
        {
            auto s = OpenUserSettings();
            // A count far beyond ten: the window lists no recent file at all, while
            // ReadRecentFiles given the same count directly still returns /x.tap.
            s->setValue("Settings/LastUsedFiles", 99999999);
            for (int i = 1; i <= 12; ++i) s->setValue(QStringLiteral("Settings/LastUsedFile%1").arg(i), "/x.tap");
        }
        QCOMPARE(ReadRecentFiles(*OpenUserSettings(), 99999999), QStringList{"/x.tap"});
        QVERIFY(MakeWindow()->RecentFiles().isEmpty());
    }

    void windowPlacementIsReadUntilAValueIsMissing()
    {
        {
            auto s = OpenUserSettings();
            // State, left, top and width read as numbers but height does not, so
            // ReadWindowPlacement stops with four fields read. The width read before the stop is
            // still applied to the window.
            s->setValue("Settings/MainWindowState", 0);
            s->setValue("Settings/MainWindowLeftPos", 10);
            s->setValue("Settings/MainWindowTopPos", 20);
            s->setValue("Settings/MainWindowWidth", 700);
            s->setValue("Settings/MainWindowHeight", "tall");
        }
        const WindowPlacement p = ReadWindowPlacement(*OpenUserSettings());
        QCOMPARE(p.fieldsRead, 4);
        QCOMPARE(p.width, 700);
        auto w = MakeWindow();
        QCOMPARE(w->width(), 700);
    }

    void restoredToolbarsShowAllTheirButtons_data()
    {
        QTest::addColumn<int>("blocksBarWidth");
        QTest::newRow("squeezed by hand") << 12;
        QTest::newRow("dragged wide") << 3000;
    }
    void restoredToolbarsShowAllTheirButtons()
    {
        // The width the user once dragged a bar to is kept in the saved
        // state; a start where the bars fit shows all their buttons anyway.
        QFETCH(int, blocksBarWidth);
        // Bars in order of their lines and places in them.
        auto lines = [](Tmainform& w) {
            // Only the toolbars that are direct children of the window.
            QList<QToolBar*> bars = w.findChildren<QToolBar*>(Qt::FindDirectChildrenOnly);
            std::sort(bars.begin(), bars.end(), [](QToolBar* a, QToolBar* b) {
                // Sorted by line, then by place within the line. Each entry holds y and the name,
                // so a bar that moves to another line or changes place changes the list.
                return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
            });
            QStringList order;
            for (QToolBar* bar : bars) order << QStringLiteral("%1 %2").arg(bar->y()).arg(bar->objectName());
            return order;
        };
        QStringList before;
        {
            auto w = MakeWindow();
            // A line of its own for the BASIC bars, as the user may drag them.
            w->insertToolBarBreak(w->ToolBar(QStringLiteral("BasicProgramBar")));
            QTest::qWait(20);
            before = lines(*w);
            w->close();
        }
        {
            auto s = OpenUserSettings();
            // The saved state is patched so that BlocksBar carries a dragged width of 12 or 3000
            // pixels. After the restart the bars must keep their lines and still show every
            // button.
            const QByteArray state = WithDraggedWidth(s->value("Settings/Bars/State").toByteArray(),
                                                      QStringLiteral("BlocksBar"), blocksBarWidth);
            QVERIFY(!state.isEmpty());
            s->setValue("Settings/Bars/State", state);
        }
        auto w = MakeWindow();
        QTest::qWait(20);
        QCOMPARE(lines(*w), before);
        for (QToolBar* bar : w->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly)) {
            for (QAction* action : bar->actions()) {
                const QWidget* button = bar->widgetForAction(action);
                // A button counts as shown when it is visible and lies wholly inside its bar.
                QVERIFY2(button && button->isVisible() && bar->rect().contains(button->geometry()),
                         qPrintable(bar->objectName() + ": " + action->text()));
            }
        }
    }

    void windowPlacementStaysPutOverRestarts_data()
    {
        QTest::addColumn<bool>("maximised");
        QTest::newRow("normal") << false;
        QTest::newRow("maximised") << true;
    }
    void windowPlacementStaysPutOverRestarts()
    {
        // The offscreen platform gives windows a frame, so a position saved
        // with the frame and restored without it (or the other way round)
        // shows as a creep from one start to the next.
        QFETCH(bool, maximised);
        // When maximised, it is the normal geometry that has to survive the restarts.
        const QRect placed(130, 70, 720, 480);
        {
            auto w = MakeWindow();
            w->setGeometry(placed);
            if (maximised) w->showMaximized();
            QTest::qWait(20);
            w->close();
        }
        // Two restarts, so a creep that adds the frame on each start would show on the second even
        // if the first matched.
        for (int restart = 1; restart <= 2; ++restart) {
            auto w = MakeWindow();
            QTest::qWait(20);
            QCOMPARE(w->isMaximized(), maximised);
            QCOMPARE(maximised ? w->normalGeometry() : w->geometry(), placed);
            w->close();
        }
    }

    // ------------------------------------------------------------ keys, menus, help

    void altShortcutsWinOverMenuMnemonics()
    {
        auto w = MakeWindow();
        w->OpenFile(true, Write("keys.tap", SampleTape()), true, true);
        // Hex is enabled only on the byte page, so that page is made active first.
        w->Pages()->setCurrentIndex(kPageBytes);
        QVERIFY(Enabled(*w, ActionId::Hex));
        QVERIFY(!w->Action(ActionId::Hex)->isChecked());
        w->Files()->List()->setFocus();
        // Alt+H reaches the Hex action and toggles it on, then off again, instead of being taken
        // as a menu mnemonic.
        QTest::keyClick(w->Files()->List(), Qt::Key_H, Qt::AltModifier);
        QVERIFY(w->Action(ActionId::Hex)->isChecked());
        QTest::keyClick(w->Files()->List(), Qt::Key_H, Qt::AltModifier);
        QVERIFY(!w->Action(ActionId::Hex)->isChecked());
    }

    void f10BringsBackTheMainMenuBar()
    {
        auto w = MakeWindow();
        QToolBar* bar = w->ToolBar(QStringLiteral("MainMenuBar"));
        // With the main menu bar hidden, the window's popup menu has a single entry that brings
        // the bar back; with the bar shown there is no popup at all.
        bar->hide();
        QMenu* popup = w->createPopupMenu();
        QVERIFY(popup);
        QCOMPARE(popup->actions().size(), 1);
        QCOMPARE(popup->actions()[0]->text(), QStringLiteral("&Reactivate main menu bar"));
        delete popup;

        // The test sends releases: Shift+F10 leaves the bar hidden, while F10 alone shows it
        // again.
        QTest::keyRelease(w.get(), Qt::Key_F10, Qt::ShiftModifier);
        QVERIFY(bar->isHidden());
        QTest::keyRelease(w.get(), Qt::Key_F10);
        QVERIFY(!bar->isHidden());
        QVERIFY(!w->createPopupMenu());
    }

    void rightClickAnywhereOffersTheMenuBarBack()
    {
        auto w = MakeWindow();
        w->OpenFile(true, Write("menu.tap", SampleTape()), true, true);
        // The entries of the menu a right-click on the widget opens, if any;
        // `choose` picks the first.
        auto rightClick = [](QWidget* target, bool choose = false) {
            // The event carries the point both in the widget and on the screen. Any popup it opens
            // is read as the active popup widget and closed before the lambda returns.
            const QPoint at(5, 5);
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
            QCoreApplication::sendEvent(target, &event);
            QStringList entries;
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (const QAction* a : menu->actions()) entries << a->text();
                if (choose && !menu->actions().isEmpty()) menu->actions().front()->trigger();
                menu->close();
            }
            return entries;
        };
        QWidget* list = w->Files()->List()->viewport();
        QWidget* screen = w->Screen()->ScrollBox()->viewport();
        QWidget* pageBar = w->ToolBar(QStringLiteral("ColoursBar"));
        // With the main menu bar shown, a right-click on the list, the screen or a page toolbar
        // opens no menu.
        for (QWidget* target : {list, screen, pageBar}) QCOMPARE(rightClick(target), QStringList());

        w->ToolBar(QStringLiteral("MainMenuBar"))->hide();
        const QStringList back{QStringLiteral("&Reactivate main menu bar")};
        for (QWidget* target : {list, screen, pageBar}) QCOMPARE(rightClick(target), back);
        w->Pages()->setCurrentIndex(kPageBytes);
        auto* byteView = w->findChild<QTableView*>(QStringLiteral("hexedit"));
        // The byte view, found by its object name, offers the same entry once its page is active.
        QCOMPARE(rightClick(byteView->viewport()), back);

        // Choosing the entry shows the main menu bar again.
        QCOMPARE(rightClick(list, true), back);
        QVERIFY(!w->ToolBar(QStringLiteral("MainMenuBar"))->isHidden());
    }

    void toolbarsMenuListsAndTogglesEveryBar()
    {
        auto w = MakeWindow();
        QMenu* menu = w->findChild<QMenu*>(QStringLiteral("ToolbarsMenu"));
        // The menu fills in its entries when it is about to show.
        emit menu->aboutToShow();
        QStringList captions;
        for (QAction* a : menu->actions()) captions << a->text();
        QCOMPARE(captions.front(), QStringLiteral("Main menu bar"));
        for (const char* caption : {"Blocks bar", "Print bar", "File window", "Screen$ View bar", "Debugger tools"})
            QVERIFY2(captions.contains(QLatin1String(caption)), caption);
        QAction* print = menu->actions()[captions.indexOf(QStringLiteral("Print bar"))];
        QVERIFY(print->isChecked());
        print->trigger();
        QVERIFY(w->ToolBar(QStringLiteral("PrintBar"))->isHidden());
        QAction* files = menu->actions()[captions.indexOf(QStringLiteral("File window"))];
        // The file window starts hidden, so its entry is unchecked. Triggering the entry shows the
        // window and checks ShowFile as well.
        QVERIFY(!files->isChecked());
        files->trigger();
        QVERIFY(w->Files()->isVisible());
        QVERIFY(w->Action(ActionId::ShowFile)->isChecked());
    }

    void viewMenuShowsTheColoursOfTheActivePage()
    {
        auto w = MakeWindow();
        QMenu* view = w->findChild<QMenu*>(QStringLiteral("ViewMenu"));
        // While the menu is open, only the active page's colours action is visible: first the
        // screen one, then on the text page the text one. Once the menu hides, the screen colours
        // action is visible again.
        emit view->aboutToShow();
        QVERIFY(w->Action(ActionId::ScreensColours)->isVisible());
        QVERIFY(!w->Action(ActionId::TextEditColours)->isVisible());
        emit view->aboutToHide();
        w->Pages()->setCurrentIndex(kPageText);
        emit view->aboutToShow();
        QVERIFY(!w->Action(ActionId::ScreensColours)->isVisible());
        QVERIFY(w->Action(ActionId::TextEditColours)->isVisible());
        emit view->aboutToHide();
        QVERIFY(w->Action(ActionId::ScreensColours)->isVisible());
    }

    void actionsCarryTheirTableEntries()
    {
        auto w = MakeWindow();
        QAction* open = w->Actions().ByName(QStringLiteral("FileOpenAction"));
        QVERIFY(open);
        // The caption, shortcut, tip and help context 2000 all come from FileOpenAction's table
        // entry.
        QCOMPARE(open->text(), QStringLiteral("&Open ..."));
        QCOMPARE(open->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
        QCOMPARE(open->toolTip(), QStringLiteral("opens a file from disk"));
        QCOMPARE(HelpContextOf(open), 2000);
        QCOMPARE(w->Action(ActionId::Hex)->shortcut(), QKeySequence(Qt::ALT | Qt::Key_H));
        // Token sets are one radio group.
        w->Action(ActionId::Token128)->setEnabled(true);
        w->Action(ActionId::Token128)->trigger();
        QVERIFY(!w->Action(ActionId::Token48)->isChecked());
        // Token128 is stored as BasicTokenType 2.
        QCOMPARE(w->CurrentSettings().Integer("BasicTokenType"), 2);
        // Text colours and syntax highlighting exclude each other; both may be off.
        w->SetTextColours(true);
        w->SetSyntaxHighlight(true);
        // Turning syntax highlighting on turns text colours off. Turning it off again does not
        // bring text colours back, so both end up off.
        QVERIFY(!w->Action(ActionId::TextEditColours)->isChecked());
        w->SetSyntaxHighlight(false);
        QVERIFY(!w->Action(ActionId::TextEditColours)->isChecked());
        QVERIFY(!w->Action(ActionId::TextEditSyntaxHighlight)->isChecked());
    }

    void contextHelpOpensTheContextUnderTheMouse()
    {
        // The help folder holds only an empty index.html. openUrl records the URLs it is given
        // instead of opening them.
        QTemporaryDir helpDir;
        QFile index(helpDir.filePath("index.html"));
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.close();
        auto w = MakeWindow();
        QList<QUrl> opened;
        w->Help()->SetHelpFolder(helpDir.path());
        w->Help()->openUrl = [&opened](const QUrl& url) {
            opened.append(url);
            return true;
        };

        // A toolbar button: the context of its action.
        QToolBar* colours = w->ToolBar(QStringLiteral("ColoursBar"));
        QWidget* gridButton = colours->widgetForAction(w->Action(ActionId::Grid));
        // In context help mode the next click goes to help instead of to the button, so Grid stays
        // unchecked, and both the mode and its action turn off.
        w->Action(ActionId::HelpContext)->trigger();
        QVERIFY(w->Help()->Mode());
        QTest::mouseClick(gridButton, Qt::LeftButton);
        QVERIFY(!w->Help()->Mode());
        QVERIFY(!w->Action(ActionId::HelpContext)->isChecked());
        QCOMPARE(opened.size(), 1);
        // The opened URL's fragment carries the context number: 2030 for the Grid button's action.
        QCOMPARE(opened[0].fragment(), QStringLiteral("2030"));
        QVERIFY(!w->Action(ActionId::Grid)->isChecked());  // the click was swallowed

        // The page: its own context.
        w->Action(ActionId::HelpContext)->trigger();
        QWidget* paintArea = w->Screen()->ScrollBox()->viewport();
        // A click in the screen's paint area gives the page's context, 1000.
        QTest::mouseClick(paintArea, Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened[1].fragment(), QStringLiteral("1000"));

        // F1: the context of the focused control, or of the nearest parent with one.
        w->SetFileWindowVisible(true);
        w->Files()->List()->setFocus();
        QTest::keyClick(w->Files()->List(), Qt::Key_F1);
        QCOMPARE(opened.size(), 3);
        QCOMPARE(opened[2].fragment(), QStringLiteral("2010"));

        // Without a help folder there is a message instead.
        QStringList helpMessages;
        w->Help()->showMessage = [&helpMessages](const QString& m) { helpMessages.append(m); };
        w->Help()->SetHelpFolder(helpDir.filePath("missing"));
        // With a folder that does not exist, Open returns false and one message arrives through
        // the help layer's own hook.
        QVERIFY(!w->Help()->Open(1000));
        QCOMPARE(helpMessages.size(), 1);
    }
};

// The test classes of the other files.
std::unique_ptr<QObject> MakeTextViewTests();
std::unique_ptr<QObject> MakeSysVarsViewTests();
std::unique_ptr<QObject> MakeByteViewTests();
std::unique_ptr<QObject> MakeBlockInfoViewTests();
std::unique_ptr<QObject> MakeArchiveDialogTests();
std::unique_ptr<QObject> MakeFamilyLinkTests();
std::unique_ptr<QObject> MakeDebugViewTests();
std::unique_ptr<QObject> MakePictureViewTests();
std::unique_ptr<QObject> MakePrintPreviewTests();
std::unique_ptr<QObject> MakeOptionsDialogTests();
std::unique_ptr<QObject> MakeHelpTests();

// Options of QTest that take the next argument as their value.
static const QStringList kOptionsWithValue = {"-o", "-maxwarnings", "-eventdelay", "-keydelay", "-mousedelay",
                                              "-seed", "-platform", "-perfcounter", "-minimumvalue",
                                              "-minimumtotal", "-iterations", "-median", "-repeat"};

// Builds the application on the offscreen platform with its settings in a temporary folder, and
// creates one object per test class. It then runs through QTest::qExec each class that holds a
// function named on the command line, or every class when none is named. The exit code is the sum
// of the failures.
int main(int argc, char** argv)
{
    // The offscreen platform warns about every window it cannot size; the
    // warning says nothing about the window under test.
    static const QtMessageHandler defaultHandler = qInstallMessageHandler(nullptr);
    // A QtMessageHandler is a plain function pointer, so the lambda captures nothing and reaches
    // the previous handler through the static above.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (message.contains(QLatin1String("does not support propagateSizeHints"))) return;
        defaultHandler(type, context, message);
    });
    // The settings go to a folder of their own, never the user's.
    QTemporaryDir config;
    // Both variables are set before QApplication is built, since the platform is chosen then. The
    // config folder is declared first, so it outlives the application.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // QSettings places its files by these two names, which now lands them under the temporary
    // folder.
    QApplication::setOrganizationName(QLatin1String(kOrganisation));
    QApplication::setApplicationName(QLatin1String(kApplication));
    // Every test object exists before any test runs and lives until main returns.
    MainWindowTests mainWindow;
    const std::unique_ptr<QObject> textView = MakeTextViewTests();
    const std::unique_ptr<QObject> sysVarsView = MakeSysVarsViewTests();
    const std::unique_ptr<QObject> byteView = MakeByteViewTests();
    const std::unique_ptr<QObject> blockInfoView = MakeBlockInfoViewTests();
    const std::unique_ptr<QObject> archiveDialog = MakeArchiveDialogTests();
    const std::unique_ptr<QObject> familyLink = MakeFamilyLinkTests();
    const std::unique_ptr<QObject> debugView = MakeDebugViewTests();
    const std::unique_ptr<QObject> pictureView = MakePictureViewTests();
    const std::unique_ptr<QObject> printPreview = MakePrintPreviewTests();
    const std::unique_ptr<QObject> optionsDialog = MakeOptionsDialogTests();
    const std::unique_ptr<QObject> help = MakeHelpTests();
    // A test function named on the command line runs in the class that has it.
    QStringList named;
    // Arguments that do not start with '-' are taken as test function names.
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith(QLatin1Char('-'))) {
            // An option that takes a value skips that value too, so in -o log.txt the file name is
            // not taken as a test function.
            if (kOptionsWithValue.contains(arg)) ++i;
            continue;
        }
        // A data tag after a colon is dropped: windowPlacementStaysPutOverRestarts:normal names
        // windowPlacementStaysPutOverRestarts.
        named.append(arg.section(QLatin1Char(':'), 0, 0));
    }
    int failures = 0;
    // The run order is this list's order, which differs from the order of creation.
    for (QObject* tests : {static_cast<QObject*>(&mainWindow), textView.get(), sysVarsView.get(), familyLink.get(),
                           archiveDialog.get(), byteView.get(), blockInfoView.get(), debugView.get(),
                           pictureView.get(), printPreview.get(), optionsDialog.get(), help.get()}) {
        // A class runs when it has a method whose signature is the name followed by (). Test
        // functions take no arguments, so that is the signature they are registered under.
        const bool has = named.isEmpty() || std::any_of(named.begin(), named.end(), [tests](const QString& name) {
                             return tests->metaObject()->indexOfMethod((name + QStringLiteral("()")).toLatin1()) >= 0;
                         });
        // Each class is given the whole command line; qExec returns the number of its failed
        // tests.
        if (has) failures += QTest::qExec(tests, argc, argv);
    }
    // The total number of failures is the exit code, 0 when every test passes.
    return failures;
}

#include "MainWindowTests.moc"
