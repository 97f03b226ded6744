#include "settings/mediatypes.h"

#include "platform/settingsstore.h"
#include "platform/textconv.h"
#include "settings/settingkeys.h"
#include "settings/setup.h"

#include <array>

namespace tunetrawl {

namespace MediaTypes {

namespace {

struct TypeHelp
{
    std::string_view key;
    std::string_view text;
};

// Users have seen these texts for years: their double spaces and the unfinished
// last sentence of "COMPRESSED" stay. "VOC" has no text.
constexpr std::array<TypeHelp, 17> kTypeHelp{{
    {"MP2",
     "A variant of the MPEG video and audio compression file format, optimised for "
     "broadcast quality video. MPEG-2 was designed to transmit interlaced images at 4 "
     "Mbps or higher for use in broadcast digital TV and DVD. An MPEG-2 player can handle "
     "MPEG-1 data as well. MPEG-2 has been approved as International Standard IS-13818."},
    {"RA",
     "A web browser plug-in or add-on can play these files, which allow the stream of "
     "data sent from the server to be uncompressed and output using the normal sound "
     "facilities of the computer, such as a sound card. A 14.4 KBps or better modem is "
     "required, and a 28.8 KBps connection is recommended for music-quality sound."},
    {"MP3",
     "A variant of the MPEG video and audio compression file format. MPEG-3 was intended "
     "as an extension of MPEG-2 to cater for HDTV but was eventually merged into MPEG-2."},
    {"ASX",
     "A proprietary multimedia format developed by Microsoft.  Benefits include easy "
     "accessibility with built-in media player found in Win95, Win98 and WinNT operating "
     "systems."},
    {"MP4",
     "A video compression standard developed in late 1998. MPEG-4 extends the earlier "
     "MPEG-1 and MPEG-2 capabilities with synthesis of speech and video, fractal "
     "compression, computer visualisation and artificial intelligence-based image "
     "processing techniques."},
    {"VQF",
     "Yamaha's compression technology creates files that are approximately 30 percent "
     "smaller than the benchmark MP3 format, and its proponents claim the sound is "
     "noticeably better, especially in the treble range. The file sizes are also "
     "noticeably smaller (indicating shorter download times)."},
    {"QT",
     "Apple Computer's standard for integrating full-motion video and digitised sound "
     "into application programs."},
    {"WAV",
     "A sound format developed by Microsoft and used extensively in Microsoft Windows. "
     "Conversion tools are available to allow most other operating systems to play wav "
     "files. Wav files are also supported by some MIDI sequencers as add-on audio. That "
     "is, pre-recorded wav files are played back by control commands written in the "
     "sequence script."},
    {"MPEG",
     "MPEG-1 is optimised for CD-ROM and high quality video broadcast."},
    {"MOD",
     "The filename extension for a sampled music file format that originated on the "
     "Commodore Amiga. A .MOD file is composed of digitised sound samples, arranged in "
     "patterns to create a song. There are .MOD players for most personal computers "
     "including Amiga, Archimedes, IBM PC, and Macintosh."},
    {"AVI",
     "An audio-video standard designed by Microsoft. Apparently proprietary and Microsoft "
     "Windows-specific."},
    {"MIDI",
     "A musical instrument digital interface used to communicate note and effect "
     "information between synthesisers, computers, music keyboards, controllers and other "
     "electronic music devices creates these audio files."},
    {"AU",
     "Computers (and audio compact discs and digital audio tape) handle sound by storing "
     "a sequence of discrete samples. The continuous sound waveform from the original "
     "source is sampled tens of thousands of times a second. The Au extension denotes a "
     "Unix compatible file, while SND indicates compatibility with MS-Dos or Windows "
     "platforms."},
    {"AAC",
     "Superior sound quality file format developed by AT&T.  Players for these files are "
     "available as shareware on the www."},
    {"KAR",
     "An extension of the Midi file format denoting Karaoke content."},
    {"COMPRESSED",
     "These files are compressed and may contain audio, video, or text. Examples would "
     "include ZIP, ARC, ZOO, TAR, Z"},
    {"VIVO",
     "Proprietary media type of Vivo Software, this format offers streaming audio and "
     "visual reproduction, and more specifically targeted toward website publishing.  The "
     "Vivo file format can be used on both Windows-based systems and Power Macintosh "
     "systems."},
}};

// "chkVQF" is read twice; with several options true, the last one read wins.
constexpr std::array<MediaOption, 19> kLoadOrder{
    MediaOption::MP3, MediaOption::VQF, MediaOption::VOC, MediaOption::MIDI, MediaOption::MP4,
    MediaOption::MP2, MediaOption::VQF, MediaOption::WAV, MediaOption::KAR, MediaOption::MOD,
    MediaOption::AU, MediaOption::ASX, MediaOption::REAL, MediaOption::QT, MediaOption::AVI,
    MediaOption::VIVO, MediaOption::AAC, MediaOption::COMP, MediaOption::MP,
};

constexpr std::array<MediaOption, kMediaOptionCount> kSaveOrder{
    MediaOption::COMP, MediaOption::MP2, MediaOption::MP3, MediaOption::MP4, MediaOption::VQF,
    MediaOption::AAC, MediaOption::VOC, MediaOption::MIDI, MediaOption::KAR, MediaOption::WAV,
    MediaOption::MOD, MediaOption::AU, MediaOption::ASX, MediaOption::REAL, MediaOption::QT,
    MediaOption::AVI, MediaOption::VIVO, MediaOption::MP,
};

constexpr std::string_view kFtpKey = "chkFTP";
constexpr std::string_view kHttpKey = "chkHTTP";

QString read(const SettingsStore &store, std::string_view key)
{
    return store.get(key, toQString(settingDefault(key)));
}

std::optional<int> readLinkState(const SettingsStore &store, std::string_view key)
{
    const std::optional<qint16> state = TextConv::toInt16(read(store, key));
    if (!state || *state < Setup::Unchecked || *state > Setup::Greyed)
        return std::nullopt;
    return *state;
}

} // namespace

const MediaOptionInfo &info(MediaOption option)
{
    for (const MediaOptionInfo &i : kMediaOptions)
        if (i.option == option)
            return i;
    return kMediaOptions.front();
}

std::optional<std::string_view> typeHelp(std::string_view helpKey)
{
    for (const TypeHelp &h : kTypeHelp)
        if (h.key == helpKey)
            return h.text;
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
        if (const auto on = TextConv::toBoolean(read(store, info(option).key)))
            setup.setSelected(option, *on);
    }
    if (const auto state = readLinkState(store, kHttpKey))
        setup.setHttpLinks(*state);
    if (const auto state = readLinkState(store, kFtpKey))
        setup.setFtpLinks(*state);
}

void saveOptions(Setup &setup, SettingsStore &store)
{
    setup.ensureLoaded();
    for (MediaOption option : kSaveOrder)
        store.save(info(option).key, TextConv::booleanText(setup.isSelected(option)));
    store.save(kFtpKey, QString::number(setup.ftpLinks()));
    store.save(kHttpKey, QString::number(setup.httpLinks()));
}

} // namespace MediaTypes

} // namespace tunetrawl
