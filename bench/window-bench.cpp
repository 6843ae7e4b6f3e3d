// The window at scale: opens a tape of RECORDS rows (default a million "stop
// the tape" blocks) in the main window on the offscreen platform and times
// the load to the first painted file window, scrolling the list through the
// file, and selecting rows across it; prints the resident memory at each step.
//
// usage: window-bench [RECORDS]
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <string>

#include "ui/FileWindow.h"
#include "ui/MainWindow.h"

namespace {

long ResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// Paints the list now, as the window would on its next frame.
void PaintList(QTableView* list)
{
    list->viewport()->repaint();
    QApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const long records = argc > 1 ? std::stol(argv[1]) : 1000000;
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);

    const QString file = config.filePath(QStringLiteral("rows.tzx"));
    {
        std::ofstream out(file.toStdString(), std::ios::binary);
        out.write("ZXTape!\x1a\x01\x14", 10);
        const std::string pause("\x20\x00\x00", 3);
        for (long i = 0; i < records; ++i) out.write(pause.data(), 3);
    }
    std::printf("%ld records, %ld bytes; resident before: %ld KB\n", records, 10 + 3 * records, ResidentKilobytes());

    lumenprobe::ui::Tmainform window;
    window.showMessage = [](const QString&) {};
    window.resize(1100, 720);
    window.show();
    window.FirstActivation();
    QApplication::processEvents();
    const long before = ResidentKilobytes();

    QElapsedTimer timer;
    timer.start();
    window.OpenFile(true, file, false, false);
    QTableView* list = window.Files()->List();
    PaintList(list);
    const double open = double(timer.nsecsElapsed()) / 1e6;
    std::printf("open to first paint: %.1f ms; rows %d; resident %ld KB (%+ld KB, %.1f bytes a row)\n", open,
                window.Document().BlockCount(), ResidentKilobytes(), ResidentKilobytes() - before,
                double(ResidentKilobytes() - before) * 1024 / double(records));

    QScrollBar* bar = list->verticalScrollBar();
    constexpr int kSteps = 200;
    timer.restart();
    for (int step = 0; step <= kSteps; ++step) {
        bar->setValue(int(std::int64_t(bar->maximum()) * step / kSteps));
        PaintList(list);
    }
    std::printf("scroll: %.2f ms a step over %d steps across the list\n", double(timer.nsecsElapsed()) / 1e6 / kSteps,
                kSteps);

    constexpr int kSelections = 100;
    timer.restart();
    for (int i = 0; i < kSelections; ++i) {
        const int row = int(std::int64_t(window.Document().BlockCount() - 1) * i / kSelections);
        window.Files()->SelectRow(row);
        window.RowClicked();
        PaintList(list);
    }
    std::printf("select: %.2f ms a row (selected, shown and painted)\n", double(timer.nsecsElapsed()) / 1e6 / kSelections);
    std::printf("resident at the end: %ld KB\n", ResidentKilobytes());
    return 0;
}
