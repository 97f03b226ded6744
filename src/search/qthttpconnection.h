#pragma once

#include "search/httpconnection.h"

#include <QFile>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace tunetrawl {


// The HTTP connection on Qt Network. Connections share network managers, at most
// ConnectionsPerManager to one: a manager keeps at most six connections per host, so
// many connections to one host still really run at once, and each manager moves its
// transfers on a thread of its own, so fewer managers cost less CPU.
//
// State texts: "Connecting" from requestDocument until the response headers
// arrive, "Receiving" after that, "Disconnected" when idle.
// transferState(): 0 when no transfer runs (never started, cancelled or failed),
// Running from requestDocument, Begin/Data while notifying, End after success.
// Error codes: the QNetworkReply::NetworkError number of the failure, or
// TimeoutError (4) when nothing arrived for the silence limit, or OutputFileError
// when the output file cannot be written.
class QtHttpConnection final : public HttpConnection
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QtHttpConnection)
public:
    static constexpr int OutputFileError = 1001;
    static constexpr int ConnectionsPerManager = 6;
    // One document notification never carries more than this.
    static constexpr qint64 ChunkLimit = 64 * 1024;
    // A result page is cut here so that a runaway server cannot exhaust memory: a page
    // whose anchor is still waiting for its end is kept whole, in each of 22 slots.
    // Real result pages are one or two MiB.
    static constexpr qint64 PageLimit = 8 * 1024 * 1024;
    static constexpr std::chrono::milliseconds DefaultSilenceLimit{60'000};
    // Redirects followed for one request, as many as browsers follow; then the request
    // fails with TooManyRedirectsError (Qt's own default of 50 let a loop run long).
    static constexpr int RedirectLimit = 20;

    explicit QtHttpConnection(int index,
                              std::chrono::milliseconds silenceLimit = DefaultSilenceLimit,
                              QObject *parent = nullptr);
    ~QtHttpConnection() override;

    void cancel() override;
    quint64 requestDocument(const QString &address, const QString &outputFile = {}) override;
    QString stateText() const override { return m_stateText; }

    int transferState() const override { return m_transferState; }
    qint64 totalBytes() const override { return m_totalBytes; }
    qint64 bytesSoFar() const override { return m_bytesSoFar; }
    QByteArray charset() const override { return m_charset; }

private:
    enum class Outcome { Complete, Failed };

    bool isCurrent(const QNetworkReply *reply, quint64 generation) const;
    void watch(QNetworkReply *reply);
    void onHeaders(QNetworkReply *reply);
    void onReadyRead(QNetworkReply *reply);
    void onFinished(QNetworkReply *reply);
    void onSilence();
    // Hands on what the reply holds, chunk by chunk; false when the request ended meanwhile.
    bool deliver(QNetworkReply *reply);
    bool notifyBegin(QNetworkReply *reply);
    // Ends the current request for its watchers; false when the request ended meanwhile.
    bool end(RequestEnd ending);
    void failLater(int code, const QString &description);
    void fail(int code, const QString &description);
    void finish(Outcome outcome, RequestEnd ending = {});
    // Detaches and aborts the reply so that none of its signals reach us any more.
    void dropReply();

    std::shared_ptr<QNetworkAccessManager> m_manager;
    QPointer<QNetworkReply> m_reply;
    QTimer m_silence;
    // Bumped by every request and cancel; stale queued work compares against it.
    quint64 m_generation = 0;

    QString m_stateText = QStringLiteral("Disconnected");
    int m_transferState = 0;
    qint64 m_totalBytes = 0;
    qint64 m_bytesSoFar = 0;
    bool m_begun = false;

    QByteArray m_charset;
    // The request requestEnded has not been told of yet; 0 for none.
    quint64 m_openRequest = 0;
    int m_httpStatus = 0;

    QFile m_file;
    bool m_toFile = false;
};

} // namespace tunetrawl
