#include "platform/shellopen.h"

#include "support/fakedesktop.h"
#include "platform/appstate.h"
#include "platform/mainview.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tunetrawl;

using tunetrawl::ShellOpen;
using Outcome = ShellOpen::Outcome;

namespace {

class ShellOpenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        for (const char *dir : {"dest", "app", "elsewhere"})
            ASSERT_TRUE(QDir(tmp.path()).mkdir(QLatin1String(dir)));
        state.destDir = path("dest/");
        state.appDir = path("app/");
        desktop.view = &view;
    }

    QString path(const QString &relative) const { return tmp.path() + QLatin1Char('/') + relative; }
    void touch(const QString &relative)
    {
        QFile f(path(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ShellOpen::Result open(const QString &target) { return QCoro::waitFor(shell.open(target)); }

    QTemporaryDir tmp;
    AppState state;
    MainView view;
    FakeDesktop desktop;
    ShellOpen shell{state, view, desktop.opener()};
};

TEST_F(ShellOpenTest, AddressesAreHandedOnAndTextBeforeAnFtpAddressIsCut)
{
    struct Case
    {
        QString target, handedOn;
    };
    const Case cases[] = {
        {QStringLiteral("Try this one: ftp://user:pw@host/dir/song.mp3"), QStringLiteral("ftp://user:pw@host/dir/song.mp3")},
        {QStringLiteral("site FtP://host/x"), QStringLiteral("FtP://host/x")},
        {QStringLiteral("FTP://HOST/SONG.MP3"), QStringLiteral("FTP://HOST/SONG.MP3")},
        {QStringLiteral("ftp://host/song.mp3"), QStringLiteral("ftp://host/song.mp3")},
        {QStringLiteral("http://example.com/a b?q=1"), QStringLiteral("http://example.com/a b?q=1")},
        {QStringLiteral("HTTPS://Example.com/"), QStringLiteral("HTTPS://Example.com/")},
        {QStringLiteral("http://host/go?to=ftp://other/x"), QStringLiteral("ftp://other/x")},
        {QStringLiteral("http://host/a") + QChar(0) + QStringLiteral("rest"), QStringLiteral("http://host/a")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        desktop.opened.clear();
        const ShellOpen::Result r = open(c.target);
        EXPECT_EQ(r.outcome, Outcome::Started);
        EXPECT_EQ(r.target, c.handedOn);
        EXPECT_EQ(desktop.opened, QStringList{c.handedOn});
        EXPECT_TRUE(r.message().isEmpty());
    }
}

TEST_F(ShellOpenTest, OnlyFilesInsideTheTwoDirectoriesAreOpened)
{
    touch(QStringLiteral("dest/song.mp3"));
    touch(QStringLiteral("app/tunetrawl.grx"));
    touch(QStringLiteral("elsewhere/evil.desktop"));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("elsewhere/evil.desktop")), path(QStringLiteral("dest/link.mp3"))));

    for (const QString &allowed : {path(QStringLiteral("dest/song.mp3")), path(QStringLiteral("app/tunetrawl.grx")),
                                   path(QStringLiteral("dest/not-yet-there.mp3"))}) {
        SCOPED_TRACE(allowed.toStdString());
        desktop.opened.clear();
        EXPECT_EQ(open(allowed).outcome, Outcome::Started);
        EXPECT_EQ(desktop.opened, QStringList{allowed});
    }

    desktop.opened.clear();
    const QString refused[] = {
        path(QStringLiteral("elsewhere/evil.desktop")),
        path(QStringLiteral("dest/../elsewhere/evil.desktop")),
        path(QStringLiteral("dest/link.mp3")), // a link leading out
        path(QStringLiteral("dest")),          // the directory itself
        path(QStringLiteral("dest/")),
        QStringLiteral("/bin/sh"),
        QStringLiteral("file://") + path(QStringLiteral("dest/song.mp3")),
        QStringLiteral("smb://host/share/x.mp3"),
        QStringLiteral("javascript://alert(1)"),
        QStringLiteral("mailto:someone@example.com"),
        QString(),
    };
    for (const QString &target : refused) {
        SCOPED_TRACE(target.toStdString());
        const ShellOpen::Result r = open(target);
        EXPECT_EQ(r.outcome, Outcome::Refused);
        EXPECT_TRUE(r.message().isEmpty());
    }
    EXPECT_TRUE(desktop.opened.isEmpty());

    // Directories that are not set allow nothing, not the whole file system.
    state.destDir.clear();
    state.appDir.clear();
    EXPECT_EQ(open(path(QStringLiteral("dest/song.mp3"))).outcome, Outcome::Refused);
}

TEST_F(ShellOpenTest, OnlyNoApplicationHasAMessage)
{
    struct Case
    {
        ShellResult answer;
        Outcome outcome;
        QString message;
    };
    const Case cases[] = {
        {ShellResult::Started, Outcome::Started, {}},
        {ShellResult::NoApplication, Outcome::NoApplication, QStringLiteral("Error Executing Application or File Not Found.")},
        {ShellResult::NotFound, Outcome::NotFound, {}},
        {ShellResult::Failed, Outcome::Failed, {}},
    };
    for (const Case &c : cases) {
        desktop.answer = c.answer;
        const ShellOpen::Result r = open(QStringLiteral("http://host/"));
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.message(), c.message);
    }
}

TEST_F(ShellOpenTest, BusyPointerWhileTheDesktopIsAsked)
{
    open(QStringLiteral("http://host/"));
    EXPECT_EQ(desktop.busyWhileOpening, QList<bool>{true});
    EXPECT_FALSE(view.busyCursor());

    // A busy pointer someone else put up stays up.
    view.setBusyCursor(true);
    open(QStringLiteral("http://host/"));
    EXPECT_TRUE(view.busyCursor());
}

} // namespace
