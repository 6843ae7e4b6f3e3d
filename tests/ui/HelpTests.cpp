// The manual and its window: every help context the program uses reaches an
// existing page and anchor, the pages load and link within themselves, the
// window opens at a context and finds words, and F1 asks for the right topic.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>
#include <QXmlStreamReader>

#include <memory>

#include "PageTestBase.h"
#include "ui/Actions.h"
#include "ui/ArchiveDialog.h"
#include "ui/FileWindow.h"
#include "ui/HelpLayer.h"
#include "ui/HelpWindow.h"
#include "ui/MainWindow.h"
#include "ui/OptionsDialog.h"

using namespace lumenprobe::ui;

namespace {

QString ReadAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

// The anchors a page defines, by id or by name.
QSet<QString> AnchorsOf(const QString& path)
{
    static const QRegularExpression anchor(QStringLiteral("\\b(?:id|name)=\"([^\"]+)\""));
    QSet<QString> anchors;
    for (auto it = anchor.globalMatch(ReadAll(path)); it.hasNext();) anchors.insert(it.next().captured(1));
    return anchors;
}


}  // namespace

class HelpTests : public lumenprobe::ui::PageTestBase {
    Q_OBJECT

    QString folder_;

private slots:
    void initTestCase()
    {
        folder_ = HelpLayer::FindHelpFolder();
        QVERIFY2(QFile::exists(folder_ + QStringLiteral("/index.html")), qPrintable(folder_));
    }

    // Every context an action, a page, a toolbar, the file window or a dialog
    // carries names a page and an anchor that exist.
    void everyHelpContextResolvesToAPageAnchor()
    {
        QSet<int> contexts;
        for (const ActionDef& def : ActionTable())
            if (def.helpContext) contexts.insert(def.helpContext);
        {
            auto w = MakeWindow();
            for (const QObject* object : w->findChildren<QObject*>())
                if (const int context = HelpContextOf(object)) contexts.insert(context);
            for (int page : {1000, 1010, 1020, 1030, 1040, 2010}) QVERIFY2(contexts.contains(page), qPrintable(QString::number(page)));
        }
        const Toptionsform options(OptionValues{});
        contexts.insert(HelpContextOf(&options));
        const TOpenZipFileForm chooser;
        contexts.insert(HelpContextOf(&chooser));
        contexts.insert(235);  // the print preview's
        contexts.remove(0);

        HelpLayer layer(nullptr);
        layer.SetHelpFolder(folder_);
        for (int context : contexts) {
            const QString target = HelpLayer::ContextTarget(folder_, context);
            QVERIFY2(target.contains(QLatin1Char('#')), qPrintable(QStringLiteral("context %1: no entry").arg(context)));
            const QString page = target.section(QLatin1Char('#'), 0, 0);
            const QString anchor = target.section(QLatin1Char('#'), 1);
            QVERIFY2(AnchorsOf(QDir(folder_).filePath(page)).contains(anchor), qPrintable(target));
            const QUrl url = layer.PageFor(context);
            QCOMPARE(url.toLocalFile(), QDir(folder_).filePath(page));
            QCOMPARE(url.fragment(), anchor);
        }
        // Every action has its entry, context or not.
        const QSet<QString> actionAnchors = AnchorsOf(QDir(folder_).filePath(QStringLiteral("actions.html")));
        for (const ActionDef& def : ActionTable())
            QVERIFY2(actionAnchors.contains(QString::fromLatin1(def.objectName)), def.objectName);
    }

    // Each page is well-formed, loads into a browser with text, and every
    // link inside the manual reaches an existing page and anchor.
    void helpPagesLoadAndTheirLinksResolve()
    {
        const QDir dir(folder_);
        const QStringList pages = dir.entryList({QStringLiteral("*.html")}, QDir::Files);
        QVERIFY(pages.contains(QStringLiteral("index.html")));
        static const QRegularExpression href(QStringLiteral("\\bhref=\"([^\"]*)\""));
        for (const QString& page : pages) {
            const QString html = ReadAll(dir.filePath(page));
            QXmlStreamReader xml(html);
            while (!xml.atEnd()) xml.readNext();
            QVERIFY2(!xml.hasError(), qPrintable(page + QStringLiteral(": ") + xml.errorString()));

            QTextBrowser browser;
            browser.setSource(QUrl::fromLocalFile(dir.filePath(page)));
            QVERIFY2(!browser.toPlainText().trimmed().isEmpty(), qPrintable(page));
            QVERIFY2(!browser.documentTitle().isEmpty(), qPrintable(page));

            for (auto it = href.globalMatch(html); it.hasNext();) {
                const QString link = it.next().captured(1);
                if (link.contains(QLatin1Char(':'))) continue;  // outside the manual
                const QString file = link.section(QLatin1Char('#'), 0, 0).isEmpty() ? page : link.section(QLatin1Char('#'), 0, 0);
                const QString what = page + QStringLiteral(" -> ") + link;
                QVERIFY2(dir.exists(file), qPrintable(what));
                const QString anchor = link.section(QLatin1Char('#'), 1);
                if (!anchor.isEmpty()) QVERIFY2(AnchorsOf(dir.filePath(file)).contains(anchor), qPrintable(what));
            }
        }
    }

    // Opened at a context the window shows the page scrolled to its anchor;
    // the search lists the pages holding all the words, and its list, the
    // index and the contents open what they name.
    void helpWindowOpensAtAContextAndSearches()
    {
        QWidget owner;
        HelpLayer layer(&owner);
        layer.SetHelpFolder(folder_);
        QVERIFY(layer.Open(2100));  // the last action, far down its page
        HelpWindow* help = layer.Window();
        QVERIFY(help);
        QVERIFY(QTest::qWaitForWindowExposed(help));
        QTextBrowser* browser = help->Browser();
        QCOMPARE(browser->source().fileName(), QStringLiteral("actions.html"));
        QCOMPARE(browser->source().fragment(), QStringLiteral("ExitAction"));
        QTRY_VERIFY(browser->verticalScrollBar()->value() > 0);

        // A second context reuses the window.
        QVERIFY(layer.Open(1020));
        QCOMPARE(layer.Window(), help);
        QCOMPARE(browser->source().fileName(), QStringLiteral("sysvars.html"));

        QCOMPARE(help->Search(QStringLiteral("DISASSEMBLES undocumented")), QStringList{QStringLiteral("debug-view.html")});
        QVERIFY(help->Search(QStringLiteral("sampling rate")).contains(QStringLiteral("formats.html")));
        QVERIFY(help->Search(QStringLiteral("nowordlikethis")).isEmpty());

        help->SearchField()->setText(QStringLiteral("pulse count"));
        QTest::keyClick(help->SearchField(), Qt::Key_Return);
        QListWidget* results = help->SearchResults();
        QVERIFY(results->count() > 0);
        QListWidgetItem* first = results->item(0);
        help->Tabs()->setCurrentIndex(2);
        results->setCurrentItem(first);
        QTest::keyClick(results, Qt::Key_Return);  // activates, as a double-click does
        QVERIFY(browser->toPlainText().contains(QStringLiteral("pulse count"), Qt::CaseInsensitive));

        // The index narrows as one types and opens the section it names.
        help->IndexField()->setText(QStringLiteral("exit status"));
        QTest::keyClick(help->IndexField(), Qt::Key_Return);
        QCOMPARE(browser->source().fileName(), QStringLiteral("command-line.html"));
        QCOMPARE(browser->source().fragment(), QStringLiteral("exit-status"));

        // The contents list every page, the contents page first.
        QCOMPARE(help->Contents()->count(), QDir(folder_).entryList({QStringLiteral("*.html")}).size());
        QCOMPARE(help->Contents()->item(0)->text(), QStringLiteral("Lumenprobe help"));
        delete help;
    }

    // F1 asks for the topic of the focused control, or of the nearest parent
    // with one, in the main window and in its dialogs.
    void f1OpensTheFocusedControlsTopic()
    {
        auto w = MakeWindow();
        QList<QUrl> opened;
        w->Help()->SetHelpFolder(folder_);
        w->Help()->openUrl = [&opened](const QUrl& url) {
            opened.append(url);
            return true;
        };
        w->SetFileWindowVisible(true);
        w->Files()->List()->setFocus();
        QTest::keyClick(w->Files()->List(), Qt::Key_F1);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0].fileName(), QStringLiteral("file-window.html"));
        QCOMPARE(opened[0].fragment(), QStringLiteral("file-window"));

        Toptionsform options(OptionValues{}, w.get());
        options.show();
        options.activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&options));
        auto* width = options.findChild<QSpinBox*>(QStringLiteral("indentationWidth"));
        QVERIFY(width);
        width->setFocus();
        QTest::keyClick(width, Qt::Key_F1);
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened[1].fileName(), QStringLiteral("options.html"));
        QCOMPARE(opened[1].fragment(), QStringLiteral("options-dialog"));
    }
};

std::unique_ptr<QObject> MakeHelpTests() { return std::make_unique<HelpTests>(); }

#include "HelpTests.moc"
