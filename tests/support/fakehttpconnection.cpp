/*
 * Stands in for an HTTP connection. requestDocument takes the next scripted reply, or the default
 * one, and plays it from the event loop as Begin, one Data per chunk and End, or as a single
 * error. Every request and every cancel bumps a generation counter, which each queued step checks,
 * so the steps of a cancelled or replaced request never fire. The open-request id is cleared
 * through std::exchange when a request ends, so a later cancel reports nothing for it.
 */
#include "fakehttpconnection.h"

#include "search/connectionslot.h"

#include <QTimer>

namespace tunetrawl {

FakeHttpConnection::FakeHttpConnection(int index, QObject *parent) : HttpConnection(index, parent) {}

void FakeHttpConnection::cancel()
{
    calls << QStringLiteral("cancel");
    // A Cancelled end is queued only while a request is open. Its id is captured here, before the
    // generation bump below drops the request's pending steps.
    if (const quint64 request = std::exchange(m_openRequest, 0))
        QTimer::singleShot(0, this, [this, request] {
            Q_EMIT requestEnded(index(), request, {RequestEnd::Outcome::Cancelled, 0, 0, {}});
        });
    ++m_generation;
    m_state = QStringLiteral("Disconnected");
    m_transferState = 0;
}

quint64 FakeHttpConnection::requestDocument(const QString &address, const QString &)
{
    calls << QStringLiteral("request ") + address;
    const quint64 generation = ++m_generation;
    m_openRequest = generation;
    m_state = QStringLiteral("Connecting");
    m_transferState = Running;
    m_total = 0;
    m_soFar = 0;
    // An empty optional, or a reply marked hang, queues nothing, so the request stays open until
    // it is cancelled.
    std::optional<Reply> reply = replies.isEmpty() ? defaultReply : replies.takeFirst();
    if (reply && !reply->hang)
        QTimer::singleShot(0, this, [this, generation, r = *reply] { playStep(generation, r, 0); });
    return generation;
}

void FakeHttpConnection::playStep(quint64 generation, Reply reply, int step)
{
    if (generation != m_generation)
        return; // cancelled or replaced meanwhile
    const int chunkCount = int(reply.chunks.size());
    // An error reply ends the request at its first step, before any Begin.
    if (reply.errorCode != 0) {
        notifyError(reply.errorCode, reply.errorText);
        return;
    }
    if (step == 0)
        notifyBegin();
    else if (step <= chunkCount)
        notifyData(reply.chunks.at(step - 1), reply.totalBytes);
    else {
        notifyEnd();
        return;
    }
    // Listeners may cancel or start a new request during the emits above, so the generation is
    // checked again before the next step is queued.
    if (generation == m_generation)
        QTimer::singleShot(0, this, [this, generation, reply, step] {
            playStep(generation, reply, step + 1);
        });
}

QStringList FakeHttpConnection::requestedAddresses() const
{
    QStringList out;
    for (const QString &c : calls)
        if (c.startsWith(QLatin1String("request ")))
            out << c.mid(8);
    return out;
}

int FakeHttpConnection::cancelCount() const { return int(calls.count(QStringLiteral("cancel"))); }

void FakeHttpConnection::notifyBegin()
{
    m_state = QStringLiteral("Receiving");
    m_transferState = Begin;
    Q_EMIT documentNotified(index(), Begin);
}

void FakeHttpConnection::notifyData(const QByteArray &chunk, qint64 totalBytes)
{
    m_state = QStringLiteral("Receiving");
    m_transferState = Data;
    m_total = totalBytes;
    m_soFar += chunk.size();
    // A slot connected to received may cancel the request, and the Data notice is then skipped.
    const quint64 generation = m_generation;
    Q_EMIT received(index(), chunk);
    if (generation == m_generation)
        Q_EMIT documentNotified(index(), Data);
}

void FakeHttpConnection::notifyEnd(int httpStatus)
{
    m_state = QStringLiteral("Disconnected");
    m_transferState = End;
    Q_EMIT documentNotified(index(), End);
    Q_EMIT stateNotified(index(), Disconnected);
    Q_EMIT busyNotified(index(), false);
    Q_EMIT requestEnded(index(), std::exchange(m_openRequest, 0),
                        {RequestEnd::Outcome::Document, httpStatus, 0, {}});
}

void FakeHttpConnection::notifyError(int code, const QString &description)
{
    m_transferState = 0;
    Q_EMIT errorNotified(index(), code, description);
    m_state = QStringLiteral("Disconnected");
    Q_EMIT stateNotified(index(), Disconnected);
    Q_EMIT busyNotified(index(), false);
    Q_EMIT requestEnded(index(), std::exchange(m_openRequest, 0),
                        {RequestEnd::Outcome::TransportError, 0, code, description});
}

FakeConnections makeFakeConnections()
{
    FakeConnections fakes;
    for (int i = 0; i < kConnectionSlots; ++i)
        fakes.push_back(std::make_unique<FakeHttpConnection>(i));
    return fakes;
}

QList<HttpConnection *> asConnections(const FakeConnections &fakes)
{
    // The pointers do not own the fakes, so the fakes must outlive the list.
    QList<HttpConnection *> connections;
    for (const auto &fake : fakes)
        connections << fake.get();
    return connections;
}

} // namespace tunetrawl
