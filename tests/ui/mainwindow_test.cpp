/*
 * Checks the main window's fixed surface and its links to the view model: its caption, object
 * names, tabs and status panels, the caption and shortcut of each listed menu action, and how
 * setters on view() show, hide, relabel or disable controls. Each test builds a TestWindow, whose
 * MainWindow is built on the TestProgram created just before it. Other tests check that a shrunken
 * window grows back to a minimum, and that choosing Setup Options hides the window behind the
 * modal configure dialog and then returns to the Search tab. One test checks that geometry and
 * search text written by one window are read back by a new Program on the same environment.
 */
#include "support/testprogram.h"
#include "ui/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QtTest/QTest>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

using namespace tunetrawl;

namespace {

// A window whose settings and files live in a temporary directory.
struct TestWindow
{
    TestProgram p;
    // Members are initialised in declaration order, so p and its program already exist when the
    // window takes a reference to *p.program.
    MainWindow w{*p.program};
};

// Finds an action by object name anywhere under the window, and returns null when no action has
// that name.
QAction *findAction(MainWindow &w, const char *name)
{
    return w.findChild<QAction *>(QLatin1String(name));
}

TEST(MainWindow, CaptionTabsAndStatusBar)
{
    TestWindow t;
    MainWindow &w = t.w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("TuneTrawl! v2.1"));
    EXPECT_EQ(w.objectName(), QStringLiteral("frmMain"));

    auto *tabs = w.findChild<QTabWidget *>(QStringLiteral("SSTab1"));
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Search"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Setup Options"));

    ASSERT_NE(w.findChild<QStatusBar *>(QStringLiteral("statbar")), nullptr);
    auto *panel1 = w.findChild<QLabel *>(QStringLiteral("panel1"));
    auto *panel2 = w.findChild<QLabel *>(QStringLiteral("panel2"));
    ASSERT_NE(panel1, nullptr);
    ASSERT_NE(panel2, nullptr);
    // The labels are read back with no event processing in between, so the view's setters must
    // reach them at once.
    w.view().setPanel1(QStringLiteral("Done"));
    w.view().setPanel2(QStringLiteral("Receiving 10 Bytes"));
    EXPECT_EQ(panel1->text(), QStringLiteral("Done"));
    EXPECT_EQ(panel2->text(), QStringLiteral("Receiving 10 Bytes"));
}

TEST(MainWindow, MenusCarryTheirCaptionsAndShortcuts)
{
    struct Entry
    {
        const char *name;
        const char *caption;
        QKeySequence shortcut;
    };
    // Each row pairs an action's object name with its expected text and shortcut. The ampersand
    // marks the mnemonic, and an empty {} shortcut means the action must have none.
    const Entry entries[] = {
        {"menuStart", "&Search", {}},
        {"menuExit", "E&xit", QKeySequence(Qt::CTRL | Qt::Key_X)},
        {"menuFind", "&Find", QKeySequence(Qt::CTRL | Qt::Key_F)},
        {"menuFindNext", "Find &Next", QKeySequence(Qt::Key_F3)},
        {"menuSelectAll", "Select &All", QKeySequence(Qt::CTRL | Qt::Key_A)},
        {"menuDeselect", "&Deselect All", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"menuDownloadAll", "Retrieve &Selected Items", QKeySequence(Qt::Key_F2)},
        {"menuExport", "Export to &GetRight", {}},
        {"menuExportSel", "Export Selected &Items to GetRight", {}},
        {"menuDebug", "Debug &Window", {}},
        {"menuAbout", "&About", {}},
    };
    TestWindow t;
    MainWindow &w = t.w;
    for (const Entry &e : entries) {
        // SCOPED_TRACE tags each failure with the action's name. An ASSERT_NE failure inside the
        // loop ends the whole test at the first missing action.
        SCOPED_TRACE(e.name);
        QAction *a = findAction(w, e.name);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), QString::fromLatin1(e.caption));
        EXPECT_EQ(a->shortcut(), e.shortcut);
    }
    EXPECT_TRUE(findAction(w, "menuDebug")->isCheckable());
    EXPECT_EQ(findAction(w, "menuAbout")->menu(), nullptr); // acts at once

    QStringList tops;
    for (QAction *a : w.menuBar()->actions())
        tops << a->text();
    EXPECT_EQ(tops, (QStringList{"&File", "&Edit", "&Retrieve", "&About"}));
}

TEST(MainWindow, ViewModelDrivesButtonsAndRetrieveMenu)
{
    TestWindow t;
    MainWindow &w = t.w;
    // The window is shown because isVisible() reports false for every child of a hidden window,
    // which would hide the difference between the two buttons.
    w.show();
    auto *search = w.findChild<QWidget *>(QStringLiteral("cmdSearch"));
    auto *stop = w.findChild<QWidget *>(QStringLiteral("cmdStopB"));
    auto *lblDo = w.findChild<QLabel *>(QStringLiteral("lblDo"));
    ASSERT_TRUE(search && stop && lblDo);
    EXPECT_TRUE(search->isVisible());
    EXPECT_FALSE(stop->isVisible());

    w.view().setSearchButtonVisible(false);
    w.view().setStopButtonVisible(true);
    w.view().setDoCaption(QStringLiteral("Stop"));
    w.view().setDownloadMenuEnabled(false);
    EXPECT_FALSE(search->isVisible());
    EXPECT_TRUE(stop->isVisible());
    EXPECT_EQ(lblDo->text(), QStringLiteral("Stop"));
    auto *menu = w.findChild<QMenu *>(QStringLiteral("menuDownload"));
    ASSERT_NE(menu, nullptr);
    // The menu's enabled state is read through menuAction(), which is the entry the menu bar
    // shows.
    EXPECT_FALSE(menu->menuAction()->isEnabled());

    // The web-sites view disables the two export entries.
    w.view().setViewOption(MainView::ViewOption::Websites);
    EXPECT_FALSE(findAction(w, "menuExport")->isEnabled());
    EXPECT_FALSE(findAction(w, "menuExportSel")->isEnabled());
    // Switching back to MediaFiles re-enables the export entries; only menuExport is checked
    // again.
    w.view().setViewOption(MainView::ViewOption::MediaFiles);
    EXPECT_TRUE(findAction(w, "menuExport")->isEnabled());
}

TEST(MainWindow, TooSmallWindowGrowsToTheMinimum)
{
    TestWindow t;
    MainWindow &w = t.w;
    w.show();
    w.resize(10, 10);
    // The frame size is checked only after applyLayout has run on the 10 by 10 window.
    w.applyLayout();
    // 8000 by 7000 twips outer size
    EXPECT_GE(w.frameGeometry().width() * 15, 8000);
    EXPECT_GE(w.frameGeometry().height() * 15, 7000);
}

} // namespace

namespace {

TEST(MainWindow, SetupOptionsTabHidesTheWindowWhileTheDialogIsOpen)
{
    TestWindow t;
    t.w.show();
    auto *tabs = t.w.findChild<QTabWidget *>(QStringLiteral("SSTab1"));
    // Choosing the second tab opens the configure dialog modally. It may come up only after later
    // events, so the test polls for the active modal widget.
    tabs->setCurrentIndex(1);
    QWidget *modal = nullptr;
    // The lambda keeps the widget it finds, so the test can check its name and close it
    // afterwards.
    ASSERT_TRUE(QTest::qWaitFor([&modal] { return (modal = QApplication::activeModalWidget()); }));
    EXPECT_EQ(modal->objectName(), QStringLiteral("frmCfg"));
    EXPECT_FALSE(t.w.isVisible());
    // Closing the dialog must bring the window back. The tab must then be back at Search (index
    // 0), which is checked after the window is visible again.
    modal->close();
    EXPECT_TRUE(QTest::qWaitFor([&t] { return t.w.isVisible(); }));
    EXPECT_EQ(tabs->currentIndex(), 0);
}

TEST(MainWindow, GeometryAndSearchTextSurviveARestart)
{
    // The environment of this first program is reused below, so the second Program reads what the
    // first window wrote.
    TestProgram first;
    QRect saved;
    {
        MainWindow w(*first.program);
        w.show();
        w.move(150, 120);
        w.resize(700, 560);
        w.view().setSearchText(QStringLiteral("blue moon"));
        saved = w.frameGeometry();
        // The window is closed and then destroyed at the end of the block, before the second
        // Program is built on the same environment.
        w.close();
    }
    Program program(first.environment(), first.dialogs);
    MainWindow again(program);
    again.show();
    // A short wait lets the restored window settle before its frame geometry, which includes the
    // window frame, is compared.
    QTest::qWait(50);
    EXPECT_EQ(again.frameGeometry(), saved);
    EXPECT_EQ(again.view().searchText(), QStringLiteral("blue moon"));
}

} // namespace
