// Whole search runs over real HTTP connections against scripted loopback engines.

#include "platform/appstate.h"
#include "platform/itemlist.h"
#include "platform/mainview.h"
#include "search/qthttpconnection.h"
#include "search/searchrun.h"
#include "settings/setup.h"
#include "support/fakedialogs.h"
#include "support/eventwait.h"
#include "support/httptestserver.h"
#include "support/testprogram.h"

#include <QEventLoop>
#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace tunetrawl;

using namespace std::chrono_literals;

namespace {

// Spins a local event loop, polling the predicate every millisecond through the repeating timer,
// and leaves it either when the predicate holds or when the single-shot timer fires. The return
// value is the predicate's final value, so a timeout yields false and an ASSERT_TRUE around the
// call fails rather than hangs.
template <class Predicate>
bool runEventsUntil(Predicate done, int timeoutMs)
{
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    check.start(1);
    // Checking first means a condition that already holds returns at once, without entering the
    // loop.
    if (!done())
        loop.exec();
    return done();
}

// Standard strings, so that a failure prints readable texts.
std::set<std::string> links(const ItemList &list)
{
    // A set, so the order in which engines answer does not matter and a link found twice counts
    // once.
    std::set<std::string> out;
    for (int i = 0; i < list.count(); ++i)
        out.insert(list.text2(i).toStdString());
    return out;
}

// Unlike links(), keeps the order in which dialogs were shown, since the tests expect errors in a
// fixed order.
std::vector<std::string> texts(const FakeDialogs &dialogs)
{
    std::vector<std::string> out;
    for (const QString &text : dialogs.texts())
        out.push_back(text.toStdString());
    return out;
}

// Two scripted servers: engines serves every engine's paths, and maker stands for the built-in
// server, whose port becomes the program's host. The servers are declared before p so that
// maker.port() is ready when p is built; every reference below points into p.program.
struct LoopbackSearch : ::testing::Test
{
    HttpTestServer engines;
    HttpTestServer maker;
    // Real connections, so each request reaches a loopback server, and requests for the "(built
    // in)" entry go to maker.
    TestProgram p{TestProgram::Connections::Real, QStringLiteral("127.0.0.1:%1").arg(maker.port())};
    AppState &app = p.program->state();
    MainView &view = p.program->view();
    tunetrawl::Setup &setup = p.program->setup();
    ItemList &tree = p.program->tree();
    ItemList &requests = p.program->requests();
    ItemList &sites = p.program->siteList();
    FakeDialogs &dialogs = p.dialogs;
    SearchRun *run = &p.program->search();

    LoopbackSearch()
    {
        p.program->startUp(); // an empty engine list; the tests add theirs
        view.setSearchText(QStringLiteral("blue moon"));
    }

    // A checked value of 0 leaves the engine out of the run, as the "Unchecked Engine" request
    // lines show.
    void addEngine(const QString &name, const QString &addressTemplate, int checked = 1)
    {
        setup.engines().append(name, addressTemplate, checked);
    }
    // Returns false if the run has not ended within the timeout, so a stuck run fails the test
    // instead of blocking it.
    bool runToEnd(int timeoutMs = 20'000)
    {
        run->start();
        return runEventsUntil([this] { return !run->isRunning(); }, timeoutMs);
    }
    bool allDisconnected() const
    {
        // Every one of the kConnectionSlots connections must report "Disconnected", including
        // those the run never used.
        for (int i = 0; i < kConnectionSlots; ++i)
            if (p.program->connection(i).stateText() != u"Disconnected")
                return false;
        return true;
    }
};

// Sent in many small parts: anchors, addresses and the "ö" are cut across chunks.
const QList<QByteArray> ResultPage = {
    "<html><head><title>Results</title></head><body>\n<p>Found for blue moon:</p>\n<a hr",
    "ef=\"http://files.example/blue-moon.mp3\">Blue <b>Moon</b></a><br>\n",
    "<a href=\"ftp://ftp.example/pub/moon-river.mp3\">Moon River</a><br>\n<A",
    " HREF = \"/music/local.mp3\" >On this server</A><br>\n<p>Mot\xc3",
    "\xb6rhead live:</p>\n",
    "<a href=\"http://files.example/Mot\xc3\xb6rhead%20Live.mp3\">Mot\xc3\xb6rhead</a><br>\n",
    "<a href=\"http://files.example/not-wanted.wav\">a WAV</a><br>\n",
    "<a href=\"http://files.example/page.html\">a page</a><br>\n",
    "</body></html>\n",
};

} // namespace

// One engine answers in small parts, one redirects, one answers with a 404 status, one is never
// asked, and one has nobody listening; maker returns one file link and one site link.
TEST_F(LoopbackSearch, PagesFillTheTreeAndBadPagesAreReported)
{
    // Parts of a few bytes cut anchors, addresses and the "ö" across chunks.
    const HttpTestServer::Response results = HttpTestServer::page(ResultPage.join(), 90, 2ms);
    engines.setResponse("/find", results);
    engines.setResponse("/moved", HttpTestServer::redirect("/after"));
    engines.setResponse("/after", HttpTestServer::page(
        "<html><a href=\"http://files.example/after-redirect.mp3\">Moved here</a></html>"));
    engines.setResponse("/missing", HttpTestServer::page(
        "<html><body><h1>HTTP/1.0 404 Object Not Found</h1></body></html>", 2, 5ms,
        "404 Object Not Found"));
    engines.setResponse("/unchecked", HttpTestServer::page("<a href=\"http://x/never.mp3\">x</a>"));
    // The anchor whose address and caption end in "@@@" goes to the sites list as "Blue Site"
    // instead of into the tree.
    maker.setResponse("/index.asp", HttpTestServer::page(
        "<a href=\"http://maker.example/blue.mp3\">Blue</a>"
        "<a href=\"http://site.example/@@@\">Blue Site@@@</a>"));

    const QString base = engines.url({});
    addEngine("Loopback Tunes", base + "/find?q=|");
    addEngine("Moved Engine", base + "/moved?q=|");
    addEngine("Corvane Laboratories", "(built in)");
    addEngine("Missing Engine", base + "/missing?q=|");
    addEngine("Unchecked Engine", base + "/unchecked?q=|", 0);
    // Nothing listens on this port, so this engine is reported as "Could Not Connect".
    addEngine("Dead Engine", QStringLiteral("http://127.0.0.1:%1/find?q=|").arg(refusedPort()));

    // One batch, and batches of one or two that reuse the first connections.
    for (const quint8 count : {quint8(10), quint8(1)}) {
        SCOPED_TRACE(count);
        app.connectionCount = count;
        // Reset on each pass, because a run leaves the box showing "blue+moon".
        view.setSearchText(QStringLiteral("blue moon"));
        // Cleared so that the second pass checks only its own dialogs.
        dialogs.shown.clear();
        ASSERT_TRUE(runToEnd());

        // Six links come from four pages: three from the chunked page, one through the redirect,
        // and one from maker; the 404 page and the refused engine add none.
        EXPECT_EQ(links(tree), (std::set<std::string>{
                                   "http://files.example/blue-moon.mp3",
                                   "ftp://ftp.example/pub/moon-river.mp3",
                                   base.toStdString() + "/music/local.mp3",
                                   "http://files.example/Mot\xc3\xb6rhead Live.mp3",
                                   "http://files.example/after-redirect.mp3",
                                   "http://maker.example/blue.mp3",
                               }));
        EXPECT_EQ(tree.caption(tree.findText2("http://files.example/blue-moon.mp3")).toStdString(),
                  "Blue Moon");
        EXPECT_EQ(sites.count(), 1);
        EXPECT_EQ(sites.caption(0).toStdString(), "Blue Site");

        // The errors follow the engines' order in the list, and the 404 text comes from the status
        // line the server sent.
        EXPECT_EQ(texts(dialogs), (std::vector<std::string>{
                                      "Error 404 : Object Not Found - Missing Engine",
                                      "Error : Could Not Connect - Dead Engine"}));
        for (const FakeDialogs::Shown &shown : dialogs.shown) {
            EXPECT_EQ(shown.title.toStdString(), "TuneTrawl!");
            EXPECT_EQ(shown.icon, MessageIcon::Critical);
        }
        EXPECT_EQ(view.panel1().toStdString(), "Done");
        EXPECT_EQ(view.searchText().toStdString(), "blue+moon");
        EXPECT_EQ(requests.count(), 0);
        EXPECT_TRUE(allDisconnected());
    }
    // requestLines() holds the lines of both passes, because the servers are never reset between
    // them.
    const QList<QByteArray> seen = engines.requestLines();
    EXPECT_TRUE(seen.contains("GET /find?q=blue+moon HTTP/1.1"));
    EXPECT_TRUE(seen.contains("GET /after HTTP/1.1"));
    EXPECT_FALSE(std::any_of(seen.begin(), seen.end(),
                             [](const QByteArray &line) { return line.contains("/unchecked"); }));
    // The built-in request carries the query as T1, then V=2 and the MP3 key.
    EXPECT_TRUE(maker.requestLines().contains("GET /index.asp?T1=blue+moon&V=2&MP3=1& HTTP/1.1"));
}

// All three requests are made and none is ever answered, so the stop comes while the batch is
// still waiting.
TEST_F(LoopbackSearch, StopEndsARunWhoseEnginesNeverAnswer)
{
    engines.setResponse("/silent", HttpTestServer::neverAnswer());
    maker.setResponse("/index.asp", HttpTestServer::neverAnswer());
    const QString base = engines.url({});
    addEngine("Silent One", base + "/silent?q=|");
    addEngine("Silent Two", base + "/silent?q=|");
    addEngine("Corvane Laboratories", "(built in)");

    run->start();
    // The stop is issued only after every server has seen its request.
    ASSERT_TRUE(runEventsUntil(
        [this] { return engines.requestCount() == 2 && maker.requestCount() == 1; }, 10'000));
    run->stop();
    // "Cancelled." appears as soon as stop() returns; "Done" replaces it once the run has ended.
    EXPECT_EQ(view.panel1().toStdString(), "Cancelled.");
    ASSERT_TRUE(runEventsUntil([this] { return !run->isRunning(); }, 5000));

    EXPECT_EQ(view.panel1().toStdString(), "Done");
    EXPECT_TRUE(allDisconnected());
    EXPECT_FALSE(app.stopFlag);
    // Neither page errors nor "No Results" after a stop, and nothing arrives later.
    runEventsUntil([] { return false; }, 300);
    EXPECT_EQ(texts(dialogs), std::vector<std::string>{});
    EXPECT_EQ(tree.count(), 0);
    EXPECT_EQ(view.panel1().toStdString(), "Done");
}

// The dripping page keeps sending until after the half-second page limit, so only the quick
// engine's link is kept.
TEST_F(LoopbackSearch, APageStillArrivingAtTheTimeLimitIsGivenUp)
{
    // A byte now and then keeps the silence limit from ever firing.
    QByteArray dripped(300, ' ');
    dripped += "<a href=\"http://files.example/too-late.mp3\">late</a>";
    engines.setResponse("/drip", HttpTestServer::page(dripped, 300, 20ms));
    engines.setResponse("/quick", HttpTestServer::page(
        "<a href=\"http://files.example/in-time.mp3\">in time</a>"));
    const QString base = engines.url({});
    addEngine("Dripping Engine", base + "/drip?q=|");
    addEngine("Quick Engine", base + "/quick?q=|");
    run->setPageTimeLimit(500ms);

    ASSERT_TRUE(runToEnd(5000));
    // A page cut off by the time limit is reported with the same "Could Not Connect" text as a
    // refused connection.
    EXPECT_EQ(texts(dialogs), std::vector<std::string>{"Error : Could Not Connect - Dripping Engine"});
    EXPECT_EQ(links(tree), std::set<std::string>{"http://files.example/in-time.mp3"});
    EXPECT_EQ(view.panel1().toStdString(), "Done");
    EXPECT_TRUE(allDisconnected());
}
