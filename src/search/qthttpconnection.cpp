#include "search/qthttpconnection.h"

#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <algorithm>
#include <utility>
#include <vector>

namespace tunetrawl {

namespace {

// Keeps the network thread from racing ahead of a slow reader: without a limit a
// fast server could queue a whole file in memory before we get to read it.
constexpr qint64 ReadBufferSize = 1024 * 1024;

const QString DisconnectedText = QStringLiteral("Disconnected");

// A response with a status is an HTTP answer unless the transfer itself broke
// (a cut body or a time-out also carry a status, with a transport error).
bool isHttpAnswer(const QNetworkReply &reply)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return false;
    const int error = reply.error();
    if (error == QNetworkReply::NoError)
        return true;
    // Content and server errors are answers only when the status itself is an error: a
    // failed or over-limit decompression of a 200 body is reported as UnknownContentError.
    const bool statusError = (error >= 201 && error <= 299) || (error >= 401 && error <= 499);
    return statusError && status.toInt() >= 400;
}

// The charset parameter of a Content-Type value, without quotes; empty if none.
QByteArray charsetOf(const QByteArray &contentType)
{
    for (const QByteArray &param : contentType.split(';')) {
        const QByteArray p = param.trimmed();
        if (p.size() > 8 && p.first(8).toLower() == "charset=") {
            QByteArray value = p.sliced(8).trimmed();
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\''))
                value = value.sliced(1, value.size() - 2);
            return value.trimmed();
        }
    }
    return {};
}

// A manager with room for one more connection. The managers live on the event loop's
// thread and end with their last connection.
std::shared_ptr<QNetworkAccessManager> joinManager()
{
    static std::vector<std::weak_ptr<QNetworkAccessManager>> managers;
    std::erase_if(managers, [](const auto &m) { return m.expired(); });
    for (const std::weak_ptr<QNetworkAccessManager> &m : managers) {
        // Held by its connections only, and by `shared` here.
        std::shared_ptr<QNetworkAccessManager> shared = m.lock();
        if (shared.use_count() <= QtHttpConnection::ConnectionsPerManager)
            return shared;
    }
    auto manager = std::make_shared<QNetworkAccessManager>();
    manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    managers.push_back(manager);
    return manager;
}

QByteArray userAgent()
{
    return QByteArrayLiteral("TuneTrawl!/") + QByteArray::number(TUNETRAWL_VERSION_MAJOR) + '.'
        + QByteArray::number(TUNETRAWL_VERSION_MINOR);
}

} // namespace

QtHttpConnection::QtHttpConnection(int index, std::chrono::milliseconds silenceLimit,
                                   QObject *parent)
    : HttpConnection(index, parent), m_manager(joinManager())
{
    m_silence.setSingleShot(true);
    m_silence.setInterval(silenceLimit);
    connect(&m_silence, &QTimer::timeout, this, &QtHttpConnection::onSilence);
}

QtHttpConnection::~QtHttpConnection()
{
    cancel();
}

void QtHttpConnection::cancel()
{
    if (const quint64 request = std::exchange(m_openRequest, 0)) {
        // Told from the event loop: the caller of cancel() is usually about to start anew.
        QMetaObject::invokeMethod(
            this,
            [this, request] {
                Q_EMIT requestEnded(index(), request, {RequestEnd::Outcome::Cancelled, 0, 0, {}});
            },
            Qt::QueuedConnection);
    }
    ++m_generation;
    m_silence.stop();
    dropReply();
    // A stopped retrieval keeps what it received so far.
    if (m_file.isOpen())
        m_file.close();
    m_transferState = 0;
    m_stateText = DisconnectedText;
}

quint64 QtHttpConnection::requestDocument(const QString &address, const QString &outputFile)
{
    cancel();
    const quint64 generation = m_generation;
    m_openRequest = generation;
    m_httpStatus = 0;
    m_stateText = QStringLiteral("Connecting");
    m_transferState = Running;
    m_totalBytes = 0;
    m_bytesSoFar = 0;
    m_begun = false;
    m_charset.clear();
    m_toFile = !outputFile.isEmpty();

    // Posted before the request exists, so it reaches the event loop ahead of any reply signal.
    QMetaObject::invokeMethod(
        this,
        [this, generation] {
            if (generation == m_generation)
                Q_EMIT busyNotified(index(), true);
        },
        Qt::QueuedConnection);

    if (m_toFile) {
        m_file.setFileName(outputFile);
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            failLater(OutputFileError,
                      QStringLiteral("Cannot write %1: %2").arg(outputFile, m_file.errorString()));
            return generation;
        }
    }

    QNetworkRequest request{QUrl(address)};
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(RedirectLimit);
    m_reply = m_manager->get(request);
    m_reply->setReadBufferSize(ReadBufferSize);
    watch(m_reply);
    m_silence.start();
    return generation;
}

bool QtHttpConnection::isCurrent(const QNetworkReply *reply, quint64 generation) const
{
    return reply == m_reply && generation == m_generation;
}

void QtHttpConnection::watch(QNetworkReply *reply)
{
    const quint64 generation = m_generation;
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply, generation] {
        if (isCurrent(reply, generation))
            onHeaders(reply);
    });
    connect(reply, &QNetworkReply::redirected, this, [this, reply, generation] {
        if (isCurrent(reply, generation))
            m_silence.start();
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply, generation] {
        if (isCurrent(reply, generation))
            onReadyRead(reply);
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, generation] {
        if (isCurrent(reply, generation))
            onFinished(reply);
    });
    // An error is the reply's end too: after a failed decompression (a gzip bomb) Qt stops
    // taking the body but, with a limited read buffer, never finishes the reply.
    connect(reply, &QNetworkReply::errorOccurred, this, [this, reply, generation] {
        if (isCurrent(reply, generation))
            onFinished(reply);
    });
}

void QtHttpConnection::onHeaders(QNetworkReply *reply)
{
    m_silence.start();
    // Redirect responses are followed, not shown; their headers announce nothing.
    if (!reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid())
        notifyBegin(reply);
}

void QtHttpConnection::onReadyRead(QNetworkReply *reply)
{
    m_silence.start();
    deliver(reply);
}

void QtHttpConnection::onFinished(QNetworkReply *reply)
{
    m_silence.stop();
    if (!isHttpAnswer(*reply)) {
        fail(reply->error(), reply->errorString());
        return;
    }
    if (!deliver(reply))
        return;
    finish(Outcome::Complete);
}

void QtHttpConnection::onSilence()
{
    const auto limit = m_silence.intervalAsDuration();
    fail(QNetworkReply::TimeoutError,
         QStringLiteral("Timed out: nothing received for %1 seconds")
             .arg(QString::number(std::chrono::duration<double>(limit).count())));
}

bool QtHttpConnection::notifyBegin(QNetworkReply *reply)
{
    if (m_begun)
        return true;
    const quint64 generation = m_generation;
    m_begun = true;
    m_httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    m_totalBytes = std::max<qint64>(
        0, reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
    m_charset = charsetOf(reply->rawHeader("Content-Type"));
    m_stateText = QStringLiteral("Receiving");
    Q_EMIT stateNotified(index(), Connected);
    if (generation != m_generation)
        return false;
    m_transferState = Begin;
    Q_EMIT documentNotified(index(), Begin);
    return generation == m_generation;
}

bool QtHttpConnection::deliver(QNetworkReply *reply)
{
    const quint64 generation = m_generation;
    if (!notifyBegin(reply))
        return false;
    while (reply->isOpen() && reply->bytesAvailable() > 0) {
        qint64 want = ChunkLimit;
        if (!m_toFile)
            want = std::min(want, PageLimit - m_bytesSoFar);
        const QByteArray data = reply->read(want);
        if (data.isEmpty())
            break;
        m_bytesSoFar += data.size();
        if (m_toFile) {
            if (m_file.write(data) != data.size()) {
                fail(OutputFileError, QStringLiteral("Cannot write %1: %2")
                                          .arg(m_file.fileName(), m_file.errorString()));
                return false;
            }
        } else {
            Q_EMIT received(index(), data);
            if (generation != m_generation)
                return false;
        }
        m_transferState = Data;
        Q_EMIT documentNotified(index(), Data);
        if (generation != m_generation)
            return false;
        if (!m_toFile && m_bytesSoFar >= PageLimit) {
            finish(Outcome::Complete);
            return false;
        }
    }
    return true;
}

void QtHttpConnection::failLater(int code, const QString &description)
{
    const quint64 generation = m_generation;
    QMetaObject::invokeMethod(
        this,
        [this, generation, code, description] {
            if (generation == m_generation)
                fail(code, description);
        },
        Qt::QueuedConnection);
}

void QtHttpConnection::fail(int code, const QString &description)
{
    const quint64 generation = m_generation;
    m_silence.stop();
    dropReply();
    // Only a file we opened ourselves is ours to remove.
    if (m_file.isOpen()) {
        m_file.close();
        m_file.remove();
    }
    m_transferState = 0;
    Q_EMIT errorNotified(index(), code, description);
    if (generation == m_generation)
        finish(Outcome::Failed, {RequestEnd::Outcome::TransportError, 0, code, description});
}

void QtHttpConnection::finish(Outcome outcome, RequestEnd ending)
{
    const quint64 generation = m_generation;
    m_silence.stop();
    dropReply();
    if (outcome == Outcome::Complete) {
        if (m_file.isOpen()) {
            const bool flushed = m_file.flush();
            const QString problem = m_file.errorString();
            m_file.close();
            if (!flushed) {
                m_file.remove();
                fail(OutputFileError,
                     QStringLiteral("Cannot write %1: %2").arg(m_file.fileName(), problem));
                return;
            }
        }
        m_transferState = End;
        Q_EMIT documentNotified(index(), End);
        if (generation != m_generation)
            return;
    }
    m_stateText = DisconnectedText;
    Q_EMIT stateNotified(index(), HttpConnection::Disconnected);
    if (generation != m_generation)
        return;
    Q_EMIT busyNotified(index(), false);
    if (generation != m_generation)
        return;
    if (outcome == Outcome::Complete)
        ending = {RequestEnd::Outcome::Document, m_httpStatus, 0, {}};
    end(std::move(ending));
}

bool QtHttpConnection::end(RequestEnd ending)
{
    const quint64 request = std::exchange(m_openRequest, 0);
    if (request == 0)
        return false;
    Q_EMIT requestEnded(index(), request, ending);
    return true;
}

void QtHttpConnection::dropReply()
{
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    if (!reply)
        return;
    disconnect(reply, nullptr, this, nullptr);
    // A reply that reported an error is over for us, and aborting it only makes Qt warn;
    // deleting it ends its transfer just the same.
    if (!reply->isFinished() && reply->error() == QNetworkReply::NoError)
        reply->abort();
    reply->deleteLater();
}

} // namespace tunetrawl
