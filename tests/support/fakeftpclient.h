#pragma once

#include "retrieval/ftpclient.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

// A scripted FTP client. Each command is answered from the event loop (never inside the
// call), the way the script says; a Silent answer leaves the test to finish the command
// with the manual functions below. A get writes the scripted file in blocks.
class FakeFtpClient final : public tunetrawl::FtpClient
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FakeFtpClient)
public:
    enum class Answer { Ok, Refuse, Silent };

    struct Script
    {
        Answer connect = Answer::Ok;
        Answer login = Answer::Ok;
        Answer get = Answer::Ok;
        // The error number and the reply of a refused command.
        int refuseNumber = 530;
        QString refuseReply = QStringLiteral("530 Login incorrect.");
        // What a get writes, and whether the server announces its size.
        QByteArray file = QByteArray(6000, 'x');
        bool announceSize = true;
        qint64 blockSize = 1500;
        // A get goes silent after this many bytes (-1: never).
        qint64 stallAfter = -1;
    };
    Script script;

    explicit FakeFtpClient(QObject *parent = nullptr) : FtpClient(parent) {}

    void setRemotePort(quint16 port) override { m_port = port; }
    quint16 remotePort() const override { return m_port; }
    void connectToHost(const QString &host) override;
    int phase() const override { return m_phase; }
    void authenticate(const QString &user, const QString &password) override;
    void getFile(const QString &remotePath, const QString &localPath) override;
    void quit() override;
    QString replyText() const override { return reply; }
    qint64 totalBytes() const override { return m_total; }
    qint64 bytesSoFar() const override { return m_soFar; }

    // Manual endings of Silent commands.
    void greet();
    void endLogin();

    // The last reply, as the retrieval reads it.
    QString reply;

    // "host:port", "user:password", "remote -> local", in the order asked.
    QStringList connects;
    QStringList logins;
    QStringList gets;
    int quitCount = 0;

private:
    template <class Step>
    void later(Step step);
    void refuse();
    void sendBlock();

    quint16 m_port = DefaultPort;
    int m_phase = Disconnected;
    qint64 m_total = 0;
    qint64 m_soFar = 0;
    QFile m_file;
    // Bumped by quit(); answers queued before it are dropped.
    quint64 m_generation = 0;
};
