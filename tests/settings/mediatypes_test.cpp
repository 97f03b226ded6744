/*
 * Tests the help texts of the media-type options and how Setup selects among those options.
 * MediaTypes::typeHelp looks up a help key case-sensitively. showTypeHelp puts the found text into
 * the Setup and leaves the current text alone for a key that has none. Setup keeps at most one
 * option selected at a time.
 */
#include "settings/mediatypes.h"
#include "settings/setup.h"

#include <gtest/gtest.h>

using namespace tunetrawl;

TEST(MediaTypes, EveryOptionButVocHasItsHelpText)
{
    // Every option in kMediaOptions has help text except VOC.
    for (const MediaOptionInfo &info : kMediaOptions)
        EXPECT_EQ(MediaTypes::typeHelp(info.helpKey).has_value(), info.option != MediaOption::VOC)
            << info.helpKey;
    EXPECT_FALSE(MediaTypes::typeHelp("mp3").has_value()); // keys are case-sensitive
}

TEST(MediaTypes, HelpTextsAreExact)
{
    // The exact wording, including the double spaces after full stops.
    const struct { const char *key; const char *text; } cases[] = {
        {"ASX", "A proprietary multimedia format developed by Microsoft.  Benefits include easy "
                "accessibility with built-in media player found in Win95, Win98 and WinNT "
                "operating systems."},
        {"AAC", "Superior sound quality file format developed by AT&T.  Players for these files "
                "are available as shareware on the www."},
        {"COMPRESSED", "These files are compressed and may contain audio, video, or text. "
                       "Examples would include ZIP, ARC, ZOO, TAR, Z"},
        {"MPEG", "MPEG-1 is optimised for CD-ROM and high quality video broadcast."},
        {"KAR", "An extension of the Midi file format denoting Karaoke content."},
        {"QT", "Apple Computer's standard for integrating full-motion video and digitised sound "
               "into application programs."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MediaTypes::typeHelp(c.key).value_or(""), c.text) << c.key;
}

TEST(MediaTypes, ShowTypeHelpKeepsTheTextForAnUnknownKey)
{
    ::Setup setup;
    MediaTypes::showTypeHelp(setup, MediaTypes::info(MediaOption::WAV).helpKey);
    const QString wav = setup.helpText();
    EXPECT_TRUE(wav.startsWith("A sound format developed by Microsoft"));
    // VOC has no help text, so the WAV text stays in place.
    MediaTypes::showTypeHelp(setup, MediaTypes::info(MediaOption::VOC).helpKey);
    EXPECT_EQ(setup.helpText(), wav);
    // Options whose caption differs from their help key.
    MediaTypes::showTypeHelp(setup, MediaTypes::info(MediaOption::AU).helpKey);
    EXPECT_TRUE(setup.helpText().startsWith("Computers (and audio compact discs"));
    MediaTypes::showTypeHelp(setup, MediaTypes::info(MediaOption::REAL).helpKey);
    EXPECT_TRUE(setup.helpText().startsWith("A web browser plug-in"));
}

TEST(MediaTypes, OptionsAreExclusiveAndClearingLeavesNone)
{
    ::Setup setup;
    // Selecting one option leaves every other option unselected.
    setup.setSelected(MediaOption::WAV, true);
    EXPECT_TRUE(setup.isSelected(MediaOption::WAV));
    EXPECT_FALSE(setup.isSelected(MediaOption::MP3));
    // Clearing an option that is not selected leaves the current one selected.
    setup.setSelected(MediaOption::MP3, false); // clears only its own option
    EXPECT_EQ(setup.selectedOption(), MediaOption::WAV);
    setup.setSelected(MediaOption::WAV, false);
    EXPECT_FALSE(setup.selectedOption().has_value());
}
