#pragma once

#include "retrieval/ftpclient.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace tunetrawl {

// Records every notification of one FTP client in order: "busy", "idle", "error",
// "begin", "data", "end" (a run of data notifications shows once). Checks on the way
// that each data notification reports more bytes, at most BlockLimit more.
class FtpClientRecorder final : public QObject {
public:
    static constexpr qint64 BlockLimit = 64 * 1024;

    explicit FtpClientRecorder(FtpClient &client);

    bool ended() const { return errorNumber != 0 || events.contains(QStringLiteral("end")); }
    bool loggedIn() const { return errorNumber != 0 || events.contains(QStringLiteral("idle")); }

    QStringList events;
    int errorNumber = 0;
    QString errorText;
    // Called after each document notification was recorded.
    std::function<void(int transferState)> onDocument;

private:
    FtpClient &m_client;
    qint64 m_lastBytes = 0;
};

struct ServerLogin {
    QString host;
    quint16 port = FtpClient::DefaultPort;
    QString user;
    QString password;
};

// Connects and logs in, stopping at the first error; checks on the way that no call
// notifies from inside itself. True when logged in.
bool logIn(FtpClient &client, FtpClientRecorder &recorder, const ServerLogin &login,
           int timeoutMs = 10'000);

// logIn(), then one file. True when the file arrived.
bool fetch(FtpClient &client, FtpClientRecorder &recorder, const ServerLogin &login,
           const QString &remotePath, const QString &localPath, int timeoutMs = 10'000);

} // namespace tunetrawl
