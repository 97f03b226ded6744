/*
 * Lookups over the media table by option and by help key, and the transfer of the media option,
 * the HTTP and FTP link filters and the find-every-link flag between the Setup model and the
 * settings store. Every read falls back to the key's default from kSettingKeys.
 */
#include "settings/mediatypes.h"

#include "platform/settingsstore.h"
#include "platform/textconv.h"
#include "settings/settingkeys.h"
#include "settings/setup.h"

#include <array>

namespace tunetrawl {

namespace MediaTypes {

namespace {

// "chkVQF" is read twice; with several options true, the last one read wins.
constexpr std::array<MediaOption, 19> kLoadOrder{
    MediaOption::MP3, MediaOption::VQF, MediaOption::VOC, MediaOption::MIDI, MediaOption::MP4,
    MediaOption::MP2, MediaOption::VQF, MediaOption::WAV, MediaOption::KAR, MediaOption::MOD,
    MediaOption::AU, MediaOption::ASX, MediaOption::REAL, MediaOption::QT, MediaOption::AVI,
    MediaOption::VIVO, MediaOption::AAC, MediaOption::COMP, MediaOption::MP,
};

// Each of the eighteen options once, in the order their keys are written.
constexpr std::array<MediaOption, kMediaOptionCount> kSaveOrder{
    MediaOption::COMP, MediaOption::MP2, MediaOption::MP3, MediaOption::MP4, MediaOption::VQF,
    MediaOption::AAC, MediaOption::VOC, MediaOption::MIDI, MediaOption::KAR, MediaOption::WAV,
    MediaOption::MOD, MediaOption::AU, MediaOption::ASX, MediaOption::REAL, MediaOption::QT,
    MediaOption::AVI, MediaOption::VIVO, MediaOption::MP,
};

constexpr std::string_view kFtpKey = "chkFTP";
constexpr std::string_view kHttpKey = "chkHTTP";
constexpr std::string_view kFindEveryLinkKey = "FindEveryLink";

QString read(const SettingsStore &store, std::string_view key)
{
    // A key missing from kSettingKeys gets the empty text as its default.
    return store.get(key, toQString(settingDefault(key)));
}

std::optional<int> readLinkState(const SettingsStore &store, std::string_view key)
{
    const std::optional<qint16> state = TextConv::toInt16(read(store, key));
    // Only 0 to 2 pass (Unchecked, Checked, Greyed); a stored 3 gives no value, and the caller
    // then leaves that filter as it was.
    if (!state || *state < Setup::Unchecked || *state > Setup::Greyed)
        return std::nullopt;
    return *state;
}

} // namespace

const MediaOptionInfo &info(MediaOption option)
{
    // Valid because consistent() proves that row i holds option i.
    return kMediaOptions[size_t(option)];
}

std::optional<std::string_view> typeHelp(std::string_view helpKey)
{
    for (const MediaOptionInfo &row : kMediaOptions)
        if (row.helpKey == helpKey && !row.help.empty())
            return row.help;
    return std::nullopt;
}

void showTypeHelp(Setup &setup, std::string_view helpKey)
{
    if (const auto text = typeHelp(helpKey))
        setup.setHelpText(toQString(*text));
}

void loadOptions(Setup &setup, const SettingsStore &store)
{
    for (MediaOption option : kLoadOrder) {
        // Each true selects its option and replaces any earlier choice; each false clears only an
        // option that is still selected, so if every key reads false nothing ends selected.
        if (const auto on = TextConv::toBoolean(read(store, info(option).key)))
            setup.setSelected(option, *on);
    }
    if (const auto state = readLinkState(store, kHttpKey))
        setup.setHttpLinks(*state);
    if (const auto state = readLinkState(store, kFtpKey))
        setup.setFtpLinks(*state);
    // Only the text 1, blanks around it ignored, turns the flag on; anything else, the default 0
    // included, turns it off.
    setup.setFindEveryLink(read(store, kFindEveryLinkKey).trimmed() == QLatin1String("1"));
}

void saveOptions(Setup &setup, SettingsStore &store)
{
    // Runs the load sequence first if needed; otherwise an unloaded model would write its built-in
    // values (MP3 selected, both filters Checked) over the stored ones.
    setup.ensureLoaded();
    for (MediaOption option : kSaveOrder)
        store.save(info(option).key, TextConv::booleanText(setup.isSelected(option)));
    store.save(kFtpKey, QString::number(setup.ftpLinks()));
    store.save(kHttpKey, QString::number(setup.httpLinks()));
    store.save(kFindEveryLinkKey, setup.findEveryLink() ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace MediaTypes

} // namespace tunetrawl
