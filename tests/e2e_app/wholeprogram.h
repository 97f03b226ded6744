#pragma once

#include "demoengine.h"
#include "support/testprogram.h"
#include "ui/mainwindow.h"

#include <QAbstractButton>
#include <QDialog>
#include <QListView>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>
#include <tuple>

namespace tunetrawl {

// The whole program in its main window, with real connections, its own application
// directory and settings file, against a demo engine of its own; driven with QTest's
// mouse and keys as a user would.
class WholeProgram : public ::testing::Test
{
protected:
    using Engines = QList<std::tuple<QString, QString, int>>;

    // Plenty for a loaded two-core machine; nothing waits this long when all is well.
    static constexpr int kLimitMs = 120000;

    void SetUp() override;
    void TearDown() override;

    // The maker's server and the two demo engines that find the most, all checked.
    Engines demoEngines() const;
    // Starts the program on this engine list (written to its application directory)
    // and shows its window.
    void openWindow(const Engines &engines);
    // Closes the window as the user would, then starts a second program and window on
    // the same files.
    void restart();

    template <typename T>
    T *child(const char *name) const
    {
        T *found = window->findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QListView *treeView() const { return child<QListView>("lstTree"); }
    QString panel1() const;

    // Types into the search box and presses Enter; waits until the run has ended.
    void searchFor(const QString &text);
    // Chooses a media type in the setup dialog, opened from its tab as a user does.
    void chooseMediaType(const char *control);
    // Turns the setup option "Find every link on the page" on or off, as a user does.
    void setFindEveryLink(bool on);
    // The tree row whose link is this, or -1.
    int rowOf(const QString &link) const;
    // What the view shows on a row, and its hover text.
    static QString shown(QListView *view, int row);
    static QString hint(QListView *view, int row);
    void doubleClickRow(QListView *view, int row);
    void clickRow(QListView *view, int row, Qt::KeyboardModifiers modifiers = {});
    bool waitForRetrievals();
    QDialog *openFileTypes();
    void clickInSetup(QDialog *cfg, QAbstractButton *option);

    QString destDir() const { return program().state().destDir; }
    Program &program() const { return *test->program; }

    DemoEngine engine;
    std::unique_ptr<TestProgram> test;
    std::unique_ptr<MainWindow> window;
};

} // namespace tunetrawl
