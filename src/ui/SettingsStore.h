// The settings as the window keeps them between runs: QSettings of
// "Kalvenhart"/"Lumenprobe", the table's values in the group "Settings", the
// window placement and recent files beside them, and toolbar positions in
// "Settings/Bars". Every value read is checked against the table's bounds
// first, so a damaged file leaves the defaults in force.
#pragma once

#include <QRect>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/Settings.h"

class QSettings;

namespace lumenprobe::ui {

inline constexpr const char* kOrganisation = "Kalvenhart";
inline constexpr const char* kApplication = "Lumenprobe";
inline constexpr const char* kSettingsGroup = "Settings";
inline constexpr const char* kBarsGroup = "Settings/Bars";
// Toolbar positions written with another version are not restored.
inline constexpr int kBarsVersion = 2000;
inline constexpr int kMaxRecentFiles = 10;

std::unique_ptr<QSettings> OpenUserSettings();

// Reads each value of the table that the store holds into the settings, in
// table order; a value out of its bounds is not taken. `taken` is told each
// value right after it is taken, so the window applies them in table order
// (a later setting may undo part of an earlier one, as stretching resets the
// zoom). Returns the names taken.
std::vector<std::string> ReadSettings(QSettings& store, Settings& settings,
                                      const std::function<void(const SettingDef&)>& taken = {});
// Writes every value of the table.
void WriteSettings(QSettings& store, const Settings& settings);

// "MainWindow" + State, LeftPos, TopPos, Width, Height, read in that order; the
// first value missing or out of bounds ends the reading.
struct WindowPlacement {
    int fieldsRead = 0;  // 0 to 5
    int state = 0;       // 0 normal, 1 minimised, 2 maximised
    int left = 0, top = 0, width = 0, height = 0;
};
WindowPlacement ReadWindowPlacement(QSettings& store);
void WriteWindowPlacement(QSettings& store, int state, const QRect& rect);

// "LastUsedFile1" to "LastUsedFile" + count; empty entries are skipped.
QStringList ReadRecentFiles(QSettings& store, int count);
// "LastUsedFiles" is written by the table; this writes the entries.
void WriteRecentFiles(QSettings& store, const QStringList& files);

void WriteProgramPath(QSettings& store, const QString& path);

}  // namespace lumenprobe::ui
