/*
 * Exercises the real main window built over a TestProgram. The tests cover its geometry at the
 * minimum and at a large size, accessible names, and restoring the Media view option at start-up.
 * They also check that closing mid-search or mid-retrieval stops the work and saves the geometry
 * and search text. Further tests cover the clickable site and retailer elements opening addresses
 * through the fake desktop, and the results tree after a retrieval. The retrieval tests swap the
 * environment's job factory for HeldJob, which finishes only when stopped or, when not held, on
 * the next event loop turn.
 */
#include "platform/settingsstore.h"
#include "retrieval/retrievalqueue.h"
#include "search/searchrun.h"
#include "support/eventwait.h"
#include "support/testprogram.h"
#include "ui/mainwindow.h"

#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QListView>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace tunetrawl;

namespace {

struct TestWindow
{
    TestProgram p;
    // Built from *p.program, so p must stay declared first.
    MainWindow w{*p.program};

    // Defaults to QWidget and returns null when no descendant has the name.
    template <class T = QWidget>
    T *child(const char *name)
    {
        return w.findChild<T *>(QLatin1String(name));
    }
};

// In the real window no two visible elements of one container share a pixel, each lies
// inside its container, and the tab strip reaches down to the status bar.
void expectTidy(MainWindow &w)
{
    auto *tabs = w.findChild<QTabWidget *>(QStringLiteral("SSTab1"));
    // Both edges are mapped into window coordinates. The gap between the tab strip's bottom and
    // the status bar's top must be 0 to 8 pixels.
    const int tabBottom = tabs->mapTo(&w, QPoint(0, tabs->height())).y();
    const int barTop = w.statusBar()->mapTo(&w, QPoint(0, 0)).y();
    EXPECT_LE(barTop - tabBottom, 8);
    EXPECT_GE(barTop - tabBottom, 0);

    // The containers checked are the tab strip's first page plus the five frames.
    QList<QWidget *> containers{tabs->widget(0)};
    for (const char *frame : {"frameAddress", "frameElements", "frameAD", "frameSites", "frameFiles"})
        containers << w.findChild<QWidget *>(QLatin1String(frame));
    for (QWidget *container : containers) {
        SCOPED_TRACE(container->objectName().toStdString());
        QList<QWidget *> kids;
        // Only direct, visible, named children count, so a widget's own unnamed internals and
        // hidden elements are ignored.
        for (QWidget *kid : container->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (kid->isVisible() && !kid->objectName().isEmpty())
                kids << kid;
        EXPECT_GE(kids.size(), 1);
        for (int i = 0; i < kids.size(); ++i) {
            SCOPED_TRACE(kids[i]->objectName().toStdString());
            EXPECT_TRUE(container->rect().contains(kids[i]->geometry()));
            for (int j = i + 1; j < kids.size(); ++j) {
                const QString pair = kids[i]->objectName() + '/' + kids[j]->objectName();
                if (pair == "lblClick/lstTree" || pair == "lstTree/lblClick")
                    continue; // the searching notice lies under the tree on purpose
                EXPECT_FALSE(kids[i]->geometry().intersects(kids[j]->geometry()))
                    << pair.toStdString();
            }
        }
    }
    // Texts fit their places.
    for (const char *name : {"optFiles", "optWeb", "lblExample", "lblSearch", "Label1"}) {
        auto *w2 = w.findChild<QWidget *>(QLatin1String(name));
        SCOPED_TRACE(name);
        // One pixel of slack allows for rounding between the size hint and the laid-out width.
        EXPECT_LE(w2->sizeHint().width(), w2->width() + 1);
    }
}

TEST(MainWindowLayout, NothingOverlapsAtTheMinimumAndALargeSize)
{
    TestWindow t;
    t.w.show();
    // The window refuses the 10 by 10 request and stays at its minimum. applyLayout then lays out
    // the elements for that size.
    t.w.resize(10, 10); // grows back to the minimum
    t.w.applyLayout();
    // Stored sizes use 15 units per pixel, as the saved-geometry checks below show, so 8000/15 =
    // 533.3 rounds up to 534 and 7000/15 = 466.7 rounds up to 467.
    EXPECT_EQ(t.w.frameGeometry().size(), QSize(534, 467)); // 8000 by 7000 twips, rounded up
    {
        SCOPED_TRACE("minimum");
        expectTidy(t.w);
    }
    t.w.resize(1400, 1000);
    {
        SCOPED_TRACE("large");
        expectTidy(t.w);
    }
}

TEST(MainWindowLayout, EveryElementHasAnAccessibleName)
{
    TestWindow t;
    t.w.show();
    const char *names[] = {"SSTab1", "frameAddress", "lblSearch", "comboSearch", "lblExample", "lblDo",
                           "cmdSearch", "cmdStopB", "optFiles", "optWeb", "frameElements", "lstTree",
                           "lblClick", "progBar", "picWeb", "lblSite", "frameSites", "lstSites",
                           "frameFiles", "lstFiles", "frameAD", "Label1", "Picture1", "Picture3",
                           "statbar", "panel1", "panel2"};
    for (const char *name : names) {
        SCOPED_TRACE(name);
        QWidget *widget = t.child(name);
        ASSERT_NE(widget, nullptr);
        // Reads the name through the accessibility interface, which is what a screen reader gets,
        // not only the widget's accessibleName property.
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(face, nullptr);
        EXPECT_FALSE(face->text(QAccessible::Name).isEmpty());
    }
    auto nameOf = [&t](const char *n) {
        return QAccessible::queryAccessibleInterface(t.child(n))->text(QAccessible::Name);
    };
    EXPECT_EQ(nameOf("lblSite"), QStringLiteral("Click Here to Visit Website"));
    EXPECT_EQ(nameOf("cmdStopB"), QStringLiteral("Stop"));
    EXPECT_EQ(nameOf("Picture1"), QStringLiteral("Movies"));
    EXPECT_EQ(nameOf("lstFiles"), QStringLiteral("Double click to play file"));
}

TEST(MainWindowLayout, StartUpRestoresTheViewOption)
{
    struct Case
    {
        const char *stored; // nullptr: not stored
        bool mediaFiles;
    };
    // An absent value or "1" selects the media-files view, while "2" or any other value selects
    // the web view. The export entries are enabled only with media files.
    for (const Case c : {Case{nullptr, true}, Case{"1", true}, Case{"2", false}, Case{"x", false}}) {
        SCOPED_TRACE(c.stored ? c.stored : "absent");
        TestProgram p;
        if (c.stored)
            p.program->store().save("Media", QString::fromLatin1(c.stored));
        MainWindow w(*p.program);
        EXPECT_EQ(w.findChild<QRadioButton *>(QStringLiteral("optFiles"))->isChecked(), c.mediaFiles);
        EXPECT_EQ(w.findChild<QRadioButton *>(QStringLiteral("optWeb"))->isChecked(), !c.mediaFiles);
        for (const char *entry : {"menuExport", "menuExportSel"})
            EXPECT_EQ(w.findChild<QAction *>(QLatin1String(entry))->isEnabled(), c.mediaFiles) << entry;
        EXPECT_EQ(w.findChild<QTabWidget *>(QStringLiteral("SSTab1"))->currentIndex(), 0);
        if (!c.stored) {
            // An empty store: the defaults, a stored 0 by 0 window at the minimum size.
            EXPECT_EQ(w.view().searchText(), QString());
            // With an empty store, the program starts with 10 connections.
            EXPECT_EQ(p.program->state().connectionCount, 10);
            w.show();
            // The window manager applies the size asynchronously, hence the wait.
            EXPECT_TRUE(QTest::qWaitFor([&w] { return w.frameGeometry().size() == QSize(534, 467); }));
        }
        // Choosing the other view switches the export entries with it.
        QTest::mouseClick(w.findChild<QRadioButton *>(QLatin1String(c.mediaFiles ? "optWeb" : "optFiles")), Qt::LeftButton);
        // Switching views also switches the export entry's enabled state.
        EXPECT_EQ(w.findChild<QAction *>(QStringLiteral("menuExport"))->isEnabled(), !c.mediaFiles);
    }
}

TEST(MainWindowLayout, ClosingDuringASearchStopsItAndSavesTheGeometryOfThatMoment)
{
    TestProgram first;
    // A single engine whose fake connection is never answered, so the search keeps running until
    // it is stopped.
    first.writeEngines({{QStringLiteral("Hanging Engine"), QStringLiteral("http://engine.test/?q=|"), 1}});
    // A second Program over the same files and dialogs. The test still reads its search's
    // connection through first.fake(0).
    Program program(first.environment(), first.dialogs);
    MainWindow w(program);
    w.show();
    w.move(140, 130);
    w.resize(720, 610);
    w.view().setSearchText(QStringLiteral("blue moon"));
    program.search().start();
    ASSERT_TRUE(waitUntil([&program] { return program.search().isRunning(); }));
    // Geometry and search text are captured just before closing so they can be compared with what
    // the close saved.
    const QRect atClose = w.frameGeometry();
    const QString searchText = w.view().searchText();

    w.close();
    // The close cancels the search at once: the panel reads "Cancelled." immediately and the
    // connection has seen a cancel, while the running flag clears later.
    EXPECT_EQ(w.view().panel1(), QStringLiteral("Cancelled."));
    EXPECT_GE(first.fake(0).cancelCount(), 1);
    EXPECT_TRUE(waitUntil([&program] { return !program.search().isRunning(); }));
    SettingsStore &store = program.store();
    // Stored values are pixels times 15. For example, a frame x of 140 would be stored as 2100.
    EXPECT_EQ(store.get("Left").toDouble(), atClose.x() * 15.0);
    EXPECT_EQ(store.get("Top").toDouble(), atClose.y() * 15.0);
    EXPECT_EQ(store.get("Width").toDouble(), atClose.width() * 15.0);
    EXPECT_EQ(store.get("Height").toDouble(), atClose.height() * 15.0);
    EXPECT_EQ(store.get("Search"), searchText);
}

TEST(MainWindowLayout, SiteLabelAndRetailerPanelsOpenTheirAddresses)
{
    TestWindow t;
    t.w.show();
    t.w.view().setSearchText(QStringLiteral("blue moon"));
    QTest::mouseClick(t.child("Picture1"), Qt::LeftButton);
    QTest::mouseClick(t.child("Picture3"), Qt::LeftButton);
    // picWeb opens nothing, which is why exactly three addresses are expected below.
    QTest::mouseClick(t.child("picWeb"), Qt::LeftButton); // decoration only

    // The label opens the site of that name, or nothing when it holds no address.
    t.p.program->siteList().append(QStringLiteral("Moon Music"), QStringLiteral("http://moon.example/"));
    // Neither the initial caption nor "No Website Available." names a listed site, so only the
    // third click opens an address.
    QTest::mouseClick(t.child("lblSite"), Qt::LeftButton); // the initial caption
    t.w.view().setSiteCaption(QStringLiteral("No Website Available."));
    QTest::mouseClick(t.child("lblSite"), Qt::LeftButton);
    t.w.view().setSiteCaption(QStringLiteral("Moon Music"));
    QTest::mouseClick(t.child("lblSite"), Qt::LeftButton);

    // Opening goes through the desktop asynchronously, so the test waits up to 2000 ms.
    ASSERT_TRUE(waitUntil([&t] { return t.p.desktop.opened.size() >= 3; }, 2000));
    // The expected order follows the clicks: the movie search built from the search text, the
    // music page, then the site named by the label.
    EXPECT_EQ(t.p.desktop.opened,
              (QStringList{QStringLiteral("http://" TUNETRAWL_MOVIE_HOST
                                          "/cgi-bin/search/nph-movie.exe?COBRAND=3G21&STRING=blue moon"),
                           QStringLiteral("http://" TUNETRAWL_MUSIC_HOST "/cgi-bin/tw/40797_0_main.txt"),
                           QStringLiteral("http://moon.example/")}));

    // No program for the address: the user is told.
    t.p.desktop.answer = ShellResult::NoApplication;
    // With the desktop answering NoApplication, the failure reaches the user as a dialog text.
    QTest::mouseClick(t.child("Picture3"), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&t] { return !t.p.dialogs.texts().isEmpty(); }, 2000));
    EXPECT_EQ(t.p.dialogs.texts(), QStringList{QStringLiteral("Error Executing Application or File Not Found.")});
}

} // namespace

namespace {
// A retrieval that holds until it is stopped, as a slow server's would.
class HeldJob final : public RetrievalJob
{
public:
    // Holds by default, so a job finishes only through stop().
    explicit HeldJob(AppState &app, bool hold = true) : m_app(app), m_hold(hold) {}
    void start() override
    {
        if (!m_hold)
            QTimer::singleShot(0, this, [this] { finish(0); });
    }
    void stop() override
    {
        // Sets the program's shared stop flag, then finishes on the next event loop turn.
        m_app.stopFlag = true;
        QTimer::singleShot(0, this, [this] { finish(0); });
    }

private:
    AppState &m_app;
    bool m_hold;
};
} // namespace

TEST(MainWindowLayout, ClosingDuringARetrievalStopsItAndSavesTheGeometryOfThatMoment)
{
    TestProgram first;
    Program::Environment env = first.environment();
    Program *running = nullptr;
    // running is captured by reference because the Program is built after this environment. It is
    // set before activate() asks for any job.
    env.makeRetrievalJob = [&running](RetrievalQueue::JobKind, QString) {
        RetrievalQueue::Job job;
        job.job = std::make_unique<HeldJob>(running->state());
        // Returns empty names, since this test looks only at stopping and saved geometry.
        job.names = [] { return FtpRetrievalState{}; };
        return job;
    };
    Program program(env, first.dialogs);
    running = &program;
    MainWindow w(program);
    w.show();
    w.move(150, 140);
    w.resize(700, 600);
    program.tree().append(QStringLiteral("Blue Moon"), QStringLiteral("http://files.test/blue_moon.mp3"));
    program.tree().setCurrentIndex(0);
    // With one entry that has an address and a current line, activate() starts a held retrieval
    // that runs until the close stops it.
    program.queue().activate();
    ASSERT_TRUE(waitUntil([&program] { return program.queue().isRunning(); }));
    const QRect atClose = w.frameGeometry();

    w.close();
    EXPECT_TRUE(waitUntil([&program] { return !program.queue().isRunning(); }));
    // Closing stops the held job and leaves "Cancelled." in the first panel.
    EXPECT_EQ(w.view().panel1(), QStringLiteral("Cancelled."));
    SettingsStore &store = program.store();
    EXPECT_EQ(store.get("Left").toDouble(), atClose.x() * 15.0);
    EXPECT_EQ(store.get("Width").toDouble(), atClose.width() * 15.0);
}

// The tree's view is frozen while a retrieval runs and must show the outcome afterwards.
TEST(MainWindowLayout, TheResultsTreeShowsARetrievalsOutcome)
{
    TestProgram first;
    Program::Environment env = first.environment();
    Program *running = nullptr;
    env.makeRetrievalJob = [&running](RetrievalQueue::JobKind, QString) {
        RetrievalQueue::Job job;
        // Not held: the job finishes with 0 on its own right after starting.
        job.job = std::make_unique<HeldJob>(running->state(), false);
        job.names = [] {
            FtpRetrievalState names;
            // The names the queue reads once the job ends.
            names.fileName = names.localName = QStringLiteral("blue_moon.mp3");
            return names;
        };
        return job;
    };
    Program program(env, first.dialogs);
    running = &program;
    MainWindow w(program);
    w.show();
    program.tree().append(QStringLiteral("Blue Moon"), QStringLiteral("http://files.test/blue_moon.mp3"));
    program.tree().setCurrentIndex(0);
    auto *view = w.findChild<QListView *>(QStringLiteral("lstTree"));
    QSignalSpy finished(&program.queue(), &RetrievalQueue::finished);
    program.queue().activate();
    // Waits up to 5000 ms for the queue's finished signal.
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_TRUE(view->updatesEnabled());
    // Updates to the view are back on, and the first row's text now carries a marker before the
    // caption.
    EXPECT_EQ(view->model()->index(0, 0).data().toString(), QString::fromUtf8("\u2713 Blue Moon"));
}
