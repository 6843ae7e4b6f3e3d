// The desktop program: one main window, opened on the file the command line
// names.
#include <QApplication>
#include <QTimer>

#include <algorithm>

#include "ui/MainWindow.h"
#include "ui/SettingsStore.h"
#include "ui/ShellText.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QLatin1String(lumenprobe::ui::kOrganisation));
    QApplication::setApplicationName(QLatin1String(lumenprobe::ui::kProgramName));
    QApplication::setApplicationVersion(QStringLiteral(LUMENPROBE_VERSION));

    QStringList arguments = app.arguments().mid(1);
    // --screenshot PNG [--delay MS]: saves the window a moment after the start
    // and quits (for the documentation pictures).
    QString screenshot;
    int delayMs = 1500;
    for (qsizetype i = 0; i + 1 < arguments.size();) {
        if (arguments[i] == QLatin1String("--screenshot")) {
            screenshot = arguments[i + 1];
            arguments.remove(i, 2);
        } else if (arguments[i] == QLatin1String("--delay")) {
            delayMs = std::clamp(arguments[i + 1].toInt(), 0, 60000);
            arguments.remove(i, 2);
        } else {
            ++i;
        }
    }

    lumenprobe::ui::Tmainform window(lumenprobe::ui::FileNameFromArguments(arguments));
    window.show();
    if (!screenshot.isEmpty()) {
        QTimer::singleShot(delayMs, &window, [&window, screenshot] {
            window.grab().save(screenshot);
            window.close();
        });
    }
    return app.exec();
}
