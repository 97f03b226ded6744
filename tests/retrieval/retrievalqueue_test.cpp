/*
 * Tests RetrievalQueue wired to real item lists, view, downloaded-files list and verified-sites
 * store, with jobs, the desktop open and the search hooks replaced. makeJob records each started
 * link and builds a FakeJob from the Outcome scripted for that link, so a test sets codes, holds
 * and reported names per link before starting. Queue coroutines are driven by run(), or by await()
 * plus waitUntil when the test must act mid-run, both spinning the event loop until completion.
 * The last test runs the whole program with real connections against loopback HTTP and FTP
 * servers.
 */
#include "platform/appstate.h"
#include "platform/downloadedfiles.h"
#include "platform/itemlist.h"
#include "platform/mainview.h"
#include "platform/shellopen.h"
#include "retrieval/ftpclient.h"
#include "retrieval/getrightlist.h"
#include "retrieval/retrievalqueue.h"
#include "retrieval/verifiedsites.h"
#include "search/resultstree.h"
#include "support/eventwait.h"
#include "support/fakedialogs.h"
#include "support/httptestserver.h"
#include "support/scriptedftpserver.h"
#include "support/testprogram.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace tunetrawl;

namespace {

// Control character that the queue puts before a status digit at the start of a fetched item's
// caption; expected captions are built from it.
constexpr QChar kMarker = QChar(3);

// Finishes with a scripted code from the event loop, or holds until stopped; stop()
// sets the program's stop flag as the real retrievals do.
class FakeJob final : public RetrievalJob
{
public:
    FakeJob(AppState &app, int code, bool hold) : m_app(app), m_code(code), m_hold(hold) {}
    // A zero-delay timer makes the scripted code arrive from the event loop after start() returns.
    // With hold set, nothing finishes until stop().
    void start() override
    {
        if (!m_hold)
            QTimer::singleShot(0, this, [this] { finish(m_code); });
    }
    // Finishing with code 0 after raising stopFlag lets the queue tell a stop from a success by
    // the flag alone, as the cancelled FTP case expects.
    void stop() override
    {
        m_app.stopFlag = true;
        QTimer::singleShot(0, this, [this] { finish(0); });
    }

private:
    AppState &m_app;
    int m_code;
    bool m_hold;
};

// One scripted result per link: code 0 with no hold is a success, and names holds what the job
// reports back, with an empty fileName filled in by makeJob.
struct Outcome
{
    int code = 0;
    bool hold = false;
    FtpRetrievalState names;
};

// Turns completion of a queue coroutine into a flag the test can poll; callers keep the returned
// task in a local while they wait.
QCoro::Task<> await(QCoro::Task<> task, bool &done)
{
    co_await std::move(task);
    done = true;
}

// Members are initialized in declaration order, so everything the shell, downloaded files,
// verified sites and queue take by reference is declared above them, and queue comes last.
struct Queue : ::testing::Test
{
    QTemporaryDir dir;
    AppState app;
    MainView view;
    ItemList tree, siteList, files, sites;
    FakeDialogs dialogs;
    QStringList opened;
    ShellResult shellAnswer = ShellResult::Started;
    std::function<void(const QString &)> onOpen;
    // The desktop stub records each target and runs onOpen while the target still exists, then
    // returns whatever answer the test set.
    ShellOpen shell{app, view, [this](QString target) -> QCoro::Task<ShellResult> {
                        opened << target;
                        if (onOpen)
                            onOpen(target);
                        co_return shellAnswer;
                    }};
    DownloadedFiles downloaded{files, app, view, shell};
    // Verified sites are kept under the temporary directory, so recorded entries never outlive one
    // test.
    VerifiedSites verified{sites, dir.path() + u'/'};
    QMap<QString, Outcome> outcomes; // by link; missing: success
    QStringList started;
    QStringList searched;
    bool searchRunning = false;
    // makeJob ignores the job kind; HTTP and FTP links differ only through their scripted
    // outcomes.
    RetrievalQueue queue{{
        .app = app,
        .view = view,
        .tree = tree,
        .siteList = siteList,
        .downloaded = downloaded,
        .shell = shell,
        .dialogs = dialogs,
        .makeJob =
            [this](RetrievalQueue::JobKind, QString link) {
                started << link;
                const Outcome outcome = outcomes.value(link);
                RetrievalQueue::Job job;
                job.job = std::make_unique<FakeJob>(app, outcome.code, outcome.hold);
                // The lambda copies outcome and link, so changing outcomes after a job starts does
                // not change what that job reports.
                job.names = [outcome, link] {
                    FtpRetrievalState names = outcome.names;
                    if (names.fileName.isEmpty())
                        names.fileName = names.localName = link.mid(link.lastIndexOf(u'/') + 1);
                    return names;
                };
                return job;
            },
        .verifiedSites = [this] { return &verified; },
        .searchLink = [this](QString address) { searched << address; },
        .searchRunning = [this] { return searchRunning; },
    }};

    // Both directories end with a slash, so expected paths such as destDir plus
    // "song.mp3.GetRight" are plain concatenations.
    Queue()
    {
        app.appDir = dir.path() + u'/';
        app.destDir = dir.path() + u'/';
    }
    // A test that leaves a held job running is stopped here and waited out, so no retrieval is
    // pending when the fixture's members are destroyed.
    ~Queue() override
    {
        if (queue.isRunning()) {
            queue.stop();
            EXPECT_TRUE(waitUntil([this] { return !queue.isRunning(); }));
        }
    }

    void run(QCoro::Task<> task)
    {
        bool done = false;
        auto waiter = await(std::move(task), done);
        // An ASSERT inside this void helper returns only from the helper on timeout; the test body
        // carries on.
        ASSERT_TRUE(waitUntil([&] { return done; }));
    }
    static QString httpLink(int i) { return QStringLiteral("http://h.test/dir/f%1.mp3").arg(i); }
    void fillTree(int count)
    {
        for (int i = 0; i < count; ++i)
            tree.append(QStringLiteral("item %1").arg(i), httpLink(i));
    }
    // Returns an empty string when the list file does not exist, as after an export removes it.
    QString getRightList() const
    {
        QFile file(GetRightListPath(app.appDir));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

TEST_F(Queue, RetrievesSelectedItemsInOrderSkippingRetiredOnes)
{
    // Nine items, four selected, and item 4 retired: only 2, 5 and 7 may start, in tree order, and
    // afterwards the view must be back to its idle search state.
    fillTree(9);
    for (int i : {2, 4, 5, 7})
        tree.setSelected(i, true);
    tree.setNumber(4, ResultsTree::kRetiredMark);
    view.setPanel2(QStringLiteral("old"));

    run(queue.retrieveSelected());

    EXPECT_EQ(started, QStringList({httpLink(2), httpLink(5), httpLink(7)}));
    EXPECT_EQ(tree.selectedCount(), 0);
    EXPECT_EQ(view.panel1(), QStringLiteral("Done"));
    EXPECT_EQ(view.panel2(), QString());
    EXPECT_TRUE(tree.displaySwitch1());
    EXPECT_TRUE(view.searchButtonVisible());
    EXPECT_FALSE(view.stopButtonVisible());
    EXPECT_EQ(view.doCaption(), QStringLiteral("Search"));
    EXPECT_FALSE(queue.isRunning());
}

TEST_F(Queue, StopEndsTheQueueLeavingTheStoppedItemAndLaterOnesSelected)
{
    fillTree(9);
    for (int i : {2, 5, 7})
        tree.setSelected(i, true);
    // Item 5 never finishes on its own, so the queue is still running when two links have started.
    outcomes[httpLink(5)].hold = true;

    bool done = false;
    auto waiter = await(queue.retrieveSelected(), done);
    ASSERT_TRUE(waitUntil([&] { return started.size() == 2; }));
    EXPECT_TRUE(view.stopButtonVisible());
    EXPECT_FALSE(view.searchBoxEnabled());

    // Further starts while one runs are ignored.
    tree.setCurrentIndex(8);
    // Neither activate on item 8 nor RetrieveItem(8) may start a second retrieval while the queue
    // runs.
    run(queue.activate());
    run(queue.RetrieveItem(8, false));
    EXPECT_EQ(started.size(), 2);

    // Stopping ends the held item 5, and item 7 is never reached. Item 2 succeeded and is
    // deselected, while 5 and 7 keep their selection.
    queue.stop();
    ASSERT_TRUE(waitUntil([&] { return done; }));

    EXPECT_EQ(started, QStringList({httpLink(2), httpLink(5)}));
    EXPECT_FALSE(tree.isSelected(2));
    EXPECT_TRUE(tree.isSelected(5));
    EXPECT_TRUE(tree.isSelected(7));
    EXPECT_EQ(tree.number(5), 0); // a stopped item is not retired
    EXPECT_EQ(view.panel1(), QStringLiteral("Done"));
    EXPECT_TRUE(view.searchButtonVisible());
    EXPECT_TRUE(view.searchBoxEnabled());
}

TEST_F(Queue, NothingStartsWhileASearchRuns)
{
    fillTree(3);
    // A running search blocks both the selected-items path and the single-item path, and the
    // selection stays as it was.
    searchRunning = true;
    tree.setSelected(1, true);
    run(queue.retrieveSelected());
    run(queue.RetrieveItem(1, false));
    EXPECT_TRUE(started.isEmpty());
    EXPECT_TRUE(tree.isSelected(1));
}

TEST_F(Queue, RetiredItemIsAnsweredAndNotFetched)
{
    fillTree(2);
    // A retired item gets a status message instead of a job.
    tree.setNumber(1, ResultsTree::kRetiredMark);
    tree.setCurrentIndex(1);
    run(queue.activate());
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(view.panel1(), QStringLiteral("Invalid Link/Site."));
}

TEST_F(Queue, DoubleClickOpensPlaylistsAndWebsitesAndFetchesTheRest)
{
    // The upper-case ".RAM" case is opened just like ".asx", and a link with no extension is
    // fetched. In the Websites view the page is opened, not fetched.
    const struct
    {
        MainView::ViewOption view;
        QString link;
        bool fetched;
    } cases[] = {
        {MainView::ViewOption::MediaFiles, QStringLiteral("http://h.test/live.RAM"), false},
        {MainView::ViewOption::MediaFiles, QStringLiteral("http://h.test/live.asx"), false},
        {MainView::ViewOption::MediaFiles, QStringLiteral("http://h.test/song.mp3"), true},
        {MainView::ViewOption::MediaFiles, QStringLiteral("http://h.test/noextension"), true},
        {MainView::ViewOption::Websites, QStringLiteral("http://h.test/page.html"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.link.toStdString());
        // The fixture is shared by all cases, so the tree and the recorders are reset each time.
        tree.clear();
        started.clear();
        opened.clear();
        view.setViewOption(c.view);
        tree.append(QStringLiteral("x"), c.link);
        tree.setCurrentIndex(0);
        run(queue.activate());
        EXPECT_EQ(started, c.fetched ? QStringList{c.link} : QStringList());
        EXPECT_EQ(opened, c.fetched ? QStringList() : QStringList{c.link});
        EXPECT_TRUE(tree.displaySwitch1());
    }
}

TEST_F(Queue, DesktopWithoutAnApplicationIsReported)
{
    view.setViewOption(MainView::ViewOption::Websites);
    fillTree(1);
    tree.setCurrentIndex(0);
    // Only a NoApplication answer from the desktop should produce the error dialog.
    shellAnswer = ShellResult::NoApplication;
    run(queue.activate());
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Error Executing Application or File Not Found.")});
}

TEST_F(Queue, RightClickOpensTheSiteAndSearchesOnTheAddress)
{
    // The current address is the base against which the relative item is completed.
    app.currentAddress = QStringLiteral("http://h.test/dir/page.html");
    tree.append(QStringLiteral("first"), httpLink(0));
    tree.append(QStringLiteral("web"), QStringLiteral("http://h.test/dir/sub/x.mp3"));
    tree.append(QStringLiteral("relative"), QStringLiteral("y.mp3"));
    tree.append(QStringLiteral("ftp"), QStringLiteral("ftp://ftp.host.org/z.mp3"));

    tree.setCurrentIndex(0); // the first item is never acted on
    run(queue.rightClick());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(searched.isEmpty());

    tree.setCurrentIndex(1);
    run(queue.rightClick());
    // A web link opens its directory part in the browser and sends the full link to the search
    // hook.
    EXPECT_EQ(opened, QStringList{QStringLiteral("http://h.test/dir/sub/")});
    EXPECT_EQ(searched, QStringList{QStringLiteral("http://h.test/dir/sub/x.mp3")});

    tree.setCurrentIndex(2);
    run(queue.rightClick());
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(searched.last(), QStringLiteral("http://h.test/dir/y.mp3"));

    tree.setCurrentIndex(3); // an FTP link is fetched, not searched
    run(queue.rightClick());
    EXPECT_EQ(searched.size(), 2);
    EXPECT_EQ(started, QStringList{QStringLiteral("ftp://ftp.host.org/z.mp3")});
    // The FTP link is fetched exactly as written in the item's second text.
    EXPECT_TRUE(started.size() == 1 && started.first() == tree.text2(3));
}

TEST_F(Queue, ClickNamesTheItemsWebsite)
{
    // Cases where nothing is named must leave this caption untouched, and it is restored before
    // each case.
    const QString initial = view.siteCaption();
    const struct
    {
        MainView::ViewOption view;
        QString link;
        int siteEntries;
        int index;
        QString caption;
    } cases[] = {
        {MainView::ViewOption::MediaFiles, QStringLiteral("ftp://f.test/a.mp3"), 3, 1,
         QStringLiteral("No Website Available.")},
        {MainView::ViewOption::MediaFiles, QStringLiteral("http://h.test/d/a.mp3"), 3, 1,
         QStringLiteral("site 1")},
        // one past the last site entry: nothing to name, and no fall-through to the link
        {MainView::ViewOption::MediaFiles, QStringLiteral("http://h.test/d/a.mp3"), 1, 1, initial},
        {MainView::ViewOption::MediaFiles, QStringLiteral("http://h.test/d/a.mp3"), 0, 1,
         QStringLiteral("http://h.test/d/")},
        {MainView::ViewOption::Websites, QStringLiteral("https://h.test/d/p.html"), 3, 1,
         QStringLiteral("https://h.test/d/")},
        {MainView::ViewOption::Websites, QStringLiteral("relative.mp3"), 3, 1, initial},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.link.toStdString());
        tree.clear();
        siteList.clear();
        view.setSiteCaption(initial);
        view.setViewOption(c.view);
        for (int i = 0; i < c.siteEntries; ++i)
            siteList.append(QStringLiteral("site %1").arg(i));
        // A filler item puts the tested link at index 1, matching each case's index.
        tree.append(QStringLiteral("a"), QStringLiteral("http://other/"));
        tree.append(QStringLiteral("b"), c.link);
        tree.setCurrentIndex(c.index);
        queue.click();
        EXPECT_EQ(view.siteCaption(), c.caption);
        EXPECT_EQ(view.panel1(), c.link);
    }
}

TEST_F(Queue, FtpOutcomesMarkTheTreeAndRecordTheSite)
{
    const QString link = QStringLiteral("ftp://fan:pw@ftp.host.org/pub/song.mp3");
    const struct
    {
        int code;
        bool stop;
        QString marker;   // of the item fetched (it had "1" before)
        bool retiresHost; // the other item of that host too
        QString site;     // recorded entry, empty: none
        QString panel1;
    } cases[] = {
        {0, false, QString(kMarker) + u'3', false,
         QString(kMarker) + QStringLiteral("3ftp://fan:pw@ftp.host.org"), {}},
        {255, false, QString(kMarker) + u'1', false,
         QString(kMarker) + QStringLiteral("1ftp://fan:pw@ftp.host.org"), {}},
        {530, false, QString(kMarker) + u'2', true, {}, {}},
        {0, true, QString(kMarker) + u'1', false, QString(kMarker) + QChar(0) + QStringLiteral("ftp://fan:pw@ftp.host.org"),
         QStringLiteral("Cancelled.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        tree.clear();
        sites.clear();
        files.clear();
        view.setPanel1({});
        tree.append(QString(kMarker) + QStringLiteral("1song"), link); // an old marker goes
        tree.append(QStringLiteral("other host"), QStringLiteral("ftp://elsewhere.org/a.mp3"));
        tree.append(QStringLiteral("same host"), QStringLiteral("FTP://FTP.HOST.ORG/b.mp3"));
        Outcome &outcome = outcomes[link];
        // In the stop case the job holds, so the queue is still running when stop() is called
        // below.
        outcome = {c.code, c.stop, {}};
        // These are the names a real FTP job would report; the recorded site is rebuilt from user,
        // password and host.
        outcome.names.fileName = outcome.names.localName = QStringLiteral("song.mp3");
        outcome.names.user = QStringLiteral("fan");
        outcome.names.password = QStringLiteral("pw");
        outcome.names.host = QStringLiteral("ftp.host.org");

        bool done = false;
        auto waiter = await(queue.RetrieveItem(0, false), done);
        // The download menu is disabled as soon as the retrieval starts, before any event is
        // processed.
        EXPECT_FALSE(view.downloadMenuEnabled());
        if (c.stop)
            queue.stop();
        ASSERT_TRUE(waitUntil([&] { return done; }));

        EXPECT_EQ(tree.caption(0), c.marker + QStringLiteral("song"));
        EXPECT_EQ(tree.number(0), c.retiresHost ? ResultsTree::kRetiredMark : 0);
        EXPECT_EQ(tree.number(2), c.retiresHost ? ResultsTree::kRetiredMark : 0);
        EXPECT_EQ(tree.caption(2), (c.retiresHost ? QString(kMarker) + u'2' : QString())
                                       + QStringLiteral("same host"));
        EXPECT_EQ(tree.caption(1), QStringLiteral("other host"));
        EXPECT_EQ(tree.number(1), 0);
        EXPECT_EQ(sites.count(), c.site.isEmpty() ? 0 : 1);
        EXPECT_EQ(sites.caption(0), c.site);
        // Only a completed, unstopped download adds to the files list, and the FTP path captions
        // that list "Files Downloaded".
        EXPECT_EQ(files.count(), c.code == 0 && !c.stop ? 1 : 0);
        if (files.count() == 1) {
            EXPECT_EQ(view.filesCaption(), QStringLiteral("Files Downloaded (1)"));
        }
        EXPECT_EQ(view.panel1(), c.panel1);
        EXPECT_TRUE(view.downloadMenuEnabled());
        EXPECT_TRUE(view.searchBoxEnabled());
        // Whatever the outcome, the attempt has been appended to the GetRight list under the
        // destination directory.
        EXPECT_TRUE(getRightList().endsWith(QStringLiteral("URL: ") + link
                                            + QStringLiteral("\r\nFilename: ") + app.destDir
                                            + QStringLiteral("song.mp3.GetRight\r\n\r\n")));
    }
}

TEST_F(Queue, HttpOutcomesRetireTheItemAndListTheFile)
{
    fillTree(3);
    // Code -1 is a failure: status 2 but still retired, like the success with status 3. The
    // unselected item 2 is untouched. Only the success lands in the files list, captioned "Files
    // (1)", and HTTP records no site.
    outcomes[httpLink(1)].code = -1;
    tree.setSelected(0, true);
    tree.setSelected(1, true);
    run(queue.retrieveSelected());

    EXPECT_EQ(tree.caption(0), QString(kMarker) + QStringLiteral("3item 0"));
    EXPECT_EQ(tree.caption(1), QString(kMarker) + QStringLiteral("2item 1"));
    EXPECT_EQ(tree.number(0), ResultsTree::kRetiredMark);
    EXPECT_EQ(tree.number(1), ResultsTree::kRetiredMark);
    EXPECT_EQ(tree.caption(2), QStringLiteral("item 2"));
    EXPECT_EQ(files.count(), 1);
    EXPECT_EQ(files.caption(0), QStringLiteral("f0.mp3"));
    EXPECT_EQ(view.filesCaption(), QStringLiteral("Files (1)"));
    EXPECT_EQ(sites.count(), 0);
}

TEST_F(Queue, EveryAttemptIsAppendedToTheGetRightList)
{
    const QString ftp = QStringLiteral("ftp://ftp.host.org/pub/a.mp3");
    tree.append(QStringLiteral("ftp"), ftp);
    tree.append(QStringLiteral("web"), httpLink(1));
    outcomes[ftp].code = 530;
    outcomes[ftp].names.host = QStringLiteral("ftp.host.org");
    tree.selectAll();
    run(queue.retrieveSelected());

    const QString dest = app.destDir;
    // Entries follow fetch order, even after a failed attempt. Each entry is a URL line, a
    // Filename line and a blank line, so splitting on CRLF leaves two empty strings after the last
    // entry.
    EXPECT_EQ(getRightList().split(QStringLiteral("\r\n")),
              QStringList({QStringLiteral("URL: ") + ftp,
                           QStringLiteral("Filename: ") + dest + QStringLiteral("a.mp3.GetRight"),
                           {},
                           QStringLiteral("URL: ") + httpLink(1),
                           QStringLiteral("Filename: ") + dest + QStringLiteral("f1.mp3.GetRight"),
                           {},
                           {}}));
}

TEST_F(Queue, ExportHandsTheListToTheDesktopOnce)
{
    QString handed;
    // The exported file is read during the open, because the list file is removed once the export
    // is done.
    onOpen = [&](const QString &path) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            handed = QString::fromUtf8(file.readAll());
    };

    // With nothing selected, the export says so and never reaches the desktop.
    run(queue.exportList());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("No list to export.")});

    // Selected items are written as they stand, relative links included.
    tree.append(QStringLiteral("relative"), QStringLiteral("x.mp3"));
    tree.append(QStringLiteral("skipped"), httpLink(1));
    tree.append(QStringLiteral("web"), httpLink(2));
    tree.setSelected(0, true);
    tree.setSelected(2, true);
    shellAnswer = ShellResult::NoApplication; // told all the same, and the list goes
    run(queue.exportSelected());

    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(handed.startsWith(QStringLiteral("URL: x.mp3\r\nFilename: ") + app.destDir
                                  + QStringLiteral("x.mp3.GetRight\r\n\r\nURL: ") + httpLink(2)));
    EXPECT_FALSE(handed.contains(httpLink(1)));
    // The first dialog is the earlier "No list to export." message. After the export the list file
    // is gone, and the selection is kept.
    ASSERT_EQ(dialogs.shown.size(), 2);
    EXPECT_EQ(dialogs.shown[1].text,
              QStringLiteral("File Exported, Please Run GetRight to View Entries."));
    EXPECT_EQ(dialogs.shown[1].icon, MessageIcon::Information);
    EXPECT_FALSE(QFile::exists(GetRightListPath(app.appDir)));
    EXPECT_TRUE(tree.isSelected(0) && tree.isSelected(2));
}

TEST_F(Queue, SelectAllAndNone)
{
    fillTree(4);
    // Both calls act on the whole tree regardless of the current item.
    queue.selectAll();
    EXPECT_EQ(tree.selectedCount(), 4);
    queue.deselectAll();
    EXPECT_EQ(tree.selectedCount(), 0);
}

// The whole program with its real HTTP connections and FTP client against loopback servers.
TEST(QueueEndToEnd, WebAndFtpFilesLandInTheDestinationAndTheFilesList)
{
    HttpTestServer http;
    // The web server streams 20000 bytes, and the FTP server holds 9000 bytes that are compared
    // byte for byte after the download.
    http.setResponse("/media/song.mp3", HttpTestServer::stream(20000));
    ScriptedFtpServer ftp;
    const QByteArray tune(9000, 'f');
    ftp.addFile("/pub/tune.mp3", tune);

    TestProgram test(TestProgram::Connections::Real);
    Program &program = *test.program;
    // A list written before startUp must be deleted by it.
    AddToGetRightList(test.appDir(), test.appDir(), QStringLiteral("old.mp3"),
                      QStringLiteral("http://h.test/old.mp3"));
    program.startUp();
    EXPECT_FALSE(QFile::exists(GetRightListPath(test.appDir()))); // a stale list is dropped
    const QString dest = program.state().destDir;
    ASSERT_FALSE(dest.isEmpty());
    ItemList &tree = program.tree();
    tree.append(QStringLiteral("song"), http.url(QStringLiteral("/media/song.mp3")));
    // A link without a port uses the port the client has.
    program.ftpClient().setRemotePort(ftp.port());
    tree.append(QStringLiteral("tune"),
                QStringLiteral("ftp://%1/pub/tune.mp3").arg(ftp.host()));
    tree.selectAll();

    bool done = false;
    auto waiter = await(program.queue().retrieveSelected(), done);
    // Real loopback transfers get a longer wait than the fixture's queue tests.
    ASSERT_TRUE(waitUntil([&] { return done; }, 30000));

    QFile song(dest + QStringLiteral("song.mp3"));
    QFile tuneFile(dest + QStringLiteral("tune.mp3"));
    EXPECT_EQ(song.size(), 20000);
    ASSERT_TRUE(tuneFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(tuneFile.readAll(), tune);
    EXPECT_EQ(program.files().count(), 2);
    EXPECT_GE(program.files().findCaption(QStringLiteral("song.mp3")), 0);
    EXPECT_GE(program.files().findCaption(QStringLiteral("tune.mp3")), 0);
    // Both downloads end with status 3. Only the FTP host is recorded as a site, since HTTP
    // retrievals record none.
    EXPECT_EQ(tree.caption(0), QString(kMarker) + QStringLiteral("3song"));
    EXPECT_EQ(tree.caption(1), QString(kMarker) + QStringLiteral("3tune"));
    EXPECT_EQ(program.sites().count(), 1);
    EXPECT_EQ(program.view().panel1(), QStringLiteral("Done"));
}

} // namespace
