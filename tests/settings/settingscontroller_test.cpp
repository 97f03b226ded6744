/*
 * Drives the settings controller through the fixture's start-up, save, restart and setup-dialog
 * steps, and checks both the live objects and the raw text in the store. Every test builds on
 * SettingsFixture, so restart() makes fresh objects over the same ini file, and startUp() has to
 * run before any loaded value is read. The table tests remove the file and restart for each case
 * so no earlier case leaks into the next. preset() writes raw text through the current store
 * before startUp() loads it.
 */
#include "settingsfixture.h"

#include "settings/settingkeys.h"

#include <QSettings>

using namespace tunetrawl;

using ViewOption = MainView::ViewOption;

namespace {

// An empty subclass, so the tests below run under their own suite name with the fixture's objects.
class SettingsTest : public SettingsFixture
{
};

} // namespace

TEST_F(SettingsTest, FirstStartWithAnEmptyStoreUsesEveryDefault)
{
    // Nothing is preset, so every value below is the controller's default, and the empty shown
    // list proves that a first start raises no dialog.
    const StoredGeometry g = startUp();
    EXPECT_EQ(g.top, 1000.0f);
    EXPECT_EQ(g.left, 1000.0f);
    EXPECT_EQ(g.width, 0.0f);
    EXPECT_EQ(g.height, 0.0f);
    EXPECT_EQ(app->connectionCount, 10);
    EXPECT_EQ(setup->connectionText(), "10");
    EXPECT_TRUE(ctrl->findAll());
    EXPECT_EQ(view->searchText(), "");
    EXPECT_EQ(app->currentAddress, "");
    EXPECT_EQ(setup->selectedOption(), MediaOption::MP3);
    EXPECT_EQ(setup->ftpLinks(), ::Setup::Checked);
    EXPECT_EQ(setup->httpLinks(), ::Setup::Checked);
    EXPECT_EQ(setup->helpText(), "");
    EXPECT_EQ(view->viewOption(), ViewOption::MediaFiles);
    EXPECT_EQ(app->appDir, appPath());
    EXPECT_EQ(app->destDir, appPath() + "Download/");
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(SettingsTest, SaveWritesEveryKeyInItsTextForm)
{
    startUp();
    // The geometry source is read at save time, and its fields go to Top, Left, Width and Height
    // in that order. 1234.5 and 6000.25 test fractional text; 1000 tests that a whole value is
    // written with no decimal point.
    ctrl->setGeometrySource([] { return WindowGeometry{1234.5f, 1000, 9000, 6000.25f}; });
    view->setSearchText(QStringLiteral("blue moon"));
    view->setViewOption(ViewOption::Websites);
    app->connectionCount = 7;
    ctrl->setFindAll(false);
    setup->setSelected(MediaOption::MIDI, true);
    setup->setFtpLinks(::Setup::Greyed);
    setup->setHttpLinks(::Setup::Unchecked);
    ctrl->saveSettings();

    // Booleans are written as True or False, the Websites view as Media 2, and the link filters as
    // their state numbers (Greyed 2, Unchecked 0). Choosing MIDI writes chkMID True and the other
    // option keys False.
    const struct { const char *key; QString text; } expected[] = {
        {"Version", "2.1"},   {"Search", "blue moon"}, {"DestDir", appPath() + "Download/"},
        {"Top", "1234.5"},    {"Left", "1000"},        {"Width", "9000"},
        {"Height", "6000.25"}, {"FindAll", "False"},   {"Conn", "7"},
        {"Media", "2"},       {"chkMID", "True"},      {"chkMP3", "False"},
        {"chkRA", "False"},   {"chkFTP", "2"},         {"chkHTTP", "0"},
    };
    for (const auto &e : expected)
        EXPECT_EQ(stored(e.key), e.text) << e.key;
    // Every key of the table but the find dialog's own is written.
    for (const SettingKey &k : kSettingKeys) {
        if (k.key != "LastFind") {
            // The key is turned into the C string that stored() takes, and "<absent>" is the
            // marker stored() returns for a key with no entry.
            EXPECT_NE(stored(std::string(k.key).c_str()), "<absent>") << k.key;
        }
    }
    EXPECT_EQ(stored("LastFind"), "<absent>");
}

TEST_F(SettingsTest, ValuesSurviveARestart)
{
    startUp();
    // Negative and fractional geometry must come back exactly as given, so the stored text has to
    // keep every digit of each float.
    ctrl->setGeometrySource([] { return WindowGeometry{-30, 2.5f, 1234.5f, 7000}; });
    view->setSearchText(QStringLiteral("daft punk"));
    setup->setConnectionText(QStringLiteral("3")); // OK takes the field into the count
    ctrl->setFindAll(false);
    setup->setSelected(MediaOption::WAV, true);
    view->setViewOption(ViewOption::Websites);
    // Only confirmSetup runs before the restart, so it has to write every value that the checks
    // below read back.
    ctrl->confirmSetup();

    restart();
    const StoredGeometry g = startUp();
    EXPECT_EQ(g.top, -30.0f);
    EXPECT_EQ(g.left, 2.5f);
    EXPECT_EQ(g.width, 1234.5f);
    EXPECT_EQ(g.height, 7000.0f);
    EXPECT_EQ(app->connectionCount, 3);
    EXPECT_EQ(setup->connectionText(), "3");
    EXPECT_FALSE(ctrl->findAll());
    EXPECT_EQ(view->searchText(), "daft punk");
    // After loading, the stored search text also becomes the current address.
    EXPECT_EQ(app->currentAddress, "daft punk");
    EXPECT_EQ(setup->selectedOption(), MediaOption::WAV);
    EXPECT_EQ(view->viewOption(), ViewOption::Websites);
}

TEST_F(SettingsTest, OptionsLoadInOrderAndTheLastTrueWins)
{
    // Options are read in a fixed order, and the last one reading true wins, so MP beats MP3, WAV
    // beats VOC and COMP beats AAC. Values go through toBoolean, so "255", "-1" and "TRUE" count
    // as true, while "0", "false" and "maybe" do not, and with no true key nothing is selected.
    const struct {
        std::vector<std::pair<const char *, const char *>> store;
        std::optional<MediaOption> selected;
    } cases[] = {
        {{{"chkMP3", "True"}, {"chkMP", "True"}}, MediaOption::MP},
        {{{"chkMP3", "True"}, {"chkWAV", "True"}, {"chkVOC", "True"}}, MediaOption::WAV},
        {{{"chkCOMP", "True"}, {"chkAAC", "TRUE"}}, MediaOption::COMP},
        {{{"chkMP3", "False"}}, std::nullopt},
        {{{"chkMP3", "255"}}, MediaOption::MP3},
        {{{"chkMP3", "1"}}, MediaOption::MP3},
        {{{"chkMP3", "-1"}}, MediaOption::MP3},
        {{{"chkMP3", "TRUE"}}, MediaOption::MP3},
        {{{"chkMP3", "0"}}, std::nullopt},
        {{{"chkMP3", "false"}}, std::nullopt},
        {{{"chkMP3", "maybe"}}, std::nullopt},
        {{{"chkMP3", "0"}, {"chkMID", "True"}}, MediaOption::MIDI},
        {{{"chkMP3", "0"}, {"chkRA", "True"}}, MediaOption::REAL},
    };
    for (const auto &c : cases) {
        QFile::remove(iniPath());
        restart();
        for (const auto &[key, value] : c.store)
            preset(key, value);
        startUp();
        EXPECT_EQ(setup->selectedOption(), c.selected) << c.store.front().first << "="
                                                       << c.store.front().second;
    }
}

TEST_F(SettingsTest, LinkFilterStates)
{
    // Only the texts 0, 1 and 2 name a filter state; every other text, True included, leaves the
    // filter unchecked.
    const struct { const char *text; int state; } cases[] = {
        {"0", ::Setup::Unchecked}, {"1", ::Setup::Checked}, {"2", ::Setup::Greyed},
        // Refused values leave the filter unchecked.
        {"3", ::Setup::Unchecked}, {"-1", ::Setup::Unchecked}, {"x", ::Setup::Unchecked},
        {"True", ::Setup::Unchecked},
    };
    for (const auto &c : cases) {
        QFile::remove(iniPath());
        restart();
        preset("chkFTP", c.text);
        preset("chkHTTP", c.text);
        startUp();
        EXPECT_EQ(setup->ftpLinks(), c.state) << c.text;
        EXPECT_EQ(setup->httpLinks(), c.state) << c.text;
    }
}

TEST_F(SettingsTest, StoredTextsThatDoNotConvertKeepThePreviousValues)
{
    // Each of these presets fails its conversion: "abc" is not a number, 1e39 overflows a float
    // and 300 does not fit a byte. The geometry reports such fields as empty optionals, and the
    // count keeps its default of 10.
    preset("Top", "abc");
    preset("Width", "1e39");
    preset("Conn", "300");
    preset("FindAll", "maybe");
    const StoredGeometry g = startUp();
    EXPECT_FALSE(g.top.has_value());
    EXPECT_FALSE(g.width.has_value());
    EXPECT_EQ(g.left, 1000.0f);
    EXPECT_EQ(app->connectionCount, 10);
    EXPECT_EQ(setup->connectionText(), "10");
    EXPECT_FALSE(ctrl->findAll());

    // Sizes and places far off any screen are brought back into bounds.
    restart();
    // These values convert but lie out of bounds. Top at minus the largest float and a Width of
    // 3e30 are clamped to kMaxTwips, each keeping its sign, and a negative Height becomes 0.
    preset("Top", "-3.4028235e+38");
    preset("Width", "3e30");
    preset("Height", "-20");
    const StoredGeometry huge = startUp();
    EXPECT_EQ(huge.top, -WindowGeometry::kMaxTwips);
    EXPECT_EQ(huge.width, WindowGeometry::kMaxTwips);
    EXPECT_EQ(huge.height, 0.0f);

    restart();
    // 2.5 rounds half to even, so both the count and the field become 2.
    preset("Conn", "2.5");
    startUp();
    EXPECT_EQ(app->connectionCount, 2);
    EXPECT_EQ(setup->connectionText(), "2");
}

TEST_F(SettingsTest, MediaSelectsTheView)
{
    // Only Media text 1, or no Media key at all, gives the media-file view; 0, 2 and any other
    // text give websites.
    const struct { const char *text; ViewOption view; } cases[] = {
        {nullptr, ViewOption::MediaFiles}, {"1", ViewOption::MediaFiles},
        {"2", ViewOption::Websites},       {"0", ViewOption::Websites},
        {"web", ViewOption::Websites},
    };
    for (const auto &c : cases) {
        QFile::remove(iniPath());
        restart();
        // The view is first set to the opposite of the expected one, so a pass proves that loading
        // changed it.
        view->setViewOption(c.view == ViewOption::MediaFiles ? ViewOption::Websites
                                                             : ViewOption::MediaFiles);
        if (c.text)
            preset("Media", c.text);
        startUp();
        EXPECT_EQ(view->viewOption(), c.view) << (c.text ? c.text : "absent");
    }
}

TEST_F(SettingsTest, ValidateConnections)
{
    startUp();
    // The range check is made on the typed number before rounding. 0.4 and 20.4 fall outside 1 to
    // 20 and reset the field to 1, while 2.5 passes, keeps its text and rounds half to even to a
    // count of 2. The spaces around 5 are accepted and kept.
    const struct { const char *typed; const char *text; int count; } cases[] = {
        {"abc", "1", 1}, {"0", "1", 1},   {"21", "1", 1},     {"-3", "1", 1},
        {"0.4", "1", 1}, {"", "1", 1},    {"20", "20", 20},   {"2.5", "2.5", 2},
        {"1", "1", 1},   {" 5 ", " 5 ", 5}, {"20.4", "1", 1},
    };
    for (const auto &c : cases) {
        // 99 is outside the accepted range, so each case shows that validateConnections set the
        // count itself.
        app->connectionCount = 99;
        setup->setConnectionText(QString::fromLatin1(c.typed));
        ctrl->validateConnections();
        EXPECT_EQ(setup->connectionText(), c.text) << c.typed;
        EXPECT_EQ(app->connectionCount, c.count) << c.typed;
        // Stored at once, as the field shows it.
        EXPECT_EQ(stored("Conn"), c.text) << c.typed;
    }
    // The typed "2.5" stays in the store until the next full save writes the count.
    setup->setConnectionText(QStringLiteral("2.5"));
    ctrl->validateConnections();
    EXPECT_EQ(stored("Conn"), "2.5");
    ctrl->saveSettings();
    EXPECT_EQ(stored("Conn"), "2");
}

TEST_F(SettingsTest, CommitTakesTheConnectionFieldWithoutRangeCheck)
{
    startUp();
    // The toolbar Save takes the field without validateConnections' limit of 20, so 200 becomes
    // the count. 256 is refused and leaves the previous count in place.
    setup->setConnectionText(QStringLiteral("200"));
    ctrl->toolbarClick(u"Save");
    EXPECT_EQ(app->connectionCount, 200);
    setup->setConnectionText(QStringLiteral("256"));
    ctrl->toolbarClick(u"Save");
    EXPECT_EQ(app->connectionCount, 200);
}

TEST_F(SettingsTest, SitesFileHooksRunAtTheEndOfLoadAndSave)
{
    QStringList calls;
    // The load hook records the search text it can see, and the write hook the chkHTTP text
    // already in the store. The expected list therefore shows the load hook running after Search
    // is loaded, and the write hook after chkHTTP is written with its default checked state of 1.
    ctrl->setSitesFile([&] { calls << "load:" + view->searchText(); },
                       [&] { calls << "write:" + store->get("chkHTTP", "<absent>"); });
    preset("Search", "abba");
    startUp();
    ctrl->saveSettings();
    // The sites file is written after the last key.
    EXPECT_EQ(calls, (QStringList{"load:abba", "write:1"}));
}

TEST_F(SettingsTest, SavingAfterTheDialogWasClosedLoadsTheOptionsAgain)
{
    startUp();
    setup->setSelected(MediaOption::AVI, true);
    // Closing the dialog writes its options to the store and unloads it.
    ctrl->closeSetup();
    EXPECT_FALSE(setup->isLoaded());
    EXPECT_EQ(stored("chkAVI"), "True");

    preset("chkAVI", "False");
    preset("chkKAR", "True");
    // The store is changed while the dialog is closed, so saveSettings must reload the options
    // from the store before writing. The selection then follows the presets, not the earlier AVI
    // choice.
    ctrl->saveSettings();
    EXPECT_TRUE(setup->isLoaded());
    EXPECT_EQ(setup->selectedOption(), MediaOption::KAR);
    EXPECT_EQ(stored("chkKAR"), "True");
}
