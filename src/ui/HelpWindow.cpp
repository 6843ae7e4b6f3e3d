/*
 * A top-level help browser for one folder of HTML pages. The constructor reads every page once,
 * keeping its title and lower-case plain text, and builds the index from the pages' headings that
 * carry an id. It then fills the contents list in the order that "index.html" links the pages. The
 * contents, index and search lists all keep a relative URL on each item; OpenItem hands it to
 * Open, which resolves it against the folder and shows it in the QTextBrowser. Filtering the index
 * and searching both work on this in-memory copy, so pages changed on disk later are not seen.
 */
#include "ui/HelpWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace lumenprobe::ui {

namespace {

// Each item keeps its target here as a relative URL, "page.html" or "page.html#anchor". An item
// without one, such as the "(nothing found)" row, yields an empty URL that OpenItem ignores.
constexpr int kUrlRole = Qt::UserRole;

QString ReadText(const QString& path)
{
    QFile file(path);
    // An unreadable page still gets listed, with its file name as title and no text to search.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

QString PlainText(const QString& html)
{
    QTextDocument document;
    document.setHtml(html);
    // setHtml drops tags and decodes entities. simplified then trims the text and collapses each
    // run of whitespace into one space.
    return document.toPlainText().simplified();
}

}  // namespace

HelpWindow::HelpWindow(const QString& folder, QWidget* parent) : QWidget(parent, Qt::Window), folder_(folder)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Lumenprobe help"));
    resize(860, 560);

    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("HelpBrowser"));
    browser_->setOpenExternalLinks(true);
    // The search paths let the browser find relative sources and images in the help folder.
    browser_->setSearchPaths({folder_});
    // The title follows the <title> of each page the browser loads, and falls back to the bare
    // name when a page has none.
    connect(browser_, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = browser_->documentTitle();
        setWindowTitle(title.isEmpty() ? QStringLiteral("Lumenprobe help") : QStringLiteral("Lumenprobe help - ") + title);
    });

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("HelpTabs"));

    contents_ = new QListWidget(tabs_);
    contents_->setObjectName(QStringLiteral("HelpContents"));
    tabs_->addTab(contents_, QStringLiteral("Contents"));

    auto* indexPage = new QWidget(tabs_);
    auto* indexLayout = new QVBoxLayout(indexPage);
    indexField_ = new QLineEdit(indexPage);
    indexField_->setObjectName(QStringLiteral("HelpIndexField"));
    indexField_->setPlaceholderText(QStringLiteral("type a word"));
    index_ = new QListWidget(indexPage);
    index_->setObjectName(QStringLiteral("HelpIndex"));
    indexLayout->addWidget(indexField_);
    indexLayout->addWidget(index_);
    tabs_->addTab(indexPage, QStringLiteral("Index"));

    auto* searchPage = new QWidget(tabs_);
    auto* searchLayout = new QVBoxLayout(searchPage);
    auto* searchRow = new QHBoxLayout;
    searchField_ = new QLineEdit(searchPage);
    searchField_->setObjectName(QStringLiteral("HelpSearchField"));
    searchField_->setPlaceholderText(QStringLiteral("words to find"));
    auto* find = new QPushButton(QStringLiteral("Find"), searchPage);
    searchRow->addWidget(searchField_);
    searchRow->addWidget(find);
    results_ = new QListWidget(searchPage);
    results_->setObjectName(QStringLiteral("HelpSearchResults"));
    searchLayout->addLayout(searchRow);
    searchLayout->addWidget(results_);
    tabs_->addTab(searchPage, QStringLiteral("Search"));

    auto* back = new QToolButton(this);
    back->setText(QStringLiteral("Back"));
    back->setEnabled(false);
    auto* forward = new QToolButton(this);
    forward->setText(QStringLiteral("Forward"));
    forward->setEnabled(false);
    auto* home = new QToolButton(this);
    home->setText(QStringLiteral("Contents"));
    connect(back, &QToolButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward, &QToolButton::clicked, browser_, &QTextBrowser::forward);
    connect(home, &QToolButton::clicked, this, [this] { Open(QUrl(QStringLiteral("index.html"))); });
    // Back and Forward are enabled only while the browser's history has somewhere to go.
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QToolButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QToolButton::setEnabled);

    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(back);
    buttons->addWidget(forward);
    buttons->addWidget(home);
    buttons->addStretch();
    rightLayout->addLayout(buttons);
    rightLayout->addWidget(browser_);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(tabs_);
    splitter->addWidget(right);
    // The browser side gets a stretch factor of 3 against the tab side's default.
    splitter->setStretchFactor(1, 3);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(splitter);

    // LoadPages must run first, because FillContents reads pages_ and FilterIndex walks the index
    // items that LoadPages adds.
    LoadPages();
    FillContents();
    // An empty filter shows every entry and makes the first one current, so Return in the index
    // field works before anything is typed.
    FilterIndex({});

    for (QListWidget* list : {contents_, index_, results_}) {
        connect(list, &QListWidget::itemDoubleClicked, this, &HelpWindow::OpenItem);
        connect(list, &QListWidget::itemActivated, this, &HelpWindow::OpenItem);
    }
    // The contents list opens a page on a single click. The index and results lists need a double
    // click or activation.
    connect(contents_, &QListWidget::itemClicked, this, &HelpWindow::OpenItem);
    connect(indexField_, &QLineEdit::textChanged, this, &HelpWindow::FilterIndex);
    connect(indexField_, &QLineEdit::returnPressed, this, [this] {
        QListWidgetItem* item = index_->currentItem();
        // The current item can be hidden only if the filter left nothing shown. In that case
        // FilterIndex already cleared it, and the check keeps Return from opening anything.
        if (item && !item->isHidden()) OpenItem(item);
    });
    connect(searchField_, &QLineEdit::returnPressed, this, &HelpWindow::RunSearch);
    connect(find, &QPushButton::clicked, this, &HelpWindow::RunSearch);
}

void HelpWindow::LoadPages()
{
    const QDir dir(folder_);
    static const QRegularExpression titleTag(QStringLiteral("<title>(.*?)</title>"),
                                             QRegularExpression::DotMatchesEverythingOption);
    // A section is a heading whose anchor is its id; its text is its title.
    static const QRegularExpression section(
        QStringLiteral("<(h[1-4])\\b[^>]*\\bid=\"([^\"]+)\"[^>]*>(.*?)</\\1>"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    // Files are listed by name, so pages_ and the fallback contents order are alphabetical.
    for (const QString& file : dir.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name)) {
        const QString html = ReadText(dir.filePath(file));
        // The text is lower-cased here because Search lower-cases the query and compares
        // case-sensitively.
        Page page{file, {}, PlainText(html).toLower()};
        if (const auto m = titleTag.match(html); m.hasMatch()) page.title = PlainText(m.captured(1));
        if (page.title.isEmpty()) page.title = file;
        for (auto it = section.globalMatch(html); it.hasNext();) {
            const auto m = it.next();
            // Tags inside the heading are stripped before PlainText, so markup such as <code>
            // leaves only its words.
            QString title = PlainText(QString(m.captured(3)).remove(tags));
            if (title.isEmpty()) continue;
            if (m.captured(1) != QLatin1String("h1")) title += QStringLiteral(" (") + page.title + QLatin1Char(')');
            auto* item = new QListWidgetItem(title);
            QUrl url(file);
            url.setFragment(m.captured(2));
            item->setData(kUrlRole, url);
            index_->addItem(item);
        }
        pages_.push_back(std::move(page));
    }
    // The index is sorted by entry text, which mixes entries from all pages alphabetically.
    index_->sortItems();
}

void HelpWindow::FillContents()
{
    // The topics in the order the contents page links them; a page it does
    // not link follows at the end.
    static const QRegularExpression link(QStringLiteral("<li>\\s*<a href=\"([^\"#]+)\">"));
    QStringList order;
    order.append(QStringLiteral("index.html"));
    const QString index = ReadText(QDir(folder_).filePath(QStringLiteral("index.html")));
    for (auto it = link.globalMatch(index); it.hasNext();) {
        const QString file = it.next().captured(1);
        // A page linked twice keeps the place of its first link.
        if (!order.contains(file)) order.append(file);
    }
    for (const Page& page : pages_)
        if (!order.contains(page.file)) order.append(page.file);
    for (const QString& file : order) {
        const auto page = std::find_if(pages_.begin(), pages_.end(), [&file](const Page& p) { return p.file == file; });
        // A link to a file that was not loaded as a page gets no entry.
        if (page == pages_.end()) continue;
        auto* item = new QListWidgetItem(page->title, contents_);
        item->setData(kUrlRole, QUrl(file));
    }
}

void HelpWindow::FilterIndex(const QString& text)
{
    const QString wanted = text.trimmed();
    QListWidgetItem* first = nullptr;  // the entry Return opens
    for (int i = 0; i < index_->count(); ++i) {
        QListWidgetItem* item = index_->item(i);
        // The match is a case-insensitive substring, so "zoo" keeps "Zooming (View)".
        const bool shown = wanted.isEmpty() || item->text().contains(wanted, Qt::CaseInsensitive);
        item->setHidden(!shown);
        if (shown && !first) first = item;
    }
    // When nothing is shown, first stays null and the current item is cleared.
    index_->setCurrentItem(first);
}

QStringList HelpWindow::Search(const QString& query) const
{
    // The query splits on whitespace, and a page matches only when every word occurs somewhere in
    // its text. For example, "peak width" finds only pages containing both words. A blank query
    // finds nothing.
    const QStringList words = query.toLower().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    QStringList found;
    if (words.isEmpty()) return found;
    for (const Page& page : pages_)
        if (std::all_of(words.begin(), words.end(), [&page](const QString& w) { return page.text.contains(w); }))
            found.append(page.file);
    return found;
}

void HelpWindow::RunSearch()
{
    results_->clear();
    const QStringList files = Search(searchField_->text());
    for (const QString& file : files) {
        const auto page = std::find_if(pages_.begin(), pages_.end(), [&file](const Page& p) { return p.file == file; });
        // Every file comes from pages_ through Search, so find_if always finds it here.
        auto* item = new QListWidgetItem(page->title, results_);
        item->setData(kUrlRole, QUrl(file));
    }
    // The placeholder has no URL, so activating it opens nothing.
    if (files.isEmpty()) results_->addItem(QStringLiteral("(nothing found)"));
}

void HelpWindow::OpenItem(QListWidgetItem* item)
{
    if (!item) return;
    const QUrl url = item->data(kUrlRole).toUrl();
    if (url.isValid() && !url.isEmpty()) Open(url);
}

void HelpWindow::Open(const QUrl& url)
{
    // A page of the folder is shown by its file URL, so relative links and
    // the style sheet resolve beside it.
    QUrl target = url;
    if (url.isRelative()) {
        // A relative URL becomes a file in the help folder, and the fragment is carried over by
        // hand because only the path is used here.
        target = QUrl::fromLocalFile(QDir(folder_).filePath(url.path()));
        target.setFragment(url.fragment());
    }
    // A missing local file shows a short message in the browser instead. Non-file URLs go straight
    // to setSource.
    if (target.isLocalFile() && !QFileInfo::exists(target.toLocalFile())) {
        browser_->setHtml(QStringLiteral("<p>The page %1 was not found.</p>").arg(url.toString().toHtmlEscaped()));
        return;
    }
    browser_->setSource(target);
    // The anchor is scrolled to after the page has loaded, because it exists only in the new
    // document.
    if (!target.fragment().isEmpty()) browser_->scrollToAnchor(target.fragment());
}

}  // namespace lumenprobe::ui
