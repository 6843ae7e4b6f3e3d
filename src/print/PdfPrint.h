// Printing a printout to a PDF file, for the command-line tool.
#pragma once

#include <QString>

#include "views/PrintJob.h"

namespace lumenprobe {

// Prints the content to a PDF file on A4 (or the paper named: "A4",
// "Letter"), no page labels. Returns false with a message in *error (when
// given) for an empty picture, an unknown paper or a file that cannot be
// written.
//
// Fonts need a QGuiApplication. Without any application object one is made
// for the call and removed after it, on the "offscreen" platform (set through
// QT_QPA_PLATFORM when it is unset and there is no DISPLAY or WAYLAND_DISPLAY),
// so no window system is needed. A QCoreApplication that is not a
// QGuiApplication cannot be replaced: text then fails with a message.
bool PrintToPdf(const PrintContent& content, const PrintSettings& settings, const QString& path, QString* error,
                const QString& paper = "A4");

}  // namespace lumenprobe
