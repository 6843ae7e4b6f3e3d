/*
 * Reads and writes what the window keeps between runs through QSettings: the table's values, the
 * main window placement, the recent file list and the program path, all but the path under the
 * settings group. Each value is checked before it is taken, by the table's Set for settings and by
 * ReadInteger's bounds for the placement. A missing or damaged value therefore leaves the earlier
 * value in force. OpenUserSettings gives the per-user native store that the other functions are
 * handed.
 */
#include "ui/SettingsStore.h"

#include <QSettings>

#include <algorithm>
#include <limits>

#include "document/SpectrumFile.h"

namespace lumenprobe::ui {

namespace {

QString Key(const char* name) { return QString::fromLatin1(kSettingsGroup) + QLatin1Char('/') + QLatin1String(name); }

// A whole number within bounds, or nothing.
std::optional<int> ReadInteger(QSettings& store, const QString& key, int minimum, int maximum)
{
    const QVariant value = store.value(key);
    if (!value.isValid()) return std::nullopt;
    // The value is parsed from its trimmed text. One that does not parse or lies outside the
    // bounds counts as missing.
    const auto parsed = ParseInteger(value.toString().trimmed().toStdString());
    if (!parsed || *parsed < minimum || *parsed > maximum) return std::nullopt;
    return int(*parsed);
}

// Window rectangles beyond these are taken as damage, not as a placement.
constexpr int kMaxCoordinate = 100000;
// A width or height below this is refused as well.
constexpr int kMinSize = 100;

}  // namespace

std::unique_ptr<QSettings> OpenUserSettings()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QLatin1String(kOrganisation),
                                       QLatin1String(kApplication));
}

std::vector<std::string> ReadSettings(QSettings& store, Settings& settings,
                                      const std::function<void(const SettingDef&)>& taken)
{
    std::vector<std::string> names;
    for (const SettingDef& def : SettingsTable()) {
        // A key the store lacks leaves that setting as it was and is not reported.
        const QVariant value = store.value(Key(def.name));
        if (!value.isValid()) continue;
        // Texts are taken as UTF-8; the table's Set checks type and bounds.
        if (!settings.Set(def.name, value.toString().trimmed().toStdString())) continue;
        names.emplace_back(def.name);
        if (taken) taken(def);
    }
    return names;
}

void WriteSettings(QSettings& store, const Settings& settings)
{
    for (const SettingDef& def : SettingsTable()) {
        // Text settings are written as stored, while booleans and integers go through their typed
        // readers so the store holds real types.
        const std::string stored = settings.Stored(def.name);
        QVariant value;
        switch (def.type) {
        case SettingType::Boolean: value = settings.Boolean(def.name); break;
        case SettingType::Integer: value = qlonglong(settings.Integer(def.name)); break;
        case SettingType::Text: value = QString::fromStdString(stored); break;
        }
        store.setValue(Key(def.name), value);
    }
}

WindowPlacement ReadWindowPlacement(QSettings& store)
{
    WindowPlacement p;
    const auto state = ReadInteger(store, Key("MainWindowState"), std::numeric_limits<int>::min(),
                                   std::numeric_limits<int>::max());
    // Each field is read only if the one before was taken, and fieldsRead tells how far reading
    // got. For example, with a Width of 50 the result has fieldsRead 3, with only state, left and
    // top set, even if Height is present.
    if (!state) return p;
    p.state = *state;
    p.fieldsRead = 1;
    const auto left = ReadInteger(store, Key("MainWindowLeftPos"), -kMaxCoordinate, kMaxCoordinate);
    if (!left) return p;
    p.left = *left;
    p.fieldsRead = 2;
    const auto top = ReadInteger(store, Key("MainWindowTopPos"), -kMaxCoordinate, kMaxCoordinate);
    if (!top) return p;
    p.top = *top;
    p.fieldsRead = 3;
    const auto width = ReadInteger(store, Key("MainWindowWidth"), kMinSize, kMaxCoordinate);
    if (!width) return p;
    p.width = *width;
    p.fieldsRead = 4;
    const auto height = ReadInteger(store, Key("MainWindowHeight"), kMinSize, kMaxCoordinate);
    if (!height) return p;
    p.height = *height;
    p.fieldsRead = 5;
    return p;
}

void WriteWindowPlacement(QSettings& store, int state, const QRect& rect)
{
    store.setValue(Key("MainWindowState"), state);
    store.setValue(Key("MainWindowLeftPos"), rect.left());
    store.setValue(Key("MainWindowTopPos"), rect.top());
    store.setValue(Key("MainWindowWidth"), rect.width());
    store.setValue(Key("MainWindowHeight"), rect.height());
}

QStringList ReadRecentFiles(QSettings& store, int count)
{
    QStringList files;
    // A negative count reads nothing, and a count over kMaxRecentFiles reads only that many. A
    // repeated name keeps its first position.
    count = std::clamp(count, 0, kMaxRecentFiles);
    for (int i = 1; i <= count; ++i) {
        const QString name = store.value(Key("LastUsedFile") + QString::number(i)).toString();
        if (!name.isEmpty() && !files.contains(name)) files.append(name);
    }
    return files;
}

void WriteRecentFiles(QSettings& store, const QStringList& files)
{
    // Entries of a longer earlier list would otherwise come back as stale
    // values the next count no longer covers.
    for (int i = 1; i <= kMaxRecentFiles; ++i) store.remove(Key("LastUsedFile") + QString::number(i));
    for (int i = 0; i < files.size() && i < kMaxRecentFiles; ++i)
        store.setValue(Key("LastUsedFile") + QString::number(i + 1), files[i]);
}

void WriteProgramPath(QSettings& store, const QString& path) { store.setValue(QStringLiteral("Path"), path); }

}  // namespace lumenprobe::ui
