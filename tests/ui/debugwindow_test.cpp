/*
 * Tests the debug window, which shows the latest page text cut to 23000 characters and sizes its
 * text box from the window frame. It also tests the switch that creates, feeds and forgets that
 * window as a MainView's debug flag and debug text change. The switch tests touch only the view's
 * setters and read back what the window holds.
 */
#include "ui/debugswitch.h"
#include "ui/debugwindow.h"

#include "platform/mainview.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using namespace tunetrawl;

namespace {

void runDeferredDeletes()
{
    // Deferred deletions normally run only inside an event loop. Sending them here makes closed
    // windows disappear at once, so QPointer and window() checks see the result.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(DebugWindow, ShowsThePageTextReplacedAndLimited)
{
    DebugWindow w;
    EXPECT_EQ(w.objectName(), QStringLiteral("frmDebug"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Debug Window"));
    auto *box = w.findChild<QPlainTextEdit *>(QStringLiteral("txtDebug"));
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->accessibleName().isEmpty());

    w.setPageText(QStringLiteral("<a href=one>"));
    w.setPageText(QStringLiteral("<a href=two>"));
    // Each call replaces the text rather than appending to it.
    EXPECT_EQ(w.text(), QStringLiteral("<a href=two>"));

    const QString exact(23000, QLatin1Char('x'));
    w.setPageText(exact);
    EXPECT_EQ(w.text(), exact);
    w.setPageText(QString(23000, QLatin1Char('y')) + QLatin1Char('z'));
    // Exactly 23000 characters are kept whole. With 23001 the trailing 'z' is dropped, so the
    // window keeps the first 23000 characters.
    EXPECT_EQ(w.text(), QString(23000, QLatin1Char('y')));
}

TEST(DebugWindow, TheTextBoxFollowsTheWindowUnlessMinimized)
{
    DebugWindow w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto *box = w.findChild<QPlainTextEdit *>(QStringLiteral("txtDebug"));
    w.resize(500, 300);
    const QSize outer = w.frameGeometry().size();
    // For an outer frame W by H, the text box sits at the window's origin and measures W-10 by
    // H-26.
    EXPECT_EQ(box->geometry(), QRect(0, 0, outer.width() - 10, outer.height() - 26));

    w.showMinimized();
    const QRect before = box->geometry();
    w.resize(600, 400);
    // While the window is minimized, a resize must not move or size the text box.
    EXPECT_EQ(box->geometry(), before);
}

class DebugSwitchTest : public ::testing::Test
{
protected:
    // The marker for a missing window keeps "no window" distinct from "a window with empty text"
    // in the comparisons.
    QString shown() const { return debug.window() ? debug.window()->text() : QStringLiteral("<no window>"); }

    MainView view;
    QWidget mainWindow;
    // Members are built in declaration order, so view and mainWindow must stay above debug, which
    // binds to both.
    DebugSwitch debug{view, &mainWindow};
};

TEST_F(DebugSwitchTest, TurningOnShowsAWindowThatGetsEveryPageText)
{
    EXPECT_EQ(debug.window(), nullptr);
    view.setDebugOn(true);
    ASSERT_NE(debug.window(), nullptr);
    EXPECT_TRUE(debug.window()->isVisible());
    // A freshly created window shows nothing until the next debug text arrives.
    EXPECT_EQ(shown(), QString());

    view.setDebugText(QStringLiteral("first chunk"));
    EXPECT_EQ(shown(), QStringLiteral("first chunk"));
    view.setPanel1(QStringLiteral("Receiving")); // other changes leave the text alone
    view.setDebugText(QStringLiteral("rest"));
    EXPECT_EQ(shown(), QStringLiteral("rest"));
}

TEST_F(DebugSwitchTest, TurningOffKeepsTheWindowButStopsUpdates)
{
    view.setDebugOn(true);
    view.setDebugText(QStringLiteral("page"));
    QPointer<DebugWindow> first = debug.window();

    view.setDebugOn(false);
    view.setDebugText(QStringLiteral("not for the window"));
    EXPECT_EQ(debug.window(), first.data());
    EXPECT_TRUE(first->isVisible());
    // With the switch off, the window stays visible with the last text it received.
    EXPECT_EQ(shown(), QStringLiteral("page"));

    view.setDebugOn(true);
    // Turning the switch back on reuses the kept window instead of making another.
    EXPECT_EQ(debug.window(), first.data()) << "the same window";
    view.setDebugText(QStringLiteral("next"));
    EXPECT_EQ(shown(), QStringLiteral("next"));
}

TEST_F(DebugSwitchTest, ClosingTurnsTheSwitchOffAndANewWindowStartsEmpty)
{
    view.setDebugOn(true);
    view.setDebugText(QStringLiteral("page"));
    QPointer<DebugWindow> first = debug.window();
    first->close();
    runDeferredDeletes();
    // Closing the window clears the view's debug flag, and the switch forgets the deleted window.
    EXPECT_FALSE(view.debugOn());
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(debug.window(), nullptr);

    view.setDebugOn(true);
    ASSERT_NE(debug.window(), nullptr);
    EXPECT_EQ(shown(), QString());
    // The same text as before still reaches the new window.
    view.setDebugText(QStringLiteral("page"));
    EXPECT_EQ(shown(), QStringLiteral("page"));
}

} // namespace
