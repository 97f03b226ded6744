#include "platform/filehelpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tunetrawl;

namespace {

class Files : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        write(QStringLiteral("five.bin"), "12345");
        write(QStringLiteral("empty.txt"), "");
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("full/inner")));
        ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("hollow")));
    }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    void write(const QString &name, const QByteArray &bytes)
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read(const QString &name) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(Files, ExistenceAndSize)
{
    struct Case
    {
        const char *name;
        bool exists, directory;
        qint64 size;
    };
    const Case cases[] = {
        {"five.bin", true, false, 5},
        {"empty.txt", true, false, 0},
        {"full", true, true, -1},
        {"missing", false, false, -1},
        {"five.bin/below", false, false, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString p = path(QString::fromUtf8(c.name));
        EXPECT_EQ(FileHelpers::exists(p), c.exists);
        EXPECT_EQ(FileHelpers::isDirectory(p), c.directory);
        EXPECT_EQ(FileHelpers::fileSize(p), c.size);
    }
    EXPECT_FALSE(FileHelpers::exists(QString()));
    EXPECT_EQ(FileHelpers::fileSize(QString()), -1);
}

TEST_F(Files, RemovingFilesAndDirectories)
{
    EXPECT_FALSE(FileHelpers::removeFile(path(QStringLiteral("hollow")))); // never a directory
    EXPECT_TRUE(FileHelpers::exists(path(QStringLiteral("hollow"))));
    EXPECT_TRUE(FileHelpers::removeFile(path(QStringLiteral("five.bin"))));
    EXPECT_FALSE(FileHelpers::exists(path(QStringLiteral("five.bin"))));
    EXPECT_FALSE(FileHelpers::removeFile(path(QStringLiteral("five.bin"))));
    EXPECT_FALSE(FileHelpers::removeFile(QString()));

    EXPECT_FALSE(FileHelpers::removeDirectory(path(QStringLiteral("full")))); // not empty
    EXPECT_TRUE(FileHelpers::exists(path(QStringLiteral("full/inner"))));
    EXPECT_FALSE(FileHelpers::removeDirectory(path(QStringLiteral("empty.txt")))); // a file
    EXPECT_TRUE(FileHelpers::exists(path(QStringLiteral("empty.txt"))));
    EXPECT_TRUE(FileHelpers::removeDirectory(path(QStringLiteral("hollow"))));
    EXPECT_FALSE(FileHelpers::exists(path(QStringLiteral("hollow"))));
    EXPECT_FALSE(FileHelpers::removeDirectory(path(QStringLiteral("hollow"))));
}

TEST_F(Files, CreatingADirectory)
{
    EXPECT_TRUE(FileHelpers::createDirectory(path(QStringLiteral("new dir"))));
    EXPECT_TRUE(FileHelpers::isDirectory(path(QStringLiteral("new dir"))));
    EXPECT_FALSE(FileHelpers::createDirectory(path(QStringLiteral("new dir"))));      // exists
    EXPECT_FALSE(FileHelpers::createDirectory(path(QStringLiteral("five.bin"))));     // a file
    EXPECT_FALSE(FileHelpers::createDirectory(path(QStringLiteral("no/parent/here")))); // one level only
    EXPECT_FALSE(FileHelpers::exists(path(QStringLiteral("no"))));
    EXPECT_FALSE(FileHelpers::createDirectory(QString()));
}

TEST_F(Files, AppendingLinesWithCrLf)
{
    const QString list = path(QStringLiteral("list.grx"));
    EXPECT_TRUE(FileHelpers::appendLines(list, {QStringLiteral("ftp://h/a b.mp3"), QString()}));
    EXPECT_TRUE(FileHelpers::appendLines(list, {QStringLiteral("Grüße")}));
    EXPECT_TRUE(FileHelpers::appendLines(list, {}));
    EXPECT_EQ(read(QStringLiteral("list.grx")), QByteArray("ftp://h/a b.mp3\r\n\r\nGr\xC3\xBC\xC3\x9F" "e\r\n"));
    EXPECT_FALSE(FileHelpers::appendLines(path(QStringLiteral("full")), {QStringLiteral("x")}));
    EXPECT_FALSE(FileHelpers::appendLines(path(QStringLiteral("no/dir/file")), {QStringLiteral("x")}));
}

TEST_F(Files, ReadingLines)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QStringList lines;
    };
    const Case cases[] = {
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"LF and no final end", "a\nb", {"a", "b"}},
        {"lone CR", "a\rb\r", {"a", "b"}},
        {"empty lines kept", "\r\n\r\nx\r\n\r\n", {"", "", "x", ""}},
        {"empty file", "", {}},
        {"UTF-8", "Gr\xC3\xBC\xC3\x9F" "e\n", {QStringLiteral("Grüße")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        write(QStringLiteral("in.txt"), c.bytes);
        const auto lines = FileHelpers::readLines(path(QStringLiteral("in.txt")));
        ASSERT_TRUE(lines);
        EXPECT_EQ(*lines, c.lines);
    }
    EXPECT_FALSE(FileHelpers::readLines(path(QStringLiteral("missing"))));
    EXPECT_FALSE(FileHelpers::readLines(path(QStringLiteral("full"))));

    // What appendLines writes, readLines gives back.
    const QStringList written = {QStringLiteral("one"), QString(), QStringLiteral("three")};
    ASSERT_TRUE(FileHelpers::appendLines(path(QStringLiteral("round.txt")), written));
    EXPECT_EQ(FileHelpers::readLines(path(QStringLiteral("round.txt"))), written);
}
