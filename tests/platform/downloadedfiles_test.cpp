/*
 * Tests DownloadedFiles, which lists retrieved file names in an ItemList and counts them in
 * MainView's caption. It plays the current entry through ShellOpen, which is wired to a
 * FakeDesktop. Deletion takes two steps: deleteRequest() builds the question, and confirmDelete()
 * carries it out. The fixture points destDir at a temporary directory and puts appDir beneath it.
 */
#include "platform/downloadedfiles.h"

#include "support/fakedesktop.h"
#include "platform/appstate.h"
#include "platform/itemlist.h"
#include "platform/mainview.h"
#include "platform/shellopen.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tunetrawl;

using tunetrawl::DownloadedFiles;
using tunetrawl::ShellOpen;

namespace {

class DownloadedFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // The trailing slash is needed because paths are built by plain concatenation, as in
        // destDir + name.
        state.destDir = tmp.path() + QLatin1Char('/');
        state.appDir = tmp.path() + QStringLiteral("/app/");
    }

    // Stores the file and lists it, as a retrieval does.
    void retrieved(const QString &name)
    {
        QFile f(state.destDir + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("data");
        f.close();
        files.add(name, DownloadedFiles::AddedBy::Ftp);
    }
    bool onDisk(const QString &name) const { return QFile::exists(state.destDir + name); }
    QStringList entries() const
    {
        QStringList names;
        for (int i = 0; i < list.count(); ++i)
            names << list.caption(i);
        return names;
    }
    QString play() { return QCoro::waitFor(files.play()); }

    QTemporaryDir tmp;
    AppState state;
    MainView view;
    ItemList list;
    FakeDesktop desktop;
    // Members are built in declaration order, so state, view, list and desktop exist before shell
    // and files take references to them.
    ShellOpen shell{state, view, desktop.opener()};
    DownloadedFiles files{list, state, view, shell};
};

TEST_F(DownloadedFilesTest, AddingSkipsNamesListedAndCountsInTheCaption)
{
    EXPECT_EQ(view.filesCaption(), QStringLiteral("Files Downloaded (0)"));
    // The caption reads "Files Downloaded (n)" while every addition came by Ftp. An Http addition
    // turns it into "Files (n)", and a duplicate name is refused and leaves the count alone.
    EXPECT_TRUE(files.add(QStringLiteral("a.mp3"), DownloadedFiles::AddedBy::Ftp));
    EXPECT_EQ(view.filesCaption(), QStringLiteral("Files Downloaded (1)"));
    EXPECT_TRUE(files.add(QStringLiteral("b.mp3"), DownloadedFiles::AddedBy::Http));
    EXPECT_EQ(view.filesCaption(), QStringLiteral("Files (2)"));
    EXPECT_FALSE(files.add(QStringLiteral("a.mp3"), DownloadedFiles::AddedBy::Ftp));
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("a.mp3"), QStringLiteral("b.mp3")}));
    EXPECT_EQ(view.filesCaption(), QStringLiteral("Files (2)"));
}

TEST_F(DownloadedFilesTest, DoubleClickPlaysTheCurrentFileOnly)
{
    // play() returns an empty string when it has nothing to play or when opening succeeded. It
    // returns the error text when the desktop reports no application.
    EXPECT_EQ(play(), QString());
    retrieved(QStringLiteral("a.mp3"));
    retrieved(QStringLiteral("b c.mp3"));
    EXPECT_EQ(play(), QString()) << "no entry is current";
    EXPECT_TRUE(desktop.opened.isEmpty());

    list.setCurrentIndex(1);
    EXPECT_EQ(play(), QString());
    EXPECT_EQ(desktop.opened, QStringList{state.destDir + QStringLiteral("b c.mp3")});

    desktop.answer = ShellResult::NoApplication;
    EXPECT_EQ(play(), QStringLiteral("Error Executing Application or File Not Found."));
}

TEST_F(DownloadedFilesTest, DeleteAsksAndNoKeepsEverything)
{
    EXPECT_FALSE(files.deleteRequest()) << "nothing current";
    retrieved(QStringLiteral("a.mp3"));
    list.setCurrentIndex(0);
    // The request only carries the question; nothing on disk or in the list changes until
    // confirmDelete().
    const auto request = files.deleteRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->question, QStringLiteral("Delete a.mp3 ?"));
    // Answered No: the second step never runs.
    EXPECT_TRUE(onDisk(QStringLiteral("a.mp3")));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("a.mp3")});
}

TEST_F(DownloadedFilesTest, DeletingRemovesFileAndEntryButNotTheCount)
{
    retrieved(QStringLiteral("only.mp3"));
    list.setCurrentIndex(0);
    EXPECT_EQ(files.confirmDelete(*files.deleteRequest()), QString());
    EXPECT_FALSE(onDisk(QStringLiteral("only.mp3")));
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.currentIndex(), -1);
    // The caption is not refreshed by a deletion, so it still shows 1 with the list empty.
    EXPECT_EQ(view.filesCaption(), QStringLiteral("Files Downloaded (1)"));

    retrieved(QStringLiteral("a.mp3"));
    retrieved(QStringLiteral("b.mp3"));
    retrieved(QStringLiteral("c.mp3"));
    list.setCurrentIndex(2);
    // The request is made for c.mp3 at index 2. The list then changes before confirmation, and
    // confirmDelete() still removes c.mp3 and leaves the other entries.
    const auto request = files.deleteRequest();
    // A retrieval lists another file while the question is up.
    retrieved(QStringLiteral("d.mp3"));
    list.insert(0, QStringLiteral("front.mp3"));
    EXPECT_EQ(files.confirmDelete(*request), QString());
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("front.mp3"), QStringLiteral("a.mp3"),
                                      QStringLiteral("b.mp3"), QStringLiteral("d.mp3")}));
    EXPECT_FALSE(onDisk(QStringLiteral("c.mp3")));
    EXPECT_EQ(list.currentIndex(), 0);
    // The 4 is the entry count when d.mp3 was added; neither the direct insert of front.mp3 nor
    // the deletion changed the caption.
    EXPECT_EQ(view.filesCaption(), QStringLiteral("Files Downloaded (4)"));
}

TEST_F(DownloadedFilesTest, AFailedDeletionIsReportedAndKeepsTheEntry)
{
    // A directory of that name cannot be deleted as a file.
    ASSERT_TRUE(QDir(state.destDir).mkdir(QStringLiteral("stuck.mp3")));
    files.add(QStringLiteral("stuck.mp3"), DownloadedFiles::AddedBy::Ftp);
    // A name that would leave the destination directory is never deleted.
    const QString outside = QStringLiteral("../") + QDir(tmp.path()).dirName() + QStringLiteral("/keep.mp3");
    retrieved(QStringLiteral("keep.mp3"));
    list.insert(-1, outside);

    for (const QString &name : {QStringLiteral("stuck.mp3"), outside}) {
        SCOPED_TRACE(name.toStdString());
        list.setCurrentIndex(list.findCaption(name));
        // Both names produce the same failure message, and each entry stays in the list.
        EXPECT_EQ(files.confirmDelete(*files.deleteRequest()),
                  QStringLiteral("Unable to Delete File : ") + name + QStringLiteral(" !"));
        EXPECT_GE(list.findCaption(name), 0);
    }
    EXPECT_TRUE(onDisk(QStringLiteral("keep.mp3")));
    EXPECT_TRUE(onDisk(QStringLiteral("stuck.mp3")));
}

TEST_F(DownloadedFilesTest, AFileAlreadyGoneLeavesTheList)
{
    retrieved(QStringLiteral("gone.mp3"));
    ASSERT_TRUE(QFile::remove(state.destDir + QStringLiteral("gone.mp3")));
    list.setCurrentIndex(0);
    // A file already missing from disk is not a failure: the empty result and the dropped entry
    // show it is treated as deleted.
    EXPECT_EQ(files.confirmDelete(*files.deleteRequest()), QString());
    EXPECT_EQ(list.count(), 0);
}

} // namespace
