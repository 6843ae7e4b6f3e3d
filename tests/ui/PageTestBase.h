// What the page tests share: fixture files in a temporary folder, a shown
// main window, selecting a row as a click does, and running the command-line
// tool whose output a page must equal.
#pragma once

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "TestSupport.h"
#include "ui/Actions.h"
#include "ui/FileWindow.h"
#include "ui/MainWindow.h"

namespace lumenprobe::ui {

class PageTestBase : public QObject {
protected:
    QTemporaryDir files_;

    QString Write(const QString& name, const lumenprobe::Bytes& bytes)
    {
        const QString path = files_.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write fixture");
        f.write(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
        return path;
    }

    static std::unique_ptr<Tmainform> MakeWindow()
    {
        auto w = std::make_unique<Tmainform>();
        w->showMessage = [](const QString&) {};
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get())) qWarning("window not exposed");
        w->FirstActivation();
        return w;
    }

    static void Select(Tmainform& w, int row)
    {
        w.Files()->SelectRow(row);
        w.RowClicked();
    }

    // What the dump and disassembly copy action puts on the clipboard, in
    // the command-line tool's form: LF line ends and one after the last line.
    static QString Copied(Tmainform& w)
    {
        QApplication::clipboard()->clear();
        w.Action(ActionId::CopyHexDebugEdit)->trigger();
        QString text = QApplication::clipboard()->text();
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        return text.isEmpty() ? text : text + QLatin1Char('\n');
    }

    // What `lumenprobe-cli COMMAND FILE --row ROW` prints with the settings given.
    static QString CliOutput(const QString& command, const QString& file, int row, const QStringList& settings)
    {
        QStringList args{command, file, QStringLiteral("--row"), QString::number(row)};
        for (const QString& s : settings) args << QStringLiteral("--set") << s;
        QProcess cli;
        cli.start(QStringLiteral(LUMENPROBE_CLI), args);
        if (!cli.waitForFinished(30000) || cli.exitCode() != 0)
            qWarning("lumenprobe-cli %s failed", qPrintable(command));
        return QString::fromUtf8(cli.readAllStandardOutput());
    }
};

}  // namespace lumenprobe::ui
