/*
 * Drives an FtpClient through a login and a single download for tests, recording its signals in
 * order on an FtpClientRecorder. The recorder's constructor hooks the busy, error and document
 * signals. logIn() and fetch() issue each client call and then spin the event loop with waitUntil
 * until the recorder shows that the step ended. Both helpers check that a call adds no event
 * before it returns, so notifications must come later from the event loop.
 */
#include "ftpclientrecorder.h"

#include "support/eventwait.h"

#include <gtest/gtest.h>

namespace tunetrawl {

FtpClientRecorder::FtpClientRecorder(FtpClient &client)
    : m_client(client)
{
    connect(&client, &FtpClient::busyNotified, this, [this](bool busy) {
        events << (busy ? QStringLiteral("busy") : QStringLiteral("idle"));
    });
    connect(&client, &FtpClient::errorNotified, this, [this](int number, const QString &text) {
        events << QStringLiteral("error");
        errorNumber = number;
        errorText = text;
    });
    // Document states other than Begin, Data and End are recorded as "other".
    connect(&client, &FtpClient::documentNotified, this, [this](int state) {
        const QString name = state == FtpClient::Begin ? QStringLiteral("begin")
            : state == FtpClient::Data                 ? QStringLiteral("data")
            : state == FtpClient::End                  ? QStringLiteral("end")
                                                       : QStringLiteral("other");
        // Identical states in a row collapse, so ten data notifications in a row leave a single
        // "data" entry.
        if (events.isEmpty() || events.last() != name)
            events << name;
        // Begin resets the byte baseline, so a transfer's first Data notification is measured from
        // zero.
        if (state == FtpClient::Begin)
            m_lastBytes = 0;
        if (state == FtpClient::Data) {
            EXPECT_GT(m_client.bytesSoFar(), m_lastBytes);
            EXPECT_LE(m_client.bytesSoFar() - m_lastBytes, BlockLimit);
            m_lastBytes = m_client.bytesSoFar();
        }
        if (onDocument)
            onDocument(state);
    });
}

bool logIn(FtpClient &client, FtpClientRecorder &recorder, const ServerLogin &login, int timeoutMs)
{
    client.setRemotePort(login.port);
    const qsizetype before = recorder.events.size();
    client.connectToHost(login.host);
    EXPECT_EQ(recorder.events.size(), before);
    // The greeting counts as answered once the client reaches LoggedOut. An error also ends the
    // wait, and the return then reports it.
    const bool answered
        = waitUntil([&] { return client.phase() == FtpClient::LoggedOut || recorder.errorNumber; },
                    timeoutMs);
    EXPECT_TRUE(answered) << "no greeting";
    if (!answered || recorder.errorNumber)
        return false;
    client.authenticate(login.user, login.password);
    EXPECT_EQ(recorder.events.size(), before);
    const bool ended = waitUntil([&] { return recorder.loggedIn(); }, timeoutMs);
    EXPECT_TRUE(ended) << "the login never ended";
    if (!ended || recorder.errorNumber)
        return false;
    EXPECT_EQ(client.phase(), FtpClient::LoggedIn);
    return true;
}

bool fetch(FtpClient &client, FtpClientRecorder &recorder, const ServerLogin &login,
           const QString &remotePath, const QString &localPath, int timeoutMs)
{
    if (!logIn(client, recorder, login, timeoutMs))
        return false;
    const qsizetype before = recorder.events.size();
    client.getFile(remotePath, localPath);
    EXPECT_EQ(recorder.events.size(), before);
    const bool ended = waitUntil([&] { return recorder.ended(); }, timeoutMs);
    EXPECT_TRUE(ended) << "the transfer never ended";
    // Success needs the "end" event with no error, because ended() is also true after an error.
    return ended && recorder.errorNumber == 0;
}

} // namespace tunetrawl
