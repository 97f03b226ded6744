/*
 * Exercises SettingsStore directly on a file in a temporary directory. The tests cover defaults
 * for absent keys, values kept across reopening under a Settings section, owner-only permissions,
 * batched writes, hand-edited text and recovery after a failed save. Each test gets its own
 * directory, so no file is shared between tests.
 */
#include "platform/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tunetrawl;

namespace {

// Reads the file's permission bits through stat, masked to the nine rwx bits so the result
// compares directly with 0600. It returns -1 when stat fails, as for a missing file.
int modeBits(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

class SettingsStoreTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // The file sits in a subdirectory that does not exist yet, so the first save has to create it.
    QString path() const { return dir.filePath(QStringLiteral("sub/TuneTrawl!.ini")); }
};

} // namespace

TEST_F(SettingsStoreTest, AbsentKeyGivesDefaultAndSavedValueSurvivesReopening)
{
    {
        SettingsStore store(path());
        EXPECT_EQ(store.get("Top", QStringLiteral("1000")), "1000");
        EXPECT_EQ(store.get("Search"), "");
        EXPECT_TRUE(store.save("Search", QStringLiteral("blue moon, live")));
        EXPECT_TRUE(store.save("Top", QStringLiteral("2.5")));
        EXPECT_EQ(store.get("Top", QStringLiteral("1000")), "2.5");
    }
    SettingsStore again(path());
    EXPECT_EQ(again.get("Search"), "blue moon, live");
    EXPECT_EQ(again.get("Top"), "2.5");

    // Kept under the section "Settings".
    QSettings raw(path(), QSettings::IniFormat);
    EXPECT_EQ(raw.value(QStringLiteral("Settings/Top")).toString(), "2.5");
}

TEST_F(SettingsStoreTest, FileIsReadableByItsOwnerOnly)
{
    SettingsStore store(path());
    store.save("Conn", QStringLiteral("10"));
    EXPECT_EQ(modeBits(path()), 0600);
    // Also after the file was opened up and written again.
    QFile::setPermissions(path(), QFile::permissions(path()) | QFileDevice::ReadOther);
    store.save("Conn", QStringLiteral("11"));
    EXPECT_EQ(modeBits(path()), 0600);
}

TEST_F(SettingsStoreTest, BatchWritesTheFileOnceAtItsEnd)
{
    SettingsStore store(path());
    {
        SettingsStore::Batch batch(store);
        store.save("Search", QStringLiteral("abba"));
        // While the Batch lives, save changes only the value held in memory: get already returns
        // it, but the file does not exist yet. The file is written when the Batch is destroyed.
        EXPECT_FALSE(QFile::exists(path()));
        EXPECT_EQ(store.get("Search"), "abba");
    }
    EXPECT_EQ(SettingsStore(path()).get("Search"), "abba");
}

TEST_F(SettingsStoreTest, HandEditedListValueReadsAsTyped)
{
    QFile f(dir.filePath(QStringLiteral("edited.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Settings]\nSearch=a,b\n");
    f.close();
    // QSettings would read an unquoted a,b as a list, yet get must give back the text exactly as
    // typed.
    EXPECT_EQ(SettingsStore(f.fileName()).get("Search"), "a,b");
}

TEST_F(SettingsStoreTest, FailingSaveReportsWhyAndRecoversOnceWritable)
{
    // The path's parent is a file, so the store cannot be written (also as root).
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SettingsStore store(dir.filePath(QStringLiteral("blocker/TuneTrawl!.ini")));
    // save reports failure through its result and keeps a reason in lastError. Once the directory
    // exists, the same store object saves again and clears the reason.
    EXPECT_FALSE(store.save("Conn", QStringLiteral("10")));
    EXPECT_FALSE(store.lastError().isEmpty());

    ASSERT_TRUE(blocker.remove());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("blocker")));
    EXPECT_TRUE(store.save("Conn", QStringLiteral("11")));
    EXPECT_TRUE(store.lastError().isEmpty()) << store.lastError().toStdString();
    EXPECT_EQ(SettingsStore(store.fileName()).get("Conn"), QStringLiteral("11"));
}
