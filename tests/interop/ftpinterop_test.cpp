/*
 * Runs the Qt FTP client against real FTP servers started as child processes, with each suite
 * instantiated once per server setup. Each test starts its server through START_SERVER, which
 * skips the test when the server's programs are missing. It then drives a QtFtpClient with an
 * FtpClientRecorder attached and checks the recorded events, the error number and the client's
 * last reply text. The fetch suite compares a downloaded file byte for byte with random data put
 * on the server. The limit suite fills a one-user server and checks the 421 turned on a second
 * client, and the login suite checks the greeting and the 530 for a wrong password.
 */
#include "ftpserverprocess.h"

#include "retrieval/qtftpclient.h"
#include "support/eventwait.h"
#include "support/ftpclientrecorder.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace tunetrawl;

using namespace std::chrono_literals;
using tunetrawl::FtpClient;
using tunetrawl::FtpClientRecorder;
using tunetrawl::ServerLogin;
using tunetrawl::FtpServerProcess;
using tunetrawl::QtFtpClient;
using Kind = FtpServerProcess::Kind;

namespace {

constexpr auto ReplyLimit = 10s;
const QString AnonymousPassword = QStringLiteral("fan@tunetrawl.invalid");

// Qt::Uninitialized skips zero-filling because the loop overwrites every byte; bounded(256) yields
// 0 to 255, so any byte value can occur in the body.
QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes)
        c = static_cast<char>(QRandomGenerator::global()->bounded(256));
    return bytes;
}

// One parameter row. The fields after kind are filled by position in the instantiation below, in
// the order ipv6, anonymous, foreignPasv.
struct ServerCase {
    const char *name;
    Kind kind;
    bool ipv6 = false;
    bool anonymous = false;
    // pyftpdlib without EPSV, its PASV replies naming an address nothing listens on.
    bool foreignPasv = false;
};

// gtest finds this overload by argument-dependent lookup and prints the parameter as its name in
// failure messages, instead of a byte dump of the struct.
void PrintTo(const ServerCase &setup, std::ostream *out)
{
    *out << setup.name;
}

// Starts the server, or skips the test when the server is not installed.
#define START_SERVER(kind, server, options)                                                        \
    do {                                                                                           \
        if (const QString missing = FtpServerProcess::missing(kind); !missing.isEmpty())           \
            GTEST_SKIP() << missing.toStdString();                                                 \
        const QString problem = (server).start(options);                                           \
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();                                   \
    } while (false)

class FtpInteropTest : public ::testing::TestWithParam<ServerCase> { };

TEST_P(FtpInteropTest, FetchesAFileIntact)
{
    const ServerCase &setup = GetParam();
    FtpServerProcess server(setup.kind);
    FtpServerProcess::Options options;
    // The login below is built from options.address.toString(), so the client connects over the
    // same address family the server was bound to.
    options.address = setup.ipv6 ? QHostAddress::LocalHostIPv6 : QHostAddress::LocalHost;
    if (setup.anonymous) {
        options.anonymous = true;
    } else {
        options.user = QStringLiteral("fan");
        // This password is never written raw into pure-ftpd's colon-separated user file;
        // prepareUser writes only its hash.
        options.password = QStringLiteral("s3cret:pass");
    }
    options.noEpsv = setup.foreignPasv;
    if (setup.foreignPasv)
        options.masquerade = QStringLiteral("10.255.255.1");
    START_SERVER(setup.kind, server, options);
    // freePort lets the kernel pick the port, so a pass here means the client used the port from
    // the login rather than FtpClient::DefaultPort.
    ASSERT_NE(server.port(), FtpClient::DefaultPort);
    // 600 * 1024 + 7 = 614407 bytes, which is not a multiple of 1024, so a transfer that rounds to
    // whole kilobytes would fail the comparison below.
    const QByteArray body = randomBytes(600 * 1024 + 7);
    ASSERT_TRUE(server.addFile(QStringLiteral("song.mp3"), body));

    QTemporaryDir dir;
    const QString local = dir.filePath(QStringLiteral("song.mp3"));
    QtFtpClient client(ReplyLimit);
    FtpClientRecorder recorder(client);
    const ServerLogin login{options.address.toString(), server.port(),
                         setup.anonymous ? QStringLiteral("anonymous") : options.user,
                         setup.anonymous ? AnonymousPassword : options.password};
    EXPECT_TRUE(
        tunetrawl::fetch(client, recorder, login, QStringLiteral("/song.mp3"), local, 20'000))
        << recorder.errorNumber << " " << recorder.errorText.toStdString();

    // A successful fetch must report exactly this order: busy, idle, then begin, data and end of
    // the transfer.
    EXPECT_EQ(recorder.events, QStringList({"busy", "idle", "begin", "data", "end"}));
    // Both the announced total and the running count must equal the body size, so neither
    // overshoots nor stops short.
    EXPECT_EQ(client.totalBytes(), body.size());
    EXPECT_EQ(client.bytesSoFar(), body.size());
    QFile file(local);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == body);
    // The last reply kept must be the 226 that closes the transfer, not some earlier reply.
    EXPECT_TRUE(client.replyText().startsWith(QStringLiteral("226")))
        << client.replyText().toStdString();
    client.quit();
}

// The lambda names each instance after ServerCase::name; for example, the last row is IPv4,
// anonymous and foreignPasv.
INSTANTIATE_TEST_SUITE_P(
    Servers, FtpInteropTest,
    ::testing::Values(ServerCase{"pure_ftpd_user_ipv4", Kind::PureFtpd},
                      ServerCase{"pure_ftpd_user_ipv6", Kind::PureFtpd, true},
                      ServerCase{"pyftpdlib_anonymous_ipv4", Kind::Pyftpdlib, false, true},
                      ServerCase{"pyftpdlib_user_ipv6", Kind::Pyftpdlib, true},
                      ServerCase{"pyftpdlib_pasv_only_naming_a_foreign_address", Kind::Pyftpdlib,
                                 false, true, true}),
    [](const ::testing::TestParamInfo<ServerCase> &info) { return std::string(info.param.name); });

// Past its limit each server turns a newcomer away with its own 421 text, which the
// client keeps for the program to read.
class FtpInteropLimitTest : public ::testing::TestWithParam<std::pair<Kind, const char *>> { };

TEST_P(FtpInteropLimitTest, NewcomerPastTheLimitGets421WithTheServersText)
{
    // Each row pairs a server kind with the exact 421 line that server sends.
    const auto [kind, expectedText] = GetParam();
    FtpServerProcess server(kind);
    FtpServerProcess::Options options;
    options.user = QStringLiteral("fan");
    options.password = QStringLiteral("secret");
    // With one slot, the first login takes the only place and the second client is refused.
    options.maxUsers = 1;
    START_SERVER(kind, server, options);
    const ServerLogin login{QStringLiteral("127.0.0.1"), server.port(), options.user,
                         options.password};

    QtFtpClient first(ReplyLimit);
    FtpClientRecorder firstRecorder(first);
    ASSERT_TRUE(tunetrawl::logIn(first, firstRecorder, login));
    // A multi-line greeting (pure-ftpd) is kept whole.
    EXPECT_TRUE(first.replyText().startsWith(QStringLiteral("2")));

    QtFtpClient second(ReplyLimit);
    FtpClientRecorder secondRecorder(second);
    // The refusal must arrive as a single error event with no busy before it, and the client must
    // end disconnected.
    EXPECT_FALSE(tunetrawl::logIn(second, secondRecorder, login));
    EXPECT_EQ(secondRecorder.events, QStringList({"error"}));
    EXPECT_EQ(secondRecorder.errorNumber, 421);
    EXPECT_EQ(second.replyText(), QString::fromLatin1(expectedText));
    EXPECT_EQ(second.phase(), FtpClient::Disconnected);
    first.quit();
}

// Names come from FtpServerProcess::name, giving the instances pure_ftpd and pyftpdlib.
INSTANTIATE_TEST_SUITE_P(
    Servers, FtpInteropLimitTest,
    ::testing::Values(std::pair{Kind::PureFtpd,
                                "421 1 users (the maximum) are already logged in, sorry"},
                      std::pair{Kind::Pyftpdlib, "421 Too many users - please try again later"}),
    [](const auto &info) { return FtpServerProcess::name(info.param.first).toStdString(); });

class FtpInteropLoginTest : public ::testing::TestWithParam<Kind> { };

TEST_P(FtpInteropLoginTest, WrongPasswordIs530AndTheGreetingIsKeptWhole)
{
    FtpServerProcess server(GetParam());
    FtpServerProcess::Options options;
    options.user = QStringLiteral("fan");
    options.password = QStringLiteral("secret");
    START_SERVER(GetParam(), server, options);

    QtFtpClient client(ReplyLimit);
    FtpClientRecorder recorder(client);
    // The client is connected by hand rather than through logIn, so the greeting can be read
    // before any credentials are sent.
    client.setRemotePort(server.port());
    client.connectToHost(QStringLiteral("localhost"));
    ASSERT_TRUE(
        waitUntil([&] { return client.phase() == FtpClient::LoggedOut || recorder.errorNumber; }));
    // In a multi-line FTP reply, the earlier lines carry "220-" and only the final line carries
    // "220 " with a space, so splitting on CRLF lets both ends be checked.
    const QStringList greeting = client.replyText().split(QStringLiteral("\r\n"));
    EXPECT_TRUE(greeting.last().startsWith(QStringLiteral("220 ")));
    // pure-ftpd greets in several lines.
    if (GetParam() == Kind::PureFtpd) {
        EXPECT_GT(greeting.size(), 1);
        EXPECT_TRUE(greeting.first().startsWith(QStringLiteral("220-")));
    }

    client.authenticate(options.user, QStringLiteral("wrong"));
    ASSERT_TRUE(waitUntil([&] { return recorder.loggedIn(); }, 20'000));
    // The wrong password must yield busy and then error, with no idle in between.
    EXPECT_EQ(recorder.events, QStringList({"busy", "error"}));
    EXPECT_EQ(recorder.errorNumber, 530);
    EXPECT_TRUE(client.replyText().startsWith(QStringLiteral("530 ")))
        << client.replyText().toStdString();
    client.quit();
}

INSTANTIATE_TEST_SUITE_P(Servers, FtpInteropLoginTest,
                         ::testing::Values(Kind::PureFtpd, Kind::Pyftpdlib), [](const auto &info) {
                             return FtpServerProcess::name(info.param).toStdString();
                         });

} // namespace
