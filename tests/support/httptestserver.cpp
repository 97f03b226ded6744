/*
 * Serves scripted HTTP answers on a loopback port that the system chooses. Tests register a
 * Response per target. Each connection reads until the blank line that ends the request head,
 * answers only that first request, and then sends the head, the body parts with a delay before
 * each one, and optionally a generated byte stream. A response can be held until enough requests
 * have arrived, can stay silent, or can close at once; requestReceived lets held answers notice
 * later requests.
 */
#include "httptestserver.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace tunetrawl {

namespace {

constexpr qint64 StreamBlock = 64 * 1024;
// Keeps a generated stream from piling up in the socket's write buffer.
constexpr qint64 StreamBacklog = 256 * 1024;

} // namespace

// Builds the status line and headers without the closing blank line, which answer() appends. Every
// answer asks the client to close. Content-Length is left out when no length is given, as stream()
// does without announceLength.
QByteArray HttpTestServer::head(const QByteArray &status, std::optional<qint64> contentLength,
                                const QByteArray &extraHeaders)
{
    QByteArray text = "HTTP/1.1 " + status + "\r\nConnection: close\r\n";
    if (contentLength)
        text += "Content-Length: " + QByteArray::number(*contentLength) + "\r\n";
    return text + extraHeaders;
}

HttpTestServer::Response HttpTestServer::page(const QByteArray &body, int parts,
                                              std::chrono::milliseconds delay,
                                              const QByteArray &status)
{
    Response response;
    response.head = head(status, body.size(), "Content-Type: text/html; charset=utf-8\r\n");
    response.delay = delay;
    parts = std::max(1, parts);
    // The part size rounds up, so a 10-byte body in 3 parts gives pieces of 4, 4 and 2. An empty
    // body gives no parts at all.
    const qint64 size = (body.size() + parts - 1) / parts;
    for (qint64 at = 0; at < body.size(); at += size)
        response.parts.append(body.mid(at, size));
    return response;
}

HttpTestServer::Response HttpTestServer::redirect(const QByteArray &location,
                                                  const QByteArray &status)
{
    const QByteArray body = "<html>moved</html>";
    Response response;
    response.head = head(status, body.size(), "Location: " + location + "\r\n");
    response.parts = {body};
    return response;
}

HttpTestServer::Response HttpTestServer::closeWithoutAnswer()
{
    Response response;
    response.kind = Response::Kind::CloseAtOnce;
    return response;
}

HttpTestServer::Response HttpTestServer::neverAnswer()
{
    Response response;
    response.kind = Response::Kind::Silent;
    return response;
}

HttpTestServer::Response HttpTestServer::stream(qint64 bytes, bool announceLength)
{
    Response response;
    response.head = head("200 OK", announceLength ? std::optional<qint64>(bytes) : std::nullopt,
                         "Content-Type: application/octet-stream\r\n");
    // The head comes with no body parts, so sendPart() finds none and hands the byte count to
    // sendStream().
    response.streamBytes = bytes;
    return response;
}

char HttpTestServer::streamByte(qint64 offset)
{
    static constexpr char Pattern[] = "0123456789abcdefghijklmnopqrstuvwxyz\n";
    // The pattern's terminating null is left out of the modulus, so offset 37 wraps back to '0'
    // and the stream repeats every 37 bytes.
    return Pattern[offset % (sizeof(Pattern) - 1)];
}

HttpTestServer::HttpTestServer(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &HttpTestServer::onNewConnection);
    // Port 0 lets the system pick a free port, and url() builds addresses from the port that was
    // picked.
    m_server.listen(QHostAddress::LocalHost, 0);
}

QString HttpTestServer::url(const QString &target) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(target);
}

void HttpTestServer::setResponse(const QByteArray &target, const Response &response)
{
    m_responses.insert(target, response);
}

void HttpTestServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Small scripted parts go out at once instead of waiting for the peer's ACK.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // The buffer is shared with the lambda, so a request head that arrives in pieces builds up
        // across readyRead signals.
        auto received = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, received] {
            *received += socket->readAll();
            const qsizetype end = received->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            // Only the request line is kept; headers and any body are ignored.
            const QByteArray requestLine = received->left(received->indexOf("\r\n"));
            // Only the first request of a connection is answered.
            disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
            onRequest(socket, requestLine);
        });
    }
}

void HttpTestServer::onRequest(QTcpSocket *socket, const QByteArray &requestLine)
{
    m_requestLines.append(requestLine);
    // The target is the second space-separated word. A malformed line yields an empty target,
    // which gets the 404 page unless that target was registered.
    const QByteArray target = requestLine.split(' ').value(1);
    const Response response = responseFor(target);
    Q_EMIT requestReceived(requestLine);

    // requestCount() already includes this request, so holdUntilRequests of 2 answers the second
    // request at once and holds the first one until the second arrives.
    if (response.holdUntilRequests <= requestCount()) {
        answer(socket, response);
        return;
    }
    // The flag stops a held answer from being sent twice when more requests come in; because the
    // socket is the connection's context, the handler goes away with the socket.
    auto started = std::make_shared<bool>(false);
    connect(this, &HttpTestServer::requestReceived, socket, [this, socket, response, started] {
        if (*started || response.holdUntilRequests > requestCount())
            return;
        *started = true;
        answer(socket, response);
    });
}

HttpTestServer::Response HttpTestServer::responseFor(const QByteArray &target) const
{
    if (auto it = m_responses.constFind(target); it != m_responses.cend())
        return *it;
    // A target with a query falls back to its path without the query. Without a '?', indexOf gives
    // -1, and left(-1) returns the whole target, so the same lookup simply repeats.
    if (auto it = m_responses.constFind(target.left(target.indexOf('?'))); it != m_responses.cend())
        return *it;
    return page("<html><body>404 Not Found</body></html>", 1, {}, "404 Not Found");
}

void HttpTestServer::answer(QTcpSocket *socket, const Response &response)
{
    switch (response.kind) {
    case Response::Kind::Silent:
        return;
    case Response::Kind::CloseAtOnce:
        socket->disconnectFromHost();
        return;
    case Response::Kind::Answer:
        socket->write(response.head + "\r\n");
        sendPart(socket, response, 0);
        return;
    }
}

void HttpTestServer::sendPart(QTcpSocket *socket, const Response &response, int part)
{
    // After the last part, the connection either goes on with the generated stream, stays open
    // when stayOpen is set, or closes.
    if (part >= response.parts.size()) {
        if (response.streamBytes > 0)
            sendStream(socket, response.streamBytes);
        else if (!response.stayOpen)
            socket->disconnectFromHost();
        return;
    }
    // Every part waits the response's delay, the first one too. With the socket as context,
    // pending timers are dropped when the socket is deleted.
    QTimer::singleShot(response.delay, socket, [this, socket, response, part] {
        socket->write(response.parts.at(part));
        socket->flush();
        sendPart(socket, response, part + 1);
    });
}

void HttpTestServer::sendStream(QTcpSocket *socket, qint64 bytes)
{
    auto offset = std::make_shared<qint64>(0);
    auto pump = [socket, bytes, offset] {
        if (socket->state() != QAbstractSocket::ConnectedState)
            return;
        // Writes 64 KiB blocks until 256 KiB are queued, then continues on bytesWritten, so memory
        // stays bounded however long the stream is.
        while (*offset < bytes && socket->bytesToWrite() < StreamBacklog) {
            QByteArray block(std::min(StreamBlock, bytes - *offset), Qt::Uninitialized);
            for (qsizetype i = 0; i < block.size(); ++i)
                block[i] = streamByte(*offset + i);
            *offset += block.size();
            socket->write(block);
        }
        // The close comes only after every byte has been queued, and disconnectFromHost lets the
        // write buffer drain first.
        if (*offset >= bytes)
            socket->disconnectFromHost();
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, pump);
    pump();
}

} // namespace tunetrawl
