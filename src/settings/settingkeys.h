#pragma once

#include <QString>

#include <array>
#include <optional>
#include <string_view>

namespace tunetrawl {

// Every key the program keeps under "Settings", with the text a read returns when
// the key is absent. "Version" and "LastFind" are written but never read back.
struct SettingKey
{
    std::string_view key;
    std::optional<std::string_view> defaultText;
};

inline constexpr std::array<SettingKey, 32> kSettingKeys{{
    {"Version", std::nullopt},
    {"Search", ""},
    {"DestDir", ""},
    {"Top", "1000"},
    {"Left", "1000"},
    {"Width", "0"},
    {"Height", "0"},
    {"FindAll", "1"},
    {"Conn", "10"},
    {"Media", "1"},
    {"chkMP3", "255"},
    {"chkMP2", "0"},
    {"chkMP4", "0"},
    {"chkVQF", "0"},
    {"chkAAC", "0"},
    {"chkVOC", "0"},
    {"chkMID", "0"},
    {"chkKAR", "0"},
    {"chkWAV", "0"},
    {"chkMOD", "0"},
    {"chkAU", "0"},
    {"chkASX", "0"},
    {"chkRA", "0"},
    {"chkQT", "0"},
    {"chkAVI", "0"},
    {"chkVIVO", "0"},
    {"chkMP", "0"},
    {"chkCOMP", "0"},
    {"chkFTP", "1"},
    {"chkHTTP", "1"},
    {"FindEveryLink", "0"},
    {"LastFind", std::nullopt},
}};

inline constexpr std::string_view kVersionText = "2.1";

// The default of a key of the table; the empty text for a key without one.
constexpr std::string_view settingDefault(std::string_view key)
{
    for (const SettingKey &k : kSettingKeys)
        if (k.key == key)
            return k.defaultText.value_or(std::string_view{});
    return {};
}

inline QString toQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace tunetrawl
