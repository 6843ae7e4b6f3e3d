// The manual's window: the pages in a browser, with the contents, an
// alphabetical index of the pages' sections and a full-text search beside it.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <vector>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QTabWidget;
class QTextBrowser;

namespace lumenprobe::ui {

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    // folder: the help folder with "index.html" and the topic pages.
    explicit HelpWindow(const QString& folder, QWidget* parent = nullptr);

    QString Folder() const { return folder_; }
    // Shows a page of the folder, scrolled to the URL's fragment.
    void Open(const QUrl& url);

    // The pages (file names) whose text holds every word of the query.
    QStringList Search(const QString& query) const;

    QTextBrowser* Browser() const { return browser_; }
    QListWidget* Contents() const { return contents_; }
    QListWidget* Index() const { return index_; }
    QLineEdit* IndexField() const { return indexField_; }
    QLineEdit* SearchField() const { return searchField_; }
    QListWidget* SearchResults() const { return results_; }
    QTabWidget* Tabs() const { return tabs_; }

private:
    struct Page {
        QString file;
        QString title;
        QString text;  // lower case plain text, for the search
    };

    void LoadPages();
    void FillContents();
    void FilterIndex(const QString& text);
    void RunSearch();
    void OpenItem(QListWidgetItem* item);

    QString folder_;
    std::vector<Page> pages_;
    QTextBrowser* browser_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QListWidget* contents_ = nullptr;
    QListWidget* index_ = nullptr;
    QLineEdit* indexField_ = nullptr;
    QLineEdit* searchField_ = nullptr;
    QListWidget* results_ = nullptr;
};

}  // namespace lumenprobe::ui
