#include "ui/ShellText.h"

#include <QFontMetrics>

namespace lumenprobe::ui {

QString ShortenFileName(const QString& fileName, int widthPixels, const QFontMetrics& metrics)
{
    if (metrics.horizontalAdvance(fileName) <= widthPixels) return fileName;
    const QChar separator = fileName.contains(QLatin1Char('/')) ? QLatin1Char('/') : QLatin1Char('\\');
    QStringList parts = fileName.split(separator);
    if (parts.size() > 2) {
        // Keep the root (or drive) and drop the folders after it one by one.
        const QString root = parts.front();
        QStringList tail = parts.mid(1);
        while (tail.size() > 1) {
            tail.removeFirst();
            const QString candidate = root + separator + QStringLiteral("...") + separator + tail.join(separator);
            if (metrics.horizontalAdvance(candidate) <= widthPixels) return candidate;
        }
        const QString lastOnly = QStringLiteral("...") + separator + parts.back();
        if (metrics.horizontalAdvance(lastOnly) <= widthPixels) return lastOnly;
    }
    return metrics.elidedText(parts.back(), Qt::ElideMiddle, widthPixels);
}

QString WindowCaption(const QString& fileName, const QFontMetrics& metrics)
{
    if (fileName.isEmpty()) return kCaptionPrefix;
    return kCaptionPrefix + QLatin1Char('[') + ShortenFileName(fileName, 400, metrics) + QLatin1Char(']');
}

QString FileNameFromArguments(const QStringList& arguments)
{
    for (const QString& argument : arguments) {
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
    for (int i = 0; i < 4 && i < parts.size(); ++i) numbers[i] = parts[i].toInt();
    return AboutVersionText(numbers[0], numbers[1], numbers[2], numbers[3]);
}

QStringList QtNameFilters(const std::string& dialogFilter)
{
    const QStringList entries = QString::fromLatin1(dialogFilter.data(), qsizetype(dialogFilter.size()))
                                    .split(QLatin1Char('|'));
    QStringList filters;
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
