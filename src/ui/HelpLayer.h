// Context help: every action and control carries a help context number; F1
// and the context help mode look it up in the help folder's "contexts.txt"
// and open the help window at the page and anchor it names.
#pragma once

#include <QObject>
#include <QPointer>
#include <QPoint>
#include <QString>
#include <QUrl>

#include <functional>

#include "ui/HelpWindow.h"

class QWidget;

namespace lumenprobe::ui {

// The help context of a widget or action as set by the window; 0 for none.
int HelpContextOf(const QObject* object);
void SetHelpContext(QObject* object, int context);

// The context under a point of a widget: for a toolbar the item under it (the
// hosted control's context for an item that holds one), else the toolbar's
// own; for any other widget the deepest child under the point with a context,
// walking out to its parents while a context is 0.
int HelpContextAt(QWidget* widget, const QPoint& globalPos);
// The context of the widget, or of the nearest parent that has one.
int HelpContextWithin(const QWidget* widget);

class HelpLayer : public QObject {
    Q_OBJECT
public:
    explicit HelpLayer(QWidget* window);

    bool Mode() const { return mode_; }
    // While on, the next mouse press anywhere is swallowed and opens the help
    // of what it hit, and every cursor is the help cursor.
    void SetMode(bool on);

    // Opens the help page of a context; false when there is none to open.
    bool Open(int context);
    // The page that would be opened (a file URL, the anchor as its fragment),
    // or an empty URL. A context that "contexts.txt" does not name falls back
    // to "<context>.html", then to "index.html#<context>".
    QUrl PageFor(int context) const;

    // The folder that holds "index.html", "contexts.txt" and the topics.
    void SetHelpFolder(const QString& folder) { folder_ = folder; }
    QString HelpFolder() const { return folder_; }
    // The installed folder beside the program, else the one beside the
    // program in a build tree, else the source tree's.
    static QString FindHelpFolder();
    // "page.html#anchor" of each context of a folder's "contexts.txt".
    static QString ContextTarget(const QString& folder, int context);

    // The help window, once a page has been shown in it.
    HelpWindow* Window() const { return helpWindow_; }
    // Shows a page of the help folder in the help window.
    bool ShowInWindow(const QUrl& url);

    // How a page is opened and a missing help file reported; replaceable so a
    // test need not show the help window or wait on a message box.
    std::function<bool(const QUrl&)> openUrl;
    std::function<void(const QString&)> showMessage;

signals:
    void ModeChanged(bool on);
    void Opened(int context);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    QString folder_;
    bool mode_ = false;
    QPointer<HelpWindow> helpWindow_;
};

}  // namespace lumenprobe::ui
