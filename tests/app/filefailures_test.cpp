#include "app/program.h"
#include "platform/mainview.h"
#include "settings/settingscontroller.h"
#include "support/testprogram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace tunetrawl;

namespace {

void expectToldOf(const FakeDialogs::Shown &box, const QString &file, const char *what)
{
    EXPECT_EQ(box.kind, FakeDialogs::Kind::Message);
    EXPECT_EQ(box.title, QStringLiteral("TuneTrawl!"));
    EXPECT_EQ(box.icon, MessageIcon::Critical);
    EXPECT_TRUE(box.text.contains(file)) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(QLatin1String(what))) << box.text.toStdString();
}

} // namespace

// Directories where the files belong make every write fail, also for root.
TEST(FileFailures, EverySaveThatFailsIsToldWithItsFile)
{
    TestProgram t;
    t.program->startUp();
    const QStringList files{t.settingsFile(), t.appDir() + QStringLiteral("TuneTrawl.SRV"),
                            t.appDir() + QStringLiteral("TuneTrawl.fav")};
    for (const QString &file : files) {
        QFile::remove(file);
        ASSERT_TRUE(QDir().mkdir(file));
    }
    t.program->settings().confirmSetup(); // writes all three
    ASSERT_EQ(t.dialogs.shown.size(), 3) << t.dialogs.texts().join(u'|').toStdString();
    for (const QString &file : files) {
        const auto box = std::find_if(t.dialogs.shown.cbegin(), t.dialogs.shown.cend(),
                                      [&](const auto &s) { return s.text.contains(file); });
        ASSERT_NE(box, t.dialogs.shown.cend()) << file.toStdString();
        expectToldOf(*box, file, "could not be saved");
    }
    EXPECT_FALSE(t.program->fileFailuresUntold());
}

TEST(FileFailures, SettingsBelowAPlainFileAreToldAtShutDown)
{
    TestProgram t;
    QFile plain(t.dir.filePath(QStringLiteral("file.txt")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    Program::Environment env = t.environment();
    env.settingsFile = plain.fileName() + QStringLiteral("/TuneTrawl.ini");
    Program program(env, t.dialogs);
    program.startUp();
    program.view().setSearchText(QStringLiteral("kept in memory"));
    program.shutDown();
    ASSERT_EQ(t.dialogs.shown.size(), 1);
    expectToldOf(t.dialogs.shown.front(), env.settingsFile, "could not be saved");
}

// A sites file that cannot be read (here a device) is told and never overwritten.
TEST(FileFailures, UnreadableSitesFileIsToldAndLeftAlone)
{
    TestProgram t;
    const QString fav = t.appDir() + QStringLiteral("TuneTrawl.fav");
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), fav));
    t.program->startUp();
    ASSERT_EQ(t.dialogs.shown.size(), 1);
    expectToldOf(t.dialogs.shown.front(), fav, "could not be read");
    EXPECT_TRUE(QFileInfo(fav).isSymLink());
}
