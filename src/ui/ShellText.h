// The texts the window shell builds: its caption, shortened file names, the
// file named on the command line, the version of the about box and the name
// filters of the file dialogs.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <string>

class QFontMetrics;

namespace lumenprobe::ui {

inline constexpr const char* kProgramName = "Lumenprobe";
// Sibling programs find the window by a caption that starts with the name and
// these four spaces.
inline const QString kCaptionPrefix = QStringLiteral("Lumenprobe    ");

// The width of a text in pixels.
using TextWidth = std::function<int(const QString&)>;

// The name shortened to fit the width, the same way for every name: the
// folders after the root give way to "..." from the first on, down to the
// file's own folder, so a shortened name reads root/.../folder/file. Where
// that is still too wide the folder's name is cut in the middle, and where
// the file's own name leaves no room for any of it, the folder goes and the
// file's name is cut in the middle.
QString ShortenFileName(const QString& fileName, int widthPixels, const TextWidth& textWidth);
QString ShortenFileName(const QString& fileName, int widthPixels, const QFontMetrics& metrics);

// "Lumenprobe    " alone, or followed by "[" + the name shortened to 400
// pixels + "]".
QString WindowCaption(const QString& fileName, const QFontMetrics& metrics);

// The first argument that does not begin with "-", trimmed, and without the
// double quotes around it; empty when there is none.
QString FileNameFromArguments(const QStringList& arguments);

// "version " + "%d.%d", "%d.%d.%d" or "%d.%d.%d.%d": trailing zero parts of
// release and build are left out.
QString AboutVersionText(int major, int minor, int release, int build);
// The same for a version text such as "0.1.0".
QString AboutVersionText(const QString& version);

// The "|"-joined description and pattern pairs of a dialog filter as Qt's
// name filters: "Description (*.a *.b)". Qt splits patterns at blanks only,
// so the ";"-joined patterns are given with blanks between them.
QStringList QtNameFilters(const std::string& dialogFilter);

}  // namespace lumenprobe::ui
