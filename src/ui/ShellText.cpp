/*
 * Builds the short texts the window shell shows. These are file names shortened to a pixel width,
 * the caption, the file named on the command line, the About version line, and Qt dialog name
 * filters made from a '|'-separated filter string. Shortening measures text through a TextWidth
 * callback; the QFontMetrics overload passes the font's horizontal advance.
 */
#include "ui/ShellText.h"

#include <QFontMetrics>

namespace lumenprobe::ui {

namespace {

const QString kEllipsis = QStringLiteral("...");

// The text with its middle replaced by "..." so that it fits; "..." alone, or
// nothing, when no character of it can stay.
QString ElideMiddle(const QString& text, int widthPixels, const TextWidth& textWidth)
{
    if (textWidth(text) <= widthPixels) return text;
    // Tries each count of kept characters from one fewer than the text down to one, the odd one
    // going to the front; for "abcdef" the first try is "abc...de". The first candidate that fits
    // is returned.
    for (qsizetype keep = text.size() - 1; keep > 0; --keep) {
        const QString candidate = text.left((keep + 1) / 2) + kEllipsis + text.right(keep / 2);
        if (textWidth(candidate) <= widthPixels) return candidate;
    }
    return textWidth(kEllipsis) <= widthPixels ? kEllipsis : QString();
}

}  // namespace

QString ShortenFileName(const QString& fileName, int widthPixels, const TextWidth& textWidth)
{
    if (textWidth(fileName) <= widthPixels) return fileName;
    const QChar separator = fileName.contains(QLatin1Char('/')) ? QLatin1Char('/') : QLatin1Char('\\');
    const QStringList parts = fileName.split(separator);
    // Root (empty for an absolute name, or a drive), folders, the file.
    if (parts.size() < 3) return ElideMiddle(fileName, widthPixels, textWidth);
    const QString& root = parts.front();
    const QString& file = parts.back();
    const qsizetype folders = parts.size() - 2;

    const QString dropped = root + separator + kEllipsis + separator;
    // Drops leading folders, one more each try. For "C:/a/b/c/f.txt" the tries are
    // "C:/.../b/c/f.txt", then "C:/.../c/f.txt".
    for (qsizetype first = 2; first <= folders; ++first) {
        const QString candidate = dropped + parts.mid(first, parts.size() - first).join(separator);
        if (textWidth(candidate) <= widthPixels) return candidate;
    }

    // Only the file's own folder is left, and it is too long.
    const QString head = folders > 1 ? dropped : root + separator;
    const QString tail = separator + file;
    const QString folder = ElideMiddle(parts[folders], widthPixels - textWidth(head) - textWidth(tail), textWidth);
    // If the folder cannot keep even one character, it is given up, and the file name is shortened
    // in its place after the dropped part.
    if (!folder.isEmpty() && folder != kEllipsis) return head + folder + tail;
    return dropped + ElideMiddle(file, widthPixels - textWidth(dropped), textWidth);
}

QString ShortenFileName(const QString& fileName, int widthPixels, const QFontMetrics& metrics)
{
    return ShortenFileName(fileName, widthPixels, [&metrics](const QString& text) {
        return metrics.horizontalAdvance(text);
    });
}

QString WindowCaption(const QString& fileName, const QFontMetrics& metrics)
{
    if (fileName.isEmpty()) return kCaptionPrefix;
    return kCaptionPrefix + QLatin1Char('[') + ShortenFileName(fileName, 400, metrics) + QLatin1Char(']');
}

QString FileNameFromArguments(const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        // Arguments starting with '-' are options. The first other one is the file name, with one
        // pair of surrounding quotes removed.
        if (argument.startsWith(QLatin1Char('-'))) continue;
        QString name = argument.trimmed();
        if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
            name = name.mid(1, name.size() - 2).trimmed();
        return name;
    }
    return {};
}

QString AboutVersionText(int major, int minor, int release, int build)
{
    QString number;
    if (release == 0 && build == 0)
        number = QStringLiteral("%1.%2").arg(major).arg(minor);
    else if (build == 0)
        number = QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(release);
    else
        number = QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(release).arg(build);
    return QStringLiteral("version ") + number;
}

QString AboutVersionText(const QString& version)
{
    const QStringList parts = version.split(QLatin1Char('.'));
    int numbers[4] = {0, 0, 0, 0};
    // Missing or non-numeric parts count as 0, and parts past the fourth are ignored.
    for (int i = 0; i < 4 && i < parts.size(); ++i) numbers[i] = parts[i].toInt();
    return AboutVersionText(numbers[0], numbers[1], numbers[2], numbers[3]);
}

QStringList QtNameFilters(const std::string& dialogFilter)
{
    const QStringList entries = QString::fromLatin1(dialogFilter.data(), qsizetype(dialogFilter.size()))
                                    .split(QLatin1Char('|'));
    QStringList filters;
    // Entries come in description and pattern pairs, and a last description without patterns is
    // dropped. For "Data (*.a;*.b)|*.a;*.b" the filter is "Data (*.a *.b)".
    for (qsizetype i = 0; i + 1 < entries.size(); i += 2) {
        QString description = entries[i];
        // The description carries its own pattern list in brackets; Qt reads
        // the patterns from there, so it is replaced by the blank-separated one.
        const qsizetype bracket = description.lastIndexOf(QLatin1Char('('));
        if (bracket >= 0) description = description.left(bracket);
        QStringList patterns = entries[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns) p = p.trimmed();
        filters.append(description.trimmed() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')'));
    }
    return filters;
}

}  // namespace lumenprobe::ui
