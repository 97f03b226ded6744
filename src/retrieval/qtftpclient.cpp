/*
 * Drives FTP over QTcpSocket as a state machine. send() writes a command, records the Step whose
 * reply is awaited and restarts the one reply timer. onReply routes each reply from FtpReplyReader
 * by that Step to the login or download handlers. A download runs SIZE, then EPSV or else PASV,
 * connects the data socket and sends RETR. It ends only once both the 2xx to RETR and the data
 * socket's close have come. drop() bumps a generation counter, which handlers and posted work
 * check after notifying, so nothing runs on for a dropped connection.
 */
#include "retrieval/qtftpclient.h"

#include <QHostAddress>
#include <QMetaObject>
#include <QRegularExpression>
#include <QTcpSocket>

#include <utility>

namespace tunetrawl {

namespace {

// Enough for the longest sensible reply between two reads, small enough that a flood
// waits in the kernel rather than in our memory.
constexpr qint64 ControlReadBufferSize = 64 * 1024;
constexpr qint64 ControlReadPiece = 16 * 1024;
// The kernel keeps the rest of a fast transfer until we have written this much. At
// 256 KiB a loopback transfer stalled now and then (window closed between reads) and ran
// at a third of curl's speed; 1 MiB keeps pace and costs one more MiB of memory.
constexpr qint64 DataReadBufferSize = 1024 * 1024;
// How long a QUIT may take to leave before its socket is simply closed.
constexpr int QuitGraceMs = 2000;

// The first digit of the code: 1 preliminary, 2 completed, 3 more needed, 4 and 5 refusals. So 421
// gives 4 and 150 gives 1.
int replyClass(int code)
{
    return code / 100;
}

// Counts public calls on the stack, so notifications raised inside one are posted.
class CallScope final {
public:
    explicit CallScope(int &depth)
        : m_depth(depth)
    {
        ++m_depth;
    }
    ~CallScope() { --m_depth; }
    CallScope(const CallScope &) = delete;
    CallScope &operator=(const CallScope &) = delete;

private:
    int &m_depth;
};

// CR, LF or NUL would end the command line early and let the rest read as a second command, so the
// callers refuse such arguments.
bool hasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'))
        || text.contains(QChar(0));
}

// "229 Entering Extended Passive Mode (|||6446|)": the port between the delimiters.
int extendedPassivePort(const QString &reply)
{
    // In "(|||6446|)" the three characters after "(" must be one repeated delimiter, and the port
    // runs from open+4 to the next delimiter. At least four characters must follow "(" before any
    // is indexed, and any other shape gives 0.
    const qsizetype open = reply.indexOf(QLatin1Char('('));
    if (open < 0 || open + 5 > reply.size())
        return 0;
    const QChar delimiter = reply[open + 1];
    if (reply[open + 2] != delimiter || reply[open + 3] != delimiter)
        return 0;
    const qsizetype close = reply.indexOf(delimiter, open + 4);
    if (close < 0)
        return 0;
    bool ok = false;
    const int port = QStringView(reply).mid(open + 4, close - open - 4).toInt(&ok);
    return ok && port > 0 && port <= 65535 ? port : 0;
}

// "227 Entering Passive Mode (h1,h2,h3,h4,p1,p2)": only the port is used.
int passivePort(const QString &reply)
{
    // Each group allows three digits, so 999 would match and is rejected below. The port is
    // p1*256+p2: "(10,0,0,1,25,46)" gives 25*256+46 = 6446.
    static const QRegularExpression numbers(
        QStringLiteral("(\\d{1,3}),(\\d{1,3}),(\\d{1,3}),(\\d{1,3}),(\\d{1,3}),(\\d{1,3})"));
    const QRegularExpressionMatch match = numbers.match(reply);
    if (!match.hasMatch())
        return 0;
    for (int i = 1; i <= 6; ++i) {
        if (match.capturedView(i).toInt() > 255)
            return 0;
    }
    return match.capturedView(5).toInt() * 256 + match.capturedView(6).toInt();
}

// "213 12345": the size, or 0 when the reply says anything else.
qint64 sizeFromReply(const QString &reply)
{
    QStringView text(reply);
    // mid(4) skips the code and its space, so "213 12345\r\n" leaves "12345". A short reply, zero,
    // a negative or a non-number reads as 0, which callers take as an unknown size.
    text = text.mid(4);
    const qsizetype lineEnd = text.indexOf(QLatin1Char('\r'));
    if (lineEnd >= 0)
        text = text.left(lineEnd);
    bool ok = false;
    const qint64 size = text.trimmed().toLongLong(&ok);
    return ok && size > 0 ? size : 0;
}

} // namespace

QtFtpClient::QtFtpClient(std::chrono::milliseconds replyLimit, QObject *parent)
    : FtpClient(parent)
    , m_replyLimit(replyLimit)
{
    m_replyTimer.setSingleShot(true);
    m_replyTimer.setInterval(m_replyLimit);
    // One single-shot timer bounds every wait. The connect and greeting, each command, each data
    // block and a 150 during RETR restart it, and its timeout fails the whole connection.
    connect(&m_replyTimer, &QTimer::timeout, this, &QtFtpClient::onTimeout);
}

QtFtpClient::~QtFtpClient()
{
    drop(false);
}

void QtFtpClient::connectToHost(const QString &host)
{
    const CallScope scope(m_callDepth);
    // Any earlier connection is replaced, with a QUIT if it is still connected; work posted for it
    // no longer runs.
    drop(true);
    m_replyText.clear();

    QString name = host.trimmed();
    // An IPv6 address as written in a link.
    if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
        name = name.mid(1, name.size() - 2);
    if (name.isEmpty()) {
        // This runs inside the call scope, so the caller hears this error from the event loop
        // after connectToHost has returned.
        notifyError(HostNotFoundError, QStringLiteral("No host name given"));
        return;
    }

    m_control = new QTcpSocket(this);
    m_control->setReadBufferSize(ControlReadBufferSize);
    connect(m_control, &QTcpSocket::readyRead, this, &QtFtpClient::onControlReadyRead);
    connect(m_control, &QTcpSocket::errorOccurred, this, &QtFtpClient::onControlError);
    // No connected signal is used: the greeting is the first thing awaited, and the timer covers
    // name lookup and connecting as well.
    m_step = Step::Greeting;
    m_replyTimer.start();
    m_control->connectToHost(name, m_port);
}

void QtFtpClient::authenticate(const QString &user, const QString &password)
{
    const CallScope scope(m_callDepth);
    // Started from the event loop so that busy(true) is the first thing the caller hears.
    post([this, user, password] { startLogin(user, password); });
}

void QtFtpClient::startLogin(const QString &user, const QString &password)
{
    // Only a 2xx greeting sets LoggedOut. So this refuses a login before the greeting, during
    // another command, and after a completed login.
    if (m_phase != LoggedOut || m_step != Step::Idle) {
        notifyError(NotReadyError, QStringLiteral("Not connected to an FTP server"));
        return;
    }
    if (hasLineBreak(user) || hasLineBreak(password)) {
        notifyError(InvalidArgumentError,
                    QStringLiteral("The user name or password holds a line break"));
        return;
    }
    // Running from the event loop, notifyBusy emits at once. A slot may drop or replace the
    // connection, and the changed generation shows it.
    const quint64 generation = m_generation;
    notifyBusy(true);
    if (generation != m_generation)
        return;
    // Kept only until PASS is sent.
    m_password = password.toUtf8();
    send("USER " + user.toUtf8(), Step::User);
}

void QtFtpClient::getFile(const QString &remotePath, const QString &localPath)
{
    const CallScope scope(m_callDepth);
    post([this, remotePath, localPath] { startGet(remotePath, localPath); });
}

void QtFtpClient::startGet(const QString &remotePath, const QString &localPath)
{
    if (m_phase != LoggedIn || m_step != Step::Idle) {
        notifyError(NotReadyError, QStringLiteral("Not logged in to an FTP server"));
        return;
    }
    if (hasLineBreak(remotePath) || remotePath.isEmpty()) {
        notifyError(InvalidArgumentError,
                    QStringLiteral("Not a usable remote path: %1").arg(remotePath));
        return;
    }
    m_totalBytes = 0;
    m_bytesSoFar = 0;
    m_begun = false;
    m_transferReplied = false;
    m_dataClosed = false;
    m_file.setFileName(localPath);
    // The local file is opened and emptied before any command, so an unwritable path fails without
    // a word to the server.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        notifyError(LocalFileError,
                    QStringLiteral("Cannot write %1: %2").arg(localPath, m_file.errorString()));
        return;
    }
    m_retrPath = remotePath.toUtf8();
    send("SIZE " + m_retrPath, Step::Size);
}

void QtFtpClient::quit()
{
    const CallScope scope(m_callDepth);
    drop(true);
}

void QtFtpClient::send(const QByteArray &command, Step step)
{
    // The step is set before writing, so the reply is routed to this command's handler. Starting
    // the timer here gives each command its own reply limit.
    m_step = step;
    m_replyTimer.start();
    m_control->write(command + "\r\n");
}

void QtFtpClient::onControlReadyRead()
{
    const quint64 generation = m_generation;
    // The socket is drained piece by piece. After every reply the generation is compared, because
    // its handler or a slot reached from it may have dropped the connection and the socket with
    // it.
    while (m_control && m_control->bytesAvailable() > 0) {
        m_reader.feed(m_control->read(ControlReadPiece));
        FtpReplyReader::Reply reply;
        for (;;) {
            const FtpReplyReader::Status status = m_reader.next(reply);
            if (status == FtpReplyReader::Status::NeedMore)
                break;
            if (status == FtpReplyReader::Status::Malformed) {
                if (!m_reader.partialText().isEmpty())
                    m_replyText = QString::fromUtf8(m_reader.partialText());
                fail(ProtocolError, m_reader.problem());
                return;
            }
            m_replyText = QString::fromUtf8(reply.text);
            onReply(reply.code);
            if (generation != m_generation)
                return;
        }
    }
}

void QtFtpClient::onControlError()
{
    const QAbstractSocket::SocketError error = m_control->error();
    // A server that closes right after its last reply: that reply still counts.
    if (error == QAbstractSocket::RemoteHostClosedError) {
        // Replies already buffered are handled first. If one of them ended the connection, this
        // error is stale.
        const quint64 generation = m_generation;
        onControlReadyRead();
        if (generation != m_generation)
            return;
    }
    const QString description = m_control->errorString();
    if (m_step == Step::Idle) {
        // Nothing was asked: the connection is simply gone.
        drop(false);
        return;
    }
    if (m_step == Step::Greeting && error == QAbstractSocket::HostNotFoundError)
        fail(HostNotFoundError, description);
    else if (m_step == Step::Greeting && error == QAbstractSocket::ConnectionRefusedError)
        fail(ConnectionRefusedError, description);
    else if (error == QAbstractSocket::RemoteHostClosedError)
        fail(ConnectionError, QStringLiteral("The server closed the connection"));
    else
        fail(ConnectionError, description);
}

void QtFtpClient::onReply(int code)
{
    const int kind = replyClass(code);
    if (m_step == Step::Idle)
        return; // unasked; a server closing an idle connection says 421 and closes
    if (code == 421) {
        // The server is closing this connection, whatever was asked.
        fail(code, m_replyText);
        return;
    }
    if (m_step == Step::DataConnect)
        return; // nothing asked yet
    if (kind == 1) {
        // "150 Opening data connection" starts the transfer's own clock; elsewhere a
        // preliminary reply must not keep a command alive forever.
        if (m_step == Step::Retr)
            m_replyTimer.start();
        return;
    }
    if (m_step == Step::Greeting) {
        // The greeting emits nothing; success shows only as phase() becoming LoggedOut, which
        // authenticate requires.
        if (kind == 2) {
            m_replyTimer.stop();
            m_step = Step::Idle;
            m_phase = LoggedOut;
        } else {
            fail(code, m_replyText);
        }
        return;
    }
    if (m_step == Step::User || m_step == Step::Pass || m_step == Step::Type)
        onLoginReply(code);
    else
        onGetReply(code);
}

void QtFtpClient::onLoginReply(int code)
{
    const int kind = replyClass(code);
    // A 3xx to USER asks for PASS, and std::exchange empties m_password as it is sent.
    if (m_step == Step::User && kind == 3) {
        send("PASS " + std::exchange(m_password, QByteArray()), Step::Pass);
        return;
    }
    m_password.clear();
    // A 2xx to USER means no password is needed, so it goes straight to TYPE I, as a 2xx to PASS
    // does. Binary mode keeps the bytes unchanged.
    if ((m_step == Step::User || m_step == Step::Pass) && kind == 2) {
        send("TYPE I", Step::Type);
        return;
    }
    if (m_step == Step::Type && kind == 2) {
        m_replyTimer.stop();
        m_step = Step::Idle;
        m_phase = LoggedIn;
        // This is the one place busy turns false. Socket handlers run outside a call scope, so it
        // is emitted at once.
        notifyBusy(false);
        return;
    }
    // Any other reply, such as 530 to PASS, ends the command. The phase stays LoggedOut, so
    // authenticate may be called again.
    refuse(code);
}

void QtFtpClient::onGetReply(int code)
{
    const int kind = replyClass(code);
    switch (m_step) {
    case Step::Size:
        // Without a size the transfer still runs; only the progress is unknown.
        m_totalBytes = kind == 2 ? sizeFromReply(m_replyText) : 0;
        send("EPSV", Step::Epsv);
        return;
    case Step::Epsv:
        // A server without EPSV answers 4xx or 5xx and gets PASV instead; a 3xx is refused.
        if (kind == 2) {
            const int port = extendedPassivePort(m_replyText);
            if (port == 0)
                fail(ProtocolError, QStringLiteral("Unreadable passive mode reply"));
            else
                openDataConnection(static_cast<quint16>(port));
        } else if (kind == 4 || kind == 5) {
            send("PASV", Step::Pasv);
        } else {
            refuse(code);
        }
        return;
    case Step::Pasv:
        if (kind == 2) {
            const int port = passivePort(m_replyText);
            if (port == 0)
                fail(ProtocolError, QStringLiteral("Unreadable passive mode reply"));
            else
                openDataConnection(static_cast<quint16>(port));
        } else {
            refuse(code);
        }
        return;
    case Step::Retr:
        // The 2xx and the data socket's close can come in either order. Each sets its flag and
        // calls finishTransferIfDone, which acts on the second.
        if (kind == 2) {
            m_transferReplied = true;
            finishTransferIfDone();
        } else {
            refuse(code);
        }
        return;
    default:
        refuse(code);
        return;
    }
}

void QtFtpClient::openDataConnection(quint16 port)
{
    // Replies are ignored in this step. RETR goes out only once the data socket has connected, and
    // the timer started here bounds that wait.
    m_step = Step::DataConnect;
    m_replyTimer.start();
    m_data = new QTcpSocket(this);
    m_data->setReadBufferSize(DataReadBufferSize);
    connect(m_data, &QTcpSocket::connected, this,
            [this] { send("RETR " + m_retrPath, Step::Retr); });
    connect(m_data, &QTcpSocket::readyRead, this, &QtFtpClient::onDataReadyRead);
    connect(m_data, &QTcpSocket::errorOccurred, this, &QtFtpClient::onDataError);
    // Never the address a PASV reply names: that would let the server aim us elsewhere.
    m_data->connectToHost(m_control->peerAddress(), port);
}

void QtFtpClient::onDataReadyRead()
{
    const quint64 generation = m_generation;
    while (m_data && m_data->bytesAvailable() > 0) {
        const QByteArray block = m_data->read(BlockSize);
        if (block.isEmpty())
            break;
        // Every block restarts the reply timer, so a slow but moving transfer does not time out.
        m_replyTimer.start();
        // With 1000 bytes announced and 900 received, a 200-byte block exceeds the remaining 100
        // and fails the transfer. With no size known there is no bound.
        if (m_totalBytes > 0 && block.size() > m_totalBytes - m_bytesSoFar) {
            fail(LongTransferError,
                 QStringLiteral("The server sent more than the %1 bytes it announced")
                     .arg(m_totalBytes));
            return;
        }
        // Begin precedes the first write. The generation is checked after each emit because a slot
        // may quit or reconnect.
        if (!m_begun) {
            m_begun = true;
            notifyDocument(Begin);
            if (generation != m_generation)
                return;
        }
        if (m_file.write(block) != block.size()) {
            fail(LocalFileError,
                 QStringLiteral("Cannot write %1: %2")
                     .arg(m_file.fileName(), m_file.errorString()));
            return;
        }
        m_bytesSoFar += block.size();
        notifyDocument(Data);
        if (generation != m_generation)
            return;
    }
}

void QtFtpClient::onDataError()
{
    const QAbstractSocket::SocketError error = m_data->error();
    // A data connection failure is any error other than the server closing, or a close that came
    // before the socket had connected.
    if (error != QAbstractSocket::RemoteHostClosedError || m_step == Step::DataConnect) {
        fail(DataConnectionError,
             QStringLiteral("Data connection failed: %1").arg(m_data->errorString()));
        return;
    }
    // The server closes the data connection to end the file; what it sent last may still
    // wait in the socket.
    const quint64 generation = m_generation;
    onDataReadyRead();
    if (generation != m_generation)
        return;
    closeData();
    // closeData has cut the socket's signals, so no second error can reach here.
    m_dataClosed = true;
    finishTransferIfDone();
}

void QtFtpClient::finishTransferIfDone()
{
    if (!m_transferReplied || !m_dataClosed)
        return;
    m_replyTimer.stop();
    m_step = Step::Idle;
    // With 1000 bytes announced and 900 received this fails the connection. Without a known size
    // any length is accepted.
    if (m_totalBytes > 0 && m_bytesSoFar < m_totalBytes) {
        fail(ShortTransferError,
             QStringLiteral("The transfer ended after %1 of %2 bytes")
                 .arg(m_bytesSoFar)
                 .arg(m_totalBytes));
        return;
    }
    const bool flushed = m_file.flush();
    const QString problem = m_file.errorString();
    m_file.close();
    if (!flushed) {
        fail(LocalFileError, QStringLiteral("Cannot write %1: %2").arg(m_file.fileName(), problem));
        return;
    }
    const quint64 generation = m_generation;
    // An empty file never passed through onDataReadyRead, so Begin is sent here to keep it ahead
    // of End.
    if (!m_begun) {
        m_begun = true;
        notifyDocument(Begin);
        if (generation != m_generation)
            return;
    }
    // The client is now Idle and still LoggedIn, ready for the next getFile.
    notifyDocument(End);
}

void QtFtpClient::onTimeout()
{
    // A 40000 ms limit reads as "40 seconds"; the timeout drops the whole connection.
    const auto seconds = std::chrono::duration<double>(m_replyLimit).count();
    fail(TimeoutError,
         QStringLiteral("No answer from the server for %1 seconds").arg(QString::number(seconds)));
}

void QtFtpClient::refuse(int code)
{
    // Phase and control socket stay, so after a refused RETR the client is still LoggedIn. The
    // data socket is aborted, and the partly written file is closed, not removed.
    m_replyTimer.stop();
    m_step = Step::Idle;
    m_retrPath.clear();
    closeData();
    if (m_file.isOpen())
        m_file.close();
    notifyError(code, m_replyText);
}

void QtFtpClient::fail(int number, const QString &description)
{
    drop(false);
    notifyError(number, description);
}

void QtFtpClient::drop(bool sayQuit)
{
    // The generation is bumped first, so posted work and handlers resuming after a notification
    // see the connection as gone.
    ++m_generation;
    m_replyTimer.stop();
    m_step = Step::Idle;
    m_phase = Disconnected;
    m_password.clear();
    m_retrPath.clear();
    m_reader.reset();
    closeData();
    if (m_file.isOpen())
        m_file.close();

    QTcpSocket *control = std::exchange(m_control, nullptr);
    if (!control)
        return;
    disconnect(control, nullptr, this, nullptr);
    // QUIT is written only on a connected socket, and disconnectFromHost lets the write go out
    // before closing.
    if (sayQuit && control->state() == QAbstractSocket::ConnectedState) {
        control->write("QUIT\r\n");
        control->disconnectFromHost();
    } else {
        control->abort();
    }
    // An unconnected socket is deleted at once. Otherwise it is deleted on its disconnected signal
    // or after the grace time, whichever comes first. The timer is cancelled if the socket is
    // deleted before it fires.
    if (control->state() == QAbstractSocket::UnconnectedState) {
        control->deleteLater();
        return;
    }
    connect(control, &QAbstractSocket::disconnected, control, &QObject::deleteLater);
    QTimer::singleShot(QuitGraceMs, control, [control] {
        control->abort();
        control->deleteLater();
    });
}

void QtFtpClient::closeData()
{
    QTcpSocket *data = std::exchange(m_data, nullptr);
    if (!data)
        return;
    disconnect(data, nullptr, this, nullptr);
    data->abort();
    data->deleteLater();
}

void QtFtpClient::notifyError(int number, const QString &description)
{
    // A posted notification is discarded if the connection is dropped before it runs.
    if (m_callDepth > 0)
        post([this, number, description] { Q_EMIT errorNotified(number, description); });
    else
        Q_EMIT errorNotified(number, description);
}

void QtFtpClient::notifyBusy(bool busy)
{
    if (m_callDepth > 0)
        post([this, busy] { Q_EMIT busyNotified(busy); });
    else
        Q_EMIT busyNotified(busy);
}

void QtFtpClient::notifyDocument(TransferState state)
{
    if (m_callDepth > 0)
        post([this, state] { Q_EMIT documentNotified(state); });
    else
        Q_EMIT documentNotified(state);
}

void QtFtpClient::post(std::function<void()> work)
{
    const quint64 generation = m_generation;
    // For example, in getFile followed at once by quit, quit bumps the generation, so the posted
    // startGet never runs.
    QMetaObject::invokeMethod(
        this,
        [this, generation, work = std::move(work)] {
            if (generation == m_generation)
                work();
        },
        Qt::QueuedConnection);
}

} // namespace tunetrawl
