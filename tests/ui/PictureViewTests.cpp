// The "Pic view" page, driven through the main window on the offscreen
// platform: what it shows equals the picture the command-line tool writes,
// stretching and proportions, and a picture that cannot be drawn.
#include <QAction>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QTest>

#include <memory>

#include "PageTestBase.h"
#include "TestSupport.h"
#include "imageio/ScreenSave.h"
#include "ui/MainWindow.h"
#include "ui/PictureView.h"
#include "ui/SettingsStore.h"

using namespace lumenprobe;
using namespace lumenprobe::ui;
using lumenprobe::test::operator+;
using lumenprobe::test::Text;

namespace {

// Rows: file type, file info, then the picture.
constexpr int kPictureRow = 2;

Bytes SmallPng()
{
    PixelImage image(40, 20, MakeRgb(0, 0, 200));
    for (int x = 0; x < 40; ++x) image.at(x, x / 2) = MakeRgb(255, 255, 0);
    return *EncodePng(image);
}

// A SevenUp picture of one 8 x 8 cell: rows, then a red-on-white attribute.
Bytes OneCellSev()
{
    return Text(std::string("Sev\0", 4)) + Bytes{0, 8, 1, 0, 0, 0, 8, 0, 8, 0} +
           Bytes{0x18, 0x3C, 0x7E, 0xFF, 0xFF, 0x7E, 0x3C, 0x18, 0x3A};
}

}  // namespace

class PictureViewTests : public lumenprobe::ui::PageTestBase {
    Q_OBJECT

private:
    // The picture the command-line tool writes for the row, read back.
    QImage CliPicture(const QString& file, int row)
    {
        const QString out = files_.filePath(QStringLiteral("cli-picture.png"));
        QProcess cli;
        cli.start(QStringLiteral(LUMENPROBE_CLI),
                  {QStringLiteral("picture"), file, QStringLiteral("--row"), QString::number(row), QStringLiteral("-o"),
                   out});
        if (!cli.waitForFinished(30000) || cli.exitCode() != 0) qWarning("lumenprobe-cli picture failed");
        return QImage(out).convertToFormat(QImage::Format_RGB32);
    }

    static void SetFlag(const char* name, bool on)
    {
        OpenUserSettings()->setValue(QLatin1String(kSettingsGroup) + QLatin1Char('/') + QLatin1String(name), on);
    }

private slots:
    void init() { OpenUserSettings()->clear(); }

    void pageShowsWhatTheCommandLineWrites_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("row");
        QTest::newRow("png") << QStringLiteral("picture.png") << kPictureRow;
        // The SevenUp rows: file type, file info, image format, the map.
        QTest::newRow("sevenup") << QStringLiteral("cell.sev") << 3;
    }
    void pageShowsWhatTheCommandLineWrites()
    {
        QFETCH(QString, name);
        QFETCH(int, row);
        const QString file = Write(name, name.endsWith(QLatin1String(".png")) ? SmallPng() : OneCellSev());
        auto w = MakeWindow();
        w->OpenFile(true, file, true, true);
        Select(*w, row);
        QCOMPARE(w->ActivePage(), int(kPagePicture));
        QVERIFY(w->PicView()->HasPicture());
        QVERIFY(w->Action(ActionId::Print)->isEnabled());
        const QImage expected = CliPicture(file, row);
        QVERIFY(!expected.isNull());
        const QImage shown = w->PicView()->Canvas()->Image();
        QCOMPARE(shown.size(), expected.size());
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) QCOMPARE(shown.pixel(x, y), expected.pixel(x, y));
    }

    void stretchingAndProportions()
    {
        SetFlag("PicViewStetchedView", false);
        const QString file = Write(QStringLiteral("picture.png"), SmallPng());
        auto w = MakeWindow();
        w->resize(900, 700);
        w->OpenFile(true, file, true, true);
        Select(*w, kPictureRow);
        PictureView* view = w->PicView();
        QVERIFY(!w->Action(ActionId::PicViewProportional)->isEnabled());
        // Not stretched: its own size, at the top left.
        QCOMPARE(view->Canvas()->TargetRect(), QRect(0, 0, 40, 20));

        w->Action(ActionId::PicViewStretch)->trigger();
        QVERIFY(w->Action(ActionId::PicViewStretch)->isChecked());
        QVERIFY(w->Action(ActionId::PicViewProportional)->isEnabled());
        QApplication::processEvents();
        const QSize box = view->viewport()->size();
        QCOMPARE(view->Canvas()->size(), box);
        // Proportional: as large as fits, 2:1 kept.
        const QRect fitted = view->Canvas()->TargetRect();
        QVERIFY(fitted.width() == box.width() || fitted.height() == box.height());
        QVERIFY(qAbs(fitted.width() - 2 * fitted.height()) <= 2);

        w->Action(ActionId::PicViewProportional)->trigger();
        QVERIFY(!w->Action(ActionId::PicViewProportional)->isChecked());
        QCOMPARE(view->Canvas()->TargetRect(), QRect(QPoint(0, 0), box));
    }

    void undrawablePicturesSayWhy()
    {
        // A QBP picture with a transparent margin cannot be shown.
        const QString qbp = Write(QStringLiteral("holes.qbp"),
                                  Text("Quillerbright image\n\n*0000000\n*1111111\n\n38\n38\n"));
        auto w = MakeWindow();
        QStringList messages;
        w->showMessage = [&messages](const QString& text) { messages << text; };
        w->OpenFile(true, qbp, true, true);
        Select(*w, kPictureRow);
        QCOMPARE(w->ActivePage(), int(kPagePicture));
        QVERIFY(!messages.isEmpty());
        QCOMPARE(messages.last(), QStringLiteral("Transparent QBP images are not allowed!"));
        QVERIFY(!w->PicView()->HasPicture());
        QVERIFY(!w->Action(ActionId::Print)->isEnabled());
    }
};

std::unique_ptr<QObject> MakePictureViewTests() { return std::make_unique<PictureViewTests>(); }

#include "PictureViewTests.moc"
