/*
 * Checks how LocalFile::forLink turns a link's file name into a name and path under a destination
 * directory, and how `accept` promotes the part file. Valid percent escapes are decoded, and
 * incomplete or invalid ones are kept as they are. Names that decode to empty, "." or "..", or
 * that contain a slash or a control character, are refused. `accept` renames the part file onto
 * the final name only when that name is free.
 */
#include "retrieval/localfile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tunetrawl;

namespace {

TEST(LocalFile, DecodesTheNameAndRefusesNamesThatLeaveTheDirectory)
{
    struct Case
    {
        const char *linkName;
        const char *localName; // nullptr: refused
    };
    // "%41%zz" decodes only the valid escape, giving "A%zz"; "end%4" and "100%.mp3" keep their
    // stray percent signs. "%2E" decodes to "." and is refused. Bytes 00, 0D, 0A, 09 and 7F are
    // refused; a backslash is kept.
    const Case cases[] = {
        {"song.mp3", "song.mp3"},
        {"my%20song.mp3", "my song.mp3"},
        {"100%.mp3", "100%.mp3"},
        {"caf%C3%A9.mp3", "caf\xC3\xA9.mp3"},
        {"back\\slash.mp3", "back\\slash.mp3"},
        {"", nullptr},
        {".", nullptr},
        {"..", nullptr},
        {"%2e%2E", nullptr},
        {"end%4", "end%4"},
        {"%41%zz", "A%zz"},
        {"%2E", nullptr},
        {"..%2Fetc%2Fpasswd", nullptr},
        {"a%2fb.mp3", nullptr},
        {"a%00b.mp3", nullptr},
        {"a%0D%0Ab.mp3", nullptr},
        {"tab%09.mp3", nullptr},
        {"del%7F.mp3", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.linkName);
        const auto local = LocalFile::forLink(QStringLiteral("/dest/"), QString::fromUtf8(c.linkName));
        if (!c.localName) {
            EXPECT_FALSE(local.has_value());
            continue;
        }
        ASSERT_TRUE(local.has_value());
        EXPECT_EQ(local->name(), QString::fromUtf8(c.localName));
        EXPECT_EQ(local->path(), QStringLiteral("/dest/") + QString::fromUtf8(c.localName));
        // Every accepted name has its part path as the full path plus ".part".
        EXPECT_EQ(local->partPath(), local->path() + QStringLiteral(".part"));
    }
    // An empty destination directory refuses any name.
    EXPECT_FALSE(LocalFile::forLink(QString(), QStringLiteral("song.mp3")).has_value());
}

TEST(LocalFile, AcceptNeverReplacesAnExistingFile)
{
    QTemporaryDir dir;
    const auto local = LocalFile::forLink(dir.path() + u'/', QStringLiteral("a.mp3"));
    ASSERT_TRUE(local.has_value());
    auto write = [](const QString &path, const QByteArray &data) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    };
    write(local->partPath(), "new");
    write(local->path(), "old");
    // With the final name taken, `accept` fails and the old file keeps its contents.
    EXPECT_FALSE(local->accept());
    QFile old(local->path());
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old");

    ASSERT_TRUE(QFile::remove(local->path()));
    // Once the final name is free, `accept` succeeds, the part file is gone and the final file
    // exists.
    EXPECT_TRUE(local->accept());
    EXPECT_FALSE(QFile::exists(local->partPath()));
    EXPECT_TRUE(local->exists());
}

} // namespace
