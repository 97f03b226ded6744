#include "wholeprogram.h"

#include "platform/itemlist.h"
#include "retrieval/retrievalqueue.h"
#include "search/searchrun.h"
#include "support/httptestserver.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QToolButton>
#include <QtTest/QTest>

// Readable failure messages.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

using namespace tunetrawl;

namespace {

const QChar kMarker(3);

QString treeDump(const ItemList &list)
{
    QString out;
    for (int i = 0; i < list.count(); ++i)
        out += QString::number(i) + u' ' + list.caption(i) + QStringLiteral(" | ") + list.text2(i) + u'\n';
    return out;
}

QStringList captions(const ItemList &list)
{
    QStringList out;
    for (int i = 0; i < list.count(); ++i)
        out << list.caption(i);
    return out;
}

// Media links in one view, the maker's web sites in the other, as the user sees them.
TEST_F(WholeProgram, SearchInBothViews)
{
    openWindow(demoEngines());
    searchFor(QStringLiteral("blue moon"));
    ItemList &tree = program().tree();
    const QString base = engine.httpBase();
    SCOPED_TRACE(treeDump(tree).toStdString());

    const int http = rowOf(base + QStringLiteral("/media/blue_moon.mp3"));
    ASSERT_GE(http, 0);
    EXPECT_EQ(shown(treeView(), http), QStringLiteral("Blue Moon"));
    EXPECT_GE(rowOf(QStringLiteral("ftp://127.0.0.1:%1/pub/blue_moon_remix.mp3")
                        .arg(engine.value(QStringLiteral("FTP_PORT")))), 0);
    EXPECT_GE(tree.count(), 8);
    for (int i = 0; i < tree.count(); ++i)
        EXPECT_TRUE(tree.text2(i).endsWith(QLatin1String(".mp3"))) << tree.text2(i).toStdString();
    EXPECT_EQ(child<QGroupBox>("frameElements")->title(),
              QStringLiteral("Search Results (%1)").arg(tree.count()));
    EXPECT_EQ(child<QComboBox>("comboSearch")->currentText(), QStringLiteral("blue+moon"));
    EXPECT_TRUE(treeView()->isVisible());
    EXPECT_EQ(test->dialogs.texts(), QStringList());

    QTest::mouseClick(child<QRadioButton>("optWeb"), Qt::LeftButton);
    searchFor(QStringLiteral("blue moon"));
    SCOPED_TRACE(treeDump(tree).toStdString());
    EXPECT_GE(tree.count(), 3);
    for (int i = 0; i < tree.count(); ++i)
        EXPECT_TRUE(tree.text2(i).startsWith(base + QStringLiteral("/sites/"))) << tree.text2(i).toStdString();
    EXPECT_TRUE(captions(tree).join(u'\n').contains(QStringLiteral("Blue Moon Fan Club")));
    EXPECT_EQ(test->dialogs.texts(), QStringList());
}

// A page written like today's result pages: the literal scanner takes the anchor-like
// text in scripts and comments and misses most results; "Find every link on the page"
// lists exactly the media links a browser would follow.
TEST_F(WholeProgram, FindEveryLinkOnAModernPage)
{
    const QString base = engine.httpBase();
    openWindow({{QStringLiteral("Demo Modern Results"), base + QStringLiteral("/modern?query=|"), 1}});
    ItemList &tree = program().tree();

    searchFor(QStringLiteral("blue moon"));
    SCOPED_TRACE(treeDump(tree).toStdString());
    EXPECT_TRUE(treeDump(tree).contains(QStringLiteral("decoy")));
    EXPECT_LT(rowOf(base + QStringLiteral("/media/blue_moon.mp3")), 0);

    setFindEveryLink(true);
    searchFor(QStringLiteral("blue moon"));
    SCOPED_TRACE(treeDump(tree).toStdString());
    const QStringList expected{base + QStringLiteral("/media/blue_moon.mp3"),
                               base + QStringLiteral("/media/moon_rock&roll.mp3"),
                               base + QStringLiteral("/media/blue moon (live).mp3"),
                               base + QStringLiteral("/media/moonlight_blues.mp3")};
    for (const QString &link : expected)
        EXPECT_GE(rowOf(link), 0) << link.toStdString();
    EXPECT_EQ(tree.count(), expected.size());
    EXPECT_EQ(test->dialogs.texts(), QStringList());
}

// Double-clicks fetch over HTTP, anonymous FTP and FTP with a login; the files land in
// the destination and the files list, the FTP servers among the verified sites and every
// link in the GetRight list. After a restart the sites and the search text are back.
TEST_F(WholeProgram, RetrievalsOverHttpAndFtpSurviveARestart)
{
    openWindow(demoEngines());
    searchFor(QStringLiteral("blue moon"));
    ItemList &tree = program().tree();
    SCOPED_TRACE(treeDump(tree).toStdString());
    const QString httpLink = engine.httpBase() + QStringLiteral("/media/blue_moon.mp3");
    const QString ftpLink = QStringLiteral("ftp://127.0.0.1:%1/pub/blue moon (live).mp3")
                                .arg(engine.value(QStringLiteral("FTP_PORT")));
    const QString loginLink = QStringLiteral("ftp://listener:bluemoon@127.0.0.1:%1/moonlight_blues.mp3")
                                  .arg(engine.value(QStringLiteral("FTP_USER_PORT")));
    auto *files = child<QListView>("lstFiles");
    auto *sites = child<QListView>("lstSites");

    const struct
    {
        QString link, file, filesCaption;
    } cases[] = {
        {httpLink, QStringLiteral("blue_moon.mp3"), QStringLiteral("Files (1)")},
        {ftpLink, QStringLiteral("blue moon (live).mp3"), QStringLiteral("Files Downloaded (2)")},
        {loginLink, QStringLiteral("moonlight_blues.mp3"), QStringLiteral("Files Downloaded (3)")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.link.toStdString());
        const int row = rowOf(c.link);
        ASSERT_GE(row, 0);
        doubleClickRow(treeView(), row);
        ASSERT_TRUE(waitForRetrievals());
        EXPECT_GT(QFileInfo(destDir() + c.file).size(), 5000);
        EXPECT_TRUE(tree.caption(row).startsWith(QString(kMarker) + u'3'));
        EXPECT_EQ(hint(treeView(), row), QStringLiteral("Retrieved"));
        EXPECT_EQ(shown(files, files->model()->rowCount() - 1), c.file);
        EXPECT_EQ(child<QGroupBox>("frameFiles")->title(), c.filesCaption);
    }
    EXPECT_EQ(test->dialogs.texts(), QStringList());
    EXPECT_FALSE(QFileInfo::exists(destDir() + QStringLiteral("blue_moon.mp3.part")));

    // Both FTP servers were verified; the one with a login keeps it.
    ASSERT_EQ(sites->model()->rowCount(), 2);
    QStringList shownSites;
    for (int i = 0; i < 2; ++i)
        shownSites << shown(sites, i);
    SCOPED_TRACE(shownSites.join(u'\n').toStdString());
    EXPECT_TRUE(shownSites.join(u'\n').contains(QStringLiteral("listener:bluemoon@127.0.0.1:")
                                                + engine.value(QStringLiteral("FTP_USER_PORT"))));
    EXPECT_TRUE(shownSites.join(u'\n').contains(QStringLiteral("127.0.0.1:") + engine.value(QStringLiteral("FTP_PORT"))));

    QFile grx(test->appDir() + QStringLiteral("TuneTrawl.grx"));
    ASSERT_TRUE(grx.open(QIODevice::ReadOnly));
    const QString list = QString::fromUtf8(grx.readAll());
    for (const auto &c : cases)
        EXPECT_TRUE(list.contains(QStringLiteral("URL: ") + c.link + QStringLiteral("\r\n"))) << list.toStdString();
    grx.close();

    restart();
    EXPECT_TRUE(QFileInfo::exists(test->appDir() + QStringLiteral("TuneTrawl.fav")));
    EXPECT_EQ(QSettings(test->settingsFile(), QSettings::IniFormat).value(QStringLiteral("Settings/Search")),
              QStringLiteral("blue+moon"));
    sites = child<QListView>("lstSites");
    ASSERT_EQ(sites->model()->rowCount(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(shown(sites, i), shownSites.at(i));
    EXPECT_EQ(child<QComboBox>("comboSearch")->currentText(), QStringLiteral("blue+moon"));
    // A list left by the earlier run is not offered again.
    EXPECT_FALSE(QFileInfo::exists(test->appDir() + QStringLiteral("TuneTrawl.grx")));
}

// F2 fetches the selected items, over HTTP and FTP, and clears their selection.
TEST_F(WholeProgram, F2RetrievesTheSelectedItems)
{
    openWindow(demoEngines());
    searchFor(QStringLiteral("blue moon"));
    ItemList &tree = program().tree();
    SCOPED_TRACE(treeDump(tree).toStdString());
    const QString base = engine.httpBase();
    const struct
    {
        QString link, file;
    } wanted[] = {
        {base + QStringLiteral("/media/blue_moon.mp3"), QStringLiteral("blue_moon.mp3")},
        {QStringLiteral("ftp://127.0.0.1:%1/pub/blue moon (live).mp3").arg(engine.value(QStringLiteral("FTP_PORT"))),
         QStringLiteral("blue moon (live).mp3")},
        {base + QStringLiteral("/media/blue_moon_acoustic.mp3"), QStringLiteral("blue_moon_acoustic.mp3")},
    };
    for (const auto &w : wanted) {
        const int row = rowOf(w.link);
        ASSERT_GE(row, 0) << w.link.toStdString();
        clickRow(treeView(), row, &w == wanted ? Qt::NoModifier : Qt::ControlModifier);
    }
    ASSERT_EQ(tree.selectedCount(), 3);

    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(treeView(), Qt::Key_F2);
    ASSERT_TRUE(program().queue().isRunning());
    ASSERT_TRUE(waitForRetrievals());

    auto *files = child<QListView>("lstFiles");
    QStringList listed;
    for (int i = 0; i < files->model()->rowCount(); ++i)
        listed << shown(files, i);
    for (const auto &w : wanted) {
        SCOPED_TRACE(w.link.toStdString());
        EXPECT_GT(QFileInfo(destDir() + w.file).size(), 5000);
        EXPECT_TRUE(listed.contains(w.file));
        EXPECT_EQ(hint(treeView(), rowOf(w.link)), QStringLiteral("Retrieved"));
    }
    EXPECT_EQ(listed.size(), 3);
    EXPECT_EQ(tree.selectedCount(), 0);
    EXPECT_EQ(panel1(), QStringLiteral("Done"));
    EXPECT_EQ(test->dialogs.texts(), QStringList());
}

// A server that answers every login as full: its item and its verified site carry the
// busy marker, and nothing lands on disk.
TEST_F(WholeProgram, BusyServerIsMarkedAndRecorded)
{
    openWindow(demoEngines());
    chooseMediaType("chkMIDI");
    searchFor(QStringLiteral("blue moon"));
    ItemList &tree = program().tree();
    SCOPED_TRACE(treeDump(tree).toStdString());
    const QString busyPort = engine.value(QStringLiteral("FTP_BUSY_PORT"));
    const int row = rowOf(QStringLiteral("ftp://127.0.0.1:%1/pub/blue_moon.mid").arg(busyPort));
    ASSERT_GE(row, 0);
    doubleClickRow(treeView(), row);
    ASSERT_TRUE(waitForRetrievals());

    EXPECT_TRUE(tree.caption(row).startsWith(QString(kMarker) + u'1'));
    EXPECT_EQ(hint(treeView(), row), QStringLiteral("Server busy: try again later"));
    EXPECT_FALSE(QFileInfo::exists(destDir() + QStringLiteral("blue_moon.mid")));
    EXPECT_EQ(program().files().count(), 0);
    // Busy is not broken: the server's other items stay available.
    for (int i = 0; i < tree.count(); ++i) {
        if (i == row)
            continue;
        EXPECT_FALSE(tree.caption(i).startsWith(kMarker)) << tree.caption(i).toStdString();
    }

    const ItemList &sites = program().sites();
    ASSERT_EQ(sites.count(), 1);
    EXPECT_TRUE(sites.caption(0).startsWith(QString(kMarker) + u'1'));
    EXPECT_TRUE(sites.caption(0).endsWith(QStringLiteral("@127.0.0.1:") + busyPort));
    EXPECT_EQ(hint(child<QListView>("lstSites"), 0), QStringLiteral("Server busy: try again later"));
}

// Stop while an engine keeps the run waiting: what arrived stays, nothing more is asked,
// and no message comes up.
TEST_F(WholeProgram, StopDuringASearch)
{
    HttpTestServer silent;
    HttpTestServer::Response never;
    never.kind = HttpTestServer::Response::Kind::Silent;
    silent.setResponse("/search", never);
    openWindow({{QStringLiteral("Demo Engine One"), engine.httpBase() + QStringLiteral("/engine1?q=|"), 1},
                {QStringLiteral("Silent Engine"), silent.url(QStringLiteral("/search?q=|")), 1}});
    QStringList panel1Texts;
    QObject::connect(&program().view(), &MainView::changed, window.get(), [&] {
        if (panel1Texts.isEmpty() || panel1Texts.last() != program().view().panel1())
            panel1Texts << program().view().panel1();
    });

    auto *combo = child<QComboBox>("comboSearch");
    combo->setFocus();
    QTest::keyClicks(combo, QStringLiteral("blue moon"));
    QTest::keyClick(combo, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return program().tree().count() > 0 && silent.requestCount() == 1; },
                                kLimitMs));
    ASSERT_TRUE(program().search().isRunning());
    auto *stop = child<QToolButton>("cmdStopB");
    // The window redraws at a steady rate during a search: the Stop button shows soon.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stop->isVisible(); }, kLimitMs));
    EXPECT_FALSE(combo->isEnabled());
    QTest::mouseClick(stop, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !program().search().isRunning(); }, kLimitMs));

    SCOPED_TRACE(panel1Texts.join(u'|').toStdString());
    EXPECT_TRUE(panel1Texts.contains(QStringLiteral("Cancelled.")));
    EXPECT_EQ(panel1(), QStringLiteral("Done"));
    EXPECT_EQ(test->dialogs.texts(), QStringList());
    EXPECT_GT(program().tree().count(), 0);
    EXPECT_TRUE(treeView()->isVisible());
    EXPECT_TRUE(child<QToolButton>("cmdSearch")->isVisible());
    EXPECT_FALSE(stop->isVisible());
    EXPECT_TRUE(combo->isEnabled());
    EXPECT_EQ(silent.requestCount(), 1);
}

// "Find" with FIND ALL on selects every result whose caption holds the text.
TEST_F(WholeProgram, FindSelectsTheMatchingResults)
{
    openWindow(demoEngines());
    searchFor(QStringLiteral("blue moon"));
    ItemList &tree = program().tree();
    SCOPED_TRACE(treeDump(tree).toStdString());
    QList<int> expected;
    for (int i = 0; i < tree.count(); ++i)
        if (tree.caption(i).contains(QStringLiteral("acoustic"), Qt::CaseInsensitive))
            expected << i;
    ASSERT_FALSE(expected.isEmpty());

    child<QAction>("menuFind")->trigger();
    QDialog *find = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        find = window->findChild<QDialog *>(QStringLiteral("frmFind"));
        return find && find->isVisible();
    }, kLimitMs));
    QTest::keyClicks(find->findChild<QLineEdit *>(QStringLiteral("txtSearch")), QStringLiteral("ACOUSTIC"));
    QTest::mouseClick(find->findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);

    QList<int> selected;
    for (const QModelIndex &index : treeView()->selectionModel()->selectedRows())
        selected << index.row();
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, expected);
    EXPECT_EQ(test->dialogs.texts(), QStringList());
}

} // namespace
