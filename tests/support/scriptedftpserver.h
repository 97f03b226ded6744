#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>

#include <chrono>

namespace tunetrawl {

// A scripted FTP server for tests, on one loopback address (127.0.0.1 or ::1) with its
// own passive data listener on the same address.
//
// Out of the box it is a small working server: any USER and PASS log in, TYPE, SIZE,
// EPSV, PASV, RETR and QUIT work for the files added with addFile(). Each reply can be
// replaced per command; a reply is given without its last line end, lines of a
// multi-line reply separated by "\r\n". An empty reply means silence. After any reply
// starting with "421" the server closes the control connection, as real servers do.
class ScriptedFtpServer final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScriptedFtpServer)
public:
    enum class Cut { Close, Reset };

    explicit ScriptedFtpServer(const QHostAddress &address = QHostAddress::LocalHost,
                               QObject *parent = nullptr);
    ~ScriptedFtpServer() override;

    // False when the address cannot be used here (no IPv6, say).
    bool isListening() const;
    quint16 port() const { return m_control.serverPort(); }
    // The address as a host name for the client: "127.0.0.1" or "::1".
    QString host() const { return m_address.toString(); }

    // Sent on connect; default "220 Scripted FTP server ready".
    void setGreeting(const QByteArray &reply) { m_greeting = reply; }
    // Replaces the built-in reply to a command verb ("USER", "PASS", "TYPE", "SIZE",
    // "EPSV", "PASV", "RETR", ...). A replaced RETR transfers nothing.
    void setReply(const QByteArray &verb, const QByteArray &reply)
    {
        m_replies.insert(verb, reply);
    }
    // Served by RETR and measured by SIZE under exactly this path.
    void addFile(const QByteArray &path, const QByteArray &body) { m_files.insert(path, body); }
    // RETR's replies before and after the data; defaults "150 ..." and "226 ...".
    void setTransferReplies(const QByteArray &preliminary, const QByteArray &final);
    // The body leaves in parts of partBytes, one every pause (default: all at once).
    void setDataPace(qint64 partBytes, std::chrono::milliseconds pause);
    // The data connection ends after this many bytes of the body: closed, or reset.
    // The final transfer reply follows as usual (or not, when set empty).
    void cutDataAfter(qint64 bytes, Cut how);
    // The address a PASV reply names, as "h1,h2,h3,h4" (default "127,0,0,1"). The data
    // listener stays on the server's own address.
    void setPassiveAddress(const QByteArray &commaAddress) { m_passiveAddress = commaAddress; }
    // The port of the passive data listener.
    quint16 dataPort() const { return m_data.serverPort(); }

    // A hostile reply to a verb (empty verb: the greeting): head, then unit repeated
    // `repeats` times (negative: until the client goes), all sent as they are given, no
    // line end added. Written as the client takes it, so the server holds little of it.
    void setFlood(const QByteArray &verb, const QByteArray &head, const QByteArray &unit,
                  qint64 repeats);
    // After the body, RETR goes on sending this many more bytes (negative: without end),
    // as the client takes them.
    void setDataOverrun(qint64 extraBytes) { m_overrun = extraBytes; }

    // Every command line received, in order, without its line end.
    QList<QByteArray> commands() const { return m_commands; }
    // The verbs of commands(), upper case.
    QList<QByteArray> verbs() const;
    int controlConnections() const { return m_controlConnections; }
    int dataConnections() const { return m_dataConnections; }

Q_SIGNALS:
    void commandReceived(const QByteArray &line);

private:
    class Session;

    void onControlConnection();
    void onDataConnection();
    void onLine(Session *session, const QByteArray &line);
    void say(Session *session, const QByteArray &reply);
    QByteArray builtInReply(Session *session, const QByteArray &verb, const QByteArray &argument);
    void startTransfer(Session *session);
    void sendPart(Session *session);
    void endData(Session *session);
    void startFlood(Session *session, const QByteArray &verb);
    void fillFlood(Session *session);
    void fillData(Session *session);

    QHostAddress m_address;
    QTcpServer m_control;
    QTcpServer m_data;
    QByteArray m_greeting = "220 Scripted FTP server ready";
    QHash<QByteArray, QByteArray> m_replies;
    QHash<QByteArray, QByteArray> m_files;
    QByteArray m_preliminary = "150 Opening BINARY mode data connection";
    QByteArray m_final = "226 Transfer complete";
    QByteArray m_passiveAddress = "127,0,0,1";
    qint64 m_partBytes = 0;
    std::chrono::milliseconds m_pause{0};
    qint64 m_cutAfter = -1;
    Cut m_cut = Cut::Close;
    struct Flood
    {
        QByteArray head;
        QByteArray unit;
        qint64 repeats = 0;
    };
    QHash<QByteArray, Flood> m_floods;
    qint64 m_overrun = 0;

    // The session whose passive request the next data connection answers.
    QPointer<QObject> m_passiveSession;
    QList<QByteArray> m_commands;
    int m_controlConnections = 0;
    int m_dataConnections = 0;
};

} // namespace tunetrawl
