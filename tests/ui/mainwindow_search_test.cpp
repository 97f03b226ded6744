#include "search/searchrun.h"
#include "support/fakedialogs.h"
#include "support/testprogram.h"
#include "support/httptestserver.h"
#include "ui/mainwindow.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace tunetrawl;

namespace {

// A user types a search into the real window and presses Enter; the engine is a
// loopback server whose result page arrives in many small parts.
TEST(MainWindowSearch, EnterInTheSearchBoxRunsASearchAndShowsTheResults)
{
    HttpTestServer server;
    const QByteArray page =
        "<html><body><h1>Results</h1>"
        "<a href=\"http://files.example/music/blue%20moon.mp3\"><b>Blue Moon</b></a>\n"
        "<A HREF=\"/local/moon.mp3\">Moon (local)</A>\n"
        "<a href=\"http://files.example/video/moon.avi\">Moon video</a>\n"
        "<a href=\"http://files.example/about.html\">About</a>\n"
        "</body></html>";
    server.setResponse("/find", HttpTestServer::page(page, 17, std::chrono::milliseconds(2)));

    TestProgram p(TestProgram::Connections::Real, QStringLiteral("127.0.0.1:%1").arg(server.port()));
    p.writeEngines({{QStringLiteral("Corvane Laboratories"), QStringLiteral("http://unused/|"), 0},
                    {QStringLiteral("Loop Engine"), server.url(QStringLiteral("/find?q=|")), 1}});
    Program program(p.environment(), p.dialogs); // reads the engines written above
    FakeDialogs &dialogs = p.dialogs;
    MainWindow w(program);
    w.show();

    auto *combo = w.findChild<QComboBox *>(QStringLiteral("comboSearch"));
    ASSERT_NE(combo, nullptr);
    QSignalSpy finished(&w.search(), &SearchRun::finished);
    combo->setFocus();
    QTest::keyClicks(combo, QStringLiteral("blue moon"));
    QTest::keyClick(combo, Qt::Key_Return);
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(dialogs.texts(), QStringList());

    ASSERT_EQ(server.requestCount(), 1);
    EXPECT_TRUE(server.requestLines().first().startsWith("GET /find?q=blue+moon "));

    ItemList &tree = w.tree();
    ASSERT_EQ(tree.count(), 2); // the two MP3 links; the video and the page are not wanted
    EXPECT_EQ(tree.caption(0), QStringLiteral("Blue Moon"));
    EXPECT_EQ(tree.text2(0), QStringLiteral("http://files.example/music/blue moon.mp3"));
    EXPECT_EQ(tree.text2(1), QStringLiteral("http://127.0.0.1:%1/local/moon.mp3").arg(server.port()));

    EXPECT_EQ(combo->currentText(), QStringLiteral("blue+moon"));
    EXPECT_EQ(w.findChild<QLabel *>(QStringLiteral("panel1"))->text(), QStringLiteral("Done"));
    EXPECT_TRUE(w.findChild<QListView *>(QStringLiteral("lstTree"))->isVisible());
    EXPECT_TRUE(w.findChild<QToolButton *>(QStringLiteral("cmdSearch"))->isVisible());
    EXPECT_FALSE(w.findChild<QToolButton *>(QStringLiteral("cmdStopB"))->isVisible());
    EXPECT_TRUE(combo->isEnabled());
}

// Three engines send pages of many links in several chunks, repeating each other's
// files; when the run ends the window shows every result at once.
TEST(MainWindowSearch, TheResultsTreeShowsEveryLinkWhenTheRunEnds)
{
    TestProgram p;
    p.writeEngines({{QStringLiteral("One"), QStringLiteral("http://one.test/?q=|"), 1},
                    {QStringLiteral("Two"), QStringLiteral("http://two.test/?q=|"), 1},
                    {QStringLiteral("Three"), QStringLiteral("http://three.test/?q=|"), 1}});
    Program program(p.environment(), p.dialogs);
    MainWindow w(program);
    w.show();
    // Engine k lists files k*100 .. k*100+299 in chunks of 50 anchors: 500 different files.
    for (int k = 0; k < 3; ++k) {
        QStringList chunks;
        for (int c = 0; c < 6; ++c) {
            QString chunk;
            for (int i = 0; i < 50; ++i)
                chunk += QStringLiteral("<a href=\"http://files.test/%1.mp3\">Song %1</a>\n")
                             .arg(k * 100 + c * 50 + i);
            chunks << chunk;
        }
        p.fake(k).defaultReply = FakeHttpConnection::Reply::page(chunks);
    }

    auto *list = w.findChild<QListView *>(QStringLiteral("lstTree"));
    ASSERT_NE(list, nullptr);
    QSignalSpy finished(&w.search(), &SearchRun::finished);
    w.view().setSearchText(QStringLiteral("song"));
    w.search().start();
    // Hidden from the start, even within the repaint interval: a shown list would lay
    // out all its rows again for every batch of results.
    EXPECT_FALSE(list->isVisible());
    ASSERT_TRUE(finished.wait(10000));

    EXPECT_EQ(p.dialogs.texts(), QStringList());
    ASSERT_EQ(w.tree().count(), 500);
    EXPECT_TRUE(list->isVisible());
    EXPECT_TRUE(list->updatesEnabled());
    EXPECT_EQ(list->model()->rowCount(), 500);
    EXPECT_EQ(list->model()->index(499, 0).data().toString(), w.tree().caption(499));
    EXPECT_EQ(w.findChild<QGroupBox *>(QStringLiteral("frameElements"))->title(),
              QStringLiteral("Search Results (500)"));
    EXPECT_EQ(w.findChild<QLabel *>(QStringLiteral("panel1"))->text(), QStringLiteral("Done"));
}

} // namespace
