#include "platform/appstate.h"
#include "platform/itemlist.h"
#include "platform/mainview.h"
#include "search/pagereception.h"
#include "search/resultstree.h"
#include "settings/setup.h"
#include "support/fakedialogs.h"
#include "support/fakehttpconnection.h"

#include <QList>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace tunetrawl;

namespace {

struct Reception : ::testing::Test
{
    AppState app;
    MainView view;
    ::Setup setup;
    ItemList tree;
    ItemList sites;
    FakeDialogs dialogs;
    ResultsTree results{tree, sites, setup, view};
    FakeConnections fakes = makeFakeConnections();
    std::unique_ptr<PageReception> reception;

    Reception()
    {
        reception = std::make_unique<PageReception>(app, view, dialogs, results, asConnections(fakes));
        for (int i = 0; i < kConnectionSlots; ++i) {
            reception->slot(i).engineName = QStringLiteral("Engine %1").arg(i);
            reception->slot(i).addressTemplate = QStringLiteral("http://e%1.example/q=|").arg(i);
        }
    }
    FakeHttpConnection &fake(int i) { return *fakes.at(size_t(i)); }
};

TEST_F(Reception, ChunksAreCollectedAndTheirLinksExtracted)
{
    fake(2).notifyBegin();
    fake(2).notifyData(QStringLiteral("<a href=\"/a.mp3\">A</a><a hr"));
    EXPECT_EQ(view.panel2(), QStringLiteral("Receiving 27 Bytes"));
    EXPECT_EQ(view.panel1(), QStringLiteral("Looking.. Engine 2"));
    EXPECT_EQ(view.elementsCaption(), QStringLiteral("Search Results (1)"));
    fake(2).notifyData(QStringLiteral("ef=\"http://x/b.mp3\">Bee</a> tail"));
    ASSERT_EQ(tree.count(), 2);
    EXPECT_EQ(tree.text2(0), QStringLiteral("http://e2.example/a.mp3"));
    EXPECT_EQ(tree.caption(1), QStringLiteral("Bee"));
    EXPECT_EQ(view.elementsCaption(), QStringLiteral("Search Results (2)"));
    EXPECT_EQ(app.inactivity, 0);

    fake(2).setStateText(QStringLiteral("Disconnected"));
    fake(2).notifyEnd();
    EXPECT_EQ(view.panel2(), QStringLiteral("Disconnected"));
}

TEST_F(Reception, TheLinksOfOneChunkReachTheViewsAsOneInsertionWithoutDuplicates)
{
    QSignalSpy treeInserted(&tree, &QAbstractItemModel::rowsInserted);
    QSignalSpy sitesInserted(&sites, &QAbstractItemModel::rowsInserted);
    // 200 anchors over 50 files: each file comes four times within the chunk.
    QString chunk;
    for (int i = 0; i < 200; ++i)
        chunk += QStringLiteral("<a href=\"http://x/f%1.mp3\">F%1</a>\n").arg(i % 50);
    chunk += QStringLiteral("<a href=\"http://s1/\">One @@@</a><a href=\"http://s2/\">Two @@@</a>");
    fake(0).notifyData(chunk);

    ASSERT_EQ(tree.count(), 50);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(tree.text2(i), QStringLiteral("http://x/f%1.mp3").arg(i));
    ASSERT_EQ(treeInserted.count(), 1);
    EXPECT_EQ(treeInserted.at(0).at(1).toInt(), 0);
    EXPECT_EQ(treeInserted.at(0).at(2).toInt(), 49);
    EXPECT_EQ(tree.rowCount(), 50);
    EXPECT_EQ(sitesInserted.count(), 1);
    EXPECT_EQ(sites.rowCount(), 2);

    // The next chunk adds only files not in the tree yet, again in one step.
    treeInserted.clear();
    fake(0).notifyData(QStringLiteral("<a href=\"http://x/f7.mp3\">again</a>"
                                      "<a href=\"http://x/g1.mp3\">G</a><a href=\"http://x/g1.mp3\">G</a>"));
    ASSERT_EQ(tree.count(), 51);
    ASSERT_EQ(treeInserted.count(), 1);
    EXPECT_EQ(treeInserted.at(0).at(1).toInt(), 50);
    EXPECT_EQ(treeInserted.at(0).at(2).toInt(), 50);

    // A chunk without new files tells the views nothing.
    treeInserted.clear();
    fake(0).notifyData(QStringLiteral("<a href=\"http://x/g1.mp3\">G</a>"));
    EXPECT_EQ(treeInserted.count(), 0);
}

TEST_F(Reception, DebugTextShowsTheUnconsumedRestOfEveryChunk)
{
    view.setDebugOn(true);
    fake(0).notifyData(QStringLiteral("<html>prologue"));
    EXPECT_EQ(view.debugText(), QStringLiteral("<html>prologue"));
    fake(0).notifyData(QStringLiteral(" <a href=x.mp3>X</a>"));
    EXPECT_EQ(view.debugText(), QStringLiteral("<html>prologue <a href=x.mp3>X</a>"));
    fake(0).notifyData(QStringLiteral(" more"));
    EXPECT_EQ(view.debugText(), QStringLiteral("x.mp3>X</a> more"));

    fake(1).notifyData(QString(23001, u'z'));
    EXPECT_EQ(view.debugText(), QString(23000, u'z'));
    view.setDebugOn(false);
    fake(1).notifyData(QStringLiteral("ignored"));
    EXPECT_EQ(view.debugText(), QString(23000, u'z'));
}

TEST_F(Reception, PagesAreDecodedInTheirCharsetWhereverTheChunksEnd)
{
    struct Case
    {
        QByteArray charset;
        QByteArray page;
        QString link;
        QString caption;
    };
    const QList<Case> cases{
        {"", "<a href=\"http://x/Mot\xc3\xb6rhead.mp3\">\xf0\x9f\x8e\xb5 Mot\xc3\xb6rhead</a>",
         QStringLiteral("http://x/Mot\u00f6rhead.mp3"), QStringLiteral("\U0001F3B5 Mot\u00f6rhead")},
        {"ISO-8859-1", "<a href=\"http://x/caf\xe9.mp3\">caf\xe9 \x80 \x93</a>",
         QStringLiteral("http://x/caf\u00e9.mp3"), QStringLiteral("caf\u00e9 \u20ac \u201c")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.page.toStdString());
        tree.clear();
        view.setDebugOn(true);
        fake(3).setCharset(c.charset);
        fake(3).notifyBegin();
        // One byte a chunk: every multi-byte character is cut.
        for (const char b : c.page) {
            fake(3).notifyData(QByteArray(1, b));
            EXPECT_FALSE(view.debugText().contains(QChar::ReplacementCharacter));
        }
        ASSERT_EQ(tree.count(), 1);
        EXPECT_EQ(tree.text2(0), c.link);
        EXPECT_EQ(tree.caption(0), c.caption);
    }
    view.setDebugOn(false);
}

TEST_F(Reception, FindEveryLinkUsesTheThoroughScanner)
{
    bool every = true;
    reception->setFindEveryLink([&every] { return every; });
    fake(4).notifyBegin();
    fake(4).notifyData(QStringLiteral("<!-- <a href=\"http://x/c.mp3\">C</a> --><a class=t href='http://x/a.mp3'>A</a>"
                                      "<a href=\" http://x/b&amp;c.mp3\">B c"));
    EXPECT_EQ(tree.count(), 1);
    fake(4).notifyEnd();
    ASSERT_EQ(tree.count(), 2);
    EXPECT_EQ(tree.text2(0), QStringLiteral("http://x/a.mp3"));
    EXPECT_EQ(tree.text2(1), QStringLiteral("http://x/b&c.mp3"));
    EXPECT_EQ(tree.caption(1), QStringLiteral("B c"));
}

TEST_F(Reception, ErrorsGoToPanelTwoAndTheSlot)
{
    fake(3).notifyError(5, QStringLiteral("Host not found"));
    EXPECT_EQ(reception->slot(3).errorCode, 5);
    EXPECT_EQ(view.panel2(), QStringLiteral("Disconnected")); // the state notification followed
    fake(4).errorNotified(4, 7, QStringLiteral("Connection refused"));
    EXPECT_EQ(view.panel2(), QStringLiteral("ERROR : Connection refused"));
}

TEST_F(Reception, AfterStopNothingChanges)
{
    app.stopFlag = true;
    fake(0).notifyData(QStringLiteral("<a href=http://x/a.mp3>A</a>"));
    EXPECT_EQ(tree.count(), 0);
    EXPECT_TRUE(view.panel2().isEmpty());
    EXPECT_TRUE(reception->slot(0).page.isEmpty());
}

TEST_F(Reception, FileTransferShowsProgressInsteadOfCollecting)
{
    app.httpRetrieval = true;
    app.inactivity = 50;
    fake(1).notifyData(QString(25, u'x'), 200); // 12.5 % rounds to even
    EXPECT_EQ(view.panel2(), QStringLiteral("Receiving (%12)"));
    EXPECT_EQ(view.progressMax(), 200);
    EXPECT_EQ(view.progressValue(), 25);
    EXPECT_EQ(app.inactivity, 50) << "the retrieval job keeps its own clock";
    EXPECT_TRUE(reception->slot(1).page.isEmpty());
    fake(1).notifyData(QString(10, u'x'), 200); // 17.5 %
    EXPECT_EQ(view.panel2(), QStringLiteral("Receiving (%18)"));

    fake(1).notifyData(QString(10, u'x'), 0);
    EXPECT_EQ(reception->slot(1).errorCode, -1);
    EXPECT_EQ(view.panel2(), QStringLiteral("Receiving (%18)"));
    EXPECT_EQ(view.progressMax(), 200);
}

TEST_F(Reception, BeginEmptiesThePage)
{
    fake(0).notifyData(QStringLiteral("old text"));
    fake(0).notifyBegin();
    EXPECT_TRUE(reception->slot(0).page.isEmpty());
}

TEST_F(Reception, EveryNotificationPulses)
{
    int pulses = 0;
    QObject::connect(&app.pulse, &Pulse::pulsed, [&] { ++pulses; });
    fake(0).documentNotified(0, HttpConnection::Running);
    fake(0).errorNotified(0, 1, QStringLiteral("e"));
    fake(0).requestEnded(0, 1, {RequestEnd::Outcome::Cancelled, 0, 0, {}});
    app.stopFlag = true;
    fake(0).documentNotified(0, HttpConnection::Data);
    EXPECT_EQ(pulses, 4);
}

TEST_F(Reception, PageErrorsInOrderOfPrecedence)
{
    const struct
    {
        const char *page;
        int errorCode;
        const char *message; // nullptr: none
    } cases[] = {
        {"404 File Not Found 301 Moved Permanently 302 Moved Temporarily", 3,
         "Error 302 : Document Moved Temporarily - Engine 0"},
        {"404 File Not Found 301 Moved Permanently", 0, "Error 301 : Document Moved Permanently - Engine 0"},
        {"404 File Not Found / 404 Object Not Found", 0, "Error 404 : Object Not Found - Engine 0"},
        {"<h1>404 File Not Found</h1>", 9, "Error 404 : File Not Found - Engine 0"},
        {"302 moved temporarily", 0, nullptr},
        {"", 12, "Error : Could Not Connect - Engine 0"},
        {"<a href=x>X</a> 302 Moved Temporarily", 0, "Error 302 : Document Moved Temporarily - Engine 0"},
        {"302 Moved Temporarily <a href=x>X</a>", 0, nullptr},
        {"fine", 0, nullptr},
    };
    for (const auto &c : cases) {
        dialogs.shown.clear();
        reception->slot(0).page.clear();
        reception->slot(0).errorCode = 0;
        fake(0).notifyData(QString::fromLatin1(c.page));
        reception->slot(0).errorCode = c.errorCode;
        EXPECT_EQ(QCoro::waitFor(reception->ReportPageError(0)), c.message != nullptr) << c.page;
        if (!c.message) {
            EXPECT_TRUE(dialogs.shown.isEmpty()) << c.page;
            continue;
        }
        ASSERT_EQ(dialogs.shown.size(), 1);
        EXPECT_EQ(dialogs.shown[0].text, QString::fromLatin1(c.message));
        EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("TuneTrawl!"));
        EXPECT_EQ(dialogs.shown[0].icon, MessageIcon::Critical);
    }
}

TEST_F(Reception, NotificationsForUnknownSlotsAreIgnored)
{
    fake(0).documentNotified(-1, HttpConnection::Data);
    fake(0).documentNotified(22, HttpConnection::Begin);
    fake(0).errorNotified(99, 1, QStringLiteral("x"));
    fake(0).stateNotified(-5, 6);
    EXPECT_FALSE(QCoro::waitFor(reception->ReportPageError(40)));
    SUCCEED();
}

} // namespace

TEST_F(Reception, OnePageKeepsAtMostItsResultLimit)
{
    QByteArray page;
    for (int i = 0; i <= PageReception::kPageResultLimit; ++i)
        page += "<a href=\"http://x/f" + QByteArray::number(i) + ".mp3\">F</a>\n";
    fake(0).notifyBegin();
    fake(0).notifyData(page);
    EXPECT_EQ(tree.count(), PageReception::kPageResultLimit);
    EXPECT_EQ(tree.findText2(QStringLiteral("http://x/f10000.mp3")), -1);
    EXPECT_EQ(view.panel1(), PageReception::kResultLimitText);
    EXPECT_TRUE(reception->resultLimitReached());

    // Another page has a limit of its own.
    fake(1).notifyBegin();
    fake(1).notifyData(QStringLiteral("<a href=\"http://x/other.mp3\">O</a>"));
    EXPECT_EQ(tree.count(), PageReception::kPageResultLimit + 1);
}
