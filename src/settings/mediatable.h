/*
 * A compile-time table describes each media type option once: its setup dialog control, settings
 * key, help key and text, results tree type code and icon slot, file extensions and the fragment
 * sent to the server. Rows sit in MediaOption order, so a row is found by indexing with the
 * option's value. forEachExtension splits a row's blank-separated extension list, iconExtension
 * takes its first entry, and kMediaExtensionCount totals every list. consistent() checks the
 * table's rules and a static_assert runs it, so an edit that breaks a rule stops the build instead
 * of surfacing at run time.
 */
#pragma once

#include <array>
#include <string_view>

namespace tunetrawl {

// The eighteen mutually exclusive media type options.
enum class MediaOption {
    // The underlying values run 0 to 17 in this order and double as row indices of kMediaOptions;
    // adding, removing or reordering an enumerator needs the matching change to kMediaOptionCount
    // and the table, which consistent() then verifies.
    MP3, WAV, MP4, MOD, MP2, VOC, VQF, AAC, KAR, AU, MIDI, REAL, QT, AVI, MP, VIVO, ASX, COMP
};
// Sizes the table: too many rows fail to compile, and too few leave default-initialized rows whose
// option is MP3 and whose extension list is empty, both of which consistent() rejects.
inline constexpr int kMediaOptionCount = 18;

// Everything the program knows about one media type, kept in one place so that the
// setup dialog, the server request, the results tree and its icons cannot disagree.
struct MediaOptionInfo
{
    // Must equal the row's position in kMediaOptions; consistent() compares int(option) with the
    // index.
    MediaOption option;
    std::string_view control;  // object name of the option in the setup dialog
    std::string_view caption;
    // The name loadOptions and saveOptions pass to the store; it needs an entry in kSettingKeys to
    // get a default, otherwise a read of an absent key returns the empty text. It differs from
    // control for MIDI (chkMID) and RealAudio (chkRA).
    std::string_view key;      // settings key
    // Matched case-sensitively by MediaTypes::typeHelp; for Compressed it is COMPRESSED rather
    // than the caption.
    std::string_view helpKey;
    // Must lie in 0 to kTypeSlotCount - 1, be unique across rows and avoid kWebSiteSlot. The
    // eighteen codes shown fill slots 0 to 15, 17 and 18, leaving 16 for the web site and 19 for
    // the default icon.
    int typeCode;              // results tree type code, which is also its icon slot
    // Upper-case file extensions with their dots, separated by blanks. The first one
    // names the desktop icon of the type.
    std::string_view extensions;
    // Each non-empty value shown has the form NAME=1&, and NAME need not match the caption:
    // Quicktime sends MOV, MIDI sends MID.
    std::u16string_view serverKey = {}; // sent to the maker's server; empty: none
    // An empty text makes MediaTypes::typeHelp report no help, so showTypeHelp leaves the dialog's
    // help text unchanged.
    std::string_view help = {};         // help text; empty: none
};

// Users have seen the help texts for years: their double spaces and the unfinished
// last sentence of "Compressed" stay. "VOC" has no text, "Compressed" no server key.
// In the order of MediaOption.
inline constexpr std::array<MediaOptionInfo, kMediaOptionCount> kMediaOptions{{
    {.option = MediaOption::MP3, .control = "chkMP3", .caption = "MP3", .key = "chkMP3", .helpKey = "MP3",
     .typeCode = 0, .extensions = ".MP3", .serverKey = u"MP3=1&",
     .help = "A variant of the MPEG video and audio compression file format. MPEG-3 was intended "
              "as an extension of MPEG-2 to cater for HDTV but was eventually merged into MPEG-2."},
    {.option = MediaOption::WAV, .control = "chkWAV", .caption = "WAV", .key = "chkWAV", .helpKey = "WAV",
     .typeCode = 4, .extensions = ".WAV", .serverKey = u"WAV=1&",
     .help = "A sound format developed by Microsoft and used extensively in Microsoft Windows. "
              "Conversion tools are available to allow most other operating systems to play wav "
              "files. Wav files are also supported by some MIDI sequencers as add-on audio. That "
              "is, pre-recorded wav files are played back by control commands written in the "
              "sequence script."},
    {.option = MediaOption::MP4, .control = "chkMP4", .caption = "MP4", .key = "chkMP4", .helpKey = "MP4",
     .typeCode = 1, .extensions = ".MP4", .serverKey = u"MP4=1&",
     .help = "A video compression standard developed in late 1998. MPEG-4 extends the earlier "
              "MPEG-1 and MPEG-2 capabilities with synthesis of speech and video, fractal "
              "compression, computer visualisation and artificial intelligence-based image "
              "processing techniques."},
    {.option = MediaOption::MOD, .control = "chkMOD", .caption = "MOD", .key = "chkMOD", .helpKey = "MOD",
     .typeCode = 14, .extensions = ".MOD .XM .S3M", .serverKey = u"MOD=1&",
     .help = "The filename extension for a sampled music file format that originated on the "
              "Commodore Amiga. A .MOD file is composed of digitised sound samples, arranged in "
              "patterns to create a song. There are .MOD players for most personal computers "
              "including Amiga, Archimedes, IBM PC, and Macintosh."},
    {.option = MediaOption::MP2, .control = "chkMP2", .caption = "MP2", .key = "chkMP2", .helpKey = "MP2",
     .typeCode = 17, .extensions = ".MP2", .serverKey = u"MP2=1&",
     .help = "A variant of the MPEG video and audio compression file format, optimised for "
              "broadcast quality video. MPEG-2 was designed to transmit interlaced images at 4 "
              "Mbps or higher for use in broadcast digital TV and DVD. An MPEG-2 player can handle "
              "MPEG-1 data as well. MPEG-2 has been approved as International Standard IS-13818."},
    {.option = MediaOption::VOC, .control = "chkVOC", .caption = "VOC", .key = "chkVOC", .helpKey = "VOC",
     .typeCode = 15, .extensions = ".VOC", .serverKey = u"VOC=1&"},
    {.option = MediaOption::VQF, .control = "chkVQF", .caption = "VQF", .key = "chkVQF", .helpKey = "VQF",
     .typeCode = 2, .extensions = ".VQF", .serverKey = u"VQF=1&",
     .help = "Yamaha's compression technology creates files that are approximately 30 percent "
              "smaller than the benchmark MP3 format, and its proponents claim the sound is "
              "noticeably better, especially in the treble range. The file sizes are also "
              "noticeably smaller (indicating shorter download times)."},
    {.option = MediaOption::AAC, .control = "chkAAC", .caption = "AAC", .key = "chkAAC", .helpKey = "AAC",
     .typeCode = 10, .extensions = ".AAC", .serverKey = u"AAC=1&",
     .help = "Superior sound quality file format developed by AT&T.  Players for these files are "
              "available as shareware on the www."},
    {.option = MediaOption::KAR, .control = "chkKAR", .caption = "KAR", .key = "chkKAR", .helpKey = "KAR",
     .typeCode = 18, .extensions = ".KAR", .serverKey = u"KAR=1&",
     .help = "An extension of the Midi file format denoting Karaoke content."},
    {.option = MediaOption::AU, .control = "chkAU", .caption = "AU/SND", .key = "chkAU", .helpKey = "AU",
     .typeCode = 5, .extensions = ".SND .AU", .serverKey = u"AU=1&",
     .help = "Computers (and audio compact discs and digital audio tape) handle sound by storing "
              "a sequence of discrete samples. The continuous sound waveform from the original "
              "source is sampled tens of thousands of times a second. The Au extension denotes a "
              "Unix compatible file, while SND indicates compatibility with MS-Dos or Windows "
              "platforms."},
    {.option = MediaOption::MIDI, .control = "chkMIDI", .caption = "MIDI", .key = "chkMID", .helpKey = "MIDI",
     .typeCode = 3, .extensions = ".MID", .serverKey = u"MID=1&",
     .help = "A musical instrument digital interface used to communicate note and effect "
              "information between synthesisers, computers, music keyboards, controllers and other "
              "electronic music devices creates these audio files."},
    {.option = MediaOption::REAL, .control = "chkREAL", .caption = "RealAudio", .key = "chkRA", .helpKey = "RA",
     .typeCode = 6, .extensions = ".RAM .RA .RM .RMM", .serverKey = u"RA=1&",
     .help = "A web browser plug-in or add-on can play these files, which allow the stream of "
              "data sent from the server to be uncompressed and output using the normal sound "
              "facilities of the computer, such as a sound card. A 14.4 KBps or better modem is "
              "required, and a 28.8 KBps connection is recommended for music-quality sound."},
    {.option = MediaOption::QT, .control = "chkQT", .caption = "Quicktime", .key = "chkQT", .helpKey = "QT",
     .typeCode = 7, .extensions = ".MOV .MOVIE .QT", .serverKey = u"MOV=1&",
     .help = "Apple Computer's standard for integrating full-motion video and digitised sound "
              "into application programs."},
    {.option = MediaOption::AVI, .control = "chkAVI", .caption = "AVI", .key = "chkAVI", .helpKey = "AVI",
     .typeCode = 8, .extensions = ".AVI", .serverKey = u"AVI=1&",
     .help = "An audio-video standard designed by Microsoft. Apparently proprietary and Microsoft "
              "Windows-specific."},
    {.option = MediaOption::MP, .control = "chkMP", .caption = "MPEG", .key = "chkMP", .helpKey = "MPEG",
     .typeCode = 11, .extensions = ".MPG .MP .MPEG", .serverKey = u"MPEG=1&",
     .help = "MPEG-1 is optimised for CD-ROM and high quality video broadcast."},
    {.option = MediaOption::VIVO, .control = "chkVIVO", .caption = "VIVO", .key = "chkVIVO", .helpKey = "VIVO",
     .typeCode = 9, .extensions = ".VIV", .serverKey = u"VIVO=1&",
     .help = "Proprietary media type of Vivo Software, this format offers streaming audio and "
              "visual reproduction, and more specifically targeted toward website publishing.  The "
              "Vivo file format can be used on both Windows-based systems and Power Macintosh "
              "systems."},
    {.option = MediaOption::ASX, .control = "chkASX", .caption = "Netshow", .key = "chkASX", .helpKey = "ASX",
     .typeCode = 13, .extensions = ".ASX", .serverKey = u"ASX=1&",
     .help = "A proprietary multimedia format developed by Microsoft.  Benefits include easy "
              "accessibility with built-in media player found in Win95, Win98 and WinNT operating "
              "systems."},
    {.option = MediaOption::COMP, .control = "chkCOMP", .caption = "Compressed", .key = "chkCOMP", .helpKey = "COMPRESSED",
     .typeCode = 12, .extensions = ".ZIP .GZ .TAR .SIT .HQX .RAR .ZOO .ARC",
     .help = "These files are compressed and may contain audio, video, or text. Examples would "
              "include ZIP, ARC, ZOO, TAR, Z"},
}};

// Icon slots of the results tree that belong to no media type: the web site, shown
// with the desktop's icon of this extension, and slot 19, which only ever shows the
// default file icon.
inline constexpr int kWebSiteSlot = 16;
// Belongs to no row, so it is neither counted in kMediaExtensionCount nor checked for clashes by
// consistent().
inline constexpr std::string_view kWebSiteExtension = ".HTML";
// Slots 0 to 19; consistent() sizes its taken-slot array by this.
inline constexpr int kTypeSlotCount = 20;

// Calls f(extension) for each extension of a row's list.
template<typename F>
constexpr void forEachExtension(std::string_view list, F f)
{
    // Each pass peels off the text before the next blank: for .MOD .XM .S3M, f sees .MOD, .XM and
    // .S3M in turn. An empty list never calls f.
    while (!list.empty()) {
        const size_t blank = list.find(' ');
        // With no blank left, find gives npos and substr takes the rest of the list. A leading
        // blank or two blanks in a row hand f an empty extension, which consistent() rejects.
        f(list.substr(0, blank));
        // After the last extension the list becomes empty and the loop ends; a trailing blank also
        // leaves an empty remainder, so it adds no extra call.
        list = blank == std::string_view::npos ? std::string_view() : list.substr(blank + 1);
    }
}

constexpr std::string_view iconExtension(const MediaOptionInfo &row)
{
    // A list with one extension has no blank, so find gives npos and the whole list comes back;
    // for .RAM .RA .RM .RMM the result is .RAM.
    return row.extensions.substr(0, row.extensions.find(' '));
}

// An immediately invoked lambda, evaluated at compile time, adding one per extension of every row;
// the table shown gives 35.
inline constexpr int kMediaExtensionCount = [] {
    int n = 0;
    for (const MediaOptionInfo &row : kMediaOptions)
        forEachExtension(row.extensions, [&n](std::string_view) { ++n; });
    return n;
}();

namespace mediatable_detail {

// Rows in enum order (lookups index by option), type codes each a slot of their own,
// and no extension claimed by two types.
constexpr bool consistent()
{
    // kWebSiteSlot is marked taken before any row is seen, so a row claiming the web site's slot
    // fails as a duplicate.
    std::array<bool, kTypeSlotCount> slotTaken{};
    slotTaken[kWebSiteSlot] = true;
    for (int i = 0; i < kMediaOptionCount; ++i) {
        const MediaOptionInfo &row = kMediaOptions[size_t(i)];
        // The range tests come before slotTaken is indexed, so short-circuiting keeps an
        // out-of-range code from reading past the array; the empty-list test catches rows the
        // array filled in by default.
        if (int(row.option) != i || row.typeCode < 0 || row.typeCode >= kTypeSlotCount
            || slotTaken[size_t(row.typeCode)] || row.extensions.empty())
            return false;
        slotTaken[size_t(row.typeCode)] = true;
    }
    bool unique = true;
    for (const MediaOptionInfo &a : kMediaOptions)
        forEachExtension(a.extensions, [&](std::string_view e) {
            // Every extension of every row is compared against the current one, 35 by 35 for the
            // table shown.
            int seen = 0;
            for (const MediaOptionInfo &b : kMediaOptions)
                forEachExtension(b.extensions, [&](std::string_view f) { seen += e == f; });
            // seen includes the extension itself, so exactly one means no other row, and no other
            // place in the same row, names it; each extension must also be at least two characters
            // long and start with a dot. The comparison is case-sensitive, and once unique turns
            // false it stays false.
            unique = unique && seen == 1 && e.size() > 1 && e.front() == '.';
        });
    return unique;
}
// Evaluated at compile time, so any table edit that breaks a rule fails the build.
static_assert(consistent());

} // namespace mediatable_detail

} // namespace tunetrawl
