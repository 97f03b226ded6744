// FTP servers that misbehave on purpose, against the real client, the real retrieval job
// and, where the bookkeeping matters, the whole program. Every case must end on its own
// as a failure, with nothing left in the destination directory that looks like a file.

#include "platform/appstate.h"
#include "platform/itemlist.h"
#include "platform/mainview.h"
#include "retrieval/ftpretrieval.h"
#include "retrieval/qtftpclient.h"
#include "support/eventwait.h"
#include "support/ftpclientrecorder.h"
#include "support/httptestserver.h"
#include "support/scriptedftpserver.h"
#include "support/testprogram.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <QCoroTask>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace tunetrawl;
using namespace std::chrono_literals;

namespace {

// The client's own reply limit in these tests.
constexpr auto ClientLimit = 2000ms;
// One second of the program's inactivity clock, sped up: the job's stage limits
// (35, 35 and 30 ticks) take under two seconds.
constexpr int TickMs = 50;
// Generous: every case here ends in a few seconds even under the sanitizers.
constexpr int EndBoundMs = 30'000;

const QByteArray kPath = "/pub/song.mp3";
constexpr qint64 kFileSize = 20'000;

QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes)
        c = static_cast<char>(QRandomGenerator::global()->bounded(256));
    return bytes;
}

QCoro::Task<> await(QCoro::Task<> task, bool &done)
{
    co_await std::move(task);
    done = true;
}

// Runs one item of the program's results tree through the retrieval queue.
bool retrieve(Program &program, int index)
{
    bool done = false;
    auto waiter = await(program.queue().RetrieveItem(index, false), done);
    return waitUntil([&] { return done; }, EndBoundMs);
}

struct Script
{
    const char *name;
    std::function<void(ScriptedFtpServer &)> apply;
    // The client's error number; 0: not checked (the job's clock may end it first).
    int clientError = 0;
};

// One retrieval job on the real client against a scripted server, with a fast clock.
class HostileFtp : public ::testing::Test {
protected:
    HostileFtp()
    {
        app.destDir = dir.path() + u'/';
        client.setRemotePort(server.port());
        server.addFile(kPath, randomBytes(kFileSize));
        clock.setInterval(TickMs);
        QObject::connect(&clock, &QTimer::timeout, &app, &AppState::tick);
        clock.start();
    }
    ~HostileFtp() override
    {
        if (job && !job->isFinished()) {
            job->stop();
            (void)waitUntil([this] { return job->isFinished(); }, EndBoundMs);
        }
    }

    // Runs one retrieval to its end; false when it did not end within the bound.
    bool run()
    {
        app.stopFlag = false;
        recorder.errorNumber = 0;
        recorder.events.clear();
        job = std::make_unique<FtpRetrieval>(
            app, view, client,
            QStringLiteral("ftp://%1%2").arg(server.host(), QString::fromLatin1(kPath)));
        job->start();
        return waitUntil([this] { return job->isFinished(); }, EndBoundMs);
    }

    // Everything in the destination directory, hidden files and ".part" files included.
    QStringList destEntries() const
    {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    void expectCleanFailure()
    {
        EXPECT_NE(job->errorCode(), 0) << "reported as success";
        EXPECT_EQ(app.ftpErrorCode, job->errorCode());
        EXPECT_TRUE(destEntries().isEmpty()) << destEntries().join(u' ').toStdString();
        EXPECT_FALSE(view.busyCursor());
    }

    void runScript(const Script &script)
    {
        SCOPED_TRACE(script.name);
        script.apply(server);
        ASSERT_TRUE(run()) << "the retrieval did not end";
        expectCleanFailure();
        if (script.clientError != 0) {
            EXPECT_EQ(recorder.errorNumber, script.clientError)
                << recorder.errorText.toStdString();
        }
    }

    QTemporaryDir dir;
    AppState app;
    MainView view;
    ScriptedFtpServer server;
    QtFtpClient client{ClientLimit};
    FtpClientRecorder recorder{client};
    QTimer clock;
    std::unique_ptr<FtpRetrieval> job;
};

// Each script gets a server of its own.
class HostileFtpScript : public HostileFtp, public ::testing::WithParamInterface<Script> { };

void PrintTo(const Script &script, std::ostream *out)
{
    *out << script.name;
}

std::string scriptName(const ::testing::TestParamInfo<Script> &info)
{
    return info.param.name;
}

// 1. Replies that are no FTP replies at all, at every stage.
class GarbageReplies : public HostileFtpScript { };

TEST_P(GarbageReplies, EndAsAFailure)
{
    runScript(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Hostile, GarbageReplies,
    ::testing::Values(
        Script{"random_bytes_for_ever",
               [](ScriptedFtpServer &s) { s.setFlood({}, {}, randomBytes(4096), -1); },
               QtFtpClient::ProtocolError},
        Script{"greeting_without_code",
               [](ScriptedFtpServer &s) { s.setGreeting("Welcome to my server"); },
               QtFtpClient::ProtocolError},
        Script{"greeting_code_600", [](ScriptedFtpServer &s) { s.setGreeting("600 Ready"); },
               QtFtpClient::ProtocolError},
        Script{"greeting_code_099", [](ScriptedFtpServer &s) { s.setGreeting("099 Ready"); },
               QtFtpClient::ProtocolError},
        Script{"greeting_code_of_four_digits",
               [](ScriptedFtpServer &s) { s.setGreeting("2200 Ready"); },
               QtFtpClient::ProtocolError},
        Script{"endless_line_without_newline",
               [](ScriptedFtpServer &s) { s.setFlood({}, "220 ", QByteArray(1024, 'x'), -1); },
               QtFtpClient::ProtocolError},
        // The client's reply limit or the job's connect limit, whichever comes first.
        Script{"endless_preliminary_greeting",
               [](ScriptedFtpServer &s) { s.setFlood({}, {}, "120 Wait a moment\r\n", -1); }},
        Script{"login_reply_of_control_bytes",
               [](ScriptedFtpServer &s) { s.setReply("USER", QByteArray("\x01\x02\x7f\xff", 4)); },
               QtFtpClient::ProtocolError},
        Script{"login_reply_code_out_of_range",
               [](ScriptedFtpServer &s) { s.setReply("PASS", "999 Whatever"); },
               QtFtpClient::ProtocolError},
        Script{"extended_passive_port_out_of_range",
               [](ScriptedFtpServer &s) {
                   s.setReply("EPSV", "229 Entering Extended Passive Mode (|||99999|)");
               },
               QtFtpClient::ProtocolError},
        Script{"passive_numbers_out_of_range",
               [](ScriptedFtpServer &s) {
                   s.setReply("EPSV", "502 No");
                   s.setReply("PASV", "227 Entering Passive Mode (300,1,1,1,1,1)");
               },
               QtFtpClient::ProtocolError},
        Script{"transfer_reply_is_binary_junk",
               [](ScriptedFtpServer &s) { s.setReply("RETR", randomBytes(2000).replace('\n', 'n')); },
               QtFtpClient::ProtocolError},
        // Each one restarts the client's own clock; the job's data limit still ends it.
        Script{"endless_preliminary_transfer_replies",
               [](ScriptedFtpServer &s) { s.setFlood("RETR", {}, "150 Opening\r\n", -1); }}),
    scriptName);

// 2. Replies of a million lines: the reply reader's bounds end them.
class MillionLineReplies : public HostileFtpScript { };

TEST_P(MillionLineReplies, EndAsAProtocolError)
{
    runScript(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Hostile, MillionLineReplies,
    ::testing::Values(
        Script{"greeting_of_a_million_text_lines",
               [](ScriptedFtpServer &s) {
                   s.setFlood({}, "220-Welcome\r\n", " and welcome again\r\n", 1'000'000);
               },
               QtFtpClient::ProtocolError},
        Script{"login_reply_of_a_million_continuation_lines",
               [](ScriptedFtpServer &s) {
                   s.setFlood("USER", "331-Password, please\r\n", "331-Really\r\n", 1'000'000);
               },
               QtFtpClient::ProtocolError},
        Script{"transfer_reply_150_never_ending",
               [](ScriptedFtpServer &s) {
                   s.setFlood("RETR", "150-Opening data connection\r\n", "150-Still opening\r\n",
                              -1);
               },
               QtFtpClient::ProtocolError},
        Script{"reply_of_long_lines",
               [](ScriptedFtpServer &s) {
                   s.setFlood("PASS", "230-Hello\r\n", QByteArray(60'000, 'w') + "\r\n", 1'000'000);
               },
               QtFtpClient::ProtocolError}),
    scriptName);

// 3. A passive reply that names another host (FTP bounce): the data connection goes to the
// control connection's peer, never to the named address.
TEST_F(HostileFtp, PassiveReplyNamingAForeignAddressIsNotFollowed)
{
    server.setReply("EPSV", "502 Not here");
    // A trap on another loopback address with the data listener's port: a client that
    // obeyed the reply for 127.0.0.2 would knock there.
    QTcpServer trap;
    const bool trapSet = trap.listen(QHostAddress(QStringLiteral("127.0.0.2")), server.dataPort());
    int knocks = 0;
    QObject::connect(&trap, &QTcpServer::newConnection, [&] {
        ++knocks;
        while (QTcpSocket *socket = trap.nextPendingConnection())
            socket->abort();
    });

    const QByteArray foreign[] = {"127,0,0,2", "10,1,2,3", "0,0,0,0", "255,255,255,255"};
    for (const QByteArray &address : foreign) {
        SCOPED_TRACE(address.toStdString());
        QFile::remove(dir.filePath(QStringLiteral("song.mp3")));
        server.setPassiveAddress(address);
        const int dataConnections = server.dataConnections();
        ASSERT_TRUE(run());
        EXPECT_EQ(job->errorCode(), 0) << job->text().toStdString();
        EXPECT_EQ(destEntries(), QStringList{QStringLiteral("song.mp3")});
        EXPECT_EQ(server.dataConnections(), dataConnections + 1);
    }
    EXPECT_TRUE(server.verbs().contains("PASV"));
    if (trapSet) {
        EXPECT_EQ(knocks, 0);
    }
}

// 4. A data connection that drips a byte at a time must stall, or it would keep the job
// alive for ever: only StallBytes within the data limit count as progress.
TEST_F(HostileFtp, DrippingDataConnectionStalls)
{
    server.setDataPace(1, 20ms);
    ASSERT_TRUE(run());
    expectCleanFailure();
    EXPECT_GT(client.bytesSoFar(), 0) << "the drip never started";
    EXPECT_LT(client.bytesSoFar(), FtpRetrieval::StallBytes);
}

// The other side of the rule: a slow transfer that brings StallBytes now and then is no
// stall, even when the whole file takes longer than the data limit.
TEST_F(HostileFtp, SlowButSteadyTransferIsNoStall)
{
    // Four parts 20 ticks apart: about 60 ticks in all, twice the data limit.
    server.setDataPace(6000, 20 * std::chrono::milliseconds(TickMs));
    int ticks = 0;
    const QObject counter;
    QObject::connect(&clock, &QTimer::timeout, &counter, [&ticks] { ++ticks; });
    ASSERT_TRUE(run());
    EXPECT_EQ(job->errorCode(), 0) << job->text().toStdString();
    EXPECT_EQ(destEntries(), QStringList{QStringLiteral("song.mp3")});
    EXPECT_GT(ticks, FtpRetrieval::DataLimit);
}

// A data connection cut in the middle of the file: the partial file is never taken for
// the whole one.
class DataCutMidFile : public HostileFtpScript { };

TEST_P(DataCutMidFile, FailsAndLeavesNoFile)
{
    runScript(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Hostile, DataCutMidFile,
    ::testing::Values(
        // The server claims success; the announced size shows the truth.
        Script{"reset_then_226",
               [](ScriptedFtpServer &s) { s.cutDataAfter(12'000, ScriptedFtpServer::Cut::Reset); },
               QtFtpClient::ShortTransferError},
        Script{"closed_then_226",
               [](ScriptedFtpServer &s) { s.cutDataAfter(12'000, ScriptedFtpServer::Cut::Close); },
               QtFtpClient::ShortTransferError},
        Script{"reset_then_426_without_size",
               [](ScriptedFtpServer &s) {
                   s.setReply("SIZE", "502 No SIZE here");
                   s.cutDataAfter(12'000, ScriptedFtpServer::Cut::Reset);
                   s.setTransferReplies("150 Here it comes", "426 Connection reset; transfer aborted");
               },
               426},
        Script{"reset_then_silence",
               [](ScriptedFtpServer &s) {
                   s.setReply("SIZE", "502 No SIZE here");
                   s.cutDataAfter(12'000, ScriptedFtpServer::Cut::Reset);
                   s.setTransferReplies("150 Here it comes", {});
               }}),
    scriptName);

// 5. More bytes than SIZE announced: the transfer stops at the announced size and fails.
// The server is lying or the file changed under it, so what came is not that file; and
// an endless stream must not fill the disk.
class MoreThanAnnounced : public HostileFtpScript { };

TEST_P(MoreThanAnnounced, StopsAtTheAnnouncedSizeAndFails)
{
    runScript(GetParam());
    EXPECT_LE(client.bytesSoFar(), kFileSize);
}

INSTANTIATE_TEST_SUITE_P(Hostile, MoreThanAnnounced,
                         ::testing::Values(Script{"one_byte_more",
                                                  [](ScriptedFtpServer &s) { s.setDataOverrun(1); },
                                                  QtFtpClient::LongTransferError},
                                           Script{"without_end",
                                                  [](ScriptedFtpServer &s) { s.setDataOverrun(-1); },
                                                  QtFtpClient::LongTransferError}),
                         scriptName);

// The whole program: a hostile server's item is marked failed, nothing enters the
// downloaded files or the verified sites, and the destination stays empty.
TEST(HostileFtpProgram, TheQueueReportsHostileServersAsFailures)
{
    const Script scripts[] = {
        {"more_than_announced", [](ScriptedFtpServer &s) { s.setDataOverrun(-1); }},
        {"reset_then_226",
         [](ScriptedFtpServer &s) { s.cutDataAfter(12'000, ScriptedFtpServer::Cut::Reset); }},
        {"garbage_transfer_reply", [](ScriptedFtpServer &s) { s.setReply("RETR", "Surprise!"); }},
        {"million_line_greeting",
         [](ScriptedFtpServer &s) { s.setFlood({}, "220-Hi\r\n", "220-Hi again\r\n", 1'000'000); }},
    };
    TestProgram test(TestProgram::Connections::Real);
    Program &program = *test.program;
    program.startUp();
    const QString dest = program.state().destDir;
    ASSERT_FALSE(dest.isEmpty());
    ItemList &tree = program.tree();
    for (const Script &script : scripts) {
        SCOPED_TRACE(script.name);
        ScriptedFtpServer server;
        server.addFile(kPath, randomBytes(kFileSize));
        script.apply(server);
        program.ftpClient().setRemotePort(server.port());
        const int index = tree.count();
        tree.append(QStringLiteral("song"),
                    QStringLiteral("ftp://%1%2").arg(server.host(), QString::fromLatin1(kPath)));
        ASSERT_TRUE(retrieve(program, index));

        EXPECT_EQ(tree.caption(index), QString(QChar(3)) + QStringLiteral("2song"));
        EXPECT_NE(program.state().ftpErrorCode, 0);
        EXPECT_EQ(program.files().count(), 0);
        EXPECT_EQ(program.sites().count(), 0);
        EXPECT_TRUE(QDir(dest).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

// 6. File names in links that would leave the destination directory. The rule is shared
// by FTP and HTTP retrieval, so both run through the whole program on the same names.
TEST(HostileFileNames, StayInsideTheDestinationWithASafeName)
{
    struct Case
    {
        const char *linkName;
        const char *localName; // nullptr: refused, nothing written anywhere
    };
    const Case cases[] = {
        {"..%2F..%2Fevil.mp3", nullptr},
        {"..%2f..%2fevil.mp3", nullptr},
        {"%2E%2E%2F%2E%2E%2Fevil.mp3", nullptr},
        {"%2Ftmp%2Ftunetrawl-hostile-evil.mp3", nullptr},
        {"evil%00.mp3", nullptr},
        {"evil.mp3%00.txt", nullptr},
        {"evil%0D%0A.mp3", nullptr},
        {"..", nullptr},
        {"%2E%2E", nullptr},
        {".", nullptr},
        // A backslash is an ordinary character on this system: the name stays whole.
        {"..%5C..%5Cevil.mp3", "..\\..\\evil.mp3"},
        {"..\\..\\evil2.mp3", "..\\..\\evil2.mp3"},
        {"...evil.mp3", "...evil.mp3"},
        {"evil.mp3", "evil.mp3"},
    };

    ScriptedFtpServer ftp;
    HttpTestServer http;
    TestProgram test(TestProgram::Connections::Real);
    Program &program = *test.program;
    program.startUp();
    // Deep enough that "../../" from it still lands inside the temporary directory.
    const QString root = test.dir.filePath(QStringLiteral("root"));
    const QString dest = root + QStringLiteral("/a/b/dest/");
    ASSERT_TRUE(QDir().mkpath(dest));
    program.state().destDir = dest;
    program.ftpClient().setRemotePort(ftp.port());
    ItemList &tree = program.tree();

    // Every file anywhere below the temporary directory with "evil" in its name.
    const auto evilFiles = [&] {
        QStringList found;
        QDirIterator it(test.dir.path(), QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (QFileInfo(path).fileName().contains(QStringLiteral("evil")))
                found << path;
        }
        return found;
    };

    for (const Case &c : cases) {
        const QString linkName = QString::fromUtf8(c.linkName);
        const QByteArray remote = "/pub/" + linkName.toUtf8();
        const QByteArray body(kFileSize, 'm');
        ftp.addFile(remote, body);
        const QString httpLink = http.url(QString::fromUtf8(remote));
        http.setResponse(remote, HttpTestServer::stream(kFileSize));
        http.setResponse(QUrl(httpLink).path(QUrl::FullyEncoded).toUtf8(),
                         HttpTestServer::stream(kFileSize));
        // The port in an FTP link without a login is not read; the client has it already.
        const QString links[] = {
            QStringLiteral("ftp://%1:%2/pub/%3").arg(ftp.host()).arg(ftp.port()).arg(linkName),
            httpLink};
        for (const QString &link : links) {
            SCOPED_TRACE(link.toStdString());
            const int index = tree.count();
            tree.append(QStringLiteral("item"), link);
            ASSERT_TRUE(retrieve(program, index));

            const QStringList inDest = QDir(dest).entryList(QDir::Files | QDir::Hidden);
            if (!c.localName) {
                EXPECT_EQ(tree.caption(index), QString(QChar(3)) + QStringLiteral("2item"));
                EXPECT_TRUE(inDest.isEmpty()) << inDest.join(u' ').toStdString();
                EXPECT_TRUE(evilFiles().isEmpty()) << evilFiles().join(u' ').toStdString();
            } else {
                const QString local = QString::fromUtf8(c.localName);
                EXPECT_EQ(tree.caption(index), QString(QChar(3)) + QStringLiteral("3item"));
                EXPECT_EQ(inDest, QStringList{local});
                EXPECT_EQ(evilFiles(), QStringList{dest + local});
                EXPECT_GE(program.files().findCaption(local), 0);
                QFile::remove(dest + local);
            }
        }
    }
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/tunetrawl-hostile-evil.mp3")));
}

} // namespace
