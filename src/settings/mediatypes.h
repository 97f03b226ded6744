#pragma once

#include "settings/mediatable.h"

#include <QString>
#include <optional>
#include <string_view>

namespace tunetrawl {

class Setup;
class SettingsStore;

// The media type options and link filters of the setup dialog: their help texts,
// and how they are loaded from and saved to the settings store.
namespace MediaTypes {

const MediaOptionInfo &info(MediaOption option);

// The help text of a type help key (case-sensitive), if there is one.
std::optional<std::string_view> typeHelp(std::string_view helpKey);
// Shows the help text of the key; an unknown key leaves the help text as it was.
void showTypeHelp(Setup &setup, std::string_view helpKey);

// Loads every option and both link filters; the last option holding true wins.
// A value that does not convert leaves its option or filter as it was.
void loadOptions(Setup &setup, const SettingsStore &store);
// Writes every option ("True"/"False") and both link filters ("0", "1" or "2").
void saveOptions(Setup &setup, SettingsStore &store);

} // namespace MediaTypes

} // namespace tunetrawl
