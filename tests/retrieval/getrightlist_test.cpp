/*
 * Tests the functions that keep a GetRight list file in the application directory: adding a
 * download attempt, exporting the list and deleting it. Each attempt adds three CRLF-ended lines:
 * "URL:" with the link, "Filename:" with the destination, the name and ".GetRight", and a blank
 * line. The list is found by name in any letter case, so one existing file is appended to,
 * exported and deleted instead of a second being created.
 */
#include "retrieval/getrightlist.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tunetrawl;

namespace {

// Returns an empty array when the file cannot be opened.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct GetRightList : ::testing::Test
{
    QTemporaryDir dir;
    // Members initialise in declaration order, so `dir` exists before appDir and listPath are
    // built from its path.
    QString appDir = dir.path() + u'/';
    QString listPath = appDir + QStringLiteral("TuneTrawl.grx");
};

TEST_F(GetRightList, AppendsThreeCrLfLinesPerAttempt)
{
    ASSERT_TRUE(AddToGetRightList(appDir, "/home/u/Download/", "x.mp3", "ftp://h.host.org/x.mp3"));
    // The non-ASCII name and link must reach the file as UTF-8 bytes.
    ASSERT_TRUE(AddToGetRightList(appDir, "/home/u/Download/", QString::fromUtf8("\xC3\xA9.mp3"),
                                  QString::fromUtf8("http://h.org/\xC3\xA9.mp3")));
    EXPECT_EQ(readAll(listPath), "URL: ftp://h.host.org/x.mp3\r\n"
                                 "Filename: /home/u/Download/x.mp3.GetRight\r\n"
                                 "\r\n"
                                 "URL: http://h.org/\xC3\xA9.mp3\r\n"
                                 "Filename: /home/u/Download/\xC3\xA9.mp3.GetRight\r\n"
                                 "\r\n");
}

TEST_F(GetRightList, LinkEndingInSlashNamesTheDirectory)
{
    // An empty name leaves just the directory followed by ".GetRight" in the Filename line.
    ASSERT_TRUE(AddToGetRightList(appDir, "/d/", "", "http://h.org/dir/"));
    EXPECT_EQ(readAll(listPath), "URL: http://h.org/dir/\r\nFilename: /d/.GetRight\r\n\r\n");
}

TEST_F(GetRightList, ALineBreakInALinkCannotSplitItsEntry)
{
    // The CR LF inside the link is dropped, so the injected "URL:" stays inside the single URL
    // line.
    ASSERT_TRUE(AddToGetRightList(appDir, "/d/", "x.mp3", "http://h.org/a\r\nURL: b/x.mp3"));
    EXPECT_EQ(readAll(listPath), "URL: http://h.org/aURL: b/x.mp3\r\nFilename: /d/x.mp3.GetRight\r\n\r\n");
}

TEST_F(GetRightList, ExportReportsWhetherAListExistsInAnyLetterCase)
{
    // With no list present, export returns an empty path and a message saying so.
    GetRightExport none = ExportGetRightList(appDir);
    EXPECT_TRUE(none.path.isEmpty());
    EXPECT_EQ(none.message, "No list to export.");

    // A list written under another letter case is the same list: appended to, exported, deleted.
    const QString lower = appDir + QStringLiteral("tunetrawl.grx");
    {
        QFile file(lower);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("URL: a\r\nFilename: b\r\n\r\n");
    }
    ASSERT_TRUE(AddToGetRightList(appDir, "/d/", "x.mp3", "http://h.org/x.mp3"));
    // The add went into the lower-case file; no second file was created.
    EXPECT_EQ(QDir(appDir).entryList(QDir::Files), QStringList{"tunetrawl.grx"});
    const GetRightExport found = ExportGetRightList(appDir);
    EXPECT_EQ(found.path, lower);
    EXPECT_EQ(found.message, "File Exported, Please Run GetRight to View Entries.");
    EXPECT_EQ(readAll(lower).count("URL: "), 2);

    DeleteGetRightList(appDir);
    EXPECT_TRUE(QDir(appDir).entryList(QDir::Files).isEmpty());
    // After deletion, export again finds nothing.
    EXPECT_TRUE(ExportGetRightList(appDir).path.isEmpty());
}

} // namespace
