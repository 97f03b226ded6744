/*
 * Tests where downloads are saved and which directory the program keeps its own files in.
 * DestinationTest drives the settings controller through SettingsFixture. startUp sets
 * app->destDir, always ending in '/', from a stored DestDir value or from a Download directory
 * beside the program. When the stored directory is missing, the picker keeps its earlier
 * directory. The AppDirectory cases call resolveAppDir with a program directory, a user directory
 * and an installed list path. They check which directory is returned and when the list is copied
 * into the user directory.
 */
#include "settingsfixture.h"

#include "settings/appdirectory.h"
#include "settings/destination.h"

using namespace tunetrawl;

namespace {

class DestinationTest : public SettingsFixture
{
protected:
    Destination &dest() { return ctrl->destination(); }
    // A path inside the fixture's temporary directory.
    QString dir(const QString &name) const { return tmp.path() + '/' + name; }
};

} // namespace

TEST_F(DestinationTest, DownloadBesideTheProgramIsCreatedOnceAndStored)
{
    startUp();
    const QString download = appPath() + "Download";
    ASSERT_TRUE(QFileInfo(download).isDir());
    EXPECT_EQ(app->destDir, download + '/');
    EXPECT_EQ(setup->directory(), download);
    writeFile(download + "/kept.mp3", "data");

    // DestDir is written only when settings are saved, and it is stored with the trailing slash.
    ctrl->saveSettings();
    EXPECT_EQ(stored("DestDir"), download + '/');

    // The next start finds it (now stored) and leaves its contents alone; so does a
    // start that finds the directory without a stored choice.
    restart();
    startUp();
    EXPECT_EQ(app->destDir, download + '/');
    // An empty stored value counts as no choice; the existing Download directory is then found and
    // used again.
    store->save("DestDir", QString());
    restart();
    startUp();
    EXPECT_EQ(app->destDir, download + '/');
    EXPECT_TRUE(QFile::exists(download + "/kept.mp3"));
}

TEST_F(DestinationTest, StoredDirectoryIsOpenedWithATrailingSlash)
{
    QDir().mkpath(dir("music"));
    // The stored path has no trailing slash; destDir gains one, while the picker shows the path
    // without it.
    preset("DestDir", qPrintable(dir("music")));
    startUp();
    EXPECT_EQ(app->destDir, dir("music/"));
    EXPECT_EQ(setup->directory(), dir("music"));
    // With a stored choice, no Download directory is created.
    EXPECT_FALSE(QFileInfo::exists(appPath() + "Download"));
}

TEST_F(DestinationTest, MissingStoredDirectoryStaysTheDestinationAndThePickerStays)
{
    QDir().mkpath(dir("first"));
    setup->setDirectory(dir("first"));
    // The stored directory does not exist, but it still becomes the destination, while the picker
    // keeps "first".
    preset("DestDir", qPrintable(dir("gone")));
    startUp();
    EXPECT_EQ(app->destDir, dir("gone/"));
    EXPECT_EQ(setup->directory(), dir("first"));
}

TEST_F(DestinationTest, DownloadThatCannotBeCreatedLeavesTheDestinationEmpty)
{
    // A plain file named Download blocks creating the directory, so destDir stays empty while
    // appDir is still set.
    writeFile(appPath() + "Download", "a file in the way");
    startUp();
    EXPECT_EQ(app->destDir, "");
    EXPECT_EQ(app->appDir, appPath());
}

TEST_F(DestinationTest, PickerChangeSetsTheDestination)
{
    startUp();
    QDir().mkpath(dir("a/b"));
    dest().setDestDir(dir("a/b"));
    EXPECT_EQ(app->destDir, dir("a/b/"));
    EXPECT_EQ(setup->directory(), dir("a/b"));
    // The root already ends in a separator and gets no second one.
    dest().setDestDir("/");
    EXPECT_EQ(app->destDir, "/");
}

TEST_F(DestinationTest, SubdirectoryPathHasOneSeparator)
{
    // A separator is added only when the parent does not already end in one.
    EXPECT_EQ(Destination::subdirectoryPath("/", "new"), "/new");
    EXPECT_EQ(Destination::subdirectoryPath("/home/u", "new"), "/home/u/new");
    EXPECT_EQ(Destination::subdirectoryPath("/home/u/", "new"), "/home/u/new");
}

TEST_F(DestinationTest, CreateDirectory)
{
    startUp();
    const QString opened = dir("opened");
    QDir().mkpath(opened);
    dest().setDestDir(opened);

    // Answers are taken one per input dialog, in order: a valid name, cancel (nullopt), an empty
    // name, the same name again, a parent-relative name, and a name containing a separator.
    dialogs.inputAnswers = {QStringLiteral("Live Sets"), std::nullopt, QString(),
                            QStringLiteral("Live Sets"), QStringLiteral("../escape"),
                            QStringLiteral("x/y")};
    EXPECT_TRUE(QCoro::waitFor(dest().createDirectory(opened)));
    EXPECT_TRUE(QFileInfo(opened + "/Live Sets").isDir());
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].kind, FakeDialogs::Kind::Input);
    EXPECT_EQ(dialogs.shown[0].title, "Create Directory:");
    EXPECT_EQ(dialogs.shown[0].text, "Enter Directory Name:");
    // The opened directory and the destination do not follow the new directory.
    EXPECT_EQ(app->destDir, opened + '/');

    // Cancel and an empty answer show only the input dialog, with no error message.
    EXPECT_FALSE(QCoro::waitFor(dest().createDirectory(opened))); // Cancel
    EXPECT_FALSE(QCoro::waitFor(dest().createDirectory(opened))); // empty answer
    EXPECT_EQ(dialogs.shown.size(), 3);

    // Existing name, and names that would leave the opened directory.
    for (int i = 0; i < 3; ++i) {
        // Each of the last three answers shows the input dialog and then a critical error, so two
        // dialogs per try.
        dialogs.shown.clear();
        EXPECT_FALSE(QCoro::waitFor(dest().createDirectory(opened)));
        ASSERT_EQ(dialogs.shown.size(), 2);
        EXPECT_EQ(dialogs.shown[1].text, "Could not create directory.");
        EXPECT_EQ(dialogs.shown[1].icon, MessageIcon::Critical);
    }
    // "../escape" would have landed beside the opened directory in the temporary directory; it
    // must not exist.
    EXPECT_FALSE(QFileInfo::exists(dir("escape")));
}

TEST_F(DestinationTest, RemoveOnlyEmptyDirectories)
{
    QDir().mkpath(dir("empty"));
    QDir().mkpath(dir("full"));
    writeFile(dir("full/song.mp3"), "x");
    // removeDirectory returns true only for an existing empty directory; a full one and its files
    // stay untouched.
    EXPECT_TRUE(Destination::removeDirectory(dir("empty")));
    EXPECT_FALSE(QFileInfo::exists(dir("empty")));
    EXPECT_FALSE(Destination::removeDirectory(dir("full")));
    EXPECT_TRUE(QFile::exists(dir("full/song.mp3")));
    EXPECT_FALSE(Destination::removeDirectory(dir("never")));
}

namespace {
void writeList(const QString &path, const QByteArray &content)
{
    // Parent directories are created first, so a list can be written into a directory tree that
    // does not exist yet.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}
} // namespace

// The program directory is used for a build with nothing installed, or for a portable copy that
// has its own list. An installation with only the installed list uses the user directory instead.
TEST(AppDirectory, ProgramDirectoryOnlyForABuildOrAPortableCopy)
{
    struct Case
    {
        const char *what;
        bool ownList;       // TuneTrawl.SRV beside the executable
        bool installedList; // share/tunetrawl/TuneTrawl.SRV
        bool programDir;
    };
    constexpr Case cases[] = {
        {"build, nothing installed", false, false, true},
        {"portable copy with its own list", true, true, true},
        {"installation with a writable bin (root, prefix in home)", false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir tmp;
        const QString exe = tmp.filePath("bin");
        const QString user = tmp.filePath("home/TuneTrawl");
        const QString installed = tmp.filePath("share/tunetrawl/TuneTrawl.SRV");
        QDir().mkpath(exe);
        if (c.ownList)
            writeList(exe + "/TuneTrawl.SRV", "Own\t|\t1\t1\n");
        if (c.installedList)
            writeList(installed, "Installed\t|\t1\t1\n");
        // resolveAppDir receives the program, user and installed-list paths, and returns the
        // chosen directory with a trailing slash.
        EXPECT_EQ(resolveAppDir({exe, user, installed}), (c.programDir ? exe : user) + '/');
        // A list appears in the user directory exactly when the user directory is chosen.
        EXPECT_EQ(QFileInfo::exists(user + "/TuneTrawl.SRV"), !c.programDir);
    }
}

TEST(AppDirectory, ReadOnlyProgramDirectorySeedsTheUserDirectoryOnce)
{
    QTemporaryDir tmp;
    const QString user = tmp.filePath("share/TuneTrawl");
    const QString installed = tmp.filePath("installed.SRV");
    writeList(installed, "Corvane Laboratories\t|\t1\t1\n");

    // An installation the user cannot write to (here: not there at all).
    const QString readOnly = tmp.filePath("usr/bin");
    // The program directory does not exist, so the user directory is chosen and given a copy of
    // the installed list.
    EXPECT_EQ(resolveAppDir({readOnly, user, installed}), user + '/');
    QFile copy(user + "/TuneTrawl.SRV");
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "Corvane Laboratories\t|\t1\t1\n");
    // The copy must be writable by its owner so the user can edit it.
    EXPECT_TRUE(copy.permissions() & QFileDevice::WriteOwner);
    copy.close();

    // The user's own list is never replaced.
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly | QIODevice::Truncate));
    copy.write("Mine\t|\t0\t0\n");
    copy.close();
    // A second resolve finds the user's list already there and leaves it unchanged.
    resolveAppDir({readOnly, user, installed});
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "Mine\t|\t0\t0\n");
}
