/*
 * Drives FtpRetrieval against a FakeFtpClient, with a real AppState and MainView and a temporary
 * destination directory. Each test scripts the fake, then checks the job's final code and text,
 * what the fake was asked to do (connects, logins, gets, quits), which files remain, and what the
 * view shows. `tick` moves the application clock one step and processes events, and the timeout
 * tests count these steps against the job's limits. The fixture's destructor stops and releases
 * any job still running, so no suspended retrieval outlives a test.
 */
#include "platform/appstate.h"
#include "platform/mainview.h"
#include "retrieval/ftpretrieval.h"
#include "support/eventwait.h"
#include "support/fakeftpclient.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace tunetrawl;
using Answer = FakeFtpClient::Answer;

namespace {

// The default host has more than seven characters, so it passes the host-length check tested
// below.
const QString kLink = QStringLiteral("ftp://ftp.host.org/pub/song.mp3");

// `job` is declared after app, view and client, so it is destroyed before the objects it was built
// with.
struct FtpJob : ::testing::Test
{
    QTemporaryDir dir;
    AppState app;
    MainView view;
    FakeFtpClient client;
    std::unique_ptr<FtpRetrieval> job;
    // Lists each new non-empty panel2 text in order, skipping repeats of the previous entry: the
    // texts A, A, B, A are stored as A, B, A.
    QStringList panel2History;

    FtpJob()
    {
        // The trailing slash matters because `dest` appends names directly to destDir.
        app.destDir = dir.path() + u'/';
        QObject::connect(&view, &MainView::changed, [this] {
            if (!view.panel2().isEmpty()
                && (panel2History.isEmpty() || panel2History.back() != view.panel2()))
                panel2History << view.panel2();
        });
    }
    ~FtpJob() override
    {
        // Never leave a suspended retrieval behind.
        if (job && !job->isFinished()) {
            job->stop();
            // A login the fake holds open keeps the job from finishing even after stop (see
            // StopDuringLoginEndsOnceTheLoginHasEnded), so it is released here.
            client.endLogin();
            if (!waitUntil([this] { return job->isFinished(); }))
                ADD_FAILURE() << "the retrieval did not end";
        }
    }

    FtpRetrieval &start(const QString &link = kLink)
    {
        // Each call replaces the previous job, and the unique_ptr destroys the old one.
        job = std::make_unique<FtpRetrieval>(app, view, client, link);
        job->start();
        return *job;
    }
    // Runs a retrieval to its end.
    FtpRetrieval &run(const QString &link = kLink)
    {
        start(link);
        EXPECT_TRUE(waitUntil([this] { return job->isFinished(); }));
        return *job;
    }
    // Each step is one app tick followed by event processing, so the job can react before the next
    // tick.
    void tick(int times)
    {
        for (int i = 0; i < times; ++i) {
            app.tick();
            QCoreApplication::processEvents();
        }
    }
    QString dest(const QString &name) const { return app.destDir + name; }
    QStringList destEntries() const { return QDir(dir.path()).entryList(QDir::Files); }
    // Returns -1 for a missing file so it cannot be confused with an empty one.
    qint64 sizeOf(const QString &name) const
    {
        QFile file(dest(name));
        return file.exists() ? file.size() : -1;
    }
};

// The link carries a login and port 2121. The fake's default script delivers 6000 bytes, which are
// written to song.mp3.part and then renamed to song.mp3.
TEST_F(FtpJob, FetchesThroughAPartFileWithTheLinksLoginAndPort)
{
    run(QStringLiteral("ftp://user:pw@ftp.host.org:2121/pub/song.mp3"));
    EXPECT_EQ(job->errorCode(), 0);
    EXPECT_EQ(job->text(), "Retrieving File : song.mp3");
    EXPECT_EQ(client.connects, QStringList{"ftp.host.org:2121"});
    EXPECT_EQ(client.logins, QStringList{"user:pw"});
    EXPECT_EQ(client.gets, QStringList{"/pub/song.mp3 -> " + dest("song.mp3.part")});
    EXPECT_EQ(client.quitCount, 1);
    EXPECT_EQ(destEntries(), QStringList{"song.mp3"});
    EXPECT_EQ(sizeOf("song.mp3"), 6000);
    EXPECT_EQ(job->bytesReceived(), 6000);
    EXPECT_EQ(job->totalBytes(), 6000);
    // After completion, panel2 keeps the last percentage while the progress bar returns to 0.
    EXPECT_EQ(view.panel2(), "Retrieving File (%100)");
    EXPECT_EQ(view.progressValue(), 0);
    EXPECT_FALSE(view.busyCursor());
    const FtpRetrievalState &state = job->state();
    EXPECT_EQ(state.fileName, "song.mp3");
    EXPECT_EQ(state.localName, "song.mp3");
    EXPECT_EQ(state.serverDir, "/pub/");
    EXPECT_EQ(state.user, "user");
    EXPECT_EQ(state.password, "pw");
    EXPECT_EQ(state.port, 2121);
    EXPECT_EQ(state.host, "ftp.host.org");

    // A link without a port uses the port the client used last.
    run(QStringLiteral("ftp://ftp.other.org/b.mp3"));
    EXPECT_EQ(job->errorCode(), 0);
    EXPECT_EQ(client.connects.value(1), "ftp.other.org:2121");
    EXPECT_EQ(job->state().port, -1);
}

// 5000 bytes or fewer is refused and 5001 is accepted. On refusal, the fake server's last reply
// (226, "Transfer complete") becomes the job's code and text, and no file, not even a part file,
// is kept.
TEST_F(FtpJob, FilesOfFiveThousandBytesOrLessAreRefused)
{
    struct Case
    {
        int size;
        int code;
        const char *text;
    };
    // The server's last reply replaces the program's own code and message.
    const Case cases[] = {{5000, 226, "Transfer complete"},
                          {5001, 0, "Retrieving File : song.mp3"},
                          {0, 226, "Transfer complete"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        QFile::remove(dest("song.mp3"));
        client.script.file = QByteArray(c.size, 'x');
        run();
        EXPECT_EQ(job->errorCode(), c.code);
        EXPECT_EQ(job->text(), c.text);
        EXPECT_EQ(destEntries(), c.code == 0 ? QStringList{"song.mp3"} : QStringList());
    }
}

// With a 1000-byte file, the first block sets the first percentage. 445 bytes is 44.5%, shown as
// 44; 455 bytes is 45.5%, shown as 46; 125 bytes is 12.5%, shown as 12; so halves go to the even
// neighbour. Without an announced size, the byte count is shown.
TEST_F(FtpJob, ProgressInPerCentHalvesToEvenOrInBytes)
{
    struct Case
    {
        qint64 block;
        bool announce;
        const char *first;
    };
    const Case cases[] = {{445, true, "Retrieving File (%44)"},
                          {455, true, "Retrieving File (%46)"},
                          {125, true, "Retrieving File (%12)"},
                          {300, false, "Receiving 300 Bytes"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.block);
        // Clearing the panel and the history makes entry 0 the first text of this run.
        view.setPanel2({});
        panel2History.clear();
        client.script.file = QByteArray(1000, 'x');
        client.script.blockSize = c.block;
        client.script.announceSize = c.announce;
        run();
        EXPECT_EQ(panel2History.value(0), c.first);
    }
}

// "abcdefg" has 7 characters and is not contacted; an empty link also fails with -1. "abcdefgh"
// has 8 characters and connects on port 21, because this fixture's client has no earlier port.
TEST_F(FtpJob, HostsOfSevenCharactersOrFewerAreNotContacted)
{
    run(QStringLiteral("ftp://abcdefg/song.mp3"));
    EXPECT_EQ(job->errorCode(), -1);
    EXPECT_TRUE(client.connects.isEmpty());

    run(QString());
    EXPECT_EQ(job->errorCode(), -1);
    EXPECT_TRUE(client.connects.isEmpty());

    run(QStringLiteral("ftp://abcdefgh/song.mp3"));
    EXPECT_EQ(job->errorCode(), 0);
    EXPECT_EQ(client.connects, QStringList{"abcdefgh:21"});
}

TEST_F(FtpJob, UnsafeNamesFailWithoutTouchingAnything)
{
    // After decoding, these give "..", "..", an empty name, "." and a name containing a slash;
    // each fails before any connection and creates no file.
    for (const char *name : {"..", "%2e%2E", "", ".", "a%2Fb.mp3"}) {
        SCOPED_TRACE(name);
        run(QStringLiteral("ftp://ftp.host.org/pub/") + QString::fromUtf8(name));
        EXPECT_EQ(job->errorCode(), -1);
        EXPECT_EQ(job->text(), "Error retrieving file.");
    }
    EXPECT_TRUE(client.connects.isEmpty());
    EXPECT_TRUE(destEntries().isEmpty());
}

// An existing file of any size, here empty, ends the job with code 0 and "Duplicate File." without
// contacting the server.
TEST_F(FtpJob, ExistingFileIsADuplicateAndNotFetched)
{
    QFile existing(dest("song.mp3"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    run();
    EXPECT_EQ(job->errorCode(), 0);
    EXPECT_EQ(job->text(), "Duplicate File.");
    EXPECT_TRUE(client.connects.isEmpty());
}

TEST_F(FtpJob, ServerRepliesDecideCodeAndText)
{
    struct Case
    {
        Answer connect, login, get;
        int number;
        const char *reply;
        int code;
        const char *text;
    };
    // A refused step's reply sets the code. Only the text after the number on the first line is
    // shown. The "Too many users" and "No such file" texts give 255. A refused connection with no
    // reply text gives -1 and "Error Connecting". app.ftpErrorCode must match the job's code.
    const Case cases[] = {
        {Answer::Ok, Answer::Refuse, Answer::Ok, 421, "421 Too many users - please try again later",
         255, "Too many users - please try again later"},
        {Answer::Ok, Answer::Refuse, Answer::Ok, 530, "530 Login incorrect.", 530,
         "Login incorrect."},
        {Answer::Ok, Answer::Refuse, Answer::Ok, 530, "530 Not here.\r\n530 Go away", 530,
         "Not here."},
        {Answer::Ok, Answer::Ok, Answer::Refuse, 550, "550 song.mp3: No such file or directory",
         255, "song.mp3: No such file or directory"},
        {Answer::Refuse, Answer::Ok, Answer::Ok, 10061, "", -1, "Error Connecting"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply);
        client.script.connect = c.connect;
        client.script.login = c.login;
        client.script.get = c.get;
        client.script.refuseNumber = c.number;
        client.script.refuseReply = QString::fromUtf8(c.reply);
        // The fake's stored reply is cleared so that a reply left from the previous case cannot
        // decide this one.
        client.reply.clear();
        run();
        EXPECT_EQ(job->errorCode(), c.code);
        EXPECT_EQ(job->text(), c.text);
        EXPECT_EQ(app.ftpErrorCode, c.code);
        EXPECT_TRUE(destEntries().isEmpty());
    }
}

// The file stalls after 3000 of 20000 bytes. After 29 ticks the job is still waiting; the 30th
// ends it with -1 and removes the part file.
TEST_F(FtpJob, ThirtySecondsWithoutDataEndTheTransfer)
{
    client.script.file = QByteArray(20000, 'x');
    client.script.stallAfter = 3000;
    start();
    ASSERT_TRUE(waitUntil([this] { return client.bytesSoFar() == 3000; }));
    client.reply.clear();
    tick(29);
    EXPECT_FALSE(job->isFinished());
    tick(1);
    ASSERT_TRUE(waitUntil([this] { return job->isFinished(); }));
    EXPECT_EQ(job->errorCode(), -1);
    EXPECT_EQ(job->text(), "Error retrieving file.");
    EXPECT_TRUE(destEntries().isEmpty());
}

// With no greeting, the progress bar counts the ticks (34 after 34). The 35th tick fails the
// connection, and quit is sent exactly once.
TEST_F(FtpJob, ThirtyFiveSecondsWithoutAGreetingFailTheConnection)
{
    client.script.connect = Answer::Silent;
    start();
    tick(34);
    EXPECT_FALSE(job->isFinished());
    EXPECT_EQ(view.progressValue(), 34);
    tick(1);
    ASSERT_TRUE(waitUntil([this] { return job->isFinished(); }));
    EXPECT_EQ(job->errorCode(), -1);
    EXPECT_EQ(job->text(), "Error Connecting");
    EXPECT_EQ(client.quitCount, 1);
}

// A login the fake never answers is not timed out. The bar reads 34 after 34 ticks and 0 after 60,
// and the job still completes once the login ends.
TEST_F(FtpJob, ASlowLoginIsNoFailure)
{
    client.script.login = Answer::Silent;
    start();
    ASSERT_TRUE(waitUntil([this] { return client.logins.size() == 1; }));
    tick(34);
    EXPECT_EQ(view.progressValue(), 34);
    tick(26);
    EXPECT_FALSE(job->isFinished());
    EXPECT_EQ(view.progressValue(), 0);
    client.endLogin();
    ASSERT_TRUE(waitUntil([this] { return job->isFinished(); }));
    EXPECT_EQ(job->errorCode(), 0);
    EXPECT_EQ(destEntries(), QStringList{"song.mp3"});
}

// A stop issued during login takes effect only after the login finishes. It sets app.stopFlag,
// sends no get, quits once, and leaves code 0.
TEST_F(FtpJob, StopDuringLoginEndsOnceTheLoginHasEnded)
{
    client.script.login = Answer::Silent;
    start();
    ASSERT_TRUE(waitUntil([this] { return client.logins.size() == 1; }));
    job->stop();
    tick(3);
    EXPECT_FALSE(job->isFinished());
    client.endLogin();
    ASSERT_TRUE(waitUntil([this] { return job->isFinished(); }));
    EXPECT_TRUE(app.stopFlag);
    EXPECT_EQ(job->errorCode(), 0);
    EXPECT_TRUE(client.gets.isEmpty());
    EXPECT_EQ(client.quitCount, 1);
}

TEST_F(FtpJob, StopKeepsAPartFileButNeverTheFinalName)
{
    struct Case
    {
        qint64 received;
        int code;
        QStringList left;
    };
    // After a stop, 6000 received bytes leave only the part file with code 0, while 3000 bytes
    // leave nothing and give code -1.
    const Case cases[] = {{6000, 0, {"song.mp3.part"}}, {3000, -1, {}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.received);
        QFile::remove(dest("song.mp3.part"));
        // stop sets app.stopFlag, so it is cleared before each new start; otherwise the next job
        // would begin already stopped.
        app.stopFlag = false;
        client.script.file = QByteArray(20000, 'x');
        client.script.stallAfter = c.received;
        start();
        ASSERT_TRUE(waitUntil([&] { return client.bytesSoFar() == c.received; }));
        job->stop();
        ASSERT_TRUE(waitUntil([this] { return job->isFinished(); }));
        EXPECT_EQ(job->errorCode(), c.code);
        EXPECT_EQ(destEntries(), c.left);
    }

    // Stop while connecting.
    app.stopFlag = false;
    // A stop while the greeting is still awaited reports the connection failure, -1 and "Error
    // Connecting".
    client.script.connect = Answer::Silent;
    start();
    job->stop();
    ASSERT_TRUE(waitUntil([this] { return job->isFinished(); }));
    EXPECT_EQ(job->errorCode(), -1);
    EXPECT_EQ(job->text(), "Error Connecting");
}

} // namespace
