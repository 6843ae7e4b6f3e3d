// The desktop program: one main window, opened on the file the command line
// names, or that file handed to the viewer already running.
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>

#include "ui/FamilyLink.h"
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

    const QString file = lumenprobe::ui::FileNameFromArguments(arguments);
    // One viewer runs at a time: a second start hands its file to the one
    // running and ends. Screenshots are taken of a window of their own.
    if (!file.isEmpty() && screenshot.isEmpty()) {
        lumenprobe::ui::FamilyLink link;
        const QByteArray path = QFile::encodeName(QFileInfo(file).absoluteFilePath());
        if (link.SendRecord(lumenprobe::kSiblingLumenprobe, lumenprobe::MakeOpenRecord(path.toStdString()), false))
            return 0;
    }

    lumenprobe::ui::Tmainform window(file);
    if (screenshot.isEmpty()) window.Family()->Listen(lumenprobe::kSiblingLumenprobe);
    window.show();
    if (!screenshot.isEmpty()) {
        QTimer::singleShot(delayMs, &window, [&window, screenshot] {
            window.grab().save(screenshot);
            window.close();
        });
    }
    return app.exec();
}
