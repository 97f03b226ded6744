#include "platform/resultfinder.h"

#include "platform/itemlist.h"
#include "platform/mainview.h"
#include "platform/settingsstore.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tunetrawl;

using tunetrawl::ResultFinder;

namespace {

class ResultFinderTest : public ::testing::Test
{
protected:
    // Ten lines; "moon" in lines 2 and 7 only.
    void SetUp() override
    {
        for (int i = 0; i < 10; ++i)
            tree.append(QStringLiteral("song%1.mp3").arg(i), QStringLiteral("http://host/%1").arg(i));
        tree.setCaption(2, QStringLiteral("Blue MOON.mp3"));
        tree.setCaption(7, QStringLiteral("ftp://host/moonlight.mp3"));
    }

    QList<int> selected() const
    {
        QList<int> lines;
        for (int i = 0; i < tree.count(); ++i)
            if (tree.isSelected(i))
                lines << i;
        return lines;
    }

    QTemporaryDir tmp;
    SettingsStore store{tmp.filePath(QStringLiteral("settings.ini"))};
    ItemList tree;
    MainView view;
    ResultFinder finder{tree, view, store};
};

const QString kNotFound = QStringLiteral("Search String Not Found.");

TEST_F(ResultFinderTest, FindAllSelectsEveryMatchAndNothingElse)
{
    tree.setCaption(5, QStringLiteral("MOON river.wav"));
    tree.setSelected(0, true);
    tree.setSelected(9, true);
    const ResultFinder::Outcome outcome = finder.findText(QStringLiteral("moon"), true);
    EXPECT_TRUE(outcome.found);
    EXPECT_TRUE(outcome.message.isEmpty());
    EXPECT_EQ(selected(), (QList<int>{2, 5, 7}));
    EXPECT_FALSE(view.busyCursor());
}

TEST_F(ResultFinderTest, OneAtATimeWalksOnThenStartsOverAfterNotFound)
{
    EXPECT_TRUE(finder.findText(QStringLiteral("moon"), false).found);
    EXPECT_EQ(selected(), QList<int>{2});
    EXPECT_EQ(finder.findPosition(), 3);

    EXPECT_TRUE(finder.findText(QStringLiteral("moon"), false).found);
    EXPECT_EQ(selected(), (QList<int>{2, 7}));

    const ResultFinder::Outcome end = finder.findText(QStringLiteral("moon"), false);
    EXPECT_FALSE(end.found);
    EXPECT_EQ(end.message, kNotFound);
    EXPECT_EQ(finder.findPosition(), 0);

    tree.clearSelection();
    EXPECT_TRUE(finder.findText(QStringLiteral("moon"), false).found);
    EXPECT_EQ(selected(), QList<int>{2});
}

TEST_F(ResultFinderTest, MatchingIgnoresCaseButNotTheStatusMarker)
{
    EXPECT_TRUE(finder.findText(QStringLiteral("blue moon"), true).found);
    EXPECT_EQ(selected(), QList<int>{2});
    EXPECT_TRUE(finder.findText(QStringLiteral("MOONLIGHT.MP3"), true).found);
    EXPECT_EQ(selected(), QList<int>{7});

    // A retrieved item's caption begins with code 3 and "3", which the tree does not show.
    tree.setCaption(4, QChar(3) + QStringLiteral("3done.mp3"));
    EXPECT_TRUE(finder.findText(QStringLiteral("done"), true).found);
    EXPECT_FALSE(finder.findText(QStringLiteral("3done"), true).found);
}

TEST_F(ResultFinderTest, EmptyTextChangesNothing)
{
    finder.findText(QStringLiteral("moon"), false);
    const ResultFinder::Outcome outcome = finder.findText(QString(), false);
    EXPECT_FALSE(outcome.found);
    EXPECT_TRUE(outcome.message.isEmpty());
    EXPECT_EQ(selected(), QList<int>{2});
    EXPECT_EQ(finder.findPosition(), 3);
    EXPECT_FALSE(finder.findNext(true).found) << "no text typed in this run";
    EXPECT_EQ(selected(), QList<int>{2});
}

TEST_F(ResultFinderTest, NothingToFindInAnEmptyOrHiddenTree)
{
    view.setTreeVisible(false);
    EXPECT_EQ(finder.findText(QStringLiteral("moon"), true).message, kNotFound);
    view.setTreeVisible(true);
    tree.clear();
    EXPECT_EQ(finder.findText(QStringLiteral("moon"), true).message, kNotFound);
}

TEST_F(ResultFinderTest, LastFindTextIsStoredOnEveryChangeAndUsedByFindNext)
{
    EXPECT_TRUE(finder.lastFindText().isEmpty());
    for (const QString &text : {QStringLiteral("m"), QStringLiteral("mo"), QStringLiteral("moon")}) {
        finder.setLastFindText(text);
        EXPECT_EQ(store.get("LastFind"), text);
    }
    finder.setLastFindText(QString());
    EXPECT_EQ(store.get("LastFind", QStringLiteral("absent")), QString());
    finder.setLastFindText(QStringLiteral("moon"));
    EXPECT_TRUE(finder.findNext(false).found);
    EXPECT_TRUE(finder.findNext(false).found);
    EXPECT_EQ(selected(), (QList<int>{2, 7}));
}

} // namespace
