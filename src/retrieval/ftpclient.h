#pragma once

#include <QObject>
#include <QString>

namespace tunetrawl {

// The FTP connection the retrieval drives: staged connect, login and one file, with the
// server's last reply kept for the program to read. Every operation returns at once;
// its end is reported through the notifications below, always on the event loop's
// thread and never from inside the call that started it.
//
// Contract the retrieval relies on:
// - connectToHost(): phase() becomes LoggedOut (1) once the server's greeting has arrived;
//   a failure raises errorNotified.
// - authenticate(): busyNotified(true), then busyNotified(false) when the login succeeded,
//   or errorNotified with the reply number when it did not. Every command ends with one
//   of the two, also when the server stays silent (a time limit of the client's own).
// - getFile(): documentNotified(Begin) before the first data, (Data) for each block written
//   to the local file, (End) once the local file is complete and closed; or errorNotified.
// - quit(): ends the connection at any stage; harmless when never connected.
// - replyText(): the last reply whole ("421 Too many users..." with every line of a
//   multi-line reply, lines separated by CR LF); empty before the first reply.
class FtpClient : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FtpClient)
public:
    enum Phase { Disconnected = 0, LoggedOut = 1, LoggedIn = 2 };
    enum TransferState { Begin = 1, Data = 3, End = 5 };
    static constexpr quint16 DefaultPort = 21;

    explicit FtpClient(QObject *parent = nullptr) : QObject(parent) {}

    // Used by the next connectToHost(); keeps its value until set again.
    virtual void setRemotePort(quint16 port) = 0;
    virtual quint16 remotePort() const = 0;
    virtual void connectToHost(const QString &host) = 0;
    virtual int phase() const = 0;
    virtual void authenticate(const QString &user, const QString &password) = 0;
    // Copies the remote file to a new local file (created or truncated).
    virtual void getFile(const QString &remotePath, const QString &localPath) = 0;
    virtual void quit() = 0;
    virtual QString replyText() const = 0;

    // The transfer-state object of the last document notification.
    virtual qint64 totalBytes() const = 0; // 0 when the server gave no size
    virtual qint64 bytesSoFar() const = 0;

Q_SIGNALS:
    void busyNotified(bool busy);
    // number: the reply number of a refusing reply, or the client's own nonzero number.
    void errorNotified(int number, const QString &description);
    void documentNotified(int transferState);
};

} // namespace tunetrawl
