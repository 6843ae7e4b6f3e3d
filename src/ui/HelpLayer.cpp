/*
 * Attaches help context numbers to widgets and actions as a Qt property and turns a number into a
 * page of the help folder. HelpLayer filters every event of the application. F1 in the main window
 * or one of its dialogs opens the help of the focused control. In help mode, the next left or
 * right press opens the help of whatever it hit. Open resolves the page through PageFor, trying
 * "contexts.txt" first, then "<n>.html", then "index.html#<n>". It hands the page to openUrl,
 * which by default shows it in one reused HelpWindow, and reports a missing page through
 * showMessage.
 */
#include "ui/HelpLayer.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QToolBar>
#include <QWidgetAction>

#include "ui/Actions.h"
#include "ui/HelpWindow.h"

namespace lumenprobe::ui {

namespace {

// The main window itself, or a dialog of it; the help window answers F1 on
// its own.
bool BelongsTo(const QWidget* topLevel, const QWidget* mainWindow)
{
    if (qobject_cast<const HelpWindow*>(topLevel)) return false;
    for (const QWidget* w = topLevel; w; w = w->parentWidget())
        if (w == mainWindow) return true;
    return false;
}

}  // namespace

int HelpContextOf(const QObject* object)
{
    // A widget or action with no property set gives an invalid QVariant, and toInt turns that into
    // 0. A null object also gives 0, so 0 always means "no help".
    return object ? object->property(kHelpContextProperty).toInt() : 0;
}

void SetHelpContext(QObject* object, int context) { object->setProperty(kHelpContextProperty, context); }

int HelpContextWithin(const QWidget* widget)
{
    // The first nonzero context wins on the way out to the top-level window. For example, a button
    // with 0 inside the file window gives the window's 2010.
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (const int context = HelpContextOf(w)) return context;
    return 0;
}

int HelpContextAt(QWidget* widget, const QPoint& globalPos)
{
    if (!widget) return 0;
    // A toolbar answers for its items: the control an item holds, else the
    // item's action, else the toolbar itself.
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        // Only the nearest enclosing toolbar is looked at. Once one is found, its answer is
        // returned even when that answer is 0.
        auto* bar = qobject_cast<QToolBar*>(w);
        if (!bar) continue;
        int context = 0;
        if (QAction* action = bar->actionAt(bar->mapFromGlobal(globalPos))) {
            if (auto* hosted = qobject_cast<QWidgetAction*>(action); hosted && hosted->defaultWidget())
                context = HelpContextOf(hosted->defaultWidget());
            if (!context) context = HelpContextOf(action);
        }
        if (!context) context = HelpContextOf(w);
        // A toolbar with no context of its own defers to the widgets around it.
        if (!context) context = HelpContextWithin(w->parentWidget());
        return context;
    }
    QWidget* deepest = widget;
    // childAt gives the deepest child at the point. It gives null when the point hits no child,
    // and then the widget itself is used.
    if (QWidget* child = widget->childAt(widget->mapFromGlobal(globalPos))) deepest = child;
    return HelpContextWithin(deepest);
}

HelpLayer::HelpLayer(QWidget* window) : QObject(window), window_(window)
{
    folder_ = FindHelpFolder();
    openUrl = [this](const QUrl& url) { return ShowInWindow(url); };
    showMessage = [this](const QString& text) {
        QMessageBox::information(window_, QString::fromLatin1("Lumenprobe"), text);
    };
    // A filter on the application sees each event before its target does, so it covers dialogs and
    // toolbars as well as the main window.
    qApp->installEventFilter(this);
}

void HelpLayer::SetMode(bool on)
{
    // The guard keeps the override cursor stack balanced, with one push when the mode turns on and
    // one restore when it turns off.
    if (on == mode_) return;
    mode_ = on;
    if (on)
        QApplication::setOverrideCursor(Qt::WhatsThisCursor);
    else
        QApplication::restoreOverrideCursor();
    emit ModeChanged(on);
}

QString HelpLayer::FindHelpFolder()
{
    const QString exeDir = QCoreApplication::applicationDirPath();
    // The installed layout is tried first, then a help folder next to the executable, then the
    // source tree when the build defines it.
    QStringList candidates = {exeDir + QStringLiteral("/../share/lumenprobe/help"), exeDir + QStringLiteral("/help")};
#ifdef LUMENPROBE_SOURCE_HELP_DIR
    candidates.append(QStringLiteral(LUMENPROBE_SOURCE_HELP_DIR));
#endif
    for (const QString& folder : candidates)
        if (QFileInfo::exists(folder + QStringLiteral("/index.html"))) return QDir::cleanPath(folder);
    // None installed: the message names where the help belongs.
    return QDir::cleanPath(candidates.front());
}

QString HelpLayer::ContextTarget(const QString& folder, int context)
{
    QFile file(QDir(folder).filePath(QStringLiteral("contexts.txt")));
    // A context of 0 or less, or an unreadable "contexts.txt", gives an empty target.
    if (context <= 0 || !file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    const QByteArray number = QByteArray::number(context);
    while (!file.atEnd()) {
        // simplified collapses runs of whitespace, so "2010   window.html#file" splits into two
        // fields. The first line whose number matches wins, lines with fewer than two fields are
        // skipped, and any fields after the second are ignored.
        const QList<QByteArray> fields = file.readLine().simplified().split(' ');
        if (fields.size() >= 2 && fields[0] == number) return QString::fromUtf8(fields[1]);
    }
    return {};
}

bool HelpLayer::ShowInWindow(const QUrl& url)
{
    // A window built for a different folder is replaced so that a folder change takes effect. When
    // the user closes the window, WA_DeleteOnClose deletes it and the QPointer turns null, so a
    // new one is built.
    if (helpWindow_ && helpWindow_->Folder() != folder_) delete helpWindow_;
    if (!helpWindow_) {
        helpWindow_ = new HelpWindow(folder_, window_);
        helpWindow_->setAttribute(Qt::WA_DeleteOnClose);
    }
    helpWindow_->Open(url);
    helpWindow_->show();
    helpWindow_->raise();
    helpWindow_->activateWindow();
    return true;
}

QUrl HelpLayer::PageFor(int context) const
{
    if (context <= 0) return {};
    const QDir dir(folder_);
    if (const QString target = ContextTarget(folder_, context); !target.isEmpty()) {
        // "window.html#file" splits into the page "window.html" and the fragment "file". A target
        // with no '#' gets an empty fragment.
        const QString page = target.section(QLatin1Char('#'), 0, 0);
        // A target whose page file is missing falls through to the numbered topic and then to the
        // index page.
        if (QFileInfo::exists(dir.filePath(page))) {
            QUrl url = QUrl::fromLocalFile(dir.filePath(page));
            url.setFragment(target.section(QLatin1Char('#'), 1));
            return url;
        }
    }
    const QString topic = dir.filePath(QString::number(context) + QStringLiteral(".html"));
    if (QFileInfo::exists(topic)) return QUrl::fromLocalFile(topic);
    const QString index = dir.filePath(QStringLiteral("index.html"));
    if (QFileInfo::exists(index)) {
        QUrl url = QUrl::fromLocalFile(index);
        url.setFragment(QString::number(context));
        return url;
    }
    return {};
}

bool HelpLayer::Open(int context)
{
    if (context <= 0) return false;
    const QUrl page = PageFor(context);
    // With a context above 0, the page is empty only when even "index.html" is missing from the
    // folder.
    if (page.isEmpty()) {
        showMessage(QStringLiteral("No help is installed: the folder %1 was not found.")
                        .arg(QDir::toNativeSeparators(folder_)));
        return false;
    }
    // Opened is emitted before openUrl runs, whatever openUrl then returns.
    emit Opened(context);
    return openUrl(page);
}

bool HelpLayer::eventFilter(QObject* watched, QEvent* event)
{
    if (mode_ && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A press with any other button passes through and leaves the mode on.
        if (mouse->button() != Qt::LeftButton && mouse->button() != Qt::RightButton) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget) return false;
        const QPoint global = mouse->globalPosition().toPoint();
        // The mode is switched off before Open, so the normal cursor is back before a message box
        // or the help window appears.
        SetMode(false);
        // The press hit the topmost widget under the mouse.
        QWidget* target = QApplication::widgetAt(global);
        Open(HelpContextAt(target ? target : widget, global));
        // Returning true swallows the press, so the clicked control does not react to it.
        return true;
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1 &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // F1 in the help window or any top-level window outside the main window is left to that
        // window.
        if (!widget || !BelongsTo(widget->window(), window_)) return false;
        // The focused control of the window the key went to: a dialog's F1
        // is about the dialog even while another window is the active one.
        QWidget* focus = widget->window()->focusWidget();
        Open(HelpContextWithin(focus ? focus : widget));
        return true;
    }
    return false;
}

}  // namespace lumenprobe::ui
