/*
 * Holds the table of known settings, with their types, defaults and integer bounds, and a map of
 * the values that Set has accepted. Set checks the name against the table and the value against
 * its type, then stores it in a normal form. The getters fall back to the table's default for
 * anything never set, so a known name never reads as unset.
 */
#include "document/Settings.h"

#include <algorithm>
#include <cctype>

#include "document/SpectrumFile.h"

namespace lumenprobe {

const std::vector<SettingDef>& SettingsTable()
{
    using T = SettingType;
    // The table is built on the first call and kept for the program's life, so FindSetting can
    // hand out pointers into it. Only Integer entries read the bounds; Boolean and Text entries
    // leave them zero.
    static const std::vector<SettingDef> table = {
        {"PZXCompatibilityMode", T::Boolean, "1"},
        {"See6912BlocksAsScreens", T::Boolean, "1"},
        {"AutoSelectScreen", T::Boolean, "1"},
        {"AutoExpandFiles", T::Boolean, "1"},
        {"AutoExpandValues", T::Text, "49152; 6911; 6913"},
        {"IndentationWidth", T::Integer, "1", 1, 8},
        {"ScreensZoomValue", T::Integer, "100", 30, 1600},
        {"ScreensGridEnabled", T::Boolean, "0"},
        {"ScreensColoursEnabled", T::Boolean, "1"},
        {"ScreensBlinkingEnabled", T::Boolean, "1"},
        {"ScreensStretchedView", T::Boolean, "0"},
        {"TextEditColoursEnabled", T::Boolean, "0"},
        {"TextEditSyntaxHighlightEnabled", T::Boolean, "0"},
        {"BasicFontName", T::Text, "Monospace"},  // listings line up in a fixed-pitch font
        {"BasicFontSize", T::Integer, "10", 1, 200},
        {"BasicRemLines", T::Boolean, "1"},
        {"BasicLine0Lines", T::Boolean, "1"},
        {"BasicStructuredListing", T::Boolean, "0"},
        {"BasicIndentedListing", T::Boolean, "0"},
        {"BasicTokenType", T::Integer, "1", 1, 4},
        {"BASinListing", T::Boolean, "1"},
        {"SystemVariablesHexadecimal", T::Boolean, "0"},
        {"PicViewStetchedView", T::Boolean, "1"},
        {"PicViewProportionalView", T::Boolean, "1"},
        {"ByteViewColumns", T::Integer, "8", 4, 16, {4, 8, 12, 16}},
        {"CalcCRC32", T::Boolean, "1"},
        {"ImplodeTZXGroups", T::Boolean, "1"},
        {"IconScaling", T::Text, "Small"},
        {"LastUsedFiles", T::Integer, "0", 0, 10},
        // Printing: the paper, borders (cm), text height (mm) and page layout.
        {"PrintPaper", T::Text, "A4"},
        {"PrintOrientation", T::Text, "Portrait"},
        {"PrintBorderLeft", T::Text, "1.5"},
        {"PrintBorderRight", T::Text, "1.5"},
        {"PrintBorderTop", T::Text, "1.5"},
        {"PrintBorderBottom", T::Text, "1.5"},
        {"PrintFontHeight", T::Text, "8.0"},
        {"PrintPagesAcross", T::Integer, "1", 1, 4},
        {"PrintPagesDown", T::Integer, "1", 1, 4},
        {"PrintRowByRow", T::Boolean, "1"},
        {"PrintFitToPages", T::Boolean, "0"},
        {"PrintProportional", T::Boolean, "1"},
        {"PrintMaxPages", T::Integer, "100", 1, 999},
        {"PrintPreviewAllPages", T::Boolean, "1"},
    };
    return table;
}

const SettingDef* FindSetting(std::string_view name)
{
    // This is a linear, case-sensitive match on the exact name, and an unknown name gives null.
    for (const SettingDef& d : SettingsTable())
        if (name == d.name) return &d;
    return nullptr;
}

std::optional<bool> ParseBoolean(std::string_view text)
{
    std::string t(text);
    // Case is folded first, so "TRUE" and "Off" are taken. Any other text, including text with
    // surrounding spaces, gives nothing.
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (t == "1" || t == "true" || t == "yes" || t == "on") return true;
    if (t == "0" || t == "false" || t == "no" || t == "off") return false;
    return std::nullopt;
}

bool Settings::Set(std::string_view name, std::string_view value)
{
    const SettingDef* def = FindSetting(name);
    if (!def) return false;
    switch (def->type) {
    case SettingType::Boolean: {
        auto b = ParseBoolean(value);
        if (!b) return false;
        // The value is stored in normal form, so Stored returns "1" or "0" whatever spelling was
        // given.
        values_[def->name] = *b ? "1" : "0";
        return true;
    }
    case SettingType::Integer: {
        auto v = ParseInteger(value);
        // ParseInteger takes no spaces or plus sign. The value must also lie within the bounds
        // and, where a list is given, be in it. For example, ByteViewColumns 10 lies within 4..16
        // but is refused because it is not 4, 8, 12 or 16.
        if (!v || *v < def->minimum || *v > def->maximum) return false;
        if (!def->allowed.empty() && std::find(def->allowed.begin(), def->allowed.end(), *v) == def->allowed.end())
            return false;
        // The text is rebuilt from the parsed number, so "08" is stored as "8".
        values_[def->name] = std::to_string(*v);
        return true;
    }
    case SettingType::Text:
        // Text values are taken unchecked.
        values_[def->name] = std::string(value);
        return true;
    }
    // This is reached only for a type outside the three cases.
    return false;
}

std::string Settings::Stored(std::string_view name) const
{
    // The transparent comparator lets a string_view be looked up without building a string. An
    // unknown name gives empty text.
    if (auto it = values_.find(name); it != values_.end()) return it->second;
    const SettingDef* def = FindSetting(name);
    return def ? def->defaultValue : "";
}

// Stored text that cannot be parsed reads as false here, and as 0 in Integer.
bool Settings::Boolean(std::string_view name) const { return ParseBoolean(Stored(name)).value_or(false); }

std::int64_t Settings::Integer(std::string_view name) const { return ParseInteger(Stored(name)).value_or(0); }

std::string Settings::Text(std::string_view name) const { return Stored(name); }

}  // namespace lumenprobe
