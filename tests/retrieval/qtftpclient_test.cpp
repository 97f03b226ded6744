/*
 * Tests QtFtpClient over loopback against a ScriptedFtpServer, with an FtpClientRecorder logging
 * each notification as a word (busy, idle, begin, data, end, error) plus the error number and
 * text. A plain fetch sends USER, PASS, TYPE, SIZE, EPSV and RETR, and falls back to PASV when
 * EPSV is refused. Parameterized variants must still deliver the file byte for byte. Failures must
 * end with exactly one error notification and nothing after it, even once the time limit has
 * passed. Further tests cover calls out of turn, unsafe paths, refused connections and quitting at
 * each stage.
 */
#include "retrieval/qtftpclient.h"
#include "support/eventwait.h"
#include "support/ftpclientrecorder.h"
#include "support/scriptedftpserver.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tunetrawl;

using namespace std::chrono_literals;
using tunetrawl::FtpClient;
using tunetrawl::FtpClientRecorder;
using tunetrawl::ServerLogin;
using tunetrawl::QtFtpClient;
using tunetrawl::ScriptedFtpServer;

namespace {

// This limit is given to the client; failure tests then run events for twice as long to prove that
// nothing more arrives.
constexpr auto ShortLimit = 300ms;

// Random contents make a dropped, repeated or reordered block show up in the byte comparison.
QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes)
        c = static_cast<char>(QRandomGenerator::global()->bounded(256));
    return bytes;
}

QByteArray fileContents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The user is "fan" and the password "secret"; the first command expected at the server is "USER
// fan".
ServerLogin loginTo(const ScriptedFtpServer &server)
{
    return {server.host(), server.port(), QStringLiteral("fan"), QStringLiteral("secret")};
}

class QtFtpClientTest : public ::testing::Test {
protected:
    QString local() const { return m_dir.filePath(QStringLiteral("song.mp3")); }

    QTemporaryDir m_dir;
    ScriptedFtpServer m_server;
    QtFtpClient m_client{ShortLimit};
    // The recorder is built from m_client, so it is declared after it and destroyed first.
    FtpClientRecorder m_recorder{m_client};
};

TEST_F(QtFtpClientTest, FetchesTheFileWithNotificationsInOrder)
{
    // 700 KiB plus 13 bytes, so the size is not a round multiple of 1024.
    const QByteArray body = randomBytes(700 * 1024 + 13);
    m_server.addFile("/pub/song.mp3", body);
    tunetrawl::fetch(m_client, m_recorder, loginTo(m_server), QStringLiteral("/pub/song.mp3"),
                     local());

    EXPECT_EQ(m_recorder.events, QStringList({"busy", "idle", "begin", "data", "end"}));
    EXPECT_EQ(m_server.verbs(),
              QList<QByteArray>({"USER", "PASS", "TYPE", "SIZE", "EPSV", "RETR"}));
    EXPECT_EQ(m_server.commands().value(0), "USER fan");
    EXPECT_EQ(m_server.commands().value(2), "TYPE I");
    EXPECT_EQ(m_server.commands().value(5), "RETR /pub/song.mp3");
    EXPECT_EQ(m_client.totalBytes(), body.size());
    EXPECT_EQ(m_client.bytesSoFar(), body.size());
    EXPECT_TRUE(fileContents(local()) == body);
    // After the transfer, the client's reply text is the server's final 226 line.
    EXPECT_EQ(m_client.replyText(), QStringLiteral("226 Transfer complete"));

    // The phase becomes Disconnected as soon as quit returns, while the QUIT command reaches the
    // server only later.
    m_client.quit();
    EXPECT_EQ(m_client.phase(), FtpClient::Disconnected);
    ASSERT_TRUE(waitUntil([&] { return m_server.verbs().contains("QUIT"); }));
}

// Servers that differ from the plain one but still deliver the file.
struct Variant {
    const char *name;
    std::function<void(ScriptedFtpServer &)> script;
    QList<QByteArray> verbs;
    // When false, the server gives no size, and totalBytes must then report 0.
    bool sizeKnown = true;
};

void PrintTo(const Variant &variant, std::ostream *out)
{
    *out << variant.name;
}

class QtFtpClientVariantTest : public QtFtpClientTest,
                               public ::testing::WithParamInterface<Variant> { };

TEST_P(QtFtpClientVariantTest, StillDeliversTheFile)
{
    const QByteArray body = randomBytes(200 * 1024);
    m_server.addFile("/a.mp3", body);
    GetParam().script(m_server);
    tunetrawl::fetch(m_client, m_recorder, loginTo(m_server), QStringLiteral("/a.mp3"), local());

    EXPECT_EQ(m_recorder.events, QStringList({"busy", "idle", "begin", "data", "end"}))
        << m_recorder.errorText.toStdString();
    EXPECT_EQ(m_server.verbs(), GetParam().verbs);
    EXPECT_EQ(m_client.totalBytes(), GetParam().sizeKnown ? body.size() : 0);
    EXPECT_TRUE(fileContents(local()) == body);
}

const QList<QByteArray> PlainVerbs{"USER", "PASS", "TYPE", "SIZE", "EPSV", "RETR"};
// PASV appears only after a refused EPSV.
const QList<QByteArray> PasvVerbs{"USER", "PASS", "TYPE", "SIZE", "EPSV", "PASV", "RETR"};

INSTANTIATE_TEST_SUITE_P(
    Servers, QtFtpClientVariantTest,
    ::testing::Values(
        Variant{"no_size_command",
                [](ScriptedFtpServer &s) { s.setReply("SIZE", "502 SIZE not implemented"); },
                PlainVerbs, false},
        Variant{"epsv_refused",
                [](ScriptedFtpServer &s) { s.setReply("EPSV", "500 EPSV not understood"); },
                PasvVerbs},
        // Connecting to the named address would fail: nothing listens there.
        Variant{"pasv_names_a_foreign_address",
                [](ScriptedFtpServer &s) {
                    // EPSV is refused, so the client falls back to PASV, which names an address
                    // where nothing listens. The file still arrives, so the data connection does
                    // not rely on that address.
                    s.setReply("EPSV", "502 No");
                    s.setPassiveAddress("10,255,255,1");
                },
                PasvVerbs},
        Variant{"login_without_password",
                [](ScriptedFtpServer &s) { s.setReply("USER", "230 No password needed"); },
                {"USER", "TYPE", "SIZE", "EPSV", "RETR"}},
        Variant{"multi_line_and_preliminary_replies",
                [](ScriptedFtpServer &s) {
                    s.setGreeting("120 Wait a moment\r\n220-Welcome\r\n220 Ready");
                    s.setReply("PASS", "230-Hello\r\n230-Rules apply\r\n230 Logged in");
                },
                PlainVerbs},
        // Each gap is shorter than the limit, the whole transfer much longer.
        Variant{"slow_but_steady_data",
                [](ScriptedFtpServer &s) { s.setDataPace(20 * 1024, 60ms); }, PlainVerbs}),
    [](const ::testing::TestParamInfo<Variant> &info) { return std::string(info.param.name); });

TEST_F(QtFtpClientTest, EmptyFileStillBeginsAndEnds)
{
    m_server.addFile("/empty.mp3", {});
    tunetrawl::fetch(m_client, m_recorder, loginTo(m_server), QStringLiteral("/empty.mp3"),
                     local());
    // An empty file gives no data notification, but it still begins, ends and leaves a zero-byte
    // local file.
    EXPECT_EQ(m_recorder.events, QStringList({"busy", "idle", "begin", "end"}));
    EXPECT_TRUE(QFile::exists(local()));
    EXPECT_EQ(QFile(local()).size(), 0);
}

// Servers that refuse or break; the number and text the client reports.
struct Failure {
    const char *name;
    std::function<void(ScriptedFtpServer &)> script;
    int number;
    // The reply text expected afterwards; empty: not checked.
    QString replyText;
    // The notifications before the error.
    QStringList before;
};

void PrintTo(const Failure &failure, std::ostream *out)
{
    *out << failure.name;
}

class QtFtpClientFailureTest : public QtFtpClientTest,
                               public ::testing::WithParamInterface<Failure> { };

TEST_P(QtFtpClientFailureTest, EndsWithOneErrorNotification)
{
    const Failure &f = GetParam();
    // 100000 bytes, so a cut at 30000 leaves the transfer short of what SIZE announced.
    m_server.addFile("/a.mp3", QByteArray(100'000, 'a'));
    f.script(m_server);
    tunetrawl::fetch(m_client, m_recorder, loginTo(m_server), QStringLiteral("/a.mp3"), local());

    EXPECT_EQ(m_recorder.errorNumber, f.number) << m_recorder.errorText.toStdString();
    EXPECT_EQ(m_recorder.events, f.before + QStringList{"error"});
    if (!f.replyText.isEmpty()) {
        EXPECT_EQ(m_client.replyText(), f.replyText);
        EXPECT_EQ(m_recorder.errorText, f.replyText);
    }
    // Nothing more follows, not even when the time limit passes.
    runEventsFor(static_cast<int>(ShortLimit.count()) * 2);
    EXPECT_EQ(m_recorder.events, f.before + QStringList{"error"});
    m_client.quit();
}

// These are the notifications expected before an error during the transfer phase: LoggedIn once
// login has succeeded, Receiving once data has started.
const QStringList LoggedIn{"busy", "idle"};
const QStringList Receiving{"busy", "idle", "begin", "data"};

INSTANTIATE_TEST_SUITE_P(
    Servers, QtFtpClientFailureTest,
    ::testing::Values(
        Failure{"greeting_421",
                [](ScriptedFtpServer &s) {
                    // A 421 greeting fails with the reply's own number and text; no busy
                    // notification comes first.
                    s.setGreeting("421 Too many users - please try again later");
                },
                421,
                "421 Too many users - please try again later",
                {}},
        Failure{"greeting_never_comes",
                [](ScriptedFtpServer &s) { s.setGreeting({}); },
                QtFtpClient::TimeoutError,
                {},
                {}},
        Failure{"greeting_line_without_end",
                [](ScriptedFtpServer &s) { s.setGreeting("220 " + QByteArray(100 * 1024, 'x')); },
                QtFtpClient::ProtocolError,
                {},
                {}},
        Failure{"login_530_multi_line",
                [](ScriptedFtpServer &s) {
                    // The full multi-line reply, inner line end included, becomes the reply text
                    // and the error text.
                    s.setReply("PASS", "530-Login incorrect.\r\n530 Go away");
                },
                530,
                "530-Login incorrect.\r\n530 Go away",
                {"busy"}},
        Failure{"login_unanswered",
                [](ScriptedFtpServer &s) { s.setReply("USER", {}); },
                QtFtpClient::TimeoutError,
                {},
                {"busy"}},
        Failure{"login_reply_is_garbage",
                [](ScriptedFtpServer &s) { s.setReply("TYPE", "Hello there"); },
                QtFtpClient::ProtocolError,
                {},
                {"busy"}},
        Failure{"server_closes_during_login",
                [](ScriptedFtpServer &s) { s.setReply("PASS", "421 Going down"); },
                421,
                "421 Going down",
                {"busy"}},
        Failure{"file_missing",
                [](ScriptedFtpServer &s) {
                    s.setReply("RETR", "550 /a.mp3: No such file or directory");
                },
                550, "550 /a.mp3: No such file or directory", LoggedIn},
        Failure{"no_passive_mode",
                [](ScriptedFtpServer &s) {
                    s.setReply("EPSV", "500 No");
                    s.setReply("PASV", "502 Not here");
                },
                502, "502 Not here", LoggedIn},
        Failure{"passive_reply_unreadable",
                [](ScriptedFtpServer &s) { s.setReply("EPSV", "229 Port (|||x|)"); },
                QtFtpClient::ProtocolError,
                {},
                LoggedIn},
        Failure{"data_reset_then_426",
                [](ScriptedFtpServer &s) {
                    // The data is reset after 30000 bytes and the server reports 426, which
                    // becomes the error number.
                    s.cutDataAfter(30'000, ScriptedFtpServer::Cut::Reset);
                    s.setTransferReplies("150 Here it comes",
                                         "426 Connection closed; transfer aborted");
                },
                426, "426 Connection closed; transfer aborted", Receiving},
        // The server claims success, but fewer bytes came than SIZE announced.
        Failure{"data_reset_then_226",
                [](ScriptedFtpServer &s) { s.cutDataAfter(30'000, ScriptedFtpServer::Cut::Reset); },
                QtFtpClient::ShortTransferError,
                {},
                Receiving},
        Failure{"data_closed_then_silence",
                [](ScriptedFtpServer &s) {
                    // The data channel closes and no final reply ever comes, so only the timeout
                    // can end the transfer.
                    s.cutDataAfter(30'000, ScriptedFtpServer::Cut::Close);
                    s.setTransferReplies("150 Here it comes", {});
                },
                QtFtpClient::TimeoutError,
                {},
                Receiving}),
    [](const ::testing::TestParamInfo<Failure> &info) { return std::string(info.param.name); });

TEST_F(QtFtpClientTest, UnwritableLocalFileFailsBeforeAskingForIt)
{
    m_server.addFile("/a.mp3", "data");
    tunetrawl::fetch(m_client, m_recorder, loginTo(m_server), QStringLiteral("/a.mp3"),
                     m_dir.filePath(QStringLiteral("no/such/dir/a.mp3")));
    EXPECT_EQ(m_recorder.errorNumber, QtFtpClient::LocalFileError);
    // The local file is opened after TYPE, so SIZE and RETR are never sent when it cannot be
    // created.
    EXPECT_EQ(m_server.verbs(), QList<QByteArray>({"USER", "PASS", "TYPE"}));
}

TEST_F(QtFtpClientTest, LineBreakInAPathIsNeverSent)
{
    m_server.addFile("/a.mp3", "data");
    // The path contains CR LF; the call is refused, so the smuggled DELE never reaches the server.
    tunetrawl::fetch(m_client, m_recorder, loginTo(m_server),
                     QStringLiteral("/a.mp3\r\nDELE /a.mp3"), local());
    EXPECT_EQ(m_recorder.errorNumber, QtFtpClient::InvalidArgumentError);
    EXPECT_FALSE(m_server.verbs().contains("DELE"));
}

TEST_F(QtFtpClientTest, RefusedConnectionAndMissingHostGiveTheClientsOwnNumbers)
{
    quint16 closedPort = 0;
    {
        // The probe takes a free port and releases it when this scope ends, so connecting to that
        // port is refused.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    m_client.setRemotePort(closedPort);
    m_client.connectToHost(QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(waitUntil([&] { return m_recorder.errorNumber != 0; }));
    EXPECT_EQ(m_recorder.errorNumber, QtFtpClient::ConnectionRefusedError);
    EXPECT_EQ(m_client.phase(), FtpClient::Disconnected);
    // A refusal leaves the client Disconnected, with no reply text.
    EXPECT_TRUE(m_client.replyText().isEmpty());

    m_recorder.errorNumber = 0;
    m_client.connectToHost(QStringLiteral("  "));
    // A blank host is not reported during the call; HostNotFoundError arrives later from the event
    // loop.
    EXPECT_EQ(m_recorder.errorNumber, 0);
    ASSERT_TRUE(waitUntil([&] { return m_recorder.errorNumber != 0; }));
    EXPECT_EQ(m_recorder.errorNumber, QtFtpClient::HostNotFoundError);
}

TEST_F(QtFtpClientTest, OperationsOutOfTurnAreRefused)
{
    // authenticate before any connection fails with NotReadyError, and the error is delivered
    // later, not during the call.
    m_client.authenticate(QStringLiteral("u"), QStringLiteral("p"));
    ASSERT_TRUE(waitUntil([&] { return m_recorder.errorNumber != 0; }));
    EXPECT_EQ(m_recorder.errorNumber, QtFtpClient::NotReadyError);

    m_recorder.errorNumber = 0;
    m_client.setRemotePort(m_server.port());
    m_client.connectToHost(m_server.host());
    ASSERT_TRUE(waitUntil([&] { return m_client.phase() == FtpClient::LoggedOut; }));
    // getFile before login fails with NotReadyError and does not create the local file.
    m_client.getFile(QStringLiteral("/a.mp3"), local());
    ASSERT_TRUE(waitUntil([&] { return m_recorder.errorNumber != 0; }));
    EXPECT_EQ(m_recorder.errorNumber, QtFtpClient::NotReadyError);
    EXPECT_FALSE(QFile::exists(local()));
}

TEST_F(QtFtpClientTest, QuitDuringLoginSilencesEverything)
{
    // The server never answers USER, so the login stays pending.
    m_server.setReply("USER", {});
    m_client.setRemotePort(m_server.port());
    m_client.connectToHost(m_server.host());
    ASSERT_TRUE(waitUntil([&] { return m_client.phase() == FtpClient::LoggedOut; }));

    // Straight after the call: not even the posted busy notification may arrive.
    m_client.authenticate(QStringLiteral("u"), QStringLiteral("p"));
    m_client.quit();
    runEventsFor(static_cast<int>(ShortLimit.count()) * 2);
    // A quit straight after authenticate suppresses even the busy notification that was already
    // posted.
    EXPECT_TRUE(m_recorder.events.isEmpty());

    // While the server keeps the login waiting.
    m_client.connectToHost(m_server.host());
    ASSERT_TRUE(waitUntil([&] { return m_client.phase() == FtpClient::LoggedOut; }));
    m_client.authenticate(QStringLiteral("u"), QStringLiteral("p"));
    ASSERT_TRUE(waitUntil([&] { return m_server.verbs().count("USER") == 1; }));
    m_client.quit();
    runEventsFor(static_cast<int>(ShortLimit.count()) * 2);
    // Once USER has reached the server, busy has already been delivered; quit stops everything
    // after it.
    EXPECT_EQ(m_recorder.events, QStringList({"busy"}));
    EXPECT_EQ(m_client.phase(), FtpClient::Disconnected);
}

TEST_F(QtFtpClientTest, QuitDuringTransferSilencesEverything)
{
    const QByteArray body = randomBytes(4 * 1024 * 1024);
    m_server.addFile("/big.mp3", body);
    m_server.setDataPace(256 * 1024, 5ms);
    bool quitted = false;
    // Quits on the first Data state; `quitted` ensures quit is called only once.
    m_recorder.onDocument = [&](int state) {
        if (state == FtpClient::Data && !quitted) {
            quitted = true;
            m_client.quit();
        }
    };
    ASSERT_TRUE(tunetrawl::logIn(m_client, m_recorder, loginTo(m_server)));
    m_client.getFile(QStringLiteral("/big.mp3"), local());
    ASSERT_TRUE(waitUntil([&] { return quitted; }));
    runEventsFor(static_cast<int>(ShortLimit.count()) * 2);

    EXPECT_EQ(m_recorder.events, QStringList({"busy", "idle", "begin", "data"}));
    EXPECT_EQ(m_client.phase(), FtpClient::Disconnected);
    // One block reached the file, and the file was closed with it.
    const QByteArray kept = fileContents(local());
    // At most one block was written, and it matches the start of the body.
    EXPECT_LE(kept.size(), QtFtpClient::BlockSize);
    EXPECT_TRUE(body.startsWith(kept));
}

TEST_F(QtFtpClientTest, QuitWhenNeverConnectedIsHarmlessAndTheClientStaysUsable)
{
    // quit on a client that never connected does nothing, so calling it twice is harmless.
    m_client.quit();
    m_client.quit();
    m_server.addFile("/a.mp3", "0123456789");
    tunetrawl::fetch(m_client, m_recorder, loginTo(m_server), QStringLiteral("/a.mp3"), local());
    EXPECT_EQ(m_recorder.events, QStringList({"busy", "idle", "begin", "data", "end"}));
    m_client.quit();

    // A second connection after a finished one starts clean.
    m_recorder.events.clear();
    m_server.setGreeting("421 Too many users - please try again later");
    m_client.connectToHost(m_server.host());
    // The new connection starts with an empty reply text, not the 226 left from the previous
    // transfer.
    EXPECT_TRUE(m_client.replyText().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return m_recorder.errorNumber != 0; }));
    EXPECT_EQ(m_recorder.errorNumber, 421);
}

TEST(QtFtpClientIpv6, FetchesOverIpv6Loopback)
{
    ScriptedFtpServer server(QHostAddress::LocalHostIPv6);
    // The test is skipped when the IPv6 loopback cannot be used here.
    if (!server.isListening())
        GTEST_SKIP() << "no IPv6 loopback here";
    QTemporaryDir dir;
    QtFtpClient client(ShortLimit);
    FtpClientRecorder recorder(client);
    const QByteArray body = randomBytes(50'000);
    server.addFile("/six.mp3", body);
    tunetrawl::fetch(client, recorder, loginTo(server), QStringLiteral("/six.mp3"),
                     dir.filePath(QStringLiteral("six.mp3")));
    EXPECT_EQ(recorder.events, QStringList({"busy", "idle", "begin", "data", "end"}));
    EXPECT_TRUE(fileContents(dir.filePath(QStringLiteral("six.mp3"))) == body);
    // Written as a link would write it.
    client.quit();
    recorder.events.clear();
    // The host is given in brackets, as in a link, and must still connect and reach LoggedOut
    // instead of an error.
    client.connectToHost(QStringLiteral("[::1]"));
    ASSERT_TRUE(
        waitUntil([&] { return client.phase() == FtpClient::LoggedOut || recorder.errorNumber; }));
    EXPECT_EQ(client.phase(), FtpClient::LoggedOut);
}

} // namespace
