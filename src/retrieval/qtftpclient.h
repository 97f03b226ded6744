#pragma once

#include "retrieval/ftpclient.h"
#include "retrieval/ftpreplyreader.h"

#include <QByteArray>
#include <QFile>
#include <QTimer>

#include <chrono>
#include <functional>

class QTcpSocket;

namespace tunetrawl {

// The FTP connection on QTcpSocket. One command at a time on the control connection;
// files come over a passive data connection (EPSV, else PASV) that always goes to the
// control connection's peer, whatever address a PASV reply names.
//
// Error numbers: a refusing reply's own number (100-599), or one of the numbers below.
// After an error of the client's own the connection is closed (phase 0); after a
// refusing reply it stays as it was, so a failed login can be retried.
class QtFtpClient final : public FtpClient {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QtFtpClient)
public:
    static constexpr int HostNotFoundError = 1001;
    static constexpr int ConnectionRefusedError = 1002;
    // Any other failure of the control connection, also when the server closes it.
    static constexpr int ConnectionError = 1003;
    // A command got no reply (and a transfer no data) within the reply limit.
    static constexpr int TimeoutError = 1004;
    // Something that is not an FTP reply, or a reply past the reader's bounds.
    static constexpr int ProtocolError = 1005;
    static constexpr int DataConnectionError = 1006;
    static constexpr int LocalFileError = 1007;
    // The server ended the transfer before the size it announced.
    static constexpr int ShortTransferError = 1008;
    // The operation does not fit the connection's phase (not connected, not logged in,
    // another command still running).
    static constexpr int NotReadyError = 1009;
    // A name or path holding a line break, which would smuggle in a second command.
    static constexpr int InvalidArgumentError = 1010;
    // The server sent more than the size it announced; what it sent is not that file,
    // and a server that never stops must not fill the disk.
    static constexpr int LongTransferError = 1011;

    static constexpr std::chrono::milliseconds DefaultReplyLimit{40'000};
    // One data notification never covers more than this.
    static constexpr qint64 BlockSize = 64 * 1024;

    explicit QtFtpClient(std::chrono::milliseconds replyLimit = DefaultReplyLimit,
                         QObject *parent = nullptr);
    ~QtFtpClient() override;

    void setRemotePort(quint16 port) override { m_port = port; }
    quint16 remotePort() const override { return m_port; }
    void connectToHost(const QString &host) override;
    int phase() const override { return m_phase; }
    void authenticate(const QString &user, const QString &password) override;
    void getFile(const QString &remotePath, const QString &localPath) override;
    void quit() override;
    QString replyText() const override { return m_replyText; }
    qint64 totalBytes() const override { return m_totalBytes; }
    qint64 bytesSoFar() const override { return m_bytesSoFar; }

private:
    // What the client waits for.
    enum class Step { Idle, Greeting, User, Pass, Type, Size, Epsv, Pasv, DataConnect, Retr };

    void startLogin(const QString &user, const QString &password);
    void startGet(const QString &remotePath, const QString &localPath);
    void send(const QByteArray &command, Step step);

    void onControlReadyRead();
    void onControlError();
    void onReply(int code);
    void onLoginReply(int code);
    void onGetReply(int code);
    void openDataConnection(quint16 port);
    void onDataReadyRead();
    void onDataError();
    void finishTransferIfDone();
    void onTimeout();

    // A refusing reply: the command ends, the connection stays.
    void refuse(int code);
    // A failure of the client's own: the connection is closed.
    void fail(int number, const QString &description);
    // Closes sockets and file; stale signals and posted work of the old connection are
    // dropped from here on.
    void drop(bool sayQuit);
    void closeData();

    // Emitted at once from socket and timer handlers, posted when inside a public call.
    void notifyError(int number, const QString &description);
    void notifyBusy(bool busy);
    void notifyDocument(TransferState state);
    void post(std::function<void()> work);

    std::chrono::milliseconds m_replyLimit;
    quint16 m_port = DefaultPort;
    int m_phase = Disconnected;
    Step m_step = Step::Idle;
    QString m_replyText;

    QTcpSocket *m_control = nullptr;
    QTcpSocket *m_data = nullptr;
    FtpReplyReader m_reader;
    QTimer m_replyTimer;
    // Bumped whenever a connection is dropped; posted work from before compares against it.
    quint64 m_generation = 0;
    int m_callDepth = 0;

    QByteArray m_password;
    QByteArray m_retrPath;
    QFile m_file;
    qint64 m_totalBytes = 0;
    qint64 m_bytesSoFar = 0;
    bool m_begun = false;
    bool m_transferReplied = false;
    bool m_dataClosed = false;
};

} // namespace tunetrawl
