#include "ui/directorypicker.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace tunetrawl;

namespace {

// Rows carry the bare folder names (the indentation is drawn), so typing a name's first
// letters finds it, and what a screen reader says is the name alone.
TEST(DirectoryPicker, RowsHoldBareNamesThatTypingFinds)
{
    QTemporaryDir dir;
    for (const char *sub : {"Albums", "Bootlegs", "Live"})
        ASSERT_TRUE(QDir(dir.path()).mkdir(QLatin1String(sub)));
    DirectoryPicker picker;
    ASSERT_TRUE(picker.setPath(dir.path()));
    picker.show();

    const QString opened = QDir(dir.path()).dirName();
    ASSERT_GE(picker.count(), 4);
    EXPECT_EQ(picker.item(picker.count() - 4)->text(), opened);
    EXPECT_EQ(picker.item(picker.count() - 3)->text(), QStringLiteral("Albums"));
    EXPECT_EQ(picker.item(picker.count() - 1)->text(), QStringLiteral("Live"));

    picker.setFocus();
    QTest::keyClicks(&picker, QStringLiteral("Bo"));
    EXPECT_EQ(picker.highlightedPath(), dir.filePath(QStringLiteral("Bootlegs")));
}

} // namespace
