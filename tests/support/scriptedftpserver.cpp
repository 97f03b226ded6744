/*
 * Runs ScriptedFtpServer's sessions. Each control connection becomes a Session that splits
 * incoming text into lines, records them, and answers with a flood, a replaced reply or the
 * built-in one, in that order of priority. A PASV or EPSV command marks its session as the owner
 * of the next data connection. RETR and that connection may arrive in either order, and
 * startTransfer() runs once both are present. Data then leaves either paced by timers (sendPart)
 * or generated as the socket drains (fillData). endData() closes or resets the data connection
 * before the final reply goes out on the control connection.
 */
#include "scriptedftpserver.h"

#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

#include <algorithm>
#include <limits>

namespace tunetrawl {

namespace {

// What a flood or an overrun keeps queued in the server at most.
constexpr qint64 FloodQueueBytes = 256 * 1024;
// The largest single write of flood or overrun data.
constexpr qint64 FloodPieceBytes = 64 * 1024;

} // namespace

// One control connection and, while a transfer runs, its data connection.
class ScriptedFtpServer::Session final : public QObject {
public:
    // Re-parenting ties the control socket's lifetime to the session, which is deleted when that
    // socket disconnects.
    explicit Session(QTcpSocket *control, QObject *parent)
        : QObject(parent)
        , control(control)
    {
        control->setParent(this);
    }

    QTcpSocket *control;
    // A guarded pointer, so a data socket deleted after endData() reads as null here.
    QPointer<QTcpSocket> data;
    QByteArray pendingLine;
    // Set by RETR and cleared when the transfer starts, so one RETR starts at most one transfer.
    bool transferWaiting = false;
    QByteArray body;
    qint64 sent = 0;
    // Where sending stops: the body size, a cut point, or the body plus the overrun.
    qint64 limit = 0;
    // Data past the body is generated as the client takes it.
    bool filling = false;
    // A flood on the control connection: units still to send (negative: endless).
    bool flooding = false;
    QByteArray floodUnit;
    // Units still to send; a negative value never reaches zero, so the flood does not end.
    qint64 floodLeft = 0;
};

ScriptedFtpServer::ScriptedFtpServer(const QHostAddress &address, QObject *parent)
    : QObject(parent)
    , m_address(address)
{
    connect(&m_control, &QTcpServer::newConnection, this, &ScriptedFtpServer::onControlConnection);
    connect(&m_data, &QTcpServer::newConnection, this, &ScriptedFtpServer::onDataConnection);
    // Both listeners use a port the system picks. The data listener starts only if the control
    // listener did, and isListening() needs both.
    if (m_control.listen(m_address))
        m_data.listen(m_address);
}

ScriptedFtpServer::~ScriptedFtpServer() = default;

bool ScriptedFtpServer::isListening() const
{
    return m_control.isListening() && m_data.isListening();
}

void ScriptedFtpServer::setTransferReplies(const QByteArray &preliminary, const QByteArray &final)
{
    m_preliminary = preliminary;
    m_final = final;
}

void ScriptedFtpServer::setDataPace(qint64 partBytes, std::chrono::milliseconds pause)
{
    m_partBytes = partBytes;
    m_pause = pause;
}

void ScriptedFtpServer::setFlood(const QByteArray &verb, const QByteArray &head,
                                 const QByteArray &unit, qint64 repeats)
{
    m_floods.insert(verb.toUpper(), Flood{head, unit, repeats});
}

void ScriptedFtpServer::cutDataAfter(qint64 bytes, Cut how)
{
    m_cutAfter = bytes;
    m_cut = how;
}

QList<QByteArray> ScriptedFtpServer::verbs() const
{
    QList<QByteArray> verbs;
    for (const QByteArray &line : m_commands)
        verbs.append(line.split(' ').first().toUpper());
    return verbs;
}

void ScriptedFtpServer::onControlConnection()
{
    while (QTcpSocket *socket = m_control.nextPendingConnection()) {
        ++m_controlConnections;
        auto *session = new Session(socket, this);
        connect(socket, &QTcpSocket::disconnected, session, &QObject::deleteLater);
        // While a flood runs, each drain of the control socket queues more flood units.
        connect(socket, &QTcpSocket::bytesWritten, session, [this, session] {
            if (session->flooding)
                fillFlood(session);
        });
        connect(socket, &QTcpSocket::readyRead, session, [this, session] {
            session->pendingLine += session->control->readAll();
            qsizetype end;
            while ((end = session->pendingLine.indexOf('\n')) >= 0) {
                QByteArray line = session->pendingLine.left(end);
                session->pendingLine.remove(0, end + 1);
                if (line.endsWith('\r'))
                    line.chop(1);
                onLine(session, line);
                // Stops handling buffered lines once a reply such as QUIT or a 421 has closed the
                // control connection.
                if (session->control->state() != QAbstractSocket::ConnectedState)
                    return;
            }
        });
        // A flood with an empty verb takes the place of the greeting.
        if (m_floods.contains({}))
            startFlood(session, {});
        else
            say(session, m_greeting);
    }
}

void ScriptedFtpServer::onDataConnection()
{
    while (QTcpSocket *socket = m_data.nextPendingConnection()) {
        ++m_dataConnections;
        // m_passiveSession is a QPointer, so a session deleted since its passive command reads as
        // null and the data connection is aborted.
        auto *session = static_cast<Session *>(m_passiveSession.data());
        if (!session) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket->setParent(session);
        session->data = socket;
        connect(socket, &QTcpSocket::bytesWritten, session, [this, session] {
            if (session->filling)
                fillData(session);
        });
        startTransfer(session);
    }
}

void ScriptedFtpServer::onLine(Session *session, const QByteArray &line)
{
    m_commands.append(line);
    Q_EMIT commandReceived(line);
    const qsizetype blank = line.indexOf(' ');
    const QByteArray verb = line.left(blank < 0 ? line.size() : blank).toUpper();
    const QByteArray argument = blank < 0 ? QByteArray() : line.mid(blank + 1);
    // The latest passive command from any session wins. Nothing here clears the mark, so a later
    // data connection joins the same session again.
    if (verb == "EPSV" || verb == "PASV")
        m_passiveSession = session;
    // A flood comes before a replaced reply, which comes before the built-in one, so a replaced
    // RETR never starts a transfer.
    if (m_floods.contains(verb)) {
        startFlood(session, verb);
        return;
    }
    if (m_replies.contains(verb)) {
        say(session, m_replies.value(verb));
        return;
    }
    say(session, builtInReply(session, verb, argument));
    if (verb == "QUIT")
        session->control->disconnectFromHost();
}

QByteArray ScriptedFtpServer::builtInReply(Session *session, const QByteArray &verb,
                                           const QByteArray &argument)
{
    if (verb == "USER")
        return "331 Password required";
    if (verb == "PASS")
        return "230 Logged in";
    if (verb == "TYPE")
        return "200 Type set";
    if (verb == "QUIT")
        return "221 Goodbye";
    if (verb == "SIZE") {
        if (!m_files.contains(argument))
            return "550 No such file";
        // SIZE reports the byte count of the body stored under exactly the given path.
        return "213 " + QByteArray::number(m_files.value(argument).size());
    }
    if (verb == "EPSV")
        return "229 Entering Extended Passive Mode (|||" + QByteArray::number(m_data.serverPort())
            + "|)";
    if (verb == "PASV") {
        const quint16 port = m_data.serverPort();
        // PASV encodes the port as two bytes: port 50000 gives 195,80, because 195*256+80 = 50000.
        return "227 Entering Passive Mode (" + m_passiveAddress + ','
            + QByteArray::number(port / 256) + ',' + QByteArray::number(port % 256) + ')';
    }
    if (verb == "RETR") {
        if (!m_files.contains(argument))
            return "550 No such file";
        session->body = m_files.value(argument);
        session->transferWaiting = true;
        startTransfer(session);
        // The empty return keeps say() silent here; startTransfer() sends the preliminary reply
        // itself once the data connection is present.
        return {};
    }
    return "502 Command not implemented";
}

void ScriptedFtpServer::say(Session *session, const QByteArray &reply)
{
    // Empty replies and closed connections produce nothing, which is how silence is scripted.
    if (reply.isEmpty() || session->control->state() != QAbstractSocket::ConnectedState)
        return;
    session->control->write(reply + "\r\n");
    if (reply.startsWith("421"))
        session->control->disconnectFromHost();
}

void ScriptedFtpServer::startTransfer(Session *session)
{
    // RETR and the data connection may come in either order.
    if (!session->transferWaiting || !session->data)
        return;
    session->transferWaiting = false;
    say(session, m_preliminary);
    session->sent = 0;
    // A cut point past the end of the body is clamped, so a cut after 100 bytes of a 40-byte body
    // sends all 40 bytes and then cuts.
    session->limit = m_cutAfter >= 0 ? std::min<qint64>(m_cutAfter, session->body.size())
                                     : session->body.size();
    // Overrun applies only when there is no cut and no pacing. A negative overrun removes the
    // limit, so the transfer ends only when the client goes.
    if (m_cutAfter < 0 && m_overrun != 0 && m_partBytes == 0) {
        session->limit = m_overrun < 0 ? std::numeric_limits<qint64>::max()
                                       : session->body.size() + m_overrun;
        session->filling = true;
        fillData(session);
        return;
    }
    sendPart(session);
}

void ScriptedFtpServer::fillData(Session *session)
{
    QTcpSocket *data = session->data;
    if (!data || !session->filling || data->state() != QAbstractSocket::ConnectedState)
        return;
    const QByteArray &body = session->body;
    while (session->sent < session->limit && data->bytesToWrite() < FloodQueueBytes) {
        const qint64 part = std::min(FloodPieceBytes, session->limit - session->sent);
        QByteArray piece(part, Qt::Uninitialized);
        for (qint64 i = 0; i < part; ++i)
            piece[i] = body.isEmpty() ? 'x' : body.at((session->sent + i) % body.size());
        data->write(piece);
        session->sent += part;
    }
    if (session->sent >= session->limit) {
        session->filling = false;
        endData(session);
    }
}

void ScriptedFtpServer::startFlood(Session *session, const QByteArray &verb)
{
    const Flood flood = m_floods.value(verb);
    session->flooding = true;
    session->floodUnit = flood.unit;
    // An empty unit leaves nothing to repeat, so only the head goes out and the next fill ends the
    // flood.
    session->floodLeft = flood.unit.isEmpty() ? 0 : flood.repeats;
    session->control->write(flood.head);
    fillFlood(session);
}

void ScriptedFtpServer::fillFlood(Session *session)
{
    QTcpSocket *control = session->control;
    while (session->flooding && control->state() == QAbstractSocket::ConnectedState
           && control->bytesToWrite() < FloodQueueBytes) {
        if (session->floodLeft == 0) {
            session->flooding = false;
            return;
        }
        // Packs as many whole units as fit into 64 KiB, and at least one, so a 10-byte unit gives
        // 6553 units per write.
        qint64 units = std::max<qint64>(1, FloodPieceBytes / session->floodUnit.size());
        // Only counted floods count down; a negative count stays endless.
        if (session->floodLeft > 0) {
            units = std::min(units, session->floodLeft);
            session->floodLeft -= units;
        }
        control->write(session->floodUnit.repeated(units));
    }
}

void ScriptedFtpServer::sendPart(Session *session)
{
    QTcpSocket *data = session->data;
    if (!data)
        return;
    const qint64 left = session->limit - session->sent;
    // Without pacing, the whole rest of the body goes out in one write.
    const qint64 part = m_partBytes > 0 ? std::min(m_partBytes, left) : left;
    data->write(session->body.constData() + session->sent, part);
    session->sent += part;
    if (session->sent >= session->limit) {
        endData(session);
        return;
    }
    // The next part follows after the pause. With the session as context, the timer is dropped if
    // the session is deleted.
    QTimer::singleShot(m_pause, session, [this, session] { sendPart(session); });
}

void ScriptedFtpServer::endData(Session *session)
{
    QTcpSocket *data = session->data;
    // A reset happens only when a cut is set with Cut::Reset; any other ending closes gracefully.
    const bool reset = m_cutAfter >= 0 && m_cut == Cut::Reset;
    if (reset) {
        // Flushing hands the queued bytes to the socket before abort() would throw away the write
        // buffer.
        data->flush();
        // A zero linger time turns the close into a reset.
        const linger abortive{1, 0};
        ::setsockopt(static_cast<int>(data->socketDescriptor()), SOL_SOCKET, SO_LINGER, &abortive,
                     sizeof abortive);
        data->abort();
        data->deleteLater();
        say(session, m_final);
        return;
    }
    // On a graceful close the final reply waits for the data connection to disconnect, so the
    // client sees the data end before the final reply.
    connect(data, &QTcpSocket::disconnected, session, [this, session, data] {
        data->deleteLater();
        say(session, m_final);
    });
    data->disconnectFromHost();
}

} // namespace tunetrawl
