/*
 * Names the eighteen media type options and gives each, in kMediaOptions, its dialog control,
 * shown caption, settings key and help key. The rows follow the enum's order, so row i describes
 * the option whose value is i. Control and settings key are not interchangeable: MIDI reads
 * "chkMID" and RealAudio "chkRA" from the settings.
 */
#pragma once

#include <array>
#include <string_view>

namespace tunetrawl {

// The eighteen mutually exclusive media type options.
enum class MediaOption {
    MP3, WAV, MP4, MOD, MP2, VOC, VQF, AAC, KAR, AU, MIDI, REAL, QT, AVI, MP, VIVO, ASX, COMP
};
// Kept by hand: a new enum value needs this count raised and a row added in the same place in the
// table.
inline constexpr int kMediaOptionCount = 18;

struct MediaOptionInfo
{
    MediaOption option;
    std::string_view control;  // object name of the option in the setup dialog
    std::string_view caption;
    std::string_view key;      // settings key
    std::string_view helpKey;
};

// More than kMediaOptionCount rows will not compile; fewer would leave default-filled rows at the
// end.
inline constexpr std::array<MediaOptionInfo, kMediaOptionCount> kMediaOptions{{
    {MediaOption::MP3, "chkMP3", "MP3", "chkMP3", "MP3"},
    {MediaOption::WAV, "chkWAV", "WAV", "chkWAV", "WAV"},
    {MediaOption::MP4, "chkMP4", "MP4", "chkMP4", "MP4"},
    {MediaOption::MOD, "chkMOD", "MOD", "chkMOD", "MOD"},
    {MediaOption::MP2, "chkMP2", "MP2", "chkMP2", "MP2"},
    {MediaOption::VOC, "chkVOC", "VOC", "chkVOC", "VOC"},
    {MediaOption::VQF, "chkVQF", "VQF", "chkVQF", "VQF"},
    {MediaOption::AAC, "chkAAC", "AAC", "chkAAC", "AAC"},
    {MediaOption::KAR, "chkKAR", "KAR", "chkKAR", "KAR"},
    {MediaOption::AU, "chkAU", "AU/SND", "chkAU", "AU"},
    {MediaOption::MIDI, "chkMIDI", "MIDI", "chkMID", "MIDI"},
    {MediaOption::REAL, "chkREAL", "RealAudio", "chkRA", "RA"},
    {MediaOption::QT, "chkQT", "Quicktime", "chkQT", "QT"},
    {MediaOption::AVI, "chkAVI", "AVI", "chkAVI", "AVI"},
    {MediaOption::MP, "chkMP", "MPEG", "chkMP", "MPEG"},
    {MediaOption::VIVO, "chkVIVO", "VIVO", "chkVIVO", "VIVO"},
    {MediaOption::ASX, "chkASX", "Netshow", "chkASX", "ASX"},
    {MediaOption::COMP, "chkCOMP", "Compressed", "chkCOMP", "COMPRESSED"},
}};

} // namespace tunetrawl
