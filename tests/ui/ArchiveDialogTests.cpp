// The archive member chooser, and the window opening archives through it.
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QListView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QToolBar>
#include <QTreeView>

#include <memory>

#include "PageTestBase.h"
#include "StoredZip.h"
#include "document/Crc32.h"
#include "document/FileTypes.h"
#include "platform/ArchiveReader.h"
#include "ui/ArchiveDialog.h"
#include "ui/HelpLayer.h"
#include "ui/ShellText.h"

using namespace lumenprobe;
using namespace lumenprobe::ui;
using lumenprobe::test::Header;
using lumenprobe::test::StoredZip;
using lumenprobe::test::TapRecord;
using lumenprobe::test::Text;
using lumenprobe::test::operator+;

namespace {

// A CODE header (type 3) of 4 bytes at 32768 and then its 4 data bytes; the records take 2 + 1 +
// 17 + 1 = 21 and 2 + 1 + 4 + 1 = 8 bytes, the 29 that the window later reports as the member's
// size.
Bytes SampleTap(const char* name)
{
    return TapRecord(0, Header(3, name, 4, 32768, 0)) + TapRecord(255, {1, 2, 3, 4});
}

// The rows of that tape: the two file rows, the header and its data.
constexpr int kTapRows = 4;

}  // namespace

// Each private slot runs as one QtTest case, with init clearing the recorded state before every
// case so counts and messages start from zero.
class ArchiveDialogTests : public PageTestBase {
    Q_OBJECT

private:
    // Messages the window would have shown, collected here instead of being displayed.
    QStringList messages_;
    // What the chooser was offered the last time, and the row it picks (-1:
    // it is cancelled).
    QStringList offered_;
    int pick_ = 0;
    // How often the window called the chooser, so a case can tell whether an opening went through
    // it or skipped it.
    int chooserRuns_ = 0;

    // The window's two hooks are replaced before it is shown: messages are recorded, and the
    // chooser is never shown modally but has its offered names recorded, row pick_ selected and
    // its choice returned at once.
    std::unique_ptr<Tmainform> Window(const QString& commandLine = {})
    {
        auto w = std::make_unique<Tmainform>(commandLine);
        w->showMessage = [this](const QString& m) { messages_.append(m); };
        w->runArchiveDialog = [this](TOpenZipFileForm& chooser) {
            ++chooserRuns_;
            offered_.clear();
            for (int r = 0; r < chooser.Model()->rowCount(); ++r)
                offered_ << chooser.Model()->index(r, 0).data().toString();
            // A pick of -1 stands for a cancelled chooser, which leaves the choice empty as an
            // unselected chooser does.
            chooser.SelectRow(pick_);
            return chooser.ChosenMember();
        };
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get())) qWarning("window not exposed");
        w->FirstActivation();
        return w;
    }

    // The members are unsorted and include a text file, so what the chooser is offered shows both
    // its sorting and its filtering.
    QString GamesZip()
    {
        return Write(QStringLiteral("games.zip"), StoredZip({{"readme.txt", Text("notes")},
                                                             {"sub/SECOND.TAP", SampleTap("second")},
                                                             {"FIRST.TAP", SampleTap("first")}}));
    }

private slots:
    void init()
    {
        messages_.clear();
        offered_.clear();
        pick_ = 0;
        chooserRuns_ = 0;
    }

    void chooserShowsTheMembers()
    {
        ArchiveMember member;
        member.name = "sub/GAME.TAP";
        member.size = 29;
        member.fileTypeId = kFileTap;
        member.typeText = "Simple tape files";
        member.attributes = "R..A";
        member.crc = 0x0012ABCD;
        ArchiveMember other = member;
        other.name = "\xC3\xA9t\xC3\xA9.tap";  // UTF-8, as the archive layer gives names
        // Size and CRC are optional; once reset they show as empty cells, as column 5 of row 1 is
        // checked to be.
        other.crc.reset();
        other.size.reset();

        TOpenZipFileForm chooser;
        QCOMPARE(chooser.windowTitle(), QStringLiteral("Open compressed file..."));
        QCOMPARE(HelpContextOf(&chooser), 105);
        chooser.SetMembers({member, other});
        QStandardItemModel* model = chooser.Model();
        QStringList captions;
        for (int c = 0; c < model->columnCount(); ++c) captions << model->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(captions, (QStringList{"File name:", "Size:", "Type:", "Time:", "Attrs:", "CRC:"}));
        QStringList first;
        for (int c = 0; c < model->columnCount(); ++c) first << model->index(0, c).data().toString();
        // The CRC 0x0012ABCD shows as eight upper-case digits with its leading zeros, and the
        // unset time as an empty cell.
        QCOMPARE(first, (QStringList{"sub/GAME.TAP", "29", "Simple tape files", "", "R..A", "0012ABCD"}));
        QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral(u"\u00E9t\u00E9.tap"));
        QCOMPARE(model->index(1, 5).data().toString(), QString());
        QVERIFY(!model->index(0, 0).data(Qt::DecorationRole).value<QIcon>().isNull());

        // OK waits for a choice; the choice is the name as the archive has it.
        QVERIFY(!chooser.OkButton()->isEnabled());
        QCOMPARE(chooser.ChosenMember(), std::string());
        chooser.SelectRow(1);
        QVERIFY(chooser.OkButton()->isEnabled());
        QCOMPARE(chooser.ChosenMember(), other.name);

        // Four view styles, one at a time, "details" first.
        QVERIFY(chooser.StyleAction(TOpenZipFileForm::ViewStyle::Details)->isChecked());
        // isVisibleTo is used because the chooser itself is never shown in this case.
        QVERIFY(chooser.Details()->isVisibleTo(&chooser));
        QStringList styleNames;
        for (QAction* a : chooser.StyleBar()->actions()) styleNames << a->text();
        QCOMPARE(styleNames, (QStringList{"large symbols", "small symbols", "list", "details"}));
        chooser.StyleAction(TOpenZipFileForm::ViewStyle::List)->trigger();
        QCOMPARE(chooser.CurrentViewStyle(), TOpenZipFileForm::ViewStyle::List);
        QVERIFY(!chooser.StyleAction(TOpenZipFileForm::ViewStyle::Details)->isChecked());
        QVERIFY(chooser.Symbols()->isVisibleTo(&chooser));
        QCOMPARE(chooser.Symbols()->flow(), QListView::TopToBottom);
        chooser.StyleAction(TOpenZipFileForm::ViewStyle::LargeSymbols)->trigger();
        QCOMPARE(chooser.Symbols()->viewMode(), QListView::IconMode);
        // The selection is the same whichever way the list is shown.
        QCOMPARE(chooser.ChosenMember(), other.name);
    }

    // Runs twice, once with a single member and once adding a 117-character path, checking that
    // the columns fit and that a double click accepts the dialog.
    void doubleClickChoosesAndTheColumnsFit()
    {
        ArchiveMember member;
        member.name = "Manic Miner (1983).tzx";
        member.size = 123456;
        member.typeText = "Complex tape files";
        member.modified = 1700000000;
        member.attributes = "....";
        member.crc = 0xFFFFFFFF;
        ArchiveMember longer = member;
        longer.name = "collections/" + std::string(40, 'x') + "/" + std::string(60, 'y') + ".tzx";
        for (const bool tooWide : {false, true}) {
            TOpenZipFileForm chooser;
            chooser.SetMembers(tooWide ? std::vector<ArchiveMember>{member, longer}
                                       : std::vector<ArchiveMember>{member});
            chooser.show();
            QVERIFY(QTest::qWaitForWindowExposed(&chooser));
            // Every column in full and in view; a name longer than the screen
            // allows gives way to the others.
            QTreeView* details = chooser.Details();
            QHeaderView* header = details->header();
            const QAbstractItemView* cells = details;
            // With the long name present column 0 is left out, since it is the column allowed to
            // be narrower than its contents.
            for (int c = tooWide ? 1 : 0; c < header->count(); ++c)
                QVERIFY2(cells->sizeHintForColumn(c) <= header->sectionSize(c), qPrintable(QString::number(c)));
            QVERIFY(header->length() <= details->viewport()->width());
            QVERIFY(chooser.width() >= 422);

            const QRect cell = details->visualRect(chooser.Model()->index(tooWide ? 1 : 0, 0));
            // The single click selects the row first; the double click on the same cell then
            // accepts the dialog.
            QTest::mouseClick(details->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(details->viewport(), Qt::LeftButton, {}, cell.center());
            QCOMPARE(chooser.result(), int(QDialog::Accepted));
            QCOMPARE(chooser.ChosenMember(), tooWide ? longer.name : member.name);
        }
    }

    void openingAnArchiveGoesThroughTheChooser()
    {
        auto w = Window();
        const QString zip = GamesZip();
        // Row 1 of the offered list is sub/SECOND.TAP once the chooser has sorted the names.
        pick_ = 1;
        w->OpenFile(true, zip, true, true);
        QCOMPARE(offered_, (QStringList{"FIRST.TAP", "sub/SECOND.TAP"}));  // sorted, without the text
        QCOMPARE(w->Document().BlockCount(), kTapRows);
        QCOMPARE(QString::fromStdString(w->Document().GetColumnText(2, Column::Name)),
                 QStringLiteral("BYTES \"second\" CODE 32768,4"));
        const Bytes second = SampleTap("second");
        const QString crc = QString::fromStdString(CrcText(Crc32(second)));
        // Row 1 describes the extracted member, its CRC and its 29 bytes, not the archive holding
        // it.
        QCOMPARE(QString::fromStdString(w->Document().GetColumnText(1, Column::Info)),
                 QStringLiteral("Format:TAP/BLK,  CRC:%1,  Size:29").arg(crc));
        // The archive is what is remembered and named, the member beside it.
        QCOMPARE(w->FileName(), QFileInfo(zip).absoluteFilePath());
        QVERIFY(w->FromArchive());
        QCOMPARE(w->RecentFiles().value(0), QFileInfo(zip).absoluteFilePath());
        // The title puts the archive path and the member name between brackets, separated by '|'.
        QVERIFY(w->windowTitle().startsWith(kCaptionPrefix + QLatin1Char('[')));
        QVERIFY2(w->windowTitle().endsWith(QStringLiteral("games.zip|sub/SECOND.TAP]")), qPrintable(w->windowTitle()));
        QVERIFY(messages_.isEmpty());

        // Cancelling keeps what is shown; so does a member that cannot be
        // extracted, without a word.
        pick_ = -1;
        w->OpenFile(true, zip, true, true);
        // The chooser ran again for the cancelled opening, yet the four rows of the earlier member
        // remain.
        QCOMPARE(chooserRuns_, 2);
        QCOMPARE(w->Document().BlockCount(), kTapRows);
        const QString broken = Write(QStringLiteral("broken.zip"), StoredZip({{"EMPTY.TAP", {}}}));
        pick_ = 0;
        // The zero-byte member gives nothing to load, so the document and title stay on
        // sub/SECOND.TAP and no message is shown.
        w->OpenFile(true, broken, true, true);
        QCOMPARE(w->Document().BlockCount(), kTapRows);
        QVERIFY(w->windowTitle().endsWith(QStringLiteral("|sub/SECOND.TAP]")));
        QVERIFY(messages_.isEmpty());

        // An archive with nothing to offer says so, and the chooser stays shut.
        const QString texts = Write(QStringLiteral("texts.zip"), StoredZip({{"readme.txt", Text("notes")}}));
        w->OpenFile(true, texts, true, true);
        // Still 3: opening the broken archive was the third run, and the archive holding only a
        // text file added none.
        QCOMPARE(chooserRuns_, 3);
        QCOMPARE(messages_, QStringList{"No compressed file found!"});

        // A plain file afterwards is no longer marked as lying in an archive.
        w->OpenFile(true, Write(QStringLiteral("plain.tap"), SampleTap("plain")), true, true);
        QVERIFY(!w->FromArchive());
        QVERIFY(w->windowTitle().endsWith(QStringLiteral("plain.tap]")));
    }

    void everyEntryOffersTheMembers()
    {
        const QString zip = GamesZip();
        // The command line, the recent files and a drop.
        auto w = Window(zip);
        QCOMPARE(chooserRuns_, 1);
        QCOMPARE(w->FileName(), QFileInfo(zip).absoluteFilePath());
        pick_ = 1;
        w->OpenRecentFile(zip);
        QCOMPARE(chooserRuns_, 2);
        QVERIFY(w->windowTitle().endsWith(QStringLiteral("|sub/SECOND.TAP]")));
        pick_ = 0;
        // The title still names the archive's first member afterwards, not other.tap, so of the
        // two dropped files the archive is the one left shown.
        w->HandleDroppedFiles({zip, Write(QStringLiteral("other.tap"), SampleTap("other"))});
        QCOMPARE(chooserRuns_, 3);
        QVERIFY(w->windowTitle().endsWith(QStringLiteral("|FIRST.TAP]")));
        // Opened as a plain file, an archive has no reader.
        w->OpenFile(true, zip, false, true);
        // The chooser count stays at 3 and the document ends with no rows, so here, unlike a
        // cancel, the earlier tape is not kept.
        QCOMPARE(chooserRuns_, 3);
        QCOMPARE(w->Document().BlockCount(), 0);
    }

    void anotherInstanceNamesTheMember()
    {
        auto w = Window();
        const QString zip = GamesZip();
        // Naming the member outright loads it without running the chooser at all.
        w->OpenArchiveMember(false, false, zip, QStringLiteral("sub/SECOND.TAP"));
        QCOMPARE(chooserRuns_, 0);
        QCOMPARE(w->Document().BlockCount(), kTapRows);
        QVERIFY(w->FromArchive());
        QVERIFY(w->Files()->isHidden());  // the file window is not brought up
        // Unknown members, wildcards and files that are no archive load nothing.
        for (const QString& name : {QStringLiteral("*.TAP"), QStringLiteral("second.tap"), QString()}) {
            w->OpenArchiveMember(false, false, zip, name);
            QCOMPARE(w->Document().BlockCount(), kTapRows);
        }
        // A plain tape given as the archive is not read as one, even when the member name matches
        // its own file name.
        w->OpenArchiveMember(false, false, Write(QStringLiteral("x.tap"), SampleTap("x")), QStringLiteral("x.tap"));
        QCOMPARE(w->Document().BlockCount(), kTapRows);
        // None of these failed openings produced a message.
        QVERIFY(messages_.isEmpty());
    }
};

// Hands the test object to the runner as a QObject; the .moc include below supplies the
// meta-object code for this class, which is declared only in this source file.
std::unique_ptr<QObject> MakeArchiveDialogTests() { return std::make_unique<ArchiveDialogTests>(); }

#include "ArchiveDialogTests.moc"
