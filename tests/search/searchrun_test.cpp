/*
 * Tests SearchRun against scripted fake connections, one per slot. The fixture builds the run over
 * its own AppState, view, setup and lists, records the panel texts and setup requests that the
 * view emits, and pumps events with waitUntil until the run ends. The tests cover batching by
 * connection count, the addresses requested, the error and "No Results" dialogs, the window during
 * and after a run, stopping, destroying the run while it waits, the result limits, and the search
 * history.
 */
#include "platform/appstate.h"
#include "platform/itemlist.h"
#include "platform/mainview.h"
#include "search/searchrun.h"
#include "settings/setup.h"
#include "support/fakedialogs.h"
#include "support/fakehttpconnection.h"
#include "support/eventwait.h"

#include <QList>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace tunetrawl;

namespace {

const QString kHost = QStringLiteral("server.test:8080");

struct Search : ::testing::Test
{
    AppState app;
    MainView view;
    ::Setup setup;
    ItemList tree;
    ItemList requests;
    ItemList sites;
    FakeDialogs dialogs;
    FakeConnections fakes = makeFakeConnections();
    std::unique_ptr<SearchRun> run;
    QStringList panel1History;
    QList<int> setupRequests;

    Search()
    {
        // Any slot without scripted replies answers with an empty page, so its request ends at
        // once and finds nothing.
        for (auto &f : fakes)
            f->defaultReply = FakeHttpConnection::Reply::page({});
        // The run is held in a unique_ptr so that a test can destroy it while it waits.
        run = std::make_unique<SearchRun>(app, view, setup, tree, requests, sites, dialogs,
                                          asConnections(fakes), kHost);
        // Keeps each panel text only when it differs from the last one kept, so tests can check
        // the order, such as "Cancelled." followed by "Done".
        QObject::connect(&view, &MainView::changed, [this] {
            if (panel1History.isEmpty() || panel1History.back() != view.panel1())
                panel1History << view.panel1();
        });
        QObject::connect(&view, &MainView::setupRequested, [this](int tab) { setupRequests << tab; });
        view.setSearchText(QStringLiteral("blue moon"));
    }
    ~Search() override
    {
        // A run still waiting on hanging fakes would outlive the objects it refers to, so it is
        // stopped and waited for here.
        if (run && run->isRunning()) { // never leave a suspended run behind
            run->stop();
            if (!waitUntil([this] { return !run->isRunning(); }, 5000))
                ADD_FAILURE() << "the run did not end";
        }
    }

    FakeHttpConnection &fake(int i) { return *fakes.at(size_t(i)); }
    void addEngines(int n, int firstNumber = 0)
    {
        // Engine k is named "Engine k", has the host ek.example and is checked.
        for (int i = 0; i < n; ++i) {
            const int k = firstNumber + i;
            setup.engines().append(QStringLiteral("Engine %1").arg(k),
                                   QStringLiteral("http://e%1.example/find?q=|").arg(k), 1);
        }
    }
    // Requests per connection, in order of starting, engine by engine.
    QStringList allRequested() const
    {
        QStringList out;
        for (const auto &f : fakes)
            out << f->requestedAddresses();
        return out;
    }
    bool runToEnd()
    {
        run->start();
        return waitUntil([this] { return !run->isRunning(); }, 5000);
    }
    // Replaces the slot's scripted replies with a single page.
    void serve(int i, const QString &page) { fake(i).replies = {FakeHttpConnection::Reply::page({page})}; }
};

TEST_F(Search, BatchesFollowTheConnectionCount)
{
    const struct
    {
        int engines;
        QList<int> batches;
    } cases[] = {{5, {5}}, {11, {11}}, {12, {10, 2}}, {22, {10, 10, 2}}};
    for (const auto &c : cases) {
        setup.engines().clear();
        addEngines(c.engines);
        for (auto &f : fakes)
            f->calls.clear();
        ASSERT_TRUE(runToEnd());
        // Batch k puts its requests on connections 0 .. size - 1.
        for (int i = 0; i < kConnectionSlots; ++i) {
            // Connection i is used once for each batch larger than i. For 22 engines connection 1
            // gets three requests, and connections 10 and above get none.
            int expected = 0;
            for (int size : c.batches)
                expected += i < size;
            EXPECT_EQ(fake(i).requestedAddresses().size(), expected)
                << c.engines << " engines, connection " << i;
        }
        EXPECT_EQ(allRequested().size(), c.engines);
        EXPECT_EQ(requests.count(), 0);
        if (c.engines == 12) {
            // Engine 1 goes on connection 1 in the first batch, and engine 11 on the same
            // connection in the second.
            EXPECT_EQ(fake(1).requestedAddresses(),
                      (QStringList{"http://e1.example/find?q=blue+moon",
                                   "http://e11.example/find?q=blue+moon"}));
        }
    }
}

TEST_F(Search, BatchSizeStaysWithinTheSlotsWhateverTheCount)
{
    addEngines(30);
    for (int count : {0, 1, 21, 200}) {
        app.connectionCount = quint8(count);
        for (auto &f : fakes)
            f->calls.clear();
        ASSERT_TRUE(runToEnd());
        EXPECT_EQ(allRequested().size(), 30) << count;
        // Batches of the count (kept within 1..21) until count + 1 or fewer are left.
        const int c = std::clamp(count, 1, 21);
        QList<int> sizes;
        for (int pending = 30; pending > 0;) {
            sizes << (pending - 1 > c ? c : pending);
            pending -= sizes.back();
        }
        for (int i = 0; i < kConnectionSlots; ++i)
            EXPECT_EQ(fake(i).requestedAddresses().size(),
                      std::count_if(sizes.begin(), sizes.end(), [i](int n) { return n > i; }))
                << "count " << count << ", connection " << i;
    }
}

TEST_F(Search, RequestsCarryTheTextAndTheServerEntryKeepsItsPlace)
{
    addEngines(1);
    // The entry with template "|" becomes the server request and keeps its place, so it goes on
    // connection 1. The unchecked entry (0), the greyed one (2) and the one without '|' are not
    // requested, which leaves connection 2 unused.
    setup.engines().append(QStringLiteral("Corvane Laboratories"), QStringLiteral("|"), 1);
    setup.engines().append(QStringLiteral("Unchecked"), QStringLiteral("http://u.example/|"), 0);
    setup.engines().append(QStringLiteral("Greyed"), QStringLiteral("http://g.example/|"), 2);
    setup.engines().append(QStringLiteral("No bar"), QStringLiteral("http://nobar.example/"), 1);
    setup.setSelected(MediaOption::WAV, true);
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(fake(0).requestedAddresses(), QStringList{"http://e0.example/find?q=blue+moon"});
    EXPECT_EQ(fake(1).requestedAddresses(),
              QStringList{"http://server.test:8080/index.asp?T1=blue+moon&V=2&WAV=1&"});
    EXPECT_TRUE(fake(2).requestedAddresses().isEmpty());
    EXPECT_EQ(view.searchText(), QStringLiteral("blue+moon"));
    EXPECT_EQ(app.currentAddress, QStringLiteral("http://server.test:8080/index.asp?T1=blue+moon&V=2&WAV=1&"));
}

TEST_F(Search, WebsitesViewAsksOnlyTheServer)
{
    view.setViewOption(MainView::ViewOption::Websites);
    // With no engines at all, the Websites view still asks the server. No setup tab opens, and the
    // empty reply ends in "No Results".
    ASSERT_TRUE(runToEnd()); // no engine checked at all
    EXPECT_EQ(allRequested(), QStringList{"http://server.test:8080/index.asp?T1=blue+moon&V=2&H=1"});
    EXPECT_TRUE(setupRequests.isEmpty());
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("No Results"));
}

TEST_F(Search, NoCheckedEngineOpensTheConfiguration)
{
    setup.engines().append(QStringLiteral("Off"), QStringLiteral("http://off.example/|"), 0);
    ASSERT_TRUE(runToEnd());
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].text,
              QStringLiteral("Error : No Engines Selected. Please Select Search Engines."));
    EXPECT_EQ(dialogs.shown[0].icon, MessageIcon::Critical);
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("TuneTrawl!"));
    // Setup is asked to open on tab 1.
    EXPECT_EQ(setupRequests, QList<int>{1});
    EXPECT_TRUE(allRequested().isEmpty());
    EXPECT_EQ(view.panel1(), QStringLiteral("Done"));
    EXPECT_FALSE(view.busyCursor());
}

TEST_F(Search, FindsLinksAndRestoresTheWindow)
{
    addEngines(2);
    serve(0, QStringLiteral("<a href=\"/files/a.mp3\">A</a><a href=\"http://x/b.mp3\">B</a>"));
    fake(1).replies = {FakeHttpConnection::Reply::page({"<a href=ftp://f/c.mp3>C", "</a>"})};
    bool hiddenDuringRun = false;
    // Records whether, at any change during the run, the window is in its busy state: tree hidden,
    // stop shown, search box and download menu disabled, busy cursor.
    QObject::connect(&view, &MainView::changed, [&] {
        if (run->isRunning() && !view.treeVisible() && view.stopButtonVisible()
            && !view.searchBoxEnabled() && !view.downloadMenuEnabled() && view.busyCursor())
            hiddenDuringRun = true;
    });
    int layouts = 0;
    QObject::connect(&view, &MainView::layoutRequested, [&] { ++layouts; });
    ASSERT_TRUE(runToEnd());
    EXPECT_TRUE(hiddenDuringRun);
    ASSERT_EQ(tree.count(), 3);
    // The relative link is joined to the host of the engine that served it, e0.example; links are
    // listed in slot order.
    EXPECT_EQ(tree.text2(0), QStringLiteral("http://e0.example/files/a.mp3"));
    EXPECT_EQ(tree.text2(1), QStringLiteral("http://x/b.mp3"));
    // connection 1's anchor arrived cut after its "=" and is found all the same
    EXPECT_EQ(tree.text2(2), QStringLiteral("ftp://f/c.mp3"));
    EXPECT_EQ(run->reception().slot(0).page.storedBytes(), 0); // released with the batch
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(view.panel1(), QStringLiteral("Done"));
    EXPECT_TRUE(view.treeVisible());
    EXPECT_TRUE(view.searchButtonVisible());
    EXPECT_FALSE(view.stopButtonVisible());
    EXPECT_EQ(view.doCaption(), QStringLiteral("Search"));
    EXPECT_TRUE(view.searchBoxEnabled());
    EXPECT_TRUE(view.downloadMenuEnabled());
    EXPECT_TRUE(view.siteVisible());
    EXPECT_TRUE(view.webPictureVisible());
    EXPECT_FALSE(view.busyCursor());
    EXPECT_EQ(view.progressValue(), 0);
    EXPECT_TRUE(tree.displaySwitch1());
    EXPECT_TRUE(tree.displaySwitch2());
    EXPECT_FALSE(app.stopFlag);
    // The window asks for a new layout once per run.
    EXPECT_EQ(layouts, 1);
}

TEST_F(Search, NothingFoundEndsWithNoResults)
{
    addEngines(1);
    serve(0, QStringLiteral("<html>nothing here</html>"));
    ASSERT_TRUE(runToEnd());
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("No Results"));
    EXPECT_EQ(dialogs.shown[0].icon, MessageIcon::Information);
    EXPECT_EQ(dialogs.shown[0].text,
              QStringLiteral("No results were returned.  Try modifying the search (be more "
                             "specific or more broad)"));
}

TEST_F(Search, PageErrorsAreReportedAfterTheBatchInSlotOrder)
{
    addEngines(3);
    serve(0, QStringLiteral("<h1>404 Object Not Found</h1>"));
    fake(1).replies = {FakeHttpConnection::Reply::failure(7, "Connection refused")};
    // The link is kept, and the "301 Moved Permanently" text in the page is still reported as an
    // error; errors come after the batch, in slot order.
    serve(2, QStringLiteral("<a href=http://x/a.mp3>A</a> 301 Moved Permanently"));
    ASSERT_TRUE(runToEnd());
    ASSERT_EQ(dialogs.texts(), (QStringList{"Error 404 : Object Not Found - Engine 0",
                                            "Error : Could Not Connect - Engine 1",
                                            "Error 301 : Document Moved Permanently - Engine 2"}));
    EXPECT_EQ(tree.count(), 1);
}

TEST_F(Search, ASlotThatStartedNothingReportsNoOldError)
{
    addEngines(2);
    fake(1).replies = {FakeHttpConnection::Reply::failure(7, "Connection refused")};
    serve(0, QStringLiteral("<a href=http://x/a.mp3>A</a>"));
    ASSERT_TRUE(runToEnd());
    ASSERT_EQ(dialogs.texts(), QStringList{"Error : Could Not Connect - Engine 1"});
    dialogs.shown.clear();
    // With no '|' in its address, engine 1 is not requested in the second run, so the failure from
    // the first run is not shown again. The calls are not cleared, which is why one request
    // remains.
    setup.engines().setText2(1, QStringLiteral("http://no-bar.example/"));
    serve(0, QStringLiteral("<a href=http://x/a.mp3>A</a>"));
    ASSERT_TRUE(runToEnd());
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(fake(1).requestedAddresses().size(), 1);
}

TEST_F(Search, StopDuringABatch)
{
    addEngines(12);
    for (auto &f : fakes)
        f->defaultReply = FakeHttpConnection::Reply::hanging(); // never answers
    int stopHooks = 0;
    QObject::connect(run.get(), &SearchRun::stopped, [&] { ++stopHooks; });
    run->start();
    // The tenth request shows that the whole first batch has started.
    ASSERT_TRUE(waitUntil([this] { return fake(9).requestedAddresses().size() == 1; }, 5000));
    runEventsFor(50);
    ASSERT_TRUE(run->isRunning());
    run->stop();
    EXPECT_EQ(view.panel1(), QStringLiteral("Cancelled."));
    ASSERT_TRUE(waitUntil([this] { return !run->isRunning(); }, 5000));
    EXPECT_EQ(stopHooks, 1);
    EXPECT_TRUE(dialogs.shown.isEmpty());
    // Ten requests only: the stop came before the second batch of two.
    EXPECT_EQ(allRequested().size(), 10); // the second batch never started
    for (int i = 0; i < kConnectionSlots; ++i)
        EXPECT_GE(fake(i).cancelCount(), 1) << i;
    ASSERT_GE(panel1History.size(), 2);
    EXPECT_EQ(panel1History.back(), QStringLiteral("Done"));
    EXPECT_EQ(panel1History.at(panel1History.size() - 2), QStringLiteral("Cancelled."));
    EXPECT_FALSE(app.stopFlag);
    // The two engines never requested are still in the request list.
    EXPECT_EQ(requests.count(), 2);
}

TEST_F(Search, TheBatchEndsWithTheEndsOfItsRequests)
{
    addEngines(3);
    for (auto &f : fakes)
        f->defaultReply = FakeHttpConnection::Reply::hanging();
    run->start();
    ASSERT_TRUE(waitUntil([this] { return fake(2).requestedAddresses().size() == 1; }, 5000));
    runEventsFor(20);
    // An idle-looking state text is no end: only the requests' own ends count.
    fake(0).setStateText(QStringLiteral("Disconnected"));
    app.tick();
    runEventsFor(20);
    EXPECT_TRUE(run->isRunning());
    fake(0).notifyEnd();
    fake(1).notifyError(7, QStringLiteral("refused"));
    app.tick();
    runEventsFor(20);
    EXPECT_TRUE(run->isRunning());
    fake(2).notifyEnd();
    EXPECT_TRUE(waitUntil([this] { return !run->isRunning(); }, 5000));
    // The state is read once, when the request ends; the run does not poll connection states.
    EXPECT_EQ(fake(0).stateReads, 1); // once, for the status panel at its end; never polled
}

TEST_F(Search, WaitingNamesTheSlowEngineOnceAnotherIsDone)
{
    addEngines(2);
    fake(1).defaultReply = FakeHttpConnection::Reply::hanging();
    run->start();
    // Once engine 0 is done, the panel names the engine still pending.
    ASSERT_TRUE(waitUntil([this] {
        return view.panel1() == QStringLiteral("Waiting for response from Engine 1");
    }, 5000));
    fake(1).notifyEnd();
    ASSERT_TRUE(waitUntil([this] { return !run->isRunning(); }, 5000));
}

TEST_F(Search, DestroyedWhileWaitingEndsQuietly)
{
    addEngines(2);
    for (auto &f : fakes)
        f->defaultReply = FakeHttpConnection::Reply::hanging();
    run->start();
    ASSERT_TRUE(waitUntil([this] { return fake(1).requestedAddresses().size() == 1; }));
    // After the run is destroyed, neither a tick nor a request's end changes the panel, which
    // keeps the last connecting text.
    run.reset();
    app.tick();
    fake(0).notifyEnd();
    runEventsFor(20);
    EXPECT_EQ(view.panel1(), QStringLiteral("Connecting : Engine 1")); // nothing ran on
}

TEST_F(Search, AStartWhileRunningIsIgnored)
{
    addEngines(1);
    fake(0).defaultReply = FakeHttpConnection::Reply::hanging();
    run->start();
    ASSERT_TRUE(waitUntil([this] { return fake(0).requestedAddresses().size() == 1; }, 5000));
    run->start();
    runEventsFor(20);
    // The second start makes no new request and adds no history entry.
    EXPECT_EQ(fake(0).requestedAddresses().size(), 1);
    EXPECT_EQ(view.history().size(), 1);
    fake(0).notifyEnd();
    ASSERT_TRUE(waitUntil([this] { return !run->isRunning(); }, 5000));
}

TEST_F(Search, EnterInTheSearchBox)
{
    addEngines(1);
    int focus = 0;
    QObject::connect(&view, &MainView::searchBoxFocusRequested, [&] { ++focus; });
    view.setSearchText({});
    // With an empty box, a dialog without an icon asks for input and nothing starts.
    run->onSearchBoxEnter();
    EXPECT_FALSE(run->isRunning());
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("Please enter Web Address."));
    EXPECT_EQ(dialogs.shown[0].icon, MessageIcon::None);
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("TuneTrawl!"));
    EXPECT_TRUE(fake(0).requestedAddresses().isEmpty());

    view.setSearchText(QStringLiteral("daft punk"));
    run->onSearchBoxEnter();
    // A valid text asks for focus once and starts the run at once, before any events are pumped.
    EXPECT_EQ(focus, 1);
    EXPECT_TRUE(run->isRunning());
    ASSERT_TRUE(waitUntil([this] { return !run->isRunning(); }, 5000));
    EXPECT_EQ(fake(0).requestedAddresses(), QStringList{"http://e0.example/find?q=daft+punk"});
}

TEST_F(Search, HistoryKeepsTextsNoEntryContains)
{
    const struct
    {
        QStringList before;
        const char *text;
        QStringList after;
    } cases[] = {
        {{"Blue Moon"}, "moon", {"Blue Moon"}},
        {{"Blue Moon"}, "Moonlight", {"Blue Moon", "Moonlight"}},
        {{"Blue Moon", "abba"}, "ABBA", {"Blue Moon", "abba"}},
        {{}, "", {""}},
        {{"x"}, "", {"x"}},
    };
    for (const auto &c : cases) {
        view.setHistory(c.before);
        view.setSearchText(QString::fromLatin1(c.text));
        run->RememberSearchText();
        EXPECT_EQ(view.history(), c.after) << c.text;
    }
}

TEST_F(Search, NextRunStartsClean)
{
    addEngines(1);
    serve(0, QStringLiteral("<a href=http://x/a.mp3>A</a>"));
    ASSERT_TRUE(runToEnd());
    ASSERT_EQ(tree.count(), 1);
    // State left over from the first run, which the second run must clear.
    app.httpRetrieval = true;
    app.ftpErrorCode = 421;
    sites.append(QStringLiteral("old"));
    serve(0, QStringLiteral("<a href=http://x/b.mp3>B</a>"));
    ASSERT_TRUE(runToEnd());
    EXPECT_FALSE(app.httpRetrieval);
    EXPECT_EQ(app.ftpErrorCode, 0);
    EXPECT_EQ(sites.count(), 0);
    ASSERT_EQ(tree.count(), 1);
    EXPECT_EQ(tree.text2(0), QStringLiteral("http://x/b.mp3"));
}

} // namespace

// Limits of 3 per page and 5 per search: page 0 keeps three of its four links, page 1 keeps two
// before the total of five is reached, and page 2 keeps none.
TEST_F(Search, LinksBeyondTheResultLimitsAreDropped)
{
    // Limits of 3 a page and 5 a search: four links on each of three pages.
    run->reception().setResultLimits(3, 5);
    addEngines(3);
    for (int i = 0; i < 3; ++i) {
        QString page;
        for (int k = 0; k < 4; ++k)
            page += QStringLiteral("<a href=\"http://x/p%1-%2.mp3\">L</a>").arg(i).arg(k);
        serve(i, page);
    }
    ASSERT_TRUE(runToEnd());
    QStringList kept;
    for (int i = 0; i < tree.count(); ++i)
        kept << tree.text2(i);
    // Sorted, because the order in which the pages are handled is not checked here.
    kept.sort();
    EXPECT_EQ(kept, (QStringList{"http://x/p0-0.mp3", "http://x/p0-1.mp3", "http://x/p0-2.mp3",
                                 "http://x/p1-0.mp3", "http://x/p1-1.mp3"}));
    EXPECT_TRUE(panel1History.contains(PageReception::kResultLimitText));
    // The final panel adds the limit text to "Done".
    EXPECT_EQ(view.panel1(), QStringLiteral("Done - ") + PageReception::kResultLimitText);

    // The next search starts with nothing counted.
    run->reception().setResultLimits(10, 10);
    for (int i = 0; i < 3; ++i)
        serve(i, QStringLiteral("<a href=\"http://x/n%1.mp3\">N</a>").arg(i));
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(tree.count(), 3);
    // A plain "Done" and all three links show that the previous search's counts were reset.
    EXPECT_EQ(view.panel1(), QStringLiteral("Done"));
}
