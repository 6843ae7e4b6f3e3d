// The persistent settings, declared once: name, type, default and bounds. The
// window reads and writes them through this table, the command-line tool sets
// them with --set, and the loaders read them from here.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumenprobe {

enum class SettingType { Boolean, Integer, Text };

struct SettingDef {
    const char* name;
    SettingType type;
    const char* defaultValue;
    std::int64_t minimum = 0;  // integers outside [minimum, maximum] are not taken
    std::int64_t maximum = 0;
    std::vector<std::int64_t> allowed = {};  // when not empty, only these integers are taken
};

const std::vector<SettingDef>& SettingsTable();
const SettingDef* FindSetting(std::string_view name);

class Settings {
public:
    // Sets a value given as text ("1", "true", "49152; 6911"). Returns false and
    // keeps the old value when the name is unknown or the value out of bounds.
    bool Set(std::string_view name, std::string_view value);

    bool Boolean(std::string_view name) const;
    std::int64_t Integer(std::string_view name) const;
    std::string Text(std::string_view name) const;
    // The value as stored text, for writing settings back.
    std::string Stored(std::string_view name) const;

private:
    std::map<std::string, std::string, std::less<>> values_;
};

// Parses a boolean as settings files write it ("1", "0", "true", "false").
std::optional<bool> ParseBoolean(std::string_view text);

}  // namespace lumenprobe
