/*
 * Replays a scripted FTP session. Each command records what it was asked, then queues its answer
 * with later(), so replies arrive from the event loop after the caller returns. quit() bumps a
 * generation counter that drops any answer still queued. getFile streams the scripted bytes to the
 * local file one block per event-loop turn.
 */
#include "fakeftpclient.h"

#include <QTimer>

#include <algorithm>

template <class Step>
void FakeFtpClient::later(Step step)
{
    // The generation is captured when the step is queued; if quit() runs in between, the counts
    // differ and the step is dropped.
    const quint64 generation = m_generation;
    QTimer::singleShot(0, this, [this, generation, step] {
        if (generation == m_generation)
            step();
    });
}

void FakeFtpClient::connectToHost(const QString &host)
{
    connects << host + u':' + QString::number(m_port);
    if (script.connect == Answer::Ok)
        later([this] { greet(); });
    else if (script.connect == Answer::Refuse)
        later([this] { refuse(); });
}

void FakeFtpClient::greet()
{
    reply = QStringLiteral("220 Welcome");
    m_phase = LoggedOut;
}

void FakeFtpClient::authenticate(const QString &user, const QString &password)
{
    logins << user + u':' + password;
    // The busy signal is queued before the outcome, so listeners receive it first.
    later([this] { Q_EMIT busyNotified(true); });
    if (script.login == Answer::Ok)
        later([this] { endLogin(); });
    else if (script.login == Answer::Refuse)
        later([this] { refuse(); });
}

void FakeFtpClient::endLogin()
{
    reply = QStringLiteral("230 Logged in");
    m_phase = LoggedIn;
    Q_EMIT busyNotified(false);
}

void FakeFtpClient::refuse()
{
    reply = script.refuseReply;
    Q_EMIT errorNotified(script.refuseNumber, reply);
}

void FakeFtpClient::getFile(const QString &remotePath, const QString &localPath)
{
    gets << remotePath + QStringLiteral(" -> ") + localPath;
    if (script.get == Answer::Refuse) {
        later([this] { refuse(); });
        return;
    }
    m_file.setFileName(localPath);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        later([this] { Q_EMIT errorNotified(1, QStringLiteral("cannot write")); });
        return;
    }
    // Without an announced size the total stays 0, and only bytesSoFar shows progress.
    m_total = script.announceSize ? script.file.size() : 0;
    m_soFar = 0;
    reply = QStringLiteral("150 Opening BINARY mode data connection");
    later([this] {
        Q_EMIT documentNotified(Begin);
        if (script.get == Answer::Ok)
            later([this] { sendBlock(); });
    });
}

void FakeFtpClient::sendBlock()
{
    // With the default 6000-byte file and 1500-byte blocks, four Data notices come before End. A
    // stallAfter of 2000 writes 1500 bytes, then 500, then stops without End.
    if (script.stallAfter >= 0 && m_soFar >= script.stallAfter)
        return;
    if (m_soFar < script.file.size()) {
        qint64 size = std::min(script.blockSize, script.file.size() - m_soFar);
        if (script.stallAfter >= 0)
            size = std::min(size, script.stallAfter - m_soFar);
        m_file.write(script.file.constData() + m_soFar, size);
        m_soFar += size;
        Q_EMIT documentNotified(Data);
        later([this] { sendBlock(); });
        return;
    }
    m_file.close();
    reply = QStringLiteral("226 Transfer complete");
    Q_EMIT documentNotified(End);
}

void FakeFtpClient::quit()
{
    ++quitCount;
    ++m_generation;
    m_file.close();
    m_phase = Disconnected;
}
