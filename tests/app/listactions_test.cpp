#include "app/listactions.h"
#include "app/program.h"
#include "platform/itemlist.h"
#include "retrieval/verifiedsites.h"
#include "support/testprogram.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace tunetrawl;

namespace {

struct Actions : ::testing::Test
{
    TestProgram t;
    Program &program = *t.program;
    ListActions actions{program};

    Actions() { program.startUp(); }

    QString downloaded(const QString &name)
    {
        QFile file(program.state().destDir + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("music");
        program.files().append(name);
        return file.fileName();
    }
};

TEST_F(Actions, DeletingADownloadedFileAsksFirst)
{
    const QString path = downloaded(QStringLiteral("moon.mp3"));
    program.files().setCurrentIndex(0);

    t.dialogs.questionAnswers = {false};
    QCoro::waitFor(actions.deleteDownloadedFile());
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(program.files().count(), 1);

    t.dialogs.questionAnswers = {true};
    QCoro::waitFor(actions.deleteDownloadedFile());
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(program.files().count(), 0);
    EXPECT_EQ(t.dialogs.texts(), (QStringList{"Delete moon.mp3 ?", "Delete moon.mp3 ?"}));

    QCoro::waitFor(actions.deleteDownloadedFile()); // nothing current: nothing asked
    EXPECT_EQ(t.dialogs.shown.size(), 2);
}

TEST_F(Actions, PlayingAndOpeningGoThroughTheDesktop)
{
    downloaded(QStringLiteral("moon.wav"));
    QCoro::waitFor(actions.playDownloadedFile()); // nothing current
    EXPECT_TRUE(t.desktop.opened.isEmpty());
    program.files().setCurrentIndex(0);
    QCoro::waitFor(actions.playDownloadedFile());
    EXPECT_EQ(t.desktop.opened, QStringList{program.state().destDir + "moon.wav"});

    program.verifiedSites()->recordSite(QStringLiteral("anonymous"), QStringLiteral("pw@x.org"),
                                        QStringLiteral("ftp.example.org"), -1, VerifiedSites::Retrieved);
    QCoro::waitFor(actions.openSelectedSite()); // nothing selected
    EXPECT_EQ(t.desktop.opened.size(), 1);
    program.sites().setCurrentIndex(0);
    t.desktop.answer = ShellResult::NoApplication;
    QCoro::waitFor(actions.openSelectedSite());
    EXPECT_EQ(t.desktop.opened.last(), QStringLiteral("ftp://anonymous:pw@x.org@ftp.example.org"));
    EXPECT_EQ(t.dialogs.texts(), QStringList{"Error Executing Application or File Not Found."});
}

TEST_F(Actions, RemovingTheLastSiteSavesAnEmptyList)
{
    VerifiedSites &sites = *program.verifiedSites();
    sites.recordSite(QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("ftp.example.org"), 2121,
                     VerifiedSites::Busy);
    program.sites().setCurrentIndex(0);
    actions.removeSelectedSite();
    EXPECT_EQ(program.sites().count(), 0);
    ItemList reread;
    ASSERT_TRUE(reread.load(sites.filePath()));
    EXPECT_EQ(reread.count(), 0);
}

} // namespace
